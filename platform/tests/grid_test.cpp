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
