#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <set>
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
    // The liner goes in stage 3.
    std::uint8_t presence[kStageCount];
    std::fill(std::begin(presence), std::end(presence), 1);
    std::fill(std::begin(presence) + 2, std::end(presence), 0);
    ASSERT_TRUE(model.mesh->AddLinerAlongPath(model.At(56, 30), LinerEnd(model), 1, presence, false));
    // A spring from stage 2 and a nodal force growing in stage 3.
    const int node = kFirstMeshNode + 7;
    ASSERT_TRUE(model.mesh->SetNodalSpring(node, 50.0, 75.0, 0.0, 0.0, 1, 3, -1));
    for (int s = 0; s < 3; ++s) ASSERT_TRUE(model.mesh->SetNodalForce(node + 1, s, 0.5, s == 2 ? -3.0 : -1.0));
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
// test's loader takes only in part.
void CarrySupports(const model_mesh_test::TunnelModel& model, TestDocument& document) {
    document.GetProjectSettings().model_data() = model.settings->model_data();
}

}  // namespace

// The drawn model with its supports and the interface part's own data at
// real-world coordinates, in three stages: the formulation blocks are the
// fixture's, the stage blocks carry the excavation, the liner removed in
// stage 3, the spring from stage 2, the nodal forces and the bolts back,
// and the file read back and written again is the same.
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
    CarrySupports(model, read_document);
    const std::string again = WriteText(read_document, &read, read_units, &error);
    EXPECT_TRUE(again == text) << error << " first difference at byte " << std::mismatch(again.begin(), again.end(), text.begin(), text.end()).first - again.begin();

    // What the stage blocks carried: the spring from stage 2, the force
    // totals, the liner gone in stage 3 and the bolts the mesh crossed (the
    // tieback in its two parts).
    ASSERT_EQ(read.GetSpringCount(), 1);
    EXPECT_EQ(read.GetSpringInstallStage(0), 1);
    for (int s = 0; s < 3; ++s) {
        double fx = 0, fy = 0;
        ASSERT_TRUE(read.GetNodalForce(kFirstMeshNode + 8, s, fx, fy));
        EXPECT_EQ(fx, 0.5);
        EXPECT_EQ(fy, s == 2 ? -3.0 : -1.0);
    }
    ASSERT_EQ(read.GetLinerElementCount(), model.mesh->GetLinerElementCount());
    for (int i = 0; i < read.GetLinerElementCount(); ++i) {
        const CMeshLinerElement* liner = read.GetLinerElement(i);
        EXPECT_TRUE(liner->IsPresentAt(1) && !liner->IsPresentAt(2)) << i;
    }
    // One row per bolt, in the order of their blocks.
    ASSERT_EQ(reader.GetBoltRowCount(), 5);
    const int kinds[] = {CBoltRow::kAnchored, CBoltRow::kBonded, CBoltRow::kQueens, CBoltRow::kShear,
                         CBoltRow::kTieback};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(reader.GetBoltRow(k)->kind, kinds[k]) << k;
        EXPECT_EQ(reader.GetBoltRow(k)->property, k) << k;
        // The bonded bolt and the two cable kinds list their crossed elements.
        if (k >= 1 && k <= 3) EXPECT_FALSE(reader.GetBoltRow(k)->records.empty()) << k;
    }
    const CBoltRow* tieback = reader.GetBoltRow(4);
    EXPECT_EQ(tieback->kind, CBoltRow::kTieback);
    EXPECT_EQ(tieback->elements.size(), 2u);
    EXPECT_EQ(tieback->remove_stage, 3);
    // The free part starts at the 0.999-shortened end, at real-world
    // coordinates to the last digit written.
    EXPECT_NEAR(tieback->first.x, 500078.001, 1e-9);
    EXPECT_NEAR(tieback->second.y, 4500043.9965, 1e-9);

    // A head on a node inside the model is refused once the boundaries are
    // known, with the block's message at its first line.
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
    const std::string& refusal = forged_reader.GetErrorText();
    EXPECT_TRUE(refusal.starts_with("tunnel.fea, line " + std::to_string(line) +
                                  ": Error occurred while reading file in section:\n"
                                  "groundwater boundary conditions start"))
        << refusal;
    EXPECT_NE(refusal.find("is not a boundary node"), std::string::npos) << refusal;
    // The caller shows it.
    EXPECT_TRUE(recorder.boxes().empty());
}

// Liners round the tunnel's opening on quadratic triangles, in five
// stages: a Bernoulli liner is written with its two end nodes, a
// Timoshenko liner with the midside node of its edge; both are removed in
// stage 3 and installed again in stage 5 with new numbers, and the file
// reads back and writes again the same.
TEST(ModelFileRoundTrip, LinersRemovedAndInstalledAgain) {
    model_mesh_test::TunnelModel model({500000, 4500000}, 5, kSettingsElementT6);
    std::string error;
    ASSERT_TRUE(model.Build(error)) << error;
    ASSERT_TRUE(model.AssignThreeStages());
    model.mesh->CopyMaterialsFrom(model.materials.get());
    CModelData& data = model.settings->model_data();
    data.liners[0].formulation = CLinerProperties::kBernoulli;
    data.liners[1].formulation = CLinerProperties::kTimoshenko;
    std::uint8_t presence[kStageCount] = {};
    presence[0] = presence[1] = 1;
    std::fill(std::begin(presence) + 4, std::end(presence), 1);
    const double pi = model_mesh_test::TunnelModel::kPi;
    const auto vertex = [&](int k) {
        return model.At(50 + 6 * std::cos(2 * pi * k / 24), 30 + 6 * std::sin(2 * pi * k / 24));
    };
    ASSERT_TRUE(model.mesh->AddLinerAlongPath(vertex(0), vertex(1), 1, presence, false));
    ASSERT_TRUE(model.mesh->AddLinerAlongPath(vertex(6), vertex(7), 2, presence, false));
    TestDocument document(model.manager, *model.settings);
    const GKT_Units units(kUnitsMetricMPa);
    const std::string text = WriteText(document, model.mesh.get(), units, &error);
    ASSERT_FALSE(text.empty()) << error;
    const std::size_t beams = text.find("\r\nbeams:\r\n");
    ASSERT_NE(beams, std::string::npos);
    const std::string first_beams = text.substr(beams, text.find("\r\n\r\n", beams + 2) - beams);
    EXPECT_NE(first_beams.find(" type: l_beam2c1 nodes: ["), std::string::npos) << first_beams;
    EXPECT_NE(first_beams.find(" type: l_beam2c3 nodes: ["), std::string::npos) << first_beams;
    const int liners = model.mesh->GetLinerElementCount();
    ASSERT_GT(liners, 1);
    // Each liner's first number is deleted in stage 3 and a new one comes in stage 5.
    const std::string stage3 = text.substr(text.find("#stage 3 data"), text.find("#stage 4 data") - text.find("#stage 3 data"));
    const std::string stage5 = text.substr(text.find("#stage 5 data"));
    int first_number = 0;
    ASSERT_EQ(std::sscanf(first_beams.c_str() + 10, "%d", &first_number), 1);
    EXPECT_NE(stage3.find("\r\ndelete:\r\nelement: " + std::to_string(first_number) + "\r\n"), std::string::npos) << stage3;
    EXPECT_NE(stage5.find("\r\nbeams:\r\n" + std::to_string(first_number + liners) + " type: l_beam2c"),
              std::string::npos)
        << stage5;

    TestDocument read_document;
    CStageMesh read(&read_document.GetEntityManager());
    GKT_Units read_units(kUnitsMetricMPa);
    CModelFileReader reader(text, "tunnel.fea", &read_units);
    ASSERT_TRUE(reader.Read(&read, nullptr, false)) << reader.GetErrorText();
    ASSERT_EQ(read.GetLinerElementCount(), liners);
    for (int i = 0; i < liners; ++i) {
        const CMeshLinerElement* liner = read.GetLinerElement(i);
        for (int s = 0; s < 5; ++s) EXPECT_EQ(liner->IsPresentAt(s), presence[s] != 0) << i << " stage " << s;
    }
    LoadInto(reader, read, read_document);
    read_document.GetProjectSettings().model_data() = data;
    EXPECT_EQ(WriteText(read_document, &read, read_units, &error), text) << error;
}

// Restraints on the external boundary, read back from the text, which keeps
// no drawing side: each symbol faces the side its boundary gave it when
// written, at the origin and at real-world coordinates.
TEST(ModelFileRoundTrip, RestraintSymbolsKeepTheirSides) {
    for (const DPoint origin : {DPoint{0, 0}, DPoint{500000, 4500000}}) {
        SCOPED_TRACE(origin.x);
        model_mesh_test::TunnelModel model(origin, 1, kSettingsElementT3);
        std::string error;
        ASSERT_TRUE(model.Build(error)) << error;
        std::vector<int> nodes;
        model.mesh->GetExternalBoundaryNodes(nodes);
        double left = DBL_MAX, right = -DBL_MAX, bottom = DBL_MAX;
        for (const int n : nodes) {
            left = std::min(left, model.mesh->GetNode(n)->x());
            right = std::max(right, model.mesh->GetNode(n)->x());
            bottom = std::min(bottom, model.mesh->GetNode(n)->y());
        }
        for (const int n : nodes) {
            const CMeshNode& node = *model.mesh->GetNode(n);
            const int type = node.y() == bottom ? kRestraintXY : node.x() == left || node.x() == right ? kRestraintX : 0;
            if (type != 0) ASSERT_TRUE(model.mesh->SetNodeRestraint(n, type, 0.0, 0.0, 255, false));
        }
        TestDocument document(model.manager, *model.settings);
        const GKT_Units units(kUnitsMetricKPa);
        const std::string text = WriteText(document, model.mesh.get(), units, &error);
        ASSERT_FALSE(text.empty()) << error;

        TestDocument read_document;
        CStageMesh read(&read_document.GetEntityManager());
        CModelFileReader reader(text, "tunnel.fea", nullptr);
        ASSERT_TRUE(reader.Read(&read, nullptr, false)) << reader.GetErrorText();
        ASSERT_EQ(read.GetNodeCount(), model.mesh->GetNodeCount());
        std::set<int> sides;
        for (int n = kFirstMeshNode; n < read.GetNodeCount(); ++n) {
            EXPECT_EQ(read.GetNode(n)->restraint, model.mesh->GetNode(n)->restraint) << "node " << n;
            if (model.mesh->GetNode(n)->GetRestraintType() != 0) sides.insert(model.mesh->GetRestraintSide(n));
        }
        EXPECT_GE(sides.size(), 3u) << "the bottom and both sides face their own ways";
    }
}
