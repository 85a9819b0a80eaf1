#pragma once

#include "framework/core/dpoint.h"
#include "framework/entities/entity.h"

// A segment between two points: rubber-band and guide lines.
class CLine : public CEntity {
    PLAT_DECLARE_DYNCREATE(CLine, CEntity)

public:
    // From (1, 1) to (0, 0), black, solid, dashed when highlighted.
    CLine();

    // The entity record, then start x, start y, end x, end y. A failed load
    // leaves the whole line as it was.
    void Serialize(plat::Archive& archive) override;

    void draw(plat::Dc& dc, GKT_ViewMapper* mapper) override;
    // The line again in inverting mode with the highlight pen; the raster mode
    // is restored afterwards.
    virtual void draw_xor(plat::Dc& dc, GKT_ViewMapper* mapper);

    // The nearer end point; the end point on a tie.
    DPoint get_nearest_point(double x, double y) const override;
    // Replaces the list by the two end points.
    bool get_points(GKT_Context* context, CPointList& points) const override;
    int is_polyline() const override { return 1; }
    bool intersects_window(double top, double left, double bottom, double right, GKT_ViewMapper* mapper,
                           plat::Wnd* window) const override;

    bool rotate(double cx, double cy, double degrees) override;
    bool scale(double cx, double cy, double fx, double fy) override;
    bool translate(double dx, double dy) override;

    // The attributes and the end points (with their backups) of source.
    void copy_from(const CEntity* source) override;
    bool backup_geometry() override;
    // False, and the line unchanged, when the backup equals the line or when no
    // backup was made.
    bool restore_geometry() override;
    bool restore_and_translate(double dx, double dy) override;
    void recalc_extents() override;

    // False when all four equal the current values.
    bool set_points(double x1, double y1, double x2, double y2);
    bool set_points_forward(double x1, double y1, double x2, double y2) { return set_points(x1, y1, x2, y2); }
    double get_x1() const { return start_.x; }
    double get_y1() const { return start_.y; }
    double get_x2() const { return end_.x; }
    double get_y2() const { return end_.y; }

private:
    DPoint start_{1.0, 1.0};
    DPoint end_{0.0, 0.0};
    DPoint backup_start_ = UndefinedPoint();
    DPoint backup_end_ = UndefinedPoint();
};
