/*
 * Keeps the vertices of an open or closed polyline together with parallel channels of per-vertex
 * data, and implements its measurements, transforms, copying and storage. Item i of an active
 * channel belongs to vertex i, so the code that reverses or loads vertices updates the channels as
 * well. Changes to coordinates are announced through vertices_changed and, in the transforms,
 * followed by recalc_extents. Channel changes draw a new revision number, by which a backup can
 * tell whether its saved items still match.
 */
#include "framework/entities/poly_line.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

#include "framework/core/geometry.h"
#include "plat/archive.h"
#include "plat/text.h"

namespace {

// Writes the lowest byte first by shifting, so the result does not depend on the byte order of the
// machine: 0x0102 in two bytes becomes 02 01. get_le is its inverse.
void put_le(std::uint8_t* out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out[i] = std::uint8_t(value >> (8 * i));
}

std::uint64_t get_le(const std::uint8_t* in, int bytes) {
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) value |= std::uint64_t(in[i]) << (8 * i);
    return value;
}

}  // namespace

void CPolyVertex::to_bytes(std::uint8_t* out) const {
    put_le(out, std::bit_cast<std::uint64_t>(x), 8);
    put_le(out + 8, std::bit_cast<std::uint64_t>(y), 8);
    out[16] = selected;
    out[17] = marked;
    out[18] = visible;
    out[19] = spare;
    put_le(out + 20, std::uint32_t(data_index), 4);
}

CPolyVertex CPolyVertex::from_bytes(const std::uint8_t* in) {
    CPolyVertex v;
    v.x = std::bit_cast<double>(get_le(in, 8));
    v.y = std::bit_cast<double>(get_le(in + 8, 8));
    v.selected = in[16];
    v.marked = in[17];
    v.visible = in[18];
    v.spare = in[19];
    // Going through 32 unsigned bits brings the sign back: the stored bytes FF FF FF FF become -1,
    // the value for no link.
    v.data_index = std::int32_t(std::uint32_t(get_le(in + 20, 4)));
    return v;
}

// The inputs are copies, so x, y and z may be the very variables passed as a to f. Parallel
// vectors give a length of 0; (1, 0, 0) and (0, 1, 0) give (0, 0, 1) and 1.
double CrossProduct3(double a, double b, double c, double d, double e, double f, double& x, double& y, double& z) {
    x = b * f - c * e;
    y = c * d - a * f;
    z = a * e - b * d;
    return std::sqrt(x * x + y * y + z * z);
}

CPolyLine::CPolyLine() {
    set_type_code(kEntityTypePolyline);
    set_line_style(0);
    set_highlight_style(2);
    set_line_width(1);
    set_line_colour(0xFF0000);
    set_vertex_colour(0);
}

CPolyLine::~CPolyLine() { destroy_data_channels(); }

// Vertex access.

CPolyVertex* CPolyLine::get_vertex_ptr(int index) {
    // The caller may move the vertex or change its bytes.
    vertices_changed();
    // The change is announced before the caller writes, so fetch the pointer anew for a later
    // change instead of holding it across queries. Adding vertices can also move the storage and
    // leave the pointer dangling.
    return &m_vertices[std::size_t(index)];
}

void CPolyLine::set_vertex_flags(int index, std::uint8_t selected, std::uint8_t marked) {
    CPolyVertex& v = m_vertices[std::size_t(index)];
    v.selected = selected;
    v.marked = marked;
    vertices_changed();
}

void CPolyLine::set_segment_marked(int index, std::uint8_t marked) { m_vertices[std::size_t(index)].marked = marked; }

void CPolyLine::set_segment_visible(int index, std::uint8_t visible) {
    m_vertices[std::size_t(index)].visible = visible;
    vertices_changed();
}

void CPolyLine::set_vertex_data_link(int index, int value) { m_vertices[std::size_t(index)].data_index = value; }

void CPolyLine::change_vertex_data_link(int operation, int index, int value) {
    std::int32_t& link = m_vertices[std::size_t(index)].data_index;
    switch (operation) {
        case kOpSet: link = value; break;
        case kOpClear: link = -1; break;
        // Toggling never replaces one link by another: with value 5, a link of -1 becomes 5, but a
        // link of 3 becomes -1.
        case kOpToggle: link = link == -1 ? value : -1; break;
        default: break;
    }
}

// The flag and the minimum count must change together, since Serialize stores only the count and
// load_vertices derives the closed state from it. Closing also brings segment 0 into being, which
// is why the vertices count as changed although none moved.
void CPolyLine::set_closed(bool closed) {
    m_closed = closed;
    m_min_vertex_count = closed ? 3 : 2;
    vertices_changed();
}

// With last index 4, the successor of 4 is 0 and the predecessor of 0 is 4. On an empty polyline
// this answers 0 and prev_vertex_index answers -1, neither of which is a vertex.
int CPolyLine::next_vertex_index(int index) const { return index >= get_last_index() ? 0 : index + 1; }

int CPolyLine::prev_vertex_index(int index) const { return index <= 0 ? get_last_index() : index - 1; }

void CPolyLine::get_vertex_list(CPointList& points) const {
    points.remove_all();
    points.set_expected_count(m_vertices.size());
    for (const CPolyVertex& v : m_vertices) points.append(v.point());
}

void CPolyLine::set_vertex_list(const CPointList& points) {
    // Every point is checked before the old vertices are removed, so one non-finite coordinate
    // refuses the whole list and leaves the polyline untouched.
    for (const DPoint& p : points)
        if (!IsFinitePoint(p.x, p.y)) return;
    remove_all_vertices();
    // Sized once: each vertex's data is appended in place.
    m_vertices.reserve(points.get_count());
    for (CVertexDataChannel& c : m_channels)
        if (c.is_active()) c.reserve(points.get_count());
    for (const DPoint& p : points) append_point(p.x, p.y);
}

bool CPolyLine::get_points(GKT_Context*, CPointList& points) const {
    // On failure the caller's list is not even cleared. On success a closed triangle yields four
    // points, the first one repeated.
    if (m_vertices.size() < 2) return false;
    get_vertex_list(points);
    if (m_closed) points.append(m_vertices[0].point());
    return true;
}

// Geometry.

double CPolyLine::get_length(bool closing) const {
    double length = 0.0;
    for (std::size_t i = 1; i < m_vertices.size(); ++i) {
        length += Distance2D(m_vertices[i - 1].x, m_vertices[i - 1].y, m_vertices[i].x, m_vertices[i].y);
    }
    // The closing argument decides here, not m_closed. Two vertices 5 apart measure 5 without
    // closing and 10 with it, as the way back is counted too.
    if (closing && m_vertices.size() >= 2) {
        const CPolyVertex& a = m_vertices.back();
        length += Distance2D(a.x, a.y, m_vertices[0].x, m_vertices[0].y);
    }
    return length;
}

// Finds the index at which a new vertex at the point would have to be inserted, or -1 when the
// point lies on no segment. A point on the closing segment gives n, which means after the last
// vertex.
int CPolyLine::get_insert_index(const DPoint& point) const {
    const int n = get_vertex_count();
    for (int i = 0; i < n; ++i) {
        const bool at_last = i == n - 1;
        if (at_last && !m_closed) break;
        const DPoint a = get_vertex_point(i);
        const DPoint b = get_vertex_point(at_last ? 0 : i + 1);
        if (point.is_equal(a)) return i + 1;
        if (IsPointOnSegment(point, a, b)) {
            // A point on the far end b is left to the next segment, where it is the start a and
            // gives the index after that vertex. The last vertex of an open polyline starts no
            // segment, so it is settled here: with four vertices the answer is 3, in front of the
            // last one.
            if (!point.is_equal(b)) return i + 1;
            if (!m_closed && i + 1 == n - 1) return i + 1;
        }
    }
    return -1;
}

bool CPolyLine::is_clockwise() const {
    if (m_vertices.empty()) return false;
    // Heights over the first vertex, as in get_area.
    const double y0 = m_vertices.front().y;
    double sum = 0.0;
    const CPolyVertex* prev = &m_vertices.back();
    for (const CPolyVertex& v : m_vertices) {
        // Adds twice the signed area under each edge, beginning with the edge from the last vertex
        // to the first. The square (0,0), (1,0), (1,1), (0,1) sums to 2, which is positive and so
        // counter-clockwise.
        sum += ((prev->y - y0) + (v.y - y0)) * (prev->x - v.x);
        prev = &v;
    }
    return sum <= 0.0;
}

void CPolyLine::set_orientation(bool counter_clockwise) {
    // The two values are opposites when the order is already right, so inequality means there is
    // nothing to do. A degenerate shape counts as clockwise and is therefore reversed whenever
    // counter-clockwise is asked for.
    if (counter_clockwise != is_clockwise()) return;
    reverse_vertices();
}

double CPolyLine::get_area() const {
    // The polygon-area rule over the vertices, without copying them: a last
    // vertex that repeats the first is no corner.
    std::size_t n = m_vertices.size();
    if (n >= 2 && m_vertices[0].point().is_equal(m_vertices[n - 1].point())) --n;
    if (n < 3) return 0.0;
    // Heights over the first vertex: far from the origin the sums of absolute
    // heights would swamp the small area between them.
    const double y0 = m_vertices[0].y;
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const CPolyVertex& a = m_vertices[i];
        const CPolyVertex& b = m_vertices[i + 1 == n ? 0 : i + 1];
        // Each term is twice the signed area of the trapezoid below the edge. For the unit square
        // the terms add up to 2 in size, and the halving on return gives 1; the absolute value
        // drops the orientation.
        sum += (b.x - a.x) * ((a.y - y0) + (b.y - y0));
    }
    return std::fabs(sum) / 2.0;
}

// The first step sets the direction and each step, that one included, must strictly follow it.
// Equal neighbours therefore break monotonicity: x values 0, 1, 1 fail. Fewer than three vertices
// count as monotonic on both axes.
void CPolyLine::get_monotonic(bool& x_monotonic, bool& y_monotonic) const {
    x_monotonic = true;
    y_monotonic = true;
    const std::size_t n = m_vertices.size();
    if (n < 3) return;
    const bool x_up = m_vertices[1].x - m_vertices[0].x > 0.0;
    const bool y_up = m_vertices[1].y - m_vertices[0].y > 0.0;
    for (std::size_t i = 1; i < n; ++i) {
        const double dx = m_vertices[i].x - m_vertices[i - 1].x;
        const double dy = m_vertices[i].y - m_vertices[i - 1].y;
        if (x_up ? !(dx > 0.0) : !(dx < 0.0)) x_monotonic = false;
        if (y_up ? !(dy > 0.0) : !(dy < 0.0)) y_monotonic = false;
    }
}

bool CPolyLine::x_direction_reverses() const {
    const std::size_t n = m_vertices.size();
    if (n <= 2) return false;
    // The direction is that of the whole run from first to last vertex, and steps of zero are
    // tolerated, unlike in get_monotonic. For x values 0, 2, 1, 3 the run goes up and the step
    // from 2 to 1 reports a reversal.
    const bool up = m_vertices[n - 1].x - m_vertices[0].x > 0.0;
    for (std::size_t i = 1; i < n; ++i) {
        const double dx = m_vertices[i].x - m_vertices[i - 1].x;
        if (up ? dx < 0.0 : dx > 0.0) return true;
    }
    return false;
}

void CPolyLine::reverse_vertices() {
    if (m_vertices.size() < 2) return;
    std::reverse(m_vertices.begin(), m_vertices.end());
    vertices_changed();
    // The items must follow their vertices to the new positions, or item i would describe another
    // vertex. data_on_reverse is virtual, so a subclass can rearrange a channel its own way.
    for (int c = 0; c < kVertexDataChannelCount; ++c) {
        if (m_channels[std::size_t(c)].is_active()) data_on_reverse(c);
    }
}

// Extents and transforms.

void CPolyLine::recalc_extents() {
    // An empty polyline has no box to compute and keeps the extents it had.
    if (m_vertices.empty()) return;
    double left = m_vertices[0].x;
    double right = left;
    double top = m_vertices[0].y;
    double bottom = top;
    for (const CPolyVertex& v : m_vertices) {
        left = std::min(left, v.x);
        right = std::max(right, v.x);
        bottom = std::min(bottom, v.y);
        top = std::max(top, v.y);
    }
    // set_extents takes left, top, right, bottom, while the window tests take top first. Top is
    // the largest y.
    set_extents(left, top, right, bottom);
}

void CPolyLine::extend_extents(const CPolyVertex& vertex) {
    // Growing the box needs a valid one to start from, so short polylines and undefined extents
    // are computed in full. Since the box can only grow, this suits an added vertex, not one that
    // was moved inwards or removed.
    if (m_vertices.size() <= 2 || has_undefined_extents()) {
        recalc_extents();
        return;
    }
    set_extents(std::min(get_left(), vertex.x), std::max(get_top(), vertex.y), std::max(get_right(), vertex.x),
                std::min(get_bottom(), vertex.y));
}

bool CPolyLine::translate(double dx, double dy) {
    // False means that nothing was touched. Non-finite offsets are refused up front, because they
    // would spoil every vertex beyond repair by a reverse move.
    if ((dx == 0.0 && dy == 0.0) || !IsFinitePoint(dx, dy)) return false;
    for (CPolyVertex& v : m_vertices) {
        v.x += dx;
        v.y += dy;
    }
    vertices_changed();
    recalc_extents();
    return true;
}

bool CPolyLine::rotate(double cx, double cy, double degrees) {
    if (degrees == 0.0 || !IsFinitePoint(cx, cy) || !std::isfinite(degrees)) return false;
    for (CPolyVertex& v : m_vertices) rotate_point(cx, cy, degrees, v.x, v.y);
    vertices_changed();
    recalc_extents();
    return true;
}

bool CPolyLine::scale(double cx, double cy, double fx, double fy) {
    if ((fx == 1.0 && fy == 1.0) || !IsFinitePoint(cx, cy) || !IsFinitePoint(fx, fy)) return false;
    for (CPolyVertex& v : m_vertices) scale_point(cx, cy, fx, fy, v.x, v.y);
    vertices_changed();
    recalc_extents();
    return true;
}

bool CPolyLine::get_mesh_geometry(CMeshGeometry& geometry) const {
    geometry.type_code = get_type_code();
    get_vertex_list(geometry.points);
    const std::size_t n = m_vertices.size();
    geometry.selected.resize(n);
    geometry.segment_flags.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        geometry.selected[i] = m_vertices[i].selected;
        // Vertex 0 of an open polyline ends no segment; its last vertex starts none.
        const bool ends_visible = (i > 0 || m_closed) && m_vertices[i].visible;
        bool starts_visible;
        if (i + 1 < n) {
            starts_visible = m_vertices[i + 1].visible != 0;
        } else {
            starts_visible = m_closed && m_vertices[0].visible;
        }
        // A vertex is flagged when a visible segment touches it on either side. In an open
        // polyline of three vertices whose first segment is hidden and second visible, the flags
        // are 0, 1, 1.
        geometry.segment_flags[i] = ends_visible || starts_visible ? 1 : 0;
    }
    return true;
}

// Copy and archive.

void CPolyLine::copy_from(const CEntity* source) {
    CEntity::copy_from(source);
    const CPolyLine* s = dynamic_cast<const CPolyLine*>(source);
    // A source that is no polyline has given its base attributes by now, and copying onto itself
    // must not disturb the revisions.
    if (!s || s == this) return;
    m_min_vertex_count = s->m_min_vertex_count;
    m_single_vertex_marker = s->m_single_vertex_marker;
    m_show_markers = s->m_show_markers;
    m_closed = s->m_closed;
    m_marks_apart = s->m_marks_apart;
    m_picked_grip = s->m_picked_grip;
    m_closing_faded = s->m_closing_faded;
    m_vertices = s->m_vertices;
    m_backup = s->m_backup;
    m_backup_valid = s->m_backup_valid;
    m_show_segment_points = s->m_show_segment_points;
    for (std::size_t c = 0; c < m_channels.size(); ++c) m_channels[c].copy_from(s->m_channels[c]);
    m_backup_items = s->m_backup_items;
    // The spatial index and the anchor list are derived from the vertices and are not copied, so
    // the replacement has to be announced.
    vertices_changed();
    channels_changed();
    // The copied backup items match the copied channels as they were at the
    // source's backup exactly when the source's channels had not changed since.
    m_backup_channel_revision = s->m_channel_revision == s->m_backup_channel_revision ? m_channel_revision : 0;
}

void CPolyLine::Serialize(plat::Archive& archive) {
    if (archive.IsLoading()) {
        // A record that ends inside the vertices must not leave the base
        // attributes of the file with the vertices of before.
        CEntity before;
        before.CEntity::copy_from(this);
        try {
            CEntity::Serialize(archive);
            load_vertices(archive);
        } catch (...) {
            CEntity::copy_from(&before);
            throw;
        }
        return;
    }
    CEntity::Serialize(archive);
    const std::size_t n = m_vertices.size();
    // 0xFFFF is the mark for a long count, so a count of exactly 65535 already needs the long
    // form: 65534 takes two bytes, 65535 takes six.
    if (n < 0xFFFF) {
        archive << std::uint16_t(n);
    } else {
        archive << std::uint16_t(0xFFFF) << std::uint32_t(n);
    }
    std::vector<std::uint8_t> bytes(n * CPolyVertex::kRecordSize);
    for (std::size_t i = 0; i < n; ++i) m_vertices[i].to_bytes(&bytes[i * CPolyVertex::kRecordSize]);
    if (!bytes.empty()) archive.Write(bytes.data(), bytes.size());
    archive << std::int32_t(m_min_vertex_count);
}

void CPolyLine::load_vertices(plat::Archive& archive) {
    std::uint16_t short_count = 0;
    archive >> short_count;
    std::uint64_t count = short_count;
    if (short_count == 0xFFFF) {
        std::uint32_t long_count = 0;
        archive >> long_count;
        count = long_count;
    }
    // The 4 bytes are the minimum vertex count that ends the record; three vertices need 3 * 24 +
    // 4 = 76 bytes. In 64 bits the product cannot overflow, even for the largest 32-bit count.
    const std::uint64_t needed = count * CPolyVertex::kRecordSize + 4;
    if (archive.remaining() < needed) {
        throw plat::ArchiveEndOfFile(plat::format_c(
            "vertex records at byte %llu: %llu vertices need %llu bytes, the archive holds %llu",
            static_cast<unsigned long long>(archive.position()), static_cast<unsigned long long>(count),
            static_cast<unsigned long long>(needed), static_cast<unsigned long long>(archive.remaining())));
    }
    // The count is bounded by the bytes the archive holds, so a forged one
    // cannot make the reader allocate beyond them.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count) * CPolyVertex::kRecordSize);
    if (!bytes.empty()) archive.Read(bytes.data(), bytes.size());
    std::vector<CPolyVertex> vertices(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        vertices[i] = CPolyVertex::from_bytes(&bytes[i * CPolyVertex::kRecordSize]);
    }
    std::int32_t min_count = 0;
    // This is the last read. Members change only after it, so a record that breaks off leaves the
    // old vertices and channels in place.
    archive >> min_count;

    // The record keeps no closed flag; the minimum vertex count that set_closed
    // ties to it tells which the polyline was.
    m_min_vertex_count = min_count;
    m_closed = min_count >= 3;
    // The old items are dropped first, so that data_on_append below fills the channels from index
    // 0 in step with the new vertices.
    for (CVertexDataChannel& c : m_channels) c.resize(0);
    channels_changed();
    m_vertices = std::move(vertices);
    vertices_changed();
    // Every active channel gets fresh items for the vertices read, for the
    // subclass records that follow to fill.
    const bool any_active =
        std::any_of(m_channels.begin(), m_channels.end(), [](const CVertexDataChannel& c) { return c.is_active(); });
    if (any_active) {
        for (int i = 0; i < get_vertex_count(); ++i) data_on_append(i);
    }
}

// Data channels.

void CPolyLine::init_data_channel(int channel, int kind, bool segment_data) {
    if (channel < 0 || channel >= kVertexDataChannelCount) return;
    CVertexDataChannel& c = m_channels[std::size_t(channel)];
    c.set_kind(kind);
    c.set_index(channel);
    c.set_segment_data(segment_data);
    channels_changed();
}

CVertexDataItem& CPolyLine::get_channel_item(int channel, int item) {
    // The caller may write through the reference, so the call counts as a change even if it only
    // reads. Use the const overload for reading, or the channels will seem to differ from the
    // backup.
    channels_changed();
    return m_channels.at(std::size_t(channel)).item(std::size_t(item));
}

const CVertexDataItem& CPolyLine::get_channel_item(int channel, int item) const {
    return m_channels.at(std::size_t(channel)).item(std::size_t(item));
}

void CPolyLine::copy_channel_item(int channel, int from, int to) {
    CVertexDataChannel& c = m_channels.at(std::size_t(channel));
    // Copying an item onto itself keeps the revision, so a backup still matches.
    if (from == to) return;
    c.item(std::size_t(to)) = c.item(std::size_t(from));
    channels_changed();
}

void CPolyLine::destroy_data_channels() {
    for (CVertexDataChannel& c : m_channels) c.resize(0);
    for (auto& items : m_backup_items) items.clear();
    channels_changed();
}

void CPolyLine::make_item(int channel, int vertex, CVertexDataItem& item) {
    // The item gets the channel's kind before the virtual create_vertex_data may fill it. The
    // answer of that call is not used: when it is false, a fresh item of the right kind is stored
    // all the same.
    item = CVertexDataItem(m_channels[std::size_t(channel)].get_kind());
    create_vertex_data(channel, vertex, item);
}

// Inserts an item at the vertex's own index, which shifts the later ones as the vertex list does.
// data_on_append stores at the end instead and is also run by load_vertices for each vertex read.
void CPolyLine::data_on_insert(int vertex) {
    for (int c = 0; c < kVertexDataChannelCount; ++c) {
        if (!m_channels[std::size_t(c)].is_active()) continue;
        CVertexDataItem item;
        make_item(c, vertex, item);
        m_channels[std::size_t(c)].insert_item(std::size_t(vertex), std::move(item));
    }
    channels_changed();
}

void CPolyLine::data_on_append(int vertex) {
    for (int c = 0; c < kVertexDataChannelCount; ++c) {
        if (!m_channels[std::size_t(c)].is_active()) continue;
        CVertexDataItem item;
        make_item(c, vertex, item);
        m_channels[std::size_t(c)].store_item(std::size_t(vertex), std::move(item));
    }
    channels_changed();
}

void CPolyLine::data_on_remove(int vertex) {
    for (CVertexDataChannel& c : m_channels) {
        if (c.is_active()) c.remove_item(std::size_t(vertex));
    }
    channels_changed();
}

// Takes a channel number, unlike its siblings, which take a vertex and go through the active
// channels themselves; here reverse_vertices does the choosing.
void CPolyLine::data_on_reverse(int channel) {
    if (channel < 0 || channel >= kVertexDataChannelCount) return;
    m_channels[std::size_t(channel)].reverse();
    channels_changed();
}

bool CPolyLine::create_vertex_data(int, int, CVertexDataItem&) { return false; }

// Numbers start at 1 and are not reused, so a backup taken at revision 2 no longer matches once a
// change has made it 3. That leaves 0 free for copy_from to mark a backup that matches nothing.
void CPolyLine::channels_changed() { m_channel_revision = m_next_revision++; }
