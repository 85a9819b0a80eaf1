#pragma once

// Conditions and a small strip of triangles that the groundwater tests share.

#include <algorithm>
#include <vector>

#include "mesh/generator/mesh.h"

namespace groundwater_fixtures {

using CGroundwaterBCList = QXMesh::CGroundwaterBCList;

const CGroundwaterBC kNone{};

inline CGroundwaterBC Head(double value, int interpolation = kHeadInterpolationNone) {
    return {kGroundwaterTotalHead, value, 0, interpolation};
}
inline CGroundwaterBC Normal(double value) { return {kGroundwaterNormalInfiltration, value, 0, 0}; }
inline CGroundwaterBC Vertical(double value) { return {kGroundwaterVerticalInfiltration, value, 1, 0}; }

inline bool Same(const CGroundwaterBC& a, const CGroundwaterBC& b) {
    return a.type == b.type && a.value == b.value && a.seep == b.seep && a.interpolation == b.interpolation;
}

// Three unit squares in a row from (x0, y0): bottom nodes b[0..3], top nodes
// t[0..3], all boundary nodes, each square cut from its lower left to its
// upper right corner. Below the middle square an outside triangle was made
// first, so that the bottom edge b1-b2 runs from b2 to b1, against the row.
struct Strip {
    QXMesh mesh;
    int b[4], t[4];
    explicit Strip(double x0 = 0.0, double y0 = 0.0) {
        for (int i = 0; i < 4; ++i) b[i] = mesh.AddNode(x0 + i, y0, true, false);
        for (int i = 0; i < 4; ++i) t[i] = mesh.AddNode(x0 + i, y0 + 1, true, false);
        const int under = mesh.AddNode(x0 + 1.5, y0 - 1, false, false);
        mesh.AddTriangle3(b[2], b[1], under, 1, false)->outside = 1;
        for (int i = 0; i < 3; ++i) {
            mesh.AddTriangle3(b[i], b[i + 1], t[i + 1], 1, false);
            mesh.AddTriangle3(b[i], t[i + 1], t[i], 1, false);
        }
    }
    // Stores the outline b0 .. b3, t3 .. t0 as the external boundary, its
    // ring starting at the outline's node `start`.
    void StoreOutline(int start = 0) {
        std::vector<int> ring = {b[0], b[1], b[2], b[3], t[3], t[2], t[1], t[0]};
        std::rotate(ring.begin(), ring.begin() + start, ring.end());
        mesh.SetExternalBoundary(ring.data(), int(ring.size()), false);
    }
    CMeshEdge* Edge(int a, int c) const { return mesh.FindEdge(a, c); }
    std::vector<int> Bottom() const { return {b[0], b[1], b[2], b[3]}; }
    // Triangles in ring order; the outside one first.
    std::vector<CMeshElement*> Triangles() const {
        std::vector<CMeshElement*> out;
        for (CMeshElement* e = mesh.GetFirstElement(); out.empty() || e != mesh.GetFirstElement(); e = e->next) {
            out.push_back(e);
        }
        return out;
    }
};

}  // namespace groundwater_fixtures
