#include "ui/analysis/linear_total_head_dialog.h"

#include <algorithm>

#include "framework/cad/controls/dialog_utils.h"
#include "framework/cad/controls/grid_cells.h"
#include "framework/core/units.h"
#include "plat/text.h"
#include "ui/properties/number_exchange.h"

namespace {
constexpr unsigned kCellFormat = plat::GF_CENTER | plat::GF_VCENTER | plat::GF_SINGLELINE;
constexpr unsigned kHeaderFormat = plat::GF_CENTER | plat::GF_WORDBREAK;
}  // namespace

void CHeadGrid::FitColumns() {
    const int columns = GetColumnCount();
    if (!item() || columns < 1) return;
    // One pixel short of the edge, so that the last column's line shows.
    const int width = item()->rect().width() - 1;
    int left = 0;
    for (int c = 0; c < columns; ++c) {
        const int right = width * (c + 1) / columns;
        SetColumnWidth(c, std::max(1, right - left));
        left = right;
    }
    item()->Invalidate();
}

CLinearTotalHeadDialog::CLinearTotalHeadDialog(plat::Wnd* parent) : CTipsDialog(make_template(), parent) {}

plat::DialogTemplate CLinearTotalHeadDialog::make_template() {
    using plat::ControlKind;
    plat::DialogTemplate t;
    t.id = IDD;
    t.caption = "Linearly Varied Total Head";
    // The template's size is the smallest the user can make it.
    t.size = {230, 170};
    t.style |= plat::WS_THICKFRAME;
    t.add(ControlKind::group_box, -1, "Linearly Vary By", 7, 7, 150, 40);
    t.add(ControlKind::radio, IDC_VERTICAL, "&Vertical Distance", 14, 19, 130, 10,
          unsigned(plat::BS_AUTORADIOBUTTON) | plat::WS_GROUP | plat::WS_TABSTOP);
    t.add(ControlKind::radio, IDC_ALONG_BOUNDARY, "&Distance on Boundary", 14, 32, 130, 10,
          unsigned(plat::BS_AUTORADIOBUTTON));
    t.add(ControlKind::default_push_button, plat::IDOK, "OK", 173, 7, 50, 14, plat::WS_TABSTOP | plat::WS_GROUP)
        .anchor = plat::ANCHOR_RIGHT | plat::ANCHOR_TOP;
    t.add(ControlKind::push_button, plat::IDCANCEL, "Cancel", 173, 25, 50, 14, plat::WS_TABSTOP).anchor =
        plat::ANCHOR_RIGHT | plat::ANCHOR_TOP;
    t.add(ControlKind::static_text, IDC_HEADS_LABEL, "&Total Heads on segment ends:", 7, 53, 150, 8);
    plat::ControlTemplate& grid =
        t.add(ControlKind::custom, IDC_GRID, "", 7, 64, 216, 84, plat::WS_TABSTOP | plat::WS_BORDER);
    grid.class_name = "MFCGridCtrl";
    grid.anchor = plat::ANCHOR_ALL;
    t.add(ControlKind::check_box, IDC_STAGED, "&Stage Total Heads", 7, 153, 150, 10,
          unsigned(plat::BS_AUTOCHECKBOX) | plat::WS_TABSTOP)
        .anchor = plat::ANCHOR_LEFT | plat::ANCHOR_BOTTOM;
    return t;
}

std::string CLinearTotalHeadDialog::length_unit() const {
    return units_ ? units_->length_label(kUnitWord) : std::string();
}

bool CLinearTotalHeadDialog::OnInitDialog() {
    CTipsDialog::OnInitDialog();
    SubclassDialogButtons(buttons_, this, -1);
    if (!grid_.SubclassDlgItem(IDC_GRID, this)) return false;
    for (std::vector<double>* heads : {&m_heads.start_heads, &m_heads.end_heads})
        if (heads->size() < std::size_t(kStageCount)) heads->resize(std::size_t(kStageCount), 0.0);
    SetRadioPair(this, IDC_VERTICAL, IDC_ALONG_BOUNDARY, m_heads.vary_by_vertical_distance != 0);
    if (stage_count_ == 1) m_heads.staged = 0;
    if (plat::DlgItem* staged = GetDlgItem(IDC_STAGED)) staged->EnableWindow(stage_count_ > 1);
    CheckDlgButton(IDC_STAGED, m_heads.staged ? 1 : 0);
    grid_.SetEditable(true);
    FillGrid();
    return true;
}

void CLinearTotalHeadDialog::FillGrid() {
    grid_.EndCellEdit();
    const bool staged = IsDlgButtonChecked(IDC_STAGED) != 0;
    const bool shows_single = grid_.GetRowCount() == 2 && grid_.GetColumnCount() == 2;
    const bool shows_staged = grid_.GetRowCount() > 2 && grid_.GetColumnCount() == 3;
    const std::string start_title = "Total Head at Start (" + length_unit() + ")";
    const std::string end_title = "Total Head at End (" + length_unit() + ")";
    std::string first_start, first_end;
    if (staged) {
        if (shows_single) {
            first_start = grid_.GetItemText(1, 0);
            first_end = grid_.GetItemText(1, 1);
        } else {
            first_start = ShownNumber(m_heads.start_heads[0]);
            first_end = ShownNumber(m_heads.end_heads[0]);
        }
        grid_.SetColumnCount(3);
        grid_.SetRowCount(1);
        grid_.SetRowCount(stage_count_ + 1);
        grid_.SetFixedRowCount(1);
        grid_.SetFixedColumnCount(1);
        const std::string titles[] = {"Stage", start_title, end_title};
        for (int c = 0; c < 3; ++c) {
            grid_.SetItemText(0, c, titles[c]);
            grid_.SetItemFormat(0, c, kHeaderFormat);
        }
        for (int r = 1; r <= stage_count_; ++r) {
            const std::size_t i = std::size_t(r - 1);
            const bool kept = i < kept_start_.size() && i < kept_end_.size();
            grid_.SetItemText(r, 0, plat::format_c("%d", r));
            grid_.SetItemText(r, 1, kept ? kept_start_[i] : ShownNumber(m_heads.start_heads[i]));
            grid_.SetItemText(r, 2, kept ? kept_end_[i] : ShownNumber(m_heads.end_heads[i]));
        }
        grid_.SetItemText(1, 1, first_start);
        grid_.SetItemText(1, 2, first_end);
    } else {
        if (shows_staged) {
            first_start = grid_.GetItemText(1, 1);
            first_end = grid_.GetItemText(1, 2);
            kept_start_.assign(std::size_t(grid_.GetRowCount() - 1), std::string());
            kept_end_.assign(kept_start_.size(), std::string());
            for (int r = 1; r < grid_.GetRowCount(); ++r) {
                kept_start_[std::size_t(r - 1)] = grid_.GetItemText(r, 1);
                kept_end_[std::size_t(r - 1)] = grid_.GetItemText(r, 2);
            }
        } else {
            first_start = ShownNumber(m_heads.start_head);
            first_end = ShownNumber(m_heads.end_head);
        }
        grid_.SetColumnCount(2);
        grid_.SetRowCount(1);
        grid_.SetRowCount(2);
        grid_.SetFixedRowCount(1);
        grid_.SetFixedColumnCount(0);
        grid_.SetItemText(0, 0, start_title);
        grid_.SetItemText(0, 1, end_title);
        grid_.SetItemFormat(0, 0, kHeaderFormat);
        grid_.SetItemFormat(0, 1, kHeaderFormat);
        grid_.SetItemText(1, 0, first_start);
        grid_.SetItemText(1, 1, first_end);
    }
    for (int r = 1; r < grid_.GetRowCount(); ++r)
        for (int c = grid_.GetFixedColumnCount(); c < grid_.GetColumnCount(); ++c) grid_.SetItemFormat(r, c, kCellFormat);
    grid_.AutoSizeRow(0);
    grid_.FitColumns();
    grid_.SetFocusCell(1, grid_.GetFixedColumnCount());
}

bool CLinearTotalHeadDialog::read_cell(int row, int col, double& value) {
    if (grid_.GetItemText(row, col) == ShownNumber(value)) return true;
    return GridValidateNumericCell(grid_, row, col, value, true);
}

bool CLinearTotalHeadDialog::ReadGrid(CLinearHeadParams& heads) {
    grid_.EndCellEdit();
    const bool staged = grid_.GetColumnCount() == 3;
    if (staged) {
        for (int r = 1; r < grid_.GetRowCount() && r <= kStageCount; ++r) {
            const std::size_t i = std::size_t(r - 1);
            if (!read_cell(r, 1, heads.start_heads[i]) || !read_cell(r, 2, heads.end_heads[i])) return false;
        }
        return true;
    }
    return read_cell(1, 0, heads.start_head) && read_cell(1, 1, heads.end_head);
}

bool CLinearTotalHeadDialog::OnCommand(int id, int code) {
    if (id == IDC_STAGED && code == plat::BN_CLICKED) {
        FillGrid();
        return true;
    }
    return CTipsDialog::OnCommand(id, code);
}

void CLinearTotalHeadDialog::OnOK() {
    // A refused cell leaves the record as it was.
    CLinearHeadParams heads = m_heads;
    if (!ReadGrid(heads)) return;
    heads.vary_by_vertical_distance = IsDlgButtonChecked(IDC_VERTICAL) ? 1 : 0;
    heads.staged = stage_count_ > 1 && IsDlgButtonChecked(IDC_STAGED) ? 1 : 0;
    if (heads.staged) {
        // Stages added later take the last stage's heads.
        const std::size_t last = std::size_t(stage_count_ - 1);
        for (std::size_t i = last + 1; i < heads.start_heads.size() && i < heads.end_heads.size(); ++i) {
            heads.start_heads[i] = heads.start_heads[last];
            heads.end_heads[i] = heads.end_heads[last];
        }
    }
    m_heads = std::move(heads);
    EndDialog(plat::IDOK);
}

bool RunLinearTotalHeadDialog(CAnalysisDialogs::LinearTotalHead& request, plat::Wnd* parent) {
    CLinearTotalHeadDialog dialog(parent);
    dialog.SetUnits(request.units);
    dialog.SetStageCount(request.stage_count);
    dialog.m_heads = request.heads;
    if (dialog.DoModal() != plat::IDOK) return false;
    request.heads = dialog.m_heads;
    return true;
}
