#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/replacing_file.h"

// A binary container of named sections, used for mesh data. Layout, little-endian:
//   0   "ZPTOKENFILE" (11 bytes, no terminator)
//   11  int32 directory offset D
//   15  the section payloads, in the order the sections were begun
//   D   int32 section count, then per section: int32 payload offset, int32 name
//       length, the name's bytes.
// A section has no stored length: it runs to the next section's offset, the last
// one to the end of the file (so loading the last section also loads the directory).
//
// Writing goes to a temporary file in the target's folder that replaces the target
// only when close() has written everything; a failed or abandoned write leaves the
// old file as it was.
class CTokenFile {
public:
    // The low four bits of the open flags choose the mode; the other bits (the
    // class library's create and sharing flags) are accepted and change nothing.
    enum : unsigned {
        mode_read = 0,
        mode_create = 1,  // a new file, replacing any old one on close
        mode_append = 4,  // an existing file; new sections overwrite its old directory
        mode_mask = 0xF,
        // With mode_create: the file is written at its name, for a new file
        // that nothing reads before close() (GKT_ReplacingFile::create_in_place).
        write_in_place = 0x1000000,
    };
    // What mode() answers.
    enum : int { not_open = -1, reading = 0, writing = 1 };

    CTokenFile();
    ~CTokenFile();
    CTokenFile(const CTokenFile&) = delete;
    CTokenFile& operator=(const CTokenFile&) = delete;

    // False with a reason (also in error()) when the file cannot be opened, is not
    // a token file or its directory does not fit in it. A file still open is
    // abandoned first, as by the destructor.
    bool open(const std::filesystem::path& path, unsigned flags, std::string* error = nullptr);

    // Starts a section at the current position; its payload follows with the writes.
    bool begin_section(std::string_view name);

    // Each answers false when the file is not open for writing or an earlier write
    // failed; close() then reports the first failure.
    bool write_byte(char value);
    bool write_short(std::int16_t value);
    bool write_int(std::int32_t value);
    bool write_double(double value);
    bool write_string(std::string_view text);  // int32 length, then the bytes
    bool write_bytes(const void* data, std::size_t count);

    // Finds the next section of that name after the one found last, wrapping
    // around, so that repeated calls visit sections of one name in file order. With
    // load, the whole section is read into memory and the reads are served from it.
    bool seek_section(std::string_view name, bool load);

    // Each answers true only when all of the value's bytes were read. From a loaded
    // section nothing is consumed on a short read.
    bool read_byte(bool& value);
    bool read_byte(char& value);
    bool read_short(std::int16_t& value);
    bool read_int(std::int32_t& value);
    bool read_double(double& value);
    bool read_string(std::string& text);
    // The number of bytes read: from a loaded section all of count or none.
    std::size_t read(void* buffer, std::size_t count);
    // What the reads can still get: the rest of a loaded section, else the
    // rest of the file. Readers check a stored count against it before they
    // size anything from the count.
    std::size_t remaining_bytes() const { return remaining(); }

    // When writing, writes the directory and puts the file in place. False with a
    // reason (also in error()) when any write failed; the target is then untouched.
    bool close(std::string* error = nullptr);

    int mode() const { return mode_; }
    bool is_open() const { return fd_ >= 0; }
    // The last failure of open, a write or close.
    const std::string& error() const { return error_; }

    static constexpr std::string_view magic_text = "ZPTOKENFILE";
    static constexpr std::size_t header_size = 15;

private:
    struct Entry {
        std::string name;
        std::int32_t offset = 0;
    };

    void reset_state();
    void abandon();
    bool fail(std::string message);
    bool write_fail(std::string message);
    bool open_for_reading();
    bool open_for_writing(bool append, bool in_place = false);
    bool finish_writing();
    bool read_directory();
    bool writable();
    bool flush();
    bool put(const void* data, std::size_t count);
    std::size_t get(void* data, std::size_t count);
    bool read_exact(void* data, std::size_t count);
    std::size_t remaining() const;
    bool create_temporary(std::string* reason, bool in_place);
    void add_entry(std::string name, std::int32_t offset);

    std::vector<Entry> directory_;
    // Entry indices per name, ascending: a search is a lookup, not a scan.
    std::map<std::string, std::vector<std::int32_t>, std::less<>> index_;
    std::int32_t directory_offset_ = 0;
    int mode_ = not_open;
    std::int32_t found_ = -1;

    std::vector<char> section_;
    std::size_t section_pos_ = 0;
    std::size_t section_size_ = 0;  // 0: no section loaded, reads go to the file

    int fd_ = -1;
    std::filesystem::path path_;
    GKT_ReplacingFile replacing_;  // while writing: the file that replaces path_, fd_ its descriptor
    std::uint64_t pos_ = 0;            // logical file position
    std::uint64_t size_ = 0;           // file length, including unflushed writes
    bool write_failed_ = false;
    std::string error_;

    // Writes collect here and go out at write_start_; reads are cached at read_start_.
    std::vector<char> write_buffer_;
    std::size_t write_used_ = 0;
    std::uint64_t write_start_ = 0;
    std::vector<char> read_buffer_;
    std::uint64_t read_start_ = 0;
    std::size_t read_size_ = 0;
};
