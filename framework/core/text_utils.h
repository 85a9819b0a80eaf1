#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "plat/text.h"

// The platform's UTF-8 writer and ASCII case helpers.
using plat::append_utf8;
using plat::equal_ignoring_ascii_case;
using plat::lower_ascii;

// Windows-1252 byte to Unicode; the five bytes it leaves undefined keep their C1
// code points, as Windows converts them.
char32_t cp1252_to_unicode(unsigned char byte);

// Well-formed UTF-8: no stray or missing continuation bytes, overlong forms,
// surrogates or code points above U+10FFFF.
bool is_valid_utf8(std::string_view text);

// A line as read from a file: taken as it stands when it is UTF-8, else as
// Windows-1252 (files made on Windows) and converted. Reuses out's buffer.
void assign_utf8_or_cp1252(std::string& out, std::string_view line);

// The first max characters (code points) of a UTF-8 text, never cut inside one.
std::string cut_to_characters(const std::string& text, std::size_t max);
