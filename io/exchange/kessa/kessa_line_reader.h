#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The lines of an open Kessa file, read forward through one position in two
// ways: a bounded read that hands out at most kBoundedLength characters of a
// line with its line feed, the rest of a longer line coming as the next line,
// and a whole-line read without the line end. CRLF reads as LF.
class CKessaLineReader {
public:
    static constexpr std::size_t kBoundedLength = 554;
    // A longer line means the file is not a model file: reading stops.
    static constexpr std::size_t kMaxLineLength = 1 << 20;

    // Takes the stream and closes it.
    explicit CKessaLineReader(std::FILE* file);
    ~CKessaLineReader();
    CKessaLineReader(const CKessaLineReader&) = delete;
    CKessaLineReader& operator=(const CKessaLineReader&) = delete;

    // False when nothing was left to read. at_end tells whether the read
    // reached the end of the file (a last line without its line end).
    bool ReadBounded(std::string& line, bool& at_end);
    bool ReadBounded(std::string& line) {
        bool at_end = false;
        return ReadBounded(line, at_end);
    }
    bool ReadWhole(std::string& line);

    // True when the first 4 KiB hold a NUL byte. Reads ahead without moving.
    bool LooksBinary();
    // The 1-based number of the line the last read began in.
    int GetLineNumber() const { return line_number_; }
    // A line longer than kMaxLineLength was met; its number is GetLineNumber().
    bool LineTooLong() const { return too_long_; }
    // A line held a carriage return inside it; its number is GetLineNumber().
    bool StrayCarriageReturn() const { return stray_cr_; }
    // The bytes not yet handed out, what the rest of the file can hold;
    // SIZE_MAX when the stream is no file of a known size.
    std::size_t RemainingBytes() const;
    // The file's size; SIZE_MAX as above.
    std::size_t FileBytes() const { return file_bytes_; }

private:
    bool fill();
    bool HasStrayCr(std::string& line);
    // Copies up to limit characters of the current line into out; answers
    // whether the line feed was reached (and taken, not copied).
    bool take(std::string& out, std::size_t limit);

    std::FILE* file_;
    std::vector<char> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool eof_ = false;
    bool held_cr_ = false;  // a CR at the end of a fill, waiting for its LF
    bool too_long_ = false;
    bool stray_cr_ = false;
    bool at_line_start_ = true;
    std::size_t partial_length_ = 0;  // of the line being handed out in parts
    int next_line_ = 1;
    // The file's bytes not yet read into the buffer.
    std::size_t unread_ = SIZE_MAX;
    std::size_t file_bytes_ = SIZE_MAX;
    int line_number_ = 0;
};
