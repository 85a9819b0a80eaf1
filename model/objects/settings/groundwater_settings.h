#pragma once

#include <string>
#include <vector>

#include "model/objects/settings/piezo_number_pool.h"
#include "model/objects/settings/user_defined_function.h"

class GKT_Units;

// The groundwater settings; the pool hands out the piezometric line numbers.
class CGroundwaterSettings : public CPiezoNumberPool {
public:
    enum : int {
        kPiezometricLines = 0,
        kTotalHeadGrid = 2,
        kPressureHeadGrid = 3,
        kPorePressureGrid = 4,
        kFiniteElement = 5,
    };

    CGroundwaterSettings();

    bool operator==(const CGroundwaterSettings&) const = default;

    // Every field but the user-defined functions back to its default in the
    // unit system; the numbers in use stay.
    void ApplyUnitDefaults(const GKT_Units& units);
    // The name of the pore-pressure interpolation method, as the project
    // file writes it; "modified chugh" for any code it does not know.
    void GetInterpolationMethodName(std::string& text) const;
    // The permeability function of an index; null outside the table.
    const CUserDefinedFunction* GetUserFunction(int index) const;

    // The user-defined permeability functions, by index.
    std::vector<CUserDefinedFunction> user_functions;
    // With the finite-element method: 1 the stress analysis runs with the
    // groundwater analysis, 0 the groundwater analysis alone.
    int stress_with_groundwater = 1;
    int iterations = 500;
    double tolerance = 1e-6;
    int method = kPiezometricLines;
    double unit_weight_of_water = 0.0;  // unit weight
    int interpolation_method = 1;
};
