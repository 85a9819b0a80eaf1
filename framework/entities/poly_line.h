#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/dpoint.h"
#include "framework/core/point_list.h"
#include "framework/entities/entity.h"
#include "framework/entities/vertex_data.h"
#include "plat/types.h"

// The vertex record. It is stored byte for byte (little-endian), so its layout
// is a file format: x, y, the selected, marked, visible and spare bytes, and the
// attached-data index. The segment bytes describe the segment that ends here.
struct CPolyVertex {
    double x = 0.0;
    double y = 0.0;
    std::uint8_t selected = 0;
    std::uint8_t marked = 0;
    std::uint8_t visible = 1;
    std::uint8_t spare = 0;
    std::int32_t data_index = -1;

    static constexpr std::size_t kRecordSize = 24;

    // Bytes 16..19 as one little-endian word: selected, marked, visible, spare.
    std::uint32_t get_flag_word() const {
        return std::uint32_t(selected) | std::uint32_t(marked) << 8 | std::uint32_t(visible) << 16 |
               std::uint32_t(spare) << 24;
    }
    void set_flag_word(std::uint32_t word) {
        selected = std::uint8_t(word & 0xFF);
        marked = std::uint8_t(word >> 8 & 0xFF);
        visible = std::uint8_t(word >> 16 & 0xFF);
        spare = std::uint8_t(word >> 24 & 0xFF);
    }
    DPoint point() const { return {x, y}; }

    // The record 24 bytes at out.
    void to_bytes(std::uint8_t* out) const;
    static CPolyVertex from_bytes(const std::uint8_t* in);
};
static_assert(sizeof(CPolyVertex) == CPolyVertex::kRecordSize, "the vertex record is a file format");

// The flag word of a vertex made from a bare point: only its segment visible.
constexpr std::uint32_t kVertexFlagsFromPoint = 0x10000;

// Hit-test mode that only reports the distance.
constexpr int kHitTestDistanceOnly = 28;
// Picked grip for the whole polyline.
constexpr int kPickedWholePolyline = 0x7FFFFFFF;
// Capability: the entity shows data tips in this view.
constexpr int kCapabilityDataTips = 110;

// The cross product (a, b, c) x (d, e, f) into (x, y, z); returns its length.
double CrossProduct3(double a, double b, double c, double d, double e, double f, double& x, double& y, double& z);

// The open or closed polyline entity. Segment i runs from vertex i - 1 to vertex
// i; segment 0 is the closing segment from the last vertex to vertex 0 and
// exists only when closed. Index arguments are not validated (0 .. last;
// insertion 0 or more).
class CPolyLine : public CEntity {
    PLAT_DECLARE_DYNCREATE(CPolyLine, CEntity)

public:
    CPolyLine();
    ~CPolyLine() override;
    CPolyLine(const CPolyLine&) = delete;
    CPolyLine& operator=(const CPolyLine&) = delete;

    // CEntity's interface.

    // After the base record: the vertex count (16 bits, or 0xFFFF and 32 bits),
    // the 24-byte records and the minimum vertex count. A failed load throws
    // plat::ArchiveException and leaves the polyline as it was.
    void Serialize(plat::Archive& archive) override;
    void set_drag_origin(double x, double y) override;
    int get_grip_cursor(GKT_ViewMapper* mapper, plat::Point device_point) const override;
    // -1 for a whole-polyline drag without a drag origin; else 0.
    int drag_grip_to(double x, double y) override;
    bool hit_grip(GKT_ViewMapper* mapper, plat::Point device_point) override;
    int get_anchor_count() const override;
    DPoint get_anchor(int index) const override;
    int get_grip_count() const override;
    DPoint get_grip(int index) const override;
    void get_redraw_rect(plat::Rect& rect, GKT_ViewMapper* mapper, plat::Wnd* window) const override;
    void draw(plat::Dc& dc, GKT_ViewMapper* mapper) override;
    DPoint get_nearest_point(double x, double y) const override;
    DPoint get_nearest_point_in_view(GKT_ViewMapper* mapper, double x, double y) const override;
    DPoint get_nearest_on_segments(double x, double y, bool& at_vertex, int& index) const override;
    DPoint get_nearest_on_segments_in_view(GKT_ViewMapper* mapper, double x, double y, bool& at_vertex,
                                           int& index) const override;
    bool find_segment_at(double x, double y, int& index, DPoint& start, DPoint& end,
                         bool include_selected) const override;
    int get_segment_index_at(double x, double y) const override;
    void get_data_tip_text(const DPoint& point, int option, GKT_ViewMapper* mapper, std::string& text) const override;
    bool query_capability(const CEntityCapabilityRequest* request, GKT_ViewMapper* mapper,
                          int capability_id) const override;
    int is_polyline() const override { return 1; }
    // False with fewer than two vertices; vertex 0 repeated at the end when closed.
    bool get_points(GKT_Context* context, CPointList& points) const override;
    bool select_vertices_in_window(int operation, double top, double left, double bottom, double right) override;
    bool move_selected_vertices(double dx, double dy) override;
    bool clear_vertex_selection() override;
    int count_selected_vertices() const override;
    bool clear_vertex_data_links() override;
    bool has_vertex_data_links() const override;
    bool hit_test(int mode, double x, double y, double& distance, bool& hit) override;
    bool segment_hit_in_window(int operation, double top, double left, double bottom, double right, int window_mode,
                               int segment_option) override;
    bool clear_segment_marks() override;
    int count_marked_segments() const override;
    bool rotate(double cx, double cy, double degrees) override;
    bool scale(double cx, double cy, double fx, double fy) override;
    bool translate(double dx, double dy) override;
    bool contains_point(GKT_Context* context, double x, double y, bool edge_counts) const override;
    bool intersects_window(double top, double left, double bottom, double right, GKT_ViewMapper* mapper,
                           plat::Wnd* window) const override;
    bool get_mesh_geometry(CMeshGeometry& geometry) const override;
    void copy_from(const CEntity* source) override;
    // The backup holds the vertex records and the items of the data channels.
    bool backup_geometry() override;
    bool restore_geometry() override;
    bool geometry_changed() const override;
    bool restore_and_translate(double dx, double dy) override;
    void recalc_extents() override;

    // Operations the polyline adds, in declaration order.

    virtual bool remove_all_vertices();
    virtual bool append_vertex(const CPolyVertex& vertex);
    virtual bool delete_vertex(int index);
    virtual bool insert_vertex(int index, const CPolyVertex& vertex);
    // Per-segment point lists of subclasses; the base keeps none.
    virtual void set_segment_points(int segment, const CPointList& points);
    virtual void copy_segment_points(int segment, CPointList& points) const;
    virtual const CPointList& get_segment_points(int segment) const;
    virtual void delete_last_vertex(bool& refused);
    virtual bool delete_vertex_near(double x, double y, bool& refused);
    virtual void get_monotonic(bool& x_monotonic, bool& y_monotonic) const;
    // Crossings between segments that share no vertex; touching counts.
    virtual bool crosses_itself() const;
    virtual void reverse_vertices();
    virtual void extend_extents(const CPolyVertex& vertex);
    // out_index may be null.
    virtual bool segments_in_window(bool closed, double top, double left, double bottom, double right,
                                    int segment_option, int* out_index) const;
    virtual void draw_polyline(bool closed, plat::Dc& dc, GKT_ViewMapper* mapper);
    virtual void draw_segments(bool closed, plat::Dc& dc, GKT_ViewMapper* mapper);
    virtual void draw_vertex_markers(bool closed, plat::Dc& dc, GKT_ViewMapper* mapper);
    virtual void draw_marked_segments(bool closed, plat::Dc& dc, GKT_ViewMapper* mapper);
    virtual void draw_selected(bool closed, plat::Dc& dc, GKT_ViewMapper* mapper);
    virtual void draw_vertex_selection(bool closed, plat::Dc& dc, GKT_ViewMapper* mapper);
    virtual void draw_direction_arrow(plat::Dc& dc, GKT_ViewMapper* mapper, const DPoint& a, const DPoint& b,
                                      const DPoint& c);
    virtual void draw_selected_vertex_ticks(plat::Dc& dc, GKT_ViewMapper* mapper, const DPoint& a, const DPoint& b,
                                            const DPoint& c, int vertex);
    virtual void draw_segment_points(plat::Dc& dc, GKT_ViewMapper* mapper);
    virtual void data_on_insert(int vertex);
    virtual void data_on_append(int vertex);
    virtual void data_on_remove(int vertex);
    virtual void data_on_reverse(int channel);
    // Fills a new item of the channel for the vertex; the base fills nothing.
    virtual bool create_vertex_data(int channel, int vertex, CVertexDataItem& item);

    // Vertex access.

    int get_vertex_count() const { return int(m_vertices.size()); }
    int get_last_index() const { return int(m_vertices.size()) - 1; }
    CPolyVertex get_vertex(int index) const { return m_vertices[std::size_t(index)]; }
    // The record in place, for callers that change it.
    CPolyVertex* get_vertex_ptr(int index);
    const CPolyVertex* get_vertex_ptr(int index) const { return &m_vertices[std::size_t(index)]; }
    DPoint get_vertex_point(int index) const { return m_vertices[std::size_t(index)].point(); }
    bool is_vertex_selected(int index) const { return m_vertices[std::size_t(index)].selected != 0; }
    bool is_segment_marked(int index) const { return m_vertices[std::size_t(index)].marked != 0; }
    bool is_segment_visible(int index) const { return m_vertices[std::size_t(index)].visible != 0; }
    void set_vertex_flags(int index, std::uint8_t selected, std::uint8_t marked);
    void set_segment_marked(int index, std::uint8_t marked);
    void set_segment_visible(int index, std::uint8_t visible);
    int get_vertex_data_link(int index) const { return m_vertices[std::size_t(index)].data_index; }
    void set_vertex_data_link(int index, int value);
    bool has_vertex_data_link(int index) const { return m_vertices[std::size_t(index)].data_index != -1; }
    // 16 stores value, 17 stores -1, 18 stores value when the link is -1 and -1
    // otherwise; other operations change nothing.
    void change_vertex_data_link(int operation, int index, int value);

    bool is_open() const { return !m_closed; }
    bool is_closed() const { return m_closed; }
    // Also sets the minimum vertex count: 3 closed, 2 open.
    void set_closed(bool closed);
    int get_min_vertex_count() const { return m_min_vertex_count; }

    // i + 1 and i - 1, wrapping at both ends whether or not closed.
    int next_vertex_index(int index) const;
    int prev_vertex_index(int index) const;

    void get_vertex_list(CPointList& points) const;
    // Replaces every vertex by the points, each with flag word 0x10000 and no data.
    void set_vertex_list(const CPointList& points);
    void append_point(double x, double y);
    void set_vertex_at_grow(int index, double x, double y, std::uint32_t flag_word, int data_index);
    void set_vertex(int index, double x, double y);

    // Geometry.

    // Segments 1..last, plus last to 0 when closing is asked for.
    double get_length(bool closing) const;
    int get_insert_index(const DPoint& point) const;
    // True for clockwise and degenerate order (y up); false when empty.
    bool is_clockwise() const;
    void set_orientation(bool counter_clockwise);
    double get_area() const;
    // The first crossing of the pairs crosses_itself tests.
    bool find_self_crossing(DPoint& point) const;
    bool x_direction_reverses() const;

    // Selection queries.

    // The vertex nearest to (x, y) among those touching a visible segment; -1
    // when none.
    int find_nearest_vertex(double x, double y, bool include_selected) const;
    void get_found_segment(int& index, bool& at_vertex) const;
    // No segment found until the next window test finds one.
    void forget_found_segment() const {
        m_found_index = -1;
        m_found_at_vertex = 1;
    }

    // Fields.

    int get_single_vertex_marker() const { return m_single_vertex_marker; }
    void set_single_vertex_marker(int marker) { m_single_vertex_marker = marker; }
    bool get_show_vertex_markers() const { return m_show_markers != 0; }
    void set_show_vertex_markers(bool on) { m_show_markers = on ? 1 : 0; }
    bool get_marks_drawn_apart() const { return m_marks_apart != 0; }
    void set_marks_drawn_apart(bool on) { m_marks_apart = on ? 1 : 0; }
    bool get_closing_segment_faded() const { return m_closing_faded != 0; }
    void set_closing_segment_faded(bool on) { m_closing_faded = on ? 1 : 0; }
    int get_picked_grip() const { return m_picked_grip; }
    void set_picked_grip(int grip) { m_picked_grip = grip; }
    bool get_show_segment_points() const { return m_show_segment_points != 0; }
    void set_show_segment_points(bool on) { m_show_segment_points = on ? 1 : 0; }
    plat::Colour get_segment_point_colour() const { return m_segment_point_colour; }
    void set_segment_point_colour(plat::Colour colour) { m_segment_point_colour = colour; }
    bool is_backup_valid() const { return m_backup_valid != 0; }
    const std::vector<CPolyVertex>& get_backup() const { return m_backup; }

    // Data channels.

    // Kind only while 0, index only while unset; subclass constructors call it.
    void init_data_channel(int channel, int kind, bool segment_data);
    CVertexDataItem& get_channel_item(int channel, int item);
    const CVertexDataItem& get_channel_item(int channel, int item) const;
    void copy_channel_item(int channel, int from, int to);
    void destroy_data_channels();
    const CVertexDataChannel& get_data_channel(int channel) const { return m_channels[std::size_t(channel)]; }

private:
    class SpatialIndex;
    struct IndexDeleter {
        void operator()(SpatialIndex* index) const;
    };
    enum class SegmentFilter { none, search };

    // The polyline's part of the archive record; throws on a short record.
    void load_vertices(plat::Archive& archive);
    // Every change of coordinates, count or flags passes here.
    void vertices_changed();
    void channels_changed();
    // The index when building one pays off; null for a plain scan.
    SpatialIndex* index_for_query(bool always) const;
    // Segment i (end index, 0 the closing one) nearest by perpendicular foot.
    int search_segment(double x, double y, bool include_selected, SegmentFilter filter, double* distance) const;
    // The nearer of the nearest vertex and the nearest segment foot.
    DPoint nearest_vertex_or_foot(double x, double y, bool include_selected, bool& at_vertex, int& index) const;
    int nearest_vertex_scan(double x, double y, bool include_selected) const;
    bool vertex_admitted(int i, bool include_selected) const;
    bool segment_admitted(int i, bool include_selected) const;
    bool contains_scan(double x, double y, int edge_mode) const;
    // Of the non-adjacent segment pairs, the first that meet in scan order.
    bool first_self_crossing(bool stop_at_any, DPoint* point) const;
    bool window_holds(const CPolyVertex& v, double top, double left, double bottom, double right) const;
    bool option_admits(int option, int index) const;
    int near_grip_count(GKT_ViewMapper* mapper, plat::Point device_point, int* first) const;
    bool pick_window_meets(GKT_ViewMapper* mapper, plat::Point device_point) const;
    void apply_byte_operation(int operation, std::uint8_t& byte, bool& changed) const;
    void make_item(int channel, int vertex, CVertexDataItem& item);

    std::int32_t m_min_vertex_count = 2;
    std::int32_t m_single_vertex_marker = 0;
    std::uint8_t m_show_markers = 1;
    bool m_closed = false;
    std::uint8_t m_marks_apart = 0;
    std::int32_t m_picked_grip = -1;
    std::uint8_t m_closing_faded = 0;
    std::vector<CPolyVertex> m_vertices;
    std::vector<CPolyVertex> m_backup;
    std::uint8_t m_backup_valid = 0;
    std::uint8_t m_show_segment_points = 0;
    plat::Colour m_segment_point_colour = 0x0000FF;
    mutable std::int32_t m_found_index = -1;
    mutable std::uint8_t m_found_at_vertex = 1;
    CVertexDataChannels m_channels;

    // The channel items as they were at the backup, and the revision of the
    // channels then, so that a restore copies items back only when they changed.
    std::array<std::vector<CVertexDataItem>, kVertexDataChannelCount> m_backup_items;
    std::uint64_t m_channel_revision = 0;
    std::uint64_t m_next_revision = 1;
    std::uint64_t m_backup_channel_revision = 0;

    mutable std::unique_ptr<SpatialIndex, IndexDeleter> m_index;
    mutable int m_queries_since_change = 0;
    mutable std::vector<int> m_anchors;
    mutable bool m_anchors_valid = false;
};
