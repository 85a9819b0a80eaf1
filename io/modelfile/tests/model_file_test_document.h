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
#include "mesh/generator/tests/joint_fixtures.h"
#include "mesh/model/material_mesh.h"
#include "mesh/model/stage_mesh.h"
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
    const CEnt_Discretization* GetDiscretization() const override { return discretization.get(); }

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

// The groundwater method of the word the file gives for it.
inline int GroundwaterMethodOfWord(const std::string& word) {
    if (word == "Total") return CGroundwaterSettings::kTotalHeadGrid;
    if (word == "Pressure") return CGroundwaterSettings::kPressureHeadGrid;
    if (word == "Pore") return CGroundwaterSettings::kPorePressureGrid;
    if (word == "Finite") return CGroundwaterSettings::kFiniteElement;
    return CGroundwaterSettings::kPiezometricLines;
}

// What a loader takes from the reader into a new document: the settings,
// the property tables with their stage factors, the groundwater set-up, the
// discretization regions, the piezometric lines and the water pressure grid,
// the entities of the keyed blocks, the mesh's liner removal switch, and,
// given a material mesh, the materials of its regions.
inline void LoadInto(CModelFileReader& reader, const CStageMesh& mesh, TestDocument& document,
                     CMaterialMesh* materials = nullptr) {
    const CFileAnalysisValues& v = reader.GetAnalysisValues();
    CProjectSettings& settings = document.GetProjectSettings();
    GKT_EntityManager& manager = document.GetEntityManager();
    CAnalysisSettings& a = settings.analysis();
    a.SetTitle(v.title);
    a.SetNumStages(v.stage_count);
    a.SetLoadSteps(v.load_steps);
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

    const CFileModelValues& m = reader.GetModelValues();
    settings.SetDiscretized(m.discretized);
    a.SetStageNames(m.stage_names);
    a.SetDisplacementResetStages(m.displacement_control_stages);
    a.SetAnalysisText(m.summary_analysis);
    a.SetAuthor(m.summary_author);
    a.SetComments(m.summary_comments);
    a.SetCompany(m.summary_company);
    a.SetHasSearchArea(m.search_area_defined);
    a.SetSearchArea(m.search_x1, m.search_y1, m.search_x2, m.search_y2);

    CLoadingSettings& loading = settings.loading();
    loading.SetSeismicCoefficients(m.seismic_horizontal, m.seismic_vertical);
    loading.SetSeismicInStage(m.seismic_count > 0);
    loading.SetSeismicStage(m.seismic_stage);
    const CFileLoadingRecord& field = reader.GetLoadingRecord();
    loading.field_stress_type = field.field_stress_type;
    loading.constant = field.constant;
    loading.gravity = field.gravity;
    loading.SetLoadSplit(field.load_split_mode == 1);
    for (int s = 0; s < v.stage_count; ++s) loading.SetLoadSplitFactor(s, field.load_split[std::size_t(s)]);

    CModelData& data = settings.model_data();
    data.mesh_type = m.mesh_type;
    data.element_type = m.element_type;
    data.excavation_nodes = m.excavation_nodes;
    data.external_nodes = m.external_nodes;
    data.expansion_factor = m.radial_expansion;
    data.gradation_factor = m.gradation;
    data.advanced_discretization = std::uint8_t(m.region_mode);
    data.approximate_element_count = m.wanted_element_count;
    data.default_exterior_condition = m.exterior_pinned ? 0 : 1;
    data.materials.resize(std::size_t(m.table_sizes[0]));
    for (int i = 0; i < m.table_sizes[0]; ++i) {
        CMaterialProperties& material = data.materials[std::size_t(i)];
        material = reader.GetMaterialEntry(i);
        const CFileLoadingRecord& own = reader.GetMaterialLoadingRecord(i);
        material.own_field_stress = std::uint8_t(own.custom_field_stress);
        material.own_constant = own.constant;
        material.own_gravity = own.gravity;
    }
    data.bolts.resize(std::size_t(m.table_sizes[1]));
    for (int i = 0; i < m.table_sizes[1]; ++i) data.bolts[std::size_t(i)] = reader.GetBoltEntry(i);
    data.liners.resize(std::size_t(m.table_sizes[2]));
    for (int i = 0; i < m.table_sizes[2]; ++i) data.liners[std::size_t(i)] = reader.GetLinerEntry(i);
    data.joints.resize(std::size_t(m.table_sizes[3]));
    for (int i = 0; i < m.table_sizes[3]; ++i) data.joints[std::size_t(i)] = reader.GetJointEntry(i);
    data.composite_properties.resize(std::size_t(m.table_sizes[4]));
    for (int i = 0; i < m.table_sizes[4]; ++i) reader.GetCompositeEntry(i, data.composite_properties[std::size_t(i)]);
    data.structural_properties.resize(std::size_t(m.table_sizes[5]));
    for (int i = 0; i < m.table_sizes[5]; ++i)
        reader.GetStructuralEntry(i, data.structural_properties[std::size_t(i)]);

    const CFileGroundwaterValues& g = reader.GetGroundwaterValues();
    CGroundwaterSettings& water = settings.groundwater();
    water.method = GroundwaterMethodOfWord(g.method_word);
    water.interpolation_method = g.interpolation;
    water.unit_weight_of_water = g.unit_weight_of_water;
    water.stress_with_groundwater = g.water_and_stress ? 1 : 0;
    water.tolerance = g.tolerance;
    water.iterations = g.iterations;
    water.user_functions = g.user_functions;
    document.auto_liner_removal = mesh.GetAutoLinerRemoval();
    std::size_t at = 0;
    for (std::size_t i = 0; i < g.piezo_numbers.size(); ++i) {
        CPointList points;
        for (int k = 0; k < g.piezo_counts[i]; ++k, at += 2)
            points.append({g.piezo_coordinates[at], g.piezo_coordinates[at + 1]});
        document.AddPiezometricLine(g.piezo_numbers[i], points);
    }
    if (!g.grid_x.empty()) {
        auto* grid = new CEnt_WaterPressureGrid;
        for (std::size_t i = 0; i < g.grid_x.size(); ++i) grid->SetPoint(int(i), g.grid_x[i], g.grid_y[i], g.grid_values[i]);
        manager.add_entity(grid, false);
    }
    if (reader.HasDiscRegions()) {
        document.discretization = std::make_unique<CEnt_Discretization>(&manager);
        for (const CDiscretizationRegion& region : reader.discretization_regions())
            document.discretization->AppendRegion(region);
    }

    reader.boundary_list().MoveToEntityManager(manager);
    reader.bolt_list().MoveToEntityManager(manager);
    reader.traction_groups().MoveToEntityManager(manager);
    reader.discharge_sections().MoveToEntityManager(manager);
    settings.DistributedLoadTable() = reader.distributed_loads();
    if (materials != nullptr && !reader.element_materials().empty()) {
        materials->SetEntityManager(&manager);
        std::string error;
        if (BuildBoundaryMesh(manager, *materials, error)) materials->CopyMaterialsFromTriangles(reader.element_materials());
        document.material_mesh = materials;
    }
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
