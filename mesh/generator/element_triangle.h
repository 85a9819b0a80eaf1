#pragma once

#include <array>
#include <vector>

#include "framework/core/dpoint.h"

// One triangle of a mesh's triangle copy: its corners in counter-clockwise
// order and its material id in each stage from 0 up.
struct CElementTriangle {
    std::array<DPoint, 3> corners{};
    std::vector<int> materials;
};
