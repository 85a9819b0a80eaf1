// The imports of the sibling programs' models: the importers the program
// installed convert the file; the document offers the options, brings its
// regions, mesh and restraints up to date and commits.
#include <memory>
#include <string>
#include <vector>

#include "app/dialog_providers.h"
#include "app/main_frame.h"
#include "app/model_importers.h"
#include "app/product_app.h"
#include "app/product_resources.h"
#include "app/quarvel_doc.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/cad/view/app_services.h"
#include "framework/core/file_names.h"
#include "framework/core/point_list.h"
#include "framework/core/units.h"
#include "mesh/generator/element_triangle.h"
#include "mesh/generator/mesh_options.h"
#include "mesh/model/material_mesh.h"
#include "mesh/model/mesh_quality_defaults.h"
#include "mesh/model/stage_mesh.h"
#include "model/objects/boundaries/boundary_sets.h"
#include "model/objects/boundaries/discretization.h"
#include "model/objects/settings/groundwater_settings.h"
#include "model/objects/tools/ruler.h"
#include "plat/busy_cursor.h"
#include "plat/command.h"
#include "plat/message_box.h"
#include "plat/ui_thread.h"

namespace fs = std::filesystem;

namespace {

void SayImportNotAvailable(const fs::path& path, const std::string& program) {
    plat::message_box("\"" + path.filename().string() + "\" is a " + program + " model: importing " + program +
                          " models is not available in this version.",
                      std::string(), plat::MB_OK | plat::MB_ICONWARNING);
}

// The importers add entities by the hundred: the views hear of them once,
// when the import has ended.
class QuietEntityManager {
public:
    explicit QuietEntityManager(GKT_EntityManager& manager) : manager_(manager), document_(manager.get_document()) {
        manager_.set_document(nullptr);
    }
    ~QuietEntityManager() { resume(); }
    QuietEntityManager(const QuietEntityManager&) = delete;
    QuietEntityManager& operator=(const QuietEntityManager&) = delete;
    void resume() { manager_.set_document(document_); }

private:
    GKT_EntityManager& manager_;
    GKT_ChangeTarget* document_;
};

// Zoom All once the import has ended and the views show the new model.
void PostZoomAll(CMainFrame* frame) {
    if (!frame) return;
    plat::post_to_ui([alive = frame->lifetime()] {
        if (const auto shell = alive.lock(); shell && *shell) plat::route_command(**shell, QV_CMD_ZOOM_ALL);
    });
}

}  // namespace

bool CQuarvelDoc::ImportKessaModel(const fs::path& path) {
    CKessaImportLink* kessa = app_ && app_->CanImport(CQuarvelApp::ImportMode::kessa)
                                  ? app_->dialogs().importers.kessa.get()
                                  : nullptr;
    if (!kessa) {
        SayImportNotAvailable(path, "Kessa");
        return false;
    }
    if (!settings_) return false;

    const fs::path groundwater_mesh = FindCompanionFile(ChangeFileExtension(path.string(), "kgw"));
    CAnalysisDialogs::KessaImportOptions options;
    options.groundwater_mesh_available = options.import_groundwater_mesh =
        !groundwater_mesh.empty() && kessa->ReadWaterMethod(path) == CGroundwaterSettings::kFiniteElement;
    if (!app_->dialogs().analysis.kessa_import_options(options)) return false;
    const bool take_groundwater_mesh = options.groundwater_mesh_available && options.import_groundwater_mesh;

    const plat::BusyCursor busy;
    const std::unique_ptr<CKessaImporterLink> importer = kessa->Open(path, *this);
    if (!importer) {
        plat::message_box("Could not open the file \"" + path.string() + "\"", std::string(),
                          plat::MB_OK | plat::MB_ICONERROR);
        return false;
    }

    GKT_EntityManager& manager = get_entity_manager();
    QuietEntityManager quiet(manager);
    const int stages = settings_->analysis().GetStageCount();
    {
        // The file's own mesh sections: read for the materials of its regions only.
        CStageMesh sections(&manager);
        if (!importer->Import(sections)) return false;
        if (ruler_) ruler_->SetDecimalTicks(get_units().is_metric() ? 1 : 0);
        if (!take_groundwater_mesh && discretization_) discretization_->ResetBoundaryDiscretizations();
        // Boundaries a rule refuses stay as converted: the commit below names them.
        std::string refused;
        ValidateBoundaries(manager, settings_, true, refused);
        if (GetExternalBoundary()) {
            RebuildMaterialRegions();
            if (material_mesh_) {
                std::vector<CElementTriangle> triangles;
                sections.GetElementTriangles(triangles, stages);
                material_mesh_->CopyMaterialsFromTriangles(triangles);
            }
        }
    }

    CAnalysisSettings& analysis = settings_->analysis();
    if (options.strength_reduction) {
        analysis.SetStrengthReduction(true);
        analysis.SetAutoSRF(true);
        analysis.SetTolerance(analysis.GetToleranceSRF());
        analysis.SetMaxIterations(analysis.GetMaxIterationsSRF());
    }

    bool mesh_imported =
        take_groundwater_mesh && ImportKessaGroundwaterMesh(*kessa, groundwater_mesh, options.add_midside_nodes);

    bool remesh = false;
    if (importer->HasLoads()) {
        // A new mesh takes over what the file's mesh carried.
        if (mesh_imported && stage_mesh_) mesh_data_.Capture(*stage_mesh_, stages);
        if (CMainFrame* frame = main_frame())
            plat::post_to_ui([alive = frame->lifetime()] {
                if (const auto shell = alive.lock(); shell && *shell) plat::route_command(**shell, QV_CMD_ZOOM_ALL);
            });
        // A load end that became a vertex changed boundaries the file's mesh follows.
        if (importer->AddLoadVertices(mesh_imported) && mesh_imported) {
            ResetMeshAndDiscretization(false, true);
            if (discretization_) discretization_->ResetBoundaryDiscretizations();
            mesh_imported = false;
            remesh = true;
        }
    }

    if (!mesh_imported && (options.generate_mesh || remesh)) {
        CModelData& setup = settings_->model_data();
        setup.mesh_type = kSettingsMeshUniform;
        // A remesh keeps the elements of the mesh it replaces.
        if (!remesh) {
            setup.element_type = kSettingsElementT6;
            setup.approximate_element_count = options.element_count;
        }
        if (Discretize()) CreateMesh();
    }
    // Without a mesh the restraints wait for one; the loads and the ponded
    // water go onto the boundaries, and the closing message says what waits.
    const bool meshed = stage_mesh_ != nullptr && stage_mesh_->GetElementCount() > 0;
    if (meshed && options.generate_boundary_conditions) {
        CPointList ground, lower;
        if (importer->GetGroundSurfacePoints(ground)) FreeAlongPolyline(ground);
        if (importer->GetLowerBoundaryPoints(lower)) PinAlongPolyline(lower);
    }
    importer->ApplyLoads(meshed ? stage_mesh_ : nullptr);
    importer->ShowUnsupportedWarning(!meshed && options.generate_boundary_conditions);

    quiet.resume();
    change_flags_.loads = 1;
    change_flags_.materialColours = 1;
    change_flags_.pondedWater = 1;
    CommitChanges(false, nullptr);
    return true;
}

bool CQuarvelDoc::ImportKessaGroundwaterMesh(CKessaImportLink& kessa, const fs::path& path, bool add_midside_nodes) {
    GKT_EntityManager& manager = get_entity_manager();
    CModelData& setup = settings_->model_data();
    setup.mesh_type = kSettingsMeshUniform;
    auto mesh = std::make_unique<CStageMesh>(&manager);
    mesh->SetAutoLinerRemoval(auto_liner_removal_ != 0);
    if (app_) ExchangeMeshQualityDefaults(false, *mesh, {services().store, app_->get_registry_key(GKT_KEY_ROOT)});
    const std::unique_ptr<CKessaGwMeshReaderLink> reader = kessa.MakeGwMeshReader(*mesh, add_midside_nodes);
    if (!reader || !reader->Read(path)) return false;
    AddBoundariesToMesh(manager, *mesh, true);
    mesh->MarkBoundaryMidsideNodes();
    if (GetExternalBoundary()) reader->ApplyToMesh();
    // Taken once the midside nodes asked for are there.
    SettingsElementTypeFromMesh(mesh->GetElementType(), setup.element_type);
    stage_mesh_ = mesh.get();
    manager.add_entity(mesh.release(), true);
    manager.sort_by_draw_order();
    return true;
}

bool CQuarvelDoc::ImportVantleModel(const fs::path& path) {
    CVantleImportLink* vantle = app_ && app_->CanImport(CQuarvelApp::ImportMode::vantle2d)
                                    ? app_->dialogs().importers.vantle.get()
                                    : nullptr;
    if (!vantle) {
        SayImportNotAvailable(path, "Vantle2D");
        return false;
    }
    std::string error;
    const std::unique_ptr<CVantleImporterLink> importer = vantle->Open(path, *this, error);
    if (!importer) {
        plat::message_box(error, std::string(), plat::MB_OK | plat::MB_ICONERROR);
        return false;
    }
    const plat::BusyCursor busy;
    if (!importer->Import()) return false;
    PostZoomAll(main_frame());
    change_flags_.loads = 1;
    change_flags_.materialColours = 1;
    CommitChanges(false, nullptr);
    return true;
}
