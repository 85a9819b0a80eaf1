#pragma once

#include <cstddef>
#include <string>

#include "plat/text.h"

// The platform's UTF-8 writer: the form of a Unicode code point.
using plat::append_utf8;

// Windows-1252 byte to Unicode; the five bytes it leaves undefined keep their C1
// code points, as Windows converts them.
char32_t cp1252_to_unicode(unsigned char byte);

// The first max characters (code points) of a UTF-8 text, never cut inside one.
std::string cut_to_characters(const std::string& text, std::size_t max);

// A-Z made a-z; every other byte, UTF-8 ones included, stays.
std::string lower_ascii(std::string text);
