/*
 * Implements the polyline through which discharge is reported, together with the record that holds
 * a staged discharge for one of its vertices. Drawing, redraw area and tip text start from
 * CPolyLine and add end circles, a margin and a length. TransferKeyed saves and restores the ids
 * and vertices, but no discharges. The ids come from NumberDischargeSections, which has to run
 * before a save if they are to match the current sections and their segments.
 */
#include "model/objects/groundwater/discharge_section.h"

#include <algorithm>
#include <cstdint>

#include "framework/cad/drawing/entity_manager.h"
#include "framework/core/file_section.h"
#include "framework/core/units.h"
#include "framework/entities/dc_state.h"
#include "framework/entities/mark_pool.h"
#include "framework/entities/view_mapper.h"
#include "model/objects/settings/keyed_vertices.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/point_query_capability.h"
#include "plat/text.h"

namespace {

constexpr std::int32_t kDrawOrderDischargeSection = 2008;

}  // namespace

// A null source or one of another class fails the cast and leaves the discharge as it was.
void CSegVertData_Discharge::copy_from(const GKT_CObject* source) {
    const auto* s = dynamic_cast<const CSegVertData_Discharge*>(source);
    if (s && s != this) discharge = s->discharge;
}

CDischargeSection::CDischargeSection() {
    set_type_code(kTypeDischargeSection);
    set_extents_class(kExtentsXY2);
    set_draw_order(kDrawOrderDischargeSection);
    enable_grips(true);
    set_line_colour(plat::rgb(0, 128, 0));
    set_highlight_colour(plat::rgb(255, 0, 0));
    set_vertex_colour(0);
    set_line_width(2);
    set_marks_drawn_apart(true);
    // create_vertex_data tests for this same channel number, so the two must stay in step.
    init_data_channel(kDischargeChannel, kDischargeChannelKind, false);
}

CDischargeSection::~CDischargeSection() = default;

std::string CDischargeSection::get_type_name(bool plural) const {
    return plural ? "Discharge sections" : "Discharge section";
}

void CDischargeSection::get_redraw_rect(plat::Rect& rect, GKT_ViewMapper* mapper, plat::Wnd* window) const {
    CPolyLine::get_redraw_rect(rect, mapper, window);
    // Leaves room for the circles that draw puts around the end vertices, which reach beyond the
    // line itself.
    rect.left -= 150;
    rect.top -= 150;
    rect.right += 150;
    rect.bottom += 150;
}

void CDischargeSection::draw(plat::Dc& dc, GKT_ViewMapper* mapper) {
    CPolyLine::draw(dc, mapper);
    if (!mapper || get_vertex_count() == 0) return;
    GKT_DcState state(dc);
    // Adding 0.5 before the cut to int rounds to the nearest pixel: 8 pixels at a symbol scale of
    // 1.2 is 9.6 and gives 10.
    const int r = int(mapper->scale_to_device(dc, 4) * mapper->get_symbol_scale() + 0.5);
    const bool selected = test_state_flag(kStateSelected);
    dc.SelectObject(plat::Brush::solid(plat::rgb(255, 255, 255)));
    const int ends[2] = {0, get_last_index()};
    // With a single vertex both ends are index 0, so one circle is drawn instead of two on the
    // same spot.
    for (int k = 0; k < (ends[1] == 0 ? 1 : 2); ++k) {
        const int i = ends[k];
        // An end is highlighted with the whole section or when just its own vertex is selected.
        const bool high = selected || is_vertex_selected(i);
        dc.SelectObject(plat::Pen{high ? get_highlight_style() : get_line_style(), 1,
                                  mapper->map_colour(high ? get_highlight_colour() : get_line_colour())});
        const plat::Point p = mapper->world_to_device(get_vertex_point(i));
        // The box is 2r + 1 wide, which leaves r pixels on each side of the vertex's own pixel.
        dc.Ellipse(p.x - r, p.y - r, p.x + r + 1, p.y + r + 1);
    }
}

void CDischargeSection::get_data_tip_text(const DPoint& point, int option, GKT_ViewMapper* mapper,
                                          std::string& text) const {
    CPolyLine::get_data_tip_text(point, option, mapper, text);
    if (!text.empty() || !mapper) return;
    text = get_type_name(false);
    if (mapper->get_label_mode() != kDataTipMax) return;
    const GKT_Units* units = mapper->get_units();
    // "Total" appears from three vertices on, when the length sums more than one segment. Without
    // units the label after the number is empty.
    text += plat::format_c("\n%sLength %.3f %s", get_vertex_count() > 2 ? "Total " : "", get_length(false),
                           units ? units->length_label(kUnitWord).c_str() : "");
}

bool CDischargeSection::query_capability(const CEntityCapabilityRequest*, GKT_ViewMapper*, int capability_id) const {
    // No view menu of its own.
    return PointQueryCapability(*this, capability_id, false).value_or(false);
}

void CDischargeSection::copy_from(const CEntity* source) {
    CPolyLine::copy_from(source);
    const auto* s = dynamic_cast<const CDischargeSection*>(source);
    // A polyline of another kind still passes on its base part; only the ids need a discharge
    // section as source.
    if (!s || s == this) return;
    interpreter_id_ = s->interpreter_id_;
    first_discharge_id_ = s->first_discharge_id_;
}

bool CDischargeSection::create_vertex_data(int channel, int vertex, CVertexDataItem& item) {
    if (channel == kDischargeChannel) {
        item.holder().create(&CSegVertData_Discharge::class_info);
        return true;
    }
    return CPolyLine::create_vertex_data(channel, vertex, item);
}

void CDischargeSection::TransferKeyed(GKT_FileSection& section) {
    if (!section.is_reading()) {
        int id = interpreter_id_, first = first_discharge_id_;
        section.exchange_int("interpreter id", id, true);
        section.exchange_int("first discharge id", first, false);
        CPointList vertices;
        get_vertex_list(vertices);
        section.exchange_point_array("vertices", vertices, true);
        return;
    }
    // Read everything before changing anything: a damaged record changes nothing.
    int id = -1;
    if (!section.exchange_int("interpreter id", id, true)) section.throw_error("missing \"interpreter id\"");
    // The default when the optional key is missing: a record with interpreter id 3 alone gives a
    // first discharge id of 3.
    int first = id;
    section.exchange_int("first discharge id", first, false);
    // The last read from the record, asking for at least two vertices. The members are assigned
    // only after it has succeeded.
    const CPointList vertices = ReadKeyedVertices(section, 2, SIZE_MAX, "a discharge section");
    interpreter_id_ = id;
    first_discharge_id_ = first;
    set_vertex_list(vertices);
}

// Sections with 3, 2 and 4 vertices get interpreter ids 0, 1 and 2, and first discharge ids 0, 2
// and 3.
void NumberDischargeSections(GKT_EntityManager& manager) {
    CEntityMark mark;
    manager.clear_mark(mark.get_id());
    manager.mark_all_of_kind(kTypeDischargeSection, mark.get_id());
    int first = 0, number = 0;
    for (CEntity* e = manager.first_marked(mark.get_id()); e; e = manager.next_marked(mark.get_id())) {
        auto* section = dynamic_cast<CDischargeSection*>(e);
        if (!section) continue;
        section->SetInterpreterId(number++);
        section->SetFirstDischargeId(first);
        // An empty section would otherwise count as -1 segments and pull the next section's first
        // id back onto one already used.
        first += std::max(section->get_vertex_count() - 1, 0);
    }
}
