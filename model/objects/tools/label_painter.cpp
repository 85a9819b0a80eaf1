#include "model/objects/tools/label_painter.h"

#include <cmath>

#include "framework/entities/dc_state.h"
#include "framework/entities/view_mapper.h"

namespace {

constexpr double kDegToRad = 0.017453292519943295;

// Italic glyphs lean out of their measured box at large sizes.
int italic_overhang(int points) {
    int extra = 0;
    if (points > 27) extra += 2;
    if (points > 35) extra += 3;
    if (points > 47) extra += 4;
    if (points > 71) extra += 6;
    return extra;
}

}  // namespace

CLabelPainter::CLabelPainter() = default;
CLabelPainter::~CLabelPainter() = default;

void CLabelPainter::SetFont(int points, const CLabelLogFont& font) {
    points_ = points;
    font_ = font;
    font_changed_ = true;
}

bool CLabelPainter::GetFont(int& points, CLabelLogFont& font) const {
    points = points_;
    font = font_;
    return font_changed_;
}

bool CLabelPainter::GetLabelBox(plat::Dc& dc, const GKT_ViewMapper& mapper, std::string_view text,
                                const DPoint& point, int rotation, int alignment, plat::Rect& box) {
    if (reuse_ <= 0) {
        create_font(dc, points_, mapper.get_symbol_scale(), rotation, font_.weight,
                    font_.face.empty() ? std::string("Arial") : font_.face, font_.italic != 0);
        if (reuse_ >= 0) ++reuse_;
        font_changed_ = false;
    }
    if (is_text_suppressed()) return false;

    // Measured unturned: the box is turned about the anchor when drawn.
    plat::Font upright = get_label_font();
    upright.escapement = upright.orientation = 0;
    const plat::Font old = dc.SelectObject(upright);
    plat::Rect r{0, 0, 0, 0};
    dc.DrawText(text, r, plat::DT_CALCRECT | plat::DT_NOCLIP);
    dc.SelectObject(old);

    plat::Point p = mapper.world_to_device(point);
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    align_text(p, w, h, alignment);
    box = {p.x, p.y, p.x + w, p.y + h};
    if (font_.italic) box.right += italic_overhang(points_);
    const int grow = mapper.scale_to_device(dc, 3);
    box.left -= grow;
    box.top -= grow;
    box.right += grow;
    box.bottom += grow;
    return true;
}

void CLabelPainter::TurnedCorners(const plat::Rect& box, plat::Point anchor, int rotation,
                                  plat::Point corners[4]) {
    const double a = double(rotation / 10) * kDegToRad;
    const double c = std::cos(a);
    const double s = std::sin(a);
    const plat::Point raw[4] = {{box.left, box.top}, {box.right, box.top}, {box.right, box.bottom},
                                {box.left, box.bottom}};
    for (int i = 0; i < 4; ++i)
        RotateDevicePoint(corners[i], raw[i].x - anchor.x, raw[i].y - anchor.y, anchor.x, anchor.y, 1.0,
                          c, s);
}

bool CLabelPainter::DrawLabel(plat::Dc& dc, GKT_ViewMapper& mapper, std::string_view text,
                              const DPoint& point, int rotation, plat::Colour text_colour,
                              plat::Colour fill_colour, int alignment) {
    plat::Rect box;
    if (!GetLabelBox(dc, mapper, text, point, rotation, alignment, box)) return false;
    const plat::Point anchor = mapper.world_to_device(point);
    plat::Point corners[4];
    TurnedCorners(box, anchor, rotation, corners);

    GKT_DcState restore(dc);
    auto outline = [&] {
        if (rotation == 0)
            dc.Rectangle(box);
        else
            dc.Polygon(corners, 4);
    };
    if (box_) {
        dc.SelectObject(no_fill_ ? plat::Brush::null() : plat::Brush::solid(fill_colour));
        dc.SelectObject(no_border_ ? plat::stock_pen(plat::NULL_PEN) : plat::Pen{plat::PS_SOLID, 1, 0});
        outline();
    }
    draw_rotated_text(dc, anchor, text, rotation * kDegToRad * 0.1, alignment, text_colour,
                      plat::TRANSPARENT, mapper);
    if (hatch_) {
        dc.SelectObject(plat::Brush::hatched(plat::HS_FDIAGONAL, text_colour));
        dc.SelectObject(plat::stock_pen(plat::NULL_PEN));
        dc.SetBkMode(plat::TRANSPARENT);
        outline();
    }
    return true;
}
