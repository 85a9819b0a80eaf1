#include "ui/analysis/point_entry_dialog.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/testing/message_box_recorder.h"
#include "platform/testing/scripted_dialog_runner.h"

namespace {

using Dlg = CPointEntryDialog;
using plat::fake::DialogDriver;
using plat::fake::MessageBoxRecorder;
using plat::fake::ScriptedDialogRunner;

// The typed world point comes back to the last bit, exponents and all; a
// field that holds no finite number is named in the message, keeps the
// focus and keeps the dialog open.
TEST(PointEntryDialog, TakesAnyFiniteNumberAndNamesTheFieldThatIsNone) {
    struct Case {
        const char* x;
        const char* y;
        std::optional<double> x_read, y_read;  // nullopt: refused
        int refused_id;
    };
    const std::string x_message = "\"X\" needs a number. The valid value range is (-inf,inf).";
    const Case cases[] = {
        {"0", "0", 0.0, 0.0, 0},
        {"100", "-75", 100.0, -75.0, 0},
        {"1e3", "5.12345678e5", 1000.0, 512345.678, 0},
        {" 512345.678 ", "4500000.125", 512345.678, 4500000.125, 0},
        {"", "0", std::nullopt, 0.0, Dlg::IDC_X},
        {"abc", "0", std::nullopt, 0.0, Dlg::IDC_X},
        {"nan", "0", std::nullopt, 0.0, Dlg::IDC_X},
        {"1e999", "0", std::nullopt, 0.0, Dlg::IDC_X},
        {"1", "1,5", 1.0, std::nullopt, Dlg::IDC_Y},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.x) + " / " + c.y);
        MessageBoxRecorder boxes;
        Dlg dialog;
        ScriptedDialogRunner runner;
        runner.expect(Dlg::IDD, [&](DialogDriver& d) {
            EXPECT_TRUE(d.type(Dlg::IDC_X, c.x));
            EXPECT_TRUE(d.type(Dlg::IDC_Y, c.y));
            d.enter();
            EXPECT_EQ(d.host().ended(), c.refused_id == 0);
            if (!c.refused_id) return;
            ASSERT_EQ(boxes.boxes().size(), 1u);
            EXPECT_EQ(boxes.boxes()[0].text, c.refused_id == Dlg::IDC_X ? x_message : "\"Y" + x_message.substr(2));
            ASSERT_NE(d.dialog().GetFocus(), nullptr);
            EXPECT_EQ(d.dialog().GetFocus()->GetDlgCtrlID(), c.refused_id);
            // Mended, the same dialog takes it.
            EXPECT_TRUE(d.type(c.refused_id, "2"));
            d.click(plat::IDOK);
            EXPECT_TRUE(d.host().ended());
        });
        ASSERT_EQ(dialog.DoModal(), plat::IDOK);
        EXPECT_EQ(dialog.m_x, c.x_read.value_or(2.0));
        EXPECT_EQ(dialog.m_y, c.y_read.value_or(2.0));
        if (!c.refused_id) EXPECT_TRUE(boxes.boxes().empty());
    }
}

// It opens on the point (0, 0) under its own caption and text; Cancel,
// Escape and the close box answer Cancel.
TEST(PointEntryDialog, OpensAtTheOriginAndCancelsAsUsual) {
    for (const int way : {0, 1, 2}) {
        SCOPED_TRACE(way);
        Dlg dialog;
        ScriptedDialogRunner runner;
        runner.expect(Dlg::IDD, [&](DialogDriver& d) {
            EXPECT_EQ(d.dialog().GetWindowText(), "Enter Coordinates");
            EXPECT_EQ(d.dialog().GetDlgItemText(Dlg::IDC_X), "0");
            EXPECT_EQ(d.dialog().GetDlgItemText(Dlg::IDC_Y), "0");
            ASSERT_NE(d.dialog().GetFocus(), nullptr);
            EXPECT_EQ(d.dialog().GetFocus()->GetDlgCtrlID(), Dlg::IDC_X);
            EXPECT_TRUE(d.type(Dlg::IDC_X, "7"));
            if (way == 0) d.click(plat::IDCANCEL);
            if (way == 1) d.escape();
            if (way == 2) d.close();
        });
        EXPECT_EQ(dialog.DoModal(), plat::IDCANCEL);
        EXPECT_EQ(dialog.m_x, 0.0);
        EXPECT_EQ(runner.pending_scripts(), 0u);
    }
    // The static text tells what the numbers are.
    const plat::DialogTemplate t = Dlg::make_template();
    bool text_found = false;
    for (const plat::ControlTemplate& c : t.controls)
        text_found |= c.text == "Enter world coordinates that correspond to the image location that you just picked.";
    EXPECT_TRUE(text_found);
}

}  // namespace
