/*
 * Registers the view's commands for adding boundaries and carries each from menu choice to an
 * entity ready to be drawn. Every handler passes through start_add_command, which ends the running
 * operation and may stop the new one. It then builds the empty boundary and hands it to
 * BeginBoundaryDrawing, which gives it to the document's polyline input and sets the document's
 * mode. The menu state is worked out separately by update handlers, so handlers test their own
 * preconditions again. The external boundary can skip drawing when a dialog chooses a shape that
 * is built at once.
 */
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "app/dialog_providers.h"
#include "app/main_frame.h"
#include "app/product_app.h"
#include "app/product_resources.h"
#include "app/quarvel_doc.h"
#include "app/view/quarvel_view.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/entities/polyline_input.h"
#include "model/objects/boundaries/bound_excavation.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/bound_joint.h"
#include "model/objects/boundaries/bound_joint_mat_helper.h"
#include "model/objects/groundwater/piezometric_line.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/project_settings.h"
#include "plat/command.h"

namespace {

// Without a document or settings the answer is false, so Add Material and Add Stage are not greyed
// by this test; their handlers then stop in start_add_command, which refuses a null document.
bool IsRadialMesh(const CQuarvelDoc* doc) {
    const CProjectSettings* settings = doc ? doc->GetSettings() : nullptr;
    return settings && settings->model_data().mesh_type == kSettingsMeshRadial;
}

bool HasExcavation(CQuarvelDoc& doc) {
    for (const CEntity* e : doc.get_entity_manager().entities())
        if (e->get_type_code() == kTypeExcavation) return true;
    return false;
}

// False as well when there is no document or no settings, so callers that need settings must test
// for them separately.
bool IsAxisymmetric(const CQuarvelDoc* doc) {
    const CProjectSettings* settings = doc ? doc->GetSettings() : nullptr;
    return settings && settings->analysis().GetAnalysisType() == CAnalysisSettings::kAxisymmetric;
}

// The Add dialog of a joint or structural interface on the last choice and
// the view's stage; OK keeps what the user chose.
template <class Record>
bool AskInterface(const std::function<bool(CPropertyDialogs::AddInterface<Record>&)>& ask,
                  const std::vector<Record>& table, int stages, int stage, CToolSettings::InterfaceChoice& choice) {
    // The fields are filled by position, so this order must follow the dialog's declaration. The
    // install stage starts from the view's stage, not from choice.install_stage.
    CPropertyDialogs::AddInterface<Record> dialog{stages, choice.property_index, choice.end_condition, stage, table};
    // Calling an empty std::function throws, so it is tested first. Both an absent dialog and a
    // cancelled one return before choice is touched.
    if (!ask || !ask(dialog)) return false;
    choice.property_index = dialog.property_index;
    choice.end_condition = dialog.end_condition;
    choice.install_stage = dialog.install_stage;
    return true;
}

}  // namespace

// Add Joint and Add Structural Interface open their dialogs first, and stay
// greyed without them, as Add Piezometric Line does without the dialog that
// assigns the new line to materials.
void CQuarvelView::add_boundary_commands() {
    using M = InteractiveMode;
    // Ties a command's tick to its mode. The enabled test is captured by value and run at each
    // update, so it sees the document as it is then, not as it was at registration.
    const auto checked = [this](unsigned id, M mode, auto enabled) {
        on_update(id, [this, mode, enabled](plat::CmdUI& ui) {
            ui.Enable(enabled());
            ui.SetCheck(GetMode() == mode);
        });
    };
    on_command(QV_CMD_ADD_EXCAVATION, [this] { OnAddExcavation(); });
    on_command(QV_CMD_ADD_EXTERNAL, [this] { OnAddExternal(); });
    on_command(QV_CMD_ADD_MATERIAL, [this] { OnAddMaterial(); });
    on_command(QV_CMD_ADD_STAGE, [this] { OnAddStage(); });
    checked(QV_CMD_ADD_EXCAVATION, M::AddExcavation, [] { return true; });
    // Greyed once the document has an external boundary; OnAddExternal repeats the test, with an
    // exception for its own running mode.
    checked(QV_CMD_ADD_EXTERNAL, M::AddExternal, [this] { return document() && !document()->GetExternalBoundary(); });
    checked(QV_CMD_ADD_MATERIAL, M::AddMaterialBoundary, [this] { return !IsRadialMesh(document()); });
    checked(QV_CMD_ADD_STAGE, M::AddStage, [this] { return !IsRadialMesh(document()); });
    const auto properties = [this]() -> const CPropertyDialogs* { return app_ ? &app_->dialogs().properties : nullptr; };
    // The drawn line takes the chosen property and install stage when it is entered.
    const auto add_interface = [this](M mode, bool joint) {
        CQuarvelDoc* doc = document();
        const CPropertyDialogs* dialogs = app_ ? &app_->dialogs().properties : nullptr;
        // The document, dialogs and settings are tested before start_add_command because that call
        // cancels the running operation; when one of them is missing, the user's current work goes
        // on.
        if (!doc || !dialogs || !doc->GetSettings() || !start_add_command(mode, true)) return;
        CModelData& tables = doc->GetSettings()->model_data();
        CToolSettings& tools = doc->GetToolSettings();
        const int stages = doc->GetSettings()->analysis().GetStageCount();
        // A reference into the tool settings, so what AskInterface writes is there for the next
        // use. Joints and structural interfaces keep separate choices.
        CToolSettings::InterfaceChoice& choice = joint ? tools.new_joint : tools.new_structural;
        const bool ok = joint ? AskInterface(dialogs->add_joint, tables.joints, stages, GetCurrentStage(), choice)
                              : AskInterface(dialogs->add_structural_interface, tables.structural_properties, stages,
                                             GetCurrentStage(), choice);
        // By now the earlier operation has been cancelled and the mesh reset confirmed, but the
        // new mode is not yet set, so a cancelled dialog starts no drawing.
        if (!ok) return;
        // One pointer type serves both kinds because the structural interface converts to
        // CBound_Joint; the end condition is then set the same way for either.
        std::unique_ptr<CBound_Joint> line;
        if (joint)
            line = std::make_unique<CBound_Joint>();
        else
            line = std::make_unique<CEnt_StructuralInterface>();
        line->SetEndCondition(choice.end_condition);
        BeginBoundaryDrawing(mode, std::move(line), false);
    };
    on_command(QV_CMD_ADD_JOINT, [add_interface] { add_interface(M::AddJoint, true); });
    on_command(QV_CMD_ADD_STRUCTURAL_INTERFACE, [add_interface] { add_interface(M::AddStructuralInterface, false); });
    checked(QV_CMD_ADD_JOINT, M::AddJoint, [this, properties] {
        return !IsRadialMesh(document()) && !IsAxisymmetric(document()) && properties() &&
               bool(properties()->add_joint);
    });
    checked(QV_CMD_ADD_STRUCTURAL_INTERFACE, M::AddStructuralInterface,
            [properties] { return properties() && bool(properties()->add_structural_interface); });
    on_command(QV_CMD_ADD_PIEZOMETRIC_LINE, [this] { OnAddPiezometricLine(); });
    checked(QV_CMD_ADD_PIEZOMETRIC_LINE, M::AddPiezometricLine, [this] {
        CQuarvelDoc* doc = document();
        const CProjectSettings* settings = doc ? doc->GetSettings() : nullptr;
        // One number of the pool is kept back, as the model file expects.
        constexpr int kMostLines = CPiezoNumberPool::kLast - 1;
        // The count is compared before a new line is added: at kMostLines - 1 lines one more may
        // be started, at kMostLines the command is greyed. The settings test comes first, which
        // also guarantees that doc is not null further along.
        return settings && !IsAxisymmetric(doc) &&
               settings->groundwater().method == CGroundwaterSettings::kPiezometricLines &&
               doc->get_entity_manager().filter_list_count(kSlotPiezometricLines) < kMostLines && app_ &&
               bool(app_->dialogs().analysis.assign_piezo);
    });
}

void CQuarvelView::OnAddPiezometricLine() {
    CQuarvelDoc* doc = document();
    // Passes false, so no mesh reset is asked for, unlike the joint, excavation, material and
    // stage commands.
    if (!doc || !doc->GetSettings() || !start_add_command(InteractiveMode::AddPiezometricLine, false)) return;
    // Both options are set before ApplyPiezoLineVisibility runs at the end, so that it works with
    // the new values.
    options_.piezometric_lines = true;
    options_.view_piezos_by_stage = false;
    auto line = std::make_unique<CPiezometricLineEntity>();
    // The number comes from the project's groundwater settings and is given to the line before
    // input takes ownership of it.
    line->SetNumber(doc->GetSettings()->groundwater().Allocate());
    BeginBoundaryDrawing(InteractiveMode::AddPiezometricLine, std::move(line), false);
    ApplyPiezoLineVisibility();
}

// Makes each add command a toggle and returns true only if a new drawing may start. With AddStage
// running, choosing Add Stage again cancels it and returns false; choosing Add Material instead
// cancels it and goes on to the mesh question. The running operation is cancelled even if the user
// then refuses the reset.
bool CQuarvelView::start_add_command(InteractiveMode mode, bool ask_reset) {
    CQuarvelDoc* doc = document();
    if (!doc) return false;
    // Read before CancelOperation, which may change the mode; read afterwards, a second choice of
    // the same command could start the drawing over instead of ending it.
    const bool running = GetMode() == mode;
    doc->CancelOperation();
    if (running) return false;
    return !ask_reset || doc->ConfirmResetMesh();
}

// Takes ownership of the boundary and passes it to the input. If there is no document or no input,
// it returns with the mode unchanged and the boundary is destroyed with the parameter. The closed
// flag is true for excavations and external boundaries, false for the other kinds.
void CQuarvelView::BeginBoundaryDrawing(InteractiveMode mode, std::unique_ptr<CPolyLine> boundary, bool closed) {
    CQuarvelDoc* doc = document();
    GKT_PolylineInput* input = doc ? doc->GetBoundaryInput() : nullptr;
    if (!input) return;
    input->set_target(std::move(boundary));
    input->set_closed(closed, false);
    input->set_lines_only(false);
    input->reset();
    // The mode is set before the prompt and the cursor are refreshed below, since neither call is
    // passed the mode.
    doc->mode = static_cast<int>(mode);
    doc->mode_state = 12;
    doc->GetChangeFlags().MarkGeometryEdited();
    // Taken before the user enters a point of the new boundary, so the snapshot holds the
    // boundaries as they stood.
    doc->TakeBoundarySnapshot();
    ShowModePrompt();
    RefreshCursor();
}

void CQuarvelView::OnAddExcavation() {
    if (!start_add_command(InteractiveMode::AddExcavation, true)) return;
    BeginBoundaryDrawing(InteractiveMode::AddExcavation, std::make_unique<CBound_Excavation>(), true);
}

void CQuarvelView::OnAddMaterial() {
    // The radial test stands first so that a refused command returns without cancelling the
    // operation in progress.
    if (IsRadialMesh(document()) || !start_add_command(InteractiveMode::AddMaterialBoundary, true)) return;
    BeginBoundaryDrawing(InteractiveMode::AddMaterialBoundary, std::make_unique<CBound_Material>(), false);
}

void CQuarvelView::OnAddStage() {
    if (IsRadialMesh(document()) || !start_add_command(InteractiveMode::AddStage, true)) return;
    BeginBoundaryDrawing(InteractiveMode::AddStage, std::make_unique<CBound_Stage>(), false);
}

// Around excavations the dialog chooses a shape built at once or drawing;
// without excavations, or without the dialog, the boundary is drawn.
void CQuarvelView::OnAddExternal() {
    CQuarvelDoc* doc = document();
    // An existing external boundary blocks the command, except while AddExternal is already
    // running: that case must reach start_add_command so that a second choice ends the mode.
    if (!doc || (GetMode() != InteractiveMode::AddExternal && doc->GetExternalBoundary())) return;
    if (!start_add_command(InteractiveMode::AddExternal, false)) return;
    CProjectSettings* settings = doc->GetSettings();
    // This points to the std::function itself, so two tests follow: the pointer for a missing app,
    // then the function for a dialog that was not supplied.
    const auto* ask = app_ ? &app_->dialogs().analysis.create_external : nullptr;
    const bool around = ask && *ask && settings && HasExcavation(*doc);
    CAnalysisDialogs::CreateExternal choice;
    if (around) {
        choice.expansion_factor = settings->model_data().expansion_factor;
        // Cancelling leaves before the geometry is marked, the snapshot taken or the project's
        // expansion factor changed.
        if (!(*ask)(choice)) return;
    }
    // A shape built at once does not go through BeginBoundaryDrawing, so the geometry is marked
    // and the snapshot taken here, before AddExternalBoundary.
    doc->GetChangeFlags().MarkGeometryEdited();
    doc->TakeBoundarySnapshot();
    auto external = std::make_unique<CBound_External>();
    if (around) {
        external->SetCreationType(choice.type);
        // The factor is stored both in the project, where it seeds the dialog next time, and on
        // the boundary. This happens for a user-defined shape too.
        settings->model_data().expansion_factor = choice.expansion_factor;
        external->SetExpansionFactor(choice.expansion_factor);
        // A user-defined boundary falls through to drawing with its type and factor already set;
        // the other types are added here and the function returns.
        if (choice.type != CBound_External::kCreateUserDefined) {
            // A radial mesh is switched to graded before the built boundary is added. The drawn
            // path leaves the mesh type alone.
            if (IsRadialMesh(doc)) settings->model_data().mesh_type = kSettingsMeshGraded;
            // The boundary's ownership passes to the document here. The zoom follows only if it
            // was accepted, while the views are refreshed in either case.
            if (doc->AddExternalBoundary(std::move(external), choice.type)) plat::execute_command(*this, QV_CMD_ZOOM_ALL);
            doc->UpdateAllViews(nullptr, 0, nullptr);
            return;
        }
    }
    BeginBoundaryDrawing(InteractiveMode::AddExternal, std::move(external), true);
}
