#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "framework/cad/shell/win_app.h"
#include "plat/docview.h"
#include "plat/menu.h"
#include "plat/system.h"

// The main frame the program shows. The one place that names its class.
std::unique_ptr<plat::MDIFrameWnd> MakeQuarvelMainFrame();

// The program's application: the product's strings and registry root, the
// model's document template, and the start-up: the per-user instance lock,
// the execute channel by which a second start hands its file to the first,
// the splash, the main frame, the desktop's file types, the crash-recovery
// offer and the command line.
class QuarvelApp : public GKT_WinApp {
public:
    using MainFrameFactory = std::function<std::unique_ptr<plat::MDIFrameWnd>()>;

    // Where the results program serves its channel; while it runs no splash shows.
    static constexpr const char* kResultsTag = "Interpret 6.0";

    explicit QuarvelApp(const plat::RegistryStore* store);
    ~QuarvelApp() override;

    bool InitInstance() override;
    int ExitInstance() override;
    // Shows the main window as it was placed, maximised when it was minimised.
    bool OnDDECommand(const std::string& command) override;

    std::string get_product_string(int index) const override;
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
    // document and view. Set before InitInstance.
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

    // "GettingStartedScreen" under the preferences: true while the screen
    // is on (value 0 or none). With store the screen is switched off.
    bool IsGettingStartedEnabled(bool store);

    enum class ImportMode : int { none = 0, kessa = 1, vantle2d = 2 };
    // Chooses the File Open filter.
    void set_import_mode(ImportMode mode) { import_mode_ = mode; }

private:
    bool create_main_frame();
    bool start_execute_channel();
    void stop_execute_channel();
    // On the channel's worker: hands the command to the user-interface thread.
    bool post_execute_command(const std::string& command);

    std::filesystem::path instance_folder_ = plat::instance_folder();
    std::filesystem::path data_folder_ = plat::data_home();
    bool refresh_desktop_ = true;
    MainFrameFactory make_main_frame_ = MakeQuarvelMainFrame;
    plat::DocTemplate::DocumentFactory make_document_;
    plat::DocTemplate::ViewFactory make_view_;

    plat::InstanceLock instance_lock_;
    plat::ExecuteServer server_;
    std::thread server_thread_;
    std::atomic<bool> stop_server_{false};

    bool another_instance_ = false;
    bool handed_over_ = false;
    bool recovered_ = false;
    bool splash_allowed_ = false;
    ImportMode import_mode_ = ImportMode::none;
    plat::DocTemplate* model_template_ = nullptr;
};
