#include "ui/analysis/reset_mesh_dialog.h"

#include <functional>

#include <gtest/gtest.h>

#include "plat/image.h"
#include "platform/testing/scripted_dialog_runner.h"

namespace {

using Dlg = CResetMeshDialog;
using plat::fake::DialogDriver;
using plat::fake::ScriptedDialogRunner;

// The caller's question under the warning sign, and the box that switches
// the question off, read whichever way the dialog closes.
TEST(ResetMeshDialog, AsksTheCallersQuestionAndReadsTheBoxOnEveryAnswer) {
    struct Case {
        const char* name;
        bool tick;
        int result;
        std::function<void(DialogDriver&)> close;
    };
    const Case cases[] = {
        {"OK", false, plat::IDOK, [](DialogDriver& d) { d.click(plat::IDOK); }},
        {"ticked, OK", true, plat::IDOK, [](DialogDriver& d) { d.click(plat::IDOK); }},
        {"ticked, Cancel", true, plat::IDCANCEL, [](DialogDriver& d) { d.click(plat::IDCANCEL); }},
        {"Cancel", false, plat::IDCANCEL, [](DialogDriver& d) { d.click(plat::IDCANCEL); }},
        {"ticked, Escape", true, plat::IDCANCEL, [](DialogDriver& d) { d.escape(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dlg dialog;
        dialog.SetMessage("Reset discretizations and continue?");
        ScriptedDialogRunner runner;
        runner.expect(Dlg::IDD, [&](DialogDriver& d) {
            EXPECT_EQ(d.dialog().GetWindowText(), "Reset Mesh");
            EXPECT_EQ(d.dialog().GetDlgItemText(Dlg::IDC_TEXT), "Reset discretizations and continue?");
            EXPECT_EQ(d.dialog().GetDlgItemText(Dlg::IDC_DONT_SHOW), "&Do not show this warning");
            EXPECT_FALSE(d.dialog().IsDlgButtonChecked(Dlg::IDC_DONT_SHOW));
            // The warning sign: a yellow triangle with a black mark.
            const plat::Image sign = d.paint(Dlg::IDC_ICON);
            int yellow = 0, black = 0;
            for (int y = 0; y < sign.height(); ++y)
                for (int x = 0; x < sign.width(); ++x) {
                    yellow += sign.pixel(x, y) == plat::rgb(255, 204, 0);
                    black += sign.pixel(x, y) == plat::rgb(0, 0, 0);
                }
            EXPECT_GT(yellow, sign.width() * sign.height() / 4);
            EXPECT_GT(black, 10);
            if (c.tick) EXPECT_TRUE(d.click(Dlg::IDC_DONT_SHOW));
            c.close(d);
        });
        EXPECT_EQ(dialog.DoModal(), c.result);
        EXPECT_EQ(runner.pending_scripts(), 0u);
        EXPECT_EQ(dialog.GetDontShowAgain(), c.tick);
    }
}

// The question wraps to the dialog's width, as the system's statics do: its
// first sentence alone is far wider than the dialog.
TEST(ResetMeshDialog, TheQuestionWrapsToTheDialogsWidth) {
    const std::string question =
        "Before editing or adding any boundary (with exception of Piezo Lines) the mesh and discretizations have to be "
        "reset.";
    Dlg dialog;
    dialog.SetMessage(question);
    ScriptedDialogRunner runner;
    runner.expect(Dlg::IDD, [&](DialogDriver& d) {
        EXPECT_EQ(d.dialog().GetDlgItemText(Dlg::IDC_TEXT), question);
        const plat::Image text = d.paint(Dlg::IDC_TEXT);
        const plat::Colour ink = plat::GetSysColor(plat::COLOR_BTNTEXT);
        // The rows with ink: the first line's, and a second line's below it.
        int inked = 0, lowest = -1;
        for (int y = 0; y < text.height(); ++y)
            for (int x = 0; x < text.width(); ++x)
                if (text.pixel(x, y) == ink) {
                    ++inked;
                    lowest = y;
                }
        EXPECT_GT(inked, 100);
        EXPECT_GE(lowest, 16);
        d.click(plat::IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), plat::IDOK);
}

}  // namespace
