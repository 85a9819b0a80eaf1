/*
 * Draws symbols, labels, arrows and named shapes on a device context at sizes that follow the
 * device's density. prepare has to come first: it stores the context and mapper, works out the
 * sizes the drawing calls share, and empties the style registry. Styles are then added again, each
 * realized against the new sizes, and looked up by name when a shape is drawn, measured or
 * hit-tested. World directions have y up and device points y down, so vertical offsets are
 * subtracted throughout.
 */
#include "framework/entities/draw_context.h"

#include <cmath>
#include <utility>

#include "framework/entities/shape_styles.h"
#include "framework/entities/view_mapper.h"

namespace {

// Inches in a millimetre, so multiplying by pixels per inch gives pixels per millimetre.
const double per_mm = 1.0 / 25.4;

}  // namespace

double GKT_Angle::cos() const { return std::cos(get_radians()); }
double GKT_Angle::sin() const { return std::sin(get_radians()); }

void GKT_Symbol::reset() {
    kind = circle_plus;
    offset_factor = DBL_MAX;
    direction = {DBL_MAX, DBL_MAX};
}

GKT_DrawContext::GKT_DrawContext() = default;

GKT_DrawContext::~GKT_DrawContext() { clear_styles(); }

void GKT_DrawContext::clear_styles() {
    while (!styles_.empty()) styles_.pop_back();
    // The index holds positions in styles_, so the two must be emptied together.
    style_index_.clear();
}

void GKT_DrawContext::prepare(plat::Dc& dc, GKT_ViewMapper& mapper) {
    // Only the addresses are kept; both objects must outlive their use here or be replaced by
    // another prepare.
    dc_ = &dc;
    mapper_ = &mapper;
    const double s = mapper.get_symbol_scale();
    logpixels_x_ = dc.GetDeviceCaps(plat::LOGPIXELSX);
    logpixels_y_ = dc.GetDeviceCaps(plat::LOGPIXELSY);
    px_ = logpixels_x_ * s;
    py_ = logpixels_y_ * s;
    // Both radii use the horizontal density and are cut to whole pixels: at 96 dpi and scale 1
    // they are 5 and 3.
    r1_ = int(px_ * per_mm * 1.5);
    r2_ = int(px_ * per_mm);
    // Line widths follow the mapper's printer scaling alone, not the symbol scale.
    for (int i = 0; i < 10; ++i) widths_[i] = mapper.scale_to_device(dc, i);
    arrow_x_ = 0.152 * px_;
    arrow_y_ = 0.152 * py_;
    // A head of length 1 lying along x: tip, back corner, notch, other back corner. At 96 dpi and
    // scale 1 it is 14.592 pixels long and reaches 3.648 to each side.
    static const DPoint unit_head[4] = {{0.0, 0.0}, {1.0, -0.25}, {0.83, 0.0}, {1.0, 0.25}};
    for (int i = 0; i < 4; ++i) arrow_template_[i] = {unit_head[i].x * arrow_x_, unit_head[i].y * arrow_y_};
    // Styles realized earlier were set up for the previous context and sizes, so they cannot be
    // kept.
    clear_styles();
}

int GKT_DrawContext::get_device_width(int i) const {
    if (i >= 0 && i < 10) return widths_[i];
    // Before prepare there is nothing to scale with, so the width is returned as given.
    if (dc_ == nullptr || mapper_ == nullptr) return i;
    return mapper_->scale_to_device(*dc_, i);
}

plat::Point GKT_DrawContext::symbol_point(const GKT_Symbol& symbol) const {
    plat::Point p = mapper_ != nullptr ? mapper_->world_to_device(symbol.position) : plat::Point{};
    if (!symbol.has_offset()) return p;
    // With a large radius of 5 and a factor of 2, the direction (0, 1) moves the symbol 10 pixels
    // up. An explicit direction takes precedence over the angle.
    const double d = r1_ * symbol.offset_factor;
    if (symbol.has_direction()) {
        p.x += int(d * symbol.direction.x);
        p.y -= int(d * symbol.direction.y);
    } else {
        p.x += int(symbol.offset_angle.cos() * d);
        p.y -= int(symbol.offset_angle.sin() * d);
    }
    return p;
}

void GKT_DrawContext::draw_symbol(const GKT_Symbol& symbol) {
    if (dc_ == nullptr) return;
    plat::Dc& dc = *dc_;
    const plat::Point c = symbol_point(symbol);
    const int x = c.x, y = c.y;
    // Ellipse leaves out the right and bottom edges of its box, and the added 1 keeps the circle
    // centred on x, y.
    auto circle = [&](int r) { dc.Ellipse(x - r, y - r, x + r + 1, y + r + 1); };
    auto horizontal = [&] {
        // LineTo does not paint its end point, so the line covers x - r2_ + 1 to x + r2_ - 1,
        // equally far on both sides. The vertical stroke is built the same way.
        dc.MoveTo(x + r2_ - 1, y);
        dc.LineTo(x - r2_, y);
    };
    switch (symbol.kind) {
        case GKT_Symbol::circle_plus:
            circle(r1_);
            horizontal();
            dc.MoveTo(x, y - r2_ + 1);
            dc.LineTo(x, y + r2_);
            break;
        case GKT_Symbol::circle_minus:
            circle(r1_);
            horizontal();
            break;
        case GKT_Symbol::double_circle: {
            // The outer disc is filled white, then the caller's brush returns for the inner shape
            // so that it stands out.
            const plat::Brush old = dc.SelectObject(plat::stock_brush(plat::WHITE_BRUSH));
            circle(r1_);
            dc.SelectObject(old);
            circle(r2_);
            break;
        }
        case GKT_Symbol::circle_diamond: {
            const plat::Brush old = dc.SelectObject(plat::stock_brush(plat::WHITE_BRUSH));
            circle(r1_);
            dc.SelectObject(old);
            const plat::Point diamond[4] = {{x + r2_, y}, {x, y - r2_}, {x - r2_, y}, {x, y + r2_}};
            dc.Polygon(diamond, 4);
            break;
        }
        default: break;
    }
}

GKT_LabelAlignment GKT_DrawContext::label_alignment(double dx, double dy) {
    // sin and cos of 22.5 degrees, kept as the values labels were always placed by.
    const double a = 0.382684432, b = 0.923878532;
    // The diagonal bands are wider than the axis bands by 0.000002 at each end, so a direction on
    // a border falls into at least one of them; where they overlap, the earlier test wins.
    // Direction (1, 0) gives {0, 1}: text starts at the anchor, centred vertically. A vector that
    // is not of unit length may match none and gets the last line's default.
    const double c = 0.382682432, d = 0.923880532;
    auto in = [](double v, double lo, double hi) { return lo <= v && v <= hi; };
    if (in(dx, b, 1) && in(dy, -a, a)) return {0, 1};
    if (in(dx, c, d) && in(dy, c, d)) return {0, 0};
    if (in(dx, -a, a) && in(dy, b, 1)) return {1, 0};
    if (in(dx, -d, -c) && in(dy, c, d)) return {2, 0};
    if (in(dx, -1, -b) && in(dy, -a, a)) return {2, 1};
    if (in(dx, -d, -c) && in(dy, -d, -c)) return {2, 2};
    if (in(dx, -a, a) && in(dy, -1, -b)) return {1, 2};
    if (in(dx, c, d) && in(dy, -d, -c)) return {0, 2};
    return {1, 0};
}

void GKT_DrawContext::align_rect(plat::Rect& rect, int horizontal, int vertical) {
    const int w = rect.right - rect.left;
    const int h = rect.bottom - rect.top;
    // For a text 50 wide, centring shifts it left by 25 and end alignment by 50. Vertical 0 lifts
    // it by its full height, and 2 leaves it hanging below the anchor.
    const int mx = horizontal == 1 ? -(w / 2) : horizontal == 2 ? -w : 0;
    const int my = vertical == 0 ? -h : vertical == 1 ? -(h / 2) : 0;
    rect.left += mx;
    rect.right += mx;
    rect.top += my;
    rect.bottom += my;
}

plat::Rect GKT_DrawContext::label_rect(std::string_view text, int x, int y, double dx, double dy, double sx,
                                       double sy) {
    const int ax = x + int(dx * sx + 0.5);
    const int ay = y - int(dy * sy + 0.5);
    plat::Rect r{ax, ay, ax, ay};
    if (dc_ == nullptr) return r;
    // DT_CALCRECT only measures, growing the empty rectangle from its top-left corner at the
    // anchor, which is what align_rect expects. The font must already be selected, or the size
    // will not fit the drawn text.
    dc_->DrawText(text, r, plat::DT_CALCRECT | plat::DT_NOCLIP);
    const GKT_LabelAlignment al = label_alignment(dx, dy);
    align_rect(r, al.horizontal, al.vertical);
    return r;
}

void GKT_DrawContext::draw_label(std::string_view text, int x, int y, double dx, double dy, double sx, double sy) {
    if (dc_ == nullptr) return;
    plat::Rect r = label_rect(text, x, y, dx, dy, sx, sy);
    dc_->DrawText(text, r, plat::DT_NOCLIP);
}

plat::Point GKT_DrawContext::offset_point(int x, int y, double dx, double dy, double lx, double ly) {
    // Floor after adding a half rounds negative offsets to the nearest pixel too: -3.0 stays -3,
    // where a cast would give -2.
    return {x + int(std::floor(dx * lx + 0.5)), y - int(std::floor(dy * ly + 0.5))};
}

void GKT_DrawContext::draw_arrow(int x, int y, double dx, double dy, double lx, double ly, bool head_at_start,
                                 const plat::Pen& outline, const plat::Pen& pen, const plat::Brush& brush) {
    if (dc_ == nullptr) return;
    plat::Dc& dc = *dc_;
    plat::Point from{x, y};
    plat::Point to = offset_point(x, y, dx, dy, lx, ly);
    // After the swap, to is the point that carries the head in both cases, here (x, y).
    if (head_at_start) std::swap(from, to);
    const plat::Pen old_pen = dc.SelectObject(pen);
    dc.MoveTo(from);
    dc.LineTo(to);
    plat::Point head[4];
    for (int i = 0; i < 4; ++i) {
        const double tx = arrow_template_[i].x, ty = arrow_template_[i].y;
        // Turns the template into the arrow's direction and flips y for the device. For direction
        // (1, 0) and a tip at (100, 50) on a 96 dpi device, the first back corner lands at (85,
        // 53). With the head at the start the signs reverse, so the head's body lies on the
        // shaft's side.
        if (!head_at_start)
            head[i] = {int(to.x - (dx * tx + dy * ty)), int(to.y + (dy * tx - dx * ty))};
        else
            head[i] = {int(to.x + (dx * tx + dy * ty)), int(to.y + (dx * ty - dy * tx))};
    }
    const plat::Brush old_brush = dc.SelectObject(brush);
    // This replaces the shaft's pen; old_pen still holds the caller's, saved before either was
    // selected.
    dc.SelectObject(outline);
    dc.Polygon(head, 4);
    dc.SelectObject(old_brush);
    dc.SelectObject(old_pen);
}

bool GKT_DrawContext::has_style(std::string_view name) const { return style_index_.find(name) != style_index_.end(); }

bool GKT_DrawContext::find_style(std::string_view name, int& index) const {
    const auto it = style_index_.find(name);
    if (it == style_index_.end()) return false;
    index = it->second;
    return true;
}

GKT_ShapeStyle* GKT_DrawContext::get_style(int index) const {
    return index >= 0 && index < int(styles_.size()) ? styles_[std::size_t(index)].get() : nullptr;
}

void GKT_DrawContext::add_style(std::unique_ptr<GKT_ShapeStyle> style) {
    if (!style) return;
    GKT_ShapeStyle& s = *style;
    // The size before the push is the new style's position. A repeated name keeps its first entry,
    // so the later style is owned and reachable by index but not by name.
    style_index_.try_emplace(s.name(), int(styles_.size()));
    styles_.push_back(std::move(style));
    // The reference stays valid after the move because only the pointer changed hands. Realizing
    // comes last, when the style is already in the registry.
    s.realize(*this);
}

void GKT_DrawContext::draw_shape(std::string_view name, const GKT_Shape& shape) {
    int i = 0;
    if (find_style(name, i)) styles_[std::size_t(i)]->draw(*this, shape);
}

bool GKT_DrawContext::shape_hits_rect(std::string_view name, const GKT_Shape& shape, const plat::Rect& rect) {
    int i = 0;
    if (!find_style(name, i)) return false;
    GKT_ShapeOutline outline;
    styles_[std::size_t(i)]->build_outline(*this, shape, outline);
    return outline.hits_rect(rect);
}

void GKT_DrawContext::get_shape_bounds(std::string_view name, const GKT_Shape& shape, plat::Rect& rect) {
    int i = 0;
    if (!find_style(name, i)) return;
    // An inside-out rectangle, so the first point a style merges in by minimum and maximum sets
    // all four sides.
    rect = {0x7FFFFFFF, 0x7FFFFFFF, -0x7FFFFFFF, -0x7FFFFFFF};
    styles_[std::size_t(i)]->get_bounds(*this, shape, rect);
}
