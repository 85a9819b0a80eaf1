#include "plat/grid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A 1 + 4 row, 1 + 2 column grid whose data cells hold "r,c".
plat::GridModel make_grid() {
    plat::GridModel g;
    g.SetColumnCount(3);
    g.SetRowCount(5);
    g.SetFixedRowCount(1);
    g.SetFixedColumnCount(1);
    for (int r = 1; r < 5; ++r)
        for (int c = 1; c < 3; ++c) g.SetItemText(r, c, std::to_string(r) + "," + std::to_string(c));
    return g;
}

TEST(GridModel, KeepsCellsAcrossRowAndColumnChanges) {
    plat::GridModel g = make_grid();
    g.SetColumnCount(4);
    EXPECT_EQ(g.GetItemText(3, 2), "3,2");
    EXPECT_EQ(g.GetItemText(3, 3), "");
    g.SetFocusCell(4, 1);
    ASSERT_TRUE(g.InsertRows(2, 2));
    EXPECT_EQ(g.GetRowCount(), 7);
    EXPECT_EQ(g.GetItemText(4, 1), "2,1");
    EXPECT_EQ(g.GetFocusCell(), (plat::CellId{6, 1}));
    ASSERT_TRUE(g.DeleteRows(5, 99));
    EXPECT_EQ(g.GetRowCount(), 5);
    EXPECT_FALSE(g.GetFocusCell().valid());
    EXPECT_FALSE(g.DeleteRows(3, 2));
    EXPECT_EQ(g.GetItemText(99, 1), "");
    EXPECT_FALSE(g.SetItemText(-1, 0, "x"));
}

TEST(GridModel, SelectsCopiesCutsAndNotifies) {
    plat::GridModel g = make_grid();
    std::vector<int> codes;
    g.SetNotify([&](int code, int, int, const std::string&, int) { codes.push_back(code); });
    g.SelectAllCells();
    EXPECT_EQ(g.GetSelectedRange(), (plat::CellRange{1, 1, 4, 2}));
    EXPECT_EQ(codes, (std::vector<int>{plat::GVN_SELCHANGING, plat::GVN_SELCHANGED}));
    g.SelectAllCells();
    EXPECT_EQ(codes.size(), 2u);  // no change, no notification
    g.SetSelectedRange(2, 1, 3, 2);
    g.SetItemText(3, 1, "");
    EXPECT_EQ(g.CopyText(), "2,1\t2,2\r\n \t3,2");
    g.SetEditable(false);
    EXPECT_EQ(g.CutText(), "2,1\t2,2\r\n \t3,2");
    EXPECT_EQ(g.GetItemText(2, 1), "2,1");
    g.SetEditable(true);
    g.CutText();
    EXPECT_EQ(g.GetItemText(2, 1), "");
    EXPECT_TRUE(g.GetModified());
    g.ClearSelection();
    EXPECT_EQ(g.CopyText(), "");
}

TEST(GridModel, SortsDataRowsByTheCompare) {
    plat::GridModel g = make_grid();
    g.SetItemText(0, 1, "title");
    g.SetItemText(1, 1, "b");
    g.SetItemText(2, 1, "d");
    g.SetItemText(3, 1, "a");
    g.SetItemText(4, 1, "c");
    g.SortByColumn(1, false);
    EXPECT_EQ(g.GetItemText(0, 1), "title");
    EXPECT_EQ(g.GetItemText(1, 1), "d");
    EXPECT_EQ(g.GetItemText(1, 2), "2,2");
    EXPECT_EQ(g.GetItemText(4, 1), "a");
}

}  // namespace

// Colours, read-only states and row heights belong to their cells and rows
// wherever rows are inserted, deleted or sorted.
TEST(GridModel, CellLooksAndRowHeightsMoveWithTheirRows) {
    plat::GridModel g = make_grid();
    g.SetRowHeight(17);
    g.SetItemBkColour(2, 1, 0xFFF0E0);
    g.SetItemFgColour(2, 2, plat::rgb(96, 96, 96));
    g.SetItemState(2, 2, plat::GVIS_READONLY);
    g.SetRowHeight(2, 40);
    EXPECT_FALSE(g.IsCellEditable(2, 2));
    EXPECT_TRUE(g.IsCellEditable(2, 1));
    EXPECT_EQ(g.RowTop(3), 17 + 17 + 40);

    ASSERT_TRUE(g.InsertRows(1, 1));
    EXPECT_EQ(g.GetItemBkColour(3, 1), plat::Colour(0xFFF0E0));
    EXPECT_EQ(g.GetItemFgColour(3, 2), plat::rgb(96, 96, 96));
    EXPECT_EQ(g.GetRowHeight(3), 40);
    EXPECT_EQ(g.GetRowHeight(1), 17) << "a new row has the default height";
    EXPECT_EQ(g.GetItemBkColour(1, 1), plat::CLR_DEFAULT);
    EXPECT_FALSE(g.IsCellEditable(3, 2));

    g.SetColumnCount(4);
    EXPECT_EQ(g.GetItemBkColour(3, 1), plat::Colour(0xFFF0E0));
    // Sorted by column 2 in descending order: "4,2", "3,2", "2,2", "1,2", "".
    g.SortByColumn(2, false);
    ASSERT_EQ(g.GetItemText(3, 2), "2,2");
    EXPECT_EQ(g.GetRowHeight(3), 40);
    EXPECT_EQ(g.GetItemState(3, 2), unsigned(plat::GVIS_READONLY));
    EXPECT_EQ(g.GetItemBkColour(3, 1), plat::Colour(0xFFF0E0));

    ASSERT_TRUE(g.DeleteRows(3, 3));
    for (int r = 0; r < g.GetRowCount(); ++r) EXPECT_EQ(g.GetRowHeight(r), 17) << r;
    EXPECT_EQ(g.GetRowHeight(99), 0);
}
