/*
 * Hands out the lines of a stream through one buffer, as bounded pieces or as whole lines. fill()
 * moves unread bytes to the front, reads more and folds CRLF into LF; take() copies from the
 * buffer up to a line feed or a limit; the two public reads add line numbering and the length
 * check on top. They share the position and partial_length_, so a whole read after a bounded piece
 * returns the rest of that line. An overlong line or a stray CR is final: both reads return false
 * from then on.
 */
#include "io/exchange/kessa/kessa_line_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include <sys/stat.h>

namespace {
constexpr std::size_t kChunk = 1 << 16;
constexpr std::size_t kSniff = 4096;
}  // namespace

CKessaLineReader::CKessaLineReader(std::FILE* file) : file_(file), buffer_(kChunk + kSniff + 1) {
    // Only a regular file has a size to count down from; for a pipe both counters stay SIZE_MAX.
    struct stat status {};
    if (file_ != nullptr && fstat(fileno(file_), &status) == 0 && S_ISREG(status.st_mode))
        unread_ = file_bytes_ = std::size_t(status.st_size);
}

std::size_t CKessaLineReader::RemainingBytes() const {
    if (unread_ == SIZE_MAX) return SIZE_MAX;
    return unread_ + (end_ - begin_) + (held_cr_ ? 1 : 0);
}

CKessaLineReader::~CKessaLineReader() {
    if (file_ != nullptr) std::fclose(file_);
}

// Moves the unread bytes to the front and reads more, turning every CRLF into
// LF so that both reads count characters as on a text-mode stream.
bool CKessaLineReader::fill() {
    if (eof_ || file_ == nullptr) return false;
    if (begin_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    std::size_t room = buffer_.size() - end_;
    const bool held = held_cr_;
    if (held_cr_) {
        // The CR kept from the last fill goes in front of the new bytes, so that the loop below
        // sees it next to its LF.
        buffer_[end_++] = '\r';
        held_cr_ = false;
        --room;
    }
    const std::size_t got = std::fread(buffer_.data() + end_, 1, room, file_);
    if (unread_ != SIZE_MAX) unread_ -= std::min(unread_, got);
    if (got == 0) {
        // A CR at the very end of the file ends its last line.
        if (held) --end_;
        eof_ = true;
        return end_ > begin_;
    }
    const std::size_t from = end_ > 0 && buffer_[end_ - 1] == '\r' ? end_ - 1 : end_;
    std::size_t out = from;
    const std::size_t stop = end_ + got;
    for (std::size_t i = from; i < stop; ++i) {
        const char c = buffer_[i];
        if (c == '\r') {
            if (i + 1 == stop) {
                held_cr_ = true;  // its LF may come with the next read
                break;
            }
            if (buffer_[i + 1] == '\n') continue;
        }
        buffer_[out++] = c;
    }
    end_ = out;
    return true;
}

bool CKessaLineReader::LooksBinary() {
    while (end_ - begin_ < kSniff && fill()) {
    }
    const std::size_t n = std::min(end_ - begin_, kSniff);
    return std::memchr(buffer_.data() + begin_, '\0', n) != nullptr;
}

bool CKessaLineReader::take(std::string& out, std::size_t limit) {
    // A fill may bring only a CR that is held back, adding nothing to the buffer, so the loop has
    // to try again.
    while (true) {
        if (begin_ == end_ && !fill()) {
            return false;
        }
        const std::size_t avail = end_ - begin_;
        const std::size_t want = std::min(avail, limit - out.size());
        const char* start = buffer_.data() + begin_;
        const void* lf = std::memchr(start, '\n', want);
        if (lf != nullptr) {
            const std::size_t n = std::size_t(static_cast<const char*>(lf) - start);
            out.append(start, n);
            begin_ += n + 1;
            return true;
        }
        out.append(start, want);
        begin_ += want;
        if (out.size() >= limit) return false;
    }
}

// A carriage return left inside a line (a CRLF reads as LF) would be read
// as part of a value, or end one without a word: reading stops there.
bool CKessaLineReader::HasStrayCr(std::string& line) {
    if (line.find('\r') == std::string::npos) return false;
    stray_cr_ = true;
    line.clear();
    return true;
}

bool CKessaLineReader::ReadBounded(std::string& line, bool& at_end) {
    line.clear();
    at_end = false;
    if (too_long_ || stray_cr_) return false;
    // Set before reading, so that a failed read still names the line at fault; later pieces of a
    // line keep its number.
    if (at_line_start_) line_number_ = next_line_;
    // A line of 600 characters comes as 554 and then 46 with the line feed. One of exactly 554
    // comes without its line feed, and the next read gives the line feed alone.
    const bool got_lf = take(line, kBoundedLength);
    if (HasStrayCr(line)) return false;
    if (got_lf) {
        const std::size_t length = partial_length_ + line.size();
        partial_length_ = 0;
        if (length > kMaxLineLength) {
            too_long_ = true;
            line.clear();
            return false;
        }
        line.push_back('\n');
        ++next_line_;
        at_line_start_ = true;
        return true;
    }
    if (line.size() >= kBoundedLength) {
        // The rest of the line is the next read.
        at_line_start_ = false;
        partial_length_ += line.size();
        if (partial_length_ > kMaxLineLength) {
            too_long_ = true;
            line.clear();
            return false;
        }
        return true;
    }
    at_line_start_ = true;
    const std::size_t length = partial_length_ + line.size();
    partial_length_ = 0;
    at_end = true;
    if (length > kMaxLineLength) {
        too_long_ = true;
        line.clear();
        return false;
    }
    if (line.empty()) return false;
    ++next_line_;
    return true;
}

bool CKessaLineReader::ReadWhole(std::string& line) {
    line.clear();
    if (too_long_ || stray_cr_) return false;
    if (at_line_start_) line_number_ = next_line_;
    // One character beyond the maximum is let in, so that an overlong line shows itself: after a
    // piece of 554 the limit is 1048023, and reaching it makes a total of 1048577.
    const bool got_lf = take(line, kMaxLineLength + 1 - std::min(partial_length_, kMaxLineLength));
    at_line_start_ = true;
    if (HasStrayCr(line)) return false;
    const std::size_t length = line.size() + partial_length_;
    partial_length_ = 0;
    if (length > kMaxLineLength) {
        too_long_ = true;
        line.clear();
        return false;
    }
    if (got_lf) {
        ++next_line_;
        return true;
    }
    // An empty line with its line feed has returned true above; empty here means the end of the
    // file.
    if (line.empty()) return false;
    ++next_line_;
    return true;
}
