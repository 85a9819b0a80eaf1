#pragma once

#include <string>

#include "framework/cad/drawing/entity_manager.h"
#include "framework/core/point_list.h"
#include "model/objects/meshable_poly.h"
#include "model/objects/tests/keyed_record.h"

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

// Counter-clockwise from the lower left corner.
inline CPointList square(double left, double bottom, double side) {
    return {{left, bottom}, {left + side, bottom}, {left + side, bottom + side}, {left, bottom + side}};
}
