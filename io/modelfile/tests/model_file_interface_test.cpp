#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "io/modelfile/interface_keywords.h"
#include "io/modelfile/model_file_lines.h"
#include "io/modelfile/tests/model_file_test_document.h"
#include "io/modelfile/text_scan.h"
#include "mesh/generator/tests/liner_pass_checks.h"
#include "model/objects/lists/tests/listed_objects_fixture.h"
#include "plat/text.h"
#include "platform/testing/message_box_recorder.h"

using namespace model_file_test;

namespace {

std::array<std::uint8_t, kStageCount> Always() {
    std::array<std::uint8_t, kStageCount> presence;
    presence.fill(1);
    return presence;
}

// A file of two stages without a mesh whose interface part, after its head
// for the program version, is the text given, closed (unless asked not to)
// by the empty blocks a whole file of the version ends with where the text
// has none.
std::string FileWith(const std::string& sections, const std::string& version = "6.001", bool closed = true) {
    const double number = std::stod(version);
    std::string closing = closed && number >= 5.9 ? ClosingBlocks(false) : std::string();
    // A block the text gives comes once.
    for (const char* block : {"v6 geometry", "discharge sections"}) {
        const std::string start = std::string("\n") + block + " start:";
        const std::size_t at = closing.find(start);
        if (at == std::string::npos || sections.find(start) == std::string::npos) continue;
        closing.erase(at, closing.find(" end:\n", at) + 6 - at);
    }
    return "model description:\nstages: 2\nmesh: no\n\nmaterial types:\n\nelement types:\n\nnodes:\n\nelements:\n\n"
           "interface:\nVersion 2.0\n\nprogram version:\n" +
           version + "\n\ndiscretized: 1\n" + sections + closing;
}

// The numbers 1 to count as a row, with the number at position first
// replaced by its own text.
std::string CountingRow(int count, int first = 0, const char* first_text = "") {
    std::string row;
    for (int k = 1; k <= count; ++k) {
        row += k == first ? std::string(first_text) : std::to_string(k);
        row += ' ';
    }
    return row;
}

// A reader that has read the text; its result, the message and the boxes shown.
struct Read {
    explicit Read(const std::string& text, const char* name = "model.fea", const CPropertyTables* base = nullptr)
        : reader(text, name, nullptr) {
        plat::fake::MessageBoxRecorder recorder;
        if (base != nullptr) reader.SetPropertyBase(*base);
        read = reader.Read(&mesh, nullptr, false);
        boxes = int(recorder.boxes().size());
    }
    CModelFileReader reader;
    GKT_EntityManager manager;
    CStageMesh mesh{&manager};
    bool read = false;
    int boxes = 0;
};

// The interface part's section and block lines in the order of the file.
std::vector<std::string> SectionKeys(const std::string& text) {
    CModelFileLines lines;
    lines.OpenText(text, "text");
    std::vector<std::string> keys;
    std::string line;
    bool inside = false;
    while (lines.Next(line)) {
        if (line == "interface:") inside = true;
        if (!inside) continue;
        const std::string_view key = LineKey(line);
        if (key == "groundwater setup" ||
            std::find(kInterfaceKeywords, kInterfaceKeywords + kInterfaceKeywordCount, key) !=
                kInterfaceKeywords + kInterfaceKeywordCount)
            keys.emplace_back(key);
    }
    return keys;
}

// Text from the first occurrence of from up to, not including, the next
// occurrence of to after it.
std::string Between(const std::string& text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    if (at == std::string::npos) return {};
    const std::size_t end = text.find(to, at + from.size());
    return text.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// The settings with one user of each optional section of the property
// tables: a material of its own field stress, staged hydraulic factors, its
// own load split and datum values, a cable with bulges, a staged joint and
// liner, and finite-element groundwater.
void NeedEveryOptionalTableSection(CProjectSettings& settings) {
    CModelData& data = settings.model_data();
    data.materials[3].SetCustomFieldStress(true);
    data.materials[3].hydraulic_stage_factors_on = 1;
    data.materials[5].load_split_on = 1;
    data.materials[5].load_split[1] = {0.5, CMaterialLoadSplit::kAdd};
    data.materials[6].datum_on = 1;
    data.bolts[2].bolt_type = kBoltPlainStrandCable;
    data.bolts[2].bulges_on = 1;
    data.joints[1].staged_slip = 1;
    data.liners[1].staged = 1;
    settings.groundwater().method = CGroundwaterSettings::kFiniteElement;
}

// The square crossed by a structural interface, meshed, with a composite
// liner along the bottom.
struct LayeredSquare {
    TestDocument document;
    CStageMesh mesh{&document.GetEntityManager()};
    bool made = false;
    LayeredSquare() {
        made = MeshSquareWithStructuralInterface(mesh);
        CCompositeProperty& c = document.GetProjectSettings().model_data().composite_properties[0];
        c.SetLinerPropertyIndex(0, 1);
        c.SetLinerPropertyIndex(1, 2);
        made = made && mesh.AddLinerAlongPath({2, 0}, {4, 0}, kCompositeLinerOffset, Always().data(), false);
    }
};

// The file read into a new document and written again is the same, byte
// for byte.
void ExpectTheSameSecondWrite(const std::string& text) {
    Read read(text);
    ASSERT_TRUE(read.read) << read.reader.GetErrorText();
    TestDocument again;
    LoadInto(read.reader, read.mesh, again);
    std::string error;
    const std::string second = WriteText(again, nullptr, GKT_Units(kUnitsMetricMPa), &error);
    ASSERT_FALSE(second.empty()) << error;
    EXPECT_TRUE(second == text) << "first difference at byte "
                                << std::mismatch(second.begin(), second.end(), text.begin(), text.end()).first -
                                       second.begin();
}

}  // namespace

// The head byte for byte: the version line has no line end of its own, and
// the composite node range stands only where the writer added layer nodes.
TEST(ModelFileInterface, WritesTheHeadByteForByte) {
    TestDocument plain;
    const std::string unmeshed = WriteText(plain, nullptr, GKT_Units(kUnitsMetricMPa));
    EXPECT_NE(unmeshed.find("\r\n\r\ninterface:\r\nVersion 2.0\r\n\r\nprogram version:\r\n6.001\r\n\r\ndiscretized: 0\r\n"
                            "\r\nmaterial_indexing:\r\n40 20 20 20 20 20\r\n\r\n\r\nmaterial properties:\r\n"),
              std::string::npos);
    EXPECT_EQ(unmeshed.find("composite_node_range"), std::string::npos);

    LayeredSquare layered;
    ASSERT_TRUE(layered.made);
    const int nodes = layered.mesh.GetNodeCount();
    layered.document.GetProjectSettings().SetDiscretized(true);
    layered.document.version_text = "6.002";
    std::string error;
    const std::string text = WriteText(layered.document, &layered.mesh, GKT_Units(kUnitsMetricMPa), &error);
    ASSERT_FALSE(text.empty()) << error;
    const std::string head = Between(text, "\r\ninterface:", "\r\nmaterial_indexing:");
    ASSERT_TRUE(head.starts_with("\r\ninterface:\r\nVersion 2.0\r\n\r\nprogram version:\r\n6.002\r\n\r\ndiscretized: 1\r\n"
                                 "\r\ncomposite_node_range:\r\n" +
                                 std::to_string(nodes) + ' '))
        << head;
    int first = 0, end = 0;
    ASSERT_EQ(std::sscanf(head.c_str() + head.find("range:\r\n") + 8, "%d %d", &first, &end), 2);
    EXPECT_GT(end, first);

    // Read back: the range, and the composite beams on the mesh's nodes.
    Read read(text);
    ASSERT_TRUE(read.read) << read.reader.GetErrorText();
    EXPECT_EQ(read.reader.GetModelValues().composite_first, first);
    EXPECT_EQ(read.reader.GetModelValues().composite_end, end);
    int composite = 0;
    for (int i = 0; i < read.mesh.GetLinerElementCount(); ++i) composite += read.mesh.GetLinerElement(i)->IsComposite();
    EXPECT_EQ(composite, 2);
}

// The sections of a model that needs every optional one, and of a minimal
// model, in the order of the file.
TEST(ModelFileInterface, WritesTheSectionsInTheirOrder) {
    TestDocument minimal;
    EXPECT_EQ(SectionKeys(WriteText(minimal, nullptr, GKT_Units(kUnitsMetricMPa))),
              (std::vector<std::string>{"program version", "discretized", "material_indexing", "material properties",
                                        "material piezos", "advanced material properties", "groundwater_stage_factors",
                                        "groundwater_material_properties", "bolt properties", "joint properties",
                                        "liner properties",
                                        "colors", "structural properties", "composite liner properties", "seismic",
                                        "field stress", "load split", "SSR_zone", "stage_names", "mesh setup",
                                        "default exterior boundary condition", "disc regions", "groundwater setup",
                                        "gw_interp", "gw_type", "pore_fluid_uw", "water_and_stress", "tolerance_water",
                                        "iterations_water", "v6 geometry start", "bolts start",
                                        "project summary text start", "traction groups start",
                                        "discharge sections start"}));

    LayeredSquare full;
    ASSERT_TRUE(full.made);
    CProjectSettings& settings = full.document.GetProjectSettings();
    NeedEveryOptionalTableSection(settings);
    settings.model_data().materials[3].stage_factors_on = 1;
    settings.groundwater().user_functions.push_back({"f", {{0, 1}, {1, 2}}});
    settings.analysis().SetDisplacementResetStages({2});
    auto* grid = new CEnt_WaterPressureGrid;
    grid->SetPoint(0, 1, 1, 10);
    full.document.GetEntityManager().add_entity(grid, false);
    full.document.AddPiezometricLine(1, {{0, 9}, {10, 9}});
    // A liner the last read moved onto other nodes.
    CMeshLinerElement& moved = *full.mesh.EditLinerElement(0);
    moved.changed = 1;
    moved.stored_first = moved.last_node;
    moved.stored_last = moved.first_node;
    const int first = moved.first_node, last = moved.last_node;
    // The numbers the stage blocks give the structural interface's joints.
    for (int j = 0; j < full.mesh.GetJointElementCount(); ++j) full.mesh.GetJointRecord(j)->number = j + 1;
    std::string error;
    const std::string text = WriteText(full.document, &full.mesh, GKT_Units(kUnitsMetricMPa), &error);
    ASSERT_FALSE(text.empty()) << error;
    const std::vector<std::string> keys = SectionKeys(text);
    EXPECT_EQ(keys, (std::vector<std::string>{
                        "program version", "discretized", "composite_node_range", "material_indexing",
                        "material properties", "material piezos", "advanced material properties",
                        "material_stage_factors", "groundwater_stage_factors", "load_split_factors",
                        "datum material properties", "groundwater_material_properties", "bolt properties",
                        "bolt bulges", "joint properties", "liner properties", "colors", "joint_stage_factors",
                        "liner_stage_factors", "structural properties", "structural joints",
                        "composite liner properties", "composite beams", "seismic", "field stress", "load split",
                        "displacement control", "SSR_zone", "Changed_Beam_Nodes", "stage_names", "mesh setup",
                        "default exterior boundary condition", "disc regions", "groundwater setup", "gw_interp",
                        "gw_type", "pore_fluid_uw", "water_and_stress", "tolerance_water", "iterations_water",
                        "piezos", "gwgrids", "v6 geometry start", "bolts start",
                        "user defined groundwater function start", "project summary text start",
                        "traction groups start", "groundwater boundary conditions start", "discharge sections start",
                        "staged displacements start", "liner moment bcs start", "liner hinge bcs start"}))
        << text;

    // Read back, the moved liner is on its stored nodes again.
    Read read(text);
    ASSERT_TRUE(read.read) << read.reader.GetErrorText();
    int restored = 0;
    for (int i = 0; i < read.mesh.GetLinerElementCount(); ++i) {
        const CMeshLinerElement* l = read.mesh.GetLinerElement(i);
        restored += l->first_node == last && l->last_node == first && l->changed;
    }
    EXPECT_EQ(restored, 1);
}

// Fragments as the cases give them: the indexing with its empty line, a
// material row of 73 values and a blank after the last, colour rows whose
// leading zeros are decimal, and an empty stage name as one blank.
TEST(ModelFileInterface, WritesAndReadsTheFragmentsOfTheCases) {
    TestDocument document;
    CAnalysisSettings& a = document.GetProjectSettings().analysis();
    a.SetNumStages(3);
    a.SetStageNames({"Dig\r\nout", "", "Line it"});
    const std::string text = WriteText(document, nullptr, GKT_Units(kUnitsMetricMPa));
    EXPECT_NE(text.find("\r\nmaterial_indexing:\r\n40 20 20 20 20 20\r\n\r\n"), std::string::npos);
    const std::string row = Between(text, "\r\nMaterial 1\r\n", "\r\nMaterial 2\r\n").substr(12);
    EXPECT_TRUE(row.ends_with(" 0 ")) << row;
    int values = 0;
    CTextScan scan(row);
    for (double v = 0; scan.Number(v);) ++values;
    EXPECT_EQ(values, 73);
    EXPECT_NE(row.find(" 123 "), std::string::npos);
    EXPECT_NE(text.find("\r\nstage_names:\r\n  number: 3\r\nDigout\r\n \r\nLine it\r\n"), std::string::npos);

    Read read(FileWith("\nmaterial_indexing:\n1 0 0 0 0 0\n\ncolors:\n  materials\n   01   010 020 030\n"
                       "  joints\n  bolts\n  structurals\n  liners\n  composites\n"
                       "\nstage_names:\n  number: 2\n \nLast\n"));
    ASSERT_TRUE(read.read) << read.reader.GetErrorText();
    EXPECT_EQ(read.reader.GetMaterialEntry(0).colour, plat::Colour(10 | 20 << 8 | 30 << 16));
    EXPECT_EQ(read.reader.GetModelValues().stage_names, (std::vector<std::string>{" ", "Last"}));
}

// Bulge lists go to the bolt property their line names, the last of the
// table included; a property outside the table is skipped with its bulge
// lines, and a bulge of the largest double is no bulge.
TEST(ModelFileInterface, ReadsBoltBulgesIntoTheirProperties) {
    Read read(FileWith("\nbolt bulges:\n num_bolts: 3\n"
                       "  num_bulges: 2 bolt_property: 0 bulge_type: 2\n  bulge: 1\n  bulge: x\n"
                       "  num_bulges: 2 bolt_property: 20 bulge_type: 2\n  bulge: 12.5\n  bulge: 1.7976931348623157e308\n"
                       "  num_bulges: 1 bolt_property: 2\n  bulge: 40\n"));
    ASSERT_TRUE(read.read) << read.reader.GetErrorText();
    const CBoltProperties& last = read.reader.GetBoltEntry(19);
    EXPECT_EQ(last.GetBulges(), std::vector<double>{12.5});
    EXPECT_EQ(last.bulge_kind, kBulgeNutCase);
    EXPECT_EQ(last.bulges_on, 1);
    const CBoltProperties& second = read.reader.GetBoltEntry(1);
    EXPECT_EQ(second.GetBulges(), std::vector<double>{40});
    EXPECT_EQ(second.bulge_kind, kBulgeGarfordBulb);
    // The first entry keeps its default list.
    EXPECT_EQ(read.reader.GetBoltEntry(0).GetBulges(), std::vector<double>{25});
    EXPECT_EQ(read.reader.GetBoltEntry(0).bulges_on, 0);
}

// Material rows of every length the readers know: what a short row does
// not give takes the stated defaults.
TEST(ModelFileInterface, ReadsMaterialRowsOfEveryLength) {
    struct Case {
        int values;
        // The last value read, and the defaults of what comes after.
        double hu, ru, dp_q, ocr;
        int cam_clay_n_given, dc_variable_poisson;
    };
    const CMaterialProperties defaults = CModelFileData().GetMaterialEntry(0);
    const Case cases[] = {
        {27, 1.0, 0.0, 0.5, defaults.ocr, 1, 1},  {33, 1.0, 0.0, 28, defaults.ocr, 1, 1},
        {35, 35, 0.0, 28, defaults.ocr, 1, 1},    {36, 35, 0.0, 28, defaults.ocr, 1, 1},
        {69, 35, 69, 28, defaults.ocr, 0, 1},     {72, 35, 69, 28, 72, 1, 1},
        {73, 35, 69, 28, 72, 1, 0},
    };
    for (const Case& c : cases) {
        // Value 73, the variable Poisson's ratio switch, given as 0.
        const std::string row = CountingRow(c.values, 73, "0");
        Read read(FileWith("\nmaterial_indexing:\n1 0 0 0 0 0\n\nmaterial properties:\nRock\n" + row + "\n"));
        ASSERT_TRUE(read.read) << c.values << ": " << read.reader.GetErrorText();
        const CMaterialProperties& m = read.reader.GetMaterialEntry(0);
        EXPECT_EQ(m.name, "Rock") << c.values;
        EXPECT_EQ(m.hb_residual_s, 27) << c.values;
        EXPECT_EQ(m.hu, c.hu) << c.values;
        EXPECT_EQ(m.ru, c.ru) << c.values;
        EXPECT_EQ(m.dp_q, c.dp_q) << c.values;
        EXPECT_EQ(m.ocr, c.ocr) << c.values;
        EXPECT_EQ(m.cam_clay_n_given, c.cam_clay_n_given) << c.values;
        EXPECT_EQ(m.dc_variable_poisson, c.dc_variable_poisson) << c.values;
    }
}

// Joint, liner and bolt rows by their length and the file's program version.
TEST(ModelFileInterface, ReadsSupportRowsByLengthAndVersion) {
    struct JointCase {
        int values;
        double geo_residual_adhesion, additional_pressure;
        int groundwater_pressure;
    };
    const CJointProperties joint = CModelFileData().GetJointEntry(0);
    const JointCase joints[] = {
        {11, joint.geo_residual_adhesion, joint.additional_pressure, joint.groundwater_pressure},
        // The older layout: the residual geosynthetic values are the peak ones.
        {23, 12, 21, 0},
        {25, 15, 23, 0},
        {26, 15, 23, 0},
        {27, 15, 23, 0},
    };
    for (const JointCase& c : joints) {
        Read read(FileWith("\nmaterial_indexing:\n0 0 0 1 0 0\n\njoint properties:\nSlip\n" +
                           CountingRow(c.values, 25, "1") + "\n"));
        ASSERT_TRUE(read.read) << c.values << ": " << read.reader.GetErrorText();
        const CJointProperties& j = read.reader.GetJointEntry(0);
        EXPECT_EQ(j.normal_stiffness, 1) << c.values;
        EXPECT_EQ(j.residual_friction, 10) << c.values;
        EXPECT_EQ(j.geo_residual_adhesion, c.geo_residual_adhesion) << c.values;
        EXPECT_EQ(j.additional_pressure, c.additional_pressure) << c.values;
        // Value 25 of the row is 1: a switch only there.
        EXPECT_EQ(j.groundwater_pressure, c.values >= 25 ? 1 : c.groundwater_pressure) << c.values;
    }
    Read bad(FileWith("\nmaterial_indexing:\n0 0 0 1 0 0\n\njoint properties:\nSlip\n" + CountingRow(24) + "\n"));
    EXPECT_FALSE(bad.read);
    EXPECT_EQ(bad.reader.GetErrorText(),
              "model.fea, line 26: expected a joint row of 11, 23, 25, 26 or 27 values, found 24 values");

    struct LinerCase {
        const char* version;
        int values;
        double geo_modulus;
        int formulation, sliding_gap;
    };
    const CLinerProperties liner = CModelFileData().GetLinerEntry(0);
    const LinerCase liners[] = {
        {"6.001", 20, 18, 9, 1},
        {"5.0", 11, liner.geo_modulus, 9, 0},
        {"5.047", 11, liner.geo_modulus, 9, 1},
        {"5.047", 9, liner.geo_modulus, 9, 0},
        {"5.047", 8, liner.geo_modulus, CLinerProperties::kBernoulli, liner.sliding_gap},
    };
    for (const LinerCase& c : liners) {
        const std::string row = c.values == 20 ? CountingRow(20, 15, "1") : CountingRow(c.values, 10, "1");
        Read read(FileWith("\nmaterial_indexing:\n0 0 1 0 0 0\n\nliner properties:\nShotcrete\n" + row + "\n", c.version));
        ASSERT_TRUE(read.read) << c.version << " " << c.values << ": " << read.reader.GetErrorText();
        const CLinerProperties& l = read.reader.GetLinerEntry(0);
        EXPECT_EQ(l.thickness, 1) << c.version << " " << c.values;
        EXPECT_EQ(l.residual_tensile, 8) << c.version << " " << c.values;
        EXPECT_EQ(l.geo_modulus, c.geo_modulus) << c.version << " " << c.values;
        EXPECT_EQ(l.formulation, c.formulation) << c.version << " " << c.values;
        EXPECT_EQ(l.sliding_gap, c.sliding_gap) << c.version << " " << c.values;
    }

    struct BoltCase {
        const char* version;
        double cable_spacing, pull_force, bond_length;
        int constant_install;
    };
    const CBoltProperties bolt = CModelFileData().GetBoltEntry(0);
    const BoltCase bolts[] = {
        {"4.0", 13, bolt.pull_force, bolt.bond_length, 0},
        {"5.0", 13, 16, bolt.bond_length, 0},
        {"5.9", 13, 16, 24, 1},
    };
    for (const BoltCase& c : bolts) {
        // A plain strand cable: its own values are taken.
        Read read(FileWith("\nmaterial_indexing:\n0 1 0 0 0 0\n\nbolt properties:\nCable\n" + CountingRow(24, 1, "2") +
                               "\n",
                           c.version));
        ASSERT_TRUE(read.read) << c.version << ": " << read.reader.GetErrorText();
        const CBoltProperties& b = read.reader.GetBoltEntry(0);
        EXPECT_EQ(b.bolt_type, kBoltPlainStrandCable) << c.version;
        EXPECT_EQ(b.cable_spacing, c.cable_spacing) << c.version;
        EXPECT_EQ(b.pull_force, c.pull_force) << c.version;
        EXPECT_EQ(b.bond_length, c.bond_length) << c.version;
        EXPECT_EQ(b.constant_install, c.constant_install) << c.version;
    }
    // Below 5.04 a Swellex bolt without the shear stiffness switch (value
    // 17) had no pre-tension (value 18).
    for (const auto& [version, pretension] : {std::pair{"5.037", 0.0}, std::pair{"5.04", 18.0}}) {
        std::string row = "3 ";
        for (int k = 2; k <= 20; ++k) row += (k == 17 ? std::string("0") : std::to_string(k)) + ' ';
        Read read(FileWith("\nmaterial_indexing:\n0 1 0 0 0 0\n\nbolt properties:\nSwellex\n" + row + "\n", version));
        ASSERT_TRUE(read.read) << version << ": " << read.reader.GetErrorText();
        EXPECT_EQ(read.reader.GetBoltEntry(0).swellex_pretension, pretension) << version;
        EXPECT_EQ(read.reader.GetBoltEntry(0).constant_install, 1) << version;
    }
}

// Rows read over base records: what a row does not give for its type or
// its version, and the entries past a table's size, keep the base's values;
// the switches of sections the file leaves out are off.
TEST(ModelFileInterface, ReadsRowsOverTheBaseRecords) {
    CPropertyTables base;
    for (CBoltProperties& b : base.bolts) {
        b.residual_swellex = 61;
        b.borehole_diameter = 62;
        b.tributary_area = 63;
        b.pull_force = 64;
        b.bond_length = 65;
        b.bulges_on = 1;
    }
    base.bolts[1].SetName("past the table");
    for (CLinerProperties& l : base.liners) l.geo_modulus = 71;
    for (CJointProperties& j : base.joints) j.geo_residual_adhesion = 81;
    CMaterialProperties& material = base.materials[0];
    material.load_split_on = material.datum_on = material.datum_friction.on = 1;
    material.own_gravity.unit_weight = 0.03;
    base.liners[0].staged = 1;
    base.joints[0].staged_slip = 1;
    struct Case {
        const char* what;
        std::string sections;
        const char* version;
        std::function<void(const CModelFileData&)> check;
    };
    const Case cases[] = {
        {"an older cable's short row", "\nbolt properties:\nCable\n" + CountingRow(24, 1, "2") + "\n", "4.0",
         [](const CModelFileData& d) {
             EXPECT_EQ(d.GetBoltEntry(0).cable_spacing, 13);
             EXPECT_EQ(d.GetBoltEntry(0).pull_force, 64);
             EXPECT_EQ(d.GetBoltEntry(0).bond_length, 65);
             EXPECT_EQ(d.GetBoltEntry(0).bulges_on, 0);
         }},
        {"an older liner's short row", "\nliner properties:\nShotcrete\n" + CountingRow(11) + "\n", "5.0",
         [](const CModelFileData& d) {
             EXPECT_EQ(d.GetLinerEntry(0).thickness, 1);
             EXPECT_EQ(d.GetLinerEntry(0).geo_modulus, 71);
         }},
        {"a joint's short row", "\njoint properties:\nSlip\n" + CountingRow(11) + "\n", "6.001",
         [](const CModelFileData& d) {
             EXPECT_EQ(d.GetJointEntry(0).normal_stiffness, 1);
             EXPECT_EQ(d.GetJointEntry(0).geo_residual_adhesion, 81);
         }},
        {"no optional sections", "", "6.001",
         [](const CModelFileData& d) {
             const CMaterialProperties& m = d.GetMaterialEntry(0);
             EXPECT_EQ(m.load_split_on, 0);
             EXPECT_EQ(m.datum_on, 0);
             EXPECT_EQ(m.datum_friction.on, 0);
             EXPECT_EQ(d.GetLinerEntry(0).staged, 0);
             EXPECT_EQ(d.GetJointEntry(0).staged_slip, 0);
             EXPECT_EQ(d.GetMaterialLoadingRecord(0).custom_field_stress, 0);
             EXPECT_EQ(d.GetMaterialLoadingRecord(0).gravity.unit_weight, 0.03);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Read read(FileWith("\nmaterial_indexing:\n1 1 1 1 0 0\n" + c.sections, c.version), "model.fea", &base);
        ASSERT_TRUE(read.read) << read.reader.GetErrorText();
        c.check(read.reader);
    }

    // A Swellex row gives its residual, tributary area and pull force, an
    // end-anchored one its borehole diameter; the bulges are a cable's only.
    struct BoltCase {
        const char* type;
        double residual_swellex, borehole_diameter, tributary_area, pull_force;
    };
    const BoltCase bolts[] = {{"3", 5, 62, 12, 16}, {"0", 61, 8, 63, 64}};
    for (const BoltCase& c : bolts) {
        SCOPED_TRACE(c.type);
        Read read(FileWith("\nmaterial_indexing:\n0 1 0 0 0 0\n\nbolt properties:\nBolt\n" +
                           CountingRow(24, 1, c.type) + "\n"),
                  "model.fea", &base);
        ASSERT_TRUE(read.read) << read.reader.GetErrorText();
        const CBoltProperties& b = read.reader.GetBoltEntry(0);
        EXPECT_EQ(b.residual_swellex, c.residual_swellex);
        EXPECT_EQ(b.borehole_diameter, c.borehole_diameter);
        EXPECT_EQ(b.tributary_area, c.tributary_area);
        EXPECT_EQ(b.pull_force, c.pull_force);
        EXPECT_EQ(b.bulges_on, 1);
        EXPECT_TRUE(read.reader.GetBoltEntry(1) == base.bolts[1]);
    }
}

// Keywords are compared exactly after trimming; lines of no keyword, a
// block of a later program among them, are skipped; "solve" ends the part.
TEST(ModelFileInterface, DispatchesSectionsByTheirKeyword) {
    Read read(FileWith("\nSEISMIC:\n9 9 9 9\n\nseismic: \t\n0.1 0.2 1 2\n\nno keyword:\n1 2 3\n"
                       "\nfuture block start:\n  count: 2\n  rows start:\n    1 2\n  rows end:\nfuture block end:\n"
                       "\nmesh setup:\n1 2 3 4 0.5 0.25\n"
                       "\nsolve\n\nSSR_zone:\n1 2 3 4 5\n"));
    ASSERT_TRUE(read.read) << read.reader.GetErrorText();
    double horizontal = 0, vertical = 0;
    bool applied = false;
    int stage = 0;
    read.reader.GetSeismicLoading(horizontal, vertical, applied, stage);
    EXPECT_EQ(horizontal, 0.1);
    EXPECT_EQ(vertical, 0.2);
    EXPECT_TRUE(applied);
    EXPECT_EQ(stage, 2);
    EXPECT_EQ(read.reader.GetModelValues().gradation, 0.25);
    EXPECT_FALSE(read.reader.GetModelValues().search_area_defined);
}

// Positions and elevations keep every digit at real-world coordinates, in
// the look of the section where that reads back; other values keep theirs.
TEST(ModelFileInterface, KeepsRealWorldPositionsAndElevations) {
    TestDocument document;
    CProjectSettings& settings = document.GetProjectSettings();
    settings.loading().gravity.ground_elevation = 512345.678;
    settings.loading().gravity.unit_weight = 0.0271234567;
    CMaterialProperties& m = settings.model_data().materials[0];
    m.SetCustomFieldStress(true);
    m.own_gravity.ground_elevation = 4500123.25;
    settings.analysis().SetHasSearchArea(true);
    settings.analysis().SetSearchArea(500000.125, 4500000.5, 500010, 4500020.75);
    document.discretization = std::make_unique<CEnt_Discretization>(&document.GetEntityManager());
    CPointList outline;
    for (const DPoint p : {DPoint{500000.1, 4500000.2}, DPoint{500010.3, 4500000.2}, DPoint{500010.3, 4500010}})
        outline.append(p);
    ASSERT_TRUE(document.discretization->AddRegion(outline, 0.05, 1.5));
    const std::string text = WriteText(document, nullptr, GKT_Units(kUnitsMetricMPa));
    EXPECT_NE(text.find("\r\nfield stress:\r\n0 10 10 10 0 512345.678 0.0271234567 "), std::string::npos);
    EXPECT_NE(text.find("\r\nSSR_zone:\r\n1 500000.125 4500000.5 500010 4500020.75\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\n    -1, 0.05, 1.5, 3\r\n      500000.1, 4500000.2\r\n"), std::string::npos);
    EXPECT_NE(text.find(" 4500123.25 "), std::string::npos);

    Read read(text);
    ASSERT_TRUE(read.read) << read.reader.GetErrorText();
    EXPECT_EQ(read.reader.GetLoadingRecord().gravity.ground_elevation, 512345.678);
    EXPECT_EQ(read.reader.GetMaterialLoadingRecord(0).gravity.ground_elevation, 4500123.25);
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    read.reader.GetSearchArea(x1, y1, x2, y2);
    EXPECT_EQ(std::vector<double>({x1, y1, x2, y2}), (std::vector<double>{500000.125, 4500000.5, 500010, 4500020.75}));
    int kind = 0;
    double length = 0, gradation = 0;
    std::vector<DPoint> points;
    ASSERT_TRUE(read.reader.GetDiscRegion(0, kind, length, gradation, points));
    EXPECT_EQ(kind, kRegionKindUser);
    EXPECT_EQ(points.size(), 3u);
    EXPECT_EQ(points[1].x, 500010.3);
    EXPECT_FALSE(read.reader.GetDiscRegion(1, kind, length, gradation, points));
}

// Every keyed block: written, read into the reader's data, written again
// to the same lines; one block per user function numbered 0, 1, 2; a
// block without its index adds nothing; the exterior condition block ends
// at its empty line.
TEST(ModelFileInterface, WritesAndReadsTheKeyedBlocks) {
    TestDocument document;
    CProjectSettings& settings = document.GetProjectSettings();
    for (const char* name : {"clay", "silt", "sand"})
        settings.groundwater().user_functions.push_back({name, {{0.5, 1e-7}, {500000.25, 2}}});
    settings.analysis().SetAnalysisText("Tunnel");
    settings.analysis().SetAuthor("A. Engineer");
    settings.analysis().SetComments("first \"cut\"");
    settings.analysis().SetCompany("Quarvel");
    settings.model_data().default_exterior_condition = 1;
    const std::string text = WriteText(document, nullptr, GKT_Units(kUnitsMetricMPa));
    EXPECT_NE(text.find("\r\ndefault exterior boundary condition:\r\n  pinned: no\r\n\r\n"), std::string::npos);
    for (const char* index : {"0", "1", "2"})
        EXPECT_NE(text.find(std::string("\r\n  function_index: ") + index + "\r\n"), std::string::npos) << index;

    Read read(text);
    ASSERT_TRUE(read.read) << read.reader.GetErrorText();
    const CFileGroundwaterValues& g = read.reader.GetGroundwaterValues();
    ASSERT_EQ(g.user_functions.size(), 3u);
    EXPECT_EQ(g.user_functions[2].name, "sand");
    EXPECT_EQ(g.user_functions[1].points[1].x, 500000.25);
    const CFileModelValues& m = read.reader.GetModelValues();
    EXPECT_FALSE(m.exterior_pinned);
    EXPECT_EQ(m.summary_comments, "first \"cut\"");
    TestDocument again;
    CStageMesh mesh(&again.GetEntityManager());
    LoadInto(read.reader, mesh, again);
    EXPECT_EQ(WriteText(again, nullptr, GKT_Units(kUnitsMetricMPa)), text);

    // A block without an index is dropped; one beyond the end grows the
    // table with empty functions.
    const std::string block = "\nuser defined groundwater function start:\n  function_name: \"%s\"\n%s"
                              "  function_points start:\n    dpoint array start:\n      num points: 1\n      0: 1, 2\n"
                              "    dpoint array end:\n  function_points end:\nuser defined groundwater function end:\n";
    Read placed(FileWith(plat::format_c(block.c_str(), "loose", "") +
                         plat::format_c(block.c_str(), "far", "  function_index: 2\n")));
    ASSERT_TRUE(placed.read) << placed.reader.GetErrorText();
    const std::vector<CUserDefinedFunction>& functions = placed.reader.GetGroundwaterValues().user_functions;
    ASSERT_EQ(functions.size(), 3u);
    EXPECT_EQ(functions[0].name, "");
    EXPECT_EQ(functions[2].name, "far");
    EXPECT_EQ(functions[2].points.size(), 1u);
}

// A corrupt interface part is refused with the file and the line, sizes
// nothing from a forged count, and leaves exactly one message.
TEST(ModelFileInterface, RefusesACorruptInterfacePartWithOneMessage) {
    struct Case {
        const char* name;
        std::string sections;
        // The start of the message.
        std::string message;
    };
    const std::string huge = "2000000000";
    const Case cases[] = {
        {"a joint row of 24 values",
         "\nmaterial_indexing:\n0 0 0 1 0 0\n\njoint properties:\nSlip\n" + CountingRow(24) + "\n",
         "model.fea, line 26: expected a joint row of 11, 23, 25, 26 or 27 values, found 24 values"},
        {"colors missing a row", "\nmaterial_indexing:\n2 0 0 0 0 0\n\ncolors:\n  materials\n   01   010 020 030\n  joints\n",
         "model.fea, line 27: expected a whole number as value 1 of the colour row, found \"joints\""},
        {"a bulge that is no finite number",
         "\nbolt bulges:\n num_bolts: 1\n  num_bulges: 2 bolt_property: 1 bulge_type: 1\n  bulge: 10\n  bulge: nan\n",
         "model.fea, line 25: expected a finite number after \"bulge:\", found \"nan\""},
        {"a forged bulge count", "\nbolt bulges:\n num_bolts: 1\n  num_bulges: " + huge + " bolt_property: 1\n",
         "model.fea, line 24: expected a line \"bulge:\", found the end of the file"},
        {"50 materials", "\nmaterial_indexing:\n50 1 1 1 1 1\n",
         "model.fea, line 22: expected a table size from 0 to 41 as value 1 of the table sizes, found \"50\""},
        {"a function index of 2000000000",
         "\nuser defined groundwater function start:\n  function_name: \"f\"\n  function_index: " + huge +
             "\n  function_points start:\n    num points: 0\n  function_points end:\n"
             "user defined groundwater function end:\n",
         "model.fea, line 21: Error occurred while reading file in section:\nuser defined groundwater function start"},
        {"a forged stage name count", "\nstage_names:\n  number: " + huge + "\nOne\n",
         "model.fea, line 24: expected a stage name, found the end of the file"},
        {"a forged reset stage count", "\ndisplacement control:\n  number: " + huge + "\n",
         "model.fea, line 23: expected a line \"stage:\" of the displacement control, found the end of the file"},
        {"a forged region count", "\ndisc regions:\n  0 1500\n  " + huge + "\n",
         "model.fea, line 24: expected a discretization region \"kind, length, gradation, points\", found the end of "
         "the file"},
        {"a forged grid point count", "\ngwgrids:\n1\n" + huge + "\n",
         "model.fea, line 24: expected a water pressure grid row \"i x y value\", found the end of the file"},
        {"a forged structural joint count", "\nstructural joints:\n" + huge + "\n",
         "model.fea, line 23: expected a structural joint row, found the end of the file"},
        {"a geometry block without its end", "\nv6 geometry start:\n  num boundaries: 0\n",
         "model.fea, line 23: expected the line \"v6 geometry end:\", found the end of the file"},
        {"a boundary of no kind",
         "\nv6 geometry start:\n  num boundaries: 1\n  boundary 1 start:\n    type: \"moat\"\n  boundary 1 end:\n"
         "v6 geometry end:\n",
         "model.fea, line 21: Error occurred while reading file in section:\nboundary 1 start"},
        {"a mesh block without a mesh",
         "\nstaged displacements start:\n  num staged nodes: 0\nstaged displacements end:\n",
         "model.fea, line 21: expected a meshed model for the block \"staged displacements\", found \"staged "
         "displacements start:\""},
        {"a summary without its company",
         "\nproject summary text start:\n  analysis: \"\"\n  author: \"\"\n  comments: \"\"\nproject summary text end:\n",
         "model.fea, line 21: Error occurred while reading file in section:\nproject summary text start"},
    };
    for (const Case& c : cases) {
        // Each file ends where its case does.
        Read read(FileWith(c.sections, "6.001", false));
        EXPECT_FALSE(read.read) << c.name;
        const std::string& error = read.reader.GetErrorText();
        EXPECT_TRUE(error.starts_with(c.message)) << c.name << ": " << error;
        // The caller shows it.
        EXPECT_EQ(read.boxes, 0) << c.name;
    }
}

// A model without a mesh that needs every optional section of the
// property tables and the settings: written, read into a new document and
// written again, the second file is the first byte for byte.
TEST(ModelFileInterface, CarriesEveryOptionalSectionThroughASecondWrite) {
    TestDocument document;
    CProjectSettings& settings = document.GetProjectSettings();
    CAnalysisSettings& a = settings.analysis();
    a.SetNumStages(3);
    a.SetStageNames({"Excavate", "", "Support"});
    a.SetDisplacementResetStages({2, 3});
    a.SetHasSearchArea(true);
    a.SetSearchArea(500000.125, 4500000.5, 500010, 4500020.75);
    a.SetAnalysisText("Tunnel");
    a.SetAuthor("A. Engineer");
    CModelData& data = settings.model_data();
    for (int i = 0; i < CPropertyTables::kMaterialCount; ++i) {
        CMaterialProperties& m = data.materials[std::size_t(i)];
        m.youngs_modulus = 1000.0 + i;
        m.stage_factors_on = i % 2;
        m.stage_factors[1].marked = 1;
        m.stage_factors[1].Factor(CMaterialStageFactors::kYoungsModulus) = 0.5 + 0.01 * i;
        m.hydraulic_stage_factors_on = i % 3 == 0;
    }
    NeedEveryOptionalTableSection(settings);
    data.materials[3].own_gravity.ground_elevation = 4500123.25;
    data.joints[1].stage_factors[2].defined = 1;
    data.liners[1].stage_factors[2].marked = 1;
    settings.loading().gravity.ground_elevation = 512345.678;
    for (const char* name : {"clay", "silt", "sand"})
        settings.groundwater().user_functions.push_back({name, {{0.5, 1e-7}, {500000.25, 2}}});
    document.discretization = std::make_unique<CEnt_Discretization>(&document.GetEntityManager());
    CPointList outline;
    for (const DPoint p : {DPoint{500000.1, 4500000.2}, DPoint{500010.3, 4500000.2}, DPoint{500010.3, 4500010}})
        outline.append(p);
    ASSERT_TRUE(document.discretization->AddRegion(outline, 0.05, 1.5));
    document.AddPiezometricLine(1, {{500000, 4500009}, {500010, 4500009.5}});
    std::string error;
    const std::string text = WriteText(document, nullptr, GKT_Units(kUnitsMetricMPa), &error);
    ASSERT_FALSE(text.empty()) << error;
    const std::vector<std::string> keys = SectionKeys(text);
    for (const char* key : {"advanced material properties", "material_stage_factors", "groundwater_stage_factors",
                            "load_split_factors", "datum material properties", "groundwater_material_properties",
                            "bolt bulges", "joint_stage_factors", "liner_stage_factors", "displacement control",
                            "piezos", "user defined groundwater function start"})
        EXPECT_NE(std::find(keys.begin(), keys.end(), key), keys.end()) << key;

    ExpectTheSameSecondWrite(text);
}

// Every kind of object the keyed blocks carry (each boundary kind, a joint
// and a structural interface, bolts, a discharge section, traction groups
// with their loads) at real-world coordinates: written, read into a new
// document and written again, the same bytes.
TEST(ModelFileInterface, CarriesTheListedObjectsThroughASecondWrite) {
    GKT_EntityManager manager;
    listed_objects::BuildModel(manager);
    TestDocument document(manager, *CProjectSettings::Find(manager));
    std::string error;
    const std::string text = WriteText(document, nullptr, GKT_Units(kUnitsMetricMPa), &error);
    ASSERT_FALSE(text.empty()) << error;
    EXPECT_NE(Between(text, "\r\ndischarge sections start:", "\r\ndischarge sections end:").find("1000050"),
              std::string::npos);

    ExpectTheSameSecondWrite(text);
}
