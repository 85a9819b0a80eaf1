#pragma once

#include <filesystem>
#include <string>
#include <string_view>

class GKT_TextFile;

// The unit system a project file names in its model description block, read
// before the file is opened so that the document can take that system first.
// It never reports anything: whatever goes wrong only means "no system".
class CModelUnitsProbe {
public:
    CModelUnitsProbe();
    virtual ~CModelUnitsProbe();
    CModelUnitsProbe(const CModelUnitsProbe&) = delete;
    CModelUnitsProbe& operator=(const CModelUnitsProbe&) = delete;

    // True with the system's code (1..8) when the block's "GKTunits:" line
    // names one of the eight systems exactly; false with -1 when the file
    // cannot be read, has no such block or line, or names another system.
    bool GetUnitSystem(const std::filesystem::path& path, int& code);
    // The same over a file's text.
    bool GetUnitSystemOfText(std::string text, int& code);

    // From the current line on: the index of the first keyword that a line
    // names (its text before the first ":" with an empty terminator, the
    // whole line otherwise; both without regard to case), the line kept in
    // line. -1 at a line equal to the terminator, at an empty line when the
    // terminator is empty, and at the end of the file. Lines are trimmed of
    // blanks at both ends and of trailing ":" first.
    int FindKeyword(const char* const* keywords, int count, std::string& line, std::string_view terminator);

private:
    bool FindUnitSystem(int& code);
    // In the block: the code of the first unit line that names a system.
    bool ReadUnitKey(int& code);

    GKT_TextFile* file_ = nullptr;
};
