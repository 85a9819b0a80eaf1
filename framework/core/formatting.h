#pragma once

#include <string>

#include "plat/command.h"

// Display texts of values: printf-style text, the compact number form of reports
// and labels, fixed decimals, flag words, the program's folder and accelerator
// key names. Numbers are always written in the C locale.

// The layouts of FormatRoundTrip: that of "%g" for values, that of "%.15g"
// for positions and elevations (plain digits at real-world coordinates) and
// for the numbers dialogs show.
constexpr int kGeneralDigits = 6;
constexpr int kPositionDigits = 15;
constexpr int kShownDigits = 15;

// printf-style formatting into a new text.
std::string FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Fixed decimals with trailing zeros trimmed; switches to the exponent form when
// "%g" would, or (when exponentAllowed) when a value strictly between -1 and 1
// shows only zeros in its first `decimals` places. decimals == -1 gives "%g".
std::string FormatNumber(double value, int decimals, bool exponentAllowed);

// The value with FixedFormatSpec(decimals), zeros kept.
std::string FormatFixed(int decimals, double value);

// "%.<n>f"; a negative count is taken as 0.
std::string FixedFormatSpec(int decimals);

// The shortest text that reads back as the same double: the fewest
// significant digits that do (std::to_chars without a precision), laid out as
// "%.<P>g" lays them out, P being that count but at least `digits`. So a
// value that "%.<digits>g" writes exactly keeps that text ("%g" is digits 6),
// and no digit is lost where it would not. The exponent is written as the C
// library writes it ("1e-07"), a negative zero as "0", a value that is not
// finite as "inf", "-inf" or "nan". Every double written to a file goes this
// way, and every number a dialog shows (with kShownDigits).
std::string FormatRoundTrip(double value, int digits = kGeneralDigits);
void AppendRoundTrip(std::string& text, double value, int digits = kGeneralDigits);
// The same text, found at once where at most four decimals read back as the
// value (a value typed in, as most properties are), else as above; a value
// of many digits pays a few multiplications more.
void AppendTypedRoundTrip(std::string& text, double value, int digits = kGeneralDigits);

// One double through the given single printf conversion.
std::string FormatWithSpec(const char* format, double value);
std::string FormatWithSpec(const std::string& format, double value);

const char* OnOffText(bool flag);     // "ON" / "OFF"
const char* YesNoText(bool flag);     // "yes" / "no"
const char* OneZeroText(bool flag);   // "1" / "0"

// The running program's folder with its trailing separator; empty when unknown.
std::string GetAppFolder();

// One accelerator: modifier flags, a virtual-key code (plat/types.h) and the
// command it sends.
using AccelEntry = plat::AccelEntry;

// "Ctrl+", "Alt+", "Shift+" as flagged, then the key's name ("Ctrl+Shift+S",
// "Alt+F4"). A null entry or key code 0 gives the empty text.
std::string AccelKeyName(const AccelEntry* entry);
std::string AccelKeyName(const AccelEntry& entry);
