#pragma once

// The hand-drawn models that several generator tests mesh, at a boundary
// spacing. Where a model's outer sides are long, the spacing divides its
// features (opening, slope face, lines) and the outer sides stay coarser, as
// such models are drawn.

#include <cmath>
#include <vector>

#include "mesh/generator/mesh_options.h"
#include "mesh/generator/tests/mesh_checks.h"
#include "mesh/generator/tests/random_models.h"
#include "tests/fixtures/mesh_point_sets.h"

namespace sample_models {

using random_models::Model;

inline Model Tunnel(double s) {
    const int around = int(std::lround(2.0 * M_PI * 5.0 / s));
    return {mesh_checks::DividedEvery({{0, 0}, {100, 0}, {100, 60}, {0, 60}}, 2.0),
            {mesh_point_sets::Circle(50, 30, 5, around)},
            {}};
}

inline Model TunnelWithMaterialLine(double s) {
    Model m = Tunnel(s);
    m.lines.push_back({mesh_checks::DividedEvery({{0, 45}, {100, 45}}, s, false), kLineKindMaterial});
    return m;
}

inline Model BoxWithExcavation(double s) {
    const std::vector<DPoint> excavation{{1.75, 0.75}, {2.25, 0.75}, {2.25, 1.25}, {1.75, 1.25}};
    return {mesh_checks::DividedEvery({{0, 0}, {4, 0}, {4, 2}, {0, 2}}, s),
            {mesh_checks::DividedEvery(excavation, s)},
            {}};
}

inline Model SlopeWithThreeMaterialLines(double s) {
    using mesh_checks::DividedEvery;
    Model m;
    // The slope face from (10, 5) to (5, 9), divided at the spacing.
    m.external = DividedEvery({{0, 0}, {16, 0}, {16, 5}, {10, 5}}, 1.0, false);
    m.external.pop_back();
    for (const DPoint& p : DividedEvery({{10, 5}, {5, 9}}, s, false)) m.external.push_back(p);
    m.external.pop_back();
    for (const DPoint& p : DividedEvery({{5, 9}, {0, 9}, {0, 0}}, 1.0, false)) m.external.push_back(p);
    m.external.pop_back();
    m.lines.push_back({DividedEvery({{1, 2}, {15, 2}}, s, false), kLineKindMaterial});
    m.lines.push_back({DividedEvery({{1, 4}, {15, 3.5}}, s, false), kLineKindMaterial});
    m.lines.push_back({DividedEvery({{1, 7}, {6.5, 7}}, s, false), kLineKindMaterial});
    return m;
}

inline Model Jointed(double s) {
    const std::vector<DPoint> joint = mesh_checks::DividedEvery({{0, 3}, {10, 3}}, s, false);
    return {mesh_checks::DividedEvery({{0, 0}, {10, 0}, {10, 6}, {0, 6}}, 0.5), {}, {{joint, kLineKindJointOpen}}};
}

}  // namespace sample_models
