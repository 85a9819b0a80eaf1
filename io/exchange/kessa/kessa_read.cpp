/*
 * Opens a Kessa model file, picks a parser by the file's extension and reads the keyword form
 * itself. Open sets up reader_, and Read or ReadWaterMethod then moves forward through it, so Open
 * has to come first. In the keyword form the header comes first, then an optional side force block
 * and the material types, then sections in free order up to an "interface" line, and last a
 * trailing group. The key and token helpers at the end serve these steps. Failures go through fail
 * into read_error_, which Read clears at its start.
 */
#include <cstdio>
#include <cstring>

#include "io/exchange/kessa/kessa_line_reader.h"
#include "io/exchange/kessa/kessa_model.h"
#include "io/exchange/kessa/kessa_section_reader.h"
#include "io/exchange/kessa/kessa_slope_input_reader.h"
#include "io/exchange/kessa/kessa_text.h"

using namespace kessa_text;

namespace {

// ReadHeader switches on the position in this table, counted from 0, so "gammaw" is case 11. A key
// put in the middle shifts the cases after it; a new one belongs at the end, with its own case.
const char* const kHeaderKeys[] = {
    "version", "title", "methods", "units", "seismic", "seismicv", "water", "direction",
    "tolerance", "maxiter", "interp", "gammaw", "mode", "search", "datamode", "nummaterials",
    "numanchors", "discretized", "circularsearch", "probability_analysis", "random_type", "random_method",
    "random_seed", "sensitivity analysis", "malpha", "tensile check", "tensile percentage", "with_ru",
    "with_bbar", "seismic_stage2", "with_rapid",
};
constexpr int kHeaderKeyCount = int(sizeof kHeaderKeys / sizeof kHeaderKeys[0]);

// ReadKeyword returns the position counted from 1, and ReadSections switches on it: "vertices" is
// case 1. The assertion below notices an added or removed entry, but not two that changed places.
const char* const kSectionKeywords[] = {
    "vertices", "strength functions", "cells", "piezos", "slope", "exterior", "forces", "tension crack",
    "pore pressures", "circular analysis", "grids", "centers", "search focus", "anchors", "anchor types",
    "tension crack properties", "noncircular analysis", "auto search", "block search", "surfaces",
    "nodal optimization", "slope limits", "water table", "path search", "grid search", "permeabilities",
    "gwmesh setup", "fea analysis", "anchor patterns", "bond strengths", "pullout strengths",
    "user defined support", "discharge sections", "threepoint search", "maxcoverage search", "dist load group",
    "user defined water method", "disc regions", "density regions", "probability settings",
    "material random vars", "support random vars", "seismic random var", "water table stats",
    "minmaxmean water tables", "stats params loads", "stats params tension crack", "minmaxmean tension cracks",
    "materials mc correlation", "optimize surfaces", "back analysis of support", "start discrete strength fns",
    "stats params piezos",
};
constexpr int kSectionKeywordCount = int(sizeof kSectionKeywords / sizeof kSectionKeywords[0]);
static_assert(kSectionKeywordCount == 53);

const char* const kTrailingKeywords[] = {"material properties", "geometry info", "material gen. hoek-brown"};

// The value of key K is after "K:" where that stands at the line's start or
// after a blank or tab.
bool FindKeyValue(std::string_view line, std::string_view key, std::string_view& value) {
    std::string pattern(key);
    pattern.push_back(':');
    std::size_t from = 0;
    while (true) {
        const std::size_t at = line.find(pattern, from);
        if (at == std::string_view::npos) return false;
        // The test keeps a key from matching the tail of a longer one: "mode:" also occurs inside
        // "datamode: 1", but there an "a" stands before it. The colon in the pattern likewise
        // keeps "seismic" from matching "seismicv:".
        if (at == 0 || line[at - 1] == ' ' || line[at - 1] == '\t') {
            value = TrimBoth(line.substr(at + pattern.size()));
            return true;
        }
        from = at + 1;
    }
}

// A number of a header form: 0 counts only when the text begins with '0'.
template <typename T>
bool ZeroRule(std::string_view text, T value) {
    return value != T(0) || (!text.empty() && text[0] == '0');
}

}  // namespace

// The first message is kept, since later failures often follow from it. The result is false in
// each case, so that callers can return it directly.
bool CKessaModel::fail(std::string text, bool with_line) {
    if (read_error_.empty()) {
        if (with_line && reader_ != nullptr)
            read_error_ = "line " + std::to_string(reader_->GetLineNumber()) + ": " + text;
        else
            read_error_ = std::move(text);
    }
    return false;
}

// A broken line can make a parser fail with a misleading message, so the stream's own fault
// replaces what is there. The clear() is needed because fail keeps an existing message, and false
// avoids a second line number.
bool CKessaModel::stream_failed() {
    if (reader_ == nullptr || (!reader_->LineTooLong() && !reader_->StrayCarriageReturn())) return false;
    read_error_.clear();
    fail("line " + std::to_string(reader_->GetLineNumber()) +
             (reader_->LineTooLong() ? " is too long" : " holds a carriage return inside it"),
         false);
    return true;
}

// Limits a count from the file to what its remaining bytes could hold: with cap 1000, 200 bytes
// left and 4 bytes an entry, the result is 50. entry_bytes must not be zero. Comparing before the
// cast keeps a large room from overflowing int.
int CKessaModel::Fits(int cap, std::size_t entry_bytes) const {
    const std::size_t room = reader_ != nullptr ? reader_->RemainingBytes() / entry_bytes : 0;
    return room < std::size_t(cap) ? int(room) : cap;
}

// path_ is set even if the open fails, and the former reader is dropped first, so after a failure
// reader_ is null and the read methods refuse to run.
bool CKessaModel::Open(const std::filesystem::path& path) {
    path_ = path;
    reader_.reset();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    reader_ = std::make_unique<CKessaLineReader>(file);
    return true;
}

// The numbers are the cases of the switch in Read; 0 means an extension it does not know, or no
// dot at all.
int CKessaModel::GetFileFormat() const {
    const std::string text = path_.string();
    const std::size_t dot = text.rfind('.');
    if (dot == std::string::npos) return 0;
    const std::string ext = Lower(std::string_view(text).substr(dot + 1));
    if (ext == "kes") return 3;
    if (ext == "ked") return 2;
    if (ext == "kep") return 5;
    if (ext == "ipt") return 4;
    return 0;
}

bool CKessaModel::Read(QXMesh* mesh) {
    read_error_.clear();
    skipped_entries_ = 0;
    if (reader_ == nullptr) return fail("no file is open", false);
    mesh_ = mesh;
    if (reader_->LooksBinary()) return fail("not a text file", false);
    bool ok = false;
    switch (GetFileFormat()) {
    case 3: ok = ReadSections(); break;
    case 2: ok = ReadPlainFormat(); break;
    case 4: ok = ReadWithSlopeInputReader(); break;
    case 5: ok = ReadWithSectionReader(); break;
    default: return fail("the file's extension is not that of a Kessa model file", false);
    }
    // Checked even when the parser reported success, because it may have stopped at a broken line
    // without noticing.
    if (stream_failed()) return false;
    // The keyword form can set DataMode through its "datamode" header key; the other formats get
    // 1.
    if (ok && GetFileFormat() != 3) DataMode = 1;
    return ok;
}

bool CKessaModel::ReadWithSlopeInputReader() {
    if (reader_ == nullptr) return fail("no file is open", false);
    return slope_input_reader_->Read(this, reader_.get()) || fail(slope_input_reader_->GetError(), false);
}

bool CKessaModel::ReadWithSectionReader() {
    if (reader_ == nullptr) return fail("no file is open", false);
    return section_reader_->Read(this, reader_.get()) || fail(section_reader_->GetError(), false);
}

// Reads no further than the header, whose "water" key sets the method's name. It overwrites the
// model's header values and leaves the reader behind the header; -1 means that no header could be
// read.
int CKessaModel::ReadWaterMethod() {
    if (reader_ == nullptr || reader_->LooksBinary() || !ReadHeader()) return -1;
    return GetWaterMethod();
}

bool CKessaModel::ReadSections() {
    if (reader_ == nullptr) return fail("no file is open", false);
    if (!ReadHeader()) return fail("no \"model description\" line", false);
    // The block is expected between the header and the material types, and bit 128 of Methods
    // tells that it is there.
    if ((Methods & 128) != 0 && !ReadSideForceFunction()) return fail("no usable \"side force function\" block", false);
    if (!ReadMaterialTypes()) return fail("no \"material types\" line", false);
    std::string line;
    int k = 0;
    while (true) {
        // A positive result is a section, whose method then consumes its own lines. Zero means the
        // file ended, and -1 means that a line beginning with "interface" was reached.
        k = ReadKeyword(kSectionKeywords, kSectionKeywordCount, line, "interface");
        if (k <= 0) break;
        switch (k) {
        case 1: ReadVertices(); break;
        case 2: ReadStrengthFunctions(); break;
        case 3: ReadCells(); break;
        case 4: ReadPiezos(); break;
        case 5: ReadSlope(); break;
        case 6: ReadExterior(); break;
        case 7: ReadForces(); break;
        case 8: ReadTensionCrack(); break;
        case 9: ReadPorePressures(); break;
        case 10: ReadCircularAnalysis(); break;
        case 11: ReadGrids(); break;
        case 12: ReadCenters(); break;
        case 13: ReadSearchFocus(); break;
        case 14: ReadAnchors(); break;
        case 15: ReadAnchorTypes(); break;
        case 16: ReadTensionCrackProperties(); break;
        case 17: ReadNoncircularAnalysis(); break;
        case 18: ReadAutoSearch(); break;
        case 19: ReadBlockSearch(); break;
        case 20: ReadSurfaces(); break;
        case 21: ReadNodalOptimization(); break;
        case 22: ReadSlopeLimits(); break;
        case 23: ReadWaterTable(); break;
        case 24: ReadPathSearch(); break;
        case 25: ReadGridSearch(); break;
        case 26: break;  // its lines are passed over by the scan
        case 27: ReadGwMeshSetup(); break;
        case 28: ReadFeaAnalysis(); break;
        case 29: ReadAnchorPatterns(); break;
        case 30: ReadBondStrengths(); break;
        case 31: ReadPulloutStrengths(); break;
        case 32: ReadUserSupportFunctions(); break;
        case 33: ReadDischargeSections(); break;
        case 34: ReadThreePointSearch(); break;
        case 35: ReadMaxCoverageSearch(); break;
        case 36: ReadDistLoadGroups(); break;
        case 37: ReadUserWaterFunctions(); break;
        case 38: ReadDiscRegions(); break;
        case 39: ReadDensityRegions(); break;
        case 40: ReadProbabilitySettings(); break;
        case 41: ReadRandomVars(MaterialRandomVars); break;
        case 42: ReadRandomVars(SupportRandomVars); break;
        case 43: ReadSeismicRandomVars(); break;
        case 44: ReadWaterTableStats(); break;
        case 45: ReadMinMaxMeanWaterTables(); break;
        case 46: ReadLoadStatistics(); break;
        case 47: ReadTensionCrackStats(); break;
        case 48: ReadMinMaxMeanTensionCracks(); break;
        case 49: ReadMcCorrelation(); break;
        case 50: ReadOptimizeSurfaces(); break;
        case 51: ReadSupportBackAnalysis(); break;
        case 52: ReadDiscreteFunctions(); break;
        case 53: ReadPiezoRandomVars(); break;
        default: break;
        }
        if (reader_->LineTooLong() || reader_->StrayCarriageReturn()) break;
    }
    // The trailing group is looked for after an "interface" line, not when the file simply ended.
    // The two material blocks may come in any order and repeat, while "geometry info" ends the
    // loop.
    if (k == -1) {
        while (true) {
            k = ReadKeyword(kTrailingKeywords, 3, line, "end");
            if (k == 1) {
                ReadMaterialProperties();
            } else if (k == 3) {
                ReadMaterialGenHoekBrown();
            } else {
                if (k == 2) ReadGeometryInfo();
                break;
            }
        }
    }
    // Tested before the transfer, so that cells from a broken file do not reach the mesh.
    if (stream_failed()) return false;
    TransferCellsToMesh();
    return true;
}

// The header ends at a blank line, at the end of the file or at the first known key whose value
// cannot be read. None of these is an error: fields not reached keep their values, and false means
// just that "model description" was not found.
bool CKessaModel::ReadHeader() {
    std::string line;
    if (!FindLine("model description", line)) return false;
    while (true) {
        const int k = ReadHeaderKey(kHeaderKeys, kHeaderKeyCount, line);
        if (k < 0) break;
        const char* key = kHeaderKeys[k];
        std::string text;
        double d = 0.0;
        int i = 0;
        unsigned u = 0;
        bool flag = false;
        bool ok = true;
        switch (k) {
        case 1:
        case 3:
        case 6:
        case 7:
            ok = GetKeyValue(line, key, text);
            if (!ok) break;
            if (k == 1) {
                if (!text.empty() && text.front() == '"') text.erase(0, 1);
                if (!text.empty() && text.back() == '"') text.pop_back();
                Title = text;
            } else if (k == 3) {
                Units = text;
                // The unit system brings its own GammaW, so a "gammaw" line has to come after
                // "units" to have effect.
                if (text == "metric") GammaW = 9.81;
                if (text == "imperial") GammaW = 62.4;
            } else if (k == 6) {
                WaterMethodName = text;
            } else {
                Direction = text;
            }
            break;
        case 0:
        case 4:
        case 5:
        case 8:
        case 11:
            ok = GetKeyDouble(line, key, d);
            if (!ok) break;
            (k == 0 ? Version : k == 4 ? Seismic : k == 5 ? SeismicV : k == 8 ? Tolerance : GammaW) = d;
            break;
        case 22:
        case 26:
            ok = GetKeyUnsigned(line, key, u);
            if (ok) (k == 22 ? RandomSeed : TensilePercentage) = u;
            break;
        case 19:
        case 23:
        case 24:
        case 25:
        case 27:
        case 28:
        case 29:
        case 30:
            ok = GetKeyFlag(line, key, flag);
            if (!ok) break;
            (k == 19   ? ProbabilityAnalysis
             : k == 23 ? SensitivityAnalysis
             : k == 24 ? MAlpha
             : k == 25 ? TensileCheck
             : k == 27 ? WithRu
             : k == 28 ? WithBbar
             : k == 29 ? SeismicStage2
                       : WithRapid) = flag;
            break;
        default:
            ok = GetKeyInt(line, key, i);
            if (!ok) break;
            if (k == 15 || k == 16) {
                // A material or anchor type line holds a key and a value at least.
                ok = i >= 0 && i <= Fits(kMaxRecords, 4);
                if (ok) k == 15 ? SetMaterialCount(i) : SetAnchorTypeCount(i);
                break;
            }
            (k == 2    ? Methods
             : k == 9  ? MaxIterations
             : k == 10 ? Interp
             : k == 12 ? Mode
             : k == 13 ? Search
             : k == 14 ? DataMode
             : k == 17 ? Discretized
             : k == 18 ? CircularSearchMode
             : k == 20 ? RandomType
                       : RandomMethod) = i;
            break;
        }
        // A break inside the switch leaves just the switch, so ok carries the failure out to here,
        // where the loop can end.
        if (!ok) break;
    }
    return true;
}

// Shared line and token operations.

int CKessaModel::ReadKeyword(const char* const* keywords, int count, std::string& line, std::string_view stop) {
    bool at_end = false;
    while (reader_->ReadBounded(line, at_end) && !at_end) {
        line = std::string(TrimBoth(line));
        if (!stop.empty() ? line.compare(0, stop.size(), stop) == 0 : line.empty()) return -1;
        const std::size_t colon = line.find(':');
        const std::string_view head = TrimField(std::string_view(line).substr(0, colon));
        for (int k = 0; k < count; ++k)
            if (head == keywords[k]) return k + 1;
    }
    return 0;
}

// Lines passed on the way are consumed, so a name that stands before the current position is not
// found and the search runs to the end.
bool CKessaModel::FindLine(std::string_view name, std::string& line) {
    bool at_end = false;
    while (reader_->ReadBounded(line, at_end) && !at_end) {
        const std::size_t colon = line.find(':');
        if (TrimField(std::string_view(line).substr(0, colon)) == name) return true;
    }
    return false;
}

// An empty line is not a comment and is handed back like any other line.
void CKessaModel::SkipCommentLines(std::string& line, bool& have_line) {
    while ((have_line = reader_->ReadBounded(line))) {
        if (line.empty() || (line[0] != '#' && line[0] != '*')) return;
    }
}

// Unknown keys are passed over, and a blank line gives -1. Colons at the end are cut, so "gammaw:"
// without a value still gives its index, but FindKeyValue then finds no colon and the value counts
// as missing.
int CKessaModel::ReadHeaderKey(const char* const* keys, int count, std::string& line) {
    while (reader_->ReadWhole(line)) {
        std::string_view t = TrimBoth(line);
        while (!t.empty() && t.back() == ':') t.remove_suffix(1);
        if (t.empty()) return -1;
        const std::string_view key = t.substr(0, t.find(':'));
        for (int k = 0; k < count; ++k)
            if (IEquals(key, keys[k])) {
                // t points into line, so a new string is made from it first and then assigned.
                line = std::string(t);
                return k;
            }
    }
    return -1;
}

// An empty value counts as missing, so after success the callers may look at text[0].
bool CKessaModel::GetKeyValue(std::string_view line, std::string_view key, std::string& out) {
    std::string_view value;
    if (!FindKeyValue(line, key, value) || value.empty()) return false;
    out = std::string(value);
    return true;
}

bool CKessaModel::GetKeyDouble(std::string_view line, std::string_view key, double& out) {
    std::string text;
    if (!GetKeyValue(line, key, text)) return false;
    double v = 0.0;
    // Unreadable text becomes 0 here, and the zero rule then refuses it unless it begins with '0'.
    if (!ToDouble(text, v)) v = 0.0;
    if (!ZeroRule(std::string_view(text), v)) return false;
    out = v;
    return true;
}

bool CKessaModel::GetKeyInt(std::string_view line, std::string_view key, int& out) {
    std::string text;
    if (!GetKeyValue(line, key, text)) return false;
    int v = 0;
    if (!ToInt(text, v) || !ZeroRule(std::string_view(text), v)) return false;
    out = v;
    return true;
}

bool CKessaModel::GetKeyUnsigned(std::string_view line, std::string_view key, unsigned& out) {
    std::string text;
    if (!GetKeyValue(line, key, text)) return false;
    long long v = 0;
    std::size_t pos = 0;
    // A minus sign is refused before the scan. The wider type lets 4294967295 through and lets
    // 4294967296 be seen as too large, where a 32-bit scan could not tell.
    if (text[0] == '-' || !ScanLongLong(text, pos, v) || v > 0xFFFFFFFFll || !ZeroRule(std::string_view(text), v))
        return false;
    out = unsigned(v);
    return true;
}

bool CKessaModel::GetKeyFlag(std::string_view line, std::string_view key, bool& out) {
    std::string text;
    if (!GetKeyValue(line, key, text)) return false;
    if (IStartsWith(text, "yes")) {
        out = true;
        return true;
    }
    if (IStartsWith(text, "no")) {
        out = false;
        return true;
    }
    int v = 0;
    if (!ToInt(text, v) || !ZeroRule(std::string_view(text), v)) return false;
    // Of the numbers, 1 alone means true; 0 and 2 are both accepted and give false.
    out = v == 1;
    return true;
}

// Fields count from 0: in "a,b,c", n = 1 gives "b". Too few separators give false and leave out
// unchanged, while an empty field is a success with empty text.
bool CKessaModel::GetField(std::string_view text, char separator, int n, std::string& out) {
    std::size_t start = 0;
    for (int i = 0; i < n; ++i) {
        const std::size_t at = text.find(separator, start);
        if (at == std::string_view::npos) return false;
        start = at + 1;
    }
    const std::size_t end = text.find(separator, start);
    out = std::string(TrimField(text.substr(start, end == std::string_view::npos ? std::string_view::npos
                                                                                   : end - start)));
    return true;
}

// For the token "count:" in "type: 3 count:  7" the result is "7". Repeated blanks make empty
// fields, which are skipped once the token is found. A token that stands last gives false.
bool CKessaModel::GetTokenAfter(std::string_view token, std::string_view line, std::string& out) {
    bool found = false;
    std::size_t start = 0;
    while (start <= line.size()) {
        std::size_t end = line.find(' ', start);
        if (end == std::string_view::npos) end = line.size();
        const std::string_view field = TrimField(line.substr(start, end - start));
        if (found) {
            if (!field.empty()) {
                out = std::string(field);
                return true;
            }
        } else if (field == token) {
            found = true;
        }
        start = end + 1;
    }
    return false;
}

// "[3,5,8]" gives 3, 5 and 8. An item that is not a number is left out, so a position in out need
// not match the position in the text.
void CKessaModel::ParseIndexList(std::string_view text, std::vector<int>& out) {
    out.clear();
    std::string plain;
    plain.reserve(text.size());
    for (char c : text)
        if (c != '[' && c != ']') plain.push_back(c);
    std::size_t start = 0;
    while (start <= plain.size()) {
        std::size_t end = plain.find(',', start);
        if (end == std::string::npos) end = plain.size();
        int v = 0;
        if (ToInt(TrimField(std::string_view(plain).substr(start, end - start)), v)) out.push_back(v);
        start = end + 1;
    }
}
