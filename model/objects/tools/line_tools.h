#pragma once

#include <string>

#include "framework/core/dpoint.h"
#include "model/objects/tools/label_painter.h"
#include "model/objects/tools/measure.h"
#include "plat/gdi.h"
#include "plat/types.h"

class GKT_ViewMapper;

// How the measured value and a tool's text make a label, by the text flag:
// 12230 text then value, 12231 value only, 12232 value then text, 12233 text only.
std::string ComposeDimensionLabel(int text_flag, const std::string& value, const std::string& text);

// The label of a measuring line: "L=<length> Angle=<degrees>".
std::string MeasureLabelText(double length, double angle_degrees);

// Drawing steps the line-like and dimension tools share.

// The tool's line colour, or its highlight colour while it is selected.
plat::Colour MeasureToolColour(const CMeasure& tool);
// The polyline drawn in the given pen style and width index (the tool's
// "pen_line_style" and "line_weight") on a transparent background; the
// entity's own style and width are put back afterwards.
void DrawMeasureLines(CMeasure& tool, plat::Dc& dc, GKT_ViewMapper* mapper, int pen_style, int weight);
// While grips are dragged: square markers of half size 3 at vertices first..last
// (clipped to the tool's vertices); last -1 means the last vertex.
void DrawMeasureGripMarkers(const CMeasure& tool, plat::Dc& dc, GKT_ViewMapper* mapper, int first, int last);
// A label painter with the tool's label font.
void PrepareMeasureLabelPainter(const CMeasure& tool, CLabelPainter& painter);

// A straight arrow from vertex 0 to vertex 1, heads as switched ("arrow_at_head"
// on by default); the base of the dimension tools.
class CMeasure_Arrow : public CMeasure {
    MEASURE_DECLARE_TOOL(CMeasure_Arrow, "Arrow")

public:
    CMeasure_Arrow();
    ~CMeasure_Arrow() override;

    void draw(plat::Dc& dc, GKT_ViewMapper* mapper) override;
    // Heads, line weight and colour, the points, the text, the label fill and font.
    void ApplyProperties(CMeasureProperties& properties) override;
    // value is "dim_text_flag".
    void SetLabelOptions(int value, bool dimension_units, bool exterior_line) override;

    // The label of a formatted measured value by "dim_text_flag".
    std::string ComposeLabel(const std::string& value) const;
};

// A line from vertex 0 to vertex 1 labelled with its length and angle.
class CMeasure_Measure : public CMeasure {
    MEASURE_DECLARE_TOOL(CMeasure_Measure, "Measure")

public:
    CMeasure_Measure();
    ~CMeasure_Measure() override;

    void draw(plat::Dc& dc, GKT_ViewMapper* mapper) override;
    void ApplyProperties(CMeasureProperties& properties) override;
    // Tenths of a degree: 900 when the line is more horizontal than vertical.
    int LabelEscapement() const;
};

// A plain line from vertex 0 to vertex 1 with optional arrow heads.
class CMeasure_Line : public CMeasure {
    MEASURE_DECLARE_TOOL(CMeasure_Line, "Line")

public:
    CMeasure_Line();
    ~CMeasure_Line() override;

    void draw(plat::Dc& dc, GKT_ViewMapper* mapper) override;
    void ApplyProperties(CMeasureProperties& properties) override;
};

// An open polyline through all its vertices; its data tip gives its length.
class CMeasure_PolyLine : public CMeasure_Line {
    MEASURE_DECLARE_TOOL(CMeasure_PolyLine, "PolyLine")

public:
    CMeasure_PolyLine();
    ~CMeasure_PolyLine() override;

    void draw(plat::Dc& dc, GKT_ViewMapper* mapper) override;
    void get_data_tip_text(const DPoint& point, int option, GKT_ViewMapper* mapper, std::string& text) const override;
    bool query_capability(const CEntityCapabilityRequest* request, GKT_ViewMapper* mapper,
                          int capability_id) const override;
    std::string get_layer_name(int unused = 0) const override;
    // Vertices 2, 3 ... from the points; the switches and style are not used.
    void SetExtraPoints(const CPointList& points, bool extension_line, bool primary_line,
                        int dimension_style) override;
};

// A free-hand stroke: a polyline whose points the pencil entry adds.
class CMeasure_Pencil : public CMeasure_PolyLine {
    MEASURE_DECLARE_TOOL(CMeasure_Pencil, "Pencil")

public:
    CMeasure_Pencil();
    ~CMeasure_Pencil() override;
};

// A closed polygon, filled, hatched or hollow; its data tip gives its area.
class CMeasure_PolyGon : public CMeasure_PolyLine {
    MEASURE_DECLARE_TOOL(CMeasure_PolyGon, "PolyGon")

public:
    CMeasure_PolyGon();
    ~CMeasure_PolyGon() override;

    void draw(plat::Dc& dc, GKT_ViewMapper* mapper) override;
    int get_grip_cursor(GKT_ViewMapper* mapper, plat::Point device_point) const override;
    bool hit_grip(GKT_ViewMapper* mapper, plat::Point device_point) override;
    // The vertices, the first repeated at the end when there are at least two.
    bool get_points(GKT_Context* context, CPointList& points) const override;
    void get_data_tip_text(const DPoint& point, int option, GKT_ViewMapper* mapper, std::string& text) const override;
    bool query_capability(const CEntityCapabilityRequest* request, GKT_ViewMapper* mapper,
                          int capability_id) const override;
    // The line family's values plus fill, fill colour, hatch and hatch style.
    void ApplyProperties(CMeasureProperties& properties) override;
    // Only exterior_line is taken.
    void SetLabelOptions(int value, bool dimension_units, bool exterior_line) override;

private:
    bool interior_picks() const { return m_is_filled || m_is_hatched_interior; }
    bool inside(const DPoint& p) const;
};

// The water-level symbol at vertex 0, turned by "rotation_degrees_ccw".
class CMeasure_WaterPt : public CMeasure_Line {
    MEASURE_DECLARE_TOOL(CMeasure_WaterPt, "Water Level")

public:
    CMeasure_WaterPt();
    ~CMeasure_WaterPt() override;

    void draw(plat::Dc& dc, GKT_ViewMapper* mapper) override;
    int get_grip_cursor(GKT_ViewMapper* mapper, plat::Point device_point) const override;
    bool hit_grip(GKT_ViewMapper* mapper, plat::Point device_point) override;
    int get_anchor_count() const override;
    DPoint get_anchor(int index) const override;
    void get_redraw_rect(plat::Rect& rect, GKT_ViewMapper* mapper, plat::Wnd* window) const override;
    // Inside the symbol's box as last drawn.
    bool contains_point(GKT_Context* context, double x, double y, bool edge_counts) const override;
    // value is "rotation_degrees_ccw".
    void SetLabelOptions(int value, bool dimension_units, bool exterior_line) override;

    int GetRotation() const { return m_rotation_degrees_ccw; }
    // The device box of the symbol at vertex 0 for the mapper (its dc sizes it).
    bool SymbolBox(const GKT_ViewMapper& mapper, plat::Rect& box) const;

    static constexpr double kSymbolInches = 0.12;

private:
    // The world box of the symbol at the last draw; empty until drawn.
    bool m_has_world_box = false;
    double m_box_left = 0.0, m_box_top = 0.0, m_box_right = 0.0, m_box_bottom = 0.0;
};
