// The commands and modes that re-discretize picked segments, map mesh three-
// and four-sided regions, and check the mesh's contiguity and quality.
#include <string>

#include "app/main_frame.h"
#include "app/product_resources.h"
#include "app/quarvel_doc.h"
#include "app/view/mode_table.h"
#include "app/view/quarvel_view.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/cad/interaction/event.h"
#include "framework/entities/view_mapper.h"
#include "mesh/model/stage_mesh.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/project_settings.h"
#include "plat/command.h"

namespace {

// Counts over all entities, not only the kinds is_meshable_boundary accepts. The modes below use
// it to decide whether Enter has anything to work on.
int marked_segments(CQuarvelDoc& doc) {
    int count = 0;
    for (CEntity* e : doc.get_entity_manager().entities()) count += e->count_marked_segments();
    return count;
}

// A null pointer is switched on as code 0 and gives false, so the context command can call this
// first and dereference the object afterwards.
bool is_meshable_boundary(const CEntity* e) {
    switch (e ? e->get_type_code() : 0) {
    case kTypeExternal:
    case kTypeExcavation:
    case kTypeStage:
    case kTypeMaterial:
    case kTypeStructuralInterface:
    case kTypeJoint: return true;
    default: return false;
    }
}

// Whether the analysis mesh has a finished element: the first one the ring
// meets, not a count of them all, for the update handlers run at every idle
// moment (also while a mesh is being made).
bool has_elements(const CQuarvelDoc* doc) {
    const CStageMesh* mesh = doc ? doc->GetStageMesh() : nullptr;
    const CMeshElement* const head = mesh ? mesh->GetFirstElement() : nullptr;
    if (!head) return false;
    // The elements form a closed ring through next, so the walk ends on meeting the head again and
    // not on a null. The test comes after the step because the head itself has to be looked at
    // too.
    const CMeshElement* e = head;
    do {
        // An element marked outside, or one whose pairing is 1, does not count; a ring made only
        // of such elements gives false after one full lap.
        if (!e->outside && e->pairing != 1) return true;
        e = e->next;
    } while (e != head);
    return false;
}

}  // namespace

// Shared by the modes that work on marked segments, the load modes included. Callers handle Enter
// themselves before coming here, and a document must be open because the default branch
// dereferences it.
bool CQuarvelView::take_segment_pick(GKT_Event& event) {
    switch (event.get_code()) {
    case kModeButtonDown:
    case kModeButtonUp:
    case kModeMove: PickByWindow(event); return true;
    default: return AnswerFromModeTable(GetMode(), document()->mode_state, event);
    }
}

bool CQuarvelView::ModeCustomDiscretize(GKT_Event& event) {
    if (event.get_code() != kModeEnter) return take_segment_pick(event);
    // The operation commits and ends the mode itself.
    CQuarvelDoc* doc = document();
    // Enter with nothing marked is consumed and leaves the mode running.
    if (marked_segments(*doc) > 0) doc->CustomDiscretizeSegments();
    return true;
}

bool CQuarvelView::ModeManualMappedMesh(GKT_Event& event) {
    if (event.get_code() != kModeEnter) return take_segment_pick(event);
    // A refusal has said why; the mode waits for another selection.
    CQuarvelDoc* doc = document();
    // The mesher runs only when something is marked, and the mode ends only when it succeeds. The
    // views are redrawn in every case, also after a refusal.
    if (marked_segments(*doc) > 0 && doc->OnManualMappedMesh()) doc->CancelOperation();
    doc->UpdateAllViews(nullptr, 0, nullptr);
    return true;
}

// The press alone does the work, on the region at the clicked world point; moves, releases and
// keys go to the mode table.
bool CQuarvelView::ModeMappedMeshByClick(GKT_Event& event) {
    CQuarvelDoc* doc = document();
    switch (event.get_code()) {
    case kModeButtonDown:
        // A refusal has shown its notice; the mode waits for another click.
        if (doc->MappedMeshAtPoint(get_mapper()->device_to_world(event.get_device_point()))) doc->CancelOperation();
        doc->UpdateAllViews(nullptr, 0, nullptr);
        return true;
    default: return AnswerFromModeTable(GetMode(), doc->mode_state, event);
    }
}

// Registers the mapped mesh commands, of which some start a mode and others act at once. The local
// start is copied into the handlers, since they run long after this method has returned.
void CQuarvelView::add_mapped_mesh_commands() {
    // A toggle: ends the running mode, and unless that was its own, starts
    // the mode at its pick phase or its first click.
    const auto start = [this](InteractiveMode mode, bool pick) {
        CQuarvelDoc* doc = document();
        CMainFrame* frame = main_frame();
        if (!doc || !frame) return;
        // Must be read before the cancel ends the mode, or a second click could never switch the
        // mode off.
        const bool running = GetMode() == mode;
        frame->OnCancelOperation();
        if (running) return;
        doc->mode = static_cast<int>(mode);
        // A pick mode leaves its setup to BeginPickPhase. A click mode has no pick phase, so its
        // state, prompt and cursor are set here.
        if (pick) {
            BeginPickPhase();
            return;
        }
        doc->mode_state = 0;
        ShowModePrompt();
        RefreshCursor();
    };
    const struct {
        unsigned id;
        InteractiveMode mode;
    } picks[] = {{QV_CMD_CUSTOM_DISCRETIZE, InteractiveMode::CustomDiscretize},
                 {QV_CMD_MAPPED_RECTANGULAR_MESH, InteractiveMode::MapFourSided},
                 {QV_CMD_MAPPED_TRIANGULAR_MESH, InteractiveMode::MapThreeSided}};
    // The table is local, so each handler takes its own copy of the mode.
    for (const auto& pick : picks) {
        on_command(pick.id, [start, mode = pick.mode] { start(mode, true); });
        on_update(pick.id, [this, mode = pick.mode](plat::CmdUI& ui) {
            CQuarvelDoc* doc = document();
            const bool meshed = doc && doc->GetStageMesh();
            // Custom discretization belongs between discretizing and meshing: it needs discretized
            // boundaries and no mesh yet. The two mapping commands are the reverse and need the
            // mesh.
            if (mode == InteractiveMode::CustomDiscretize)
                ui.Enable(doc && !meshed && doc->GetSettings() && doc->GetSettings()->IsDiscretized());
            else
                ui.Enable(meshed);
            ui.SetCheck(GetMode() == mode);
        });
    }
    // Runs the custom discretization on segments that are already marked: it enters the mode and
    // finishes it straight away, with no wait for Enter. It does not cancel first as start does,
    // because the existing marks are its input.
    on_command(QV_CMD_CUSTOM_DISCRETIZE_HERE, [this] {
        CQuarvelDoc* doc = document();
        CMainFrame* frame = main_frame();
        if (!doc || !frame || marked_segments(*doc) == 0) return;
        // The mode has to be stored before OnFinishOperation, which finishes whichever operation
        // is current.
        doc->mode = static_cast<int>(InteractiveMode::CustomDiscretize);
        BeginPickPhase();
        frame->OnFinishOperation();
    });
    on_update(QV_CMD_CUSTOM_DISCRETIZE_HERE, [this](plat::CmdUI& ui) {
        const CEntity* object = GetContextObject();
        // The kind test comes first because it also rejects a null context object, which the count
        // would dereference.
        ui.Enable(is_meshable_boundary(object) && object->count_marked_segments() > 0);
    });
    on_command(QV_CMD_MANUAL_MAPPED_MESH, [start] { start(InteractiveMode::ManualMappedMesh, false); });
    on_update(QV_CMD_MANUAL_MAPPED_MESH, [this](plat::CmdUI& ui) {
        CQuarvelDoc* doc = document();
        ui.Enable(doc && doc->GetStageMesh());
        ui.SetCheck(GetMode() == InteractiveMode::ManualMappedMesh);
    });

    // Acts at once and starts no mode of its own; a mode still running is ended first, so that it
    // does not carry on over a mesh changed beneath it.
    on_command(QV_CMD_AUTOMATIC_MAPPED_MESH, [this] {
        if (CMainFrame* frame = main_frame()) frame->OnCancelOperation();
        if (CQuarvelDoc* doc = document()) {
            doc->AutomaticMappedMesh();
            doc->UpdateAllViews(nullptr, 0, nullptr);
        }
    });
    on_update(QV_CMD_AUTOMATIC_MAPPED_MESH, [this](plat::CmdUI& ui) {
        CQuarvelDoc* doc = document();
        ui.Enable(doc && doc->GetStageMesh());
    });
    on_command(QV_CMD_CONTIGUOUS_MESH_CHECK, [this] {
        if (CQuarvelDoc* doc = document()) doc->OnContiguousMeshCheck();
    });
    on_update(QV_CMD_CONTIGUOUS_MESH_CHECK, [this](plat::CmdUI& ui) {
        CQuarvelDoc* doc = document();
        ui.Enable(has_elements(doc));
        // The repeated element test also guards the pointer: it is false without a document or a
        // mesh, so GetStageMesh is dereferenced only when there is one. The quality check mark
        // below relies on the same order.
        ui.SetCheck(has_elements(doc) && doc->GetStageMesh()->HasDisconnectedStages());
    });
    on_command(QV_CMD_SHOW_MESH_QUALITY, [this] {
        if (CQuarvelDoc* doc = document()) doc->OnShowMeshQuality();
    });
    on_update(QV_CMD_SHOW_MESH_QUALITY, [this](plat::CmdUI& ui) {
        CQuarvelDoc* doc = document();
        ui.Enable(has_elements(doc));
        ui.SetCheck(has_elements(doc) && doc->GetStageMesh()->IsQualityShown());
    });
    on_command(QV_CMD_DEFINE_MESH_QUALITY, [this] {
        if (CQuarvelDoc* doc = document()) doc->OnDefineMeshQuality();
    });
    on_update(QV_CMD_DEFINE_MESH_QUALITY, [this](plat::CmdUI& ui) { ui.Enable(has_elements(document())); });
    // Ends the running mode before the reset, so that no pick is still under way while the custom
    // discretization is removed.
    on_command(QV_CMD_RESET_CUSTOM_DISCRETIZATION, [this] {
        if (CMainFrame* frame = main_frame()) frame->OnCancelOperation();
        if (CQuarvelDoc* doc = document()) doc->ResetCustomDiscretization();
    });
    on_update(QV_CMD_RESET_CUSTOM_DISCRETIZATION, [this](plat::CmdUI& ui) {
        CQuarvelDoc* doc = document();
        ui.Enable(doc && doc->CanResetCustomDiscretization());
    });
}
