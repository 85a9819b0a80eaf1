#include "ui/analysis/load_split_dialog.h"

#include <algorithm>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>

#include "framework/cad/controls/dialog_utils.h"
#include "framework/cad/controls/grid_cells.h"
#include "framework/core/formatting.h"
#include "plat/gdi.h"
#include "plat/image.h"
#include "plat/text.h"
#include "ui/analysis/material_tabs.h"

namespace {

using Dlg = CLoadSplitDialog;

constexpr const char* kAdvancedTip = "Define custom load split for each material";
constexpr const char* kAdvancedOpen = "Advanced  <<";
constexpr const char* kAdvancedClosed = "Advanced  >>";
constexpr plat::Colour kReadOnlyText = plat::rgb(128, 128, 128);
constexpr unsigned kCentred = plat::GF_CENTER | plat::GF_VCENTER | plat::GF_SINGLELINE;
constexpr unsigned kLeft = plat::GF_LEFT | plat::GF_VCENTER | plat::GF_SINGLELINE;

// Enough digits that a factor left as it is reads back the same.
std::string shown_factor(double value) { return FormatRoundTrip(value, kShownDigits); }

// Text widths in the dialog font, each text measured once.
class TextWidths {
public:
    TextWidths() : scratch_(1, 1), dc_(scratch_) { dc_.SelectObject(plat::dialog_font()); }
    int operator()(const std::string& text) {
        const auto [it, made] = widths_.try_emplace(text, 0);
        if (made) it->second = text.empty() ? 0 : dc_.GetTextExtent(text).cx;
        return it->second;
    }

private:
    plat::Image scratch_;
    plat::CairoDc dc_;
    std::unordered_map<std::string, int> widths_;
};

}  // namespace

CLoadSplitDialog::CLoadSplitDialog(plat::Wnd* parent) : CTipsDialog(make_template(), parent) {}

plat::DialogTemplate CLoadSplitDialog::make_template() {
    using plat::ControlKind;
    constexpr unsigned tab = plat::WS_TABSTOP;
    plat::DialogTemplate t;
    t.id = IDD;
    t.caption = "Load Split";
    // Made with the advanced part, which lies below the buttons.
    t.size = {320, 220};
    t.style |= plat::DS_CONTEXTHELP;
    t.add(ControlKind::check_box, IDC_ENABLE, "&Enable Load Split", 7, 7, 100, 10, tab);
    t.add(ControlKind::custom, IDC_SPLIT_GRID, "Load Split Grid Control", 7, 20, 306, 50, tab | plat::WS_BORDER)
        .class_name = "MFCGridCtrl";
    t.add(ControlKind::check_box, IDC_ADVANCED, kAdvancedOpen, 7, 76, 70, 14, tab);
    t.add(ControlKind::default_push_button, plat::IDOK, "OK", 209, 76, 50, 14, tab);
    t.add(ControlKind::push_button, plat::IDCANCEL, "Cancel", 263, 76, 50, 14, tab);

    t.add(ControlKind::static_text, IDC_ADVANCED_HEIGHT, "", 0, 97, 1, 123).style &= ~plat::WS_VISIBLE;
    t.add(ControlKind::group_box, IDC_SEPARATOR, "", 7, 98, 306, 2);
    t.add(ControlKind::tab, IDC_TABS, "", 7, 105, 306, 110);
    t.add(ControlKind::check_box, IDC_CUSTOM, "&Custom Load Split", 14, 125, 120, 10, tab);
    t.add(ControlKind::custom, IDC_CUSTOM_GRID, "Load Split Grid Control", 14, 138, 292, 50, tab | plat::WS_BORDER)
        .class_name = "MFCGridCtrl";
    t.add(ControlKind::check_box, IDC_BODY_FORCES, "Apply split to body forces", 14, 194, 140, 10, tab);
    t.add(ControlKind::check_box, IDC_ELEMENT_STRESSES, "Apply split to element stresses", 160, 194, 140, 10, tab);
    return t;
}

void CLoadSplitDialog::SetLoadingSettings(CLoadingSettings* loading, int stage_count) {
    loading_ = loading;
    stage_count_ = std::clamp(stage_count, 1, int(kStageSlotCount));
}

void CLoadSplitDialog::SetUpGrid(CGridCtrl& grid) {
    grid.SetRowCount(3);
    grid.SetColumnCount(stage_count_ + 1);
    grid.SetFixedRowCount(1);
    grid.SetFixedColumnCount(1);
    grid.SetItemText(kStageRow, 0, "Stage");
    grid.SetItemText(kBehaviourRow, 0, "Stress Behavior");
    grid.SetItemText(kFactorRow, 0, "Split Factor");
    for (int r = 0; r < 3; ++r) grid.SetItemFormat(r, 0, kCentred);
    for (int s = 1; s <= stage_count_; ++s) {
        grid.SetItemText(kStageRow, s, plat::format_c("%d", s));
        grid.SetItemFormat(kStageRow, s, kCentred);
    }
}

void CLoadSplitDialog::FitColumns(CGridCtrl& grid) {
    auto* combo = dynamic_cast<CComboCellGrid*>(&grid);
    TextWidths measure;
    const auto fitted = [&](const std::string& text) { return measure(text) + 2 * CGridCtrl::kCellMargin + 1; };
    const int initialize = fitted(std::string(kInitialize) + " ");
    const int factor = fitted("0.999 ");
    int total = 0;
    for (int c = 0; c < grid.GetColumnCount(); ++c) {
        int width = c == 0 ? 0 : (c == 1 ? initialize : factor);
        for (int r = 0; r < grid.GetRowCount(); ++r) {
            width = std::max(width, fitted(grid.GetItemText(r, c)));
            if (combo) width = std::max(width, combo->DropDownCellWidth(r, c, std::ref(measure)));
        }
        grid.SetColumnWidth(c, width);
        total += width;
    }
    // A grid of few stages fills its width, the stages sharing what is left.
    const int spare = grid.cells_rect().width() - total;
    const int stages = grid.GetColumnCount() - 1;
    if (spare > 0 && stages > 0)
        for (int c = 1; c <= stages; ++c)
            grid.SetColumnWidth(c, grid.GetColumnWidth(c) + spare / stages + (c == stages ? spare % stages : 0));
    if (grid.item()) grid.item()->Invalidate();
}

bool CLoadSplitDialog::OnInitDialog() {
    CTipsDialog::OnInitDialog();
    if (!split_grid_.SubclassDlgItem(IDC_SPLIT_GRID, this) || !custom_grid_.SubclassDlgItem(IDC_CUSTOM_GRID, this)) {
        EndDialog(plat::IDCANCEL);
        return false;
    }
    SubclassDialogButtons(buttons_, this, {-1});
    advanced_.SubclassDlgItem(IDC_ADVANCED, this);
    CheckDlgButton(IDC_ENABLE, m_enabled ? 1 : 0);

    SetUpGrid(split_grid_);
    for (int s = 1; s <= stage_count_; ++s) {
        split_grid_.SetItemText(kBehaviourRow, s, s == 1 ? kInitialize : kAdd);
        split_grid_.SetItemFormat(kBehaviourRow, s, kLeft);
        split_grid_.SetItemState(kBehaviourRow, s, plat::GVIS_READONLY);
        split_grid_.SetItemFgColour(kBehaviourRow, s, kReadOnlyText);
        split_grid_.SetItemText(kFactorRow, s, shown_factor(loading_ ? loading_->GetLoadSplitFactor(s - 1) : 0.0));
        split_grid_.SetItemFormat(kFactorRow, s, kCentred);
    }
    FitColumns(split_grid_);

    SetUpGrid(custom_grid_);
    const std::vector<std::string> behaviours{kInitialize, kAdd};
    for (int s = 1; s <= stage_count_; ++s) custom_grid_.SetCellOptions(kBehaviourRow, s, behaviours, true);

    FillMaterialTabs();
    LoadCustomSplit(CurrentTab());
    const bool any_custom = std::any_of(m_materials.begin(), m_materials.end(),
                                        [](const CMaterialProperties& m) { return m.load_split_on != 0; });
    advanced_.SetCheck(any_custom ? 1 : 0);
    OnAdvanced();
    UpdateEnabling();
    m_tips.AddTip(IDC_ADVANCED, kAdvancedTip);
    return true;
}

void CLoadSplitDialog::FillMaterialTabs() { ::FillMaterialTabs(GetDlgItem(IDC_TABS), swatches_, m_materials); }

int CLoadSplitDialog::CurrentTab() const {
    const plat::DlgItem* tabs = GetDlgItem(IDC_TABS);
    return tabs ? tabs->GetCurSel() : -1;
}

int CLoadSplitDialog::MaterialOfTab(int tab) const {
    return ::MaterialOfTab(GetDlgItem(IDC_TABS), tab, m_materials.size());
}

void CLoadSplitDialog::LoadCustomSplit(int tab) {
    const int index = MaterialOfTab(tab);
    if (index < 0) return;
    const CMaterialProperties& material = m_materials[std::size_t(index)];
    for (int s = 1; s <= stage_count_; ++s) {
        const CMaterialLoadSplit& split = material.load_split[std::size_t(s - 1)];
        custom_grid_.SelectCellItem(kBehaviourRow, s, split.behaviour - 1);
        custom_grid_.SetItemText(kFactorRow, s, shown_factor(split.factor));
    }
    FitColumns(custom_grid_);
    const bool custom = material.load_split_on != 0;
    CheckDlgButton(IDC_CUSTOM, custom ? 1 : 0);
    CheckDlgButton(IDC_BODY_FORCES, !custom || material.load_split_body_forces ? 1 : 0);
    CheckDlgButton(IDC_ELEMENT_STRESSES, !custom || material.load_split_element_stresses ? 1 : 0);
    UpdateEnabling();
}

CLoadSplitDialog::Cell CLoadSplitDialog::ReadFactor(CGridCtrl& grid, int col, double stored, double& value) {
    // The text shown for the stored factor, untouched, keeps it exactly.
    if (grid.GetItemText(kFactorRow, col) == shown_factor(stored)) {
        value = stored;
        return Cell::number;
    }
    if (GridValidateNumericCell(grid, kFactorRow, col, value, false)) return Cell::number;
    // A grid the user cannot reach keeps its value rather than trapping the dialog.
    if (!grid.IsWindowEnabled() || !grid.IsWindowVisible()) return Cell::skipped;
    GridValidateNumericCell(grid, kFactorRow, col, value, true);
    grid.SetFocus();
    grid.EditCell(kFactorRow, col, plat::VK_SPACE);
    return Cell::refused;
}

bool CLoadSplitDialog::StoreCustomSplit(int tab) {
    const int index = MaterialOfTab(tab);
    if (index < 0) return true;
    CMaterialProperties& material = m_materials[std::size_t(index)];
    custom_grid_.EndCellEdit();
    const bool custom = IsDlgButtonChecked(IDC_CUSTOM) == plat::BST_CHECKED;
    std::vector<double> factors(static_cast<std::size_t>(stage_count_));
    if (custom)
        for (int s = 1; s <= stage_count_; ++s) {
            const double stored = material.load_split[std::size_t(s - 1)].factor;
            double& factor = factors[std::size_t(s - 1)];
            const Cell read = ReadFactor(custom_grid_, s, stored, factor);
            if (read == Cell::refused) return false;
            if (read == Cell::skipped) factor = stored;
        }
    material.load_split_on = custom ? 1 : 0;
    material.load_split_body_forces = !custom || IsDlgButtonChecked(IDC_BODY_FORCES) == plat::BST_CHECKED;
    material.load_split_element_stresses = !custom || IsDlgButtonChecked(IDC_ELEMENT_STRESSES) == plat::BST_CHECKED;
    if (!custom) return true;
    for (int s = 1; s <= stage_count_; ++s) {
        CMaterialLoadSplit& split = material.load_split[std::size_t(s - 1)];
        split.behaviour = custom_grid_.GetCellItemIndex(kBehaviourRow, s) + 1;
        split.factor = factors[std::size_t(s - 1)];
    }
    return true;
}

void CLoadSplitDialog::UpdateEnabling() {
    const bool enabled = IsDlgButtonChecked(IDC_ENABLE) == plat::BST_CHECKED;
    const bool custom = IsDlgButtonChecked(IDC_CUSTOM) == plat::BST_CHECKED;
    EnableControls(this, {IDC_SPLIT_GRID, IDC_TABS, IDC_CUSTOM}, enabled);
    EnableControls(this, {IDC_CUSTOM_GRID, IDC_BODY_FORCES, IDC_ELEMENT_STRESSES}, enabled && custom);
}

void CLoadSplitDialog::OnAdvanced() { ShowAdvanced(advanced_.GetCheck() != 0); }

void CLoadSplitDialog::ShowAdvanced(bool show) {
    if (show == advanced_shown_) return;
    advanced_shown_ = show;
    ShowAdvancedPart(
        *this, {IDC_TABS, IDC_CUSTOM, IDC_SEPARATOR, IDC_CUSTOM_GRID, IDC_BODY_FORCES, IDC_ELEMENT_STRESSES},
        IDC_ADVANCED_HEIGHT, show);
    advanced_.SetWindowText(show ? kAdvancedOpen : kAdvancedClosed);
    advanced_.SetCheck(show ? 1 : 0);
}

bool CLoadSplitDialog::OnCommand(int id, int code) {
    if (code == plat::BN_CLICKED && id == IDC_ADVANCED) {
        OnAdvanced();
        return true;
    }
    if (code == plat::BN_CLICKED && (id == IDC_ENABLE || id == IDC_CUSTOM)) {
        UpdateEnabling();
        return true;
    }
    return CTipsDialog::OnCommand(id, code);
}

bool CLoadSplitDialog::OnNotify(plat::NotifyMessage& message, long& result) {
    if (message.id_from == IDC_TABS) {
        if (message.code == plat::TCN_SELCHANGING) result = StoreCustomSplit(CurrentTab()) ? 0 : 1;
        if (message.code == plat::TCN_SELCHANGE) LoadCustomSplit(CurrentTab());
        return true;
    }
    if ((message.id_from == IDC_SPLIT_GRID || message.id_from == IDC_CUSTOM_GRID) &&
        message.code == plat::GVN_CONTENTSCHANGED) {
        CGridCtrl& grid = message.id_from == IDC_SPLIT_GRID ? static_cast<CGridCtrl&>(split_grid_) : custom_grid_;
        const plat::CellId focus = grid.GetFocusCell();
        FitColumns(grid);
        if (grid.IsValid(focus)) {
            grid.SetFocusCell(focus.row, focus.col);
            grid.EnsureVisible(focus.row, focus.col);
        }
        return true;
    }
    return CTipsDialog::OnNotify(message, result);
}

void CLoadSplitDialog::OnOK() {
    split_grid_.EndCellEdit();
    std::vector<double> factors(static_cast<std::size_t>(stage_count_));
    for (int s = 1; s <= stage_count_; ++s) {
        const double stored = loading_ ? loading_->GetLoadSplitFactor(s - 1) : 0.0;
        double& factor = factors[std::size_t(s - 1)];
        const Cell read = ReadFactor(split_grid_, s, stored, factor);
        if (read == Cell::refused) return;
        if (read == Cell::skipped) factor = stored;
    }
    if (!StoreCustomSplit(CurrentTab())) return;
    m_enabled = IsDlgButtonChecked(IDC_ENABLE) == plat::BST_CHECKED;
    if (loading_)
        for (int s = 0; s < stage_count_; ++s) loading_->SetLoadSplitFactor(s, factors[std::size_t(s)]);
    EndDialog(plat::IDOK);
}

void CLoadsExistDialog::Icon::on_paint(plat::Dc& dc) {
    const CButtonIconPtr icon = CImageButton::LoadIcon(IDI_MESH);
    if (!icon) return;
    // Twice the icon's size, as a message box's sign is drawn.
    for (int y = 0; y < icon->colour.height(); ++y)
        for (int x = 0; x < icon->colour.width(); ++x)
            if (icon->mask.pixel(x, y) != plat::rgb(255, 255, 255))
                dc.FillSolidRect({2 * x, 2 * y, 2 * x + 2, 2 * y + 2}, icon->colour.pixel(x, y));
}

CLoadsExistDialog::CLoadsExistDialog(plat::Wnd* parent) : CTipsDialog(make_template(), parent) {}

plat::DialogTemplate CLoadsExistDialog::make_template() {
    using plat::ControlKind;
    constexpr unsigned tab = plat::WS_TABSTOP;
    plat::DialogTemplate t;
    t.id = IDD;
    t.caption = "Loads Exist";
    t.size = {250, 84};
    t.add(ControlKind::static_text, IDC_ICON, "", 7, 7, 22, 20);
    t.add(ControlKind::static_text, IDC_TEXT, kText, 36, 7, 207, 20);
    t.add(ControlKind::radio, IDC_REMESH, "Re-Mesh and add load", 36, 32, 200, 10, plat::WS_GROUP | tab);
    t.add(ControlKind::radio, IDC_KEEP_MESH, "Keep Mesh and do not add load", 36, 45, 200, 10);
    t.add(ControlKind::default_push_button, plat::IDOK, "OK", 193, 63, 50, 14, plat::WS_GROUP | tab);
    return t;
}

void CLoadsExistDialog::DoDataExchange(plat::DataExchange* pDX) { plat::DDX_Radio(pDX, IDC_REMESH, m_choice); }

bool CLoadsExistDialog::OnInitDialog() {
    CTipsDialog::OnInitDialog();
    icon_.SubclassDlgItem(IDC_ICON, this);
    SubclassDialogButtons(buttons_, this, {-1});
    GotoDlgCtrl(GetDlgItem(IDC_REMESH));
    return false;
}

void CLoadsExistDialog::OnOK() {
    UpdateData(true);
    EndDialog(plat::IDOK);
}

// No Cancel button: Escape and the close box answer with the choice too.
void CLoadsExistDialog::OnCancel() {
    UpdateData(true);
    EndDialog(plat::IDCANCEL);
}

bool RunLoadSplitDialog(CAnalysisDialogs::LoadSplit& request, plat::Wnd* parent) {
    // The dialog writes the factors as it would the model's loading.
    CLoadingSettings loading;
    if (request.factors.empty()) loading.SetLoadSplitFactor(0, 0.0);
    for (std::size_t i = 0; i < request.factors.size(); ++i) loading.SetLoadSplitFactor(int(i), request.factors[i]);
    CLoadSplitDialog dialog(parent);
    dialog.SetLoadingSettings(&loading, request.stage_count);
    dialog.m_enabled = request.enabled;
    dialog.m_materials = request.materials;
    if (dialog.DoModal() != plat::IDOK) return false;
    request.enabled = dialog.m_enabled;
    request.factors = loading.LoadSplitFactors();
    request.materials = std::move(dialog.m_materials);
    return true;
}

bool RunLoadsExistDialog(plat::Wnd* parent) {
    CLoadsExistDialog dialog(parent);
    dialog.DoModal();
    return dialog.m_choice == CLoadsExistDialog::kRemeshAndAdd;
}
