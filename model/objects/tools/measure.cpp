/*
 * Supplies what the drawing and measuring tools have in common: file storage, copying, grip
 * anchors, redraw margins, length, angle and arrow heads. The points live in the polyline base;
 * vertex 0 and vertex 1 define the line that the length, angle, arrow and selection code works on,
 * while vertex 2 serves as the dimension point. A tool code, checked against one table, gives the
 * stored type name and decides which font is saved and how far the redraw area grows. Several
 * setters are empty defaults for derived tools to override. The same exchange routine loads and
 * saves, so the tool code has to be set before it is called.
 */
#include "model/objects/tools/measure.h"

#include <algorithm>
#include <cmath>

#include "framework/core/file_section.h"
#include "framework/entities/view_mapper.h"
#include "plat/gdi.h"
#include "plat/text.h"
#include "plat/window.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Pairs a tool code with the text written under "item_type".
struct ToolTypeRow {
    int code;
    const char* item_type;
};

// Besides naming the tools, this table is the list of valid codes. A tool without a row is refused
// by SetToolCode and makes exchange_file_section return false. The text is part of the file format
// and can differ from the constant's name, as "Bitmap" does for kToolImage.
constexpr ToolTypeRow kToolTypes[] = {
    {kToolMeasure, "Measure"},         {kToolArrow, "Arrow"},
    {kToolTextBox, "Text Box"},        {kToolRectangle, "Rectangle"},
    {kToolCircle, "Circle"},           {kToolLine, "Line"},
    {kToolAxes, "Axes"},               {kToolContourLabel, "Contour Label"},
    {kToolImage, "Bitmap"},            {kToolDimLength, "Dimension Length"},
    {kToolDimAngle, "Dimension Angle"}, {kToolPolyLine, "PolyLine"},
    {kToolPolyGon, "PolyGon"},         {kToolPencil, "Pencil"},
    {kToolWaterLevel, "Water Level"},
};

// A long-valued key held in an int field.
void exchange_long_field(GKT_FileSection& section, std::string_view name, int& field) {
    // Starting from the field makes writing store its current value, and a read that leaves value
    // untouched leaves the field as it was. The narrowing to int happens on reading only.
    long value = field;
    section.exchange_long(name, value, true);
    if (section.is_reading()) field = static_cast<int>(value);
}

// A ranged key: a stored value outside the range keeps the field, as its setter does.
void exchange_ranged(GKT_FileSection& section, std::string_view name, int& field, int low, int high) {
    // The range test is made on the long, before the cast, so a large stored number cannot be
    // narrowed into a valid one. Both limits are accepted: with limits 2 and 4, a stored 4 is
    // taken and a stored 5 keeps the old field.
    long value = field;
    section.exchange_long(name, value, true);
    if (section.is_reading() && value >= low && value <= high) field = static_cast<int>(value);
}

}  // namespace

// A null result means the code is no tool, and SetToolCode and exchange_file_section use it as
// that test. The pointer refers to a string literal, so it stays valid and must not be freed.
const char* MeasureItemType(int tool_code) {
    for (const ToolTypeRow& row : kToolTypes)
        if (row.code == tool_code) return row.item_type;
    return nullptr;
}

// Clips the segment as a + t * (b - a), with t from 0 to 1, against the four sides in turn; what
// is left of the t range is the part inside. It expects each minimum to be no larger than its
// maximum. From (0,0) to (10,0) against x 4..6, y -1..1, t0 rises to 0.4 and t1 falls to 0.6, so
// they meet.
bool SegmentMeetsBox(double ax, double ay, double bx, double by, double min_x, double min_y, double max_x,
                     double max_y) {
    double t0 = 0.0;
    double t1 = 1.0;
    const double dx = bx - ax;
    const double dy = by - ay;
    // Entries go left, right, low y, high y. p is the rate of moving outwards through that side
    // and q the start point's distance inside it, so a negative q means the start is outside.
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {ax - min_x, max_x - ax, ay - min_y, max_y - ay};
    for (int i = 0; i < 4; ++i) {
        // The segment runs parallel to this side, so it is either wholly outside it or not limited
        // by it; this also avoids dividing by zero. A segment of zero length takes this branch
        // four times and becomes a point-in-box test.
        if (p[i] == 0.0) {
            if (q[i] < 0.0) return false;
            continue;
        }
        const double r = q[i] / p[i];
        // A negative p means the segment enters through this side, which raises the lower limit; a
        // positive p means it leaves, which lowers the upper one.
        if (p[i] < 0.0) {
            if (r > t0) t0 = r;
        } else if (r < t1) {
            t1 = r;
        }
        // Equality passes, so merely touching an edge or a corner counts as meeting the box.
        if (t0 > t1) return false;
    }
    return true;
}

CMeasure::CMeasure() {
    set_type_code(kMeasureEntityType);
    set_extents_class(kExtentsXY2);
    set_draw_order(kAnyDrawOrder);
    set_line_colour(plat::rgb(0, 0, 128));
    set_highlight_colour(plat::rgb(0, 255, 255));
    set_show_vertex_markers(false);
    enable_grips(true);
    m_painter.set_head_angle(kArrowHeadDegrees);
    // Two starting vertices let the first and second point be read before either is set. Vertex 0
    // is (1,1) and vertex 1 is (0,0) until SetFirstPoint and SetSecondPoint replace them.
    append_point(1.0, 1.0);
    append_point(0.0, 0.0);
}

CMeasure::~CMeasure() = default;

void CMeasure::set_grip_edit(bool editing) {
    CPolyLine::set_grip_edit(editing);
    // Dropping the picked grip when editing ends also makes get_anchor_count return 0, so no
    // anchors remain from the last drag.
    if (!editing) set_picked_grip(-1);
}

// Anchors are the vertices next to the picked grip. In an open line of four vertices, grip 0 or 3
// has one anchor and grip 1 or 2 has two. In a closed shape the ends are neighbours too, so each
// grip has two. No valid pick, or fewer than two vertices, gives 0.
int CMeasure::get_anchor_count() const {
    const int last = get_last_index();
    const int picked = get_picked_grip();
    if (last < 1 || picked < 0 || picked > last) return 0;
    if (picked == 0 || picked == last) return is_closed() ? 2 : 1;
    return 2;
}

DPoint CMeasure::get_anchor(int index) const {
    const int last = get_last_index();
    const int picked = get_picked_grip();
    const int count = get_anchor_count();
    // With no picked grip the count is 0, so this test also turns away each index before picked is
    // used to reach a vertex.
    if (index < 0 || index >= count) return UndefinedPoint();
    if (picked == 0) {
        if (!is_closed()) return get_vertex_point(1);
        // A closed shape wraps round: in a triangle with vertices 0 to 2, grip 0 has anchors 2 and
        // 1, and grip 2 has anchors 0 and 1.
        return get_vertex_point(index == 0 ? last : 1);
    }
    if (picked == last) {
        if (!is_closed()) return get_vertex_point(last - 1);
        return get_vertex_point(index == 0 ? 0 : last - 1);
    }
    return get_vertex_point(index == 0 ? picked - 1 : picked + 1);
}

// The painter's record holds the height of the point size on a 96-dpi screen,
// as a point font made for the screen does; labels scale it for their device.
void CMeasure::SetLabelFont(const CMeasureLabelFont& font) {
    // The record and the painter's font are set together here; changing m_label_font alone would
    // leave the painter with the old font.
    m_label_font = font;
    CLabelLogFont log;
    // Adding 36, half of 72, rounds to the nearest pixel: 11 points give (1056 + 36) / 72 = 15.
    // The negative sign follows the GDI convention of asking for character height, not cell
    // height.
    log.height = -((font.points * 96 + 36) / 72);
    log.weight = font.weight;
    log.italic = font.italic ? 1 : 0;
    log.face = font.face;
    m_painter.SetFont(font.points, log);
}

// Names the tools whose own font goes into the file; exchange_file_section writes a fixed font for
// the others.
bool CMeasure::StoresLabelFont() const {
    return m_tool_code == kToolTextBox || m_tool_code == kToolContourLabel || m_tool_code == kToolDimLength ||
           m_tool_code == kToolDimAngle;
}

// Each exchange call works in both directions, so one sequence defines the format for loading and
// saving. A new stored field needs a call here and a line in copy_from. An unknown tool code
// returns false before the section is touched.
bool CMeasure::exchange_file_section(bool reading, GKT_FileSection& section, GKT_Context*) {
    const char* item_type = MeasureItemType(m_tool_code);
    if (!item_type) return false;

    // On reading, the text lands in this local and does not change the tool code, so the object
    // must already be of the right tool.
    std::string type_text = item_type;
    section.exchange_quoted_string("item_type", type_text, true);

    exchange_long_field(section, "pen_line_style", m_pen_line_style);
    section.exchange_bool("text_outline", m_text_outline, true);
    section.exchange_color("text_color", m_text_colour, true);
    exchange_long_field(section, "rotation_degrees_ccw", m_rotation_degrees_ccw);
    exchange_ranged(section, "dim_text_flag", m_dim_text_flag, kDimTextThenValue, kDimTextOnly);
    section.exchange_bool("is_dimension_units", m_is_dimension_units, true);
    section.exchange_bool("is_exterior_line", m_is_exterior_line, true);
    exchange_long_field(section, "convert_to_inches", m_convert_to_inches);
    section.exchange_bool("swap_arrows", m_swap_arrows, true);
    exchange_long_field(section, "num_decimal_places", m_num_decimal_places);
    section.exchange_bool("is_behind_text_line", m_is_behind_text_line, true);
    section.exchange_bool("is_extension_line", m_is_extension_line, true);
    section.exchange_bool("is_dimension_primary_line", m_is_dimension_primary_line, true);
    exchange_ranged(section, "dimension_style", m_dimension_style, kDimAligned, kDimVertical);

    // The list is filled from the polyline only when writing. On reading it starts empty, and a
    // failed exchange is reported as an error before set_vertex_list can replace the vertices with
    // an empty list.
    CPointList points;
    if (!reading) get_vertex_list(points);
    if (!section.exchange_point_array("vertices", points, true) && reading)
        section.throw_error("The block \"vertices\" is missing.");
    if (reading) set_vertex_list(points);

    section.exchange_bool("image_behind_geometry", m_image_behind_geometry, true);
    section.exchange_quoted_string("file_name", m_file_name, true);
    section.exchange_quoted_string("path_name", m_path_name, true);
    // The first "fill_color" is the transparent colour, the second the fill
    // colour: a lookup resumes after the previous match, so the order is the format.
    section.exchange_color("fill_color", m_transparent_colour, true);
    exchange_ranged(section, "image_scale_style", m_image_scale_style, kImageScaleFirst, kImageScaleSecond);
    section.exchange_bool("move_locked", m_move_locked, true);
    section.exchange_bool("transparent", m_transparent, true);
    section.exchange_bool("alpha", m_alpha, true);
    exchange_long_field(section, "alpha_percent", m_alpha_percent);
    section.exchange_double("x_axis_spacing", m_x_axis_spacing, true);
    section.exchange_double("y_axis_spacing", m_y_axis_spacing, true);
    section.exchange_bool("is_axis_spacing", m_is_axis_spacing, true);
    section.exchange_double("arc_begin", m_arc_begin, true);
    section.exchange_double("arc_end", m_arc_end, true);
    section.exchange_bool("is_arc", m_is_arc, true);
    section.exchange_bool("is_circle", m_is_circle, true);
    section.exchange_bool("arrow_at_head", m_arrow_at_head, true);
    section.exchange_bool("arrow_at_tail", m_arrow_at_tail, true);
    section.exchange_bool("axis_left", m_axis_left, true);
    section.exchange_bool("axis_right", m_axis_right, true);
    section.exchange_bool("axis_top", m_axis_top, true);
    section.exchange_bool("axis_bottom", m_axis_bottom, true);
    section.exchange_bool("axis_global_coords", m_axis_global_coords, true);
    section.exchange_bool("is_hatched_interior", m_is_hatched_interior, true);
    // Reading goes through the setter, so an index outside 0..5 leaves the current style in place.
    int hatch = m_hatch_style_index;
    section.exchange_int("hatch_style_index", hatch, true);
    if (reading) SetHatchStyleIndex(hatch);
    section.exchange_bool("is_filled", m_is_filled, true);
    exchange_long_field(section, "line_weight", m_line_weight);
    section.exchange_color("fill_color", m_fill_colour, true);
    // The line colour belongs to the base and is reached by getter and setter, hence the local
    // copy.
    plat::Colour line_colour = get_line_colour();
    section.exchange_color("entity_color", line_colour, true);
    if (reading) set_line_colour(line_colour);

    // Writing has three cases: a tool that keeps no font stores Arial 12 at weight 400, one with a
    // valid font stores that, and one whose font was not set stores zeros and an empty name.
    // Reading fills the record from the keys and passes it to SetLabelFont, which updates the
    // painter as well.
    CMeasureLabelFont font;
    if (!reading) {
        if (!StoresLabelFont()) font = CMeasureLabelFont{12, 400, false, "Arial", true};
        else if (m_label_font.valid) font = m_label_font;
        else font = CMeasureLabelFont{0, 0, false, "", false};
    }
    long font_size = font.points;
    long font_weight = font.weight;
    int font_italic = font.italic ? 1 : 0;
    section.exchange_long("font_size", font_size, true);
    section.exchange_long("font_weight", font_weight, true);
    section.exchange_int("font_italic", font_italic, true);
    section.exchange_quoted_string("font_name", font.face, true);
    if (reading)
        SetLabelFont(CMeasureLabelFont{static_cast<int>(font_size), static_cast<int>(font_weight), font_italic != 0,
                                       font.face, true});

    section.exchange_quoted_string("number of lines in entity_text", m_text, true);
    return true;
}

// Widens the polyline's rectangle by what the measure and arrow tools draw beyond their vertices;
// too small a rectangle would leave traces on the screen. Without a mapper, two vertices or a
// device context, the polyline's rectangle stands.
void CMeasure::get_redraw_rect(plat::Rect& rect, GKT_ViewMapper* mapper, plat::Wnd* window) const {
    CPolyLine::get_redraw_rect(rect, mapper, window);
    if (!mapper || get_vertex_count() < 2) return;
    plat::Dc* dc = mapper->get_dc();
    if (!dc && window) dc = window->get_paint_dc();
    if (!dc) return;
    if (m_tool_code == kToolMeasure) {
        const DPoint a = GetFirstPoint(), b = GetSecondPoint();
        // Must agree with CMeasure_Measure::LabelEscapement: a mostly horizontal line has its
        // label turned by 90 degrees, given as 900 tenths.
        const bool horizontal = std::fabs(b.x - a.x) > std::fabs(b.y - a.y);
        // The size is passed in tenths of a point, so 12 points become 120.
        plat::Font font = plat::point_font(m_label_font.points * 10, m_label_font.face, *dc);
        font.weight = m_label_font.weight;
        font.italic = m_label_font.italic;
        font.escapement = horizontal ? 900 : 0;
        const plat::Font old = dc->SelectObject(font);
        const plat::Size size = dc->GetTextExtent(plat::format_c("L=%.5f Angle=%.5f", GetLength(), GetAngle()));
        // The caller's font goes back as soon as the text is measured, since the context is shared
        // with other drawing.
        dc->SelectObject(old);
        // The extent is that of unturned text, so width and height swap for a turned label. A
        // label of 200 by 16 pixels on a horizontal line adds 200 above and below and 16 at the
        // right.
        const int up_down = horizontal ? size.cx : size.cy;
        const int right = horizontal ? size.cy : size.cx;
        rect.top -= up_down;
        rect.bottom += up_down;
        rect.right += right;
    } else if (m_tool_code == kToolArrow) {
        // An arrow can point in any direction, so the larger of its two dimensions is added on all
        // four sides. Each axis uses its own resolution, as the two can differ.
        const double inches = std::max(kArrowAlongInches, kArrowAcrossInches);
        const int dx = static_cast<int>(inches * dc->GetDeviceCaps(plat::LOGPIXELSX));
        const int dy = static_cast<int>(inches * dc->GetDeviceCaps(plat::LOGPIXELSY));
        rect.left -= dx;
        rect.right += dx;
        rect.top -= dy;
        rect.bottom += dy;
    }
}

// Clearing the text keeps a caller's earlier tip from being shown for a tool that has none.
void CMeasure::get_data_tip_text(const DPoint&, int, GKT_ViewMapper*, std::string& text) const { text.clear(); }

bool CMeasure::query_capability(const CEntityCapabilityRequest*, GKT_ViewMapper*, int capability_id) const {
    return capability_id == kMeasureCapabilityA || capability_id == kMeasureCapabilityB;
}

bool CMeasure::translate(double dx, double dy) { return CPolyLine::translate(dx, dy); }

bool CMeasure::intersects_window(double top, double left, double bottom, double right, GKT_ViewMapper* mapper,
                                 plat::Wnd* window) const {
    return CPolyLine::intersects_window(top, left, bottom, right, mapper, window);
}

// The tool code and the short type name belong to the class and stay.
void CMeasure::copy_from(const CEntity* source) {
    CPolyLine::copy_from(source);
    const auto* other = dynamic_cast<const CMeasure*>(source);
    // A source that is not a CMeasure still hands over its polyline part, copied above. Copying
    // onto itself ends here.
    if (!other || other == this) return;
    set_drag_origin_point(other->get_drag_origin());
    m_arc_begin = other->m_arc_begin;
    m_arc_end = other->m_arc_end;
    m_is_arc = other->m_is_arc;
    m_is_circle = other->m_is_circle;
    m_arrow_at_head = other->m_arrow_at_head;
    m_arrow_at_tail = other->m_arrow_at_tail;
    m_axis_left = other->m_axis_left;
    m_axis_right = other->m_axis_right;
    m_axis_top = other->m_axis_top;
    m_axis_bottom = other->m_axis_bottom;
    m_axis_global_coords = other->m_axis_global_coords;
    m_is_hatched_interior = other->m_is_hatched_interior;
    m_hatch_style_index = other->m_hatch_style_index;
    m_is_filled = other->m_is_filled;
    m_fill_colour = other->m_fill_colour;
    m_line_weight = other->m_line_weight;
    m_pen_line_style = other->m_pen_line_style;
    m_text_colour = other->m_text_colour;
    m_text_outline = other->m_text_outline;
    m_rotation_degrees_ccw = other->m_rotation_degrees_ccw;
    m_dim_text_flag = other->m_dim_text_flag;
    m_is_dimension_units = other->m_is_dimension_units;
    m_is_exterior_line = other->m_is_exterior_line;
    m_convert_to_inches = other->m_convert_to_inches;
    m_num_decimal_places = other->m_num_decimal_places;
    m_swap_arrows = other->m_swap_arrows;
    m_is_behind_text_line = other->m_is_behind_text_line;
    m_is_extension_line = other->m_is_extension_line;
    m_is_dimension_primary_line = other->m_is_dimension_primary_line;
    m_dimension_style = other->m_dimension_style;
    m_image_behind_geometry = other->m_image_behind_geometry;
    m_file_name = other->m_file_name;
    m_path_name = other->m_path_name;
    m_image_scale_style = other->m_image_scale_style;
    m_transparent = other->m_transparent;
    m_alpha = other->m_alpha;
    m_transparent_colour = other->m_transparent_colour;
    m_alpha_percent = other->m_alpha_percent;
    m_x_axis_spacing = other->m_x_axis_spacing;
    m_y_axis_spacing = other->m_y_axis_spacing;
    m_is_axis_spacing = other->m_is_axis_spacing;
    m_move_locked = other->m_move_locked;
    m_flags = other->m_flags;
    m_text = other->m_text;
    // A source without a valid font leaves this object's font alone. Going through SetLabelFont
    // brings the painter into step, which a plain assignment would not do.
    if (other->m_label_font.valid) SetLabelFont(other->m_label_font);
}

bool CMeasure::backup_geometry() { return CPolyLine::backup_geometry(); }

bool CMeasure::restore_geometry() { return CPolyLine::restore_geometry(); }

void CMeasure::SetFirstPoint(double x, double y) { set_vertex_at_grow(0, x, y, kVertexFlagsFromPoint, -1); }

void CMeasure::SetSecondPoint(double x, double y) { set_vertex_at_grow(1, x, y, kVertexFlagsFromPoint, -1); }

// Gives the undefined point when the vertex does not exist, so code that calculates with the
// result checks the vertex count first, as GetLength does.
DPoint CMeasure::GetFirstPoint() const { return get_vertex_count() > 0 ? get_vertex_point(0) : UndefinedPoint(); }

DPoint CMeasure::GetSecondPoint() const { return get_vertex_count() > 1 ? get_vertex_point(1) : UndefinedPoint(); }

// Ignored by default; tools with editable properties, such as CMeasure_Arrow, override it.
void CMeasure::ApplyProperties(CMeasureProperties&) {}

void CMeasure::SetAxisSpacing(double, double, bool) {}

// Of the image settings, only the move lock applies to every tool at this level.
void CMeasure::ApplyImageSettings(const CMeasureImageSettings& settings) { m_move_locked = settings.move_locked; }

void CMeasure::SetExtraPoints(const CPointList&, bool, bool, int) {}

void CMeasure::SetDimensionOptions(int, int, bool, bool) {}

void CMeasure::SetLabelOptions(int, bool, bool) {}

void CMeasure::SetTextStyle(int line_style, int outline, plat::Colour text_colour) {
    m_pen_line_style = line_style;
    // The outline arrives as a number: above zero switches it on, zero or less switches it off.
    m_text_outline = outline > 0;
    m_text_colour = text_colour;
}

// Writes vertex 2, leaving the two ends of the measured line, and so its length and angle,
// unchanged.
void CMeasure::SetDimensionPoint(double x, double y) { set_vertex_at_grow(2, x, y, kVertexFlagsFromPoint, -1); }

bool CMeasure::IsImageReady() const { return true; }

bool CMeasure::GetFlagA() const { return m_flags[0]; }
bool CMeasure::GetFlagB() const { return m_flags[1]; }
bool CMeasure::GetFlagC() const { return m_flags[2]; }
bool CMeasure::GetFlagD() const { return m_flags[3]; }
bool CMeasure::GetFlagE() const { return m_flags[4]; }

void CMeasure::NormalizeBox() {}

void CMeasure::SetText(const std::string& text) { m_text = text; }

void CMeasure::SetInProgress(bool flag) { m_in_progress = flag; }

void CMeasure::SetSquare(bool flag) { m_square = flag; }

bool CMeasure::IsHidden() const { return false; }

// Draws one straight line from vertex 0 to vertex 1, whatever further vertices exist, and then
// puts the previous pen back.
void CMeasure::DrawSelectionLine(plat::Dc& dc, GKT_ViewMapper* mapper) {
    if (!mapper || get_vertex_count() < 2) return;
    const plat::Pen old = dc.SelectObject(plat::Pen{plat::PS_SOLID, get_highlight_width(), get_highlight_colour()});
    dc.MoveTo(mapper->world_to_device(GetFirstPoint()));
    dc.LineTo(mapper->world_to_device(GetSecondPoint()));
    dc.SelectObject(old);
}

// 12059 lies inside the range but is no tool: a tool holding it could not be saved.
void CMeasure::SetToolCode(int code) {
    if (MeasureItemType(code)) m_tool_code = code;
}

void CMeasure::SetDimensionStyle(int style) {
    // A value out of range is ignored without notice and the old style stays, the same rule
    // exchange_ranged applies when loading.
    if (style >= kDimAligned && style <= kDimVertical) m_dimension_style = style;
}

void CMeasure::SetDimTextFlag(int flag) {
    if (flag >= kDimTextThenValue && flag <= kDimTextOnly) m_dim_text_flag = flag;
}

void CMeasure::SetHatchStyleIndex(int index) {
    if (index >= 0 && index <= 5) m_hatch_style_index = index;
}

void CMeasure::SetImageScaleStyle(int style) {
    if (style == kImageScaleFirst || style == kImageScaleSecond) m_image_scale_style = style;
}

// The distance in world units between vertices 0 and 1 only; later vertices do not add to it. Ends
// at (0,0) and (3,4) give 5.
double CMeasure::GetLength() const {
    if (get_vertex_count() < 2) return 0.0;
    const DPoint a = GetFirstPoint(), b = GetSecondPoint();
    return std::hypot(b.x - a.x, b.y - a.y);
}

// Degrees counter-clockwise from the positive x axis in world coordinates, from 0 up to but not
// including 360. With dx = 0 and dy = -2, atan2 gives -90, which becomes 270.
double CMeasure::GetAngle() const {
    if (get_vertex_count() < 2) return 0.0;
    const DPoint a = GetFirstPoint(), b = GetSecondPoint();
    const double dx = b.x - a.x, dy = b.y - a.y;
    // For points that practically coincide, the direction would be rounding noise, so 0 is
    // returned.
    if (std::fabs(dx) < 1e-6 && std::fabs(dy) < 1e-6) return 0.0;
    double degrees = std::atan2(dy, dx) * 180.0 / kPi;
    if (degrees < 0.0) degrees += 360.0;
    // A tiny negative angle plus 360 can round to exactly 360; this folds it back to 0.
    if (degrees >= 360.0) degrees -= 360.0;
    return degrees;
}

void CMeasure::DrawArrowHeads(plat::Dc& dc, GKT_ViewMapper* mapper) {
    if (!mapper || get_vertex_count() < 2) return;
    const plat::Colour colour = test_state_flag(kStateSelected) ? get_highlight_colour() : get_line_colour();
    const DPoint a = GetFirstPoint(), b = GetSecondPoint();
    // The direction is taken from device points, so the heads follow the line as it appears even
    // when x and y are scaled differently. From (10,50) to (110,50) on the device, forward is
    // atan2(0, 100) = 0.
    const plat::Point pa = mapper->world_to_device(a), pb = mapper->world_to_device(b);
    // Device y grows downwards; the painter takes directions with y up.
    const double forward = std::atan2(double(pa.y - pb.y), double(pb.x - pa.x));
    const double scale = mapper->get_symbol_scale();
    // The head sits at vertex 0 and the tail at vertex 1. Each gets the direction along the line
    // towards the other end, so the two differ by half a turn, and both can be on at once.
    if (m_arrow_at_head)
        m_painter.draw_arrow_at(dc, a, forward, *mapper, colour, scale, kArrowAlongInches, kArrowAcrossInches);
    if (m_arrow_at_tail)
        m_painter.draw_arrow_at(dc, b, forward + kPi, *mapper, colour, scale, kArrowAlongInches, kArrowAcrossInches);
}
