/*
 * Draws, measures and picks a rotatable text label, with an optional leader line running from a
 * control point to the label's anchor. The field names found in the text are cached whenever the
 * text changes, and that cache decides whether the control point can be picked and whether a
 * leader can show. Painting, picking and window selection set up their label painter through
 * PreparePainter. Picking goes through CursorAt, whose cursor value hit_grip turns into a grip.
 * Text size depends on a device context, so a one-pixel one is made when the mapper has none.
 */
#include "model/objects/tools/text_tool.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "framework/entities/stylized_pen.h"
#include "framework/entities/view_mapper.h"
#include "model/objects/tools/line_tools.h"
#include "plat/gdi.h"
#include "plat/image.h"

namespace {

constexpr int kMarkerHalf = 3;

// Even-odd test: counts the edges crossed by a ray running from p towards larger x. For the square
// (0,0), (10,0), (10,10), (0,10) and p (5,5), only the edge at x = 10 lies to the right, so one
// toggle leaves inside true. The y comparison also rules out horizontal edges, so the division
// never meets a zero height.
bool polygon_holds(const plat::Point* corners, int n, plat::Point p) {
    bool inside = false;
    for (int i = 0, j = n - 1; i < n; j = i++) {
        const plat::Point a = corners[i], b = corners[j];
        if ((a.y > p.y) != (b.y > p.y) &&
            p.x < double(b.x - a.x) * (p.y - a.y) / double(b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

// The dc to measure text on when the mapper has none (no window at hand).
struct MeasuringDc {
    plat::Image image{1, 1};
    // Must stay declared after image: members are built in order and dc is constructed on image.
    plat::CairoDc dc{image};
};

// The returned reference may point into holder, so the caller has to keep holder alive for as long
// as it measures.
plat::Dc& measuring_dc(GKT_ViewMapper& mapper, std::unique_ptr<MeasuringDc>& holder) {
    if (plat::Dc* dc = mapper.get_dc()) return *dc;
    holder = std::make_unique<MeasuringDc>();
    return holder->dc;
}

}  // namespace

std::vector<std::string> ScanFieldNames(const std::string& text) {
    std::vector<std::string> names;
    std::size_t pos = 0;
    while (true) {
        const std::size_t open = text.find("<<", pos);
        if (open == std::string::npos) break;
        const std::size_t close = text.find(">>", open + 2);
        if (close == std::string::npos) break;
        // The name is everything up to the first closing mark, so "<<a<<b>>" gives "a<<b". "<<>>"
        // gives an empty name, which still makes HasFieldNames true, and repeated names are kept.
        names.push_back(text.substr(open + 2, close - open - 2));
        pos = close + 2;
    }
    return names;
}

CMeasure_TextBox::CMeasure_TextBox() {
    m_tool_code = kToolTextBox;
    m_short_type_name = "TextBox";
    m_is_filled = true;
    m_fill_colour = plat::rgb(255, 255, 255);
    m_is_exterior_line = false;
    m_arrow_at_head = false;
}

CMeasure_TextBox::~CMeasure_TextBox() = default;

void CMeasure_TextBox::SetText(const std::string& text) {
    CMeasure::SetText(text);
    m_field_names = ScanFieldNames(m_text);
}

bool CMeasure_TextBox::exchange_file_section(bool reading, GKT_FileSection& section, GKT_Context* context) {
    const bool done = CMeasure::exchange_file_section(reading, section, context);
    // Rescanned even when the base read reports failure, so the names match whatever text is now
    // held.
    if (reading) m_field_names = ScanFieldNames(m_text);
    return done;
}

void CMeasure_TextBox::copy_from(const CEntity* source) {
    CMeasure::copy_from(source);
    // Scans this object's own text after the base copy, so the source need not be a text box.
    m_field_names = ScanFieldNames(m_text);
}

bool CMeasure_TextBox::GetFlagA() const { return false; }
bool CMeasure_TextBox::GetFlagB() const { return false; }
bool CMeasure_TextBox::GetFlagC() const { return false; }
bool CMeasure_TextBox::GetFlagD() const { return false; }
bool CMeasure_TextBox::GetFlagE() const { return false; }

// Whole degrees; the painter calls multiply by 10. Both switches are ignored, so
// m_is_exterior_line keeps its value.
void CMeasure_TextBox::SetLabelOptions(int value, bool, bool) { m_rotation_degrees_ccw = value; }

void CMeasure_TextBox::ApplyProperties(CMeasureProperties& p) {
    m_is_filled = MeasureSwitch(p.is_filled);
    m_line_weight = p.line_weight;
    m_fill_colour = p.fill_colour;
    set_line_colour(p.line_colour);
    SetFirstPoint(p.first_point.x, p.first_point.y);
    SetSecondPoint(p.second_point.x, p.second_point.y);
    if (p.text) SetText(*p.text);
    // The font is built afresh: without a face name it takes the default face of
    // CMeasureLabelFont, not the one held before. An absent text, by contrast, keeps the current
    // text.
    CMeasureLabelFont font;
    font.points = p.font_points;
    font.weight = p.font_weight;
    font.italic = MeasureSwitch(p.italic);
    if (p.face_name) font.face = *p.face_name;
    font.valid = true;
    m_label_font = font;
    recalc_extents();
}

bool CMeasure_TextBox::ShowsLeader() const {
    return HasFieldNames() && get_vertex_count() >= 2 && (m_is_exterior_line || get_grip_edit());
}

void CMeasure_TextBox::PreparePainter(CLabelPainter& painter) const {
    PrepareMeasureLabelPainter(*this, painter);
    // A box is asked for when there is a fill or an outline. Fill alone gives a box without
    // border, outline alone a box without fill, and with neither there is no box.
    painter.SetBox(m_is_filled || m_text_outline);
    painter.SetNoBorder(!m_text_outline);
    painter.SetNoFill(m_text_outline && !m_is_filled);
    painter.SetHatch(test_state_flag(kStateSelected));
}

bool CMeasure_TextBox::GetTextCorners(plat::Dc& dc, GKT_ViewMapper& mapper, plat::Point corners[4]) const {
    if (get_vertex_count() < 1) return false;
    CLabelPainter painter;
    PreparePainter(painter);
    const bool previous = mapper.set_unit_symbol_scale(true);
    plat::Rect box;
    const int rotation = m_rotation_degrees_ccw * 10;
    const bool made = painter.GetLabelBox(dc, mapper, m_text, GetFirstPoint(), rotation,
                                          CAnnotationPainter::kCodeNone, box);
    // Restored before the failure return, so the mapper's scale setting is left as it was found on
    // both paths.
    mapper.set_unit_symbol_scale(previous);
    if (!made) return false;
    CLabelPainter::TurnedCorners(box, mapper.world_to_device(GetFirstPoint()), rotation, corners);
    return true;
}

// The order decides overlaps: the anchor wins over the control point, and both win over the leader
// and the text body. hit_grip reads the answer back as a grip, so a changed cursor here changes
// what a drag picks up.
int CMeasure_TextBox::CursorAt(plat::Dc& dc, GKT_ViewMapper& mapper, plat::Point p) const {
    if (get_vertex_count() < 2) return kArrowCursor;
    if (mapper.is_near(GetFirstPoint(), p.x, p.y)) return plat::IDC_SIZEALL;
    if (HasFieldNames() && mapper.is_near(GetSecondPoint(), p.x, p.y)) return plat::IDC_SIZENESW;
    if (ShowsLeader()) {
        const plat::Point a = mapper.world_to_device(GetSecondPoint());
        const plat::Point b = mapper.world_to_device(GetFirstPoint());
        const int k = GKT_ViewMapper::kPickPixels;
        if (SegmentMeetsBox(a.x, a.y, b.x, b.y, p.x - k, p.y - k, p.x + k, p.y + k)) return plat::IDC_SIZEALL;
    }
    plat::Point corners[4];
    if (GetTextCorners(dc, mapper, corners) && polygon_holds(corners, 4, p)) return plat::IDC_SIZEALL;
    return kArrowCursor;
}

int CMeasure_TextBox::get_grip_cursor(GKT_ViewMapper* mapper, plat::Point p) const {
    if (!mapper) return kArrowCursor;
    std::unique_ptr<MeasuringDc> holder;
    return CursorAt(measuring_dc(*mapper, holder), *mapper, p);
}

bool CMeasure_TextBox::hit_grip(GKT_ViewMapper* mapper, plat::Point p) {
    if (!mapper) return false;
    std::unique_ptr<MeasuringDc> holder;
    const int cursor = CursorAt(measuring_dc(*mapper, holder), *mapper, p);
    if (cursor == plat::IDC_SIZEALL) {
        // With field names, a hit on the anchor, the leader or the text body picks vertex 0,
        // leaving the control point a grip of its own. Without them the whole polyline is picked.
        set_picked_grip(HasFieldNames() ? 0 : kPickedWholePolyline);
        return true;
    }
    if (cursor == plat::IDC_SIZENESW) {
        set_picked_grip(1);
        return true;
    }
    return false;
}

void CMeasure_TextBox::get_redraw_rect(plat::Rect& rect, GKT_ViewMapper* mapper, plat::Wnd* window) const {
    if (!mapper || get_vertex_count() < 2) {
        CMeasure::get_redraw_rect(rect, mapper, window);
        return;
    }
    std::unique_ptr<MeasuringDc> holder;
    plat::Dc& dc = measuring_dc(*mapper, holder);
    CLabelPainter painter;
    PreparePainter(painter);
    const bool previous = mapper->set_unit_symbol_scale(true);
    plat::Rect box{0, 0, 0, 0};
    painter.GetLabelBox(dc, *mapper, m_text, GetFirstPoint(), 0, CAnnotationPainter::kCodeNone, box);
    mapper->set_unit_symbol_scale(previous);
    // Width plus height is at least the diagonal, so a square of this half size around the anchor
    // covers the label at every rotation. A 60 by 20 box gives 80, while its far corner is about
    // 63 away.
    const int half = (box.right - box.left) + (box.bottom - box.top);
    const plat::Point a = mapper->world_to_device(GetFirstPoint());
    rect = {a.x - half, a.y - half, a.x + half, a.y + half};
    if (ShowsLeader()) {
        plat::Rect line;
        CPolyLine::get_redraw_rect(line, mapper, window);
        rect = {std::min(rect.left, line.left), std::min(rect.top, line.top), std::max(rect.right, line.right),
                std::max(rect.bottom, line.bottom)};
    }
}

void CMeasure_TextBox::draw(plat::Dc& dc, GKT_ViewMapper* mapper) {
    if (!mapper || IsHidden() || get_vertex_count() < 2) return;
    const plat::Colour colour = mapper->map_colour(MeasureToolColour(*this));
    const DPoint anchor = GetFirstPoint();
    if (ShowsLeader()) {
        GKT_StylizedPen pen;
        // If the styled pen cannot be created, a solid one-pixel pen still draws the leader.
        if (!pen.create(m_pen_line_style, mapper->scale_to_device(dc, m_line_weight), colour))
            pen.create(plat::PS_SOLID, 1, colour);
        const plat::Pen old_pen = dc.SelectObject(pen.pen());
        const int old_mode = dc.SetBkMode(plat::TRANSPARENT);
        const plat::Point c = mapper->world_to_device(GetSecondPoint());
        const plat::Point a = mapper->world_to_device(anchor);
        dc.MoveTo(c.x, c.y);
        dc.LineTo(a.x, a.y);
        dc.SetBkMode(old_mode);
        // The old pen goes back before pen leaves scope, so the dc is not left holding a destroyed
        // pen.
        dc.SelectObject(old_pen);
        if (m_arrow_at_head) {
            // Angle from the anchor towards the control point. Device y grows downwards, hence the
            // swapped y terms: anchor (100,100) and control point (150,50) give atan2(50, 50), 45
            // degrees up to the right.
            const double forward = std::atan2(double(a.y - c.y), double(c.x - a.x));
            m_painter.draw_arrow_at(dc, anchor, forward, *mapper, colour, mapper->get_symbol_scale(),
                                    kArrowAlongInches, kArrowAcrossInches);
        }
        if (get_grip_edit()) draw_square_marker(dc, c.x, c.y, kMarkerHalf);
    }
    // The label is drawn after the leader, so a filled box covers any part of the line beneath it.
    CLabelPainter painter;
    PreparePainter(painter);
    const bool previous = mapper->set_unit_symbol_scale(true);
    painter.DrawLabel(dc, *mapper, m_text, anchor, m_rotation_degrees_ccw * 10, mapper->map_colour(m_text_colour),
                      mapper->map_colour(m_fill_colour), CAnnotationPainter::kCodeNone);
    mapper->set_unit_symbol_scale(previous);
    if (get_grip_edit()) {
        const plat::Point a = mapper->world_to_device(anchor);
        draw_square_marker(dc, a.x, a.y, kMarkerHalf);
    }
}

bool CMeasure_TextBox::intersects_window(double top, double left, double bottom, double right,
                                         GKT_ViewMapper* mapper, plat::Wnd*) const {
    if (get_vertex_count() < 2) return false;
    if (ShowsLeader()) {
        const DPoint a = GetSecondPoint(), b = GetFirstPoint();
        // World y grows upwards: the window's bottom is its smaller y.
        if (SegmentMeetsBox(a.x, a.y, b.x, b.y, left, bottom, right, top)) return true;
    }
    // The leader was tested in world units, but the text has a size only in device units, so
    // nothing more can be tested without a mapper.
    if (!mapper) return false;
    std::unique_ptr<MeasuringDc> holder;
    plat::Dc& dc = measuring_dc(*mapper, holder);
    // Testing the centre catches a window lying wholly inside the label, where no edge of the
    // outline would meet it.
    const plat::Point centre = mapper->world_to_device((left + right) / 2.0, (top + bottom) / 2.0);
    if (CursorAt(dc, *mapper, centre) == plat::IDC_SIZEALL) return true;
    plat::Point corners[4];
    if (!GetTextCorners(dc, *mapper, corners)) return false;
    const plat::Point w0 = mapper->world_to_device(left, top);
    const plat::Point w1 = mapper->world_to_device(right, bottom);
    // Sorted because world y grows upwards and device y downwards; the box test gets its smaller
    // values first.
    const double wl = std::min(w0.x, w1.x), wr = std::max(w0.x, w1.x);
    const double wt = std::min(w0.y, w1.y), wb = std::max(w0.y, w1.y);
    for (int i = 0; i < 4; ++i) {
        // The modulo closes the outline: corner 3 is joined to corner 0.
        const plat::Point a = corners[i], b = corners[(i + 1) % 4];
        if (SegmentMeetsBox(a.x, a.y, b.x, b.y, wl, wt, wr, wb)) return true;
    }
    return false;
}

// The text box constructor has already run, so its white fill and hidden leader stay and only the
// type code and name are replaced.
CMeasure_ContourLabels::CMeasure_ContourLabels() {
    m_tool_code = kToolContourLabel;
    m_short_type_name = "ContourLabels";
}

CMeasure_ContourLabels::~CMeasure_ContourLabels() = default;
