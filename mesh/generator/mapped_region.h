#pragma once

#include <array>
#include <string>
#include <vector>

#include "framework/core/dpoint.h"

class GKT_TextFile;

// Status codes of a mapped-meshing region.
enum : int {
    kMappedRegionRefused = 0,
    kMappedRegionDefined = 4,    // corners and side nodes found
    kMappedRegionGenerated = 5,  // rebuilt with every regeneration
};

// A three-sided or convex four-sided region of the mesh filled with a
// structured grid. Sides run between consecutive corners, the last back to
// the first; a triangle has no fourth corner (-1) and an empty side 4.
struct CMappedRegion {
    // Filled when the region is generated; empty before.
    std::vector<DPoint> corner_points;
    // The positions of the nodes along each side, from its first corner to its last.
    std::array<std::vector<DPoint>, 4> side_points;
    std::array<std::vector<int>, 4> side_nodes;
    // Counter-clockwise.
    std::array<int, 4> corner_nodes{-1, -1, -1, -1};
    int status = kMappedRegionRefused;
    // The mesh's internal boundaries when the region was added.
    int internal_boundary_count = 0;
    // The first node the rebuild added for the region; -1 before the first rebuild.
    int first_generated_node = -1;
    // The side's nodes are made by the rebuild from its points instead of
    // lying on the model's boundaries.
    std::array<bool, 4> side_generated{};

    bool IsTriangle() const { return corner_nodes[3] < 0; }
    int SideCount() const { return IsTriangle() ? 3 : 4; }
};

// The text block of the regions: nothing without regions, else a blank
// line, the header and the regions.
void WriteMappedRegions(const std::vector<CMappedRegion>& regions, GKT_TextFile& file);
constexpr const char* kMappedRegionsHeader = "mapped meshing regions:";

// Reads the regions that follow the header. A count or node index that
// cannot belong to a mesh of node_count nodes, a line that does not hold
// what it must, or text that ends inside a region refuses the whole block:
// false, regions empty, and error says which line and why.
bool ReadMappedRegionsText(GKT_TextFile& file, int node_count, std::vector<CMappedRegion>& regions, std::string& error);
