/*
 * Turns the version parts set by the build, and the compile date, into the texts shown to the
 * user. The Format functions work only from their arguments, while the Get functions feed them
 * ProgramVersion() or the compiler's date. GetVersionLabel builds on GetProgramVersionText.
 */
#include "framework/core/version.h"

#include <cstdlib>
#include <cstring>

#include "plat/text.h"

#ifndef QUARVEL_VERSION_MAJOR
#error "the build sets the version parts"
#endif

VersionRecord ProgramVersion() {
    return {QUARVEL_VERSION_MAJOR, QUARVEL_VERSION_MINOR, QUARVEL_VERSION_BUILD1, QUARVEL_VERSION_BUILD2,
            QUARVEL_PRERELEASE != 0};
}

std::string FormatVersionText(const VersionRecord& v, bool preReleaseForm) {
    if (preReleaseForm && v.prerelease) {
        const unsigned major = v.major + (v.minor == 9 ? 1 : 0);
        const unsigned minor = v.minor == 9 ? 0 : v.minor;
        // A zero build1 is dropped rather than printed as a leading zero; 1 and 2 give "Beta 12".
        if (v.build1 == 0) return plat::format_c("%u.%u Beta %u", major, minor, v.build2);
        return plat::format_c("%u.%u Beta %u%u", major, minor, v.build1, v.build2);
    }
    return plat::format_c("%u.%u%u%u", v.major, v.minor, v.build1, v.build2);
}

std::string GetProgramVersionText(bool preReleaseForm) { return FormatVersionText(ProgramVersion(), preReleaseForm); }

std::string GetVersionLabel(bool withColon, bool preReleaseForm) {
    std::string label = "Version";
    if (withColon) label += ":";
    label += " ";
    label += GetProgramVersionText(preReleaseForm);
    return label;
}

std::string FormatCopyrightText(int firstYear, const char* holder, const char* compileDate) {
    // A null date counts as length 0 and gives an empty text.
    const size_t len = compileDate ? std::strlen(compileDate) : 0;
    if (firstYear <= 1500 || len < 4) return std::string();
    // __DATE__ has the form "Mmm dd yyyy", so the year is its last four characters.
    const char* yearText = compileDate + len - 4;
    for (int i = 0; i < 4; ++i)
        if (yearText[i] < '0' || yearText[i] > '9') return std::string();
    const int year = std::atoi(yearText);
    std::string text = "Copyright \u00a9 ";
    // With a compile year of 2024, first years 2024, 2023 and 2020 give "2024", "2023, 2024" and
    // "2020-2024".
    if (firstYear == year)
        text += plat::format_c("%d", year);
    else if (year == firstYear + 1)
        text += plat::format_c("%d, %d", firstYear, year);
    else
        text += plat::format_c("%d-%d", firstYear, year);
    if (holder) {
        text += " ";
        text += holder;
    }
    return text;
}

std::string GetCopyrightText(int firstYear, const char* holder) {
    return FormatCopyrightText(firstYear, holder, __DATE__);
}

std::string GetBuildDateText() { return std::string("Build date: ") + __DATE__; }

std::string GetBuildDateTimeText() { return GetBuildDateText() + " " + __TIME__; }
