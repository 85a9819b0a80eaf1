/*
 * Draws the polyline being entered and the grey labels that measure it. draw() either copies the
 * vertices to the target and lets it draw them or draws the input's own line, and both paths end
 * in draw_input_labels(). That method selects the font first, because layout_input_labels()
 * measures text with it, and then draws the lines, arcs and labels of the returned layout. The
 * layout is filled by line_labels() in line mode and by arc_labels() otherwise; both rely on their
 * caller having ruled out a null mapper. Directions are worked out in world coordinates, radii and
 * offsets in device units.
 */
#include "framework/entities/polyline_input.h"

#include <algorithm>
#include <cmath>

#include "framework/core/circle_arc.h"
#include "framework/core/formatting.h"
#include "framework/core/geometry.h"
#include "framework/core/units.h"
#include "framework/entities/hook_table.h"
#include "framework/entities/view_mapper.h"
#include "plat/gdi.h"
#include "plat/text.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;
constexpr double kDiagonal = 0.7071067811865476;
constexpr double kTinyLength = 1.1754943508222875e-38;
constexpr plat::Colour kLabelGrey = 0xC0C0C0;
constexpr int kLengthUnitForm = 101;
constexpr const char* kWidestNumber = " 999.99 ";

double device_distance(plat::Point a, plat::Point b) { return std::hypot(double(b.x - a.x), double(b.y - a.y)); }

// The unit direction, or the vector itself when it has no length.
DPoint unit(const DPoint& v) {
    const double len = std::hypot(v.x, v.y);
    if (len < kTinyLength) return v;
    return {v.x / len, v.y / len};
}

// The side a label of a segment goes to: (uy, -ux), turned when both
// components have the same sign so that the label stays above or right.
DPoint label_normal(const DPoint& u) {
    DPoint n{u.y, -u.x};
    if ((u.x >= 0.0) == (u.y >= 0.0)) n = {-n.x, -n.y};
    return n;
}

std::string degrees_text(double degrees) { return plat::format_c("%s\xC2\xB0", FormatNumber(degrees, 1, true).c_str()); }

DPoint mid(const DPoint& a, const DPoint& b) { return {(a.x + b.x) / 2.0, (a.y + b.y) / 2.0}; }

}  // namespace

std::string GKT_PolylineInput::unit_word(GKT_ViewMapper* mapper) const {
    const GKT_Units* units = mapper != nullptr ? mapper->get_units() : nullptr;
    return units != nullptr ? units->length_label(kLengthUnitForm) : std::string();
}

void GKT_PolylineInput::draw(plat::Dc& dc, GKT_ViewMapper* mapper) {
    if (mapper == nullptr) return;
    if (!m_draws_itself && m_target && get_vertex_count() >= 2) {
        m_target->remove_all_vertices();
        for (int i = 0; i < get_vertex_count(); ++i) m_target->append_vertex(get_vertex(i));
        // When closing was not applied, a closed target is opened just for this draw, so its
        // closing segment does not appear while vertices are still being entered. The flag is put
        // back right after.
        const bool open_for_drawing = !m_apply_closed && m_target->is_closed();
        if (open_for_drawing) m_target->set_closed(false);
        m_target->draw(dc, mapper);
        if (open_for_drawing) m_target->set_closed(true);
        draw_input_labels(dc, mapper);
        return;
    }
    if (m_draws_itself && m_target && get_vertex_count() >= 2) {
        set_line_colour(plat::rgb(0, 0, 0));
    } else {
        // Reached without a target or with fewer than two vertices. If no hook claims the query,
        // the line colour stays as it was.
        GKT_HookQuery query(1, kInputColourQuery);
        if (mapper->any_hook_claims(query)) set_line_colour(query.colour);
    }
    CPolyLine::draw(dc, mapper);
    draw_input_labels(dc, mapper);
}

void GKT_PolylineInput::draw_input_labels(plat::Dc& dc, GKT_ViewMapper* mapper) {
    if (mapper == nullptr || (!m_show_dimensions && !m_show_coordinates)) return;
    const int saved = dc.SaveDC();
    plat::Font font;
    font.face = "Arial";
    // Eight points turned into pixels: at 96 dots per inch, 8 * 96 / 72 = 10.67 rounds to 11. The
    // minus sign asks for character height instead of cell height.
    font.height = -int(std::lround(8.0 * dc.GetDeviceCaps(plat::LOGPIXELSY) / 72.0));
    dc.SelectObject(font);
    dc.SetTextColor(kLabelGrey);
    dc.SetBkMode(plat::TRANSPARENT);

    const GKT_InputLabelLayout layout = layout_input_labels(dc, mapper);
    plat::Pen solid{plat::PS_SOLID, 1, kLabelGrey};
    plat::Pen dashed{plat::PS_DASH, 1, kLabelGrey};
    for (const auto& line : layout.lines) {
        dc.SelectObject(line.dashed ? dashed : solid);
        dc.Polyline(line.points);
    }
    dc.SelectObject(solid);
    for (const auto& arc : layout.arcs) {
        const plat::Rect box{arc.centre.x - arc.radius, arc.centre.y - arc.radius, arc.centre.x + arc.radius,
                             arc.centre.y + arc.radius};
        // Device y grows downwards while the angles count with y up, so the sine is subtracted.
        const auto at = [&](double a) {
            return plat::Point{arc.centre.x + int(std::lround(arc.radius * std::cos(a))),
                               arc.centre.y - int(std::lround(arc.radius * std::sin(a)))};
        };
        dc.Arc(box, at(arc.from), at(arc.to));
    }
    GKT_DrawContext& context = mapper->get_draw_context();
    for (const auto& label : layout.labels) {
        context.draw_label(label.text, label.anchor.x, label.anchor.y, label.direction.x, label.direction.y,
                           label.offset, label.offset);
    }
    dc.RestoreDC(saved);
}

GKT_InputLabelLayout GKT_PolylineInput::layout_input_labels(plat::Dc& dc, GKT_ViewMapper* mapper) const {
    GKT_InputLabelLayout layout;
    if (mapper == nullptr) return layout;
    if (m_show_dimensions) {
        if (m_mode == kInputModeLine) {
            line_labels(dc, mapper, layout);
        } else {
            arc_labels(mapper, layout);
        }
    }
    if (m_show_coordinates && m_mode == kInputModeLine && get_vertex_count() > 0) {
        const DPoint a = get_vertex_point(get_last_index());
        const double d = mapper->get_draw_context().get_device_width(5);
        layout.labels.push_back({plat::format_c("(%s, %s)", FormatNumber(a.x, 3, true).c_str(),
                                                FormatNumber(a.y, 3, true).c_str()),
                                 mapper->world_to_device(a), {kDiagonal, kDiagonal}, d});
    }
    return layout;
}

void GKT_PolylineInput::line_labels(plat::Dc& dc, GKT_ViewMapper* mapper, GKT_InputLabelLayout& layout) const {
    if (get_vertex_count() < 2) return;
    const GKT_DrawContext& context = mapper->get_draw_context();
    const double w5 = context.get_device_width(5);
    const double w10 = context.get_device_width(10);
    const double w20 = context.get_device_width(20);
    const double number_width = dc.GetTextExtent(kWidestNumber).cx;

    const DPoint a = get_vertex_point(get_last_index());
    const DPoint b = get_vertex_point(get_last_index() - 1);
    const plat::Point da = mapper->world_to_device(a);
    const plat::Point db = mapper->world_to_device(b);
    const double device_len = device_distance(db, da);
    // A segment too short on screen to hold a number gets no dimension labels at all: this return
    // also skips the slope and the turn angle below.
    if (device_len < number_width) return;

    const DPoint ab{a.x - b.x, a.y - b.y};
    const DPoint u = unit(ab);
    const double length = std::hypot(ab.x, ab.y);
    layout.labels.push_back({"L = " + FormatNumber(length, 2, true) + unit_word(mapper),
                             mapper->world_to_device(mid(a, b)), label_normal(u), w5});

    // Slope against the horizontal.
    const double slope = u.x == 0.0 ? kPi / 2.0 : std::acos(std::min(1.0, std::fabs(u.x)));
    // The two length tests keep the radius within the segment. w20 / slope makes the arc at least
    // w20 long, and w10 + number_width leaves room for the text; the larger one wins. With w20 =
    // 20, slope = 0.5, w10 = 10 and number_width = 45 that is max(40, 55) = 55. A zero slope is
    // ruled out before the division.
    if (device_len >= w10 + number_width && device_len * slope >= w20 && slope > 0.0) {
        const double radius = std::max(w20 / slope, w10 + number_width);
        const double side = u.x < 0.0 ? -1.0 : 1.0;
        const int reach = int(std::lround(side * (radius + w5)));
        layout.lines.push_back({{db, plat::Point{db.x + reach, db.y}}, true});
        const double horizontal = u.x < 0.0 ? kPi : 0.0;
        // The loops below bring the turn above -kPi and up to kPi, so that its sign tells the
        // side. For u = (-0.6, 0.8) the horizontal is kPi and the turn about -0.93.
        double turn = VectorAngle(u, 1) - horizontal;
        while (turn > kPi) turn -= kTwoPi;
        while (turn <= -kPi) turn += kTwoPi;
        // Arcs are stored counter-clockwise, so a negative turn swaps the ends: the example runs
        // from about 2.21 to 3.14.
        const double from = turn >= 0.0 ? horizontal : horizontal + turn;
        const double to = turn >= 0.0 ? horizontal + turn : horizontal;
        layout.arcs.push_back({db, int(std::lround(radius)), from, to});
        const double bisector = horizontal + turn / 2.0;
        layout.labels.push_back({degrees_text(slope * 180.0 / kPi), db,
                                 {std::cos(bisector), std::sin(bisector)}, radius + w5});
    }

    // Turn angle at B.
    if (get_vertex_count() < 3) return;
    const DPoint c = get_vertex_point(get_last_index() - 2);
    const plat::Point dcp = mapper->world_to_device(c);
    const double device_len_c = device_distance(db, dcp);
    const double to_a = VectorAngle(ab, 1);
    const double to_c = VectorAngle(DPoint{c.x - b.x, c.y - b.y}, 1);
    double d = to_a - to_c;
    double m = (to_a + to_c) / 2.0;
    // d is the counter-clockwise angle from C's direction to A's, and a wrap moves the bisector by
    // half a turn. For directions of 30 degrees to A and 350 to C, d goes from -320 to 40 and m
    // from 190 to 370, which is 10 degrees and lies between them.
    if (d < 0.0) {
        d += kTwoPi;
        m += kPi;
    }
    const double shorter = std::min(device_len, device_len_c);
    if (device_len < w10 || device_len_c < w10 || shorter * d < w20 || d <= 0.0) return;
    const double radius = std::max(w20 / d, w10);
    layout.arcs.push_back({db, int(std::lround(radius)), to_c, to_c + d});
    double degrees = d * 180.0 / kPi;
    double bisector = m;
    // The label gives the smaller of the two angles at B and moves to the opposite side: 270
    // degrees is shown as 90.
    if (degrees > 180.0) {
        degrees = 360.0 - degrees;
        bisector += kPi;
    }
    layout.labels.push_back({degrees_text(degrees), db, {std::cos(bisector), std::sin(bisector)}, radius + w5});
}

void GKT_PolylineInput::arc_labels(GKT_ViewMapper* mapper, GKT_InputLabelLayout& layout) const {
    const int first = is_circle_input() ? 0 : m_arc_start;
    if (first < 0) return;
    const int count = get_vertex_count() - first;
    if (count < 3) return;
    const double w5 = mapper->get_draw_context().get_device_width(5);

    const DPoint start = get_vertex_point(first);
    // The circle is recovered from the generated vertices, so one path serves every construction.
    // With 21 vertices the offsets are 0, 7 and 14. The last vertex is left out because on a full
    // circle it falls on the first.
    const DPoint third = get_vertex_point(first + count / 3);
    const DPoint two_thirds = get_vertex_point(first + 2 * count / 3);
    const DPoint end = get_vertex_point(get_last_index());
    DPoint centre;
    double r = 0.0;
    if (!CircleFrom3Points(start.x, start.y, third.x, third.y, two_thirds.x, two_thirds.y, centre.x, centre.y, r)) {
        return;
    }
    const plat::Point dc_centre = mapper->world_to_device(centre);
    if (is_circle_input()) {
        layout.lines.push_back({{dc_centre, mapper->world_to_device(start)}, false});
    } else {
        layout.lines.push_back({{mapper->world_to_device(start), dc_centre, mapper->world_to_device(end)}, false});
    }
    // The negated form also rejects a NaN radius. The auxiliary lines are already in the layout at
    // this point and stay there.
    if (!(r > 1e-9)) return;

    layout.labels.push_back({plat::format_c("(%s, %s)", FormatNumber(centre.x, 3, true).c_str(),
                                            FormatNumber(centre.y, 3, true).c_str()),
                             dc_centre, {kDiagonal, -kDiagonal}, w5});
    const DPoint radial = unit(DPoint{start.x - centre.x, start.y - centre.y});
    layout.labels.push_back({plat::format_c("r = %s %s", FormatNumber(r, 2, true).c_str(), unit_word(mapper).c_str()),
                             mapper->world_to_device(mid(centre, start)), label_normal(radial), w5});

    if (is_circle_input() || count - 1 < 2) return;
    const int n = count;
    // An even count has no middle vertex: of 20, offsets 9 and 10 are averaged, while of 21,
    // offset 10 is taken.
    const DPoint middle = n % 2 == 1 ? get_vertex_point(first + n / 2)
                                     : mid(get_vertex_point(first + n / 2 - 1), get_vertex_point(first + n / 2));
    double sweep = 0.0;
    if (m_options.arc_construction == 2) {
        sweep = std::fabs(m_options.sweep);
    } else if (start.is_equal(end)) {
        sweep = 360.0;
    } else {
        const double chord = std::hypot(end.x - start.x, end.y - start.y);
        // In a half circle the chord passes through the centre, so the side test below would work
        // with a vector of almost no length and an unreliable sign. The case is settled here
        // instead.
        if (std::fabs(chord - 2.0 * r) <= 1e-9) {
            sweep = 180.0;
        } else {
            sweep = 2.0 * std::asin(std::min(1.0, chord / (2.0 * r))) * 180.0 / kPi;
            const DPoint chord_mid = mid(start, end);
            const double side = (middle.x - centre.x) * (chord_mid.x - centre.x) +
                                (middle.y - centre.y) * (chord_mid.y - centre.y);
            // One chord fits two arcs, and the arcsine gives the smaller. With r = 1 and a chord
            // of 1.414 that is 90 degrees; when the arc's middle lies across the centre from the
            // chord's midpoint, the dot product is negative and the sweep becomes 270.
            if (side < 0.0) sweep = 360.0 - sweep;
        }
    }
    layout.labels.push_back({plat::format_c("angle = %s\xC2\xB0", FormatNumber(sweep, 1, true).c_str()),
                             mapper->world_to_device(middle), unit(DPoint{middle.x - centre.x, middle.y - centre.y}),
                             w5});
}
