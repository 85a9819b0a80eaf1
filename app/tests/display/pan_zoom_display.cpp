// Panning and zooming a meshed model on the display, as main() composes the
// program: F10 starts Pan with its prompt, a left drag moves the drawing by
// the drag and Enter ends the mode; F1 while panning opens the Pan page of
// the help; one drag of Zoom Window enlarges the drawing; the image wizard,
// not built yet, is greyed. The help pages are installed beside this test
// program, which lies in a folder of its own so that no other test sees them.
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
#include "app/tests/display/shell_script.h"
#include "framework/cad/interaction/prompt_bar.h"
#include "framework/cad/view/view_cad.h"
#include "framework/core/formatting.h"
#include "framework/entities/view_mapper.h"
#include "plat/system.h"
#include "platform/testing/display_checks.h"

namespace fs = std::filesystem;

namespace {

using plat::fake::check;
using namespace plat::wx;

fs::path scratch;
fs::path model_file;

constexpr double kX0 = 500000.0, kY0 = 4500000.0;
DPoint at(double x, double y) { return {kX0 + x, kY0 + y}; }

constexpr const char* kPanPrompt = "Pan with mouse (hold left mouse button down) [enter,esc=done]";

class PanZoomApp : public shell_script::RecordedApp {
public:
    explicit PanZoomApp(const plat::RegistryStore* store) : RecordedApp(store, scratch) {
        set_command_line({model_file.string()});
    }

private:
    void play() override;
    void pan(GKT_ViewCAD& view, CQuarvelDoc& doc);
    void help_while_panning(GKT_ViewCAD& view, CQuarvelDoc& doc);
    void zoom_window(GKT_ViewCAD& view, CQuarvelDoc& doc);

    std::string prompt() const {
        GKT_PromptBar& bar = frame_->get_prompt_bar();
        GKT_PromptBarView* controls = bar.get_view();
        return controls ? controls->get_control_text(bar.get_prompt_id()) : std::string();
    }
    plat::Rect prompt_rect() const {
        GKT_PromptBar& bar = frame_->get_prompt_bar();
        GKT_PromptBarView* controls = bar.get_view();
        return controls ? controls->get_control_rect(bar.get_prompt_id()) : plat::Rect{};
    }
    // The view's drawing, clear of its rulers.
    static plat::Rect inner(GKT_ViewCAD& view) {
        const plat::Rect r = shell_script::screen_rect(view);
        return {r.left + 60, r.top + 60, r.right - 60, r.bottom - 60};
    }
    static plat::Point screen_point(GKT_ViewCAD& view, const DPoint& world) {
        return view.ClientToScreen(view.get_mapper()->world_to_device(world));
    }
};

// The dark pixels of before that are dark in after moved by (dx, dy), in
// tenths of a percent of before's dark pixels.
int dark_kept_at(const plat::Image& before, const plat::Image& after, int dx, int dy) {
    int dark = 0, kept = 0;
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x) {
            if (!shell_script::is_dark(before.pixel(x, y))) continue;
            const int ax = x + dx, ay = y + dy;
            if (ax < 0 || ay < 0 || ax >= after.width() || ay >= after.height()) continue;
            ++dark;
            kept += shell_script::is_dark(after.pixel(ax, ay));
        }
    return dark == 0 ? 0 : static_cast<int>(1000LL * kept / dark);
}

void PanZoomApp::pan(GKT_ViewCAD& view, CQuarvelDoc& doc) {
    std::fprintf(stderr, "-- pan\n");
    view.SetFocus();
    pump_pending();
    const plat::Rect area = inner(view);
    const plat::Image before = shell_script::settled_screen(area);
    const auto prompt_ink = [label = prompt_rect()] {
        const plat::Image shown = shell_script::settled_screen(label);
        return shell_script::count_dark(shown, shown.bounds());
    };
    const int idle_ink = prompt_ink();
    press_key(plat::VK_F1 + 9);
    pump_until([&] { return prompt() == kPanPrompt; }, 2000);
    const int pan_ink = prompt_ink();
    std::fprintf(stderr, "prompt: %s (dark pixels %d, %d before)\n", prompt().c_str(), pan_ink, idle_ink);
    check(doc.mode == static_cast<int>(InteractiveMode::Pan), "F10 starts Pan");
    check(prompt() == kPanPrompt, "with its prompt and options in the prompt bar");
    check(pan_ink > idle_ink + 200, "and the prompt's text on the screen");

    // A drag that starts away from the model's lines.
    constexpr int kDx = 45, kDy = 30;
    const plat::Point from = screen_point(view, at(25, 15));
    move_mouse(from);
    press_left();
    for (int i = 1; i <= 5; ++i) move_mouse({from.x + kDx * i / 5, from.y + kDy * i / 5});
    release_left();
    const plat::Image after = shell_script::settled_screen(area);
    const int shifted = dark_kept_at(before, after, kDx, kDy), unshifted = dark_kept_at(before, after, 0, 0);
    std::fprintf(stderr, "dark pixels kept: %d/1000 moved by the drag, %d/1000 in place\n", shifted, unshifted);
    check(shifted > 900, "the drawing moves with the drag");
    check(unshifted < 500, "and leaves where it was");
    check(doc.mode == static_cast<int>(InteractiveMode::Pan), "Pan goes on after a drag");

    press_key(plat::VK_RETURN);
    pump_until([&] { return doc.mode == 0; }, 2000);
    check(doc.mode == 0, "Enter ends Pan");
    check(prompt() != kPanPrompt, "and its prompt");
    check(shell_script::settled_screen(area).same_pixels(after), "and keeps the drawing where the drag left it");
}

void PanZoomApp::help_while_panning(GKT_ViewCAD& view, CQuarvelDoc& doc) {
    std::fprintf(stderr, "-- help\n");
    const fs::path help = fs::path(GetAppFolder()) / "WebHelp";
    fs::create_directories(help / "quarvel_model");
    for (const char* page : {"Quarvel.htm", "quarvel_model/pan.htm"}) std::ofstream(help / page) << "<html></html>\n";
    std::vector<std::string> opened;
    plat::ProcessStarter previous =
        plat::set_process_starter([&opened](const std::string& program, const std::vector<std::string>& args) {
            opened.push_back(program == "xdg-open" && !args.empty() ? args.front() : program);
            return true;
        });
    view.SetFocus();
    press_key(plat::VK_F1 + 9);
    pump_until([&] { return doc.mode == static_cast<int>(InteractiveMode::Pan); }, 2000);
    press_key(plat::VK_F1);
    pump_until([&] { return !opened.empty(); }, 2000);
    plat::set_process_starter(std::move(previous));
    for (const std::string& o : opened) std::fprintf(stderr, "opened: %s\n", o.c_str());
    check(opened == std::vector<std::string>{(help / "quarvel_model/pan.htm").string()},
          "F1 while panning opens the Pan page");
    check(boxes_.boxes().empty(), "without a message");
    press_key(plat::VK_ESCAPE);
    pump_until([&] { return doc.mode == 0; }, 2000);
    check(doc.mode == 0, "Escape ends Pan");
    fs::remove_all(help);
}

void PanZoomApp::zoom_window(GKT_ViewCAD& view, CQuarvelDoc& doc) {
    std::fprintf(stderr, "-- zoom window\n");
    const plat::Rect area = inner(view);
    const plat::Image before = shell_script::settled_screen(area);
    const auto model_width = [&] { return screen_point(view, at(100, 0)).x - screen_point(view, at(0, 0)).x; };
    const int wide = model_width();
    shell_script::command(*host_, QV_CMD_ZOOM_WINDOW);
    check(doc.mode == static_cast<int>(InteractiveMode::ZoomWindow), "Zoom Window starts");
    // One drag over the left half of the upper region.
    const plat::Point from = screen_point(view, at(10, 55)), to = screen_point(view, at(50, 35));
    move_mouse(from);
    press_left();
    for (int i = 1; i <= 5; ++i) move_mouse({from.x + (to.x - from.x) * i / 5, from.y + (to.y - from.y) * i / 5});
    release_left();
    pump_until([&] { return model_width() > wide; }, 2000);
    const plat::Image after = shell_script::settled_screen(area);
    std::fprintf(stderr, "the model %d pixels wide before the zoom, %d after; mode %d\n", wide, model_width(), doc.mode);
    check(model_width() > 2 * wide, "one drag of Zoom Window enlarges the drawing");
    check(!after.same_pixels(before), "on the screen");
}

void PanZoomApp::play() {
    GKT_ViewCAD* view = wait_for_new_view(nullptr);
    check(view != nullptr, "the model opened from the command line shows");
    auto* doc = view ? dynamic_cast<CQuarvelDoc*>(view->GetDocument()) : nullptr;
    check(doc != nullptr && doc->GetMaterialMesh() != nullptr, "with its mesh");
    if (!doc) return close_all();

    check(!open_menu_item(*host_, QV_CMD_IMPORT_IMAGE_WIZARD).enabled, "Import Image Wizard is greyed");
    close_menu(*host_);

    pan(*view, *doc);
    help_while_panning(*view, *doc);
    zoom_window(*view, *doc);
    close_all();
}

}  // namespace

int main(int argc, char** argv) {
    return shell_script::made_then_opened(
        argc, argv, "pan and zoom", scratch, model_file, "two regions.fea",
        [](CQuarvelDoc& doc) { check(shell_script::EnterTwoRegions(doc, at(0, 0)), "the model is meshed"); },
        [](const plat::RegistryStore& store) { return std::make_unique<PanZoomApp>(&store); });
}
