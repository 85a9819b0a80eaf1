#include "ui/properties/stage_factor_dialog.h"

#include <algorithm>

#include "framework/cad/controls/grid_cells.h"
#include "framework/core/formatting.h"
#include "plat/text.h"

namespace {

constexpr unsigned kCellFormat = plat::GF_CENTER | plat::GF_VCENTER | plat::GF_SINGLELINE | plat::GF_END_ELLIPSIS;

std::string FactorCell(double factor) { return FormatRoundTrip(factor); }

}  // namespace

CStageFactorDialog::CStageFactorDialog(plat::Wnd* parent) : CTipsDialog(make_template(), parent) {
    m_factors.fill(1.0);
}

plat::DialogTemplate CStageFactorDialog::make_template() {
    using plat::ControlKind;
    plat::DialogTemplate t;
    t.id = IDD;
    t.caption = "Stage Factors";
    t.size = {150, 180};
    t.style |= plat::DS_CONTEXTHELP | plat::WS_THICKFRAME;
    plat::ControlTemplate& grid = t.add(ControlKind::custom, IDC_GRID, "Grid Control for whatever is staged", 7, 7,
                                        136, 145, plat::WS_TABSTOP | plat::WS_BORDER);
    grid.class_name = "MFCGridCtrl";
    grid.anchor = plat::ANCHOR_ALL;
    t.add(ControlKind::default_push_button, plat::IDOK, "OK", 39, 159, 50, 14, plat::WS_TABSTOP).anchor =
        plat::ANCHOR_RIGHT | plat::ANCHOR_BOTTOM;
    t.add(ControlKind::push_button, plat::IDCANCEL, "Cancel", 93, 159, 50, 14, plat::WS_TABSTOP).anchor =
        plat::ANCHOR_RIGHT | plat::ANCHOR_BOTTOM;
    return t;
}

bool CStageFactorDialog::OnInitDialog() {
    CTipsDialog::OnInitDialog();
    SubclassDialogButtons(buttons_, this, -1);
    if (!GetDlgItem(IDC_GRID)) return true;
    grid_.SubclassDlgItem(IDC_GRID, this);
    grid_.SetWindowText(std::string());
    stage_count_ = std::clamp(stage_count_, 1, kStageCount);
    grid_.SetColumnCount(2);
    grid_.SetRowCount(stage_count_ + 1);
    grid_.SetFixedRowCount(1);
    grid_.SetFixedColumnCount(1);
    grid_.SetItemText(0, 0, "Stage");
    grid_.SetItemText(0, 1, "Factor");
    for (int r = 0; r <= stage_count_; ++r) {
        if (r > 0) {
            grid_.SetItemText(r, 0, plat::format_c("%d", r));
            grid_.SetItemText(r, 1, FactorCell(m_factors[std::size_t(r - 1)]));
        }
        for (int c = 0; c < 2; ++c) grid_.SetItemFormat(r, c, kCellFormat);
    }
    grid_.AutoSizeColumns();
    grid_.SetFocusCell(1, 1);
    return true;
}

void CStageFactorDialog::on_size(plat::Size) {
    if (grid_.item()) grid_.AutoSizeColumns();
}

void CStageFactorDialog::OnOK() {
    if (!grid_.item()) return EndDialog(plat::IDOK);
    grid_.EndCellEdit();
    std::array<double, kStageCount> factors = m_factors;
    for (int r = 1; r <= stage_count_ && r < grid_.GetRowCount(); ++r) {
        double& factor = factors[std::size_t(r - 1)];
        // A cell left as shown keeps the factor exactly.
        if (grid_.GetItemText(r, 1) == FactorCell(factor)) continue;
        if (!GridValidateNumericCell(grid_, r, 1, factor, true)) return;
    }
    for (int i = stage_count_; i < kStageCount; ++i) factors[std::size_t(i)] = factors[std::size_t(stage_count_ - 1)];
    m_factors = factors;
    EndDialog(plat::IDOK);
}
