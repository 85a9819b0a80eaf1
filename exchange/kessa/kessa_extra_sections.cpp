/*
 * Reads sections of a Kessa text model into the tables and settings of CKessaModel. The methods
 * take their lines from the shared reader_, so whatever one leaves unread is what the next one
 * meets. Counted tables check the count against a cap, size the table and fill it record by
 * record, with false for text that does not fit. Keyed sections loop until no further key of
 * theirs turns up and then end with true. Many values go straight into the members, so after false
 * a table may be partly filled.
 */
#include <cstdio>

#include "exchange/kessa/kessa_line_reader.h"
#include "exchange/kessa/kessa_model.h"
#include "exchange/kessa/kessa_section_text.h"

using namespace kessa_text;

namespace {

// A count read from a value line: negative or above the cap does not read.
bool CountLine(const std::string& line, int cap, int& n) {
    // n is written only on success, and the cap is applied before a caller sets aside memory for
    // the count.
    int v = 0;
    if (ScanValues(line, "%d", &v) != 1 || v < 0 || v > cap) return false;
    n = v;
    return true;
}

template <typename T>
void Resize(std::vector<T>& table, int n) {
    // The cast would turn a negative n into a huge size, so the count has to be range-checked
    // before this call. Entries the table already had keep their values.
    table.resize(std::size_t(n));
}

int DeterministicUse(const std::string& value) {
    if (IEquals(value, "not used")) return 0;
    if (IEquals(value, "mean")) return 1;
    if (IEquals(value, "min")) return 2;
    if (IEquals(value, "max")) return 3;
    // An unknown word counts as not used rather than as an error.
    return 0;
}

}  // namespace

bool CKessaModel::ReadGwMeshSetup() {
    // With another water method no line is taken from the reader, and the result is still true.
    if (GetWaterMethod() != 5) return true;
    std::string line;
    if (!reader_->ReadBounded(line) || ScanValues(line, "%d %d", &GwMeshElementCount, &GwMeshElementType) != 2)
        return false;
    return reader_->ReadBounded(line) && ScanValues(line, "%d %d %lg", &GwMeshExtra.Value1, &GwMeshExtra.Value2,
                                                          &GwMeshExtra.Value3) == 3;
}

bool CKessaModel::ReadFeaAnalysis() {
    if (GetWaterMethod() != 5) return true;
    std::string line;
    if (!reader_->ReadBounded(line)) return false;
    int iterations = 0;
    double tolerance = 0.0;
    // Both values are required and go through locals, so the members change only when both have
    // been read.
    if (TokenInt(line, "maxiter:", iterations) != Token::kRead || TokenDouble(line, "tolerance:", tolerance) != Token::kRead)
        return false;
    FeaMaxIterations = iterations;
    FeaTolerance = tolerance;
    int history = 0;
    // Optional: without the token FeaHistory keeps its value. Only 1 turns it on; 2 gives false.
    if (TokenInt(line, "history:", history) == Token::kRead) FeaHistory = history == 1;
    if (!reader_->ReadBounded(line)) return false;
    int suction = 0;
    // Unlike history, a missing token sets this flag to false, and a value other than 0 sets it to
    // true. The line itself must be there.
    FeaSuction = TokenInt(line, "suction:", suction) == Token::kRead && suction != 0;
    return true;
}

bool CKessaModel::ReadAnchorPatterns() {
    std::string line;
    int n = 0;
    if (!reader_->ReadBounded(line) || !CountLine(line, Fits(kMaxRecords), n)) return false;
    Resize(AnchorPatterns, n);
    for (CKessaAnchorPattern& p : AnchorPatterns) {
        if (!reader_->ReadBounded(line)) return false;
        ScanValues(line, "%d %d %lg %lg %d %lg %d %d %d", &p.I1, &p.I2, &p.D1, &p.D2, &p.I3, &p.D3, &p.I4, &p.I5, &p.I6);
        int m = 0;
        // Each pattern has a count line of its own behind its values; with a count of 0 the next
        // pattern follows at once.
        if (!reader_->ReadBounded(line) || !CountLine(line, Fits(kMaxListEntries, 4), m)) return false;
        p.Points.set_size(std::size_t(m));
        for (int i = 0; i < m; ++i) {
            if (!reader_->ReadBounded(line)) return false;
            ScanValues(line, "%lg %lg", &p.Points[std::size_t(i)].x, &p.Points[std::size_t(i)].y);
        }
    }
    return true;
}

bool CKessaModel::ReadDischargeSections() {
    std::string line;
    int n = 0;
    if (!reader_->ReadBounded(line) || !TokenCount(line, "num:", Fits(kMaxRecords), n)) return false;
    const bool ids = Has(line, "withIDs:");
    Resize(DischargeSections, n);
    for (CKessaDischargeSection& d : DischargeSections) {
        if (!reader_->ReadBounded(line)) return false;
        if (ids) {
            if (ScanValues(line, "%d, %lg, %lg, %lg, %lg", &d.Id, &d.X1, &d.Y1, &d.X2, &d.Y2) != 5) return false;
        } else {
            if (ScanValues(line, "%lg, %lg, %lg, %lg", &d.X1, &d.Y1, &d.X2, &d.Y2) != 4) return false;
            d.Id = -1;
        }
    }
    return true;
}

bool CKessaModel::ReadDistLoadGroups() {
    std::string line;
    int n = 0;
    if (!reader_->ReadBounded(line) || !TokenCount(line, "num:", Fits(kMaxRecords), n)) return false;
    Resize(DistLoadGroups, n);
    // A group takes three lines, then one for each parameter, so params: 2 makes five lines in
    // all. A parameter line holds a single number, kept as Mean.
    for (CKessaDistLoadGroup& g : DistLoadGroups) {
        if (!reader_->ReadBounded(line) || TokenInt(line, "begin:", g.Begin) != Token::kRead ||
            TokenInt(line, "end:", g.End) != Token::kRead)
            return false;
        if (!reader_->ReadBounded(line) || TokenInt(line, "orient:", g.Orientation) != Token::kRead ||
            TokenDouble(line, "angle:", g.Angle) != Token::kRead || TokenInt(line, "flip:", g.Flip) != Token::kRead)
            return false;
        int p = 0;
        if (!reader_->ReadBounded(line) || TokenInt(line, "type:", g.Type) != Token::kRead ||
            !TokenCount(line, "params:", Fits(kMaxRecords), p))
            return false;
        Resize(g.Params, p);
        for (CKessaRandomVar& v : g.Params)
            if (!reader_->ReadBounded(line) || ScanValues(line, "%lg", &v.Mean) != 1) return false;
    }
    return true;
}

bool CKessaModel::ReadDiscRegions() {
    std::string line;
    int n = 0;
    if (!reader_->ReadBounded(line) || !CountLine(line, Fits(kMaxRecords), n)) return false;
    Resize(DiscRegions, n);
    for (CKessaDiscRegion& r : DiscRegions) {
        int code = 0, m = 0;
        double a = 0.0, b = 0.0;
        if (!reader_->ReadBounded(line) || ScanValues(line, "%d,%lg,%lg,%d", &code, &a, &b, &m) != 4 || m < 0 ||
            m > Fits(kMaxListEntries, 4))
            return false;
        CPointList points;
        for (int i = 0; i < m; ++i) {
            DPoint p;
            if (!reader_->ReadBounded(line) || ScanValues(line, "%lg,%lg", &p.x, &p.y) != 2) return false;
            points.append(p);
        }
        // Stored only after the whole point list has been read, so a region whose list breaks off
        // does not get half of its new data.
        r.Code = code, r.ValueA = a, r.ValueB = b, r.Points = std::move(points);
    }
    return true;
}

bool CKessaModel::ReadDensityRegions() {
    std::string line;
    int n = 0;
    if (!reader_->ReadBounded(line) || !CountLine(line, Fits(kMaxRecords), n)) return false;
    Resize(DensityRegions, n);
    for (CKessaDensityRegion& r : DensityRegions)
        if (!reader_->ReadBounded(line) ||
            ScanValues(line, "%lg, %lg, %lg, %lg", &r.Value1, &r.Value2, &r.Value3, &r.Value4) != 4)
            return false;
    return true;
}

bool CKessaModel::ReadProbabilitySettings() {
    static const char* const kKeys[] = {"sampling_method", "number_of_samples", "analysis_type"};
    std::string line;
    int k = 0;
    // ReadHeaderKey gives the index of the key it found and a negative number when there is none,
    // so keys may be absent. A value that is no integer ends the section as well, still with true.
    while ((k = ReadHeaderKey(kKeys, 3, line)) >= 0) {
        int v = 0;
        if (!GetKeyInt(line, kKeys[k], v)) break;
        (k == 0 ? SamplingMethod : k == 1 ? NumberOfSamples : AnalysisType) = v;
    }
    return true;
}

bool CKessaModel::ReadRandomVars(std::vector<CKessaRandomVar>& table) {
    // Cleared first, so that each entry starts from its defaults. The lines carry no mean, and
    // Mean stays at that default.
    table.clear();
    std::string line;
    int n = 0;
    if (!reader_->ReadBounded(line) || !TokenCount(line, "num:", Fits(kMaxRecords), n)) return false;
    Resize(table, n);
    for (CKessaRandomVar& v : table)
        if (!reader_->ReadBounded(line) || ScanValues(line, "%d, %d, %d, %lg, %lg, %lg", &v.Id, &v.SubId,
                                                      &v.Distribution, &v.StdDev, &v.RelMin, &v.RelMax) != 6)
            return false;
    return true;
}

namespace {
void ReadIsOn(const std::string& line, CKessaRandomVar& v) {
    bool on = false;
    // Without the key IsOn keeps the value it had.
    if (CKessaModel::GetKeyFlag(line, "is_on", on)) v.IsOn = on;
}
}  // namespace

bool CKessaModel::ReadSeismicRandomVars() {
    std::string line;
    // Both lines have the same layout, so only their order tells which variable is meant. is_on is
    // looked up in the same line as the four numbers.
    for (CKessaRandomVar* v : {&SeismicRandomVar, &SeismicVRandomVar}) {
        if (!reader_->ReadBounded(line) ||
            ScanValues(line, "%d, %lg, %lg, %lg", &v->Distribution, &v->StdDev, &v->RelMin, &v->RelMax) != 4)
            return false;
        ReadIsOn(line, *v);
    }
    return reader_->ReadBounded(line) && ScanValues(line, "%d, %lg", &SeismicRandomCode, &SeismicRandomValue) == 2;
}

bool CKessaModel::ReadWaterTableStats() {
    std::string line;
    CKessaRandomVar& v = WaterTableRandomVar;
    if (!reader_->ReadBounded(line) || ScanValues(line, "%d, %lg, %lg", &v.Distribution, &v.Mean, &v.StdDev) != 3)
        return false;
    if (!reader_->ReadWhole(line)) return false;
    std::string value;
    // The line is required but its key is not: a missing key gives 0, the same as not used.
    WaterTableDeterministicUse = GetKeyValue(line, "determ wt usage", value) ? DeterministicUse(value) : 0;
    return true;
}

bool CKessaModel::ReadTensionCrackStats() {
    std::string line;
    // The two variables are laid out differently: the first line gives a mean and a deviation, the
    // second a deviation and two limits, without a mean but with an optional is_on.
    CKessaRandomVar& a = TensionCrackRandomVar1;
    CKessaRandomVar& b = TensionCrackRandomVar2;
    if (!reader_->ReadBounded(line) || ScanValues(line, "%d, %lg, %lg", &a.Distribution, &a.Mean, &a.StdDev) != 3)
        return false;
    if (!reader_->ReadBounded(line) ||
        ScanValues(line, "%d, %lg, %lg, %lg", &b.Distribution, &b.StdDev, &b.RelMin, &b.RelMax) != 4)
        return false;
    ReadIsOn(line, b);
    if (!reader_->ReadWhole(line)) return false;
    std::string value;
    TensionCrackDeterministicUse = GetKeyValue(line, "determ tc usage", value) ? DeterministicUse(value) : 0;
    return true;
}

bool CKessaModel::ReadMinMaxMean(CKessaGeometryItem& min, CKessaGeometryItem& max, CKessaGeometryItem& mean) {
    std::string line;
    while (true) {
        std::string type;
        // A line without type: or the end of the input closes the section normally. Such a line
        // has been read by then and is not handed back here.
        if (!reader_->ReadBounded(line) || !GetTokenAfter("type:", line, type)) return true;
        // Only the beginning of the word is compared, so minimum is taken as min. An unknown type
        // fails the section.
        CKessaGeometryItem* item = type.compare(0, 3, "min") == 0   ? &min
                                   : type.compare(0, 3, "max") == 0 ? &max
                                   : type.compare(0, 4, "mean") == 0 ? &mean
                                                                     : nullptr;
        if (item == nullptr) return false;
        std::string text;
        // auto: may be missing, but a value that is no integer is an error.
        if (GetTokenAfter("auto:", line, text) && !ToInt(text, item->Kind)) return false;
        // An item without numverts: ends the whole section with true and keeps the vertices it
        // had.
        if (!GetTokenAfter("numverts:", line, text)) return true;
        int m = 0;
        if (!ToInt(text, m) || m < 0 || m > Fits(kMaxListEntries)) return false;
        // Done once the count has proved valid. A type that comes twice ends up with the vertices
        // of its later entry.
        item->Vertices.clear();
        for (int i = 0; i < m; ++i) {
            CKessaGeometryVertex v;
            if (!reader_->ReadBounded(line) || ScanValues(line, "%lg, %lg", &v.X, &v.Y) != 2) return false;
            item->Vertices.push_back(v);
        }
    }
}

bool CKessaModel::ReadMinMaxMeanWaterTables() { return ReadMinMaxMean(MinWaterTable, MaxWaterTable, MeanWaterTable); }

bool CKessaModel::ReadMinMaxMeanTensionCracks() {
    return ReadMinMaxMean(MinTensionCrack, MaxTensionCrack, MeanTensionCrack);
}

bool CKessaModel::ReadLoadStatistics() {
    std::string line;
    int n = 0;
    if (!reader_->ReadBounded(line) || !TokenCount(line, "num_loads:", Fits(kMaxRecords), n)) return false;
    Resize(LoadStatistics, n);
    // Shares its record type with ReadDistLoadGroups but fills only Begin, End and Params. The
    // parameters carry a distribution, deviation and limits here, not a mean.
    for (CKessaDistLoadGroup& g : LoadStatistics) {
        int p = 0;
        if (!reader_->ReadBounded(line) || TokenInt(line, "begin:", g.Begin) != Token::kRead ||
            TokenInt(line, "end:", g.End) != Token::kRead || !TokenCount(line, "num:", Fits(kMaxRecords), p))
            return false;
        Resize(g.Params, p);
        for (CKessaRandomVar& v : g.Params) {
            if (!reader_->ReadBounded(line) ||
                ScanValues(line, "%d %lg %lg %lg", &v.Distribution, &v.StdDev, &v.RelMin, &v.RelMax) != 4)
                return false;
            ReadIsOn(line, v);
        }
    }
    return true;
}

bool CKessaModel::ReadMcCorrelation() {
    std::string line;
    // There are as many lines as materials, but each line names its material by a 1-based number:
    // 2, 1, 0.5 sets Materials[1]. The lines may come in any order, and for a number given twice
    // the later line counts.
    for (int i = 0; i < GetMaterialCount(); ++i) {
        int m = 0, flag = 0;
        double value = 0.0;
        if (!reader_->ReadBounded(line) || ScanValues(line, "%d, %d, %lg", &m, &flag, &value) != 3) return false;
        if (m < 1 || m > GetMaterialCount()) return false;
        Materials[std::size_t(m - 1)].UseMcCorrelation = flag != 0;
        Materials[std::size_t(m - 1)].McCorrelation = value;
    }
    return true;
}

bool CKessaModel::ReadSupportBackAnalysis() {
    static const char* const kKeys[] = {"compute", "fs", "load elevation", "location x"};
    std::string line;
    int k = 0;
    // Works like ReadProbabilitySettings: a value that does not read ends the section with true.
    // compute is a flag and is handled apart, since the other three are reals.
    while ((k = ReadHeaderKey(kKeys, 4, line)) >= 0) {
        if (k == 0) {
            if (!GetKeyFlag(line, kKeys[0], BackAnalysisCompute)) break;
            continue;
        }
        double v = 0.0;
        if (!GetKeyDouble(line, kKeys[k], v)) break;
        (k == 1 ? BackAnalysisFs : k == 2 ? BackAnalysisLoadElevation : BackAnalysisLocationX) = v;
    }
    return true;
}

bool CKessaModel::ReadPiezoRandomVars() {
    std::string line;
    while (reader_->ReadWhole(line)) {
        CKessaRandomVar v;
        // The first line without an id ends the list. Entries are appended, so whatever
        // PiezoRandomVars held before stays in front of them.
        if (!GetKeyInt(line, "id", v.Id)) return true;
        bool on = false;
        // A missing is_on means off here, whereas ReadIsOn leaves the flag alone.
        v.IsOn = GetKeyFlag(line, "is_on", on) && on;
        v.SubId = -1;
        v.Mean = 0.0;
        std::string dist;
        // Cut at the first space, so that only the first word is looked up; a value without a
        // space is used whole. Without dist the distribution is 1.
        v.Distribution = GetKeyValue(line, "dist", dist) ? ParseDistributionName(dist.substr(0, dist.find(' '))) : 1;
        // A missing or unreadable number becomes 0. The second reset covers a conversion that has
        // written to out before failing.
        auto real = [&](const char* key, double& out) {
            std::string text;
            out = 0.0;
            if (GetKeyValue(line, key, text) && !ToDouble(text, out)) out = 0.0;
        };
        real("stddv", v.StdDev);
        real("rmin", v.RelMin);
        real("rmax", v.RelMax);
        PiezoRandomVars.push_back(v);
    }
    return true;
}

namespace {

// The position of a name is the code that gets stored, so a new name belongs at the end, and the
// count handed to CodeOf has to grow with it. chugh gives 1, original chugh 6.
const char* const kInterpolations[] = {"thin plate spline", "chugh",   "local thin plate", "tin triangulation",
                                       "inverse distance",  "linear by elevation", "original chugh"};
const char* const kSymbols[] = {"square", "triangle", "rhomb", "circle", "horz cross", "diag cross", "small square"};

int CodeOf(const std::string& value, const char* const* names, int count) {
    for (int i = 0; i < count; ++i)
        if (IEquals(value, names[i])) return i;
    return -1;
}

}  // namespace

bool CKessaModel::ReadDiscreteFunction(CKessaDiscreteFunction& f) {
    static const char* const kKeys[] = {"name",        "strength type", "interpolation",  "points",
                                        "symbol type", "fill interior", "color interior", "color exterior"};
    std::string line;
    int k = 0;
    // k is an index into kKeys, so the case numbers follow the order of that array. A key that
    // does not appear leaves its field as it was.
    while ((k = ReadHeaderKey(kKeys, 8, line)) >= 0) {
        std::string value;
        switch (k) {
        case 0:
            if (GetKeyValue(line, kKeys[0], value)) f.Name = value;
            break;
        case 1:
            if (!GetKeyValue(line, kKeys[1], value)) return false;
            if (IEquals(value, "drained")) f.StrengthType = 1;
            else if (IEquals(value, "undrained")) f.StrengthType = 0;
            else return false;
            break;
        case 2: {
            if (!GetKeyValue(line, kKeys[2], value)) return false;
            const int code = CodeOf(value, kInterpolations, 7);
            if (code < 0) return false;
            f.Interpolation = code;
            break;
        }
        case 3: {
            int m = 0;
            if (!GetKeyInt(line, kKeys[3], m) || m < 0 || m > Fits(kMaxListEntries)) return false;
            // Replaces the whole list, so points from an earlier read do not mix with the new
            // ones.
            f.Points.assign(std::size_t(m), CKessaDiscreteFunctionPoint());
            for (CKessaDiscreteFunctionPoint& p : f.Points) {
                if (!reader_->ReadWhole(line)) return false;
                auto real = [&](const char* key, double& out) {
                    std::string text;
                    return GetKeyValue(line, key, text) && ToDouble(text, out);
                };
                // A readable phi is enough for the line to pass; a missing x, y or coh leaves that
                // field at its default.
                real("x", p.X);
                real("y", p.Y);
                real("coh", p.Cohesion);
                if (!real("phi", p.Phi)) return false;
            }
            break;
        }
        case 4: {
            const int code = GetKeyValue(line, kKeys[4], value) ? CodeOf(value, kSymbols, 7) : -1;
            if (code < 0) {
                // Falls back to 0, the square, before the section fails.
                f.SymbolType = 0;
                return false;
            }
            f.SymbolType = code;
            break;
        }
        case 5:
            if (!GetKeyFlag(line, kKeys[5], f.FillInterior)) return false;
            break;
        default: {
            unsigned& colour = k == 6 ? f.InteriorColour : f.ExteriorColour;
            // Starts from the present colour, so a part that does not read keeps its old value,
            // and the result is stored even when false follows. Red is the lowest byte: 255, 128,
            // 0 gives 255 + 256 * 128 = 33023. Parts are cut to 8 bits, so 256 becomes 0.
            unsigned parts[3] = {colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF};
            const char* keys[3] = {"r", "g", "b"};
            bool ok = true;
            for (int i = 0; i < 3; ++i) {
                std::string text;
                int v = 0;
                if (GetKeyValue(line, keys[i], text) && ToInt(text, v)) parts[i] = unsigned(v) & 0xFF;
                else ok = false;
            }
            colour = parts[0] + 256 * parts[1] + 65536 * parts[2];
            if (!ok) return false;
            break;
        }
        }
    }
    return true;
}

bool CKessaModel::ReadDiscreteFunctions() {
    std::string line;
    int n = 0;
    if (!reader_->ReadWhole(line) || !GetKeyInt(line, "num", n) || n < 0 || n > Fits(kMaxRecords)) return false;
    Resize(DiscreteFunctions, n);
    while (reader_->ReadWhole(line)) {
        // A view into line, good only until the next read.
        std::string_view t = TrimBoth(line);
        while (!t.empty() && t.back() == ':') t.remove_suffix(1);
        if (t.empty()) continue;
        if (IEquals(t, "end discrete strength fns")) return true;
        int k = 0;
        const std::string lower = Lower(t);
        std::size_t pos = 12;
        // Accepts just the heading with a number from 1 to n. For discrete fn 3: the colon is
        // already gone, ScanInt starts at position 12, behind the prefix, and gives 3. The
        // comparison with to_string turns down spellings such as 03. Other lines are passed over.
        if (lower.compare(0, 12, "discrete fn ") == 0 && ScanInt(lower, pos, k) && pos == lower.size() && k >= 1 &&
            k <= n && lower == "discrete fn " + std::to_string(k)) {
            // The number in the heading picks the entry, not its place in the file, so functions
            // may come in any order.
            if (!ReadDiscreteFunction(DiscreteFunctions[std::size_t(k - 1)])) return false;
        }
    }
    return true;
}

bool CKessaModel::ReadGeometryInfo() {
    std::string line;
    bool have = false;
    SkipCommentLines(line, have);
    if (!have) return true;
    bool start_new = true;
    int row = 0;
    while (true) {
        int kind = 0, end = 0, e = 0, a = 0, b = 0;
        double x = 0.0, y = 0.0;
        // The first line that does not give all seven values, or whose e is out of range, ends the
        // section; the items read so far are kept.
        if (ScanValues(line, "%d%d%lg,%lg%d%d%d", &kind, &end, &x, &y, &e, &a, &b) != 7 || e < 0 ||
            e > kMaxListEntries)
            return true;
        // An item opens at the first line and again after a line whose end is not 0. Its Kind
        // comes from that opening line; the kind on its further lines is not used.
        if (start_new) {
            CKessaGeometryItem item;
            item.Kind = kind;
            GeometryInfo.push_back(std::move(item));
            row = 0;
        }
        // Fetched again on each pass, because push_back may move the items in memory.
        CKessaGeometryItem& item = GeometryInfo.back();
        CKessaGeometryVertex v;
        // Row counts the main lines from 1 within each item; extra vertices get none. If the first
        // line has e = 2, two extra vertices follow it in the list, and the next main line is Row
        // 2.
        v.Row = ++row;
        v.ExtraCount = e;
        v.FlagA = a != 0;
        v.FlagB = b != 0;
        v.VertexNumber = FindVertex(x, y);
        v.X = x, v.Y = y;
        item.Vertices.push_back(v);
        for (int i = 0; i < e; ++i) {
            if (!reader_->ReadBounded(line)) return true;
            CKessaGeometryVertex extra;
            ScanValues(line, "%lg,%lg", &extra.X, &extra.Y);
            extra.VertexNumber = FindVertex(extra.X, extra.Y);
            item.Vertices.push_back(extra);
        }
        // Set after the extra lines, which still belong to the item that ends here.
        start_new = end != 0;
        if (!reader_->ReadBounded(line)) return true;
    }
}
