#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/cad/drawing/entity_manager.h"
#include "framework/core/point_list.h"
#include "framework/entities/polyline_input.h"
#include "model/objects/boundaries/meshable_poly.h"
#include "model/objects/settings/tests/keyed_record.h"

// Writes and reads boundaries in their keyed form as the model file holds
// them, inside a "boundary 1" section.
inline std::string WriteKeyed(CQuarvelMeshablePoly& boundary) { return keyed_test::Write(boundary, "boundary %d"); }

inline void ReadKeyed(const std::string& text, CQuarvelMeshablePoly& boundary) {
    keyed_test::Read(text, boundary, "boundary %d");
}

inline void SetVertices(CPolyLine& line, const CPointList& points) { line.set_vertex_list(points); }

// A boundary of class T with the vertices, owned by the manager.
template <class T>
T* Add(GKT_EntityManager& manager, const CPointList& points) {
    auto* b = new T;
    SetVertices(*b, points);
    manager.add_entity(b, false);
    return b;
}

// Enters the clicks through the rubber-band input with the boundary as its
// target, as the view's boundary mode does, and adds the boundary to the model.
inline CQuarvelMeshablePoly& EnterBoundary(GKT_EntityManager& manager, std::unique_ptr<CQuarvelMeshablePoly> boundary,
                                           const std::vector<DPoint>& clicks) {
    GKT_PolylineInput input;
    input.set_target(std::move(boundary));
    input.reset();
    for (const DPoint& p : clicks) input.add_vertex(p);
    input.move_rubber_vertex({clicks.back().x + 1, clicks.back().y + 1});
    std::unique_ptr<CPolyLine> target = input.take_target();
    auto* line = dynamic_cast<CQuarvelMeshablePoly*>(target.release());
    manager.add_entity(line, false);
    return *line;
}

// Counter-clockwise from the lower left corner.
inline CPointList square(double left, double bottom, double side) {
    return {{left, bottom}, {left + side, bottom}, {left + side, bottom + side}, {left, bottom + side}};
}

// Vertex lists of lines, compared point by point.
inline std::vector<DPoint> VerticesOf(const CPolyLine& line) {
    std::vector<DPoint> points;
    for (int i = 0; i < line.get_vertex_count(); ++i) points.push_back(line.get_vertex_point(i));
    return points;
}

// The points equal one by one; a failure lists the points got.
inline testing::AssertionResult Same(const std::vector<DPoint>& got, const std::vector<DPoint>& want) {
    bool same = got.size() == want.size();
    for (std::size_t i = 0; same && i < got.size(); ++i) same = got[i].is_equal(want[i]);
    if (same) return testing::AssertionSuccess();
    testing::AssertionResult r = testing::AssertionFailure();
    for (const DPoint& p : got) r << "(" << p.x << ", " << p.y << ") ";
    return r;
}
