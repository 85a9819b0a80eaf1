// What a change of the model-wide settings does to the model beside the
// settings themselves: the stage-dependent records, the objects the new
// settings exclude, the unit system of new models.
#include "app/quarvel_doc.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/product_app.h"
#include "framework/cad/drawing/entity_kind_set.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/cad/view/app_services.h"
#include "framework/core/registry.h"
#include "framework/core/units.h"
#include "model/objects/groundwater/water_pressure_grid.h"
#include "model/objects/loads/bolt.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/stage_slots.h"

namespace {

constexpr const char kUnitSystemValue[] = "UnitSystem";

// The kinds a settings change may remove; any other code is left alone.
bool IsExcludableKind(int kind) {
    return kind == kTypeStructuralInterface || kind == kTypeJoint || kind == kTypeBolt ||
           kind == CEnt_WaterPressureGrid::kTypeCode || kind == kTypePiezometricLine;
}

}  // namespace

void CQuarvelDoc::ApplyStageCountChange(int old_count) {
    if (!settings_) return;
    const int count = settings_->analysis().GetStageCount();
    CLoadingSettings& loading = settings_->loading();
    loading.SetSeismicStage(std::min(loading.GetSeismicStage(), count));
    // A bolt removed at the old count is one that stays to the end.
    CEntityKindSet bolts(get_entity_manager());
    bolts.AddKind(kTypeBolt);
    for (CEntity* e : bolts.entities())
        if (auto* bolt = dynamic_cast<CSupport_Bolts*>(e); bolt && bolt->GetRemoveStage() == old_count)
            bolt->SetRemoveStage(count);
    std::vector<int> resets = settings_->analysis().GetDisplacementResetStages();
    std::erase_if(resets, [count](int stage) { return stage > count; });
    settings_->analysis().SetDisplacementResetStages(std::move(resets));
}

void CQuarvelDoc::ClearStageMarksFrom(int first_stage) {
    if (!settings_) return;
    const std::size_t first = std::size_t(std::clamp(first_stage, 0, kStageSlotCount));
    CModelData& tables = settings_->model_data();
    for (CMaterialProperties& material : tables.materials)
        for (std::size_t s = first; s < std::size_t(kStageSlotCount); ++s) {
            material.stage_factors[s].marked = 0;
            material.hydraulic_stage_factors[s].active = 0;
        }
    for (CJointProperties& joint : tables.joints)
        for (std::size_t s = first; s < std::size_t(kStageSlotCount); ++s) joint.stage_factors[s].defined = 0;
    for (CLinerProperties& liner : tables.liners)
        for (std::size_t s = first; s < std::size_t(kStageSlotCount); ++s) liner.stage_factors[s].marked = 0;
}

void CQuarvelDoc::RemoveExcludedKinds(const std::vector<int>& kinds) {
    const auto listed = [&kinds](int kind) { return std::find(kinds.begin(), kinds.end(), kind) != kinds.end(); };
    if (listed(kTypeJoint) || listed(kTypeStructuralInterface)) {
        change_flags_.MarkGeometryEdited();
        if (stage_mesh_ || (settings_ && settings_->IsDiscretized())) ResetMeshAndDiscretization(false, false);
    }
    if (listed(kTypePiezometricLine)) change_flags_.piezoNumbers = 1;
    CEntityKindSet doomed(get_entity_manager());
    bool any = false;
    for (const int kind : kinds)
        if (IsExcludableKind(kind)) {
            doomed.AddKind(kind);
            any = true;
        }
    if (any) get_entity_manager().delete_marked(doomed.get_mark(), true);
}

void CQuarvelDoc::StoreUnitSystemForNewModels() {
    const plat::RegistryStore* store = services().store;
    if (!store || !app_) return;
    GKT_Registry registry(*store);
    if (!registry.open_key(app_->get_registry_key(GKT_KEY_ROOT) + kUnitSystemValue, true, plat::KEY_ALL_ACCESS))
        return;
    std::string name;
    get_units().exchange_system_name(true, name);
    registry.write_string(kUnitSystemValue, name);
}
