#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "plat/dialog.h"
#include "plat/image_list.h"
#include "platform/testing/held_keys.h"
#include "platform/testing/image_probe.h"
#include "platform/testing/scripted_dialog_runner.h"

using namespace plat;
using plat::fake::DialogDriver;
using plat::fake::ScriptedDialogRunner;

namespace {

enum : int { IDD_LIST = 3310, IDC_LIST = 1121 };

// A report list of seven names with a swatch each, as a chooser of several
// names shows it; every change the user makes is logged by its row.
class ListDialog : public Dialog {
public:
    explicit ListDialog(unsigned style, int rows = 7) : Dialog(make(style)), rows_(rows) {}

    bool OnInitDialog() override {
        images.Create(16, 16, ImageList::ILC_COLOR16 | ImageList::ILC_MASK, 0, 1);
        images.Add(Image(16, 16, rgb(255, 0, 0)), rgb(255, 255, 255));
        DlgItem* list = GetDlgItem(IDC_LIST);
        list->SetImageList(&images, LVSIL_SMALL);
        list->SetExtendedStyle(LVS_EX_FULLROWSELECT);
        list->InsertColumn(0, "Joint Name", 120);
        for (int i = 0; i < rows_; ++i) {
            list->InsertItem(i, "Joint " + std::to_string(i + 1), 0);
            list->SetItemData(i, 100 + i);
        }
        return Dialog::OnInitDialog();
    }

    bool OnNotify(NotifyMessage& message, long&) override {
        if (message.id_from == IDC_LIST && message.code == LVN_ITEMCHANGED) changes.push_back(message.pos);
        return true;
    }

    std::vector<int> selected() const {
        std::vector<int> rows;
        const DlgItem* list = GetDlgItem(IDC_LIST);
        for (int r = list->GetNextItem(-1, LVNI_SELECTED); r >= 0; r = list->GetNextItem(r, LVNI_SELECTED))
            rows.push_back(r);
        return rows;
    }

    ImageList images;
    std::vector<int> changes;

private:
    int rows_;
    static DialogTemplate make(unsigned style) {
        DialogTemplate t;
        t.id = IDD_LIST;
        t.caption = "Names";
        t.size = {160, 120};
        // Room for five rows: the others are scrolled to.
        t.add(ControlKind::list_view, IDC_LIST, "", 5, 5, 120, 74,
              LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SHOWSELALWAYS | WS_TABSTOP | style);
        t.add(ControlKind::default_push_button, IDOK, "OK", 105, 100, 50, 14);
        return t;
    }
};

TEST(ListView, ClicksChooseRowsAsTheToolkitsListDoes) {
    struct Click {
        int row;  // -1: below the rows
        unsigned flags;
    };
    struct Case {
        const char* what;
        unsigned style;
        int rows;
        std::vector<Click> clicks;
        std::vector<int> selected;
        int focused;
    };
    const std::vector<Case> cases = {
        {"a click", 0, 7, {{1, 0}}, {1}, 1},
        {"a second click moves the choice", 0, 7, {{1, 0}, {4, 0}}, {4}, 4},
        {"Ctrl adds a row", 0, 7, {{0, 0}, {2, MK_CONTROL}}, {0, 2}, 2},
        {"Ctrl takes a chosen row off", 0, 7, {{0, 0}, {2, MK_CONTROL}, {0, MK_CONTROL}}, {2}, 0},
        {"Shift takes the rows from the last click", 0, 7, {{1, 0}, {3, MK_SHIFT}}, {1, 2, 3}, 3},
        {"Shift upwards", 0, 7, {{5, 0}, {3, MK_SHIFT}}, {3, 4, 5}, 3},
        {"Ctrl and Shift add a range", 0, 7, {{0, 0}, {2, MK_CONTROL}, {4, MK_CONTROL | MK_SHIFT}}, {0, 2, 3, 4}, 4},
        {"a row scrolled to", 0, 7, {{6, 0}}, {6}, 6},
        {"below the rows lets all go", 0, 3, {{1, 0}, {2, MK_CONTROL}, {-1, 0}}, {}, 2},
        {"one row only in a single-selection list", LVS_SINGLESEL, 7, {{0, 0}, {2, MK_CONTROL}, {4, MK_SHIFT}}, {4}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedDialogRunner runner;
        ListDialog dialog(c.style, c.rows);
        std::vector<int> selected;
        int focused = -2;
        runner.expect(IDD_LIST, [&](DialogDriver& d) {
            DlgItem* list = d.item(IDC_LIST);
            for (const Click& click : c.clicks) {
                if (click.row >= 0) {
                    ASSERT_TRUE(d.click_row(IDC_LIST, click.row, click.flags));
                } else {
                    Rect last;
                    list->GetRowRect(list->GetItemCount() - 1, last);
                    d.click_at(IDC_LIST, {20, last.bottom + 4}, click.flags);
                }
            }
            selected = dialog.selected();
            focused = list->GetNextItem(-1, LVNI_FOCUSED);
            d.click(IDOK);
        });
        dialog.DoModal();
        EXPECT_EQ(selected, c.selected);
        EXPECT_EQ(focused, c.focused);
        EXPECT_EQ(dialog.changes.size(), c.clicks.size()) << "each click is told";
    }
}

TEST(ListView, KeysMoveTheChoiceAndShiftExtendsIt) {
    ScriptedDialogRunner runner;
    ListDialog dialog(0);
    plat::fake::HeldKeys keys;
    runner.expect(IDD_LIST, [&](DialogDriver& d) {
        d.click_row(IDC_LIST, 1);
        d.key(IDC_LIST, VK_DOWN);
        EXPECT_EQ(dialog.selected(), (std::vector<int>{2}));
        keys.press(VK_SHIFT);
        d.key(IDC_LIST, VK_DOWN);
        d.key(IDC_LIST, VK_DOWN);
        EXPECT_EQ(dialog.selected(), (std::vector<int>{2, 3, 4}));
        keys.release(VK_SHIFT);
        d.key(IDC_LIST, VK_END);
        EXPECT_EQ(dialog.selected(), (std::vector<int>{6}));
        EXPECT_GT(d.item(IDC_LIST)->GetTopIndex(), 0) << "the last row is scrolled to";
        d.key(IDC_LIST, VK_HOME);
        EXPECT_EQ(d.item(IDC_LIST)->GetTopIndex(), 0);
        d.click(IDOK);
    });
    dialog.DoModal();
}

TEST(ListView, ProgramStatesDataAndImagesBelongToTheirRows) {
    ScriptedDialogRunner runner;
    ListDialog dialog(0);
    runner.expect(IDD_LIST, [&](DialogDriver& d) {
        DlgItem* list = d.item(IDC_LIST);
        list->SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED);
        EXPECT_EQ(list->GetSelectedCount(), 7);
        list->SetItemState(3, 0, LVIS_SELECTED);
        EXPECT_EQ(list->GetSelectedCount(), 6);
        EXPECT_TRUE(dialog.changes.empty()) << "the program's changes are not told";
        ASSERT_TRUE(list->DeleteItem(2));
        EXPECT_EQ(list->GetItemData(2), 103);
        EXPECT_EQ(list->GetItemState(2, LVIS_SELECTED), 0u) << "row 3 moved up with its state";
        EXPECT_EQ(list->GetItemImage(2), 0);
        EXPECT_EQ(list->GetItemData(99), -1);

        // The selection shows with the focus elsewhere; the swatch at the row's left.
        d.focus(IDOK);
        const Image shown = d.paint(IDC_LIST);
        Rect first;
        list->GetRowRect(0, first);
        const Rect swatch{first.left, first.top, first.left + 20, first.bottom};
        EXPECT_GT(plat::fake::count_colour(shown, rgb(255, 0, 0), swatch), 150);
        const Colour highlight = GetSysColor(COLOR_BTNFACE);  // without the focus
        const Rect text_part{first.left + 60, first.top, first.left + 118, first.bottom};
        EXPECT_GT(plat::fake::count_colour(shown, highlight, text_part), text_part.width() * text_part.height() / 2);
        d.click(IDOK);
    });
    dialog.DoModal();
}

}  // namespace
