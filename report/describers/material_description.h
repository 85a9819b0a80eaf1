#pragma once

#include <string>

#include "framework/core/dpoint.h"

class CMaterialProperties;
class CProjectSettings;
class GKT_Units;

// The groups of a material's description, as bits.
enum : int { kDescribeLoadingAndElastic = 1, kDescribeStrength = 2, kDescribeGroundwater = 4, kDescribeAll = 7 };

// A material's properties, one line per value, for the groups asked for: the
// initial loading and elasticity, the strength (at the point's elevation when
// a point is given) and the groundwater values of the settings' method. A
// groundwater-only model (stress analysis off, finite-element groundwater)
// shows only its groundwater values. Stage -1: the base values; 305 or more,
// or no material: the empty text. Lines whose factor changed against the
// reference (see CPropertyDescriber) are also collected in changed. The two
// reduction values do not change the text.
std::string DescribeMaterialProperties(const CProjectSettings& settings, const CMaterialProperties* material,
                                       const GKT_Units& units, int stage, std::string* changed, bool compare_with_base,
                                       int groups, const DPoint* point, double reduction_factor,
                                       double reduction_stress);
