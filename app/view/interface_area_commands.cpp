// The remaining tool modes of the model view: structural interfaces given a
// property, installed or reversed; boundaries converted to another kind;
// the strength-reduction search area defined, resized and deleted; objects
// picked for the Show Coordinates roll-up; and a total head varied linearly
// between two boundary vertices.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <type_traits>

#include "app/dialog_providers.h"
#include "app/main_frame.h"
#include "app/product_app.h"
#include "app/product_resources.h"
#include "app/quarvel_doc.h"
#include "app/show_coordinates_window.h"
#include "app/view/mode_table.h"
#include "app/view/quarvel_view.h"
#include "framework/cad/controls/qx_menu.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/cad/interaction/event.h"
#include "framework/core/geometry.h"
#include "framework/entities/view_mapper.h"
#include "model/meshes/stage_mesh.h"
#include "model/objects/boundaries/bound_joint.h"
#include "model/objects/groundwater/linear_head_tool.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/project_settings.h"
#include "model/objects/settings/ssr_search_area.h"
#include "plat/command.h"
#include "plat/image.h"
#include "plat/message_box.h"
#include "plat/text.h"

namespace {

using Mode = InteractiveMode;

constexpr int kPickPhase = 2;
constexpr int kFirstCorner = 10;
constexpr int kSecondCorner = 11;
constexpr int kEndVertex = 9;
// The vertex-move handler's drag of the picked corner.
constexpr int kDraggingCorner = 4;
constexpr int kPickCursor = 50003;
constexpr int kStructuralItems = 5;
constexpr int kSwatchSize = 10;
constexpr char kInvalidWindowMessage[] =
    "Window points are not valid. Please make sure that\nX or Y coordinates of the two points are not the same";

CProjectSettings* SettingsOf(const CQuarvelDoc* doc) { return doc ? doc->GetSettings() : nullptr; }

bool HasStructuralInterface(CQuarvelDoc* doc) {
    if (!doc) return false;
    const auto& entities = doc->get_entity_manager().entities();
    return std::any_of(entities.begin(), entities.end(),
                       [](const CEntity* e) { return e->get_type_code() == kTypeStructuralInterface; });
}

bool UsesSearchArea(const CQuarvelDoc* doc) {
    const CProjectSettings* settings = SettingsOf(doc);
    return settings && settings->analysis().IsStrengthReduction() && settings->analysis().HasSearchArea();
}

// A search area to resize or delete: used, not degenerate and drawn.
bool HasEditableSearchArea(CQuarvelDoc* doc) {
    return UsesSearchArea(doc) && doc->GetSettings()->analysis().IsSearchAreaNonDegenerate() &&
           doc->get_entity_manager().filter_list_first(kSlotSSRSearchArea) != nullptr;
}

int StageCount(const CQuarvelDoc& doc) { return doc.GetSettings() ? doc.GetSettings()->analysis().GetStageCount() : 1; }

std::string StructuralName(const CQuarvelDoc* doc, int index) {
    const CProjectSettings* settings = SettingsOf(doc);
    const CCompositeProperty* record = settings ? settings->model_data().GetStructural(index) : nullptr;
    return record ? record->GetName() : std::string();
}

std::string StructuralItemText(const CQuarvelDoc* doc, int index) {
    return "&" + std::to_string(index + 1) + ". " + StructuralName(doc, index);
}

// The standard pick phase of the interface modes: the pick step, the pick
// cursor in any sub-state, the options, and the selection pop-up in the
// pick phase.
bool TakeInterfacePick(CQuarvelView& view, CQuarvelDoc& doc, GKT_Event& event) {
    switch (event.get_code()) {
    case kModeButtonDown:
    case kModeButtonUp:
    case kModeMove: view.PickByWindow(event); return true;
    case kModeCursor: event.set_cursor(kPickCursor); return true;
    case kModePopup:
        return doc.mode_state == kPickPhase && AnswerFromModeTable(view.GetMode(), doc.mode_state, event);
    default: return false;
    }
}

}  // namespace

void CQuarvelView::BuildStructuralPropertyMenu(QXMenu& menu) {
    const CQuarvelDoc* doc = document();
    const CProjectSettings* settings = SettingsOf(doc);
    for (int i = 0; i < kStructuralItems; ++i) {
        const CCompositeProperty* record = settings ? settings->model_data().GetStructural(i) : nullptr;
        const plat::Image swatch(kSwatchSize, kSwatchSize, record ? PlainColour(record->colour) : plat::rgb(0, 0, 0));
        menu.AppendItemWithImage(StructuralItemText(doc, i), plat::MF_STRING, QV_CMD_STRUCTURAL_PROPERTY_FIRST + i,
                                 swatch);
    }
}

void CQuarvelView::OnAssignStructuralProperty(int property_index) {
    CQuarvelDoc* doc = document();
    CMainFrame* frame = main_frame();
    if (!doc || !frame || !GetContextObject()) return;
    doc->GetToolSettings().assigned_structural.property_index = property_index;
    doc->mode = static_cast<int>(Mode::SetStructuralProperty);
    doc->mode_state = kPickPhase;
    frame->OnFinishOperation();
    doc->CancelOperation();
}

void CQuarvelView::OnMoreStructuralProperties() {
    CQuarvelDoc* doc = document();
    if (!doc || !app_ || !app_->dialogs().properties.assign) return;
    // The roll-up opens on its structural interfaces.
    doc->GetToolSettings().assignment_kind = 5;
    plat::execute_command(*this, QV_CMD_ASSIGN_PROPERTIES);
}

void CQuarvelView::OnInstallStructuralAtStage() {
    CQuarvelDoc* doc = document();
    CMainFrame* frame = main_frame();
    if (!doc || !frame) return;
    const CEntity* picked = GetContextObject();
    if (picked && picked->get_type_code() == kTypeStructuralInterface) {
        doc->mode = static_cast<int>(Mode::InstallStructuralAtStage);
        doc->mode_state = kPickPhase;
        frame->OnFinishOperation();
    }
    doc->CancelOperation();
}

bool CQuarvelView::ModeStructuralInterfaces(GKT_Event& event) {
    CQuarvelDoc* doc = document();
    const Mode mode = GetMode();
    if (TakeInterfacePick(*this, *doc, event)) return true;
    switch (event.get_code()) {
    case kModeEnter:
        if (mode == Mode::InstallStructuralAtStage)
            doc->InstallInterfacesAtStage(GetCurrentStage());
        else
            doc->AssignInterfaceProperty();
        return true;
    case kModePrompt:
        if (mode == Mode::InstallStructuralAtStage) return AnswerFromModeTable(mode, doc->mode_state, event);
        event.set_prompt_text(ModePromptWith(
            mode, doc->mode_state, {StructuralName(doc, doc->GetToolSettings().assigned_structural.property_index)}));
        return true;
    default: return AnswerFromModeTable(mode, doc->mode_state, event);
    }
}

void CQuarvelView::OnShowInterfaceOrientations() {
    options_.structural_orientations = !options_.structural_orientations;
    if (CQuarvelDoc* doc = document()) doc->UpdateAllViews(nullptr, 0, nullptr);
}

void CQuarvelView::OnReverseInterfaceOrientation() {
    CQuarvelDoc* doc = document();
    if (!doc || !HasStructuralInterface(doc)) return;
    start_edit_pick(Mode::ReverseStructural);
    if (GetMode() != Mode::ReverseStructural) return;
    options_.structural_orientations = true;
    doc->UpdateAllViews(nullptr, 0, nullptr);
}

void CQuarvelView::OnReversePickedInterface() {
    CQuarvelDoc* doc = document();
    const CEntity* picked = doc ? GetContextObject() : nullptr;
    if (!picked || picked->get_type_code() != kTypeStructuralInterface) return;
    if (!doc->ConfirmResetMesh()) {
        doc->CancelOperation();
        return;
    }
    options_.structural_orientations = true;
    start_context_pick(Mode::ReverseStructural);
    doc->CancelOperation();
}

bool CQuarvelView::ModeReverseStructuralInterface(GKT_Event& event) {
    CQuarvelDoc* doc = document();
    if (TakeInterfacePick(*this, *doc, event)) return true;
    if (event.get_code() != kModeEnter) return AnswerFromModeTable(GetMode(), doc->mode_state, event);
    bool reversed = false;
    for (CEntity* e : doc->get_entity_manager().entities()) {
        auto* structural = dynamic_cast<CEnt_StructuralInterface*>(e);
        if (!structural || !e->test_state_flag(kStateSelected)) continue;
        structural->ReverseOrientation();
        reversed = true;
    }
    if (!reversed) return true;
    doc->GetChangeFlags().MarkGeometryEdited();
    doc->CommitEdit("Reverse Structural Interface Orientation");
    doc->CancelOperation();
    return true;
}

void CQuarvelView::OnUpdateCloseJointEnd(plat::CmdUI& ui) {
    CQuarvelDoc* doc = document();
    bool open = false;
    ui.Enable(doc && doc->GetSelectedJointEndsOpen(open) && open);
}

void CQuarvelView::OnConvertBoundary() {
    if (!app_ || !app_->dialogs().analysis.convert_to || !HasBoundaryOfKinds(0)) return;
    start_edit_pick(Mode::ConvertBoundary);
}

bool CQuarvelView::ModeConvertBoundary(GKT_Event& event) {
    CQuarvelDoc* doc = document();
    if (TakeInterfacePick(*this, *doc, event)) return true;
    if (event.get_code() != kModeEnter) return AnswerFromModeTable(GetMode(), doc->mode_state, event);
    if (doc->get_entity_manager().count_marked(kStateSelected) == 0) return true;
    const CQuarvelDialogs* dialogs = app_ ? &app_->dialogs() : nullptr;
    CToolSettings& tools = doc->GetToolSettings();
    CProjectSettings* settings = doc->GetSettings();
    int target = tools.conversion_target;
    if (!dialogs || !dialogs->analysis.convert_to || !settings || !dialogs->analysis.convert_to(target)) {
        doc->CancelOperation();
        return true;
    }
    tools.conversion_target = target;
    // Joints and structural interfaces ask their Add dialog's values first.
    const auto ask_interface = [&](auto& ask, auto& table, CToolSettings::InterfaceChoice& choice) {
        using Table = std::remove_reference_t<decltype(table)>;
        CPropertyDialogs::AddInterface<typename Table::value_type> dialog{
            StageCount(*doc), choice.property_index, choice.end_condition, GetCurrentStage(), table};
        if (!ask || !ask(dialog)) return false;
        choice.property_index = dialog.property_index;
        choice.end_condition = dialog.end_condition;
        choice.install_stage = dialog.install_stage;
        return true;
    };
    bool ready = true;
    if (target == kTypeStructuralInterface)
        ready = ask_interface(dialogs->properties.add_structural_interface,
                              settings->model_data().structural_properties, tools.new_structural);
    else if (target == kTypeJoint)
        ready = ask_interface(dialogs->properties.add_joint, settings->model_data().joints, tools.new_joint);
    // The conversion commits and ends the mode; a refusal ends it as well.
    if (!ready || !doc->ConvertBoundaries()) doc->CancelOperation();
    return true;
}

void CQuarvelView::OnDefineSearchArea() {
    CQuarvelDoc* doc = document();
    if (!UsesSearchArea(doc)) return;
    const bool running = GetMode() == Mode::DefineSSRArea;
    doc->CancelOperation();
    // Chosen again, the definition starts from its first corner.
    if (running) doc->CancelOperation();
    doc->mode = static_cast<int>(Mode::DefineSSRArea);
    doc->mode_state = kFirstCorner;
    ShowModePrompt();
    RefreshCursor();
}

void CQuarvelView::complete_search_area(const DPoint& second) {
    CQuarvelDoc* doc = document();
    CProjectSettings* settings = doc->GetSettings();
    GKT_ViewMapper& mapper = *get_mapper();
    mapper.track_rubber_band(GKT_TRACK_ESCAPE_KEY, this, 0, 0);
    Invalidate(true);
    const DPoint first = ssr_first_corner_;
    // Twice the coordinate tolerance of the corners themselves, so that an
    // area far from the origin is measured as one at it.
    const double tolerance = 2.0 * RelativeTolerance4(first.x, first.y, second.x, second.y);
    if (!settings || !(std::fabs(second.x - first.x) >= tolerance && std::fabs(second.y - first.y) >= tolerance)) {
        plat::message_box(kInvalidWindowMessage, std::string(), plat::MB_OK | plat::MB_ICONWARNING);
        // The band starts again from the first corner for another second one.
        const plat::Point start = mapper.world_to_device(first);
        mapper.track_rubber_band(GKT_TRACK_LEFT_BUTTON_DOWN, this, start.x, start.y);
        return;
    }
    settings->analysis().SetSearchArea(std::min(first.x, second.x), std::min(first.y, second.y),
                                       std::max(first.x, second.x), std::max(first.y, second.y));
    RebuildSSRSearchArea(doc->get_entity_manager(), settings);
    doc->CommitEdit("Define SSR Search Area");
    doc->CancelOperation();
}

bool CQuarvelView::ModeDefineSSRArea(GKT_Event& event) {
    CQuarvelDoc* doc = document();
    GKT_ViewMapper& mapper = *get_mapper();
    const plat::Point point = event.get_device_point();
    const int state = doc->mode_state;
    const auto first_corner = [&](const DPoint& corner) {
        ssr_first_corner_ = corner;
        doc->mode_state = kSecondCorner;
        ShowModePrompt();
        const plat::Point start = mapper.world_to_device(corner);
        mapper.track_rubber_band(GKT_TRACK_LEFT_BUTTON_DOWN, this, start.x, start.y);
    };
    switch (event.get_code()) {
    case kModeButtonDown:
        if (state == kFirstCorner) first_corner(mapper.device_to_world(point));
        else if (state == kSecondCorner) complete_search_area(mapper.device_to_world(point));
        return true;
    case kModeButtonUp:
        // A release near the first corner was a click: a second click follows.
        if (state == kSecondCorner && !mapper.is_near(ssr_first_corner_, point.x, point.y))
            complete_search_area(mapper.device_to_world(point));
        return true;
    case kModeMove:
        if (state == kSecondCorner) mapper.track_rubber_band(GKT_TRACK_MOUSE_MOVE, this, point.x, point.y);
        return true;
    case kModeEnter: {
        CMainFrame* frame = main_frame();
        DPoint typed;
        // Unreadable text is ignored.
        if (!frame || !ParsePlainPointText(frame->GetCommandText(), typed)) return true;
        if (state == kFirstCorner) first_corner(typed);
        else if (state == kSecondCorner) complete_search_area(typed);
        return true;
    }
    case kModeEscape: mapper.track_rubber_band(GKT_TRACK_ESCAPE_KEY, this, point.x, point.y); return false;
    default: return AnswerFromModeTable(GetMode(), state, event);
    }
}

void CQuarvelView::OnResizeSearchArea() {
    CQuarvelDoc* doc = document();
    if (!doc) return;
    const bool running = GetMode() == Mode::MoveSSRCorner;
    doc->CancelOperation();
    if (running || !HasEditableSearchArea(doc)) return;
    doc->mode = static_cast<int>(Mode::MoveSSRCorner);
    doc->GetChangeFlags().Clear();
    // The commit takes the area from the moved rectangle.
    doc->GetChangeFlags().searchArea = 1;
    BeginPickPhase();
}

bool CQuarvelView::ModeMoveSSRCorner(GKT_Event& event) {
    CQuarvelDoc* doc = document();
    // The dragged rectangle is not in the boundary snapshot: it is drawn
    // again from the stored area.
    if (event.get_code() == kModeEscape && doc->mode_state == kDraggingCorner)
        RebuildSSRSearchArea(doc->get_entity_manager(), doc->GetSettings());
    return HandleMoveEvent(event);
}

void CQuarvelView::OnDeleteSearchArea() {
    CQuarvelDoc* doc = document();
    if (!HasEditableSearchArea(doc)) return;
    doc->CancelOperation();
    doc->GetSettings()->analysis().SetSearchArea(0.0, 0.0, 0.0, 0.0);
    RebuildSSRSearchArea(doc->get_entity_manager(), doc->GetSettings());
    doc->CommitEdit("Delete SSR Search Area");
}

void CQuarvelView::OnShowCoordinates() {
    CQuarvelDoc* doc = document();
    CMainFrame* frame = main_frame();
    if (!doc || !frame || !app_ || !app_->dialogs().analysis.show_coordinates) return;
    const bool running = GetMode() == Mode::ShowCoordinates;
    doc->CancelOperation();
    if (running) return;
    doc->mode = static_cast<int>(Mode::ShowCoordinates);
    doc->mode_state = 0;
    frame->OpenShowCoordinatesRollup();
    ShowModePrompt();
    RefreshCursor();
}

bool CQuarvelView::ModeShowCoordinates(GKT_Event& event) {
    CQuarvelDoc* doc = document();
    switch (event.get_code()) {
    case kModeEscape: return false;
    case kModePrompt:
    case kModeOptions:
    case kModePopup: return AnswerFromModeTable(GetMode(), doc->mode_state, event);
    default: {
        CMainFrame* frame = main_frame();
        auto* window =
            frame ? dynamic_cast<CShowCoordinatesWindow*>(frame->rollup(RollupKind::show_coordinates)) : nullptr;
        return window && window->HandlePick(event, doc->get_entity_manager());
    }
    }
}

void CQuarvelView::remove_linear_head_tool() {
    CQuarvelDoc* doc = document();
    if (!doc || !doc->mode_entity) return;
    doc->get_entity_manager().remove_entity(doc->mode_entity, true);
    doc->mode_entity = nullptr;
}

void CQuarvelView::OnLinearTotalHead() {
    CQuarvelDoc* doc = document();
    if (!doc) return;
    if (GetMode() == Mode::LinearTotalHead) {
        doc->CancelOperation();
        return;
    }
    const auto* ask = app_ ? &app_->dialogs().analysis.linear_total_head : nullptr;
    if (!ask || !*ask || !IsFiniteElementGroundwater() || !HasMesh()) return;
    doc->CancelOperation();
    options_.groundwater_conditions = true;
    options_.boundary_condition_values = true;
    CLinearHeadParams& heads = doc->GetToolSettings().linear_head;
    CAnalysisDialogs::LinearTotalHead dialog{&doc->get_units(), StageCount(*doc), heads};
    if (!(*ask)(dialog)) return;
    heads = dialog.heads;
    auto tool = std::make_unique<CEnt_LinearlyVariedHead>();
    doc->mode_entity = tool.get();
    doc->get_entity_manager().add_entity(tool.release(), false);
    doc->mode = static_cast<int>(Mode::LinearTotalHead);
    BeginPickPhase();
}

bool CQuarvelView::ModeLinearTotalHead(GKT_Event& event) {
    CQuarvelDoc* doc = document();
    auto* tool = dynamic_cast<CEnt_LinearlyVariedHead*>(doc->mode_entity);
    GKT_EntityManager& manager = doc->get_entity_manager();
    const int state = doc->mode_state;
    switch (event.get_code()) {
    case kModeButtonDown:
    case kModeButtonUp:
    case kModeMove:
        if (!tool) return true;
        if (state == kPickPhase) {
            if (PickByWindow(event) && tool->SetParameters(manager, doc->GetToolSettings().linear_head)) {
                doc->mode_state = kEndVertex;
                RefreshCursor();
                ShowModePrompt();
            }
            return true;
        }
        if (state == kEndVertex) {
            DPoint point = get_mapper()->device_to_world(event.get_device_point());
            tool->OnMouseMove(point, get_mapper());
            event.set_world_point(point);
            if (event.get_code() == kModeButtonDown && tool->Apply(manager, doc->GetStageMesh(), StageCount(*doc))) {
                remove_linear_head_tool();
                doc->GetChangeFlags().pondedWater = 1;
                doc->CommitEdit(CEnt_LinearlyVariedHead::GetActionName());
                doc->CancelOperation();
            }
            doc->UpdateAllViews(nullptr, 0, nullptr);
        }
        return true;
    case kModeEscape: remove_linear_head_tool(); return false;
    default: return AnswerFromModeTable(GetMode(), state, event);
    }
}

void CQuarvelView::add_interface_area_commands() {
    for (int i = 0; i < kStructuralItems; ++i) {
        const unsigned id = QV_CMD_STRUCTURAL_PROPERTY_FIRST + unsigned(i);
        on_command(id, [this, i] { OnAssignStructuralProperty(i); });
        on_update(id, [this, i](plat::CmdUI& ui) {
            ui.Enable(true);
            ui.SetText(StructuralItemText(document(), i));
        });
    }
    on_command(QV_CMD_MORE_STRUCTURAL_PROPERTIES, [this] { OnMoreStructuralProperties(); });
    // Greyed while Assign Properties is.
    on_update(QV_CMD_MORE_STRUCTURAL_PROPERTIES,
              [this](plat::CmdUI& ui) { ui.Enable(app_ && bool(app_->dialogs().properties.assign)); });
    on_command(QV_CMD_INSTALL_STRUCTURAL_HERE, [this] { OnInstallStructuralAtStage(); });
    on_update(QV_CMD_INSTALL_STRUCTURAL_HERE, [](plat::CmdUI& ui) { ui.Enable(true); });
    on_command(QV_CMD_SHOW_INTERFACE_ORIENTATIONS, [this] { OnShowInterfaceOrientations(); });
    on_update(QV_CMD_SHOW_INTERFACE_ORIENTATIONS, [this](plat::CmdUI& ui) {
        ui.Enable(HasStructuralInterface(document()));
        ui.SetCheck(options_.structural_orientations);
    });
    add_mode_command(
        QV_CMD_REVERSE_INTERFACE_ORIENTATION, Mode::ReverseStructural, [this] { OnReverseInterfaceOrientation(); },
        [this] { return HasStructuralInterface(document()); });
    on_command(QV_CMD_REVERSE_INTERFACE_HERE, [this] { OnReversePickedInterface(); });
    on_update(QV_CMD_REVERSE_INTERFACE_HERE, [](plat::CmdUI& ui) { ui.Enable(true); });
    // Greyed until the program has the Convert To dialog.
    add_mode_command(QV_CMD_CONVERT_BOUNDARY, Mode::ConvertBoundary, [this] { OnConvertBoundary(); }, [this] {
        return HasBoundaryOfKinds(0) && app_ && bool(app_->dialogs().analysis.convert_to);
    });
    add_mode_command(QV_CMD_DEFINE_SEARCH_AREA, Mode::DefineSSRArea, [this] { OnDefineSearchArea(); },
                     [this] { return UsesSearchArea(document()); });
    add_mode_command(QV_CMD_RESIZE_SEARCH_AREA, Mode::MoveSSRCorner, [this] { OnResizeSearchArea(); },
                     [this] { return HasEditableSearchArea(document()); });
    on_command(QV_CMD_DELETE_SEARCH_AREA, [this] { OnDeleteSearchArea(); });
    on_update(QV_CMD_DELETE_SEARCH_AREA, [this](plat::CmdUI& ui) { ui.Enable(HasEditableSearchArea(document())); });
    on_command(QV_CMD_SHOW_COORDINATES, [this] { OnShowCoordinates(); });
    // Greyed until the program has the roll-up.
    on_update(QV_CMD_SHOW_COORDINATES, [this](plat::CmdUI& ui) {
        CMainFrame* frame = main_frame();
        ui.Enable(app_ && bool(app_->dialogs().analysis.show_coordinates));
        ui.SetCheck(frame && frame->rollup(RollupKind::show_coordinates) != nullptr);
    });
    // Greyed until the program has the dialog.
    add_mode_command(QV_CMD_LINEAR_TOTAL_HEAD, Mode::LinearTotalHead, [this] { OnLinearTotalHead(); }, [this] {
        return IsFiniteElementGroundwater() && HasMesh() && app_ && bool(app_->dialogs().analysis.linear_total_head);
    });
}
