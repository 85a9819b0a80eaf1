/*
 * Pins the exact text that the number, string, flag-word, program-folder and shortcut-key helpers
 * produce. Most tests walk a table of inputs and expected strings, with a trace naming the row, so
 * one failing row does not hide the rest. The round-trip tests go further: they parse the text
 * back and compare doubles, then run thousands of pseudo-random values through two ways of writing
 * the same number and demand equal text. Their generators have fixed seeds and are local to the
 * test, so no state passes from one test to another.
 */
#include "framework/core/formatting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "plat/text.h"
#include "plat/types.h"

// The 1000-character argument checks that the result grows with its content: a fixed buffer
// shorter than 1002 characters would cut off the closing bracket.
TEST(Formatting, FormatStringIsPrintfStyle) {
    EXPECT_EQ(FormatString("%s=%d (%.2f)", "n", 42, 1.5), "n=42 (1.50)");
    EXPECT_EQ(FormatString("plain"), "plain");
    const std::string longText(1000, 'x');
    EXPECT_EQ(FormatString("[%s]", longText.c_str()), "[" + longText + "]");
}

// Unlike FormatFixed, FormatNumber strips trailing zeros, so 2.0 at 3 decimals is "2". The
// exponent flag matters when rounding would leave only zeros: 0.000123 at 3 decimals would show
// 0.000 and becomes "1.23e-04", while at 4 decimals 0.0001 still shows a digit and stays fixed.
// Clearing the flag does not prevent an exponent that "%g" picked itself, as 1e7 shows.
TEST(Formatting, FormatNumberTable) {
    struct Case {
        double value;
        int decimals;
        bool exponent;
        const char* text;
    };
    // Ties round to even: 0.5 at 0 decimals gives "0", which is why the flag turns it into
    // "5e-01". With an exponent, the decimals apply to the mantissa, so 12345678.9 at 3 becomes
    // "1.235e+07".
    const Case cases[] = {
        {0.0, 3, true, "0"},
        {0.0, 3, false, "0"},
        {2.5, 3, true, "2.5"},
        {2.5, 3, false, "2.5"},
        {2.0, 3, true, "2"},
        {1234.5678, 2, true, "1234.57"},
        {1234.5678, 2, false, "1234.57"},
        {-1234.5678, 2, true, "-1234.57"},
        // Exponent form when the shown places would be all zeros.
        {0.000123, 3, true, "1.23e-04"},
        {-0.000123, 3, true, "-1.23e-04"},
        {0.000123, 4, true, "0.0001"},
        {0.000123, 3, false, "0"},
        {-0.000123, 3, false, "0"},
        {0.5, 0, true, "5e-01"},
        {0.5, 0, false, "0"},
        {0.75, 0, false, "1"},
        {0.25, 2, true, "0.25"},
        // "%g" itself chose an exponent.
        {1e7, 2, true, "1e+07"},
        {1e7, 2, false, "1e+07"},
        {12345678.9, 3, false, "1.235e+07"},
        {1e-7, 3, false, "1e-07"},
        {100.0, 2, true, "100"},
        // -1 is plain "%g".
        {0.000123, -1, true, "0.000123"},
        {1234.5678, -1, false, "1234.57"},
        {1e7, -1, true, "1e+07"},
        // A sign over nothing but zeros is dropped.
        {-0.0, 3, true, "0"},
        {-0.0, -1, true, "0"},
        {-0.0001, 2, false, "0"},
        // Other negative counts are taken as 0.
        {2.5, -3, false, "2"},
        {std::numeric_limits<double>::infinity(), 3, true, "inf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " decimals " << c.decimals << " exponent " << c.exponent);
        EXPECT_EQ(FormatNumber(c.value, c.decimals, c.exponent), c.text);
    }
}

// Trailing zeros stay here, and a negative count is taken as 0. A minus sign survives only if a
// nonzero digit does: -0.001 at 2 places is "0.00". The double nearest -1.005 is slightly smaller
// in magnitude, so it rounds to "-1.00" and not "-1.01".
TEST(Formatting, FixedFormatSpecAndFormatFixed) {
    struct Case {
        int decimals;
        const char* spec;
        double value;
        const char* text;
    };
    const Case cases[] = {
        {3, "%.3f", 2.5, "2.500"},
        {0, "%.0f", 2.4, "2"},
        {-2, "%.0f", 2.4, "2"},
        {2, "%.2f", -0.001, "0.00"},
        {2, "%.2f", -0.0, "0.00"},
        {2, "%.2f", -1.005, "-1.00"},
        {12, "%.12f", 1.0 / 3.0, "0.333333333333"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.decimals);
        EXPECT_EQ(FixedFormatSpec(c.decimals), c.spec);
        EXPECT_EQ(FormatFixed(c.decimals, c.value), c.text);
    }
}

// A count of 1 << 30 taken literally would ask for over a billion digits. Both functions have to
// limit it, and the limit must keep the text below 400 characters.
TEST(Formatting, AbsurdDecimalCountsStayBounded) {
    EXPECT_LT(FormatFixed(1 << 30, 1.0).size(), 400u);
    EXPECT_LT(FormatNumber(1.0e-3, 1 << 30, true).size(), 400u);
}

// A spec is used when it holds exactly one conversion that takes a double. Text around it is kept,
// and "%%" counts as literal text, not as a second conversion. The dropped sign over zeros applies
// here too: -0.01 with "%.1f" is "0.0".
TEST(Formatting, FormatWithSpecTakesOneDoubleConversion) {
    EXPECT_EQ(FormatWithSpec("%.3f", 2.5), "2.500");
    EXPECT_EQ(FormatWithSpec("x = %8.2e m", 1234.0), "x = 1.23e+03 m");
    EXPECT_EQ(FormatWithSpec(std::string("%g%%"), 50.0), "50%");
    EXPECT_EQ(FormatWithSpec("%.1f", -0.01), "0.0");
    // Specs that would read arguments that are not there fall back to "%g".
    for (const char* bad : {"%s", "%d", "%f %f", "%*f", "no conversion", "%", "%Lf", "%n"}) {
        // Among the rejected specs, "%*f" would take an extra int for the width, "%Lf" expects a
        // long double, and "%n" would write through a pointer that was not passed.
        SCOPED_TRACE(bad);
        EXPECT_EQ(FormatWithSpec(bad, 2.5), "2.5");
    }
    // A null spec takes the same "%g" fallback; the cast passes it as a C string.
    EXPECT_EQ(FormatWithSpec(static_cast<const char*>(nullptr), 2.5), "2.5");
}

// The fewest digits that read back, laid out as "%g" (or "%.15g") would lay
// out a value of that many digits: a value "%g" writes exactly keeps its text.
TEST(Formatting, RoundTripIsTheShortestTextThatReadsBack) {
    // The digits argument sets where the exponent form starts as long as that many digits are
    // enough. 2500000 at 6 digits has exponent 6, so it is "2.5e+06", but at kPositionDigits it
    // stays "2500000". If more digits are needed, the layout follows the larger count: 1234567.891
    // needs 10, so exponent 6 no longer forces the exponent form.
    const struct {
        double value;
        int digits;
        const char* text;
    } cases[] = {
        {0.1, 6, "0.1"},
        {-0.0, 6, "0"},
        {100000, 6, "100000"},
        {0.0001, 6, "0.0001"},
        {2500000, 6, "2.5e+06"},
        {1e6, 6, "1e+06"},
        {1e-7, 6, "1e-07"},
        {-12.345678, 6, "-12.345678"},
        {1234567.891, 6, "1234567.891"},
        {1.0 / 3.0, 6, "0.3333333333333333"},
        {0.1 + 0.2, 6, "0.30000000000000004"},
        {2.0172e7, 6, "2.0172e+07"},
        {20172100.0, 6, "2.01721e+07"},
        {1e100, 6, "1e+100"},
        {-4.9e-324, 6, "-5e-324"},
        {std::numeric_limits<double>::max(), 6, "1.7976931348623157e+308"},
        {2500000, kPositionDigits, "2500000"},
        {4500000, kPositionDigits, "4500000"},
        {4500000.25, kPositionDigits, "4500000.25"},
        {512345.678, kPositionDigits, "512345.678"},
        {4500000.0000000009, kPositionDigits, "4500000.000000001"},
        {1e16, kPositionDigits, "1e+16"},
        {123456789012345678.0, kPositionDigits, "1.2345678901234568e+17"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string text = FormatRoundTrip(c.value, c.digits);
        EXPECT_EQ(text, c.text);
        // Zero compares equal to negative zero, so the row that writes -0.0 as "0" passes this
        // check although the sign is gone.
        EXPECT_EQ(plat::parse_double(text.c_str()), c.value);
        std::string appended = "x: ";
        AppendRoundTrip(appended, c.value, c.digits);
        EXPECT_EQ(appended, "x: " + text);
    }
    // These stay outside the table because NaN never equals itself and would fail the read-back
    // comparison.
    EXPECT_EQ(FormatRoundTrip(std::numeric_limits<double>::infinity()), "inf");
    EXPECT_EQ(FormatRoundTrip(-std::numeric_limits<double>::infinity()), "-inf");
    EXPECT_EQ(FormatRoundTrip(std::numeric_limits<double>::quiet_NaN()), "nan");
}

// Wherever "%g" reads back as the same double its text stays: a file of
// simple values does not change.
TEST(Formatting, RoundTripKeepsTheGeneralTextWhereThatReadsBack) {
    std::mt19937_64 random(7);
    int kept = 0;
    for (int i = 0; i < 20000; ++i) {
        // Gives 1 to 6 digits, the range in which "%g" with its six digits can usually reproduce
        // the value.
        const int digits = 1 + int(random() % 6);
        // The remainder becomes an int before 20 is subtracted; in unsigned arithmetic the
        // difference would wrap. The scale runs from 1e-20 to 1e19.
        const double scale = std::pow(10.0, int(random() % 40) - 20);
        // Rounds a fraction to a whole number of the chosen length, then scales it. With 2 digits,
        // 0.75 becomes 75, and a scale of 1e-3 gives 0.075.
        const double value = std::round(double(random() % 2000000) / 2000000.0 * std::pow(10.0, digits)) * scale;
        for (const int precision : {kGeneralDigits, kPositionDigits}) {
            const std::string general = plat::format_c("%.*g", precision, value);
            const std::string text = FormatRoundTrip(value, precision);
            if (plat::parse_double(general.c_str()) == value) {
                ++kept;
                EXPECT_EQ(text, general) << value;
            }
            // Reading back must hold even when the general text loses digits, for instance when
            // scaling left an error in the last bit.
            EXPECT_EQ(plat::parse_double(text.c_str()), value);
        }
    }
    // Guards against a vacuous pass: out of 40000 checks, more than 10000 must have reached the
    // comparison above.
    EXPECT_GT(kept, 10000);
}

// The typed values' shortcut writes what the general way writes, byte for
// byte: values of a few decimals at every scale (the shortcut's own), their
// neighbours one unit in the last place away, values of many digits, at the
// edges of the fixed layout and of exact scaling, and the values that are no
// numbers.
TEST(Formatting, TypedRoundTripWritesWhatTheGeneralWayWrites) {
    // 1125899906842624 is 2^50 and 9007199254740991 is 2^53 - 1, so the list includes both
    // neighbours at the first limit and the end of the range where doubles hold all integers.
    std::vector<double> values = {0.3, 0.027, 0.001, 0.0001, 0.00015, 0.25, 2.5, 35, 20000, 8333.33, 100000, 999999,
                                  1e6, 1234567, 2.0172e7, 20172100, 4500000.25, 512345.678, 500012.5, 1.0 / 3.0,
                                  0.1 + 0.2, 1125899906842623.0, 1125899906842624.0, 112589990684.2623,
                                  9007199254740991.0, 1e15, 123456789012.3456, 1e-5, 0.00009999, 5e-324, 1e300,
                                  std::numeric_limits<double>::max(), std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN(), 0.0, -0.0};
    std::mt19937_64 random(11);
    for (int i = 0; i < 40000; ++i) {
        const int decimals = int(random() % 7);
        const double whole = double(random() % 100000000000ull) / std::pow(10.0, double(random() % 12));
        double value = std::round(whole * std::pow(10.0, decimals)) / std::pow(10.0, decimals);
        // The remainder of i by 4 picks the kind of value: 1 nudges it to the next double up, 2
        // replaces it with a many-digit quotient, and 0 and 3 leave it rounded. The "| 1" keeps
        // the divisor from being zero.
        if (i % 4 == 1) value = std::nextafter(value, 1e308);
        if (i % 4 == 2) value = double(random()) / double(random() | 1);
        // Odd i are negated, so the nudged values are tested as negatives.
        values.push_back(i % 2 ? -value : value);
    }
    for (const double value : values) {
        // The 1 and 17 are the extremes: the earliest switch to an exponent, and the count that is
        // enough to read back any finite double.
        for (const int digits : {kGeneralDigits, kPositionDigits, 1, 17}) {
            std::string general = "x ", typed = "x ";
            AppendRoundTrip(general, value, digits);
            AppendTypedRoundTrip(typed, value, digits);
            // ASSERT stops at the first mismatch instead of flooding the log, and "%.17g"
            // identifies the exact double that failed.
            ASSERT_EQ(typed, general) << plat::format_c("%.17g", value) << " digits " << digits;
        }
    }
}

TEST(Formatting, FlagWords) {
    EXPECT_STREQ(OnOffText(true), "ON");
    EXPECT_STREQ(OnOffText(false), "OFF");
    EXPECT_STREQ(YesNoText(true), "yes");
    EXPECT_STREQ(YesNoText(false), "no");
    EXPECT_STREQ(OneZeroText(true), "1");
    EXPECT_STREQ(OneZeroText(false), "0");
}

TEST(Formatting, AppFolderIsTheRunningProgramsFolderWithSeparator) {
    const std::string folder = GetAppFolder();
    // Must stop the test here, since back() on an empty string is undefined.
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
    // parent_path() drops the trailing separator, so it is added again. The expected value comes
    // from Linux's /proc link, independently of the working directory.
    EXPECT_EQ(folder, exe.parent_path().string() + "/");
}

// Modifiers come out in the order Ctrl, Alt, Shift however the flags were combined. The key is
// read as a virtual key code with or without FVIRTKEY: 83 is S and 46 is Delete, not a full stop.
// Key 0 gives empty text even with Ctrl set, and a code without a name is written in hex after its
// modifiers, as in "Shift+0x5F".
TEST(Formatting, AccelKeyNameTable) {
    struct Case {
        unsigned char flags;
        int key;
        const char* text;
    };
    const unsigned char ctrl = AccelEntry::FCONTROL, alt = AccelEntry::FALT, shift = AccelEntry::FSHIFT,
                        virt = AccelEntry::FVIRTKEY;
    const Case cases[] = {
        {static_cast<unsigned char>(ctrl | shift), 83, "Ctrl+Shift+S"},
        {alt, 115, "Alt+F4"},
        {0, 46, "Delete"},
        {static_cast<unsigned char>(virt | ctrl), 'S', "Ctrl+S"},
        {static_cast<unsigned char>(shift | alt | ctrl), 'Z', "Ctrl+Alt+Shift+Z"},
        {0, 0, ""},
        {ctrl, 0, ""},
        {0, plat::VK_BACK, "Backspace"},
        {0, plat::VK_RETURN, "Enter"},
        {0, plat::VK_CONTROL, "Ctrl"},
        {0, plat::VK_PRIOR, "Page Up"},
        {0, plat::VK_DOWN, "Down Arrow"},
        {ctrl, '0', "Ctrl+0"},
        {ctrl, '9', "Ctrl+9"},
        {0, 'A', "A"},
        {0, plat::VK_F1, "F1"},
        {0, plat::VK_F24, "F24"},
        {0, plat::VK_SCROLL, "Scroll Lock"},
        {ctrl, plat::VK_OEM_PLUS, "Ctrl++"},
        {ctrl, plat::VK_OEM_3, "Ctrl+~"},
        {ctrl, plat::VK_OEM_5, "Ctrl+\\"},
        {ctrl, plat::VK_OEM_7, "Ctrl+'"},
        // Outside the main table.
        {0, plat::VK_NUMPAD0 + 7, "Num 7"},
        {ctrl, plat::VK_ADD, "Ctrl+Num +"},
        {0, plat::VK_OEM_1, ";"},
        {0, plat::VK_CAPITAL, "Caps Lock"},
        {shift, 0x5F, "Shift+0x5F"},
        {0, 0x1234, "0x1234"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        AccelEntry entry;
        entry.flags = c.flags;
        entry.key = static_cast<unsigned short>(c.key);
        entry.cmd = 100;
        EXPECT_EQ(AccelKeyName(entry), c.text);
    }
    // The pointer form accepts null and gives empty text.
    EXPECT_EQ(AccelKeyName(nullptr), "");
}
