#include "framework/cad/shell/main_frame.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "framework/cad/controls/qx_menu.h"
#include "framework/cad/controls/undo_list_popup.h"
#include "framework/cad/document/cad_doc.h"
#include "framework/cad/interaction/event.h"
#include "framework/cad/interaction/state_machine.h"
#include "framework/cad/shell/child_frame.h"
#include "framework/cad/shell/framework_resources.h"
#include "framework/cad/shell/framework_services.h"
#include "framework/cad/view/app_services.h"
#include "framework/cad/view/framework_ids.h"
#include "framework/cad/view/view_cad.h"
#include "framework/core/formatting.h"
#include "framework/core/temp_names.h"
#include "plat/gdi.h"
#include "plat/image.h"
#include "plat/menu.h"
#include "plat/message_box.h"
#include "plat/text.h"
#include "plat/toolkit.h"
#include "plat/ui_thread.h"

namespace fs = std::filesystem;

namespace {

plat::WinApp* g_main_app = nullptr;

constexpr unsigned kRecentFileFirst = 57616;
constexpr unsigned kRecentFileLast = 57631;

const char kSupportLine[] = "Please contact Orvexa Technical Support with this information";

// Cuts a UTF-8 text to at most count characters, never inside one.
// Help folders are given in the Windows form ("WebHelp\\").
std::string slashes(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

}  // namespace

void GKT_SetMainApp(plat::WinApp* app) { g_main_app = app; }

plat::WinApp* GKT_MainApp() { return g_main_app; }

plat::View* ActiveViewOf(plat::FrameWnd* main) {
    if (!main) return nullptr;
    plat::FrameWnd* active = main->GetActiveFrame();
    if (!active || active == main) return nullptr;
    return active->GetActiveView();
}

GKT_Doc* ActiveGktDocOf(plat::FrameWnd* main) {
    plat::View* view = ActiveViewOf(main);
    return view ? dynamic_cast<GKT_Doc*>(view->GetDocument()) : nullptr;
}

plat::View* ActiveView() { return ActiveViewOf(g_main_app ? g_main_app->main_window() : nullptr); }

GKT_ViewCAD* ActiveCadView() { return dynamic_cast<GKT_ViewCAD*>(ActiveView()); }

GKT_Doc* ActiveGktDoc() { return ActiveGktDocOf(g_main_app ? g_main_app->main_window() : nullptr); }

int RunShellOpen(const std::string& target) { return ShellOpenCode(target); }

std::string HelpNotInstalledText(const std::string& page) {
    const std::string shown = slashes(page);
    return "Help is not installed.\n\n\"" + shown + "\" is not " +
           (fs::path(shown).is_absolute() ? "there." : "in the program's folder.");
}

bool OpenInstalledPage(const std::string& page, const std::string& caption) {
    const std::string shown = slashes(page);
    const std::string path = fs::path(shown).is_absolute() ? shown : GetAppFolder() + shown;
    std::error_code ec;
    if (!fs::exists(path, ec)) {
        plat::message_box(HelpNotInstalledText(shown), caption, plat::MB_OK | plat::MB_ICONINFORMATION);
        return false;
    }
    const int result = RunShellOpen(path);
    if (result > 32) return true;
    plat::message_box(result == 31 ? std::string("No program is associated with .htm files.\n\nA web browser capable "
                                                 "of opening .htm files is required to view Online Help.")
                                   : "Could not open \"" + shown + "\" in the default HTML browser.\n\n" + kSupportLine,
                      caption, plat::MB_OK);
    return false;
}

void GKT_DialogBarPromptView::set_button_image(int id, int toolbar_id, int command) {
    if (const plat::ResourceChain* chain = QXMenu::GetResourceChain()) {
        plat::Loaded<plat::ToolbarSpec> strip = chain->load_toolbar(static_cast<unsigned>(toolbar_id));
        const int index = strip ? strip.value->image_index(static_cast<unsigned>(command)) : -1;
        if (index >= 0) {
            const plat::ToolbarSpec& spec = *strip.value;
            plat::Image cell(spec.cell.cx, spec.cell.cy);
            const int x = index * spec.cell.cx;
            cell.blit(0, 0, spec.images, {x, 0, x + spec.cell.cx, spec.cell.cy});
            bar_.set_button_picture(id, cell);
            return;
        }
    }
    bar_.set_button_image(id, toolbar_id, command);
}

// The undo list in a pop-up window of the toolkit, when there is one; the
// window goes with the list.
class GKT_MainFrame::ListPopup : public GKT_UndoListPopup {
public:
    using GKT_UndoListPopup::GKT_UndoListPopup;
    ~ListPopup() override {
        if (HasCapture()) ReleaseCapture();
        if (hosted_ && plat::toolkit()) plat::toolkit()->destroy_popup(*this);
    }
    // The list is no window of its own: the pop-up's window passes on what
    // falls on it.
    void on_mouse(const plat::MouseInput& input) override {
        const plat::Rect& r = list().rect();
        if (r.contains(input.point)) {
            plat::MouseInput inside = input;
            inside.point = {input.point.x - r.left, input.point.y - r.top};
            list().on_mouse(inside);
            return;
        }
        GKT_UndoListPopup::on_mouse(input);
    }
    void on_key(const plat::KeyInput& input) override { list().on_key(input); }
    // A click elsewhere ends the list, once the toolkit is done with the
    // pop-up's window; the frame's token says whether the list is still its own.
    void on_kill_focus() override {
        plat::post_to_ui([alive = frame_alive_, open = std::weak_ptr<bool>(open_), self = this] {
            const std::shared_ptr<GKT_MainFrame*> frame = alive.lock();
            if (frame && !open.expired() && (*frame)->undo_popup_ == self) (*frame)->close_undo_list();
        });
    }
    void set_frame_alive(std::weak_ptr<GKT_MainFrame*> alive) { frame_alive_ = std::move(alive); }
    void on_paint(plat::Dc& dc) override {
        const plat::Image image = render_all();
        dc.BitBlt(0, 0, image.width(), image.height(), image, 0, 0);
    }
    void show() {
        if (plat::Toolkit* kit = plat::toolkit()) {
            if (plat::WindowHost* host = kit->create_popup(*this, window_rect())) {
                attach_host(host);
                hosted_ = true;
                SetFocus();
                // The window manager may leave the keyboard with the frame, so
                // the list cannot count on losing the focus: holding the
                // mouse, it sees a click anywhere else (the arrow too) and ends.
                SetCapture();
            }
        }
    }

private:
    bool hosted_ = false;
    std::weak_ptr<GKT_MainFrame*> frame_alive_;
    // Goes with the list: a late focus loss cannot reach a list opened since.
    std::shared_ptr<bool> open_ = std::make_shared<bool>(true);
};

GKT_MainFrame::GKT_MainFrame() : alive_(std::make_shared<GKT_MainFrame*>(this)) {
    on_command(plat::IDOK, [this] { OnPromptEnter(); });
    on_command(plat::IDCANCEL, [this] { OnPromptEscape(); });
    on_command(GKT_IDC_PROMPT_MENU, [this] { OnPromptMenu(); });
    const int modes[] = {GKT_INPUT_ABSOLUTE, GKT_INPUT_RELATIVE, GKT_INPUT_POLAR};
    for (const int mode : modes) {
        const auto id = static_cast<unsigned>(GKT_PromptBar::mode_command(mode));
        on_command(id, [this, mode] { OnPromptMode(mode); });
        on_update(id, [this, mode](plat::CmdUI& ui) { OnUpdatePromptMode(ui, mode); });
    }
    on_command(ID_HELP_FINDER, [this] { WinHelp(0, HELP_FINDER); });
    on_command(ID_DEFAULT_HELP, [this] { WinHelp(0, HELP_FINDER); });
    // Without a context-help mode on this desktop, both ask for the topic of
    // what the user does now.
    on_command(ID_HELP, [this] { OnCommandHelp(0); });
    on_command(ID_CONTEXT_HELP, [this] { OnCommandHelp(0); });
}

GKT_MainFrame::~GKT_MainFrame() {
    *alive_ = nullptr;
    close_undo_list();
    // The strip goes first, while the frame can still take its window back;
    // the setting stays as the user left it.
    if (tabs_.IsShown()) tabs_.Toggle(false);
    unbind_prompt_line();
    prompt_bar_.set_view(nullptr);
}

std::string GKT_MainFrame::product_string(int index) const {
    const GKT_AppServices* services = AppServicesOf(app());
    return services ? services->get_product_string(index) : std::string();
}

std::string GKT_MainFrame::registry_key(int index) const {
    const GKT_AppServices* services = AppServicesOf(app());
    return services ? services->get_registry_key(index) : std::string();
}

GKT_ViewCAD* GKT_MainFrame::active_cad_view() const {
    return dynamic_cast<GKT_ViewCAD*>(ActiveViewOf(const_cast<GKT_MainFrame*>(this)));
}

GKT_Doc* GKT_MainFrame::active_gkt_doc() const { return ActiveGktDocOf(const_cast<GKT_MainFrame*>(this)); }

int GKT_MainFrame::OnCreate(plat::CreateContext* context) {
    if (plat::MDIFrameWnd::OnCreate(context) == -1) return -1;
    if (!register_toolbars()) return -1;
    toolbars_.create_all(*this);
    toolbars_.set_styles();
    if (!set_dropdown_buttons()) return -1;
    toolbars_.dock_all(*this);
    after_create();
    return 0;
}

bool GKT_MainFrame::get_document_extensions(std::vector<std::string>&) { return false; }

bool GKT_MainFrame::is_developer_keyword(const std::string& text) {
    static const std::string keyword = "deVeloper";
    return plat::equal_ignoring_ascii_case(text, keyword);
}

bool GKT_MainFrame::register_toolbars() { return true; }

bool GKT_MainFrame::set_dropdown_buttons() {
    if (toolbars_.find(GKT_IDR_UNDO_TOOLBAR)) {
        toolbars_.set_dropdown(*this, GKT_IDR_UNDO_TOOLBAR, GKT_CMD_EDIT_UNDO);
        toolbars_.set_dropdown(*this, GKT_IDR_UNDO_TOOLBAR, GKT_CMD_EDIT_REDO);
    }
    if (toolbars_.find(GKT_IDR_DRAWING_TOOLBAR))
        toolbars_.set_dropdown(*this, GKT_IDR_DRAWING_TOOLBAR, GKT_CMD_TOOL_ERASER);
    return true;
}

bool GKT_MainFrame::create_prompt_bar() {
    plat::FrameHost* host = frame_host();
    if (!host) return false;
    plat::DialogBarView* bar = host->create_dialog_bar(GKT_IDD_PROMPT_BAR, PromptBarTemplate());
    if (!bar) return false;
    install_prompt_bar(*bar, GKT_IDC_PROMPT_EDIT, GKT_IDC_PROMPT_TEXT, GKT_IDR_FRAME_MENU, GKT_IDC_PROMPT_MENU);
    return true;
}

void GKT_MainFrame::install_prompt_bar(plat::DialogBarView& bar, int edit_id, int prompt_id, int menu_id,
                                       int mode_button_id) {
    install_prompt_bar(std::make_unique<GKT_DialogBarPromptView>(bar), edit_id, prompt_id, menu_id, mode_button_id);
}

void GKT_MainFrame::install_prompt_bar(std::unique_ptr<GKT_DialogBarPromptView> view, int edit_id, int prompt_id,
                                       int menu_id, int mode_button_id) {
    prompt_view_ = std::move(view);
    prompt_bar_.set_view(prompt_view_.get());
    prompt_bar_.bind_controls(edit_id, prompt_id, menu_id, mode_button_id);
    if (plat::FrameHost* host = frame_host()) host->recalc_layout();
    layout_prompt_bar();
    bind_prompt_line();
}

void GKT_MainFrame::layout_prompt_bar() { prompt_bar_.layout_controls(coordinates_pane_rect()); }

void GKT_MainFrame::after_create() {}

QXMenu* GKT_MainFrame::dropdown_menu(QXMenu& menu, unsigned command) {
    const plat::ResourceChain* chain = app() ? &app()->resources() : QXMenu::GetResourceChain();
    if (!chain || !menu.LoadMenu(GKT_IDR_FRAME_MENU, *chain)) return nullptr;
    if (command != GKT_CMD_TOOL_ERASER) return nullptr;
    QXMenu* popup = menu.FindPopupByText("DrawingToolsEraser");
    if (!popup) return nullptr;
    menu.AddToolbarImages(GKT_IDR_MENU_IMAGES);
    menu.AddToolbarImages(GKT_IDR_DRAWING_TOOLBAR);
    return popup;
}

std::string GKT_MainFrame::help_topic(int help_id) {
    plat::message_box(plat::format_c("Help Topic Missing for ID: %d\n", help_id) + kSupportLine,
                      app() ? app()->app_name() : std::string(), plat::MB_OK);
    return {};
}

bool GKT_MainFrame::create_status_bar(const std::vector<unsigned>& indicators) {
    return status_bar_.create(*this, indicators);
}

void GKT_MainFrame::create_tab_bar() {
    // A window tab shows the icon its child frame gives.
    const CMDIWindowIcon icon = [](plat::MDIChildWnd& child) {
        const auto* frame = dynamic_cast<const GKT_ChildFrame*>(&child);
        return frame ? frame->tab_icon() : plat::Image();
    };
    tabs_.Init(app() ? app()->registry_store() : nullptr, registry_key(5), this, this, kTabStyle, icon);
    const bool shown = tabs_.IsShown();
    tabs_.Show(true);
    tabs_.Show(shown);
}

void GKT_MainFrame::init_undo_settings() {
    GKT_AppServices* services = AppServicesOf(app());
    if (!services) return;
    GKT_UndoSettings& settings = services->undo_settings();
    // The snapshots' folder is the user's own, never a shared temporary one.
    const std::filesystem::path folder =
        GetUndoTempFolder(DefaultTempFolder().parent_path() / ("OrvexaTemp" + services->get_product_string(1)));
    SetUndoTempFolderAndSettingsKey(settings, folder, services->get_registry_key(GKT_KEY_PREFERENCES));
    std::vector<std::string> extensions;
    if (!get_document_extensions(extensions)) extensions = {services->get_product_string(0)};
    SetUndoExtensions(settings, extensions);
    SetUndoRegistryKey(settings, services->get_registry_key(GKT_KEY_ROOT));
}

void GKT_MainFrame::redock_toolbars() {
    toolbars_.dock_all(*this);
    Invalidate(true);
}

void GKT_MainFrame::invalidate(plat::Wnd* window) {
    if (window && window->host()) window->Invalidate(true);
    // The host paints the status bar apart from the frame's own window.
    if (window == this) status_bar_.redraw_toggle_panes();
}

void GKT_MainFrame::set_message_text(const std::string& text) { status_bar_.set_message_text(text); }

void GKT_MainFrame::set_coordinates_text(const std::string& text) { status_bar_.set_coordinates_text(text); }

plat::Rect GKT_MainFrame::coordinates_pane_rect() const { return status_bar_.coordinates_pane_rect(); }

bool GKT_MainFrame::accelerator_text(unsigned command, std::string& text, const plat::FrameWnd* frame) {
    text.clear();
    const plat::AccelTable* table = frame ? frame->GetDefaultAccelerator() : nullptr;
    if (!table) return false;
    bool found = false;
    for (const plat::AccelEntry& entry : table->entries()) {
        if (entry.cmd != command) continue;
        const std::string name = AccelKeyName(entry);
        if (!found || name.size() < text.size()) text = name;
        found = true;
    }
    return found;
}

void GKT_MainFrame::add_accelerator_texts(QXMenu& menu) const {
    const plat::AccelTable* table = GetDefaultAccelerator();
    if (!table) return;
    // Each command once, with its shortest key text (the earlier on a tie).
    std::vector<unsigned> order;
    std::map<unsigned, std::string> keys;
    for (const plat::AccelEntry& entry : table->entries()) {
        const std::string name = AccelKeyName(entry);
        const auto [at, added] = keys.emplace(entry.cmd, name);
        if (added)
            order.push_back(entry.cmd);
        else if (name.size() < at->second.size())
            at->second = name;
    }
    for (const unsigned command : order) {
        std::string text;
        if (!menu.GetMenuText(command, text, plat::MF_BYCOMMAND)) continue;
        text = text.substr(0, text.find('\t')) + "\t" + keys[command];
        menu.SetMenuText(command, text, plat::MF_BYCOMMAND);
    }
}

void GKT_MainFrame::WinHelp(unsigned long data, unsigned command) {
    // The help folder as the product gives it, below the program's folder
    // unless it is absolute: messages show it so, as it would be installed,
    // not as the absolute path of wherever the program runs from.
    const std::string configured = slashes(product_string(7));
    const bool absolute = fs::path(configured).is_absolute();
    const std::string folder = absolute ? configured : GetAppFolder() + configured;
    const std::string caption = app() ? app()->app_name() : std::string();
    // Without its start page help is not installed: one message that says so
    // and where it would be, rather than a missing topic and a missing page.
    std::error_code ec;
    if (!fs::exists(folder + product_string(6), ec)) {
        plat::message_box(HelpNotInstalledText(configured + product_string(6)), caption,
                          plat::MB_OK | plat::MB_ICONINFORMATION);
        return;
    }
    std::string topic;
    if (data >= plat::HID_BASE_RESOURCE && (command == plat::HELP_CONTEXT || command == HELP_FINDER))
        topic = help_topic(static_cast<int>(data - plat::HID_BASE_RESOURCE));
    const std::string page = topic.empty() ? product_string(6) : slashes(topic);
    const std::string address = folder + page;
    const std::string shown = configured + page;
    const int result = RunShellOpen(address);
    if (result > 32) return;
    if (result == 2 || result == 3) {
        plat::message_box("Could not open help topic in default HTML browser:\n\n" + shown + "\n\n" + kSupportLine,
                          caption, plat::MB_OK);
        RunShellOpen(folder + product_string(6));
    } else if (result == 31) {
        plat::message_box(
            "No program is associated with .htm files.\n\nA web browser capable of opening .htm files is required to "
            "view Online Help.",
            caption, plat::MB_OK);
    } else {
        plat::message_box("Could not open help topic in default HTML browser:\n\n" + shown +
                              "\n\nThe following error number was returned by the system: " +
                              plat::format_c("%d.\n\n", result) + kSupportLine,
                          caption, plat::MB_OK);
    }
}

void GKT_MainFrame::OnCommandHelp(unsigned long context) {
    WinHelp(context ? context : plat::HID_BASE_RESOURCE, plat::HELP_CONTEXT);
}

void GKT_MainFrame::show_bars_for_preview(bool preview) {
    plat::FrameHost* host = frame_host();
    if (!host) return;
    if (preview) {
        bars_hidden_for_preview_.clear();
        for (const auto& toolbar : toolbars_.toolbars()) {
            if (!toolbar->created() || !host->toolbar_visible(toolbar->bar())) continue;
            host->show_toolbar(toolbar->bar(), false);
            bars_hidden_for_preview_.push_back(toolbar->bar());
        }
        if (prompt_view_) {
            host->show_dialog_bar(prompt_view_->bar(), false);
            prompt_hidden_for_preview_ = true;
        }
    } else {
        for (const int bar : bars_hidden_for_preview_) host->show_toolbar(bar, true);
        bars_hidden_for_preview_.clear();
        if (prompt_view_ && prompt_hidden_for_preview_) host->show_dialog_bar(prompt_view_->bar(), true);
        prompt_hidden_for_preview_ = false;
    }
    host->recalc_layout();
}

void GKT_MainFrame::OnSetPreviewMode(bool preview) {
    if (preview) {
        in_print_preview_ = true;
        if (tabs_.IsShown()) {
            tabs_.Toggle(false);
            tabs_hidden_for_preview_ = true;
        }
    } else {
        in_print_preview_ = false;
        if (tabs_hidden_for_preview_) {
            tabs_hidden_for_preview_ = false;
            tabs_.Toggle(false);
        }
    }
    show_bars_for_preview(preview);
    plat::MDIFrameWnd::OnSetPreviewMode(preview);
    // Resizes while the preview showed re-flow the toolbars now.
    if (!preview) schedule_relayout();
}

void GKT_MainFrame::OnUpdateFrameTitle(bool add_to_title) {
    plat::MDIFrameWnd::OnUpdateFrameTitle(add_to_title);
    tabs_.Update();
    bind_prompt_line();
    // The panes show the aids of the drawing that is active now.
    status_bar_.redraw_toggle_panes();
}

void GKT_MainFrame::bind_prompt_line() {
    if (!prompt_view_) return;
    GKT_Doc* document = active_gkt_doc();
    GKT_StateMachine* machine = document ? document->get_state_machine() : nullptr;
    if (!machine || machine->get_prompt_bar() == &prompt_bar_) return;
    machine->set_prompt_bar(&prompt_bar_);
    machine->refresh_prompt();
}

void GKT_MainFrame::unbind_prompt_line() {
    if (!app()) return;
    for (plat::DocTemplate* t : app()->templates())
        for (plat::Document* d : t->GetDocuments())
            if (auto* document = dynamic_cast<GKT_Doc*>(d))
                if (GKT_StateMachine* machine = document->get_state_machine();
                    machine && machine->get_prompt_bar() == &prompt_bar_)
                    machine->set_prompt_bar(nullptr);
}

void GKT_MainFrame::OnClose() {
    if (GKT_AppServices* services = AppServicesOf(app())) services->save_main_window();
    plat::MDIFrameWnd::OnClose();
}

void GKT_MainFrame::OnEndSession(bool ending) {
    if (ending && app() && app()->main_window() == this) {
        if (GKT_AppServices* services = AppServicesOf(app())) services->save_main_window();
        for (plat::DocTemplate* t : app()->templates())
            for (plat::Document* d : t->GetDocuments())
                if (auto* document = dynamic_cast<GKT_Doc*>(d)) document->get_undo_manager().keep_current_for_recovery();
    }
    plat::MDIFrameWnd::OnEndSession(ending);
}

void GKT_MainFrame::DestroyWindow() {
    if (is_destroyed()) return;
    close_undo_list();
    if (tabs_.IsShown()) tabs_.Toggle(false);
    unbind_prompt_line();
    plat::MDIFrameWnd::DestroyWindow();
    status_bar_.destroy();
}

bool GKT_MainFrame::GetMessageString(unsigned id, std::string& text) const {
    if (id >= kRecentFileFirst && id <= kRecentFileLast) {
        const GKT_AppServices* services = AppServicesOf(app());
        return services && services->recent_file_prompt(id, text);
    }
    if (id != GKT_CMD_EDIT_UNDO && id != GKT_CMD_EDIT_REDO) return plat::MDIFrameWnd::GetMessageString(id, text);
    GKT_Doc* document = active_gkt_doc();
    if (!document) return false;
    text = document->get_undo_manager().tooltip_text(id == GKT_CMD_EDIT_UNDO);
    return true;
}

std::string GKT_MainFrame::GetToolTipText(unsigned id) { return OnToolTipText(id); }

std::string GKT_MainFrame::OnToolTipText(unsigned id) {
    if (id == 0) return {};
    std::string text = plat::MDIFrameWnd::GetToolTipText(id);
    if (id == GKT_CMD_EDIT_UNDO || id == GKT_CMD_EDIT_REDO) {
        if (GKT_Doc* document = active_gkt_doc()) {
            const bool undo = id == GKT_CMD_EDIT_UNDO;
            text = std::string(undo ? "Undo " : "Redo ") + document->get_undo_manager().next_action_name(undo);
        }
    }
    std::string key;
    if (accelerator_text(id, key, this)) text += " (" + key + ")";
    return plat::cut_to_tip_buffer(text);
}

void GKT_MainFrame::OnDrawStatusPane(int pane, plat::Dc& dc, const plat::Rect& rect) {
    status_bar_.DrawItem(pane, dc, rect);
}

void GKT_MainFrame::OnStatusPaneMouse(int pane, const plat::MouseInput& mouse) {
    status_bar_.on_pane_mouse(pane, mouse);
}

void GKT_MainFrame::track_and_run(QXMenu& popup, plat::Point screen) {
    // The items show what their commands allow now, as the menu bar's do:
    // an item the routing refuses is greyed, not left to do nothing.
    UpdateMenuItems(popup, *this);
    const plat::Menu menu = popup.ToMenu();
    const int chosen = TrackPopupMenu(menu, screen);
    if (chosen > 0) plat::execute_command(*this, static_cast<unsigned>(chosen));
}

void GKT_MainFrame::OnToolbarDropDown(int bar, unsigned command) {
    if (command == GKT_CMD_EDIT_UNDO || command == GKT_CMD_EDIT_REDO) {
        OnUndoList(command);
        return;
    }
    QXMenu menu;
    QXMenu* popup = dropdown_menu(menu, command);
    if (!popup || !frame_host()) return;
    const plat::Rect button = frame_host()->toolbar_button_rect(bar, command);
    track_and_run(*popup, {button.left, button.bottom});
}

void GKT_MainFrame::OnUndoList(unsigned command) {
    GKT_Doc* document = active_gkt_doc();
    const GKT_ToolBar* toolbar = toolbars_.find(GKT_IDR_UNDO_TOOLBAR);
    plat::FrameHost* host = frame_host();
    if (!document || !toolbar || !toolbar->created() || !host) return;
    close_undo_list();
    const plat::Rect button = host->toolbar_button_rect(toolbar->bar(), command);
    Invalidate(true);
    UpdateWindow();
    const bool undo = command == GKT_CMD_EDIT_UNDO;
    std::vector<std::string> names;
    document->get_undo_names(names, undo);

    if (!measure_dc_) {
        measure_image_ = std::make_unique<plat::Image>(1, 1);
        measure_dc_ = std::make_unique<plat::CairoDc>(*measure_image_, 96);
    }
    GKT_UndoListEnvironment environment;
    environment.owner_dc = measure_dc_.get();
    if (const plat::Toolkit* kit = plat::toolkit()) {
        const plat::Size screen = kit->screen_size();
        environment.work_area = {0, 0, screen.cx, screen.cy};
    }
    environment.xp_menu_style = QXMenu::UsesXPLook();
    auto* popup = new ListPopup(environment, [this](GKT_UndoListPopup& p, unsigned id, int selected) {
        OnUndoListNotify(p, id, selected);
    });
    popup->set_names(names);
    popup->set_owner_slot(&undo_popup_);
    popup->set_frame_alive(alive_);
    undo_popup_ = popup;
    if (!popup->create({button.left, button.bottom}, {button.right, button.bottom}, command, undo)) {
        popup->destroy_window();
        return;
    }
    popup->show();
}

void GKT_MainFrame::OnUndoListNotify(GKT_UndoListPopup& popup, unsigned command, int selected) {
    if (&popup != undo_popup_) return;
    // Taking the focus back ends the list.
    SetFocus();
    popup.list().on_kill_focus();
    if (GKT_Doc* document = active_gkt_doc()) ApplyUndoListChoice(*document, command, selected);
}

void GKT_MainFrame::close_undo_list() {
    if (undo_popup_) undo_popup_->destroy_window();
    undo_popup_ = nullptr;
}

void GKT_MainFrame::OnSize(plat::Size) {
    toolbars_.set_relayout_needed(true);
    layout_prompt_bar();
    schedule_relayout();
    // The tab strip is laid out for the new width, after the toolkit has
    // given the frame its client: the tabs that fit, the active one among them.
    plat::post_to_ui([alive = std::weak_ptr<GKT_MainFrame*>(alive_)] {
        if (const auto frame = alive.lock(); frame && *frame && !(*frame)->is_destroyed()) (*frame)->recalc_layout();
    });
}

void GKT_MainFrame::schedule_relayout() {
    // The re-flow waits for the message after the size change.
    plat::post_to_ui([alive = std::weak_ptr<GKT_MainFrame*>(alive_)] {
        if (const auto frame = alive.lock(); frame && *frame) (*frame)->PreTranslateMessage();
    });
}

void GKT_MainFrame::PreTranslateMessage() {
    if (in_print_preview_ || !toolbars_.relayout_needed() || is_destroyed()) return;
    // The toolbars of a hidden frame count as hidden and would take no room:
    // the re-flow waits until one shows (the frame's first show is a resize).
    if (!any_toolbar_visible()) return;
    toolbars_.set_relayout_needed(false);
    redock_toolbars();
}

void GKT_MainFrame::OnPromptEnter() {
    const std::string text = prompt_bar_.get_input_text();
    if (is_developer_keyword(text)) {
        prompt_bar_.clear_input();
        return;
    }
    if (GKT_ViewCAD* view = active_cad_view()) view->send_simple_event(ENTER_KEY);
}

void GKT_MainFrame::OnPromptEscape() {
    if (GKT_ViewCAD* view = active_cad_view()) view->send_simple_event(ESCAPE_KEY);
}

void GKT_MainFrame::OnPromptMenu() {
    const plat::ResourceChain* chain = app() ? &app()->resources() : QXMenu::GetResourceChain();
    QXMenu menu;
    if (!chain || !menu.LoadMenu(GKT_IDR_FRAME_MENU, *chain)) return;
    QXMenu* popup = menu.FindPopupByText("PromptLine");
    if (!popup) return;
    menu.AddToolbarImages(GKT_IDR_MENU_IMAGES);
    const bool had_focus = HasFocus() || prompt_bar_.input_has_focus();
    const plat::Rect button = prompt_view_ ? prompt_view_->get_control_rect(GKT_IDC_PROMPT_MENU) : plat::Rect{};
    track_and_run(*popup, {button.left, button.top});
    if (had_focus) prompt_bar_.focus_input();
}

void GKT_MainFrame::OnPromptMode(int mode) { prompt_bar_.set_input_mode(mode); }

void GKT_MainFrame::OnUpdatePromptMode(plat::CmdUI& ui, int mode) {
    ui.SetCheck(prompt_bar_.get_input_mode() == mode);
}

bool GKT_MainFrame::OnMouseWheel(unsigned flags, int delta, plat::Point screen) {
    GKT_ViewCAD* view = active_cad_view();
    return view && prompt_bar_.input_has_focus() && view->relay_wheel(flags, delta, screen);
}

void GKT_MainFrame::on_wheel(const plat::WheelInput& wheel) { OnMouseWheel(wheel.flags, wheel.delta, wheel.screen); }

void GKT_MainFrame::on_frame_command(unsigned id) {
    PreTranslateMessage();
    plat::MDIFrameWnd::on_frame_command(id);
}

void GKT_MainFrame::on_frame_update(plat::CmdUI& ui) {
    PreTranslateMessage();
    plat::MDIFrameWnd::on_frame_update(ui);
}

bool GKT_MainFrame::on_frame_key(const plat::KeyInput& key, plat::KeyModifiers modifiers) {
    PreTranslateMessage();
    // While the undo list is open its keys are the list's, wherever the focus is.
    if (undo_popup_) {
        undo_popup_->list().on_key(key);
        return true;
    }
    // Shift goes to the CAD view wherever the focus is, so that states see it.
    if (key.vk == plat::VK_SHIFT) {
        if (GKT_ViewCAD* view = active_cad_view()) {
            view->relay_key(key.down ? KEY_DOWN : KEY_UP, plat::VK_SHIFT, 1, 0);
            return true;
        }
    }
    return plat::MDIFrameWnd::on_frame_key(key, modifiers);
}

void GKT_MainFrame::on_status_pane_mouse(int pane, const plat::MouseInput& mouse) {
    PreTranslateMessage();
    plat::MDIFrameWnd::on_status_pane_mouse(pane, mouse);
}

void GKT_MainFrame::on_toolbar_dropdown(int bar, unsigned command) {
    PreTranslateMessage();
    plat::MDIFrameWnd::on_toolbar_dropdown(bar, command);
}

plat::WindowHost* GKT_MainFrame::create_tab_bar_window(plat::Wnd& bar) {
    plat::FrameHost* host = frame_host();
    if (!host) return nullptr;
    tab_bar_ = dynamic_cast<CMDITabBar*>(&bar);
    return host->create_edge_window(bar, (tabs_.style() & MDITABS_TOP) != 0, CMDITabBar::kHeight);
}

void GKT_MainFrame::destroy_tab_bar_window(plat::Wnd& bar) {
    if (&bar == tab_bar_) tab_bar_ = nullptr;
    if (plat::FrameHost* host = frame_host()) host->destroy_edge_window(bar);
}

void GKT_MainFrame::recalc_layout() {
    plat::FrameHost* host = frame_host();
    if (!host) return;
    if (tab_bar_) {
        plat::Rect layout = host->window().client_rect();
        const plat::Rect place = tab_bar_->OnSizeParent(layout);
        host->show_edge_window(*tab_bar_, place.width() > 0 && place.height() > 0);
    }
    host->recalc_layout();
}
