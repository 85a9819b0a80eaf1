#pragma once

#include <vector>

#include "model/objects/settings/user_defined_function.h"

class CHydraulicProperty;

// The modeler's own evaluation of the built-in permeability models, for the
// plots of the hydraulic dialog only: the solver evaluates them itself.

// The permeability at matric suction psi (pressure units) of a built-in model
// with saturated permeability Ks and shape parameters p1..p3; gamma_w turns a
// suction into a head. 0 for a user-defined or unknown model, and where the
// parameters leave the formula undefined (never an exception, never NaN).
double ComputePermeability(double psi, int model, double Ks, double p1, double p2, double p3, double gammaW);

// The model's shape parameters: A, B, C; alpha, n, effective m; lambda,
// bubbling pressure; Gardner a, n; 0 for what a model lacks.
void GetHydraulicModelParameters(const CHydraulicProperty& record, double& p1, double& p2, double& p3);

// Appends 50 points of the record's curve from suction 0 over a tidied range
// of headRange * gammaW.
void SamplePermeabilityCurve(std::vector<CUserDefinedFunction::Point>& out, const CHydraulicProperty& record,
                             double headRange, double gammaW);
