#pragma once

#include <array>
#include <cstdint>

#include "mesh/generator/staged_values.h"

// An applied moment at a node where liners meet the boundary, optionally
// scaled stage by stage. A node holds at most one moment and never both a
// moment and a hinge.
struct CLinerMoment {
    CLinerMoment() { factors.fill(1.0); }

    int node = -1;
    // In the model's units.
    double moment = 0.0;
    // The factors apply.
    std::uint8_t staged = 0;
    std::array<double, kStageCount> factors;
};

// A moment release at a node, existing from the install stage on and, when
// removed, up to the stage before the remove stage.
struct CLinerHinge {
    int node = -1;
    std::uint8_t is_removed = 0;
    int install_stage = 0;
    int remove_stage = -1;
};
