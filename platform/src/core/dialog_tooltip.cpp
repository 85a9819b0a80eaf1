#include "plat/dialog.h"

#include <algorithm>
#include <utility>

namespace plat {
namespace {

struct KindDefaults {
    const char* class_name;
    unsigned style;
};

KindDefaults defaults_of(ControlKind kind) {
    constexpr unsigned visible = WS_VISIBLE;
    constexpr unsigned tab = WS_VISIBLE | WS_TABSTOP;
    switch (kind) {
        case ControlKind::static_text: return {"Static", visible | WS_GROUP | SS_LEFT};
        case ControlKind::edit: return {"Edit", tab | WS_BORDER | ES_AUTOHSCROLL};
        case ControlKind::push_button: return {"Button", tab | BS_PUSHBUTTON};
        case ControlKind::default_push_button: return {"Button", tab | BS_DEFPUSHBUTTON};
        case ControlKind::check_box: return {"Button", tab | BS_AUTOCHECKBOX};
        case ControlKind::three_state: return {"Button", tab | BS_AUTO3STATE};
        case ControlKind::radio: return {"Button", visible | BS_AUTORADIOBUTTON};
        case ControlKind::group_box: return {"Button", visible | BS_GROUPBOX};
        case ControlKind::combo_box: return {"ComboBox", tab | WS_VSCROLL | CBS_DROPDOWNLIST};
        case ControlKind::list_box: return {"ListBox", tab | WS_BORDER | WS_VSCROLL | LBS_NOTIFY};
        case ControlKind::list_view: return {"SysListView32", tab | WS_BORDER | LVS_REPORT};
        case ControlKind::spin:
            return {"msctls_updown32", visible | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS};
        case ControlKind::owner_draw_button: return {"Button", tab | BS_OWNERDRAW};
        // Not a tab stop: Ctrl+Tab steps its tabs wherever the focus is.
        case ControlKind::tab: return {"SysTabControl32", visible};
        case ControlKind::custom: return {"", visible};
    }
    return {"", visible};
}

bool has_button_type(ControlKind kind) {
    switch (kind) {
        case ControlKind::push_button:
        case ControlKind::default_push_button:
        case ControlKind::check_box:
        case ControlKind::three_state:
        case ControlKind::radio:
        case ControlKind::group_box:
        case ControlKind::owner_draw_button: return true;
        default: return false;
    }
}

}  // namespace

ControlTemplate& DialogTemplate::add(ControlKind kind, int id, std::string text, int x, int y, int cx, int cy,
                                     unsigned extra_style) {
    const KindDefaults d = defaults_of(kind);
    ControlTemplate c;
    c.id = id;
    c.kind = kind;
    c.text = std::move(text);
    c.rect = {x, y, x + cx, y + cy};
    c.class_name = d.class_name;
    unsigned style = d.style;
    // Type bits of the extra style replace the kind's (a plain check box, a drop-down combo).
    if (has_button_type(kind) && (extra_style & BS_TYPEMASK) != 0) style &= ~static_cast<unsigned>(BS_TYPEMASK);
    if (kind == ControlKind::combo_box && (extra_style & CBS_TYPEMASK) != 0)
        style &= ~static_cast<unsigned>(CBS_TYPEMASK);
    c.style = style | extra_style;
    controls.push_back(std::move(c));
    return controls.back();
}

const ControlTemplate* DialogTemplate::find(int id) const {
    for (const ControlTemplate& c : controls)
        if (c.id == id) return &c;
    return nullptr;
}

WindowHandle handle_of(const Wnd* window) {
    if (auto* d = dynamic_cast<const Dialog*>(window)) return d->GetSafeHwnd();
    if (auto* item = dynamic_cast<const DlgItem*>(window)) return item->GetSafeHwnd();
    if (auto* control = dynamic_cast<const ControlWnd*>(window)) return control->GetSafeHwnd();
    return 0;
}

Font dialog_font() {
    Font font;
    font.face = "MS Shell Dlg";
    font.height = -11;  // 8 points at 96 dpi
    return font;
}

ToolTipCtrl::~ToolTipCtrl() { DestroyWindow(); }

bool ToolTipCtrl::Create(Wnd* owner) {
    DestroyWindow();
    Dialog* dialog = nullptr;
    WindowHandle handle = 0;
    if (auto* d = dynamic_cast<Dialog*>(owner)) {
        dialog = d;
        handle = d->GetSafeHwnd();
    } else if (auto* item = dynamic_cast<DlgItem*>(owner)) {
        dialog = item->GetParent();
        handle = item->GetSafeHwnd();
    } else if (auto* control = dynamic_cast<ControlWnd*>(owner)) {
        dialog = control->GetParent();
        handle = control->GetSafeHwnd();
    }
    if (!dialog || handle == 0) return false;
    owner_ = handle;
    bk_colour_ = GetSysColor(COLOR_INFOBK);
    dialog_ = dialog;
    dialog_->add_tooltip(this);
    return true;
}

void ToolTipCtrl::DestroyWindow() {
    if (dialog_) dialog_->remove_tooltip(this);
    dialog_ = nullptr;
    owner_ = 0;
    tools_.clear();
    shown_ = -1;
    shown_text_.clear();
}

void ToolTipCtrl::owner_destroyed() {
    // The dialog is letting go of its list; only forget it.
    dialog_ = nullptr;
    owner_ = 0;
    tools_.clear();
    shown_ = -1;
    shown_text_.clear();
}

bool ToolTipCtrl::AddTool(const ToolInfo& tool) {
    if (!has_window() || window_from_handle(tool.hwnd) == nullptr) return false;
    if ((tool.flags & TTF_IDISHWND) && window_from_handle(tool.id) == nullptr) return false;
    tools_.push_back(tool);
    shown_ = -1;
    return true;
}

bool ToolTipCtrl::GetToolInfo(ToolInfo& tool, WindowHandle hwnd, std::uint64_t id) const {
    for (const ToolInfo& t : tools_)
        if (t.hwnd == hwnd && t.id == id) {
            tool = t;
            return true;
        }
    return false;
}

void ToolTipCtrl::SetToolInfo(const ToolInfo& tool) {
    for (std::size_t i = 0; i < tools_.size(); ++i) {
        ToolInfo& t = tools_[i];
        if (t.hwnd != tool.hwnd || t.id != tool.id) continue;
        t = tool;
        // A tip that shows keeps showing, with the tool's new text.
        if (shown_ == static_cast<int>(i) && !t.text_callback && t.text != shown_text_) {
            shown_text_ = t.text;
            if (shown_text_.empty()) shown_ = -1;
            notify_host();
        }
        return;
    }
}

void ToolTipCtrl::DelTool(WindowHandle hwnd, std::uint64_t id) {
    const auto it = std::find_if(tools_.begin(), tools_.end(),
                                 [&](const ToolInfo& t) { return t.hwnd == hwnd && t.id == id; });
    if (it == tools_.end()) return;
    tools_.erase(it);
    shown_ = -1;
    if (!shown_text_.empty()) {
        shown_text_.clear();
        notify_host();
    }
}

void ToolTipCtrl::UpdateTipText(const std::string& text, WindowHandle hwnd, std::uint64_t id) {
    for (ToolInfo& t : tools_)
        if (t.hwnd == hwnd && t.id == id) {
            t.text = text;
            t.text_callback = false;
        }
    if (shown_ >= 0 && tools_[static_cast<std::size_t>(shown_)].hwnd == hwnd &&
        tools_[static_cast<std::size_t>(shown_)].id == id) {
        shown_text_ = text;
        notify_host();
    }
}

void ToolTipCtrl::Activate(bool active) {
    active_ = active;
    if (!active_ && shown_ >= 0) {
        shown_ = -1;
        shown_text_.clear();
        notify_host();
    }
}

int ToolTipCtrl::SetMaxTipWidth(int width) { return std::exchange(max_width_, width); }

void ToolTipCtrl::SetDelayTime(int which, int milliseconds) {
    switch (which) {
        case TTDT_INITIAL: delay_initial_ = milliseconds; break;
        case TTDT_AUTOPOP: delay_autopop_ = milliseconds; break;
        case TTDT_RESHOW: delay_reshow_ = milliseconds; break;
        case TTDT_AUTOMATIC:
            // The toolkit's rule: the others follow from the initial delay.
            delay_initial_ = milliseconds;
            delay_autopop_ = milliseconds * 10;
            delay_reshow_ = milliseconds / 5;
            break;
        default: break;
    }
}

int ToolTipCtrl::GetDelayTime(int which) const {
    switch (which) {
        case TTDT_INITIAL: return delay_initial_;
        case TTDT_AUTOPOP: return delay_autopop_;
        case TTDT_RESHOW: return delay_reshow_;
        default: return delay_initial_;
    }
}

void ToolTipCtrl::RelayEvent(const Message& message) { observe(message, true); }

const ToolInfo* ToolTipCtrl::shown_tool() const {
    return shown_ >= 0 ? &tools_[static_cast<std::size_t>(shown_)] : nullptr;
}

void ToolTipCtrl::observe(const Message& message, bool relayed) {
    if (!has_window() || message.kind != Message::Kind::mouse) return;
    // A tip that shows through relayed messages is the relaying window's to
    // end while the mouse stays on it.
    if (!relayed && shown_ >= 0) {
        const ToolInfo& t = tools_[static_cast<std::size_t>(shown_)];
        const WindowHandle tool_window = (t.flags & TTF_IDISHWND) ? t.id : t.hwnd;
        if (!(t.flags & TTF_SUBCLASS) && message.hwnd == tool_window) return;
    }
    const std::string before = shown_text_;
    shown_ = -1;
    shown_text_.clear();
    if (active_ && message.mouse.kind == MouseInput::Kind::move) show_tool_at(message, relayed);
    if (shown_text_ != before) notify_host();
}

void ToolTipCtrl::show_tool_at(const Message& message, bool relayed) {
    for (std::size_t i = 0; i < tools_.size(); ++i) {
        const ToolInfo& t = tools_[i];
        if (!relayed && !(t.flags & TTF_SUBCLASS)) continue;
        const bool hit = (t.flags & TTF_IDISHWND) ? t.id == message.hwnd
                                                   : t.hwnd == message.hwnd && t.rect.contains(message.mouse.point);
        if (!hit) continue;
        std::string text = t.text_callback ? (callback_ ? cut_to_tip_buffer(callback_(t)) : std::string()) : t.text;
        if (text.empty()) return;
        shown_ = static_cast<int>(i);
        shown_text_ = std::move(text);
        return;
    }
}

void ToolTipCtrl::notify_host() const {
    if (dialog_ && dialog_->dialog_host()) dialog_->dialog_host()->tips_changed();
}

}  // namespace plat
