// A list view with check boxes (LVS_EX_CHECKBOXES): each row's check is its
// state image, a click on the box or Space toggles it, and the parent hears
// of the row's states before and after.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plat/dialog.h"
#include "plat/image_list.h"
#include "platform/testing/scripted_dialog_runner.h"

using namespace plat;
using plat::fake::DialogDriver;
using plat::fake::ScriptedDialogRunner;

namespace {

enum : int { IDD_CHECKS = 3320, IDC_CHECKS = 1131 };
constexpr unsigned kUnchecked = INDEXTOSTATEIMAGEMASK(1), kChecked = INDEXTOSTATEIMAGEMASK(2);

struct Change {
    int row;
    unsigned old_state, new_state;
    bool operator==(const Change&) const = default;
};

class ChecksDialog : public Dialog {
public:
    ChecksDialog() : Dialog(make()) {}

    bool OnInitDialog() override {
        images.Create(16, 16, ImageList::ILC_COLOR16 | ImageList::ILC_MASK, 0, 1);
        images.Add(Image(16, 16, rgb(0, 0, 255)), rgb(255, 255, 255));
        DlgItem* list = GetDlgItem(IDC_CHECKS);
        list->SetImageList(&images, LVSIL_SMALL);
        list->InsertColumn(0, "Line", 120);
        list->InsertItem(0, "Line 1", 0);
        list->SetExtendedStyle(LVS_EX_CHECKBOXES);
        list->InsertItem(1, "Line 2", 0);
        list->InsertItem(2, "Line 3", 0);
        return Dialog::OnInitDialog();
    }
    bool OnNotify(NotifyMessage& message, long&) override {
        if (message.id_from == IDC_CHECKS && message.code == LVN_ITEMCHANGED && message.changed == LVIF_STATE)
            changes.push_back({message.item, message.old_state, message.new_state});
        return true;
    }

    ImageList images;
    std::vector<Change> changes;

private:
    static DialogTemplate make() {
        DialogTemplate t;
        t.id = IDD_CHECKS;
        t.size = {140, 80};
        t.add(ControlKind::list_view, IDC_CHECKS, "", 5, 5, 120, 50, LVS_REPORT | LVS_NOCOLUMNHEADER | WS_TABSTOP);
        t.add(ControlKind::default_push_button, IDOK, "OK", 85, 60, 50, 14);
        return t;
    }
};

void run(ChecksDialog& dialog, const ScriptedDialogRunner::Script& script) {
    ScriptedDialogRunner runner;
    runner.expect(IDD_CHECKS, [&](DialogDriver& d) {
        script(d);
        d.click(IDOK);
    });
    dialog.DoModal();
}

// x in the list's client area on the row's middle, as a dialog point.
Point on_row(DialogDriver& d, int row, int x) {
    const DlgItem& list = *d.item(IDC_CHECKS);
    Rect r;
    list.GetRowRect(row, r);
    return {list.rect().left + x, list.rect().top + (r.top + r.bottom) / 2};
}

TEST(ListViewCheckBoxes, EveryRowHasAnUncheckedBoxAndItsParts) {
    ChecksDialog dialog;
    run(dialog, [](DialogDriver& d) {
        DlgItem& list = *d.item(IDC_CHECKS);
        for (int row = 0; row < 3; ++row) EXPECT_EQ(list.GetItemState(row, LVIS_STATEIMAGEMASK), kUnchecked) << row;
        struct Case {
            int x;
            unsigned part;
        };
        for (const Case& c : {Case{5, LVHT_ONITEMSTATEICON}, Case{25, LVHT_ONITEMICON}, Case{60, LVHT_ONITEMLABEL}}) {
            int row = -1, column = -1;
            Rect r;
            list.GetRowRect(1, r);
            EXPECT_EQ(list.SubItemHitTest({c.x, (r.top + r.bottom) / 2}, row, column), c.part) << c.x;
            EXPECT_EQ(row, 1);
        }
    });
}

TEST(ListViewCheckBoxes, TheBoxAndSpaceToggleAndTellTheStatesBeforeAndAfter) {
    ChecksDialog dialog;
    run(dialog, [&](DialogDriver& d) {
        DlgItem& list = *d.item(IDC_CHECKS);
        list.SetCheckState(0, true);
        EXPECT_TRUE(dialog.changes.empty()) << "the program's change is not told";
        const Point box = on_row(d, 1, 6);
        d.mouse(MouseInput::Kind::left_down, box, MK_LBUTTON);
        d.mouse(MouseInput::Kind::left_up, box);
        EXPECT_TRUE(list.GetCheckState(1));
        EXPECT_EQ(list.GetSelectedCount(), 0) << "the box leaves the selection";
        ASSERT_EQ(dialog.changes.size(), 1u);
        EXPECT_EQ(dialog.changes[0].row, 1);
        EXPECT_EQ(dialog.changes[0].old_state & LVIS_STATEIMAGEMASK, kUnchecked);
        EXPECT_EQ(dialog.changes[0].new_state & LVIS_STATEIMAGEMASK, kChecked);

        const Point label = on_row(d, 0, 60);
        d.mouse(MouseInput::Kind::left_down, label, MK_LBUTTON);
        d.mouse(MouseInput::Kind::left_up, label);
        EXPECT_TRUE(list.GetItemState(0, LVIS_SELECTED)) << "the name selects the row";
        EXPECT_TRUE(list.GetCheckState(0)) << "and leaves its check";
        d.key(IDC_CHECKS, VK_SPACE);
        EXPECT_FALSE(list.GetCheckState(0));
        ASSERT_EQ(dialog.changes.size(), 3u);
        EXPECT_EQ(dialog.changes[2].old_state & LVIS_STATEIMAGEMASK, kChecked);
        EXPECT_EQ(dialog.changes[2].new_state & LVIS_STATEIMAGEMASK, kUnchecked);
    });
}

}  // namespace
