#pragma once

#include <string>
#include <vector>

#include "framework/core/dpoint.h"
#include "mesh/generator/mesh.h"

class CPorePressureInterpolator;

// The triangulated irregular network of an interpolator's data points: the
// mesh generator's triangulation of the points without interior nodes of its
// own, each node carrying its point's value in its value slot. Its progress
// goes to the owner's hooks.
class CTinMesh : public QXMesh {
public:
    CTinMesh() = default;

    // Not owned; null shows no progress.
    void SetOwner(CPorePressureInterpolator* owner) { owner_ = owner; }
    CPorePressureInterpolator* GetOwner() const { return owner_; }

    void ProgressText(const std::string& text) override;
    void ProgressStep(int unused1, int unused2) override;
    void ProgressEnd() override;

    // The hull (closed, counter-clockwise, without a repeated first point)
    // becomes the external boundary with its values; every inner point a
    // node with its value that the triangulation keeps where it is. The
    // number of triangles, 0 when the generator refused. A failed allocation
    // raises CMeshException.
    int Generate(const std::vector<DPoint>& hull, const std::vector<double>& hull_values,
                 const std::vector<DPoint>& inner, const std::vector<double>& inner_values);

private:
    CPorePressureInterpolator* owner_ = nullptr;
};
