#pragma once

#include <cstdint>

#include "mesh/generator/groundwater_bc.h"

// The entries of the two condition lists that the import of a sibling
// program's groundwater mesh hands to the mesh
// (QXMesh::SetNodalGroundwaterBCsFromList and SetEdgeGroundwaterBCsFromList).

// A node's condition for all stages.
struct CNodalGroundwaterEntry {
    int node = -1;
    CGroundwaterBC condition;
};

// An infiltration on one side of an element. The element is its 0-based
// position among the finished elements in ring order (the element array's
// order); the side joins corners side and side + 1 (1 to 4). A non-zero qx
// makes it normal infiltration of rate qn, otherwise vertical infiltration
// of rate qy.
struct CEdgeGroundwaterEntry {
    int element = -1;
    int side = 1;
    std::uint8_t seep = 0;
    double qx = 0.0;
    double qy = 0.0;
    double qn = 0.0;
};
