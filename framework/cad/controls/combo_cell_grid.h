#pragma once

#include <functional>
#include <string>
#include <vector>

#include "framework/cad/controls/flat_combo_box.h"
#include "framework/cad/controls/grid_ctrl.h"
#include "plat/dialog.h"
#include "plat/image_list.h"

class CComboCellGrid;

// The editor of a drop-down cell: a list of the cell's items laid over it,
// dropped at once, while the user chooses. Choosing an item, Tab, Return,
// Escape, Ctrl with an arrow or a page key, or the focus going elsewhere
// ends the edit and hands the text and the ending key to the grid.
class CInPlaceListEx : public CFlatComboBoxEx {
public:
    static constexpr int kControlId = 8;

    explicit CInPlaceListEx(CComboCellGrid& grid) : grid_(grid) {}

    int row() const { return row_; }
    int col() const { return col_; }
    bool open() const { return open_; }

    bool OnChildNotify(int code) override;
    // While it edits, Tab and Return end the edit instead of reaching the dialog.
    unsigned OnGetDlgCode(unsigned standard) override { return open_ ? standard | plat::DLGC_WANTALLKEYS : standard; }
    void OnKillFocus() override;
    void on_key(const plat::KeyInput& key) override;

private:
    friend class CComboCellGrid;
    void Start(int row, int col) {
        row_ = row;
        col_ = col;
        open_ = true;
    }
    void End(int key, bool focus_grid);

    CComboCellGrid& grid_;
    int row_ = -1, col_ = -1;
    bool open_ = false;
};

// A grid whose cells may edit through a drop-down list of given items: an
// editable drop-down (type 2) or a list that offers only its items (type 3).
// A click on a drop-down cell, Return or a typed character opens its list.
class CComboCellGrid : public CGridCtrl {
public:
    enum : int { kCellPlain = 0, kCellDropDown = 2, kCellDropList = 3 };

    CComboCellGrid();
    ~CComboCellGrid() override;

    // Makes the cell a drop-down cell with the items; nothing for a
    // position outside the grid. The options are kept with the cell: they
    // move with its row when rows are inserted, deleted or sorted.
    void SetCellOptions(int row, int col, const std::vector<std::string>& items, bool list_only);
    // The images of a drop-down cell's items (image index = item index),
    // drawn transparent in its list; not owned, null for none.
    void SetCellImageList(int row, int col, plat::ImageList* images);
    int GetCellType(int row, int col) const;
    const std::vector<std::string>* GetCellItems(int row, int col) const;
    plat::ImageList* GetCellImageList(int row, int col) const;
    // The cell shows the item, or nothing for an index outside its list;
    // false for a cell that is no drop-down cell.
    bool SelectCellItem(int row, int col, int index);
    // The first item equal to the cell's text; -1 when none is, or for a
    // cell that is no drop-down cell.
    int GetCellItemIndex(int row, int col) const;

    // Opens the cell's list over it; null for a cell that is no drop-down
    // cell or cannot be edited.
    CInPlaceListEx* OpenCellList(int row, int col);
    CInPlaceListEx* in_place_list() const { return list_.open() ? const_cast<CInPlaceListEx*>(&list_) : nullptr; }
    // The list's control on the dialog, while one was made.
    plat::DlgItem* list_item() const { return list_.item(); }

    // A drop-down cell is as wide as its widest item, a scroll bar and a
    // margin, and room for the images when it has them; 0 for other cells.
    // measure gives a text's width in pixels.
    int DropDownCellWidth(int row, int col, const std::function<int(const std::string&)>& measure) const;
    // The height of a row that shows a drop-down list in the grid's font:
    // the list's field and one pixel; measured when first asked and again
    // after SetFont.
    int DropDownRowHeight() const;
    // The font of the drop-down cells' measures and of their lists.
    void SetFont(const plat::Font& font);
    plat::Font GetFont() const { return font_; }

    // Drop-down cells are as wide as DropDownCellWidth (fixed cells' texts
    // measured at weight 600) and as high as a drop-down list, 24 pixels
    // with images; other cells as the grid measures them.
    void AutoSizeColumn(int col) override;
    void AutoSizeRow(int row) override;

    void on_mouse(const plat::MouseInput& input) override;
    void on_key(const plat::KeyInput& input) override;
    void OnChar(char32_t ch) override;

private:
    friend class CInPlaceListEx;
    struct CellOptions {
        int type = kCellPlain;
        std::vector<std::string> items;
        plat::ImageList* images = nullptr;
        friend bool operator==(const CellOptions&, const CellOptions&) = default;
    };
    // The cell's options: the cell's data names one of options_ (0: none).
    const CellOptions* OptionsOf(int row, int col) const;
    void SetOptionsOf(int row, int col, CellOptions options);
    bool IsDropDown(int row, int col) const { return GetCellType(row, col) != kCellPlain; }
    bool editing() const { return in_place_edit() && !in_place_edit()->ended(); }
    // The list's end: its text to the cell, as an ended cell edit.
    void OnListEnded(int row, int col, const std::string& text, int key, bool take_focus);

    // Each set of options once, shared by the cells that have it.
    std::vector<CellOptions> options_;
    plat::Font font_ = plat::dialog_font();
    mutable int drop_down_row_height_ = -1;
    CInPlaceListEx list_;
};
