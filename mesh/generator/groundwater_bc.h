#pragma once

#include <cstdint>

class GKT_NameCodeTable;

// Condition codes of CGroundwaterBC.
enum : int {
    kGroundwaterNone = 0,
    kGroundwaterTotalHead = 1,
    kGroundwaterZeroPressure = 2,
    kGroundwaterUnknown = 3,
    kGroundwaterNodalFlow = 4,
    kGroundwaterNormalInfiltration = 5,
    kGroundwaterVerticalInfiltration = 6,
};

// Interpolation codes of a total head.
enum : int {
    kHeadInterpolationNone = 0,
    kHeadInterpolationElevation = 1,
    kHeadInterpolationDistance = 2,
};

// The groundwater condition of a mesh node or edge in one stage. All zero is
// the condition none.
struct CGroundwaterBC {
    int type = kGroundwaterNone;
    double value = 0.0;
    std::uint8_t seep = 0;
    int interpolation = kHeadInterpolationNone;

    // Equal types; then none, zero pressure and unknown are equal whatever
    // else they hold, the others need the same value and, for a total head,
    // the same interpolation, for the rest the same seep flag.
    bool IsSame(const CGroundwaterBC& other) const;

    // Normal or vertical infiltration: a condition of an edge.
    bool IsInfiltration() const {
        return type == kGroundwaterNormalInfiltration || type == kGroundwaterVerticalInfiltration;
    }
    // A known code and interpolation code and a finite value.
    bool IsValid() const;

    // The keywords of the project file: "none", "total head", ... for the
    // codes, "none", "vert", "dist" for the interpolation; the first is the default.
    static const GKT_NameCodeTable& TypeKeywords();
    static const GKT_NameCodeTable& InterpolationKeywords();
};

// What the document's groundwater commands pass to the mesh. Without the
// nodes-resolved flag the mesh finds the nodes at the two points and stores
// them here.
struct CGroundwaterBCCommand {
    std::uint8_t nodes_resolved = 0;
    double x1 = 0.0, y1 = 0.0;
    double x2 = 0.0, y2 = 0.0;
    int first_node = -1;
    int second_node = -1;
    // Not owned; null is refused.
    const CGroundwaterBC* condition = nullptr;
    // From the stage to the last stage, or the stage only.
    std::uint8_t from_stage_on = 1;
    int stage = 0;  // 0-based
};

// One loaded element side of the groundwater input: the infiltration of an
// edge as the element on it sees it.
struct CInfiltrationSide {
    int element = 0;  // element number + 1
    int side = 1;     // 1 to 4; 0 when the edge is not a side of the element
    std::uint8_t seep = 0;
    double qx = 0.0;
    double qy = 0.0;
    double qn = 0.0;  // along the element's inward normal
};
