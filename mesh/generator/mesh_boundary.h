#pragma once

#include <cstdint>
#include <vector>

#include "framework/core/dpoint.h"

// One boundary polygon as the mesh keeps it: the points as given and the
// nodes they became. A closed polygon (external, excavation) does not repeat
// its first vertex at the end.
struct CMeshBoundary {
    std::vector<DPoint> points;
    std::vector<int> nodes;
    int kind = 0;            // internal boundaries: the line kind
    std::uint8_t flag = 0;   // internal boundaries: 1 marks a structural interface

    int count() const { return int(nodes.size()); }
};

// Line kinds of internal boundaries.
enum : int {
    kLineKindJointOpen = 2,         // joint or interface, both ends open
    kLineKindMaterial = 3,
    kLineKindStage = 4,
    kLineKindJointClosed = 7,       // both ends closed
    kLineKindJointFirstClosed = 8,  // first end closed, last open
    kLineKindJointLastClosed = 9,   // first end open, last closed
};
