#include "platform/testing/scripted_dialog_runner.h"

#include <algorithm>

#include "plat/popup_list.h"
#include "plat/text.h"

namespace plat::fake {

FakeDialogHost::FakeDialogHost(Dialog& dialog) : dialog_(dialog) {}

FakeDialogHost::~FakeDialogHost() = default;

DialogHost* FakeDialogHost::create_child(Dialog& child, DlgItem& frame) {
    auto host = std::make_unique<FakeDialogHost>(child);
    host->set_screen_offset({offset_.x + frame.rect().left, offset_.y + frame.rect().top});
    return (children_[&child] = std::move(host)).get();
}

FakeDialogHost* FakeDialogHost::child_host(const Dialog& child) const {
    const auto it = children_.find(&child);
    return it == children_.end() ? nullptr : it->second.get();
}

Rect FakeDialogHost::client_rect() const {
    const Size s = dialog_.client_size();
    return {0, 0, s.cx, s.cy};
}

void FakeDialogHost::set_cursor(int cursor_id) {
    cursor_id_ = cursor_id;
    cursor_log_.push_back(cursor_id);
}

void FakeDialogHost::advance(int milliseconds) {
    const int until = now_ + milliseconds;
    for (;;) {
        auto next = std::min_element(timers_.begin(), timers_.end(),
                                     [](const Timer& a, const Timer& b) { return a.due < b.due; });
        if (next == timers_.end() || next->due > until) break;
        now_ = next->due;
        next->due += std::max(1, next->interval);
        const Timer fired = *next;
        if (auto* item = dynamic_cast<DlgItem*>(window_from_handle(fired.item))) {
            dialog_.item_timer(*item, fired.id);
        } else {
            // The control went with its window: so do its timers.
            timers_.erase(std::remove_if(timers_.begin(), timers_.end(),
                                         [&](const Timer& t) { return t.item == fired.item; }),
                          timers_.end());
        }
    }
    now_ = until;
}

bool FakeDialogHost::timer_running(const DlgItem& item, unsigned timer_id) const {
    return std::any_of(timers_.begin(), timers_.end(),
                       [&](const Timer& t) { return t.item == item.GetSafeHwnd() && t.id == timer_id; });
}

int FakeDialogHost::invalidations(const DlgItem& item) const {
    const auto it = invalidations_.find(item.GetSafeHwnd());
    return it == invalidations_.end() ? 0 : it->second;
}

int FakeDialogHost::item_cursor(const DlgItem& item) const {
    const auto it = item_cursors_.find(item.GetSafeHwnd());
    return it == item_cursors_.end() ? 0 : it->second;
}

void FakeDialogHost::invalidate_item(DlgItem& item, const Rect*) { ++invalidations_[item.GetSafeHwnd()]; }

DlgItem* FakeDialogHost::item_capture() const { return dynamic_cast<DlgItem*>(window_from_handle(capture_)); }

void FakeDialogHost::set_item_timer(DlgItem& item, unsigned timer_id, int milliseconds) {
    const WindowHandle h = item.GetSafeHwnd();
    for (Timer& t : timers_)
        if (t.item == h && t.id == timer_id) {
            t.interval = milliseconds;
            t.due = now_ + std::max(1, milliseconds);
            return;
        }
    timers_.push_back({h, timer_id, milliseconds, now_ + std::max(1, milliseconds)});
}

void FakeDialogHost::kill_item_timer(DlgItem& item, unsigned timer_id) {
    const WindowHandle h = item.GetSafeHwnd();
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(),
                                 [&](const Timer& t) { return t.item == h && t.id == timer_id; }),
                  timers_.end());
}

void FakeDialogHost::end_dialog(int result) {
    ended_ = true;
    result_ = result;
}

PopupListResult FakeDialogHost::track_popup_list(const PopupList& list, Point screen) {
    ShownList shown;
    shown.count = list.count;
    shown.selection = list.selection;
    shown.item_height = list.item_height;
    shown.width = list.width;
    shown.max_visible = list.max_visible;
    shown.screen = screen;
    shown.picture = paint_popup_list(list, popup_list_scroll_to(list, 0, list.selection), list.selection);
    PopupListResult answer;
    if (!list_answers_.empty()) {
        answer = list_answers_.front();
        list_answers_.pop_front();
    } else if (list_handler_) {
        answer = list_handler_(list, screen);
    }
    if (answer.chosen >= list.count || answer.chosen < -1) answer.chosen = -1;
    shown.answer = answer;
    shown_lists_.push_back(std::move(shown));
    return answer;
}

namespace {

bool usable(const DlgItem* item) { return item && item->IsWindowVisible() && item->IsWindowEnabled(); }

}  // namespace

bool DialogDriver::type(int id, const std::string& text) {
    DlgItem* it = item(id);
    if (!usable(it)) return false;
    dialog_.user_focus(it);
    if (dialog_.GetDlgItem(id) != it) return false;
    dialog_.user_set_text(*it, text);
    return true;
}

Point DialogDriver::centre_of(int id) const {
    const DlgItem* it = item(id);
    if (!it) return {};
    const Rect r = it->rect();
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

bool DialogDriver::click(int id) {
    DlgItem* it = item(id);
    if (!usable(it)) return false;
    const Point c = centre_of(id);
    mouse(MouseInput::Kind::move, c);
    if (dialog_.GetDlgItem(id) != it) return true;
    mouse(MouseInput::Kind::left_down, c, MK_LBUTTON);
    if (dialog_.GetDlgItem(id) != it) return true;
    mouse(MouseInput::Kind::left_up, c);
    return true;
}

bool DialogDriver::select(int id, int index) {
    DlgItem* it = item(id);
    if (it && it->kind() == ControlKind::list_view) return click_row(id, index);
    if (it && it->kind() == ControlKind::tab) return click_tab(id, index);
    if (!usable(it) || index < -1 || index >= it->GetCount()) return false;
    dialog_.user_focus(it);
    if (dialog_.GetDlgItem(id) != it) return false;
    dialog_.user_select(*it, index);
    return true;
}

bool DialogDriver::select(int id, const std::string& text) {
    DlgItem* it = item(id);
    if (!it) return false;
    const int index = it->FindStringExact(-1, text);
    return index != CB_ERR && select(id, index);
}

bool DialogDriver::double_click(int id) {
    DlgItem* it = item(id);
    if (!usable(it)) return false;
    dialog_.user_double_click(*it);
    return true;
}

bool DialogDriver::key(int id, int vk) {
    DlgItem* it = item(id);
    if (!usable(it)) return false;
    dialog_.user_key(*it, KeyInput{vk, true, 1});
    dialog_.user_key(*it, KeyInput{vk, false, 1});
    return true;
}

bool DialogDriver::chars(int id, const std::string& text) {
    DlgItem* it = item(id);
    if (!usable(it)) return false;
    for (unsigned char c : text) dialog_.user_char(*it, c);
    return true;
}

bool DialogDriver::spin(int id, int delta) {
    DlgItem* it = item(id);
    if (!usable(it)) return false;
    dialog_.user_spin(*it, delta);
    return true;
}

bool DialogDriver::click_tab(int id, int index) {
    DlgItem* it = item(id);
    Rect tab;
    if (!usable(it) || !it->GetItemRect(index, tab)) return false;
    const Point at{it->rect().left + (tab.left + tab.right) / 2, it->rect().top + (tab.top + tab.bottom) / 2};
    mouse(MouseInput::Kind::move, at);
    mouse(MouseInput::Kind::left_down, at, MK_LBUTTON);
    mouse(MouseInput::Kind::left_up, at);
    return true;
}

bool DialogDriver::click_at(int id, Point at, unsigned flags) {
    DlgItem* it = item(id);
    if (!usable(it)) return false;
    const Point client{it->rect().left + at.x, it->rect().top + at.y};
    mouse(MouseInput::Kind::move, client, flags);
    mouse(MouseInput::Kind::left_down, client, flags | MK_LBUTTON);
    mouse(MouseInput::Kind::left_up, client, flags);
    return true;
}

bool DialogDriver::click_row(int id, int row, unsigned flags) {
    DlgItem* it = item(id);
    if (!usable(it) || it->kind() != ControlKind::list_view || !it->EnsureVisible(row)) return false;
    Rect r;
    it->GetRowRect(row, r);
    return click_at(id, {(r.left + r.right) / 2, (r.top + r.bottom) / 2}, flags);
}

bool DialogDriver::click_tab(int id, const std::string& text) {
    DlgItem* it = item(id);
    if (!it) return false;
    for (int i = 0; i < it->GetItemCount(); ++i)
        if (equal_ignoring_ascii_case(it->GetItemText(i, 0), text)) return click_tab(id, i);
    return false;
}

bool DialogDriver::focus(int id) {
    DlgItem* it = item(id);
    if (!usable(it)) return false;
    dialog_.user_focus(it);
    return true;
}

void DialogDriver::mouse(MouseInput::Kind kind, Point client, unsigned flags) {
    host_.set_cursor_pos(host_.client_to_screen(client));
    Wnd* target = host_.item_capture();
    if (!target) target = dialog_.window_from_point(client);
    MouseInput input;
    input.kind = kind;
    input.flags = flags;
    input.point = client;
    if (auto* it = dynamic_cast<DlgItem*>(target)) input.point = {client.x - it->rect().left, client.y - it->rect().top};
    dialog_.mouse_message(*target, input);
}

Image DialogDriver::paint(int id) {
    DlgItem* it = item(id);
    if (!it) return Image();
    Image image(it->rect().width(), it->rect().height(), GetSysColor(COLOR_BTNFACE));
    CairoDc dc(image);
    dialog_.paint_item(*it, dc);
    return image;
}

ScriptedDialogRunner::ScriptedDialogRunner() { previous_ = set_dialog_runner(this); }

ScriptedDialogRunner::~ScriptedDialogRunner() {
    set_dialog_runner(previous_);
    for (auto& [dialog, host] : modeless_)
        if (dialog->has_window()) const_cast<Dialog*>(dialog)->destroy_window();
}

const ScriptedDialogRunner::ItemState* ScriptedDialogRunner::Shown::init_item(int id) const {
    for (const ItemState& s : at_init)
        if (s.id == id) return &s;
    return nullptr;
}

const ScriptedDialogRunner::ItemState* ScriptedDialogRunner::Shown::end_item(int id) const {
    for (const ItemState& s : at_end)
        if (s.id == id) return &s;
    return nullptr;
}

std::vector<ScriptedDialogRunner::ItemState> ScriptedDialogRunner::snapshot(const Dialog& dialog) {
    std::vector<ItemState> states;
    for (const auto& item : dialog.items()) {
        ItemState s;
        s.id = item->GetDlgCtrlID();
        s.text = item->GetWindowText();
        s.check = item->GetCheck();
        s.enabled = item->IsWindowEnabled();
        s.visible = item->IsWindowVisible();
        s.items = item->items();
        if (item->kind() == ControlKind::tab)
            for (int i = 0; i < item->GetItemCount(); ++i) s.items.push_back(item->GetItemText(i, 0));
        s.selection = item->GetCurSel();
        states.push_back(std::move(s));
    }
    return states;
}

int ScriptedDialogRunner::run_modal(Dialog& dialog) {
    FakeDialogHost host(dialog);
    if (!dialog.create_window(host, true)) return -1;
    Shown shown;
    shown.template_id = dialog.dialog_template().id;
    dialog.init_dialog();
    shown.caption = dialog.GetWindowText();
    shown.at_init = snapshot(dialog);
    if (!dialog.ended()) {
        const auto it = std::find_if(scripts_.begin(), scripts_.end(), [&](const Queued& q) {
            return q.template_id != 0 ? q.template_id == shown.template_id : q.caption == shown.caption;
        });
        if (it != scripts_.end()) {
            Script script = std::move(it->script);
            scripts_.erase(it);
            shown.scripted = true;
            DialogDriver driver(dialog, host);
            script(driver);
        }
    }
    if (!dialog.ended()) {
        shown.closed_by_runner = true;
        dialog.user_close();
        if (!dialog.ended()) dialog.EndDialog(IDCANCEL);
    }
    shown.result = dialog.result();
    shown.at_end = snapshot(dialog);
    dialog.destroy_window();
    shown_.push_back(std::move(shown));
    return shown_.back().result;
}

bool ScriptedDialogRunner::create_modeless(Dialog& dialog) {
    auto host = std::make_unique<FakeDialogHost>(dialog);
    if (!dialog.create_window(*host, false)) return false;
    modeless_.emplace_back(&dialog, std::move(host));
    dialog.init_dialog();
    return true;
}

void ScriptedDialogRunner::destroy_modeless(Dialog& dialog) {
    const auto it = std::find_if(modeless_.begin(), modeless_.end(), [&](const auto& p) { return p.first == &dialog; });
    if (dialog.has_window()) dialog.destroy_window();
    if (it != modeless_.end()) modeless_.erase(it);
}

FakeDialogHost* ScriptedDialogRunner::host_of(const Dialog& dialog) const {
    // By address alone: the dialog may be gone.
    for (const auto& [d, host] : modeless_)
        if (d == &dialog) return host.get();
    for (const auto& [d, host] : modeless_)
        if (FakeDialogHost* child = host->child_host(dialog)) return child;
    return nullptr;
}

DialogDriver ScriptedDialogRunner::driver_of(Dialog& dialog) const { return DialogDriver(dialog, *host_of(dialog)); }

}  // namespace plat::fake
