/*
 * Tests a list box with check marks, once in a dialog worked by a script and once as a plain
 * object without any dialog. In the first test the script handed to the runner executes inside
 * DoModal, and dialog.codes gathers the notifications in order, so each expectation builds on the
 * clicks before it. The second test follows check states and the selection while rows are inserted
 * and deleted, and then asks for rows that do not exist.
 */
#include "plat/check_list_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/check_list_dialog.h"
#include "platform/testing/scripted_dialog_runner.h"

using plat::fake::DialogDriver;
using plat::fake::ScriptedDialogRunner;

namespace {

using ListDialog = plat::fake::CheckListDialog<plat::CheckListBox>;
constexpr int kListId = ListDialog::kListId;

// A client point of the dialog at (x, y) of the list's row.
plat::Point at_row(const DialogDriver& d, const plat::CheckListBox& list, int row, int x) {
    // Half a row height is added so that the point falls in the middle of the row. The row need
    // not exist: row 3 of the three-row list gives a point below the last row.
    const plat::Rect r = d.item(kListId)->rect();
    return {r.left + x, r.top + row * list.GetItemHeight() + list.GetItemHeight() / 2};
}

TEST(CheckListBox, TogglesOnTheBoxAndSelectsOnTheText) {
    ListDialog dialog(39101, plat::LBS_NOTIFY);
    ScriptedDialogRunner runner;
    runner.expect(39101, [&](DialogDriver& d) {
        plat::CheckListBox& list = dialog.list;
        d.mouse(plat::MouseInput::Kind::left_down, at_row(d, list, 0, 60));
        EXPECT_EQ(list.GetCheck(0), plat::BST_UNCHECKED) << "a click on the text only selects";
        EXPECT_EQ(list.GetCurSel(), 0);
        EXPECT_EQ(dialog.codes, (std::vector<int>{plat::LBN_SELCHANGE}));
        // Row 0 is already selected by the click before, so this one adds CLBN_CHKCHANGE and no
        // second LBN_SELCHANGE.
        d.mouse(plat::MouseInput::Kind::left_down, at_row(d, list, 0, 4));
        EXPECT_EQ(list.GetCheck(0), plat::BST_CHECKED) << "a click on the box toggles";
        EXPECT_EQ(dialog.codes, (std::vector<int>{plat::LBN_SELCHANGE, plat::CLBN_CHKCHANGE}));
        d.mouse(plat::MouseInput::Kind::left_down, at_row(d, list, 1, 4));
        EXPECT_EQ(list.GetCheck(1), plat::BST_UNCHECKED) << "a disabled row takes no click";
        EXPECT_EQ(list.GetCurSel(), 0);
        d.mouse(plat::MouseInput::Kind::left_down, at_row(d, list, 3, 4));
        EXPECT_EQ(list.GetCurSel(), 0) << "below the last row nothing happens";
        EXPECT_EQ(dialog.codes.size(), 2u);
        d.key(kListId, plat::VK_DOWN);
        d.key(kListId, plat::VK_DOWN);
        d.key(kListId, plat::VK_SPACE);
        EXPECT_EQ(list.GetCurSel(), 2);
        EXPECT_EQ(list.GetCheck(2), plat::BST_CHECKED) << "Space toggles the selected row";
        d.click(plat::IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), plat::IDOK);
}

TEST(CheckListBox, KeepsItsRowsInOrder) {
    plat::CheckListBox list;
    list.AddString("b");
    EXPECT_EQ(list.InsertString(0, "a"), 0);
    list.AddString("c");
    // The selection is on "c" and the check goes on "b", so the deletion below can show that both
    // follow their rows: "b" moves from 1 to 0 and "c" from 2 to 1.
    list.SetCurSel(2);
    list.SetCheck(1, plat::BST_INDETERMINATE);
    EXPECT_EQ(list.GetCheck(1), plat::BST_CHECKED) << "two-state boxes have no third state";
    list.SetCheckStyle(plat::BS_AUTO3STATE);
    list.SetCheck(1, plat::BST_INDETERMINATE);
    EXPECT_EQ(list.GetCheck(1), plat::BST_INDETERMINATE);
    // The result is the number of rows left, 2 of 3, while an index past the end gives LB_ERR.
    EXPECT_EQ(list.DeleteString(0), 2);
    EXPECT_EQ(list.GetText(0), "b");
    EXPECT_EQ(list.GetCheck(0), plat::BST_INDETERMINATE) << "a row keeps its check when one above goes";
    EXPECT_EQ(list.GetCurSel(), 1) << "and the selection moves with its row";
    EXPECT_EQ(list.DeleteString(5), plat::LB_ERR);
    EXPECT_EQ(list.GetText(5), "");
    EXPECT_EQ(list.GetCheck(-1), plat::BST_UNCHECKED);
}

}  // namespace
