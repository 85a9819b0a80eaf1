// A roll-up shown by the wx runner without the desktop's title bar: its own
// caption band is painted at the top of its window (the dark line under the
// band, the caption text, the Roll button's triangle), and rolling it up
// leaves the band alone on screen. Then a progress window shown at once
// fills its bar to the percent. The screenshots go to the review images.
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>

#include "framework/cad/controls/progress_dialog.h"
#include "framework/cad/controls/rollup_dialog.h"
#include "plat/dialog.h"
#include "platform/src/wx/dialog_runner.h"
#include "platform/src/wx/wx_test_window.h"
#include "platform/testing/display_checks.h"
#include "platform/testing/image_probe.h"
#include "platform/testing/screen_capture.h"
#include "platform/testing/temp_folder.h"

namespace {

using plat::fake::check;

std::optional<plat::Image> screen() {
    // What was asked to be drawn is on the screen before xwd reads it.
    plat::wx::wait_for_frames();
    TempFolder folder("rollup-display");
    std::string error;
    std::optional<plat::Image> shot = plat::fake::capture_screen(folder.path(), &error);
    check(shot.has_value(), "the screen can be read");
    if (!shot) std::fprintf(stderr, "%s\n", error.c_str());
    return shot;
}

plat::Rect on_screen(const plat::Dialog& dialog, const plat::Rect& client) {
    const plat::Rect window = dialog.GetClientScreenRect();
    return {window.left + client.left, window.top + client.top, window.left + client.right,
            window.top + client.bottom};
}

int run() {
    plat::DialogTemplate t;
    t.id = 10030;
    t.caption = "Mesh Setup";
    t.size = {160, 100};
    t.add(plat::ControlKind::push_button, 1001, "&Mesh", 10, 10, 50, 14);
    CModeless_Rollup_Dialog dialog;
    check(dialog.CreateRollup(t, nullptr), "the roll-up is made");
    plat::wx::wait_for_frames();
    CRollupCaption& caption = dialog.caption();
    const int band = caption.BandHeight();
    const int width = dialog.client_size().cx;
    if (std::optional<plat::Image> shot = screen()) {
        shot->write_png(plat::fake::review_image_path("rollup_caption.png"));
        const int line_y = caption.metrics().frame_height + caption.metrics().caption_height;
        const int line = plat::fake::count_colour(*shot, plat::GetSysColor(plat::COLOR_3DDKSHADOW),
                                                  on_screen(dialog, {4, line_y, width - 4, line_y + 1}));
        // Its last pixel is the line's lower edge, in the highlight colour.
        std::fprintf(stderr, "line under the band: %d of %d pixels\n", line, width - 9);
        check(line == width - 9, "the dark line runs under the band");
        const plat::Rect text_area = on_screen(dialog, {8, 3, width / 2, band - 4});
        const int text = plat::fake::count_colour(*shot, plat::GetSysColor(plat::COLOR_BTNTEXT), text_area);
        std::fprintf(stderr, "caption text: %d pixels\n", text);
        check(text > 20, "the caption text is painted in the band");
        const int arrow = plat::fake::count_colour(*shot, plat::GetSysColor(plat::COLOR_BTNTEXT),
                                                   on_screen(dialog, caption.ButtonRect(CRollupCaption::roll)));
        std::fprintf(stderr, "roll button: %d pixels of the arrow\n", arrow);
        check(arrow >= 9, "the Roll button shows its triangle");
    }
    const std::optional<plat::Image> before = screen();
    const plat::Rect below = on_screen(dialog, {0, band + 4, width, dialog.client_size().cy});
    caption.RollUp();
    check(dialog.client_size().cy == band, "rolled up, the window is the band alone");
    const std::optional<plat::Image> after = screen();
    if (before && after) {
        int changed = 0;
        for (int y = below.top; y < below.bottom; ++y)
            for (int x = below.left; x < below.right; ++x) changed += before->pixel(x, y) != after->pixel(x, y);
        std::fprintf(stderr, "below the band: %d of %d pixels changed\n", changed, below.width() * below.height());
        check(changed > below.width() * below.height() / 2, "what lay below the band is no longer the window");
    }
    dialog.DestroyWindow();

    CProgressDialog progress("Creating Mesh ...", nullptr, false, false, true);
    check(progress.GetWindow() != nullptr, "the progress window is made");
    progress.SetProgress(1, 2, "Stage 1");
    progress.PumpMessages();
    if (std::optional<plat::Image> shot = screen(); shot && progress.GetWindow()) {
        shot->write_png(plat::fake::review_image_path("progress_dialog.png"));
        const plat::Rect bar = progress.GetWindow()->GetDlgItem(CProgressDialog::kProgressBarId)->rect();
        const int middle = (bar.left + bar.right) / 2;
        const plat::Colour fill = plat::GetSysColor(plat::COLOR_HIGHLIGHT);
        const plat::Dialog& window = *progress.GetWindow();
        const int left =
            plat::fake::count_colour(*shot, fill, on_screen(window, {bar.left, bar.top, middle - 2, bar.bottom}));
        const int right =
            plat::fake::count_colour(*shot, fill, on_screen(window, {middle + 2, bar.top, bar.right, bar.bottom}));
        std::fprintf(stderr, "progress bar: %d filled pixels left of the middle, %d right\n", left, right);
        check(left > (middle - 2 - bar.left) * (bar.height() - 2) * 9 / 10 && right == 0,
              "50 % fills the bar's left half");
    }
    return plat::fake::failed_checks() == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    alarm(60);  // an unattended run must never hang
    const int code = plat::run_with_wx_dialogs(argc, argv, run);
    std::fprintf(stderr, "roll-up caption display test: %s\n", code == 0 ? "passed" : "failed");
    return code;
}
