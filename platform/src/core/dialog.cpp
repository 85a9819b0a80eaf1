#include "plat/dialog.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "dialog_internal.h"

namespace plat {
namespace {

// The host of a dialog that no runner shows: it asks nothing of a screen.
class NoScreenHost : public DialogHost {
public:
    Rect client_rect() const override { return {}; }
    void invalidate(const Rect*, bool) override {}
    void set_capture() override {}
    void release_capture() override {}
    bool has_capture() const override { return false; }
    void set_cursor(int) override {}
    Point client_to_screen(Point p) const override { return p; }
    Point screen_to_client(Point p) const override { return p; }
    void item_added(DlgItem&) override {}
    void item_removing(DlgItem&) override {}
    void item_changed(DlgItem&, unsigned) override {}
    void invalidate_item(DlgItem&, const Rect*) override {}
    void set_item_capture(DlgItem* item) override { capture_ = item; }
    DlgItem* item_capture() const override { return capture_; }
    void set_item_cursor(DlgItem&, int) override {}
    void set_item_timer(DlgItem&, unsigned, int) override {}
    void kill_item_timer(DlgItem&, unsigned) override {}
    Point cursor_pos() const override { return {}; }
    void caption_changed() override {}
    void tips_changed() override {}
    void message_beep(unsigned) override {}
    void end_dialog(int) override {}
    DialogHost* create_child(Dialog& child, DlgItem&) override {
        return (children_[&child] = std::make_unique<NoScreenHost>()).get();
    }
    void child_destroyed(Dialog& child) override { children_.erase(&child); }

private:
    DlgItem* capture_ = nullptr;
    std::map<const Dialog*, std::unique_ptr<NoScreenHost>> children_;
};

// Dialog units.
constexpr int kClosedComboHeight = 14;

bool is_push_button(const DlgItem& item) {
    return (item.get_dlg_code() & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}

std::vector<Dialog*>& modeless_windows() {
    static std::vector<Dialog*> windows;
    return windows;
}

}  // namespace

std::vector<Dialog*> modeless_dialogs() { return modeless_windows(); }

Dialog::Dialog() = default;

Dialog::Dialog(int template_id, Wnd* parent) : parent_(parent), help_id_(static_cast<unsigned>(template_id)) {
    if (const DialogTemplate* t = find_dialog_template(template_id)) set_template(*t);
}

Dialog::Dialog(DialogTemplate tmpl, Wnd* parent) : parent_(parent) {
    help_id_ = static_cast<unsigned>(tmpl.id);
    set_template(std::move(tmpl));
}

Dialog::~Dialog() {
    if (has_window()) {
        if (!modal_ && !owner_ && dialog_runner()) dialog_runner()->destroy_modeless(*this);
        destroy_window();
    }
    for (ToolTipCtrl* tip : std::vector<ToolTipCtrl*>(tooltips_)) tip->owner_destroyed();
}

void Dialog::set_template(DialogTemplate tmpl) {
    template_ = std::move(tmpl);
    caption_ = template_.caption;
    has_template_ = true;
}

int Dialog::DoModal() {
    if (!has_template_ || has_window()) return -1;
    if (DialogRunner* runner = dialog_runner()) return runner->run_modal(*this);
    // No screen: the user closes the dialog at once.
    NoScreenHost host;
    if (!create_window(host, true)) return -1;
    init_dialog();
    if (!ended_) {
        std::fprintf(stderr, "dialog %d \"%s\" shown without a screen: cancelled\n", template_.id, caption_.c_str());
        user_close();
    }
    if (!ended_) EndDialog(IDCANCEL);
    const int result = result_;
    destroy_window();
    return result;
}

bool Dialog::Create(int template_id, Wnd* parent) {
    const DialogTemplate* t = find_dialog_template(template_id);
    if (!t) return false;
    help_id_ = static_cast<unsigned>(template_id);
    return CreateIndirect(*t, parent);
}

bool Dialog::CreateIndirect(DialogTemplate tmpl, Wnd* parent) {
    if (has_window()) return false;
    parent_ = parent;
    if (help_id_ == 0) help_id_ = static_cast<unsigned>(tmpl.id);
    set_template(std::move(tmpl));
    DialogRunner* runner = dialog_runner();
    return runner && runner->create_modeless(*this);
}

bool Dialog::CreateChild(DialogTemplate tmpl, DlgItem& frame) {
    Dialog* owner = frame.GetParent();
    if (has_window() || !owner || !owner->has_window() || !owner->host_) return false;
    if (help_id_ == 0) help_id_ = static_cast<unsigned>(tmpl.id);
    set_template(std::move(tmpl));
    DialogHost* host = owner->host_->create_child(*this, frame);
    if (!host) return false;
    owner_ = owner;
    frame_ = frame.GetSafeHwnd();
    parent_ = owner;
    set_base_units(owner->base_units());
    if (!create_window(*host, false)) {
        owner_ = nullptr;
        frame_ = 0;
        owner->host_->child_destroyed(*this);
        return false;
    }
    client_ = {frame.rect().width(), frame.rect().height()};
    owner->children_.push_back(this);
    init_dialog();
    if (host_) host_->child_opened();
    return has_window();
}

DlgItem* Dialog::frame_item() const { return dynamic_cast<DlgItem*>(window_from_handle(frame_)); }

void Dialog::ShowScrollBar(bool show) {
    if (!has_window() || show == scroll_shown_) return;
    scroll_shown_ = show;
    const int width = GetSystemMetrics(SM_CXVSCROLL);
    client_.cx = std::max(0, client_.cx + (show ? -width : width));
    host_->scroll_bar_changed();
}

namespace {
// The last position of a scroll bar: the page's top at the range's end.
int last_scroll_pos(const ScrollInfo& info) { return std::max(info.min, info.max - std::max(0, info.page - 1)); }
}  // namespace

void Dialog::SetScrollInfo(const ScrollInfo& info) {
    scroll_ = info;
    scroll_.pos = std::clamp(info.pos, info.min, last_scroll_pos(info));
    if (host_) host_->scroll_bar_changed();
}

int Dialog::SetScrollPos(int pos) {
    const int old = scroll_.pos;
    scroll_.pos = std::clamp(pos, scroll_.min, last_scroll_pos(scroll_));
    if (host_ && scroll_.pos != old) host_->scroll_bar_changed();
    return old;
}

void Dialog::ScrollWindow(int dx, int dy) {
    if (!has_window() || (dx == 0 && dy == 0)) return;
    for (const auto& item : items_) {
        Rect r = item->rect();
        r.left += dx;
        r.right += dx;
        r.top += dy;
        r.bottom += dy;
        item->MoveWindow(r);
    }
}

void Dialog::user_vscroll(int code, int thumb_position) {
    if (has_window() && enabled_) OnVScroll(code, thumb_position);
}

bool Dialog::user_wheel(const WheelInput& wheel) { return has_window() && enabled_ && OnMouseWheel(wheel); }

bool Dialog::DestroyWindow() {
    if (!has_window()) return false;
    if (!modal_ && !owner_ && dialog_runner()) dialog_runner()->destroy_modeless(*this);
    if (has_window()) destroy_window();
    return true;
}

void Dialog::EndDialog(int result) {
    if (!has_window()) return;
    ended_ = true;
    result_ = result;
    if (host_) host_->end_dialog(result);
}

bool Dialog::UpdateData(bool save_and_validate) {
    DataExchange dx(*this, save_and_validate);
    try {
        DoDataExchange(&dx);
    } catch (const DataExchangeFailure&) {
        return false;
    }
    return true;
}

void Dialog::SetWindowText(const std::string& caption) {
    caption_ = caption;
    if (host_) host_->caption_changed();
}

DlgItem* Dialog::GetDlgItem(int id) const {
    for (const auto& item : items_)
        if (item->GetDlgCtrlID() == id) return item.get();
    return nullptr;
}

std::string Dialog::caption_of(const DlgItem* item) const {
    if (!item) return {};
    // The label the user reads beside the field: on its row and ending left
    // of it, the nearest; else just above it, over its left part.
    const Rect field = item->rect();
    const int row = (field.top + field.bottom) / 2;
    const DlgItem* beside = nullptr;
    const DlgItem* above = nullptr;
    for (const auto& other : items_) {
        const ControlKind kind = other->kind();
        if (other.get() == item || other->GetWindowText().empty() ||
            (kind != ControlKind::static_text && kind != ControlKind::radio && kind != ControlKind::check_box))
            continue;
        const Rect r = other->rect();
        if (r.top <= row && row < r.bottom && r.right <= field.left + 2) {
            if (!beside || r.right > beside->rect().right) beside = other.get();
        } else if (r.bottom <= field.top + 1 && field.top - r.bottom <= field.height() && r.left <= field.left + 2 &&
                   r.right > field.left) {
            if (!above || r.bottom > above->rect().bottom) above = other.get();
        }
    }
    const DlgItem* label = beside ? beside : above;
    if (!label) return {};
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    std::string text;
    for (const char c : label->GetWindowText())
        if (c != '&') text += c;
    while (!text.empty() && (blank(text.back()) || text.back() == ':')) text.pop_back();
    std::size_t start = 0;
    while (start < text.size() && blank(text[start])) ++start;
    return text.substr(start);
}

DlgItem* Dialog::CreateDlgItem(const ControlTemplate& tmpl, const Rect& rect) {
    if (!has_window()) return nullptr;
    items_.push_back(std::make_unique<DlgItem>(*this, tmpl, rect));
    DlgItem* item = items_.back().get();
    host_->item_added(*item);
    return item;
}

bool Dialog::DestroyDlgItem(DlgItem* item) {
    const auto it = std::find_if(items_.begin(), items_.end(), [&](const auto& p) { return p.get() == item; });
    if (it == items_.end()) return false;
    if (GetFocus() == item) set_focus_item(nullptr);
    if (ControlWnd* sub = item->subclass()) {
        sub->OnDestroy();
        sub->UnsubclassWindow();
    }
    if (host_->item_capture() == item) host_->set_item_capture(nullptr);
    host_->item_removing(*item);
    items_.erase(it);
    return true;
}

std::string Dialog::GetDlgItemText(int id) const {
    const DlgItem* item = GetDlgItem(id);
    return item ? item->GetWindowText() : std::string();
}

void Dialog::SetDlgItemText(int id, const std::string& text) {
    if (DlgItem* item = GetDlgItem(id)) item->SetWindowText(text);
}

unsigned Dialog::GetDlgItemInt(int id, bool* translated, bool is_signed) const {
    if (translated) *translated = false;
    const DlgItem* item = GetDlgItem(id);
    if (!item) return 0;
    const std::string text = item->GetWindowText();
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (is_signed && i < text.size() && text[i] == '-') {
        negative = true;
        ++i;
    }
    const std::size_t digits = i;
    long long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > 0xFFFFFFFFLL) return 0;
    }
    if (i == digits || i != text.size()) return 0;
    if (negative) value = -value;
    if (is_signed ? (value < INT_MIN || value > INT_MAX) : value > static_cast<long long>(UINT_MAX)) return 0;
    if (translated) *translated = true;
    return static_cast<unsigned>(value);
}

void Dialog::SetDlgItemInt(int id, unsigned value, bool is_signed) {
    SetDlgItemText(id, is_signed ? std::to_string(static_cast<int>(value)) : std::to_string(value));
}

void Dialog::CheckDlgButton(int id, int check) {
    if (DlgItem* item = GetDlgItem(id)) item->SetCheck(check);
}

int Dialog::IsDlgButtonChecked(int id) const {
    const DlgItem* item = GetDlgItem(id);
    return item ? item->GetCheck() : BST_UNCHECKED;
}

void Dialog::CheckRadioButton(int first, int last, int check) {
    for (const auto& item : items_) {
        const int id = item->GetDlgCtrlID();
        if (id >= first && id <= last && item->class_name() == "Button")
            item->SetCheck(id == check ? BST_CHECKED : BST_UNCHECKED);
    }
}

int Dialog::GetCheckedRadioButton(int first, int last) const {
    for (const auto& item : items_) {
        const int id = item->GetDlgCtrlID();
        if (id >= first && id <= last && item->class_name() == "Button" && item->GetCheck() == BST_CHECKED)
            return id;
    }
    return 0;
}

DlgItem* Dialog::GetFocus() const { return dynamic_cast<DlgItem*>(window_from_handle(focus_)); }

void Dialog::GotoDlgCtrl(DlgItem* item) {
    if (!item || item->GetParent() != this) return;
    set_focus_item(item);
    if (item->kind() == ControlKind::edit) item->SetSel(0, -1);
}

void Dialog::NextDlgCtrl() { GotoDlgCtrl(GetNextDlgTabItem(GetFocus())); }

DlgItem* Dialog::GetNextDlgTabItem(DlgItem* from, bool previous) const {
    const int n = static_cast<int>(items_.size());
    if (n == 0) return nullptr;
    int start = -1;
    for (int i = 0; i < n; ++i)
        if (items_[static_cast<std::size_t>(i)].get() == from) start = i;
    for (int k = 1; k <= n; ++k) {
        const int i = previous ? ((start < 0 ? n : start) - k + 2 * n) % n : (start + k + n) % n;
        DlgItem* item = items_[static_cast<std::size_t>(i)].get();
        if ((item->GetStyle() & WS_TABSTOP) && item->IsWindowVisible() && item->IsWindowEnabled()) return item;
    }
    return nullptr;
}

DlgItem* Dialog::GetNextDlgGroupItem(DlgItem* from, bool previous) const {
    const int n = static_cast<int>(items_.size());
    int at = -1;
    for (int i = 0; i < n; ++i)
        if (items_[static_cast<std::size_t>(i)].get() == from) at = i;
    if (at < 0) return nullptr;
    // The group: from the item with WS_GROUP at or before from, up to the next one.
    int first = at;
    while (first > 0 && !(items_[static_cast<std::size_t>(first)]->GetStyle() & WS_GROUP)) --first;
    int last = at;
    while (last + 1 < n && !(items_[static_cast<std::size_t>(last + 1)]->GetStyle() & WS_GROUP)) ++last;
    const int size = last - first + 1;
    const int next = first + ((at - first + (previous ? size - 1 : 1)) % size);
    return items_[static_cast<std::size_t>(next)].get();
}

void Dialog::SetDefID(int id) {
    def_id_ = id;
    move_default_to(GetFocus());
}

void Dialog::BeginWaitCursor() {
    if (wait_cursor_++ == 0 && host_) host_->set_cursor(IDC_WAIT);
}

void Dialog::EndWaitCursor() {
    if (wait_cursor_ > 0 && --wait_cursor_ == 0 && host_) host_->set_cursor(IDC_ARROW);
}

void Dialog::WinHelp(unsigned long data, unsigned command) { win_help(data, command); }

bool Dialog::OnInitDialog() {
    UpdateData(false);
    return true;
}

void Dialog::OnOK() {
    if (!UpdateData(true)) return;
    EndDialog(IDOK);
}

void Dialog::OnCancel() { EndDialog(IDCANCEL); }

bool Dialog::OnCommand(int id, int code) {
    if (code != BN_CLICKED) return false;
    if (id == IDOK) {
        OnOK();
        return true;
    }
    if (id == IDCANCEL) {
        OnCancel();
        return true;
    }
    return false;
}

bool Dialog::OnNotify(NotifyMessage&, long&) { return false; }

void Dialog::DoDataExchange(DataExchange*) {}

bool Dialog::PreTranslateMessage(Message&) { return false; }

void Dialog::OnSysCommand(unsigned command, long) {
    if ((command & 0xFFF0) == SC_CONTEXTHELP) context_help_mode_ = true;
}

bool Dialog::OnHelpInfo(const HelpInfo&) {
    WinHelp(HID_BASE_RESOURCE + help_id_, HELP_CONTEXT);
    return true;
}

bool Dialog::OnNcActivate(bool) { return true; }

void Dialog::OnDrawItem(int, DrawItemStruct&) {}

void Dialog::OnSysColorChange() {
    for (const auto& item : items_)
        if (item->subclass()) item->subclass()->OnSysColorChange();
}

bool Dialog::create_window(DialogHost& host, bool modal) {
    if (!has_template_ || has_window()) return false;
    handle_ = register_window_handle(this);
    host_ = &host;
    attach_host(&host);
    modal_ = modal;
    ended_ = false;
    visible_ = true;
    enabled_ = true;
    if (!modal && !owner_) modeless_windows().push_back(this);
    scroll_shown_ = false;
    scroll_ = ScrollInfo{};
    result_ = 0;
    context_help_mode_ = false;
    focus_ = 0;
    last_mouse_ = 0;
    def_id_ = 0;
    current_default_ = 0;
    client_ = min_client_size();
    for (const ControlTemplate& c : template_.controls) {
        Rect rect = c.rect;
        // A combo box's template height is that of its dropped list; closed it is one field high.
        if (c.kind == ControlKind::combo_box) rect.bottom = std::min(rect.bottom, rect.top + kClosedComboHeight);
        items_.push_back(std::make_unique<DlgItem>(*this, c, dialog_to_pixels(rect)));
        DlgItem& item = *items_.back();
        // An auto-buddy spin takes the control before it.
        if (item.kind() == ControlKind::spin && (item.GetStyle() & UDS_AUTOBUDDY) && items_.size() > 1)
            item.buddy_ = items_[items_.size() - 2]->GetSafeHwnd();
        if (item.is_button() && (item.GetStyle() & BS_TYPEMASK) == BS_DEFPUSHBUTTON && def_id_ == 0) {
            def_id_ = item.GetDlgCtrlID();
            current_default_ = item.GetSafeHwnd();
        }
    }
    if (def_id_ == 0) def_id_ = IDOK;
    return true;
}

void Dialog::init_dialog() {
    const bool set_focus = OnInitDialog();
    if (!ended_ && set_focus && !GetFocus()) GotoDlgCtrl(GetNextDlgTabItem(nullptr));
}

void Dialog::destroy_window() {
    if (!has_window()) return;
    OnDestroy();
    // Child dialogs go before the controls they lie in.
    for (Dialog* child : std::vector<Dialog*>(children_)) child->destroy_window();
    for (const auto& item : items_)
        if (ControlWnd* sub = item->subclass()) {
            sub->OnDestroy();
            sub->UnsubclassWindow();
        }
    for (ToolTipCtrl* tip : std::vector<ToolTipCtrl*>(tooltips_)) tip->owner_destroyed();
    tooltips_.clear();
    if (host_ && host_->item_capture()) host_->set_item_capture(nullptr);
    items_.clear();
    focus_ = 0;
    current_default_ = 0;
    attach_host(nullptr);
    host_ = nullptr;
    unregister_window_handle(handle_);
    handle_ = 0;
    std::erase(modeless_windows(), this);
    wait_cursor_ = 0;
    if (Dialog* owner = std::exchange(owner_, nullptr)) {
        frame_ = 0;
        std::erase(owner->children_, this);
        if (owner->host_) owner->host_->child_destroyed(*this);
    }
    PostNcDestroy();
}

Rect Dialog::dialog_to_pixels(const Rect& dlu) const {
    const auto x = [&](int v) { return v * base_units_.cx / 4; };
    const auto y = [&](int v) { return v * base_units_.cy / 8; };
    return {x(dlu.left), y(dlu.top), x(dlu.right), y(dlu.bottom)};
}

Size Dialog::min_client_size() const {
    const Rect r = dialog_to_pixels({0, 0, template_.size.cx, template_.size.cy});
    return {r.right, r.bottom};
}

Size Dialog::client_size() const { return has_window() ? client_ : min_client_size(); }

bool Dialog::ShowWindow(int show_command) {
    const bool was = IsWindowVisible();
    if (!has_window()) return false;
    visible_ = show_command != SW_HIDE;
    if (host_ && was != visible_) host_->show_window(visible_);
    return was;
}

void Dialog::BringWindowToTop() {
    if (host_ && has_window()) host_->raise_window();
}

bool Dialog::EnableWindow(bool enable) {
    const bool was = IsWindowEnabled();
    if (!has_window()) return was;
    enabled_ = enable;
    if (host_ && was != enable) host_->enable_window(enable);
    return was;
}

bool Dialog::takes_input(const DlgItem& item) const { return enabled_ && item.IsWindowEnabled(); }

void Dialog::MoveClientTo(Point screen) {
    if (has_window() && host_) host_->move_window(screen);
}

void Dialog::SetClientSize(Size client) {
    if (!has_window()) return;
    client_ = client;
    if (host_) host_->resize_client(client);
}

Rect Dialog::GetClientScreenRect() const {
    if (!has_window() || !host_) return {};
    const Point origin = host_->client_to_screen({0, 0});
    return {origin.x, origin.y, origin.x + client_.cx, origin.y + client_.cy};
}

void Dialog::user_resize(Size client) {
    if (!has_window() || !is_resizable()) return;
    const Size least = min_client_size();
    client = {std::max(client.cx, least.cx), std::max(client.cy, least.cy)};
    if (client == client_) return;
    client_ = client;
    // By index: a control's on_size may not add or remove controls, but it
    // may look them up.
    for (std::size_t i = 0; i < items_.size(); ++i) items_[i]->follow_resize(client);
    on_size(client);
    Invalidate();
}

void Dialog::user_set_text(DlgItem& item, const std::string& text) {
    if (!takes_input(item)) return;
    const bool edit = item.kind() == ControlKind::edit;
    const bool combo_edit =
        item.kind() == ControlKind::combo_box && (item.GetStyle() & CBS_TYPEMASK) == CBS_DROPDOWN;
    if (!(edit || combo_edit) || (edit && (item.GetStyle() & ES_READONLY))) {
        item.changed(ITEM_TEXT);
        return;
    }
    std::string typed = text;
    if (edit && (item.GetStyle() & ES_NUMBER))
        typed.erase(std::remove_if(typed.begin(), typed.end(),
                                   [](char c) { return !std::isdigit(static_cast<unsigned char>(c)); }),
                    typed.end());
    if (item.GetLimitText() > 0 && utf8_length(typed) > item.GetLimitText())
        typed = utf8_prefix(typed, item.GetLimitText());
    const bool differs = typed != item.text_;
    item.text_ = typed;
    const int length = utf8_length(typed);
    item.sel_start_ = item.sel_end_ = length;
    item.changed(ITEM_TEXT);
    if (differs) notify_command(item, edit ? EN_CHANGE : CBN_EDITCHANGE);
}

void Dialog::user_set_check(DlgItem& item, int check) {
    if (!takes_input(item)) {
        item.changed(ITEM_CHECK);
        return;
    }
    item.SetFocus();
    const unsigned type = item.GetStyle() & BS_TYPEMASK;
    // Only the automatic kinds change themselves; the others wait for the dialog.
    if (type == BS_AUTORADIOBUTTON) {
        item.click();
    } else {
        if (type == BS_AUTOCHECKBOX || type == BS_AUTO3STATE) item.SetCheck(check);
        notify_command(item, BN_CLICKED);
    }
    item.changed(ITEM_CHECK);
}

void Dialog::user_click(DlgItem& item) {
    if (!takes_input(item) || !item.IsWindowVisible()) return;
    if (item.is_button()) {
        item.SetFocus();
        item.click();
    } else if (item.kind() == ControlKind::static_text && (item.GetStyle() & SS_NOTIFY)) {
        notify_command(item, STN_CLICKED);
    }
}

void Dialog::user_select(DlgItem& item, int index) {
    if (!takes_input(item)) {
        item.changed(ITEM_LIST);
        return;
    }
    if (index == item.GetCurSel()) return;
    if (item.kind() == ControlKind::tab) {
        change_tab(item, index);
        return;
    }
    item.SetCurSel(index);
    if (item.kind() == ControlKind::combo_box) notify_command(item, CBN_SELCHANGE);
    if (item.kind() == ControlKind::list_box && (item.GetStyle() & LBS_NOTIFY)) notify_command(item, LBN_SELCHANGE);
}

void Dialog::user_double_click(DlgItem& item) {
    if (!takes_input(item)) return;
    if (item.kind() == ControlKind::list_box && (item.GetStyle() & LBS_NOTIFY)) notify_command(item, LBN_DBLCLK);
    if (item.kind() == ControlKind::combo_box) notify_command(item, CBN_DBLCLK);
}

bool Dialog::pre_translate_key(const KeyInput& key, DlgItem* focus) {
    if (!enabled_) return false;
    Message message;
    message.kind = Message::Kind::key;
    message.key = key;
    message.hwnd = focus && focus->GetParent() == this ? focus->GetSafeHwnd() : handle_;
    if (focus && focus->GetParent() == this && focus->subclass() && focus->subclass()->PreTranslateMessage(message))
        return true;
    return PreTranslateMessage(message);
}

void Dialog::user_key(DlgItem& item, const KeyInput& key) {
    if (!takes_input(item)) return;
    if (item.subclass())
        item.subclass()->on_key(key);
    else
        item.standard_key(key);
}

void Dialog::user_char(DlgItem& item, char32_t ch) {
    if (takes_input(item) && item.subclass()) item.subclass()->OnChar(ch);
}

void Dialog::user_spin(DlgItem& item, int delta) {
    if (item.kind() != ControlKind::spin || !takes_input(item) || delta == 0) return;
    int pos = item.pos_;
    // With an integer buddy the spin counts from what the buddy shows.
    if (DlgItem* buddy = item.GetBuddy(); buddy && (item.GetStyle() & UDS_SETBUDDYINT)) {
        bool ok = false;
        const int shown = static_cast<int>(GetDlgItemInt(buddy->GetDlgCtrlID(), &ok, true));
        if (ok) pos = shown;
    }
    // An up click moves towards the upper end of the range, whichever way it runs.
    NotifyMessage nm{item.GetSafeHwnd(), item.GetDlgCtrlID(), UDN_DELTAPOS, pos,
                     item.lower_ <= item.upper_ ? delta : -delta};
    long prevent = 0;
    if (!item.subclass() || !item.subclass()->OnNotifyReflect(nm, prevent)) OnNotify(nm, prevent);
    if (prevent != 0 || !has_window()) return;
    const int lo = std::min(item.lower_, item.upper_), hi = std::max(item.lower_, item.upper_);
    long long next = static_cast<long long>(pos) + nm.delta;
    if (next < lo || next > hi) {
        if (item.GetStyle() & UDS_WRAP)
            next = next < lo ? hi : lo;
        else
            next = std::clamp<long long>(next, lo, hi);
    }
    item.SetPos32(static_cast<int>(next));
}

void Dialog::user_focus(DlgItem* item) {
    if (enabled_) set_focus_item(item);
}

void Dialog::user_enter() {
    if (!enabled_) return;
    DlgItem* focus = GetFocus();
    DlgItem* target = focus && is_push_button(*focus) ? focus : GetDlgItem(def_id_);
    if (!target) {
        OnCommand(def_id_, BN_CLICKED);
        return;
    }
    if (!target->IsWindowEnabled()) {
        host_->message_beep(0);
        return;
    }
    notify_command(*target, BN_CLICKED);
}

void Dialog::user_escape() {
    if (!enabled_) return;
    DlgItem* focus = GetFocus();
    if (focus && focus->subclass() && focus->IsWindowEnabled() && (focus->get_dlg_code() & DLGC_WANTALLKEYS)) {
        user_key(*focus, KeyInput{VK_ESCAPE, true, 1});
        return;
    }
    user_close();
}

void Dialog::user_close() {
    if (enabled_) OnCommand(IDCANCEL, BN_CLICKED);
}

void Dialog::user_help(DlgItem* over) {
    if (!enabled_) return;
    HelpInfo info;
    info.context_type = HELPINFO_WINDOW;
    info.ctrl_id = over ? over->GetDlgCtrlID() : 0;
    info.item = over ? over->GetSafeHwnd() : handle_;
    info.mouse = host_ ? host_->cursor_pos() : Point{};
    OnHelpInfo(info);
}

void Dialog::user_sys_command(unsigned command) {
    if (enabled_) OnSysCommand(command, 0);
}

void Dialog::user_activate(bool active) {
    for (const auto& item : items_)
        if (item->subclass()) item->subclass()->OnParentActivate(active);
}

void Dialog::user_mouse_left() { mouse_moved_to(0); }

void Dialog::mouse_moved_to(WindowHandle window) {
    if (window == last_mouse_) return;
    const WindowHandle left = std::exchange(last_mouse_, window);
    auto* item = dynamic_cast<DlgItem*>(window_from_handle(left));
    if (item && item->track_leave_) {
        item->track_leave_ = false;
        if (ControlWnd* sub = item->subclass()) sub->OnMouseLeave();
    }
}

void Dialog::mouse_message(Wnd& target, const MouseInput& input) {
    if (!enabled_) return;
    Message message;
    message.kind = Message::Kind::mouse;
    message.mouse = input;
    if (&target == this) {
        message.hwnd = handle_;
    } else if (auto* item = dynamic_cast<DlgItem*>(&target); item && item->GetParent() == this) {
        message.hwnd = item->GetSafeHwnd();
        if (item->subclass() && item->subclass()->PreTranslateMessage(message)) return;
    } else {
        return;
    }
    if (PreTranslateMessage(message)) return;
    dispatch(message);
}

void Dialog::dispatch(Message& message) {
    Wnd* window = window_from_handle(message.hwnd);
    if (!window) return;
    mouse_moved_to(message.hwnd);
    if (window_from_handle(message.hwnd) != window) return;
    for (ToolTipCtrl* tip : std::vector<ToolTipCtrl*>(tooltips_)) tip->observe(message, false);
    if (window == this) {
        on_mouse(message.mouse);
        return;
    }
    auto* item = dynamic_cast<DlgItem*>(window);
    if (!item || item->GetParent() != this) return;
    ControlWnd* sub = item->subclass();
    if (!sub) {
        item->standard_mouse(message.mouse);
        return;
    }
    sub->OnSetCursor();
    item->pending_ = &message.mouse;
    item->default_done_ = false;
    sub->on_mouse(message.mouse);
    // The handler may have destroyed the dialog's window.
    if (window_from_handle(message.hwnd) == item) {
        item->pending_ = nullptr;
        item->default_done_ = false;
    }
}

Wnd* Dialog::window_from_point(Point client) const {
    // A child dialog's controls scrolled out of its client area are not there.
    const Rect shown{0, 0, client_.cx, client_.cy};
    if (owner_ && !shown.contains(client)) return const_cast<Dialog*>(this);
    for (const auto& item : items_) {
        if (!item->IsWindowVisible() || !item->rect().contains(client)) continue;
        // Group boxes and statics without SS_NOTIFY let the mouse through.
        if (item->class_name() == "Button" && (item->GetStyle() & BS_TYPEMASK) == BS_GROUPBOX) continue;
        if (item->class_name() == "Static" && !(item->GetStyle() & SS_NOTIFY) && !item->subclass()) continue;
        // So does a tab control outside its tabs: the page's controls lie over it.
        if (item->kind() == ControlKind::tab &&
            item->HitTest({client.x - item->rect().left, client.y - item->rect().top}) < 0)
            continue;
        if (!item->IsWindowEnabled()) break;
        return item.get();
    }
    return const_cast<Dialog*>(this);
}

void Dialog::item_timer(DlgItem& item, unsigned timer_id) {
    if (item.subclass()) item.subclass()->OnTimer(timer_id);
}

void Dialog::paint_item(DlgItem& item, Dc& dc) {
    const bool owner_draw = item.is_button() && (item.GetStyle() & BS_TYPEMASK) == BS_OWNERDRAW;
    if (owner_draw) {
        DrawItemStruct dis;
        dis.dc = &dc;
        dis.ctrl_id = item.GetDlgCtrlID();
        dis.item_rect = item.GetClientRect();
        if (item.pushed()) dis.item_state |= ODS_SELECTED;
        if (GetFocus() == &item) dis.item_state |= ODS_FOCUS;
        if (!item.IsWindowEnabled()) dis.item_state |= ODS_DISABLED;
        if (item.subclass())
            item.subclass()->DrawItem(dis);
        else
            OnDrawItem(dis.ctrl_id, dis);
        return;
    }
    // The platform draws its tab controls and list views; a control class
    // of one paints over that, as over the toolkit's own drawing.
    if (item.kind() == ControlKind::tab) paint_tab_control(item, dc);
    if (item.kind() == ControlKind::list_view) paint_list_view(item, dc);
    if (item.owner_drawn_combo()) paint_owner_drawn_combo(item, dc, GetFocus() == &item);
    if (item.subclass()) item.subclass()->paint(dc);
}

CtlColor Dialog::item_colours(DlgItem& item) {
    CtlColor colours;
    colours.text = GetSysColor(COLOR_WINDOWTEXT);
    colours.background = GetSysColor(COLOR_BTNFACE);
    if (item.subclass()) item.subclass()->OnCtlColor(colours);
    return colours;
}

void Dialog::sys_colour_change() { OnSysColorChange(); }

std::string Dialog::current_tip() const {
    for (const ToolTipCtrl* tip : tooltips_)
        if (!tip->shown_text().empty()) return tip->shown_text();
    return std::string();
}

void Dialog::notify_command(DlgItem& item, int code) {
    const WindowHandle handle = item.GetSafeHwnd();
    if (ControlWnd* sub = item.subclass(); sub && sub->OnChildNotify(code)) return;
    if (window_from_handle(handle) != &item) return;
    OnCommand(item.GetDlgCtrlID(), code);
}

void Dialog::set_focus_item(DlgItem* item) {
    const WindowHandle next = item ? item->GetSafeHwnd() : 0;
    if (next == focus_) return;
    DlgItem* old = GetFocus();
    focus_ = next;
    if (old) {
        if (ControlWnd* sub = old->subclass()) sub->OnKillFocus();
        if (old->kind() == ControlKind::edit) notify_command(*old, EN_KILLFOCUS);
        if (old->kind() == ControlKind::combo_box) notify_command(*old, CBN_KILLFOCUS);
        if (window_from_handle(old->GetSafeHwnd()) == old) {
            old->changed(ITEM_FOCUS);
            old->Invalidate();
        }
    }
    if (!has_window() || focus_ != next) return;
    if (item) {
        if (ControlWnd* sub = item->subclass()) sub->OnSetFocus();
        if (item->kind() == ControlKind::edit) notify_command(*item, EN_SETFOCUS);
        if (item->kind() == ControlKind::combo_box) notify_command(*item, CBN_SETFOCUS);
        if (window_from_handle(next) == item) {
            item->changed(ITEM_FOCUS);
            item->Invalidate();
        }
    }
    move_default_to(GetFocus());
}

void Dialog::move_default_to(DlgItem* focus) {
    // The focused push button is the default while it has the focus; else the dialog's default id.
    DlgItem* wanted = focus && is_push_button(*focus) ? focus : GetDlgItem(def_id_);
    if (wanted && !is_push_button(*wanted)) wanted = nullptr;
    auto* current = dynamic_cast<DlgItem*>(window_from_handle(current_default_));
    if (current == wanted) return;
    if (current && is_push_button(*current)) current->SetButtonStyle(BS_PUSHBUTTON);
    if (wanted) wanted->SetButtonStyle(BS_DEFPUSHBUTTON);
    current_default_ = wanted ? wanted->GetSafeHwnd() : 0;
}

void Dialog::add_tooltip(ToolTipCtrl* tip) {
    if (std::find(tooltips_.begin(), tooltips_.end(), tip) == tooltips_.end()) tooltips_.push_back(tip);
    if (host_) host_->tips_changed();
}

void Dialog::remove_tooltip(ToolTipCtrl* tip) {
    tooltips_.erase(std::remove(tooltips_.begin(), tooltips_.end(), tip), tooltips_.end());
    if (host_) host_->tips_changed();
}

void PropertySheet::AddPage(PropertyPage* page) {
    if (!page) return;
    pages_.push_back(page);
    if (active_ < 0) active_ = 0;
}

void PropertySheet::RemovePage(PropertyPage* page) {
    const auto it = std::find(pages_.begin(), pages_.end(), page);
    if (it == pages_.end()) return;
    const int index = static_cast<int>(it - pages_.begin());
    pages_.erase(it);
    if (pages_.empty())
        active_ = -1;
    else if (index < active_ || active_ >= static_cast<int>(pages_.size()))
        active_ = std::max(0, active_ - 1);
}

PropertyPage* PropertySheet::GetPage(int index) const {
    return index >= 0 && index < static_cast<int>(pages_.size()) ? pages_[static_cast<std::size_t>(index)] : nullptr;
}

PropertyPage* PropertySheet::GetActivePage() const { return GetPage(active_); }

bool PropertySheet::SetActivePage(int index) {
    PropertyPage* next = GetPage(index);
    if (!next) return false;
    if (index == active_) return true;
    if (PropertyPage* current = GetActivePage(); current && current->has_window() && !current->OnKillActive())
        return false;
    active_ = index;
    next->OnSetActive();
    return true;
}

void PropertySheet::OnSysCommand(unsigned command, long) {
    if ((command & 0xFFF0) == SC_CONTEXTHELP) context_help_mode_ = true;
}

bool PropertySheet::OnHelpInfo(const HelpInfo&) {
    const PropertyPage* page = GetActivePage();
    win_help(HID_BASE_RESOURCE + (page ? page->help_id() : 0u), HELP_CONTEXT);
    return true;
}

}  // namespace plat
