#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/core/dpoint.h"

class GKT_FileSection;
class GKT_NameCodeTable;
class GKT_Units;

// The value of one distributed load, the load a traction group puts on its
// boundary segments: a mechanical surface load (uniform or triangular, with an
// orientation and optional stage factors) or a ponded-water load given by a
// total head (optionally per stage). Magnitudes are force per area and heads
// lengths, in the document's units. A plain value, copied whole.
class CDistributedLoad {
public:
    // The orientation codes; they are stored in files as keywords.
    enum : int {
        kNone = 0,
        kNormal = 1,
        kVertical = 2,
        kHorizontal = 3,
        kGlobalAngle = 4,  // degrees from horizontal
        kLocalAngle = 5,   // degrees from the boundary
    };
    enum : int { kStageCount = 305 };

    CDistributedLoad();

    bool operator==(const CDistributedLoad&) const = default;

    // The unit direction the load gives the segment from p to q, each
    // component a multiple of 1e-9.
    DPoint GetUnitDirection(const DPoint& p, const DPoint& q) const;

    // The keyed record with n stages. Reading: a missing value keeps the
    // record's own, a value that does not parse raises the section's error,
    // and the record is left as it was when anything is refused.
    void TransferKeyed(GKT_FileSection& section, int stage_count);

    // The data-tip lines of the load in the stage (0-based).
    std::string Describe(const GKT_Units& units, int stage) const;

    // "none", "normal", "vertical", "horizontal", "global angle", "local angle".
    static const GKT_NameCodeTable& FileKeywords();
    // "None", "Normal to boundary", ... as the load dialogs list them.
    static const GKT_NameCodeTable& DisplayNames();

    int type = kNone;
    // 0: magnitude 1 along the whole group; 1: linear from magnitude 1 at the
    // group's start to magnitude 2 at its end.
    std::uint8_t triangular = 0;
    std::uint8_t is_groundwater = 0;
    double angle = 0.0;
    // Reverses the normal, vertical, horizontal and local-angle directions.
    std::uint8_t flip_angle = 0;
    double magnitude1 = 0.0;
    double magnitude2 = 0.0;
    // The head of an unstaged groundwater load.
    double total_head = 0.0;
    std::uint8_t is_staged = 0;
    // A staged triangular load has factors of its own for magnitude 2.
    std::uint8_t stage_factors_on_second_end = 0;
    std::vector<double> stage_factors;
    std::vector<double> stage_factors_end2;
    std::vector<double> total_head_by_stage;
    // 0: no water load in that stage.
    std::vector<std::uint8_t> apply_total_head_by_stage;
};
