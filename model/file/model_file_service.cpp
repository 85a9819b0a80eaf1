/*
 * Saves a model document to disk and opens it again, as a user's file or as an undo snapshot, and
 * imports property tables from other model files. A user save writes the model and, where finite
 * element groundwater is in use, a second input file, and the two are put in place as a pair. A
 * snapshot keeps its meshes in files of their own, named from the model's path. Opening reads into
 * objects held locally and hands them to the context once the reading has succeeded. Each
 * operation first clears the error text and the notes; a failure leaves its reason in the first,
 * and lesser problems of a completed open or import go to the second.
 */
#include "model/file/model_file_service.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

#include "framework/cad/drawing/entity_manager.h"
#include "framework/core/file_names.h"
#include "framework/core/file_section.h"
#include "framework/core/replacing_file.h"
#include "framework/core/temp_names.h"
#include "framework/core/units.h"
#include "model/file/groundwater_input_writer.h"
#include "model/file/model_file_context.h"
#include "model/file/model_file_reader.h"
#include "model/file/model_file_writer.h"
#include "model/file/model_loader.h"
#include "model/file/model_units_probe.h"
#include "model/meshes/material_mesh.h"
#include "model/meshes/mesh_files.h"
#include "model/meshes/stage_mesh.h"
#include "model/objects/boundaries/boundary_sets.h"
#include "model/objects/groundwater/discharge_section.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/project_settings.h"
#include "model/objects/settings/property_tables.h"
#include "plat/message_box.h"

namespace fs = std::filesystem;

namespace {

// The suffix is appended to the base, not set as a new extension: a base of "/m/slope" gives
// "/m/slope.kgw". The result can equal the model's own path, so compare the two before deleting
// it.
fs::path GroundwaterInputBeside(const fs::path& model) {
    fs::path path = MeshFilesBase(model);
    path += ".kgw";
    return path;
}

// A failed save's message names the file after the system's text.
std::string NamingTheFile(const std::string& message, const fs::path& path) {
    return message + "\n" + path.string();
}

// An empty file counts as read: the text is empty and the result true.
bool ReadWhole(const fs::path& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool HasExternalBoundary(GKT_EntityManager& manager) { return manager.has_entity_of_kind(kTypeExternal); }

}  // namespace

// The mesh is tested for null before its first element is asked for, so callers may pass no mesh.
// A mesh without elements counts as none, and an axisymmetric analysis rules the method out
// whatever the settings say.
bool ModelUsesFEGroundwater(const CProjectSettings& settings, const CStageMesh* mesh) {
    return settings.groundwater().method == CGroundwaterSettings::kFiniteElement &&
           settings.analysis().GetAnalysisType() != CAnalysisSettings::kAxisymmetric && mesh != nullptr &&
           mesh->GetFirstElement() != nullptr;
}

CModelFileService::CModelFileService(CModelFileContext& context, fs::path temp_folder)
    : context_(context), temp_folder_(std::move(temp_folder)) {}

CModelFileService::~CModelFileService() = default;

// Returns false in every case, so a caller can report and leave in one statement. It also shows a
// message box, so call it once per failure.
bool CModelFileService::Fail(std::string message) {
    error_text_ = std::move(message);
    plat::message_box(error_text_, std::string(), plat::MB_OK | plat::MB_ICONERROR);
    return false;
}

// An empty folder means not yet known: it is looked up at the first call and kept for later ones.
const fs::path& CModelFileService::TempFolder() {
    if (temp_folder_.empty()) temp_folder_ = GetUndoTempFolder();
    return temp_folder_;
}

// Saving.

bool CModelFileService::WriteModelFile(const fs::path& path, bool snapshot) {
    error_text_.clear();
    notes_.clear();
    // Numbered before either writer runs, so the model and the groundwater input are both written
    // from the same numbering.
    NumberDischargeSections(context_.GetEntityManager());
    return snapshot ? WriteSnapshot(path) : WriteUserFile(path);
}

// Both files are written in full before CommitTogether replaces anything. A writer that fails
// discards whatever is open by then.
bool CModelFileService::WriteUserFile(const fs::path& path) {
    GKT_TextFile model;
    std::string error;
    if (!model.open_write(path, error)) return Fail(NamingTheFile(error, path));
    CStageMesh* mesh = context_.GetAnalysisMesh();
    CModelFileWriter writer(model, context_, mesh, false, context_.GetUnits());
    writer.SetMaterialMesh(context_.GetMaterialMesh());
    if (!writer.Write()) {
        model.discard();
        return Fail(writer.GetErrorText());
    }
    const fs::path beside = GroundwaterInputBeside(path);
    if (!context_.UsesFEGroundwater()) {
        // The old input is deleted only after this commit, so a failed save does not take it away
        // from the model it belongs to.
        if (!CommitTogether(model, path, nullptr, {})) return false;
        // Only the input beside the model goes, never the model itself.
        if (beside != path) DeleteFileIfExists(beside);
        return true;
    }
    // A path held by the context wins; the name beside the model is the fallback.
    const fs::path groundwater_path = context_.GetGroundwaterPath().empty() ? beside : context_.GetGroundwaterPath();
    GKT_TextFile groundwater;
    if (!groundwater.open_write(groundwater_path, error)) {
        model.discard();
        return Fail(NamingTheFile(error, groundwater_path));
    }
    CGroundwaterInputWriter input;
    input.SetMeshes(mesh, context_.GetMaterialMesh());
    input.SetProjectSettings(&context_.GetProjectSettings());
    input.SetEntityManager(&context_.GetEntityManager());
    if (!input.WriteTo(groundwater)) {
        model.discard();
        groundwater.discard();
        return Fail(input.GetErrorText());
    }
    return CommitTogether(model, path, &groundwater, groundwater_path);
}

// Prepares both files first, then finishes the groundwater input, then the model. The input goes
// first because its old version is kept aside and can be put back if the model's last step fails.
// With a null groundwater file only the model is committed and the groundwater path is not used.
bool CModelFileService::CommitTogether(GKT_TextFile& model, const fs::path& model_path, GKT_TextFile* groundwater,
                                       const fs::path& groundwater_path) {
    constexpr GKT_WriteKind kind = GKT_WriteKind::user_save;
    std::string error;
    if (!model.prepare_commit(error, kind)) {
        if (groundwater != nullptr) groundwater->discard();
        return Fail(NamingTheFile(error, model_path));
    }
    // Stays empty when there was no old input; the steps below use that to choose between
    // restoring a file and removing the new one.
    fs::path kept;
    if (groundwater != nullptr) {
        if (!groundwater->prepare_commit(error, kind)) {
            model.discard();
            return Fail(NamingTheFile(error, groundwater_path));
        }
        // The old input stays reachable until the model file is in place too.
        if (PathExists(groundwater_path)) {
            kept = KeepBeside(groundwater_path);
            if (kept.empty()) {
                // Read at once, since the discards below may change errno.
                const int failure = errno;
                model.discard();
                groundwater->discard();
                return Fail(NamingTheFile(SaveErrorText(failure), groundwater_path));
            }
        }
        if (!groundwater->finish_commit(error, kind)) {
            model.discard();
            if (!kept.empty()) ::unlink(kept.c_str());
            return Fail(NamingTheFile(error, groundwater_path));
        }
    }
    if (!model.finish_commit(error, kind)) {
        if (groundwater != nullptr) {
            // The old pair again: the old input back, or none as before.
            if (!kept.empty()) {
                // The rename replaces the new input with the old one in a single step. If it
                // fails, the kept copy is left on disk and the message gains a line saying so.
                if (::rename(kept.c_str(), groundwater_path.c_str()) != 0) {
                    error += "\n" + groundwater_path.string() + ": the file before this save could not be put back: " +
                             std::strerror(errno);
                }
            } else {
                ::unlink(groundwater_path.c_str());
            }
        }
        return Fail(NamingTheFile(error, model_path));
    }
    if (!kept.empty()) ::unlink(kept.c_str());
    return true;
}

// The meshes are written first and the model text last. All names derive from one base, which Read
// must derive the same way to find them.
bool CModelFileService::WriteSnapshot(const fs::path& path) {
    const fs::path base = MeshFilesBase(path);
    const fs::path before_edit = BeforeEditMeshFile(base);
    const fs::path current = MaterialMeshFile(base);
    if (CMaterialMesh* mesh = context_.GetBeforeEditMaterialMesh()) {
        std::string error;
        if (!mesh->SaveSnapshotMesh(before_edit)) return Fail(mesh->GetFileError());
        // Marked only after the mesh has been saved; Read asks ReadMeshExists for this same path
        // before it loads the mesh.
        if (!WriteMeshExists(before_edit, true, &error)) return Fail(NamingTheFile(error, before_edit));
    } else {
        // An older snapshot's before-edit mesh at this path must never come back.
        DeleteFileIfExists(before_edit);
    }
    if (CMaterialMesh* mesh = context_.GetMaterialMesh()) {
        if (!mesh->SaveSnapshotMesh(current)) return Fail(mesh->GetFileError());
    } else {
        // Read takes a missing file as no mesh, so a leftover from an earlier snapshot would be
        // loaded as this one's.
        DeleteFileIfExists(current);
    }
    GKT_TextFile model;
    std::string error;
    if (!model.open_write(path, error, GKT_WriteKind::snapshot)) return Fail(NamingTheFile(error, path));
    CModelFileWriter writer(model, context_, context_.GetAnalysisMesh(), true, context_.GetUnits());
    writer.SetBinaryMeshFile(AnalysisMeshFile(base));
    if (!writer.Write()) {
        model.discard();
        return Fail(writer.GetErrorText());
    }
    if (!model.commit(error, GKT_WriteKind::snapshot)) return Fail(NamingTheFile(error, path));
    return true;
}

// Opening.

bool CModelFileService::ReadModelFile(const fs::path& path, bool snapshot, GKT_ReadProgress* progress) {
    return Read(path, snapshot, progress, {});
}

// Works in two halves: up to BeginTakingModel the file is read into a mesh and records owned here,
// after it they are handed to the document. Keep new checks that can refuse a file in the first
// half. A non-empty name replaces the path in the message of a failed read.
bool CModelFileService::Read(const fs::path& path, bool snapshot, GKT_ReadProgress* progress,
                             const std::string& name) {
    error_text_.clear();
    notes_.clear();
    // The file's unit system is taken only once the whole file has read.
    int code = -1;
    CModelUnitsProbe().GetUnitSystem(path, code);
    // A code above 0 is the file's own system; with -1 the document's current system is used for
    // reading.
    GKT_Units units(code > 0 ? code : context_.GetUnits().get_system());
    std::unique_ptr<CModelFileReader> reader;
    if (name.empty()) {
        reader = std::make_unique<CModelFileReader>(path, &units);
    } else {
        std::string text;
        // If the text cannot be read, the reader is opened by path instead, so that IsOpen and its
        // error text report the failure in the usual way.
        reader = ReadWhole(path, text) ? std::make_unique<CModelFileReader>(std::move(text), name, &units)
                                       : std::make_unique<CModelFileReader>(path, &units);
    }
    if (!reader->IsOpen()) return Fail(reader->GetErrorText());
    GKT_EntityManager& manager = context_.GetEntityManager();
    auto mesh = std::make_unique<CStageMesh>(&manager);
    mesh->SetAutoLinerRemoval(context_.GetAutoLinerRemoval());
    CModelLoader loader(manager);
    if (loader.GetSettings() == nullptr) return Fail(path.string() + ": the model has no project settings to read into");
    // The file leaves values out (a bolt row holds only its type's, stage
    // values stop at the model's stages): an undo keeps the document's own,
    // an open a new model's in the file's unit system.
    const int file_system = code > 0 ? code : kUnitsMetricMPa;
    CPropertyTables records;
    if (snapshot && file_system == context_.GetUnits().get_system()) {
        records = loader.GetSettings()->model_data();
    } else {
        CProjectSettings fresh;
        fresh.ApplyUnitSystemDefaults(GKT_Units(file_system));
        records = std::move(fresh.model_data());
    }
    // The records serve twice: as the base for reading here, and later moved into the document's
    // settings before TakeModel runs.
    reader->SetPropertyBase(records);
    const fs::path base = MeshFilesBase(path);
    if (snapshot) loader.SetBinaryMeshFile(AnalysisMeshFile(base));
    if (!loader.ReadModel(*mesh, *reader, progress, false)) {
        // The user is told which file, and why on a line of its own.
        return Fail("Cannot read file \"" + (name.empty() ? path.string() : name) + "\":\n" + reader->GetErrorText());
    }

    // A snapshot's material meshes: a missing file is no mesh, a damaged one
    // refuses the snapshot before anything reached the document.
    std::unique_ptr<CMaterialMesh> current, before_edit;
    if (snapshot) {
        const fs::path current_path = MaterialMeshFile(base);
        const fs::path before_path = BeforeEditMeshFile(base);
        if (PathExists(current_path)) {
            current = std::make_unique<CMaterialMesh>();
            current->SetEntityManager(&manager);
            if (!current->LoadMesh(current_path)) return Fail(current->GetFileError());
        }
        if (ReadMeshExists(before_path)) {
            before_edit = std::make_unique<CMaterialMesh>();
            before_edit->SetEntityManager(&manager);
            if (!before_edit->LoadMesh(before_path)) return Fail(before_edit->GetFileError());
        }
    }

    // Set only after all reading has succeeded, so a refused file leaves the previous version
    // number standing.
    program_version_ = reader->GetProgramVersion();
    context_.BeginTakingModel();
    // The context may have made its settings anew: the model goes into those.
    CModelLoader taker(manager);
    if (taker.GetSettings() == nullptr) return Fail(path.string() + ": the model has no project settings to read into");
    if (snapshot) taker.SetBinaryMeshFile(AnalysisMeshFile(base));
    mesh->SetProjectSettings(taker.GetSettings());
    // Must come before TakeModel, which is given the context's units. A file without a code leaves
    // the document's system as it is.
    if (code > 0 && code != context_.GetUnits().get_system()) context_.SelectUnitSystem(code);
    // The mesh was given the context's flag before reading; what it holds after the read goes
    // back.
    context_.SetAutoLinerRemoval(mesh->GetAutoLinerRemoval());
    // The loader keeps what the file cannot give from the records it fills.
    static_cast<CPropertyTables&>(taker.GetSettings()->model_data()) = std::move(records);
    CStageMesh* analysis = nullptr;
    // Ownership leaves the unique_ptr only on success. A false result does not fail the open: the
    // mesh is freed and the document gets no analysis mesh.
    if (taker.TakeModel(*mesh, *reader, &context_.GetUnits())) {
        analysis = mesh.release();
    } else {
        mesh.reset();
    }
    notes_ = taker.GetNotes();
    // A file of version 5.8 is repaired, one of 6.0 is not. This runs before the material mesh is
    // built, which works from the boundaries, and after the loader's notes are assigned, which
    // would overwrite an added one.
    if (program_version_ < 5.9 && HasExternalBoundary(manager)) {
        std::string unrepaired = context_.RepairOlderBoundaries();
        if (!unrepaired.empty()) notes_.push_back(std::move(unrepaired));
    }
    // Without an external boundary there is no region to mesh, so even meshes loaded from a
    // snapshot are dropped.
    if (!HasExternalBoundary(manager)) {
        current.reset();
        before_edit.reset();
    } else if (snapshot) {
        if (current != nullptr) AddBoundariesToMesh(manager, *current, false);
    } else {
        // A user's file gets its material mesh built anew from the boundaries, with materials
        // carried over from the elements read. The analysis mesh passed along may be null.
        current = std::make_unique<CMaterialMesh>();
        current->SetEntityManager(&manager);
        std::string error;
        if (BuildBoundaryMesh(manager, *current, error)) {
            TransferMaterialsToMaterialMesh(reader->element_materials(), *current, analysis,
                                            context_.GetProjectSettings());
        } else {
            // A failed rebuild costs only the material mesh: the model still opens, and the reason
            // becomes a note.
            current.reset();
            notes_.push_back("The material regions could not be rebuilt: " + error);
        }
    }
    context_.TakeMeshes(analysis, std::move(current), std::move(before_edit));
    return true;
}

// Default properties.

bool CModelFileService::LoadDefaultProperties(const fs::path& folder) {
    error_text_.clear();
    notes_.clear();
    GKT_Units units(context_.GetUnits().get_system());
    CModelFileReader reader(folder / kDefaultPropertiesFile, &units);
    // A defaults file that cannot be opened is no error: the properties stay as they are and the
    // result is true.
    if (!reader.IsOpen()) return true;
    return ImportFrom(reader, true, true, true, true);
}

// Failures here are left in the error text without a message box, so showing them is up to the
// caller.
bool CModelFileService::ImportProperties(const fs::path& file, bool materials, bool joints, bool bolts, bool liners) {
    error_text_.clear();
    notes_.clear();
    GKT_Units units(context_.GetUnits().get_system());
    CModelFileReader reader(file, &units);
    if (!reader.IsOpen()) {
        error_text_ = reader.GetErrorText().empty() ? file.string() + ": the file cannot be opened" : reader.GetErrorText();
        return false;
    }
    return ImportFrom(reader, materials, joints, bolts, liners);
}

bool CModelFileService::ImportFrom(CModelFileReader& reader, bool materials, bool joints, bool bolts, bool liners) {
    CModelLoader loader(context_.GetEntityManager());
    if (!loader.ImportProperties(reader, materials, joints, bolts, liners)) {
        error_text_ = reader.GetErrorText();
        return false;
    }
    // Notes are taken only from a successful import; after a failure they stay empty.
    notes_ = loader.GetNotes();
    return true;
}
