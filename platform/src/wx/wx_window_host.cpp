#include "wx_window_host.h"

#include <wx/wx.h>
#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/graphics.h>
#include <wx/popupwin.h>

#include <dlfcn.h>

#include <algorithm>
#include <utility>

#include "plat/dialog.h"
#include "plat/gdi.h"
#include "plat/image.h"
#include "plat/menu.h"
#include "plat/resources.h"
#include "wx_ids.h"
#include "wx_keys.h"
#include "wx_panel_host.h"
#include "wx_mouse.h"

namespace plat::wx {
namespace {

// Where the tip shows, from the mouse's hot spot.
constexpr int kTipOffsetX = 12;
constexpr int kTipOffsetY = 20;

CursorProvider& cursor_provider() {
    static CursorProvider provider;
    return provider;
}

std::map<int, wxCursor>& cursor_cache() {
    static std::map<int, wxCursor> cursors;
    return cursors;
}

wxString wx_text(const std::string& text) { return wxString::FromUTF8(text); }

wxColour wx_colour(Colour c) { return wxColour(red_of(c), green_of(c), blue_of(c)); }

std::optional<wxStockCursor> stock_cursor(int id) {
    switch (id) {
        case IDC_ARROW: return wxCURSOR_ARROW;
        case IDC_IBEAM: return wxCURSOR_IBEAM;
        case IDC_WAIT: return wxCURSOR_WAIT;
        case IDC_CROSS: return wxCURSOR_CROSS;
        case IDC_SIZENWSE: return wxCURSOR_SIZENWSE;
        case IDC_SIZENESW: return wxCURSOR_SIZENESW;
        case IDC_SIZEWE: return wxCURSOR_SIZEWE;
        case IDC_SIZENS: return wxCURSOR_SIZENS;
        case IDC_SIZEALL: return wxCURSOR_SIZING;
        case kHiddenCursor: return wxCURSOR_BLANK;
        default: return std::nullopt;
    }
}

// The wx cursor of an id, made once; the null cursor (the default) for an
// id that is neither a stock cursor nor known to the provider.
const wxCursor& cursor_of(int id) {
    static const wxCursor none;
    if (id == 0) return none;
    std::map<int, wxCursor>& cache = cursor_cache();
    if (const auto it = cache.find(id); it != cache.end()) return it->second;
    wxCursor cursor;
    if (const std::optional<wxStockCursor> stock = stock_cursor(id)) {
        cursor = wxCursor(*stock);
    } else if (cursor_provider()) {
        if (const std::optional<Cursor> made = cursor_provider()(id); made && !made->image.empty()) {
            // The resources' mask colour marks the pixels the cursor leaves transparent.
            wxImage picture = wx_image_of(made->image, true);
            picture.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_X, made->hot_spot.x);
            picture.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_Y, made->hot_spot.y);
            cursor = wxCursor(picture);
        }
    }
    return cache.emplace(id, cursor).first->second;
}

void append_items(wxMenu& target, const Menu& menu);

// GTK lays its scroll bars over the content as thin indicators that show
// only while the mouse moves: nothing then tells that the content goes on.
// The bars stand beside the client instead, as the system's do. The call is
// looked up in the running toolkit, which wx does not wrap.
void keep_scroll_bars_beside_client(wxWindow& window) {
#ifdef __WXGTK3__
    using SetOverlay = void (*)(void*, int);
    static const auto set_overlay =
        reinterpret_cast<SetOverlay>(::dlsym(RTLD_DEFAULT, "gtk_scrolled_window_set_overlay_scrolling"));
    if (set_overlay && window.GetHandle()) set_overlay(window.GetHandle(), 0);
#else
    (void)window;
#endif
}

}  // namespace

const wxCursor& wx_cursor_of(int id) { return cursor_of(id); }

int track_wx_popup_menu(wxWindow* window, const Menu& popup, Point screen) {
    wxMenu menu;
    append_items(menu, popup);
    const wxPoint at = window->ScreenToClient(wxPoint(screen.x, screen.y));
    const int chosen = window->GetPopupMenuSelectionFromUser(menu, at);
    return chosen == wxID_NONE ? 0 : int(command_of(chosen));
}

namespace {

void append_items(wxMenu& target, const Menu& menu) {
    for (int i = 0; i < menu.item_count(); ++i) {
        const MenuItem& item = *menu.item_at(i);
        if (item.is_separator()) {
            target.AppendSeparator();
            continue;
        }
        if (item.popup) {
            auto* sub = new wxMenu;
            append_items(*sub, *item.popup);
            wxMenuItem* added = target.AppendSubMenu(sub, wx_text(item.text));
            added->Enable(item.is_enabled());
            continue;
        }
        const int id = wx_id_of(item.id);
        if (id == wxID_NONE) continue;
        wxMenuItem* added = item.is_checked() ? target.AppendCheckItem(id, wx_text(item.text))
                                              : target.Append(id, wx_text(item.text));
        if (item.is_checked()) added->Check(true);
        added->Enable(item.is_enabled());
    }
}

}  // namespace

void set_cursor_provider(CursorProvider provider) {
    cursor_provider() = std::move(provider);
    cursor_cache().clear();
}

WxWindowHost::WxWindowHost(wxWindow* parent, Wnd& window, wxWindowID id)
    : wxWindow(parent, id, wxDefaultPosition, wxDefaultSize,
               wxWANTS_CHARS | wxFULL_REPAINT_ON_RESIZE | (window.has_scroll_bars() ? wxHSCROLL | wxVSCROLL : 0)),
      window_(&window),
      services_(this) {
    services_.set_target(&window);
    // The window paints every pixel: no erasing before the paint.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &WxWindowHost::on_paint, this);
    Bind(wxEVT_SIZE, &WxWindowHost::on_size, this);
    for (const wxEventTypeTag<wxMouseEvent>& t : {wxEVT_MOTION, wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_RIGHT_DOWN,
                          wxEVT_RIGHT_UP, wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP, wxEVT_MIDDLE_DCLICK})
        Bind(t, &WxWindowHost::on_mouse, this);
    Bind(wxEVT_MOUSEWHEEL, &WxWindowHost::on_wheel, this);
    Bind(wxEVT_KEY_DOWN, &WxWindowHost::on_key, this);
    Bind(wxEVT_KEY_UP, &WxWindowHost::on_key, this);
    Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& event) {
        if (window_) window_->on_set_focus(button_held_);
        event.Skip();
    });
    Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
        if (window_) window_->on_kill_focus();
        event.Skip();
    });
    for (const wxEventTypeTag<wxScrollWinEvent>& t :
         {wxEVT_SCROLLWIN_TOP, wxEVT_SCROLLWIN_BOTTOM, wxEVT_SCROLLWIN_LINEUP, wxEVT_SCROLLWIN_LINEDOWN,
          wxEVT_SCROLLWIN_PAGEUP, wxEVT_SCROLLWIN_PAGEDOWN, wxEVT_SCROLLWIN_THUMBTRACK, wxEVT_SCROLLWIN_THUMBRELEASE})
        Bind(t, &WxWindowHost::on_scroll, this);
    Bind(wxEVT_LEAVE_WINDOW, &WxWindowHost::on_leave, this);
    Bind(wxEVT_CONTEXT_MENU, &WxWindowHost::on_context_menu, this);
    // The capture may be taken away (another window, a menu): the trackers
    // see it as not held on their next message, and the window is told.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) {
        button_held_ = false;
        if (window_) window_->on_capture_lost();
    });
    hover_timer_.Bind(wxEVT_TIMER, &WxWindowHost::on_hover_timer, this);
    if (HasFlag(wxHSCROLL | wxVSCROLL)) keep_scroll_bars_beside_client(*this);
    window.attach_host(this);
}

WxWindowHost::~WxWindowHost() {
    hover_timer_.Stop();
    if (tip_) tip_->Destroy();
    detach();
    services_.release();
}

void WxWindowHost::detach() {
    if (window_ && window_->host() == this) window_->attach_host(nullptr);
    window_ = nullptr;
    services_.set_target(nullptr);
    hover_timer_.Stop();
    services_.stop_timers();
}

void WxWindowHost::set_cursor(int cursor_id) {
    cursor_id_ = cursor_id;
    SetCursor(cursor_of(cursor_id));
}

void WxWindowHost::request_hover() {
    hover_pending_ = true;
    leave_tracked_ = true;
    hover_timer_.StartOnce(kDefaultHoverTimeMs);
}

void WxWindowHost::show_tip(const std::string& text, Colour background) {
    if (!tip_) {
        tip_ = new wxPopupWindow(this, wxBORDER_SIMPLE);
        tip_label_ = new wxStaticText(tip_, wxID_ANY, wxString());
    }
    if (tip_label_->GetLabel() != wx_text(text)) {
        tip_label_->SetLabel(wx_text(text));
        tip_label_->SetPosition(wxPoint(3, 2));
        const wxSize s = tip_label_->GetBestSize();
        tip_->SetClientSize(s.x + 6, s.y + 4);
    }
    tip_->SetBackgroundColour(wx_colour(background));
    tip_label_->SetBackgroundColour(wx_colour(background));
    // The theme's text colour may be meant for another background (dark
    // text over a dark tip): the tip's text must stand out from its own.
    tip_label_->SetForegroundColour(wx_colour(readable_text_colour(background, GetSysColor(COLOR_INFOTEXT))));
    place_tip();
    if (!tip_->IsShown()) tip_->Show();
}

void WxWindowHost::hide_tip() {
    if (tip_ && tip_->IsShown()) tip_->Hide();
}

bool WxWindowHost::tip_shown() const { return tip_ && tip_->IsShown(); }

Rect WxWindowHost::tip_screen_rect() const {
    if (!tip_shown()) return {};
    const wxRect r = tip_->GetScreenRect();
    return {r.x, r.y, r.x + r.width, r.y + r.height};
}

std::string WxWindowHost::tip_text() const {
    return tip_label_ ? std::string(tip_label_->GetLabel().utf8_str()) : std::string();
}

void WxWindowHost::place_tip() {
    if (!tip_) return;
    const wxPoint at = ClientToScreen(wxPoint(mouse_.x + kTipOffsetX, mouse_.y + kTipOffsetY));
    tip_->Position(at, wxSize(0, 0));
}

void WxWindowHost::on_paint(wxPaintEvent&) {
    wxPaintDC pdc(this);
    if (!window_) return;
    wxGraphicsContext* gc = pdc.GetGraphicsContext();
    if (!gc || !gc->GetNativeContext()) return;
    // The device is the screen, so that the shared buffer fits every view.
    const wxSize screen = wxGetDisplaySize();
    const wxRect update = GetUpdateRegion().GetBox();
    CairoDc dc(gc->GetNativeContext(), {std::max(screen.x, GetClientSize().x), std::max(screen.y, GetClientSize().y)});
    dc.IntersectClipRect(update.x, update.y, update.x + update.width, update.y + update.height);
    window_->paint(dc);
}

void WxWindowHost::on_size(wxSizeEvent& event) {
    const wxSize s = GetClientSize();
    if (window_) window_->on_size({std::max(0, s.x), std::max(0, s.y)});
    Refresh(false);
    event.Skip();
}

void WxWindowHost::on_mouse(wxMouseEvent& event) {
    MouseInput input;
    if (!window_ || !mouse_kind(event, input.kind)) return;
    input.point = {event.GetX(), event.GetY()};
    input.flags = mouse_flags(event);
    using Kind = MouseInput::Kind;
    if (MouseInput move; drag_end_.missing_move(input, move)) {
        take_mouse(move);
        if (!window_) return;
    }
    take_mouse(input);
    // Right buttons go on to make the context-menu request.
    if (input.kind == Kind::right_down || input.kind == Kind::right_up) event.Skip();
}

void WxWindowHost::take_mouse(const MouseInput& input) {
    const bool moved = !(input.point == mouse_);
    mouse_ = input.point;
    mouse_flags_ = input.flags;
    using Kind = MouseInput::Kind;
    if (input.kind == Kind::move) {
        // A release outside the window without the capture comes as a move without buttons.
        if ((input.flags & (MK_LBUTTON | MK_MBUTTON | MK_RBUTTON)) == 0) button_held_ = false;
        // The mouse did not rest: a pending hover waits its full time again.
        if (hover_pending_ && moved) hover_timer_.StartOnce(kDefaultHoverTimeMs);
        // The cursor is asked for before each move, as the system does.
        if (!window_->on_set_cursor(HTCLIENT, int(input.kind))) set_cursor(0);
        if (tip_shown()) place_tip();
    } else if (input.kind == Kind::left_down || input.kind == Kind::middle_down || input.kind == Kind::right_down) {
        // A click gives the window the keyboard, as the class library's views take it.
        button_held_ = true;
        SetFocus();
    } else if (input.kind == Kind::left_up || input.kind == Kind::middle_up || input.kind == Kind::right_up) {
        button_held_ = false;
    }
    window_->on_mouse(input);
}

void WxWindowHost::on_wheel(wxMouseEvent& event) {
    if (!window_ || event.GetWheelAxis() != wxMOUSE_WHEEL_VERTICAL) return;
    WheelInput input;
    input.delta = event.GetWheelRotation();
    input.flags = mouse_flags(event);
    input.point = {event.GetX(), event.GetY()};
    input.screen = client_to_screen(input.point);
    window_->on_wheel(input);
}

void WxWindowHost::set_scroll_bar(ScrollBar bar, const ScrollState& state) {
    const int orient = bar == ScrollBar::horizontal ? wxHORIZONTAL : wxVERTICAL;
    // The window was made with its bars or without (HasScrollbar asks whether one is needed).
    if (!HasFlag(orient == wxHORIZONTAL ? wxHSCROLL : wxVSCROLL)) return;
    // A page that covers the range hides the bar.
    const int range = std::max(0, state.range);
    const int page = std::clamp(state.page, 0, range);
    SetScrollbar(orient, std::clamp(state.position, 0, std::max(0, range - page)), page, range);
}

void WxWindowHost::on_scroll(wxScrollWinEvent& event) {
    if (!window_) return;
    const int orient = event.GetOrientation();
    const wxEventType t = event.GetEventType();
    // The toolkit moves its bar before it reports; the thumb's events carry
    // the position being dragged to.
    const bool thumb = t == wxEVT_SCROLLWIN_THUMBTRACK || t == wxEVT_SCROLLWIN_THUMBRELEASE;
    const int position = thumb ? event.GetPosition() : GetScrollPos(orient);
    window_->on_scroll(orient == wxHORIZONTAL ? ScrollBar::horizontal : ScrollBar::vertical, position);
}

void WxWindowHost::on_key(wxKeyEvent& event) {
    const int vk = vk_of_wx_key(event.GetKeyCode());
    if (vk != 0 && window_) window_->on_key({vk, event.GetEventType() == wxEVT_KEY_DOWN, 1});
    event.Skip();
}

void WxWindowHost::on_leave(wxMouseEvent& event) {
    hover_pending_ = false;
    hover_timer_.Stop();
    hide_tip();
    if (leave_tracked_ && window_) {
        leave_tracked_ = false;
        window_->on_leave();
    }
    event.Skip();
}

void WxWindowHost::on_context_menu(wxContextMenuEvent& event) {
    if (!window_) return;
    wxPoint at = event.GetPosition();
    // From the keyboard: at the mouse, as the system gives it.
    if (at == wxDefaultPosition) at = ClientToScreen(wxPoint(mouse_.x, mouse_.y));
    window_->on_context_menu({at.x, at.y});
}

void WxWindowHost::on_hover_timer(wxTimerEvent&) {
    if (!hover_pending_ || !window_) return;
    hover_pending_ = false;
    window_->on_hover(mouse_, mouse_flags_);
}

}  // namespace plat::wx
