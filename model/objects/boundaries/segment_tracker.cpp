/*
 * Tracks the stretch of a boundary between a selected start vertex and the mouse.
 * CollectStartCandidates must run first: it turns the selected vertices into candidates, one for
 * each boundary through the start. OnMouseMove then picks a candidate or follows the current one,
 * SetEnd places the end, and RebuildRange works out the direction and the whole vertices passed.
 * The drawing and query methods read that shared state. Candidates point at the boundaries without
 * owning them, so those must outlive the tracking.
 */
#include "model/objects/boundaries/segment_tracker.h"

#include <cmath>
#include <limits>

#include "framework/cad/drawing/entity_iterators.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/core/geometry.h"
#include "framework/core/point_list.h"
#include "framework/entities/dc_state.h"
#include "framework/entities/poly_line.h"
#include "framework/entities/view_mapper.h"
#include "model/objects/settings/model_kinds.h"
#include "plat/gdi.h"

namespace {

// A square stored as five vertices with the fifth on the first is such a boundary. One with the
// closed flag is excluded, since the walks below must skip the duplicate vertex here and there is
// none to skip there.
bool ClosedByEnds(const CPolyLine& b) {
    const int n = b.get_vertex_count();
    return !b.is_closed() && n >= 2 && b.get_vertex_point(0).is_equal(b.get_vertex_point(n - 1));
}

bool IsLoop(const CPolyLine& b) { return b.is_closed() || ClosedByEnds(b); }

// The mapper's 12-pixel test; without a mapper, coincidence.
bool Near(const GKT_ViewMapper* mapper, const DPoint& a, const DPoint& b) {
    return mapper ? mapper->are_near(a, b) : a.is_equal(b);
}

double Distance(const DPoint& a, const DPoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }

int Step(const CPolyLine& b, int i, bool forward) { return forward ? b.next_vertex_index(i) : b.prev_vertex_index(i); }

// The length walked from vertex s to vertex t by single steps.
double WalkLength(const CPolyLine& b, int s, int t, bool forward) {
    double length = 0.0;
    const int n = b.get_vertex_count();
    // The step count ends the walk after n steps even if t is not met.
    for (int i = s, steps = 0; i != t && steps < n; ++steps) {
        const int j = Step(b, i, forward);
        length += Distance(b.get_vertex_point(i), b.get_vertex_point(j));
        i = j;
    }
    return length;
}

// The vertex from which a walk in the direction reaches s; the duplicated
// last vertex of a boundary closed by its end points is no vertex of its own.
int Preceding(const CPolyLine& b, int s, bool forward, bool by_ends) {
    const int last = b.get_last_index();
    // In a five-vertex ring closed by its ends, the step back from vertex 0 lands on the
    // duplicate, 4, and the second step goes on to 3.
    int p = Step(b, s, !forward);
    if (by_ends && p == last) p = Step(b, p, !forward);
    return p;
}

}  // namespace

CEnt_SegmentTracker::CEnt_SegmentTracker() {
    set_type_code(kTypeSegmentTracker);
    set_draw_order(kDrawOrder);
    Reset();
}

CEnt_SegmentTracker::~CEnt_SegmentTracker() = default;

void CEnt_SegmentTracker::copy_from(const CEntity* source) {
    CEntity::copy_from(source);
    const auto* s = dynamic_cast<const CEnt_SegmentTracker*>(source);
    // A source of another type, or the tracker itself, gets no further than the base copy. Copied
    // candidates point at the same boundaries as the source's.
    if (!s || s == this) return;
    start_point_ = s->start_point_;
    start_set_ = s->start_set_;
    candidates_ = s->candidates_;
    current_ = s->current_;
    forward_ = s->forward_;
    end_point_ = s->end_point_;
    end_on_vertex_ = s->end_on_vertex_;
    full_loop_ = s->full_loop_;
    points_ = s->points_;
}

void CEnt_SegmentTracker::Reset() {
    start_point_ = UndefinedPoint();
    end_point_ = UndefinedPoint();
    start_set_ = 0;
    candidates_.clear();
    current_ = -1;
    forward_ = 1;
    end_on_vertex_ = 1;
    full_loop_ = 0;
    points_.clear();
}

// Keeps the start, the candidates and the end point, unlike Reset, so that the next mouse move can
// choose a boundary again.
void CEnt_SegmentTracker::DropBoundary() {
    current_ = -1;
    forward_ = 1;
    full_loop_ = 0;
    points_.clear();
}

// Brings the start into line with the selected vertices. With the start at (0, 0) and vertices
// selected at (0, 0) and (5, 0), the start moves to (5, 0) and the vertex at (0, 0) is deselected.
// With no start yet, the first selected vertex becomes it; with nothing selected, the start is
// cleared.
void CEnt_SegmentTracker::SyncStartWithSelection(GKT_EntityManager& manager, int slot) {
    std::vector<CEntity*> entities;
    CFilterSlotIterator(manager, slot).CollectAll(entities);
    bool any = false;
    bool moved = false;
    DPoint first;
    DPoint elsewhere;
    for (CEntity* e : entities) {
        const auto* line = dynamic_cast<const CPolyLine*>(e);
        if (!line) continue;
        for (int i = 0; i < line->get_vertex_count() && !moved; ++i) {
            if (!line->is_vertex_selected(i)) continue;
            const DPoint p = line->get_vertex_point(i);
            if (!any) first = p;
            any = true;
            // A pick elsewhere moves a start already set.
            if (start_set_ && !p.is_equal(start_point_)) {
                elsewhere = p;
                moved = true;
            }
        }
        if (moved || (any && !start_set_)) break;
    }
    if (!any) {
        start_point_ = UndefinedPoint();
        start_set_ = 0;
        return;
    }
    if (!start_set_) {
        start_point_ = first;
        start_set_ = 1;
    } else if (moved) {
        start_point_ = elsewhere;
    }
    // Only vertices at the start's place stay selected. CollectStartCandidates gives up when the
    // selected vertices lie at different places.
    for (CEntity* e : entities) {
        auto* line = dynamic_cast<CPolyLine*>(e);
        if (!line) continue;
        for (int i = 0; i < line->get_vertex_count(); ++i) {
            if (line->is_vertex_selected(i) && !line->get_vertex_point(i).is_equal(start_point_))
                line->set_vertex_flags(i, 0, 0);
        }
    }
}

bool CEnt_SegmentTracker::CollectStartCandidates(GKT_EntityManager& manager, int slot) {
    SyncStartWithSelection(manager, slot);
    if (!start_set_) return false;
    std::vector<CEntity*> entities;
    CFilterSlotIterator(manager, slot).CollectAll(entities);
    candidates_.clear();
    // Holds the selected vertices that do not become candidates as well, so that all of them are
    // deselected on success. A failure leaves the selection as it is.
    std::vector<std::pair<CPolyLine*, int>> selected;
    for (CEntity* e : entities) {
        auto* line = dynamic_cast<CPolyLine*>(e);
        if (!line) continue;
        bool listed = false;
        for (int i = 0; i < line->get_vertex_count(); ++i) {
            if (!line->is_vertex_selected(i)) continue;
            const DPoint p = line->get_vertex_point(i);
            if (!candidates_.empty() &&
                !p.is_equal(candidates_.front().boundary->get_vertex_point(candidates_.front().vertex))) {
                candidates_.clear();
                return false;
            }
            selected.emplace_back(line, i);
            // One candidate per boundary: a second selected vertex at the
            // same place (coincident vertices, or the duplicated end of a
            // boundary closed by its end points) is not another way out.
            if (!listed) candidates_.push_back({line, i});
            listed = true;
        }
    }
    if (candidates_.empty()) return false;
    for (const auto& [line, i] : selected) line->set_vertex_flags(i, 0, 0);
    return true;
}

bool CEnt_SegmentTracker::ChooseBoundary(DPoint& point, const GKT_ViewMapper* mapper) {
    int best = -1;
    double best_distance = std::numeric_limits<double>::infinity();
    DPoint best_point;
    bool best_at_vertex = false;
    for (std::size_t k = 0; k < candidates_.size(); ++k) {
        const Candidate& c = candidates_[k];
        // The candidates share the start point, so close to it no boundary is clearly meant.
        // Skipping them there makes the choice wait until the mouse has moved away.
        if (Near(mapper, c.boundary->get_vertex_point(c.vertex), point)) continue;
        bool at_vertex = false;
        int index = -1;
        const DPoint nearest = c.boundary->get_nearest_on_segments(point.x, point.y, at_vertex, index);
        if (IsUndefinedPoint(nearest)) continue;
        const double d = Distance(nearest, point);
        // On equal distances the earlier candidate stays.
        if (d < best_distance) {
            best = int(k);
            best_distance = d;
            best_point = nearest;
            best_at_vertex = at_vertex;
        }
    }
    if (best < 0) return false;
    current_ = best;
    SetEnd(*candidates_[std::size_t(best)].boundary, best_point, best_at_vertex, point, mapper);
    point = end_point_;
    // With false, the direction on a loop is chosen afresh by the shorter way.
    RebuildRange(false);
    return true;
}

void CEnt_SegmentTracker::SetEnd(const CPolyLine& boundary, const DPoint& nearest, bool at_vertex,
                                  const DPoint& mouse, const GKT_ViewMapper* mapper) {
    end_point_ = nearest;
    end_on_vertex_ = at_vertex ? 1 : 0;
    if (at_vertex) return;
    const DPoint vertex = boundary.get_nearest_point(mouse.x, mouse.y);
    // A vertex close to the mouse wins over the nearest point on the segment; closeness is
    // measured from the mouse, not from that point.
    if (!IsUndefinedPoint(vertex) && Near(mapper, vertex, mouse)) {
        end_point_ = vertex;
        end_on_vertex_ = 1;
    }
}

bool CEnt_SegmentTracker::OnMouseMove(DPoint& point, const GKT_ViewMapper* mapper) {
    // While the end has not got past the first segment, RebuildRange leaves no points, so each
    // move chooses the boundary anew.
    if (!HasBoundary() || points_.size() < 2) {
        DropBoundary();
        return ChooseBoundary(point, mapper);
    }
    const Candidate& c = candidates_[std::size_t(current_)];
    const CPolyLine& b = *c.boundary;
    bool at_vertex = false;
    int index = -1;
    const DPoint nearest = b.get_nearest_on_segments(point.x, point.y, at_vertex, index);
    if (IsUndefinedPoint(nearest)) {
        DropBoundary();
        return false;
    }
    SetEnd(b, nearest, at_vertex, point, mapper);
    RebuildRange(true);
    if (!end_point_.is_equal(b.get_vertex_point(c.vertex))) {
        point = end_point_;
        return true;
    }
    // Back on the start: a full loop stays; otherwise the boundary is let go
    // so that the next move may choose another.
    if (full_loop_ && IsLoop(b)) return true;
    DropBoundary();
    return false;
}

// Rebuilds forward_, full_loop_ and points_ from end_point_, so SetEnd must come first. When
// following, a loop keeps its direction, which lets the range grow beyond half of the loop;
// otherwise the shorter way is taken. points_ stays empty if no vertex beyond the start is
// reached.
void CEnt_SegmentTracker::RebuildRange(bool following) {
    const Candidate& c = candidates_[std::size_t(current_)];
    const CPolyLine& b = *c.boundary;
    const int s = c.vertex;
    const int n = b.get_vertex_count();
    const int last = n - 1;
    // The old direction, loop state and last point are saved before the reset below, because the
    // test for a full loop depends on them.
    const bool previous_forward = forward_ != 0;
    const bool previous_full = full_loop_ != 0;
    const DPoint previous_last = points_.size() >= 2 ? points_.back() : b.get_vertex_point(s);
    forward_ = 1;
    full_loop_ = 0;
    points_.clear();
    if (n < 2 || s < 0 || s > last) return;

    const int e = b.get_insert_index(end_point_);
    if (e < 0) return;
    const bool by_ends = ClosedByEnds(b);
    const bool loop = b.is_closed() || by_ends;
    const int nearest_vertex = end_on_vertex_ ? b.find_nearest_vertex(end_point_.x, end_point_.y, true) : -1;
    int d = s;
    if (!loop) {
        // The end lies between vertices e - 1 and e, and d is the last whole vertex before it.
        // From s = 2 in an open line of five, an end between 0 and 1 has e = 1 and gives a
        // backward range to vertex 1; an end between 3 and 4 gives a forward one to vertex 3. An
        // end exactly on the far vertex takes that vertex instead.
        if (e - 1 < s) {
            forward_ = 0;
            d = end_on_vertex_ && end_point_.is_equal(b.get_vertex_point(e - 1)) ? e - 1 : e;
        } else {
            d = end_on_vertex_ && end_point_.is_equal(b.get_vertex_point(last)) ? last : e - 1;
        }
    } else {
        // The vertex after the end's segment, with the closing wrap.
        const int after = e == n || (by_ends && e == last) ? 0 : e;
        if (following) {
            forward_ = previous_forward ? 1 : 0;
            d = forward_ ? e - 1 : after;
            if (nearest_vertex >= 0) d = nearest_vertex;
            if (d == s) {
                // The loop closes only from the start's neighbour.
                full_loop_ = previous_full || previous_last.is_equal(b.get_vertex_point(
                                                  Preceding(b, s, forward_ != 0, by_ends)));
            }
        } else {
            int a = e - 1;
            int z = after;
            if (nearest_vertex >= 0) a = z = nearest_vertex;
            // Take a closed square of side 10 with vertices (0, 0), (10, 0), (10, 10) and (0, 10),
            // the start at vertex 0 and the end at (4, 10). Ahead is 20 + 6 = 26 and back is 10 +
            // 4 = 14, so the range runs backward to vertex 3. A tie goes forward.
            const double ahead = WalkLength(b, s, a, true) + Distance(b.get_vertex_point(a), end_point_);
            const double back = WalkLength(b, s, z, false) + Distance(b.get_vertex_point(z), end_point_);
            if (ahead > back) {
                forward_ = 0;
                d = z;
            } else {
                d = a;
            }
        }
    }
    if (d == s && (!loop || !full_loop_)) return;

    points_.push_back(b.get_vertex_point(s));
    // Stepping before testing for d lets a full loop, where d equals s, go all the way round. A
    // closed square from vertex 0 gives 0, 1, 2, 3, 0.
    for (int i = s, steps = 0; steps < n; ++steps) {
        i = Step(b, i, forward_ != 0);
        const DPoint p = b.get_vertex_point(i);
        // The duplicate end and the first vertex share one place, so the second of the two is
        // dropped.
        if (!(by_ends && p.is_equal(points_.back()))) points_.push_back(p);
        if (i == d) break;
    }
}

bool CEnt_SegmentTracker::HasRange(bool require_vertex_end) const {
    return !candidates_.empty() && HasBoundary() && points_.size() >= 2 && (!require_vertex_end || end_on_vertex_);
}

bool CEnt_SegmentTracker::GetTrackedPolyline(CPolyLine& polyline, bool add_ends) const {
    CPointList points;
    if (HasRange(false)) {
        points.set_expected_count(points_.size() + 1);
        for (const DPoint& p : points_) points.append(p);
        // The end is added only when it lies within a segment; a full loop already finishes on its
        // start.
        if (add_ends && !end_on_vertex_ && !full_loop_) points.append(end_point_);
        polyline.set_vertex_list(points);
        return true;
    }
    polyline.remove_all_vertices();
    if (!add_ends) return false;
    points.append(start_point_);
    // Without a range the result is a plain line from start to end, or the start twice while no
    // end is known.
    points.append(IsUndefinedPoint(end_point_) ? start_point_ : end_point_);
    polyline.set_vertex_list(points);
    return true;
}

bool CEnt_SegmentTracker::IsReversed() const {
    if (HasRange(false)) return !forward_;
    // With no whole vertex passed yet, the direction follows from whether the end lies on the
    // segment leading forward from the start.
    if (!HasBoundary() || end_point_.is_equal(start_point_)) return false;
    const Candidate& c = candidates_[std::size_t(current_)];
    const DPoint a = c.boundary->get_vertex_point(c.vertex);
    const DPoint b = c.boundary->get_vertex_point(c.boundary->next_vertex_index(c.vertex));
    return !IsPointOnSegment(end_point_, a, b);
}

bool CEnt_SegmentTracker::HasBoundary() const { return current_ >= 0 && std::size_t(current_) < candidates_.size(); }

int CEnt_SegmentTracker::GetBoundaryTypeCode() const {
    return HasBoundary() ? candidates_[std::size_t(current_)].boundary->get_type_code() : -1;
}

const CPolyLine* CEnt_SegmentTracker::GetBoundary() const {
    return HasBoundary() ? candidates_[std::size_t(current_)].boundary : nullptr;
}

CEnt_SegmentTracker::State CEnt_SegmentTracker::GetState() const {
    // A chosen boundary outranks the start, so start_set means that candidates wait for a choice.
    if (HasBoundary()) return State::following;
    return start_set_ && !candidates_.empty() ? State::start_set : State::no_start;
}

void CEnt_SegmentTracker::draw(plat::Dc& dc, GKT_ViewMapper* mapper) {
    if (candidates_.empty() || !mapper) return;
    const plat::Colour dark_red = plat::rgb(192, 0, 0);
    const plat::Colour red = plat::rgb(255, 0, 0);
    GKT_DcState state(dc);
    dc.SelectObject(plat::Pen{plat::PS_SOLID, 2, mapper->map_colour(dark_red)});
    const Candidate& first = candidates_.front();
    mapper->draw_symbol(first.boundary->get_vertex_point(first.vertex), dark_red, 1);
    if (points_.size() > 1) {
        dc.MoveTo(mapper->world_to_device(points_.front()));
        for (std::size_t i = 1; i < points_.size(); ++i) dc.LineTo(mapper->world_to_device(points_[i]));
    }
    const Candidate& from = HasBoundary() ? candidates_[std::size_t(current_)] : first;
    const DPoint last = points_.size() >= 2 ? points_.back() : from.boundary->get_vertex_point(from.vertex);
    // Without a boundary only the start symbol is drawn.
    if (IsUndefinedPoint(end_point_) || !HasBoundary()) return;
    if (!end_on_vertex_) {
        // The solid white line goes first, so that it shows through the gaps of the red dots; the
        // other order would cover them.
        for (const plat::Pen& pen : {plat::Pen{plat::PS_SOLID, 2, plat::rgb(255, 255, 255)},
                                     plat::Pen{plat::PS_DOT, 1, mapper->map_colour(red)}}) {
            dc.SelectObject(pen);
            dc.MoveTo(mapper->world_to_device(last));
            dc.LineTo(mapper->world_to_device(end_point_));
        }
    }
    if (end_on_vertex_)
        mapper->draw_symbol(last, dark_red, 1);
    else
        mapper->draw_symbol(end_point_, red, 1);
}
