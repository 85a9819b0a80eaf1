#include "wx_frame_host.h"

#include <wx/wx.h>
#include <wx/display.h>
#include <wx/notebook.h>
#include <wx/simplebook.h>

#include <dlfcn.h>

#include <algorithm>

#include "plat/docview.h"
#include "plat/menu.h"
#include "plat/types.h"
#include "wx_bars.h"
#include "wx_ids.h"
#include "wx_keys.h"
#include "wx_window_host.h"

namespace plat::wx {
namespace {

wxString wx_text(const std::string& text) { return wxString::FromUTF8(text); }

std::string utf8(const wxString& text) { return std::string(text.utf8_str()); }

Rect rect_of(const wxRect& r) { return {r.x, r.y, r.x + r.width, r.y + r.height}; }

}  // namespace

// A notebook filling a child page; its page changes by the user go to the
// listener. With a shared view the notebook is only the strip of tabs: its
// pages are empty and the view fills the page below it.
class WxTabWindow : public TabWindowHost {
public:
    WxTabWindow(wxWindow* parent, wxSizer* sizer)
        : parent_(parent), sizer_(sizer), book_(new wxNotebook(parent, wxID_ANY)) {
        book_->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, &WxTabWindow::on_changed, this);
        book_->Bind(wxEVT_LEFT_DCLICK, &WxTabWindow::on_double_click, this);
        book_->Bind(wxEVT_RIGHT_DOWN, &WxTabWindow::on_right_down, this);
        sizer_->Add(book_, 1, wxEXPAND);
        parent_->Layout();
    }

    wxNotebook* book() const { return book_; }

    WindowHost* add_tab(const std::string& label, Wnd& view, unsigned) override {
        auto* host = new WxWindowHost(book_, view);
        quiet_ = true;
        const bool added = book_->AddPage(host, wx_text(label), false);
        quiet_ = false;
        if (!added) {
            host->detach();
            host->Destroy();
            return nullptr;
        }
        pages_.push_back(host);
        return host;
    }
    WindowHost* set_shared_view(Wnd& view, unsigned) override {
        if (shared_) return shared_;
        shared_ = new WxWindowHost(parent_, view);
        // The strip keeps its own height; the view takes the rest.
        sizer_->GetItem(book_)->SetProportion(0);
        sizer_->Add(shared_, 1, wxEXPAND);
        parent_->Layout();
        return shared_;
    }
    void add_label_tab(const std::string& label) override {
        auto* page = new wxPanel(book_, wxID_ANY, wxDefaultPosition, wxSize(1, 1));
        page->SetMinSize(wxSize(1, 1));
        quiet_ = true;
        book_->AddPage(page, wx_text(label), false);
        quiet_ = false;
        parent_->Layout();
    }
    void remove_last_tab() override {
        const int count = tab_count();
        if (count == 0) return;
        auto* page = book_->GetPage(size_t(count - 1));
        const auto it = std::find(pages_.begin(), pages_.end(), page);
        if (it != pages_.end()) {
            (*it)->detach();
            pages_.erase(it);
        }
        quiet_ = true;
        book_->DeletePage(size_t(count - 1));
        quiet_ = false;
    }
    int tab_count() const override { return int(book_->GetPageCount()); }
    std::string tab_label(int index) const override {
        if (index < 0 || index >= tab_count()) return std::string();
        return utf8(book_->GetPageText(size_t(index)));
    }
    void set_tab_label(int index, const std::string& label) override {
        if (index < 0 || index >= tab_count()) return;
        const wxString text = wx_text(label);
        if (book_->GetPageText(size_t(index)) != text) book_->SetPageText(size_t(index), text);
    }
    int active_tab() const override { return book_->GetSelection(); }
    void activate_tab(int index) override {
        if (index < 0 || index >= tab_count()) return;
        quiet_ = true;
        book_->ChangeSelection(size_t(index));
        quiet_ = false;
    }
    void focus_strip() override { book_->SetFocus(); }
    void set_tab_activated(std::function<void(int)> listener) override { listener_ = std::move(listener); }
    void set_tab_double_clicked(std::function<void(int)> listener) override { double_click_ = std::move(listener); }
    void set_tab_right_clicked(std::function<void(int, Point)> listener) override {
        right_click_ = std::move(listener);
    }

    // The notebook goes later than this object: it must not call back.
    void release() {
        listener_ = nullptr;
        double_click_ = nullptr;
        right_click_ = nullptr;
        book_->Unbind(wxEVT_NOTEBOOK_PAGE_CHANGED, &WxTabWindow::on_changed, this);
        book_->Unbind(wxEVT_LEFT_DCLICK, &WxTabWindow::on_double_click, this);
        book_->Unbind(wxEVT_RIGHT_DOWN, &WxTabWindow::on_right_down, this);
        for (WxWindowHost* page : pages_) page->detach();
        if (shared_) shared_->detach();
    }

    bool choose(int index) {
        if (index < 0 || index >= tab_count()) return false;
        book_->SetSelection(size_t(index));
        return true;
    }
    // A point inside the tab's label, in screen coordinates; false when the
    // tab is not on screen.
    bool tab_point(int index, Point& screen) const {
        const wxSize size = book_->GetClientSize();
        for (int y = 2; y < size.y; y += 2)
            for (int x = 2; x < size.x; x += 2)
                if (book_->HitTest(wxPoint(x, y)) == index) {
                    // Inward of the label's first edge.
                    const wxPoint at = book_->ClientToScreen(wxPoint(x + 6, y + 4));
                    screen = {at.x, at.y};
                    return true;
                }
        return false;
    }

private:
    void on_changed(wxBookCtrlEvent& e) {
        e.Skip();
        if (!quiet_ && listener_ && e.GetEventObject() == book_) listener_(e.GetSelection());
    }
    void on_double_click(wxMouseEvent& e) {
        e.Skip();
        const int index = book_->HitTest(e.GetPosition());
        if (index != wxNOT_FOUND && double_click_) double_click_(index);
    }
    void on_right_down(wxMouseEvent& e) {
        const int index = book_->HitTest(e.GetPosition());
        const wxPoint at = book_->ClientToScreen(e.GetPosition());
        if (right_click_)
            right_click_(index == wxNOT_FOUND ? -1 : index, Point{at.x, at.y});
        else
            e.Skip();
    }

    wxWindow* parent_;
    wxSizer* sizer_;
    wxNotebook* book_;
    WxWindowHost* shared_ = nullptr;
    std::vector<WxWindowHost*> pages_;
    std::function<void(int)> listener_;
    std::function<void(int)> double_click_;
    std::function<void(int, Point)> right_click_;
    bool quiet_ = false;
};

// A page of the frame's notebook holding a child frame's views.
class WxChildHost : public ChildHost {
public:
    explicit WxChildHost(wxWindow* book, std::string title)
        : page_(new wxPanel(book)), host_(page_), sizer_(new wxBoxSizer(wxVERTICAL)), title_(std::move(title)) {
        page_->SetSizer(sizer_);
    }

    wxPanel* page() const { return page_; }
    const std::string& title() const { return title_; }

    WindowHost& window() override { return host_; }
    void set_title(const std::string& title) override { title_ = title; }
    WindowHost* create_view_window(Wnd& view, unsigned) override {
        if (views_.count(&view)) return views_[&view];
        // The page's own window serves the child frame, known here as the view's parent frame.
        if (auto* v = dynamic_cast<View*>(&view))
            if (FrameWnd* frame = v->GetParentFrame()) host_.set_target(frame);
        auto* window = new WxWindowHost(page_, view);
        sizer_->Add(window, 1, wxEXPAND);
        views_[&view] = window;
        page_->Layout();
        return window;
    }
    void destroy_view_window(Wnd& view) override {
        const auto it = views_.find(&view);
        if (it == views_.end()) return;
        WxWindowHost* window = it->second;
        views_.erase(it);
        window->detach();
        sizer_->Detach(window);
        destroy_later(window);
        page_->Layout();
    }
    TabWindowHost* create_tab_window(unsigned) override {
        if (!tabs_) tabs_ = std::make_unique<WxTabWindow>(page_, sizer_);
        return tabs_.get();
    }

    void focus_view() {
        if (!views_.empty()) views_.begin()->second->SetFocus();
    }

    // The page is going: nothing reaches the views any more.
    void release() {
        for (auto& [view, window] : views_) window->detach();
        views_.clear();
        if (tabs_) tabs_->release();
        host_.release();
    }

private:
    wxPanel* page_;
    WxPanelHost host_;
    wxBoxSizer* sizer_;
    std::string title_;
    std::map<const Wnd*, WxWindowHost*> views_;
    std::unique_ptr<WxTabWindow> tabs_;
};

WxFrameHost::WxFrameHost()
    : wxFrame(nullptr, wxID_ANY, wxString(), wxDefaultPosition, wxSize(1024, 720)), window_(this) {
    root_ = new wxBoxSizer(wxVERTICAL);
    dock_ = new wxPanel(this);
    dock_->SetMinSize(wxSize(-1, 0));
    root_->Add(dock_, 0, wxEXPAND);
    center_ = new wxPanel(this);
    center_sizer_ = new wxBoxSizer(wxVERTICAL);
    center_->SetSizer(center_sizer_);
    book_ = new wxSimplebook(center_);
    center_sizer_->Add(book_, 1, wxEXPAND);
    root_->Add(center_, 1, wxEXPAND);
    SetSizer(root_);
    normal_ = rect_of(GetRect());

    Bind(wxEVT_MENU, &WxFrameHost::on_command, this);
    Bind(wxEVT_MENU_OPEN, &WxFrameHost::on_menu_open, this);
    Bind(wxEVT_MENU_HIGHLIGHT, &WxFrameHost::on_menu_highlight, this);
    Bind(wxEVT_MENU_CLOSE, &WxFrameHost::on_menu_close, this);
    Bind(wxEVT_CHAR_HOOK, &WxFrameHost::on_char_hook, this);
    Bind(wxEVT_CLOSE_WINDOW, &WxFrameHost::on_close, this);
    Bind(wxEVT_IDLE, &WxFrameHost::on_idle, this);
    auto note_normal = [this](auto& e) {
        e.Skip();
        if (IsShown() && !IsMaximized() && !IsIconized() && !IsFullScreen()) normal_ = rect_of(GetRect());
    };
    Bind(wxEVT_SIZE, [this, note_normal](wxSizeEvent& e) mutable {
        note_normal(e);
        screen_origin_.reset();
        // The frame's window hears its resizes, as any window does: it lays
        // out what hangs on its size (toolbar rows, the prompt line).
        if (auto* window = destroyed_ ? nullptr : dynamic_cast<Wnd*>(listener_)) {
            // The bars first take their places in the new size.
            Layout();
            const wxSize client = GetClientSize();
            window->on_size({std::max(0, client.x), std::max(0, client.y)});
        }
    });
    Bind(wxEVT_MOVE, [this, note_normal](wxMoveEvent& e) mutable {
        note_normal(e);
        screen_origin_.reset();
    });
}

WxFrameHost::~WxFrameHost() {
    // Deleted by wx without destroy() (the toolkit ending): the frame must not keep the host.
    if (!destroyed_)
        if (auto* frame = dynamic_cast<FrameWnd*>(listener_)) frame->attach_frame_host(nullptr);
    for (auto& child : children_) child->release();
    window_.release();
}

void WxFrameHost::set_listener(FrameListener* listener) {
    if (destroyed_) return;
    listener_ = listener;
    // The frame's timers go to the frame's window, which is its listener.
    window_.set_target(dynamic_cast<Wnd*>(listener));
}

Rect WxFrameHost::window_rect() const { return rect_of(GetScreenRect()); }

wxPoint WxFrameHost::screen_origin_of(const wxWindow* window) const {
    // The frame's parts have no borders: a part's client area starts where
    // the part does in its parent's.
    wxPoint within;
    const wxWindow* w = window;
    for (; w && w != this && !w->IsTopLevel(); w = w->GetParent()) within += w->GetPosition();
    // Not one of the frame's parts: the server's answer.
    if (w != this) return window ? window->ClientToScreen(wxPoint(0, 0)) : wxPoint();
    if (!screen_origin_) screen_origin_ = ClientToScreen(wxPoint(0, 0));
    return *screen_origin_ + within;
}

void WxFrameHost::set_title(const std::string& title) { SetTitle(wx_text(title)); }

namespace {

// Under a window manager wx's first show of a frame waits for the manager to
// tell the size of its decorations; meanwhile it realises the frame's window
// at a 2 x 1 placeholder but leaves the widget's allocation at 1 x 1. Any
// configure event the manager sends before the show (one answering the
// request for the decorations' size) then reads to GTK as a resize, and the
// first layout is made at the placeholder's 2 pixels, below the menu bar's
// minimum: "gtk_distribute_natural_allocation: assertion 'extra_space >= 0'"
// at every start. Given its own size as allocation first, the frame is
// realised at that size and the first layout is the frame's. GTK's calls are
// looked up in the running toolkit, which wx does not wrap.
void realize_at_frame_size(wxTopLevelWindow& frame) {
#ifdef __WXGTK3__
    struct Allocation {
        int x, y, width, height;
    };
    using Realized = int (*)(void*);
    using SetAllocation = void (*)(void*, const Allocation*);
    static const auto realized = reinterpret_cast<Realized>(::dlsym(RTLD_DEFAULT, "gtk_widget_get_realized"));
    static const auto set_allocation =
        reinterpret_cast<SetAllocation>(::dlsym(RTLD_DEFAULT, "gtk_widget_set_allocation"));
    void* widget = frame.GetHandle();
    if (!widget || !realized || !set_allocation || realized(widget)) return;
    const wxSize size = frame.GetSize();
    const Allocation allocation{0, 0, std::max(2, size.x), std::max(2, size.y)};
    set_allocation(widget, &allocation);
#else
    (void)frame;
#endif
}

}  // namespace

void WxFrameHost::show(int show_command) {
    if (destroyed_) return;
    const bool was_shown = IsShown();
    if (!was_shown) realize_at_frame_size(*this);
    switch (show_command) {
        case SW_HIDE: Hide(); break;
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
            Show();
            Iconize(true);
            break;
        case SW_SHOWMAXIMIZED:
            Show();
            Maximize(true);
            break;
        case SW_SHOWNORMAL:
        case SW_RESTORE:
            if (IsIconized()) Iconize(false);
            else if (IsMaximized()) Maximize(false);
            Show();
            break;
        default: Show(); break;
    }
    // What was laid out while hidden (the toolbars' rows) is laid out again
    // once the frame shows at its size, as after any resize.
    if (!was_shown && IsShown()) SendSizeEvent(wxSEND_EVENT_POST);
}

bool WxFrameHost::is_visible() const { return IsShown(); }

bool WxFrameHost::is_minimised() const { return IsIconized(); }

void WxFrameHost::set_foreground() {
    if (!destroyed_) Raise();
}

void WxFrameHost::enable_window(bool enable) {
    if (!enable) {
        wxWindow* focus = FindFocus();
        focus_before_disable_ = focus && wxGetTopLevelParent(focus) == this ? focus : nullptr;
        Enable(false);
        return;
    }
    Enable(true);
    if (wxWindow* focus = focus_before_disable_.get()) focus->SetFocus();
    focus_before_disable_ = nullptr;
}

void WxFrameHost::destroy() {
    if (destroyed_) return;
    destroyed_ = true;
    listener_ = nullptr;
    for (auto& [view, window] : views_) window->detach();
    for (Edge& e : edges_) e.window->detach();
    for (auto& child : children_) child->release();
    window_.release();
    SetMenuBar(nullptr);
    Hide();
    Destroy();
}

void WxFrameHost::recalc_layout() {
    if (destroyed_) return;
    layout_dock();
    Layout();
}

void WxFrameHost::set_menu(const Menu* menu) {
    if (destroyed_) return;
    menu_ = menu;
    // Not now: the menu may be changed from inside one of its own events.
    if (menu_pending_) return;
    menu_pending_ = true;
    CallAfter([this] {
        menu_pending_ = false;
        if (!destroyed_) rebuild_menu();
    });
}

wxMenu* WxFrameHost::build_menu(const Menu& menu) {
    auto* target = new wxMenu;
    for (int i = 0; i < menu.item_count(); ++i) {
        const MenuItem& item = *menu.item_at(i);
        if (item.is_separator()) {
            target->AppendSeparator();
            continue;
        }
        if (item.popup) {
            wxMenuItem* added = target->AppendSubMenu(build_menu(*item.popup), wx_text(item.text));
            added->Enable(item.is_enabled());
            continue;
        }
        const int id = wx_id_of(item.id);
        if (id == wxID_NONE) continue;
        const bool check = item.is_checked() || checkable_.count(item.id);
        auto* added = new wxMenuItem(target, id, wx_text(item.text), wxString(), check ? wxITEM_CHECK : wxITEM_NORMAL);
        // GTK takes the bitmap only before the item is appended.
        if (!check && item.image && !item.image->empty()) added->SetBitmap(wx_bitmap_of(*item.image, true));
        target->Append(added);
        if (check) added->Check(item.is_checked());
        added->Enable(item.is_enabled());
    }
    return target;
}

void WxFrameHost::rebuild_menu() {
    wxMenuBar* old = GetMenuBar();
    wxMenuBar* bar = nullptr;
    if (menu_) {
        bar = new wxMenuBar;
        std::vector<std::size_t> disabled;
        for (int i = 0; i < menu_->item_count(); ++i) {
            const MenuItem& item = *menu_->item_at(i);
            // A menu bar holds pop-ups only.
            if (!item.popup) continue;
            bar->Append(build_menu(*item.popup), wx_text(item.text));
            if (!item.is_enabled()) disabled.push_back(bar->GetMenuCount() - 1);
        }
        SetMenuBar(bar);
        for (std::size_t i : disabled) bar->EnableTop(i, false);
    } else {
        SetMenuBar(nullptr);
    }
    delete old;
    texts_learned_ = false;
    Layout();
}

void WxFrameHost::refresh_menu_texts(wxMenu* menu) {
    for (auto node = menu->GetMenuItems().GetFirst(); node && listener_; node = node->GetNext()) {
        wxMenuItem* item = node->GetData();
        if (item->IsSubMenu()) {
            refresh_menu_texts(item->GetSubMenu());
            continue;
        }
        const unsigned command = command_of(item->GetId());
        if (command == 0 || (texts_learned_ && !text_commands_.count(command))) continue;
        CmdUI ui(command);
        listener_->on_frame_update(ui);
        if (!ui.text_set()) continue;
        text_commands_.insert(command);
        if (utf8(item->GetItemLabel()) != ui.text()) item->SetItemLabel(wx_text(ui.text()));
    }
}

void WxFrameHost::on_idle(wxIdleEvent& event) {
    event.Skip();
    screen_origin_.reset();
    wxMenuBar* bar = destroyed_ ? nullptr : GetMenuBar();
    if (!bar || !listener_ || menu_pending_) return;
    for (std::size_t i = 0; i < bar->GetMenuCount() && listener_; ++i) refresh_menu_texts(bar->GetMenu(i));
    texts_learned_ = true;
}

void WxFrameHost::update_menu(wxMenu* menu) {
    if (!menu || !listener_) return;
    wxMenuItemList& items = menu->GetMenuItems();
    std::size_t position = 0;
    for (auto node = items.GetFirst(); node; node = node->GetNext(), ++position) {
        wxMenuItem* item = node->GetData();
        if (item->IsSubMenu()) {
            update_menu(item->GetSubMenu());
            continue;
        }
        const unsigned command = command_of(item->GetId());
        if (command == 0) continue;
        CmdUI ui(command);
        listener_->on_frame_update(ui);
        if (!listener_) return;
        const bool check = ui.check() != CmdUI::unchecked || ui.radio();
        if (check && !item->IsCheckable()) {
            // A command shown checked needs a check item; it stays one.
            checkable_.insert(command);
            const wxString label = item->GetItemLabel();
            const int id = item->GetId();
            menu->Destroy(item);
            item = menu->Insert(position, id, label, wxString(), wxITEM_CHECK);
            node = items.Item(position);
        }
        if (ui.text_set()) text_commands_.insert(command);
        if (ui.text_set() && utf8(item->GetItemLabel()) != ui.text()) item->SetItemLabel(wx_text(ui.text()));
        if (item->IsCheckable()) item->Check(ui.check() == CmdUI::checked);
        if (item->IsEnabled() != ui.enabled()) item->Enable(ui.enabled());
    }
}

void WxFrameHost::on_menu_open(wxMenuEvent& event) {
    // Only the menu bar's menus follow the frame's command routing. A pop-up
    // shows its items as its owner made them: its commands may be no
    // commands of the frame at all (the window list of the tab strip).
    wxMenu* menu = event.GetMenu();
    if (!destroyed_ && menu && menu->GetMenuBar() == GetMenuBar()) update_menu(menu);
}

void WxFrameHost::on_menu_highlight(wxMenuEvent& event) {
    const unsigned command = command_of(event.GetMenuId());
    if (command != 0) show_prompt(command, true);
}

void WxFrameHost::on_menu_close(wxMenuEvent& event) {
    event.Skip();
    if (prompting_) show_prompt(0, false);
}

void WxFrameHost::show_prompt(unsigned command, bool shown) {
    if (!status_ || status_->pane_count() == 0) return;
    if (!shown) {
        if (!prompting_) return;
        prompting_ = false;
        status_->set_pane_text(0, saved_prompt_);
        return;
    }
    if (!listener_) return;
    if (!prompting_) saved_prompt_ = status_->pane_text(0);
    prompting_ = true;
    status_->set_pane_text(0, listener_->on_message_string(command));
}

void WxFrameHost::on_command(wxCommandEvent& event) {
    const unsigned command = command_of(event.GetId());
    if (command == 0 || !listener_) {
        event.Skip();
        return;
    }
    listener_->on_frame_command(command);
}

bool WxFrameHost::accelerator_key(const wxKeyEvent& event) {
    const int vk = vk_of_wx_key(event.GetKeyCode());
    KeyModifiers modifiers = 0;
    if (event.ShiftDown()) modifiers |= AccelEntry::FSHIFT;
    if (event.ControlDown()) modifiers |= AccelEntry::FCONTROL;
    if (event.AltDown()) modifiers |= AccelEntry::FALT;
    return !destroyed_ && vk != 0 && listener_ && listener_->on_frame_key({vk, true, 1}, modifiers);
}

void WxFrameHost::on_char_hook(wxKeyEvent& event) {
    // The frame's accelerators come first. A key it uses goes no further, so
    // the toolkit's own menu accelerator (from the item's label) never runs
    // the command a second time.
    if (accelerator_key(event)) return;
    event.Skip();
}

void WxFrameHost::on_close(wxCloseEvent& event) {
    if (destroyed_) {
        event.Skip();
        return;
    }
    if (!listener_) {
        destroy();
        return;
    }
    // The frame decides, and destroys itself when it agrees.
    if (event.CanVeto()) event.Veto();
    listener_->on_frame_close();
    if (!event.CanVeto() && !destroyed_) destroy();
}

int WxFrameHost::add_toolbar(const ToolbarSpec& spec) {
    if (destroyed_) return -1;
    const int index = int(bars_.size());
    Bar bar;
    bar.window = new ToolbarWindow(dock_, spec, index, &listener_,
                                   [this](unsigned command, bool shown) { show_prompt(command, shown); });
    int last_row = -1;
    for (const Bar& b : bars_) last_row = std::max(last_row, b.row);
    bar.row = last_row + 1;
    bars_.push_back(bar);
    layout_dock();
    return index;
}

void WxFrameHost::layout_dock() {
    std::vector<int> order;
    for (std::size_t i = 0; i < bars_.size(); ++i) order.push_back(int(i));
    std::sort(order.begin(), order.end(), [this](int a, int b) {
        return bars_[a].row != bars_[b].row ? bars_[a].row < bars_[b].row : bars_[a].left < bars_[b].left;
    });
    int y = 0;
    int x = 0;
    int row_height = 0;
    int row = order.empty() ? 0 : bars_[order.front()].row;
    for (int i : order) {
        Bar& b = bars_[i];
        b.window->Show(b.shown);
        if (!b.shown) continue;
        if (b.row != row) {
            y += row_height;
            row_height = 0;
            x = 0;
            row = b.row;
        }
        const wxSize s = b.window->bar_size();
        x = std::max(x, b.left);
        b.window->SetSize(x, y, s.x, s.y);
        x += s.x;
        row_height = std::max(row_height, s.y);
    }
    y += row_height;
    dock_->SetMinSize(wxSize(-1, y));
    dock_->SetSize(wxSize(dock_->GetSize().x, y));
    Layout();
}

void WxFrameHost::show_toolbar(int bar, bool shown) {
    if (bar < 0 || bar >= int(bars_.size()) || bars_[bar].shown == shown) return;
    bars_[bar].shown = shown;
    layout_dock();
}

bool WxFrameHost::toolbar_visible(int bar) const {
    return bar >= 0 && bar < int(bars_.size()) && bars_[bar].shown && IsShown();
}

Rect WxFrameHost::toolbar_rect(int bar) const {
    if (bar < 0 || bar >= int(bars_.size())) return {};
    const wxPoint origin = screen_origin_of(bars_[bar].window);
    const wxSize size = bars_[bar].window->GetSize();
    return {origin.x, origin.y, origin.x + size.x, origin.y + size.y};
}

void WxFrameHost::dock_toolbar(int bar, const Rect* at) {
    if (bar < 0 || bar >= int(bars_.size())) return;
    Bar& b = bars_[bar];
    int first_row = 0;
    int last_row = -1;
    for (std::size_t i = 0; i < bars_.size(); ++i) {
        if (int(i) == bar) continue;
        first_row = std::min(first_row, bars_[i].row);
        last_row = std::max(last_row, bars_[i].row);
    }
    if (!at) {
        b.row = last_row + 1;
        b.left = 0;
        layout_dock();
        return;
    }
    const wxPoint p = wxPoint(at->left, at->top) - screen_origin_of(dock_);
    b.left = std::max(0, p.x);
    // The row whose band holds the point; above all rows a new first one, below them a new last one.
    int found = p.y < 0 ? first_row - 1 : last_row + 1;
    for (std::size_t i = 0; i < bars_.size(); ++i) {
        if (int(i) == bar || !bars_[i].shown) continue;
        const wxRect r = bars_[i].window->GetRect();
        if (p.y >= r.y && p.y < r.y + r.height) {
            found = bars_[i].row;
            break;
        }
    }
    b.row = found;
    layout_dock();
}

void WxFrameHost::set_toolbar_dropdown(int bar, unsigned command) {
    if (bar < 0 || bar >= int(bars_.size())) return;
    bars_[bar].window->set_dropdown(command);
    layout_dock();
}

Rect WxFrameHost::toolbar_button_rect(int bar, unsigned command) const {
    if (bar < 0 || bar >= int(bars_.size())) return {};
    const Rect r = bars_[bar].window->button_rect(command);
    if (r.width() <= 0) return {};
    const wxPoint origin = screen_origin_of(bars_[bar].window);
    return {r.left + origin.x, r.top + origin.y, r.right + origin.x, r.bottom + origin.y};
}

void WxFrameHost::set_toolbar_button_state(int bar, unsigned command, bool enabled, int check) {
    if (bar < 0 || bar >= int(bars_.size())) return;
    bars_[bar].window->set_state(command, enabled, check);
}

const ToolbarWindow* WxFrameHost::toolbar(int bar) const {
    return bar >= 0 && bar < int(bars_.size()) ? bars_[bar].window : nullptr;
}

wxBitmap WxFrameHost::button_image(int toolbar_id, int command) const {
    for (const Bar& b : bars_)
        if (int(b.window->spec().id) == toolbar_id) return b.window->image_of(unsigned(command));
    return wxBitmap();
}

bool WxFrameHost::create_status_bar(const std::vector<StatusPane>& panes) {
    if (destroyed_) return false;
    if (!status_) {
        status_ = new StatusBarWindow(this, &listener_);
        root_->Add(status_, 0, wxEXPAND);
    }
    status_->set_panes(panes);
    Layout();
    return true;
}

void WxFrameHost::show_status_bar(bool shown) {
    if (!status_ || status_->IsShown() == shown) return;
    status_->Show(shown);
    Layout();
}

bool WxFrameHost::status_bar_visible() const { return status_ && status_->IsShown(); }

int WxFrameHost::status_pane_count() const { return status_ ? status_->pane_count() : 0; }

void WxFrameHost::set_status_pane(int pane, const StatusPane& info) {
    if (status_) status_->set_pane(pane, info);
}

void WxFrameHost::set_status_pane_text(int pane, const std::string& text) {
    if (!status_) return;
    // A prompt shows over the message; the message comes back after it.
    if (pane == 0 && prompting_) {
        saved_prompt_ = text;
        return;
    }
    status_->set_pane_text(pane, text);
}

std::string WxFrameHost::status_pane_text(int pane) const { return status_ ? status_->pane_text(pane) : std::string(); }

Rect WxFrameHost::status_pane_rect(int pane) const { return status_ ? status_->pane_rect(pane) : Rect{}; }

Point WxFrameHost::status_bar_to_screen(Point p) const {
    if (!status_) return p;
    const wxPoint s = screen_origin_of(status_) + wxPoint(p.x, p.y);
    return {s.x, s.y};
}

void WxFrameHost::redraw_status_pane(int pane) {
    if (status_) status_->redraw_pane(pane);
}

DialogBarView* WxFrameHost::create_dialog_bar(unsigned bar_id, const std::vector<BarControl>& controls) {
    if (destroyed_) return nullptr;
    auto* bar = new DialogBarPanel(
        this, bar_id, controls, &listener_,
        [this](int toolbar_id, int command) { return button_image(toolbar_id, command); },
        [this](const wxWindow* window) { return screen_origin_of(window); });
    // Above the status bar, the first bar lowest.
    root_->Insert(2, bar, 0, wxEXPAND);
    dialog_bars_.push_back(bar);
    Layout();
    return bar;
}

void WxFrameHost::show_dialog_bar(DialogBarView& bar, bool shown) {
    for (DialogBarPanel* panel : dialog_bars_) {
        if (static_cast<DialogBarView*>(panel) != &bar) continue;
        panel->Show(shown);
        Layout();
        return;
    }
}

WxChildHost* WxFrameHost::find_child(const ChildHost& child) const {
    for (const auto& c : children_)
        if (c.get() == &child) return c.get();
    return nullptr;
}

ChildHost* WxFrameHost::add_child(const std::string& title) {
    if (destroyed_) return nullptr;
    auto child = std::make_unique<WxChildHost>(book_, title);
    if (!book_->AddPage(child->page(), wx_text(title), false)) {
        child->page()->Destroy();
        return nullptr;
    }
    children_.push_back(std::move(child));
    return children_.back().get();
}

void WxFrameHost::activate_child(ChildHost& child) {
    WxChildHost* page = find_child(child);
    if (!page) return;
    const int index = book_->FindPage(page->page());
    if (index != wxNOT_FOUND) book_->ChangeSelection(size_t(index));
    // The active page's view has the keyboard, as an activated child frame gives it its view.
    page->focus_view();
}

void WxFrameHost::remove_child(ChildHost& child) {
    const auto it =
        std::find_if(children_.begin(), children_.end(), [&child](const auto& c) { return c.get() == &child; });
    if (it == children_.end()) return;
    std::unique_ptr<WxChildHost> gone = std::move(*it);
    children_.erase(it);
    gone->release();
    const int index = book_->FindPage(gone->page());
    if (index != wxNOT_FOUND) book_->RemovePage(size_t(index));
    destroy_later(gone->page());
}

WindowHost* WxFrameHost::create_edge_window(Wnd& wnd, bool top, int height) {
    if (destroyed_) return nullptr;
    for (const Edge& e : edges_)
        if (e.wnd == &wnd) return e.window;
    Edge e;
    e.wnd = &wnd;
    e.window = new WxWindowHost(center_, wnd);
    e.window->SetMinSize(wxSize(-1, height));
    e.window->Hide();
    e.top = top;
    e.height = height;
    edges_.push_back(e);
    place_center();
    return e.window;
}

void WxFrameHost::show_edge_window(Wnd& wnd, bool shown) {
    for (Edge& e : edges_) {
        if (e.wnd != &wnd || e.shown == shown) continue;
        e.shown = shown;
        e.window->Show(shown);
        center_->Layout();
    }
}

void WxFrameHost::destroy_edge_window(Wnd& wnd) {
    const auto it = std::find_if(edges_.begin(), edges_.end(), [&wnd](const Edge& e) { return e.wnd == &wnd; });
    if (it == edges_.end()) return;
    WxWindowHost* window = it->window;
    edges_.erase(it);
    window->detach();
    center_sizer_->Detach(window);
    destroy_later(window);
    center_->Layout();
}

void WxFrameHost::place_center() {
    center_sizer_->Clear(false);
    for (const Edge& e : edges_)
        if (e.top) center_sizer_->Add(e.window, 0, wxEXPAND);
    center_sizer_->Add(book_, 1, wxEXPAND);
    for (auto& [view, window] : views_) center_sizer_->Add(window, 1, wxEXPAND);
    for (const Edge& e : edges_)
        if (!e.top) center_sizer_->Add(e.window, 0, wxEXPAND);
    book_->Show(views_.empty());
    center_->Layout();
}

Rect WxFrameHost::notebook_rect() const {
    const wxPoint at = center_->GetPosition();
    const wxSize size = center_->GetSize();
    int top = at.y;
    int bottom = at.y + size.y;
    for (const Edge& e : edges_) {
        if (!e.shown) continue;
        if (e.top) top += e.height;
        else bottom -= e.height;
    }
    return {at.x, top, at.x + size.x, std::max(top, bottom)};
}

WindowHost* WxFrameHost::create_view_window(Wnd& view, unsigned) {
    if (destroyed_) return nullptr;
    if (const auto it = views_.find(&view); it != views_.end()) return it->second;
    auto* window = new WxWindowHost(center_, view);
    views_[&view] = window;
    place_center();
    return window;
}

void WxFrameHost::destroy_view_window(Wnd& view) {
    const auto it = views_.find(&view);
    if (it == views_.end()) return;
    WxWindowHost* window = it->second;
    views_.erase(it);
    window->detach();
    center_sizer_->Detach(window);
    destroy_later(window);
    place_center();
}

WindowPlacement WxFrameHost::placement() const {
    WindowPlacement p;
    p.show_cmd = IsIconized() ? SW_SHOWMINIMIZED : IsMaximized() ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    p.normal = IsShown() && !IsIconized() && !IsMaximized() ? rect_of(GetRect()) : normal_;
    return p;
}

void WxFrameHost::set_placement(const WindowPlacement& placement) {
    if (destroyed_) return;
    const Rect& r = placement.normal;
    if (r.width() > 0 && r.height() > 0) {
        if (IsMaximized()) Maximize(false);
        // The window manager may place the window elsewhere; the size is kept.
        SetSize(r.left, r.top, r.width(), r.height());
        normal_ = r;
    }
    if (placement.show_cmd == SW_SHOWMAXIMIZED || (placement.flags & WPF_RESTORETOMAXIMIZED)) Maximize(true);
}

Size WxFrameHost::primary_screen_size() const {
    const wxRect r = wxDisplay(0u).GetGeometry();
    return {r.width, r.height};
}

Size WxFrameHost::icon_size() const {
    const int x = wxSystemSettings::GetMetric(wxSYS_ICON_X, this);
    const int y = wxSystemSettings::GetMetric(wxSYS_ICON_Y, this);
    return {x > 0 ? x : 32, y > 0 ? y : 32};
}

bool choose_tab(TabWindowHost& tabs, int index) {
    auto* ours = dynamic_cast<WxTabWindow*>(&tabs);
    return ours && ours->choose(index);
}

bool tab_point_on_screen(const TabWindowHost& tabs, int index, Point& screen) {
    const auto* ours = dynamic_cast<const WxTabWindow*>(&tabs);
    return ours && ours->tab_point(index, screen);
}

WxToolkit::~WxToolkit() = default;

FrameHost* WxToolkit::create_frame_host() { return new WxFrameHost; }

WindowHost* WxToolkit::create_popup(Wnd& wnd, const Rect& rect) {
    if (const auto it = popups_.find(&wnd); it != popups_.end()) return it->second.second;
    wxWindow* parent = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    // A frame rather than a wxPopupWindow, so that the pop-up can take the keyboard.
    long style = wxBORDER_NONE | wxSTAY_ON_TOP | wxFRAME_NO_TASKBAR | wxFRAME_TOOL_WINDOW;
    if (parent) style |= wxFRAME_FLOAT_ON_PARENT;
    const wxSize size(std::max(1, rect.width()), std::max(1, rect.height()));
    auto* popup = new wxFrame(parent, wxID_ANY, wxString(), wxPoint(rect.left, rect.top), size, style);
    auto* host = new WxWindowHost(popup, wnd);
    // Not SetClientSize: without decorations GTK answered a 1 x 1 client for it.
    host->SetSize(0, 0, size.x, size.y);
    host->take_keyboard_with_mouse();
    popup->Show();
    host->SetFocus();
    popups_[&wnd] = {popup, host};
    return host;
}

void WxToolkit::destroy_popup(Wnd& wnd) {
    const auto it = popups_.find(&wnd);
    if (it == popups_.end()) return;
    auto [frame, host] = it->second;
    popups_.erase(it);
    host->detach();
    frame->Hide();
    frame->Destroy();
}

void WxToolkit::destroy_popups() {
    while (!popups_.empty()) destroy_popup(*const_cast<Wnd*>(popups_.begin()->first));
}

Size WxToolkit::screen_size() const {
    wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    const int found = top ? wxDisplay::GetFromWindow(top) : wxNOT_FOUND;
    const wxRect r = wxDisplay(found == wxNOT_FOUND ? 0u : unsigned(found)).GetGeometry();
    return {r.width, r.height};
}

}  // namespace plat::wx
