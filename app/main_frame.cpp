#include "app/main_frame.h"

#include <cmath>
#include <filesystem>
#include <system_error>
#include <utility>

#include "app/dialog_providers.h"
#include "app/model_interfaces.h"
#include "app/product_app.h"
#include "app/product_resources.h"
#include "framework/cad/controls/preferences_dialog.h"
#include "framework/cad/controls/qx_menu.h"
#include "framework/cad/shell/status_bar.h"
#include "framework/cad/shell/toolbar_manager.h"
#include "framework/cad/view/framework_ids.h"
#include "framework/cad/view/view_cad.h"
#include "framework/core/registry.h"

namespace {

constexpr const char kXPMenuStyle[] = "XPMenuStyle";
constexpr const char kDxfArcDisc[] = "DxfArcDisc";
constexpr const char kDxfEpsilon[] = "DxfEpsilon";
constexpr const char kInfoViewerCoordinates[] = "coordinates in infoviewer";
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

}  // namespace

CMainFrame::CMainFrame() {
    on_command(plat::IDCANCEL, [this] { OnCancelOperation(); });
    on_command(plat::IDOK, [this] { OnFinishOperation(); });
    on_command(QV_CMD_FINISH_OPERATION, [this] { OnFinishOperation(); });
    on_command(QV_CMD_PREFERENCES, [this] { OnPreferences(); });
    on_update(QV_CMD_PREFERENCES, [this](plat::CmdUI& ui) {
        const CQuarvelApp* app = quarvel_app();
        ui.Enable(app && app->dialogs().services.preferences);
    });
    add_link(QV_CMD_FREE_UPDATES, kDownloadPage);
    add_link(QV_CMD_HOME_PAGE, kHomePage);
    add_link(QV_CMD_ORDERING_INFORMATION, kOrderingPage);
    add_link(QV_CMD_TUTORIALS, CQuarvelApp::ProgramFile(kTutorialsPage));
}

CMainFrame::~CMainFrame() = default;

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
    return 0;
}

bool CMainFrame::get_document_extensions(std::vector<std::string>& extensions) {
    extensions = {"fea", "msh", "bin", "mmm", "bmm"};
    return true;
}

bool CMainFrame::register_toolbars() {
    GKT_ToolBarManager& bars = get_toolbar_manager();
    for (const unsigned id : kQuarvelToolbars) bars.add_toolbar(id);
    return true;
}

bool CMainFrame::set_dropdown_buttons() {
    GKT_MainFrame::set_dropdown_buttons();
    GKT_ToolBarManager& bars = get_toolbar_manager();
    for (const auto& [bar, command] : kDropdowns)
        if (bars.find(bar)) bars.set_dropdown(*this, bar, command);
    return true;
}

QXMenu* CMainFrame::dropdown_menu(QXMenu& menu, unsigned command) {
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

bool CMainFrame::create_status_bar(const std::vector<unsigned>& indicators) {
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
    if (CQuarvelViewLink* view = GetActiveQuarvelView())
        if (view->DispatchModeEvent(CQuarvelViewLink::kCancelEvent)) return;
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
    if (is_developer_keyword(bar.get_input_text())) {
        bar.clear_input();
        return;
    }
    if (view->DispatchModeEvent(CQuarvelViewLink::kFinishEvent)) bar.clear_input();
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
    const int coordinates = registry.read_int(kInfoViewerCoordinates, infoviewer_coordinates_);
    if (coordinates >= CPreferencesDialog::kInfoAll && coordinates <= CPreferencesDialog::kInfoNone)
        infoviewer_coordinates_ = coordinates;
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
        if (registry.open_key(app->get_registry_key(GKT_KEY_PREFERENCES), true, plat::KEY_ALL_ACCESS))
            registry.write_int(kInfoViewerCoordinates, infoviewer_coordinates_);
        if (dialog.m_reset) {
            if (registry.open_key(app->get_registry_key(GKT_KEY_PROMPTS), false, plat::KEY_ALL_ACCESS))
                for (const char* question : kSilencedQuestions) registry.delete_value(question);
            if (registry.open_key(app->get_registry_key(GKT_KEY_PREFERENCES), false, plat::KEY_ALL_ACCESS))
                registry.delete_value(kGettingStartedValue);
        }
    }
    if (GKT_Doc* document = active_gkt_doc()) document->UpdateAllViews(nullptr, 0, nullptr);
}
