#pragma once

#include "mesh/generator/staged_values.h"

// One spring on a mesh node: stiffnesses and forces in the model's units,
// present from the install stage up to the stage before the remove stage.
struct CMeshSpring {
    int node = -1;
    int id = -1;
    double kx = 0.0;
    double ky = 0.0;
    double fx = 0.0;
    double fy = 0.0;
    int install_stage = 0;
    // The first stage without the spring; kStageCount when it stays.
    int remove_stage = kStageCount;
    // The element number the project-file writer gives it; -1 until then.
    int number = -1;
};

// A node's force at one stage, or its change over the stage before.
struct CStageNodalLoad {
    int node = -1;
    double fx = 0.0;
    double fy = 0.0;
};
