/*
 * Turns numbers, flags, key codes and the path of the running program into text. Numbers take one
 * of two ways: through a printf conversion, with the zeros trimmed afterwards where wanted, or
 * through the shortest digits that read back as the same double, which are laid out here by hand.
 * The quick typed variant tries a few decimal scales and hands over to the general variant when
 * none fits; both use the same layout and precision helpers, so their texts agree. The functions
 * keep no state between calls, and the appending ones leave what the caller's string already
 * holds.
 */
#include "framework/core/formatting.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "plat/text.h"
#include "plat/types.h"

namespace {

// Beyond this a count is a damaged setting, not a wish; 340 places still show
// the leading digits of the smallest normal double.
constexpr int kMaxDecimals = 340;

int clamp_decimals(int decimals) { return std::clamp(decimals, 0, kMaxDecimals); }

// The doubled percent sign survives the formatting, so 3 decimals give the text "%.3e".
std::string exponent_spec(int decimals) { return plat::format_c("%%.%de", clamp_decimals(decimals)); }

// "12.500" becomes "12.5" and "3.000" becomes "3", while "100" has no point and keeps its zeros.
// The text must not carry an exponent: "1.5e+10" would lose the last digit of its power.
void trim_fraction_zeros(std::string& text) {
    if (text.find('.') == std::string::npos) return;
    const std::size_t last = text.find_last_not_of('0');
    text.erase(last + 1);
    if (!text.empty() && text.back() == '.') text.pop_back();
}

// Accepts exactly one floating-point conversion ("%.3f", "%10.2e", "x=%g%%"),
// so a format from a setting or a file can never read arguments that are not there.
bool is_single_double_spec(const char* format) {
    int conversions = 0;
    for (const char* p = format; *p; ++p) {
        if (*p != '%') continue;
        ++p;
        // "%%" prints a percent sign and reads no argument, so it does not count as a conversion.
        if (*p == '%') continue;
        while (*p && std::strchr("-+ #0'", *p)) ++p;
        while (*p >= '0' && *p <= '9') ++p;
        if (*p == '.') {
            ++p;
            while (*p >= '0' && *p <= '9') ++p;
        }
        // A '*' as width or precision stops here and is refused, since it would read an int
        // argument. The test for the end of the text must come before strchr, which also finds the
        // terminating null.
        if (*p == 'L' || !*p || !std::strchr("fFeEgGaA", *p)) return false;
        ++conversions;
    }
    return conversions == 1;
}

struct KeyName {
    int code;
    const char* name;
};

constexpr KeyName kNamedKeys[] = {
    {plat::VK_BACK, "Backspace"},    {plat::VK_TAB, "Tab"},          {plat::VK_RETURN, "Enter"},
    {plat::VK_SHIFT, "Shift"},       {plat::VK_CONTROL, "Ctrl"},     {plat::VK_MENU, "Alt"},
    {plat::VK_PAUSE, "Pause"},       {plat::VK_ESCAPE, "Escape"},    {plat::VK_SPACE, "Space"},
    {plat::VK_PRIOR, "Page Up"},     {plat::VK_NEXT, "Page Down"},   {plat::VK_END, "End"},
    {plat::VK_HOME, "Home"},         {plat::VK_LEFT, "Left Arrow"},  {plat::VK_UP, "Up Arrow"},
    {plat::VK_RIGHT, "Right Arrow"}, {plat::VK_DOWN, "Down Arrow"},  {plat::VK_INSERT, "Insert"},
    {plat::VK_DELETE, "Delete"},     {plat::VK_NUMLOCK, "Num Lock"}, {plat::VK_SCROLL, "Scroll Lock"},
    {plat::VK_OEM_PLUS, "+"},        {plat::VK_OEM_COMMA, ","},      {plat::VK_OEM_MINUS, "-"},
    {plat::VK_OEM_PERIOD, "."},      {plat::VK_OEM_2, "/"},          {plat::VK_OEM_3, "~"},
    {plat::VK_OEM_4, "["},           {plat::VK_OEM_5, "\\"},         {plat::VK_OEM_6, "]"},
    {plat::VK_OEM_7, "'"},
};

// Keys outside the main table that a keyboard still labels plainly.
constexpr KeyName kOtherKeys[] = {
    {plat::VK_CAPITAL, "Caps Lock"}, {plat::VK_SNAPSHOT, "Print Screen"}, {plat::VK_MULTIPLY, "Num *"},
    {plat::VK_ADD, "Num +"},         {plat::VK_SUBTRACT, "Num -"},        {plat::VK_DECIMAL, "Num ."},
    {plat::VK_DIVIDE, "Num /"},      {plat::VK_OEM_1, ";"},
};

std::string key_name(int code) {
    // The codes of digit and letter keys equal their character codes, so the code itself is the
    // label.
    if (code >= '0' && code <= '9') return std::string(1, static_cast<char>(code));
    if (code >= 'A' && code <= 'Z') return std::string(1, static_cast<char>(code));
    // The function keys are numbered in one run: VK_F1 + 4 gives "F5".
    if (code >= plat::VK_F1 && code <= plat::VK_F24) return plat::format_c("F%d", code - plat::VK_F1 + 1);
    for (const KeyName& k : kNamedKeys)
        if (k.code == code) return k.name;
    if (code >= plat::VK_NUMPAD0 && code <= plat::VK_NUMPAD9)
        return plat::format_c("Num %d", code - plat::VK_NUMPAD0);
    for (const KeyName& k : kOtherKeys)
        if (k.code == code) return k.name;
    // No key-name service to ask: the code itself tells the user which key it is.
    return plat::format_c("0x%02X", static_cast<unsigned>(code));
}

}  // namespace

std::string FormatString(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = plat::vformat_c(format, args);
    va_end(args);
    return text;
}

std::string FormatNumber(double value, int decimals, bool exponentAllowed) {
    const std::string general = plat::format_double("%g", value);
    // This has to come before any clamping, which would turn -1 into 0 decimals.
    if (decimals == -1) return general;

    bool exponent = general.find('e') != std::string::npos;
    if (!exponent && exponentAllowed) {
        const std::size_t point = general.find('.');
        if (point != std::string::npos && point > 0 && general[point - 1] == '0') {
            const std::size_t places = static_cast<std::size_t>(clamp_decimals(decimals));
            const std::string shown = general.substr(point + 1, places);
            // 0.00123 with 2 decimals shows "00", so the exponent form is taken and gives
            // "1.23e-03". With 3 decimals it shows "001" and stays fixed as "0.001".
            exponent = shown.find_first_not_of('0') == std::string::npos;
        }
    }

    // The temporary format strings live until the end of this whole statement, so the pointers
    // from c_str() stay valid during the call.
    std::string text = plat::format_double(exponent ? exponent_spec(decimals).c_str() : FixedFormatSpec(decimals).c_str(),
                                           value);
    if (!exponent) {
        trim_fraction_zeros(text);
        return text;
    }
    const std::size_t e = text.find('e');
    if (e == std::string::npos) return text;  // inf, nan
    // The mantissa is trimmed apart from the exponent, whose own zeros, as in "e+10", must stay.
    std::string mantissa = text.substr(0, e);
    trim_fraction_zeros(mantissa);
    return mantissa + text.substr(e);
}

std::string FixedFormatSpec(int decimals) { return plat::format_c("%%.%df", clamp_decimals(decimals)); }

std::string FormatFixed(int decimals, double value) {
    return plat::format_double(FixedFormatSpec(decimals).c_str(), value);
}

namespace {

// The digits (no trailing zero) of a value of fixed layout whose first digit
// stands for 10^exponent, as "%g" lays them out: -4 <= exponent < precision.
void append_fixed(std::string& text, const char* mantissa, int count, int exponent) {
    // Digits "15" with exponent -3 give "0." + "00" + "15", that is 0.0015.
    if (exponent < 0) {
        text += "0.";
        text.append(std::size_t(-exponent - 1), '0');
        text.append(mantissa, std::size_t(count));
        return;
    }
    const int whole = exponent + 1;
    // Too few digits to reach the units place are filled up with zeros: "12" with exponent 3 gives
    // "1200".
    if (count <= whole) {
        text.append(mantissa, std::size_t(count));
        text.append(std::size_t(whole - count), '0');
        return;
    }
    // Digits "12345" with exponent 2 have three whole places and give "123.45".
    text.append(mantissa, std::size_t(whole));
    text += '.';
    text.append(mantissa + whole, std::size_t(count - whole));
}

// Raising the precision to the digit count keeps long whole numbers plain. With digits 6, 1234567
// has 7 digits and stays as it is, while 1000000 has one digit, precision 6 and exponent 6, and
// becomes "1e+06".
int round_trip_precision(int count, int digits) { return std::max(count, std::clamp(digits, 1, 17)); }

}  // namespace

void AppendRoundTrip(std::string& text, double value, int digits) {
    if (value == 0.0) {
        text += '0';
        return;
    }
    // Infinity and NaN must leave before the digits are taken apart, because their text has no
    // exponent to find.
    if (!std::isfinite(value)) {
        text += std::isnan(value) ? "nan" : value < 0 ? "-inf" : "inf";
        return;
    }
    // The shortest digits in the exponent form: "-d.ddde+XX".
    char shortest[32];
    // The longest result is 24 characters (sign, 17 digits, point, "e-308"), so it fits the buffer
    // and the error code is not looked at. The 17 digits likewise fit the mantissa array.
    const char* end = std::to_chars(shortest, shortest + sizeof shortest, value, std::chars_format::scientific).ptr;
    const char* p = shortest;
    const bool negative = *p == '-';
    if (negative) ++p;
    const char* e = std::find(p, end, 'e');
    char mantissa[24];
    int count = 0;
    for (const char* q = p; q < e; ++q)
        if (*q != '.') mantissa[count++] = *q;
    int exponent = 0;
    // from_chars reads a minus sign but refuses a plus sign, so only the plus is skipped.
    std::from_chars(e + (e[1] == '+' ? 2 : 1), end, exponent);
    const int precision = round_trip_precision(count, digits);
    if (negative) text += '-';
    if (exponent < -4 || exponent >= precision) {
        text += mantissa[0];
        if (count > 1) {
            text += '.';
            text.append(mantissa + 1, std::size_t(count - 1));
        }
        text.append(e, end);
        return;
    }
    append_fixed(text, mantissa, count, exponent);
}

void AppendTypedRoundTrip(std::string& text, double value, int digits) {
    // Below 2^50 the computed value * 10^k is within 1/4 of every k-decimal
    // text that reads back as the value, so its nearest integer is the one
    // such text when there is one; the fewest decimals give the fewest digits.
    constexpr double kScales[] = {1.0, 10.0, 100.0, 1000.0, 10000.0};
    constexpr double kExactBelow = 1125899906842624.0;
    const double magnitude = std::fabs(value);
    // The negated comparison also catches NaN. Zero, NaN and infinity are all left to the general
    // way.
    if (!(magnitude > 0.0) || !std::isfinite(magnitude)) return AppendRoundTrip(text, value, digits);
    for (int k = 0; k < int(std::size(kScales)); ++k) {
        const double scaled = magnitude * kScales[k];
        if (!(scaled < kExactBelow)) break;
        const double nearest = std::nearbyint(scaled);
        // Both operands are exact doubles, so this single rounded division yields the double that
        // reading the decimal text would yield. For 0.1 the scale 1 gives 0 and fails, then the
        // scale 10 gives 1 and 1/10 matches.
        if (nearest / kScales[k] != magnitude) continue;
        char mantissa[24];
        const int length =
            int(std::to_chars(mantissa, mantissa + sizeof mantissa, std::uint64_t(nearest)).ptr - mantissa);
        int count = length;
        while (count > 1 && mantissa[count - 1] == '0') --count;
        // The power of ten of the first digit: 12.5 matches as 125 with k = 1, so 3 - 1 - 1 = 1.
        const int exponent = length - 1 - k;
        // The exponent form is the general way's to write.
        if (exponent < -4 || exponent >= round_trip_precision(count, digits)) break;
        if (value < 0) text += '-';
        append_fixed(text, mantissa, count, exponent);
        return;
    }
    AppendRoundTrip(text, value, digits);
}

std::string FormatRoundTrip(double value, int digits) {
    std::string text;
    AppendRoundTrip(text, value, digits);
    return text;
}

std::string FormatWithSpec(const char* format, double value) {
    // A missing or refused format falls back to "%g", so the caller still gets the number.
    if (!format || !is_single_double_spec(format)) return plat::format_double("%g", value);
    return plat::format_double(format, value);
}

std::string FormatWithSpec(const std::string& format, double value) { return FormatWithSpec(format.c_str(), value); }

const char* OnOffText(bool flag) { return flag ? "ON" : "OFF"; }
const char* YesNoText(bool flag) { return flag ? "yes" : "no"; }
const char* OneZeroText(bool flag) { return flag ? "1" : "0"; }

std::string GetAppFolder() {
    std::string path(4096, '\0');
    const ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
    // readlink adds no terminating null and cuts a long path without an error. A completely filled
    // buffer may therefore hold a cut path and counts as unknown.
    if (n <= 0 || static_cast<std::size_t>(n) >= path.size()) return std::string();
    path.resize(static_cast<std::size_t>(n));
    const std::size_t cut = path.find_last_of("/\\");
    if (cut == std::string::npos) return std::string();
    path.resize(cut + 1);
    return path;
}

std::string AccelKeyName(const AccelEntry* entry) {
    if (!entry || entry->key == 0) return std::string();
    std::string text;
    if (entry->flags & AccelEntry::FCONTROL) text += "Ctrl+";
    if (entry->flags & AccelEntry::FALT) text += "Alt+";
    if (entry->flags & AccelEntry::FSHIFT) text += "Shift+";
    text += key_name(entry->key);
    return text;
}

std::string AccelKeyName(const AccelEntry& entry) { return AccelKeyName(&entry); }
