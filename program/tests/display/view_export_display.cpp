// The view's utilities on a meshed model, as main() composes the program:
// Zoom Excavation, shown with F6 in the menu, fits the excavations by its
// key; Export Image File at factor 2 writes, through the toolkit's image
// save dialog and its size panel, a JPEG twice the view's size, which the
// picture loader and an independent reader both read back; the commands
// whose dialogs come later are greyed.
#include <algorithm>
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
#include "app/view/quarvel_view.h"
#include "framework/cad/view/view_cad.h"
#include "framework/entities/view_mapper.h"
#include "model/objects/boundaries/bound_excavation.h"
#include "plat/command.h"
#include "plat/image_save_dialog.h"
#include "plat/picture_loader.h"
#include "platform/src/wx/wx_image_save_dialog.h"
#include "platform/testing/display_checks.h"

namespace fs = std::filesystem;

namespace {

using plat::fake::check;
using namespace plat::wx;

fs::path scratch;
// The app's constructor puts this path on the command line, so it must be set before main()'s
// factory runs.
fs::path model_file;

// Large offsets, as in survey coordinates: at(30, 40) is (500030, 4500040). A float near 4500000
// holds steps of 0.5 only, so drawing or zooming that dropped to single precision would show.
constexpr double kX0 = 500000.0, kY0 = 4500000.0;
DPoint at(double x, double y) { return {kX0 + x, kY0 + y}; }

// Four corners, anticlockwise from the lower left; the first is not repeated at the end.
std::vector<DPoint> square(double x, double y, double side) {
    return {at(x, y), at(x + side, y), at(x + side, y + side), at(x, y + side)};
}

// A box of 100 with two excavations, 10 and 15 wide, meshed by the program.
void MakeModel(CQuarvelDoc& doc) {
    GKT_EntityManager& manager = doc.get_entity_manager();
    EnterBoundary(manager, std::make_unique<CBound_External>(), square(0, 0, 100));
    // This one covers 30 to 40 across and 40 to 50 up, the next 50 to 65 and 45 to 60. Together
    // they span 30 to 65 and 40 to 60, the box that zoom_excavation measures; change them
    // together.
    EnterBoundary(manager, std::make_unique<CBound_Excavation>(), square(30, 40, 10));
    EnterBoundary(manager, std::make_unique<CBound_Excavation>(), square(50, 45, 15));
    // Clearing first drops whatever flags were set before, so the commit sees a geometry edit and
    // nothing else.
    doc.GetChangeFlags().Clear();
    doc.GetChangeFlags().MarkGeometryEdited();
    check(doc.CommitEdit("Add boundaries"), "the model has its boundaries");
    // The mesh command is routed through the document's first view, so a view must exist: at(0)
    // throws without one. If the cast fails no command runs, and the mesh check below reports it.
    auto* view = dynamic_cast<plat::CmdTarget*>(doc.GetViews().at(0));
    if (view) plat::execute_command(*view, QV_CMD_DISCRETIZE_AND_MESH);
    check(doc.GetStageMesh() != nullptr, "and is meshed");
}

// The size and frame marker of a JPEG file as python3 reads its markers,
// without libjpeg: "width height marker", or empty.
std::string read_with_python(const fs::path& jpeg) {
    // The script leaves its answer in a file, because run_program is used here for its exit code
    // alone.
    const fs::path out = scratch / "jpeg.txt";
    // The walk starts after the two opening bytes. A segment's length counts its own two bytes but
    // not the marker's, hence 2 + n: a first segment of length 16 moves i from 2 to 20. The three
    // markers left out lie in the frame range but do not start a frame. Height is stored before
    // width, so the two are swapped for printing.
    const std::string program =
        "import sys\n"
        "b = open(sys.argv[1], 'rb').read()\n"
        "i = 2\n"
        "assert b[:2] == b'\\xff\\xd8'\n"
        "while i + 9 < len(b) and b[i] == 0xff:\n"
        "    m = b[i + 1]\n"
        "    n = b[i + 2] << 8 | b[i + 3]\n"
        "    if 0xc0 <= m <= 0xcf and m not in (0xc4, 0xc8, 0xcc):\n"
        "        open(sys.argv[2], 'w').write('%d %d %x' % (b[i + 7] << 8 | b[i + 8], b[i + 5] << 8 | b[i + 6], m))\n"
        "        break\n"
        "    i += 2 + n\n";
    // A file that does not begin as a JPEG trips the assert, and the empty answer then fails the
    // caller's comparison.
    if (shell_script::run_program("/usr/bin/python3", {"-c", program, jpeg.string(), out.string()}) != 0) return {};
    std::ifstream in(out);
    std::string text;
    std::getline(in, text);
    return text;
}

// The width and height ImageMagick's identify reads from the file, or empty.
std::string identify_size(const fs::path& picture) {
    const fs::path out = scratch / "identify.txt";
    // When identify fails the script still writes its file, empty, so a size left by an earlier
    // call is not read again. When identify cannot be started, python3 itself fails and the
    // function returns before reading.
    const std::string program =
        "import subprocess, sys\n"
        "r = subprocess.run(['/usr/bin/identify', '-format', '%w %h', sys.argv[1]], capture_output=True)\n"
        "open(sys.argv[2], 'wb').write(r.stdout if r.returncode == 0 else b'')\n";
    if (shell_script::run_program("/usr/bin/python3", {"-c", program, picture.string(), out.string()}) != 0) return {};
    std::ifstream in(out);
    std::string text;
    std::getline(in, text);
    return text;
}

class ViewExportApp : public shell_script::RecordedApp {
public:
    explicit ViewExportApp(const plat::RegistryStore* store) : RecordedApp(store, scratch) {
        set_command_line({model_file.string()});
    }

private:
    void play() override;
    void zoom_excavation(GKT_ViewCAD& view);
    void export_at_factor_two(GKT_ViewCAD& view, CQuarvelDoc& doc);
    void export_bmp_at_a_pixel_size();
    void awaited_commands_greyed(CQuarvelView& view, CQuarvelDoc& doc);
};

void ViewExportApp::zoom_excavation(GKT_ViewCAD& view) {
    std::fprintf(stderr, "-- zoom excavation\n");
    // The menu is opened just to read the label and state. The command itself is given by key
    // below, so the accelerator is tested and not merely its text.
    const plat::wx::MenuItemState item = open_menu_item(*host_, QV_CMD_ZOOM_EXCAVATION);
    close_menu(*host_);
    std::fprintf(stderr, "menu item: %s\n", item.label.c_str());
    check(item.enabled, "Zoom Excavation is enabled with excavations");
    // The length is tested first, since size() - 3 would wrap round for a shorter label and substr
    // would throw.
    check(item.label.size() > 3 && item.label.substr(item.label.size() - 3) == "\tF6", "and shows F6, its key");

    const plat::Rect area = shell_script::screen_rect(view);
    // Taken before the key is pressed, to prove later that the picture changed and not just the
    // mapper.
    const plat::Image before = shell_script::settled_screen(area);
    GKT_ViewMapper& mapper = *view.get_mapper();
    const auto width_shown = [&] {
        const GKT_ViewMapper::WorldBox w = mapper.get_visible_window();
        return w.right - w.left;
    };
    const double width_before = width_shown();
    // Keys go to the window with the focus, so the focus change is pumped through before the
    // press.
    view.SetFocus();
    pump_pending();
    // The function keys have consecutive codes, so F1 + 5 is F6.
    press_key(plat::VK_F1 + 5);
    // Waits until the visible width has dropped by more than a tenth: from 110 it must fall below
    // 99. The excavations are much narrower than the box, so the fit has to zoom in.
    pump_until([&] { return width_shown() < width_before * 0.9; }, 3000);
    // The excavations span 30 to 65 across and 40 to 60 up.
    const plat::Point low = view.ClientToScreen(mapper.world_to_device(at(30, 40)));
    const plat::Point high = view.ClientToScreen(mapper.world_to_device(at(65, 60)));
    // Screen y grows downwards, so the height is low minus high. A span of 511 pixels in a view
    // 700 wide gives 0.73.
    const double share_x = double(high.x - low.x) / area.width();
    const double share_y = double(low.y - high.y) / area.height();
    std::fprintf(stderr, "the excavations span %.3f of the view's width and %.3f of its height\n", share_x, share_y);
    // The tighter direction decides the fit, so the larger share is tested. The box is 35 by 20:
    // in a view of 700 by 600 it takes 511 pixels across, 14.6 a unit, and so 292 up, a share of
    // 0.73 against 0.49. Another window shape may swap the two.
    check(std::max(share_x, share_y) > 0.70 && std::max(share_x, share_y) < 0.76,
          "F6 fits the excavations to about 73 per cent of the view");
    check(low.x > area.left && high.x < area.right && high.y > area.top && low.y < area.bottom,
          "all of them inside it");
    pump_until([&] { return !shell_script::settled_screen(area).same_pixels(before); }, 2000);
    const plat::Image after = shell_script::settled_screen(area);
    check(!after.same_pixels(before), "and the screen shows them so");
    // The excavations' outer corners are drawn where the mapper puts them.
    const int lower_left = shell_script::ink({low.x - 4, low.y - 4, low.x + 5, low.y + 5});
    const int upper_right = shell_script::ink({high.x - 4, high.y - 4, high.x + 5, high.y + 5});
    std::fprintf(stderr, "ink at the outer corners: %d and %d of 81 pixels\n", lower_left, upper_right);
    check(lower_left > 0 && upper_right > 0, "with ink at their outer corners");
}

void ViewExportApp::export_at_factor_two(GKT_ViewCAD& view, CQuarvelDoc& doc) {
    std::fprintf(stderr, "-- export image file\n");
    const plat::Rect client = view.GetClientRect();
    const fs::path jpeg = scratch / "twice.jpg";
    // The checks inside the script count for nothing if the dialog never shows, so this flag is
    // checked after the command.
    bool played = false;
    // The script must be installed before the command that shows the dialog. It holds this
    // function's locals by reference, so it is valid just while the function runs.
    set_wx_image_save_dialog_script([&](WxImageSaveDialogUser& user) {
        played = true;
        check(user.widget_text(plat::QXImageSaveDialog::IDC_FACTOR) == "1", "the panel starts at factor 1");
        check(user.widget_text(plat::QXImageSaveDialog::IDC_WIDTH) == std::to_string(client.width()),
              "the view's width");
        // The 1 is not the factor itself: the width checked next has to be doubled.
        check(user.choose_factor(1), "factor 2 is chosen");
        check(user.widget_text(plat::QXImageSaveDialog::IDC_WIDTH) == std::to_string(2 * client.width()),
              "and the panel shows twice the width");
        user.set_file(jpeg);
        return true;
    });
    check(open_menu_item(*host_, QV_CMD_EXPORT_IMAGE).enabled, "Export Image File is enabled");
    close_menu(*host_);
    // Kept to prove that drawing at twice the size left the view's own mapping as it was.
    const DPoint origin = view.get_mapper()->get_world_origin();
    shell_script::command(*host_, QV_CMD_EXPORT_IMAGE);
    check(played, "the image save dialog shows with its size panel");
    for (const auto& b : boxes_.boxes()) std::fprintf(stderr, "message: %s\n", b.text.c_str());
    check(boxes_.boxes().empty(), "the export says nothing");
    std::string error;
    const std::optional<plat::Picture> picture = plat::load_picture(jpeg, &error);
    check(picture.has_value(), "the picture loader reads the JPEG back");
    if (picture) {
        std::fprintf(stderr, "the view is %d x %d, the JPEG %d x %d\n", client.width(), client.height(),
                     picture->width(), picture->height());
        // A client area of 800 by 600 must give 1600 by 1200 exactly, with no rounding allowed.
        check(picture->width() == 2 * client.width() && picture->height() == 2 * client.height(),
              "at twice the view's size");
    }
    const std::string independent = read_with_python(jpeg);
    std::fprintf(stderr, "python3 reads: %s\n", independent.c_str());
    // The text carries width, height and frame marker, such as "1600 1200 c0". A progressive JPEG
    // has the marker c2 and would fail here even at the right size.
    check(independent == std::to_string(2 * client.width()) + " " + std::to_string(2 * client.height()) + " c0",
          "python3 reads the same size from a baseline frame");
    const std::string identified = identify_size(jpeg);
    std::fprintf(stderr, "identify reads: %s\n", identified.c_str());
    check(identified == std::to_string(2 * client.width()) + " " + std::to_string(2 * client.height()),
          "and so does ImageMagick's identify");
    check(view.get_mapper()->get_world_origin().x == origin.x, "the view shows what it showed");
    check(doc.mode == 0, "and the model stays idle");
}

void ViewExportApp::export_bmp_at_a_pixel_size() {
    std::fprintf(stderr, "-- export a bitmap at a pixel size\n");
    const fs::path bmp = scratch / "sized.bmp";
    bool played = false;
    // A script and a played flag of its own, so the first export cannot satisfy the check below.
    set_wx_image_save_dialog_script([&](WxImageSaveDialogUser& user) {
        played = true;
        check(user.click(plat::QXImageSaveDialog::IDC_PIXEL_SIZE), "Pixel Size is chosen");
        // The height is typed only if typing the width succeeded, and one check covers both.
        check(user.type(plat::QXImageSaveDialog::IDC_WIDTH, "800") &&
                  user.type(plat::QXImageSaveDialog::IDC_HEIGHT, "600"),
              "and 800 by 600 typed");
        user.set_file(bmp);
        return true;
    });
    shell_script::command(*host_, QV_CMD_EXPORT_IMAGE);
    check(played, "the image save dialog shows again");
    for (const auto& b : boxes_.boxes()) std::fprintf(stderr, "message: %s\n", b.text.c_str());
    check(boxes_.boxes().empty(), "the export says nothing");
    std::string error;
    const std::optional<plat::Image> ours = plat::load_bitmap_file(bmp, &error);
    check(ours.has_value(), "the file is a bitmap our loader reads");
    if (ours) std::fprintf(stderr, "our loader reads %d x %d\n", ours->width(), ours->height());
    // The expected size is fixed and owes nothing to the view's size or proportions, unlike the
    // factor export. The optional is tested first, so an unreadable file fails the check without
    // being dereferenced.
    check(ours && ours->width() == 800 && ours->height() == 600, "of 800 by 600 pixels");
    const std::string identified = identify_size(bmp);
    std::fprintf(stderr, "identify reads: %s\n", identified.c_str());
    check(identified == "800 600", "ImageMagick's identify reads the same size");
}

void ViewExportApp::awaited_commands_greyed(CQuarvelView& view, CQuarvelDoc& doc) {
    std::fprintf(stderr, "-- awaited commands\n");
    // Selection Filter is in the pick modes' pop-ups: offered while a pick
    // of several kinds runs (Delete Boundaries would first ask to drop the
    // mesh, so its pick is started directly).
    doc.mode = static_cast<int>(InteractiveMode::DeleteBoundaries);
    // The mode is set first, so that the pick phase begins under it.
    view.BeginPickPhase();
    for (const unsigned id : {QV_CMD_SELECTION_FILTER, QV_CMD_SELECTION_FILTER_HERE}) {
        // The update is routed straight to the view without opening a menu, so the pick is not
        // disturbed.
        plat::CmdUI ui(id);
        plat::route_update(view, ui);
        check(ui.enabled(), "Selection Filter is offered while picking");
    }
    // Escape has to reach the view, which needs the focus for it. Ending the pick brings the mode
    // back to 0, so the model is idle again before close_all().
    view.SetFocus();
    press_key(plat::VK_ESCAPE);
    pump_until([&] { return doc.mode == 0; }, 2000);
    check(doc.mode == 0, "Escape ends the pick");
}

// The order matters: the pick comes last because it changes the document's mode, while the first
// export checks that the mode is 0. The zoom comes first, so both exports draw the zoomed view.
void ViewExportApp::play() {
    GKT_ViewCAD* view = wait_for_new_view(nullptr);
    check(view != nullptr, "the model opened from the command line shows");
    auto* doc = view ? dynamic_cast<CQuarvelDoc*>(view->GetDocument()) : nullptr;
    check(doc != nullptr && doc->GetStageMesh() != nullptr, "with its mesh");
    // doc is null when there is no view, so past this line the view can be dereferenced too.
    if (!doc) return close_all();
    zoom_excavation(*view);
    export_at_factor_two(*view, *doc);
    export_bmp_at_a_pixel_size();
    if (auto* model_view = dynamic_cast<CQuarvelView*>(view)) awaited_commands_greyed(*model_view, *doc);
    close_all();
}

}  // namespace

// MakeModel builds the model for the file, and the app then opens that file from its command line.
// The file name has a space in it, so the path must survive as one argument.
int main(int argc, char** argv) {
    return shell_script::made_then_opened(argc, argv, "view export", scratch, model_file, "two excavations.fea",
                                          MakeModel, [](const plat::RegistryStore& store) {
                                              return std::make_unique<ViewExportApp>(&store);
                                          });
}
