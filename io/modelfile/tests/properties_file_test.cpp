/*
 * Reads old-format properties files into property tables and checks either the values that arrive
 * or the exact message of a refusal. The fixture holds a set of tables for each test. Its read
 * helper opens a file, fills the chosen groups and keeps the error text, and its variant helper
 * writes a damaged copy of the version 1.1 data for the refusal cases. Those cases and the test of
 * groups not asked for compare the tables with a copy taken before the read, since the reader
 * works on the tables in place.
 */
#include "io/modelfile/properties_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "model/objects/settings/property_tables.h"
#include "platform/testing/temp_folder.h"

namespace {

const std::filesystem::path kData = QUARVEL_TEST_DATA;

// Binary mode keeps the line ends as they are in the file, so a carriage return is not lost on the
// way. A file that cannot be opened gives an empty string.
std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A final newline starts no further line: "a\nb\n" gives two lines, and Join turns them back into
// the same text. Only the newline is taken off, so a carriage return before it stays in the line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Each line gets its newline here, so a replacement line is passed without one. No lines at all
// give an empty text, which makes the "empty file" case.
std::string Join(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// GoogleTest builds a new object for each test, so values read by one test cannot reach another.
class PropertiesFileTest : public ::testing::Test {
protected:
    // Reads the file into the tables; the error text when it fails.
    bool Read(const std::filesystem::path& path, bool materials = true, bool bolts = true, bool liners = true,
              bool joints = true) {
        CPropertiesFile file(*tables);
        if (!file.Open(path)) {
            error = file.GetErrorText();
            // Stops here because ReadProperties on a file that did not open sets an error of its
            // own, which would hide the reason the open failed.
            return false;
        }
        const bool read = file.ReadProperties(materials, bolts, liners, joints);
        // Copied after a success too, so the text belongs to the latest call, and copied now
        // because the file object ends with this function.
        error = file.GetErrorText();
        return read;
    }
    // The version 1.1 fixture with line n (1-based) replaced, or cut after
    // line n when replacement is null.
    std::filesystem::path Variant(int n, const char* replacement) {
        // With a replacement, n must be from 1 to the number of lines, as the index is not
        // checked. Without one, n is the number of lines kept, so 0 leaves an empty file.
        std::vector<std::string> lines = Lines(ReadText(kData / "old_properties_v1_1.prp"));
        if (replacement)
            lines[std::size_t(n - 1)] = replacement;
        else
            lines.resize(std::size_t(n));
        // The name is the same for each case, so a new variant overwrites the last one and the
        // expected messages can all begin with "variant.prp".
        const std::filesystem::path path = folder / "variant.prp";
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the caller opens it.
        std::ofstream(path, std::ios::binary) << Join(lines);
        return path;
    }

    TempFolder folder;
    // Starts with the default values of the tables. Tests rely on them to recognise an entry or
    // field the file did not set, such as the name "Material 11".
    std::unique_ptr<CPropertyTables> tables = std::make_unique<CPropertyTables>();
    std::string error;
};

}  // namespace

TEST_F(PropertiesFileTest, ReadsEveryGroupOfVersionOneOne) {
    ASSERT_TRUE(Read(kData / "old_properties_v1_1.prp")) << error;
    const CPropertyTables& t = *tables;

    // Four numbers: the old loading code 0 is "none".
    const CMaterialProperties& limestone = t.materials[0];
    EXPECT_EQ(limestone.name, "Limestone");
    EXPECT_EQ(limestone.elastic_type, CMaterialProperties::kIsotropic);
    EXPECT_EQ(limestone.material_type, CMaterialProperties::kElastic);
    EXPECT_EQ(limestone.failure_criterion, CMaterialProperties::kMohrCoulomb);
    EXPECT_EQ(limestone.initial_loading, CMaterialProperties::kLoadingNone);
    // Exact comparison of doubles works here because the reader must store the number as written;
    // a unit conversion or any rounding on the way would fail the test.
    EXPECT_EQ(limestone.unit_weight, 0.026);
    EXPECT_EQ(limestone.youngs_modulus, 30000);
    EXPECT_EQ(limestone.poisson, 0.25);
    EXPECT_EQ(limestone.shear_modulus, 12000);
    EXPECT_EQ(limestone.tensile_strength, 1.5);
    EXPECT_EQ(limestone.peak_cohesion, 12);
    EXPECT_EQ(limestone.peak_friction, 38);
    EXPECT_EQ(limestone.dilation, 5);
    EXPECT_EQ(limestone.residual_cohesion, 8);
    EXPECT_EQ(limestone.residual_friction, 30);

    // Three numbers: transversely isotropic, plastic, field stress and body
    // force; the modulus and Poisson's ratio of the line go to E1 and nu12.
    const CMaterialProperties& schist = t.materials[1];
    EXPECT_EQ(schist.elastic_type, CMaterialProperties::kTransverselyIsotropic);
    EXPECT_EQ(schist.material_type, CMaterialProperties::kPlastic);
    EXPECT_EQ(schist.initial_loading, CMaterialProperties::kLoadingFieldStressAndBodyForce);
    EXPECT_EQ(schist.e1, 25000);
    EXPECT_EQ(schist.e2, 15000);
    EXPECT_EQ(schist.ez, 14000);
    EXPECT_EQ(schist.youngs_modulus, 20000);  // as it was
    EXPECT_EQ(schist.nu12, 0.31);
    // The file's ratio for this material is the 0.31 found in nu12, so 0.3 is the value the table
    // started with.
    EXPECT_EQ(schist.poisson, 0.3);
    EXPECT_EQ(schist.anisotropy_angle, 15);

    // The failure criterion decides where the strength values go: cohesion and friction for
    // Mohr-Coulomb, as with Limestone, and the hb_ fields for Hoek-Brown.
    const CMaterialProperties& granite = t.materials[2];
    EXPECT_EQ(granite.failure_criterion, CMaterialProperties::kHoekBrown);
    EXPECT_EQ(granite.initial_loading, CMaterialProperties::kLoadingBodyForce);
    EXPECT_EQ(granite.hb_ucs, 120);
    EXPECT_EQ(granite.hb_m, 10);
    EXPECT_EQ(granite.hb_s, 1);
    EXPECT_EQ(granite.hb_dilation, 1);
    EXPECT_EQ(granite.hb_residual_m, 3);
    EXPECT_EQ(granite.hb_residual_s, 0.1);
    EXPECT_EQ(granite.peak_cohesion, 10.5);  // not the criterion's: as it was

    // A criterion other than Mohr-Coulomb and Hoek-Brown: its strength lines
    // are not read.
    const CMaterialProperties& fill = t.materials[3];
    EXPECT_EQ(fill.failure_criterion, CMaterialProperties::kDruckerPrager);
    EXPECT_EQ(fill.initial_loading, CMaterialProperties::kLoadingFieldStress);
    // Index 9 is the last material the file fills and index 10 the first it leaves, so the pair
    // catches a reader that stops one short or runs one over.
    EXPECT_EQ(t.materials[9].name, "Rock 10");
    EXPECT_EQ(t.materials[9].initial_loading, CMaterialProperties::kLoadingFieldStressAndBodyForce);
    EXPECT_EQ(t.materials[10].name, "Material 11");  // beyond the file's ten

    const CBoltProperties& rebar = t.bolts[0];
    EXPECT_EQ(rebar.name, "Rebar");
    EXPECT_EQ(rebar.bolt_type, kBoltEndAnchored);
    EXPECT_EQ(rebar.borehole_diameter, 38);
    EXPECT_EQ(rebar.diameter, 25);
    EXPECT_EQ(rebar.modulus, 200000);
    EXPECT_EQ(rebar.tensile_capacity, 0.2);
    // The residual capacity has a field that depends on the bolt type: 0.05 is expected here for
    // the end-anchored bolt, while the next two bolts have theirs in residual_fully_bonded.
    EXPECT_EQ(rebar.residual_end_anchored, 0.05);
    EXPECT_EQ(rebar.pretension, 0.01);
    EXPECT_EQ(rebar.water_cement_ratio, 0.4);
    EXPECT_EQ(rebar.spacing, 1.5);
    EXPECT_EQ(rebar.face_plates, 1);
    EXPECT_EQ(t.bolts[1].residual_fully_bonded, 0.02);
    EXPECT_EQ(t.bolts[1].face_plates, 0);
    const CBoltProperties& cable = t.bolts[2];
    EXPECT_EQ(cable.cable_diameter, 15.2);
    EXPECT_EQ(cable.cable_modulus, 195000);
    EXPECT_EQ(cable.cable_peak, 0.26);
    EXPECT_EQ(cable.residual_fully_bonded, 0.03);
    const CBoltProperties& swellex = t.bolts[3];
    EXPECT_EQ(swellex.tributary_area, 300);
    // The Swellex bolt has no modulus or spacing field of its own in these checks; both values are
    // expected in the cable fields.
    EXPECT_EQ(swellex.cable_modulus, 180000);
    EXPECT_EQ(swellex.swellex_bond_strength, 0.2);
    EXPECT_EQ(swellex.shear_stiffness, 15);
    EXPECT_EQ(swellex.cable_spacing, 1.1);
    EXPECT_EQ(t.bolts[4].face_plates, 0);  // a value of 2 is not 1

    const CLinerProperties& lining = t.liners[0];
    EXPECT_EQ(lining.name, "Lining 1");
    EXPECT_EQ(lining.material_type, CLinerProperties::kPlastic);
    EXPECT_EQ(lining.youngs_modulus, 25001);
    EXPECT_EQ(lining.poisson, 0.2);
    EXPECT_EQ(lining.thickness, 0.3);
    EXPECT_EQ(lining.peak_compressive, 40);
    EXPECT_EQ(lining.residual_compressive, 5);
    EXPECT_EQ(lining.peak_tensile, 3);
    EXPECT_EQ(lining.residual_tensile, 0.5);
    // With the plastic liner before it, this covers both material types the reader accepts, codes
    // 1 and 2.
    EXPECT_EQ(t.liners[1].material_type, CLinerProperties::kElastic);

    struct JointCase {
        const char* name;
        int criterion;
        std::uint8_t initial_deformation;
    };
    // The position in this list is the index in the joint table, so the rows must stay in the
    // order of the file.
    const JointCase joints[] = {{"Bedding", CJointProperties::kMohrCoulomb, 1},
                                {"Fault", CJointProperties::kBartonBandis, 0},
                                {"Contact", CJointProperties::kNoSlip, 1}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(joints[i].name);
        EXPECT_EQ(t.joints[std::size_t(i)].GetName(), joints[i].name);
        EXPECT_EQ(t.joints[std::size_t(i)].slip_criterion, joints[i].criterion);
        EXPECT_EQ(t.joints[std::size_t(i)].initial_deformation, joints[i].initial_deformation);
    }
    EXPECT_EQ(t.joints[0].normal_stiffness, 20000);
    EXPECT_EQ(t.joints[0].shear_stiffness, 2000);
    EXPECT_EQ(t.joints[0].tensile_strength, 0.1);
    EXPECT_EQ(t.joints[0].cohesion, 0.5);
    EXPECT_EQ(t.joints[0].friction, 30);
    // The Barton-Bandis values are expected on this joint although its criterion is Mohr-Coulomb.
    EXPECT_EQ(t.joints[0].jcs, 80);
    EXPECT_EQ(t.joints[0].jrc, 8);
    EXPECT_EQ(t.joints[0].residual_friction, 25);
}

TEST_F(PropertiesFileTest, VersionOneZeroWithCrlfGivesEndAnchoredBoltsNoResidual) {
    ASSERT_TRUE(Read(kData / "old_properties_v1_0.prp")) << error;
    // The same field reads 0.05 from the version 1.1 data, so a zero here shows that the version
    // changes how the bolt is taken.
    EXPECT_EQ(tables->bolts[0].residual_end_anchored, 0.0);
    EXPECT_EQ(tables->bolts[4].residual_end_anchored, 0.0);
    EXPECT_EQ(tables->bolts[1].residual_fully_bonded, 0.02);  // other types keep theirs
    EXPECT_EQ(tables->materials[0].name, "Limestone");         // no carriage return left
    EXPECT_EQ(tables->joints[4].GetName(), "Joint 5");
}

// The joints come last in the file, so asking for them alone makes the reader pass through the
// three other groups. If it skipped a wrong number of lines there, the names and criteria of the
// joints would no longer match.
TEST_F(PropertiesFileTest, GroupsNotAskedForAreReadThroughAndLeftAlone) {
    const CPropertyTables before = *tables;
    ASSERT_TRUE(Read(kData / "old_properties_v1_1.prp", false, false, false, true)) << error;
    EXPECT_EQ(tables->materials, before.materials);
    EXPECT_EQ(tables->bolts, before.bolts);
    EXPECT_EQ(tables->liners, before.liners);
    EXPECT_EQ(tables->joints[1].GetName(), "Fault");
    EXPECT_EQ(tables->joints[1].slip_criterion, CJointProperties::kBartonBandis);
}

TEST_F(PropertiesFileTest, BadFilesAreRefusedWithTheirLineAndChangeNothing) {
    struct Case {
        const char* name;
        int line;
        const char* replacement;  // null: the file ends after the line
        // True asks for the materials alone. The file cut inside the liners must still be refused
        // then, so a group that is not wanted is checked as well and the good materials before it
        // are not kept.
        bool materials_only;
        std::string message;
    };
    // The number cases differ in what is reported: a line with too few values gives the count
    // found, a value that cannot be read is quoted, and a readable code outside its range is given
    // with the range. 99999999999 does not fit a 32-bit integer, so it is quoted as text, and
    // 1e999 is beyond the largest double, about 1.8e308.
    const Case cases[] = {
        {"no header", 1, "QUARVEL PROPERTY FILE", false,
         "variant.prp, line 1: expected the header \"QUARVEL PROPERTIES FILE\", found \"QUARVEL PROPERTY FILE\""},
        {"header in lower case", 1, "quarvel properties file", false,
         "variant.prp, line 1: expected the header \"QUARVEL PROPERTIES FILE\", found \"quarvel properties file\""},
        {"empty file", 0, nullptr, false,
         "variant.prp, line 1: expected the header \"QUARVEL PROPERTIES FILE\", found the end of the file"},
        {"no version", 2, "Version", false,
         "variant.prp, line 2: expected the version (a word and a number), found \"\""},
        {"truncated in a material", 15, nullptr, false,
         "variant.prp, line 16: expected the lines of material 2, found the end of the file"},
        {"truncated before the joints", 157, nullptr, false,
         "variant.prp, line 158: expected the name of joint 1, found the end of the file"},
        {"truncated, materials asked for", 150, nullptr, true,
         "variant.prp, line 151: expected the block of liner 5, found the end of the file"},
        {"nan", 8, "0.026 nan 30000 30000", false, "variant.prp, line 8: expected a finite number, found \"nan\""},
        {"inf", 9, "inf 0.2 0.2 12000", false, "variant.prp, line 9: expected a finite number, found \"inf\""},
        {"out of range", 10, "0 1.5 1e999 38", false,
         "variant.prp, line 10: expected a finite number, found \"1e999\""},
        {"a word for a number", 10, "0 1.5 twelve 38", false,
         "variant.prp, line 10: expected 4 numbers (the peak strength of material 1), found \"twelve\""},
        {"a short line", 11, "5 0", false,
         "variant.prp, line 11: expected 4 numbers (the residual strength of material 1), found 2"},
        {"elastic type 7", 13, "7 1 1", false, "variant.prp, line 13: expected an elastic type of 1 to 3, found 7"},
        {"criterion 0", 13, "1 1 0", false, "variant.prp, line 13: expected a failure criterion of 1 to 6, found 0"},
        {"two codes", 13, "1 1", false,
         "variant.prp, line 13: expected 3 integers (the elastic type, material type and criterion of material 2), "
         "found 2"},
        {"bolt type 9", 94, "9", false, "variant.prp, line 94: expected a bolt type of 0 to 3, found 9"},
        {"liner material type 3", 119, "3 1 1", false,
         "variant.prp, line 119: expected a material type of 1 to 2, found 3"},
        {"a carriage return inside a name", 3, "Lime\rstone", false,
         "variant.prp, line 3: expected the name of material 1, found a carriage return inside the line"},
        {"a carriage return inside a number", 10, "0 1.5 1\r2 38", false,
         "variant.prp, line 10: expected the peak strength of material 1, found a carriage return inside the line"},
        {"a huge code", 13, "99999999999 1 1", false,
         "variant.prp, line 13: expected 3 integers (the elastic type, material type and criterion of material 2), "
         "found \"99999999999\""},
    };
    // One copy serves all cases, because a refused read must leave the tables as they were for the
    // next case too.
    const CPropertyTables before = *tables;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(Read(Variant(c.line, c.replacement), true, !c.materials_only, !c.materials_only,
                          !c.materials_only));
        // The whole text is compared, so the message must give the file name without its folder,
        // which is a temporary one.
        EXPECT_EQ(error, c.message);
        EXPECT_TRUE(*tables == before);
    }
}

TEST_F(PropertiesFileTest, AMissingFileIsRefused) {
    // Uses the file object directly because the fixture's Read returns after a failed Open and
    // would never reach ReadProperties.
    CPropertiesFile file(*tables);
    EXPECT_FALSE(file.Open(folder / "missing.prp"));
    EXPECT_EQ(file.GetErrorText(), "No such file or directory");
    // Reading after a failed open must fail by itself, and its own message replaces the one from
    // the open.
    EXPECT_FALSE(file.ReadProperties(true, true, true, true));
    EXPECT_EQ(file.GetErrorText(), "No properties file is open");
}
