/*
 * Reads the material, strength function, user function and anchor blocks of a Kessa file into the
 * model's tables. The read methods take lines from the shared reader_ with ReadBounded, pick out
 * values by their "key:" tokens and, where a block has no count, stop at the first line that does
 * not fit, which is then consumed. Two key tables drive the longest lines, mapping a key to a
 * field and its form. Materials and AnchorTypes are filled by position and must already have their
 * size. ReadAnchors needs the anchor types read first, as it ends by converting old-style ones.
 */
#include <cstdio>

#include "io/exchange/kessa/kessa_line_reader.h"
#include "io/exchange/kessa/kessa_model.h"
#include "io/exchange/kessa/kessa_section_text.h"

using namespace kessa_text;

namespace {

// How a key's text is stored. kNonZero and kIsOne both fill a bool, but 2 is true for the first
// and false for the second; kCut stores a double and also sets CohesionCutoffGiven.
enum class Form { kDouble, kInt, kNonZero, kIsOne, kCut };

// One key of a material line. field returns an untyped address, so form has to agree with the
// member's type: kInt on a double member would write an int over part of it.
struct MaterialKey {
    const char* key;
    Form form;
    void* (*field)(CKessaMaterial&);
};

// A lambda without captures converts to the plain function pointer in the table. The & applies to
// the whole member path, so nested members such as Hydraulic.ratio work too.
#define KESSA_FIELD(expr) [](CKessaMaterial& m) -> void* { return &m.expr; }

// In this order, so that of two keys of one field the later wins.
const MaterialKey kMaterialKeys[] = {
    {"type:", Form::kInt, KESSA_FIELD(StrengthType)},
    {"water:", Form::kDouble, KESSA_FIELD(Water)},
    {"discretefn:", Form::kInt, KESSA_FIELD(DiscreteFunction)},
    {"hutype:", Form::kInt, KESSA_FIELD(HuType)},
    {"piezo:", Form::kInt, KESSA_FIELD(Piezo)},
    {"wtable:", Form::kInt, KESSA_FIELD(Wtable)},
    {"c:", Form::kDouble, KESSA_FIELD(C)},
    {"phi:", Form::kDouble, KESSA_FIELD(Phi)},
    {"c2:", Form::kDouble, KESSA_FIELD(C2)},
    {"phi2:", Form::kDouble, KESSA_FIELD(Phi2)},
    {"ang:", Form::kDouble, KESSA_FIELD(Angle)},
    {"mb:", Form::kDouble, KESSA_FIELD(Mb)},
    {"s:", Form::kDouble, KESSA_FIELD(S)},
    {"a:", Form::kDouble, KESSA_FIELD(A)},
    {"sigc:", Form::kDouble, KESSA_FIELD(Sigc)},
    {"uw:", Form::kDouble, KESSA_FIELD(UnitWeight)},
    {"uwbwt:", Form::kDouble, KESSA_FIELD(UnitWeightBelowWater)},
    {"gamma:", Form::kDouble, KESSA_FIELD(UnitWeight)},
    {"ctype:", Form::kInt, KESSA_FIELD(CohesionType)},
    {"cdatum:", Form::kDouble, KESSA_FIELD(CohesionDatum)},
    {"dc:", Form::kDouble, KESSA_FIELD(CohesionChange)},
    {"ccut:", Form::kCut, KESSA_FIELD(CohesionCutoff)},
    {"tsratio:", Form::kDouble, KESSA_FIELD(TensileStrengthRatio)},
    {"jrc:", Form::kDouble, KESSA_FIELD(Jrc)},
    {"jcs:", Form::kDouble, KESSA_FIELD(Jcs)},
    {"phibase:", Form::kDouble, KESSA_FIELD(PhiBase)},
    {"vd:", Form::kNonZero, KESSA_FIELD(Vd)},
    {"Cu:", Form::kDouble, KESSA_FIELD(P3)},
    {"cCu:", Form::kDouble, KESSA_FIELD(P7)},
    {"dphi:", Form::kDouble, KESSA_FIELD(P12)},
    {"p1:", Form::kInt, KESSA_FIELD(P1)},
    {"p2:", Form::kInt, KESSA_FIELD(P2)},
    {"p3:", Form::kDouble, KESSA_FIELD(P3)},
    {"p4:", Form::kDouble, KESSA_FIELD(P4)},
    {"p5:", Form::kDouble, KESSA_FIELD(P5)},
    {"p6:", Form::kDouble, KESSA_FIELD(P6)},
    {"p7:", Form::kDouble, KESSA_FIELD(P7)},
    {"p8:", Form::kDouble, KESSA_FIELD(P8)},
    {"p9:", Form::kNonZero, KESSA_FIELD(P9)},
    {"p10:", Form::kDouble, KESSA_FIELD(P10)},
    {"p11:", Form::kDouble, KESSA_FIELD(P11)},
    {"p12:", Form::kDouble, KESSA_FIELD(P12)},
    {"pca:", Form::kDouble, KESSA_FIELD(PowerA)},
    {"pcb:", Form::kDouble, KESSA_FIELD(PowerB)},
    {"pcc:", Form::kDouble, KESSA_FIELD(PowerC)},
    {"pcd:", Form::kDouble, KESSA_FIELD(PowerD)},
    {"wav:", Form::kDouble, KESSA_FIELD(Wav)},
    {"hypc:", Form::kDouble, KESSA_FIELD(HypC)},
    {"hypphi:", Form::kDouble, KESSA_FIELD(HypPhi)},
    {"gw_phi_b:", Form::kDouble, KESSA_FIELD(GwPhiB)},
    {"gw_aev:", Form::kDouble, KESSA_FIELD(GwAev)},
    {"gw_mode:", Form::kInt, KESSA_FIELD(Hydraulic.model)},
    {"gw_user_index:", Form::kInt, KESSA_FIELD(Hydraulic.function_index)},
    {"gw_k_ratio:", Form::kDouble, KESSA_FIELD(Hydraulic.ratio)},
    {"gw_k_angle:", Form::kDouble, KESSA_FIELD(Hydraulic.angle)},
    {"gw_ks:", Form::kDouble, KESSA_FIELD(Hydraulic.ks)},
    {"A:", Form::kDouble, KESSA_FIELD(Hydraulic.fredlund_a)},
    {"B:", Form::kDouble, KESSA_FIELD(Hydraulic.fredlund_b)},
    {"C:", Form::kDouble, KESSA_FIELD(Hydraulic.fredlund_c)},
    {"alpha:", Form::kDouble, KESSA_FIELD(Hydraulic.van_genuchten_alpha)},
    {"n:", Form::kDouble, KESSA_FIELD(Hydraulic.van_genuchten_n)},
    {"m:", Form::kDouble, KESSA_FIELD(Hydraulic.van_genuchten_m)},
    {"m_calculated:", Form::kNonZero, KESSA_FIELD(Hydraulic.user_m)},
    {"lambda:", Form::kDouble, KESSA_FIELD(Hydraulic.brooks_corey_lambda)},
    {"hb:", Form::kDouble, KESSA_FIELD(Hydraulic.brooks_corey_hb)},
    {"gardner_a:", Form::kDouble, KESSA_FIELD(Hydraulic.gardner_a)},
    {"garnder_n:", Form::kDouble, KESSA_FIELD(Hydraulic.gardner_n)},  // spelled so in the files
    {"withru:", Form::kDouble, KESSA_FIELD(WithRu)},
    {"stg2:", Form::kIsOne, KESSA_FIELD(Stage2)},
    {"bbar:", Form::kDouble, KESSA_FIELD(Bbar)},
};

#undef KESSA_FIELD

struct AnchorKey {
    const char* key;
    bool is_double;
    void* (*field)(CKessaAnchorType&);
};

#define KESSA_FIELD(expr) [](CKessaAnchorType& a) -> void* { return &a.expr; }

const AnchorKey kAnchorKeys[] = {
    {"type:", false, KESSA_FIELD(SupportType)},        {"load:", true, KESSA_FIELD(Load)},
    {"btype:", false, KESSA_FIELD(BondType)},          {"bond:", true, KESSA_FIELD(Bond)},
    {"prop:", false, KESSA_FIELD(Prop)},               {"cap:", true, KESSA_FIELD(Capacity)},
    {"bs:", true, KESSA_FIELD(BondStrength)},          {"sp:", true, KESSA_FIELD(Spacing)},
    {"fa:", false, KESSA_FIELD(ForceApplication)},     {"pc:", true, KESSA_FIELD(PlateCapacity)},
    {"bt:", false, KESSA_FIELD(BondTypeCode)},         {"bl:", true, KESSA_FIELD(BondLength)},
    {"bst:", false, KESSA_FIELD(BondStrengthType)},    {"ts:", true, KESSA_FIELD(TensileStrength)},
    {"fo_flag:", false, KESSA_FIELD(ForceOrientation)}, {"fo_ang:", true, KESSA_FIELD(ForceAngle)},
    {"anch:", false, KESSA_FIELD(Anchorage)},          {"po_type:", false, KESSA_FIELD(PulloutType)},
    {"po_adh:", true, KESSA_FIELD(PulloutAdhesion)},   {"po_fric:", true, KESSA_FIELD(PulloutFriction)},
    {"cov_perc:", true, KESSA_FIELD(CoveragePercent)}, {"ss_mod:", false, KESSA_FIELD(ShearModel)},
    {"mpss:", true, KESSA_FIELD(MaxPulloutShear)},     {"g_diam:", true, KESSA_FIELD(GroutDiameter)},
    {"udfo_flag:", false, KESSA_FIELD(UserForceFlag)}, {"udfo_ang:", true, KESSA_FIELD(UserForceAngle)},
};

#undef KESSA_FIELD

// The head line of a strength or user function: its type, point count and
// the name at the line's end.
bool FunctionHead(const std::string& line, int& type, int& num) {
    // All three parts must be there; a line missing one is how the callers notice the end of their
    // block. The count is read against kMaxListEntries, since it decides how many lines are read
    // next.
    return Has(line, "name:") && TokenInt(line, "type:", type) == Token::kRead &&
           TokenCount(line, "num:", CKessaModel::kMaxListEntries, num);
}

std::string Numbered(const char* form, int n) {
    char text[32];
    std::snprintf(text, sizeof text, form, n);
    return text;
}

}  // namespace

// Reads one line per material in table order, then settles the fields that depend on the type. A
// line without a known key or a name ends the block early, and the materials after it are not
// read. A value that does not parse fails the whole read.
bool CKessaModel::ReadMaterialTypes() {
    std::string line;
    if (!FindLine("material types", line)) return false;
    int i = 0;
    for (; i < GetMaterialCount(); ++i) {
        if (!reader_->ReadBounded(line)) return fail("the file ends inside the \"material types\" block", false);
        CKessaMaterial& m = Materials[std::size_t(i)];
        bool any = false;
        // The type is reset first, so a line without "type:" reads as type 0 whatever the record
        // held before.
        if (!Has(line, "type:")) m.StrengthType = 0;
        // The keys are tried in table order, not in line order: with both "uw:" and "gamma:" in a
        // line, "gamma:" sets UnitWeight wherever it stands.
        for (const MaterialKey& k : kMaterialKeys) {
            std::string text;
            if (!GetTokenAfter(k.key, line, text)) continue;
            any = true;
            void* field = k.field(m);
            bool ok = false;
            if (k.form == Form::kDouble || k.form == Form::kCut) {
                double v = 0.0;
                ok = ToDouble(text, v);
                if (ok) *static_cast<double*>(field) = v;
                if (ok && k.form == Form::kCut) m.CohesionCutoffGiven = true;
            } else {
                int v = 0;
                ok = ToInt(text, v);
                if (ok && k.form == Form::kInt) *static_cast<int*>(field) = v;
                if (ok && k.form == Form::kNonZero) *static_cast<bool*>(field) = v != 0;
                if (ok && k.form == Form::kIsOne) *static_cast<bool*>(field) = v == 1;
            }
            if (!ok) return fail(std::string("the value of \"") + k.key + "\" is not a number");
        }
        if (Has(line, "name:")) {
            // A name alone also counts as a material line. The importer looks the strength
            // function up by this name for types 5 and 6.
            m.StrengthFunctionName = NameAtEnd(line);
            any = true;
        }
        if (!any) break;
    }
    // Runs over the whole table, including materials the block did not reach. Type 0 gets its
    // first strength copied to the second; type 1 has no friction, and clearing Piezo keeps a
    // piezometric line from being assigned to it on import.
    for (CKessaMaterial& m : Materials) {
        if (m.StrengthType == 0) {
            m.C2 = m.C;
            m.Phi2 = m.Phi;
            m.Angle = 0.0;
        } else if (m.StrengthType == 1) {
            m.Phi = m.Phi2 = 0.0;
            m.C2 = m.C;
            m.Angle = 0.0;
            m.Piezo = 0;
        }
    }
    return true;
}

namespace {

// One record's name and colour from a "material properties" line; false at
// an empty line, which ends the records of its table.
template <typename Record>
bool ReadNameAndColour(const std::string& line, Record& r, int number, const char* form, long* hatch) {
    // The name is whatever stands before "red:", so "Sandy clay red:" gives "Sandy clay"; without
    // "red:" the whole trimmed line is the name. A missing colour leaves the old value, and a
    // missing name becomes a numbered one.
    const std::string_view trimmed = TrimBoth(line);
    const std::size_t red = line.find("red:");
    if (red != std::string::npos) {
        int v = 0;
        if (TokenInt(line, "red:", v) == Token::kRead) r.Red = v;
        if (TokenInt(line, "green:", v) == Token::kRead) r.Green = v;
        if (TokenInt(line, "blue:", v) == Token::kRead) r.Blue = v;
        long h = 0;
        if (hatch != nullptr && TokenLong(line, "hatch:", h) == Token::kRead) *hatch = h;
        r.Name = std::string(TrimBoth(std::string_view(line).substr(0, red)));
        if (r.Name.empty()) r.Name = Numbered(form, number);
        return true;
    }
    if (trimmed.empty()) {
        r.Name = Numbered(form, number);
        return false;
    }
    r.Name = std::string(trimmed);
    return true;
}

}  // namespace

// Materials come first and anchor types follow on the very next line. An empty line that ends the
// materials early is consumed by the first loop; a full set of materials has no separator after
// it.
bool CKessaModel::ReadMaterialProperties() {
    std::string line;
    for (int i = 0; i < GetMaterialCount(); ++i) {
        if (!reader_->ReadBounded(line)) return false;
        CKessaMaterial& m = Materials[std::size_t(i)];
        if (!ReadNameAndColour(line, m, i + 1, "Material %d", &m.Hatch)) break;
    }
    for (int i = 0; i < GetAnchorTypeCount(); ++i) {
        if (!reader_->ReadBounded(line)) return false;
        if (!ReadNameAndColour(line, AnchorTypes[std::size_t(i)], i + 1, "Anchor %d", nullptr)) break;
    }
    return true;
}

// Expects as many lines as there are materials, each naming its material by a 1-based num, so they
// may come in any order. A line without num fails the read.
bool CKessaModel::ReadMaterialGenHoekBrown() {
    std::string line;
    for (int i = 0; i < GetMaterialCount(); ++i) {
        if (!reader_->ReadBounded(line)) return false;
        int num = 0;
        if (TokenInt(line, "num:", num) != Token::kRead) return false;
        if (num < 1 || num > GetMaterialCount()) {
            ++skipped_entries_;
            continue;
        }
        CKessaMaterial& m = Materials[std::size_t(num - 1)];
        TokenDouble(line, "gsi:", m.Gsi);
        TokenDouble(line, "mi:", m.Mi);
        TokenDouble(line, "disturbance:", m.Disturbance);
        TokenInt(line, "use_as_random:", m.UseAsRandom);
    }
    return true;
}

bool CKessaModel::ReadStrengthFunctions() {
    std::string line;
    while (true) {
        if (!reader_->ReadBounded(line)) return false;
        int type = 0, num = 0;
        if (!FunctionHead(line, type, num)) return true;
        CKessaStrengthFunction f;
        f.Name = NameAtEnd(line);
        f.Type = type;
        // Stored before its points, so a function cut short keeps those already read. The
        // reference below holds as long as nothing is added to StrengthFunctions while the points
        // come in.
        StrengthFunctions.push_back(std::move(f));
        std::vector<double>& values = StrengthFunctions.back().Values;
        for (int i = 0; i < num; ++i) {
            if (!reader_->ReadBounded(line)) return false;
            double a = 0.0, b = 0.0, c = 0.0;
            // Type 5 stores pairs and type 6 triples in one flat list, which the importer divides
            // by 2 or 3 again: three type 6 points make nine values. Point lines of other types
            // are read and dropped, to keep the position right.
            if (type == 5) {
                if (TokenDouble(line, "n:", a) != Token::kRead || TokenDouble(line, "s:", b) != Token::kRead)
                    return true;
                values.insert(values.end(), {a, b});
            } else if (type == 6) {
                if (TokenDouble(line, "ang:", a) != Token::kRead || TokenDouble(line, "c:", b) != Token::kRead ||
                    TokenDouble(line, "phi:", c) != Token::kRead)
                    return true;
                values.insert(values.end(), {a, b, c});
            }
        }
    }
}

// The value arrays grow with the lines read rather than from the count, so
// that a count in the file sizes nothing; a function cut short keeps the
// points it has, and its count says how many.
bool CKessaModel::ReadUserFunctions(std::vector<CKessaUserFunction>& table, const char* first, const char* second,
                                    bool support) {
    std::string line;
    while (true) {
        if (!reader_->ReadBounded(line)) return false;
        int type = 0, num = 0;
        if (!FunctionHead(line, type, num)) return true;
        CKessaUserFunction f;
        f.Name = NameAtEnd(line);
        f.Type = type;
        table.push_back(std::move(f));
        CKessaUserFunction& added = table.back();
        for (int i = 0; i < num; ++i) {
            const bool got = reader_->ReadBounded(line);
            double a = 0.0, b = 0.0;
            // Support functions of a type other than 7 take any line as a point without parsing it
            // and store 0 for both values.
            const bool values = got && ((support && type != 7) ||
                                        (TokenDouble(line, first, a) == Token::kRead &&
                                         TokenDouble(line, second, b) == Token::kRead));
            if (values) {
                added.First.push_back(a);
                added.Second.push_back(b);
            }
            added.PointCount = int(added.First.size());
            if (!got) return false;
            if (!values) return true;
        }
    }
}

bool CKessaModel::ReadUserWaterFunctions() {
    // The head goes to First and the permeability to Second, the order ConvertMaterials relies on
    // when it turns them into points.
    return ReadUserFunctions(UserWaterFunctions, "head:", "permeability:", false);
}

bool CKessaModel::ReadUserSupportFunctions() {
    return ReadUserFunctions(UserSupportFunctions, "distance:", "capacity:", true);
}

// The text before the "=" names the type, so anchor3 fills AnchorTypes[2]. The first line of
// another kind ends the block; a number outside the table is counted and skipped, while a value
// that does not parse fails the read.
bool CKessaModel::ReadAnchorTypes() {
    std::string line;
    while (true) {
        if (!reader_->ReadBounded(line)) return false;
        int n = 0;
        const std::size_t eq = line.find('=');
        if (!WordNumber(std::string_view(line).substr(0, eq), "anchor", n)) return true;
        if (n < 1 || n > GetAnchorTypeCount()) {
            ++skipped_entries_;
            continue;
        }
        CKessaAnchorType& a = AnchorTypes[std::size_t(n - 1)];
        for (const AnchorKey& k : kAnchorKeys) {
            std::string text;
            if (!GetTokenAfter(k.key, line, text)) continue;
            bool ok = false;
            if (k.is_double) {
                double v = 0.0;
                ok = ToDouble(text, v);
                if (ok) *static_cast<double*>(k.field(a)) = v;
            } else {
                int v = 0;
                ok = ToInt(text, v);
                if (ok) *static_cast<int*>(k.field(a)) = v;
            }
            if (!ok) return false;
        }
        if (Has(line, "name:")) a.TypeName = NameAtEnd(line);
    }
}

bool CKessaModel::ReadAnchors() {
    std::string line;
    // Carried from anchor to anchor: after anchor4, a material text without a number also gives
    // type 4. Before any number is met the type is 1.
    int type = 1;
    while (true) {
        if (!reader_->ReadBounded(line)) return false;
        CKessaAnchor a;
        std::string material;
        const Token t[4] = {TokenDouble(line, "x1:", a.X1), TokenDouble(line, "y1:", a.Y1),
                            TokenDouble(line, "x2:", a.X2), TokenDouble(line, "y2:", a.Y2)};
        const bool has_material = GetTokenAfter("material:", line, material);
        bool complete = has_material;
        // A malformed coordinate is an error, a missing one the end of the block.
        for (Token x : t) {
            if (x == Token::kBad) return false;
            complete = complete && x == Token::kRead;
        }
        if (!complete) break;
        int n = 0;
        if (WordNumber(material, "anchor", n)) type = n;
        a.TypeNumber = type;
        a.GroupId = -1;
        a.IndexInGroup = -1;
        TokenInt(line, "group_id:", a.GroupId);
        TokenInt(line, "index_in_group:", a.IndexInGroup);
        // Anchors of no length are dropped, but the type number they carried still counts for the
        // next one.
        if (a.X1 == a.X2 && a.Y1 == a.Y2) continue;
        Anchors.push_back(a);
    }
    // Works on the support types as they stand now, so the anchor types must have been read by
    // this point.
    ConvertOldAnchors();
    return true;
}

// Kind 0 fills BondStrengths with one value per line, kind 1 PulloutStrengths with two. An anchor
// line sets the type for the soil lines after it, until the next anchor line.
bool CKessaModel::ReadSoilStrengths(int kind) {
    std::string line;
    if (!reader_->ReadBounded(line)) return false;
    auto number_after = [](const std::string& text, const char* word, int& n) {
        const std::size_t at = text.find(word);
        if (at == std::string::npos) return false;
        std::size_t pos = at + std::char_traits<char>::length(word);
        return ScanInt(text, pos, n);
    };
    int anchor = 0;
    if (!number_after(line, "anchor", anchor)) return true;
    std::vector<CKessaAnchorSoilStrength>& table = kind == 0 ? BondStrengths : PulloutStrengths;
    while (true) {
        if (!reader_->ReadBounded(line)) return false;
        int soil = 0, n = 0;
        if (number_after(line, "soil", soil)) {
            CKessaAnchorSoilStrength s;
            s.Kind = kind;
            // Numbers below 1 name nothing (and INT_MIN - 1 would overflow).
            s.AnchorTypeIndex = anchor >= 1 ? anchor - 1 : -1;
            s.SoilIndex = soil >= 1 ? soil - 1 : -1;
            const std::size_t eq = line.find('=');
            const std::string_view values = eq == std::string::npos ? std::string_view() : std::string_view(line).substr(eq + 1);
            if (kind == 0)
                ScanValues(values, "%lg", &s.Bond);
            else
                ScanValues(values, "%lg %lg", &s.Pullout1, &s.Pullout2);
            table.push_back(s);
        } else if (number_after(line, "anchor", n)) {
            anchor = n;
        } else {
            return true;
        }
    }
}

bool CKessaModel::ReadBondStrengths() { return ReadSoilStrengths(0); }
bool CKessaModel::ReadPulloutStrengths() { return ReadSoilStrengths(1); }

// Old-style types (support type 0) are decided before the walk, so that
// every anchor of such a type is converted alike; the type's fields are set
// by the first anchor met, from the last.
bool CKessaModel::ConvertOldAnchors() {
    std::vector<char> old_style(AnchorTypes.size(), 0);
    std::vector<char> set(AnchorTypes.size(), 0);
    // Taken before any change, because the walk sets SupportType on the first anchor and the
    // others of that type must still count as old-style.
    for (std::size_t t = 0; t < AnchorTypes.size(); ++t) old_style[t] = AnchorTypes[t].SupportType == 0;
    // Going backwards lets an anchor be erased without moving those still to be visited.
    for (std::size_t i = Anchors.size(); i-- > 0;) {
        CKessaAnchor& a = Anchors[i];
        if (a.TypeNumber < 1 || a.TypeNumber > GetAnchorTypeCount()) continue;
        const int t = a.TypeNumber - 1;
        if (!old_style[std::size_t(t)]) continue;
        CKessaAnchorType& type = AnchorTypes[std::size_t(t)];
        const double dxl = a.X2 - a.X1, dyl = a.Y2 - a.Y1;
        const double length = std::sqrt(dxl * dxl + dyl * dyl);
        double dx = 0.0, dy = 0.0;
        if (length > 0.0) dx = dxl / length, dy = dyl / length;
        double b = type.Bond;
        // Bond type 1 gives the bonded length as a percentage of the anchor: 25 on a length of 8
        // is 2, and 100 or more is the full length. Otherwise Bond is the length itself. A
        // negative one counts as 0 either way.
        if (type.BondType == 1) b = b <= 0.0 ? 0.0 : b >= 100.0 ? length : length * b * 0.01;
        if (b <= 0.0) b = 0.0;
        const bool first = !set[std::size_t(t)];
        // With Prop set and a bonded part, the anchor keeps its full length and the type becomes
        // support type 2. The load is spread over the bonded length, so a load of 100 over 4 gives
        // a bond strength of 25.
        if (type.Prop != 0 && b > 0.0) {
            if (first) {
                set[std::size_t(t)] = 1;
                type.SupportType = 2;
                type.Capacity = type.PlateCapacity = type.Load;
                type.BondStrength = type.Load / b;
                type.BondTypeCode = type.BondType;
                type.BondLength = type.Bond;
                type.Spacing = 1.0;
                type.ForceApplication = 0;
            }
            continue;
        }
        // With Prop 0 only the unbonded part remains: length 10 with 4 bonded leaves 6, and the
        // second end moves back along the anchor to that distance. When nothing is left over, the
        // anchor is removed.
        const double f = type.Prop == 0 && b > 0.0 ? length - b : length;
        if (f > 0.0) {
            if (b > 0.0) {
                a.X2 = a.X1 + f * dx;
                a.Y2 = a.Y1 + f * dy;
            }
            if (first) {
                set[std::size_t(t)] = 1;
                type.SupportType = 1;
                type.Capacity = type.Load;
                type.Spacing = 1.0;
                type.ForceApplication = 0;
            }
        } else {
            Anchors.erase(Anchors.begin() + std::ptrdiff_t(i));
        }
    }
    // Support type 0 remains only where no anchor settled the type, because none used it or all
    // were removed. Such types get a full set of fixed values, so that no type leaves here with
    // support type 0.
    for (CKessaAnchorType& type : AnchorTypes)
        if (type.SupportType == 0) {
            type.SupportType = 1;
            type.Load = 100.0;
            type.BondType = 0;
            type.Bond = 0.0;
            type.Prop = 1;
            type.Spacing = 1.0;
            type.ForceApplication = 0;
            type.Capacity = 100.0;
            type.BondStrength = 50.0;
            type.PlateCapacity = 100.0;
            type.BondStrengthType = 0;
            type.BondTypeCode = 1;
            type.BondLength = 10.0;
        }
    return true;
}
