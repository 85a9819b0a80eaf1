#include "framework/entities/line.h"

#include <cmath>

#include "framework/entities/entity_filter.h"
#include "framework/entities/stylized_pen.h"
#include "framework/entities/view_mapper.h"
#include "plat/archive.h"
#include "plat/gdi.h"

CLine::CLine() {
    recalc_extents();
    set_type_code(kEntityTypeLine);
    set_line_style(plat::PS_SOLID);
    set_highlight_style(plat::PS_DASH);
    set_highlight_width(1);
    set_line_width(1);
    set_line_colour(plat::rgb(0, 0, 0));
}

void CLine::Serialize(plat::Archive& archive) {
    if (archive.IsStoring()) {
        CEntity::Serialize(archive);
        archive << start_.x << start_.y << end_.x << end_.y;
        return;
    }
    const CEntity before(*this);
    CEntity::Serialize(archive);
    DPoint start;
    DPoint end;
    try {
        archive >> start.x >> start.y >> end.x >> end.y;
    } catch (...) {
        CEntity::operator=(before);
        throw;
    }
    start_ = start;
    end_ = end;
}

void CLine::draw(plat::Dc& dc, GKT_ViewMapper* mapper) {
    if (mapper == nullptr) return;
    GKT_StylizedPen pen;
    if (pen.create(get_line_style(), mapper->scale_to_device(dc, get_line_width()),
                   mapper->map_colour(get_line_colour()))) {
        const plat::Pen old = dc.SelectObject(pen.pen());
        dc.MoveTo(mapper->world_to_device(start_));
        dc.LineTo(mapper->world_to_device(end_));
        dc.SelectObject(old);
    }
    if (test_state_flag(kStateSelected)) draw_xor(dc, mapper);
}

void CLine::draw_xor(plat::Dc& dc, GKT_ViewMapper* mapper) {
    if (mapper == nullptr) return;
    GKT_StylizedPen pen;
    if (!pen.create(get_highlight_style(), mapper->scale_to_device(dc, get_highlight_width()),
                    mapper->map_colour(get_line_colour())))
        return;
    const int old_mode = dc.SetROP2(plat::R2_NOT);
    const plat::Pen old = dc.SelectObject(pen.pen());
    dc.MoveTo(mapper->world_to_device(start_));
    dc.LineTo(mapper->world_to_device(end_));
    dc.SelectObject(old);
    dc.SetROP2(old_mode);
}

DPoint CLine::get_nearest_point(double x, double y) const {
    const double ds = (start_.x - x) * (start_.x - x) + (start_.y - y) * (start_.y - y);
    const double de = (end_.x - x) * (end_.x - x) + (end_.y - y) * (end_.y - y);
    return ds < de ? start_ : end_;
}

bool CLine::get_points(GKT_Context*, CPointList& points) const {
    points.remove_all();
    points.set_expected_count(2);
    points.append(start_);
    points.append(end_);
    return true;
}

bool CLine::intersects_window(double top, double left, double bottom, double right, GKT_ViewMapper*,
                              plat::Wnd*) const {
    CSegmentWindowTest test;
    test.set_meets_mode();
    test.set_window(top, left, bottom, right);
    test.set_segment_points(start_, end_);
    return test.test();
}

bool CLine::rotate(double cx, double cy, double degrees) {
    if (degrees == 0.0) return false;
    rotate_point(cx, cy, degrees, start_.x, start_.y);
    rotate_point(cx, cy, degrees, end_.x, end_.y);
    recalc_extents();
    return true;
}

bool CLine::scale(double cx, double cy, double fx, double fy) {
    if (fx == 1.0 && fy == 1.0) return false;
    scale_point(cx, cy, fx, fy, start_.x, start_.y);
    scale_point(cx, cy, fx, fy, end_.x, end_.y);
    recalc_extents();
    return true;
}

bool CLine::translate(double dx, double dy) {
    if (dx == 0.0 && dy == 0.0) return false;
    start_.x += dx;
    start_.y += dy;
    end_.x += dx;
    end_.y += dy;
    recalc_extents();
    return true;
}

void CLine::copy_from(const CEntity* source) {
    CEntity::copy_from(source);
    const auto* line = dynamic_cast<const CLine*>(source);
    if (line == nullptr || line == this) return;
    start_ = line->start_;
    end_ = line->end_;
    backup_start_ = line->backup_start_;
    backup_end_ = line->backup_end_;
}

bool CLine::backup_geometry() {
    backup_start_ = start_;
    backup_end_ = end_;
    return true;
}

bool CLine::restore_geometry() {
    // Without a backup there is nothing to go back to; moving the line to the
    // undefined point would lose it.
    if (IsUndefinedPoint(backup_start_) || IsUndefinedPoint(backup_end_)) return false;
    return set_points(backup_start_.x, backup_start_.y, backup_end_.x, backup_end_.y);
}

bool CLine::restore_and_translate(double dx, double dy) {
    restore_geometry();
    translate(dx, dy);
    return true;
}

void CLine::recalc_extents() {
    set_extents(std::fmin(start_.x, end_.x), std::fmax(start_.y, end_.y), std::fmax(start_.x, end_.x),
                std::fmin(start_.y, end_.y));
}

bool CLine::set_points(double x1, double y1, double x2, double y2) {
    if (x1 == start_.x && y1 == start_.y && x2 == end_.x && y2 == end_.y) return false;
    start_ = {x1, y1};
    end_ = {x2, y2};
    recalc_extents();
    return true;
}
