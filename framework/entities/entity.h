#pragma once

#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "framework/core/dpoint.h"
#include "framework/core/point_list.h"
#include "plat/object.h"
#include "plat/types.h"

namespace plat {
class Archive;
class Dc;
class Wnd;
}  // namespace plat

class GKT_ViewMapper;
class GKT_FileSection;
class GKT_Context;

// The undefined point, and the sides of the undefined box (the whole plane).
constexpr double kUndefinedCoord = DBL_MAX;
inline DPoint UndefinedPoint() { return {DBL_MAX, DBL_MAX}; }
inline bool IsUndefinedPoint(const DPoint& p) { return p.x == DBL_MAX || p.y == DBL_MAX; }
// Entities hold finite coordinates only: a NaN or an infinity would draw
// nowhere and poison every extents and zoom after it.
inline bool IsFinitePoint(double x, double y) { return std::isfinite(x) && std::isfinite(y); }

// Entity type codes of the framework's classes.
enum : std::int32_t {
    kEntityTypeCircle = 1,
    kEntityTypeLine = 2,
    kEntityTypePoint = 3,
    kEntityTypePolyline = 4,
    kEntityTypePlain = 22,
};

// Wildcards of a selection triple (type, group, draw order); also the defaults
// of a plain entity.
enum : std::int32_t { kAnyType = 22, kAnyGroup = 21, kAnyDrawOrder = 20 };

// State codes: the selected state and the two further permanent marks. Temporary
// mark ids -3..-9 come from the mark-id pool.
enum : int { kStateSelected = 24, kStateMark25 = 25, kStateMark26 = 26 };

// Operations on state bytes, vertex bytes and segment marks.
enum : int { kOpSet = 16, kOpClear = 17, kOpToggle = 18 };

// Window modes: the entity meets the window, lies inside it, or anywhere.
enum : int { kWindowMeets = 12, kWindowInside = 13, kWindowAnywhere = 14 };
// Segment options: every segment, visible ones, hidden ones.
enum : int { kSegmentsAll = 125, kSegmentsVisible = 126, kSegmentsHidden = 127 };

// Extents classes: how an entity counts in the drawing's extents.
enum : std::int32_t { kExtentsXY = 50, kExtentsNone = 51, kExtentsYOnly = 52, kExtentsXY2 = 53 };

// Code that identifies an extents query to the entities.
constexpr int kExtentsQueryCode = 501;

// What an entity hands to the mesher: one byte per vertex in each array.
struct CMeshGeometry {
    std::int32_t type_code = kEntityTypePlain;
    CPointList points;
    std::vector<std::uint8_t> segment_flags;  // 1 when a visible segment starts or ends there
    std::vector<std::uint8_t> selected;       // copies the vertex-selected flag
};

// The accumulator that entities widen when the drawing's extents are computed.
// The box starts inverted so that the first value sets both ends.
class GKT_ExtentsQuery {
public:
    GKT_ExtentsQuery() = default;

    int get_code() const { return code_; }
    void set_code(int code) { code_ = code; }

    // The largest double and its negative (undefined sides) are ignored.
    void add_x(double x);
    void add_y(double y);
    // Raises each margin to at least the given number of pixels.
    void grow_margins(int left, int top, int right, int bottom);

    // left = smallest x, top = largest y, right = largest x, bottom = smallest y.
    void get_box(double& left, double& top, double& right, double& bottom) const;
    void get_margins(int& left, int& top, int& right, int& bottom) const;

    void set_mapper(GKT_ViewMapper* mapper) { mapper_ = mapper; }
    GKT_ViewMapper* get_mapper() const { return mapper_; }
    // The mapper's window; null without a mapper.
    plat::Wnd* get_window() const;

private:
    int code_ = kExtentsQueryCode;
    double left_ = DBL_MAX;
    double top_ = -DBL_MAX;
    double right_ = -DBL_MAX;
    double bottom_ = DBL_MAX;
    int margin_left_ = 0;
    int margin_top_ = 0;
    int margin_right_ = 0;
    int margin_bottom_ = 0;
    GKT_ViewMapper* mapper_ = nullptr;
};

// The question record of CEntity::query_capability_of, built by the entity
// manager for the views.
struct CEntityCapabilityRequest {
    GKT_ViewMapper* mapper = nullptr;
    int capability_id = 0;
};

// Base of every drawable and storable object of a drawing. Windows are passed as
// four doubles in the order top (largest y), left (smallest x), bottom (smallest
// y), right (largest x). Setters of attributes answer whether the value changed.
class CEntity : public plat::Object {
    PLAT_DECLARE_DYNCREATE(CEntity, plat::Object)

public:
    static constexpr int kStateBytes = 10;
    static constexpr int kArrowCursor = plat::IDC_ARROW;

    CEntity();
    ~CEntity() override;

    // Virtual interface, in declaration order.

    // The archive record: 86 bytes plus the archived name. Loading throws
    // plat::ArchiveException on a truncated or foreign archive and then leaves
    // the record's fields as they were.
    void Serialize(plat::Archive& archive) override;
    void AssertValid() const override {}
    virtual void Dump(std::ostream& out) const;
    virtual bool grips_enabled() const;
    virtual void enable_grips(bool enable);
    virtual void set_grip_edit(bool editing);
    virtual void set_drag_origin(double x, double y);
    virtual int get_grip_cursor(GKT_ViewMapper* mapper, plat::Point device_point) const;
    virtual int drag_grip_to(double x, double y);
    virtual bool hit_grip(GKT_ViewMapper* mapper, plat::Point device_point);
    virtual int get_anchor_count() const;
    virtual DPoint get_anchor(int index) const;
    virtual int get_grip_count() const;
    virtual DPoint get_grip(int index) const;
    virtual bool reserved_a(int argument);
    virtual bool exchange_file_section(bool reading, GKT_FileSection& section, GKT_Context* context);
    virtual bool set_state_flag(int code);
    virtual bool clear_state_flag(int code);
    virtual bool add_to_extents(GKT_ExtentsQuery& query) const;
    virtual int get_extents_class() const;
    virtual int get_draw_pass_count() const;
    virtual int get_pass_draw_order(int pass) const;
    virtual bool set_group_code(int code);
    virtual std::string get_type_name(bool plural) const;
    virtual double get_top() const;
    virtual double get_left() const;
    virtual double get_right() const;
    virtual double get_bottom() const;
    virtual void get_redraw_rect(plat::Rect& rect, GKT_ViewMapper* mapper, plat::Wnd* window) const;
    virtual void draw(plat::Dc& dc, GKT_ViewMapper* mapper);
    virtual void reserved_b(int argument);
    virtual DPoint get_nearest_point(double x, double y) const;
    virtual DPoint get_nearest_point_in_view(GKT_ViewMapper* mapper, double x, double y) const;
    virtual DPoint get_nearest_on_segments(double x, double y, bool& at_vertex, int& index) const;
    virtual DPoint get_nearest_on_segments_in_view(GKT_ViewMapper* mapper, double x, double y, bool& at_vertex,
                                                   int& index) const;
    virtual bool find_segment_at(double x, double y, int& index, DPoint& start, DPoint& end,
                                 bool include_selected) const;
    virtual int get_segment_index_at(double x, double y) const;
    virtual int get_context_popup_index() const;
    virtual void reserved_c(int a, int b, int c, int d);
    virtual bool uses_draw_passes() const;
    virtual void get_data_tip_text(const DPoint& point, int option, GKT_ViewMapper* mapper,
                                   std::string& text) const;
    virtual bool query_capability(const CEntityCapabilityRequest* request, GKT_ViewMapper* mapper,
                                  int capability_id) const;
    virtual bool query_capability_of(const CEntityCapabilityRequest& request) const;
    virtual void reserved_d(int argument);
    virtual void reserved_e();
    virtual void reserved_f(int a, int b);
    virtual int is_polyline() const;
    virtual bool get_points(GKT_Context* context, CPointList& points) const;
    virtual bool reserved_g();
    virtual plat::Colour get_line_colour(int unused = 0) const;
    virtual std::string get_layer_name(int unused = 0) const;
    virtual bool select_vertices_in_window(int operation, double top, double left, double bottom, double right);
    virtual bool move_selected_vertices(double dx, double dy);
    virtual bool clear_vertex_selection();
    virtual int count_selected_vertices() const;
    virtual bool clear_vertex_data_links();
    virtual bool pick_vertex_data(const plat::Rect& pick_box, GKT_ViewMapper* mapper);
    virtual bool apply_vertex_data(int mode, int operation, const DPoint& point, GKT_ViewMapper* mapper);
    virtual bool has_vertex_data_links() const;
    virtual void commit_vertex_data();
    virtual bool hit_test(int mode, double x, double y, double& distance, bool& hit);
    virtual bool segment_hit_in_window(int operation, double top, double left, double bottom, double right,
                                       int window_mode, int segment_option);
    virtual bool clear_segment_marks();
    virtual int count_marked_segments() const;
    virtual bool rotate(double cx, double cy, double degrees);
    virtual bool scale(double cx, double cy, double fx, double fy);
    virtual bool translate(double dx, double dy);
    virtual bool contains_point(GKT_Context* context, double x, double y, bool edge_counts) const;
    virtual bool intersects_window(double top, double left, double bottom, double right, GKT_ViewMapper* mapper,
                                   plat::Wnd* window) const;
    virtual bool reserved_h(int argument);
    virtual bool get_mesh_geometry(CMeshGeometry& geometry) const;
    virtual void set_owner_window(plat::Wnd* window);
    virtual plat::Wnd* get_owner_window() const;
    // Attributes, state bytes and box of source; geometry is the subclasses'.
    virtual void copy_from(const CEntity* source);
    virtual bool backup_geometry();
    virtual bool restore_geometry();
    virtual bool geometry_changed() const;
    virtual bool restore_and_translate(double dx, double dy);
    virtual void recalc_extents();
    // What the user should learn once the entity has been read from a file
    // (a picture whose file is gone, say); empty when there is nothing to say.
    virtual std::string get_read_notice() const;

    // Attributes.

    const std::string& get_name() const { return name_; }
    void set_name(const std::string& name) { name_ = name; }

    int get_type_code() const { return type_code_; }
    bool set_type_code(int code);
    int get_group_code() const { return group_code_; }
    int get_draw_order() const { return draw_order_; }
    bool set_draw_order(int order);
    // Always true.
    bool set_extents_class(int extents_class);

    bool set_line_colour(plat::Colour colour);
    plat::Colour get_vertex_colour() const { return vertex_colour_; }
    bool set_vertex_colour(plat::Colour colour);
    plat::Colour get_highlight_colour() const { return highlight_colour_; }
    bool set_highlight_colour(plat::Colour colour);
    int get_line_width() const { return line_width_; }
    bool set_line_width(int width);
    int get_line_style() const { return line_style_; }
    bool set_line_style(int style);
    int get_highlight_width() const { return highlight_width_; }
    bool set_highlight_width(int width);
    int get_highlight_style() const { return highlight_style_; }
    bool set_highlight_style(int style);

    bool is_visible() const { return visible_; }
    bool show();
    bool hide();
    bool set_visible(bool visible) { return visible ? show() : hide(); }
    bool is_active() const { return active_; }
    bool activate();
    bool deactivate();

    bool get_show_vertex_numbers() const { return show_vertex_numbers_; }
    void set_show_vertex_numbers(bool on) { show_vertex_numbers_ = on; }
    bool get_show_vertex_coords() const { return show_vertex_coords_; }
    void set_show_vertex_coords(bool on) { show_vertex_coords_ = on; }
    bool get_grip_edit() const { return grip_edit_; }
    std::uint8_t get_reserved_flag() const { return reserved_flag_; }
    void set_reserved_flag(std::uint8_t flag) { reserved_flag_ = flag; }
    const DPoint& get_drag_origin() const { return drag_origin_; }

    int get_context_menu_id() const { return context_menu_id_; }
    void set_context_menu(int menu_id, int popup_index);
    // Finds the pop-up whose text equals name (exactly) among the top-level items
    // of the menu; stores (menu id, its position or -1).
    void set_context_menu_by_name(int menu_id, const std::string& name);

    // The box: left = smallest x, top = largest y, right = largest x, bottom =
    // smallest y. The undefined box is the whole plane.
    void set_extents(double left, double top, double right, double bottom);
    void set_undefined_extents();
    bool has_undefined_extents() const;

    // State codes: 24, 25, 26 and the mark ids -3..-9. Any other code answers
    // false and changes nothing.
    bool test_state_flag(int code) const;
    // 16 sets, 17 clears, 18 toggles, through the two virtual operations.
    bool change_state_flag(int operation, int code);
    // 24 -> 0, 25 -> 1, 26 -> 2, any other code c -> -c.
    static int state_flag_index(int code);

    // Rotates counter-clockwise about the centre by degrees.
    static void rotate_point(double cx, double cy, double degrees, double& x, double& y);
    static void scale_point(double cx, double cy, double fx, double fy, double& x, double& y);
    // A black-framed white square of half size h around the device point.
    static void draw_square_marker(plat::Dc& dc, int x, int y, int h);

protected:
    void set_drag_origin_point(const DPoint& origin) { drag_origin_ = origin; }

private:
    std::string name_;
    bool show_vertex_numbers_ = false;
    bool show_vertex_coords_ = false;
    bool grips_enabled_ = false;
    std::uint8_t reserved_flag_ = 0;
    DPoint drag_origin_ = UndefinedPoint();
    double left_ = -DBL_MAX;
    double top_ = DBL_MAX;
    double right_ = DBL_MAX;
    double bottom_ = -DBL_MAX;
    std::int32_t type_code_ = kEntityTypePlain;
    std::int32_t highlight_width_ = 1;
    std::int32_t line_width_ = 1;
    std::int32_t line_style_ = 0;
    std::int32_t highlight_style_ = 3;
    std::array<std::uint8_t, kStateBytes> state_{};
    bool active_ = true;
    bool visible_ = true;
    std::int32_t group_code_ = kAnyGroup;
    std::int32_t extents_class_ = kExtentsXY;
    std::int32_t draw_order_ = kAnyDrawOrder;
    plat::Colour line_colour_ = 0;
    plat::Colour vertex_colour_ = 0;
    plat::Colour highlight_colour_ = 0xFFFFFF;
    std::int32_t context_popup_index_ = -1;
    std::int32_t context_menu_id_ = 0;
    plat::Wnd* owner_window_ = nullptr;
    bool grip_edit_ = false;
};

// A cross of half size h around the device point, with the current pen.
void DrawCrossMarker(plat::Dc& dc, int x, int y, int h);

// Stores or loads the entity through its Serialize. A failed load (truncated or
// foreign archive) answers false with the cause in error; nothing is thrown.
bool SerializeEntity(plat::Archive& archive, CEntity& entity, std::string& error);

// Process-wide context-menu defaults: five menu ids (positions 0..4) and a pair
// of integers set together.
int SetDefaultContextMenu(int position, int menu_id);
int GetDefaultContextMenu(int position);
void SetContextMenuDefaults(int first, int second);
int GetContextMenuDefault();

// The top-level item texts of a menu resource, for the look-up of pop-ups by
// name. Answers false when the menu cannot be loaded. The application installs
// its resource tables here; without one no menu loads.
using MenuTextsLoader = std::function<bool(int menu_id, std::vector<std::string>& texts)>;
void SetMenuTextsLoader(MenuTextsLoader loader);
