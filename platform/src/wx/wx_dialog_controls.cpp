#include "wx_dialog_controls.h"

#include <wx/dcbuffer.h>
#include <wx/renderer.h>
#include <wx/settings.h>
#include <wx/weakref.h>

#include <dlfcn.h>

#include <algorithm>
#include <utility>

namespace plat::wx {

SpinArrows::SpinArrows(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, bool tab_stop,
                       std::function<void(int)> step)
    : wxWindow(parent, id, pos, size, wxFULL_REPAINT_ON_RESIZE | wxWANTS_CHARS),
      tab_stop_(tab_stop),
      step_(std::move(step)) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &SpinArrows::on_paint, this);
    // A quick second click comes as a double click: it steps as a press does.
    Bind(wxEVT_LEFT_DOWN, &SpinArrows::on_press, this);
    Bind(wxEVT_LEFT_DCLICK, &SpinArrows::on_press, this);
    Bind(wxEVT_MOTION, &SpinArrows::on_motion, this);
    Bind(wxEVT_LEFT_UP, &SpinArrows::on_release, this);
    Bind(wxEVT_LEAVE_WINDOW, [this](wxMouseEvent& e) {
        e.Skip();
        if (std::exchange(hovered_, 0) != 0) Refresh(false);
    });
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) {
        repeat_.Stop();
        held_ = 0;
        Refresh(false);
    });
    Bind(wxEVT_KEY_DOWN, &SpinArrows::on_key, this);
    Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) {
        Refresh(false);
        e.Skip();
    });
    Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
        Refresh(false);
        e.Skip();
    });
    repeat_.Bind(wxEVT_TIMER, &SpinArrows::on_timer, this);
}

wxRect SpinArrows::arrow_rect(int direction) const {
    const wxSize s = GetClientSize();
    const int upper = s.y / 2;
    return direction > 0 ? wxRect(0, 0, s.x, upper) : wxRect(0, upper, s.x, s.y - upper);
}

int SpinArrows::arrow_at(const wxPoint& p) const {
    if (arrow_rect(1).Contains(p)) return 1;
    if (arrow_rect(-1).Contains(p)) return -1;
    return 0;
}

void SpinArrows::on_paint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(GetParent()->GetBackgroundColour()));
    dc.Clear();
    wxRendererNative& renderer = wxRendererNative::Get();
    const bool enabled = IsEnabled();
    const wxColour ink =
        wxSystemSettings::GetColour(enabled ? wxSYS_COLOUR_BTNTEXT : wxSYS_COLOUR_GRAYTEXT);
    for (const int direction : {1, -1}) {
        const wxRect r = arrow_rect(direction);
        if (r.width <= 0 || r.height <= 0) continue;
        int flags = 0;
        if (!enabled) flags |= wxCONTROL_DISABLED;
        if (enabled && held_ == direction && hovered_ == direction) flags |= wxCONTROL_PRESSED;
        else if (enabled && hovered_ == direction) flags |= wxCONTROL_CURRENT;
        renderer.DrawPushButton(this, dc, r, flags);
        // A filled triangle twice as wide as it is high, centred in the button.
        const int half = std::max(1, std::min((r.width - 6) / 2, r.height - 6));
        const int cx = r.x + r.width / 2, cy = r.y + r.height / 2;
        const int tip = direction > 0 ? cy - half / 2 : cy + half / 2;
        const int base = direction > 0 ? tip + half : tip - half;
        const wxPoint points[] = {{cx, tip}, {cx - half, base}, {cx + half, base}};
        dc.SetPen(wxPen(ink));
        dc.SetBrush(wxBrush(ink));
        dc.DrawPolygon(3, points);
    }
    if (HasFocus()) renderer.DrawFocusRect(this, dc, wxRect(GetClientSize()).Deflate(1));
}

void SpinArrows::on_press(wxMouseEvent& e) {
    const int direction = arrow_at(e.GetPosition());
    if (!IsEnabled() || direction == 0) return;
    if (AcceptsFocus() && !HasFocus()) SetFocus();
    held_ = hovered_ = direction;
    if (!HasCapture()) CaptureMouse();
    Refresh(false);
    if (!step(direction)) return;
    repeat_.StartOnce(kFirstRepeatMs);
}

void SpinArrows::on_motion(wxMouseEvent& e) {
    e.Skip();
    const int over = arrow_at(e.GetPosition());
    if (over != hovered_) {
        hovered_ = over;
        Refresh(false);
    }
}

void SpinArrows::on_release(wxMouseEvent&) {
    if (held_ == 0) return;
    let_go();
    Refresh(false);
}

void SpinArrows::let_go() {
    repeat_.Stop();
    held_ = 0;
    if (HasCapture()) ReleaseMouse();
}

void SpinArrows::on_timer(wxTimerEvent&) {
    if (held_ == 0) return;
    if (!IsEnabled()) {
        let_go();
        Refresh(false);
        return;
    }
    // Off the arrow the hold pauses; back on it, it goes on.
    if (hovered_ == held_ && !step(held_)) return;
    repeat_.StartOnce(kRepeatMs);
}

void SpinArrows::on_key(wxKeyEvent& e) {
    switch (e.GetKeyCode()) {
        case WXK_UP:
        case WXK_NUMPAD_UP:
            if (IsEnabled()) step(1);
            return;
        case WXK_DOWN:
        case WXK_NUMPAD_DOWN:
            if (IsEnabled()) step(-1);
            return;
        default: e.Skip(); return;
    }
}

bool SpinArrows::step(int direction) {
    const wxWeakRef<SpinArrows> self(this);
    step_(direction);
    return self.get() != nullptr;
}

namespace {

// GTK's calls, looked up in the running toolkit, which wx does not wrap.
template <class F>
F gtk_call(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_DEFAULT, name));
}

}  // namespace

void let_label_shrink(wxWindow* button) {
    using Child = void* (*)(void*);
    using TypeOf = unsigned long (*)();
    using IsA = int (*)(void*, unsigned long);
    using SetEllipsize = void (*)(void*, int);
    static const auto child_of = gtk_call<Child>("gtk_bin_get_child");
    static const auto label_type = gtk_call<TypeOf>("gtk_label_get_type");
    static const auto bin_type = gtk_call<TypeOf>("gtk_bin_get_type");
    static const auto is_a = gtk_call<IsA>("g_type_check_instance_is_a");
    static const auto set_ellipsize = gtk_call<SetEllipsize>("gtk_label_set_ellipsize");
    if (!button || !child_of || !label_type || !bin_type || !is_a || !set_ellipsize) return;
    void* widget = button->GetHandle();
    if (!widget || !is_a(widget, bin_type())) return;
    void* label = child_of(widget);
    constexpr int kEllipsizeEnd = 3;  // PANGO_ELLIPSIZE_END
    if (label && is_a(label, label_type())) set_ellipsize(label, kEllipsizeEnd);
}

}  // namespace plat::wx
