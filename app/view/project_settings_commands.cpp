/*
 * Runs the dialogs that edit a document's project settings, field stress, load split and water
 * pressure grid. The settings handlers copy the document's settings into an edit structure, hand
 * it to a dialog function supplied by the application, and write it back only on OK. Consequences
 * follow the write-back: change flags, removal of objects, stage tabs and default values for new
 * units. CommitEdit closes the handler, so the whole edit becomes one undo step. The handlers are
 * bound to a view once and look up its document each time they run, so they act on the document
 * the view has then.
 */
#include "app/view/project_settings_commands.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "app/child_frame.h"
#include "app/dialog_providers.h"
#include "app/main_frame.h"
#include "app/product_app.h"
#include "app/product_resources.h"
#include "app/quarvel_doc.h"
#include "app/view/quarvel_view.h"
#include "framework/cad/drawing/entity_kind_set.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/core/product.h"
#include "framework/core/units.h"
#include "model/objects/dialogs/water_pressure_grid_dialog.h"
#include "model/objects/groundwater/water_pressure_grid.h"
#include "model/objects/settings/field_stress_painter.h"
#include "model/objects/settings/ground_elevation_labels.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/project_settings.h"
#include "model/objects/settings/ssr_search_area.h"
#include "model/objects/tools/ruler.h"
#include "plat/command.h"
#include "plat/message_box.h"

namespace {

constexpr const char kUnitChangeQuestion[] =
    "Warning: The unit system has changed.\n\nWould you like to reset unit-dependent values\nto defaults "
    "appropriate for the new units?\n\n(this will reset the Field Stress settings, and ALL\n properties for "
    "Materials, Bolts, Liners and Joints)\n";

// Null means there is no application. A returned set can still hold empty dialog functions, so
// callers test the one they need as well.
CAnalysisDialogs* AnalysisDialogsOf(CQuarvelApp* app) { return app ? &app->dialogs().analysis : nullptr; }

// Null when the view's parent is not an MDI child window, or when the MDI frame is of another
// type. Callers treat that as having no frame to talk to.
CMainFrame* MainFrameOfView(CQuarvelView& view) {
    auto* child = dynamic_cast<plat::MDIChildWnd*>(view.GetParentFrame());
    return child ? dynamic_cast<CMainFrame*>(child->GetMDIFrame()) : nullptr;
}

// No interactive mode runs while a settings dialog is open.
void CancelRunningOperation(CQuarvelView& view) {
    // The cancel goes through the main frame, as Escape does in the view. Without a main frame
    // nothing is cancelled and the calling command still goes on.
    if (CMainFrame* frame = MainFrameOfView(view)) frame->OnCancelOperation();
}

// Affects this view only, not the other windows of the document. The early return spares a full
// repaint when the display is already off.
void SwitchGroundwaterDisplayOff(CQuarvelView& view) {
    if (!view.options().groundwater_conditions) return;
    view.options().groundwater_conditions = false;
    view.Invalidate(true);
}

// The model windows of the document, each with its stage tabs.
std::vector<CChildFrame*> ModelWindowsOf(CQuarvelDoc& doc) {
    // Views whose parent is missing or of another frame type are skipped, because the cast then
    // gives null. The pointers belong to the windows, so the list is for use at once and not for
    // keeping.
    std::vector<CChildFrame*> frames;
    for (plat::View* v : doc.GetViews())
        if (auto* frame = dynamic_cast<CChildFrame*>(v->GetParentFrame())) frames.push_back(frame);
    return frames;
}

// "2 bolts", "1 liner element": the count with its noun.
std::string counted(int n, const char* noun) {
    // The plural only appends an "s", so the noun is passed in the singular and 0 takes the
    // plural, as in "0 bolts".
    return std::to_string(n) + " " + noun + (n == 1 ? "" : "s");
}

// The question a lower stage count asks when supports are installed or
// removed after its last stage: Yes moves them to that stage, No keeps their
// stages (as the count leaves them), Cancel keeps the settings as they were.
std::string SupportsQuestion(const CQuarvelDoc::SupportsBeyondStages& found, int count, int old_count) {
    // The shared phrase for the lines and the explanation below. Lowering 5 stages to 3 gives "
    // after stage 3", and one bolt installed later adds the line "1 bolt installed after stage 3".
    const std::string after = " after stage " + std::to_string(count);
    std::string text = "Reducing the number of stages from " + std::to_string(old_count) + " to " +
                       std::to_string(count) + " leaves these supports installed or removed" + after + ":\n";
    // Kinds with a count of zero add no line, so the user reads only about supports the lower
    // count touches.
    const auto line = [&](int n, const char* noun, const char* what) {
        if (n > 0) text += "\n" + counted(n, noun) + " " + what + after;
    };
    line(found.bolts_installed, "bolt", "installed");
    line(found.bolts_removed, "bolt", "removed");
    line(found.liners_installed, "liner element", "installed");
    line(found.liners_removed, "liner element", "removed");
    line(found.springs_installed, "spring", "installed");
    line(found.springs_removed, "spring", "removed");
    line(found.joints_installed, "joint or structural interface", "installed");
    const std::string last = "stage " + std::to_string(count);
    text += "\n\nYes: install or remove them at " + last + ", the last stage.";
    text += "\nNo: keep their stages: those installed" + after + " are never installed";
    if (found.joints_installed > 0) text += " (joints and structural interfaces are installed at stage 1)";
    text += ", those removed" + after + " stay to the end.";
    text += "\nCancel: keep " + std::to_string(old_count) + " stages and the other settings as they were.";
    return text;
}

// The methods for which a water pressure grid applies. CanEditWaterPressureGrid relies on this
// list, so a new grid method has to be added here before its command can be enabled.
bool IsGridMethod(int method) {
    return method == CGroundwaterSettings::kTotalHeadGrid || method == CGroundwaterSettings::kPressureHeadGrid ||
           method == CGroundwaterSettings::kPorePressureGrid;
}

// Up to the write-back everything happens in the edit copy, so both the dialog's Cancel and the
// Cancel of the question about supports can leave by a plain return. Once the settings are written
// no path turns back, and the remaining steps bring the model into line with them.
void OnProjectSettings(CQuarvelView& view, CQuarvelApp* app) {
    CQuarvelDoc* doc = view.document();
    CAnalysisDialogs* dialogs = AnalysisDialogsOf(app);
    if (!doc || !doc->GetSettings() || !dialogs || !dialogs->project_settings) return;
    CancelRunningOperation(view);
    CProjectSettings& settings = *doc->GetSettings();
    GKT_EntityManager& manager = doc->get_entity_manager();
    GKT_Units& units = doc->get_units();
    CGroundwaterSettings& water = settings.groundwater();
    // These old values are taken before the dialog because the write-back overwrites their
    // sources. The tests below compare against them to find what really changed.
    const int old_units = units.get_system();
    const int old_stages = settings.analysis().GetStageCount();
    const int old_method = water.method;
    const double old_weight = water.unit_weight_of_water;

    CAnalysisDialogs::ProjectSettings edit;
    edit.units = &units;
    edit.unit_system = old_units;
    edit.current_stage = view.GetCurrentStage();
    edit.analysis = settings.analysis();
    edit.groundwater_method = water.method;
    edit.interpolation_method = water.interpolation_method;
    edit.pore_fluid_unit_weight = water.unit_weight_of_water;
    edit.stress_with_groundwater = water.stress_with_groundwater;
    edit.groundwater_iterations = water.iterations;
    edit.groundwater_tolerance = water.tolerance;
    // From here to the materials the entries describe the model and are not settings. They are
    // given to the dialog and not written back.
    edit.stage_mesh_exists = doc->GetStageMesh() != nullptr;
    edit.cam_clay_materials = view.HasCamClayMaterial();
    edit.joints_exist = manager.has_entity_of_kind(kTypeJoint) || manager.has_entity_of_kind(kTypeStructuralInterface);
    edit.bolts_exist = manager.has_entity_of_kind(kTypeBolt);
    edit.slip_composites_exist = doc->HasJointedCompositeLiners();
    edit.piezo_lines_exist = manager.has_entity_of_kind(kTypePiezometricLine);
    edit.pressure_grid_exists = manager.has_entity_of_kind(CEnt_WaterPressureGrid::kTypeCode);
    edit.load_split = settings.loading().IsLoadSplit();
    const std::vector<CMaterialProperties>& materials = settings.model_data().materials;
    edit.non_isotropic_materials =
        std::any_of(materials.begin(), materials.end(), [](const CMaterialProperties& m) { return !m.IsIsotropic(); });
    if (!dialogs->project_settings(edit)) return;

    // Supports beyond a lowered last stage change only as the user says.
    bool move_supports = false;
    const int new_stages = edit.analysis.GetStageCount();
    // Only a lower count can leave supports beyond the last stage. Going from 5 stages to 3 asks
    // when something is found there; going from 3 to 5 skips the search and leaves move_supports
    // false.
    if (new_stages >= 1 && new_stages < old_stages) {
        const CQuarvelDoc::SupportsBeyondStages found = doc->FindSupportsBeyondStages(new_stages, old_stages);
        if (found.Any()) {
            const int answer = plat::message_box(SupportsQuestion(found, new_stages, old_stages), ProductTitle,
                                                 plat::MB_YESNOCANCEL | plat::MB_ICONQUESTION);
            // Nothing has been written yet, so returning here keeps the old stages and discards
            // the dialog's other changes too.
            if (answer == plat::IDCANCEL) return;
            move_supports = answer == plat::IDYES;
        }
    }

    // The values back; the names as a whole, sized to the count.
    settings.analysis() = edit.analysis;
    settings.analysis().SetNumStages(edit.analysis.GetStageCount());
    // Read back from the settings, so the steps below use the count SetNumStages left and not the
    // one the dialog returned.
    const int stages = settings.analysis().GetStageCount();
    water.method = edit.groundwater_method;
    water.interpolation_method = edit.interpolation_method;
    water.unit_weight_of_water = edit.pore_fluid_unit_weight;
    water.stress_with_groundwater = edit.stress_with_groundwater;
    water.iterations = edit.groundwater_iterations;
    water.tolerance = edit.groundwater_tolerance;
    // A code of no system keeps the document's.
    const bool units_changed = edit.unit_system != old_units && edit.unit_system >= kUnitsMetricTonnes &&
                               edit.unit_system <= kUnitsMetricKPa;
    if (units_changed) units.set_system(edit.unit_system);
    // Follows the write-back because the rebuild is given the document's settings and would
    // otherwise work from the old ones.
    RebuildSSRSearchArea(manager, &settings);

    CDocChangeFlags& flags = doc->GetChangeFlags();
    // True only when finite element groundwater was in use and is no longer. Going from that
    // method to a grid method counts; keeping it, or switching to it, does not.
    const bool left_finite_element =
        old_method == CGroundwaterSettings::kFiniteElement && water.method != CGroundwaterSettings::kFiniteElement;
    if (left_finite_element) flags.clearGroundwaterConditions = 1;
    flags.pondedWater = 1;
    // The exact comparison is enough: a weight the dialog leaves alone comes back as the same
    // copied number and compares equal.
    if (water.unit_weight_of_water != old_weight || units_changed) flags.loads = 1;

    // Tested on each OK, not only when the analysis type changes. An axisymmetric model therefore
    // ends up with isotropic materials even if the type was axisymmetric before.
    const bool axisymmetric = settings.analysis().GetAnalysisType() == CAnalysisSettings::kAxisymmetric;
    if (left_finite_element || axisymmetric) SwitchGroundwaterDisplayOff(view);
    if (axisymmetric)
        for (CMaterialProperties& material : settings.model_data().materials)
            material.elastic_type = CMaterialProperties::kIsotropic;

    // The dialog fills this list in its copy. Objects are removed only here, after the last point
    // where the user could cancel.
    doc->RemoveExcludedKinds(edit.delete_types);

    // With an unchanged count only the stage names can differ, so the existing tabs are relabelled
    // and the costlier stage update is left out.
    if (stages == old_stages) {
        for (CChildFrame* frame : ModelWindowsOf(*doc)) frame->RelabelStageTabs();
    } else {
        // The move comes before ApplyStageCountChange, so it finds the supports at the stages the
        // user was asked about. Both calls need the old count, which the settings no longer hold.
        if (move_supports) doc->MoveSupportsToLastStage(stages, old_stages);
        doc->ApplyStageCountChange(old_stages);
        doc->UpdateAllViews(nullptr, 0, nullptr);
        // A window showing a stage beyond the new count shows the new last one.
        for (CChildFrame* frame : ModelWindowsOf(*doc)) frame->SetNumStageTabs(stages);
    }
    doc->ClearStageMarksFrom(stages);

    // The system is stored for new models whichever answer is given below. Yes also resets the
    // unit-dependent values, while the ruler's ticks follow the new system in either case.
    if (units_changed) {
        doc->StoreUnitSystemForNewModels();
        if (plat::message_box(kUnitChangeQuestion, ProductTitle, plat::MB_YESNO | plat::MB_ICONWARNING) ==
            plat::IDYES)
            doc->ApplyUnitSystemDefaults();
        if (CEnt_Ruler* ruler = doc->GetRuler()) ruler->SetDecimalTicks(units.is_metric() ? 1 : 0);
    }

    doc->ClampInstallStages();
    // The commit stays last, so the undo step takes in the unit defaults and the clamped install
    // stages as well.
    doc->SetModifiedFlag();
    doc->CommitEdit("Project Settings");
}

void OnFieldStress(CQuarvelView& view, CQuarvelApp* app) {
    CQuarvelDoc* doc = view.document();
    CAnalysisDialogs* dialogs = AnalysisDialogsOf(app);
    if (!doc || !doc->GetSettings() || !dialogs || !dialogs->field_stress) return;
    CancelRunningOperation(view);
    // Done before the dialog opens, so the groundwater display stays off even if the user cancels.
    SwitchGroundwaterDisplayOff(view);
    CProjectSettings& settings = *doc->GetSettings();
    CLoadingSettings& loading = settings.loading();
    CAnalysisDialogs::FieldStress edit;
    edit.unit_system = doc->get_units().get_system();
    edit.axisymmetric = settings.analysis().GetAnalysisType() == CAnalysisSettings::kAxisymmetric;
    edit.type = loading.field_stress_type;
    edit.constant = loading.constant;
    edit.gravity = loading.gravity;
    edit.materials = settings.model_data().materials;
    if (!dialogs->field_stress(edit)) return;

    // Taken before the type is overwritten, since the adjustment of the materials depends on a
    // real change of type.
    const int old_type = loading.field_stress_type;
    settings.model_data().materials = std::move(edit.materials);
    loading.field_stress_type = edit.type;
    loading.constant = edit.constant;
    loading.gravity = edit.gravity;
    if (loading.field_stress_type != old_type) {
        // Field stress alone under a constant field stress; with a gravity
        // field the body force comes with it.
        const bool gravity = loading.field_stress_type != CLoadingSettings::kConstantFieldStress;
        const int from = gravity ? CMaterialProperties::kLoadingFieldStress
                                 : CMaterialProperties::kLoadingFieldStressAndBodyForce;
        const int to = gravity ? CMaterialProperties::kLoadingFieldStressAndBodyForce
                               : CMaterialProperties::kLoadingFieldStress;
        // Only materials with the matching old choice are switched. Going from constant to gravity
        // turns field stress alone into field stress with body force; a material with some other
        // initial loading keeps it.
        for (CMaterialProperties& material : settings.model_data().materials)
            if (material.initial_loading == from) material.initial_loading = to;
        if (CEnt_GroundElevation* labels = doc->GetGroundElevation())
            labels->set_visible(loading.field_stress_type == CLoadingSettings::kGravityFieldStress);
    }
    // Runs on each OK, because the stress values can change while the type stays the same. The
    // symbol is given the document's own loading settings, not the dialog's copy.
    if (CEnt_StressBlock* symbol = doc->GetStressBlock()) symbol->SetFieldStress(&loading);
    doc->CommitEdit("Define field stress parameters");
}

void OnLoadSplit(CQuarvelView& view, CQuarvelApp* app) {
    CQuarvelDoc* doc = view.document();
    CAnalysisDialogs* dialogs = AnalysisDialogsOf(app);
    if (!doc || !doc->GetSettings() || !dialogs || !dialogs->load_split) return;
    CancelRunningOperation(view);
    SwitchGroundwaterDisplayOff(view);
    CProjectSettings& settings = *doc->GetSettings();
    CLoadingSettings& loading = settings.loading();
    CAnalysisDialogs::LoadSplit edit;
    edit.stage_count = settings.analysis().GetStageCount();
    edit.enabled = loading.IsLoadSplit();
    edit.factors = loading.LoadSplitFactors();
    edit.materials = settings.model_data().materials;
    if (!dialogs->load_split(edit)) return;

    // Every stored factor takes the dialog's, 0 where it gave none.
    const std::size_t count = std::max(edit.factors.size(), loading.LoadSplitFactors().size());
    // With four stored factors and 0.6 and 0.4 from the dialog, this writes 0.6, 0.4, 0 and 0. The
    // on or off switch follows the loop because switching off resets the factors, and a later loop
    // would overwrite that reset.
    for (std::size_t i = 0; i < count; ++i)
        loading.SetLoadSplitFactor(int(i), i < edit.factors.size() ? edit.factors[i] : 0.0);
    // Off resets the factors: the first stage takes the whole load.
    loading.SetLoadSplit(edit.enabled);
    settings.model_data().materials = std::move(edit.materials);
    doc->CommitEdit("Define load split");
}

// Shared by the command and its menu state, so the item is enabled under exactly the conditions in
// which the command runs. A missing document or missing settings gives false.
bool CanEditWaterPressureGrid(const CQuarvelDoc* doc) {
    const CProjectSettings* settings = doc ? doc->GetSettings() : nullptr;
    return settings && settings->analysis().GetAnalysisType() != CAnalysisSettings::kAxisymmetric &&
           IsGridMethod(settings->groundwater().method);
}

void OnWaterPressureGrid(CQuarvelView& view) {
    CQuarvelDoc* doc = view.document();
    if (!CanEditWaterPressureGrid(doc)) return;
    CancelRunningOperation(view);
    // The grid display is switched on before the dialog and stays on after Cancel.
    if (!view.options().water_pressure_grid) {
        view.options().water_pressure_grid = true;
        view.Invalidate(true);
    }
    GKT_EntityManager& manager = doc->get_entity_manager();
    // Stays null when the model has no grid, and the dialog receives that null. With several grids
    // the first one is edited. The kind set ends with the block; only the pointer outlives it.
    CEnt_WaterPressureGrid* grid = nullptr;
    {
        CEntityKindSet grids(manager);
        grids.AddKind(CEnt_WaterPressureGrid::kTypeCode);
        if (!grids.entities().empty()) grid = dynamic_cast<CEnt_WaterPressureGrid*>(grids.entities().front());
    }
    const CGroundwaterSettings& water = doc->GetSettings()->groundwater();
    CWaterPressureGridDialog dialog(doc->get_units().get_system(), &manager, water.method, water.unit_weight_of_water,
                                    MainFrameOfView(view));
    dialog.SetGrid(grid);
    dialog.SetDocumentPath(doc->GetPathName());
    // There is no write-back here: the dialog was given the entity manager and the grid
    // themselves, so OK leaves only the undo step to record.
    if (dialog.DoModal() != plat::IDOK) return;
    doc->CommitEdit("Define water pressure grid");
}

}  // namespace

// Looks at the whole material list, including materials that no region may be using. Without a
// document or settings the answer is false.
bool CQuarvelView::HasCamClayMaterial() const {
    const CQuarvelDoc* doc = document();
    const CProjectSettings* settings = doc ? doc->GetSettings() : nullptr;
    if (!settings) return false;
    const std::vector<CMaterialProperties>& materials = settings->model_data().materials;
    return std::any_of(materials.begin(), materials.end(), [](const CMaterialProperties& m) {
        return m.failure_criterion == CMaterialProperties::kCamClay ||
               m.failure_criterion == CMaterialProperties::kModifiedCamClay;
    });
}

// The handlers keep a reference to the view and the application pointer, so both must remain valid
// as long as the commands can run. The document is not captured, because the view can register
// these commands before it has one.
void AddProjectSettingsCommands(CQuarvelView& view, CQuarvelApp* app) {
    view.on_command(QV_CMD_PROJECT_SETTINGS, [&view, app] { OnProjectSettings(view, app); });
    view.on_update(QV_CMD_PROJECT_SETTINGS,
                   [app](plat::CmdUI& ui) { ui.Enable(AnalysisDialogsOf(app) && bool(AnalysisDialogsOf(app)->project_settings)); });
    view.on_command(QV_CMD_FIELD_STRESS, [&view, app] { OnFieldStress(view, app); });
    view.on_update(QV_CMD_FIELD_STRESS,
                   [app](plat::CmdUI& ui) { ui.Enable(AnalysisDialogsOf(app) && bool(AnalysisDialogsOf(app)->field_stress)); });
    view.on_command(QV_CMD_LOAD_SPLIT, [&view, app] { OnLoadSplit(view, app); });
    // Splitting a load needs at least two stages, so a single-stage model greys the command even
    // when the dialog is installed.
    view.on_update(QV_CMD_LOAD_SPLIT, [&view, app](plat::CmdUI& ui) {
        const CQuarvelDoc* doc = view.document();
        ui.Enable(AnalysisDialogsOf(app) && bool(AnalysisDialogsOf(app)->load_split) && doc && doc->GetSettings() &&
                  doc->GetSettings()->analysis().GetStageCount() > 1);
    });
    view.on_command(QV_CMD_WATER_PRESSURE_GRID, [&view] { OnWaterPressureGrid(view); });
    view.on_update(QV_CMD_WATER_PRESSURE_GRID,
                   [&view](plat::CmdUI& ui) { ui.Enable(CanEditWaterPressureGrid(view.document())); });
}
