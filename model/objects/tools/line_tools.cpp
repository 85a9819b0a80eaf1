#include "model/objects/tools/line_tools.h"

#include <cmath>
#include <vector>

#include "framework/core/polygon.h"
#include "framework/core/units.h"
#include "framework/entities/draw_context.h"
#include "framework/entities/stylized_pen.h"
#include "framework/entities/view_mapper.h"
#include "plat/text.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kGripMarkerHalf = 3;

std::string length_unit_of(const GKT_ViewMapper* mapper) {
    const GKT_Units* units = mapper ? mapper->get_units() : nullptr;
    return units ? units->length_label(kUnitWord) : std::string();
}

std::string area_unit_of(const GKT_ViewMapper* mapper) {
    const GKT_Units* units = mapper ? mapper->get_units() : nullptr;
    return units ? units->area_label(kUnitWord) : std::string();
}

// The line family's part of the property record.
void apply_line_properties(CMeasure& tool, CMeasureProperties& p, bool& head, bool& tail, int& weight) {
    head = MeasureSwitch(p.arrow_at_head);
    tail = MeasureSwitch(p.arrow_at_tail);
    weight = p.line_weight;
    tool.set_line_colour(p.line_colour);
    tool.SetFirstPoint(p.first_point.x, p.first_point.y);
    tool.SetSecondPoint(p.second_point.x, p.second_point.y);
}

bool polyline_capability(const CPolyLine& line, GKT_ViewMapper* mapper, int capability_id) {
    if (capability_id == kMeasureCapabilityA || capability_id == kMeasureCapabilityB) return true;
    if (capability_id != kCapabilityDataTips || !mapper) return false;
    const plat::Point p = mapper->get_last_mouse();
    if (p.x == GKT_ViewMapper::kNoMouse) return false;
    DPoint a, b;
    mapper->get_pick_window(p.x, p.y, a, b);
    return line.intersects_window(std::max(a.y, b.y), std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x),
                                  mapper, nullptr);
}

}  // namespace

std::string ComposeDimensionLabel(int text_flag, const std::string& value, const std::string& text) {
    switch (text_flag) {
        case kDimTextThenValue: return text + value;
        case kDimValueThenText: return value + text;
        case kDimTextOnly: return text;
        default: return value;
    }
}

std::string MeasureLabelText(double length, double angle_degrees) {
    return plat::format_double("L=%.3f", length) + plat::format_double(" Angle=%.1f", angle_degrees);
}

plat::Colour MeasureToolColour(const CMeasure& tool) {
    return tool.test_state_flag(kStateSelected) ? tool.get_highlight_colour() : tool.get_line_colour();
}

void DrawMeasureLines(CMeasure& tool, plat::Dc& dc, GKT_ViewMapper* mapper, int pen_style, int weight) {
    const int old_mode = dc.SetBkMode(plat::TRANSPARENT);
    const int old_style = tool.get_line_style();
    const int old_width = tool.get_line_width();
    tool.set_line_style(pen_style);
    tool.set_line_width(weight);
    tool.CPolyLine::draw(dc, mapper);
    tool.set_line_style(old_style);
    tool.set_line_width(old_width);
    dc.SetBkMode(old_mode);
}

void DrawMeasureGripMarkers(const CMeasure& tool, plat::Dc& dc, GKT_ViewMapper* mapper, int first, int last) {
    if (!mapper || !tool.get_grip_edit()) return;
    if (last < 0 || last > tool.get_last_index()) last = tool.get_last_index();
    for (int i = first; i <= last; ++i) {
        const plat::Point p = mapper->world_to_device(tool.get_vertex_point(i));
        CEntity::draw_square_marker(dc, p.x, p.y, kGripMarkerHalf);
    }
}

void PrepareMeasureLabelPainter(const CMeasure& tool, CLabelPainter& painter) {
    const CMeasureLabelFont& font = tool.GetLabelFont();
    CLabelLogFont log;
    log.weight = font.weight;
    log.italic = font.italic ? 1 : 0;
    log.face = font.face.empty() ? std::string("Arial") : font.face;
    painter.SetFont(font.points, log);
    painter.set_head_angle(CMeasure::kArrowHeadDegrees);
}

CMeasure_Arrow::CMeasure_Arrow() {
    m_tool_code = kToolArrow;
    m_short_type_name = "Arrow";
    m_arrow_at_head = true;
}

CMeasure_Arrow::~CMeasure_Arrow() = default;

void CMeasure_Arrow::draw(plat::Dc& dc, GKT_ViewMapper* mapper) {
    if (IsHidden() || !mapper || get_vertex_count() == 0) return;
    if (get_vertex_count() < 2) {
        if (m_arrow_at_head)
            m_painter.draw_arrow_at(dc, get_vertex_point(0), -kPi / 4.0, *mapper, MeasureToolColour(*this),
                                    mapper->get_symbol_scale(), kArrowAlongInches, kArrowAcrossInches);
        return;
    }
    DrawMeasureLines(*this, dc, mapper, m_pen_line_style, m_line_weight);
    if (GetFirstPoint().is_equal(GetSecondPoint())) return;
    DrawArrowHeads(dc, mapper);
    DrawMeasureGripMarkers(*this, dc, mapper, 0, 1);
}

void CMeasure_Arrow::ApplyProperties(CMeasureProperties& p) {
    apply_line_properties(*this, p, m_arrow_at_head, m_arrow_at_tail, m_line_weight);
    if (p.text) m_text = *p.text;
    m_is_filled = MeasureSwitch(p.is_filled);
    m_fill_colour = p.fill_colour;
    CMeasureLabelFont font;
    font.points = p.font_points;
    font.weight = p.font_weight;
    font.italic = MeasureSwitch(p.italic);
    if (p.face_name) font.face = *p.face_name;
    font.valid = true;
    m_label_font = font;
}

void CMeasure_Arrow::SetLabelOptions(int value, bool dimension_units, bool exterior_line) {
    SetDimTextFlag(value);
    m_is_dimension_units = dimension_units;
    m_is_exterior_line = exterior_line;
}

std::string CMeasure_Arrow::ComposeLabel(const std::string& value) const {
    return ComposeDimensionLabel(m_dim_text_flag, value, m_text);
}

CMeasure_Measure::CMeasure_Measure() {
    m_tool_code = kToolMeasure;
    m_short_type_name = "Measure";
}

CMeasure_Measure::~CMeasure_Measure() = default;

int CMeasure_Measure::LabelEscapement() const {
    if (get_vertex_count() < 2) return 0;
    const DPoint a = GetFirstPoint();
    const DPoint b = GetSecondPoint();
    return std::fabs(b.x - a.x) > std::fabs(b.y - a.y) ? 900 : 0;
}

void CMeasure_Measure::draw(plat::Dc& dc, GKT_ViewMapper* mapper) {
    if (IsHidden() || !mapper || get_vertex_count() < 2) return;
    DrawMeasureLines(*this, dc, mapper, m_pen_line_style, m_line_weight);
    DrawArrowHeads(dc, mapper);
    const DPoint a = GetFirstPoint();
    const DPoint b = GetSecondPoint();
    if (a.is_equal(b)) return;
    DrawMeasureGripMarkers(*this, dc, mapper, 0, 1);

    CLabelPainter painter;
    PrepareMeasureLabelPainter(*this, painter);
    const bool previous = mapper->set_unit_symbol_scale(true);
    painter.DrawLabel(dc, *mapper, MeasureLabelText(GetLength(), GetAngle()), {(a.x + b.x) / 2.0, (a.y + b.y) / 2.0},
                      LabelEscapement(), mapper->map_colour(m_text_colour), mapper->map_colour(plat::rgb(255, 255, 255)),
                      CAnnotationPainter::kCodeNone);
    mapper->set_unit_symbol_scale(previous);
}

void CMeasure_Measure::ApplyProperties(CMeasureProperties& p) {
    apply_line_properties(*this, p, m_arrow_at_head, m_arrow_at_tail, m_line_weight);
}

CMeasure_Line::CMeasure_Line() {
    m_tool_code = kToolLine;
    m_short_type_name = "Line";
}

CMeasure_Line::~CMeasure_Line() = default;

void CMeasure_Line::draw(plat::Dc& dc, GKT_ViewMapper* mapper) {
    if (IsHidden() || !mapper || get_vertex_count() < 2) return;
    DrawMeasureLines(*this, dc, mapper, m_pen_line_style, m_line_weight);
    DrawArrowHeads(dc, mapper);
    DrawMeasureGripMarkers(*this, dc, mapper, 0, 1);
}

void CMeasure_Line::ApplyProperties(CMeasureProperties& p) {
    apply_line_properties(*this, p, m_arrow_at_head, m_arrow_at_tail, m_line_weight);
}

CMeasure_PolyLine::CMeasure_PolyLine() {
    m_tool_code = kToolPolyLine;
    m_short_type_name = "PolyLine";
}

CMeasure_PolyLine::~CMeasure_PolyLine() = default;

void CMeasure_PolyLine::draw(plat::Dc& dc, GKT_ViewMapper* mapper) {
    if (IsHidden() || !mapper) return;
    if (m_is_exterior_line) DrawMeasureLines(*this, dc, mapper, m_pen_line_style, m_line_weight);
    DrawMeasureGripMarkers(*this, dc, mapper, 0, -1);
}

void CMeasure_PolyLine::get_data_tip_text(const DPoint&, int, GKT_ViewMapper* mapper, std::string& text) const {
    text = "Length of Polyline\n" + plat::format_double("%.3f", get_length(is_closed())) + " " +
           length_unit_of(mapper);
}

bool CMeasure_PolyLine::query_capability(const CEntityCapabilityRequest*, GKT_ViewMapper* mapper,
                                         int capability_id) const {
    return polyline_capability(*this, mapper, capability_id);
}

std::string CMeasure_PolyLine::get_layer_name(int) const { return "Default"; }

void CMeasure_PolyLine::SetExtraPoints(const CPointList& points, bool, bool, int) {
    for (std::size_t i = 0; i < points.get_count(); ++i)
        set_vertex_at_grow(int(i) + 2, points[i].x, points[i].y, kVertexFlagsFromPoint, -1);
}

CMeasure_Pencil::CMeasure_Pencil() {
    m_tool_code = kToolPencil;
    m_short_type_name = "Pencil";
}

CMeasure_Pencil::~CMeasure_Pencil() = default;

CMeasure_PolyGon::CMeasure_PolyGon() {
    m_tool_code = kToolPolyGon;
    m_short_type_name = "PolyGon";
    set_closed(true);
}

CMeasure_PolyGon::~CMeasure_PolyGon() = default;

void CMeasure_PolyGon::draw(plat::Dc& dc, GKT_ViewMapper* mapper) {
    if (IsHidden() || !mapper || get_vertex_count() == 0) return;
    std::vector<plat::Point> points;
    points.reserve(std::size_t(get_vertex_count()));
    for (int i = 0; i < get_vertex_count(); ++i) points.push_back(mapper->world_to_device(get_vertex_point(i)));
    GKT_StylizedPen styled;
    const bool styled_made = (IsInProgress() || m_is_exterior_line) &&
                             styled.create(m_pen_line_style, mapper->get_draw_context().get_device_width(m_line_weight),
                                           mapper->map_colour(MeasureToolColour(*this)));
    if (IsInProgress()) {
        // While it is entered the outline is still open: its lines, no area.
        if (!styled_made) return;
        const plat::Pen old_pen = dc.SelectObject(styled.pen());
        dc.Polyline(points);
        dc.SelectObject(old_pen);
        return;
    }
    plat::Brush brush = plat::Brush::null();
    int old_mode = dc.GetBkMode();
    if (m_is_filled) {
        brush = plat::Brush::solid(mapper->map_colour(m_fill_colour));
    } else if (m_is_hatched_interior) {
        brush = plat::Brush::hatched(m_hatch_style_index, mapper->map_colour(m_fill_colour));
        dc.SetBkMode(plat::TRANSPARENT);
    }
    const plat::Pen pen = styled_made ? styled.pen() : plat::stock_pen(plat::NULL_PEN);
    const plat::Brush old_brush = dc.SelectObject(brush);
    const plat::Pen old_pen = dc.SelectObject(pen);
    dc.Polygon(points);
    dc.SelectObject(old_pen);
    dc.SelectObject(old_brush);
    dc.SetBkMode(old_mode);
    DrawMeasureGripMarkers(*this, dc, mapper, 0, -1);
}

bool CMeasure_PolyGon::inside(const DPoint& p) const {
    CPointList polygon;
    get_vertex_list(polygon);
    return polygon.get_count() >= 3 && PointInPolygon(p.x, p.y, polygon, 1, 0.0);
}

int CMeasure_PolyGon::get_grip_cursor(GKT_ViewMapper* mapper, plat::Point device_point) const {
    if (mapper && interior_picks() && inside(mapper->device_to_world(device_point))) return plat::IDC_SIZEALL;
    return CPolyLine::get_grip_cursor(mapper, device_point);
}

bool CMeasure_PolyGon::hit_grip(GKT_ViewMapper* mapper, plat::Point device_point) {
    if (mapper && interior_picks() && inside(mapper->device_to_world(device_point))) {
        set_picked_grip(kPickedWholePolyline);
        return true;
    }
    return CPolyLine::hit_grip(mapper, device_point);
}

bool CMeasure_PolyGon::get_points(GKT_Context*, CPointList& points) const {
    get_vertex_list(points);
    if (points.get_count() >= 2) points.append(points[0]);
    return points.get_count() >= 2;
}

void CMeasure_PolyGon::get_data_tip_text(const DPoint&, int, GKT_ViewMapper* mapper, std::string& text) const {
    text.clear();
    CPointList polygon;
    get_vertex_list(polygon);
    double area = 0.0;
    if (!PolygonArea(polygon, area)) return;
    text = "Area of Polygon\n" + plat::format_double("%.3f", area) + " " + area_unit_of(mapper);
}

bool CMeasure_PolyGon::query_capability(const CEntityCapabilityRequest*, GKT_ViewMapper* mapper,
                                        int capability_id) const {
    if (capability_id == kMeasureCapabilityA || capability_id == kMeasureCapabilityB) return true;
    if (capability_id != kCapabilityDataTips || !mapper) return false;
    const plat::Point p = mapper->get_last_mouse();
    if (p.x == GKT_ViewMapper::kNoMouse) return false;
    return inside(mapper->device_to_world(p));
}

void CMeasure_PolyGon::ApplyProperties(CMeasureProperties& p) {
    apply_line_properties(*this, p, m_arrow_at_head, m_arrow_at_tail, m_line_weight);
    m_is_filled = MeasureSwitch(p.is_filled);
    m_fill_colour = p.fill_colour;
    m_is_hatched_interior = MeasureSwitch(p.is_hatched_interior);
    SetHatchStyleIndex(p.hatch_style_index);
}

void CMeasure_PolyGon::SetLabelOptions(int, bool, bool exterior_line) { m_is_exterior_line = exterior_line; }

CMeasure_WaterPt::CMeasure_WaterPt() {
    m_tool_code = kToolWaterLevel;
    m_short_type_name = "WaterPt";
    set_line_colour(plat::rgb(0, 0, 255));
    m_is_exterior_line = false;
}

CMeasure_WaterPt::~CMeasure_WaterPt() = default;

bool CMeasure_WaterPt::SymbolBox(const GKT_ViewMapper& mapper, plat::Rect& box) const {
    if (get_vertex_count() == 0 || !mapper.get_dc()) return false;
    CAnnotationPainter painter;
    painter.set_arrow_size(*mapper.get_dc(), mapper.get_symbol_scale(), kSymbolInches, kSymbolInches);
    box = painter.get_water_level_marker_box(get_vertex_point(0), mapper);
    return true;
}

void CMeasure_WaterPt::draw(plat::Dc& dc, GKT_ViewMapper* mapper) {
    if (IsHidden() || !mapper || get_vertex_count() == 0) return;
    SetSecondPoint(get_vertex_point(0).x, get_vertex_point(0).y);
    CMeasure_Line::draw(dc, mapper);
    const double scale = mapper->get_symbol_scale();
    m_painter.create_font(dc, 9, scale, 0, plat::FW_NORMAL, "Arial", false);
    const DPoint at = get_vertex_point(0);
    m_painter.draw_water_level_marker(dc, at, *mapper, MeasureToolColour(*this), m_rotation_degrees_ccw, 0.0, "",
                                      scale, kSymbolInches, kSymbolInches);
    const plat::Rect box = m_painter.get_water_level_marker_box(at, *mapper);
    const DPoint a = mapper->device_to_world(box.left, box.top);
    const DPoint b = mapper->device_to_world(box.right, box.bottom);
    m_box_left = std::min(a.x, b.x);
    m_box_right = std::max(a.x, b.x);
    m_box_bottom = std::min(a.y, b.y);
    m_box_top = std::max(a.y, b.y);
    m_has_world_box = true;
}

int CMeasure_WaterPt::get_grip_cursor(GKT_ViewMapper* mapper, plat::Point device_point) const {
    plat::Rect box;
    if (mapper && SymbolBox(*mapper, box) && box.contains(device_point)) return plat::IDC_SIZEALL;
    return kArrowCursor;
}

bool CMeasure_WaterPt::hit_grip(GKT_ViewMapper* mapper, plat::Point device_point) {
    plat::Rect box;
    if (mapper && SymbolBox(*mapper, box) && box.contains(device_point)) {
        set_picked_grip(kPickedWholePolyline);
        return true;
    }
    return false;
}

int CMeasure_WaterPt::get_anchor_count() const { return 1; }

DPoint CMeasure_WaterPt::get_anchor(int) const {
    return get_vertex_count() > 0 ? get_vertex_point(0) : UndefinedPoint();
}

void CMeasure_WaterPt::get_redraw_rect(plat::Rect& rect, GKT_ViewMapper* mapper, plat::Wnd* window) const {
    if (mapper && SymbolBox(*mapper, rect)) return;
    CMeasure::get_redraw_rect(rect, mapper, window);
}

bool CMeasure_WaterPt::contains_point(GKT_Context*, double x, double y, bool) const {
    return m_has_world_box && x >= m_box_left && x <= m_box_right && y >= m_box_bottom && y <= m_box_top;
}

void CMeasure_WaterPt::SetLabelOptions(int value, bool, bool) { m_rotation_degrees_ccw = value; }
