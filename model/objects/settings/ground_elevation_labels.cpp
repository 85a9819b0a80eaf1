/*
 * Builds the list of ground elevations that a gravity field stress refers to and draws each as a
 * labelled dash-dot line across the view. ElevationLines does the collecting from the settings
 * alone, without a device context, and draw passes its results one by one to DrawElevationLine.
 * The list is rebuilt on every paint, so edited elevations or material names appear with the next
 * redraw.
 */
#include "model/objects/settings/ground_elevation_labels.h"

#include "framework/cad/drawing/entity_manager.h"
#include "framework/core/formatting.h"
#include "framework/core/units.h"
#include "framework/entities/dc_state.h"
#include "framework/entities/view_mapper.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/project_settings.h"
#include "plat/window.h"

namespace {

constexpr std::int32_t kDrawOrderGroundElevation = 2014;
constexpr plat::Colour kLineColour = 0xC0C0C0;

std::string ElevationText(double elevation, const std::string& unit) {
    return "Ground Elevation : " + FormatNumber(elevation, -1, false) + " " + unit;
}

}  // namespace

CEnt_GroundElevation::CEnt_GroundElevation(GKT_EntityManager& manager) : manager_(manager) {
    set_type_code(kTypeGroundElevationLabels);
    set_draw_order(kDrawOrderGroundElevation);
    set_extents_class(kExtentsNone);
    // Looked up once and kept, so settings added to the manager afterwards are not noticed. With a
    // null pointer nothing is drawn.
    settings_ = CProjectSettings::Find(manager_);
    font_.face = "Arial";
    font_.height = 14;
    font_.weight = plat::FW_NORMAL;
}

CEnt_GroundElevation::~CEnt_GroundElevation() = default;

std::vector<CEnt_GroundElevation::Line> CEnt_GroundElevation::ElevationLines(const CProjectSettings* settings,
                                                                             const std::string& length_unit) {
    std::vector<Line> lines;
    // The model's switch also suppresses the lines of materials that have elevations of their own.
    if (!settings || settings->loading().gravity.use_actual_ground_surface) return lines;
    const double model = settings->loading().gravity.ground_elevation;
    // The model's line comes first and takes no part in the grouping, so a material at the same
    // elevation still gets its own entry.
    lines.push_back({model, ElevationText(model, length_unit)});
    // Materials at one elevation share a line, in the order the elevations appear.
    struct Entry {
        double elevation;
        std::vector<std::string> names;
    };
    // With A at 10, B at 5 and C at 10, two lines result: one ending in "for A, C", then one
    // ending in "for B". A vector with a linear search keeps that order of first appearance, which
    // a sorted map would lose.
    std::vector<Entry> entries;
    for (const CMaterialProperties& m : settings->model_data().materials) {
        if (!m.HasCustomFieldStress()) continue;
        const double z = m.own_gravity.ground_elevation;
        Entry* found = nullptr;
        for (Entry& e : entries) {
            // Exact comparison: elevations that differ only in the last digits get separate lines.
            if (e.elevation == z) {
                found = &e;
                break;
            }
        }
        if (!found) {
            entries.push_back({z, {}});
            // Taken after the push, which may move the entries; the pointer is used only within
            // this pass of the loop.
            found = &entries.back();
        }
        found->names.push_back(m.name);
    }
    for (const Entry& e : entries) {
        std::string text = ElevationText(e.elevation, length_unit) + " for";
        for (std::size_t i = 0; i < e.names.size(); ++i) {
            if (i > 0) text += ",";
            text += " " + e.names[i];
        }
        lines.push_back({e.elevation, text});
    }
    return lines;
}

void CEnt_GroundElevation::draw(plat::Dc& dc, GKT_ViewMapper* mapper) {
    if (!mapper) return;
    const GKT_Units* units = mapper->get_units();
    // Without units the label ends after the number and a space.
    const std::string unit = units ? units->length_label(kUnitSymbol) : std::string();
    for (const Line& line : ElevationLines(settings_, unit)) DrawElevationLine(dc, *mapper, line.elevation, line.text);
}

void CEnt_GroundElevation::DrawElevationLine(plat::Dc& dc, GKT_ViewMapper& mapper, double elevation,
                                             std::string_view text) {
    int left = 0, right = 0;
    // A printed line spans the page area given by the mapper; on screen it spans the window's
    // client area, or the mapper's device rectangle when there is no window.
    if (dc.IsPrinting()) {
        left = mapper.get_device_origin().x;
        right = left + mapper.get_device_size().cx;
    } else {
        const plat::Rect client = mapper.get_window() ? mapper.get_window()->GetClientRect() : mapper.get_device_rect();
        left = client.left;
        right = client.right;
    }
    // The line is horizontal on the device, so only the y of the mapped point matters.
    const int y = mapper.world_to_device(0.0, elevation).y;
    // Declared ahead of the first change to the context, since nothing below puts back the old
    // pen, font or colours by hand.
    GKT_DcState state(dc);
    dc.SetBkMode(plat::TRANSPARENT);
    dc.SelectObject(plat::Pen{plat::PS_DASHDOT, 1, kLineColour});
    dc.MoveTo(left, y);
    dc.LineTo(right, y);
    if (dc.IsPrinting()) {
        // Paper gets black text in a font made for the printer's context; the screen uses font_
        // and the grey of the line.
        dc.SelectObject(plat::point_font(100, font_.face, dc));
        dc.SetTextColor(0);
    } else {
        dc.SelectObject(font_);
        dc.SetTextColor(kLineColour);
    }
    dc.SetTextAlign(plat::TA_LEFT | plat::TA_TOP);
    // The label starts 0.3 inch and 5 pixels in from the left, with its top 5 pixels below the
    // line.
    const int x = left + GKT_ViewMapper::inches_to_pixels(&dc, 0.3, 0.3).cx + 5;
    dc.TextOut(x, y + 5, text);
}
