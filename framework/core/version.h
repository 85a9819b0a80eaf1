#pragma once

#include <string>

// The program's version texts, built from one build constant (major.minor with two
// build parts) and the build's compile date.

// "%u.%u%u%u" of the four version parts (6.0.0.1 gives 6.001); with preReleaseForm
// on a pre-release build, "6.0 Beta 1" and the like.
std::string GetProgramVersionText(bool preReleaseForm = false);

// "Version", ":" when withColon, a blank and the version text.
std::string GetVersionLabel(bool withColon, bool preReleaseForm = false);

// "Copyright © <years> <holder>"; empty unless firstYear > 1500.
std::string GetCopyrightText(int firstYear, const char* holder);

// "Build date: Mmm dd yyyy".
std::string GetBuildDateText();

// The build date, a blank and the compile time "hh:mm:ss".
std::string GetBuildDateTimeText();

// The texts above for a given version record, pre-release flag and compile date,
// so that they can be checked for any version. The parts are major, minor and the
// two build parts.
struct VersionRecord {
    unsigned major = 0;
    unsigned minor = 0;
    unsigned build1 = 0;
    unsigned build2 = 0;
    bool prerelease = false;
};
std::string FormatVersionText(const VersionRecord& version, bool preReleaseForm);
std::string FormatCopyrightText(int firstYear, const char* holder, const char* compileDate);

// The running program's version record.
VersionRecord ProgramVersion();
