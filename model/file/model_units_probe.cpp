/*
 * Scans project text line by line for a settings block and turns the unit name in it into a code.
 * Both public readers put a local file behind file_ and run the same search: one helper finds the
 * block, the next looks for the unit key inside it. The two share one read position through
 * FindKeyword, so each search goes on where the last one stopped.
 */
#include "model/file/model_units_probe.h"

#include <iterator>

#include "framework/core/file_section.h"
#include "plat/text.h"

namespace {

// The systems as the settings block writes them; the name is matched exactly.
struct UnitName {
    const char* name;
    int code;
};
constexpr UnitName kUnitNames[] = {
    {"Metric Tonnes", 1}, {"Metric MPa", 2},   {"Imperial tons", 3}, {"Imperial ksf", 4},
    {"Imperial ksi", 5},  {"Imperial psf", 6}, {"Imperial psi", 7},  {"Metric kPa", 8},
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// Blanks at both ends, then every trailing ":" (and the blanks before it).
std::string_view TrimmedLine(std::string_view text) {
    // Trimming comes first because in "GKTunits: " the trailing blank would hide the colon from
    // the loop.
    text = Trimmed(text);
    while (!text.empty() && text.back() == ':') text = Trimmed(text.substr(0, text.size() - 1));
    return text;
}

constexpr const char* kBlockKeyword[] = {"model description"};
constexpr const char* kUnitKeyword[] = {"GKTunits"};

}  // namespace

CModelUnitsProbe::CModelUnitsProbe() = default;

CModelUnitsProbe::~CModelUnitsProbe() = default;

bool CModelUnitsProbe::GetUnitSystem(const std::filesystem::path& path, int& code) {
    code = -1;
    GKT_TextFile file;
    if (!file.open_read(path)) return false;
    // file_ points at a local object, so it must be null again before the return; FindKeyword
    // answers -1 while it is null.
    file_ = &file;
    const bool found = FindUnitSystem(code);
    file_ = nullptr;
    return found;
}

bool CModelUnitsProbe::GetUnitSystemOfText(std::string text, int& code) {
    code = -1;
    GKT_TextFile file;
    file.open_text(std::move(text));
    file_ = &file;
    const bool found = FindUnitSystem(code);
    file_ = nullptr;
    return found;
}

int CModelUnitsProbe::FindKeyword(const char* const* keywords, int count, std::string& line,
                                  std::string_view terminator) {
    if (file_ == nullptr) return -1;
    while (file_->read_line(line)) {
        const std::string_view text = TrimmedLine(line);
        if (terminator.empty() ? text.empty() : plat::equal_ignoring_ascii_case(text, terminator)) return -1;
        if (text.empty()) continue;
        std::string_view word = text;
        if (terminator.empty()) word = Trimmed(text.substr(0, text.find(':')));
        for (int k = 0; k < count; ++k) {
            if (plat::equal_ignoring_ascii_case(word, keywords[k])) return k;
        }
    }
    return -1;
}

bool CModelUnitsProbe::FindUnitSystem(int& code) {
    std::string line;
    // A block that names no known system is followed by any further block.
    while (FindKeyword(kBlockKeyword, 1, line, {}) >= 0) {
        if (ReadUnitKey(code)) return true;
    }
    code = -1;
    return false;
}

bool CModelUnitsProbe::ReadUnitKey(int& code) {
    std::string line;
    while (FindKeyword(kUnitKeyword, 1, line, {}) >= 0) {
        const std::string_view text = TrimmedLine(line);
        // Without a colon, npos + 1 wraps to 0 and the name is the whole line, which matches no
        // system, so the loop reads on. "gktunits: Metric MPa" gives 2; "GKTunits: metric mpa"
        // gives no match, because only the key is compared without regard to case.
        const std::string_view name = Trimmed(text.substr(text.find(':') + 1));
        for (const UnitName& unit : kUnitNames) {
            if (name == unit.name) {
                code = unit.code;
                return true;
            }
        }
    }
    return false;
}
