/*
 * Runs the interactive entry of a polyline whose last vertex, the rubber vertex, moves while the
 * ones before it stay fixed. Line input edits the vertex list directly; arcs and circles keep
 * three defining points and regenerate their vertices from them at each move. m_mode tells the two
 * apart, and m_arc_start ties an arc to the vertex it grows from. reset() starts an input and lays
 * down the first snapshot, add_vertex() and the arc steps push further ones, and undo_step() steps
 * back through them. take_target() ends the input by passing the vertices on.
 */
#include "framework/entities/polyline_input.h"

#include <utility>

#include "framework/core/circle_arc.h"

GKT_PolylineInput::GKT_PolylineInput() { hide(); }

GKT_PolylineInput::~GKT_PolylineInput() = default;

void GKT_PolylineInput::set_target(std::unique_ptr<CPolyLine> target) { m_target = std::move(target); }

std::unique_ptr<CPolyLine> GKT_PolylineInput::take_target() {
    if (!m_target) return nullptr;
    if (get_vertex_count() >= 2) delete_vertex(get_last_index());
    m_target->remove_all_vertices();
    for (int i = 0; i < get_vertex_count(); ++i) m_target->append_vertex(get_vertex(i));
    return std::move(m_target);
}

// m_closed_input changes on each call, but the polyline's own closed flag follows only with apply.
// The choice is kept in m_apply_closed because draw() reads it to decide whether a closed target
// is shown open.
void GKT_PolylineInput::set_closed(bool closed, bool apply) {
    m_closed_input = closed;
    if (apply) CPolyLine::set_closed(closed);
    m_apply_closed = apply;
}

void GKT_PolylineInput::close_once(bool closed) {
    if (m_closed_input) return;
    CPolyLine::set_closed(closed);
    m_closed_input = true;
}

void GKT_PolylineInput::clear_snapshots() {
    m_snapshots.clear();
    remove_all_vertices();
    m_arc_start = -1;
    m_mode = kInputModeLine;
    hide();
}

void GKT_PolylineInput::reset() {
    clear_snapshots();
    append_point(0.0, 0.0);
    show();
    m_mode = kInputModeLine;
    // This base snapshot is never popped, since undo_step() stops below two. It has to follow the
    // append of the origin vertex, or undoing back to it would restore an empty line.
    push_snapshot(m_mode);
}

void GKT_PolylineInput::push_snapshot(int mode) {
    Snapshot s;
    s.mode = mode;
    get_vertex_list(s.points);
    s.options = m_options;
    s.arc_start = m_arc_start;
    for (int i = 0; i < 3; ++i) s.arc_points[i] = m_arc_points[i];
    m_snapshots.push_back(std::move(s));
}

int GKT_PolylineInput::undo_step() {
    if (m_snapshots.size() < 2) return kInputModeLine;
    // The top snapshot describes the current state, so it is dropped and the one beneath is
    // restored. With A, B and C stored, one call discards C and returns to B, which stays for the
    // next call.
    m_snapshots.pop_back();
    const Snapshot& s = m_snapshots.back();
    set_vertex_list(s.points);
    for (int i = 0; i < 3; ++i) m_arc_points[i] = s.arc_points[i];
    m_options = s.options;
    m_mode = s.mode;
    m_arc_start = s.arc_start;
    return m_mode;
}

void GKT_PolylineInput::add_vertex(const DPoint& point) {
    move_rubber_vertex(point);
    const int last = get_last_index();
    // A second call at the vertex just fixed ends here, without a zero-length segment or a
    // snapshot. With (0,0) fixed and the rubber vertex moved to (5,0), the append leaves (0,0),
    // (5,0), (5,0); calling again with (5,0) matches the middle one and returns.
    if (last >= 1 && point.is_equal(get_vertex_point(last - 1))) return;
    append_point(point.x, point.y);
    m_mode = kInputModeLine;
    push_snapshot(m_mode);
}

void GKT_PolylineInput::move_rubber_vertex(const DPoint& point) {
    if (get_vertex_count() == 0) {
        append_point(point.x, point.y);
    } else {
        set_vertex(get_last_index(), point.x, point.y);
    }
}

void GKT_PolylineInput::set_last_vertex(const DPoint& point) {
    if (get_vertex_count() > 0) set_vertex(get_last_index(), point.x, point.y);
}

void GKT_PolylineInput::fix_point(const DPoint& point) {
    if (get_vertex_count() >= 2) delete_vertex(get_last_index());
    append_point(point.x, point.y);
    append_point(point.x, point.y);
}

void GKT_PolylineInput::fix_at_first() {
    if (get_vertex_count() >= 2) fix_point(get_vertex_point(0));
}

void GKT_PolylineInput::remove_last_fixed() {
    if (get_vertex_count() >= 3) delete_vertex(get_last_index() - 1);
}

void GKT_PolylineInput::replace_last_vertex() {
    if (get_vertex_count() < 2) return;
    const CPolyVertex before = get_vertex(get_last_index() - 1);
    *get_vertex_ptr(get_last_index()) = before;
}

DPoint GKT_PolylineInput::get_last_fixed() const {
    if (get_vertex_count() < 2) return UndefinedPoint();
    return get_vertex_point(get_last_index() - 1);
}

void GKT_PolylineInput::append_rubber_copy() {
    if (get_vertex_count() == 0) return;
    append_vertex(get_vertex(get_last_index()));
}

void GKT_PolylineInput::set_arc_input(const GKT_ArcOptions& options) {
    if (options.circle) {
        m_options = options;
        remove_all_vertices();
        m_arc_start = -1;
        for (DPoint& p : m_arc_points) p = UndefinedPoint();
    } else {
        // An arc needs a fixed vertex to start from.
        if (get_vertex_count() < 2) return;
        // Assigned after the vertex test, so a refused arc leaves options, mode and history as
        // they were.
        m_options = options;
        delete_vertex(get_last_index());
        // With the rubber vertex deleted, the last index is the last fixed vertex: of indices 0 to
        // 3, vertex 3 goes and the arc starts at 2. Vertices past the start belong to the arc and
        // are replaced at each rebuild.
        m_arc_start = get_last_index();
        for (DPoint& p : m_arc_points) p = get_vertex_point(m_arc_start);
    }
    m_mode = kInputModeArcStarted;
    push_snapshot(m_mode);
}

void GKT_PolylineInput::begin_arc(const DPoint& point, bool fix) {
    if (m_mode == kInputModeLine) return;
    m_arc_points[1] = point;
    m_arc_points[2] = point;
    rebuild_shape();
    if (!fix) return;
    int next = kInputModeArcPointFixed;
    // One point is enough for a circle of given radius or an arc of given sweep, so these end here
    // and return to line mode. The others wait for update_arc() to supply the last point.
    const bool complete = m_options.circle ? m_options.circle_construction == 0 : m_options.arc_construction == 2;
    if (complete) {
        append_rubber_copy();
        m_arc_start = -1;
        next = kInputModeLine;
    }
    m_mode = next;
    push_snapshot(m_mode);
}

void GKT_PolylineInput::update_arc(const DPoint& point, bool fix) {
    if (m_mode == kInputModeLine) return;
    m_arc_points[2] = point;
    rebuild_shape();
    if (!fix) return;
    // The shape's last vertex becomes fixed and its copy the new rubber vertex. This comes before
    // the snapshot so that undo restores a list line input can continue from.
    append_rubber_copy();
    m_arc_start = -1;
    m_mode = kInputModeLine;
    push_snapshot(m_mode);
}

void GKT_PolylineInput::rebuild_shape() {
    if (m_options.circle) {
        build_circle();
    } else {
        build_arc();
    }
}

void GKT_PolylineInput::build_arc() {
    if (m_arc_start < 0 || m_arc_start >= get_vertex_count()) return;
    const DPoint& p0 = m_arc_points[0];
    const DPoint& p1 = m_arc_points[1];
    const DPoint& p2 = m_arc_points[2];
    const bool by_length = m_options.by_length != 0;
    const int n = m_options.segment_count;
    const double len = m_options.segment_length;
    CPointList run;
    switch (m_options.arc_construction) {
        case 1:
            if (by_length) {
                ArcFromCenterAndEndpointsBySegmentLength(p0, p2, p1, len, run, m_options.counter_clockwise);
            } else {
                ArcFromCenterAndEndpoints(p0, p2, p1, n, run, m_options.counter_clockwise);
            }
            break;
        case 2:
            if (by_length) {
                ArcFromCenterStartSweepBySegmentLength(p0, p1, m_options.sweep, len, run);
            } else {
                ArcFromCenterStartSweep(p0, p1, m_options.sweep, n, run);
            }
            break;
        default:
            if (by_length) {
                ArcThrough3PointsBySegmentLength(p0, p1, p2, len, run);
            } else {
                ArcThrough3Points(p0, p1, p2, n, run);
            }
            break;
    }
    while (get_last_index() > m_arc_start) delete_vertex(get_last_index());
    // The start vertex stays in the list, so a run that begins with it must not add it again.
    // Comparing with the last kept point also drops repeated neighbours inside the run.
    DPoint kept = get_vertex_point(m_arc_start);
    for (const DPoint& p : run) {
        if (p.is_equal(kept)) continue;
        CPolyVertex v;
        v.x = p.x;
        v.y = p.y;
        v.set_flag_word(kVertexFlagsFromPoint);
        append_vertex(v);
        kept = p;
    }
}

void GKT_PolylineInput::build_circle() {
    const DPoint& c = m_arc_points[1];
    if (IsUndefinedPoint(c)) return;
    DPoint a;
    DPoint b;
    if (m_options.circle_construction == 0) {
        const double r = m_options.radius;
        a = {c.x - r, c.y};
        b = {c.x + r, c.y};
    } else {
        a = m_arc_points[2];
        // Start and end are both a, and b lies opposite it through the centre, which makes the
        // three-point arc a full circle. With c = (2,1) and a = (5,1), b is (4 - 5, 2 - 1) =
        // (-1,1).
        b = {2.0 * c.x - a.x, 2.0 * c.y - a.y};
    }
    CPointList run;
    if (m_options.by_length != 0) {
        ArcThrough3PointsBySegmentLength(a, b, a, m_options.segment_length, run);
    } else {
        ArcThrough3Points(a, b, a, m_options.segment_count, run);
    }
    set_vertex_list(run);
}

bool GKT_PolylineInput::can_finish() const {
    // The count includes the rubber vertex: 3 stands for two fixed vertices, 4 for the three a
    // closed outline needs.
    const int need = (m_lines_only || !m_closed_input) ? 3 : 4;
    return get_vertex_count() >= need;
}

bool GKT_PolylineInput::meets_first() const {
    return !m_lines_only && can_finish() && get_last_fixed().is_equal(get_vertex_point(0));
}

void GKT_PolylineInput::close_input() {
    if (!can_close()) return;
    const DPoint p0 = get_vertex_point(0);
    const int k = get_last_index();
    const int last_fixed = k - 1;
    const DPoint pl = get_vertex_point(last_fixed);
    const DPoint d{pl.x - p0.x, pl.y - p0.y};
    const double dd = d.x * d.x + d.y * d.y;
    for (int i = 1; i < last_fixed; ++i) {
        const DPoint v = get_vertex_point(i);
        DPoint m = v;
        // A first and last fixed vertex in one place leave no line to mirror about.
        if (dd > 0.0) {
            const double t = ((v.x - p0.x) * d.x + (v.y - p0.y) * d.y) / dd;
            const DPoint f{p0.x + t * d.x, p0.y + t * d.y};
            m = {2.0 * f.x - v.x, 2.0 * f.y - v.y};
        }
        CPolyVertex nv;
        nv.x = m.x;
        nv.y = m.y;
        nv.selected = 0;
        nv.marked = 0;
        nv.visible = 1;
        nv.data_index = -1;
        // Inserting at the same index k pushes earlier copies back, so the mirrored vertices run
        // in reverse, from the last fixed vertex towards the first. With (0,0), (1,2) and (4,0)
        // fixed, d = (4,0), t = 4 / 16 = 0.25, f = (1,0) and the mirrored vertex is (1,-2).
        insert_vertex(k, nv);
    }
    const int rubber = get_last_index();
    const CPolyVertex first = get_vertex(0);
    *get_vertex_ptr(rubber) = first;
    // The old rubber vertex now closes the outline, and this copy takes over its role. The example
    // ends as (0,0), (1,2), (4,0), (1,-2), (0,0), (0,0).
    append_vertex(first);
}

int GKT_PolylineInput::get_anchor_count() const {
    if (is_circle_input()) return 0;
    if (is_arc_input()) {
        if (m_options.arc_construction == 0 && m_mode == kInputModeArcPointFixed) return 0;
        return (m_arc_start >= 0 && m_arc_start < get_vertex_count()) ? 1 : 0;
    }
    return get_vertex_count() >= 2 ? 1 : 0;
}

DPoint GKT_PolylineInput::get_anchor(int index) const {
    if (index != 0 || get_anchor_count() == 0) return UndefinedPoint();
    if (is_arc_input()) return get_vertex_point(m_arc_start);
    return get_last_fixed();
}

namespace {

// Marks the vertices being entered as selected so that the polyline's own
// queries skip them, and clears them again when it goes.
class EnteringVertices {
public:
    EnteringVertices(CPolyLine& line, int first) : line_(line), first_(first) {
        for (int i = first_; i < line_.get_vertex_count(); ++i) line_.set_vertex_flags(i, 1, line_.get_vertex(i).marked);
    }
    ~EnteringVertices() {
        for (int i = first_; i < line_.get_vertex_count(); ++i) line_.set_vertex_flags(i, 0, line_.get_vertex(i).marked);
    }
    EnteringVertices(const EnteringVertices&) = delete;
    EnteringVertices& operator=(const EnteringVertices&) = delete;

private:
    CPolyLine& line_;
    int first_;
};

}  // namespace

DPoint GKT_PolylineInput::get_nearest_point_in_view(GKT_ViewMapper* mapper, double x, double y) const {
    if (is_circle_input()) return UndefinedPoint();
    // An arc being entered owns the vertices after its start, a line just the rubber vertex.
    const int first = is_arc_input() ? m_arc_start + 1 : get_last_index();
    auto& self = const_cast<GKT_PolylineInput&>(*this);
    EnteringVertices entering(self, first < 0 ? 0 : first);
    // The qualified call is needed, as a plain one would come back to this override. The result is
    // computed before the guard is destroyed, so the flags hold during the whole search.
    return CPolyLine::get_nearest_point_in_view(mapper, x, y);
}

DPoint GKT_PolylineInput::get_nearest_on_segments_in_view(GKT_ViewMapper* mapper, double x, double y,
                                                          bool& at_vertex, int& index) const {
    if (is_circle_input()) return UndefinedPoint();
    const int first = is_arc_input() ? m_arc_start + 1 : get_last_index();
    auto& self = const_cast<GKT_PolylineInput&>(*this);
    EnteringVertices entering(self, first < 0 ? 0 : first);
    return CPolyLine::get_nearest_on_segments_in_view(mapper, x, y, at_vertex, index);
}
