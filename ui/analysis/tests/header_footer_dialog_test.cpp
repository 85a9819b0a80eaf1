#include "ui/analysis/header_footer_dialog.h"

#include <string>

#include <gtest/gtest.h>

#include "framework/cad/print/print_variables.h"
#include "plat/common_dialogs.h"
#include "platform/testing/common_dialog_recorder.h"
#include "platform/testing/scripted_dialog_runner.h"

namespace {

using Dlg = CHeaderFooterDialog;
using plat::fake::CommonDialogRecorder;
using plat::fake::DialogDriver;
using plat::fake::ScriptedDialogRunner;

// The framework's variables and the model's, as the program's table has them.
class ModelVariables : public GKT_PrintVariables {
public:
    ModelVariables() {
        add("StageNumber", "Current viewing stage number");
        add("StageName", "Current viewing stage name");
    }
};

class HeaderFooterDialogTest : public ::testing::Test {
protected:
    HeaderFooterDialogTest() {
        request.text.set_left_text("$ProjectTitle");
        request.text.set_center_text("Stage ");
        request.text.set_font("Tahoma", 8, false, false, 1, 0);
        request.height = 0.25;
        request.variables = &variables;
    }
    bool run(ScriptedDialogRunner::Script script) {
        runner.expect(Dlg::IDD, std::move(script));
        return RunHeaderFooterDialog(request, nullptr);
    }
    // The list's row of a variable's "$" name.
    static int row_of(DialogDriver& d, const std::string& name) {
        const plat::DlgItem* list = d.item(Dlg::IDC_VARIABLES);
        for (int row = 0; row < list->GetItemCount(); ++row)
            if (list->GetItemText(row, 0) == name) return row;
        return -1;
    }

    ModelVariables variables;
    CAnalysisDialogs::HeaderFooter request;
    ScriptedDialogRunner runner;
    CommonDialogRecorder common;
};

TEST_F(HeaderFooterDialogTest, ShowsTheLineAndItsVariables) {
    for (const bool header : {true, false}) {
        request.header = header;
        EXPECT_FALSE(run([&](DialogDriver& d) {
            EXPECT_EQ(d.dialog().GetWindowText(), header ? "Define Header" : "Define Footer");
            EXPECT_EQ(d.dialog().GetDlgItemText(Dlg::IDC_LEFT_TEXT), "$ProjectTitle");
            EXPECT_EQ(d.dialog().GetDlgItemText(Dlg::IDC_FONT), "Tahoma, 8");
            const plat::DlgItem* list = d.item(Dlg::IDC_VARIABLES);
            ASSERT_EQ(list->GetItemCount(), variables.get_count());
            EXPECT_EQ(list->GetItemText(0, 0), "$DatePrinted");
            EXPECT_EQ(list->GetItemText(8, 0), "$StageName");
            auto& tips = static_cast<CTipsListCtrl&>(*d.item(Dlg::IDC_VARIABLES)->subclass());
            EXPECT_EQ(tips.GetCellTip(6, 0), "Total number of pages to be printed");
            d.click(plat::IDCANCEL);
        }));
    }
}

// A variable goes where the user points: an insert button's own text, or
// on a double click before any text had the focus, the left text.
TEST_F(HeaderFooterDialogTest, InsertsTheChosenVariable) {
    ASSERT_TRUE(run([&](DialogDriver& d) {
        const int stage_name = row_of(d, "$StageName");
        d.click_row(Dlg::IDC_VARIABLES, stage_name);
        plat::Rect row;
        ASSERT_TRUE(d.item(Dlg::IDC_VARIABLES)->GetRowRect(stage_name, row));
        const plat::Rect list = d.item(Dlg::IDC_VARIABLES)->rect();
        d.mouse(plat::MouseInput::Kind::left_double,
                {list.left + (row.left + row.right) / 2, list.top + (row.top + row.bottom) / 2});
        EXPECT_EQ(static_cast<Dlg&>(d.dialog()).insert_target(), Dlg::IDC_LEFT_TEXT);

        d.click_row(Dlg::IDC_VARIABLES, row_of(d, "$NumberOfPages"));
        d.item(Dlg::IDC_CENTER_TEXT)->SetSel(6, 6);
        d.click(Dlg::IDC_INSERT_CENTER);
        EXPECT_EQ(d.dialog().GetDlgItemText(Dlg::IDC_CENTER_TEXT), "Stage $NumberOfPages");
        ASSERT_NE(d.dialog().GetFocus(), nullptr);
        EXPECT_EQ(d.dialog().GetFocus()->GetDlgCtrlID(), Dlg::IDC_CENTER_TEXT);
        d.click(plat::IDOK);
    }));
    EXPECT_EQ(request.text.get_center_text(), "Stage $NumberOfPages");
    EXPECT_NE(request.text.get_left_text().find("$StageName"), std::string::npos);
    EXPECT_DOUBLE_EQ(request.height, 0.25);
}

TEST_F(HeaderFooterDialogTest, TheFontDialogChangesTheFont) {
    struct Case {
        const char* name;
        plat::FontDialogResult chosen;
        const char* shown;
        bool bold;
    };
    const Case cases[] = {
        {"semibold is not bold", {true, "Tahoma", 100, 600, false, 1}, "Tahoma, 10", false},
        {"bold at 700", {true, "Tahoma", 80, 700, true, 1}, "Tahoma, 8, Bold, Italic", true},
        {"another typeface", {true, "Liberation Serif", 120, 400, false, 0}, "Liberation Serif, 12", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        common.answer_font(c.chosen);
        ASSERT_TRUE(run([&](DialogDriver& d) {
            d.click(Dlg::IDC_CHANGE_FONT);
            EXPECT_EQ(d.dialog().GetDlgItemText(Dlg::IDC_FONT), c.shown);
            d.click(plat::IDOK);
        }));
        std::string face;
        int size = 0, char_set = 0;
        bool bold = false, italic = false;
        plat::Colour colour = 0;
        request.text.get_font(face, size, bold, italic, char_set, colour);
        EXPECT_EQ(face, c.chosen.face);
        EXPECT_EQ(size, c.chosen.point_size_tenths / 10);
        EXPECT_EQ(bold, c.bold);
        request.text.set_font("Tahoma", 8, false, false, 1, 0);
    }
    ASSERT_FALSE(common.font_requests().empty());
    EXPECT_EQ(common.font_requests()[0].face, "Tahoma");
    EXPECT_EQ(common.font_requests()[0].weight, 400);
}

}  // namespace
