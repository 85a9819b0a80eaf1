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
#include "io/modelfile/model_file_document.h"
#include "io/modelfile/model_file_reader.h"
#include "io/modelfile/model_file_writer.h"
#include "mesh/model/stage_mesh.h"
#include "model/objects/boundaries/boundary_sets.h"
#include "model/objects/groundwater/piezometric_line.h"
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
    if (!writer.Write()) {
        if (error != nullptr) *error = writer.GetErrorText();
        return {};
    }
    return file.written_text();
}

// What a loader takes from the reader for the blocks read so far: the
// settings, the discretized flag, the piezometric lines and the mesh's
// liner removal switch, into a new document.
inline void LoadInto(const CModelFileReader& reader, const CStageMesh& mesh, TestDocument& document) {
    const CFileAnalysisValues& v = reader.GetAnalysisValues();
    CProjectSettings& settings = document.GetProjectSettings();
    CAnalysisSettings& a = settings.analysis();
    a.SetTitle(v.title);
    a.SetNumStages(v.stage_count);
    a.SetMaxIterations(v.max_iterations);
    a.SetTolerance(v.tolerance);
    a.SetPrecision(v.precision);
    switch (v.solver) {
    case CFileAnalysisValues::kSolverGauss: a.SetSolverType(CAnalysisSettings::kSolverGauss); break;
    case CFileAnalysisValues::kSolverConjugateGradient:
        a.SetSolverType(CAnalysisSettings::kSolverConjugateGradient);
        break;
    default: a.SetSolverType(CAnalysisSettings::kSolverJacobiConjugateGradient); break;
    }
    a.SetAnalysisType(v.option == CFileAnalysisValues::kAxisymmetric ? CAnalysisSettings::kAxisymmetric
                                                                     : CAnalysisSettings::kPlaneStrain);
    a.SetStrengthReduction(v.strength_reduction);
    a.SetAutoSRF(v.auto_srf);
    a.SetSRFStep(v.srf_step);
    a.SetInitialSRF(v.initial_srf);
    a.SetFinalSRF(v.final_srf);
    a.SetMaxIterationsSRF(v.srf_iterations);
    a.SetToleranceSRF(v.srf_tolerance);
    a.SetDeltaFS(v.delta_fs);
    a.SetAccelerateSRF(v.accelerate_srf);
    a.SetUserDefinedSRF(v.user_defined_srf);
    a.SetConvergenceTypeSRF(v.srf_convergence_type);
    a.SetBrittleFailure(v.brittle_failure);
    a.SetConvergenceCriterion(v.convergence_criterion);
    settings.SetDiscretized(reader.GetModelValues().discretized);
    document.auto_liner_removal = mesh.GetAutoLinerRemoval();
    const CFileGroundwaterValues& g = reader.GetGroundwaterValues();
    std::size_t at = 0;
    for (std::size_t i = 0; i < g.piezo_numbers.size(); ++i) {
        CPointList points;
        for (int k = 0; k < g.piezo_counts[i]; ++k, at += 2)
            points.append({g.piezo_coordinates[at], g.piezo_coordinates[at + 1]});
        document.AddPiezometricLine(g.piezo_numbers[i], points);
    }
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

}  // namespace model_file_test
