/*
 * Plays a frame window with its toolbars, panes, dialog bars, pages and views in memory. What the
 * frame asks for lands in plain members, and rectangles are worked out on demand from the stored
 * window rectangle and specs. User actions run the other way: they go to the listener, and without
 * one they do nothing or give back an empty or default answer. View and edge windows are keyed by
 * the address of their Wnd, so the same object has to be passed to find or destroy them.
 */
#include "platform/testing/fake_frame_host.h"

#include <algorithm>

#include "plat/image.h"

using plat::Rect;

namespace {

constexpr int kToolbarBorder = 2;
constexpr int kSeparatorWidth = 8;
constexpr int kStatusHeight = 22;

}  // namespace

FakeChildHost::FakeChildHost(std::string title, plat::Size client) : window_(client), title_(std::move(title)) {}

FakeChildHost::~FakeChildHost() = default;

// Counts a call even when the title stays the same, unlike FakeTabWindow::set_tab_label.
void FakeChildHost::set_title(const std::string& title) {
    title_ = title;
    ++title_changes_;
}

// A second call for the same view destroys its earlier host, so pointers to that one must be
// dropped first. Hosts of other views stay where they are. The size is the client area at the time
// of the call.
plat::WindowHost* FakeChildHost::create_view_window(plat::Wnd& view, unsigned id) {
    const Rect client = window_.client_rect();
    ViewWindow& made = views_[&view];
    // Mouse and keys sent to the host reach the view.
    made.host = std::make_unique<FakeWindowHost>(plat::Size{client.width(), client.height()}, &view);
    made.id = id;
    return made.host.get();
}

void FakeChildHost::destroy_view_window(plat::Wnd& view) { views_.erase(&view); }

// A second call replaces the tab window together with its tabs and listeners.
plat::TabWindowHost* FakeChildHost::create_tab_window(unsigned id) {
    const Rect client = window_.client_rect();
    tabs_ = std::make_unique<FakeTabWindow>(id, plat::Size{client.width(), client.height()});
    return tabs_.get();
}

// The view is noted in the tab but not handed to the host, unlike in set_shared_view. A new tab is
// not made active: active_ stays -1 until a tab is activated or clicked. The host lives on the
// heap, so the returned pointer survives growth of tabs_. With a client height of 600 the host is
// 576 high.
plat::WindowHost* FakeTabWindow::add_tab(const std::string& label, plat::Wnd& view, unsigned id) {
    tabs_.push_back(
        {label, id, &view, std::make_unique<FakeWindowHost>(plat::Size{client_.cx, client_.cy - kStripHeight})});
    return tabs_.back().host.get();
}

// Only the first call makes a host; later calls return that one and ignore their view and id.
plat::WindowHost* FakeTabWindow::set_shared_view(plat::Wnd& view, unsigned id) {
    if (!shared_) {
        // Mouse and keys sent to the host reach the view.
        shared_ = std::make_unique<FakeWindowHost>(plat::Size{client_.cx, client_.cy - kStripHeight}, &view);
        shared_id_ = id;
    }
    return shared_.get();
}

void FakeTabWindow::add_label_tab(const std::string& label) { tabs_.push_back({label, 0, nullptr, nullptr}); }

void FakeTabWindow::remove_last_tab() {
    if (tabs_.empty()) return;
    tabs_.pop_back();
    // Keeps active_ on an existing tab: with three tabs and the last one active it goes from 2 to
    // 1, and removing the only tab gives -1. The listener is not told.
    if (active_ >= tab_count()) active_ = tab_count() - 1;
}

std::string FakeTabWindow::tab_label(int index) const {
    return index >= 0 && index < tab_count() ? tabs_[std::size_t(index)].label : std::string();
}

void FakeTabWindow::set_tab_label(int index, const std::string& label) {
    if (index < 0 || index >= tab_count() || tabs_[std::size_t(index)].label == label) return;
    tabs_[std::size_t(index)].label = label;
    ++relabels_;
}

std::vector<std::string> FakeTabWindow::labels() const {
    std::vector<std::string> all;
    for (const Tab& tab : tabs_) all.push_back(tab.label);
    return all;
}

// The program's own switch, so the listener stays silent; a bad index keeps the current tab.
void FakeTabWindow::activate_tab(int index) {
    if (index >= 0 && index < tab_count()) active_ = index;
}

void FakeTabWindow::click_tab(int index) {
    if (index < 0 || index >= tab_count()) return;
    // Set before the listener runs, so that active_tab() already gives the new tab inside the
    // callback.
    active_ = index;
    if (listener_) listener_(index);
}

void FakeTabWindow::double_click_tab(int index) {
    if (index < 0 || index >= tab_count()) return;
    // A double click delivers the single click first, so both listeners hear it in that order.
    click_tab(index);
    if (double_click_) double_click_(index);
}

// Any index that is not a tab reaches the listener as -1. The active tab does not change.
void FakeTabWindow::right_click(int index, plat::Point screen) {
    if (right_click_) right_click_(index >= 0 && index < tab_count() ? index : -1, screen);
}

FakeWindowHost* FakeChildHost::view_window(const plat::Wnd& view) const {
    const auto it = views_.find(&view);
    return it == views_.end() ? nullptr : it->second.host.get();
}

// Gives 0 for a view without a window, which looks the same as a view created with id 0.
unsigned FakeChildHost::view_id(const plat::Wnd& view) const {
    const auto it = views_.find(&view);
    return it == views_.end() ? 0 : it->second.id;
}

FakeDialogBar::FakeDialogBar(unsigned id, const std::vector<plat::BarControl>& controls, Rect bar)
    : id_(id), bar_(bar) {
    // Controls go left to right with 4 pixels before each, and a width of 0 or less becomes 100.
    // For a bar starting at 0 with widths 50 and 0, the controls span 4 to 54 and 58 to 158.
    // Nothing is cut off at the bar's right edge.
    int x = bar.left + 4;
    for (const plat::BarControl& c : controls) {
        const int w = c.width > 0 ? c.width : 100;
        Control& added = controls_.emplace_back();
        added.spec = c;
        // Later edits change only this copy; spec keeps the text the control was made with.
        added.text = c.text;
        added.rect = {x, bar.top + 2, x + w, bar.bottom - 2};
        x += w + 4;
    }
}

// With duplicate ids the first control wins, and the setters and getters that go through here
// never reach the others.
FakeDialogBar::Control* FakeDialogBar::find(int id) {
    for (Control& c : controls_)
        if (c.spec.id == id) return &c;
    return nullptr;
}

const FakeDialogBar::Control* FakeDialogBar::control(int id) const {
    // The cast only lets both versions share one search; find changes nothing and the result is
    // const again.
    return const_cast<FakeDialogBar*>(this)->find(id);
}

bool FakeDialogBar::control_exists(int id) const { return control(id) != nullptr; }

std::string FakeDialogBar::get_control_text(int id) const {
    const Control* c = control(id);
    return c ? c->text : std::string();
}

void FakeDialogBar::set_control_text(int id, const std::string& text) {
    if (Control* c = find(id)) c->text = text;
}

void FakeDialogBar::focus_control(int id) {
    if (control_exists(id)) focus_ = id;
}

void FakeDialogBar::make_image_button(int id) {
    if (Control* c = find(id)) c->image_button = true;
}

void FakeDialogBar::set_button_picture(int id, const plat::Image& image) {
    // Only the size is kept, not the pixels.
    if (Control* c = find(id)) c->picture = {image.width(), image.height()};
}

void FakeDialogBar::set_text_style(int id, const plat::BarTextStyle& style) {
    // Controls of any other kind keep their style unset.
    if (Control* c = find(id); c && c->spec.kind == plat::BarControl::Kind::static_text) c->style = style;
}

void FakeDialogBar::set_button_image(int id, int toolbar_id, int command) {
    if (Control* c = find(id)) {
        c->toolbar_id = toolbar_id;
        c->command = command;
    }
}

Rect FakeDialogBar::get_control_rect(int id) const {
    const Control* c = control(id);
    return c ? c->rect : Rect{};
}

void FakeDialogBar::move_control(int id, const Rect& rect) {
    if (Control* c = find(id)) c->rect = rect;
}

// window_ gets its size once, here. set_window_rect changes only window_rect_, which the geometry
// below uses.
FakeFrameHost::FakeFrameHost(Rect window_rect)
    : window_({window_rect.width(), window_rect.height()}), window_rect_(window_rect) {}

FakeFrameHost::~FakeFrameHost() = default;

void FakeFrameHost::show(int show_command) {
    shows_.push_back(show_command);
    // A minimised window still counts as visible, and hiding clears minimised_.
    visible_ = show_command != plat::SW_HIDE;
    minimised_ = show_command == plat::SW_SHOWMINIMIZED || show_command == plat::SW_MINIMIZE;
}

void FakeFrameHost::set_menu(const plat::Menu* menu) {
    // Compares addresses, so setting the same menu object again after editing it is not counted.
    if (menu != menu_) ++menu_changes_;
    menu_ = menu;
}

int FakeFrameHost::toolbar_width(const plat::ToolbarSpec& spec) const {
    int w = 2 * kToolbarBorder;
    // Id 0 stands for a separator. With cells 16 wide, two buttons around a separator give 4 + 23
    // + 8 + 23 = 58.
    for (unsigned b : spec.buttons) w += b == 0 ? kSeparatorWidth : spec.cell.cx + 7;
    return w;
}

int FakeFrameHost::add_toolbar(const plat::ToolbarSpec& spec) {
    // With a limit of 2 the first two toolbars succeed and the third call returns -1, which the
    // other toolbar methods reject as out of range.
    if (fail_toolbars_from_ >= 0 && static_cast<int>(toolbars_.size()) >= fail_toolbars_from_) return -1;
    Toolbar bar;
    bar.spec = spec;
    bar.rect = {0, 0, toolbar_width(spec), spec.cell.cy + 7};
    toolbars_.push_back(std::move(bar));
    return static_cast<int>(toolbars_.size()) - 1;
}

void FakeFrameHost::show_toolbar(int bar, bool shown) {
    if (bar >= 0 && bar < static_cast<int>(toolbars_.size())) toolbars_[bar].visible = shown;
}

bool FakeFrameHost::toolbar_visible(int bar) const {
    return bar >= 0 && bar < static_cast<int>(toolbars_.size()) && toolbars_[bar].visible;
}

Rect FakeFrameHost::toolbar_rect(int bar) const {
    if (bar < 0 || bar >= static_cast<int>(toolbars_.size())) return {};
    return toolbars_[bar].rect;
}

void FakeFrameHost::dock_toolbar(int bar, const Rect* at) {
    if (bar < 0 || bar >= static_cast<int>(toolbars_.size())) return;
    Toolbar& t = toolbars_[bar];
    // Only the corner of the given rectangle counts; the toolbar keeps its size. The position is
    // fixed here and does not follow a later set_window_rect.
    const int x = at ? at->left : window_rect_.left;
    const int y = at ? at->top : window_rect_.top;
    t.rect = {x, y, x + t.rect.width(), y + t.rect.height()};
    t.docked = true;
}

void FakeFrameHost::set_toolbar_dropdown(int bar, unsigned command) {
    if (bar < 0 || bar >= static_cast<int>(toolbars_.size())) return;
    Toolbar& t = toolbars_[bar];
    // Set even when the command is not on the bar; the command itself is listed only if it is
    // there, and only once.
    t.dropdown_arrows = true;
    if (std::find(t.spec.buttons.begin(), t.spec.buttons.end(), command) != t.spec.buttons.end() &&
        std::find(t.dropdowns.begin(), t.dropdowns.end(), command) == t.dropdowns.end())
        t.dropdowns.push_back(command);
}

Rect FakeFrameHost::toolbar_button_rect(int bar, unsigned command) const {
    // Command 0 is refused because it would match the first separator.
    if (bar < 0 || bar >= static_cast<int>(toolbars_.size()) || command == 0) return {};
    const Toolbar& t = toolbars_[bar];
    // Walks the same widths as toolbar_width. With cells 16 wide, a bar at x 0 and buttons 10, 0,
    // 11, button 11 starts at 2 + 23 + 8 = 33 and ends at 56.
    int x = t.rect.left + kToolbarBorder;
    for (unsigned b : t.spec.buttons) {
        const int w = b == 0 ? kSeparatorWidth : t.spec.cell.cx + 7;
        if (b == command) return {x, t.rect.top + kToolbarBorder, x + w, t.rect.bottom - kToolbarBorder};
        x += w;
    }
    return {};
}

void FakeFrameHost::set_toolbar_button_state(int bar, unsigned command, bool enabled, int check) {
    if (bar < 0 || bar >= static_cast<int>(toolbars_.size())) return;
    // Stored even for a command the bar lacks, and state_calls also counts calls that change
    // nothing.
    toolbars_[bar].states[command] = {enabled, check};
    ++toolbars_[bar].state_calls;
}

bool FakeFrameHost::create_status_bar(const std::vector<plat::StatusPane>& panes) {
    status_bar_ = true;
    panes_ = panes;
    return true;
}

void FakeFrameHost::set_status_pane(int pane, const plat::StatusPane& info) {
    if (pane >= 0 && pane < static_cast<int>(panes_.size())) panes_[pane] = info;
}

void FakeFrameHost::set_status_pane_text(int pane, const std::string& text) {
    if (pane >= 0 && pane < static_cast<int>(panes_.size())) panes_[pane].text = text;
}

// The caller must pass a valid index. A negative width is taken from the text: "Ready" gives 5 * 7
// + 8 = 43.
int FakeFrameHost::pane_width(int pane) const {
    const plat::StatusPane& p = panes_[pane];
    return p.width >= 0 ? p.width : static_cast<int>(p.text.size()) * 7 + 8;
}

Rect FakeFrameHost::status_pane_rect(int pane) const {
    if (pane < 0 || pane >= static_cast<int>(panes_.size())) return {};
    // The fixed panes are summed first, since a stretching pane may stand left of them. In a
    // window 1024 wide, a stretching pane followed by ones of 50 and 60 gets 914, so the second
    // pane spans 914 to 964. Each stretching pane gets the whole remainder, so the sums fit the
    // window with just one.
    int fixed = 0;
    for (int i = 0; i < static_cast<int>(panes_.size()); ++i)
        if (!(panes_[i].style & plat::SBPS_STRETCH)) fixed += pane_width(i);
    const int stretch = std::max(0, window_rect_.width() - fixed);
    int x = 0;
    for (int i = 0; i < static_cast<int>(panes_.size()); ++i) {
        const int w = (panes_[i].style & plat::SBPS_STRETCH) ? stretch : pane_width(i);
        if (i == pane) return {x, 2, x + w, kStatusHeight};
        x += w;
    }
    return {};
}

plat::Point FakeFrameHost::status_bar_to_screen(plat::Point p) const {
    // With the default window, the point (5, 2) becomes (5, 748).
    return {p.x + window_rect_.left, p.y + window_rect_.bottom - kStatusHeight};
}

plat::DialogBarView* FakeFrameHost::create_dialog_bar(unsigned bar_id, const std::vector<plat::BarControl>& controls) {
    // Room for the status bar is left whether or not one was created. Every bar gets the same
    // strip, 718 to 746 in the default window.
    const int bottom = window_rect_.bottom - kStatusHeight;
    bars_.push_back(std::make_unique<FakeDialogBar>(
        bar_id, controls, Rect{window_rect_.left, bottom - 28, window_rect_.right, bottom}));
    return bars_.back().get();
}

void FakeFrameHost::show_dialog_bar(plat::DialogBarView& bar, bool shown) {
    for (const auto& b : bars_)
        if (b.get() == &bar) b->set_shown(shown);
}

FakeDialogBar* FakeFrameHost::dialog_bar(unsigned bar_id) const {
    for (const auto& b : bars_)
        if (b->id() == bar_id) return b.get();
    return nullptr;
}

// The new page is not made active; that takes activate_child.
plat::ChildHost* FakeFrameHost::add_child(const std::string& title) {
    children_.push_back(std::make_unique<FakeChildHost>(title));
    return children_.back().get();
}

void FakeFrameHost::activate_child(plat::ChildHost& child) {
    for (const auto& c : children_)
        if (c.get() == &child) active_ = c.get();
}

void FakeFrameHost::remove_child(plat::ChildHost& child) {
    const auto it = std::find_if(children_.begin(), children_.end(), [&](const auto& c) { return c.get() == &child; });
    if (it == children_.end()) return;
    // Must come before the erase, which destroys the page. No neighbour is activated in its place,
    // and child is a dead reference afterwards.
    if (active_ == it->get()) active_ = nullptr;
    children_.erase(it);
    ++removed_;
}

std::vector<FakeChildHost*> FakeFrameHost::children() const {
    std::vector<FakeChildHost*> list;
    for (const auto& c : children_) list.push_back(c.get());
    return list;
}

// Replaces an earlier host of the same view. The size is the whole window, with nothing taken off
// for the status bar.
plat::WindowHost* FakeFrameHost::create_view_window(plat::Wnd& view, unsigned) {
    auto& host = views_[&view];
    host = std::make_unique<FakeWindowHost>(plat::Size{window_rect_.width(), window_rect_.height()}, &view);
    return host.get();
}

void FakeFrameHost::destroy_view_window(plat::Wnd& view) { views_.erase(&view); }

plat::WindowHost* FakeFrameHost::create_edge_window(plat::Wnd& wnd, bool top, int height) {
    EdgeWindow& e = edges_[&wnd];
    e.host = std::make_unique<FakeWindowHost>(plat::Size{window_rect_.width(), height});
    e.top = top;
    e.height = height;
    // Starts hidden, also when made again for the same window, so notebook_rect ignores it until
    // show_edge_window.
    e.shown = false;
    return e.host.get();
}

void FakeFrameHost::show_edge_window(plat::Wnd& wnd, bool shown) {
    const auto it = edges_.find(&wnd);
    if (it != edges_.end()) it->second.shown = shown;
}

void FakeFrameHost::destroy_edge_window(plat::Wnd& wnd) { edges_.erase(&wnd); }

Rect FakeFrameHost::notebook_rect() const {
    // Goes by whether a status bar was created, not by whether it is shown. With one in the
    // default window and a shown top edge 30 high, the result is 0, 30, 1024, 746. The order of
    // the edges doesn't matter, as heights are only added up.
    Rect r{0, 0, window_rect_.width(), window_rect_.height() - (status_bar_ ? kStatusHeight : 0)};
    for (const auto& [wnd, e] : edges_) {
        if (!e.shown) continue;
        if (e.top)
            r.top += e.height;
        else
            r.bottom -= e.height;
    }
    return r;
}

FakeWindowHost* FakeFrameHost::edge_window(const plat::Wnd& wnd) const {
    const auto it = edges_.find(&wnd);
    return it == edges_.end() ? nullptr : it->second.host.get();
}

bool FakeFrameHost::edge_window_shown(const plat::Wnd& wnd) const {
    const auto it = edges_.find(&wnd);
    return it != edges_.end() && it->second.shown;
}

FakeWindowHost* FakeFrameHost::view_window(const plat::Wnd& view) const {
    const auto it = views_.find(&view);
    return it == views_.end() ? nullptr : it->second.get();
}

void FakeFrameHost::command(unsigned id) {
    if (listener_) listener_->on_frame_command(id);
}

bool FakeFrameHost::key(const plat::KeyInput& key, plat::KeyModifiers modifiers) {
    return listener_ && listener_->on_frame_key(key, modifiers);
}

// Only passes the request on; destroyed() turns true when destroy() is called.
void FakeFrameHost::request_close() {
    if (listener_) listener_->on_frame_close();
}

// Leaves active_ alone, unlike FakeTabWindow::click_tab: the page becomes active only through
// activate_child. Pages count in the order added, and removing one shifts those after it.
void FakeFrameHost::click_tab(std::size_t page) {
    if (page < children_.size() && listener_) listener_->on_child_activated(*children_[page]);
}

// The page stays in children_ until remove_child is called.
void FakeFrameHost::close_tab(std::size_t page) {
    if (page < children_.size() && listener_) listener_->on_child_close(*children_[page]);
}

void FakeFrameHost::mouse_on_pane(int pane, plat::MouseInput::Kind kind, plat::Point point) {
    plat::MouseInput mouse;
    mouse.kind = kind;
    mouse.point = point;
    if (listener_) listener_->on_status_pane_mouse(pane, mouse);
}

void FakeFrameHost::draw_pane(int pane, plat::Dc& dc) {
    // A pane out of range is still passed on, with an empty rectangle.
    if (listener_) listener_->on_draw_status_pane(pane, dc, status_pane_rect(pane));
}

// Reaches the listener even if set_toolbar_dropdown was never called for this command.
void FakeFrameHost::press_dropdown(int bar, unsigned command) {
    if (listener_) listener_->on_toolbar_dropdown(bar, command);
}

std::string FakeFrameHost::tooltip(unsigned command) {
    return listener_ ? listener_->on_tooltip_text(command) : std::string();
}

std::string FakeFrameHost::message_string(unsigned id) {
    return listener_ ? listener_->on_message_string(id) : std::string();
}

plat::CmdUI FakeFrameHost::update_menu_item(unsigned id) {
    // Without a listener the caller gets this object just as constructed.
    plat::CmdUI ui(id);
    if (listener_) listener_->on_frame_update(ui);
    return ui;
}
