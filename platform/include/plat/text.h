#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

// Numbers in files and in user text are always in the C locale, whatever the
// user's locale says (GTK may have set a decimal comma).
namespace plat {

// printf-style formatting in the C locale.
std::string format_c(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string vformat_c(const char* format, va_list args);

// One double through one printf conversion ("%.15g", "%.3f", ...). A negative
// zero, or a value that rounds to one ("-0", "-0.000", "-0e+00"), is written
// without its sign.
std::string format_double(const char* format, double value);

// strtod in the C locale. end, when given, receives where the number stopped
// (text itself when there is no number). Accepts two and three exponent digits.
double parse_double(const char* text, const char** end = nullptr);

// strtol in the C locale.
long parse_long(const char* text, const char** end = nullptr, int base = 10);

// Appends the UTF-8 form of a Unicode code point (at most U+10FFFF).
void append_utf8(std::string& out, char32_t cp);

// A-Z made a-z; every other byte, UTF-8 ones included, stays. Names of files,
// keywords and entries compare this way, never by the locale's tolower, which
// in a Latin-1 locale would change bytes inside UTF-8 text.
constexpr char lower_ascii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
std::string lower_ascii(std::string text);
std::string upper_ascii(std::string text);
bool equal_ignoring_ascii_case(std::string_view a, std::string_view b);

// Drops the sign of a formatted number whose digits are all zero.
void drop_negative_zero(std::string& number);

}  // namespace plat
