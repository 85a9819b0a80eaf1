/*
 * Paints a polyline onto a device context in layered passes and answers redraw-area and data-tip
 * queries. Control runs from draw() to draw_polyline(), which chooses passes by the selected
 * state; later passes paint over earlier ones, so their order decides what is seen. Outside the
 * vertex-selection pass, segment i runs from vertex i-1 to vertex i and takes its visible and
 * marked bytes from vertex i, which leaves vertex 0 to describe the closing segment. World points
 * are turned into device points by the mapper, and the pen found on entry to a pass is selected
 * again at its end.
 */
#include "framework/entities/poly_line.h"

#include <algorithm>
#include <string>
#include <vector>

#include "framework/entities/draw_context.h"
#include "framework/entities/stylized_pen.h"
#include "framework/entities/view_mapper.h"
#include "plat/gdi.h"
#include "plat/text.h"

namespace {

constexpr plat::Colour kWhite = 0xFFFFFF;

// A pen of the entity's style; a style the stylized pen refuses draws solid.
GKT_StylizedPen styled_pen(int style, int width, plat::Colour colour) {
    GKT_StylizedPen pen;
    // The fallback raises a negative width to zero, so a refused width of -2 is passed on as 0.
    if (!pen.create(style, width, colour)) pen.create(plat::PS_SOLID, std::max(width, 0), colour);
    return pen;
}

// The argument order matters: from x = 0 towards x = 9 gives 3, while the reverse gives 6.
DPoint third_towards(const DPoint& from, const DPoint& to) {
    return {from.x + (to.x - from.x) / 3.0, from.y + (to.y - from.y) / 3.0};
}

DPoint along(const DPoint& from, const DPoint& to, double f) {
    return {from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f};
}

// Walks the segments with the current pen, drawing those the predicate takes;
// each run of drawn segments goes to the device together.
template <typename Take>
void stroke_segments(const std::vector<CPolyVertex>& v, bool closed, plat::Dc& dc, GKT_ViewMapper& mapper, Take take) {
    if (v.empty()) return;
    std::vector<plat::Point> run;
    run.reserve(v.size());
    dc.MoveTo(mapper.world_to_device(v[0].point()));
    for (std::size_t i = 1; i < v.size(); ++i) {
        const plat::Point p = mapper.world_to_device(v[i].point());
        // The predicate receives the index of the vertex that ends the segment, which is also
        // where the segment's bytes are stored.
        if (take(i)) {
            run.push_back(p);
        } else {
            // A refused segment first flushes the run and then moves to its end point, which
            // leaves a gap. With four vertices and segment 2 refused, p1 is drawn from p0, the
            // position jumps to p2, and p3 is drawn from there.
            dc.LineToEach(run.data(), int(run.size()));
            run.clear();
            dc.MoveTo(p);
        }
    }
    dc.LineToEach(run.data(), int(run.size()));
    // The closing line starts from the current position, so the last run has to be flushed first.
    // If the last segment was refused, the MoveTo above has already put the position on the last
    // vertex.
    if (closed && v.size() >= 2 && take(0)) dc.LineTo(mapper.world_to_device(v[0].point()));
}

}  // namespace

void CPolyLine::draw(plat::Dc& dc, GKT_ViewMapper* mapper) {
    if (!mapper) return;
    draw_polyline(m_closed, dc, mapper);
    if (m_show_segment_points) draw_segment_points(dc, mapper);
}

void CPolyLine::draw_polyline(bool closed, plat::Dc& dc, GKT_ViewMapper* mapper) {
    if (!mapper) return;
    const bool selected = test_state_flag(kStateSelected);
    // With m_marks_apart set, a selected polyline skips the plain line, and draw_selected strokes
    // the visible segments by itself.
    if (!(m_marks_apart && selected)) draw_segments(closed, dc, mapper);
    if (selected) {
        draw_selected(closed, dc, mapper);
    } else {
        // For an unselected polyline the bands of marked segments go on after the selected
        // vertices, so a band covers the dotted thirds where both fall on one segment. Markers
        // follow last and stay on top of either branch.
        draw_vertex_selection(closed, dc, mapper);
        draw_marked_segments(closed, dc, mapper);
    }
    if (m_show_markers) draw_vertex_markers(closed, dc, mapper);
}

void CPolyLine::draw_segments(bool closed, plat::Dc& dc, GKT_ViewMapper* mapper) {
    if (!mapper || m_vertices.empty()) return;
    const plat::Colour colour = mapper->map_colour(get_line_colour());
    const GKT_StylizedPen pen =
        styled_pen(get_line_style(), mapper->get_draw_context().get_device_width(get_line_width()), colour);
    const plat::Pen old = dc.SelectObject(pen.pen());
    const bool apart = m_marks_apart != 0;
    // With m_marks_apart set, marked segments are left out here, so the band from
    // draw_marked_segments is not laid over the ordinary line.
    auto take = [&](std::size_t i) { return m_vertices[i].visible && !(apart && m_vertices[i].marked); };
    // False is passed for closed because the closing segment may need another pen. The code below
    // draws it from the position this call leaves at the last vertex.
    stroke_segments(m_vertices, false, dc, *mapper, take);
    if (closed && m_vertices.size() >= 2 && take(0)) {
        // The faded closing line is dropped for two vertices that lie near each other, and the
        // ordinary pen is used instead.
        const bool faded = m_closing_faded &&
                           !(m_vertices.size() == 2 && mapper->are_near(m_vertices[0].point(), m_vertices[1].point()));
        const plat::Point end = mapper->world_to_device(m_vertices[0].point());
        if (faded) {
            const plat::Colour light = mapper->map_colour(GKT_ViewMapper::LightenColourTo(get_line_colour(), 0.9));
            const GKT_StylizedPen dotted =
                styled_pen(plat::PS_DOT, mapper->scale_to_device(dc, get_line_width()), light);
            dc.SelectObject(dotted.pen());
            // A transparent background keeps the gaps of the dotted pen from being filled. The
            // mode belongs to the device context, so it is put back straight after the line.
            const int old_mode = dc.SetBkMode(plat::TRANSPARENT);
            dc.LineTo(end);
            dc.SetBkMode(old_mode);
        } else {
            dc.LineTo(end);
        }
    }
    dc.SelectObject(old);
}

// Strokes the same segments twice, first in white at the line's width and then in the highlight
// style. The white must come first so that gaps in a patterned highlight show white and not the
// line beneath. Marked segments are included, since the predicate looks at visibility alone.
void CPolyLine::draw_selected(bool closed, plat::Dc& dc, GKT_ViewMapper* mapper) {
    if (!mapper) return;
    const plat::Pen white{plat::PS_SOLID, mapper->scale_to_device(dc, get_line_width()), mapper->map_colour(kWhite)};
    const GKT_StylizedPen highlight =
        styled_pen(get_highlight_style(), mapper->scale_to_device(dc, get_highlight_width()),
                   mapper->map_colour(get_highlight_colour()));
    auto take = [&](std::size_t i) { return m_vertices[i].visible != 0; };
    const plat::Pen old = dc.SelectObject(white);
    stroke_segments(m_vertices, closed, dc, *mapper, take);
    dc.SelectObject(highlight.pen());
    stroke_segments(m_vertices, closed, dc, *mapper, take);
    dc.SelectObject(old);
}

void CPolyLine::draw_marked_segments(bool closed, plat::Dc& dc, GKT_ViewMapper* mapper) {
    if (!mapper || count_marked_segments() == 0) return;
    // Picked segments show as a solid band in the highlight colour, wider
    // than the line: a thin dotted pen over the line was hard to tell apart.
    constexpr int kBandBeyondLine = 3, kLeastBand = 4;
    // The band is three device units wider than the line and at least four wide: a line of 0 or 1
    // gives 4, a line of 5 gives 8.
    const int band = std::max(kLeastBand, mapper->scale_to_device(dc, get_line_width()) + kBandBeyondLine);
    const plat::Pen highlight{plat::PS_SOLID, band, mapper->map_colour(get_highlight_colour())};
    // Only the marked byte counts here, so a marked segment gets its band even when its visible
    // byte is zero.
    auto take = [&](std::size_t i) { return m_vertices[i].marked != 0; };
    const plat::Pen old = dc.SelectObject(highlight);
    stroke_segments(m_vertices, closed, dc, *mapper, take);
    dc.SelectObject(old);
}

// Redraws each segment that touches a selected vertex, with the third next to that vertex dotted
// in the highlight colour and the rest in the line's own style. Segments between two unselected
// vertices keep what draw_segments painted.
void CPolyLine::draw_vertex_selection(bool closed, plat::Dc& dc, GKT_ViewMapper* mapper) {
    const std::size_t n = m_vertices.size();
    if (!mapper || n < 2) return;
    const plat::Pen white{plat::PS_SOLID, mapper->get_draw_context().get_device_width(get_line_width()),
                          mapper->map_colour(kWhite)};
    const GKT_StylizedPen line =
        styled_pen(get_line_style(), mapper->get_draw_context().get_device_width(get_line_width()),
                   mapper->map_colour(get_line_colour()));
    const plat::Pen dotted{plat::PS_DOT, 1, mapper->map_colour(get_highlight_colour())};
    // The pen is read up front because the loop may select none at all, and the restore at the end
    // must work in that case too.
    const plat::Pen old = dc.GetPen();
    auto segment = [&](const DPoint& a, const DPoint& b) {
        dc.MoveTo(mapper->world_to_device(a));
        dc.LineTo(mapper->world_to_device(b));
    };
    // In this loop segment s starts at vertex s, unlike the numbering by end vertex used
    // elsewhere. Three vertices give two segments when open and three when closed, the last one
    // wrapping to vertex 0.
    const std::size_t segments = closed ? n : n - 1;
    for (std::size_t s = 0; s < segments; ++s) {
        const CPolyVertex& va = m_vertices[s];
        const CPolyVertex& vb = m_vertices[s + 1 == n ? 0 : s + 1];
        if (!va.selected && !vb.selected) continue;
        const DPoint a = va.point();
        const DPoint b = vb.point();
        // With a at x = 0, b at x = 10 and both selected, the thirds fall at 3.33 and 6.67: the
        // middle is drawn in the line style and both outer parts dotted. An unselected end keeps
        // its own point, so the line style reaches it.
        const DPoint a_third = va.selected ? along(a, b, 0.333) : a;
        const DPoint b_third = vb.selected ? along(b, a, 0.333) : b;
        // White goes over the whole segment first to cover the line already drawn; otherwise that
        // line would show through the dotted parts.
        dc.SelectObject(white);
        segment(a, b);
        dc.SelectObject(line.pen());
        segment(a_third, b_third);
        dc.SelectObject(dotted);
        if (va.selected) segment(a, a_third);
        if (vb.selected) segment(b_third, b);
    }
    dc.SelectObject(old);
}

void CPolyLine::draw_vertex_markers(bool, plat::Dc& dc, GKT_ViewMapper* mapper) {
    if (!mapper) return;
    const std::size_t n = m_vertices.size();
    const bool selected = test_state_flag(kStateSelected);
    // A lone vertex has no segment to make it visible, so it gets a cross if the option is on.
    // When the polyline is selected, a larger highlight cross (9 against 7 before scaling) is
    // drawn over it.
    if (m_single_vertex_marker != 0 && n == 1) {
        const plat::Point p = mapper->world_to_device(m_vertices[0].point());
        const GKT_StylizedPen line =
            styled_pen(get_line_style(), mapper->get_draw_context().get_device_width(get_line_width()),
                       mapper->map_colour(get_line_colour()));
        const plat::Pen old = dc.SelectObject(line.pen());
        DrawCrossMarker(dc, p.x, p.y, mapper->scale_to_device(dc, 7));
        if (selected) {
            const GKT_StylizedPen highlight =
                styled_pen(get_highlight_style(), mapper->scale_to_device(dc, get_highlight_width()),
                           mapper->map_colour(get_highlight_colour()));
            dc.SelectObject(highlight.pen());
            const int old_mode = dc.SetBkMode(plat::TRANSPARENT);
            DrawCrossMarker(dc, p.x, p.y, mapper->scale_to_device(dc, 9));
            dc.SetBkMode(old_mode);
        }
        dc.SelectObject(old);
        return;
    }
    if (n < 2) return;
    // The marker size follows the line width on a printer and the symbol scale on screen. Adding
    // 0.5 before the cut to int rounds the screen value: a scale of 1.0 gives 3 and 1.5 gives 5.
    const int g = dc.IsPrinting() ? int(get_line_width() * mapper->printer_scale(dc) * 0.75)
                                  : int(mapper->get_symbol_scale() * 3.0 + 0.5);
    if (mapper->get_cross_vertex_markers()) {
        // Dark crosses on light lines, light red ones on dark lines.
        double hue = 0, saturation = 0, lightness = 0;
        GKT_ViewMapper::ColourToHsl(get_line_colour(), hue, saturation, lightness);
        const plat::Colour colour = lightness >= 0.5 ? plat::rgb(0, 0, 0) : plat::rgb(255, 128, 128);
        const plat::Pen old = dc.SelectObject(
            plat::Pen{plat::PS_SOLID, mapper->get_draw_context().get_device_width(1), mapper->map_colour(colour)});
        for (const CPolyVertex& v : m_vertices) {
            const plat::Point p = mapper->world_to_device(v.point());
            DrawCrossMarker(dc, p.x, p.y, g);
        }
        dc.SelectObject(old);
        return;
    }
    const plat::Colour normal = mapper->map_colour(get_vertex_colour());
    const plat::Colour highlight = mapper->map_colour(get_highlight_colour());
    // The white brush fills the circles, so the line does not show through the markers.
    const plat::Brush old_brush = dc.SelectObject(plat::Brush::solid(mapper->map_colour(kWhite)));
    const plat::Pen old_pen = dc.SelectObject(plat::Pen{plat::PS_SOLID, 1, normal});
    // In order, each run of one colour drawn together.
    const plat::Rect box{-g + 1, -g + 1, g, g};
    std::vector<plat::Point> run;
    run.reserve(n);
    plat::Colour current = normal;
    for (const CPolyVertex& v : m_vertices) {
        const plat::Colour colour = v.selected || selected ? highlight : normal;
        // The run is flushed before the new pen is selected, because the circles take the pen
        // current at the call. Colours normal, normal, highlight, normal thus give three calls,
        // with two, one and one circles. If the first vertex is highlighted, the first flush is
        // empty.
        if (colour != current) {
            dc.Ellipses(run.data(), int(run.size()), box);
            run.clear();
            dc.SelectObject(plat::Pen{plat::PS_SOLID, 1, colour});
            current = colour;
        }
        run.push_back(mapper->world_to_device(v.point()));
    }
    dc.Ellipses(run.data(), int(run.size()), box);
    dc.SelectObject(old_pen);
    dc.SelectObject(old_brush);
}

void CPolyLine::draw_segment_points(plat::Dc& dc, GKT_ViewMapper* mapper) {
    if (!mapper) return;
    const int h = mapper->scale_to_device(dc, int(mapper->get_symbol_scale() * 3.0 + 0.5));
    const plat::Pen old = dc.SelectObject(plat::Pen{plat::PS_SOLID, 1, mapper->map_colour(m_segment_point_colour)});
    // Segment 0 is the closing segment, which an open polyline lacks.
    for (int i = m_closed ? 0 : 1; i < get_vertex_count(); ++i) {
        // The visible byte of vertex i also governs the points of the segment that ends there.
        if (!m_vertices[std::size_t(i)].visible) continue;
        for (const DPoint& p : get_segment_points(i)) {
            const plat::Point d = mapper->world_to_device(p);
            DrawCrossMarker(dc, d.x, d.y, h);
        }
    }
    dc.SelectObject(old);
}

// Draws a bent stroke around b with whatever pen the caller has selected. For a = (0,0), b = (9,0)
// and c = (9,9) it goes from (6,0) through (9,0) to (9,3).
void CPolyLine::draw_direction_arrow(plat::Dc& dc, GKT_ViewMapper* mapper, const DPoint& a, const DPoint& b,
                                     const DPoint& c) {
    if (!mapper) return;
    dc.MoveTo(mapper->world_to_device(third_towards(b, a)));
    dc.LineTo(mapper->world_to_device(b));
    dc.LineTo(mapper->world_to_device(third_towards(b, c)));
}

// Draws the two segments at b but leaves the third next to b clear on each side, using the
// caller's pen. A selected neighbour has its own third left clear as well: with a at x = 0 and b
// at x = 9 the first line covers 0 to 6, or 3 to 6 if the previous vertex is selected.
void CPolyLine::draw_selected_vertex_ticks(plat::Dc& dc, GKT_ViewMapper* mapper, const DPoint& a, const DPoint& b,
                                           const DPoint& c, int vertex) {
    if (!mapper) return;
    const int last = get_last_index();
    bool prev_selected = false;
    bool next_selected = false;
    // The ends of an open polyline have no neighbour on the outer side, so the index wraps only
    // when m_closed is set. The test on last keeps an empty polyline from being asked about a
    // vertex.
    if (vertex > 0 || m_closed) prev_selected = last >= 0 && is_vertex_selected(prev_vertex_index(vertex));
    if (vertex < last || m_closed) next_selected = last >= 0 && is_vertex_selected(next_vertex_index(vertex));
    const DPoint from = prev_selected ? third_towards(a, b) : a;
    const DPoint to = next_selected ? third_towards(c, b) : c;
    dc.MoveTo(mapper->world_to_device(from));
    dc.LineTo(mapper->world_to_device(third_towards(b, a)));
    dc.MoveTo(mapper->world_to_device(third_towards(b, c)));
    dc.LineTo(mapper->world_to_device(to));
}

void CPolyLine::set_segment_points(int, const CPointList&) {}

void CPolyLine::copy_segment_points(int, CPointList&) const {}

const CPointList& CPolyLine::get_segment_points(int) const {
    // The list is static so that the returned reference stays valid after the call.
    static const CPointList empty;
    return empty;
}

void CPolyLine::get_redraw_rect(plat::Rect& rect, GKT_ViewMapper* mapper, plat::Wnd* window) const {
    CEntity::get_redraw_rect(rect, mapper, window);
    if (!mapper) return;
    const bool labels = ((get_show_vertex_numbers() || get_show_vertex_coords()) && mapper->get_vertex_label_flag()) ||
                        (mapper->get_show_vertex_labels() && count_selected_vertices() > 0);
    if (!labels) return;
    // Labels can reach beyond the entity's own rectangle, so it is widened by a fixed margin on
    // each side; a left edge of 200 becomes 40.
    rect.left -= 160;
    rect.right += 160;
    rect.top -= 80;
    rect.bottom += 80;
}

bool CPolyLine::query_capability(const CEntityCapabilityRequest*, GKT_ViewMapper* mapper, int capability_id) const {
    if (capability_id != kCapabilityDataTips) return false;
    return mapper && mapper->get_label_option();
}

void CPolyLine::get_data_tip_text(const DPoint&, int, GKT_ViewMapper* mapper, std::string& text) const {
    // Clearing first means each early return below leaves an empty text.
    text.clear();
    if (!mapper || !mapper->get_label_option()) return;
    const int mode = mapper->get_label_mode();
    if (mode != 117 && mode != 118) return;
    const plat::Point mouse = mapper->get_last_mouse();
    if (mouse.x == GKT_ViewMapper::kNoMouse || mouse.y == GKT_ViewMapper::kNoMouse) return;
    DPoint a, b;
    mapper->get_pick_window(mouse.x, mouse.y, a, b);
    // The pick window's corners come in no assumed order, so they are sorted here. Top is the
    // larger y, as window_holds expects.
    const double top = std::max(a.y, b.y), bottom = std::min(a.y, b.y);
    const double left = std::min(a.x, b.x), right = std::max(a.x, b.x);
    for (const CPolyVertex& v : m_vertices) {
        if (!window_holds(v, top, left, bottom, right)) continue;
        // The decimals come from the registry: keep the format sane whatever is stored.
        const int decimals = std::clamp(mapper->label_style().decimals, 0, 15);
        // The doubled percent sign survives this first formatting: three decimals give "%.3f",
        // which then prints 1.5 as 1.500. The first vertex inside the window supplies the text and
        // ends the search.
        const std::string format = plat::format_c("%%.%df", decimals);
        text = plat::format_double(format.c_str(), v.x) + ", " + plat::format_double(format.c_str(), v.y);
        return;
    }
}
