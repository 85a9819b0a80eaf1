/*
 * Turns a project file, or a text handed over in its place, into numbered lines, and cuts those
 * lines into fields and numbers. Open or OpenText starts a source and resets the counters; after
 * that the line searches and the comment skipping all draw on Next, so they share one forward
 * position and one line of put-back. The free functions hold no state: the searches compare the
 * key LineKey gives, and the parsers take a token only when every character of it belongs to the
 * number.
 */
#include "model/file/model_file_lines.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <system_error>

#include "plat/text.h"

namespace {

bool IsLeadingSpace(char c) { return c == ' ' || c == '\t'; }
bool IsTrailingSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsLeadingSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsTrailingSpace(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace

bool GetDelimitedToken(std::string_view text, char delimiter, int n, std::string_view& out) {
    std::size_t fields = 1;
    for (const char c : text) fields += c == delimiter ? 1 : 0;
    // A negative n counts back from the field count: "a,b," has three fields, so -1 gives index 2,
    // the empty field after the last comma, and -4 gives -1, which is refused.
    const long index = n >= 0 ? long(n) : long(fields) + n;
    if (index < 0 || index >= long(fields)) return false;
    std::size_t start = 0;
    // The index is below the field count, so each find meets a delimiter; a miss would wrap npos +
    // 1 round to 0.
    for (long k = 0; k < index; ++k) start = text.find(delimiter, start) + 1;
    const std::size_t end = text.find(delimiter, start);
    out = Trimmed(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    return true;
}

bool GetDelimitedToken(std::string_view text, char delimiter, int n, std::string& out) {
    std::string_view field;
    if (!GetDelimitedToken(text, delimiter, n, field)) return false;
    out.assign(field);
    return true;
}

bool GetValueAfterKey(std::string_view key, std::string_view text, std::string_view& out) {
    std::size_t start = 0;
    bool after_key = false;
    for (;;) {
        const std::size_t end = text.find(' ', start);
        const std::string_view field = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // Tested before the comparison, so the field after the key is returned whatever it holds,
        // even the key's own text. In "x: 5 y: 6" the key "y:" gives "6".
        if (after_key) {
            out = field;
            return true;
        }
        if (field == key) after_key = true;
        if (end == std::string_view::npos) return false;
        start = end + 1;
    }
}

std::string_view LineKey(std::string_view line) {
    const std::size_t colon = line.find(':');
    return Trimmed(colon == std::string_view::npos ? line : line.substr(0, colon));
}

bool ParseWholeDouble(std::string_view token, double& value) {
    char buffer[80];
    if (token.empty() || token.size() >= sizeof(buffer)) return false;
    // strtod would pass over leading blanks.
    if (token[0] == ' ' || token[0] == '\t' || token[0] == '\r' || token[0] == '\n') return false;
    // A view need not end in a null, which the parser needs to know where to stop, hence the
    // bounded copy.
    std::memcpy(buffer, token.data(), token.size());
    buffer[token.size()] = '\0';
    const char* end = nullptr;
    errno = 0;
    const double v = plat::parse_double(buffer, &end);
    if (end != buffer + token.size() || errno == ERANGE || !std::isfinite(v)) return false;
    value = v;
    return true;
}

bool ParseWholeInt(std::string_view token, int& value) {
    char buffer[32];
    if (token.empty() || token.size() >= sizeof(buffer)) return false;
    // strtol would pass over leading blanks.
    const char c = token[0];
    if (!(c == '-' || c == '+' || (c >= '0' && c <= '9'))) return false;
    std::memcpy(buffer, token.data(), token.size());
    buffer[token.size()] = '\0';
    const char* end = nullptr;
    errno = 0;
    const long v = plat::parse_long(buffer, &end);
    if (end != buffer + token.size() || errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
    value = int(v);
    return true;
}

bool ParseNodeList(std::string_view token, int count, int* nodes) {
    if (token.size() < 2 || token.front() != '[' || token.back() != ']') return false;
    token = token.substr(1, token.size() - 2);
    for (int i = 0; i < count; ++i) {
        const std::size_t comma = token.find(',');
        const bool last = i + 1 == count;
        // The last number must have no comma after it and each earlier one must have one, so with
        // count 3 both "[4,7]" and "[4,7,9,2]" fail. Numbers before the failing one are already in
        // nodes.
        if (last != (comma == std::string_view::npos)) return false;
        if (!ParseWholeInt(token.substr(0, comma), nodes[i])) return false;
        if (!last) token.remove_prefix(comma + 1);
    }
    return true;
}

bool CModelFileLines::Open(const std::filesystem::path& path) {
    name_ = path.filename().string();
    number_ = 0;
    position_ = 0;
    put_back_ = false;
    open_ = file_.open_read(path);
    std::error_code ec;
    length_ = open_ ? std::size_t(std::filesystem::file_size(path, ec)) : 0;
    // On an error file_size returns the largest value, which must not pass for a length.
    if (ec) length_ = 0;
    return open_;
}

void CModelFileLines::OpenText(std::string text, std::string name) {
    name_ = std::move(name);
    number_ = 0;
    position_ = 0;
    put_back_ = false;
    length_ = text.size();
    file_.open_text(std::move(text));
    open_ = true;
}

bool CModelFileLines::Next(std::string& line) {
    // Only the line number moves here; position_ already counted this line when it was first read.
    if (put_back_) {
        put_back_ = false;
        line.swap(put_back_line_);
        ++number_;
        return true;
    }
    if (!open_ || !file_.read_line(line)) return false;
    ++number_;
    // The line end that the text file took off, one or two bytes.
    position_ += line.size() + 1;
    return true;
}

void CModelFileLines::PutBack(const std::string& line) {
    // There is room for one line: a second PutBack before the next Next replaces the first.
    put_back_line_ = line;
    put_back_ = true;
    --number_;
}

void CModelFileLines::SkipCommentLines() {
    std::string line;
    while (Next(line)) {
        // An empty line is no comment, so it ends the skipping and comes again from Next.
        if (line.empty() || line[0] != '#') {
            PutBack(line);
            return;
        }
    }
}

bool CModelFileLines::FindLine(std::string_view name, std::string& line) {
    while (Next(line)) {
        if (LineKey(line) == name) return true;
    }
    return false;
}

int CModelFileLines::FindKeyword(const char* const* keywords, int count, std::string& line,
                                 std::string_view terminator) {
    while (Next(line)) {
        // The terminator is tested first and as a prefix of the raw line, while a keyword must
        // equal the whole key, so a line that fits both gives -1.
        if (!terminator.empty() && std::string_view(line).starts_with(terminator)) return -1;
        const std::string_view key = LineKey(line);
        for (int k = 0; k < count; ++k) {
            if (key == keywords[k]) return k + 1;
        }
    }
    return 0;
}
