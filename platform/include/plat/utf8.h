#pragma once

#include <cstddef>
#include <string_view>

namespace plat {

// The length of the well-formed UTF-8 sequence at text[at] (at < size), its
// code point in cp; 0 where no well-formed sequence starts there (a stray or
// missing continuation byte, an overlong form, a surrogate, beyond U+10FFFF).
std::size_t decode_utf8(std::string_view text, std::size_t at, char32_t& cp);

}  // namespace plat
