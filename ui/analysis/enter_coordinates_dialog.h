#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/cad/controls/image_button.h"
#include "framework/cad/controls/row_edit_grid.h"
#include "framework/cad/controls/tips_dialog.h"
#include "framework/core/point_list.h"
#include "framework/entities/poly_line.h"

// The coordinate table: its two value columns share whatever width the row
// numbers leave, at every size.
class CCoordinateGrid : public CRowEditGrid {
public:
    void FitColumns();
    void on_size(plat::Size size) override;
};

// The table in which the user types, pastes, imports or exports the vertices
// of a boundary: of one being edited (edit mode) or of one being drawn. It
// only edits the list of points; the opener decides what they become.
class CEnterCoordinatesDialog : public CTipsDialog {
public:
    enum : int {
        IDD = 10068,
        IDC_GRID = 16549,
        IDC_EXPORT = 16300,
        IDC_IMPORT = 16301,
        IDI_EXPORT = 8026,
        IDI_IMPORT = 8028,
    };
    static constexpr const char* kImportFilter =
        "Comma, Tab or Space Delimited Text Files|*.csv;*.prn;*.txt|All Files (*.*)|*.*||";
    static constexpr const char* kExportFilter = "Comma delimited text file (*.txt)|*.txt|All Files(*.*)|*.*||";
    static constexpr const char* kExportName = "Boundary Coordinates";

    explicit CEnterCoordinatesDialog(plat::Wnd* parent = nullptr);
    static plat::DialogTemplate make_template();

    // A polygon (at least 3 points) rather than a polyline (at least 2);
    // checked on OK in edit mode only.
    void SetClosed(bool closed) { closed_ = closed; }
    // Exactly two points: the rows can be neither added nor removed.
    void SetTwoPointMode(bool two_points) { two_points_ = two_points; }
    // An existing boundary: its own caption and the point minimums on OK.
    void SetEditMode(bool edit) { edit_ = edit; }
    void SetPoints(const CPointList& points);
    // After OK: the list holds exactly the dialog's points.
    void GetPoints(CPointList& points) const;

    bool OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(int id, int code) override;

    void OnImport();
    void OnExport();
    // False, with the points as they were, when the file cannot be read.
    bool ReadCoordinateFile(const std::filesystem::path& path);

    CCoordinateGrid& grid_control() { return grid_; }

private:
    // The grid's points with messages on; a cell that still shows the text
    // it was filled with keeps its value to the last bit.
    bool read_grid(std::vector<CPolyVertex>& read);
    void fill_grid(bool pad);

    bool closed_ = false;
    bool two_points_ = false;
    bool edit_ = false;
    std::vector<CPolyVertex> points_;
    // What the grid was last filled from, and the texts it showed for it.
    std::vector<CPolyVertex> filled_;
    std::vector<std::array<std::string, 2>> filled_text_;
    CCoordinateGrid grid_;
    CImageButton buttons_;
};
