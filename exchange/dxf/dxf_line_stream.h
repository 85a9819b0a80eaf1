#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// The lines of a DXF file, read or written through the open C stream the
// caller hands in (and closes). A line is read without its line end: a
// trailing CR is dropped, so CRLF, LF and a missing last line end read alike.
class CDxfLineStream {
public:
    // No DXF line is anywhere near this long; a longer one means the file is
    // something else, and reading stops rather than swallow it.
    static constexpr std::size_t kMaxLineLength = 65536;

    explicit CDxfLineStream(std::FILE* file);
    CDxfLineStream(const CDxfLineStream&) = delete;
    CDxfLineStream& operator=(const CDxfLineStream&) = delete;

    // The next line, valid until the next call; false at the end of the file,
    // after a read error (read_failed) and after a line longer than
    // kMaxLineLength (line_too_long), which is not handed out.
    bool ReadLine(std::string_view& line);
    // The 1-based number of the line read last (0 before the first).
    int GetLineNumber() const { return line_number_; }
    bool read_failed() const { return read_failed_; }
    bool line_too_long() const { return too_long_; }
    // Back to the file's first line.
    bool Rewind();

    // The text carries its own line end.
    void Write(std::string_view text);
    // Everything written is in the stream; false after a write error.
    bool Flush();

    std::FILE* GetStream() const { return file_; }

private:
    bool fill();

    std::FILE* file_;
    std::vector<char> buffer_;
    std::size_t begin_ = 0;  // unread bytes are [begin_, end_)
    std::size_t end_ = 0;
    bool at_eof_ = false;
    bool read_failed_ = false;
    bool too_long_ = false;
    bool write_failed_ = false;
    int line_number_ = 0;
};
