/*
 * Runs the windows in which a user enters a load: one for a distributed or ponded-water load, one
 * for a line load, and a stage grid that both can open. The entry functions at the end copy the
 * request's load into a dialog, run it modally and copy the result back only after OK. In between,
 * numbers travel between the edits and m_load through DoDataExchange, while OnOK reads the
 * orientation and the staged switch from their buttons. Both load dialogs lengthen the per-stage
 * lists in OnInitDialog, before the grid can be opened on them.
 */
#include "ui/analysis/load_dialogs.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "framework/cad/controls/dialog_utils.h"
#include "framework/core/formatting.h"
#include "ui/analysis/analysis_resources.h"
#include "framework/cad/controls/grid_cells.h"
#include "plat/message_box.h"
#include "plat/text.h"

namespace {

constexpr unsigned kTab = plat::WS_TABSTOP;
constexpr unsigned kCellFormat = plat::GF_CENTER | plat::GF_VCENTER | plat::GF_SINGLELINE | plat::GF_END_ELLIPSIS;
constexpr const char* kAngleRange = "Load angle [-180,180]";
constexpr const char* kMagnitudeRange = "Load magnitude (-inf,inf)";
constexpr const char* kTotalHeadRange = "Total head (-inf,inf)";
constexpr const char* kFromHorizontalTip = "Counter-clockwise angle from horizontal axis";
constexpr const char* kToBoundaryTip = "Counter-clockwise angle to boundary segment";
// The smallest normal single-precision value: a head below it counts as none.
constexpr double kNoHead = 1.1754943508222875e-38;

// The orientation radios by code, 1 to 5.
constexpr std::array<int, 5> kOrientationRadios{16531, 16492, 16491, 16939, 16470};

// Numbers in edits and cells: up to 15 significant digits.
std::string shown(double value) { return FormatRoundTrip(value, kShownDigits); }

// The "&Orientation" frame with its five radios and the angle edit, from y.
void add_orientation(plat::DialogTemplate& t, int x, int y, int width) {
    using plat::ControlKind;
    t.add(ControlKind::group_box, -1, "&Orientation", x, y, width, 78);
    const char* names[] = {"Normal to boundary", "Vertical (+ve down)", "Horizontal (+ve right)",
                           "Angle from horizontal", "Angle to boundary"};
    // The first radio opens a button group and the angle edit below opens the next, so the five
    // radios exclude one another and nothing else. Rows are 12 units apart: the fourth radio (i =
    // 3) lands at y + 48.
    for (std::size_t i = 0; i < kOrientationRadios.size(); ++i)
        t.add(ControlKind::radio, kOrientationRadios[i], names[i], x + 8, y + 12 + int(i) * 12, 96, 10,
              kTab | (i == 0 ? plat::WS_GROUP : 0u));
    // Sits beside the "Angle from horizontal" row: the edit spans y + 47 to y + 59 and that radio
    // y + 48 to y + 58. The id comes from the distributed dialog, but the line load dialog gives
    // its own angle edit and spin the same numbers, so one helper serves both. Keep the two enums
    // in step.
    t.add(ControlKind::edit, CAddEditLoadDialog::IDC_ANGLE, "", x + width - 62, y + 47, 40, 12,
          kTab | plat::ES_AUTOHSCROLL | plat::WS_GROUP);
    t.add(ControlKind::spin, CAddEditLoadDialog::IDC_ANGLE_SPIN, "Spin1", x + width - 22, y + 47, 10, 12);
    t.add(ControlKind::static_text, CAddEditLoadDialog::IDC_ORIENTATION_PICTURE, "", x + width - 56, y + 12, 24, 24);
}

// An orientation code is the radio's index plus one, so code 4 checks kOrientationRadios[3]. A
// code outside 1 to 5 clears all five.
void check_orientation(plat::Dialog& dialog, int orientation) {
    for (std::size_t i = 0; i < kOrientationRadios.size(); ++i)
        dialog.CheckDlgButton(kOrientationRadios[i], orientation == int(i) + 1 ? 1 : 0);
}

// The inverse of check_orientation: the first checked radio's index plus one. With none checked
// the answer is the normal direction, so callers get a usable code in every case.
int checked_orientation(const plat::Dialog& dialog) {
    for (std::size_t i = 0; i < kOrientationRadios.size(); ++i)
        if (dialog.IsDlgButtonChecked(kOrientationRadios[i])) return int(i) + 1;
    return CDistributedLoad::kNormal;
}

bool is_orientation_radio(int id) {
    return std::find(kOrientationRadios.begin(), kOrientationRadios.end(), id) != kOrientationRadios.end();
}

// The two orientations that use the angle edit; for the others the edit and its spin are disabled.
bool angled(int orientation) {
    return orientation == CDistributedLoad::kGlobalAngle || orientation == CDistributedLoad::kLocalAngle;
}

// Every list of the record as long as the model keeps it.
void fill_lists(CDistributedLoad& load) {
    // Lists only grow here, so longer ones keep their tail. New entries are neutral: factor 1
    // leaves a magnitude unchanged, head 0 counts as not entered, and apply is on.
    const std::size_t n = CDistributedLoad::kStageCount;
    if (load.stage_factors.size() < n) load.stage_factors.resize(n, 1.0);
    if (load.stage_factors_end2.size() < n) load.stage_factors_end2.resize(n, 1.0);
    if (load.total_head_by_stage.size() < n) load.total_head_by_stage.resize(n, 0.0);
    if (load.apply_total_head_by_stage.size() < n) load.apply_total_head_by_stage.resize(n, 1);
}

void warn(const char* text) { plat::message_box(text, std::string(), plat::MB_OK | plat::MB_ICONWARNING); }

// Opens the Stage Factors grid on the factors; false on Cancel. The end
// factors and their switch come back only for a distributed load.
bool edit_factors(plat::Wnd* parent, CDistributedLoad& load, int stage_count, bool one_column, bool distributed) {
    CStageTotalHeadDialog dialog(parent);
    // The grid works on copies, so Cancel leaves the load as it was.
    dialog.m_values = load.stage_factors;
    dialog.m_second_values = load.stage_factors_end2;
    dialog.m_apply = load.apply_total_head_by_stage;
    dialog.m_stage_count = stage_count;
    dialog.m_different_ends = load.stage_factors_on_second_end != 0;
    dialog.m_one_column = one_column;
    if (dialog.DoModal() != plat::IDOK) return false;
    // Accepting the factors marks the load as staged.
    load.is_staged = 1;
    load.stage_factors = dialog.m_values;
    // A line load has no second end, so its end factors and their switch stay untouched. For a
    // uniform load the grid runs with one column, which forces the switch off, and 0 is stored
    // here.
    if (distributed) {
        load.stage_factors_on_second_end = dialog.m_different_ends ? 1 : 0;
        load.stage_factors_end2 = dialog.m_second_values;
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Stage Factors

CStageTotalHeadDialog::CStageTotalHeadDialog(plat::Wnd* parent) : CTipsDialog(make_template(), parent) {}

plat::DialogTemplate CStageTotalHeadDialog::make_template() {
    using plat::ControlKind;
    plat::DialogTemplate t;
    t.id = IDD;
    t.caption = "Stage Factors";
    // The template's size is the smallest the user can make it.
    t.size = {160, 150};
    t.style |= plat::DS_CONTEXTHELP | plat::WS_THICKFRAME;
    t.add(ControlKind::check_box, IDC_DIFFERENT_ENDS, "&Different stage factors on each end", 7, 7, 146, 10, kTab);
    plat::ControlTemplate& grid = t.add(ControlKind::custom, IDC_GRID, "Grid Control for whatever is staged", 7,
                                        21, 146, 104, kTab | plat::WS_BORDER);
    grid.class_name = "MFCGridCtrl";
    // The grid stretches with the window while the two buttons keep their distance from its lower
    // right corner.
    grid.anchor = plat::ANCHOR_ALL;
    t.add(ControlKind::default_push_button, plat::IDOK, "OK", 49, 131, 50, 14, kTab).anchor =
        plat::ANCHOR_RIGHT | plat::ANCHOR_BOTTOM;
    t.add(ControlKind::push_button, plat::IDCANCEL, "Cancel", 103, 131, 50, 14, kTab).anchor =
        plat::ANCHOR_RIGHT | plat::ANCHOR_BOTTOM;
    return t;
}

// Prepares the lists before the grid is built, because FillGrid indexes them by stage without
// checking their length. The opener must set the public members before DoModal, since they are
// read here.
bool CStageTotalHeadDialog::OnInitDialog() {
    CTipsDialog::OnInitDialog();
    SubclassDialogButtons(buttons_, this, -1);
    if (m_total_head_mode) SetWindowText("Stage Total Head");
    if (!grid_.SubclassDlgItem(IDC_GRID, this)) return false;
    // At least one stage is needed: OnOK takes the entry at m_stage_count - 1 as the last one, so
    // a count of 0 is raised to 1. The upper limit is the number of stages the model keeps.
    m_stage_count = std::clamp(m_stage_count, 1, int(CDistributedLoad::kStageCount));
    const std::size_t n = std::size_t(m_stage_count);
    if (m_values.size() < n) m_values.resize(n, 1.0);
    if (m_second_values.size() < n) m_second_values.resize(n, 1.0);
    if (m_apply.size() < n) m_apply.resize(n, 1);
    if (m_one_column) m_different_ends = false;
    SetupGrid();
    FillGrid();
    // Must follow FillGrid, since the shading is derived from the Apply boxes that FillGrid sets.
    UpdateApplyShading();
    // The box has to be set first, because the handler called next reads m_different_ends back
    // from it before hiding or showing the second column.
    CheckDlgButton(IDC_DIFFERENT_ENDS, m_different_ends ? 1 : 0);
    OnDifferentEndsClicked();
    CreateLayout();
    return true;
}

void CStageTotalHeadDialog::SetupGrid() {
    grid_.SetColumnCount(3);
    // Row 0 holds the headers, so stage r is in row r and its values are at list index r - 1. With
    // 3 stages the grid has 4 rows.
    grid_.SetRowCount(m_stage_count + 1);
    grid_.SetFixedRowCount(1);
    grid_.SetFixedColumnCount(1);
    grid_.SetItemText(0, 0, "Stage");
    for (int r = 1; r <= m_stage_count; ++r) {
        grid_.SetItemText(r, 0, plat::format_c("%d", r));
        for (int c = 0; c < 3; ++c) grid_.SetItemFormat(r, c, kCellFormat);
        // In total-head mode column 1 holds a check box and column 2 the head; otherwise the two
        // columns hold the factors of the first and second end.
        if (m_total_head_mode) grid_.SetCellCheckBox(r, 1, true);
    }
    WriteHeaders();
}

void CStageTotalHeadDialog::WriteHeaders() {
    if (m_total_head_mode) {
        grid_.SetItemText(0, 1, "Apply");
        grid_.SetItemText(0, 2, "Total Head");
    } else {
        // The first factor is numbered only while the second column is visible beside it.
        grid_.SetItemText(0, 1, m_different_ends ? "Factor 1" : "Factor");
        grid_.SetItemText(0, 2, "Factor 2");
    }
}

void CStageTotalHeadDialog::FillGrid() {
    for (int r = 1; r <= m_stage_count; ++r) {
        const std::size_t s = std::size_t(r - 1);
        if (m_total_head_mode) {
            grid_.SetCellCheck(r, 1, m_apply[s] != 0);
            grid_.SetItemText(r, 2, shown(m_values[s]));
        } else {
            // Both columns are filled even if the second is hidden, so ticking the box later shows
            // the stored end factors at once.
            grid_.SetItemText(r, 1, shown(m_values[s]));
            grid_.SetItemText(r, 2, shown(m_second_values[s]));
        }
    }
    FitColumns();
}

void CStageTotalHeadDialog::FitColumns() {
    // Starts from the automatic widths on each call, because the steps below only ever widen the
    // columns.
    grid_.AutoSizeColumns();
    // The Apply column keeps room for its header, the box drawn in the cells.
    plat::DlgItem* item = grid_.item();
    if (!item) return;
    // The room left over is shared between the visible value columns, and the first takes the
    // remainder. With an item 200 wide and a grid 145 wide, spare is 200 - 4 - 145 = 51: two
    // columns gain 26 and 25, a single one gains all 51.
    const int spare = item->rect().width() - 4 - grid_.WholeGridSize().cx;
    if (spare <= 0) return;
    const int shown_cols = grid_.IsColumnHidden(2) ? 1 : 2;
    for (int c = 1; c <= 2; ++c)
        if (!grid_.IsColumnHidden(c))
            grid_.SetColumnWidth(c, grid_.GetColumnWidth(c) + spare / shown_cols + (c == 1 ? spare % shown_cols : 0));
    item->Invalidate();
}

void CStageTotalHeadDialog::UpdateApplyShading() {
    if (!m_total_head_mode) return;
    // Derives each row's look from its Apply box alone, so it can be run again after any change.
    // The head of a stage that is off stays visible but becomes read-only and grey.
    for (int r = 1; r <= m_stage_count; ++r) {
        const bool on = grid_.GetCellCheck(r, 1);
        const unsigned state = grid_.GetItemState(r, 2);
        // Only the read-only bit changes; the cell's other state bits are carried over.
        grid_.SetItemState(r, 2, on ? state & ~unsigned(plat::GVIS_READONLY) : state | plat::GVIS_READONLY);
        grid_.SetItemFgColour(r, 2, on ? plat::rgb(0, 0, 0) : kOffText);
        for (int c = 1; c <= 2; ++c) grid_.SetItemBkColour(r, c, on ? plat::rgb(255, 255, 255) : kOffShade);
    }
    if (grid_.item()) grid_.item()->Invalidate();
}

void CStageTotalHeadDialog::OnDifferentEndsClicked() {
    // Total-head mode needs both columns, so the second must not be hidden there.
    if (m_total_head_mode) return;
    // A one-column opener wins over the box: the choice is held at false and the tick is taken
    // back.
    m_different_ends = IsDlgButtonChecked(IDC_DIFFERENT_ENDS) && !m_one_column;
    if (m_one_column) CheckDlgButton(IDC_DIFFERENT_ENDS, 0);
    grid_.SetColumnHidden(2, !m_different_ends);
    // The header and widths depend on whether column 2 is visible, so both are refreshed after the
    // hiding.
    WriteHeaders();
    FitColumns();
}

void CStageTotalHeadDialog::CreateLayout() {
    plat::DlgItem* check = GetDlgItem(IDC_DIFFERENT_ENDS);
    plat::DlgItem* grid = GetDlgItem(IDC_GRID);
    if (!check || !grid) return;
    // The box has a meaning only for factors that may differ between two ends.
    const bool check_shown = !m_one_column && !m_total_head_mode;
    check->ShowWindow(check_shown ? plat::SW_SHOW : plat::SW_HIDE);
    // Without the box the grid takes its place.
    if (!check_shown) grid->MoveWindow({grid->rect().left, check->rect().top, grid->rect().right, grid->rect().bottom});
    FitWindowToGrid(*this, grid_);
    // The window may just have changed size, so the spare width is shared out again.
    FitColumns();
}

void CStageTotalHeadDialog::on_size(plat::Size) { FitColumns(); }

bool CStageTotalHeadDialog::OnCommand(int id, int code) {
    if (id == IDC_DIFFERENT_ENDS && code == plat::BN_CLICKED) OnDifferentEndsClicked();
    return CTipsDialog::OnCommand(id, code);
}

bool CStageTotalHeadDialog::OnNotify(plat::NotifyMessage& message, long& result) {
    // Ticking or clearing an Apply box reaches the shading by this notification. In factor mode
    // the call returns at once.
    if (message.id_from == IDC_GRID && message.code == plat::GVN_CONTENTSCHANGED) UpdateApplyShading();
    return CTipsDialog::OnNotify(message, result);
}

bool CStageTotalHeadDialog::ReadCell(int row, int col, double& value) {
    // Compares text first, because the shown text can carry fewer digits than the value. At 15
    // digits 0.30000000000000004 appears as 0.3, and parsing that would alter a number the user
    // never touched. On entry, value must therefore hold what FillGrid wrote to the cell.
    if (grid_.GetItemText(row, col) == shown(value)) return true;
    double read = 0.0;
    if (!GridValidateNumericCell(grid_, row, col, read, true)) return false;
    value = read;
    return true;
}

bool CStageTotalHeadDialog::ReadGrid() {
    // Ends an edit still open in a cell first, as the loop below reads the cell texts.
    grid_.EndCellEdit();
    // Read into copies: a refused cell leaves the lists as they were.
    std::vector<double> values = m_values, second = m_second_values;
    std::vector<std::uint8_t> apply = m_apply;
    for (int r = 1; r <= m_stage_count; ++r) {
        const std::size_t s = std::size_t(r - 1);
        if (m_total_head_mode) {
            apply[s] = grid_.GetCellCheck(r, 1) ? 1 : 0;
            // The head is read even for a stage whose Apply box is off, so a head entered earlier
            // is kept with it.
            if (!ReadCell(r, 2, values[s])) return false;
        } else {
            if (!ReadCell(r, 1, values[s])) return false;
            // A hidden second column is neither read nor validated, so it cannot hold up OK; its
            // list is returned as it came.
            if (m_different_ends && !ReadCell(r, 2, second[s])) return false;
        }
    }
    // Reached only when every cell that was read is valid, so the three lists change together or
    // not at all.
    m_values = std::move(values);
    m_second_values = std::move(second);
    m_apply = std::move(apply);
    return true;
}

void CStageTotalHeadDialog::OnOK() {
    if (!ReadGrid()) return;
    // Stages past the last one shown repeat its value. With 3 stages, entries 3 and up take the
    // value at index 2, so a stage added later starts from the last one entered.
    const std::size_t last = std::size_t(m_stage_count - 1);
    std::fill(m_values.begin() + std::ptrdiff_t(last) + 1, m_values.end(), m_values[last]);
    // End factors are extended only if they were read; otherwise the list keeps its own tail.
    if (!m_total_head_mode && m_different_ends)
        std::fill(m_second_values.begin() + std::ptrdiff_t(last) + 1, m_second_values.end(), m_second_values[last]);
    if (m_total_head_mode) std::fill(m_apply.begin() + std::ptrdiff_t(last) + 1, m_apply.end(), m_apply[last]);
    EndDialog(plat::IDOK);
}

// ---------------------------------------------------------------------------
// Add and Edit Load

CAddEditLoadDialog::CAddEditLoadDialog(const GKT_Units& units, plat::Wnd* parent)
    : CTipsDialog(make_template(), parent), units_(units.get_system()) {}

plat::DialogTemplate CAddEditLoadDialog::make_template() {
    using plat::ControlKind;
    plat::DialogTemplate t;
    t.id = IDD;
    t.caption = "Add / Edit Load";
    t.size = {216, 212};
    t.style |= plat::DS_CONTEXTHELP;
    t.add(ControlKind::static_text, IDC_MAGNITUDE1_LABEL, "Magnitude at start (Units/units):", 7, 9, 140, 8);
    t.add(ControlKind::edit, IDC_MAGNITUDE1, "", 150, 7, 59, 12, kTab | plat::ES_AUTOHSCROLL);
    t.add(ControlKind::static_text, IDC_MAGNITUDE2_LABEL, "Magnitude at end (Units/units):", 7, 25, 140, 8);
    t.add(ControlKind::edit, IDC_MAGNITUDE2, "", 150, 23, 59, 12, kTab | plat::ES_AUTOHSCROLL);
    t.add(ControlKind::check_box, IDC_STAGE_LOAD, "&Stage Load", 7, 43, 80, 10, kTab);
    t.add(ControlKind::push_button, IDC_STAGE_FACTORS, "Stage &Factors...", 129, 41, 80, 14, kTab);
    add_orientation(t, 7, 60, 202);
    t.add(ControlKind::check_box, IDC_FLIP, "&Flip angle 180 degrees", 7, 143, 120, 10, kTab | plat::WS_GROUP);
    t.add(ControlKind::static_text, IDC_NOTE,
          "Note: when editing multiple loads, settings of the last selected load are used", 7, 157, 202, 16);
    t.add(ControlKind::default_push_button, plat::IDOK, "OK", 105, 191, 50, 14, kTab);
    t.add(ControlKind::push_button, plat::IDCANCEL, "Cancel", 159, 191, 50, 14, kTab);
    return t;
}

void CAddEditLoadDialog::DoDataExchange(plat::DataExchange* pDX) {
    pDX->PrepareCtrl(plat::IDOK);
    pDX->PrepareCtrl(plat::IDCANCEL);
    DDX_DoubleInRange(pDX, IDC_ANGLE, m_load.angle, kAngleRange);
    // Exchanged even while the edit is hidden, for uniform and ponded loads; the stored end
    // magnitude then passes through the hidden edit.
    DDX_DoubleInRange(pDX, IDC_MAGNITUDE2, m_load.magnitude2, kMagnitudeRange);
    // One edit serves two fields: ponded water enters its total head here and leaves magnitude1
    // alone. m_ponded must therefore not change while the dialog is open.
    if (m_ponded)
        DDX_DoubleInRange(pDX, IDC_MAGNITUDE1, m_load.total_head, kTotalHeadRange);
    else
        DDX_DoubleInRange(pDX, IDC_MAGNITUDE1, m_load.magnitude1, kMagnitudeRange);
    plat::DDX_Check(pDX, IDC_FLIP, flip_checked_);
}

bool CAddEditLoadDialog::OnInitDialog() {
    fill_lists(m_load);
    // Set before the base class runs, since its initialisation fills the controls through
    // DoDataExchange, which reads this value.
    flip_checked_ = m_flip ? 1 : 0;
    // The spin is bound before the edits are filled, which it leaves as shown.
    angle_spin_.SubclassDlgItem(IDC_ANGLE_SPIN, this);
    CTipsDialog::OnInitDialog();
    SubclassDialogButtons(buttons_, this, -1);
    if (orientation_picture_.SubclassDlgItem(IDC_ORIENTATION_PICTURE, this))
        orientation_picture_.SetBitmap(LoadOrientationIcon());
    angle_spin_.SetRange(-180.0, 180.0, 1.0);
    // The order of tests matters: editing takes precedence over the kind of load, and ponded over
    // triangular.
    set_help_id(m_editing ? kEditHelp : m_ponded ? kPondedHelp : m_load.triangular ? kTriangularHelp : kUniformHelp);
    const char* title = m_editing ? (m_multiple ? (m_ponded ? "Edit Ponded Water Loads" : "Edit Distributed Loads")
                                                : (m_ponded ? "Edit Ponded Water Load" : "Edit Distributed Load"))
                                  : (m_ponded ? "Add Ponded Water Load" : "Add Distributed Load");
    SetWindowText(title);
    ShowControls(this, {IDC_NOTE}, m_editing && m_multiple);
    ShowControls(this, {IDC_FLIP}, m_editing && !m_ponded);
    UpdateMagnitudeLabels();
    // Ponded water acts normal to the boundary whatever the record says, and the other four radios
    // are disabled below, so OnOK reads the same code back.
    if (m_ponded || m_load.type == CDistributedLoad::kNone) m_load.type = CDistributedLoad::kNormal;
    // The radios come first, because UpdateOrientationControls decides from the checked radio and
    // not from m_load.type.
    CheckOrientationRadios();
    UpdateOrientationControls();
    // A new load in a one-stage model starts unstaged with factors of 1. An edited load keeps its
    // staging: its box is disabled but still shows the stored state, which OnOK reads back.
    if (!m_editing && m_stage_count == 1) {
        m_load.is_staged = 0;
        std::fill(m_load.stage_factors.begin(), m_load.stage_factors.end(), 1.0);
        std::fill(m_load.stage_factors_end2.begin(), m_load.stage_factors_end2.end(), 1.0);
    }
    EnableControls(this, {IDC_STAGE_LOAD}, m_stage_count > 1);
    CheckDlgButton(IDC_STAGE_LOAD, m_load.is_staged ? 1 : 0);
    UpdateStageFactorsButton();
    if (m_ponded) {
        SetDlgItemText(IDC_STAGE_FACTORS, "Stage Total &Head...");
        EnableControls(this, {IDC_VERTICAL, IDC_HORIZONTAL, IDC_GLOBAL_ANGLE, IDC_LOCAL_ANGLE}, false);
    } else {
        m_tips.AddTip(IDC_GLOBAL_ANGLE, kFromHorizontalTip);
        m_tips.AddTip(IDC_LOCAL_ANGLE, kToBoundaryTip);
        if (m_editing) m_tips.AddTip(IDC_FLIP, "Flip load angle 180 degrees if it appears to be in the opposite direction");
    }
    return true;
}

void CAddEditLoadDialog::UpdateMagnitudeLabels() {
    // A ponded load has a single value, a head in length units, so the second label and edit are
    // hidden and the stress unit below is not needed.
    if (m_ponded) {
        SetDlgItemText(IDC_MAGNITUDE1_LABEL, "&Total Head (" + units_.length_label(kUnitWord) + ") :");
        ShowControls(this, {IDC_MAGNITUDE2_LABEL, IDC_MAGNITUDE2}, false);
        return;
    }
    const std::string unit = "(" + units_.force_label(kUnitWord) + "/" + units_.area_label(kUnitWord) + ") :";
    const bool triangular = m_load.triangular != 0;
    ShowControls(this, {IDC_MAGNITUDE2_LABEL, IDC_MAGNITUDE2}, triangular);
    if (triangular) {
        SetDlgItemText(IDC_MAGNITUDE1_LABEL, "Magnitude at &start " + unit);
        SetDlgItemText(IDC_MAGNITUDE2_LABEL, "Magnitude at &end " + unit);
    } else {
        SetDlgItemText(IDC_MAGNITUDE1_LABEL, "&Magnitude " + unit);
    }
}

void CAddEditLoadDialog::CheckOrientationRadios() { check_orientation(*this, m_load.type); }

int CAddEditLoadDialog::GetCheckedOrientation() const { return checked_orientation(*this); }

void CAddEditLoadDialog::UpdateOrientationControls() {
    const int orientation = GetCheckedOrientation();
    EnableControls(this, {IDC_ANGLE, IDC_ANGLE_SPIN}, angled(orientation));
    // The flip box is offered for editing only, and not while the angle is measured from the
    // horizontal axis. Ponded loads have it hidden altogether.
    EnableControls(this, {IDC_FLIP}, m_editing && orientation != CDistributedLoad::kGlobalAngle);
}

void CAddEditLoadDialog::UpdateStageFactorsButton() {
    // Needs both a model with at least two stages and a ticked Stage Load box, so it is run again
    // whenever that box is clicked.
    EnableControls(this, {IDC_STAGE_FACTORS}, m_stage_count >= 2 && IsDlgButtonChecked(IDC_STAGE_LOAD));
}

bool CAddEditLoadDialog::OnCommand(int id, int code) {
    if (code == plat::BN_CLICKED) {
        if (is_orientation_radio(id)) UpdateOrientationControls();
        if (id == IDC_STAGE_LOAD) UpdateStageFactorsButton();
        if (id == IDC_STAGE_FACTORS) {
            OnStageFactors();
            return true;
        }
    }
    return CTipsDialog::OnCommand(id, code);
}

void CAddEditLoadDialog::OnStageFactors() {
    // Takes over what has been typed first, and stays here if a value is refused. The ponded
    // branch depends on it, as it seeds the stage heads from total_head.
    if (!UpdateData(true)) return;
    if (!m_ponded) {
        // Only a triangular load may have different factors on its two ends, so a uniform one gets
        // a single column.
        edit_factors(this, m_load, m_stage_count, !m_load.triangular, true);
        return;
    }
    std::vector<double>& heads = m_load.total_head_by_stage;
    // Limits the test to the stages in use, whatever the list holds beyond them.
    const std::size_t n = std::min(heads.size(), std::size_t(std::max(0, m_stage_count)));
    // Stage heads that are all zero are taken as not yet entered and start from the load's own
    // head. With a head of 12.5 and three stages, 0, 0, 0 becomes 12.5 throughout the list, while
    // 0, 4, 0 is left as it is.
    if (std::fabs(m_load.total_head) > kNoHead &&
        std::all_of(heads.begin(), heads.begin() + std::ptrdiff_t(n), [](double h) { return h == 0.0; }))
        std::fill(heads.begin(), heads.end(), m_load.total_head);
    CStageTotalHeadDialog dialog(this);
    dialog.m_values = heads;
    dialog.m_second_values = m_load.stage_factors_end2;
    dialog.m_apply = m_load.apply_total_head_by_stage;
    dialog.m_stage_count = m_stage_count;
    dialog.m_one_column = true;
    dialog.m_total_head_mode = true;
    if (dialog.DoModal() != plat::IDOK) return;
    m_load.is_staged = 1;
    heads = dialog.m_values;
    m_load.apply_total_head_by_stage = dialog.m_apply;
    // A ponded load has one head per stage along its whole length, so nothing may differ at the
    // second end.
    m_load.stage_factors_on_second_end = 0;
}

void CAddEditLoadDialog::OnOK() {
    if (!UpdateData(true)) return;
    m_load.type = GetCheckedOrientation();
    // The test is for exactly zero, so negative magnitudes pass. A triangular load may have one
    // zero end: 0 to 50 is accepted, 0 to 0 refused. Ponded water is not tested, as a total head
    // of 0 is a valid level.
    if (!m_ponded && m_load.magnitude1 == 0.0) {
        if (!m_load.triangular) {
            warn("Load magnitude cannot be zero");
            return;
        }
        if (m_load.magnitude2 == 0.0) {
            warn("Load magnitudes at start and end cannot be both zero");
            return;
        }
    }
    // The box has the last word: clearing it after accepting stage factors stores an unstaged
    // load, with the factors still in its lists.
    m_load.is_staged = IsDlgButtonChecked(IDC_STAGE_LOAD) ? 1 : 0;
    // This mark is what RunEditLoadDialog later reads to open the load as ponded water again.
    if (m_ponded) m_load.is_groundwater = 1;
    // The angle itself is not turned here; the choice is only handed on, and RunEditLoadDialog
    // returns it in request.flip.
    m_flip = flip_checked_ != 0;
    EndDialog(plat::IDOK);
}

// ---------------------------------------------------------------------------
// Add Line Load

CAddLineLoadDialog::CAddLineLoadDialog(const GKT_Units& units, plat::Wnd* parent)
    : CTipsDialog(make_template(), parent), units_(units.get_system()) {}

plat::DialogTemplate CAddLineLoadDialog::make_template() {
    using plat::ControlKind;
    plat::DialogTemplate t;
    t.id = IDD;
    t.caption = "Add Line Load";
    t.size = {216, 168};
    t.style |= plat::DS_CONTEXTHELP;
    // The %u stands for the unit, which OnInitDialog supplies through SetDlgItemUnit once the unit
    // system is known.
    t.add(ControlKind::static_text, IDC_MAGNITUDE_LABEL, "&Magnitude (%u):", 7, 9, 140, 8);
    t.add(ControlKind::edit, IDC_MAGNITUDE, "", 150, 7, 59, 12, kTab | plat::ES_AUTOHSCROLL);
    t.add(ControlKind::check_box, IDC_STAGE_LOAD, "&Stage Load", 7, 27, 80, 10, kTab);
    t.add(ControlKind::push_button, IDC_STAGE_FACTORS, "Stage &Factors...", 129, 25, 80, 14, kTab);
    add_orientation(t, 7, 44, 202);
    t.add(ControlKind::default_push_button, plat::IDOK, "OK", 105, 147, 50, 14, kTab | plat::WS_GROUP);
    t.add(ControlKind::push_button, plat::IDCANCEL, "Cancel", 159, 147, 50, 14, kTab);
    return t;
}

void CAddLineLoadDialog::DoDataExchange(plat::DataExchange* pDX) {
    pDX->PrepareCtrl(plat::IDOK);
    pDX->PrepareCtrl(plat::IDCANCEL);
    DDX_DoubleInRange(pDX, IDC_ANGLE, m_load.angle, kAngleRange);
    // A line load has a single magnitude, kept in magnitude1; the record's magnitude2 is not
    // touched.
    DDX_DoubleInRange(pDX, IDC_MAGNITUDE, m_load.magnitude1, kMagnitudeRange);
}

bool CAddLineLoadDialog::OnInitDialog() {
    fill_lists(m_load);
    // The up-down steps the angle as the distributed load's does.
    angle_spin_.SubclassDlgItem(IDC_ANGLE_SPIN, this);
    CTipsDialog::OnInitDialog();
    SubclassDialogButtons(buttons_, this, -1);
    if (orientation_picture_.SubclassDlgItem(CAddEditLoadDialog::IDC_ORIENTATION_PICTURE, this))
        orientation_picture_.SetBitmap(LoadOrientationIcon());
    angle_spin_.SetRange(-180.0, 180.0, 1.0);
    // A line load is a force per length, unlike the force per area of a distributed load.
    SetDlgItemUnit(*this, IDC_MAGNITUDE_LABEL, units_.force_label(kUnitWord) + "/" + units_.length_label(kUnitWord));
    if (m_load.type == CDistributedLoad::kNone) m_load.type = CDistributedLoad::kNormal;
    CheckOrientationRadios();
    UpdateLoadAngleControls();
    // This dialog only adds loads, so a one-stage model needs no exception for a stored staging:
    // the load always starts unstaged with factors of 1.
    if (m_stage_count == 1) {
        m_load.is_staged = 0;
        std::fill(m_load.stage_factors.begin(), m_load.stage_factors.end(), 1.0);
    }
    EnableControls(this, {IDC_STAGE_LOAD}, m_stage_count > 1);
    CheckDlgButton(IDC_STAGE_LOAD, m_load.is_staged ? 1 : 0);
    UpdateStageFactorsButton();
    m_tips.AddTip(IDC_GLOBAL_ANGLE, kFromHorizontalTip);
    m_tips.AddTip(IDC_LOCAL_ANGLE, kToBoundaryTip);
    return true;
}

void CAddLineLoadDialog::CheckOrientationRadios() { check_orientation(*this, m_load.type); }

int CAddLineLoadDialog::GetCheckedOrientation() const { return checked_orientation(*this); }

void CAddLineLoadDialog::UpdateLoadAngleControls() {
    EnableControls(this, {IDC_ANGLE, IDC_ANGLE_SPIN}, angled(GetCheckedOrientation()));
}

void CAddLineLoadDialog::UpdateStageFactorsButton() {
    EnableControls(this, {IDC_STAGE_FACTORS}, m_stage_count >= 2 && IsDlgButtonChecked(IDC_STAGE_LOAD));
}

bool CAddLineLoadDialog::OnCommand(int id, int code) {
    if (code == plat::BN_CLICKED) {
        if (is_orientation_radio(id)) UpdateLoadAngleControls();
        if (id == IDC_STAGE_LOAD) UpdateStageFactorsButton();
        if (id == IDC_STAGE_FACTORS) {
            OnStageFactors();
            return true;
        }
    }
    return CTipsDialog::OnCommand(id, code);
}

void CAddLineLoadDialog::OnStageFactors() {
    // One column and no second end: only the factors and the staged mark can change. A refused
    // number in the edits keeps the grid from opening.
    if (UpdateData(true)) edit_factors(this, m_load, m_stage_count, true, false);
}

void CAddLineLoadDialog::OnOK() {
    if (!UpdateData(true)) return;
    // The orientation is not part of DoDataExchange, so it has to be fetched from the radios
    // before closing.
    m_load.type = GetCheckedOrientation();
    if (m_load.magnitude1 == 0.0) {
        warn("Load magnitude cannot be zero");
        return;
    }
    m_load.is_staged = IsDlgButtonChecked(IDC_STAGE_LOAD) ? 1 : 0;
    EndDialog(plat::IDOK);
}

// ---------------------------------------------------------------------------
// The openers' entries

bool RunAddLoadDialog(CAnalysisDialogs::LoadAdd& request, plat::Wnd* parent) {
    CAddEditLoadDialog dialog(GKT_Units(request.unit_system), parent);
    // The settings go in before DoModal, because OnInitDialog builds the title, labels and enabled
    // states from them. On Cancel the request stays unchanged.
    dialog.m_load = request.load;
    dialog.m_stage_count = request.stage_count;
    dialog.m_ponded = request.ponded_water;
    if (dialog.DoModal() != plat::IDOK) return false;
    request.load = dialog.m_load;
    return true;
}

bool RunEditLoadDialog(CAnalysisDialogs::LoadEdit& request, plat::Wnd* parent) {
    CAddEditLoadDialog dialog(GKT_Units(request.unit_system), parent);
    dialog.m_load = request.load;
    dialog.m_stage_count = request.stage_count;
    dialog.m_editing = true;
    dialog.m_multiple = request.several_groups;
    // The kind of load comes from the record itself here, whereas adding takes it from the
    // request.
    dialog.m_ponded = request.load.is_groundwater != 0;
    if (dialog.DoModal() != plat::IDOK) return false;
    request.load = dialog.m_load;
    // The caller gets the flip choice apart from the load, whose angle is the one in the edit.
    request.flip = dialog.m_flip;
    return true;
}

bool RunAddLineLoadDialog(CAnalysisDialogs::LineLoad& request, plat::Wnd* parent) {
    // The units pointer may be null; unit system 0 is used then.
    CAddLineLoadDialog dialog(request.units ? GKT_Units(request.units->get_system()) : GKT_Units(0), parent);
    dialog.m_load = request.load;
    dialog.m_stage_count = request.stage_count;
    if (dialog.DoModal() != plat::IDOK) return false;
    request.load = dialog.m_load;
    return true;
}
