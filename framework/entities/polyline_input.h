#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/dpoint.h"
#include "framework/core/point_list.h"
#include "framework/entities/poly_line.h"
#include "plat/types.h"

// Input modes.
enum : int { kInputModeLine = 20006, kInputModeArcStarted = 20007, kInputModeArcPointFixed = 20008 };

// Hook query asked for the colour of the input's own line.
constexpr int kInputColourQuery = 30001;

// How arcs and circles are built, as the arc and circle dialogs give it.
struct GKT_ArcOptions {
    // 0 start, a point on the arc, end; 1 centre and end point; 2 centre and sweep.
    std::int32_t arc_construction = 0;
    // 0 centre and radius; 1 centre and a point on the circle.
    std::int32_t circle_construction = 1;
    // Non-zero: segments of about segment_length instead of segment_count segments.
    std::int32_t by_length = 0;
    std::int32_t segment_count = 20;
    double segment_length = 0.1;
    double sweep = 0.0;  // degrees
    double radius = 1.0;
    bool counter_clockwise = true;
    bool circle = false;
};

// A label of the input: text beside a device point, aligned by a world direction.
struct GKT_InputLabel {
    std::string text;
    plat::Point anchor;
    DPoint direction;
    double offset = 0.0;  // pixels along the direction
};

// What the labels draw: the texts and the light-grey auxiliary lines and arcs.
struct GKT_InputLabelLayout {
    struct Arc {
        plat::Point centre;
        int radius = 0;
        double from = 0.0;  // radians, counter-clockwise with y up
        double to = 0.0;
    };
    struct Line {
        std::vector<plat::Point> points;
        bool dashed = false;
    };
    std::vector<GKT_InputLabel> labels;
    std::vector<Line> lines;
    std::vector<Arc> arcs;
};

// The rubber-band input of a document: a polyline whose last vertex follows the
// mouse while the ones before it are fixed, with arcs, circles, single-step undo
// and a target polyline (a drawing tool or model object) that receives the
// vertices when the input ends.
class GKT_PolylineInput : public CPolyLine {
public:
    GKT_PolylineInput();
    ~GKT_PolylineInput() override;

    // CEntity's interface.

    int get_anchor_count() const override;
    DPoint get_anchor(int index) const override;
    void draw(plat::Dc& dc, GKT_ViewMapper* mapper) override;
    DPoint get_nearest_point_in_view(GKT_ViewMapper* mapper, double x, double y) const override;
    DPoint get_nearest_on_segments_in_view(GKT_ViewMapper* mapper, double x, double y, bool& at_vertex,
                                           int& index) const override;

    // Target and flags.

    // Deletes the previous target.
    void set_target(std::unique_ptr<CPolyLine> target);
    CPolyLine* get_target() const { return m_target.get(); }
    // Drops the rubber-band vertex, hands every vertex record to the target and
    // gives the target up; null without one.
    std::unique_ptr<CPolyLine> take_target();
    void set_closed(bool closed, bool apply);
    void close_once(bool closed);
    void clear_closed() { m_closed_input = false; }
    bool is_closed_input() const { return m_closed_input; }
    void set_lines_only(bool flag) { m_lines_only = flag; }
    bool is_lines_only() const { return m_lines_only; }
    void set_show_dimensions(bool flag) { m_show_dimensions = flag; }
    bool get_show_dimensions() const { return m_show_dimensions; }
    void set_show_coordinates(bool flag) { m_show_coordinates = flag; }
    bool get_show_coordinates() const { return m_show_coordinates; }
    void set_draws_itself(bool flag) { m_draws_itself = flag; }
    bool get_draws_itself() const { return m_draws_itself; }
    bool get_apply_closed() const { return m_apply_closed; }
    // The shape is still being entered; set from construction.
    void set_in_progress(bool flag) { m_in_progress = flag; }
    bool is_in_progress() const { return m_in_progress; }

    // Starting and the history.

    void reset();
    void clear_snapshots();
    void push_snapshot(int mode);
    bool can_undo() const { return m_snapshots.size() > 1; }
    int get_snapshot_count() const { return int(m_snapshots.size()); }
    // The restored mode; line mode and no change with fewer than two snapshots.
    int undo_step();

    // Line input.

    void add_vertex(const DPoint& point);
    void move_rubber_vertex(const DPoint& point);
    void set_last_vertex(const DPoint& point);
    void fix_point(const DPoint& point);
    void fix_at_first();
    void remove_last_fixed();
    void replace_last_vertex();
    DPoint get_last_fixed() const;
    int get_mode() const { return m_mode; }
    bool is_line_mode() const { return m_mode == kInputModeLine; }
    bool arcs_allowed() const { return is_line_mode() && !m_lines_only; }
    bool can_start_arc() const { return arcs_allowed() && get_vertex_count() >= 2; }

    // Arc and circle input.

    void set_arc_input(const GKT_ArcOptions& options);
    bool is_arc_input() const { return m_mode != kInputModeLine && !m_options.circle; }
    bool is_circle_input() const { return m_mode != kInputModeLine && m_options.circle; }
    const GKT_ArcOptions& get_arc_options() const { return m_options; }
    // The options the next arc or circle takes, without starting one.
    void set_arc_options(const GKT_ArcOptions& options) { m_options = options; }
    int get_arc_start() const { return m_arc_start; }
    DPoint get_arc_point(int i) const { return m_arc_points[i]; }
    void begin_arc(const DPoint& point, bool fix);
    void update_arc(const DPoint& point, bool fix);

    // Finishing and closing.

    bool can_finish() const;
    bool meets_first() const;
    bool can_close() const { return !m_lines_only && get_vertex_count() >= 4; }
    // Mirrors the fixed vertices about the line from the first to the last fixed
    // one and closes the outline there.
    void close_input();

    // Labels.

    // The labels and auxiliary lines for the dc's current font.
    GKT_InputLabelLayout layout_input_labels(plat::Dc& dc, GKT_ViewMapper* mapper) const;
    void draw_input_labels(plat::Dc& dc, GKT_ViewMapper* mapper);

private:
    struct Snapshot {
        int mode = kInputModeLine;
        CPointList points;
        GKT_ArcOptions options;
        int arc_start = -1;
        DPoint arc_points[3];
    };

    void rebuild_shape();
    void build_arc();
    void build_circle();
    // Appends a copy of the last vertex as the new rubber-band vertex.
    void append_rubber_copy();
    void line_labels(plat::Dc& dc, GKT_ViewMapper* mapper, GKT_InputLabelLayout& layout) const;
    void arc_labels(GKT_ViewMapper* mapper, GKT_InputLabelLayout& layout) const;
    std::string unit_word(GKT_ViewMapper* mapper) const;

    bool m_closed_input = false;
    bool m_lines_only = false;
    std::unique_ptr<CPolyLine> m_target;
    bool m_apply_closed = true;
    bool m_draws_itself = false;
    bool m_show_dimensions = false;
    bool m_show_coordinates = false;
    std::vector<Snapshot> m_snapshots;
    int m_arc_start = -1;
    DPoint m_arc_points[3];
    GKT_ArcOptions m_options;
    int m_mode = kInputModeLine;
    bool m_in_progress = true;
};
