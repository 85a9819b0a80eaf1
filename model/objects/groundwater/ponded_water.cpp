#include "model/objects/groundwater/ponded_water.h"

#include <algorithm>
#include <utility>

#include "framework/cad/drawing/entity_manager.h"
#include "framework/core/point_list.h"
#include "framework/entities/dc_state.h"
#include "framework/entities/view_mapper.h"
#include "mesh/generator/mesh.h"
#include "model/objects/settings/display_options.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/project_settings.h"
#include "plat/gdi.h"

namespace {

bool ValidStage(int stage) { return stage >= 0 && stage < kStageCount; }

}  // namespace

CEnt_PondedWater::CEnt_PondedWater() {
    set_type_code(kTypePondedWater);
    set_draw_order(kDrawOrder);
}

CEnt_PondedWater::~CEnt_PondedWater() = default;

CEnt_PondedWater* CEnt_PondedWater::Find(GKT_EntityManager& manager) {
    for (CEntity* e = manager.filter_list_first(kSlotPondedWater); e; e = manager.filter_list_next(kSlotPondedWater)) {
        if (auto* overlay = dynamic_cast<CEnt_PondedWater*>(e)) return overlay;
    }
    return nullptr;
}

const CEnt_PondedWater::PolygonList& CEnt_PondedWater::GetStage(int stage) const {
    static const PolygonList kNoPolygons;
    return ValidStage(stage) ? stages_[std::size_t(stage)] : kNoPolygons;
}

bool CEnt_PondedWater::RebuildStage(QXMesh* mesh, int stage, bool finite_element) {
    if (!ValidStage(stage)) return false;
    PolygonList& polygons = stages_[std::size_t(stage)];
    polygons.clear();
    if (!finite_element || mesh == nullptr) return false;

    std::vector<std::pair<int, int>> outline;
    mesh->CollectStageOutlineEdges(outline, stage, true);
    Polygon surface, ground;
    // A polygon of the water level over the ground beneath it, when both
    // have the same points and at least two.
    auto flush = [&] {
        if (surface.size() == ground.size() && surface.size() >= 2) {
            Polygon polygon = surface;
            polygon.insert(polygon.end(), ground.rbegin(), ground.rend());
            polygons.push_back(std::move(polygon));
        }
        surface.clear();
        ground.clear();
    };
    for (const auto& [first, second] : outline) {
        for (int end : {second, first}) {
            const CMeshNode* node = mesh->GetNode(end);
            // A copy of a node stands for its master.
            if (node != nullptr && node->duplicate && mesh->GetNode(node->master) != nullptr) {
                end = node->master;
                node = mesh->GetNode(end);
            }
            double x = 0.0, y = 0.0;
            const CGroundwaterBC bc = node != nullptr ? node->GetGroundwater(stage) : CGroundwaterBC{};
            if (bc.type == kGroundwaterTotalHead && mesh->GetNodeXY(end, x, y) && !(bc.value < y)) {
                surface.push_back({x, bc.value});
                ground.push_back({x, y});
            } else {
                flush();
            }
        }
        flush();
    }
    return !polygons.empty();
}

void CEnt_PondedWater::RebuildAllStages(QXMesh* mesh, int stage_count, bool finite_element) {
    const int count = std::clamp(stage_count, 0, int(kStageCount));
    for (int s = 0; s < kStageCount; ++s) RebuildStage(mesh, s, finite_element && s < count);
}

void CEnt_PondedWater::draw(plat::Dc& dc, GKT_ViewMapper* mapper) {
    const CModelDisplayOptions* options = CModelDisplayOptions::Of(mapper);
    if (options == nullptr) return;
    if (!(options->ponded_water ? options->ponded_water_shown_when_on : options->ponded_water_shown_when_off)) return;
    const CProjectSettings* settings = CProjectSettings::Of(mapper);
    const int last = settings ? settings->analysis().GetStageCount() - 1 : kLastStage;
    const PolygonList& polygons = GetStage(std::clamp(options->current_stage, 0, std::clamp(last, 0, kLastStage)));
    if (polygons.empty()) return;

    const plat::Colour colour =
        mapper->map_colour(test_state_flag(kStateSelected) ? plat::rgb(255, 0, 0) : plat::rgb(0, 0, 255));
    GKT_DcState state(dc);
    dc.SetBkMode(plat::TRANSPARENT);
    dc.SelectObject(plat::stock_pen(plat::NULL_PEN));
    dc.SelectObject(plat::Brush::hatched(plat::HS_DIAGCROSS, colour));
    CPointList points;
    for (const Polygon& polygon : polygons) {
        points.remove_all();
        for (const DPoint& p : polygon) points.append(p);
        mapper->draw_polygon(points);
    }
}
