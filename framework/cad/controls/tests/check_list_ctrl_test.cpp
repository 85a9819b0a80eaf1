#include "framework/cad/controls/check_list_ctrl.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "plat/image.h"
#include "plat/image_list.h"
#include "platform/testing/image_probe.h"
#include "platform/testing/scripted_dialog_runner.h"

using plat::MouseInput;
using plat::fake::DialogDriver;
using plat::fake::ScriptedDialogRunner;

namespace {

enum : int { IDD_MATERIALS = 4420, IDC_MATERIALS = 40 };
constexpr plat::Colour kSwatch = plat::rgb(0, 160, 0);

// The materials of a model with a check each, as the piezometric lines'
// assignment lists them; the parent logs every change of a check it hears
// of as (row, checked now).
class MaterialsDialog : public plat::Dialog {
public:
    MaterialsDialog() : plat::Dialog(make()) {}

    bool OnInitDialog() override {
        swatches.Create(16, 16, plat::ImageList::ILC_COLOR16 | plat::ImageList::ILC_MASK, 0, 1);
        swatches.Add(plat::Image(16, 16, kSwatch), plat::rgb(255, 255, 255));
        list.SubclassDlgItem(IDC_MATERIALS, this);
        plat::DlgItem* item = list.item();
        item->SetImageList(&swatches, plat::LVSIL_SMALL);
        item->SetExtendedStyle(plat::LVS_EX_CHECKBOXES);
        item->InsertColumn(0, "Material", 160);
        for (const char* name : {"Clay", "Sand", "Granite", "Fill"}) item->InsertItem(item->GetItemCount(), name, 0);
        return plat::Dialog::OnInitDialog();
    }
    bool OnNotify(plat::NotifyMessage& message, long& result) override {
        if (message.id_from == IDC_MATERIALS && message.code == plat::LVN_ITEMCHANGED) {
            ++heard;
            const unsigned mask = plat::LVIS_STATEIMAGEMASK, checked = plat::INDEXTOSTATEIMAGEMASK(2);
            if ((message.old_state & mask) != (message.new_state & mask))
                checks.push_back({message.item, (message.new_state & mask) == checked});
        }
        return plat::Dialog::OnNotify(message, result);
    }

    CCheckListCtrl list;
    plat::ImageList swatches;
    int heard = 0;
    std::vector<std::pair<int, bool>> checks;

private:
    static plat::DialogTemplate make() {
        plat::DialogTemplate t;
        t.id = IDD_MATERIALS;
        t.size = {140, 90};
        t.add(plat::ControlKind::list_view, IDC_MATERIALS, "", 5, 5, 130, 60,
              plat::LVS_REPORT | plat::LVS_NOCOLUMNHEADER | plat::LVS_SHOWSELALWAYS | plat::WS_TABSTOP);
        t.add(plat::ControlKind::default_push_button, plat::IDOK, "OK", 85, 70, 50, 14);
        return t;
    }
};

using Checks = std::vector<std::pair<int, bool>>;

void run(MaterialsDialog& dialog, const std::function<void(DialogDriver&)>& script) {
    ScriptedDialogRunner runner;
    runner.expect(IDD_MATERIALS, [&](DialogDriver& d) {
        script(d);
        d.click(plat::IDOK);
    });
    dialog.DoModal();
}

// Where on a row a click falls, in the dialog's client area.
enum class Part { box, swatch, label };
plat::Point at(DialogDriver& d, int row, Part part) {
    const plat::DlgItem& list = *d.item(IDC_MATERIALS);
    plat::Rect r;
    list.GetRowRect(row, r);
    const int x = part == Part::box ? 3 + 8 : part == Part::swatch ? 3 + 18 + 8 : 90;
    return {list.rect().left + x, list.rect().top + (r.top + r.bottom) / 2};
}

void click(DialogDriver& d, plat::Point point) {
    d.mouse(MouseInput::Kind::left_down, point, plat::MK_LBUTTON);
    d.mouse(MouseInput::Kind::left_up, point);
}

// Wherever a row is clicked its check toggles once, the parent hears of it
// once, and no row is left selected.
TEST(CheckListCtrl, AClickOnTheRowTogglesItsCheckAndSelectsNothing) {
    struct Case {
        const char* name;
        Part part;
        int clicks;
        bool checked;
    };
    const Case cases[] = {
        {"the check box", Part::box, 1, true},
        {"the swatch", Part::swatch, 1, true},
        {"the name", Part::label, 1, true},
        {"the name twice", Part::label, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MaterialsDialog dialog;
        run(dialog, [&](DialogDriver& d) {
            for (int i = 0; i < c.clicks; ++i) click(d, at(d, 2, c.part));
            const plat::DlgItem& list = *d.item(IDC_MATERIALS);
            EXPECT_EQ(list.GetCheckState(2), c.checked);
            EXPECT_EQ(list.GetSelectedCount(), 0);
            EXPECT_FALSE(list.GetCheckState(1));
            Checks heard;
            for (int i = 0; i < c.clicks; ++i) heard.push_back({2, i % 2 == 0});
            EXPECT_EQ(dialog.checks, heard);
        });
    }
}

// Moving the selection by the keyboard is undone as well; Space checks the
// row the keys moved to.
TEST(CheckListCtrl, KeyboardSelectionIsUndoneAndSpaceChecks) {
    MaterialsDialog dialog;
    run(dialog, [&](DialogDriver& d) {
        click(d, at(d, 0, Part::label));
        d.key(IDC_MATERIALS, plat::VK_DOWN);
        d.key(IDC_MATERIALS, plat::VK_DOWN);
        const plat::DlgItem& list = *d.item(IDC_MATERIALS);
        EXPECT_EQ(list.GetSelectedCount(), 0);
        EXPECT_EQ(list.GetNextItem(-1, plat::LVNI_FOCUSED), 2);
        d.key(IDC_MATERIALS, plat::VK_SPACE);
        EXPECT_TRUE(list.GetCheckState(2));
        EXPECT_EQ(dialog.checks, (Checks{{0, true}, {2, true}}));
        // A click below the rows changes nothing and tells nothing.
        const int heard = dialog.heard;
        click(d, {list.rect().left + 60, list.rect().bottom - 3});
        EXPECT_EQ(dialog.heard, heard);
    });
}

// The rows show their check boxes before their swatches, ticked when checked.
TEST(CheckListCtrl, TheRowsShowTheirChecksBeforeTheirSwatches) {
    MaterialsDialog dialog;
    run(dialog, [&](DialogDriver& d) {
        d.item(IDC_MATERIALS)->SetCheckState(1, true);
        EXPECT_TRUE(dialog.checks.empty()) << "the program's change is not told";
        const plat::Image shown = d.paint(IDC_MATERIALS);
        const plat::Rect swatch = plat::fake::extent_of(shown, kSwatch);
        EXPECT_EQ(swatch.left, 1 + 2 + 16 + 2);
        const plat::Colour ink = plat::GetSysColor(plat::COLOR_WINDOWTEXT);
        plat::Rect row0, row1;
        d.item(IDC_MATERIALS)->GetRowRect(0, row0);
        d.item(IDC_MATERIALS)->GetRowRect(1, row1);
        const int ticks0 = plat::fake::count_colour(shown, ink, {3, row0.top, 3 + 16, row0.bottom});
        const int ticks1 = plat::fake::count_colour(shown, ink, {3, row1.top, 3 + 16, row1.bottom});
        EXPECT_EQ(ticks0, 0);
        EXPECT_GT(ticks1, 8);
    });
}

}  // namespace
