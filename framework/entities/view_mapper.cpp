/*
 * Maps between world units (y up) and device pixels (y down) and builds zooming, symbol and paper
 * scaling, hook lookup and simple drawing on that mapping. The state is a world window (origin at
 * its top left, plus a size) and a device window; changing either size recomputes four cached
 * factors that the conversions read. The zooms work out a new world window from the current
 * mapping, store it through the plain setters and then hold it to the finest scale. Mappers also
 * share a process-wide list and a linked flag, through which one view can hand its window to the
 * others.
 */
#include "framework/entities/view_mapper.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "framework/core/point_list.h"
#include "framework/core/units.h"

namespace {

// Each setter contributes one bit, in whatever order they are called; mark_set compares the
// collected bits with kAllSet.
constexpr unsigned kWorldOriginSet = 1, kWorldSizeSet = 2, kDeviceOriginSet = 4, kDeviceSizeSet = 8;
constexpr unsigned kAllSet = 15;
constexpr double kInchPerMm = 0.03937007874015748;
constexpr double kSmallestNormalFloat = 1.1754943508222875e-38;
constexpr int kClipGrowPixels = 38;
constexpr double kFinestPixelShare = 0x1p-40;

// The function-local static is built no later than the first mapper's constructor finishes, so it
// also outlives mappers that have static storage themselves.
std::vector<GKT_ViewMapper*>& mapper_list() {
    static std::vector<GKT_ViewMapper*> list;
    return list;
}

bool& linked_views_flag() {
    static bool linked = false;
    return linked;
}

// One axis of world_to_device: truncation toward zero, then the clamp. Values
// beyond int range (and NaN from an undefined point) land on the clamp.
int device_coordinate(int origin, double offset) {
    constexpr long long limit = GKT_ViewMapper::kClamp;
    // Written as a negated comparison so that NaN, which fails every comparison, takes this branch
    // and gives +300000. It also keeps the cast to int below within range.
    if (!(offset < 2147483647.0)) return int(limit);
    if (offset <= -2147483648.0) return -int(limit);
    // Only the offset is truncated, not the sum: origin 10 with offset -3.7 gives 10 - 3 = 7. The
    // sum is formed in long long because an origin plus an offset near the int limits would
    // overflow int before the clamp.
    const long long v = (long long)origin + (long long)(int)offset;
    return int(std::clamp(v, -limit, limit));
}

}  // namespace

GKT_ViewMapper::GKT_ViewMapper() { mapper_list().push_back(this); }

GKT_ViewMapper::~GKT_ViewMapper() {
    std::vector<GKT_ViewMapper*>& list = mapper_list();
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (*it == this) {
            // The base of a reverse iterator is one element past the one it refers to, so stepping
            // on by one first makes base() point at this mapper's own entry. Erasing keeps the
            // others in order of construction.
            list.erase(std::next(it).base());
            break;
        }
    }
}

const std::vector<GKT_ViewMapper*>& GKT_ViewMapper::live_mappers() { return mapper_list(); }

// The window or the units may be null. Until both are present the mapper takes no part in linking,
// neither as the source nor as a target.
void GKT_ViewMapper::attach(plat::Wnd* window, const GKT_Units* units, GKT_NumberFormats* formats,
                            GKT_HookTable* doc_hooks, std::string name, int tag) {
    window_ = window;
    units_ = units;
    formats_ = formats;
    doc_hooks_ = doc_hooks;
    name_ = std::move(name);
    tag_ = tag;
}

void GKT_ViewMapper::set_dc(plat::Dc* dc) {
    dc_ = dc;
    // A null dc leaves the draw context as it was prepared for the previous one.
    if (dc) draw_context_.prepare(*dc, *this);
}

void GKT_ViewMapper::mark_set(int which) {
    set_flags_ |= unsigned(which);
    if (set_flags_ == kAllSet) ready_ = true;
}

void GKT_ViewMapper::set_world_origin(double x, double y) {
    world_origin_ = {x, y};
    mark_set(kWorldOriginSet);
}

void GKT_ViewMapper::set_world_size(double width, double height) {
    // Both sizes are divisors in recompute_factors, so a zero in either argument rejects the pair,
    // not just the one value.
    if (width != 0.0 && height != 0.0) {
        world_width_ = width;
        world_height_ = height;
        recompute_factors();
    }
    mark_set(kWorldSizeSet);
}

void GKT_ViewMapper::set_device_origin(int x, int y) {
    device_origin_ = {x, y};
    mark_set(kDeviceOriginSet);
}

void GKT_ViewMapper::set_device_size(int width, int height) {
    if (width != 0 && height != 0) {
        device_size_ = {width, height};
        // The factors depend on both windows' sizes, so this setter and set_world_size each
        // recompute them. The origins do not enter, which is why their setters do not.
        recompute_factors();
    }
    mark_set(kDeviceSizeSet);
}

plat::Rect GKT_ViewMapper::get_device_rect() const {
    return {device_origin_.x, device_origin_.y, device_origin_.x + device_size_.cx,
            device_origin_.y + device_size_.cy};
}

// With a device of 800 x 600 and a world of 100 x 50 the raw factors are 8 and -12; 8 is the
// smaller, so y becomes -8 and the view really shows 100 x 75. The extra 25 lies at the bottom,
// since the origin is the top left corner. The stored world size stays 100 x 50.
void GKT_ViewMapper::recompute_factors() {
    dpw_x_ = device_size_.cx / world_width_;
    dpw_y_ = device_size_.cy / -world_height_;
    wpd_x_ = world_width_ / device_size_.cx;
    wpd_y_ = -world_height_ / device_size_.cy;
    // One scale for both axes, the smaller, so the whole window asked for fits.
    if (std::fabs(dpw_y_) < std::fabs(dpw_x_)) {
        dpw_x_ = std::fabs(dpw_y_);
        wpd_x_ = std::fabs(wpd_y_);
    } else {
        // The y factors carry the minus sign that turns y up into y down; taking the magnitude
        // from x must put it back.
        dpw_y_ = -std::fabs(dpw_x_);
        wpd_y_ = -std::fabs(wpd_x_);
    }
}

// Without a window or margins the rectangle is empty: the device origin moves to 0, 0 while the
// zero size is ignored and the old one stays.
void GKT_ViewMapper::fit_to_window(plat::Wnd* window, const plat::Rect* margins) {
    const plat::Rect r = margins ? get_client_rect_less_margins(window, margins)
                                 : (window ? window->GetClientRect() : plat::Rect{});
    set_device_origin(r.left, r.top);
    set_device_size(r.width(), r.height());
}

int GKT_ViewMapper::set_draw_layer(int order) { return std::exchange(draw_layer_, order); }

void GKT_ViewMapper::set_label_mode(int mode) {
    if (mode == 114 || (mode >= 116 && mode <= 119)) label_mode_ = mode;
}

// With world origin y 50 and a y factor of -8, a point at y 40 lands (40 - 50) * -8 = 80 pixels
// below the device origin.
plat::Point GKT_ViewMapper::world_to_device(const DPoint& p) const {
    return {device_coordinate(device_origin_.x, (p.x - world_origin_.x) * dpw_x_),
            device_coordinate(device_origin_.y, (p.y - world_origin_.y) * dpw_y_)};
}

// The inverse mapping without rounding or clamping. A round trip through world_to_device still
// loses the fraction of a pixel cut off there.
DPoint GKT_ViewMapper::device_to_world_d(double x, double y) const {
    return {(x - device_origin_.x) * wpd_x_ + world_origin_.x, (y - device_origin_.y) * wpd_y_ + world_origin_.y};
}

// Answers the window as it was asked for. Along the axis with slack the device shows more than
// this; map the device corners to get what is really visible.
GKT_ViewMapper::WorldBox GKT_ViewMapper::get_visible_window() const {
    return {world_origin_.x, world_origin_.y, world_origin_.x + world_width_, world_origin_.y - world_height_};
}

void GKT_ViewMapper::get_visible_extent(double& left, double& bottom, double& right, double& top) const {
    const WorldBox b = get_visible_window();
    left = b.left;
    bottom = b.bottom;
    right = b.right;
    top = b.top;
}

// The upper left corner becomes the origin whichever corners were passed. A box without width or
// height still moves the origin but keeps the previous size.
void GKT_ViewMapper::set_visible_window(double x1, double y1, double x2, double y2) {
    set_world_origin(std::min(x1, x2), std::max(y1, y2));
    set_world_size(std::max(x1, x2) - std::min(x1, x2), std::max(y1, y2) - std::min(y1, y2));
}

plat::Rect GKT_ViewMapper::get_pick_box(int x, int y) const {
    return {x - kPickPixels, y - kPickPixels, x + kPickPixels, y + kPickPixels};
}

// The corners follow the device square, so corner1 is its top left and has the larger world y.
// Callers needing minimum and maximum must sort them.
void GKT_ViewMapper::get_pick_window(int x, int y, DPoint& corner1, DPoint& corner2) const {
    corner1 = device_to_world(x - kPickPixels, y - kPickPixels);
    corner2 = device_to_world(x + kPickPixels, y + kPickPixels);
}

void GKT_ViewMapper::get_pick_rect(plat::Point p, double& x1, double& y1, double& x2, double& y2) const {
    DPoint a, b;
    get_pick_window(p.x, p.y, a, b);
    x1 = a.x;
    y1 = a.y;
    x2 = b.x;
    y2 = b.y;
}

void GKT_ViewMapper::get_clip_world_rect(DPoint& corner1, DPoint& corner2, const plat::Dc& dc) const {
    plat::Rect box;
    dc.GetClipBox(box);
    corner1 = device_to_world(box.left - kClipGrowPixels, box.top - kClipGrowPixels);
    corner2 = device_to_world(box.right + kClipGrowPixels, box.bottom + kClipGrowPixels);
}

bool GKT_ViewMapper::get_visible_world_rect(double& x1, double& y1, double& x2, double& y2) const {
    if (!dc_) return false;
    DPoint a, b;
    get_clip_world_rect(a, b, *dc_);
    x1 = a.x;
    y1 = a.y;
    x2 = b.x;
    y2 = b.y;
    return true;
}

bool GKT_ViewMapper::is_near(const DPoint& p, int x, int y) const {
    const plat::Point d = world_to_device(p);
    // Each axis is tested by itself and strictly: 11 pixels away is near, 12 is not. The region is
    // a square, not a circle.
    return std::abs(d.x - x) < kNearPixels && std::abs(d.y - y) < kNearPixels;
}

bool GKT_ViewMapper::are_near(const DPoint& a, const DPoint& b) const {
    const plat::Point da = world_to_device(a);
    return is_near(b, da.x, da.y);
}

double GKT_ViewMapper::get_near_distance() const {
    const DPoint a = device_to_world(0, 0);
    const DPoint b = device_to_world(kNearPixels, kNearPixels);
    // At 0.125 world units per pixel the square's sides are 1.5 units, so the answer is about
    // 2.12.
    return std::hypot(b.x - a.x, b.y - a.y);
}

double GKT_ViewMapper::pixels_to_world_x(int n) const {
    return device_to_world_d(n, 0).x - device_to_world_d(0.0, 0.0).x;
}

bool GKT_ViewMapper::set_unit_symbol_scale(bool fixed) { return std::exchange(fixed_symbols_, fixed); }

double GKT_ViewMapper::get_symbol_scale() const {
    if (fixed_symbols_) return 1.0;
    const double v = symbol_scale_ * symbol_extents_factor_;
    // The scale only ever shrinks symbols. The comparison is arranged so that a NaN product also
    // falls back to 1.
    return v <= 1.0 ? v : 1.0;
}

// Relies on the mapping already being set to the view in question, because it measures the client
// area with the current factors. A box half as wide and a quarter as high as the area gives
// max(0.5, 0.25) = 0.5; one larger than the area gives 1.
void GKT_ViewMapper::fit_symbol_factor(double left, double top, double right, double bottom, plat::Wnd* window,
                                       const plat::Rect* margins) {
    plat::Rect r = window ? window->GetClientRect() : plat::Rect{};
    if (margins) {
        r.left += margins->left;
        r.bottom -= margins->bottom;
    }
    if (r.bottom < 5 || r.right < 5) {
        symbol_extents_factor_ = 1.0;
        return;
    }
    const DPoint a = device_to_world(r.right, r.bottom);
    const DPoint b = device_to_world(r.left, r.top);
    const double fx = std::fabs(left - right) / std::fabs(a.x - b.x);
    const double fy = std::fabs(top - bottom) / std::fabs(a.y - b.y);
    symbol_extents_factor_ = std::min(std::max(fx, fy), 1.0);
}

// Finds how many paper units the device window spans and multiplies by the scale value to get the
// world size. The origin is untouched, so the top left corner stays in place. Call it again after
// the device size or the dc changes, since both enter the result.
void GKT_ViewMapper::apply_fixed_scale(const plat::Dc& dc) {
    if (!fixed_scale_) return;
    double w = 0.0, h = 0.0;
    if (metric_scale_) {
        const plat::Size p = mm_to_pixels(&dc, 1000.0, 1000.0);
        if (p.cx == 0 || p.cy == 0) return;
        // At 96 pixels per inch 1000 mm are 3779 whole pixels, so a 1920 pixel window at scale
        // value 10 spans 1920 / 3779 * 10, about 5.08 world units.
        w = double(device_size_.cx) / p.cx * scale_value_;
        h = double(device_size_.cy) / p.cy * scale_value_;
    } else {
        const int lx = dc.GetDeviceCaps(plat::LOGPIXELSX), ly = dc.GetDeviceCaps(plat::LOGPIXELSY);
        if (lx == 0 || ly == 0) return;
        const double v = scale_value_ * (1.0 / 12.0);
        // 960 pixels at 96 per inch are 10 inches, or 10/12 of a paper unit; a scale value of 60
        // then gives 50 world units.
        w = double(device_size_.cx) / lx * v;
        h = double(device_size_.cy) / ly * v;
    }
    set_world_size(w, h);
}

DPoint GKT_ViewMapper::get_paper_unit_size(const plat::Dc* dc) const {
    return metric_scale_ ? mm_to_world(dc, 1000.0, 1000.0) : inches_to_world(dc, 12.0, 12.0);
}

DPoint GKT_ViewMapper::mm_to_world(const plat::Dc* dc, double wmm, double hmm) const {
    return inches_to_world(dc, wmm * kInchPerMm, hmm * kInchPerMm);
}

// Goes through whole pixels and the current mapping, so the result changes with the zoom.
// Subtracting the image of pixel 0, 0 cancels both origins, and the absolute values remove the
// sign of the y axis. One inch at 96 pixels and 0.125 units per pixel gives 12 units.
DPoint GKT_ViewMapper::inches_to_world(const plat::Dc* dc, double win, double hin) const {
    const plat::Size p = inches_to_pixels(dc, win, hin);
    const DPoint a = device_to_world(p.cx, p.cy);
    const DPoint o = device_to_world_d(0.0, 0.0);
    return {std::fabs(a.x - o.x), std::fabs(a.y - o.y)};
}

plat::Size GKT_ViewMapper::mm_to_pixels(const plat::Dc* dc, double wmm, double hmm) {
    return inches_to_pixels(dc, wmm * kInchPerMm, hmm * kInchPerMm);
}

plat::Size GKT_ViewMapper::inches_to_pixels(const plat::Dc* dc, double win, double hin) {
    if (!dc) return {10, 10};
    return {int(dc->GetDeviceCaps(plat::LOGPIXELSX) * win), int(dc->GetDeviceCaps(plat::LOGPIXELSY) * hin)};
}

plat::Rect GKT_ViewMapper::get_client_rect_less_margins(const plat::Wnd* window, const plat::Rect* margins) {
    plat::Rect r = window ? window->GetClientRect() : plat::Rect{};
    if (!margins) return r;
    // A margin wider than what is left is skipped, not clipped.
    if (r.right - r.left >= margins->left) r.left += margins->left;
    if (r.right - r.left >= margins->right) r.right -= margins->right;
    if (r.bottom - r.top >= margins->bottom) r.bottom -= margins->bottom;
    if (r.bottom - r.top >= margins->top) r.top += margins->top;
    return r;
}

// A factor below 1 shrinks the box: 0 to 100 at 0.9 becomes 5 to 95. The order of the corners is
// kept, so y1 may be the larger y.
void GKT_ViewMapper::ScaleBoxAboutCentre(double& x1, double& y1, double& x2, double& y2, double f) {
    const double cx = (x1 + x2) * 0.5, cy = (y1 + y2) * 0.5;
    x1 = cx - (cx - x1) * f;
    x2 = cx + f * (x2 - cx);
    y1 = cy - f * (cy - y1);
    y2 = cy + f * (y2 - cy);
}

// The limit depends on the view's position: with 2^20 as the largest coordinate it is 2^-20 units
// per pixel, near the origin 2^-40.
double GKT_ViewMapper::finest_world_per_pixel() const {
    const DPoint a = device_to_world_d(device_origin_.x, device_origin_.y);
    const DPoint b = device_to_world_d(device_origin_.x + device_size_.cx, device_origin_.y + device_size_.cy);
    return std::max({1.0, std::fabs(a.x), std::fabs(a.y), std::fabs(b.x), std::fabs(b.y)}) * kFinestPixelShare;
}

// One axis is enough, since recompute_factors gives both the same magnitude.
bool GKT_ViewMapper::can_zoom_in() const { return std::fabs(wpd_x_) > finest_world_per_pixel(); }

void GKT_ViewMapper::hold_finest_scale() {
    const double finest = finest_world_per_pixel();
    if (!(std::fabs(wpd_x_) < finest)) return;
    // The centre must be read before set_world_size changes the factors it is computed with.
    const DPoint centre =
        device_to_world_d(device_origin_.x + device_size_.cx * 0.5, device_origin_.y + device_size_.cy * 0.5);
    // Taking both sizes from the same units per pixel makes the two raw factors equal, so no slack
    // arises and the centre can be placed exactly by half the width and height.
    const double w = device_size_.cx * finest, h = device_size_.cy * finest;
    set_world_size(w, h);
    set_world_origin(centre.x - w * 0.5, centre.y + h * 0.5);
}

// Does not look at the fixed scale; zoom_by_factor and zoom_by_wheel test it before they call. A
// null window counts as too small and changes nothing.
void GKT_ViewMapper::zoom_client_by_factor(plat::Wnd* window, double factor, const plat::Rect* margins) {
    plat::Rect r = window ? window->GetClientRect() : plat::Rect{};
    if (margins) {
        r.left += margins->left;
        r.bottom -= margins->bottom;
    }
    if (r.bottom < 5 || r.right < 5) return;
    DPoint a = device_to_world(r.left, r.top);
    DPoint b = device_to_world(r.right, r.bottom);
    ScaleBoxAboutCentre(a.x, a.y, b.x, b.y, factor);
    set_visible_window(a.x, a.y, b.x, b.y);
    if (margins) {
        // Widen to the left and lower the bottom by the margins, so the box
        // fills the area beside them.
        const DPoint m = device_to_world(margins->left, -margins->bottom);
        const DPoint o = device_to_world(0, 0);
        const DPoint q{m.x - o.x, m.y - o.y};
        set_world_size(world_width_ + q.x, world_height_ + q.y);
        set_world_origin(world_origin_.x - q.x, world_origin_.y);
    }
    hold_finest_scale();
}

void GKT_ViewMapper::zoom_by_factor(plat::Wnd* window, double factor, const plat::Rect* margins) {
    if (fixed_scale_) return;
    zoom_client_by_factor(window, factor, margins);
    sync_linked_views();
}

void GKT_ViewMapper::zoom_by_wheel(plat::Wnd* window, unsigned /*flags*/, int delta, int x, int y,
                                   const plat::Rect* margins) {
    if (fixed_scale_) return;
    // Narrowing to 16 bits restores the sign of a delta passed as an unsigned word: 65416 becomes
    // -120.
    const int d = std::int16_t(delta);
    if (d != 0) {
        // About the pointer, as CAD programs zoom: the world point under it
        // stays under it.
        const DPoint before = device_to_world_d(x, y);
        // The constant is 1/120, so a delta of 120 gives the factor 0.9 and -120 gives 1 / 0.9.
        zoom_client_by_factor(window, std::pow(0.9, d * 0.008333333333333333), margins);
        // Has to be read after the zoom. The difference also takes up the shift made by
        // hold_finest_scale, and is zero when the zoom was refused.
        const DPoint after = device_to_world_d(x, y);
        set_world_origin(world_origin_.x + (before.x - after.x), world_origin_.y + (before.y - after.y));
    }
    sync_linked_views();
}

void GKT_ViewMapper::zoom_to_window(double left, double top, double right, double bottom, plat::Wnd* window,
                                    const plat::Rect* margins, bool zoom_out) {
    double w = right - left, h = top - bottom;
    DPoint origin{left, top};
    // A box without width gets 20 units centred on it: left 5 becomes -5 to 15. The height is
    // treated alike, with the origin raised because it is the top.
    if (std::fabs(w) < kSmallestNormalFloat) {
        w = 20.0;
        origin.x = left - 10.0;
    }
    if (std::fabs(h) < kSmallestNormalFloat) {
        h = 20.0;
        origin.y = top + 10.0;
    }
    set_world_size(w, h);
    set_world_origin(origin);
    if (margins) {
        // The margins are in pixels and need a scale to become world lengths, so the
        // set_world_size above must come first.
        const double ax = std::fabs(wpd_x_), ay = std::fabs(wpd_y_);
        const double l = margins->left * ax, t = margins->top * ay;
        const double r = margins->right * ax, b = margins->bottom * ay;
        origin.x -= l;
        origin.y += t;
        w += l + r;
        h += t + b;
        set_world_size(w, h);
        set_world_origin(origin);
    }
    // Centre the slack along the axis that shows more than was asked.
    const plat::Rect client = window ? window->GetClientRect() : plat::Rect{};
    const DPoint c1 = device_to_world(client.right, client.bottom);
    const DPoint c2 = device_to_world(client.left, client.top);
    // Shown minus asked. With an 800 x 600 client and a request of 100 x 50 the view shows 100 x
    // 75, so sy is 25: the origin rises by 12.5 and the height becomes 75, leaving the box in the
    // middle.
    const double sx = std::fabs(c1.x - c2.x) - w;
    const double sy = std::fabs(c1.y - c2.y) - h;
    if (sy > sx) {
        origin.y += sy * 0.5;
        h += sy;
    } else {
        origin.x -= sx * 0.5;
        w += sx;
    }
    set_world_origin(origin);
    set_world_size(w, h);
    hold_finest_scale();
    // Goes through zoom_by_factor, so it is skipped under the fixed scale and otherwise updates
    // linked views. With zoom_out false this function does not synchronise them.
    if (zoom_out) zoom_by_factor(window, 1.0 / 0.9, nullptr);
}

void GKT_ViewMapper::set_device_size_keep_centre(int width, int height) {
    const DPoint c1 =
        device_to_world_d(device_origin_.x + device_size_.cx * 0.5, device_origin_.y + device_size_.cy * 0.5);
    set_device_size(width, height);
    const DPoint c2 =
        device_to_world_d(device_origin_.x + device_size_.cx * 0.5, device_origin_.y + device_size_.cy * 0.5);
    // World 100 x 75 on 800 x 600 resized to 800 x 300 shows 200 x 75, which moves the centre from
    // x 50 to x 100; shifting the origin by -50 brings it back. With linked views the origin
    // stays, so a resize does not pull this view away from the others.
    if (!GetLinkedViews()) set_world_origin(world_origin_.x + c1.x - c2.x, world_origin_.y + c1.y - c2.y);
}

bool GKT_ViewMapper::GetLinkedViews() { return linked_views_flag(); }

void GKT_ViewMapper::set_linked_views(bool linked) {
    linked_views_flag() = linked;
    sync_linked_views();
}

void GKT_ViewMapper::sync_linked_views() {
    if (!linked_views_flag() || !window_ || !units_) return;
    const bool metric = units_->is_metric();
    // Only plain setters are used on the others, and these do not synchronise, so the update
    // cannot bounce back. Each view keeps its own device window, and its scale may therefore
    // differ.
    for (GKT_ViewMapper* other : mapper_list()) {
        if (other == this || !other->window_ || !other->units_ || other->units_->is_metric() != metric) continue;
        other->fixed_scale_ = fixed_scale_;
        other->scale_value_ = scale_value_;
        other->set_world_origin(world_origin_);
        other->set_world_size(world_width_, world_height_);
        other->window_->Invalidate(true);
    }
}

// There is one slot, so a second save replaces the first. The factors are not stored, as the size
// setters derive them again on restore.
void GKT_ViewMapper::save_view() {
    saved_ = {{world_width_, world_height_}, world_origin_, device_size_, device_origin_};
}

void GKT_ViewMapper::restore_view() {
    set_world_size(saved_.world_size.x, saved_.world_size.y);
    set_world_origin(saved_.world_origin);
    set_device_size(saved_.device_size.cx, saved_.device_size.cy);
    set_device_origin(saved_.device_origin.x, saved_.device_origin.y);
}

void GKT_ViewMapper::fit_print_window(const plat::Dc& printer) {
    // Must come before the resize, which overwrites the device size and may move the world origin.
    // The device origin is not changed for the page.
    save_view();
    set_device_size_keep_centre(printer.GetDeviceCaps(plat::HORZRES), printer.GetDeviceCaps(plat::VERTRES));
}

void GKT_ViewMapper::set_hook(GKT_ViewOptionsBase* hook, int slot, bool own) {
    GKT_HookTable* table = own ? &hooks_ : doc_hooks_;
    // Without a document table a hook meant for it is dropped silently.
    if (table) table->set_slot(hook, slot);
}

// The mapper's own table comes first, so a view can override the document's hook in the same slot.
GKT_ViewOptionsBase* GKT_ViewMapper::get_hook(int slot) const {
    if (GKT_ViewOptionsBase* h = hooks_.get_slot(slot)) return h;
    return doc_hooks_ ? doc_hooks_->get_slot(slot) : nullptr;
}

bool GKT_ViewMapper::any_hook_claims(GKT_HookQuery& query) const {
    // A claim here ends the search, and the document's table is then not asked.
    if (hooks_.any_claims(query)) return true;
    return doc_hooks_ && doc_hooks_->any_claims(query);
}

void GKT_ViewMapper::move_to(const DPoint& p) {
    if (dc_) dc_->MoveTo(world_to_device(p));
}

void GKT_ViewMapper::line_to(const DPoint& p) {
    if (dc_) dc_->LineTo(world_to_device(p));
}

void GKT_ViewMapper::draw_segment(const DPoint& a, const DPoint& b) {
    move_to(a);
    line_to(b);
}

void GKT_ViewMapper::draw_world_box(const double corners[4], double grow_inches) {
    if (!dc_) return;
    const plat::Point a = world_to_device(corners[0], corners[1]);
    const plat::Point b = world_to_device(corners[2], corners[3]);
    // The corners are sorted after mapping, since the y flip swaps top and bottom.
    plat::Rect r{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    if (grow_inches != 0.0) {
        // The growth is a paper length, not a world one, so it does not change with the zoom: 0.1
        // inch at 96 pixels per inch is 9 pixels.
        const plat::Size g = inches_to_pixels(dc_, grow_inches, grow_inches);
        r = {r.left - g.cx, r.top - g.cy, r.right + g.cx, r.bottom + g.cy};
    }
    dc_->Rectangle(r);
}

void GKT_ViewMapper::draw_polygon(const CPointList& points) {
    if (!dc_ || points.is_empty()) return;
    std::vector<plat::Point> device(points.get_count());
    for (std::size_t i = 0; i < device.size(); ++i) device[i] = world_to_device(points[i]);
    dc_->Polygon(device);
}

void GKT_ViewMapper::draw_symbol(const DPoint& p, plat::Colour colour, int width) {
    if (!dc_) return;
    const plat::Point c = world_to_device(p);
    // The previous pen and brush are kept and selected again at the end, so the caller's drawing
    // state survives.
    const plat::Pen old_pen = dc_->SelectObject(plat::Pen{plat::PS_SOLID, scale_width(width), colour});
    const plat::Brush old_brush = dc_->SelectObject(plat::Brush::hatched(plat::HS_HORIZONTAL, plat::rgb(255, 255, 255)));
    // Half sizes in pixels, adjusted only for the output device; neither the zoom nor
    // get_symbol_scale changes them. Unscaled, the square is 6 pixels wide and the cross reaches 8
    // pixels each way.
    const int e = scale_width(3), d = scale_width(8);
    const plat::Point square[] = {{c.x - e, c.y - e}, {c.x + e, c.y - e}, {c.x + e, c.y + e}, {c.x - e, c.y + e}};
    dc_->Polygon(square, 4);
    dc_->MoveTo(c.x - d, c.y);
    dc_->LineTo(c.x + d, c.y);
    dc_->MoveTo(c.x, c.y - d);
    dc_->LineTo(c.x, c.y + d);
    dc_->SelectObject(old_pen);
    dc_->SelectObject(old_brush);
}

// The limits count as inside. Each edge is tested against both limits of its axis, so left and
// right, or top and bottom, may come in either order.
bool GKT_ViewMapper::BoxInsideWindow(double left, double top, double right, double bottom, double min_x,
                                     double max_y, double max_x, double min_y) {
    auto within = [](double v, double lo, double hi) { return lo <= v && v <= hi; };
    return within(left, min_x, max_x) && within(right, min_x, max_x) && within(top, min_y, max_y) &&
           within(bottom, min_y, max_y);
}
