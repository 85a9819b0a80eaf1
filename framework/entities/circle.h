#pragma once

#include "framework/core/dpoint.h"
#include "framework/entities/entity.h"

// A circle of a centre and a radius, drawn as an ellipse with the device's
// current brush. It neither rotates nor scales, and keeps no backup.
class CCircle : public CEntity {
    PLAT_DECLARE_DYNCREATE(CCircle, CEntity)

public:
    // Centre (0, 0), radius 0, blue, solid; the box stays undefined until the
    // circle is read, set, moved or its extents are recomputed.
    CCircle();

    // The entity record, then centre x, centre y, radius. A failed load, or a
    // negative or non-finite radius, leaves the whole circle as it was.
    void Serialize(plat::Archive& archive) override;

    void draw(plat::Dc& dc, GKT_ViewMapper* mapper) override;
    // Inside the circle: "<distance> Distance from Center\nRadius:<radius>";
    // elsewhere empty.
    void get_data_tip_text(const DPoint& point, int option, GKT_ViewMapper* mapper,
                           std::string& text) const override;
    // The edge counts as inside whatever edge_counts says.
    bool contains_point(GKT_Context* context, double x, double y, bool edge_counts) const override;
    // The window is a pick box: true when the outline passes within the
    // smaller half side of the window's centre.
    bool intersects_window(double top, double left, double bottom, double right, GKT_ViewMapper* mapper,
                           plat::Wnd* window) const override;
    bool translate(double dx, double dy) override;
    // The attributes, the centre and the radius of source.
    void copy_from(const CEntity* source) override;
    void recalc_extents() override;

    // False, and nothing changed, when both equal the current values or the
    // radius is negative or not finite.
    bool set_circle(const DPoint& centre, double radius);
    const DPoint& get_centre() const { return centre_; }
    double get_radius() const { return radius_; }

private:
    DPoint centre_{0.0, 0.0};
    double radius_ = 0.0;
};
