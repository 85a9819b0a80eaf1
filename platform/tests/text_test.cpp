#include "plat/text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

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
