// The mesh quality dialog shown by the wx runner and used once through the
// display server: the colour labels painted in their colours, typed limits
// waiting for Apply, the highlight box applying when clicked, and OK. Its
// screenshot goes to the review images. (GTK draws the dialogs' spin buttons
// without their up arrow at these sizes, so the spin's click is driven
// headless only.)
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>

#include "model/meshes/fe_mesh.h"
#include "model/meshes/mesh_quality_dialog.h"
#include "model/meshes/tests/hand_meshes.h"
#include "plat/docview.h"
#include "plat/registry_store.h"
#include "platform/src/wx/dialog_runner.h"
#include "platform/src/wx/wx_test_window.h"
#include "platform/testing/display_checks.h"
#include "platform/testing/image_probe.h"
#include "platform/testing/screen_capture.h"
#include "platform/testing/temp_folder.h"

namespace {

using plat::fake::check;
using Dlg = CMeshQualityDialog;

// Counts the requests to redraw instead of serving them, so the script can tell that one action
// caused exactly one update.
class CountingDocument : public plat::Document {
public:
    void UpdateAllViews(plat::Wnd*, long, plat::Object*) override { ++updates; }
    int updates = 0;
};

// Returns an empty optional when the capture fails. The failure has then already been recorded as
// a failed check, so callers just skip the part that needs the picture.
std::optional<plat::Image> screen() {
    // What was asked to be drawn is on the screen before xwd reads it.
    plat::wx::wait_for_frames();
    TempFolder folder("mesh-quality-display");
    std::string error;
    std::optional<plat::Image> shot = plat::fake::capture_screen(folder.path(), &error);
    check(shot.has_value(), "the screen can be read");
    if (!shot) std::fprintf(stderr, "%s\n", error.c_str());
    return shot;
}

struct TriangleLimits {
    double ratio = 0, low = 0, high = 0;
};

// Reads the limits back from the mesh rather than the dialog, which is how the script tells an
// applied value from one that is merely typed.
TriangleLimits LimitsOf(const QXMesh& mesh) {
    TriangleLimits l;
    mesh.GetTriangleQualityLimits(l.ratio, l.low, l.high);
    return l;
}

plat::Point screen_of(plat::Dialog& dialog, plat::Point client) {
    return dialog.dialog_host()->client_to_screen(client);
}

plat::Rect screen_rect_of(plat::Dialog& dialog, const plat::Rect& client) {
    const plat::Point a = screen_of(dialog, {client.left, client.top});
    const plat::Point b = screen_of(dialog, {client.right, client.bottom});
    return {a.x, a.y, b.x, b.y};
}

int run() {
    CFEMesh mesh;
    model_mesh_test::AddLooseTriangle(mesh, {0, 0}, {1, 0}, {0, 1});
    CountingDocument document;
    TempFolder folder("mesh-quality-registry");
    plat::RegistryStore store(folder.path());
    Dlg dialog;
    // The checks below depend on these starting values: the maximum angle must still be 120 before
    // Apply, and the highlight starts on so that one click turns it off.
    dialog.m_side_ratio = 10;
    dialog.m_min_angle = 20;
    dialog.m_max_angle = 120;
    dialog.m_hilight = 1;
    dialog.m_divisions = 10;
    dialog.m_document = &document;
    dialog.m_mesh = &mesh;
    dialog.m_user_settings = {&store, "Software\\Orvexa\\Quarvel 6.0\\Model\\"};
    // The script must be set before DoModal, which stays open while the script acts as the user.
    // It captures the locals by reference, and they outlive that call.
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        check(user.widget_text(Dlg::IDC_MIN_ANGLE) == "20", "the minimum angle shows 20");
        if (std::optional<plat::Image> shot = screen()) {
            const struct {
                int id;
                plat::Colour colour;
                const char* what;
            } labels[] = {{Dlg::IDC_RED_LABEL, plat::rgb(255, 0, 0), "red"},
                          {Dlg::IDC_YELLOW_LABEL, plat::rgb(255, 255, 0), "yellow"},
                          {Dlg::IDC_GREEN_LABEL, plat::rgb(0, 255, 0), "green"},
                          {Dlg::IDC_ORANGE_LABEL, plat::rgb(255, 104, 32), "orange"}};
            for (const auto& label : labels) {
                // The label's rectangle is relative to the dialog, but the picture covers the
                // whole screen, so it is converted before its pixels are counted.
                const plat::Rect on_screen = screen_rect_of(dialog, user.widget_rect(label.id));
                const int n = plat::fake::count_colour(*shot, label.colour, on_screen);
                std::fprintf(stderr, "%s label: %d pixels of its colour\n", label.what, n);
                // The test asks for more than 10 pixels instead of an exact number, because the
                // count varies with the font.
                check(n > 10, (std::string("the ") + label.what + " label's word is painted in its colour").c_str());
            }
        }
        // A typed angle waits for Apply.
        user.type(Dlg::IDC_MAX_ANGLE, "130");
        plat::wx::wait_for_frames();
        check(LimitsOf(mesh).high == 120, "a typed angle is not applied");
        user.click(Dlg::IDC_APPLY);
        // The wait ends early once the limit arrives. If it runs out, the check below still runs
        // and records the failure.
        plat::wx::pump_until([&] { return LimitsOf(mesh).high == 130; }, 500);
        plat::wx::wait_for_frames();
        // A count of exactly 1 also shows that typing the angle caused no redraw of its own.
        check(LimitsOf(mesh).high == 130 && mesh.IsQualityShown() && document.updates == 1,
              "Apply applies the typed angle and redraws the views");
        // The ratio is typed without Apply, so finding 7.5 in the mesh shows that the click on the
        // box applied the other fields as well.
        user.type(Dlg::IDC_SIDE_RATIO, "7.5");
        user.click(Dlg::IDC_HILIGHT);
        plat::wx::wait_for_frames();
        check(LimitsOf(mesh).ratio == 7.5 && !mesh.GetQualityHighlight() && document.updates == 2,
              "the highlight box applies when clicked");
        if (std::optional<plat::Image> shot = screen()) {
            shot->write_png(plat::fake::review_image_path("mesh_quality_dialog.png"));
        }
        user.click(plat::IDOK);
        // If OK did not end the dialog, Cancel closes it, so DoModal returns and the check after
        // it fails instead of the run waiting.
        if (!dialog.ended()) user.click(plat::IDCANCEL);
    });
    check(dialog.DoModal() == plat::IDOK, "OK ends the dialog");
    return plat::fake::failed_checks() == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // The default action of the alarm signal ends the process after 60 seconds, even if a dialog
    // is still open.
    alarm(60);  // an unattended run must never hang
    const int code = plat::run_with_wx_dialogs(argc, argv, run);
    std::fprintf(stderr, "mesh quality dialog display test: %s\n", code == 0 ? "passed" : "failed");
    return code;
}
