#include "ui/analysis/reset_displacements_dialog.h"

#include <algorithm>

#include "framework/cad/controls/dialog_utils.h"
#include "framework/cad/controls/grid_cells.h"
#include "plat/text.h"

namespace {

constexpr unsigned kCellFormat = plat::GF_CENTER | plat::GF_VCENTER | plat::GF_SINGLELINE;

}  // namespace

CResetDisplacementsDialog::CResetDisplacementsDialog(int stage_count, plat::Wnd* parent)
    : CTipsDialog(make_template(), parent), stage_count_(std::max(1, stage_count)) {}

plat::DialogTemplate CResetDisplacementsDialog::make_template() {
    using plat::ControlKind;
    constexpr unsigned tab = plat::WS_TABSTOP;
    plat::DialogTemplate t;
    t.id = IDD;
    t.caption = "Reset All Displacements";
    t.size = {186, 170};
    t.style |= plat::DS_CONTEXTHELP;
    t.add(ControlKind::check_box, IDC_RESET, "&Reset Displacements after stages:", 7, 7, 172, 10, tab);
    t.add(ControlKind::custom, IDC_GRID, "Gridcontrol", 7, 21, 100, 122, tab | plat::WS_BORDER);
    t.add(ControlKind::push_button, IDC_ADD, "&Add Stage", 114, 21, 65, 14, tab);
    t.add(ControlKind::push_button, IDC_DELETE, "&Delete Stage", 114, 39, 65, 14, tab);
    t.add(ControlKind::default_push_button, plat::IDOK, "OK", 74, 150, 50, 14, tab);
    t.add(ControlKind::push_button, plat::IDCANCEL, "Cancel", 129, 150, 50, 14, tab);
    return t;
}

bool CResetDisplacementsDialog::OnInitDialog() {
    CTipsDialog::OnInitDialog();
    SubclassDialogButtons(buttons_, this, -1);
    if (!grid_.SubclassDlgItem(IDC_GRID, this)) return false;
    grid_.SetWindowText(std::string());
    grid_.SetColumnCount(1);
    grid_.SetRowCount(1 + int(m_stages.size()));
    grid_.SetFixedRowCount(1);
    grid_.SetFixedColumnCount(0);
    grid_.SetItemText(0, 0, "Stage");
    for (int r = 0; r < grid_.GetRowCount(); ++r) grid_.SetItemFormat(r, 0, kCellFormat);
    for (std::size_t i = 0; i < m_stages.size(); ++i) grid_.SetItemText(int(i) + 1, 0, plat::format_c("%d", m_stages[i]));
    if (plat::DlgItem* grid = GetDlgItem(IDC_GRID)) grid_.SetColumnWidth(0, grid->rect().width() - 4);
    if (!m_stages.empty()) {
        CheckDlgButton(IDC_RESET, 1);
        grid_.SetFocusCell(1, 0);
    }
    UpdateButtons();
    if (m_stages.empty())
        if (plat::DlgItem* add = GetDlgItem(IDC_ADD)) add->EnableWindow(false);
    return true;
}

void CResetDisplacementsDialog::UpdateButtons() {
    const bool on = IsDlgButtonChecked(IDC_RESET);
    if (plat::DlgItem* grid = GetDlgItem(IDC_GRID)) grid->EnableWindow(on);
    const int rows = grid_.GetRowCount() - 1;
    int last = 0;
    const bool last_read = rows > 0 && ParseWholeNumber(grid_.GetItemText(rows, 0), last);
    const bool chosen = grid_.GetSelectedRange().valid() || grid_.IsValid(grid_.GetFocusCell());
    if (plat::DlgItem* add = GetDlgItem(IDC_ADD)) add->EnableWindow(on && (rows <= 0 || !last_read || last < stage_count_));
    if (plat::DlgItem* remove = GetDlgItem(IDC_DELETE)) remove->EnableWindow(on && rows > 0 && chosen);
}

void CResetDisplacementsDialog::OnAddStage() {
    grid_.EndCellEdit();
    const int before = grid_.GetRowCount() - 1;
    int previous = 0;
    if (before > 0) ParseWholeNumber(grid_.GetItemText(before, 0), previous);
    grid_.InsertRows(grid_.GetRowCount(), 1);
    const int row = grid_.GetRowCount() - 1;
    grid_.SetItemText(row, 0, plat::format_c("%d", before > 0 ? previous + 1 : 1));
    grid_.SetItemFormat(row, 0, kCellFormat);
    if (before > 0) grid_.SetRowHeight(row, grid_.GetRowHeight(row - 1));
    grid_.SetSelectedRange(row, 0, row, 0);
    grid_.SetFocusCell(row, 0);
    grid_.EnsureVisible(row, 0);
    if (grid_.item()) grid_.item()->SetFocus();
    UpdateButtons();
}

void CResetDisplacementsDialog::OnDeleteStage() {
    grid_.EndCellEdit();
    int first = 0, last = 0;
    if (!grid_.ChosenRows(first, last)) return;
    grid_.DeleteRows(first, last);
    grid_.ChooseRowAfterDelete(first);
    if (grid_.GetRowCount() <= 1) CheckDlgButton(IDC_RESET, 0);
    UpdateButtons();
}

bool CResetDisplacementsDialog::OnCommand(int id, int code) {
    if (code == plat::BN_CLICKED) {
        if (id == IDC_RESET) {
            if (IsDlgButtonChecked(IDC_RESET) && grid_.GetRowCount() <= 1) OnAddStage();
            UpdateButtons();
            return true;
        }
        if (id == IDC_ADD) {
            OnAddStage();
            return true;
        }
        if (id == IDC_DELETE) {
            OnDeleteStage();
            return true;
        }
    }
    return CTipsDialog::OnCommand(id, code);
}

bool CResetDisplacementsDialog::OnNotify(plat::NotifyMessage& message, long& result) {
    if (message.id_from != IDC_GRID) return CTipsDialog::OnNotify(message, result);
    UpdateButtons();
    return true;
}

bool CResetDisplacementsDialog::ReadStages() {
    grid_.EndCellEdit();
    std::vector<int> stages;
    if (IsDlgButtonChecked(IDC_RESET)) {
        for (int r = 1; r < grid_.GetRowCount(); ++r) {
            int stage = 0;
            std::string problem;
            // Text that is no whole number is no stage of the range either.
            if (!ParseWholeNumber(grid_.GetItemText(r, 0), stage) || stage < 1 || stage > stage_count_)
                problem = plat::format_c(
                    "Incorrect stage number in row %d\nMake sure that stage numbers are in the range [1,%d]", r,
                    stage_count_);
            else if (!stages.empty() && stage <= stages.back())
                problem = plat::format_c("Incorrect stage number in row %d\nStage numbers cannot repeat and must be in order",
                                         r);
            if (!problem.empty()) {
                grid_.ReportCellError(r, 0, problem);
                UpdateButtons();
                return false;
            }
            stages.push_back(stage);
        }
    }
    m_stages = std::move(stages);
    return true;
}

void CResetDisplacementsDialog::OnOK() {
    if (!UpdateData(true) || !ReadStages()) return;
    EndDialog(plat::IDOK);
}

bool RunResetDisplacementsDialog(CAnalysisDialogs::ResetDisplacements& request, plat::Wnd* parent) {
    CResetDisplacementsDialog dialog(request.stage_count, parent);
    dialog.m_stages = request.stages;
    if (dialog.DoModal() != plat::IDOK) return false;
    request.stages = dialog.m_stages;
    return true;
}
