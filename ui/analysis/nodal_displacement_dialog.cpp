#include "ui/analysis/nodal_displacement_dialog.h"

#include <algorithm>

#include "framework/cad/controls/dialog_utils.h"
#include "framework/cad/controls/grid_cells.h"
#include "framework/core/formatting.h"
#include "plat/message_box.h"
#include "plat/text.h"
#include "plat/toolkit.h"

namespace {

constexpr unsigned kTab = plat::WS_TABSTOP;
constexpr unsigned kCellFormat = plat::GF_CENTER | plat::GF_VCENTER | plat::GF_SINGLELINE | plat::GF_END_ELLIPSIS;

// 15 digits: an unchanged cell reads back as the factor it shows.
std::string factor_text(double factor) { return FormatRoundTrip(factor, kShownDigits); }

// A factor cell: left as shown it keeps the value in force exactly.
bool read_factor(CGridCtrl& grid, int row, int col, double shown, double& value) {
    const std::string& text = grid.GetItemText(row, col);
    if (text == factor_text(shown)) {
        value = shown;
        return true;
    }
    return GridValidateNumericCell(grid, row, col, value, true);
}

// Row by row: the first sets the whole list, a later one starts a run at its
// stage only where the value changes.
template <class T>
void take_row(CStagedValues<T>& list, int stage, const T& value) {
    if (stage == 0)
        list.SetAll(value);
    else if (!(*list.GetAt(stage - 1) == value))
        list.Set(stage, true, value);
}

}  // namespace

CStageFactorsXYDialog::CStageFactorsXYDialog(plat::Wnd* parent) : CTipsDialog(make_template(), parent) {}

plat::DialogTemplate CStageFactorsXYDialog::make_template() {
    using plat::ControlKind;
    plat::DialogTemplate t;
    t.id = IDD;
    t.caption = "Stage Factors";
    // The template's size is the smallest the user can make it.
    t.size = {230, 160};
    t.style |= plat::DS_CONTEXTHELP | plat::WS_THICKFRAME;
    t.add(ControlKind::check_box, IDC_DIFFERENT, "&Different stage factors for X and Y directions", 7, 7, 216, 10,
          kTab)
        .anchor = plat::ANCHOR_LEFT | plat::ANCHOR_TOP;
    plat::ControlTemplate& grid = t.add(ControlKind::custom, IDC_GRID, "Grid Control for whatever is staged", 7, 21,
                                        216, 114, kTab | plat::WS_BORDER);
    grid.class_name = "MFCGridCtrl";
    grid.anchor = plat::ANCHOR_ALL;
    t.add(ControlKind::default_push_button, plat::IDOK, "OK", 118, 140, 50, 14, kTab).anchor =
        plat::ANCHOR_RIGHT | plat::ANCHOR_BOTTOM;
    t.add(ControlKind::push_button, plat::IDCANCEL, "Cancel", 173, 140, 50, 14, kTab).anchor =
        plat::ANCHOR_RIGHT | plat::ANCHOR_BOTTOM;
    return t;
}

bool CStageFactorsXYDialog::OnInitDialog() {
    CTipsDialog::OnInitDialog();
    SubclassDialogButtons(buttons_, this, -1);
    if (!grid_.SubclassDlgItem(IDC_GRID, this)) return false;
    grid_.SetWindowText(std::string());
    m_stage_count = std::clamp(m_stage_count, 1, kStageCount);
    if (m_one_direction) m_different = false;
    grid_.SetColumnCount(5);
    grid_.SetRowCount(m_stage_count + 1);
    grid_.SetFixedRowCount(1);
    grid_.SetFixedColumnCount(1);
    for (int c = 0; c < 5; ++c) grid_.SetItemFormat(0, c, kCellFormat);
    for (int r = 1; r <= m_stage_count; ++r) {
        const int s = r - 1;
        grid_.SetItemText(r, kStageCol, plat::format_c("%d", r));
        for (int c = 0; c < 5; ++c) grid_.SetItemFormat(r, c, kCellFormat);
        grid_.SetCellCheckBox(r, kFreeXCol);
        grid_.SetCellCheckBox(r, kFreeYCol);
        grid_.SetCellCheck(r, kFreeXCol, *m_free_x.GetAt(s) != 0);
        grid_.SetCellCheck(r, kFreeYCol, *m_free_y.GetAt(s) != 0);
        grid_.SetItemText(r, kFactorXCol, factor_text(*m_factor_x.GetAt(s)));
        grid_.SetItemText(r, kFactorYCol, factor_text(*m_factor_y.GetAt(s)));
    }
    grid_.SetFocusCell(1, kFactorXCol);
    UpdateFreeShading();
    CheckDlgButton(IDC_DIFFERENT, m_different ? 1 : 0);
    OnDifferentClicked();
    if (m_one_direction) {
        // The grid takes the hidden box's place.
        plat::DlgItem* box = GetDlgItem(IDC_DIFFERENT);
        plat::DlgItem* grid = GetDlgItem(IDC_GRID);
        box->ShowWindow(plat::SW_HIDE);
        grid->MoveWindow({grid->rect().left, box->rect().top, grid->rect().right, grid->rect().bottom});
    }
    FitToGrid();
    WidenColumns();
    return true;
}

void CStageFactorsXYDialog::UpdateFreeShading() {
    for (int r = 1; r < grid_.GetRowCount(); ++r) {
        for (const auto [free_col, factor_col] : {std::pair{kFreeXCol, kFactorXCol}, std::pair{kFreeYCol, kFactorYCol}}) {
            const bool free = grid_.GetCellCheck(r, free_col);
            grid_.SetCellReadOnly(r, factor_col, free);
            grid_.SetItemFgColour(r, factor_col, free ? kFreeText : plat::rgb(0, 0, 0));
            const plat::Colour shade = free ? kFreeShade : plat::rgb(255, 255, 255);
            grid_.SetItemBkColour(r, free_col, shade);
            grid_.SetItemBkColour(r, factor_col, shade);
        }
    }
    if (grid_.item()) grid_.item()->Invalidate();
}

void CStageFactorsXYDialog::WriteHeaders() {
    grid_.SetItemText(0, kStageCol, "Stage");
    grid_.SetItemText(0, kFreeXCol, m_different ? "Free X" : "Free");
    grid_.SetItemText(0, kFactorXCol, m_different ? "Factor X" : "Factor");
    grid_.SetItemText(0, kFreeYCol, "Free Y");
    grid_.SetItemText(0, kFactorYCol, "Factor Y");
}

void CStageFactorsXYDialog::OnDifferentClicked() {
    m_different = !m_one_direction && IsDlgButtonChecked(IDC_DIFFERENT);
    if (!m_different) CheckDlgButton(IDC_DIFFERENT, 0);
    WriteHeaders();
    WidenColumns();
}

void CStageFactorsXYDialog::WidenColumns() {
    grid_.AutoSizeColumns();
    if (!m_different) {
        grid_.SetColumnWidth(kFreeYCol, 0);
        grid_.SetColumnWidth(kFactorYCol, 0);
    }
    plat::DlgItem* item = GetDlgItem(IDC_GRID);
    if (!item) return;
    int used = 0, rows_height = 0;
    for (int c = 0; c < grid_.GetColumnCount(); ++c) used += grid_.GetColumnWidth(c);
    for (int r = 0; r < grid_.GetRowCount(); ++r) rows_height += grid_.GetRowHeight(r);
    int room = item->rect().width() - 2;
    if (rows_height > item->rect().height() - 2) room -= plat::GetSystemMetrics(plat::SM_CXVSCROLL);
    const int shown = m_different ? 5 : 3;
    const int extra = std::max(0, room - used) / shown;
    for (int c = 0; c < shown; ++c) grid_.SetColumnWidth(c, grid_.GetColumnWidth(c) + extra);
    item->Invalidate();
}

void CStageFactorsXYDialog::FitToGrid() {
    plat::DlgItem* grid = GetDlgItem(IDC_GRID);
    if (!grid) return;
    grid_.AutoSizeColumns();
    int need_width = 2, need_height = 2;
    for (int c = 0; c < grid_.GetColumnCount(); ++c)
        if (m_different || c < kFreeYCol) need_width += grid_.GetColumnWidth(c);
    for (int r = 0; r < grid_.GetRowCount(); ++r) need_height += grid_.GetRowHeight(r);
    // Never beyond the screen, less room for the window's frame and the desktop's panels.
    plat::Size screen{1280, 1024};
    if (plat::Toolkit* kit = plat::toolkit()) screen = kit->screen_size();
    const plat::Size now = client_size();
    const plat::Size most{std::max(now.cx, screen.cx - 80), std::max(now.cy, screen.cy - 120)};
    plat::Size client = now;
    client.cy = std::min(most.cy, now.cy + std::max(0, need_height - grid->rect().height()));
    if (grid->rect().height() + (client.cy - now.cy) < need_height)
        need_width += plat::GetSystemMetrics(plat::SM_CXVSCROLL);
    client.cx = std::min(most.cx, now.cx + std::max(0, need_width - grid->rect().width()));
    if (client == now) return;
    user_resize(client);
    SetClientSize(client);
}

void CStageFactorsXYDialog::on_size(plat::Size) { WidenColumns(); }

bool CStageFactorsXYDialog::OnCommand(int id, int code) {
    if (id == IDC_DIFFERENT && code == plat::BN_CLICKED) {
        OnDifferentClicked();
        return true;
    }
    return CTipsDialog::OnCommand(id, code);
}

bool CStageFactorsXYDialog::OnNotify(plat::NotifyMessage& message, long& result) {
    if (message.id_from != IDC_GRID) return CTipsDialog::OnNotify(message, result);
    if (message.code == plat::GVN_CONTENTSCHANGED) UpdateFreeShading();
    return true;
}

bool CStageFactorsXYDialog::ReadGrid() {
    grid_.EndCellEdit();
    CStagedValues<double> factor_x = m_factor_x, factor_y = m_factor_y;
    CStagedValues<std::uint8_t> free_x = m_free_x, free_y = m_free_y;
    const auto read_pair = [&](int r, int free_col, int factor_col, const CStagedValues<double>& shown,
                               CStagedValues<double>& factor, CStagedValues<std::uint8_t>& free) {
        double value = 0;
        // Free rows keep their factors too.
        if (!read_factor(grid_, r, factor_col, *shown.GetAt(r - 1), value)) return false;
        take_row(free, r - 1, std::uint8_t(grid_.GetCellCheck(r, free_col) ? 1 : 0));
        take_row(factor, r - 1, value);
        return true;
    };
    for (int r = 1; r < grid_.GetRowCount(); ++r) {
        if (!read_pair(r, kFreeXCol, kFactorXCol, m_factor_x, factor_x, free_x)) return false;
        if (m_different && !read_pair(r, kFreeYCol, kFactorYCol, m_factor_y, factor_y, free_y)) return false;
    }
    m_factor_x = factor_x;
    m_free_x = free_x;
    m_factor_y = m_different ? factor_y : factor_x;
    m_free_y = m_different ? free_y : free_x;
    return true;
}

void CStageFactorsXYDialog::OnOK() {
    if (!UpdateData(true) || !ReadGrid()) return;
    EndDialog(plat::IDOK);
}

CNodalDisplacementDialog::CNodalDisplacementDialog(const GKT_Units& units, plat::Wnd* parent)
    : CTipsDialog(make_template(), parent), units_(units.get_system()) {}

plat::DialogTemplate CNodalDisplacementDialog::make_template() {
    using plat::ControlKind;
    plat::DialogTemplate t;
    t.id = IDD;
    t.caption = "Nodal Displacement";
    t.size = {220, 84};
    t.style |= plat::DS_CONTEXTHELP;
    t.add(ControlKind::check_box, IDC_USE_X, "Displacement in the &X direction (%u):", 7, 9, 150, 10, kTab);
    t.add(ControlKind::edit, IDC_X, "", 160, 7, 53, 12, kTab | plat::ES_AUTOHSCROLL);
    t.add(ControlKind::check_box, IDC_USE_Y, "Displacement in the &Y direction (%u):", 7, 25, 150, 10, kTab);
    t.add(ControlKind::edit, IDC_Y, "", 160, 23, 53, 12, kTab | plat::ES_AUTOHSCROLL);
    t.add(ControlKind::check_box, IDC_STAGED, "&Stage displacements", 7, 45, 100, 10, kTab);
    t.add(ControlKind::push_button, IDC_STAGE_FACTORS, "Stage &Factors...", 133, 43, 80, 14, kTab);
    t.add(ControlKind::default_push_button, plat::IDOK, "OK", 108, 64, 50, 14, kTab | plat::WS_GROUP);
    t.add(ControlKind::push_button, plat::IDCANCEL, "Cancel", 163, 64, 50, 14, kTab);
    return t;
}

void CNodalDisplacementDialog::DoDataExchange(plat::DataExchange* pDX) {
    pDX->PrepareCtrl(plat::IDOK);
    pDX->PrepareCtrl(plat::IDCANCEL);
    DDX_DoubleInRange(pDX, IDC_X, m_x, "Displacement in X (-inf,inf)");
    DDX_DoubleInRange(pDX, IDC_Y, m_y, "Displacement in Y (-inf,inf)");
}

bool CNodalDisplacementDialog::OnInitDialog() {
    CTipsDialog::OnInitDialog();
    SubclassDialogButtons(buttons_, this, -1);
    const std::string length = units_.length_label(101);
    SetDlgItemUnit(*this, IDC_USE_X, length);
    SetDlgItemUnit(*this, IDC_USE_Y, length);
    if (m_mode < 1 || m_mode > 3) m_mode = 3;
    CheckDlgButton(IDC_USE_X, m_mode != 2 ? 1 : 0);
    CheckDlgButton(IDC_USE_Y, m_mode != 1 ? 1 : 0);
    if (m_stage_count <= 1) m_staged = false;
    CheckDlgButton(IDC_STAGED, m_staged ? 1 : 0);
    EnableControls();
    return true;
}

void CNodalDisplacementDialog::EnableControls() {
    ::EnableControls(this, {IDC_X}, IsDlgButtonChecked(IDC_USE_X));
    ::EnableControls(this, {IDC_Y}, IsDlgButtonChecked(IDC_USE_Y));
    ::EnableControls(this, {IDC_STAGED}, m_stage_count > 1);
    ::EnableControls(this, {IDC_STAGE_FACTORS}, m_stage_count > 1 && IsDlgButtonChecked(IDC_STAGED));
}

void CNodalDisplacementDialog::OnDirectionClicked(int box) {
    const int other = box == IDC_USE_X ? IDC_USE_Y : IDC_USE_X;
    if (!IsDlgButtonChecked(box)) CheckDlgButton(other, 1);
    EnableControls();
}

bool CNodalDisplacementDialog::OnCommand(int id, int code) {
    if (code == plat::BN_CLICKED) {
        if (id == IDC_USE_X || id == IDC_USE_Y) {
            OnDirectionClicked(id);
            return true;
        }
        if (id == IDC_STAGED) {
            m_staged = IsDlgButtonChecked(IDC_STAGED);
            EnableControls();
            return true;
        }
        if (id == IDC_STAGE_FACTORS) {
            OnStageFactors();
            return true;
        }
    }
    return CTipsDialog::OnCommand(id, code);
}

void CNodalDisplacementDialog::OnStageFactors() {
    if (!m_different) {
        m_factor_y = m_factor_x;
        m_free_y = m_free_x;
    }
    CStageFactorsXYDialog factors(this);
    factors.m_stage_count = m_stage_count;
    factors.m_factor_x = m_factor_x;
    factors.m_factor_y = m_factor_y;
    factors.m_free_x = m_free_x;
    factors.m_free_y = m_free_y;
    factors.m_different = m_different;
    factors.m_staged = m_staged;
    factors.m_one_direction = !(IsDlgButtonChecked(IDC_USE_X) && IsDlgButtonChecked(IDC_USE_Y));
    if (factors.DoModal() != plat::IDOK) return;
    m_factor_x = factors.m_factor_x;
    m_factor_y = factors.m_factor_y;
    m_free_x = factors.m_free_x;
    m_free_y = factors.m_free_y;
    m_different = factors.m_different;
    m_staged = factors.m_staged;
}

void CNodalDisplacementDialog::OnOK() {
    if (!UpdateData(true)) return;
    const bool x = IsDlgButtonChecked(IDC_USE_X), y = IsDlgButtonChecked(IDC_USE_Y);
    if (!x && !y) {
        plat::message_box("Please select at least one restraint direction.", std::string(),
                          plat::MB_OK | plat::MB_ICONWARNING);
        return;
    }
    const int mode = x && y ? 3 : x ? 1 : 2;
    const bool moves = mode == 1 ? m_x != 0.0 : mode == 2 ? m_y != 0.0 : m_x != 0.0 || m_y != 0.0;
    if (!moves) {
        plat::message_box("Enter restraint value other than zero.", std::string(), plat::MB_OK | plat::MB_ICONWARNING);
        if (plat::DlgItem* edit = GetDlgItem(mode == 2 ? IDC_Y : IDC_X)) edit->SetFocus();
        return;
    }
    m_mode = mode;
    m_staged = IsDlgButtonChecked(IDC_STAGED) && m_stage_count >= 2;
    if (m_staged) {
        if (mode != 3) m_different = false;
        // Runs left from a model with more stages go.
        const int last = m_stage_count - 1;
        m_factor_x.RemoveAfter(last);
        m_factor_y.RemoveAfter(last);
        m_free_x.RemoveAfter(last);
        m_free_y.RemoveAfter(last);
        if (!m_different) {
            m_free_y = m_free_x;
            m_factor_y = m_factor_x;
        }
    }
    EndDialog(plat::IDOK);
}

bool RunNodalDisplacementDialog(CAnalysisDialogs::NodalDisplacement& request, plat::Wnd* parent) {
    CNodalDisplacementDialog dialog(GKT_Units(request.unit_system), parent);
    dialog.m_mode = request.direction;
    dialog.m_x = request.x;
    dialog.m_y = request.y;
    dialog.m_staged = request.staged;
    dialog.m_stage_count = request.stage_count;
    dialog.m_different = request.staging.use_both != 0;
    dialog.m_factor_x = request.staging.factor1;
    dialog.m_factor_y = request.staging.factor2;
    dialog.m_free_x = request.staging.free1;
    dialog.m_free_y = request.staging.free2;
    if (dialog.DoModal() != plat::IDOK) return false;
    request.direction = dialog.m_mode;
    request.x = dialog.m_x;
    request.y = dialog.m_y;
    request.staged = dialog.m_staged;
    request.staging.use_both = dialog.m_different ? 1 : 0;
    request.staging.staged = dialog.m_staged ? 1 : 0;
    request.staging.factor1 = dialog.m_factor_x;
    request.staging.factor2 = dialog.m_factor_y;
    request.staging.free1 = dialog.m_free_x;
    request.staging.free2 = dialog.m_free_y;
    return true;
}
