#include "app/main_frame.h"

#include <cmath>
#include <filesystem>
#include <system_error>
#include <utility>

#include "app/dialog_providers.h"
#include "app/model_interfaces.h"
#include "app/product_app.h"
#include "app/product_resources.h"
#include "app/quarvel_doc.h"
#include "framework/cad/controls/rollup_caption.h"
#include "framework/cad/controls/preferences_dialog.h"
#include "framework/cad/controls/qx_menu.h"
#include "framework/cad/shell/status_bar.h"
#include "framework/cad/shell/toolbar_manager.h"
#include "framework/cad/view/framework_ids.h"
#include "framework/cad/view/info_report_writer.h"
#include "framework/cad/view/view_cad.h"
#include "framework/core/product.h"
#include "framework/core/registry.h"
#include "framework/core/zip_archive.h"

namespace {

constexpr const char kXPMenuStyle[] = "XPMenuStyle";
constexpr const char kDxfArcDisc[] = "DxfArcDisc";
constexpr const char kDxfEpsilon[] = "DxfEpsilon";
// What Reset in Preferences forgets: the questions the user silenced and
// the Getting Started choice.
constexpr const char* const kSilencedQuestions[] = {"Ask Reset Mesh", "Warn Large Coordinates"};
constexpr const char kGettingStartedValue[] = "GettingStartedScreen";
// The DXF values the Preferences accept.
constexpr long kMaxDxfArcDiscretization = 10000;
constexpr double kMaxDxfEpsilon = 1e300;
constexpr int kXPStyle = 1;

// The toolbars whose images the model menu shows, and the default menu's.
const std::vector<unsigned> kModelMenuImages = {
    QV_IDR_MAINFRAME,        QV_IDR_BOUNDARIES_TOOLBAR, QV_IDR_MESH_TOOLBAR,        QV_IDR_GROUNDWATER_TOOLBAR,
    QV_IDR_ANALYSIS_TOOLBAR, QV_IDR_LOADING_TOOLBAR,    QV_IDR_SUPPORT_TOOLBAR,     QV_IDR_PROPERTIES_TOOLBAR,
    QV_IDR_VIEW_TOOLBAR,     QV_IDR_DRAWING_TOOLBAR,    QV_IDR_MENU_IMAGES,         GKT_IDR_MENU_IMAGES,
    GKT_IDR_UNDO_TOOLBAR,
};
const std::vector<unsigned> kDefaultMenuImages = {QV_IDR_MAINFRAME, QV_IDR_MENU_IMAGES};
constexpr const char kWebPopup[] = "Orvexa on the &Web";

// The drop-down buttons: (toolbar, command).
const std::pair<unsigned, unsigned> kDropdowns[] = {
    {QV_IDR_MESH_TOOLBAR, QV_CMD_MESH_SETUP},
    {QV_IDR_BOUNDARIES_TOOLBAR, QV_CMD_ADD_STRUCTURAL_INTERFACE},
    {QV_IDR_SUPPORT_TOOLBAR, QV_CMD_ADD_LINER},
    {QV_IDR_MAINFRAME, plat::ID_FILE_OPEN},
    {QV_IDR_LOADING_TOOLBAR, QV_CMD_ADD_UNIFORM_LOAD},
    {QV_IDR_LOADING_TOOLBAR, QV_CMD_DELETE_DISTRIBUTED_LOAD},
    {QV_IDR_BOUNDARIES_TOOLBAR, QV_CMD_MOVE_BOUNDARIES},
    {QV_IDR_GROUNDWATER_TOOLBAR, QV_CMD_ADD_DISCHARGE_SECTION},
    // The framework's eraser, on the product's drawing toolbar.
    {QV_IDR_DRAWING_TOOLBAR, GKT_CMD_TOOL_ERASER},
};

// The pop-up under each drop-down and the toolbars its images come from.
struct DropdownPopup {
    unsigned command;
    const char* popup;
    std::vector<unsigned> images;
};
const DropdownPopup kDropdownPopups[] = {
    {QV_CMD_ADD_STRUCTURAL_INTERFACE, "Structural", {QV_IDR_MENU_IMAGES}},
    {QV_CMD_MOVE_BOUNDARIES, "BoundaryExtras", {QV_IDR_MENU_IMAGES}},
    {QV_CMD_ADD_LINER, "Liner", {QV_IDR_MENU_IMAGES}},
    {QV_CMD_ADD_UNIFORM_LOAD, "AddTraction", {QV_IDR_LOADING_TOOLBAR, QV_IDR_MENU_IMAGES}},
    {QV_CMD_DELETE_DISTRIBUTED_LOAD, "DeleteTraction", {QV_IDR_LOADING_TOOLBAR, QV_IDR_MENU_IMAGES}},
    {QV_CMD_MESH_SETUP, "Mesh", {QV_IDR_MESH_TOOLBAR, QV_IDR_MENU_IMAGES}},
    {QV_CMD_ADD_DISCHARGE_SECTION, "DischargeSection", {}},
    {QV_CMD_DEFINE_MATERIALS, "MatProp", {}},
    {QV_CMD_DEFINE_BOLTS, "ExtendedProps", {}},
    {plat::ID_FILE_OPEN, "FileOpen", {}},
};

// A wheel turn is being handed on: a second one is not.
bool wheel_forwarding = false;

// The help pages lie in this folder below the help folder.
constexpr const char kHelpPageFolder[] = "quarvel_model\\";

// The help of a mode: its own page, or the page of the dialog (or other
// help id) that belongs to it.
struct ModeHelp {
    int first;
    int last;
    const char* page;
    unsigned via;
};
constexpr ModeHelp kModeHelp[] = {
    {1, 1, nullptr, 10069},
    {2, 2, nullptr, 10047},
    {3, 3, "delete_line_load.htm", 0},
    {4, 4, nullptr, 10023},
    {5, 5, "delete_springs.htm", 0},
    {10, 12, nullptr, 10027},
    {13, 13, nullptr, 10075},
    {14, 14, nullptr, 10001},
    {15, 15, nullptr, 10085},
    {16, 16, "delete_loads.htm", 0},
    {17, 17, nullptr, 10088},
    {18, 18, nullptr, 10084},
    {19, 19, nullptr, 10050},
    {20, 20, "delete_liner.htm", 0},
    {21, 21, nullptr, 10026},
    {22, 22, "reverse_liner_orientation.htm", 0},
    {23, 24, nullptr, 10026},
    {25, 27, nullptr, 10029},
    {28, 30, nullptr, 10079},
    {31, 31, "Structural_Interface_Overview.htm", 0},
    {34, 34, nullptr, 10002},
    {37, 37, "manual_mapped_meshing.htm", 0},
    {38, 38, "increase_mesh_density.htm", 0},
    {40, 40, nullptr, 10030},
    {42, 42, "advanced_discretization.htm", 0},
    {44, 44, nullptr, 10028},
    {45, 45, "add_vertices.htm", 0},
    {46, 46, "discharge_sections.htm", 0},
    {47, 47, nullptr, 10072},
    {48, 48, "add_excavation.htm", 0},
    {49, 49, "add_stage.htm", 0},
    {50, 50, nullptr, 10073},
    {51, 51, nullptr, 10078},
    {52, 52, "add_piezometric_line.htm", 0},
    {53, 53, "add_material.htm", 0},
    {54, 54, nullptr, 10011},
    {55, 55, "delete_boundaries.htm", 0},
    {56, 56, "delete_bolts.htm", 0},
    {57, 57, "delete_vertices.htm", 0},
    {58, 58, "discharge_sections.htm", 0},
    {59, 59, "move_boundaries.htm", 0},
    {60, 60, "move_bolt_ends.htm", 0},
    {61, 61, "move_vertices.htm", 0},
    {62, 62, "discharge_sections.htm", 0},
    {64, 64, "copy_boundary.htm", 0},
    {65, 65, "rotate_boundaries.htm", 0},
    {66, 66, "scale_boundaries.htm", 0},
    {67, 67, nullptr, 10068},
    {68, 68, nullptr, 10082},
    {69, 71, "applying_restraints.htm", 0},
    {72, 74, nullptr, 10019},
    {75, 78, nullptr, 10056},
    {79, 79, "pan.htm", 0},
    {82, 82, nullptr, 10096},
    {84, 84, nullptr, 22118},
};

// The pages of the dialogs by template id, and of the other help ids.
struct IdHelp {
    unsigned id;
    const char* page;
};
constexpr IdHelp kIdHelp[] = {
    {10001, "add_triangular_load.htm"},
    {10002, "custom_discretize.htm"},
    {10003, "define_joints.htm"},
    {10004, "display_options.htm"},
    {10006, "water_pressure_grid.htm"},
    {10007, "seismic_loading.htm"},
    {10008, "Define_Hydraulic_Properties.htm"},
    {10011, "add_external.htm"},
    {10013, "project_settings.htm"},
    {10014, "define_materials.htm"},
    {10015, "define_liners.htm"},
    {10016, "define_bolts.htm"},
    {10017, "field_stress.htm"},
    {10018, "default_external.htm"},
    {10019, "set_displacement.htm"},
    {10020, "add_liner_moment.htm"},
    {10022, "import_properties.htm"},
    {10023, "add_springs.htm"},
    {10024, "define_composite_liner.htm"},
    {10025, "mesh_quality.htm"},
    {10026, "assign_liners.htm"},
    {10027, "assign_bolts.htm"},
    {10028, "assign_materials.htm"},
    {10029, "assign_joints.htm"},
    {10030, "mesh_setup.htm"},
    {10032, "assign_composite_liners.htm"},
    {10033, "Staged_Material_Properties.htm"},
    {10034, "Staged_Material_Properties.htm"},
    {10035, "Staged_Material_Properties.htm"},
    {10036, "load_splitting.htm"},
    {10043, "reset_all_displacements.htm"},
    {10044, "selection_filter.htm"},
    {10045, "define_structural_interface.htm"},
    {10046, "General_Project_Settings.htm"},
    {10047, "add_line_load.htm"},
    {10050, "add_liner.htm"},
    {10054, "plain_strand_cable.htm"},
    {10055, "datum_dependent_properties.htm"},
    {10056, "set_boundary_conditions.htm"},
    {10058, "Define_Hydraulic_Properties_(Seepage_Analysis).htm"},
    {10060, "Define_Hydraulic_Properties_(Seepage_Analysis).htm"},
    {10061, "Staged_Material_Properties.htm"},
    {10062, "Import_Kessa_File.htm"},
    {10064, "Define_Hydraulic_Properties_(Seepage_Analysis).htm"},
    {10068, "edit_coordinates.htm"},
    {10069, "add_bolt_pattern.htm"},
    {10070, "drawing_arc_segments.htm"},
    {10071, "drawing_circles.htm"},
    {10072, "add_bolt.htm"},
    {10073, "add_joint.htm"},
    {10074, "Automatic_Mapped_Mesh.htm"},
    {10075, "Stretch_Bolts.htm"},
    {10078, "add_structural_interface.htm"},
    {10079, "assign_structural_interface.htm"},
    {10080, "set_displacement.htm"},
    {10082, "convert_boundary.htm"},
    {10084, "add_ponded_water_load.htm"},
    {10085, "add_uniform_load.htm"},
    {10086, "export_dxf.htm"},
    {10087, "import_dxf.htm"},
    {10088, "edit_loads.htm"},
    {10089, "Define_Hydraulic_Properties.htm"},
    {10090, "add_liner_hinge.htm"},
    {10092, "add_liner_moment.htm"},
    {10094, "SSR_Seaarch_Area.htm"},
    {10096, "Show_Coordinates.htm"},
    {16899, "import_dxf.htm"},
    {22015, "limits.htm"},
    {22017, "grid.htm"},
    {22018, "snap.htm"},
    {22118, "set_linear_varied_total_head.htm"},
};

// The page of a help id; null when it has none of the program's own.
const char* id_help_page(unsigned id) {
    for (const IdHelp& entry : kIdHelp)
        if (entry.id == id) return entry.page;
    return nullptr;
}

}  // namespace

CMainFrame::CMainFrame() {
    on_command(plat::IDCANCEL, [this] { OnCancelOperation(); });
    on_command(plat::IDOK, [this] { OnFinishOperation(); });
    on_command(QV_CMD_FINISH_OPERATION, [this] { OnFinishOperation(); });
    on_command(QV_CMD_PREFERENCES, [this] { OnPreferences(); });
    on_command(QV_CMD_COPY_FOLDER, [this] { OnCopyFolder(); });
    on_update(QV_CMD_PREFERENCES, [this](plat::CmdUI& ui) {
        const CQuarvelApp* app = quarvel_app();
        ui.Enable(app && app->dialogs().services.preferences);
    });
    add_link(QV_CMD_FREE_UPDATES, kDownloadPage);
    add_link(QV_CMD_HOME_PAGE, kHomePage);
    add_link(QV_CMD_ORDERING_INFORMATION, kOrderingPage);
    on_command(QV_CMD_TUTORIALS, [] { OpenInstalledPage(kTutorialsPage, ProductTitle); });
    // Help Topics (F1) opens the page of the running mode; without one, or
    // for a mode without a page, the help's start page.
    on_command(QV_CMD_HELP_TOPICS, [this] { WinHelp(plat::HID_BASE_RESOURCE, HELP_FINDER); });
}

CMainFrame::~CMainFrame() { SetRollupRegistryStore(nullptr); }

void CMainFrame::add_link(unsigned id, std::string target) {
    on_command(id, [target = std::move(target)] { CQuarvelApp::OpenPage(target); });
}

CQuarvelApp* CMainFrame::quarvel_app() const { return dynamic_cast<CQuarvelApp*>(app()); }

int CMainFrame::OnCreate(plat::CreateContext* context) {
    if (GKT_MainFrame::OnCreate(context) == -1) return -1;
    if (!create_status_bar({0, GKT_IND_DATA_TIPS, GKT_IND_SNAP, GKT_IND_GRID, GKT_IND_ORTHO, GKT_IND_OBJECT_SNAP,
                            GKT_IND_COORDINATES}))
        return -1;
    create_prompt_bar();
    ReadFrameSettings();
    create_tab_bar();
    init_undo_settings();
    // The roll-ups keep their places under the application's key.
    if (auto* app = dynamic_cast<GKT_WinApp*>(this->app()); app && app->registry_store()) {
        SetRollupRegistryStore(app->registry_store());
        SetRollupRegistryRoot(app->get_registry_key(0) + "Rollup\\");
    }
    return 0;
}

bool CMainFrame::get_document_extensions(std::vector<std::string>& extensions) {
    return GetSnapshotExtensions(extensions);
}

bool CMainFrame::GetSnapshotExtensions(std::vector<std::string>& extensions) {
    extensions = {"fea", "msh", "bin", "mmm", "bmm", "gkt"};
    return true;
}

bool CMainFrame::register_toolbars() { return CreateToolbars(); }

bool CMainFrame::CreateToolbars() {
    GKT_ToolBarManager& bars = get_toolbar_manager();
    for (const unsigned id : kQuarvelToolbars) bars.add_toolbar(id);
    return true;
}

bool CMainFrame::set_dropdown_buttons() { return SetDropdownButtons(); }

bool CMainFrame::SetDropdownButtons() {
    GKT_MainFrame::set_dropdown_buttons();
    GKT_ToolBarManager& bars = get_toolbar_manager();
    for (const auto& [bar, command] : kDropdowns)
        if (bars.find(bar)) bars.set_dropdown(*this, bar, command);
    return true;
}

QXMenu* CMainFrame::dropdown_menu(QXMenu& menu, unsigned command) { return GetDropdownMenu(menu, command); }

QXMenu* CMainFrame::GetDropdownMenu(QXMenu& menu, unsigned command) {
    for (const DropdownPopup& entry : kDropdownPopups) {
        if (entry.command != command) continue;
        const plat::ResourceChain* chain = app() ? &app()->resources() : QXMenu::GetResourceChain();
        if (!chain || !menu.LoadMenu(QV_IDR_DROPDOWN_MENU, *chain)) break;
        add_accelerator_texts(menu);
        if (!entry.images.empty()) menu.AddToolbarsImages(entry.images);
        if (QXMenu* popup = menu.FindPopupByText(entry.popup)) return popup;
        break;
    }
    return GKT_MainFrame::dropdown_menu(menu, command);
}

bool CMainFrame::create_status_bar(const std::vector<unsigned>& indicators) { return CreateStatusBar(indicators); }

bool CMainFrame::CreateStatusBar(const std::vector<unsigned>& indicators) {
    if (!GKT_MainFrame::create_status_bar(indicators)) return false;
    get_status_bar().bind_framework_panes();
    return true;
}

plat::Menu CMainFrame::BuildModelMenu() {
    QXMenu menu;
    if (!app() || !menu.LoadMenu(QV_IDR_MODEL, app()->resources())) return {};
    add_accelerator_texts(menu);
    menu.AddToolbarsImages(kModelMenuImages);
    menu.SetPopupImage(kWebPopup, QV_IDR_MENU_IMAGES, QV_CMD_HOME_PAGE);
    if (auto* gkt = dynamic_cast<GKT_WinApp*>(app()))
        gkt->append_developer_menu(&menu, QV_IDR_DEVELOPER_MENU, "QuarvelDeveloper");
    return menu.ToMenu();
}

plat::Menu CMainFrame::BuildDefaultMenu() {
    QXMenu menu;
    if (!app() || !menu.LoadMenu(QV_IDR_MAINFRAME, app()->resources())) return {};
    add_accelerator_texts(menu);
    menu.AddToolbarsImages(kDefaultMenuImages);
    menu.SetPopupImage(kWebPopup, QV_IDR_MENU_IMAGES, QV_CMD_HOME_PAGE);
    return menu.ToMenu();
}

plat::Menu CMainFrame::BuildInfoViewerMenu() {
    QXMenu menu;
    if (!app() || !menu.LoadMenu(GKT_IDR_INFO_VIEWER, app()->resources())) return {};
    add_accelerator_texts(menu);
    menu.AddToolbarImages(GKT_IDR_INFO_VIEWER_IMAGES);
    return menu.ToMenu();
}

void CMainFrame::OnClose() {
    // The tool windows go before the questions about unsaved models.
    CloseRollups();
    StoreCurrentFolder();
    GKT_MainFrame::OnClose();
}

void CMainFrame::on_wheel(const plat::WheelInput& wheel) {
    if (wheel_forwarding) return;
    wheel_forwarding = true;
    GKT_MainFrame::on_wheel(wheel);
    wheel_forwarding = false;
}

bool CMainFrame::on_frame_key(const plat::KeyInput& key, plat::KeyModifiers modifiers) {
    if (key.down && (key.vk == plat::VK_ESCAPE || key.vk == plat::VK_CANCEL)) {
        for (const RollupKind kind : {RollupKind::mesh_setup, RollupKind::assign}) {
            if (CRollupWindow* window = rollup(kind)) {
                window->CancelInput(false);
                return true;
            }
        }
    }
    constexpr int kF11 = plat::VK_F1 + 10;
    if (key.down && key.vk == kF11) {
        if (CQuarvelViewLink* view = GetActiveQuarvelView()) {
            view->OnHideImage();
            return true;
        }
    }
    // A command line with text keeps the keys that move its caret; an empty
    // one leaves them to the view (pan and zoom).
    const bool caret_key = key.vk == plat::VK_HOME || key.vk == plat::VK_END || key.vk == plat::VK_LEFT ||
                           key.vk == plat::VK_RIGHT;
    if (caret_key && modifiers == 0 && get_prompt_bar().input_has_focus() && !get_prompt_bar().is_input_empty())
        return false;
    return GKT_MainFrame::on_frame_key(key, modifiers);
}

void CMainFrame::open_rollup(RollupKind kind, const RollupMaker& make, bool show) {
    if (CRollupWindow* open = rollup(kind)) {
        // One window of a kind: the open one comes to the front.
        open->BringToFront();
        return;
    }
    if (!make) return;
    rollups_[static_cast<int>(kind)] = make();
    if (CRollupWindow* made = rollup(kind); made && show) made->BringToFront();
}

void CMainFrame::OpenAssignRollup(plat::Document& document) {
    CQuarvelApp* app = quarvel_app();
    if (!app || !app->dialogs().properties.assign) return;
    open_rollup(RollupKind::assign, [&] { return app->dialogs().properties.assign(*this, document); }, true);
}

void CMainFrame::OpenGroundwaterConditionsRollup(plat::Document& document) {
    CQuarvelApp* app = quarvel_app();
    if (!app || !app->dialogs().analysis.groundwater_conditions) return;
    open_rollup(RollupKind::groundwater_conditions,
                [&] { return app->dialogs().analysis.groundwater_conditions(*this, document); }, true);
}

void CMainFrame::OpenShowCoordinatesRollup() {
    CQuarvelApp* app = quarvel_app();
    if (!app || !app->dialogs().analysis.show_coordinates) return;
    open_rollup(RollupKind::show_coordinates, [&] { return app->dialogs().analysis.show_coordinates(*this); }, true);
}

void CMainFrame::OpenDisplayOptionsRollup() {
    CQuarvelApp* app = quarvel_app();
    if (!app || !app->dialogs().services.display_options) return;
    // It shows itself once it is pointed at a view.
    open_rollup(RollupKind::display_options, [&] { return app->dialogs().services.display_options(*this); }, false);
}

void CMainFrame::OpenMeshSetupRollup(plat::Document& document) {
    CQuarvelApp* app = quarvel_app();
    if (!app || !app->dialogs().analysis.mesh_setup) return;
    open_rollup(RollupKind::mesh_setup, [&] { return app->dialogs().analysis.mesh_setup(*this, document); }, true);
}

void CMainFrame::destroy_rollup(RollupKind kind) {
    std::unique_ptr<CRollupWindow>& slot = rollups_[static_cast<int>(kind)];
    if (!slot) return;
    std::unique_ptr<CRollupWindow> window = std::move(slot);
    window->Destroy();
}

void CMainFrame::CloseRollups() {
    for (int kind = 0; kind < kRollupKinds; ++kind) destroy_rollup(static_cast<RollupKind>(kind));
}

void CMainFrame::RollupClosed(RollupKind kind) { rollups_[static_cast<int>(kind)].reset(); }

CQuarvelViewLink* CMainFrame::GetActiveQuarvelView() const {
    const plat::MDIChildWnd* child = MDIGetActive();
    return child ? dynamic_cast<CQuarvelViewLink*>(child->GetActiveView()) : nullptr;
}

std::string CMainFrame::ModeHelpTopic(int mode) {
    for (const ModeHelp& entry : kModeHelp) {
        if (mode < entry.first || mode > entry.last) continue;
        const char* page = entry.page ? entry.page : id_help_page(entry.via);
        return page ? kHelpPageFolder + std::string(page) : std::string();
    }
    return {};
}

std::string CMainFrame::GetHelpTopic(unsigned id) {
    if (id == 0) {
        const auto* doc = dynamic_cast<const CQuarvelDoc*>(GetActiveQuarvelDoc());
        return doc ? ModeHelpTopic(doc->mode) : std::string();
    }
    if (const char* page = id_help_page(id)) return kHelpPageFolder + std::string(page);
    return GKT_MainFrame::help_topic(static_cast<int>(id));
}

std::string CMainFrame::help_topic(int help_id) { return GetHelpTopic(static_cast<unsigned>(help_id)); }

CQuarvelDocLink* CMainFrame::GetActiveQuarvelDoc() const {
    const plat::MDIChildWnd* child = MDIGetActive();
    const plat::View* view = child ? child->GetActiveView() : nullptr;
    return view ? dynamic_cast<CQuarvelDocLink*>(view->GetDocument()) : nullptr;
}

void CMainFrame::OnCancelOperation() {
    if (is_in_print_preview()) return;
    if (CRollupWindow* mesh_setup = rollup(RollupKind::mesh_setup)) {
        mesh_setup->CancelInput(true);
        destroy_rollup(RollupKind::mesh_setup);
        return;
    }
    if (CRollupWindow* assign = rollup(RollupKind::assign)) {
        assign->CancelInput(true);
        destroy_rollup(RollupKind::assign);
    }
    destroy_rollup(RollupKind::groundwater_conditions);
    destroy_rollup(RollupKind::show_coordinates);
    CQuarvelDocLink* doc = GetActiveQuarvelDoc();
    if (!doc) {
        // A drawing of the framework's alone: its tool ends by its Escape.
        OnPromptEscape();
        return;
    }
    CQuarvelViewLink* view = GetActiveQuarvelView();
    if (view && view->DispatchModeEvent(CQuarvelViewLink::kCancelEvent)) return;
    // Until the model's own view comes, the shell's view runs the framework's
    // tools, which end by their Escape.
    if (!view) OnPromptEscape();
    doc->ReturnToIdle();
    ResetInteraction();
    SetPromptText(std::string());
    SetCommandText(std::string());
    doc->ClearChangeFlags();
    if (GKT_Doc* document = active_gkt_doc()) document->UpdateAllViews(nullptr, 0, nullptr);
}

void CMainFrame::OnFinishOperation() {
    if (is_in_print_preview()) return;
    CQuarvelViewLink* view = GetActiveQuarvelView();
    if (!view) {
        // The framework's tools read the typed text themselves.
        OnPromptEnter();
        return;
    }
    GKT_PromptBar& bar = get_prompt_bar();
    if (RunDeveloperCommand()) {
        bar.clear_input();
        return;
    }
    const bool typed = !bar.is_input_empty();
    if (view->DispatchModeEvent(CQuarvelViewLink::kFinishEvent)) bar.clear_input();
    // Whatever the typed text led to (a message saying how to type it among
    // them), the keys stay with the command line for the next try.
    if (typed) FocusPromptBar();
}

bool CMainFrame::StoreCurrentFolder() {
    const CQuarvelApp* app = quarvel_app();
    if (!app || !app->registry_store()) return false;
    std::error_code ec;
    const std::string folder = std::filesystem::current_path(ec).string();
    if (ec) return false;
    GKT_Registry registry(*app->registry_store());
    if (!registry.open_key(kCurrentFolderKey, true, plat::KEY_ALL_ACCESS)) return false;
    return registry.write_string("CurDir", folder);
}

void CMainFrame::ReadFrameSettings() {
    const CQuarvelApp* app = quarvel_app();
    if (!app || !app->registry_store()) return;
    GKT_Registry registry(*app->registry_store());
    if (!registry.open_key(app->get_registry_key(GKT_KEY_PREFERENCES), false, plat::KEY_READ)) return;
    QXMenu::SetMenuStyle(registry.read_int(kXPMenuStyle, QXMenu::GetMenuStyle()) != 0 ? kXPStyle : 0);
    // Values out of the ranges the Preferences accept leave the defaults.
    const long arcs = registry.read_long(kDxfArcDisc, dxf_arc_discretization_);
    if (arcs >= 1 && arcs <= kMaxDxfArcDiscretization) dxf_arc_discretization_ = static_cast<int>(arcs);
    const double epsilon = registry.read_double(kDxfEpsilon, dxf_epsilon_);
    if (std::isfinite(epsilon) && epsilon >= 0.0 && epsilon <= kMaxDxfEpsilon) dxf_epsilon_ = epsilon;
    ExchangeInfoViewerCoordinatesSetting(*app->registry_store(), app->get_registry_key(GKT_KEY_PREFERENCES), false,
                                         infoviewer_coordinates_);
}

void CMainFrame::WriteFrameSettings() {
    const CQuarvelApp* app = quarvel_app();
    if (!app || !app->registry_store()) return;
    GKT_Registry registry(*app->registry_store());
    if (!registry.open_key(app->get_registry_key(GKT_KEY_PREFERENCES), true, plat::KEY_ALL_ACCESS)) return;
    registry.write_int(kXPMenuStyle, QXMenu::GetMenuStyle() == kXPStyle ? 1 : 0);
    registry.write_long(kDxfArcDisc, dxf_arc_discretization_);
    registry.write_double(kDxfEpsilon, dxf_epsilon_);
}

void CMainFrame::ShowMeshCounts(const std::string& counts) {
    if (counts == mesh_counts_) return;
    const std::vector<plat::StatusPane>& panes = status_panes();
    const bool showing_old = !panes.empty() && !mesh_counts_.empty() && panes.front().text == mesh_counts_;
    mesh_counts_ = counts;
    if (!counts.empty() || showing_old) set_message_text(counts);
}

void CMainFrame::OnPreferences() {
    CQuarvelApp* app = quarvel_app();
    if (!app || !app->dialogs().services.preferences) return;
    bool tooltips = app->GetCoordinatesInTooltips();
    bool v5_vertex = app->draw_v5_vertex();
    bool length_angle = app->show_length_angle();
    bool liner_removal = app->automatic_liner_removal();
    bool uncompressed = app->prefer_uncompressed();
    app->LoadTooltipCoordinatesSetting(tooltips, false);
    app->ExchangeDrawV5VertexSetting(v5_vertex, false);
    app->ExchangeShowLengthAngleSetting(length_angle, false);
    app->ExchangeAutoLinerRemovalSetting(liner_removal, false);
    app->ExchangePreferUncompressedSetting(uncompressed, false);

    CPreferencesDialog dialog(this);
    dialog.m_vertex_coordinates = tooltips;
    dialog.m_vertex_style = v5_vertex ? CPreferencesDialog::kVertexCross : CPreferencesDialog::kVertexCircle;
    dialog.m_segment_length = length_angle;
    dialog.m_auto_liner_removal = liner_removal;
    dialog.m_prefer_uncompressed = uncompressed;
    app->ExchangeDefaultAuthor(dialog.m_author, false);
    app->ExchangeDefaultCompany(dialog.m_company, false);
    dialog.m_infoviewer_coordinates = infoviewer_coordinates_;
    dialog.m_xp_menus = QXMenu::GetMenuStyle() == kXPStyle;
    dialog.m_window_tabs = get_tabs_manager().IsShown();
    dialog.m_dxf_arc_segments = static_cast<unsigned>(dxf_arc_discretization_);
    dialog.m_dxf_epsilon = dxf_epsilon_;
    if (app->dialogs().services.preferences(dialog) != plat::IDOK) return;

    dxf_arc_discretization_ = static_cast<int>(dialog.m_dxf_arc_segments);
    dxf_epsilon_ = dialog.m_dxf_epsilon;
    QXMenu::SetMenuStyle(dialog.m_xp_menus ? kXPStyle : 0);
    get_tabs_manager().Show(dialog.m_window_tabs != 0);
    WriteFrameSettings();
    tooltips = dialog.m_vertex_coordinates != 0;
    v5_vertex = dialog.m_vertex_style == CPreferencesDialog::kVertexCross;
    length_angle = dialog.m_segment_length != 0;
    liner_removal = dialog.m_auto_liner_removal != 0;
    uncompressed = dialog.m_prefer_uncompressed != 0;
    app->SetCoordinatesInTooltips(tooltips);
    app->LoadTooltipCoordinatesSetting(tooltips, true);
    app->set_draw_v5_vertex(v5_vertex);
    app->ExchangeDrawV5VertexSetting(v5_vertex, true);
    app->set_show_length_angle(length_angle);
    app->ExchangeShowLengthAngleSetting(length_angle, true);
    app->set_automatic_liner_removal(liner_removal);
    app->ExchangeAutoLinerRemovalSetting(liner_removal, true);
    app->set_prefer_uncompressed(uncompressed);
    app->ExchangePreferUncompressedSetting(uncompressed, true);
    app->ExchangeDefaultAuthor(dialog.m_author, true);
    app->ExchangeDefaultCompany(dialog.m_company, true);
    infoviewer_coordinates_ = dialog.m_infoviewer_coordinates;
    if (app->registry_store()) {
        GKT_Registry registry(*app->registry_store());
        ExchangeInfoViewerCoordinatesSetting(*app->registry_store(), app->get_registry_key(GKT_KEY_PREFERENCES), true,
                                             infoviewer_coordinates_);
        if (dialog.m_reset) {
            if (registry.open_key(app->get_registry_key(GKT_KEY_PROMPTS), false, plat::KEY_ALL_ACCESS))
                for (const char* question : kSilencedQuestions) registry.delete_value(question);
            if (registry.open_key(app->get_registry_key(GKT_KEY_PREFERENCES), false, plat::KEY_ALL_ACCESS))
                registry.delete_value(kGettingStartedValue);
        }
    }
    if (GKT_Doc* document = active_gkt_doc()) document->UpdateAllViews(nullptr, 0, nullptr);
}
