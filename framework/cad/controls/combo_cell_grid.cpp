#include "framework/cad/controls/combo_cell_grid.h"

#include <algorithm>

#include "plat/gdi.h"
#include "plat/image.h"
#include "plat/toolkit.h"
#include "plat/types.h"
#include "plat/window_placement_target.h"

namespace {

// The space beside a drop-down cell's widest item, besides the scroll bar,
// and what its image takes more.
constexpr int kDropDownMargin = 12;
constexpr int kCellImageRoom = 29;
// The dropped list's room beside its widest item and the scroll bar, with
// images and without.
constexpr int kListImageRoom = 27;
constexpr int kListTextRoom = 4;
// A drop-down list's field around its text, a row of cells with images, and
// the weight the fixed cells' texts are measured at.
constexpr int kDropDownFieldFrame = 8;
constexpr int kImageRowHeight = 24;
constexpr int kFixedTextWeight = 600;

int text_width(plat::Dc& dc, const std::string& text) { return dc.GetTextExtent(text).cx; }

}  // namespace

void CInPlaceListEdit::Start(const std::string& text, int first_char, CGridInPlaceEdit::Measure measure) {
    measure_ = std::move(measure);
    // Only the text model: the ending keys are the list's.
    model_ = std::make_unique<CGridInPlaceEdit>(plat::Rect{}, 0, 0, text, first_char, 0, measure_, nullptr);
    Changed();
}

void CInPlaceListEdit::SetText(const std::string& text) {
    model_ = std::make_unique<CGridInPlaceEdit>(plat::Rect{}, 0, 0, text, 1, 0, measure_, nullptr);
    Changed();
}

void CInPlaceListEdit::Changed() {
    // The combo box's field holds what its edit shows.
    if (list_.item()) list_.item()->SetWindowText(text());
    if (item()) item()->Invalidate();
}

void CInPlaceListEdit::on_paint(plat::Dc& dc) {
    if (!item()) return;
    const plat::Rect r = item()->GetClientRect();
    const plat::Colour back = plat::GetSysColor(plat::COLOR_WINDOW);
    dc.FillSolidRect(r, back);
    const std::string shown = text();
    dc.SelectObject(list_.GetFont());
    dc.SetBkMode(plat::TRANSPARENT);
    const int lo = std::min(sel_start(), sel_end()), hi = std::max(sel_start(), sel_end());
    const auto x_at = [&](int byte) { return r.left + 1 + dc.GetTextExtent(shown.substr(0, std::size_t(byte))).cx; };
    const bool focused = HasFocus();
    if (focused && lo != hi)
        dc.FillSolidRect({x_at(lo), r.top + 1, x_at(hi), r.bottom - 1}, plat::GetSysColor(plat::COLOR_HIGHLIGHT));
    dc.SetTextColor(plat::GetSysColor(plat::COLOR_WINDOWTEXT));
    plat::Rect text_rect{r.left + 1, r.top, r.right, r.bottom};
    dc.DrawText(shown, text_rect, plat::DT_LEFT | plat::DT_VCENTER | plat::DT_SINGLELINE | plat::DT_NOPREFIX);
    if (focused && lo != hi) {
        dc.SaveDC();
        dc.IntersectClipRect({x_at(lo), r.top, x_at(hi), r.bottom});
        dc.SetTextColor(plat::GetSysColor(plat::COLOR_HIGHLIGHTTEXT));
        text_rect = {r.left + 1, r.top, r.right, r.bottom};
        dc.DrawText(shown, text_rect, plat::DT_LEFT | plat::DT_VCENTER | plat::DT_SINGLELINE | plat::DT_NOPREFIX);
        dc.RestoreDC(-1);
    }
    if (focused && lo == hi) {
        const int x = x_at(lo);
        dc.FillSolidRect({x, r.top + 2, x + 1, r.bottom - 2}, plat::GetSysColor(plat::COLOR_WINDOWTEXT));
    }
}

void CInPlaceListEdit::on_mouse(const plat::MouseInput& input) {
    if (input.kind == plat::MouseInput::Kind::left_down || input.kind == plat::MouseInput::Kind::left_double)
        SetFocus();
}

void CInPlaceListEdit::on_key(const plat::KeyInput& key) {
    if (!key.down || !model_ || !list_.open()) return;
    const int vk = key.vk;
    // Left and Right move the caret within the text, never out of the edit.
    if (vk == plat::VK_LEFT || vk == plat::VK_RIGHT) {
        const bool shift = plat::key_down(plat::VK_SHIFT);
        const std::string shown = text();
        const int at = vk == plat::VK_LEFT ? 0 : int(shown.size());
        const bool at_edge = shown.empty() || (model_->sel_start() == model_->sel_end() && model_->sel_start() == at);
        if (!plat::key_down(plat::VK_CONTROL)) {
            if (!at_edge || shift) model_->OnKeyDown(vk, shift);
            if (item()) item()->Invalidate();
            return;
        }
    }
    // Backspace comes as its character; Home, End and Delete stay in the
    // field rather than step the list.
    if (vk == plat::VK_BACK || vk == plat::VK_HOME || vk == plat::VK_END || vk == plat::VK_DELETE) return;
    // Tab, Return, Escape and the moving keys are the list's.
    list_.on_key(key);
}

void CInPlaceListEdit::OnChar(char32_t ch) {
    if (!model_ || !list_.open()) return;
    model_->OnChar(ch);
    Changed();
}

void CInPlaceListEdit::OnSetFocus() {
    if (item()) item()->Invalidate();
}

void CInPlaceListEdit::OnKillFocus() {
    if (item()) item()->Invalidate();
    if (list_.open() && !list_.FocusStaysWithin()) list_.End(0, false);
}

bool CInPlaceListEx::editable() const {
    return item() && (item()->GetStyle() & plat::CBS_TYPEMASK) == plat::CBS_DROPDOWN;
}

bool CInPlaceListEx::FocusStaysWithin() const {
    const plat::Dialog* dialog = GetParent();
    const plat::DlgItem* focus = dialog ? dialog->GetFocus() : nullptr;
    return focus && (focus == item() || (editable() && focus == edit_.item()));
}

bool CInPlaceListEx::OnChildNotify(int code) {
    if (code == plat::CBN_SELCHANGE && open_) {
        // The choice ends the edit at once, with the chosen item's text; the
        // grid takes the focus back.
        if (editable() && edit_.item() && item()->GetCurSel() >= 0) edit_.SetText(item()->GetLBText(item()->GetCurSel()));
        End(0, true);
        return true;
    }
    return false;
}

void CInPlaceListEx::on_key(const plat::KeyInput& key) {
    if (!open_ || !key.down) return CFlatComboBoxEx::on_key(key);
    const bool ends = key.vk == plat::VK_TAB || key.vk == plat::VK_RETURN || key.vk == plat::VK_ESCAPE;
    const bool moves = key.vk == plat::VK_UP || key.vk == plat::VK_DOWN || key.vk == plat::VK_LEFT ||
                       key.vk == plat::VK_RIGHT || key.vk == plat::VK_PRIOR || key.vk == plat::VK_NEXT;
    // With Ctrl the arrows and the page keys leave the list for the grid's next cell.
    if (ends || (moves && plat::key_down(plat::VK_CONTROL))) {
        End(key.vk, true);
        return;
    }
    CFlatComboBoxEx::on_key(key);
}

void CInPlaceListEx::on_mouse(const plat::MouseInput& input) {
    Default();
    // A click on the button of an editable list drops it; the typing goes
    // on in its field.
    if (open_ && editable() && edit_.item() && input.kind == plat::MouseInput::Kind::left_down) edit_.SetFocus();
}

void CInPlaceListEx::OnKillFocus() {
    // The focus went elsewhere, where it stays.
    if (open_ && !FocusStaysWithin()) End(0, false);
}

void CInPlaceListEx::End(int key, bool focus_grid) {
    if (!open_ || !item()) return;
    open_ = false;
    plat::DlgItem* combo = item();
    const int chosen = combo->GetCurSel();
    // A list left without a choice leaves the cell as it was; an editable
    // one gives what its field shows.
    const std::string text = editable() ? (edit_.item() ? edit_.text() : combo->GetWindowText())
                             : chosen >= 0 ? combo->GetLBText(chosen)
                                           : grid_.GetItemText(row_, col_);
    // Hidden, not destroyed: the end may come from the list's own notification.
    combo->ShowWindow(plat::SW_HIDE);
    if (edit_.item()) edit_.item()->ShowWindow(plat::SW_HIDE);
    grid_.OnListEnded(row_, col_, text, key, focus_grid);
}

CComboCellGrid::CComboCellGrid() : list_(*this) {}

CComboCellGrid::~CComboCellGrid() = default;

const CComboCellGrid::CellOptions* CComboCellGrid::OptionsOf(int row, int col) const {
    if (!IsValid(row, col)) return nullptr;
    const std::intptr_t data = GetItemData(row, col);
    return data > 0 && std::size_t(data) <= options_.size() ? &options_[std::size_t(data - 1)] : nullptr;
}

void CComboCellGrid::SetOptionsOf(int row, int col, CellOptions options) {
    if (!IsValid(row, col)) return;
    auto it = std::find(options_.begin(), options_.end(), options);
    if (it == options_.end()) it = options_.insert(options_.end(), std::move(options));
    SetItemData(row, col, std::intptr_t(it - options_.begin()) + 1);
}

void CComboCellGrid::SetCellOptions(int row, int col, const std::vector<std::string>& items, bool list_only) {
    const CellOptions* old = OptionsOf(row, col);
    SetOptionsOf(row, col, CellOptions{list_only ? kCellDropList : kCellDropDown, items, old ? old->images : nullptr});
}

void CComboCellGrid::SetCellImageList(int row, int col, plat::ImageList* images) {
    const CellOptions* old = OptionsOf(row, col);
    if (!old || old->type == kCellPlain) return;
    CellOptions options = *old;
    options.images = images;
    SetOptionsOf(row, col, std::move(options));
}

int CComboCellGrid::GetCellType(int row, int col) const {
    const CellOptions* options = OptionsOf(row, col);
    return options ? options->type : kCellPlain;
}

const std::vector<std::string>* CComboCellGrid::GetCellItems(int row, int col) const {
    const CellOptions* options = OptionsOf(row, col);
    return options ? &options->items : nullptr;
}

plat::ImageList* CComboCellGrid::GetCellImageList(int row, int col) const {
    const CellOptions* options = OptionsOf(row, col);
    return options ? options->images : nullptr;
}

bool CComboCellGrid::SelectCellItem(int row, int col, int index) {
    const std::vector<std::string>* items = GetCellItems(row, col);
    if (!items) return false;
    SetItemText(row, col, index >= 0 && index < int(items->size()) ? (*items)[std::size_t(index)] : std::string());
    return true;
}

int CComboCellGrid::GetCellItemIndex(int row, int col) const {
    const std::vector<std::string>* items = GetCellItems(row, col);
    if (!items) return -1;
    const auto it = std::find(items->begin(), items->end(), GetItemText(row, col));
    return it == items->end() ? -1 : int(it - items->begin());
}

CInPlaceListEx* CComboCellGrid::OpenCellList(int row, int col, int first_char) {
    const std::vector<std::string>* items = GetCellItems(row, col);
    plat::Dialog* dialog = GetParent();
    if (!items || !IsCellEditable(row, col) || !item() || !dialog || !dialog->has_window()) return nullptr;
    EndCellEdit();
    list_.End(0, false);
    EnsureVisible(row, col);
    const int type = GetCellType(row, col);
    const unsigned style = type == kCellDropList ? plat::CBS_DROPDOWNLIST : plat::CBS_DROPDOWN;
    if (list_.item() && (list_.item()->GetStyle() & plat::CBS_TYPEMASK) != style) {
        if (list_.edit_.item()) dialog->DestroyDlgItem(list_.edit_.UnsubclassWindow());
        dialog->DestroyDlgItem(list_.UnsubclassWindow());
    }
    // Over the cell, reaching 2 pixels below it, and as wide as the widest
    // item needs, with its image.
    plat::ImageList* images = GetCellImageList(row, col);
    const plat::Rect cell = CellRect(row, col);
    const plat::Rect grid = item()->rect();
    int width = cell.width();
    {
        plat::Image scratch(1, 1);
        plat::CairoDc dc(scratch);
        dc.SelectObject(GetFont());
        const int room = plat::GetSystemMetrics(plat::SM_CXVSCROLL) + (images ? kListImageRoom : kListTextRoom);
        for (const std::string& text : *items) width = std::max(width, text_width(dc, text) + room);
    }
    const plat::Rect at{grid.left + cell.left, grid.top + cell.top, grid.left + cell.left + width,
                        grid.top + cell.bottom + 2};
    if (!list_.item()) {
        plat::ControlTemplate t;
        t.id = CInPlaceListEx::kControlId;
        t.kind = plat::ControlKind::combo_box;
        t.style = plat::WS_VISIBLE | plat::WS_VSCROLL | plat::WS_BORDER | plat::CBS_OWNERDRAWVARIABLE |
                  plat::CBS_HASSTRINGS | style;
        plat::DlgItem* made = dialog->CreateDlgItem(t, at);
        if (!made || !list_.SubclassWindow(made)) return nullptr;
    } else {
        list_.MoveWindow(at);
    }
    list_.SetFont(GetFont());
    list_.SetImageList(images, true);
    plat::DlgItem* combo = list_.item();
    combo->ResetContent();
    for (const std::string& text : *items) combo->AddString(text);
    combo->SetCurSel(GetCellItemIndex(row, col));
    // The list may reach as far as the larger space on the screen above or
    // below the cell.
    if (const plat::Toolkit* kit = plat::toolkit()) {
        const plat::Rect on_screen = list_.GetWindowRect();
        combo->SetDroppedHeight(std::max(on_screen.top, kit->screen_size().cy - on_screen.bottom));
    }
    combo->ShowWindow(plat::SW_SHOW);
    list_.Start(row, col);
    if (type == kCellDropDown) {
        // The typing goes to an edit over the field, left of the drop button.
        const int button = std::min(plat::GetSystemMetrics(plat::SM_CXVSCROLL), (at.width() - 2) / 2);
        const plat::Rect field{at.left + 2, at.top + 2, std::max(at.left + 2, at.right - 2 - button), at.bottom - 2};
        if (!list_.edit_.item()) {
            plat::ControlTemplate t;
            t.id = CInPlaceListEdit::kControlId;
            t.kind = plat::ControlKind::custom;
            t.class_name = "Edit";
            t.style = plat::WS_VISIBLE;
            plat::DlgItem* made = dialog->CreateDlgItem(t, field);
            if (made && !list_.edit_.SubclassWindow(made)) dialog->DestroyDlgItem(made);
        } else {
            list_.edit_.MoveWindow(field);
            list_.edit_.item()->ShowWindow(plat::SW_SHOW);
        }
        if (!list_.edit_.item()) {
            list_.End(0, false);
            return nullptr;
        }
        list_.edit_.Start(GetItemText(row, col), first_char,
                          [this](const std::string& text) { return TextExtent(text).cx; });
        list_.edit_.SetFocus();
    } else {
        combo->SetFocus();
    }
    // The list offers itself at once; a choice there may end the edit.
    if (list_.open()) combo->DropDown();
    return list_.open() ? &list_ : nullptr;
}

void CComboCellGrid::OnListEnded(int row, int col, const std::string& text, int key, bool take_focus) {
    if (take_focus) TakeFocus();
    OnEndEdit(row, col, text, key);
}

int CComboCellGrid::DropDownCellWidth(int row, int col, const std::function<int(const std::string&)>& measure) const {
    const std::vector<std::string>* items = GetCellItems(row, col);
    if (!items) return 0;
    int widest = 0;
    for (const std::string& text : *items) widest = std::max(widest, measure(text));
    return widest + plat::GetSystemMetrics(plat::SM_CXVSCROLL) + kDropDownMargin +
           (GetCellImageList(row, col) ? kCellImageRoom : 0);
}

int CComboCellGrid::DropDownRowHeight() const {
    if (drop_down_row_height_ < 0) {
        // A drop-down list's field in the font: its text and the frame around it.
        plat::Image scratch(1, 1);
        plat::CairoDc dc(scratch);
        dc.SelectObject(GetFont());
        drop_down_row_height_ = dc.GetTextMetrics().height + kDropDownFieldFrame + 1;
    }
    return drop_down_row_height_;
}

void CComboCellGrid::SetFont(const plat::Font& font) {
    drop_down_row_height_ = -1;
    CGridCtrl::SetFont(font);
}

void CComboCellGrid::AutoSizeColumn(int col) {
    if (col < 0 || col >= GetColumnCount()) return;
    bool any = false;
    for (int r = 0; r < GetRowCount() && !any; ++r) any = IsDropDown(r, col);
    if (!any) return CGridCtrl::AutoSizeColumn(col);
    plat::Image scratch(1, 1);
    plat::CairoDc dc(scratch);
    plat::Font bold = GetFont();
    bold.weight = kFixedTextWeight;
    const auto measure = [&dc](const std::string& text) { return text_width(dc, text); };
    // Cells that share their options share their width: each set is measured once.
    std::vector<int> measured(options_.size(), -1);
    int width = 0;
    for (int r = 0; r < GetRowCount(); ++r) {
        dc.SelectObject(IsCellFixed(r, col) ? bold : GetFont());
        if (IsDropDown(r, col)) {
            if (IsCellFixed(r, col)) {
                width = std::max(width, DropDownCellWidth(r, col, measure));
                continue;
            }
            int& known = measured[std::size_t(GetItemData(r, col) - 1)];
            if (known < 0) known = DropDownCellWidth(r, col, measure);
            width = std::max(width, known);
            continue;
        }
        int widest = 0;
        std::size_t start = 0;
        const std::string& text = GetItemText(r, col);
        while (start <= text.size()) {
            const std::size_t end = std::min(text.find('\n', start), text.size());
            if (end > start) widest = std::max(widest, text_width(dc, text.substr(start, end - start)));
            start = end + 1;
        }
        if (widest > 0) width = std::max(width, widest + 2 * kCellMargin + 1);
    }
    SetColumnWidth(col, width);
}

void CComboCellGrid::AutoSizeRow(int row) {
    if (row < 0 || row >= GetRowCount()) return;
    int drop_down = 0;
    for (int c = 0; c < GetColumnCount(); ++c)
        if (IsDropDown(row, c))
            drop_down = std::max(drop_down, GetCellImageList(row, c) ? kImageRowHeight : DropDownRowHeight());
    CGridCtrl::AutoSizeRow(row);
    if (drop_down > 0) SetRowHeight(row, std::max(GetRowHeight(row), drop_down));
}

void CComboCellGrid::on_mouse(const plat::MouseInput& input) {
    CGridCtrl::on_mouse(input);
    if (input.kind != plat::MouseInput::Kind::left_down && input.kind != plat::MouseInput::Kind::left_double) return;
    const plat::CellId cell = CellAt(input.point);
    // A drop-down cell offers its list at the first click.
    if (cell.valid() && IsDropDown(cell.row, cell.col)) {
        EndCellEdit();
        OpenCellList(cell.row, cell.col);
    }
}

void CComboCellGrid::on_key(const plat::KeyInput& input) {
    const plat::CellId focus = GetFocusCell();
    // Return, F4 and Alt+Down open a drop-down cell's list, as they open a combo box's.
    constexpr int kF4 = 0x73;
    const bool opens = input.vk == plat::VK_RETURN || input.vk == kF4 ||
                       (input.vk == plat::VK_DOWN && plat::key_down(plat::VK_MENU));
    if (input.down && opens && !editing() && IsValid(focus) && IsDropDown(focus.row, focus.col)) {
        OpenCellList(focus.row, focus.col, input.vk == plat::VK_RETURN ? plat::VK_RETURN : 1);
        return;
    }
    CGridCtrl::on_key(input);
}

void CComboCellGrid::OnChar(char32_t ch) {
    const plat::CellId focus = GetFocusCell();
    // A typed character opens the list; an editable cell's field takes it.
    if ((ch >= 0x20 || ch == U'\b') && !editing() && IsValid(focus) && IsDropDown(focus.row, focus.col)) {
        OpenCellList(focus.row, focus.col, ch == U'\b' ? plat::VK_BACK : int(ch));
        return;
    }
    CGridCtrl::OnChar(ch);
}
