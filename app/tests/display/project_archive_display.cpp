// A meshed model kept as a compressed project, as main() composes the
// program: opened from the command line, saved through Save As with the
// dialog answered as a ".fez", closed, opened again through File Open and
// shown again with its mesh; the commands whose services are not there
// yet are greyed in the menus.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/product_app.h"
#include "app/product_resources.h"
#include "app/quarvel_doc.h"
#include "app/tests/display/shell_script.h"
#include "framework/cad/view/view_cad.h"
#include "framework/entities/view_mapper.h"
#include "mesh/model/stage_mesh.h"
#include "plat/docview.h"
#include "platform/src/wx/wx_frame_testing.h"
#include "platform/testing/display_checks.h"

namespace fs = std::filesystem;

namespace {

using plat::fake::check;
using namespace plat::wx;

fs::path scratch;
fs::path model_file;

constexpr double kX0 = 500000.0, kY0 = 4500000.0;
DPoint at(double x, double y) { return {kX0 + x, kY0 + y}; }

void MakeMeshedModel(CQuarvelDoc& doc) { shell_script::MakeMeshedRegions(doc, at(0, 0)); }

class ProjectArchiveApp : public shell_script::RecordedApp {
public:
    explicit ProjectArchiveApp(const plat::RegistryStore* store) : RecordedApp(store, scratch) {
        set_command_line({model_file.string()});
    }

private:
    void play() override;
    // The pixels of a box inside the lower region, clear of the boundaries,
    // that differ from the region's fill: the mesh's lines.
    static int mesh_pixels(GKT_ViewCAD& view) {
        const auto screen = [&](const DPoint& w) { return view.ClientToScreen(view.get_mapper()->world_to_device(w)); };
        const plat::Point a = screen(at(38, 24)), b = screen(at(62, 6)), fill_at = screen(at(45, 15));
        const plat::Colour fill = shell_script::settled_screen({fill_at.x, fill_at.y, fill_at.x + 1, fill_at.y + 1}).pixel(0, 0);
        const plat::Image shown =
            shell_script::settled_screen({std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)});
        int n = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) n += shown.pixel(x, y) != fill;
        return n;
    }
};

void ProjectArchiveApp::play() {
    GKT_ViewCAD* view = wait_for_new_view(nullptr);
    auto* doc = view ? dynamic_cast<CQuarvelDoc*>(view->GetDocument()) : nullptr;
    check(doc != nullptr && doc->GetStageMesh() != nullptr, "the meshed model opened from the command line shows");
    if (!doc) return close_all();
    move_mouse(view->ClientToScreen({5, 5}));
    const int mesh_before = mesh_pixels(*view);
    std::fprintf(stderr, "mesh pixels as opened: %d\n", mesh_before);
    check(mesh_before > 20, "with its mesh drawn");

    for (const unsigned id : {QV_CMD_SEND_MAIL, QV_CMD_UNIT_SYSTEM_SUMMARY, QV_CMD_IMPORT_PROPERTIES,
                              QV_CMD_IMPORT_KESSA, QV_CMD_IMPORT_VANTLE2D}) {
        const MenuItemState item = open_menu_item(*host_, id);
        check(item.found && !item.enabled, "a command whose service is not there yet is greyed");
    }

    const fs::path archive = scratch / "meshed model.fez";
    dialogs_.answer_files({archive});
    shell_script::command(*host_, plat::ID_FILE_SAVE_AS);
    pump_until([&] { return fs::exists(archive); }, 3000);
    check(!dialogs_.file_requests().empty() &&
              dialogs_.file_requests().back().filter ==
                  "Quarvel Files (*.fea)|*.fea|Compressed Quarvel Files (*.fez)|*.fez||",
          "Save As of a model file offers the model file first");
    std::ifstream in(archive, std::ios::binary);
    const std::string head(std::istreambuf_iterator<char>(in), {});
    check(head.rfind("PK\x03\x04", 0) == 0, "the project is saved as an archive");
    check(doc->GetPathName() == archive && !doc->IsModified(), "under the chosen name, saved");

    shell_script::command(*host_, plat::ID_FILE_CLOSE);
    pump_until([&] { return shell_script::DocumentCount(*this) == 0; }, 2000);
    check(shell_script::DocumentCount(*this) == 0 && boxes_.boxes().empty(), "the saved model closes without a question");

    dialogs_.answer_files({archive});
    shell_script::command(*host_, plat::ID_FILE_OPEN);
    GKT_ViewCAD* again = wait_for_new_view(nullptr);
    auto* reopened = again ? dynamic_cast<CQuarvelDoc*>(again->GetDocument()) : nullptr;
    check(reopened != nullptr && reopened->GetPathName() == archive && !reopened->IsModified(),
          "File Open opens the archive");
    check(reopened != nullptr && reopened->GetStageMesh() != nullptr &&
              reopened->GetStageMesh()->GetElementCount() == 60,
          "with its mesh");
    if (again) {
        move_mouse(again->ClientToScreen({5, 5}));
        int mesh_after = 0;
        pump_until([&] { return (mesh_after = mesh_pixels(*again)) > 20; }, 2000);
        std::fprintf(stderr, "mesh pixels reopened: %d\n", mesh_after);
        check(mesh_after > 20, "and shows the mesh again");
    }
    close_all();
}

}  // namespace

int main(int argc, char** argv) {
    return shell_script::made_then_opened(argc, argv, "project archive", scratch, model_file, "meshed model.fea",
                                          MakeMeshedModel, [](const plat::RegistryStore& store) {
                                              return std::make_unique<ProjectArchiveApp>(&store);
                                          });
}
