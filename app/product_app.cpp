/*
 * Runs the modeler as a desktop program, from reading its preferences to handing files between two
 * starts of it. The constructor loads the stored settings and binds the menu commands;
 * InitInstance then takes the instance lock, hands its file to a running instance or builds
 * templates, main window and first model, in that order. A worker thread listens for open commands
 * of later starts and posts them to the UI thread, where OnDDECommand carries them out. The import
 * commands reuse the ordinary file-open path, with a mode that narrows its file filter while it
 * runs. ExitInstance and the destructor both stop the worker before the members it uses go away.
 */
#include "app/product_app.h"

#include <system_error>
#include <utility>

#include "app/child_frame.h"
#include "app/doc_template.h"
#include "app/interface_doc.h"
#include "app/interface_view.h"
#include "app/main_frame.h"
#include "app/product_resources.h"
#include "app/project_text_fields.h"
#include "app/quarvel_print_settings.h"
#include "framework/cad/controls/do_modal.h"
#include "framework/cad/controls/preferences_dialog.h"
#include "framework/cad/controls/qx_menu.h"
#include "framework/cad/document/cad_doc.h"
#include "framework/cad/document/crash_recovery.h"
#include "framework/cad/print/preview_view.h"
#include "framework/cad/shell/info_viewer_frame.h"
#include "framework/cad/shell/splash_wnd.h"
#include "framework/cad/view/info_viewer.h"
#include "framework/cad/view/view_cad.h"
#include "framework/core/formatting.h"
#include "framework/core/product.h"
#include "framework/core/registry.h"
#include "framework/core/version.h"
#include "framework/entities/entity.h"
// The drawing tools register their item types from these headers: the
// framework's drawing states make them by name.
#include "model/objects/tools/box_tools.h"
#include "model/objects/tools/dimension_tools.h"
#include "model/objects/tools/image_tool.h"
#include "model/objects/tools/line_tools.h"
#include "model/objects/tools/measure.h"
#include "model/objects/tools/ruler.h"
#include "model/objects/tools/text_tool.h"
#include "plat/command.h"
#include "plat/frame_host.h"
#include "plat/message_box.h"
#include "plat/toolkit.h"
#include "plat/types.h"
#include "plat/ui_thread.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRecentFiles = 6;
// How long the channel's worker waits for a peer before it looks at its stop flag.
constexpr int kServePollMs = 100;
// Holds 1 once the user has asked not to see the screen again; a missing value or 0 means that it
// is shown.
constexpr const char kGettingStartedValue[] = "GettingStartedScreen";
// The title the Getting Started screen names, and its button's page.
constexpr const char kWelcomeTitle[] = "Quarvel 6.0";
constexpr const char kGettingStartedPage[] = "WebHelp\\Quarvel.htm";
// Where the results program keeps its display options, beside the model's key.
constexpr const char kModelKeyPart[] = "\\Model";
constexpr const char kResultsKeyPart[] = "\\Interpret";
constexpr const char kMeshColourKey[] = "\\DisplayOptionsQuarvel";
// The maker's name and first year of its copyright line in the About box.
constexpr int kFirstCopyrightYear = 1990;
constexpr const char kMakerName[] = "Orvexa";
constexpr const char kNoModelMessage[] = "The start-up could not be completed: no model could be made.";
constexpr const char kTechnicalSupportTitle[] = "Quarvel Modeler";
constexpr const char kUpdateHistoryAddress[] = "https://www.orvexa.com/quarvel/whats-new";

// The show commands that leave a window minimised (7: minimised without activation).
constexpr int kShowMinNoActive = 7;
bool is_minimised_show(int show) {
    return show == plat::SW_SHOWMINIMIZED || show == plat::SW_MINIMIZE || show == kShowMinNoActive;
}

}  // namespace

std::unique_ptr<plat::MDIFrameWnd> MakeQuarvelMainFrame() { return std::make_unique<CMainFrame>(); }

CQuarvelApp::CQuarvelApp(const plat::RegistryStore* store) : GKT_WinApp(store) {
    // The root is set before any setting is read, because the exchange functions below ask
    // get_registry_key for their keys. Each call with false is a load that leaves the member's own
    // default in place when nothing usable is stored.
    set_registry_root("Quarvel 6.0\\Model");
    LoadTooltipCoordinatesSetting(coordinates_in_tooltips_, false);
    ExchangeDrawV5VertexSetting(draw_v5_vertex_, false);
    ExchangeShowLengthAngleSetting(show_length_angle_, false);
    ExchangeAutoLinerRemovalSetting(automatic_liner_removal_, false);
    ExchangePreferUncompressedSetting(prefer_uncompressed_, false);
    RegisterQuarvelResources(resources());
    set_print_variables(std::make_unique<CProjectTextFields>(this));
    // Takes the address of the print variables installed on the line before, so the two steps
    // cannot be swapped.
    auto print_settings = std::make_unique<CQuarvelPrintSettings>(store, &get_print_variables());
    print_settings->SetPreviewHooks(
        [this] {
            // The main window does not exist yet when the hook is set, so it is looked up at each
            // call. With no window, or a frame of another class, the cast gives null and the
            // answer is that no preview is open.
            const auto* frame = dynamic_cast<const CMainFrame*>(main_window());
            return frame && frame->is_in_print_preview();
        },
        [this] {
            if (GKT_PreviewView* preview = print_preview().preview_view()) preview->refresh();
        });
    set_print_settings(std::move(print_settings));
    on_command(plat::ID_FILE_PAGE_SETUP, [this] { OnPageSetup(); });
    on_command(plat::ID_APP_ABOUT, [this] { OnAppAbout(); });
    // Model objects look up their right-click pop-ups by name in this menu.
    SetDefaultContextMenu(0, QV_IDR_CONTEXT_MENU);
    SetContextMenuDefaults(0, 0);
    // The image tool asks for its picture with the open-file dialog.
    CMeasure_Image::SetDefaultFileChooser(ChooseImageFile);
    on_command(QV_CMD_TECHNICAL_SUPPORT, [this] { OnTechnicalSupport(); });
    on_command(QV_CMD_CHECK_UPDATES, [this] { OnCheckForUpdates(); });
    on_command(QV_CMD_CHECK_MAKER_UPDATES, [this] { OnCheckMakerUpdates(); });
    on_command(QV_CMD_AUTOMATIC_UPDATES, [this] { OnToggleAutomaticUpdates(); });
    on_update(QV_CMD_AUTOMATIC_UPDATES,
              [this](plat::CmdUI& ui) { ui.SetCheck(update_checker().AutomaticUpdatesEnabled()); });
    on_command(QV_CMD_IMPORT_KESSA, [this] { OnImportKessa(); });
    on_command(QV_CMD_IMPORT_VANTLE2D, [this] { OnImportVantle2D(); });
    // CanImport is asked at each update of the menu item, so importers and dialogs installed after
    // construction still enable it.
    on_update(QV_CMD_IMPORT_KESSA, [this](plat::CmdUI& ui) { ui.Enable(CanImport(ImportMode::kessa)); });
    on_update(QV_CMD_IMPORT_VANTLE2D, [this](plat::CmdUI& ui) { ui.Enable(CanImport(ImportMode::vantle2d)); });
    on_command(QV_CMD_WINDOW_NEXT, [this] {
        if (auto* frame = dynamic_cast<plat::MDIFrameWnd*>(main_window())) frame->MDINext();
    });
}

// Needed even though ExitInstance stops the channel too: a start can end without ExitInstance
// having done so, and destroying a std::thread that is still joinable terminates the program.
// After an earlier stop the thread is no longer joinable and is not joined twice.
CQuarvelApp::~CQuarvelApp() { stop_execute_channel(); }

void CQuarvelApp::OnAppAbout() {
    CDoModal::about_dialog("About Quarvel", GetVersionLabel(true), GetBuildDateTimeText(),
                           GetCopyrightText(kFirstCopyrightYear, kMakerName), QV_IDR_MAINFRAME);
}

void CQuarvelApp::OnTechnicalSupport() {
    CDoModal::tech_support_dialog(kTechnicalSupportTitle, GetVersionLabel(true));
}

void CQuarvelApp::OnCheckForUpdates() {
    // The update may close the program: nothing unsaved is put at risk.
    // Without an address there is nothing to check, and no reason to save.
    if (update_checker().HasUpdateAddress() && AnyDocumentModified()) {
        plat::message_box("Please save your document\nbefore checking for updates", ProductTitle,
                          plat::MB_OK | plat::MB_ICONINFORMATION);
        return;
    }
    update_checker().CheckNow();
}

void CQuarvelApp::OnCheckMakerUpdates() { update_checker().RunUpdater(); }

void CQuarvelApp::OnToggleAutomaticUpdates() { update_checker().ToggleAutomaticUpdates(); }

std::string CQuarvelApp::get_product_string(int index) const { return GetAppString(index); }

std::string CQuarvelApp::GetAppString(int index) const {
    switch (index) {
        case GKT_STR_EXTENSION: return "fea";
        case GKT_STR_PRODUCT_KEY: return "Quarvel_6";
        case GKT_STR_PRODUCT_NAME: return "Quarvel";
        case GKT_STR_PRODUCT_VERSION: return ProductTitle;
        case GKT_STR_UPDATE_ADDRESS: return kUpdateHistoryAddress;
        case GKT_STR_HELP_PAGE: return "Quarvel.htm";
        case GKT_STR_HELP_FOLDER: return "WebHelp\\";
        // While an import runs, the open dialog's filter offers the one foreign format; otherwise
        // it offers the program's own files first and both foreign formats after them. The text is
        // made of label and pattern pairs, each part ended by a bar.
        case GKT_STR_OPEN_FILTER:
            switch (import_mode_) {
                case ImportMode::kessa:
                    return "Kessa Files (*.kes; *.ked; *.kep; *.ipt)|*.kes;*.ked;*.kep;*.ipt|All Files (*.*)|*.*||";
                case ImportMode::vantle2d: return "Vantle2D File Format (*.vnt)|*.vnt|All Files (*.*)|*.*|";
                case ImportMode::none: break;
            }
            return "All Quarvel Files (*.fea; *.fez)|*.fea;*.zip;*.fez|"
                   "Kessa Files (*.kes; *.ked; *.kep; *.ipt)|*.kes;*.ked;*.kep;*.ipt|"
                   "Vantle2D File Format (*.vnt)|*.vnt|All Files (*.*)|*.*|";
        case GKT_STR_EXAMPLES_FOLDER: return GetAppFolder() + "Examples";
        case GKT_STR_TUTORIALS_FOLDER: return GetAppFolder() + "Examples/Tutorials";
        // The base class is named explicitly: an unqualified call would come back here through
        // get_product_string and recurse without end.
        default: return GKT_WinApp::get_product_string(index);
    }
}

bool CQuarvelApp::CanImport(ImportMode mode) const {
    switch (mode) {
        // Both parts are required, the importer and the dialog that asks for its options; with one
        // of them missing the menu item stays disabled.
        case ImportMode::kessa: return dialogs_.importers.kessa && dialogs_.analysis.kessa_import_options;
        case ImportMode::vantle2d: return dialogs_.importers.vantle != nullptr;
        case ImportMode::none: break;
    }
    return false;
}

// Runs the normal file-open command with import_mode_ set, which GetAppString reads to choose the
// filter. The guard's destructor puts the mode back to none on every way out, an exception
// included, so a later plain open gets the full filter again.
void CQuarvelApp::open_for_import(ImportMode mode) {
    struct ModeForOneRun {
        CQuarvelApp& app;
        ~ModeForOneRun() { app.import_mode_ = ImportMode::none; }
    } reset{*this};
    import_mode_ = mode;
    OnFileOpen();
}

// The value -1 stands for no splash. splash_allowed_ is settled in InitInstance before the base
// class starts up, so a change to it after that comes too late.
int CQuarvelApp::splash_bitmap_id() const { return splash_allowed_ ? static_cast<int>(QV_IDB_SPLASH) : -1; }

std::vector<plat::FileType> CQuarvelApp::file_types() const {
    return {{"application/x-quarvel-model", "Quarvel model", {"fea", "fez"}}};
}

plat::DesktopEntry CQuarvelApp::desktop_entry() const {
    plat::DesktopEntry entry = GKT_WinApp::desktop_entry();
    entry.name = ProductTitle;
    entry.comment = "Interactive modeler for 2D finite-element analysis";
    return entry;
}

// Reads or switches off the start screen, depending on store. With store true the value becomes 1
// and the result is false, even if the key could not be opened for writing. With store false a
// missing store, key or value leaves 0, so the result is true and the screen appears.
bool CQuarvelApp::IsGettingStartedEnabled(bool store) {
    int value = 0;
    if (registry_store()) {
        GKT_Registry registry(*registry_store());
        const std::string key = get_registry_key(GKT_KEY_PREFERENCES);
        if (store) {
            value = 1;
            if (registry.open_key(key, true, plat::KEY_ALL_ACCESS)) registry.write_int(kGettingStartedValue, value);
        } else if (registry.open_key(key, false, plat::KEY_READ)) {
            value = registry.read_int(kGettingStartedValue, 0);
        }
    } else if (store) {
        value = 1;
    }
    return value == 0;
}

void CQuarvelApp::ShowGettingStarted() {
    if (!IsGettingStartedEnabled(false) || !dialogs_.analysis.welcome) return;
    const CAnalysisDialogs::WelcomeChoice choice = dialogs_.analysis.welcome(kWelcomeTitle);
    // The two answers are independent: a user can open the page and turn the screen off in the
    // same visit. Passing true here stores the refusal; it does not enable anything.
    if (choice.dont_show_again) IsGettingStartedEnabled(true);
    if (choice.getting_started) OpenInstalledPage(kGettingStartedPage, ProductTitle);
}

// Moves one yes/no preference between the registry and value. On loading, value is touched only if
// the key opens and the entry has the binary type; in every other case the caller's default
// stands. Without a registry store nothing happens in either direction.
void CQuarvelApp::exchange_flag(const char* name, bool& value, bool store) {
    if (!registry_store()) return;
    GKT_Registry registry(*registry_store());
    const std::string key = get_registry_key(GKT_KEY_PREFERENCES);
    if (store) {
        if (!registry.open_key(key, true, plat::KEY_ALL_ACCESS)) return;
        registry.set_storing(true);
        registry.exchange_bool(name, value);
    } else if (registry.open_key(key, false, plat::KEY_READ) && registry.value_type(name) == plat::REG_BINARY) {
        registry.exchange_bool(name, value);
    }
}

// Text counterpart of exchange_flag. On loading, an entry of another type or one longer than
// kMaxTextLength leaves value as the caller set it; a text of exactly that length is still
// accepted.
void CQuarvelApp::exchange_text(const char* name, std::string& value, bool store) {
    if (!registry_store()) return;
    GKT_Registry registry(*registry_store());
    const std::string key = get_registry_key(GKT_KEY_PREFERENCES);
    if (!registry.open_key(key, store, store ? plat::KEY_ALL_ACCESS : plat::KEY_READ)) return;
    if (store) {
        registry.write_string(name, value);
        return;
    }
    // A text the Preferences could not have written is not taken.
    if (registry.value_type(name) != plat::REG_SZ) return;
    // Read into a local first, so that a text that is too long is dropped whole instead of being
    // cut or overwriting the caller's value.
    std::string read = registry.read_string(name, value);
    if (read.size() <= CPreferencesDialog::kMaxTextLength) value = std::move(read);
}

// The names passed here and in the functions below are the stored value names. Changing a letter
// of one makes the program lose sight of what users have already saved under it.
void CQuarvelApp::LoadTooltipCoordinatesSetting(bool& value, bool store) {
    exchange_flag("Coordinates in tooltips", value, store);
}
void CQuarvelApp::ExchangeDrawV5VertexSetting(bool& value, bool store) {
    exchange_flag("Draw v5 style vertex", value, store);
}
void CQuarvelApp::ExchangeShowLengthAngleSetting(bool& value, bool store) {
    exchange_flag("show length and angle while drawing", value, store);
}
void CQuarvelApp::ExchangeAutoLinerRemovalSetting(bool& value, bool store) {
    exchange_flag("automatic liner removal", value, store);
}
void CQuarvelApp::ExchangePreferUncompressedSetting(bool& value, bool store) {
    exchange_flag("prefer uncompressed format", value, store);
}
void CQuarvelApp::ExchangeDefaultAuthor(std::string& value, bool store) { exchange_text("Default Author", value, store); }
void CQuarvelApp::ExchangeDefaultCompany(std::string& value, bool store) {
    exchange_text("Default Company", value, store);
}
void CQuarvelApp::ExchangeCustomDiscretizeByFactor(bool& value, bool store) {
    exchange_flag("Custom Discretize By Factor", value, store);
}

// Derives the results program's key from the model's own. A root ending in "Quarvel 6.0\Model\"
// first loses its trailing backslash, then has "\Model" replaced by "\Interpret", and ends as
// "Quarvel 6.0\Interpret\DisplayOptionsQuarvel". A root with another ending keeps it and just
// gains the last part.
std::string CQuarvelApp::mesh_colour_key() const {
    std::string key = get_registry_key(GKT_KEY_ROOT);
    while (!key.empty() && key.back() == '\\') key.pop_back();
    const std::string model = kModelKeyPart;
    // The length is tested first because the subtraction is unsigned: for a key shorter than
    // "\Model" it would wrap to a huge position and compare would throw.
    if (key.size() >= model.size() && key.compare(key.size() - model.size(), model.size(), model) == 0)
        key.replace(key.size() - model.size(), model.size(), kResultsKeyPart);
    return key + kMeshColourKey;
}

void CQuarvelApp::ExchangeMeshColour(plat::Colour& value, bool store) {
    if (!registry_store()) return;
    GKT_Registry registry(*registry_store());
    if (!registry.open_key(mesh_colour_key(), store, store ? plat::KEY_ALL_ACCESS : plat::KEY_READ)) return;
    // Sets the direction for the exchange that follows, so the same call serves for loading and
    // saving the colour.
    registry.set_storing(store);
    registry.exchange_color("mesh_colour", value);
}

bool CQuarvelApp::OpenPage(const std::string& target) {
    // The desktop's codes: 2 no such file, 5 no access, above 32 opened.
    const int code = RunShellOpen(target);
    if (code > 32) return true;
    // Every code up to 32 other than 2 and 5 gets the last text; code 31, for example, is reported
    // as no program opening the target.
    const char* why = code == 2   ? "The file does not exist."
                      : code == 5 ? "Access is denied."
                                  : "No program of the desktop opens it.";
    plat::message_box("Cannot open \"" + target + "\".\n\n" + why, ProductTitle, plat::MB_OK | plat::MB_ICONWARNING);
    return false;
}

std::string CQuarvelApp::GetProgramFolder() { return GetAppFolder(); }

// Reaches documents through their templates and stops at the first modified one. OnCheckForUpdates
// relies on it to hold back an update while work is unsaved.
bool CQuarvelApp::AnyDocumentModified() const {
    for (const plat::DocTemplate* doc_template : templates())
        for (const plat::Document* document : doc_template->GetDocuments())
            if (document->IsModified()) return true;
    return false;
}


// Returns false in every case, so that InitInstance can report the reason and give up in one
// statement.
bool CQuarvelApp::fail_start(const std::string& why) {
    plat::message_box(why, ProductTitle, plat::MB_OK | plat::MB_ICONERROR);
    return false;
}

// A false result means either a failed start or a file handed to a running instance; handed_over_
// tells the two apart. The order matters throughout: the lock result decides on hand-over and
// recovery, and the templates must exist before the main window is made, because create_main_frame
// gives them their menus.
bool CQuarvelApp::InitInstance() {
    // A lock that cannot be used tells nothing: count another instance as
    // running, so that the recovery never deletes a running instance's files.
    const bool locked = instance_lock_.acquire(AppendUserSuffix(ProductInstanceName), instance_folder_);
    another_instance_ = !locked || instance_lock_.already_held();

    // The splash is kept back when the Getting Started screen is due or the results program is
    // already running. This comes before the base InitInstance, after which the splash window may
    // already exist.
    splash_allowed_ = !IsGettingStartedEnabled(false) && !plat::is_running(kResultsTag, instance_folder_);
    if (!GKT_WinApp::InitInstance()) return false;
    if (GKT_SplashWnd* shown = splash()) shown->set_close_on_input(false);
    // A lock of this program's own, named by its executable, while it runs.
    if (const std::string program = program_file().stem().string(); !program.empty())
        program_lock_.acquire(program, instance_folder_);

    // A second start with a file hands it to the running instance and ends.
    const plat::CommandLineInfo& info = command_line_info();
    if (another_instance_ && !no_file_given() && !info.file_name.empty()) {
        std::error_code ec;
        // The running instance may have another current folder, so a relative name has to be made
        // absolute here. Started in /work, "models/../dam.fea" becomes "/work/dam.fea". If that
        // fails, the name is sent as it was given.
        const fs::path file = fs::absolute(info.file_name, ec);
        const std::string path = ec ? info.file_name : file.lexically_normal().string();
        // If the running instance cannot be reached, the start is not abandoned: it goes on below
        // and opens the file itself.
        if (plat::send_execute(execute_tag(), plat::format_open_command(path), instance_folder_)) {
            handed_over_ = true;
            return false;
        }
    }

    LoadStdProfileSettings(kRecentFiles);
    // Factories that were set before the start are kept; the interface document and view serve
    // only where none was given.
    if (!make_document_) make_document_ = [this] { return std::make_unique<CInterfaceDoc>(doc_services()); };
    if (!make_view_) make_view_ = [] { return std::make_unique<CInterfaceView>(); };
    model_template_ = AddDocTemplate(std::make_unique<CQuarvelDocTemplate>(
        QV_IDR_MODEL, resources().string_or_empty(QV_IDR_MODEL), make_document_,
        [] { return std::make_unique<CChildFrame>(); }, make_view_));
    // Info viewer frames are opened on an existing document by OpenInfoViewer, which is why this
    // pointer is kept; it is null until this step.
    info_viewer_template_ = AddDocTemplate(std::make_unique<CQuarvelDocTemplate>(
        GKT_IDR_INFO_VIEWER, resources().string_or_empty(GKT_IDR_INFO_VIEWER), make_document_,
        [] { return std::make_unique<CInfoViewerFrame>(); }, [] { return std::make_unique<CInfoViewer>(); }));

    if (!create_main_frame())
        return fail_start("The main window of " + std::string(ProductTitle) + " could not be made.");
    // Without the channel a second start opens its file in a window of its own.
    start_execute_channel();
    register_file_types(data_folder_, refresh_desktop_);
    restore_main_window(*main_window());
    // The key has to be in place before load_profiles, which reads the stored profiles.
    get_print_settings().set_registry_key(get_registry_key(GKT_KEY_ROOT));
    get_print_settings().load_profiles();

    if (!another_instance_) recovered_ = offer_crash_recovery(true);
    // Recovered models take the place of the command line: no file is opened, no new model is made
    // and the Getting Started screen is passed over.
    if (recovered_) {
        send_command_to_all_views(QV_CMD_ZOOM_ALL);
    } else {
        // A copy, because the fallback below changes the shell command while info refers to the
        // application's own, constant one.
        plat::CommandLineInfo shell = info;
        const bool opening = shell.shell_command == plat::CommandLineInfo::FileOpen;
        if (!ProcessShellCommand(shell)) {
            // A start that was not opening a file has nothing simpler to fall back on, so its
            // failure ends the program.
            if (!opening) return fail_start(kNoModelMessage);
            // The file that cannot be opened has been reported; the program
            // goes on as a start without a file does.
            shell.shell_command = plat::CommandLineInfo::FileNew;
            if (!ProcessShellCommand(shell)) return fail_start(kNoModelMessage);
        }
        if (no_file_given()) ShowGettingStarted();
    }
    start_update_check();
    return true;
}

int CQuarvelApp::ExitInstance() {
    // The channel goes before the instance lock: otherwise a new start could take the lock as the
    // first instance while this one was still listening under the same tag.
    stop_execute_channel();
    program_lock_.release();
    instance_lock_.release();
    return GKT_WinApp::ExitInstance();
}

// Makes sure that a file arriving from another start can be seen. The window's recorded show
// command replaces the start-up one; if it or the host says minimised, as with code 7, it becomes
// maximised, and other states are kept. This must be set before the base class carries out the
// command. Without a frame host the command is passed on directly.
bool CQuarvelApp::OnDDECommand(const std::string& command) {
    plat::FrameWnd* const frame = main_window();
    if (plat::FrameHost* host = frame ? frame->frame_host() : nullptr) {
        int show = cmd_show();
        if (plat::WindowPlacementTarget* placement = host->placement()) show = placement->placement().show_cmd;
        if (host->is_minimised() || is_minimised_show(show)) show = plat::SW_SHOWMAXIMIZED;
        set_cmd_show(show);
    }
    return GKT_WinApp::OnDDECommand(command);
}

void CQuarvelApp::OnPageSetup() {
    // Without the dialog the printer's own page set-up serves.
    if (!dialogs_.analysis.page_setup) {
        OnFilePrintSetup();
        return;
    }
    // The cast is to a reference, so print settings of any other class would throw std::bad_cast
    // here; the constructor installs the matching class.
    auto& settings = dynamic_cast<CQuarvelPrintSettings&>(get_print_settings());
    // During a preview the profile is not selected again, so the settings in use for the preview
    // stay as they are.
    if (!settings.IsInPrintPreview()) settings.select_profile(settings.get_current_profile(), true);
    dialogs_.analysis.page_setup(settings);
}

// Adds another frame to the given document instead of making a new document, so the viewer shows
// the same model data. Returns false before InitInstance has added the template or when no frame
// can be made.
bool CQuarvelApp::OpenInfoViewer(plat::Document& document) {
    if (!info_viewer_template_) return false;
    plat::FrameWnd* frame = info_viewer_template_->CreateNewFrame(&document, nullptr);
    if (!frame) return false;
    info_viewer_template_->InitialUpdateFrame(frame, &document, true);
    return true;
}

bool CQuarvelApp::create_main_frame() {
    plat::Toolkit* const kit = plat::toolkit();
    plat::FrameHost* const host = kit ? kit->create_frame_host() : nullptr;
    if (!host) return false;
    // Until a frame takes the host it must be destroyed by hand, as the branch below does when
    // there is no factory or the factory returns null.
    std::unique_ptr<plat::MDIFrameWnd> made = make_main_frame_ ? make_main_frame_() : nullptr;
    if (!made) {
        host->destroy();
        return false;
    }
    // The application owns the frame from here on, before LoadFrame runs, so a frame that fails to
    // load is not leaked. The returned pointer does not own it.
    plat::FrameWnd* const frame = set_main_window(std::move(made));
    frame->attach_frame_host(host);
    if (!frame->LoadFrame(QV_IDR_MAINFRAME)) return false;

    // The menu bars with the commands' images and the accelerators' key texts.
    if (auto* main = dynamic_cast<CMainFrame*>(frame)) {
        set_template_menu(model_template_, main->BuildModelMenu());
        set_template_menu(info_viewer_template_, main->BuildInfoViewerMenu());
        set_main_menu(main->BuildDefaultMenu(), {});
    } else {
        // A frame of another class cannot build the menus itself, so the menu resource is loaded
        // and dressed with images here. If the resource is missing, the frame simply goes without
        // this menu.
        QXMenu menu;
        if (menu.LoadMenu(QV_IDR_MAINFRAME, resources())) {
            menu.AddToolbarsImages({QV_IDR_MAINFRAME, GKT_IDR_MENU_IMAGES, GKT_IDR_UNDO_TOOLBAR});
            if (auto* gkt = dynamic_cast<GKT_MainFrame*>(frame)) gkt->add_accelerator_texts(menu);
            set_main_menu(menu.ToMenu(), {model_template_});
        }
    }
    // A frame that makes no toolbars of its own gets the standard one.
    if (frame->toolbars().empty()) {
        plat::Loaded<plat::ToolbarSpec> bar = resources().load_toolbar(QV_IDR_MAINFRAME);
        if (bar) frame->add_toolbar(*bar.value);
    }
    return true;
}

// Starts listening and then the worker; a second call while listening changes nothing and returns
// true. False means that the tag could not be listened on, and no thread was started.
bool CQuarvelApp::start_execute_channel() {
    if (server_.listening()) return true;
    const auto handler = [this](const std::string& command) { return post_execute_command(command); };
    if (!server_.listen(execute_tag(), handler, instance_folder_)) return false;
    // Cleared before the thread starts: after an earlier stop the flag is still true, and the new
    // worker's loop would end at once.
    stop_server_ = false;
    server_thread_ = std::thread([this] {
        while (!stop_server_) server_.serve(kServePollMs);
    });
    return true;
}

// The order is flag, join, close: closing first would take the server away while the worker may
// still be inside serve. The join can take about one poll period, 100 ms, when no peer is
// connected. Calling this without a running worker skips the join.
void CQuarvelApp::stop_execute_channel() {
    stop_server_ = true;
    if (server_thread_.joinable()) server_thread_.join();
    server_.close();
}

// Bridges the channel's worker to the UI thread, since windows and documents belong to the latter.
// Text that is not an open command is refused with false; true says that the command was queued,
// not that the file was opened.
bool CQuarvelApp::post_execute_command(const std::string& command) {
    if (!plat::parse_open_command(command)) return false;
    // The command is captured by copy because the caller's string may be gone when the UI thread
    // gets to it. The application may be gone by then as well, so the lifetime token is tested
    // before this is used.
    plat::post_to_ui([this, alive = lifetime(), command] {
        if (alive.lock()) OnDDECommand(command);
    });
    return true;
}

