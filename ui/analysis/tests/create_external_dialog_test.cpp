#include "ui/analysis/create_external_dialog.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/cad/controls/image_button.h"
#include "platform/testing/message_box_recorder.h"
#include "platform/testing/scripted_dialog_runner.h"

namespace {

using Dlg = CCreateExternalDialog;
using plat::fake::DialogDriver;
using plat::fake::MessageBoxRecorder;
using plat::fake::ScriptedDialogRunner;

// What the opener gets: the list, the factor shown, where the focus is.
TEST(CreateExternalDialog, OpensOnTheFactorWithTheShapesListed) {
    struct Case {
        const char* name;
        double given;
        int type;
        const char* shown;
        bool factor_enabled;
    };
    const Case cases[] = {
        {"no factor yet: the default", 0.0, Dlg::kBox, "3", true},
        {"the mesh set-up's factor", 1.5, Dlg::kHull, "1.5", true},
        {"drawn by the user", 2.0, Dlg::kUserDefined, "2", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dlg dialog;
        dialog.SetExpansionFactor(c.given);
        dialog.SetBoundaryType(c.type);
        ScriptedDialogRunner runner;
        runner.expect(Dlg::IDD, [&](DialogDriver& d) {
            EXPECT_EQ(d.dialog().GetWindowText(), "Create External Boundary");
            EXPECT_EQ(d.item(Dlg::IDC_BOUNDARY_TYPE)->items(),
                      (std::vector<std::string>{"Box", "Circle", "Hull", "User Defined"}));
            EXPECT_EQ(d.item(Dlg::IDC_BOUNDARY_TYPE)->GetCurSel(), c.type);
            EXPECT_EQ(d.dialog().GetDlgItemText(Dlg::IDC_FACTOR), c.shown);
            EXPECT_EQ(d.dialog().GetDlgItemText(Dlg::IDC_FACTOR_LABEL), "&Expansion Factor:");
            EXPECT_EQ(d.item(Dlg::IDC_FACTOR)->IsWindowEnabled(), c.factor_enabled);
            EXPECT_EQ(d.item(Dlg::IDC_FACTOR_LABEL)->IsWindowEnabled(), c.factor_enabled);
            // The focus in the factor, all of it selected, to be typed over.
            ASSERT_NE(d.dialog().GetFocus(), nullptr);
            EXPECT_EQ(d.dialog().GetFocus()->GetDlgCtrlID(), Dlg::IDC_FACTOR);
            int start = 0, end = 0;
            d.item(Dlg::IDC_FACTOR)->GetSel(start, end);
            EXPECT_EQ(start, 0);
            EXPECT_EQ(end, int(std::string(c.shown).size()));
            // OK and Cancel are the program's flat buttons.
            EXPECT_NE(dynamic_cast<CImageButton*>(d.item(plat::IDOK)->subclass()), nullptr);
            EXPECT_NE(dynamic_cast<CImageButton*>(d.item(plat::IDCANCEL)->subclass()), nullptr);
            d.click(plat::IDOK);
        });
        EXPECT_EQ(dialog.DoModal(), plat::IDOK);
        EXPECT_EQ(dialog.GetBoundaryType(), c.type);
        EXPECT_EQ(dialog.GetExpansionFactor(), c.given == 0.0 ? 3.0 : c.given);
    }
}

// The factor is checked on OK, also when User Defined has disabled it; a
// refused factor keeps the dialog open with the edit focused.
TEST(CreateExternalDialog, ChecksTheFactorOnOKWhateverTheType) {
    struct Case {
        const char* typed;
        int type;
        const char* message;  // null: accepted
    };
    const Case cases[] = {
        {"0.2", Dlg::kBox, nullptr},
        {"1000", Dlg::kCircle, nullptr},
        {"7.25", Dlg::kUserDefined, nullptr},
        {"0.1", Dlg::kBox, "Please enter a number between 0.2 and 1000."},
        {"1000.5", Dlg::kHull, "Please enter a number between 0.2 and 1000."},
        {"0.1", Dlg::kUserDefined, "Please enter a number between 0.2 and 1000."},
        {"abc", Dlg::kBox, "\"Expansion Factor\" needs a number."},
        {"", Dlg::kUserDefined, "\"Expansion Factor\" needs a number."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " as type " + std::to_string(c.type));
        MessageBoxRecorder boxes;
        Dlg dialog;
        ScriptedDialogRunner runner;
        runner.expect(Dlg::IDD, [&](DialogDriver& d) {
            EXPECT_TRUE(d.type(Dlg::IDC_FACTOR, c.typed));
            EXPECT_TRUE(d.select(Dlg::IDC_BOUNDARY_TYPE, c.type));
            EXPECT_EQ(d.item(Dlg::IDC_FACTOR)->IsWindowEnabled(), c.type != Dlg::kUserDefined);
            d.click(plat::IDOK);
            EXPECT_EQ(d.host().ended(), c.message == nullptr);
            if (!c.message) return;
            ASSERT_EQ(boxes.boxes().size(), 1u);
            EXPECT_EQ(boxes.boxes()[0].text, c.message);
            EXPECT_EQ(d.dialog().GetFocus()->GetDlgCtrlID(), Dlg::IDC_FACTOR);
            d.click(plat::IDCANCEL);
        });
        EXPECT_EQ(dialog.DoModal(), c.message ? plat::IDCANCEL : plat::IDOK);
        if (c.message) continue;
        EXPECT_TRUE(boxes.boxes().empty());
        EXPECT_EQ(dialog.GetBoundaryType(), c.type);
        EXPECT_EQ(dialog.GetExpansionFactor(), std::stod(c.typed));
    }
}

// The spin steps in whole numbers and stays within 1 to 1000.
TEST(CreateExternalDialog, TheSpinStepsWholeNumbersFromOneToAThousand) {
    struct Case {
        const char* from;
        int delta;
        const char* to;
    };
    const Case cases[] = {{"3", 1, "4"}, {"3", -1, "2"}, {"1", -1, "1"}, {"1000", 1, "1000"}, {"999", 5, "1000"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " by " + std::to_string(c.delta));
        Dlg dialog;
        ScriptedDialogRunner runner;
        runner.expect(Dlg::IDD, [&](DialogDriver& d) {
            d.type(Dlg::IDC_FACTOR, c.from);
            EXPECT_TRUE(d.spin(Dlg::IDC_FACTOR_SPIN, c.delta));
            EXPECT_EQ(d.dialog().GetDlgItemText(Dlg::IDC_FACTOR), c.to);
            d.click(plat::IDOK);
        });
        EXPECT_EQ(dialog.DoModal(), plat::IDOK);
        EXPECT_EQ(dialog.GetExpansionFactor(), std::stod(c.to));
    }
}

}  // namespace
