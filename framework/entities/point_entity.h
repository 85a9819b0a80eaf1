#pragma once

#include <cstdint>

#include "framework/core/dpoint.h"
#include "framework/entities/entity.h"

// A single point drawn as a marker: a cross, or a hatched square with a cross
// through it.
class C2DPoint : public CEntity {
    PLAT_DECLARE_DYNCREATE(C2DPoint, CEntity)

public:
    static constexpr int kDefaultMarkerSize = 7;

    // At the undefined point, dark red, red and dotted when selected.
    C2DPoint();

    // The entity record, then x, y and the marker size. The square-marker flag
    // is not stored. A failed load leaves the whole point as it was.
    void Serialize(plat::Archive& archive) override;

    void draw(plat::Dc& dc, GKT_ViewMapper* mapper) override;
    DPoint get_nearest_point(double x, double y) const override;
    void get_data_tip_text(const DPoint& point, int option, GKT_ViewMapper* mapper,
                           std::string& text) const override;
    // Edges included.
    bool intersects_window(double top, double left, double bottom, double right, GKT_ViewMapper* mapper,
                           plat::Wnd* window) const override;
    bool rotate(double cx, double cy, double degrees) override;
    bool translate(double dx, double dy) override;
    // The attributes, the point, its backup, the marker size and the marker style.
    void copy_from(const CEntity* source) override;
    bool backup_geometry() override;
    // Without a backup the point stays where it is.
    bool restore_geometry() override;
    void recalc_extents() override;

    DPoint get_point() const { return point_; }
    // Always true.
    bool set_point(double x, double y);
    bool set_point_forward(double x, double y) { return set_point(x, y); }
    // True for the hatched square with its cross, false for the plain cross.
    // Answers whether the style changed.
    bool set_marker_style(bool square);
    int get_marker_size() const { return marker_size_; }
    void set_marker_size(int size) { marker_size_ = size; }

private:
    DPoint point_ = UndefinedPoint();
    DPoint backup_point_ = UndefinedPoint();
    std::int32_t marker_size_ = kDefaultMarkerSize;  // half size of the cross, screen pixels
    std::uint8_t square_marker_ = 0;
};
