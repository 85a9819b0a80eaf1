#include "ui/analysis/dxf_import_error_dialog.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/testing/scripted_dialog_runner.h"

namespace {

using Dlg = CDXFImportErrorDialog;
using plat::fake::DialogDriver;
using plat::fake::ScriptedDialogRunner;

// The explanation under the information sign; the link opens the help on
// importing DXF files and closes the dialog as OK does.
TEST(DXFImportErrorDialog, ShowsItsTextAndTheLinkOpensItsHelp) {
    std::vector<unsigned long> topics;
    plat::WinHelpHandler previous =
        plat::set_win_help_handler([&](unsigned long data, unsigned) { topics.push_back(data); });
    Dlg dialog;
    dialog.m_text = "Line 7 of the file is not valid DXF.";
    ScriptedDialogRunner runner;
    runner.expect(Dlg::IDD, [&](DialogDriver& d) {
        EXPECT_EQ(d.dialog().GetWindowText(), "DXF Import Error");
        EXPECT_EQ(d.dialog().GetDlgItemText(Dlg::IDC_TEXT), "Line 7 of the file is not valid DXF.");
        EXPECT_EQ(d.dialog().GetDlgItemText(Dlg::IDC_LINK), "See DXF Import in Help for more details");
        d.move_to(d.centre_of(Dlg::IDC_LINK));
        EXPECT_EQ(d.host().item_cursor(*d.item(Dlg::IDC_LINK)), Dlg::IDC_LINK_CURSOR);
        EXPECT_TRUE(d.click(Dlg::IDC_LINK));
        EXPECT_TRUE(d.host().ended());
    });
    EXPECT_EQ(dialog.DoModal(), plat::IDOK);
    plat::set_win_help_handler(std::move(previous));
    EXPECT_EQ(topics, std::vector<unsigned long>{plat::HID_BASE_RESOURCE + Dlg::IDD});
}

}  // namespace
