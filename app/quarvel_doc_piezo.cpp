// Piezometric line numbers and the pore pressures of the analysis mesh.
#include "app/quarvel_doc.h"

#include "framework/cad/drawing/entity_iterators.h"
#include "framework/cad/drawing/entity_manager.h"
#include "mesh/generator/staged_values.h"
#include "model/meshes/pore_pressure_calculator.h"
#include "model/meshes/stage_mesh.h"
#include "model/objects/groundwater/piezometric_line.h"
#include "model/objects/settings/model_kinds.h"

void CQuarvelDoc::RebuildPiezoPool() {
    if (!settings_) return;
    CPiezoNumberPool& pool = settings_->groundwater();
    pool.Reset();
    CFilterSlotIterator lines(get_entity_manager(), kSlotPiezometricLines);
    for (CEntity* e = lines.First(); e; e = lines.Next())
        if (auto* line = dynamic_cast<CPiezometricLineEntity*>(e)) pool.Reserve(line->GetNumber());
}

void CQuarvelDoc::ClearStalePiezoNumbers() {
    if (!settings_) return;
    const CPiezoNumberPool& pool = settings_->groundwater();
    for (CMaterialProperties& material : settings_->model_data().materials) {
        for (int stage = 0; stage < kStageCount; ++stage) {
            const int number = material.GetStagePiezoNumber(stage);
            if (number < 0 || (number > 0 && !pool.IsUsed(number))) material.SetStagePiezoNumber(stage, 0);
        }
    }
}

bool CQuarvelDoc::IsPiezoNumberUsed(const CPiezometricLineEntity& line, int stage) const {
    if (!settings_) return false;
    const int number = line.GetNumber();
    if (number < CPiezoNumberPool::kFirst || number > CPiezoNumberPool::kLast) return false;
    for (const CMaterialProperties& material : settings_->model_data().materials) {
        const int at = material.staged_piezo != 0 ? stage : 0;
        if (material.GetStagePiezoNumber(at) == number) return true;
    }
    return false;
}

bool CQuarvelDoc::ComputePorePressures(bool element_values, std::string& error) {
    error.clear();
    if (!settings_ || settings_->groundwater().method == CGroundwaterSettings::kFiniteElement) return true;
    if (!stage_mesh_) return true;
    return ::ComputePorePressures(*settings_, get_entity_manager(), *stage_mesh_, element_values, error);
}
