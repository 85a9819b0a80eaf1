#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "io/modelfile/property_marks.h"
#include "io/modelfile/tests/model_file_test_document.h"
#include "mesh/generator/tests/liner_pass_checks.h"
#include "mesh/model/tests/jointed_square.h"
#include "mesh/model/tests/mesh_compare.h"
#include "mesh/model/tests/model_mesh_fixture.h"
#include "model/objects/boundaries/bound_joint.h"
#include "model/objects/loads/bolt.h"
#include "platform/testing/temp_folder.h"
#include "plat/text.h"

using namespace model_file_test;

namespace {

std::string FileText(const std::filesystem::path& path) {
    const std::vector<char> bytes = mesh_compare::FileBytes(path);
    return {bytes.begin(), bytes.end()};
}

std::string Fixture(const char* name) { return FileText(std::filesystem::path(QUARVEL_TEST_DATA) / name); }

// Two linear triangles of the unit square.
void AddTwoTriangles(QXMesh& mesh) {
    for (const DPoint p : {DPoint{0, 0}, DPoint{1, 0}, DPoint{1, 1}, DPoint{0, 1}}) mesh.AddNode(p.x, p.y, false, false);
    mesh.AddTriangle3(4, 5, 6, 1, false);
    mesh.AddTriangle3(4, 6, 7, 2, false);
}

// Element 12 of the example, corners 4, 5, 6 and midside nodes 57, 58, 59
// of material 2, after a strip of eleven quadratic triangles at x >= 10.
void AddExampleElements(QXMesh& mesh) {
    for (const DPoint p : {DPoint{0, 0}, DPoint{1, 0}, DPoint{0, 1}}) mesh.AddNode(p.x, p.y, false, false);
    std::vector<int> bottom, top;
    for (int i = 0; i <= 6; ++i) bottom.push_back(mesh.AddNode(10 + i, 10, false, false));
    for (int i = 0; i <= 5; ++i) top.push_back(mesh.AddNode(10 + i, 11, false, false));
    std::map<std::pair<int, int>, int> midsides;
    const auto midside = [&](int a, int b) {
        const auto key = std::minmax(a, b);
        auto found = midsides.find(key);
        if (found != midsides.end()) return found->second;
        const CMeshNode* p = mesh.GetNode(a);
        const CMeshNode* q = mesh.GetNode(b);
        const int m = mesh.AddNode((p->x() + q->x()) / 2, (p->y() + q->y()) / 2, false, false);
        midsides.emplace(key, m);
        return m;
    };
    const auto add = [&](int a, int b, int c, int material) {
        const int mab = midside(a, b), mbc = midside(b, c), mca = midside(c, a);
        ASSERT_NE(mesh.AddTriangle6(a, b, c, mab, mbc, mca, material, false), nullptr);
    };
    for (int i = 0; i <= 5; ++i) {
        add(bottom[std::size_t(i)], bottom[std::size_t(i) + 1], top[std::size_t(i)], 1);
        if (i < 5) add(bottom[std::size_t(i) + 1], top[std::size_t(i) + 1], top[std::size_t(i)], 1);
    }
    ASSERT_EQ(mesh.GetNodeCount(), 43);
    while (mesh.GetNodeCount() < 57) mesh.AddNode(100 + mesh.GetNodeCount(), 100, false, false);
    for (const DPoint p : {DPoint{0.5, 0}, DPoint{0.5, 0.5}, DPoint{0, 0.5}}) mesh.AddNode(p.x, p.y, false, false);
    ASSERT_NE(mesh.AddTriangle6(4, 5, 6, 57, 58, 59, 2, false), nullptr);
}

// The lines of a text from its first line equal to the header to the next empty line.
std::vector<std::string> Block(const std::string& crlf_text, const std::string& header) {
    std::vector<std::string> lines;
    GKT_TextFile file;
    file.open_text(crlf_text);
    std::string line;
    bool in = false;
    while (file.read_line(line)) {
        if (in && line.empty()) break;
        if (in) lines.push_back(line);
        if (line == header) in = true;
    }
    return lines;
}

// A writer that logs its sections and fails or throws in the one asked.
class RecordingWriter : public CModelFileWriter {
public:
    using CModelFileWriter::CModelFileWriter;
    std::vector<std::string> calls;
    std::string fail_at;
    std::string throw_at;
    // The mesh's liner count when each section began.
    std::vector<int> liners;

    bool Log(const std::string& name, const std::function<bool()>& write) {
        calls.push_back(name);
        liners.push_back(mesh() != nullptr ? mesh()->GetLinerElementCount() : 0);
        if (name == throw_at) throw std::runtime_error("forced exception in " + name);
        if (name == fail_at) return false;
        return write();
    }
    bool ResetBoltNumbers() override { return Log("bolt numbers", [&] { return CModelFileWriter::ResetBoltNumbers(); }); }
    bool ComputeBoltCrossings(bool clear) override {
        return Log(clear ? "bolt crossings cleared" : "bolt crossings",
                   [&] { return CModelFileWriter::ComputeBoltCrossings(clear); });
    }
    bool WriteAnalysisSettings() override { return Log("settings", [&] { return CModelFileWriter::WriteAnalysisSettings(); }); }
    bool WriteMaterialTypes() override { return Log("material types", [&] { return CModelFileWriter::WriteMaterialTypes(); }); }
    bool WriteBoltTypes() override { return Log("bolt types", [&] { return CModelFileWriter::WriteBoltTypes(); }); }
    bool WriteTiebackTypes() override { return Log("tieback types", [&] { return CModelFileWriter::WriteTiebackTypes(); }); }
    bool WriteBeamTypes() override { return Log("liner types", [&] { return CModelFileWriter::WriteBeamTypes(); }); }
    bool WriteJointTypes() override { return Log("joint types", [&] { return CModelFileWriter::WriteJointTypes(); }); }
    bool WriteElementTypes() override { return Log("element types", [&] { return CModelFileWriter::WriteElementTypes(); }); }
    bool WriteNodes() override { return Log("nodes", [&] { return CModelFileWriter::WriteNodes(); }); }
    void WriteSharedNodes() override {
        Log("shared nodes", [&] {
            CModelFileWriter::WriteSharedNodes();
            return true;
        });
    }
    bool WriteElements(int stage) override {
        return Log("elements " + std::to_string(stage), [&] { return CModelFileWriter::WriteElements(stage); });
    }
    bool WriteStageData() override { return Log("stage blocks", [&] { return CModelFileWriter::WriteStageData(); }); }
    bool WriteInterface() override { return Log("interface", [&] { return CModelFileWriter::WriteInterface(); }); }
    bool WritePiezos() override { return Log("piezos", [&] { return CModelFileWriter::WritePiezos(); }); }
    void WriteMappedMeshingRegions() override {
        Log("mapped regions", [&] {
            CModelFileWriter::WriteMappedMeshingRegions();
            return true;
        });
    }
};

// The square crossed by a structural interface, on an analysis mesh: the
// writer's pass adds its interface liners while the solver input is written.
struct InterfaceModel {
    TestDocument document;
    CStageMesh mesh{&document.GetEntityManager()};
    bool made = false;
    InterfaceModel() { made = MeshSquareWithStructuralInterface(mesh); }
};

}  // namespace

// The two layouts without a mesh in the text: a model never meshed, and a
// snapshot whose mesh goes into its side file.
TEST(ModelFileWriter, LaysOutTheUnmeshedModelAndTheSnapshotByteForByte) {
    {
        TestDocument document;
        CProjectSettings& settings = document.GetProjectSettings();
        CAnalysisSettings& a = settings.analysis();
        // Quotes go, line breaks become blanks, the colon stays.
        a.SetTitle("Tunnel \"A\": 'stage' 1\r\nnext");
        a.SetStrengthReduction(true);
        a.SetAutoSRF(false);
        a.SetSRFStep(0.05);
        a.SetInitialSRF(0.9);
        a.SetFinalSRF(1.6);
        a.SetMaxIterationsSRF(700);
        a.SetToleranceSRF(0.0005);
        a.SetDeltaFS(0.005);
        a.SetAccelerateSRF(0);
        a.SetUserDefinedSRF(1);
        a.SetConvergenceTypeSRF(0);
        a.SetBrittleFailure(false);
        a.SetMaxIterations(800);
        a.SetTolerance(0.0001);
        a.SetPrecision(true);
        a.SetSolverType(CAnalysisSettings::kSolverConjugateGradient);
        a.SetAnalysisType(CAnalysisSettings::kAxisymmetric);
        a.SetNumStages(3);
        a.SetConvergenceCriterion(1);
        settings.loading().gravity.effective_ratios = true;
        settings.SetDiscretized(true);
        document.auto_liner_removal = false;
        // Real-world positions keep every digit.
        document.AddPiezometricLine(2, {{500000.125, 4500000.1}, {500100.3, 4500010.7}});
        std::string error;
        EXPECT_EQ(WriteText(document, nullptr, GKT_Units(kUnitsImperialPsi), &error), Fixture("unmeshed_model.fea"))
            << error;
        EXPECT_TRUE(document.pore_pressure_calls.empty());
    }
    {
        TempFolder folder;
        TestDocument document;
        document.GetProjectSettings().analysis().SetNumStages(2);
        document.GetProjectSettings().SetDiscretized(true);
        CStageMesh mesh(&document.GetEntityManager());
        AddTwoTriangles(mesh);
        std::string error;
        EXPECT_EQ(WriteText(document, &mesh, GKT_Units(kUnitsMetricMPa), &error, folder / "model.bin"),
                  Fixture("snapshot_model.fea"))
            << error;
        // No pore pressures for a snapshot, and the mesh whole in its side file.
        EXPECT_TRUE(document.pore_pressure_calls.empty());
        CStageMesh loaded(&document.GetEntityManager());
        ASSERT_TRUE(loaded.LoadMesh(folder / "model.bin")) << loaded.GetFileError();
        mesh_compare::ExpectSameNodes(mesh, loaded);
        mesh_compare::ExpectSameElements(mesh, loaded, 2);

        // Without a mesh the side file holds an empty one.
        EXPECT_FALSE(WriteText(document, nullptr, GKT_Units(kUnitsMetricMPa), &error, folder / "empty.bin").empty());
        CStageMesh empty(&document.GetEntityManager());
        ASSERT_TRUE(empty.LoadMesh(folder / "empty.bin")) << empty.GetFileError();
        EXPECT_EQ(empty.GetNodeCount(), 0);
    }
}

TEST(ModelFileWriter, WritesNodesAndElementsAsTheExamples) {
    TestDocument document;
    CAnalysisSettings& analysis = document.GetProjectSettings().analysis();
    analysis.SetNumStages(2);
    CStageMesh mesh(&document.GetEntityManager());
    AddExampleElements(mesh);
    // The first element is filled in at the second stage.
    CMeshElement* first = mesh.GetFirstElement();
    first->materials.Set(0, 0);
    first->materials.SetFrom(1, 3);

    const std::string text = WriteText(document, &mesh, GKT_Units(kUnitsMetricMPa));
    const std::vector<std::string> nodes = Block(text, "nodes:");
    ASSERT_EQ(nodes.size(), 56u);
    EXPECT_EQ(nodes[0], "4 x: 0 y: 0");
    EXPECT_EQ(nodes[53], "57 x: 0.5 y: 0");
    const std::vector<std::string> elements = Block(text, "elements:");
    ASSERT_EQ(elements.size(), 12u);
    EXPECT_EQ(elements[11], "12 type: lst_element nodes: [4,57,5,58,6,59] material: rock2");
    // Material 0 is written as the first material.
    EXPECT_EQ(elements[0], "1 type: lst_element nodes: [7,20,8,21,14,22] material: rock1");

    // A later stage: only the element filled in at it.
    {
        GKT_TextFile file;
        file.open_memory_write();
        CModelFileWriter writer(file, document, &mesh, false, GKT_Units(kUnitsMetricMPa));
        ASSERT_TRUE(writer.WriteElements(1));
        EXPECT_EQ(file.written_text(), Crlf("\nelements:\n1 type: lst_element nodes: [7,20,8,21,14,22] material: rock3\n"));
    }
    // Strength reduction with a search area: the elements with no node in
    // it (its edge counts) are elastic and marked.
    analysis.SetStrengthReduction(true);
    analysis.SetHasSearchArea(true);
    analysis.SetSearchArea(-5, -5, 0, 0);
    {
        GKT_TextFile file;
        file.open_memory_write();
        CModelFileWriter writer(file, document, &mesh, false, GKT_Units(kUnitsMetricMPa));
        ASSERT_TRUE(writer.WriteElements(0));
        const std::vector<std::string> lines = Block(file.written_text(), "elements:");
        ASSERT_EQ(lines.size(), 12u);
        EXPECT_EQ(lines[11], "12 type: lst_element nodes: [4,57,5,58,6,59] material: rock2");
        EXPECT_EQ(lines[1], "2 type: lst_element nodes: [8,23,15,24,14,21] material: elasticSSR_rock1");
        for (int e = 0; e < 12; ++e) EXPECT_EQ(mesh.IsElementMarked(e), e != 11) << "element " << e + 1;
    }
}

// "shared nodes:" pairs every node of a coincident group with the others,
// only for finite-element groundwater in a model with a joint.
TEST(ModelFileWriter, WritesSharedNodesForFiniteElementGroundwaterWithJoints) {
    struct Case {
        const char* name;
        int method;
        bool joint;
        bool written;
    };
    const Case cases[] = {
        {"finite element with a joint", CGroundwaterSettings::kFiniteElement, true, true},
        {"piezometric lines with a joint", CGroundwaterSettings::kPiezometricLines, true, false},
        {"finite element without a joint", CGroundwaterSettings::kFiniteElement, false, false},
    };
    for (const Case& c : cases) {
        TestDocument document;
        document.GetProjectSettings().groundwater().method = c.method;
        if (c.joint) document.GetEntityManager().add_entity(new CBound_Joint, false);
        CStageMesh mesh(&document.GetEntityManager());
        ASSERT_TRUE(model_mesh_test::MeshJointedSquare(mesh));
        const std::string text = WriteText(document, &mesh, GKT_Units(kUnitsMetricMPa));
        const std::vector<std::string> lines = Block(text, "shared nodes:");
        if (!c.written) {
            EXPECT_EQ(text.find("shared nodes:"), std::string::npos) << c.name;
            continue;
        }
        std::vector<std::string> expected;
        std::vector<int> group;
        for (int i = kFirstMeshNode; i < mesh.GetNodeCount(); ++i) {
            mesh.GetCoincidentGroup(i, group, false);
            for (const int other : group) expected.push_back(plat::format_c("node: %d   shared: %d", i, other));
        }
        EXPECT_FALSE(expected.empty()) << c.name;
        EXPECT_EQ(lines, expected) << c.name;
    }
}

// The sections in the order of the layout; a failing one stops the write
// and is named, and the steps after it never run.
TEST(ModelFileWriter, RunsTheSectionsInOrderAndStopsAtTheFirstFailure) {
    const std::vector<std::string> meshed = {
        "bolt numbers", "bolt crossings", "settings", "material types", "bolt types", "tieback types",
        "liner types", "joint types", "element types", "nodes", "shared nodes", "elements 0",
        "stage blocks", "interface", "piezos", "mapped regions"};
    const std::vector<std::string> unmeshed = {"bolt numbers", "bolt crossings cleared", "settings", "interface",
                                               "piezos", "mapped regions"};
    for (const bool with_mesh : {true, false}) {
        const std::vector<std::string>& order = with_mesh ? meshed : unmeshed;
        for (std::size_t k = 0; k <= order.size(); ++k) {
            TestDocument document;
            // Gravity with effective ratios asks for element pore pressures too.
            document.GetProjectSettings().loading().field_stress_type = CLoadingSettings::kGravityFieldStress;
            document.GetProjectSettings().loading().gravity.effective_ratios = true;
            CStageMesh mesh(&document.GetEntityManager());
            AddTwoTriangles(mesh);
            GKT_TextFile file;
            file.open_memory_write();
            RecordingWriter writer(file, document, with_mesh ? &mesh : nullptr, false, GKT_Units(kUnitsMetricMPa));
            if (k < order.size()) writer.fail_at = order[k];
            const bool written = writer.Write();
            const std::string context = (with_mesh ? "meshed, failing at " : "unmeshed, failing at ") +
                                        (k < order.size() ? order[k] : std::string("none"));
            // Shared nodes and mapped regions cannot fail.
            const bool can_fail = k < order.size() && order[k] != "shared nodes" && order[k] != "mapped regions";
            EXPECT_EQ(written, !can_fail) << context;
            if (can_fail) {
                EXPECT_EQ(writer.calls, std::vector<std::string>(order.begin(), order.begin() + std::ptrdiff_t(k) + 1))
                    << context;
                EXPECT_TRUE(writer.GetErrorText().starts_with("Writing the ")) << writer.GetErrorText();
            } else {
                EXPECT_EQ(writer.calls, order) << context;
            }
            // The pore pressures come first, once, for a meshed model only.
            EXPECT_EQ(document.pore_pressure_calls, with_mesh ? std::vector<bool>{true} : std::vector<bool>{})
                << context;
        }
    }
}

// A failed save: the old file stays byte for byte, the failing section is
// named, and the mesh is as it was, after a failure and after an exception.
TEST(ModelFileWriter, FailedWriteLeavesTheOldFileAndTheMesh) {
    InterfaceModel model;
    ASSERT_TRUE(model.made);
    TempFolder folder;
    const std::filesystem::path path = folder / "model.fea";
    std::ofstream(path, std::ios::binary) << "the old file\r\n";
    const std::vector<std::string> before = mesh_checks::PassState(model.mesh, true);
    const std::vector<std::string> before_shape = mesh_checks::PassState(model.mesh, false);

    struct Case {
        const char* name;
        std::string fail_at, throw_at, pore_pressure_error;
        bool pore_pressures_throw;
        const char* message;
    };
    const Case cases[] = {
        {"a failing section", "elements 0", "", "", false, "Writing the elements failed"},
        {"a failing interface part", "interface", "", "", false, "Writing the interface part failed"},
        {"an exception in a section", "", "nodes", "", false, "Writing the project file failed: forced exception in nodes"},
        {"failing pore pressures", "", "", "stage 2: no water table", false,
         "Writing the pore pressures failed: stage 2: no water table"},
        {"throwing pore pressures", "", "", "", true, "Writing the project file failed: the pore pressures threw"},
    };
    for (const Case& c : cases) {
        model.document.pore_pressure_error = c.pore_pressure_error;
        model.document.pore_pressure_throws = c.pore_pressures_throw;
        GKT_TextFile file;
        std::string error;
        ASSERT_TRUE(file.open_write(path, error)) << error;
        RecordingWriter writer(file, model.document, &model.mesh, false, GKT_Units(kUnitsMetricMPa));
        writer.fail_at = c.fail_at;
        writer.throw_at = c.throw_at;
        EXPECT_FALSE(writer.Write()) << c.name;
        EXPECT_EQ(writer.GetErrorText(), c.message) << c.name;
        // The pore pressures stop the save before any section.
        if (!c.pore_pressure_error.empty() || c.pore_pressures_throw)
            EXPECT_TRUE(writer.calls.empty()) << c.name;
        file.discard();
        EXPECT_EQ(FileText(path), "the old file\r\n") << c.name;
        EXPECT_EQ(mesh_checks::PassState(model.mesh, true), before) << c.name;
        EXPECT_EQ(model.mesh.GetElementArrayCount(), 0) << c.name;
    }
    model.document.pore_pressure_error.clear();
    model.document.pore_pressure_throws = false;
    {
        // A snapshot whose mesh file cannot be made fails the same way.
        GKT_TextFile file;
        std::string error;
        ASSERT_TRUE(file.open_write(path, error)) << error;
        CModelFileWriter snapshot(file, model.document, &model.mesh, true, GKT_Units(kUnitsMetricMPa));
        snapshot.SetBinaryMeshFile(folder / "no such folder" / "model.msh");
        EXPECT_FALSE(snapshot.Write());
        EXPECT_EQ(snapshot.GetErrorText().rfind("Writing the binary mesh file failed: ", 0), 0u)
            << snapshot.GetErrorText();
        file.discard();
        EXPECT_EQ(FileText(path), "the old file\r\n");
        EXPECT_EQ(mesh_checks::PassState(model.mesh, true), before);
        EXPECT_EQ(model.mesh.GetElementArrayCount(), 0);
    }
    // The same model saves once nothing fails, and the mesh is still as it was.
    GKT_TextFile file;
    std::string error;
    ASSERT_TRUE(file.open_write(path, error)) << error;
    {
        RecordingWriter writer(file, model.document, &model.mesh, false, GKT_Units(kUnitsMetricMPa));
        ASSERT_TRUE(writer.Write()) << writer.GetErrorText();
        // The interface liners existed while the solver input was written.
        EXPECT_GT(writer.liners[std::size_t(std::find(writer.calls.begin(), writer.calls.end(), "nodes") -
                                            writer.calls.begin())],
                  model.mesh.GetLinerElementCount());
    }
    ASSERT_TRUE(file.commit(error, GKT_WriteKind::user_save)) << error;
    EXPECT_TRUE(FileText(path).starts_with("model description:\r\n"));
    // A save that succeeds leaves the solver numbers it gave for the
    // interface part; everything else is as it was.
    EXPECT_EQ(mesh_checks::PassState(model.mesh, false), before_shape);
}

// The in-use marks, one pass over the stage materials, equal the plain scan
// of every material in every stage.
TEST(ModelFileWriter, MarksTheMaterialsAndBoltsInUseAsThePlainScans) {
    model_mesh_test::TunnelModel model({0, 0}, 3);
    std::string error;
    ASSERT_TRUE(model.Build(error)) << error;
    ASSERT_TRUE(model.AssignThreeStages());
    model.mesh->CopyMaterialsFrom(model.materials.get());
    // Material 5 only in the third stage, material 7 nowhere.
    CMeshElement* element = model.mesh->GetFirstElement()->next;
    element->materials.Set(2, 5);
    model.mesh->MarkMaterialTableStale();
    auto* bolt = new CSupport_Bolts;
    bolt->SetPropertyIndex(3);
    model.manager.add_entity(bolt, false);
    TestDocument document(model.manager, *model.settings);
    GKT_TextFile file;
    file.open_memory_write();
    CModelFileWriter writer(file, document, model.mesh.get(), false, GKT_Units(kUnitsMetricMPa));
    const int materials = int(model.settings->model_data().materials.size());
    for (int k = 0; k < materials; ++k) {
        bool used = k == 0;
        for (int s = 0; s < 3; ++s) used = used || model.mesh->IsMaterialUsed(k + 1, s);
        EXPECT_EQ(writer.IsMaterialInUse(k), used) << "material " << k + 1;
    }
    EXPECT_TRUE(writer.IsMaterialInUse(4));
    EXPECT_FALSE(writer.IsMaterialInUse(6));
    // Outside the marks everything counts as in use.
    EXPECT_TRUE(writer.IsMaterialInUse(materials));
    for (int b = 0; b < int(model.settings->model_data().bolts.size()); ++b)
        EXPECT_EQ(writer.IsBoltPropertyInUse(b), b == 3) << "bolt " << b;

    // A snapshot marks nothing: everything counts as in use.
    CModelFileWriter snapshot(file, document, model.mesh.get(), true, GKT_Units(kUnitsMetricMPa));
    EXPECT_TRUE(snapshot.IsMaterialInUse(6));
    EXPECT_TRUE(snapshot.IsBoltPropertyInUse(0));
}

// The layers and slip joints of the structural interface the mesh carries
// are marked by their liner and joint numbers, whatever the size of the
// structural table; a record that names a liner outside the liner table
// marks nothing.
TEST(ModelFileWriter, MarksTheLayersOfTheStructuralInterfacesInUse) {
    InterfaceModel model;
    ASSERT_TRUE(model.made);
    CModelData& data = model.document.GetProjectSettings().model_data();
    const int liners = int(data.liners.size());
    const int joints = int(data.joints.size());
    ASSERT_GT(liners, 8);
    ASSERT_GT(joints, 9);
    struct Case {
        const char* what;
        int structurals;
        int liner;
        bool marked;
    };
    const Case cases[] = {
        {"a full structural table", 20, 7, true},
        {"a structural table shorter than the liner number", 2, 7, true},
        {"a liner outside the liner table", 2, liners, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        data.structural_properties.assign(std::size_t(c.structurals), CCompositeProperty());
        int used = -1;
        for (int i = 0; i < c.structurals && used < 0; ++i)
            if (model.mesh.IsStructuralPropertyUsed(i, false)) used = i;
        ASSERT_GE(used, 0);
        CCompositeProperty& record = data.structural_properties[std::size_t(used)];
        record.SetCompositeType(CCompositeProperty::kTypeStructuralInterface);
        record.SetLinerPropertyIndex(0, c.liner);
        record.SetJointPropertyIndex(0, 9);
        record.SetJointPropertyIndex(1, 9);
        GKT_TextFile file;
        file.open_memory_write();
        CModelFileWriter writer(file, model.document, &model.mesh, false, GKT_Units(kUnitsMetricMPa));
        EXPECT_EQ(writer.IsLinerLayerInUse(c.liner), c.marked);
        EXPECT_EQ(writer.IsJointLayerInUse(9), c.marked);
        EXPECT_FALSE(writer.IsLinerLayerInUse(6));
        EXPECT_FALSE(writer.IsJointLayerInUse(8));
    }
}
