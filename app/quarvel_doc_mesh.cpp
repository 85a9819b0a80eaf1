// Discretizing the boundaries and meshing the model: the default control
// regions, the generator run under the progress window, the radial mesh's
// own external boundary, and the data of the previous mesh put back on the
// new one.
#include "app/quarvel_doc.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/main_frame.h"
#include "app/product_app.h"
#include "app/product_resources.h"
#include "framework/cad/controls/progress_dialog.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/cad/view/app_services.h"
#include "framework/entities/mark_pool.h"
#include "mesh/generator/mesh_exception.h"
#include "mesh/generator/mesh_options.h"
#include "mesh/model/material_mesh.h"
#include "mesh/model/mesh_quality_defaults.h"
#include "mesh/model/stage_mesh.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/discretization.h"
#include "model/objects/boundaries/discretize_steps.h"
#include "model/objects/boundaries/joint_stages.h"
#include "model/objects/dialogs/segment_discretization_dialog.h"
#include "model/objects/settings/model_kinds.h"
#include "plat/busy_cursor.h"
#include "plat/command.h"
#include "plat/message_box.h"

namespace {

constexpr char kRadialRuleText[] = "Radial mesh can only be applied for a model with a single excavation";
constexpr char kGenerationFailedText[] = "The mesh could not be generated.";

int count_of_kind(GKT_EntityManager& manager, int kind) {
    int count = 0;
    for (CEntity* e : manager.entities())
        if (e->get_type_code() == kind) ++count;
    return count;
}

void show_error(const std::string& text) { plat::message_box(text, std::string(), plat::MB_OK | plat::MB_ICONERROR); }

}  // namespace

bool CQuarvelDoc::SetAutomaticDiscretization(CEnt_Discretization& entity) {
    if (!settings_) return false;
    std::string error;
    if (::SetAutomaticDiscretization(entity, settings_->model_data(), error)) return true;
    show_error(error);
    return false;
}

bool CQuarvelDoc::Discretize() {
    if (!settings_ || !discretization_ || !custom_divisions_) return false;
    ResetMeshAndDiscretization(false, true);
    // Boundaries that only an old file or an import could leave crossing
    // would mesh into nonsense: the edits' own rules refuse them first (they
    // hold only until the model is discretized).
    std::string invalid;
    if (!ValidateModel(invalid)) {
        plat::message_box(invalid, std::string(), plat::MB_OK | plat::MB_ICONWARNING);
        return false;
    }
    std::string status;
    if (!::Discretize(get_entity_manager(), *discretization_, *custom_divisions_, settings_->model_data(), status)) {
        show_error(status);
        return false;
    }
    ShowMessageText(status);
    change_flags_.loads = 1;
    return true;
}

bool CQuarvelDoc::QualifiesForRadialMesh() {
    GKT_EntityManager& manager = get_entity_manager();
    for (const int kind : {kTypeMaterial, kTypeJoint, kTypeStructuralInterface, kTypeStage})
        if (count_of_kind(manager, kind) > 0) return false;
    return count_of_kind(manager, kTypeExcavation) == 1;
}

bool CQuarvelDoc::CreateMeshFromSetup() {
    if (!stage_mesh_ || !settings_) return false;
    const CModelData& setup = settings_->model_data();
    CMeshGenerationOptions options;
    if (!MeshOptionsFromSettings(setup.mesh_type, setup.element_type, options)) return false;
    const bool radial = setup.mesh_type == kSettingsMeshRadial;
    if (!stage_mesh_->GenerateMesh(options.mesh_type, options.quadrilateral, radial ? setup.expansion_factor : 0.0,
                                   options.midside))
        return false;
    if (stage_mesh_->IsCancelRequested()) return false;
    return !radial || RebuildExternalFromRadialMesh();
}

bool CQuarvelDoc::CreateMesh() {
    // Long runs show their progress after the window's delay; there is no
    // Cancel button, so the mesh's own cancel flag is the only way out.
    CProgressDialog progress("Creating Mesh ...", nullptr, false, false, false);
    return CreateMesh(progress);
}

bool CQuarvelDoc::CreateMesh(CProgressDialog& progress) {
    if (!settings_) return false;
    // One analysis mesh at a time: an old one goes first, its data recorded.
    if (stage_mesh_) ResetMeshAndDiscretization(true, true);
    GKT_EntityManager& manager = get_entity_manager();
    const CModelData& setup = settings_->model_data();
    const bool radial = setup.mesh_type == kSettingsMeshRadial;
    // The radial mesher makes the external boundary itself: the one drawn is
    // held aside and comes back whenever no radial mesh results.
    std::unique_ptr<CEntity> held_external;
    if (radial) {
        if (!QualifiesForRadialMesh()) {
            plat::message_box(kRadialRuleText, std::string(), plat::MB_OK | plat::MB_ICONWARNING);
            return false;
        }
        if (CEntity* external = GetExternalBoundary()) {
            manager.detach_entity(external);
            held_external.reset(external);
        }
    }

    auto mesh = std::make_unique<CStageMesh>(&manager);
    mesh->SetAutoLinerRemoval(auto_liner_removal_ != 0);
    mesh->set_visible(false);
    if (app_) ExchangeMeshQualityDefaults(false, *mesh, {services().store, app_->get_registry_key(GKT_KEY_ROOT)});
    AddBoundariesToMesh(manager, *mesh, true);
    mesh->SetCancelRequested(false);
    mesh->SetProgressDialog(&progress);
    stage_mesh_ = mesh.get();

    bool made = false;
    bool cancelled = false;
    std::string error;
    {
        plat::BusyCursor busy;
        try {
            made = CreateMeshFromSetup();
        } catch (const CMeshException& e) {
            cancelled = e.GetCode() == kMeshCancelled;
            error = e.what();
        }
    }
    mesh->SetProgressDialog(nullptr);
    cancelled = cancelled || mesh->IsCancelRequested();
    if (!made) {
        // What the generator said; a refused radial boundary has spoken already.
        if (!cancelled) {
            if (!mesh->GetErrorText().empty())
                error = mesh->GetErrorText();
            else if (error.empty() && mesh->GetElementCount() == 0)
                error = kGenerationFailedText;
        }
        stage_mesh_ = nullptr;
        mesh.reset();
        if (held_external) {
            manager.add_entity(held_external.release(), true);
            manager.sort_by_draw_order();
        }
        if (!cancelled && !error.empty()) show_error(error);
        return false;
    }
    mesh->SetCancelRequested(false);
    mesh->set_visible(true);
    held_external.reset();

    const int stages = settings_->analysis().GetStageCount();
    if (radial) {
        RebuildMaterialRegions();
        UpdateJointStagePresence(manager, material_mesh_, true);
    }
    if (material_mesh_) stage_mesh_->CopyMaterialsFrom(material_mesh_);
    if (setup.default_exterior_condition != 0)
        AddInfiniteElements();
    else
        RemoveInfiniteElements();
    mesh_data_.Apply(*stage_mesh_, stages);
    mesh_data_.Clear();
    settings_->SetHasNodalForces(stage_mesh_->HasNodalForces());
    settings_->SetHasNodalSprings(stage_mesh_->HasSprings());
    // The load scale follows in the caller's commit, which the loads flag
    // below sends through it: a second walk of the mesh here would change nothing.
    ApplyTractionsToMesh(false);
    ApplyJointInstallStagesToMesh(manager, settings_, stage_mesh_);
    ApplyJointPropertiesToMesh();

    if (CMainFrame* frame = main_frame()) frame->ShowMeshCounts(MeshCountsText());

    manager.add_entity(mesh.release(), true);
    manager.sort_by_draw_order();
    // The rebuilt external boundary may reach past the drawn one.
    if (radial)
        if (CMainFrame* frame = main_frame()) plat::route_command(*frame, QV_CMD_ZOOM_ALL);
    change_flags_.materialColours = 1;
    change_flags_.pondedWater = 1;
    change_flags_.loads = 1;
    return true;
}

bool CQuarvelDoc::RebuildExternalFromRadialMesh() {
    if (!stage_mesh_) return false;
    GKT_EntityManager& manager = get_entity_manager();
    CEntityMark doomed;
    manager.mark_all_of_kind(kTypeExternal, doomed.get_id());
    manager.delete_marked(doomed.get_id(), false);
    std::vector<DPoint> points;
    if (stage_mesh_->CopyExternalBoundaryPoints(points) == 0 || points.empty()) return false;
    auto* external = new CBound_External;
    for (const DPoint& p : points) {
        CPolyVertex vertex;
        vertex.x = p.x;
        vertex.y = p.y;
        external->append_vertex(vertex);
    }
    manager.add_entity(external, true);
    external->set_orientation(true);
    std::string message;
    if (AcceptImportedModel(external, message, false)) return true;
    manager.remove_entity(external, true);
    show_error(message);
    return false;
}

std::string CQuarvelDoc::MeshCountsText() const {
    if (!stage_mesh_) return std::string();
    int nodes = 0, elements = 0;
    stage_mesh_->CountStageElementsAndNodes(0, nodes, elements);
    char text[96];
    std::snprintf(text, sizeof text, "Elements: %d      Nodes: %d", elements, nodes);
    return text;
}

void CQuarvelDoc::ShowMessageText(const std::string& text) {
    if (CMainFrame* frame = main_frame()) frame->set_message_text(text);
}

bool CQuarvelDoc::CustomDiscretizeSegments() {
    if (!discretization_ || !custom_divisions_) return false;
    CToolSettings::CustomDiscretization& kept = tool_settings_.custom_discretization;
    CSegmentDiscretizationChoice choice;
    choice.by_count = kept.by_count != 0;
    choice.count = kept.count;
    choice.factor = kept.factor;
    const bool was_by_count = choice.by_count;
    CEnt_Discretization working(&get_entity_manager());
    std::string error;
    const bool divided = CustomDiscretizeMarkedSegments(working, *custom_divisions_, choice, nullptr, error);
    kept.by_count = choice.by_count ? 1 : 0;
    kept.count = choice.count;
    kept.factor = choice.factor;
    if (choice.by_count != was_by_count && app_) {
        bool by_factor = !choice.by_count;
        app_->ExchangeCustomDiscretizeByFactor(by_factor, true);
    }
    bool committed = false;
    if (divided) {
        change_flags_.loads = 1;
        committed = CommitEdit("Custom discretize segment(s)");
    } else if (!error.empty()) {
        show_error(error);
    }
    CancelOperation();
    return committed;
}
