/*
 * Collects the nodes that sit next to a given node along the boundary polygons: the external ring
 * first, then the excavations, then the internal lines that are not joints. Each neighbour is
 * listed once, and the node itself is left out.
 */
#include <algorithm>

#include "mesh/generator/mesh.h"

bool QXMesh::FindBoundaryNeighbours(int node, std::vector<int>& neighbours) const {
    neighbours.clear();
    auto add = [&](int other) {
        if (other != node && std::find(neighbours.begin(), neighbours.end(), other) == neighbours.end()) {
            neighbours.push_back(other);
        }
    };
    auto scan = [&](const CMeshBoundary& b, bool closed) {
        const int n = b.count();
        for (int i = 0; i + 1 < n; ++i) {
            const int a = b.nodes[std::size_t(i)], c = b.nodes[std::size_t(i + 1)];
            if (a == node) add(c);
            if (c == node) add(a);
        }
        // The closing segment is not in the list unless the first node is repeated at the end.
        if (closed && n > 1 && b.nodes.front() != b.nodes.back()) {
            if (b.nodes.back() == node) add(b.nodes.front());
            if (b.nodes.front() == node) add(b.nodes.back());
        }
    };
    scan(external_, true);
    for (const CMeshBoundary& b : excavations_) scan(b, true);
    for (const CMeshBoundary& b : internals_) {
        if (!IsJointKind(b.kind)) scan(b, false);
    }
    return !neighbours.empty();
}
