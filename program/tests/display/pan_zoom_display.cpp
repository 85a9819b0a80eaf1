// Panning and zooming a meshed model on the display, as main() composes the
// program: F10 starts Pan with its prompt, a left drag moves the drawing by
// the drag (to where the button was released, when the toolkit loses the
// drag's last move) and Enter ends the mode; F1 while panning opens the Pan
// page of the help; one drag of Zoom Window enlarges the drawing; a middle
// drag pans in the middle of Zoom Window, which returns when the button is
// released, even outside the view; the Right key pans; the image wizard,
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
#include "program/tests/display/shell_script.h"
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

// Both paths are empty until made_then_opened fills them: scratch from the run's own home,
// model_file from the "--open" argument. PanZoomApp's constructor reads them, so the app may be
// made only inside the callback that main() hands over.
fs::path scratch;
fs::path model_file;

// The model's lower left corner in world coordinates. The model is 100 by 60, so at(100, 60) is
// its upper right corner, and at(25, 15) is the world point (500025, 4500015).
constexpr double kX0 = 500000.0, kY0 = 4500000.0;
DPoint at(double x, double y) { return {kX0 + x, kY0 + y}; }

// Compared for equality with the text of the prompt bar, both to see Pan start and to see it end,
// so it has to match the program's wording to the letter.
constexpr const char* kPanPrompt = "Pan with mouse (hold left mouse button down) [enter,esc=done]";

// RecordedApp finds the main frame and then calls play(), which runs the steps below one after
// another on one view and one document. The steps are not independent: each begins with the
// drawing and the mode that the one before it left.
class PanZoomApp : public shell_script::RecordedApp {
public:
    explicit PanZoomApp(const plat::RegistryStore* store) : RecordedApp(store, scratch) {
        // Set in the constructor, before the program starts, so that the start itself opens the
        // model and play() only has to wait for its view.
        set_command_line({model_file.string()});
    }

private:
    void play() override;
    void pan(GKT_ViewCAD& view, CQuarvelDoc& doc);
    void help_while_panning(GKT_ViewCAD& view, CQuarvelDoc& doc);
    void zoom_window(GKT_ViewCAD& view, CQuarvelDoc& doc);
    void middle_pan_in_zoom_window(GKT_ViewCAD& view, CQuarvelDoc& doc);
    void right_key(GKT_ViewCAD& view, CQuarvelDoc& doc);

    // An absent prompt bar view gives an empty string. That never equals kPanPrompt, so waiting
    // for the prompt then runs out of time and the check after it fails.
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
        // The inset of 60 pixels on each side keeps the rulers out of the pictures: they do not
        // move with the drawing as its lines do and would spoil the comparison of shifted pixels.
        const plat::Rect r = shell_script::screen_rect(view);
        return {r.left + 60, r.top + 60, r.right - 60, r.bottom - 60};
    }
    // Goes from world to client to screen coordinates through the view's current mapper. The
    // result changes with each pan or zoom, which is how the steps below measure what a command
    // did to the view.
    static plat::Point screen_point(GKT_ViewCAD& view, const DPoint& world) {
        return view.ClientToScreen(view.get_mapper()->world_to_device(world));
    }
};

// The ink pixels of before that are ink in after moved by (dx, dy), in
// tenths of a percent of before's ink pixels.
template <class Ink>
int kept_at(const plat::Image& before, const plat::Image& after, int dx, int dy, Ink is_ink) {
    int ink = 0, kept = 0;
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x) {
            if (!is_ink(before.pixel(x, y))) continue;
            const int ax = x + dx, ay = y + dy;
            if (ax < 0 || ay < 0 || ax >= after.width() || ay >= after.height()) continue;
            // Counted only after the bounds test, so ink that the shift carries out of the picture
            // lowers neither the count nor the share. With dx = 45, ink in the last 45 columns of
            // before is left out.
            ++ink;
            kept += is_ink(after.pixel(ax, ay));
        }
    // With 2000 ink pixels, 1900 of them found again, the answer is 950. A picture without ink
    // gives 0, so an empty view fails the checks that ask for more than 900. The long long product
    // keeps large pictures from overflowing int.
    return ink == 0 ? 0 : static_cast<int>(1000LL * kept / ink);
}

int dark_kept_at(const plat::Image& before, const plat::Image& after, int dx, int dy) {
    return kept_at(before, after, dx, dy, shell_script::is_dark);
}

// The boundaries' strong colours, and not the pale fill, the white around it
// or a data tip's grey.
bool is_vivid(plat::Colour c) {
    const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    // The spread between the strongest and the weakest channel tells colour from grey: pure red
    // gives 255, any grey gives 0, and a pale (255, 240, 200) gives 55 and is not counted.
    return std::max({r, g, b}) - std::min({r, g, b}) > 80;
}

int vivid_kept_at(const plat::Image& before, const plat::Image& after, int dx, int dy) {
    return kept_at(before, after, dx, dy, is_vivid);
}

// Three pictures are chained here: before, after the real drag, and released after the handed-on
// one. Each drag is compared with the picture just ahead of it, not with the first.
void PanZoomApp::pan(GKT_ViewCAD& view, CQuarvelDoc& doc) {
    std::fprintf(stderr, "-- pan\n");
    view.SetFocus();
    pump_pending();
    const plat::Rect area = inner(view);
    const plat::Image before = shell_script::settled_screen(area);
    // The label's rectangle is captured once, when the lambda is made, so the idle count and the
    // Pan count cover the same pixels of the screen.
    const auto prompt_ink = [label = prompt_rect()] {
        const plat::Image shown = shell_script::settled_screen(label);
        return shell_script::count_dark(shown, shown.bounds());
    };
    const int idle_ink = prompt_ink();
    // The function keys have consecutive codes, so F1 + 9 is F10.
    press_key(plat::VK_F1 + 9);
    // The result of the wait is not used: on a timeout the script goes on, and the checks below
    // report what is missing. The wait is for the prompt and not for the mode, because the
    // prompt's pixels are counted next.
    pump_until([&] { return prompt() == kPanPrompt; }, 2000);
    const int pan_ink = prompt_ink();
    std::fprintf(stderr, "prompt: %s (dark pixels %d, %d before)\n", prompt().c_str(), pan_ink, idle_ink);
    check(doc.mode == static_cast<int>(InteractiveMode::Pan), "F10 starts Pan");
    check(prompt() == kPanPrompt, "with its prompt and options in the prompt bar");
    check(pan_ink > idle_ink + 200, "and the prompt's text on the screen");

    // A drag that starts away from the model's lines.
    constexpr int kDx = 45, kDy = 30;
    // The point lies in the lower region, 15 above the bottom edge and 15 below the boundary
    // between the regions at height 30.
    const plat::Point from = screen_point(view, at(25, 15));
    move_mouse(from);
    press_left();
    // Five moves of (9, 6) each. Multiplying before dividing makes the last one land exactly on
    // (45, 30), the shift that the pictures are compared with.
    for (int i = 1; i <= 5; ++i) move_mouse({from.x + kDx * i / 5, from.y + kDy * i / 5});
    release_left();
    const plat::Image after = shell_script::settled_screen(area);
    // Both shares are needed: a view that was dark all over would score high at the shift, but it
    // would score as high in place.
    const int shifted = dark_kept_at(before, after, kDx, kDy), unshifted = dark_kept_at(before, after, 0, 0);
    std::fprintf(stderr, "dark pixels kept: %d/1000 moved by the drag, %d/1000 in place\n", shifted, unshifted);
    check(shifted > 900, "the drawing moves with the drag");
    check(unshifted < 500, "and leaves where it was");
    check(doc.mode == static_cast<int>(InteractiveMode::Pan), "Pan goes on after a drag");

    // A drag as the toolkit may hand it on, its last move lost: the drawing
    // still follows it to where the button was released.
    constexpr int kLostDx = 30, kLostDy = -20;
    // Input handed straight to the view's host is in client coordinates. The point is worked out
    // again because the first drag moved the drawing on the screen.
    const plat::Point grab = view.ScreenToClient(screen_point(view, at(25, 15)));
    using Kind = plat::MouseInput::Kind;
    // The only move stops at (10, -7) and the button comes up at (30, -20). A Pan that followed
    // moves alone would leave the drawing 20 pixels short across and 13 short upwards, and the
    // comparison at the full shift would fail.
    for (const plat::MouseInput& m : {plat::MouseInput{Kind::left_down, grab, plat::MK_LBUTTON},
                                      plat::MouseInput{Kind::move, {grab.x + 10, grab.y - 7}, plat::MK_LBUTTON},
                                      plat::MouseInput{Kind::left_up, {grab.x + kLostDx, grab.y + kLostDy}, 0}})
        hand_mouse_to(*view.host(), m);
    const plat::Image released = shell_script::settled_screen(area);
    const int followed = dark_kept_at(after, released, kLostDx, kLostDy);
    std::fprintf(stderr, "dark pixels kept: %d/1000 moved to the release point\n", followed);
    check(followed > 900, "a drag whose last move was lost pans to where the button was released");

    press_key(plat::VK_RETURN);
    pump_until([&] { return doc.mode == 0; }, 2000);
    check(doc.mode == 0, "Enter ends Pan");
    check(prompt() != kPanPrompt, "and its prompt");
    // The pictures must be identical, so leaving Pan may neither put the drawing back nor leave
    // anything else changed in this area.
    check(shell_script::settled_screen(area).same_pixels(released), "and keeps the drawing where the drag left it");
}

// Needs the view without a mode, as pan() leaves it, and ends Pan again itself. The help pages
// exist only while this step runs.
void PanZoomApp::help_while_panning(GKT_ViewCAD& view, CQuarvelDoc& doc) {
    std::fprintf(stderr, "-- help\n");
    const fs::path help = fs::path(GetAppFolder()) / "WebHelp";
    fs::create_directories(help / "quarvel_model");
    for (const char* page : {"Quarvel.htm", "quarvel_model/pan.htm"}) std::ofstream(help / page) << "<html></html>\n";
    std::vector<std::string> opened;
    // Replaces the way the program starts other programs, so that no browser opens and the request
    // is noted instead.
    plat::ProcessStarter previous =
        plat::set_process_starter([&opened](const std::string& program, const std::vector<std::string>& args) {
            // For xdg-open the page is noted; any other program is noted under its own name, so an
            // unexpected start shows up in the list and fails the comparison.
            opened.push_back(program == "xdg-open" && !args.empty() ? args.front() : program);
            return true;
        });
    view.SetFocus();
    press_key(plat::VK_F1 + 9);
    pump_until([&] { return doc.mode == static_cast<int>(InteractiveMode::Pan); }, 2000);
    press_key(plat::VK_F1);
    pump_until([&] { return !opened.empty(); }, 2000);
    // Put back before the function returns, because the replacement holds a reference to the local
    // list opened.
    plat::set_process_starter(std::move(previous));
    for (const std::string& o : opened) std::fprintf(stderr, "opened: %s\n", o.c_str());
    // Comparing the whole list also demands that exactly one program was started.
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
    // The model's width of 100 in screen pixels, worked out anew at each call, so the same lambda
    // serves before, during and after the zoom.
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
    // Waits for any growth at all; how much is judged below. The mode after the zoom is only
    // printed, and the next step starts its own commands whatever it is.
    pump_until([&] { return model_width() > wide; }, 2000);
    const plat::Image after = shell_script::settled_screen(area);
    std::fprintf(stderr, "the model %d pixels wide before the zoom, %d after; mode %d\n", wide, model_width(), doc.mode);
    // The window dragged is 40 by 20 in the model. Fitting it to a view that showed at least 100
    // by 60 enlarges by the smaller of 100/40 and 60/20, which is 2.5 and leaves room above the
    // factor of 2.
    check(model_width() > 2 * wide, "one drag of Zoom Window enlarges the drawing");
    check(!after.same_pixels(before), "on the screen");
}

void PanZoomApp::middle_pan_in_zoom_window(GKT_ViewCAD& view, CQuarvelDoc& doc) {
    std::fprintf(stderr, "-- middle drag in zoom window\n");
    const plat::Rect area = inner(view);
    // The whole model, with the pointer off the view. A data tip may stay
    // shown where it was; the boundaries are told from it by their colours.
    const plat::Rect label = prompt_rect();
    const plat::Point outside = {(label.left + label.right) / 2, (label.top + label.bottom) / 2};
    move_mouse(outside);
    // Undoes the enlargement of the step before, so that the boundaries are in the picture again.
    shell_script::command(*host_, QV_CMD_ZOOM_ALL);
    shell_script::command(*host_, QV_CMD_ZOOM_WINDOW);
    pump_pending();
    // Noted rather than spelled out: the test needs only that the same text is back after the pan
    // and gone after Escape.
    const std::string zoom_prompt = prompt();
    check(doc.mode == static_cast<int>(InteractiveMode::ZoomWindow), "Zoom Window starts again");
    check(!zoom_prompt.empty(), "with its prompt");
    const plat::Image before = shell_script::settled_screen(area);

    constexpr int kDx = -40, kDy = 25;
    const plat::Point from = {(area.left + area.right) / 2, (area.top + area.bottom) / 2};
    move_mouse(from);
    press_middle();
    // Read before the pointer moves, so the press alone has to switch the mode.
    const int mode_while_held = doc.mode;
    for (int i = 1; i <= 5; ++i) move_mouse({from.x + kDx * i / 5, from.y + kDy * i / 5});
    // Taken with the button still down: the drawing must follow during the drag and not only at
    // the release.
    const plat::Image dragged = shell_script::settled_screen(area);
    const int shifted = vivid_kept_at(before, dragged, kDx, kDy), unshifted = vivid_kept_at(before, dragged, 0, 0);
    std::fprintf(stderr, "mode %d while held; boundary pixels kept: %d/1000 moved by the drag, %d/1000 in place\n",
                 mode_while_held, shifted, unshifted);
    check(mode_while_held == static_cast<int>(InteractiveMode::Pan), "the middle button pans in Zoom Window");
    check(shifted > 900, "the drawing moves with the middle drag");
    check(unshifted < 500, "and leaves where it was");

    // Released over the prompt bar, outside the view.
    const plat::Rect shown = shell_script::screen_rect(view);
    // Guards the test itself: were the prompt bar level with the view, the release below might
    // fall inside it and prove nothing about a release outside.
    check(outside.y >= shown.bottom || outside.y < shown.top, "the release point lies outside the view");
    move_mouse(outside);
    release_middle();
    pump_until([&] { return doc.mode == static_cast<int>(InteractiveMode::ZoomWindow); }, 2000);
    std::fprintf(stderr, "after the release: mode %d, prompt: %s\n", doc.mode, prompt().c_str());
    check(doc.mode == static_cast<int>(InteractiveMode::ZoomWindow),
          "a release outside the view returns to Zoom Window");
    check(prompt() == zoom_prompt, "with its prompt");

    view.SetFocus();
    press_key(plat::VK_ESCAPE);
    pump_until([&] { return doc.mode == 0; }, 2000);
    check(doc.mode == 0, "Escape then ends Zoom Window");
    check(prompt() != zoom_prompt, "and its prompt");
}

// Asks the mapper how far the model moved, then looks for the boundaries at just that shift, so
// the coordinates and the picture are checked against each other.
void PanZoomApp::right_key(GKT_ViewCAD& view, CQuarvelDoc& doc) {
    std::fprintf(stderr, "-- right key\n");
    const plat::Rect area = inner(view);
    view.SetFocus();
    pump_pending();
    const plat::Image before = shell_script::settled_screen(area);
    const plat::Point origin = screen_point(view, at(0, 0));
    press_key(plat::VK_RIGHT);
    pump_until([&] { return screen_point(view, at(0, 0)).x != origin.x; }, 2000);
    const plat::Image after = shell_script::settled_screen(area);
    const plat::Point moved = screen_point(view, at(0, 0));
    const int dx = moved.x - origin.x, dy = moved.y - origin.y;
    const int shifted = vivid_kept_at(before, after, dx, dy);
    std::fprintf(stderr, "Right moves the model by (%d, %d) in a view %d wide; boundary pixels kept there: %d/1000\n",
                 dx, dy, shell_script::screen_rect(view).width(), shifted);
    // One step is a twentieth of the view's width.
    const int step = shell_script::screen_rect(view).width() / 20;
    // Two pixels either way allow for rounding to whole pixels. In a view 1000 wide the step is
    // 50, and a dx from 48 to 52 passes; dy must be exactly 0.
    check(dx >= step - 2 && dx <= step + 2 && dy == 0, "the Right key moves the model a step to the right");
    check(shifted > 900, "and the drawing with it");
    check(doc.mode == 0, "without starting a mode");
}

void PanZoomApp::play() {
    GKT_ViewCAD* view = wait_for_new_view(nullptr);
    check(view != nullptr, "the model opened from the command line shows");
    auto* doc = view ? dynamic_cast<CQuarvelDoc*>(view->GetDocument()) : nullptr;
    check(doc != nullptr && doc->GetMaterialMesh() != nullptr, "with its mesh");
    // Without a document no step can run, but the windows must still be closed, or the program
    // would stay open until the alarm ends it.
    if (!doc) return close_all();

    check(open_menu_item(*host_, QV_CMD_IMPORT_IMAGE_WIZARD).enabled, "Import Image Wizard is offered");
    close_menu(*host_);

    pan(*view, *doc);
    help_while_panning(*view, *doc);
    zoom_window(*view, *doc);
    middle_pan_in_zoom_window(*view, *doc);
    right_key(*view, *doc);
    close_all();
}

}  // namespace

// Runs in two processes. The first builds and saves the model through the first lambda, then
// starts this same program with "--open" and the file; that second run makes PanZoomApp through
// the second lambda. A failed check in either makes the exit code nonzero.
int main(int argc, char** argv) {
    return shell_script::made_then_opened(
        argc, argv, "pan and zoom", scratch, model_file, "two regions.fea",
        [](CQuarvelDoc& doc) { check(shell_script::EnterTwoRegions(doc, at(0, 0)), "the model is meshed"); },
        [](const plat::RegistryStore& store) { return std::make_unique<PanZoomApp>(&store); });
}
