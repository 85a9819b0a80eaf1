/*
 * Runs the discretize command: picks the entity that does the work, gives it default regions when
 * it has none, divides the boundaries by element count or by regions, and reports the node counts.
 * A step that fails ends the run, so the custom divisions, the discretized flag and the count text
 * follow only a completed division. The points belong to the boundaries and not to the working
 * entity, which is why a temporary entity can divide them and the document's entity can count them
 * afterwards.
 */
#include "model/objects/boundaries/discretize_steps.h"

#include <cstdio>

#include "framework/cad/drawing/entity_manager.h"
#include "framework/entities/poly_line.h"
#include "mesh/generator/mesh.h"
#include "mesh/generator/mesh_options.h"
#include "model/objects/boundaries/discretization.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/project_settings.h"

bool SetAutomaticDiscretization(CEnt_Discretization& entity, const CModelData& setup, std::string& error) {
    error.clear();
    entity.RemoveAllRegions();
    GKT_EntityManager* manager = entity.GetEntityManager();
    // Without a manager there are no boundaries to take regions from. This counts as success, and
    // the default gradation stays as it was.
    if (!manager) return true;
    // A factor of 0.1 becomes a gradation of 10. A factor of 0 becomes infinity, which the
    // region's Validate refuses because it is not finite.
    const double gradation = 1.0 / setup.gradation_factor;
    double excavation_perimeter = 0.0;
    int excavations = 0;
    const CPolyLine* external = nullptr;
    for (CEntity* e : manager->entities()) {
        const auto* line = dynamic_cast<const CPolyLine*>(e);
        if (!line) continue;
        if (e->get_type_code() == kTypeExcavation) {
            excavation_perimeter += line->get_length(true);
            ++excavations;
        } else if (e->get_type_code() == kTypeExternal && !external) {
            external = line;
        }
    }
    bool ok = true;
    if (excavations > 0) {
        // The excavations share one element length: perimeters of 30 and 45 over 75 nodes give 75
        // / 75 = 1 for both, about 30 elements on one and 45 on the other.
        const int nodes = setup.excavation_nodes < 1 ? 75 : setup.excavation_nodes;
        // A refusal adds no region at all, so a count that differs from the excavations found
        // above means failure.
        ok = entity.AddRegionsFromBoundaries(kTypeExcavation, excavation_perimeter / nodes, gradation) == excavations;
    } else if (external) {
        const int nodes = setup.external_nodes < 1 ? 60 : setup.external_nodes;
        ok = entity.AddRegionFromBoundary(*external, external->get_length(true) / nodes, gradation);
    }
    if (!ok) {
        error = entity.GetErrorText();
        entity.RemoveAllRegions();
        return false;
    }
    entity.SetDefaultGradation(gradation);
    return true;
}

std::string DiscretizationStatusText(CEnt_Discretization& entity) {
    char text[256];
    std::snprintf(text, sizeof text, "Discretizations:   Excavation: %d  External: %d",
                  entity.CountBoundaryElements(kTypeExcavation), entity.CountBoundaryElements(kTypeExternal));
    // Copied out here because the loop below formats each tail into the same buffer.
    std::string status = text;
    const struct {
        int kind;
        const char* format;
    } tails[] = {
        {kTypeMaterial, "  Material: %d"},
        {kTypeStage, "  Stage: %d"},
        {kTypeJoint, "  Joint: %d"},
        {kTypeStructuralInterface, "  Structural: %d"},
    };
    for (const auto& tail : tails) {
        const int count = entity.CountBoundaryElements(tail.kind);
        if (count <= 0) continue;
        std::snprintf(text, sizeof text, tail.format, count);
        status += text;
    }
    return status;
}

bool Discretize(GKT_EntityManager& manager, CEnt_Discretization& document_entity, CEnt_Discretization& custom_store,
                const CModelData& setup, std::string& status) {
    status.clear();
    const bool advanced = setup.advanced_discretization != 0;
    CEnt_Discretization temporary(&manager);
    CEnt_Discretization& working = advanced ? document_entity : temporary;
    // The temporary entity starts empty, so without the advanced setting the default regions are
    // derived anew on each run. This comes before the mesh type is looked at, so refused default
    // regions end a uniform run too, with the reason already in status.
    if (working.GetRegionCount() == 0 && !SetAutomaticDiscretization(working, setup, status)) return false;
    bool done = false;
    if (setup.mesh_type == kSettingsMeshUniform) {
        CMeshGenerationOptions options;
        if (!MeshOptionsFromSettings(setup.mesh_type, setup.element_type, options)) {
            status = "Unknown element type " + std::to_string(setup.element_type) +
                     ": the boundaries were not discretized.";
            return false;
        }
        const int element = options.quadrilateral ? (options.midside ? kMeshElementQ8 : kMeshElementQ4)
                                                  : (options.midside ? kMeshElementT6 : kMeshElementT3);
        done = working.DiscretizeUniform(kTypeExternal, element, setup.approximate_element_count);
    } else {
        done = working.Discretize();
    }
    if (!done) {
        status = working.GetErrorText();
        return false;
    }
    // Has to follow the division, which sets new point lists and would replace the user's points.
    // The status below then counts the custom divisions as well.
    if (!advanced) custom_store.ApplyCustomDiscretizations();
    if (CProjectSettings* settings = CProjectSettings::Find(manager)) settings->SetDiscretized(true);
    status = DiscretizationStatusText(document_entity);
    return true;
}
