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
#include "mesh/generator/liner_element.h"
#include "mesh/generator/spring_record.h"
#include "model/meshes/material_mesh.h"
#include "model/meshes/stage_mesh.h"
#include "model/objects/boundaries/bound_joint.h"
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

namespace {

// Whether the liner is present at some stage of [from, to).
bool PresentIn(const CMeshLinerElement& liner, int from, int to) {
    for (int s = std::max(from, 0); s < to && s < kStageCount; ++s)
        if (liner.IsPresentAt(s)) return true;
    return false;
}

// Whether the liner is absent at some stage of [from, to).
bool AbsentIn(const CMeshLinerElement& liner, int from, int to) {
    for (int s = std::max(from, 0); s < to && s < kStageCount; ++s)
        if (!liner.IsPresentAt(s)) return true;
    return false;
}

// The liner is seen at a stage below count only from after it.
bool InstalledAfter(const CMeshLinerElement& liner, int count, int old_count) {
    return !PresentIn(liner, 0, count) && PresentIn(liner, count, old_count);
}

bool RemovedAfter(const CMeshLinerElement& liner, int count, int old_count) {
    return liner.IsPresentAt(count - 1) && AbsentIn(liner, count, old_count);
}

}  // namespace

CQuarvelDoc::SupportsBeyondStages CQuarvelDoc::FindSupportsBeyondStages(int count, int old_count) {
    SupportsBeyondStages found;
    if (count < 1 || count >= old_count) return found;
    CEntityKindSet bolts(get_entity_manager());
    bolts.AddKind(kTypeBolt);
    for (CEntity* e : bolts.entities()) {
        const auto* bolt = dynamic_cast<CSupport_Bolts*>(e);
        if (!bolt) continue;
        if (bolt->GetInstallStage() >= count)
            ++found.bolts_installed;
        else if (bolt->GetRemoveStage() >= count && bolt->GetRemoveStage() < old_count)
            ++found.bolts_removed;
    }
    CEntityKindSet joints(get_entity_manager());
    joints.AddKind(kTypeJoint);
    joints.AddKind(kTypeStructuralInterface);
    for (CEntity* e : joints.entities())
        if (const auto* joint = dynamic_cast<CBound_Joint*>(e); joint && joint->GetInstallStage() >= count)
            ++found.joints_installed;
    if (!stage_mesh_) return found;
    for (int i = 0; i < stage_mesh_->GetLinerElementCount(); ++i) {
        const CMeshLinerElement* liner = stage_mesh_->GetLinerElement(i);
        if (!liner || liner->added) continue;
        if (InstalledAfter(*liner, count, old_count))
            ++found.liners_installed;
        else if (RemovedAfter(*liner, count, old_count))
            ++found.liners_removed;
    }
    for (int i = 0; i < stage_mesh_->GetSpringCount(); ++i) {
        const int install = stage_mesh_->GetSpringInstallStage(i);
        const int remove = stage_mesh_->GetSpringRemoveStage(i);
        if (install >= count)
            ++found.springs_installed;
        else if (remove >= count && remove < old_count)
            ++found.springs_removed;
    }
    return found;
}

void CQuarvelDoc::MoveSupportsToLastStage(int count, int old_count) {
    if (count < 1 || count >= old_count) return;
    const int last = count - 1;
    // Removed at the last stage unless installed there: then to the end.
    const auto removal = [count, last](int install) { return install < last ? last : count; };
    CEntityKindSet bolts(get_entity_manager());
    bolts.AddKind(kTypeBolt);
    for (CEntity* e : bolts.entities()) {
        auto* bolt = dynamic_cast<CSupport_Bolts*>(e);
        if (!bolt) continue;
        if (bolt->GetInstallStage() >= count) {
            bolt->SetInstallStage(last);
            // To the end, as never removed is kept.
            if (bolt->GetRemoveStage() < old_count) bolt->SetRemoveStage(count);
        } else if (bolt->GetRemoveStage() >= count && bolt->GetRemoveStage() < old_count) {
            bolt->SetRemoveStage(removal(bolt->GetInstallStage()));
        }
    }
    CEntityKindSet joints(get_entity_manager());
    joints.AddKind(kTypeJoint);
    joints.AddKind(kTypeStructuralInterface);
    for (CEntity* e : joints.entities())
        if (auto* joint = dynamic_cast<CBound_Joint*>(e); joint && joint->GetInstallStage() >= count) {
            joint->SetInstallStage(last);
            joint->UpdateStageActivity(material_mesh_, true);
        }
    if (!stage_mesh_) return;
    for (int i = 0; i < stage_mesh_->GetLinerElementCount(); ++i) {
        const CMeshLinerElement* liner = stage_mesh_->GetLinerElement(i);
        if (!liner || liner->added) continue;
        if (InstalledAfter(*liner, count, old_count))
            stage_mesh_->SetLinerInstallStage(i, last);
        else if (RemovedAfter(*liner, count, old_count))
            stage_mesh_->ClearLinerPresenceFrom(i, last);
    }
    for (int i = 0; i < stage_mesh_->GetSpringCount(); ++i) {
        const CMeshSpring* spring = stage_mesh_->GetSpringRecord(i);
        if (!spring) continue;
        int install = spring->install_stage, remove = spring->remove_stage;
        if (install >= count) {
            install = last;
            remove = kStageCount;
        } else if (remove >= count && remove < old_count) {
            remove = install < last ? last : kStageCount;
        } else {
            continue;
        }
        const CMeshSpring copy = *spring;
        stage_mesh_->SetNodalSpring(copy.node, copy.kx, copy.ky, copy.fx, copy.fy, install, remove, copy.id);
    }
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
