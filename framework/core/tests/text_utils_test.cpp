/*
 * Checks the conversion of code points to UTF-8, of Windows-1252 bytes to code points, and the
 * cutting of UTF-8 text by characters.
 */
#include "framework/core/text_utils.h"

#include <gtest/gtest.h>

#include <string>

TEST(TextUtils, AppendUtf8WritesEachSequenceLength) {
    struct Case {
        char32_t cp;
        const char* bytes;
    };
    // Values on both sides of each change in length, up to the last code point. 0x20AC splits into
    // the bits 0010, 000010 and 101100, which gives E2 82 AC.
    const Case cases[] = {
        {U'A', "A"},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0x20AC, "\xE2\x82\xAC"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<unsigned>(c.cp));
        std::string out = "x";
        append_utf8(out, c.cp);
        EXPECT_EQ(out, std::string("x") + c.bytes);
    }
}

TEST(TextUtils, Cp1252MapsHighBytesAndKeepsUndefinedOnes) {
    EXPECT_EQ(cp1252_to_unicode('a'), U'a');
    EXPECT_EQ(cp1252_to_unicode(0x80), U'\u20AC');
    EXPECT_EQ(cp1252_to_unicode(0x93), U'\u201C');
    EXPECT_EQ(cp1252_to_unicode(0x9F), U'\u0178');
    // Bytes without a character of their own keep their value as the code point.
    for (unsigned char undefined : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) EXPECT_EQ(cp1252_to_unicode(undefined), undefined);
    EXPECT_EQ(cp1252_to_unicode(0xA0), U'\u00A0');
    EXPECT_EQ(cp1252_to_unicode(0xE9), U'\u00E9');
}

// The limit counts code points, not bytes: 2 keeps three bytes, 4 keeps ten. A limit beyond the
// end returns the whole text.
TEST(TextUtils, CutToCharactersKeepsWholeCharacters) {
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z";  // a é € 😀 z
    EXPECT_EQ(cut_to_characters(text, 0), "");
    EXPECT_EQ(cut_to_characters(text, 2), "a\xC3\xA9");
    EXPECT_EQ(cut_to_characters(text, 4), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    EXPECT_EQ(cut_to_characters(text, 5), text);
    EXPECT_EQ(cut_to_characters(text, 99), text);
}
