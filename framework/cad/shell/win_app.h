#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/cad/controls/mru_file_manager.h"
#include "framework/cad/controls/update_checker.h"
#include "framework/cad/document/cad_doc.h"
#include "framework/cad/document/crash_recovery.h"
#include "framework/cad/document/undo_manager.h"
#include "framework/cad/print/print_settings.h"
#include "framework/cad/print/print_variables.h"
#include "framework/cad/shell/print_preview.h"
#include "framework/cad/view/app_services.h"
#include "plat/common_dialogs.h"
#include "plat/dialog.h"
#include "plat/docview.h"
#include "plat/print.h"
#include "plat/system.h"

class GKT_OffscreenBuffer;
class GKT_SplashWnd;
class GKT_WindowPlacement;
class QXMenu;

// Product strings, by get_product_string's index.
enum : int {
    GKT_STR_EXTENSION = 0,
    GKT_STR_PRODUCT_KEY = 1,
    GKT_STR_PRODUCT_NAME = 2,
    GKT_STR_PRODUCT_VERSION = 3,
    GKT_STR_UPDATE_ADDRESS = 5,
    GKT_STR_HELP_PAGE = 6,
    GKT_STR_HELP_FOLDER = 7,
    GKT_STR_OPEN_FILTER = 8,
    GKT_STR_EXAMPLES_FOLDER = 9,
    GKT_STR_TUTORIALS_FOLDER = 10,
    GKT_STR_FOLDER_11 = 11,
    GKT_STR_FOLDER_12 = 12,
    GKT_STR_FOLDER_13 = 13,
};

// How long the start-up splash shows, in milliseconds.
inline constexpr int kSplashDurationMs = 2500;

// The framework's application: the registry layout every framework part
// uses, the product strings a product replaces, the main window's saved
// placement, File Open with a remembered folder and recent folders, the
// developer switch, the crash-recovery offer, the desktop's file types, the
// update check and the splash. Settings live in the registry store given at
// construction (not owned; null: nothing is read or kept).
class GKT_WinApp : public plat::WinApp, public GKT_AppServices, private GKT_RecoveryHost {
public:
    explicit GKT_WinApp(const plat::RegistryStore* store);
    ~GKT_WinApp() override;

    // Whoever must know the process's one application (the main frame's free
    // functions) hears it here: the application on construction, null when
    // it goes. Empty: nobody. Returns the previous publisher.
    using MainAppPublisher = std::function<void(plat::WinApp*)>;
    static MainAppPublisher set_main_app_publisher(MainAppPublisher publisher);

    // The program's arguments after its name; read by InitInstance.
    void set_command_line(std::vector<std::string> args) { args_ = std::move(args); }
    const plat::CommandLineInfo& command_line_info() const { return cmd_info_; }
    // Whether the command line gives no file (a new file, or nothing).
    bool no_file_given() const;

    // Developer switch, the class library's profile key, the command line,
    // the splash, the shared buffer and the recent folders.
    bool InitInstance() override;
    bool OnCmdMsg(unsigned id, int code, plat::CmdUI* ui, plat::CmdHandlerInfo* info) override;
    // A path ending in a separator is a folder: File Open runs there.
    plat::Document* OpenDocumentFile(const std::filesystem::path& path) override;
    void AddToRecentFileList(const std::string& path) override;
    bool OnOpenRecentFile(unsigned id) override;
    // The main frame's menu bar, shared by the given templates: shown with one
    // item per entry of the recent-file and recent-folder lists in place of
    // each list's first item, and shown again whenever a list changes.
    void set_main_menu(plat::Menu menu, std::vector<plat::DocTemplate*> sharing);
    const plat::Menu& main_menu() const { return main_menu_shown_; }
    // The menu bar of the template's frames while one is active, shown with
    // the recent lists as the main menu is; replaces the main menu's there.
    void set_template_menu(plat::DocTemplate* doc_template, plat::Menu menu);
    // The template's menu as shown; null when it has none of its own.
    const plat::Menu* template_menu(const plat::DocTemplate* doc_template) const;
    // The multi-selection File Open in the remembered folder.
    void OnFileOpen() override;
    // File Open in the examples, tutorials and further product folders
    // (product strings 9 to 13).
    void OnExamplesFolder();
    void OnTutorialsFolder();
    void OnFolder11();
    void OnFolder12();
    void OnFolder13();
    // Also frees a splash that has closed.
    bool OnIdle(long count) override;

    // "Software\\Orvexa\\" + key name.
    void set_registry_root(const std::string& key_name);
    const std::string& registry_root() const { return registry_root_; }

    std::string get_registry_key(int index) const override;
    std::string get_product_string(int index) const override;
    GKT_PrintSettings& get_print_settings() override { return *print_settings_; }
    // A product's own print settings in place of the framework's, on the
    // application's printer and previews; null is ignored.
    void set_print_settings(std::unique_ptr<GKT_PrintSettings> settings);
    GKT_PrintPreview& print_preview() { return print_preview_; }
    // The "$" variables that printed headers and footers expand; the file
    // variables name the main window's active document.
    GKT_PrintVariables& get_print_variables() { return *print_variables_; }
    void set_print_variables(std::unique_ptr<GKT_PrintVariables> variables);
    plat::PageSetup& printer() { return printer_; }
    // Print Setup (57606, and Page Setup 57605 from the preview): the
    // printer's paper and orientation; the preview shows them at once.
    void OnFilePrintSetup();
    GKT_UndoSettings& undo_settings() override { return undo_settings_; }
    // The application's help: the main window's (a dialog's context help
    // comes here through the platform's help handler from InitInstance on).
    void WinHelp(unsigned long data, unsigned command);
    // -1: no splash.
    virtual int splash_bitmap_id() const { return -1; }

    // Shows the frame as it was placed last time, maximised on a first start.
    virtual void restore_main_window(plat::FrameWnd& frame);
    void save_main_window() override;
    bool recent_file_prompt(unsigned id, std::string& text) const override;

    // A splash of splash_bitmap_id for kSplashDurationMs; false when there is
    // none or it could not be shown.
    bool show_splash();
    // Null while no splash shows.
    GKT_SplashWnd* splash() const { return splash_.get(); }
    void start_update_check();
    CUpdateChecker& update_checker() { return update_checker_; }
    // The running program's file; empty when it cannot be told.
    static std::filesystem::path program_file();
    // With it set the update checker asks nothing and never checks.
    void set_update_check_switched_off(bool off) { update_check_off_ = off; }

    // Reopens the snapshots of an instance that did not end, after asking.
    // True when a document was opened.
    bool offer_crash_recovery(bool delete_all);
    void send_command_to_all_views(unsigned id);

    // The desktop's file types of the first template (MIME entry and
    // .desktop file under data_folder), written when missing or different.
    virtual plat::DesktopEntry desktop_entry() const;
    virtual std::vector<plat::FileType> file_types() const;
    plat::FileTypeRegistration register_file_types(const std::filesystem::path& data_folder = plat::data_home(),
                                                   bool refresh = true);

    // Appends "Developer&GKT" (the framework's developer menu) and, with a
    // menu id, the product's pop-up of that name as "&DeveloperApp" to the
    // bar; only while the developer switch is on.
    void append_developer_menu(QXMenu* menu_bar, unsigned menu_id, const std::string& popup_name);
    void toggle_developer_menu();
    void read_developer_menu_flag();
    bool is_developer() const { return developer_; }
    bool is_opening_recovered() const { return opening_recovered_; }

    // The last folder File Open took a file from: "OpenFileDir" under key 7.
    // Reading gives an empty text when nothing is stored.
    std::string file_open_folder(bool write);
    const std::string& open_folder() const { return file_open_folder_; }
    // File Open in the folder of that product string.
    void open_recent_folder(int string_index);
    // Where the program's file choosers start unless the user chose a
    // folder: the folder of the active model, else the last folder File
    // Open took a file from, else the newest recent folder; empty when none
    // is known (the choosers then start in the user's documents folder).
    std::filesystem::path chooser_folder();

    GKT_OffscreenBuffer* shared_offscreen_buffer() const { return buffer_.get(); }
    CMruFileManager& recent_lists() { return mru_; }
    // What a document of this application takes from it.
    GKT_DocServices doc_services();

protected:
    // The repaint a document asks of the main window.
    virtual void repaint_main_window();
    // Expires when the application goes: tasks posted to the user-interface
    // thread check it before they touch the application.
    std::weak_ptr<const int> lifetime() const { return alive_; }

private:
    // GKT_RecoveryHost
    void set_opening_recovered(bool opening) override { opening_recovered_ = opening; }
    GKT_RecoveredDocument* open_document_file(const std::filesystem::path& path) override;
    void post_command(unsigned command_id) override;

    std::vector<std::string> args_;
    plat::CommandLineInfo cmd_info_;
    std::unique_ptr<GKT_PrintSettings> print_settings_;
    std::unique_ptr<GKT_PrintVariables> print_variables_;
    // The paper and orientation of print jobs and previews (Print Setup).
    plat::PageSetup printer_;
    // Serves the print previews of every view, with the application's printer.
    GKT_PrintPreview print_preview_;
    std::unique_ptr<GKT_OffscreenBuffer> buffer_;
    std::string file_open_folder_;
    // The folder the user chose to open a file from (a recent folder, a
    // product folder), for the next File Open only.
    std::string open_in_folder_;
    bool start_folder_installed_ = false;
    plat::StartFolderProvider previous_start_folder_;
    std::string registry_root_;
    CUpdateChecker update_checker_;
    bool update_check_off_ = false;
    bool update_check_started_ = false;
    CMruFileManager mru_;
    std::unique_ptr<GKT_WindowPlacement> placement_;
    bool opening_recovered_ = false;
    bool developer_ = false;
    std::vector<std::unique_ptr<QXMenu>> developer_menus_;
    GKT_UndoSettings undo_settings_;
    std::unique_ptr<GKT_SplashWnd> splash_;
    plat::WinHelpHandler previous_help_;
    bool help_installed_ = false;
    plat::Menu main_menu_;
    plat::Menu main_menu_shown_;
    std::vector<plat::DocTemplate*> main_menu_sharing_;
    struct TemplateMenu {
        plat::DocTemplate* doc_template = nullptr;
        plat::Menu menu;
        plat::Menu shown;
    };
    // Held by pointer: the templates keep the address of the menu they show.
    std::vector<std::unique_ptr<TemplateMenu>> template_menus_;
    // Builds main_menu_shown_ and hands it to the frame and the templates.
    void show_main_menu();
    std::shared_ptr<const int> alive_ = std::make_shared<const int>(0);
};
