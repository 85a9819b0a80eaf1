#include "framework/cad/controls/preferences_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/message_box_recorder.h"
#include "platform/testing/scripted_dialog_runner.h"

namespace {

using plat::fake::DialogDriver;
using plat::fake::MessageBoxRecorder;
using plat::fake::ScriptedDialogRunner;
using Dlg = CPreferencesDialog;

std::vector<std::string> texts(const MessageBoxRecorder& boxes) {
    std::vector<std::string> out;
    for (const auto& box : boxes.boxes()) out.push_back(box.text);
    return out;
}

TEST(PreferencesDialog, ShowsTheCallersValuesAndHandsBackTheUsersChoice) {
    Dlg dialog;
    dialog.m_author = "A. Engineer";
    dialog.m_company = "Tunnels Ltd";
    dialog.m_window_tabs = 1;
    dialog.m_vertex_style = Dlg::kVertexCross;
    dialog.m_infoviewer_coordinates = Dlg::kInfoNone;
    dialog.m_dxf_arc_segments = 24;
    dialog.m_dxf_epsilon = 1e-8;
    ScriptedDialogRunner runner;
    runner.expect(Dlg::IDD, [](DialogDriver& d) {
        EXPECT_EQ(d.dialog().GetWindowText(), "Preferences");
        EXPECT_EQ(d.item(Dlg::IDC_AUTHOR)->GetWindowText(), "A. Engineer");
        EXPECT_EQ(d.item(Dlg::IDC_AUTO_LINER_REMOVAL)->GetCheck(), 1) << "on in a new dialog";
        EXPECT_EQ(d.item(Dlg::IDC_WINDOW_TABS)->GetCheck(), 1);
        EXPECT_EQ(d.item(Dlg::IDC_DXF_ARC)->GetWindowText(), "24");
        EXPECT_EQ(d.item(Dlg::IDC_DXF_EPSILON)->GetWindowText(), "1e-08");
        EXPECT_EQ(d.item(Dlg::IDC_VERTEX_STYLE)->GetLBText(d.item(Dlg::IDC_VERTEX_STYLE)->GetCurSel()), "Cross");
        const plat::DlgItem* info = d.item(Dlg::IDC_INFOVIEWER);
        ASSERT_EQ(info->GetCount(), 3);
        EXPECT_EQ(info->GetLBText(0), "All");
        EXPECT_EQ(info->GetLBText(1), "Visible Only");
        EXPECT_EQ(info->GetLBText(info->GetCurSel()), "None");

        d.type(Dlg::IDC_COMPANY, "Slopes Inc");
        d.click(Dlg::IDC_SEGMENT_LENGTH);
        d.select(Dlg::IDC_VERTEX_STYLE, "Circle");
        d.select(Dlg::IDC_INFOVIEWER, "Visible Only");
        d.click(Dlg::IDC_RESET);
        EXPECT_FALSE(d.dialog().ended()) << "Reset only notes the request";
        d.click(plat::IDOK);
    });
    ASSERT_EQ(dialog.DoModal(), plat::IDOK);
    EXPECT_EQ(dialog.m_company, "Slopes Inc");
    EXPECT_EQ(dialog.m_segment_length, 1);
    EXPECT_EQ(dialog.m_vertex_style, Dlg::kVertexCircle);
    EXPECT_EQ(dialog.m_infoviewer_coordinates, Dlg::kInfoVisibleOnly);
    EXPECT_TRUE(dialog.m_reset);
    EXPECT_EQ(dialog.m_dxf_epsilon, 1e-8);
}

TEST(PreferencesDialog, RefusesDxfValuesOutOfTheirRanges) {
    const std::string arc_message = plat::format_prompt(plat::AFX_IDP_PARSE_INT_RANGE, "1", "10000");
    const std::string epsilon_message = "DXF epsilon is out of range. The valid value range is [0,1e300].";
    struct Case {
        const char* name;
        std::string arc;
        std::string epsilon;
        bool accepted;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"no arc segments", "0", "1e-8", false, {arc_message}},
        {"too many arc segments", "10001", "1e-8", false, {arc_message}},
        {"one arc segment", "1", "1e-8", true, {}},
        {"most arc segments", "10000", "0", true, {}},
        {"negative epsilon", "16", "-1e-9", false, {epsilon_message}},
        {"empty epsilon", "16", "", false, {"\"DXF epsilon\" needs a number. The valid value range is [0,1e300]."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageBoxRecorder boxes;
        Dlg dialog;
        ScriptedDialogRunner runner;
        runner.expect(Dlg::IDD, [&](DialogDriver& d) {
            d.type(Dlg::IDC_DXF_ARC, c.arc);
            d.type(Dlg::IDC_DXF_EPSILON, c.epsilon);
            d.click(plat::IDOK);
            EXPECT_EQ(d.dialog().ended(), c.accepted);
        });
        EXPECT_EQ(dialog.DoModal() == plat::IDOK, c.accepted);
        EXPECT_EQ(texts(boxes), c.messages);
    }
}

TEST(PreferencesDialog, CancelLeavesTheCallersValuesAndTipsExplainTheChoices) {
    Dlg dialog;
    dialog.m_author = "Kept";
    ScriptedDialogRunner runner;
    runner.expect(Dlg::IDD, [&](DialogDriver& d) {
        d.type(Dlg::IDC_AUTHOR, "Changed");
        d.click(Dlg::IDC_RESET);
        std::vector<int> tipped;
        for (const TipRecord& tip : dialog.m_tips.tips())
            for (const int id : {Dlg::IDC_XP_MENUS, Dlg::IDC_RESET, Dlg::IDC_RESET_LABEL, Dlg::IDC_INFOVIEWER})
                if (plat::DlgItem* item = d.item(id); item && tip.window == item->GetSafeHwnd()) tipped.push_back(id);
        EXPECT_EQ(tipped.size(), 4u);
        d.click(plat::IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), plat::IDCANCEL);
    EXPECT_EQ(dialog.m_author, "Kept");
}

}  // namespace
