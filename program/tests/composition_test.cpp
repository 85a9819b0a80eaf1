// The program put together as main() puts it together: the application, its
// main frame, the model template and a view. Every replaceable handler that
// the framework and the platform leave to the program must be the program's
// own here, and each feature behind one must reach the user through the
// program's routing, not only through a test that installs the handler.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/child_frame.h"
#include "app/dialog_providers.h"
#include "app/interface_doc.h"
#include "app/main_frame.h"
#include "app/model_interfaces.h"
#include "app/product_app.h"
#include "program/compose.h"
#include "app/quarvel_doc.h"
#include "app/quarvel_print_settings.h"
#include "app/product_resources.h"
#include "app/view/display_options_window.h"
#include "app/view/quarvel_view.h"
#include "app/tests/program_fixture.h"
#include "framework/cad/controls/arc_options_dialog.h"
#include "framework/cad/controls/do_modal.h"
#include "framework/cad/controls/mail_sender.h"
#include "framework/cad/controls/preferences_dialog.h"
#include "framework/cad/print/print_settings.h"
#include "framework/cad/controls/program_launcher.h"
#include "framework/cad/controls/qx_menu.h"
#include "framework/cad/document/cad_doc.h"
#include "framework/cad/drawing/drawing_tool_list.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/cad/interaction/state_machine.h"
#include "framework/cad/shell/framework_services.h"
#include "framework/cad/view/info_report_writer.h"
#include "framework/cad/view/info_viewer.h"
#include "framework/cad/view/view_cad.h"
#include "framework/core/formatting.h"
#include "framework/entities/polyline_input.h"
#include "framework/entities/view_mapper.h"
#include "model/meshes/stage_mesh.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/settings/field_stress_painter.h"
#include "model/objects/settings/project_settings.h"
#include "model/objects/tools/image_tool.h"
#include "model/objects/tools/line_tools.h"
#include "platform/testing/recording_dc.h"
#include "platform/testing/scripted_dialog_runner.h"
#include "plat/dialog.h"
#include "plat/system.h"
#include "plat/types.h"
#include "plat/window.h"
#include "ui/analysis/load_dialogs.h"
#include "ui/analysis/page_setup_dialog.h"
#include "ui/analysis/welcome_dialog.h"
#include "ui/properties/add_bolt_dialog.h"
#include "ui/properties/assign_rollup.h"
#include "ui/properties/bolt_properties_dialog.h"
#include "ui/properties/composite_properties_dialog.h"
#include "ui/properties/liner_properties_dialog.h"
#include "ui/properties/structural_interface_dialog.h"
#include "ui/properties/hydraulic_properties_dialog.h"
#include "ui/properties/joint_properties_dialog.h"
#include "ui/properties/material_properties_dialog.h"

namespace {

namespace fs = std::filesystem;
using plat::fake::DialogDriver;
using plat::fake::ScriptedDialogRunner;

// Controls of the framework's Grid Settings and Snap Settings dialogs.
constexpr int kGridSpacingX = 1011, kGridSpacingY = 1012, kSnapCheck = 1020;
// The first check box of the selection filter's list.
constexpr int kFirstListItem = 1100;

// True when the function holds exactly that free function.
template <typename Signature, typename Function>
bool holds(const std::function<Signature>& function, Function* expected) {
    // target() gives null when the function is empty or holds another type of callable. A lambda
    // that merely calls the expected function therefore does not count as holding it.
    Function* const* target = function.template target<Function*>();
    return target && *target == expected;
}

// Starts the composed program on the base fixture's fakes. The accessors look up the document,
// view and frame anew at each call, so they follow a restart, but a reference taken from them
// before restart() must not be used after it. They need start() to have run first.
class CompositionTest : public ProgramFixture {
protected:
    CompositionTest() : ProgramFixture("composition") {}

    // As main() makes it, with this test's folders for locks and desktop
    // files. The Getting Started screen of the start is closed.
    CQuarvelApp& start() {
        // The application goes into the member before InitInstance runs, because the script below
        // reads app->main_window() while InitInstance is still at work.
        app = new_program_app();
        ComposeQuarvel(*app);
        {
            // This runner lives only for the start, so a test can make its own runner afterwards
            // with nothing left over from the welcome screen.
            ScriptedDialogRunner runner;
            runner.expect(CWelcomeDialog::IDD, [this](DialogDriver& d) {
                // It stands over the main window, never behind it.
                EXPECT_EQ(d.dialog().GetParent(), app->main_window());
                // Two null pointers would satisfy the comparison above, so the main window must
                // also exist by the time the screen opens.
                EXPECT_NE(app->main_window(), nullptr);
                d.click(plat::IDCANCEL);
            });
            EXPECT_TRUE(app->InitInstance());
            // A start that skipped the screen would leave the script waiting; without this count
            // such a start would pass unnoticed.
            EXPECT_EQ(runner.pending_scripts(), 0u) << "the Getting Started screen showed";
        }
        // A tenth of a unit per pixel: the view has 800 by 576 pixels below
        // the 24 of the stage tabs.
        view().get_mapper()->set_world_origin(0.0, 57.6);
        // 80.0 over 800 pixels and 57.6 over 576 both give 0.1, so the scale is the same on both
        // axes and 10 pixels are one unit.
        view().get_mapper()->set_world_size(80.0, 57.6);
        return *app;
    }
    void restart() {
        // The old application must be gone before the new one is made. The assignment in start()
        // alone would build the new one first and destroy the old one afterwards, so settings
        // written at the end of the old run could come too late to be read.
        app.reset();
        start();
    }
    // The first document of the template, which need not be the one opened last. at() throws when
    // there is no document, so a failed start ends the test here instead of reading past the list.
    GKT_Doc& doc() const { return *dynamic_cast<GKT_Doc*>(app->model_template()->GetDocuments().at(0)); }
    GKT_ViewCAD& view() const { return *dynamic_cast<GKT_ViewCAD*>(doc().GetViews().at(0)); }
    GKT_EntityManager& manager() const { return doc().get_entity_manager(); }
    FakeFrameHost& host() { return *toolkit.frames().at(0); }
    CMainFrame& host_frame() const { return *dynamic_cast<CMainFrame*>(app->main_window()); }
    std::vector<std::string> box_texts() const {
        std::vector<std::string> texts;
        for (const auto& box : boxes.boxes()) texts.push_back(box.text);
        return texts;
    }

    // As a member of the derived class the application is destroyed before the base fixture's
    // members, so the fakes it works on outlive it.
    std::unique_ptr<CQuarvelApp> app;
};

// Goes through a table of named checks on a started program. Handlers that are free functions are
// compared by address; the icon, the pop-up and the help entries are checked by what they yield.
TEST_F(CompositionTest, EveryReplaceableHandlerIsTheProgramsOwn) {
    start();
    const GKT_DocServices& services = doc().services();
    struct Hook {
        const char* name;
        // A function rather than a value, so that checks with steps of their own, such as clearing
        // the message boxes, run in their turn in the loop and not while the table is built.
        std::function<bool()> installed;
    };
    const Hook hooks[] = {
        {"document: Grid Settings dialog", [&] { return holds(doc().grid_dialog, ShowGridSettingsDialog); }},
        {"document: Snap Settings dialog", [&] { return holds(doc().snap_dialog, ShowSnapSettingsDialog); }},
        {"document: Open Containing Folder", [&] { return holds(services.open_folder, OpenDocumentFolder); }},
        {"document: Open Files in Editor", [&] { return holds(services.open_in_editor, OpenDocumentFilesInEditor); }},
        {"entity manager: middle button (no snap marker while panning)",
         [&] { return holds(services.middle_button_down, IsMiddleButtonDown); }},
        {"entity manager: hover request", [&] { return holds(services.hover_request, RequestHover); }},
        {"document: the framework's report in an Info Viewer",
         [&] { return holds(services.write_info_report, WriteUnitSystemsSummary); }},
        {"image tool: file chooser",
         [] { return holds(CMeasure_Image::GetDefaultFileChooser(), ChooseImageFile); }},
        {"update check: Install update now opens the page",
         [&] { return holds(app->update_checker().state().open_address, OpenWebAddress); }},
        {"menus and context menus: the program's resources",
         [&] { return QXMenu::GetResourceChain() == &app->resources(); }},
        {"window tabs: the model window's icon",
         [&] {
             // The tab bar is brought up to date first, then searched for the entry whose child is
             // this view's frame. Icons are compared by their pixels, so a copy of the frame's
             // icon passes. A bar without such an entry fails the check.
             auto* frame = dynamic_cast<CChildFrame*>(view().GetParentFrame());
             CMDITabBar* bar = host_frame().get_tabs_manager().bar();
             if (!frame || !bar) return false;
             host_frame().get_tabs_manager().Update();
             for (const auto& window : bar->tab_ctrl().windows())
                 if (window.child == frame) return window.icon.same_pixels(frame->tab_icon());
             return false;
         }},
        {"entities: context pop-ups by name (menu-text loader)",
         [] {
             // The block never enters a document: the menu resource and the pop-up's index are
             // asked of the bare object.
             CEnt_StressBlock block;
             return block.get_context_menu_id() == QV_IDR_CONTEXT_MENU && block.get_context_popup_index() == 0;
         }},
        {"dialogs: context help (WinHelp) goes to the main window's help",
         [&] {
             // Boxes from earlier checks are dropped so that front() is the one this request
             // raises. rfind with position 0 tests for a prefix, which leaves the page named
             // further on in the text open.
             boxes.clear();
             plat::win_help(plat::HID_BASE_RESOURCE + CDoModal::IDD_GRID, plat::HELP_CONTEXT);
             // No help is installed beside the test program.
             return !boxes.boxes().empty() && boxes.boxes().front().text.rfind("Help is not installed.", 0) == 0;
         }},
        {"help: the topic of each dialog id (the main frame's topic table)",
         [&] {
             // The framework's own Grid Settings dialog has the product's page.
             auto* shell = dynamic_cast<GKT_MainFrame*>(app->main_window());
             // The doubled backslash is one character in the string, so the expected topic is
             // quarvel_model\grid.htm.
             return shell && shell->help_topic(CDoModal::IDD_GRID) == "quarvel_model\\grid.htm";
         }},
    };
    // EXPECT lets the loop go on after a failure, so one run names each handler that is not
    // installed.
    for (const Hook& hook : hooks) EXPECT_TRUE(hook.installed()) << hook.name;

    // Installed by the toolkit's shell (plat::run_app), which this test
    // replaces by fakes: the app_composition display test checks them on the
    // real toolkit. They are the toolkit, message box, dialog runner, common
    // dialogs, print dialog, user-interface poster, clipboard, mouse buttons
    // and key states.
    //
    // Installed by subsystems still to come; until then the controls that
    // need them stay disabled:
    // - colour chooser of the grid dialog (the colour dialog of the controls)
    // - text editor of Open Files in Editor (nothing sets it yet)
}

// What main() composes: the model's classes and the dialogs the libraries
// above the shell provide. Each entry is installed, or awaits the library
// that brings it while its commands stay greyed.
TEST_F(CompositionTest, EveryProviderIsInstalledOrAwaited) {
    // First compares a table of providers with what is expected of each, then sends the commands
    // of some of them through the main window's routing to see that their dialogs open.
    start();
    const CQuarvelDialogs& d = app->dialogs();
    struct Entry {
        const char* name;
        bool installed;
        // The comparison works in both directions: a row set to false would mark a provider as
        // awaited, and would fail as soon as that provider is installed, which forces the row to
        // be updated.
        bool expected;
    };
    const plat::View* view = doc().GetViews().at(0);
    const GKT_PrintSettings& print_settings = app->get_print_settings();
    // Unlike the handlers' table, these values are taken while the table is built, so they show
    // the state right after the start. For the dialogs, bool() tells that some function is set,
    // not which one. The e-mail row compares the menu item with the launcher's own answer, so it
    // holds with and without xdg-email.
    const Entry entries[] = {
        {"model document: the model's own", dynamic_cast<CQuarvelDoc*>(&doc()) != nullptr, true},
        {"model view: the model's own", dynamic_cast<const CQuarvelView*>(view) != nullptr, true},
        {"model window: the stage tabs' child frame", dynamic_cast<const CChildFrame*>(view->GetParentFrame()) != nullptr,
         true},
        {"services: Preferences", bool(d.services.preferences), true},
        {"services: seismic loading", bool(d.services.seismic_loading), true},
        {"services: search area (its command comes with the model view)", bool(d.services.search_area), true},
        {"services: Display Options", bool(d.services.display_options), true},
        {"services: Arc Options and Circle Options", bool(d.services.arc_options), true},
        {"services: Send by E-Mail, offered when xdg-email is on the PATH",
         host().update_menu_item(QV_CMD_SEND_MAIL).enabled() == CMailSender().IsMapiAvailable(), true},
        {"properties: the Assign roll-up", bool(d.properties.assign), true},
        {"properties: the Properties Import dialog", bool(d.properties.properties_import), true},
        {"properties: Define Materials", bool(d.properties.define_materials), true},
        {"properties: Define Hydraulic for piezometric lines and grids", bool(d.properties.define_hydraulic), true},
        {"properties: Define Hydraulic for finite-element groundwater", bool(d.properties.define_fe_hydraulic), true},
        {"properties: Define Liners", bool(d.properties.define_liners), true},
        {"properties: Define Composite", bool(d.properties.define_composites), true},
        {"properties: Define Joints", bool(d.properties.define_joints), true},
        {"properties: Define Structural Interface", bool(d.properties.define_structurals), true},
        {"properties: Define Bolts", bool(d.properties.define_bolts), true},
        {"properties: Add Liner Moment", bool(d.properties.add_liner_moment), true},
        {"properties: Add Liner Hinge", bool(d.properties.add_liner_hinge), true},
        {"properties: Add Liner", bool(d.properties.add_liner), true},
        {"properties: Add Bolt", bool(d.properties.add_bolt), true},
        {"properties: Add Bolt Pattern", bool(d.properties.add_bolt_pattern), true},
        {"properties: Add Structural Interface", bool(d.properties.add_structural_interface), true},
        {"properties: Add Joint", bool(d.properties.add_joint), true},
        {"importers: Kessa", bool(d.importers.kessa), true},
        {"importers: Vantle2D", bool(d.importers.vantle), true},
        // With the DXF Import Error dialog, which the exchange shows itself.
        {"importers: the DXF exchange", bool(d.importers.dxf), true},
        {"analysis: DXF Options", bool(d.analysis.dxf_options), true},
        {"analysis: Kessa Import Options", bool(d.analysis.kessa_import_options), true},
        {"analysis: Getting Started screen", bool(d.analysis.welcome), true},
        {"analysis: Mesh Setup", bool(d.analysis.mesh_setup), true},
        {"analysis: groundwater conditions", bool(d.analysis.groundwater_conditions), true},
        {"analysis: Show Coordinates", bool(d.analysis.show_coordinates), true},
        // Opened by the document (its callers come with the boundary commands).
        {"analysis: the large-coordinates warning", bool(d.analysis.large_coordinates), true},
        {"analysis: the coordinate table", bool(d.analysis.enter_coordinates), true},
        {"analysis: the reset-mesh question", bool(d.analysis.reset_mesh), true},
        {"analysis: Create External Boundary", bool(d.analysis.create_external), true},
        {"analysis: Default External", bool(d.analysis.default_external), true},
        {"analysis: Project Settings", bool(d.analysis.project_settings), true},
        {"analysis: Rename Stages", bool(d.analysis.rename_stages), true},
        {"analysis: Import Image Wizard", bool(d.analysis.image_wizard), true},
        {"analysis: the image point entry of Scale Image", bool(d.analysis.point_entry), true},
        {"analysis: Field Stress", bool(d.analysis.field_stress), true},
        {"analysis: Load Split", bool(d.analysis.load_split), true},
        // Asked by the Kessa import.
        {"analysis: the Loads Exist question", bool(d.analysis.loads_exist), true},
        {"analysis: the load dialog, add form", bool(d.analysis.add_load), true},
        {"analysis: the load dialog, edit form", bool(d.analysis.edit_load), true},
        {"analysis: Stretch Bolts", bool(d.analysis.stretch_bolts), true},
        {"analysis: Add Line Load", bool(d.analysis.add_line_load), true},
        {"analysis: Add Spring", bool(d.analysis.add_spring), true},
        {"analysis: Nodal Displacement", bool(d.analysis.nodal_displacement), true},
        {"analysis: Reset All Displacements", bool(d.analysis.reset_displacements), true},
        {"analysis: Selection Filter", bool(d.analysis.selection_filter), true},
        {"analysis: Convert To", bool(d.analysis.convert_to), true},
        {"analysis: Linearly Varied Total Head", bool(d.analysis.linear_total_head), true},
        {"analysis: Assign Piezometric Line to Materials", bool(d.analysis.assign_piezo), true},
        // Its caller is the mapped meshing, which comes with the meshing commands.
        {"analysis: the mapped-meshing notice", bool(d.analysis.auto_map_mesh), true},
        {"Info Viewer template", app->info_viewer_template() != nullptr, true},
        {"commands: Info Viewer", host().update_menu_item(QV_CMD_INFO_VIEWER).enabled(), true},
        {"commands: Unit System Summary", host().update_menu_item(QV_CMD_UNIT_SYSTEM_SUMMARY).enabled(), true},
        {"reports: the model's analysis information", bool(d.reports.model_report), true},
        {"reports: the describer of the data tips", d.reports.describer != nullptr, true},
        {"the product's print settings", dynamic_cast<const CQuarvelPrintSettings*>(&print_settings) != nullptr,
         true},
        {"analysis: Page Setup", bool(d.analysis.page_setup), true},
        {"analysis: Define Header / Footer", bool(d.analysis.header_footer), true},
    };
    for (const Entry& e : entries) EXPECT_EQ(e.installed, e.expected) << e.name;

    // An installed dialog reaches the user from its command; an awaited
    // one's commands are greyed.
    ScriptedDialogRunner runner;
    // The pattern for the dialogs below: queue a script that raises a flag, check that the menu
    // item is enabled, send the command, then read the flag. The script has to be queued first
    // because the dialog runs and closes inside host().command().
    bool shown = false;
    runner.expect(CPreferencesDialog::IDD, [&shown](DialogDriver& dialog) {
        shown = true;
        dialog.click(plat::IDCANCEL);
    });
    // The menu state is checked apart from the command, so a failure tells a greyed item from a
    // command that opens nothing.
    EXPECT_TRUE(host().update_menu_item(QV_CMD_PREFERENCES).enabled());
    host().command(QV_CMD_PREFERENCES);
    EXPECT_TRUE(shown);
    bool page_setup_shown = false;
    runner.expect(CPageSetupDialog::IDD, [&page_setup_shown](DialogDriver& dialog) {
        page_setup_shown = true;
        // Page Setup is left with OK while the other scripts of this test cancel, so its accepting
        // path runs here too.
        dialog.click(plat::IDOK);
    });
    EXPECT_TRUE(host().update_menu_item(plat::ID_FILE_PAGE_SETUP).enabled());
    host().command(plat::ID_FILE_PAGE_SETUP);
    EXPECT_TRUE(page_setup_shown);
    EXPECT_TRUE(host().update_menu_item(QV_CMD_SEISMIC_LOADING).enabled());
    // While a boundary is drawn, Circle (and Arc after the first vertex)
    // open their dialogs.
    host().command(QV_CMD_ADD_EXCAVATION);
    // Drawing has begun but no vertex is set yet, which is enough for Circle; its dialog opens
    // through the same routing as a menu command.
    EXPECT_TRUE(host().update_menu_item(QV_CMD_DRAW_CIRCLE).enabled());
    bool circle_shown = false;
    runner.expect(CCircleOptionsDialog::IDD, [&circle_shown](DialogDriver& dialog) {
        circle_shown = true;
        dialog.click(plat::IDCANCEL);
    });
    host().command(QV_CMD_DRAW_CIRCLE);
    EXPECT_TRUE(circle_shown);
    host().command(QV_CMD_ADD_EXCAVATION);
    // Export DXF waits for something to write.
    EXPECT_TRUE(host().update_menu_item(QV_CMD_IMPORT_DXF).enabled());
    EXPECT_FALSE(host().update_menu_item(QV_CMD_EXPORT_DXF).enabled());
    bool joints_shown = false;
    runner.expect(CJointPropertiesDialog::IDD, [&joints_shown](DialogDriver& dialog) {
        joints_shown = true;
        dialog.click(plat::IDCANCEL);
    });
    EXPECT_TRUE(host().update_menu_item(QV_CMD_DEFINE_JOINTS).enabled());
    host().command(QV_CMD_DEFINE_JOINTS);
    EXPECT_TRUE(joints_shown);
    bool materials_shown = false;
    runner.expect(CMaterialPropertiesDialog::IDD, [&materials_shown](DialogDriver& dialog) {
        materials_shown = true;
        dialog.click(plat::IDCANCEL);
    });
    EXPECT_TRUE(host().update_menu_item(QV_CMD_DEFINE_MATERIALS).enabled());
    host().command(QV_CMD_DEFINE_MATERIALS);
    EXPECT_TRUE(materials_shown);
    bool bolts_shown = false;
    runner.expect(CBoltPropertiesDialog::IDD, [&bolts_shown](DialogDriver& dialog) {
        bolts_shown = true;
        dialog.click(plat::IDCANCEL);
    });
    EXPECT_TRUE(host().update_menu_item(QV_CMD_DEFINE_BOLTS).enabled());
    host().command(QV_CMD_DEFINE_BOLTS);
    EXPECT_TRUE(bolts_shown);
    bool hydraulic_shown = false;
    runner.expect(CHydraulicPropertiesDialog::IDD, [&hydraulic_shown](DialogDriver& dialog) {
        hydraulic_shown = true;
        dialog.click(plat::IDCANCEL);
    });
    EXPECT_TRUE(host().update_menu_item(QV_CMD_DEFINE_HYDRAULIC).enabled());
    host().command(QV_CMD_DEFINE_HYDRAULIC);
    EXPECT_TRUE(hydraulic_shown);
    EXPECT_TRUE(host().update_menu_item(QV_CMD_DISPLAY_OPTIONS).enabled());
    host().command(QV_CMD_DISPLAY_OPTIONS);
    // Display Options is a roll-up and not a modal dialog, so no script is queued. It is found
    // through the main frame by its kind, and the cast confirms its class.
    auto* options = dynamic_cast<CDisplayOptionsWindow*>(host_frame().rollup(RollupKind::display_options));
    ASSERT_NE(options, nullptr) << "Display Options opens";
    // Unlike the dialogs, which their scripts close, the roll-up stays open after its command and
    // is closed here before the next checks.
    host_frame().CloseRollups();
    // Assign Properties waits for the material regions.
    for (const unsigned id : {QV_CMD_ASSIGN_PROPERTIES, QV_CMD_SET_GROUNDWATER_CONDITIONS, QV_CMD_DEFINE_SEARCH_AREA,
                              QV_CMD_LINEAR_TOTAL_HEAD})
        EXPECT_FALSE(host().update_menu_item(id).enabled()) << id;
    // The liner, composite and structural interface tables each open their dialog.
    const std::pair<unsigned, int> liner_tables[] = {
        {QV_CMD_DEFINE_LINERS, CLinerPropertiesDialog::IDD},
        {QV_CMD_DEFINE_COMPOSITE, CCompositePropertiesDialog::IDD},
        {QV_CMD_DEFINE_STRUCTURAL_INTERFACE, CStructuralInterfacePropertiesDialog::IDD}};
    for (const auto& [id, idd] : liner_tables) {
        // This flag hides the outer one of the same name. A fresh false in each pass keeps the
        // success of one table from covering up a dialog that did not open for the next.
        bool shown = false;
        runner.expect(idd, [&shown](DialogDriver& dialog) {
            shown = true;
            dialog.click(plat::IDCANCEL);
        });
        EXPECT_TRUE(host().update_menu_item(id).enabled()) << id;
        host().command(id);
        EXPECT_TRUE(shown) << id;
    }
    // Field Stress always; Load Split only with more than the one stage of a new model.
    EXPECT_TRUE(host().update_menu_item(QV_CMD_FIELD_STRESS).enabled());
    EXPECT_FALSE(host().update_menu_item(QV_CMD_LOAD_SPLIT).enabled());
    // The right-click edit of distributed loads opens the load dialog.
    EXPECT_TRUE(host().update_menu_item(QV_CMD_EDIT_LOADS_HERE).enabled());
    // Reset All Displacements on any model; Add Spring, Set Displacement and
    // Stretch Bolts, installed too, wait for a mesh and for bolts.
    EXPECT_TRUE(host().update_menu_item(QV_CMD_RESET_DISPLACEMENTS).enabled());
    for (const unsigned id : {QV_CMD_ADD_LINE_LOAD, QV_CMD_ADD_SPRING, QV_CMD_STRETCH_BOLTS, QV_CMD_SET_DISPLACEMENT})
        EXPECT_FALSE(host().update_menu_item(id).enabled()) << id;
    // The object menus' items that open the load and property dialogs or,
    // for materials once there are regions, the Assign Properties roll-up.
    for (const unsigned id : {QV_CMD_ADD_TRIANGULAR_LOAD, QV_CMD_BOLT_PROPERTIES_HERE,
                              QV_CMD_MORE_MATERIAL_PROPERTIES})
        EXPECT_FALSE(host().update_menu_item(id).enabled()) << id;
}

// On a meshed model with finite-element groundwater, where each could run,
// the tools with their dialogs or roll-ups are offered.
TEST_F(CompositionTest, ToolsWithTheirDialogsAreOfferedWhereTheyCouldRun) {
    // Builds the smallest model on which these tools apply: a rectangular external boundary,
    // finite-element groundwater and a mesh. Commands that are greyed on a new model, such as
    // Assign Properties, must then be offered, and the Add dialogs must open.
    start();
    auto& model = dynamic_cast<CQuarvelDoc&>(doc());
    // The groundwater method is set straight in the project settings, before meshing, so no
    // Project Settings dialog needs a script.
    model.GetSettings()->groundwater().method = CGroundwaterSettings::kFiniteElement;
    // A low target keeps the mesh small and the test quick; the tools need a mesh, not a fine one.
    model.GetSettings()->model_data().approximate_element_count = 100;
    CPointList box;
    // The corners run round a rectangle of 60 by 40 units that lies inside the 80 by 57.6 units of
    // the view. The first corner is not repeated at the end.
    for (const DPoint& p : {DPoint{10, 10}, DPoint{70, 10}, DPoint{70, 50}, DPoint{10, 50}}) box.append(p);
    auto external = std::make_unique<CBound_External>();
    external->set_vertex_list(box);
    // release() gives the boundary up to the manager, so external is empty from here on and must
    // not be used again.
    manager().add_entity(external.release(), false);
    // The boundary was put in directly and not by a command, so the test marks the change of
    // geometry itself before committing the edit.
    model.GetChangeFlags().MarkGeometryEdited();
    ASSERT_TRUE(model.CommitEdit("Add External Boundary"));
    host().command(QV_CMD_DISCRETIZE_AND_MESH);
    // The checks below depend on the mesh; without one they would fail in a row and hide the
    // cause, so the test stops here.
    ASSERT_NE(model.GetStageMesh(), nullptr);

    // Every tool is offered.
    for (const unsigned id : {QV_CMD_SET_GROUNDWATER_CONDITIONS, QV_CMD_LINEAR_TOTAL_HEAD,
                              QV_CMD_SHOW_GROUNDWATER_CONDITIONS, QV_CMD_ADD_DISCHARGE_SECTION,
                              QV_CMD_INCREASE_DISCRETIZATION_DENSITY, QV_CMD_INCREASE_ELEMENT_DENSITY,
                              QV_CMD_CONVERT_BOUNDARY, QV_CMD_SHOW_COORDINATES, QV_CMD_ADD_BOLT_PATTERN,
                              QV_CMD_ADD_BOLT, QV_CMD_ADD_JOINT, QV_CMD_ADD_STRUCTURAL_INTERFACE,
                              QV_CMD_ADD_UNIFORM_LOAD, QV_CMD_ADD_TRIANGULAR_LOAD, QV_CMD_ADD_PONDED_WATER_LOAD,
                              QV_CMD_ADD_LINE_LOAD})
        EXPECT_TRUE(host().update_menu_item(id).enabled()) << id;
    // Assign Properties and the object menus' "More Properties" open the
    // Assign roll-up.
    for (const unsigned id : {QV_CMD_ASSIGN_PROPERTIES, QV_CMD_MORE_MATERIAL_PROPERTIES, QV_CMD_MORE_BOLT_PROPERTIES,
                              QV_CMD_MORE_LINER_PROPERTIES, QV_CMD_MORE_COMPOSITE_PROPERTIES,
                              QV_CMD_MORE_JOINT_PROPERTIES, QV_CMD_MORE_STRUCTURAL_PROPERTIES})
        EXPECT_TRUE(host().update_menu_item(id).enabled()) << id;
    ScriptedDialogRunner rollups;
    host().command(QV_CMD_ASSIGN_PROPERTIES);
    // The cast gives null both when no roll-up is open and when another class of window answers
    // for this kind, so one check covers both.
    EXPECT_NE(dynamic_cast<CAssignRollup*>(host_frame().rollup(RollupKind::assign)), nullptr);
    host().command(QV_CMD_ASSIGN_PROPERTIES);
    EXPECT_EQ(host_frame().rollup(RollupKind::assign), nullptr) << "the second closes it";
    // The Add dialogs open from their commands; Cancel starts no mode.
    for (const auto& [command, idd] : {std::pair{QV_CMD_ADD_BOLT, int(CAddBoltDialog::IDD)},
                                       std::pair{QV_CMD_ADD_BOLT_PATTERN, int(CAddBoltPatternDialog::IDD)},
                                       std::pair{QV_CMD_ADD_UNIFORM_LOAD, int(CAddEditLoadDialog::IDD)},
                                       std::pair{QV_CMD_ADD_PONDED_WATER_LOAD, int(CAddEditLoadDialog::IDD)},
                                       std::pair{QV_CMD_ADD_TRIANGULAR_LOAD, int(CAddEditLoadDialog::IDD)},
                                       std::pair{QV_CMD_ADD_LINE_LOAD, int(CAddLineLoadDialog::IDD)}}) {
        // A new runner for each command, so that the count of pending scripts below speaks for
        // this command alone.
        ScriptedDialogRunner runner;
        runner.expect(idd, [](DialogDriver& dialog) { dialog.click(plat::IDCANCEL); });
        host().command(command);
        // Zero means that the dialog with this id opened and took the script. The uniform, ponded
        // water and triangular commands share one id, so this does not tell their forms apart.
        EXPECT_EQ(runner.pending_scripts(), 0u) << command;
        // Mode 0 is the state without an interactive mode; a cancelled dialog must not leave the
        // view waiting for clicks.
        EXPECT_EQ(model.mode, 0) << command;
    }
    // The boundary and the mesh were made for the test, so the flag is cleared and the program's
    // end finds no unsaved work to deal with.
    model.SetModifiedFlag(false);
}

TEST_F(CompositionTest, TheInfoViewersCoordinatesSettingIsReadAtStart) {
    start();
    // The store holds no such setting yet, so this is the default and differs from the value
    // written next.
    EXPECT_EQ(host_frame().infoviewer_coordinates(), kInfoCoordinatesAll);
    int none = kInfoCoordinatesNone;
    // The value goes straight into the store and not through the running main frame. Finding it in
    // the new frame after the restart therefore shows that the start reads it.
    ASSERT_TRUE(ExchangeInfoViewerCoordinatesSetting(store, app->get_registry_key(GKT_KEY_PREFERENCES), true, none));
    restart();
    EXPECT_EQ(host_frame().infoviewer_coordinates(), kInfoCoordinatesNone);
}

TEST_F(CompositionTest, GridAndSnapSettingsOpenFromTheMenuAndChangeTheDrawingAids) {
    start();
    ScriptedDialogRunner runner;
    // The two spacings differ, so a dialog that swapped the axes or used one value for both would
    // be noticed.
    runner.expect(CDoModal::IDD_GRID, [](DialogDriver& d) {
        d.type(kGridSpacingX, "2.5");
        d.type(kGridSpacingY, "4");
        d.click(plat::IDOK);
    });
    // The dialog is worked and closed inside this call, so the new spacing can be read from the
    // entity manager on the next lines.
    host().command(GKT_CMD_GRID_SETTINGS);
    double x = 0, y = 0;
    manager().get_grid_spacing(x, y);
    EXPECT_DOUBLE_EQ(x, 2.5);
    EXPECT_DOUBLE_EQ(y, 4.0);

    // The test expects the opposite of the present value and not a fixed one, so it does not
    // depend on whether snap is on by default.
    const bool snap = manager().get_option(kOptionSnap);
    runner.expect(CDoModal::IDD_SNAP, [](DialogDriver& d) {
        d.click(kSnapCheck);
        d.click(plat::IDOK);
    });
    host().command(GKT_CMD_SNAP_SETTINGS);
    EXPECT_NE(manager().get_option(kOptionSnap), snap);
    // Both scripts share this runner, so zero means that the grid dialog and the snap dialog each
    // came up.
    EXPECT_EQ(runner.pending_scripts(), 0u);
}

TEST_F(CompositionTest, FunctionKeysToggleSnapOrthoObjectSnapAndGrid) {
    start();
    struct Case {
        const char* name;
        int key;
        // Reads the drawing aid from the entity manager at each call, so the same function serves
        // before and after a key press.
        std::function<bool()> state;
    };
    // The codes of the function keys are consecutive, so F9 is VK_F1 + 8 and F3 is VK_F1 + 2. The
    // grid row compares a code instead of reading an option: any code other than kGridShown counts
    // as off.
    const Case cases[] = {
        {"F9 snap", plat::VK_F1 + 8, [&] { return manager().get_option(kOptionSnap); }},
        {"F8 ortho", plat::VK_F1 + 7, [&] { return manager().get_option(kOptionOrtho); }},
        {"F3 object snap", plat::VK_F1 + 2, [&] { return manager().get_option(kOptionTracking); }},
        {"F7 grid", plat::VK_F1 + 6, [&] { return manager().grid_code() == kGridShown; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool before = c.state();
        // The main window must report the key as handled; a change of state alone would not show
        // that.
        EXPECT_TRUE(host().key({c.key, true}));
        EXPECT_NE(c.state(), before);
        // The second press proves that the key toggles instead of just switching on, and puts the
        // aid back before the next case.
        host().key({c.key, true});
        EXPECT_EQ(c.state(), before);
    }
}

TEST_F(CompositionTest, TheImageToolPlacesThePictureTheUserChose) {
    start();
    const fs::path plan = fs::path(QUARVEL_TEST_DATA) / "plan.bmp";
    // The answer is queued before the tool starts, because the file dialog is asked for during the
    // steps that follow and nobody is there to answer it.
    dialogs.answer_files({plan});
    host().command(GKT_CMD_TOOL_LOAD_IMAGE);
    FakeWindowHost* window = dynamic_cast<FakeWindowHost*>(view().host());
    ASSERT_NE(window, nullptr);
    // The flags name the buttons held at that moment: the left button on the press, none once it
    // is released.
    window->send_mouse({plat::MouseInput::Kind::left_down, {40, 30}, plat::MK_LBUTTON});
    window->send_mouse({plat::MouseInput::Kind::left_up, {40, 30}, 0});

    // One request exactly: the press and the release together must not ask for the file twice.
    ASSERT_EQ(dialogs.file_requests().size(), 1u);
    // The prefix ends at the first bar, so it fixes the label and the listed extensions of the
    // first filter and leaves the rest of the string open.
    EXPECT_EQ(dialogs.file_requests()[0].filter.rfind("Image Files (*.bmp,*.jpg,*.gif)|", 0), 0u);
    // The picture placed, not the model's own hidden trace image.
    const CMeasure_Image* trace = dynamic_cast<CQuarvelDoc&>(doc()).GetTraceImage();
    // The model may hold its trace image in the same list, so that one is skipped by address. If
    // no other picture is found this stays null and the assertion after the loop stops the test.
    const CMeasure_Image* image = nullptr;
    for (const CEntity* e : manager().entities())
        if (const auto* found = dynamic_cast<const CMeasure_Image*>(e); found && found != trace) image = found;
    ASSERT_NE(image, nullptr);
    ASSERT_NE(image->GetBitmap(), nullptr);
    // The picture file measures 32 by 16 pixels; the corner positions below are worked out from
    // these two numbers.
    EXPECT_EQ(image->GetBitmap()->width(), 32);
    EXPECT_EQ(image->GetBitmap()->height(), 16);
    // Its corners lie one picture size apart on screen, from the click.
    const GKT_ViewMapper& mapper = *view().get_mapper();
    // The click gives the first corner at (40, 30). Adding the picture's size gives 40 + 32 = 72
    // and 30 + 16 = 46 for the second, so one pixel of the picture covers one pixel of the screen.
    EXPECT_EQ(mapper.world_to_device(image->GetFirstPoint()), (plat::Point{40, 30}));
    EXPECT_EQ(mapper.world_to_device(image->GetSecondPoint()), (plat::Point{72, 46}));
    // The tool ends after one picture, and no message box came up on the way.
    EXPECT_TRUE(doc().is_idle());
    EXPECT_TRUE(box_texts().empty());

    // Cancelling the file dialog places nothing.
    const std::size_t count = manager().entities().size();
    dialogs.cancel_next_file();
    host().command(GKT_CMD_TOOL_LOAD_IMAGE);
    // A press at a new place after the cancelled dialog would place a picture if the tool were
    // still waiting for one; the unchanged count shows that it is not.
    window->send_mouse({plat::MouseInput::Kind::left_down, {90, 60}, plat::MK_LBUTTON});
    EXPECT_EQ(manager().entities().size(), count);
    EXPECT_TRUE(doc().is_idle());
}

TEST_F(CompositionTest, TheLabelStyleOfAViewSurvivesARestart) {
    start();
    // Every value differs from the zeros that the variables below start with, so a style that was
    // not restored cannot pass for the expected one.
    view().get_mapper()->set_label_style(5, plat::rgb(200, 0, 0), plat::rgb(0, 0, 64), 1);
    restart();
    int decimals = 0, transparent = 0;
    plat::Colour text = 0, background = 0;
    // view() is looked up again here: the mapper that was given the style went away with the first
    // application.
    view().get_mapper()->get_label_style(decimals, text, background, transparent);
    EXPECT_EQ(decimals, 5);
    EXPECT_EQ(text, plat::rgb(200, 0, 0));
    EXPECT_EQ(background, plat::rgb(0, 0, 64));
    EXPECT_EQ(transparent, 1);
}

TEST_F(CompositionTest, ARightClickOnTheStressBlockShowsItsPopUp) {
    start();
    auto made = std::make_unique<CEnt_StressBlock>();
    made->SetConstant(2.0, 1.0, 30.0);
    // The plain pointer is kept for asking the block's rectangle later, since release() on the
    // next line empties made. It stays good while the manager holds the block.
    CEnt_StressBlock* block = made.get();
    manager().add_entity(made.release(), true);
    const GKT_ViewMapper& mapper = *view().get_mapper();
    // The rectangle of the symbol is worked out from the width of the view, so a view without a
    // size would make the point below meaningless.
    ASSERT_GT(mapper.get_device_size().cx, 0);
    const plat::Rect rect = block->GetStressRect(96, 96, mapper.get_device_size().cx, {0, 0});
    // The middle of the rectangle lies well away from its edges, so rounding in the division
    // cannot move the point off the symbol.
    const plat::Point inside{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};

    FakeWindowHost* window = dynamic_cast<FakeWindowHost*>(view().host());
    ASSERT_NE(window, nullptr);
    // The handler takes screen coordinates, as a context menu message carries them, so the point
    // in the view is converted first.
    view().on_context_menu(view().ClientToScreen(inside));
    // Asserted before the list is indexed; the same goes for the item count below, which must be
    // above zero before the first item is read.
    ASSERT_EQ(window->shown_menus().size(), 1u);
    const plat::Menu& popup = window->shown_menus()[0].menu;
    ASSERT_GT(popup.item_count(), 0);
    // The command of the first item identifies the pop-up as the stress block's own.
    EXPECT_EQ(popup.item_at(0)->id, QV_CMD_STRESS_BLOCK);

    // Elsewhere in the view the symbol is not picked: the view's default
    // pop-up shows.
    view().on_context_menu(view().ClientToScreen({rect.left - 40, rect.bottom + 40}));
    // The fake window keeps the menus it has shown, so the second right click is at index 1.
    ASSERT_EQ(window->shown_menus().size(), 2u);
    // Leaving out the stress block's command would also be true of an empty menu, so the next line
    // asks for Zoom All as well.
    EXPECT_EQ(window->shown_menus()[1].menu.find_command(QV_CMD_STRESS_BLOCK), nullptr);
    EXPECT_NE(window->shown_menus()[1].menu.find_command(QV_CMD_ZOOM_ALL), nullptr);
}

TEST_F(CompositionTest, OpeningAFileReplacesTheUntouchedStartDocument) {
    start();
    ASSERT_EQ(app->model_template()->GetDocuments().size(), 1u);
    const fs::path saved = folder / "saved.fea";
    // Saving is used here to get a valid project file. The start document is not marked as
    // modified, so it still counts as untouched when the file is opened.
    ASSERT_TRUE(doc().OnSaveDocument(saved));
    ASSERT_NE(app->OpenDocumentFile(saved), nullptr);
    const std::vector<plat::Document*> documents = app->model_template()->GetDocuments();
    // Still one document, now with the path of the file: the start document gave way to it instead
    // of staying beside it.
    ASSERT_EQ(documents.size(), 1u);
    EXPECT_EQ(documents[0]->GetPathName(), saved);

    // A document with the user's work in it stays.
    app->OnFileNew();
    ASSERT_EQ(app->model_template()->GetDocuments().size(), 2u);
    // The template lists a new document last, so back() is the one just made.
    plat::Document* touched = app->model_template()->GetDocuments().back();
    // The flag alone stands for the user's work; no entity needs to be drawn for it.
    touched->SetModifiedFlag(true);
    const fs::path other = folder / "other.fea";
    // doc() is the first document, the one opened from saved.fea. It only supplies the content of
    // the second file, while the touched document is not saved.
    ASSERT_TRUE(doc().OnSaveDocument(other));
    ASSERT_NE(app->OpenDocumentFile(other), nullptr);
    // Two documents were open and one was added, so neither of them was replaced.
    EXPECT_EQ(app->model_template()->GetDocuments().size(), 3u);
    // Cleared so that the program's end finds no unsaved document and has no question to ask.
    touched->SetModifiedFlag(false);
}

TEST_F(CompositionTest, UndoWhileAToolIsDrawnKeepsTheToolDrawing) {
    start();
    FakeWindowHost* window = dynamic_cast<FakeWindowHost*>(view().host());
    ASSERT_NE(window, nullptr);
    // A full click at a point of the view: press and release at the same place, so it is not taken
    // for a drag.
    const auto click = [&](plat::Point p) {
        window->send_mouse({plat::MouseInput::Kind::left_down, p, plat::MK_LBUTTON});
        window->send_mouse({plat::MouseInput::Kind::left_up, p, 0});
    };
    // Counts the measured lines among the entities; each comparison adds 1 or 0. The model's other
    // entities do not matter.
    const auto lines = [&] {
        int n = 0;
        for (const CEntity* e : manager().entities()) n += dynamic_cast<const CMeasure_Line*>(e) != nullptr;
        return n;
    };
    // The tool may still be active after a line is finished, so the command is sent only when the
    // document is idle. The steps below thus work whether the tool ends after a line or goes on.
    const auto line_tool = [&] {
        if (doc().is_idle()) host().command(GKT_CMD_TOOL_LINE);
    };
    line_tool();
    click({10, 10});
    click({60, 10});
    line_tool();
    click({10, 30});
    click({60, 30});
    ASSERT_EQ(lines(), 2);
    // A third line is begun, and Ctrl+Z takes back the second.
    line_tool();
    // Only the first point of the third line is set, so the undo arrives in the middle of drawing.
    click({10, 50});
    // The key goes through the main window with the Control modifier, so the program's accelerator
    // table turns it into the undo command.
    host().key({'Z', true}, plat::AccelEntry::FCONTROL);
    // Two finished lines become one: the undo took back a completed line and not just the point of
    // the line being drawn.
    EXPECT_EQ(lines(), 1);
    // The state machine must still be in the line tool's state; an undo that ended the tool would
    // leave the clicks below without effect.
    EXPECT_EQ(doc().get_state_machine()->current_state(), GKT_S_ADD_TOOLS_LINE);
    click({10, 80});
    click({80, 80});
    EXPECT_EQ(lines(), 2) << "the tool draws again after the undo";
}

TEST_F(CompositionTest, TheSnapMarkerStaysHiddenWhileTheMiddleButtonPans) {
    start();
    GKT_ViewMapper& mapper = *view().get_mapper();
    manager().set_snap_marker(mapper.device_to_world(50, 50), &view(), 1);
    // The query below reads this variable by reference, so the test presses and releases the
    // button by assigning to it, without installing another query.
    unsigned buttons = 0;
    // The query is shared by the whole process, so the previous one is kept and put back at the
    // end.
    plat::MouseButtonQuery previous = plat::set_mouse_button_query([&buttons] { return buttons; });
    // Each call draws the marker into a new recording context, so the counts of two calls do not
    // add up.
    const auto drawn_lines = [&] {
        RecordingDc dc;
        manager().draw_snap_marker(dc, &mapper);
        return dc.find("LineTo").size();
    };
    // A cross has two strokes, each ended by one LineTo. This count also proves that a marker is
    // there to be hidden.
    EXPECT_EQ(drawn_lines(), 2u) << "the cross of the marker";
    buttons = plat::MK_MBUTTON;
    EXPECT_EQ(drawn_lines(), 0u);
    // The installed query refers to a local variable of this test and must not outlive it. The
    // checks above are EXPECT and not ASSERT, so a failure there still reaches this line.
    plat::set_mouse_button_query(std::move(previous));
}

// F10 starts the model's own Pan: its prompt, a left drag that moves the
// drawing by the drag, Enter to end it.
TEST_F(CompositionTest, F10PansTheModelViewUntilEnter) {
    using Kind = plat::MouseInput::Kind;
    start();
    auto& model = dynamic_cast<CQuarvelDoc&>(doc());
    EXPECT_TRUE(host().key({plat::VK_F1 + 9, true}));
    // The document keeps its mode as a plain integer, so the enumerator is converted for the
    // comparison.
    EXPECT_EQ(model.mode, static_cast<int>(InteractiveMode::Pan));
    // The prompt is read from the control in the main window's prompt bar, where the user would
    // see it, and not from the document.
    const auto* label = host().dialog_bar(QV_IDD_PROMPT_BAR)->control(QV_IDC_PROMPT_LABEL);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, "Pan with mouse (hold left mouse button down) [enter,esc=done]");

    FakeWindowHost* window = dynamic_cast<FakeWindowHost*>(view().host());
    ASSERT_NE(window, nullptr);
    // The world point under the cursor at the start of the drag. Panning must carry it along, so
    // the same point has to lie under the cursor at the end.
    const DPoint grabbed = view().get_mapper()->device_to_world(200, 200);
    window->send_mouse({Kind::left_down, {200, 200}, plat::MK_LBUTTON});
    // The move goes 60 pixels across and 30 down with the button held, which at a tenth of a unit
    // per pixel shifts the view by 6 and 3 units.
    window->send_mouse({Kind::move, {260, 230}, plat::MK_LBUTTON});
    window->send_mouse({Kind::left_up, {260, 230}, 0});
    const DPoint now = view().get_mapper()->device_to_world(260, 230);
    // Both points went through the conversion from pixels to world units in floating point, so
    // they are compared with a small tolerance and not for equality.
    EXPECT_NEAR(now.x, grabbed.x, 1e-9);
    EXPECT_NEAR(now.y, grabbed.y, 1e-9);

    view().on_key({plat::VK_RETURN, true, 1});
    // Enter brings the document back to mode 0, the same value that the Add dialogs leave when
    // they are cancelled.
    EXPECT_EQ(model.mode, 0);
}

TEST_F(CompositionTest, LaunchersOpenTheModelsFolderAndFilesInTheEditor) {
    start();
    EXPECT_FALSE(host().update_menu_item(GKT_CMD_OPEN_FOLDER).enabled()) << "nothing to open before a save";
    const fs::path model = folder / "model.fea";
    ASSERT_TRUE(doc().OnSaveDocument(model));
    // The path is set by a separate call after the file is written, because the folder and editor
    // commands work from the document's path.
    doc().SetPathName(model);
    // An empty file is enough: the list of files offers the groundwater input because it exists
    // beside the model, whatever it contains.
    std::fclose(std::fopen((folder / "model.kgw").c_str(), "w"));
    EXPECT_TRUE(host().update_menu_item(GKT_CMD_OPEN_FOLDER).enabled());

    std::vector<std::vector<std::string>> started;
    plat::ProcessStarter previous = plat::set_process_starter(
        [&started](const std::string& program, const std::vector<std::string>& args) {
            started.push_back({program});
            started.back().insert(started.back().end(), args.begin(), args.end());
            return true;
        });
    // Open Files in Editor needs an editor to be set. The setting is static and outlives this
    // test, so it is emptied again after the command.
    CProgramLauncher::SetTextEditor({"editor"});
    host().command(GKT_CMD_OPEN_FOLDER);
    ScriptedDialogRunner runner;
    // The list of files is shown under the id of the selection filter dialog. Its first check box
    // is 1100, so the groundwater input in the third row is 1102.
    runner.expect(CDoModal::IDD_SELECTION_FILTER, [](DialogDriver& d) {
        // The model's own file comes checked, then its drawing tools; the
        // groundwater input is added.
        d.click(kFirstListItem + 2);
        d.click(plat::IDOK);
    });
    host().command(GKT_CMD_OPEN_IN_EDITOR);
    CProgramLauncher::SetTextEditor({});
    plat::set_process_starter(std::move(previous));

    // The folder command comes first and hands over the folder, not the model file. The editor is
    // then started once for each chosen file, in the order of the list, and not once with both.
    const std::vector<std::vector<std::string>> expected = {
        {"xdg-open", folder.path().string()},
        {"editor", model.string()},
        {"editor", (folder / "model.kgw").string()},
    };
    EXPECT_EQ(started, expected);
}

// No help pages lie beside the test program: every road to them says so in
// one text that names the page as installed, never the folder the program
// runs from.
TEST_F(CompositionTest, HelpThatIsNotInstalledIsReportedInOneText) {
    start();
    ScriptedDialogRunner runner;
    // The script asks for help while the Grid Settings dialog is open and then cancels it, which
    // is what F1 in a dialog comes to.
    runner.expect(CDoModal::IDD_GRID, [](DialogDriver& d) {
        d.help();
        d.click(plat::IDCANCEL);
    });
    // Replaces the composed welcome provider with one that shows no dialog and answers that the
    // user asked for Getting Started. It is set after start(), so the start itself still runs with
    // the real screen.
    app->dialogs().analysis.welcome = [](const std::string&) {
        CAnalysisDialogs::WelcomeChoice choice;
        choice.getting_started = true;
        return choice;
    };
    struct Case {
        const char* what;
        std::function<void()> ask;
        const char* page;
    };
    // Three roads to help: from a dialog, from the menu and from the welcome screen. The first and
    // the last lead to the same start page, the tutorials to a page of their own.
    const Case cases[] = {
        {"F1 in a dialog", [&] { host().command(GKT_CMD_GRID_SETTINGS); }, "WebHelp/Quarvel.htm"},
        {"Help > Tutorials", [&] { host().command(QV_CMD_TUTORIALS); }, "WebHelp/Tutorials/Quarvel_Tutorials.htm"},
        {"Getting Started", [&] { app->ShowGettingStarted(); }, "WebHelp/Quarvel.htm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so that the single box expected below belongs to this road alone.
        boxes.clear();
        c.ask();
        const std::vector<std::string> texts = box_texts();
        // One box and no more: a road that reported the absent page at two levels would show the
        // user the message twice.
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0], "Help is not installed.\n\n\"" + std::string(c.page) + "\" is not in the program's folder.");
        // The comparison above already fixes the whole text. This line names the particular rule,
        // so a message that shows the program's own folder is recognised at once.
        EXPECT_EQ(texts[0].find(GetAppFolder()), std::string::npos);
    }
}

}  // namespace
