#pragma once

#include <string>

#include "framework/core/dpoint.h"
#include "framework/core/point_list.h"
#include "model/objects/tools/line_tools.h"
#include "model/objects/tools/measure.h"

// Geometry of the dimension tools, apart from drawing so that it can be checked
// on its own. Styles are the dimension-style codes 12101 aligned, 12102
// horizontal (width) and 12103 vertical (height).

// The signed offset of the dimension line through v3 from the measured points:
// aligned, the distance of v3 from the line p0-p1, positive on its left (0 when
// the points coincide); horizontal, v3.y - p0.y; vertical, v3.x - p0.x.
double DimensionOffset(int style, const DPoint& p0, const DPoint& p1, const DPoint& v3);

// Vertex 3 for a point the user gives. False (v3 untouched) for an aligned
// dimension whose points coincide.
bool DimensionPointFor(int style, const DPoint& p0, const DPoint& p1, const DPoint& point, DPoint& v3);

// The dimension line of the measured points at a signed offset: the measured
// value, its ends v4 (opposite p0) and v2 (opposite p1), and the dimension
// direction (across the dimension line: the unit normal, (0, 1) or (1, 0)).
struct CDimensionLine {
    double value = 0.0;
    DPoint v4;
    DPoint v2;
    DPoint direction;
};
CDimensionLine DimensionLineFor(int style, const DPoint& p0, const DPoint& p1, double offset);

// The gap the label leaves on the dimension line: for the aligned style where
// the line crosses the box of half sizes (half_w, half_h) around centre,
// otherwise half the box's width (horizontal) or height (vertical) on both
// sides of the line's midpoint. first lies towards v4.
void DimensionLabelGap(int style, const CDimensionLine& line, const DPoint& centre, double half_w,
                       double half_h, DPoint& first, DPoint& second);

// The arc of an angle dimension between the arms apex -> a and apex -> b.
struct CAngleArc {
    double start = 0.0;     // radians, counter-clockwise from +x
    double end = 0.0;       // start plus the sweep
    double radius = 0.0;
    double bisector = 0.0;  // direction of the label from the apex
    bool first_arm_at_start = true;  // the arc starts on the arm apex -> a
    CPointList points;      // kAngleArcPoints points from start to end
};
constexpr int kAngleArcPoints = 51;

// False when an arm has no length.
bool ComputeAngleArc(const DPoint& a, const DPoint& apex, const DPoint& b, CAngleArc& arc);

// The angle between the arms in degrees, 0..180.
double AngleBetweenArms(const DPoint& a, const DPoint& apex, const DPoint& b);

// The measured value with the decimals, followed when with_unit by suffix (a
// blank and the length unit, or the degree sign).
std::string FormatDimensionValue(double value, int decimals, bool with_unit, const std::string& suffix);

// A length dimension: vertices 0 and 1 are the measured points, 3 the
// dimension-line position the user drags, 2 and 4 the ends of the dimension
// line opposite points 1 and 0 (recomputed by every draw). Fewer than four
// vertices: still being entered.
class CMeasure_DimLength : public CMeasure_Arrow {
    MEASURE_DECLARE_TOOL(CMeasure_DimLength, "Dimension Length")

public:
    // style: kDimAligned, kDimHorizontal or kDimVertical.
    explicit CMeasure_DimLength(int style = kDimAligned);
    ~CMeasure_DimLength() override;

    int get_grip_cursor(GKT_ViewMapper* mapper, plat::Point device_point) const override;
    int drag_grip_to(double x, double y) override;
    bool hit_grip(GKT_ViewMapper* mapper, plat::Point device_point) override;
    int get_anchor_count() const override;
    DPoint get_anchor(int index) const override;
    void get_redraw_rect(plat::Rect& rect, GKT_ViewMapper* mapper, plat::Wnd* window) const override;
    void draw(plat::Dc& dc, GKT_ViewMapper* mapper) override;
    bool contains_point(GKT_Context* context, double x, double y, bool edge_counts) const override;
    void SetExtraPoints(const CPointList& points, bool extension_line, bool primary_line,
                        int dimension_style) override;
    void SetDimensionOptions(int convert_to_inches, int decimals, bool swap_arrows, bool behind_text_line) override;
    void SetDimensionPoint(double x, double y) override;
    // The drawing states enter three points: the third gives the dimension
    // line's position, so a finished entry places vertex 3 there.
    void SetInProgress(bool flag) override;

    double GetDimensionOffset() const;
    // The measured value and the label (without drawing); the unit label is the
    // mapper's length unit.
    double GetMeasuredValue() const;
    std::string GetLabel(const GKT_ViewMapper* mapper) const;

    // What the last draw decided, for the views and tests.
    bool ArrowsWentOutside() const { return m_arrows_outside; }

    static constexpr int kRedrawMargin = 76;
    static constexpr double kArrowFactor = 0.7;

private:
    // Vertex 3 after the measured points moved, keeping its place.
    void replace_dimension_point(const DPoint& old0, const DPoint& old1, const DPoint& old3);
    void ensure_vertices(int count);
    // Three entered points: the third becomes the dimension point.
    void place_entered_point();

    bool m_arrows_outside = false;
};

// An angle dimension: vertex 0 ends the first arm, 1 is the apex, 2 ends the
// second arm (undefined until given).
class CMeasure_DimAngle : public CMeasure_Arrow {
    MEASURE_DECLARE_TOOL(CMeasure_DimAngle, "Dimension Angle")

public:
    CMeasure_DimAngle();
    ~CMeasure_DimAngle() override;

    int get_grip_cursor(GKT_ViewMapper* mapper, plat::Point device_point) const override;
    bool hit_grip(GKT_ViewMapper* mapper, plat::Point device_point) override;
    void get_redraw_rect(plat::Rect& rect, GKT_ViewMapper* mapper, plat::Wnd* window) const override;
    void draw(plat::Dc& dc, GKT_ViewMapper* mapper) override;
    bool intersects_window(double top, double left, double bottom, double right, GKT_ViewMapper* mapper,
                           plat::Wnd* window) const override;
    void SetExtraPoints(const CPointList& points, bool extension_line, bool primary_line,
                        int dimension_style) override;
    void SetDimensionOptions(int convert_to_inches, int decimals, bool swap_arrows, bool behind_text_line) override;

    // The angle between the arms in degrees (0 while the second arm is missing).
    double GetMeasuredAngle() const;
    std::string GetLabel() const;
    // The arc as last computed (recomputed when the arms changed); false while
    // the tool has no second arm.
    bool UpdateArc();
    const CAngleArc& GetArc() const { return m_arc; }
    bool ArrowsWentOutside() const { return m_arrows_outside; }

private:
    bool arc_meets_window(double top, double left, double bottom, double right) const;

    CAngleArc m_arc;
    // The inputs of the last arc: start, end, radius, centre; undefined at first.
    double m_arc_start = kUndefinedCoord;
    double m_arc_end = kUndefinedCoord;
    double m_arc_radius = kUndefinedCoord;
    double m_arc_centre_x = kUndefinedCoord;
    double m_arc_centre_y = kUndefinedCoord;
    bool m_arrows_outside = false;
};
