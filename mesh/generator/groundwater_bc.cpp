/*
 * Compares and checks groundwater conditions and ties their codes to the project file's keywords.
 * Each keyword table is built on the first call and shared by all later ones.
 */
#include "mesh/generator/groundwater_bc.h"

#include <cmath>

#include "framework/core/name_code_table.h"

// Values compare exactly, without a tolerance. Fields a type does not use are ignored: two total
// heads of 5.0 that differ just in seep are the same, two nodal flows are not.
bool CGroundwaterBC::IsSame(const CGroundwaterBC& other) const {
    if (type != other.type) return false;
    switch (type) {
        case kGroundwaterNone:
        case kGroundwaterZeroPressure:
        case kGroundwaterUnknown:
            return true;
        case kGroundwaterTotalHead:
            return value == other.value && interpolation == other.interpolation;
        default:
            return value == other.value && seep == other.seep;
    }
}

bool CGroundwaterBC::IsValid() const {
    // Relies on the codes being contiguous; a code added after the last one needs a new upper
    // bound here.
    return type >= kGroundwaterNone && type <= kGroundwaterVerticalInfiltration &&
           interpolation >= kHeadInterpolationNone && interpolation <= kHeadInterpolationDistance &&
           std::isfinite(value);
}

const GKT_NameCodeTable& CGroundwaterBC::TypeKeywords() {
    static const GKT_NameCodeTable table = [] {
        GKT_NameCodeTable t;
        t.add(kGroundwaterNone, "none", true);
        t.add(kGroundwaterTotalHead, "total head");
        // The keyword differs from the constant's name here.
        t.add(kGroundwaterZeroPressure, "elev head");
        t.add(kGroundwaterUnknown, "undefined");
        t.add(kGroundwaterNodalFlow, "flow");
        t.add(kGroundwaterNormalInfiltration, "norm infilt");
        t.add(kGroundwaterVerticalInfiltration, "vert infilt");
        return t;
    }();
    return table;
}

const GKT_NameCodeTable& CGroundwaterBC::InterpolationKeywords() {
    static const GKT_NameCodeTable table = [] {
        GKT_NameCodeTable t;
        t.add(kHeadInterpolationNone, "none", true);
        t.add(kHeadInterpolationElevation, "vert");
        t.add(kHeadInterpolationDistance, "dist");
        return t;
    }();
    return table;
}
