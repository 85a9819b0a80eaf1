#pragma once

// A model document holding the tunnel at real-world coordinates with its
// boundaries and both meshes, every region of material 1 or 2, the opening
// excavated from stage 5 on: what the benchmarks of the document and the
// view measure on.
#include <memory>
#include <string>

#include "app/quarvel_doc.h"
#include "bench/new_document.h"
#include "bench/temp_folder.h"
#include "bench/tunnel_model.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/cad/drawing/offscreen_buffer.h"
#include "model/meshes/material_mesh.h"
#include "model/meshes/stage_mesh.h"
#include "model/objects/boundaries/bound_excavation.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/tests/boundary_fixtures.h"
#include "plat/registry_store.h"

namespace bench_document {

// The origin of the real-world models.
constexpr double kX0 = 500000.0, kY0 = 4500000.0;

struct MeshedTunnelDocument : NewDocument {
    // About the thousands of elements in each mesh.
    MeshedTunnelDocument(double thousands, int stages, const std::string& folder)
        : NewDocument(folder) {
        doc->GetSettings()->analysis().SetNumStages(stages);
        GKT_EntityManager& manager = doc->get_entity_manager();
        const double spacing = tunnel_model::SpacingForThousands(thousands);
        const tunnel_model::Tunnel tunnel = tunnel_model::Moved(tunnel_model::MakeTunnel(spacing), kX0, kY0);
        EnterBoundary(manager, std::make_unique<CBound_External>(), tunnel.outer);
        EnterBoundary(manager, std::make_unique<CBound_Excavation>(), tunnel.opening);

        auto materials = std::make_unique<CMaterialMesh>();
        auto analysis = std::make_unique<CStageMesh>(&manager);
        if (!tunnel_model::MeshTunnel(*materials, spacing, false, kX0, kY0) ||
            !tunnel_model::MeshTunnel(*analysis, spacing, false, kX0, kY0)) {
            error = "the tunnel could not be meshed";
            return;
        }
        const auto region = [&](double x, double y, int material, int stage) {
            materials->AssignMaterialToRegions(kX0 + x - 0.01, kY0 + y + 0.01, kX0 + x + 0.01, kY0 + y - 0.01, true,
                                               material, stage, true);
        };
        region(20.0, 15.0, 1, 0);
        region(20.0, 55.0, 2, 0);
        region(tunnel_model::kCentreX, tunnel_model::kCentreY, 1, 0);
        if (stages > 5) region(tunnel_model::kCentreX, tunnel_model::kCentreY, 0, 5);
        analysis->CopyMaterialsFrom(materials.get());
        elements = analysis->GetElementCount();
        CStageMesh* stage_mesh = analysis.get();
        manager.add_entity(analysis.release(), false);
        doc->TakeMeshes(stage_mesh, std::move(materials), nullptr);
        manager.sort_by_draw_order();
    }

    int elements = 0;
    // Why the model could not be made; empty when it was.
    std::string error;
};

}  // namespace bench_document
