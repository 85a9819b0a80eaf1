/*
 * Reads and writes a file of named sections: magic text, a 32-bit directory offset, the payloads,
 * then a directory of offsets and names. open() picks a mode; while writing, output goes through
 * replacing_, which only finish_writing(), called by close(), commits. The typed writers end in
 * put(), the typed readers in read(), which draws on a loaded section or on get(). put() and get()
 * share pos_, the one file position, and each flushes or drops the other's buffer so that both see
 * the same bytes.
 */
#include "framework/core/token_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <limits>
#include <system_error>
#include <utility>

#include "plat/text.h"

namespace {

constexpr std::size_t write_buffer_capacity = std::size_t{1} << 18;
constexpr std::size_t read_buffer_capacity = std::size_t{1} << 16;
constexpr std::size_t copy_chunk = std::size_t{1} << 20;
// Offsets are stored as int32.
constexpr std::uint64_t max_offset = std::numeric_limits<std::int32_t>::max();

// Stores the value lowest byte first on every machine, so 258 as a 16-bit value becomes 02 01.
// Copying through bytes also means out needs no alignment.
template <class T>
void store_le(char* out, T value) {
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    if constexpr (std::endian::native == std::endian::big) std::reverse(bytes, bytes + sizeof(T));
    std::memcpy(out, bytes, sizeof(T));
}

template <class T>
T load_le(const char* in) {
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, in, sizeof(T));
    if constexpr (std::endian::native == std::endian::big) std::reverse(bytes, bytes + sizeof(T));
    T value;
    std::memcpy(&value, bytes, sizeof(T));
    return value;
}

std::string system_text(int error) { return std::system_category().message(error); }

// pwrite may take only part of the data, so the loop advances until all of it is written. It takes
// an explicit offset and leaves the descriptor's own position alone; the class keeps its position
// in pos_.
bool write_at(int fd, const char* data, std::size_t count, std::uint64_t offset, int& error) {
    while (count > 0) {
        const ssize_t n = ::pwrite(fd, data, count, static_cast<off_t>(offset));
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno;
            return false;
        }
        // No progress and no errno: reported as an I/O error, since retrying could loop forever.
        if (n == 0) {
            error = EIO;
            return false;
        }
        data += n;
        count -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

// Bytes read until the end of the file or an error.
std::size_t read_at(int fd, char* data, std::size_t count, std::uint64_t offset) {
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::pread(fd, data + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

// uint64_t is unsigned long on some platforms, while the %llu in the messages needs exactly
// unsigned long long.
unsigned long long ull(std::uint64_t value) { return static_cast<unsigned long long>(value); }

}  // namespace

CTokenFile::CTokenFile() = default;

// Destroying a file that is still being written discards the output; a caller who wants it kept
// must call close() first.
CTokenFile::~CTokenFile() { abandon(); }

// Kept apart from abandon() because close() calls only that one: the directory and index outlive a
// close and are emptied at the next open() or when opening fails. found_ starts at -1, below every
// index, so the first seek takes the earliest entry of a name.
void CTokenFile::reset_state() {
    directory_.clear();
    index_.clear();
    directory_offset_ = 0;
    mode_ = not_open;
    found_ = -1;
    section_pos_ = 0;
    section_size_ = 0;
}

void CTokenFile::abandon() {
    // While writing the descriptor is the new file's, which goes with it.
    if (replacing_.is_open())
        replacing_.discard();
    else if (fd_ >= 0)
        ::close(fd_);
    // Zero sizes are what mark both buffers and the loaded section as empty, so their start
    // positions and old contents can stay behind unused.
    fd_ = -1;
    write_used_ = 0;
    read_size_ = 0;
    pos_ = 0;
    size_ = 0;
    write_failed_ = false;
    section_size_ = 0;
    mode_ = not_open;
}

// Ends a failed open: the message is stored first, then the descriptor is released and the
// directory emptied. Returning false lets callers report and leave in one statement.
bool CTokenFile::fail(std::string message) {
    error_ = path_.string() + ": " + message;
    abandon();
    reset_state();
    return false;
}

// Keeps the first message only, as later failures usually follow from it. Unlike fail(), it leaves
// the file open: write_failed_ makes further writes return false until close() discards the
// output.
bool CTokenFile::write_fail(std::string message) {
    if (!write_failed_) error_ = path_.string() + ": " + message;
    write_failed_ = true;
    return false;
}

bool CTokenFile::open(const std::filesystem::path& path, unsigned flags, std::string* error) {
    // Whatever was open before is dropped without being committed, even if it was being written.
    abandon();
    reset_state();
    error_.clear();
    path_ = path;
    bool ok = false;
    switch (flags & mode_mask) {
        case mode_read: ok = open_for_reading(); break;
        case mode_create: ok = open_for_writing(false, (flags & write_in_place) != 0); break;
        case mode_append: ok = open_for_writing(true); break;
        default:
            ok = fail(plat::format_c("open mode %u is none of read (0), create (1) and append (4)", flags & mode_mask));
            break;
    }
    if (error) *error = ok ? std::string() : error_;
    return ok;
}

bool CTokenFile::open_for_reading() {
    fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) return fail("cannot open for reading: " + system_text(errno));
    struct stat st{};
    if (::fstat(fd_, &st) != 0) return fail("cannot open for reading: " + system_text(errno));
    // The size from fstat bounds all later checks, and it means the length of the contents only
    // for a regular file.
    if (!S_ISREG(st.st_mode)) return fail("is not a regular file");
    size_ = static_cast<std::uint64_t>(st.st_size);
    if (!read_directory()) return false;
    mode_ = reading;
    return true;
}

bool CTokenFile::open_for_writing(bool append, bool in_place) {
    if (path_.filename().empty()) return fail("is not a file name");
    std::error_code ec;
    const auto status = std::filesystem::status(path_, ec);
    if (std::filesystem::exists(status)) {
        if (!std::filesystem::is_regular_file(status)) return fail("is not a regular file");
        // The rename could replace a file we may not write to; refuse as opening it would.
        if (::access(path_.c_str(), W_OK) != 0) return fail("cannot open for writing: " + system_text(errno));
    }

    int source = -1;
    if (append) {
        source = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        if (source < 0) return fail("cannot open for appending: " + system_text(errno));
    }
    std::string reason;
    if (!create_temporary(&reason, in_place)) {
        if (source >= 0) ::close(source);
        return fail("cannot create a new file in its folder: " + reason);
    }

    if (append) {
        // Sections are added to a copy, so that the old file stays whole until close().
        std::vector<char> chunk(copy_chunk);
        std::uint64_t copied = 0;
        for (;;) {
            const std::size_t n = read_at(source, chunk.data(), chunk.size(), copied);
            if (n == 0) break;
            int error = 0;
            if (!write_at(fd_, chunk.data(), n, copied, error)) {
                ::close(source);
                return fail("cannot copy for appending: " + system_text(error));
            }
            copied += n;
        }
        ::close(source);
        // read_directory() checks every offset and length against size_, so it must be set first.
        // The directory is read back through fd_, that is from the copy.
        size_ = copied;
        if (!read_directory()) return false;
        // New sections start where the old directory began and overwrite it. Its entries are
        // already in directory_, and finish_writing() writes them out again, followed by the new
        // ones.
        pos_ = static_cast<std::uint64_t>(directory_offset_);
        mode_ = writing;
        return true;
    }

    // Must come before the first put(), which refuses to write in any other mode.
    mode_ = writing;
    // The directory offset stays 0 until close() has written the directory.
    put(magic_text.data(), magic_text.size());
    write_int(0);
    return true;
}

bool CTokenFile::create_temporary(std::string* reason, bool in_place) {
    int error = 0;
    if (!(in_place ? replacing_.create_in_place(path_, error) : replacing_.create(path_, error))) {
        *reason = system_text(error);
        return false;
    }
    // fd_ only borrows the descriptor that replacing_ owns, which is why abandon() calls discard()
    // instead of closing it.
    fd_ = replacing_.fd();
    return true;
}

// Loads and checks the directory through get(), leaving pos_ after the last entry. Every failure
// goes through fail(), so a partly filled directory is not left behind.
bool CTokenFile::read_directory() {
    pos_ = 0;
    char header[header_size];
    const std::size_t n = get(header, header_size);
    // Only the bytes present are compared, so a file that stops within the magic text is reported
    // as truncated, and a short file of another kind as not a token file.
    const std::size_t magic_bytes = std::min(n, magic_text.size());
    if (n == 0) return fail("is empty; expected a token file starting with \"ZPTOKENFILE\"");
    if (std::memcmp(header, magic_text.data(), magic_bytes) != 0)
        return fail("is not a token file: expected \"ZPTOKENFILE\" at the start");
    if (n < header_size)
        return fail(plat::format_c("is truncated in its header: %zu bytes, expected at least %zu", n, header_size));

    const std::int32_t d = load_le<std::int32_t>(header + magic_text.size());
    if (d == 0) return fail("has no directory (it was not closed after writing)");
    // The four bytes of the section count must fit after the offset: in a file of 100 bytes the
    // largest offset allowed is 96. An offset equal to header_size means there are no payload
    // bytes.
    if (d < static_cast<std::int32_t>(header_size) || static_cast<std::uint64_t>(d) + 4 > size_)
        return fail(plat::format_c("directory offset %d lies outside the file (%zu to %llu)", d, header_size,
                                   size_ >= 4 ? ull(size_ - 4) : 0ull));

    pos_ = static_cast<std::uint64_t>(d);
    char word[4];
    get(word, 4);
    const std::int32_t count = load_le<std::int32_t>(word);
    // Each entry takes at least 8 bytes: a corrupt count cannot make us allocate more than the file.
    const std::uint64_t room = size_ - pos_;
    // With 20 bytes left, at most 2 entries can fit, so a count of 3 is refused before reserve()
    // sees it.
    if (count < 0 || static_cast<std::uint64_t>(count) > room / 8)
        return fail(plat::format_c("directory at byte %d: %d sections cannot fit in the %llu bytes after it", d,
                                   count, ull(room)));

    directory_.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        const std::uint64_t at = pos_;
        char record[8];
        if (get(record, 8) != 8)
            return fail(plat::format_c("directory entry %d of %d at byte %llu is truncated", i + 1, count, ull(at)));
        const std::int32_t offset = load_le<std::int32_t>(record);
        const std::int32_t length = load_le<std::int32_t>(record + 4);
        // An offset equal to d is allowed: it belongs to an empty section right before the
        // directory.
        if (offset < static_cast<std::int32_t>(header_size) || offset > d)
            return fail(plat::format_c("directory entry %d of %d: section offset %d lies outside the payloads (%zu to %d)",
                                       i + 1, count, offset, header_size, d));
        // Entries store no length, and seek_section() takes the next entry's offset as the end of
        // a section, so offsets may repeat but must not go down.
        if (!directory_.empty() && offset < directory_.back().offset)
            return fail(plat::format_c("directory entry %d of %d: section offset %d lies before the previous one (%d)",
                                       i + 1, count, offset, directory_.back().offset));
        // No section is loaded at this point, so remaining() counts the bytes from pos_ to the end
        // of the file. The check comes before the name is allocated.
        if (length < 0 || static_cast<std::uint64_t>(length) > remaining())
            return fail(plat::format_c("directory entry %d of %d at byte %llu: a name of %d bytes does not fit in the file",
                                       i + 1, count, ull(at), length));
        std::string name(static_cast<std::size_t>(length), '\0');
        get(name.data(), name.size());
        add_entry(std::move(name), offset);
    }
    directory_offset_ = d;
    return true;
}

void CTokenFile::add_entry(std::string name, std::int32_t offset) {
    // The index must be updated first: the size before the push is the new entry's position, and
    // the name is moved away on the next line. Positions are thus appended in rising order, which
    // the binary search in seek_section() depends on.
    index_[name].push_back(static_cast<std::int32_t>(directory_.size()));
    directory_.push_back({std::move(name), offset});
}

bool CTokenFile::writable() {
    if (mode_ != writing) {
        error_ = path_.string() + ": not open for writing";
        return false;
    }
    return !write_failed_;
}

// Writes the buffered bytes at write_start_. The buffer counts as empty even after a failure, so
// the same bytes are not tried again. With nothing buffered it still returns false after an
// earlier failure, which lets finish_writing() check a run of writes once.
bool CTokenFile::flush() {
    if (write_used_ == 0) return !write_failed_;
    int error = 0;
    const bool ok = write_at(fd_, write_buffer_.data(), write_used_, write_start_, error);
    write_used_ = 0;
    if (!ok)
        return write_fail(plat::format_c("write failed at byte %llu: %s", ull(write_start_), system_text(error).c_str()));
    return !write_failed_;
}

bool CTokenFile::put(const void* data, std::size_t count) {
    if (!writable()) return false;
    // The bytes held for reading may be about to change on disk, so get() has to fetch them again.
    read_size_ = 0;
    // An empty list hands no pointer at all.
    if (count == 0) return true;
    // The buffer holds one unbroken run of bytes, so it is flushed when pos_ has moved elsewhere
    // or the new data would not fit. With 262140 bytes pending, adding 8 would pass the capacity
    // of 262144 and flushes first.
    if (write_used_ > 0 && (write_start_ + write_used_ != pos_ || write_used_ + count > write_buffer_capacity) &&
        !flush())
        return false;
    if (write_used_ == 0) write_start_ = pos_;
    const char* bytes = static_cast<const char*>(data);
    // Data this large never fits beside pending bytes, so the flush above has already emptied the
    // buffer and a direct write keeps the order.
    if (count >= write_buffer_capacity) {
        int error = 0;
        if (!write_at(fd_, bytes, count, pos_, error))
            return write_fail(plat::format_c("write failed at byte %llu: %s", ull(pos_), system_text(error).c_str()));
    } else {
        if (write_buffer_.size() < write_buffer_capacity) write_buffer_.resize(write_buffer_capacity);
        std::memcpy(write_buffer_.data() + write_used_, bytes, count);
        write_used_ += count;
    }
    pos_ += count;
    // Overwriting earlier bytes leaves the size alone; only writing past the end raises it.
    size_ = std::max(size_, pos_);
    return true;
}

// Copies from the read buffer while pos_ lies inside it and refills it otherwise. Returns fewer
// bytes than asked at the end of the file or on an error, with pos_ advanced by what was
// delivered.
std::size_t CTokenFile::get(void* data, std::size_t count) {
    if (fd_ < 0) return 0;
    // Pending writes must reach the file first, or the read would miss them.
    if (write_used_ > 0 && !flush()) return 0;
    char* out = static_cast<char*>(data);
    std::size_t done = 0;
    while (done < count) {
        if (pos_ >= read_start_ && pos_ < read_start_ + read_size_) {
            const std::size_t k = std::min<std::uint64_t>(count - done, read_start_ + read_size_ - pos_);
            std::memcpy(out + done, read_buffer_.data() + (pos_ - read_start_), k);
            done += k;
            pos_ += k;
            continue;
        }
        // A request at least as large as the buffer goes straight to the caller's memory, saving a
        // copy. read_at() has already retried short reads, so there is nothing to loop for.
        if (count - done >= read_buffer_capacity) {
            const std::size_t k = read_at(fd_, out + done, count - done, pos_);
            done += k;
            pos_ += k;
            break;
        }
        read_buffer_.resize(read_buffer_capacity);
        read_start_ = pos_;
        read_size_ = read_at(fd_, read_buffer_.data(), read_buffer_.size(), pos_);
        if (read_size_ == 0) break;
    }
    return done;
}

// Counts what is left in the loaded section if there is one, else in the file. A section read to
// its end gives 0 and does not fall through to the file.
std::size_t CTokenFile::remaining() const {
    if (section_size_ > 0) return section_size_ - section_pos_;
    if (fd_ < 0) return 0;
    return size_ > pos_ ? static_cast<std::size_t>(size_ - pos_) : 0;
}

// Records only the name and the current position; the payload is whatever is written next. The
// position is stored as int32, so a section may start at byte 2147483647 at the latest.
bool CTokenFile::begin_section(std::string_view name) {
    if (!writable()) return false;
    if (pos_ > max_offset)
        return write_fail(plat::format_c("section \"%.*s\" would start at byte %llu, beyond what a token file can address",
                                         static_cast<int>(name.size()), name.data(), ull(pos_)));
    if (name.size() > max_offset) return write_fail("a section name is too long");
    add_entry(std::string(name), static_cast<std::int32_t>(pos_));
    return true;
}

bool CTokenFile::write_byte(char value) { return put(&value, 1); }

bool CTokenFile::write_short(std::int16_t value) {
    char bytes[sizeof value];
    store_le(bytes, value);
    return put(bytes, sizeof bytes);
}

bool CTokenFile::write_int(std::int32_t value) {
    char bytes[sizeof value];
    store_le(bytes, value);
    return put(bytes, sizeof bytes);
}

bool CTokenFile::write_double(double value) {
    char bytes[sizeof value];
    store_le(bytes, value);
    return put(bytes, sizeof bytes);
}

// Stored as a 32-bit byte count followed by the bytes, without a terminator. An empty text is just
// the count 0, because put() accepts zero bytes.
bool CTokenFile::write_string(std::string_view text) {
    if (!writable()) return false;
    if (text.size() > max_offset) return write_fail("a text is too long for a token file");
    return write_int(static_cast<std::int32_t>(text.size())) && put(text.data(), text.size());
}

bool CTokenFile::write_bytes(const void* data, std::size_t count) { return put(data, count); }

// Moves to the next section of that name, so repeated calls visit duplicates in turn. With load
// the payload is read into section_ and later reads come from memory; without it they come from
// the file at pos_. Any section loaded before is dropped first, even when the name is not found.
bool CTokenFile::seek_section(std::string_view name, bool load) {
    section_size_ = 0;
    section_pos_ = 0;
    if (fd_ < 0) return false;
    const auto hit = index_.find(name);
    if (hit == index_.end()) return false;
    // The first entry after the one found last, wrapping around: what a circular scan would find.
    const std::vector<std::int32_t>& entries = hit->second;
    // For a name at entries 1 and 4, found_ = 1 leads to 4, and found_ = 4 finds nothing higher
    // and wraps to 1. found_ is shared by all names, so seeking another name also moves the
    // starting point.
    const auto next = std::upper_bound(entries.begin(), entries.end(), found_);
    const std::int32_t i = next != entries.end() ? *next : entries.front();
    if (!flush()) return false;

    const std::uint64_t start = static_cast<std::uint64_t>(directory_[static_cast<std::size_t>(i)].offset);
    if (start > size_) return false;
    pos_ = start;
    found_ = i;
    if (!load) return true;

    const std::size_t next_index = static_cast<std::size_t>(i) + 1;
    const std::uint64_t end =
        next_index < directory_.size() ? static_cast<std::uint64_t>(directory_[next_index].offset) : size_;
    if (end <= start) return true;
    const std::size_t size = static_cast<std::size_t>(end - start);
    section_.resize(size);
    // On a short read section_size_ is still 0, so the partial data is not used, and pos_ goes
    // back to the start of the section.
    if (get(section_.data(), size) != size) {
        pos_ = start;
        return false;
    }
    section_size_ = size;
    return true;
}

// Checking remaining() first means that a value which does not fit consumes nothing and leaves the
// position where it was.
bool CTokenFile::read_exact(void* data, std::size_t count) {
    if (remaining() < count) return false;
    return read(data, count) == count;
}

// The two sources differ when too little is left: a loaded section gives nothing and stays where
// it is, while the file gives the bytes it has. Callers that need all or nothing from either use
// read_exact().
std::size_t CTokenFile::read(void* buffer, std::size_t count) {
    if (section_size_ == 0) return get(buffer, count);
    if (section_size_ - section_pos_ < count) return 0;
    if (count == 0) return 0;
    std::memcpy(buffer, section_.data() + section_pos_, count);
    section_pos_ += count;
    return count;
}

// Any byte other than 0 reads as true. As in the other typed readers for single values, value is
// untouched on failure.
bool CTokenFile::read_byte(bool& value) {
    char byte = 0;
    if (!read_exact(&byte, 1)) return false;
    value = byte != 0;
    return true;
}

bool CTokenFile::read_byte(char& value) { return read_exact(&value, 1); }

bool CTokenFile::read_short(std::int16_t& value) {
    char bytes[sizeof value];
    if (!read_exact(bytes, sizeof bytes)) return false;
    value = load_le<std::int16_t>(bytes);
    return true;
}

bool CTokenFile::read_int(std::int32_t& value) {
    char bytes[sizeof value];
    if (!read_exact(bytes, sizeof bytes)) return false;
    value = load_le<std::int32_t>(bytes);
    return true;
}

bool CTokenFile::read_double(double& value) {
    char bytes[sizeof value];
    if (!read_exact(bytes, sizeof bytes)) return false;
    value = load_le<double>(bytes);
    return true;
}

// Leaves text empty on every failure. The length is already consumed by then, so the position is
// past it and not back at the start of the string.
bool CTokenFile::read_string(std::string& text) {
    text.clear();
    std::int32_t length = 0;
    if (!read_int(length) || length < 0) return false;
    // Checked against what is left, so a corrupt length cannot ask for a huge buffer.
    if (remaining() < static_cast<std::size_t>(length)) return false;
    text.resize(static_cast<std::size_t>(length));
    if (read(text.data(), text.size()) != text.size()) {
        text.clear();
        return false;
    }
    return true;
}

// Commits a file being written, or just closes one being read. If finish_writing() fails, fd_ is
// left to abandon(), which discards the output through replacing_.
bool CTokenFile::close(std::string* error) {
    bool ok = true;
    if (fd_ >= 0 && mode_ == writing) ok = finish_writing();
    if (ok && fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    // After a failed write the temporary file goes; the target was never touched.
    abandon();
    if (error) *error = ok ? std::string() : error_;
    return ok;
}

// Puts the directory after the last payload, then its offset into the header, then commits. In a
// new file the header therefore holds 0 until the directory has been written out, which
// read_directory() reports as not closed.
bool CTokenFile::finish_writing() {
    if (!flush()) return false;
    if (pos_ > max_offset)
        return write_fail(plat::format_c("the sections end at byte %llu, beyond what a token file can address", ull(pos_)));
    // Taken before the directory is written, because each write below moves pos_ on.
    const std::int32_t d = static_cast<std::int32_t>(pos_);
    // The results of these writes can be ignored: a failure sets write_failed_, and the flush()
    // after the loop returns false for it.
    write_int(static_cast<std::int32_t>(directory_.size()));
    for (const Entry& entry : directory_) {
        write_int(entry.offset);
        write_string(entry.name);
    }
    if (!flush()) return false;
    const std::uint64_t end = pos_;

    char bytes[4];
    store_le(bytes, d);
    int error = 0;
    // Bypasses put(), so pos_ and size_ stay at the end of the directory. The offset field comes
    // right after the magic text.
    if (!write_at(fd_, bytes, sizeof bytes, magic_text.size(), error))
        return write_fail("cannot write the directory offset: " + system_text(error));
    // An appended file may have held bytes past its new end.
    if (::ftruncate(fd_, static_cast<off_t>(end)) != 0) return write_fail("cannot set the file length: " + system_text(errno));
    // Cleared before the commit so that close() does not close a descriptor belonging to
    // replacing_.
    fd_ = -1;
    if (!replacing_.commit(false, error)) return write_fail("cannot replace the file: " + system_text(error));
    directory_offset_ = d;
    return true;
}
