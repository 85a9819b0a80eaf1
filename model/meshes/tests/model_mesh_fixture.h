#pragma once

// A model without a document, as the program builds one: boundaries entered
// through the rubber-band input, validated, discretized and meshed into the
// analysis mesh, and its material mesh made from the boundaries. The tests
// of the model meshes share it.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "framework/cad/drawing/entity_manager.h"
#include "mesh/generator/mesh_options.h"
#include "model/meshes/material_mesh.h"
#include "model/meshes/stage_mesh.h"
#include "model/objects/boundaries/bound_excavation.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/bound_joint_mat_helper.h"
#include "model/objects/boundaries/boundary_sets.h"
#include "model/objects/boundaries/discretization.h"
#include "model/objects/boundaries/discretize_steps.h"
#include "model/objects/boundaries/tests/boundary_fixtures.h"
#include "model/objects/settings/project_settings.h"

namespace model_mesh_test {

// A 100 x 60 model with its lower left corner at the origin: a circular
// excavation of radius 6 at its centre and a material boundary across it at
// about y = 45, so that the material mesh has three regions.
struct TunnelModel {
    static constexpr double kPi = 3.14159265358979323846;

    explicit TunnelModel(DPoint origin_at, int stage_count, int element_type = kSettingsElementT3)
        : origin(origin_at) {
        SetUpModelFilterSlots(manager);
        settings = new CProjectSettings;
        manager.add_entity(settings, false);
        settings->analysis().SetNumStages(stage_count);
        settings->model_data().element_type = element_type;
        settings->model_data().approximate_element_count = 600;
    }

    DPoint At(double x, double y) const { return {origin.x + x, origin.y + y}; }
    // A point inside each region: below the material boundary, above it,
    // inside the excavation.
    DPoint InLower() const { return At(20.0, 15.0); }
    DPoint InUpper() const { return At(20.0, 55.0); }
    DPoint InExcavation() const { return At(50.0, 30.0); }

    // Enters, validates, discretizes and meshes; false with the reason.
    bool Build(std::string& error) {
        EnterBoundary(manager, std::make_unique<CBound_External>(), {At(0, 0), At(100, 0), At(100, 60), At(0, 60)});
        std::vector<DPoint> circle;
        for (int k = 0; k < 24; ++k) {
            circle.push_back(At(50 + 6 * std::cos(2 * kPi * k / 24), 30 + 6 * std::sin(2 * kPi * k / 24)));
        }
        EnterBoundary(manager, std::make_unique<CBound_Excavation>(), circle);
        EnterBoundary(manager, std::make_unique<CBound_Material>(), {At(0, 45), At(40, 47), At(100, 45)});
        mesh = MeshBoundaries(error);
        if (mesh == nullptr) return false;
        materials = std::make_unique<CMaterialMesh>();
        materials->SetEntityManager(&manager);
        return BuildBoundaryMesh(manager, *materials, error);
    }

    // Validates, discretizes and meshes the boundaries as they are now into
    // a new analysis mesh; null with the reason.
    std::unique_ptr<CStageMesh> MeshBoundaries(std::string& error) {
        if (!ValidateBoundaries(manager, settings, true, error)) return nullptr;
        CEnt_Discretization entity(&manager);
        CEnt_Discretization store(&manager);
        if (!Discretize(manager, entity, store, settings->model_data(), error)) return nullptr;
        auto made = std::make_unique<CStageMesh>(&manager);
        AddBoundariesToMesh(manager, *made, true);
        CMeshGenerationOptions options;
        if (!MeshOptionsFromSettings(settings->model_data().mesh_type, settings->model_data().element_type,
                                     options)) {
            error = "bad mesh settings";
            return nullptr;
        }
        if (!made->GenerateMesh(options.mesh_type, options.quadrilateral, 0.0, options.midside)) {
            error = made->GetErrorText();
            return nullptr;
        }
        return made;
    }

    // Material 1 below, 2 above and in the excavation; the excavation dug
    // out from the second stage, the upper region material 3 from the third.
    bool AssignThreeStages() {
        const auto at = [this](const DPoint& p, int material, int stage) {
            return materials->AssignMaterialToRegions(p.x - 0.01, p.y + 0.01, p.x + 0.01, p.y - 0.01, true, material,
                                                      stage, true);
        };
        return at(InLower(), 1, 0) && at(InUpper(), 2, 0) && at(InExcavation(), 2, 0) && at(InExcavation(), 0, 1) &&
               at(InUpper(), 3, 2);
    }

    DPoint origin;
    GKT_EntityManager manager;
    CProjectSettings* settings = nullptr;
    std::unique_ptr<CStageMesh> mesh;
    std::unique_ptr<CMaterialMesh> materials;
};

}  // namespace model_mesh_test
