#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "framework/cad/controls/grid_cells.h"
#include "framework/cad/controls/grid_ctrl.h"
#include "framework/entities/poly_line.h"
#include "plat/dialog.h"
#include "plat/grid.h"
#include "plat/menu.h"

// Commands of the grids' band and context menu.
enum : int {
    ID_GRID_SELECT_ALL = 100,
    ID_GRID_CUT = 101,
    ID_GRID_COPY = 102,
    ID_GRID_PASTE = 103,
    ID_GRID_INSERT = 104,
    ID_GRID_DELETE = 105,
    ID_GRID_APPEND = 106,
    ID_EDIT_COPY = 57634,
    ID_EDIT_CUT = 57635,
    ID_EDIT_PASTE = 57637,
    ID_EDIT_SELECT_ALL = 57642,
    ID_GRID_APPEND_ROW = 44049,
    ID_GRID_DELETE_ROW = 44050,
    ID_GRID_INSERT_ROW = 44051,
    IDR_GRID_MENU = 6020,
    IDB_GRID_BAND = 6021,
};

// A table with a numbered row-header column and value columns, edited in
// place, with a band of seven buttons above the cells (select all, cut, copy,
// paste, insert, delete, append rows) and the same commands in its "Grid"
// context menu. It subclasses a dialog's custom control and tells the dialog
// of its changes through WM_NOTIFY codes (plat/grid.h).
class CTipsManager;

class CRowEditGrid : public CGridCtrl {
public:
    struct BandButton {
        int id;
        int icon;
        const char* tooltip;
        int menu_command;
        plat::Rect rect;  // control client coordinates
        bool enabled;
    };
    static constexpr int kPasteGrowth = 50;

    CRowEditGrid();
    ~CRowEditGrid() override;

    void SetRowTitle(const std::string& text) { row_title_ = text; }
    void SetColumnTitles(const std::string& first, const std::string& second);
    void SetPoints(const std::vector<CPolyVertex>& points, bool pad);
    // Stops at the first row whose value cells are all empty; false, after
    // the report when report is set, at the first bad cell.
    bool GetPoints(std::vector<CPolyVertex>& points, bool report);
    void SetPoint(int index, double x, double y);
    void EnableEditing(bool editable);
    bool rows_editable() const { return rows_editable_; }
    void set_minimum_rows(int rows) { minimum_rows_ = rows; }
    int minimum_rows() const { return minimum_rows_; }
    int last_append_count() const { return last_append_count_; }

    // A band button or a menu command; true when it is one of the grid's.
    bool OnGridCommand(int id);

    const std::array<BandButton, 7>& band() const { return band_; }
    // The band buttons' tooltips among the dialog's tips.
    void AddBandTips(CTipsManager& tips) const;
    const BandButton* band_button(int id) const;
    int band_height() const { return band_height_; }
    // The "Grid" pop-up with its items enabled as the band's buttons are.
    plat::Menu ContextMenu() const;
    // The cells' area of the control (below the band).
    plat::Rect cells_rect() const override;

    void PreSubclassWindow() override;
    void on_paint(plat::Dc& dc) override;
    void on_mouse(const plat::MouseInput& input) override;
    void on_context_menu(plat::Point screen) override;

protected:
    virtual void WriteRowNumbers(int from_row);
    virtual void AppendRowsCommand();
    virtual void DeleteRowsCommand();
    virtual void InsertRowsCommand();
    virtual void SetupColumns();
    virtual void FillRows(bool pad);
    // The columns and rows made afresh from the data, the selection cleared.
    void Refill(bool pad);
    virtual void CreateBand();
    virtual void RefreshButtons();
    void OnGridStateChanged() override { RefreshButtons(); }
    void OnRowsPasted(int first) override { WriteRowNumbers(first); }

    // The number of value columns this grid reads.
    virtual int value_columns() const { return 2; }
    // Reads the value cells of a data row; -1 when all are empty, 0 after an
    // error (reported when report is set), 1 with the numbers in values.
    int ReadRow(int row, double* values, bool report);
    void SizeColumnToTitle(int col, const std::string& title);
    // The number column wide enough for its title and the largest row number.
    void FitNumberColumn();

    std::string row_title_;
    std::vector<std::string> column_titles_;

private:
    void SelectAllCommand();
    void CutCommand();
    void CopyCommand();
    void PasteCommand();

    std::array<BandButton, 7> band_;
    int band_height_ = 24;
    int minimum_rows_ = 100;
    int last_append_count_ = 10;
    bool rows_editable_ = true;
    std::vector<CPolyVertex> points_;
};

// A row-editing grid with three value columns read as value records.
class CNumericGrid : public CRowEditGrid {
public:
    CNumericGrid();

    void SetTitles(const std::string& first, const std::string& second, const std::string& third);
    void SetValues(const std::vector<GridValueRecord>& values, bool pad);
    bool GetValues(std::vector<GridValueRecord>& values, bool report);

protected:
    void FillRows(bool pad) override;
    int value_columns() const override { return 3; }

private:
    std::vector<GridValueRecord> values_;
};
