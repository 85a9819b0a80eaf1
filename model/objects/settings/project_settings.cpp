/*
 * Keeps a model's settings in an entity whose data sits in one Values member, so copying goes
 * through that single value. Callers reach the entity by two routes: Find searches an entity
 * manager, and Of asks hook 1 of a view mapper. Both can return null.
 */
#include "model/objects/settings/project_settings.h"

#include "framework/cad/drawing/entity_manager.h"
#include "framework/entities/view_mapper.h"
#include "model/objects/settings/model_kinds.h"

CProjectSettings::CProjectSettings() {
    set_type_code(kTypeProjectSettings);
    set_draw_order(kDrawOrderProjectSettings);
    deactivate();
}

CProjectSettings::~CProjectSettings() = default;

void CProjectSettings::copy_from(const CEntity* source) {
    CEntity::copy_from(source);
    const auto* s = dynamic_cast<const CProjectSettings*>(source);
    // A source of another class stops here, after the base copy has run, and leaves the values
    // untouched.
    if (!s || s == this) return;
    values_ = s->values_;
}

void CProjectSettings::ApplyUnitSystemDefaults(const GKT_Units& units) {
    CModelData& tables = values_.model_data;
    for (CMaterialProperties& m : tables.materials) m.ApplyUnitDefaults(units);
    for (CLinerProperties& l : tables.liners) l.ApplyUnitDefaults(units);
    for (CJointProperties& j : tables.joints) j.ApplyUnitDefaults(units);
    for (CBoltProperties& b : tables.bolts) b.ApplyUnitDefaults(units);
    values_.loading.gravity.ApplyUnitDefaults(units);
    values_.loading.constant.ApplyUnitDefaults(units);
}

const CDistributedLoad* CProjectSettings::FindDistributedLoad(int group_id) const {
    const auto it = values_.distributed_loads.find(group_id);
    return it == values_.distributed_loads.end() ? nullptr : &it->second;
}

void CProjectSettings::SetDistributedLoad(int group_id, const CDistributedLoad& load) {
    // A group that already has a load gets it replaced; a plain insert would keep the old one.
    values_.distributed_loads.insert_or_assign(group_id, load);
}

CProjectSettings* CProjectSettings::Find(GKT_EntityManager& manager) {
    if (manager.filter_list_count(kSlotProjectSettings) > 0) {
        // A first slot entry of another class does not end the search; the scan below still runs.
        if (auto* s = dynamic_cast<CProjectSettings*>(manager.filter_list_first(kSlotProjectSettings))) return s;
    }
    for (CEntity* e : manager.entities()) {
        if (e->get_type_code() == kTypeProjectSettings) {
            // An entity with the code but not the class is passed over.
            if (auto* s = dynamic_cast<CProjectSettings*>(e)) return s;
        }
    }
    return nullptr;
}

CProjectSettings* CProjectSettings::Of(const GKT_ViewMapper* mapper) {
    if (!mapper) return nullptr;
    const auto* hook = dynamic_cast<const CProjectSettingsHook*>(mapper->get_hook(1));
    return hook ? hook->GetProjectSettings() : nullptr;
}
