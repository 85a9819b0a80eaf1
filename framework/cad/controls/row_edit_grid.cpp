/*
 * An editable grid of numbers with a header row, a column of row numbers and a band of command
 * buttons above the cells. SetPoints goes through Refill, which rebuilds columns and rows and
 * writes the values as text; from then on the cells hold the data, and GetPoints parses them back.
 * Band clicks and the context menu both end in OnGridCommand, and RefreshButtons works out which
 * commands are open from the selection, the focus, the clipboard and the editing flag.
 * CNumericGrid has its own FillRows and reader for three values a row.
 */
#include "framework/cad/controls/row_edit_grid.h"

#include <algorithm>
#include <cmath>

#include "framework/cad/controls/append_rows_dialog.h"
#include "framework/cad/controls/tips_dialog.h"
#include "framework/core/formatting.h"
#include "plat/clipboard.h"
#include "plat/gdi.h"
#include "plat/image.h"
#include "plat/message_box.h"
#include "plat/system_clipboard.h"
#include "plat/text.h"

namespace {

constexpr unsigned kHeaderFormat = plat::GF_CENTER | plat::GF_SINGLELINE | plat::GF_VCENTER | plat::GF_END_ELLIPSIS;
constexpr unsigned kTitleFormat = plat::GF_CENTER | plat::GF_WORDBREAK;

// Each entry carries two command numbers, the button's and the menu item's; OnGridCommand takes
// either. The rectangles are empty and the buttons disabled until CreateBand and RefreshButtons
// have run.
const std::array<CRowEditGrid::BandButton, 7> kBand = {{
    {ID_GRID_SELECT_ALL, 0, "Select all cells", ID_EDIT_SELECT_ALL, {}, false},
    {ID_GRID_CUT, 1, "Cut current or selected cells", ID_EDIT_CUT, {}, false},
    {ID_GRID_COPY, 2, "Copy current or selected cells", ID_EDIT_COPY, {}, false},
    {ID_GRID_PASTE, 3, "Paste to current cell", ID_EDIT_PASTE, {}, false},
    {ID_GRID_INSERT, 4, "Insert rows", ID_GRID_INSERT_ROW, {}, false},
    {ID_GRID_DELETE, 5, "Delete current or selected rows", ID_GRID_DELETE_ROW, {}, false},
    {ID_GRID_APPEND, 6, "Append Rows", ID_GRID_APPEND_ROW, {}, false},
}};

// Matched to kBand by index in ContextMenu, so a change of order in one table needs the same
// change in the other.
const char* const kMenuTexts[7] = {"&Select All", "C&ut",        "&Copy",       "&Paste",
                                   "I&nsert Row", "&Delete Row", "App&end Row"};

bool clipboard_has_text() {
    std::string text;
    const plat::Clipboard* clipboard = plat::system_clipboard();
    return clipboard && clipboard->get_text(text);
}

// The band's images: simple glyphs drawn in the button's text colour.
void draw_glyph(plat::Dc& dc, int icon, const plat::Rect& r, plat::Colour colour) {
    // An 11 pixel glyph with 4 pixels on either side fills the 19 pixel button that CreateBand
    // lays out.
    const int x = r.left + 4, y = r.top + 4, w = 11;
    dc.SelectObject(plat::Pen(plat::PS_SOLID, 1, colour));
    const auto line = [&](int x0, int y0, int x1, int y1) {
        dc.MoveTo(x + x0, y + y0);
        dc.LineTo(x + x1, y + y1);
    };
    switch (icon) {
        case 0:  // select all: a grid
            for (int i = 0; i <= w; i += 5) {
                line(0, i, w, i);
                line(i, 0, i, w);
            }
            break;
        case 1:  // cut: crossed blades
            line(1, 0, 9, w);
            line(9, 0, 1, w);
            break;
        case 2:  // copy: two sheets
            dc.Rectangle(x, y, x + 7, y + 8);
            dc.Rectangle(x + 4, y + 3, x + 11, y + 11);
            break;
        case 3:  // paste: a board with a sheet
            dc.Rectangle(x, y + 1, x + 9, y + 11);
            dc.FillSolidRect({x + 4, y + 4, x + 11, y + 11}, colour);
            break;
        case 4:  // insert: a plus
            line(5, 0, 5, w);
            line(0, 5, w, 5);
            break;
        case 5:  // delete: a minus
            line(0, 5, w, 5);
            break;
        default:  // append: a plus below a line
            line(0, 1, w, 1);
            line(5, 4, 5, w);
            line(0, 8, w, 8);
            break;
    }
}

}  // namespace

CRowEditGrid::CRowEditGrid() : column_titles_(2), band_(kBand) {}

CRowEditGrid::~CRowEditGrid() = default;

// Writes two elements unchecked; the constructor sizes the vector for them. The header cells
// change only when SetupColumns next runs, as in a Refill.
void CRowEditGrid::SetColumnTitles(const std::string& first, const std::string& second) {
    column_titles_[0] = first;
    column_titles_[1] = second;
}

// The buttons come last because their state depends on the row counts that SetupColumns sets.
void CRowEditGrid::PreSubclassWindow() {
    CreateBand();
    SetupColumns();
    RefreshButtons();
}

// Buttons are 19 pixels wide at a step of 22, with 4 more after Select All and after Paste. The
// left edges are thus 2, 28, 50, 72, 98, 120 and 142, and the wider gaps fall where ContextMenu
// puts its separators.
void CRowEditGrid::CreateBand() {
    int x = 2;
    for (std::size_t i = 0; i < band_.size(); ++i) {
        band_[i].rect = {x, 2, x + 19, 2 + 19};
        x += 22;
        if (i == 0 || i == 3) x += 4;
    }
}

// Call it after PreSubclassWindow: before that the rectangles are still empty. Without a control
// it does nothing.
void CRowEditGrid::AddBandTips(CTipsManager& tips) const {
    if (!item()) return;
    // Tools over the grid's own client area, where its mouse messages go.
    for (const BandButton& b : band_)
        tips.tooltip().AddRectTool(item(), b.tooltip, b.rect, static_cast<std::uint64_t>(b.id));
}

const CRowEditGrid::BandButton* CRowEditGrid::band_button(int id) const {
    for (const BandButton& b : band_)
        if (b.id == id) return &b;
    return nullptr;
}

// Without a measuring function a character counts as 6 pixels. Four characters give 24 + 8 = 32; a
// single one gives 14, which is raised to the minimum of 24.
void CRowEditGrid::SizeColumnToTitle(int col, const std::string& title) {
    const int width = measure_ ? measure_(title) : static_cast<int>(title.size()) * 6;
    SetColumnWidth(col, std::max(width + 8, 24));
}

// Uses the column itself as scratch space: it is sized to the title, then to the highest row
// number, and the wider result stays. With only the header row left, "1" is measured instead of
// "0".
void CRowEditGrid::FitNumberColumn() {
    SizeColumnToTitle(0, row_title_);
    const int title_width = GetColumnWidth(0);
    SizeColumnToTitle(0, std::to_string(std::max(1, GetRowCount() - 1)));
    SetColumnWidth(0, std::max(title_width, GetColumnWidth(0)));
}

// Cuts the grid down to its header row, so the data rows are lost and have to be filled in again
// afterwards, as Refill does.
void CRowEditGrid::SetupColumns() {
    SetColumnCount(1 + value_columns());
    SetRowCount(1);
    SetFixedRowCount(1);
    SetFixedColumnCount(1);
    SetItemText(0, 0, row_title_);
    SetItemFormat(0, 0, kHeaderFormat);
    SizeColumnToTitle(0, row_title_);
    for (int c = 1; c <= value_columns(); ++c) {
        const std::string title = c - 1 < static_cast<int>(column_titles_.size()) ? column_titles_[c - 1] : "";
        SetItemText(0, c, title);
        SetItemFormat(0, c, kTitleFormat);
        SizeColumnToTitle(c, title + " ");
    }
}

// Point i goes to row i + 1, below the header. Going down to one row first drops the old rows, so
// that no text of a longer earlier list is left in the padding.
void CRowEditGrid::FillRows(bool pad) {
    const int count = static_cast<int>(points_.size());
    SetRowCount(1);
    SetRowCount(std::max(count, pad ? minimum_rows_ : 0) + 1);
    for (int i = 0; i < count; ++i) {
        SetItemText(i + 1, 1, FormatRoundTrip(points_[i].x, kShownDigits));
        SetItemText(i + 1, 2, FormatRoundTrip(points_[i].y, kShownDigits));
    }
    WriteRowNumbers(1);
}

// A row's number is its index, so after an insertion or deletion everything from the first changed
// row to the end is written again. A start below 1 is raised to keep the header's titles.
void CRowEditGrid::WriteRowNumbers(int from_row) {
    for (int r = std::max(from_row, 1); r < GetRowCount(); ++r) {
        SetItemText(r, 0, std::to_string(r));
        for (int c = 0; c < GetColumnCount(); ++c) SetItemFormat(r, c, kHeaderFormat);
    }
}

// SetupColumns must precede FillRows, since it removes the data rows, and RefreshButtons follows
// the new selection and focus. The parent gets GVN_CONTENTSCHANGED for a fill by the program too,
// not just for the user's edits.
void CRowEditGrid::Refill(bool pad) {
    SetupColumns();
    FillRows(pad);
    ClearSelection();
    SetFocusCell(1, 1);
    Relayout();
    RefreshButtons();
    NotifyParent(plat::GVN_CONTENTSCHANGED);
}

void CRowEditGrid::SetPoints(const std::vector<CPolyVertex>& points, bool pad) {
    points_ = points;
    Refill(pad);
}

// Answers 1 for a row read, 0 for one with a missing or bad value and -1 for an entirely empty
// one. The array needs room for value_columns() numbers, and after a 0 it may be partly written.
// Missing cells are looked for before any is parsed, so a row of "abc" and an empty cell is
// reported for the empty one.
int CRowEditGrid::ReadRow(int row, double* values, bool report) {
    const int n = value_columns();
    bool all_empty = true;
    for (int c = 1; c <= n; ++c) all_empty = all_empty && GetItemText(row, c).empty();
    if (all_empty) return -1;
    for (int c = 1; c <= n; ++c)
        if (GetItemText(row, c).empty()) {
            if (report) ReportCellError(row, c, "Please enter a value");
            return 0;
        }
    for (int c = 1; c <= n; ++c) {
        const std::string& text = GetItemText(row, c);
        // Text after a leading number is ignored ("12abc" is 12); a 0 counts
        // only when the text starts with the digit, and an infinite value never.
        const double v = plat::parse_double(text.c_str());
        // Text without a number parses as 0 as well, so the first character has to tell a typed
        // "0.0" from "abc".
        if ((v == 0 && text[0] != '0') || !std::isfinite(v)) {
            if (report) ReportCellError(row, c, "Please enter a number");
            return 0;
        }
        values[c - 1] = v;
    }
    return 1;
}

// The first empty row ends the list, which is how padding rows are left out: with rows 1 and 2
// filled, 3 empty and 4 filled, the answer is true with two points. On false the vector holds the
// rows before the faulty one, so callers should use it only on true.
bool CRowEditGrid::GetPoints(std::vector<CPolyVertex>& points, bool report) {
    EndCellEdit();
    points.clear();
    for (int r = 1; r < GetRowCount(); ++r) {
        double v[2] = {0, 0};
        const int read = ReadRow(r, v, report);
        if (read < 0) break;
        if (read == 0) return false;
        CPolyVertex p;
        p.x = v[0];
        p.y = v[1];
        p.selected = p.marked = p.visible = 0;
        points.push_back(p);
    }
    return true;
}

// The index counts from 0, and one outside the grid's rows is ignored. Just the cells change:
// points_ keeps what SetPoints stored, and this method sends no GVN_CONTENTSCHANGED itself.
void CRowEditGrid::SetPoint(int index, double x, double y) {
    const int row = index + 1;
    if (!IsValid(row, 2)) return;
    SetItemText(row, 1, FormatRoundTrip(x, kShownDigits));
    SetItemText(row, 2, FormatRoundTrip(y, kShownDigits));
    SetSelectedRange(row, 1, row, GetColumnCount() - 1);
    SetFocusCell(row, 1);
    EnsureVisible(row, 1);
}

void CRowEditGrid::EnableEditing(bool editable) {
    rows_editable_ = editable;
    set_paste_adds_rows(editable);
    // Before a control is attached only the flags are kept; PreSubclassWindow later derives the
    // buttons from them.
    if (!item()) return;
    for (BandButton& b : band_)
        if (b.id == ID_GRID_SELECT_ALL || b.id == ID_GRID_INSERT || b.id == ID_GRID_DELETE) b.enabled = editable;
    item()->Invalidate();
}

// The flags do more than colour the glyphs: on_mouse ignores a disabled button and ContextMenu
// greys its item. Call this after any change of rows, selection, focus or editing.
void CRowEditGrid::RefreshButtons() {
    const bool focus_valid = IsValid(GetFocusCell());
    const bool range = GetSelectedRange().valid();
    for (BandButton& b : band_) {
        switch (b.id) {
            case ID_GRID_SELECT_ALL: b.enabled = GetRowCount() > GetFixedRowCount(); break;
            case ID_GRID_CUT: b.enabled = IsEditable() && range; break;
            case ID_GRID_COPY: b.enabled = range; break;
            case ID_GRID_PASTE: b.enabled = focus_valid && clipboard_has_text(); break;
            case ID_GRID_INSERT: b.enabled = rows_editable_ && focus_valid; break;
            case ID_GRID_DELETE: b.enabled = rows_editable_ && GetRowCount() > GetFixedRowCount() && focus_valid; break;
            default: b.enabled = rows_editable_; break;
        }
    }
    if (item()) item()->Invalidate();
}

// Takes the enabled flags as they stand, so RefreshButtons should run first. The items sit in a
// popup inside a bar because on_context_menu tracks the bar's first submenu.
plat::Menu CRowEditGrid::ContextMenu() const {
    plat::Menu grid;
    for (std::size_t i = 0; i < band_.size(); ++i) {
        if (i == 1 || i == 4) grid.append_separator();
        grid.append(band_[i].enabled ? plat::MF_STRING : plat::MF_GRAYED, static_cast<unsigned>(band_[i].menu_command),
                    kMenuTexts[i]);
    }
    plat::Menu bar;
    bar.append_popup("Grid", grid);
    return bar;
}

void CRowEditGrid::on_context_menu(plat::Point screen) {
    // Another program may have changed the clipboard since the last refresh, which decides whether
    // Paste is offered.
    RefreshButtons();
    const plat::Menu menu = ContextMenu();
    plat::Dialog* dialog = GetParent();
    if (!dialog || !dialog->dialog_host() || menu.empty()) return;
    const int chosen = dialog->dialog_host()->track_popup_menu(*menu.sub_menu(0), screen);
    if (chosen != 0) OnGridCommand(chosen);
}

// True means the number was recognised, even if the command then found nothing to do; false leaves
// it to the caller.
bool CRowEditGrid::OnGridCommand(int id) {
    switch (id) {
        case ID_GRID_SELECT_ALL:
        case ID_EDIT_SELECT_ALL: SelectAllCommand(); return true;
        case ID_GRID_CUT:
        case ID_EDIT_CUT: CutCommand(); return true;
        case ID_GRID_COPY:
        case ID_EDIT_COPY: CopyCommand(); return true;
        case ID_GRID_PASTE:
        case ID_EDIT_PASTE: PasteCommand(); return true;
        case ID_GRID_INSERT:
        case ID_GRID_INSERT_ROW: InsertRowsCommand(); return true;
        case ID_GRID_DELETE:
        case ID_GRID_DELETE_ROW: DeleteRowsCommand(); return true;
        case ID_GRID_APPEND:
        case ID_GRID_APPEND_ROW: AppendRowsCommand(); return true;
        default: return false;
    }
}

void CRowEditGrid::SelectAllCommand() {
    if (GetRowCount() > GetFixedRowCount()) {
        SelectAllCells();
        SetFocusCell(1, 1);
    }
    TakeFocus();
}

void CRowEditGrid::CutCommand() {
    if (IsEditable() && GetSelectedRange().valid()) {
        const std::string text = CutText();
        if (plat::Clipboard* clipboard = plat::system_clipboard()) clipboard->put_text(text);
        NotifyParent(plat::GVN_CONTENTSCHANGED);
    }
    TakeFocus();
}

void CRowEditGrid::CopyCommand() {
    if (GetSelectedRange().valid())
        if (plat::Clipboard* clipboard = plat::system_clipboard()) clipboard->put_text(CopyText());
    TakeFocus();
}

void CRowEditGrid::PasteCommand() {
    std::string text;
    const plat::Clipboard* clipboard = plat::system_clipboard();
    if (clipboard && clipboard->get_text(text)) PasteText(text);
    TakeFocus();
}

// Puts in as many rows as are selected, above the first of them, or one row at the focus cell
// without a selection. With rows 3 to 5 selected, three new rows become 3 to 5 and the old row 3
// moves to 6. A grid with nothing but its header is left alone; AppendRowsCommand can start one.
void CRowEditGrid::InsertRowsCommand() {
    if (!rows_editable_ || GetRowCount() <= GetFixedRowCount()) return;
    const plat::CellRange range = GetSelectedRange();
    int first = 0, count = 0;
    if (!range.valid()) {
        if (!IsValid(GetFocusCell())) return;
        first = GetFocusCell().row;
        count = 1;
    } else {
        first = range.min_row;
        count = range.rows();
    }
    // A selection that reaches into the header must not push the header down.
    first = std::max(first, GetFixedRowCount());
    InsertRows(first, count);
    WriteRowNumbers(first);
    SetSelectedRange(first, 1, first + count - 1, GetColumnCount() - 1);
    SetFocusCell(first, 1);
    Relayout();
    NotifyParent(plat::GVN_CONTENTSCHANGED);
    RefreshButtons();
}

void CRowEditGrid::DeleteRowsCommand() {
    if (!rows_editable_) return;
    if (plat::message_box("Delete selected row(s)?", std::string(), plat::MB_YESNO | plat::MB_ICONQUESTION) !=
        plat::IDYES) {
        TakeFocus();
        return;
    }
    plat::CellRange range = GetSelectedRange();
    if (!range.valid()) {
        if (!IsValid(GetFocusCell())) return;
        range = {GetFocusCell().row, GetFocusCell().col, GetFocusCell().row, GetFocusCell().col};
    }
    // The header row is never deleted: a range starting in it is cut to begin below, and one lying
    // wholly inside it deletes nothing.
    const int first = std::max(range.min_row, GetFixedRowCount());
    if (first <= range.max_row) DeleteRows(first, range.max_row);
    WriteRowNumbers(first);
    // Moves the selection to the rows now at the same place, or to the last one left. With five
    // data rows and 4 to 5 deleted, four rows remain with the header, so both ends become 3. If no
    // data row remains, both become 0 and the selection is cleared.
    range.max_row = std::min(range.max_row, GetRowCount() - 1);
    range.min_row = std::min(range.min_row, range.max_row);
    if (range.min_row >= GetFixedRowCount() && range.min_row < GetRowCount()) {
        SetSelectedRange(range.min_row, 1, range.max_row, GetColumnCount() - 1);
        SetFocusCell(range.min_row, 1);
    } else {
        ClearSelection();
    }
    Relayout();
    NotifyParent(plat::GVN_CONTENTSCHANGED);
    RefreshButtons();
}

// The dialog opens with the last accepted count; a cancel or a count below 1 leaves both that
// count and the grid as they were.
void CRowEditGrid::AppendRowsCommand() {
    if (!rows_editable_) return;
    CAppendRowsDialog dialog(GetParent());
    dialog.m_count = last_append_count_;
    if (dialog.DoModal() != plat::IDOK || dialog.m_count < 1) {
        TakeFocus();
        return;
    }
    last_append_count_ = dialog.m_count;
    // The old row count is the index of the first new row: a header and ten rows make 11, and the
    // new rows start at 11.
    const int first = GetRowCount();
    InsertRows(first, dialog.m_count);
    WriteRowNumbers(first);
    SetFocusCell(first, 1);
    EnsureVisible(first, 1);
    Relayout();
    NotifyParent(plat::GVN_CONTENTSCHANGED);
    RefreshButtons();
}

// In the control's own coordinates, with the band's height taken off the top. Without a control
// the rectangle is empty.
plat::Rect CRowEditGrid::cells_rect() const {
    if (!item()) return {0, band_height_, 0, band_height_};
    const plat::Rect r = item()->rect();
    return {0, band_height_, r.right - r.left, r.bottom - r.top};
}

void CRowEditGrid::on_mouse(const plat::MouseInput& input) {
    const plat::Point p = input.point;
    // A left press in the band stops here even between buttons or on a disabled one, so the base
    // grid never takes it for a cell. The rectangles do not overlap, so one press runs at most one
    // command.
    if (input.kind == plat::MouseInput::Kind::left_down && p.y < band_height_) {
        TakeFocus();
        for (const BandButton& b : band_)
            if (b.enabled && b.rect.contains(p)) OnGridCommand(b.id);
        return;
    }
    if (input.kind == plat::MouseInput::Kind::right_up && GetParent() && GetParent()->dialog_host()) {
        // The point is relative to the control; adding the control's corner makes it relative to
        // the dialog, which the conversion to screen coordinates expects.
        on_context_menu(GetParent()->dialog_host()->client_to_screen(
            {item()->rect().left + p.x, item()->rect().top + p.y}));
        return;
    }
    CGridCtrl::on_mouse(input);
}

void CRowEditGrid::on_paint(plat::Dc& dc) {
    // The base grid paints first, so that it cannot cover the glyphs.
    CGridCtrl::on_paint(dc);
    const plat::Colour text = plat::GetSysColor(plat::COLOR_BTNTEXT);
    const plat::Colour grey = plat::GetSysColor(plat::COLOR_GRAYTEXT);
    for (const BandButton& b : band_) draw_glyph(dc, b.icon, b.rect, b.enabled ? text : grey);
}

// SetupColumns leaves a title empty when the list is too short, so the list is sized for all three
// value columns.
CNumericGrid::CNumericGrid() {
    set_minimum_rows(300);
    column_titles_.resize(3);
}

void CNumericGrid::SetTitles(const std::string& first, const std::string& second, const std::string& third) {
    column_titles_ = {first, second, third};
}

void CNumericGrid::FillRows(bool pad) {
    const int count = static_cast<int>(values_.size());
    SetRowCount(1);
    // With 5 values and padding to 300 the grid gets 301 rows: the header, 5 filled and 295 empty
    // ones for typing.
    SetRowCount(std::max(count, pad ? minimum_rows() : 0) + 1);
    for (int i = 0; i < count; ++i) {
        SetItemText(i + 1, 1, FormatRoundTrip(values_[i].x, kShownDigits));
        SetItemText(i + 1, 2, FormatRoundTrip(values_[i].y, kShownDigits));
        SetItemText(i + 1, 3, FormatRoundTrip(values_[i].value, kShownDigits));
    }
    WriteRowNumbers(1);
}

// values_ only carries the records to FillRows and gives its memory back afterwards; the cells are
// then the only copy. A Refill without new values would therefore show an empty grid, whereas the
// base class still has its points_.
void CNumericGrid::SetValues(const std::vector<GridValueRecord>& values, bool pad) {
    values_ = values;
    Refill(pad);
    values_.clear();
    values_.shrink_to_fit();
}

// Follows the rules of GetPoints with three numbers a row: an empty row ends the list, and a row
// filled in part makes the answer false.
bool CNumericGrid::GetValues(std::vector<GridValueRecord>& values, bool report) {
    EndCellEdit();
    values.clear();
    for (int r = 1; r < GetRowCount(); ++r) {
        double v[3] = {0, 0, 0};
        const int read = ReadRow(r, v, report);
        if (read < 0) break;
        if (read == 0) return false;
        GridValueRecord record;
        record.x = v[0];
        record.y = v[1];
        record.value = v[2];
        values.push_back(record);
    }
    return true;
}
