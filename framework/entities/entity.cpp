/*
 * Keeps the attributes, bounding box and state bytes of a drawing object, and gives neutral
 * answers to the geometry, grip and hit-test calls that subclasses override. Attribute setters
 * pass through one compare-and-store helper, while state codes are checked and then mapped to a
 * byte index. The box flows from the entity into an extents query, which widens to hold it; the
 * undefined box adds nothing there and makes the redraw rectangle fall back to the whole client
 * area. Context-menu defaults and the menu text loader are shared by the process, and the loader
 * must be installed before a pop-up can be found by name.
 */
#include "framework/entities/entity.h"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <utility>

#include "framework/entities/view_mapper.h"
#include "plat/archive.h"
#include "plat/gdi.h"
#include "plat/window.h"

namespace {

// Pi / 180, so 90 degrees become about 1.5708 radians.
constexpr double kDegreesToRadians = 0.017453292519943295;

// Process-wide context-menu defaults.
std::array<int, 5> g_default_context_menus{};
int g_context_menu_default_first = 0;
int g_context_menu_default_second = 0;

// The loader is built on first use, so another file's static initialiser can install one without
// depending on initialisation order. It starts as an empty function, which callers must test
// before calling.
MenuTextsLoader& menu_texts_loader() {
    static MenuTextsLoader loader;
    return loader;
}

// Guards every index into the state bytes. The first range relies on the three permanent codes
// being consecutive; the second covers the mark ids. Without this check a code such as 40 would
// become index -40 and, cast to size_t, land far outside the array.
bool is_state_code(int code) { return (code >= kStateSelected && code <= kStateMark26) || (code <= -3 && code >= -9); }

// Three bytes in the order red, green, blue, which must match write_colour.
plat::Colour read_colour(plat::Archive& archive) {
    std::uint8_t r = 0, g = 0, b = 0;
    archive >> r >> g >> b;
    return plat::rgb(r, g, b);
}

// Only the three channels are stored, so a colour takes 3 bytes in the record whatever the size of
// plat::Colour.
void write_colour(plat::Archive& archive, plat::Colour colour) {
    archive << std::uint8_t(plat::red_of(colour)) << std::uint8_t(plat::green_of(colour))
            << std::uint8_t(plat::blue_of(colour));
}

// Any non-zero byte counts as true, so loaded flags are normalised to true or false.
bool read_flag(plat::Archive& archive) {
    std::uint8_t byte = 0;
    archive >> byte;
    return byte != 0;
}

// Both parameters deduce T, so they must have exactly the same type; this is why the setters cast
// their int argument to std::int32_t. The answer is false when the field already holds the value.
template <typename T>
bool change(T& field, T value) {
    if (field == value) return false;
    field = value;
    return true;
}

}  // namespace

CEntity::CEntity() = default;

CEntity::~CEntity() = default;

// Both branches must name the fields in the same order, since the record carries no tags or
// version. Its fixed part is 16 bytes of widths and styles, 32 of box, 16 of codes, 9 of colours,
// 2 of flags, 3 of state and 8 of menu data: 86 in all.
void CEntity::Serialize(plat::Archive& archive) {
    if (archive.IsStoring()) {
        archive << highlight_width_ << line_width_ << line_style_ << highlight_style_;
        archive << left_ << top_ << right_ << bottom_;
        archive.WriteString(name_);
        archive << group_code_ << draw_order_ << type_code_ << extents_class_;
        write_colour(archive, line_colour_);
        write_colour(archive, vertex_colour_);
        write_colour(archive, highlight_colour_);
        archive << std::uint8_t(active_ ? 1 : 0) << std::uint8_t(visible_ ? 1 : 0);
        // Only the three permanent states are stored. The temporary marks at indexes 3 to 9 stay
        // out of the record.
        archive << state_[0] << state_[1] << state_[2];
        archive << context_menu_id_ << context_popup_index_;
        return;
    }
    // Read the whole record before taking any of it, so that a truncated archive
    // leaves the entity as it was.
    std::int32_t highlight_width, line_width, line_style, highlight_style;
    double left, top, right, bottom;
    archive >> highlight_width >> line_width >> line_style >> highlight_style;
    archive >> left >> top >> right >> bottom;
    std::string name = archive.ReadString();
    // The stored type code and extents class are read only to keep the position in the archive
    // right. The entity keeps the values it already has, so loading cannot change what kind of
    // object it claims to be.
    std::int32_t group_code, draw_order, ignored_type_code, ignored_extents_class;
    archive >> group_code >> draw_order >> ignored_type_code >> ignored_extents_class;
    const plat::Colour line_colour = read_colour(archive);
    const plat::Colour vertex_colour = read_colour(archive);
    const plat::Colour highlight_colour = read_colour(archive);
    const bool active = read_flag(archive);
    const bool visible = read_flag(archive);
    std::array<bool, 3> states{};
    for (bool& s : states) s = read_flag(archive);
    std::int32_t menu_id, popup_index;
    archive >> menu_id >> popup_index;

    // From here on nothing reads the archive and the name is moved, not copied, so the entity
    // takes the record as a whole.
    highlight_width_ = highlight_width;
    line_width_ = line_width;
    line_style_ = line_style;
    highlight_style_ = highlight_style;
    left_ = left;
    top_ = top;
    right_ = right;
    bottom_ = bottom;
    name_ = std::move(name);
    group_code_ = group_code;
    draw_order_ = draw_order;
    line_colour_ = line_colour;
    vertex_colour_ = vertex_colour;
    highlight_colour_ = highlight_colour;
    active_ = active;
    visible_ = visible;
    // Bytes 3 to 9 are not touched, so temporary marks set before the load survive it.
    for (int i = 0; i < 3; ++i) state_[std::size_t(i)] = states[std::size_t(i)] ? 1 : 0;
    context_menu_id_ = menu_id;
    context_popup_index_ = popup_index;
}

void CEntity::Dump(std::ostream& out) const {
    out << GetRuntimeClass()->name << " \"" << name_ << "\" type " << type_code_ << " group " << group_code_
        << " draw order " << draw_order_ << '\n';
}

bool CEntity::grips_enabled() const { return grips_enabled_; }
void CEntity::enable_grips(bool enable) { grips_enabled_ = enable; }
void CEntity::set_grip_edit(bool editing) { grip_edit_ = editing; }
// The base ignores the position. drag_origin_ changes only through set_drag_origin_point, which
// subclasses can call, or through copy_from.
void CEntity::set_drag_origin(double, double) {}
int CEntity::get_grip_cursor(GKT_ViewMapper*, plat::Point) const { return kArrowCursor; }
int CEntity::drag_grip_to(double, double) { return 0; }
bool CEntity::hit_grip(GKT_ViewMapper*, plat::Point) { return false; }
int CEntity::get_anchor_count() const { return 0; }
// With an anchor count of 0 no index is valid, so any index gets the undefined point; get_grip
// follows the same rule.
DPoint CEntity::get_anchor(int) const { return UndefinedPoint(); }
int CEntity::get_grip_count() const { return 0; }
DPoint CEntity::get_grip(int) const { return UndefinedPoint(); }
bool CEntity::reserved_a(int) { return false; }
bool CEntity::exchange_file_section(bool, GKT_FileSection&, GKT_Context*) { return false; }

// False means that nothing changed: either the code is not a state code or the flag was already
// set. Callers can therefore use the answer to count real changes.
bool CEntity::set_state_flag(int code) {
    if (!is_state_code(code) || test_state_flag(code)) return false;
    state_[std::size_t(state_flag_index(code))] = 1;
    return true;
}

// The mirror of set_state_flag: clearing a flag that is not set answers false.
bool CEntity::clear_state_flag(int code) {
    if (!is_state_code(code) || !test_state_flag(code)) return false;
    state_[std::size_t(state_flag_index(code))] = 0;
    return true;
}

// True means that the entity's class takes part in the extents, not that the box grew: with an
// undefined box the query ignores all the sides and the answer is still true. The class comes from
// the virtual getter, but the sides are read straight from the fields, so an override of get_left
// and its like has no effect here.
bool CEntity::add_to_extents(GKT_ExtentsQuery& query) const {
    if (query.get_code() != kExtentsQueryCode) return false;
    const int extents_class = get_extents_class();
    if (extents_class == kExtentsXY || extents_class == kExtentsXY2) {
        query.add_x(left_);
        query.add_x(right_);
        query.add_y(top_);
        query.add_y(bottom_);
        return true;
    }
    // Such an entity stretches the drawing's height but leaves its width alone.
    if (extents_class == kExtentsYOnly) {
        query.add_y(top_);
        query.add_y(bottom_);
        return true;
    }
    return false;
}

int CEntity::get_extents_class() const { return extents_class_; }
int CEntity::get_draw_pass_count() const { return 1; }
// With a single pass the pass number does not matter. A subclass that draws in several passes has
// to override this together with get_draw_pass_count and uses_draw_passes.
int CEntity::get_pass_draw_order(int) const { return draw_order_; }
bool CEntity::set_group_code(int code) { return change(group_code_, std::int32_t(code)); }
std::string CEntity::get_type_name(bool) const { return {}; }
double CEntity::get_top() const { return top_; }
double CEntity::get_left() const { return left_; }
double CEntity::get_right() const { return right_; }
double CEntity::get_bottom() const { return bottom_; }
void CEntity::draw(plat::Dc&, GKT_ViewMapper*) {}
void CEntity::reserved_b(int) {}
DPoint CEntity::get_nearest_point(double, double) const { return UndefinedPoint(); }

// Drops the mapper and calls the virtual get_nearest_point, so a subclass whose answer does not
// depend on the view need only override that one.
DPoint CEntity::get_nearest_point_in_view(GKT_ViewMapper*, double x, double y) const {
    return get_nearest_point(x, y);
}

// at_vertex and index are left unwritten, so a caller must test the returned point before using
// them.
DPoint CEntity::get_nearest_on_segments(double, double, bool&, int&) const { return UndefinedPoint(); }

DPoint CEntity::get_nearest_on_segments_in_view(GKT_ViewMapper*, double x, double y, bool& at_vertex,
                                                int& index) const {
    return get_nearest_on_segments(x, y, at_vertex, index);
}

// Here too index, start and end keep the caller's values when the answer is false.
bool CEntity::find_segment_at(double, double, int&, DPoint&, DPoint&, bool) const { return false; }
int CEntity::get_segment_index_at(double, double) const { return -1; }
int CEntity::get_context_popup_index() const { return context_popup_index_; }
void CEntity::reserved_c(int, int, int, int) {}
bool CEntity::uses_draw_passes() const { return false; }

// Placeholder text, which shows up wherever a subclass has not supplied its own.
void CEntity::get_data_tip_text(const DPoint&, int, GKT_ViewMapper*, std::string& text) const {
    text = "override\nget_data_tip_text\nin your entity";
}

bool CEntity::query_capability(const CEntityCapabilityRequest*, GKT_ViewMapper*, int) const { return false; }

// Unpacks the record into the three-argument form, so overriding query_capability alone serves
// both ways of asking.
bool CEntity::query_capability_of(const CEntityCapabilityRequest& request) const {
    return query_capability(&request, request.mapper, request.capability_id);
}

void CEntity::reserved_d(int) {}
void CEntity::reserved_e() {}
void CEntity::reserved_f(int, int) {}
int CEntity::is_polyline() const { return 0; }
bool CEntity::get_points(GKT_Context*, CPointList&) const { return false; }
bool CEntity::reserved_g() { return false; }
plat::Colour CEntity::get_line_colour(int) const { return line_colour_; }
std::string CEntity::get_layer_name(int) const { return "Default Layer"; }
bool CEntity::select_vertices_in_window(int, double, double, double, double) { return false; }
bool CEntity::move_selected_vertices(double, double) { return false; }
bool CEntity::clear_vertex_selection() { return false; }
int CEntity::count_selected_vertices() const { return 0; }
bool CEntity::clear_vertex_data_links() { return false; }
bool CEntity::pick_vertex_data(const plat::Rect&, GKT_ViewMapper*) { return false; }
bool CEntity::apply_vertex_data(int, int, const DPoint&, GKT_ViewMapper*) { return false; }
bool CEntity::has_vertex_data_links() const { return false; }
void CEntity::commit_vertex_data() {}
bool CEntity::hit_test(int, double, double, double&, bool&) { return false; }
bool CEntity::segment_hit_in_window(int, double, double, double, double, int, int) { return false; }
bool CEntity::clear_segment_marks() { return false; }
int CEntity::count_marked_segments() const { return 0; }
bool CEntity::rotate(double, double, double) { return false; }
bool CEntity::scale(double, double, double, double) { return false; }
bool CEntity::translate(double, double) { return false; }
bool CEntity::contains_point(GKT_Context*, double, double, bool) const { return false; }

bool CEntity::intersects_window(double, double, double, double, GKT_ViewMapper*, plat::Wnd*) const {
    return false;
}

bool CEntity::reserved_h(int) { return false; }

// The arrays are emptied even though the answer is false, so a geometry object reused from one
// entity to the next does not keep the previous one's vertices.
bool CEntity::get_mesh_geometry(CMeshGeometry& geometry) const {
    geometry.type_code = type_code_;
    geometry.points.remove_all();
    geometry.segment_flags.clear();
    geometry.selected.clear();
    return false;
}

void CEntity::set_owner_window(plat::Wnd* window) { owner_window_ = window; }
plat::Wnd* CEntity::get_owner_window() const { return owner_window_; }

// A null source or the entity itself is a no-op. All ten state bytes are copied, including the
// temporary marks that Serialize leaves out, and so is the owner window pointer. The box is taken
// as it stands with no recalculation, so a subclass that copies its own geometry must keep the two
// in step.
void CEntity::copy_from(const CEntity* source) {
    if (!source || source == this) return;
    name_ = source->name_;
    grips_enabled_ = source->grips_enabled_;
    grip_edit_ = source->grip_edit_;
    reserved_flag_ = source->reserved_flag_;
    drag_origin_ = source->drag_origin_;
    left_ = source->left_;
    top_ = source->top_;
    right_ = source->right_;
    bottom_ = source->bottom_;
    state_ = source->state_;
    source->active_ ? activate() : deactivate();
    source->visible_ ? show() : hide();
    show_vertex_numbers_ = source->show_vertex_numbers_;
    show_vertex_coords_ = source->show_vertex_coords_;
    owner_window_ = source->owner_window_;
    context_menu_id_ = source->context_menu_id_;
    context_popup_index_ = source->context_popup_index_;
    set_type_code(source->type_code_);
    group_code_ = source->group_code_;
    set_draw_order(source->draw_order_);
    extents_class_ = source->extents_class_;
    set_line_width(source->line_width_);
    set_line_style(source->line_style_);
    set_highlight_width(source->highlight_width_);
    set_highlight_style(source->highlight_style_);
    set_highlight_colour(source->highlight_colour_);
    set_line_colour(source->line_colour_);
    set_vertex_colour(source->vertex_colour_);
}

// The base has no geometry to save, so backup and restore trivially succeed, whereas translate,
// rotate and scale answer false because nothing moved.
bool CEntity::backup_geometry() { return true; }
bool CEntity::restore_geometry() { return true; }
bool CEntity::geometry_changed() const { return false; }
bool CEntity::restore_and_translate(double, double) { return true; }
void CEntity::recalc_extents() {}

std::string CEntity::get_read_notice() const { return std::string(); }

bool CEntity::set_type_code(int code) { return change(type_code_, std::int32_t(code)); }
bool CEntity::set_draw_order(int order) { return change(draw_order_, std::int32_t(order)); }

// Unlike the other attribute setters, the answer does not tell whether the value changed.
bool CEntity::set_extents_class(int extents_class) {
    extents_class_ = extents_class;
    return true;
}

bool CEntity::set_line_colour(plat::Colour colour) { return change(line_colour_, colour); }
bool CEntity::set_vertex_colour(plat::Colour colour) { return change(vertex_colour_, colour); }
bool CEntity::set_highlight_colour(plat::Colour colour) { return change(highlight_colour_, colour); }
bool CEntity::set_line_width(int width) { return change(line_width_, std::int32_t(width)); }
bool CEntity::set_line_style(int style) { return change(line_style_, std::int32_t(style)); }
bool CEntity::set_highlight_width(int width) { return change(highlight_width_, std::int32_t(width)); }
bool CEntity::set_highlight_style(int style) { return change(highlight_style_, std::int32_t(style)); }
bool CEntity::show() { return change(visible_, true); }
bool CEntity::hide() { return change(visible_, false); }
bool CEntity::activate() { return change(active_, true); }
bool CEntity::deactivate() { return change(active_, false); }

void CEntity::set_context_menu(int menu_id, int popup_index) {
    context_menu_id_ = menu_id;
    context_popup_index_ = popup_index;
}

// The menu id is stored even when the search fails; only the position then becomes -1. That
// happens for menu id 0, an empty name, no installed loader, a failed load or no matching text.
// With texts File, Edit, View the name Edit gives position 1, and the first of several equal texts
// wins.
void CEntity::set_context_menu_by_name(int menu_id, const std::string& name) {
    int found = -1;
    std::vector<std::string> texts;
    if (menu_id != 0 && !name.empty() && menu_texts_loader() && menu_texts_loader()(menu_id, texts)) {
        for (std::size_t i = 0; i < texts.size(); ++i) {
            if (texts[i] == name) {
                found = int(i);
                break;
            }
        }
    }
    set_context_menu(menu_id, found);
}

// The sides are stored unchecked, so the caller must pass left <= right and bottom <= top.
void CEntity::set_extents(double left, double top, double right, double bottom) {
    left_ = left;
    top_ = top;
    right_ = right;
    bottom_ = bottom;
}

// These signs are the reverse of the ones a GKT_ExtentsQuery starts with: here the box covers the
// whole plane, there it is empty.
void CEntity::set_undefined_extents() { set_extents(-DBL_MAX, DBL_MAX, DBL_MAX, -DBL_MAX); }

// One undefined side is enough to make the whole box count as undefined.
bool CEntity::has_undefined_extents() const {
    return left_ == -DBL_MAX || top_ == DBL_MAX || right_ == DBL_MAX || bottom_ == -DBL_MAX;
}

bool CEntity::test_state_flag(int code) const {
    if (!is_state_code(code)) return false;
    return state_[std::size_t(state_flag_index(code))] != 0;
}

// A toggle of an invalid code tests as not set, goes on to set_state_flag and is refused there, so
// it answers false like the other operations.
bool CEntity::change_state_flag(int operation, int code) {
    switch (operation) {
    case kOpSet:
        return set_state_flag(code);
    case kOpClear:
        return clear_state_flag(code);
    case kOpToggle:
        return test_state_flag(code) ? clear_state_flag(code) : set_state_flag(code);
    default:
        return false;
    }
}

// Performs no check of its own: the mark ids -3 to -9 give 3 to 9, which follow the permanent
// states at 0 to 2 and fill the ten bytes. Callers must pass the code through is_state_code first.
int CEntity::state_flag_index(int code) {
    switch (code) {
    case kStateSelected:
        return 0;
    case kStateMark25:
        return 1;
    case kStateMark26:
        return 2;
    default:
        return -code;
    }
}

// Works on the offset from the centre and adds the centre back at the end. With y up, (3, 1)
// turned 90 degrees about (1, 1) has offset (2, 0), which becomes (0, 2), and so ends at about (1,
// 3).
void CEntity::rotate_point(double cx, double cy, double degrees, double& x, double& y) {
    double dx = x - cx;
    double dy = y - cy;
    if (degrees != 0.0) {
        const double a = degrees * kDegreesToRadians;
        const double c = std::cos(a);
        const double s = std::sin(a);
        // The new dx waits in rx because the next line still needs the old one.
        const double rx = dx * c - dy * s;
        dy = dx * s + dy * c;
        dx = rx;
    }
    x = dx + cx;
    y = dy + cy;
}

// Each axis scales by itself: x = 13 about cx = 10 with fx = 2 gives 16. A negative factor mirrors
// the point across the centre, and 0 collapses it onto the centre.
void CEntity::scale_point(double cx, double cy, double fx, double fy, double& x, double& y) {
    x = cx + fx * (x - cx);
    y = cy + fy * (y - cy);
}

void CEntity::draw_square_marker(plat::Dc& dc, int x, int y, int h) {
    // SelectObject hands back the previous object, which is put back at the end so that the
    // caller's pen and brush stay selected.
    const plat::Pen old_pen = dc.SelectObject(plat::stock_pen(plat::BLACK_PEN));
    const plat::Brush old_brush = dc.SelectObject(plat::stock_brush(plat::WHITE_BRUSH));
    dc.Rectangle(x - h, y + h, x + h + 1, y - h - 1);
    dc.SelectObject(old_pen);
    dc.SelectObject(old_brush);
}

// LineTo leaves out its end pixel, as in GDI, so both lines run one pixel further. With x = 10 and
// h = 2 the horizontal one covers 8 to 12, symmetric about the centre.
void DrawCrossMarker(plat::Dc& dc, int x, int y, int h) {
    dc.MoveTo(x - h, y);
    dc.LineTo(x + h + 1, y);
    dc.MoveTo(x, y + h);
    dc.LineTo(x, y - h - 1);
}

// Turns an archive exception into an answer of false and a text naming the direction and the
// entity's class. On success error is cleared, so no message from an earlier call remains.
bool SerializeEntity(plat::Archive& archive, CEntity& entity, std::string& error) {
    try {
        entity.Serialize(archive);
        error.clear();
        return true;
    } catch (const plat::ArchiveException& e) {
        error = std::string(archive.IsLoading() ? "cannot read " : "cannot write ") +
                entity.GetRuntimeClass()->name + ": " + e.what();
        return false;
    }
}

// The position is returned whether or not it was stored: position 5 is ignored and still answers
// 5.
int SetDefaultContextMenu(int position, int menu_id) {
    if (position >= 0 && position < int(g_default_context_menus.size()))
        g_default_context_menus[std::size_t(position)] = menu_id;
    return position;
}

// 0 stands both for a position out of range and for one that was never set.
int GetDefaultContextMenu(int position) {
    if (position < 0 || position >= int(g_default_context_menus.size())) return 0;
    return g_default_context_menus[std::size_t(position)];
}

void SetContextMenuDefaults(int first, int second) {
    g_context_menu_default_first = first;
    g_context_menu_default_second = second;
}

int GetContextMenuDefault() { return g_context_menu_default_second; }

// Replaces the previous loader. Passing an empty function removes it, after which look-ups by name
// store -1.
void SetMenuTextsLoader(MenuTextsLoader loader) { menu_texts_loader() = std::move(loader); }

// Two separate tests, not an else-if, because the first value has to set both ends of the inverted
// box: 5 gives left = right = 5, then 3 gives 3 to 5. A NaN fails both comparisons and changes
// nothing.
void GKT_ExtentsQuery::add_x(double x) {
    if (x == DBL_MAX || x == -DBL_MAX) return;
    if (x < left_) left_ = x;
    if (x > right_) right_ = x;
}

// World y points up, so top takes the largest value and bottom the smallest.
void GKT_ExtentsQuery::add_y(double y) {
    if (y == DBL_MAX || y == -DBL_MAX) return;
    if (y > top_) top_ = y;
    if (y < bottom_) bottom_ = y;
}

// Margins take the maximum, not the sum: 10 followed by 4 stays 10. They start at 0, so negative
// arguments have no effect.
void GKT_ExtentsQuery::grow_margins(int left, int top, int right, int bottom) {
    if (left > margin_left_) margin_left_ = left;
    if (top > margin_top_) margin_top_ = top;
    if (right > margin_right_) margin_right_ = right;
    if (bottom > margin_bottom_) margin_bottom_ = bottom;
}

// If no value was ever added, the box comes back inverted, with left > right and bottom > top, and
// the caller has to check for that.
void GKT_ExtentsQuery::get_box(double& left, double& top, double& right, double& bottom) const {
    left = left_;
    top = top_;
    right = right_;
    bottom = bottom_;
}

void GKT_ExtentsQuery::get_margins(int& left, int& top, int& right, int& bottom) const {
    left = margin_left_;
    top = margin_top_;
    right = margin_right_;
    bottom = margin_bottom_;
}

plat::Wnd* GKT_ExtentsQuery::get_window() const { return mapper_ ? mapper_->get_window() : nullptr; }

// With an undefined box or no mapper the whole client area is used, and if there is no window
// either, rect keeps the caller's value.
void CEntity::get_redraw_rect(plat::Rect& rect, GKT_ViewMapper* mapper, plat::Wnd* window) const {
    if (has_undefined_extents() || !mapper) {
        if (window) rect = window->GetClientRect();
        return;
    }
    // Room for what entities draw beside their box: markers, arrows, labels.
    constexpr int kGrow = 38;
    // Two opposite corners are enough, and min and max then order them whichever way the mapping
    // flips an axis. Device corners (100, 50) and (200, 120) give the rectangle 62, 12, 238, 158.
    const plat::Point top_left = mapper->world_to_device(left_, top_);
    const plat::Point bottom_right = mapper->world_to_device(right_, bottom_);
    rect = {std::min(top_left.x, bottom_right.x) - kGrow, std::min(top_left.y, bottom_right.y) - kGrow,
            std::max(top_left.x, bottom_right.x) + kGrow, std::max(top_left.y, bottom_right.y) + kGrow};
}
