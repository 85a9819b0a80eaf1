#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/cad/controls/flat_combo_box.h"
#include "framework/cad/controls/grid_ctrl.h"
#include "plat/dialog.h"
#include "plat/image_list.h"

class CComboCellGrid;
class CInPlaceListEx;

// The field of an editable cell list: an edit of the list's own laid over
// the combo box's field, which takes the typing. Tab, Return and Escape,
// and the arrows and page keys, are the list's; losing the focus to any
// window but the list ends the edit.
class CInPlaceListEdit : public plat::ControlWnd {
public:
    static constexpr int kControlId = 1001;

    explicit CInPlaceListEdit(CInPlaceListEx& list) : list_(list) {}

    // Starts on the text, first_char as a cell edit takes it: 1 (a click)
    // or Return puts the caret at the end, Backspace also erases the last
    // character, the page and arrow keys select the whole text, and any
    // other character replaces the whole text.
    void Start(const std::string& text, int first_char, CGridInPlaceEdit::Measure measure);
    void SetText(const std::string& text);
    std::string text() const { return model_ ? model_->text() : std::string(); }
    int sel_start() const { return model_ ? model_->sel_start() : 0; }
    int sel_end() const { return model_ ? model_->sel_end() : 0; }

    void on_paint(plat::Dc& dc) override;
    void on_mouse(const plat::MouseInput& input) override;
    void on_key(const plat::KeyInput& key) override;
    void OnChar(char32_t ch) override;
    void OnKillFocus() override;
    void OnSetFocus() override;
    unsigned OnGetDlgCode(unsigned standard) override { return standard | plat::DLGC_WANTALLKEYS; }

private:
    void Changed();

    CInPlaceListEx& list_;
    std::unique_ptr<CGridInPlaceEdit> model_;
    CGridInPlaceEdit::Measure measure_;
};

// The editor of a drop-down cell: a list of the cell's items laid over it,
// dropped at once, while the user chooses. An editable cell's list types
// in its own field (CInPlaceListEdit). Choosing an item, Tab, Return,
// Escape, Ctrl with an arrow or a page key, or the focus going elsewhere
// ends the edit and hands the text and the ending key to the grid.
class CInPlaceListEx : public CFlatComboBoxEx {
public:
    static constexpr int kControlId = 8;

    explicit CInPlaceListEx(CComboCellGrid& grid) : grid_(grid), edit_(*this) {}

    int row() const { return row_; }
    int col() const { return col_; }
    bool open() const { return open_; }
    // The field of an editable list, while one was made.
    CInPlaceListEdit* edit() { return edit_.item() ? &edit_ : nullptr; }
    bool editable() const;

    bool OnChildNotify(int code) override;
    // While it edits, Tab and Return end the edit instead of reaching the dialog.
    unsigned OnGetDlgCode(unsigned standard) override { return open_ ? standard | plat::DLGC_WANTALLKEYS : standard; }
    void OnKillFocus() override;
    void on_key(const plat::KeyInput& key) override;
    void on_mouse(const plat::MouseInput& input) override;

private:
    friend class CComboCellGrid;
    friend class CInPlaceListEdit;
    void Start(int row, int col) {
        row_ = row;
        col_ = col;
        open_ = true;
    }
    void End(int key, bool focus_grid);
    // Whether the focus went to the list or its field, which goes on editing.
    bool FocusStaysWithin() const;

    CComboCellGrid& grid_;
    CInPlaceListEdit edit_;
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
    // cell or cannot be edited. first_char: what opened it, as EditCell
    // takes it; an editable cell's field starts by it.
    CInPlaceListEx* OpenCellList(int row, int col, int first_char = 1);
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
    // The grid's font, also of the drop-down cells' measures and lists: the
    // drop-down row height is measured again.
    void SetFont(const plat::Font& font) override;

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
    mutable int drop_down_row_height_ = -1;
    CInPlaceListEx list_;
};
