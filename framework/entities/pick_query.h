#pragma once

#include "framework/core/dpoint.h"
#include "plat/types.h"

class CEntity;
class GKT_ViewMapper;

// The snapping question for one mouse position, built on the stack for one
// event. The snapping fills its candidates: reference points for horizontal
// and vertical alignment.
class GKT_PickQuery {
public:
    static constexpr int kDefaultMode = 35;
    static constexpr int kCandidateSlots = 20;
    // One slot fewer than there are: the last slot is never filled.
    static constexpr int kMaxCandidates = 19;

    GKT_PickQuery(GKT_ViewMapper* mapper, int device_x, int device_y);

    void reset();

    // Accepts 29, 30, 31, 33, 34 and 35; anything else (32 included) is refused.
    void set_mode(int mode);
    int get_mode() const { return mode_; }
    static bool is_valid_mode(int mode);

    void set_show_marker(bool flag) { show_marker_ = flag; }
    bool get_show_marker() const { return show_marker_; }
    void set_all_entities(bool flag) { all_entities_ = flag; }
    bool get_all_entities() const { return all_entities_; }
    void set_include_anchors(bool flag) { include_anchors_ = flag; }
    bool get_include_anchors() const { return include_anchors_; }

    // The flag makes the snapping round coordinates; the limit is kept with it
    // and not consulted.
    void set_distance_limit(bool flag, double limit);
    bool has_distance_limit() const { return round_; }
    double get_distance_limit() const { return limit_; }

    plat::Point get_device_point() const { return device_; }
    GKT_ViewMapper* get_mapper() const { return mapper_; }

    // The entities that the snapping ignores (null for none).
    void set_excluded_entities(CEntity* first, CEntity* second);
    // i 0 or 1; null for any other index.
    CEntity* get_excluded_entity(int i = 0) const;

    // Ignored once kMaxCandidates are held.
    void add_candidate(const DPoint& point);
    int get_candidate_count() const { return count_; }
    // The undefined point (largest double twice) outside 0 .. count - 1.
    DPoint get_candidate(int i) const;

    // Rounds the chosen coordinates to three decimals while one pixel is at
    // least a thousandth of a unit wide, to four while it is at least a
    // ten-thousandth, and leaves them otherwise. Nothing without a mapper.
    void round_point(DPoint& point, bool round_x, bool round_y) const;
    // The same rule on a given pixel width.
    static void round_point_for_pixel(DPoint& point, bool round_x, bool round_y, double pixel_width);

private:
    bool include_anchors_ = false;
    bool all_entities_ = false;
    bool show_marker_ = false;
    int mode_ = kDefaultMode;
    GKT_ViewMapper* mapper_;
    CEntity* excluded_[2] = {nullptr, nullptr};
    plat::Point device_;
    DPoint candidates_[kCandidateSlots];
    int count_ = 0;
    bool round_ = false;
    double limit_ = 1000.0;
};
