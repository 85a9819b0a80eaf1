#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <string>

#include "framework/core/progress.h"
#include "io/modelfile/tests/model_file_test_document.h"
#include "mesh/generator/groundwater_lists.h"
#include "mesh/generator/tests/mesh_checks.h"
#include "mesh/generator/tests/shape_checks.h"
#include "mesh/model/tests/jointed_square.h"
#include "mesh/model/tests/mesh_compare.h"
#include "mesh/model/tests/model_mesh_fixture.h"
#include "model/objects/loads/bolt.h"
#include "model/objects/settings/model_kinds.h"
#include "plat/text.h"
#include "platform/testing/message_box_recorder.h"
#include "platform/testing/temp_folder.h"

using namespace model_file_test;

namespace {

std::string RoundTripFixture(const char* name) {
    const std::vector<char> bytes = mesh_compare::FileBytes(std::filesystem::path(QUARVEL_TEST_DATA) / name);
    return {bytes.begin(), bytes.end()};
}

// The materials of the later stages, as the stage blocks will carry them.
void CarryStageMaterials(QXMesh& from, QXMesh& to, int stages) {
    const int count = from.BuildElementArray();
    ASSERT_EQ(to.BuildElementArray(), count);
    int materials[kStageCount];
    for (int e = 0; e < count; ++e) {
        ASSERT_TRUE(from.GetElementStageMaterials(e, materials));
        for (int s = 1; s < stages; ++s) {
            if (materials[s] != materials[s - 1]) to.SetElementMaterialFromStage(e, materials[s], s);
        }
    }
    from.FreeElementArray();
    to.FreeElementArray();
}

// The joint elements and the liners, as the stage blocks will carry them.
void CarryJointsAndLiners(const QXMesh& from, QXMesh& to) {
    for (int i = 0; i < from.GetJointElementCount(); ++i) {
        int install = 0, limit = 0, property = 0;
        std::array<int, 6> n{};
        ASSERT_GT(from.GetJointElement(i, -1, install, limit, property, n), 0);
        ASSERT_GE(to.AddJointElement(i + 1, property, n[0], n[1], n[2], n[3], n[4], n[5]), 0);
    }
    for (int i = 0; i < from.GetLinerElementCount(); ++i) {
        const CMeshLinerElement* liner = from.GetLinerElement(i);
        ASSERT_GE(to.SetLinerElement(liner->first_node, liner->last_node, liner->property, 0, i + 1, false), 0);
    }
}

// The nodes come back bit for bit, with their midside flags: the solver's
// 15 significant digits grow where they would not read back.
void ExpectNodesAsWritten(const QXMesh& written, const QXMesh& read) {
    ASSERT_EQ(written.GetNodeCount(), read.GetNodeCount());
    for (int i = kFirstMeshNode; i < written.GetNodeCount(); ++i) {
        const CMeshNode* p = written.GetNode(i);
        const CMeshNode* q = read.GetNode(i);
        EXPECT_TRUE(mesh_compare::SameBits(p->x(), q->x()) && mesh_compare::SameBits(p->y(), q->y()))
            << "node " << i;
        EXPECT_EQ(p->midside, q->midside) << "node " << i;
    }
}

}  // namespace

// The drawn model of the model meshes, in three stages, written through the
// document, read back into the reader's data and a new analysis mesh, and
// written again: the settings, the nodes and the compact elements come back,
// and the second file is the first byte for byte. The snapshot road carries
// the mesh's bits and every stage's materials.
TEST(ModelFileRoundTrip, DrawnModelComesBackAndWritesTheSameFile) {
    struct Case {
        const char* name;
        DPoint origin;
        int element_type;
        const char* kind;
    };
    const Case cases[] = {
        {"linear triangles at the origin", {0, 0}, kSettingsElementT3, " type: cst_element "},
        {"quadratic triangles at the origin", {0, 0}, kSettingsElementT6, " type: lst_element "},
        {"linear triangles at real-world coordinates", {500000, 4500000}, kSettingsElementT3, " type: cst_element "},
        {"quadratic triangles at real-world coordinates", {500000, 4500000}, kSettingsElementT6, " type: lst_element "},
        {"quadrilaterals at real-world coordinates", {500000, 4500000}, kSettingsElementQ4, " type: lsq_element "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model_mesh_test::TunnelModel model(c.origin, 3, c.element_type);
        std::string error;
        ASSERT_TRUE(model.Build(error)) << error;
        ASSERT_TRUE(model.AssignThreeStages());
        model.mesh->CopyMaterialsFrom(model.materials.get());
        CAnalysisSettings& analysis = model.settings->analysis();
        analysis.SetTitle("Tunnel at " + plat::format_double("%.15g", c.origin.x));
        analysis.SetMaxIterations(750);
        analysis.SetTolerance(0.002);
        analysis.SetSolverType(CAnalysisSettings::kSolverJacobiConjugateGradient);
        analysis.SetStrengthReduction(true);
        analysis.SetFinalSRF(1.8);
        TestDocument document(model.manager, *model.settings);
        document.auto_liner_removal = false;
        document.AddPiezometricLine(1, {model.At(0, 40.1), model.At(100, 42.7)});
        const GKT_Units units(kUnitsMetricKPa);
        const std::string text = WriteText(document, model.mesh.get(), units, &error);
        ASSERT_FALSE(text.empty()) << error;
        EXPECT_NE(text.find(c.kind), std::string::npos);
        EXPECT_EQ(document.pore_pressure_calls.size(), 1u);

        TestDocument read_document;
        CStageMesh read(&read_document.GetEntityManager());
        GKT_Units read_units(kUnitsMetricMPa);
        CModelFileReader reader(text, "tunnel.fea", &read_units);
        GKT_ReadProgress progress(nullptr, 0.0, 100.0);
        ASSERT_TRUE(reader.Read(&read, &progress, false)) << reader.GetErrorText();
        EXPECT_EQ(progress.current_percent(), 100);
        EXPECT_EQ(read_units.get_system(), kUnitsMetricKPa);
        const CFileAnalysisValues& values = reader.GetAnalysisValues();
        EXPECT_EQ(values.title, analysis.GetTitle());
        EXPECT_EQ(values.stage_count, 3);
        EXPECT_EQ(values.max_iterations, 750);
        EXPECT_EQ(values.tolerance, 0.002);
        EXPECT_EQ(values.solver, CFileAnalysisValues::kSolverJacobi);
        EXPECT_TRUE(values.strength_reduction);
        EXPECT_EQ(values.final_srf, 1.8);
        EXPECT_FALSE(read.GetAutoLinerRemoval());
        ExpectNodesAsWritten(*model.mesh, read);
        // The text carries the first stage's materials; the stage blocks the rest.
        mesh_compare::ExpectSameElements(*model.mesh, read, 1);
        mesh_checks::ExpectConsistent(read);

        LoadInto(reader, read, read_document);
        CarryStageMaterials(*model.mesh, read, 3);
        const std::string again = WriteText(read_document, &read, read_units, &error);
        EXPECT_EQ(again, text) << error;

        TempFolder folder;
        const std::string snapshot = WriteText(document, model.mesh.get(), units, &error, folder / "tunnel.bin");
        ASSERT_FALSE(snapshot.empty()) << error;
        CStageMesh restored(&read_document.GetEntityManager());
        CModelFileReader snapshot_reader(snapshot, "tunnel.fea", nullptr);
        snapshot_reader.SetBinaryMeshFile(folder / "tunnel.bin");
        ASSERT_TRUE(snapshot_reader.Read(&restored, nullptr, false)) << snapshot_reader.GetErrorText();
        mesh_compare::ExpectSameNodes(*model.mesh, restored);
        mesh_compare::ExpectSameElements(*model.mesh, restored, 3);
    }
}

// A model with a joint: the elements on either side of it stand on
// coincident copies of its nodes, and the rings read back whole.
TEST(ModelFileRoundTrip, JointedModelReadsBackWithWholeRings) {
    TestDocument document;
    CStageMesh mesh(&document.GetEntityManager());
    ASSERT_TRUE(model_mesh_test::MeshJointedSquare(mesh));
    const GKT_Units units(kUnitsMetricMPa);
    std::string error;
    const std::string text = WriteText(document, &mesh, units, &error);
    ASSERT_FALSE(text.empty()) << error;
    TestDocument read_document;
    CStageMesh read(&read_document.GetEntityManager());
    CModelFileReader reader(text, "jointed.fea", nullptr);
    ASSERT_TRUE(reader.Read(&read, nullptr, false)) << reader.GetErrorText();
    ExpectNodesAsWritten(mesh, read);
    // Every node on the joint inside the square has its copy.
    int copies = 0;
    for (int n = kFirstMeshNode; n < read.GetNodeCount(); ++n) {
        const CMeshNode* node = read.GetNode(n);
        copies += read.FindNodeAt(node->x(), node->y(), kFirstMeshNode, -1.0) != n;
    }
    EXPECT_GE(copies, 9);
    mesh_compare::ExpectSameElements(mesh, read, 1);
    mesh_checks::ExpectConsistent(read);
    LoadInto(reader, read, read_document);
    CarryJointsAndLiners(mesh, read);
    EXPECT_EQ(WriteText(read_document, &read, units, &error), text) << error;
}

// A rectangle meshed as a mapped grid of quadrilaterals at real-world
// coordinates: its elements and its region come back, the region block's
// lines are counted, and the file writes again as it was.
TEST(ModelFileRoundTrip, MappedGridWithItsRegionComesBack) {
    const double x0 = 500000, y0 = 4500000;
    TestDocument document;
    CStageMesh mesh(&document.GetEntityManager());
    mesh.SetExternalBoundaryPoints(
        shape_checks::Divided({{x0, y0}, {x0 + 4, y0}, {x0 + 4, y0 + 6}, {x0, y0 + 6}}, {4, 6, 4, 6}), false);
    ASSERT_TRUE(mesh.GenerateMesh(kMeshTypeGraded, 1, 1.0, false)) << mesh.GetErrorText();
    int side1 = 0, side2 = 0;
    ASSERT_EQ(mesh.AddMappedRegion(side1, side2, shape_checks::NodeAt(mesh, x0, y0), shape_checks::NodeAt(mesh, x0 + 4, y0),
                                   shape_checks::NodeAt(mesh, x0 + 4, y0 + 6), shape_checks::NodeAt(mesh, x0, y0 + 6),
                                   false),
              kMappedRegionDefined);
    ASSERT_TRUE(mesh.GenerateMappedMesh(1, side1, side2, false)) << mesh.GetErrorText();
    const GKT_Units units(kUnitsMetricMPa);
    std::string error;
    const std::string text = WriteText(document, &mesh, units, &error);
    ASSERT_NE(text.find("\r\nmapped meshing regions:\r\n1\r\n"), std::string::npos) << error;
    EXPECT_NE(text.find(" type: lsq_element "), std::string::npos);

    TestDocument read_document;
    CStageMesh read(&read_document.GetEntityManager());
    CModelFileReader reader(text, "mapped.fea", nullptr);
    ASSERT_TRUE(reader.Read(&read, nullptr, false)) << reader.GetErrorText();
    ExpectNodesAsWritten(mesh, read);
    mesh_compare::ExpectSameElements(mesh, read, 1);
    ASSERT_EQ(read.GetMappedRegionCount(), 1);
    EXPECT_EQ(read.GetMappedRegion(0)->corner_nodes, mesh.GetMappedRegion(0)->corner_nodes);
    LoadInto(reader, read, read_document);
    CarryJointsAndLiners(mesh, read);
    EXPECT_EQ(WriteText(read_document, &read, units, &error), text) << error;

    // The lines after the block keep their numbers.
    int lines = 0;
    for (const char c : text) lines += c == '\n';
    TestDocument other_document;
    CStageMesh other(&other_document.GetEntityManager());
    CModelFileReader counted(text + "\r\npiezos:\r\nmany\r\n", "mapped.fea", nullptr);
    EXPECT_FALSE(counted.Read(&other, nullptr, false));
    EXPECT_EQ(counted.GetErrorText(),
              "mapped.fea, line " + std::to_string(lines + 3) + ": expected the piezometric line count, found \"many\"");
}

namespace {

// The liner runs along the excavation's first segment.
DPoint LinerEnd(const model_mesh_test::TunnelModel& model) {
    const double pi = model_mesh_test::TunnelModel::kPi;
    return model.At(50 + 6 * std::cos(2 * pi / 24), 30 + 6 * std::sin(2 * pi / 24));
}

// Supports and staged properties on the drawn tunnel: a plastic
// Mohr-Coulomb material below, a Hoek-Brown material above whose modulus
// changes in stage 2, a staged liner round the excavation's upper half and
// one bolt of each kind.
void AddSupports(model_mesh_test::TunnelModel& model) {
    CModelData& data = model.settings->model_data();
    CMaterialProperties& below = data.materials[0];
    below.material_type = CMaterialProperties::kPlastic;
    below.failure_criterion = CMaterialProperties::kMohrCoulomb;
    CMaterialProperties& above = data.materials[1];
    above.material_type = CMaterialProperties::kPlastic;
    above.failure_criterion = CMaterialProperties::kHoekBrown;
    above.stage_factors_on = 1;
    above.stage_factors[1].marked = 1;
    above.stage_factors[1].Factor(CMaterialStageFactors::kYoungsModulus) = 0.8;
    CLinerProperties& liner = data.liners[0];
    liner.staged = 1;
    liner.stage_factors[2].marked = 1;
    liner.stage_factors[2].factors[CLinerStageFactors::kThickness] = 2;
    std::uint8_t presence[kStageCount];
    std::fill(std::begin(presence), std::end(presence), 1);
    ASSERT_TRUE(model.mesh->AddLinerAlongPath(model.At(56, 30), LinerEnd(model), 1, presence, false));
    const int kinds[] = {kBoltEndAnchored, kBoltFullyBonded, kBoltPlainStrandCable, kBoltSwellex, kBoltTieback};
    for (int k = 0; k < 5; ++k) {
        data.bolts[std::size_t(k)].bolt_type = kinds[k];
        auto* bolt = new CSupport_Bolts;
        bolt->SetPropertyIndex(k);
        bolt->set_vertex_list({model.At(50 + 7 * k, 37), model.At(52 + 7 * k, 44)});
        model.manager.add_entity(bolt, false);
    }
}

// The text from the first occurrence of from up to the next occurrence of to.
std::string Between(const std::string& text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    if (at == std::string::npos) return {};
    return text.substr(at, text.find(to, at) - at);
}

// What only the interface part and its keyed blocks carry: named stages,
// the project summary, user functions, and on the external boundary's
// nodes total heads and staged displacements.
void AddInterfaceData(model_mesh_test::TunnelModel& model) {
    CProjectSettings& settings = *model.settings;
    CAnalysisSettings& a = settings.analysis();
    a.SetStageNames({"Initial", "", "Excavate"});
    a.SetAnalysisText("Tunnel");
    a.SetAuthor("A. Engineer");
    a.SetComments("first \"cut\"");
    a.SetCompany("Quarvel");
    for (const char* name : {"clay", "silt", "sand"})
        settings.groundwater().user_functions.push_back({name, {{0.5, 1e-7}, {500000.25, 2}}});
    std::vector<int> nodes;
    model.mesh->GetExternalBoundaryNodes(nodes);
    std::vector<CNodalGroundwaterEntry> heads;
    CStagedRestraint staging;
    staging.staged = 1;
    staging.factor1.Set(1, true, 0.5);
    for (const int n : nodes) {
        heads.push_back({n, {kGroundwaterTotalHead, 4500012.5, 0, kHeadInterpolationNone}});
        if (model.mesh->GetNode(n)->y() < 4500000.5) model.mesh->SetNodeRestraintStaged(n, kRestraintXY, 0.01, -0.02, staging);
    }
    ASSERT_TRUE(model.mesh->SetNodalGroundwaterBCsFromList(heads));
}

// The second document of a round trip: the property tables, which the
// test's loader takes only in part, and the liner of the stage blocks.
void CarrySupports(const model_mesh_test::TunnelModel& model, TestDocument& document, CStageMesh& mesh) {
    document.GetProjectSettings().model_data() = model.settings->model_data();
    CarryJointsAndLiners(*model.mesh, mesh);
}

}  // namespace

// The drawn model with its supports and the interface part's own data at
// real-world coordinates: the formulation blocks are the fixture's, and the
// file read back and written again is the same.
TEST(ModelFileRoundTrip, DrawnModelWithSupportsWritesItsFormulations) {
    model_mesh_test::TunnelModel model({500000, 4500000}, 3, kSettingsElementT6);
    std::string error;
    ASSERT_TRUE(model.Build(error)) << error;
    ASSERT_TRUE(model.AssignThreeStages());
    model.mesh->CopyMaterialsFrom(model.materials.get());
    AddSupports(model);
    AddInterfaceData(model);
    TestDocument document(model.manager, *model.settings);
    const GKT_Units units(kUnitsMetricMPa);
    const std::string text = WriteText(document, model.mesh.get(), units, &error);
    ASSERT_FALSE(text.empty()) << error;
    const std::size_t from = text.find("\r\nmaterial types:\r\n");
    const std::size_t to = text.find("\r\nnodes:\r\n");
    ASSERT_TRUE(from != std::string::npos && to != std::string::npos);
    const std::string blocks = text.substr(from, to - from);
    EXPECT_EQ(blocks, RoundTripFixture("tunnel_formulations.txt"));
    // The heads and the staged displacements are in their blocks.
    EXPECT_NE(Between(text, "groundwater boundary conditions start:", "groundwater boundary conditions end:")
                  .find("4500012.5"),
              std::string::npos);
    EXPECT_NE(Between(text, "staged displacements start:", "staged displacements end:").find("-0.02"), std::string::npos);

    TestDocument read_document;
    CStageMesh read(&read_document.GetEntityManager());
    GKT_Units read_units(kUnitsMetricMPa);
    CModelFileReader reader(text, "tunnel.fea", &read_units);
    ASSERT_TRUE(reader.Read(&read, nullptr, false)) << reader.GetErrorText();
    LoadInto(reader, read, read_document);
    CarrySupports(model, read_document, read);
    CarryStageMaterials(*model.mesh, read, 3);
    const std::string again = WriteText(read_document, &read, read_units, &error);
    EXPECT_TRUE(again == text) << error << " first difference at byte " << std::mismatch(again.begin(), again.end(), text.begin(), text.end()).first - again.begin();

    // A head on a node inside the model is refused once the boundaries are
    // known, with the block's one message and its first line.
    int inside = kFirstMeshNode;
    while (model.mesh->IsBoundaryNode(inside)) ++inside;
    const std::size_t block = text.find("groundwater boundary conditions start:");
    const std::size_t id = text.find("id: ", block);
    ASSERT_NE(id, std::string::npos);
    std::string forged = text;
    forged.replace(id, forged.find('\r', id) - id, "id: " + std::to_string(inside));
    plat::fake::MessageBoxRecorder recorder;
    TestDocument forged_document;
    CStageMesh forged_mesh(&forged_document.GetEntityManager());
    CModelFileReader forged_reader(forged, "tunnel.fea", nullptr);
    EXPECT_FALSE(forged_reader.Read(&forged_mesh, nullptr, false));
    const int line = int(std::count(text.begin(), text.begin() + std::ptrdiff_t(block), '\n')) + 1;
    EXPECT_EQ(forged_reader.GetErrorText(), "tunnel.fea, line " + std::to_string(line) +
                                                ": the block \"groundwater boundary conditions\" could not be read");
    EXPECT_TRUE(forged_reader.WasErrorShown());
    EXPECT_EQ(recorder.boxes().size(), 1u);
}
