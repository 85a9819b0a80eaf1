/*
 * Moves what a model file reader has parsed into the document: property tables, loading, analysis
 * and groundwater settings go to the project settings, while piezometric lines, boundaries, bolts
 * and the mesh go to the entity manager. A full load runs in two steps, ReadModel and then
 * TakeModel; ImportProperties reads a file for chosen property tables alone. The loaders for
 * materials, bolts, liners and joints share one pattern: take the reader's entry, put back the
 * model's values where the file's do not apply, and move the result over the model's entry. The
 * model's stage count must be set before the staged tables are loaded, because it limits how many
 * stage slots come from the file. Files below versions 5.0, 5.035 and 5.9 take their own branches
 * where their content differs.
 */
#include "model/file/model_loader.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <map>
#include <memory>

#include "framework/cad/drawing/entity_manager.h"
#include "framework/core/units.h"
#include "model/file/model_file_reader.h"
#include "model/meshes/stage_mesh.h"
#include "model/objects/boundaries/bound_excavation.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/bound_joint.h"
#include "model/objects/boundaries/bound_joint_mat_helper.h"
#include "model/objects/boundaries/discretization.h"
#include "model/objects/groundwater/piezometric_line.h"
#include "model/objects/groundwater/water_pressure_grid.h"
#include "model/objects/loads/bolt.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/project_settings.h"
#include "plat/text.h"

namespace {

// A switch the file gives as a number: on at 1 or more.
std::uint8_t Switch(std::uint8_t value) { return value >= 1 ? 1 : 0; }
// The same rule for int fields, where a negative value also counts as off: 2 gives 1, while 0 and
// -1 give 0.
int Switch(int value) { return value >= 1 ? 1 : 0; }

// Scans the manager's entities in their order and returns the first with the type code, or null if
// there is none. The cast is unchecked, so the caller must pass the type code that belongs to
// Entity.
template <class Entity>
Entity* FirstOfType(GKT_EntityManager& manager, int type) {
    for (CEntity* entity : manager.entities()) {
        if (entity->get_type_code() == type) return static_cast<Entity*>(entity);
    }
    return nullptr;
}

// In an axisymmetric analysis the out-of-plane stress ratio is the in-plane one.
void ApplyAxisymmetricRatio(CGravityFieldStress& gravity, bool axisymmetric) {
    // FLT_MIN is so small that practically every difference counts: 0.5 in plane and 1.0 out of
    // plane differ by 0.5, and both end up 0.5. Without the axisymmetric option the two ratios
    // stay independent.
    if (axisymmetric && std::fabs(gravity.ratio_in_plane - gravity.ratio_out_of_plane) > FLT_MIN)
        gravity.ratio_out_of_plane = gravity.ratio_in_plane;
}

// The groundwater method from the word the file gives after "gw_type:".
int GroundwaterMethodOfWord(const std::string& word) {
    // The tests are case-sensitive, match anywhere in the word and run in this order, so the first
    // hit decides when a word holds more than one of the keys.
    if (word.find("Total") != std::string::npos) return CGroundwaterSettings::kTotalHeadGrid;
    if (word.find("Pressure") != std::string::npos) return CGroundwaterSettings::kPressureHeadGrid;
    if (word.find("Pore") != std::string::npos) return CGroundwaterSettings::kPorePressureGrid;
    if (word.find("Finite") != std::string::npos) return CGroundwaterSettings::kFiniteElement;
    // An empty or unknown word ends up here, so a file without a usable method word gets
    // piezometric lines.
    return CGroundwaterSettings::kPiezometricLines;
}

// The solver codes of the file (0 conjugate gradient, 1 Jacobi, 2 Gauss)
// as the settings' (1, 2, 0); -1 for a code that leaves the setting.
int SolverTypeOfFile(int code) {
    switch (code) {
    case CFileAnalysisValues::kSolverConjugateGradient: return CAnalysisSettings::kSolverConjugateGradient;
    case CFileAnalysisValues::kSolverJacobi: return CAnalysisSettings::kSolverJacobiConjugateGradient;
    case CFileAnalysisValues::kSolverGauss: return CAnalysisSettings::kSolverGauss;
    default: return -1;
    }
}

// A boundary of an older file's boundary table, by the row's kind.
std::unique_ptr<CQuarvelMeshablePoly> NewBoundary(int kind) {
    switch (kind) {
    case CBoundaryTable::kExternal: return std::make_unique<CBound_External>();
    case CBoundaryTable::kExcavation: return std::make_unique<CBound_Excavation>();
    case CBoundaryTable::kJoint: return std::make_unique<CBound_Joint>();
    case CBoundaryTable::kMaterial: return std::make_unique<CBound_Material>();
    case CBoundaryTable::kStage: return std::make_unique<CBound_Stage>();
    // LoadBoundaries skips the row when it gets null, so an unknown kind produces no entity.
    default: return nullptr;
    }
}

// SetNumber is called on the concrete class, so kind must be the one NewBoundary made the object
// with; the casts are unchecked. A kind added to one switch has to be added to the other as well.
void SetBoundaryNumber(CQuarvelMeshablePoly& boundary, int kind, int number) {
    switch (kind) {
    case CBoundaryTable::kExternal: static_cast<CBound_External&>(boundary).SetNumber(number); break;
    case CBoundaryTable::kExcavation: static_cast<CBound_Excavation&>(boundary).SetNumber(number); break;
    case CBoundaryTable::kJoint: static_cast<CBound_Joint&>(boundary).SetNumber(number); break;
    case CBoundaryTable::kMaterial: static_cast<CBound_Material&>(boundary).SetNumber(number); break;
    case CBoundaryTable::kStage: static_cast<CBound_Stage&>(boundary).SetNumber(number); break;
    default: break;
    }
}

}  // namespace

// The settings entity is looked up once, here. If the manager has none at this moment, settings_
// stays null for the loader's lifetime, and ReadModel and ImportProperties return false.
CModelLoader::CModelLoader(GKT_EntityManager& manager)
    : manager_(manager), settings_(FirstOfType<CProjectSettings>(manager, kTypeProjectSettings)) {}

CModelLoader::~CModelLoader() = default;

// True means that the file was read and its content taken. Whether the mesh itself went into the
// manager is the result of TakeModel, which is not passed on; a caller that needs it calls the two
// steps itself.
bool CModelLoader::LoadModel(CStageMesh& mesh, CModelFileReader& reader, GKT_ReadProgress* progress, GKT_Units* units,
                             bool import) {
    if (!ReadModel(mesh, reader, progress, import)) return false;
    TakeModel(mesh, reader, units);
    return true;
}

// Changes nothing in the project settings itself; the content waits in the reader and the mesh
// until TakeModel. With no settings entity the file is not read at all, because the null test
// comes first.
bool CModelLoader::ReadModel(CStageMesh& mesh, CModelFileReader& reader, GKT_ReadProgress* progress, bool import) {
    reader.SetBinaryMeshFile(binary_mesh_path_);
    return settings_ != nullptr && reader.Read(&mesh, progress, import);
}

// To be called after ReadModel has returned true with the same mesh and reader, since settings_ is
// used here without a null test. Returns whether the mesh was added to the manager.
bool CModelLoader::TakeModel(CStageMesh& mesh, CModelFileReader& reader, GKT_Units* units) {
    notes_.clear();
    if (binary_mesh_path_.empty()) mesh.BuildElementArray();
    // Must come before the loaders below: the materials, liners, joints and stage names are all
    // fitted to this count. ImportProperties does not set it, which is why the file's and the
    // model's counts can differ there.
    settings_->analysis().SetNumStages(reader.GetStageCount());
    LoadMaterials(reader);
    LoadBoltProperties(reader);
    LoadLoading(reader);
    LoadAnalysisSettings(reader, units);
    LoadLiners(reader);
    LoadJoints(reader);
    LoadGroundwater(reader);
    LoadMeshSetup(reader, mesh);
    LoadDiscretizationRegions(reader);
    CModelData& data = settings_->model_data();
    // From 5.9 the file states the condition itself, and pinned becomes 0. Older files have it
    // inferred from the mesh, where infinite elements give 1 and their absence gives 0.
    if (reader.GetProgramVersion() >= 5.9) {
        data.default_exterior_condition = reader.GetModelValues().exterior_pinned ? 0 : 1;
    } else {
        data.default_exterior_condition = mesh.HasInfiniteElements() ? 1 : 0;
    }
    LoadBoundaries(reader, mesh);
    LoadBolts(reader);
    reader.traction_groups().MoveToEntityManager(manager_);
    settings_->DistributedLoadTable().CopyFrom(reader.distributed_loads());
    reader.discharge_sections().MoveToEntityManager(manager_);
    bool taken = false;
    // A file may hold geometry without a mesh. The mesh is added only if it has nodes beyond
    // kFirstMeshNode and at least one element; otherwise the manager does not get it and the
    // result is false.
    if (mesh.GetNodeCount() > kFirstMeshNode && mesh.GetFirstElement() != nullptr) {
        // The manager receives the address of the caller's object, not a new mesh, so after a true
        // result the caller must not let the object go while the manager still holds it.
        manager_.add_entity(&mesh, false);
        taken = true;
        // Material numbers start at 1 in the mesh and at 0 in the model data, so mesh material 3
        // takes its colour from GetMaterial(2). Numbers without a material are passed over.
        for (int m = 1; m <= CPropertyTables::kMaterialCount; ++m) {
            const CMaterialProperties* material = data.GetMaterial(m - 1);
            if (material != nullptr) mesh.SetMaterialFill(m, material->colour, INT_MAX);
        }
    }
    if (mesh.GetNodeCount() > 0) mesh.FreeElementArray();
    settings_->SetDiscretized(reader.GetModelValues().discretized);
    // The entities were added in loading order, with the mesh after boundaries and bolts, so the
    // sort has to follow the last addition.
    manager_.sort_by_draw_order();
    return taken;
}

// Replaces only the chosen tables and leaves the model's geometry, mesh and stage count alone. It
// returns false, before any table is touched, if there is no settings entity or the file cannot be
// read.
bool CModelLoader::ImportProperties(CModelFileReader& reader, bool materials, bool joints, bool bolts, bool liners) {
    notes_.clear();
    if (settings_ == nullptr) return false;
    {
        // The mesh only receives the file; it goes once the file is read.
        CStageMesh mesh(&manager_);
        // What the file's rows do not give stays as the document has it.
        reader.SetPropertyBase(settings_->model_data());
        if (!reader.Read(&mesh, nullptr, true)) return false;
    }
    // This also replaces the model's groundwater user functions, because the imported materials
    // refer to them by index. The materials' own field stress and load split stay the model's, as
    // LoadLoading is not run here.
    if (materials) LoadMaterials(reader);
    if (joints) LoadJoints(reader);
    if (bolts) LoadBoltProperties(reader);
    if (liners) LoadLiners(reader);
    const int file_stages = reader.GetStageCount();
    const int stages = settings_->analysis().GetStageCount();
    // Repeats the comparison by which LoadLiners and LoadJoints decide on their stage switches, so
    // that the user learns of it. Differing counts do not fail the import; the note is added and
    // the result is still true.
    if ((joints || liners) && file_stages != stages) {
        notes_.push_back(plat::format_c(
            "The file has %d stages and the model %d: the stage factors of the imported liners and joints "
            "were switched off.",
            file_stages, stages));
    }
    return true;
}

// The number of leading stage slots that both the file and the model have: 5 stages in the file
// and 8 in the model give 5. The clamp keeps the result usable as a loop bound over the slot
// arrays, even for a negative or too large count.
int CModelLoader::SharedStageCount(const CModelFileReader& reader) const {
    return std::clamp(std::min(settings_->analysis().GetStageCount(), reader.GetStageCount()), 0, kStageSlotCount);
}

void CModelLoader::LoadMaterials(const CModelFileReader& reader) {
    CGroundwaterSettings& groundwater = settings_->groundwater();
    // The function table is taken first, because the check of custom hydraulic models below is
    // made against its new size.
    groundwater.user_functions = reader.GetGroundwaterValues().user_functions;
    const int stages = std::clamp(settings_->analysis().GetStageCount(), 0, kStageSlotCount);
    const int shared = SharedStageCount(reader);
    const int functions = int(groundwater.user_functions.size());
    for (std::size_t i = 0; i < settings_->model_data().materials.size(); ++i) {
        CMaterialProperties& target = settings_->model_data().materials[i];
        CMaterialProperties read = reader.GetMaterialEntry(int(i));
        // What the file cannot give past the stage counts stays the model's own,
        // as do the own field stress and the load split, which the loading takes.
        for (int s = shared; s < kStageSlotCount; ++s) {
            // With 5 stages in the file and 8 in the model, slots 0 to 4 keep the file's factors
            // and slot 5 onwards gets the model's back.
            read.stage_factors[std::size_t(s)] = target.stage_factors[std::size_t(s)];
            read.hydraulic_stage_factors[std::size_t(s)] = target.hydraulic_stage_factors[std::size_t(s)];
        }
        // The piezo numbers are cut at the model's stage count and not at the shared one. With 5
        // stages in the file and 8 in the model, slots 0 to 7 stay as the reader gives them and
        // the model's numbers return from slot 8.
        for (int s = stages; s < kStageSlotCount; ++s) read.SetStagePiezoNumber(s, target.GetStagePiezoNumber(s));
        read.own_field_stress = target.own_field_stress;
        read.own_constant = target.own_constant;
        read.own_gravity = target.own_gravity;
        read.load_split_on = target.load_split_on;
        read.load_split_body_forces = target.load_split_body_forces;
        read.load_split_element_stresses = target.load_split_element_stresses;
        read.load_split = target.load_split;
        read.staged_piezo = Switch(read.staged_piezo);
        read.hu_type = Switch(read.hu_type);
        read.use_grid_values = Switch(read.use_grid_values);
        read.hydraulic_stage_factors_on = Switch(read.hydraulic_stage_factors_on);
        read.cam_clay_poisson_given = Switch(read.cam_clay_poisson_given);
        read.cam_clay_n_given = Switch(read.cam_clay_n_given);
        read.cam_clay_ocr_given = Switch(read.cam_clay_ocr_given);
        read.dc_variable_poisson = Switch(read.dc_variable_poisson);
        read.datum_on = Switch(read.datum_on);
        read.stage_factors_on = Switch(read.stage_factors_on);
        // The hydraulic property is edited in a local object, so a change has no effect until
        // SetHydraulic puts it back.
        CHydraulicProperty hydraulic = read.GetHydraulic();
        // A custom model whose function is not in the table cannot be computed.
        if (hydraulic.model == CHydraulicProperty::kCustom &&
            (hydraulic.function_index < 0 || hydraulic.function_index >= functions)) {
            // With three functions in the table, indices 0 to 2 stay custom, while -1 or 3 falls
            // back to the simple model. With an empty table every custom model falls back.
            hydraulic.model = CHydraulicProperty::kSimple;
        }
        read.SetHydraulic(hydraulic);
        target = std::move(read);
    }
}

void CModelLoader::LoadBoltProperties(const CModelFileReader& reader) {
    const double version = reader.GetProgramVersion();
    for (std::size_t i = 0; i < settings_->model_data().bolts.size(); ++i) {
        CBoltProperties& target = settings_->model_data().bolts[i];
        CBoltProperties read = reader.GetBoltEntry(int(i));
        if (version < 5.035 && (read.bolt_type == kBoltEndAnchored || read.bolt_type == kBoltSwellex)) {
            // Older rows gave every type's residual capacity in one field.
            double& own = read.bolt_type == kBoltSwellex ? read.residual_swellex : read.residual_end_anchored;
            // own is a reference into read, so its value has to be copied before the next line
            // overwrites it. A swellex row with 4.0 in residual_swellex ends with 4.0 in
            // residual_fully_bonded.
            read.residual_fully_bonded = own;
            // The type's own field then gets the model's previous value back, since the file's
            // number has moved to the other field.
            own = read.bolt_type == kBoltSwellex ? target.residual_swellex : target.residual_end_anchored;
        }
        if (version < 5.9) {
            // The row's last four values and the bulges came with 5.9.
            read.tieback_bond_strength = target.tieback_bond_strength;
            read.bond_length_by_percentage = target.bond_length_by_percentage;
            read.bond_length_percentage = target.bond_length_percentage;
            read.bond_length = target.bond_length;
            read.bulges_on = target.bulges_on;
            read.bulge_kind = target.bulge_kind;
            read.SetBulges(target.GetBulges());
        }
        // These three are on only at exactly 1, the others at 1 or more.
        read.face_plates = read.face_plates == 1 ? 1 : 0;
        // Runs after the branch for older files, so a value kept from the model is brought to 0 or
        // 1 too. A 2 gives 0 here, where Switch would give 1.
        read.bond_length_by_percentage = read.bond_length_by_percentage == 1 ? 1 : 0;
        read.bulges_on = read.bulges_on == 1 ? 1 : 0;
        read.pull_force_on = Switch(read.pull_force_on);
        read.cable_shear_stiffness_on = Switch(read.cable_shear_stiffness_on);
        read.swellex_bilinear_off = Switch(read.swellex_bilinear_off);
        read.constant_install = Switch(read.constant_install);
        target = std::move(read);
    }
}

void CModelLoader::LoadLoading(const CModelFileReader& reader) {
    CLoadingSettings& loading = settings_->loading();
    const CFileLoadingRecord& record = reader.GetLoadingRecord();
    const bool axisymmetric = reader.GetAnalysisOption() == CFileAnalysisValues::kAxisymmetric;
    loading.field_stress_type = record.field_stress_type;
    if (record.field_stress_type == CLoadingSettings::kGravityFieldStress) {
        // Gravity stress turns the elevation labels on. Other stress types leave their visibility
        // as it was, and a model without the labels is simply passed over.
        if (CEntity* labels = FirstOfType<CEntity>(manager_, kTypeGroundElevationLabels)) labels->set_visible(true);
    }
    loading.constant = record.constant;
    // The two gravity switches come with the gravity values.
    loading.gravity = record.gravity;
    ApplyAxisymmetricRatio(loading.gravity, axisymmetric);
    // Mode -1 leaves the decision to the first stage's factor: 0.6 means that the load is split,
    // 1.0 that it is not. With another mode the factors are not consulted, and 1 alone turns the
    // split on.
    const bool split = record.load_split_mode == -1 ? record.load_split[0] < 1.0 : record.load_split_mode == 1;
    loading.SetLoadSplit(split);
    // Factors past the last one given are 0 either way.
    int last = 0;
    for (int s = 0; s < kStageSlotCount; ++s) {
        if (record.load_split[std::size_t(s)] != 0.0) last = s;
    }
    // Zeros between given factors are written too. Factors 0.6, 0, 0.4 followed by zeros give last
    // = 2, so slots 0 to 2 are set; if all are zero, slot 0 is still set.
    for (int s = 0; s <= last; ++s) loading.SetLoadSplitFactor(s, record.load_split[std::size_t(s)]);

    std::vector<CMaterialProperties>& materials = settings_->model_data().materials;
    for (std::size_t i = 0; i < materials.size(); ++i) {
        const CFileLoadingRecord& own = reader.GetMaterialLoadingRecord(int(i));
        CMaterialProperties& material = materials[i];
        // Here the own stress fields that LoadMaterials held back are filled from the material's
        // own loading record, and the axisymmetric rule is applied to each material as it was to
        // the global stress.
        material.SetCustomFieldStress(own.custom_field_stress > 0);
        material.own_constant = own.constant;
        material.own_gravity = own.gravity;
        ApplyAxisymmetricRatio(material.own_gravity, axisymmetric);
    }
    double horizontal = 0.0, vertical = 0.0;
    bool applied = false;
    int stage = 1;
    reader.GetSeismicLoading(horizontal, vertical, applied, stage);
    loading.SetSeismicCoefficients(horizontal, vertical);
    loading.SetSeismicStage(stage);
    loading.SetSeismicInStage(applied);
    // The materials' own splits are taken with the global switch off too:
    // the writer keeps them, and a file opened and saved must as well.
    if (!materials.empty()) {
        // The bound is the file's stage count, limited to the slots there are; slots beyond it
        // keep what the material already holds.
        const int stages = std::clamp(reader.GetStageCount(), 0, kStageSlotCount);
        for (std::size_t i = 0; i < materials.size(); ++i) {
            CMaterialProperties& material = materials[i];
            const CMaterialProperties& read = reader.GetMaterialEntry(int(i));
            for (int s = 0; s < stages; ++s)
                material.load_split[std::size_t(s)] = reader.GetMaterialLoadSplit(int(i), s);
            // The switches are read from the reader's entry and not from the material, because
            // LoadMaterials has put the model's previous values back there.
            material.load_split_on = Switch(read.load_split_on);
            material.load_split_body_forces = Switch(read.load_split_body_forces);
            material.load_split_element_stresses = Switch(read.load_split_element_stresses);
        }
    }
}

// Copies the solver, summary, mesh, unit and strength reduction values. The stage count must
// already be set, as the stage names are fitted to it at the end.
void CModelLoader::LoadAnalysisSettings(const CModelFileReader& reader, GKT_Units* units) {
    CAnalysisSettings& analysis = settings_->analysis();
    const CFileAnalysisValues& values = reader.GetAnalysisValues();
    const CFileModelValues& model = reader.GetModelValues();
    analysis.SetTolerance(values.tolerance);
    if (const int solver = SolverTypeOfFile(values.solver); solver >= 0) analysis.SetSolverType(solver);
    analysis.SetAnalysisText(model.summary_analysis);
    analysis.SetAuthor(model.summary_author);
    analysis.SetComments(model.summary_comments);
    analysis.SetCompany(model.summary_company);
    analysis.SetTitle(values.title);
    analysis.SetMaxIterations(values.max_iterations);
    // The solver's load steps: the writer writes them, so a file opened and
    // saved keeps them.
    analysis.SetLoadSteps(values.load_steps);
    analysis.SetConvergenceCriterion(values.convergence_criterion);
    // Every option other than plane strain is taken as axisymmetric.
    analysis.SetAnalysisType(values.option != CFileAnalysisValues::kPlaneStrain ? CAnalysisSettings::kAxisymmetric
                                                                                 : CAnalysisSettings::kPlaneStrain);
    CModelData& data = settings_->model_data();
    // LoadMeshSetup, which TakeModel calls later, writes this value and the three below again and
    // may raise the element type for older files, so its result is the one that stands.
    data.mesh_type = model.mesh_type;
    data.element_type = model.element_type;
    data.gradation_factor = model.gradation;
    data.expansion_factor = model.radial_expansion;
    analysis.SetPrecision(values.precision);
    // A null units pointer means that the caller's units are left alone. Otherwise an empty name
    // in the file selects metric units with MPa.
    if (units != nullptr) {
        std::string name = values.unit_system_name;
        if (name.empty()) {
            units->set_system(kUnitsMetricMPa);
        } else {
            units->exchange_system_name(false, name);
        }
    }
    analysis.SetDisplacementResetStages(model.displacement_control_stages);
    analysis.SetStrengthReduction(values.strength_reduction);
    analysis.SetAutoSRF(values.auto_srf);
    analysis.SetSRFStep(values.srf_step);
    analysis.SetInitialSRF(values.initial_srf);
    analysis.SetFinalSRF(values.final_srf);
    analysis.SetMaxIterationsSRF(values.srf_iterations);
    analysis.SetToleranceSRF(values.srf_tolerance);
    analysis.SetDeltaFS(values.delta_fs);
    analysis.SetUserDefinedSRF(values.user_defined_srf);
    analysis.SetAccelerateSRF(values.accelerate_srf);
    analysis.SetConvergenceTypeSRF(values.srf_convergence_type);
    double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
    // The call returns whether there is an area and also fills in the corners, so it has to come
    // before SetSearchArea. The corners start at 0 so that they are defined in either case.
    analysis.SetHasSearchArea(reader.GetSearchArea(x1, y1, x2, y2));
    analysis.SetSearchArea(x1, y1, x2, y2);
    analysis.SetBrittleFailure(values.brittle_failure);
    std::vector<std::string> names = model.stage_names;
    // names is a copy, so fitting it to the model's stage count leaves the reader's list
    // unchanged.
    ResizeStageNames(names, analysis.GetStageCount());
    analysis.SetStageNames(std::move(names));
}

void CModelLoader::LoadLiners(const CModelFileReader& reader) {
    // Files below 5.0 keep the model's stage factors and stage switch for each liner. The early
    // return also leaves the composite and structural tables as the model has them.
    if (reader.GetProgramVersion() < 5.0) {
        for (std::size_t i = 0; i < settings_->model_data().liners.size(); ++i) {
            CLinerProperties& target = settings_->model_data().liners[i];
            CLinerProperties read = reader.GetLinerEntry(int(i));
            read.stage_factors = target.stage_factors;
            read.staged = target.staged;
            target = std::move(read);
        }
        return;
    }
    const int shared = SharedStageCount(reader);
    const bool same_stages = reader.GetStageCount() == settings_->analysis().GetStageCount();
    for (std::size_t i = 0; i < settings_->model_data().liners.size(); ++i) {
        CLinerProperties& target = settings_->model_data().liners[i];
        CLinerProperties read = reader.GetLinerEntry(int(i));
        std::array<CLinerStageFactors, kStageSlotCount> stages = target.stage_factors;
        // The list starts as the model's, and the file's factors go over the shared slots: 3
        // stages in the file and 5 in the model replace slots 0 to 2 and leave the rest.
        for (int s = 0; s < shared; ++s) stages[std::size_t(s)] = reader.GetLinerStageEntry(int(i), s);
        read.stage_factors = stages;
        // With unequal counts the factors are a mix of file and model slots, so staging is turned
        // off whatever the file's switch says.
        read.staged = same_stages ? Switch(read.staged) : 0;
        read.include_unit_weight = Switch(read.include_unit_weight);
        read.sliding_gap = Switch(read.sliding_gap);
        read.by_thickness = Switch(read.by_thickness);
        target = std::move(read);
    }
    CModelData& data = settings_->model_data();
    // Unlike the liners, these entries are handed to the reader to be filled in place instead of
    // being replaced by a finished one.
    for (std::size_t i = 0; i < data.composite_properties.size(); ++i)
        reader.GetCompositeEntry(int(i), data.composite_properties[i]);
    for (std::size_t i = 0; i < data.structural_properties.size(); ++i)
        reader.GetStructuralEntry(int(i), data.structural_properties[i]);
}

// Merges stage factors as LoadLiners does, but for all file versions: the shared slots come from
// the file, the later ones from the model.
void CModelLoader::LoadJoints(const CModelFileReader& reader) {
    const int shared = SharedStageCount(reader);
    const bool same_stages = reader.GetStageCount() == settings_->analysis().GetStageCount();
    for (std::size_t i = 0; i < settings_->model_data().joints.size(); ++i) {
        CJointProperties& target = settings_->model_data().joints[i];
        CJointProperties read = reader.GetJointEntry(int(i));
        auto stages = target.stage_factors;
        for (int s = 0; s < shared; ++s) stages[std::size_t(s)] = reader.GetJointStageEntry(int(i), s);
        read.stage_factors = stages;
        read.additional_pressure_on = Switch(read.additional_pressure_on);
        read.liner_side_only = Switch(read.liner_side_only);
        read.groundwater_pressure = Switch(read.groundwater_pressure);
        read.initial_deformation = Switch(read.initial_deformation);
        read.strength_reduction = Switch(read.strength_reduction);
        // Staged slip follows the file only if both stage counts agree; 5 stages against 8 force
        // it to 0, while the merged factors are still stored.
        read.staged_slip = same_stages ? Switch(read.staged_slip) : 0;
        target = std::move(read);
    }
}

void CModelLoader::LoadGroundwater(const CModelFileReader& reader) {
    const CFileGroundwaterValues& values = reader.GetGroundwaterValues();
    CGroundwaterSettings& groundwater = settings_->groundwater();
    // The coordinates of all lines stand in one flat list of x, y pairs, and this position runs on
    // from line to line. Counts of 2 and 3 give the first line entries 0 to 3 and the second
    // entries 4 to 9.
    std::size_t at = 0;
    for (std::size_t i = 0; i < values.piezo_numbers.size(); ++i) {
        auto line = std::make_unique<CPiezometricLineEntity>();
        line->SetNumber(values.piezo_numbers[i]);
        groundwater.Reserve(values.piezo_numbers[i]);
        // A line without a count gets no vertices but is still added under its number.
        const int count = i < values.piezo_counts.size() ? values.piezo_counts[i] : 0;
        // The test on at + 1 makes sure that a whole pair is left, so a list that is too short
        // ends the line early instead of being read past its end.
        for (int k = 0; k < count && at + 1 < values.piezo_coordinates.size(); ++k, at += 2) {
            CPolyVertex vertex;
            vertex.x = values.piezo_coordinates[at];
            vertex.y = values.piezo_coordinates[at + 1];
            line->append_vertex(vertex);
        }
        line->recalc_extents();
        manager_.add_entity(line.release(), false);
    }
    if (!values.grid_x.empty()) {
        auto grid = std::make_unique<CEnt_WaterPressureGrid>();
        // The shortest of the three lists decides, so each point has both coordinates and a value:
        // lengths 10, 10 and 8 give 8 points.
        const std::size_t points = std::min({values.grid_x.size(), values.grid_y.size(), values.grid_values.size()});
        for (std::size_t k = 0; k < points; ++k)
            grid->SetPoint(int(k), values.grid_x[k], values.grid_y[k], values.grid_values[k]);
        manager_.add_entity(grid.release(), false);
    }
    groundwater.interpolation_method = values.interpolation;
    groundwater.unit_weight_of_water = values.unit_weight_of_water;
    groundwater.tolerance = values.tolerance;
    groundwater.iterations = values.iterations;
    groundwater.stress_with_groundwater = values.water_and_stress ? 1 : 0;
    groundwater.method = GroundwaterMethodOfWord(values.method_word);
}

// Needs the mesh to be read already, as the element type of older files is checked against it. The
// values shared with LoadAnalysisSettings are set again here.
void CModelLoader::LoadMeshSetup(const CModelFileReader& reader, const CStageMesh& mesh) {
    const CFileModelValues& model = reader.GetModelValues();
    CModelData& data = settings_->model_data();
    data.mesh_type = model.mesh_type;
    data.element_type = model.element_type;
    // Older files kept the linear type with a quadratic mesh.
    if (reader.GetProgramVersion() < 5.9 && mesh.GetNodeCount() > kFirstMeshNode && mesh.IsQuadratic()) {
        // The number of corners is kept and only the order is raised: T3 becomes T6 and Q4 becomes
        // Q8. A type that is already quadratic matches neither test.
        if (data.element_type == kSettingsElementT3) data.element_type = kSettingsElementT6;
        if (data.element_type == kSettingsElementQ4) data.element_type = kSettingsElementQ8;
    }
    data.expansion_factor = model.radial_expansion;
    data.gradation_factor = model.gradation;
    data.excavation_nodes = model.excavation_nodes;
    data.external_nodes = model.external_nodes;
    data.approximate_element_count = model.wanted_element_count;
}

void CModelLoader::LoadDiscretizationRegions(CModelFileReader& reader) {
    auto* discretization = FirstOfType<CEnt_Discretization>(manager_, kTypeDiscretization);
    const std::vector<CDiscretizationRegion>& regions = reader.discretization_regions();
    if (discretization == nullptr) {
        // With nothing to store, a missing entity is not created.
        if (regions.empty()) return;
        // A model always has one; regions are never dropped for want of it.
        discretization = new CEnt_Discretization(&manager_);
        manager_.add_entity(discretization, false);
    }
    // The old regions go even if the file has none, so regions of the previous content cannot
    // remain. In that case the advanced switch keeps its value, as the return below comes before
    // it is set.
    discretization->RemoveAllRegions();
    if (regions.empty()) return;
    settings_->model_data().advanced_discretization = reader.GetModelValues().region_mode == 1 ? 1 : 0;
    for (const CDiscretizationRegion& region : regions) discretization->AppendRegion(region);
}

// From 5.9 the reader holds finished boundary entities that are handed over whole. For older files
// they are built here from table rows, and joints then take segment properties from the mesh's
// joint lines, if there is a mesh.
void CModelLoader::LoadBoundaries(CModelFileReader& reader, const CStageMesh& mesh) {
    if (reader.GetProgramVersion() >= 5.9) {
        reader.boundary_list().MoveToEntityManager(manager_);
        return;
    }
    // One counter for each kind, indexed by the kind itself, so the kinds NewBoundary accepts must
    // lie between 0 and 4. Rows of kinds external, joint, external are numbered 0, 0 and 1.
    int numbers[5] = {0, 0, 0, 0, 0};
    int joint_lines = 0;
    for (int row = 0; row < reader.GetBoundaryCount(); ++row) {
        const int kind = reader.GetBoundaryKind(row);
        std::unique_ptr<CQuarvelMeshablePoly> boundary = NewBoundary(kind);
        if (boundary == nullptr) continue;
        boundary->set_group_code(kGroupStageBoundary);
        if (kind == CBoundaryTable::kJoint) {
            auto& joint = static_cast<CBound_Joint&>(*boundary);
            joint.SetEndCondition(reader.GetBoundaryEndCondition(row));
            joint.SetInstallStage(reader.GetBoundaryInstallStage(row));
            joint.SetMeshJointId(reader.GetBoundaryMeshJointId(row));
        }
        const int records = reader.GetBoundaryVertexCount(row);
        for (int j = 0; j < records; ++j) {
            // A row mixes two sorts of record: a nonzero number marks a vertex, and 0 marks an
            // intermediate point that the loop over k has already taken up with its vertex.
            const CBoundaryVertexRecord* record = reader.GetBoundaryVertexRecord(row, j);
            // A point belongs to the vertex before it.
            if (record == nullptr || record->number == 0) continue;
            CPolyVertex vertex;
            vertex.x = record->x;
            vertex.y = record->y;
            vertex.selected = record->selected == 1 ? 1 : 0;
            vertex.visible = record->visible == 1 ? 1 : 0;
            boundary->append_vertex(vertex);
            CPointList points;
            // Records V, P, P, V, where the first V has a point count of 2, give that vertex the
            // records at j + 1 and j + 2; the outer loop then passes over both. The bound on
            // records cuts off a count that reaches beyond the row.
            for (int k = 1; k <= record->point_count && j + k < records; ++k) {
                const CBoundaryVertexRecord* point = reader.GetBoundaryVertexRecord(row, j + k);
                points.append({point->x, point->y});
            }
            // get_last_index is the index of the vertex just appended, so this has to follow
            // append_vertex. An empty list is stored as well.
            boundary->set_segment_points(boundary->get_last_index(), points);
        }
        // The oldest files give a joint one property on its own line; its
        // joint elements, where the mesh has them, say more below.
        if (const int property = reader.GetBoundaryJointProperty(row); kind == CBoundaryTable::kJoint && property >= 0) {
            auto& joint = static_cast<CBound_Joint&>(*boundary);
            // Vertex indices start at 1. The property is used as a zero-based index as it stands,
            // unlike the mesh's joint line properties, which are reduced by one.
            for (int v = 1; v <= joint.get_last_index(); ++v) joint.SetSegmentProperty(v, property);
        }
        boundary->recalc_extents();
        SetBoundaryNumber(*boundary, kind, numbers[kind]++);
        CQuarvelMeshablePoly* added = boundary.release();
        // The joint has to be in the manager before its segments are assigned, because
        // AssignJointSegmentProperties looks it up there by its mesh joint id. The raw pointer is
        // kept for that call, as release has emptied the smart pointer.
        manager_.add_entity(added, false);
        if (kind == CBoundaryTable::kJoint) {
            if (mesh.GetNodeCount() > kFirstMeshNode)
                AssignJointSegmentProperties(reader, static_cast<CBound_Joint*>(added)->GetMeshJointId(), joint_lines);
            ++joint_lines;
        }
    }
}

// For callers whose joint id is also the index of its joint line.
void CModelLoader::AssignJointSegmentProperties(const CModelFileReader& reader, int joint_number) {
    AssignJointSegmentProperties(reader, joint_number, joint_number);
}

// Gives the joint's segments the properties of one mesh joint line by matching vertex coordinates.
// Segments without a match keep the property they have, such as the one LoadBoundaries set from
// the row.
void CModelLoader::AssignJointSegmentProperties(const CModelFileReader& reader, int joint_number, int line) {
    CBound_Joint* joint = nullptr;
    for (CEntity* entity : manager_.entities()) {
        if (entity->get_type_code() != kTypeJoint) continue;
        auto* candidate = static_cast<CBound_Joint*>(entity);
        // If several joints carry the same id, the first in the manager's order is taken.
        if (candidate->GetMeshJointId() == joint_number) {
            joint = candidate;
            break;
        }
    }
    // An unknown joint or a line index out of range is not an error; the joint simply stays as it
    // is.
    if (joint == nullptr || line < 0 || line >= reader.GetJointLineCount()) return;
    std::vector<DPoint> points;
    reader.GetJointLinePoints(line, points);
    // Each end point's first segment of the line, found exactly.
    std::map<std::pair<double, double>, int> segment_ending_at;
    // try_emplace keeps the first entry for a point. For a line through A, B, C and B again, B
    // maps to segment 0 and C to segment 1, and the second B is ignored. A has no entry, as no
    // segment ends there.
    for (std::size_t j = 1; j < points.size(); ++j) segment_ending_at.try_emplace({points[j].x, points[j].y}, int(j) - 1);
    for (int v = 1; v <= joint->get_last_index(); ++v) {
        const CPolyVertex& vertex = joint->get_vertex(v);
        // The lookup compares doubles exactly, so a vertex matches only if the mesh line has a
        // point with identical coordinates. A vertex that no segment ends at, such as the start of
        // an open line, is passed over.
        const auto found = segment_ending_at.find({vertex.x, vertex.y});
        if (found == segment_ending_at.end()) continue;
        const int property = reader.GetJointLineProperty(line, found->second);
        // Properties on mesh joint lines count from 1, so 3 is stored as 2. A value of 0 or less
        // assigns nothing.
        if (property >= 1) joint->SetSegmentProperty(v, property - 1);
    }
}

// From 5.9 finished bolt entities are handed over from the reader. Older files give rows, and each
// usable row becomes a bolt with two vertices.
void CModelLoader::LoadBolts(CModelFileReader& reader) {
    if (reader.GetProgramVersion() >= 5.9) {
        reader.bolt_list().MoveToEntityManager(manager_);
        return;
    }
    for (int i = 0; i < reader.GetBoltRowCount(); ++i) {
        DPoint first, second;
        const CBoltRow* row = reader.GetBoltRow(i);
        // A row that is missing, marked as not present or without end points makes no bolt, but
        // its index is still used up.
        if (row == nullptr || !row->present || !reader.GetBoltRowEnds(i, first, second)) continue;
        auto bolt = std::make_unique<CSupport_Bolts>();
        bolt->set_group_code(kGroupStageBoundary);
        CPolyVertex a, b;
        a.x = first.x;
        a.y = first.y;
        b.x = second.x;
        b.y = second.y;
        bolt->append_vertex(a);
        bolt->append_vertex(b);
        bolt->recalc_extents();
        const int install = reader.GetBoltRowInstallStage(i);
        int remove = reader.GetBoltRowRemoveStage(i);
        // A bolt removed in the stage it goes in is removed one stage later.
        if (remove == install) ++remove;
        bolt->SetInstallStage(install);
        bolt->SetRemoveStage(remove);
        bolt->SetPropertyIndex(reader.GetBoltRowProperty(i));
        // The id is the row index and not a count of bolts made: if row 1 of three is skipped, the
        // bolts have ids 0 and 2.
        bolt->SetInterpretId(i);
        manager_.add_entity(bolt.release(), false);
    }
}
