#include "wx_test_window.h"

#include <wx/wx.h>
#include <wx/uiaction.h>

#include <cairo.h>
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "plat/command.h"
#include "plat/dialog.h"
#include "wx_keys.h"
#include "wx_window_host.h"

namespace plat::wx {

struct TestWindow::Impl {
    wxFrame* frame = nullptr;
    WxWindowHost* host = nullptr;
};

TestWindow::TestWindow(Wnd& window, const std::string& title, Size client) : impl_(std::make_unique<Impl>()) {
    impl_->frame = new wxFrame(nullptr, wxID_ANY, wxString::FromUTF8(title), wxPoint(0, 0));
    impl_->host = new WxWindowHost(impl_->frame, window);
    impl_->frame->SetClientSize(client.cx, client.cy);
    impl_->frame->Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { close(); });
    impl_->frame->Show();
    impl_->frame->Raise();
    impl_->host->SetFocus();
}

TestWindow::~TestWindow() { close(); }

WindowHost& TestWindow::host() { return *impl_->host; }

Point TestWindow::client_origin() const { return impl_->host ? impl_->host->client_to_screen({0, 0}) : Point{}; }

void TestWindow::show_tip(const std::string& text, Colour background) {
    if (impl_->host) impl_->host->show_tip(text, background);
}

void TestWindow::hide_tip() {
    if (impl_->host) impl_->host->hide_tip();
}

bool TestWindow::tip_shown() const { return impl_->host && impl_->host->tip_shown(); }

std::string TestWindow::tip_text() const { return impl_->host ? impl_->host->tip_text() : std::string(); }

void TestWindow::close() {
    if (!impl_->frame) return;
    wxFrame* frame = std::exchange(impl_->frame, nullptr);
    impl_->host->detach();
    impl_->host = nullptr;
    frame->DestroyChildren();
    frame->Destroy();
    // Gone once the toolkit's idle time has deleted it.
    pump_until([frame] { return wxTopLevelWindows.Find(frame) == nullptr; }, 1000);
}

bool TestWindow::closed() const { return impl_->frame == nullptr; }

void pump_events(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    do {
        wxTheApp->Yield(true);
        wxMilliSleep(2);
    } while (std::chrono::steady_clock::now() < end);
}

void pump_pending() {
    // Bounded: a handler that keeps posting must not hold the script.
    for (int i = 0; i < 50; ++i) {
        wxTheApp->Yield(true);
        if (!wxTheApp->Pending() && !wxTheApp->HasPendingEvents()) break;
    }
}

bool mouse_held() { return wxWindow::GetCapture() != nullptr; }

void tick_until(std::function<bool()> tick, int timeout_ms) {
    // A timer's ticks come from the toolkit's main loop source, which every
    // nested loop runs; the timer deletes itself when it is done.
    auto* timer = new wxTimer;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    timer->Bind(wxEVT_TIMER, [timer, tick = std::move(tick), end, busy = false](wxTimerEvent&) mutable {
        if (busy) return;
        busy = true;
        const bool done = tick() || std::chrono::steady_clock::now() >= end;
        busy = false;
        if (!done) return;
        timer->Stop();
        wxTheApp->CallAfter([timer] { delete timer; });
    });
    timer->Start(20);
}

bool pump_until(const std::function<bool()>& done, int timeout_ms) {
    // A display test's times are what a quiet desktop needs; a loaded test
    // machine (sanitizers, parallel tests, two cores) takes several times that.
    // Met conditions return at once, so only a failing wait pays for the margin.
    constexpr int kLoadedMachineFactor = 8;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms) * kLoadedMachineFactor;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return done();
        wxTheApp->Yield(true);
        wxMilliSleep(2);
    }
    return true;
}

// GDK's calls are looked up in the running toolkit, which wx does not wrap
// for this (its screen context reads nothing under GTK 3).
template <class F>
F gdk_call(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_DEFAULT, name));
}

namespace {

// A frame clock watched until it has emitted a signal.
struct FrameWatch {
    void* clock = nullptr;
    unsigned long handler = 0;
    int frames = 0;
};

void count_frame(void*, void* watch) { ++static_cast<FrameWatch*>(watch)->frames; }

constexpr int kFlushEventsPhase = 1 << 0;  // GDK_FRAME_CLOCK_PHASE_FLUSH_EVENTS
constexpr int kPaintPhase = 1 << 4;        // GDK_FRAME_CLOCK_PHASE_PAINT

// Asks the frame clock of every shown top-level window for the phase and
// handles events until each clock has emitted the signal since; false when
// one did not in time.
bool run_frame_clocks(int phase, const char* signal, int timeout_ms) {
    struct List {
        void* data;
        List* next;
        List* prev;
    };
    using Callback = void (*)();
    using Toplevels = List* (*)();
    using FreeList = void (*)(List*);
    using OfWidget = int (*)(void*);
    using ClockOf = void* (*)(void*);
    using Connect = unsigned long (*)(void*, const char*, Callback, void*, void*, int);
    using Disconnect = void (*)(void*, unsigned long);
    using Request = void (*)(void*, int);
    using Ref = void* (*)(void*);
    using Unref = void (*)(void*);
    static const auto toplevels = gdk_call<Toplevels>("gtk_window_list_toplevels");
    static const auto free_list = gdk_call<FreeList>("g_list_free");
    static const auto mapped = gdk_call<OfWidget>("gtk_widget_get_mapped");
    static const auto clock_of = gdk_call<ClockOf>("gtk_widget_get_frame_clock");
    static const auto connect = gdk_call<Connect>("g_signal_connect_data");
    static const auto disconnect = gdk_call<Disconnect>("g_signal_handler_disconnect");
    static const auto request = gdk_call<Request>("gdk_frame_clock_request_phase");
    static const auto ref = gdk_call<Ref>("g_object_ref");
    static const auto unref = gdk_call<Unref>("g_object_unref");
    if (!toplevels || !free_list || !mapped || !clock_of || !connect || !disconnect || !request || !ref || !unref)
        return false;
    std::vector<std::unique_ptr<FrameWatch>> watches;
    List* windows = toplevels();
    for (List* link = windows; link; link = link->next) {
        void* clock = link->data && mapped(link->data) ? clock_of(link->data) : nullptr;
        if (!clock || std::any_of(watches.begin(), watches.end(), [clock](const auto& w) { return w->clock == clock; }))
            continue;
        auto watch = std::make_unique<FrameWatch>();
        watch->clock = ref(clock);
        watch->handler = connect(clock, signal, reinterpret_cast<Callback>(&count_frame), watch.get(), nullptr, 0);
        request(clock, phase);
        watches.push_back(std::move(watch));
    }
    free_list(windows);
    const bool done =
        pump_until([&] { return std::all_of(watches.begin(), watches.end(), [](const auto& w) { return w->frames > 0; }); },
                   timeout_ms);
    for (const auto& watch : watches) {
        disconnect(watch->clock, watch->handler);
        unref(watch->clock);
    }
    return done;
}

}  // namespace

bool wait_for_frames(int timeout_ms) {
    pump_pending();
    const bool painted = run_frame_clocks(kPaintPhase, "after-paint", timeout_ms);
    // A round trip: the server has drawn what the frames sent before another
    // client (xwd) reads the screen.
    using Display = void* (*)();
    using Sync = void (*)(void*);
    static const auto display = gdk_call<Display>("gdk_display_get_default");
    static const auto sync = gdk_call<Sync>("gdk_display_sync");
    if (display && sync) sync(display());
    pump_pending();
    return painted;
}

Image read_screen(const Rect& rect) {
    using RootWindow = void* (*)();
    using FromWindow = void* (*)(void*, int, int, int, int);
    using Pixels = unsigned char* (*)(const void*);
    using Int = int (*)(const void*);
    using Unref = void (*)(void*);
    static const auto root = gdk_call<RootWindow>("gdk_get_default_root_window");
    static const auto from_window = gdk_call<FromWindow>("gdk_pixbuf_get_from_window");
    static const auto pixels = gdk_call<Pixels>("gdk_pixbuf_get_pixels");
    static const auto stride_of = gdk_call<Int>("gdk_pixbuf_get_rowstride");
    static const auto channels_of = gdk_call<Int>("gdk_pixbuf_get_n_channels");
    static const auto unref = gdk_call<Unref>("g_object_unref");
    if (!root || !from_window || !pixels || !stride_of || !channels_of || !unref) return {};
    const wxRect screen(wxPoint(0, 0), wxGetDisplaySize());
    const wxRect wanted(rect.left, rect.top, rect.width(), rect.height());
    if (rect.width() <= 0 || rect.height() <= 0 || !screen.Intersects(wanted)) return {};
    const wxRect r = screen.Intersect(wanted);
    void* window = root();
    void* picture = window ? from_window(window, r.x, r.y, r.width, r.height) : nullptr;
    if (!picture) return {};
    Image image(r.width, r.height);
    auto* surface = static_cast<cairo_surface_t*>(image.native_surface());
    if (surface) {
        // Row by row into the image's own pixels: a read of the whole screen
        // stays quick in a build with the sanitizers.
        cairo_surface_flush(surface);
        unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        const unsigned char* from = pixels(picture);
        const int from_stride = stride_of(picture), step = channels_of(picture);
        for (int y = 0; y < r.height; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(data + std::ptrdiff_t(y) * stride);
            const unsigned char* p = from + std::ptrdiff_t(y) * from_stride;
            for (int x = 0; x < r.width; ++x, p += step) row[x] = std::uint32_t(p[0]) << 16 | p[1] << 8 | p[2];
        }
        cairo_surface_mark_dirty(surface);
    }
    unref(picture);
    return image;
}

namespace {

wxUIActionSimulator& simulator() {
    static wxUIActionSimulator sim;
    return sim;
}

// The longest a key may take to reach the program's windows.
constexpr int kKeyTimeoutMs = 500;
// The longest a mouse input may take to show in the server's pointer.
constexpr int kMouseTimeoutMs = 1000;

// Once the server's pointer shows the input, the events it made were sent
// before the answer to that query: they are handled next.
void deliver_mouse(const std::function<bool()>& arrived) {
    pump_until(arrived, kMouseTimeoutMs);
    pump_pending();
}

// The same for a move. The toolkit holds the newest move back until its
// window's next frame (it hands on one move a frame), and may lose a move
// that comes while it holds one: a frame's flush of the held events hands
// this move on before the script makes its next.
void deliver_motion(const std::function<bool()>& arrived) {
    deliver_mouse(arrived);
    run_frame_clocks(kFlushEventsPhase, "resume-events", kMouseTimeoutMs);
    pump_pending();
}

void press(wxMouseButton button) {
    simulator().MouseDown(button);
    deliver_mouse([button] { return wxGetMouseState().ButtonIsDown(button); });
}

void release(wxMouseButton button) {
    simulator().MouseUp(button);
    deliver_mouse([button] { return !wxGetMouseState().ButtonIsDown(button); });
}

}  // namespace

namespace {

bool never_double = false;

// The toolkit's time within which two presses are one double click.
void set_double_click_time(unsigned ms) {
    using Display = void* (*)();
    using SetTime = void (*)(void*, unsigned);
    static const auto display = gdk_call<Display>("gdk_display_get_default");
    static const auto set_time = gdk_call<SetTime>("gdk_display_set_double_click_time");
    if (display && set_time && display()) set_time(display(), ms);
}

// GTK's own default.
constexpr unsigned kDoubleClickMs = 400;

// Key and button releases the program has read from the server, core or
// XInput 2 (which the toolkit selects where the server has it): a key or a
// wheel notch the script sent has arrived when its release has.
int key_releases = 0;
int button_releases = 0;

int count_key_release(void* native, void*, void*) {
    // The head of Xlib's XEvent, which an XGenericEventCookie continues;
    // Xlib's header is kept out, its macros would reach the files after.
    struct Head {
        int type;
        unsigned long serial;
        int send_event;
        void* display;
        int extension;
        int evtype;
    };
    constexpr int kKeyRelease = 3, kButtonRelease = 5, kGenericEvent = 35, kXiKeyRelease = 3, kXiButtonRelease = 5;
    const auto* event = static_cast<const Head*>(native);
    if (event->type == kKeyRelease || (event->type == kGenericEvent && event->evtype == kXiKeyRelease))
        ++key_releases;
    if (event->type == kButtonRelease || (event->type == kGenericEvent && event->evtype == kXiButtonRelease))
        ++button_releases;
    return 0;  // GDK_FILTER_CONTINUE: the toolkit handles it as ever
}

bool releases_watched() {
    using Filter = int (*)(void*, void*, void*);
    using AddFilter = void (*)(void*, Filter, void*);
    static const auto add_filter = gdk_call<AddFilter>("gdk_window_add_filter");
    static const bool watched = add_filter && (add_filter(nullptr, &count_key_release, nullptr), true);
    return watched;
}

// Sends the input by send, which makes that many releases of the counter's
// kind, and handles events until they have come in and what they caused is
// handled.
void deliver_releases(const int& counter, int releases, const std::function<void()>& send) {
    const bool watched = releases_watched();
    const int wanted = counter + releases;
    send();
    if (watched) pump_until([&counter, wanted] { return counter >= wanted; }, kKeyTimeoutMs);
    pump_pending();
}

void deliver_keys(int releases, const std::function<void()>& send) { deliver_releases(key_releases, releases, send); }

}  // namespace

void presses_never_double() {
    never_double = true;
    set_double_click_time(0);
}

void double_click_left() {
    set_double_click_time(kDoubleClickMs);
    press_left();
    release_left();
    press_left();
    release_left();
    if (never_double) set_double_click_time(0);
}

void move_mouse(Point screen) {
    simulator().MouseMove(screen.x, screen.y);
    deliver_motion([screen] { return wxGetMousePosition() == wxPoint(screen.x, screen.y); });
}

void press_left() { press(wxMOUSE_BTN_LEFT); }

void release_left() { release(wxMOUSE_BTN_LEFT); }

void press_middle() { press(wxMOUSE_BTN_MIDDLE); }

void release_middle() { release(wxMOUSE_BTN_MIDDLE); }

void click_left_with(unsigned char modifiers) {
    std::vector<int> keys;
    if (modifiers & AccelEntry::FSHIFT) keys.push_back(WXK_SHIFT);
    if (modifiers & AccelEntry::FCONTROL) keys.push_back(WXK_CONTROL);
    if (modifiers & AccelEntry::FALT) keys.push_back(WXK_ALT);
    // The server takes its requests in order: the press carries the keys held.
    for (const int key : keys) simulator().KeyDown(key);
    press(wxMOUSE_BTN_LEFT);
    release(wxMOUSE_BTN_LEFT);
    deliver_keys(int(keys.size()), [&keys] {
        for (auto it = keys.rbegin(); it != keys.rend(); ++it) simulator().KeyUp(*it);
    });
}

void move_mouse_along(const std::vector<Point>& path) {
    for (const Point& p : path) simulator().MouseMove(p.x, p.y);
    if (path.empty()) return;
    const Point last = path.back();
    deliver_motion([last] { return wxGetMousePosition() == wxPoint(last.x, last.y); });
}

void flick_left_along(const std::vector<Point>& path) {
    simulator().MouseDown(wxMOUSE_BTN_LEFT);
    for (const Point& p : path) simulator().MouseMove(p.x, p.y);
    simulator().MouseUp(wxMOUSE_BTN_LEFT);
    const Point last = path.empty() ? Point{} : path.back();
    const bool moved = !path.empty();
    deliver_mouse([last, moved] {
        return !wxGetMouseState().ButtonIsDown(wxMOUSE_BTN_LEFT) &&
               (!moved || wxGetMousePosition() == wxPoint(last.x, last.y));
    });
}

void hand_mouse_to(WindowHost& host, const MouseInput& input) {
    auto* window = dynamic_cast<WxWindowHost*>(&host);
    if (!window) return;
    wxMouseEvent event = mouse_event(input);
    event.SetEventObject(window);
    window->HandleWindowEvent(event);
}

void click_right() {
    simulator().MouseDown(wxMOUSE_BTN_RIGHT);
    simulator().MouseUp(wxMOUSE_BTN_RIGHT);
    pump_pending();
}

#ifdef __WXGTK__
namespace {

// The toolkit's calls that wx does not wrap, looked up in the running toolkit.
struct GtkCalls {
    struct List {
        void* data;
        List* next;
        List* prev;
    };
    struct Rectangle {
        int x, y, width, height;
    };
    using Toplevels = List* (*)();
    using FreeList = void (*)(List*);
    using OfWidget = int (*)(void*);
    using Child = void* (*)(void*);
    using TypeOf = unsigned long (*)();
    using IsA = int (*)(void*, unsigned long);
    using WindowOf = void* (*)(void*);
    using FrameExtents = void (*)(void*, Rectangle*);

    Toplevels toplevels = reinterpret_cast<Toplevels>(::dlsym(RTLD_DEFAULT, "gtk_window_list_toplevels"));
    FreeList free_list = reinterpret_cast<FreeList>(::dlsym(RTLD_DEFAULT, "g_list_free"));
    OfWidget mapped = reinterpret_cast<OfWidget>(::dlsym(RTLD_DEFAULT, "gtk_widget_get_mapped"));
    Child child_of = reinterpret_cast<Child>(::dlsym(RTLD_DEFAULT, "gtk_bin_get_child"));
    TypeOf menu_type = reinterpret_cast<TypeOf>(::dlsym(RTLD_DEFAULT, "gtk_menu_get_type"));
    TypeOf message_type = reinterpret_cast<TypeOf>(::dlsym(RTLD_DEFAULT, "gtk_message_dialog_get_type"));
    IsA is_a = reinterpret_cast<IsA>(::dlsym(RTLD_DEFAULT, "g_type_check_instance_is_a"));
    WindowOf window_of = reinterpret_cast<WindowOf>(::dlsym(RTLD_DEFAULT, "gtk_widget_get_window"));
    FrameExtents frame_extents = reinterpret_cast<FrameExtents>(::dlsym(RTLD_DEFAULT, "gdk_window_get_frame_extents"));

    bool complete() const {
        return toplevels && free_list && mapped && child_of && menu_type && message_type && is_a && window_of &&
               frame_extents;
    }

    using Children = List* (*)(void*);
    using Label = const char* (*)(void*);
    Children children = reinterpret_cast<Children>(::dlsym(RTLD_DEFAULT, "gtk_container_get_children"));
    Label label_of = reinterpret_cast<Label>(::dlsym(RTLD_DEFAULT, "gtk_menu_item_get_label"));
    OfWidget sensitive = reinterpret_cast<OfWidget>(::dlsym(RTLD_DEFAULT, "gtk_widget_get_sensitive"));
    OfWidget active = reinterpret_cast<OfWidget>(::dlsym(RTLD_DEFAULT, "gtk_check_menu_item_get_active"));
    TypeOf separator_type = reinterpret_cast<TypeOf>(::dlsym(RTLD_DEFAULT, "gtk_separator_menu_item_get_type"));
    TypeOf check_type = reinterpret_cast<TypeOf>(::dlsym(RTLD_DEFAULT, "gtk_check_menu_item_get_type"));
    TypeOf item_type = reinterpret_cast<TypeOf>(::dlsym(RTLD_DEFAULT, "gtk_menu_item_get_type"));

    bool items_complete() const {
        return complete() && children && label_of && sensitive && active && separator_type && check_type && item_type;
    }

    // The first shown top-level window that answers found, or null.
    template <class Found>
    void* find_shown(Found found) const {
        if (!complete()) return nullptr;
        List* windows = toplevels();
        void* hit = nullptr;
        for (List* w = windows; w && !hit; w = w->next)
            if (w->data && mapped(w->data) && found(w->data)) hit = w->data;
        free_list(windows);
        return hit;
    }
};

const GtkCalls& gtk() {
    static const GtkCalls calls;
    return calls;
}

// Whether the display server shows the toolkit's top-level window (a
// GdkWindow): the server is asked, as GDK counts a window mapped once it has
// asked for the map, which a window manager answers only later.
bool server_shows(void* drawn) {
    struct WindowAttributes {  // Xlib's XWindowAttributes, its header kept out
        int x, y, width, height, border_width, depth;
        void* visual;
        unsigned long root;
        int window_class, bit_gravity, win_gravity, backing_store;
        unsigned long backing_planes, backing_pixel;
        int save_under;
        unsigned long colormap;
        int map_installed, map_state;
        long all_event_masks, your_event_mask, do_not_propagate_mask;
        int override_redirect;
        void* screen;
    };
    constexpr int kIsViewable = 2;
    using DisplayOf = void* (*)();
    using XDisplay = void* (*)(void*);
    using Xid = unsigned long (*)(void*);
    using Attributes = int (*)(void*, unsigned long, WindowAttributes*);
    static const auto display_of = gdk_call<DisplayOf>("gdk_display_get_default");
    static const auto xdisplay = gdk_call<XDisplay>("gdk_x11_display_get_xdisplay");
    static const auto xid_of = gdk_call<Xid>("gdk_x11_window_get_xid");
    static const auto attributes = gdk_call<Attributes>("XGetWindowAttributes");
    void* display = drawn && display_of && xdisplay ? xdisplay(display_of()) : nullptr;
    if (!display || !xid_of || !attributes) return false;
    WindowAttributes a{};
    return attributes(display, xid_of(drawn), &a) != 0 && a.map_state == kIsViewable;
}

}  // namespace
#endif

bool popup_menu_open() {
#ifdef __WXGTK__
    // An open menu is a shown pop-up window of the toolkit holding a menu.
    const GtkCalls& g = gtk();
    return g.find_shown([&g](void* window) {
        void* child = g.child_of(window);
        return child && g.is_a(child, g.menu_type());
    }) != nullptr;
#else
    return false;
#endif
}

std::vector<PopupItem> open_popup_items() {
    std::vector<PopupItem> items;
#ifdef __WXGTK__
    const GtkCalls& g = gtk();
    if (!g.items_complete()) return items;
    void* window = g.find_shown([&g](void* shown) {
        void* child = g.child_of(shown);
        return child && g.is_a(child, g.menu_type());
    });
    if (!window) return items;
    GtkCalls::List* children = g.children(g.child_of(window));
    for (GtkCalls::List* c = children; c; c = c->next) {
        if (!c->data || !g.is_a(c->data, g.item_type()) || g.is_a(c->data, g.separator_type())) continue;
        PopupItem item;
        // The toolkit's mnemonic mark is "_", a plain one doubled.
        const std::string_view label = g.label_of(c->data) ? g.label_of(c->data) : "";
        for (std::size_t i = 0; i < label.size(); ++i) {
            if (label[i] == '_') {
                if (i + 1 == label.size() || label[i + 1] != '_') continue;
                ++i;
            }
            item.label += label[i];
        }
        item.enabled = g.sensitive(c->data) != 0;
        item.checked = g.is_a(c->data, g.check_type()) && g.active(c->data) != 0;
        items.push_back(std::move(item));
    }
    g.free_list(children);
#endif
    return items;
}

Rect shown_message_box() {
#ifdef __WXGTK__
    const GtkCalls& g = gtk();
    void* box = g.find_shown([&g](void* window) { return g.is_a(window, g.message_type()) != 0; });
    void* drawn = box ? g.window_of(box) : nullptr;
    // Until the server shows it, its extents are where it asked to be.
    if (!drawn || !server_shows(drawn)) return {};
    GtkCalls::Rectangle r{};
    g.frame_extents(drawn, &r);
    return {r.x, r.y, r.x + r.width, r.y + r.height};
#else
    return {};
#endif
}

std::vector<Rect> open_popup_item_rects() {
    std::vector<Rect> rects;
#ifdef __WXGTK__
    const GtkCalls& g = gtk();
    using Allocation = void (*)(void*, GtkCalls::Rectangle*);
    using Origin = int (*)(void*, int*, int*);
    static const auto allocation = reinterpret_cast<Allocation>(::dlsym(RTLD_DEFAULT, "gtk_widget_get_allocation"));
    static const auto origin = reinterpret_cast<Origin>(::dlsym(RTLD_DEFAULT, "gdk_window_get_origin"));
    if (!g.items_complete() || !allocation || !origin) return rects;
    void* window = g.find_shown([&g](void* shown) {
        void* child = g.child_of(shown);
        return child && g.is_a(child, g.menu_type());
    });
    if (!window) return rects;
    GtkCalls::List* children = g.children(g.child_of(window));
    for (GtkCalls::List* c = children; c; c = c->next) {
        if (!c->data || !g.is_a(c->data, g.item_type()) || g.is_a(c->data, g.separator_type())) continue;
        GtkCalls::Rectangle a{};
        allocation(c->data, &a);
        int x = 0, y = 0;
        if (void* drawn = g.window_of(c->data)) origin(drawn, &x, &y);
        rects.push_back({x + a.x, y + a.y, x + a.x + a.width, y + a.y + a.height});
    }
    g.free_list(children);
#endif
    return rects;
}

bool dialog_on_screen(const Dialog& dialog) {
    const auto* window = dynamic_cast<const wxWindow*>(dialog.dialog_host());
#ifdef __WXGTK__
    const GtkCalls& g = gtk();
    return window && g.complete() && server_shows(g.window_of(window->GetHandle()));
#else
    return window && window->IsShownOnScreen();
#endif
}

Rect shown_tip_rect(const WindowHost& host) {
    const auto* window = dynamic_cast<const WxWindowHost*>(&host);
    return window ? window->tip_screen_rect() : Rect{};
}

void turn_wheel(int notches) {
#ifdef __WXGTK__
    // The server's buttons 4 and 5 are the wheel's two ways; the toolkit's
    // simulator has no wheel.
    using DisplayOf = void* (*)();
    using XDisplay = void* (*)(void*);
    using FakeButton = int (*)(void*, unsigned, int, unsigned long);
    using Sync = int (*)(void*, int);
    static const auto display_of = reinterpret_cast<DisplayOf>(::dlsym(RTLD_DEFAULT, "gdk_display_get_default"));
    static const auto xdisplay = reinterpret_cast<XDisplay>(::dlsym(RTLD_DEFAULT, "gdk_x11_display_get_xdisplay"));
    static const auto fake = reinterpret_cast<FakeButton>(::dlsym(RTLD_DEFAULT, "XTestFakeButtonEvent"));
    static const auto sync = reinterpret_cast<Sync>(::dlsym(RTLD_DEFAULT, "XSync"));
    void* display = display_of && xdisplay ? xdisplay(display_of()) : nullptr;
    if (!display || !fake || !sync) return;
    const unsigned button = notches > 0 ? 4 : 5;
    deliver_releases(button_releases, std::abs(notches), [&] {
        for (int i = 0; i < std::abs(notches); ++i) {
            fake(display, button, 1, 0);
            fake(display, button, 0, 0);
        }
        sync(display, 0);
    });
#else
    (void)notches;
#endif
}

void press_key(int vk) { press_key(vk, 0); }

void press_key(int vk, unsigned char modifiers) {
    const int key = wx_key_of_vk(vk);
    if (key == 0) return;
    int mods = wxMOD_NONE;
    if (modifiers & AccelEntry::FSHIFT) mods |= wxMOD_SHIFT;
    if (modifiers & AccelEntry::FCONTROL) mods |= wxMOD_CONTROL;
    if (modifiers & AccelEntry::FALT) mods |= wxMOD_ALT;
    // Letters go as the lower-case key, as the keyboard sends them; each
    // modifier is released after it.
    const int held = !!(mods & wxMOD_SHIFT) + !!(mods & wxMOD_CONTROL) + !!(mods & wxMOD_ALT);
    deliver_keys(1 + held, [&] { simulator().Char(key >= 'A' && key <= 'Z' ? key - 'A' + 'a' : key, mods); });
}

namespace {

// The key under a character that needs Shift, on the test display's US
// keyboard; 0 for a character typed as it is.
char unshifted_key(char c) {
    if (c >= 'A' && c <= 'Z') return char(c - 'A' + 'a');
    static constexpr std::string_view kShifted = "~!@#$%^&*()_+{}|:\"<>?";
    static constexpr std::string_view kBase = "`1234567890-=[]\\;',./";
    const std::size_t at = kShifted.find(c);
    return at == std::string_view::npos ? 0 : kBase[at];
}

}  // namespace

void type_text(const std::string& text) {
    for (const char c : text) {
        if (const char base = unshifted_key(c))
            deliver_keys(2, [base] { simulator().Char(static_cast<unsigned char>(base), wxMOD_SHIFT); });
        else
            deliver_keys(1, [c] { simulator().Char(static_cast<unsigned char>(c)); });
    }
}

}  // namespace plat::wx
