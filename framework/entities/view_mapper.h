#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/dpoint.h"
#include "framework/entities/draw_context.h"
#include "framework/entities/hook_table.h"
#include "plat/gdi.h"
#include "plat/types.h"
#include "plat/window.h"

class CPointList;
class GKT_NumberFormats;
class GKT_Units;
namespace plat {
class RegistryStore;
}

// Event codes the trackers take (the interaction state machine's numbering).
enum : int {
    GKT_TRACK_ESCAPE_KEY = 301,
    GKT_TRACK_ENTER_KEY = 302,
    GKT_TRACK_LEFT_ARROW_KEY = 306,
    GKT_TRACK_RIGHT_ARROW_KEY = 307,
    GKT_TRACK_UP_ARROW_KEY = 308,
    GKT_TRACK_DOWN_ARROW_KEY = 309,
    GKT_TRACK_LEFT_BUTTON_DOWN = 401,
    GKT_TRACK_LEFT_BUTTON_UP = 402,
    GKT_TRACK_MOUSE_MOVE = 405,
    GKT_TRACK_MIDDLE_BUTTON_DOUBLEDOWN = 406,
    GKT_TRACK_MIDDLE_BUTTON_DOWN = 407,
    GKT_TRACK_MIDDLE_BUTTON_UP = 408,
    GKT_TRACK_KEY_DOWN = 410,
};

// Colour modes.
enum : int {
    GKT_COLOUR_NORMAL = 101,
    GKT_COLOUR_BLACK_AND_WHITE = 102,
    GKT_COLOUR_GREY = 103,
    GKT_COLOUR_FADED = 104,
};

class GKT_ViewMapper;

// What the framework's trackers read of an interaction event. The state
// machine's event lives above this library: its handler copies these fields
// in and applies the answer (mark handled, request the transition).
struct GKT_TrackerEvent {
    int code = 0;
    int key = 0;  // virtual-key code of KEY_DOWN
    plat::Point point{2147483647, 2147483647};
    plat::Wnd* window = nullptr;
    GKT_ViewMapper* mapper = nullptr;
};

struct GKT_TrackerAnswer {
    bool handled = false;
    // 10001 stay, 10002 pop, 10003 back to the base state; sub-state 20001 keep.
    int state = 10001;
    int substate = 20001;
    bool wants_transition() const { return state != 10001; }
};

// The world-to-device mapping of one view or preview: world units with y up
// to device pixels with y down, its device context and drawing context, zoom,
// pan and their trackers, colour mode, label style and printer scaling.
//
// Every mapper alive is listed process-wide; linked views copy one view's
// world window to every other of the same metric class.
class GKT_ViewMapper {
public:
    static constexpr int kNoMouse = 0x7FFFFFFF;
    static constexpr int kPickPixels = 6;
    static constexpr int kNearPixels = 12;
    static constexpr int kClamp = 300000;

    GKT_ViewMapper();
    ~GKT_ViewMapper();
    GKT_ViewMapper(const GKT_ViewMapper&) = delete;
    GKT_ViewMapper& operator=(const GKT_ViewMapper&) = delete;

    // None of these is owned. The preview control's name is "Dialog".
    void attach(plat::Wnd* window, const GKT_Units* units, GKT_NumberFormats* formats, GKT_HookTable* doc_hooks,
                std::string name, int tag = -1);
    plat::Wnd* get_window() const { return window_; }
    void set_window(plat::Wnd* window) { window_ = window; }
    const GKT_Units* get_units() const { return units_; }
    GKT_NumberFormats* get_number_formats() const { return formats_; }
    const std::string& get_name() const { return name_; }
    int get_tag() const { return tag_; }

    GKT_DrawContext& get_draw_context() { return draw_context_; }
    const GKT_DrawContext& get_draw_context() const { return draw_context_; }
    plat::Dc* get_dc() const { return dc_; }
    // Not owned; a new dc prepares the draw context for it.
    void set_dc(plat::Dc* dc);

    // Latches once world origin, world size, device origin and device size were set.
    bool is_ready() const { return ready_; }

    void set_world_origin(double x, double y);
    void set_world_origin(const DPoint& p) { set_world_origin(p.x, p.y); }
    DPoint get_world_origin() const { return world_origin_; }
    // A zero width or height is ignored (the window stays); the set-flag rises all the same.
    void set_world_size(double width, double height);
    DPoint get_world_size() const { return {world_width_, world_height_}; }
    void set_device_origin(int x, int y);
    plat::Point get_device_origin() const { return device_origin_; }
    plat::Size get_device_size() const { return device_size_; }
    plat::Rect get_device_rect() const;
    void set_device_size(int width, int height);
    // Device window = the client rectangle, less the margins when given.
    void fit_to_window(plat::Wnd* window, const plat::Rect* margins);

    int get_draw_layer() const { return draw_layer_; }
    int set_draw_layer(int order);
    int get_label_mode() const { return label_mode_; }
    // 114, 116, 117, 118, 119; anything else is ignored.
    void set_label_mode(int mode);
    plat::Point get_last_mouse() const { return last_mouse_; }
    void set_last_mouse(int x, int y) { last_mouse_ = {x, y}; }
    void reset_last_mouse() { last_mouse_ = {kNoMouse, kNoMouse}; }
    std::uint8_t get_snap_state() const { return snap_state_; }
    void set_snap_state(std::uint8_t state) { snap_state_ = state; }
    bool is_metafile_output() const { return metafile_output_; }
    void set_metafile_output(bool on) { metafile_output_ = on; }
    // Polylines mark their vertices with crosses instead of circles: the
    // user's preference, which the view copies in before it draws.
    bool get_cross_vertex_markers() const { return cross_vertex_markers_; }
    void set_cross_vertex_markers(bool on) { cross_vertex_markers_ = on; }
    // The device rectangle of the page cell a printed view is drawn into;
    // all zero when none.
    void set_print_rect(const plat::Rect& rect) { print_rect_ = rect; }
    const plat::Rect& get_print_rect() const { return print_rect_; }
    bool has_print_rect() const {
        return print_rect_.left != 0 || print_rect_.top != 0 || print_rect_.right != 0 || print_rect_.bottom != 0;
    }

    // Truncated toward zero and clamped to +-300000 pixels.
    plat::Point world_to_device(const DPoint& p) const;
    plat::Point world_to_device(double x, double y) const { return world_to_device(DPoint{x, y}); }
    DPoint device_to_world(int x, int y) const { return device_to_world_d(x, y); }
    DPoint device_to_world(plat::Point p) const { return device_to_world_d(p.x, p.y); }
    DPoint device_to_world_pt(int x, int y) const { return device_to_world_d(x, y); }
    DPoint device_to_world_d(double x, double y) const;

    // World box: left, top (largest y), right, bottom (smallest y).
    struct WorldBox {
        double left = 0.0, top = 0.0, right = 0.0, bottom = 0.0;
    };
    WorldBox get_visible_window() const;
    void get_visible_extent(double& left, double& bottom, double& right, double& top) const;
    // Shows the box of two corners given in any order.
    void set_visible_window(double x1, double y1, double x2, double y2);

    plat::Rect get_pick_box(int x, int y) const;
    void get_pick_window(int x, int y, DPoint& corner1, DPoint& corner2) const;
    // x1, y1 (world of the top-left pick corner), x2, y2 (bottom-right).
    void get_pick_rect(plat::Point p, double& x1, double& y1, double& x2, double& y2) const;
    // The dc's clip box grown by 38 pixels, corner by corner.
    void get_clip_world_rect(DPoint& corner1, DPoint& corner2, const plat::Dc& dc) const;
    // The same on the current dc; false (corners untouched) without one.
    bool get_visible_world_rect(double& x1, double& y1, double& x2, double& y2) const;
    bool is_near(const DPoint& p, int x, int y) const;
    bool are_near(const DPoint& a, const DPoint& b) const;
    // The world length of a 12-pixel square's diagonal.
    double get_near_distance() const;
    double pixels_to_world_x(int n) const;

    void set_symbol_scale(double value) { symbol_scale_ = value; }
    // Fixed symbols draw at scale 1. Answers the previous flag.
    bool set_unit_symbol_scale(bool fixed);
    double get_symbol_scale() const;
    // Symbols shrink when the box (around the model) is smaller than the window shows.
    void fit_symbol_factor(double left, double top, double right, double bottom, plat::Wnd* window,
                           const plat::Rect* margins);

    void set_fixed_scale(bool on) { fixed_scale_ = on; }
    bool is_fixed_scale() const { return fixed_scale_; }
    // true: the scale is world units per 1000 mm of paper; false: per 12 inches.
    void set_metric_scale_units(bool metric) { metric_scale_ = metric; }
    bool is_metric_scale_units() const { return metric_scale_; }
    void set_scale_value(double value) { scale_value_ = value; }
    double get_scale_value() const { return scale_value_; }
    void apply_fixed_scale(const plat::Dc& dc);

    // World extents (dx, dy) of 1000 mm or of 12 inches of paper on dc.
    DPoint get_paper_unit_size(const plat::Dc* dc) const;
    DPoint mm_to_world(const plat::Dc* dc, double wmm, double hmm) const;
    DPoint mm_to_world_on_dc(double wmm, double hmm) const { return mm_to_world(dc_, wmm, hmm); }
    DPoint inches_to_world(const plat::Dc* dc, double win, double hin) const;
    static plat::Size mm_to_pixels(const plat::Dc* dc, double wmm, double hmm);
    // Truncated; 10 x 10 without a dc.
    static plat::Size inches_to_pixels(const plat::Dc* dc, double win, double hin);

    // Zoom In passes 0.9, Zoom Out 1 / 0.9. All zooms are refused while the
    // fixed scale is on and in a client area under 5 pixels. Zooming in
    // stops at the finest scale.
    void zoom_by_wheel(plat::Wnd* window, unsigned flags, int delta, int x, int y, const plat::Rect* margins);
    void zoom_by_factor(plat::Wnd* window, double factor, const plat::Rect* margins);
    void zoom_client_by_factor(plat::Wnd* window, double factor, const plat::Rect* margins);
    // zoom_out leaves a border of about 11 per cent (Zoom All).
    void zoom_to_window(double left, double top, double right, double bottom, plat::Wnd* window,
                        const plat::Rect* margins, bool zoom_out);
    // Keeps the world point at the centre there, unless views are linked.
    void set_device_size_keep_centre(int width, int height);
    static plat::Rect get_client_rect_less_margins(const plat::Wnd* window, const plat::Rect* margins);
    static void ScaleBoxAboutCentre(double& x1, double& y1, double& x2, double& y2, double factor);
    // The finest scale zooming goes to, in world units per pixel: a pixel
    // spans at least 2^-40 of the largest coordinate in view (of one unit
    // near the origin), some four thousand doubles, so that neighbouring
    // pixels keep world points of their own.
    double finest_world_per_pixel() const;
    // Whether the view is coarser than the finest scale.
    bool can_zoom_in() const;

    static bool GetLinkedViews();
    // Stores the flag for the process, then synchronises from this mapper.
    void set_linked_views(bool linked);
    void sync_linked_views();
    // The mappers alive, in order of construction.
    static const std::vector<GKT_ViewMapper*>& live_mappers();

    void save_view();
    void restore_view();
    // Before printing: saves the view and takes the printer's page as the
    // device window, keeping the centre. restore_view after printing.
    void fit_print_window(const plat::Dc& printer);

    // own: the mapper's table, else the document's. A taken slot keeps its hook.
    void set_hook(GKT_ViewOptionsBase* hook, int slot, bool own);
    GKT_ViewOptionsBase* get_hook(int slot) const;
    bool any_hook_claims(GKT_HookQuery& query) const;
    GKT_HookTable& own_hooks() { return hooks_; }

    // On the current dc; nothing without one.
    void move_to(const DPoint& p);
    void line_to(const DPoint& p);
    void draw_segment(const DPoint& a, const DPoint& b);
    // corners: x1, y1, x2, y2.
    void draw_world_box(const double corners[4], double grow_inches);
    void draw_polygon(const CPointList& points);
    void draw_symbol(const DPoint& p, plat::Colour colour, int width);

    static bool BoxInsideWindow(double left, double top, double right, double bottom, double min_x, double max_y,
                                double max_x, double min_y);

    // Trackers. Each captures the mouse in its window while it runs, keeps its
    // frame in the window's drag frame (the paint draws it) and invalidates
    // what the frame covered.

    // No result yet: all four fields 0x7FFFFFFF.
    static constexpr plat::Rect kNoRect{kNoMouse, kNoMouse, kNoMouse, kNoMouse};
    // A click gives the point's degenerate rectangle; a drag of more than 12
    // pixels gives the normalised rectangle when the button goes up; Escape
    // drops the drag.
    plat::Rect track_rubber_band(int code, plat::Wnd* window, int x, int y);
    // Two corners by click or Enter; true when the zoom was done or cancelled.
    bool track_zoom_box(int code, plat::Wnd* window, int x, int y, const plat::Rect* margins);
    GKT_TrackerAnswer track_zoom_window(const GKT_TrackerEvent& event, const plat::Rect* margins);
    // Pan by dragging and by the arrow keys; true when the pan has ended.
    bool track_pan_drag(int code, plat::Wnd* window, int x, int y);
    static GKT_TrackerAnswer track_pan(const GKT_TrackerEvent& event);
    // Dragging up zooms in, down zooms out; true when ended by Enter or Escape.
    bool zoom_drag(int code, plat::Wnd* window, int x, int y);
    static GKT_TrackerAnswer track_zoom_drag(const GKT_TrackerEvent& event);
    // Releases the capture when window holds it and stops every tracker.
    void end_tracking(plat::Wnd* window);

    bool is_rubber_band_dragging() const { return rubber_.dragging; }
    bool is_zoom_box_tracking() const { return zoom_box_.tracking; }
    bool is_zoom_dragging() const { return zoom_drag_.zooming; }
    bool is_panning() const { return pan_.panning; }

    // Refused outside 101..104.
    void set_colour_mode(int mode);
    int get_colour_mode() const { return colour_mode_; }
    plat::Colour map_colour(plat::Colour colour, bool force_white = false) const;
    static plat::Colour GreyOfColour(plat::Colour colour);
    static plat::Colour BlendColours(plat::Colour first, plat::Colour second, int percent);
    static plat::Colour LightenColour(plat::Colour colour, double minimum_lightness);
    static plat::Colour LightenColourTo(plat::Colour colour, double minimum_lightness);
    // Outputs the conversion does not reach keep the caller's values.
    static void ColourToHsl(plat::Colour colour, double& hue, double& saturation, double& lightness);
    static plat::Colour HslToColour(double hue, double saturation, double lightness);

    struct LabelStyle {
        std::string face = "Arial";
        int size = 9;  // points
        int decimals = 3;
        plat::Colour text_colour = 0;
        plat::Colour background = 0xFFFFFF;
        int transparent = 0;
    };
    void set_label_style(int decimals, plat::Colour text_colour, plat::Colour background, int transparent);
    void get_label_style(int& decimals, plat::Colour& text_colour, plat::Colour& background, int& transparent) const;
    void get_label_font(std::string& face, int& size) const;
    const LabelStyle& label_style() const { return label_style_; }
    void set_show_vertex_labels(bool on) { show_vertex_labels_ = on; }
    bool get_show_vertex_labels() const { return show_vertex_labels_; }
    void set_vertex_label_flag(bool on) { vertex_label_flag_ = on; }
    bool get_vertex_label_flag() const { return vertex_label_flag_; }
    bool get_label_option() const { return label_option_; }
    // Under HKEY_CURRENT_USER; the key is created when missing. False when it
    // cannot be opened (nothing written).
    bool save_label_style(const plat::RegistryStore& store, std::string_view key_path) const;
    // Reads what save_label_style wrote; a missing or unusable value keeps the
    // current one. False when the key does not exist.
    bool load_label_style(const plat::RegistryStore& store, std::string_view key_path);

    // A width in screen pixels as device pixels: unchanged on screen, scaled
    // by the printer's resolution over the screen's when printing.
    int scale_to_device(const plat::Dc& dc, int width) const;
    int scale_width(int width) const;
    double printer_scale(const plat::Dc& dc) const;
    int get_screen_dpi() const { return screen_dpi_; }

private:
    void recompute_factors();
    void mark_set(int which);
    void restore_tracked_view(const DPoint& origin, const DPoint& size);
    // A view finer than the finest scale is widened to it about its centre.
    void hold_finest_scale();

    // Hooks and attachments.
    GKT_HookTable hooks_;
    plat::Wnd* window_ = nullptr;
    const GKT_Units* units_ = nullptr;
    GKT_NumberFormats* formats_ = nullptr;
    GKT_HookTable* doc_hooks_ = nullptr;
    std::string name_;
    int tag_ = -1;

    plat::Dc* dc_ = nullptr;
    GKT_DrawContext draw_context_;

    DPoint world_origin_{0.0, 0.0};
    double world_width_ = 1.0;
    double world_height_ = 1.0;
    plat::Point device_origin_{1, 1};
    plat::Size device_size_{1, 1};
    double dpw_x_ = 1.0;  // device per world
    double dpw_y_ = 1.0;
    double wpd_x_ = 1.0;  // world per device
    double wpd_y_ = 1.0;
    unsigned set_flags_ = 0;
    bool ready_ = false;

    bool metafile_output_ = false;
    bool cross_vertex_markers_ = false;
    plat::Rect print_rect_{0, 0, 0, 0};
    double symbol_scale_ = 1.0;
    double symbol_extents_factor_ = 1.0;
    bool fixed_symbols_ = false;
    bool fixed_scale_ = false;
    bool metric_scale_ = true;
    double scale_value_ = 10.0;
    int draw_layer_ = 20;
    int label_mode_ = 118;
    plat::Point last_mouse_{kNoMouse, kNoMouse};
    std::uint8_t snap_state_ = 0;
    int screen_dpi_ = 96;

    struct SavedView {
        DPoint world_size;
        DPoint world_origin;
        plat::Size device_size;
        plat::Point device_origin;
    } saved_;

    struct RubberBand {
        plat::Point start;
        plat::Rect previous;
        plat::Rect current;
        bool button_down = false;
        bool dragging = false;
    } rubber_;
    struct ZoomBox {
        DPoint first;
        plat::Point start;
        plat::Rect previous;
        plat::Rect current;
        bool tracking = false;
    } zoom_box_;
    struct ZoomDrag {
        plat::Point start;
        plat::Rect client;
        DPoint corner1, corner2;
        DPoint origin, size;  // the window before the drag, for Escape
        bool zooming = false;
    } zoom_drag_;
    struct Pan {
        DPoint origin;
        DPoint grabbed;
        bool panning = false;
    } pan_;

    int colour_mode_ = GKT_COLOUR_NORMAL;
    LabelStyle label_style_;
    bool vertex_label_flag_ = true;
    bool show_vertex_labels_ = false;
    bool label_option_ = true;
};

// Around text drawing into a metafile: while the mapper writes a metafile the
// drawing must act on the output alone. Our device contexts have one handle,
// so the guard only records that it is active; restore is idempotent.
class GKT_PrintDCGuard {
public:
    explicit GKT_PrintDCGuard(GKT_ViewMapper& mapper);
    ~GKT_PrintDCGuard() { restore(); }
    GKT_PrintDCGuard(const GKT_PrintDCGuard&) = delete;
    GKT_PrintDCGuard& operator=(const GKT_PrintDCGuard&) = delete;

    bool is_active() const { return active_; }
    void restore() { active_ = false; }

private:
    bool active_ = false;
};
