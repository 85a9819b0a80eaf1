#include "ui/analysis/enter_coordinates_dialog.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "framework/cad/controls/dialog_utils.h"
#include "framework/core/file_section.h"
#include "framework/core/formatting.h"
#include "plat/message_box.h"
#include "plat/text.h"

namespace {

constexpr int kTwoPointRows = 2;
constexpr int kTableRows = 100;

// One number as the C library's "%lg" reads it, blanks before it skipped;
// false when none starts there.
bool scan_number(const char*& p, double& value) {
    const char* end = nullptr;
    value = plat::parse_double(p, &end);
    if (end == p) return false;
    p = end;
    return true;
}

// "%lg,%lg" (comma) or "%lg%lg": blanks may come before either number, but
// not between the first number and its comma.
bool scan_pair(const std::string& line, bool comma, double& x, double& y) {
    const char* p = line.c_str();
    if (!scan_number(p, x)) return false;
    if (comma) {
        if (*p != ',') return false;
        ++p;
    }
    return scan_number(p, y) && std::isfinite(x) && std::isfinite(y);
}

// Only x and y are the table's; the flag bytes are zero.
CPolyVertex table_point(double x, double y) {
    CPolyVertex v;
    v.x = x;
    v.y = y;
    v.selected = v.marked = v.visible = 0;
    return v;
}

enum class Separator { unknown, comma, blank };

// The points of a coordinate text file, in file order. The first line that
// gives two numbers fixes the separator for the rest; any other line (a
// header, a blank line, a line of the other separator, a value that is not
// finite) is skipped. limit > 0 stops at that many points.
std::vector<CPolyVertex> read_coordinate_lines(GKT_TextFile& file, std::size_t limit) {
    std::vector<CPolyVertex> points;
    Separator separator = Separator::unknown;
    std::string line;
    while ((limit == 0 || points.size() < limit) && file.read_line(line)) {
        const bool comma = separator == Separator::unknown ? line.find(',') != std::string::npos
                                                           : separator == Separator::comma;
        double x = 0, y = 0;
        if (!scan_pair(line, comma, x, y)) continue;
        if (separator == Separator::unknown) separator = comma ? Separator::comma : Separator::blank;
        points.push_back(table_point(x, y));
    }
    return points;
}

void plain_box(const std::string& text) { plat::message_box(text, std::string(), plat::MB_OK); }

}  // namespace

void CCoordinateGrid::FitColumns() {
    if (!item() || GetColumnCount() < 3) return;
    FitNumberColumn();
    // One pixel short of the edge, so that the last column's line shows.
    const int spare = item()->rect().width() - 1 - GetColumnWidth(0);
    for (int c = 1; c <= 2; ++c) SizeColumnToTitle(c, column_titles_[c - 1] + " ");
    if (spare <= GetColumnWidth(1) + GetColumnWidth(2)) return;
    SetColumnWidth(1, spare / 2);
    SetColumnWidth(2, spare - spare / 2);
    item()->Invalidate();
}

void CCoordinateGrid::on_size(plat::Size) { FitColumns(); }

CEnterCoordinatesDialog::CEnterCoordinatesDialog(plat::Wnd* parent) : CTipsDialog(make_template(), parent) {}

plat::DialogTemplate CEnterCoordinatesDialog::make_template() {
    using plat::ControlKind;
    plat::DialogTemplate t;
    t.id = IDD;
    t.caption = "Enter Coordinates";
    // The template's size is the smallest the user can make it.
    t.size = {240, 250};
    t.style |= plat::DS_CONTEXTHELP | plat::WS_THICKFRAME;
    plat::ControlTemplate& grid =
        t.add(ControlKind::custom, IDC_GRID, "", 7, 7, 226, 196, plat::WS_TABSTOP | plat::WS_BORDER);
    grid.class_name = "MFCGridCtrl";
    grid.anchor = plat::ANCHOR_ALL;
    // Import over Export at the bottom left, OK over Cancel at the bottom right.
    t.add(ControlKind::push_button, IDC_IMPORT, "&Import...", 7, 210, 60, 15, plat::WS_TABSTOP).anchor =
        plat::ANCHOR_LEFT | plat::ANCHOR_BOTTOM;
    t.add(ControlKind::default_push_button, plat::IDOK, "OK", 173, 210, 60, 15, plat::WS_TABSTOP).anchor =
        plat::ANCHOR_RIGHT | plat::ANCHOR_BOTTOM;
    t.add(ControlKind::push_button, IDC_EXPORT, "&Export...", 7, 229, 60, 15, plat::WS_TABSTOP).anchor =
        plat::ANCHOR_LEFT | plat::ANCHOR_BOTTOM;
    t.add(ControlKind::push_button, plat::IDCANCEL, "Cancel", 173, 229, 60, 15, plat::WS_TABSTOP).anchor =
        plat::ANCHOR_RIGHT | plat::ANCHOR_BOTTOM;
    return t;
}

void CEnterCoordinatesDialog::SetPoints(const CPointList& points) {
    points_.clear();
    points_.reserve(points.get_count());
    for (const DPoint& p : points) points_.push_back(table_point(p.x, p.y));
}

void CEnterCoordinatesDialog::GetPoints(CPointList& points) const {
    points.set_size(points_.size());
    for (std::size_t i = 0; i < points_.size(); ++i) points[i] = {points_[i].x, points_[i].y};
}

bool CEnterCoordinatesDialog::OnInitDialog() {
    CTipsDialog::OnInitDialog();
    if (edit_) SetWindowText("Edit Boundary Coordinates");
    SubclassDialogButtons(buttons_, this, IDC_GRID, -1);
    grid_.SetRowTitle("Point");
    grid_.SetColumnTitles("X", "Y");
    grid_.SubclassDlgItem(IDC_GRID, this);
    grid_.AddBandTips(m_tips);
    grid_.EnableEditing(!two_points_);
    grid_.set_minimum_rows(two_points_ ? kTwoPointRows : kTableRows);
    fill_grid(true);
    if (!edit_) {
        const int count = static_cast<int>(points_.size());
        // The first empty row; of two points the second once the first is given.
        // A table fuller than its minimum has no empty row: its last.
        const int row = two_points_ ? (count == 1 ? 2 : 1) : std::min(count + 1, grid_.GetRowCount() - 1);
        grid_.SetFocusCell(row, 1);
        grid_.EnsureVisible(row, 1);
    }
    if (CImageButton* import = buttons_.FindSubclassedButton(IDC_IMPORT)) import->SetIcons(IDI_IMPORT, 0);
    if (CImageButton* exporting = buttons_.FindSubclassedButton(IDC_EXPORT)) exporting->SetIcons(IDI_EXPORT, 0);
    return true;
}

void CEnterCoordinatesDialog::fill_grid(bool pad) {
    filled_ = points_;
    grid_.SetPoints(points_, pad);
    grid_.FitColumns();
    filled_text_.resize(filled_.size());
    for (std::size_t i = 0; i < filled_.size(); ++i)
        for (int c = 0; c < 2; ++c) filled_text_[i][c] = grid_.GetItemText(static_cast<int>(i) + 1, c + 1);
}

bool CEnterCoordinatesDialog::read_grid(std::vector<CPolyVertex>& read) {
    if (!grid_.GetPoints(read, true)) return false;
    // Without this an untouched vertex of more than the shown decimals
    // would come back rounded, and an unchanged table would be an edit.
    const std::size_t rows = std::min(read.size(), filled_.size());
    for (std::size_t i = 0; i < rows; ++i) {
        const int row = static_cast<int>(i) + 1;
        if (read[i].x != filled_[i].x && grid_.GetItemText(row, 1) == filled_text_[i][0]) read[i].x = filled_[i].x;
        if (read[i].y != filled_[i].y && grid_.GetItemText(row, 2) == filled_text_[i][1]) read[i].y = filled_[i].y;
    }
    return true;
}

bool CEnterCoordinatesDialog::OnCommand(int id, int code) {
    if (code == plat::BN_CLICKED && id == IDC_IMPORT) {
        OnImport();
        return true;
    }
    if (code == plat::BN_CLICKED && id == IDC_EXPORT) {
        OnExport();
        return true;
    }
    return CTipsDialog::OnCommand(id, code);
}

void CEnterCoordinatesDialog::OnOK() {
    std::vector<CPolyVertex> read;
    if (!read_grid(read)) return;
    if (edit_ && closed_ && read.size() < 3) {
        plain_box("Please define at least 3 points for polygon boundary");
        return;
    }
    if (edit_ && !closed_ && read.size() < 2) {
        plain_box("Please define at least 2 points for polyline boundary");
        return;
    }
    points_ = std::move(read);
    EndDialog(plat::IDOK);
}

bool CEnterCoordinatesDialog::ReadCoordinateFile(const std::filesystem::path& path) {
    GKT_TextFile file;
    if (!file.open_read(path)) {
        plain_box("Could not open file");
        return false;
    }
    points_ = read_coordinate_lines(file, two_points_ ? kTwoPointRows : 0);
    // Exactly the points read, however few.
    fill_grid(false);
    return true;
}

void CEnterCoordinatesDialog::OnImport() {
    std::filesystem::path path;
    if (!GetOpenFilePath(path, kImportFilter, "txt")) return;
    BeginWaitCursor();
    ReadCoordinateFile(path);
    EndWaitCursor();
}

void CEnterCoordinatesDialog::OnExport() {
    std::vector<CPolyVertex> read;
    if (!read_grid(read)) return;
    points_ = std::move(read);
    std::filesystem::path path = kExportName;
    if (!GetSaveFilePath(path, kExportFilter, "txt")) return;
    GKT_TextFile file;
    std::string error;
    if (!file.open_write(path, error)) {
        plain_box("Could not open file for writing!");
        return;
    }
    // Every digit that tells the double apart: at real-world coordinates
    // six significant digits would lose the metres.
    std::string line;
    for (const CPolyVertex& p : points_) {
        line = FormatRoundTrip(p.x, kShownDigits);
        line += ',';
        line += FormatRoundTrip(p.y, kShownDigits);
        file.write_line(line);
    }
    // A write cut short leaves the old file whole and says why.
    if (!file.commit(error, GKT_WriteKind::user_save)) plain_box(error);
}
