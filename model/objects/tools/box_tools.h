#pragma once

#include "framework/core/dpoint.h"
#include "model/objects/tools/measure.h"
#include "plat/gdi.h"
#include "plat/types.h"

class GKT_ViewMapper;

// Picked handle of a box tool that stands for the whole box (or nothing).
constexpr int kBoxWholeHandle = -1;

// A box defined by two opposite corners, vertex 0 and vertex 1, with eight
// grip handles: 0 the first corner, then counter-clockwise in handle order
// 1 (mid x, y0), 2 (x1, y0), 3 (x1, mid y), 4 the second corner, 5 (mid x, y1),
// 6 (x0, y1), 7 (x0, mid y). The base of the circle, the axes and the image.
class CMeasure_Rectangle : public CMeasure {
    MEASURE_DECLARE_TOOL(CMeasure_Rectangle, "Rectangle")

public:
    CMeasure_Rectangle();
    ~CMeasure_Rectangle() override;

    // Switching off forgets the picked handle.
    void set_grip_edit(bool editing) override;
    int get_grip_cursor(GKT_ViewMapper* mapper, plat::Point device_point) const override;
    // Moves the picked handle, or the whole box by p minus the drag origin
    // (restored from the backup first). -1 when nothing could be moved.
    int drag_grip_to(double x, double y) override;
    bool hit_grip(GKT_ViewMapper* mapper, plat::Point device_point) override;
    void get_redraw_rect(plat::Rect& rect, GKT_ViewMapper* mapper, plat::Wnd* window) const override;
    void draw(plat::Dc& dc, GKT_ViewMapper* mapper) override;
    // Only an area-pickable box contains points; edges count.
    bool contains_point(GKT_Context* context, double x, double y, bool edge_counts) const override;
    bool intersects_window(double top, double left, double bottom, double right, GKT_ViewMapper* mapper,
                           plat::Wnd* window) const override;
    void ApplyProperties(CMeasureProperties& properties) override;
    // exterior_line is "is_exterior_line".
    void SetLabelOptions(int value, bool dimension_units, bool exterior_line) override;
    // Vertex 1 becomes the effective corner; the square constraint and the
    // circle switch go off.
    void NormalizeBox() override;
    // A box finished square keeps its square corner: the constraint is not
    // part of the record.
    void SetInProgress(bool flag) override;
    // Two corners at one height or one width span nothing to see.
    bool IsDegenerate() const override;

    // Filled or hatched boxes are picked anywhere inside.
    virtual bool IsAreaPickable() const;
    // The second corner, or with the square constraint the corner at the larger
    // of |dx| and |dy| from the first corner, keeping the signs.
    virtual DPoint GetBoxCorner() const;
    // Handle 0..7; the first corner for any other index.
    DPoint GetHandlePoint(int index) const;

    int GetPickedHandle() const { return m_picked_handle; }
    void SetPickedHandle(int handle) { m_picked_handle = handle; }

    // The normalised device box of the first corner and GetBoxCorner.
    plat::Rect GetDeviceBox(const GKT_ViewMapper& mapper) const;

protected:
    // The box's brush and pen as the rectangle, circle and image draw them.
    plat::Brush MakeBoxBrush(const GKT_ViewMapper& mapper) const;
    plat::Pen MakeBoxPen(const plat::Dc& dc, const GKT_ViewMapper& mapper) const;
    // The eight handle markers, while the grips are dragged.
    void DrawHandleMarkers(plat::Dc& dc, const GKT_ViewMapper& mapper) const;
    // Which handles lie within the near distance of the device point: the
    // count and the first of them.
    int NearHandles(const GKT_ViewMapper& mapper, plat::Point device_point, int& first) const;
    // The ±6-pixel pick window meets one of the box's sides.
    bool PickWindowMeetsSides(const GKT_ViewMapper& mapper, plat::Point device_point) const;
    // The device point lies in the box, edges included.
    bool DeviceBoxHolds(const GKT_ViewMapper& mapper, plat::Point device_point) const;

    int m_picked_handle = kBoxWholeHandle;
};

// A circle or ellipse inscribed in the box, or with "is_arc" an arc of it from
// "arc_begin" to "arc_end" degrees, counter-clockwise from +x.
class CMeasure_Circle : public CMeasure_Rectangle {
    MEASURE_DECLARE_TOOL(CMeasure_Circle, "Circle")

public:
    CMeasure_Circle();
    ~CMeasure_Circle() override;

    // Switching off snaps vertex 1 to the effective corner while "is_circle" is on.
    void set_grip_edit(bool editing) override;
    void draw(plat::Dc& dc, GKT_ViewMapper* mapper) override;
    // Inside the ellipse, only when area-pickable.
    bool contains_point(GKT_Context* context, double x, double y, bool edge_counts) const override;
    bool intersects_window(double top, double left, double bottom, double right, GKT_ViewMapper* mapper,
                           plat::Wnd* window) const override;
    void ApplyProperties(CMeasureProperties& properties) override;

    bool IsArc() const { return m_is_arc; }
    bool IsCircle() const { return m_is_circle; }
    double GetArcBegin() const { return m_arc_begin; }
    double GetArcEnd() const { return m_arc_end; }

    // The world point of the ellipse test: inside or on the ellipse of the box.
    bool EllipseHolds(double x, double y) const;
};

// A box whose chosen sides carry scales with tick labels.
class CMeasure_Axes : public CMeasure_Rectangle {
    MEASURE_DECLARE_TOOL(CMeasure_Axes, "Axes")

public:
    CMeasure_Axes();
    ~CMeasure_Axes() override;

    void get_redraw_rect(plat::Rect& rect, GKT_ViewMapper* mapper, plat::Wnd* window) const override;
    void draw(plat::Dc& dc, GKT_ViewMapper* mapper) override;
    void ApplyProperties(CMeasureProperties& properties) override;
    void SetAxisSpacing(double x_spacing, double y_spacing, bool fixed) override;

    bool GetAxisLeft() const { return m_axis_left; }
    bool GetAxisRight() const { return m_axis_right; }
    bool GetAxisTop() const { return m_axis_top; }
    bool GetAxisBottom() const { return m_axis_bottom; }
    bool GetAxisGlobalCoords() const { return m_axis_global_coords; }
    bool GetAxisSpacingFixed() const { return m_is_axis_spacing; }
    double GetXAxisSpacing() const { return m_x_axis_spacing; }
    double GetYAxisSpacing() const { return m_y_axis_spacing; }

    // One axis' ticks: the first tick value, the step and the count of
    // intervals, and whether the labels count from the box's minimum.
    struct Scale {
        double start = 0.0;
        double step = 1.0;
        int count = 1;
        bool relative = false;
    };
    // The scales along x (horizontal sides) and y (vertical sides) for a device
    // box of the given size in pixels at the dc's resolution.
    void ComputeScales(int device_width, int device_height, int dpi_x, int dpi_y, Scale& x_scale,
                       Scale& y_scale) const;
};
