#pragma once

#include <cstdint>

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
};
