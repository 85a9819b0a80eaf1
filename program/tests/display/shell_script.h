#pragma once

// What the display tests of the running program share: the screen, the
// pixels of a window on it, the menu bar's commands and a second start.
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "app/main_frame.h"
#include "app/product_app.h"
#include "program/compose.h"
#include "app/quarvel_doc.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/cad/view/info_viewer.h"
#include "framework/cad/view/view_cad.h"
#include "model/meshes/material_mesh.h"
#include "model/meshes/stage_mesh.h"
#include "model/meshes/tests/hand_meshes.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/bound_joint_mat_helper.h"
#include "model/objects/boundaries/tests/boundary_fixtures.h"
#include "plat/docview.h"
#include "plat/frame_host.h"
#include "plat/image.h"
#include "plat/registry_store.h"
#include "plat/shell.h"
#include "plat/types.h"
#include "plat/ui_thread.h"
#include "plat/window.h"
#include "platform/src/wx/dialog_runner.h"
#include "platform/src/wx/wx_frame_testing.h"
#include "platform/src/wx/wx_test_window.h"
#include "platform/testing/common_dialog_recorder.h"
#include "platform/testing/display_checks.h"
#include "platform/testing/message_box_recorder.h"

extern char** environ;

namespace shell_script {

namespace fs = std::filesystem;

// The whole screen as the display shows it, once what was asked to be
// drawn is drawn.
inline std::optional<plat::Image> screen() {
    plat::wx::wait_for_frames();
    plat::Image image = plat::wx::read_screen({0, 0, 1 << 15, 1 << 15});
    if (image.empty()) {
        std::fprintf(stderr, "the screen cannot be read\n");
        return std::nullopt;
    }
    return image;
}

// Pixels of the colour inside the rectangle (screen coordinates).
inline int count_colour(const plat::Image& image, const plat::Rect& r, plat::Colour colour) {
    int n = 0;
    for (int y = std::max(0, r.top); y < std::min(image.height(), r.bottom); ++y)
        for (int x = std::max(0, r.left); x < std::min(image.width(), r.right); ++x)
            if (image.pixel(x, y) == colour) ++n;
    return n;
}

// Darker than mid grey: a line drawn on the white view.
inline bool is_dark(plat::Colour c) { return (c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF) < 200; }

// Dark pixels inside the rectangle.
inline int count_dark(const plat::Image& image, const plat::Rect& r) {
    int n = 0;
    for (int y = std::max(0, r.top); y < std::min(image.height(), r.bottom); ++y)
        for (int x = std::max(0, r.left); x < std::min(image.width(), r.right); ++x)
            if (is_dark(image.pixel(x, y))) ++n;
    return n;
}

// The dark pixels inside the rectangle as the screen shows them, once what
// was asked to be drawn is drawn.
inline int dark_on_screen(const plat::Rect& r) {
    plat::wx::wait_for_frames();
    const plat::Image part = plat::wx::read_screen(r);
    return count_dark(part, part.bounds());
}

// Handles events until the dark pixels inside the rectangle satisfy done,
// or the time runs out; the last count.
inline int wait_for_dark(const plat::Rect& r, const std::function<bool(int)>& done, int timeout_ms = 3000) {
    int dark = dark_on_screen(r);
    plat::wx::pump_until([&] { return done(dark = dark_on_screen(r)); }, timeout_ms);
    return dark;
}

// The screen inside the rectangle once every window has drawn a frame asked
// for after the call (a repaint a command asked for is on the screen, not
// the picture before it), and two reads a frame apart agree: what was being
// drawn there is done.
inline plat::Image settled_screen(const plat::Rect& r, int timeout_ms = 2000) {
    plat::wx::wait_for_frames();
    plat::Image last = plat::wx::read_screen(r);
    plat::wx::pump_until(
        [&] {
            plat::wx::wait_for_frames();
            plat::Image now = plat::wx::read_screen(r);
            const bool same = now.same_pixels(last);
            last = std::move(now);
            return same;
        },
        timeout_ms);
    return last;
}

// Pixels that differ between two pictures of one size; -1 for two sizes.
inline int count_changed(const plat::Image& a, const plat::Image& b) {
    if (a.width() != b.width() || a.height() != b.height()) return -1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

// Whether a picture of the screen looks as its reviewed copy: of one size,
// at most one pixel in a hundred changed (a caret, a focus frame). The
// picture is kept in the current folder for review, as kept_name or under
// the copy's name; with QUARVEL_UPDATE_FIXTURES=1 it becomes the reviewed
// copy instead.
inline bool looks_as_reviewed(const plat::Image& shown, const fs::path& reviewed, const std::string& kept_name = {}) {
    const fs::path kept = fs::current_path() / (kept_name.empty() ? reviewed.filename().string() : kept_name);
    shown.write_png(kept);
    std::fprintf(stderr, "%s kept in %s\n", reviewed.filename().c_str(), kept.c_str());
    if (const char* update = std::getenv("QUARVEL_UPDATE_FIXTURES"); update && *update == '1')
        return shown.write_png(reviewed);
    const std::optional<plat::Image> copy = plat::Image::read_png(reviewed);
    const int changed = copy ? count_changed(shown, *copy) : -1;
    std::fprintf(stderr, "%s against the reviewed picture: %d of %d pixels differ\n", reviewed.filename().c_str(),
                 changed, shown.width() * shown.height());
    return changed >= 0 && changed <= shown.width() * shown.height() / 100;
}

// The check that the screen of what looks as its reviewed picture.
inline void check_as_reviewed(const plat::Image& shown, const fs::path& picture, const std::string& file,
                              const std::string& what) {
    plat::fake::check(looks_as_reviewed(shown, picture, file), (what + " looks as reviewed").c_str());
}

// Within 40 of the wanted colour in each channel: the colour as drawn, its
// smoothed edges included.
inline bool near_colour(plat::Colour c, plat::Colour wanted) {
    return std::abs(int(plat::red_of(c)) - int(plat::red_of(wanted))) < 40 &&
           std::abs(int(plat::green_of(c)) - int(plat::green_of(wanted))) < 40 &&
           std::abs(int(plat::blue_of(c)) - int(plat::blue_of(wanted))) < 40;
}

inline int count_near(const plat::Image& image, plat::Colour wanted) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += near_colour(image.pixel(x, y), wanted);
    return n;
}

// Pixels of the rectangle unlike its commonest colour, once the screen has
// settled there: lines drawn over a fill.
inline int ink(const plat::Rect& r) {
    const plat::Image shown = settled_screen(r);
    std::unordered_map<plat::Colour, int> counts;
    int most = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) most = std::max(most, ++counts[shown.pixel(x, y)]);
    return shown.width() * shown.height() - most;
}

// A rectangle of the dialog's client area on the screen: its window without
// the frame.
inline plat::Rect client_on_screen(plat::WxDialogUser& user, const plat::Rect& in_client) {
    const plat::Rect window = user.screen_rect();
    const plat::Size client = user.window_client_size();
    const int side = std::max(0, (window.width() - client.cx) / 2);
    const int left = window.left + side;
    const int top = window.bottom - side - client.cy;
    return {left + in_client.left, top + in_client.top, left + in_client.right, top + in_client.bottom};
}

// The dialog's client area once it has settled, against its reviewed
// picture. The toolkit redraws a widget's greying on its next frame, which
// the settled read waits for.
inline void dialog_as_reviewed(plat::WxDialogUser& user, const fs::path& folder, const std::string& file,
                               const std::string& what) {
    plat::wx::move_mouse({1, 1});
    const plat::Size size = user.window_client_size();
    const plat::Image shown = settled_screen(client_on_screen(user, {0, 0, size.cx, size.cy}));
    check_as_reviewed(shown, folder / file, file, what);
}

inline plat::Rect screen_rect(const plat::Wnd& wnd) {
    const plat::Rect c = wnd.GetClientRect();
    const plat::Point tl = wnd.ClientToScreen({0, 0});
    return {tl.x, tl.y, tl.x + c.width(), tl.y + c.height()};
}

// Runs a program with the arguments and waits for it; its exit code, or -1
// when it did not end by itself. Its error output goes to errors when given.
inline int run_program(const fs::path& program, const std::vector<std::string>& args,
                       const fs::path* errors = nullptr) {
    std::vector<std::string> words{program.string()};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    if (errors) ::posix_spawn_file_actions_addopen(&actions, 2, errors->c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Starts the program as a second instance would be, and waits for it.
inline int run_second_start(const fs::path& program, const std::string& file) { return run_program(program, {file}); }

// The command as the menu bar sends it, handled before the script goes on.
inline void command(plat::FrameHost& host, unsigned id) {
    plat::wx::send_menu_command(host, id);
    plat::wx::pump_pending();
}

// A click as the user makes it.
inline void click(plat::Point at) {
    plat::wx::move_mouse(at);
    plat::wx::press_left();
    plat::wx::release_left();
}

// A window dragged from p to q (screen points) as the user drags it: the
// view holds the mouse once the drag has begun.
inline void drag(plat::Point p, plat::Point q) {
    plat::wx::move_mouse(p);
    plat::wx::press_left();
    plat::wx::move_mouse({(p.x + q.x) / 2, (p.y + q.y) / 2});
    plat::fake::check(plat::wx::pump_until([] { return plat::wx::mouse_held(); }, 2000), "the drag starts a window");
    plat::wx::move_mouse(q);
    plat::wx::release_left();
    plat::wx::pump_until([] { return !plat::wx::mouse_held(); }, 2000);
}

// A real click in the middle of a dialog's control.
inline void click_widget(plat::WxDialogUser& user, int id) {
    const plat::Rect r = client_on_screen(user, user.widget_rect(id));
    click({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    plat::wx::wait_for_frames();
}

// The document's undo list, the newest step first.
inline std::vector<std::string> undo_names(const CQuarvelDoc& doc) {
    std::vector<std::string> names;
    doc.get_undo_names(names, true);
    return names;
}

// Keys pressed once ready answers true, while the next call holds the loop
// (a pop-up menu, a message box): a watcher asks the loop every few
// milliseconds whether it is ready yet.
inline void keys_when(std::function<bool()> ready, std::vector<int> keys) {
    auto pressed = std::make_shared<std::atomic<bool>>(false);
    std::thread([pressed, ready = std::move(ready), keys = std::move(keys)] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!*pressed && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            plat::post_to_ui([pressed, ready, keys] {
                if (*pressed || !ready()) return;
                *pressed = true;
                for (const int key : keys) plat::wx::press_key(key);
            });
        }
    }).detach();
}

// The drop-down list of an owner-drawn combo box that the next call opens,
// which holds the loop while it shows: once it has painted, its pixels go to
// seen (when given) and a real click chooses its row (of count rows).
inline void click_row_of_next_list(int row, int count, std::shared_ptr<plat::Image> seen = nullptr) {
    plat::wx::tick_until(
        [row, count, seen] {
            if (plat::wx::open_popup_list_rect().is_empty()) return false;
            plat::wx::wait_for_frames();
            const plat::Rect r = plat::wx::open_popup_list_rect();
            if (seen) *seen = plat::wx::read_screen(r);
            const int height = (r.height() - 2) / std::max(1, count);
            plat::wx::move_mouse({(r.left + r.right) / 2, r.top + 1 + row * height + height / 2});
            plat::wx::press_left();
            plat::wx::release_left();
            return true;
        },
        5000);
}

// Keys that reach the pop-up menu the next call opens.
inline void keys_for_next_menu(std::vector<int> keys) { keys_when(plat::wx::popup_menu_open, std::move(keys)); }

// The text of the name edit of the dialog that the item chosen by key in
// the right-click menu at the screen point opens, cancelled; nullopt when
// no dialog came.
inline std::optional<std::string> name_from_context_menu(plat::Point at, std::vector<int> keys, int name_id) {
    std::string name;
    int opened = 0;
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        ++opened;
        name = user.widget_text(name_id);
        user.click(plat::IDCANCEL);
    });
    keys_for_next_menu(std::move(keys));
    plat::wx::move_mouse(at);
    plat::wx::click_right();
    if (!plat::wx::pump_until([&] { return opened == 1; }, 5000)) return std::nullopt;
    std::fprintf(stderr, "opened on '%s'\n", name.c_str());
    return name;
}
inline std::optional<std::string> name_from_context_menu(plat::Point at, int key, int name_id) {
    return name_from_context_menu(at, std::vector<int>{key}, name_id);
}

// The view shows the world from its top-left corner (left, top) over
// width by height, drawn before the script goes on.
inline void show_world(GKT_ViewCAD& view, double left, double top, double width, double height) {
    view.get_mapper()->set_world_origin(left, top);
    view.get_mapper()->set_world_size(width, height);
    view.Invalidate(false);
    plat::wx::pump_pending();
}

// A right click at the screen point: true when it opened a pop-up menu,
// which Escape then closes.
inline bool right_click_opens_menu(plat::Point at) {
    auto shown = std::make_shared<bool>(false);
    keys_when(
        [shown] {
            *shown = *shown || plat::wx::popup_menu_open();
            return *shown;
        },
        {plat::VK_ESCAPE});
    plat::wx::move_mouse(at);
    plat::wx::click_right();
    plat::wx::pump_until([shown] { return *shown; }, 3000);
    return *shown;
}

// A home of its own while it lives: settings, snapshots, locks and the
// desktop's files of this run only, which the programs it starts inherit.
class ScratchHome {
public:
    ScratchHome() {
        char pattern[] = "/tmp/quarvel-script-XXXXXX";
        if (!::mkdtemp(pattern)) return;
        top_ = pattern;
        home_ = top_ / "home";
        for (const char* var : {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"}) {
            const fs::path dir = home_ / var;
            fs::create_directories(dir);
            fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace);
            ::setenv(var, dir.c_str(), 1);
        }
    }
    ~ScratchHome() {
        std::error_code ec;
        if (!top_.empty()) fs::remove_all(top_, ec);
    }
    ScratchHome(const ScratchHome&) = delete;
    ScratchHome& operator=(const ScratchHome&) = delete;

    bool made() const { return !top_.empty(); }
    const fs::path& path() const { return home_; }

private:
    fs::path top_, home_;
};

// The program's application, composed as main() composes it, that plays a
// script once it has started, and notes the open commands a second start
// hands over. The Getting Started screen a first start shows is played by
// on_welcome (by default its Close button) and counted.
class ScriptedApp : public CQuarvelApp {
public:
    ScriptedApp(const plat::RegistryStore* store, const fs::path& scratch) : CQuarvelApp(store) {
        set_data_folder(scratch / "data", false);
        ComposeQuarvel(*this);
        auto shown = std::move(dialogs().analysis.welcome);
        dialogs().analysis.welcome = [this, shown](const std::string& title) {
            ++welcome_shown;
            plat::set_wx_dialog_script([this](plat::WxDialogUser& user) { on_welcome(user); });
            return shown(title);
        };
    }

    bool InitInstance() override {
        if (!CQuarvelApp::InitInstance()) return false;
        // The script presses as fast as it runs: never a double click by chance.
        plat::wx::presses_never_double();
        plat::post_to_ui([this] { run_script(); });
        return true;
    }

    bool OnDDECommand(const std::string& command) override {
        received.push_back(command);
        return CQuarvelApp::OnDDECommand(command);
    }

    std::vector<std::string> received;
    int welcome_shown = 0;

protected:
    virtual void run_script() = 0;
    virtual void on_welcome(plat::WxDialogUser& user) { user.click(plat::IDCANCEL); }
};

// A scripted program whose message boxes and file dialogs are the script's
// from the start (a first start's command line may already ask for one),
// with its main frame at hand while the script plays.
class RecordedApp : public ScriptedApp {
public:
    using ScriptedApp::ScriptedApp;

protected:
    virtual void play() = 0;

    // The newest drawing's view, once it is active and laid out; null when
    // none came.
    GKT_ViewCAD* wait_for_new_view(GKT_ViewCAD* old) {
        plat::wx::pump_until([&] { return ActiveCadView() != nullptr && ActiveCadView() != old; }, 5000);
        GKT_ViewCAD* view = ActiveCadView();
        if (view == old) return nullptr;
        plat::wx::pump_until([&] { return view->GetClientRect().height() > 200; }, 3000);
        plat::wx::pump_pending();
        return view;
    }

    // The Info Viewer of the active window, once it shows; null when none came.
    CInfoViewer* wait_for_viewer() {
        const auto viewer = [this]() -> CInfoViewer* {
            plat::MDIChildWnd* child = frame_->MDIGetActive();
            return child ? dynamic_cast<CInfoViewer*>(child->GetActiveView()) : nullptr;
        };
        plat::wx::pump_until([&] { return viewer() && viewer()->GetClientRect().height() > 100; }, 5000);
        plat::wx::pump_pending();
        return viewer();
    }

    // Ends the program without a question about the drawings.
    void close_all() {
        for (plat::DocTemplate* t : templates())
            for (plat::Document* d : t->GetDocuments()) d->SetModifiedFlag(false);
        frame_->on_frame_close();
    }

    CMainFrame* frame_ = nullptr;
    plat::FrameHost* host_ = nullptr;
    plat::fake::MessageBoxRecorder boxes_;
    plat::fake::CommonDialogRecorder dialogs_;

private:
    void run_script() final {
        frame_ = dynamic_cast<CMainFrame*>(main_window());
        plat::fake::check(frame_ != nullptr, "the main window is the program's main frame");
        if (!frame_) return;
        host_ = frame_->frame_host();
        play();
    }
};

// Runs the scripted program in the home the process has, with a hard alarm;
// answers the program's exit code for main. close_after_ms as in
// plat::ShellOptions.
template <class MakeApp>
int run_scripted_here(const char* program_name, const char* what, unsigned alarm_seconds, MakeApp make_app,
                      int close_after_ms = -1) {
    ::alarm(alarm_seconds);
    plat::RegistryStore store(plat::RegistryStore::default_folder());
    plat::ShellOptions options;
    options.title = "Quarvel 6.0";
    options.close_after_ms = close_after_ms;
    char* args[] = {const_cast<char*>(program_name), nullptr};
    const int code = plat::run_app(
        1, args, [&]() -> std::unique_ptr<plat::WinApp> { return make_app(store); }, options);
    if (code != 0) std::fprintf(stderr, "the program ended with %d\n", code);
    if (plat::toolkit_assertion_count() != 0)
        std::fprintf(stderr, "toolkit assertions: %d\n", plat::toolkit_assertion_count());
    const bool ok = plat::fake::failed_checks() == 0 && code == 0 && plat::toolkit_assertion_count() == 0;
    std::fprintf(stderr, "%s display test %s\n", what, ok ? "passed" : "FAILED");
    return ok ? 0 : 1;
}

// The same with a home of its own (ScratchHome), which the programs it
// starts inherit; scratch is set before make_app runs.
template <class MakeApp>
int run_scripted(const char* program_name, const char* what, fs::path& scratch, unsigned alarm_seconds,
                 MakeApp make_app, int close_after_ms = -1) {
    const ScratchHome home;
    if (!home.made()) return 2;
    scratch = home.path();
    return run_scripted_here(program_name, what, alarm_seconds, make_app, close_after_ms);
}

// Two regions, 100 wide and 30 high each, one above the other from corner:
// an external boundary split by a material boundary, committed as the
// user's edit, so the model has its regions meshed.
inline bool EnterTwoRegions(CQuarvelDoc& doc, DPoint corner) {
    const auto at = [corner](double x, double y) { return DPoint{corner.x + x, corner.y + y}; };
    GKT_EntityManager& manager = doc.get_entity_manager();
    EnterBoundary(manager, std::make_unique<CBound_External>(), {at(0, 0), at(100, 0), at(100, 60), at(0, 60)});
    EnterBoundary(manager, std::make_unique<CBound_Material>(), {at(0, 30), at(100, 30)});
    doc.GetChangeFlags().Clear();
    doc.GetChangeFlags().MarkGeometryEdited();
    return doc.CommitEdit("Add External Boundary") && doc.GetMaterialMesh();
}

// The two regions of EnterTwoRegions at corner with an analysis mesh of
// squares of 10 m over them, as the user's edit.
inline void MakeMeshedRegions(CQuarvelDoc& doc, DPoint corner) {
    plat::fake::check(EnterTwoRegions(doc, corner), "the model has its regions");
    GKT_EntityManager& manager = doc.get_entity_manager();
    auto made = std::make_unique<CStageMesh>(&manager);
    model_mesh_test::AddQuadGrid(*made, corner, 10, 6, 10.0);
    CStageMesh* mesh = made.get();
    manager.add_entity(made.release(), false);
    doc.TakeMeshes(mesh, nullptr, nullptr);
    doc.GetChangeFlags().Clear();
    plat::fake::check(doc.CommitEdit("Mesh") && doc.GetStageMesh() != nullptr, "the model is meshed");
}

inline int DocumentCount(plat::WinApp& app) {
    int n = 0;
    for (plat::DocTemplate* t : app.templates()) n += int(t->GetDocuments().size());
    return n;
}

// The first session of a test on a saved model: make builds the start's
// model, which is saved to file before the program closes.
class ModelMakerApp : public RecordedApp {
public:
    ModelMakerApp(const plat::RegistryStore* store, const fs::path& scratch, fs::path file,
                  std::function<void(CQuarvelDoc&)> make)
        : RecordedApp(store, scratch), file_(std::move(file)), make_(std::move(make)) {}

private:
    void play() override {
        plat::fake::check(wait_for_new_view(nullptr) != nullptr, "the start shows a model");
        auto* doc = dynamic_cast<CQuarvelDoc*>(ActiveGktDoc());
        plat::fake::check(doc != nullptr, "the start's model is the model's own document");
        if (doc) {
            make_(*doc);
            plat::fake::check(doc->DoSave(file_), "the model is saved");
        }
        close_all();
    }

    fs::path file_;
    std::function<void(CQuarvelDoc&)> make_;
};

// A test on a model that one session makes and saves, opened from the
// command line of a fresh start: this program again with "--open" and the
// file, where the opener's script plays. model_file is named file_name in a
// folder of its own, removed at the end. Answers main's exit code.
template <class MakeOpener>
int made_then_opened(int argc, char** argv, const char* what, fs::path& scratch, fs::path& model_file,
                     const char* file_name, std::function<void(CQuarvelDoc&)> make, MakeOpener make_opener) {
    if (argc >= 3 && std::string(argv[1]) == "--open") {
        model_file = argv[2];
        return run_scripted(argv[0], what, scratch, 90, make_opener);
    }
    char pattern[] = "/tmp/quarvel-model-XXXXXX";
    if (!::mkdtemp(pattern)) return 2;
    const fs::path files = pattern;
    model_file = files / file_name;
    const std::string making = std::string("making the model of the ") + what;
    int code = run_scripted(argv[0], making.c_str(), scratch, 60, [&](const plat::RegistryStore& store) {
        return std::make_unique<ModelMakerApp>(&store, scratch, model_file, make);
    });
    if (code == 0) code = run_program(fs::canonical("/proc/self/exe"), {"--open", model_file.string()}) == 0 ? 0 : 1;
    std::error_code ec;
    fs::remove_all(files, ec);
    std::fprintf(stderr, "%s display test %s\n", what, code == 0 ? "passed" : "FAILED");
    return code;
}

}  // namespace shell_script
