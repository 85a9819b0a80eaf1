#include "model/objects/settings/ssr_search_area.h"

#include <algorithm>
#include <vector>

#include "framework/cad/drawing/entity_manager.h"
#include "framework/core/formatting.h"
#include "framework/core/geometry.h"
#include "framework/entities/dc_state.h"
#include "framework/entities/mark_pool.h"
#include "framework/entities/view_mapper.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/point_query_capability.h"
#include "model/objects/settings/project_settings.h"

namespace {

constexpr std::int32_t kDrawOrderSSRSearchArea = 2012;
constexpr int kPickHalfSize = 6;

int FirstSelected(const CPolyLine& line) {
    for (int i = 0; i < line.get_vertex_count(); ++i) {
        if (line.is_vertex_selected(i)) return i;
    }
    return -1;
}

void KeepOnlySelected(CPolyLine& line, int keep) {
    for (int i = 0; i < line.get_vertex_count(); ++i) {
        if (i != keep && line.is_vertex_selected(i)) line.set_vertex_flags(i, 0, line.get_vertex(i).marked);
    }
}

}  // namespace

CEnt_SSRzone::CEnt_SSRzone() {
    set_type_code(kTypeSSRSearchArea);
    set_line_colour(plat::rgb(128, 128, 128));
    set_line_width(1);
    set_line_style(1);
    set_highlight_colour(plat::rgb(255, 0, 0));
    set_highlight_style(1);
    set_closed(true);
    set_draw_order(kDrawOrderSSRSearchArea);
    enable_grips(true);
}

CEnt_SSRzone::~CEnt_SSRzone() = default;

std::string CEnt_SSRzone::get_type_name(bool plural) const { return plural ? "SSR Search Areas" : "SSR Search Area"; }

bool CEnt_SSRzone::query_capability(const CEntityCapabilityRequest*, GKT_ViewMapper* mapper, int capability_id) const {
    if (!mapper) return false;
    const plat::Point p = mapper->get_last_mouse();
    if (p.x == GKT_ViewMapper::kNoMouse || p.y == GKT_ViewMapper::kNoMouse) return false;
    const DPoint a = mapper->device_to_world(p.x - kPickHalfSize, p.y - kPickHalfSize);
    const DPoint b = mapper->device_to_world(p.x + kPickHalfSize, p.y + kPickHalfSize);
    if (!intersects_window(std::max(a.y, b.y), std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), mapper,
                           nullptr))
        return false;
    return PointQueryCapability(*this, capability_id, get_context_menu_id() != 0).value_or(false);
}

void CEnt_SSRzone::get_data_tip_text(const DPoint&, int, GKT_ViewMapper* mapper, std::string& text) const {
    text = get_type_name(false);
    if (!mapper || mapper->get_label_mode() != kDataTipMax) return;
    const int decimals = std::clamp(mapper->label_style().decimals, 0, 15);
    text += "\nExtents: [" + FormatNumber(get_left(), decimals, true) + ", " + FormatNumber(get_top(), decimals, true) +
            "]  -  [" + FormatNumber(get_right(), decimals, true) + ", " + FormatNumber(get_bottom(), decimals, true) +
            "]";
}

bool CEnt_SSRzone::select_vertices_in_window(int, double top, double left, double bottom, double right) {
    const int before = FirstSelected(*this);
    KeepOnlySelected(*this, before);
    if (!CPolyLine::select_vertices_in_window(kOpToggle, top, left, bottom, right)) return false;
    if (before >= 0 && is_vertex_selected(before)) set_vertex_flags(before, 0, get_vertex(before).marked);
    KeepOnlySelected(*this, FirstSelected(*this));
    return true;
}

bool CEnt_SSRzone::move_selected_vertices(double dx, double dy) {
    if (!CPolyLine::move_selected_vertices(dx, dy)) return false;
    const int k = FirstSelected(*this);
    // The opposite corner is two places on: only a four-corner area is a
    // rectangle to rebuild; anything else is moved as a polyline and kept.
    if (k < 0 || get_vertex_count() != 4) return true;
    const DPoint moved = get_vertex_point(k);
    const DPoint opposite = get_vertex_point(k > 1 ? k - 2 : k + 2);
    const double xlo = std::min(moved.x, opposite.x), xhi = std::max(moved.x, opposite.x);
    const double ylo = std::min(moved.y, opposite.y), yhi = std::max(moved.y, opposite.y);
    remove_all_vertices();
    append_point(xlo, ylo);
    append_point(xhi, ylo);
    append_point(xhi, yhi);
    append_point(xlo, yhi);
    for (int i = 0; i < 4; ++i) {
        if (PointsCoincide(get_vertex_point(i), moved, -1.0)) {
            set_vertex_flags(i, 1, 0);
            break;
        }
    }
    return true;
}

void CEnt_SSRzone::draw(plat::Dc& dc, GKT_ViewMapper* mapper) {
    CPolyLine::draw(dc, mapper);
    if (!mapper || get_vertex_count() == 0) return;
    const int size = LabelFontSize(mapper->get_symbol_scale());
    if (size < 50) return;
    GKT_DcState state(dc);
    dc.SelectObject(plat::point_font(size, "Arial", dc));
    dc.SetTextColor(test_state_flag(kStateSelected) ? get_highlight_colour() : mapper->map_colour(get_line_colour()));
    dc.SetBkMode(plat::TRANSPARENT);
    const std::string text = get_type_name(false);
    const plat::Size extent = dc.GetTextExtent(text);
    const plat::Point corner = mapper->world_to_device(get_left(), get_top());
    plat::Rect rect{corner.x, corner.y - extent.cy, corner.x + extent.cx, corner.y};
    dc.DrawText(text, rect, plat::DT_NOCLIP | plat::DT_SINGLELINE | plat::DT_LEFT | plat::DT_TOP);
}

void RebuildSSRSearchArea(GKT_EntityManager& manager, const CProjectSettings* settings) {
    std::vector<CEntity*> old;
    for (CEntity* e : manager.entities()) {
        if (e->get_type_code() == kTypeSSRSearchArea) old.push_back(e);
    }
    for (CEntity* e : old) {
        manager.remove_entity(e, true);
    }
    if (!settings) return;
    const CAnalysisSettings& analysis = settings->analysis();
    if (!analysis.IsStrengthReduction() || !analysis.HasSearchArea()) return;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    analysis.GetSearchArea(x1, y1, x2, y2);
    if (!(x1 < x2 && y1 < y2)) return;
    auto* area = new CEnt_SSRzone;
    area->append_point(x1, y1);
    area->append_point(x2, y1);
    area->append_point(x2, y2);
    area->append_point(x1, y2);
    manager.add_entity(area, false);
}
