#include "ui/properties/staged_joint_dialog.h"

#include <algorithm>
#include <set>

#include "framework/cad/controls/dialog_utils.h"
#include "framework/cad/controls/grid_cells.h"
#include "framework/core/info_document.h"
#include "model/objects/settings/property_describer.h"
#include "plat/message_box.h"
#include "plat/text.h"
#include "plat/toolkit.h"

namespace {

using F = CJointStageFactors;

constexpr unsigned kCellFormat = plat::GF_CENTER | plat::GF_VCENTER | plat::GF_SINGLELINE;
constexpr unsigned kHeaderFormat = plat::GF_CENTER | plat::GF_WORDBREAK;

}  // namespace

std::string FactorText(double factor) { return plat::format_double("%.15g", factor); }

CStagedJointDialog::CStagedJointDialog(const GKT_Units& units, const CProjectSettings& settings, int slip_start,
                                       plat::Wnd* parent)
    : CTipsDialog(make_template(), parent),
      units_(units),
      settings_(settings),
      describer_(&CPropertyDescriber::Of(nullptr)),
      slip_start_(slip_start) {}

plat::DialogTemplate CStagedJointDialog::make_template() {
    using plat::ControlKind;
    plat::DialogTemplate t;
    t.id = IDD;
    t.caption = "Staged Joint Properties";
    // The template's size is the smallest the user can make it.
    t.size = {400, 222};
    t.style |= plat::DS_CONTEXTHELP | plat::WS_THICKFRAME;
    plat::ControlTemplate& grid =
        t.add(ControlKind::custom, IDC_GRID, "Stage Factors Grid Control", 7, 7, 232, 176,
              plat::WS_TABSTOP | plat::WS_BORDER);
    grid.class_name = "MFCGridCtrl";
    grid.anchor = plat::ANCHOR_ALL;
    t.add(ControlKind::push_button, IDC_ADD, "&Add Stage", 7, 187, 60, 14, plat::WS_TABSTOP).anchor =
        plat::ANCHOR_LEFT | plat::ANCHOR_BOTTOM;
    t.add(ControlKind::push_button, IDC_DELETE, "&Delete Stage", 71, 187, 60, 14, plat::WS_TABSTOP).anchor =
        plat::ANCHOR_LEFT | plat::ANCHOR_BOTTOM;
    t.add(ControlKind::static_text, IDC_SUMMARY_LABEL, "Summary of Properties", 246, 7, 147, 8);
    plat::ControlTemplate& summary =
        t.add(ControlKind::custom, IDC_SUMMARY, "", 246, 18, 147, 165, plat::WS_TABSTOP | plat::WS_BORDER);
    summary.class_name = "RichEdit20A";
    summary.anchor = plat::ANCHOR_ALL;
    t.add(ControlKind::default_push_button, plat::IDOK, "OK", 289, 203, 50, 14, plat::WS_TABSTOP).anchor =
        plat::ANCHOR_RIGHT | plat::ANCHOR_BOTTOM;
    t.add(ControlKind::push_button, plat::IDCANCEL, "Cancel", 343, 203, 50, 14, plat::WS_TABSTOP).anchor =
        plat::ANCHOR_RIGHT | plat::ANCHOR_BOTTOM;
    return t;
}

void CStagedJointDialog::SetDescriber(const CPropertyDescriber* describer) {
    describer_ = describer ? describer : &CPropertyDescriber::Of(nullptr);
}

void CStagedJointDialog::SetRecord(CJointProperties* record) {
    record_ = record;
    rows_.clear();
    stages_.clear();
    if (!record) return;
    for (int k = 0; k < kStageSlotCount; ++k)
        if (record->stage_factors[std::size_t(k)].defined) {
            rows_.push_back(record->stage_factors[std::size_t(k)]);
            stages_.push_back(k + 1);
        }
    if (rows_.empty()) {
        CJointStageFactors first;
        first.defined = 1;
        rows_.push_back(first);
        stages_.push_back(1);
    }
}

std::vector<int> CStagedJointDialog::ColumnFactors(int criterion, bool additional_pressure) {
    std::vector<int> columns = {F::kNormalStiffness, F::kShearStiffness};
    switch (criterion) {
        case CJointProperties::kMohrCoulomb: columns.insert(columns.end(), {F::kTensileStrength, F::kCohesion, F::kFriction}); break;
        case CJointProperties::kBartonBandis: columns.insert(columns.end(), {F::kJCS, F::kJRC, F::kResidualFriction}); break;
        case CJointProperties::kGeosyntheticHyperbolic:
            columns.insert(columns.end(), {F::kGeoTensileStrength, F::kGeoPeakAdhesion, F::kGeoPeakFriction,
                                           F::kGeoResidualAdhesion, F::kGeoResidualFriction});
            break;
        case CJointProperties::kDuncanHyperbolic:
            columns.insert(columns.end(), {F::kDuncanTensileStrength, F::kDuncanCohesion, F::kDuncanFriction,
                                           F::kDuncanAtmosphericPressure, F::kDuncanFailureRatio, F::kDuncanExponent});
            break;
        default: break;
    }
    if (additional_pressure) columns.push_back(F::kAdditionalPressure);
    return columns;
}

std::vector<std::string> CStagedJointDialog::ColumnTitles(int criterion, bool additional_pressure) {
    std::vector<std::string> titles = {"Stage", "Normal\nStiffness", "Shear\nStiffness"};
    switch (criterion) {
        case CJointProperties::kMohrCoulomb: titles.insert(titles.end(), {"Tensile\nStrength", "Cohesion", "Friction\nAngle"}); break;
        case CJointProperties::kBartonBandis: titles.insert(titles.end(), {"JCS", "JRC", "Friction\nAngle"}); break;
        case CJointProperties::kGeosyntheticHyperbolic:
            titles.insert(titles.end(), {"Tensile\nStrength", "Peak\nAdhesion", "Peak Friction\nAngle",
                                         "Residual\nAdhesion", "Res. Friction\nAngle"});
            break;
        case CJointProperties::kDuncanHyperbolic:
            titles.insert(titles.end(), {"Tensile\nStrength", "Cohesion", "Friction\nAngle", "Atmospheric\nPressure",
                                         "Failure\nRatio", "Exponent\nNumber"});
            break;
        default: break;
    }
    if (additional_pressure) titles.push_back("Additional\nPressure");
    return titles;
}

bool CStagedJointDialog::OnInitDialog() {
    CTipsDialog::OnInitDialog();
    SubclassDialogButtons(buttons_, this, -1);
    grid_.SubclassDlgItem(IDC_GRID, this);
    grid_.SetWindowText(std::string());
    summary_.SubclassDlgItem(IDC_SUMMARY, this);
    columns_ = ColumnFactors(criterion_, additional_pressure_);
    FillGrid();
    summary_width_ = GetDlgItem(IDC_SUMMARY)->rect().width();
    FitToGrid();
    RefreshButtons();
    RefreshSummary();
    return true;
}

void CStagedJointDialog::FillGrid() {
    const std::vector<std::string> titles = ColumnTitles(criterion_, additional_pressure_);
    grid_.SetColumnCount(int(titles.size()));
    grid_.SetRowCount(1);
    grid_.SetRowCount(1 + int(rows_.size()));
    grid_.SetFixedRowCount(1);
    grid_.SetFixedColumnCount(0);
    for (int c = 0; c < int(titles.size()); ++c) {
        grid_.SetItemText(0, c, titles[std::size_t(c)]);
        grid_.SetItemFormat(0, c, kHeaderFormat);
    }
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const int r = int(i) + 1;
        grid_.SetItemText(r, 0, plat::format_c("%d", stages_[i]));
        for (std::size_t c = 0; c < columns_.size(); ++c)
            grid_.SetItemText(r, int(c) + 1, FactorText(rows_[i].factors[std::size_t(columns_[c])]));
    }
    FormatRows();
    grid_.AutoSizeColumns();
    grid_.AutoSizeRow(0);
    grid_.SetFocusCell(grid_.GetRowCount() > 1 ? 1 : -1, 0);
}

void CStagedJointDialog::FormatRow(int row) {
    for (int c = 0; c < grid_.GetColumnCount(); ++c) {
        grid_.SetItemFormat(row, c, kCellFormat);
        grid_.SetItemBkColour(row, c, c == 0 ? kStageShade : plat::CLR_DEFAULT);
    }
}

void CStagedJointDialog::FormatRows() {
    for (int r = 1; r < grid_.GetRowCount(); ++r) FormatRow(r);
}

void CStagedJointDialog::MatchRowsToGrid() {
    const std::size_t count = std::size_t(std::max(0, grid_.GetRowCount() - 1));
    rows_.resize(count);
    stages_.resize(count, 0);
}

StageGridStop CStagedJointDialog::ReadGrid(std::vector<CJointStageFactors>& entries, std::vector<int>& stages) const {
    entries.clear();
    stages.clear();
    std::set<int> seen;
    StageGridStop stop;
    const auto fail = [&](int row, int col, std::string message, bool not_a_number = false) {
        stop = {false, row, col, std::move(message), not_a_number};
        return stop;
    };
    for (int r = 1; r < grid_.GetRowCount(); ++r) {
        int stage = 0;
        if (!ParseWholeNumber(grid_.GetItemText(r, 0), stage) || stage < 1 || stage > stage_count_)
            return fail(r, 0, plat::format_c("Please enter a valid stage number\nin the range [1,%d] in row %d",
                                             stage_count_, r));
        if (!seen.insert(stage).second)
            return fail(r, 0, "Identical stage numbers in two rows.\nFactors for this stage were already defined above.");
        CJointStageFactors entry = std::size_t(r - 1) < rows_.size() ? rows_[std::size_t(r - 1)] : CJointStageFactors();
        for (std::size_t c = 0; c < columns_.size(); ++c) {
            const int col = int(c) + 1;
            double& factor = entry.factors[std::size_t(columns_[c])];
            const std::string& text = grid_.GetItemText(r, col);
            // A cell left as shown keeps the factor exactly.
            if (text == FactorText(factor)) continue;
            double value = 0;
            if (!ParseDouble(text, value)) return fail(r, col, "Please, enter a numerical value", true);
            if (value < 0) return fail(r, col, "Factor values cannot be negative.");
            factor = value;
        }
        entries.push_back(entry);
        stages.push_back(stage);
    }
    if (entries.empty()) return fail(-1, -1, "Factors must be defined for at least for one stage.");
    return stop;
}

bool CStagedJointDialog::ApplyTo(CJointProperties& record, StageGridStop* stop) const {
    std::vector<CJointStageFactors> entries;
    std::vector<int> stages;
    const StageGridStop read = ReadGrid(entries, stages);
    if (stop) *stop = read;
    if (!read.ok) return false;
    for (CJointStageFactors& entry : record.stage_factors) entry.defined = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        CJointStageFactors& target = record.stage_factors[std::size_t(stages[i] - 1)];
        target = entries[i];
        target.defined = 1;
    }
    return true;
}

void CStagedJointDialog::OnOK() {
    grid_.EndCellEdit();
    if (!record_) return;
    CJointProperties edited = *record_;
    StageGridStop stop;
    if (!ApplyTo(edited, &stop)) {
        if (stop.row < 0) {
            plat::message_box(stop.message, std::string(), plat::MB_OK | plat::MB_ICONWARNING);
        } else if (stop.not_a_number) {
            double unused = 0;
            GridValidateNumericCell(grid_, stop.row, stop.col, unused, true);
        } else {
            grid_.ReportCellError(stop.row, stop.col, stop.message);
        }
        return;
    }
    record_->stage_factors = edited.stage_factors;
    EndDialog(plat::IDOK);
}

void CStagedJointDialog::RefreshSummary() {
    if (!record_ || !summary_.item()) return;
    CJointProperties shown = *record_;
    StageGridStop stop;
    if (!ApplyTo(shown, &stop)) {
        summary_.SetContent(PropertySummaryRtf(record_->GetName(), stop.message));
        return;
    }
    for (int i = 0; i < kStageSlotCount; ++i) shown.stage_factors[std::size_t(i)].slip_allowed = i >= slip_start_ - 1;
    GKT_InfoSection lines(0);
    describer_->WriteJointStageChanges(lines, settings_, shown, units_);
    summary_.SetContent(PropertySummaryRtf(record_->GetName(), lines));
}

void CStagedJointDialog::RefreshButtons() {
    const int rows = grid_.GetRowCount() - 1;
    int last_stage = 0;
    if (rows > 0) ParseWholeNumber(grid_.GetItemText(rows, 0), last_stage);
    if (plat::DlgItem* add = GetDlgItem(IDC_ADD)) add->EnableWindow(rows <= 0 || last_stage < stage_count_);
    const bool chosen = grid_.GetSelectedRange().valid() || grid_.IsValid(grid_.GetFocusCell());
    if (plat::DlgItem* remove = GetDlgItem(IDC_DELETE)) remove->EnableWindow(rows > 0 && chosen);
}

void CStagedJointDialog::OnAddStage() {
    grid_.EndCellEdit();
    const int before = grid_.GetRowCount() - 1;
    rows_.push_back(CJointStageFactors());
    stages_.push_back(0);
    grid_.InsertRows(grid_.GetRowCount(), 1);
    const int row = grid_.GetRowCount() - 1;
    if (before == 0) {
        for (int c = 0; c < grid_.GetColumnCount(); ++c) grid_.SetItemText(row, c, "1");
    } else {
        int previous = 0;
        ParseWholeNumber(grid_.GetItemText(row - 1, 0), previous);
        grid_.SetItemText(row, 0, plat::format_c("%d", previous + 1));
        for (int c = 1; c < grid_.GetColumnCount(); ++c) grid_.SetItemText(row, c, grid_.GetItemText(row - 1, c));
        grid_.SetRowHeight(row, grid_.GetRowHeight(row - 1) == grid_.GetRowHeight() ? 0 : grid_.GetRowHeight(row - 1));
    }
    FormatRows();
    grid_.SetSelectedRange(row, 0, row, grid_.GetColumnCount() - 1);
    grid_.SetFocusCell(row, 0);
    grid_.EnsureVisible(row, 0);
    grid_.AutoSizeColumns();
    if (grid_.item()) grid_.item()->SetFocus();
    RefreshButtons();
    RefreshSummary();
}

void CStagedJointDialog::OnDeleteStage() {
    grid_.EndCellEdit();
    int first = 0, last = 0;
    if (!grid_.ChosenRows(first, last)) return;
    grid_.DeleteRows(first, last);
    rows_.erase(rows_.begin() + (first - 1), rows_.begin() + std::min<std::ptrdiff_t>(last, std::ptrdiff_t(rows_.size())));
    stages_.erase(stages_.begin() + (first - 1),
                  stages_.begin() + std::min<std::ptrdiff_t>(last, std::ptrdiff_t(stages_.size())));
    MatchRowsToGrid();
    grid_.ChooseRowAfterDelete(first);
    FormatRows();
    grid_.AutoSizeColumns();
    RefreshButtons();
    RefreshSummary();
}

bool CStagedJointDialog::OnCommand(int id, int code) {
    if (code == plat::BN_CLICKED && id == IDC_ADD) {
        OnAddStage();
        return true;
    }
    if (code == plat::BN_CLICKED && id == IDC_DELETE) {
        OnDeleteStage();
        return true;
    }
    return CTipsDialog::OnCommand(id, code);
}

bool CStagedJointDialog::OnNotify(plat::NotifyMessage& message, long& result) {
    if (message.id_from != IDC_GRID) return CTipsDialog::OnNotify(message, result);
    if (message.code == plat::GVN_CONTENTSCHANGED) {
        MatchRowsToGrid();
        FormatRows();
        const plat::CellId focus = grid_.GetFocusCell();
        grid_.AutoSizeColumns();
        grid_.SetFocusCell(focus.row, focus.col);
    }
    RefreshButtons();
    RefreshSummary();
    return true;
}

void CStagedJointDialog::Layout(plat::Size client) {
    plat::DlgItem* grid = GetDlgItem(IDC_GRID);
    plat::DlgItem* label = GetDlgItem(IDC_SUMMARY_LABEL);
    plat::DlgItem* summary = GetDlgItem(IDC_SUMMARY);
    plat::DlgItem* add = GetDlgItem(IDC_ADD);
    if (!grid || !label || !summary || !add) return;
    const int margin = grid->rect().left;
    const int gap = summary->rect().left - grid->rect().right;
    const int bottom = add->rect().top - margin / 2;
    // The summary keeps its first width at least and takes two fifths of more.
    const int room = std::max(0, client.cx - 2 * margin - gap);
    const int summary_width = std::max(summary_width_, room * 2 / 5);
    const int grid_width = std::max(1, room - summary_width);
    grid->MoveWindow({margin, grid->rect().top, margin + grid_width, bottom});
    const int left = margin + grid_width + gap;
    label->MoveWindow({left, label->rect().top, client.cx - margin, label->rect().bottom});
    summary->MoveWindow({left, summary->rect().top, client.cx - margin, bottom});
}

void CStagedJointDialog::on_size(plat::Size client) {
    Layout(client);
    grid_.AutoSizeColumns();
}

void CStagedJointDialog::FitToGrid() {
    plat::DlgItem* grid = GetDlgItem(IDC_GRID);
    if (!grid) return;
    int need_width = 2, need_height = 2;
    for (int c = 0; c < grid_.GetColumnCount(); ++c) need_width += grid_.GetColumnWidth(c);
    for (int r = 0; r < grid_.GetRowCount(); ++r) need_height += grid_.GetRowHeight(r);
    // Never beyond the screen, less room for the window's frame and the desktop's panels.
    plat::Size screen{1280, 1024};
    if (plat::Toolkit* kit = plat::toolkit()) screen = kit->screen_size();
    const plat::Size most{std::max(client_size().cx, screen.cx - 80), std::max(client_size().cy, screen.cy - 120)};
    plat::Size client = client_size();
    const int grow_y = std::max(0, need_height - grid->rect().height());
    client.cy = std::min(most.cy, client.cy + grow_y);
    // Scroll-bar room when the rows still do not all show.
    if (grid->rect().height() + (client.cy - client_size().cy) < need_height)
        need_width += plat::GetSystemMetrics(plat::SM_CXVSCROLL);
    // The grid takes three fifths of a wider window once the summary has its first width.
    while (client.cx < most.cx) {
        const int margin = grid->rect().left;
        const int gap = GetDlgItem(IDC_SUMMARY)->rect().left - grid->rect().right;
        const int room = client.cx - 2 * margin - gap;
        if (room - std::max(summary_width_, room * 2 / 5) >= need_width) break;
        client.cx = std::min(most.cx, client.cx + 8);
    }
    if (client == client_size()) return;
    user_resize(client);
    SetClientSize(client);
}
