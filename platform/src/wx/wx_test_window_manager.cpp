/*
 * Plays the part of a window manager on a display that has none, as far as answering requests for
 * frame extents. The constructor opens its own X connection, advertises the support on the root
 * window and starts a thread; the thread waits for request messages and answers each with a
 * configure event, a pause and a property of zero extents. From the thread's start until the
 * destructor has joined it, only the thread uses the connection, so no lock guards it. Just the
 * stop flag and the answer count are shared, and both are atomic.
 */
#include "wx_test_window_manager.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <poll.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace plat::wx {
namespace {

// Xlib's calls are looked up in the running toolkit, which links them: the
// adapter itself links no X library.
template <class F>
F xlib(const char* name) {
    // Null when no loaded library exports the name; complete() checks for that before a pointer is
    // called.
    return reinterpret_cast<F>(::dlsym(RTLD_DEFAULT, name));
}

struct Xlib {
    decltype(&::XOpenDisplay) open = xlib<decltype(&::XOpenDisplay)>("XOpenDisplay");
    decltype(&::XCloseDisplay) close = xlib<decltype(&::XCloseDisplay)>("XCloseDisplay");
    decltype(&::XDefaultRootWindow) root = xlib<decltype(&::XDefaultRootWindow)>("XDefaultRootWindow");
    decltype(&::XInternAtom) atom = xlib<decltype(&::XInternAtom)>("XInternAtom");
    decltype(&::XGetWindowProperty) get_property = xlib<decltype(&::XGetWindowProperty)>("XGetWindowProperty");
    decltype(&::XFree) free = xlib<decltype(&::XFree)>("XFree");
    decltype(&::XCreateSimpleWindow) create_window = xlib<decltype(&::XCreateSimpleWindow)>("XCreateSimpleWindow");
    decltype(&::XDestroyWindow) destroy_window = xlib<decltype(&::XDestroyWindow)>("XDestroyWindow");
    decltype(&::XChangeProperty) change_property = xlib<decltype(&::XChangeProperty)>("XChangeProperty");
    decltype(&::XDeleteProperty) delete_property = xlib<decltype(&::XDeleteProperty)>("XDeleteProperty");
    decltype(&::XSelectInput) select_input = xlib<decltype(&::XSelectInput)>("XSelectInput");
    decltype(&::XSync) sync = xlib<decltype(&::XSync)>("XSync");
    decltype(&::XPending) pending = xlib<decltype(&::XPending)>("XPending");
    decltype(&::XNextEvent) next_event = xlib<decltype(&::XNextEvent)>("XNextEvent");
    decltype(&::XSendEvent) send_event = xlib<decltype(&::XSendEvent)>("XSendEvent");
    decltype(&::XGetGeometry) geometry = xlib<decltype(&::XGetGeometry)>("XGetGeometry");
    decltype(&::XConnectionNumber) connection = xlib<decltype(&::XConnectionNumber)>("XConnectionNumber");

    bool complete() const {
        return open && close && root && atom && get_property && free && create_window && destroy_window &&
               change_property && delete_property && select_input && sync && pending && next_event && send_event &&
               geometry && connection;
    }
};

// The lookup runs once, at the first call, and the table is constant afterwards, so both threads
// can read it.
const Xlib& x() {
    static const Xlib calls;
    return calls;
}

// How long a manager takes between the configure event and the answer: the
// program's toolkit handles the one before the other arrives.
constexpr auto kAnswerDelay = std::chrono::milliseconds(100);

}  // namespace

struct WindowManagerStandIn::Impl {
    // Null means inactive: no connection was made, or a manager was there already.
    Display* display = nullptr;
    Window root = 0;
    Window check = 0;
    Atom supporting = 0, supported = 0, request = 0, extents = 0;
    std::atomic<bool> stop{false};
    std::atomic<int> answered{0};
    std::thread thread;

    // The display names a manager already.
    bool has_manager() const {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // Asks for one 32-bit unit without deleting it. A property that does not exist also
        // returns Success, so the type and count decide.
        const bool found = x().get_property(display, root, supporting, 0, 1, False, XA_WINDOW, &type, &format,
                                            &count, &after, &data) == Success &&
                           type == XA_WINDOW && count == 1;
        if (data) x().free(data);
        return found;
    }

    // Runs on the thread and blocks it for the pause, so requests queue up: three waiting together
    // take at least 300 ms.
    void answer(Window window) {
        Window parent_root = 0;
        int left = 0, top = 0;
        unsigned width = 0, height = 0, border = 0, depth = 0;
        if (!x().geometry(display, window, &parent_root, &left, &top, &width, &height, &border, &depth)) return;
        XEvent configure;
        std::memset(&configure, 0, sizeof configure);
        configure.xconfigure.type = ConfigureNotify;
        configure.xconfigure.event = window;
        configure.xconfigure.window = window;
        configure.xconfigure.x = left;
        configure.xconfigure.y = top;
        configure.xconfigure.width = int(width);
        configure.xconfigure.height = int(height);
        // Reaches the clients that selected structure events on the window; the values repeat its
        // present geometry, so nothing moves.
        x().send_event(display, window, False, StructureNotifyMask, &configure);
        // Sends the event out before the pause. Left in Xlib's buffer, it would arrive together
        // with the property.
        x().sync(display, False);
        std::this_thread::sleep_for(kAnswerDelay);
        // Xlib takes format 32 data as an array of long, even where long has 64 bits. Four zeros
        // mean a window without a frame.
        const long none[4] = {0, 0, 0, 0};
        x().change_property(display, window, extents, XA_CARDINAL, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(none), 4);
        x().sync(display, False);
        // Counted after the sync, so the server has already processed the property when the number
        // rises.
        ++answered;
    }

    void run() {
        pollfd fd{x().connection(display), POLLIN, 0};
        // Xlib's queue is emptied before each poll, since events it has already read no longer
        // make the socket readable. The 20 ms limit lets the loop notice stop when no event comes.
        while (!stop) {
            while (x().pending(display) > 0) {
                XEvent event;
                x().next_event(display, &event);
                if (event.type == ClientMessage && event.xclient.message_type == request)
                    answer(event.xclient.window);
            }
            ::poll(&fd, 1, 20);
        }
    }
};

WindowManagerStandIn::WindowManagerStandIn() : impl_(std::make_unique<Impl>()) {
    Impl& i = *impl_;
    if (!x().complete() || !(i.display = x().open(nullptr))) return;
    i.root = x().root(i.display);
    i.supporting = x().atom(i.display, "_NET_SUPPORTING_WM_CHECK", False);
    i.supported = x().atom(i.display, "_NET_SUPPORTED", False);
    i.request = x().atom(i.display, "_NET_REQUEST_FRAME_EXTENTS", False);
    i.extents = x().atom(i.display, "_NET_FRAME_EXTENTS", False);
    // Checked before anything is written, so an existing manager's properties stay untouched.
    if (i.has_manager()) {
        x().close(i.display);
        i.display = nullptr;
        return;
    }
    // Never mapped; it exists to carry the property that names itself, which clients compare with
    // the root's to tell a live manager from a stale entry.
    i.check = x().create_window(i.display, i.root, -10, -10, 1, 1, 0, 0, 0);
    const auto* check = reinterpret_cast<const unsigned char*>(&i.check);
    x().change_property(i.display, i.check, i.supporting, XA_WINDOW, 32, PropModeReplace, check, 1);
    x().change_property(i.display, i.root, i.supporting, XA_WINDOW, 32, PropModeReplace, check, 1);
    const Atom hints[] = {i.request, i.extents};
    x().change_property(i.display, i.root, i.supported, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(hints), 2);
    // Extent requests are sent to the root window, and this mask has them delivered here.
    x().select_input(i.display, i.root, SubstructureNotifyMask);
    x().sync(i.display, False);
    // The reference stays valid because Impl is on the heap and the destructor joins before
    // freeing it.
    i.thread = std::thread([&i] { i.run(); });
}

WindowManagerStandIn::~WindowManagerStandIn() {
    Impl& i = *impl_;
    if (!i.display) return;
    i.stop = true;
    // Must come before the calls below, which use the same connection; requests being answered can
    // delay it.
    i.thread.join();
    x().delete_property(i.display, i.root, i.supported);
    x().delete_property(i.display, i.root, i.supporting);
    x().destroy_window(i.display, i.check);
    x().sync(i.display, False);
    x().close(i.display);
}

bool WindowManagerStandIn::active() const { return impl_->display != nullptr; }

int WindowManagerStandIn::answered() const { return impl_->answered; }

}  // namespace plat::wx
