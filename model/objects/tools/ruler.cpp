/*
 * Draws the scales along a view's left and bottom edges, and single labelled scales along a line,
 * with tick marks and world coordinates. The ruler sizes its two strips from the device's dpi,
 * paints the frame, then places ticks by style: at round world values computed for the visible
 * range, or at a fixed pixel pitch labelled with the coordinate found there. The single scale
 * works apart from this: its caller supplies start, step and pen, and it shares the tick table,
 * the label format and the count cap with the rulers. Positions are converted by the view mapper,
 * so its device rectangle has to be set first.
 */
#include "model/objects/tools/ruler.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

#include "framework/core/dense_solvers.h"
#include "framework/core/formatting.h"
#include "framework/entities/view_mapper.h"
#include "model/objects/tools/label_painter.h"
#include "plat/text.h"
#include "plat/window.h"

namespace {

// Indexed by position within an interval: 0 is the labelled tick, 4 the half, 2 and 6 the
// quarters, and the odd positions the eighths.
constexpr int kTicks8[8] = {5, 2, 3, 2, 4, 2, 3, 2};
// The same for ten parts: 0 is the labelled tick and 5 the half.
constexpr int kTicks10[10] = {5, 2, 2, 2, 2, 4, 2, 2, 2, 2};
// Pixels between neighbouring ticks of the fixed-pitch styles on screen, so a label comes after 80
// pixels with eight parts and after 100 with ten.
constexpr int kScreenPitch = 10;
constexpr int kScreenDpi = 96;
// No system colour scheme here: the classic light-grey button face.
constexpr plat::Colour kButtonFace = plat::rgb(240, 240, 240);
constexpr plat::Colour kButtonShadow = plat::rgb(160, 160, 160);
constexpr plat::Colour kButtonHighlight = plat::rgb(255, 255, 255);

// A negative height asks for the character height rather than the cell height; 8 points at 96 dpi
// give -768 / 72 = -10. The escapement is in tenths of a degree, so 900 turns the text upright.
plat::Font label_font(const plat::Dc& dc, int escapement) {
    plat::Font f;
    f.face = "Arial";
    f.height = -8 * dc.GetDeviceCaps(plat::LOGPIXELSY) / 72;
    f.escapement = f.orientation = escapement;
    return f;
}

// More labels than pixels along an axis would only smear; such a count comes
// from a tiny fixed interval.
int capped_count(double count, int pixels) {
    // The cap is applied while the count is still a double, because converting a huge double to
    // int is undefined. For 1200 pixels a count of 1e12 becomes 1202. The negated test below also
    // turns NaN into 0.
    const double cap = double(pixels > 0 ? pixels : 1) + 2.0;
    if (!(count >= 0.0)) return 0;
    return int(count < cap ? count : cap);
}

// A tick's value with the decimals its spacing needs (4512325, 4512325.5), in
// plain notation: an exponent would hide the digits that tell one tick of a
// real-world coordinate from the next. Only beyond 1e15 does it come back.
std::string tick_label(double value, double step) {
    // Written as a negation so that NaN takes this way out along with infinities and huge values.
    if (!(std::fabs(value) < 1e15)) return FormatRoundTrip(value, kShownDigits);
    int decimals = 0;
    const double spacing = std::fabs(step);
    // Scales the step by ten until it is whole within a relative tolerance: 0.25, 2.5, 25 stops at
    // two decimals. The tolerance is relative so that a tiny step is not taken for the whole
    // number 0, yet the rounding error of repeated multiplication is accepted. A step such as 1/3
    // ends at the limit of 15.
    if (spacing > 0.0 && std::isfinite(spacing))
        for (double scaled = spacing; decimals < 15; ++decimals, scaled *= 10.0)
            if (std::fabs(scaled - std::round(scaled)) <= 1e-9 * scaled) break;
    return plat::format_double(FixedFormatSpec(decimals).c_str(), value);
}

// A tick of the vertical ruler: a stroke from x to the left, away from the drawing area.
void tick_v(plat::Dc& dc, int x, int y, int len) {
    dc.MoveTo(x, y);
    dc.LineTo(x - len, y);
}

// A tick of the horizontal ruler: a stroke from y downwards.
void tick_h(plat::Dc& dc, int x, int y, int len) {
    dc.MoveTo(x, y);
    dc.LineTo(x, y + len);
}

}  // namespace

// The ruler starts invisible, so its owner has to switch it on; draw does not test the flag
// itself.
CEnt_Ruler::CEnt_Ruler() {
    set_draw_order(3005);
    set_extents_class(kExtentsNone);
    set_line_colour(0);
    set_visible(false);
}

CEnt_Ruler::~CEnt_Ruler() = default;

// 96 and 97 are stored as different styles, but draw treats them alike: it tests for 98 and takes
// the fixed-pitch branch otherwise.
void CEnt_Ruler::SetStyle(int style) {
    if (style == kStyleFixedPitch96 || style == kStyleFixedPitch97 || style == kStyleNice) style_ = style;
}

// The remainder is taken twice because % keeps the sign of a negative position: with eight parts,
// -1 gives -1, then 7, which is a valid index.
int CEnt_Ruler::TickLength(bool decimal, int position) {
    const int n = decimal ? 10 : 8;
    const int i = ((position % n) + n) % n;
    return decimal ? kTicks10[i] : kTicks8[i];
}

void CEnt_Ruler::GetPixelSize(plat::Size& size, const plat::Wnd* window) const {
    if (!window) {
        size = {0, 0};
        return;
    }
    if (const plat::Dc* dc = window->get_paint_dc()) {
        GetPixelSize(size, *dc);
        return;
    }
    // Outside painting there is no device to ask, so the screen resolution is assumed: 0.19 inch
    // becomes int(18.24) = 18 pixels.
    size = {int(vertical_width_ * kScreenDpi), int(horizontal_height_ * kScreenDpi)};
}

// Truncates just as draw does for its strip sizes, so a layout based on this result matches the
// strips drawn. Change both together.
void CEnt_Ruler::GetPixelSize(plat::Size& size, const plat::Dc& dc) const {
    size = {int(vertical_width_ * dc.GetDeviceCaps(plat::LOGPIXELSX)),
            int(horizontal_height_ * dc.GetDeviceCaps(plat::LOGPIXELSY))};
}

// The result stays invalid, with no ticks to draw, when the device reports no resolution or the
// view's corners do not map to finite coordinates. The counts are limited by the view's size in
// pixels.
CEnt_Ruler::Intervals CEnt_Ruler::ComputeRulerIntervals(const plat::Dc& dc,
                                                        const GKT_ViewMapper& mapper) const {
    Intervals r;
    const int lx = dc.GetDeviceCaps(plat::LOGPIXELSX);
    const int ly = dc.GetDeviceCaps(plat::LOGPIXELSY);
    if (lx < 1 || ly < 1) return r;
    const plat::Point o = mapper.get_device_origin();
    const plat::Size s = mapper.get_device_size();
    // Aims at 1.4 intervals per inch and at least one: 800 pixels at 96 dpi are 8.33 inches, which
    // gives 11.
    r.wanted_x = std::max(1, int(double(s.cx) / lx * 1.4));
    r.wanted_y = std::max(1, int(double(s.cy) / ly * 1.4));
    // Device y grows downwards, hence the lower corner at o.y + s.cy. Sorting the results below
    // keeps start before end for a mirrored mapping as well.
    const DPoint lower_left = mapper.device_to_world(o.x, o.y + s.cy);
    const DPoint upper_right = mapper.device_to_world(o.x + s.cx, o.y);
    double x0 = std::min(lower_left.x, upper_right.x), x1 = std::max(lower_left.x, upper_right.x);
    double y0 = std::min(lower_left.y, upper_right.y), y1 = std::max(lower_left.y, upper_right.y);
    if (!std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(y0) || !std::isfinite(y1)) return r;
    const bool fixed = fixed_interval_on_ != 0 && std::isfinite(fixed_interval_) && fixed_interval_ > 0.0;
    if (fixed) {
        const double step = fixed_interval_;
        // floor, not truncation: a view starting below zero keeps its first interval.
        r.x_step = r.y_step = step;
        r.x_start = step * std::floor(x0 / step);
        r.y_start = step * std::floor(y0 / step);
        // For a view from 12 to 47 and a step of 10 the start is 10 and the count floor(37 / 10) +
        // 1 = 4: the values 10, 20, 30 and 40. The first may lie before the view; draw tests
        // positions before it draws.
        r.x_count = capped_count(std::floor((x1 - r.x_start) / step) + 1.0, s.cx);
        r.y_count = capped_count(std::floor((y1 - r.y_start) / step) + 1.0, s.cy);
    } else {
        double xs = 0.0, ys = 0.0;
        NiceAxisRangeWithStep(x0, x1, xs, r.wanted_x);
        NiceAxisRangeWithStep(y0, y1, ys, r.wanted_y);
        r.x_start = x0;
        r.x_step = xs;
        r.y_start = y0;
        r.y_step = ys;
        // Both ends are counted, so 0 to 50 by 10 gives 6 values. Adding 0.5 rounds the quotient,
        // since 4.9999 from floating-point division must count as 5. A step of zero leaves the
        // axis without values instead of dividing by it.
        r.x_count = xs > 0.0 ? capped_count(std::floor((x1 - x0) / xs + 0.5) + 1.0, s.cx) : 0;
        r.y_count = ys > 0.0 ? capped_count(std::floor((y1 - y0) / ys + 0.5) + 1.0, s.cy) : 0;
    }
    r.valid = true;
    return r;
}

void CEnt_Ruler::draw(plat::Dc& dc, GKT_ViewMapper* mapper) {
    if (!mapper) return;
    const bool printing = dc.IsPrinting();
    // A view printed into a cell of the page has its rulers at the cell.
    const plat::Point origin = printing && mapper->has_print_rect()
                                   ? plat::Point{mapper->get_print_rect().left, mapper->get_print_rect().top}
                                   : mapper->get_device_origin();
    const plat::Size size = mapper->get_device_size();
    const int ox = origin.x, oy = origin.y, cx = size.cx, cy = size.cy;
    const int lx = dc.GetDeviceCaps(plat::LOGPIXELSX);
    const int ly = dc.GetDeviceCaps(plat::LOGPIXELSY);
    const int w = int(vertical_width_ * lx);
    const int h = int(horizontal_height_ * ly);

    // The device context belongs to the caller: pen, font, alignment and background mode are kept
    // here and put back at the end, so a new return in between would have to restore them too.
    const plat::Pen old_pen = dc.GetPen();
    const plat::Font old_font = dc.GetFont();
    const unsigned old_align = dc.GetTextAlign();
    const int old_bk = dc.GetBkMode();

    if (show_frame_) {
        const plat::Colour fill =
            (printing || mapper->get_colour_mode() == GKT_COLOUR_GREY) ? plat::rgb(255, 255, 255) : kButtonFace;
        // The two strips overlap in the lower left corner. They are painted before the lines and
        // ticks, which would otherwise be covered.
        dc.FillSolidRect({ox, oy, ox + w, oy + cy}, fill);
        dc.FillSolidRect({ox, oy + cy - h, ox + cx + 1, oy + cy + 1}, fill);
        if (!printing) {
            dc.SelectObject(plat::Pen{plat::PS_SOLID, 1, kButtonShadow});
            dc.MoveTo(ox + w - 1, oy);
            dc.LineTo(ox + w - 1, oy + cy - h + 1);
            dc.LineTo(ox + cx, oy + cy - h + 1);
            dc.SelectObject(plat::Pen{plat::PS_SOLID, 1, kButtonHighlight});
            dc.MoveTo(ox, oy);
            dc.LineTo(ox, oy + cy - 1);
        }
    }
    // Selected with or without a frame, because the ticks below are drawn with it too.
    dc.SelectObject(plat::stock_pen(plat::BLACK_PEN));
    if (show_frame_) {
        dc.MoveTo(ox + w, oy);
        dc.LineTo(ox + w, oy + cy - h);
        dc.LineTo(ox + cx, oy + cy - h);
        if (printing) {
            // On paper the strips are white, so this line closes their outer sides, slightly
            // inside the view's rectangle.
            dc.MoveTo(ox + w, oy + 1);
            dc.LineTo(ox + 1, oy + 1);
            dc.LineTo(ox + 1, oy + cy - 2);
            dc.LineTo(ox + cx - 2, oy + cy - 2);
            dc.LineTo(ox + cx - 2, oy + cy - h - 1);
        }
    }
    dc.SetBkMode(plat::TRANSPARENT);

    const bool decimal = decimal_ticks_ != 0;
    const int n = decimal ? 10 : 8;
    int pitch_x = kScreenPitch, pitch_y = kScreenPitch;
    double len_x = 1.0, len_y = 1.0;
    if (printing) {
        // An eighth of an inch on paper. The integer division gives 0 below 8 dpi, and the
        // fixed-pitch branch tests for that because its loops would not advance.
        pitch_x = lx / 8;
        pitch_y = ly / 8;
        // Tick lengths grow with the resolution: at 600 dpi this factor is 6.857, so the longest
        // tick of 5 becomes 34 pixels.
        len_x = lx * 0.011428571428571429;
        len_y = ly * 0.016;
    }
    auto hlen = [&](int j) { return int(TickLength(decimal, j) * len_x); };
    auto vlen = [&](int j) { return int(TickLength(decimal, j) * len_y); };

    const plat::Font vfont = label_font(dc, 900);
    const plat::Font hfont = label_font(dc, 0);
    const int vx = ox + w - 2;
    const int hy = oy + cy - h + 2;
    const int strip_bottom = oy + cy - h;

    if (style_ == kStyleNice) {
        const Intervals iv = ComputeRulerIntervals(dc, *mapper);
        if (iv.valid) {
            dc.SelectObject(vfont);
            // With the text turned by 90 degrees its top faces left, so the label starts at the
            // strip's left edge and is centred on the tick's y.
            dc.SetTextAlign(plat::TA_CENTER | plat::TA_TOP);
            for (int k = 0; k < iv.y_count; ++k) {
                const double v = iv.y_start + k * iv.y_step;
                const int y = mapper->world_to_device(DPoint{0.0, v}).y;
                // Computed for the last value as well, so that its small ticks run on to the end
                // of the strip.
                const int next = mapper->world_to_device(DPoint{0.0, v + iv.y_step}).y;
                if (oy < y && y < strip_bottom) dc.TextOut(ox, y, tick_label(v, iv.y_step));
                for (int j = 0; j < n; ++j) {
                    // Multiplies before dividing to keep the small ticks from drifting: for a
                    // distance of 75 pixels and j = 4 of 8 this gives 37, while 75 / 8 * 4 would
                    // give 36. Each tick is tested by itself, since an interval that begins
                    // outside the strip can reach into it.
                    const int ty = y + (next - y) * j / n;
                    if (oy < ty && ty < strip_bottom) tick_v(dc, vx, ty, vlen(j));
                }
            }
            dc.SelectObject(hfont);
            dc.SetTextAlign(plat::TA_CENTER | plat::TA_BOTTOM);
            for (int k = 0; k < iv.x_count; ++k) {
                const double v = iv.x_start + k * iv.x_step;
                const int x = mapper->world_to_device(DPoint{v, 0.0}).x;
                const int next = mapper->world_to_device(DPoint{v + iv.x_step, 0.0}).x;
                if (ox + w < x && x < ox + cx) dc.TextOut(x, oy + cy, tick_label(v, iv.x_step));
                for (int j = 0; j < n; ++j) {
                    const int tx = x + (next - x) * j / n;
                    if (ox + w < tx && tx < ox + cx) tick_h(dc, tx, hy, hlen(j));
                }
            }
        }
    } else if (pitch_x > 0 && pitch_y > 0) {
        dc.SelectObject(vfont);
        dc.SetTextAlign(plat::TA_CENTER | plat::TA_TOP);
        // Starts at the corner where the two strips meet and goes up. The label at the corner is
        // left out, as the horizontal ruler writes its first one there.
        for (int i = 0, y = strip_bottom; y > oy; ++i, y -= pitch_y) {
            tick_v(dc, vx, y, vlen(i % n));
            if (i > 0 && i % n == 0)
                dc.TextOut(ox, y + 2, plat::format_c("%.3f", mapper->device_to_world(ox, y).y));
        }
        dc.SelectObject(hfont);
        dc.SetTextAlign(plat::TA_CENTER | plat::TA_BOTTOM);
        // The labels give the world coordinate under the tick's pixel, so unlike the other style
        // they are not round values.
        for (int i = 0, x = ox + w; x < ox + cx; ++i, x += pitch_x) {
            tick_h(dc, x, hy, hlen(i % n));
            if (i % n == 0) dc.TextOut(x - 2, oy + cy, plat::format_c("%.3f", mapper->device_to_world(x, oy).x));
        }
    }

    dc.SelectObject(old_font);
    dc.SetTextAlign(old_align);
    dc.SetBkMode(old_bk);
    dc.SelectObject(old_pen);
}

// The points a and b limit what is drawn, while the positions come from start and step; a
// horizontal scale therefore needs a y_step of 0 to stay level. No pen is selected here: the ticks
// use the caller's.
void CEnt_Ruler::DrawScale(plat::Dc& dc, GKT_ViewMapper& mapper, int count, double x_start,
                           double y_start, double x_step, double y_step, const DPoint& a, const DPoint& b,
                           int style_code, CLabelPainter& painter, bool flip_horizontal, bool flip_vertical,
                           bool relative_labels, bool placement, plat::Colour text_colour) const {
    bool horizontal;
    switch (style_code) {
        case kScaleHorizontal:
        case kScaleHorizontalAuto:
        case kScaleHorizontalAuto2: horizontal = true; break;
        case kScaleVertical:
        case kScaleVerticalAuto:
        case kScaleVerticalAuto2: horizontal = false; break;
        default: return;
    }
    // Relies on the four automatic codes being consecutive.
    const bool automatic = style_code >= kScaleHorizontalAuto && style_code <= kScaleVerticalAuto2;
    const int dir = (horizontal ? flip_horizontal : flip_vertical) ? -1 : 1;
    const bool decimal = decimal_ticks_ != 0;
    const int n = decimal ? 10 : 8;
    const double factor = dc.IsPrinting() ? dc.GetDeviceCaps(plat::LOGPIXELSX) * 0.011428571428571429 : 1.0;

    const plat::Point pa = mapper.world_to_device(a);
    const plat::Point pb = mapper.world_to_device(b);
    const int lo = horizontal ? std::min(pa.x, pb.x) : std::min(pa.y, pb.y);
    const int hi = horizontal ? std::max(pa.x, pb.x) : std::max(pa.y, pb.y);
    auto along = [&](plat::Point p) { return horizontal ? p.x : p.y; };
    // Strict at both ends, so a tick or label exactly on an end of the side is left out.
    auto inside = [&](plat::Point p) { return lo < along(p) && along(p) < hi; };

    // The second condition lets an automatic scale in for its first pass whatever count was
    // passed; the real count is set inside that pass.
    for (int k = 0; k < count || (automatic && k == 0); ++k) {
        const DPoint wk{x_start + k * x_step, y_start + k * y_step};
        const plat::Point p0 = mapper.world_to_device(wk);
        const plat::Point p1 = mapper.world_to_device(DPoint{wk.x + x_step, wk.y + y_step});
        if (automatic && k == 0) {
            const double step = horizontal ? x_step : y_step;
            const int lx = dc.GetDeviceCaps(horizontal ? plat::LOGPIXELSX : plat::LOGPIXELSY);
            // Gives up on intervals narrower than a tenth of an inch, 9.6 pixels at 96 dpi, where
            // ticks would run together. The negated comparison also rejects zero, negative and NaN
            // steps before the division below.
            if (!(step >= FLT_MIN) || std::abs(along(p1) - along(p0)) < 0.1 * lx) return;
            const double extent = horizontal ? std::fabs(b.x - a.x) : std::fabs(b.y - a.y);
            // The three extra values allow for a start up to two steps before the side: an extent
            // of 10 with a step of 2 gives 8 values, and the last still reaches the far end.
            // Surplus ones fail the inside test.
            count = capped_count(std::floor(extent / step) + 3.0, hi - lo);
        }
        if (inside(p0)) {
            double v = horizontal ? wk.x : wk.y;
            // A start of 512300 turns the value 512350 into 50.
            if (relative_labels) v -= horizontal ? x_start : y_start;
            const int align = horizontal ? (placement ? 0 : 1) : (placement ? 3 : 2);
            painter.DrawLabel(dc, mapper, tick_label(v, horizontal ? x_step : y_step), wk, 0, text_colour,
                              plat::rgb(255, 255, 255),
                              align);
        }
        // Runs even when the labelled value lies outside the side, because the rest of its
        // interval may lie within.
        for (int j = 0; j < n; ++j) {
            const plat::Point t{p0.x + (p1.x - p0.x) * j / n, p0.y + (p1.y - p0.y) * j / n};
            if (!inside(t)) continue;
            const int len = int(TickLength(decimal, j) * factor);
            if (horizontal) {
                // Begins one pixel off the side, so the tick does not draw over the side's own
                // line.
                dc.MoveTo(t.x, t.y + dir);
                dc.LineTo(t.x, t.y + dir * (1 + len));
            } else {
                dc.MoveTo(t.x + dir, t.y);
                dc.LineTo(t.x + dir * (1 + len), t.y);
            }
        }
    }
}
