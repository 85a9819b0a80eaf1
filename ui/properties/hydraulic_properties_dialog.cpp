#include "ui/properties/hydraulic_properties_dialog.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <utility>

#include "app/quarvel_doc.h"
#include "framework/cad/controls/dialog_layout.h"
#include "framework/cad/controls/dialog_utils.h"
#include "model/objects/settings/groundwater_settings.h"
#include "model/objects/settings/piezo_number_pool.h"
#include "model/objects/settings/project_settings.h"
#include "plat/message_box.h"
#include "plat/text.h"
#include "ui/properties/copy_properties_dialog.h"
#include "ui/properties/property_dialog_helpers.h"

namespace {

using D = CHydraulicPropertiesDialog;
using GW = CGroundwaterSettings;

constexpr unsigned kCellFormat = plat::GF_CENTER | plat::GF_VCENTER | plat::GF_SINGLELINE;
constexpr plat::Colour kFixedStageText = plat::rgb(128, 128, 128);
constexpr const char* kHuRange = "Hu [0,1e+308]";
constexpr const char* kRuRange = "Ru [0,1e+308]";

std::string line_text(int number) { return number == 0 ? std::string(D::kNone) : plat::format_c("%d", number); }

bool in_unit_range(double value) { return value >= 0.0 && value <= 1.0; }

}  // namespace

CHydraulicPropertiesDialog::CHydraulicPropertiesDialog(const CGroundwaterSettings& groundwater, int stage_count,
                                                       int initial_index, plat::Wnd* parent)
    : CTipsDialog(make_template(), parent),
      groundwater_(groundwater),
      stage_count_(std::clamp(stage_count, 1, int(kStageSlotCount))),
      method_(groundwater.method),
      current_(initial_index) {}

plat::DialogTemplate CHydraulicPropertiesDialog::make_template() {
    using plat::ControlKind;
    constexpr unsigned tab = plat::WS_TABSTOP;
    plat::DialogTemplate t;
    t.id = IDD;
    t.caption = "Define Hydraulic Properties";
    t.size = {264, 246};
    t.style |= plat::DS_CONTEXTHELP;
    // The strip first: the page's controls lie over it.
    t.add(ControlKind::tab, IDC_TABS, "", 7, 7, 250, 200, tab);
    t.add(ControlKind::static_text, IDC_PIEZO_LABEL, "Piezo to Use:", 14, 30, 48, 8);
    t.add(ControlKind::combo_box, IDC_PIEZO, "", 64, 28, 56, 100, tab | plat::CBS_DROPDOWNLIST | plat::WS_VSCROLL);
    t.add(ControlKind::check_box, IDC_USE_GRID, "Use &Grid Values", 136, 29, 90, 10, tab);
    t.add(ControlKind::static_text, IDC_HU_LABEL, "&Hu:", 14, 48, 20, 8);
    t.add(ControlKind::combo_box, IDC_HU_MODE, "", 36, 46, 48, 60, tab | plat::CBS_DROPDOWNLIST);
    t.add(ControlKind::edit, IDC_HU, "", 88, 46, 40, 12, tab | plat::ES_AUTOHSCROLL);
    t.add(ControlKind::static_text, IDC_RU_LABEL, "&Ru:", 14, 66, 20, 8);
    t.add(ControlKind::edit, IDC_RU, "", 36, 64, 48, 12, tab | plat::ES_AUTOHSCROLL);
    t.add(ControlKind::static_text, IDC_POROSITY_LABEL, "&Porosity:", 136, 66, 36, 8).style &= ~plat::WS_VISIBLE;
    t.add(ControlKind::edit, IDC_POROSITY, "", 174, 64, 40, 12, tab | plat::ES_AUTOHSCROLL).style &= ~plat::WS_VISIBLE;
    t.add(ControlKind::check_box, IDC_STAGED, "&Stage Piezo Lines", 14, 84, 90, 10, tab);
    t.add(ControlKind::custom, IDC_GRID, "Piezo Grid Control", 14, 98, 170, 102, tab | plat::WS_BORDER).class_name =
        "MFCGridCtrl";
    t.add(ControlKind::push_button, IDC_ADD_STAGE, "&Add Stage", 192, 98, 58, 14, tab);
    t.add(ControlKind::push_button, IDC_DELETE_STAGE, "&Delete Stage", 192, 116, 58, 14, tab);
    t.add(ControlKind::check_box, IDC_USED_ONLY, "Show only properties used in model", 7, 212, 160, 10, tab);
    t.add(ControlKind::push_button, IDC_COPY_TO, "&Copy To...", 7, 226, 60, 14, tab);
    t.add(ControlKind::default_push_button, plat::IDOK, "OK", 153, 226, 50, 14, tab);
    t.add(ControlKind::push_button, plat::IDCANCEL, "Cancel", 207, 226, 50, 14, tab);
    return t;
}

bool CHydraulicPropertiesDialog::piezo_method() const { return method_ == GW::kPiezometricLines; }

bool CHydraulicPropertiesDialog::staging_on() const { return IsDlgButtonChecked(IDC_STAGED) == plat::BST_CHECKED; }

bool CHydraulicPropertiesDialog::grid_enabled() const { return piezo_method() && staging_on(); }

int CHydraulicPropertiesDialog::LineOfText(const std::string& text) const {
    if (text == kNone) return 0;
    int number = 0;
    if (!ParseWholeNumber(text, number)) return -1;
    return number >= CPiezoNumberPool::kFirst && number <= CPiezoNumberPool::kLast && groundwater_.IsUsed(number)
               ? number
               : -1;
}

bool CHydraulicPropertiesDialog::OnInitDialog() {
    CTipsDialog::OnInitDialog();
    SubclassDialogButtons(buttons_, this, {-1});
    if (!grid_.SubclassDlgItem(IDC_GRID, this)) {
        EndDialog(plat::IDCANCEL);
        return false;
    }
    grid_.SetWindowText(std::string());
    m_tips.AddTip(IDC_COPY_TO, "Copy these material properties to other material(s)");
    if (current_ < 0 || current_ >= int(m_materials.size())) current_ = 0;
    any_used_ = std::any_of(m_used.begin(), m_used.end(), [](std::uint8_t used) { return used != 0; });
    GetDlgItem(IDC_USED_ONLY)->EnableWindow(any_used_);
    CheckDlgButton(IDC_USED_ONLY, plat::BST_UNCHECKED);

    line_items_ = {kNone};
    plat::DlgItem* piezo = GetDlgItem(IDC_PIEZO);
    ComboAddItem(piezo, kNone, 0);
    for (int n = CPiezoNumberPool::kFirst; n <= CPiezoNumberPool::kLast; ++n)
        if (groundwater_.IsUsed(n)) {
            line_items_.push_back(line_text(n));
            ComboAddItem(piezo, line_items_.back(), n);
        }
    plat::DlgItem* mode = GetDlgItem(IDC_HU_MODE);
    mode->AddString("Custom");
    mode->AddString("Auto");

    grid_.SetColumnCount(2);
    grid_.SetRowCount(1);
    grid_.SetFixedRowCount(1);
    grid_.SetFixedColumnCount(0);
    grid_.SetItemText(0, kStageCol, "Stage");
    grid_.SetItemText(0, kPiezoCol, "Piezo #");
    for (int c = 0; c < 2; ++c) grid_.SetItemFormat(0, c, kCellFormat);
    // Stage rows come from "&Add Stage", which gives them their lists.
    grid_.set_paste_adds_rows(false);

    ApplyMethodEnabling();
    BuildTabs();
    LoadMaterial(current_);
    FitDialogToControlWithMargin(this, plat::IDCANCEL, IDC_TABS);
    return true;
}

void CHydraulicPropertiesDialog::ApplyMethodEnabling() {
    if (piezo_method()) {
        GetDlgItem(IDC_USE_GRID)->EnableWindow(false);
        return;
    }
    EnableControls(this,
                   {IDC_PIEZO_LABEL, IDC_PIEZO, IDC_HU_LABEL, IDC_HU_MODE, IDC_HU, IDC_GRID, IDC_STAGED, IDC_ADD_STAGE,
                    IDC_DELETE_STAGE},
                   false);
}

void CHydraulicPropertiesDialog::DoDataExchange(plat::DataExchange* pDX) {
    plat::DDX_Check(pDX, IDC_USE_GRID, m_use_grid);
    plat::DDX_Check(pDX, IDC_STAGED, m_staged);
    DDX_DoubleInRange(pDX, IDC_HU, m_hu, kHuRange);
    DDX_DoubleInRange(pDX, IDC_RU, m_ru, kRuRange);
    // Hidden as a rule; a value out of range is shown to be mended (LoadMaterial).
    DDX_DoubleInRange(pDX, IDC_POROSITY, m_porosity, nullptr);
}

void CHydraulicPropertiesDialog::EnableHuOrRu(bool line_chosen) {
    EnableControls(this, {IDC_RU_LABEL, IDC_RU}, !line_chosen);
    EnableControls(this, {IDC_HU_LABEL, IDC_HU_MODE}, line_chosen);
    GetDlgItem(IDC_HU)->EnableWindow(line_chosen && GetDlgItem(IDC_HU_MODE)->GetCurSel() == kHuCustom);
}

void CHydraulicPropertiesDialog::LoadMaterial(int index) {
    if (index < 0 || index >= int(m_materials.size())) return;
    const CMaterialProperties& record = m_materials[std::size_t(index)];
    m_use_grid = record.use_grid_values ? 1 : 0;
    m_staged = record.staged_piezo ? 1 : 0;
    m_hu = record.hu;
    m_ru = record.ru;
    m_porosity = record.porosity;
    GetDlgItem(IDC_HU_MODE)->SetCurSel(record.hu_type == 0 ? 0 : 1);
    UpdateData(false);
    // A porosity the user could not see would be refused with no way to mend it.
    ShowControls(this, {IDC_POROSITY_LABEL, IDC_POROSITY}, !in_unit_range(record.porosity));

    if (!piezo_method()) EnableControls(this, {IDC_RU_LABEL, IDC_RU}, !m_use_grid);
    plat::DlgItem* piezo = GetDlgItem(IDC_PIEZO);
    if (ComboSelectByData(piezo, record.GetStagePiezoNumber(0)) < 0) piezo->SetCurSel(-1);
    EnableControls(this, {IDC_PIEZO_LABEL, IDC_PIEZO}, piezo_method() && !m_staged);
    if (piezo_method()) EnableHuOrRu(record.GetStagePiezoNumber(0) != 0 || m_staged);

    GetDlgItem(IDC_GRID)->EnableWindow(grid_enabled());
    FillPiezoGrid(record);
    UpdateStageButtons();
    if (grid_.item()) grid_.item()->Invalidate();
}

void CHydraulicPropertiesDialog::FormatRow(int row) {
    for (int c = 0; c < 2; ++c) grid_.SetItemFormat(row, c, kCellFormat);
    const bool fixed = row == 1;
    grid_.SetItemState(row, kStageCol, fixed ? plat::GVIS_READONLY : 0);
    grid_.SetItemFgColour(row, kStageCol, fixed ? kFixedStageText : plat::CLR_DEFAULT);
    if (staging_on()) grid_.SetCellOptions(row, kPiezoCol, line_items_, true);
}

void CHydraulicPropertiesDialog::FillPiezoGrid(const CMaterialProperties& record) {
    grid_.EndCellEdit();
    grid_.SetRowCount(1);
    std::vector<std::pair<int, int>> rows;  // stage, line
    rows.emplace_back(1, record.GetStagePiezoNumber(0));
    if (staging_on())
        for (int s = 2; s <= stage_count_; ++s) {
            const int line = record.GetStagePiezoNumber(s - 1);
            if (line != record.GetStagePiezoNumber(s - 2)) rows.emplace_back(s, line);
        }
    grid_.SetRowCount(1 + int(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int row = int(i) + 1;
        grid_.SetItemText(row, kStageCol, staging_on() ? plat::format_c("%d", rows[i].first) : std::string("All"));
        grid_.SetItemText(row, kPiezoCol, line_text(rows[i].second));
        FormatRow(row);
    }
    grid_.SetFocusCell(-1, -1);
    grid_.ClearSelection();
    FitColumns();
}

void CHydraulicPropertiesDialog::FitColumns() {
    grid_.AutoSizeColumns();
    // The columns share what the grid's width leaves.
    const int spare = grid_.cells_rect().width() - grid_.GetColumnWidth(0) - grid_.GetColumnWidth(1);
    if (spare > 0) {
        grid_.SetColumnWidth(0, grid_.GetColumnWidth(0) + spare / 2);
        grid_.SetColumnWidth(1, grid_.GetColumnWidth(1) + spare - spare / 2);
    }
    if (grid_.item()) grid_.item()->Invalidate();
}

void CHydraulicPropertiesDialog::UpdateStageButtons() {
    const bool enabled = GetDlgItem(IDC_GRID)->IsWindowEnabled();
    const int rows = grid_.GetRowCount() - 1;
    const bool chosen = grid_.GetSelectedRange().valid() || grid_.IsValid(grid_.GetFocusCell());
    GetDlgItem(IDC_ADD_STAGE)->EnableWindow(enabled && rows < stage_count_);
    GetDlgItem(IDC_DELETE_STAGE)->EnableWindow(enabled && rows >= 2 && chosen);
}

void CHydraulicPropertiesDialog::OnAddStage() {
    grid_.EndCellEdit();
    const int row = grid_.GetRowCount();
    int stage = 1;
    std::string line = kNone;
    if (row > 1) {
        int previous = 0;
        ParseWholeNumber(grid_.GetItemText(row - 1, kStageCol), previous);
        stage = previous + 1;
        line = grid_.GetItemText(row - 1, kPiezoCol);
    }
    grid_.InsertRows(row, 1);
    grid_.SetItemText(row, kStageCol, plat::format_c("%d", stage));
    grid_.SetItemText(row, kPiezoCol, line);
    FormatRow(row);
    grid_.SetSelectedRange(row, 0, row, 1);
    grid_.SetFocusCell(row, kStageCol);
    grid_.EnsureVisible(row, kStageCol);
    FitColumns();
    UpdateStageButtons();
}

void CHydraulicPropertiesDialog::OnDeleteStage() {
    grid_.EndCellEdit();
    if (grid_.GetRowCount() - 1 < 2) return;
    const plat::CellRange range = grid_.GetSelectedRange();
    int first = 0, last = 0;
    if (range.valid()) {
        first = range.min_row;
        last = range.max_row;
    } else if (grid_.IsValid(grid_.GetFocusCell())) {
        first = last = grid_.GetFocusCell().row;
    } else {
        return;
    }
    // The first row stands for stage 1 and stays.
    first = std::max(first, 2);
    last = std::min(last, grid_.GetRowCount() - 1);
    if (first > last) return;
    grid_.DeleteRows(first, last);
    // The drop-down lists belong to rows, not to the places the rows left.
    for (int r = 1; r < grid_.GetRowCount(); ++r) FormatRow(r);
    const int select = std::min(first, grid_.GetRowCount() - 1);
    grid_.SetSelectedRange(select, 0, select, 1);
    grid_.SetFocusCell(select, kStageCol);
    grid_.EnsureVisible(select, kStageCol);
    FitColumns();
    UpdateStageButtons();
}

bool CHydraulicPropertiesDialog::Validate() {
    grid_.EndCellEdit();
    if (!UpdateData(true)) return false;
    const auto refuse = [this](int id, const char* message) {
        plat::message_box(message, std::string(), plat::MB_OK | plat::MB_ICONWARNING);
        if (plat::DlgItem* edit = GetDlgItem(id)) {
            edit->SetFocus();
            edit->SetSel(0, -1);
        }
        return false;
    };
    const plat::DlgItem* hu = GetDlgItem(IDC_HU);
    if (hu->IsWindowEnabled() && !in_unit_range(m_hu)) return refuse(IDC_HU, kHuMessage);
    if (!in_unit_range(m_porosity)) {
        ShowControls(this, {IDC_POROSITY_LABEL, IDC_POROSITY}, true);
        return refuse(IDC_POROSITY, kPorosityMessage);
    }
    // The grid counts where the user can mend it: a disabled grid is kept.
    if (!grid_enabled()) return true;
    std::set<int> seen;
    for (int r = 1; r < grid_.GetRowCount(); ++r) {
        int stage = 1;
        if (r > 1 && !ParseWholeNumber(grid_.GetItemText(r, kStageCol), stage)) stage = 0;
        if (stage < 1 || stage > stage_count_ || !seen.insert(stage).second) {
            grid_.ReportCellError(r, kStageCol, plat::format_c(kStageMessage, r, stage_count_));
            return false;
        }
        if (LineOfText(grid_.GetItemText(r, kPiezoCol)) < 0) {
            grid_.ReportCellError(r, kPiezoCol, kPiezoMessage);
            return false;
        }
    }
    return true;
}

void CHydraulicPropertiesDialog::ReadPiezoGrid(const CComboCellGrid& grid, CMaterialProperties& record) {
    const auto line_of = [&grid](int row) {
        int number = 0;
        return ParseWholeNumber(grid.GetItemText(row, kPiezoCol), number) ? number : 0;
    };
    // The line named for each stage index; -1 where no row names it.
    std::array<int, kStageSlotCount> named;
    named.fill(-1);
    for (int r = 2; r < grid.GetRowCount(); ++r) {
        int stage = 0;
        if (ParseWholeNumber(grid.GetItemText(r, kStageCol), stage) && stage >= 2 && stage <= int(kStageSlotCount))
            named[std::size_t(stage - 1)] = line_of(r);
    }
    int running = grid.GetRowCount() > 1 ? line_of(1) : 0;
    record.SetStagePiezoNumber(0, running);
    for (int i = 1; i < int(kStageSlotCount); ++i) {
        if (named[std::size_t(i)] >= 0) running = named[std::size_t(i)];
        record.SetStagePiezoNumber(i, running);
    }
}

void CHydraulicPropertiesDialog::StoreMaterial(int index) {
    if (index < 0 || index >= int(m_materials.size())) return;
    CMaterialProperties& record = m_materials[std::size_t(index)];
    record.use_grid_values = m_use_grid ? 1 : 0;
    record.staged_piezo = m_staged ? 1 : 0;
    record.hu = m_hu;
    record.ru = m_ru;
    record.hu_type = GetDlgItem(IDC_HU_MODE)->GetCurSel() == kHuCustom ? 0 : 1;
    record.porosity = m_porosity;
    if (!piezo_method()) return;
    if (!m_staged) {
        const long line = ComboGetSelData(GetDlgItem(IDC_PIEZO));
        record.SetStagePiezoNumber(0, line > 0 ? int(line) : 0);
        return;
    }
    ReadPiezoGrid(grid_, record);
}

void CHydraulicPropertiesDialog::OnStagedClicked() {
    const bool on = staging_on();
    if (current_ >= 0 && current_ < int(m_materials.size())) m_materials[std::size_t(current_)].staged_piezo = on;
    if (!piezo_method()) return;
    GetDlgItem(IDC_GRID)->EnableWindow(on);
    EnableControls(this, {IDC_PIEZO_LABEL, IDC_PIEZO}, !on);
    EnableHuOrRu(on || ComboGetSelData(GetDlgItem(IDC_PIEZO)) > 0);
    // The rows start from the stored lines while stage 1 keeps the line the
    // list shows, else from that line for every stage.
    CMaterialProperties shown = current_ >= 0 && current_ < int(m_materials.size())
                                    ? m_materials[std::size_t(current_)]
                                    : CMaterialProperties();
    const int line = int(std::max(0L, ComboGetSelData(GetDlgItem(IDC_PIEZO))));
    if (shown.GetStagePiezoNumber(0) != line)
        for (int i = 0; i < int(kStageSlotCount); ++i) shown.SetStagePiezoNumber(i, line);
    FillPiezoGrid(shown);
    UpdateStageButtons();
}

void CHydraulicPropertiesDialog::BuildTabs() {
    BuildPropertyTabs(GetDlgItem(IDC_TABS), swatches_, PropertyEntries(m_materials), m_used,
                      IsDlgButtonChecked(IDC_USED_ONLY) == plat::BST_CHECKED, current_);
}

void CHydraulicPropertiesDialog::SelectTabOf(int index) { SelectPropertyTab(GetDlgItem(IDC_TABS), index, current_); }

bool CHydraulicPropertiesDialog::OnNotify(plat::NotifyMessage& message, long& result) {
    if (message.id_from == IDC_GRID) {
        UpdateStageButtons();
        return CTipsDialog::OnNotify(message, result);
    }
    if (message.id_from != IDC_TABS) return CTipsDialog::OnNotify(message, result);
    const auto leave = [this] {
        GetDlgItem(IDC_TABS)->SetFocus();
        return StoreShown();
    };
    return ChangePropertyTab(message, result, GetDlgItem(IDC_TABS), current_, leave,
                             [this] { LoadMaterial(current_); });
}

bool CHydraulicPropertiesDialog::OnCommand(int id, int code) {
    if (code == plat::CBN_SELCHANGE) {
        if (id == IDC_PIEZO && piezo_method()) {
            EnableHuOrRu(ComboGetSelData(GetDlgItem(IDC_PIEZO)) > 0);
            return true;
        }
        if (id == IDC_HU_MODE) {
            GetDlgItem(IDC_HU)->EnableWindow(GetDlgItem(IDC_HU_MODE)->GetCurSel() == kHuCustom);
            return true;
        }
        return CTipsDialog::OnCommand(id, code);
    }
    if (code != plat::BN_CLICKED) return CTipsDialog::OnCommand(id, code);
    switch (id) {
        case IDC_USE_GRID:
            if (!piezo_method()) EnableControls(this, {IDC_RU_LABEL, IDC_RU}, !IsDlgButtonChecked(IDC_USE_GRID));
            return true;
        case IDC_STAGED: OnStagedClicked(); return true;
        case IDC_ADD_STAGE: OnAddStage(); return true;
        case IDC_DELETE_STAGE: OnDeleteStage(); return true;
        case IDC_USED_ONLY: OnUsedOnly(); return true;
        case IDC_COPY_TO: OnCopyTo(); return true;
        default: return CTipsDialog::OnCommand(id, code);
    }
}

bool CHydraulicPropertiesDialog::StoreShown() {
    if (!Validate()) return false;
    StoreMaterial(current_);
    return true;
}

void CHydraulicPropertiesDialog::OnUsedOnly() {
    ToggleUsedOnly(*this, IDC_USED_ONLY, m_used, current_, [this] { return StoreShown(); }, [this] {
        BuildTabs();
        LoadMaterial(current_);
    });
}

void CHydraulicPropertiesDialog::OnCopyTo() {
    if (m_materials.empty() || !StoreShown()) return;
    CopyMaterialTo(this, m_materials, current_, true);
}

void CHydraulicPropertiesDialog::OnOK() {
    if (!StoreShown()) return;
    EndDialog(plat::IDOK);
}

bool RunHydraulicPropertiesDialog(CPropertyDialogs::DefineHydraulic& request, plat::Wnd* parent) {
    const CProjectSettings* settings = request.document ? request.document->GetSettings() : nullptr;
    if (!settings) return false;
    CHydraulicPropertiesDialog dialog(settings->groundwater(), settings->analysis().GetStageCount(),
                                      request.last_index, parent);
    dialog.m_materials = request.materials.records;
    dialog.m_used = request.materials.used;
    if (dialog.DoModal() != plat::IDOK) return false;
    request.materials.records = std::move(dialog.m_materials);
    request.last_index = dialog.GetCurrentIndex();
    return true;
}
