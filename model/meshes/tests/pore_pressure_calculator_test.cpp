#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "framework/cad/drawing/entity_manager.h"
#include "framework/core/point_list.h"
#include "framework/core/polygon.h"
#include "mesh/generator/mesh_boundary.h"
#include "model/meshes/pore_pressure_calculator.h"
#include "model/meshes/stage_mesh.h"
#include "model/objects/groundwater/piezometric_line.h"
#include "model/objects/groundwater/water_pressure_grid.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/project_settings.h"

namespace {

constexpr double kGamma = 10.0;

// A 10 x 10 block of four triangles over two layers, the layer boundary at
// y = 5, with its boundaries stored so that columns can be asked:
//
//   n5 (0,10) ---- n4 (10,10)      lower layer: A (n0 n1 n2), B (n0 n2 n3)
//    |   D    /  C   |             upper layer: C (n3 n2 n4), D (n3 n4 n5)
//   n3 (0,5) ----- n2 (10,5)
//    |   B    /  A   |
//   n0 (0,0) ----- n1 (10,0)
struct Block {
    enum { A = 0, B, C, D };
    explicit Block(DPoint at = {0, 0}) : origin(at), mesh(nullptr) {
        const DPoint corners[6] = {{0, 0}, {10, 0}, {10, 5}, {0, 5}, {10, 10}, {0, 10}};
        for (const DPoint& c : corners) n.push_back(mesh.AddNode(at.x + c.x, at.y + c.y, true, false));
        mesh.AddTriangle3(n[0], n[1], n[2], 1, false);
        mesh.AddTriangle3(n[0], n[2], n[3], 1, false);
        mesh.AddTriangle3(n[3], n[2], n[4], 1, false);
        mesh.AddTriangle3(n[3], n[4], n[5], 1, false);
        const int external[6] = {n[0], n[1], n[2], n[4], n[5], n[3]};
        mesh.SetExternalBoundary(external, 6, false);
        const int layer[2] = {n[3], n[2]};
        mesh.AddInternalBoundary(layer, 2, kLineKindMaterial);
        mesh.BuildElementArray();
        const DPoint inside[4] = {{8, 2}, {2, 3}, {8, 7}, {2, 8}};
        for (int t = 0; t < 4; ++t) entry[t] = EntryAt({at.x + inside[t].x, at.y + inside[t].y});
    }

    int EntryAt(const DPoint& p) const {
        int slots[8];
        for (int e = 0; e < mesh.GetElementArrayCount(); ++e) {
            int m = 0;
            mesh.GetElementNodes(e, 0, m, slots, false);
            DPoint c[3];
            for (int k = 0; k < 3; ++k) mesh.GetNodeXY(slots[k], c[k].x, c[k].y);
            if (PointInTriangle(c[0], c[1], c[2], p, kEdgeNoTest)) return e;
        }
        return -1;
    }

    // The four elements' materials from the stage on.
    void Materials(std::array<int, 4> materials, int stage = 0) {
        for (int t = 0; t < 4; ++t) mesh.SetElementMaterialFromStage(entry[t], materials[std::size_t(t)], stage);
    }

    DPoint origin;
    CStageMesh mesh;
    std::vector<int> n;
    int entry[4] = {-1, -1, -1, -1};
};

std::unique_ptr<CPiezometricLineEntity> Line(int number, std::initializer_list<DPoint> vertices, DPoint at = {0, 0}) {
    auto line = std::make_unique<CPiezometricLineEntity>();
    line->SetNumber(number);
    CPointList points;
    for (const DPoint& v : vertices) points.append({at.x + v.x, at.y + v.y});
    line->set_vertex_list(points);
    return line;
}

CMaterialProperties& MaterialOf(CProjectSettings& settings, int id) { return settings.model_data().materials[std::size_t(id - 1)]; }

// The line method: a node's pressure is the mean over the elements that
// ask for one, an undefined answer counting as none.
TEST(PorePressureCalculator, LinesGivePressuresAveragedOverTheElementsOfANode) {
    const auto lines = [](DPoint at) {
        std::vector<std::unique_ptr<CPiezometricLineEntity>> l;
        l.push_back(Line(1, {{-100, 20}, {100, 20}}, at));
        l.push_back(Line(2, {{-100, -5}, {100, -5}}, at));
        // At x = 10 only its vertical segment spans.
        l.push_back(Line(3, {{10, 30}, {10, 25}, {20, 25}}, at));
        // At x = 10 the vertical segment and the higher one after it.
        l.push_back(Line(4, {{-10, 15}, {10, 15}, {10, 25}, {20, 25}}, at));
        // A slope of 45 degrees: the automatic Hu is 0.5.
        l.push_back(Line(5, {{0, 20}, {10, 30}}, at));
        l.push_back(Line(6, {{-100, 5}, {100, 5}}, at));
        l.push_back(Line(7, {{5, 40}}, at));  // one vertex: no level
        return l;
    };
    struct MaterialSetUp {
        int line;
        int hu_type;  // 1 automatic
        double ru;
        int staged;
    };
    // Materials 1.. of the table; 9 nothing at all.
    const MaterialSetUp set_ups[] = {
        {1, 0, 0.0, 0}, {2, 0, 0.0, 0}, {3, 1, 0.0, 0}, {3, 0, 0.0, 0}, {4, 1, 0.0, 0},
        {5, 1, 0.0, 0}, {6, 0, 0.5, 0}, {7, 0, 0.0, 0}, {0, 0, 0.0, 0}, {0, 0, 0.5, 1},
    };
    struct Case {
        const char* name;
        std::array<int, 4> materials;  // A, B, C, D
        std::array<double, 6> expected;  // n0 .. n5
    };
    const Case cases[] = {
        {"p where the other element asks nothing", {1, 9, 9, 9}, {200, 200, 150, 0, 0, 0}},
        {"p/2 where the other element's line lies below", {1, 2, 9, 9}, {100, 200, 75, 0, 0, 0}},
        {"a vertical segment alone: its top, automatic Hu 0", {3, 9, 9, 9}, {0, 0, 0, 0, 0, 0}},
        {"a vertical segment alone: its top, custom Hu", {4, 9, 9, 9}, {0, 300, 250, 0, 0, 0}},
        {"a higher segment after the vertical one", {5, 9, 9, 9}, {150, 250, 200, 0, 0, 0}},
        {"the automatic Hu is cos² of the slope", {6, 9, 9, 9}, {100, 150, 125, 0, 0, 0}},
        {"at the water level nothing, and no Ru beside a line", {7, 9, 9, 9}, {50, 50, 0, 0, 0, 0}},
        {"a line of one vertex gives nothing", {8, 8, 8, 8}, {0, 0, 0, 0, 0, 0}},
        {"staged lines without a line in the stage: no Ru either", {10, 10, 10, 10}, {0, 0, 0, 0, 0, 0}},
    };
    for (const DPoint at : {DPoint{0, 0}, DPoint{500000, 4500000}}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            CProjectSettings settings;
            for (int id = 1; id <= 10; ++id) {
                CMaterialProperties& m = MaterialOf(settings, id);
                const MaterialSetUp& set_up = set_ups[id - 1];
                m.SetStagePiezoNumber(0, set_up.line);
                m.hu_type = set_up.hu_type;
                m.hu = 1.0;
                m.ru = set_up.ru;
                m.staged_piezo = set_up.staged;
                m.unit_weight = 0.02;
                m.initial_loading = CMaterialProperties::kLoadingFieldStressAndBodyForce;
            }
            Block block(at);
            block.Materials(c.materials);
            const auto given = lines(at);
            CPorePressureCalculator calculator(false);
            calculator.SetMesh(&block.mesh);
            calculator.SetProjectSettings(&settings);
            calculator.SetUnitWeightOfWater(kGamma);
            for (const auto& l : given) calculator.AddPiezometricLine(l.get());
            ASSERT_TRUE(calculator.CalculatePorePressures(0)) << calculator.GetErrorText();
            ASSERT_EQ(calculator.GetLastNodeIndex(), kFirstMeshNode + 5);
            EXPECT_EQ(calculator.GetLastElementIndex(), -1);
            for (int k = 0; k < 6; ++k) {
                EXPECT_NEAR(calculator.GetNodeResult(block.n[std::size_t(k)]), c.expected[std::size_t(k)], 1e-9)
                    << "n" << k;
            }
        }
    }
}

// Ru times the weight of the column above, counted only through materials
// whose initial loading has body force.
TEST(PorePressureCalculator, RuCountsOnlyBodyForceLayers) {
    struct Case {
        int upper_loading;
        double at_bottom, at_layer;
    };
    // Ru 0.5 below, unit weights 0.02 below and 0.03 above.
    const Case cases[] = {
        {CMaterialProperties::kLoadingFieldStress, 0.05, 0.0},
        {CMaterialProperties::kLoadingFieldStressAndBodyForce, 0.5 * (0.1 + 0.15), 0.5 * 0.15},
        {CMaterialProperties::kLoadingBodyForce, 0.5 * (0.1 + 0.15), 0.5 * 0.15},
        {CMaterialProperties::kLoadingNone, 0.05, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.upper_loading);
        CProjectSettings settings;
        CMaterialProperties& lower = MaterialOf(settings, 1);
        lower.ru = 0.5;
        lower.unit_weight = 0.02;
        lower.initial_loading = CMaterialProperties::kLoadingFieldStressAndBodyForce;
        CMaterialProperties& upper = MaterialOf(settings, 2);
        upper.unit_weight = 0.03;
        upper.initial_loading = c.upper_loading;
        Block block({500000, 4500000});
        block.Materials({1, 1, 2, 2});
        CPorePressureCalculator calculator(true);
        calculator.SetMesh(&block.mesh);
        calculator.SetProjectSettings(&settings);
        ASSERT_TRUE(calculator.CalculatePorePressures(0));
        EXPECT_NEAR(calculator.GetNodeResult(block.n[0]), c.at_bottom, 1e-12);
        EXPECT_NEAR(calculator.GetNodeResult(block.n[1]), c.at_bottom, 1e-12);
        EXPECT_NEAR(calculator.GetNodeResult(block.n[2]), c.at_layer, 1e-12);
        EXPECT_EQ(calculator.GetNodeResult(block.n[4]), 0.0);
        // The element of the lower layer by its centroid, (20/3, 5/3) in A.
        ASSERT_EQ(calculator.GetLastElementIndex(), 3);
        const double above_centroid = c.upper_loading == CMaterialProperties::kLoadingFieldStress ||
                                              c.upper_loading == CMaterialProperties::kLoadingNone
                                          ? 0.0
                                          : 0.15;
        // The centroid's height far from the origin is good to a nanometre.
        EXPECT_NEAR(calculator.GetElementResult(block.entry[Block::A]), 0.5 * (0.02 * (5 - 5.0 / 3) + above_centroid),
                    1e-11);
        EXPECT_EQ(calculator.GetElementResult(block.entry[Block::C]), 0.0);
    }
}

// The grid methods: the value type converts, a total head below the point
// gives no suction, the nodes are classified by the materials of the first
// stage and scaled by the factor of the stage asked.
TEST(PorePressureCalculator, GridValuesByTypeStageAndFirstStageMaterials) {
    struct Case {
        const char* name;
        int type;
        int stage;
        std::array<double, 6> expected;
    };
    // Every grid point has 7; the load split gives the grid material 0.6 in
    // the first stage and 0.25 from the second (a stage that initializes).
    const Case cases[] = {
        {"total head, none above the head", CGroundwaterSettings::kTotalHeadGrid, 0,
         {0.6 * 70, 0.6 * 70, 0.6 * 20, 0.6 * 20, 0, 0}},
        {"pressure head", CGroundwaterSettings::kPressureHeadGrid, 0, {42, 42, 42, 42, 42, 42}},
        {"pore pressure", CGroundwaterSettings::kPorePressureGrid, 0, {4.2, 4.2, 4.2, 4.2, 4.2, 4.2}},
        {"the second stage: first-stage classes, the stage's factor", CGroundwaterSettings::kPorePressureGrid, 1,
         {1.75, 1.75, 1.75, 1.75, 1.75, 1.75}},
        {"the third stage adds to the second", CGroundwaterSettings::kPorePressureGrid, 2,
         {5.25, 5.25, 5.25, 5.25, 5.25, 5.25}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CProjectSettings settings;
        settings.loading().SetLoadSplit(true);
        settings.loading().SetLoadSplitFactor(0, 0.5);
        settings.loading().SetLoadSplitFactor(1, 0.5);
        CMaterialProperties& grid = MaterialOf(settings, 1);
        grid.load_split_on = 1;
        grid.load_split[0] = {0.6, CMaterialLoadSplit::kAdd};
        grid.load_split[1] = {0.25, CMaterialLoadSplit::kInitialize};
        grid.load_split[2] = {0.5, CMaterialLoadSplit::kAdd};
        CMaterialProperties& ru = MaterialOf(settings, 2);
        ru.use_grid_values = 0;
        ru.ru = 0.5;
        ru.unit_weight = 0.02;
        ru.initial_loading = CMaterialProperties::kLoadingBodyForce;
        Block block;
        block.Materials({1, 1, 1, 1});
        // From the second stage the upper layer is of the Ru material.
        block.Materials({1, 1, 2, 2}, 1);
        CPorePressureCalculator calculator(true);
        calculator.SetMesh(&block.mesh);
        calculator.SetProjectSettings(&settings);
        calculator.SetUnitWeightOfWater(kGamma);
        calculator.SetGridValueType(c.type);
        calculator.SetGrid({-1, 11, 11, -1}, {-1, -1, 11, 11}, {7, 7, 7, 7});
        ASSERT_TRUE(calculator.CalculatePorePressures(c.stage)) << calculator.GetErrorText();
        for (int k = 0; k < 6; ++k) {
            EXPECT_NEAR(calculator.GetNodeResult(block.n[std::size_t(k)]), c.expected[std::size_t(k)], 1e-12) << "n" << k;
        }
        // Elements carry no stage factor; from the second stage the upper ones take Ru.
        const double lower = c.type == CGroundwaterSettings::kTotalHeadGrid ? (7 - 5.0 / 3) * kGamma
                             : c.type == CGroundwaterSettings::kPressureHeadGrid ? 70
                                                                                 : 7;
        EXPECT_NEAR(calculator.GetElementResult(block.entry[Block::A]), lower, 1e-12);
        if (c.stage > 0) {
            EXPECT_NEAR(calculator.GetElementResult(block.entry[Block::D]), 0.5 * 0.02 * (10 - 25.0 / 3), 1e-12);
        }
    }
}

// A stage that cannot be computed says which stage and why.
TEST(PorePressureCalculator, AFailingStageIsNamedWithItsCause) {
    CProjectSettings settings;
    Block block;
    struct Case {
        const char* name;
        int stage;
        std::vector<double> x, y, values;
        const char* text;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"a value that is not a number", 1, {0, 10, 5}, {0, 0, 10}, {1, nan, 2},
         "The pore pressures of stage 2 could not be calculated: point 2 of the water pressure grid is not a finite "
         "number."},
        {"arrays that do not pair up", 0, {0, 10, 5}, {0, 0}, {1, 2, 3},
         "The pore pressures of stage 1 could not be calculated: the water pressure grid holds no data."},
        {"a stage past the last", 305, {}, {}, {},
         "The pore pressures of stage 306 could not be calculated: the model has no such stage."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPorePressureCalculator calculator(false);
        calculator.SetMesh(&block.mesh);
        calculator.SetProjectSettings(&settings);
        calculator.SetGrid(c.x, c.y, c.values);
        EXPECT_FALSE(calculator.CalculatePorePressures(c.stage));
        EXPECT_EQ(calculator.GetErrorText(), c.text);
    }
    CPorePressureCalculator lost(false);
    lost.SetProjectSettings(&settings);
    EXPECT_FALSE(lost.CalculatePorePressures(0));
    EXPECT_EQ(lost.GetErrorText(), "unexpected error in calculate_pore_pressures\nplease contact technical support");
}

// The document's step: every stage or none; a failing one leaves the
// mesh's pore pressures as they were.
TEST(PorePressureCalculator, ComputePorePressuresStoresEveryStageOrNone) {
    GKT_EntityManager manager;
    SetUpModelFilterSlots(manager);
    auto* settings = new CProjectSettings;
    manager.add_entity(settings, false);
    settings->analysis().SetNumStages(3);
    settings->groundwater().method = CGroundwaterSettings::kPorePressureGrid;
    auto* grid = new CEnt_WaterPressureGrid;
    manager.add_entity(grid, false);
    for (int i = 0; i < 4; ++i) grid->SetPoint(i, i % 2 ? 11 : -1, i / 2 ? 11 : -1, 3.0);
    Block block;
    const std::vector<double> before(std::size_t(block.mesh.GetNodeCount()), -1.0);
    for (int s = 0; s < 3; ++s) block.mesh.SetNodalPorePressures(s, before);
    std::string error;
    ASSERT_TRUE(ComputePorePressures(*settings, manager, block.mesh, false, error)) << error;
    for (int s = 0; s < 3; ++s) {
        const std::vector<double>& v = block.mesh.GetNodalPorePressures(s);
        ASSERT_EQ(v.size(), std::size_t(block.mesh.GetNodeCount()));
        EXPECT_EQ(v[std::size_t(block.n[3])], 3.0);
        EXPECT_EQ(v[0], 0.0);
    }
    // The element array of the mesh is left as it was found.
    EXPECT_GT(block.mesh.GetElementArrayCount(), 0);

    for (int s = 0; s < 3; ++s) block.mesh.SetNodalPorePressures(s, before);
    grid->SetPoint(2, 11, std::numeric_limits<double>::infinity(), 3.0);
    EXPECT_FALSE(ComputePorePressures(*settings, manager, block.mesh, false, error));
    EXPECT_EQ(error,
              "The pore pressures of stage 1 could not be calculated: point 3 of the water pressure grid is not a "
              "finite number.");
    for (int s = 0; s < 3; ++s) EXPECT_EQ(block.mesh.GetNodalPorePressures(s), before);

    // The groundwater analysis computes its own.
    settings->groundwater().method = CGroundwaterSettings::kFiniteElement;
    EXPECT_TRUE(ComputePorePressures(*settings, manager, block.mesh, false, error));
    EXPECT_EQ(block.mesh.GetNodalPorePressures(0), before);
}

}  // namespace
