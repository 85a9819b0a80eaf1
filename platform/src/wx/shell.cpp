#include "plat/shell.h"

#include <wx/wx.h>

#include <atomic>
#include <cstdio>

#include "dialog_runner.h"
#include "plat/message_box.h"
#include "plat/types.h"

namespace plat {
namespace {

std::atomic<int> assertion_count{0};

// Debian's wx shows a failed assertion as a modal dialog, which hangs an
// unattended run: log it instead.
void log_assertion(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg) {
    ++assertion_count;
    std::fprintf(stderr, "wx assertion failed: %s:%d %s: %s %s\n", file.utf8_str().data(), line,
                 func.utf8_str().data(), cond.utf8_str().data(), msg.utf8_str().data());
}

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

int show_wx_message_box(const std::string& text, const std::string& caption, unsigned flags) {
    const int r = wxMessageBox(wxString::FromUTF8(text), wxString::FromUTF8(caption), wx_style_of(flags),
                               wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
    switch (r) {
        case wxYES: return IDYES;
        case wxNO: return IDNO;
        case wxCANCEL: return IDCANCEL;
        default: return IDOK;
    }
}

class MainWindow : public wxFrame {
public:
    explicit MainWindow(const std::string& title)
        : wxFrame(nullptr, wxID_ANY, wxString::FromUTF8(title), wxDefaultPosition, wxSize(1024, 720)) {
        new wxPanel(this);
    }
};

class ShellApp : public wxApp {
public:
    explicit ShellApp(const ShellOptions& options) : options_(options) {}

    bool OnInit() override {
        read_wx_system_colours();
        auto* frame = new MainWindow(options_.title);
        frame->Show();
        SetTopWindow(frame);
        if (options_.close_after_ms >= 0) {
            timer_.Bind(wxEVT_TIMER, [frame](wxTimerEvent&) { frame->Close(); });
            timer_.StartOnce(options_.close_after_ms > 0 ? options_.close_after_ms : 1);
        }
        return true;
    }

private:
    ShellOptions options_;
    wxTimer timer_;
};

}  // namespace

int toolkit_assertion_count() { return assertion_count.load(); }

int run_shell(int argc, char** argv, const ShellOptions& options) {
    wxSetAssertHandler(log_assertion);
    wxApp::SetInstance(new ShellApp(options));
    MessageBoxHandler previous = set_message_box_handler(show_wx_message_box);
    DialogRunner* previous_runner = set_dialog_runner(wx_dialog_runner());
    const int code = wxEntry(argc, argv);
    set_dialog_runner(previous_runner);
    set_message_box_handler(std::move(previous));
    return code;
}

}  // namespace plat
