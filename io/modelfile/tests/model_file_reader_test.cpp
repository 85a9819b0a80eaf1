#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "io/modelfile/model_file_lines.h"
#include "mesh/generator/edge_load.h"
#include "io/modelfile/tests/model_file_test_document.h"
#include "mesh/model/tests/jointed_square.h"
#include "mesh/model/tests/mesh_compare.h"
#include "mesh/model/tests/model_mesh_fixture.h"
#include "platform/testing/message_box_recorder.h"
#include "platform/testing/temp_folder.h"

using namespace model_file_test;

namespace {

std::string Fixture(const char* name) {
    const std::vector<char> bytes = mesh_compare::FileBytes(std::filesystem::path(QUARVEL_TEST_DATA) / name);
    return {bytes.begin(), bytes.end()};
}

// The text's lines as a reader sees them.
std::vector<std::string> Lines(const std::string& text) {
    CModelFileLines lines;
    lines.OpenText(text, "text");
    std::vector<std::string> out;
    std::string line;
    while (lines.Next(line)) out.push_back(line);
    return out;
}

// Two linear triangles of the unit square, materials 1 and 2, as the writer writes them.
std::string TwoTrianglesFile() {
    TestDocument document;
    CStageMesh mesh(&document.GetEntityManager());
    for (const DPoint p : {DPoint{0, 0}, DPoint{1, 0}, DPoint{1, 1}, DPoint{0, 1}}) mesh.AddNode(p.x, p.y, false, false);
    mesh.AddTriangle3(4, 5, 6, 1, false);
    mesh.AddTriangle3(4, 6, 7, 2, false);
    return WriteText(document, &mesh, GKT_Units(kUnitsMetricMPa));
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// The first lines of the text, each with its line end.
std::string FirstLines(const std::string& text, int count) {
    std::size_t at = 0;
    for (int i = 0; i < count && at < text.size(); ++i) {
        const std::size_t end = text.find('\n', at);
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return text.substr(0, at);
}

struct ReadResult {
    bool read = false;
    std::string error;
    // The message boxes the read put up.
    int boxes = 0;
};

ReadResult ReadText(const std::string& text, GKT_Units* units = nullptr, CStageMesh* into = nullptr) {
    GKT_EntityManager manager;
    CStageMesh mesh(&manager);
    CModelFileReader reader(text, "model.fea", units);
    plat::fake::MessageBoxRecorder boxes;
    ReadResult result;
    result.read = reader.Read(into != nullptr ? into : &mesh, nullptr, false);
    result.error = reader.GetErrorText();
    result.boxes = int(boxes.boxes().size());
    return result;
}

// A refusal is one message, which the reader leaves to its caller to show:
// the file, the line and what was expected; or, from a keyed block, the
// block's own message at the block's line.
void ExpectOneMessage(const ReadResult& result, const std::string& context) {
    EXPECT_FALSE(result.read) << context;
    EXPECT_TRUE(result.error.starts_with("model.fea, line ")) << context << ": " << result.error;
    EXPECT_EQ(result.error.find("model.fea", 1), std::string::npos) << context << ": " << result.error;
    if (result.error.find("Error occurred while reading file") == std::string::npos)
        EXPECT_EQ(result.error.find('\n'), std::string::npos) << context << ": " << result.error;
    EXPECT_EQ(result.boxes, 0) << context;
}

// The reader with access to the values that only sections of later files fill.
class TestData : public CModelFileData {
public:
    void SetCompositeRange(int first, int end) {
        model_.composite_first = first;
        model_.composite_end = end;
    }
};

// A solid analysis of the unit square: its corners in two layers, two
// elements of the first layer and the given ones after them, then the
// given blocks.
std::string SolidSquareFile(const std::string& more_elements, const std::string& blocks) {
    return "model description:\noption: solid3\nmaterial types:\n\nnodes:\n"
           "4 x: 0 y: 0\n5 x: 1 y: 0\n6 x: 1 y: 1\n7 x: 0 y: 1\n8 x: 0 y: 0\n9 x: 1 y: 0\n10 x: 1 y: 1\n11 x: 0 y: 1\n"
           "\nelements:\n"
           "1 type: element_6c nodes: [4,5,6,8,9,10] material: rock1\n"
           "2 type: element_6c nodes: [4,6,7,8,10,11] material: rock2\n" +
           more_elements + blocks +
           "\nsolve\n\ninterface:\nVersion 2.0\n\nprogram version:\n6.001\n\ndiscretized: 1\n" + ClosingBlocks(true);
}

}  // namespace

TEST(ModelFileLines, PrimitivesAsTheCases) {
    std::string_view field;
    struct Token {
        const char* text;
        char delimiter;
        int n;
        bool found;
        const char* field;
    };
    const Token tokens[] = {
        {"a::b", ':', 1, true, ""},       {"a::b", ':', 3, false, ""},   {"a::b", ':', -1, true, "b"},
        {"a::b", ':', -3, true, "a"},     {"a::b", ':', -4, false, ""},  {"a:", ':', 1, true, ""},
        {"title: \"T: 1\"", '"', 1, true, "T: 1"}, {" \tx y \t\r", ':', 0, true, "x y"},
    };
    for (const Token& t : tokens) {
        field = "unchanged";
        EXPECT_EQ(GetDelimitedToken(t.text, t.delimiter, t.n, field), t.found) << t.text << " " << t.n;
        if (t.found) EXPECT_EQ(field, t.field) << t.text << " " << t.n;
    }
    struct Value {
        const char* key;
        const char* text;
        bool found;
        const char* value;
    };
    const Value values[] = {
        {"x:", "x: 1.5", true, "1.5"},
        {"x:", "x:1.5", false, ""},
        {"method:", "method:  initial stiffness", true, ""},
        {"y:", "4 x: 1.0 y: 2.0", true, "2.0"},
        {"y:", "4 x: 1.0 y:", false, ""},
    };
    for (const Value& v : values) {
        EXPECT_EQ(GetValueAfterKey(v.key, v.text, field), v.found) << v.text;
        if (v.found) EXPECT_EQ(field, v.value) << v.text;
    }
    EXPECT_EQ(LineKey("  material properties:\t "), "material properties");
    EXPECT_EQ(LineKey("nodes"), "nodes");

    struct Number {
        const char* text;
        bool read;
    };
    for (const Number n : {Number{"1.5", true}, Number{"-2e-3", true}, Number{"nan", false}, Number{"inf", false},
                           Number{"1e999", false}, Number{"1.5x", false}, Number{"", false}, Number{" 1", false}}) {
        double d = 0.0;
        int i = 0;
        EXPECT_EQ(ParseWholeDouble(n.text, d), n.read) << n.text;
        EXPECT_EQ(ParseWholeInt(n.text, i), n.read && std::string_view(n.text).find_first_of(".e") == std::string_view::npos)
            << n.text;
    }

    // Keywords: the text before the first colon, trimmed, exact; the
    // terminator beats a keyword of the same text.
    const char* keywords[] = {"material types", "material properties"};
    struct Find {
        const char* text;
        const char* terminator;
        int result;
        int line;
    };
    const Find finds[] = {
        {"x\nmaterial types:\n", "material types", -1, 2},
        {"x\nmaterial types:\n", "solve", 1, 2},
        {"Material Properties:\nmaterial properties:\t \n", "solve", 2, 2},
        {"solve\nmaterial types:\n", "solve", -1, 1},
        {"x\ny\n", "solve", 0, 2},
    };
    for (const Find& f : finds) {
        CModelFileLines lines;
        lines.OpenText(f.text, "t");
        std::string line;
        EXPECT_EQ(lines.FindKeyword(keywords, 2, line, f.terminator), f.result) << f.text;
        EXPECT_EQ(lines.GetLineNumber(), f.line) << f.text;
    }

    // Whole lines of any length with their CR taken off; a last line
    // without its line end is read; a line's tail is never a line.
    const std::string long_line(300, 'a');
    EXPECT_EQ(Lines("a\r\nb"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Lines(long_line + "nodes:\r\nnodes:\r\n"), (std::vector<std::string>{long_line + "nodes:", "nodes:"}));
    CModelFileLines lines;
    lines.OpenText(std::string(254, 'x') + "nodes:\nnodes\n", "t");
    std::string line;
    ASSERT_TRUE(lines.FindLine("nodes", line));
    EXPECT_EQ(lines.GetLineNumber(), 2);
    lines.OpenText("#a\n#b\nc\n", "t");
    lines.SkipCommentLines();
    ASSERT_TRUE(lines.Next(line));
    EXPECT_EQ(line, "c");
    EXPECT_EQ(lines.GetLineNumber(), 3);
}

// The settings block read back as the cases: each text between the block's
// first line and its terminator.
TEST(ModelFileReader, ReadsTheSettingsBlockAsTheCases) {
    struct Case {
        const char* lines;
        std::function<bool(const CFileAnalysisValues&)> holds;
    };
    const Case cases[] = {
        {"title: \"Tunnel A: stage 1\"\n", [](const auto& v) { return v.title == "Tunnel A: stage 1"; }},
        {"", [](const auto& v) { return v.title == "Quarvel - Finite Element Analysis of Excavations in Rock"; }},
        {"analysis:  nonlinear static  \n", [](const auto& v) { return v.analysis == "nonlinear static"; }},
        {"method:  initial stiffness\n", [](const auto& v) { return !v.explicit_method; }},
        {"method: explicit\n", [](const auto& v) { return v.explicit_method; }},
        {"strain: large\ndisplacement: large\n", [](const auto& v) { return v.large_strain && v.large_displacement; }},
        {"option: plane strain\n", [](const auto& v) { return v.option == CFileAnalysisValues::kPlaneStrain; }},
        {"option: plane stress\n", [](const auto& v) { return v.option == CFileAnalysisValues::kPlaneStress; }},
        {"option: axisymmetric\n", [](const auto& v) { return v.option == CFileAnalysisValues::kAxisymmetric; }},
        {"option: solid3\n", [](const auto& v) { return v.option == CFileAnalysisValues::kSolid; }},
        {"solvertype: gauss elimination\n", [](const auto& v) { return v.solver == CFileAnalysisValues::kSolverGauss; }},
        {"solvertype: jacobi conjugate gradient\n",
         [](const auto& v) { return v.solver == CFileAnalysisValues::kSolverJacobi; }},
        {"solvertype: conjugate gradient\n",
         [](const auto& v) { return v.solver == CFileAnalysisValues::kSolverConjugateGradient; }},
        {"stages: 7\nstages: 9\n", [](const auto& v) { return v.stage_count == 9; }},
        {"maxiter: 800\ntolerance: 1e-05\nprecision: 1\nprecision: 0\n",
         [](const auto& v) { return v.max_iterations == 800 && v.tolerance == 1e-05 && v.precision; }},
        {"mesh: No\nunits: imperial\n", [](const auto& v) { return !v.mesh_present && v.imperial; }},
        {"strength_reduction_analysis: on\nauto_SRF: OFF\nbrittleFailure: 0\n",
         [](const auto& v) { return v.strength_reduction && !v.auto_srf && !v.brittle_failure; }},
        {"change_in_SRF: 0.05\ninitial_SRF: 0.9\nfinal_SRF: 1.6\nmaxiter_SRF: 700\ntolerance_SRF: 0.0005\n"
         "delta_FS: 0.005\naccelerate_SRF: 2\nuserdefined_SRF: 3\nconvergencetype_SRF: 1\nconvergence_criterion: 4\n",
         [](const auto& v) {
             return v.srf_step == 0.05 && v.initial_srf == 0.9 && v.final_srf == 1.6 && v.srf_iterations == 700 &&
                    v.srf_tolerance == 0.0005 && v.delta_fs == 0.005 && v.accelerate_srf == 2 &&
                    v.user_defined_srf == 3 && v.srf_convergence_type == 1 && v.convergence_criterion == 4;
         }},
        // Lines after the terminator belong to the formulations.
        {"material types:\nstages: 5\n", [](const auto& v) { return v.stage_count == 1; }},
    };
    for (const Case& c : cases) {
        const std::string text = std::string("model description:\n") + c.lines + "material types:\n";
        CModelFileReader reader(text, "model.fea", nullptr);
        GKT_EntityManager manager;
        CStageMesh mesh(&manager);
        ASSERT_TRUE(reader.ReadAnalysisSettings(&mesh)) << c.lines << reader.GetErrorText();
        EXPECT_TRUE(c.holds(reader.GetAnalysisValues())) << c.lines;
    }
    // The liner removal switch goes to the mesh.
    CModelFileReader reader("model description:\nauto_liner_removal: 0\n", "model.fea", nullptr);
    GKT_EntityManager manager;
    CStageMesh mesh(&manager);
    mesh.SetAutoLinerRemoval(true);
    ASSERT_TRUE(reader.ReadAnalysisSettings(&mesh));
    EXPECT_FALSE(mesh.GetAutoLinerRemoval());
}

// The writer's file of an unmeshed model read back: its settings, the
// system it names (psi stays psi), its piezometric line, and every table
// at its defaults, which are never converted.
TEST(ModelFileReader, ReadsTheUnmeshedFileWithItsUnitsAndTheDefaults) {
    GKT_Units units(kUnitsMetricMPa);
    CModelFileReader reader(Fixture("unmeshed_model.fea"), "model.fea", &units);
    GKT_EntityManager manager;
    CStageMesh mesh(&manager);
    ASSERT_TRUE(reader.Read(&mesh, nullptr, false)) << reader.GetErrorText();
    EXPECT_EQ(units.get_system(), kUnitsImperialPsi);
    // ksi stays ksi too, and each system reads back as itself.
    for (int system = kUnitsMetricTonnes; system <= kUnitsMetricKPa; ++system) {
        GKT_Units read_units(kUnitsMetricMPa);
        GKT_EntityManager other;
        CStageMesh other_mesh(&other);
        CModelFileReader by_name(Replace(Fixture("unmeshed_model.fea"), "Imperial psi", UnitSystemName(system)),
                                 "model.fea", &read_units);
        ASSERT_TRUE(by_name.Read(&other_mesh, nullptr, false)) << by_name.GetErrorText();
        EXPECT_EQ(read_units.get_system(), system) << UnitSystemName(system);
    }
    CFileAnalysisValues expected;
    // The title as typed, from the project summary: the solver's line
    // drops its quotes.
    expected.title = "Tunnel \"A\": 'stage' 1  next";
    expected.analysis = "nonlinear static";
    expected.strength_reduction = true;
    expected.auto_srf = false;
    expected.srf_step = 0.05;
    expected.initial_srf = 0.9;
    expected.final_srf = 1.6;
    expected.srf_iterations = 700;
    expected.srf_tolerance = 0.0005;
    expected.delta_fs = 0.005;
    expected.accelerate_srf = 0;
    expected.user_defined_srf = 1;
    expected.srf_convergence_type = 0;
    expected.unit_system_name = "Imperial psi";
    expected.brittle_failure = false;
    expected.max_iterations = 800;
    expected.tolerance = 0.0001;
    expected.precision = true;
    expected.solver = CFileAnalysisValues::kSolverConjugateGradient;
    expected.option = CFileAnalysisValues::kAxisymmetric;
    expected.stage_count = 3;
    expected.mesh_present = false;
    expected.convergence_criterion = 1;
    EXPECT_TRUE(reader.GetAnalysisValues() == expected);
    EXPECT_FALSE(mesh.GetAutoLinerRemoval());
    EXPECT_EQ(reader.GetProgramVersion(), 6.001);
    EXPECT_EQ(reader.GetInterfaceVersion(), 2.0);
    EXPECT_TRUE(reader.GetModelValues().discretized);
    EXPECT_EQ(mesh.GetNodeCount(), 0);
    const CFileGroundwaterValues& g = reader.GetGroundwaterValues();
    EXPECT_EQ(g.piezo_numbers, std::vector<int>{2});
    EXPECT_EQ(g.piezo_counts, std::vector<int>{2});
    EXPECT_EQ(g.piezo_coordinates, (std::vector<double>{500000.125, 4500000.1, 500100.3, 4500010.7}));

    // The rows of the document's tables come back as written.
    EXPECT_EQ(reader.GetModelValues().table_sizes, (std::array<int, 6>{40, 20, 20, 20, 20, 20}));
    EXPECT_EQ(reader.GetMaterialEntry(39).name, "Material 40");
    EXPECT_EQ(reader.GetMaterialEntry(0).shear_modulus, 8333.33);
    EXPECT_EQ(reader.GetLoadingRecord().custom_field_stress, 1);
    EXPECT_EQ(reader.GetLoadingRecord().load_split_mode, 0);

    // A file whose interface part holds only its head and the blocks that
    // close it leaves every default.
    const std::string text = Fixture("unmeshed_model.fea");
    const std::string last_head_line = "discretized: 1\r\n";
    const std::size_t head_end = text.find(last_head_line);
    ASSERT_NE(head_end, std::string::npos);
    CModelFileReader head(text.substr(0, head_end + last_head_line.size()) + ClosingBlocks(false), "model.fea",
                          nullptr);
    ASSERT_TRUE(head.Read(&mesh, nullptr, false)) << head.GetErrorText();
    const CModelFileData defaults;
    for (int i = 0; i < CModelFileData::kMaterialEntries; ++i) {
        EXPECT_TRUE(head.GetMaterialEntry(i) == defaults.GetMaterialEntry(i)) << i;
        EXPECT_EQ(head.GetMaterialEntry(i).name, "Material " + std::to_string(i + 1));
    }
    const CMaterialProperties& m = head.GetMaterialEntry(0);
    EXPECT_EQ(m.youngs_modulus, 20000.0);
    EXPECT_EQ(m.unit_weight, 0.027);
    EXPECT_NEAR(m.shear_modulus, 7692.307692, 1e-6);
    EXPECT_EQ(head.GetMaterialEntry(20).colour, head.GetMaterialEntry(0).colour);
    EXPECT_NE(head.GetMaterialEntry(19).colour, head.GetMaterialEntry(0).colour);
    EXPECT_EQ(head.GetMaterialLoadSplit(3, 0).factor, 1.0);
    EXPECT_EQ(head.GetMaterialLoadSplit(3, 0).behaviour, CMaterialLoadSplit::kInitialize);
    EXPECT_EQ(head.GetMaterialLoadSplit(3, 1).factor, 0.0);
    EXPECT_EQ(head.GetMaterialLoadSplit(3, 1).behaviour, CMaterialLoadSplit::kAdd);
    for (int i = 0; i < CModelFileData::kTableEntries; ++i) {
        EXPECT_EQ(head.GetBoltEntry(i).name, "Bolt " + std::to_string(i + 1));
        EXPECT_EQ(head.GetBoltEntry(i).GetBulges(), std::vector<double>{25.0});
        CCompositeProperty structural;
        ASSERT_TRUE(head.GetStructuralEntry(i, structural));
        EXPECT_EQ(structural.GetCompositeType(), CCompositeProperty::kTypeStructuralInterface);
        EXPECT_TRUE(head.GetJointEntry(i) == defaults.GetJointEntry(i));
        EXPECT_TRUE(head.GetLinerEntry(i) == defaults.GetLinerEntry(i));
    }
    CCompositeProperty outside;
    EXPECT_FALSE(head.GetStructuralEntry(CModelFileData::kTableEntries, outside));
    EXPECT_FALSE(head.GetCompositeEntry(-1, outside));
    EXPECT_EQ(head.GetLoadingRecord().custom_field_stress, 1);
    EXPECT_EQ(head.GetLoadingRecord().load_split_mode, -1);
    EXPECT_EQ(head.GetMaterialLoadingRecord(0).custom_field_stress, 0);
    EXPECT_EQ(head.GetModelValues().table_sizes, (std::array<int, 6>{10, 5, 5, 5, 5, 5}));
}

// The layered variant takes the first layer: nodes to the first repeated
// place, elements to the first past those nodes.
TEST(ModelFileReader, ReadsTheFirstLayerOfALayeredMesh) {
    const std::string text = SolidSquareFile("3 type: element_6c nodes: [8,9,10,4,5,6] material: rock1\n"
                                             "4 type: element_6c nodes: [4,5,6,8,9,10] material: rock1\n",
                                             "");
    CModelFileReader reader(text, "model.fea", nullptr);
    GKT_EntityManager manager;
    CStageMesh mesh(&manager);
    ASSERT_TRUE(reader.Read(&mesh, nullptr, false)) << reader.GetErrorText();
    EXPECT_EQ(mesh.GetNodeCount(), 8);
    EXPECT_EQ(reader.GetLastNodeIndex(), 7);
    EXPECT_EQ(reader.GetLastElementNumber(), 2);
    EXPECT_EQ(mesh.GetTriangleCount(), 2);
}

// A solid analysis gives a side's values on the row after its element's,
// the side one higher, and rows this model has no use for after them.
TEST(ModelFileReader, ReadsTheTractionsOfASolidAnalysis) {
    const std::string text =
        SolidSquareFile("", "\ntractions:\n"
                            "e: 1 side: 2\nqx1: 1 qy1: 2 qx2: 3 qy2: 4 flag_water: 0\nunused 1\nunused 2\n"
                            "e: 2 side: 4\nqx1: -5 qy1: 0 qx2: -6 qy2: 0 flag_water: 1\nunused 3\nunused 4\n");
    GKT_EntityManager manager;
    CStageMesh mesh(&manager);
    CModelFileReader reader(text, "model.fea", nullptr);
    ASSERT_TRUE(reader.Read(&mesh, nullptr, false)) << reader.GetErrorText();
    struct Side {
        int a, b;
        std::vector<double> qx;
    };
    // Side 2 of the file is the element's first side (4 to 5), side 4 its third.
    for (const Side& side : {Side{4, 5, {1, 3}}, Side{7, 4, {-5, -6}}}) {
        SCOPED_TRACE(side.a);
        std::vector<CEdgeLoad> loads;
        ASSERT_TRUE(mesh.GetEdgeLoadsBetween(side.a, side.b, loads));
        ASSERT_EQ(loads.size(), 1u);
        std::vector<double> qx{loads[0].qx_head, loads[0].qx_tail};
        std::sort(qx.begin(), qx.end());
        std::vector<double> want = side.qx;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(qx, want);
    }
    std::vector<CEdgeLoad> none;
    EXPECT_FALSE(mesh.GetEdgeLoadsBetween(5, 6, none));
}

// Every refusal names the file, the line and what was expected, once.
TEST(ModelFileReader, RefusesBadInputWithOneMessage) {
    const std::string good = TwoTrianglesFile();
    ASSERT_TRUE(ReadText(good).read) << ReadText(good).error;
    // A search that runs to the end of the file stops after its last line.
    const std::string at_end = "model.fea, line " + std::to_string(Lines(good).size() + 1) + ": ";
    struct Case {
        const char* name;
        std::string text;
        // Empty: the form alone is checked.
        std::string message;
    };
    const Case cases[] = {
        {"node 99999 in an element", Replace(good, "[4,6,7]", "[4,6,99999]"),
         "model.fea, line 80: expected node numbers from 4 to 7, found \"99999\""},
        {"stages: 0", Replace(good, "stages: 1", "stages: 0"),
         "model.fea, line 25: expected a stage count from 1 to 300, found \"0\""},
        {"stages: 400", Replace(good, "stages: 1", "stages: 400"),
         "model.fea, line 25: expected a stage count from 1 to 300, found \"400\""},
        {"the end inside the elements", FirstLines(good, 80),
         "model.fea, line 81: expected an element line or the end of the elements block, found the end of the file"},
        {"a node out of order", Replace(good, "6 x:", "7 x:"),
         "model.fea, line 75: expected the node number 6 (the nodes in order), found \"7\""},
        {"no model description", Replace(good, "model description:", "model:"),
         at_end + "expected the line \"model description:\", found the end of the file"},
        {"no nodes", Replace(good, "\r\nnodes:", "\r\nnode list:"), ""},
        {"no elements", Replace(good, "elements:", "element list:"),
         at_end + "expected the line \"elements:\", found the end of the file"},
        {"two node numbers for lst", Replace(Replace(good, "cst_element nodes: [4,5,6]", "lst_element nodes: [4,5]"),
                                             "cst_element nodes: [4,6,7]", "lst_element nodes: [4,6,7]"),
         "model.fea, line 79: expected 6 node numbers \"[n,...]\" of the lst_element, found \"[4,5]\""},
        {"blanks in the node word", Replace(good, "[4,5,6]", "[4, 5,6]"), ""},
        {"an element line's key misspelt", Replace(good, "cst_element nodes: [4,6,7]", "cst_element nodes; [4,6,7]"),
         "model.fea, line 80: expected an element line or the blank line after the elements, found \"2 type: "
         "cst_element nodes; [4,6,7] material: rock2\""},
        {"a node line's key misspelt", Replace(good, "\n6 x: 1 y: 1\r", "\n6 x: 1 y; 1\r"),
         "model.fea, line 75: expected a node line \"n x: y:\" or the blank line after the nodes, found \"6 x: 1 y; "
         "1\""},
        {"nan as a coordinate", Replace(good, "\n5 x: 1 y: 0\r", "\n5 x: nan y: 0\r"),
         "model.fea, line 74: expected a finite x coordinate, found \"nan\""},
        {"inf as a coordinate", Replace(good, "\n5 x: 1 y: 0\r", "\n5 x: inf y: 0\r"), ""},
        {"1e999 as a coordinate", Replace(good, "\n6 x: 1 y: 1\r", "\n6 x: 1 y: 1e999\r"), ""},
        {"nan as a value", Replace(good, "tolerance: 0.001", "tolerance: nan"),
         "model.fea, line 21: expected a finite number after \"tolerance:\", found \"nan\""},
        {"1e999 as a value", Replace(good, "final_SRF: 2", "final_SRF: 1e999"), ""},
        {"a word as a count", Replace(good, "maxiter: 500", "maxiter: many"), ""},
        {"clockwise corners", Replace(good, "[4,5,6]", "[4,6,5]"), ""},
        {"a side taken twice", Replace(good, "[4,6,7]", "[4,5,6]"), ""},
        {"a corner twice", Replace(good, "[4,6,7]", "[4,6,6]"), ""},
        {"material 41", Replace(good, "material: rock2", "material: rock41"), ""},
        {"material 0", Replace(good, "material: rock2", "material: rock0"), ""},
        {"a made-up unit system", Replace(good, "Metric MPa", "Metric furlongs"), ""},
        {"no element type", Replace(good, "type: cst_element ", ""), ""},
        {"no interface part", Replace(good, "interface:", "the end"), ""},
        {"an interface part of the oldest version", Replace(good, "Version 2.0", "1 2 3"), ""},
        {"no program version", Replace(good, "program version:", "program:"), ""},
        {"a piezometric line cut short", good + "\r\npiezos:\r\n1\r\n1\r\n3\r\n0 0\r\n1 1\r\n", ""},
        {"a broken mapped region", good + "\r\nmapped meshing regions:\r\n1\r\nx\r\n", ""},
    };
    for (const Case& c : cases) {
        const ReadResult result = ReadText(c.text);
        ExpectOneMessage(result, c.name);
        if (!c.message.empty()) EXPECT_EQ(result.error, c.message) << c.name;
    }
    // A failed read leaves the document's units alone.
    GKT_Units units(kUnitsImperialKsf);
    EXPECT_FALSE(ReadText(Replace(good, "stages: 1", "stages: 0"), &units).read);
    EXPECT_EQ(units.get_system(), kUnitsImperialKsf);

    // A snapshot's side file missing or damaged: its name and the reason.
    TempFolder folder;
    std::ofstream(folder / "damaged.bin", std::ios::binary) << "not a mesh";
    for (const char* side : {"missing.bin", "damaged.bin"}) {
        GKT_EntityManager manager;
        CStageMesh mesh(&manager);
        CModelFileReader reader(Fixture("snapshot_model.fea"), "model.fea", nullptr);
        reader.SetBinaryMeshFile(folder / side);
        EXPECT_FALSE(reader.Read(&mesh, nullptr, false)) << side;
        EXPECT_NE(reader.GetErrorText().find(side), std::string::npos) << reader.GetErrorText();
    }
    // A file that cannot be opened.
    GKT_EntityManager manager;
    CStageMesh mesh(&manager);
    CModelFileReader missing(folder / "missing.fea", nullptr);
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_FALSE(missing.Read(&mesh, nullptr, false));
    EXPECT_TRUE(missing.GetErrorText().starts_with("Cannot open file ")) << missing.GetErrorText();
}

// A file cut short anywhere is refused with one message: the interface part
// has no end mark, so the reader knows a whole file by the blocks that close
// it. Random bytes are read or refused, never a crash.
TEST(ModelFileReader, RefusesEveryCutFileAndRandomBytes) {
    // Files without and with a mesh: every cut short of the last line that
    // is not empty is refused with one message. Cuts inside a line are
    // taken at every seventh line and along the interface part's tail.
    struct Case {
        std::string text;
        // A snapshot's mesh is in its side file: it never reads alone.
        bool reads_alone;
    };
    const Case cases[] = {
        {Fixture("unmeshed_model.fea"), true}, {Fixture("snapshot_model.fea"), false}, {TwoTrianglesFile(), true}};
    for (const auto& [text, reads_alone] : cases) {
        const std::vector<std::string> lines = Lines(text);
        int last = int(lines.size()) - 1;
        while (last > 0 && lines[std::size_t(last)].empty()) --last;
        std::size_t at = 0;
        for (int cut = 0; cut <= last; ++cut) {
            const std::string context = lines[0] + " cut after line " + std::to_string(cut);
            ExpectOneMessage(ReadText(text.substr(0, at)), context);
            const std::string& next = lines[std::size_t(cut)];
            if (cut % 7 == 0 || cut + 40 > last) {
                if (next.size() > 1)
                    ExpectOneMessage(ReadText(text.substr(0, at + next.size() / 2)), context + " and half the next");
                if (cut < last)
                    ExpectOneMessage(ReadText(text.substr(0, at + next.size())), context + " and the next, unended");
            }
            at = text.find('\n', at) + 1;
        }
        if (!reads_alone) continue;
        EXPECT_TRUE(ReadText(text.substr(0, at)).read) << lines[0] << " to its last line";
        EXPECT_TRUE(ReadText(text.substr(0, at - 1)).read) << lines[0] << " without its last line end";
    }
    // Random bytes, and the good file with random bytes changed: either
    // read or refused with one message, never a crash.
    std::mt19937 random(40);
    const std::string good = TwoTrianglesFile();
    for (int round = 0; round < 300; ++round) {
        std::string text;
        if (round % 2 == 0) {
            text.resize(std::size_t(random() % 600));
            for (char& c : text) c = char(random() % 256);
        } else {
            text = good;
            for (int k = 0; k < 1 + int(random() % 4); ++k) text[random() % text.size()] = char(random() % 256);
        }
        const ReadResult result = ReadText(text);
        if (!result.read) ExpectOneMessage(result, "round " + std::to_string(round));
    }
    for (const std::string& few : {std::string(), std::string("m"), std::string("\r\n\r\n"), std::string("model")})
        ExpectOneMessage(ReadText(few), "a few bytes");
}

// A boundary row in drawing order, and the oldest files' rows reordered.
TEST(ModelFileData, BoundaryRowsInDrawingOrder) {
    // Vertices 1, 2, 3 with p on 1-2 (stored after 2), q on 2-3 (after 3),
    // r on the closing side (after 1).
    const auto vertex = [](int number, int points, double x, int node) {
        return CBoundaryVertexRecord{number, points, 0, 1, node, x, 0.0};
    };
    const auto point = [](double x, int node) { return CBoundaryVertexRecord{0, 0, 0, 0, node, x, 0.0}; };
    CBoundaryRow row;
    row.kind = CBoundaryTable::kMaterial;
    row.records = {vertex(1, 1, 1, 11), point(-3, 13), vertex(2, 1, 2, 12), point(-1, 21), vertex(3, 1, 3, 13),
                   point(-2, 32)};
    CModelFileData data;
    data.AddBoundaryRow(row);
    std::vector<DPoint> points;
    std::vector<int> ids;
    ASSERT_EQ(data.GetBoundaryPoints(0, points), 6);
    ASSERT_EQ(data.GetBoundaryVertexIds(0, ids), 6);
    std::vector<double> xs;
    for (const DPoint& p : points) xs.push_back(p.x);
    // 1, p, 2, q, 3, r.
    EXPECT_EQ(xs, (std::vector<double>{1, -1, 2, -2, 3, -3}));
    EXPECT_EQ(ids, (std::vector<int>{11, 21, 12, 32, 13, 13}));
    EXPECT_EQ(data.CountBoundaryVertices(0), 3);
    EXPECT_EQ(data.GetBoundaryVertexCount(0), 6);
    EXPECT_EQ(data.GetBoundaryKind(0), CBoundaryTable::kMaterial);

    // The oldest order: after each vertex the points of the side that starts at it.
    CBoundaryRow old;
    old.records = {vertex(1, 1, 1, 11), point(-1, 21), vertex(2, 1, 2, 12), point(-2, 32), vertex(3, 1, 3, 13),
                   point(-3, 13)};
    CModelFileData::ReorderLegacyBoundaryRecords(old);
    EXPECT_TRUE(old.records == row.records);

    EXPECT_TRUE(CModelFileData::PointsCoincide({4500000, 1}, {4500000 + 4e-3, 1 - 4e-3}));
    EXPECT_FALSE(CModelFileData::PointsCoincide({4500000, 1}, {4500000 + 5e-3, 1}));
    // The first point's magnitude alone sets the tolerance.
    EXPECT_FALSE(CModelFileData::PointsCoincide({1, 1}, {1 + 1e-3, 4500000}));
    EXPECT_TRUE(CModelFileData::PointsCoincide({0, 0}, {5e-10, -5e-10}));
}

// A joint element row repeating the four nodes of an earlier one is
// refused; the stage setters take the first row of the id. The indexes give
// what the plain scans of the rows give.
TEST(ModelFileData, JointElementRowsAsThePlainScans) {
    CModelFileData data;
    EXPECT_EQ(data.AddJointElement6(7, {4, 5, 6, 7}, 20, 21, 2), 1);
    EXPECT_EQ(data.AddJointElement4(8, {4, 5, 6, 7}, 1), -1);
    EXPECT_EQ(data.AddJointElement4(8, {5, 4, 6, 7}, 1), 2);
    EXPECT_EQ(data.GetJointElementRecord(1)->nodes[4], -1);
    EXPECT_EQ(data.GetJointElementRecord(0)->remove_stage, data.GetStageCount());

    std::mt19937 random(7);
    CModelFileData indexed;
    std::vector<CJointElementRecord> plain;
    for (int k = 0; k < 400; ++k) {
        const int id = int(random() % 60);
        const std::array<int, 4> corners{int(random() % 5), int(random() % 5), int(random() % 5), int(random() % 5)};
        bool repeated = false;
        for (const CJointElementRecord& r : plain)
            repeated = repeated || std::equal(corners.begin(), corners.end(), r.nodes.begin());
        const int added = indexed.AddJointElement4(id, corners, 1 + int(random() % 3));
        EXPECT_EQ(added == -1, repeated) << k;
        if (!repeated) plain.push_back(*indexed.GetJointElementRecord(added - 1));
        const int stage_id = int(random() % 70);
        const int stage = int(random() % 10);
        const auto first = std::find_if(plain.begin(), plain.end(), [&](const auto& r) { return r.id == stage_id; });
        EXPECT_EQ(indexed.SetJointElementInstallStage(stage_id, stage, nullptr), first != plain.end());
        if (first != plain.end()) first->install_stage = stage;
    }
    ASSERT_EQ(indexed.GetJointElementCount(), int(plain.size()));
    for (int i = 0; i < int(plain.size()); ++i) EXPECT_TRUE(*indexed.GetJointElementRecord(i) == plain[std::size_t(i)]);
}

// The repeated nodes of the solver input go, highest first, their forces
// kept by the coincident nodes; one pass gives what one node at a time gives.
TEST(ModelFileData, RemovesDuplicateNodesAsOneAtATime) {
    // Nodes 4 to 13 on a line, 10 and 11 repeating 5 and 6.
    const auto line_mesh = [](QXMesh& mesh) {
        for (int i = 0; i < 10; ++i) {
            const int at = i == 6 ? 1 : i == 7 ? 2 : i;
            mesh.AddNode(at, 0, false, false);
        }
    };
    {
        QXMesh mesh;
        line_mesh(mesh);
        TestData data;
        data.SetCompositeRange(10, 12);
        data.AddJointNode(8);
        data.RemoveDuplicateNodes(mesh);
        ASSERT_EQ(mesh.GetNodeCount(), 12);
        std::vector<double> xs;
        for (int n = kFirstMeshNode; n < mesh.GetNodeCount(); ++n) xs.push_back(mesh.GetNode(n)->x());
        EXPECT_EQ(xs, (std::vector<double>{0, 1, 2, 3, 4, 5, 8, 9}));
        EXPECT_EQ(data.GetJointNodeCount(), 0);
    }
    for (const auto& [first, end] : {std::pair{-1, -1}, std::pair{10, 10}}) {
        QXMesh mesh;
        line_mesh(mesh);
        TestData data;
        data.SetCompositeRange(first, end);
        data.RemoveDuplicateNodes(mesh);
        EXPECT_EQ(mesh.GetNodeCount(), 14);
    }

    // Jointed squares with copies of their nodes appended, some with forces,
    // and joint node lists naming copies and nodes in use.
    std::mt19937 random(12);
    for (int round = 0; round < 8; ++round) {
        QXMesh indexed, plain;
        for (QXMesh* mesh : {&indexed, &plain}) ASSERT_TRUE(model_mesh_test::MeshJointedSquare(*mesh));
        const int original = indexed.GetNodeCount();
        std::vector<int> joint_nodes;
        std::mt19937 same(round);
        for (int k = 0; k < 40; ++k) {
            const int of = kFirstMeshNode + int(same() % unsigned(original - kFirstMeshNode));
            const bool forces = same() % 2 == 0;
            const double fx = double(same() % 100);
            for (QXMesh* mesh : {&indexed, &plain}) {
                const int copy = mesh->AddNode(mesh->GetNode(of)->x(), mesh->GetNode(of)->y(), false, false);
                if (forces) mesh->SetNodalForce(copy, 1, fx, -fx);
            }
            joint_nodes.push_back(original + k);
        }
        for (int k = 0; k < 10; ++k) joint_nodes.push_back(kFirstMeshNode + int(random() % unsigned(original - 4)));
        std::shuffle(joint_nodes.begin(), joint_nodes.end(), random);
        TestData data;
        for (const int n : joint_nodes) data.AddJointNode(n);
        data.RemoveDuplicateNodes(indexed);

        // One at a time from the highest: forces to the group of the first
        // node at the place, found by a plain scan; then the node goes.
        std::vector<int> order = joint_nodes;
        std::sort(order.begin(), order.end());
        order.erase(std::unique(order.begin(), order.end()), order.end());
        std::vector<std::uint8_t> used(std::size_t(plain.GetNodeCount()), 0);
        for (const CMeshElement* e = plain.GetFirstElement(); e != nullptr;) {
            for (const int c : e->corners) used[std::size_t(c)] = 1;
            e = e->next == plain.GetFirstElement() ? nullptr : e->next;
        }
        for (auto r = order.rbegin(); r != order.rend(); ++r) {
            if (used[std::size_t(*r)]) continue;
            const CMeshNode* node = plain.GetNode(*r);
            if (node->forces != nullptr) {
                int at = -1;
                for (int n = kFirstMeshNode; n < plain.GetNodeCount() && at < 0; ++n) {
                    if (CModelFileData::PointsCoincide({node->x(), node->y()}, {plain.GetNode(n)->x(), plain.GetNode(n)->y()}))
                        at = n;
                }
                for (const int member : plain.GetNode(at)->GetGroup()) {
                    if (member >= 0 && plain.GetNode(member)->forces == nullptr) plain.CopyNodalForces(*r, member);
                }
            }
            std::vector<int> renumber(std::size_t(plain.GetNodeCount()));
            for (int n = 0; n < plain.GetNodeCount(); ++n) renumber[std::size_t(n)] = n < *r ? n : n == *r ? -1 : n - 1;
            plain.CompactNodes(renumber);
        }
        ASSERT_EQ(indexed.GetNodeCount(), plain.GetNodeCount()) << round;
        for (int n = kFirstMeshNode; n < plain.GetNodeCount(); ++n) {
            double ax = 0, ay = 0, bx = 0, by = 0;
            EXPECT_EQ(indexed.GetNodalForce(n, 1, ax, ay), plain.GetNodalForce(n, 1, bx, by)) << round << " " << n;
            EXPECT_EQ(ax, bx) << round << " " << n;
            EXPECT_EQ(indexed.GetNode(n)->x(), plain.GetNode(n)->x()) << round << " " << n;
        }
        EXPECT_LT(indexed.GetNodeCount(), original + 40) << round;
    }
}

// The joint lines of an older file's joint rows: per segment the first joint
// element row on its two base end nodes, as the plain scan of the rows finds
// it; a matched row's install stage raises the boundary's.
TEST(ModelFileData, BuildsJointLinesAsThePlainScan) {
    QXMesh mesh;
    ASSERT_TRUE(model_mesh_test::MeshJointedSquare(mesh));
    ASSERT_GT(mesh.GetJointElementCount(), 0);
    CModelFileData data;
    for (int j = 0; j < mesh.GetJointElementCount(); ++j) {
        int install = 0, limit = 0, property = 0;
        std::array<int, 6> nodes{};
        ASSERT_EQ(mesh.GetJointElement(j, -1, install, limit, property, nodes), 4);
        data.AddJointElement4(100 + j, {nodes[0], nodes[1], nodes[2], nodes[3]}, 1 + j % 3);
        // The same element again with its corners turned: a later row on the same ends.
        data.AddJointElement4(200 + j, {nodes[2], nodes[3], nodes[0], nodes[1]}, 9);
    }
    ASSERT_TRUE(data.SetJointElementInstallStage(103, 2, nullptr));
    CBoundaryRow row;
    row.kind = CBoundaryTable::kJoint;
    for (int k = 0; k <= 10; ++k)
        row.records.push_back({k + 1, 0, 0, 1, mesh.FindNodeAt(k, 5, kFirstMeshNode, -1.0), double(k), 5.0});
    data.AddBoundaryRow(row);
    data.BuildJointLines(mesh, 5.0);
    ASSERT_EQ(data.GetJointLineCount(), 1);
    std::vector<int> ids;
    data.GetBoundaryVertexIds(0, ids);
    ASSERT_EQ(data.GetJointLineSegmentCount(0), 10);
    int matched = 0;
    for (int j = 0; j < 10; ++j) {
        int property = -1;
        for (int r = 0; r < data.GetJointElementCount() && property < 0; ++r) {
            const CJointElementRecord* record = data.GetJointElementRecord(r);
            const bool on = (record->end_a == ids[std::size_t(j)] && record->end_b == ids[std::size_t(j) + 1]) ||
                            (record->end_b == ids[std::size_t(j)] && record->end_a == ids[std::size_t(j) + 1]);
            if (on && ids[std::size_t(j)] >= 0 && ids[std::size_t(j) + 1] >= 0) property = record->property;
        }
        EXPECT_EQ(data.GetJointLineProperty(0, j), property) << "segment " << j;
        matched += property > 0;
    }
    EXPECT_EQ(matched, 10);
    EXPECT_EQ(data.GetBoundaryInstallStage(0), 2);
    std::vector<DPoint> points;
    EXPECT_EQ(data.GetJointLinePoints(0, points), 11);
}

// The boundary table of a later file, rebuilt from its boundary list: one
// row per boundary with its kind, every mesher point, and the mesh node at
// each point (-1 each without a mesh).
TEST(ModelFileData, BuildsTheBoundaryTableFromTheBoundaryList) {
    model_mesh_test::TunnelModel model({500000, 4500000}, 1);
    std::string error;
    ASSERT_TRUE(model.Build(error)) << error;
    CModelFileData data;
    data.boundary_list().CollectFromEntityManager(model.manager);
    const int boundaries = data.boundary_list().GetCount();
    ASSERT_EQ(boundaries, 3);
    for (const bool with_mesh : {true, false}) {
        data.BuildBoundaryTableFromV6(with_mesh ? model.mesh.get() : nullptr);
        ASSERT_EQ(data.GetBoundaryCount(), boundaries);
        for (int i = 0; i < boundaries; ++i) {
            EXPECT_EQ(data.GetBoundaryKind(i), data.boundary_list().GetModelBoundaryType(i)) << i;
            std::vector<DPoint> points;
            std::vector<int> ids;
            const int records = data.GetBoundaryPoints(i, points);
            data.GetBoundaryVertexIds(i, ids);
            EXPECT_EQ(records, data.boundary_list().GetMeshPointCount(i)) << i;
            EXPECT_EQ(data.CountBoundaryVertices(i), data.boundary_list().GetBoundary(i)->get_last_index() + 1) << i;
            for (int r = 0; r < records; ++r) {
                const int id = ids[std::size_t(r)];
                if (!with_mesh) {
                    EXPECT_EQ(id, -1);
                    continue;
                }
                ASSERT_GE(id, kFirstMeshNode) << i << " " << r;
                const CMeshNode* node = model.mesh->GetNode(id);
                EXPECT_TRUE(CModelFileData::PointsCoincide({node->x(), node->y()}, points[std::size_t(r)])) << i << " " << r;
            }
        }
    }
}
