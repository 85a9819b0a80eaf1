/*
 * Edits a polyline's vertices and answers window, grip and anchor queries about them. Methods that
 * alter the vertex records or their selection call vertices_changed() to drop derived data, and
 * those that move, add or delete single points then widen or recompute the extents. Data channels
 * are kept in step through hooks that run after a vertex is added and before one is removed. A
 * whole-polyline drag relies on backup_geometry() having run first: hit_grip() picks what to move,
 * and drag_grip_to() restores the backup before it applies the offset.
 */
#include "framework/entities/poly_line.h"

#include <algorithm>
#include <utility>

#include "framework/entities/entity_filter.h"
#include "framework/entities/view_mapper.h"

// Selection and marks.

void CPolyLine::apply_byte_operation(int operation, std::uint8_t& byte, bool& changed) const {
    // The changed flag is raised but never lowered, so a caller can pass one flag through a whole
    // loop. Setting a byte that is already set does not raise it, and an unknown operation leaves
    // both byte and flag alone.
    switch (operation) {
        case kOpSet:
            if (byte == 0) changed = true;
            byte = 1;
            break;
        case kOpClear:
            if (byte != 0) changed = true;
            byte = 0;
            break;
        case kOpToggle:
            byte = byte ? 0 : 1;
            changed = true;
            break;
        default: break;
    }
}

// All four edges count as inside. Top must be the larger y and right the larger x, or nothing is
// held.
bool CPolyLine::window_holds(const CPolyVertex& v, double top, double left, double bottom, double right) const {
    return left <= v.x && v.x <= right && bottom <= v.y && v.y <= top;
}

// The index names the segment by its end vertex and must be in range. An unknown option admits
// nothing.
bool CPolyLine::option_admits(int option, int index) const {
    const bool visible = m_vertices[std::size_t(index)].visible != 0;
    switch (option) {
        case kSegmentsAll: return true;
        case kSegmentsVisible: return visible;
        case kSegmentsHidden: return !visible;
        default: return false;
    }
}

// Returns whether a selection byte really changed, not whether a vertex was in the window: setting
// vertices that are already selected gives false.
bool CPolyLine::select_vertices_in_window(int operation, double top, double left, double bottom, double right) {
    bool changed = false;
    for (CPolyVertex& v : m_vertices) {
        if (window_holds(v, top, left, bottom, right)) apply_byte_operation(operation, v.selected, changed);
    }
    // The cached anchors are derived from the selection bytes, so they must be dropped whenever
    // one changes.
    if (changed) vertices_changed();
    return changed;
}

// Returns whether a segment was hit, even if its mark stayed the same; this differs from
// select_vertices_in_window, which reports changes.
bool CPolyLine::segment_hit_in_window(int operation, double top, double left, double bottom, double right,
                                      int window_mode, int segment_option) {
    CSegmentWindowTest test;
    if (window_mode == kWindowInside) test.set_inside_mode();
    test.set_window(top, left, bottom, right);
    bool any = false;
    bool changed = false;
    const int last = get_last_index();
    for (int i = 1; i <= last; ++i) {
        if (!option_admits(segment_option, i)) continue;
        test.set_segment_points(get_vertex_point(i - 1), get_vertex_point(i));
        if (!test.test()) continue;
        any = true;
        apply_byte_operation(operation, m_vertices[std::size_t(i)].marked, changed);
    }
    // The closing segment runs from the last vertex back to vertex 0 and keeps its mark in vertex
    // 0, which the loop above never visits.
    if (m_closed && last >= 0 && option_admits(segment_option, 0)) {
        test.set_segment_points(get_vertex_point(last), get_vertex_point(0));
        if (test.test()) {
            any = true;
            apply_byte_operation(operation, m_vertices[0].marked, changed);
        }
    }
    return any;
}

bool CPolyLine::clear_vertex_selection() {
    bool changed = false;
    for (CPolyVertex& v : m_vertices) apply_byte_operation(kOpClear, v.selected, changed);
    if (changed) vertices_changed();
    return changed;
}

// Anchors depend on selected bytes and not on marks, so the cached list can stay as it is.
bool CPolyLine::clear_segment_marks() {
    bool changed = false;
    for (CPolyVertex& v : m_vertices) apply_byte_operation(kOpClear, v.marked, changed);
    return changed;
}

bool CPolyLine::clear_vertex_data_links() {
    bool changed = false;
    for (CPolyVertex& v : m_vertices) {
        // A data index of -1 means that the vertex has no link, and has_vertex_data_links tests
        // for the same value.
        if (v.data_index != -1) changed = true;
        v.data_index = -1;
    }
    return changed;
}

int CPolyLine::count_selected_vertices() const {
    return int(std::count_if(m_vertices.begin(), m_vertices.end(), [](const CPolyVertex& v) { return v.selected; }));
}

int CPolyLine::count_marked_segments() const {
    return int(std::count_if(m_vertices.begin(), m_vertices.end(), [](const CPolyVertex& v) { return v.marked; }));
}

bool CPolyLine::has_vertex_data_links() const {
    return std::any_of(m_vertices.begin(), m_vertices.end(), [](const CPolyVertex& v) { return v.data_index != -1; });
}

// Stops at the first segment that meets the window and records the hit for get_found_segment. The
// out index names the segment, while m_found_index names a vertex if one of the segment's ends
// lies in the window. If segment 3 is hit with vertex 2 inside, the out index is 3 and the found
// index is 2.
bool CPolyLine::segments_in_window(bool closed, double top, double left, double bottom, double right,
                                   int segment_option, int* out_index) const {
    const int n = get_vertex_count();
    // One vertex makes no segment, so the point itself is tested.
    if (n == 1 && option_admits(segment_option, 0)) {
        m_found_index = 0;
        m_found_at_vertex = 1;
        if (out_index) *out_index = 0;
        return window_holds(m_vertices[0], top, left, bottom, right);
    }
    CSegmentWindowTest test;
    test.set_window(top, left, bottom, right);
    for (int i = 1; i < n; ++i) {
        if (!option_admits(segment_option, i)) continue;
        test.set_segment_points(get_vertex_point(i - 1), get_vertex_point(i));
        if (!test.test()) continue;
        if (out_index) *out_index = i;
        m_found_index = i;
        m_found_at_vertex = 0;
        // When both ends lie in the window the start vertex wins, because it is tested first.
        if (window_holds(m_vertices[std::size_t(i - 1)], top, left, bottom, right)) {
            m_found_index = i - 1;
            m_found_at_vertex = 1;
        } else if (window_holds(m_vertices[std::size_t(i)], top, left, bottom, right)) {
            m_found_at_vertex = 1;
        }
        return true;
    }
    if (closed && n >= 2 && option_admits(segment_option, 0)) {
        test.set_segment_points(get_vertex_point(n - 1), get_vertex_point(0));
        if (test.test()) {
            if (out_index) *out_index = 0;
            m_found_index = 0;
            m_found_at_vertex = 0;
            if (window_holds(m_vertices[std::size_t(n - 1)], top, left, bottom, right)) {
                m_found_index = n - 1;
                m_found_at_vertex = 1;
            } else if (window_holds(m_vertices[0], top, left, bottom, right)) {
                m_found_at_vertex = 1;
            }
            return true;
        }
    }
    if (out_index) *out_index = -1;
    return false;
}

bool CPolyLine::intersects_window(double top, double left, double bottom, double right, GKT_ViewMapper*,
                                  plat::Wnd*) const {
    const bool found = segments_in_window(m_closed, top, left, bottom, right, kSegmentsAll, nullptr);
    // The search may leave an index behind on a miss, so it is reset here and get_found_segment
    // then reports -1.
    if (!found) m_found_index = -1;
    return found;
}

// The index is that of a vertex if at_vertex is true and that of a segment otherwise.
void CPolyLine::get_found_segment(int& index, bool& at_vertex) const {
    index = m_found_index;
    at_vertex = m_found_at_vertex != 0;
}

// Vertex editing.

bool CPolyLine::append_vertex(const CPolyVertex& vertex) {
    // A NaN or infinite coordinate is refused before anything changes, so it cannot reach the
    // extents.
    if (!IsFinitePoint(vertex.x, vertex.y)) return false;
    CPolyVertex v = vertex;
    v.selected = 0;
    m_vertices.push_back(v);
    vertices_changed();
    // The hook takes the index of the new vertex, so it has to run after push_back. Widening the
    // extents is enough, since an added point cannot shrink the box.
    data_on_append(get_last_index());
    extend_extents(v);
    return true;
}

void CPolyLine::append_point(double x, double y) {
    CPolyVertex v;
    v.x = x;
    v.y = y;
    v.set_flag_word(kVertexFlagsFromPoint);
    v.data_index = -1;
    // The result is dropped, so a point that is not finite is ignored without notice.
    append_vertex(v);
}

// The index must not be negative. One beyond the end fills the gap with default records: index 5
// in a polyline of three creates records 3 and 4 and puts the vertex at 5. An index equal to the
// count is a plain append.
bool CPolyLine::insert_vertex(int index, const CPolyVertex& vertex) {
    if (!IsFinitePoint(vertex.x, vertex.y)) return false;
    const std::size_t at = std::size_t(index);
    const bool grows = at > m_vertices.size();
    if (at < m_vertices.size()) {
        m_vertices.insert(m_vertices.begin() + index, vertex);
    } else {
        m_vertices.resize(at);
        m_vertices.push_back(vertex);
    }
    vertices_changed();
    data_on_insert(index);
    // The default records that fill a gap lie at the origin.
    if (grows) {
        recalc_extents();
    } else {
        extend_extents(vertex);
    }
    return true;
}

bool CPolyLine::delete_vertex(int index) {
    // The hook runs while the index still names the vertex to be removed; after the erase it would
    // name the next one. The index is not checked, so the caller must pass a valid one.
    data_on_remove(index);
    m_vertices.erase(m_vertices.begin() + index);
    vertices_changed();
    // The removed point may have held an edge of the box, which widening could not bring back in.
    recalc_extents();
    return true;
}

void CPolyLine::delete_last_vertex(bool& refused) {
    // The last index equals the count that would remain after a deletion. With a minimum of 2,
    // three vertices have last index 2 and may lose one, while two vertices have last index 1 and
    // are refused.
    refused = get_last_index() < m_min_vertex_count;
    if (refused) return;
    delete_vertex(get_last_index());
}

// Deletes the vertex closest to the point, however far away it is. Squared distances are enough
// for the comparison and save the square root.
bool CPolyLine::delete_vertex_near(double x, double y, bool& refused) {
    refused = get_last_index() < m_min_vertex_count;
    if (refused) return false;
    int best = -1;
    double best_d2 = 0.0;
    for (int i = 0; i < get_vertex_count(); ++i) {
        const double dx = m_vertices[std::size_t(i)].x - x;
        const double dy = m_vertices[std::size_t(i)].y - y;
        const double d2 = dx * dx + dy * dy;
        // The strict comparison keeps the lower index when two vertices are equally near.
        if (best < 0 || d2 < best_d2) {
            best = i;
            best_d2 = d2;
        }
    }
    if (best >= 0) delete_vertex(best);
    return true;
}

bool CPolyLine::remove_all_vertices() {
    // Going from the last index down means that a removal does not shift the indices still to be
    // handled.
    for (int i = get_last_index(); i >= 0; --i) data_on_remove(i);
    m_vertices.clear();
    vertices_changed();
    return true;
}

void CPolyLine::set_vertex_at_grow(int index, double x, double y, std::uint32_t flag_word, int data_index) {
    if (!IsFinitePoint(x, y)) return;
    const std::size_t at = std::size_t(index);
    const bool grows = at >= m_vertices.size();
    // Index 4 in a polyline of two grows it to five, with default records at 2 and 3. Those also
    // count for the extents, so growth leads to a full pass below.
    if (grows) m_vertices.resize(at + 1);
    CPolyVertex& v = m_vertices[at];
    // The old record is copied before it is overwritten, because the edge test below needs the
    // former position.
    const CPolyVertex old = v;
    v.x = x;
    v.y = y;
    v.set_flag_word(flag_word);
    v.data_index = data_index;
    vertices_changed();
    data_on_append(index);
    // Widening is exact unless the old point held an edge of the box; a full
    // pass for every vertex set would make a loop over the vertices quadratic.
    const bool old_on_edge = old.x <= get_left() || old.x >= get_right() || old.y <= get_bottom() || old.y >= get_top();
    // In a box from x = 0 to 10, moving a vertex from 10 to 5 may shrink the right edge and needs
    // the full pass, while moving it from 5 to 7 cannot.
    if (grows || old_on_edge || m_vertices.size() <= 2) {
        recalc_extents();
    } else {
        extend_extents(v);
    }
}

void CPolyLine::set_vertex(int index, double x, double y) {
    // Any flags and data link the vertex had are replaced by the defaults; drag_grip_to moves a
    // vertex without losing them.
    set_vertex_at_grow(index, x, y, kVertexFlagsFromPoint, -1);
}

bool CPolyLine::move_selected_vertices(double dx, double dy) {
    if (!IsFinitePoint(dx, dy)) return false;
    if (dx == 0.0 && dy == 0.0 && !m_vertices.empty()) return false;
    for (CPolyVertex& v : m_vertices) {
        if (!v.selected) continue;
        v.x += dx;
        v.y += dy;
        v.spare = 0;
    }
    vertices_changed();
    // Several points may have left the edges of the box, so it is recomputed once after the loop.
    recalc_extents();
    return true;
}

// Grips and drag.

int CPolyLine::get_grip_count() const { return grips_enabled() ? get_vertex_count() : 0; }

DPoint CPolyLine::get_grip(int index) const {
    if (index < 0 || index >= get_vertex_count()) return UndefinedPoint();
    return get_vertex_point(index);
}

// Counting stops at two, since callers only distinguish none, one and several. The out index
// receives the first near vertex and is left untouched if there is none.
int CPolyLine::near_grip_count(GKT_ViewMapper* mapper, plat::Point device_point, int* first) const {
    int count = 0;
    for (int i = 0; i < get_vertex_count() && count < 2; ++i) {
        if (!mapper->is_near(get_vertex_point(i), device_point.x, device_point.y)) continue;
        if (count == 0 && first) *first = i;
        ++count;
    }
    return count;
}

// The test goes through intersects_window, so it also updates the hit that get_found_segment
// reports.
bool CPolyLine::pick_window_meets(GKT_ViewMapper* mapper, plat::Point device_point) const {
    DPoint a, b;
    mapper->get_pick_window(device_point.x, device_point.y, a, b);
    return intersects_window(std::max(a.y, b.y), std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), mapper,
                             nullptr);
}

// One near vertex picks that grip. Several near vertices, or a hit on the line alone, pick the
// whole polyline. On a miss the earlier pick stays in place.
bool CPolyLine::hit_grip(GKT_ViewMapper* mapper, plat::Point device_point) {
    if (!mapper) return false;
    int first = -1;
    const int near = near_grip_count(mapper, device_point, &first);
    if (near == 1) {
        m_picked_grip = first;
        return true;
    }
    if (near >= 2 || pick_window_meets(mapper, device_point)) {
        m_picked_grip = kPickedWholePolyline;
        return true;
    }
    return false;
}

int CPolyLine::get_grip_cursor(GKT_ViewMapper* mapper, plat::Point device_point) const {
    if (!mapper) return kArrowCursor;
    const int near = near_grip_count(mapper, device_point, nullptr);
    // The cases follow hit_grip, so the cursor shows what a pick at this point would take hold of.
    if (near == 1) {
        if (get_vertex_count() != 2) return plat::IDC_SIZENESW;
        const CPolyVertex& a = m_vertices[0];
        const CPolyVertex& b = m_vertices[1];
        // The sign of the product gives the slope of a two-point line. From (0,0) to (4,3) it is
        // 12 and the rising diagonal cursor is used; from (0,3) to (4,0) it is -12 and the falling
        // one is used, as it is for a product of zero.
        return (b.x - a.x) * (b.y - a.y) > 0.0 ? plat::IDC_SIZENESW : plat::IDC_SIZENWSE;
    }
    if (near >= 2 || pick_window_meets(mapper, device_point)) return plat::IDC_SIZEALL;
    return kArrowCursor;
}

void CPolyLine::set_drag_origin(double x, double y) { set_drag_origin_point({x, y}); }

int CPolyLine::drag_grip_to(double x, double y) {
    if (!IsFinitePoint(x, y)) return -1;
    if (m_picked_grip == kPickedWholePolyline) {
        // The offset is measured from the drag origin, so each step has to start from the backup
        // or the offsets would add up. With the origin at x = 2, moves to 5 and then 7 give
        // offsets of 3 and 5, and the polyline ends up shifted by 5, not 8.
        restore_geometry();
        const DPoint origin = get_drag_origin();
        if (IsUndefinedPoint(origin)) return -1;
        translate(x - origin.x, y - origin.y);
        return 0;
    }
    if (m_picked_grip >= 0 && m_picked_grip < get_vertex_count()) {
        // Only the point moves: the vertex keeps its bytes, its data link and
        // the items of its data channels.
        CPolyVertex& v = m_vertices[std::size_t(m_picked_grip)];
        const CPolyVertex old = v;
        v.x = x;
        v.y = y;
        vertices_changed();
        const bool old_on_edge =
            old.x <= get_left() || old.x >= get_right() || old.y <= get_bottom() || old.y >= get_top();
        // The same rule as in set_vertex_at_grow: a full pass is needed only if the old point
        // could have held an edge or very few vertices remain.
        if (old_on_edge || m_vertices.size() <= 2) {
            recalc_extents();
        } else {
            extend_extents(v);
        }
    }
    return 0;
}

// Anchors are the unselected vertices next to a selected one. The list is built on first use and
// kept until vertices_changed. In an open polyline of five with only vertex 2 selected, the
// anchors are 1 and 3.
int CPolyLine::get_anchor_count() const {
    if (!m_anchors_valid) {
        m_anchors.clear();
        const int n = get_vertex_count();
        const int last = n - 1;
        for (int i = 0; i < n; ++i) {
            if (is_vertex_selected(i)) continue;
            bool anchor = (i > 0 && is_vertex_selected(i - 1)) || (i < last && is_vertex_selected(i + 1));
            // A closed polyline also joins its two ends: with only vertex 0 of four selected,
            // vertex 3 becomes an anchor besides vertex 1.
            if (m_closed && !anchor) {
                anchor = (i == 0 && is_vertex_selected(last)) || (i == last && is_vertex_selected(0));
            }
            if (anchor) m_anchors.push_back(i);
        }
        m_anchors_valid = true;
    }
    return int(m_anchors.size());
}

DPoint CPolyLine::get_anchor(int index) const {
    // The range check calls get_anchor_count, which rebuilds a stale list before m_anchors is read
    // below.
    if (index < 0 || index >= get_anchor_count()) return UndefinedPoint();
    return get_vertex_point(m_anchors[std::size_t(index)]);
}

// Backup.

bool CPolyLine::backup_geometry() {
    if (!m_vertices.empty()) {
        m_backup = m_vertices;
        // The backup needs one item list per channel, under the same index. An inactive channel
        // has its list emptied, so no items from an earlier backup remain.
        for (std::size_t c = 0; c < m_channels.size(); ++c) {
            if (m_channels[c].is_active()) {
                m_backup_items[c] = m_channels[c].items();
            } else {
                m_backup_items[c].clear();
            }
        }
        // The revision is kept so that restore_geometry can skip the items when the channels still
        // have it.
        m_backup_channel_revision = m_channel_revision;
    }
    m_backup_valid = 1;
    return true;
}

bool CPolyLine::restore_geometry() {
    if (!m_backup_valid) return false;
    // The records are copied and the backup stays valid, so a drag can restore from it at every
    // step.
    m_vertices = m_backup;
    vertices_changed();
    // The items come back from the backup, as the records do, instead of being
    // made anew: a restore must not lose what the vertices carried.
    if (m_channel_revision != m_backup_channel_revision) {
        bool complete = true;
        for (std::size_t c = 0; c < m_channels.size(); ++c) {
            CVertexDataChannel& channel = m_channels[c];
            if (!channel.is_active()) continue;
            channel.items() = m_backup_items[c];
            // An active channel must end with one item per vertex: surplus items are cut and
            // missing ones made new. Three saved items for five vertices mean that items 3 and 4
            // are made here.
            if (channel.get_count() > m_vertices.size()) channel.resize(m_vertices.size());
            for (std::size_t i = channel.get_count(); i < m_vertices.size(); ++i) {
                complete = false;
                CVertexDataItem item;
                make_item(int(c), int(i), item);
                channel.store_item(i, std::move(item));
            }
        }
        // If no item had to be made, the channels take back the saved revision and the next
        // restore can skip them. New items differ from the backup, so they are reported as a
        // change instead.
        if (complete) {
            m_channel_revision = m_backup_channel_revision;
        } else {
            channels_changed();
        }
    }
    recalc_extents();
    return true;
}

// Compares the count and the positions only; differences in selection, marks or data links do not
// count. Without a backup the answer is false.
bool CPolyLine::geometry_changed() const {
    if (!m_backup_valid) return false;
    if (m_backup.size() != m_vertices.size()) return true;
    for (std::size_t i = 0; i < m_vertices.size(); ++i) {
        if (!m_vertices[i].point().is_equal(m_backup[i].point())) return true;
    }
    return false;
}

bool CPolyLine::restore_and_translate(double dx, double dy) {
    if (!restore_geometry()) return false;
    // The restore brings back the selection bytes too, so the vertices moved are those selected
    // when the backup was made.
    move_selected_vertices(dx, dy);
    return true;
}

// Drops what is derived from the vertices: the index with its query count and the anchor list.
// Call it after each change to the records or the selection. The extents are not touched here, so
// callers that move points must update them separately.
void CPolyLine::vertices_changed() {
    m_index.reset();
    m_queries_since_change = 0;
    m_anchors_valid = false;
}
