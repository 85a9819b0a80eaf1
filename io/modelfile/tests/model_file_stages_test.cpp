#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "io/modelfile/stage_stresses.h"
#include "io/modelfile/tests/model_file_test_document.h"
#include "mesh/generator/joint_element.h"
#include "mesh/model/tests/jointed_square.h"
#include "mesh/model/tests/mesh_compare.h"
#include "model/objects/groundwater/water_pressure_grid.h"
#include "model/objects/loads/bolt.h"
#include "model/objects/settings/model_kinds.h"
#include "platform/testing/temp_folder.h"
#include "plat/text.h"

using namespace model_file_test;

namespace {

std::string StagesFixture(const char* name) {
    const std::vector<char> bytes = mesh_compare::FileBytes(std::filesystem::path(QUARVEL_TEST_DATA) / name);
    return {bytes.begin(), bytes.end()};
}

// The solver input's stage blocks: from the first stage's first block to
// the closing "quit".
std::string StageBlocks(const std::string& text) {
    const std::size_t elements = text.find("\r\nelements:\r\n");
    const std::size_t from = text.find("\r\n\r\n", elements + 2);
    const std::size_t to = text.find("\r\nquit\r\n");
    if (elements == std::string::npos || from == std::string::npos || to == std::string::npos) return {};
    return text.substr(from, to + 8 - from);
}

// A 2 by 2 grid of squares cut into eight linear triangles at the origin,
// three stages: materials 1 and 2, the upper right square excavated in
// stage 2 and the lower left triangle changing to material 3 in stage 3.
// Loads: the bottom fixed, a prescribed displacement at the top left freed
// from stage 3, a nodal force growing in stage 2, a spring installed in
// stage 2, a traction on the top of the upper left square and pore
// pressures in stage 1.
struct GridModel {
    explicit GridModel(DPoint origin) : origin(origin), mesh(&document.GetEntityManager()) {
        CProjectSettings& settings = document.GetProjectSettings();
        settings.analysis().SetNumStages(3);
        settings.analysis().SetLoadSteps(4);
        settings.analysis().SetDisplacementResetStages({2});
        CLoadingSettings& loading = settings.loading();
        loading.field_stress_type = CLoadingSettings::kConstantFieldStress;
        loading.constant.sigma1 = 10;
        loading.constant.sigma3 = 5;
        loading.constant.sigma_z = 7;
        loading.constant.angle = 30;
        CModelData& data = settings.model_data();
        data.materials[0].initial_loading = CMaterialProperties::kLoadingFieldStressAndBodyForce;
        data.materials[0].unit_weight = 0.027;
        data.materials[1].initial_loading = CMaterialProperties::kLoadingFieldStress;
        data.materials[2].initial_loading = CMaterialProperties::kLoadingBodyForce;
        data.materials[2].unit_weight = 0.02;
        for (int j = 0; j <= 2; ++j) {
            for (int i = 0; i <= 2; ++i) mesh.AddNode(origin.x + i, origin.y + j, false, false);
        }
        // Node of column i, row j.
        const auto n = [](int i, int j) { return 4 + 3 * j + i; };
        for (int j = 0; j < 2; ++j) {
            for (int i = 0; i < 2; ++i) {
                const int material = j == 0 ? 1 : 2;
                mesh.AddTriangle3(n(i, j), n(i + 1, j), n(i + 1, j + 1), material, false);
                mesh.AddTriangle3(n(i, j), n(i + 1, j + 1), n(i, j + 1), material, false);
            }
        }
        const int count = mesh.BuildElementArray();
        for (int e = 0; e < count; ++e) {
            std::array<int, 8> nodes{};
            int material = 0;
            mesh.GetElementNodes(e, 0, material, nodes.data(), false);
            const CMeshNode* a = mesh.GetNode(nodes[0]);
            const CMeshNode* b = mesh.GetNode(nodes[1]);
            const CMeshNode* c = mesh.GetNode(nodes[2]);
            const double cx = (a->x() + b->x() + c->x()) / 3 - origin.x, cy = (a->y() + b->y() + c->y()) / 3 - origin.y;
            if (cx > 1 && cy > 1) mesh.SetElementMaterialFromStage(e, 0, 1);
            if (cx < 1 && cy < 1 && cx > cy) mesh.SetElementMaterialFromStage(e, 3, 2);
            // The top side of the upper left square.
            if (cx < 1 && cy > 1 && cx < cy) {
                for (int side = 1; side <= 3; ++side) {
                    const CMeshNode* p = mesh.GetNode(nodes[std::size_t(side - 1)]);
                    const CMeshNode* q = mesh.GetNode(nodes[std::size_t(side % 3)]);
                    if (p->y() == origin.y + 2 && q->y() == origin.y + 2)
                        mesh.SetElementSideTraction(e, side, 0, 0.0, -0.25, 0.0, -0.5, false);
                }
            }
        }
        mesh.FreeElementArray();
        for (int i = 0; i <= 2; ++i) mesh.SetNodeRestraint(n(i, 0), kRestraintXY, 0.0, 0.0, 255, false);
        CStagedRestraint staging;
        staging.staged = 1;
        staging.free1.Set(2, true, std::uint8_t(1));
        mesh.SetNodeRestraintStaged(n(0, 2), kRestraintXY, 0.001, -0.002, staging);
        for (int s = 0; s < 3; ++s) mesh.SetNodalForce(n(2, 1), s, s == 0 ? 1.5 : 4.0, -2.0);
        mesh.SetNodalSpring(n(2, 2), 100.0, 200.0, 0.0, 0.0, 1, 3, -1);
        std::vector<double> u(std::size_t(mesh.GetNodeCount()), 0.0);
        u[std::size_t(n(1, 0))] = 0.0125;
        mesh.SetNodalPorePressures(0, u);
    }

    DPoint origin;
    TestDocument document;
    CStageMesh mesh;
};

}  // namespace

// The stage blocks of the grid are the fixture's byte for byte; read back
// into a new mesh they give the same restraints, forces, spring, traction,
// deletions and material changes, and the file writes again the same.
TEST(ModelFileStages, GridWritesTheFixtureAndReadsBack) {
    for (const DPoint origin : {DPoint{0, 0}, DPoint{512345.678, 4500000.25}}) {
        SCOPED_TRACE(origin.x);
        GridModel model(origin);
        const GKT_Units units(kUnitsMetricMPa);
        std::string error;
        const std::string text = WriteText(model.document, &model.mesh, units, &error);
        ASSERT_FALSE(text.empty()) << error;
        EXPECT_EQ(StageBlocks(text), StagesFixture("grid_stages.txt"));

        TestDocument read_document;
        CStageMesh read(&read_document.GetEntityManager());
        CModelFileReader reader(text, "grid.fea", nullptr);
        ASSERT_TRUE(reader.Read(&read, nullptr, false)) << reader.GetErrorText();
        EXPECT_EQ(reader.GetAnalysisValues().load_steps, 4);
        for (int node = kFirstMeshNode; node < model.mesh.GetNodeCount(); ++node) {
            double dx = 0, dy = 0, rx = 0, ry = 0;
            EXPECT_EQ(read.GetNodeRestraint(node, rx, ry), model.mesh.GetNodeRestraint(node, dx, dy)) << node;
            EXPECT_EQ(rx, dx) << node;
            EXPECT_EQ(ry, dy) << node;
            for (int s = 0; s < 3; ++s) {
                double fx = 0, fy = 0, gx = 0, gy = 0;
                EXPECT_EQ(read.GetNodalForce(node, s, gx, gy), model.mesh.GetNodalForce(node, s, fx, fy)) << node;
                EXPECT_EQ(gx, fx) << node << " stage " << s;
                EXPECT_EQ(gy, fy) << node << " stage " << s;
            }
        }
        ASSERT_EQ(read.GetSpringCount(), 1);
        EXPECT_EQ(read.GetSpringInstallStage(0), 1);
        EXPECT_EQ(read.GetSpringRemoveStage(0), 3);
        mesh_compare::ExpectSameElements(model.mesh, read, 3);

        // The staging of the prescribed displacement comes with the
        // interface part; the rest with the stage blocks.
        LoadInto(reader, read, read_document);
        read_document.GetProjectSettings().loading() = model.document.GetProjectSettings().loading();
        read_document.GetProjectSettings().model_data() = model.document.GetProjectSettings().model_data();
        read_document.GetProjectSettings().analysis().SetDisplacementResetStages({2});
        CStagedRestraint staging;
        ASSERT_TRUE(model.mesh.GetNodeRestraintStaging(10, staging));
        read.SetNodeRestraintStaged(10, kRestraintXY, 0.001, -0.002, staging);
        read.SetNodalPorePressures(0, model.mesh.GetNodalPorePressures(0));
        const std::string again = WriteText(read_document, &read, units, &error);
        EXPECT_EQ(StageBlocks(again), StageBlocks(text)) << error;
    }
}

namespace {

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// The number of the line on which the text first holds the part.
int LineOf(const std::string& text, const std::string& part) {
    const std::size_t at = text.find(part);
    return at == std::string::npos ? -1 : 1 + int(std::count(text.begin(), text.begin() + std::ptrdiff_t(at), '\n'));
}

}  // namespace

// Damaged stage blocks: a joint on a node the mesh lacks, numbers that are
// not finite, a grid row that does not parse and a file cut inside a stage
// are refused with one message naming the line, and so are a row that ends
// a block's rows without being the blank line after them and a load on an
// element the mesh does not have; rows naming nodes beyond the mesh are
// passed over, and a bolt's crossing count reserves nothing before its rows.
TEST(ModelFileStages, DamagedBlocksAreRefusedWithTheirLine) {
    GridModel model({0, 0});
    std::string error;
    const std::string good = WriteText(model.document, &model.mesh, GKT_Units(kUnitsMetricMPa), &error);
    ASSERT_FALSE(good.empty()) << error;
    const std::string joint = "\r\njoints:\r\n20 type: cjoint_element nodes: [4,5,99,6] material: joint1\r\n";
    const std::string grid = "\r\ngwgrids:\r\n1\r\n2\r\n0 1 2 3\r\n1 1 2 x\r\n";
    const std::string cut = good.substr(0, good.find("#stage 2 data") + 15);
    struct Case {
        const char* name;
        std::string text;
        std::string at;
        std::string message;
    };
    const Case cases[] = {
        {"a joint on node 99", Replaced(good, "\r\nsprings:\r\n", joint + "\r\nsprings:\r\n"), "20 type: cjoint",
         "expected joint nodes from 4 to 12, found \"99\""},
        {"a nodal force of nan", Replaced(good, "fx: 1.5", "fx: nan"), "fx: nan",
         "expected a finite number after \"fx:\", found \"nan\""},
        {"a traction of 1e999", Replaced(good, "qy1: -0.25", "qy1: 1e999"), "qy1: 1e999",
         "expected a finite number after \"qy1:\", found \"1e999\""},
        {"a restraint of inf", Replaced(good, "n: 10 tx: 0.001", "n: 10 tx: inf"), "n: 10 tx: inf",
         "expected a finite number after \"tx:\", found \"inf\""},
        {"a grid row that does not parse", Replaced(good, "\r\nsprings:\r\n", grid + "\r\nsprings:\r\n"), "1 1 2 x",
         "expected a water pressure grid row \"i x y value\", found \"1 1 2 x\""},
        {"a traction on element 99", Replaced(good, "e: 6 side: 2", "e: 99 side: 2"), "e: 99 side: 2",
         "expected an element number from 1 to 8, found \"99\""},
        {"a traction row's key misspelt", Replaced(good, "e: 6 side: 2", "e; 6 side: 2"), "e; 6 side: 2",
         "expected a row of \"tractions:\" or the blank line after its rows, found \"e; 6 side: 2 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDocument document;
        CStageMesh mesh(&document.GetEntityManager());
        CModelFileReader reader(c.text, "grid.fea", nullptr);
        EXPECT_FALSE(reader.Read(&mesh, nullptr, false));
        EXPECT_TRUE(reader.GetErrorText().starts_with("grid.fea, line " + std::to_string(LineOf(c.text, c.at)) + ": " +
                                                      c.message))
            << reader.GetErrorText();
        EXPECT_EQ(reader.GetGroundwaterValues().grid_x.size(), 0u);
    }
    {
        // The end of the file inside a stage ends the stage reading; the
        // interface part is then missing.
        TestDocument document;
        CStageMesh mesh(&document.GetEntityManager());
        CModelFileReader reader(cut, "grid.fea", nullptr);
        EXPECT_FALSE(reader.Read(&mesh, nullptr, false));
        const int lines = int(std::count(cut.begin(), cut.end(), '\n'));
        EXPECT_EQ(reader.GetErrorText(), "grid.fea, line " + std::to_string(lines + 1) +
                                             ": expected the line \"interface:\", found the end of the file");
    }
    // Rows on nodes beyond the mesh are passed over; a crossing count sizes
    // nothing.
    std::string text = Replaced(good, "n: 4 tx: 0 ty: 0", "n: 13 tx: 0 ty: 0");
    text = Replaced(text, "\r\nsprings:\r\n",
                    "\r\ntieback bolts:\r\ngroup: 1\r\n21 type: bolt_element element: 1 at: x: 0.1 y: 0.05 and:\r\n"
                    "element: 2 at: x: 0.5 y: 0.25 material: tieback1\r\n"
                    "22 type: shear_bolt material: tieback1  numofsbolts: 2000000000\r\n"
                    "0 element: 2 at: x: 0.5 y: 0.25 and: x: 0.75 y: 0.5\r\n\r\nsprings:\r\n");
    TestDocument document;
    CStageMesh mesh(&document.GetEntityManager());
    CModelFileReader reader(text, "grid.fea", nullptr);
    ASSERT_TRUE(reader.Read(&mesh, nullptr, false)) << reader.GetErrorText();
    double dx = 0, dy = 0;
    EXPECT_EQ(mesh.GetNodeRestraint(4, dx, dy), 0);
    EXPECT_EQ(mesh.GetNodeRestraint(5, dx, dy), kRestraintXY);
    ASSERT_EQ(reader.GetBoltRowCount(), 1);
    const CBoltRow* bolt = reader.GetBoltRow(0);
    EXPECT_EQ(bolt->kind, CBoltRow::kTieback);
    EXPECT_EQ(bolt->group, 1);
    EXPECT_EQ(bolt->property, 0);
    EXPECT_EQ(bolt->elements, (std::vector<int>{21, 22}));
    EXPECT_EQ(bolt->records.size(), 3u);
    EXPECT_EQ(bolt->first.x, 0.1);
    EXPECT_EQ(bolt->second.y, 0.5);
    EXPECT_EQ(bolt->remove_stage, 3);
}

// The initial stresses as the formulas give them: the constant field
// stress turned by twice its angle, the axisymmetric form, gravity with
// total and effective ratios, and the scaling that leaves an axisymmetric
// szz alone.
TEST(ModelFileStages, FieldStressesAsTheFormulas) {
    struct Case {
        const char* name;
        double s1, s3, sz, angle;
        bool axisymmetric;
        CFieldStress expected;
    };
    const double h = std::sqrt(3.0) / 2;
    const Case cases[] = {
        {"horizontal sigma 1", 10, 4, 6, 0, false, {-10, -4, 0, -6}},
        {"vertical sigma 1", 10, 4, 6, 90, false, {-4, -10, 0, -6}},
        {"sigma 1 at 30 degrees", 10, 4, 6, 30, false, {-8.5, -5.5, -3 * h, -6}},
        {"sigma 1 at 45 degrees", 10, 4, 6, 45, false, {-7, -7, -3, -6}},
        {"axisymmetric: szz is sxx", 10, 4, 6, 30, true, {-10, -4, 0, -10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CConstantFieldStress field;
        field.sigma1 = c.s1;
        field.sigma3 = c.s3;
        field.sigma_z = c.sz;
        field.angle = c.angle;
        const CFieldStress s = ConstantFieldStress(field, c.axisymmetric);
        EXPECT_NEAR(s.sxx, c.expected.sxx, 1e-12);
        EXPECT_NEAR(s.syy, c.expected.syy, 1e-12);
        EXPECT_NEAR(s.sxy, c.expected.sxy, 1e-12);
        EXPECT_NEAR(s.szz, c.expected.szz, 1e-12);
    }
    CFieldStress axisymmetric{-10, -4, 0, -10};
    ScaleStress4(axisymmetric, 0.5, true);
    EXPECT_EQ(axisymmetric.sxx, -5);
    EXPECT_EQ(axisymmetric.syy, -2);
    EXPECT_EQ(axisymmetric.szz, -10);
    CFieldStress plane{-10, -4, -2, -6};
    ScaleStress4(plane, 0.5, false);
    EXPECT_EQ(plane.sxy, -1);
    EXPECT_EQ(plane.szz, -3);

    CGravityFieldStress g;
    g.ratio_in_plane = 0.5;
    g.ratio_out_of_plane = 0.8;
    g.locked_in_in_plane = 1;
    g.locked_in_out_of_plane = 2;
    // sv 100 and u 40: the ratios on 100 in total, on 60 effective.
    const CFieldStress total = GravityStress(g, 100, 40, false);
    EXPECT_EQ(total.sxx, -51);
    EXPECT_EQ(total.syy, -100);
    EXPECT_EQ(total.szz, -82);
    EXPECT_EQ(total.sxy, 0);
    const CFieldStress effective = GravityStress(g, 100, 40, true);
    EXPECT_EQ(effective.sxx, -71);
    EXPECT_EQ(effective.syy, -100);
    EXPECT_EQ(effective.szz, -90);
}

// The stage factor of a stress or body force under the load split: the
// material's own split with its Initialize and Add stages, else the
// model's cumulative split for a changed element and the stage's own split
// for an accumulation.
TEST(ModelFileStages, StageFactorRules) {
    CLoadingSettings loading;
    loading.SetLoadSplit(true);
    loading.SetLoadSplitFactor(0, 0.5);
    loading.SetLoadSplitFactor(1, 0.25);
    loading.SetLoadSplitFactor(2, 0.0);
    CMaterialProperties custom;
    custom.load_split_on = 1;
    custom.load_split[0] = {0.25, CMaterialLoadSplit::kInitialize};
    custom.load_split[1] = {0.5, CMaterialLoadSplit::kAdd};
    custom.load_split[2] = {0.125, CMaterialLoadSplit::kInitialize};
    custom.load_split[3] = {0.0, CMaterialLoadSplit::kAdd};
    CMaterialProperties body_only = custom;
    body_only.load_split_element_stresses = 0;
    const CMaterialProperties global;
    struct Case {
        const char* name;
        const CMaterialProperties* material;
        bool changed;
        int stage;
        bool accumulate;
        bool written;
        double factor;
    };
    const Case cases[] = {
        {"custom, changed: back to the Initialize stage", &custom, true, 1, false, true, 0.75},
        {"custom, changed at an Initialize stage", &custom, true, 2, false, true, 0.125},
        {"custom, changed, accumulated", &custom, true, 1, true, false, 0.0},
        {"custom, Initialize", &custom, false, 2, false, true, 0.125},
        {"custom, Initialize, accumulated", &custom, false, 2, true, false, 0.0},
        {"custom, Add, accumulated", &custom, false, 1, true, true, 0.5},
        {"custom, Add, plain", &custom, false, 1, false, false, 0.0},
        {"custom, Add of 0, accumulated", &custom, false, 3, true, false, 0.0},
        {"custom for body forces only: the model's split", &body_only, true, 1, false, true, 0.75},
        {"global, changed: the cumulative split", &global, true, 1, false, true, 0.75},
        {"global, changed, accumulated", &global, true, 1, true, false, 0.0},
        {"global, unchanged, accumulated", &global, false, 1, true, true, 0.25},
        {"global, unchanged, plain", &global, false, 1, false, false, 0.0},
        {"global, unchanged, accumulated split of 0", &global, false, 2, true, false, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double factor = -1;
        EXPECT_EQ(GetStageStressFactor(c.changed, c.stage, *c.material, loading, c.accumulate, false, true, factor),
                  c.written);
        EXPECT_EQ(factor, c.factor);
    }
}

namespace {

// Per stage the keyword lines of its blocks, in the order written.
std::vector<std::vector<std::string>> StageKeywords(const std::string& text) {
    std::vector<std::vector<std::string>> stages(1);
    const std::string blocks = StageBlocks(text);
    std::size_t at = 0;
    while (at < blocks.size()) {
        std::size_t end = blocks.find("\r\n", at);
        if (end == std::string::npos) end = blocks.size();
        const std::string line = blocks.substr(at, end - at);
        at = end + 2;
        if (line.starts_with("#stage")) stages.emplace_back();
        if (line == "solve" || line == "quit" || line == "solve_SRF") stages.back().push_back(line);
        if (!line.empty() && line.back() == ':' && line.find(' ') == std::string::npos) stages.back().push_back(line);
        if (line.ends_with(":") && line.find(' ') != std::string::npos && line.find(": ") == std::string::npos)
            stages.back().push_back(line);
    }
    return stages;
}

}  // namespace

// The blocks of each stage in their order, and the blocks a snapshot
// leaves to its side file.
TEST(ModelFileStages, BlocksInTheirOrderAndTheSnapshotOmissions) {
    GridModel model({0, 0});
    std::string error;
    const GKT_Units units(kUnitsMetricMPa);
    const std::string text = WriteText(model.document, &model.mesh, units, &error);
    ASSERT_FALSE(text.empty()) << error;
    using Stages = std::vector<std::vector<std::string>>;
    EXPECT_EQ(StageKeywords(text),
              (Stages{{"springs:", "delete:", "stresses:", "body forces:", "restraints:", "forces:", "pore pressure:",
                       "tractions:", "load curve:", "solve"},
                      {"delete:", "elements:", "restraints:", "forces:", "springs:", "solve"},
                      {"set:", "body forces:", "elements:", "stresses:", "restraints:", "springs:", "solve", "quit"}}));
    TempFolder folder;
    const std::string snapshot = WriteText(model.document, &model.mesh, units, &error, folder / "grid.bin");
    ASSERT_FALSE(snapshot.empty()) << error;
    // The spring's deletion stays; the excavation goes with the side file.
    EXPECT_EQ(StageKeywords(snapshot), (Stages{{"springs:", "delete:", "forces:", "tractions:", "load curve:", "solve"},
                                               {"forces:", "springs:", "solve"},
                                               {"springs:", "solve", "quit"}}));

    // One stage with strength reduction: no stage comment, "solve_SRF"
    // before "quit".
    model.document.GetProjectSettings().analysis().SetNumStages(1);
    model.document.GetProjectSettings().analysis().SetStrengthReduction(true);
    const std::string single = WriteText(model.document, &model.mesh, units, &error);
    EXPECT_EQ(single.find("#stage"), std::string::npos);
    EXPECT_NE(single.find("\r\n\r\nsolve\r\n\r\noutput to: \"*.r01\"\r\n"), std::string::npos);
    EXPECT_NE(single.find("dump: log\r\n\r\nsolve_SRF\r\n\r\nquit\r\n"), std::string::npos);
}

// Twelve stages name their results with a leading zero up to stage 9; a
// seismic load in stage 1 adds its rows there, with four significant
// digits and "bx:" for the horizontal part, and the excavation of stage 2
// takes them back.
TEST(ModelFileStages, OutputNamesAndSeismicRows) {
    GridModel model({0, 0});
    CProjectSettings& settings = model.document.GetProjectSettings();
    settings.analysis().SetNumStages(12);
    settings.model_data().materials[1].initial_loading = CMaterialProperties::kLoadingFieldStressAndBodyForce;
    settings.model_data().materials[1].unit_weight = 1234.5678;
    settings.loading().SetSeismicInStage(true);
    settings.loading().SetSeismicStage(1);
    settings.loading().SetSeismicCoefficients(0.1, 0.2);
    std::string error;
    const std::string text = WriteText(model.document, &model.mesh, GKT_Units(kUnitsMetricMPa), &error);
    ASSERT_FALSE(text.empty()) << error;
    EXPECT_NE(text.find("\r\n\r\n#stage 12 data\r\n"), std::string::npos);
    EXPECT_NE(text.find("output to: \"*.r09\"\r\ndump: results\r\n\r\noutput to: \"*.u09\"\r\n"), std::string::npos);
    EXPECT_NE(text.find("output to: \"*.r10\"\r\ndump: results\r\n\r\noutput to: \"*.u10\"\r\n"), std::string::npos);
    // Weights without a seismic part, then the seismic rows of stage 1.
    EXPECT_NE(text.find("\r\nbody forces:\r\ne: 1 by: -0.027\r\n"), std::string::npos);
    EXPECT_NE(text.find("e: 5 by: -1234.5678\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nbody forces:\r\ne: 1 by: 0.0054 bx: 0.0027\r\n"), std::string::npos);
    EXPECT_NE(text.find("e: 8 by: 246.91356000000002 bx: 123.45678000000001\r\n"), std::string::npos);
    // Stage 2: the excavated elements' seismic rows reversed, and their weight.
    const std::string stage2 = text.substr(text.find("#stage 2 data"), text.find("#stage 3 data") - text.find("#stage 2 data"));
    EXPECT_NE(stage2.find("\r\nbody forces:\r\ne: 7 by: -246.91356000000002 bx: -123.45678000000001\r\n"
                          "e: 7 by: 1234.5678\r\ne: 8 by: -246.91356000000002 bx: -123.45678000000001\r\n"
                          "e: 8 by: 1234.5678\r\n"),
              std::string::npos)
        << stage2;
}

// The water pressure grid at real-world coordinates: the first grid's
// points written with every digit they need (a model has one grid), and
// read back from the interface part bit for bit.
TEST(ModelFileStages, WaterPressureGridKeepsItsDigits) {
    GridModel model({512345.678, 4500000.25});
    const std::vector<std::array<double, 3>> points = {
        {512345.678, 4500000.25, 123.456789012345}, {512345.678 + 0.05, 4500000.25 + 0.05, 0.1 + 0.2}};
    for (int g = 0; g < 2; ++g) {
        auto* grid = new CEnt_WaterPressureGrid;
        for (int i = 0; i < int(points.size()); ++i)
            grid->SetPoint(i, points[std::size_t(i)][0] + g, points[std::size_t(i)][1], points[std::size_t(i)][2]);
        model.document.GetEntityManager().add_entity(grid, false);
    }
    std::string error;
    const std::string text = WriteText(model.document, &model.mesh, GKT_Units(kUnitsMetricMPa), &error);
    ASSERT_FALSE(text.empty()) << error;
    GKT_TextFile file;
    file.open_memory_write();
    CModelFileWriter writer(file, model.document, &model.mesh, false, GKT_Units(kUnitsMetricMPa));
    ASSERT_TRUE(writer.WriteGroundwaterGrids());
    const std::string grids = file.written_text();
    EXPECT_TRUE(grids.starts_with("\r\ngwgrids:\r\n2\r\n2\r\n0 512345.678 4500000.25 123.456789012345\r\n1 "))
        << grids;
    EXPECT_EQ(std::count(grids.begin(), grids.end(), '\n'), 6);

    TestDocument document;
    CStageMesh mesh(&document.GetEntityManager());
    CModelFileReader reader(text + grids, "grid.fea", nullptr);
    ASSERT_TRUE(reader.Read(&mesh, nullptr, false)) << reader.GetErrorText();
    const CFileGroundwaterValues& g = reader.GetGroundwaterValues();
    ASSERT_EQ(g.grid_x.size(), points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(g.grid_x[i], points[i][0]);
        EXPECT_EQ(g.grid_y[i], points[i][1]);
        EXPECT_EQ(g.grid_values[i], points[i][2]);
    }
}

// Infinite elements round the grid at real-world coordinates: their nodes
// keep every digit (six significant digits would move them by metres) and
// come back with their elements.
TEST(ModelFileStages, InfiniteNodesKeepTheirDigits) {
    GridModel model({512345.678, 4500000.25});
    // On the right side: nodes 6, 9 and 12 with their infinite nodes 20 m out.
    std::array<int, 3> far{};
    for (int k = 0; k < 3; ++k) {
        const CMeshNode* node = model.mesh.GetNode(6 + 3 * k);
        far[std::size_t(k)] = model.mesh.AddInfiniteNodeForNode(6 + 3 * k, node->x() + 20.123456, node->y(), false);
        ASSERT_GE(far[std::size_t(k)], 0);
    }
    for (int k = 0; k < 2; ++k) {
        const int slots[4] = {9 + 3 * k, 6 + 3 * k, far[std::size_t(k)], far[std::size_t(k) + 1]};
        ASSERT_TRUE(model.mesh.AddInfiniteElement4(slots));
    }
    std::string error;
    const std::string text = WriteText(model.document, &model.mesh, GKT_Units(kUnitsMetricMPa), &error);
    ASSERT_FALSE(text.empty()) << error;
    EXPECT_NE(text.find("\r\nnodes:\r\n" + std::to_string(far[0]) + " x: 512367.801456 y: 4500000.25\r\n"),
              std::string::npos);
    EXPECT_NE(text.find("\r\ninfinites:\r\n"), std::string::npos);
    EXPECT_NE(text.find(" material: rockinf\r\n"), std::string::npos);

    TestDocument document;
    CStageMesh mesh(&document.GetEntityManager());
    CModelFileReader reader(text, "grid.fea", nullptr);
    ASSERT_TRUE(reader.Read(&mesh, nullptr, false)) << reader.GetErrorText();
    ASSERT_EQ(mesh.GetInfiniteNodeCount(), model.mesh.GetInfiniteNodeCount());
    ASSERT_EQ(mesh.GetInfiniteElementCount(), model.mesh.GetInfiniteElementCount());
    for (int i = 0; i < mesh.GetInfiniteNodeCount(); ++i) {
        double x = 0, y = 0, u = 0, v = 0;
        EXPECT_EQ(mesh.GetInfiniteNode(i, x, y), model.mesh.GetInfiniteNode(i, u, v));
        EXPECT_EQ(x, u) << i;
        EXPECT_EQ(y, v) << i;
    }
    for (int k = 0; k < 3; ++k) EXPECT_EQ(mesh.GetInfiniteNodeIdByNode(6 + 3 * k), far[std::size_t(k)]);
    for (int i = 0; i < mesh.GetInfiniteElementCount(); ++i) {
        std::array<int, 6> a{}, b{};
        EXPECT_EQ(mesh.GetInfiniteElementNodes(i, a.data()), model.mesh.GetInfiniteElementNodes(i, b.data()));
        EXPECT_EQ(a, b) << i;
    }
}

// Joints installed in stage 2: the first stage numbers them after the
// elements and deletes them, the second writes them again with the same
// numbers and the nodes they split; read back, they are installed in stage
// 2 and never removed, and the file writes again the same.
TEST(ModelFileStages, JointsInstalledLaterKeepTheirNumbers) {
    TestDocument document;
    CStageMesh mesh(&document.GetEntityManager());
    ASSERT_TRUE(model_mesh_test::MeshJointedSquare(mesh));
    document.GetProjectSettings().analysis().SetNumStages(3);
    ASSERT_TRUE(mesh.InstallJointsOnBoundary(0, 1, true));
    const int elements = mesh.GetElementCount();
    const int joints = mesh.GetJointElementCount();
    ASSERT_EQ(joints, 10);
    const GKT_Units units(kUnitsMetricMPa);
    std::string error;
    const std::string text = WriteText(document, &mesh, units, &error);
    ASSERT_FALSE(text.empty()) << error;
    const std::size_t second = text.find("#stage 2 data"), third = text.find("#stage 3 data");
    const std::string stage1 = text.substr(0, second), stage2 = text.substr(second, third - second);
    const std::string first = std::to_string(elements + 1) + " type: cjoint_element nodes: ";
    EXPECT_NE(stage1.find("\r\njoints:\r\n" + first), std::string::npos);
    EXPECT_NE(stage1.find("\r\ndelete:\r\nelement: " + std::to_string(elements + 1) + "\r\n"), std::string::npos);
    EXPECT_NE(stage1.find("element: " + std::to_string(elements + joints) + "\r\n"), std::string::npos);
    EXPECT_EQ(stage1.find("\r\nslave:\r\n"), std::string::npos);
    EXPECT_NE(stage2.find("\r\njoints:\r\n" + first), std::string::npos);
    EXPECT_NE(stage2.find("\r\nslave:\r\nnode: "), std::string::npos);

    TestDocument read_document;
    CStageMesh read(&read_document.GetEntityManager());
    CModelFileReader reader(text, "jointed.fea", nullptr);
    ASSERT_TRUE(reader.Read(&read, nullptr, false)) << reader.GetErrorText();
    ASSERT_EQ(reader.GetJointElementCount(), joints);
    for (int j = 0; j < joints; ++j) {
        const CJointElementRecord* record = reader.GetJointElementRecord(j);
        EXPECT_EQ(record->id, elements + 1 + j);
        EXPECT_EQ(record->install_stage, 1) << j;
        EXPECT_EQ(record->remove_stage, 3) << j;
        int install = 0, limit = 0, property = 0;
        std::array<int, 6> n{};
        ASSERT_GT(read.GetJointElement(j, -1, install, limit, property, n), 0);
        EXPECT_EQ(install, 1) << j;
        EXPECT_EQ(limit, kJointNeverRemoved) << j;
    }
    LoadInto(reader, read, read_document);
    EXPECT_EQ(WriteText(read_document, &read, units, &error), text) << error;
}

// Bolts of three kinds on the grid, crossed by the writer's crossing pass:
// a bonded bolt takes one number per crossed element, a cable
// one number with its rows counted from 0, a Swellex bolt crossing nothing
// still writes its header; all read back into the bolt table. A crossing
// point is written with the digits it needs to read back (one of these
// needs seventeen).
TEST(ModelFileStages, BoltsTakeTheirNumbersAndReadBack) {
    GridModel model({512345.678, 4500000.25});
    CModelData& data = model.document.GetProjectSettings().model_data();
    data.bolts[0].bolt_type = kBoltFullyBonded;
    data.bolts[1].bolt_type = kBoltPlainStrandCable;
    data.bolts[2].bolt_type = kBoltSwellex;
    const double x0 = model.origin.x, y0 = model.origin.y;
    std::vector<const CSupport_Bolts*> bolts;
    for (int k = 0; k < 3; ++k) {
        auto* bolt = new CSupport_Bolts;
        bolt->SetPropertyIndex(k);
        // The Swellex bolt lies beside the mesh.
        const double dx = k == 2 ? 3.0 : 0.0;
        bolt->set_vertex_list({{x0 + 0.1 + dx, y0 + 0.05}, {x0 + 1.9 + dx, y0 + 0.3}});
        model.document.GetEntityManager().add_entity(bolt, false);
        bolts.push_back(bolt);
    }
    std::string error;
    const std::string text = WriteText(model.document, &model.mesh, GKT_Units(kUnitsMetricMPa), &error);
    ASSERT_FALSE(text.empty()) << error;
    // The line shortened by 0.999 about its midpoint crosses elements 1, 4
    // and 3: at x0 + 1 the cells' side, then the second cell's diagonal.
    const std::string expected = Crlf(
        "\nbonded bolts:\n"
        "9 type: bolt_element element: 1 at: x: 512345.7789 y: 4500000.300125 and:\n"
        "   x: 512346.678 y: 4500000.425 material: bolt1 group: 1\n"
        "10 element: 4 at: x: 512346.678 y: 4500000.425 and: x: 512346.8812258062 y: 4500000.453225806\n"
        "11 element: 3 at: x: 512346.8812258062 y: 4500000.453225806 and: x: 512347.57710000005 y: 4500000.549875\n"
        "\nqueens bolts:\n"
        "12 type: queens_bolt material: bolt2 group: 1 numofqbolts: 3\n"
        "0 element: 1 at: x: 512345.7789 y: 4500000.300125 and: x: 512346.678 y: 4500000.425\n"
        "1 element: 4 at: x: 512346.678 y: 4500000.425 and: x: 512346.8812258062 y: 4500000.453225806\n"
        "2 element: 3 at: x: 512346.8812258062 y: 4500000.453225806 and: x: 512347.57710000005 y: 4500000.549875\n"
        "\nshear bolts:\n"
        "13 type: shear_bolt material: bolt3 group: 1 numofsbolts:0\n"
        "\nsprings:\n14 nodes:");
    EXPECT_NE(text.find(expected), std::string::npos) << text.substr(text.find("bonded bolts:"), 1200);

    TestDocument document;
    CStageMesh mesh(&document.GetEntityManager());
    CModelFileReader reader(text, "grid.fea", nullptr);
    ASSERT_TRUE(reader.Read(&mesh, nullptr, false)) << reader.GetErrorText();
    ASSERT_EQ(reader.GetBoltRowCount(), 3);
    // Read back to the bit: the points the crossing pass left on the bolts.
    const std::vector<DPoint>& points = bolts[0]->crossing_points;
    ASSERT_EQ(points.size(), 6u);
    const CBoltRow* bonded = reader.GetBoltRow(0);
    EXPECT_EQ(bonded->kind, CBoltRow::kBonded);
    EXPECT_EQ(bonded->elements, (std::vector<int>{9, 10, 11}));
    ASSERT_EQ(bonded->records.size(), 3u);
    EXPECT_EQ(bonded->records[2].element, 3);
    EXPECT_EQ(bonded->first.x, points.front().x);
    EXPECT_EQ(bonded->second.x, points.back().x);
    const CBoltRow* queens = reader.GetBoltRow(1);
    EXPECT_EQ(queens->kind, CBoltRow::kQueens);
    EXPECT_EQ(queens->property, 1);
    EXPECT_EQ(queens->elements, (std::vector<int>{12}));
    ASSERT_EQ(queens->records.size(), 3u);
    EXPECT_EQ(queens->records[2].number, 2);
    EXPECT_EQ(queens->records[2].entry.y, bolts[1]->crossing_points[4].y);
    EXPECT_EQ(reader.GetBoltRow(2)->kind, CBoltRow::kShear);
    EXPECT_TRUE(reader.GetBoltRow(2)->records.empty());
    EXPECT_EQ(bolts[2]->crossing_count, 0);
}
