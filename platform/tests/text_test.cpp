#include "plat/text.h"
#include "plat/utf8.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string_view>

namespace {

// Puts a locale with a decimal comma in force while it lives, when the machine has one.
class CommaLocale {
public:
    CommaLocale() {
        for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE", "C.UTF-8"}) {
            if (std::setlocale(LC_ALL, name)) break;
        }
    }
    ~CommaLocale() { std::setlocale(LC_ALL, "C"); }
};

}  // namespace

TEST(Text, FormatsDoublesWithoutNegativeZero) {
    struct Case {
        const char* format;
        double value;
        const char* text;
    };
    const Case cases[] = {
        {"%.15g", 0.0, "0"},
        {"%.15g", -0.0, "0"},
        {"%.3f", -0.0001, "0.000"},
        {"%.0f", -0.4, "0"},
        {"%e", -0.0, "0.000000e+00"},
        {"%.15g", -1.5, "-1.5"},
        {"%.15g", 1e-7, "1e-07"},
        {"%.15g", -2.5e300, "-2.5e+300"},
        {"%.15g", -std::numeric_limits<double>::infinity(), "-inf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(plat::format_double(c.format, c.value), c.text);
    }
}

TEST(Text, IgnoresTheUsersLocale) {
    CommaLocale comma;
    EXPECT_EQ(plat::format_c("%.2f|%g", 1.25, 0.5), "1.25|0.5");
    const char* end = nullptr;
    EXPECT_DOUBLE_EQ(plat::parse_double("3.75,1", &end), 3.75);
    EXPECT_STREQ(end, ",1");
}

TEST(Text, ParsesTwoAndThreeExponentDigits) {
    EXPECT_DOUBLE_EQ(plat::parse_double("1e-07"), 1e-7);
    EXPECT_DOUBLE_EQ(plat::parse_double("1e-007"), 1e-7);
    EXPECT_DOUBLE_EQ(plat::parse_double("-2.5E+010"), -2.5e10);
    const char* end = nullptr;
    EXPECT_EQ(plat::parse_double("abc", &end), 0.0);
    EXPECT_STREQ(end, "abc");
    EXPECT_EQ(plat::parse_long("-42 rest", &end), -42);
    EXPECT_STREQ(end, " rest");
}

TEST(Text, FormatsLongTexts) {
    const std::string long_text(1000, 'x');
    EXPECT_EQ(plat::format_c("<%s>", long_text.c_str()), "<" + long_text + ">");
}

TEST(Text, LowerAsciiLeavesOtherBytes) {
    EXPECT_EQ(plat::lower_ascii("Model.FEA"), "model.fea");
    EXPECT_EQ(plat::lower_ascii("\xC3\x89T\xC3\xA9"), "\xC3\x89t\xC3\xA9");
    EXPECT_EQ(plat::lower_ascii("[@Z`]"), "[@z`]");
    EXPECT_TRUE(plat::equal_ignoring_ascii_case("MODEL.fea", "model.FEA"));
    EXPECT_FALSE(plat::equal_ignoring_ascii_case("model.fea", "model.fe"));
    // "É" and "é" are other bytes, not other cases of one letter.
    EXPECT_FALSE(plat::equal_ignoring_ascii_case("\xC3\x89", "\xC3\xA9"));
    EXPECT_FALSE(plat::equal_ignoring_ascii_case("[", "{"));
}

TEST(Text, DecodesOnlyWellFormedUtf8) {
    struct Case {
        std::string_view bytes;
        std::size_t length;
        char32_t cp;
    };
    const Case cases[] = {
        {"A", 1, U'A'},
        {"\xC2\xB0", 2, U'\u00B0'},
        {"\xE2\x80\x93", 3, U'\u2013'},
        {"\xF0\x9F\x98\x80", 4, U'\U0001F600'},
        {"\x80", 0, 0},                  // a stray continuation byte
        {"\xC3", 0, 0},                  // cut short
        {"\xC3(", 0, 0},                 // a missing continuation byte
        {"\xC1\x81", 0, 0},              // overlong
        {"\xE0\x80\xAF", 0, 0},          // overlong
        {"\xED\xA0\x80", 0, 0},          // a surrogate
        {"\xF4\x90\x80\x80", 0, 0},      // beyond U+10FFFF
        {"\xFF", 0, 0},
    };
    for (const Case& c : cases) {
        char32_t cp = 0;
        const std::size_t length = plat::decode_utf8(c.bytes, 0, cp);
        EXPECT_EQ(length, c.length) << c.bytes;
        if (c.length) EXPECT_EQ(cp, c.cp) << c.bytes;
    }
    char32_t cp = 0;
    EXPECT_EQ(plat::decode_utf8("x\xC2\xB0", 1, cp), 2u) << "from within a text";
    EXPECT_EQ(cp, U'\u00B0');
}
