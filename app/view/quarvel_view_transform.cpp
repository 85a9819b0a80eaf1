// Scaling and rotating the picked boundaries about an origin, editing one
// boundary's coordinates in the table, and copying boundaries before they
// are moved into place.
#include "app/view/quarvel_view.h"

#include <memory>
#include <string>
#include <vector>

#include "app/main_frame.h"
#include "app/product_resources.h"
#include "app/quarvel_doc.h"
#include "app/view/mode_table.h"
#include "framework/cad/controls/dialog_utils.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/cad/interaction/event.h"
#include "framework/core/formatting.h"
#include "framework/entities/entity.h"
#include "framework/entities/point_entity.h"
#include "framework/entities/poly_line.h"
#include "model/objects/boundaries/meshable_poly.h"
#include "model/objects/groundwater/piezometric_line.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/project_settings.h"
#include "plat/command.h"
#include "plat/message_box.h"

namespace {

using M = InteractiveMode;

// Scales, rotates and copies picked boundaries and opens one for coordinate editing. The commands
// registered here start a mode, whose handler then receives the events. Scale and Rotate share
// transform_event, which takes doc->mode_state from pick to origin to value and keeps the origin
// in the document's reference marker. Copying duplicates the selection at the end of its pick and
// hands over to the move handler. Scale and Rotate commit before CancelOperation, whose reset
// would otherwise bring the snapshot back.
constexpr std::int32_t kPickPhase = 2;
// The entity-manager option under which the snap marker follows the mouse.
constexpr int kObjectSnapOption = 162;
// The piezometric-line numbers a model can hold.
constexpr int kPiezoLineNumbers = 20;

constexpr const char kRotateNumberMessage[] = "Please enter number of degrees to rotate boundary";
constexpr const char kPiezoCopyMessage[] = "Cannot copy Piezometric line.\nOnly maximum of %d piezo lines is allowed.";

// The origin and value steps of Scale and Rotate.
struct TransformSteps {
    std::int32_t origin;
    std::int32_t value;
};
// Both modes pick in phase 2; Scale then goes through 7 and 8, Rotate through 5 and 6, so
// mode_state alone tells the steps apart.
constexpr TransformSteps kScaleSteps{7, 8};
constexpr TransformSteps kRotateSteps{5, 6};

// "y" for one selected entity, "ies" for several.
const char* BoundarySuffix(const GKT_EntityManager& manager) {
    return manager.count_marked(kStateSelected) > 1 ? "ies" : "y";
}

bool IsMouseEvent(int code) { return code == kModeButtonDown || code == kModeButtonUp || code == kModeMove; }

}  // namespace

void CQuarvelView::add_transform_commands() {
    struct Toggle {
        unsigned id;
        InteractiveMode mode;
        int boundary_set;
    };
    for (const Toggle& t :
         {Toggle{QV_CMD_SCALE_BOUNDARIES, M::Scale, 0}, Toggle{QV_CMD_ROTATE_BOUNDARIES, M::Rotate, 0},
          Toggle{QV_CMD_COPY_BOUNDARIES, M::CopyBoundaries, 2}}) {
        // The handlers run after this loop has ended, so they hold copies of the mode and the
        // table row instead of references to t.
        on_command(t.id, [this, mode = t.mode] { start_edit_pick(mode); });
        on_update(t.id, [this, t](plat::CmdUI& ui) {
            ui.Enable(HasBoundaryOfKinds(t.boundary_set));
            ui.SetCheck(GetMode() == t.mode);
        });
    }
    // The table edits one boundary: its pick keeps the last object picked.
    on_command(QV_CMD_EDIT_COORDINATES, [this] {
        start_edit_pick(M::EditCoordinates);
        if (GetMode() == M::EditCoordinates) filters()[0].set_enabled(true);
    });
    on_update(QV_CMD_EDIT_COORDINATES, [this](plat::CmdUI& ui) {
        ui.Enable(HasBoundaryOfKinds(0));
        ui.SetCheck(GetMode() == M::EditCoordinates);
    });

    on_command(QV_CMD_SCALE_BOUNDARY_HERE, [this] { start_context_pick(M::Scale); });
    on_command(QV_CMD_ROTATE_BOUNDARY_HERE, [this] { start_context_pick(M::Rotate); });
    on_command(QV_CMD_COPY_BOUNDARY_HERE, [this] { start_context_pick(M::CopyBoundaries); });
    // Only a polyline has coordinates to edit; the mode ends whatever the table did.
    on_command(QV_CMD_EDIT_COORDINATES_HERE, [this] {
        if (dynamic_cast<CPolyLine*>(GetContextObject())) start_context_pick(M::EditCoordinates);
        if (CQuarvelDoc* doc = document()) doc->CancelOperation();
    });
    for (const unsigned id : {QV_CMD_SCALE_BOUNDARY_HERE, QV_CMD_ROTATE_BOUNDARY_HERE, QV_CMD_COPY_BOUNDARY_HERE,
                              QV_CMD_EDIT_COORDINATES_HERE})
        on_update(id, [this](plat::CmdUI& ui) { ui.Enable(GetContextObject() != nullptr); });
}

bool CQuarvelView::ModeScale(GKT_Event& event) { return transform_event(event, true); }

bool CQuarvelView::ModeRotate(GKT_Event& event) { return transform_event(event, false); }

// Handles one event for either mode according to the phase. Enter moves on once there is a
// selection, a readable origin or a readable value; until then the phase stays and the user can
// try again.
bool CQuarvelView::transform_event(GKT_Event& event, bool scale) {
    CQuarvelDoc* doc = document();
    GKT_EntityManager& manager = doc->get_entity_manager();
    C2DPoint* marker = doc->GetReferenceMarker();
    CMainFrame* frame = main_frame();
    const TransformSteps steps = scale ? kScaleSteps : kRotateSteps;
    const std::int32_t state = doc->mode_state;
    const int code = event.get_code();

    if (state == kPickPhase) {
        if (IsMouseEvent(code)) {
            PickByWindow(event);
            return true;
        }
        if (code == kModeEnter) {
            if (manager.count_marked(kStateSelected) > 0) {
                doc->mode_state = steps.origin;
                RefreshCursor();
                ShowModePrompt();
            }
            return true;
        }
        return AnswerFromModeTable(GetMode(), state, event);
    }

    if (state == steps.origin) {
        switch (code) {
        case kModeButtonDown:
            set_transform_origin(GetSnappedPoint(event.get_device_point(), true, true));
            return true;
        case kModeButtonUp: return true;
        case kModeMove: {
            manager.reset_snap_marker();
            const plat::Point device = event.get_device_point();
            const DPoint point = GetSnappedPoint(device, true, true);
            // The marker only previews the origin under the pointer here; set_transform_origin
            // fixes it on the click.
            if (marker) marker->set_point(point.x, point.y);
            if (frame) frame->reported_point = point;
            doc->UpdateAllViews(nullptr, 0, nullptr);
            if (manager.get_option(kObjectSnapOption)) manager.track_snap_marker(this, device.x, device.y, true);
            return true;
        }
        case kModeEnter: {
            DPoint typed;
            if (frame && ParseTypedPoint(frame->GetCommandText(), typed, nullptr)) {
                doc->UpdateAllViews(nullptr, 0, nullptr);
                set_transform_origin(typed);
            }
            return true;
        }
        default: return AnswerFromModeTable(GetMode(), state, event);
        }
    }

    if (state != steps.value) return AnswerFromModeTable(GetMode(), state, event);
    switch (code) {
    // The press that set the origin has already advanced the phase, so its release arrives here
    // and is swallowed instead of going to the mode table.
    case kModeButtonDown:
    case kModeButtonUp: return true;
    case kModeMove: manager.reset_snap_marker(); return true;
    case kModeEnter: break;
    default: return AnswerFromModeTable(GetMode(), state, event);
    }
    const std::string text = frame ? frame->GetCommandText() : std::string();
    // Reads back the origin that set_transform_origin stored in the marker; without a marker the
    // origin is (0,0).
    const DPoint origin = marker ? marker->get_point() : DPoint{0.0, 0.0};
    if (scale) {
        // The parser has said what it reads; the mode waits for factors it can.
        DPoint factors;
        if (!ParseTypedPoint(text, factors, nullptr)) return true;
        // Two selected boundaries with factors 2 and 0.5 give the name "Scale boundaries by (2,
        // 0.5)".
        const std::string name =
            FormatString("Scale boundar%s by (%g, %g)", BoundarySuffix(manager), factors.x, factors.y);
        manager.scale_selected(origin.x, origin.y, factors.x, factors.y);
        doc->CommitEdit(name);
    } else {
        double degrees = 0.0;
        // Empty or unreadable input is reported before anything is rotated. The phase stays, so
        // another number can be typed.
        if (text.empty() || !ParseDouble(text, degrees)) {
            plat::message_box(kRotateNumberMessage, std::string(), plat::MB_OK | plat::MB_ICONINFORMATION);
            if (frame) frame->SetCommandText(std::string());
            return true;
        }
        const std::string name = FormatString("Rotate boundar%s %g degrees CCW", BoundarySuffix(manager), degrees);
        manager.rotate_selected(origin.x, origin.y, degrees);
        doc->CommitEdit(name);
    }
    doc->CancelOperation();
    return true;
}

// Fixes the origin for a click and a typed point alike, then advances to the value step. That step
// takes the origin from the marker, so the marker has to be placed here.
void CQuarvelView::set_transform_origin(const DPoint& origin) {
    CQuarvelDoc* doc = document();
    GKT_EntityManager& manager = doc->get_entity_manager();
    if (C2DPoint* marker = doc->GetReferenceMarker()) {
        marker->set_point(origin.x, origin.y);
        // The reset of every operation shrinks the marker away.
        marker->set_marker_size(C2DPoint::kDefaultMarkerSize);
        marker->activate();
    }
    manager.reset_snap_marker();
    manager.reset_snap_state();
    // The caller does not say which operation is running, so the next phase is chosen by the
    // current mode.
    doc->mode_state = GetMode() == M::Scale ? kScaleSteps.value : kRotateSteps.value;
    ShowModePrompt();
    RefreshCursor();
    doc->UpdateAllViews(nullptr, 0, nullptr);
}

// Works without regard to the phase: the mouse picks and Enter opens the editor. With nothing
// selected the pick goes on; otherwise the operation ends once the editor returns.
bool CQuarvelView::ModeEditCoordinates(GKT_Event& event) {
    CQuarvelDoc* doc = document();
    const int code = event.get_code();
    if (IsMouseEvent(code)) {
        PickByWindow(event);
        return true;
    }
    if (code != kModeEnter) return AnswerFromModeTable(GetMode(), doc->mode_state, event);
    if (doc->get_entity_manager().count_marked(kStateSelected) > 0) {
        doc->EditBoundaryCoordinates(get_mapper());
        doc->CancelOperation();
    }
    return true;
}

// Makes the copies when Enter ends the pick, then leaves the rest to the move. The same Enter is
// passed on with the phase still at pick, so HandleMoveEvent finds the copies selected and
// advances to the from point. Events of later phases go there directly.
bool CQuarvelView::ModeCopyBoundaries(GKT_Event& event) {
    CQuarvelDoc* doc = document();
    if (doc->mode_state != kPickPhase) return ModeMoveBoundaries(event);
    const int code = event.get_code();
    if (IsMouseEvent(code)) {
        PickByWindow(event);
        return true;
    }
    if (code != kModeEnter) return AnswerFromModeTable(GetMode(), doc->mode_state, event);
    GKT_EntityManager& manager = doc->get_entity_manager();
    // The sources are gathered first because copies are added to the manager during the work;
    // walking its list directly could meet those copies.
    std::vector<CEntity*> sources;
    for (CEntity* e : manager.entities())
        if (e->test_state_flag(kStateSelected)) sources.push_back(e);
    if (sources.empty()) return true;
    CProjectSettings* settings = doc->GetSettings();
    for (CEntity* source : sources) {
        auto* source_line = dynamic_cast<CPiezometricLineEntity*>(source);
        // Tested for each source, as every copied line takes a number. With one number free and
        // two lines picked, the first copy is made and the second source stops the command.
        if (source_line && (!settings || settings->groundwater().CountFree() < 1)) {
            plat::message_box(FormatString(kPiezoCopyMessage, kPiezoLineNumbers), std::string(),
                              plat::MB_OK | plat::MB_ICONWARNING);
            // The reset puts back the boundaries of the snapshot the command took.
            if (CMainFrame* frame = main_frame()) frame->OnCancelOperation();
            return true;
        }
        // Creating through the source's runtime class gives the copy the same concrete type. The
        // unique_ptr frees an object that is not an entity; otherwise it lets go and the manager
        // receives the raw pointer.
        std::unique_ptr<plat::Object> made = source->GetRuntimeClass()->CreateObject();
        auto* copy = dynamic_cast<CEntity*>(made.get());
        if (!copy) continue;
        made.release();
        copy->copy_from(source);
        if (auto* boundary = dynamic_cast<CQuarvelMeshablePoly*>(copy)) boundary->ClearTractions();
        // The copy gets a newly allocated number instead of sharing the source's. settings is not
        // null here, since a piezometric source without it was refused above.
        if (auto* line = dynamic_cast<CPiezometricLineEntity*>(copy))
            line->SetNumber(settings->groundwater().Allocate());
        manager.add_entity(copy);
        // The copy keeps the selection, so that the move takes it.
        source->change_state_flag(kOpClear, kStateSelected);
    }
    doc->SetModifiedFlag();
    return ModeMoveBoundaries(event);
}
