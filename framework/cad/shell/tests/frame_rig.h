#pragma once

#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/cad/document/cad_doc.h"
#include "framework/cad/document/tests/test_document.h"
#include "framework/cad/interaction/state_machine.h"
#include "framework/cad/print/print_settings.h"
#include "framework/cad/shell/framework_resources.h"
#include "framework/cad/shell/main_frame.h"
#include "framework/cad/view/app_services.h"
#include "framework/cad/view/view_cad.h"
#include "plat/docview.h"
#include "plat/image.h"
#include "plat/resources.h"
#include "plat/ui_thread.h"
#include "platform/testing/fake_frame_host.h"
#include "platform/testing/message_box_recorder.h"

namespace frame_test {

inline constexpr unsigned kMainFrameId = 6000;
inline constexpr unsigned kModelId = 6001;
inline const char kRoot[] = "Software\\Orvexa\\Quarvel 6.0\\Model";

// The application's side of the frame: registry keys below kRoot, the
// product strings the frame reads, and the shared undo settings.
class FrameApp : public plat::WinApp, public GKT_AppServices {
public:
    explicit FrameApp(cad_test::ScratchUser& user) : plat::WinApp("Quarvel 6.0"), user_(user) {}

    std::string get_registry_key(int index) const override {
        static const char* const suffix[] = {"\\",         "\\DataTips",          "\\StatusBar",      "\\Snap",
                                             "\\Defaults", "\\Preferences",       "\\MainFrame Position",
                                             "\\FileOpenFolder", "\\Developers", "\\Prompts", "\\Coordinates"};
        return std::string(kRoot) + (index >= 0 && index <= 10 ? suffix[index] : "");
    }
    std::string get_product_string(int index) const override {
        switch (index) {
        case 0: return "fea";
        case 1: return "Quarvel_6";
        case 6: return "default.htm";
        case 7: return help_folder;
        default: return {};
        }
    }
    void save_main_window() override { ++placements_saved; }
    bool recent_file_prompt(unsigned id, std::string& text) const override {
        text = "Open /models/" + std::to_string(id - 57616) + ".fea";
        return true;
    }
    GKT_UndoSettings& undo_settings() override { return user_.settings; }
    GKT_PrintSettings& get_print_settings() override { return print_; }

    std::string help_folder = "WebHelp\\";
    int placements_saved = 0;

private:
    cad_test::ScratchUser& user_;
    GKT_PrintSettings print_;
};

// The events the drawings' state machines were offered: code and key.
struct EventLog {
    std::vector<std::pair<int, int>> events;
    // Those of the code.
    std::vector<std::pair<int, int>> of(int code) const {
        std::vector<std::pair<int, int>> out;
        for (const auto& e : events)
            if (e.first == code) out.push_back(e);
        return out;
    }
};

class LoggingMachine : public GKT_StateMachine {
public:
    LoggingMachine(GKT_Context* context, EventLog* log) : GKT_StateMachine(context), log_(log) {}
    void handle_event(GKT_Event& event) override {
        log_->events.emplace_back(event.get_code(), event.get_key());
        GKT_StateMachine::handle_event(event);
    }

private:
    EventLog* log_;
};

class LoggingDoc : public GKT_Doc {
public:
    LoggingDoc(const GKT_DocServices& services, EventLog* log) : GKT_Doc(services), log_(log) {}
    std::shared_ptr<GKT_StateMachine> create_state_machine() override {
        return std::make_shared<LoggingMachine>(&get_context(), log_);
    }

private:
    EventLog* log_;
};

// A frame whose hooks the tests set.
class TestFrame : public GKT_MainFrame {
public:
    bool register_toolbars() override {
        for (const unsigned id : toolbar_ids) get_toolbar_manager().add_toolbar(id);
        return register_answer;
    }
    std::string help_topic(int help_id) override {
        asked_topics.push_back(help_id);
        return topic.empty() ? GKT_MainFrame::help_topic(help_id) : topic;
    }
    std::vector<unsigned> toolbar_ids;
    bool register_answer = true;
    std::string topic;
    std::vector<int> asked_topics;
};

// A toolbar resource of these buttons (0: a separator), its images in the
// bitmap of the toolbar's id.
inline plat::ToolbarResource toolbar_of(const std::vector<unsigned>& buttons) {
    plat::ToolbarResource toolbar;
    toolbar.buttons = buttons;
    return toolbar;
}

// An application with a GKT_MainFrame on a fake host (1024 x 768 at the
// screen's origin), a template of CAD documents shown in CAD views, the
// framework's resources behind the program's, and a registry and state
// folder in a temporary folder. Message boxes are recorded.
class FrameRig {
public:
    explicit FrameRig(std::vector<unsigned> toolbars = {GKT_IDR_UNDO_TOOLBAR, GKT_IDR_DRAWING_TOOLBAR},
                      plat::Rect window = {0, 0, 1024, 768})
        : host(window), app(user) {
        state_home_ = getenv("XDG_STATE_HOME") ? getenv("XDG_STATE_HOME") : "";
        setenv("XDG_STATE_HOME", (user.root / "state").c_str(), 1);
        program.add_strings({{kMainFrameId, "Quarvel\n\nQuarvel"},
                             {GKT_CMD_EDIT_UNDO, "Undo the last action\nUndo"},
                             {GKT_CMD_EDIT_REDO, "Redo the previously undone action\nRedo"},
                             {kModelId, "\nModel\nModel\nModel Files (*.fea)\n.fea\nQuarvel.Model\nQuarvel Model"}});
        app.resources().append(&program);
        RegisterFrameworkResources(app.resources());
        app.set_registry_store(user.store.get());
        app.SetRegistryKey("Orvexa");
        services.undo_settings = &user.settings;
        services.store = user.store.get();
        services.default_extension = "fea";
        services.snap_registry_key = std::string(kRoot) + "\\Snap";
        // As the application does; not while the frame is going away.
        services.repaint_main_window = [this] {
            if (auto* main = dynamic_cast<GKT_MainFrame*>(app.main_window())) main->invalidate(main);
        };
        model = app.AddDocTemplate(std::make_unique<plat::DocTemplate>(
            kModelId, "\nModel\nModel\nModel Files (*.fea)\n.fea\nQuarvel.Model\nQuarvel Model",
            [this] { return std::make_unique<LoggingDoc>(services, &log); },
            [] { return std::make_unique<plat::MDIChildWnd>(); }, [] { return std::make_unique<GKT_ViewCAD>(); }));
        auto made = std::make_unique<TestFrame>();
        made->toolbar_ids = std::move(toolbars);
        frame = made.get();
        app.set_main_window(std::move(made));
        GKT_SetMainApp(&app);
        frame->attach_frame_host(&host);
    }
    ~FrameRig() {
        GKT_SetMainApp(nullptr);
        plat::run_posted_ui_tasks();
        if (state_home_.empty())
            unsetenv("XDG_STATE_HOME");
        else
            setenv("XDG_STATE_HOME", state_home_.c_str(), 1);
    }

    bool create() { return frame->LoadFrame(kMainFrameId); }
    // The frame with the product's seven panes bound, as a product frame makes it.
    void create_with_status_bar() {
        ASSERT_TRUE(create());
        GKT_StatusBar& bar = frame->get_status_bar();
        ASSERT_TRUE(frame->create_status_bar({0, GKT_IND_DATA_TIPS, GKT_IND_SNAP, GKT_IND_GRID, GKT_IND_ORTHO,
                                              GKT_IND_OBJECT_SNAP, GKT_IND_COORDINATES}));
        bar.bind_framework_panes();
    }

    GKT_Doc* new_drawing() { return dynamic_cast<GKT_Doc*>(model->OpenDocumentFile({})); }
    static GKT_ViewCAD* view_of(const plat::Document* doc) {
        return doc && !doc->GetViews().empty() ? dynamic_cast<GKT_ViewCAD*>(doc->GetViews().front()) : nullptr;
    }
    // The centre of a pane, in status-bar coordinates.
    plat::Point pane_centre(int pane) const {
        const plat::Rect r = host.status_pane_rect(pane);
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    void click_pane(int pane, plat::MouseInput::Kind kind = plat::MouseInput::Kind::left_down) {
        host.mouse_on_pane(pane, kind, pane_centre(pane));
    }

    plat::fake::MessageBoxRecorder boxes;
    EventLog log;
    cad_test::ScratchUser user;
    FakeFrameHost host;
    plat::ResourceTable program{"program"};
    GKT_DocServices services;
    FrameApp app;
    plat::DocTemplate* model = nullptr;
    TestFrame* frame = nullptr;

private:
    std::string state_home_;
};

}  // namespace frame_test
