// Vantle2D models on the display, as main() composes the program: File Open
// of a sectioned .vnt file and File > Import Vantle2D of an older-format one
// each open the model in a window of its own, drawn and zoomed to, with its
// tunnel, external boundary and mesh, in one step.
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "app/product_resources.h"
#include "app/quarvel_doc.h"
#include "program/tests/display/shell_script.h"
#include "app/view/quarvel_view.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/entities/poly_line.h"
#include "framework/entities/view_mapper.h"
#include "model/meshes/stage_mesh.h"
#include "model/objects/settings/model_kinds.h"
#include "platform/testing/display_checks.h"

namespace fs = std::filesystem;

namespace {

using plat::fake::check;
using namespace plat::wx;

// Handed to run_scripted in main() and to the app's base class, so both work on the same path. The
// factory lambda captures nothing and reaches it as a global.
fs::path scratch;

class VantleImportApp : public shell_script::RecordedApp {
public:
    explicit VantleImportApp(const plat::RegistryStore* store) : RecordedApp(store, scratch) { set_command_line({}); }

private:
    void play() override;
    // The file opened by the command; the model's view, or null.
    CQuarvelView* open_model(unsigned command, const fs::path& path, GKT_ViewCAD* old);
    void check_model(CQuarvelView& view, const DPoint& tunnel_edge, const char* what);

    // The search stops at the first entity with the type code. If that entity is not a CPolyLine
    // the cast gives null, the same answer as for no match.
    static CPolyLine* first_of(CQuarvelDoc& doc, int type) {
        for (CEntity* e : doc.get_entity_manager().entities())
            if (e->get_type_code() == type) return dynamic_cast<CPolyLine*>(e);
        return nullptr;
    }
    // world_to_device gives client coordinates; ClientToScreen moves them to the screen, where
    // screen_rect and ink also measure.
    static plat::Point screen_point(CQuarvelView& view, const DPoint& world) {
        return view.ClientToScreen(view.get_mapper()->world_to_device(world));
    }
    // Counts in a box of 7 by 7 pixels round the point, right and bottom edges excluded: x = 100
    // covers 97 to 103. The margin allows for rounding and thin lines.
    static int ink_at(CQuarvelView& view, const DPoint& world) {
        const plat::Point p = screen_point(view, world);
        return shell_script::ink({p.x - 3, p.y - 3, p.x + 4, p.y + 4});
    }
};

// The file answer is queued before the command, because the dialog asks for it while the command
// runs. The result is null when no new view comes or when it is not a CQuarvelView.
CQuarvelView* VantleImportApp::open_model(unsigned command, const fs::path& path, GKT_ViewCAD* old) {
    dialogs_.answer_files({path});
    shell_script::command(*host_, command);
    return dynamic_cast<CQuarvelView*>(wait_for_new_view(old));
}

// tunnel_edge is a world point on the tunnel's outline in the fixture, so it has to change along
// with the fixture file.
void VantleImportApp::check_model(CQuarvelView& view, const DPoint& tunnel_edge, const char* what) {
    auto* doc = dynamic_cast<CQuarvelDoc*>(view.GetDocument());
    CPolyLine* external = doc ? first_of(*doc, kTypeExternal) : nullptr;
    std::fprintf(stderr, "%s\n", what);
    check(doc && first_of(*doc, kTypeExcavation) && external, "its tunnel and external boundary are in");
    // A non-null boundary also proves doc non-null, which the lines below rely on.
    if (!external) return;
    check(doc->GetStageMesh() != nullptr, "the model is meshed");
    check(doc->get_undo_manager().entry_count() == 1, "as the window's first step");
    // The box grows from vertex 0, so the vertices (0, 0), (40, 0) and (40, 30) give low (0, 0)
    // and high (40, 30).
    DPoint low = external->get_vertex_point(0), high = low;
    for (int i = 0; i < external->get_vertex_count(); ++i) {
        const DPoint p = external->get_vertex_point(i);
        low = {std::min(low.x, p.x), std::min(low.y, p.y)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y)};
    }
    // The zoom comes after the import, posted.
    const plat::Rect area = shell_script::screen_rect(view);
    // Both corners are mapped afresh at each call, as the zoom changes the mapper. Screen y grows
    // downwards, so low becomes the bottom left corner, a, and high the top right, b. Filling half
    // of one direction is enough, since a long, flat model leaves the other mostly empty.
    const auto zoomed = [&] {
        const plat::Point a = screen_point(view, low), b = screen_point(view, high);
        const bool inside = a.x >= area.left && b.x <= area.right && b.y >= area.top && a.y <= area.bottom;
        const bool fills = b.x - a.x > area.width() / 2 || a.y - b.y > area.height() / 2;
        return inside && fills;
    };
    pump_until(zoomed, 3000);
    check(zoomed(), "the view zooms to the whole model");
    // The mapper can change before the window repaints, so the ink is polled too.
    pump_until([&] { return ink_at(view, tunnel_edge) > 0; }, 3000);
    check(ink_at(view, tunnel_edge) > 0, "the tunnel is drawn");
    check(ink_at(view, external->get_vertex_point(0)) > 0, "and the external boundary");
}

void VantleImportApp::play() {
    GKT_ViewCAD* start = wait_for_new_view(nullptr);
    check(start != nullptr, "a new model shows");
    if (!start) return close_all();

    std::fprintf(stderr, "-- File Open of a sectioned file\n");
    CQuarvelView* opened = open_model(plat::ID_FILE_OPEN, fs::path(VANTLE_FIXTURES) / "vantle_sectioned.vnt", start);
    for (const auto& b : boxes_.boxes()) std::fprintf(stderr, "message: %s\n", b.text.c_str());
    check(boxes_.boxes().empty(), "the open says nothing");
    check(opened != nullptr, "the model opens in a window");
    if (opened) check_model(*opened, {5, 0}, "the sectioned file");

    std::fprintf(stderr, "-- Import Vantle2D of an older-format file\n");
    const plat::wx::MenuItemState item = open_menu_item(*host_, QV_CMD_IMPORT_VANTLE2D);
    close_menu(*host_);
    std::fprintf(stderr, "menu item: %s %s\n", item.label.c_str(), item.enabled ? "enabled" : "greyed");
    check(item.found && item.enabled, "Import Vantle2D is offered");
    // If the first file did not open, the start view serves as the old one and the import is still
    // tried.
    CQuarvelView* imported =
        open_model(QV_CMD_IMPORT_VANTLE2D, fs::path(VANTLE_FIXTURES) / "vantle_old.vnt", opened ? opened : start);
    for (const auto& b : boxes_.boxes()) std::fprintf(stderr, "message: %s\n", b.text.c_str());
    // play() does not empty the list between the two halves, so a message from the open fails this
    // check as well.
    check(boxes_.boxes().empty(), "the import says nothing");
    check(imported != nullptr, "the imported model opens in a window");
    if (imported) check_model(*imported, {50, 0}, "the older-format file");
    close_all();
}

}  // namespace

int main(int, char** argv) {
    return shell_script::run_scripted(argv[0], "Vantle2D import", scratch, 120, [](const plat::RegistryStore& store) {
        return std::make_unique<VantleImportApp>(&store);
    });
}
