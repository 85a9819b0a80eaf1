#include "ui/analysis/default_external_dialog.h"

#include <gtest/gtest.h>

#include "platform/testing/scripted_dialog_runner.h"

namespace {

using Dlg = CDefaultExternalDialog;
using plat::fake::DialogDriver;
using plat::fake::ScriptedDialogRunner;

// The radios show the opener's choice and give back the user's; Cancel
// leaves the choice as it was.
TEST(DefaultExternalDialog, TheRadiosCarryTheChoice) {
    struct Case {
        const char* name;
        int given;
        int click;  // 0: none
        int button;
        int chosen;
    };
    const Case cases[] = {
        {"fixed kept", Dlg::kFixedPinned, 0, plat::IDOK, Dlg::kFixedPinned},
        {"to infinite elements", Dlg::kFixedPinned, Dlg::IDC_INFINITE, plat::IDOK, Dlg::kInfiniteElements},
        {"to fixed/pinned", Dlg::kInfiniteElements, Dlg::IDC_FIXED, plat::IDOK, Dlg::kFixedPinned},
        {"nothing set, then chosen", Dlg::kNone, Dlg::IDC_INFINITE, plat::IDOK, Dlg::kInfiniteElements},
        {"cancelled", Dlg::kInfiniteElements, Dlg::IDC_FIXED, plat::IDCANCEL, Dlg::kInfiniteElements},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dlg dialog;
        dialog.m_choice = c.given;
        ScriptedDialogRunner runner;
        runner.expect(Dlg::IDD, [&](DialogDriver& d) {
            EXPECT_EQ(d.dialog().GetWindowText(), "Default External");
            EXPECT_EQ(d.dialog().GetDlgItemText(Dlg::IDC_FIXED), "Fixed/Pinned");
            EXPECT_EQ(d.dialog().GetDlgItemText(Dlg::IDC_INFINITE), "Infinite Elements");
            EXPECT_EQ(d.dialog().IsDlgButtonChecked(Dlg::IDC_FIXED), c.given == Dlg::kFixedPinned);
            EXPECT_EQ(d.dialog().IsDlgButtonChecked(Dlg::IDC_INFINITE), c.given == Dlg::kInfiniteElements);
            if (c.click) EXPECT_TRUE(d.click(c.click));
            d.click(c.button);
        });
        EXPECT_EQ(dialog.DoModal(), c.button);
        if (c.button == plat::IDOK) EXPECT_EQ(dialog.m_choice, c.chosen);
    }
}

}  // namespace
