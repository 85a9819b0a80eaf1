#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

// The binary archive that objects store themselves into and load themselves from:
// little-endian fixed-width values and length-prefixed strings, over a memory
// buffer or a file.
namespace plat {

class ArchiveException : public std::runtime_error {
public:
    enum class Cause { end_of_file, bad_format, file_error };
    ArchiveException(Cause cause, const std::string& what) : std::runtime_error(what), cause_(cause) {}
    Cause cause() const { return cause_; }

private:
    Cause cause_;
};

// A load ran past the end of the data: a truncated or foreign archive.
class ArchiveEndOfFile : public ArchiveException {
public:
    explicit ArchiveEndOfFile(const std::string& what) : ArchiveException(Cause::end_of_file, what) {}
};

class Archive {
public:
    enum class Mode { store, load };

    // Storing appends to the buffer; loading reads it from the start. The buffer
    // must outlive the archive.
    Archive(Mode mode, std::vector<std::uint8_t>& buffer);
    // Loading reads the file; storing writes a temporary file beside it that
    // close() renames over the path, so a failed store leaves an old file as it
    // was. Throws ArchiveException (file_error) when the file cannot be opened.
    Archive(Mode mode, const std::filesystem::path& path);
    // Without close(), a file being stored is discarded.
    ~Archive();

    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    bool IsStoring() const { return mode_ == Mode::store; }
    bool IsLoading() const { return mode_ == Mode::load; }

    // Bytes stored or loaded so far.
    std::uint64_t position() const { return position_; }
    // Loading: the bytes left to read.
    std::uint64_t remaining() const;

    void Write(const void* data, std::size_t size);
    // Reads exactly size bytes; throws ArchiveEndOfFile when fewer are left.
    void Read(void* data, std::size_t size);

    // Storing into a file: flushes and renames the temporary file over the
    // target. Throws ArchiveException (file_error) when that fails; the target is
    // then unchanged. Does nothing for memory archives and loading archives.
    void Close();

    // Archived strings: the byte count (one byte below 255; 0xFF and 16 bits
    // below 0xFFFE; 0xFF, 0xFFFF and 32 bits otherwise), then the bytes.
    void WriteString(const std::string& text);
    std::string ReadString();

    Archive& operator<<(std::int8_t v);
    Archive& operator<<(std::uint8_t v);
    Archive& operator<<(std::int16_t v);
    Archive& operator<<(std::uint16_t v);
    Archive& operator<<(std::int32_t v);
    Archive& operator<<(std::uint32_t v);
    Archive& operator<<(std::int64_t v);
    Archive& operator<<(std::uint64_t v);
    Archive& operator<<(float v);
    Archive& operator<<(double v);
    Archive& operator<<(const std::string& text) {
        WriteString(text);
        return *this;
    }

    Archive& operator>>(std::int8_t& v);
    Archive& operator>>(std::uint8_t& v);
    Archive& operator>>(std::int16_t& v);
    Archive& operator>>(std::uint16_t& v);
    Archive& operator>>(std::int32_t& v);
    Archive& operator>>(std::uint32_t& v);
    Archive& operator>>(std::int64_t& v);
    Archive& operator>>(std::uint64_t& v);
    Archive& operator>>(float& v);
    Archive& operator>>(double& v);
    Archive& operator>>(std::string& text) {
        text = ReadString();
        return *this;
    }

private:
    void write_le(std::uint64_t value, int bytes);
    std::uint64_t read_le(int bytes);

    Mode mode_;
    std::vector<std::uint8_t>* buffer_ = nullptr;
    std::FILE* file_ = nullptr;
    std::filesystem::path path_;
    std::filesystem::path temp_path_;
    std::uint64_t size_ = 0;  // loading: the whole data
    std::uint64_t position_ = 0;
    bool failed_ = false;
};

}  // namespace plat
