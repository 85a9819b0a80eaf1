#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "framework/core/point_list.h"
#include "model/meshes/pore_pressure_calculator.h"
#include "model/meshes/tests/model_mesh_fixture.h"
#include "model/objects/groundwater/piezometric_line.h"
#include "model/objects/groundwater/water_pressure_grid.h"

namespace {

using model_mesh_test::TunnelModel;

constexpr double kGammaW = 9.81;
constexpr double kRu = 0.4;
constexpr double kUpperWeight = 0.02;

// The drawn tunnel model with its groundwater: material 1 (below the
// material boundary) under a piezometric line with the automatic Hu,
// material 2 (above it, and in the excavation until it is dug) with Ru,
// material 3 (above from the third stage) with neither.
struct GroundwaterModel : TunnelModel {
    explicit GroundwaterModel(int element_type) : TunnelModel({500000.0, 4500000.0}, 3, element_type) {}

    bool Build(std::string& error) {
        if (!TunnelModel::Build(error) || !AssignThreeStages()) return false;
        mesh->CopyMaterialsFrom(materials.get());
        settings->groundwater().unit_weight_of_water = kGammaW;
        CMaterialProperties& lower = settings->model_data().materials[0];
        lower.SetStagePiezoNumber(0, 1);
        lower.hu_type = 1;
        lower.unit_weight = 0.025;
        lower.initial_loading = CMaterialProperties::kLoadingFieldStressAndBodyForce;
        CMaterialProperties& upper = settings->model_data().materials[1];
        upper.ru = kRu;
        upper.unit_weight = kUpperWeight;
        upper.initial_loading = CMaterialProperties::kLoadingFieldStressAndBodyForce;
        upper.use_grid_values = 0;
        auto* line = new CPiezometricLineEntity;
        line->SetNumber(1);
        line->set_vertex_list(CPointList{At(0, 40), At(100, 30)});
        manager.add_entity(line, false);
        return true;
    }

    // The line's level at x and cos² of its slope.
    double LineLevel(double x) const { return origin.y + 40.0 - 0.1 * (x - origin.x); }
    static constexpr double kAutomaticHu = 100.0 * 100.0 / (100.0 * 100.0 + 10.0 * 10.0);
};

// The pore pressures of every stage against the rules worked by hand: a
// node's pressure is the mean over its elements that ask for one, the line's
// Hu γw (h - y) for material 1 (none at or above the line), Ru γ (top - y)
// for material 2, which lies alone under the model's top.
TEST(PorePressuresModel, EveryStagesNodesTakeTheirLinesAndRuValues) {
    GroundwaterModel model(kSettingsElementT6);
    std::string error;
    ASSERT_TRUE(model.Build(error)) << error;
    CStageMesh& mesh = *model.mesh;
    ASSERT_TRUE(ComputePorePressures(*model.settings, model.manager, mesh, false, error)) << error;

    const double top = model.origin.y + 60.0;
    const int elements = mesh.GetElementArrayCount();
    ASSERT_GT(elements, 0);
    int checked_line = 0, checked_ru = 0, checked_mixed = 0;
    for (int s = 0; s < 3; ++s) {
        const std::vector<double>& values = mesh.GetNodalPorePressures(s);
        ASSERT_EQ(values.size(), std::size_t(mesh.GetNodeCount()));
        // Each node's elements at the stage, by material.
        std::vector<std::array<int, 4>> uses(values.size(), {0, 0, 0, 0});
        int slots[8];
        for (int e = 0; e < elements; ++e) {
            int material = 0;
            const int count = mesh.GetElementNodes(e, s, material, slots, false);
            for (int k = 0; k < count; ++k) ++uses[std::size_t(slots[k])][std::size_t(material)];
        }
        for (int n = kFirstMeshNode; n < mesh.GetNodeCount(); ++n) {
            double x = 0.0, y = 0.0;
            mesh.GetNodeXY(n, x, y);
            const std::array<int, 4>& u = uses[std::size_t(n)];
            const double line = model.LineLevel(x) > y
                                    ? GroundwaterModel::kAutomaticHu * kGammaW * (model.LineLevel(x) - y)
                                    : 0.0;
            double expected = 0.0;
            if (u[1] > 0 && u[2] == 0) {
                expected = line;
                ++checked_line;
            } else if (u[2] > 0 && u[1] == 0 && u[0] == 0 && y > model.origin.y + 47.0) {
                // Above the material boundary's highest point only material
                // 2 lies between the node and the top.
                expected = kRu * kUpperWeight * (top - y);
                ++checked_ru;
            } else if (u[1] > 0 && u[2] > 0 && y > model.origin.y + 44.0) {
                // On the material boundary, above the line: material 1 asks
                // and gets nothing, material 2 its Ru.
                expected = u[2] * kRu * kUpperWeight * (top - y) / (u[1] + u[2]);
                ++checked_mixed;
            } else {
                continue;
            }
            ASSERT_NEAR(values[std::size_t(n)], expected, 1e-9) << "stage " << s << " node " << n;
        }
    }
    EXPECT_GT(checked_line, 100);
    EXPECT_GT(checked_ru, 50);
    EXPECT_GT(checked_mixed, 10);
    // The third stage's upper material asks nothing: its nodes are 0.
    int node = -1;
    for (int n = kFirstMeshNode; n < mesh.GetNodeCount() && node < 0; ++n) {
        const double y = mesh.GetNode(n)->y() - model.origin.y;
        if (y > 50.0 && y < 58.0) node = n;
    }
    ASSERT_GE(node, 0);
    EXPECT_GT(mesh.GetNodalPorePressures(1)[std::size_t(node)], 0.0);
    EXPECT_EQ(mesh.GetNodalPorePressures(2)[std::size_t(node)], 0.0);
}

// Everything that the calculation shares between stages, looks up in
// indexes or asks at once gives what a new interpolator per stage and plain
// scans on one thread give, bit for bit, for each interpolation method and
// each kind of grid, with grid points that leave parts of the model
// uncovered so that fallbacks answer.
TEST(PorePressuresModel, SharedBuildsAndIndexesAnswerAsFreshScans) {
    GroundwaterModel model(kSettingsElementT3);
    // Coarse: the plain scans ask every element for every node.
    model.settings->model_data().excavation_nodes = 16;
    model.settings->model_data().external_nodes = 20;
    std::string error;
    ASSERT_TRUE(model.Build(error)) << error;
    CMaterialProperties& upper = model.settings->model_data().materials[1];
    auto* grid = new CEnt_WaterPressureGrid;
    model.manager.add_entity(grid, false);
    std::mt19937 random(5);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int i = 0; i < 60; ++i) {
        // Some on a grid of spacing 10 (ties), two repeated.
        const double x = i % 3 ? -10.0 + 80.0 * unit(random) : 10.0 * double(i % 7);
        const double y = i % 3 ? -5.0 + 55.0 * unit(random) : 10.0 * double(i % 5);
        const DPoint p = model.At(x, y);
        grid->SetPoint(i, p.x, p.y, p.y + 8.0 - 0.05 * x + unit(random));
    }
    grid->SetPoint(60, grid->points()[3].x, grid->points()[3].y, 1.0);
    grid->SetPoint(61, grid->points()[6].x, grid->points()[6].y, 2.0);

    struct Run {
        std::vector<std::vector<double>> nodal, element;
    };
    const auto run = [&](const CPorePressureOptions& options) {
        std::string text;
        EXPECT_TRUE(ComputePorePressures(*model.settings, model.manager, *model.mesh, true, text, options)) << text;
        Run r;
        for (int s = 0; s < 3; ++s) {
            r.nodal.push_back(model.mesh->GetNodalPorePressures(s));
            r.element.push_back(model.mesh->GetElementPorePressures(s));
        }
        return r;
    };
    const CPorePressureOptions fresh{CPointSearch::kEveryPoint, false, 1};
    struct Case {
        int method;
        int interpolation;
        bool ru_beside_grid;
    };
    std::vector<Case> cases = {{CGroundwaterSettings::kPiezometricLines, 1, true}};
    for (int interpolation = 0; interpolation <= 6; ++interpolation) {
        cases.push_back({CGroundwaterSettings::kTotalHeadGrid, interpolation, interpolation % 2 == 0});
    }
    cases.push_back({CGroundwaterSettings::kPressureHeadGrid, 4, true});
    cases.push_back({CGroundwaterSettings::kPorePressureGrid, 1, false});
    for (const Case& c : cases) {
        SCOPED_TRACE("method " + std::to_string(c.method) + " interpolation " + std::to_string(c.interpolation));
        model.settings->groundwater().method = c.method;
        model.settings->groundwater().interpolation_method = c.interpolation;
        upper.use_grid_values = c.ru_beside_grid ? 0 : 1;
        const Run shared = run({});
        const Run plain = run(fresh);
        for (int s = 0; s < 3; ++s) {
            ASSERT_EQ(shared.nodal[std::size_t(s)], plain.nodal[std::size_t(s)]) << "stage " << s;
            ASSERT_EQ(shared.element[std::size_t(s)], plain.element[std::size_t(s)]) << "stage " << s;
        }
        double largest = 0.0;
        for (const double v : shared.nodal[0]) largest = std::max(largest, v);
        EXPECT_GT(largest, 0.0);
    }
}

}  // namespace
