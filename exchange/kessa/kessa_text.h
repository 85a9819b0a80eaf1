#pragma once

#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>

// The C conversions of the Kessa readers ("%d", "%ld", "%lg" and scanf-like
// forms), in the "C" locale whatever the program's locale. A value that is not
// finite does not convert, and neither does an integer outside its type.
namespace kessa_text {

inline bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

inline std::string_view TrimBoth(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

// Leading blanks and tabs, trailing tabs, line ends and blanks.
inline std::string_view TrimField(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

inline std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

inline bool IEquals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

inline bool IStartsWith(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && IEquals(s.substr(0, prefix.size()), prefix);
}

// One conversion at pos, leading white space skipped; pos moves past it.
inline bool ScanLongLong(std::string_view s, std::size_t& pos, long long& out) {
    std::size_t i = pos;
    while (i < s.size() && IsSpace(s[i])) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    const std::size_t digits = i;
    long long v = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        if (v > (LLONG_MAX - 9) / 10) return false;
        v = v * 10 + (s[i++] - '0');
    }
    if (i == digits) return false;
    out = negative ? -v : v;
    pos = i;
    return true;
}

// An integer that fits T; pos moves only past one that converts.
template <typename T>
bool ScanInteger(std::string_view s, std::size_t& pos, T& out) {
    long long v = 0;
    std::size_t p = pos;
    if (!ScanLongLong(s, p, v) || v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max())
        return false;
    out = T(v);
    pos = p;
    return true;
}

inline bool ScanInt(std::string_view s, std::size_t& pos, int& out) { return ScanInteger(s, pos, out); }
inline bool ScanLong(std::string_view s, std::size_t& pos, long& out) { return ScanInteger(s, pos, out); }

inline bool ScanDouble(std::string_view s, std::size_t& pos, double& out) {
    std::size_t i = pos;
    while (i < s.size() && IsSpace(s[i])) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    if (i >= s.size() || !(std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == '.')) return false;
    double v = 0.0;
    const auto [end, ec] = std::from_chars(s.data() + i, s.data() + s.size(), v, std::chars_format::general);
    if (ec != std::errc() || !std::isfinite(v)) return false;
    out = negative ? -v : v;
    pos = std::size_t(end - s.data());
    return true;
}

inline bool ToInt(std::string_view s, int& out) {
    std::size_t pos = 0;
    return ScanInt(s, pos, out);
}
inline bool ToLong(std::string_view s, long& out) {
    std::size_t pos = 0;
    return ScanLong(s, pos, out);
}
inline bool ToDouble(std::string_view s, double& out) {
    std::size_t pos = 0;
    return ScanDouble(s, pos, out);
}

// scanf over the text with %d (int*), %ld (long*) and %lg (double*): white
// space in the form matches any run of white space, other characters match
// themselves. Answers the number of values converted.
inline int ScanValuesImpl(std::string_view, std::size_t, const char*, int done) { return done; }

template <typename T, typename... Rest>
int ScanValuesImpl(std::string_view s, std::size_t pos, const char* form, int done, T* out, Rest*... rest) {
    while (*form != '\0') {
        if (IsSpace(*form)) {
            while (pos < s.size() && IsSpace(s[pos])) ++pos;
            ++form;
        } else if (*form == '%') {
            break;
        } else {
            if (pos >= s.size() || s[pos] != *form) return done;
            ++pos;
            ++form;
        }
    }
    if (*form != '%') return done;
    ++form;
    if (form[0] == 'l') ++form;
    const char kind = *form++;
    bool ok = false;
    if constexpr (std::is_same_v<T, int>) ok = kind == 'd' && ScanInt(s, pos, *out);
    else if constexpr (std::is_same_v<T, long>) ok = kind == 'd' && ScanLong(s, pos, *out);
    else ok = kind == 'g' && ScanDouble(s, pos, *out);
    if (!ok) return done;
    return ScanValuesImpl(s, pos, form, done + 1, rest...);
}

template <typename... T>
int ScanValues(std::string_view s, const char* form, T*... outs) {
    return ScanValuesImpl(s, 0, form, 0, outs...);
}

}  // namespace kessa_text
