/*
 * Tells UTF-8 text from Windows-1252 and converts the latter. For a line holding a non-ASCII byte,
 * assign_utf8_or_cp1252 asks is_valid_utf8 and, if refused, maps each byte through
 * cp1252_to_unicode. cut_to_characters stands apart: it counts characters without validating them.
 */
#include "framework/core/text_utils.h"

char32_t cp1252_to_unicode(unsigned char byte) {
    static const char16_t high[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    return byte >= 0x80 && byte < 0xA0 ? high[byte - 0x80] : byte;
}

bool is_valid_utf8(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int extra = 0;
        unsigned min = 0;
        unsigned cp = 0;
        // C0 and C1 could only start overlong forms, and 80 to BF are continuation bytes, so none
        // of them may lead.
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1, min = 0x80, cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2, min = 0x800, cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3, min = 0x10000, cp = c & 0x07;
        } else {
            return false;
        }
        if (end - p <= extra) return false;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        // E0 80 80 decodes to 0, below the 0x800 minimum for three bytes, so it is refused.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        p += extra + 1;
    }
    return true;
}

void assign_utf8_or_cp1252(std::string& out, std::string_view line) {
    // Pure ASCII lines skip validation; otherwise it runs once, at the first high byte. The line
    // must not view out, which is cleared before the line is converted.
    for (char c : line) {
        if (static_cast<unsigned char>(c) < 0x80) continue;
        if (is_valid_utf8(line)) break;
        out.clear();
        out.reserve(line.size() + line.size() / 2);
        for (char ch : line) append_utf8(out, cp1252_to_unicode(static_cast<unsigned char>(ch)));
        return;
    }
    out.assign(line);
}

std::string cut_to_characters(const std::string& text, std::size_t max) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        // With "aéb" and max 2, the third character starts at byte 3, so three bytes are kept.
        if (count++ == max) return text.substr(0, i);
    }
    return text;
}
