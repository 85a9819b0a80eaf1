#include "app/view/mode_pick_filter.h"

#include <algorithm>
#include <array>

#include "app/interface_view.h"
#include "app/quarvel_doc.h"
#include "framework/cad/document/cad_doc.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/entities/entity.h"
#include "framework/entities/entity_filter.h"

namespace {

using Mode = InteractiveMode;

// The filter of each mode code; the modes not listed pick nothing.
constexpr std::array<int, kInteractiveModeCount> MakeModeFilters() {
    std::array<int, kInteractiveModeCount> filters{};
    filters.fill(kNoPickFilter);
    for (const Mode mode : {Mode::AddBoltPattern, Mode::StretchBolts, Mode::AddTriangularLoad, Mode::DeleteVertices,
                            Mode::MoveBoltEnds, Mode::MoveVertices, Mode::MoveDischargeVertices, Mode::MoveSSRCorner,
                            Mode::RestrainByVertices, Mode::DisplaceByVertices, Mode::GroundwaterByVertices,
                            Mode::LinearTotalHead})
        filters[int(mode)] = kVertexFilter;
    for (const Mode mode :
         {Mode::SetBoltProperty, Mode::RemoveBoltsAtStage, Mode::InstallBoltsAtStage, Mode::SetJointProperty,
          Mode::InstallJointAtStage, Mode::SetStructuralProperty, Mode::InstallStructuralAtStage,
          Mode::ReverseStructural, Mode::AddVertices, Mode::DeleteBoundaries, Mode::DeleteBolts,
          Mode::DeleteDischargeSections, Mode::MoveBoundaries, Mode::CopyBoundaries, Mode::Rotate, Mode::Scale,
          Mode::EditCoordinates, Mode::ConvertBoundary})
        filters[int(mode)] = kWholeObjectFilter;
    for (const Mode mode :
         {Mode::AddUniformLoad, Mode::AddPondedWaterLoad, Mode::AddLiner, Mode::DeleteLiner, Mode::SetLinerProperty,
          Mode::ReverseLiner, Mode::RemoveLinerAtStage, Mode::InstallLinerAtStage, Mode::SetJointSegmentProperty,
          Mode::SetStructuralSegmentProperty, Mode::CustomDiscretize, Mode::MapFourSided, Mode::MapThreeSided,
          Mode::RestrainBySegments, Mode::DisplaceBySegments, Mode::GroundwaterBySegments})
        filters[int(mode)] = kSegmentFilter;
    for (const Mode mode : {Mode::DeleteDistributedLoad, Mode::EditDistributedLoad}) filters[int(mode)] = kDataFilter;
    return filters;
}
constexpr std::array<int, kInteractiveModeCount> kModeFilters = MakeModeFilters();

}  // namespace

int GetModePickFilter(InteractiveMode mode) {
    const int code = static_cast<int>(mode);
    return code >= 0 && code < kInteractiveModeCount ? kModeFilters[code] : kNoPickFilter;
}

CEntityFilter* GetModePickFilter(CInterfaceView& view, InteractiveMode mode) {
    const int filter = GetModePickFilter(mode);
    return filter == kNoPickFilter ? nullptr : &view.filters()[filter];
}

void FilterSelection(CInterfaceView& view, InteractiveMode mode, const std::vector<int>& kinds) {
    CEntityFilter* filter = GetModePickFilter(view, mode);
    if (!filter) return;
    filter->clear();
    // A pick phase picks many objects; a mode that wants one at a time
    // switches the filter on after it starts.
    filter->set_enabled(false);
    for (const int kind : kinds) filter->add_type(kind);
    GKT_Doc* doc = view.get_cad_document();
    if (!doc) return;
    GKT_EntityManager& manager = doc->get_entity_manager();
    std::vector<int> dropped;
    for (const int kind : CQuarvelDoc::GetPickableKinds(mode))
        if (!filter->has_type(kind)) dropped.push_back(kind);
    if (dropped.empty()) return;
    const int sort = filter->get_mode();
    if (sort != kFilterWholeEntities) {
        for (const int kind : dropped) manager.clear_vertex_flag(sort, kAnyDrawOrder, kind, kAnyGroup);
        return;
    }
    for (CEntity* entity : manager.entities())
        if (entity->test_state_flag(kStateSelected) &&
            std::find(dropped.begin(), dropped.end(), entity->get_type_code()) != dropped.end())
            manager.apply_mark_to_entity(entity, kOpClear, kStateSelected);
}
