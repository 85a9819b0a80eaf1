/*
 * Lets the user edit a grid of water pressure points as a table, with import from and export to
 * files. SetGrid copies the entity's points before the dialog opens, OnInitDialog puts them in the
 * table, and from then on the table holds the current values. Import replaces its content, while
 * Export and OnOK read it back through GetValues, which stops them at a bad cell. The model
 * changes only in OnOK, which swaps the old entity for a new one. The table keeps its columns
 * fitted to its own width.
 */
#include "model/objects/dialogs/water_pressure_grid_dialog.h"

#include <algorithm>
#include <string>

#include "framework/cad/controls/dialog_utils.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/core/file_names.h"
#include "framework/core/units.h"
#include "plat/message_box.h"
#include "plat/text.h"

// Sizes the columns to their titles, then shares out the free width equally, with the remainder
// going to the last column: 100 spare pixels over three columns become 33, 33 and 34. Starting
// from the titles each time lets columns shrink again after the table did.
void CWaterPressureTable::FitColumns() {
    // Fewer than two columns would leave none to share the width and make the divisions below
    // divide by zero.
    if (!item() || GetColumnCount() < 2) return;
    FitNumberColumn();
    int used = GetColumnWidth(0);
    const int columns = GetColumnCount() - 1;
    for (int c = 1; c <= columns; ++c) {
        // Titles are stored from index 0 but belong to columns from 1 on, since column 0 holds the
        // point numbers.
        const std::string title = c - 1 < static_cast<int>(column_titles_.size()) ? column_titles_[c - 1] : "";
        SizeColumnToTitle(c, title + " ");
        used += GetColumnWidth(c);
    }
    // One pixel short of the edge, so that the last column's line shows.
    const int spare = item()->rect().width() - 1 - used;
    // In a table too narrow for its titles the columns keep their title widths and run past the
    // edge.
    if (spare <= 0) return;
    for (int c = 1; c <= columns; ++c)
        SetColumnWidth(c, GetColumnWidth(c) + spare / columns + (c == columns ? spare % columns : 0));
    item()->Invalidate();
}

// The size passed in is not needed, as FitColumns reads the control's rectangle, which must
// already be the new one.
void CWaterPressureTable::on_size(plat::Size) { FitColumns(); }

void CWaterPressureTable::on_mouse(const plat::MouseInput& input) {
    const int y = input.point.y - band_height();
    if (input.kind == plat::MouseInput::Kind::left_down && y >= 0 && y < GetRowHeight()) {
        // Ends the edit first, because the refit changes the position and width of the cell under
        // it.
        EndCellEdit();
        FitColumns();
    }
    CNumericGrid::on_mouse(input);
}

// make_template runs before the base class and the members are set up, so it must not read any of
// them.
CWaterPressureGridDialog::CWaterPressureGridDialog(int units, GKT_EntityManager* manager, int kind,
                                                   double unit_weight, plat::Wnd* parent)
    : CTipsDialog(make_template(), parent), units_(units), manager_(manager), kind_(kind), unit_weight_(unit_weight) {}

plat::DialogTemplate CWaterPressureGridDialog::make_template() {
    using plat::ControlKind;
    plat::DialogTemplate t;
    t.id = IDD;
    t.caption = "Water Pressure Grid";
    // The template's size is the smallest the user can make it.
    t.size = {260, 230};
    t.style |= plat::DS_CONTEXTHELP | plat::WS_THICKFRAME;
    // The margin is 7 units all round: 7 + 246 and Cancel's 201 + 52 both end at 253 of 260, and
    // the buttons end at 223 of 230.
    plat::ControlTemplate& grid = t.add(ControlKind::custom, IDC_GRID, "", 7, 7, 246, 192,
                                        plat::WS_TABSTOP | plat::WS_BORDER);
    grid.class_name = "MFCGridCtrl";
    grid.anchor = plat::ANCHOR_ALL;
    // Import and Export stay at the bottom left, OK and Cancel at the bottom right.
    t.add(ControlKind::push_button, IDC_IMPORT, "&Import...", 7, 208, 55, 15, plat::WS_TABSTOP).anchor =
        plat::ANCHOR_LEFT | plat::ANCHOR_BOTTOM;
    t.add(ControlKind::push_button, IDC_EXPORT, "&Export...", 67, 208, 55, 15, plat::WS_TABSTOP).anchor =
        plat::ANCHOR_LEFT | plat::ANCHOR_BOTTOM;
    t.add(ControlKind::default_push_button, plat::IDOK, "OK", 143, 208, 52, 15, plat::WS_TABSTOP).anchor =
        plat::ANCHOR_RIGHT | plat::ANCHOR_BOTTOM;
    t.add(ControlKind::push_button, plat::IDCANCEL, "Cancel", 201, 208, 52, 15, plat::WS_TABSTOP).anchor =
        plat::ANCHOR_RIGHT | plat::ANCHOR_BOTTOM;
    return t;
}

// Has to be called before DoModal, since OnInitDialog reads points_ only once. A null grid opens
// an empty table. The pointer is kept so that OnOK knows which entity to replace.
void CWaterPressureGridDialog::SetGrid(CEnt_WaterPressureGrid* grid) {
    grid_ = grid;
    points_.clear();
    if (grid) grid->GetPoints(points_);
}

bool CWaterPressureGridDialog::OnInitDialog() {
    CTipsDialog::OnInitDialog();
    SubclassDialogButtons(buttons_, this, IDC_GRID, -1);
    table_.SubclassDlgItem(IDC_GRID, this);
    table_.AddBandTips(m_tips);
    const GKT_Units units(units_);
    const std::string length = units.length_unit(kUnitWord);
    std::string value;
    switch (kind_) {
        case kWaterTotalHead: value = "Total Head (" + length + ")"; break;
        case kWaterPressureHead: value = "Pressure Head (" + length + ")"; break;
        default: value = "Pore Pressure (" + units.pressure_unit(kUnitWord) + ")"; break;
    }
    table_.SetRowTitle("Point");
    table_.SetTitles("X (" + length + ")", "Y (" + length + ")", value);
    table_.EnableEditing(true);
    // Titles and values come before FitColumns, which measures the titles and the number column.
    table_.SetValues(points_, true);
    table_.FitColumns();
    m_tips.AddTip(IDC_IMPORT, "Import the points from a file");
    m_tips.AddTip(IDC_EXPORT, "Export the points to a water pressure file");
    return true;
}

bool CWaterPressureGridDialog::OnCommand(int id, int code) {
    if (code == plat::BN_CLICKED && id == IDC_IMPORT) {
        Import();
        return true;
    }
    if (code == plat::BN_CLICKED && id == IDC_EXPORT) {
        Export();
        return true;
    }
    return CTipsDialog::OnCommand(id, code);
}

// A message and points are handled separately, so a file may give a warning and still be loaded.
// Without points the table stays as it was. The model is not touched until OK.
void CWaterPressureGridDialog::Import() {
    std::filesystem::path path;
    if (!GetOpenFilePath(path, kImportFilter, "pwp")) return;
    WaterPressureImport read = ImportWaterPressurePoints(path, kind_, unit_weight_);
    if (!read.message.empty()) plat::message_box(read.message, std::string(), plat::MB_OK | plat::MB_ICONWARNING);
    if (read.points.empty()) return;
    points_ = std::move(read.points);
    table_.SetValues(points_, true);
    table_.FitColumns();
}

void CWaterPressureGridDialog::Export() {
    std::vector<CWaterPressurePoint> values;
    // Reads the table rather than points_, so changes not yet confirmed with OK are exported too.
    // A bad cell ends the export before a file is asked for.
    if (!table_.GetValues(values, true)) return;
    std::filesystem::path path = document_path_.empty() ? std::filesystem::path()
                                                        : std::filesystem::path(RemoveFileExtension(
                                                              document_path_.string()));
    if (!GetSaveFilePath(path, kExportFilter, "pwp")) return;
    std::string error;
    if (!WriteWaterPressureFile(path, values, error))
        plat::message_box(error, std::string(), plat::MB_OK | plat::MB_ICONWARNING);
}

// All checks come before the first change to the model, and each refusal returns without
// EndDialog, so the dialog stays open with the user's input intact.
void CWaterPressureGridDialog::OnOK() {
    std::vector<CWaterPressurePoint> values;
    if (!table_.GetValues(values, true)) return;
    if (values.size() > static_cast<std::size_t>(CEnt_WaterPressureGrid::kMaxPoints)) {
        plat::message_box(plat::format_c("A water pressure grid holds at most %d points.",
                                         CEnt_WaterPressureGrid::kMaxPoints),
                          std::string(), plat::MB_OK | plat::MB_ICONWARNING);
        return;
    }
    // The entity is removed only if the manager still holds it.
    if (manager_ && grid_ && manager_->contains(grid_)) manager_->remove_entity(grid_);
    // Cleared here so that an empty table, which adds no new entity, leaves no pointer to the
    // removed one.
    grid_ = nullptr;
    if (manager_ && !values.empty()) {
        auto* grid = new CEnt_WaterPressureGrid();
        // The points are set before the entity is added, so the manager receives a complete grid.
        grid->SetPoints(values);
        grid_ = grid;
        manager_->add_entity(grid);
    }
    // The move empties values, so it has to follow SetPoints.
    points_ = std::move(values);
    EndDialog(plat::IDOK);
}
