// Discretizing the boundaries and meshing the model: the default control
// regions, the generator run under the progress window, the radial mesh's
// own external boundary, and the data of the previous mesh put back on the
// new one.
#include "app/quarvel_doc.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/doc_boundary_walk.h"
#include "app/main_frame.h"
#include "app/mesh_command_progress.h"
#include "app/product_app.h"
#include "app/product_resources.h"
#include "framework/cad/controls/progress_dialog.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/core/polygon.h"
#include "framework/entities/poly_line.h"
#include "framework/cad/view/app_services.h"
#include "framework/core/formatting.h"
#include "framework/entities/mark_pool.h"
#include "mesh/generator/mesh_exception.h"
#include "mesh/generator/mesh_options.h"
#include "model/meshes/material_mesh.h"
#include "model/meshes/mesh_quality_defaults.h"
#include "model/meshes/stage_mesh.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/discretization.h"
#include "model/objects/boundaries/discretize_steps.h"
#include "model/objects/boundaries/joint_stages.h"
#include "model/objects/dialogs/segment_discretization_dialog.h"
#include "model/objects/settings/model_kinds.h"
#include "plat/busy_cursor.h"
#include "plat/command.h"
#include "plat/message_box.h"
#include "plat/system.h"
#include "plat/text.h"

namespace {

constexpr char kRadialRuleText[] = "Radial mesh can only be applied for a model with a single excavation";
constexpr char kGenerationFailedText[] = "The mesh could not be generated.";

using doc_boundary_walk::count_of_kind;

bool is_meshed_boundary_kind(int kind) {
    switch (kind) {
    case kTypeExternal:
    case kTypeExcavation:
    case kTypeMaterial:
    case kTypeStage:
    case kTypeJoint:
    case kTypeStructuralInterface: return true;
    default: return false;
    }
}

int count_of_meshed_boundaries(GKT_EntityManager& manager) {
    int count = 0;
    for (CEntity* e : manager.entities())
        if (is_meshed_boundary_kind(e->get_type_code())) ++count;
    return count;
}

// What the document takes per element of a new mesh at its peak: about two
// and a half times what the mesh holds once made (376 bytes per 3-noded and
// 682 per 6-noded element on the benchmarks' real model), for the
// generator's own peak and the element array of the undo snapshot.
constexpr double kMeshBytesPerElement = 1000.0;
constexpr double kMeshBytesPerQuadraticElement = 1800.0;
constexpr double kBytesPerGigabyte = 1024.0 * 1024.0 * 1024.0;

void show_error(const std::string& text) { plat::message_box(text, std::string(), plat::MB_OK | plat::MB_ICONERROR); }

constexpr std::size_t kListedLostLoads = 20;

std::string counted(std::size_t n, const char* one, const char* several) {
    return std::to_string(n) + " " + (n == 1 ? one : several);
}

// What a re-mesh could not keep of the nodal forces and springs, with their
// places (the first few); empty when it kept them all.
std::string LostLoadsText(const std::vector<DPoint>& forces, const std::vector<DPoint>& springs) {
    if (forces.empty() && springs.empty()) return std::string();
    std::string what;
    if (!forces.empty()) what = counted(forces.size(), "nodal force", "nodal forces");
    if (!springs.empty()) what += (what.empty() ? "" : " and ") + counted(springs.size(), "spring", "springs");
    std::string text = "The new mesh has no node for " + what +
                       " of the previous mesh on their boundary segments; they were not kept:\n";
    std::size_t listed = 0;
    for (const auto& [name, places] : {std::pair{"Nodal force", &forces}, std::pair{"Spring", &springs}})
        for (const DPoint& p : *places) {
            if (listed == kListedLostLoads) break;
            ++listed;
            text += std::string("\n") + name + " at (" + FormatRoundTrip(p.x) + ", " + FormatRoundTrip(p.y) + ")";
        }
    const std::size_t total = forces.size() + springs.size();
    if (total > kListedLostLoads) text += "\n... and " + std::to_string(total - kListedLostLoads) + " more";
    return text;
}

// The first point "(x, y)" a generator's message names; false when it names none.
bool first_named_point(const std::string& text, DPoint& point) {
    for (std::size_t at = text.find('('); at != std::string::npos; at = text.find('(', at + 1)) {
        const char* x_end = nullptr;
        const double x = plat::parse_double(text.c_str() + at + 1, &x_end);
        if (x_end == text.c_str() + at + 1 || std::strncmp(x_end, ", ", 2) != 0) continue;
        const char* y_end = nullptr;
        const double y = plat::parse_double(x_end + 2, &y_end);
        if (y_end == x_end + 2 || *y_end != ')' || !std::isfinite(x) || !std::isfinite(y)) continue;
        point = {x, y};
        return true;
    }
    return false;
}

const char* element_type_name(int settings_type) {
    switch (settings_type) {
    case kSettingsElementT3: return "3 Noded Triangles";
    case kSettingsElementT6: return "6 Noded Triangles";
    case kSettingsElementQ4: return "4 Noded Quadrilaterals";
    case kSettingsElementQ8: return "8 Noded Quadrilaterals";
    default: return nullptr;
    }
}

// The status bar's counts of a mesh.
std::string CountsText(int elements, int nodes) {
    char text[96];
    std::snprintf(text, sizeof text, "Elements: %d      Nodes: %d", elements, nodes);
    return text;
}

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
    WarnDanglingEnds();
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
    const long long expected = ExpectedElementCount();
    // The memory is read once per command: the discretization changes the
    // count only for a graded mesh.
    if (!(mesh_command_ && expected == mesh_command_checked_) && !CheckMeshMemory(expected)) return false;
    EnterMeshPhase(MeshCommandPhase::generate, expected);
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

    // A radial model has no lines to part its regions.
    if (!radial) WarnDanglingEnds();
    auto mesh = std::make_unique<CStageMesh>(&manager);
    mesh->SetAutoLinerRemoval(auto_liner_removal_ != 0);
    mesh->set_visible(false);
    if (app_) ExchangeMeshQualityDefaults(false, *mesh, {services().store, app_->get_registry_key(GKT_KEY_ROOT)});
    AddBoundariesToMesh(manager, *mesh, true);
    mesh->SetCancelRequested(false);
    mesh->SetProgressDialog(&progress);
    if (mesh_command_) mesh_command_->SetGeneratingMesh(mesh.get());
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
    if (mesh_command_) mesh_command_->SetGeneratingMesh(nullptr);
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
        if (!cancelled && !error.empty()) show_error(DescribeMeshFailure(error));
        return false;
    }
    mesh->SetCancelRequested(false);
    mesh->set_visible(true);
    held_external.reset();

    const int stages = settings_->analysis().GetStageCount();
    CMeshTransferReport kept;
    try {
        EnterMeshPhase(MeshCommandPhase::materials, expected);
        if (radial) {
            RebuildMaterialRegions();
            UpdateJointStagePresence(manager, material_mesh_, true);
        }
        if (material_mesh_) stage_mesh_->CopyMaterialsFrom(material_mesh_);
        EnterMeshPhase(MeshCommandPhase::exterior, expected);
        if (setup.default_exterior_condition != 0)
            AddInfiniteElements();
        else
            RemoveInfiniteElements();
        kept = mesh_data_.Apply(*stage_mesh_, stages, [this](CMeshDataTransfer::Step step, int records) {
            EnterMeshPhase(MeshCommandPhase(int(MeshCommandPhase::restraints) + int(step)), records);
        });
        mesh_data_.Clear();
        settings_->SetHasNodalForces(stage_mesh_->HasNodalForces());
        settings_->SetHasNodalSprings(stage_mesh_->HasSprings());
        // The load scale follows in the caller's commit, which the loads flag
        // below sends through it: a second walk of the mesh here would change nothing.
        EnterMeshPhase(MeshCommandPhase::loads, count_of_kind(manager, kTypeTractionGroup));
        ApplyTractionsToMesh(false);
        EnterMeshPhase(MeshCommandPhase::joints, count_of_kind(manager, kTypeJoint) +
                                                     count_of_kind(manager, kTypeStructuralInterface));
        ApplyJointInstallStagesToMesh(manager, settings_, stage_mesh_);
        ApplyJointPropertiesToMesh();
        EnterMeshPhase(MeshCommandPhase::register_mesh, expected);
    } catch (const CMeshCommandCancelled&) {
        // The command puts the model back; the mesh it had begun goes now.
        stage_mesh_ = nullptr;
        throw;
    }

    int nodes = 0, elements = 0;
    stage_mesh_->CountStageElementsAndNodes(0, nodes, elements);
    if (mesh_command_) mesh_command_->SetElementCount(elements);
    if (CMainFrame* frame = main_frame()) frame->ShowMeshCounts(CountsText(elements, nodes));

    manager.add_entity(mesh.release(), true);
    manager.sort_by_draw_order();
    // The rebuilt external boundary may reach past the drawn one.
    if (radial)
        if (CMainFrame* frame = main_frame()) plat::route_command(*frame, QV_CMD_ZOOM_ALL);
    change_flags_.materialColours = 1;
    change_flags_.pondedWater = 1;
    change_flags_.loads = 1;
    const std::string lost = LostLoadsText(kept.lost_forces, kept.lost_springs);
    if (!lost.empty()) plat::message_box(lost, std::string(), plat::MB_OK | plat::MB_ICONWARNING);
    return true;
}

std::string CQuarvelDoc::DescribeMeshFailure(const std::string& reason) {
    DPoint at;
    const char* type = settings_ ? element_type_name(settings_->model_data().element_type) : nullptr;
    if (!type || !first_named_point(reason, at)) return reason;
    // Where the generator failed: the material region there at the first stage.
    std::string region;
    int material = -1;
    if (material_mesh_ && material_mesh_->GetMaterialAtPoint(at.x, at.y, 0, material, kEdgeInside)) {
        const std::vector<CMaterialProperties>& materials = settings_->model_data().materials;
        if (material == 0)
            region = " in an excavated region";
        else if (material >= 1 && material <= int(materials.size()))
            region = " in the region of material '" + materials[std::size_t(material - 1)].name + "'";
    }
    return std::string("The model cannot be meshed with ") + type + region + " near (" + FormatRoundTrip(at.x, kPositionDigits) +
           ", " + FormatRoundTrip(at.y, kPositionDigits) + "):\n\n" + reason;
}

void CQuarvelDoc::EnterMeshPhase(MeshCommandPhase phase, long long count) {
    if (!mesh_command_) return;
    mesh_command_->Begin(phase, count == CMeshCommandProgress::kCommandElements ? mesh_command_->GetElementCount() : count);
}

long long CQuarvelDoc::ExpectedElementCount() {
    if (!settings_) return 0;
    const CModelData& setup = settings_->model_data();
    if (setup.mesh_type == kSettingsMeshUniform) return std::max(setup.approximate_element_count, 0);
    // A graded mesh has at least about two elements for every boundary node.
    long long points = 0;
    for (CEntity* e : get_entity_manager().entities()) {
        if (!is_meshed_boundary_kind(e->get_type_code())) continue;
        if (const auto* line = dynamic_cast<const CPolyLine*>(e)) {
            points += line->get_vertex_count();
            for (int i = 0; i < line->get_vertex_count(); ++i) points += line->get_segment_points(i).get_count();
        }
    }
    return 2 * points;
}

bool CQuarvelDoc::CheckMeshMemory(long long elements) {
    if (!settings_ || elements <= 0) return true;
    const int type = settings_->model_data().element_type;
    const bool quadratic = type == kSettingsElementT6 || type == kSettingsElementQ8;
    const double needed = double(elements) * (quadratic ? kMeshBytesPerQuadraticElement : kMeshBytesPerElement);
    const std::optional<std::uint64_t> available = plat::available_memory();
    if (!available || needed <= double(*available)) return true;
    plat::message_box(plat::format_c("A mesh of about %lld elements needs about %.1f GB of memory, more than the "
                                     "%.1f GB the program can still take.\n\nAsk for fewer elements in Mesh Setup.",
                                     elements, needed / kBytesPerGigabyte, double(*available) / kBytesPerGigabyte),
                      std::string(), plat::MB_OK | plat::MB_ICONERROR);
    return false;
}

bool CQuarvelDoc::DiscretizeAndMeshModel(CMeshCommandProgress& progress) { return RunMeshCommand(true, progress); }

bool CQuarvelDoc::MeshModel(CMeshCommandProgress& progress) { return RunMeshCommand(false, progress); }

bool CQuarvelDoc::RunMeshCommand(bool discretize, CMeshCommandProgress& progress) {
    // The records of an earlier mesh live beside the model, not in its undo
    // snapshot: what a Cancel must give back with it.
    const CMeshDataTransfer kept = mesh_data_;
    // A mesh too large for the memory is refused before anything changes.
    const long long asked = ExpectedElementCount();
    if (!CheckMeshMemory(asked)) return false;
    mesh_command_ = &progress;
    mesh_command_checked_ = asked;
    bool meshed = false, changed = false, cancelled = false;
    try {
        bool ready = true;
        if (discretize) {
            EnterMeshPhase(MeshCommandPhase::discretize, count_of_meshed_boundaries(get_entity_manager()));
            ready = changed = Discretize();
        } else {
            changed = ResetMeshAndDiscretization(true, true);
        }
        meshed = ready && CreateMesh(progress);
        // A cancel inside the generator ended it quietly.
        if (progress.IsCancelled()) throw CMeshCommandCancelled{};
        bool recorded = false;
        if (meshed) {
            recorded = CommitEdit(discretize ? "Discretize and mesh model" : "Mesh the model");
        } else if (discretize && changed) {
            // A mesher that fails has still left the boundaries discretized.
            recorded = CommitEdit("Discretize all boundaries");
            changed = false;
        }
        // A Cancel pressed while the step was recorded takes the step back.
        if (!progress.CloseUnlessCancelled()) {
            if (recorded) take_back_newest_step();
            throw CMeshCommandCancelled{};
        }
    } catch (const CMeshCommandCancelled&) {
        cancelled = true;
    }
    progress.Finish();
    mesh_command_ = nullptr;
    if (!cancelled && !changed) return meshed;
    if (meshed && !cancelled) return true;
    // The model as the last step recorded it: the step before the command.
    DiscardBoundarySnapshot();
    change_flags_.Clear();
    if (!revert_to_current_step()) {
        // No snapshot to read: at least no mesh, nor a discretization the command made.
        ResetMeshAndDiscretization(!discretize, true);
        change_flags_.Clear();
        UpdateAllViews(nullptr, 0, nullptr);
    }
    SetModifiedFlag(!get_undo_manager().is_at_saved());
    mesh_data_ = kept;
    ShowMessageText(std::string());
    return false;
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
    return CountsText(elements, nodes);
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
