/*
 * Ties the program's commands, documents, menus, printing and registry settings together in one
 * application object. The constructor registers the commands and print objects, InitInstance
 * installs process-wide services and sets up undo, recent folders and the drawing buffer, and the
 * destructor takes these down before what they point to is gone. Opening can run in a circle:
 * OnFileOpen hands the chosen paths to OpenDocumentFile, which sends a folder back to OnFileOpen
 * through open_in_folder_. Changes to the recent lists rebuild the menus through show_main_menu.
 */
#include "framework/cad/shell/win_app.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <system_error>
#include <utility>

#include "framework/cad/controls/dialog_utils.h"
#include "framework/cad/controls/do_modal.h"
#include "framework/cad/controls/image_button.h"
#include "framework/cad/view/framework_ids.h"
#include "framework/cad/view/info_viewer.h"
#include "framework/cad/shell/framework_services.h"
#include "framework/cad/shell/main_frame.h"
#include "framework/cad/print/preview_view.h"
#include "framework/cad/drawing/offscreen_buffer.h"
#include "framework/cad/controls/qx_menu.h"
#include "framework/cad/shell/splash_wnd.h"
#include "framework/cad/controls/tips_dialog.h"
#include "framework/core/formatting.h"
#include "framework/entities/entity.h"
#include "framework/core/registry.h"
#include "framework/core/temp_names.h"
#include "framework/core/window_placement.h"
#include "plat/common_dialogs.h"
#include "plat/dialog.h"
#include "plat/message_box.h"
#include "plat/registry_store.h"
#include "plat/text.h"
#include "plat/types.h"
#include "plat/ui_thread.h"

namespace fs = std::filesystem;

namespace {

constexpr const char kMakerRoot[] = "Software\\Orvexa\\";
constexpr const char kOpenFolderValue[] = "OpenFileDir";
constexpr const char kDeveloperValue[] = "DeveloperMenu";
constexpr int kRecentFolderCount = 6;

// A static inside the function is built at first use, so the hook can be set before main runs,
// whatever the order in which other files' globals are built. It may be empty: the constructor and
// destructor test it before calling.
GKT_WinApp::MainAppPublisher& main_app_publisher() {
    static GKT_WinApp::MainAppPublisher publisher = GKT_SetMainApp;
    return publisher;
}

bool is_separator(char c) { return c == '/' || c == '\\'; }

// "Quarvel_6" -> "quarvel-6": a name the desktop's file names and MIME types accept.
std::string slug(const std::string& text) {
    std::string out;
    for (const char c : text) {
        // isalnum is undefined for a negative char, hence the cast. Each other character gives one
        // dash and runs are not merged, so "A  b" becomes "a--b".
        const unsigned char u = static_cast<unsigned char>(c);
        out += std::isalnum(u) ? plat::lower_ascii(c) : '-';
    }
    return out;
}

fs::path program_path() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : self;
}

}  // namespace

fs::path GKT_WinApp::program_file() { return program_path(); }

void GKT_WinApp::set_print_variables(std::unique_ptr<GKT_PrintVariables> variables) {
    if (!variables) return;
    variables->set_active_document([this]() -> const plat::Document* { return ActiveGktDocOf(main_window()); });
    print_variables_ = std::move(variables);
}

void GKT_WinApp::set_print_settings(std::unique_ptr<GKT_PrintSettings> settings) {
    if (!settings) return;
    // The preview closes before its settings are exchanged, and the new ones are installed before
    // the assignment below destroys the old. Moving the pointer leaves the settings object where
    // it is, so the reference passed to install stays good.
    print_preview_.close();
    settings->set_printer(&printer_);
    print_preview_.install(*settings);
    print_settings_ = std::move(settings);
}

GKT_WinApp::MainAppPublisher GKT_WinApp::set_main_app_publisher(MainAppPublisher publisher) {
    return std::exchange(main_app_publisher(), std::move(publisher));
}

GKT_WinApp::GKT_WinApp(const plat::RegistryStore* store) : mru_(*this) {
    set_registry_store(store);
    set_registry_root("GKT");
    set_print_settings(std::make_unique<GKT_PrintSettings>());
    set_print_variables(std::make_unique<GKT_PrintVariables>());
    on_command(plat::ID_FILE_PRINT_SETUP, [this] { OnFilePrintSetup(); });
    on_command(plat::ID_FILE_PAGE_SETUP, [this] { OnFilePrintSetup(); });

    on_command(plat::ID_FILE_NEW, [this] { OnFileNew(); });
    on_command(plat::ID_FILE_OPEN, [this] { OnFileOpen(); });
    on_command(GKT_CMD_EXAMPLES_FOLDER, [this] { OnExamplesFolder(); });
    on_command(GKT_CMD_TUTORIALS_FOLDER, [this] { OnTutorialsFolder(); });
    on_command(GKT_CMD_FOLDER_11, [this] { OnFolder11(); });
    on_command(GKT_CMD_FOLDER_12, [this] { OnFolder12(); });
    on_command(GKT_CMD_FOLDER_13, [this] { OnFolder13(); });

    // Last, so that whoever receives the pointer finds the commands and print objects in place.
    if (main_app_publisher()) main_app_publisher()(this);
}

void GKT_WinApp::OnExamplesFolder() { open_recent_folder(GKT_STR_EXAMPLES_FOLDER); }
void GKT_WinApp::OnTutorialsFolder() { open_recent_folder(GKT_STR_TUTORIALS_FOLDER); }
void GKT_WinApp::OnFolder11() { open_recent_folder(GKT_STR_FOLDER_11); }
void GKT_WinApp::OnFolder12() { open_recent_folder(GKT_STR_FOLDER_12); }
void GKT_WinApp::OnFolder13() { open_recent_folder(GKT_STR_FOLDER_13); }

GKT_WinApp::~GKT_WinApp() {
    // Before anything else: commands queued by post_command test this handle when they run, and
    // from here on they do nothing.
    alive_.reset();
    if (main_app_publisher()) main_app_publisher()(nullptr);
    // The services installed from this application's resources point into
    // them: none may outlive it.
    if (QXMenu::GetResourceChain() == &resources()) {
        QXMenu::SetResourceChain(nullptr);
        SetMenuTextsLoader({});
        CImageButton::SetResources({});
    }
    // Both handlers capture this object, so the earlier ones go back in before it is gone.
    if (help_installed_) plat::set_win_help_handler(std::move(previous_help_));
    if (start_folder_installed_) plat::set_start_folder_provider(std::move(previous_start_folder_));
    splash_.reset();
    // The update checks' state is the process's: it must not keep this
    // application's store, nor settings read from it, once the store may go.
    CUpdateCheckState& state = update_checker_.state();
    if (update_check_started_ && state.store == registry_store()) {
        state.join_workers();
        state.store = nullptr;
        state.registry_key.clear();
        state.query_address.clear();
        state.product_key.clear();
    }
    // Documents draw through the shared buffer and keep the undo settings:
    // they go before the members they point to.
    CloseAllDocuments(true);
    delete_closed();
    developer_menus_.clear();
    buffer_.reset();
}

bool GKT_WinApp::no_file_given() const {
    return cmd_info_.shell_command == plat::CommandLineInfo::FileNew ||
           cmd_info_.shell_command == plat::CommandLineInfo::FileNothing;
}

bool GKT_WinApp::InitInstance() {
    read_developer_menu_flag();
    SetRegistryKey("Orvexa");
    // Menus, image buttons and links find their images and texts here.
    InstallFrameworkServices(resources());
    // Context help of every dialog goes to the main window's help.
    if (!help_installed_) {
        // Guarded because a second InitInstance would save this application's own handler as the
        // previous one, and the destructor would then put that back. The start folder below is
        // guarded for the same reason.
        previous_help_ = plat::set_win_help_handler([this](unsigned long data, unsigned command) { WinHelp(data, command); });
        help_installed_ = true;
    }
    if (!start_folder_installed_) {
        previous_start_folder_ = plat::set_start_folder_provider([this] { return chooser_folder(); });
        start_folder_installed_ = true;
    }

    // The arguments follow an entry in the program name's slot, as argv has it, so one argument
    // gives a count of 2. The pointers lead into args_, which must not change until the parsing is
    // done.
    std::vector<const char*> argv{"program"};
    for (const std::string& a : args_) argv.push_back(a.c_str());
    cmd_info_ = plat::CommandLineInfo();
    ParseCommandLine(cmd_info_, static_cast<int>(argv.size()), argv.data());

    if (no_file_given()) show_splash();

    CTipsManager::SetHtmlHelpMode(true);
    buffer_ = std::make_unique<GKT_OffscreenBuffer>();

    // The documents' undo snapshots and recovery records, unless the main
    // frame has set them up already.
    if (undo_settings_.temp_folder.empty())
        SetUndoTempFolderAndSettingsKey(undo_settings_, DefaultTempFolder(), get_registry_key(GKT_KEY_PREFERENCES));
    if (undo_settings_.recovery_key.empty()) SetUndoRegistryKey(undo_settings_, get_registry_key(GKT_KEY_ROOT));
    if (undo_settings_.extensions.empty()) SetUndoExtensions(undo_settings_, {get_product_string(GKT_STR_EXTENSION)});

    // Skipped when a list exists already, so a repeated start does not add the folders twice. A
    // list added earlier by other code also keeps this one out.
    if (mru_.lists().empty())
        mru_.AddList(GKT_CMD_RECENT_FOLDER_FIRST, "Recent Directories", "Directory%d",
                     [](const std::string&) { return true; }, kRecentFolderCount, false, 0, false);
    return true;
}

bool GKT_WinApp::OnCmdMsg(unsigned id, int code, plat::CmdUI* ui, plat::CmdHandlerInfo* info) {
    const bool recent = (id >= GKT_CMD_RECENT_FOLDER_FIRST && id <= 33040) ||
                        (id >= GKT_CMD_EXAMPLES_FOLDER && id <= GKT_CMD_FOLDER_11);
    if (recent && mru_.OnCmdMsg(id, code, ui, info)) return true;
    return plat::WinApp::OnCmdMsg(id, code, ui, info);
}

// A path that ends in a separator is taken as a folder: "/work/parts/" opens the chooser there,
// and the result is null even if OnFileOpen then opened files. Null therefore does not by itself
// mean failure.
plat::Document* GKT_WinApp::OpenDocumentFile(const fs::path& path) {
    const std::string text = path.string();
    if (!text.empty() && is_separator(text.back())) {
        open_in_folder_ = text;
        OnFileOpen();
        return nullptr;
    }
    // A file opened while the only document is the untouched one of the start
    // (untitled, unmodified) takes its place, as the class library does.
    plat::Document* untouched = nullptr;
    int documents = 0;
    for (plat::DocTemplate* t : templates())
        for (plat::Document* d : t->GetDocuments()) {
            ++documents;
            if (d->GetPathName().empty() && !d->IsModified()) untouched = d;
        }
    if (documents != 1) untouched = nullptr;
    plat::Document* const opened = plat::WinApp::OpenDocumentFile(path);
    // Closing waits until the new document is open, so a failed open leaves the empty one in
    // place. The last two tests cover a base call that returned this same document or closed it
    // already.
    if (opened && untouched && opened != untouched && !untouched->is_closed()) untouched->OnCloseDocument();
    return opened;
}

void GKT_WinApp::AddToRecentFileList(const std::string& path) {
    // While a recovered document is being opened, its path stays out of both the folder and the
    // file lists.
    if (opening_recovered_) return;
    mru_.AddPath(path);
    plat::WinApp::AddToRecentFileList(path);
    show_main_menu();
}

bool GKT_WinApp::OnOpenRecentFile(unsigned id) {
    const bool handled = plat::WinApp::OnOpenRecentFile(id);
    // A file that could not be opened has left the list.
    show_main_menu();
    return handled;
}

namespace {

// The first item of each block followed by items for the block's further
// entries, so that every entry has an item of its own; the update handlers
// give each its text.
void spread_recent_items(plat::Menu& menu, const std::vector<std::pair<unsigned, int>>& blocks) {
    for (int i = 0; i < menu.item_count(); ++i) {
        if (plat::Menu* sub = menu.sub_menu(i)) {
            spread_recent_items(*sub, blocks);
            continue;
        }
        const plat::MenuItem* item = menu.item_at(i);
        for (const auto& [first, entries] : blocks) {
            if (item->id != first) continue;
            // Copied first, because insert changes the menu that item points into.
            const unsigned flags = item->flags;
            const std::string text = item->text;
            for (int k = 1; k < entries; ++k) menu.insert(i + k, flags, first + unsigned(k), text);
            // Steps over the items just added: with 3 entries and the first item at position 5,
            // new ones go in at 6 and 7 and i becomes 7, so the loop goes on at 8. With no entries
            // the single item stays.
            i += std::max(0, entries - 1);
            break;
        }
    }
}

int entry_count(const plat::RecentFileList* list) {
    // Counts up to the first empty slot, so entries behind a gap are left out. A null list gives
    // 0.
    int n = 0;
    while (list && n < list->GetSize() && !(*list)[n].empty()) ++n;
    return n;
}

}  // namespace

void GKT_WinApp::set_main_menu(plat::Menu menu, std::vector<plat::DocTemplate*> sharing) {
    main_menu_ = std::move(menu);
    main_menu_sharing_ = std::move(sharing);
    show_main_menu();
}

void GKT_WinApp::set_template_menu(plat::DocTemplate* doc_template, plat::Menu menu) {
    // A template with its own menu leaves the shared group. show_main_menu handles that group
    // last, so a template in both would end up with the main menu.
    std::erase_if(main_menu_sharing_, [doc_template](const plat::DocTemplate* t) { return t == doc_template; });
    auto it = std::find_if(template_menus_.begin(), template_menus_.end(),
                           [doc_template](const auto& m) { return m->doc_template == doc_template; });
    if (it == template_menus_.end()) {
        // Held by pointer because the address of shown is given to the template and to callers of
        // template_menu; it must not move when the vector grows.
        template_menus_.push_back(std::make_unique<TemplateMenu>());
        it = std::prev(template_menus_.end());
    }
    (*it)->doc_template = doc_template;
    (*it)->menu = std::move(menu);
    show_main_menu();
}

const plat::Menu* GKT_WinApp::template_menu(const plat::DocTemplate* doc_template) const {
    for (const auto& m : template_menus_)
        if (m->doc_template == doc_template) return &m->shown;
    return nullptr;
}

// Builds the shown menus from the unspread originals, menu and main_menu_. Spreading the same menu
// twice would insert the extra items again, so only copies are changed. A block pairs a list's
// first id with its number of entries: four recent files give {ID_FILE_MRU_FILE1, 4}.
void GKT_WinApp::show_main_menu() {
    std::vector<std::pair<unsigned, int>> blocks{{plat::ID_FILE_MRU_FILE1, entry_count(recent_file_list())}};
    for (const auto& list : mru_.lists()) blocks.emplace_back(list->first_id(), entry_count(list.get()));
    for (const auto& m : template_menus_) {
        m->shown = m->menu;
        spread_recent_items(m->shown, blocks);
        if (m->doc_template) m->doc_template->set_shared_menu(&m->shown);
    }
    if (main_menu_.empty()) {
        // The frame shows the active child's menu again, now spread anew.
        if (plat::FrameWnd* frame = main_window(); frame && !template_menus_.empty()) frame->OnUpdateFrameMenu();
        return;
    }
    plat::Menu shown = main_menu_;
    spread_recent_items(shown, blocks);
    main_menu_shown_ = std::move(shown);
    for (plat::DocTemplate* t : main_menu_sharing_) t->set_shared_menu(&main_menu_shown_);
    if (plat::FrameWnd* frame = main_window()) frame->set_menu(&main_menu_shown_);
}

void GKT_WinApp::OnFileOpen() {
    // A folder the user chose to open from comes first; else the chooser
    // starts where every chooser of the program does.
    const fs::path chosen = std::exchange(open_in_folder_, std::string());
    std::vector<fs::path> paths;
    const unsigned flags = plat::OFN_HIDEREADONLY | plat::OFN_FILEMUSTEXIST;
    if (!GetOpenFilePaths(paths, get_product_string(GKT_STR_OPEN_FILTER), flags, chosen)) return;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        // The question is asked only when a file failed and others are still waiting; after the
        // last one there is nothing to ask.
        if (!OpenDocumentFile(paths[i]) && i + 1 < paths.size() &&
            DoMessageBox("Continue opening files?", plat::MB_YESNO) != plat::IDYES)
            break;
        file_open_folder_ = paths[i].string();
    }
    const std::size_t cut = file_open_folder_.find_last_of("/\\");
    file_open_folder_.resize(cut == std::string::npos ? 0 : cut);
    file_open_folder(true);
}

bool GKT_WinApp::OnIdle(long count) {
    if (splash_ && splash_->is_closed()) splash_.reset();
    return plat::WinApp::OnIdle(count);
}

void GKT_WinApp::set_registry_root(const std::string& key_name) { registry_root_ = kMakerRoot + key_name; }

std::string GKT_WinApp::get_registry_key(int index) const {
    // The position in the table is the index, so the entries must keep the order of the GKT_KEY_
    // constants. Index 5 gives the root followed by \Preferences. An index outside the table gives
    // the bare root, without the backslash that index 0 adds.
    static const char* const kSubKeys[] = {
        "\\", "\\DataTips", "\\StatusBar", "\\Snap", "\\Defaults", "\\Preferences",
        "\\MainFrame Position", "\\FileOpenFolder", "\\Developers", "\\Prompts", "\\Coordinates"};
    if (index < 0 || index >= static_cast<int>(std::size(kSubKeys))) return registry_root_;
    return registry_root_ + kSubKeys[index];
}

std::string GKT_WinApp::get_product_string(int index) const {
    switch (index) {
        case GKT_STR_EXTENSION: return "gkt";
        case GKT_STR_PRODUCT_KEY: return "GKT1";
        case GKT_STR_PRODUCT_NAME: return "GKT Example";
        case GKT_STR_PRODUCT_VERSION: return "GKT Example 1.0";
        case GKT_STR_UPDATE_ADDRESS: return "https://www.orvexa.com/";
        case GKT_STR_HELP_PAGE: return "default.htm";
        case GKT_STR_HELP_FOLDER: return "WebHelp\\";
        case GKT_STR_OPEN_FILTER: return "GKT Files (*.gkt)|*.gkt|";
        case GKT_STR_EXAMPLES_FOLDER:
        case GKT_STR_TUTORIALS_FOLDER:
        case GKT_STR_FOLDER_11: return GetAppFolder();
        // GKT_STR_FOLDER_12 and GKT_STR_FOLDER_13 end here too: open_recent_folder then has no
        // folder to pass on, and OnFileOpen starts the chooser as for an ordinary open.
        default: return std::string();
    }
}

void GKT_WinApp::restore_main_window(plat::FrameWnd& frame) {
    plat::FrameHost* const host = frame.frame_host();
    if (!host) return;
    // Hidden until its place is settled, so the frame does not show up in one spot and jump to
    // another.
    host->show(plat::SW_HIDE);
    bool restored = false;
    if (registry_store()) {
        placement_ = std::make_unique<GKT_WindowPlacement>(*registry_store());
        placement_->set_owner(&frame);
        placement_->set_window(host->placement());
        placement_->set_key_path(get_registry_key(GKT_KEY_MAIN_FRAME_POSITION));
        restored = placement_->restore();
    }
    if (restored) {
        host->show(host->placement()->placement().show_cmd);
        return;
    }
    // Nothing saved: the frame opens maximised, and restoring it gives three
    // quarters of the screen, centred, not the size its menu bar asks for.
    if (plat::WindowPlacementTarget* target = host->placement()) {
        const plat::Size screen = target->primary_screen_size();
        if (screen.cx > 0 && screen.cy > 0) {
            plat::WindowPlacement placement = target->placement();
            // On a 1920 by 1080 screen this gives 1440 by 810 with the corner at 240, 135, so the
            // normal rectangle is {240, 135, 1680, 945}.
            const int width = screen.cx * 3 / 4, height = screen.cy * 3 / 4;
            const int left = (screen.cx - width) / 2, top = (screen.cy - height) / 2;
            placement.normal = {left, top, left + width, top + height};
            placement.show_cmd = plat::SW_HIDE;
            target->set_placement(placement);
        }
    }
    host->show(plat::SW_SHOWMAXIMIZED);
}

void GKT_WinApp::save_main_window() {
    // There is no placement object if the frame had no host or the application no registry store;
    // nothing is saved then.
    if (placement_) placement_->save();
}

bool GKT_WinApp::recent_file_prompt(unsigned id, std::string& text) const {
    // The ids are consecutive, so an id's distance from the first is its index in the list:
    // ID_FILE_MRU_FILE1 + 2 names the third file. When the result is false, text is left
    // untouched.
    if (id < plat::ID_FILE_MRU_FILE1 || id > plat::ID_FILE_MRU_FILE16) return false;
    const plat::RecentFileList* list = recent_file_list();
    const int index = static_cast<int>(id - plat::ID_FILE_MRU_FILE1);
    // An id past the list's entries has no file to name.
    if (!list || index >= list->GetSize() || (*list)[index].empty()) return false;
    text = "Open " + (*list)[index];
    return true;
}

// An id of -1 means that there is no splash picture. A window that fails to show is dropped at
// once, so OnIdle has nothing to look after.
bool GKT_WinApp::show_splash() {
    const int id = splash_bitmap_id();
    if (id == -1) return false;
    splash_ = std::make_unique<GKT_SplashWnd>(resources(), static_cast<unsigned>(id), kSplashDurationMs);
    if (!splash_->show()) {
        splash_.reset();
        return false;
    }
    return true;
}

void GKT_WinApp::start_update_check() {
    // The state belongs to the process, so a store or address opener that is already set is kept.
    // update_check_started_ tells the destructor that it may have to clear this state. Everything
    // is filled in before Init is called.
    CUpdateCheckState& state = update_checker_.state();
    if (!state.store) state.store = registry_store();
    update_check_started_ = true;
    SetUpdateHistoryAddress(get_product_string(GKT_STR_UPDATE_ADDRESS).c_str(), state);
    // "Install update now" shows the update's page in the user's browser.
    if (!state.open_address) state.open_address = OpenWebAddress;
    update_checker_.Init(get_product_string(GKT_STR_PRODUCT_VERSION).c_str(), update_check_off_);
}

bool GKT_WinApp::offer_crash_recovery(bool delete_all) {
    if (!registry_store()) return false;
    return OfferCrashRecovery(undo_settings_, *registry_store(), *this, delete_all);
}

GKT_RecoveredDocument* GKT_WinApp::open_document_file(const fs::path& path) {
    // Null also when the file did open but its document is not a GKT_RecoveredDocument.
    return dynamic_cast<GKT_RecoveredDocument*>(OpenDocumentFile(path));
}

void GKT_WinApp::post_command(unsigned command_id) {
    // The command runs later, when this object may be gone. The handle is tested first, so no
    // member is touched after the destructor has reset it.
    plat::post_to_ui([this, alive = lifetime(), command_id] {
        if (alive.lock() && main_window()) plat::route_command(*main_window(), command_id);
    });
}

// Each document's views are copied before the loop, because a command may add or close views and
// so change the list being walked.
void GKT_WinApp::send_command_to_all_views(unsigned id) {
    for (plat::DocTemplate* t : templates())
        for (plat::Document* d : t->GetDocuments())
            for (plat::View* v : std::vector<plat::View*>(d->GetViews())) plat::route_command(*v, id);
}

plat::DesktopEntry GKT_WinApp::desktop_entry() const {
    plat::DesktopEntry entry;
    entry.id = "orvexa-" + slug(get_product_string(GKT_STR_PRODUCT_KEY));
    entry.name = get_product_string(GKT_STR_PRODUCT_VERSION);
    entry.comment = get_product_string(GKT_STR_PRODUCT_NAME);
    entry.program = program_path();
    entry.icon = entry.id;
    return entry;
}

// Only the first template is described. An empty result means that there is nothing to register:
// no template, no type id or no extension.
std::vector<plat::FileType> GKT_WinApp::file_types() const {
    const std::vector<plat::DocTemplate*> list = templates();
    if (list.empty()) return {};
    std::string type_id, type_name, extensions;
    if (!list.front()->GetDocString(type_id, plat::DocTemplate::regFileTypeId) || type_id.empty()) return {};
    list.front()->GetDocString(type_name, plat::DocTemplate::regFileTypeName);
    list.front()->GetDocString(extensions, plat::DocTemplate::filterExt);

    plat::FileType type;
    type.mime_type = "application/x-" + slug(type_id);
    type.comment = type_name.empty() ? type_id : type_name;
    std::size_t start = 0;
    // For "*.gkt;*.dat" the first piece ends at 5 and gives gkt; the next starts at 6, finds no
    // semicolon and ends at the length, 11, giving dat; start is then 12 and the loop stops. min
    // turns npos into the length.
    while (start <= extensions.size()) {
        const std::size_t end = std::min(extensions.find(';', start), extensions.size());
        std::string ext = extensions.substr(start, end - start);
        // Takes off the leading "*."; a piece made of those characters alone, such as "*.*",
        // becomes empty and is skipped.
        ext.erase(0, ext.find_first_not_of("*."));
        if (!ext.empty()) type.extensions.push_back(ext);
        start = end + 1;
    }
    if (type.extensions.empty()) return {};
    return {type};
}

plat::FileTypeRegistration GKT_WinApp::register_file_types(const fs::path& data_folder, bool refresh) {
    const std::vector<plat::FileType> types = file_types();
    if (types.empty()) {
        plat::FileTypeRegistration none;
        none.error = "no document type to register";
        return none;
    }
    return plat::register_file_types(desktop_entry(), types, data_folder, refresh);
}

// The framework's popup goes in first, then the product's unless menu_id is 0. Each is found by
// its text, so renaming it in the resource makes it drop out of the bar without an error.
void GKT_WinApp::append_developer_menu(QXMenu* menu_bar, unsigned menu_id, const std::string& popup_name) {
    if (!developer_ || !menu_bar) return;
    // The bar gets copies: the loaded menus stay with the application.
    const auto append_copy = [menu_bar](const QXMenu& popup, std::string_view text) {
        auto copy = std::make_unique<QXMenu>();
        copy->AppendFromMenu(&popup, false, 0);
        menu_bar->AppendMenu(plat::MF_POPUP, std::move(copy), text);
    };
    auto framework = std::make_unique<QXMenu>();
    if (framework->LoadMenu(GKT_IDR_FRAME_MENU, resources()))
        if (const QXMenu* popup = framework->FindPopupByText("Developer")) append_copy(*popup, "Developer&GKT");
    developer_menus_.push_back(std::move(framework));
    if (menu_id == 0) return;
    auto product = std::make_unique<QXMenu>();
    if (product->LoadMenu(menu_id, resources()))
        if (const QXMenu* popup = product->FindPopupByText(popup_name)) append_copy(*popup, "&DeveloperApp");
    developer_menus_.push_back(std::move(product));
}

void GKT_WinApp::read_developer_menu_flag() {
    if (!registry_store()) return;
    plat::RegistryValue value;
    if (!registry_store()->get_value(plat::HKEY_CURRENT_USER, get_registry_key(GKT_KEY_DEVELOPERS), kDeveloperValue,
                                     value))
        return;
    // Only the first byte counts, nonzero meaning on. A missing store, value or data leaves the
    // flag as it was.
    if (!value.data.empty()) developer_ = value.data.front() != 0;
}

void GKT_WinApp::toggle_developer_menu() {
    // Read again first, so that the stored value is what gets flipped, even if another run has
    // changed it since this one started.
    read_developer_menu_flag();
    developer_ = !developer_;
    if (const plat::RegistryStore* store = registry_store()) {
        const std::string key = get_registry_key(GKT_KEY_DEVELOPERS);
        if (store->create_key(plat::HKEY_CURRENT_USER, key))
            store->set_value(plat::HKEY_CURRENT_USER, key, kDeveloperValue, plat::REG_BINARY,
                             std::string(1, developer_ ? '\1' : '\0'));
    }
    plat::message_box("This change will not take effect until\nthe next time the application is started",
                      std::string(), plat::MB_OK);
}

std::string GKT_WinApp::file_open_folder(bool write) {
    // Without a store the folder lives in memory for this run only. When reading, a key that
    // cannot be opened leaves the folder as it is.
    if (!registry_store()) return file_open_folder_;
    GKT_Registry registry(*registry_store());
    const std::string key = get_registry_key(GKT_KEY_FILE_OPEN_FOLDER);
    if (write) {
        if (registry.open_key(key, true, plat::KEY_ALL_ACCESS))
            registry.write_string(kOpenFolderValue, file_open_folder_);
        return file_open_folder_;
    }
    if (registry.open_key(key, false, plat::KEY_READ)) file_open_folder_ = registry.read_string(kOpenFolderValue, "");
    return file_open_folder_;
}

void GKT_WinApp::open_recent_folder(int string_index) {
    open_in_folder_ = get_product_string(string_index);
    OnFileOpen();
}

// Tries in turn the active document's folder, the remembered open folder and the first entry of
// each recent list. Each must be an absolute path to a folder that exists, so one deleted since is
// passed over. An empty result means that none was found.
fs::path GKT_WinApp::chooser_folder() {
    const auto folder_of = [](const fs::path& path) {
        std::error_code ec;
        return !path.empty() && path.is_absolute() && fs::is_directory(path, ec);
    };
    if (const plat::View* view = ActiveViewOf(main_window()))
        if (const plat::Document* doc = view->GetDocument(); doc && !doc->GetPathName().empty())
            if (const fs::path folder = doc->GetPathName().parent_path(); folder_of(folder)) return folder;
    if (file_open_folder_.empty()) file_open_folder(false);
    if (folder_of(file_open_folder_)) return file_open_folder_;
    for (const auto& list : mru_.lists())
        if (list && list->GetSize() > 0 && folder_of((*list)[0])) return (*list)[0];
    return {};
}

// Hands out pointers into this object and callbacks that capture it, so the result must not be
// used once the application is gone. shared_buffer is null before InitInstance. developer_tips is
// the flag's value at this moment, while opening_recovered asks afresh at each call.
GKT_DocServices GKT_WinApp::doc_services() {
    GKT_DocServices services;
    services.undo_settings = &undo_settings_;
    services.store = registry_store();
    services.default_extension = get_product_string(GKT_STR_EXTENSION);
    services.shared_buffer = buffer_.get();
    services.snap_registry_key = get_registry_key(GKT_KEY_SNAP);
    services.developer_tips = developer_;
    services.repaint_main_window = [this] { repaint_main_window(); };
    services.opening_recovered = [this] { return is_opening_recovered(); };
    services.grid_dialog = ShowGridSettingsDialog;
    services.snap_dialog = ShowSnapSettingsDialog;
    services.open_folder = OpenDocumentFolder;
    services.open_in_editor = OpenDocumentFilesInEditor;
    services.middle_button_down = IsMiddleButtonDown;
    services.hover_request = RequestHover;
    services.write_info_report = WriteUnitSystemsSummary;
    return services;
}

void GKT_WinApp::WinHelp(unsigned long data, unsigned command) {
    if (auto* frame = dynamic_cast<GKT_MainFrame*>(main_window())) frame->WinHelp(data, command);
}

void GKT_WinApp::OnFilePrintSetup() {
    // Over the preview while it shows, else over the main window.
    plat::Wnd* parent = print_preview_.preview_view();
    if (!parent) parent = main_window();
    // Any answer but OK leaves the preview as it is. The preview is looked up again afterwards
    // because parent may be the main window instead.
    if (CDoModal::print_setup_dialog(printer_, parent) != plat::IDOK) return;
    // An open preview takes the new paper at its next paint.
    if (GKT_PreviewView* preview = print_preview_.preview_view()) preview->Invalidate();
}

void GKT_WinApp::repaint_main_window() {
    // A null frame fails the cast below too, so with no main window neither branch runs. A frame
    // of another kind gets a plain repaint of its whole window.
    plat::FrameWnd* const frame = main_window();
    // The main frame's own repaint also redraws the drawing-aid panes.
    if (auto* main = dynamic_cast<GKT_MainFrame*>(frame))
        main->invalidate(main);
    else if (frame && frame->frame_host())
        frame->frame_host()->window().invalidate(nullptr, true);
}
