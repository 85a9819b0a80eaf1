#include "ui/properties/pick_standard_dialogs.h"

#include <cstdlib>
#include <vector>

#include "framework/cad/controls/grid_cells.h"
#include "model/objects/tools/ruler.h"
#include "plat/message_box.h"
#include "plat/text.h"
#include "ui/properties/standard_sections.h"

namespace {

constexpr unsigned kHeaderFormat = plat::GF_CENTER | plat::GF_VCENTER | plat::GF_WORDBREAK;
constexpr unsigned kCellFormat = plat::GF_CENTER | plat::GF_VCENTER | plat::GF_SINGLELINE;

std::string G(double value) { return plat::format_c("%g", value); }

// One header row and the row-number column, a row per record, every data
// cell read-only, sized to the texts and stretched; the first row chosen.
void FillPickGrid(CGridCtrl& grid, const std::vector<std::string>& headers,
                  const std::vector<std::vector<std::string>>& rows) {
    grid.SetWindowText(std::string());
    grid.SetColumnCount(int(headers.size()));
    grid.SetRowCount(int(rows.size()) + 1);
    grid.SetFixedRowCount(1);
    grid.SetFixedColumnCount(1);
    grid.SetCompareFunction(GridCompareNumeric);
    for (int c = 0; c < int(headers.size()); ++c) {
        grid.SetItemText(0, c, headers[std::size_t(c)]);
        grid.SetItemFormat(0, c, kHeaderFormat);
    }
    for (int r = 1; r <= int(rows.size()); ++r) {
        grid.SetItemText(r, 0, plat::format_c("%d", r));
        grid.SetItemFormat(r, 0, kCellFormat);
        const std::vector<std::string>& cells = rows[std::size_t(r - 1)];
        for (int c = 1; c < int(headers.size()); ++c) {
            grid.SetItemText(r, c, cells[std::size_t(c - 1)]);
            grid.SetItemFormat(r, c, kCellFormat);
            grid.SetCellReadOnly(r, c, true);
        }
    }
    grid.AutoSizeColumns();
    grid.AutoSizeRows();
    StretchGridColumns(grid);
    if (grid.GetRowCount() > 1) {
        grid.SetSelectedRange(1, 0, 1, grid.GetColumnCount() - 1);
        grid.SetFocusCell(1, 1);
    }
}

int FocusRow(const CGridCtrl& grid) {
    const plat::CellId focus = grid.GetFocusCell();
    return grid.IsValid(focus) && focus.row >= grid.GetFixedRowCount() ? focus.row : -1;
}

void SetUpSelectionLabel(CColorLabel& label, plat::Dialog* dialog, int id) {
    if (!dialog->GetDlgItem(id)) return;
    label.SubclassDlgItem(id, dialog);
    label.SetTextColor(plat::GetSysColor(plat::COLOR_BTNTEXT));
    label.SetBold(true);
}

// The picker's OK: the focused row's second column, or a prompt.
bool TakeFocusedRow(const CGridCtrl& grid, std::string& selection) {
    const int row = FocusRow(grid);
    if (row < 0) {
        plat::message_box("Please select a row", std::string(), plat::MB_OK | plat::MB_ICONWARNING);
        return false;
    }
    selection = grid.GetItemText(row, 1);
    return true;
}

}  // namespace

void StretchGridColumns(CGridCtrl& grid) {
    const int columns = grid.GetColumnCount();
    if (!grid.item() || columns <= 0) return;
    // One pixel short of the edge, so that the last column's line shows.
    const int width = grid.cells_rect().width() - 1;
    int total = 0;
    for (int c = 0; c < columns; ++c) total += grid.GetColumnWidth(c);
    if (total >= width) return;
    const int extra = width - total;
    for (int c = 0; c < columns; ++c)
        grid.SetColumnWidth(c, grid.GetColumnWidth(c) + extra / columns + (c < extra % columns ? 1 : 0));
    grid.item()->Invalidate();
}

CPickSteelSectionDialog::CPickSteelSectionDialog(GKT_Context* context, plat::Wnd* parent)
    : CTipsDialog(make_template(), parent), context_(context) {}

CPickSteelSectionDialog::~CPickSteelSectionDialog() = default;

plat::DialogTemplate CPickSteelSectionDialog::make_template() {
    using plat::ControlKind;
    constexpr unsigned tab = plat::WS_TABSTOP;
    plat::DialogTemplate t;
    t.id = IDD;
    t.caption = "Pick Standard Steel Section";
    t.style |= plat::DS_CONTEXTHELP | plat::WS_THICKFRAME;
    t.size = {400, 254};
    t.add(ControlKind::static_text, IDC_TITLE, "Select W Shapes:", 7, 7, 120, 8);
    auto& grid = t.add(ControlKind::custom, IDC_GRID, "", 7, 18, 240, 186, tab | plat::WS_BORDER);
    grid.class_name = "MFCGridCtrl";
    grid.anchor = plat::ANCHOR_ALL;
    t.add(ControlKind::static_text, IDC_PREVIEW_LABEL, "Preview:", 254, 7, 60, 8).anchor =
        plat::ANCHOR_TOP | plat::ANCHOR_RIGHT;
    t.add(ControlKind::static_text, IDC_PREVIEW, "", 254, 18, 139, 139, plat::WS_BORDER).anchor =
        plat::ANCHOR_TOP | plat::ANCHOR_RIGHT;
    t.add(ControlKind::static_text, IDC_NOTE,
          "Metric Designation = Nominal depth in millimetres, mass in kilograms per metre\n"
          "Imperial Designation = Nominal depth in inches, pounds per foot",
          7, 209, 386, 18)
        .anchor = plat::ANCHOR_LEFT | plat::ANCHOR_RIGHT | plat::ANCHOR_BOTTOM;
    t.add(ControlKind::static_text, IDC_SELECTION, "Selection:", 7, 235, 270, 10).anchor =
        plat::ANCHOR_LEFT | plat::ANCHOR_BOTTOM;
    t.add(ControlKind::default_push_button, plat::IDOK, "OK", 289, 233, 50, 14, tab).anchor =
        plat::ANCHOR_RIGHT | plat::ANCHOR_BOTTOM;
    t.add(ControlKind::push_button, plat::IDCANCEL, "Cancel", 343, 233, 50, 14, tab).anchor =
        plat::ANCHOR_RIGHT | plat::ANCHOR_BOTTOM;
    return t;
}

bool CPickSteelSectionDialog::OnInitDialog() {
    CTipsDialog::OnInitDialog();
    SubclassDialogButtons(buttons_, this, -1);
    if (GetDlgItem(IDC_GRID)) grid_.SubclassDlgItem(IDC_GRID, this);
    FillSectionList();
    SetUpSelectionLabel(selection_, this, IDC_SELECTION);
    selection_.SetText(std::string());
    preview_.attach(this, context_, IDC_PREVIEW);
    preview_.add_scale_ruler();
    preview_.set_view_rect(-750, 750, 750, -750);
    shape_ = new CSteelSectionShape;
    preview_.get_entity_manager().add_entity(shape_, false);
    UpdateSectionSelection();
    return true;
}

void CPickSteelSectionDialog::FillSectionList() {
    if (!grid_.item()) return;
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < GetStandardSectionCount(); ++i) {
        const CStandardSection& s = GetStandardSection(i);
        rows.push_back({s.metric, G(s.depth), G(s.flange_width), G(s.flange_thickness), G(s.web_thickness),
                        s.imperial});
    }
    FillPickGrid(grid_,
                 {"#", "Metric\nDesignation", "Depth", "Flange\nWidth", "Flange\nHeight", "Web\nWidth",
                  "Imperial\nDesignation"},
                 rows);
}

void CPickSteelSectionDialog::UpdateSectionSelection() {
    const int row = FocusRow(grid_);
    if (!shape_ || row < 0) return;
    // The "#" cell names the record, so a sorted grid keeps its rows' records.
    const int index = std::atoi(grid_.GetItemText(row, 0).c_str()) - 1;
    if (index < 0 || index >= GetStandardSectionCount()) return;
    const CStandardSection& s = GetStandardSection(index);
    selection_.SetText("Selection:    " + s.metric + " (metric) " + s.imperial + " (imperial)");
    shape_->BuildShape(SectionOfStandard(s), {0.0, 0.0});
    if (preview_.item()) preview_.item()->Invalidate();
}

bool CPickSteelSectionDialog::OnNotify(plat::NotifyMessage& message, long& result) {
    if (message.id_from == IDC_GRID && message.code == plat::GVN_SELCHANGED) UpdateSectionSelection();
    return CTipsDialog::OnNotify(message, result);
}

void CPickSteelSectionDialog::OnOK() {
    if (TakeFocusedRow(grid_, m_selection)) EndDialog(plat::IDOK);
}

void CPickSteelSectionDialog::on_size(plat::Size) { StretchGridColumns(grid_); }

CPickRebarDialog::CPickRebarDialog(plat::Wnd* parent) : CTipsDialog(make_template(), parent) {}

plat::DialogTemplate CPickRebarDialog::make_template() {
    using plat::ControlKind;
    constexpr unsigned tab = plat::WS_TABSTOP;
    plat::DialogTemplate t;
    t.id = IDD;
    t.caption = "Pick Standard Reinforcing Bar";
    t.style |= plat::DS_CONTEXTHELP | plat::WS_THICKFRAME;
    t.size = {300, 240};
    t.add(ControlKind::static_text, IDC_TITLE, "Select Reinforcing Bar:", 7, 7, 120, 8);
    auto& grid = t.add(ControlKind::custom, IDC_GRID, "", 7, 18, 286, 180, tab | plat::WS_BORDER);
    grid.class_name = "MFCGridCtrl";
    grid.anchor = plat::ANCHOR_ALL;
    t.add(ControlKind::static_text, IDC_SELECTION, "Selection:", 7, 204, 286, 10).anchor =
        plat::ANCHOR_LEFT | plat::ANCHOR_RIGHT | plat::ANCHOR_BOTTOM;
    t.add(ControlKind::default_push_button, plat::IDOK, "OK", 189, 219, 50, 14, tab).anchor =
        plat::ANCHOR_RIGHT | plat::ANCHOR_BOTTOM;
    t.add(ControlKind::push_button, plat::IDCANCEL, "Cancel", 243, 219, 50, 14, tab).anchor =
        plat::ANCHOR_RIGHT | plat::ANCHOR_BOTTOM;
    return t;
}

bool CPickRebarDialog::OnInitDialog() {
    CTipsDialog::OnInitDialog();
    SubclassDialogButtons(buttons_, this, -1);
    if (GetDlgItem(IDC_GRID)) grid_.SubclassDlgItem(IDC_GRID, this);
    FillRebarList();
    SetUpSelectionLabel(selection_, this, IDC_SELECTION);
    UpdateRebarSelection();
    return true;
}

void CPickRebarDialog::FillRebarList() {
    if (!grid_.item()) return;
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < GetStandardRebarCount(); ++i) {
        const CStandardRebar& b = GetStandardRebar(i);
        rows.push_back({b.designation, G(b.area_mm2), G(b.diameter_mm), G(b.area_in2), G(b.diameter_in)});
    }
    FillPickGrid(grid_, {"#", "Designation", "Area [mm2]", "Diameter [mm]", "Area [in2]", "Diameter [in]"}, rows);
}

void CPickRebarDialog::UpdateRebarSelection() {
    const int row = FocusRow(grid_);
    if (row < 0) return;
    selection_.SetText("Selection:   " + grid_.GetItemText(row, 1));
}

bool CPickRebarDialog::OnNotify(plat::NotifyMessage& message, long& result) {
    if (message.id_from == IDC_GRID && message.code == plat::GVN_SELCHANGED) UpdateRebarSelection();
    return CTipsDialog::OnNotify(message, result);
}

void CPickRebarDialog::OnOK() {
    if (TakeFocusedRow(grid_, m_selection)) EndDialog(plat::IDOK);
}

void CPickRebarDialog::on_size(plat::Size) { StretchGridColumns(grid_); }
