#include "framework/cad/controls/seismic_loading_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/message_box_recorder.h"
#include "platform/testing/scripted_dialog_runner.h"

namespace {

using plat::fake::DialogDriver;
using plat::fake::MessageBoxRecorder;
using plat::fake::ScriptedDialogRunner;
using Dlg = CSeismicLoadingDialog;

TEST(SeismicLoadingDialog, CoefficientsUpToAHundredEitherWay) {
    const std::string refused = "Seismic coefficient is out of range. The valid value range is [-100,100].";
    struct Case {
        const char* name;
        std::string horizontal;
        std::string vertical;
        bool accepted;
    };
    const Case cases[] = {
        {"the largest", "100", "-100", true},
        {"beyond", "100.5", "0", false},
        {"beyond downwards", "0", "-100.5", false},
        {"no number", "0.1x", "0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageBoxRecorder boxes;
        Dlg dialog;
        dialog.m_stage_count = 3;
        dialog.m_application = Dlg::kAppliedInStage;
        ScriptedDialogRunner runner;
        runner.expect(Dlg::IDD, [&](DialogDriver& d) {
            EXPECT_EQ(d.dialog().GetFocus(), d.item(Dlg::IDC_HORIZONTAL));
            d.type(Dlg::IDC_HORIZONTAL, c.horizontal);
            d.type(Dlg::IDC_VERTICAL, c.vertical);
            d.click(plat::IDOK);
        });
        EXPECT_EQ(dialog.DoModal() == plat::IDOK, c.accepted);
        ASSERT_EQ(boxes.boxes().size(), c.accepted ? 0u : 1u);
        if (!c.accepted)
            EXPECT_EQ(boxes.boxes()[0].text,
                      std::string(c.name) == "no number"
                          ? "\"Seismic coefficient\" needs a number. The valid value range is [-100,100]."
                          : refused);
        if (c.accepted) EXPECT_EQ(dialog.m_horizontal, 100.0);
    }
}

TEST(SeismicLoadingDialog, WithTheBodyForceTheStageWaitsButIsStillExchanged) {
    Dlg dialog;
    dialog.m_stage_count = 4;
    dialog.m_stage = 2;
    dialog.m_application = Dlg::kAppliedWithBodyForce;
    ScriptedDialogRunner runner;
    runner.expect(Dlg::IDD, [](DialogDriver& d) {
        EXPECT_FALSE(d.item(Dlg::IDC_STAGE)->IsWindowEnabled());
        EXPECT_FALSE(d.item(Dlg::IDC_STAGE_SPIN)->IsWindowEnabled());
        d.click(Dlg::IDC_IN_STAGE);
        EXPECT_TRUE(d.item(Dlg::IDC_STAGE)->IsWindowEnabled());
        d.type(Dlg::IDC_STAGE, "3");
        d.click(Dlg::IDC_WITH_BODY_FORCE);
        EXPECT_FALSE(d.item(Dlg::IDC_STAGE)->IsWindowEnabled());
        d.click(plat::IDOK);
    });
    ASSERT_EQ(dialog.DoModal(), plat::IDOK);
    EXPECT_EQ(dialog.m_application, Dlg::kAppliedWithBodyForce);
    EXPECT_EQ(dialog.m_stage, 3);
}

TEST(SeismicLoadingDialog, TheStageLiesAmongTheModelsStages) {
    MessageBoxRecorder boxes;
    Dlg dialog;
    dialog.m_stage_count = 4;
    dialog.m_application = Dlg::kAppliedInStage;
    ScriptedDialogRunner runner;
    runner.expect(Dlg::IDD, [](DialogDriver& d) {
        d.type(Dlg::IDC_STAGE, "5");
        d.click(plat::IDOK);
        EXPECT_FALSE(d.dialog().ended());
        EXPECT_EQ(d.dialog().GetFocus(), d.item(Dlg::IDC_STAGE));
    });
    EXPECT_EQ(dialog.DoModal(), plat::IDCANCEL);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, plat::format_prompt(plat::AFX_IDP_PARSE_INT_RANGE, "1", "4"));
}

}  // namespace
