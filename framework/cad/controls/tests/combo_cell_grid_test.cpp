#include "framework/cad/controls/combo_cell_grid.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "plat/gdi.h"
#include "plat/image.h"
#include "plat/image_list.h"
#include "platform/testing/fake_toolkit.h"
#include "platform/testing/held_keys.h"
#include "platform/testing/scripted_dialog_runner.h"

using plat::fake::DialogDriver;
using plat::fake::ScriptedDialogRunner;

namespace {

enum : int { IDD_STAGES = 4431, IDC_STAGES = 21, IDC_NAME = 22 };
constexpr int kStages = 40;

// A notification: its code, row and column.
using Heard = std::tuple<int, int, int>;

// A grid on its side, a column per stage: the stage numbers, a choice of
// "Initialize" or "Add" per stage, a factor per stage.
class StagesDialog : public plat::Dialog {
public:
    StagesDialog() : plat::Dialog(make()) {}

    bool OnInitDialog() override {
        grid.SubclassDlgItem(IDC_STAGES, this);
        grid.SetRowCount(3);
        grid.SetColumnCount(kStages + 1);
        grid.SetFixedRowCount(1);
        grid.SetFixedColumnCount(1);
        grid.SetItemText(1, 0, "Stress Behavior");
        for (int c = 1; c <= kStages; ++c) {
            grid.SetItemText(0, c, std::to_string(c));
            grid.SetCellOptions(1, c, {"Initialize", "Add"}, true);
            grid.SelectCellItem(1, c, c == 1 ? 0 : 1);
            grid.SetItemText(2, c, "0.5");
            grid.SetColumnWidth(c, 60);
        }
        grid.SetColumnWidth(0, 90);
        return plat::Dialog::OnInitDialog();
    }

    bool OnNotify(plat::NotifyMessage& message, long&) override {
        if (message.id_from == IDC_STAGES) heard.emplace_back(message.code, message.pos, message.delta);
        return true;
    }

    CComboCellGrid grid;
    std::vector<Heard> heard;

private:
    static plat::DialogTemplate make() {
        plat::DialogTemplate t;
        t.id = IDD_STAGES;
        t.size = {240, 110};
        t.add(plat::ControlKind::custom, IDC_STAGES, "", 5, 5, 230, 60, plat::WS_TABSTOP).class_name = "MFCGridCtrl";
        t.add(plat::ControlKind::edit, IDC_NAME, "", 5, 72, 80, 12, plat::WS_TABSTOP);
        t.add(plat::ControlKind::default_push_button, plat::IDOK, "OK", 185, 90, 50, 14);
        return t;
    }
};

plat::Point in_cell(DialogDriver& d, const CGridCtrl& grid, int row, int col) {
    const plat::Rect cell = grid.CellRect(row, col);
    const plat::Rect at = d.item(IDC_STAGES)->rect();
    return {at.left + (cell.left + cell.right) / 2, at.top + (cell.top + cell.bottom) / 2};
}

void click_at(DialogDriver& d, plat::Point p) {
    d.mouse(plat::MouseInput::Kind::left_down, p, plat::MK_LBUTTON);
    d.mouse(plat::MouseInput::Kind::left_up, p);
}

void run(StagesDialog& dialog, const ScriptedDialogRunner::Script& script) {
    ScriptedDialogRunner runner;
    runner.expect(IDD_STAGES, script);
    dialog.DoModal();
}

TEST(ComboCellGrid, ItemsByIndexAndIndexByText) {
    StagesDialog dialog;
    run(dialog, [&](DialogDriver&) {
        CComboCellGrid& g = dialog.grid;
        EXPECT_EQ(g.GetItemText(1, 1), "Initialize");
        EXPECT_EQ(g.GetCellItemIndex(1, 2), 1);
        EXPECT_EQ(g.GetCellType(1, 2), CComboCellGrid::kCellDropList);
        // An index past the list empties the cell, which then matches no item.
        EXPECT_TRUE(g.SelectCellItem(1, 3, 2));
        EXPECT_EQ(g.GetItemText(1, 3), "");
        EXPECT_EQ(g.GetCellItemIndex(1, 3), -1);
        // Cells that are no drop-down cells.
        EXPECT_FALSE(g.SelectCellItem(2, 1, 0));
        EXPECT_EQ(g.GetCellItemIndex(2, 1), -1);
        EXPECT_EQ(g.GetCellType(2, 1), CComboCellGrid::kCellPlain);
        g.SetCellOptions(5, 1, {"x"}, true);
        EXPECT_EQ(g.GetCellType(5, 1), CComboCellGrid::kCellPlain);
    });
}

// A click on a drop-down cell lays its list over it with the cell's item
// chosen; choosing another ends the edit with that item's text, as an
// ended cell edit that changed the grid.
TEST(ComboCellGrid, ChoosingAnItemEndsTheEditWithItsText) {
    StagesDialog dialog;
    run(dialog, [&](DialogDriver& d) {
        CComboCellGrid& g = dialog.grid;
        click_at(d, in_cell(d, g, 1, 2));
        ASSERT_NE(g.in_place_list(), nullptr);
        plat::DlgItem* list = g.list_item();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->GetDlgCtrlID(), CInPlaceListEx::kControlId);
        EXPECT_EQ(list->items(), (std::vector<std::string>{"Initialize", "Add"}));
        EXPECT_EQ(list->GetCurSel(), 1);
        EXPECT_EQ(d.dialog().GetFocus(), list);
        const plat::Rect cell = g.CellRect(1, 2);
        EXPECT_EQ(list->rect().top, d.item(IDC_STAGES)->rect().top + cell.top);
        EXPECT_EQ(list->rect().bottom, d.item(IDC_STAGES)->rect().top + cell.bottom + 2);
        dialog.heard.clear();
        EXPECT_TRUE(d.select(CInPlaceListEx::kControlId, 0));
        EXPECT_EQ(g.GetItemText(1, 2), "Initialize");
        EXPECT_EQ(g.in_place_list(), nullptr);
        EXPECT_FALSE(list->IsWindowVisible());
        EXPECT_EQ(d.dialog().GetFocus(), d.item(IDC_STAGES));
        EXPECT_EQ(dialog.heard,
                  (std::vector<Heard>{{plat::GVN_ENDLABELEDIT, 1, 2}, {plat::GVN_CONTENTSCHANGED, -1, -1}}));

        // A cell that shows no item opens with none chosen; the focus going
        // elsewhere ends the edit and changes nothing.
        g.SelectCellItem(1, 3, -1);
        click_at(d, in_cell(d, g, 1, 3));
        ASSERT_NE(g.in_place_list(), nullptr);
        EXPECT_EQ(list->GetCurSel(), -1);
        dialog.heard.clear();
        d.focus(IDC_NAME);
        EXPECT_EQ(g.in_place_list(), nullptr);
        EXPECT_EQ(g.GetItemText(1, 3), "");
        EXPECT_EQ(dialog.heard, (std::vector<Heard>{{plat::GVN_ENDLABELEDIT, 1, 3}}));

        // Return on the focused cell opens it too; a plain cell edits as text.
        d.focus(IDC_STAGES);
        g.SetFocusCell(1, 4);
        d.key(IDC_STAGES, plat::VK_RETURN);
        EXPECT_NE(g.in_place_list(), nullptr);
        d.focus(IDC_NAME);
        click_at(d, in_cell(d, g, 2, 4));
        EXPECT_EQ(g.in_place_list(), nullptr);
        d.key(IDC_STAGES, plat::VK_RETURN);
        EXPECT_NE(g.in_place_edit(), nullptr);
    });
}

// The list drops as the cell opens, its rows as high as the editor's items;
// the item clicked in it ends the edit with its text.
TEST(ComboCellGrid, TheListDropsAtOnceAndTakesTheItemClicked) {
    StagesDialog dialog;
    run(dialog, [&](DialogDriver& d) {
        CComboCellGrid& g = dialog.grid;
        d.host().answer_popup_list({0, 0});
        click_at(d, in_cell(d, g, 1, 2));
        ASSERT_EQ(d.host().shown_lists().size(), 1u);
        const auto& shown = d.host().shown_lists()[0];
        EXPECT_EQ(shown.count, 2);
        EXPECT_EQ(shown.selection, 1) << "the cell's item";
        EXPECT_GE(shown.item_height, 19);
        EXPECT_EQ(g.GetItemText(1, 2), "Initialize");
        EXPECT_EQ(g.in_place_list(), nullptr);
        EXPECT_EQ(d.dialog().GetFocus(), d.item(IDC_STAGES));
    });
}

// Tab, Return and Escape end the edit, as do the arrows and page keys with
// Ctrl held; the grid moves on by the ending key. Without Ctrl an arrow
// steps the list, the choice ending the edit.
TEST(ComboCellGrid, InPlaceListKeysEndTheEditWithTheirKey) {
    struct Case {
        int vk;
        bool ctrl;
        plat::CellId focus_after;
        const char* text_after;
    };
    const Case cases[] = {
        {plat::VK_TAB, false, {1, 3}, "Add"},      {plat::VK_RETURN, false, {2, 2}, "Add"},
        {plat::VK_ESCAPE, false, {1, 2}, "Add"},   {plat::VK_DOWN, true, {2, 2}, "Add"},
        {plat::VK_PRIOR, true, {1, 2}, "Add"},     {plat::VK_UP, false, {1, 2}, "Initialize"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vk);
        StagesDialog dialog;
        plat::fake::HeldKeys keys;
        run(dialog, [&](DialogDriver& d) {
            CComboCellGrid& g = dialog.grid;
            click_at(d, in_cell(d, g, 1, 2));
            ASSERT_NE(g.in_place_list(), nullptr);
            if (c.ctrl) keys.press(plat::VK_CONTROL);
            d.key(CInPlaceListEx::kControlId, c.vk);
            keys.release(plat::VK_CONTROL);
            EXPECT_EQ(g.in_place_list(), nullptr);
            EXPECT_EQ(g.GetFocusCell(), c.focus_after);
            EXPECT_EQ(g.GetItemText(1, 2), c.text_after);
        });
    }
}

// An editable cell types in the list's own field (control 1001), which
// starts by what opened it as a cell edit does; the field's text ends the
// edit, a chosen item's text replaces it, and the focus going elsewhere
// keeps what was typed.
TEST(ComboCellGrid, AnEditableCellTypesInItsOwnField) {
    struct Case {
        const char* name;
        int opened_by;  // 1: a click; else the key or the character
        const char* typed;
        int sel_start, sel_end;  // in the field, once started
        int ending_key;          // 0: the focus goes to the name edit
        const char* text_after;
        plat::CellId focus_after;
    };
    const Case cases[] = {
        {"click", 1, "5", 3, 3, plat::VK_RETURN, "0.55", {2, 2}},
        {"Return", plat::VK_RETURN, "", 3, 3, plat::VK_TAB, "0.5", {2, 3}},
        {"character", '7', "5", 1, 1, plat::VK_TAB, "75", {2, 3}},
        {"Backspace", plat::VK_BACK, "25", 2, 2, 0, "0.25", {2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StagesDialog dialog;
        run(dialog, [&](DialogDriver& d) {
            CComboCellGrid& g = dialog.grid;
            g.SetCellOptions(2, 2, {"0.25", "0.5", "1"}, false);
            EXPECT_EQ(g.GetCellType(2, 2), CComboCellGrid::kCellDropDown);
            d.focus(IDC_STAGES);
            g.SetFocusCell(2, 2);
            if (c.opened_by == 1)
                click_at(d, in_cell(d, g, 2, 2));
            else if (c.opened_by == plat::VK_RETURN)
                d.key(IDC_STAGES, plat::VK_RETURN);
            else if (c.opened_by == plat::VK_BACK)
                g.OnChar(U'\b');
            else
                d.chars(IDC_STAGES, std::string(1, char(c.opened_by)));
            ASSERT_NE(g.in_place_list(), nullptr);
            CInPlaceListEdit* field = g.in_place_list()->edit();
            ASSERT_NE(field, nullptr);
            plat::DlgItem* edit = d.item(CInPlaceListEdit::kControlId);
            ASSERT_NE(edit, nullptr);
            EXPECT_EQ(d.dialog().GetFocus(), edit);
            EXPECT_EQ(g.list_item()->GetCurSel(), 1) << "the cell's item";
            EXPECT_EQ(field->sel_start(), c.sel_start);
            EXPECT_EQ(field->sel_end(), c.sel_end);
            // The field lies over the combo box's, left of its button.
            const plat::Rect box = g.list_item()->rect();
            EXPECT_TRUE(box.contains({edit->rect().left, edit->rect().top}));
            EXPECT_LE(edit->rect().right, box.right - plat::GetSystemMetrics(plat::SM_CXVSCROLL));
            d.chars(CInPlaceListEdit::kControlId, c.typed);
            EXPECT_EQ(g.list_item()->GetWindowText(), field->text());
            if (c.ending_key)
                d.key(CInPlaceListEdit::kControlId, c.ending_key);
            else
                d.focus(IDC_NAME);
            EXPECT_EQ(g.in_place_list(), nullptr);
            EXPECT_FALSE(edit->IsWindowVisible());
            EXPECT_EQ(g.GetItemText(2, 2), c.text_after);
            EXPECT_EQ(g.GetFocusCell(), c.focus_after);
        });
    }
    // Left and Right move the caret and stay in the field, as do Home, End
    // and Delete; an arrow down
    // steps the list, whose choice ends the edit with the item's text.
    StagesDialog dialog;
    run(dialog, [&](DialogDriver& d) {
        CComboCellGrid& g = dialog.grid;
        g.SetCellOptions(2, 2, {"0.25", "0.5", "1"}, false);
        click_at(d, in_cell(d, g, 2, 2));
        ASSERT_NE(g.in_place_list(), nullptr);
        CInPlaceListEdit* field = g.in_place_list()->edit();
        d.key(CInPlaceListEdit::kControlId, plat::VK_LEFT);
        d.key(CInPlaceListEdit::kControlId, plat::VK_LEFT);
        d.chars(CInPlaceListEdit::kControlId, "7");
        EXPECT_EQ(field->text(), "07.5");
        for (const int vk : {plat::VK_HOME, plat::VK_END, plat::VK_DELETE})
            d.key(CInPlaceListEdit::kControlId, vk);
        EXPECT_NE(g.in_place_list(), nullptr) << "Home, End and Delete stay in the field";
        EXPECT_EQ(field->text(), "07.5");
        d.key(CInPlaceListEdit::kControlId, plat::VK_RIGHT);
        d.key(CInPlaceListEdit::kControlId, plat::VK_RIGHT);
        d.key(CInPlaceListEdit::kControlId, plat::VK_RIGHT);
        EXPECT_NE(g.in_place_list(), nullptr) << "Right at the end stays";
        d.key(CInPlaceListEdit::kControlId, plat::VK_DOWN);
        EXPECT_EQ(g.in_place_list(), nullptr);
        EXPECT_EQ(g.GetItemText(2, 2), "1");
        // A list-only cell opened after it has no field of its own.
        click_at(d, in_cell(d, g, 1, 2));
        ASSERT_NE(g.in_place_list(), nullptr);
        EXPECT_EQ(g.in_place_list()->edit(), nullptr);
        EXPECT_EQ(d.item(CInPlaceListEdit::kControlId), nullptr);
    });
}

// The dropped list may reach as far as the larger space on the screen
// above or below the cell, whichever side that is.
TEST(ComboCellGrid, TheDroppedListReachesThroughTheLargerSpaceOnTheScreen) {
    for (const int screen_height : {2000, 400}) {
        SCOPED_TRACE(screen_height);
        plat::fake::FakeToolkit kit({1920, screen_height});
        StagesDialog dialog;
        run(dialog, [&](DialogDriver& d) {
            CComboCellGrid& g = dialog.grid;
            std::vector<std::string> many;
            for (int i = 0; i < 200; ++i) many.push_back(std::to_string(i));
            g.SetCellOptions(1, 2, many, true);
            d.host().set_screen_offset({100, 250});
            click_at(d, in_cell(d, g, 1, 2));
            ASSERT_EQ(d.host().shown_lists().size(), 1u);
            const auto& shown = d.host().shown_lists()[0];
            const plat::Rect box = g.list_item()->GetWindowRect();
            const int reach = std::max(box.top, screen_height - box.bottom);
            EXPECT_EQ(reach, screen_height == 400 ? box.top : screen_height - box.bottom);
            EXPECT_EQ(shown.max_visible, (reach - 2) / shown.item_height);
        });
    }
}

// A cell's options are kept with the cell: rows inserted or deleted above
// it and a sort carry them along, and the rows that take its old place are
// plain cells again.
TEST(ComboCellGrid, OptionsMoveWithTheirRows) {
    StagesDialog dialog;
    run(dialog, [&](DialogDriver&) {
        CComboCellGrid& g = dialog.grid;
        plat::ImageList images;
        g.SetCellImageList(1, 1, &images);
        g.InsertRows(1, 2);
        EXPECT_EQ(g.GetCellType(1, 1), CComboCellGrid::kCellPlain);
        EXPECT_EQ(g.GetCellType(3, 1), CComboCellGrid::kCellDropList);
        EXPECT_EQ(g.GetCellImageList(3, 1), &images);
        EXPECT_EQ(g.GetCellImageList(3, 2), nullptr);
        EXPECT_EQ(g.GetCellItemIndex(3, 1), 0);
        g.DeleteRows(1, 1);
        EXPECT_EQ(g.GetCellType(2, 1), CComboCellGrid::kCellDropList);
        EXPECT_EQ(g.GetCellType(3, 1), CComboCellGrid::kCellPlain) << "the factor row";
        // A plain cell takes no image list.
        g.SetCellImageList(3, 1, &images);
        EXPECT_EQ(g.GetCellImageList(3, 1), nullptr);
    });
}

// Auto-size: a drop-down column is as wide as its widest item with the
// scroll bar and 12 pixels, 29 more with images, the fixed cells' texts
// measured at weight 600; a drop-down row is a drop-down list's height, 24
// pixels with images, and follows the grid's font.
TEST(ComboCellGrid, AutoSizeMakesRoomForTheListsAndTheirImages) {
    StagesDialog dialog;
    run(dialog, [&](DialogDriver&) {
        CComboCellGrid& g = dialog.grid;
        plat::Image scratch(1, 1);
        plat::CairoDc dc(scratch);
        const auto width_in = [&dc](const std::string& text, int weight) {
            plat::Font font = plat::dialog_font();
            font.weight = weight;
            dc.SelectObject(font);
            return dc.GetTextExtent(text).cx;
        };
        const int row = g.DropDownRowHeight();
        EXPECT_GT(row, g.TextExtent("X").cy);
        g.AutoSizeRow(1);
        EXPECT_EQ(g.GetRowHeight(1), std::max(row, g.GetRowHeight()));

        const int bar = plat::GetSystemMetrics(plat::SM_CXVSCROLL);
        const int list_width = width_in("Initialize", plat::FW_NORMAL) + bar + 12;
        g.AutoSizeColumn(1);
        EXPECT_EQ(g.GetColumnWidth(1), list_width);
        plat::ImageList images;
        g.SetCellImageList(1, 2, &images);
        g.AutoSizeColumn(2);
        EXPECT_EQ(g.GetColumnWidth(2), list_width + 29);
        // A long stage heading in the fixed row outgrows the lists.
        const std::string heading = "Stage number one hundred";
        g.SetItemText(0, 3, heading);
        g.AutoSizeColumn(3);
        EXPECT_EQ(g.GetColumnWidth(3), width_in(heading, 600) + 2 * CGridCtrl::kCellMargin + 1);
        EXPECT_GT(width_in(heading, 600), width_in(heading, plat::FW_NORMAL));

        g.SetCellImageList(1, 5, &images);
        g.AutoSizeRow(1);
        EXPECT_EQ(g.GetRowHeight(1), std::max(24, std::max(row, g.GetRowHeight())));
        g.AutoSizeRow(2);
        EXPECT_EQ(g.GetRowHeight(2), g.GetRowHeight()) << "no drop-down cell";
        plat::Font large = plat::dialog_font();
        large.height = -40;
        g.SetFont(large);
        EXPECT_GT(g.DropDownRowHeight(), row + 10);
    });
}

// A cell with images opens a list that draws them, wide enough for the
// image beside the widest item.
TEST(ComboCellGrid, TheListOfACellWithImagesShowsThem) {
    StagesDialog dialog;
    run(dialog, [&](DialogDriver& d) {
        CComboCellGrid& g = dialog.grid;
        plat::ImageList images;
        images.Create(16, 16, plat::ImageList::ILC_COLOR16, 2, 0);
        for (const plat::Colour c : {plat::rgb(200, 30, 30), plat::rgb(30, 30, 200)})
            images.Add(plat::Image(16, 16, c), plat::rgb(255, 255, 255));
        g.SetCellImageList(1, 2, &images);
        click_at(d, in_cell(d, g, 1, 2));
        ASSERT_EQ(d.host().shown_lists().size(), 1u);
        const plat::Image& picture = d.host().shown_lists()[0].picture;
        int blue = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) blue += picture.pixel(x, y) == plat::rgb(30, 30, 200);
        EXPECT_GT(blue, 16 * 12);
        ASSERT_NE(g.in_place_list(), nullptr);
        EXPECT_EQ(g.in_place_list()->GetImageList(), &images);
        plat::Image scratch(1, 1);
        plat::CairoDc dc(scratch);
        dc.SelectObject(plat::dialog_font());
        EXPECT_GE(g.list_item()->rect().width(),
                  dc.GetTextExtent("Initialize").cx + plat::GetSystemMetrics(plat::SM_CXVSCROLL) + 27);
        // A cell without images opens the list without them.
        d.key(CInPlaceListEx::kControlId, plat::VK_ESCAPE);
        click_at(d, in_cell(d, g, 1, 3));
        ASSERT_NE(g.in_place_list(), nullptr);
        EXPECT_EQ(g.in_place_list()->GetImageList(), nullptr);
    });
}

// While the list edits, the dialog's Escape ends the edit, keeping the
// dialog open; once it has ended, Escape cancels the dialog.
TEST(ComboCellGrid, EscapeEndsTheListBeforeTheDialog) {
    StagesDialog dialog;
    bool open_after = true, dialog_ended = true, ended_after = false;
    run(dialog, [&](DialogDriver& d) {
        CComboCellGrid& g = dialog.grid;
        click_at(d, in_cell(d, g, 1, 2));
        ASSERT_NE(g.in_place_list(), nullptr);
        d.escape();
        open_after = g.in_place_list() != nullptr;
        dialog_ended = d.dialog().ended();
        d.escape();
        ended_after = d.dialog().ended();
    });
    EXPECT_FALSE(open_after);
    EXPECT_FALSE(dialog_ended);
    EXPECT_TRUE(ended_after);
    EXPECT_EQ(dialog.grid.GetItemText(1, 2), "Add");
}

// Columns past the control's right edge scroll into sight as the focus
// moves onto them, the fixed column staying in place; the wheel scrolls
// sideways when every row shows.
TEST(ComboCellGrid, WideGridScrollsSidewaysUnderItsFixedColumn) {
    StagesDialog dialog;
    run(dialog, [&](DialogDriver& d) {
        CComboCellGrid& g = dialog.grid;
        const int right = g.cells_rect().right;
        const int shown = g.visible_cols();
        const plat::Image unscrolled = d.paint(IDC_STAGES);
        ASSERT_LT(shown, kStages);
        EXPECT_EQ(g.CellRect(0, 1).left, 90);
        d.focus(IDC_STAGES);
        g.SetFocusCell(2, shown);
        d.key(IDC_STAGES, plat::VK_RIGHT);
        EXPECT_EQ(g.GetFocusCell(), (plat::CellId{2, shown + 1}));
        EXPECT_LE(g.CellRect(2, shown + 1).right, right);
        EXPECT_EQ(g.first_visible_col(), 2);
        EXPECT_EQ(g.CellRect(2, 0).left, 0);
        const plat::Rect moved = g.CellRect(2, shown + 1);
        EXPECT_EQ(g.CellAt({moved.left + 2, moved.top + 2}), (plat::CellId{2, shown + 1}));
        // The fixed column looks as it did; the stages beside it moved.
        g.EndCellEdit();
        const plat::Image scrolled = d.paint(IDC_STAGES);
        int fixed_changed = 0, stages_changed = 0;
        for (int y = 0; y < unscrolled.height(); ++y)
            for (int x = 0; x < unscrolled.width(); ++x)
                if (unscrolled.pixel(x, y) != scrolled.pixel(x, y)) ++(x < 89 ? fixed_changed : stages_changed);
        EXPECT_EQ(fixed_changed, 0);
        EXPECT_GT(stages_changed, 0);
        // The last stage, then back to the first.
        g.EnsureVisible(2, kStages);
        EXPECT_LE(g.CellRect(2, kStages).right, right);
        EXPECT_GE(g.CellRect(2, kStages).left, 90);
        g.EnsureVisible(2, 1);
        EXPECT_EQ(g.first_visible_col(), 1);
        plat::WheelInput wheel;
        wheel.delta = -120;
        g.on_wheel(wheel);
        EXPECT_EQ(g.first_visible_col(), 4);
        wheel.delta = 120 * 10;
        g.on_wheel(wheel);
        EXPECT_EQ(g.first_visible_col(), 1);
    });
}

}  // namespace
