#pragma once

#include <vector>

#include "framework/core/dpoint.h"
#include "mesh/generator/mesh.h"
#include "mesh/generator/mesh_options.h"

namespace mesh_checks {

// A 10 x 10 model crossed at y = 5 by an open joint, every boundary divided
// at a spacing of 1, meshed with the graded mesh and split along the joint.
struct JointCrossedSquare {
    QXMesh mesh;
    bool made = false;
    JointCrossedSquare() {
        std::vector<DPoint> ring, joint;
        for (int k = 0; k < 10; ++k) ring.push_back({double(k), 0});
        for (int k = 0; k < 10; ++k) ring.push_back({10, double(k)});
        for (int k = 0; k < 10; ++k) ring.push_back({10 - double(k), 10});
        for (int k = 0; k < 10; ++k) ring.push_back({0, 10 - double(k)});
        for (int k = 0; k <= 10; ++k) joint.push_back({double(k), 5});
        mesh.SetExternalBoundaryPoints(ring, false);
        mesh.AddInternalBoundaryPoints(joint, kLineKindJointOpen);
        made = mesh.GenerateMesh(kMeshTypeGraded, 0, 1.0, false) && mesh.GetJointElementCount() > 0;
    }
};

}  // namespace mesh_checks
