/*
 * Turns an interpolator's data points into a triangle mesh with the values on its nodes, and
 * passes the generator's progress to the owner when there is one.
 */
#include "model/meshes/tin_mesh.h"

#include "model/meshes/pore_pressure_interpolator.h"

void CTinMesh::ProgressText(const std::string& text) {
    if (owner_ != nullptr) owner_->OnProgressText(text);
}

void CTinMesh::ProgressStep(int, int) {
    if (owner_ != nullptr) owner_->OnProgressStep();
}

void CTinMesh::ProgressEnd() {
    if (owner_ != nullptr) owner_->OnProgressDone();
}

int CTinMesh::Generate(const std::vector<DPoint>& hull, const std::vector<double>& hull_values,
                       const std::vector<DPoint>& inner, const std::vector<double>& inner_values) {
    SetExternalBoundaryWithValues(hull, hull_values);
    // Fewer than three nodes enclose no area; this returns before any inner point is added.
    if (GetExternalNodeCount() < 3) return 0;
    for (std::size_t i = 0; i < inner.size() && i < inner_values.size(); ++i) {
        // A boundary node is one the smoothing leaves where it is: the data
        // points must stay at their places.
        const int node = MeshGuardAllocation([&] { return AddNode(inner[i].x, inner[i].y, true, false); });
        // A negative index is no node, so that point's value is left out.
        if (node >= 0) GetNode(node)->value = inner_values[i];
    }
    if (!GenerateMesh(kMeshTypeNone, 0, 0.0, false)) return 0;
    return BuildElementArray();
}
