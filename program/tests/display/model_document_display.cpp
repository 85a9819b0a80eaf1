// A meshed model on the display, as main() composes the program: opened from
// the command line it shows its boundaries and its mesh; a line drawn with
// the line tool shows, Ctrl+Z takes it away and Ctrl+Y brings it back, the
// mesh drawn all along; File Close asks whether to save the changed model
// and, answered No, closes it and leaves its file as it was.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/product_app.h"
#include "app/quarvel_doc.h"
#include "program/tests/display/shell_script.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/cad/view/framework_ids.h"
#include "framework/cad/view/view_cad.h"
#include "framework/entities/view_mapper.h"
#include "model/meshes/material_mesh.h"
#include "model/meshes/stage_mesh.h"
#include "plat/docview.h"
#include "plat/types.h"
#include "platform/testing/display_checks.h"

namespace fs = std::filesystem;

namespace {

using plat::fake::check;
using namespace plat::wx;

fs::path scratch;
fs::path model_file;

// Where the model sits: real-world coordinates.
constexpr double kX0 = 500000.0, kY0 = 4500000.0;
DPoint at(double x, double y) { return {kX0 + x, kY0 + y}; }

std::string file_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void MakeMeshedModel(CQuarvelDoc& doc) { shell_script::MakeMeshedRegions(doc, at(0, 0)); }

// What a box of the screen holds beside its plain colours (the view's
// background, a region's fill): how many pixels, and how many of its rows
// and columns they reach. A line across the box reaches all of one or the
// other.
struct Ink {
    int pixels = 0, rows = 0, columns = 0;
};

Ink ink_in(const plat::Image& shown, const std::vector<plat::Colour>& plain) {
    Ink ink;
    std::vector<bool> column(std::size_t(shown.width()), false);
    for (int y = 0; y < shown.height(); ++y) {
        bool row = false;
        for (int x = 0; x < shown.width(); ++x)
            if (std::find(plain.begin(), plain.end(), shown.pixel(x, y)) == plain.end()) {
                ++ink.pixels;
                row = true;
                column[std::size_t(x)] = true;
            }
        ink.rows += row;
    }
    for (const bool c : column) ink.columns += c;
    return ink;
}

class ModelDocumentApp : public shell_script::RecordedApp {
public:
    explicit ModelDocumentApp(const plat::RegistryStore* store) : RecordedApp(store, scratch) {
        set_command_line({model_file.string()});
    }

private:
    void play() override;
    static plat::Point screen_point(GKT_ViewCAD& view, const DPoint& world) {
        return view.ClientToScreen(view.get_mapper()->world_to_device(world));
    }
    // The screen box around the model point, half_x by half_y metres each side.
    static plat::Rect box(GKT_ViewCAD& view, DPoint centre, double half_x, double half_y) {
        const plat::Point a = screen_point(view, {centre.x - half_x, centre.y + half_y});
        const plat::Point b = screen_point(view, {centre.x + half_x, centre.y - half_y});
        return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    }
    static plat::Colour colour_at(GKT_ViewCAD& view, const DPoint& world) {
        const plat::Point p = screen_point(view, world);
        return shell_script::settled_screen({p.x, p.y, p.x + 1, p.y + 1}).pixel(0, 0);
    }
};

void ModelDocumentApp::play() {
    GKT_ViewCAD* view = wait_for_new_view(nullptr);
    check(view != nullptr, "the model opened from the command line shows");
    auto* doc = view ? dynamic_cast<CQuarvelDoc*>(view->GetDocument()) : nullptr;
    check(doc != nullptr && doc->GetStageMesh() != nullptr, "with its mesh");
    if (!doc) return close_all();
    const std::string saved = file_bytes(model_file);
    move_mouse(view->ClientToScreen({5, 5}));
    // The model with a margin round it (the opened view fits it closely),
    // set again until the window's layout leaves it as it is.
    pump_until(
        [&] {
            shell_script::show_world(*view, kX0 - 40, kY0 + 80, 180, 110);
            pump_pending();
            return view->get_mapper()->get_world_size().x == 180.0;
        },
        5000);

    // The background beside the model, and the lower region's fill in the
    // middle of an element, once the view shows the window set (the mesh's
    // lines where the mapper puts them).
    std::vector<plat::Colour> plain;
    pump_until(
        [&] {
            plain = {colour_at(*view, at(-20, -5)), colour_at(*view, at(45, 15))};
            const plat::Rect inside = box(*view, at(50, 15), 12, 9);
            const Ink mesh = ink_in(shell_script::settled_screen(inside), plain);
            return plain[0] != plain[1] && mesh.rows == inside.height() && mesh.columns == inside.width();
        },
        5000);
    std::fprintf(stderr, "background %06x, region fill %06x\n", plain[0], plain[1]);
    check(plain[0] != plain[1], "the regions are filled");

    // The boundaries: the external one along the bottom, the material one
    // between the regions, each across a box between two upright sides of
    // the mesh.
    for (const double y : {0.0, 30.0}) {
        plat::Rect across;
        Ink ink;
        pump_until(
            [&] {
                across = box(*view, at(45, y), 4, 3);
                ink = ink_in(shell_script::settled_screen(across), plain);
                return ink.columns == across.width() && ink.rows < across.height() / 3;
            },
            3000);
        std::fprintf(stderr, "boundary at %g m: %d pixels in %d of %d columns, %d of %d rows\n", y, ink.pixels,
                     ink.columns, across.width(), ink.rows, across.height());
        check(ink.columns == across.width() && ink.rows < across.height() / 3,
              "the boundary is drawn along the model");
    }
    // The mesh's squares of 10 m: three of their upright sides and two of
    // their level ones cross this box inside the lower region, clear of
    // every boundary.
    const plat::Rect inside = box(*view, at(50, 15), 12, 9);
    const plat::Image mesh_opened = shell_script::settled_screen(inside);
    const Ink mesh = ink_in(mesh_opened, plain);
    std::fprintf(stderr, "mesh: %d pixels in %d of %d rows, %d of %d columns\n", mesh.pixels, mesh.rows,
                 inside.height(), mesh.columns, inside.width());
    check(mesh.rows == inside.height() && mesh.columns == inside.width(), "the mesh's lines cross the region");
    check(mesh.pixels < inside.width() * inside.height() / 4, "as lines over the region's fill");
    const auto mesh_as_opened = [&] { return shell_script::settled_screen(inside).same_pixels(mesh_opened); };

    // A line beside the model, with the line tool.
    GKT_EntityManager& entities = doc->get_entity_manager();
    const int before = entities.get_entity_count();
    const plat::Rect around = box(*view, at(-25, 69), 3, 3);
    const plat::Image clear = shell_script::settled_screen(around);
    shell_script::command(*host_, GKT_CMD_TOOL_LINE);
    shell_script::click(screen_point(*view, at(-40, 64)));
    shell_script::click(screen_point(*view, at(-10, 74)));
    check(pump_until([&] { return entities.get_entity_count() == before + 1; }, 2000), "two clicks make a line");
    press_key(plat::VK_ESCAPE);
    move_mouse(view->ClientToScreen({5, 5}));
    // The pixels around the line's middle that differ from before it.
    const auto changed = [&] {
        const plat::Image now = shell_script::settled_screen(around);
        int n = 0;
        for (int y = 0; y < now.height(); ++y)
            for (int x = 0; x < now.width(); ++x) n += now.pixel(x, y) != clear.pixel(x, y);
        return n;
    };
    int drawn = 0;
    pump_until([&] { return (drawn = changed()) > 10; }, 2000);
    std::fprintf(stderr, "pixels changed around the line's middle: %d of %d\n", drawn, around.width() * around.height());
    check(drawn > 10, "the line shows");
    check(mesh_as_opened(), "and the mesh as before");

    view->SetFocus();
    pump_pending();
    press_key('Z', plat::AccelEntry::FCONTROL);
    check(pump_until([&] { return entities.get_entity_count() == before; }, 2000), "Ctrl+Z removes the line");
    pump_until([&] { return changed() == 0; }, 2000);
    check(changed() == 0, "from the screen");
    check(doc->GetStageMesh() != nullptr && mesh_as_opened(), "and the mesh stays, drawn as before");

    press_key('Y', plat::AccelEntry::FCONTROL);
    check(pump_until([&] { return entities.get_entity_count() == before + 1; }, 2000), "Ctrl+Y brings the line back");
    pump_until([&] { return changed() > 10; }, 2000);
    check(changed() > 10, "to the screen");
    check(doc->GetStageMesh() != nullptr && mesh_as_opened(), "and the mesh stays, drawn as before");

    // Closing the changed model asks first; No closes it unsaved.
    check(doc->IsModified(), "the redone line leaves the model changed");
    boxes_.clear();
    boxes_.answer_next(plat::IDNO);
    shell_script::command(*host_, plat::ID_FILE_CLOSE);
    pump_until([&] { return shell_script::DocumentCount(*this) == 0; }, 2000);
    for (const auto& b : boxes_.boxes()) std::fprintf(stderr, "asked: %s\n", b.text.c_str());
    check(boxes_.boxes().size() == 1 &&
              boxes_.boxes()[0].text == "Save changes to " + model_file.filename().string() + "?",
          "File Close asks whether to save the model, by its file's name");
    check(!boxes_.boxes().empty() && (boxes_.boxes()[0].flags & 0xF) == plat::MB_YESNOCANCEL,
          "with Yes, No and Cancel");
    check(shell_script::DocumentCount(*this) == 0, "No closes the model");
    check(file_bytes(model_file) == saved, "and leaves its file as it was");
    close_all();
}

}  // namespace

int main(int argc, char** argv) {
    return shell_script::made_then_opened(argc, argv, "model document", scratch, model_file, "meshed model.fea",
                                          MakeMeshedModel, [](const plat::RegistryStore& store) {
                                              return std::make_unique<ModelDocumentApp>(&store);
                                          });
}
