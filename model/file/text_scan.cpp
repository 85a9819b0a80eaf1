/*
 * Walks a cursor through one line, reading an item per call. Number and Integer copy the next
 * word, since the parser needs a terminated string, and move past only the characters it took; a
 * failure puts the cursor back.
 */
#include "model/file/text_scan.h"

#include <cerrno>
#include <climits>
#include <string>

#include "plat/text.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

}  // namespace

void CTextScan::SkipBlanks() {
    while (pos_ < text_.size() && IsBlank(text_[pos_])) ++pos_;
}

bool CTextScan::Number(double& out) {
    const std::size_t start = pos_;
    SkipBlanks();
    const std::string item(NextWord());
    const char* end = nullptr;
    const double value = plat::parse_double(item.c_str(), &end);
    if (end == item.c_str()) {
        pos_ = start;
        return false;
    }
    // Only the parsed part is consumed: 12abc gives 12 and leaves the cursor at abc.
    pos_ += std::size_t(end - item.c_str());
    out = value;
    return true;
}

bool CTextScan::Integer(int& out) {
    const std::size_t start = pos_;
    SkipBlanks();
    const std::string item(NextWord());
    const char* end = nullptr;
    // The range error is read from errno, which would otherwise keep an earlier ERANGE.
    errno = 0;
    const long value = plat::parse_long(item.c_str(), &end);
    if (end == item.c_str() || errno == ERANGE || value < INT_MIN || value > INT_MAX) {
        pos_ = start;
        return false;
    }
    pos_ += std::size_t(end - item.c_str());
    out = int(value);
    return true;
}

bool CTextScan::Literal(std::string_view literal) {
    const std::size_t start = pos_;
    SkipBlanks();
    // No word end is asked for, so the literal stage also matches the start of stages.
    if (text_.substr(pos_).starts_with(literal)) {
        pos_ += literal.size();
        return true;
    }
    pos_ = start;
    return false;
}

std::string_view CTextScan::NextWord() const {
    std::size_t begin = pos_;
    while (begin < text_.size() && IsBlank(text_[begin])) ++begin;
    std::size_t end = begin;
    while (end < text_.size() && !IsBlank(text_[end])) ++end;
    return text_.substr(begin, end - begin);
}
