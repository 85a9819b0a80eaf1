#pragma once

#include <string>

#include "plat/command.h"

// Display texts of values: printf-style text, the compact number form of reports
// and labels, fixed decimals, flag words, the program's folder and accelerator
// key names. Numbers are always written in the C locale.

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

// The shortest text that reads back as the same double: the plain or the
// exponent form, whichever is shorter (plain on a tie), the exponent written
// as the C library writes it ("1e-07"); a negative zero as "0". Every double
// written to a file goes this way.
std::string FormatRoundTrip(double value);

// "%#.<digits>g" ("%.<digits>g" without the point flag), with more significant
// digits (up to 17) only where those would not read back as the same double: a
// file whose format names a digit count keeps its look and loses no bit.
std::string FormatSignificantRoundTrip(double value, int digits, bool keep_point = true);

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
