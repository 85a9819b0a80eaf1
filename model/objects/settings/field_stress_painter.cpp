/*
 * Paints the stress element with its two arrows and, below it, the seismic symbol at the top-right
 * of a view, and answers picks and data tips over them. Positions are inches from the corner
 * turned into pixels by the device resolution, so zooming the model does not move or scale the
 * symbol. SetFieldStress has to run first: it copies the values that draw uses and keeps the
 * settings pointer that the data tip reads. Drawing, picking and tips share the same rectangle and
 * origin helpers, so a change to one of those helpers shifts all three together.
 */
#include "model/objects/settings/field_stress_painter.h"

#include "framework/cad/drawing/context.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "framework/entities/annotation_painter.h"
#include "framework/entities/view_mapper.h"
#include "model/objects/tools/label_painter.h"
#include "plat/text.h"

namespace {

constexpr double kDegToRad = 0.017453292519943295;
constexpr double kSingleEpsilon = 1.1920928955078125e-07;  // 2^-23
constexpr plat::Colour kSeismicColour = plat::rgb(128, 0, 0);

// Without a device context both axes get the screen resolution, so picks and tips still work
// between paints.
int resolution(const plat::Dc* dc, int index, const GKT_ViewMapper& mapper) {
    return dc ? dc->GetDeviceCaps(index) : mapper.get_screen_dpi();
}

// Only a printing context gets the page's device origin; on screen the symbol is measured from 0,
// 0.
plat::Point view_origin(const plat::Dc* dc, const GKT_ViewMapper& mapper) {
    return dc && dc->IsPrinting() ? mapper.get_device_origin() : plat::Point{0, 0};
}

}  // namespace

CEnt_StressBlock::CEnt_StressBlock() {
    set_type_code(kTypeCode);
    set_draw_order(kDrawOrder);
    set_line_colour(plat::rgb(0, 0, 128));
    // Placed in device space, the symbol has no model extents to contribute.
    set_extents_class(kExtentsNone);
    enable_grips(true);
    // The symbol's own pop-up of the application's context menu, unless the
    // application keeps its context menus otherwise.
    if (get_context_menu_id() == 0 && GetContextMenuDefault() == 0)
        set_context_menu_by_name(GetDefaultContextMenu(0), kContextPopup);
}

CEnt_StressBlock::~CEnt_StressBlock() = default;

// The symbol lives in device pixels, so the world point is mapped back before the test. The edge
// flag has no effect here.
bool CEnt_StressBlock::contains_point(GKT_Context* context, double x, double y, bool) const {
    const GKT_ViewMapper* mapper = context ? context->get_pick_mapper() : nullptr;
    return mapper && HitTest(*mapper, mapper->world_to_device(x, y));
}

// Null settings leave the earlier binding and values untouched. The pointer is kept after the
// call, so the settings must outlive this object or be bound anew before they go away.
void CEnt_StressBlock::SetFieldStress(const CLoadingSettings* loading, const CFieldStressSettings& labels) {
    if (!loading) return;
    loading_ = loading;
    labels_ = labels;
    if (loading->field_stress_type == CLoadingSettings::kGravityFieldStress)
        SetGravity(loading->gravity.ratio_in_plane);
    else
        SetConstant(loading->constant.sigma1, loading->constant.sigma3, loading->constant.angle);
    // Copied like the stresses, so a later edit of the settings shows in the seismic symbol only
    // after another bind.
    loading->GetSeismicCoefficients(seismic_h_, seismic_v_);
}

// Together with SetGravity this switches constant_, which picks the branch in ComputeSymbol. Both
// set values_set_, without which draw leaves the stress element out.
void CEnt_StressBlock::SetConstant(double sigma1, double sigma3, double angle) {
    constant_ = 1;
    sigma1_ = sigma1;
    sigma3_ = sigma3;
    angle_ = angle;
    values_set_ = 1;
}

// The stored principal stresses keep their last constant values.
void CEnt_StressBlock::SetGravity(double ratio) {
    constant_ = 0;
    ratio_ = ratio;
    values_set_ = 1;
}

// The view stage counts from 0 and the applied stage from 1: a load applied in stage 3 shows from
// view stage 2 onwards.
bool CEnt_StressBlock::SeismicShownInStage(int view_stage, int applied_stage) {
    return applied_stage <= 0 || view_stage >= applied_stage - 1;
}

CEnt_StressBlock::Symbol CEnt_StressBlock::ComputeSymbol(int lx, int ly, int device_width,
                                                         plat::Point origin) const {
    Symbol s;
    const double c = std::max(sigma1_, sigma3_);
    // Written as a negated comparison so that a NaN is refused along with zero and negative
    // values; it also keeps the divisions by c below away from zero.
    if (!(c >= kSingleEpsilon)) return s;
    double w = size_, h = size_, turn = 0.0;
    if (constant_) {
        // Sides follow the stresses relative to the larger one, with the height held to a third of
        // size_. For sigma 1 = 10 and sigma 3 = 2, the ratio 0.2 is raised to 1/3, giving a height
        // of 0.1 and a width of 0.3 inch.
        h = size_ * std::max(sigma3_ / c, 1.0 / 3.0);
        w = size_ * sigma1_ / c;
        turn = angle_;
    } else if (ratio_ <= 0.3) {
        // Under gravity the longer side stays at size_ and the element is not turned. A ratio of
        // 0.5 gives 0.15 by 0.3 inch, a ratio of 2 gives 0.3 by 0.15, and ratios up to 0.3 share
        // the width 0.09 so the element does not shrink to a line.
        w = 0.3 * size_;
    } else if (ratio_ >= 1.0) {
        h = size_ / ratio_;
    } else {
        w = ratio_ * size_;
    }
    // Half sides in whole pixels: 0.3 inch at 96 pixels per inch is 14.4, cut to 14.
    const double a = std::trunc(lx * w / 2.0);
    const double b = std::trunc(ly * h / 2.0);
    // Measured back from the right edge: at 96 pixels per inch and a width of 1000, the centre is
    // at 1000 - 57 = 943.
    const int X = device_width - int(lx * offset_x_) + origin.x;
    const int Y = int(ly * offset_y_) + origin.y;
    s.centre = {X, Y};
    const double cs = std::cos(turn * kDegToRad);
    const double sn = std::sin(turn * kDegToRad);
    // Offsets from the centre, device y downwards.
    auto put = [&](plat::Point& out, double dx, double dy) {
        DPoint d;
        CAnnotationPainter::rotate_offset(d, dx, dy, X, Y, 1.0, cs, sn);
        // Adding 0.5 before the truncating cast gives the nearest pixel instead of cutting the
        // fraction off.
        out = {int(d.x + 0.5), int(d.y + 0.5)};
    };
    // The corners run round the box in order; draw relies on this when it joins them into an
    // outline.
    put(s.box[0], -a, b);
    put(s.box[1], a, b);
    put(s.box[2], a, -b);
    put(s.box[3], -a, -b);
    // The shaft runs outwards from the side, and the head has its tip on the side and its base
    // further out, so the arrow presses into the element. With a = 14 the shaft spans 14 to 42 and
    // the head 14 to 21.
    put(s.sigma1_shaft[0], a, 0);
    put(s.sigma1_shaft[1], 3 * a, 0);
    put(s.sigma1_head[0], 1.5 * a, -b / 2);
    put(s.sigma1_head[1], a, 0);
    put(s.sigma1_head[2], 1.5 * a, b / 2);
    put(s.sigma3_shaft[0], 0, -b);
    put(s.sigma3_shaft[1], 0, -3 * b);
    put(s.sigma3_head[0], a / 2, -1.5 * b);
    put(s.sigma3_head[1], 0, -b);
    put(s.sigma3_head[2], -a / 2, -1.5 * b);
    s.drawn = true;
    return s;
}

// The unturned square of full size_, whatever the stress ratio or angle. At 96 pixels per inch and
// width 1000, left is 1000 - 57 - 14 = 929, top is 57 - 14 = 43, and the square is 28 pixels wide
// and high. Each term is truncated separately, so merging them can shift the result by a pixel.
plat::Rect CEnt_StressBlock::GetStressRect(int lx, int ly, int device_width, plat::Point origin) const {
    const int left = device_width - int(offset_x_ * lx) - int(size_ / 2 * lx) + origin.x;
    const int top = int(offset_y_ * ly) - int(size_ / 2 * lx) + origin.y;
    return {left, top, left + int(size_ * lx), top + int(size_ * ly)};
}

// Hangs below the stress rectangle and shares its left edge. Continuing that example, e is 48, the
// middle is 71 + 72 = 143, and the rectangle runs from 119 to 167, 24 pixels wide.
plat::Rect CEnt_StressBlock::GetSeismicRect(int lx, int ly, int device_width, plat::Point origin) const {
    const plat::Rect stress = GetStressRect(lx, ly, device_width, origin);
    const int e = int(0.5 * ly);
    const int yc = (values_set_ ? stress.bottom : 0) + int(1.5 * e);
    return {stress.left, yc - e / 2, stress.left + int(0.25 * lx), yc + e / 2};
}

// kUndefined is a marker that is assigned and never computed with, so exact comparison is enough.
bool CEnt_StressBlock::seismic_defined() const {
    return seismic_h_ != kUndefined && seismic_v_ != kUndefined;
}

bool CEnt_StressBlock::seismic_active() const {
    return seismic_defined() && show_seismic_ && (seismic_h_ != 0.0 || seismic_v_ != 0.0);
}

// The stress rectangle is tried first, and in_seismic is reset at the start so the caller never
// sees a stale value on a miss.
bool CEnt_StressBlock::HitTest(const GKT_ViewMapper& mapper, plat::Point p, bool* in_seismic) const {
    if (in_seismic) *in_seismic = false;
    const plat::Dc* dc = mapper.get_dc();
    const int lx = resolution(dc, plat::LOGPIXELSX, mapper);
    const int ly = resolution(dc, plat::LOGPIXELSY, mapper);
    const int width = mapper.get_device_size().cx;
    const plat::Point o = view_origin(dc, mapper);
    if (GetStressRect(lx, ly, width, o).contains(p)) return true;
    if (seismic_active() && GetSeismicRect(lx, ly, width, o).contains(p)) {
        if (in_seismic) *in_seismic = true;
        return true;
    }
    return false;
}

void CEnt_StressBlock::draw(plat::Dc& dc, GKT_ViewMapper* mapper) {
    if (!mapper) return;
    const int lx = dc.GetDeviceCaps(plat::LOGPIXELSX);
    const int ly = dc.GetDeviceCaps(plat::LOGPIXELSY);
    const plat::Point origin = view_origin(&dc, *mapper);
    const Symbol s = ComputeSymbol(lx, ly, mapper->get_device_size().cx, origin);
    if (!s.drawn) return;
    if (values_set_) {
        const plat::Colour colour = mapper->map_colour(get_line_colour());
        const plat::Pen old_pen = dc.SelectObject(plat::Pen{get_line_style(), get_line_width(), colour});
        const plat::Brush old_brush = dc.SelectObject(plat::Brush::solid(colour));
        // Polyline does not close a figure, so the first corner is repeated as the fifth point.
        const plat::Point outline[5] = {s.box[0], s.box[1], s.box[2], s.box[3], s.box[0]};
        dc.Polyline(outline, 5);
        dc.Polyline(s.sigma1_shaft, 2);
        dc.Polyline(s.sigma3_shaft, 2);
        dc.Polygon(s.sigma1_head, 3);
        dc.Polygon(s.sigma3_head, 3);
        dc.SelectObject(old_brush);
        dc.SelectObject(old_pen);
    }
    if (seismic_active()) draw_seismic(dc, *mapper, lx, ly, origin);
}

void CEnt_StressBlock::draw_seismic(plat::Dc& dc, GKT_ViewMapper& mapper, int lx, int ly,
                                    plat::Point origin) {
    const plat::Rect r = GetSeismicRect(lx, ly, mapper.get_device_size().cx, origin);
    // The arrowheads' side is 0.3 of the symbol's width: 7 pixels when that width is 24.
    const int g = int(0.3 * int(0.25 * lx));
    const plat::Colour colour = mapper.map_colour(kSeismicColour);
    const plat::Pen old_pen = dc.SelectObject(plat::Pen{plat::PS_SOLID, 1, colour});
    const plat::Brush old_brush = dc.SelectObject(plat::Brush::solid(colour));

    CLabelPainter label;
    label.SetBox(false);
    CLabelLogFont font;
    label.SetFont(8, font);
    auto write = [&](double value, plat::Point at) {
        // The sign is dropped because the arrowhead's direction already shows it.
        const std::string text = plat::format_c("  %g", std::fabs(value));
        label.DrawLabel(dc, mapper, text, mapper.device_to_world_d(at.x - 2, at.y), 0, colour, colour,
                        CAnnotationPainter::kCodeRightOf);
    };
    // A component too small for a normal float gets neither arrow nor number, even when the other
    // one is drawn.
    if (std::fabs(seismic_h_) > FLT_MIN) {
        const int x0 = r.right - g, y0 = r.top;
        plat::Point tri[3];
        // A positive coefficient points right, a negative one left.
        if (seismic_h_ > 0)
            tri[0] = {x0, y0}, tri[1] = {x0 + g, y0 + g / 2}, tri[2] = {x0, y0 + g};
        else
            tri[0] = {x0 + g, y0}, tri[1] = {x0, y0 + g / 2}, tri[2] = {x0 + g, y0 + g};
        dc.Polygon(tri, 3);
        write(seismic_h_, {r.right, y0 + g / 2});
    }
    if (std::fabs(seismic_v_) > FLT_MIN) {
        const int x0 = r.right - g, y1 = r.bottom;
        plat::Point tri[3];
        // Device y grows downwards, so the apex at y1 - g makes a positive coefficient point up.
        if (seismic_v_ > 0)
            tri[0] = {x0, y1}, tri[1] = {x0 + g / 2, y1 - g}, tri[2] = {x0 + g, y1};
        else
            tri[0] = {x0, y1 - g}, tri[1] = {x0 + g / 2, y1}, tri[2] = {x0 + g, y1 - g};
        dc.Polygon(tri, 3);
        write(seismic_v_, {r.right, y1 - g / 2});
    }
    // Seven swings of two steps each take 14 steps, which is exactly the width of the rectangle.
    const double step = int(0.25 * lx) / 14.0;
    const double amplitude = int(0.5 * ly) / 2.0;
    const double mid = (r.top + r.bottom) / 2.0;
    double x = r.left;
    dc.MoveTo(r.left, int(mid));
    for (int i = 1; i <= 7; ++i) {
        // The swings die away as 1/i, and the second half of each even swing is cut by a further
        // fifth. With an amplitude of 24, the first swing is 24 both ways and the second 12 and
        // 9.6.
        const double up = amplitude / i;
        const double down = (i % 2 == 0 ? 0.8 : 1.0) * amplitude / i;
        dc.LineTo(int(x + step + 0.5), int(mid + up + 0.5));
        dc.LineTo(int(x + 2 * step + 0.5), int(mid - down + 0.5));
        // x stays unrounded so that pixel rounding does not add up along the trace.
        x += 2 * step;
    }
    dc.SelectObject(old_brush);
    dc.SelectObject(old_pen);
}

// Goes by the mapper's last mouse position, not by the point passed in. Stress values are read
// through loading_ and so are current, while the seismic ones are the copies from the last bind.
// The text stays empty when the mouse is over neither rectangle.
void CEnt_StressBlock::get_data_tip_text(const DPoint&, int, GKT_ViewMapper* mapper, std::string& text) const {
    text.clear();
    if (!mapper) return;
    const plat::Point mouse = mapper->get_last_mouse();
    const plat::Dc* dc = mapper->get_dc();
    const int lx = resolution(dc, plat::LOGPIXELSX, *mapper);
    const int ly = resolution(dc, plat::LOGPIXELSY, *mapper);
    const int width = mapper->get_device_size().cx;
    const plat::Point o = view_origin(dc, *mapper);
    using plat::format_c;
    if (loading_ && GetStressRect(lx, ly, width, o).contains(mouse)) {
        const bool axisymmetric = labels_.axisymmetric;
        if (loading_->field_stress_type != CLoadingSettings::kGravityFieldStress) {
            const CConstantFieldStress& c = loading_->constant;
            text = "Field stress: Constant";
            auto stress = [&](const char* fmt, double v) {
                text += format_c(fmt, v, labels_.pressure_unit.c_str());
                // Compression is positive, and zero counts as compression.
                text += GetSignText(v >= 0.0);
            };
            if (!axisymmetric) {
                stress("\nSigma 1: %g %s ", c.sigma1);
                stress("\nSigma 3: %g %s ", c.sigma3);
                stress("\nSigma Z: %g %s ", c.sigma_z);
                text += format_c("\nAngle to sigma 1: %g degrees (CCW)", c.angle);
            } else {
                // An axisymmetric model shows sigma 1 as the horizontal and sigma 3 as the
                // vertical stress, and omits sigma Z and the angle.
                stress("\nHorizontal Stress: %g %s ", c.sigma1);
                stress("\nVertical Stress: %g %s ", c.sigma3);
            }
        } else {
            const CGravityFieldStress& g = loading_->gravity;
            text = "Field stress: Gravity";
            if (g.use_actual_ground_surface) {
                text += "\nUsing actual ground surface";
            } else {
                text += format_c("\nGround surface elevation: %g %s", g.ground_elevation, labels_.length_unit.c_str());
                text += format_c("\nUnit weight of overburden: %g %s", g.unit_weight, labels_.unit_weight_unit.c_str());
            }
            // Carries its own leading line break, so each ratio line is just this prefix plus its
            // ending.
            const std::string prefix =
                std::string("\n") + (g.effective_ratios ? "Effective" : "Total") + " stress ratio";
            if (!axisymmetric) {
                text += prefix + format_c(" (horizontal/vertical in-plane): %g", g.ratio_in_plane);
                text += prefix + format_c(" (horizontal/vertical out-of-plane): %g", g.ratio_out_of_plane);
                text += format_c("\nLocked-in horz stress (in-plane): %g", g.locked_in_in_plane);
                text += format_c("\nLocked-in horz stress (out-of-plane): %g", g.locked_in_out_of_plane);
            } else {
                text += prefix + format_c(" (horizontal/vertical): %g", g.ratio_in_plane);
            }
        }
    }
    // Answers in every stage, whether the symbol is shown or not.
    if (seismic_defined() && GetSeismicRect(lx, ly, width, o).contains(mouse)) {
        if (seismic_h_ != 0.0) {
            if (!text.empty()) text += "\n";
            text += format_c("Seismic Load Coefficient (Horizontal): %g", seismic_h_);
        }
        if (seismic_v_ != 0.0) {
            if (!text.empty()) text += "\n";
            text += format_c("Seismic Load Coefficient (Vertical): %g", seismic_v_);
        }
    }
}

bool CEnt_StressBlock::query_capability(const CEntityCapabilityRequest*, GKT_ViewMapper*, int id) const {
    if (id == 110 || id == 111) return true;
    // Follows the grip setting that the constructor switches on.
    if (id == 112) return grips_enabled();
    return false;
}
