/*
 * Implements an entity that is a single point shown as a marker, with its drawing, storage, moving
 * and window test. Its extents are a box of zero size on the point, so rotate, translate,
 * set_point and restore_geometry end with recalc_extents. One earlier position is kept as a
 * backup, from which a move can be undone.
 */
#include "framework/entities/point_entity.h"

#include "framework/entities/stylized_pen.h"
#include "framework/entities/view_mapper.h"
#include "plat/archive.h"
#include "plat/gdi.h"

C2DPoint::C2DPoint() {
    set_type_code(kEntityTypePoint);
    set_line_style(plat::PS_SOLID);
    set_line_width(1);
    set_line_colour(plat::rgb(128, 0, 0));
    set_highlight_colour(plat::rgb(255, 0, 0));
    set_highlight_style(plat::PS_DOT);
}

void C2DPoint::Serialize(plat::Archive& archive) {
    if (archive.IsStoring()) {
        CEntity::Serialize(archive);
        archive << point_.x << point_.y << marker_size_;
        return;
    }
    // The base record is read straight into this object, so its attributes are saved first and put
    // back if the rest of the record fails. The point's own values wait in locals until all three
    // are read.
    const CEntity before(*this);
    CEntity::Serialize(archive);
    DPoint point;
    std::int32_t marker_size = 0;
    try {
        archive >> point.x >> point.y >> marker_size;
    } catch (...) {
        CEntity::operator=(before);
        throw;
    }
    point_ = point;
    marker_size_ = marker_size;
}

void C2DPoint::draw(plat::Dc& dc, GKT_ViewMapper* mapper) {
    if (mapper == nullptr) return;
    const bool selected = test_state_flag(kStateSelected);
    const int style = selected ? get_highlight_style() : get_line_style();
    const plat::Colour colour = selected ? get_highlight_colour() : get_line_colour();
    GKT_StylizedPen pen;
    // A failure here leaves the device context as it was, since nothing has been selected yet.
    if (!pen.create(style, mapper->scale_to_device(dc, get_line_width()), mapper->map_colour(colour))) return;
    const plat::Pen old_pen = dc.SelectObject(pen.pen());
    const plat::Point p = mapper->world_to_device(point_);
    if (square_marker_ != 0) {
        // The square form ignores marker_size_. At a scale of 1 around (100, 50) its sides lie at
        // x 97 and 103, and the horizontal line runs from 92 to 108.
        const int s = mapper->scale_to_device(dc, 3);
        const int c = mapper->scale_to_device(dc, 8);
        const plat::Brush old_brush =
            dc.SelectObject(plat::Brush::hatched(plat::HS_HORIZONTAL, plat::rgb(255, 255, 255)));
        const plat::Point square[4] = {{p.x - s, p.y - s}, {p.x + s, p.y - s}, {p.x + s, p.y + s}, {p.x - s, p.y + s}};
        dc.Polygon(square, 4);
        dc.MoveTo(p.x - c, p.y);
        dc.LineTo(p.x + c, p.y);
        dc.MoveTo(p.x, p.y - c);
        dc.LineTo(p.x, p.y + c);
        dc.SelectObject(old_brush);
    } else {
        DrawCrossMarker(dc, p.x, p.y, mapper->scale_to_device(dc, marker_size_));
    }
    // The old pen must be back before the local pen object goes out of scope, or the context would
    // keep a pen whose owner is gone.
    dc.SelectObject(old_pen);
}

DPoint C2DPoint::get_nearest_point(double, double) const { return point_; }

void C2DPoint::get_data_tip_text(const DPoint&, int, GKT_ViewMapper*, std::string& text) const { text.clear(); }

bool C2DPoint::intersects_window(double top, double left, double bottom, double right, GKT_ViewMapper*,
                                 plat::Wnd*) const {
    // World y grows upwards, so bottom is the smaller bound.
    return left <= point_.x && point_.x <= right && bottom <= point_.y && point_.y <= top;
}

bool C2DPoint::rotate(double cx, double cy, double degrees) {
    if (degrees == 0.0) return false;
    rotate_point(cx, cy, degrees, point_.x, point_.y);
    recalc_extents();
    return true;
}

bool C2DPoint::translate(double dx, double dy) {
    if (dx == 0.0 && dy == 0.0) return false;
    point_.x += dx;
    point_.y += dy;
    recalc_extents();
    return true;
}

void C2DPoint::copy_from(const CEntity* source) {
    CEntity::copy_from(source);
    const auto* point = dynamic_cast<const C2DPoint*>(source);
    // An entity of another kind passes on its base attributes only.
    if (point == nullptr || point == this) return;
    point_ = point->point_;
    backup_point_ = point->backup_point_;
    marker_size_ = point->marker_size_;
    square_marker_ = point->square_marker_;
}

bool C2DPoint::backup_geometry() {
    backup_point_ = point_;
    return true;
}

bool C2DPoint::restore_geometry() {
    // The backup is not used up: a drag can restore and move again from the same start.
    if (IsUndefinedPoint(backup_point_)) return true;
    point_ = backup_point_;
    // The box follows the point, or selection and redraw would use the old one.
    recalc_extents();
    return true;
}

void C2DPoint::recalc_extents() { set_extents(point_.x, point_.y, point_.x, point_.y); }

bool C2DPoint::set_point(double x, double y) {
    point_ = {x, y};
    recalc_extents();
    return true;
}

bool C2DPoint::set_marker_style(bool square) {
    const std::uint8_t value = square ? 1 : 0;
    if (square_marker_ == value) return false;
    square_marker_ = value;
    return true;
}
