/*
 * Stores and loads numbers and byte strings in a memory buffer or a file, little-endian whatever
 * the host. The stream operators and the string methods lead down to Write and Read, which alone
 * move position_ and choose between buffer and file. A file being stored grows under a temporary
 * name until Close() renames it over the target. Failed file writes are only noted in failed_, so
 * a caller learns of them from Close(); destroying the archive without that call discards the
 * temporary file.
 */
#include "plat/archive.h"

#include <bit>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

std::string describe_errno(int error) { return std::generic_category().message(error); }

}  // namespace

// The buffer is kept by pointer and must outlive the archive. A load fixes its size here; a store
// appends to whatever the buffer already holds.
Archive::Archive(Mode mode, std::vector<std::uint8_t>& buffer) : mode_(mode), buffer_(&buffer) {
    if (mode_ == Mode::load) size_ = buffer.size();
}

Archive::Archive(Mode mode, const std::filesystem::path& path) : mode_(mode), path_(path) {
    if (mode_ == Mode::load) {
        file_ = std::fopen(path.c_str(), "rb");
        if (!file_)
            throw ArchiveException(ArchiveException::Cause::file_error,
                                   "cannot open " + path.string() + ": " + describe_errno(errno));
        std::error_code ec;
        size_ = std::filesystem::file_size(path, ec);
        // No destructor runs when a constructor throws, so the file must be closed here.
        if (ec) {
            std::fclose(file_);
            file_ = nullptr;
            throw ArchiveException(ArchiveException::Cause::file_error,
                                   "cannot read the size of " + path.string() + ": " + ec.message());
        }
        return;
    }
    // Lying in the target's directory, the temporary file can later replace the target with a
    // plain rename. mkstemp overwrites the X's, so pattern then holds the real name.
    std::string pattern = path.string() + ".XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        throw ArchiveException(ArchiveException::Cause::file_error,
                               "cannot create a temporary file beside " + path.string() + ": " +
                                   describe_errno(errno));
    temp_path_ = pattern;
    // mkstemp makes the file private; the saved file gets the target's mode, or the
    // mode a new file would get.
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    ::mode_t file_mode;
    if (!ec && std::filesystem::exists(status)) {
        file_mode = ::mode_t(status.permissions()) & 07777;
    } else {
        // The process mask can be read only by setting it, so it is put back at once. A mask of
        // 022 gives 0666 & ~022 = 0644.
        const ::mode_t mask = ::umask(0);
        ::umask(mask);
        file_mode = 0666 & ~mask;
    }
    ::fchmod(fd, file_mode);
    file_ = ::fdopen(fd, "wb");
    if (!file_) {
        const int error = errno;
        ::close(fd);
        std::filesystem::remove(temp_path_);
        throw ArchiveException(ArchiveException::Cause::file_error,
                               "cannot write " + temp_path_.string() + ": " + describe_errno(error));
    }
}

// Only a store to a file that was never closed still has a temp_path_ here. The error_code
// overload keeps a failed removal from throwing out of the destructor.
Archive::~Archive() {
    if (file_) std::fclose(file_);
    if (!temp_path_.empty()) {
        std::error_code ec;
        std::filesystem::remove(temp_path_, ec);
    }
}

std::uint64_t Archive::remaining() const { return mode_ == Mode::load ? size_ - position_ : 0; }

// A failed file write does not throw: it sets failed_, later file writes are skipped, and
// position_ moves on regardless.
void Archive::Write(const void* data, std::size_t size) {
    assert(mode_ == Mode::store && "writing into a loading archive");
    assert((buffer_ || file_) && "writing after Close()");
    if (size == 0) return;
    if (buffer_) {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        buffer_->insert(buffer_->end(), bytes, bytes + size);
    } else if (file_ && !failed_) {
        if (std::fwrite(data, 1, size, file_) != size) failed_ = true;
    }
    position_ += size;
}

// Throws unless the whole block can be read, and moves position_ only after success. Comparing
// with remaining(), rather than adding to position_, keeps a huge size from wrapping round.
void Archive::Read(void* data, std::size_t size) {
    assert(mode_ == Mode::load && "reading from a storing archive");
    if (size > remaining())
        throw ArchiveEndOfFile("archive ends at byte " + std::to_string(size_) + ": expected " +
                               std::to_string(size) + " bytes at byte " + std::to_string(position_));
    if (size == 0) return;
    if (buffer_) {
        std::memcpy(data, buffer_->data() + position_, size);
    } else if (std::fread(data, 1, size, file_) != size) {
        throw ArchiveEndOfFile("archive file " + path_.string() + " ends early: expected " + std::to_string(size) +
                               " bytes at byte " + std::to_string(position_));
    }
    position_ += size;
}

// Does nothing for a load, a buffer or a second call. The data is flushed and synced before the
// rename, so the target's name is not given to a half-written file. On failure the temporary file
// is removed, an existing target stays and an exception is thrown.
void Archive::Close() {
    if (mode_ != Mode::store || !file_) return;
    bool ok = !failed_ && std::fflush(file_) == 0 && ::fsync(::fileno(file_)) == 0;
    int error = errno;
    if (std::fclose(file_) != 0 && ok) {
        ok = false;
        error = errno;
    }
    file_ = nullptr;
    if (ok) {
        std::error_code ec;
        std::filesystem::rename(temp_path_, path_, ec);
        if (!ec) {
            temp_path_.clear();
            return;
        }
        error = ec.value();
    }
    std::error_code ignored;
    std::filesystem::remove(temp_path_, ignored);
    temp_path_.clear();
    throw ArchiveException(ArchiveException::Cause::file_error,
                           "cannot write " + path_.string() + ": " + describe_errno(error));
}

// Lowest byte first: 0x1234 in 2 bytes becomes 34 12. bytes may be at most 8, the size of out.
void Archive::write_le(std::uint64_t value, int bytes) {
    std::uint8_t out[8];
    for (int i = 0; i < bytes; ++i) out[i] = std::uint8_t(value >> (8 * i));
    Write(out, std::size_t(bytes));
}

std::uint64_t Archive::read_le(int bytes) {
    std::uint8_t in[8];
    Read(in, std::size_t(bytes));
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) value |= std::uint64_t(in[i]) << (8 * i);
    return value;
}

// The length prefix grows with the text: 254 is FE, 255 is FF then FF 00, and 65534 is FF, FF FF,
// then FE FF 00 00. FFFE is not written as a two-byte length because ReadString takes it as the
// mark of a wide-character string.
void Archive::WriteString(const std::string& text) {
    const std::uint64_t length = text.size();
    if (length < 0xFF) {
        write_le(length, 1);
    } else if (length < 0xFFFE) {
        write_le(0xFF, 1);
        write_le(length, 2);
    } else {
        assert(length <= 0xFFFFFFFFu && "archived strings hold at most 32-bit lengths");
        write_le(0xFF, 1);
        write_le(0xFFFF, 2);
        write_le(length, 4);
    }
    Write(text.data(), text.size());
}

std::string Archive::ReadString() {
    const std::uint64_t start = position_;
    std::uint64_t length = read_le(1);
    if (length == 0xFF) {
        length = read_le(2);
        if (length == 0xFFFE)
            throw ArchiveException(ArchiveException::Cause::bad_format,
                                   "archive byte " + std::to_string(start) +
                                       ": wide-character string prefix, expected a byte string");
        if (length == 0xFFFF) length = read_le(4);
    }
    // Check before allocating, so a foreign length cannot ask for gigabytes.
    if (length > remaining())
        throw ArchiveEndOfFile("archive ends at byte " + std::to_string(size_) + ": string at byte " +
                               std::to_string(start) + " needs " + std::to_string(length) + " bytes");
    std::string text(std::size_t(length), '\0');
    Read(text.data(), text.size());
    return text;
}

// Signed values pass through the unsigned type of the same width, so -1 is stored as FF and read
// back as -1.
Archive& Archive::operator<<(std::int8_t v) { write_le(std::uint8_t(v), 1); return *this; }
Archive& Archive::operator<<(std::uint8_t v) { write_le(v, 1); return *this; }
Archive& Archive::operator<<(std::int16_t v) { write_le(std::uint16_t(v), 2); return *this; }
Archive& Archive::operator<<(std::uint16_t v) { write_le(v, 2); return *this; }
Archive& Archive::operator<<(std::int32_t v) { write_le(std::uint32_t(v), 4); return *this; }
Archive& Archive::operator<<(std::uint32_t v) { write_le(v, 4); return *this; }
Archive& Archive::operator<<(std::int64_t v) { write_le(std::uint64_t(v), 8); return *this; }
Archive& Archive::operator<<(std::uint64_t v) { write_le(v, 8); return *this; }
Archive& Archive::operator<<(float v) { write_le(std::bit_cast<std::uint32_t>(v), 4); return *this; }
Archive& Archive::operator<<(double v) { write_le(std::bit_cast<std::uint64_t>(v), 8); return *this; }

// When the data runs out, read_le throws before the assignment, so v keeps its old value.
Archive& Archive::operator>>(std::int8_t& v) { v = std::int8_t(std::uint8_t(read_le(1))); return *this; }
Archive& Archive::operator>>(std::uint8_t& v) { v = std::uint8_t(read_le(1)); return *this; }
Archive& Archive::operator>>(std::int16_t& v) { v = std::int16_t(std::uint16_t(read_le(2))); return *this; }
Archive& Archive::operator>>(std::uint16_t& v) { v = std::uint16_t(read_le(2)); return *this; }
Archive& Archive::operator>>(std::int32_t& v) { v = std::int32_t(std::uint32_t(read_le(4))); return *this; }
Archive& Archive::operator>>(std::uint32_t& v) { v = std::uint32_t(read_le(4)); return *this; }
Archive& Archive::operator>>(std::int64_t& v) { v = std::int64_t(read_le(8)); return *this; }
Archive& Archive::operator>>(std::uint64_t& v) { v = read_le(8); return *this; }
Archive& Archive::operator>>(float& v) { v = std::bit_cast<float>(std::uint32_t(read_le(4))); return *this; }
Archive& Archive::operator>>(double& v) { v = std::bit_cast<double>(read_le(8)); return *this; }

}  // namespace plat
