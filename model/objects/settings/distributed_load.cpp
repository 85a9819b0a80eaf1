/*
 * Turns a distributed load's settings into a direction on a boundary segment, moves the load to
 * and from a keyed file section, and describes it in text. The type code steers the direction and
 * is translated by two name tables, one for files and one for display. The per-stage vectors are
 * sized to kStageCount by the constructor and again on reading, whatever the model's own stage
 * count, and the description picks its values from them by stage.
 */
#include "model/objects/settings/distributed_load.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <type_traits>

#include "framework/core/file_section.h"
#include "framework/core/formatting.h"
#include "framework/core/name_code_table.h"
#include "framework/core/units.h"

namespace {

constexpr double kDegreesToRadians = 0.017453292519943295;
// Below this a segment has no direction to normalise.
constexpr double kSmallestNormalFloat = 1.1754943508222875e-38;

// Rounds to nine decimals so that trigonometric residue vanishes: the cosine of 90 degrees, about
// 6e-17, becomes exactly 0.
double RoundToNano(double v) { return std::floor(v * 1e9 + 0.5) * 1e-9; }

// A global angle is left out, so flip_angle has no effect on it; such a load is reversed by adding
// 180 degrees to its angle.
bool FlipApplies(int type) {
    return type == CDistributedLoad::kNormal || type == CDistributedLoad::kVertical ||
           type == CDistributedLoad::kHorizontal || type == CDistributedLoad::kLocalAngle;
}

// The lower limit of 1 matters to TransferPerStage, which reads entry n - 1 after the loop.
int ClampedStageCount(int n) { return std::clamp(n, 1, int(CDistributedLoad::kStageCount)); }

// One value per stage, named "1" to "n", in its own sub-section. On reading a
// present sub-section starts from the reset value, needs every one of the n
// entries, and carries entry n on to the last stage; a missing one leaves
// the values as they were.
template <class T>
void TransferPerStage(GKT_FileSection& section, const char* name, std::vector<T>& values, int n, T reset) {
    GKT_FileSubSection sub(section, name);
    if (!sub.begin()) return;
    if (sub.is_reading()) values.assign(CDistributedLoad::kStageCount, reset);
    for (int i = 0; i < n; ++i) {
        if constexpr (std::is_same_v<T, double>)
            sub.exchange_double(std::to_string(i + 1), values[std::size_t(i)], true);
        else
            sub.exchange_bool(std::to_string(i + 1), values[std::size_t(i)], true);
    }
    // With n = 3 and entries 1, 0.5 and 0.2, stage 4 and those after it get 0.2, so a stage added
    // later goes on with the last value read.
    if (sub.is_reading()) std::fill(values.begin() + n, values.end(), values[std::size_t(n - 1)]);
    sub.end();
}

// The position of a name is its type code, so both lists below must keep the same order.
GKT_NameCodeTable MakeTable(const char* const (&names)[6]) {
    GKT_NameCodeTable table;
    for (int code = 0; code < 6; ++code) table.add(code, names[code], code == 0);
    return table;
}

}  // namespace

CDistributedLoad::CDistributedLoad()
    : stage_factors(kStageCount, 1.0),
      stage_factors_end2(kStageCount, 1.0),
      total_head_by_stage(kStageCount, 0.0),
      apply_total_head_by_stage(kStageCount, 1) {}

const GKT_NameCodeTable& CDistributedLoad::FileKeywords() {
    // These words are what the file holds: changing one stops existing files from matching, while
    // the display names can change freely.
    static const GKT_NameCodeTable table =
        MakeTable({"none", "normal", "vertical", "horizontal", "global angle", "local angle"});
    return table;
}

const GKT_NameCodeTable& CDistributedLoad::DisplayNames() {
    static const GKT_NameCodeTable table = MakeTable(
        {"None", "Normal to boundary", "Vertical", "Horizontal", "Angle from horizontal", "Angle to boundary"});
    return table;
}

// The order of p and q matters for the normal and the local angle: swapping them reverses the
// result. Vertical, horizontal and global-angle loads ignore the points.
DPoint CDistributedLoad::GetUnitDirection(const DPoint& p, const DPoint& q) const {
    DPoint d;
    switch (type) {
    case kVertical: d = {0.0, 1.0}; break;
    case kHorizontal: d = {-1.0, 0.0}; break;
    case kGlobalAngle: {
        const double a = angle * kDegreesToRadians;
        // The minus signs make angle 0 point to -x, like an unflipped horizontal load, and angle
        // 90 point to -y, against an unflipped vertical one.
        d = {-std::cos(a), -std::sin(a)};
        break;
    }
    case kLocalAngle: {
        // Measured from the direction q to p: for p (0,0) and q (1,0) that is 180 degrees, so an
        // angle of 90 gives (0,-1), the same as the normal.
        const double a = std::atan2(p.y - q.y, p.x - q.x) + angle * kDegreesToRadians;
        d = {std::cos(a), std::sin(a)};
        break;
    }
    default: {
        // The right-hand normal of the segment.
        double dx = q.x - p.x, dy = q.y - p.y;
        const double length = std::hypot(dx, dy);
        // Coincident points skip the division, which would give NaN, and end as (0,0); callers
        // can't count on unit length there.
        if (length > kSmallestNormalFloat) {
            dx /= length;
            dy /= length;
        }
        d = {dy, -dx};
        break;
    }
    }
    if (flip_angle && FlipApplies(type)) d = {-d.x, -d.y};
    return {RoundToNano(d.x), RoundToNano(d.y)};
}

// One routine serves both directions, so the order and the names of the entries can't drift apart
// between writing and reading.
void CDistributedLoad::TransferKeyed(GKT_FileSection& section, int stage_count) {
    const int n = ClampedStageCount(stage_count);
    const bool reading = section.is_reading();
    // Read into a copy: a refused record leaves this one as it was.
    CDistributedLoad r = *this;
    // The former setting is kept and put back on both ways out, the exception path included,
    // because the section belongs to the caller.
    const bool optional = section.set_optional(true);
    try {
        std::string keyword = FileKeywords().name_of(r.type);
        if (section.exchange_quoted_string("type", keyword, true) && reading)
            r.type = FileKeywords().code_of(keyword, true);
        section.exchange_bool("triangular", r.triangular, true);
        section.exchange_double("angle", r.angle, true);
        section.exchange_bool("flip angle", r.flip_angle, true);
        section.exchange_double("magnitude1", r.magnitude1, true);
        section.exchange_double("magnitude2", r.magnitude2, true);
        section.exchange_bool("is staged", r.is_staged, true);
        section.exchange_bool("is_groundwater", r.is_groundwater, true);
        section.exchange_double("totalhead1", r.total_head, true);
        // The stage values are written whether they are used or not, so that
        // a load staged again has the values the user gave it; a file that
        // leaves them out of an unstaged load has factors of one.
        if (reading && !r.is_staged) {
            // Has to stand after "is staged" is read and before the sub-sections, whose values
            // replace these ones when they are present.
            r.stage_factors.assign(kStageCount, 1.0);
            r.stage_factors_end2.assign(kStageCount, 1.0);
        }
        TransferPerStage(section, "total head", r.total_head_by_stage, n, 0.0);
        TransferPerStage(section, "apply total head", r.apply_total_head_by_stage, n, std::uint8_t(1));
        TransferPerStage(section, "stage factors", r.stage_factors, n, 1.0);
        section.exchange_bool("stage factors on second end", r.stage_factors_on_second_end, true);
        TransferPerStage(section, "stage factors on end #2", r.stage_factors_end2, n, 1.0);
    } catch (...) {
        section.set_optional(optional);
        throw;
    }
    section.set_optional(optional);
    if (reading) *this = std::move(r);
}

std::string CDistributedLoad::Describe(const GKT_Units& units, int stage) const {
    // An out-of-range stage is described as the nearest valid one, which keeps the vector lookups
    // below in range.
    const std::size_t s = std::size_t(std::clamp(stage, 0, kStageCount - 1));
    const auto number = [](double v) { return FormatNumber(v, -1, false); };
    std::string text;
    if (!is_groundwater) {
        text += "\nDistribution: ";
        text += triangular ? "Triangular" : "Uniform";
        text += "\nOrientation: " + DisplayNames().name_of(type);
        if (type == kGlobalAngle || type == kLocalAngle) text += " " + number(angle) + "\xC2\xB0";
    }
    if (is_staged)
        text += is_groundwater ? "\nTotal Head is staged" : "\nStage factors are applied";
    else if (!is_groundwater)
        text += "\nNo stage factors";
    text += "\nMagnitude";
    if (is_staged) text += "  (at this stage)";
    text += " :";
    if (is_groundwater) {
        text += "\n   Total head:  ";
        // In a staged load whose total head is not applied at this stage, the label stays without
        // a number.
        if (!is_staged || apply_total_head_by_stage[s])
            text += number(is_staged ? total_head_by_stage[s] : total_head) + "   (" +
                    units.length_label(kUnitSymbol) + ")";
        return text;
    }
    const std::string unit = "   (" + units.force_label(kUnitSymbol) + "/" + units.area_label(kUnitSymbol) + ")";
    const double f = is_staged ? stage_factors[s] : 1.0;
    if (triangular) {
        // Without factors of its own the second end follows the first: magnitudes 10 and 20 with a
        // factor of 0.5 show 5 and 10; with a second-end factor of 0.25 they show 5 and 5.
        const double f2 = is_staged && stage_factors_on_second_end ? stage_factors_end2[s] : f;
        text += "\n   at start:  " + number(f * magnitude1) + unit;
        text += "\n   at   end:  " + number(f2 * magnitude2) + unit;
    } else {
        // A uniform load is described by magnitude1 alone; magnitude2 and the second-end factors
        // are ignored.
        text += "\n   at both ends:  " + number(f * magnitude1) + unit;
    }
    return text;
}
