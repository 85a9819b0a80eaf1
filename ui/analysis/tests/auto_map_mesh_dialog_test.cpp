#include "ui/analysis/auto_map_mesh_dialog.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "plat/dialog.h"
#include "platform/testing/scripted_dialog_runner.h"

namespace {

using Dlg = CAutoMapMeshDialog;
using plat::fake::DialogDriver;
using plat::fake::ScriptedDialogRunner;

constexpr char kNoneMapped[] =
    "Could not find any region suitable for mapped meshing.\n\nOnly 3-sided or (convex) 4-sided regions can be map "
    "meshed, and the boundaries must be appropriately discretized.";

// The notice under the information sign; its link opens the dialog's help
// topic and closes the notice as OK does.
TEST(AutoMapMeshDialog, TheLinkOpensTheHelpTopicAndCloses) {
    for (const bool html : {true, false}) {
        SCOPED_TRACE(html ? "HTML help" : "classic help");
        std::vector<unsigned long> topics;
        plat::WinHelpHandler previous =
            plat::set_win_help_handler([&](unsigned long data, unsigned) { topics.push_back(data); });
        CTipsManager::SetHtmlHelpMode(html);
        Dlg dialog;
        dialog.SetMessage(kNoneMapped);
        ScriptedDialogRunner runner;
        runner.expect(Dlg::IDD, [&](DialogDriver& d) {
            EXPECT_EQ(d.dialog().GetWindowText(), "Automatic Map Mesh");
            EXPECT_EQ(d.dialog().GetDlgItemText(Dlg::IDC_TEXT), kNoneMapped);
            EXPECT_EQ(d.dialog().GetDlgItemText(Dlg::IDC_LINK), "Click here for more information");
            d.move_to(d.centre_of(Dlg::IDC_LINK));
            EXPECT_EQ(d.host().item_cursor(*d.item(Dlg::IDC_LINK)), Dlg::IDC_LINK_CURSOR);
            EXPECT_EQ(d.tip(), "");
            EXPECT_TRUE(d.click(Dlg::IDC_LINK));
            EXPECT_TRUE(d.host().ended());
            // The wait cursor while the help opens.
            EXPECT_FALSE(d.host().cursor_log().empty());
        });
        EXPECT_EQ(dialog.DoModal(), plat::IDOK);
        plat::set_win_help_handler(std::move(previous));
        CTipsManager::SetHtmlHelpMode(true);
        // Classic help goes through the dialog's own WinHelp, which reaches the
        // application's handler as HTML help does.
        EXPECT_EQ(topics, std::vector<unsigned long>{plat::HID_BASE_RESOURCE + Dlg::IDD});
    }
}

}  // namespace
