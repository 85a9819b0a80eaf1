// Display Options, the arc and circle options and Send by E-Mail on the
// display, as main() composes the program, in one home over three starts:
// the first makes a meshed model of two stages with a load on its top and
// saves it; the second opens it from the command line and
// - opens Display Options with Ctrl+D: "Element Numbers" shows the numbers,
//   "Distributed Loads" off greys the scale factor and takes the load arrows
//   away, a palette colour repaints the mesh lines; the caption's Close ends
//   it and Ctrl+D brings it back where it was; a second window of the model
//   focused shows that window's options; the undo list stays as it was;
// - sends the model by mail to a stand-in for xdg-email first on the PATH,
//   which gets one copy of the model under its name, then to one that fails;
// - draws in a new model: an arc of 90 degrees from its options dialog with
//   the angle typed, Cancel leaving the drawing as it was, and a circle of
//   radius 5 that closes its ring;
// the third start, without the tool on the PATH, draws the mesh in the
// colour chosen and greys Send by E-Mail.
// QUARVEL_UPDATE_FIXTURES=1 makes the roll-up's screen the reviewed picture.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "app/interactive_mode.h"
#include "app/main_frame.h"
#include "app/product_app.h"
#include "app/product_resources.h"
#include "app/quarvel_doc.h"
#include "program/tests/display/shell_script.h"
#include "app/tool_settings.h"
#include "app/view/quarvel_view.h"
#include "framework/cad/controls/arc_options_dialog.h"
#include "framework/cad/controls/mail_sender.h"
#include "framework/cad/controls/rollup_caption.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/cad/view/view_cad.h"
#include "framework/entities/polyline_input.h"
#include "framework/entities/view_mapper.h"
#include "model/meshes/tests/hand_meshes.h"
#include "mesh/generator/staged_values.h"
#include "model/meshes/stage_mesh.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/project_settings.h"
#include "plat/frame_host.h"
#include "platform/testing/display_checks.h"
#include "ui/controls/display_options_dialog.h"

namespace fs = std::filesystem;

namespace {

using plat::fake::check;
using namespace plat::wx;
using D = CDisplayOptionsDialog;
using shell_script::count_changed;
using shell_script::count_near;

constexpr double kX0 = 500000.0, kY0 = 4500000.0;
fs::path scratch;

// The load arrows are drawn in red. The limits leave room for the blended pixels at the edges of a
// line, so a slightly paler red still counts.
bool reddish(plat::Colour c) { return plat::red_of(c) > 200 && plat::green_of(c) < 90 && plat::blue_of(c) < 90; }
int count_where(const plat::Image& image, bool (*test)(plat::Colour)) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += test(image.pixel(x, y));
    return n;
}
// A click of the mouse on the control of a dialog the wx runner shows.
void real_click(plat::WxDialogUser& user, int id) {
    // Goes through the mouse at the middle of the control, unlike user.click(). The control must
    // therefore be on the screen and enabled at this moment, which is why some callers wait for a
    // frame first.
    const plat::Rect r = shell_script::client_on_screen(user, user.widget_rect(id));
    shell_script::click({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    wait_for_frames();
}

// The palette colour the test chooses: the standard blue.
plat::Colour chosen_colour() {
    // Looks the blue up in the palette rather than assuming its place. Should the palette lack it,
    // the entry at 10 is used, so the colour returned is one the palette really offers.
    const auto& colours = CColourCells::StandardColours();
    const auto blue = std::find(colours.begin(), colours.end(), plat::rgb(0, 0, 255));
    return blue != colours.end() ? *blue : colours[10];
}
// The search cannot fail, since chosen_colour() returns an entry of the same list. The index is
// turned into a square to click in display_options().
int chosen_index() {
    const auto& colours = CColourCells::StandardColours();
    return int(std::find(colours.begin(), colours.end(), chosen_colour()) - colours.begin());
}

// Two regions, 100 by 60, with a mesh of 10 m squares over them in two
// stages, and a load down on the top of the mesh.
void MakeModel(CQuarvelDoc& doc) {
    doc.GetSettings()->analysis().SetNumStages(2);
    check(shell_script::EnterTwoRegions(doc, {kX0, kY0}), "the model has its regions");
    GKT_EntityManager& manager = doc.get_entity_manager();
    auto made = std::make_unique<CStageMesh>(&manager);
    // 10 by 6 squares of 10 cover 100 by 60. That makes 11 by 7 nodes, indexed by column and then
    // row, so row 6 is the top.
    const auto nodes = model_mesh_test::AddQuadGrid(*made, {kX0, kY0}, 10, 6, 10.0);
    // One load per edge of the top, from node i to node i + 1. The ten edges need i from 0 to 9,
    // and the last one ends at node 10.
    for (int i = 0; i < 10; ++i)
        made->SetEdgeLoads(nodes[std::size_t(i)][6], nodes[std::size_t(i) + 1][6], CStagedValues<double>(1.0),
                           CStagedValues<double>(1.0), 0.0, -100.0, 2, false);
    // The raw pointer is kept before release() gives the mesh to the manager, because the document
    // has to be handed the same mesh two lines on.
    CStageMesh* mesh = made.get();
    manager.add_entity(made.release(), false);
    doc.TakeMeshes(mesh, nullptr, nullptr);
    // The flags are cleared after the mesh is handed over and nothing is marked again before the
    // commit. The check then makes sure that the commit has left the mesh made by hand in place.
    doc.GetChangeFlags().Clear();
    check(doc.CommitEdit("Mesh") && doc.GetStageMesh() != nullptr, "the model is meshed");
    check(doc.GetStageMesh() && doc.GetStageMesh()->HasEdgeLoads(), "with its load");
}

// What the start-up tests share: the view of the model opened and points of
// a roll-up on the screen.
class ScriptApp : public shell_script::RecordedApp {
public:
    explicit ScriptApp(const plat::RegistryStore* store, std::vector<std::string> command_line = {})
        : RecordedApp(store, scratch) {
        set_command_line(std::move(command_line));
    }

protected:
    // Null whenever the roll-up is closed, as the tests for its closing rely on. It is looked up
    // anew on each call, so that no pointer to an ended dialog is used.
    D* rollup() const { return dynamic_cast<D*>(frame_->rollup(RollupKind::display_options)); }
    plat::Point on_screen(plat::Dialog& dialog, plat::Point client) const {
        return dialog.dialog_host()->client_to_screen(client);
    }
    // The rectangle of a control is relative to its dialog, so its middle has to go through the
    // dialog's host to become a place on the screen.
    plat::Point centre_of(plat::Dialog& dialog, int id) const {
        const plat::Rect r = dialog.GetDlgItem(id)->rect();
        return on_screen(dialog, {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    }
    plat::Rect view_rect(GKT_ViewCAD& view) const { return shell_script::screen_rect(view); }
    // The mouse is taken to the corner of the screen first. The pictures are compared pixel by
    // pixel, and a pointer or a highlight over the view would count as a change.
    plat::Image view_shot(GKT_ViewCAD& view) {
        move_mouse({1, 1});
        return shell_script::settled_screen(view_rect(view));
    }
};

// The second start: the model opened, then the roll-up, the mail and the
// drawing.
class OptionsApp : public ScriptApp {
public:
    OptionsApp(const plat::RegistryStore* store, const fs::path& model) : ScriptApp(store, {model.string()}) {}

private:
    void play() override;
    void display_options();
    void send_by_mail();
    void arcs_and_circles();
    // Clicks a control of the roll-up with the mouse and waits for its effect, which the caller
    // describes in done. Returns false when no roll-up is open or the effect does not come in
    // time.
    bool click_box(int id, const std::function<bool()>& done) {
        D* dialog = rollup();
        if (!dialog) return false;
        shell_script::click(centre_of(*dialog, id));
        return pump_until(done, 3000);
    }
    int steps() const { return doc_->get_undo_manager().entry_count(); }

    // Stays on the first window of the opened model throughout; neither the second window nor the
    // new model drawn in later replaces it.
    GKT_ViewCAD* view_ = nullptr;
    CQuarvelDoc* doc_ = nullptr;
};

void OptionsApp::play() {
    view_ = wait_for_new_view(nullptr);
    doc_ = dynamic_cast<CQuarvelDoc*>(ActiveGktDoc());
    check(view_ && doc_ && doc_->GetStageMesh(), "the meshed model opened from the command line shows");
    if (!view_ || !doc_) return close_all();
    // The drawing part comes last because it makes a new model the active one, while the two parts
    // before it work on the model opened from the command line.
    display_options();
    send_by_mail();
    arcs_and_circles();
    close_all();
}

void OptionsApp::display_options() {
    std::fprintf(stderr, "-- display options\n");
    auto* view = dynamic_cast<CQuarvelView*>(view_);
    // Taken before the first option is changed, and compared at the very end, after every click on
    // the roll-up.
    const int steps_before = steps();
    // The roll-up edits the window that has the focus, so the view must have it before Ctrl+D is
    // pressed.
    view_->SetFocus();
    pump_pending();
    press_key('D', plat::AccelEntry::FCONTROL);
    check(pump_until([&] { return rollup() && rollup()->IsWindowVisible(); }, 3000), "Ctrl+D opens Display Options");
    D* dialog = rollup();
    if (!dialog || !view) return;
    // Compares addresses: the roll-up works on the view's own options and not on a copy, which is
    // why the clicks below can be followed in view->options().
    check(dialog->target() == &view->options(), "on the options of the window that had the focus");

    // The roll-up as it first shows, with its own caption band.
    move_mouse({1, 1});
    wait_for_frames();
    const plat::Image shown = shell_script::settled_screen(dialog->GetClientScreenRect());
    shell_script::check_as_reviewed(shown, DISPLAY_OPTIONS_PICTURE, "display_options_rollup.png", "the roll-up");
    // The picture starts at the top of the roll-up, whose caption is drawn inside its client area,
    // so the band is the first BandHeight() rows of it.
    const plat::Rect band{shown.bounds().left, 0, shown.width(), dialog->caption().BandHeight()};
    check(shell_script::count_dark(shown, band) > 20, "its caption band shows the title");

    // Each picture is the base for the next step, with one option changed in between, so the
    // pixels that differ can be put down to that option.
    const plat::Image plain = view_shot(*view_);
    check(click_box(D::IDC_ELEMENT_NUMBERS, [&] { return view->options().element_numbers; }),
          "a click on \"Element Numbers\" switches them on");
    const plat::Image numbered = view_shot(*view_);
    const int numbers = count_changed(plain, numbered);
    std::fprintf(stderr, "element numbers: %d pixels changed\n", numbers);
    check(numbers > 200, "and the view shows the numbers");

    const int arrows = count_where(numbered, reddish);
    check(click_box(D::IDC_DISTRIBUTED_LOADS, [&] { return !view->options().distributed_loads; }),
          "a click on \"Distributed Loads\" switches them off");
    check(!dialog->GetDlgItem(D::IDC_SCALE_FACTOR)->IsWindowEnabled(), "and greys the scale factor");
    const int arrows_after = count_where(view_shot(*view_), reddish);
    std::fprintf(stderr, "load arrows: %d red pixels, %d after\n", arrows, arrows_after);
    // Some red may remain, so the count only has to fall to less than a tenth: from 400 pixels to
    // fewer than 40.
    check(arrows > 50 && arrows_after * 10 < arrows, "the load arrows go from the view");

    // The colour button, then a square of its palette.
    const plat::Colour blue = chosen_colour();
    const int blue_before = count_near(view_shot(*view_), blue);
    int palettes = 0;
    // Set before the click on the colour button, as the palette opens while that click is handled.
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        ++palettes;
        // The squares fill the control in rows of eight.
        const plat::Rect cells = user.widget_rect(CColourPaletteDialog::IDC_CELLS);
        // The index runs along the rows: in rows of eight, index 10 is column 2 of row 1, both
        // counted from 0.
        const int column = chosen_index() % CColourCells::kColumns, row = chosen_index() / CColourCells::kColumns;
        const int w = cells.width(), h = cells.height();
        // The middle of a square is half a square past its left edge, hence the odd numerator over
        // twice the columns. With 8 columns in a width of 160, column 2 gives 5 * 160 / 16 = 50,
        // halfway between 40 and 60. Multiplying first keeps the loss from whole numbers below one
        // pixel.
        user.click_at(CColourPaletteDialog::IDC_CELLS,
                      {(2 * column + 1) * w / (2 * CColourCells::kColumns), (2 * row + 1) * h / (2 * CColourCells::kRows)});
    });
    shell_script::click(centre_of(*dialog, D::IDC_ELEMENTS_COLOUR));
    check(palettes == 1, "the colour button opens its palette");
    check(pump_until([&] { return view->options().mesh_line_colour == blue; }, 3000), "the square's colour is taken");
    const int blue_after = count_near(view_shot(*view_), blue);
    std::fprintf(stderr, "mesh lines in the colour: %d pixels before, %d after\n", blue_before, blue_after);
    // Blue already on the view is allowed for by the factor of 10, and max() keeps the comparison
    // meaningful when there was none.
    check(blue_after > 300 && blue_after > 10 * std::max(1, blue_before), "the mesh lines are drawn in it");

    // The caption's Close, then Ctrl+D: the same place.
    const plat::Rect place = dialog->GetClientScreenRect();
    const plat::Rect close = dialog->caption().ButtonRect(CRollupCaption::close);
    shell_script::click(on_screen(*dialog, {(close.left + close.right) / 2, (close.top + close.bottom) / 2}));
    check(pump_until([&] { return rollup() == nullptr; }, 3000), "the caption's Close ends the roll-up");
    view_->SetFocus();
    pump_pending();
    press_key('D', plat::AccelEntry::FCONTROL);
    check(pump_until([&] { return rollup() && rollup()->IsWindowVisible(); }, 3000), "Ctrl+D opens it again");
    // The old pointer belongs to the roll-up that was closed, so it is fetched again before any
    // further use.
    dialog = rollup();
    if (!dialog) return;
    wait_for_frames();
    const plat::Rect again = dialog->GetClientScreenRect();
    std::fprintf(stderr, "place: %d,%d then %d,%d\n", place.left, place.top, again.left, again.top);
    check(std::abs(again.left - place.left) <= 2 && std::abs(again.top - place.top) <= 2, "at its saved place");
    // The tick was set in the roll-up that was closed. It shows up in the new one because the
    // options belong to the view, not to the dialog.
    check(dialog->IsDlgButtonChecked(D::IDC_ELEMENT_NUMBERS) == 1, "showing the window's options");

    // A second window of the model: the roll-up follows the focus.
    shell_script::command(*host_, plat::ID_WINDOW_NEW);
    // Passing view_ makes this wait for a view other than the one already known.
    GKT_ViewCAD* second = wait_for_new_view(view_);
    check(second != nullptr, "Window > New Window shows the model again");
    if (second) {
        second->SetFocus();
        pump_until([&] { return rollup() && rollup()->target_view() == second; }, 3000);
        check(rollup() && rollup()->target_view() == second, "the window focused is the one edited");
        // The numbers were switched on in the first window only, so this box tells the windows
        // apart: 0 for the new one, 1 once the focus is back.
        check(rollup() && rollup()->IsDlgButtonChecked(D::IDC_ELEMENT_NUMBERS) == 0, "its boxes show its options");
        view_->SetFocus();
        pump_until([&] { return rollup() && rollup()->target_view() == view_; }, 3000);
        check(rollup() && rollup()->IsDlgButtonChecked(D::IDC_ELEMENT_NUMBERS) == 1, "and the first one's again");
    }
    check(steps() == steps_before && !doc_->IsModified(), "the undo list is as it was: the options are no model data");
    // Leaves the screen free of the roll-up for the parts that follow, which click in a view and
    // count its pixels.
    frame_->CloseRollups();
}

void OptionsApp::send_by_mail() {
    std::fprintf(stderr, "-- send by e-mail\n");
    view_->SetFocus();
    pump_pending();
    const fs::path record = scratch / "mail-args";
    ::setenv("RECORD_ARGS_TO", record.c_str(), 1);
    const MenuItemState item = open_menu_item(*host_, QV_CMD_SEND_MAIL);
    check(item.found && item.enabled, "Send by E-Mail is offered with xdg-email on the PATH");
    shell_script::command(*host_, QV_CMD_SEND_MAIL);
    check(pump_until([&] { return fs::exists(record) && CMailSender::SendsInProgress() == 0; }, 5000),
          "the stand-in for xdg-email is started");
    std::ifstream in(record, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The arguments are parted by zero bytes, not by spaces, because the path itself holds one:
    // the model is called "display options.fea".
    std::vector<std::string> args;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\0', start);
        args.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    check(args.size() == 2 && args[0] == "--attach", "with --attach and one file");
    if (args.size() == 2) {
        std::fprintf(stderr, "attached: %s\n", args[1].c_str());
        // Only the names are compared, since what is attached is a copy in another folder.
        check(fs::path(args[1]).filename() == doc_->GetPathName().filename(), "named after the model");
        // A mail program may open the attachment long after the command has returned, so the copy
        // has to outlast it.
        check(fs::exists(args[1]), "which is still there after the command");
    }
    check(boxes_.boxes().empty(), "a send taken says nothing");

    ::setenv("RECORD_ARGS_EXIT", "4", 1);
    shell_script::command(*host_, QV_CMD_SEND_MAIL);
    check(pump_until([&] { return !boxes_.boxes().empty(); }, 5000), "a stand-in that fails is told");
    if (!boxes_.boxes().empty())
        check(boxes_.boxes().back().text.rfind(CMailSender::kMailSendFailedText, 0) == 0,
              "with the failed-send message");
    ::unsetenv("RECORD_ARGS_EXIT");
    ::unsetenv("RECORD_ARGS_TO");
    // The message was expected. It is removed so that the next part, which prints the boxes it
    // finds, starts with none.
    boxes_.clear();
}

void OptionsApp::arcs_and_circles() {
    std::fprintf(stderr, "-- arcs and circles\n");
    // Remembered before File New, so that the wait can tell the new model's view from the one
    // active until now.
    GKT_ViewCAD* const old = ActiveCadView();
    shell_script::command(*host_, plat::ID_FILE_NEW);
    GKT_ViewCAD* view = wait_for_new_view(old);
    auto* doc = view ? dynamic_cast<CQuarvelDoc*>(view->GetDocument()) : nullptr;
    check(doc != nullptr, "File New shows a new model");
    if (!doc) return;
    // Shows x from -40 to 90 and y from 90 down to -40, with room for the arc from (40, 0) to (60,
    // 20) and for the circle round (20, 40).
    view->get_mapper()->set_world_origin(-40, 90);
    view->get_mapper()->set_world_size(130, 130);
    view->Invalidate(false);
    view->SetFocus();
    pump_pending();
    const auto screen = [&](const DPoint& world) { return view->ClientToScreen(view->get_mapper()->world_to_device(world)); };
    // Turns a pixel back into the model point that a click there gives. A pixel is a whole number,
    // so this is near the point aimed at but seldom equal to it, and the geometry is checked
    // against this value.
    const auto world = [&](plat::Point at) {
        const plat::Point client = view->ScreenToClient(at);
        return view->get_mapper()->device_to_world(client.x, client.y);
    };
    const auto enter_line = [&](const std::string& text) {
        type_text(text);
        press_key(plat::VK_RETURN);
        pump_pending();
    };
    GKT_PolylineInput* input = doc->GetBoundaryInput();
    // The last vertex of the input follows the mouse and is not yet fixed, hence one less: after
    // two clicks the input holds 3 vertices and this gives 2.
    const auto fixed = [&] { return input->get_vertex_count() - 1; };

    press_key('1', plat::AccelEntry::FCONTROL);
    check(pump_until([&] { return doc->mode == int(InteractiveMode::AddExcavation); }, 2000),
          "Ctrl+1 draws an excavation");
    shell_script::click(screen({0, 0}));
    const plat::Point second_click = screen({40, 0});
    shell_script::click(second_click);
    const DPoint start = world(second_click);
    check(pump_until([&] { return fixed() == 2; }, 2000), "two clicks fix two vertices");

    // "a": Start, center and angle, "90" typed key by key.
    int arcs = 0;
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        ++arcs;
        real_click(user, CArcOptionsDialog::IDC_CENTRE_ANGLE);
        // The radio button enables the angle: on screen at the next frame.
        wait_for_frames();
        real_click(user, CArcOptionsDialog::IDC_ANGLE);
        // From the end of the field four Backspaces remove up to four characters; any more than
        // the field holds do nothing. Then the new angle is typed into an empty field.
        press_key(plat::VK_END);
        for (int i = 0; i < 4; ++i) press_key(plat::VK_BACK);
        type_text("90");
        // The keys take effect only as events are handled, so OK waits until the field shows the
        // whole text.
        pump_until([&] { return user.widget_text(CArcOptionsDialog::IDC_ANGLE) == "90"; }, 2000);
        std::fprintf(stderr, "the angle shows \"%s\"\n", user.widget_text(CArcOptionsDialog::IDC_ANGLE).c_str());
        user.click(plat::IDOK);
    });
    enter_line("a");
    check(arcs == 1, "\"a\" opens Arc Options");
    // A reference to the live settings, so it shows what the dialog has stored by now; the copy
    // taken before the Cancel test further down is a value for the opposite reason.
    const GKT_ArcOptions& chosen = doc->GetToolSettings().arc;
    std::fprintf(stderr, "arc options: method %d, sweep %g, %d segments; %zu messages%s%s\n", chosen.arc_construction,
                 chosen.sweep, chosen.segment_count, boxes_.boxes().size(), boxes_.boxes().empty() ? "" : ": ",
                 boxes_.boxes().empty() ? "" : boxes_.boxes().back().text.c_str());
    check(chosen.arc_construction == 2 && chosen.sweep == 90.0, "which keeps the method and the angle typed");
    const DPoint centre_world{40, 20};
    const plat::Point centre = screen(centre_world);
    shell_script::click(centre);
    // The 2 vertices clicked and one for the end of each of the 20 segments make 22; the start of
    // the arc is the second click, which is not added again.
    check(pump_until([&] { return fixed() == 22; }, 2000), "the centre's click draws the arc in 20 segments");
    std::fprintf(stderr, "fixed vertices after the arc: %d\n", fixed());
    const DPoint c = world(centre);
    // Measured between the points really clicked, about 20, from (40, 0) to the centre (40, 20).
    const double radius = std::hypot(start.x - c.x, start.y - c.y);
    bool round = fixed() == 22;
    // Vertices 0 and 1 are the clicks, so the arc's own are 2 to 21. The tolerance grows with the
    // radius but is never below 1e-6.
    for (int i = 2; i < fixed(); ++i) {
        const DPoint p = input->get_vertex_point(i);
        round = round && std::abs(std::hypot(p.x - c.x, p.y - c.y) - radius) < 1e-6 * std::max(1.0, radius);
    }
    check(round, "on the circle round the centre");
    const DPoint end = input->get_vertex_point(fixed() - 1);
    // The start lies straight below the centre, at -90 degrees, and the end to its right, at 0: 0
    // + 90 - 90 = 0. The arc does not cross the jump of atan2 at 180 degrees, so the angles can be
    // subtracted as they are.
    check(std::abs(std::atan2(end.y - c.y, end.x - c.x) - std::atan2(start.y - c.y, start.x - c.x) -
                   std::numbers::pi / 2) < 1e-6,
          "a quarter turn counter-clockwise");
    move_mouse({1, 1});
    const plat::Image drawn = shell_script::settled_screen(shell_script::screen_rect(*view));
    // The place of the view's corner on the screen. Taking it off a screen point gives the pixel
    // in the picture.
    const plat::Point origin = view->ClientToScreen({0, 0});
    int on_screen = 0;
    for (int i = 2; i < fixed(); ++i) {
        const plat::Point p = screen(input->get_vertex_point(i));
        bool dark = false;
        // Looks at the 5 by 5 pixels round the vertex, as rounding can put the line a pixel or two
        // aside. The bounds are tested before the pixel is read.
        for (int dy = -2; dy <= 2 && !dark; ++dy)
            for (int dx = -2; dx <= 2 && !dark; ++dx) {
                const int x = p.x - origin.x + dx, y = p.y - origin.y + dy;
                dark = x >= 0 && y >= 0 && x < drawn.width() && y < drawn.height() &&
                       shell_script::is_dark(drawn.pixel(x, y));
            }
        on_screen += dark;
    }
    std::fprintf(stderr, "arc vertices drawn: %d of %d\n", on_screen, fixed() - 2);
    // Of the 20 arc vertices at least 19 must be found, so a single miss is let pass.
    check(on_screen >= fixed() - 3, "and on the screen");

    // Cancel leaves the drawing and the options as they were.
    const int before = fixed();
    const GKT_ArcOptions kept = doc->GetToolSettings().arc;
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        ++arcs;
        // Another method is chosen before the Cancel, so a dialog that stored its choice at once
        // would show up in the settings compared below.
        real_click(user, CArcOptionsDialog::IDC_THREE_POINTS);
        user.click(plat::IDCANCEL);
    });
    enter_line("a");
    check(arcs == 2, "\"a\" opens Arc Options again");
    check(fixed() == before && doc->GetToolSettings().arc.arc_construction == kept.arc_construction &&
              doc->GetToolSettings().arc.sweep == kept.sweep,
          "and Cancel leaves the drawing and the options as they were");
    // Leaves the unfinished excavation, so that the next Ctrl+1 starts a new one; mode 0 means
    // that no command is running.
    press_key(plat::VK_ESCAPE);
    pump_until([&] { return doc->mode == 0; }, 2000);

    // "i": a circle of radius 5 round a click.
    press_key('1', plat::AccelEntry::FCONTROL);
    pump_until([&] { return doc->mode == int(InteractiveMode::AddExcavation); }, 2000);
    int circles = 0;
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        ++circles;
        real_click(user, CCircleOptionsDialog::IDC_CENTRE_RADIUS);
        wait_for_frames();
        user.type(CCircleOptionsDialog::IDC_RADIUS, "5");
        user.click(plat::IDOK);
    });
    enter_line("i");
    check(circles == 1, "\"i\" opens Circle Options");
    const plat::Point ring_click = screen({20, 40});
    // Under the mouse the ring is drawn closed: its last point repeats its first.
    move_mouse(ring_click);
    pump_until([&] { return input->get_vertex_count() > 4; }, 2000);
    const int previewed = input->get_vertex_count();
    std::fprintf(stderr, "ring under the mouse: %d points\n", previewed);
    // 20 segments have 21 points when the first is repeated at the end. The saved ring is checked
    // for 20 further down, as the boundary closes itself and does not keep the repeated one.
    check(previewed == 21 && input->get_vertex_point(0).is_equal(input->get_vertex_point(previewed - 1)),
          "a ring of 20 segments whose last point repeats its first");
    shell_script::click(ring_click);
    check(pump_until([&] { return doc->mode == 0; }, 2000), "the centre's click ends the circle");
    // The centre is where the pixel clicked really lies in the model, not exactly (20, 40), since
    // the distances are checked to 1e-6.
    const DPoint ring_centre = world(ring_click);
    const CPolyLine* ring = nullptr;
    for (CEntity* e : doc->get_entity_manager().entities())
        if (e->get_type_code() == kTypeExcavation) ring = dynamic_cast<CPolyLine*>(e);
    check(ring != nullptr, "and adds the excavation");
    if (!ring) return;
    const int n = ring->get_vertex_count();
    // Starts as false for a ring of too few vertices, so an empty one cannot pass by having
    // nothing to check.
    bool on_circle = n > 4;
    for (int i = 0; i < n; ++i) {
        const DPoint p = ring->get_vertex_point(i);
        on_circle = on_circle && std::abs(std::hypot(p.x - ring_centre.x, p.y - ring_centre.y) - 5.0) < 1e-6;
    }
    std::fprintf(stderr, "ring: %d vertices\n", n);
    check(n == 20 && on_circle, "its 20 vertices on a circle of radius 5 round the click, closed by the boundary");
}

// The third start: the colour chosen before draws the mesh; without
// xdg-email on the PATH Send by E-Mail is greyed.
class NextStartApp : public ScriptApp {
public:
    NextStartApp(const plat::RegistryStore* store, const fs::path& model) : ScriptApp(store, {model.string()}) {}

private:
    void play() override {
        GKT_ViewCAD* view = wait_for_new_view(nullptr);
        auto* quarvel = dynamic_cast<CQuarvelView*>(view);
        check(quarvel != nullptr, "the model opens again");
        if (quarvel) {
            // The start before this one was another process, so the colour can only have come back
            // through what the program stored in the home they share.
            check(quarvel->options().mesh_line_colour == chosen_colour(), "the mesh colour chosen is kept");
            const int blue = count_near(view_shot(*view), chosen_colour());
            std::fprintf(stderr, "mesh lines in the colour at the next start: %d pixels\n", blue);
            check(blue > 300, "and draws the mesh");
        }
        // The menu item is only looked at, not chosen: main() has set PATH to an empty folder for
        // this start, so there is no tool to find.
        const MenuItemState item = open_menu_item(*host_, QV_CMD_SEND_MAIL);
        check(item.found && !item.enabled, "without xdg-email on the PATH Send by E-Mail is greyed");
        close_all();
    }
};

}  // namespace

int main(int argc, char** argv) {
    // The program plays two roles. Without arguments it is the driver that starts itself three
    // times; with a phase and the path of a model it is one of those starts.
    const std::string phase = argc >= 3 ? argv[1] : "";
    if (!phase.empty()) {
        const fs::path model = argv[2];
        // Each start is a process of its own and has to set the global again, before an app is
        // made that reads it.
        scratch = model.parent_path();
        if (phase == "--make")
            return shell_script::run_scripted_here(argv[0], "making the model", 60, [&](const plat::RegistryStore& s) {
                return std::make_unique<shell_script::ModelMakerApp>(&s, scratch, model, MakeModel);
            });
        if (phase == "--open")
            return shell_script::run_scripted_here(argv[0], "display options, arcs and mail", 150,
                                                   [&](const plat::RegistryStore& s) {
                                                       return std::make_unique<OptionsApp>(&s, model);
                                                   });
        if (phase == "--next-start")
            return shell_script::run_scripted_here(argv[0], "the next start", 60, [&](const plat::RegistryStore& s) {
                return std::make_unique<NextStartApp>(&s, model);
            });
        return 2;
    }
    // One home for the three starts.
    const shell_script::ScratchHome home;
    if (!home.made()) return 2;
    const fs::path files = home.path() / "models";
    const fs::path bin = home.path() / "bin", empty = home.path() / "empty";
    for (const fs::path& f : {files, bin, empty}) fs::create_directories(f);
    std::error_code ec;
    fs::create_symlink(RECORD_ARGS_PROGRAM, bin / CMailSender::kMailTool, ec);
    if (ec) return 2;
    const fs::path model = files / "display options.fea";
    // The full path of the running program, so it can be started again when PATH holds nothing but
    // an empty folder.
    const fs::path self = fs::canonical("/proc/self/exe");
    // Copied into a string because the pointer from getenv() may no longer be good once setenv()
    // has changed the variable.
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    int code = shell_script::run_program(self, {"--make", model.string()});
    ::setenv("PATH", (bin.string() + ":" + path).c_str(), 1);
    if (code == 0) code = shell_script::run_program(self, {"--open", model.string()});
    ::setenv("PATH", empty.c_str(), 1);
    if (code == 0) code = shell_script::run_program(self, {"--next-start", model.string()});
    ::setenv("PATH", path.c_str(), 1);
    std::fprintf(stderr, "display options display test %s\n", code == 0 ? "passed" : "FAILED");
    // Whatever code a start returned, the driver answers with 0 or 1; a 2 from it means that the
    // set-up failed or the arguments were not understood.
    return code == 0 ? 0 : 1;
}
