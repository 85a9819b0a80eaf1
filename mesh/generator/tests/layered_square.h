#pragma once

#include <functional>
#include <vector>

#include "framework/core/dpoint.h"
#include "mesh/generator/mesh.h"
#include "mesh/generator/mesh_options.h"
#include "mesh/generator/tests/joint_fixtures.h"

namespace mesh_checks {

inline DPoint Centroid(const QXMesh& mesh, const CMeshElement* e) {
    DPoint c{0, 0};
    for (const int n : e->corners) {
        c.x += mesh.GetNode(n)->x() / 3.0;
        c.y += mesh.GetNode(n)->y() / 3.0;
    }
    return c;
}

// Calls fn on every triangle of the model (outside ones left out).
inline void ForEachModelTriangle(QXMesh& mesh, const std::function<void(CMeshElement*)>& fn) {
    CMeshElement* const head = mesh.GetFirstElement();
    CMeshElement* e = head;
    if (e == nullptr) return;
    do {
        if (!e->outside) fn(e);
        e = e->next;
    } while (e != head);
}

// Material 0 from the stage on in the triangles whose centroid passes.
inline void ExcavateWhere(QXMesh& mesh, const std::function<bool(const DPoint&)>& where, int from_stage) {
    ForEachModelTriangle(mesh, [&](CMeshElement* e) {
        if (where(Centroid(mesh, e))) e->materials.SetFrom(from_stage, 0);
    });
}

inline int CountWhere(QXMesh& mesh, const std::function<bool(const DPoint&)>& where) {
    int count = 0;
    ForEachModelTriangle(mesh, [&](CMeshElement* e) { count += where(Centroid(mesh, e)) ? 1 : 0; });
    return count;
}

// The 10 x 10 square at (x0, y0), sides divided at a spacing of 1, crossed
// at y0 + 5 by an internal line of the kind divided likewise, graded.
struct LayeredSquare {
    QXMesh mesh;
    bool made = false;
    double x0 = 0.0, y0 = 0.0;
    explicit LayeredSquare(int kind = kLineKindMaterial, double at_x = 0.0, double at_y = 0.0) : x0(at_x), y0(at_y) {
        std::vector<DPoint> outline = SquareOutline();
        for (DPoint& p : outline) p = {p.x + x0, p.y + y0};
        std::vector<DPoint> line;
        for (int k = 0; k <= 10; ++k) line.push_back({x0 + k, y0 + 5});
        mesh.SetExternalBoundaryPoints(outline, false);
        mesh.AddInternalBoundaryPoints(line, kind);
        made = mesh.GenerateMesh(kMeshTypeGraded, 0, 1.0, false);
    }
    int At(double x, double y) { return mesh.FindNodeAt(x0 + x, y0 + y, kFirstMeshNode, -1.0); }
    bool Above(const DPoint& c) const { return c.y > y0 + 5; }
    bool Below(const DPoint& c) const { return c.y < y0 + 5; }
};

}  // namespace mesh_checks
