// The object menus on the display, as main() composes the program, on a
// model far from the origin opened from the command line, with the user's
// own input: a right click on an excavation's vertex before the model is
// discretized shows the vertex menu, whose Move To takes the vertex to the
// next click; meshed, a right click on a region shows the materials with
// the region's own marked and greyed, and the one chosen repaints the
// region until Ctrl+Z; in the groundwater view, a right click on a segment
// sets the total head typed on the command line and refuses text that is no
// number; a right click on a stage tab renames its stage.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/child_frame.h"
#include "app/interactive_mode.h"
#include "app/product_app.h"
#include "app/product_resources.h"
#include "app/quarvel_doc.h"
#include "program/tests/display/shell_script.h"
#include "app/view/quarvel_view.h"
#include "framework/cad/view/view_cad.h"
#include "framework/entities/poly_line.h"
#include "framework/entities/view_mapper.h"
#include "mesh/generator/groundwater_bc.h"
#include "model/meshes/material_mesh.h"
#include "model/meshes/stage_mesh.h"
#include "model/objects/boundaries/bound_excavation.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/project_settings.h"
#include "plat/frame_host.h"
#include "plat/ui_thread.h"
#include "platform/testing/display_checks.h"

namespace fs = std::filesystem;

namespace {

using plat::fake::check;
using namespace plat::wx;

// Set before the program is built: the ObjectMenusApp constructor reads both paths from here,
// because the factory lambda in main() captures nothing and passes on the registry store alone.
fs::path scratch;
fs::path model_file;

// Model coordinates are written relative to this corner, so at(40, 40) is the world point (500040,
// 4500040). Code that skips at() has to add kX0 and kY0 itself, as the vertex comparison in
// move_a_vertex() does.
constexpr double kX0 = 500000.0, kY0 = 4500000.0;
DPoint at(double x, double y) { return {kX0 + x, kY0 + y}; }

// Two regions, 100 by 30 each, one above the other, an excavation in the
// upper one, two stages, groundwater by finite elements.
void MakeModel(CQuarvelDoc& doc) {
    // rename_a_stage() works on the tab with index 1, so the model needs at least two stages.
    doc.GetSettings()->analysis().SetNumStages(2);
    doc.GetSettings()->groundwater().method = CGroundwaterSettings::kFiniteElement;
    doc.GetSettings()->model_data().approximate_element_count = 300;
    // The corner at (40, 40) is the vertex move_a_vertex() right-clicks; change the two together.
    // The excavation spans y 40 to 50, which leaves the lower region plain for the colour counts
    // at (20, 15).
    EnterBoundary(doc.get_entity_manager(), std::make_unique<CBound_Excavation>(),
                  {at(40, 40), at(60, 40), at(60, 50), at(40, 50)});
    check(shell_script::EnterTwoRegions(doc, at(0, 0)), "the model has its regions and its excavation");
}

// Once the next call opens a pop-up menu, its items are read, then the key
// chooses (Escape: none).
std::shared_ptr<std::vector<PopupItem>> read_menu_then_press(int key) {
    // Both values are shared with a detached thread and with calls queued on the UI thread, which
    // may outlive the caller's scope. The shared pointers keep them alive until the last one is
    // gone.
    auto items = std::make_shared<std::vector<PopupItem>>();
    auto done = std::make_shared<std::atomic<bool>>(false);
    // The thread has to be started before the click that opens the menu. It only posts the work;
    // reading the menu and pressing the key happen on the UI thread, so the items are written on
    // the thread that later reads them.
    std::thread([items, done, key] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // Tries again every 20 ms and gives up after 5 seconds, so a menu that does not open
        // leaves the list empty instead of hanging the test.
        while (!*done && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            plat::post_to_ui([items, done, key] {
                // Several posts may be queued by the time one succeeds. The later ones return
                // here, so the key is pressed once and does not land in whatever follows the menu.
                if (*done || !popup_menu_open()) return;
                *items = open_popup_items();
                // A menu that is open but has no items yet leaves done unset, and the next post
                // reads it again.
                if (items->empty()) return;
                *done = true;
                press_key(key);
            });
        }
    }).detach();
    return items;
}

// Makes one line for the log. A region's own material, for example, comes out as: '1. Material 1
// (assigned)' greyed marked.
std::string shown(const std::vector<PopupItem>& items) {
    std::string text;
    for (const PopupItem& i : items)
        text += " '" + i.label + "'" + (i.enabled ? "" : " greyed") + (i.checked ? " marked" : "");
    return text;
}

// One session in which the steps build on each other: play() finds the view and the document, and
// the steps then act on that one model through real mouse and key input. Each step checks the
// document, the undo list or the pixels on screen.
class ObjectMenusApp : public shell_script::RecordedApp {
public:
    explicit ObjectMenusApp(const plat::RegistryStore* store) : RecordedApp(store, scratch) {
        // The model is opened through the command line, so play() waits for its view instead of
        // opening the file itself.
        set_command_line({model_file.string()});
    }

private:
    void play() override;
    void move_a_vertex();
    void assign_a_material();
    void set_a_total_head();
    void rename_a_stage();

    // Goes from model to client to screen coordinates with the view's present mapping. A point
    // worked out before a zoom or scroll would no longer fit, so it is computed when needed.
    plat::Point screen_point(const DPoint& world) const {
        return view_->ClientToScreen(view_->get_mapper()->world_to_device(world));
    }
    // The width of one screen pixel in model units, taken from two neighbouring device columns. If
    // they map to x values 0.1 apart, the result is 0.1.
    double pixel() const { return std::abs(view_->get_mapper()->device_to_world(1, 0).x -
                                           view_->get_mapper()->device_to_world(0, 0).x); }
    // Mode changes follow from input that is still being handled, so this pumps messages for up to
    // 3 seconds. The steps compare with mode 0 to see that an interaction has ended.
    bool wait_for_mode(InteractiveMode wanted) {
        return pump_until([&] { return doc_->mode == static_cast<int>(wanted); }, 3000);
    }
    // Takes the front of the undo names as the latest step, and gives an empty string when there
    // is nothing to undo, so a comparison with a step's name simply fails.
    std::string last_step() const {
        std::vector<std::string> names;
        doc_->get_undo_names(names, true);
        return names.empty() ? std::string() : names.front();
    }
    // Looks the excavation up afresh in the entity list and returns the first one, or null when
    // there is none; callers must test for that.
    CPolyLine* excavation() const {
        for (CEntity* e : doc_->get_entity_manager().entities())
            if (e->get_type_code() == kTypeExcavation) return dynamic_cast<CPolyLine*>(e);
        return nullptr;
    }
    // Pixels of the colour in the box of 30 pixels round the model point.
    int colour_near(const DPoint& world, plat::Colour colour) const {
        // The box holds about 900 pixels, so the callers' limit of more than 300 asks for roughly
        // a third of it in the colour. That leaves room for mesh lines and other drawing over the
        // fill.
        const plat::Point p = screen_point(world);
        const plat::Rect box{p.x - 15, p.y - 15, p.x + 15, p.y + 15};
        const plat::Image image = shell_script::settled_screen(box);
        return shell_script::count_colour(image, image.bounds(), colour);
    }
    // Compared before and after a refused entry to show that it added no undo step.
    int steps() const {
        std::vector<std::string> names;
        doc_->get_undo_names(names, true);
        return int(names.size());
    }
    // The boundary nodes of the stage mesh in the box from a to b (a side of
    // the model) whose condition in the first stage is a total head of the value.
    int heads_along(const DPoint& a, const DPoint& b, double value) const {
        const CStageMesh* mesh = doc_->GetStageMesh();
        // Without a mesh the count is 0, which fails the callers that expect heads.
        if (!mesh) return 0;
        int n = 0;
        for (int i = kFirstMeshNode; i < mesh->GetNodeCount(); ++i) {
            const CMeshNode* node = mesh->GetNode(i);
            // The corners may come in either order. For a side the box has no thickness, so the
            // margin of 1e-6 is what lets nodes in. It is well above the rounding of doubles near
            // 4,500,000, which is about 1e-9.
            const bool on = node->x() >= std::min(a.x, b.x) - 1e-6 && node->x() <= std::max(a.x, b.x) + 1e-6 &&
                            node->y() >= std::min(a.y, b.y) - 1e-6 && node->y() <= std::max(a.y, b.y) + 1e-6;
            // Stage indices start at 0, so this is the first stage.
            const CGroundwaterBC condition = node->GetGroundwater(0);
            // The value is compared exactly, which works for the 10 typed here because a double
            // holds it without rounding. Interior nodes that fall in the box are left out.
            n += on && mesh->IsBoundaryNode(i) && condition.type == kGroundwaterTotalHead && condition.value == value;
        }
        return n;
    }
    std::string command_text() const { return frame_->GetCommandText(); }
    // A right click at the model point, the menu read and the key pressed.
    std::vector<PopupItem> right_click(const DPoint& world, int key) {
        // The reader is armed before the click, since the menu may hold up the calling code until
        // it closes. The wait then covers the reading, and the last pump lets the chosen command
        // run. If no menu comes, the returned list is empty and the callers' checks on it fail.
        const auto items = read_menu_then_press(key);
        move_mouse(screen_point(world));
        click_right();
        pump_until([&] { return !items->empty(); }, 5000);
        pump_pending();
        std::fprintf(stderr, "menu:%s\n", shown(*items).c_str());
        return *items;
    }

    // Both stay null until play() sets them. The helpers and steps use them without a test, so
    // none may run before that.
    GKT_ViewCAD* view_ = nullptr;
    CQuarvelDoc* doc_ = nullptr;
};

void ObjectMenusApp::play() {
    view_ = wait_for_new_view(nullptr);
    doc_ = view_ ? dynamic_cast<CQuarvelDoc*>(view_->GetDocument()) : nullptr;
    check(doc_ != nullptr, "the model opened from the command line shows");
    // Everything below dereferences the view and the document, so the program is closed here when
    // either is absent.
    if (!doc_) return close_all();
    // Fixes the part of the model on screen, x from -10 to 110 and y from -15 to 75, which leaves
    // a margin round the model. It must come before the first screen point is worked out.
    shell_script::show_world(*view_, kX0 - 10, kY0 + 75, 120, 90);
    // The order matters: the vertex menu is wanted before there is a mesh, assign_a_material()
    // makes the mesh, and set_a_total_head() counts nodes on that mesh.
    move_a_vertex();
    assign_a_material();
    set_a_total_head();
    rename_a_stage();
    close_all();
}

// Moves the corner from (40, 40) to (35, 36), still inside the upper region, which begins at y =
// 30, so the model can be meshed afterwards.
void ObjectMenusApp::move_a_vertex() {
    std::fprintf(stderr, "-- the vertex menu before discretizing\n");
    const std::vector<PopupItem> items = right_click(at(40, 40), 'T');
    std::vector<std::string> labels;
    for (const PopupItem& i : items) labels.push_back(i.label);
    // Compares the whole list, so an added, missing or reordered item fails as well.
    check(labels == std::vector<std::string>{"Move To", "Move Relative", "Move by Dist. & Angle", "Delete Vertex"},
          "a right click on the excavation's vertex shows the vertex menu");
    check(wait_for_mode(InteractiveMode::MoveVertices), "Move To moves the vertex");
    shell_script::click(screen_point(at(35, 36)));
    check(pump_until([&] { return doc_->mode == 0; }, 3000), "the click ends the move");
    const CPolyLine* moved = excavation();
    if (!moved) return check(false, "the excavation is there");
    bool found = false;
    for (int i = 0; i < moved->get_vertex_count(); ++i) {
        const DPoint v = moved->get_vertex_point(i);
        // A click falls on a whole pixel, so the vertex may miss the aimed point by up to a pixel
        // each way. With a pixel of 0.1 units, x = 35.07 passes and x = 35.2 does not.
        found = found || (std::abs(v.x - (kX0 + 35)) <= pixel() && std::abs(v.y - (kY0 + 36)) <= pixel());
    }
    check(found, "the vertex is where the click fell");
    check(last_step() == "Move Excavation boundary vertex", "in one undo step");
}

void ObjectMenusApp::assign_a_material() {
    std::fprintf(stderr, "-- the materials of a meshed region\n");
    shell_script::command(*host_, QV_CMD_DISCRETIZE_AND_MESH);
    // Meshing gets 20 seconds, far more than the other waits; the mesh pointer turning non-null is
    // the sign that it is done.
    check(pump_until([&] { return doc_->GetStageMesh() != nullptr; }, 20000), "the model is meshed");
    const CPropertyTables& tables = doc_->GetSettings()->model_data();
    // The table counts from 0 and the menu labels from 1: materials.at(1) is the menu's Material
    // 2.
    const plat::Colour second = PlainColour(tables.materials.at(1).colour);
    const plat::Colour first = PlainColour(tables.materials.at(0).colour);
    const DPoint inside = at(20, 15);
    // Counted before the menu opens. It has to be 0, otherwise the colour found later would not
    // prove a repaint.
    const int before = colour_near(inside, second);
    const std::vector<PopupItem> items = right_click(inside, '2');
    // The size is tested first so that the indexing is valid. The materials start at index 1, so
    // items[1] is Material 1.
    check(items.size() > 3 && items[1].label == "1. Material 1 (assigned)" && !items[1].enabled && items[1].checked,
          "the region's own material is marked (assigned) and greyed");
    check(items.size() > 3 && items[2].label == "2. Material 2" && items[2].enabled, "the others can be chosen");
    check(pump_until([&] { return last_step() == "Assign 'Material 2' to a region"; }, 3000),
          "choosing Material 2 assigns it to the region");
    const int after = colour_near(inside, second);
    std::fprintf(stderr, "pixels of material 2's colour: %d before, %d after\n", before, after);
    check(before == 0 && after > 300, "the region shows in material 2's colour");
    // Gives the view the keyboard focus before Ctrl+Z is pressed, so that the shortcut is not
    // typed elsewhere.
    view_->SetFocus();
    pump_pending();
    press_key('Z', plat::AccelEntry::FCONTROL);
    pump_pending();
    // Both colours are counted: the second gone shows the assignment undone, and the first back
    // shows the region filled again and not merely blank.
    const int undone = colour_near(inside, second), own = colour_near(inside, first);
    std::fprintf(stderr, "after Ctrl+Z: %d of material 2's colour, %d of material 1's\n", undone, own);
    check(undone == 0 && own > 300, "Ctrl+Z gives the region its material back");
}

// Sets a head of 10 along the bottom side, then tries a text that is no number on the left side
// and checks that the bottom's heads, the left side and the undo list stay as they were.
void ObjectMenusApp::set_a_total_head() {
    std::fprintf(stderr, "-- a total head set from a segment's menu\n");
    auto* view = dynamic_cast<CQuarvelView*>(view_);
    shell_script::command(*host_, QV_CMD_SHOW_GROUNDWATER_CONDITIONS);
    check(view && view->ShowsGroundwaterConditions(), "Show Boundary Conditions shows the groundwater conditions");
    // Parks the pointer in the view's corner before the picture, and again before the later ones,
    // so that the pointer and any highlight under it do not count as changed pixels.
    move_mouse(view_->ClientToScreen({5, 5}));
    const DPoint left = at(0, 0), right = at(100, 0);
    // A strip along the bottom side, 12 pixels above and below it and from x = 5 to 95, which
    // keeps the model's corners out.
    const plat::Rect bottom{screen_point(at(5, 0)).x, screen_point(at(5, 0)).y - 12, screen_point(at(95, 0)).x,
                            screen_point(at(95, 0)).y + 12};
    const plat::Image before = shell_script::settled_screen(bottom);
    std::vector<PopupItem> items = right_click(at(70, 0), 'H');
    // Holds the list by reference, so after items is assigned again for the left side it searches
    // the new menu. A label that is absent counts as not offered, the same as a greyed one.
    const auto offers = [&items](const std::string& label) {
        for (const PopupItem& i : items)
            if (i.label == label) return i.enabled;
        return false;
    };
    check(offers("Set Total Head (H)...") && offers("Set Normal Infiltration (q)...") &&
              offers("Set Vertical Infiltration (q)...") && !offers("Set Nodal Flow (Q)..."),
          "a right click on a boundary segment offers the segment's groundwater conditions");
    check(wait_for_mode(InteractiveMode::GroundwaterConditionValue), "Set Total Head asks for the value");
    std::fprintf(stderr, "offered on the command line: '%s'\n", command_text().c_str());
    type_text("10");
    check(command_text() == "10", "the typed value takes the place of the one offered");
    press_key(plat::VK_RETURN);
    check(pump_until([&] { return doc_->mode == 0; }, 3000), "Enter sets it");
    check(last_step() == "Set Total Head", "in one undo step");
    // Kept for the end of the step, where the same count must come back after the refused entry.
    const int heads = heads_along(left, right, 10.0);
    std::fprintf(stderr, "boundary nodes with a total head of 10 along the bottom: %d\n", heads);
    check(heads >= 3, "the bottom's nodes hold the total head");
    move_mouse(view_->ClientToScreen({5, 5}));
    int changed = 0;
    pump_until(
        [&] {
            // Takes a new picture on each try and counts from zero again, since the symbols may be
            // drawn some time after the value is set.
            const plat::Image now = shell_script::settled_screen(bottom);
            changed = 0;
            for (int y = 0; y < now.height(); ++y)
                for (int x = 0; x < now.width(); ++x) changed += now.pixel(x, y) != before.pixel(x, y);
            return changed > 100;
        },
        3000);
    std::fprintf(stderr, "pixels changed along the bottom: %d\n", changed);
    check(changed > 100, "its symbols are drawn along the bottom");

    // Taken after the bottom's head was set, so that step is already in the count.
    const int steps_before = steps();
    items = right_click(at(0, 15), 'H');
    check(offers("Set Total Head (H)..."), "the left side offers it too");
    check(wait_for_mode(InteractiveMode::GroundwaterConditionValue), "and asks for the value");
    // Drops messages recorded earlier, so that the single one expected below belongs to this
    // entry.
    boxes_.clear();
    type_text("abc");
    press_key(plat::VK_RETURN);
    pump_until([&] { return !boxes_.boxes().empty(); }, 3000);
    for (const auto& box : boxes_.boxes()) std::fprintf(stderr, "message: %s\n", box.text.c_str());
    check(boxes_.boxes().size() == 1 && boxes_.boxes()[0].text == "The Total Head value must be a number.",
          "text that is no number is refused with a message");
    // The corner below the side holds the bottom's head.
    const int on_left = heads_along(at(0, 1), at(0, 30), 10.0), on_bottom = heads_along(left, right, 10.0);
    std::fprintf(stderr, "steps %d -> %d, heads on the left %d, on the bottom %d\n", steps_before, steps(), on_left,
                 on_bottom);
    check(steps() == steps_before && on_left == 0 && on_bottom == heads, "and sets nothing");
    check(doc_->mode == static_cast<int>(InteractiveMode::GroundwaterConditionValue) && command_text() == "abc",
          "the text stays on the command line to be put right");
    // The refused entry leaves the mode active, so it has to be cancelled before the next step
    // starts.
    press_key(plat::VK_ESCAPE);
    check(pump_until([&] { return doc_->mode == 0; }, 3000), "Escape ends it");
}

void ObjectMenusApp::rename_a_stage() {
    std::fprintf(stderr, "-- a stage renamed from its tab\n");
    auto* window = dynamic_cast<CChildFrame*>(view_->GetParentFrame());
    plat::TabWindowHost* tabs = window ? window->tab_window().host() : nullptr;
    plat::Point on_tab;
    // Index 1 is the second tab. The call also fills in the point to click, which is used only if
    // it succeeds.
    if (!tabs || !tab_screen_point(*tabs, 1, on_tab)) return check(false, "the second stage's tab is on screen");
    int renames = 0;
    // The script must be in place before the menu is opened, because it is what answers the
    // dialog. The name goes to whichever control has the focus; the tab's label checked below
    // shows that it reached the second stage.
    plat::set_wx_dialog_script([&renames](plat::WxDialogUser& user) {
        ++renames;
        type_text("Bolting");
        user.click(plat::IDOK);
    });
    const auto items = read_menu_then_press('R');
    move_mouse(on_tab);
    click_right();
    check(pump_until([&] { return renames > 0; }, 5000), "Rename... of the tab's menu opens Rename Stages");
    // The counter goes up before the script clicks OK, so the remaining messages are handled
    // before the label is read.
    pump_pending();
    std::fprintf(stderr, "tab menu:%s; second tab '%s'\n", shown(*items).c_str(), tabs->tab_label(1).c_str());
    // The tab puts the stage's number before the name: Bolting typed for the second stage shows as
    // 2. Bolting.
    check(tabs->tab_label(1) == "2. Bolting", "the typed name labels the tab");
    check(last_step() == "Rename Stage Tabs", "in one undo step");
}

}  // namespace

int main(int argc, char** argv) {
    // MakeModel supplies the model for the file, and the lambda builds the program that opens it.
    // The factory relies on both paths being filled in by the time it is called.
    return shell_script::made_then_opened(argc, argv, "object menus", scratch, model_file, "object menus.fea",
                                          MakeModel, [](const plat::RegistryStore& store) {
                                              return std::make_unique<ObjectMenusApp>(&store);
                                          });
}
