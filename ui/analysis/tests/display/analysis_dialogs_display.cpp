// The external-boundary, default-external, reset-mesh, mapping-notice and
// project-settings dialogs shown by the wx runner and used through the
// display server: a refused and an accepted factor, a radio chosen, the
// reset question wrapped on screen with its box ticked and Cancel, the
// notice's link clicked with the mouse, and the settings' pages changed by
// clicks on their tabs. Their screenshots go to the review images.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "framework/cad/controls/tips_dialog.h"
#include "framework/core/units.h"
#include "plat/dialog.h"
#include "platform/src/wx/dialog_runner.h"
#include "platform/src/wx/wx_test_window.h"
#include "platform/testing/display_checks.h"
#include "platform/testing/image_probe.h"
#include "ui/analysis/auto_map_mesh_dialog.h"
#include "ui/analysis/create_external_dialog.h"
#include "ui/analysis/default_external_dialog.h"
#include "ui/analysis/project_settings_dialog.h"
#include "ui/analysis/nodal_displacement_dialog.h"
#include "ui/analysis/reset_displacements_dialog.h"
#include "ui/analysis/reset_mesh_dialog.h"
#include "ui/analysis/spring_bolt_dialogs.h"

namespace {

using plat::fake::check;

constexpr char kMeshQuestion[] =
    "Before editing or adding any boundary (with exception of Piezo Lines) the mesh and discretizations have to be "
    "reset.\n\n\nReset mesh and continue?";

// The dialog's client area as the display shows it.
plat::Image client_pixels(plat::Dialog& dialog, plat::WxDialogUser& user) {
    const plat::Size size = user.window_client_size();
    const plat::Point origin = dialog.dialog_host()->client_to_screen({0, 0});
    plat::wx::wait_for_frames();
    return plat::wx::read_screen({origin.x, origin.y, origin.x + size.cx, origin.y + size.cy});
}

void shoot(plat::Dialog& dialog, plat::WxDialogUser& user, const char* name) {
    plat::wx::wait_for_frames();
    client_pixels(dialog, user).write_png(plat::fake::review_image_path(name));
}

// The rows of the rectangle that hold dark pixels: text drawn there.
int inked_rows(const plat::Image& image, const plat::Rect& r) {
    int rows = 0;
    for (int y = std::max(0, r.top); y < std::min(image.height(), r.bottom); ++y) {
        bool inked = false;
        for (int x = std::max(0, r.left); x < std::min(image.width(), r.right) && !inked; ++x) {
            const plat::Colour c = image.pixel(x, y);
            inked = plat::red_of(c) + plat::green_of(c) + plat::blue_of(c) < 3 * 96;
        }
        rows += inked ? 1 : 0;
    }
    return rows;
}

void create_external_dialog() {
    using Dlg = CCreateExternalDialog;
    Dlg dialog;
    dialog.SetExpansionFactor(0.0);
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        check(user.widget_text(Dlg::IDC_FACTOR) == "3", "a factor of 0 shows as 3");
        user.type(Dlg::IDC_FACTOR, "0.1");
        user.click(plat::IDOK);
        check(!dialog.ended(), "a factor of 0.1 keeps the dialog open");
        user.type(Dlg::IDC_FACTOR, "12.5");
        shoot(dialog, user, "create_external_dialog.png");
        user.click(plat::IDOK);
        if (!dialog.ended()) user.click(plat::IDCANCEL);
    });
    check(dialog.DoModal() == plat::IDOK, "OK ends the Create External dialog");
    check(dialog.GetExpansionFactor() == 12.5 && dialog.GetBoundaryType() == Dlg::kBox, "the factor comes back");
}

void default_external_dialog() {
    using Dlg = CDefaultExternalDialog;
    Dlg dialog;
    dialog.m_choice = Dlg::kFixedPinned;
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        // The radio clicked with the mouse, as a user clicks it.
        const plat::Rect radio = user.widget_rect(Dlg::IDC_INFINITE);
        plat::wx::move_mouse(dialog.dialog_host()->client_to_screen({radio.left + 6, (radio.top + radio.bottom) / 2}));
        plat::wx::press_left();
        plat::wx::release_left();
        plat::wx::wait_for_frames();
        shoot(dialog, user, "default_external_dialog.png");
        user.click(plat::IDOK);
        if (!dialog.ended()) user.click(plat::IDCANCEL);
    });
    check(dialog.DoModal() == plat::IDOK, "OK ends the Default External dialog");
    check(dialog.m_choice == Dlg::kInfiniteElements, "infinite elements chosen");
}

void reset_mesh_dialog() {
    using Dlg = CResetMeshDialog;
    Dlg dialog;
    dialog.SetMessage(kMeshQuestion);
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        plat::wx::wait_for_frames();
        const plat::Image screen = client_pixels(dialog, user);
        const plat::Rect text = user.widget_rect(Dlg::IDC_TEXT);
        // The first sentence runs over two lines at least, and the question
        // below them is on screen too: more text rows than two lines hold.
        const int rows = inked_rows(screen, text);
        std::fprintf(stderr, "reset question: %d text rows in a %d pixel high box\n", rows, text.height());
        check(rows > 24, "the question is wrapped into the dialog");
        const plat::Rect below{text.left, text.bottom, text.right, user.widget_rect(Dlg::IDC_DONT_SHOW).top};
        check(inked_rows(screen, below) == 0, "nothing of the text runs below its box");
        user.click(Dlg::IDC_DONT_SHOW);
        shoot(dialog, user, "reset_mesh_dialog.png");
        user.click(plat::IDCANCEL);
    });
    check(dialog.DoModal() == plat::IDCANCEL, "Cancel ends the Reset Mesh dialog");
    check(dialog.GetDontShowAgain(), "the ticked box is read on Cancel");
}

void auto_map_mesh_dialog() {
    using Dlg = CAutoMapMeshDialog;
    std::vector<unsigned long> topics;
    plat::WinHelpHandler previous =
        plat::set_win_help_handler([&](unsigned long data, unsigned) { topics.push_back(data); });
    Dlg dialog;
    dialog.SetMessage(
        "Mapped meshing was applied to 2 region(s). Some regions could not be map meshed.\n\nOnly 3-sided or (convex) "
        "4-sided regions can be map meshed, and the boundaries must be appropriately discretized.");
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        shoot(dialog, user, "auto_map_mesh_dialog.png");
        const plat::Rect link = user.widget_rect(Dlg::IDC_LINK);
        plat::wx::move_mouse(dialog.dialog_host()->client_to_screen({link.left + 4, (link.top + link.bottom) / 2}));
        plat::wx::press_left();
        plat::wx::release_left();
        plat::wx::pump_until([&] { return dialog.ended(); }, 2000);
        if (!dialog.ended()) user.click(plat::IDOK);
    });
    check(dialog.DoModal() == plat::IDOK, "the link closes the notice as OK");
    plat::set_win_help_handler(std::move(previous));
    check(topics == std::vector<unsigned long>{plat::HID_BASE_RESOURCE + Dlg::IDD}, "the link opens the help topic");
}

// Whether the screen over the control shows more than the dialog's face.
bool shows_ink(plat::Dialog& dialog, plat::WxDialogUser& user, int id) {
    const plat::Image screen = client_pixels(dialog, user);
    return inked_rows(screen, user.widget_rect(id)) > 0;
}

void click_tab(plat::Dialog& dialog, int tabs_id, int index) {
    plat::Rect tab;
    dialog.GetDlgItem(tabs_id)->GetItemRect(index, tab);
    const plat::Rect strip = dialog.GetDlgItem(tabs_id)->rect();
    plat::wx::move_mouse(dialog.dialog_host()->client_to_screen(
        {strip.left + (tab.left + tab.right) / 2, strip.top + (tab.top + tab.bottom) / 2}));
    plat::wx::press_left();
    plat::wx::release_left();
    plat::wx::wait_for_frames();
}

void project_settings_dialog() {
    using Dlg = CProjectSettingsDialog;
    GKT_Units units(kUnitsMetricMPa);
    Dlg dialog(units, 0);
    dialog.m_stress_tolerance = 0.0025;
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        plat::wx::wait_for_frames();
        const plat::Size client = user.window_client_size();
        const plat::Rect cancel = user.widget_rect(plat::IDCANCEL);
        std::fprintf(stderr, "project settings: client %d x %d, Cancel ends at %d, %d\n", client.cx, client.cy,
                     cancel.right, cancel.bottom);
        check(client.cx > cancel.right && client.cx < cancel.right + 40 && client.cy > cancel.bottom &&
                  client.cy < cancel.bottom + 40,
              "the dialog ends a margin beyond Cancel");
        click_tab(dialog, Dlg::IDC_TABS, Dlg::kGeneralPage);
        check(shows_ink(dialog, user, Dlg::IDC_UNITS_SUMMARY), "the General page shows the units summary");
        shoot(dialog, user, "project_settings_general.png");
        click_tab(dialog, Dlg::IDC_TABS, Dlg::kStressPage);
        check(dialog.GetCurrentPage() == Dlg::kStressPage, "a click on the Stress Analysis tab selects it");
        check(user.widget_text(Dlg::IDC_STRESS_TOLERANCE) == "0.0025", "the stress page shows its tolerance");
        check(shows_ink(dialog, user, Dlg::IDC_STRESS_TOLERANCE), "the tolerance is on screen");
        check(!dialog.GetDlgItem(Dlg::IDC_UNITS_SUMMARY)->IsWindowVisible(), "the General page is hidden");
        user.type(Dlg::IDC_LOAD_STEPS, "0");
        plat::wx::wait_for_frames();
        check(user.widget_text(Dlg::IDC_LOAD_STEPS) == "Auto", "no load steps show as Auto");
        click_tab(dialog, Dlg::IDC_TABS, Dlg::kStrengthReductionPage);
        user.click(Dlg::IDC_DETERMINE_SRF);
        shoot(dialog, user, "project_settings_dialog.png");
        user.click(plat::IDOK);
        if (!dialog.ended()) user.click(plat::IDCANCEL);
    });
    check(dialog.DoModal() == plat::IDOK, "OK ends the Project Settings dialog");
    check(dialog.m_determine_srf == 1 && dialog.m_load_steps == 0, "the values come back");
}

void add_spring_dialog() {
    using Dlg = CAddSpringDialog;
    Dlg dialog{GKT_Units(kUnitsMetricMPa)};
    dialog.m_stage_count = 3;
    dialog.m_install_stage = 1;
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        check(user.widget_text(Dlg::IDC_INSTALL) == "2", "the spring is proposed for the view's stage");
        check(user.widget_text(Dlg::IDC_KX_LABEL) == "Spring stiffness, Kx (MN/m/m):", "with the stiffness unit");
        user.type(Dlg::IDC_KX, "0");
        user.click(plat::IDOK);
        check(!dialog.ended(), "a stiffness of 0 keeps the dialog open");
        user.type(Dlg::IDC_KX, "1000");
        user.type(Dlg::IDC_KY, "2000");
        user.type(Dlg::IDC_FX, "-5");
        user.click(Dlg::IDC_REMOVE);
        user.type(Dlg::IDC_REMOVE_STAGE, "3");
        shoot(dialog, user, "add_spring_dialog.png");
        user.click(plat::IDOK);
        if (!dialog.ended()) user.click(plat::IDCANCEL);
    });
    check(dialog.DoModal() == plat::IDOK, "OK ends the Add Nodal Spring dialog");
    check(dialog.m_kx == 1000 && dialog.m_ky == 2000 && dialog.m_fx == -5 && dialog.m_install_stage == 1 &&
              dialog.m_remove && dialog.m_remove_stage == 2,
          "the spring's values and stages come back");
}

void stretch_bolts_dialog() {
    using Dlg = CStretchBoltsDialog;
    Dlg dialog{GKT_Units(kUnitsMetricMPa)};
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        user.type(Dlg::IDC_LENGTH, "0");
        user.click(plat::IDOK);
        check(!dialog.ended(), "a stretch of 0 keeps the dialog open");
        user.type(Dlg::IDC_LENGTH, "1");
        shoot(dialog, user, "stretch_bolts_dialog.png");
        user.click(plat::IDOK);
        if (!dialog.ended()) user.click(plat::IDCANCEL);
    });
    check(dialog.DoModal() == plat::IDOK && dialog.m_length == 1.0, "OK gives the stretch length");
}

void reset_displacements_dialog() {
    using Dlg = CResetDisplacementsDialog;
    Dlg dialog(5);
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        user.click(Dlg::IDC_RESET);
        user.click(Dlg::IDC_ADD);
        plat::wx::wait_for_frames();
        check(dialog.grid().GetRowCount() == 3, "ticking the box and Add Stage give two rows");
        check(shows_ink(dialog, user, Dlg::IDC_GRID), "the grid is on screen");
        shoot(dialog, user, "reset_displacements_dialog.png");
        user.click(plat::IDOK);
        if (!dialog.ended()) user.click(plat::IDCANCEL);
    });
    check(dialog.DoModal() == plat::IDOK, "OK ends the Reset All Displacements dialog");
    check(dialog.m_stages == std::vector<int>{1, 2}, "with stages 1 and 2");
}

void nodal_displacement_dialog() {
    using Dlg = CNodalDisplacementDialog;
    using XY = CStageFactorsXYDialog;
    Dlg dialog{GKT_Units(kUnitsMetricMPa)};
    dialog.m_stage_count = 4;
    bool factors_shown = false;
    plat::set_wx_dialog_script([&](plat::WxDialogUser& user) {
        check(user.widget_text(Dlg::IDC_USE_X) == "Displacement in the &X direction (m):", "the length unit");
        user.type(Dlg::IDC_X, "0.002");
        user.click(Dlg::IDC_STAGED);
        plat::set_wx_dialog_script([&](plat::WxDialogUser& factors) {
            factors_shown = true;
            auto& xy = dynamic_cast<XY&>(factors.dialog());
            factors.click(XY::IDC_DIFFERENT);
            const plat::Rect cell = xy.grid().CellRect(2, XY::kFreeYCol);
            factors.click_at(XY::IDC_GRID, {(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2});
            check(!xy.grid().IsCellEditable(2, XY::kFactorYCol), "a ticked Free Y makes its factor read-only");
            shoot(xy, factors, "stage_factors_xy_dialog.png");
            factors.click(plat::IDOK);
        });
        user.click(Dlg::IDC_STAGE_FACTORS);
        shoot(dialog, user, "nodal_displacement_dialog.png");
        user.click(plat::IDOK);
        if (!dialog.ended()) user.click(plat::IDCANCEL);
    });
    check(dialog.DoModal() == plat::IDOK && factors_shown, "OK ends the Nodal Displacement dialog");
    check(dialog.m_different && *dialog.m_free_y.GetAt(1) == 1 && *dialog.m_free_x.GetAt(1) == 0,
          "Y is released in stage 2 alone");
}

int run() {
    CTipsManager::SetHtmlHelpMode(true);
    nodal_displacement_dialog();
    add_spring_dialog();
    stretch_bolts_dialog();
    reset_displacements_dialog();
    create_external_dialog();
    default_external_dialog();
    reset_mesh_dialog();
    auto_map_mesh_dialog();
    project_settings_dialog();
    return plat::fake::failed_checks() == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    alarm(90);  // an unattended run must never hang
    const int code = plat::run_with_wx_dialogs(argc, argv, run);
    std::fprintf(stderr, "analysis dialogs display test: %s\n", code == 0 ? "passed" : "failed");
    return code;
}
