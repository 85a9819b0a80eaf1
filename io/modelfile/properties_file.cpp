/*
 * Reads a properties text file of material, bolt, liner and joint blocks into the caller's
 * property tables. Open takes the file, then ReadProperties checks the header and version and
 * walks the four groups in file order, parsing the groups asked for and stepping over the lines of
 * the others. Parsing goes through one LineReader, which counts lines and throws a ReadError that
 * ReadProperties turns into error_ and false. Records are filled as copies and moved back only
 * after the last block, so a failed read leaves the tables as they were. ReadProperties does not
 * rewind the file, so each call needs an Open before it.
 */
#include "io/modelfile/properties_file.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

#include "io/modelfile/text_scan.h"
#include "model/objects/settings/property_tables.h"
#include "plat/text.h"

namespace {

// Lines per block of each group.
constexpr int kMaterialLines = 9;
// Each count equals the lines that the group's Read function consumes, since a block is either
// parsed or skipped by this number. A bolt has its name, type, two lines of numbers and the face
// plates: 5. If the two differ, every block after a skipped one is read from the wrong line.
constexpr int kBoltLines = 5;
constexpr int kLinerLines = 8;
constexpr int kJointLines = 7;

// Thrown by LineReader::Fail and caught in ReadProperties, so it does not leave this file.
struct ReadError {
    std::string message;
};

// The file's lines with their numbers; every failure names the line.
class LineReader {
public:
    LineReader(GKT_TextFile& file, std::string file_name) : file_(file), file_name_(std::move(file_name)) {}

    // The next line, or the error "expected <what>, found the end of the file".
    const std::string& Next(const std::string& what) {
        ++number_;
        if (!file_.read_line(line_)) Fail("expected " + what + ", found the end of the file");
        // A carriage return inside a line (its end's is gone) would split a
        // number in two, or stay in a name that is one line of a model file.
        if (line_.find('\r') != std::string::npos) Fail("expected " + what + ", found a carriage return inside the line");
        return line_;
    }
    void Skip(int lines, const std::string& what) {
        for (int i = 0; i < lines; ++i) Next(what);
    }

    // count finite numbers at the start of the next line.
    std::vector<double> Numbers(int count, const std::string& what) {
        // The scan works on the current line, so it has to be finished before Next is called
        // again.
        CTextScan scan(Next(what));
        std::vector<double> values;
        values.reserve(std::size_t(count));
        for (int i = 0; i < count; ++i) {
            double v = 0.0;
            const std::string word(scan.NextWord());
            // The word is taken before the parse so that the message can quote it. An empty word
            // means the line ran out, and the message then gives the count reached: "expected 4
            // numbers (...), found 3".
            if (!scan.Number(v)) Fail(Found(plat::format_c("%d numbers (%s)", count, what.c_str()), i, word));
            // Keeps infinities and NaN out of the records.
            if (!std::isfinite(v)) Fail("expected a finite number, found \"" + word + "\"");
            values.push_back(v);
        }
        return values;
    }
    // The integers at the start of the next line, at least min_count of them
    // and at most max_count.
    std::vector<int> Integers(int min_count, int max_count, const std::string& what) {
        CTextScan scan(Next(what));
        std::vector<int> values;
        for (int i = 0; i < max_count; ++i) {
            int v = 0;
            const std::string word(scan.NextWord());
            if (!scan.Integer(v)) {
                // Past min_count, a word that is no integer ends the list without an error. With
                // limits 3 and 4, the line "1 2 1 abc" gives three values, and the caller tells
                // from the size that the fourth is absent.
                if (i < min_count) Fail(Found(plat::format_c("%d integers (%s)", min_count, what.c_str()), i, word));
                break;
            }
            values.push_back(v);
        }
        return values;
    }
    // A code read from the file: refused outside first..last.
    int Code(int value, int first, int last, const char* name) {
        // Fail names the line read last, so a code has to be checked before the next line is read.
        if (value < first || value > last)
            Fail(plat::format_c("expected %s of %d to %d, found %d", name, first, last, value));
        return value;
    }

    [[noreturn]] void Fail(const std::string& message) const {
        throw ReadError{plat::format_c("%s, line %d: ", file_name_.c_str(), number_) + message};
    }

private:
    static std::string Found(const std::string& expected, int got, const std::string& word) {
        if (word.empty()) return "expected " + expected + ", found " + std::to_string(got);
        return "expected " + expected + ", found \"" + word + "\"";
    }

    // Borrowed, not owned: the file must outlive the reader, and reading moves its position.
    GKT_TextFile& file_;
    std::string file_name_;
    std::string line_;
    int number_ = 0;
};

// Turns the 0-based index into the number shown in messages: index 0 of "material" gives "material
// 1".
std::string Ordinal(const char* kind, int i) { return plat::format_c("%s %d", kind, i + 1); }

// The old coding of the initial element loading, the optional fourth number
// of a material's type line.
int LoadingFromOldCode(const std::vector<int>& codes) {
    // No fourth number means both loadings, the same as a number outside 0 to 2.
    if (codes.size() < 4) return CMaterialProperties::kLoadingFieldStressAndBodyForce;
    switch (codes[3]) {
    case 0: return CMaterialProperties::kLoadingNone;
    case 1: return CMaterialProperties::kLoadingFieldStress;
    case 2: return CMaterialProperties::kLoadingBodyForce;
    default: return CMaterialProperties::kLoadingFieldStressAndBodyForce;
    }
}

void ReadMaterial(LineReader& in, CMaterialProperties& m, int i) {
    const std::string who = Ordinal("material", i);
    m.name = in.Next("the name of " + who);
    const std::vector<int> codes = in.Integers(3, 4, "the elastic type, material type and criterion of " + who);
    // The file counts these codes from 1 and the record from 0, so a type of 1 to 3 is stored as 0
    // to 2. They are stored before IsIsotropic() is asked about the record below.
    m.elastic_type = in.Code(codes[0], 1, 3, "an elastic type") - 1;
    m.material_type = in.Code(codes[1], 1, 2, "a material type") - 1;
    m.failure_criterion = in.Code(codes[2], 1, 6, "a failure criterion") - 1;
    m.initial_loading = LoadingFromOldCode(codes);
    in.Skip(3, "the lines of " + who);

    const std::vector<double> elastic = in.Numbers(4, "the moduli of " + who);
    // The second number goes to youngs_modulus for an isotropic material and to e1 otherwise; the
    // field not chosen keeps the value it had in the table. The first Poisson's ratio is split in
    // the same way.
    m.unit_weight = elastic[0];
    (m.IsIsotropic() ? m.youngs_modulus : m.e1) = elastic[1];
    m.e2 = elastic[2];
    m.ez = elastic[3];
    const std::vector<double> poisson = in.Numbers(4, "the Poisson's ratios of " + who);
    (m.IsIsotropic() ? m.poisson : m.nu12) = poisson[0];
    m.nu1z = poisson[1];
    m.nu2z = poisson[2];
    m.shear_modulus = poisson[3];

    const bool mohr_coulomb = m.failure_criterion == CMaterialProperties::kMohrCoulomb;
    const bool hoek_brown = m.failure_criterion == CMaterialProperties::kHoekBrown;
    if (!mohr_coulomb && !hoek_brown) {
        // Other criteria take no strength from the file. The two lines are still consumed to keep
        // the block at nine, and the strength fields keep their table values.
        in.Skip(2, "the strength of " + who);
        return;
    }
    const std::vector<double> peak = in.Numbers(4, "the peak strength of " + who);
    // Both lines must hold four numbers under either criterion, although residual[1] is not
    // stored.
    const std::vector<double> residual = in.Numbers(4, "the residual strength of " + who);
    m.anisotropy_angle = peak[0];
    if (mohr_coulomb) {
        m.tensile_strength = peak[1];
        m.peak_cohesion = peak[2];
        m.peak_friction = peak[3];
        m.dilation = residual[0];
        m.residual_cohesion = residual[2];
        m.residual_friction = residual[3];
    } else {
        m.hb_ucs = peak[1];
        m.hb_m = peak[2];
        m.hb_s = peak[3];
        m.hb_dilation = residual[0];
        m.hb_residual_m = residual[2];
        m.hb_residual_s = residual[3];
    }
}

void ReadBolt(LineReader& in, CBoltProperties& b, int i, double version) {
    const std::string who = Ordinal("bolt", i);
    b.name = in.Next("the name of " + who);
    // Unlike the material codes, the bolt type is stored as it stands in the file, without
    // subtracting 1.
    b.bolt_type = in.Code(in.Integers(1, 1, "the type of " + who)[0], kBoltEndAnchored, kBoltSwellex, "a bolt type");
    const std::vector<double> v = in.Numbers(4, "the diameters and capacity of " + who);
    // The bolt type decides which fields the same four columns fill, so it has to be known first.
    // For a Swellex bolt v[0] must still be a number but is not stored.
    switch (b.bolt_type) {
    case kBoltPlainStrandCable:
        b.borehole_diameter = v[0];
        b.cable_diameter = v[1];
        b.cable_modulus = v[2];
        b.cable_peak = v[3];
        break;
    case kBoltSwellex:
        b.tributary_area = v[1];
        b.cable_modulus = v[2];
        b.swellex_bond_strength = v[3];
        break;
    default:
        b.borehole_diameter = v[0];
        b.diameter = v[1];
        b.modulus = v[2];
        b.tensile_capacity = v[3];
        break;
    }
    const std::vector<double> w =
        in.Numbers(4, "the residual capacity, pre-tension, water:cement ratio and spacing of " + who);
    switch (b.bolt_type) {
    // Files below version 1.1 get a residual of 0 here, whatever number the column holds; from 1.1
    // on the column counts.
    case kBoltEndAnchored: b.residual_end_anchored = version >= 1.1 ? w[0] : 0.0; break;
    case kBoltSwellex: b.shear_stiffness = w[0]; break;
    default: b.residual_fully_bonded = w[0]; break;
    }
    b.pretension = w[1];
    b.water_cement_ratio = w[2];
    (b.bolt_type == kBoltSwellex ? b.cable_spacing : b.spacing) = w[3];
    // Any integer other than 1 is stored as 0.
    b.face_plates = in.Integers(1, 1, "the face plates of " + who)[0] == 1 ? 1 : 0;
}

void ReadLiner(LineReader& in, CLinerProperties& l, int i) {
    const std::string who = Ordinal("liner", i);
    l.name = in.Next("the name of " + who);
    // Up to three integers may stand on the line, but one is enough and only the first is used.
    l.material_type = in.Code(in.Integers(1, 3, "the material type of " + who)[0], 1, 2, "a material type") - 1;
    in.Skip(3, "the lines of " + who);
    const std::vector<double> a = in.Numbers(4, "the modulus, Poisson's ratio, thickness and strength of " + who);
    l.youngs_modulus = a[0];
    l.poisson = a[1];
    l.thickness = a[2];
    l.peak_compressive = a[3];
    const std::vector<double> b = in.Numbers(3, "the residual and tensile strengths of " + who);
    l.residual_compressive = b[0];
    l.peak_tensile = b[1];
    l.residual_tensile = b[2];
    in.Skip(1, "the last line of " + who);
}

void ReadJoint(LineReader& in, CJointProperties& j, int i) {
    const std::string who = Ordinal("joint", i);
    j.name = in.Next("the name of " + who);
    const std::vector<double> stiffness = in.Numbers(2, "the stiffnesses of " + who);
    j.normal_stiffness = stiffness[0];
    j.shear_stiffness = stiffness[1];
    const std::vector<int> slip = in.Integers(2, 2, "the slip switches of " + who);
    // The second switch matters only when the first is 1: "1 0" gives Mohr-Coulomb, "1 1"
    // Barton-Bandis, and "0 1" no slip.
    j.slip_criterion = slip[0] != 1   ? CJointProperties::kNoSlip
                       : slip[1] != 0 ? CJointProperties::kBartonBandis
                                      : CJointProperties::kMohrCoulomb;
    in.Skip(1, "the lines of " + who);
    const std::vector<double> strength = in.Numbers(3, "the tensile strength, cohesion and friction angle of " + who);
    j.tensile_strength = strength[0];
    j.cohesion = strength[1];
    j.friction = strength[2];
    const std::vector<double> bb = in.Numbers(3, "JCS, JRC and the residual friction angle of " + who);
    j.jcs = bb[0];
    j.jrc = bb[1];
    j.residual_friction = bb[2];
    j.initial_deformation = in.Integers(1, 1, "the initial deformation switch of " + who)[0] == 1 ? 1 : 0;
}

// The first count entries of a table, to read into; fewer when the table is
// shorter.
template <class Record>
std::vector<Record> Head(const std::vector<Record>& table, int count) {
    // The entries are copies of the current records, so fields that a block does not supply
    // survive the write back.
    return {table.begin(), table.begin() + std::min<std::ptrdiff_t>(count, std::ptrdiff_t(table.size()))};
}

// The blocks of one group: into the records read, through the lines of the
// blocks beyond them (all of a group not asked for).
template <class Record, class ReadBlock>
void ReadGroup(LineReader& in, std::vector<Record>& records, int blocks, int lines, const char* kind,
               ReadBlock read_block) {
    // With 5 blocks in the file and 2 records, blocks 0 and 1 are parsed and the other 3 skipped.
    // Skipped lines must exist and hold no inner carriage return, but their contents are not
    // checked.
    for (int i = 0; i < blocks; ++i) {
        if (std::size_t(i) < records.size())
            read_block(records[std::size_t(i)], i);
        else
            in.Skip(lines, "the block of " + Ordinal(kind, i));
    }
}

template <class Record>
void PutBack(std::vector<Record>& table, std::vector<Record>& read) {
    // The table must be at least as long as read, which Head ensures. Entries beyond read stay
    // untouched, and an empty read changes nothing.
    std::move(read.begin(), read.end(), table.begin());
}

}  // namespace

CPropertiesFile::CPropertiesFile(CPropertyTables& tables) : tables_(tables) {}

CPropertiesFile::~CPropertiesFile() = default;

bool CPropertiesFile::Open(const std::filesystem::path& path) {
    // Drops a file opened earlier, so a failed open leaves open_ false.
    Close();
    error_.clear();
    if (!file_.open_read(path)) {
        // errno is read at once, before another library call can change it.
        error_ = std::strerror(errno);
        return false;
    }
    open_ = true;
    // Only the last path component is kept, for the error messages.
    file_name_ = path.filename().string();
    return true;
}

void CPropertiesFile::Close() {
    // error_ is left alone, so the message of a failed read can still be fetched after closing.
    file_.discard();
    open_ = false;
}

bool CPropertiesFile::ReadProperties(bool materials, bool bolts, bool liners, bool joints) {
    error_.clear();
    if (!open_) {
        error_ = "No properties file is open";
        return false;
    }
    // Read into copies: the tables change only after the whole file was read.
    std::vector<CMaterialProperties> new_materials =
        materials ? Head(tables_.materials, kMaterials) : std::vector<CMaterialProperties>();
    // A group not asked for gets an empty list, which makes ReadGroup skip all its blocks.
    std::vector<CBoltProperties> new_bolts = bolts ? Head(tables_.bolts, kBolts) : std::vector<CBoltProperties>();
    std::vector<CLinerProperties> new_liners = liners ? Head(tables_.liners, kLiners) : std::vector<CLinerProperties>();
    std::vector<CJointProperties> new_joints = joints ? Head(tables_.joints, kJoints) : std::vector<CJointProperties>();
    LineReader in(file_, file_name_);
    try {
        const std::string header = in.Next(plat::format_c("the header \"%s\"", kHeader));
        // Only the beginning has to match: text after the header is accepted, while a shorter line
        // fails.
        if (header.compare(0, std::strlen(kHeader), kHeader) != 0)
            in.Fail(plat::format_c("expected the header \"%s\", found \"%s\"", kHeader, header.c_str()));
        CTextScan version_line(in.Next("the version"));
        double version = 0.0;
        const std::string word(version_line.NextWord());
        // Any first word passes, and the number after it becomes the version. On failure the
        // message quotes the word at which the scan stopped.
        if (word.empty() || !version_line.Literal(word) || !version_line.Number(version) || !std::isfinite(version))
            in.Fail("expected the version (a word and a number), found \"" + std::string(version_line.NextWord()) +
                    "\"");

        // All four groups are walked even when not asked for, because the next group starts where
        // the previous one ends.
        ReadGroup(in, new_materials, kMaterials, kMaterialLines, "material",
                  [&](CMaterialProperties& m, int i) { ReadMaterial(in, m, i); });
        // The version is passed on because the meaning of a bolt's residual column depends on it.
        ReadGroup(in, new_bolts, kBolts, kBoltLines, "bolt",
                  [&](CBoltProperties& b, int i) { ReadBolt(in, b, i, version); });
        ReadGroup(in, new_liners, kLiners, kLinerLines, "liner",
                  [&](CLinerProperties& l, int i) { ReadLiner(in, l, i); });
        ReadGroup(in, new_joints, kJoints, kJointLines, "joint",
                  [&](CJointProperties& j, int i) { ReadJoint(in, j, i); });
    } catch (const ReadError& e) {
        // The tables still hold their old values here, and the file stays open until Close or the
        // next Open.
        error_ = e.message;
        return false;
    }
    // Nothing after this point reports a failure, so the requested groups are replaced together.
    PutBack(tables_.materials, new_materials);
    PutBack(tables_.bolts, new_bolts);
    PutBack(tables_.liners, new_liners);
    PutBack(tables_.joints, new_joints);
    return true;
}
