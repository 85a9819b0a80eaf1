#include "framework/cad/controls/click_check_list_box.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/testing/check_list_dialog.h"
#include "platform/testing/scripted_dialog_runner.h"

using plat::fake::DialogDriver;
using plat::fake::ScriptedDialogRunner;

namespace {

constexpr int kDialogId = 39102;
using ImportDialog = plat::fake::CheckListDialog<CClickCheckListBox>;
constexpr int kListId = ImportDialog::kListId;

int check_changes(const ImportDialog& dialog) { return dialog.count(plat::CLBN_CHKCHANGE); }

TEST(ClickCheckListBox, TogglesOnceWhereverTheRowIsClicked) {
    struct Case {
        const char* name;
        int row;
        int x;            // in the list's client area
        int start;        // the row's check before the click
        int after;        // and after it
        int notified;     // CLBN_CHKCHANGE sent
    };
    // Rows are 16 pixels high: the box is the first 12 pixels of a row.
    const Case cases[] = {
        {"on the text", 0, 60, plat::BST_UNCHECKED, plat::BST_CHECKED, 1},
        {"on the text of a checked row", 0, 60, plat::BST_CHECKED, plat::BST_UNCHECKED, 1},
        {"on the box", 0, 4, plat::BST_UNCHECKED, plat::BST_CHECKED, 1},
        {"just right of the box", 0, 12, plat::BST_UNCHECKED, plat::BST_CHECKED, 1},
        {"on the box's last pixel", 0, 11, plat::BST_CHECKED, plat::BST_UNCHECKED, 1},
        {"a disabled row", 1, 60, plat::BST_UNCHECKED, plat::BST_UNCHECKED, 0},
        {"below the last row", 4, 60, plat::BST_UNCHECKED, plat::BST_UNCHECKED, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImportDialog dialog(kDialogId, 0);
        ScriptedDialogRunner runner;
        runner.expect(kDialogId, [&](DialogDriver& d) {
            const int shown = std::min(c.row, 2);
            dialog.list.SetCheck(shown, c.start);
            const plat::Rect r = d.item(kListId)->rect();
            const int h = dialog.list.GetItemHeight();
            ASSERT_EQ(h, 16);
            d.mouse(plat::MouseInput::Kind::left_down, {r.left + c.x, r.top + c.row * h + h / 2});
            d.mouse(plat::MouseInput::Kind::left_up, {r.left + c.x, r.top + c.row * h + h / 2});
            EXPECT_EQ(dialog.list.GetCheck(shown), c.after);
            EXPECT_EQ(check_changes(dialog), c.notified);
            d.click(plat::IDOK);
        });
        EXPECT_EQ(dialog.DoModal(), plat::IDOK);
    }
}

TEST(ClickCheckListBox, DoubleClickOnTheTextTogglesOnce) {
    ImportDialog dialog(kDialogId, 0);
    ScriptedDialogRunner runner;
    runner.expect(kDialogId, [&](DialogDriver& d) {
        const plat::Rect r = d.item(kListId)->rect();
        const plat::Point text{r.left + 60, r.top + 8}, box{r.left + 4, r.top + 8};
        for (auto kind : {plat::MouseInput::Kind::left_down, plat::MouseInput::Kind::left_up,
                          plat::MouseInput::Kind::left_double, plat::MouseInput::Kind::left_up})
            d.mouse(kind, text);
        EXPECT_EQ(dialog.list.GetCheck(0), plat::BST_CHECKED);
        for (auto kind : {plat::MouseInput::Kind::left_down, plat::MouseInput::Kind::left_up,
                          plat::MouseInput::Kind::left_double, plat::MouseInput::Kind::left_up})
            d.mouse(kind, box);
        EXPECT_EQ(dialog.list.GetCheck(0), plat::BST_CHECKED) << "a double click on the box toggles twice";
        d.click(plat::IDOK);
    });
    dialog.DoModal();
}

TEST(ClickCheckListBox, MakesAThirdStateChecked) {
    ImportDialog dialog(kDialogId, 0);
    ScriptedDialogRunner runner;
    runner.expect(kDialogId, [&](DialogDriver& d) {
        dialog.list.SetCheckStyle(plat::BS_AUTO3STATE);
        dialog.list.SetCheck(2, plat::BST_INDETERMINATE);
        const plat::Rect r = d.item(kListId)->rect();
        d.mouse(plat::MouseInput::Kind::left_down, {r.left + 60, r.top + 2 * 16 + 8});
        EXPECT_EQ(dialog.list.GetCheck(2), plat::BST_CHECKED);
        d.click(plat::IDOK);
    });
    dialog.DoModal();
}

}  // namespace
