#include "ui/properties/staged_factors_dialog.h"

#include "framework/cad/controls/dialog_utils.h"
#include "framework/cad/controls/grid_cells.h"
#include "framework/core/formatting.h"
#include "plat/message_box.h"
#include "plat/text.h"
#include "plat/toolkit.h"

namespace {
constexpr unsigned kCellFormat = plat::GF_CENTER | plat::GF_VCENTER | plat::GF_SINGLELINE;
constexpr unsigned kHeaderFormat = plat::GF_CENTER | plat::GF_WORDBREAK;
}  // namespace

std::string FactorText(double factor) { return FormatRoundTrip(factor, kShownDigits); }

bool CStagedFactorsDialog::ParseStage(const std::string& text, int& value) { return ParseWholeNumber(text, value); }

CStagedFactorsDialog::CStagedFactorsDialog(plat::DialogTemplate tmpl, plat::Wnd* parent)
    : CTipsDialog(std::move(tmpl), parent) {}

plat::DialogTemplate CStagedFactorsDialog::make_template(int id, const std::string& caption) {
    using plat::ControlKind;
    plat::DialogTemplate t;
    t.id = id;
    t.caption = caption;
    // The template's size is the smallest the user can make it.
    t.size = {400, 222};
    t.style |= plat::DS_CONTEXTHELP | plat::WS_THICKFRAME;
    plat::ControlTemplate& grid = t.add(ControlKind::custom, IDC_GRID, "Stage Factors Grid Control", 7, 7, 232, 176,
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

bool CStagedFactorsDialog::OnInitDialog() {
    CTipsDialog::OnInitDialog();
    SubclassDialogButtons(buttons_, this, -1);
    grid_.SubclassDlgItem(IDC_GRID, this);
    grid_.SetWindowText(std::string());
    summary_.SubclassDlgItem(IDC_SUMMARY, this);
    FillGrid();
    summary_width_ = GetDlgItem(IDC_SUMMARY)->rect().width();
    FitToGrid();
    RefreshButtons();
    RefreshSummary();
    return true;
}

void CStagedFactorsDialog::FillGrid() {
    const std::vector<std::string> titles = ColumnTitles();
    grid_.SetColumnCount(int(titles.size()));
    grid_.SetRowCount(1);
    grid_.SetRowCount(1 + int(WorkingRowCount()));
    grid_.SetFixedRowCount(1);
    grid_.SetFixedColumnCount(0);
    for (int c = 0; c < int(titles.size()); ++c) {
        grid_.SetItemText(0, c, titles[std::size_t(c)]);
        grid_.SetItemFormat(0, c, kHeaderFormat);
        grid_.SetColumnSample(c, ColumnSample(c));
    }
    for (std::size_t i = 0; i < WorkingRowCount(); ++i) {
        const int r = int(i) + 1;
        grid_.SetItemText(r, 0, plat::format_c("%d", stages_[i]));
        for (int c = 1; c < int(titles.size()); ++c) grid_.SetItemText(r, c, CellText(i, c));
    }
    FormatRows();
    grid_.AutoSizeColumns();
    grid_.AutoSizeRow(0);
    grid_.SetFocusCell(grid_.GetRowCount() > 1 ? 1 : -1, 0);
}

void CStagedFactorsDialog::FormatRow(int row) {
    for (int c = 0; c < grid_.GetColumnCount(); ++c) {
        grid_.SetItemFormat(row, c, kCellFormat);
        grid_.SetItemBkColour(row, c, c == 0 ? kStageShade : plat::CLR_DEFAULT);
    }
}

void CStagedFactorsDialog::FormatRows() {
    for (int r = 1; r < grid_.GetRowCount(); ++r) FormatRow(r);
}

void CStagedFactorsDialog::MatchRowsToGrid() {
    ResizeWorkingRows(std::size_t(std::max(0, grid_.GetRowCount() - 1)));
}

StageGridStop CStagedFactorsDialog::ReadStage(int row, std::set<int>& seen, int& stage) const {
    StageGridStop stop;
    if (!ParseStage(grid_.GetItemText(row, 0), stage) || stage < 1 || stage > stage_count_)
        return {false, row, 0,
                plat::format_c("Please enter a valid stage number\nin the range [1,%d] in row %d", stage_count_, row)};
    if (!seen.insert(stage).second)
        return {false, row, 0, "Identical stage numbers in two rows.\nFactors for this stage were already defined above."};
    return stop;
}

StageGridStop CStagedFactorsDialog::ReadFactor(int row, int col, double& factor) const {
    const std::string& text = grid_.GetItemText(row, col);
    // A cell left as shown keeps the factor exactly.
    if (text == FactorText(factor)) return {};
    double value = 0;
    if (!ParseDouble(text, value)) return {false, row, col, "Please, enter a numerical value", true};
    if (value < 0) return {false, row, col, "Factor values cannot be negative."};
    factor = value;
    return {};
}

void CStagedFactorsDialog::ReportStop(const StageGridStop& stop) {
    if (stop.row < 0) {
        plat::message_box(stop.message, std::string(), plat::MB_OK | plat::MB_ICONWARNING);
    } else if (stop.not_a_number) {
        double unused = 0;
        GridValidateNumericCell(grid_, stop.row, stop.col, unused, true);
    } else {
        grid_.ReportCellError(stop.row, stop.col, stop.message);
    }
}

void CStagedFactorsDialog::RefreshButtons() {
    const int rows = grid_.GetRowCount() - 1;
    int last_stage = 0;
    if (rows > 0) ParseStage(grid_.GetItemText(rows, 0), last_stage);
    if (plat::DlgItem* add = GetDlgItem(IDC_ADD)) add->EnableWindow(rows <= 0 || last_stage < stage_count_);
    const bool chosen = grid_.GetSelectedRange().valid() || grid_.IsValid(grid_.GetFocusCell());
    if (plat::DlgItem* remove = GetDlgItem(IDC_DELETE)) remove->EnableWindow(rows > 0 && chosen);
}

void CStagedFactorsDialog::OnAddStage() {
    grid_.EndCellEdit();
    const int before = grid_.GetRowCount() - 1;
    AppendWorkingRow();
    grid_.InsertRows(grid_.GetRowCount(), 1);
    const int row = grid_.GetRowCount() - 1;
    if (before == 0) {
        for (int c = 0; c < grid_.GetColumnCount(); ++c) grid_.SetItemText(row, c, "1");
    } else {
        int previous = 0;
        ParseStage(grid_.GetItemText(row - 1, 0), previous);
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

void CStagedFactorsDialog::OnDeleteStage() {
    grid_.EndCellEdit();
    int first = 0, last = 0;
    if (!grid_.ChosenRows(first, last)) return;
    grid_.DeleteRows(first, last);
    EraseWorkingRows(std::size_t(first - 1), std::size_t(last));
    MatchRowsToGrid();
    grid_.ChooseRowAfterDelete(first);
    FormatRows();
    grid_.AutoSizeColumns();
    RefreshButtons();
    RefreshSummary();
}

bool CStagedFactorsDialog::OnCommand(int id, int code) {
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

bool CStagedFactorsDialog::OnNotify(plat::NotifyMessage& message, long& result) {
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

void CStagedFactorsDialog::Layout(plat::Size client) {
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

void CStagedFactorsDialog::on_size(plat::Size client) {
    Layout(client);
    grid_.AutoSizeColumns();
}

void CStagedFactorsDialog::FitToGrid() {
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
