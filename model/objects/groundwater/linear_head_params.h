#pragma once

#include <cstdint>
#include <vector>

#include "mesh/generator/staged_values.h"

// The values of the "Linearly Varied Total Head" dialog, which the document
// keeps for the next use and the total-head tool reads: heads at the start
// and the end of the stretch (model head units), once or per stage.
struct CLinearHeadParams {
    double start_head = 0.0;
    double end_head = 0.0;
    // Set for "&Vertical Distance", clear for "&Distance on Boundary".
    std::uint8_t vary_by_vertical_distance = 1;
    // "&Stage Total Heads": the per-stage heads below apply.
    std::uint8_t staged = 0;
    std::vector<double> start_heads = std::vector<double>(kStageCount, 0.0);
    std::vector<double> end_heads = std::vector<double>(kStageCount, 0.0);
};
