#include "ui/properties/define_bulges_dialog.h"

#include <algorithm>
#include <cmath>

#include "framework/cad/controls/dialog_utils.h"
#include "framework/cad/controls/grid_cells.h"
#include "framework/core/formatting.h"
#include "plat/message_box.h"
#include "plat/text.h"

namespace {

constexpr unsigned kCellFormat = plat::GF_CENTER | plat::GF_VCENTER | plat::GF_SINGLELINE;

std::string PositionText(double position) { return FormatNumber(position, -1, false); }

}  // namespace

CDefineBulgesDialog::CDefineBulgesDialog(const CBoltProperties& record, plat::Wnd* parent)
    : CTipsDialog(make_template(), parent), m_record(record) {}

plat::DialogTemplate CDefineBulgesDialog::make_template() {
    using plat::ControlKind;
    constexpr unsigned tab = plat::WS_TABSTOP;
    plat::DialogTemplate t;
    t.id = IDD;
    t.caption = "Define Bulges";
    t.style |= plat::DS_CONTEXTHELP;
    t.size = {180, 200};
    t.add(ControlKind::static_text, -1, "&Bulge Type:", 7, 9, 48, 8);
    t.add(ControlKind::combo_box, IDC_TYPE, "", 58, 7, 115, 60, unsigned(plat::CBS_DROPDOWNLIST) | tab);
    t.add(ControlKind::static_text, -1, "&Bulge Locations: ( measured from face )", 7, 26, 166, 8);
    t.add(ControlKind::custom, IDC_GRID, "Bulges Grid Control", 7, 37, 110, 135, tab | plat::WS_BORDER).class_name =
        "MFCGridCtrl";
    t.add(ControlKind::push_button, IDC_ADD, "&Add Bulge", 123, 37, 50, 14, tab);
    t.add(ControlKind::push_button, IDC_DELETE, "&Delete Bulge(s)", 123, 55, 50, 14, tab);
    t.add(ControlKind::default_push_button, plat::IDOK, "OK", 69, 179, 50, 14, tab);
    t.add(ControlKind::push_button, plat::IDCANCEL, "Cancel", 123, 179, 50, 14, tab);
    return t;
}

bool CDefineBulgesDialog::OnInitDialog() {
    CTipsDialog::OnInitDialog();
    SubclassDialogButtons(buttons_, this, -1);
    plat::DlgItem* type = GetDlgItem(IDC_TYPE);
    ComboAddItem(type, "25 mm Garford Bulb", kBulgeGarfordBulb);
    ComboAddItem(type, "21 mm Nut Case", kBulgeNutCase);
    ComboSelectByData(type, m_record.bulge_kind);
    if (!GetDlgItem(IDC_GRID)) return true;
    grid_.SubclassDlgItem(IDC_GRID, this);
    grid_.SetWindowText(std::string());
    const std::vector<double>& bulges = m_record.GetBulges();
    grid_.SetColumnCount(2);
    grid_.SetRowCount(int(bulges.size()) + 1);
    grid_.SetFixedRowCount(1);
    grid_.SetFixedColumnCount(1);
    grid_.SetItemText(0, 0, "   # ");
    grid_.SetItemText(0, 1, "     Percent of Length     ");
    for (int r = 1; r <= int(bulges.size()); ++r) grid_.SetItemText(r, 1, PositionText(bulges[std::size_t(r - 1)]));
    Renumber();
    if (grid_.GetRowCount() > 1) grid_.SetFocusCell(1, 1);
    return true;
}

void CDefineBulgesDialog::Renumber() {
    for (int r = 1; r < grid_.GetRowCount(); ++r) grid_.SetItemText(r, 0, plat::format_c("%d", r));
    for (int r = 0; r < grid_.GetRowCount(); ++r)
        for (int c = 0; c < 2; ++c) grid_.SetItemFormat(r, c, kCellFormat);
    grid_.AutoSizeColumns();
}

void CDefineBulgesDialog::OnAddBulge() {
    grid_.EndCellEdit();
    const int last = grid_.GetRowCount() - 1;
    double position = 25.0;
    if (last >= 1) {
        double previous = 0.0;
        GridValidateNumericCell(grid_, last, 1, previous, false);
        position = std::round(previous + (100.0 - previous) * 0.5);
    }
    grid_.InsertRows(grid_.GetRowCount(), 1);
    const int row = grid_.GetRowCount() - 1;
    grid_.SetItemText(row, 1, PositionText(position));
    Renumber();
    grid_.SetSelectedRange(row, 1, row, 1);
    grid_.SetFocusCell(row, 1);
    grid_.EnsureVisible(row, 1);
    if (grid_.item()) grid_.item()->SetFocus();
}

void CDefineBulgesDialog::OnDeleteBulges() {
    grid_.EndCellEdit();
    const plat::CellRange range = grid_.GetSelectedRange();
    int first = 0, last = 0;
    if (range.valid() && range.max_row >= 1) {
        first = std::max(range.min_row, 1);
        last = range.max_row;
    } else if (grid_.IsValid(grid_.GetFocusCell()) && grid_.GetFocusCell().row >= 1) {
        first = last = grid_.GetFocusCell().row;
    } else {
        plat::message_box("Select row(s) in the grid", std::string(), plat::MB_OK | plat::MB_ICONWARNING);
        return;
    }
    grid_.DeleteRows(first, last);
    Renumber();
    const int remaining = grid_.GetRowCount() - 1;
    if (remaining > 0) {
        const int row = std::min(first, remaining);
        grid_.SetSelectedRange(row, 0, row, 1);
        grid_.SetFocusCell(row, 1);
    } else {
        grid_.ClearSelection();
        grid_.SetFocusCell(-1, -1);
    }
}

bool CDefineBulgesDialog::OnCommand(int id, int code) {
    if (code == plat::BN_CLICKED && id == IDC_ADD) {
        OnAddBulge();
        return true;
    }
    if (code == plat::BN_CLICKED && id == IDC_DELETE) {
        OnDeleteBulges();
        return true;
    }
    return CTipsDialog::OnCommand(id, code);
}

bool CDefineBulgesDialog::OnNotify(plat::NotifyMessage& message, long& result) {
    if (message.id_from != IDC_GRID) return CTipsDialog::OnNotify(message, result);
    // Pasted rows are numbered like the others.
    if (message.code == plat::GVN_CONTENTSCHANGED) {
        const plat::CellId focus = grid_.GetFocusCell();
        Renumber();
        grid_.SetFocusCell(focus.row, focus.col);
    }
    return true;
}

void CDefineBulgesDialog::OnOK() {
    if (!UpdateData(true)) return;
    if (!grid_.item()) return EndDialog(plat::IDOK);
    grid_.EndCellEdit();
    const std::vector<double>& old = m_record.GetBulges();
    std::vector<double> bulges;
    for (int r = 1; r < grid_.GetRowCount(); ++r) {
        double value = 0.0;
        // A cell left as shown keeps its position exactly.
        const std::size_t i = std::size_t(r - 1);
        if (i < old.size() && grid_.GetItemText(r, 1) == PositionText(old[i])) {
            value = old[i];
        } else if (!GridValidateNumericCell(grid_, r, 1, value, true)) {
            return;
        }
        std::string error;
        if (value < 0.0)
            error = plat::format_c("Value in row %d must be 0 or more", r);
        else if (value > 100.0)
            error = plat::format_c("Value in row %d must be 100 or less", r);
        else if (!bulges.empty() && value <= bulges.back())
            error = plat::format_c("Value in row %d must be greater than value in row %d", r, r - 1);
        if (!error.empty()) {
            grid_.ReportCellError(r, 1, error);
            return;
        }
        bulges.push_back(value);
    }
    if (bulges.empty()) {
        plat::message_box("You must define at least one Bulge", std::string(), plat::MB_OK | plat::MB_ICONWARNING);
        return;
    }
    m_record.SetBulges(bulges);
    // A kind the list does not know stays unless the user picks one.
    if (const long kind = ComboGetSelData(GetDlgItem(IDC_TYPE)); kind >= 0) m_record.bulge_kind = int(kind);
    EndDialog(plat::IDOK);
}
