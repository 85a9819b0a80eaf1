#pragma once

#include "framework/core/dpoint.h"
#include "model/objects/settings/loading_settings.h"
#include "model/objects/settings/material_properties.h"

class QXMesh;
class CModelData;

// The initial stresses of the stage blocks: compression negative.
struct CFieldStress {
    double sxx = 0.0, syy = 0.0, sxy = 0.0, szz = 0.0;
};

// A constant field stress rotated by twice its angle in plane strain; in an
// axisymmetric model sigma 1 and 3 are the horizontal and vertical stresses
// and szz is sxx.
CFieldStress ConstantFieldStress(const CConstantFieldStress& field, bool axisymmetric);
// The gravity stress under the vertical stress sv with the pore pressure u;
// the ratios act on the effective stress when effective is set.
CFieldStress GravityStress(const CGravityFieldStress& field, double sv, double u, bool effective);
// All four components, or in an axisymmetric model sxx and syy only (szz
// keeps the unscaled sxx).
void ScaleStress4(CFieldStress& s, double factor, bool axisymmetric);
// sxx, syy and szz.
void ScaleStress3(CFieldStress& s, double factor);
// The weight of the column above the point through the mesh's boundaries:
// the unit weight times the height of each interval whose material carries
// body force.
double ColumnWeightAbove(const QXMesh& mesh, const CModelData& data, const DPoint& point, int stage);
// The factor of the stress or body force of a material at a stage under the
// load split: the material's own split where it applies, else the model's.
// changed: the first stage, or the element's material differs from the
// stage before. False when nothing is to be written.
bool GetStageStressFactor(bool changed, int stage, const CMaterialProperties& material,
                          const CLoadingSettings& loading, bool accumulate, bool for_body, bool for_stress,
                          double& factor);
