#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "framework/cad/controls/image_button.h"
#include "framework/cad/controls/row_edit_grid.h"
#include "framework/cad/controls/tips_dialog.h"
#include "model/objects/groundwater/water_pressure_grid.h"

class GKT_EntityManager;

// The dialog's table: its columns are refitted to its width when it is
// resized and when a column title is clicked.
class CWaterPressureTable : public CNumericGrid {
public:
    // The row numbers' column fits its title and the last number; the value
    // columns share the rest, none narrower than its title.
    void FitColumns();

    void on_size(plat::Size size) override;
    void on_mouse(const plat::MouseInput& input) override;
};

// Edits, imports and exports the points of the model's water pressure grid.
// OK replaces the grid entity in the entity manager (none when the table is
// empty); Cancel changes nothing, whatever was imported.
class CWaterPressureGridDialog : public CTipsDialog {
public:
    enum : int { IDD = 10006, IDC_EXPORT = 16300, IDC_IMPORT = 16301, IDC_GRID = 16319 };
    static constexpr const char* kImportFilter =
        "Water Pressure Data Files (*.pwp)|*.pwp|Comma, Tab or Space Delimited Text Files|*.csv;*.prn;*.txt|"
        "Kessa Groundwater Analysis (*.kgw)|*.kgw|All Files(*.*)|*.*||";
    static constexpr const char* kExportFilter = "Water Pressure Data Files (*.pwp)|*.pwp|All Files(*.*)|*.*||";

    // units: the document's unit system; kind: 2 total head, 3 pressure
    // head, 4 pore pressure; unit_weight: of water, for pore pressures.
    CWaterPressureGridDialog(int units, GKT_EntityManager* manager, int kind, double unit_weight,
                             plat::Wnd* parent = nullptr);
    static plat::DialogTemplate make_template();

    // The grid being edited, or none; its points fill the table.
    void SetGrid(CEnt_WaterPressureGrid* grid);
    // The model's path: the export proposes it without its extension.
    void SetDocumentPath(const std::filesystem::path& path) { document_path_ = path; }
    // The grid after OK: the new entity, or null when the table was empty.
    CEnt_WaterPressureGrid* result_grid() const { return grid_; }

    bool OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(int id, int code) override;

    void Import();
    void Export();
    CNumericGrid& grid_control() { return table_; }
    const std::vector<CWaterPressurePoint>& working_points() const { return points_; }

private:
    int units_;
    GKT_EntityManager* manager_;
    int kind_;
    double unit_weight_;
    CEnt_WaterPressureGrid* grid_ = nullptr;
    std::vector<CWaterPressurePoint> points_;
    std::filesystem::path document_path_;
    CWaterPressureTable table_;
    CImageButton buttons_;
};
