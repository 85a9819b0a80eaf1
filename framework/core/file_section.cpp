#include "framework/core/file_section.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <climits>
#include <cstdarg>
#include <cstring>
#include <unordered_map>
#include <utility>

#include "framework/core/formatting.h"
#include "framework/core/name_code_table.h"
#include "framework/core/point_list.h"
#include "framework/core/text_utils.h"
#include "plat/text.h"

namespace fs = std::filesystem;

namespace {

inline bool is_blank(char c) { return static_cast<unsigned char>(c) <= 32; }

std::size_t skip_blanks(std::string_view s, std::size_t i = 0) {
    while (i < s.size() && is_blank(s[i])) ++i;
    return i;
}

std::size_t trim_end(std::string_view s) {
    std::size_t e = s.size();
    while (e > 0 && is_blank(s[e - 1])) --e;
    return e;
}

// After its leading blanks the line holds the text, then at most one further
// character, then only blanks. A line of blanks matches only the empty text.
bool line_matches(std::string_view line, std::string_view text) {
    const std::size_t s = skip_blanks(line);
    if (s == line.size()) return text.empty();
    if (text.empty()) return false;
    if (line.size() - s < text.size() || line.compare(s, text.size(), text) != 0) return false;
    const std::size_t rest = s + text.size();
    return rest >= line.size() || skip_blanks(line, rest + 1) == line.size();
}

bool variable_matches(std::string_view line, std::string_view name) {
    const std::size_t s = skip_blanks(line);
    const std::size_t colon = s + name.size();
    return colon + 1 < line.size() && line[colon] == ':' && line.compare(s, name.size(), name) == 0;
}

}  // namespace

std::string SaveErrorText(int error) {
    return plat::format_c("The system returned the following error while trying to save file:\n\n%s\n\nSystem Error Code:  %d\n",
                          std::strerror(error), error);
}

std::string OpenErrorText(int error) {
    return plat::format_c("The system returned the following error while trying to open file:\n\n%s\n\nSystem Error Code:  %d\n",
                          std::strerror(error), error);
}

namespace {

// A NUL-terminated copy of a value for the C conversions, on the stack when short.
class ValueText {
public:
    explicit ValueText(std::string_view v) {
        if (v.size() < sizeof small_) {
            std::memcpy(small_, v.data(), v.size());
            small_[v.size()] = '\0';
            text_ = small_;
        } else {
            large_.assign(v);
            text_ = large_.c_str();
        }
    }
    const char* c_str() const { return text_; }

private:
    char small_[64];
    std::string large_;
    const char* text_;
};

// A result of 0 counts only when the value begins with the digit 0.
bool parse_long_value(std::string_view v, long& out) {
    if (v.empty()) return false;
    ValueText text(v);
    errno = 0;
    const long n = plat::parse_long(text.c_str());
    if (errno == ERANGE) return false;
    if (n == 0 && v[0] != '0') return false;
    out = n;
    return true;
}

// Parses one number at *p and moves p past it; false when there is none.
bool scan_long(const char*& p, long& out) {
    const char* end = nullptr;
    out = plat::parse_long(p, &end);
    if (end == p) return false;
    p = end;
    return true;
}

bool scan_double(const char*& p, double& out) {
    const char* end = nullptr;
    out = plat::parse_double(p, &end);
    if (end == p) return false;
    p = end;
    return true;
}

std::string line_safe(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c == '\n' || c == '\r') c = ' ';
    return out;
}

std::string format_int(int v) { return plat::format_c("%d", v); }

}  // namespace

const char* GKT_VariableTypeName(int type) {
    switch (type) {
        case GKT_VAR_STRING: return "String";
        case GKT_VAR_QUOTED_STRING: return "Quoted String";
        case GKT_VAR_DOUBLE: return "Double";
        case GKT_VAR_INTEGER: return "Integer";
        case GKT_VAR_BOOLEAN: return "Boolean";
        case GKT_VAR_COLOR: return "Color";
        case GKT_VAR_2D_POINT: return "2D Point";
        case GKT_VAR_3D_POINT: return "3D Point";
        case GKT_VAR_FONT_METRICS: return "Font Metrics";
        default: return "Unknown";
    }
}


GKT_TextFile::GKT_TextFile() = default;

GKT_TextFile::~GKT_TextFile() { discard(); }

bool GKT_TextFile::open_read(const fs::path& path) {
    discard();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        buffer_.reserve(static_cast<std::size_t>(st.st_size));
    char chunk[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n > 0) {
            buffer_.append(chunk, static_cast<std::size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            const int error = errno;
            ::close(fd);
            buffer_.clear();
            errno = error;
            return false;
        }
    }
    ::close(fd);
    read_pos_ = 0;
    at_start_ = true;
    return true;
}

void GKT_TextFile::open_text(std::string text) {
    discard();
    buffer_ = std::move(text);
    read_pos_ = 0;
    at_start_ = true;
}

bool GKT_TextFile::read_line(std::string& line) {
    if (read_pos_ >= buffer_.size()) return false;
    const char* base = buffer_.data() + read_pos_;
    const std::size_t left = buffer_.size() - read_pos_;
    const void* nl = std::memchr(base, '\n', left);
    std::size_t len = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - base) : left;
    read_pos_ += nl ? len + 1 : len;
    std::string_view text(base, len);
    if (at_start_) {
        at_start_ = false;
        if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    }
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    assign_utf8_or_cp1252(line, text);
    return true;
}

bool GKT_TextFile::open_write(const fs::path& target, std::string& error, GKT_WriteKind kind) {
    discard();
    std::error_code ec;
    target_ = fs::is_symlink(target, ec) ? fs::canonical(target, ec) : target;
    if (ec) target_ = target;
    // A read-only file stays untouched, as an in-place save would leave it.
    if (::access(target_.c_str(), F_OK) == 0 && ::access(target_.c_str(), W_OK) != 0) {
        error = SaveErrorText(errno);
        return false;
    }
    int failure = 0;
    const bool created =
        kind == GKT_WriteKind::snapshot ? file_.create_in_place(target_, failure) : file_.create(target_, failure);
    if (!created) {
        error = SaveErrorText(failure);
        return false;
    }
    buffer_.clear();
    buffer_.reserve(1 << 20);
    write_errno_ = 0;
    return true;
}

void GKT_TextFile::open_memory_write() {
    discard();
    buffer_.clear();
}

void GKT_TextFile::write_line(std::string_view line) {
    buffer_.append(line);
    buffer_.append("\r\n", 2);
    if (file_.is_open() && buffer_.size() >= (1u << 20)) flush();
}

bool GKT_TextFile::flush() {
    const char* p = buffer_.data();
    std::size_t left = buffer_.size();
    while (left > 0 && write_errno_ == 0) {
        const ssize_t n = ::write(file_.fd(), p, left);
        if (n >= 0) {
            p += n;
            left -= static_cast<std::size_t>(n);
        } else if (errno != EINTR) {
            write_errno_ = errno;
        }
    }
    buffer_.clear();
    return write_errno_ == 0;
}

bool GKT_TextFile::commit(std::string& error, GKT_WriteKind kind) {
    return prepare_commit(error, kind) && finish_commit(error, kind);
}

bool GKT_TextFile::prepare_commit(std::string& error, GKT_WriteKind kind) {
    if (!file_.is_open()) return true;
    int failure = 0;
    if (!flush()) failure = write_errno_;
    if (!failure) file_.prepare(kind == GKT_WriteKind::user_save, failure);
    if (failure) {
        error = SaveErrorText(failure);
        discard();
        return false;
    }
    return true;
}

bool GKT_TextFile::finish_commit(std::string& error, GKT_WriteKind kind) {
    if (file_.is_open() && !prepare_commit(error, kind)) return false;
    if (!file_.is_prepared()) return true;
    int failure = 0;
    if (!file_.place(kind == GKT_WriteKind::user_save, failure)) {
        error = SaveErrorText(failure);
        discard();
        return false;
    }
    return true;
}

void GKT_TextFile::discard() {
    file_.discard();
    buffer_.clear();
    read_pos_ = 0;
}


GKT_FileSectionException::GKT_FileSectionException(std::string message, std::string section,
                                                   std::vector<std::string> context, int failing_line)
    : message_(std::move(message)),
      section_(std::move(section)),
      context_(std::move(context)),
      failing_line_(failing_line) {}

GKT_FileSectionException::~GKT_FileSectionException() = default;

void GKT_FileSectionException::get_message(std::string& out, bool reading, bool detailed) const {
    if (!detailed) {
        out = plat::format_c("Error occurred while reading file in section:\n%s", section_.c_str());
        return;
    }
    out = plat::format_c("Error occurred while %s file:\n - %s\n\n%s:\n...\n", reading ? "reading" : "writing",
                         message_.c_str(), section_.c_str());
    for (std::size_t i = 0; i < context_.size(); ++i) {
        if (static_cast<int>(i) == failing_line_) out += "-->";
        out += context_[i];
        out += '\n';
    }
    out += "...\n";
}

std::string GKT_FileSectionException::get_message(bool reading, bool detailed) const {
    std::string out;
    get_message(out, reading, detailed);
    return out;
}


GKT_StringItem::GKT_StringItem(std::string_view line, std::string_view name) {
    const std::size_t start = skip_blanks(line) + name.size() + 1;
    if (start >= line.size()) return;
    std::string_view v = line.substr(start);
    v.remove_prefix(skip_blanks(v));
    v = v.substr(0, trim_end(v));
    value_ = v;
}

GKT_StringItem::~GKT_StringItem() = default;

bool GKT_StringItem::parse_quoted_string(std::string& out) const {
    if (value_.size() < 2 || value_.front() != '"' || value_.back() != '"') return false;
    out.assign(value_.substr(1, value_.size() - 2));
    return true;
}

bool GKT_StringItem::parse_double(double& out) const {
    if (value_.empty()) return false;
    ValueText text(value_);
    const char* p = text.c_str();
    errno = 0;
    const double v = plat::parse_double(p);
    if (errno == ERANGE && (v > 1.0 || v < -1.0)) return false;
    if (v == 0.0 && value_[0] != '0') return false;
    out = v;
    return true;
}

bool GKT_StringItem::parse_long(long& out) const { return parse_long_value(value_, out); }

bool GKT_StringItem::parse_int(int& out) const {
    long v = 0;
    if (!parse_long_value(value_, v) || v < INT_MIN || v > INT_MAX) return false;
    out = static_cast<int>(v);
    return true;
}

bool GKT_StringItem::parse_bool(bool& out) const {
    auto starts_ci = [this](std::string_view word) {
        if (value_.size() < word.size()) return false;
        for (std::size_t i = 0; i < word.size(); ++i)
            if (plat::lower_ascii(value_[i]) != word[i]) return false;
        return true;
    };
    if (starts_ci("yes")) {
        out = true;
        return true;
    }
    if (starts_ci("no")) {
        out = false;
        return true;
    }
    long v = 0;
    if (!parse_long_value(value_, v)) return false;
    out = v != 0;
    return true;
}

bool GKT_StringItem::parse_color(plat::Colour& out) const {
    if (value_.empty()) return false;
    ValueText text(value_);
    const char* p = text.c_str();
    long part[3] = {};
    for (int i = 0; i < 3; ++i) {
        if (!scan_long(p, part[i])) return false;
        if (i < 2 && *p++ != ',') return false;
    }
    out = plat::rgb(static_cast<unsigned>(part[0] & 0xff), static_cast<unsigned>(part[1] & 0xff),
                    static_cast<unsigned>(part[2] & 0xff));
    return true;
}

bool GKT_StringItem::parse_point(DPoint& out) const {
    if (value_.empty()) return false;
    ValueText text(value_);
    const char* p = text.c_str();
    double x = 0.0;
    double y = 0.0;
    if (!scan_double(p, x) || *p++ != ',' || !scan_double(p, y)) return false;
    out.x = x;
    out.y = y;
    return true;
}


// Built only after linear lookups have cost more than a few passes over the lines,
// so that lookups in write order never pay for it while misses stay cheap.
struct GKT_SectionLookupIndex {
    bool variables_built = false;
    bool lines_built = false;
    // Every name that a line answers to (one per colon followed by more text).
    std::unordered_map<std::string_view, std::vector<int>> variables;
    // The trimmed line, and the trimmed line without its last character.
    std::unordered_map<std::string_view, std::vector<int>> lines;

    void build_variables(const std::vector<std::string>& all) {
        variables_built = true;
        for (std::size_t i = 0; i < all.size(); ++i) {
            const std::string_view line = all[i];
            const std::size_t s = skip_blanks(line);
            for (std::size_t p = line.find(':', s); p != std::string_view::npos && p + 1 < line.size();
                 p = line.find(':', p + 1))
                variables[line.substr(s, p - s)].push_back(static_cast<int>(i));
        }
    }

    void build_lines(const std::vector<std::string>& all) {
        lines_built = true;
        for (std::size_t i = 0; i < all.size(); ++i) {
            const std::string_view line = all[i];
            const std::size_t s = skip_blanks(line);
            const std::size_t e = trim_end(line);
            if (e <= s) continue;
            lines[line.substr(s, e - s)].push_back(static_cast<int>(i));
            if (e - s > 1) lines[line.substr(s, e - 1 - s)].push_back(static_cast<int>(i));
        }
    }

    // The first line at or after start, else the first one (wrapping).
    static int first_from(const std::unordered_map<std::string_view, std::vector<int>>& map, std::string_view key,
                          int start) {
        const auto it = map.find(key);
        if (it == map.end()) return -1;
        const std::vector<int>& at = it->second;
        const auto pos = std::lower_bound(at.begin(), at.end(), start);
        return pos != at.end() ? *pos : at.front();
    }
};


GKT_FileSection::GKT_FileSection() { reset(false, std::string(), std::string()); }

GKT_FileSection::GKT_FileSection(bool reading, std::string start_text, std::string end_text) {
    reset(reading, std::move(start_text), std::move(end_text));
}

GKT_FileSection::GKT_FileSection(bool reading, std::string_view name) {
    std::string start(name);
    std::string end(name);
    reset(reading, start + " start", end + " end");
}

GKT_FileSection::GKT_FileSection(bool reading, std::string_view format, int number) {
    const std::string start = std::string(format) + " start";
    const std::string end = std::string(format) + " end";
    reset(reading, plat::format_c(start.c_str(), number), plat::format_c(end.c_str(), number));
}

GKT_FileSection::~GKT_FileSection() = default;

void GKT_FileSection::reset(bool reading, std::string start_text, std::string end_text) {
    indent_text_.clear();
    start_text_ = std::move(start_text);
    end_text_ = std::move(end_text);
    lines_.clear();
    indent_stack_.clear();
    current_ = -1;
    id_ = -1;
    read_count_ = 0;
    optional_ = false;
    reading_ = reading;
    lines_changed();
    push_indent(2);
}

void GKT_FileSection::push_indent(int width) {
    indent_text_.assign(static_cast<std::size_t>(std::max(width, 0)), ' ');
    indent_stack_.push_back(width);
}

bool GKT_FileSection::set_optional(bool optional) {
    const bool previous = optional_;
    optional_ = optional;
    return previous;
}

bool GKT_FileSection::matches_start(std::string_view line) const { return line_matches(line, start_text_); }

std::vector<int> GKT_FileSection::present_numbered_sub_sections(std::string_view format, long count) const {
    std::vector<int> numbers;
    const std::size_t at = format.find("%d");
    if (at == std::string_view::npos || count < 1) return numbers;
    const std::string_view prefix = format.substr(0, at);
    const std::string start_format = std::string(format) + " start";
    for (const std::string& line : lines_) {
        const std::size_t s = skip_blanks(line);
        if (line.compare(s, prefix.size(), prefix) != 0) continue;
        std::size_t i = s + prefix.size();
        long number = 0;
        std::size_t digits = 0;
        while (i < line.size() && digits < 10 && line[i] >= '0' && line[i] <= '9') {
            number = number * 10 + (line[i++] - '0');
            ++digits;
        }
        if (digits == 0 || number < 1 || number > count || number > INT_MAX) continue;
        // The same match as the sub-section's own search for its start.
        if (line_matches(line, plat::format_c(start_format.c_str(), int(number)))) numbers.push_back(int(number));
    }
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

bool GKT_FileSection::has_current_line() const {
    return current_ >= 0 && static_cast<std::size_t>(current_) < lines_.size();
}

bool GKT_FileSection::use_index(std::size_t line_count) { return index_.scanned > 4 * line_count + 256; }

GKT_SectionLookupIndex& GKT_FileSection::lookup_index() {
    if (!index_.index) index_.index = std::make_shared<GKT_SectionLookupIndex>();
    return *index_.index;
}

bool GKT_FileSection::find_line(std::string_view text) {
    const std::size_t n = lines_.size();
    if (n == 0) return false;
    const std::size_t start = has_current_line() ? static_cast<std::size_t>(current_) : 0;
    const bool indexable = !text.empty() && !is_blank(text.back());
    if (indexable && use_index(n)) {
        GKT_SectionLookupIndex& index = lookup_index();
        if (!index.lines_built) index.build_lines(lines_);
        const int at = GKT_SectionLookupIndex::first_from(index.lines, text, static_cast<int>(start));
        if (at < 0) return false;
        current_ = at;
        return true;
    }
    for (std::size_t k = 0; k < n; ++k) {
        std::size_t i = start + k;
        if (i >= n) i -= n;
        const std::string& line = lines_[i];
        if (text.empty() ? line.empty() : line_matches(line, text)) {
            index_.scanned += k + 1;
            current_ = static_cast<int>(i);
            return true;
        }
    }
    index_.scanned += n;
    return false;
}

bool GKT_FileSection::find_variable(std::string_view name) {
    const std::size_t n = lines_.size();
    if (n == 0) return false;
    const std::size_t start = has_current_line() ? static_cast<std::size_t>(current_) : 0;
    if (use_index(n)) {
        GKT_SectionLookupIndex& index = lookup_index();
        if (!index.variables_built) index.build_variables(lines_);
        const int at = GKT_SectionLookupIndex::first_from(index.variables, name, static_cast<int>(start));
        if (at < 0) return false;
        current_ = at;
        return true;
    }
    for (std::size_t k = 0; k < n; ++k) {
        std::size_t i = start + k;
        if (i >= n) i -= n;
        if (variable_matches(lines_[i], name)) {
            index_.scanned += k + 1;
            current_ = static_cast<int>(i);
            return true;
        }
    }
    index_.scanned += n;
    return false;
}

bool GKT_FileSection::next_line(std::string& out) {
    if (!has_current_line()) {
        out.clear();
        return false;
    }
    out = lines_[static_cast<std::size_t>(current_)];
    ++current_;
    return true;
}

void GKT_FileSection::append_line(std::string line) {
    lines_.push_back(std::move(line));
    current_ = static_cast<int>(lines_.size()) - 1;
    lines_changed();
}

void GKT_FileSection::add_line(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string line = plat::vformat_c(format, args);
    va_end(args);
    append_line(std::move(line));
}

bool GKT_FileSection::extract_from(GKT_FileSubSection& sub) {
    const int remembered = current_;
    if (find_line(sub.start_text_)) {
        const int start = current_;
        if (find_line(sub.end_text_) && start < current_) {
            sub.lines_.assign(lines_.begin() + start + 1, lines_.begin() + current_);
            sub.current_ = sub.lines_.empty() ? -1 : 0;
            sub.lines_changed();
            return true;
        }
    }
    current_ = remembered;
    return false;
}

void GKT_FileSection::throw_error(const std::string& message) const {
    std::vector<std::string> context;
    if (has_current_line()) {
        const int n = static_cast<int>(lines_.size());
        for (int i = std::max(0, current_ - 2); i <= std::min(n - 1, current_ + 2); ++i)
            context.push_back(lines_[static_cast<std::size_t>(i)]);
    }
    throw GKT_FileSectionException(message, start_text_, std::move(context), -1);
}

void GKT_FileSection::raise_variable_error(bool found, int type, std::string_view name) const {
    const std::string variable(name);
    std::string message = plat::format_c("Could not %s variable of type \"%s\" with name \"%s\"", found ? "read" : "find",
                                         GKT_VariableTypeName(type), variable.c_str());
    std::vector<std::string> context;
    int failing = -1;
    if (has_current_line()) {
        const int n = static_cast<int>(lines_.size());
        for (int i = std::max(0, current_ - 2); i < current_; ++i) context.push_back(lines_[static_cast<std::size_t>(i)]);
        if (found) {
            failing = static_cast<int>(context.size());
            context.push_back(lines_[static_cast<std::size_t>(current_)]);
        }
        for (int i = current_ + 1; i <= std::min(n - 1, current_ + 2); ++i)
            context.push_back(lines_[static_cast<std::size_t>(i)]);
    }
    throw GKT_FileSectionException(std::move(message), start_text_, std::move(context), failing);
}

void GKT_FileSection::exchange_with_file(GKT_TextFile& file) {
    if (reading_) {
        std::string line;
        while (file.read_line(line)) {
            if (end_text_.empty() ? line.empty() : line_matches(line, end_text_)) break;
            lines_.push_back(std::move(line));
        }
        current_ = lines_.empty() ? -1 : 0;
        lines_changed();
        return;
    }
    std::string line = start_text_;
    line += ':';
    file.write_line(line);
    for (const std::string& own : lines_) file.write_line(own);
    if (!end_text_.empty()) {
        line = end_text_;
        line += ':';
        file.write_line(line);
    }
    file.write_line(std::string_view());
}

void GKT_FileSection::exchange_with_parent(GKT_FileSection& parent) {
    if (reading_) {
        lines_.clear();
        std::string line;
        while (parent.next_line(line)) {
            if (line_matches(line, end_text_)) break;
            lines_.push_back(line);
        }
        current_ = lines_.empty() ? -1 : 0;
        lines_changed();
        return;
    }
    std::vector<std::string>& out = parent.lines_;
    out.push_back(indent_text_ + start_text_ + ':');
    for (const std::string& own : lines_) {
        std::string line;
        line.reserve(indent_text_.size() + own.size());
        line += indent_text_;
        line += own;
        out.push_back(std::move(line));
    }
    out.push_back(indent_text_ + end_text_ + ':');
    parent.current_ = static_cast<int>(out.size()) - 1;
    parent.lines_changed();
}


void GKT_FileSection::write_variable(std::string_view name, std::string_view value) {
    std::string line;
    line.reserve(indent_text_.size() + name.size() + 2 + value.size());
    line += indent_text_;
    line += name;
    line += ": ";
    line += value;
    append_line(std::move(line));
}

template <class Parse>
bool GKT_FileSection::read_variable(std::string_view name, int type, bool required, Parse parse) {
    const bool found = find_variable(name);
    if (found && parse(GKT_StringItem(lines_[static_cast<std::size_t>(current_)], name))) return true;
    if (required && (found || !optional_)) raise_variable_error(found, type, name);
    return false;
}

bool GKT_FileSection::exchange_quoted_string(std::string_view name, std::string& text, bool required) {
    if (!reading_) {
        std::string value;
        value.reserve(text.size() + 2);
        value += '"';
        value += line_safe(text);
        value += '"';
        write_variable(name, value);
        return true;
    }
    return read_variable(name, GKT_VAR_QUOTED_STRING, required,
                         [&](const GKT_StringItem& item) { return item.parse_quoted_string(text); });
}

bool GKT_FileSection::exchange_double(std::string_view name, double& value, bool required) {
    if (!reading_) {
        write_variable(name, FormatRoundTrip(value, kPositionDigits));
        return true;
    }
    return read_variable(name, GKT_VAR_DOUBLE, required,
                         [&](const GKT_StringItem& item) { return item.parse_double(value); });
}

bool GKT_FileSection::exchange_int(std::string_view name, int& value, bool required) {
    if (!reading_) {
        write_variable(name, format_int(value));
        return true;
    }
    return read_variable(name, GKT_VAR_INTEGER, required,
                         [&](const GKT_StringItem& item) { return item.parse_int(value); });
}

bool GKT_FileSection::exchange_long(std::string_view name, long& value, bool required) {
    if (!reading_) {
        write_variable(name, plat::format_c("%ld", value));
        return true;
    }
    return read_variable(name, GKT_VAR_INTEGER, required,
                         [&](const GKT_StringItem& item) { return item.parse_long(value); });
}

bool GKT_FileSection::exchange_point(std::string_view name, DPoint& value, bool required) {
    if (!reading_) {
        std::string text = FormatRoundTrip(value.x, kPositionDigits);
        text += ", ";
        text += FormatRoundTrip(value.y, kPositionDigits);
        write_variable(name, text);
        return true;
    }
    DPoint read = value;
    if (!read_variable(name, GKT_VAR_2D_POINT, required,
                       [&](const GKT_StringItem& item) { return item.parse_point(read); }))
        return false;
    // "nan", "inf" or 1e400 is no place on a drawing: it would be drawn nowhere
    // and spoil every zoom after it.
    if (!std::isfinite(read.x) || !std::isfinite(read.y))
        throw_error(plat::format_c("point \"%s\" is not a finite number", std::string(name).c_str()));
    value = read;
    return true;
}

bool GKT_FileSection::exchange_bool(std::string_view name, bool& value, bool required) {
    if (!reading_) {
        write_variable(name, value ? "yes" : "no");
        return true;
    }
    return read_variable(name, GKT_VAR_BOOLEAN, required,
                         [&](const GKT_StringItem& item) { return item.parse_bool(value); });
}

bool GKT_FileSection::exchange_bool(std::string_view name, std::uint8_t& value, bool required) {
    bool flag = value != 0;
    const bool done = exchange_bool(name, flag, required);
    if (reading_ && done) value = flag ? 1 : 0;
    return done;
}

bool GKT_FileSection::exchange_color(std::string_view name, plat::Colour& colour, bool required) {
    if (!reading_) {
        write_variable(name, plat::format_c("%d, %d, %d", static_cast<int>(plat::red_of(colour)),
                                            static_cast<int>(plat::green_of(colour)),
                                            static_cast<int>(plat::blue_of(colour))));
        return true;
    }
    return read_variable(name, GKT_VAR_COLOR, required,
                         [&](const GKT_StringItem& item) { return item.parse_color(colour); });
}

plat::Colour GKT_FileSection::exchange_color_value(std::string_view name, plat::Colour colour, bool required) {
    exchange_color(name, colour, required);
    return colour;
}

bool GKT_FileSection::exchange_keyword(std::string_view name, int& code, const GKT_NameCodeTable& table,
                                       bool required) {
    if (!reading_) {
        std::string text = table.name_of(code);
        return exchange_quoted_string(name, text, required);
    }
    std::string text;
    const bool found = exchange_quoted_string(name, text, required);
    code = table.code_of(text, true);
    return found;
}

// The count of an array block. A missing count leaves the size; a count that no
// block could hold is unreadable (every element needs a line of its own).
bool GKT_FileSection::read_array_count(int& count, std::string_view name, std::size_t size, bool required) {
    count = static_cast<int>(std::min<std::size_t>(size, INT_MAX));
    const bool read = exchange_int(name, count, required);
    if (!reading_ || !read) return true;
    if (count < 0 || static_cast<std::size_t>(count) > lines_.size()) {
        if (required) raise_variable_error(true, GKT_VAR_INTEGER, name);
        return false;
    }
    return true;
}

bool GKT_FileSection::exchange_double_array(std::string_view name, std::vector<double>& values, bool required) {
    GKT_FileSubSection block(*this, name);
    if (!block.begin()) return false;
    int count = 0;
    if (block.read_array_count(count, "num", values.size(), required)) {
        if (reading_) values.resize(static_cast<std::size_t>(count), 0.0);
        for (int i = 0; i < count; ++i)
            block.exchange_double(format_int(i), values[static_cast<std::size_t>(i)], required);
    }
    block.end();
    return true;
}

bool GKT_FileSection::exchange_bool_array(std::string_view name, std::vector<std::uint8_t>& values, bool required) {
    GKT_FileSubSection block(*this, name);
    if (!block.begin()) return false;
    int count = 0;
    if (block.read_array_count(count, "num", values.size(), required)) {
        if (reading_) values.resize(static_cast<std::size_t>(count), 0);
        for (int i = 0; i < count; ++i)
            block.exchange_bool(format_int(i), values[static_cast<std::size_t>(i)], required);
    }
    block.end();
    return true;
}

namespace {

std::size_t point_count(const std::vector<DPoint>& points) { return points.size(); }
std::size_t point_count(const CPointList& points) { return points.get_count(); }
void resize_points(std::vector<DPoint>& points, std::size_t n) { points.resize(n, DPoint{}); }
void resize_points(CPointList& points, std::size_t n) { points.set_size(n); }

}  // namespace

template <class List>
bool GKT_FileSection::exchange_points(std::string_view name, List& points, bool required) {
    GKT_FileSubSection block(*this, name);
    if (!block.begin()) return false;
    GKT_FileSubSection inner(block, "dpoint array");
    if (inner.begin()) {
        int count = 0;
        if (inner.read_array_count(count, "num points", point_count(points), required)) {
            if (reading_) resize_points(points, static_cast<std::size_t>(count));
            for (int i = 0; i < count; ++i) {
                DPoint& point = points[static_cast<std::size_t>(i)];
                if (!reading_) {
                    inner.exchange_point(format_int(i), point, required);
                    continue;
                }
                DPoint read = point;
                if (!inner.read_variable(format_int(i), GKT_VAR_2D_POINT, required,
                                         [&](const GKT_StringItem& item) { return item.parse_point(read); }))
                    continue;
                if (!std::isfinite(read.x) || !std::isfinite(read.y))
                    inner.throw_error(plat::format_c("%s: point %d is not a finite number",
                                                     std::string(name).c_str(), i));
                point = read;
            }
        }
        inner.end();
    }
    block.end();
    return true;
}

bool GKT_FileSection::exchange_point_array(std::string_view name, std::vector<DPoint>& points, bool required) {
    return exchange_points(name, points, required);
}

bool GKT_FileSection::exchange_point_array(std::string_view name, CPointList& points, bool required) {
    return exchange_points(name, points, required);
}


GKT_FileSubSection::GKT_FileSubSection(GKT_FileSection& parent, std::string_view name)
    : GKT_FileSection(parent.is_reading(), name), parent_(&parent) {}

GKT_FileSubSection::GKT_FileSubSection(GKT_FileSection& parent, std::string_view format, int number)
    : GKT_FileSection(parent.is_reading(), format, number), parent_(&parent) {}

GKT_FileSubSection::~GKT_FileSubSection() = default;

bool GKT_FileSubSection::begin() {
    if (!parent_) return false;
    if (parent_->is_reading()) return parent_->extract_from(*this);
    return true;
}

void GKT_FileSubSection::end() {
    if (parent_ && !parent_->is_reading()) exchange_with_parent(*parent_);
}

GKT_FileSectionHandler::~GKT_FileSectionHandler() = default;
