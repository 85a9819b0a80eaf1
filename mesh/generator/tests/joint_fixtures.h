#pragma once

#include <vector>

#include "framework/core/dpoint.h"
#include "mesh/generator/mesh.h"
#include "mesh/generator/mesh_options.h"

namespace mesh_checks {

// The 10 x 10 square counter-clockwise from the origin, every side divided at a spacing of 1.
inline std::vector<DPoint> SquareOutline() {
    std::vector<DPoint> ring;
    for (int i = 0; i < 10; ++i) ring.push_back({double(i), 0});
    for (int i = 0; i < 10; ++i) ring.push_back({10, double(i)});
    for (int i = 10; i > 0; --i) ring.push_back({double(i), 10});
    for (int i = 10; i > 0; --i) ring.push_back({0, double(i)});
    return ring;
}

// A 10 x 10 model crossed at y = 5 by an open joint, every boundary divided
// at a spacing of 1, meshed with the graded mesh and split along the joint.
struct JointCrossedSquare {
    QXMesh mesh;
    bool made = false;
    JointCrossedSquare() {
        std::vector<DPoint> joint;
        for (int k = 0; k <= 10; ++k) joint.push_back({double(k), 5});
        mesh.SetExternalBoundaryPoints(SquareOutline(), false);
        mesh.AddInternalBoundaryPoints(joint, kLineKindJointOpen);
        made = mesh.GenerateMesh(kMeshTypeGraded, 0, 1.0, false) && mesh.GetJointElementCount() > 0;
    }
};

}  // namespace mesh_checks
