#pragma once

#include <array>

// A node of the infinite elements, beyond the external boundary node whose
// outward extension it is. Its id is its node number in the solver input:
// the mesh's node count plus its place in the list.
struct CMeshInfiniteNode {
    int mesh_node = -1;  // -1 until a reader links it
    int id = -1;
    double x = 0.0;
    double y = 0.0;
};

// An infinite element on one external boundary segment. 4 nodes: last mesh
// node, first mesh node, infinite node of the first, of the last. 6 nodes:
// last, midside, first mesh node, infinite node of the first, of the
// midside, of the last. Mesh nodes are node indices, infinite nodes ids.
struct CMeshInfiniteElement {
    int count = 4;
    std::array<int, 6> nodes{-1, -1, -1, -1, -1, -1};
};
