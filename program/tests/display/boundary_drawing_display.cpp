// Drawing and editing boundaries on the display, as main() composes the
// program, with the user's own input: the external boundary by four clicks
// and "c", an excavation typed on the command line, a material boundary
// through the coordinate table, undo and redo of the last one, a vertex
// moved, a boundary deleted by a window, a drawing abandoned with Escape,
// a vertex added by a click and taken back; then, in a second model far
// from the origin, an excavation first and the external boundary built
// round it as a box.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/interactive_mode.h"
#include "app/product_app.h"
#include "app/product_resources.h"
#include "app/quarvel_doc.h"
#include "program/tests/display/shell_script.h"
#include "framework/cad/document/undo_manager.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/cad/interaction/prompt_bar.h"
#include "framework/cad/view/view_cad.h"
#include "framework/entities/point_entity.h"
#include "framework/entities/poly_line.h"
#include "framework/entities/view_mapper.h"
#include "model/objects/settings/model_kinds.h"
#include "plat/command.h"
#include "plat/types.h"
#include "platform/testing/display_checks.h"

namespace fs = std::filesystem;

namespace {

using plat::fake::check;
using namespace plat::wx;

// Handed to run_scripted by main and to RecordedApp by the constructor; material_by_table writes
// its coordinate file in it.
fs::path scratch;


// The boundaries of the model, of the type, in the entity manager's order.
std::vector<CPolyLine*> boundaries(CQuarvelDoc& doc, int type) {
    // The type code picks the kind and the cast then drops a match that is no CPolyLine. The
    // pointers still belong to the document, so the steps ask again after an edit instead of
    // keeping them.
    std::vector<CPolyLine*> found;
    for (CEntity* e : doc.get_entity_manager().entities())
        if (e->get_type_code() == type)
            if (auto* poly = dynamic_cast<CPolyLine*>(e)) found.push_back(poly);
    return found;
}

// The points are copies, so they stay valid for comparing after the boundary itself changes or
// goes.
std::vector<DPoint> vertices(const CPolyLine& poly) {
    std::vector<DPoint> points;
    for (int i = 0; i < poly.get_vertex_count(); ++i) points.push_back(poly.get_vertex_point(i));
    return points;
}

// For the log only. std::to_string prints six decimals, 22.5 as 22.500000, so two points can read
// alike here and still fail an exact comparison.
std::string text_of(const std::vector<DPoint>& points) {
    std::string text;
    for (const DPoint& p : points) text += "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ") ";
    return text;
}

// The steps run on one model in a fixed order, each starting from what the one before left there.
// The helpers turn world points into mouse positions and back, and wait on the document's mode to
// learn that a command has begun or ended.
class DrawingApp : public shell_script::RecordedApp {
public:
    explicit DrawingApp(const plat::RegistryStore* store) : RecordedApp(store, scratch) {}

private:
    void play() override;
    void external_by_clicks();
    void excavation_typed();
    void material_by_table();
    void undo_and_redo();
    void move_a_vertex();
    void delete_by_window();
    void escape_abandons_a_drawing();
    void add_vertex_by_a_click();
    void box_round_a_far_excavation();
    void arc_and_circle_offered();

    GKT_PromptBar& bar() const { return frame_->get_prompt_bar(); }
    std::string prompt() const {
        // Without a view on the prompt bar the text is empty, so a check on the prompt fails
        // instead of reading through a null pointer.
        GKT_PromptBarView* controls = bar().get_view();
        return controls ? controls->get_control_text(bar().get_prompt_id()) : std::string();
    }
    // A line typed on the command line and entered.
    void enter_line(const std::string& text) {
        // The pending messages are handled before returning, so that a following line or check
        // meets the result of this one.
        type_text(text);
        press_key(plat::VK_RETURN);
        pump_pending();
    }
    // The mapper works in the view's client coordinates, while the mouse and the screen grabs use
    // screen coordinates; hence the second conversion.
    plat::Point screen_point(const DPoint& world) const {
        return view_->ClientToScreen(view_->get_mapper()->world_to_device(world));
    }
    // The inverse of screen_point, but only to the pixel: a point sent through both comes back as
    // the place its pixel stands for. Checks on clicked points therefore compare with this value,
    // not with the round numbers first asked for.
    DPoint world_point(plat::Point screen) const {
        const plat::Point client = view_->ScreenToClient(screen);
        return view_->get_mapper()->device_to_world(client.x, client.y);
    }
    // One world unit in pixels.
    double pixels_per_unit() const {
        // Measured between two pixel positions, so the scale is only as fine as a pixel. The
        // callers use 1 / scale as their tolerance: at 5 pixels to the unit that is 0.2 units. The
        // view must show a unit at least one pixel wide.
        const plat::Point a = screen_point({0, 0}), b = screen_point({1, 0});
        return std::abs(double(b.x - a.x));
    }
    // Right and bottom of the rectangle are exclusive, so the extra 1 makes a grab of exactly one
    // pixel.
    plat::Colour colour_at(const DPoint& world) const {
        const plat::Point p = screen_point(world);
        return shell_script::settled_screen({p.x, p.y, p.x + 1, p.y + 1}).pixel(0, 0);
    }
    // -1 stands for no document; it differs from the 0 that wait_for_idle looks for, so a missing
    // document never passes as idle.
    int mode() const { return doc_ ? doc_->mode : -1; }
    // Mode changes arrive through the message loop, so this pumps until the wanted one shows or
    // the limit runs out; the result goes straight into a check.
    bool wait_for_mode(InteractiveMode wanted) {
        return pump_until([&] { return mode() == static_cast<int>(wanted); }, 2000);
    }
    // Mode 0 is the document with no interactive command running.
    bool wait_for_idle() {
        return pump_until([&] { return mode() == 0; }, 2000);
    }
    // The share of the segment from a to b, in pixels, that has a pixel of
    // neither plain colour near it: the line drawn along it.
    double drawn_along(const DPoint& a, const DPoint& b, const std::vector<plat::Colour>& plain) const {
        // The grab is the segment's bounding box widened by 2 pixels each way, with 3 at the right
        // and bottom because those edges are exclusive. This leaves room for the 5 by 5 search
        // round each sample, even for a level or upright segment.
        const plat::Point pa = screen_point(a), pb = screen_point(b);
        const plat::Rect r{std::min(pa.x, pb.x) - 2, std::min(pa.y, pb.y) - 2, std::max(pa.x, pb.x) + 3,
                           std::max(pa.y, pb.y) + 3};
        const plat::Image shown = shell_script::settled_screen(r);
        // One sample for each pixel along the longer axis, so a slanted segment is not sampled
        // with gaps. A level one of 400 pixels gives 401 samples, both ends included.
        const int steps = std::max(std::abs(pb.x - pa.x), std::abs(pb.y - pa.y));
        int drawn = 0;
        for (int i = 0; i <= steps; ++i) {
            // Multiplying before dividing keeps the integer interpolation from collapsing to zero.
            // The max guards against dividing by zero when both ends fall on one pixel, and taking
            // off r.left and r.top turns screen positions into positions in the grab.
            const int x = pa.x + (pb.x - pa.x) * i / std::max(1, steps) - r.left;
            const int y = pa.y + (pb.y - pa.y) * i / std::max(1, steps) - r.top;
            bool near = false;
            for (int dy = -2; dy <= 2 && !near; ++dy)
                for (int dx = -2; dx <= 2 && !near; ++dx) {
                    // The search of 2 pixels each way forgives rounding between the sampled path
                    // and the line as painted. Any colour not in the plain list counts, whatever
                    // drew it.
                    const int px = x + dx, py = y + dy;
                    if (px >= 0 && py >= 0 && px < shown.width() && py < shown.height() &&
                        std::find(plain.begin(), plain.end(), shown.pixel(px, py)) == plain.end())
                        near = true;
                }
            drawn += near;
        }
        // 380 hits in 401 samples give about 0.95.
        return double(drawn) / double(steps + 1);
    }

    // Set together with doc_, in play and again when box_round_a_far_excavation opens the second
    // model; the helpers read both, so the two must name the same model.
    GKT_ViewCAD* view_ = nullptr;
    CQuarvelDoc* doc_ = nullptr;
    // The external boundary's corners, where the clicks fell.
    std::vector<DPoint> external_;
};

// Points clicked or sampled in the first model lie between -30 and 60 in x and y, so the view set
// here has to hold that range. If no model shows, the program is still closed before returning.
void DrawingApp::play() {
    view_ = wait_for_new_view(nullptr);
    doc_ = view_ ? dynamic_cast<CQuarvelDoc*>(view_->GetDocument()) : nullptr;
    check(doc_ != nullptr, "the start shows a model");
    if (!doc_) return close_all();
    // The model's first hundred metres fill the view.
    shell_script::show_world(*view_, -40, 90, 130, 130);

    // The order matters: undo_and_redo works on the boundary material_by_table has just added,
    // delete_by_window needs that boundary back again, and move_a_vertex needs the corner typed at
    // (30, 30).
    external_by_clicks();
    excavation_typed();
    material_by_table();
    undo_and_redo();
    move_a_vertex();
    delete_by_window();
    escape_abandons_a_drawing();
    add_vertex_by_a_click();
    box_round_a_far_excavation();
    close_all();
}

void DrawingApp::external_by_clicks() {
    std::fprintf(stderr, "-- external boundary by clicks\n");
    // With no excavation in the model yet, this key goes straight to drawing; in
    // box_round_a_far_excavation the same key brings up a choice of shape.
    press_key('2', plat::AccelEntry::FCONTROL);
    check(wait_for_mode(InteractiveMode::AddExternal), "Ctrl+2 draws the external boundary");
    std::fprintf(stderr, "prompt: %s\n", prompt().c_str());
    // rfind with position 0 can match only at the start, so this tests the prefix and leaves the
    // options after it open.
    check(prompt().rfind("Enter vertex [t=table, ", 0) == 0, "and asks for its first vertex");
    external_.clear();
    // Each corner is clicked at its nearest pixel, and the world point of that pixel is what gets
    // remembered for the comparisons below.
    for (const DPoint corner : {DPoint{-20, -20}, DPoint{60, -20}, DPoint{60, 60}, DPoint{-20, 60}}) {
        const plat::Point p = screen_point(corner);
        shell_script::click(p);
        external_.push_back(world_point(p));
        // The full prompt is checked here because it changes as vertices are added; after four,
        // for instance, it also offers to close.
        if (external_.size() == 1) arc_and_circle_offered();
    }
    std::fprintf(stderr, "prompt after four clicks: %s\n", prompt().c_str());
    check(prompt().find("c=close, ") != std::string::npos, "four vertices can close");
    enter_line("c");
    check(wait_for_idle(), "\"c\" ends the drawing");
    const std::vector<CPolyLine*> external = boundaries(*doc_, kTypeExternal);
    check(external.size() == 1, "the model has its external boundary");
    if (external.size() != 1) return;
    const std::vector<DPoint> got = vertices(*external[0]);
    std::fprintf(stderr, "external: %s\n", text_of(got).c_str());
    check(got.size() == 4, "with the four clicked vertices");
    const double pixel = 1.0 / pixels_per_unit();
    // Any vertex may match any click, so neither the starting vertex nor the direction in which
    // the boundary is stored matters.
    for (const DPoint& clicked : external_)
        check(std::any_of(got.begin(), got.end(),
                          [&](const DPoint& v) { return std::abs(v.x - clicked.x) <= pixel && std::abs(v.y - clicked.y) <= pixel; }),
              "each where its click fell");
    // Beside the model, and inside it clear of its sides.
    const std::vector<plat::Colour> plain{colour_at({-30, -30}), colour_at({20, 20})};
    // Both samples must miss every line. If one hit a line, its colour would count as plain and
    // sides drawn in it would seem missing. No excavation exists yet, so (20, 20) is still bare
    // interior.
    std::fprintf(stderr, "background %06x, inside %06x\n", plain[0], plain[1]);
    for (std::size_t i = 0; i < external_.size(); ++i) {
        // The remainder closes the ring: the last side, i = 3, runs from corner 3 back to corner
        // 0.
        const double drawn = drawn_along(external_[i], external_[(i + 1) % external_.size()], plain);
        std::fprintf(stderr, "side %zu drawn over %.0f %%\n", i, 100 * drawn);
        check(drawn > 0.9, "its sides are on the screen");
    }
}

// With a vertex fixed, Arc and Circle are offered: enabled where the active
// view routes them and named in the prompt beside Undo Vertex.
void DrawingApp::arc_and_circle_offered() {
    std::fprintf(stderr, "prompt after the first click: %s\n", prompt().c_str());
    check(prompt() == "Enter vertex [@=relative, t=table, a=arc, i=circle, u=undo, esc=cancel] :",
          "the prompt offers arc and circle");
    // Asks for the command's state by routing an update from the frame, and reads back what the
    // routing left in ui.
    const auto enabled = [&](unsigned id) {
        plat::CmdUI ui(id);
        plat::route_update(*frame_, ui);
        return ui.enabled();
    };
    check(enabled(QV_CMD_UNDO_VERTEX), "Undo Vertex is there once a vertex is fixed");
    check(enabled(QV_CMD_DRAW_ARC), "Arc is enabled");
    check(enabled(QV_CMD_DRAW_CIRCLE), "Circle is enabled");
}

void DrawingApp::excavation_typed() {
    std::fprintf(stderr, "-- excavation typed\n");
    press_key('1', plat::AccelEntry::FCONTROL);
    check(wait_for_mode(InteractiveMode::AddExcavation), "Ctrl+1 draws an excavation");
    // The first line is absolute and "@" counts from the vertex before it: (10, 10), then (30,
    // 10), (30, 30) and (10, 30).
    for (const char* line : {"10,10", "@20,0", "@0,20", "@-20,0"}) enter_line(line);
    std::fprintf(stderr, "prompt after four vertices: %s\n", prompt().c_str());
    press_key(plat::VK_RETURN);
    check(wait_for_idle(), "an empty Enter ends the drawing");
    const std::vector<CPolyLine*> excavations = boundaries(*doc_, kTypeExcavation);
    check(excavations.size() == 1, "the model has the excavation");
    if (excavations.size() != 1) return;
    const std::vector<DPoint> got = vertices(*excavations[0]);
    std::fprintf(stderr, "excavation: %s\n", text_of(got).c_str());
    const std::vector<DPoint> typed{{10, 10}, {30, 10}, {30, 30}, {10, 30}};
    // Typed numbers pass through no pixel, so they are compared with no tolerance. Equal counts
    // and every typed point found mean the same four corners, in whatever order.
    bool exact = got.size() == typed.size();
    for (const DPoint& t : typed)
        exact = exact && std::any_of(got.begin(), got.end(), [&](const DPoint& v) { return v.x == t.x && v.y == t.y; });
    check(exact, "exactly at the typed vertices");
}

void DrawingApp::material_by_table() {
    std::fprintf(stderr, "-- material boundary through the coordinate table\n");
    const fs::path table = scratch / "material.txt";
    {
        // The inner block closes the stream, so the text is fully on disk before Import reads it.
        std::ofstream out(table);
        out << "0,45\n22.5,47.5\n45,45\n";
    }
    press_key('3', plat::AccelEntry::FCONTROL);
    check(wait_for_mode(InteractiveMode::AddMaterialBoundary), "Ctrl+3 draws a material boundary");
    // The file answer and the dialog script are both set before "t" is entered, because the table
    // opens and is answered while that line is being handled.
    dialogs_.answer_files({table});
    int answered = 0;
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        ++answered;
        user.click(16301);  // Import
        user.click(plat::IDOK);
    });
    enter_line("t");
    check(answered == 1, "\"t\" opens the coordinate table");
    // OK in the table only hands its points to the drawing, which goes on until this Enter.
    press_key(plat::VK_RETURN);
    check(wait_for_idle(), "Enter after the table ends the drawing");
    const std::vector<CPolyLine*> materials = boundaries(*doc_, kTypeMaterial);
    check(materials.size() == 1, "the model has the material boundary");
    if (materials.size() == 1) {
        const std::vector<DPoint> got = vertices(*materials[0]);
        std::fprintf(stderr, "material: %s\n", text_of(got).c_str());
        // The middle of three points stays the middle if the line is stored the other way round,
        // so index 1 holds for either direction.
        check(got.size() == 3 && got[1].x == 22.5 && got[1].y == 47.5, "through the table's points");
    }
}

void DrawingApp::undo_and_redo() {
    std::fprintf(stderr, "-- undo and redo\n");
    press_key('Z', plat::AccelEntry::FCONTROL);
    pump_pending();
    // The two checks together show that one Ctrl+Z takes back one boundary and no more.
    check(boundaries(*doc_, kTypeMaterial).empty(), "Ctrl+Z removes the last boundary");
    check(boundaries(*doc_, kTypeExcavation).size() == 1, "and keeps the one before");
    press_key('Y', plat::AccelEntry::FCONTROL);
    pump_pending();
    check(boundaries(*doc_, kTypeMaterial).size() == 1, "Ctrl+Y brings it back");
}

void DrawingApp::move_a_vertex() {
    std::fprintf(stderr, "-- move a vertex\n");
    shell_script::command(*host_, QV_CMD_MOVE_VERTICES);
    check(wait_for_mode(InteractiveMode::MoveVertices), "Move Vertices picks vertices");
    std::fprintf(stderr, "prompt: %s\n", prompt().c_str());
    // The excavation's corner at (30, 30) goes to (35, 35); the clicks on
    // the same spot are two clicks (the script's presses never pair).
    shell_script::click(screen_point({30, 30}));
    // This Enter ends the picking. The next click gives the start of the move and the last one its
    // end, so the vertex shifts by their difference, about 5 in both x and y.
    press_key(plat::VK_RETURN);
    std::fprintf(stderr, "prompt: %s\n", prompt().c_str());
    shell_script::click(screen_point({30, 30}));
    pump_pending();
    std::fprintf(stderr, "prompt: %s\n", prompt().c_str());
    shell_script::click(screen_point({35, 35}));
    check(wait_for_idle(), "the second click ends the move");
    const std::vector<CPolyLine*> excavations = boundaries(*doc_, kTypeExcavation);
    if (excavations.size() != 1) return check(false, "the excavation is still there");
    const std::vector<DPoint> got = vertices(*excavations[0]);
    std::fprintf(stderr, "excavation: %s\n", text_of(got).c_str());
    const double pixel = 1.0 / pixels_per_unit();
    // The expected place is what the clicked pixel stands for, with a pixel's tolerance on top.
    const DPoint moved = world_point(screen_point({35, 35}));
    check(std::any_of(got.begin(), got.end(),
                      [&](const DPoint& v) { return std::abs(v.x - moved.x) <= pixel && std::abs(v.y - moved.y) <= pixel; }),
          "the picked vertex moved to the second click");
    // The corner was typed as exactly (30, 30), so a vertex that had not moved would still match
    // exactly.
    check(std::none_of(got.begin(), got.end(), [](const DPoint& v) { return v.x == 30 && v.y == 30; }),
          "and left its place");
}

void DrawingApp::delete_by_window() {
    std::fprintf(stderr, "-- delete by a window\n");
    shell_script::command(*host_, QV_CMD_DELETE_BOUNDARIES);
    check(wait_for_mode(InteractiveMode::DeleteBoundaries), "Delete picks boundaries");
    // A window round the material boundary only.
    move_mouse(screen_point({-5, 52}));
    // The drag from (-5, 52) to (50, 40) encloses the material boundary, which spans x 0 to 45 and
    // y 45 to 47.5. The excavation reaches only to about y = 35 after the move, and the external
    // sides lie near -20 and 60, so both stay outside.
    press_left();
    move_mouse(screen_point({20, 50}));
    move_mouse(screen_point({50, 40}));
    release_left();
    press_key(plat::VK_RETURN);
    check(wait_for_idle(), "Enter deletes what the window took");
    check(boundaries(*doc_, kTypeMaterial).empty(), "the material boundary is gone");
    check(boundaries(*doc_, kTypeExcavation).size() == 1 && boundaries(*doc_, kTypeExternal).size() == 1,
          "the others stay");
}

void DrawingApp::escape_abandons_a_drawing() {
    std::fprintf(stderr, "-- escape in the middle of a drawing\n");
    // Counts entities of every type, so a helper entity left behind by the abandoned drawing would
    // show up as well as a stage boundary.
    const std::size_t before = doc_->get_entity_manager().entities().size();
    press_key('4', plat::AccelEntry::FCONTROL);
    check(wait_for_mode(InteractiveMode::AddStage), "Ctrl+4 draws a stage boundary");
    shell_script::click(screen_point({0, 0}));
    shell_script::click(screen_point({50, 0}));
    press_key(plat::VK_ESCAPE);
    check(wait_for_idle(), "Escape ends the drawing");
    check(boundaries(*doc_, kTypeStage).empty() && doc_->get_entity_manager().entities().size() == before,
          "and leaves the model as it was");
}

void DrawingApp::add_vertex_by_a_click() {
    std::fprintf(stderr, "-- add a vertex by a click\n");
    // Looks the excavation up afresh on each call, so no pointer is kept across the edit and its
    // undo. The result is null unless there is exactly one.
    const auto excavation = [&]() -> CPolyLine* {
        const std::vector<CPolyLine*> found = boundaries(*doc_, kTypeExcavation);
        return found.size() == 1 ? found[0] : nullptr;
    };
    if (!excavation()) return check(false, "the excavation is there");
    const int count = excavation()->get_vertex_count();
    shell_script::command(*host_, QV_CMD_ADD_VERTICES);
    check(wait_for_mode(InteractiveMode::AddVertices), "Add Vertices starts its mode");
    std::fprintf(stderr, "prompt: %s\n", prompt().c_str());
    check(prompt() == "Enter vertex on boundary [enter/esc=done]", "and asks for a vertex on a boundary");
    // Below the excavation's bottom edge, nearer to it than to the external
    // boundary: the red marker shows the edge's point.
    const DPoint on_edge{world_point(screen_point({20, 6})).x, 10};
    // The nearest point lies straight above the mouse: from (20, 6) the excavation's bottom edge
    // at y = 10 is 4 away, the external side at y = -20 about 26. That edge still runs from (10,
    // 10) to (30, 10), as only the corner at (30, 30) was moved.
    const auto red_near_edge = [&] {
        const plat::Point p = screen_point(on_edge);
        const plat::Image shown = shell_script::settled_screen({p.x - 8, p.y - 8, p.x + 9, p.y + 9});
        int red = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) red += shown.pixel(x, y) == plat::rgb(255, 0, 0);
        return red;
    };
    // Counted before the mouse moves there: with no red at the edge beforehand, red found
    // afterwards comes from the marker and not from something already drawn.
    const int red_before = red_near_edge();
    move_mouse(screen_point({20, 6}));
    const C2DPoint* marker = doc_->GetReferenceMarker();
    // The screen is read only once the marker has reached the edge, or the limit has run out; in
    // that case the pixel check below decides.
    pump_until([&] { return marker->get_point().x == on_edge.x && marker->get_point().y == on_edge.y; }, 2000);
    const int red_after = red_near_edge();
    std::fprintf(stderr, "red pixels at the edge: %d before the move, %d after\n", red_before, red_after);
    check(red_before == 0 && red_after > 0, "the red marker follows the nearest boundary point");
    shell_script::click(screen_point({20, 6}));
    pump_pending();
    press_key(plat::VK_ESCAPE);
    check(wait_for_idle(), "Escape ends the mode");
    const GKT_UndoManager& undo = doc_->get_undo_manager();
    // The count is tested first, so that an empty undo list is never indexed.
    check(undo.entry_count() > 0 && undo.entry(undo.current_index()).action_name == "Add Vertex",
          "\"Add Vertex\" heads the undo list");
    CPolyLine* after = excavation();
    check(after && after->get_vertex_count() == count + 1, "the excavation has the new vertex");
    if (after) {
        const std::vector<DPoint> got = vertices(*after);
        std::fprintf(stderr, "excavation: %s\n", text_of(got).c_str());
        check(std::any_of(got.begin(), got.end(),
                          [&](const DPoint& v) { return std::abs(v.x - on_edge.x) < 1e-9 && v.y == 10; }),
              "on the edge below the click");
    }
    press_key('Z', plat::AccelEntry::FCONTROL);
    pump_pending();
    check(excavation() && excavation()->get_vertex_count() == count, "Ctrl+Z takes it back");
}

void DrawingApp::box_round_a_far_excavation() {
    std::fprintf(stderr, "-- box round an excavation far out\n");
    shell_script::command(*host_, plat::ID_FILE_NEW);
    // The old view is passed to the wait so that the new model's view can be told from the one
    // already showing.
    GKT_ViewCAD* old = view_;
    view_ = wait_for_new_view(old);
    doc_ = view_ ? dynamic_cast<CQuarvelDoc*>(view_->GetDocument()) : nullptr;
    if (!doc_) return check(false, "a new model shows");
    press_key('1', plat::AccelEntry::FCONTROL);
    check(wait_for_mode(InteractiveMode::AddExcavation), "Ctrl+1 draws an excavation");
    // A square of side 20 again, from (500010, 4500010) to (500030, 4500030); the box check below
    // uses these limits.
    for (const char* line : {"500010,4500010", "@20,0", "@0,20", "@-20,0"}) enter_line(line);
    press_key(plat::VK_RETURN);
    check(wait_for_idle() && boundaries(*doc_, kTypeExcavation).size() == 1, "the excavation is there");
    int answered = 0, warned = 0;
    // The first dialog's script installs the next one before it clicks OK, because that click
    // leads to the warning and its answer must already be waiting. The counters show that each
    // came up exactly once.
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        ++answered;
        // Then the warning that the coordinates are far larger than the model.
        plat::set_wx_dialog_script([&](plat::WxDialogUser& warning) {
            ++warned;
            warning.click(plat::IDOK);
        });
        user.click(plat::IDOK);  // Box, the first shape
    });
    press_key('2', plat::AccelEntry::FCONTROL);
    // Waits for the boundary itself and not for a mode, since Box builds it without any drawing by
    // the user.
    pump_until([&] { return !boundaries(*doc_, kTypeExternal).empty(); }, 3000);
    check(answered == 1, "Ctrl+2 asks for the external boundary's shape");
    check(warned == 1, "and warns of the large coordinates");
    const std::vector<CPolyLine*> external = boundaries(*doc_, kTypeExternal);
    check(external.size() == 1 && mode() == 0, "Box builds it at once");
    if (external.size() != 1) return;
    const std::vector<DPoint> got = vertices(*external[0]);
    std::fprintf(stderr, "box: %s\n", text_of(got).c_str());
    bool round = got.size() == 4;
    // Each corner must lie outside the excavation's range in both x and y. A corner at (500000,
    // 4500020) would fail, its y being between 4500010 and 4500030.
    for (const DPoint& v : got) round = round && (v.x < 500010 || v.x > 500030) && (v.y < 4500010 || v.y > 4500030);
    check(round, "a box of four corners round the excavation");
    // Zoom All: the whole box on the screen.
    const plat::Rect client = view_->GetClientRect();
    bool seen = true;
    for (const DPoint& v : got) {
        // Device positions are already relative to the client area, so they are compared with its
        // rectangle without going through screen coordinates.
        const plat::Point p = view_->get_mapper()->world_to_device(v);
        seen = seen && p.x >= 0 && p.y >= 0 && p.x <= client.right && p.y <= client.bottom;
    }
    check(seen, "and the view zooms to show it all");
}

}  // namespace

// The app is built by a callback, so run_scripted can supply the registry store first. DrawingApp
// is given the store's address, so the store has to outlive it.
int main() {
    return shell_script::run_scripted("quarvel", "boundary drawing", scratch, 90,
                                      [](const plat::RegistryStore& store) { return std::make_unique<DrawingApp>(&store); });
}
