#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/dialog_providers.h"
#include "framework/cad/shell/win_app.h"
#include "plat/docview.h"
#include "plat/menu.h"
#include "plat/system.h"

// The main frame the program shows. The one place that names its class.
std::unique_ptr<plat::MDIFrameWnd> MakeQuarvelMainFrame();

// The program's application: the product's strings and registry root, the
// user's settings, the model's document template, the dialogs the libraries
// above provide, and the start-up: the per-user instance lock, the execute
// channel by which a second start hands its file to the first, the splash,
// the main frame and its menus, the desktop's file types, the crash-recovery
// offer, the command line and the Getting Started screen.
class CQuarvelApp : public GKT_WinApp {
public:
    using MainFrameFactory = std::function<std::unique_ptr<plat::MDIFrameWnd>()>;

    // Where the results program serves its channel; while it runs no splash shows.
    static constexpr const char* kResultsTag = "Interpret 6.0";

    // The first settings are read from the store, each from its default.
    explicit CQuarvelApp(const plat::RegistryStore* store);
    ~CQuarvelApp() override;

    bool InitInstance() override;
    int ExitInstance() override;
    // Shows the main window as it was placed, maximised when it was minimised.
    bool OnDDECommand(const std::string& command) override;

    // The framework's slot: forwards to GetAppString.
    std::string get_product_string(int index) const override;
    // The product's strings; other indexes the framework's.
    std::string GetAppString(int index) const;
    int splash_bitmap_id() const override;
    std::vector<plat::FileType> file_types() const override;
    plat::DesktopEntry desktop_entry() const override;

    // For tests: where locks and sockets live, where the desktop's files go
    // (refresh: update the desktop's databases), and the main frame to make.
    void set_instance_folder(std::filesystem::path folder) { instance_folder_ = std::move(folder); }
    void set_data_folder(std::filesystem::path folder, bool refresh) {
        data_folder_ = std::move(folder);
        refresh_desktop_ = refresh;
    }
    void set_main_frame_factory(MainFrameFactory factory) { make_main_frame_ = std::move(factory); }
    // The model's document and view classes; empty: the framework's CAD
    // document and view. Set before InitInstance (program does).
    void set_model_factories(plat::DocTemplate::DocumentFactory document, plat::DocTemplate::ViewFactory view) {
        make_document_ = std::move(document);
        make_view_ = std::move(view);
    }

    // The execute channel's tag: product string 1.
    std::string execute_tag() const { return get_product_string(GKT_STR_PRODUCT_KEY); }
    // Another instance of this user was running when this one started.
    bool another_instance_running() const { return another_instance_; }
    bool serving_execute_channel() const { return server_.listening(); }
    // The command line's file went to the running instance; this one ends.
    bool handed_to_running_instance() const { return handed_over_; }
    // True when crash recovery reopened models at start-up.
    bool recovered_at_start() const { return recovered_; }
    plat::DocTemplate* model_template() const { return model_template_; }
    // The Info Viewer's template: a second kind of window of a model.
    plat::DocTemplate* info_viewer_template() const { return info_viewer_template_; }
    // A new Info Viewer of the document, shown; false when none could be made.
    bool OpenInfoViewer(plat::Document& document);
    // File > Page Setup (57605): the current profile on the printer again
    // unless a preview shows, then the Page Setup dialog.
    void OnPageSetup();
    // The Help menu's About, Technical Support and update commands; a
    // manual check waits until nothing is unsaved.
    void OnAppAbout();
    void OnTechnicalSupport();
    void OnCheckForUpdates();
    void OnCheckMakerUpdates();
    void OnToggleAutomaticUpdates();

    // The dialogs of the libraries above; empty entries grey their commands.
    CQuarvelDialogs& dialogs() { return dialogs_; }
    const CQuarvelDialogs& dialogs() const { return dialogs_; }

    // "GettingStartedScreen" under the preferences: true while the screen
    // is on (value 0 or none). With store the screen is switched off.
    bool IsGettingStartedEnabled(bool store);
    // The Getting Started screen while it is on; the user's choices are kept.
    void ShowGettingStarted();

    // The user's settings under the preferences key. Each exchange reads
    // into the variable, keeping it where the value is missing, not of its
    // type or (a text) longer than the Preferences take, or with store
    // writes it (creating the key).
    void LoadTooltipCoordinatesSetting(bool& value, bool store);
    void ExchangeDrawV5VertexSetting(bool& value, bool store);
    void ExchangeShowLengthAngleSetting(bool& value, bool store);
    void ExchangeAutoLinerRemovalSetting(bool& value, bool store);
    void ExchangePreferUncompressedSetting(bool& value, bool store);
    void ExchangeDefaultAuthor(std::string& value, bool store);
    void ExchangeDefaultCompany(std::string& value, bool store);
    void ExchangeCustomDiscretizeByFactor(bool& value, bool store);
    // Kept beside the results program's display options, so that both show
    // meshes in one colour.
    void ExchangeMeshColour(plat::Colour& value, bool store);
    std::string mesh_colour_key() const;

    // The settings read at start, as the program uses them now.
    bool GetCoordinatesInTooltips() const { return coordinates_in_tooltips_; }
    void SetCoordinatesInTooltips(bool on) { coordinates_in_tooltips_ = on; }
    bool draw_v5_vertex() const { return draw_v5_vertex_; }
    bool show_length_angle() const { return show_length_angle_; }
    bool automatic_liner_removal() const { return automatic_liner_removal_; }
    bool prefer_uncompressed() const { return prefer_uncompressed_; }
    void set_draw_v5_vertex(bool on) { draw_v5_vertex_ = on; }
    void set_show_length_angle(bool on) { show_length_angle_ = on; }
    void set_automatic_liner_removal(bool on) { automatic_liner_removal_ = on; }
    void set_prefer_uncompressed(bool on) { prefer_uncompressed_ = on; }

    // The folder of the program's files, with its separator at the end.
    static std::string GetProgramFolder();

    // The companion programs: the solver and the results program.
    static constexpr const char* kSolverName = "vorfex";
    static constexpr const char* kSolverTag = "vorfex 6.0";
    static constexpr const char* kResultsName = "Interpret";
    // Hands the model to the program: a running instance serving the tag
    // gets the open command through the execute channel; otherwise the
    // program starts from its configured path with the model path (then
    // "-GWonly" for a groundwater-only run) as its arguments. A path whose
    // command the channel could not carry whole is never sent cut: the
    // program is started with it. A start that fails shows the system's
    // reason. True when the program got the model; nothing waits for it.
    bool LaunchProgram(const char* programName, const char* modelPath, const char* windowTag, bool groundwaterOnly);
    // Where the program is started from: the "<name> Path" setting under the
    // product key when present (also when empty), else the program folder
    // followed by the name.
    std::string GetProgramPath(const std::string& programName) const;
    // Whether a document of any template has unsaved changes.
    bool AnyDocumentModified() const;
    static std::string ProgramPathValue(const std::string& programName) { return programName + " Path"; }
    // Where a new model's default property tables are looked for: the
    // program folder unless set otherwise.
    const std::filesystem::path& properties_folder() const { return properties_folder_; }
    void set_properties_folder(std::filesystem::path folder) { properties_folder_ = std::move(folder); }
    // Opens a web address through the desktop; when it cannot the user is
    // told why. Pages installed with the program go through OpenInstalledPage.
    static bool OpenPage(const std::string& target);
    // Whether a second lock, named by the executable, is held.
    bool holds_program_lock() const { return program_lock_.held(); }

    // The arc and circle options last confirmed in this session: the next
    // arc or circle starts from them in any model; none before the first.
    const std::optional<GKT_ArcOptions>& last_arc_options() const { return last_arc_options_; }
    void set_last_arc_options(const GKT_ArcOptions& options) { last_arc_options_ = options; }

    enum class ImportMode : int { none = 0, kessa = 1, vantle2d = 2 };
    // Chooses the File Open filter.
    void set_import_mode(ImportMode mode) { import_mode_ = mode; }
    // The sibling program's importer is installed, with the Kessa import's
    // options dialog.
    bool CanImport(ImportMode mode) const;
    // File Open with the filter of the sibling program's models for this
    // one run; the file's extension still chooses the reader.
    void OnImportKessa() { open_for_import(ImportMode::kessa); }
    void OnImportVantle2D() { open_for_import(ImportMode::vantle2d); }

private:
    void open_for_import(ImportMode mode);
    bool create_main_frame();
    // Exchanges one flag of the preferences key: a value that is no 4-byte
    // binary number leaves the flag as it is.
    void exchange_flag(const char* name, bool& value, bool store);
    void exchange_text(const char* name, std::string& value, bool store);
    // Start-up ends: the user is told why.
    bool fail_start(const std::string& why);
    bool start_execute_channel();
    void stop_execute_channel();
    // On the channel's worker: hands the command to the user-interface thread.
    bool post_execute_command(const std::string& command);

    std::filesystem::path instance_folder_ = plat::instance_folder();
    std::filesystem::path data_folder_ = plat::data_home();
    std::filesystem::path properties_folder_ = GetProgramFolder();
    bool refresh_desktop_ = true;
    MainFrameFactory make_main_frame_ = MakeQuarvelMainFrame;
    plat::DocTemplate::DocumentFactory make_document_;
    plat::DocTemplate::ViewFactory make_view_;

    CQuarvelDialogs dialogs_;
    bool coordinates_in_tooltips_ = false;
    bool draw_v5_vertex_ = false;
    bool show_length_angle_ = false;
    bool automatic_liner_removal_ = true;
    bool prefer_uncompressed_ = false;
    std::optional<GKT_ArcOptions> last_arc_options_;

    plat::InstanceLock instance_lock_;
    plat::InstanceLock program_lock_;
    plat::ExecuteServer server_;
    std::thread server_thread_;
    std::atomic<bool> stop_server_{false};

    bool another_instance_ = false;
    bool handed_over_ = false;
    bool recovered_ = false;
    bool splash_allowed_ = false;
    ImportMode import_mode_ = ImportMode::none;
    plat::DocTemplate* model_template_ = nullptr;
    plat::DocTemplate* info_viewer_template_ = nullptr;
};
