#include "mesh/generator/groundwater_bc.h"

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
