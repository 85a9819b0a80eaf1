// The model window as a user meets it, on the display, as main() composes the
// program: one run per behaviour, named by the first argument, each driven by
// the mouse and the keys alone.
//   combo_click     Create External Boundary's Boundary Type list takes a click.
//   guide_lines     Object-snap guide lines go once the pointer moves on.
//   liner_picks     Clicks pick the segment under the pointer, one each, with
//                   Ctrl+click toggling one; the picked look; a window that also
//                   takes a stage boundary says so.
//   mesh_counts     The status bar's counts follow the active model's mesh.
//   draw_image      Draw > Image... asks for the place, then the picture.
//   typed_points    Typed points place a triangular load and pick a liner
//                   segment as clicks do.
//   undo_keys       Ctrl+Z and Ctrl+Y from a roll-up, the command line and
//                   after a closed dialog; the wheel over the view then.
//   menus           Selection Filter in the View menu; the menu texts.
//   wheel_zoom      The wheel zooms about the pointer.
//   rollup_drag     A roll-up follows its caption's drag exactly.
//   data_tips       A region's data tip is readable.
//   recent_files    A long recent file is shortened in the File menu.
//   circle_options  Circle Options offers the radius and segments last chosen.
//   prompt_focus    The command line keeps the keys after its error message.
//   centred_boxes   The crash-recovery question shows over the frame's middle.
//   reopened_view   A reopened model shows what it showed after its mesh.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/interactive_mode.h"
#include "app/main_frame.h"
#include "app/product_app.h"
#include "app/product_resources.h"
#include "app/quarvel_doc.h"
#include "program/tests/display/shell_script.h"
#include "app/view/quarvel_view.h"
#include "framework/cad/controls/mdi_tabs_manager.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/cad/interaction/prompt_bar.h"
#include "framework/entities/poly_line.h"
#include "framework/entities/view_mapper.h"
#include "model/meshes/stage_mesh.h"
#include "model/objects/boundaries/bound_excavation.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/bound_joint_mat_helper.h"
#include "model/objects/boundaries/tests/boundary_fixtures.h"
#include "model/objects/loads/traction_group.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/tools/image_tool.h"
#include "plat/dialog.h"
#include "plat/frame_host.h"
#include "plat/types.h"
#include "platform/src/wx/wx_test_window.h"
#include "platform/testing/display_checks.h"
#include "ui/analysis/create_external_dialog.h"
#include "ui/analysis/load_dialogs.h"

namespace fs = std::filesystem;

namespace {

using plat::fake::check;
using namespace plat::wx;
using Mode = InteractiveMode;

fs::path scratch;

constexpr double kX0 = 500000.0, kY0 = 4500000.0;
DPoint at(double x, double y) { return {kX0 + x, kY0 + y}; }

constexpr plat::Colour kRed = plat::rgb(255, 0, 0);

std::vector<DPoint> square(double left, double bottom, double side) {
    return {at(left, bottom), at(left + side, bottom), at(left + side, bottom + side), at(left, bottom + side)};
}

// A regular polygon of n segments about (cx, cy), counter-clockwise.
std::vector<DPoint> polygon(double cx, double cy, double radius, int n) {
    std::vector<DPoint> points;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n;
        points.push_back(at(cx + radius * std::cos(a), cy + radius * std::sin(a)));
    }
    return points;
}

// Whether the boundary's segment whose middle is the point is marked; a
// vertex's mark is that of the segment ending at it.
bool marked_at(const CPolyLine* line, const DPoint& middle) {
    const int n = line ? line->get_vertex_count() : 0;
    for (int k = 0; k < n; ++k) {
        const DPoint a = line->get_vertex_point((k + n - 1) % n), b = line->get_vertex_point(k);
        if (std::abs((a.x + b.x) / 2 - middle.x) < 1e-6 && std::abs((a.y + b.y) / 2 - middle.y) < 1e-6)
            return line->is_segment_marked(k);
    }
    return false;
}

// What the status bar says of a model's mesh: its first stage's elements
// and nodes; empty without a mesh.
std::string counts_of(const CQuarvelDoc& doc) {
    const CStageMesh* mesh = doc.GetStageMesh();
    if (!mesh) return std::string();
    int nodes = 0, elements = 0;
    mesh->CountStageElementsAndNodes(0, nodes, elements);
    return "Elements: " + std::to_string(elements) + "      Nodes: " + std::to_string(nodes);
}

// The contrast of two colours as the web's accessibility rules measure it.
double contrast(plat::Colour a, plat::Colour b) {
    const auto luminance = [](plat::Colour c) {
        const auto channel = [](unsigned v) {
            const double s = v / 255.0;
            return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(plat::red_of(c)) + 0.7152 * channel(plat::green_of(c)) +
               0.0722 * channel(plat::blue_of(c));
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// xdotool with the words of args on this display, once it has ended;
// false when it could not run or failed.
bool run_xdotool(const std::string& args) {
    const fs::path program = "/usr/bin/xdotool";
    if (!fs::exists(program)) return false;
    std::vector<std::string> words{program.string()};
    for (std::size_t at = 0; at < args.size();) {
        const std::size_t end = std::min(args.find(' ', at), args.size());
        if (end > at) words.push_back(args.substr(at, end - at));
        at = end + 1;
    }
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return false;
    // The program goes on handling its events meanwhile, as beside any
    // other program that makes input.
    int status = 0;
    plat::wx::pump_until([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, 10000);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

CPolyLine* first_of(CQuarvelDoc& doc, int type) {
    for (CEntity* e : doc.get_entity_manager().entities())
        if (e->get_type_code() == type) return dynamic_cast<CPolyLine*>(e);
    return nullptr;
}

// The model's boundaries as the user's edit, and its mesh when asked.
void Commit(CQuarvelDoc& doc, bool mesh) {
    doc.GetChangeFlags().Clear();
    doc.GetChangeFlags().MarkGeometryEdited();
    check(doc.CommitEdit("Add boundaries"), "the model has its boundaries");
    if (mesh) check(doc.Discretize() && doc.CreateMesh() && doc.GetStageMesh() != nullptr, "and its mesh");
}

// A box of 100 by 60 with a pit of 20 by 20 in its middle.
void EnterPitModel(CQuarvelDoc& doc, bool mesh) {
    GKT_EntityManager& manager = doc.get_entity_manager();
    EnterBoundary(manager, std::make_unique<CBound_External>(), {at(0, 0), at(100, 0), at(100, 60), at(0, 60)});
    EnterBoundary(manager, std::make_unique<CBound_Excavation>(), square(40, 20, 20));
    doc.GetSettings()->model_data().approximate_element_count = 300;
    Commit(doc, mesh);
}

class ModelWindowApp : public shell_script::RecordedApp {
public:
    ModelWindowApp(const plat::RegistryStore* store, std::string fault, std::vector<std::string> command_line)
        : RecordedApp(store, scratch), fault_(std::move(fault)) {
        if (!command_line.empty()) set_command_line(command_line);
    }

private:
    void play() override;

    void combo_click();
    void guide_lines();
    void liner_picks();
    void mesh_counts();
    void draw_image();
    void typed_points();
    void undo_keys();
    void menus();
    void wheel_zoom();
    void rollup_drag();
    void data_tips();
    void recent_files();
    void circle_options();
    void prompt_focus();
    void reopened_view();
    void make_reopened_view();
    void end_as_a_crash();
    void centred_boxes();

public:
    bool InitInstance() override;

private:
    // The view and document of the newest model window; false when none came.
    bool take_new_view() {
        view_ = dynamic_cast<CQuarvelView*>(wait_for_new_view(view_));
        doc_ = view_ ? dynamic_cast<CQuarvelDoc*>(view_->GetDocument()) : nullptr;
        return view_ && doc_;
    }
    std::string prompt() const {
        GKT_PromptBar& bar = frame_->get_prompt_bar();
        GKT_PromptBarView* controls = bar.get_view();
        return controls ? controls->get_control_text(bar.get_prompt_id()) : std::string();
    }
    std::string message_pane() const { return status_text(*host_, 0); }
    plat::Point screen_point(const DPoint& world) const {
        return view_->ClientToScreen(view_->get_mapper()->world_to_device(world));
    }
    plat::Rect view_rect() const { return shell_script::screen_rect(*view_); }
    Mode mode() const { return static_cast<Mode>(doc_->mode); }
    bool wait_for_mode(Mode wanted) {
        return pump_until([&] { return mode() == wanted; }, 3000);
    }
    std::string last_step() const {
        const std::vector<std::string> names = shell_script::undo_names(*doc_);
        return names.empty() ? std::string() : names.front();
    }
    int marked_segments(int type) const {
        int n = 0;
        for (CEntity* e : doc_->get_entity_manager().entities())
            if (type == 0 || e->get_type_code() == type) n += e->count_marked_segments();
        return n;
    }
    // The view shows the world from (left, top) over width by height: set
    // again until the window's layout leaves it as it is (a resize keeps the
    // scale, not the window).
    void show_world(double left, double top, double width, double height) {
        pump_until(
            [&] {
                shell_script::show_world(*view_, left, top, width, height);
                pump_pending();
                return view_->get_mapper()->get_world_size().x == width;
            },
            5000);
    }
    // Keys go to the view, as after a click into it.
    void focus_view() {
        view_->SetFocus();
        pump_pending();
    }
    // The roll-up its Ctrl key opens, once it is on the screen where the
    // window manager put it (before, a click at one of its controls would
    // land beside it); null when none came.
    plat::Dialog* open_rollup(char key, RollupKind kind, const char* what) {
        focus_view();
        press_key(key, plat::AccelEntry::FCONTROL);
        plat::Dialog* dialog = nullptr;
        const bool shown = pump_until(
            [&] {
                dialog = dynamic_cast<plat::Dialog*>(frame_->rollup(kind));
                return dialog && dialog->IsWindowVisible() && dialog_on_screen(*dialog);
            },
            3000);
        check(shown, what);
        return shown ? dialog : nullptr;
    }
    // The text typed on the command line, then Enter.
    void type_line(const std::string& text) {
        frame_->FocusPromptBar();
        pump_pending();
        type_text(text);
        press_key(plat::VK_RETURN);
        pump_pending();
    }
    // The next modal dialog, played by the script, is answered by OK.
    static void ok_next_dialog() {
        plat::set_wx_dialog_script([](plat::WxDialogUser& user) { user.click(plat::IDOK); });
    }
    // Pixels of the colour in the screen rectangle, once the view has drawn.
    static int pixels(const plat::Rect& r, plat::Colour colour) {
        const plat::Image shown = shell_script::settled_screen(r);
        return shell_script::count_colour(shown, shown.bounds(), colour);
    }
    // Waits until the red pixels of the rectangle satisfy done; the last count.
    static int wait_for_red(const plat::Rect& r, const std::function<bool(int)>& done) {
        int red = 0;
        pump_until(
            [&] {
                const plat::Image shown = read_screen(r);
                red = shell_script::count_colour(shown, shown.bounds(), kRed);
                return done(red);
            },
            3000);
        return red;
    }

    // A point of the view, away from its edges, that the screen rectangle
    // (a roll-up's, with room for its frame) leaves bare.
    plat::Point point_clear_of(const plat::Rect& cover) const {
        const plat::Rect area = view_rect();
        const int margin = 40;
        const plat::Rect covered{cover.left - margin, cover.top - margin, cover.right + margin, cover.bottom + margin};
        for (const auto& [fx, fy] : {std::pair{2, 2}, {1, 1}, {3, 1}, {1, 3}, {3, 3}}) {
            const plat::Point p{area.left + area.width() * fx / 4, area.top + area.height() * fy / 4};
            if (!covered.contains(p)) return p;
        }
        check(false, "the view shows beside the roll-up");
        return {area.left + margin, area.top + margin};
    }

    // The view's visible world window: left, top, right, bottom.
    std::vector<double> visible_window() const {
        const plat::Rect c = view_->GetClientRect();
        const DPoint a = view_->get_mapper()->device_to_world_d(c.left, c.top);
        const DPoint b = view_->get_mapper()->device_to_world_d(c.right, c.bottom);
        return {a.x, a.y, b.x, b.y};
    }

    std::string fault_;
    // The recovery question as it showed over the frame.
    plat::Rect question_, frame_at_question_;
    CQuarvelView* view_ = nullptr;
    CQuarvelDoc* doc_ = nullptr;
};

void ModelWindowApp::play() {
    const std::map<std::string, void (ModelWindowApp::*)()> plays = {
        {"combo_click", &ModelWindowApp::combo_click},
        {"guide_lines", &ModelWindowApp::guide_lines},
        {"liner_picks", &ModelWindowApp::liner_picks},
        {"mesh_counts", &ModelWindowApp::mesh_counts},
        {"draw_image", &ModelWindowApp::draw_image},
        {"typed_points", &ModelWindowApp::typed_points},
        {"undo_keys", &ModelWindowApp::undo_keys},
        {"menus", &ModelWindowApp::menus},
        {"wheel_zoom", &ModelWindowApp::wheel_zoom},
        {"rollup_drag", &ModelWindowApp::rollup_drag},
        {"data_tips", &ModelWindowApp::data_tips},
        {"recent_files", &ModelWindowApp::recent_files},
        {"circle_options", &ModelWindowApp::circle_options},
        {"prompt_focus", &ModelWindowApp::prompt_focus},
        {"reopened_view", &ModelWindowApp::reopened_view},
        {"make_reopened_view", &ModelWindowApp::make_reopened_view},
        {"end_as_a_crash", &ModelWindowApp::end_as_a_crash},
        {"centred_boxes", &ModelWindowApp::centred_boxes},
    };
    const auto it = plays.find(fault_);
    check(it != plays.end(), "the behaviour to play is known");
    check(take_new_view(), "the start shows a model window");
    if (it != plays.end() && view_) (this->*it->second)();
    close_all();
}

// Create External Boundary (Ctrl+2 around a drawn pit): the Boundary Type
// list opened by a click, "Circle" clicked, OK: the external boundary is a
// circle, not a box.
void ModelWindowApp::combo_click() {
    std::fprintf(stderr, "-- Create External Boundary's list by the mouse\n");
    GKT_EntityManager& manager = doc_->get_entity_manager();
    EnterBoundary(manager, std::make_unique<CBound_Excavation>(), square(40, 20, 20));
    Commit(*doc_, false);
    show_world(kX0 - 20, kY0 + 90, 140, 110);
    std::string chosen;
    bool shown = false;
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        shown = true;
        shell_script::click_widget(user, CCreateExternalDialog::IDC_BOUNDARY_TYPE);
        if (!pump_until([] { return open_popup_item_rects().size() == 4; }, 3000)) {
            std::fprintf(stderr, "the list did not open\n");
            user.click(plat::IDCANCEL);
            return;
        }
        // The rows in the list's order: Box, Circle, Hull, User Defined.
        const plat::Rect circle = open_popup_item_rects()[1];
        shell_script::click({(circle.left + circle.right) / 2, (circle.top + circle.bottom) / 2});
        pump_until([] { return !popup_menu_open(); }, 3000);
        const plat::DlgItem* list = user.dialog().GetDlgItem(CCreateExternalDialog::IDC_BOUNDARY_TYPE);
        pump_until([&] { return list->GetCurSel() == 1; }, 2000);
        chosen = list->GetCurSel() == 1 ? "Circle" : "";
        std::fprintf(stderr, "the list shows '%s'\n", chosen.c_str());
        // Then the warning about coordinates this far out.
        ok_next_dialog();
        shell_script::click_widget(user, plat::IDOK);
    });
    focus_view();
    press_key('2', plat::AccelEntry::FCONTROL);
    check(pump_until([&] { return first_of(*doc_, kTypeExternal) != nullptr; }, 5000),
          "Ctrl+2 with the dialog's OK makes the external boundary");
    check(shown, "after Create External Boundary");
    check(chosen == "Circle", "the clicked type shows in the list");
    const CPolyLine* external = first_of(*doc_, kTypeExternal);
    const int vertices = external ? external->get_vertex_count() : 0;
    std::fprintf(stderr, "the external boundary has %d vertices\n", vertices);
    check(vertices > 4, "and the boundary is a circle, not a box");
}

// Support > Add Liner on a meshed pit: resting on a vertex draws its two guide
// lines across the view; moving on erases them, Zoom All leaves none.
void ModelWindowApp::guide_lines() {
    std::fprintf(stderr, "-- guide lines\n");
    EnterPitModel(*doc_, true);
    show_world(kX0 - 40, kY0 + 100, 180, 140);
    ok_next_dialog();
    shell_script::command(*host_, QV_CMD_ADD_LINER);
    check(wait_for_mode(Mode::AddLiner), "Support > Add Liner picks segments");
    const plat::Rect area = view_rect();
    // The guides through the pit's corner (40, 20) cross the empty margin
    // left of the model and the one above it.
    const plat::Point corner = screen_point(at(40, 20)), top = screen_point(at(40, 60));
    const plat::Point left = screen_point(at(0, 20));
    const plat::Rect row{area.left + 20, corner.y - 2, left.x - 25, corner.y + 3};
    const plat::Rect column{corner.x - 2, area.top + 10, corner.x + 3, top.y - 25};
    check(pixels(row, kRed) == 0 && pixels(column, kRed) == 0, "no guide shows before the pointer rests");
    move_mouse({corner.x + 40, corner.y + 40});
    move_mouse(corner);
    const int in_row = wait_for_red(row, [](int n) { return n > 40; });
    const int in_column = wait_for_red(column, [](int n) { return n > 10; });
    std::fprintf(stderr, "resting on the corner: %d red pixels in its row, %d in its column\n", in_row, in_column);
    check(in_row > 40 && in_column > 10, "resting on a vertex draws its guide lines");
    // Off both guides.
    move_mouse({corner.x + 37, corner.y - 29});
    const int row_after = wait_for_red(row, [](int n) { return n == 0; });
    const int column_after = wait_for_red(column, [](int n) { return n == 0; });
    std::fprintf(stderr, "moved on: %d and %d red pixels\n", row_after, column_after);
    check(row_after == 0 && column_after == 0, "moving on erases them");
    // Along the row: only the row's guide shows.
    move_mouse(corner);
    wait_for_red(row, [](int n) { return n > 40; });
    move_mouse({left.x - 60, corner.y});
    const int along_row = wait_for_red(row, [](int n) { return n > 40; });
    const int along_column = wait_for_red(column, [](int n) { return n == 0; });
    std::fprintf(stderr, "along the row: %d and %d red pixels\n", along_row, along_column);
    check(along_row > 40 && along_column == 0, "the pointer on a guide shows that guide alone");
    move_mouse({corner.x + 37, corner.y - 29});
    shell_script::command(*host_, QV_CMD_ZOOM_ALL);
    // Inside the model, between its left side and the pit: no red but a guide's.
    const plat::Point corner_now = screen_point(at(40, 20)), side = screen_point(at(0, 20));
    const plat::Rect whole{side.x + 15, corner_now.y - 2, corner_now.x - 10, corner_now.y + 3};
    const int after_zoom = wait_for_red(whole, [](int n) { return n == 0; });
    std::fprintf(stderr, "after Zoom All: %d red pixels along the corner's row\n", after_zoom);
    check(after_zoom == 0, "and Zoom All shows none");
    press_key(plat::VK_ESCAPE);
}

// Support > Add Liner on a meshed pit of 32 segments about 9 pixels long: a
// click at the middle of each, or 3 pixels beside it, picks that one alone;
// the picked segments show as a band in the highlight colour; Ctrl+click
// adds one and takes one away, keeping the rest; Enter lines them. A window
// over part of the pit that also takes a stage boundary's segment says so.
void ModelWindowApp::liner_picks() {
    std::fprintf(stderr, "-- liner picks\n");
    GKT_EntityManager& manager = doc_->get_entity_manager();
    EnterBoundary(manager, std::make_unique<CBound_External>(), {at(0, 0), at(100, 0), at(100, 60), at(0, 60)});
    const std::vector<DPoint> pit = polygon(50, 30, 8, 32);
    EnterBoundary(manager, std::make_unique<CBound_Excavation>(), pit);
    EnterBoundary(manager, std::make_unique<CBound_Stage>(), {at(0, 30), at(39, 30), at(42, 30)});
    doc_->GetSettings()->model_data().approximate_element_count = 300;
    Commit(*doc_, true);
    show_world(kX0 - 55, kY0 + 90, 210, 120);
    ok_next_dialog();
    shell_script::command(*host_, QV_CMD_ADD_LINER);
    check(wait_for_mode(Mode::AddLiner), "Support > Add Liner picks segments");
    const CPolyLine* excavation = first_of(*doc_, kTypeExcavation);
    const auto middle_of = [&](int i) {
        const DPoint a = pit[std::size_t(i)], b = pit[std::size_t((i + 1) % 32)];
        return DPoint{(a.x + b.x) / 2, (a.y + b.y) / 2};
    };
    // The segment's middle on screen, moved outwards by the pixels given.
    const auto middle = [&](int i, int outwards = 0) {
        const DPoint m = middle_of(i);
        const double a = std::atan2(m.y - (kY0 + 30), m.x - (kX0 + 50));
        const plat::Point p = screen_point(m);
        return plat::Point{p.x + int(std::lround(outwards * std::cos(a))),
                           p.y - int(std::lround(outwards * std::sin(a)))};
    };
    {
        const plat::Point a = screen_point(pit[0]), b = screen_point(pit[1]);
        std::fprintf(stderr, "a segment is %.1f pixels long\n", std::hypot(double(a.x - b.x), double(a.y - b.y)));
    }
    int alone = 0;
    for (int i = 0; i < 32; ++i) {
        const int before = marked_segments(kTypeExcavation);
        shell_script::click(middle(i, i % 2 == 0 ? 0 : 3));
        pump_pending();
        alone += marked_segments(kTypeExcavation) == before + 1 && marked_at(excavation, middle_of(i));
    }
    const int picked = marked_segments(kTypeExcavation);
    std::fprintf(stderr, "32 clicks picked %d segments, %d each its own alone\n", picked, alone);
    check(alone == 32 && picked == 32, "each click picks the segment under the pointer, and only it");
    // The picked look: a band at least four pixels across in red.
    const plat::Point m = middle(8);
    const plat::Rect around{m.x - 3, m.y - 3, m.x + 4, m.y + 4};
    const int red = pixels(around, kRed);
    std::fprintf(stderr, "red pixels about a picked segment's middle: %d of 49\n", red);
    check(red >= 20, "a picked segment shows as a band in the highlight colour");

    press_key(plat::VK_ESCAPE);
    check(wait_for_mode(Mode::Idle), "Escape ends the pick");
    ok_next_dialog();
    shell_script::command(*host_, QV_CMD_ADD_LINER);
    check(wait_for_mode(Mode::AddLiner), "Add Liner again");
    check(marked_segments(0) == 0, "with nothing picked");
    for (int i : {0, 1, 2}) shell_script::click(middle(i));
    const auto ctrl_click = [&](plat::Point p) {
        move_mouse(p);
        click_left_with(plat::AccelEntry::FCONTROL);
        pump_pending();
    };
    ctrl_click(middle(5));
    const int after_add = marked_segments(kTypeExcavation);
    ctrl_click(middle(1));
    const int after_toggle = marked_segments(kTypeExcavation);
    std::fprintf(stderr, "three clicks, Ctrl+click on a fourth: %d; Ctrl+click on the second: %d\n", after_add,
                 after_toggle);
    check(after_add == 4 && marked_at(excavation, middle_of(5)), "Ctrl+click adds a segment and keeps the rest");
    check(after_toggle == 3 && !marked_at(excavation, middle_of(1)) && marked_at(excavation, middle_of(0)) &&
              marked_at(excavation, middle_of(2)) && marked_at(excavation, middle_of(5)),
          "Ctrl+click on a picked one takes only that one away");
    focus_view();
    press_key(plat::VK_RETURN);
    check(wait_for_mode(Mode::Idle), "Enter lines them");
    std::fprintf(stderr, "undo list heads with: %s\n", last_step().c_str());

    // A window over the pit's left part also takes the stage boundary's end.
    ok_next_dialog();
    shell_script::command(*host_, QV_CMD_ADD_LINER);
    check(wait_for_mode(Mode::AddLiner), "Add Liner once more");
    shell_script::drag(screen_point(at(38, 15)), screen_point(at(47, 45)));
    const int stage = marked_segments(kTypeStage), pit_segments = marked_segments(kTypeExcavation);
    std::fprintf(stderr, "the window took %d pit and %d stage segments; status: '%s'\n", pit_segments, stage,
                 message_pane().c_str());
    check(stage == 1 && pit_segments > 0, "the window takes both kinds");
    const std::string said = message_pane();
    check(said.find(std::to_string(pit_segments) + " excavation") != std::string::npos &&
              said.find("1 stage") != std::string::npos,
          "and the status bar says what it took");
    press_key(plat::VK_ESCAPE);
}

// The counts of the status bar: the mesh's after meshing, none after its
// undo and back with its redo, none after Remove Mesh; a second model's own
// when its tab is chosen, and the first's again.
void ModelWindowApp::mesh_counts() {
    std::fprintf(stderr, "-- mesh counts\n");
    EnterPitModel(*doc_, false);
    CQuarvelDoc* first = doc_;
    CQuarvelView* first_view = view_;
    focus_view();
    press_key('M', plat::AccelEntry::FCONTROL);
    check(pump_until([&] { return first->GetStageMesh() != nullptr; }, 20000), "Ctrl+M meshes the model");
    const std::string counts = counts_of(*first);
    pump_until([&] { return message_pane() == counts; }, 3000);
    std::fprintf(stderr, "meshed: '%s'\n", message_pane().c_str());
    check(!counts.empty() && message_pane() == counts, "the status bar shows the mesh's counts");
    focus_view();
    press_key('Z', plat::AccelEntry::FCONTROL);
    check(pump_until([&] { return first->GetStageMesh() == nullptr; }, 5000), "Ctrl+Z takes the mesh back");
    pump_pending();
    std::fprintf(stderr, "undone: '%s'\n", message_pane().c_str());
    check(message_pane().find("Elements") == std::string::npos, "and its counts with it");
    focus_view();
    press_key('Y', plat::AccelEntry::FCONTROL);
    check(pump_until([&] { return first->GetStageMesh() != nullptr; }, 5000), "Ctrl+Y brings it again");
    pump_until([&] { return message_pane() == counts; }, 3000);
    std::fprintf(stderr, "redone: '%s'\n", message_pane().c_str());
    check(message_pane() == counts, "with its counts");
    shell_script::command(*host_, QV_CMD_REMOVE_MESH);
    check(pump_until([&] { return first->GetStageMesh() == nullptr; }, 5000), "Remove Mesh takes the mesh away");
    pump_pending();
    std::fprintf(stderr, "removed: '%s'\n", message_pane().c_str());
    check(message_pane().find("Elements") == std::string::npos, "and the counts go with it");
    shell_script::command(*host_, QV_CMD_DISCRETIZE_AND_MESH);
    check(pump_until([&] { return first->GetStageMesh() != nullptr; }, 20000), "meshed again");

    shell_script::command(*host_, plat::ID_FILE_NEW);
    check(take_new_view(), "File > New opens a second model");
    CQuarvelDoc* second = doc_;
    pump_pending();
    std::fprintf(stderr, "new model: '%s'\n", message_pane().c_str());
    check(message_pane().find("Elements") == std::string::npos, "a model without a mesh shows no counts");
    GKT_EntityManager& manager = second->get_entity_manager();
    EnterBoundary(manager, std::make_unique<CBound_External>(), {at(0, 0), at(40, 0), at(40, 30), at(0, 30)});
    second->GetSettings()->model_data().approximate_element_count = 80;
    Commit(*second, false);
    shell_script::command(*host_, QV_CMD_DISCRETIZE_AND_MESH);
    check(pump_until([&] { return second->GetStageMesh() != nullptr; }, 20000), "the second model is meshed");
    const std::string second_counts = counts_of(*second);
    check(second_counts != counts_of(*first), "with counts of its own");
    CMDITabBar* strip = frame_->get_tabs_manager().bar();
    check(strip != nullptr, "the tab strip shows");
    if (!strip) return;
    // A click on the tab of the model's window, as the user picks it.
    const auto choose = [&](int, CQuarvelView* view) {
        CMDITabCtrl& tabs = strip->tab_ctrl();
        pump_until([&] { return tabs.tabs().size() == 2; }, 3000);
        for (const auto& tab : tabs.tabs()) {
            if (tab.child != view->GetParentFrame()) continue;
            const plat::Point corner = strip->ClientToScreen({0, 0});
            shell_script::click(
                {corner.x + (tab.rect.left + tab.rect.right) / 2, corner.y + (tab.rect.top + tab.rect.bottom) / 2});
        }
        return pump_until([&] { return ActiveCadView() == view; }, 3000);
    };
    check(choose(0, first_view), "the first model's tab is chosen");
    pump_until([&] { return message_pane() == counts_of(*first); }, 3000);
    std::fprintf(stderr, "first tab: '%s'\n", message_pane().c_str());
    check(message_pane() == counts_of(*first), "the status bar shows the first model's counts");
    check(choose(1, view_), "the second model's tab");
    pump_until([&] { return message_pane() == second_counts; }, 3000);
    std::fprintf(stderr, "second tab: '%s'\n", message_pane().c_str());
    check(message_pane() == second_counts, "and the second model's own");
}

// Draw > Image...: the prompt asks where the picture goes; a click there
// asks for the picture, which is placed.
void ModelWindowApp::draw_image() {
    std::fprintf(stderr, "-- Draw > Image\n");
    const MenuItemState item = open_menu_item(*host_, GKT_CMD_TOOL_LOAD_IMAGE);
    close_menu(*host_);
    check(item.found && item.enabled, "Draw > Image... is there");
    shell_script::command(*host_, GKT_CMD_TOOL_LOAD_IMAGE);
    pump_pending();
    std::fprintf(stderr, "prompt: '%s'\n", prompt().c_str());
    check(prompt().find("picture") != std::string::npos, "the prompt asks where the picture goes");
    const fs::path picture = fs::path(QUARVEL_SOURCE_DIR) / "program/tests/data/plan.bmp";
    dialogs_.answer_files({picture});
    const plat::Rect area = view_rect();
    shell_script::click({area.left + area.width() / 2, area.top + area.height() / 2});
    check(pump_until([&] { return !dialogs_.file_requests().empty(); }, 3000), "the click asks for the picture");
    bool placed = false;
    pump_until(
        [&] {
            for (CEntity* e : doc_->get_entity_manager().entities())
                if (auto* image = dynamic_cast<CMeasure_Image*>(e); image && image != doc_->GetTraceImage())
                    placed = image->IsImageReady();
            return placed;
        },
        3000);
    check(placed, "and places it");
}

// Loading > Add Triangular Load with both vertices typed on the command
// line: the load is placed as by two clicks. Support > Add Liner with a
// typed point picks the segment there.
void ModelWindowApp::typed_points() {
    std::fprintf(stderr, "-- typed points\n");
    EnterPitModel(*doc_, true);
    show_world(kX0 - 20, kY0 + 90, 140, 110);
    const auto groups = [&] {
        int n = 0;
        for (CEntity* e : doc_->get_entity_manager().entities()) n += e->get_type_code() == kTypeTractionGroup;
        return n;
    };
    const int before = groups();
    plat::set_wx_dialog_script([](plat::WxDialogUser& user) {
        user.type(CAddEditLoadDialog::IDC_MAGNITUDE1, "0");
        user.type(CAddEditLoadDialog::IDC_MAGNITUDE2, "10");
        user.click(plat::IDOK);
    });
    shell_script::command(*host_, QV_CMD_ADD_TRIANGULAR_LOAD);
    check(wait_for_mode(Mode::AddTriangularLoad), "Loading > Add Triangular Load asks for its vertices");
    std::fprintf(stderr, "prompt: '%s'\n", prompt().c_str());
    type_line("500040,4500040");
    std::fprintf(stderr, "after the typed start: '%s'\n", prompt().c_str());
    check(prompt().find("Pick ending vertex") == 0, "the typed start vertex is taken");
    type_line("500060,4500040");
    check(pump_until([&] { return mode() == Mode::Idle; }, 3000), "the typed end vertex ends the mode");
    std::fprintf(stderr, "traction groups %d -> %d, last step '%s'\n", before, groups(), last_step().c_str());
    check(last_step() == "Add Triangular Load", "with the load placed as one step");

    ok_next_dialog();
    shell_script::command(*host_, QV_CMD_ADD_LINER);
    check(wait_for_mode(Mode::AddLiner), "Support > Add Liner picks segments");
    type_line("500050,4500020");
    const CPolyLine* pit = first_of(*doc_, kTypeExcavation);
    std::fprintf(stderr, "picked: %d; command line '%s'\n", marked_segments(0), frame_->GetCommandText().c_str());
    check(marked_segments(0) == 1 && marked_at(pit, at(50, 20)), "a typed point picks the segment through it");
    type_line("");
    check(wait_for_mode(Mode::Idle), "and Enter lines it");
}

// Ctrl+Z and Ctrl+Y reach the model from the Display Options roll-up with
// the focus in its edit, from the command line, and once Mesh Setup has
// closed with OK and the wheel over the view has zoomed about the pointer.
void ModelWindowApp::undo_keys() {
    std::fprintf(stderr, "-- undo keys\n");
    EnterPitModel(*doc_, false);
    GKT_EntityManager& manager = doc_->get_entity_manager();
    EnterBoundary(manager, std::make_unique<CBound_Material>(), {at(0, 10), at(100, 10)});
    Commit(*doc_, false);
    const auto steps = [&] { return int(shell_script::undo_names(*doc_).size()); };
    const auto material = [&] { return first_of(*doc_, kTypeMaterial) != nullptr; };
    check(material(), "the model has its material boundary");
    plat::Dialog* dialog = open_rollup('D', RollupKind::display_options, "Ctrl+D opens Display Options");
    if (!dialog) return;
    // The focus in the roll-up: its scale factor's edit clicked.
    plat::DlgItem* edit = nullptr;
    for (const auto& item : dialog->items())
        if (item->kind() == plat::ControlKind::edit && item->IsWindowVisible() && item->IsWindowEnabled())
            edit = item.get();
    check(edit != nullptr, "with an edit to click");
    if (!edit) return;
    const plat::Rect r = edit->rect();
    shell_script::click(dialog->dialog_host()->client_to_screen({(r.left + r.right) / 2, (r.top + r.bottom) / 2}));
    check(pump_until([&] { return dialog->GetFocus() == edit; }, 2000), "and the click gives the edit the keys");
    const int before = steps();
    press_key('Z', plat::AccelEntry::FCONTROL);
    check(pump_until([&] { return !material(); }, 3000), "Ctrl+Z in the roll-up undoes the last edit");
    press_key('Y', plat::AccelEntry::FCONTROL);
    check(pump_until([&] { return material(); }, 3000), "and Ctrl+Y redoes it");
    std::fprintf(stderr, "steps %d -> %d\n", before, steps());

    frame_->FocusPromptBar();
    pump_pending();
    check(frame_->get_prompt_bar().input_has_focus(), "the command line has the keys");
    press_key('Z', plat::AccelEntry::FCONTROL);
    check(pump_until([&] { return !material(); }, 3000), "Ctrl+Z from the command line undoes");
    press_key('Y', plat::AccelEntry::FCONTROL);
    check(pump_until([&] { return material(); }, 3000), "and Ctrl+Y redoes");

    plat::Dialog* setup_dialog = open_rollup('U', RollupKind::mesh_setup, "Ctrl+U opens Mesh Setup");
    if (!setup_dialog) return;
    const plat::Rect ok = setup_dialog->GetDlgItem(plat::IDOK)->rect();
    shell_script::click(
        setup_dialog->dialog_host()->client_to_screen({(ok.left + ok.right) / 2, (ok.top + ok.bottom) / 2}));
    check(pump_until([&] { return frame_->rollup(RollupKind::mesh_setup) == nullptr; }, 3000), "its OK closes it");
    // The wheel over the view, wherever the OK left the keys. A window
    // manager puts Display Options, still open, over the frame's middle,
    // where the wheel is the roll-up's: the pointer goes where the view is bare.
    const plat::Point over = point_clear_of(dialog->GetClientScreenRect());
    move_mouse(over);
    const plat::Point client = view_->ScreenToClient(over);
    const DPoint under = view_->get_mapper()->device_to_world_d(client.x, client.y);
    const double width = view_->get_mapper()->get_world_size().x;
    turn_wheel(1);
    check(pump_until([&] { return view_->get_mapper()->get_world_size().x != width; }, 3000), "the wheel zooms");
    const plat::Point now = screen_point(under);
    std::fprintf(stderr, "the wheel at (%d, %d): the world point under it now at (%d, %d)\n", over.x, over.y, now.x,
                 now.y);
    check(std::abs(now.x - over.x) <= 1 && std::abs(now.y - over.y) <= 1, "about the pointer");
    const int steps_before = steps();
    const std::string undone = last_step();
    press_key('Z', plat::AccelEntry::FCONTROL);
    check(pump_until([&] { return steps() == steps_before - 1; }, 3000), "Ctrl+Z after them undoes");
    std::fprintf(stderr, "after Mesh Setup and the wheel: '%s' undone, %d steps left\n", undone.c_str(), steps());
}

// The View menu holds Selection Filter; the load, spring, liner moment and
// hinge items read as their texts are written.
void ModelWindowApp::menus() {
    std::fprintf(stderr, "-- menus\n");
    const MenuItemState filter = open_menu_item(*host_, QV_CMD_SELECTION_FILTER);
    close_menu(*host_);
    std::fprintf(stderr, "Selection Filter: found %d in '%s' as '%s', enabled %d\n", filter.found, filter.menu.c_str(),
                 filter.label.c_str(), filter.enabled);
    check(filter.found && filter.menu == "View" && filter.label == "Selection &Filter...",
          "View > Selection Filter... is there");
    check(!filter.enabled, "greyed while nothing is being picked");
    struct Item {
        unsigned id;
        const char* menu;
        const char* text;
    };
    const Item items[] = {
        {QV_CMD_ADD_LINE_LOAD, "Loading", "&Add Line Load"},
        {QV_CMD_DELETE_LINE_LOAD, "Loading", "&Delete Line Load"},
        {QV_CMD_ADD_SPRING, "Support", "&Add Spring"},
        {QV_CMD_DELETE_SPRING, "Support", "&Delete Spring"},
        {QV_CMD_DELETE_LINER_MOMENT, "Support", "D&elete Liner Moment"},
        {QV_CMD_ADD_LINER_HINGE, "Support", "&Add Liner Hinge"},
        {QV_CMD_DELETE_LINER_HINGE, "Support", "&Delete Liner Hinge"},
    };
    for (const Item& item : items) {
        const MenuItemState state = open_menu_item(*host_, item.id);
        close_menu(*host_);
        std::fprintf(stderr, "%u in '%s': '%s'\n", item.id, state.menu.c_str(), state.label.c_str());
        check(state.found && state.menu == item.menu && state.label == item.text, item.text);
    }
}

// The wheel over the pit's corner zooms in and out about it: the corner
// stays under the pointer.
void ModelWindowApp::wheel_zoom() {
    std::fprintf(stderr, "-- wheel zoom\n");
    EnterPitModel(*doc_, false);
    show_world(kX0 - 20, kY0 + 90, 140, 110);
    const plat::Point corner = screen_point(at(40, 20));
    move_mouse(corner);
    for (const int notches : {2, -3}) {
        const double width = view_->get_mapper()->get_world_size().x;
        turn_wheel(notches);
        check(pump_until([&] { return view_->get_mapper()->get_world_size().x != width; }, 3000), "the wheel zooms");
        const plat::Point now = screen_point(at(40, 20));
        std::fprintf(stderr, "%+d notches: the corner at (%d, %d), the pointer at (%d, %d)\n", notches, now.x, now.y,
                     corner.x, corner.y);
        check(std::abs(now.x - corner.x) <= 1 && std::abs(now.y - corner.y) <= 1,
              "about the pointer: the corner stays under it");
        // The corner drawn where the pointer is once the view has painted.
        const plat::Rect near{corner.x - 3, corner.y - 3, corner.x + 4, corner.y + 4};
        check(shell_script::wait_for_dark(near, [](int dark) { return dark > 3; }) > 3, "and drawn there");
    }
}

// Display Options dragged by its caption with a quick move of the mouse:
// the window goes exactly as far as the pointer.
void ModelWindowApp::rollup_drag() {
    std::fprintf(stderr, "-- roll-up drag\n");
    plat::Dialog* dialog = open_rollup('D', RollupKind::display_options, "Ctrl+D opens Display Options");
    if (!dialog) return;
    // Where the roll-up is once it has got to the place given (or the time
    // for it is up).
    const auto roll_up_at = [&](int left, int top) {
        pump_until(
            [&] {
                const plat::Rect r = dialog->GetClientScreenRect();
                return r.left == left && r.top == top;
            },
            3000);
        return dialog->GetClientScreenRect();
    };
    const plat::Rect start = dialog->GetClientScreenRect();
    const plat::Point grip{start.left + 40, start.top + 6};
    move_mouse(grip);
    press_left();
    // Step by step, each move followed before the next, then as quickly as
    // a hand moves.
    for (int i = 1; i <= 20; ++i) {
        move_mouse({grip.x + 8 * i, grip.y + 4 * i});
        const plat::Rect at = roll_up_at(start.left + 8 * i, start.top + 4 * i);
        if (at.left == start.left + 8 * i && at.top == start.top + 4 * i) continue;
        std::fprintf(stderr, "move %d: the pointer moved by (%d, %d), the roll-up by (%d, %d)\n", i, 8 * i, 4 * i,
                     at.left - start.left, at.top - start.top);
        check(false, "the roll-up keeps up with each move");
        break;
    }
    std::vector<plat::Point> path;
    for (int i = 21; i <= 40; ++i) path.push_back({grip.x + 8 * i, grip.y + 4 * i});
    const plat::Point end = path.back();
    move_mouse_along(path);
    release_left();
    const plat::Rect now = roll_up_at(start.left + end.x - grip.x, start.top + end.y - grip.y);
    std::fprintf(stderr, "the pointer moved by (%d, %d), the roll-up by (%d, %d)\n", end.x - grip.x, end.y - grip.y,
                 now.left - start.left, now.top - start.top);
    check(now.left - start.left == end.x - grip.x && now.top - start.top == end.y - grip.y,
          "the roll-up follows the pointer exactly");

    // A flick back: the press, the moves and the release all come before
    // the program handles the press.
    const plat::Point back{end.x - 300, end.y - 180};
    move_mouse(end);
    flick_left_along({{end.x - 80, end.y - 32}, {end.x - 180, end.y - 100}, back});
    const plat::Rect after = roll_up_at(now.left + back.x - end.x, now.top + back.y - end.y);
    std::fprintf(stderr, "a flick by (%d, %d) moved the roll-up by (%d, %d)\n", back.x - end.x, back.y - end.y,
                 after.left - now.left, after.top - now.top);
    check(after.left - now.left == back.x - end.x && after.top - now.top == back.y - end.y,
          "and a flick of the caption as far");

    // The same flick from another program (xdotool), as a desktop's own
    // input reaches the program; pressed beside the last release, which a
    // press on the same spot would make a double click.
    const plat::Point from{back.x + 30, back.y}, far{from.x + 280, from.y + 130};
    move_mouse(from);
    const auto at_text = [](plat::Point p) { return std::to_string(p.x) + " " + std::to_string(p.y); };
    check(run_xdotool("mousedown 1 mousemove " + at_text({from.x + 80, from.y + 30}) + " mousemove " +
                      at_text({from.x + 180, from.y + 80}) + " mousemove " + at_text(far) + " mouseup 1"),
          "xdotool flicks the caption");
    const plat::Rect last = roll_up_at(after.left + far.x - from.x, after.top + far.y - from.y);
    std::fprintf(stderr, "xdotool's flick by (%d, %d) moved the roll-up by (%d, %d)\n", far.x - from.x,
                 far.y - from.y, last.left - after.left, last.top - after.top);
    check(last.left - after.left == far.x - from.x && last.top - after.top == far.y - from.y,
          "and another program's flick as far");
}

// A region's data tip over a meshed model: its text stands out from its
// background by at least 4.5 to 1.
void ModelWindowApp::data_tips() {
    std::fprintf(stderr, "-- data tips\n");
    EnterPitModel(*doc_, true);
    show_world(kX0 - 20, kY0 + 90, 140, 110);
    const plat::Point inside = screen_point(at(20, 45));
    move_mouse({inside.x + 5, inside.y + 5});
    move_mouse(inside);
    plat::Rect tip;
    check(pump_until([&] { return !(tip = shown_tip_rect(*view_->host())).is_empty(); }, 5000),
          "resting over a region shows its data tip");
    if (tip.is_empty()) return;
    const plat::Image shown = shell_script::settled_screen(tip);
    std::map<plat::Colour, int> counts;
    for (int y = 1; y + 1 < shown.height(); ++y)
        for (int x = 1; x + 1 < shown.width(); ++x) ++counts[shown.pixel(x, y)];
    plat::Colour background = 0;
    int most = 0;
    for (const auto& [colour, n] : counts)
        if (n > most) most = n, background = colour;
    double best = 1.0;
    for (const auto& [colour, n] : counts) best = std::max(best, contrast(background, colour));
    std::fprintf(stderr, "tip %dx%d: background %06x, text contrast %.2f\n", shown.width(), shown.height(),
                 unsigned(background), best);
    check(best >= 4.5, "the tip's text is readable on its background");
}

// A model saved under a long name deep in folders: its entry in File's
// recent list keeps the start and the end around an ellipsis.
void ModelWindowApp::recent_files() {
    std::fprintf(stderr, "-- recent files\n");
    EnterPitModel(*doc_, false);
    const fs::path folder = scratch / "models of the northern tunnel" / "second stage excavation";
    fs::create_directories(folder);
    const fs::path file = folder / "a_very_long_model_name_for_the_northern_tunnel_stage_two.fea";
    dialogs_.answer_files({file});
    shell_script::command(*host_, plat::ID_FILE_SAVE_AS);
    check(pump_until([&] { return fs::exists(file); }, 5000), "Save As saves the model");
    const MenuItemState recent = open_menu_item(*host_, plat::ID_FILE_MRU_FILE1);
    close_menu(*host_);
    std::size_t characters = 0;
    for (const char c : recent.label) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    std::fprintf(stderr, "the first recent file: '%s' (%zu characters)\n", recent.label.c_str(), characters);
    check(recent.found && recent.enabled, "the File menu lists it");
    check(characters <= 36 && recent.label.find("\u2026") != std::string::npos &&
              recent.label.find(".fea") != std::string::npos,
          "shortened in the middle, keeping its end");
}

// Circle Options in one model with a radius and segment count of the
// user's; a second model's Circle Options offers them again.
void ModelWindowApp::circle_options() {
    std::fprintf(stderr, "-- circle options\n");
    constexpr int kRadius = 16752, kRadiusEdit = 16753, kCount = 16744;
    bool shown = false;
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        shown = true;
        user.click(kRadius);
        user.type(kRadiusEdit, "7.5");
        user.type(kCount, "36");
        user.click(plat::IDOK);
    });
    // Circle Options as the drawing of an excavation offers it.
    const auto open_options = [&](const char* what) {
        shown = false;
        focus_view();
        press_key('1', plat::AccelEntry::FCONTROL);
        check(wait_for_mode(Mode::AddExcavation), "Ctrl+1 draws an excavation");
        type_line("i");
        check(pump_until([&] { return shown; }, 3000), what);
    };
    open_options("i opens Circle Options");
    type_line("500000,4500000");
    check(pump_until([&] { return first_of(*doc_, kTypeExcavation) != nullptr; }, 3000),
          "the centre places a circle of the typed radius");
    const CPolyLine* circle = first_of(*doc_, kTypeExcavation);
    std::fprintf(stderr, "the circle has %d vertices\n", circle ? circle->get_vertex_count() : 0);
    check(circle && circle->get_vertex_count() == 36, "of 36 segments");
    press_key(plat::VK_ESCAPE);

    shell_script::command(*host_, plat::ID_FILE_NEW);
    check(take_new_view(), "File > New opens a second model");
    std::string radius, count;
    bool centre_and_radius = false;
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        shown = true;
        radius = user.widget_text(kRadiusEdit);
        count = user.widget_text(kCount);
        centre_and_radius = user.dialog().IsDlgButtonChecked(kRadius) != 0;
        user.click(plat::IDCANCEL);
    });
    open_options("i opens Circle Options in the second model");
    std::fprintf(stderr, "offered: radius '%s', %s segments, centre and radius %d\n", radius.c_str(), count.c_str(),
                 centre_and_radius);
    check(radius == "7.5" && count == "36" && centre_and_radius, "with the radius and segments chosen before");
    press_key(plat::VK_ESCAPE);
}

// A typed point the drawing cannot read: the message box says how to type
// it; once it is closed the keys go to the command line again.
void ModelWindowApp::prompt_focus() {
    std::fprintf(stderr, "-- the command line after its error\n");
    boxes_.show_through(true);
    focus_view();
    press_key('1', plat::AccelEntry::FCONTROL);
    check(wait_for_mode(Mode::AddExcavation), "Ctrl+1 draws an excavation");
    frame_->FocusPromptBar();
    pump_pending();
    type_text("abc");
    // The box's OK, along its foot, clicked once the box is on the screen,
    // and again while it still shows.
    tick_until(
        [seen = false]() mutable {
            const plat::Rect box = shown_message_box();
            if (box.is_empty()) return seen;
            seen = true;
            shell_script::click({(box.left + box.right) / 2, box.bottom - 16});
            return false;
        },
        20000);
    press_key(plat::VK_RETURN);
    check(pump_until([] { return shown_message_box().is_empty(); }, 5000), "the message box came and went");
    check(!boxes_.boxes().empty(), "a message said how to type the point");
    const bool focused = pump_until([&] { return frame_->get_prompt_bar().input_has_focus(); }, 2000);
    frame_->SetCommandText("");
    type_text("5,5");
    std::fprintf(stderr, "focus on the command line %d; typed: '%s'\n", focused, frame_->GetCommandText().c_str());
    check(focused && frame_->GetCommandText() == "5,5", "the keys go to the command line");
    press_key(plat::VK_ESCAPE);
}

fs::path ReopenedModel() { return scratch / "reopened.fea"; }
fs::path ReopenedWindow() { return scratch / "reopened window.txt"; }

// The first session of reopened_view: the pit meshed, Zoom All, saved with
// what the view showed.
void ModelWindowApp::make_reopened_view() {
    EnterPitModel(*doc_, true);
    shell_script::command(*host_, QV_CMD_ZOOM_ALL);
    pump_pending();
    std::ofstream out(ReopenedWindow());
    out.precision(17);
    for (const double v : visible_window()) out << v << "\n";
    out.close();
    check(doc_->DoSave(ReopenedModel()), "the meshed model is saved");
}

// The second: the model opened from the command line shows the same window
// as Zoom All showed when it was saved, within a pixel.
void ModelWindowApp::reopened_view() {
    std::fprintf(stderr, "-- the reopened view\n");
    std::ifstream in(ReopenedWindow());
    std::vector<double> saved(4, 0.0);
    for (double& v : saved) in >> v;
    check(bool(in), "the first session noted its window");
    check(doc_->GetStageMesh() != nullptr, "the model opens with its mesh");
    const plat::Rect area = view_rect();
    shell_script::settled_screen(area);
    const std::vector<double> shown = visible_window();
    const double pixel = view_->get_mapper()->get_world_size().x / std::max(1, view_->GetClientRect().width());
    std::fprintf(stderr, "saved  %.3f %.3f %.3f %.3f\nshown  %.3f %.3f %.3f %.3f (a pixel %.4f)\n", saved[0], saved[1],
                 saved[2], saved[3], shown[0], shown[1], shown[2], shown[3], pixel);
    bool same = true;
    for (int i = 0; i < 4; ++i) same = same && std::abs(saved[std::size_t(i)] - shown[std::size_t(i)]) <= 1.5 * pixel;
    check(same, "the reopened view shows what Zoom All showed after the mesh");
}

// The first session of centred_boxes: an unsaved drawing, then the session
// ends without the program closing, as when the desktop goes away.
void ModelWindowApp::end_as_a_crash() {
    EnterPitModel(*doc_, false);
    frame_->OnEndSession(true);
    std::fflush(stderr);
    std::_Exit(plat::fake::failed_checks() == 0 ? 0 : 1);
}

bool ModelWindowApp::InitInstance() {
    if (fault_ == "centred_boxes") {
        // The question comes before the script starts: a watcher answers it
        // once it shows, noting where.
        boxes_.show_through(true);
        tick_until(
            [this] {
                const plat::Rect box = shown_message_box();
                plat::FrameWnd* main = main_window();
                if (box.is_empty() || !main || !main->frame_host()) return false;
                // Once it is over the frame's middle (or the time is up).
                const auto centred = [&] {
                    question_ = shown_message_box();
                    frame_at_question_ = main->frame_host()->window_rect();
                    return std::abs(question_.left + question_.right - frame_at_question_.left -
                                    frame_at_question_.right) <= 80 &&
                           std::abs(question_.top + question_.bottom - frame_at_question_.top -
                                    frame_at_question_.bottom) <= 80;
                };
                pump_until(centred, 3000);
                press_key(plat::VK_RETURN);
                return true;
            },
            20000);
    }
    return RecordedApp::InitInstance();
}

// The second: the recovery question shows centred over the main window.
void ModelWindowApp::centred_boxes() {
    std::fprintf(stderr, "-- the recovery question\n");
    const plat::Rect box = question_, frame = frame_at_question_;
    std::fprintf(stderr, "question at (%d, %d)-(%d, %d), frame at (%d, %d)-(%d, %d)\n", box.left, box.top, box.right,
                 box.bottom, frame.left, frame.top, frame.right, frame.bottom);
    check(!box.is_empty(), "the start asks whether to recover the drawing");
    const int dx = (box.left + box.right) / 2 - (frame.left + frame.right) / 2;
    const int dy = (box.top + box.bottom) / 2 - (frame.top + frame.bottom) / 2;
    // Within a title bar's height of the middle.
    check(std::abs(dx) <= 40 && std::abs(dy) <= 40, "over the middle of the main window");
    check(doc_ && doc_->GetTitle().find("Recovered") != std::string::npos, "and Yes recovers it");
}

pid_t StartWindowManagerOnce(const fs::path& openbox, const fs::path& obxprop);

// A window manager (openbox) on this display, once it manages the screen;
// 0 when none could be started.
pid_t StartWindowManager() {
    const fs::path openbox = "/usr/bin/openbox", obxprop = "/usr/bin/obxprop";
    if (!fs::exists(openbox) || !fs::exists(obxprop)) return 0;
    // A loaded display may turn the first connection away: once more then.
    for (int attempt = 0; attempt < 3; ++attempt)
        if (const pid_t pid = StartWindowManagerOnce(openbox, obxprop)) return pid;
    return 0;
}

pid_t StartWindowManagerOnce(const fs::path& openbox, const fs::path& obxprop) {
    std::string program = openbox.string(), config = "--sm-disable";
    char* argv[] = {program.data(), config.data(), nullptr};
    pid_t pid = 0;
    if (::posix_spawn(&pid, openbox.c_str(), nullptr, nullptr, argv, environ) != 0) return 0;
    // It manages the screen once the root names its check window.
    const fs::path answer = scratch / "wm check.txt";
    // Asked until it answers (a loaded machine may take seconds), or ends.
    for (int tries = 0; tries < 3000; ++tries) {
        if (tries > 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::string query = obxprop.string(), root = "--root", name = "_NET_SUPPORTING_WM_CHECK";
        char* query_argv[] = {query.data(), root.data(), name.data(), nullptr};
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawn_file_actions_addopen(&actions, 1, answer.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t asked = 0;
        if (::posix_spawn(&asked, obxprop.c_str(), &actions, nullptr, query_argv, environ) == 0)
            ::waitpid(asked, nullptr, 0);
        ::posix_spawn_file_actions_destroy(&actions);
        std::ifstream in(answer);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (text.find("_NET_SUPPORTING_WM_CHECK") != std::string::npos) return pid;
        if (::waitpid(pid, nullptr, WNOHANG) == pid) return 0;
    }
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    return 0;
}

// Runs the program in this process's home with the behaviour's script.
int RunHere(const char* program, const std::string& fault, std::vector<std::string> command_line) {
    const char* home = std::getenv("XDG_CONFIG_HOME");
    scratch = home ? fs::path(home).parent_path() : fs::temp_directory_path();
    const std::string what = "model window " + fault;
    return shell_script::run_scripted_here(program, what.c_str(), 90, [&](const plat::RegistryStore& store) {
        return std::make_unique<ModelWindowApp>(&store, fault, command_line);
    });
}

}  // namespace

// <behaviour>: one run in a home of its own; the two-session behaviours run
// this program again in that home ("--here <behaviour> [file]").
int main(int argc, char** argv) {
    if (argc >= 3 && std::string(argv[1]) == "--here") {
        std::vector<std::string> command_line;
        if (argc >= 4) command_line.push_back(argv[3]);
        return RunHere(argv[0], argv[2], command_line);
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <behaviour>\n", argv[0]);
        return 2;
    }
    const std::string fault = argv[1];
    const shell_script::ScratchHome home;
    if (!home.made()) return 2;
    scratch = home.path();
    const fs::path self = fs::canonical("/proc/self/exe");
    const auto here = [&](const std::vector<std::string>& args) {
        std::vector<std::string> all{"--here"};
        all.insert(all.end(), args.begin(), args.end());
        return shell_script::run_program(self, all);
    };
    int code = 0;
    if (fault == "reopened_view") {
        code = here({"make_reopened_view"});
        if (code == 0) code = here({"reopened_view", ReopenedModel().string()});
    } else if (fault == "centred_boxes") {
        // As on a desktop: a window manager places and maximises the frame
        // a moment after the program shows it.
        const pid_t manager = StartWindowManager();
        check(manager > 0, "a window manager runs on the display");
        code = here({"end_as_a_crash"});
        if (code == 0) code = here({"centred_boxes"});
        if (manager > 0) {
            ::kill(manager, SIGTERM);
            ::waitpid(manager, nullptr, 0);
        }
        if (plat::fake::failed_checks() != 0) code = 1;
    } else if (fault == "prompt_focus" || fault == "rollup_drag" || fault == "undo_keys") {
        // The desktop's manager decides where the keys go once a box has
        // gone, places roll-ups, and moves a dragged window when it gets to it.
        const pid_t manager = StartWindowManager();
        check(manager > 0, "a window manager runs on the display");
        code = here({fault});
        if (manager > 0) {
            ::kill(manager, SIGTERM);
            ::waitpid(manager, nullptr, 0);
        }
        if (plat::fake::failed_checks() != 0) code = 1;
    } else {
        code = here({fault});
    }
    std::fprintf(stderr, "model window %s display test %s\n", fault.c_str(), code == 0 ? "passed" : "FAILED");
    return code == 0 ? 0 : 1;
}
