#pragma once

#include <vector>

#include "framework/core/dpoint.h"
#include "mesh/generator/mesh.h"
#include "mesh/generator/mesh_options.h"
#include "mesh/generator/tests/joint_fixtures.h"

namespace model_mesh_test {

// The 10 x 10 square with an open joint across it at y = 5, which splits the
// nodes on it into coincident copies; false when it does not mesh.
inline bool MeshJointedSquare(QXMesh& mesh) {
    std::vector<DPoint> joint;
    for (int k = 0; k <= 10; ++k) joint.push_back({double(k), 5});
    mesh.SetExternalBoundaryPoints(mesh_checks::SquareOutline(), false);
    mesh.AddInternalBoundaryPoints(joint, kLineKindJointOpen);
    return mesh.GenerateMesh(kMeshTypeGraded, 0, 1.0, false);
}

}  // namespace model_mesh_test
