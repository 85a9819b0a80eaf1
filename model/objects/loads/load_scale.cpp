#include "model/objects/loads/load_scale.h"

#include "model/objects/settings/project_settings.h"
#include "model/objects/loads/traction_group_placement.h"

void ComputeLoadScale(GKT_EntityManager& manager, CProjectSettings& settings, CStageMeshEdgeLoads* stage_mesh,
                      double& largest) {
    largest = 0.0;
    settings.SetHasLoads(HasTractionGroups(manager));
    bool from_groups = false;
    if (settings.HasLoads()) {
        double max = 0.0;
        from_groups = GetMaxTractionGroupMagnitude(manager, max);
        largest = from_groups ? max : 0.0;
    }
    if (!stage_mesh) return;
    settings.SetHasLoads(stage_mesh->HasEdgeLoads());
    if (settings.HasLoads() && !from_groups) largest = stage_mesh->ComputeEdgeLoadRange(nullptr);
}
