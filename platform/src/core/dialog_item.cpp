#include "plat/dialog.h"

#include <algorithm>
#include <utility>
#include <string>

#include "dialog_internal.h"
#include "plat/text.h"

namespace plat {
namespace {

bool starts_with_no_case(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() && equal_ignoring_ascii_case(std::string_view(text).substr(0, prefix.size()), prefix);
}

}  // namespace

// The WindowHost of a control: its requests go to the dialog's host, keyed by the control.
struct DlgItem::Site : WindowHost {
    explicit Site(DlgItem& item) : item(item) {}

    DialogHost* host() const { return item.parent_->dialog_host(); }
    Rect client_rect() const override { return {0, 0, item.rect_.width(), item.rect_.height()}; }
    void invalidate(const Rect* rect, bool) override {
        if (host()) host()->invalidate_item(item, rect);
    }
    void set_capture() override {
        if (host()) host()->set_item_capture(&item);
    }
    void release_capture() override {
        if (host() && host()->item_capture() == &item) host()->set_item_capture(nullptr);
    }
    bool has_capture() const override { return host() && host()->item_capture() == &item; }
    void set_cursor(int cursor_id) override {
        if (host()) host()->set_item_cursor(item, cursor_id);
    }
    Point client_to_screen(Point p) const override {
        return item.parent_->ClientToScreen({p.x + item.rect_.left, p.y + item.rect_.top});
    }
    Point screen_to_client(Point p) const override {
        const Point q = item.parent_->ScreenToClient(p);
        return {q.x - item.rect_.left, q.y - item.rect_.top};
    }
    void set_timer(int id, int ms) override {
        if (host()) host()->set_item_timer(item, unsigned(id), ms);
    }
    void kill_timer(int id) override {
        if (host()) host()->kill_item_timer(item, unsigned(id));
    }
    // Controls learn of the mouse leaving through the dialog's mouse tracking.
    void request_hover() override {}
    void set_focus() override { item.SetFocus(); }
    bool has_focus() const override { return item.parent_->GetFocus() == &item; }
    bool is_top_level_active() const override { return !host() || host()->is_top_level_active(); }
    void update_now() override {
        if (host()) host()->update_now();
    }
    int track_popup_menu(const Menu& popup, Point screen) override {
        return host() ? host()->track_popup_menu(popup, screen) : 0;
    }
    PopupListResult track_popup_list(const PopupList& list, Point screen) override {
        return host() ? host()->track_popup_list(list, screen) : PopupListResult{};
    }

    DlgItem& item;
};

DlgItem::DlgItem(Dialog& parent, const ControlTemplate& tmpl, Rect rect)
    : parent_(&parent),
      id_(tmpl.id),
      kind_(tmpl.kind),
      class_name_(tmpl.class_name),
      style_(tmpl.style),
      rect_(rect),
      anchor_(tmpl.anchor),
      base_rect_(rect),
      base_client_(parent.client_size()),
      site_(std::make_unique<Site>(*this)) {
    handle_ = register_window_handle(this);
    attach_host(site_.get());
    if (kind_ == ControlKind::combo_box || kind_ == ControlKind::list_box) {
        // A combo box's or list box's template text is not an item.
    } else {
        text_ = tmpl.text;
    }
}

DlgItem::~DlgItem() {
    if (subclass_) {
        subclass_->item_ = nullptr;
        subclass_->attach_host(nullptr);
    }
    attach_host(nullptr);
    unregister_window_handle(handle_);
}

void DlgItem::changed(unsigned what) {
    if (DialogHost* host = parent_->dialog_host()) host->item_changed(*this, what);
}

bool DlgItem::is_button() const { return class_name_ == "Button"; }

void DlgItem::ModifyStyle(unsigned remove, unsigned add) {
    style_ = (style_ & ~remove) | add;
    changed(ITEM_STATE);
}

void DlgItem::SetButtonStyle(unsigned style, bool redraw) {
    if (subclass_) style = subclass_->OnSetButtonStyle(style);
    style_ = (style_ & ~static_cast<unsigned>(BS_TYPEMASK)) | (style & BS_TYPEMASK);
    changed(ITEM_STATE);
    if (redraw) Invalidate();
}

unsigned DlgItem::get_dlg_code() const {
    unsigned code = 0;
    if (is_button()) {
        code = DLGC_BUTTON;
        const unsigned type = style_ & BS_TYPEMASK;
        if (type == BS_PUSHBUTTON) code |= DLGC_UNDEFPUSHBUTTON;
        if (type == BS_DEFPUSHBUTTON) code |= DLGC_DEFPUSHBUTTON;
    }
    return subclass_ ? subclass_->OnGetDlgCode(code) : code;
}

Rect DlgItem::GetWindowRect() const {
    const Point p = parent_->ClientToScreen({rect_.left, rect_.top});
    return {p.x, p.y, p.x + rect_.width(), p.y + rect_.height()};
}

void DlgItem::MoveWindow(const Rect& rect_in_parent, bool repaint) {
    base_rect_ = rect_in_parent;
    base_client_ = parent_->client_size();
    const bool resized = rect_in_parent.width() != rect_.width() || rect_in_parent.height() != rect_.height();
    rect_ = rect_in_parent;
    changed(ITEM_RECT);
    if (resized && subclass_) subclass_->on_size({rect_.width(), rect_.height()});
    if (repaint) Invalidate();
}

void DlgItem::follow_resize(Size client) {
    const auto follow = [](int& low, int& high, bool at_low, bool at_high, int grown) {
        if (at_high) {
            high += grown;
            if (!at_low) low += grown;
        } else if (!at_low) {
            low += grown / 2;
            high += grown / 2;
        }
        high = std::max(high, low);
    };
    Rect r = base_rect_;
    follow(r.left, r.right, anchor_ & ANCHOR_LEFT, anchor_ & ANCHOR_RIGHT, client.cx - base_client_.cx);
    follow(r.top, r.bottom, anchor_ & ANCHOR_TOP, anchor_ & ANCHOR_BOTTOM, client.cy - base_client_.cy);
    if (r == rect_) return;
    const bool resized = r.width() != rect_.width() || r.height() != rect_.height();
    rect_ = r;
    changed(ITEM_RECT);
    if (resized && subclass_) subclass_->on_size({rect_.width(), rect_.height()});
    Invalidate();
}

void DlgItem::SetWindowText(const std::string& text) {
    if (kind_ == ControlKind::combo_box && (style_ & CBS_TYPEMASK) == CBS_DROPDOWNLIST) {
        // A drop-down list shows only its items: the text selects one.
        const int index = FindStringExact(-1, text);
        if (index != CB_ERR) SetCurSel(index);
        return;
    }
    text_ = text;
    changed(ITEM_TEXT);
    if (kind_ == ControlKind::edit && !(style_ & ES_MULTILINE)) parent_->notify_command(*this, EN_CHANGE);
}

bool DlgItem::EnableWindow(bool enable) {
    const bool was_disabled = !IsWindowEnabled();
    if (was_disabled == !enable) return was_disabled;
    if (enable)
        style_ &= ~static_cast<unsigned>(WS_DISABLED);
    else
        style_ |= WS_DISABLED;
    if (!enable) {
        pushed_ = false;
        if (HasCapture()) ReleaseCapture();
    }
    changed(ITEM_STATE);
    if (subclass_) subclass_->OnEnable(enable);
    Invalidate();
    return was_disabled;
}

bool DlgItem::ShowWindow(int show_command) {
    const bool was_visible = IsWindowVisible();
    if (show_command == SW_HIDE)
        style_ &= ~static_cast<unsigned>(WS_VISIBLE);
    else
        style_ |= WS_VISIBLE;
    if (was_visible != IsWindowVisible()) changed(ITEM_STATE);
    return was_visible;
}

void DlgItem::SetFocus() { parent_->set_focus_item(this); }

int DlgItem::GetCheck() const {
    int check = check_;
    if (subclass_ && subclass_->OnGetCheck(check)) return check;
    return check_;
}

void DlgItem::SetCheck(int check) {
    if (subclass_ && subclass_->OnSetCheck(check)) return;
    const unsigned type = style_ & BS_TYPEMASK;
    const bool three_state = type == BS_3STATE || type == BS_AUTO3STATE;
    check = check == BST_INDETERMINATE && !three_state ? BST_CHECKED : check;
    if (check < BST_UNCHECKED || check > BST_INDETERMINATE) check = BST_UNCHECKED;
    if (check_ == check) return;
    check_ = check;
    changed(ITEM_CHECK);
    Invalidate();
}

void DlgItem::SetLimitText(int limit) {
    limit_ = std::max(0, limit);
    changed(ITEM_TEXT);
}

void DlgItem::SetSel(int start, int end) {
    const int length = utf8_length(text_);
    if (start < 0) {
        // (-1, any): no selection, the caret stays.
        sel_end_ = sel_start_;
        return;
    }
    sel_start_ = std::min(start, length);
    sel_end_ = end < 0 ? length : std::min(end, length);
}

void DlgItem::GetSel(int& start, int& end) const {
    start = sel_start_;
    end = sel_end_;
}

int DlgItem::AddString(const std::string& text) {
    int index = static_cast<int>(items_.size());
    const unsigned sort = kind_ == ControlKind::combo_box ? unsigned(CBS_SORT) : unsigned(LBS_SORT);
    if (style_ & sort) {
        index = 0;
        while (index < static_cast<int>(items_.size()) &&
               !(text < items_[static_cast<std::size_t>(index)]))
            ++index;
    }
    return InsertString(index, text);
}

int DlgItem::InsertString(int index, const std::string& text) {
    if (index < 0 || index > static_cast<int>(items_.size())) index = static_cast<int>(items_.size());
    items_.insert(items_.begin() + index, text);
    item_data_.insert(item_data_.begin() + index, 0);
    if (selection_ >= index) ++selection_;
    changed(ITEM_LIST);
    return index;
}

int DlgItem::DeleteString(int index) {
    if (index < 0 || index >= static_cast<int>(items_.size())) return CB_ERR;
    if (subclass_) subclass_->OnDeleteItem(index);
    items_.erase(items_.begin() + index);
    item_data_.erase(item_data_.begin() + index);
    if (selection_ == index)
        selection_ = -1;
    else if (selection_ > index)
        --selection_;
    changed(ITEM_LIST);
    return static_cast<int>(items_.size());
}

void DlgItem::ResetContent() {
    if (subclass_)
        for (int i = static_cast<int>(items_.size()) - 1; i >= 0; --i) subclass_->OnDeleteItem(i);
    items_.clear();
    item_data_.clear();
    selection_ = -1;
    if (kind_ == ControlKind::combo_box && (style_ & CBS_TYPEMASK) == CBS_DROPDOWNLIST) text_.clear();
    changed(ITEM_LIST | ITEM_TEXT);
}

int DlgItem::SetCurSel(int index) {
    if (kind_ == ControlKind::tab) {
        if (index < 0 || index >= static_cast<int>(rows_.size())) return -1;
        const int previous = std::exchange(selection_, index);
        if (previous != index) {
            changed(ITEM_LIST);
            Invalidate();
        }
        return previous;
    }
    if (index < 0 || index >= static_cast<int>(items_.size())) {
        selection_ = -1;
        if (kind_ == ControlKind::combo_box && (style_ & CBS_TYPEMASK) == CBS_DROPDOWNLIST) text_.clear();
        changed(ITEM_LIST | ITEM_TEXT);
        return CB_ERR;
    }
    selection_ = index;
    if (kind_ == ControlKind::combo_box) text_ = items_[static_cast<std::size_t>(index)];
    changed(ITEM_LIST | ITEM_TEXT);
    return index;
}

std::string DlgItem::GetLBText(int index) const {
    if (index < 0 || index >= static_cast<int>(items_.size())) return std::string();
    return items_[static_cast<std::size_t>(index)];
}

int DlgItem::FindStringExact(int start, const std::string& text) const {
    const int n = static_cast<int>(items_.size());
    for (int k = 1; k <= n; ++k) {
        const int i = (start + k) % n;
        if (i >= 0 && equal_ignoring_ascii_case(items_[static_cast<std::size_t>(i)], text)) return i;
    }
    return CB_ERR;
}

int DlgItem::FindString(int start, const std::string& prefix) const {
    const int n = static_cast<int>(items_.size());
    for (int k = 1; k <= n; ++k) {
        const int i = (start + k) % n;
        if (i >= 0 && starts_with_no_case(items_[static_cast<std::size_t>(i)], prefix)) return i;
    }
    return CB_ERR;
}

int DlgItem::SelectString(int start, const std::string& prefix) {
    const int index = FindString(start, prefix);
    if (index == CB_ERR) return CB_ERR;
    return SetCurSel(index);
}

int DlgItem::SetItemData(int index, long data) {
    if (kind_ == ControlKind::tab || kind_ == ControlKind::list_view) {
        if (index < 0 || index >= static_cast<int>(row_info_.size())) return CB_ERR;
        row_info_[static_cast<std::size_t>(index)].data = data;
        return 0;
    }
    if (index < 0 || index >= static_cast<int>(item_data_.size())) return CB_ERR;
    item_data_[static_cast<std::size_t>(index)] = data;
    return 0;
}

long DlgItem::GetItemData(int index) const {
    if (kind_ == ControlKind::tab || kind_ == ControlKind::list_view) {
        if (index < 0 || index >= static_cast<int>(row_info_.size())) return CB_ERR;
        return row_info_[static_cast<std::size_t>(index)].data;
    }
    if (index < 0 || index >= static_cast<int>(item_data_.size())) return CB_ERR;
    return item_data_[static_cast<std::size_t>(index)];
}

const ImageList* DlgItem::SetImageList(const ImageList* images, int) {
    const ImageList* old = std::exchange(images_, images);
    changed(ITEM_LIST);
    Invalidate();
    return old;
}

const ImageList* DlgItem::GetImageList(int) const { return images_; }

int DlgItem::InsertItem(int row, const std::string& text, int image) {
    const int at = InsertItem(row, text);
    row_info_[static_cast<std::size_t>(at)].image = image;
    return at;
}

bool DlgItem::SetItemImage(int row, int image) {
    if (row < 0 || row >= static_cast<int>(row_info_.size())) return false;
    row_info_[static_cast<std::size_t>(row)].image = image;
    changed(ITEM_LIST);
    Invalidate();
    return true;
}

int DlgItem::GetItemImage(int row) const {
    if (row < 0 || row >= static_cast<int>(row_info_.size())) return -1;
    return row_info_[static_cast<std::size_t>(row)].image;
}

int DlgItem::InsertColumn(int column, const std::string& heading, int width) {
    if (column < 0 || column > static_cast<int>(columns_.size())) column = static_cast<int>(columns_.size());
    columns_.insert(columns_.begin() + column, Column{heading, width});
    for (auto& row : rows_)
        if (column <= static_cast<int>(row.size())) row.insert(row.begin() + column, std::string());
    changed(ITEM_LIST);
    return column;
}

int DlgItem::GetColumnWidth(int column) const {
    if (column < 0 || column >= static_cast<int>(columns_.size())) return 0;
    return columns_[static_cast<std::size_t>(column)].width;
}

int DlgItem::InsertItem(int row, const std::string& text) {
    if (row < 0 || row > static_cast<int>(rows_.size())) row = static_cast<int>(rows_.size());
    std::vector<std::string> cells(std::max<std::size_t>(1, columns_.size()));
    cells[0] = text;
    rows_.insert(rows_.begin() + row, std::move(cells));
    row_info_.insert(row_info_.begin() + row, RowInfo{});
    if (kind_ == ControlKind::list_view && anchor_row_ >= row) ++anchor_row_;
    if (kind_ == ControlKind::tab) {
        if (selection_ < 0)
            selection_ = 0;
        else if (selection_ >= row)
            ++selection_;
    }
    changed(ITEM_LIST);
    return row;
}

bool DlgItem::SetItemText(int row, int column, const std::string& text) {
    if (row < 0 || row >= static_cast<int>(rows_.size()) || column < 0) return false;
    auto& cells = rows_[static_cast<std::size_t>(row)];
    if (column >= static_cast<int>(std::max<std::size_t>(1, columns_.size()))) return false;
    if (column >= static_cast<int>(cells.size())) cells.resize(static_cast<std::size_t>(column) + 1);
    cells[static_cast<std::size_t>(column)] = text;
    changed(ITEM_LIST);
    return true;
}

std::string DlgItem::GetItemText(int row, int column) const {
    if (row < 0 || row >= static_cast<int>(rows_.size()) || column < 0) return std::string();
    const auto& cells = rows_[static_cast<std::size_t>(row)];
    return column < static_cast<int>(cells.size()) ? cells[static_cast<std::size_t>(column)] : std::string();
}

bool DlgItem::DeleteItem(int row) {
    if (row < 0 || row >= static_cast<int>(rows_.size())) return false;
    rows_.erase(rows_.begin() + row);
    row_info_.erase(row_info_.begin() + row);
    if (kind_ == ControlKind::list_view) {
        if (anchor_row_ > row) --anchor_row_;
        else if (anchor_row_ == row) anchor_row_ = -1;
        top_row_ = std::clamp(top_row_, 0, std::max(0, static_cast<int>(rows_.size()) - 1));
    }
    // A tab control keeps a tab selected while it has one.
    if (kind_ == ControlKind::tab && (selection_ > row || selection_ >= static_cast<int>(rows_.size())))
        selection_ = rows_.empty() ? -1 : selection_ - 1;
    changed(ITEM_LIST);
    return true;
}

bool DlgItem::DeleteAllItems() {
    rows_.clear();
    row_info_.clear();
    top_row_ = 0;
    anchor_row_ = -1;
    if (kind_ == ControlKind::tab) selection_ = -1;
    changed(ITEM_LIST);
    return true;
}

void DlgItem::set_list_metrics(int header_height, int row_height) {
    header_height_ = std::max(0, header_height);
    row_height_ = std::max(1, row_height);
}

unsigned DlgItem::SubItemHitTest(Point point, int& row, int& column) const {
    row = -1;
    column = -1;
    const int header = list_header_height();
    if (point.y < header || point.x < 0) return LVHT_NOWHERE;
    const int r = (point.y - header) / row_height_ + top_row_;
    if (r >= static_cast<int>(rows_.size())) return LVHT_NOWHERE;
    int left = 0;
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        const int right = left + columns_[c].width;
        if (point.x >= left && point.x < right) {
            row = r;
            column = static_cast<int>(c);
            return LVHT_ONITEMLABEL;
        }
        left = right;
    }
    return LVHT_NOWHERE;
}

void DlgItem::SetRange32(int lower, int upper) {
    lower_ = lower;
    upper_ = upper;
    const int lo = std::min(lower, upper), hi = std::max(lower, upper);
    pos_ = std::clamp(pos_, lo, hi);
    changed(ITEM_SPIN);
}

void DlgItem::GetRange32(int& lower, int& upper) const {
    lower = lower_;
    upper = upper_;
}

int DlgItem::SetPos32(int pos) {
    const int lo = std::min(lower_, upper_), hi = std::max(lower_, upper_);
    const int old = pos_;
    pos_ = std::clamp(pos, lo, hi);
    changed(ITEM_SPIN);
    update_buddy_text();
    return old;
}

DlgItem* DlgItem::SetBuddy(DlgItem* buddy) {
    DlgItem* old = GetBuddy();
    buddy_ = buddy ? buddy->GetSafeHwnd() : 0;
    changed(ITEM_SPIN);
    return old;
}

DlgItem* DlgItem::GetBuddy() const { return dynamic_cast<DlgItem*>(window_from_handle(buddy_)); }

void DlgItem::update_buddy_text() {
    if (!(style_ & UDS_SETBUDDYINT)) return;
    if (DlgItem* buddy = GetBuddy()) {
        const std::string text = std::to_string(pos_);
        if (buddy->GetWindowText() != text) buddy->SetWindowText(text);
    }
}

void DlgItem::click() {
    switch (style_ & BS_TYPEMASK) {
        case BS_AUTOCHECKBOX: SetCheck(check_ == BST_UNCHECKED ? BST_CHECKED : BST_UNCHECKED); break;
        case BS_AUTO3STATE: SetCheck((check_ + 1) % 3); break;
        case BS_AUTORADIOBUTTON: {
            // The other radio buttons of the group go out.
            for (DlgItem* other = parent_->GetNextDlgGroupItem(this); other && other != this;
                 other = parent_->GetNextDlgGroupItem(other))
                if ((other->style_ & BS_TYPEMASK) == BS_AUTORADIOBUTTON) other->SetCheck(BST_UNCHECKED);
            SetCheck(BST_CHECKED);
            break;
        }
        default: break;
    }
    parent_->notify_command(*this, BN_CLICKED);
}

void DlgItem::standard_mouse(const MouseInput& input) {
    if (!IsWindowEnabled()) return;
    using Kind = MouseInput::Kind;
    const bool down = input.kind == Kind::left_down || input.kind == Kind::left_double;
    if (is_button() && (style_ & BS_TYPEMASK) != BS_GROUPBOX) {
        if (down) {
            SetFocus();
            pushed_ = true;
            SetCapture();
            Invalidate();
        } else if (input.kind == Kind::move && HasCapture()) {
            const bool inside = GetClientRect().contains(input.point);
            if (inside != pushed_) {
                pushed_ = inside;
                Invalidate();
            }
        } else if (input.kind == Kind::left_up && HasCapture()) {
            ReleaseCapture();
            const bool was_pushed = pushed_;
            pushed_ = false;
            Invalidate();
            if (was_pushed && GetClientRect().contains(input.point)) click();
        }
        return;
    }
    if (kind_ == ControlKind::tab) {
        // The selection changes as the button goes down, as the toolkit's does.
        if (down)
            if (const int index = HitTest(input.point); index >= 0) parent_->user_select(*this, index);
        return;
    }
    if (kind_ == ControlKind::list_view) {
        if (down) list_click(input.point, input.flags);
        return;
    }
    if (kind_ == ControlKind::static_text) {
        if (!(style_ & SS_NOTIFY)) return;
        if (input.kind == Kind::left_down) parent_->notify_command(*this, STN_CLICKED);
        if (input.kind == Kind::left_double) parent_->notify_command(*this, STN_DBLCLK);
        return;
    }
    if (owner_drawn_combo()) {
        // The list drops as the button goes down; the focus comes first.
        if (input.kind == Kind::left_down) {
            SetFocus();
            if (parent_->GetFocus() == this) DropDown();
        }
        return;
    }
    if (down && (style_ & WS_TABSTOP)) SetFocus();
}

void ControlWnd::DefaultKey(const KeyInput& key) {
    if (item_) item_->standard_key(key);
}

void ControlWnd::DefaultWheel(const WheelInput& wheel) {
    if (item_) item_->standard_wheel(wheel);
}

ControlWnd::~ControlWnd() { UnsubclassWindow(); }

bool ControlWnd::SubclassDlgItem(int id, Dialog* parent) {
    return parent && SubclassWindow(parent->GetDlgItem(id));
}

bool ControlWnd::SubclassWindow(DlgItem* item) {
    if (!item || item->subclass_ || item_) return false;
    item_ = item;
    item->subclass_ = this;
    attach_host(item->host());
    PreSubclassWindow();
    item->changed(ITEM_ALL);
    return true;
}

DlgItem* ControlWnd::UnsubclassWindow() {
    DlgItem* item = std::exchange(item_, nullptr);
    if (item) {
        item->subclass_ = nullptr;
        item->changed(ITEM_ALL);
    }
    attach_host(nullptr);
    return item;
}

WindowHandle ControlWnd::GetSafeHwnd() const { return item_ ? item_->GetSafeHwnd() : 0; }
Dialog* ControlWnd::GetParent() const { return item_ ? item_->GetParent() : nullptr; }
int ControlWnd::GetDlgCtrlID() const { return item_ ? item_->GetDlgCtrlID() : 0; }
unsigned ControlWnd::GetStyle() const { return item_ ? item_->GetStyle() : 0; }

void ControlWnd::ModifyStyle(unsigned remove, unsigned add) {
    if (item_) item_->ModifyStyle(remove, add);
}

std::string ControlWnd::GetWindowText() const { return item_ ? item_->GetWindowText() : std::string(); }

void ControlWnd::SetWindowText(const std::string& text) {
    if (item_) item_->SetWindowText(text);
}

bool ControlWnd::IsWindowEnabled() const { return item_ && item_->IsWindowEnabled(); }
bool ControlWnd::IsWindowVisible() const { return item_ && item_->IsWindowVisible(); }
Rect ControlWnd::GetWindowRect() const { return item_ ? item_->GetWindowRect() : Rect{}; }

void ControlWnd::MoveWindow(const Rect& rect_in_parent, bool repaint) {
    if (item_) item_->MoveWindow(rect_in_parent, repaint);
}

void ControlWnd::SetFocus() {
    if (item_) item_->SetFocus();
}

bool ControlWnd::HasFocus() const { return item_ && item_->GetParent()->GetFocus() == item_; }

void ControlWnd::TrackMouseLeave() {
    if (item_) item_->track_leave_ = true;
}

void ControlWnd::SetTimer(unsigned timer_id, int milliseconds) {
    if (item_ && item_->GetParent()->dialog_host())
        item_->GetParent()->dialog_host()->set_item_timer(*item_, timer_id, milliseconds);
}

void ControlWnd::KillTimer(unsigned timer_id) {
    if (item_ && item_->GetParent()->dialog_host())
        item_->GetParent()->dialog_host()->kill_item_timer(*item_, timer_id);
}

Point ControlWnd::GetCursorPos() const {
    if (item_ && item_->GetParent()->dialog_host()) return item_->GetParent()->dialog_host()->cursor_pos();
    return {};
}

void ControlWnd::MessageBeep(unsigned type) {
    if (item_ && item_->GetParent()->dialog_host()) item_->GetParent()->dialog_host()->message_beep(type);
}

void ControlWnd::Default() {
    if (!item_ || !item_->pending_ || item_->default_done_) return;
    item_->default_done_ = true;
    item_->standard_mouse(*item_->pending_);
}

void ControlWnd::DefaultWith(const MouseInput& input) {
    if (!item_ || item_->default_done_) return;
    item_->default_done_ = true;
    item_->standard_mouse(input);
}

}  // namespace plat
