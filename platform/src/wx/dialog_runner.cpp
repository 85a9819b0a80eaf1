/*
 * Puts model dialogs on screen with wxWidgets and turns toolkit events into calls on the model.
 * The runner builds a top-level window for a dialog, opens it, which creates the model's window
 * and then one widget per control, shows it, and takes the model down before the window goes.
 * Changes of the model flow outwards through push, which raises a flag so that the widgets' own
 * events are not sent back. Events flow inwards by window handle, looked up anew each time, since
 * a call into the model may remove a control. A scripted user can drive the same widgets for
 * unattended runs.
 */
#include "dialog_runner.h"

#include <wx/wx.h>
#include <wx/combobox.h>
#include <wx/graphics.h>
#include <wx/statbox.h>
#include <wx/tooltip.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "drag_end.h"
#include "wx_assertions.h"
#include "wx_dialog_controls.h"
#include "wx_frame_host.h"
#include "wx_keys.h"
#include "wx_mouse.h"
#include "wx_panel_host.h"
#include "wx_popup_list.h"
#include "wx_session_end.h"
#include "plat/docview.h"
#include "plat/gdi.h"
#include "plat/image.h"
#include "plat/message_box.h"

namespace plat {
namespace {

// The model holds UTF-8 and the toolkit wxString, so text crosses the border through this pair.
// FromUTF8 gives an empty string for bytes that are not valid UTF-8.
wxString wx_text(const std::string& text) { return wxString::FromUTF8(text); }
std::string utf8(const wxString& text) { return std::string(text.utf8_str()); }

// The program's hand cursor of hyperlinks.
constexpr int kLinkCursor = 16006;

// Ids outside the list give the arrow. Callers deal with 0 before they come here, because 0 asks
// for the window's default cursor and not for a stock one.
wxStockCursor stock_cursor(int id) {
    switch (id) {
        case IDC_IBEAM: return wxCURSOR_IBEAM;
        case IDC_WAIT: return wxCURSOR_WAIT;
        case IDC_CROSS: return wxCURSOR_CROSS;
        case IDC_SIZENWSE: return wxCURSOR_SIZENWSE;
        case IDC_SIZENESW: return wxCURSOR_SIZENESW;
        case IDC_SIZEWE: return wxCURSOR_SIZEWE;
        case IDC_SIZENS: return wxCURSOR_SIZENS;
        case IDC_SIZEALL: return wxCURSOR_SIZING;
        case kLinkCursor: return wxCURSOR_HAND;
        default: return wxCURSOR_ARROW;
    }
}

using wx::mouse_flags;
using wx::mouse_event;
using wx::mouse_kind;

// One slot for the whole program, made on first use. start_script empties it before it runs the
// script, so one script serves one dialog.
WxDialogScript& pending_script() {
    static WxDialogScript script;
    return script;
}

// A combo box drawn by its owner, rows and field alike. An editable one's
// owner lays an edit of its own over the field (a grid's cell list).
bool drawn_list(const DlgItem& item) { return item.owner_drawn_combo(); }

// Controls that the model draws itself: owner-drawn buttons and drop-down
// lists, custom controls, list views, and statics that a control class took
// over.
bool model_drawn(const DlgItem& item) {
    if (item.kind() == ControlKind::custom || item.kind() == ControlKind::list_view) return true;
    if (drawn_list(item)) return true;
    // The button type is a number in the masked bits, not a flag of its own, so it is compared
    // whole. Testing single bits would take other button types for owner-drawn ones.
    if (item.class_name() == "Button" && (item.GetStyle() & BS_TYPEMASK) == BS_OWNERDRAW) return true;
    return item.kind() == ControlKind::static_text && item.subclass() != nullptr;
}

// Paints an image of the model's through the paint DC's cairo context, or
// through a bitmap where the DC has none.
void show_image(wxPaintDC& pdc, const Image& image, Point at = {}) {
    if (wxGraphicsContext* gc = pdc.GetGraphicsContext(); gc && gc->GetNativeContext()) {
        const wxSize s = pdc.GetSize();
        // The surface must reach the image's far edge as well as the DC's. With a DC of 200 by 100
        // and an image of 300 by 40 placed at (10, 20) it becomes max(200, 310) by max(100, 60),
        // that is 310 by 100.
        CairoDc out(gc->GetNativeContext(),
                    {std::max(s.x, at.x + image.width()), std::max(s.y, at.y + image.height())});
        out.BitBlt(at.x, at.y, image.width(), image.height(), image, 0, 0);
        return;
    }
    pdc.DrawBitmap(wx::wx_bitmap_of(image, false), at.x, at.y);
}

// Keys and the wheel go to the control's class, or to a list view's or an
// owner-drawn combo box's own handling.
bool takes_keys(const DlgItem& item) {
    // An owner-drawn button without a control class gives false here, so its keys pass on and the
    // widget's separate Space and Return handling presses it.
    return item.subclass() || item.kind() == ControlKind::list_view || drawn_list(item);
}

// A drop-down list drawn by its owner leaves Tab and Return to the dialog,
// unless it wants every key (a grid's cell list while it edits).
bool leaves_dialog_keys(const DlgItem& item) {
    // Asked afresh for each key, as the list's answer changes while it edits.
    return drawn_list(item) && !(item.get_dlg_code() & DLGC_WANTALLKEYS);
}

// Tab controls have no widget: the dialog paints them on its own surface
// and takes their clicks, so that the page's controls, siblings laid over
// the strip, stay above it whether the toolkit gives them a window or not.
bool dialog_drawn(const DlgItem& item) { return item.kind() == ControlKind::tab; }

// What a control drawn by the model needs of the window it lies in: a
// dialog's window or a child dialog's panel.
class WidgetOwner {
public:
    virtual ~WidgetOwner() = default;
    virtual Dialog* dialog() const = 0;
    // The implementations look the handle up on every call and give null for a control that has
    // gone or belongs to another dialog. Widgets and callbacks therefore keep handles, not item
    // pointers, across calls into the model.
    virtual DlgItem* item_of(WindowHandle handle) const = 0;
    // The point is in the control's own coordinates, while the event still holds the position in
    // whichever window received it.
    virtual void mouse_to_item(WindowHandle handle, wxWindow* widget, const wxMouseEvent& e, wxPoint at) = 0;
    virtual void mouse_left() = 0;
    // Told after the toolkit has already taken the capture away, so an implementation just forgets
    // it and must not release it again.
    virtual void capture_lost() = 0;
    virtual void focus_to(WindowHandle handle) = 0;
    virtual void click(WindowHandle handle) = 0;

protected:
    // Tells the dialog the item's input, and first the move that a drag's
    // release needs when the toolkit lost it (DragEnd).
    void tell_item(WindowHandle handle, const MouseInput& input) {
        // The drag state belongs to one control. Input for another handle drops it, so that a
        // press on one control cannot produce a made-up move on the next.
        if (handle != drag_item_) {
            drag_end_.forget();
            drag_item_ = handle;
        }
        MouseInput move;
        // Asked before the dialog and item are tested, so that the drag record sees this input
        // even when there is nobody left to tell.
        const bool missing = drag_end_.missing_move(input, move);
        Dialog* to = dialog();
        DlgItem* item = item_of(handle);
        if (!to || !item) return;
        if (missing) {
            to->mouse_message(*item, move);
            // The move may have closed the dialog or taken the item away.
            to = dialog();
            item = item_of(handle);
            if (!to || !item) return;
        }
        to->mouse_message(*item, input);
    }

private:
    wx::DragEnd drag_end_;
    // The control that drag_end_ speaks of; 0 until the first input arrives.
    WindowHandle drag_item_ = 0;
};

// A bare window that shows one control as the model paints it and hands its input to the owner. It
// knows the control by handle, so it may briefly outlive the item: paint and input then find null
// and do nothing.
class ModelWidget : public wxWindow {
public:
    ModelWidget(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, WidgetOwner& owner,
                WindowHandle item, bool tab_stop);
    // Fixed when the widget is made from the control's tab-stop style. It also decides whether a
    // click takes the focus, as on_mouse asks it.
    bool AcceptsFocus() const override { return tab_stop_; }
    WindowHandle item() const { return item_; }

private:
    void on_paint(wxPaintEvent&);
    void on_mouse(wxMouseEvent& e);
    WidgetOwner& owner_;
    WindowHandle item_;
    bool tab_stop_;
};

// The timers of a window's controls, by control and timer id. A timer that
// goes may be the one whose event is being handled: it is kept until the
// next start or the end.
class ItemTimers {
public:
    void start(WindowHandle item, unsigned id, int milliseconds, std::function<void()> fire) {
        retired_.clear();
        // One timer for each pair of control and id. A second start of the same pair finds the
        // existing timer, keeps the callback bound the first time and merely restarts it with the
        // new interval.
        auto& timer = timers_[{item, id}];
        if (!timer) {
            timer = std::make_unique<wxTimer>();
            timer->Bind(wxEVT_TIMER, [fire = std::move(fire)](wxTimerEvent&) { fire(); });
        }
        // The timer repeats until it is stopped. Zero and negative intervals become 1 ms; wxTimer
        // would read -1 as a request for the previous interval.
        timer->Start(std::max(1, milliseconds));
    }
    void stop(WindowHandle item, unsigned id) {
        const auto it = timers_.find({item, id});
        if (it == timers_.end()) return;
        retire(it);
    }
    void stop_all_of(WindowHandle item) {
        // retire erases the entry and returns the one after it, so the loop must take its iterator
        // from there and not step past an erased node.
        for (auto it = timers_.begin(); it != timers_.end();)
            it = it->first.first == item ? retire(it) : std::next(it);
    }
    void stop_all() {
        // The stopped timers stay in the map and are freed with this object, so a timer that is
        // still inside its own handler is not destroyed here.
        for (auto& [key, timer] : timers_) timer->Stop();
        retired_.clear();
    }

private:
    using Map = std::map<std::pair<WindowHandle, unsigned>, std::unique_ptr<wxTimer>>;
    // Stops the timer, moves it out of the map and then erases the empty entry, in that order,
    // since the erase would otherwise destroy the timer. Returns the entry that follows.
    Map::iterator retire(Map::iterator it) {
        it->second->Stop();
        retired_.push_back(std::move(it->second));
        return timers_.erase(it);
    }
    Map timers_;
    std::vector<std::unique_ptr<wxTimer>> retired_;
};

// The widgets of a window's controls by handle, and what both kinds of
// host do with them: repaint one, give it the mouse, its cursor, its timers.
class ItemWidgets {
public:
    // Null for a handle without a widget, which includes 0 and the tab controls that the dialog
    // paints itself. Callers have to test it.
    wxWindow* widget_of(WindowHandle handle) const {
        const auto it = widgets_.find(handle);
        return it == widgets_.end() ? nullptr : it->second;
    }

protected:
    // The rectangle is in the widget's own coordinates, and null means all of it. The background
    // is not erased, because that would flicker under widgets that paint their whole area.
    void refresh_widget(WindowHandle handle, const Rect* rect) {
        wxWindow* w = widget_of(handle);
        if (!w) return;
        if (rect)
            w->RefreshRect(wxRect(rect->left, rect->top, rect->width(), rect->height()), false);
        else
            w->Refresh(false);
    }
    // null releases the capture.
    void capture_widget(DlgItem* item) {
        if (item) {
            // The handle is recorded even when the control has no widget, so that item_capture can
            // still name a tab control as the holder.
            capture_ = item->GetSafeHwnd();
            // The toolkit asserts when a window captures the mouse twice or releases a capture it
            // does not hold, hence the HasCapture tests here and below.
            if (wxWindow* w = widget_of(capture_); w && !w->HasCapture()) w->CaptureMouse();
            return;
        }
        if (wxWindow* w = widget_of(capture_); w && w->HasCapture()) w->ReleaseMouse();
        capture_ = 0;
    }
    void set_widget_cursor(WindowHandle handle, int cursor_id) {
        // Id 0 takes the widget's own cursor off, so that it shows the default again.
        if (wxWindow* w = widget_of(handle)) w->SetCursor(cursor_id == 0 ? wxNullCursor : wxCursor(stock_cursor(cursor_id)));
    }

    // The windows belong to their toolkit parent; these are plain pointers. Whoever destroys a
    // widget must erase its entry as well, or later events would reach a dead window.
    std::map<WindowHandle, wxWindow*> widgets_;
    // Handle of the control that holds the mouse, 0 for none. It is cleared on release and when
    // the toolkit reports the capture lost.
    WindowHandle capture_ = 0;
    ItemTimers timers_;
};

class ChildPanel;

// The toolkit window a dialog host is answers its capture, cursor and screen
// conversions, whether a dialog of its own or a panel inside another.
template <class Window>
class HostWindow : public Window, public DialogHost {
public:
    using Window::Window;

    // The model may ask for a capture it already has, or release one it has lost. Both must be
    // harmless here, as the toolkit asserts on an unbalanced capture or release.
    void set_capture() override {
        if (!this->HasCapture()) this->CaptureMouse();
    }
    void release_capture() override {
        if (this->HasCapture()) this->ReleaseMouse();
    }
    bool has_capture() const override { return this->HasCapture(); }
    void set_cursor(int cursor_id) override {
        // The arrow counts as no cursor of its own, so the window goes back to its default instead
        // of pinning an arrow.
        this->SetCursor(cursor_id == 0 || cursor_id == IDC_ARROW ? wxNullCursor
                                                                 : wxCursor(stock_cursor(cursor_id)));
    }
    Point client_to_screen(Point p) const override {
        const wxPoint s = this->ClientToScreen(wxPoint(p.x, p.y));
        return {s.x, s.y};
    }
    Point screen_to_client(Point p) const override {
        const wxPoint c = this->ScreenToClient(wxPoint(p.x, p.y));
        return {c.x, c.y};
    }
    // What waits to be drawn, the controls' included, is drawn now.
    void update_now() override { this->Update(); }
};

// The window of one dialog, modal or modeless. Its life runs: construct, open, show, close_model,
// then delete or Destroy. From close_model on dialog_ is null, and because Destroy may free the
// window only later, the event handlers test dialog_ before they use it.
class ModelDialog : public HostWindow<wxDialog>, public WidgetOwner, public ItemWidgets {
public:
    // A dialog that draws its own caption gets a window without border or title. Others get the
    // toolkit's default dialog frame, with a resize border when the model's style has a thick
    // frame.
    ModelDialog(wxWindow* parent, Dialog& dialog, bool modal)
        : HostWindow<wxDialog>(parent, wxID_ANY, wx_text(dialog.GetWindowText()), wxDefaultPosition,
                               wxDefaultSize,
                               (dialog.GetExStyle() & WS_EX_OWNCAPTION)
                                   ? long(wxBORDER_NONE)
                                   : wxDEFAULT_DIALOG_STYLE |
                                         ((dialog.GetStyle() & WS_THICKFRAME) ? wxRESIZE_BORDER : 0)),
          dialog_(&dialog),
          modal_(modal) {
        // The dialog font of the model, so that its measured texts fit the widgets.
        SetFont(wxFont(wxFontInfo(8).FaceName(wx_text(dialog_font().face))));
        // The toolkit counts a dialog unit as a quarter of the font's average character width and
        // an eighth of its height, so (4, 8) gives one whole character: with characters of 7 by 16
        // pixels, 7 by 16. This must follow SetFont, whose font it measures, and precede open,
        // where the model makes its window with these units. The lower bound of 1 keeps the units
        // from being zero.
        const wxSize units = ConvertDialogToPixels(wxSize(4, 8));
        dialog.set_base_units({std::max(1, units.x), std::max(1, units.y)});
        // The hook sees a key before the focused widget does. A key that on_key does not skip
        // never reaches that widget.
        Bind(wxEVT_CHAR_HOOK, &ModelDialog::on_key, this);
        Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& e) {
            // While the dialog is live a close request is vetoed and handed to the model, which
            // decides whether to end. When the model is gone, or the toolkit does not allow a
            // veto, the default handling goes ahead.
            if (!dialog_ || !e.CanVeto()) {
                e.Skip();
                return;
            }
            e.Veto();
            dialog_->user_close();
        });
        Bind(wxEVT_ACTIVATE, [this](wxActivateEvent& e) {
            if (dialog_) dialog_->user_activate(e.GetActive());
            e.Skip();
        });
        Bind(wxEVT_SYS_COLOUR_CHANGED, [this](wxSysColourChangedEvent& e) {
            // The colour table is read first, so that the model and the repaint after it work with
            // the new colours.
            read_wx_system_colours();
            if (dialog_) dialog_->sys_colour_change();
            Refresh();
            e.Skip();
        });
        Bind(wxEVT_MOTION, [this](wxMouseEvent& e) { mouse_to_dialog(e); });
        Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) { mouse_to_dialog(e); });
        // The second press of a quick double click, on a tab.
        Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent& e) {
            e.Skip();
            if (DlgItem* tab = tab_at(e.GetPosition())) {
                MouseInput input;
                // The toolkit reports this press as an event type of its own and not as a
                // left-down. Written as a press, it lets two quick clicks on different tabs both
                // count.
                input.kind = MouseInput::Kind::left_down;
                input.point = {e.GetX() - tab->rect().left, e.GetY() - tab->rect().top};
                input.flags = mouse_flags(e);
                dialog_->mouse_message(*tab, input);
            }
        });
        Bind(wxEVT_PAINT, [this](wxPaintEvent&) { paint_tabs(); });
        Bind(wxEVT_LEAVE_WINDOW, [this](wxMouseEvent& e) {
            if (dialog_) dialog_->user_mouse_left();
            e.Skip();
        });
        // The model lays the controls out by their anchors; the widgets follow it.
        Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
            e.Skip();
            // Sizes can arrive before the model has its window and again while it is taken down;
            // neither may reach the model's layout.
            if (!dialog_ || closing_ || !dialog_->has_window()) return;
            const wxSize s = GetClientSize();
            dialog_->user_resize({s.x, s.y});
        });
    }

    // Makes the model's window, runs OnInitDialog and builds the widgets.
    bool open() {
        // The order matters. The model's window comes first, then its initialisation, and the
        // widgets last, so that they start with the values the initialisation set. Controls added
        // on the way are not built twice, because item_added waits until this window is shown.
        if (!dialog_->create_window(*this, modal_)) return false;
        dialog_->init_dialog();
        // The initialisation can destroy the window, which counts as a failure, or end the dialog,
        // which does not: true is then returned without widgets, and run_modal reads the result
        // without showing anything.
        if (!dialog_->has_window()) return false;
        if (dialog_->ended()) return true;
        for (const auto& item : dialog_->items()) create_widget(*item);
        const Size client = dialog_->client_size();
        SetClientSize(client.cx, client.cy);
        if (dialog_->is_resizable()) {
            const Size least = dialog_->min_client_size();
            SetMinClientSize(wxSize(least.cx, least.cy));
        }
        // A position the model chose during its initialisation, through move_window, is kept.
        if (!placed_) CentreOnParent();
        // The focus may have been set before there was a widget to receive it, so it is passed on
        // once more now.
        if (DlgItem* focus = dialog_->GetFocus()) item_changed(*focus, ITEM_FOCUS);
        return true;
    }

    // The script at once, on the dialog this window shows.
    void play(const WxDialogScript& script) {
        // Unlike start_script this does not wait for the event loop: the script has run to its end
        // when the call returns.
        if (!script || !dialog_) return;
        User user(*this);
        script(user);
    }

    // The script is queued, not called, because for a modal dialog the event loop that it needs
    // starts only in ShowModal, after this returns.
    void start_script() {
        if (!pending_script()) return;
        CallAfter([this] {
            // The slot is emptied before the script runs. A dialog that the script opens thus does
            // not play it again, and the script can set another one for that dialog. The second
            // test is needed because another dialog may have taken the script, or this one closed,
            // before the queued call came.
            WxDialogScript script = std::exchange(pending_script(), nullptr);
            if (script && dialog_) {
                User user(*this);
                script(user);
            }
        });
    }

    // Takes the model's window down; the widgets go with this window.
    void close_model() {
        // Timers stop and captures are released while the widgets still exist; the toolkit asserts
        // when a window dies holding the mouse. closing_ is raised before the model's window is
        // destroyed, so that callbacks made from there neither build nor repaint widgets. dialog_
        // is cleared after that, since those callbacks still use it. A second call finds it null
        // and leaves the model alone.
        timers_.stop_all();
        if (capture_ && widget_of(capture_) && widget_of(capture_)->HasCapture()) widget_of(capture_)->ReleaseMouse();
        capture_ = 0;
        if (HasCapture()) ReleaseMouse();
        closing_ = true;
        if (dialog_ && dialog_->has_window()) dialog_->destroy_window();
        dialog_ = nullptr;
        tip_widget_ = nullptr;
    }

    Dialog* dialog() const override { return dialog_; }
    // Checking the parent as well as the type refuses a handle that belongs to a control of some
    // other dialog.
    DlgItem* item_of(WindowHandle handle) const override {
        auto* item = dynamic_cast<DlgItem*>(window_from_handle(handle));
        return item && dialog_ && item->GetParent() == dialog_ ? item : nullptr;
    }

    void mouse_to_item(WindowHandle handle, wxWindow* widget, const wxMouseEvent& e, wxPoint at) override {
        MouseInput::Kind kind;
        // Events that mouse_kind does not translate are dropped here.
        if (!dialog_ || !mouse_kind(e, kind)) return;
        DlgItem* item = item_of(handle);
        if (!item) return;
        MouseInput input;
        input.kind = kind;
        input.point = {at.x, at.y};
        input.flags = mouse_flags(e);
        tell_item(handle, input);
        // Read after the dialog has had the input, because the move decides which tip is current.
        update_tip(widget);
    }

    void mouse_left() override {
        if (dialog_) dialog_->user_mouse_left();
    }
    void capture_lost() override { capture_ = 0; }
    void focus_to(WindowHandle handle) override {
        // When push sets the focus on a widget, the widget reports it straight back. The model
        // already knows, so the echo stops here.
        if (!dialog_ || pushing_) return;
        if (DlgItem* item = item_of(handle)) dialog_->user_focus(item);
    }
    void click(WindowHandle handle) override {
        if (!dialog_) return;
        if (DlgItem* item = item_of(handle)) dialog_->user_click(*item);
    }

    // WindowHost of the dialog itself.
    Rect client_rect() const override {
        const wxSize s = GetClientSize();
        return {0, 0, s.x, s.y};
    }
    void invalidate(const Rect* rect, bool erase) override {
        if (rect)
            RefreshRect(wxRect(rect->left, rect->top, rect->width(), rect->height()), erase);
        else
            Refresh(erase);
    }

    // DialogHost.
    void item_added(DlgItem& item) override {
        // Before the window is shown, open builds the widgets for all items at once; later
        // additions get theirs here.
        if (!closing_ && IsShown()) create_widget(item);
    }
    void item_removing(DlgItem& item) override {
        const WindowHandle h = item.GetSafeHwnd();
        // A tab control has no widget to destroy. Its picture lies on the dialog's surface and
        // goes with a repaint.
        if (dialog_drawn(item) && !closing_) Refresh(false);
        timers_.stop_all_of(h);
        if (wxWindow* w = widget_of(h)) {
            // The tip remembers its widget by pointer, so it must let go before the widget is
            // destroyed, or the next update_tip would touch a dead window.
            if (tip_widget_ == w) tip_widget_ = nullptr;
            w->Destroy();
        }
        widgets_.erase(h);
    }
    void item_changed(DlgItem& item, unsigned what) override;
    void invalidate_item(DlgItem& item, const Rect* rect) override {
        if (dialog_drawn(item) && !closing_) {
            // paint_tabs draws a tab control whole, so the whole of its place is invalidated and
            // the narrower rectangle is not used.
            const Rect r = item.rect();
            RefreshRect(wxRect(r.left, r.top, r.width(), r.height()), false);
            return;
        }
        refresh_widget(item.GetSafeHwnd(), rect);
    }
    void set_item_capture(DlgItem* item) override { capture_widget(item); }
    DlgItem* item_capture() const override { return item_of(capture_); }
    void set_item_cursor(DlgItem& item, int cursor_id) override { set_widget_cursor(item.GetSafeHwnd(), cursor_id); }
    void set_item_timer(DlgItem& item, unsigned timer_id, int milliseconds) override {
        const WindowHandle h = item.GetSafeHwnd();
        // The callback holds the handle and not the item, which may be removed between two ticks.
        // item_of also gives null when dialog_ is null, so the call behind it needs no test of its
        // own.
        timers_.start(h, timer_id, milliseconds, [this, h, timer_id] {
            if (DlgItem* it = item_of(h)) dialog_->item_timer(*it, timer_id);
        });
    }
    void kill_item_timer(DlgItem& item, unsigned timer_id) override { timers_.stop(item.GetSafeHwnd(), timer_id); }
    // The pop-up menus of controls drawn by their class (a grid's "Grid" menu).
    int track_popup_menu(const Menu& popup, Point screen) override {
        return wx::track_wx_popup_menu(this, popup, screen);
    }
    // The lists of combo boxes drawn by their owner, with the owner's rows.
    PopupListResult track_popup_list(const PopupList& list, Point screen) override {
        return wx::track_wx_popup_list(this, list, screen);
    }
    Point cursor_pos() const override {
        const wxPoint p = wxGetMousePosition();
        return {p.x, p.y};
    }
    void caption_changed() override {
        if (dialog_) SetTitle(wx_text(dialog_->GetWindowText()));
    }
    // With no widget under a tip yet, the dialog's own window carries it.
    void tips_changed() override { update_tip(tip_widget_ ? tip_widget_ : this); }
    void message_beep(unsigned) override { wxBell(); }
    void end_dialog(int result) override {
        if (modal_) {
            // A dialog can end during its initialisation, before ShowModal runs, and EndModal is
            // valid only inside that loop. run_modal takes the result from the model, so nothing
            // is lost. A modeless window is just hidden, and destroy_modeless removes it later.
            if (IsModal()) EndModal(result);
        } else {
            Hide();
        }
    }

    // The window has no frame of the desktop's: its position is the client area's.
    void move_window(Point screen) override {
        // Remembered so that open does not centre the window over the position given here.
        placed_ = true;
        Move(screen.x, screen.y);
    }
    void resize_client(Size client) override { SetClientSize(client.cx, client.cy); }
    void show_window(bool shown) override { Show(shown); }
    void raise_window() override { Raise(); }
    void enable_window(bool enable) override { Enable(enable); }
    DialogHost* create_child(Dialog& child, DlgItem& frame) override;
    void child_destroyed(Dialog& child) override;

private:
    // Plays a person at this dialog. Where it can, it changes a widget and sends the event that a
    // real action would raise, so that the input passes through the handlers bound in
    // create_widget. A false result means that the action was not possible, for instance on a
    // missing or disabled control.
    class User : public WxDialogUser {
    public:
        explicit User(ModelDialog& d) : d_(d) {}
        bool type(int id, const std::string& text) override {
            // wxTextEntry covers both text controls and editable combo boxes. SetValue raises a
            // text event, unlike the ChangeValue used by push, and that event carries the new text
            // to the model.
            auto* edit = dynamic_cast<wxTextEntry*>(d_.widget_for_id(id));
            if (!edit) return false;
            edit->SetValue(wx_text(text));
            return true;
        }
        bool click(int id) override {
            wxWindow* w = d_.widget_for_id(id);
            if (!w || !w->IsEnabled()) return false;
            if (auto* box = dynamic_cast<wxCheckBox*>(w)) {
                // Setting a check box from code raises no event, so one is made by hand. The value
                // comes first, because the handler reads the box and not the event.
                box->SetValue(!box->GetValue());
                wxCommandEvent e(wxEVT_CHECKBOX, box->GetId());
                e.SetEventObject(box);
                e.SetInt(box->GetValue() ? 1 : 0);
                box->HandleWindowEvent(e);
                return true;
            }
            if (auto* radio = dynamic_cast<wxRadioButton*>(w)) {
                radio->SetValue(true);
                wxCommandEvent e(wxEVT_RADIOBUTTON, radio->GetId());
                e.SetEventObject(radio);
                e.SetInt(1);
                radio->HandleWindowEvent(e);
                return true;
            }
            if (auto* button = dynamic_cast<wxButton*>(w)) {
                wxCommandEvent e(wxEVT_BUTTON, button->GetId());
                e.SetEventObject(button);
                button->HandleWindowEvent(e);
                return true;
            }
            if (dynamic_cast<ModelWidget*>(w)) {
                // A widget drawn by the model has no toolkit click event, so the model is told
                // directly. dialog_ is set here, as widget_for_id gave a widget.
                if (DlgItem* item = d_.dialog_->GetDlgItem(id)) d_.dialog_->user_click(*item);
                return true;
            }
            return false;
        }
        bool choose(int id, const std::string& item) override {
            wxWindow* w = d_.widget_for_id(id);
            // A drop-down list drawn by its owner takes the item as its dropped list gives it.
            if (DlgItem* combo = d_.dialog_ ? d_.dialog_->GetDlgItem(id) : nullptr; combo && drawn_list(*combo)) {
                const std::vector<std::string>& items = combo->items();
                // The position found is the selection: among "A", "B", "C" the text "C" gives 2.
                // If a text occurs twice, its first place is taken.
                const auto found = std::find(items.begin(), items.end(), item);
                if (!w || !w->IsEnabled() || found == items.end()) return false;
                d_.dialog_->user_select(*combo, int(found - items.begin()));
                return true;
            }
            auto* list = dynamic_cast<wxItemContainer*>(w);
            // The true asks for a match of upper and lower case as well.
            const int index = list ? list->FindString(wx_text(item), true) : wxNOT_FOUND;
            if (!list || !w->IsEnabled() || index == wxNOT_FOUND) return false;
            list->SetSelection(index);
            // The event type has to be the one that create_widget bound for this kind of widget,
            // or no handler would hear it. SetSelection itself raises none.
            wxEventType type = wxEVT_CHOICE;
            if (dynamic_cast<wxComboBox*>(w)) type = wxEVT_COMBOBOX;
            if (dynamic_cast<wxListBox*>(w)) type = wxEVT_LISTBOX;
            wxCommandEvent e(type, w->GetId());
            e.SetEventObject(w);
            e.SetInt(index);
            w->HandleWindowEvent(e);
            return true;
        }
        bool select(int id, int index) override {
            DlgItem* item = d_.dialog_ ? d_.dialog_->GetDlgItem(id) : nullptr;
            if (!item || !item->IsWindowVisible() || !item->IsWindowEnabled()) return false;
            wxWindow* w = d_.widget_for_id(id);
            if (drawn_list(*item))
                return index >= 0 && index < item->GetCount() && choose(id, item->GetLBText(index));
            // A drop-down list's or list box's item as choose picks it.
            if (auto* list = dynamic_cast<wxItemContainer*>(w)) {
                // Bounds are tested before GetString, which must not be given an index outside the
                // list.
                if (index < 0 || index >= int(list->GetCount())) return false;
                return choose(id, utf8(list->GetString(unsigned(index))));
            }
            // A row is scrolled to before it is clicked, as the user would.
            if (item->kind() == ControlKind::list_view) item->EnsureVisible(index);
            Rect r;
            // Tabs lie side by side and answer with an item's rectangle, the other controls with a
            // row's. A failure means that there is nothing at this index to click.
            const bool found = item->kind() == ControlKind::tab ? item->GetItemRect(index, r) : item->GetRowRect(index, r);
            if (!found) return false;
            // The click goes to the middle: a rectangle from (10, 4) to (50, 20) gives (30, 12).
            // The point is in the control's coordinates, as mouse_target expects.
            return click_at(id, {(r.left + r.right) / 2, (r.top + r.bottom) / 2}, 0);
        }
        bool click_at(int id, Point at, unsigned flags) override {
            wxWindow* target = mouse_target(id, at);
            if (!target) return false;
            // The caller chooses only Shift and Ctrl. The left button's flag is added for the
            // press and left out for the release, as the flags tell the state after the event:
            // with Shift the press has both flags and the release Shift alone.
            flags &= MK_SHIFT | MK_CONTROL;
            for (const MouseInput::Kind kind : {MouseInput::Kind::left_down, MouseInput::Kind::left_up}) {
                const bool down = kind == MouseInput::Kind::left_down;
                wxMouseEvent e = mouse_event({kind, at, down ? flags | MK_LBUTTON : flags});
                e.SetEventObject(target);
                target->HandleWindowEvent(e);
                // The press may have ended the dialog.
                if (!d_.dialog_) break;
            }
            return true;
        }
        bool mouse_at(int id, const MouseInput& input) override {
            // A copy, because mouse_target moves the point into the window that takes the event.
            MouseInput at = input;
            wxWindow* target = mouse_target(id, at.point);
            if (!target) return false;
            wxMouseEvent e = mouse_event(at);
            e.SetEventObject(target);
            target->HandleWindowEvent(e);
            return true;
        }
        // The window that takes the mouse for a shown, enabled control drawn
        // by our code, with the point moved into it.
        wxWindow* mouse_target(int id, Point& at) const {
            DlgItem* item = d_.dialog_ ? d_.dialog_->GetDlgItem(id) : nullptr;
            if (!item || !item->IsWindowVisible() || !item->IsWindowEnabled()) return nullptr;
            if (dialog_drawn(*item)) {
                // Tab controls take the mouse through the dialog's window. For one at (7, 30) the
                // point (5, 5) becomes (12, 35), and mouse_to_dialog subtracts the same offset
                // again.
                at = {at.x + item->rect().left, at.y + item->rect().top};
                return &d_;
            }
            return dynamic_cast<ModelWidget*>(d_.widget_for_id(id));
        }
        bool keys(int id, const std::string& text) override {
            DlgItem* item = d_.dialog_ ? d_.dialog_->GetDlgItem(id) : nullptr;
            if (!item || !item->IsWindowVisible() || !item->IsWindowEnabled()) return false;
            auto* target = dynamic_cast<ModelWidget*>(d_.widget_for_id(id));
            if (!target) return false;
            for (const char ch : text) {
                // Return may have ended the dialog.
                if (!d_.dialog_) break;
                // Return goes as a key press, because the widget's character handler passes on
                // only backspace and characters from 0x20 up. Everything else goes as a character.
                wxKeyEvent e(ch == '\r' ? wxEVT_KEY_DOWN : wxEVT_CHAR);
                e.SetEventObject(target);
                e.m_keyCode = ch == '\r' ? WXK_RETURN : static_cast<unsigned char>(ch);
                // Each byte is sent as one character. The cast to unsigned char keeps bytes from
                // 0x80 up from turning negative.
                e.m_uniChar = ch == '\r' ? WXK_NONE : static_cast<unsigned char>(ch);
                target->HandleWindowEvent(e);
            }
            return true;
        }
        bool widget_shown(int id) const override {
            DlgItem* item = d_.dialog_ ? d_.dialog_->GetDlgItem(id) : nullptr;
            if (!item) return false;
            // There is no widget to ask for a tab control, so the model's own answer stands.
            if (dialog_drawn(*item)) return item->IsWindowVisible();
            wxWindow* w = d_.widget_for_id(id);
            return w && w->IsShown();
        }
        std::string widget_text(int id) const override {
            wxWindow* w = d_.widget_for_id(id);
            // Entries come first, for their value is what the user sees and their label is
            // something else. An id without a widget gives an empty string.
            if (auto* edit = dynamic_cast<wxTextEntry*>(w)) return utf8(edit->GetValue());
            // A control the model draws shows the model's text.
            if (dynamic_cast<ModelWidget*>(w) && d_.dialog_)
                if (const DlgItem* item = d_.dialog_->GetDlgItem(id)) return item->GetWindowText();
            return w ? utf8(w->GetLabel()) : std::string();
        }
        bool resize(Size client) override {
            if (!d_.dialog_ || !d_.dialog_->is_resizable()) return false;
            // The size event that follows leads to user_resize, so the model lays out its controls
            // as when the border is dragged.
            d_.SetClientSize(client.cx, client.cy);
            return true;
        }
        Size window_client_size() const override {
            const wxSize s = d_.GetClientSize();
            return {s.x, s.y};
        }
        Rect screen_rect() const override {
            const wxRect r = d_.GetScreenRect();
            // The toolkit gives a corner and a size, the model wants edges: x 100 with width 300
            // becomes left 100 and right 400.
            return {r.x, r.y, r.x + r.width, r.y + r.height};
        }
        std::string owner_title() const override {
            const wxWindow* owner = d_.GetParent();
            return owner ? std::string(owner->GetLabel().utf8_str()) : std::string();
        }
        // Valid only while dialog_ is set, that is until close_model.
        Dialog& dialog() const override { return *d_.dialog_; }
        Rect widget_rect(int id) const override {
            wxWindow* w = d_.widget_for_id(id);
            // Tab controls and unknown ids have no widget and give an empty rectangle.
            if (!w) return {};
            const wxRect r = w->GetRect();
            return {r.x, r.y, r.x + r.width, r.y + r.height};
        }

    private:
        ModelDialog& d_;
    };

    wxWindow* widget_for_id(int id) const {
        if (!dialog_) return nullptr;
        DlgItem* item = dialog_->GetDlgItem(id);
        return item ? widget_of(item->GetSafeHwnd()) : nullptr;
    }

    void create_widget(DlgItem& item);
    void push(DlgItem& item, wxWindow* w, unsigned what);

    // The visible tab control whose tab lies under a client point.
    DlgItem* tab_at(wxPoint at) const {
        if (!dialog_ || closing_) return nullptr;
        // The model says which control lies under the point. If that is a sibling laid over the
        // tab's page, the answer is null and the tab does not take the click.
        auto* item = dynamic_cast<DlgItem*>(dialog_->window_from_point({at.x, at.y}));
        return item && dialog_drawn(*item) ? item : nullptr;
    }

    void paint_tabs() {
        // A paint handler must create its paint DC even when it draws nothing, since on some
        // platforms the area otherwise stays invalid and the event comes again at once. It
        // therefore stands before the early return.
        wxPaintDC pdc(this);
        if (!dialog_ || closing_ || !dialog_->has_window()) return;
        for (const auto& item : dialog_->items()) {
            if (!dialog_drawn(*item) || !item->IsWindowVisible()) continue;
            const Rect r = item->rect();
            // An image needs a size, so a tab control squeezed to nothing is passed over.
            if (r.width() <= 0 || r.height() <= 0) continue;
            Image image(r.width(), r.height(), GetSysColor(COLOR_BTNFACE));
            {
                // The inner block ends the drawing DC before the finished image is read and shown.
                CairoDc dc(image);
                dialog_->paint_item(*item, dc);
            }
            show_image(pdc, image, {r.left, r.top});
        }
    }

    void watch_motion(wxWindow* w, WindowHandle handle, wxWindow* relative_to);

    void mouse_to_dialog(wxMouseEvent& e) {
        // Skipped at the start so that the toolkit's own handling still follows, whichever way
        // this function returns.
        e.Skip();
        MouseInput::Kind kind;
        if (!dialog_ || !mouse_kind(e, kind)) return;
        MouseInput input;
        input.kind = kind;
        input.point = {e.GetX(), e.GetY()};
        input.flags = mouse_flags(e);
        if (DlgItem* tab = tab_at(e.GetPosition())) {
            // The model wants the point within the control: for a tab control at (7, 30) a click
            // at (50, 38) in the dialog becomes (43, 8).
            input.point = {e.GetX() - tab->rect().left, e.GetY() - tab->rect().top};
            dialog_->mouse_message(*tab, input);
            return;
        }
        // Away from the tabs the dialog itself is the receiver, and the point stays in client
        // coordinates.
        dialog_->mouse_message(*dialog_, input);
        update_tip(this);
    }

    void update_tip(wxWindow* w) {
        if (!dialog_ || !w) return;
        const std::string text = dialog_->current_tip();
        // This runs on every mouse move, so nothing is set while widget and text stay the same.
        // Both are compared, because two widgets may have tips of the same wording.
        if (w == tip_widget_ && text == tip_text_) return;
        // At most one widget carries a tip at a time; the one left behind loses it, as its text
        // was computed for another place.
        if (tip_widget_ && tip_widget_ != w) tip_widget_->UnsetToolTip();
        if (text.empty())
            w->UnsetToolTip();
        else
            w->SetToolTip(wx_text(text));
        tip_widget_ = w;
        tip_text_ = text;
    }

    // Returning without Skip consumes the key; Skip lets it travel on to the focused widget. Each
    // branch has to choose one of the two.
    void on_key(wxKeyEvent& e) {
        if (!dialog_) {
            e.Skip();
            return;
        }
        wxWindow* focus = FindFocus();
        switch (e.GetKeyCode()) {
            // An open edit of a control drawn by its class ends with Escape;
            // only otherwise does Escape cancel the dialog.
            case WXK_ESCAPE: dialog_->user_escape(); return;
            // Ctrl+Tab and Ctrl+Shift+Tab step the tabs of a tab control.
            case WXK_TAB:
                // The model answers whether there were tabs to step. If not, or without Ctrl, Tab
                // keeps moving the focus.
                if (e.ControlDown() && dialog_->user_next_tab(e.ShiftDown())) return;
                e.Skip();
                return;
            case WXK_F1: {
                // Finds the control whose widget has the focus. It stays null when the focus is on
                // something that is no control of this dialog, and the help is then the dialog's
                // own.
                DlgItem* over = nullptr;
                for (const auto& [h, w] : widgets_)
                    if (w == focus) over = item_of(h);
                dialog_->user_help(over);
                return;
            }
            case WXK_RETURN:
            case WXK_NUMPAD_ENTER: {
                // Buttons and multi-line edits take their own Enter.
                auto* text = dynamic_cast<wxTextCtrl*>(focus);
                // A control drawn by its class takes Enter itself (a grid's
                // cell edit ends with it); the toolkit would not pass it on.
                if (auto* widget = dynamic_cast<ModelWidget*>(focus)) {
                    if (DlgItem* it = item_of(widget->item()); it && it->subclass() && !leaves_dialog_keys(*it)) {
                        dialog_->user_key(*it, KeyInput{VK_RETURN, true, 1});
                        return;
                    }
                    // An owner-drawn drop-down list that does not want every key behaves like a
                    // plain one: Return presses the dialog's default.
                    if (DlgItem* it = item_of(widget->item()); it && leaves_dialog_keys(*it)) {
                        dialog_->user_enter();
                        return;
                    }
                }
                // The model-drawn widgets that get this far are those with neither case above,
                // such as owner-drawn buttons, which press themselves on Return in their own key
                // handler.
                if (dynamic_cast<wxButton*>(focus) || dynamic_cast<ModelWidget*>(focus) ||
                    (text && text->IsMultiLine())) {
                    e.Skip();
                    return;
                }
                dialog_->user_enter();
                return;
            }
            default: {
                // The dialog's own keys (Ctrl+C of a chart) before the control's.
                DlgItem* over = nullptr;
                for (const auto& [h, w] : widgets_)
                    if (w == focus) over = item_of(h);
                const int vk = wx::vk_of_wx_key(e.GetKeyCode());
                // A key without a virtual-key code means nothing to the model and is left to the
                // toolkit.
                if (vk == 0) {
                    e.Skip();
                    return;
                }
                // While the key is handled, Shift, Ctrl and Alt read as the
                // event had them: the keyboard may have moved on since.
                KeyStateQuery keyboard;
                // The assignment stores the previous query in the same variable that the lambda
                // refers to. Other keys are thus answered by the earlier query, if there was one.
                keyboard = set_key_state_query([&e, &keyboard](int key) {
                    if (key == VK_CONTROL) return e.ControlDown();
                    if (key == VK_SHIFT) return e.ShiftDown();
                    if (key == VK_MENU) return e.AltDown();
                    return keyboard && keyboard(key);
                });
                const bool kept = dialog_->pre_translate_key(KeyInput{vk, true, 1}, over);
                // Restored as soon as the key is handled, because the lambda refers to the event
                // and to this local variable, and both are gone after the return.
                set_key_state_query(std::move(keyboard));
                // Three get their turn in order: the dialog, the frame's accelerators, and last
                // the focused widget, which sees the key only if the first two left it.
                if (!kept && !frame_accelerator(e, focus)) e.Skip();
                return;
            }
        }
    }

    // A window beside the frame (a roll-up) passes the frame's command keys
    // on, as the frame's own windows do: Ctrl+Z undoes whatever has the
    // keys. An edit keeps its own clipboard keys.
    bool frame_accelerator(const wxKeyEvent& e, wxWindow* focus) {
        // A modal dialog keeps the keys to itself; a frame command must not run beneath it.
        if (modal_) return false;
        const int code = e.GetKeyCode();
        // Starts at F2, since on_key has already used F1 for help.
        const bool function_key = code >= WXK_F2 && code <= WXK_F24;
        if (!e.ControlDown() && !function_key) return false;
        if (dynamic_cast<wxTextCtrl*>(focus) || dynamic_cast<wxComboBox*>(focus)) {
            // Small letters are folded to capitals, so that either code matches: 'c' is 99, and 99
            // - 97 + 65 = 67 is 'C'. Letters outside the four below, such as Z, do go to the frame
            // even from an edit.
            const int letter = code >= 'a' && code <= 'z' ? code - 'a' + 'A' : code;
            if (letter == 'A' || letter == 'C' || letter == 'V' || letter == 'X' || code == WXK_INSERT) return false;
        }
        // Finds a frame only when the window's parent is a frame of this adapter; otherwise the
        // key counts as unused.
        auto* frame = dynamic_cast<wx::WxFrameHost*>(GetParent());
        return frame && frame->accelerator_key(e);
    }

    // Not owned. Null from the end of close_model on.
    Dialog* dialog_;
    bool modal_;
    // Raised while the model is taken down. Callbacks that arrive meanwhile must not create
    // widgets, panels or repaints.
    bool closing_ = false;
    bool placed_ = false;
    // True while push writes the model's values into widgets. The widget handlers return at once
    // then, or each value would come back to the model as if the user had entered it.
    bool pushing_ = false;
    // The panels of child dialogs, owned by the toolkit as this window's children; child_destroyed
    // takes them out.
    std::map<const Dialog*, ChildPanel*> children_;
    // The widget that carries the tip and the text it was given, kept for the comparison in
    // update_tip.
    wxWindow* tip_widget_ = nullptr;
    std::string tip_text_;
};

// A full repaint on resize is needed because the model draws the control for its whole new size,
// not just the uncovered strip. wxWANTS_CHARS brings Tab, Return and the arrows here instead of
// letting the toolkit move the focus with them.
ModelWidget::ModelWidget(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, WidgetOwner& owner,
                         WindowHandle item, bool tab_stop)
    : wxWindow(parent, id, pos, size, wxFULL_REPAINT_ON_RESIZE | wxWANTS_CHARS),
      owner_(owner),
      item_(item),
      tab_stop_(tab_stop) {
    // The paint handler covers the whole area, so the toolkit is told not to erase it first, which
    // would flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &ModelWidget::on_paint, this);
    for (const auto& t : {wxEVT_MOTION, wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_RIGHT_DOWN,
                                wxEVT_RIGHT_UP, wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP, wxEVT_MIDDLE_DCLICK})
        Bind(t, &ModelWidget::on_mouse, this);
    Bind(wxEVT_LEAVE_WINDOW, [this](wxMouseEvent& e) {
        owner_.mouse_left();
        e.Skip();
    });
    // Keys and characters go to the control's class, which draws the control.
    const auto key = [this](wxKeyEvent& e, bool down) {
        Dialog* dialog = owner_.dialog();
        DlgItem* item = owner_.item_of(item_);
        const int vk = wx::vk_of_wx_key(e.GetKeyCode());
        if (!dialog || !item || !takes_keys(*item) || vk == 0 || (vk == VK_TAB && leaves_dialog_keys(*item))) {
            e.Skip();
            return;
        }
        // The model may close the dialog in this call. After it, the code uses only the key code
        // and the event, not the item or the dialog.
        dialog->user_key(*item, KeyInput{vk, down, 1});
        // Keys that move or end an edit are the control's alone, so that
        // they do not move the focus out of it; the others go on to make
        // their characters.
        switch (vk) {
            case VK_TAB: case VK_RETURN: case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN:
            case VK_PRIOR: case VK_NEXT: case VK_HOME: case VK_END: case VK_DELETE: return;
            default: e.Skip(); return;
        }
    };
    Bind(wxEVT_MOUSEWHEEL, [this](wxMouseEvent& e) {
        DlgItem* item = owner_.item_of(item_);
        // A disabled or uninterested control passes the wheel on, so that a window around it can
        // scroll.
        if (!item || !takes_keys(*item) || !item->IsWindowEnabled()) {
            e.Skip();
            return;
        }
        const wxPoint screen = ClientToScreen(e.GetPosition());
        const WheelInput wheel{e.GetWheelRotation(), wx::mouse_flags(e), Point{e.GetX(), e.GetY()},
                               Point{screen.x, screen.y}};
        // A control class has priority over the standard handling, which serves list views and
        // owner-drawn combo boxes without one.
        if (item->subclass())
            item->subclass()->on_wheel(wheel);
        else
            item->standard_wheel(wheel);
    });
    Bind(wxEVT_KEY_DOWN, [key](wxKeyEvent& e) { key(e, true); });
    Bind(wxEVT_KEY_UP, [key](wxKeyEvent& e) { key(e, false); });
    Bind(wxEVT_CHAR, [this](wxKeyEvent& e) {
        Dialog* dialog = owner_.dialog();
        DlgItem* item = owner_.item_of(item_);
        const wxChar ch = e.GetUnicodeKey();
        // Control characters are left out except backspace (0x08): Ctrl+C arrives as 0x03 and is
        // passed on, having already had its turn as a key. Without a control class no character is
        // taken.
        if (dialog && item && item->subclass() && ch != WXK_NONE && (ch >= 0x20 || ch == 0x08)) {
            dialog->user_char(*item, static_cast<char32_t>(ch));
            return;
        }
        e.Skip();
    });
    // Has to be handled by any window that captures the mouse, because the toolkit asserts when
    // this event finds no handler.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { owner_.capture_lost(); });
    Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) {
        owner_.focus_to(item_);
        // The control may look different with the focus, so gaining and losing it both repaint.
        Refresh(false);
        e.Skip();
    });
    Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
        Refresh(false);
        e.Skip();
    });
    // Space and Return press an owner-drawn button; a control drawn by its
    // class (a grid) takes them as keys and characters.
    Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) {
        const DlgItem* item = owner_.item_of(item_);
        if ((e.GetKeyCode() == WXK_SPACE || e.GetKeyCode() == WXK_RETURN) && item && item->class_name() == "Button")
            owner_.click(item_);
        else
            e.Skip();
    });
}

void ModelWidget::on_paint(wxPaintEvent&) {
    wxPaintDC pdc(this);
    const wxSize s = GetClientSize();
    Dialog* dialog = owner_.dialog();
    DlgItem* item = owner_.item_of(item_);
    // Comes after the paint DC is made, which the toolkit requires. The item may have gone between
    // the request and this paint.
    if (!dialog || !item || s.x <= 0 || s.y <= 0) return;
    // Everything is drawn into an image of the widget's size, filled with the button face colour,
    // and shown in one go, so parts the model leaves out still have a background.
    Image image(s.x, s.y, GetSysColor(COLOR_BTNFACE));
    {
        CairoDc dc(image);
        // For a static its text is drawn here, in the colours the dialog answers, before
        // paint_item adds what the control class draws. Other kinds are left to paint_item
        // entirely.
        if (item->kind() == ControlKind::static_text) {
            const CtlColor colours = dialog->item_colours(*item);
            Rect r{0, 0, s.x, s.y};
            if (colours.bk_mode == OPAQUE) dc.FillSolidRect(r, colours.background);
            Font font = dialog_font();
            font.underline = colours.underline;
            if (colours.bold) font.weight = FW_BOLD;
            dc.SelectObject(font);
            dc.SetBkMode(TRANSPARENT);
            // A disabled static is grey whatever colour the dialog chose for it.
            dc.SetTextColor(item->IsWindowEnabled() ? colours.text : GetSysColor(COLOR_GRAYTEXT));
            unsigned format = 0;
            // The alignment is a number in the type bits, so right is not a combination of left
            // and centre. Types outside the two cases keep left alignment, which is format 0.
            switch (item->GetStyle() & SS_TYPEMASK) {
                case SS_CENTER: format |= DT_CENTER; break;
                case SS_RIGHT: format |= DT_RIGHT; break;
                default: break;
            }
            // DT_VCENTER has an effect only together with DT_SINGLELINE, so both are set.
            if (item->GetStyle() & SS_CENTERIMAGE) format |= DT_SINGLELINE | DT_VCENTER;
            dc.DrawText(item->GetWindowText(), r, format);
        }
        dialog->paint_item(*item, dc);
    }
    show_image(pdc, image);
}

void ModelWidget::on_mouse(wxMouseEvent& e) {
    // The focus is asked for before the press is passed on, so that the control is told of the
    // press after it has been made the focus. Widgets that are no tab stop leave the focus where
    // it is.
    if (e.GetEventType() == wxEVT_LEFT_DOWN && AcceptsFocus()) SetFocus();
    owner_.mouse_to_item(item_, this, e, e.GetPosition());
}

// A child dialog on screen: a panel at its frame control's place in the
// parent's window, with the child's scroll bar along its right side. Its
// controls are all drawn by the model (the child dialogs hold owner-drawn
// controls only).
class ChildPanel : public HostWindow<wxPanel>, public WidgetOwner, public ItemWidgets {
public:
    // Width and height are at least 1, so that a frame control of no size still gives a valid
    // window.
    ChildPanel(wxWindow* parent, Dialog& child, const Rect& at)
        : HostWindow<wxPanel>(parent, wxID_ANY, wxPoint(at.left, at.top),
                              wxSize(std::max(1, at.width()), std::max(1, at.height())),
                              wxBORDER_NONE | wxTAB_TRAVERSAL),
          child_(&child) {
        SetFont(wxFont(wxFontInfo(8).FaceName(wx_text(dialog_font().face))));
        const Colour face = GetSysColor(COLOR_BTNFACE);
        SetBackgroundColour(wxColour(red_of(face), green_of(face), blue_of(face)));
        const int width = GetSystemMetrics(SM_CXVSCROLL);
        // The bar sits flush with the right edge: in a panel 200 wide, a bar of 17 starts at 183.
        // A panel narrower than the bar starts it at 0. It stays hidden until scroll_bar_changed
        // shows it.
        bar_ = new wxScrollBar(this, wxID_ANY, wxPoint(std::max(0, at.width() - width), 0),
                               wxSize(width, std::max(1, at.height())), wxSB_VERTICAL);
        bar_->Hide();
        // Translates the toolkit's scroll events into the codes of the model. The release of the
        // thumb becomes the final thumb position, and the settled change the end of scrolling.
        const std::pair<wxEventTypeTag<wxScrollEvent>, int> requests[] = {
            {wxEVT_SCROLL_LINEUP, SB_LINEUP},       {wxEVT_SCROLL_LINEDOWN, SB_LINEDOWN},
            {wxEVT_SCROLL_PAGEUP, SB_PAGEUP},       {wxEVT_SCROLL_PAGEDOWN, SB_PAGEDOWN},
            {wxEVT_SCROLL_THUMBTRACK, SB_THUMBTRACK}, {wxEVT_SCROLL_THUMBRELEASE, SB_THUMBPOSITION},
            {wxEVT_SCROLL_TOP, SB_TOP},             {wxEVT_SCROLL_BOTTOM, SB_BOTTOM},
            {wxEVT_SCROLL_CHANGED, SB_ENDSCROLL}};
        for (const auto& [type, code] : requests)
            bar_->Bind(type, [this, code = code](wxScrollEvent& e) {
                if (pushing_ || !child_) return;
                child_->user_vscroll(code, e.GetPosition());
                // The model may refuse or bound the move: the bar shows its answer.
                scroll_bar_changed();
            });
        Bind(wxEVT_MOUSEWHEEL, [this](wxMouseEvent& e) { wheel(this, e); });
        Bind(wxEVT_LEAVE_WINDOW, [this](wxMouseEvent& e) {
            mouse_left();
            e.Skip();
        });
    }

    // Must come before the panel is destroyed. With child_ null, item_of finds nothing, so late
    // events and ticks end without touching the child.
    void close() {
        timers_.stop_all();
        if (HasCapture()) ReleaseMouse();
        child_ = nullptr;
    }

    void wheel(wxWindow* over, wxMouseEvent& e) {
        const wxPoint screen = over->ClientToScreen(e.GetPosition());
        // The wheel may turn over one of the panel's widgets, and the point goes through screen
        // coordinates to the panel's. For a widget at (0, 60), a turn at (12, 5) arrives as (12,
        // 65).
        const wxPoint at = ScreenToClient(screen);
        const WheelInput input{e.GetWheelRotation(), wx::mouse_flags(e), Point{at.x, at.y}, Point{screen.x, screen.y}};
        // When the child does not scroll, the event goes on to the widget's own handling.
        if (!child_ || !child_->user_wheel(input)) e.Skip();
    }

    // WidgetOwner.
    Dialog* dialog() const override { return child_; }
    DlgItem* item_of(WindowHandle handle) const override {
        auto* item = dynamic_cast<DlgItem*>(window_from_handle(handle));
        return item && child_ && item->GetParent() == child_ ? item : nullptr;
    }
    // The widget is not used, as the panel shows no tips.
    void mouse_to_item(WindowHandle handle, wxWindow*, const wxMouseEvent& e, wxPoint at) override {
        MouseInput::Kind kind;
        DlgItem* item = item_of(handle);
        if (!item || !mouse_kind(e, kind)) return;
        MouseInput input;
        input.kind = kind;
        input.point = {at.x, at.y};
        input.flags = mouse_flags(e);
        tell_item(handle, input);
    }
    void mouse_left() override {
        if (child_) child_->user_mouse_left();
    }
    void capture_lost() override { capture_ = 0; }
    void focus_to(WindowHandle handle) override {
        // item_of gives null when child_ is null, so an item found here proves that the child is
        // there too.
        if (DlgItem* item = item_of(handle)) child_->user_focus(item);
    }
    void click(WindowHandle handle) override {
        if (DlgItem* item = item_of(handle)) child_->user_click(*item);
    }

    // WindowHost.
    Rect client_rect() const override {
        // The size is the model's answer and not the panel window's; without a child it is empty.
        const Size s = child_ ? child_->client_size() : Size{};
        return {0, 0, s.cx, s.cy};
    }
    // The panel repaints as a whole, so the rectangle is ignored.
    void invalidate(const Rect*, bool erase) override { Refresh(erase); }

    // DialogHost.
    void item_added(DlgItem& item) override {
        // An item may already have its widget when child_opened goes through all of them, and a
        // second one would leave the first without an entry.
        if (!child_ || widgets_.count(item.GetSafeHwnd())) return;
        const Rect r = item.rect();
        const int id = item.GetDlgCtrlID() > 0 && item.GetDlgCtrlID() < 0x7fff ? item.GetDlgCtrlID() : wxID_ANY;
        auto* w = new ModelWidget(this, id, wxPoint(r.left, r.top), wxSize(std::max(1, r.width()), std::max(1, r.height())),
                                  *this, item.GetSafeHwnd(), (item.GetStyle() & WS_TABSTOP) != 0);
        // Bound after the widget's own wheel handler and therefore tried before it: the child
        // dialog scrolls first, and the control gets the wheel if the child declines.
        w->Bind(wxEVT_MOUSEWHEEL, [this, w](wxMouseEvent& e) { wheel(w, e); });
        w->Show(item.IsWindowVisible());
        w->Enable(item.IsWindowEnabled());
        widgets_[item.GetSafeHwnd()] = w;
        // The scroll bar stays above the rows it scrolls.
        bar_->Raise();
    }
    void item_removing(DlgItem& item) override {
        const WindowHandle h = item.GetSafeHwnd();
        timers_.stop_all_of(h);
        if (wxWindow* w = widget_of(h)) w->Destroy();
        widgets_.erase(h);
    }
    // Needs no pushing_ guard for values, because these widgets hold none: they are painted from
    // the model. Each change ends in a repaint for the same reason.
    void item_changed(DlgItem& item, unsigned what) override {
        wxWindow* w = widget_of(item.GetSafeHwnd());
        if (!w) return;
        if (what & ITEM_STATE) {
            w->Enable(item.IsWindowEnabled());
            w->Show(item.IsWindowVisible());
        }
        if (what & ITEM_RECT) {
            const Rect r = item.rect();
            w->SetSize(r.left, r.top, std::max(1, r.width()), std::max(1, r.height()));
        }
        // Compared with the actual focus, so that a widget which already has it is not given it
        // again and does not report it anew.
        if ((what & ITEM_FOCUS) && child_ && child_->GetFocus() == &item && FindFocus() != w) w->SetFocus();
        w->Refresh(false);
    }
    void invalidate_item(DlgItem& item, const Rect* rect) override {
        refresh_widget(item.GetSafeHwnd(), rect);
    }
    void set_item_capture(DlgItem* item) override { capture_widget(item); }
    DlgItem* item_capture() const override { return item_of(capture_); }
    void set_item_cursor(DlgItem& item, int cursor_id) override { set_widget_cursor(item.GetSafeHwnd(), cursor_id); }
    void set_item_timer(DlgItem& item, unsigned timer_id, int milliseconds) override {
        const WindowHandle h = item.GetSafeHwnd();
        timers_.start(h, timer_id, milliseconds, [this, h, timer_id] {
            if (DlgItem* it = item_of(h)) child_->item_timer(*it, timer_id);
        });
    }
    void kill_item_timer(DlgItem& item, unsigned timer_id) override { timers_.stop(item.GetSafeHwnd(), timer_id); }
    Point cursor_pos() const override {
        const wxPoint p = wxGetMousePosition();
        return {p.x, p.y};
    }
    // The panel has no title and no tips, and it is not ended itself: it goes when the model
    // destroys the child.
    void caption_changed() override {}
    void tips_changed() override {}
    void message_beep(unsigned) override { wxBell(); }
    void end_dialog(int) override {}
    void show_window(bool shown) override { Show(shown); }
    void enable_window(bool enable) override { Enable(enable); }
    void child_opened() override {
        // item_added passes over the items that have their widgets already, so this completes the
        // set.
        for (const auto& item : child_->items()) item_added(*item);
        scroll_bar_changed();
        Show(child_->IsWindowVisible());
    }
    void scroll_bar_changed() override {
        if (!child_) return;
        // The earlier state is put back at the end, so that a call made inside another one does
        // not lower the flag too soon.
        const bool outer = pushing_;
        pushing_ = true;
        const ScrollInfo info = child_->GetScrollInfo();
        bar_->Show(child_->scroll_bar_shown());
        // The model's range includes both ends, while the toolkit wants a count from 0. With min
        // 0, max 99, page 20 and pos 30 the bar gets position 30, thumb 20, range 100 and page 20.
        // The lower bounds of 1 cover an empty range or page.
        bar_->SetScrollbar(info.pos - info.min, std::max(1, info.page), std::max(1, info.max - info.min + 1),
                           std::max(1, info.page));
        pushing_ = outer;
    }

private:
    // Not owned, and null after close.
    Dialog* child_;
    wxScrollBar* bar_ = nullptr;
    bool pushing_ = false;
};

DialogHost* ModelDialog::create_child(Dialog& child, DlgItem& frame) {
    if (closing_) return nullptr;
    // The panel belongs to the toolkit as a child of this window. Its place is that of the frame
    // control.
    auto* panel = new ChildPanel(this, child, frame.rect());
    children_[&child] = panel;
    return panel;
}

void ModelDialog::child_destroyed(Dialog& child) {
    const auto it = children_.find(&child);
    if (it == children_.end()) return;
    // close cuts the panel off from the child before the panel goes, so that no timer or event of
    // its last moments reaches the model.
    it->second->close();
    it->second->Destroy();
    children_.erase(it);
}

// Lets the model follow the mouse over a toolkit widget, as it needs for tips and hovering. Just
// motion and leaving are watched; presses stay the widget's own and come back as its command
// events. The events are skipped, or the widget would lose its hover behaviour. The position is
// converted from w to relative_to by way of the screen.
void ModelDialog::watch_motion(wxWindow* w, WindowHandle handle, wxWindow* relative_to) {
    w->Bind(wxEVT_MOTION, [this, w, handle, relative_to](wxMouseEvent& e) {
        e.Skip();
        const wxPoint at = relative_to->ScreenToClient(w->ClientToScreen(e.GetPosition()));
        mouse_to_item(handle, w, e, at);
    });
    w->Bind(wxEVT_LEAVE_WINDOW, [this](wxMouseEvent& e) {
        mouse_left();
        e.Skip();
    });
}

// Makes the widget that fits the control's kind and style, binds its events to the model, and lets
// push fill in the values. The handlers keep the control's handle and look it up when they fire,
// because the control may have gone by then.
void ModelDialog::create_widget(DlgItem& item) {
    const Rect r = item.rect();
    const wxPoint pos(r.left, r.top);
    const wxSize size(std::max(1, r.width()), std::max(1, r.height()));
    // Ids from 1 to 0x7ffe are kept for the widget. Others, such as the 0xFFFF common for statics,
    // are replaced by one the toolkit picks. Controls are found by handle in any case, so nothing
    // depends on the widget's id.
    const int id = item.GetDlgCtrlID() > 0 && item.GetDlgCtrlID() < 0x7fff ? item.GetDlgCtrlID() : wxID_ANY;
    const unsigned style = item.GetStyle();
    const WindowHandle h = item.GetSafeHwnd();
    const wxString label = wx_text(item.GetWindowText());
    wxWindow* w = nullptr;

    if (dialog_drawn(item)) {
        Refresh(false);
        return;
    }
    if (model_drawn(item)) {
        w = new ModelWidget(this, id, pos, size, *this, h, (style & WS_TABSTOP) != 0);
    } else {
        switch (item.kind()) {
            case ControlKind::static_text: {
                long align = wxALIGN_LEFT;
                if ((style & SS_TYPEMASK) == SS_CENTER) align = wxALIGN_CENTRE_HORIZONTAL;
                if ((style & SS_TYPEMASK) == SS_RIGHT) align = wxALIGN_RIGHT;
                // Without wxST_NO_AUTORESIZE a new label would resize the static and so break its
                // place in the layout and its alignment.
                w = new wxStaticText(this, id, label, pos, size, wxST_NO_AUTORESIZE | align);
                break;
            }
            case ControlKind::edit: {
                long flags = 0;
                if (style & ES_MULTILINE) flags |= wxTE_MULTILINE;
                if (style & ES_READONLY) flags |= wxTE_READONLY;
                auto* text = new wxTextCtrl(this, id, label, pos, size, flags);
                text->Bind(wxEVT_TEXT, [this, h, text](wxCommandEvent&) {
                    // Text that push itself sets must not come back as typing.
                    if (pushing_ || !dialog_) return;
                    if (DlgItem* it = item_of(h)) dialog_->user_set_text(*it, utf8(text->GetValue()));
                });
                w = text;
                break;
            }
            case ControlKind::check_box:
            case ControlKind::three_state: {
                const unsigned type = style & BS_TYPEMASK;
                const bool three = type == BS_3STATE || type == BS_AUTO3STATE;
                // The height of -1 lets the toolkit take its own; the place is corrected below,
                // once the best height is known.
                auto* box = new wxCheckBox(this, id, label, pos, wxSize(size.x, -1),
                                           three ? wxCHK_3STATE | wxCHK_ALLOW_3RD_STATE_FOR_USER : wxCHK_2STATE);
                box->Bind(wxEVT_CHECKBOX, [this, h, box, three](wxCommandEvent&) {
                    if (pushing_ || !dialog_) return;
                    // The toolkit's three states have the values 0, 1 and 2 for unchecked, checked
                    // and undetermined, the same as the BST values, so a cast is enough. push
                    // casts the other way.
                    const int check = three ? static_cast<int>(box->Get3StateValue()) : (box->GetValue() ? 1 : 0);
                    if (DlgItem* it = item_of(h)) dialog_->user_set_check(*it, check);
                });
                w = box;
                break;
            }
            case ControlKind::radio: {
                auto* radio =
                    new wxRadioButton(this, id, label, pos, wxSize(size.x, -1), (style & WS_GROUP) ? wxRB_GROUP : 0);
                radio->Bind(wxEVT_RADIOBUTTON, [this, h](wxCommandEvent&) {
                    if (pushing_ || !dialog_) return;
                    if (DlgItem* it = item_of(h)) dialog_->user_set_check(*it, BST_CHECKED);
                });
                w = radio;
                break;
            }
            case ControlKind::group_box: w = new wxStaticBox(this, id, label, pos, size); break;
            case ControlKind::combo_box: {
                wxArrayString choices;
                for (const std::string& s : item.items()) choices.Add(wx_text(s));
                const auto select = [this, h](wxCommandEvent& e) {
                    if (pushing_ || !dialog_) return;
                    if (DlgItem* it = item_of(h)) dialog_->user_select(*it, e.GetSelection());
                };
                // The type is again a number in masked bits. An editable drop-down becomes a combo
                // box with both typing and choosing to report; other types become a plain choice.
                if ((style & CBS_TYPEMASK) == CBS_DROPDOWN) {
                    auto* combo = new wxComboBox(this, id, label, pos, wxSize(size.x, -1), choices);
                    combo->Bind(wxEVT_COMBOBOX, select);
                    combo->Bind(wxEVT_TEXT, [this, h, combo](wxCommandEvent&) {
                        if (pushing_ || !dialog_) return;
                        if (DlgItem* it = item_of(h)) dialog_->user_set_text(*it, utf8(combo->GetValue()));
                    });
                    w = combo;
                } else {
                    auto* choice = new wxChoice(this, id, pos, wxSize(size.x, -1), choices);
                    choice->Bind(wxEVT_CHOICE, select);
                    w = choice;
                }
                break;
            }
            case ControlKind::list_box: {
                // Created empty; push fills it at the end of this function.
                auto* list = new wxListBox(this, id, pos, size);
                list->Bind(wxEVT_LISTBOX, [this, h](wxCommandEvent& e) {
                    if (pushing_ || !dialog_) return;
                    if (DlgItem* it = item_of(h)) dialog_->user_select(*it, e.GetSelection());
                });
                list->Bind(wxEVT_LISTBOX_DCLICK, [this, h](wxCommandEvent&) {
                    if (pushing_ || !dialog_) return;
                    if (DlgItem* it = item_of(h)) dialog_->user_double_click(*it);
                });
                w = list;
                break;
            }
            case ControlKind::spin: {
                // The model moves the position (and may refuse); the buddy shows its answer.
                const auto step = [this, h](int delta) {
                    if (pushing_ || !dialog_) return;
                    if (DlgItem* it = item_of(h)) dialog_->user_spin(*it, delta);
                };
                w = new wx::SpinArrows(this, id, pos, size, (style & WS_TABSTOP) != 0, step);
                // The up and down keys in the buddy step the spin, as its arrows do.
                DlgItem* buddy = item.GetBuddy();
                // The buddy's widget must exist already to be bound, so the buddy has to come
                // before the spin in the dialog's items. Without the style or the widget the arrow
                // keys stay with the edit.
                if (wxWindow* typed = buddy && (style & UDS_ARROWKEYS) ? widget_of(buddy->GetSafeHwnd()) : nullptr)
                    typed->Bind(wxEVT_KEY_DOWN, [this, h, step](wxKeyEvent& e) {
                        const int code = e.GetKeyCode();
                        const int delta = code == WXK_UP || code == WXK_NUMPAD_UP       ? 1
                                          : code == WXK_DOWN || code == WXK_NUMPAD_DOWN ? -1
                                                                                        : 0;
                        // This handler sits on the buddy and can outlive the spin. When the spin
                        // is gone, or for another key, the edit gets the key as usual.
                        if (delta == 0 || !dialog_ || !item_of(h)) {
                            e.Skip();
                            return;
                        }
                        step(delta);
                    });
                break;
            }
            // Kinds without a case of their own become push buttons.
            default: {
                auto* button = new wxButton(this, id, label, pos, size);
                if ((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) button->SetDefault();
                button->Bind(wxEVT_BUTTON, [this, h](wxCommandEvent&) {
                    if (pushing_ || !dialog_) return;
                    if (DlgItem* it = item_of(h)) dialog_->user_click(*it);
                });
                w = button;
                break;
            }
        }
        // Check marks need their theme's height; a template's 10 units may be less.
        // Their text, measured in the toolkit's font, may be wider than the
        // template's width: it ends in an ellipsis rather than overflow.
        if (item.kind() == ControlKind::check_box || item.kind() == ControlKind::three_state ||
            item.kind() == ControlKind::radio) {
            wx::let_label_shrink(w);
            // The surplus is shared above and below, so that the mark stays level with its row. A
            // template height of 13 and a best height of 19 move the widget up by (19 - 13) / 2 =
            // 3 and make it 19 high.
            const int best = std::max(size.y, w->GetBestSize().y);
            w->SetSize(pos.x, pos.y - (best - size.y) / 2, size.x, best);
        }
        // Only toolkit widgets need this; a ModelWidget binds its own mouse and focus events, and
        // would report them twice.
        watch_motion(w, h, w);
        w->Bind(wxEVT_SET_FOCUS, [this, h](wxFocusEvent& e) {
            focus_to(h);
            e.Skip();
        });
    }
    // Entered before push, so that the widget can be found by its handle if setting its values
    // leads back here.
    widgets_[h] = w;
    push(item, w, ITEM_ALL);
}

void ModelDialog::item_changed(DlgItem& item, unsigned what) {
    if (closing_) return;
    wxWindow* w = widget_of(item.GetSafeHwnd());
    if (dialog_drawn(item)) {
        // Its place may have moved: the whole surface is repainted.
        Refresh(false);
        return;
    }
    if (!w) return;
    // A control that a control class took over (or let go) is drawn another way now.
    if ((what & ITEM_STATE) && (dynamic_cast<ModelWidget*>(w) != nullptr) != model_drawn(item)) {
        if (tip_widget_ == w) tip_widget_ = nullptr;
        widgets_.erase(item.GetSafeHwnd());
        w->Destroy();
        create_widget(item);
        return;
    }
    push(item, w, what);
}

// Writes the parts of the control named by the bits of what into its widget. pushing_ is raised
// meanwhile, and its former value put back, so that a push inside another leaves the outer one
// protected.
void ModelDialog::push(DlgItem& item, wxWindow* w, unsigned what) {
    const bool outer = pushing_;
    pushing_ = true;
    if (what & ITEM_STATE) {
        w->Enable(item.IsWindowEnabled());
        w->Show(item.IsWindowVisible());
    }
    if (what & ITEM_RECT) {
        const Rect r = item.rect();
        int top = r.top, height = std::max(1, r.height());
        // The same rule as in create_widget, or a moved check box would lose its height. With 10
        // from the model and a best height of 17, the top goes up by (17 - 10) / 2 = 3 and the
        // height becomes 17.
        if (dynamic_cast<wxCheckBox*>(w) || dynamic_cast<wxRadioButton*>(w)) {
            const int best = w->GetBestSize().y;
            if (best > height) {
                top -= (best - height) / 2;
                height = best;
            }
        }
        w->SetSize(r.left, top, std::max(1, r.width()), height);
    }
    const wxString text = wx_text(item.GetWindowText());
    if (dynamic_cast<ModelWidget*>(w)) {
        w->Refresh(false);
    } else if (auto* edit = dynamic_cast<wxTextCtrl*>(w)) {
        // Set only when different, because a new value moves the insertion point, and this also
        // runs while the user types. ChangeValue raises no text event.
        if ((what & ITEM_TEXT) && edit->GetValue() != text) edit->ChangeValue(text);
        if (what & ITEM_TEXT) edit->SetMaxLength(static_cast<unsigned long>(item.GetLimitText()));
    } else if (auto* box = dynamic_cast<wxCheckBox*>(w)) {
        if ((what & ITEM_TEXT) && box->GetLabel() != text) box->SetLabel(text);
        if (what & ITEM_CHECK) {
            if (box->Is3State())
                box->Set3StateValue(static_cast<wxCheckBoxState>(item.GetCheck()));
            else
                box->SetValue(item.GetCheck() != BST_UNCHECKED);
        }
    } else if (auto* radio = dynamic_cast<wxRadioButton*>(w)) {
        if ((what & ITEM_TEXT) && radio->GetLabel() != text) radio->SetLabel(text);
        // A radio group always shows one button on: only the checked one is told.
        if ((what & ITEM_CHECK) && item.GetCheck() == BST_CHECKED) radio->SetValue(true);
    } else if (auto* items = dynamic_cast<wxItemContainer*>(w)) {
        if (what & ITEM_LIST) {
            wxArrayString wanted;
            for (const std::string& s : item.items()) wanted.Add(wx_text(s));
            // Rebuilding the list drops its selection, so it is done only for a real difference,
            // and the selection is set afterwards in either case.
            if (items->GetStrings() != wanted) items->Set(wanted);
            if (auto* choice = dynamic_cast<wxChoice*>(w))
                choice->SetSelection(item.GetCurSel() < 0 ? wxNOT_FOUND : item.GetCurSel());
            else if (auto* list = dynamic_cast<wxListBox*>(w))
                list->SetSelection(item.GetCurSel() < 0 ? wxNOT_FOUND : item.GetCurSel());
            else if (auto* combo = dynamic_cast<wxComboBox*>(w); combo && item.GetCurSel() >= 0)
                combo->SetSelection(item.GetCurSel());
        }
        // Comes after the list and the selection, both of which can change the field's text.
        if (auto* combo = dynamic_cast<wxComboBox*>(w); combo && (what & ITEM_TEXT) && combo->GetValue() != text)
            combo->ChangeValue(text);
    } else if (dynamic_cast<wx::SpinArrows*>(w)) {
        // The arrows show no position (the buddy does) and have no label.
    } else if ((what & ITEM_TEXT) && w->GetLabel() != text) {
        w->SetLabel(text);
    }
    // Last, because a widget has to be shown and enabled before it can take the focus. The model
    // is asked again, as the focus may have moved on since the change was announced.
    if ((what & ITEM_FOCUS) && dialog_ && dialog_->GetFocus() == &item && FindFocus() != w) w->SetFocus();
    pushing_ = outer;
}

// The top-level window holding the window a dialog names as its parent;
// null when that window is not on screen through this adapter.
wxWindow* top_level_of(const Wnd* wnd) {
    // A host may be a toolkit window itself, may hold one, or may belong to a frame that reaches
    // the screen through another object; the three are tried in turn. With a null wnd each cast
    // gives null, and so does the function.
    WindowHost* host = wnd ? wnd->host() : nullptr;
    wxWindow* window = dynamic_cast<wxWindow*>(host);
    if (!window)
        if (auto* panel = dynamic_cast<wx::WxPanelHost*>(host)) window = panel->wx_window();
    // A frame is on screen through its frame host.
    if (!window)
        if (const auto* frame = dynamic_cast<const FrameWnd*>(wnd)) window = dynamic_cast<wxWindow*>(frame->frame_host());
    return window ? wxGetTopLevelParent(window) : nullptr;
}

class WxRunner : public DialogRunner {
public:
    int run_modal(Dialog& dialog) override {
        // The program ends on a signal: the dialog is cancelled unseen.
        if (wx::session_ending()) return IDCANCEL;
        // The dialog's own parent first, else the active window's top level:
        // the toolkit answers the focused control (a bar's edit at the
        // frame's foot), and the dialog would centre over that.
        wxWindow* parent = top_level_of(dialog.GetParent());
        if (!parent)
            if (wxWindow* active = wxGetActiveWindow()) parent = wxGetTopLevelParent(active);
        // The last resort when neither the dialog's parent nor an active window is found. The
        // parent may still be null, and the dialog then stands alone.
        if (!parent && wxTheApp) parent = wxTheApp->GetTopWindow();
        auto* window = new ModelDialog(parent, dialog, true);
        // Stays -1 when the dialog could not be opened, which tells that case apart from an
        // answer.
        int result = -1;
        if (window->open()) {
            // A dialog that ended during its initialisation is not shown, but its result counts.
            if (!dialog.ended()) {
                // Over its owner even when the owner reached the window
                // manager only just before it (the main window at start);
                // raised before a script runs, which may open pop-ups over it.
                window->CallAfter([window] { window->Raise(); });
                window->start_script();
                window->ShowModal();
            }
            result = dialog.result();
        }
        // The model's window is destroyed while its host still exists, as it calls back into the
        // host on its way down. Only then is the host deleted.
        window->close_model();
        delete window;
        return result;
    }

    bool create_modeless(Dialog& dialog) override {
        wxWindow* parent = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
        auto* window = new ModelDialog(parent, dialog, false);
        if (!window->open()) {
            // A half-opened dialog is taken down by the same steps as a finished one.
            window->close_model();
            window->Destroy();
            return false;
        }
        // The model decides whether the window appears at once; otherwise it waits for
        // show_window.
        if (dialog.IsWindowVisible()) window->Show();
        window->start_script();
        windows_[&dialog] = window;
        return true;
    }

    void destroy_modeless(Dialog& dialog) override {
        const auto it = windows_.find(&dialog);
        if (it == windows_.end()) return;
        // A window that goes while it has the keys hands them back to the
        // window it stood beside; a desktop may leave them with nothing.
        ModelDialog* window = it->second;
        wxWindow* parent = window->GetParent();
        // Asked before anything is taken down, since the window is no longer active afterwards.
        const bool had_keys = window->IsActive();
        window->close_model();
        window->Destroy();
        windows_.erase(it);
        // Raising would be wrong for a parent that is hidden, so that is tested.
        if (had_keys && parent && parent->IsShown()) parent->Raise();
    }

private:
    // Finds the window again by its dialog. The windows are freed by the toolkit after Destroy,
    // not by this map.
    std::map<const Dialog*, ModelDialog*> windows_;
};

// The application object for a run whose work is one function: it starts the event loop, runs the
// function inside it, and ends the loop with it.
class DialogsApp : public wxApp {
public:
    DialogsApp(const std::function<int()>& body, int& result) : body_(body), result_(result) {}
    bool OnInit() override {
        // Without this the toolkit would end the main loop when the last top-level window closes,
        // though the body may open another dialog after it.
        SetExitOnFrameDelete(false);
        read_wx_system_colours();
        // Queued so that the body runs inside the main loop, after OnInit has returned and the
        // toolkit is ready for dialogs.
        CallAfter([this] {
            result_ = body_();
            ExitMainLoop();
        });
        return true;
    }

private:
    // References to values of run_with_wx_dialogs, which stays on the stack for as long as wxEntry
    // runs this object.
    const std::function<int()>& body_;
    int& result_;
};

}  // namespace

DialogRunner* wx_dialog_runner() {
    // One runner for the whole program, so the map of modeless windows is shared by all callers.
    // The pointer stays the runner's and must not be deleted.
    static WxRunner runner;
    return &runner;
}

// Copies the desktop's colours into the model's table. Run at start and again when the desktop's
// colours change, because GetSysColor reads from that table.
void read_wx_system_colours() {
    static const std::pair<int, wxSystemColour> colours[] = {
        {COLOR_WINDOW, wxSYS_COLOUR_WINDOW},
        {COLOR_WINDOWTEXT, wxSYS_COLOUR_WINDOWTEXT},
        {COLOR_HIGHLIGHT, wxSYS_COLOUR_HIGHLIGHT},
        {COLOR_HIGHLIGHTTEXT, wxSYS_COLOUR_HIGHLIGHTTEXT},
        {COLOR_BTNFACE, wxSYS_COLOUR_BTNFACE},
        {COLOR_BTNSHADOW, wxSYS_COLOUR_BTNSHADOW},
        {COLOR_GRAYTEXT, wxSYS_COLOUR_GRAYTEXT},
        {COLOR_BTNTEXT, wxSYS_COLOUR_BTNTEXT},
        {COLOR_BTNHIGHLIGHT, wxSYS_COLOUR_BTNHIGHLIGHT},
        {COLOR_3DDKSHADOW, wxSYS_COLOUR_3DDKSHADOW},
        {COLOR_3DLIGHT, wxSYS_COLOUR_3DLIGHT},
        {COLOR_INFOTEXT, wxSYS_COLOUR_INFOTEXT},
        {COLOR_INFOBK, wxSYS_COLOUR_INFOBK},
        {COLOR_HOTLIGHT, wxSYS_COLOUR_HOTLIGHT},
    };
    for (const auto& [index, wx_index] : colours) {
        const wxColour c = wxSystemSettings::GetColour(wx_index);
        // A colour the toolkit cannot give leaves the table's former value in place.
        if (c.IsOk()) set_sys_color(index, rgb(c.Red(), c.Green(), c.Blue()));
    }
}

// Replaces a script that has not been played yet; an empty one withdraws it.
void set_wx_dialog_script(WxDialogScript script) { pending_script() = std::move(script); }

bool play_wx_dialog_user(Dialog& dialog, const WxDialogScript& script) {
    // The cast fails for a dialog that has no host or is shown by another kind of host, such as a
    // child's panel; the script is then not run.
    auto* window = dynamic_cast<ModelDialog*>(dialog.dialog_host());
    if (!window) return false;
    window->play(script);
    return true;
}

// Runs body with dialogs shown through the toolkit and returns its result, or 2 when the toolkit
// did not get as far as the body, or 3 when it reported assertions. The runner and the message box
// handler in force before are put back.
int run_with_wx_dialogs(int argc, char** argv, const std::function<int()>& body) {
    // Started before the toolkit is, so that assertions raised during its start are counted too.
    wx::watch_toolkit_assertions();
    // The value returned if the body does not run. The app object holds a reference to it and
    // overwrites it with the body's result.
    int result = 2;
    // The toolkit takes over the app object and deletes it when wxEntry cleans up.
    wxApp::SetInstance(new DialogsApp(body, result));
    DialogRunner* previous_runner = set_dialog_runner(wx_dialog_runner());
    // Boxes are printed and given their default answer instead of being shown, so that an
    // unattended run does not wait for a click. With the caption "Save" the line reads "message
    // box: Save: " and the text; without a caption the colon goes too.
    MessageBoxHandler previous_boxes = set_message_box_handler([](const std::string& text, const std::string& caption,
                                                                  unsigned flags) {
        std::fprintf(stderr, "message box: %s%s%s\n", caption.c_str(), caption.empty() ? "" : ": ", text.c_str());
        return default_message_box_answer(flags);
    });
    const int code = wxEntry(argc, argv);
    set_message_box_handler(std::move(previous_boxes));
    set_dialog_runner(previous_runner);
    const bool failed = wx::report_toolkit_assertions() != 0;
    // A failed start is reported first. Otherwise assertions outweigh the body's own result: a
    // body that returned 0 while the toolkit asserted once gives 3.
    if (code != 0 && result == 2) return 2;
    return failed ? 3 : result;
}

}  // namespace plat
