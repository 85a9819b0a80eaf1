/*
 * Keeps a strip of tabs in step with the child windows of an MDI frame, and offers the windows
 * that don't fit through a button with a menu. The manager creates and destroys the bar and stores
 * whether it is wanted; the bar is the window that takes layout, paint and mouse calls and passes
 * them to its tab control. An update first matches the window list to the frame, then either
 * rebuilds the tabs or asks for a new layout, which rebuilds them through OnSizeParent. Tab i
 * always stands for window i in the list, so the windows past the last tab are the ones the menu
 * shows.
 */
#include "framework/cad/controls/mdi_tabs_manager.h"

#include <algorithm>

#include "framework/cad/controls/framework_icons.h"
#include "framework/core/registry.h"
#include "framework/core/text_utils.h"
#include "plat/dialog.h"
#include "plat/gdi.h"
#include "plat/menu.h"
#include "plat/registry_store.h"
#include "plat/text.h"

using plat::Point;
using plat::Rect;

namespace {

constexpr int kTabPadding = 34;  // icon, gaps and edges beside a tab's text
constexpr int kButtonSize = 18;

plat::Font tab_font() { return plat::dialog_font(); }

// Measures text on a one-pixel image, so no window is needed. It selects the same font as Paint,
// without which the widths worked out for the tabs would not match the drawn text.
class TextMeasure {
public:
    TextMeasure() : scratch_(1, 1), dc_(scratch_) { dc_.SelectObject(tab_font()); }
    int width(std::string_view text) const { return dc_.GetTextExtent(text).cx; }
    int height() const { return dc_.GetTextMetrics().height; }

private:
    // Has to be declared before dc_, which is constructed on it.
    plat::Image scratch_;
    plat::CairoDc dc_;
};

// The start of the last UTF-8 character before end.
std::size_t previous_character(const std::string& text, std::size_t end) {
    std::size_t i = end;
    while (i > 0) {
        --i;
        // Bytes of the form 10xxxxxx continue a character, so the walk goes on past them. For "a"
        // followed by a two-byte character, end = 3 steps over offset 2 and stops at 1.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) break;
    }
    return i;
}

// The pointer may belong to a child that is already gone, so it is first looked up by value in the
// frame's present list. is_destroyed is called only once it has been found there.
bool is_child_of(const plat::MDIFrameWnd& frame, const plat::MDIChildWnd* child) {
    const std::vector<plat::MDIChildWnd*> children = frame.children();
    return child && std::find(children.begin(), children.end(), child) != children.end() && !child->is_destroyed();
}

plat::Image default_icon() {
    static const plat::Image icon = [] {
        plat::Loaded<plat::Image> decoded = decode_pixel_map(framework_window_icon());
        return decoded ? *decoded.value : plat::Image(16, 16, plat::kResourceMaskColour);
    }();
    return icon;
}

// The system's menu-arrow glyph, 12 x 12 on white.
plat::Image more_glyph() {
    plat::Image glyph(12, 12, plat::rgb(255, 255, 255));
    // Four columns, each two pixels shorter than the one before: column 4 covers rows 2 to 9 and
    // column 7 only rows 5 and 6, which makes an arrow pointing right.
    for (int i = 0; i < 4; ++i)
        for (int y = 2 + i; y < 10 - i; ++y) glyph.set_pixel(4 + i, y, plat::rgb(0, 0, 0));
    return glyph;
}

void draw_image(plat::Dc& dc, const plat::Image& image, int x, int y, plat::Colour transparent) {
    // Pixel by pixel: the icons are 16 x 16 and few.
    for (int j = 0; j < image.height(); ++j)
        for (int i = 0; i < image.width(); ++i) {
            const plat::Colour c = image.pixel(i, j);
            if (c != transparent) dc.FillSolidRect({x + i, y + j, x + i + 1, y + j + 1}, c);
        }
}

// Light first and shadow second gives a raised edge; the same colours swapped give a sunken one.
// The bottom and right lines are drawn last and so own the corners they share with the others.
void edge(plat::Dc& dc, const Rect& r, plat::Colour top_left, plat::Colour bottom_right) {
    dc.FillSolidRect({r.left, r.top, r.right, r.top + 1}, top_left);
    dc.FillSolidRect({r.left, r.top, r.left + 1, r.bottom}, top_left);
    dc.FillSolidRect({r.left, r.bottom - 1, r.right, r.bottom}, bottom_right);
    dc.FillSolidRect({r.right - 1, r.top, r.right, r.bottom}, bottom_right);
}

}  // namespace

// CMDITabCtrl

void CMDITabCtrl::Create(CMDITabBar& bar, plat::MDIFrameWnd& frame, unsigned style, CMDIWindowIcon icon) {
    bar_ = &bar;
    frame_ = &frame;
    icon_ = std::move(icon);
    // The number of windows below which OnSizeParent gives the bar no room.
    minimum_ = (style & MDITABS_MINIMUM_TWO) ? 2 : 1;
    on_top_ = (style & MDITABS_TOP) != 0;
    buttons_ = (style & MDITABS_BUTTONS) != 0;
    visible_ = true;
    const TextMeasure measure;
    // Sets the narrowest tab: there must be room for one wide letter and the dots.
    ellipsis_width_ = measure.width("W...");
    line_height_ = measure.height() + 5;
}

plat::Image CMDITabCtrl::icon_of(plat::MDIChildWnd& child, const plat::Image* previous) const {
    plat::Image image = icon_ ? icon_(child) : plat::Image();
    if (!image.empty()) return image;
    // A window that gives no icon keeps the one it had; a new one gets the page.
    return previous ? *previous : default_icon();
}

// Windows already listed keep their place and only have title and icon refreshed, so tabs don't
// jump about when another child is activated. Closed or hidden children are dropped and new ones
// are added at the end.
void CMDITabCtrl::SyncWindows() {
    if (!frame_) return;
    // The children on screen, the active one first as the top of the Z
    // order: a child whose document is still being read gets no tab yet.
    std::vector<plat::MDIChildWnd*> collected = frame_->children();
    std::erase_if(collected, [](const plat::MDIChildWnd* child) { return !child->IsWindowVisible(); });
    if (plat::MDIChildWnd* active = frame_->MDIGetActive()) {
        const auto it = std::find(collected.begin(), collected.end(), active);
        // Moves the active child to the front and leaves the others in order: A, B, C with C
        // active becomes C, A, B. This decides only the order in which new windows are added.
        if (it != collected.end()) std::rotate(collected.begin(), it, it + 1);
    }
    // Runs backwards, so that erasing entry i moves only entries already dealt with.
    for (std::size_t i = windows_.size(); i-- > 0;) {
        Window& w = windows_[i];
        // Compares pointers without following w.child, which may point to a child that no longer
        // exists; the calls below go through the frame's own entry.
        const auto it = std::find(collected.begin(), collected.end(), w.child);
        if (it == collected.end()) {
            windows_.erase(windows_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        w.title = cut_to_characters((*it)->GetWindowText(), kMaxTitle);
        w.icon = icon_of(**it, &w.icon);
        // Whatever is still in collected after the loop has no entry yet and is added as new.
        collected.erase(it);
    }
    for (plat::MDIChildWnd* child : collected)
        windows_.push_back({child, cut_to_characters(child->GetWindowText(), kMaxTitle), icon_of(*child, nullptr)});
}

// Drops one whole character at a time from the end and measures again with the dots added. The
// bare dots are returned even when they are wider than the space.
std::string CMDITabCtrl::fit_text(const std::string& text, int width) const {
    const TextMeasure measure;
    if (measure.width(text) <= width) return text;
    std::size_t end = text.size();
    while (end > 0) {
        end = previous_character(text, end);
        const std::string cut = text.substr(0, end) + "...";
        if (measure.width(cut) <= width) return cut;
    }
    return "...";
}

void CMDITabCtrl::UpdateTabs() {
    // The tips carry rectangles and titles of the old tabs, so they are built anew together with
    // them.
    tips_.clear();
    // Keeps the right end free for the button. In a bar 424 wide the tabs share 400 pixels from x
    // = 2 and end by 402, while the button starts at 404.
    const int width_for_tabs = (bar_ ? bar_->width() : 0) - 24;
    const int least = ellipsis_width_ + kTabPadding;
    int n = width_for_tabs / least;
    // Also covers a bar that is missing or too narrow for a single tab, and keeps n from being
    // zero in the division further down.
    if (windows_.empty() || n <= 0) {
        tabs_.clear();
        selected_ = -1;
        more_visible_ = false;
        if (bar_) bar_->Invalidate(true);
        return;
    }
    plat::MDIChildWnd* active = frame_ ? frame_->MDIGetActive() : nullptr;
    const auto at =
        std::find_if(windows_.begin(), windows_.end(), [active](const Window& w) { return w.child == active; });
    const int active_index = at == windows_.end() ? -1 : static_cast<int>(at - windows_.begin());
    // The active window must have a tab, so it trades places with the last window that fits. With
    // room for five tabs, an active window at index 7 goes to index 4. The trade stays in
    // windows_, so later updates start from the new order.
    if (active_index >= n)
        std::swap(windows_[static_cast<std::size_t>(active_index)], windows_[static_cast<std::size_t>(n - 1)]);
    // Fewer windows than places share the whole width: two windows in 400 pixels get 200 each.
    n = std::min(n, static_cast<int>(windows_.size()));
    const int tab_width = std::max(width_for_tabs / n, least);
    const int text_width = tab_width - kTabPadding;

    tabs_.resize(static_cast<std::size_t>(n));
    selected_ = -1;
    for (int i = 0; i < n; ++i) {
        const Window& w = windows_[static_cast<std::size_t>(i)];
        Tab& tab = tabs_[static_cast<std::size_t>(i)];
        tab.text = fit_text(w.title, text_width);
        // An index into windows_, from which Paint fetches the icon.
        tab.image = i;
        tab.child = w.child;
        const int top = on_top_ ? rect_.top + 2 : rect_.top;
        const int left = rect_.left + 2 + i * tab_width;
        tab.rect = {left, top, left + tab_width, top + rect_.height() - 2};
        if (w.child == active) selected_ = i;
        // The tip holds the title before fit_text shortened it for the tab.
        tips_.push_back({i, tab.rect, w.title});
    }
    const int hidden = static_cast<int>(windows_.size()) - n;
    more_visible_ = hidden > 0;
    if (more_visible_)
        tips_.push_back({kMoreButtonId, more_rect_, plat::format_c("%d more window%s", hidden, hidden > 1 ? "s" : "")});
    if (bar_) bar_->Invalidate(true);
}

// The pointer leads into tips_ and is good only until the next UpdateTabs.
const CMDITabCtrl::Tip* CMDITabCtrl::tip_at(Point p) const {
    for (const Tip& tip : tips_)
        if (tip.rect.contains(p)) return &tip;
    return nullptr;
}

int CMDITabCtrl::HitTest(Point p) const {
    for (std::size_t i = 0; i < tabs_.size(); ++i)
        if (tabs_[i].rect.contains(p)) return static_cast<int>(i);
    return -1;
}

// A tab can outlive its child until the next update; the check turns a click on such a tab into
// nothing.
void CMDITabCtrl::activate(plat::MDIChildWnd* child) {
    if (frame_ && is_child_of(*frame_, child)) frame_->MDIActivate(child);
}

void CMDITabCtrl::OnSelChange(int index) {
    if (index < 0 || index >= static_cast<int>(tabs_.size())) return;
    selected_ = index;
    activate(tabs_[static_cast<std::size_t>(index)].child);
    if (bar_) bar_->Invalidate(true);
}

void CMDITabCtrl::OnLButtonDblClk(Point) {
    if (!close_on_double_click || selected_ < 0 || selected_ >= static_cast<int>(tabs_.size()) || !frame_) return;
    plat::MDIChildWnd* child = tabs_[static_cast<std::size_t>(selected_)].child;
    // The child's own close flow, which asks to save a modified model.
    if (is_child_of(*frame_, child)) child->OnClose();
}

plat::Menu CMDITabCtrl::SystemMenu() {
    // A child in the notebook always fills it: restoring, moving, sizing,
    // minimising and maximising have nothing to act on, so they are left out.
    plat::Menu menu;
    // The commands double as menu ids, so the result of TrackPopupMenu can go straight to
    // SendSysCommand.
    menu.append(0, SC_CLOSE, "&Close\tCtrl+F4");
    menu.append_separator();
    menu.append(0, SC_NEXTWINDOW, "Nex&t\tCtrl+F6");
    return menu;
}

void CMDITabCtrl::SendSysCommand(plat::MDIChildWnd& child, unsigned command) {
    switch (command) {
        case SC_CLOSE: child.OnClose(); break;
        case SC_NEXTWINDOW:
            if (plat::MDIFrameWnd* frame = child.GetMDIFrame()) frame->MDINext();
            break;
        default: break;  // a notebook page keeps its place and size
    }
}

void CMDITabCtrl::OnContextMenu(Point screen) {
    if (!bar_ || !frame_) return;
    const int index = HitTest(bar_->ScreenToClient(screen));
    if (index < 0) return;
    OnSelChange(index);
    plat::MDIChildWnd* child = tabs_[static_cast<std::size_t>(index)].child;
    const int command = bar_->TrackPopupMenu(SystemMenu(), screen);
    // The child may have been closed while the menu was open, so it is looked up again before the
    // command reaches it.
    if (command != 0 && is_child_of(*frame_, child)) SendSysCommand(*child, static_cast<unsigned>(command));
}

void CMDITabCtrl::OnMoreButton() {
    if (!bar_ || !frame_ || !more_visible_) return;
    CMDITabMenu menu;
    const std::size_t first = tabs_.size();
    // Ids are the window's index plus one, since 0 means that nothing was chosen. With seven
    // windows and five tabs the menu holds ids 6 and 7, and the subtraction below leads back to
    // indices 5 and 6.
    for (std::size_t i = first; i < windows_.size(); ++i)
        menu.AppendItemWithImage(windows_[i].title, 0, static_cast<unsigned>(i + 1), windows_[i].icon);
    // Right-aligned at the button; below the button with tabs on top, ending
    // at its bottom with tabs below.
    int width = 0, height = 0;
    // The menu's size is needed before it opens, because its corner is worked out from its right
    // edge and, with tabs below, from its bottom.
    for (const auto& item : menu.items()) {
        const plat::Size size = QXMenu::MeasureItem(*item);
        width = std::max(width, size.cx);
        height += size.cy;
    }
    const Point corner = on_top_ ? Point{more_rect_.right - width, more_rect_.top}
                                 : Point{more_rect_.right - width, more_rect_.bottom - height};
    const int command = bar_->TrackPopupMenu(menu.ToMenu(), bar_->ClientToScreen(corner));
    // Checked against the list as it stands after the menu has closed, which may be shorter than
    // when it was filled.
    if (command <= 0 || static_cast<std::size_t>(command) > windows_.size()) return;
    activate(windows_[static_cast<std::size_t>(command - 1)].child);
    bar_->Invalidate(true);
}

void CMDITabCtrl::Paint(plat::Dc& dc) const {
    const plat::Colour face = plat::GetSysColor(plat::COLOR_BTNFACE);
    const plat::Colour shadow = plat::GetSysColor(plat::COLOR_BTNSHADOW);
    const plat::Colour light = plat::GetSysColor(plat::COLOR_BTNHIGHLIGHT);
    dc.SelectObject(tab_font());
    dc.SetBkMode(plat::TRANSPARENT);
    for (std::size_t i = 0; i < tabs_.size(); ++i) {
        const Tab& tab = tabs_[i];
        const bool selected = static_cast<int>(i) == selected_;
        // Changes a copy, so HitTest still works with the tab's full rectangle.
        Rect r = tab.rect;
        if (!selected && !buttons_) {
            // The chosen tab stands out by two pixels towards the children.
            if (on_top_) r.top += 2;
            else r.bottom -= 2;
        }
        dc.FillSolidRect(r, selected ? plat::GetSysColor(plat::COLOR_WINDOW) : face);
        if (buttons_ && selected)
            edge(dc, r, shadow, light);
        else
            edge(dc, r, light, shadow);
        if (tab.image >= 0 && static_cast<std::size_t>(tab.image) < windows_.size()) {
            const plat::Image& icon = windows_[static_cast<std::size_t>(tab.image)].icon;
            draw_image(dc, icon, r.left + 6, r.top + (r.height() - icon.height()) / 2, plat::kResourceMaskColour);
        }
        dc.SetTextColor(plat::GetSysColor(plat::COLOR_BTNTEXT));
        // The text starts 26 pixels in and ends 4 before the edge, 30 in all against the 34 of
        // kTabPadding. Text that fit_text accepted therefore has 4 pixels to spare.
        Rect text{r.left + 6 + 16 + 4, r.top, r.right - 4, r.bottom};
        dc.DrawText(tab.text, text, plat::DT_LEFT | plat::DT_VCENTER | plat::DT_SINGLELINE | plat::DT_NOPREFIX);
    }
    if (more_visible_) {
        const Rect b = more_rect_;
        dc.FillSolidRect(b, face);
        edge(dc, b, light, shadow);
        static const plat::Image glyph = more_glyph();
        draw_image(dc, glyph, b.left + (b.width() - 12) / 2, b.top + (b.height() - 12) / 2, plat::rgb(255, 255, 255));
    }
}

// CMDITabBar

CMDITabBar::CMDITabBar() = default;

CMDITabBar::~CMDITabBar() { DestroyWindow(); }

bool CMDITabBar::Create(plat::MDIFrameWnd& frame, CMDITabBarSite& site, unsigned style, CMDIWindowIcon icon) {
    plat::WindowHost* host = site.create_tab_bar_window(*this);
    // Without a host nothing has been stored yet, so the destructor finds no site and has nothing
    // to undo.
    if (!host) return false;
    site_ = &site;
    attach_host(host);
    visible_ = true;
    ctrl_.Create(*this, frame, style, std::move(icon));
    return true;
}

void CMDITabBar::DestroyWindow() {
    if (!site_) return;
    CMDITabBarSite* site = site_;
    // Cleared before the site is called, so that a second call, such as the destructor's after
    // Toggle, returns at once.
    site_ = nullptr;
    site->destroy_tab_bar_window(*this);
    attach_host(nullptr);
    visible_ = false;
}

// When the bar is shown and has enough windows the tabs are rebuilt in place; when it is hidden
// and has too few nothing happens. With a minimum of two, opening the second window or closing it
// again goes through the layout instead.
void CMDITabBar::Update() {
    ctrl_.SyncWindows();
    const bool enough = static_cast<int>(ctrl_.windows().size()) >= ctrl_.minimum();
    if (!enough && !ctrl_.visible()) return;
    if (enough && ctrl_.visible()) {
        ctrl_.UpdateTabs();
        return;
    }
    // The minimum was crossed: the layout shows or hides the bar.
    if (site_) site_->recalc_layout();
}

// Cuts the bar's strip from the layout rectangle, which is left smaller for the children, and
// returns the strip. An empty rectangle means that the bar is not to be shown.
Rect CMDITabBar::OnSizeParent(Rect& layout) {
    if (static_cast<int>(ctrl_.windows().size()) < ctrl_.minimum()) {
        visible_ = false;
        ctrl_.set_visible(false);
        return {};
    }
    Rect bar;
    if (ctrl_.on_top()) {
        bar = {layout.left, layout.top, layout.right, layout.top + kHeight};
        layout.top += kHeight;
    } else {
        bar = {layout.left, layout.bottom - kHeight, layout.right, layout.bottom};
        // The remaining area gives up two pixels less than the bar's height, so it overlaps the
        // top of the strip by two.
        layout.bottom -= kHeight - 2;
    }
    width_ = bar.width();
    const int top = ctrl_.on_top() ? 2 : 0;
    // These rectangles are in the bar's own coordinates, not the frame's. They and the width have
    // to be set before UpdateTabs, which places the tabs by them.
    ctrl_.set_rect({0, top, width_, top + 29});
    const int button_y = ctrl_.on_top() ? 3 : 9;
    ctrl_.set_more_button_rect({width_ - 20, button_y, width_ - 20 + kButtonSize, button_y + kButtonSize});
    ctrl_.set_visible(true);
    ctrl_.UpdateTabs();
    visible_ = !ctrl_.tabs().empty();
    return visible_ ? bar : Rect{};
}

void CMDITabBar::on_paint(plat::Dc& dc) {
    const Rect client{0, 0, width_, kHeight};
    const plat::Colour face = plat::GetSysColor(plat::COLOR_BTNFACE);
    dc.FillSolidRect(client, face);
    const int h = client.height();
    dc.FillSolidRect({0, 0, width_, 1}, plat::GetSysColor(plat::COLOR_BTNSHADOW));
    dc.FillSolidRect({0, h - 2, width_, h - 1}, plat::GetSysColor(plat::COLOR_BTNSHADOW));
    dc.FillSolidRect({0, 1, width_, 2}, plat::GetSysColor(plat::COLOR_BTNHIGHLIGHT));
    dc.FillSolidRect({0, h - 1, width_, h}, plat::GetSysColor(plat::COLOR_BTNHIGHLIGHT));
    ctrl_.Paint(dc);
}

void CMDITabBar::on_mouse(const plat::MouseInput& input) {
    using Kind = plat::MouseInput::Kind;
    const bool on_button = ctrl_.more_button_visible() && ctrl_.more_button_rect().contains(input.point);
    switch (input.kind) {
        case Kind::left_down:
            if (on_button) {
                more_pressed_ = true;
                // With the mouse captured, the release arrives here even when it happens outside
                // the bar.
                SetCapture();
                return;
            }
            if (const int index = ctrl_.HitTest(input.point); index >= 0 && index != ctrl_.GetCurSel())
                ctrl_.OnSelChange(index);
            return;
        case Kind::left_up:
            if (!more_pressed_) return;
            more_pressed_ = false;
            ReleaseCapture();
            // The menu opens on release, and only if the pointer is still on the button; dragging
            // away first cancels it. Capture is given up beforehand, as the menu needs the mouse
            // itself.
            if (on_button) ctrl_.OnMoreButton();
            return;
        case Kind::left_double:
            // The position only has to lie on some tab. The control acts on its selected tab,
            // which the first click of the pair has already set.
            if (ctrl_.HitTest(input.point) >= 0) ctrl_.OnLButtonDblClk(input.point);
            return;
        case Kind::move:
            // Moving off a tip's area hides the tip, while a new one appears only through
            // on_hover.
            if (shown_tip_ >= 0 && !ctrl_.tip_at(input.point)) shown_tip_ = -1;
            TrackMouseHover();
            return;
        default: return;
    }
}

void CMDITabBar::on_context_menu(Point screen) { ctrl_.OnContextMenu(screen); }

void CMDITabBar::on_hover(Point client, unsigned) {
    const CMDITabCtrl::Tip* tip = ctrl_.tip_at(client);
    // tips_ is contiguous, so the distance from its start is the index. An index is kept instead
    // of the pointer because UpdateTabs rebuilds the list.
    shown_tip_ = tip ? static_cast<int>(tip - ctrl_.tips().data()) : -1;
}

void CMDITabBar::on_leave() { shown_tip_ = -1; }

const CMDITabCtrl::Tip* CMDITabBar::shown_tip() const {
    // The list may have become shorter since the hover, so a stale index gives no tip.
    if (shown_tip_ < 0 || shown_tip_ >= static_cast<int>(ctrl_.tips().size())) return nullptr;
    return &ctrl_.tips()[static_cast<std::size_t>(shown_tip_)];
}

// CMDITabsManager

CMDITabsManager::CMDITabsManager() = default;

CMDITabsManager::~CMDITabsManager() = default;

void CMDITabsManager::Init(const plat::RegistryStore* store, std::string key, plat::MDIFrameWnd* frame,
                           CMDITabBarSite* site, unsigned style, CMDIWindowIcon icon) {
    // Everything is stored before the early returns, so that Toggle can still create the bar when
    // it isn't made here.
    store_ = store;
    key_ = std::move(key);
    frame_ = frame;
    site_ = site;
    style_ = style;
    icon_ = std::move(icon);
    if (!frame_ || !site_ || key_.empty()) return;
    // The strip stands in for the notebook's own tabs.
    if (plat::FrameHost* host = frame_->frame_host()) host->show_tabs(false);
    if (store_) {
        GKT_Registry registry(*store_);
        // Only a stored 0 keeps the bar away. A key that is missing or can't be opened, or a value
        // that isn't there, lets it be created.
        if (registry.key_exists(key_) && registry.open_key(key_, false, plat::KEY_ALL_ACCESS) &&
            registry.read_int(kSettingName, 1) == 0)
            return;
    }
    auto bar = std::make_unique<CMDITabBar>();
    // bar_ is set only on success, so a non-null bar_ means a bar with a window.
    if (bar->Create(*frame_, *site_, style_, icon_)) bar_ = std::move(bar);
}

void CMDITabsManager::Toggle(bool save) {
    if (!frame_ || !site_) return;
    if (bar_) {
        bar_->DestroyWindow();
        bar_.reset();
    } else {
        auto bar = std::make_unique<CMDITabBar>();
        if (bar->Create(*frame_, *site_, style_, icon_)) {
            bar_ = std::move(bar);
            // The children may be open already, so the new bar collects them at once instead of
            // waiting for the next update.
            bar_->Update();
        }
    }
    // Needed in both directions: the children get the strip's room back or give it up.
    site_->recalc_layout();
    if (save && store_ && !key_.empty()) {
        GKT_Registry registry(*store_);
        // Writes the state actually reached, so a bar that could not be created is stored as 0.
        if (registry.open_key(key_, true, plat::KEY_ALL_ACCESS)) registry.write_int(kSettingName, bar_ ? 1 : 0);
    }
}

void CMDITabsManager::Update() {
    if (frame_ && bar_) bar_->Update();
}

void CMDITabsManager::Show(bool shown) {
    // Toggle only knows how to flip, so it is called just when the wanted state differs; the
    // change is then saved too.
    if (shown != IsShown()) Toggle(true);
}

// CMDITabMenu

CMDITabMenu::CMDITabMenu() : previous_(QXMenu::GetImageSize()) { QXMenu::SetImageSize({16, 16}); }

// The image size is shared by all QXMenu objects. The constructor saves it and sets 16 x 16, and
// this puts the old size back, so menus of this type must end in the reverse order of their
// creation.
CMDITabMenu::~CMDITabMenu() {
    DestroyMenu();
    QXMenu::SetImageSize(previous_);
}
