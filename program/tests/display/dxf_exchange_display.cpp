// The DXF exchange on the display, as main() composes the program: Import
// DXF with the DXF Options rows clicked and the file chosen draws the
// file's external boundary and tunnel, zooms to them and records one step;
// Ctrl+Z takes them away and Ctrl+Y brings them back; Export DXF writes
// them to a file that ezdxf, the CAD scripts' DXF library, reads.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/product_resources.h"
#include "app/quarvel_doc.h"
#include "program/tests/display/shell_script.h"
#include "app/view/quarvel_view.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/entities/view_mapper.h"
#include "model/objects/settings/model_kinds.h"
#include "platform/testing/display_checks.h"
#include "ui/analysis/dxf_options_dialog.h"

namespace fs = std::filesystem;

namespace {

using plat::fake::check;
using namespace plat::wx;

// The constructor hands this folder to RecordedApp, and the import and export steps put their
// files in it.
fs::path scratch;

// kDrawing spells out the same offset as text, so the two must change together. For example,
// at(50, 30) is (500050, 4500030), the centre of the file's circle.
constexpr double kX0 = 500000.0, kY0 = 4500000.0;
DPoint at(double x, double y) { return {kX0 + x, kY0 + y}; }

// An external box of 100 by 60 and a round tunnel of radius 5 at (50, 30).
constexpr char kDrawing[] =
    "  0\nSECTION\n  2\nENTITIES\n"
    "  0\nLWPOLYLINE\n  8\nEXTERNAL\n 90\n4\n 70\n1\n"
    " 10\n500000\n 20\n4500000\n 10\n500100\n 20\n4500000\n 10\n500100\n 20\n4500060\n 10\n500000\n 20\n4500060\n"
    "  0\nCIRCLE\n  8\nEXCAVATIONS\n 10\n500050\n 20\n4500030\n 40\n5\n"
    "  0\nENDSEC\n  0\nEOF\n";

class DxfExchangeApp : public shell_script::RecordedApp {
public:
    explicit DxfExchangeApp(const plat::RegistryStore* store) : RecordedApp(store, scratch) { set_command_line({}); }

private:
    void play() override;
    void import_drawing();
    void undo_and_redo();
    void export_drawing();

    // Walks the entity list afresh on each call, so it can serve as the condition of a pump_until.
    int count(int type) const {
        int n = 0;
        for (const CEntity* e : doc_->get_entity_manager().entities()) n += e->get_type_code() == type ? 1 : 0;
        return n;
    }
    // Goes from model to view to screen through the mapper's current state, so a point taken
    // before a zoom is stale after it.
    plat::Point screen_point(const DPoint& world) const {
        return view_->ClientToScreen(view_->get_mapper()->world_to_device(world));
    }
    // Ink in a small box about the model point.
    int ink_at(const DPoint& world) const {
        // The few pixels of margin absorb rounding in the mapping, so a thin line passing next to
        // the exact pixel still counts.
        const plat::Point p = screen_point(world);
        return shell_script::ink({p.x - 3, p.y - 3, p.x + 4, p.y + 4});
    }
    // Entries count from 0 with the newest at the end; an empty history gives an empty name
    // instead of reading entry -1.
    std::string last_step() const {
        const int n = doc_->get_undo_manager().entry_count();
        return n ? doc_->get_undo_manager().entry(n - 1).action_name : "";
    }

    // Both pointers stay null until play() finds the first view, and the steps use them without
    // checking.
    CQuarvelView* view_ = nullptr;
    CQuarvelDoc* doc_ = nullptr;
};

void DxfExchangeApp::import_drawing() {
    std::fprintf(stderr, "-- import DXF\n");
    const fs::path drawing = scratch / "tunnel.dxf";
    // The temporary stream closes at the end of this statement, so the whole drawing is on disk
    // before the import reads it.
    std::ofstream(drawing) << kDrawing;
    const plat::wx::MenuItemState item = open_menu_item(*host_, QV_CMD_IMPORT_DXF);
    close_menu(*host_);
    std::fprintf(stderr, "menu item: %s %s\n", item.label.c_str(), item.enabled ? "enabled" : "greyed");
    check(item.found && item.enabled, "Import DXF is offered");
    int shown = 0, warned = 0;
    // Set before the command that opens the dialog. The script holds the counters by reference,
    // and the checks below use them to prove that each dialog came up exactly once.
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        ++shown;
        check(user.widget_text(plat::IDOK) == "Import", "the DXF Options dialog imports");
        // The rows of Excavations and External Boundary clicked on their texts.
        const plat::Rect list = shell_script::client_on_screen(user, user.widget_rect(CDXFOptionsDialog::IDC_KINDS));
        // The enumerators double as row positions in a list taken to have rows 16 pixels high: row
        // 2 would be clicked at 2 * 16 + 8 = 40 below the top, its middle. Reordering or scrolling
        // the list would make the clicks hit other rows.
        for (const int row : {CDXFOptionsDialog::kExcavations, CDXFOptionsDialog::kExternal}) {
            shell_script::click({list.left + 60, list.top + row * 16 + 8});
            pump_pending();
        }
        // Then the warning that the box's coordinates are far larger than it.
        plat::set_wx_dialog_script([&](plat::WxDialogUser& warning) {
            // This script has to be in place before the click on Import below, since that click is
            // what leads to the warning.
            ++warned;
            warning.click(plat::IDOK);
        });
        user.click(plat::IDOK);
    });
    dialogs_.answer_files({drawing});
    // Taken before the command, so that the later check measures only what the import added to the
    // history.
    const int steps = doc_->get_undo_manager().entry_count();
    shell_script::command(*host_, QV_CMD_IMPORT_DXF);
    pump_until([&] { return count(kTypeExcavation) == 1; }, 3000);
    for (const auto& b : boxes_.boxes()) std::fprintf(stderr, "message: %s\n", b.text.c_str());
    check(shown == 1, "the DXF Options dialog showed");
    check(warned == 1, "the large coordinates are warned of");
    check(boxes_.boxes().empty(), "the import says nothing");
    check(count(kTypeExternal) == 1 && count(kTypeExcavation) == 1, "the file's external boundary and tunnel are in");
    check(doc_->get_undo_manager().entry_count() == steps + 1 && last_step() == "Imported DXF file",
          "as one step, \"Imported DXF file\"");
    // The view zoomed to them: the box fills most of its width.
    const plat::Rect area = shell_script::screen_rect(*view_);
    // Model y grows upwards and screen y downwards, so low, the box's bottom left corner, has the
    // larger screen y of the two.
    const plat::Point low = screen_point(at(0, 0)), high = screen_point(at(100, 60));
    std::fprintf(stderr, "the box spans %d of %d pixels across\n", high.x - low.x, area.width());
    check(low.x >= area.left && high.x <= area.right && high.y >= area.top && low.y <= area.bottom,
          "the view shows all of the model");
    check(high.x - low.x > area.width() / 2, "zoomed to it");
    // The tunnel is probed on its outline: centre x 50 less radius 5 gives 45, at the centre's
    // height of 30. That point is also well away from the box's edges, so ink there can't come
    // from the boundary.
    pump_until([&] { return ink_at(at(45, 30)) > 0 && ink_at(at(0, 60)) > 0; }, 3000);
    check(ink_at(at(45, 30)) > 0, "the tunnel is drawn");
    check(ink_at(at(100, 0)) > 0 && ink_at(at(0, 60)) > 0, "and the box's corners");
}

void DxfExchangeApp::undo_and_redo() {
    std::fprintf(stderr, "-- undo and redo\n");
    // The shortcuts are real key presses, so the view needs the focus before they are sent.
    view_->SetFocus();
    pump_pending();
    press_key('Z', plat::AccelEntry::FCONTROL);
    pump_until([&] { return count(kTypeExcavation) == 0; }, 3000);
    check(count(kTypeExternal) == 0 && count(kTypeExcavation) == 0, "Ctrl+Z takes the import away");
    // The entities can be gone before the view has repainted, so the screen gets a wait of its
    // own.
    pump_until([&] { return ink_at(at(45, 30)) == 0; }, 3000);
    check(ink_at(at(45, 30)) == 0, "from the screen too");
    press_key('Y', plat::AccelEntry::FCONTROL);
    pump_until([&] { return count(kTypeExcavation) == 1; }, 3000);
    check(count(kTypeExternal) == 1 && count(kTypeExcavation) == 1, "Ctrl+Y brings it back");
}

void DxfExchangeApp::export_drawing() {
    std::fprintf(stderr, "-- export DXF\n");
    check(open_menu_item(*host_, QV_CMD_EXPORT_DXF).enabled, "Export DXF is offered");
    close_menu(*host_);
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        check(user.widget_text(plat::IDOK) == "Export", "the DXF Options dialog exports");
        user.click(plat::IDOK);
    });
    const fs::path written = scratch / "exported.dxf";
    dialogs_.answer_files({written});
    shell_script::command(*host_, QV_CMD_EXPORT_DXF);
    // Checked without a wait, so the export has to be finished by the time the command returns.
    check(fs::exists(written), "the file is written");
    const fs::path report = scratch / "ezdxf.txt";
    // With -c, sys.argv[0] is "-c" itself, so the drawing is argv[1] and the report argv[2].
    // Sorting the layers makes the result independent of the order of entities in the file.
    const std::string script =
        "import sys, ezdxf\n"
        "doc = ezdxf.readfile(sys.argv[1])\n"
        "auditor = doc.audit()\n"
        "layers = sorted(e.dxf.layer for e in doc.modelspace())\n"
        "open(sys.argv[2], 'w').write('%d %s' % (len(auditor.errors), ' '.join(layers)))\n";
    const int code = shell_script::run_program("/usr/bin/python3", {"-c", script, written.string(), report.string()});
    std::string read;
    // If the script failed before writing its report, the line stays empty and the check below
    // fails. The expected text means no audit errors and exactly two entities, as a third would
    // add its layer name.
    std::getline(std::ifstream(report), read);
    std::fprintf(stderr, "ezdxf reads: %s\n", read.c_str());
    check(code == 0 && read == "0 EXCAVATIONS EXTERNAL", "ezdxf reads the tunnel and the box without errors");
}

// The steps build on each other: the undo step needs the import, and ends with a redo so that the
// export has a tunnel and a box to write.
void DxfExchangeApp::play() {
    GKT_ViewCAD* view = wait_for_new_view(nullptr);
    view_ = dynamic_cast<CQuarvelView*>(view);
    doc_ = view_ ? dynamic_cast<CQuarvelDoc*>(view_->GetDocument()) : nullptr;
    check(doc_ != nullptr, "a new model shows");
    if (!doc_) return close_all();
    import_drawing();
    undo_and_redo();
    export_drawing();
    close_all();
}

}  // namespace

int main(int, char** argv) {
    return shell_script::run_scripted(argv[0], "DXF exchange", scratch, 90, [](const plat::RegistryStore& store) {
        return std::make_unique<DxfExchangeApp>(&store);
    });
}
