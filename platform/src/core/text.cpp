/*
 * Formats and parses numbers independently of the process locale, and handles ASCII case and
 * UTF-8. The formatting functions end in vformat_c, which switches the calling thread to one
 * shared C locale for the call, while the parsers pass that locale straight to the C library. The
 * UTF-8 pair works on one code point at a time.
 */
#include "plat/text.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <vector>

#include "plat/utf8.h"

namespace plat {
namespace {

locale_t c_locale() {
    // Made once on first use and never freed, since any later call may still need it.
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return loc;
}

// Switches the calling thread to the C locale for one call.
class CLocaleScope {
public:
    CLocaleScope() : previous_(uselocale(c_locale())) {}
    ~CLocaleScope() { uselocale(previous_); }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    locale_t previous_;
};

}  // namespace

std::string vformat_c(const char* format, va_list args) {
    CLocaleScope scope;
    char small[256];
    va_list copy;
    // The first vsnprintf uses up its list, so the copy does the measuring and args stays fresh
    // for a second pass.
    va_copy(copy, args);
    const int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0) return std::string();
    // n excludes the terminator, so 255 characters still fit in small and 256 take the second
    // pass.
    if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
    std::string out(static_cast<size_t>(n), '\0');
    std::vsnprintf(out.data(), out.size() + 1, format, args);
    return out;
}

std::string format_c(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string out = vformat_c(format, args);
    va_end(args);
    return out;
}

// Strips the minus when no nonzero digit precedes the exponent: "-0.00" becomes "0.00", while
// "-0.01" and "-inf" stay.
void drop_negative_zero(std::string& number) {
    if (number.empty() || number[0] != '-') return;
    for (size_t i = 1; i < number.size(); ++i) {
        const char c = number[i];
        if (c == 'e' || c == 'E') break;
        if (c >= '1' && c <= '9') return;
        if (c != '0' && c != '.') return;  // inf, nan
    }
    number.erase(0, 1);
}

std::string format_double(const char* format, double value) {
    if (value == 0.0) value = 0.0;  // turns -0.0 into +0.0
    std::string out = format_c(format, value);
    // A small negative can still round to zero: -0.001 with "%.2f" gives "-0.00", which loses its
    // sign here.
    drop_negative_zero(out);
    return out;
}

double parse_double(const char* text, const char** end) {
    char* stop = nullptr;
    // When nothing converts, stop equals text and the result is 0, so callers tell failure by end.
    const double v = strtod_l(text, &stop, c_locale());
    if (end) *end = stop;
    return v;
}

long parse_long(const char* text, const char** end, int base) {
    char* stop = nullptr;
    const long v = strtol_l(text, &stop, base, c_locale());
    if (end) *end = stop;
    return v;
}

std::string lower_ascii(std::string text) {
    for (char& c : text) c = lower_ascii(c);
    return text;
}

std::string upper_ascii(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower_ascii(a[i]) != lower_ascii(b[i])) return false;
    return true;
}

void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Returns the bytes used, or 0 for a malformed sequence, where cp may hold a partial value. at
// must be inside text.
std::size_t decode_utf8(std::string_view text, std::size_t at, char32_t& cp) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b0 = byte(at);
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    std::size_t len = 0;
    char32_t min = 0;
    if ((b0 & 0xE0) == 0xC0) len = 2, cp = b0 & 0x1F, min = 0x80;
    else if ((b0 & 0xF0) == 0xE0) len = 3, cp = b0 & 0x0F, min = 0x800;
    else if ((b0 & 0xF8) == 0xF0) len = 4, cp = b0 & 0x07, min = 0x10000;
    else return 0;
    if (at + len > text.size()) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        if ((byte(at + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (byte(at + k) & 0x3F);
    }
    // Rejects overlong forms, surrogates and values past the last code point: C0 80 decodes to 0,
    // below its min of 0x80.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

}  // namespace plat
