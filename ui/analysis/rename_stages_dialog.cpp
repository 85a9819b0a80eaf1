#include "ui/analysis/rename_stages_dialog.h"

#include <algorithm>
#include <utility>

#include "plat/message_box.h"
#include "plat/text.h"

namespace {

std::string default_name(int row) { return plat::format_c("Stage %d", row); }

// A name is one line: a tab label cannot show a line break.
std::string without_line_breaks(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text)
        if (c != '\r' && c != '\n') out += c;
    return out;
}

}  // namespace

CStageNameGrid::CStageNameGrid() {
    SetRowTitle("Stage");
    SetColumnTitles("Name", std::string());
    set_minimum_rows(0);
}

void CStageNameGrid::SetNames(const std::vector<std::string>& names) {
    names_ = names;
    Refill(false);
    names_.clear();
    names_.shrink_to_fit();
    FitColumns();
}

void CStageNameGrid::FillRows(bool) {
    SetRowCount(1);
    SetRowCount(int(names_.size()) + 1);
    for (std::size_t i = 0; i < names_.size(); ++i) SetItemText(int(i) + 1, 1, names_[i]);
    WriteRowNumbers(1);
}

void CStageNameGrid::FitColumns() {
    if (!item() || GetColumnCount() < 2) return;
    FitNumberColumn();
    // One pixel short of the edge, so that the last column's line shows.
    const int spare = item()->rect().width() - 1 - GetColumnWidth(0);
    SizeColumnToTitle(1, column_titles_[0] + " ");
    SetColumnWidth(1, std::max(spare, GetColumnWidth(1)));
    item()->Invalidate();
}

bool CStageNameGrid::PasteText(const std::string& text) {
    const plat::CellId start = GetFocusCell();
    if (!IsCellEditable(start.row, start.col) || text.empty()) return false;
    int row = start.row;
    for (std::size_t from = 0; from < text.size() && row < GetRowCount(); ++row) {
        const std::size_t end = std::min(text.find('\n', from), text.size());
        std::string name = text.substr(from, std::min(text.find('\t', from), end) - from);
        from = end + 1;
        if (!name.empty() && name.back() == '\r') name.pop_back();
        // A copied empty cell is one blank.
        SetItemText(row, start.col, name == " " ? std::string() : name);
    }
    SetSelectedRange(start.row, start.col, row - 1, start.col);
    SetFocusCell(start.row, start.col);
    EnsureVisible(start.row, start.col);
    RefreshButtons();
    NotifyParent(plat::GVN_CONTENTSCHANGED);
    SetModified(true);
    return true;
}

int CStageNameGrid::RowAt(plat::Point point) const {
    const int h = std::max(1, GetRowHeight());
    if (point.y < band_height()) return -1;
    const int shown = (point.y - band_height()) / h;
    if (shown == 0) return -1;
    const int row = shown + std::max(first_visible_row(), 1) - 1;
    return row < GetRowCount() ? row : -1;
}

void CStageNameGrid::SelectRows(int first, int last) {
    SetSelectedRange(std::min(first, last), 0, std::max(first, last), GetColumnCount() - 1);
    RefreshButtons();
    if (item()) item()->Invalidate();
}

void CStageNameGrid::on_mouse(const plat::MouseInput& input) {
    using Kind = plat::MouseInput::Kind;
    const int row = RowAt(input.point);
    if (input.kind == Kind::left_down && row >= 1) {
        const bool extend = (input.flags & plat::MK_SHIFT) && anchor_row_ >= 1 && anchor_row_ < GetRowCount();
        const bool on_number = input.point.x < GetColumnWidth(0);
        CRowEditGrid::on_mouse(input);
        if (!extend) anchor_row_ = row;
        SetFocusCell(row, 1);
        if (extend || on_number) SelectRows(anchor_row_, row);
        dragging_ = true;
        return;
    }
    if (input.kind == Kind::move && dragging_ && (input.flags & plat::MK_LBUTTON)) {
        if (row >= 1 && anchor_row_ >= 1 && row != anchor_row_) {
            SetFocusCell(row, 1);
            SelectRows(anchor_row_, row);
        }
        return;
    }
    if (input.kind == Kind::left_up || input.kind == Kind::move) dragging_ = false;
    CRowEditGrid::on_mouse(input);
}

void CStageNameGrid::on_size(plat::Size) { FitColumns(); }

CRenameStagesDialog::CRenameStagesDialog(int current_stage, plat::Wnd* parent)
    : CTipsDialog(make_template(), parent), current_stage_(current_stage) {}

plat::DialogTemplate CRenameStagesDialog::make_template() {
    using plat::ControlKind;
    plat::DialogTemplate t;
    t.id = IDD;
    t.caption = "Rename Stages";
    // The template's size is the smallest the user can make it.
    t.size = {200, 190};
    t.style |= plat::DS_CONTEXTHELP | plat::WS_THICKFRAME;
    plat::ControlTemplate& grid =
        t.add(ControlKind::custom, IDC_GRID, "", 7, 7, 186, 154, plat::WS_TABSTOP | plat::WS_BORDER);
    grid.class_name = "MFCGridCtrl";
    grid.anchor = plat::ANCHOR_ALL;
    // Reset at the left; the gap between it and OK and Cancel stretches.
    t.add(ControlKind::push_button, IDC_RESET, "&Reset", 7, 168, 50, 15, plat::WS_TABSTOP).anchor =
        plat::ANCHOR_LEFT | plat::ANCHOR_BOTTOM;
    t.add(ControlKind::default_push_button, plat::IDOK, "OK", 89, 168, 50, 15, plat::WS_TABSTOP).anchor =
        plat::ANCHOR_RIGHT | plat::ANCHOR_BOTTOM;
    t.add(ControlKind::push_button, plat::IDCANCEL, "Cancel", 143, 168, 50, 15, plat::WS_TABSTOP).anchor =
        plat::ANCHOR_RIGHT | plat::ANCHOR_BOTTOM;
    return t;
}

bool CRenameStagesDialog::OnInitDialog() {
    CTipsDialog::OnInitDialog();
    SubclassDialogButtons(buttons_, this, IDC_GRID, -1);
    grid_.SubclassDlgItem(IDC_GRID, this);
    grid_.EnableEditing(false);
    grid_.AddBandTips(m_tips);
    m_tips.AddTip(IDC_RESET, "Sets selected row(s) back to the default names\ne.g. \"Stage 1\"");
    grid_.SetNames(m_names);
    const int row = std::clamp(current_stage_ + 1, 1, std::max(1, grid_.GetRowCount() - 1));
    grid_.SetFocusCell(row, 1);
    grid_.EnsureVisible(row, 1);
    grid_.SetFocus();
    return false;
}

bool CRenameStagesDialog::OnCommand(int id, int code) {
    if (code == plat::BN_CLICKED && id == IDC_RESET) {
        OnReset();
        return true;
    }
    return CTipsDialog::OnCommand(id, code);
}

void CRenameStagesDialog::OnReset() {
    const plat::CellRange range = grid_.GetSelectedRange();
    if (!range.valid()) {
        plat::message_box("Select row(s) in the grid\nto set back to the default name", std::string(), plat::MB_OK);
        return;
    }
    // The header row keeps its title.
    const int first = std::max(range.min_row, grid_.GetFixedRowCount());
    for (int r = std::min(range.max_row, grid_.GetRowCount() - 1); r >= first; --r)
        grid_.SetItemText(r, 1, default_name(r));
    if (grid_.item()) grid_.item()->Invalidate();
}

void CRenameStagesDialog::OnOK() {
    grid_.EndCellEdit();
    std::vector<std::string> names(m_names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        const int row = int(i) + 1;
        names[i] = without_line_breaks(grid_.GetItemText(row, 1));
        if (names[i].empty()) {
            grid_.ReportNameError(row, plat::format_c("Please enter a name for stage %d", row));
            return;
        }
    }
    m_names = std::move(names);
    EndDialog(plat::IDOK);
}

bool RunRenameStagesDialog(CAnalysisDialogs::RenameStages& request, plat::Wnd* parent) {
    CRenameStagesDialog dialog(request.current_stage, parent);
    dialog.m_names = request.names;
    if (dialog.DoModal() != plat::IDOK) return false;
    request.names = std::move(dialog.m_names);
    return true;
}
