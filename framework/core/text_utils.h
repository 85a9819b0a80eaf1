#pragma once

#include <string>

// Appends the UTF-8 form of a Unicode code point (at most U+10FFFF).
void append_utf8(std::string& out, char32_t cp);

// Windows-1252 byte to Unicode; the five bytes it leaves undefined keep their C1
// code points, as Windows converts them.
char32_t cp1252_to_unicode(unsigned char byte);
