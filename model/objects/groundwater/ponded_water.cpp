/*
 * Turns the total heads of a finite-element mesh into closed polygons between the water level and
 * the ground, kept stage by stage, and hatches those of the view's stage. The rebuild methods take
 * outline node pairs either from the mesh or from a filtered walk of the element ring, and both
 * routes end in FillStage, which alone decides whether a pair gives a polygon. Drawing reads the
 * stored polygons and computes nothing, so a rebuild must follow a change of the mesh or its
 * conditions before the next draw.
 */
#include "model/objects/groundwater/ponded_water.h"

#include <algorithm>
#include <cstdint>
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

// Guards the indexing of the per-stage array. The cast to an unsigned index would turn a negative
// stage into a huge one, so the check comes first.
bool ValidStage(int stage) { return stage >= 0 && stage < kStageCount; }

}  // namespace

CEnt_PondedWater::CEnt_PondedWater() {
    set_type_code(kTypePondedWater);
    set_draw_order(kDrawOrder);
}

CEnt_PondedWater::~CEnt_PondedWater() = default;

CEnt_PondedWater* CEnt_PondedWater::Find(GKT_EntityManager& manager) {
    for (CEntity* e = manager.filter_list_first(kSlotPondedWater); e; e = manager.filter_list_next(kSlotPondedWater)) {
        // The first entity of the right type wins; the cast skips anything else held in the same
        // slot.
        if (auto* overlay = dynamic_cast<CEnt_PondedWater*>(e)) return overlay;
    }
    return nullptr;
}

const CEnt_PondedWater::PolygonList& CEnt_PondedWater::GetStage(int stage) const {
    // The result is a reference, so a stage out of range needs a list that outlives the call. This
    // shared empty one is never filled.
    static const PolygonList kNoPolygons;
    return ValidStage(stage) ? stages_[std::size_t(stage)] : kNoPolygons;
}

bool CEnt_PondedWater::RebuildStage(QXMesh* mesh, int stage, bool finite_element) {
    if (!ValidStage(stage)) return false;
    // Cleared before the test of the model kind, so a model that no longer uses finite elements,
    // or has lost its mesh, does not keep stale polygons.
    stages_[std::size_t(stage)].clear();
    if (!finite_element || mesh == nullptr) return false;
    std::vector<std::pair<int, int>> outline;
    mesh->CollectStageOutlineEdges(outline, stage, true);
    return FillStage(*mesh, stage, outline);
}

// Each pair is flushed on its own, so a polygon spans one outline edge. Nodes at (0, 5) and (10,
// 5), given in that order with head 8, yield (10, 8), (0, 8), (0, 5), (10, 5).
bool CEnt_PondedWater::FillStage(const QXMesh& mesh, int stage, const std::vector<std::pair<int, int>>& outline) {
    PolygonList& polygons = stages_[std::size_t(stage)];
    polygons.clear();
    Polygon surface, ground;
    // A polygon of the water level over the ground beneath it, when both
    // have the same points and at least two.
    auto flush = [&] {
        // Both lists grow together, so the size test that matters is the second: with only one end
        // under water a single point is left, and it is dropped.
        if (surface.size() == ground.size() && surface.size() >= 2) {
            Polygon polygon = surface;
            // The ground is appended backwards so that the ring runs out along the water and home
            // along the ground without crossing itself.
            polygon.insert(polygon.end(), ground.rbegin(), ground.rend());
            polygons.push_back(std::move(polygon));
        }
        surface.clear();
        ground.clear();
    };
    for (const auto& [first, second] : outline) {
        for (int end : {second, first}) {
            const CMeshNode* node = mesh.GetNode(end);
            // A copy of a node stands for its master.
            if (node != nullptr && node->duplicate && mesh.GetNode(node->master) != nullptr) {
                end = node->master;
                node = mesh.GetNode(end);
            }
            double x = 0.0, y = 0.0;
            const CGroundwaterBC bc = node != nullptr ? node->GetGroundwater(stage) : CGroundwaterBC{};
            // A head equal to the elevation counts as ponded. Where a level of 8 meets ground
            // rising from 5 to 8, the polygon narrows to a triangle at the waterline instead of
            // vanishing.
            if (bc.type == kGroundwaterTotalHead && mesh.GetNodeXY(end, x, y) && !(bc.value < y)) {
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

// A cheap scan that spares the outline walk when no stage can give a polygon. Its comparison has
// to agree with the one in FillStage, or stages with water would be left empty.
bool CEnt_PondedWater::AnyTotalHeadAboveGround(const QXMesh& mesh, int stage_count) {
    for (int i = 0; i < mesh.GetNodeCount(); ++i) {
        const CMeshNode* node = mesh.GetNode(i);
        if (node == nullptr || node->GetGroundwaterList() == nullptr) continue;
        for (int s = 0; s < stage_count; ++s) {
            const CGroundwaterBC bc = node->GetGroundwater(s);
            if (bc.type == kGroundwaterTotalHead && !(bc.value < node->y())) return true;
        }
    }
    return false;
}

void CEnt_PondedWater::RebuildStages(QXMesh* mesh, int stage_count, bool finite_element) {
    const int count = std::clamp(stage_count, 0, int(kStageCount));
    // Emptied ahead of the early returns below, so each of them leaves these stages without
    // polygons rather than with old ones.
    for (int s = 0; s < count; ++s) stages_[std::size_t(s)].clear();
    if (!finite_element || mesh == nullptr || count == 0) return;
    std::vector<std::vector<std::pair<int, int>>> outlines;
    if (mesh->GetJointElementCount() == 0) {
        // Without joints the nodes an element uses at a stage are its own.
        OutlinesThroughPondedNodes(*mesh, count, outlines);
    } else {
        // Only an outline node with a total head at or above it makes a
        // polygon; a copy's condition is its master's, a node of the mesh too.
        if (!AnyTotalHeadAboveGround(*mesh, count)) return;
        mesh->CollectStageOutlineEdges(outlines, 0, count, true);
    }
    // Outlines left empty by the filtered walk simply yield no polygons here.
    for (int s = 0; s < int(outlines.size()); ++s) FillStage(*mesh, s, outlines[std::size_t(s)]);
}

void CEnt_PondedWater::OutlinesThroughPondedNodes(const QXMesh& mesh, int stage_count,
                                                  std::vector<std::vector<std::pair<int, int>>>& outlines) {
    outlines.assign(std::size_t(stage_count), {});
    // The nodes that stand (themselves or as a copy's master) for a total
    // head at or above the ground in some stage: only an outline pair of two
    // of them makes a polygon, every other pair makes none.
    const auto stands_for = [&](int node) {
        // The same rule as in FillStage: a copy whose master is not in the mesh stands for itself.
        // If the two differed, this filter could drop pairs that FillStage would accept.
        const CMeshNode* n = mesh.GetNode(node);
        if (n != nullptr && n->duplicate && mesh.GetNode(n->master) != nullptr) return n->master;
        return node;
    };
    // One flag per node covers all the stages together, so the filter may let too much through but
    // not too little. Ends ponded in different stages, say 0 and 3, still pass, and FillStage then
    // rejects the pair in both.
    std::vector<std::uint8_t> ponded(std::size_t(std::max(mesh.GetNodeCount(), 0)), 0);
    bool any = false;
    for (int i = 0; i < mesh.GetNodeCount(); ++i) {
        const CMeshNode* node = mesh.GetNode(i);
        if (node == nullptr || node->GetGroundwaterList() == nullptr) continue;
        for (int s = 0; s < stage_count && !ponded[std::size_t(i)]; ++s) {
            const CGroundwaterBC bc = node->GetGroundwater(s);
            if (bc.type == kGroundwaterTotalHead && !(bc.value < node->y())) ponded[std::size_t(i)] = 1;
        }
        any = any || ponded[std::size_t(i)];
    }
    if (!any) return;
    const auto candidate = [&](int node) {
        const int master = node < 0 ? -1 : stands_for(node);
        return master >= 0 && master < int(ponded.size()) && ponded[std::size_t(master)] != 0;
    };
    // The outline pairs through those nodes, in the order the outline of
    // each stage has them: the ring's, each element's sides in turn.
    const bool quadratic = mesh.IsQuadratic();
    const CMeshElement* const head = mesh.GetFirstElement();
    if (head == nullptr) return;
    const CMeshElement* t = head;
    // The elements form a closed ring, so the walk ends on returning to the first one; an empty
    // ring has to be caught before it.
    do {
        if (!t->outside) {
            for (int k = 0; k < 3; ++k) {
                const int a = t->corners[std::size_t(k)], b = t->corners[std::size_t((k + 1) % 3)];
                const int m = quadratic ? t->midsides[std::size_t(k)] : -1;
                const bool ends = candidate(a) && candidate(b);
                // A side with a midside node is two halves, and either may carry water alone. With
                // the first corner and the midside ponded and the second corner dry, both halves
                // are passed on and FillStage keeps just the first.
                const bool halves = m >= 0 && candidate(m) && (candidate(a) || candidate(b));
                if (!(m >= 0 ? halves : ends)) continue;
                const CMeshEdge* edge = t->edges[std::size_t(k)];
                // The element across the side; a side without an edge record counts as having no
                // neighbour.
                const CMeshElement* other = edge == nullptr ? nullptr : edge->left == t ? edge->right : edge->left;
                for (int s = 0; s < stage_count; ++s) {
                    if (t->materials.Get(s) == 0) continue;
                    // A side is on the outline of a stage when this element has a material there
                    // and its neighbour has none. If the neighbour's material becomes 0 from stage
                    // 2, the side joins the outline from stage 2 on.
                    if (other != nullptr && !other->outside && other->materials.Get(s) != 0) continue;
                    std::vector<std::pair<int, int>>& out = outlines[std::size_t(s)];
                    if (m >= 0) {
                        out.emplace_back(a, m);
                        out.emplace_back(m, b);
                    } else {
                        out.emplace_back(a, b);
                    }
                }
            }
        }
        t = t->next;
    } while (t != head);
}

void CEnt_PondedWater::RebuildAllStages(QXMesh* mesh, int stage_count, bool finite_element) {
    const int count = std::clamp(stage_count, 0, int(kStageCount));
    RebuildStages(mesh, count, finite_element);
    // With six stages, 0 to 5 have just been rebuilt and 6 to 304 are emptied here, so stages
    // removed from the model leave nothing behind.
    for (int s = count; s < kStageCount; ++s) stages_[std::size_t(s)].clear();
}

void CEnt_PondedWater::draw(plat::Dc& dc, GKT_ViewMapper* mapper) {
    const CModelDisplayOptions* options = CModelDisplayOptions::Of(mapper);
    if (options == nullptr) return;
    // The overlay's own switch only selects which of two settings decides, so it can be set to
    // show even while switched off.
    if (!(options->ponded_water ? options->ponded_water_shown_when_on : options->ponded_water_shown_when_off)) return;
    const CProjectSettings* settings = CProjectSettings::Of(mapper);
    const int last = settings ? settings->analysis().GetStageCount() - 1 : kLastStage;
    // The inner clamp keeps the upper bound at 0 or more, since std::clamp is undefined when its
    // bounds are reversed. With six stages a current stage of 9 shows stage 5; with a stage count
    // of 0 stage 0 is used.
    const PolygonList& polygons = GetStage(std::clamp(options->current_stage, 0, std::clamp(last, 0, kLastStage)));
    if (polygons.empty()) return;

    const plat::Colour colour =
        mapper->map_colour(test_state_flag(kStateSelected) ? plat::rgb(255, 0, 0) : plat::rgb(0, 0, 255));
    GKT_DcState state(dc);
    dc.SetBkMode(plat::TRANSPARENT);
    // Without a pen only the hatch is painted, so neighbouring quadrilaterals show no borders
    // between them, and the transparent background keeps the model visible between the hatch
    // lines.
    dc.SelectObject(plat::stock_pen(plat::NULL_PEN));
    dc.SelectObject(plat::Brush::hatched(plat::HS_DIAGCROSS, colour));
    CPointList points;
    for (const Polygon& polygon : polygons) {
        points.remove_all();
        for (const DPoint& p : polygon) points.append(p);
        mapper->draw_polygon(points);
    }
}
