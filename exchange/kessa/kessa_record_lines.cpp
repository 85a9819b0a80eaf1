/*
 * Steps through a file a line at a time, keeping the current text and number, and turns a failed
 * read into an error message. The first message stays and later ones are dropped; fail gives back
 * false, so a caller can return its result directly.
 */
#include "exchange/kessa/kessa_record_lines.h"

#include "exchange/kessa/kessa_line_reader.h"

bool CKessaRecordLines::fail(const std::string& text, bool with_line) {
    if (error_.empty()) error_ = with_line ? "line " + std::to_string(line_number_) + ": " + text : text;
    return false;
}

bool CKessaRecordLines::next_line(CKessaLineReader& file) {
    const bool got = file.ReadWhole(line_);
    line_number_ = file.GetLineNumber();
    if (!got) return fail(file.LineTooLong() ? "the line is too long" : "the file ends inside a section");
    return true;
}

bool CKessaRecordLines::next_section_line(CKessaLineReader& file, bool& at_end) {
    at_end = !file.ReadWhole(line_);
    line_number_ = file.GetLineNumber();
    // A plain end of file gives true with at_end set, so at_end must be tested before line_ is
    // used.
    return !(at_end && file.LineTooLong()) || fail("the line is too long");
}

bool CKessaRecordLines::values(int wanted, int got) {
    return got >= wanted || fail("expected " + std::to_string(wanted) + " numbers");
}

bool CKessaRecordLines::skip_lines(CKessaLineReader& file, long long n) {
    for (long long i = 0; i < n; ++i)
        if (!next_line(file)) return false;
    return true;
}
