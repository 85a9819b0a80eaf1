#pragma once

#include <string>

// Appends the value as printf's "%#.Ng" (keep_point) or "%.Ng" writes it in
// the C locale, N the fewest digits from `digits` up to 17 that read back as
// the same double, a negative zero as zero: the text of
// FormatSignificantRoundTrip, without a locale switch, a format string or a
// string of its own per try, for the rows written once per node.
void AppendSignificantRoundTrip(std::string& text, double value, int digits, bool keep_point = true);
