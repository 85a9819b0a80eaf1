#pragma once

#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "framework/cad/document/crash_recovery.h"
#include "framework/cad/shell/framework_resources.h"
#include "framework/cad/shell/win_app.h"
#include "plat/docview.h"
#include "plat/registry_store.h"
#include "platform/testing/common_dialog_recorder.h"
#include "platform/testing/fake_frame_host.h"
#include "platform/testing/message_box_recorder.h"
#include "platform/testing/temp_folder.h"

namespace win_app_test {

namespace fs = std::filesystem;

inline constexpr unsigned kMainFrameId = 6000;
inline constexpr unsigned kModelId = 6001;
inline const char* const kModelDocString =
    "\nModel\nModel\nModel Files (*.fea)\n.fea\nQuarvel.Document\nQuarvel Document";

struct DocLog {
    std::vector<fs::path> opened;
    std::vector<std::string> recovered;  // the names open_recovered was given
};

// A model that opens unless its file name holds "bad".
class ModelDoc : public plat::Document, public GKT_RecoveredDocument {
public:
    explicit ModelDoc(DocLog* log) : log_(log) {}
    bool OnOpenDocument(const fs::path& path) override {
        log_->opened.push_back(path);
        return path.filename().string().find("bad") == std::string::npos;
    }
    void open_recovered(const std::string& name, const std::string&) override { log_->recovered.push_back(name); }

private:
    DocLog* log_;
};

// A view that counts the commands it receives.
class CountingView : public plat::View {
public:
    explicit CountingView(std::vector<unsigned>* log) {
        // The view commands only: window commands go on to the main frame.
        on_command_range(33000, 33069, [log](unsigned id) { log->push_back(id); });
    }
};

// A main frame that notes the cascade command (a notebook does nothing with it).
class MainFrame : public plat::MDIFrameWnd {
public:
    MainFrame() {
        on_command(plat::ID_WINDOW_CASCADE, [this] { ++cascades; });
    }
    int cascades = 0;
};

class TestApp : public GKT_WinApp {
public:
    explicit TestApp(const plat::RegistryStore* store) : GKT_WinApp(store) {}
    std::string get_product_string(int index) const override {
        switch (index) {
            case GKT_STR_EXTENSION: return "fea";
            case GKT_STR_PRODUCT_NAME: return "Quarvel";
            case GKT_STR_PRODUCT_KEY: return "Quarvel_6";
            case GKT_STR_PRODUCT_VERSION: return "Quarvel 6.0";
            case GKT_STR_OPEN_FILTER: return "Quarvel Files (*.fea)|*.fea|";
            case GKT_STR_EXAMPLES_FOLDER: return examples;
            default: return GKT_WinApp::get_product_string(index);
        }
    }
    int splash_bitmap_id() const override { return splash_id; }

    std::string examples = "/opt/quarvel/Examples";
    int splash_id = -1;
};

// An application with an MDI main frame on a fake host, a model template, a
// registry and a private snapshot folder in a temporary folder; message
// boxes and file dialogs answered by recorders.
class WinAppFixture {
public:
    WinAppFixture() : store(folder / "registry") {
        resources.add_strings({{kMainFrameId, "Quarvel\n\nQuarvel"},
                               {kModelId, kModelDocString},
                               {plat::AFX_IDS_APP_TITLE, "Quarvel 6.0"}});
        app.resources().append(&resources);
        RegisterFrameworkResources(app.resources());
        app.set_registry_root("Quarvel 6.0\\Model");
        SetUndoTempFolderAndSettingsKey(app.undo_settings(), folder / "state" / "temp",
                                        app.get_registry_key(GKT_KEY_PREFERENCES));
        SetUndoRegistryKey(app.undo_settings(), app.get_registry_key(GKT_KEY_ROOT));
        SetUndoExtensions(app.undo_settings(), {"fea"});
        main = static_cast<MainFrame*>(app.set_main_window(std::make_unique<MainFrame>()));
        main->attach_frame_host(&host);
        main->LoadFrame(kMainFrameId);
        model = app.AddDocTemplate(std::make_unique<plat::DocTemplate>(
            kModelId, kModelDocString, [this] { return std::make_unique<ModelDoc>(&log); },
            [] { return std::make_unique<plat::MDIChildWnd>(); },
            [this] { return std::make_unique<CountingView>(&view_commands); }));
    }

    // A file that exists, so that the class library lets it be opened.
    fs::path file(const std::string& relative) {
        const fs::path path = folder / relative;
        fs::create_directories(path.parent_path());
        std::FILE* f = std::fopen(path.c_str(), "w");
        if (f) std::fclose(f);
        return path;
    }

    plat::fake::MessageBoxRecorder boxes;
    plat::fake::CommonDialogRecorder dialogs;
    FakeFrameHost host;
    TempFolder folder{"win-app"};
    plat::RegistryStore store;
    plat::ResourceTable resources{"program"};
    DocLog log;
    std::vector<unsigned> view_commands;
    TestApp app{&store};
    MainFrame* main = nullptr;
    plat::DocTemplate* model = nullptr;
};

}  // namespace win_app_test
