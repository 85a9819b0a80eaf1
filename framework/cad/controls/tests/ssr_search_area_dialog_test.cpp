#include "framework/cad/controls/ssr_search_area_dialog.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/testing/message_box_recorder.h"
#include "platform/testing/scripted_dialog_runner.h"

namespace {

using plat::fake::DialogDriver;
using plat::fake::MessageBoxRecorder;
using plat::fake::ScriptedDialogRunner;
using Dlg = CSSRSearchAreaDialog;

TEST(SSRSearchAreaDialog, EachMaximumMustExceedItsMinimumXFirst) {
    const std::string x_message = "Maximum X coordinate must be grater than minimum X coordinate";
    const std::string y_message = "Maximum Y coordinate must be grater than minimum Y coordinate";
    struct Case {
        const char* name;
        const char* min_x;
        const char* max_x;
        const char* min_y;
        const char* max_y;
        std::string message;  // empty: accepted
        int focus;
    };
    const Case cases[] = {
        {"an area far from the origin", "500000.25", "500120.5", "4500000", "4500080", "", 0},
        {"equal x, before y is looked at", "10", "10", "5", "5", x_message, Dlg::IDC_MAX_X},
        {"reversed y", "0", "10", "5", "-5", y_message, Dlg::IDC_MAX_Y},
        {"no number", "0", "ten", "0", "5", "\"Maximum X\" needs a number. The valid value range is (-inf,inf).",
         Dlg::IDC_MAX_X},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageBoxRecorder boxes;
        Dlg dialog;
        ScriptedDialogRunner runner;
        runner.expect(Dlg::IDD, [&](DialogDriver& d) {
            EXPECT_EQ(d.item(Dlg::IDC_MIN_X)->GetWindowText(), "0") << "0 in a new dialog";
            d.type(Dlg::IDC_MIN_X, c.min_x);
            d.type(Dlg::IDC_MAX_X, c.max_x);
            d.type(Dlg::IDC_MIN_Y, c.min_y);
            d.type(Dlg::IDC_MAX_Y, c.max_y);
            d.click(plat::IDOK);
            if (c.focus) EXPECT_EQ(d.dialog().GetFocus(), d.item(c.focus));
        });
        const int result = dialog.DoModal();
        if (c.message.empty()) {
            EXPECT_EQ(result, plat::IDOK);
            EXPECT_TRUE(boxes.boxes().empty());
            EXPECT_EQ(dialog.m_min_x, 500000.25);
            EXPECT_EQ(dialog.m_max_y, 4500080.0);
        } else {
            EXPECT_EQ(result, plat::IDCANCEL);
            ASSERT_EQ(boxes.boxes().size(), 1u);
            EXPECT_EQ(boxes.boxes()[0].text, c.message);
        }
    }
}

}  // namespace
