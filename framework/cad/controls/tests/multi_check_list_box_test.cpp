#include "framework/cad/controls/multi_check_list_box.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

#include "platform/testing/check_list_dialog.h"
#include "platform/testing/scripted_dialog_runner.h"

using plat::MouseInput;
using plat::fake::DialogDriver;
using plat::fake::ScriptedDialogRunner;

namespace {

constexpr int kDialogId = 39103;
using Base = plat::fake::CheckListDialog<CMultiCheckListBox>;
constexpr int kListId = Base::kListId;

// The check changes the parent heard of: the row and its new check.
class ListDialog : public Base {
public:
    ListDialog() : Base(kDialogId, 0) {}
    bool OnNotify(plat::NotifyMessage& message, long& result) override {
        if (message.id_from == kListId && message.code == CMultiCheckListBox::kCheckChanged)
            heard.push_back({message.item, int(message.new_state)});
        return Base::OnNotify(message, result);
    }
    std::vector<std::pair<int, int>> heard;
};
using Heard = std::vector<std::pair<int, int>>;

void run(ListDialog& dialog, const std::function<void(DialogDriver&, const plat::Rect&, int)>& script) {
    ScriptedDialogRunner runner;
    runner.expect(kDialogId, [&](DialogDriver& d) {
        script(d, d.item(kListId)->rect(), dialog.list.GetItemHeight());
        d.click(plat::IDOK);
    });
    dialog.DoModal();
}

void press(DialogDriver& d, std::initializer_list<MouseInput::Kind> kinds, plat::Point at) {
    for (const MouseInput::Kind kind : kinds) d.mouse(kind, at);
}

TEST(MultiCheckListBox, TellsTheRowAndItsNewCheckForAClickOnItsBox) {
    struct Case {
        const char* name;
        int row;
        int x;  // in the row; the box is its first 12 pixels
        bool double_click;
        Heard heard;
        int check;  // the row's check afterwards
    };
    using K = MouseInput::Kind;
    const Case cases[] = {
        {"the box", 2, 4, false, {{2, plat::BST_CHECKED}}, plat::BST_CHECKED},
        {"the text", 2, 60, false, {}, plat::BST_UNCHECKED},
        {"a double click on the box", 0, 4, true, {{0, plat::BST_CHECKED}, {0, plat::BST_UNCHECKED}},
         plat::BST_UNCHECKED},
        {"a double click on the text", 0, 60, true, {}, plat::BST_UNCHECKED},
        {"a disabled row's box", 1, 4, false, {}, plat::BST_UNCHECKED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListDialog dialog;
        run(dialog, [&](DialogDriver& d, const plat::Rect& r, int h) {
            const plat::Point at{r.left + c.x, r.top + c.row * h + h / 2};
            if (c.double_click)
                press(d, {K::left_down, K::left_up, K::left_double, K::left_up}, at);
            else
                press(d, {K::left_down, K::left_up}, at);
            EXPECT_EQ(dialog.heard, c.heard);
            EXPECT_EQ(dialog.list.GetCheck(c.row), c.check);
        });
    }
}

// Space toggles the selected row and tells it; other keys and an empty
// list tell nothing.
TEST(MultiCheckListBox, SpaceTellsTheSelectedRow) {
    ListDialog dialog;
    run(dialog, [&](DialogDriver& d, const plat::Rect& r, int h) {
        press(d, {MouseInput::Kind::left_down, MouseInput::Kind::left_up}, {r.left + 60, r.top + 2 * h + h / 2});
        ASSERT_EQ(dialog.list.GetCurSel(), 2);
        d.key(kListId, plat::VK_SPACE);
        d.key(kListId, plat::VK_UP);
        EXPECT_EQ(dialog.heard, (Heard{{2, plat::BST_CHECKED}}));
        dialog.list.ResetContent();
        d.key(kListId, plat::VK_SPACE);
        EXPECT_EQ(dialog.heard.size(), 1u);
    });
}

}  // namespace
