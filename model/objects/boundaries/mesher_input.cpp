/*
 * Hands the model's boundaries to the mesher and moves materials onto a material mesh.
 * AddBoundariesToMesh walks the manager's entities and passes on their mesh points;
 * BuildBoundaryMesh empties the mesh, calls it without discretization and then generates.
 * TransferMaterialsToMaterialMesh stands apart from that path and takes its triangles from the
 * caller's list or, failing that, from a mesh.
 */
#include <vector>

#include "framework/cad/drawing/entity_manager.h"
#include "framework/core/point_list.h"
#include "mesh/generator/mesh.h"
#include "mesh/generator/mesh_options.h"
#include "model/objects/boundaries/bound_joint.h"
#include "model/objects/boundaries/boundary_sets.h"
#include "model/objects/boundaries/meshable_poly.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/project_settings.h"

namespace {

std::vector<DPoint> mesh_points(const CQuarvelMeshablePoly& boundary, bool with_discretization) {
    CPointList points;
    boundary.GetMeshPoints(with_discretization, points);
    return std::vector<DPoint>(points.begin(), points.end());
}

}  // namespace

void AddBoundariesToMesh(GKT_EntityManager& manager, QXMesh& mesh, bool with_discretization) {
    // One pass per group: the groups' order is what the mesher needs, the
    // manager's order within each group.
    const std::vector<CEntity*>& all = manager.entities();
    for (CEntity* e : all) {
        if (e->get_type_code() != kTypeExcavation) continue;
        if (const auto* b = dynamic_cast<const CQuarvelMeshablePoly*>(e))
            mesh.AddExcavationBoundaryPoints(mesh_points(*b, with_discretization));
    }
    for (CEntity* e : all) {
        if (e->get_type_code() != kTypeExternal) continue;
        // A later external boundary replaces an earlier one.
        if (const auto* b = dynamic_cast<const CQuarvelMeshablePoly*>(e))
            mesh.SetExternalBoundaryPoints(mesh_points(*b, with_discretization), true);
    }
    for (CEntity* e : all) {
        // A negative kind marks an entity that is no internal line in this mode, so the same
        // entity may be added in one mode and skipped in the other.
        const int kind = InternalLineKind(*e, with_discretization);
        if (kind < 0) continue;
        const auto* b = dynamic_cast<const CQuarvelMeshablePoly*>(e);
        if (!b) continue;
        const int index = mesh.AddInternalBoundaryPoints(mesh_points(*b, with_discretization), kind);
        // Joints are tied to their mesh boundary in the discretized pass alone, so
        // BuildBoundaryMesh leaves their ids as they were.
        if (!with_discretization) continue;
        if (auto* joint = dynamic_cast<CBound_Joint*>(e)) {
            // Flagging needs a valid index, while the joint is given the index even when it is
            // negative.
            if (e->get_type_code() == kTypeStructuralInterface && index >= 0) mesh.SetJointBoundaryFlag(index, 1);
            joint->SetMeshJointId(index);
        }
    }
}

bool BuildBoundaryMesh(GKT_EntityManager& manager, QXMesh& mesh, std::string& error) {
    // AddBoundariesToMesh does not empty the mesh, so this has to come first.
    mesh.ClearMesh();
    mesh.SetStatusBar(nullptr);
    AddBoundariesToMesh(manager, mesh, false);
    const bool made = mesh.GenerateMesh(kMeshTypeNone, 0, 0.0, false);
    // Success overwrites the text too, so no message from an earlier run remains.
    error = made ? std::string() : mesh.GetErrorText();
    return made;
}

bool TransferMaterialsToMaterialMesh(const std::vector<CElementTriangle>& read_triangles,
                                     CMaterialTriangleTarget& material_mesh, const QXMesh* mesh,
                                     const CProjectSettings& settings) {
    // Triangles already read win over the mesh; with neither, the material mesh stays untouched.
    if (!read_triangles.empty()) {
        material_mesh.CopyMaterialsFromTriangles(read_triangles);
        return true;
    }
    if (mesh == nullptr) return false;
    std::vector<CElementTriangle> triangles;
    mesh->GetElementTriangles(triangles, settings.analysis().GetStageCount());
    material_mesh.CopyMaterialsFromTriangles(triangles);
    return true;
}
