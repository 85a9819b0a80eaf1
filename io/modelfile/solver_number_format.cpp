/*
 * Fills a printf-style format from a list of typed arguments, writing floating-point values as
 * round-trip text instead of at a fixed precision. Format walks the string once, copies plain text
 * and gives each conversion the next argument. The e, f and g conversions go through
 * AppendGeneral, with LayoutDigits choosing the starting digits; their flags and width have no
 * effect. AppendGeneral clears finite_ on an infinity or NaN but still writes the value, and
 * Format does not set the flag again, so it carries over from one row to the next.
 */
#include "io/modelfile/solver_number_format.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "framework/core/formatting.h"

void CSolverNumberFormat::AppendGeneral(std::string& text, double v, int digits) {
    if (!std::isfinite(v)) finite_ = false;
    AppendRoundTrip(text, v, digits);
}

namespace {

// The digits of the layout a "%.<N>g" conversion names; "%g" and the other
// conversions take that of "%g".
int LayoutDigits(const char* start, const char* letter) {
    if (*letter != 'g' && *letter != 'G') return kGeneralDigits;
    const char* point = std::find(start, letter, '.');
    if (point == letter) return kGeneralDigits;
    // "%.12g" gives 1, then 1 * 10 + 2 = 12. "%.0g" and "%.g" end at 0 and return 1, as printf
    // treats a zero precision for g.
    int digits = 0;
    for (const char* q = point + 1; q < letter && *q >= '0' && *q <= '9'; ++q) digits = digits * 10 + (*q - '0');
    return digits > 0 ? digits : 1;
}

}  // namespace

std::string CSolverNumberFormat::Format(const char* format, const Argument* arguments, std::size_t count) {
    std::string text;
    std::size_t next = 0;
    for (const char* p = format; *p != '\0'; ++p) {
        if (*p != '%') {
            text += *p;
            continue;
        }
        if (p[1] == '%') {
            text += '%';
            ++p;
            continue;
        }
        // The whole conversion: flags, width, precision, length, letter.
        const char* start = p++;
        while (*p != '\0' && std::strchr("-+ #0123456789.lhzjt", *p) != nullptr) ++p;
        // A format that ends inside a conversion, such as "50%", gives the text before it. The
        // loop above tests for the terminator first because strchr also finds '\0'.
        if (*p == '\0') break;
        assert(next < count && "a row names more values than it is given");
        // With asserts compiled out, a row short of arguments ends before the conversion that has
        // none. Surplus arguments are ignored.
        if (next >= count) break;
        const Argument& a = arguments[next++];
        if (std::strchr("eEfFgG", *p) != nullptr) {
            AppendGeneral(text, a.kind == Argument::kInteger ? double(a.whole) : a.real, LayoutDigits(start, p));
            continue;
        }
        switch (a.kind) {
        case Argument::kDouble:
            assert(false && "a double for a conversion of another kind");
            AppendGeneral(text, a.real);
            break;
        case Argument::kInteger: {
            // A plain "%d" as the digits; any other form with its flags and
            // width.
            if ((*p == 'd' || *p == 'i') && (p == start + 1 || (p == start + 2 && start[1] == 'l'))) {
                text += std::to_string(a.whole);
                break;
            }
            // The length letters are replaced by "ll" to suit the argument passed: "%05ld" becomes
            // "%05lld".
            std::string spec;
            for (const char* q = start; q < p; ++q)
                if (std::strchr("lhzjt", *q) == nullptr) spec += *q;
            spec += "ll";
            spec += *p;
            char buffer[64];
            const int n = std::snprintf(buffer, sizeof buffer, spec.c_str(), a.whole);
            // snprintf returns the full length even when it had to cut the text, so the count is
            // limited to the 63 characters stored; a negative result appends nothing.
            if (n > 0) text.append(buffer, std::size_t(std::min<int>(n, int(sizeof buffer) - 1)));
            break;
        }
        case Argument::kText: {
            const std::string spec(start, std::size_t(p - start + 1));
            if (spec == "%s") {
                text += a.text ? a.text : "";
                break;
            }
            // Only forms with flags, width or precision are cut, at 511 characters; a plain "%s"
            // is appended whole.
            char buffer[512];
            const int n = std::snprintf(buffer, sizeof buffer, spec.c_str(), a.text ? a.text : "");
            if (n > 0) text.append(buffer, std::size_t(std::min<int>(n, int(sizeof buffer) - 1)));
            break;
        }
        }
    }
    return text;
}
