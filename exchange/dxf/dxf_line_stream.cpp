/*
 * Cuts a file into lines inside one buffer, and passes written text on to the file. ReadLine
 * searches the bytes from begin_ to end_ and calls fill when they hold no line end; the view it
 * returns is good only until the next ReadLine. An overlong line or a read failure stops all
 * reading until Rewind.
 */
#include "exchange/dxf/dxf_line_stream.h"

#include <cstring>

namespace {

// Room for the longest line allowed and a good run of short ones after it.
constexpr std::size_t kBufferSize = 4 * CDxfLineStream::kMaxLineLength;

}  // namespace

CDxfLineStream::CDxfLineStream(std::FILE* file) : file_(file) {}

bool CDxfLineStream::fill() {
    if (at_eof_ || !file_) return false;
    if (buffer_.empty()) buffer_.resize(kBufferSize);
    if (begin_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    // ReadLine calls this with at most kMaxLineLength bytes pending, a quarter of the buffer, so
    // there is room to read and a count of 0 means the end or an error.
    const std::size_t got = std::fread(buffer_.data() + end_, 1, buffer_.size() - end_, file_);
    end_ += got;
    if (got == 0) {
        at_eof_ = true;
        if (std::ferror(file_)) read_failed_ = true;
        return false;
    }
    return true;
}

bool CDxfLineStream::ReadLine(std::string_view& line) {
    if (read_failed_ || too_long_) return false;
    for (;;) {
        const char* start = buffer_.data() + begin_;
        const std::size_t available = end_ - begin_;
        const void* found = available ? std::memchr(start, '\n', available) : nullptr;
        std::size_t length = 0;
        std::size_t consumed = 0;
        if (found) {
            length = static_cast<std::size_t>(static_cast<const char*>(found) - start);
            consumed = length + 1;
        } else if (available > kMaxLineLength) {
            too_long_ = true;
            ++line_number_;
            return false;
        } else if (!fill()) {
            // With nothing pending the file is over, so a final line end adds no empty line.
            if (read_failed_ || available == 0) return false;
            // The last line has no line end.
            start = buffer_.data() + begin_;
            length = consumed = available;
        } else {
            continue;
        }
        if (length > 0 && start[length - 1] == '\r') --length;
        if (length > kMaxLineLength) {
            too_long_ = true;
            ++line_number_;
            return false;
        }
        begin_ += consumed;
        ++line_number_;
        line = std::string_view(start, length);
        return true;
    }
}

bool CDxfLineStream::Rewind() {
    begin_ = end_ = 0;
    at_eof_ = read_failed_ = too_long_ = false;
    line_number_ = 0;
    return file_ && std::fseek(file_, 0, SEEK_SET) == 0;
}

void CDxfLineStream::Write(std::string_view text) {
    // After one failed write the rest is dropped, and Flush reports the failure.
    if (!file_ || write_failed_ || text.empty()) return;
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) write_failed_ = true;
}

bool CDxfLineStream::Flush() {
    if (file_ && std::fflush(file_) != 0) write_failed_ = true;
    return file_ && !write_failed_ && !std::ferror(file_);
}
