/*
 * Sets the groundwater defaults for a unit system and looks up interpolation names and user
 * functions by index, with range checks.
 */
#include "model/objects/settings/groundwater_settings.h"

#include "framework/core/units.h"

CGroundwaterSettings::CGroundwaterSettings() { ApplyUnitDefaults(GKT_Units(kUnitsMetricMPa)); }

// Assigns field by field, because replacing the whole object would also wipe the user functions
// and the numbers in use.
void CGroundwaterSettings::ApplyUnitDefaults(const GKT_Units& units) {
    stress_with_groundwater = 1;
    iterations = 500;
    tolerance = 1e-6;
    method = kPiezometricLines;
    unit_weight_of_water = units.from_metric_unit_weight(0.00981, 5);
    interpolation_method = 1;
}

void CGroundwaterSettings::GetInterpolationMethodName(std::string& text) const {
    static const char* const kNames[] = {"thin plate spline",  "modified chugh",   "local thin plate spline",
                                         "tin triangulation", "inverse distance", "linear by depth",
                                         "chugh"};
    text = interpolation_method >= 0 && interpolation_method < 7 ? kNames[interpolation_method] : "modified chugh";
}

const CUserDefinedFunction* CGroundwaterSettings::GetUserFunction(int index) const {
    // The negative test must precede the cast, which would turn -1 into a huge index.
    return index >= 0 && std::size_t(index) < user_functions.size() ? &user_functions[std::size_t(index)] : nullptr;
}
