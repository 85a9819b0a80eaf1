#include "framework/core/version.h"

#include <gtest/gtest.h>

#include "plat/text.h"

TEST(Version, FormatsPlainAndPreReleaseForms) {
    struct Case {
        VersionRecord version;
        bool preReleaseForm;
        const char* text;
    };
    // The plain form runs the numbers after the point together: 5, 9, 0, 12 gives 5.9012. The Beta
    // form also needs the record's flag and otherwise falls back to the plain form.
    const Case cases[] = {
        {{6, 0, 0, 5, false}, false, "6.005"},
        {{6, 0, 0, 5, false}, true, "6.005"},
        {{5, 9, 0, 12, true}, true, "6.0 Beta 12"},
        {{6, 1, 1, 2, true}, true, "6.1 Beta 12"},
        {{5, 9, 0, 12, true}, false, "5.9012"},
        {{6, 1, 1, 2, true}, false, "6.112"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormatVersionText(c.version, c.preReleaseForm), c.text);
    }
}

TEST(Version, RunningProgramReadsAsANewFileVersion) {
    // Older readers treat a version below 5.9 as an old file.
    const std::string text = GetProgramVersionText(false);
    EXPECT_GE(plat::parse_double(text.c_str()), 5.9);
    EXPECT_EQ(GetVersionLabel(true), "Version: " + text);
    EXPECT_EQ(GetVersionLabel(false), "Version " + text);
}

TEST(Version, CopyrightYears) {
    // The same year stands alone, adjacent years take a comma, and a longer span takes a dash.
    EXPECT_EQ(FormatCopyrightText(2026, "Orvexa", "Dec 16 2026"), "Copyright \u00a9 2026 Orvexa");
    EXPECT_EQ(FormatCopyrightText(2025, "Orvexa", "Dec 16 2026"), "Copyright \u00a9 2025, 2026 Orvexa");
    EXPECT_EQ(FormatCopyrightText(2001, nullptr, "Dec 16 2026"), "Copyright \u00a9 2001-2026");
    // A start year of 1500 or an unreadable build year gives an empty text.
    EXPECT_EQ(FormatCopyrightText(1500, "Orvexa", "Dec 16 2026"), "");
    EXPECT_EQ(FormatCopyrightText(2001, "Orvexa", "Dec 16 20x6"), "");
}

TEST(Version, BuildDateTexts) {
    const std::string date = GetBuildDateText();
    EXPECT_EQ(date.rfind("Build date: ", 0), 0u);
    // Only the length can be compared, because the date itself varies.
    EXPECT_EQ(date.size(), std::string("Build date: Dec 16 2026").size());
    EXPECT_EQ(GetBuildDateTimeText().rfind(date + " ", 0), 0u);
}
