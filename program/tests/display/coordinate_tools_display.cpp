// The selection and coordinate tools on the display, as main() composes the
// program, on a saved model at real-world coordinates (an external box, two
// excavations and a material boundary) opened from the command line:
// Selection Filter during Move Boundaries, its unticked external boundary
// left out of a window over the whole model, its refusal of no kind at all;
// Convert Boundary turning the material boundary into a stage boundary that
// the saved project file holds, the next conversion opening on that kind;
// Show Coordinates over two windows of the model labelling the
// excavations, a clicked boundary and the decimals stepped in both, the
// style kept in the registry, and the roll-up closed by Close and by Escape.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/interactive_mode.h"
#include "app/main_frame.h"
#include "app/product_app.h"
#include "app/product_resources.h"
#include "app/quarvel_doc.h"
#include "program/tests/display/shell_script.h"
#include "app/view/mode_pick_filter.h"
#include "app/view/quarvel_view.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/cad/view/app_services.h"
#include "framework/core/registry.h"
#include "framework/entities/entity_filter.h"
#include "framework/entities/view_mapper.h"
#include "model/objects/boundaries/bound_excavation.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/bound_joint_mat_helper.h"
#include "model/objects/boundaries/tests/boundary_fixtures.h"
#include "model/objects/settings/model_kinds.h"
#include "plat/docview.h"
#include "plat/image_list.h"
#include "plat/resources.h"
#include "plat/types.h"
#include "platform/testing/display_checks.h"
#include "platform/testing/image_probe.h"
#include "ui/analysis/convert_to_dialog.h"
#include "ui/analysis/selection_filter_dialog.h"
#include "ui/analysis/show_coordinates_dialog.h"

namespace fs = std::filesystem;

namespace {

using plat::fake::check;
using namespace plat::wx;

// Both paths start empty and are handed to made_then_opened() in main(). The application's
// constructor reads them, so they must hold their values before the factory there is called.
fs::path scratch;
fs::path model_file;

// Offsets that put the small model at large coordinates: at(100, 60) is (500100, 4500060). The
// tests state positions in model units from the box's lower left corner and leave the offset to
// at().
constexpr double kX0 = 500000.0, kY0 = 4500000.0;
DPoint at(double x, double y) { return {kX0 + x, kY0 + y}; }

// The external box of 100 by 60, excavations of 10 at the left and the
// right, a material boundary across at y = 45, as the user's edit.
void MakeModel(CQuarvelDoc& doc) {
    // The later steps rely on this layout. The material boundary runs from the box's left edge to
    // its right one, so (50, 45) hits its middle and nothing else, and (100, 10) on the right edge
    // is well clear of its end at (100, 45).
    GKT_EntityManager& manager = doc.get_entity_manager();
    EnterBoundary(manager, std::make_unique<CBound_External>(), {at(0, 0), at(100, 0), at(100, 60), at(0, 60)});
    EnterBoundary(manager, std::make_unique<CBound_Excavation>(), {at(20, 20), at(30, 20), at(30, 30), at(20, 30)});
    EnterBoundary(manager, std::make_unique<CBound_Excavation>(), {at(70, 20), at(80, 20), at(80, 30), at(70, 30)});
    EnterBoundary(manager, std::make_unique<CBound_Material>(), {at(0, 45), at(100, 45)});
    // The flags are emptied first, so that the commit carries a geometry edit and nothing left
    // over from entering the boundaries. The commit must come last, as it closes the edit as one
    // named step.
    doc.GetChangeFlags().Clear();
    doc.GetChangeFlags().MarkGeometryEdited();
    check(doc.CommitEdit("Add boundaries"), "the model has its boundaries");
}

// The rows of a dropped list's picture (its frame of 1 pixel, rows of the
// height given) that show their item's icon, 2 pixels from the left and
// centred in the row.
int icons_shown(const plat::Image& dropped, const plat::ImageList& icons, int row_height) {
    // Icon i is looked for at x = 3 and y = 1 + i * row_height + (row_height - 16) / 2, the icons
    // being 16 pixels high. With rows of 20 pixels, icon 1 is expected at y = 1 + 20 + 2 = 23. An
    // index without an image is passed over and not counted.
    int rows = 0;
    for (int i = 0; i < icons.GetImageCount(); ++i)
        if (const plat::Image* icon = icons.image(i))
            rows += plat::fake::match_icon(dropped, *icon, {1 + 2, 1 + i * row_height + (row_height - 16) / 2},
                                           plat::kResourceMaskColour, icons.GetBkColor())
                        .shown();
    return rows;
}

// Plays the user's part with real mouse and key input and checks the document, the dialogs and the
// screen's pixels after it. The position helpers work through view_, so they speak of whichever
// window that points to at the time.
class CoordinateToolsApp : public shell_script::RecordedApp {
public:
    // The model's path is the whole command line, so the application opens it by itself at the
    // start; play() then has to wait for the view and not open anything.
    explicit CoordinateToolsApp(const plat::RegistryStore* store) : RecordedApp(store, scratch) {
        set_command_line({model_file.string()});
    }

private:
    void play() override;
    void selection_filter();
    void convert_boundary();
    void show_coordinates();

    // The result holds for the present zoom, scroll and window position of view_. Compute it again
    // after a change of view, and don't keep it across one.
    plat::Point screen_point(const DPoint& world) const {
        return view_->ClientToScreen(view_->get_mapper()->world_to_device(world));
    }
    // The screen box between two model points, grown by pad pixels.
    plat::Rect box(const DPoint& a, const DPoint& b, int pad = 0) const {
        // Model y goes up while screen y goes down, hence the min and max on both axes. The 1
        // added at the right and bottom keeps the far point's own pixel inside. Points at (10, 50)
        // and (40, 20) with a pad of 4 give {6, 16, 45, 55}.
        const plat::Point p = screen_point(a), q = screen_point(b);
        return {std::min(p.x, q.x) - pad, std::min(p.y, q.y) - pad, std::max(p.x, q.x) + pad + 1,
                std::max(p.y, q.y) + pad + 1};
    }
    // Where a vertex's coordinate label goes: up and to the right of it.
    plat::Rect label_box(const DPoint& vertex) const {
        // The box starts 7 pixels right of the vertex and ends 6 above it, which keeps the
        // boundary's lines at that vertex out of the count when the boundary lies below or to the
        // left. A vertex at (200, 300) gives {207, 276, 270, 294}.
        const plat::Point p = screen_point(vertex);
        return {p.x + 7, p.y - 24, p.x + 70, p.y - 6};
    }
    void click_at(const DPoint& world) {
        shell_script::click(screen_point(world));
        pump_pending();
    }
    // The stop half way gives the tool a move with the button held before the one that ends the
    // drag, as a hand's drag would.
    void drag(const DPoint& from, const DPoint& to) {
        move_mouse(screen_point(from));
        press_left();
        move_mouse(screen_point({(from.x + to.x) / 2, (from.y + to.y) / 2}));
        move_mouse(screen_point(to));
        release_left();
        pump_pending();
    }
    // The client corner lies in the margin round the model, so neither the pointer nor what it
    // hovers over adds to the pixels that are counted next.
    void park_mouse() { move_mouse(view_->ClientToScreen({5, 5})); }
    bool wait_for_mode(InteractiveMode wanted) {
        return pump_until([&] { return doc_->mode == static_cast<int>(wanted); }, 3000);
    }
    // The tests compare this number before and after an action: unchanged means that the action
    // left no undo step, one more means a single step.
    int steps() const {
        std::vector<std::string> names;
        doc_->get_undo_names(names, true);
        return int(names.size());
    }
    // The pointers belong to the document's entity manager. A conversion can replace entities, so
    // ask again after one and don't hold on to an earlier result.
    std::vector<CEntity*> of_kind(int kind) const {
        std::vector<CEntity*> found;
        for (CEntity* e : doc_->get_entity_manager().entities())
            if (e->get_type_code() == kind) found.push_back(e);
        return found;
    }
    // Null when the roll-up is not open, which is how the tests see that it has closed. Fetch it
    // again after a close, as an earlier pointer is then stale.
    CShowCoordinatesDialog* rollup() const {
        return dynamic_cast<CShowCoordinatesDialog*>(frame_->rollup(RollupKind::show_coordinates));
    }
    // A click with the mouse at a point of a dialog's client area.
    static void click_in(plat::Dialog& dialog, plat::Point client) {
        // This is a real click at a screen position, so the dialog must be visible there with no
        // other window over it. The wait lets the dialog react and repaint before the caller looks
        // at it.
        move_mouse(dialog.dialog_host()->client_to_screen(client));
        press_left();
        release_left();
        wait_for_frames();
    }
    static plat::Point centre_of(plat::Dialog& dialog, int id) {
        const plat::Rect r = dialog.GetDlgItem(id)->rect();
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    // The check box of a check list's row.
    static plat::Point row_box(plat::Dialog& dialog, int list_id, const plat::CheckListBox& list, int row) {
        // Rows are counted from the top of the list's rectangle, so the list must not be scrolled.
        // With the list at (10, 20), a check box 13 wide and rows 16 high, row 1 gives x = 10 + 4
        // + 6 - 2 = 18 and y = 20 + 16 + 8 + 1 = 45.
        const plat::Rect r = dialog.GetDlgItem(list_id)->rect();
        return {r.left + 4 + list.check_box_width() / 2 - 2, r.top + row * list.GetItemHeight() +
                                                                 list.GetItemHeight() / 2 + 1};
    }
    // One string holds both the name and the tick, so a single comparison covers the order, the
    // texts and the states. A state other than BST_CHECKED reads as "[ ]".
    static std::vector<std::string> rows(const plat::CheckListBox& list) {
        std::vector<std::string> texts;
        for (int i = 0; i < list.GetCount(); ++i)
            texts.push_back(list.GetText(i) + (list.GetCheck(i) == plat::BST_CHECKED ? " [x]" : " [ ]"));
        return texts;
    }
    static bool waits_for_ink(const plat::Rect& r, int above) {
        return pump_until([&] { return shell_script::ink(r) > above; }, 3000);
    }

    // Neither pointer is owned here. Both are null until play() sets them, and show_coordinates()
    // moves view_ from window to window.
    CQuarvelView* view_ = nullptr;
    CQuarvelDoc* doc_ = nullptr;
};

void CoordinateToolsApp::play() {
    view_ = dynamic_cast<CQuarvelView*>(wait_for_new_view(nullptr));
    doc_ = view_ ? dynamic_cast<CQuarvelDoc*>(view_->GetDocument()) : nullptr;
    // The null test comes first because of_kind() goes through doc_. Without a document the run
    // closes at once, since the steps below would all use it.
    check(doc_ != nullptr && of_kind(kTypeExcavation).size() == 2, "the saved model opens");
    if (!doc_) return close_all();
    // The model with a margin round it (the opened view fits it closely),
    // set again until the window's layout leaves it as it is.
    pump_until(
        [&] {
            // The window shows x from -40 to 140 and y from -30 to 90 in model units. That leaves
            // 40 at the sides and 30 above and below the box, room for a drag to start and end
            // outside it.
            shell_script::show_world(*view_, kX0 - 40, kY0 + 90, 180, 120);
            pump_pending();
            return view_->get_mapper()->get_world_size().x == 180.0;
        },
        5000);
    // Keys go to the focused window, so the view needs the focus before Escape or Return can reach
    // its tools.
    view_->SetFocus();
    park_mouse();
    // The order matters: the filter's test expects a material boundary, the conversion turns it
    // into a stage boundary, and the coordinates' test expects that stage boundary in its list.
    selection_filter();
    convert_boundary();
    show_coordinates();
    close_all();
}

void CoordinateToolsApp::selection_filter() {
    std::fprintf(stderr, "-- Move Boundaries, Selection Filter\n");
    // The filter is looked up by mode further down, so the pick has to be running before the
    // Selection Filter command is sent.
    shell_script::command(*host_, QV_CMD_MOVE_BOUNDARIES);
    check(wait_for_mode(InteractiveMode::MoveBoundaries), "Move Boundaries starts its pick");
    const int before = steps();
    std::vector<std::string> shown;
    // The script must be in place before the command, because the dialog is shown and answered
    // while the command runs. If OK were refused, the Cancel after it still ends the dialog, so
    // the test can go on and report.
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        auto& dialog = dynamic_cast<CSelectionFilterDialog&>(user.dialog());
        shown = rows(dialog.list());
        click_in(dialog, row_box(dialog, CSelectionFilterDialog::IDC_KINDS, dialog.list(), 0));
        user.click(plat::IDOK);
        if (!dialog.ended()) user.click(plat::IDCANCEL);
    });
    shell_script::command(*host_, QV_CMD_SELECTION_FILTER);
    for (const std::string& row : shown) std::fprintf(stderr, "row: %s\n", row.c_str());
    check(shown == std::vector<std::string>{"External boundary [x]", "Excavation boundary [x]",
                                            "Material boundary [x]"},
          "the dialog lists the three kinds the model holds, in the document's order");
    // This pointer is kept and read again after the second dialog, so that check sees what Cancel
    // did to the same filter.
    const CEntityFilter* filter = GetModePickFilter(*view_, InteractiveMode::MoveBoundaries);
    check(filter && !filter->has_type(kTypeExternal) && filter->has_type(kTypeExcavation),
          "the unticked external boundary leaves the pick");

    CEntity* external = of_kind(kTypeExternal).at(0);
    // Both ends lie in the empty margin, 10 units outside the box, so the press starts a window
    // and does not pick a boundary.
    drag(at(-10, -10), at(110, 70));
    park_mouse();
    bool others = true;
    for (const int kind : {kTypeExcavation, kTypeMaterial})
        for (const CEntity* e : of_kind(kind)) others = others && e->test_state_flag(kStateSelected);
    check(others && !external->test_state_flag(kStateSelected),
          "a window over the whole model selects all but the external boundary");
    const plat::Image screen = shell_script::settled_screen(box(at(-2, -2), at(102, 62), 4));
    // The strip follows the box's right edge from y = 5 to 40. It stops short of y = 45, where the
    // selected material boundary ends on that edge and would bring its own highlight into the
    // count.
    const plat::Rect edge = box(at(99, 5), at(101, 40));
    const plat::Rect whole = box(at(-2, -2), at(102, 62), 4);
    // The picture's origin is the corner of whole, so screen rectangles are shifted by it before
    // counting. For this to fit, whole has to be the same box that was captured above.
    const auto within = [&](const plat::Rect& r) {
        return plat::Rect{r.left - whole.left, r.top - whole.top, r.right - whole.left, r.bottom - whole.top};
    };
    const plat::Colour highlight = external->get_highlight_colour();
    const int on_external = shell_script::count_colour(screen, within(edge), highlight);
    // A strip along the left side of the left excavation, kept 1 unit away from its corners. It
    // shows that the highlight can be found at all, without which a count of 0 on the external
    // edge would prove nothing.
    const int on_excavation = shell_script::count_colour(screen, within(box(at(19, 21), at(21, 29))),
                                                         of_kind(kTypeExcavation)[0]->get_highlight_colour());
    std::fprintf(stderr, "selection colour: %d on the external edge, %d on an excavation's\n", on_external,
                 on_excavation);
    check(on_external == 0 && on_excavation > 10, "the selection colour shows on the picked, not on the external");
    check(steps() == before, "a filter is no undo step");

    // No kind at all is refused, and Cancel keeps the filter as it was.
    boxes_.clear();
    // It starts false, so a dialog that never appears fails the check below.
    bool stayed = false;
    // The order is the test: OK with nothing ticked must leave the dialog open, which is noted
    // before Cancel ends it.
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        user.click(CSelectionFilterDialog::IDC_CLEAR_ALL);
        user.click(plat::IDOK);
        stayed = !user.dialog().ended();
        user.click(plat::IDCANCEL);
    });
    shell_script::command(*host_, QV_CMD_SELECTION_FILTER);
    check(stayed && boxes_.boxes().size() == 1 &&
              boxes_.boxes()[0].text == CSelectionFilterDialog::kNoneSelectable,
          "Clear All and OK say that one kind must stay, and the dialog stays");
    check(filter && !filter->has_type(kTypeExternal) && filter->has_type(kTypeExcavation) &&
              filter->has_type(kTypeMaterial),
          "Cancel keeps the filter as it was");
    // The dialogs have had the focus, so it goes back to the view before Escape is sent.
    view_->SetFocus();
    press_key(plat::VK_ESCAPE);
    check(pump_until([&] { return doc_->mode == 0; }, 2000), "Escape ends the move");
}

void CoordinateToolsApp::convert_boundary() {
    std::fprintf(stderr, "-- Convert Boundary\n");
    const int before = steps();
    // The Add dialog that a joint or an interface asks for next is cancelled;
    // followed names it.
    std::string followed;
    // Each row of the dropped list as it showed with its item's icon: the
    // rows whose icon's inked pixels are there.
    int rows_with_icons = 0;
    // One whole conversion: start the pick, click the boundary, prepare the answers, then press
    // Return, which brings up Convert To. It reports through opened_on, followed and
    // rows_with_icons, which the caller reads after it returns.
    const auto convert = [&](const char* choice, std::string& opened_on) {
        shell_script::command(*host_, QV_CMD_CONVERT_BOUNDARY);
        check(wait_for_mode(InteractiveMode::ConvertBoundary), "Convert Boundary starts its pick");
        // A converted boundary stays where it was, so the same point picks the material boundary
        // in the first call and the stage boundary in the second.
        click_at(at(50, 45));
        park_mouse();
        followed.clear();
        plat::set_wx_dialog_script([&opened_on, &followed, &rows_with_icons, choice](plat::WxDialogUser& user) {
            const plat::DlgItem* list = user.dialog().GetDlgItem(CConvertToDialog::IDC_KIND);
            // Read before a row is clicked, as this is the kind the dialog proposes by itself.
            // With nothing selected it is an empty string.
            opened_on = list && list->GetCurSel() >= 0 ? list->GetLBText(list->GetCurSel()) : std::string();
            // A click on the box drops its list, which holds the loop; a real
            // click on the choice's row takes it.
            const auto& kinds = CConvertToDialog::kItems;
            // The row is the position of the name in kItems. A name that is not there gives
            // kItems.size(), one past the last row, so choice must match a name exactly.
            const int row = int(std::find_if(kinds.begin(), kinds.end(),
                                             [choice](const auto& k) { return std::string(k.name) == choice; }) -
                                kinds.begin());
            // The picture is shared with the click that is still to come, which fills it while the
            // list is down. That click has to be arranged before the box is clicked, because the
            // open list keeps control until a row is taken.
            auto dropped = std::make_shared<plat::Image>();
            shell_script::click_row_of_next_list(row, int(kinds.size()), dropped);
            const plat::Rect box = user.widget_rect(CConvertToDialog::IDC_KIND);
            user.click_at(CConvertToDialog::IDC_KIND, {box.width() / 2, box.height() / 2});
            wait_for_frames();
            const plat::ImageList& icons = static_cast<CConvertToDialog&>(user.dialog()).images();
            rows_with_icons = list ? icons_shown(*dropped, icons, list->item_height()) : 0;
            // This replaces the script for whatever dialog follows, so it must be set before OK.
            // If none follows, followed stays empty, and that is what the callers test.
            plat::set_wx_dialog_script([&followed](plat::WxDialogUser& next) {
                followed = next.dialog().GetWindowText();
                next.click(plat::IDCANCEL);
            });
            user.click(plat::IDOK);
        });
        view_->SetFocus();
        press_key(plat::VK_RETURN);
        pump_until([&] { return doc_->mode == 0; }, 3000);
        // The scripts hold references to locals of this function, so none may stay installed for a
        // later dialog.
        plat::set_wx_dialog_script(nullptr);
    };
    std::string opened_on;
    convert("Stage Boundary", opened_on);
    std::fprintf(stderr, "rows of the dropped list with their icons: %d\n", rows_with_icons);
    check(rows_with_icons == 5, "the dropped Convert To list shows each kind with its icon");
    check(followed.empty(), "a stage boundary asks nothing more");
    check(opened_on == "Material Boundary", "a new document's Convert To opens on Material Boundary");
    check(of_kind(kTypeMaterial).empty() && of_kind(kTypeStage).size() == 1 && steps() == before + 1,
          "the material boundary becomes a stage boundary in one step");

    // The file name is queued before Save As is sent, since the file dialog takes its answer while
    // the command runs.
    const fs::path saved = scratch / "converted.fea";
    dialogs_.answer_files({saved});
    shell_script::command(*host_, plat::ID_FILE_SAVE_AS);
    // A file that can't be opened gives an empty text, so the count of "stage" is 0 and the check
    // below fails.
    std::ifstream in(saved);
    std::stringstream text;
    text << in.rdbuf();
    const std::string file = text.str();
    // The quotes are part of what is searched, so a longer word that merely contains stage or
    // material does not count.
    const auto count = [&file](const std::string& what) {
        int n = 0;
        for (std::size_t at = file.find(what); at != std::string::npos; at = file.find(what, at + 1)) ++n;
        return n;
    };
    std::fprintf(stderr, "saved: %d stage, %d material boundaries\n", count("\"stage\""), count("\"material\""));
    check(count("\"stage\"") == 1 && count("\"material\"") == 0, "the saved geometry holds it as a stage boundary");

    // A new baseline: the first conversion has added its step, and the joint must add none.
    const int converted = steps();
    convert("Joint Boundary", opened_on);
    check(opened_on == "Stage Boundary", "the next conversion opens on the kind chosen last");
    std::fprintf(stderr, "after Joint Boundary: %s\n", followed.empty() ? "no dialog" : followed.c_str());
    // With the Add Joint dialog present, followed must hold its title; without it, followed must
    // be empty. The inequality covers both cases.
    check(followed.empty() != bool(dialogs().properties.add_joint),
          "Joint Boundary asks the Add Joint dialog when the program has it");
    check(of_kind(kTypeStage).size() == 1 && of_kind(kTypeJoint).empty() && steps() == converted,
          "a joint whose Add Joint dialog is cancelled or missing converts nothing");
    check(doc_->mode == 0, "and the mode ends");
}

void CoordinateToolsApp::show_coordinates() {
    std::fprintf(stderr, "-- Show Coordinates over two windows\n");
    CQuarvelView* first = view_;
    shell_script::command(*host_, plat::ID_WINDOW_NEW);
    CQuarvelView* second = dynamic_cast<CQuarvelView*>(wait_for_new_view(first));
    check(second != nullptr && doc_->GetViews().size() == 2, "a second window of the model");
    if (!second) return;
    // Besides bringing the window to the front, this points view_ at it, so that label_box(),
    // click_at() and park_mouse() refer to that window. The waits let it take its size first, as
    // positions computed earlier would be off.
    const auto activate = [&](CQuarvelView* v) {
        frame_->MDIActivate(dynamic_cast<plat::MDIChildWnd*>(v->GetParentFrame()));
        view_ = v;
        pump_until([&] { return v->GetClientRect().height() > 200; }, 2000);
        wait_for_frames();
    };
    const int before = steps();
    // The first two are the upper right corners of the excavations. Their labels go up and to the
    // right, into the free space below the stage boundary at y = 45. The label of the box's lower
    // left corner falls inside the box.
    const DPoint left_corner = at(30, 30), right_corner = at(80, 30), external_corner = at(0, 0);
    // Ink before labelling, index 0 for the first window and 1 for the second. The labels are
    // judged by the increase, so lines already in the boxes don't matter.
    std::vector<int> bare;
    for (CQuarvelView* v : {first, second}) {
        activate(v);
        park_mouse();
        bare.push_back(shell_script::ink(label_box(left_corner)) + shell_script::ink(label_box(right_corner)));
    }

    shell_script::command(*host_, QV_CMD_SHOW_COORDINATES);
    check(pump_until([&] { return rollup() && rollup()->IsWindowVisible(); }, 3000), "Show Coordinates opens");
    CShowCoordinatesDialog* dialog = rollup();
    if (!dialog) return;
    check(doc_->mode == static_cast<int>(InteractiveMode::ShowCoordinates), "the model picks for the labels");
    check(dialog->KindNames() ==
              std::vector<std::string>{"External Boundary", "Excavation Boundaries", "Stage Boundaries"},
          "it lists the kinds the model shows");
    // Row 1 is Excavation Boundaries in the list checked above.
    click_in(*dialog, row_box(*dialog, CPickListRollup::IDC_KINDS, dialog->KindList(), 1));
    bool labelled = true;
    for (const CEntity* e : of_kind(kTypeExcavation)) labelled = labelled && e->get_show_vertex_coords();
    check(labelled, "ticking Excavation Boundaries labels both excavations");
    std::vector<int> with_labels;
    // The windows are visited second, then first, so that the first is active for the steps that
    // follow. Inserting at the front brings the results back to the order of bare.
    for (CQuarvelView* v : {second, first}) {
        activate(v);
        park_mouse();
        const int ink = shell_script::ink(label_box(left_corner)) + shell_script::ink(label_box(right_corner));
        with_labels.insert(with_labels.begin(), ink);
    }
    std::fprintf(stderr, "label ink: %d -> %d in the first window, %d -> %d in the second\n", bare[0],
                 with_labels[0], bare[1], with_labels[1]);
    check(with_labels[0] > bare[0] + 40 && with_labels[1] > bare[1] + 40, "the labels show in both windows");

    CEntity* external = of_kind(kTypeExternal).at(0);
    // Measured before the click, so that the wait below can tell the new label from what was
    // already drawn there.
    const int external_bare = shell_script::ink(label_box(external_corner));
    click_at(at(100, 10));
    park_mouse();
    check(external->get_show_vertex_coords(), "a click on the external boundary labels it");
    check(waits_for_ink(label_box(external_corner), external_bare + 40), "and its labels show");
    // No window manager keeps the tool window over the main window here, as
    // the desktop's does: it is brought up again.
    dialog->BringToFront();
    wait_for_frames();

    // The format controls, and the decimals stepped down and back to 3.
    click_in(*dialog, centre_of(*dialog, CPickListRollup::IDC_MORE));
    check(dialog->FormatControlsShown() && dialog->GetDlgItemText(CPickListRollup::IDC_MORE) == "Less <<",
          "More shows the format controls");
    // The spin's place is read after More has shown the format controls. A point 3 pixels from its
    // top falls on the up arrow, and one 3 pixels from its bottom on the down arrow.
    const plat::Rect spin = dialog->GetDlgItem(CPickListRollup::IDC_DECIMALS_SPIN)->rect();
    const plat::Point up{(spin.left + spin.right) / 2, spin.top + 3};
    const plat::Point down{(spin.left + spin.right) / 2, spin.bottom - 3};
    // Two clicks down take the decimals from 3 to 1, and two up bring them back to 3, so both
    // directions are seen to work and the final value is known.
    click_in(*dialog, down);
    click_in(*dialog, down);
    check(dialog->GetDlgItemText(CPickListRollup::IDC_DECIMALS) == "1", "the spin steps the decimals down");
    click_in(*dialog, up);
    click_in(*dialog, up);
    check(dialog->GetDlgItemText(CPickListRollup::IDC_DECIMALS) == "3", "and up to 3");
    for (CQuarvelView* v : {first, second})
        check(v->get_mapper()->label_style().decimals == 3, "every window labels with 3 decimals");
    check(steps() == before, "labels and their style are no undo step");

    // From here on dialog must not be used, as the roll-up it points to goes away. The code below
    // calls rollup() afresh.
    click_in(*dialog, centre_of(*dialog, CPickListRollup::IDC_CLOSE));
    check(pump_until([&] { return rollup() == nullptr && doc_->mode == 0; }, 3000),
          "Close closes the roll-up and the model is idle");
    // The default of -1 keeps a missing value from passing as 3, and a key that does not open
    // fails the check before the value is read.
    GKT_Registry registry(*registry_store());
    const std::string key = get_registry_key(GKT_KEY_COORDINATES);
    check(registry.open_key(key, false, plat::KEY_READ) && registry.read_long("num decimals", -1) == 3,
          "the registry holds 3 decimals under the Coordinates key");

    shell_script::command(*host_, QV_CMD_SHOW_COORDINATES);
    check(pump_until([&] { return rollup() && rollup()->IsWindowVisible(); }, 3000), "Show Coordinates opens again");
    if (!rollup()) return;
    // The earlier roll-up was closed with its format controls shown, so this also shows that the
    // unfolded state is not carried over.
    check(rollup()->GetDlgItemText(CPickListRollup::IDC_MORE) == "More >>" && !rollup()->FormatControlsShown(),
          "folded, with More >>");
    // The click puts the user's input in the roll-up, and the view is not given the focus back, so
    // Escape is tried from the tool window.
    click_in(*rollup(), row_box(*rollup(), CPickListRollup::IDC_KINDS, rollup()->KindList(), 0));
    press_key(plat::VK_ESCAPE);
    check(pump_until([&] { return rollup() == nullptr && doc_->mode == 0; }, 3000), "Escape closes it");
}

}  // namespace

int main(int argc, char** argv) {
    // MakeModel supplies the model saved as coordinates.fea; the application made by the factory
    // then opens that file. The factory must run after model_file is set, because the constructor
    // turns it into the command line.
    return shell_script::made_then_opened(argc, argv, "coordinate tools", scratch, model_file, "coordinates.fea",
                                          MakeModel, [](const plat::RegistryStore& store) {
                                              return std::make_unique<CoordinateToolsApp>(&store);
                                          });
}
