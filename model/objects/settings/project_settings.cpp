#include "model/objects/settings/project_settings.h"

#include <algorithm>

#include "framework/cad/drawing/entity_manager.h"
#include "framework/core/units.h"
#include "framework/entities/view_mapper.h"
#include "model/objects/settings/model_kinds.h"

void CAnalysisSettings::SetStageCount(int count) { stage_count_ = std::clamp(count, int(kMinStages), int(kMaxStages)); }

void CAnalysisSettings::GetSearchArea(double& x1, double& y1, double& x2, double& y2) const {
    x1 = search_x1_;
    y1 = search_y1_;
    x2 = search_x2_;
    y2 = search_y2_;
}

void CAnalysisSettings::SetSearchArea(bool on, double x1, double y1, double x2, double y2) {
    search_area_on_ = on;
    search_x1_ = x1;
    search_y1_ = y1;
    search_x2_ = x2;
    search_y2_ = y2;
}

CGroundwaterSettings::CGroundwaterSettings() { ApplyUnitDefaults(GKT_Units(kUnitsMetricMPa)); }

void CGroundwaterSettings::ApplyUnitDefaults(const GKT_Units& units) {
    method = kPiezometricLines;
    stress_with_groundwater = 1;
    iterations = 500;
    tolerance = 1e-6;
    unit_weight_of_water = units.from_metric_unit_weight(0.00981, 5);
    interpolation_method = 1;
}

CProjectSettings::CProjectSettings() {
    set_type_code(kTypeProjectSettings);
    set_draw_order(kDrawOrderProjectSettings);
    deactivate();
}

CProjectSettings::~CProjectSettings() = default;

void CProjectSettings::copy_from(const CEntity* source) {
    CEntity::copy_from(source);
    const auto* s = dynamic_cast<const CProjectSettings*>(source);
    if (!s || s == this) return;
    has_loads_ = s->has_loads_;
    discretized_ = s->discretized_;
    analysis_ = s->analysis_;
    model_data_ = s->model_data_;
    groundwater_ = s->groundwater_;
    field_stress_ = s->field_stress_;
    distributed_loads_ = s->distributed_loads_;
}

const CDistributedLoad* CProjectSettings::FindDistributedLoad(int group_id) const {
    const auto it = distributed_loads_.find(group_id);
    return it == distributed_loads_.end() ? nullptr : &it->second;
}

void CProjectSettings::SetDistributedLoad(int group_id, const CDistributedLoad& load) {
    distributed_loads_.insert_or_assign(group_id, load);
}

CProjectSettings* CProjectSettings::Find(GKT_EntityManager& manager) {
    if (manager.filter_list_count(kSlotProjectSettings) > 0) {
        if (auto* s = dynamic_cast<CProjectSettings*>(manager.filter_list_first(kSlotProjectSettings))) return s;
    }
    for (CEntity* e : manager.entities()) {
        if (e->get_type_code() == kTypeProjectSettings) {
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
