#pragma once

#include <string>

class CKessaLineReader;

// The line cursor of the readers of the older keyword-section formats: the
// current line, its number, and the first failure with its line.
class CKessaRecordLines {
public:
    const std::string& GetError() const { return error_; }

protected:
    bool fail(const std::string& text, bool with_line = true);
    // The next whole line; at the end of the file a failure.
    bool next_line(CKessaLineReader& file);
    // The first line of a section, or false at the end of the file (a
    // failure only after a line too long).
    bool next_section_line(CKessaLineReader& file, bool& at_end);
    // Fails unless the line gave the values wanted.
    bool values(int wanted, int got);
    bool skip_lines(CKessaLineReader& file, long long n);

    std::string line_;
    int line_number_ = 0;
    std::string error_;
};
