/*
 * Connects the application to its concrete document, view, dialogs, importers and reports.
 * ComposeQuarvel() opens nothing itself: it fills tables of callbacks inside the app, and each
 * dialog is built when its callback is called. Data travels in request objects passed by
 * reference, which the callbacks read and fill in, while a returned bool generally tells whether
 * the user confirmed. Many callbacks hold the app by reference, so it has to outlive them, and
 * they ask it for the main window at the time of the call, not while composing.
 */
#include "program/compose.h"

#include <memory>

#include "app/product_app.h"
#include "app/quarvel_doc.h"
#include "app/view/quarvel_view.h"
#include "framework/cad/controls/arc_options_dialog.h"
#include "framework/cad/controls/preferences_dialog.h"
#include "framework/cad/controls/seismic_loading_dialog.h"
#include "framework/cad/controls/ssr_search_area_dialog.h"
#include "exchange/dxf/dxf_exchange_link.h"
#include "exchange/kessa/kessa_import_link.h"
#include "exchange/vantle/vantle_import_link.h"
#include "report/report_property_describer.h"
#include "report/quarvel_info_report.h"
#include "ui/analysis/analysis_resources.h"
#include "ui/analysis/auto_map_mesh_dialog.h"
#include "ui/analysis/convert_to_dialog.h"
#include "ui/analysis/create_external_dialog.h"
#include "ui/analysis/default_external_dialog.h"
#include "ui/analysis/dxf_options_dialog.h"
#include "ui/analysis/enter_coordinates_dialog.h"
#include "ui/analysis/field_stress_dialog.h"
#include "ui/analysis/header_footer_dialog.h"
#include "ui/analysis/image_wizard_dialog.h"
#include "ui/analysis/kessa_import_dialog.h"
#include "ui/analysis/large_coordinates_dialog.h"
#include "ui/analysis/load_dialogs.h"
#include "ui/analysis/load_split_dialog.h"
#include "ui/analysis/assign_piezo_dialog.h"
#include "ui/analysis/groundwater_bc_dialog.h"
#include "ui/analysis/linear_total_head_dialog.h"
#include "ui/analysis/mesh_setup_dialog.h"
#include "ui/analysis/page_setup_dialog.h"
#include "ui/analysis/point_entry_dialog.h"
#include "ui/analysis/project_settings_dialog.h"
#include "ui/analysis/properties_import_dialog.h"
#include "ui/analysis/rename_stages_dialog.h"
#include "ui/analysis/nodal_displacement_dialog.h"
#include "ui/analysis/reset_displacements_dialog.h"
#include "ui/analysis/reset_mesh_dialog.h"
#include "ui/analysis/selection_filter_dialog.h"
#include "ui/analysis/show_coordinates_dialog.h"
#include "ui/analysis/spring_bolt_dialogs.h"
#include "ui/analysis/welcome_dialog.h"
#include "ui/controls/display_options_dialog.h"
#include "ui/properties/add_bolt_dialog.h"
#include "ui/properties/add_joint_dialog.h"
#include "ui/properties/add_liner_dialog.h"
#include "ui/properties/assign_rollup.h"
#include "ui/properties/bolt_properties_dialog.h"
#include "ui/properties/fe_hydraulic_dialog.h"
#include "ui/properties/hydraulic_properties_dialog.h"
#include "ui/properties/joint_properties_dialog.h"
#include "ui/properties/liner_properties_dialog.h"
#include "ui/properties/composite_properties_dialog.h"
#include "ui/properties/structural_interface_dialog.h"
#include "ui/properties/material_properties_dialog.h"

namespace {

// Gives every dialog class the same plain function shape, so that an instance of it can be put
// straight into a service slot. The caller builds the dialog, keeps it, and reads its fields after
// the call; the result is DoModal()'s own.
template <class Dialog>
int run_modal(Dialog& dialog) {
    return dialog.DoModal();
}

// The model's analysis information report into the Info Viewer.
void WriteModelReport(CReportServices::ModelReport& request) {
    // Without a document there is nothing to report, and the viewer is left as it was.
    if (!request.document) return;
    CQuarvelDoc& doc = *request.document;
    // Lives for this one call. It is handed addresses of objects inside the document, so nothing
    // here may outlast the document.
    CQuarvelInfoReport report;
    report.SetNumberFormat(request.number_format);
    report.SetCoordinatesMode(request.coordinates_mode);
    report.SetDocument(&doc);
    report.SetEntityManager(&doc.get_entity_manager());
    report.SetProjectSettings(doc.GetSettings());
    report.SetMesh(doc.GetStageMesh());
    report.SetUnits(&doc.get_units());
    // Comes last because it writes out of what the setters above supplied.
    report.WriteToViewer(request.viewer);
}

}  // namespace

// The order of most assignments below is free, since slots are read when a callback runs and not
// while they are filled. Two callbacks rely on this by looking up another slot: page_setup uses
// header_footer, and the Kessa importer uses loads_exist, which is only assigned further down.
void ComposeQuarvel(CQuarvelApp& app) {
    // Each call makes a new document or view and hands its ownership to the caller. Both are given
    // the app's address, so they must not outlive it.
    app.set_model_factories([&app] { return std::make_unique<CQuarvelDoc>(app.doc_services(), &app); },
                            [&app] { return std::make_unique<CQuarvelView>(&app); });
    // Goes into the same resources object that the welcome, convert-to and image wizard callbacks
    // pass to their dialogs.
    RegisterAnalysisResources(app.resources());

    // A reference on purpose: a copy would be filled and thrown away, leaving the app's own table
    // empty.
    CQuarvelDialogs& dialogs = app.dialogs();
    // For these three the caller brings a finished dialog, so no parent window is needed from
    // here.
    dialogs.services.preferences = run_modal<CPreferencesDialog>;
    dialogs.services.seismic_loading = run_modal<CSeismicLoadingDialog>;
    dialogs.services.search_area = run_modal<CSSRSearchAreaDialog>;
    // Works on the frame the caller passes in, not on the app's main window.
    dialogs.services.display_options = [&app](CMainFrame& frame) { return OpenDisplayOptionsDialog(frame, &app); };
    dialogs.services.arc_options = [&app](GKT_ArcOptions& options, bool circle) {
        return RunArcOptionsDialog(options, circle, app.main_window());
    };
    dialogs.analysis.welcome = [&app](const std::string& title) {
        // Over the main window, which is on screen by now.
        CWelcomeDialog dialog(title, &app.resources(), app.main_window());
        // The result is not looked at. Both answers are read from the dialog afterwards, so they
        // are reported however it was closed.
        dialog.DoModal();
        CAnalysisDialogs::WelcomeChoice choice;
        // The dialog keeps its check box as a number; anything but 0 counts as ticked.
        choice.dont_show_again = dialog.m_dont_show != 0;
        choice.getting_started = dialog.m_getting_started;
        return choice;
    };
    dialogs.analysis.large_coordinates = [&app] {
        CLargeCoordinatesDialog dialog(app.main_window());
        // A notice with one thing to report back, whether to show it again; how it was closed
        // makes no difference.
        dialog.DoModal();
        return dialog.dont_show_again();
    };
    // The function already has the slot's shape and needs nothing from the app, so it is stored
    // without a wrapper.
    dialogs.analysis.mesh_setup = OpenMeshSetupDialog;
    dialogs.analysis.header_footer = [&app](CAnalysisDialogs::HeaderFooter& request) {
        return RunHeaderFooterDialog(request, app.main_window());
    };
    dialogs.analysis.page_setup = [&app](CQuarvelPrintSettings& settings) {
        // Passes on the header and footer callback found in the table at this moment, so the page
        // setup dialog uses whatever is installed when it opens, even if that was replaced after
        // composing.
        RunPageSetupDialog(settings, app.dialogs().analysis.header_footer, app.main_window());
    };
    dialogs.analysis.show_coordinates = OpenShowCoordinatesDialog;
    dialogs.analysis.groundwater_conditions = OpenGroundwaterBCDialog;
    dialogs.analysis.linear_total_head = [&app](CAnalysisDialogs::LinearTotalHead& request) {
        return RunLinearTotalHeadDialog(request, app.main_window());
    };
    dialogs.analysis.assign_piezo = [&app](CAnalysisDialogs::AssignPiezo& request) {
        return RunAssignPiezoDialog(request, app.main_window());
    };
    dialogs.analysis.enter_coordinates = [&app](CAnalysisDialogs::CoordinateTable& table) {
        CEnterCoordinatesDialog dialog(app.main_window());
        // The three flags only go in; of the whole table, just the points come back.
        dialog.SetClosed(table.closed);
        dialog.SetTwoPointMode(table.two_points);
        dialog.SetEditMode(table.edit);
        dialog.SetPoints(table.points);
        // On anything but OK the table keeps the points it came with, as GetPoints() is not
        // reached.
        if (dialog.DoModal() != plat::IDOK) return false;
        dialog.GetPoints(table.points);
        return true;
    };
    dialogs.analysis.reset_mesh = [&app](const std::string& message, bool& dont_show) {
        CResetMeshDialog dialog(app.main_window());
        dialog.SetMessage(message);
        const bool ok = dialog.DoModal() == plat::IDOK;
        // Written whether or not the user confirmed, unlike the callbacks that leave their request
        // alone on cancel. A caller has to read it even when the result is false.
        dont_show = dialog.GetDontShowAgain();
        return ok;
    };
    dialogs.analysis.auto_map_mesh = [&app](const std::string& message) {
        CAutoMapMeshDialog dialog(app.main_window());
        dialog.SetMessage(message);
        // Only tells the user something; the slot returns nothing, so there is no answer to act
        // on.
        dialog.DoModal();
    };
    dialogs.analysis.create_external = [&app](CAnalysisDialogs::CreateExternal& choice) {
        CCreateExternalDialog dialog(app.main_window());
        // The current choice is shown first and overwritten only after OK, so cancelling keeps
        // both the type and the expansion factor.
        dialog.SetBoundaryType(choice.type);
        dialog.SetExpansionFactor(choice.expansion_factor);
        if (dialog.DoModal() != plat::IDOK) return false;
        choice.type = dialog.GetBoundaryType();
        choice.expansion_factor = dialog.GetExpansionFactor();
        return true;
    };
    dialogs.analysis.default_external = [&app](int& choice) {
        CDefaultExternalDialog dialog(app.main_window());
        // Preselects the caller's value through the dialog's public field, which also holds the
        // answer afterwards.
        dialog.m_choice = choice;
        if (dialog.DoModal() != plat::IDOK) return false;
        choice = dialog.m_choice;
        return true;
    };
    // Here, as in the other one-line wrappers, the Run function moves the data between request and
    // dialog by itself; the wrapper adds the parent window and passes the result on unchanged.
    dialogs.analysis.project_settings = [&app](CAnalysisDialogs::ProjectSettings& settings) {
        return RunProjectSettingsDialog(settings, app.main_window());
    };
    dialogs.analysis.rename_stages = [&app](CAnalysisDialogs::RenameStages& request) {
        return RunRenameStagesDialog(request, app.main_window());
    };
    dialogs.analysis.selection_filter = [&app](CAnalysisDialogs::SelectionFilter& request) {
        return RunSelectionFilterDialog(request, app.main_window());
    };
    dialogs.analysis.convert_to = [&app](int& kind) {
        return RunConvertToDialog(kind, &app.resources(), app.main_window());
    };
    dialogs.analysis.image_wizard = [&app](CAnalysisDialogs::ImageWizard& wizard) {
        return RunImageWizardDialog(wizard, &app.resources(), app.main_window());
    };
    dialogs.analysis.point_entry = [&app](CAnalysisDialogs::PointEntry& entry) {
        // Starts without the entry's earlier point, which is replaced only on OK.
        CPointEntryDialog dialog(app.main_window());
        if (dialog.DoModal() != plat::IDOK) return false;
        entry.world = {dialog.m_x, dialog.m_y};
        return true;
    };
    dialogs.properties.assign = OpenAssignRollup;
    dialogs.properties.properties_import = [&app](CPropertyDialogs::PropertiesImport& choice) {
        return RunPropertiesImportDialog(choice, app.main_window());
    };
    dialogs.properties.define_hydraulic = [&app](CPropertyDialogs::DefineHydraulic& request) {
        return RunHydraulicPropertiesDialog(request, app.main_window());
    };
    // Takes the same request type as define_hydraulic, so the compiler would not notice if the two
    // dialogs were exchanged.
    dialogs.properties.define_fe_hydraulic = [&app](CPropertyDialogs::DefineHydraulic& request) {
        return RunFEHydraulicPropertiesDialog(request, app.main_window());
    };
    dialogs.analysis.dxf_options = [&app](CAnalysisDialogs::DxfOptions& options) {
        CDXFOptionsDialog dialog(app.main_window());
        // Document and direction go in before the dialog is shown; the chosen kinds come out only
        // after OK.
        dialog.SetDocument(options.document, options.export_mode);
        if (dialog.DoModal() != plat::IDOK) return false;
        options.kinds = dialog.GetKinds();
        options.single_kind = dialog.IsSingleKind();
        return true;
    };
    // Unlike the dialogs, the importers are made right here, once, and stay in the table.
    dialogs.importers.dxf = MakeDxfExchange();
    // Gives the importer a question to ask instead of a dialog, so it needs to know nothing about
    // windows.
    dialogs.importers.kessa = MakeKessaImport([&app] {
        // Looked up on each call, because this slot is still unassigned while the importer is
        // being made.
        const auto& ask = app.dialogs().analysis.loads_exist;
        // An empty slot counts as a yes, so an import without a user to ask goes ahead. The test
        // comes first, which keeps an empty slot from being called.
        return !ask || ask();
    });
    dialogs.analysis.kessa_import_options = [&app](CAnalysisDialogs::KessaImportOptions& options) {
        return RunKessaImportDialog(options, app.main_window());
    };
    dialogs.importers.vantle = MakeVantleImport();
    dialogs.properties.define_joints = [&app](CPropertyDialogs::DefineJoints& request) {
        return RunJointPropertiesDialog(request, app.main_window());
    };
    dialogs.properties.define_materials = [&app](CPropertyDialogs::DefineMaterials& request) {
        return RunMaterialPropertiesDialog(request, app.main_window());
    };
    dialogs.properties.define_liners = [&app](CPropertyDialogs::DefineLiners& request) {
        // The developer setting is read each time the dialog opens, so a change made while the
        // program runs takes effect at the next opening.
        return RunLinerPropertiesDialog(request, app.main_window(), app.is_developer());
    };
    dialogs.properties.define_composites = [&app](CPropertyDialogs::DefineComposites& request) {
        return RunCompositePropertiesDialog(request, app.main_window());
    };
    dialogs.properties.define_structurals = [&app](CPropertyDialogs::DefineStructurals& request) {
        return RunStructuralInterfaceDialog(request, app.main_window());
    };
    dialogs.properties.define_bolts = [&app](CPropertyDialogs::DefineBolts& request) {
        return RunBoltPropertiesDialog(request, app.main_window());
    };
    dialogs.properties.add_bolt = [&app](CPropertyDialogs::AddBolt& request) {
        return RunAddBoltDialog(request, app.main_window());
    };
    dialogs.properties.add_bolt_pattern = [&app](CPropertyDialogs::BoltPattern& request) {
        return RunAddBoltPatternDialog(request, app.main_window());
    };
    // Shares its request template with add_structural_interface; the property type in the angle
    // brackets keeps the two apart, so mixing up their dialogs would not compile unnoticed.
    dialogs.properties.add_joint = [&app](CPropertyDialogs::AddInterface<CJointProperties>& request) {
        return RunAddJointDialog(request, app.main_window());
    };
    dialogs.properties.add_structural_interface = [&app](CPropertyDialogs::AddInterface<CCompositeProperty>& request) {
        return RunAddStructuralInterfaceDialog(request, app.main_window());
    };
    dialogs.properties.add_liner = [&app](CPropertyDialogs::AddLiner& request) {
        return RunAddLinerDialog(request, app.main_window());
    };
    dialogs.properties.add_liner_hinge = [&app](CPropertyDialogs::LinerHinge& request) {
        return RunAddLinerHingeDialog(request, app.main_window());
    };
    dialogs.properties.add_liner_moment = [&app](CPropertyDialogs::LinerMoment& request) {
        return RunAddLinerMomentDialog(request, app.main_window());
    };
    dialogs.analysis.field_stress = [&app](CAnalysisDialogs::FieldStress& request) {
        return RunFieldStressDialog(request, app.main_window());
    };
    dialogs.analysis.load_split = [&app](CAnalysisDialogs::LoadSplit& request) {
        return RunLoadSplitDialog(request, app.main_window());
    };
    dialogs.analysis.add_load = [&app](CAnalysisDialogs::LoadAdd& request) {
        return RunAddLoadDialog(request, app.main_window());
    };
    dialogs.analysis.edit_load = [&app](CAnalysisDialogs::LoadEdit& request) {
        return RunEditLoadDialog(request, app.main_window());
    };
    dialogs.analysis.add_line_load = [&app](CAnalysisDialogs::LineLoad& request) {
        return RunAddLineLoadDialog(request, app.main_window());
    };
    // Serves both direct callers and the Kessa importer above, which takes its result as the
    // permission to go on.
    dialogs.analysis.loads_exist = [&app] { return RunLoadsExistDialog(app.main_window()); };
    dialogs.analysis.add_spring = [&app](CAnalysisDialogs::Spring& request) {
        return RunAddSpringDialog(request, app.main_window());
    };
    dialogs.analysis.nodal_displacement = [&app](CAnalysisDialogs::NodalDisplacement& request) {
        return RunNodalDisplacementDialog(request, app.main_window());
    };
    dialogs.analysis.reset_displacements = [&app](CAnalysisDialogs::ResetDisplacements& request) {
        return RunResetDisplacementsDialog(request, app.main_window());
    };
    // The length goes in and out through the same reference, while the units are only read.
    dialogs.analysis.stretch_bolts = [&app](double& length, const GKT_Units& units) {
        return RunStretchBoltsDialog(length, units, app.main_window());
    };
    // Takes everything from its request and nothing from the app, so a plain function is enough.
    dialogs.reports.model_report = WriteModelReport;
    // Held by shared pointer: code that copies it keeps using this one describer instead of making
    // its own.
    dialogs.reports.describer = std::make_shared<CReportPropertyDescriber>();
}
