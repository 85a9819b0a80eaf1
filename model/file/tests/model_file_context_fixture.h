#pragma once

// A document context for the model-file service without the program's
// document: a fresh one with its own entity manager and settings (as a new
// document has them), or one over a model built elsewhere. It records what
// the service hands over and reads the files back for the tests.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "framework/cad/drawing/entity_manager.h"
#include "framework/core/units.h"
#include "model/file/model_file_context.h"
#include "model/meshes/material_mesh.h"
#include "model/meshes/pore_pressure_calculator.h"
#include "model/meshes/stage_mesh.h"
#include "model/meshes/tests/model_mesh_fixture.h"
#include "model/objects/boundaries/boundary_sets.h"
#include "model/objects/boundaries/discretization.h"
#include "model/objects/settings/project_settings.h"

namespace model_file_test {

class TestContext : public CModelFileContext {
public:
    // A new document's manager with its settings and discretization entities.
    TestContext() : own_manager_(std::make_unique<GKT_EntityManager>()), manager_(own_manager_.get()) {
        SetUpModelFilterSlots(*manager_);
        settings_ = new CProjectSettings;
        manager_->add_entity(settings_, false);
        manager_->add_entity(new CEnt_Discretization(manager_), false);
    }
    // The model of the fixture, its meshes included (not owned).
    explicit TestContext(model_mesh_test::TunnelModel& model)
        : manager_(&model.manager),
          settings_(model.settings),
          analysis_(model.mesh.get()),
          material_(model.materials.get()) {}

    GKT_EntityManager& GetEntityManager() override { return *manager_; }
    CProjectSettings& GetProjectSettings() override { return *settings_; }
    bool GetAutoLinerRemoval() const override { return auto_liner_removal; }
    bool ComputePorePressures(bool element_values, std::string& error) override {
        if (analysis_ == nullptr) return true;
        return ::ComputePorePressures(*settings_, *manager_, *analysis_, element_values, error);
    }
    std::string GetVersionText() const override { return {}; }
    CStageMesh* GetAnalysisMesh() override { return analysis_; }
    CMaterialMesh* GetMaterialMesh() override { return material_; }
    CMaterialMesh* GetBeforeEditMaterialMesh() override { return before_edit_; }
    GKT_Units& GetUnits() override { return units; }
    bool UsesFEGroundwater() override { return ModelUsesFEGroundwater(*settings_, analysis_); }
    std::filesystem::path GetGroundwaterPath() const override { return groundwater_path; }
    void SetGroundwaterPath(const std::filesystem::path& path) override { groundwater_path = path; }
    void SelectUnitSystem(int code) override {
        units.set_system(code);
        settings_->ApplyUnitSystemDefaults(units);
        settings_->groundwater().ApplyUnitDefaults(units);
        selected_units.push_back(code);
    }
    void SetAutoLinerRemoval(bool on) override { auto_liner_removal = on; }
    std::string RepairOlderBoundaries() override {
        ++repairs;
        return unrepaired;
    }
    void TakeMeshes(CStageMesh* analysis, std::unique_ptr<CMaterialMesh> current,
                    std::unique_ptr<CMaterialMesh> before_edit) override {
        analysis_ = analysis;
        own_material_ = std::move(current);
        own_before_edit_ = std::move(before_edit);
        material_ = own_material_.get();
        before_edit_ = own_before_edit_.get();
        ++meshes_taken;
    }

    void SetBeforeEditMaterialMesh(CMaterialMesh* mesh) { before_edit_ = mesh; }

    GKT_Units units{kUnitsMetricMPa};
    bool auto_liner_removal = true;
    std::filesystem::path groundwater_path;
    std::vector<int> selected_units;
    int meshes_taken = 0;
    // The repairs of older files asked for, and what they leave unrepaired.
    int repairs = 0;
    std::string unrepaired;

private:
    std::unique_ptr<GKT_EntityManager> own_manager_;
    GKT_EntityManager* manager_ = nullptr;
    CProjectSettings* settings_ = nullptr;
    CStageMesh* analysis_ = nullptr;
    CMaterialMesh* material_ = nullptr;
    CMaterialMesh* before_edit_ = nullptr;
    std::unique_ptr<CMaterialMesh> own_material_;
    std::unique_ptr<CMaterialMesh> own_before_edit_;
};

inline std::string FileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFileText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The names in a folder, sorted.
inline std::vector<std::string> FolderNames(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace model_file_test

namespace model_file_test {

// The fixture's tunnel at real-world coordinates in three stages, meshed with
// six-noded triangles at about the element count asked for, with its
// materials, analysed for finite-element groundwater.
struct GroundwaterTunnel : model_mesh_test::TunnelModel {
    explicit GroundwaterTunnel(int elements = 600) : TunnelModel({500000.0, 4500000.0}, 3, kSettingsElementT6) {
        settings->model_data().approximate_element_count = elements;
    }
    bool Build(std::string& error) {
        if (!TunnelModel::Build(error)) return false;
        if (!AssignThreeStages()) {
            error = "the materials were refused";
            return false;
        }
        mesh->CopyMaterialsFrom(materials.get());
        settings->groundwater().method = CGroundwaterSettings::kFiniteElement;
        settings->groundwater().unit_weight_of_water = 9.81;
        return true;
    }
};

}  // namespace model_file_test
