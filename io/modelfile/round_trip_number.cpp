#include "io/modelfile/round_trip_number.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "framework/core/formatting.h"

namespace {

// printf's "%.Pg", or "%#.Pg" with its trailing zeros and point, of a finite
// value.
char* FormatGeneral(char* first, char* last, double value, int precision, bool keep_point) {
    if (!keep_point) return std::to_chars(first, last, value, std::chars_format::general, precision).ptr;
    // The style e text gives the exponent X that picks the style: e when
    // X < -4 or X >= P, else f with P - 1 - X decimals.
    char* end = std::to_chars(first, last, value, std::chars_format::scientific, precision - 1).ptr;
    const char* mark = std::find(first, end, 'e');
    int exponent = 0;
    std::from_chars(mark + (mark[1] == '+' ? 2 : 1), end, exponent);
    if (exponent < -4 || exponent >= precision) {
        if (precision == 1) {
            // One digit has no point of its own: it goes after the digit.
            char* digit_end = first + (*first == '-' ? 2 : 1);
            std::copy_backward(digit_end, end, end + 1);
            *digit_end = '.';
            ++end;
        }
        return end;
    }
    const int decimals = precision - 1 - exponent;
    end = std::to_chars(first, last, value, std::chars_format::fixed, decimals).ptr;
    if (decimals == 0) *end++ = '.';
    return end;
}

}  // namespace

void AppendSignificantRoundTrip(std::string& text, double value, int digits, bool keep_point) {
    if (!std::isfinite(value)) {
        text += FormatSignificantRoundTrip(value, digits, keep_point);
        return;
    }
    if (value == 0.0) value = 0.0;
    char buffer[64];
    char* end = buffer;
    for (int d = std::clamp(digits, 1, 17); d <= 17; ++d) {
        end = FormatGeneral(buffer, buffer + sizeof buffer, value, d, keep_point);
        double back = 0.0;
        if (std::from_chars(buffer, end, back).ec != std::errc()) {
            // A text strtod reads but this parse refuses (out of range).
            text += FormatSignificantRoundTrip(value, digits, keep_point);
            return;
        }
        if (back == value) break;
    }
    text.append(buffer, end);
}
