#pragma once

// A document for the project-file tests: the entity manager and settings of
// a model without the program's document, the pore-pressure step recorded,
// and the writes and reads the tests make through it.

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/cad/drawing/entity_manager.h"
#include "framework/core/file_section.h"
#include "framework/core/units.h"
#include "model/file/model_file_document.h"
#include "model/file/model_file_reader.h"
#include "model/file/model_file_writer.h"
#include "model/file/model_loader.h"
#include "mesh/generator/tests/joint_fixtures.h"
#include "model/meshes/material_mesh.h"
#include "model/meshes/stage_mesh.h"
#include "model/objects/boundaries/boundary_sets.h"
#include "model/objects/boundaries/discretization.h"
#include "model/objects/groundwater/piezometric_line.h"
#include "model/objects/groundwater/water_pressure_grid.h"
#include "model/objects/lists/boundary_list.h"
#include "model/objects/lists/traction_group_list.h"
#include "model/objects/settings/project_settings.h"

namespace model_file_test {

class TestDocument : public CModelFileDocument {
public:
    // A manager of its own with a settings entity.
    TestDocument() : own_manager_(std::make_unique<GKT_EntityManager>()), manager_(own_manager_.get()) {
        SetUpModelFilterSlots(*manager_);
        settings_ = new CProjectSettings;
        manager_->add_entity(settings_, false);
    }
    // The manager and settings of a model built elsewhere.
    TestDocument(GKT_EntityManager& manager, CProjectSettings& settings) : manager_(&manager), settings_(&settings) {}

    GKT_EntityManager& GetEntityManager() override { return *manager_; }
    CProjectSettings& GetProjectSettings() override { return *settings_; }
    bool GetAutoLinerRemoval() const override { return auto_liner_removal; }
    bool ComputePorePressures(bool element_values, std::string& error) override {
        pore_pressure_calls.push_back(element_values);
        if (pore_pressure_throws) throw std::runtime_error("the pore pressures threw");
        if (!pore_pressure_error.empty()) {
            error = pore_pressure_error;
            return false;
        }
        return true;
    }
    std::string GetVersionText() const override { return version_text; }
    // Its own regions when given, else those the manager holds.
    const CEnt_Discretization* GetDiscretization() const override {
        if (discretization) return discretization.get();
        for (CEntity* entity : manager_->entities())
            if (auto* found = dynamic_cast<const CEnt_Discretization*>(entity)) return found;
        return nullptr;
    }

    void AddPiezometricLine(int number, const CPointList& points) {
        auto* line = new CPiezometricLineEntity;
        line->SetNumber(number);
        line->set_vertex_list(points);
        line->recalc_extents();
        manager_->add_entity(line, false);
    }

    bool auto_liner_removal = true;
    std::string version_text;
    // Each call's element-values flag; a failure with this reason when not
    // empty, an exception when asked.
    std::vector<bool> pore_pressure_calls;
    std::string pore_pressure_error;
    bool pore_pressure_throws = false;
    // The regions the file writes; none when null.
    std::unique_ptr<CEnt_Discretization> discretization;
    // A user's save writes its materials; a snapshot has none.
    CMaterialMesh* material_mesh = nullptr;

private:
    std::unique_ptr<GKT_EntityManager> own_manager_;
    GKT_EntityManager* manager_;
    CProjectSettings* settings_ = nullptr;
};

// The file a writer makes in memory; empty with the reason on failure.
template <class Writer = CModelFileWriter>
std::string WriteText(TestDocument& document, CStageMesh* mesh, const GKT_Units& units, std::string* error = nullptr,
                      const std::filesystem::path& binary = {}) {
    GKT_TextFile file;
    file.open_memory_write();
    Writer writer(file, document, mesh, !binary.empty(), units);
    writer.SetBinaryMeshFile(binary);
    writer.SetMaterialMesh(document.material_mesh);
    if (!writer.Write()) {
        if (error != nullptr) *error = writer.GetErrorText();
        return {};
    }
    return file.written_text();
}

// What the program's loader takes from the reader into the document, the
// mesh staying the test's, and the writer's liner removal switch from the
// mesh.
inline void LoadInto(CModelFileReader& reader, CStageMesh& mesh, TestDocument& document) {
    GKT_EntityManager& manager = document.GetEntityManager();
    CModelLoader loader(manager);
    if (loader.TakeModel(mesh, reader, nullptr)) manager.detach_entity(&mesh);
    document.auto_liner_removal = mesh.GetAutoLinerRemoval();
}

// The empty blocks a whole file of this version ends with: the geometry and
// the discharge sections, and with a mesh the liner hinges after them.
inline std::string ClosingBlocks(bool meshed) {
    std::string blocks =
        "\nv6 geometry start:\n  num boundaries: 0\nv6 geometry end:\n"
        "\ndischarge sections start:\n  num discharge sections: 0\ndischarge sections end:\n";
    if (meshed) blocks += "\nliner hinge bcs start:\n  num beam hinges: 0\nliner hinge bcs end:\n";
    return blocks;
}

// Text with every "\n" made a line end as the writer writes it.
inline std::string Crlf(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// The 10 x 10 square crossed at y = 5 by a structural interface, meshed;
// false when it did not mesh or the interface is missing.
inline bool MeshSquareWithStructuralInterface(CStageMesh& mesh) {
    std::vector<DPoint> line;
    for (int k = 0; k <= 10; ++k) line.push_back({double(k), 5});
    mesh.SetExternalBoundaryPoints(mesh_checks::SquareOutline(), false);
    const int boundary = mesh.AddInternalBoundaryPoints(line, kLineKindJointOpen);
    return mesh.SetJointBoundaryFlag(boundary, 1) && mesh.GenerateMesh(kMeshTypeGraded, 0, 1.0, false) &&
           mesh.HasStructuralInterfaces();
}

}  // namespace model_file_test
