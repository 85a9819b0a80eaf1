#include "plat/shell.h"

#include <wx/evtloop.h>
#include <wx/wx.h>

#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dialog_runner.h"
#include "wx_print_dialog.h"
#include "plat/busy_cursor.h"
#include "plat/common_dialogs.h"
#include "plat/image_save_dialog.h"
#include "plat/docview.h"
#include "plat/message_box.h"
#include "plat/frame_host.h"
#include "plat/message_pump.h"
#include "plat/system_clipboard.h"
#include "plat/toolkit.h"
#include "plat/types.h"
#include "plat/ui_thread.h"
#include "plat/window.h"
#include "wx_assertions.h"
#include "wx_clipboard.h"
#include "wx_common_dialogs.h"
#include "wx_frame_host.h"
#include "wx_image_save_dialog.h"
#include "wx_keys.h"
#include "wx_session_end.h"

namespace plat {
namespace {

long wx_style_of(unsigned flags) {
    long style = 0;
    switch (flags & MB_TYPEMASK) {
        case MB_OKCANCEL: style = wxOK | wxCANCEL; break;
        case MB_YESNOCANCEL: style = wxYES_NO | wxCANCEL; break;
        case MB_YESNO: style = wxYES_NO; break;
        default: style = wxOK; break;
    }
    switch (flags & MB_ICONMASK) {
        case MB_ICONERROR: style |= wxICON_ERROR; break;
        case MB_ICONQUESTION: style |= wxICON_QUESTION; break;
        case MB_ICONWARNING: style |= wxICON_WARNING; break;
        case MB_ICONINFORMATION: style |= wxICON_INFORMATION; break;
        default: break;
    }
    if ((flags & MB_DEFMASK) == MB_DEFBUTTON2) style |= wxNO_DEFAULT;
    return style;
}

// The buttons held down now, wherever the pointer is.
unsigned mouse_buttons_now() {
    const wxMouseState state = wxGetMouseState();
    return (state.LeftIsDown() ? MK_LBUTTON : 0u) | (state.RightIsDown() ? MK_RBUTTON : 0u) |
           (state.MiddleIsDown() ? MK_MBUTTON : 0u);
}

// The keyboard now; the mouse buttons are the button query's.
bool key_down_now(int vk) {
    const int key = wx::wx_key_of_vk(vk);
    return key != 0 && wxGetKeyState(static_cast<wxKeyCode>(key));
}

// The toolkit wraps a box's text only between words, so that a long file
// name made the box wider than the screen: within a word of more than a
// line's width, a zero-width space after each separator (or after a line's
// width of characters without one) lets it wrap there, and shows nothing.
std::string breakable_words(const std::string& text) {
    constexpr int kLine = 40;
    constexpr std::string_view kBreak = "\u200b";
    constexpr std::string_view kSeparators = "/\\_-.";
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    std::size_t word = 0;
    while (word < text.size()) {
        std::size_t end = word;
        while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))) ++end;
        int characters = 0;
        for (std::size_t i = word; i < end; ++i) characters += (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
        if (characters <= kLine) {
            out.append(text, word, end - word);
        } else {
            int run = 0;
            for (std::size_t i = word; i < end; ++i) {
                const char c = text[i];
                out += c;
                const bool last_byte = i + 1 == end || (static_cast<unsigned char>(text[i + 1]) & 0xC0) != 0x80;
                if (!last_byte) continue;
                ++run;
                if (i + 1 < end && (run >= kLine || kSeparators.find(c) != std::string_view::npos)) {
                    out += kBreak;
                    run = 0;
                }
            }
        }
        word = end;
        while (word < text.size() && std::isspace(static_cast<unsigned char>(text[word]))) out += text[word++];
    }
    return out;
}

// What a box answers unseen while the program ends: its Cancel, its No, or
// its OK.
int unseen_answer(unsigned flags) {
    switch (flags & MB_TYPEMASK) {
        case MB_OKCANCEL:
        case MB_YESNOCANCEL: return IDCANCEL;
        case MB_YESNO: return IDNO;
        default: return IDOK;
    }
}

// The window a box shows over: the active window of the program (a dialog
// that asks), else its main window, whose place the desktop has given it.
wxWindow* box_parent() {
    if (wxWindow* active = wxGetActiveWindow()) return wxGetTopLevelParent(active);
    if (MessagePump* pump = message_pump())
        if (FrameWnd* main = pump->main_window())
            if (auto* frame = dynamic_cast<wxWindow*>(main->frame_host())) return frame;
    return wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
}

// Moves the toolkit's box to the middle of its parent: where the parent is
// now, which the desktop may have changed since the box showed (a main
// window maximised at start-up).
void centre_box_on(wxWindow& box, wxWindow& parent) {
#ifdef __WXGTK3__
    using Size = void (*)(void*, int*, int*);
    using Move = void (*)(void*, int, int);
    static const auto size_of = reinterpret_cast<Size>(::dlsym(RTLD_DEFAULT, "gtk_window_get_size"));
    static const auto move = reinterpret_cast<Move>(::dlsym(RTLD_DEFAULT, "gtk_window_move"));
    void* window = box.GetHandle();
    if (!size_of || !move || !window) return;
    int width = 0, height = 0;
    size_of(window, &width, &height);
    const wxRect r = parent.GetScreenRect();
    move(window, r.x + (r.width - width) / 2, r.y + (r.height - height) / 2);
#else
    box.CentreOnParent();
#endif
}

// Keeps a box over the middle of its parent while it is up.
class BoxFollower : public wxEvtHandler {
public:
    BoxFollower(wxWindow& box, wxWindow& parent) : box_(box), parent_(parent) {
        parent_.Bind(wxEVT_SIZE, &BoxFollower::moved, this);
        parent_.Bind(wxEVT_MOVE, &BoxFollower::moved, this);
        CallAfter([this] { centre_box_on(box_, parent_); });
    }
    ~BoxFollower() override {
        parent_.Unbind(wxEVT_SIZE, &BoxFollower::moved, this);
        parent_.Unbind(wxEVT_MOVE, &BoxFollower::moved, this);
    }

private:
    void moved(wxEvent& event) {
        event.Skip();
        CallAfter([this] { centre_box_on(box_, parent_); });
    }

    wxWindow& box_;
    wxWindow& parent_;
};

int show_wx_message_box(const std::string& text, const std::string& caption, unsigned flags) {
    if (wx::session_ending()) return unseen_answer(flags);
    wxWindow* parent = box_parent();
    long style = wx_style_of(flags);
    if ((style & (wxICON_EXCLAMATION | wxICON_HAND | wxICON_INFORMATION | wxICON_QUESTION)) == 0)
        style |= (style & wxYES) ? wxICON_QUESTION : wxICON_INFORMATION;
    wxMessageDialog box(parent, wxString::FromUTF8(breakable_words(text)), wxString::FromUTF8(caption), style);
    int r = 0;
    {
        // Calls it posted and has not run yet go with it.
        std::unique_ptr<BoxFollower> follower = parent ? std::make_unique<BoxFollower>(box, *parent) : nullptr;
        r = box.ShowModal();
    }
    switch (r) {
    case wxID_YES:
        return IDYES;
    case wxID_NO:
        return IDNO;
    case wxID_CANCEL:
        return IDCANCEL;
    default:
        return IDOK;
    }
}

// GLib's signal sources and loop depth, looked up in the running toolkit as
// its log calls are.
struct GlibSignals {
    using SourceFunc = int (*)(void*);
    using Add = unsigned (*)(int, SourceFunc, void*);
    using Remove = int (*)(unsigned);
    using Depth = int (*)();
    Add add = reinterpret_cast<Add>(::dlsym(RTLD_DEFAULT, "g_unix_signal_add"));
    Remove remove = reinterpret_cast<Remove>(::dlsym(RTLD_DEFAULT, "g_source_remove"));
    Depth depth = reinterpret_cast<Depth>(::dlsym(RTLD_DEFAULT, "g_main_depth"));
    bool complete() const { return add && remove && depth; }
};

const GlibSignals& glib_signals() {
    static const GlibSignals calls;
    return calls;
}

// The toolkit's own dialogs (message boxes, the file chooser) run loops of
// their own that wx does not list among its windows: each is answered as by
// its Cancel button, through the calls of the running toolkit.
void cancel_native_dialogs() {
    using List = void* (*)();
    using Free = void (*)(void*);
    using Type = unsigned long (*)();
    using IsA = int (*)(void*, unsigned long);
    using Visible = int (*)(void*);
    using Respond = void (*)(void*, int);
    static const auto list = reinterpret_cast<List>(::dlsym(RTLD_DEFAULT, "gtk_window_list_toplevels"));
    static const auto free_list = reinterpret_cast<Free>(::dlsym(RTLD_DEFAULT, "g_list_free"));
    static const auto dialog_type = reinterpret_cast<Type>(::dlsym(RTLD_DEFAULT, "gtk_dialog_get_type"));
    static const auto is_a = reinterpret_cast<IsA>(::dlsym(RTLD_DEFAULT, "g_type_check_instance_is_a"));
    static const auto visible = reinterpret_cast<Visible>(::dlsym(RTLD_DEFAULT, "gtk_widget_get_visible"));
    static const auto respond = reinterpret_cast<Respond>(::dlsym(RTLD_DEFAULT, "gtk_dialog_response"));
    if (!list || !free_list || !dialog_type || !is_a || !visible || !respond) return;
    // A GList: data, next, previous.
    struct Link {
        void* data;
        Link* next;
        Link* prev;
    };
    constexpr int kResponseCancel = -6;
    void* windows = list();
    std::vector<void*> dialogs;
    for (auto* link = static_cast<Link*>(windows); link; link = link->next)
        if (link->data && is_a(link->data, dialog_type()) && visible(link->data)) dialogs.push_back(link->data);
    free_list(windows);
    for (void* dialog : dialogs) respond(dialog, kResponseCancel);
}

// The signals by which a terminal or the system asks the program to end.
constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The wx application that runs a WinApp: the toolkit and the handlers are
// installed before InitInstance, idle time goes to OnIdle, and the loop ends
// when the application asks to quit, its main window has gone, or a signal
// asks the program to end.
class RunApp : public wxApp, public MessagePump {
public:
    RunApp(const AppFactory& make_app, const ShellOptions& options, int& code)
        : make_app_(make_app), options_(options), code_(code) {}

    bool OnInit() override {
        // wx's debug messages (such as positions asked of a window not shown
        // yet while the frame is laid out) are no concern of the user's.
        wxLog::SetLogLevel(wxLOG_Info);
        read_wx_system_colours();
        previous_poster_ = set_ui_poster([](UiTask task) {
            if (wxTheApp) wxTheApp->CallAfter([task = std::move(task)] { task(); });
        });
        previous_toolkit_ = set_toolkit(&toolkit_);
        previous_pump_ = set_message_pump(this);
        install_wx_print_dialogs();
        app_ = make_app_ ? make_app_() : nullptr;
        if (app_ && options_.close_after_ms >= 0) {
            close_timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { close_on_time(); });
            close_timer_.StartOnce(std::max(1, options_.close_after_ms));
        }
        // Watched from here on, the signals wait for the loop to end the program.
        watch_end_signals();
        if (!app_ || !app_->InitInstance()) {
            unwatch_end_signals();
            if (app_) app_->ExitInstance();
            finish();
            code_ = 1;
            return false;
        }
        note_main_window();
        // Tasks posted before the toolkit's poster was installed.
        CallAfter([] { run_posted_ui_tasks(); });
        Bind(wxEVT_IDLE, &RunApp::on_idle, this);
        started_ = true;
        return true;
    }

    int OnRun() override {
        loop_running_ = true;
        return wxApp::OnRun();
    }

    int OnExit() override {
        close_timer_.Stop();
        end_timer_.Stop();
        unwatch_end_signals();
        if (app_) code_ = app_->ExitInstance();
        finish();
        return wxApp::OnExit();
    }

    // The pump of a long operation that keeps the thread inside a handler.
    bool pending() override {
        wxEventLoopBase* loop = wxEventLoopBase::GetActive();
        return loop && loop->Pending();
    }

    bool dispatch_one() override {
        wxEventLoopBase* loop = wxEventLoopBase::GetActive();
        bool going = true;
        if (loop) {
            ++pumping_;
            going = loop->Dispatch();
            --pumping_;
        }
        return going && !quitting_ && !(app_ && app_->quit_requested());
    }

    // The request stays with the application, whose loop ends at its next idle time.
    void post_quit() override { wxWakeUpIdle(); }

    bool idle(long) override {
        ++pumping_;
        const bool more = ProcessIdle();
        --pumping_;
        return more;
    }

    FrameWnd* main_window() const override { return app_ ? app_->main_window() : nullptr; }

private:
    // The time of close_after_ms is up: the program closes as a user closes
    // it. A dialog shown modally, even one the start-up shows, is closed
    // first as by its close box; the main window closes once the start-up
    // is over and no such dialog is left.
    void close_on_time() {
        bool dialog_open = false;
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<wxDialog*>(window); dialog && dialog->IsModal()) {
                dialog->Close();
                dialog_open = true;
            }
        if (dialog_open || !started_) {
            close_timer_.StartOnce(50);
            return;
        }
        if (app_ && app_->main_window()) app_->main_window()->on_frame_close();
    }

    struct Watch {
        RunApp* app;
        int signal;
        unsigned source;
    };

    // A signal ends the program as the end of a session does: every document
    // closes without a question and the loop ends with the application's
    // code. The signals come through the toolkit's loop, never inside a
    // handler of the system's.
    void watch_end_signals() {
        const GlibSignals& glib = glib_signals();
        if (!glib.complete()) return;
        for (const int signal : kEndSignals) {
            watches_.push_back(std::make_unique<Watch>(Watch{this, signal, 0}));
            watches_.back()->source = glib.add(signal, &RunApp::on_end_signal, watches_.back().get());
        }
    }

    void unwatch_end_signals() {
        for (const auto& watch : watches_)
            if (watch->source) glib_signals().remove(watch->source);
        watches_.clear();
    }

    static int on_end_signal(void* data) {
        const auto* watch = static_cast<Watch*>(data);
        watch->app->end_asked(watch->signal);
        return 1;  // keep watching
    }

    // A dialog's own loop runs inside a handler of the main loop, or before
    // it. The end comes in the main loop's idle time, never inside a handler.
    bool inside_a_dialog() const { return glib_signals().depth() > (loop_running_ ? 1 : 0); }

    // One signal ends the program even while a dialog is up (on an invisible
    // display nobody could close it): every dialog is cancelled as by its
    // Cancel button and none shows after it, until the main loop is back to
    // end the session. A second signal, while an operation that pumps holds
    // the end, ends the program at once, as the signal alone would.
    void end_asked(int signal) {
        if (quitting_) return;
        if (end_asked_) {
            std::signal(signal, SIG_DFL);
            std::raise(signal);
            return;
        }
        end_asked_ = true;
        wx::set_session_ending(true);
        end_timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { close_dialogs_for_the_end(); });
        end_timer_.Start(kEndTimerMs);
        close_dialogs_for_the_end();
        wxWakeUpIdle();
    }

    void close_dialogs_for_the_end() {
        if (!inside_a_dialog()) {
            wxWakeUpIdle();
            return;
        }
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<wxDialog*>(window); dialog && dialog->IsModal()) dialog->Close();
        cancel_native_dialogs();
    }

    void end_session() {
        if (!app_ || quitting_) return;
        quitting_ = true;
        if (FrameWnd* main = app_->main_window()) main->OnEndSession(true);
        ExitMainLoop();
    }

    void on_idle(wxIdleEvent& event) {
        event.Skip();
        if (!app_ || quitting_) return;
        // Never in the middle of an operation that pumps: its document stays.
        if (end_asked_ && !inside_a_dialog() && pumping_ == 0) {
            end_session();
            return;
        }
        const bool more = app_->OnIdle(idle_count_++);
        if (app_->quit_requested() || !app_->main_window()) {
            quitting_ = true;
            ExitMainLoop();
            return;
        }
        note_main_window();
        if (more)
            event.RequestMore();
        else
            idle_count_ = 0;
    }

    // Message boxes and dialogs belong to the main window, not to whichever window came first.
    void note_main_window() {
        FrameWnd* main = app_ ? app_->main_window() : nullptr;
        auto* window = main ? dynamic_cast<wxWindow*>(main->frame_host()) : nullptr;
        if (window && GetTopWindow() != window) SetTopWindow(window);
    }

    // The application's frames go while wx still runs, so that their hosts can go too.
    void finish() {
        wx::set_session_ending(false);
        toolkit_.destroy_popups();
        app_.reset();
        set_message_pump(previous_pump_);
        set_toolkit(previous_toolkit_);
        set_ui_poster(std::move(previous_poster_));
    }

    const AppFactory& make_app_;
    ShellOptions options_;
    int& code_;
    wx::WxToolkit toolkit_;
    Toolkit* previous_toolkit_ = nullptr;
    MessagePump* previous_pump_ = nullptr;
    int pumping_ = 0;
    UiPoster previous_poster_;
    std::unique_ptr<WinApp> app_;
    wxTimer close_timer_;
    // While the end waits for the dialogs to go.
    static constexpr int kEndTimerMs = 50;
    wxTimer end_timer_;
    std::vector<std::unique_ptr<Watch>> watches_;
    long idle_count_ = 0;
    bool started_ = false;
    bool quitting_ = false;
    bool loop_running_ = false;
    bool end_asked_ = false;
};

bool& ending_flag() {
    static bool ending = false;
    return ending;
}

}  // namespace

namespace wx {
bool session_ending() { return ending_flag(); }
void set_session_ending(bool ending) { ending_flag() = ending; }
}  // namespace wx

int toolkit_assertion_count() { return wx::toolkit_assertions(); }

int run_app(int argc, char** argv, const AppFactory& make_app, const ShellOptions& options) {
    wx::watch_toolkit_assertions();
    int code = -1;
    wxApp::SetInstance(new RunApp(make_app, options, code));
    MessageBoxHandler previous = set_message_box_handler(show_wx_message_box);
    DialogRunner* previous_runner = set_dialog_runner(wx_dialog_runner());
    CommonDialogHandler* previous_dialogs = set_common_dialog_handler(wx::wx_common_dialog_handler());
    ImageSaveDialogHandler* previous_image_dialogs = set_image_save_dialog_handler(wx::wx_image_save_dialog_handler());
    Clipboard* previous_clipboard = set_system_clipboard(wx::wx_clipboard());
    MouseButtonQuery previous_buttons = set_mouse_button_query(mouse_buttons_now);
    KeyStateQuery previous_keys = set_key_state_query(key_down_now);
    BusyCursorShower previous_busy = set_busy_cursor_shower([](bool busy) {
        if (busy) {
            wxBeginBusyCursor();
        } else {
            wxEndBusyCursor();
        }
    });
    const int entry = wxEntry(argc, argv);
    set_busy_cursor_shower(std::move(previous_busy));
    set_key_state_query(std::move(previous_keys));
    set_mouse_button_query(std::move(previous_buttons));
    set_system_clipboard(previous_clipboard);
    set_image_save_dialog_handler(previous_image_dialogs);
    set_common_dialog_handler(previous_dialogs);
    set_dialog_runner(previous_runner);
    set_message_box_handler(std::move(previous));
    wx::report_toolkit_assertions();
    // wx could not start (no display): no application gave a code.
    if (code == -1) return entry != 0 ? 2 : 0;
    return code;
}

}  // namespace plat
