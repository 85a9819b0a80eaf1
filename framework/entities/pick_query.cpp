/*
 * Holds the settings and results of one snapping query at a mouse position: the mode, the entities
 * to skip and the reference points gathered for alignment. The settings are made after
 * construction, the snapping then adds candidates that are read back by index, and coordinates can
 * be rounded to suit the mapper's current pixel width.
 */
#include "framework/entities/pick_query.h"

#include <cfloat>
#include <cmath>

#include "framework/entities/view_mapper.h"

GKT_PickQuery::GKT_PickQuery(GKT_ViewMapper* mapper, int device_x, int device_y)
    : mapper_(mapper), device_{device_x, device_y} {
    for (DPoint& c : candidates_) c = {0.0, 0.0};
    reset();
}

// Returns the settings to their defaults but keeps the mapper and the device point. Old candidates
// stay in their slots; the count of 0 is what puts them out of reach of get_candidate.
void GKT_PickQuery::reset() {
    mode_ = kDefaultMode;
    excluded_[0] = excluded_[1] = nullptr;
    count_ = 0;
    round_ = false;
    limit_ = 1000.0;
    show_marker_ = false;
    all_entities_ = false;
    include_anchors_ = false;
}

bool GKT_PickQuery::is_valid_mode(int mode) {
    switch (mode) {
        case 29: case 30: case 31: case 33: case 34: case 35: return true;
        default: return false;
    }
}

void GKT_PickQuery::set_mode(int mode) {
    if (is_valid_mode(mode)) mode_ = mode;
}

void GKT_PickQuery::set_distance_limit(bool flag, double limit) {
    round_ = flag;
    limit_ = limit;
}

void GKT_PickQuery::set_excluded_entities(CEntity* first, CEntity* second) {
    excluded_[0] = first;
    excluded_[1] = second;
}

CEntity* GKT_PickQuery::get_excluded_entity(int i) const {
    return i == 0 || i == 1 ? excluded_[i] : nullptr;
}

void GKT_PickQuery::add_candidate(const DPoint& point) {
    if (count_ >= kMaxCandidates) return;
    candidates_[count_++] = point;
}

DPoint GKT_PickQuery::get_candidate(int i) const {
    if (i < 0 || i >= count_) return {DBL_MAX, DBL_MAX};
    return candidates_[i];
}

// With a pixel 0.01 wide, 2.34567 becomes floor(2345.67 + 0.5) * 0.001 = 2.346. Halves go towards
// positive infinity, for negative values too.
void GKT_PickQuery::round_point_for_pixel(DPoint& point, bool round_x, bool round_y,
                                          double pixel_width) {
    double scale;
    double step;
    if (pixel_width >= 0.001) {
        scale = 1000.0;
        step = 0.001;
    } else if (pixel_width >= 0.0001) {
        scale = 10000.0;
        step = 0.0001;
    } else {
        return;
    }
    // A value this large has no decimals left to round; the undefined point stays undefined.
    const auto round = [&](double& v) {
        if (std::fabs(v) * scale < 4.5e15) v = std::floor(v * scale + 0.5) * step;
    };
    if (round_x) round(point.x);
    if (round_y) round(point.y);
}

void GKT_PickQuery::round_point(DPoint& point, bool round_x, bool round_y) const {
    if (!mapper_) return;
    round_point_for_pixel(point, round_x, round_y, mapper_->pixels_to_world_x(1));
}
