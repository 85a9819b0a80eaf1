// The road a new user takes through the running program, composed as main()
// composes it, in a fresh home, with the user's own input only: the
// Getting Started screen closed by a click; an external boundary clicked
// and an excavation typed; Ctrl+M meshes, inside the excavation too; Mesh
// Setup remeshes with 6-noded triangles chosen from its list by the keys;
// Project Settings gives the model three stages, whose tabs a click and
// Page Up choose and a double click renames; undo walks every edit back to
// the empty model and redo forward again; the model saved as a ".fea" and as
// a ".fez", closed and opened again from each as it was; Ctrl+T hands the
// saved model to the solver (a stand-in that records its arguments) and File
// Exit ends the program without a question. After each step the document
// and the view's pixels say what the user sees.
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/child_frame.h"
#include "app/interactive_mode.h"
#include "app/main_frame.h"
#include "app/product_app.h"
#include "app/product_resources.h"
#include "app/quarvel_doc.h"
#include "program/tests/display/shell_script.h"
#include "app/view/quarvel_view.h"
#include "framework/cad/view/app_services.h"
#include "framework/cad/view/view_cad.h"
#include "framework/core/registry.h"
#include "framework/core/zip_archive.h"
#include "framework/entities/poly_line.h"
#include "framework/entities/view_mapper.h"
#include "mesh/generator/mesh.h"
#include "model/meshes/stage_mesh.h"
#include "model/objects/settings/model_kinds.h"
#include "plat/frame_host.h"
#include "plat/types.h"
#include "platform/src/wx/wx_frame_testing.h"
#include "platform/src/wx/wx_test_window.h"
#include "platform/testing/display_checks.h"
#include "ui/analysis/mesh_setup_dialog.h"
#include "ui/analysis/project_settings_dialog.h"

namespace fs = std::filesystem;

namespace {

using plat::fake::check;
using namespace plat::wx;

// Shared by the whole run: main hands it to run_scripted, RoadApp's constructor passes it to its
// base, and the later steps put the saved models, the archive's reading folder and the solver's
// record under it.
fs::path scratch;

// Where the external boundary's corners are clicked, round the excavation
// typed from (10, 10) to (30, 30).
constexpr double kLeft = -15, kRight = 50, kBottom = -10, kTop = 40;
// F2, Zoom All.
constexpr int kZoomAllKey = plat::VK_F1 + 1;

// Joins the using-declared check as an overload, so that messages put together with + can be
// passed as they are.
void check(bool ok, const std::string& what) { plat::fake::check(ok, what.c_str()); }

using Outline = std::vector<DPoint>;

// Compares exactly and in order, with no tolerance. The four-iterator std::equal also tells lists
// of different length apart, and the same corners starting from another vertex count as different:
// A, B, C against B, C, A gives false. Undo, redo and reopening must therefore bring back each
// vertex in its old place.
bool same_outlines(const std::vector<Outline>& a, const std::vector<Outline>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Outline& p, const Outline& q) {
        return std::equal(p.begin(), p.end(), q.begin(), q.end(),
                          [](const DPoint& u, const DPoint& v) { return u.x == v.x && u.y == v.y; });
    });
}

// What the user sees of the model after a step: the document's stages,
// mesh and boundaries, the window's tabs and the view's pixels.
struct Shown {
    // The defaults from here on describe a model without a mesh, because shown_now fills the
    // mesh's fields only when there is one.
    int stages = 0;
    std::vector<std::string> stage_names;
    std::vector<std::string> tabs;
    int elements = 0;
    int element_type = -1;  // -1 without a mesh
    // Each node's restraint code, the symbol's side with the type.
    std::vector<int> restraints;
    // One outline per polyline, in the order the entity manager lists them, which same_outlines
    // takes into account.
    std::vector<Outline> externals, excavations;
    plat::Image pixels;
};

// Every word brings its own leading space and quotes, so the result can follow a word directly:
// "Stage 1" and "Stage 2" after "tabs" read tabs 'Stage 1' 'Stage 2'. An empty list gives an empty
// string.
std::string joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& w : words) text += " '" + w + "'";
    return text;
}

// Plays the road as one chain of steps on one model. Each editing step works on what the step
// before left, checks it, and appends what is then shown to road_; the undo and redo step walks
// that list, and the save, reopen and compute steps go on from the finished model. A new editing
// step must add its own road_ entry, or the undo names no longer match.
class RoadApp : public shell_script::RecordedApp {
public:
    explicit RoadApp(const plat::RegistryStore* store) : RecordedApp(store, scratch) {}

private:
    void play() override;
    void on_welcome(plat::WxDialogUser& user) override;
    // False only when no document could be had, in which case play stops, since every later step
    // reads doc_.
    bool start();
    void draw_boundaries();
    void mesh_with_ctrl_m();
    void six_noded_from_mesh_setup();
    void define_commands_enabled();
    void three_stages();
    void undo_and_redo_every_edit();
    void save_as_model_and_archive();
    void close_and_open(const fs::path& file);
    void compute_then_exit();

    // The newest model window's view, document and tabs.
    bool take_new_view(GKT_ViewCAD* old) {
        // Each pointer is taken from the one before, so a missing view leaves all four null
        // instead of keeping those of a closed window. Both callers pass nullptr as the old view,
        // because no model window is open before the one they wait for.
        view_ = dynamic_cast<CQuarvelView*>(wait_for_new_view(old));
        doc_ = view_ ? dynamic_cast<CQuarvelDoc*>(view_->GetDocument()) : nullptr;
        window_ = view_ ? dynamic_cast<CChildFrame*>(view_->GetParentFrame()) : nullptr;
        tabs_ = window_ ? window_->tab_window().host() : nullptr;
        if (view_) park_mouse();
        return doc_ && tabs_;
    }
    // The mouse rests on the status bar, away from the view, whose data tip
    // follows it.
    void park_mouse() const {
        // Halfway along the frame and 4 pixels above its bottom edge.
        const plat::Rect frame = shell_script::screen_rect(*frame_);
        move_mouse({(frame.left + frame.right) / 2, frame.bottom - 4});
    }
    // Goes from world to client to screen coordinates. The result is a pixel position, so taking
    // it back through world_point can give a slightly different world point.
    plat::Point screen_point(const DPoint& world) const {
        return view_->ClientToScreen(view_->get_mapper()->world_to_device(world));
    }
    DPoint world_point(plat::Point screen) const {
        const plat::Point client = view_->ScreenToClient(screen);
        return view_->get_mapper()->device_to_world(client.x, client.y);
    }
    // World y grows upward and screen y downward, so the corners are sorted with min and max, and
    // a and b may be any two opposite corners. Two points at the same height give a box of zero
    // height, which callers widen before they count ink in it.
    plat::Rect box(const DPoint& a, const DPoint& b) const {
        const plat::Point p = screen_point(a), q = screen_point(b);
        return {std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x), std::max(p.y, q.y)};
    }
    // The pending events are handled before returning, so that the command has taken this line
    // before the next one is typed.
    void enter_line(const std::string& text) {
        type_text(text);
        press_key(plat::VK_RETURN);
        pump_pending();
    }
    bool wait_for_mode(InteractiveMode wanted) {
        return pump_until([&] { return doc_->mode == static_cast<int>(wanted); }, 2000);
    }
    // Mode 0 means that no interactive command is running.
    bool wait_for_idle() {
        return pump_until([&] { return doc_->mode == 0; }, 2000);
    }
    // Without a tab host the list is empty, so a missing window shows up as a failed comparison of
    // labels.
    std::vector<std::string> tab_labels() const {
        std::vector<std::string> labels;
        for (int i = 0; tabs_ && i < tabs_->tab_count(); ++i) labels.push_back(tabs_->tab_label(i));
        return labels;
    }
    // Takes the first undo name as the latest step's, which is the one Ctrl+Z would undo next.
    // With nothing to undo it gives an empty string.
    std::string last_step() const {
        std::vector<std::string> names;
        doc_->get_undo_names(names, true);
        return names.empty() ? std::string() : names.front();
    }
    // Gives -1 without a mesh, as Shown::element_type does, so it can be polled before a mesh
    // exists.
    int element_type() const {
        const CStageMesh* mesh = doc_->GetStageMesh();
        return mesh ? mesh->GetElementType() : -1;
    }
    // Looked up afresh on each call and null when the frame has no Mesh Setup roll-up, which is
    // how the script sees it open and close.
    CMeshSetupDialog* rollup() const {
        return dynamic_cast<CMeshSetupDialog*>(frame_->rollup(RollupKind::mesh_setup));
    }
    plat::Rect view_rect() const { return shell_script::screen_rect(*view_); }
    Shown shown_now() const;
    // The document and the pixels as shown, waiting for the view to draw
    // what the document holds; what differs is told under what.
    void check_shown(const Shown& wanted, const std::string& what);
    // The File menu's item picked from the keyboard: Alt+F, then, once the
    // menu is open, the item's underlined letter.
    void file_menu(int letter) {
        press_key('F', plat::AccelEntry::FALT);
        const bool open = pump_until(popup_menu_open, 5000);
        check(open, "Alt+F opens the File menu");
        // The letter is sent only to an open menu; otherwise it would go as typed input to
        // whatever has the focus.
        if (open) press_key(letter);
        pump_pending();
    }

    // These four belong to the open model window. After File Close they must not be used until
    // take_new_view has set them again.
    CQuarvelView* view_ = nullptr;
    CQuarvelDoc* doc_ = nullptr;
    CChildFrame* window_ = nullptr;
    plat::TabWindowHost* tabs_ = nullptr;
    // Set in on_welcome and read in start, so a Getting Started screen that went away without the
    // script's click fails the check.
    bool welcome_clicked_ = false;
    // The external boundary's corners, where the clicks fell.
    std::vector<DPoint> external_;
    // What each step showed, the empty model first, with the undo name of
    // the step that led to it.
    std::vector<std::pair<std::string, Shown>> road_;
    // Set by save_as_model_and_archive, so close_and_open can be given them only after that step.
    fs::path model_, archive_;
    // Numbers the picture pairs, so a second mismatch writes road-2-shown.png and does not
    // overwrite the first.
    int kept_ = 0;
};

void RoadApp::on_welcome(plat::WxDialogUser& user) {
    // The Close button clicked with the mouse; the script goes on once the
    // screen has closed.
    const plat::Rect button = shell_script::client_on_screen(user, user.widget_rect(plat::IDCANCEL));
    shell_script::click({(button.left + button.right) / 2, (button.top + button.bottom) / 2});
    welcome_clicked_ = true;
}

// The mouse is parked before anything is read, so that no data tip gets into the picture. The
// document is read first and the screen last, once it has settled. The picture is of the screen,
// so a window lying over the view would be in it too.
Shown RoadApp::shown_now() const {
    park_mouse();
    Shown s;
    const CAnalysisSettings& analysis = doc_->GetSettings()->analysis();
    s.stages = analysis.GetStageCount();
    for (int i = 0; i < s.stages; ++i) s.stage_names.push_back(analysis.GetStageName(i));
    s.tabs = tab_labels();
    // Without a mesh the element count stays 0, the type -1 and the restraints empty, and these
    // are what undoing the first meshing is compared with.
    if (const CStageMesh* mesh = doc_->GetStageMesh()) {
        s.elements = mesh->GetElementCount();
        s.element_type = mesh->GetElementType();
        // Missing nodes are skipped, so a position in restraints equals the node's index only when
        // no node before it is missing.
        for (int i = 0; i < mesh->GetNodeCount(); ++i)
            if (const CMeshNode* node = mesh->GetNode(i)) s.restraints.push_back(node->restraint);
    }
    for (CEntity* e : doc_->get_entity_manager().entities()) {
        // Entities other than polylines are passed over, and polylines of other types than the two
        // below are not recorded.
        auto* poly = dynamic_cast<CPolyLine*>(e);
        if (!poly) continue;
        std::vector<DPoint> points;
        for (int i = 0; i < poly->get_vertex_count(); ++i) points.push_back(poly->get_vertex_point(i));
        if (e->get_type_code() == kTypeExternal) s.externals.push_back(points);
        if (e->get_type_code() == kTypeExcavation) s.excavations.push_back(points);
    }
    s.pixels = shell_script::settled_screen(view_rect());
    return s;
}

// Compares against a state recorded earlier at the same zoom and window size; with either changed
// the pixels would differ although the model is the same.
void RoadApp::check_shown(const Shown& wanted, const std::string& what) {
    Shown now = shown_now();
    // Each try overwrites now, so the checks below judge the document and the picture of the same,
    // latest try. The result of the wait is not needed: if time runs out, the pixel check further
    // down reports it.
    pump_until([&] { return (now = shown_now()).pixels.same_pixels(wanted.pixels); }, 3000);
    std::fprintf(stderr, "%s: %d stages, tabs%s, %d elements of type %d, %zu external, %zu excavation\n",
                 what.c_str(), now.stages, joined(now.tabs).c_str(), now.elements, now.element_type,
                 now.externals.size(), now.excavations.size());
    check(now.stages == wanted.stages && now.stage_names == wanted.stage_names && now.tabs == wanted.tabs,
          what + ": the stages, their names and their tabs");
    check(now.elements == wanted.elements && now.element_type == wanted.element_type, what + ": the mesh");
    check(now.restraints == wanted.restraints, what + ": the mesh's restraints");
    // Listed node by node only when both lists are equally long, since otherwise the positions
    // would not pair up.
    if (now.restraints != wanted.restraints && now.restraints.size() == wanted.restraints.size())
        for (std::size_t i = 0; i < now.restraints.size(); ++i)
            if (now.restraints[i] != wanted.restraints[i])
                std::fprintf(stderr, "node %zu: restraint %#x, before %#x\n", i, now.restraints[i],
                             wanted.restraints[i]);
    check(same_outlines(now.externals, wanted.externals) && same_outlines(now.excavations, wanted.excavations),
          what + ": the boundaries");
    check(now.pixels.same_pixels(wanted.pixels), what + ": the view's pixels");
    if (!now.pixels.same_pixels(wanted.pixels)) {
        // Both pictures kept beside the test, to see what differs.
        ++kept_;
        // Written to the current directory and not to scratch, where the test's own files go.
        const fs::path shown = fs::current_path() / ("road-" + std::to_string(kept_) + "-shown.png");
        const fs::path expected = fs::current_path() / ("road-" + std::to_string(kept_) + "-expected.png");
        now.pixels.write_png(shown);
        wanted.pixels.write_png(expected);
        std::fprintf(stderr, "kept %s and %s\n", shown.c_str(), expected.c_str());
    }
}

// The order matters. Undo and redo need the road_ entries of all the edits before them, and they
// come before anything that changes the zoom. The archive is opened first and the ".fea" last, so
// the model open when Ctrl+T is pressed is the plain ".fea".
void RoadApp::play() {
    if (!start()) return close_all();
    draw_boundaries();
    mesh_with_ctrl_m();
    six_noded_from_mesh_setup();
    define_commands_enabled();
    three_stages();
    undo_and_redo_every_edit();
    save_as_model_and_archive();
    close_and_open(archive_);
    close_and_open(model_);
    compute_then_exit();
}

bool RoadApp::start() {
    std::fprintf(stderr, "-- the first start\n");
    check(welcome_shown == 1 && welcome_clicked_, "the Getting Started screen shows and a click closes it");
    check(take_new_view(nullptr), "an empty model window shows");
    // Only a missing document ends the road here; the other checks report and let it go on.
    if (!doc_) return false;
    const Shown empty = shown_now();
    check(empty.externals.empty() && empty.excavations.empty() && empty.element_type == -1 && empty.stages == 1,
          "with no boundary, no mesh and one stage");
    check(empty.tabs == std::vector<std::string>{"Stage 1"}, "and one tab \"Stage 1\"");
    // End zooms out until the view has room round the excavation to come.
    const GKT_ViewMapper& mapper = *view_->get_mapper();
    const plat::Rect client = view_->GetClientRect();
    DPoint lo, hi;
    // The margin of 5 asks for a view reaching beyond x from -20 to 55 and y from -15 to 45. The
    // bottom left and top right client corners give the lowest and highest world values, and they
    // are read again before each press, so a view that already has room gets none.
    for (int presses = 0; presses < 8; ++presses) {
        lo = mapper.device_to_world(0, client.bottom);
        hi = mapper.device_to_world(client.right, 0);
        if (lo.x < kLeft - 5 && lo.y < kBottom - 5 && hi.x > kRight + 5 && hi.y > kTop + 5) break;
        press_key(plat::VK_END);
        pump_pending();
    }
    std::fprintf(stderr, "the view shows (%g, %g) to (%g, %g)\n", lo.x, lo.y, hi.x, hi.y);
    check(lo.x < kLeft - 5 && lo.y < kBottom - 5 && hi.x > kRight + 5 && hi.y > kTop + 5,
          "End zooms out to show the model's corners");

    // Taken after the zooming, so that the empty model's picture has the same zoom as those of the
    // later steps. Its name is empty because no step led to it, and the undo loop stops before it.
    road_.emplace_back("", shown_now());
    return true;
}

void RoadApp::draw_boundaries() {
    std::fprintf(stderr, "-- the external boundary clicked, the excavation typed\n");
    press_key('2', plat::AccelEntry::FCONTROL);
    check(wait_for_mode(InteractiveMode::AddExternal), "Ctrl+2 draws the external boundary");
    // The corners run counterclockwise from the bottom left. The clicks wait for the drawing mode
    // above, since before it they would not add vertices.
    for (const DPoint corner :
         {DPoint{kLeft, kBottom}, DPoint{kRight, kBottom}, DPoint{kRight, kTop}, DPoint{kLeft, kTop}}) {
        const plat::Point p = screen_point(corner);
        shell_script::click(p);
        // Keeps the world point of the clicked pixel, not the corner asked for, because the click
        // can only hit a pixel.
        external_.push_back(world_point(p));
    }
    enter_line("c");
    check(wait_for_idle(), "\"c\" closes it");
    Shown now = shown_now();
    check(now.externals.size() == 1 && now.externals[0].size() == 4, "an external boundary of four vertices");
    if (now.externals.size() == 1) {
        // The width of one pixel in world units, from two neighbouring screen points: at 10 pixels
        // to the unit it is 0.1. It is the tolerance for the clicked vertices below.
        const double pixel = std::abs(world_point({1, 0}).x - world_point({0, 0}).x);
        // Each click must have some vertex within a pixel of it in x and in y; which vertex comes
        // first does not matter.
        for (const DPoint& clicked : external_)
            check(std::any_of(now.externals[0].begin(), now.externals[0].end(),
                              [&](const DPoint& v) {
                                  return std::abs(v.x - clicked.x) <= pixel && std::abs(v.y - clicked.y) <= pixel;
                              }),
                  "each where its click fell");
    }
    check(last_step() == "Add External boundary", "recorded as its own step");
    road_.emplace_back("Add External boundary", now);
    // The bottom side without its last 5 units at either end, from x = -10 to 45, so that the
    // corners and the upright sides add no ink.
    const plat::Rect side = box({kLeft + 5, kBottom}, {kRight - 5, kBottom});
    // The side's box has no height, so it is widened by a few rows to catch the line wherever it
    // is rounded to. Ink of more than half the width is enough, which leaves room for gaps in the
    // line.
    check(shell_script::ink({side.left, side.top - 2, side.right, side.bottom + 3}) > side.width() / 2,
          "its outline is drawn");

    press_key('1', plat::AccelEntry::FCONTROL);
    check(wait_for_mode(InteractiveMode::AddExcavation), "Ctrl+1 draws an excavation");
    // The first line is absolute and the "@" lines are offsets from the previous vertex: 10,10,
    // then 30,10, then 30,30, then 10,30, the four points in typed below.
    for (const char* line : {"10,10", "@20,0", "@0,20", "@-20,0"}) enter_line(line);
    press_key(plat::VK_RETURN);
    check(wait_for_idle(), "an empty Enter ends it");
    now = shown_now();
    const std::vector<DPoint> typed{{10, 10}, {30, 10}, {30, 30}, {10, 30}};
    // Typed coordinates pass through no pixel, so they are compared without a tolerance. The count
    // is tested first and kept in exact, which stops the loop below from reading excavations[0]
    // when there is none.
    bool exact = now.excavations.size() == 1 && now.excavations[0].size() == typed.size();
    for (const DPoint& t : typed)
        exact = exact && std::any_of(now.excavations[0].begin(), now.excavations[0].end(),
                                     [&](const DPoint& v) { return v.x == t.x && v.y == t.y; });
    check(exact, "an excavation at exactly the typed vertices");
    check(last_step() == "Add Excavation", "recorded as its own step");
    road_.emplace_back("Add Excavation", now);
    const plat::Rect bottom = box({12, 10}, {28, 10});
    check(shell_script::ink({bottom.left, bottom.top - 2, bottom.right, bottom.bottom + 3}) > bottom.width() / 2,
          "drawn inside the external boundary");
}

void RoadApp::mesh_with_ctrl_m() {
    std::fprintf(stderr, "-- Ctrl+M\n");
    // Both areas keep clear of the boundary lines, so that new ink in them can only come from the
    // mesh. The ground is a strip from y = 33 to 37, between the excavation's top at 30 and the
    // outer top at 40; the opening runs from 13 to 27 within 10 to 30.
    const plat::Rect ground = box({kLeft + 3, 33}, {kRight - 3, kTop - 3}), opening = box({13, 13}, {27, 27});
    // Counted before Ctrl+M, because the checks below look at the increase and not at the total.
    const int ground_before = shell_script::ink(ground), opening_before = shell_script::ink(opening);
    press_key('M', plat::AccelEntry::FCONTROL);
    check(pump_until([&] { return doc_->GetStageMesh() != nullptr; }, 10000), "Ctrl+M meshes the model");
    const int ground_after = shell_script::ink(ground), opening_after = shell_script::ink(opening);
    std::fprintf(stderr, "ink between the boundaries %d -> %d, in the excavation %d -> %d\n", ground_before,
                 ground_after, opening_before, opening_after);
    check(element_type() == kMeshElementT3, "in 3-noded triangles");
    check(ground_after > ground_before + 50, "the mesh's lines show between the boundaries");
    // Every element takes the first material: an excavation is emptied only
    // once it is assigned as excavated.
    check(opening_after > opening_before + 50, "and inside the excavation, which is meshed too");
    const std::string status = status_text(*host_, 0);
    std::fprintf(stderr, "status: %s\n", status.c_str());
    // rfind with position 0 tests that the text starts with "Elements: ".
    check(status.rfind("Elements: ", 0) == 0 && status.find("Nodes: ") != std::string::npos,
          "the status bar gives the element and node counts");
    check(last_step() == "Discretize and mesh model", "recorded as one step");
    road_.emplace_back("Discretize and mesh model", shown_now());
}

void RoadApp::six_noded_from_mesh_setup() {
    std::fprintf(stderr, "-- Mesh Setup, 6-noded triangles\n");
    press_key('U', plat::AccelEntry::FCONTROL);
    check(pump_until([&] { return rollup() != nullptr && rollup()->IsWindowVisible(); }, 3000),
          "Ctrl+U opens Mesh Setup");
    // Valid only while the roll-up is open; after OK nothing may use it, and the closing is
    // watched through rollup() instead.
    CMeshSetupDialog* dialog = rollup();
    if (!dialog) return;
    // A control's rectangle is in the dialog's client coordinates, so its centre is converted
    // through the dialog's host before the mouse can go there.
    const auto centre_of = [dialog](int id) {
        const plat::Rect r = dialog->GetDlgItem(id)->rect();
        return dialog->dialog_host()->client_to_screen({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    };
    check(pump_until([&] { return dialog->GetDlgItem(CMeshSetupDialog::IDC_MESH)->IsWindowEnabled(); }, 2000),
          "which offers Mesh on the meshed model");
    plat::DlgItem& types = *dialog->GetDlgItem(CMeshSetupDialog::IDC_ELEMENT_TYPE);
    const int six_noded = types.FindStringExact(-1, "6 Noded Triangles");
    check(six_noded >= 0, "6-noded triangles are offered");
    // The loop below only presses Down, so the current type must stand above the wanted one in the
    // list.
    check(types.GetCurSel() >= 0 && types.GetCurSel() < six_noded, "the list shows a type above it");
    // Opened by a click, the list goes down one item per Down key.
    shell_script::click(centre_of(CMeshSetupDialog::IDC_ELEMENT_TYPE));
    check(pump_until(popup_menu_open, 3000), "a click opens the Element Type list");
    // The selection is read once, before the first press, so the number of presses is the distance
    // between the two items: from item 0 to item 1 it is one.
    for (int i = types.GetCurSel(); i < six_noded; ++i) press_key(plat::VK_DOWN);
    press_key(plat::VK_RETURN);
    // Waits for the menu to be gone as well, since a click on Mesh while the list is still open
    // would go to the list.
    check(pump_until([&] { return types.GetCurSel() == six_noded && !popup_menu_open(); }, 3000),
          "Down and Enter choose 6 Noded Triangles");
    shell_script::click(centre_of(CMeshSetupDialog::IDC_MESH));
    check(pump_until([&] { return element_type() == kMeshElementT6; }, 20000), "Mesh remeshes with 6-noded triangles");
    shell_script::click(centre_of(plat::IDOK));
    check(pump_until([&] { return rollup() == nullptr; }, 3000), "OK closes the roll-up");
    check(last_step() == "Apply New Mesh Settings", "and records it as one step");
    park_mouse();
    Shown now = shown_now();
    // The last entry of road_ is still the mesh of 3-noded triangles, so equal pixels would mean
    // that the view had not been redrawn.
    check(!now.pixels.same_pixels(road_.back().second.pixels), "the drawing changed");
    road_.emplace_back("Apply New Mesh Settings", now);
}

// Opens each menu only to read the item's state and picks nothing, so the model is unchanged and
// no road_ entry is added.
void RoadApp::define_commands_enabled() {
    // The labels are compared whole, with the "&" that marks the underlined letter.
    const std::pair<unsigned, const char*> liner_tables[] = {
        {QV_CMD_DEFINE_LINERS, "Define &Liners..."},
        {QV_CMD_DEFINE_COMPOSITE, "Define &Composite..."},
        {QV_CMD_DEFINE_STRUCTURAL_INTERFACE, "Define &Structural Interface..."},
    };
    for (const auto& [id, label] : liner_tables) {
        const MenuItemState item = open_menu_item(*host_, id);
        std::fprintf(stderr, "%s: %s\n", item.label.c_str(), item.enabled ? "enabled" : "greyed");
        check(item.found && item.label == label && item.enabled, std::string(label) + " opens its dialog");
        close_menu(*host_);
    }
    const MenuItemState joints = open_menu_item(*host_, QV_CMD_DEFINE_JOINTS);
    check(joints.found && joints.label == "Define &Joints..." && joints.enabled, "Define &Joints... opens its dialog");
    close_menu(*host_);
    const MenuItemState materials = open_menu_item(*host_, QV_CMD_DEFINE_MATERIALS);
    check(materials.found && materials.label == "Define &Materials..." && materials.enabled,
          "Define &Materials... opens its dialog");
    const MenuItemState bolts = open_menu_item(*host_, QV_CMD_DEFINE_BOLTS);
    check(bolts.found && bolts.label == "Define &Bolts..." && bolts.enabled, "Define &Bolts... opens its dialog");
    close_menu(*host_);
}

void RoadApp::three_stages() {
    std::fprintf(stderr, "-- Project Settings, three stages\n");
    int shown = 0;
    // Set before Ctrl+J, because the script has to be in place when the dialog opens and waits for
    // its user.
    plat::set_wx_dialog_script([&shown](plat::WxDialogUser& user) {
        ++shown;
        user.type(CProjectSettingsDialog::IDC_STAGES, "3");
        user.click(plat::IDOK);
    });
    press_key('J', plat::AccelEntry::FCONTROL);
    // Both conditions are needed: shown says that the dialog opened, the tab count that its OK
    // reached the window.
    check(pump_until([&] { return shown == 1 && tabs_->tab_count() == 3; }, 3000), "Ctrl+J opens Project Settings");
    pump_pending();
    const Shown now = shown_now();
    std::fprintf(stderr, "tabs%s\n", joined(now.tabs).c_str());
    check(now.stages == 3 && now.tabs == std::vector<std::string>{"Stage 1", "Stage 2", "Stage 3"},
          "three stages typed give three tabs");
    check(last_step() == "Project Settings", "recorded as one step");
    road_.emplace_back("Project Settings", now);

    // Tabs and stages are both counted from 0 here, so tab 2 is "Stage 3" and GetCurrentStage()
    // gives 2 for it.
    plat::Point third;
    check(tab_screen_point(*tabs_, 2, third), "the third tab is on screen");
    shell_script::click(third);
    check(pump_until([&] { return view_->GetCurrentStage() == 2; }, 2000), "a click on the third tab shows stage 3");
    // The click before went to the tabs, so the focus is put back on the view, which is to receive
    // Page Up.
    view_->SetFocus();
    press_key(plat::VK_PRIOR);
    check(pump_until([&] { return view_->GetCurrentStage() == 1; }, 2000) && tabs_->active_tab() == 1,
          "and Page Up stage 2");

    int renames = 0;
    plat::set_wx_dialog_script([&renames](plat::WxDialogUser& user) {
        ++renames;
        // Typed as plain keys into whatever field has the focus when the dialog opens, unlike the
        // stage count above, which names its control.
        type_text("Excavate");
        user.click(plat::IDOK);
    });
    plat::Point second;
    check(tab_screen_point(*tabs_, 1, second), "the second tab is on screen");
    move_mouse(second);
    double_click_left();
    check(pump_until([&renames] { return renames > 0; }, 3000), "a double click on the second tab renames its stage");
    pump_pending();
    const Shown renamed = shown_now();
    std::fprintf(stderr, "tabs%s\n", joined(renamed.tabs).c_str());
    // A renamed stage's tab shows its number before the name, while the others keep their default
    // labels.
    check(renamed.tabs == std::vector<std::string>{"Stage 1", "2. Excavate", "Stage 3"},
          "\"Excavate\" typed labels it \"2. Excavate\"");
    check(last_step() == "Rename Stage Tabs", "recorded as one step");
    road_.emplace_back("Rename Stage Tabs", renamed);
}

void RoadApp::undo_and_redo_every_edit() {
    std::fprintf(stderr, "-- undo and redo every edit\n");
    view_->SetFocus();
    // Entry i holds the step's name and what it led to, so undoing it must show entry i - 1. With
    // the empty model and six edits, i runs from 6 to 1. start always adds the first entry before
    // it returns true, so size() - 1 cannot wrap round.
    for (std::size_t i = road_.size() - 1; i > 0; --i) {
        check(last_step() == road_[i].first, "Ctrl+Z undoes \"" + road_[i].first + "\"");
        press_key('Z', plat::AccelEntry::FCONTROL);
        check_shown(road_[i - 1].second, "undone \"" + road_[i].first + "\"");
    }
    // The name is checked after the key here and before it when undoing, because last_step names a
    // step only while it is done.
    for (std::size_t i = 1; i < road_.size(); ++i) {
        press_key('Y', plat::AccelEntry::FCONTROL);
        check_shown(road_[i].second, "redone \"" + road_[i].first + "\"");
        check(last_step() == road_[i].first, "Ctrl+Y redoes \"" + road_[i].first + "\"");
    }
}

void RoadApp::save_as_model_and_archive() {
    std::fprintf(stderr, "-- Save As a model file and an archive\n");
    model_ = scratch / "road.fea";
    archive_ = scratch / "road.fez";
    // The archive comes second, so the open document is then the ".fez". The file dialog's answer
    // is queued before the menu item is picked, as the dialog asks for it at once.
    for (const fs::path& file : {model_, archive_}) {
        dialogs_.answer_files({file});
        file_menu('A');
        pump_until([&] { return fs::exists(file); }, 5000);
        check(fs::exists(file) && doc_->GetPathName() == file && !doc_->IsModified(),
              "Save As saves the model as " + file.filename().string());
    }
    check(fs::exists(model_), "the .fea stays beside the .fez");
    GKT_ZipArchive reader(scratch / "zip-read");
    std::vector<std::string> names;
    // The entries are listed only if the archive opened; either failure gives the same message.
    check(reader.open(archive_, GKT_ZipArchive::read_mode) && reader.list_entries(names, false), "the .fez opens");
    std::fprintf(stderr, "the archive holds%s\n", joined(names).c_str());
    check(std::any_of(names.begin(), names.end(),
                      [](const std::string& n) { return fs::path(n).extension() == ".fea"; }),
          "and holds the model's \".fea\"");
}

void RoadApp::close_and_open(const fs::path& file) {
    std::fprintf(stderr, "-- closed, and opened from %s\n", file.filename().c_str());
    // Zoom All before the picture and again after opening gives both the same zoom, whatever zoom
    // the newly opened window starts with.
    press_key(kZoomAllKey);
    park_mouse();
    const Shown before = shown_now();
    file_menu('C');
    pump_until([&] { return shell_script::DocumentCount(*this) == 0; }, 3000);
    // The model was saved and not changed since, so a message box here would mean that it was
    // wrongly taken as modified.
    check(shell_script::DocumentCount(*this) == 0 && boxes_.boxes().empty(), "File Close closes it without a question");
    dialogs_.answer_files({file});
    press_key('O', plat::AccelEntry::FCONTROL);
    check(take_new_view(nullptr) && doc_->GetPathName() == file && !doc_->IsModified(),
          "Ctrl+O opens " + file.filename().string());
    // Without a document there is nothing to compare, and check_shown would read through a null
    // pointer.
    if (!doc_) return;
    press_key(kZoomAllKey);
    park_mouse();
    check_shown(before, "opened from " + file.filename().string());
}

void RoadApp::compute_then_exit() {
    std::fprintf(stderr, "-- Compute, then Exit\n");
    const fs::path stand_in = RECORD_ARGS_PROGRAM;
    GKT_Registry registry(*registry_store());
    check(registry.open_key(get_registry_key(GKT_KEY_ROOT), true, plat::KEY_ALL_ACCESS) &&
              registry.write_string(CQuarvelApp::ProgramPathValue(CQuarvelApp::kSolverName), stand_in.string()),
          "the solver setting names the stand-in");
    // The variable set next is inherited by the process that Ctrl+T starts and tells it where to
    // write. It is removed once the record is there or the wait has run out.
    const fs::path record = scratch / "solver arguments";
    ::setenv("RECORD_ARGS_TO", record.c_str(), 1);
    press_key('T', plat::AccelEntry::FCONTROL);
    pump_until([&] { return fs::exists(record); }, 10000);
    ::unsetenv("RECORD_ARGS_TO");
    std::ifstream in(record, std::ios::binary);
    const std::string got{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The record ends each argument with a NUL, so a single path gives its text and one '\0'. A
    // second argument or a split path would add bytes and fail the comparison.
    check(got == doc_->GetPathName().string() + std::string(1, '\0'),
          "Ctrl+T starts the solver with exactly the saved model's path");
    wait_for_frames();
    check(shell_script::DocumentCount(*this) == 1 && boxes_.boxes().empty(), "and the program goes on");
    file_menu('X');
    pump_until([&] { return shell_script::DocumentCount(*this) == 0; }, 5000);
    const bool ended = shell_script::DocumentCount(*this) == 0;
    check(ended && boxes_.boxes().empty(), "File Exit closes it without a question");
    // If Exit left a document open the program would keep running, so the script closes everything
    // itself.
    if (!ended) close_all();
}

}  // namespace

// The app is built by the factory inside run_scripted and takes the registry store by address, so
// the store has to outlive it.
int main(int, char** argv) {
    return shell_script::run_scripted(argv[0], "new user's road", scratch, 240,
                                      [](const plat::RegistryStore& store) {
                                          return std::make_unique<RoadApp>(&store);
                                      });
}
