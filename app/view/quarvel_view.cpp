/*
 * Implements the model window: it registers the commands, prepares each drawing pass, prints, and
 * routes mouse, keyboard and cursor requests to the running interactive mode. The mode and its
 * phase live in the document, not in the view, and DispatchModeEvent finds the handler for them in
 * the mode table. What a handler declines goes on to the framework's base view. Before drawing,
 * the view's options are copied onto the document's meshes and symbols, and the mesh visibility is
 * put back afterwards. A middle-button pan interrupts a mode and must hand it back on every way
 * out.
 */
#include "app/view/quarvel_view.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <cfloat>
#include <cmath>
#include <string>
#include <utility>

#include "app/child_frame.h"
#include "app/main_frame.h"
#include "app/product_app.h"
#include "app/product_resources.h"
#include "app/quarvel_doc.h"
#include "app/view/default_external_command.h"
#include "app/view/dxf_commands.h"
#include "app/view/define_property_commands.h"
#include "app/view/display_options_window.h"
#include "app/view/mode_pick_filter.h"
#include "app/view/mode_table.h"
#include "app/view/project_settings_commands.h"
#include "app/view/rename_stages_command.h"
#include "framework/cad/interaction/event.h"
#include "framework/cad/view/frame_services.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/cad/print/print_settings.h"
#include "framework/cad/view/app_services.h"
#include "framework/core/number_formats.h"
#include "framework/entities/entity.h"
#include "framework/entities/point_entity.h"
#include "framework/entities/polyline_input.h"
#include "framework/entities/poly_line.h"
#include "framework/entities/view_mapper.h"
#include "model/meshes/material_mesh.h"
#include "model/meshes/stage_mesh.h"
#include "model/objects/groundwater/piezometric_line.h"
#include "model/objects/groundwater/water_pressure_grid.h"
#include "model/objects/settings/field_stress_painter.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/project_settings.h"
#include "model/objects/tools/image_tool.h"
#include "model/objects/tools/ruler.h"
#include "plat/command.h"
#include "plat/gdi.h"
#include "plat/message_box.h"
#include "plat/text.h"

namespace {

// The boundaries whose vertex markers follow "Show Boundary Vertices".
constexpr int kVertexBoundaryTypes[] = {kTypeExternal, kTypeExcavation,          kTypeMaterial,       kTypeStage,
                                        kTypeJoint,    kTypeStructuralInterface, kTypePiezometricLine};
// The mapper's colour modes.
constexpr int kColourNormal = 101;
constexpr int kColourGreyScale = 103;
// The pick filters' vertex operation and the window mode of the first two.
constexpr int kFilterVertexOperation = 18;
constexpr int kFilterWindowMode = 13;

}  // namespace

CQuarvelViewOptions::CQuarvelViewOptions() = default;

// The constructor installs only the mapper hook for the view's own options. The hooks that belong
// to the document are left to InitMapper, which runs when the view has one. The command handlers
// capture the view itself and ask for the document when they run.
CQuarvelView::CQuarvelView(CQuarvelApp* app) : app_(app) {
    GKT_ViewMapper& mapper = *get_mapper();
    mapper.set_window(this);
    for (CEntityFilter& filter : filters()) filter.set_vertex_operation(kFilterVertexOperation);
    // Objects and segments are picked inside a window; vertices and their
    // data are tested one by one.
    filters()[kWholeObjectFilter].set_window_mode(kFilterWindowMode);
    filters()[kSegmentFilter].set_window_mode(kFilterWindowMode);
    if (app_) app_->ExchangeMeshColour(options_.mesh_line_colour, false);
    // The mapper is given the address of a member, so the options and the hook share one lifetime
    // with the view.
    mapper.set_hook(&options_, 0, true);
    set_band_number(kModelViewPrintout);

    on_command(QV_CMD_INFO_VIEWER, [this] {
        if (app_ && GetDocument()) app_->OpenInfoViewer(*GetDocument());
    });
    on_update(QV_CMD_INFO_VIEWER, [this](plat::CmdUI& ui) { ui.Enable(app_ && app_->info_viewer_template()); });
    // The flag changes nothing in the document. prepare_pass reads it on the next paint, hides the
    // stage mesh and shows the material mesh in its place.
    on_command(QV_CMD_HIDE_MAIN_MESH, [this] {
        hide_main_mesh_ = !hide_main_mesh_;
        Invalidate(true);
    });
    on_update(QV_CMD_HIDE_MAIN_MESH, [this](plat::CmdUI& ui) { ui.SetCheck(hide_main_mesh_); });
    on_command(QV_CMD_VIEW_PIEZOS_BY_STAGE, [this] {
        options_.view_piezos_by_stage = !options_.view_piezos_by_stage;
        Invalidate(true);
    });
    // Greyed when the model has no piezometric line. ApplyPiezoLineVisibility also clears the
    // option for such a model, so the check mark does not outlive the lines.
    on_update(QV_CMD_VIEW_PIEZOS_BY_STAGE, [this](plat::CmdUI& ui) {
        CQuarvelDoc* doc = document();
        ui.Enable(doc && doc->get_entity_manager().filter_list_count(kSlotPiezometricLines) > 0);
        ui.SetCheck(options_.view_piezos_by_stage);
    });
    add_operation_commands();
    add_drawing_commands();
    add_image_commands();
    add_pick_commands();
    add_transform_commands();
    add_compute_commands();
    AddDefaultExternalCommand(*this, app_);
    AddDxfCommands(*this, app_);
    AddDefinePropertyCommands(*this, app_);
    AddProjectSettingsCommands(*this, app_);
    AddRenameStageTabsCommand(*this, app_);
    add_mesh_commands();
    add_mapped_mesh_commands();
    add_mesh_setup_commands();
    add_load_vertex_commands();
    add_node_load_commands();
    add_restraint_commands();
    add_object_menu_commands();
    add_assign_commands();
    add_export_commands();
    add_utility_commands();
    add_groundwater_commands();
    add_discharge_bolt_density_commands();
    add_interface_area_commands();
    on_command(QV_CMD_PAN, [this] { OnPan(); });
    on_command(QV_CMD_ZOOM_MOUSE, [this] { OnZoomMouse(); });
    on_command(QV_CMD_ZOOM_WINDOW, [this] { OnZoomWindow(); });
    on_command(QV_CMD_PAN_UP, [this] { OnPanUp(); });
    on_command(QV_CMD_PAN_DOWN, [this] { OnPanDown(); });
    on_command(QV_CMD_PAN_LEFT, [this] { OnPanLeft(); });
    on_command(QV_CMD_PAN_RIGHT, [this] { OnPanRight(); });
    // One update handler per mode. The check mark shows the running mode, which matches
    // toggle_mode: choosing a checked command again ends it.
    for (const auto& [id, mode] :
         {std::pair{QV_CMD_PAN, InteractiveMode::Pan}, std::pair{QV_CMD_ZOOM_MOUSE, InteractiveMode::ZoomMouse},
          std::pair{QV_CMD_ZOOM_WINDOW, InteractiveMode::ZoomWindow}})
        on_update(id, [this, mode](plat::CmdUI& ui) {
            ui.Enable(true);
            ui.SetCheck(GetMode() == mode);
        });
}

// The pop-ups' Done and Cancel: Enter and Escape for the running mode.
void CQuarvelView::add_operation_commands() {
    // Both closures go through the main frame, the same calls on_key makes for Enter and Escape. A
    // pop-up item and its key thus end a mode in the same way.
    const auto finish = [this] {
        if (CMainFrame* frame = main_frame()) frame->OnFinishOperation();
    };
    const auto cancel = [this] {
        if (CMainFrame* frame = main_frame()) frame->OnCancelOperation();
    };
    for (const unsigned id : {QV_CMD_DONE_SELECTION_NODES, QV_CMD_DONE_SELECTION_RESTRAINTS, QV_CMD_DONE,
                              QV_CMD_DONE_SELECTION_PICK})
        on_command(id, finish);
    on_update(QV_CMD_DONE, [](plat::CmdUI& ui) { ui.Enable(true); });
    // Done Selection when the running mode's pick filter holds something.
    on_update(QV_CMD_DONE_SELECTION_PICK, [this](plat::CmdUI& ui) {
        // The filter decides what counts as a selection, so Done becomes available on objects,
        // segments, vertices or vertex data according to the running mode.
        const CEntityFilter* filter = GetModePickFilter(*this, GetMode());
        CQuarvelDoc* doc = document();
        // The groundwater conditions' node pick selects mesh nodes.
        if (doc && GetMode() == InteractiveMode::GroundwaterByNodes)
            return ui.Enable(doc->GetStageMesh() && doc->GetStageMesh()->HasSelectedNodes());
        // Leaves without setting a state, so for a mode that has no pick filter the item is not
        // decided here.
        if (!filter || !doc) return;
        const GKT_EntityManager& manager = doc->get_entity_manager();
        // Each filter mode leaves its marks in a different place, so each case asks the entity
        // manager about its own kind. An unknown filter mode greys the item.
        switch (filter->get_mode()) {
        case kFilterWholeEntities: ui.Enable(manager.count_marked(kStateSelected) > 0); break;
        case kFilterSegmentMarks:
            ui.Enable(manager.count_marked_vertices(kAnyDrawOrder, kAnyType, kAnyGroup) > 0);
            break;
        case kFilterVertexSelection:
            ui.Enable(manager.count_selected_vertices(kAnyDrawOrder, kAnyType, kAnyGroup) > 0);
            break;
        case kFilterDataLinks: ui.Enable(manager.any_vertex_data_attached(kAnyDrawOrder, kAnyType, kAnyGroup)); break;
        default: ui.Enable(false); break;
        }
    });
    // Done with the typed text dropped: the mode finishes on what was picked.
    on_command(QV_CMD_DONE_EMPTY_COMMAND, [this, finish] {
        // The text is cleared before finishing because Enter can read it: TypedPointAsClick and
        // the zoom window both take the command text as a point.
        if (CMainFrame* frame = main_frame()) frame->SetCommandText(std::string());
        finish();
    });
    // Add Bolt's two ends are enabled with its mode (add_utility_commands).
    for (const unsigned id : {QV_CMD_CANCEL_OPERATION, QV_CMD_CANCEL_ADDING_BOLTS, QV_CMD_DONE_ADDING_BOLTS})
        on_command(id, cancel);
}

// The commands that need a picture ask loaded_image, not just for the image object, because that
// object can exist without a bitmap.
void CQuarvelView::add_image_commands() {
    on_command(QV_CMD_HIDE_IMAGE, [this] {
        CMeasure_Image* image = loaded_image();
        if (!image) return;
        image->set_visible(!image->is_visible());
        // The image belongs to the document, so hiding it has to repaint the other windows too.
        document()->UpdateAllViews(nullptr, 0, nullptr);
    });
    on_update(QV_CMD_HIDE_IMAGE, [this](plat::CmdUI& ui) {
        const CMeasure_Image* image = loaded_image();
        ui.Enable(image != nullptr);
        ui.SetCheck(image && !image->is_visible());
    });
    on_command(QV_CMD_DELETE_IMAGE, [this] { OnDeleteImage(); });
    on_update(QV_CMD_DELETE_IMAGE, [this](plat::CmdUI& ui) { ui.Enable(loaded_image() != nullptr); });
    on_command(QV_CMD_IMPORT_IMAGE_WIZARD, [this] { OnImportImageWizard(); });
    on_command(QV_CMD_IMAGE_PROPERTIES, [this] { OnImageProperties(); });
    on_command(QV_CMD_SCALE_IMAGE, [this] { OnScaleImage(); });
    // Greyed while the program has no wizard, or no point entry to scale with.
    const auto wizard = [this] { return app_ && app_->dialogs().analysis.image_wizard; };
    // Evaluated at each update and not once at registration, so a dialog the application installs
    // later enables its command without further work.
    const auto point_entry = [this] { return app_ && app_->dialogs().analysis.point_entry; };
    on_update(QV_CMD_IMPORT_IMAGE_WIZARD, [wizard](plat::CmdUI& ui) { ui.Enable(wizard()); });
    on_update(QV_CMD_IMAGE_PROPERTIES, [this, wizard](plat::CmdUI& ui) { ui.Enable(wizard() && loaded_image()); });
    on_update(QV_CMD_SCALE_IMAGE, [this, point_entry](plat::CmdUI& ui) {
        ui.Enable(point_entry() && loaded_image());
        // Scaling started from the wizard and from the menu are two modes, and either one checks
        // the item.
        const InteractiveMode mode = GetMode();
        ui.SetCheck(mode == InteractiveMode::ScaleImage || mode == InteractiveMode::ScaleImageFromDialog);
    });
}

// Starts at the first page and says it does not come from the properties command. A scaling begun
// from this wizard will therefore come back to it.
void CQuarvelView::OnImportImageWizard() {
    if (CQuarvelDoc* doc = document()) doc->CancelOperation();
    RunImageWizard(1, false);
}

void CQuarvelView::OnImageProperties() {
    // A loaded image implies a document, which is why the next line uses document() without a
    // test.
    if (!loaded_image()) return;
    document()->CancelOperation();
    RunImageWizard(3, true);
}

void CQuarvelView::OnScaleImage() {
    // The point entry is tested up front: without it the mode could place the first point but
    // never receive its world coordinates.
    if (!loaded_image() || !app_ || !app_->dialogs().analysis.point_entry) return;
    document()->CancelOperation();
    BeginImageScale(false);
}

// Returns false only when the wizard cannot be shown: no document, no image object or no wizard
// dialog. A wizard the user cancels still returns true. The image may be without a bitmap here,
// since choosing a file is the wizard's first task.
bool CQuarvelView::RunImageWizard(int start_page, bool from_properties) {
    CQuarvelDoc* doc = document();
    CMeasure_Image* image = doc ? doc->GetTraceImage() : nullptr;
    if (!image || !app_ || !app_->dialogs().analysis.image_wizard) return false;
    CAnalysisDialogs::ImageWizard wizard;
    wizard.page_texts = {
        "Select Image File",
        "Select an image file to use as a drawing guide while adding boundaries. Supported image types are BMP, JPG "
        "and GIF.",
        "Scale Image",
        "To scale and position the image click on the \"Scale Image\" button. Pick any two points on the image that "
        "are not on the same horizontal or vertical line. Then enter world coordinates for these points.",
        "Image Drawing Options",
        "Select how image should be drawn with respect to geometry. When drawing above geometry, \"Pseudo "
        "Transparent\" option will give the best results in most cases allowing you to see both the image and the "
        "boundaries.",
    };
    wizard.start_page = start_page;
    wizard.from_properties = from_properties;
    // The dialog calls these two while it is open, so their effect on the views is immediate.
    // Nothing below undoes it when the wizard is cancelled.
    wizard.fit_to_view = [this](CMeasure_Image& placed) {
        const bool placed_here = FitImageToView(placed);
        document()->UpdateAllViews(nullptr, 0, nullptr);
        return placed_here;
    };
    wizard.set_materials_fill = [this](bool fill) {
        options_.materials = fill;
        document()->UpdateAllViews(nullptr, 0, nullptr);
    };
    wizard.units = &doc->GetUnits();
    wizard.image_path = image_path_;
    wizard.image = image;
    wizard.turn_off_materials_fill = turn_off_materials_fill_;
    image->show();
    const int answer = app_->dialogs().analysis.image_wizard(wizard);
    // For any other answer the path and the fill choice kept in the view stay as they were, and
    // the next wizard starts from them again.
    if (answer != plat::IDOK && answer != CAnalysisDialogs::kImageWizardScaleImage) return true;
    image_path_ = wizard.image_path;
    turn_off_materials_fill_ = wizard.turn_off_materials_fill;
    // Scaling needs the point entry; without it the wizard's button only keeps the wizard's changes.
    if (answer == CAnalysisDialogs::kImageWizardScaleImage && app_->dialogs().analysis.point_entry)
        BeginImageScale(!from_properties);
    return true;
}

// Puts the document into phase 10, which waits for the first image point; scale_image_point moves
// it to 11 for the second. The argument picks the mode, and the mode alone later tells whether to
// return to the wizard.
void CQuarvelView::BeginImageScale(bool return_to_wizard) {
    CQuarvelDoc* doc = document();
    if (!doc) return;
    const InteractiveMode mode = return_to_wizard ? InteractiveMode::ScaleImageFromDialog : InteractiveMode::ScaleImage;
    doc->mode = static_cast<int>(mode);
    doc->mode_state = 10;
    if (C2DPoint* marker = doc->GetReferenceMarker()) {
        marker->set_marker_size(1);
        marker->activate();
    }
    // Reference points left from an earlier scaling are dropped, so the new one starts with
    // neither point set.
    if (CMeasure_Image* image = doc->GetTraceImage()) image->ResetReferencePoints();
    RefreshCursor();
    ShowModePrompt();
}

// A point is taken when the button is released; moving only carries the reference marker along.
// Other requests, such as the prompt, are answered from the mode table for the current phase.
bool CQuarvelView::ModeScaleImage(GKT_Event& event) {
    CQuarvelDoc* doc = document();
    const bool from_wizard = GetMode() == InteractiveMode::ScaleImageFromDialog;
    CMeasure_Image* image = loaded_image();
    switch (event.get_code()) {
    case kModeButtonUp:
    case kModeMove: {
        const DPoint picked = get_mapper()->device_to_world(event.get_device_point());
        if (C2DPoint* marker = doc->GetReferenceMarker()) marker->set_point(picked.x, picked.y);
        doc->UpdateAllViews(nullptr, 0, nullptr);
        // Placed after the marker has moved and the views are updated, because this call can open
        // a dialog or end the mode.
        if (event.get_code() == kModeButtonUp && image) scale_image_point(*image, picked);
        return true;
    }
    case kModeEscape:
        if (image) {
            image->SetShowReferencePoints(false);
            image->ResetReferencePoints();
        }
        // False leaves the ending of a scaling begun from the menu to the general cancel. One
        // begun from the wizard ends here and reopens the wizard at page 2, so the Escape is used
        // up.
        if (!from_wizard) return false;
        end_image_scale(2);
        return true;
    default: return AnswerFromModeTable(GetMode(), doc->mode_state, event);
    }
}

// Two picks and two typed world positions place the image. The first pick and its world point are
// kept across events, the pick in the image and the world point in the view. The second completes
// the pair, after which the view zooms to the result. Cancelling either point entry gives up the
// whole scaling.
void CQuarvelView::scale_image_point(CMeasure_Image& image, const DPoint& picked) {
    CQuarvelDoc* doc = document();
    const auto point_entry = app_ ? app_->dialogs().analysis.point_entry : nullptr;
    if (doc->mode_state == 10) {
        image.SetImagePoint(0, picked);
        image.SetShowReferencePoints(true);
        CAnalysisDialogs::PointEntry entry;
        if (!point_entry || !point_entry(entry)) {
            doc->CancelOperation();
            return;
        }
        // Kept in the view because the second pick arrives in a later event, when this call's
        // local values are gone.
        image_world_first_ = entry.world;
        doc->mode_state = 11;
        ShowModePrompt();
        return;
    }
    // The image says why it refuses a point; the same point is asked again.
    if (!image.SetImagePoint(1, picked)) {
        image.ClearPickedPixel();
        return;
    }
    CAnalysisDialogs::PointEntry entry;
    if (!point_entry || !point_entry(entry)) {
        doc->CancelOperation();
        return;
    }
    // A refused pair leaves the phase at 11, so the next click asks for the second point again
    // while the first one stands.
    if (!image.SetWorldPoints(image_world_first_, entry.world)) {
        image.ClearPickedPixel();
        return;
    }
    image.SetShowReferencePoints(false);
    image.ResetReferencePoints();
    // The image has just taken a new place in world coordinates and may lie outside the window,
    // hence the zoom before the wizard returns.
    plat::execute_command(*this, QV_CMD_ZOOM_ALL);
    end_image_scale(3);
}

void CQuarvelView::end_image_scale(int wizard_page) {
    CQuarvelDoc* doc = document();
    // Read before the mode is cleared, since the mode is the only record of where the scaling
    // began.
    const bool from_wizard = GetMode() == InteractiveMode::ScaleImageFromDialog;
    // Clearing the mode first means whatever the cancel sends no longer reaches ModeScaleImage,
    // whose Escape branch would call back into this method.
    if (from_wizard) doc->mode = doc->mode_state = 0;
    doc->CancelOperation();
    // A model closing ends the scaling without its wizard.
    if (from_wizard && !doc->IsClosing()) RunImageWizard(wizard_page, false);
}

// Tells a loaded picture from an empty image object: the document can hold the object with no
// bitmap in it. A result that is not null also proves that there is a document.
CMeasure_Image* CQuarvelView::loaded_image() const {
    const CQuarvelDoc* doc = document();
    CMeasure_Image* image = doc ? doc->GetTraceImage() : nullptr;
    return image && image->GetBitmap() ? image : nullptr;
}

void CQuarvelView::OnDeleteImage() {
    CMeasure_Image* image = loaded_image();
    if (!image) return;
    // Only the bitmap goes. The object stays with the document, so the import wizard can load
    // another file into it.
    image->FreeBitmap();
    image->hide();
    // The wizard can switch the material fill off in favour of the image. With the image gone the
    // fill is switched on again, whatever it was before.
    options_.materials = true;
    document()->UpdateAllViews(nullptr, 0, nullptr);
}

// Centres the image in the window at nine tenths of the largest size that fits, keeping its
// proportions. False means there was no usable bitmap and the image was left untouched.
bool CQuarvelView::FitImageToView(CMeasure_Image& image) {
    const plat::Size bitmap = image.GetBitmapSize();
    if (!image.GetBitmap() || bitmap.cx <= 0 || bitmap.cy <= 0) return false;
    const plat::Rect client = GetClientRect();
    // A window that has not been laid out can have no size; the minimum of 1 keeps the divisions
    // below defined.
    const int width = std::max(client.width(), 1), height = std::max(client.height(), 1);
    // The larger ratio wins, so both sides fit. A 2000 by 1000 bitmap in a 1000 by 800 window
    // gives ratios 2 and 1.25, hence scale 2 and a placed size of 900 by 450. The margins become
    // 50 and 175, and the corners (50, 175) and (950, 625).
    const double scale = std::max(double(bitmap.cx) / width, double(bitmap.cy) / height);
    // At least a pixel each way, so that a thin image keeps a box to draw.
    const int placed_width = std::max(int(0.9 * bitmap.cx / scale), 1);
    const int placed_height = std::max(int(0.9 * bitmap.cy / scale), 1);
    const int mx = (width - placed_width) / 2, my = (height - placed_height) / 2;
    const GKT_ViewMapper& mapper = *get_mapper();
    const DPoint first = mapper.device_to_world(plat::Point{mx, my});
    const DPoint second = mapper.device_to_world(plat::Point{width - mx, height - my});
    image.SetFirstPoint(first.x, first.y);
    image.SetSecondPoint(second.x, second.y);
    image.SetImageScaleStyle(kImageScaleSecond);
    image.recalc_extents();
    return true;
}

// The Display Options window holds pointers to this view and its options from
// RetargetDisplayOptions. It has to drop them before they go. The frame is reached through the
// application and not through the view's parent window.
CQuarvelView::~CQuarvelView() {
    auto* frame = app_ ? dynamic_cast<CMainFrame*>(app_->main_window()) : nullptr;
    if (auto* window = frame ? dynamic_cast<CDisplayOptionsWindow*>(frame->rollup(RollupKind::display_options)) : nullptr)
        window->ForgetView(this);
}

// Null both without a document and for a document of another type, so callers that can run early
// test the result.
CQuarvelDoc* CQuarvelView::document() const { return dynamic_cast<CQuarvelDoc*>(GetDocument()); }

// Null while the view is not inside an MDI child of the product's main frame. Each use looks the
// frame up afresh and does not store it.
CMainFrame* CQuarvelView::main_frame() const {
    auto* child = dynamic_cast<plat::MDIChildWnd*>(GetParentFrame());
    return child ? dynamic_cast<CMainFrame*>(child->GetMDIFrame()) : nullptr;
}

// Can run more than once: a hook slot is filled only while it is empty. Slot 0 holds the view's
// options, slots 1 and 2 the document's settings and entity list, so the latter two wait until
// there is a document.
void CQuarvelView::InitMapper() {
    GKT_ViewMapper& mapper = *get_mapper();
    mapper.set_symbol_scale(kZoomStep);
    if (!mapper.get_hook(0)) mapper.set_hook(&options_, 0, true);
    CQuarvelDoc* doc = document();
    if (!doc) return;
    if (!mapper.get_hook(1)) mapper.set_hook(&doc->GetSettingsHook(), 1, true);
    if (!mapper.get_hook(2)) mapper.set_hook(&doc->GetEntityListHook(), 2, true);
}

// A view outside a model window reports 0, which is also what prepare_pass then uses as the
// display stage.
int CQuarvelView::GetCurrentStage() const {
    const auto* frame = dynamic_cast<const CChildFrame*>(GetParentFrame());
    return frame ? frame->GetStage() : 0;
}

// The result holds margins, not a position: the ruler's width on the left and its height at the
// bottom. A missing or hidden ruler takes no room. The zooms and the symbol scaling use these
// margins to keep the model clear of the ruler.
plat::Rect CQuarvelView::GetRulerMargins() const {
    const CQuarvelDoc* doc = document();
    const CEnt_Ruler* ruler = doc ? doc->GetRuler() : nullptr;
    if (!ruler || !ruler->is_visible()) return {0, 0, 0, 0};
    plat::Size size{0, 0};
    ruler->GetPixelSize(size, this);
    return {size.cx, 0, 0, size.cy};
}

// Shows a line when the general switch is on and, in the by-stage view, when its number is used in
// the current stage. Since prepare_pass calls it for each drawing, the result follows a change of
// stage without further notice.
void CQuarvelView::ApplyPiezoLineVisibility() {
    CQuarvelDoc* doc = document();
    if (!doc) return;
    GKT_EntityManager& manager = doc->get_entity_manager();
    const int lines = manager.filter_list_count(kSlotPiezometricLines);
    const CProjectSettings* settings = doc->GetSettings();
    // With one stage, or with no lines, viewing by stage has no meaning, so the option is cleared
    // rather than only ignored.
    if (lines == 0 || (settings && settings->analysis().GetStageCount() == 1)) options_.view_piezos_by_stage = false;
    if (lines == 0) {
        // The general switch returns to on when the last line is gone, so the next line added is
        // visible.
        options_.piezometric_lines = true;
        return;
    }
    const int stage = GetCurrentStage();
    for (CEntity* e = manager.filter_list_first(kSlotPiezometricLines); e;
         e = manager.filter_list_next(kSlotPiezometricLines)) {
        const auto* line = dynamic_cast<const CPiezometricLineEntity*>(e);
        // An entry that is not a piezometric line entity has no number to look up. It shows only
        // while the by-stage view is off.
        const bool used = !options_.view_piezos_by_stage || (line && doc->IsPiezoNumberUsed(*line, stage));
        e->set_visible(options_.piezometric_lines && used);
    }
}

// Copies the vertex option onto the boundaries only after the option has changed. Clearing the
// flag first makes this a single walk through the entities, not one for each paint.
void CQuarvelView::apply_vertex_display(CQuarvelDoc& doc) {
    if (!options_.vertex_display_changed) return;
    options_.vertex_display_changed = false;
    for (CEntity* e : doc.get_entity_manager().entities()) {
        const int type = e->get_type_code();
        if (std::find(std::begin(kVertexBoundaryTypes), std::end(kVertexBoundaryTypes), type) ==
            std::end(kVertexBoundaryTypes))
            continue;
        if (auto* poly = dynamic_cast<CPolyLine*>(e)) poly->set_show_vertex_markers(options_.show_boundary_vertices);
    }
}

// Brings the mapper, the meshes and the symbols into line with this view's options just before
// drawing. The meshes belong to the document and serve other windows with other options, so
// nothing set by an earlier pass can be relied on. The meshes' own visibility goes into kept,
// which OnDraw puts back.
void CQuarvelView::prepare_pass(CQuarvelDoc& doc, MeshVisibility& kept) {
    GKT_ViewMapper& mapper = *get_mapper();
    GKT_EntityManager& manager = doc.get_entity_manager();
    CProjectSettings* settings = doc.GetSettings();

    // The symbols are scaled by the model's box, grown on every side.
    const plat::Rect margins = GetRulerMargins();
    double left = 0, top = 0, right = 0, bottom = 0;
    // The external boundary alone sets the symbol scale when there is one, so objects lying far
    // outside it do not change the size of the symbols. Otherwise the extents of the whole model
    // serve.
    CEntity* external = doc.GetExternalBoundary();
    if (external) {
        GKT_ExtentsQuery query;
        query.set_mapper(&mapper);
        external->add_to_extents(query);
        query.get_box(left, top, right, bottom);
    } else {
        DPoint top_left, bottom_right;
        manager.get_extents(&mapper, top_left, bottom_right);
        left = top_left.x, top = top_left.y, right = bottom_right.x, bottom = bottom_right.y;
    }
    // World y grows upwards, so a valid box has its top at or above its bottom. A box that is
    // inverted or not finite becomes a zero box, which keeps bad numbers out of the scale.
    if (!std::isfinite(left) || !std::isfinite(right) || !std::isfinite(top) || !std::isfinite(bottom) ||
        left > right || bottom > top)
        left = top = right = bottom = 0.0;
    const double dx = kBoxMargin * (right - left), dy = kBoxMargin * (top - bottom);
    mapper.fit_symbol_factor(left - dx, top + dy, right + dx, bottom - dy, this, &margins);
    // Symbols change with the zoom only when the option is on, an external boundary exists and no
    // export is being drawn. An export therefore uses the unit scale whatever the option says.
    mapper.set_unit_symbol_scale(export_drawing_ || !(options_.scale_items_on_zoom && external));

    const int stage = GetCurrentStage();
    options_.current_stage = stage;
    // Boundary conditions belong to finite element groundwater outside axisymmetric analysis.
    // Checking in each pass also corrects a view whose option was set before the settings were
    // changed.
    if (settings && !(settings->groundwater().method == CGroundwaterSettings::kFiniteElement &&
                      settings->analysis().GetAnalysisType() != CAnalysisSettings::kAxisymmetric))
        options_.groundwater_conditions = false;
    CStageMesh* stage_mesh = doc.GetStageMesh();
    CMaterialMesh* material_mesh = doc.GetMaterialMesh();
    options_.model_has_no_mesh = stage_mesh == nullptr;
    options_.material_region_mesh = material_mesh != nullptr;
    options_.stage_mesh = stage_mesh;

    mapper.set_cross_vertex_markers(app_ && app_->draw_v5_vertex());
    apply_vertex_display(doc);
    mapper.set_colour_mode(doc.IsGreyscale() ? kColourGreyScale : kColourNormal);

    // The material mesh stands in when the stage mesh is absent, invisible or hidden by the
    // command. Its numbers and outlines follow the options only in the hidden case, while the
    // material fill follows them always.
    if (material_mesh) {
        kept.material = material_mesh->is_visible();
        const bool shown = hide_main_mesh_ || !stage_mesh || !stage_mesh->is_visible();
        material_mesh->set_visible(shown);
        material_mesh->SetDisplayStage(stage);
        CMeshDisplaySwitches& d = material_mesh->display();
        d.shrink_elements = hide_main_mesh_ && options_.shrink_elements;
        d.element_numbers = hide_main_mesh_ && options_.element_numbers;
        d.node_numbers = hide_main_mesh_ && options_.node_numbers;
        d.element_outlines = hide_main_mesh_ && options_.elements;
        d.material_fill = options_.materials;
    }
    if (stage_mesh) {
        // Saved before the next line changes it. The hide command can only take the stage mesh
        // away; a mesh that was already invisible is not brought back by it.
        kept.stage = stage_mesh->is_visible();
        stage_mesh->set_visible(!hide_main_mesh_ && kept.stage);
        stage_mesh->SetDisplayStage(stage);
        stage_mesh->liner_orientation = options_.liner_orientation;
        CMeshDisplaySwitches& d = stage_mesh->display();
        d.floating_boundaries = options_.floating_boundaries;
        d.restraints = options_.restraints;
        d.boundary_condition_values = options_.boundary_condition_values;
        d.shrink_elements = options_.shrink_elements;
        d.element_numbers = options_.element_numbers;
        d.node_numbers = options_.node_numbers;
        d.liners = options_.liner_elements;
        d.distributed_loads = options_.distributed_loads;
        d.load_scale_factor = options_.load_scale_factor;
        d.relative_load_sizes = options_.relative_load_sizes;
        d.line_loads_and_springs = options_.line_loads_and_springs;
        d.midside_nodes = options_.midside_nodes ? 1 : 0;
        d.groundwater_conditions = options_.groundwater_conditions;
        d.element_outlines = options_.elements;
        d.material_fill = options_.materials;
        const auto& bc = options_.groundwater_bcs;
        stage_mesh->SetDisplayFlags(bc[0], bc[1], bc[2], bc[3], bc[4]);
    }

    // The seismic arrow from the stage it is applied in on.
    if (CEnt_StressBlock* block = doc.GetStressBlock(); block && settings) {
        const CLoadingSettings& loading = settings->loading();
        // When the seismic load is not tied to a stage, 0 is passed as its stage. The result also
        // goes into the options, so the symbol and the other readers of the option agree.
        const bool shown =
            CEnt_StressBlock::SeismicShownInStage(stage, loading.IsSeismicInStage() ? loading.GetSeismicStage() : 0);
        block->SetShowSeismic(shown);
        options_.show_seismic = shown;
    }
    for (CEntity* e : manager.entities())
        if (auto* grid = dynamic_cast<CEnt_WaterPressureGrid*>(e)) {
            // The loop stops at the first grid, the same rule by which the water pressure grid
            // command chooses the one to edit.
            grid->set_visible(options_.water_pressure_grid);
            grid->SetShowValues(options_.show_grid_values);
            break;
        }
    ApplyPiezoLineVisibility();
    if (CEntity* area = manager.filter_list_first(kSlotSSRSearchArea)) area->set_visible(options_.ssr_search_area);
    options_.model_has_mesh = stage_mesh != nullptr;

    if (GKT_PolylineInput* input = doc.GetBoundaryInput()) {
        if (app_) {
            input->set_show_dimensions(app_->show_length_angle());
            input->set_show_coordinates(app_->GetCoordinatesInTooltips());
        }
    }

    // The marker shows over a hidden material mesh: the mesh is drawn for
    // it, the marker alone.
    if (material_mesh && material_mesh->IsMarkerOn()) {
        // Whether the mesh was hidden is noted before it is made visible. A visible mesh is drawn
        // in full with its marker, a hidden one lends only the marker. The visibility forced here
        // ends with the pass, because kept was filled earlier.
        const bool hidden = !material_mesh->is_visible();
        material_mesh->set_visible(true);
        material_mesh->SetMarkerDrawnAlone(hidden);
    }
}

// The preparation and the two restoring lines form a pair around the base drawing. Without the
// restoring, a mesh hidden for this window would count as hidden in the next pass and in other
// windows.
void CQuarvelView::OnDraw(plat::Dc& dc) {
    CQuarvelDoc* doc = document();
    if (!doc) {
        CInterfaceView::OnDraw(dc);
        return;
    }
    // An outstanding fit comes before the preparation, because the symbol scale is worked out from
    // the mapper as it will be drawn.
    if (fit_pending()) FitMapperToExtents();
    MeshVisibility kept;
    prepare_pass(*doc, kept);
    CInterfaceView::OnDraw(dc);
    if (CMaterialMesh* mesh = doc->GetMaterialMesh()) mesh->set_visible(kept.material);
    if (CStageMesh* mesh = doc->GetStageMesh()) mesh->set_visible(kept.stage);
}

void CQuarvelView::OnInitialUpdate() {
    CInterfaceView::OnInitialUpdate();
    if (CQuarvelDoc* doc = document()) {
        doc->RenameImportedModel();
        // A saved groundwater-only model opens on its boundary conditions.
        const CProjectSettings* settings = doc->GetSettings();
        // Requires a saved path, finite element groundwater and no stress analysis with it. A new
        // model has no path and so keeps the default display.
        if (!doc->GetPathName().empty() && settings &&
            settings->groundwater().method == CGroundwaterSettings::kFiniteElement &&
            settings->groundwater().stress_with_groundwater == 0)
            options_.groundwater_conditions = true;
    }
    // The hooks are in place before Zoom All runs, so the first fit already works with the
    // document's settings and entities.
    InitMapper();
    plat::execute_command(*this, QV_CMD_ZOOM_ALL);
    // A model opened from its file shows as Zoom All shows it once the
    // window has its size; a new one keeps its first window.
    if (document() && !document()->GetPathName().empty()) remember_first_fit();
}

// The first Zoom All of an opened model comes before the window is laid
// out: until the user changes what it shows, the window keeps showing the
// model as Zoom All shows it at the size the window has.
void CQuarvelView::on_size(plat::Size size) {
    // The comparison is made before the base class handles the size, which may itself change the
    // mapper. Exact equality is intended: the numbers were copied from this mapper, so any
    // difference means that the picture was moved or zoomed.
    const GKT_ViewMapper& mapper = *get_mapper();
    const bool fitted = first_fit_ && mapper.get_world_origin().x == first_fit_->first.x &&
                        mapper.get_world_origin().y == first_fit_->first.y &&
                        mapper.get_world_size().x == first_fit_->second.x &&
                        mapper.get_world_size().y == first_fit_->second.y;
    CInterfaceView::on_size(size);
    // Once the picture differs from the remembered one, the fit is forgotten for good and later
    // sizes no longer zoom.
    if (!fitted) {
        first_fit_.reset();
        return;
    }
    // The fit for the new size changes the mapper, so it is remembered again; otherwise the next
    // size would look like a change by the user.
    FitZoomAll();
    remember_first_fit();
}

// Keeps the mapper's world origin and world size, in that order. on_size compares the two members
// with the same order in mind.
void CQuarvelView::remember_first_fit() {
    const GKT_ViewMapper& mapper = *get_mapper();
    first_fit_ = std::make_pair(mapper.get_world_origin(), mapper.get_world_size());
}

// The hint arguments are ignored, so each UpdateAllViews repaints this window completely and
// refreshes the mesh counts.
void CQuarvelView::OnUpdate(plat::Wnd*, long, plat::Object*) {
    Invalidate(true);
    ShowMeshCounts();
}

void CQuarvelView::OnActivateView(bool activate, plat::View* activated, plat::View* deactivated) {
    CInterfaceView::OnActivateView(activate, activated, deactivated);
    if (activate) ShowMeshCounts();
}

void CQuarvelView::ShowMeshCounts() {
    CMainFrame* frame = main_frame();
    const CQuarvelDoc* doc = document();
    // The counts are shown in one place for the whole frame. Only the active view of the active
    // child window may write them, or a background window being updated would replace them.
    const plat::MDIChildWnd* child = frame ? frame->MDIGetActive() : nullptr;
    if (!doc || !child || child->GetActiveView() != this) return;
    frame->ShowMeshCounts(doc->MeshCountsText());
}

// The print calls share a pattern: the application's print settings do the work when the services
// exist, and the framework's own handling remains for a program without them.
bool CQuarvelView::OnPreparePrinting(plat::PrintInfo& info) {
    if (GKT_AppServices* services = AppServicesOf(app_))
        return services->get_print_settings().prepare_printing(this, this, info);
    return CInterfaceView::OnPreparePrinting(info);
}

void CQuarvelView::OnPrepareDC(plat::Dc& dc, plat::PrintInfo* info) {
    CInterfaceView::OnPrepareDC(dc, info);
    // There is print information only while printing, so the page is not measured when the context
    // is prepared for the screen.
    if (GKT_AppServices* services = AppServicesOf(app_); services && info)
        services->get_print_settings().measure_page(dc, *info);
}

void CQuarvelView::OnPrint(plat::Dc& dc, plat::PrintInfo& info) {
    if (GKT_AppServices* services = AppServicesOf(app_)) {
        GKT_PrintSettings& settings = services->get_print_settings();
        // The page layout needs a current profile and a cell for this view's band. If either is
        // missing, the plain print of the base class is used.
        if (settings.has_current_profile()) {
            GKT_PageLayout layout;
            settings.get_profile(settings.get_current_profile(), layout);
            // A layout without the view's cell would print an empty page.
            if (layout.shows_band(get_band_number())) {
                settings.print_page(dc, info);
                return;
            }
        }
    }
    CInterfaceView::OnPrint(dc, info);
}

void CQuarvelView::OnBeginPrinting(plat::Dc& dc, plat::PrintInfo& info) {
    CInterfaceView::OnBeginPrinting(dc, info);
    if (GKT_AppServices* services = AppServicesOf(app_))
        services->get_print_settings().begin_printing(dc, info, this);
}

void CQuarvelView::OnEndPrinting(plat::Dc& dc, plat::PrintInfo& info) {
    CInterfaceView::OnEndPrinting(dc, info);
    if (GKT_AppServices* services = AppServicesOf(app_))
        services->get_print_settings().end_printing(this);
}

// Draws the view into one rectangle of a printed page. The mapper is pointed at that rectangle and
// OnDraw then runs as for the window, so paper and screen go through the same preparation. The
// size is set after the origin and keeps the centre of the picture.
void CQuarvelView::draw(plat::Dc& dc, const plat::Rect& rect, plat::PrintInfo&, GKT_PrintSettings&) {
    GKT_ViewMapper& mapper = *get_mapper();
    mapper.set_print_rect(rect);
    mapper.set_device_origin(rect.left, rect.top);
    mapper.set_device_size_keep_centre(rect.width(), rect.height());
    OnDraw(dc);
}

// For requests that carry only a code. True means that the mode used the event; otherwise finish
// and cancel are passed to the frame's prompt, and the result is still false.
bool CQuarvelView::DispatchModeEvent(int code) {
    GKT_Event event(code, 0);
    if (DispatchModeEvent(event)) return true;
    // What the mode leaves of Enter and Escape goes to the framework's tools.
    if (CMainFrame* frame = main_frame()) {
        if (code == kFinishEvent) frame->OnPromptEnter();
        if (code == kCancelEvent) frame->OnPromptEscape();
    }
    return false;
}

// Finds the table row of the document's mode and calls its handler, a member function pointer.
// False tells the caller to let the framework have the event. That covers the four input codes
// sorted out first, a missing document and a mode without a handler.
bool CQuarvelView::DispatchModeEvent(GKT_Event& event) {
    switch (event.get_code()) {
    case kModeDoubleClick:
    case kModeWheel:
    case kModeKeyDown:
    case kModeKeyUp: return false;
    default: break;
    }
    const CQuarvelDoc* doc = document();
    const ModeRow* row = doc ? FindModeRow(doc->mode) : nullptr;
    if (!row || !row->handler) return false;
    // Typed coordinates are tried before the handler sees Enter. Otherwise Enter would reach the
    // mode as a plain finish while a point was still waiting in the command line.
    if (event.get_code() == kModeEnter && TypedPointAsClick(*row)) return true;
    return (this->*row->handler)(event);
}

// Lets a typed coordinate stand for a mouse click while a mode is picking. False leaves Enter to
// the mode: nothing typed, no picking phase, or a keyword. True means that Enter is used up,
// including the case where the text was refused.
bool CQuarvelView::TypedPointAsClick(const ModeRow& row) {
    CQuarvelDoc* doc = document();
    CMainFrame* frame = main_frame();
    if (!doc || !frame) return false;
    std::string typed = frame->GetCommandText();
    // Trims blanks and tabs at both ends, so "  3,4 " becomes "3,4". Text of blanks alone becomes
    // empty, because a search that finds nothing erases the whole string.
    typed.erase(0, typed.find_first_not_of(" \t"));
    typed.erase(typed.find_last_not_of(" \t") + 1);
    if (typed.empty()) return false;
    constexpr int kPickPhase = 2, kEndVertex = 9;
    // The triangular load accepts typed points in two phases, and the second of them has no pick
    // filter requirement. The other modes accept them only in the pick phase.
    const bool triangular = row.code == InteractiveMode::AddTriangularLoad &&
                            (doc->mode_state == kPickPhase || doc->mode_state == kEndVertex);
    // The pick phases: of boundaries and objects by their filter, of mesh nodes by their own.
    const bool nodes =
        row.handler == &CQuarvelView::ModeNodeLoadsSprings || row.handler == &CQuarvelView::ModeLinerMomentsHinges;
    const bool picking = doc->mode_state == kPickPhase && (nodes || GetModePickFilter(*this, row.code) != nullptr);
    if (!triangular && !picking) return false;
    // The triangular load's keyword: the flip of its angle.
    if (triangular && plat::equal_ignoring_ascii_case(typed, "f")) return false;
    DPoint world;
    TypedPointKind kind = TypedPointKind::absolute;
    // Only absolute coordinates are accepted here. Other text brings up the message and stays in
    // the command line for correction, and the mode does not finish.
    if (!ParseCoordinateText(typed, world, &kind) || kind != TypedPointKind::absolute) {
        plat::message_box(kAbsoluteFormMessage, std::string(), plat::MB_OK | plat::MB_ICONINFORMATION);
        frame->FocusPromptBar();
        return true;
    }
    // Cleared before the clicks are sent, so a handler that reads the command text does not find
    // the same point again.
    frame->SetCommandText(std::string());
    const plat::Point device = get_mapper()->world_to_device(world);
    // A full click is sent, press and then release, because modes differ in which of the two they
    // act on. The events carry the exact world point beside the pixel, since the pixel alone would
    // round the typed value.
    for (const int code : {kModeButtonDown, kModeButtonUp}) {
        GKT_Event click(this, get_mapper(), code, code == kModeButtonDown ? plat::MK_LBUTTON : 0u, device.x, device.y);
        click.set_world_point(world);
        (this->*row.handler)(click);
        // The press may already have ended or changed the mode, or closed the document. The
        // release must then not go to the handler chosen for the old mode.
        if (!document() || document()->mode != static_cast<int>(row.code)) break;
    }
    return true;
}

// Without a document the result is mode 0, the value this code also stores to end a mode. Any
// other mode returned therefore implies that a document exists.
InteractiveMode CQuarvelView::GetMode() const {
    const CQuarvelDoc* doc = document();
    return static_cast<InteractiveMode>(doc ? doc->mode : 0);
}

// Tells whether the model has a boundary of one of four groups, numbered 0 to 3. Group 0 is the
// widest; 1 leaves out piezometric lines, 2 the external boundary, and 3 also leaves out joints,
// structural interfaces and piezometric lines. Any other number gives false.
bool CQuarvelView::HasBoundaryOfKinds(int set) const {
    static constexpr std::array<std::initializer_list<int>, 4> kSets{{
        {kTypeExternal, kTypeExcavation, kTypeMaterial, kTypeJoint, kTypeStructuralInterface, kTypeStage,
         kTypePiezometricLine},
        {kTypeExternal, kTypeExcavation, kTypeMaterial, kTypeJoint, kTypeStructuralInterface, kTypeStage},
        {kTypeExcavation, kTypeMaterial, kTypeJoint, kTypeStructuralInterface, kTypeStage, kTypePiezometricLine},
        {kTypeExternal, kTypeExcavation, kTypeMaterial, kTypeStage},
    }};
    CQuarvelDoc* doc = document();
    if (!doc || set < 0 || set >= int(kSets.size())) return false;
    const std::initializer_list<int>& types = kSets[std::size_t(set)];
    // The type alone is not enough: the entity must also be drawn in the boundary order to count.
    for (const CEntity* e : doc->get_entity_manager().entities())
        if (e->get_draw_order() == kDrawOrderBoundary &&
            std::find(types.begin(), types.end(), e->get_type_code()) != types.end())
            return true;
    return false;
}

void CQuarvelView::BeginPickPhase() {
    CQuarvelDoc* doc = document();
    if (!doc) return;
    // Phase 2 is the pick phase that TypedPointAsClick tests for. It is set before the prompt and
    // the cursor are refreshed, because both are answered according to the phase.
    doc->mode_state = 2;
    const InteractiveMode mode = GetMode();
    FilterSelection(*this, mode, CQuarvelDoc::GetPickableKinds(mode));
    ShowModePrompt();
    RefreshCursor();
}

// The change flags are cleared before the geometry mark is set, so they describe this operation
// alone. The snapshot is taken before picking begins and so holds the boundaries as they were.
void CQuarvelView::StartBoundaryPick(bool mark_geometry) {
    CQuarvelDoc* doc = document();
    if (!doc) return;
    doc->GetChangeFlags().Clear();
    if (mark_geometry) doc->GetChangeFlags().MarkGeometryEdited();
    doc->TakeBoundarySnapshot();
    BeginPickPhase();
}

// Asks the running mode for its prompt and its options in two separate events and joins them.
// "Pick a point" with the options "done" would read "Pick a point [done]". A mode that answers
// neither leaves an empty prompt, which clears the previous one.
void CQuarvelView::ShowModePrompt() {
    GKT_Event prompt(kModePrompt, 0);
    GKT_Event options(kModeOptions, 0);
    std::string text;
    if (DispatchModeEvent(prompt)) text = prompt.get_prompt_text();
    if (DispatchModeEvent(options) && !options.get_prompt_text().empty())
        text += " [" + options.get_prompt_text() + "]";
    if (CMainFrame* frame = main_frame()) frame->SetPromptText(text);
}

CEntity* CQuarvelView::snap_filter() {
    const InteractiveMode mode = GetMode();
    if (mode != InteractiveMode::Rotate && mode != InteractiveMode::Scale) return nullptr;
    // Only Rotate and Scale get here. A mode other than 0 implies a document, so the pointer needs
    // no test.
    return document()->GetReferenceMarker();
}

bool CQuarvelView::mode_running() const { return GetMode() != InteractiveMode::Idle || CInterfaceView::mode_running(); }

// Both take only the requests the table answers for them.
bool CQuarvelView::ModeIdle(GKT_Event& event) { return AnswerFromModeTable(GetMode(), document()->mode_state, event); }

bool CQuarvelView::ModeModelessDialog(GKT_Event& event) {
    return AnswerFromModeTable(GetMode(), document()->mode_state, event);
}

// The tracker in the mapper does the panning; this handler feeds it the events and decides how the
// mode ends. The same mode serves the Pan command and the middle-button pan, and
// HasInterruptedMode tells them apart.
bool CQuarvelView::ModePan(GKT_Event& event) {
    const plat::Point point = event.get_device_point();
    switch (event.get_code()) {
    case kModeButtonDown:
    case kModeButtonUp:
    case kModeMove:
        get_mapper()->track_pan_drag(event.get_code(), this, point.x, point.y);
        // The point goes to the frame for the coordinate display. mouse_move clears it before each
        // move and shows it afterwards.
        if (event.get_code() == kModeMove)
            if (CMainFrame* frame = main_frame()) frame->reported_point = get_mapper()->device_to_world(point);
        return true;
    case kModeEscape:
    case kModeEnter: {
        // Escape puts a drag back where it began; Enter keeps it.
        get_mapper()->track_pan_drag(event.get_code(), this, point.x, point.y);
        CQuarvelDoc* doc = document();
        // A pan that interrupted another mode gives that mode back with its prompt and cursor, and
        // does not run the general cancel, which would end the resumed mode too.
        if (doc->HasInterruptedMode()) {
            doc->RestoreInterruptedMode();
            ShowModePrompt();
            RefreshCursor();
            return true;
        }
        // The mode is cleared before the frame's cancel, which then finds no pan running.
        doc->mode = doc->mode_state = 0;
        if (CMainFrame* frame = main_frame()) frame->OnCancelOperation();
        return true;
    }
    default: return AnswerFromModeTable(InteractiveMode::Pan, document()->mode_state, event);
    }
}

// The box can be drawn by two clicks or by one drag. Phase 10 waits for the first corner and 11
// for the second, and a typed point may replace either.
bool CQuarvelView::ModeZoomWindow(GKT_Event& event) {
    const plat::Point point = event.get_device_point();
    CQuarvelDoc* doc = document();
    switch (event.get_code()) {
    case kModeButtonDown: zoom_window_corner(point); return true;
    // A release away from the first corner completes a drag.
    case kModeButtonUp:
        // After a plain first click the release comes at the same place. Passing it on lets the
        // tracker judge whether the mouse has moved far enough to close the box.
        if (doc->mode_state == 11) zoom_window_corner(point);
        return true;
    case kModeMove: {
        const plat::Rect margins = GetRulerMargins();
        get_mapper()->track_zoom_box(kModeMove, this, point.x, point.y, &margins);
        if (CMainFrame* frame = main_frame()) frame->reported_point = get_mapper()->device_to_world(point);
        return true;
    }
    case kModeEnter: {
        // A typed corner counts as a click there; unreadable text is ignored.
        CMainFrame* frame = main_frame();
        DPoint typed;
        if (frame && ParsePlainPointText(frame->GetCommandText(), typed))
            zoom_window_corner(get_mapper()->world_to_device(typed));
        return true;
    }
    case kModeEscape: {
        const plat::Rect margins = GetRulerMargins();
        // The tracker hears of the Escape first, so it can drop its unfinished box before the mode
        // ends.
        get_mapper()->track_zoom_box(kModeEscape, this, point.x, point.y, &margins);
        doc->mode = doc->mode_state = 0;
        if (CMainFrame* frame = main_frame()) frame->OnCancelOperation();
        return true;
    }
    default: return AnswerFromModeTable(InteractiveMode::ZoomWindow, doc->mode_state, event);
    }
}

// The common path for clicks, releases and typed corners. The tracker returns true once the zoom
// is complete, and the mode then ends. Otherwise the first corner has been set, and the phase
// moves from 10 to 11 with a new prompt; in phase 11 nothing more changes.
void CQuarvelView::zoom_window_corner(plat::Point point) {
    CQuarvelDoc* doc = document();
    const plat::Rect margins = GetRulerMargins();
    if (get_mapper()->track_zoom_box(kModeButtonDown, this, point.x, point.y, &margins)) {
        doc->mode = doc->mode_state = 0;
        if (CMainFrame* frame = main_frame()) frame->OnCancelOperation();
        return;
    }
    if (doc->mode_state == 10) {
        doc->mode_state = 11;
        ShowModePrompt();
    }
}

bool CQuarvelView::ModeZoomMouse(GKT_Event& event) {
    const plat::Point point = event.get_device_point();
    switch (event.get_code()) {
    case kModeButtonDown:
    case kModeButtonUp:
    case kModeMove: get_mapper()->zoom_drag(event.get_code(), this, point.x, point.y); return true;
    case kModeEnter:
        // The tracker gets the Enter before the general cancel, so it can close its own drag while
        // the mode is still the running one.
        get_mapper()->zoom_drag(kModeEnter, this, point.x, point.y);
        if (CMainFrame* frame = main_frame()) frame->OnCancelOperation();
        return true;
    // Escape is the general reset's, which stops the tracker.
    default: return AnswerFromModeTable(InteractiveMode::ZoomMouse, document()->mode_state, event);
    }
}

// Choosing the command of the running mode ends that mode; any other choice replaces what is
// running. The sub-state is the phase the mode begins in: 10 for the zoom window, 0 for pan and
// mouse zoom.
void CQuarvelView::toggle_mode(InteractiveMode mode, int sub_state) {
    CQuarvelDoc* doc = document();
    if (!doc) return;
    // Read before the cancel, which resets the mode and would make the test fail each time.
    const bool running = GetMode() == mode;
    doc->CancelOperation();
    if (running) return;
    doc->mode = static_cast<int>(mode);
    doc->mode_state = sub_state;
    ShowModePrompt();
    RefreshCursor();
}

// Ties a command to a mode so that its menu item is checked while the mode runs. The enabled
// function is kept and called at each update, so whatever it captures must last as long as the
// view's commands.
void CQuarvelView::add_mode_command(unsigned id, InteractiveMode mode, std::function<void()> run,
                                    std::function<bool()> enabled) {
    on_command(id, std::move(run));
    on_update(id, [this, mode, enabled = std::move(enabled)](plat::CmdUI& ui) {
        ui.Enable(enabled());
        ui.SetCheck(GetMode() == mode);
    });
}

void CQuarvelView::OnPan() { toggle_mode(InteractiveMode::Pan, 0); }

void CQuarvelView::OnZoomMouse() { toggle_mode(InteractiveMode::ZoomMouse, 0); }

void CQuarvelView::OnZoomWindow() { toggle_mode(InteractiveMode::ZoomWindow, 10); }

// The step leaves the running mode and its drag as they are.
void CQuarvelView::OnPanUp() { get_mapper()->track_pan_drag(GKT_TRACK_UP_ARROW_KEY, this, 0, 0); }

void CQuarvelView::OnPanDown() { get_mapper()->track_pan_drag(GKT_TRACK_DOWN_ARROW_KEY, this, 0, 0); }

void CQuarvelView::OnPanLeft() { get_mapper()->track_pan_drag(GKT_TRACK_LEFT_ARROW_KEY, this, 0, 0); }

void CQuarvelView::OnPanRight() { get_mapper()->track_pan_drag(GKT_TRACK_RIGHT_ARROW_KEY, this, 0, 0); }

// Holding the middle button pans without ending the running operation. The mode is saved, Pan
// takes its place, and the release restores it. A running Pan is left alone, and so is a mode
// already saved, since a second save would put Pan in its place.
void CQuarvelView::OnMButtonDown(unsigned flags, plat::Point point) {
    CQuarvelDoc* doc = document();
    if (!doc || GetMode() == InteractiveMode::Pan || doc->HasInterruptedMode()) return;
    doc->SaveModeForInterrupt();
    doc->mode = static_cast<int>(InteractiveMode::Pan);
    doc->mode_state = 0;
    on_set_cursor(plat::HTCLIENT, 0);
    // The left-button flag is added so that the middle press looks to the pan tracker like the
    // start of an ordinary drag.
    GKT_Event down(this, get_mapper(), kModeButtonDown, flags | plat::MK_LBUTTON, point.x, point.y);
    DispatchModeEvent(down);
}

void CQuarvelView::OnMButtonUp(unsigned flags, plat::Point point) { end_interrupting_pan(flags, point); }

// Both tests are needed: Pan alone may be the user's own command, and only a saved mode shows that
// it came from the middle button.
bool CQuarvelView::interrupting_pan() const {
    const CQuarvelDoc* doc = document();
    return doc && GetMode() == InteractiveMode::Pan && doc->HasInterruptedMode();
}

// Called on the release, on loss of focus or mouse capture, and on a move without the button.
// Several of these can follow one another for one drag; the test makes later calls do nothing once
// the mode is restored.
void CQuarvelView::end_interrupting_pan(unsigned flags, plat::Point point) {
    if (!interrupting_pan()) return;
    GKT_Event up(this, get_mapper(), kModeButtonUp, flags, point.x, point.y);
    // The release is sent while Pan is still the running mode. After the restoring it would reach
    // the interrupted mode as a click of its own.
    DispatchModeEvent(up);
    document()->RestoreInterruptedMode();
    on_set_cursor(plat::HTCLIENT, 0);
}

void CQuarvelView::on_set_focus(bool by_click) {
    CInterfaceView::on_set_focus(by_click);
    if (!document()) return;
    RetargetDisplayOptions();
    // When a click brought the focus, the view keeps it until the buttons are up. Moving it to the
    // prompt at once would call on_kill_focus in the middle of a drag. on_mouse hands it over
    // later.
    click_focus_ = by_click;
    if (by_click) return;
    if (CMainFrame* frame = main_frame()) frame->FocusPromptBar();
}

void CQuarvelView::OnDisplayOptions() {
    CMainFrame* frame = main_frame();
    if (!frame) return;
    frame->OpenDisplayOptionsRollup();
    RetargetDisplayOptions();
}

// Points the one Display Options window at this view's options and reloads its controls, so the
// window follows the view that has the focus. It does nothing while the window does not exist.
void CQuarvelView::RetargetDisplayOptions() {
    CMainFrame* frame = main_frame();
    auto* window = frame ? dynamic_cast<CDisplayOptionsWindow*>(frame->rollup(RollupKind::display_options)) : nullptr;
    if (!window) return;
    window->SetTarget(&options_, this);
    window->LoadFromTarget();
}

// Without the mouse no release will come: the interrupted mode returns as
// on the release.
void CQuarvelView::on_kill_focus() {
    click_focus_ = false;
    CInterfaceView::on_kill_focus();
    // There is no mouse event to take a position from, so the last cursor point known to the view
    // stands in for the release.
    end_interrupting_pan(0, cursor_point());
}

void CQuarvelView::on_capture_lost() {
    CInterfaceView::on_capture_lost();
    end_interrupting_pan(0, cursor_point());
}

void CQuarvelView::on_mouse(const plat::MouseInput& input) {
    using Kind = plat::MouseInput::Kind;
    // Once the user clicks in it, the view keeps its picture where it is: a
    // later size no longer fits the model again under what was drawn.
    if (input.kind == Kind::left_down || input.kind == Kind::middle_down || input.kind == Kind::right_down)
        first_fit_.reset();
    route_mouse(input);
    // Stays 0 for anything but a button release, which makes the test below leave the focus alone
    // on moves and presses.
    unsigned released = 0;
    if (input.kind == Kind::left_up) released = plat::MK_LBUTTON;
    if (input.kind == Kind::middle_up) released = plat::MK_MBUTTON;
    if (input.kind == Kind::right_up) released = plat::MK_RBUTTON;
    // The drag is over once no button is held: typing goes to the command
    // line after any click.
    const unsigned held = input.flags & ~released & (plat::MK_LBUTTON | plat::MK_MBUTTON | plat::MK_RBUTTON);
    // The released button is masked out because the flags may still name it. Releasing the left
    // button while the right one is down leaves the right one in held, so the focus waits for the
    // second release.
    if (!click_focus_ || !released || held) return;
    click_focus_ = false;
    if (CMainFrame* frame = main_frame()) frame->FocusPromptBar();
}

// Decides who gets the event. Middle-button events stay with the pan, left-button events go to the
// mode first, and whatever the mode declines goes to the base view. A handled left event returns
// early and so has to update the cursor point and the data tip itself.
void CQuarvelView::route_mouse(const plat::MouseInput& input) {
    using Kind = plat::MouseInput::Kind;
    switch (input.kind) {
    case Kind::move: mouse_move(input); return;
    case Kind::middle_down:
        set_cursor_point(input.point);
        OnMButtonDown(input.flags, input.point);
        return;
    case Kind::middle_up:
        set_cursor_point(input.point);
        OnMButtonUp(input.flags, input.point);
        return;
    case Kind::left_down:
    case Kind::left_up: {
        GKT_Event event(this, get_mapper(), input.kind == Kind::left_down ? kModeButtonDown : kModeButtonUp,
                        input.flags, input.point.x, input.point.y);
        if (DispatchModeEvent(event)) {
            set_cursor_point(input.point);
            data_tip().relay(input);
            return;
        }
        break;
    }
    case Kind::right_down:
        // What the user types after a right click goes to the command line.
        if (CMainFrame* frame = main_frame()) frame->FocusPromptBar();
        break;
    default: break;
    }
    CInterfaceView::on_mouse(input);
}

// The mode is offered the move first. If it takes it, the steps the base view would do for a move,
// such as coordinates, tips and hover tracking, are carried out here; if not, the base view does
// its own.
void CQuarvelView::mouse_move(const plat::MouseInput& input) {
    // A move without the middle button: its release was lost.
    if ((input.flags & plat::MK_MBUTTON) == 0) end_interrupting_pan(input.flags, input.point);
    CMainFrame* frame = main_frame();
    // DBL_MAX marks that no point has been reported. The mark is set before the dispatch, so a
    // point found there afterwards comes from this move and not from an earlier one.
    if (frame) frame->reported_point = {DBL_MAX, DBL_MAX};
    GKT_Event event(this, get_mapper(), kModeMove, input.flags, input.point.x, input.point.y);
    if (DispatchModeEvent(event)) {
        set_cursor_point(input.point);
        data_tip().relay(input);
        show_move_coordinates(event);
        update_data_tip(input.flags, input.point);
        track_mouse_hover();
        repaint_marker_under_mouse();
        return;
    }
    CInterfaceView::on_mouse(input);
    // The framework showed its own point; a mode's point comes before it.
    const bool reported = frame && frame->reported_point.x != DBL_MAX && frame->reported_point.y != DBL_MAX;
    // The mode declined the move but may still have supplied a point. Only then is the text the
    // base view showed replaced.
    if (event.has_world_point() || reported) show_move_coordinates(event);
    repaint_marker_under_mouse();
}

// The marker follows the mouse: only its own rectangle is drawn again.
void CQuarvelView::repaint_marker_under_mouse() {
    CQuarvelDoc* doc = document();
    CMaterialMesh* mesh = doc ? doc->GetMaterialMesh() : nullptr;
    if (!mesh || !mesh->IsMarkerOn()) return;
    plat::Rect covered{};
    // The false argument leaves the background unerased, which keeps the small repaint from
    // flickering.
    if (mesh->GetMarkerRect(covered)) InvalidateRect(covered, false);
}

void CQuarvelView::show_move_coordinates(const GKT_Event& move) {
    GKT_FrameServices* services = frame_services();
    const GKT_NumberFormats* formats = get_context().get_number_formats();
    if (!services || !formats) return;
    // The plain mouse position is only the last resort. A world point in the event comes first,
    // since a mode may have snapped it, then a point reported to the frame.
    DPoint point = get_mapper()->device_to_world(move.get_device_point());
    const CMainFrame* frame = main_frame();
    if (move.has_world_point())
        point = move.get_world_point();
    else if (frame && frame->reported_point.x != DBL_MAX && frame->reported_point.y != DBL_MAX)
        point = frame->reported_point;
    services->set_coordinates_text(formats->format_point(point.x, point.y, std::string(), ",  ", std::string()));
}

void CQuarvelView::on_key(const plat::KeyInput& key) {
    // Enter and Escape end the running operation before the framework sees
    // the key.
    if (key.down)
        if (CMainFrame* frame = main_frame()) {
            // The mode is ended first, but the key still goes to the base class below, so the
            // framework's own handling of Enter and Escape runs as well.
            if (key.vk == plat::VK_RETURN) frame->OnFinishOperation();
            if (key.vk == plat::VK_ESCAPE) frame->OnCancelOperation();
        }
    CInterfaceView::on_key(key);
}

bool CQuarvelView::on_set_cursor(int hit_test, int mouse_message) {
    // While a menu is up no mode is asked.
    if (menu_up_) return set_cursor_by_id(50006);
    // The mode answers with a cursor number in the event. If it has no answer, the base view
    // chooses the cursor as for an idle window.
    GKT_Event event(this, get_mapper(), kModeCursor, this, hit_test, mouse_message);
    if (!DispatchModeEvent(event)) return CInterfaceView::on_set_cursor(hit_test, mouse_message);
    set_cursor_by_id(event.get_cursor());
    return true;
}

// Idle windows use the framework's menu. A running mode offers its own pop-up, and one that names
// none gets the default pop-up, so a right click still offers something.
plat::Menu* CQuarvelView::build_context_menu(GKT_ContextMenu& menu, int x, int y) {
    if (GetMode() == InteractiveMode::Idle) return CInterfaceView::build_context_menu(menu, x, y);
    plat::Menu* popup = BuildModeMenu(menu, x, y);
    return popup ? popup : DefaultPopup(menu);
}

plat::Menu* CQuarvelView::BuildModeMenu(GKT_ContextMenu& menu, int x, int y) {
    GKT_Event event(this, get_mapper(), kModePopup, 0u, x, y);
    // The event starts with the common mode menu and no pop-up name. A mode has to supply the
    // name, and may replace the menu number as well; an empty name means it has no pop-up.
    event.set_prompt(kModeMenu, std::string());
    if (!DispatchModeEvent(event) || event.get_prompt_text().empty()) return nullptr;
    if (!menu.LoadMenu(event.get_prompt_id())) return nullptr;
    PrepareMenu(menu);
    return menu.FindPopupByText(event.get_prompt_text());
}

plat::Menu* CQuarvelView::DefaultPopup(GKT_ContextMenu& menu) {
    // Loads the menu again, because BuildModeMenu may have loaded another one or none before it
    // gave up.
    if (!menu.LoadMenu(kModeMenu)) return nullptr;
    PrepareMenu(menu);
    return menu.FindPopupByText("Default");
}

void CQuarvelView::PrepareMenu(GKT_ContextMenu& menu) {
    auto* owner_drawn = dynamic_cast<GKT_QXContextMenu*>(&menu);
    // Only the owner-drawn menu type can show pictures; a plain menu is left as it was loaded.
    if (!owner_drawn) return;
    owner_drawn->menu().AddToolbarImages(QV_IDR_MENU_IMAGES);
    owner_drawn->menu().AddToolbarImages(QV_IDR_LOADING_TOOLBAR);
}

void CQuarvelView::show_context_menu(int x, int y) {
    // Set around the whole display of the menu, so that on_set_cursor shows the fixed menu cursor
    // and does not ask the mode meanwhile. Each branch comes back to the line that clears it.
    menu_up_ = true;
    if (mode_running())
        CInterfaceView::show_context_menu(x, y);
    else
        ShowObjectMenu({x, y});
    menu_up_ = false;
}

// Numbers from 50000 up are the framework's and go to the base class. For the others the result of
// the first load is remembered, failure included, so a missing cursor is not looked up again at
// each mouse move. False lets the caller know that no cursor was set.
bool CQuarvelView::set_cursor_by_id(int cursor_id) {
    if (cursor_id > 49999) return CInterfaceView::set_cursor_by_id(cursor_id);
    auto [it, fresh] = cursor_loads_.try_emplace(cursor_id, false);
    if (fresh) {
        const plat::ResourceChain* chain = resources();
        // A number of 0 or less, or a missing resource chain, is recorded as a failed load without
        // trying.
        it->second = cursor_id > 0 && chain && chain->load_cursor(unsigned(cursor_id)).ok();
    }
    if (!it->second) return false;
    SetCursor(cursor_id);
    return true;
}

// F11 is the Hide Image command of the view, wherever the focus is.
void CQuarvelView::OnHideImage() { plat::execute_command(*this, QV_CMD_HIDE_IMAGE); }

// Widens the window just enough to include the entity while keeping what is already shown. It
// never zooms in, so a small object inside the window leaves the picture unchanged.
void CQuarvelView::ShowEntity(CEntity& entity) {
    GKT_ViewMapper& mapper = *get_mapper();
    GKT_ExtentsQuery query;
    query.set_mapper(&mapper);
    entity.add_to_extents(query);
    double left = 0, top = 0, right = 0, bottom = 0;
    query.get_box(left, top, right, bottom);
    // Written as a negated test so that a box with undefined numbers is refused as well as an
    // empty one, since comparisons with such numbers are false.
    if (!(left <= right && bottom <= top)) return;
    const GKT_ViewMapper::WorldBox shown = mapper.get_visible_window();
    if (left >= shown.left && right <= shown.right && bottom >= shown.bottom && top <= shown.top) return;
    // Joins the two boxes. With 0 to 100 shown both ways and an entity from 120 to 130 across and
    // 10 to 20 up, the result is 0 to 130 across and 0 to 100 up, before the margin is added on
    // each side.
    left = std::min(left, shown.left), right = std::max(right, shown.right);
    bottom = std::min(bottom, shown.bottom), top = std::max(top, shown.top);
    const double dx = kBoxMargin * (right - left), dy = kBoxMargin * (top - bottom);
    const plat::Rect margins = GetRulerMargins();
    mapper.zoom_to_window(left - dx, top + dy, right + dx, bottom - dy, this, &margins, false);
    Invalidate(true);
}
