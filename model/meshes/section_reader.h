#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "framework/core/token_file.h"
#include "plat/text.h"

// A failed read of a mesh file's section: the section and what was expected.
struct CMeshSectionError {
    std::string text;
};

// Reads the fields of one token-file section; a short read or a value that
// the mesh would not have written ends the section with CMeshSectionError.
class CMeshSectionReader {
public:
    CMeshSectionReader(CTokenFile& file, const char* section) : file_(file), section_(section) {}

    // Finds the section; with load its bytes are read into memory at once.
    void Seek(bool load) {
        if (!file_.seek_section(section_, load)) Fail("the section is missing");
    }
    std::int32_t Int(const char* what) {
        std::int32_t value = 0;
        if (!file_.read_int(value)) Short(what);
        return value;
    }
    std::int16_t ShortInt(const char* what) {
        std::int16_t value = 0;
        if (!file_.read_short(value)) Short(what);
        return value;
    }
    double Double(const char* what) {
        double value = 0.0;
        if (!file_.read_double(value)) Short(what);
        return value;
    }
    std::uint8_t Byte(const char* what) {
        char value = 0;
        if (!file_.read_byte(value)) Short(what);
        return std::uint8_t(value);
    }
    void Bytes(void* data, std::size_t count, const char* what) {
        if (file_.remaining_bytes() < count || file_.read(data, count) != count) Short(what);
    }
    // A count of records of at least record_bytes each: refused when negative
    // or when the rest of the section cannot hold that many.
    std::int32_t Count(const char* what, std::size_t record_bytes) {
        const std::int32_t count = Int(what);
        if (count < 0) Fail(plat::format_c("%s is %d; expected a count of 0 or more", what, count));
        if (record_bytes > 0 && std::size_t(count) > file_.remaining_bytes() / record_bytes) {
            Fail(plat::format_c("%s is %d, but the %zu bytes left hold at most %zu records of %zu bytes", what, count,
                                file_.remaining_bytes(), file_.remaining_bytes() / record_bytes, record_bytes));
        }
        return count;
    }
    [[noreturn]] void Fail(const std::string& what) const {
        throw CMeshSectionError{plat::format_c("section \"%s\": ", section_) + what};
    }

private:
    [[noreturn]] void Short(const char* what) const { Fail(std::string("the section ends before ") + what); }

    CTokenFile& file_;
    const char* section_;
};

// Runs a section reader: false with its error text when it failed.
template <class Read>
bool ReadMeshSection(std::string& error, Read&& read) {
    try {
        read();
        return true;
    } catch (const CMeshSectionError& failure) {
        error = failure.text;
        return false;
    }
}
