/*
 * Keeps the settings that steer the pointer (snap, ortho, tracking, grid, data tips), stores them
 * in the registry, and works out which point the pointer snaps to. snap_point searches through
 * nearest_entity_point, which weighs the entities against the reference lines, then tries
 * alignment and the grid, and leaves a marker for draw_snap_marker to paint. osnap_hover collects
 * new reference lines under the pointer, and guide_lines_at returns those to show there. The
 * searches read shared state, namely near_box_, segment_snapping_ and the enabled flag of the
 * reference lines, so callers set these around a search and put them back.
 */
#include "framework/cad/drawing/entity_manager.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "framework/core/geometry.h"
#include "framework/core/registry.h"
#include "framework/entities/entity_filter.h"
#include "framework/entities/pick_query.h"
#include "framework/entities/view_mapper.h"
#include "plat/gdi.h"
#include "plat/registry_store.h"
#include "plat/window.h"

namespace {

constexpr const char* kDataTipValueName = "DataTipState";

// Squares are enough for comparing distances. An undefined point is infinitely far away, so it
// loses every strict less-than test, also against another undefined point.
double squared_distance(const DPoint& a, const DPoint& b) {
    if (IsUndefinedPoint(a) || IsUndefinedPoint(b)) return INFINITY;
    const double dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// An unknown action yields false and so switches the option off rather than leaving it alone.
bool flag_for(int action, bool current) {
    switch (action) {
    case kActionOn:
        return true;
    case kActionOff:
        return false;
    case kActionToggle:
        return !current;
    default:
        return false;
    }
}

// Entities whose nearest points lie in their box; others are always asked.
bool outside_near_box(const CEntity& e, const GKT_EntityManager::NearBox& box) {
    const int extents_class = e.get_extents_class();
    if ((extents_class != kExtentsXY && extents_class != kExtentsXY2) || e.has_undefined_extents()) return false;
    // The comparisons are strict, so an entity whose box just touches the near box is still asked
    // for its nearest point.
    return e.get_left() > box.right || e.get_right() < box.left || e.get_bottom() > box.top ||
           e.get_top() < box.bottom;
}

// Sets a pointer for the length of a scope.
template <typename T>
class PointerScope {
public:
    // The old pointer is kept before it is overwritten. The value has to outlive the scope,
    // because the target refers to it without copying.
    PointerScope(const T*& target, const T* value) : target_(target), previous_(target) { target_ = value; }
    ~PointerScope() { target_ = previous_; }
    PointerScope(const PointerScope&) = delete;
    PointerScope& operator=(const PointerScope&) = delete;

private:
    const T*& target_;
    const T* previous_;
};

}  // namespace

// Options

void GKT_EntityManager::set_option(int option, int action, bool save) {
    // Snap and grid go through their own setters to get the side effects there, such as clearing
    // the marker. The grid setter is told not to save, since saving happens once at the end.
    switch (option) {
    case kOptionSnap:
        if (action == kActionOn)
            set_snap_mode(kSnapOn);
        else if (action == kActionOff)
            set_snap_mode(kSnapOff);
        else if (action == kActionToggle)
            set_snap_mode(kSnapCycle);
        break;
    case kOptionOrtho:
        ortho_ = flag_for(action, ortho_);
        break;
    case kOptionTracking:
        tracking_ = flag_for(action, tracking_);
        // The reference lines are on exactly when tracking is, as far as this option sets them;
        // set_reference_lines_enabled can change them on their own.
        reference_lines_.set_enabled(tracking_);
        // Switching off also discards the marker and the lines collected so far, so a later switch
        // on starts empty.
        if (!tracking_) {
            reset_snap_state();
            notify_changed(nullptr);
        }
        break;
    case kOptionGrid:
        if (action == kActionOn)
            set_grid(kGridShown, false);
        else if (action == kActionOff)
            set_grid(kGridHidden, false);
        else if (action == kActionToggle)
            set_grid(kGridToggle, false);
        break;
    default:
        break;
    }
    // Has to follow the change, because save_option reads the new value back from the members.
    if (save) save_option(option);
}

bool GKT_EntityManager::get_option(int option) const {
    switch (option) {
    case kOptionSnap:
        // kSnapOff30 and kSnapOff31 count as off here. They are therefore saved as 0 and come back
        // from the registry as kSnapOff.
        return snap_mode_ == kSnapOn;
    case kOptionOrtho:
        return ortho_;
    case kOptionTracking:
        return tracking_;
    case kOptionGrid:
        return grid_.is_enabled();
    default:
        return false;
    }
}

// Shared by saving and loading, so both use the same value name. An empty result means the option
// has no stored value, and the callers then do nothing.
std::string GKT_EntityManager::option_registry_name(int option) {
    switch (option) {
    case kOptionSnap:
        return "db_Snap";
    case kOptionOrtho:
        return "db_Ortho";
    case kOptionTracking:
        return "db_OSnap";
    case kOptionGrid:
        return "db_Grid";
    case kOptionDataTip:
        return kDataTipValueName;
    default:
        return {};
    }
}

// load_options compares against these same words, so a changed or added text has to be entered
// there as well.
std::string GKT_EntityManager::data_tip_mode_text(int mode) {
    switch (mode) {
    case kDataTipDeveloper:
        return "Developer";
    case kDataTipOff:
        return "Off";
    case kDataTipMin:
        return "Min";
    case kDataTipMax:
        return "Max";
    case kDataTipValue:
        return "Value";
    default:
        return {};
    }
}

void GKT_EntityManager::save_option(int option) {
    if (registry_key_.empty() || !registry_store_) return;
    GKT_Registry registry(*registry_store_);
    if (!registry.open_key(registry_key_, true, plat::KEY_ALL_ACCESS)) return;
    // The data-tip mode is stored as a word, the other options as 0 or 1.
    if (option == kOptionDataTip) {
        const std::string text = data_tip_mode_text(data_tip_mode_);
        if (!text.empty()) registry.write_string(kDataTipValueName, text);
        return;
    }
    const std::string name = option_registry_name(option);
    if (name.empty()) return;
    registry.write_int(name, get_option(option) ? 1 : 0);
}

// Applies a stored value through the normal setters with saving off, so that reading does not
// write back. If the key does not exist, the option stays as it is.
void GKT_EntityManager::load_options(int option) {
    if (registry_key_.empty() || !registry_store_) return;
    GKT_Registry registry(*registry_store_);
    if (!registry.key_exists(registry_key_) || !registry.open_key(registry_key_, false, plat::KEY_ALL_ACCESS))
        return;
    if (option == kOptionDataTip) {
        const std::string text = registry.read_string(kDataTipValueName, "");
        // Text that matches none of the words leaves the mode unchanged. A stored "Value" becomes
        // kDataTipMax when that mode is excluded, since set_data_tip_mode would ignore the
        // excluded one.
        int mode = 0;
        if (text == "Off")
            mode = kDataTipOff;
        else if (text == "Min")
            mode = kDataTipMin;
        else if (text == "Max")
            mode = kDataTipMax;
        else if (text == "Developer")
            mode = kDataTipDeveloper;
        else if (text == "Value")
            mode = excluded_data_tip_mode_ == kDataTipValue ? kDataTipMax : kDataTipValue;
        else
            return;
        set_data_tip_mode(mode, false);
        return;
    }
    const std::string name = option_registry_name(option);
    if (name.empty()) return;
    // The present on or off state is the fallback, so a missing entry does not turn an option
    // over.
    const int value = registry.read_int(name, get_option(option) ? 1 : 0);
    set_option(option, value != 0 ? kActionOn : kActionOff, false);
}

void GKT_EntityManager::set_snap_mode(int mode) {
    switch (mode) {
    case kSnapOff:
        // Tested before the mode changes: the marker is cleared on the way from kSnapOn to off.
        if (snap_mode_ == kSnapOn) reset_snap_marker();
        snap_mode_ = kSnapOff;
        break;
    case kSnapOff30:
    case kSnapOff31:
    case kSnapOn:
        snap_mode_ = mode;
        break;
    case kSnapCycle:
        // Without grid_snap_toggle_ the cycle runs kSnapOff, kSnapOff30, kSnapOff31 and back to
        // kSnapOff, and kSnapOn stays put. With it the cycle swaps kSnapOff and kSnapOn, and the
        // two others stay put.
        if (!grid_snap_toggle_) {
            if (snap_mode_ == kSnapOff)
                snap_mode_ = kSnapOff30;
            else if (snap_mode_ == kSnapOff30)
                snap_mode_ = kSnapOff31;
            else if (snap_mode_ == kSnapOff31)
                snap_mode_ = kSnapOff;
        } else if (snap_mode_ == kSnapOff) {
            snap_mode_ = kSnapOn;
        } else if (snap_mode_ == kSnapOn) {
            snap_mode_ = kSnapOff;
            reset_snap_marker();
        }
        break;
    default:
        break;
    }
}

void GKT_EntityManager::set_grid(int code, bool save) {
    // Taken before the switch so that showing a grid already shown sends no notification. An
    // unknown code returns before anything is saved or announced.
    const int before = grid_code();
    switch (code) {
    case kGridShown:
        grid_.set_enabled(true);
        break;
    case kGridHidden:
        grid_.set_enabled(false);
        break;
    case kGridToggle:
        grid_.set_enabled(!grid_.is_enabled());
        break;
    default:
        return;
    }
    if (save) save_option(kOptionGrid);
    // The toggle code equals neither of the codes grid_code returns, so a toggle is announced each
    // time, as it should be: it does change the grid.
    if (code != before) notify_changed(nullptr);
}

int GKT_EntityManager::grid_code() const { return grid_.is_enabled() ? kGridShown : kGridHidden; }

void GKT_EntityManager::get_grid_spacing(double& x, double& y) const {
    x = grid_.get_x_spacing();
    y = grid_.get_y_spacing();
}

void GKT_EntityManager::set_grid_spacing(double x, double y) {
    // Setting equal values returns early, so notify_changed runs for real changes alone. The style
    // and colour setters follow the same rule.
    if (x == grid_.get_x_spacing() && y == grid_.get_y_spacing()) return;
    grid_.set_spacing(x, y);
    notify_changed(nullptr);
}

int GKT_EntityManager::get_grid_style() const { return grid_.get_style(); }

void GKT_EntityManager::set_grid_style(int style) {
    if (style == grid_.get_style()) return;
    grid_.set_style(style);
    notify_changed(nullptr);
}

plat::Colour GKT_EntityManager::get_grid_colour() const { return grid_.get_colour(); }

void GKT_EntityManager::set_grid_colour(plat::Colour colour) {
    if (colour == grid_.get_colour()) return;
    grid_.set_colour(colour);
    notify_changed(nullptr);
}

// Passes on the result of set_enabled, which osnap_hover uses as the value to put back.
bool GKT_EntityManager::set_reference_lines_enabled(bool flag) { return reference_lines_.set_enabled(flag); }

bool GKT_EntityManager::reference_lines_enabled() const { return reference_lines_.is_enabled(); }

// Data-tip modes

int GKT_EntityManager::set_data_tip_mode(int mode, bool save) {
    const int previous = data_tip_mode_;
    // A mode out of range changes and saves nothing. In every case the result is the mode that
    // held before the call.
    if (mode < kDataTipDeveloper || mode > kDataTipValue) return previous;
    if (mode == kDataTipNext) {
        int next = next_data_tip_mode(data_tip_mode_);
        // One more step is enough, as a single mode can be excluded: from kDataTipMin with
        // kDataTipMax excluded the next mode is kDataTipValue. Asking for the excluded mode by
        // name leaves the current one in place.
        if (next == excluded_data_tip_mode_) next = next_data_tip_mode(next);
        data_tip_mode_ = next;
    } else if (mode != excluded_data_tip_mode_) {
        data_tip_mode_ = mode;
    }
    if (save) save_option(kOptionDataTip);
    return previous;
}

// The round is off, min, max, value, then developer if that is allowed, and off again.
// kDataTipDeveloper falls under the default case.
int GKT_EntityManager::next_data_tip_mode(int mode) const {
    switch (mode) {
    case kDataTipOff:
        return kDataTipMin;
    case kDataTipMin:
        return kDataTipMax;
    case kDataTipMax:
        return kDataTipValue;
    case kDataTipValue:
        return developer_tips_allowed_ ? kDataTipDeveloper : kDataTipOff;
    default:
        return kDataTipOff;
    }
}

// Snapping

bool GKT_EntityManager::set_segment_snapping(bool flag) {
    // The old flag is returned so that callers can widen or narrow one search and then restore it.
    const bool previous = segment_snapping_;
    segment_snapping_ = flag;
    return previous;
}

// Rounds each world coordinate to a multiple of its spacing. With spacing 10, 25 gives 20 and 26
// gives 30, while -25 gives -30 because lower means towards minus infinity.
DPoint GKT_EntityManager::grid_node(int device_x, int device_y, GKT_ViewMapper* mapper) const {
    if (!mapper) return UndefinedPoint();
    const DPoint w = mapper->device_to_world(device_x, device_y);
    const auto node = [](double coordinate, double spacing) {
        // A zero, negative, infinite or NaN spacing leaves that coordinate unrounded and avoids a
        // division by zero.
        if (!(spacing > 0.0) || !std::isfinite(spacing)) return coordinate;
        const double v = coordinate / spacing;
        const double lower = std::floor(v);
        // Halfway goes to the lower node.
        return (v - lower <= 0.5 ? lower : lower + 1.0) * spacing;
    };
    return {node(w.x, grid_.get_x_spacing()), node(w.y, grid_.get_y_spacing())};
}

// The point is kept in world coordinates, so the marker follows when the view is zoomed or moved.
// It belongs to one window, and code 0 means there is nothing to draw.
void GKT_EntityManager::set_snap_marker(const DPoint& point, plat::Wnd* window, int code) {
    marker_point_ = point;
    marker_window_ = window;
    marker_code_ = code;
}

void GKT_EntityManager::reset_snap_marker() { set_snap_marker(UndefinedPoint(), nullptr, 0); }

// Also empties the reference lines, which reset_snap_marker leaves alone.
void GKT_EntityManager::reset_snap_state() {
    reset_snap_marker();
    reference_lines_.clear();
}

// Builds the world box round a pointer position that lets a search skip far entities. The mapper
// must not be null; both callers test it first.
GKT_EntityManager::NearBox GKT_EntityManager::near_box_of(GKT_ViewMapper* mapper, plat::Point device) const {
    // Has to exceed the largest distance that still counts as near. Twelve pixels in both axes
    // make a diagonal of about 16.97, so 18 leaves a margin; a wider near distance needs a larger
    // reach.
    constexpr int reach = 18;
    const DPoint a = mapper->device_to_world(device.x - reach, device.y - reach);
    const DPoint b = mapper->device_to_world(device.x + reach, device.y + reach);
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// Keeps two winners in one pass over the entities: the nearest of their points and, with segment
// snapping on, the nearest place on their segments. The result speaks for the first alone, so a
// segment winner can exist although false is returned. Among equal distances the first entity
// wins.
bool GKT_EntityManager::nearest_on_entities(GKT_ViewMapper* mapper, const DPoint& world, bool selected_only, int type,
                                            int group, int draw_order, bool skip_selected, CEntity* excluded,
                                            CEntity* second_excluded, DPoint& best, CEntity*& best_entity,
                                            DPoint& segment_best, CEntity*& segment_entity) const {
    const CEntityTypeTriple triple(draw_order, type, group);
    double best_d = INFINITY, segment_d = INFINITY;
    best = UndefinedPoint();
    segment_best = UndefinedPoint();
    best_entity = nullptr;
    segment_entity = nullptr;
    for (CEntity* e : entities()) {
        if (e == excluded || e == second_excluded) continue;
        // The cheap box test comes before the geometry calls and applies when a caller has set
        // near_box_ for its search.
        if (near_box_ && outside_near_box(*e, *near_box_)) continue;
        const bool selected = e->test_state_flag(kStateSelected);
        if ((selected_only && !selected) || (skip_selected && selected)) continue;
        if (!triple.admits(*e) || !e->is_visible() || !e->is_active()) continue;
        const DPoint p = e->get_nearest_point_in_view(mapper, world.x, world.y);
        // An entity without a nearest point gives an undefined one, whose infinite distance cannot
        // beat the starting value.
        const double d = squared_distance(p, world);
        if (d < best_d) {
            best_d = d;
            best = p;
            best_entity = e;
        }
        if (segment_snapping_) {
            bool at_vertex = false;
            int index = -1;
            const DPoint q = e->get_nearest_on_segments_in_view(mapper, world.x, world.y, at_vertex, index);
            const double dq = squared_distance(q, world);
            if (dq < segment_d) {
                segment_d = dq;
                segment_best = q;
                segment_entity = e;
            }
        }
    }
    return best_entity != nullptr;
}

// Chooses between the nearest point and the nearest place on a segment. A null result with a
// defined out point means that a reference line supplied it; with nothing found, out is undefined.
// The segment ends are written just when a segment wins, so callers must set them to undefined
// beforehand.
CEntity* GKT_EntityManager::nearest_entity_point(GKT_ViewMapper* mapper, const DPoint& world, DPoint& out,
                                                 bool selected_only, int type, int group, int draw_order,
                                                 bool skip_selected, CEntity* excluded, DPoint* segment_start,
                                                 DPoint* segment_end, CEntity* second_excluded,
                                                 GKT_PickQuery* query) {
    DPoint best, segment_best;
    CEntity *best_entity = nullptr, *segment_entity = nullptr;
    nearest_on_entities(mapper, world, selected_only, type, group, draw_order, skip_selected, excluded,
                        second_excluded, best, best_entity, segment_best, segment_entity);
    if (reference_lines_.is_enabled()) {
        const DPoint crossing = reference_lines_.nearest_point(world.x, world.y);
        // A crossing of reference lines has to be strictly closer than the entity point; on a tie
        // the entity stays.
        if (squared_distance(crossing, world) < squared_distance(best, world)) {
            best = crossing;
            best_entity = nullptr;
        }
    }
    // A point close to the position wins even if a segment passes closer, which lets the pointer
    // catch vertices while it moves along an edge. Without a mapper the segment route is not
    // taken.
    if (segment_snapping_ && mapper && !mapper->are_near(best, world)) {
        if (segment_start && segment_end && segment_entity) {
            int index = -1;
            DPoint start = UndefinedPoint(), end = UndefinedPoint();
            // Looks up the ends of the entity's segment first; a closer reference line below may
            // then replace them.
            if (segment_entity->find_segment_at(world.x, world.y, index, start, end, true)) {
                *segment_start = start;
                *segment_end = end;
            }
        }
        if (reference_lines_.is_enabled()) {
            DPoint start = UndefinedPoint(), end = UndefinedPoint();
            const DPoint foot = reference_lines_.nearest_intersection(world, start, end, query);
            if (squared_distance(foot, world) < squared_distance(segment_best, world)) {
                segment_best = foot;
                // The winning place lies on a reference line now, so no entity may be reported for
                // it.
                segment_entity = nullptr;
                if (segment_start && segment_end) {
                    *segment_start = start;
                    *segment_end = end;
                }
            }
        }
        out = segment_best;
        return segment_entity;
    }
    out = best;
    return best_entity;
}

// Searches without filters by selection, type, group or draw order, and does not report segment
// ends.
CEntity* GKT_EntityManager::nearest_entity_point_any(GKT_ViewMapper* mapper, const DPoint& world, DPoint& out,
                                                     CEntity* excluded, CEntity* second_excluded) {
    return nearest_entity_point(mapper, world, out, false, kAnyType, kAnyGroup, kAnyDrawOrder, false, excluded,
                                nullptr, nullptr, second_excluded, nullptr);
}

// Tries the sources in a fixed order: entity points and segments, then alignment with the query's
// candidates, then the grid. If none applies, the result is the pointer's own position. It is
// undefined just when there is no query or mapper to work with, so callers can treat that as
// failure.
DPoint GKT_EntityManager::snap_point(GKT_PickQuery* query) {
    DPoint result = UndefinedPoint();
    if (!query || !query->get_mapper()) return result;
    GKT_ViewMapper* const mapper = query->get_mapper();
    const plat::Point device = query->get_device_point();
    const DPoint world = mapper->device_to_world(device);
    result = world;
    bool nothing_snapped = true;
    int code = 0;
    mapper->set_snap_state(query->get_all_entities() ? 1 : 0);

    if (query->get_include_anchors()) {
        for (CEntity* e : entities()) {
            // Entities with selected vertices add their anchors to the query's candidates, and the
            // alignment step below goes through those together with the ones the query already
            // had.
            if (e->count_selected_vertices() <= 0) continue;
            const int n = e->get_anchor_count();
            for (int k = 0; k < n; ++k) query->add_candidate(e->get_anchor(k));
        }
    }

    DPoint nearest = UndefinedPoint();
    DPoint s1 = UndefinedPoint(), s2 = UndefinedPoint();
    {
        // Only a point near the cursor is used: entities boxed away from it
        // cannot give one (near is under 12 pixels in both axes, so within
        // 17 pixels of the cursor, which also bounds every nearer point).
        const NearBox near_box = near_box_of(mapper, device);
        const PointerScope<NearBox> scope(near_box_, &near_box);
        // Segment places are needed here whatever the current setting is, so the flag is raised
        // for this search and then put back.
        const bool previous = set_segment_snapping(true);
        nearest_entity_point(mapper, world, nearest, false, kAnyType, kAnyGroup, kAnyDrawOrder,
                             !query->get_all_entities(), query->get_excluded_entity(0), &s1, &s2,
                             query->get_excluded_entity(1), query);
        set_segment_snapping(previous);
    }

    bool object_snapped = false;
    bool segment_known = false;
    // The search finds the nearest point however far off it is, so its distance from the pointer
    // is tested here in pixels.
    if (snap_mode_ == kSnapOn && !IsUndefinedPoint(nearest) && mapper->is_near(nearest, device.x, device.y)) {
        result = nearest;
        nothing_snapped = false;
        object_snapped = true;
        // The ends start out undefined and are filled when a segment won. Known ends mean the
        // point may still slide along that segment to meet an alignment.
        segment_known = s1.x != DBL_MAX && s1.y != DBL_MAX && s2.x != DBL_MAX && s2.y != DBL_MAX;
        code = segment_known ? kSnapMarkSegmentPoint : kSnapMarkEntityPoint;
    }

    // A snap to an exact entity point is final. Alignment applies when nothing was caught, or when
    // a segment was.
    if (ortho_ && !(object_snapped && !segment_known)) {
        const double reach = mapper->get_near_distance();
        // The first crossing of the segment with the short stretches from the
        // aligned point, first one way then the other.
        const auto onto_segment = [&](const DPoint& from, double dx, double dy) {
            // With the aligned point at (10, 5), a reach of 2 and a vertical segment at x 9, the
            // stretch from 10 to 12 misses and the one from 10 to 8 meets it at (9, 5). If neither
            // meets it, the aligned point set by the caller stands.
            for (const double sign : {1.0, -1.0}) {
                double xi = 0.0, yi = 0.0, t = 0.0;
                if (IntersectLines(s1.x, s1.y, s2.x, s2.y, from.x, from.y, from.x + sign * dx, from.y + sign * dy, xi,
                                   yi, t, 0.0) == kLinesMeetOnBoth) {
                    result = {xi, yi};
                    code = kSnapMarkSegmentAlignment;
                    return;
                }
            }
        };
        const int count = query->get_candidate_count();
        for (int k = 0; k < count; ++k) {
            const DPoint c = query->get_candidate(k);
            // h lies level with the candidate and v straight above or below it. For a candidate at
            // (10, 20) and the pointer at (50, 21), h is (50, 20) and v is (10, 21).
            DPoint h{world.x, c.y};
            DPoint v{c.x, world.y};
            // With a distance limit just the free coordinate is rounded. Rounding the other would
            // move the point off the candidate's line.
            if (query->has_distance_limit()) {
                query->round_point(h, true, false);
                query->round_point(v, false, true);
            }
            // Close to the candidate itself both h and v would be near, and neither direction
            // would mean anything.
            if (mapper->are_near(c, world)) continue;
            bool corner = false;
            for (int i = 0; i < count; ++i) {
                if (i == k) continue;
                // Combines this candidate's column with another one's row: (10, 20) and (40, 50)
                // give the corner (10, 50).
                const DPoint p{c.x, query->get_candidate(i).y};
                if (mapper->are_near(p, world)) {
                    result = p;
                    nothing_snapped = false;
                    code = kSnapMarkAlignment;
                    corner = true;
                }
            }
            // A corner fixes both coordinates, so it ends the search. A single alignment does not,
            // and a later candidate can replace it.
            if (corner) break;
            if (mapper->are_near(h, world)) {
                result = h;
                nothing_snapped = false;
                code = kSnapMarkAlignment;
                if (segment_known) onto_segment(h, reach, 0.0);
            } else if (mapper->are_near(v, world)) {
                result = v;
                nothing_snapped = false;
                code = kSnapMarkAlignment;
                if (segment_known) onto_segment(v, 0.0, reach);
            }
        }
    }

    // The grid is tried if no entity was caught. A node near the pointer returns at once and
    // thereby outranks an alignment found above.
    if (snap_mode_ == kSnapOn && grid_.is_enabled() && !object_snapped) {
        const DPoint node = grid_node(device.x, device.y, mapper);
        if (mapper->are_near(node, world)) {
            if (query->get_show_marker()) set_snap_marker(node, mapper->get_window(), kSnapMarkGrid);
            return node;
        }
    }
    // The free pointer position is rounded in both directions if the query has a distance limit;
    // snapped points keep their exact place.
    if (nothing_snapped) {
        code = kSnapMarkNone;
        if (query->has_distance_limit()) query->round_point(result, true, true);
    }
    if (query->get_show_marker()) set_snap_marker(result, mapper->get_window(), code);
    return result;
}

// Builds the marker from the bits of marker_code_, each adding one shape, so that code 3 gives the
// upright cross together with the small circle.
void GKT_EntityManager::draw_snap_marker(plat::Dc& dc, GKT_ViewMapper* mapper) {
    if (!mapper || !mapper->get_window()) return;
    // Painting a view other than the marker's own clears the marker instead of showing it in the
    // wrong window.
    if (marker_window_ != mapper->get_window()) {
        reset_snap_marker();
        return;
    }
    // The callback is optional and must be tested before it is called. This exit comes before
    // anything is selected into the dc, so there is nothing to restore.
    if ((middle_button_down_ && middle_button_down_()) || marker_code_ == 0) return;
    const plat::Point p = mapper->world_to_device(marker_point_);
    const plat::Pen old_pen = dc.SelectObject(plat::stock_pen(plat::BLACK_PEN));
    const plat::Brush old_brush = dc.SelectObject(plat::stock_brush(plat::HOLLOW_BRUSH));
    const auto line = [&dc](int x1, int y1, int x2, int y2) {
        dc.MoveTo(x1, y1);
        dc.LineTo(x2, y2);
    };
    if (marker_code_ & 1) {
        line(p.x - 15, p.y, p.x + 15, p.y);
        line(p.x, p.y - 15, p.x, p.y + 15);
    }
    if (marker_code_ & 16) {
        line(p.x - 10, p.y - 10, p.x + 10, p.y + 10);
        line(p.x - 10, p.y + 10, p.x + 10, p.y - 10);
    }
    if (marker_code_ & 8) dc.Ellipse(p.x - 13, p.y - 13, p.x + 13, p.y + 13);
    if (marker_code_ & 2) dc.Ellipse(p.x - 8, p.y - 8, p.x + 8, p.y + 8);
    if (marker_code_ & 4) {
        const int left = p.x + 13, top = p.y + 13, right = p.x + 17, bottom = p.y + 17;
        // The red pen serves two lines, then black is selected again for the other two. old_pen
        // still holds the caller's pen from before the first selection.
        dc.SelectObject(plat::Pen{plat::PS_SOLID, 1, plat::rgb(255, 0, 0)});
        line(left, top, right, top);
        line(right, top, right, bottom);
        dc.SelectObject(plat::stock_pen(plat::BLACK_PEN));
        line(left, bottom, left, top - 6);
        line(left, bottom, right + 6, bottom);
    }
    dc.SelectObject(old_pen);
    dc.SelectObject(old_brush);
}

// Asks for a repaint of the 40 by 40 pixel square round the pointer if wanted, and requests a
// hover notice through the optional callback. With tracking off neither happens.
void GKT_EntityManager::track_snap_marker(plat::Wnd* window, int x, int y, bool invalidate) {
    if (!tracking_ || !window) return;
    if (invalidate) window->InvalidateRect(plat::Rect{x - 20, y - 20, x + 20, y + 20}, true);
    if (hover_request_) hover_request_(window);
}

// Looks first for an entity point under the pointer, which adds a reference point, and then for a
// segment, which adds a line along it. The result is that of the add call, or false if nothing
// lies near enough.
bool GKT_EntityManager::osnap_hover(GKT_ViewMapper* mapper, int x, int y, CEntity* excluded,
                                    CEntity* second_excluded) {
    if (!tracking_ || !mapper) return false;
    const DPoint world = mapper->device_to_world(x, y);
    DPoint nearest = UndefinedPoint();
    const NearBox near_box = near_box_of(mapper, {x, y});
    // Stays in force to the end of the method, so both searches skip the entities outside the box.
    const PointerScope<NearBox> scope(near_box_, &near_box);
    {
        // Lines already collected must not be found again as if they were part of the drawing, and
        // segments are left for the second search. Both flags go back right after it.
        const bool lines = reference_lines_.set_enabled(false);
        const bool segments = set_segment_snapping(false);
        nearest_entity_point_any(mapper, world, nearest, excluded, second_excluded);
        set_segment_snapping(segments);
        reference_lines_.set_enabled(lines);
    }
    // The construction lines follow at once: the view draws those by the
    // pointer without waiting for a paint of the whole drawing.
    const auto rebuilt = [&](bool added) {
        // The argument is evaluated before the call, so the new point or line is already in place
        // when the lines are rebuilt.
        if (plat::Wnd* window = mapper->get_window()) reference_lines_.rebuild(*mapper, window->GetClientRect());
        return added;
    };
    if (!IsUndefinedPoint(nearest) && mapper->is_near(nearest, x, y))
        return rebuilt(reference_lines_.add_point(nearest.x, nearest.y));

    DPoint point = UndefinedPoint();
    DPoint start = UndefinedPoint(), end = UndefinedPoint();
    {
        const bool segments = set_segment_snapping(true);
        const bool lines = reference_lines_.set_enabled(false);
        // Unlike the first search, this one skips selected entities. It needs the segment ends,
        // since the line is added through them and not through the point found.
        nearest_entity_point(mapper, world, point, false, kAnyType, kAnyGroup, kAnyDrawOrder, true, excluded, &start,
                             &end, second_excluded, nullptr);
        reference_lines_.set_enabled(lines);
        set_segment_snapping(segments);
    }
    if (IsUndefinedPoint(point) || !mapper->is_near(point, x, y)) return false;
    // No segment was found under the point: there is no line to add.
    if (IsUndefinedPoint(start) || IsUndefinedPoint(end)) return false;
    return rebuilt(reference_lines_.add_line(start.x, start.y, end.x, end.y));
}

// Returns, in device coordinates, the construction lines within 2 pixels of the pointer and a
// small plus for each crossing close by. It uses the lines as last rebuilt and changes nothing.
std::vector<plat::OverlayLine> GKT_EntityManager::guide_lines_at(const GKT_ViewMapper& mapper,
                                                                 plat::Point point) const {
    constexpr int kReach = 2, kPlusArm = 3;
    constexpr plat::Colour kGuideColour = 0x0000FF, kCrossingColour = 0;
    std::vector<plat::OverlayLine> lines;
    if (!reference_lines_.is_enabled()) return lines;
    const auto near = [&](const plat::Point& a, const plat::Point& b) {
        const double dx = b.x - a.x, dy = b.y - a.y, length2 = dx * dx + dy * dy;
        // t is the position along the line, held between 0 and 1 so that the distance is taken to
        // the stretch itself. For a line from (0, 0) to (10, 0) and the pointer at (13, 0), 1.3
        // becomes 1 and the distance is 3, which is too far. A line of zero length is measured
        // from its single point.
        double t = length2 > 0 ? ((point.x - a.x) * dx + (point.y - a.y) * dy) / length2 : 0.0;
        t = std::clamp(t, 0.0, 1.0);
        const double ex = a.x + t * dx - point.x, ey = a.y + t * dy - point.y;
        return ex * ex + ey * ey <= kReach * kReach;
    };
    for (const GKT_ReferenceLines::Segment& line : reference_lines_.construction_lines()) {
        const plat::Point a = mapper.world_to_device(line.start), b = mapper.world_to_device(line.end);
        if (near(a, b)) lines.push_back({a, b, kGuideColour, plat::PS_DOT});
    }
    for (const DPoint& crossing : reference_lines_.crossings()) {
        const plat::Point c = mapper.world_to_device(crossing);
        // The plus appears when the pointer is at most 5 pixels away in both axes, its reach plus
        // the length of an arm.
        if (std::abs(c.x - point.x) > kReach + kPlusArm || std::abs(c.y - point.y) > kReach + kPlusArm) continue;
        // The far end lies one pixel beyond the arm. For a centre at 100 the line runs from 97 to
        // 104, and where the end pixel is left out, as in GDI, it covers three pixels on either
        // side.
        lines.push_back({{c.x - kPlusArm, c.y}, {c.x + kPlusArm + 1, c.y}, kCrossingColour, plat::PS_SOLID});
        lines.push_back({{c.x, c.y + kPlusArm}, {c.x, c.y - kPlusArm - 1}, kCrossingColour, plat::PS_SOLID});
    }
    return lines;
}
