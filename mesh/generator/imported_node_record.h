#pragma once

#include <cstdint>
#include <limits>

#include "mesh/generator/groundwater_bc.h"

// One node's record of an imported groundwater mesh: a groundwater condition
// addressed to a mesh node. The mesh reads only the node index and the kind
// (the condition's type); every other value is carried over whole. A new
// record holds the defaults of a record the importer has not filled yet.
struct CImportedNodeRecord {
    int addressing = 0;  // 1: the condition is given by node index
    double x1 = std::numeric_limits<double>::max();
    double y1 = std::numeric_limits<double>::max();
    double x2 = std::numeric_limits<double>::max();
    double y2 = std::numeric_limits<double>::max();
    int node = -1;
    int second_node = -1;
    CGroundwaterBC condition;
    std::uint8_t made = 1;
    int reserved = 0;

    int Kind() const { return condition.type; }
};

// A record the importer has not filled yet: every number 0 but the four
// coordinates (largest double: undefined), the two nodes (-1) and made (1).
inline CImportedNodeRecord InitMeshEdgeRecords() { return CImportedNodeRecord{}; }
