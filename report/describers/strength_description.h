#pragma once

#include "framework/core/dpoint.h"

class CDescriptionText;
class CMaterialProperties;
struct CMaterialStageFactors;
class CProjectSettings;
class GKT_Units;

// The strength group of a material's description: the failure criterion's
// lines, the unsaturated strength of a finite-element groundwater model, and
// the datum-dependent modulus, cohesion and friction angle blocks (their
// values at the point's elevation when a point is given).
void AppendStrengthLines(CDescriptionText& out, const CProjectSettings& settings, const CMaterialProperties& material,
                         const GKT_Units& units, const CMaterialStageFactors& in_force,
                         const CMaterialStageFactors& reference, const DPoint* point);
