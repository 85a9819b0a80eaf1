#pragma once

// Checks of element shapes that the quadrilateral, midside and mapped-mesh
// tests share: the faces of a mesh (a quadrilateral once, without its
// diagonal) recomputed from the element records.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "mesh/generator/mesh.h"
#include "mesh/generator/mesh_options.h"
#include "mesh/generator/tests/joint_fixtures.h"
#include "mesh/generator/tests/mesh_checks.h"

namespace shape_checks {

// A closed polygon with the given number of divisions on each side.
inline std::vector<DPoint> Divided(const std::vector<DPoint>& corners, const std::vector<int>& divisions) {
    std::vector<DPoint> out;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const DPoint& a = corners[i];
        const DPoint& b = corners[(i + 1) % corners.size()];
        const int n = divisions[i];
        for (int k = 0; k < n; ++k) out.push_back({a.x + (b.x - a.x) * k / n, a.y + (b.y - a.y) * k / n});
    }
    return out;
}

// The same with each side divided at about the step.
inline std::vector<DPoint> Ring(const std::vector<DPoint>& corners, double step) {
    std::vector<int> divisions;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const DPoint& a = corners[i];
        const DPoint& b = corners[(i + 1) % corners.size()];
        divisions.push_back(std::max(1, int(std::lround(std::hypot(b.x - a.x, b.y - a.y) / step))));
    }
    return Divided(corners, divisions);
}

// The 2 x 2 opening at the middle of mesh_checks::SquareOutline.
inline std::vector<DPoint> Opening() { return Divided({{4, 4}, {6, 4}, {6, 6}, {4, 6}}, {2, 2, 2, 2}); }

// The square, with the opening when asked, meshed graded with the flags.
inline bool MeshSquare(QXMesh& mesh, int quadrilateral, bool midside, bool with_opening) {
    mesh.SetExternalBoundaryPoints(mesh_checks::SquareOutline(), false);
    if (with_opening) mesh.AddExcavationBoundaryPoints(Opening());
    const bool made = mesh.GenerateMesh(kMeshTypeGraded, quadrilateral, 1.0, midside);
    EXPECT_TRUE(made) << mesh.GetErrorText();
    return made;
}

// The first node at the point; -1 when none.
inline int NodeAt(const QXMesh& mesh, double x, double y) {
    for (int i = 4; i < mesh.GetNodeCount(); ++i) {
        if (std::fabs(mesh.GetNode(i)->x() - x) < 1e-12 && std::fabs(mesh.GetNode(i)->y() - y) < 1e-12) return i;
    }
    return -1;
}

// Corners counter-clockwise; a triangle has three.
struct Face {
    std::vector<int> nodes;
    const CMeshElement* first = nullptr;   // the triangle, or the +1 half
    const CMeshElement* second = nullptr;  // the -1 half of a quadrilateral
    bool quad() const { return nodes.size() == 4; }
};

// The faces inside the model: a +1 half with the -1 half after it gives the
// quadrilateral (a, b, c, d) of AddQuad4.
inline std::vector<Face> Faces(const QXMesh& mesh, bool with_excavated = true) {
    std::vector<Face> faces;
    for (const CMeshElement* e : mesh_checks::Elements(mesh)) {
        if (e->outside || (!with_excavated && e->inside_excavation)) continue;
        if (e->pairing == 0) {
            faces.push_back({{e->corners[0], e->corners[1], e->corners[2]}, e, nullptr});
        } else if (e->pairing == -1) {
            const CMeshElement* p = e->prev;
            EXPECT_EQ(p->pairing, 1) << "a second half without its first";
            faces.push_back({{e->corners[0], e->corners[1], e->corners[2], p->corners[1]}, p, e});
        }
    }
    return faces;
}

inline DPoint At(const QXMesh& mesh, int node) {
    const CMeshNode* n = mesh.GetNode(node);
    return {n->x(), n->y()};
}

inline double SignedArea(const QXMesh& mesh, const std::vector<int>& nodes) {
    double a = 0.0;
    const DPoint o = At(mesh, nodes[0]);
    for (std::size_t i = 1; i + 1 < nodes.size(); ++i) {
        const DPoint p = At(mesh, nodes[i]), q = At(mesh, nodes[i + 1]);
        a += (p.x - o.x) * (q.y - o.y) - (p.y - o.y) * (q.x - o.x);
    }
    return a / 2.0;
}

// The interior angle at corner i of the counter-clockwise face, in degrees.
inline double CornerDegrees(const QXMesh& mesh, const std::vector<int>& nodes, std::size_t i) {
    const std::size_t n = nodes.size();
    const DPoint v = At(mesh, nodes[i]), a = At(mesh, nodes[(i + 1) % n]), b = At(mesh, nodes[(i + n - 1) % n]);
    const double t = std::atan2(b.y - v.y, b.x - v.x) - std::atan2(a.y - v.y, a.x - v.x);
    double d = t * 180.0 / M_PI;
    while (d < 0.0) d += 360.0;
    while (d >= 360.0) d -= 360.0;
    return d;
}

inline std::pair<int, int> Key(int a, int b) { return {std::min(a, b), std::max(a, b)}; }

// The face sides (no diagonals), each with the faces on it.
inline std::map<std::pair<int, int>, int> Sides(const std::vector<Face>& faces) {
    std::map<std::pair<int, int>, int> sides;
    for (const Face& f : faces) {
        for (std::size_t i = 0; i < f.nodes.size(); ++i) ++sides[Key(f.nodes[i], f.nodes[(i + 1) % f.nodes.size()])];
    }
    return sides;
}

inline int CountQuads(const std::vector<Face>& faces) {
    return int(std::count_if(faces.begin(), faces.end(), [](const Face& f) { return f.quad(); }));
}

// Nodes by position, for comparing meshes whose numbering differs.
inline std::vector<std::pair<double, double>> SortedPositions(const QXMesh& mesh, bool boundary_only) {
    std::vector<std::pair<double, double>> out;
    for (int i = 4; i < mesh.GetNodeCount(); ++i) {
        if (boundary_only && !mesh.IsBoundaryNode(i)) continue;
        out.emplace_back(mesh.GetNode(i)->x(), mesh.GetNode(i)->y());
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace shape_checks
