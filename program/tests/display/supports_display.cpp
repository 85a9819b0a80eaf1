// Supports on a meshed model on the display, as main() composes the
// program: a saved model at real-world coordinates, meshed and without
// supports, opened from the command line. Support > Restraints > Restrain
// X,Y, a window over the bottom of the external boundary and Enter draw the
// restraint symbols there as one step; Pick By Vertices from the mode's
// pop-up starts the pick afresh; Add Vertices puts a clicked vertex on the
// segment the external boundary shares with an open pit into both, Escape
// records it and Ctrl+Z takes it back; Seismic Loading answered draws the
// seismic arrow; the commands whose dialogs are still to come are greyed.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/interactive_mode.h"
#include "app/main_frame.h"
#include "app/product_app.h"
#include "app/product_resources.h"
#include "app/quarvel_doc.h"
#include "program/tests/display/shell_script.h"
#include "app/view/quarvel_view.h"
#include "framework/cad/controls/seismic_loading_dialog.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/cad/interaction/prompt_bar.h"
#include "framework/entities/poly_line.h"
#include "framework/entities/view_mapper.h"
#include "model/meshes/stage_mesh.h"
#include "model/objects/boundaries/bound_excavation.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/tests/boundary_fixtures.h"
#include "model/objects/settings/model_kinds.h"
#include "plat/types.h"
#include "platform/testing/display_checks.h"

namespace fs = std::filesystem;

namespace {

using plat::fake::check;
using namespace plat::wx;
using Mode = InteractiveMode;

// SupportsApp's constructor reads both paths, so they have to be filled in before the factory in
// main() runs.
fs::path scratch;
fs::path model_file;

// Offsets that at() adds to the model's small coordinates: at(100, 60) is (500100, 4500060). A
// float near 4500000 moves in steps of 0.5, so a vertex can hold its place here only in doubles.
constexpr double kX0 = 500000.0, kY0 = 4500000.0;
DPoint at(double x, double y) { return {kX0 + x, kY0 + y}; }

// The restraint symbols' colour and the seismic arrow's.
constexpr plat::Colour kRestraintRed = plat::rgb(255, 0, 0);
constexpr plat::Colour kSeismicRed = plat::rgb(128, 0, 0);

// Gives the first entity of the type, or null when there is none or it is no CPolyLine. The entity
// manager keeps the line, so look it up again after an edit or an undo rather than holding on to
// the pointer.
CPolyLine* boundary(CQuarvelDoc& doc, int type) {
    for (CEntity* e : doc.get_entity_manager().entities())
        if (e->get_type_code() == type) return dynamic_cast<CPolyLine*>(e);
    return nullptr;
}

// The vertices of the line within a pixel (tolerance in units) of the point.
int vertices_near(const CPolyLine* line, const DPoint& p, double tolerance) {
    // A null line counts as 0. The tolerance applies to x and y separately, so the area searched
    // is a square, not a circle.
    int n = 0;
    for (int i = 0; line && i < line->get_vertex_count(); ++i) {
        const DPoint v = line->get_vertex_point(i);
        n += std::abs(v.x - p.x) <= tolerance && std::abs(v.y - p.y) <= tolerance;
    }
    return n;
}

// A box of 100 by 60 with an open pit of 20 at the middle of its top, meshed
// as the user's edits, every support of the mesh taken off.
void MakeModel(CQuarvelDoc& doc) {
    GKT_EntityManager& manager = doc.get_entity_manager();
    EnterBoundary(manager, std::make_unique<CBound_External>(), {at(0, 0), at(100, 0), at(100, 60), at(0, 60)});
    // The pit's top edge, from (60, 60) to (40, 60), lies on the external boundary's top edge.
    // This is the shared segment that vertex_on_a_shared_segment() clicks on.
    EnterBoundary(manager, std::make_unique<CBound_Excavation>(), {at(40, 40), at(60, 40), at(60, 60), at(40, 60)});
    doc.GetSettings()->model_data().approximate_element_count = 300;
    // The flags are emptied first, so that CommitEdit() sees a geometry edit and nothing left over
    // from setting up the document.
    doc.GetChangeFlags().Clear();
    doc.GetChangeFlags().MarkGeometryEdited();
    check(doc.CommitEdit("Add boundaries"), "the model has its boundaries");
    check(doc.Discretize() && doc.CreateMesh() && doc.GetStageMesh() != nullptr, "and its mesh");
    CPolyLine* external = boundary(doc, kTypeExternal);
    if (!external) return;
    // The marks play the part of the user's pick. They have to be set before ApplyRestraints() and
    // are cleared once it is done.
    for (int i = 0; i < external->get_vertex_count(); ++i) external->set_segment_marked(i, 1);
    CToolSettings::RestraintTool& tool = doc.GetToolSettings().restraint;
    tool.pick_mode = 0;
    tool.option = 1;
    tool.restraint = 0;
    check(doc.ApplyRestraints(), "its supports taken off");
    manager.clear_all_vertex_marks();
}

class SupportsApp : public shell_script::RecordedApp {
public:
    explicit SupportsApp(const plat::RegistryStore* store) : RecordedApp(store, scratch) {
        // Set while the app is constructed, so the path is in place before play() starts waiting
        // for the view.
        set_command_line({model_file.string()});
    }

private:
    void play() override;
    void greyed_until_their_dialogs();
    void restrain_the_bottom();
    void pick_by_vertices_restarts();
    void seismic_arrow();
    void vertex_on_a_shared_segment();

    // Empty when the prompt bar has no view, so a comparison with the expected text fails instead
    // of using a null pointer.
    std::string prompt() const {
        GKT_PromptBar& bar = frame_->get_prompt_bar();
        GKT_PromptBarView* controls = bar.get_view();
        return controls ? controls->get_control_text(bar.get_prompt_id()) : std::string();
    }
    // The result holds for the view's present zoom and pan only; work the point out again after
    // either changes.
    plat::Point screen_point(const DPoint& world) const {
        return view_->ClientToScreen(view_->get_mapper()->world_to_device(world));
    }
    // World y grows upwards and screen y downwards, so the lower model point has the larger screen
    // y. Taking the minimum and maximum lets the two corners be given in either order.
    plat::Rect box(const DPoint& a, const DPoint& b) const {
        const plat::Point p = screen_point(a), q = screen_point(b);
        return {std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x), std::max(p.y, q.y)};
    }
    // Pixels of the colour inside the screen box once the view has drawn.
    static int pixels(const plat::Rect& r, plat::Colour colour) {
        const plat::Image shown = shell_script::settled_screen(r);
        return shell_script::count_colour(shown, shown.bounds(), colour);
    }
    // A window dragged between two model points.
    void drag(const DPoint& a, const DPoint& b) { shell_script::drag(screen_point(a), screen_point(b)); }
    Mode mode() const { return static_cast<Mode>(doc_->mode); }
    bool wait_for_mode(Mode wanted) {
        return pump_until([&] { return mode() == wanted; }, 3000);
    }
    // The undo names come with the newest first, so front() is the step just made. An empty list
    // gives an empty string, which matches no expected name.
    std::string last_step() const {
        std::vector<std::string> names;
        doc_->get_undo_names(names, true);
        return names.empty() ? std::string() : names.front();
    }
    // Sums over all entities, so a segment picked on the pit by mistake would show in the count
    // too.
    int marked_segments() const {
        int n = 0;
        for (CEntity* e : doc_->get_entity_manager().entities()) n += e->count_marked_segments();
        return n;
    }

    CQuarvelView* view_ = nullptr;
    CQuarvelDoc* doc_ = nullptr;
};

void SupportsApp::play() {
    view_ = dynamic_cast<CQuarvelView*>(wait_for_new_view(nullptr));
    doc_ = view_ ? dynamic_cast<CQuarvelDoc*>(view_->GetDocument()) : nullptr;
    check(doc_ != nullptr && doc_->GetStageMesh() != nullptr, "the saved model opens with its mesh");
    // The scenarios below use doc_ and its mesh without testing them, so the run ends here if
    // either is missing.
    if (!doc_ || !doc_->GetStageMesh()) return close_all();
    // The model with a margin below it, where the supports are drawn.
    shell_script::show_world(*view_, kX0 - 20, kY0 + 90, 140, 110);
    // The scenarios share one document and their order matters. The first restraint check needs a
    // bottom edge still free of symbols, and the vertex edit comes last because it costs the mesh,
    // which the vertex pick before it still reads.
    greyed_until_their_dialogs();
    restrain_the_bottom();
    pick_by_vertices_restarts();
    seismic_arrow();
    vertex_on_a_shared_segment();
    close_all();
}

void SupportsApp::greyed_until_their_dialogs() {
    std::fprintf(stderr, "-- greyed commands\n");
    check(open_menu_item(*host_, QV_CMD_RESTRAIN_XY).enabled, "Restrain X,Y is there on the meshed model");
    // open_menu_item() leaves its menu open, so each look at an item is followed by a close_menu()
    // before the next.
    close_menu(*host_);
    check(open_menu_item(*host_, QV_CMD_SET_DISPLACEMENT).enabled, "and Set Displacement");
    close_menu(*host_);
    for (const unsigned id : {QV_CMD_STRETCH_BOLTS}) {
        check(!open_menu_item(*host_, id).enabled, "Stretch Bolts (no bolts) is greyed");
        close_menu(*host_);
    }
}

void SupportsApp::restrain_the_bottom() {
    std::fprintf(stderr, "-- Restrain X,Y along the bottom\n");
    // The lower strip runs from 6 units below the bottom edge to 2 above it. The upper one ends at
    // x = 38, short of the pit that starts at 40, and so covers plain external boundary.
    const plat::Rect bottom = box(at(2, -6), at(98, 2)), top = box(at(2, 58), at(38, 66));
    const int before = pixels(bottom, kRestraintRed);
    check(pixels(top, kRestraintRed) == 0, "the top shows no support");
    shell_script::command(*host_, QV_CMD_RESTRAIN_XY);
    check(wait_for_mode(Mode::RestrainBySegments), "Support > Restraints > Restrain X,Y picks segments");
    std::fprintf(stderr, "prompt: %s\n", prompt().c_str());
    check(prompt() == "Select boundary segments to restrain in X,Y directions [enter=done, esc=cancel]",
          "and says what it picks them for");
    // The window holds the whole bottom edge but reaches only to y = 10 on sides that rise to 60.
    // A count of 1 therefore also shows that sides merely crossed by the window are not picked.
    drag(at(-10, -10), at(110, 10));
    check(marked_segments() == 1, "the window picks the bottom segment");
    // Enter has to reach the view, so the focus is put there and the pending events are handled
    // before the key is pressed.
    view_->SetFocus();
    pump_pending();
    press_key(plat::VK_RETURN);
    check(wait_for_mode(Mode::Idle), "Enter ends the mode");
    std::fprintf(stderr, "undo list heads with: %s\n", last_step().c_str());
    check(last_step() == "Restrain segments in X,Y directions", "as one step, named");
    const int after = pixels(bottom, kRestraintRed);
    std::fprintf(stderr, "restraint pixels along the bottom: %d -> %d\n", before, after);
    check(before == 0 && after > 100, "the restraint symbols show along the bottom");
    check(pixels(top, kRestraintRed) == 0, "and only there");
}

void SupportsApp::pick_by_vertices_restarts() {
    std::fprintf(stderr, "-- Pick By Vertices\n");
    shell_script::command(*host_, QV_CMD_RESTRAIN_XY);
    check(wait_for_mode(Mode::RestrainBySegments), "Restrain X,Y again");
    // Pressed away from the first drag's start: a fast second press there
    // would be taken for a double click.
    drag(at(-16, -14), at(110, 10));
    check(marked_segments() == 1, "a segment picked");
    // The mode's pop-up: Done Selection, Pick by Segments, Pick By Vertices.
    move_mouse(screen_point(at(50, 30)));
    // The keys are lined up before the right click, because the menu that the click opens takes
    // them. Three Downs reach the third item and Enter chooses it.
    shell_script::keys_for_next_menu({plat::VK_DOWN, plat::VK_DOWN, plat::VK_DOWN, plat::VK_RETURN});
    click_right();
    check(wait_for_mode(Mode::RestrainByVertices), "Pick By Vertices from the pop-up starts the vertex pick");
    std::fprintf(stderr, "prompt: %s\n", prompt().c_str());
    // rfind() with position 0 tests the beginning alone, so the hints after this text may differ.
    check(prompt().rfind("Select boundary vertices to restrain in X,Y directions", 0) == 0, "with its prompt");
    // Both kinds of pick are looked at: segment marks on the entities and selected nodes on the
    // mesh.
    check(marked_segments() == 0 && !doc_->GetStageMesh()->HasSelectedNodes(), "without the segment picked before");
    press_key(plat::VK_ESCAPE);
    check(wait_for_mode(Mode::Idle), "Escape ends it");
}

void SupportsApp::seismic_arrow() {
    std::fprintf(stderr, "-- Seismic Loading\n");
    // The whole view is searched, so the check does not depend on where the arrow is drawn.
    const plat::Rect whole = shell_script::screen_rect(*view_);
    const int before = pixels(whole, kSeismicRed);
    int answered = 0;
    // The script has to be in place before the command opens the dialog. It counts its runs in a
    // local variable, so the wait below must end within this function.
    plat::set_wx_dialog_script([&answered](plat::WxDialogUser& user) {
        ++answered;
        user.type(CSeismicLoadingDialog::IDC_HORIZONTAL, "0.1");
        user.click(plat::IDOK);
    });
    shell_script::command(*host_, QV_CMD_SEISMIC_LOADING);
    check(pump_until([&] { return answered == 1; }, 3000), "Seismic Loading opens its dialog");
    check(last_step() == "Set seismic loading", "the coefficient is one step");
    const int after = pixels(whole, kSeismicRed);
    std::fprintf(stderr, "seismic arrow pixels: %d -> %d\n", before, after);
    check(before == 0 && after > 20, "the seismic arrow shows");
}

void SupportsApp::vertex_on_a_shared_segment() {
    std::fprintf(stderr, "-- a vertex on the shared segment\n");
    CPolyLine* external = boundary(*doc_, kTypeExternal);
    CPolyLine* pit = boundary(*doc_, kTypeExcavation);
    if (!external || !pit) return check(false, "the model has its two boundaries");
    const int external_vertices = external->get_vertex_count(), pit_vertices = pit->get_vertex_count();
    // The mesh goes with a boundary edit: its question first.
    int asked = 0;
    // Takes the place of the seismic script, which would otherwise answer this question as well.
    plat::set_wx_dialog_script([&asked](plat::WxDialogUser& user) {
        ++asked;
        user.click(plat::IDOK);
    });
    shell_script::command(*host_, QV_CMD_ADD_VERTICES);
    check(asked == 1 && wait_for_mode(Mode::AddVertices), "Add Vertices asks about the mesh, then starts");
    // The middle of the shared edge, which runs from x = 40 to x = 60, well away from the corners
    // already there.
    const plat::Point clicked = screen_point(at(50, 60));
    shell_script::click(clicked);
    pump_pending();
    // A click lands on a whole pixel, so the expected place is worked back from that pixel instead
    // of taken as x = 50. The width of one pixel in model units becomes the tolerance: with 140
    // units across 700 pixels it would be 0.2.
    const plat::Point client = view_->ScreenToClient(clicked);
    const DPoint where = view_->get_mapper()->device_to_world(client.x, client.y);
    const double pixel = std::abs(view_->get_mapper()->device_to_world(client.x + 1, client.y).x - where.x);
    press_key(plat::VK_ESCAPE);
    check(wait_for_mode(Mode::Idle), "Escape ends the mode");
    external = boundary(*doc_, kTypeExternal);
    pit = boundary(*doc_, kTypeExcavation);
    std::fprintf(stderr, "vertices: external %d -> %d, pit %d -> %d; undo list heads with: %s\n", external_vertices,
                 external ? external->get_vertex_count() : -1, pit_vertices, pit ? pit->get_vertex_count() : -1,
                 last_step().c_str());
    check(last_step() == "Add Vertex", "Escape records one Add Vertex step");
    check(external && pit && external->get_vertex_count() == external_vertices + 1 &&
              pit->get_vertex_count() == pit_vertices + 1,
          "the click put one vertex into both boundaries");
    // x comes from the click but y is the edge's own, since the new vertex belongs on the segment
    // even if the pixel lies slightly off it. Exactly one match in each line also rules out a
    // doubled vertex.
    const DPoint on_top{where.x, kY0 + 60};
    check(vertices_near(external, on_top, pixel) == 1 && vertices_near(pit, on_top, pixel) == 1,
          "where it was clicked, on the shared segment");
    view_->SetFocus();
    pump_pending();
    press_key('Z', plat::AccelEntry::FCONTROL);
    // The boundaries are looked up again in each round of the wait, so that no pointer from before
    // the undo is read.
    check(pump_until(
              [&] {
                  external = boundary(*doc_, kTypeExternal);
                  pit = boundary(*doc_, kTypeExcavation);
                  return external && pit && external->get_vertex_count() == external_vertices &&
                         pit->get_vertex_count() == pit_vertices;
              },
              3000),
          "Ctrl+Z takes the vertex out of both");
}

}  // namespace

int main(int argc, char** argv) {
    // MakeModel builds the document for "pit.fea"; the factory then makes the app that opens the
    // saved file.
    return shell_script::made_then_opened(argc, argv, "supports", scratch, model_file, "pit.fea", MakeModel,
                                          [](const plat::RegistryStore& store) {
                                              return std::make_unique<SupportsApp>(&store);
                                          });
}
