#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "model/file/model_file_document.h"

class CMaterialMesh;
class CProjectSettings;
class CStageMesh;
class GKT_Units;

// The document's model as the model-file service saves and opens it: what
// the writer sees of the document, with its meshes, its unit system and the
// groundwater path of a compressed save. The model document implements it;
// the service keeps nothing of it between calls.
//
// An open reads the whole file into a new reader and a new analysis mesh
// first; only when that succeeded does the model reach the context: its unit
// system (SelectUnitSystem), its entities and settings (into the entity
// manager and the settings entity it holds) and last its meshes
// (TakeMeshes). A failed open calls none of these.
class CModelFileContext : public CModelFileDocument {
public:
    // Null when the model is not meshed or has no such mesh.
    virtual CStageMesh* GetAnalysisMesh() = 0;
    virtual CMaterialMesh* GetMaterialMesh() = 0;
    // The material mesh from before the running boundary edit.
    virtual CMaterialMesh* GetBeforeEditMaterialMesh() = 0;
    virtual GKT_Units& GetUnits() = 0;
    // The model is analysed for finite-element groundwater, which writes the
    // groundwater input beside the project file (ModelUsesFEGroundwater).
    virtual bool UsesFEGroundwater() = 0;
    // Where a compressed save has the groundwater input written while it
    // builds the archive; empty at all other times (beside the model file).
    virtual std::filesystem::path GetGroundwaterPath() const = 0;
    virtual void SetGroundwaterPath(const std::filesystem::path& path) = 0;

    // An open that read whole, before anything of it reaches the context:
    // the document lets go of the model it holds and starts from its
    // default entities, which the model then fills.
    virtual void BeginTakingModel() {}
    // An open that succeeded: the file names a unit system (1..8) other than
    // the document's. The document takes it and gives its records that
    // system's defaults before the model's values arrive.
    virtual void SelectUnitSystem(int code) = 0;
    // The automatic liner removal switch the file gives.
    virtual void SetAutoLinerRemoval(bool on) = 0;
    // A file older than the current geometry sections (program version
    // below 5.9) with an external boundary: its boundaries as read, before
    // the material meshes are built from them, for the document's repairs.
    // What the repairs could not put right, for the read's notes; empty when
    // nothing is left.
    virtual std::string RepairOlderBoundaries() { return {}; }
    // The last step of an open that succeeded. The analysis mesh (null when
    // the file holds no mesh) is already in the entity manager, which owns
    // it; the material meshes (null for none) are the context's from now
    // on. The context lets go of the meshes it had.
    virtual void TakeMeshes(CStageMesh* analysis, std::unique_ptr<CMaterialMesh> current,
                            std::unique_ptr<CMaterialMesh> before_edit) = 0;
};

// The document's rule for the groundwater input: the finite-element method,
// an analysis that is not axisymmetric and a mesh with elements.
bool ModelUsesFEGroundwater(const CProjectSettings& settings, const CStageMesh* mesh);
