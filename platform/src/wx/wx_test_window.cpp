#include "wx_test_window.h"

#include <wx/wx.h>
#include <wx/uiaction.h>

#include <chrono>
#include <utility>

#include "plat/command.h"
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
    pump_events(20);
}

bool TestWindow::closed() const { return impl_->frame == nullptr; }

void pump_events(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    do {
        wxTheApp->Yield(true);
        wxMilliSleep(2);
    } while (std::chrono::steady_clock::now() < end);
}

bool pump_until(const std::function<bool()>& done, int timeout_ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return done();
        wxTheApp->Yield(true);
        wxMilliSleep(2);
    }
    return true;
}

namespace {

wxUIActionSimulator& simulator() {
    static wxUIActionSimulator sim;
    return sim;
}

// Long enough for the server to deliver and the toolkit to dispatch.
constexpr int kDeliveryMs = 60;

}  // namespace

void move_mouse(Point screen) {
    simulator().MouseMove(screen.x, screen.y);
    pump_events(kDeliveryMs);
}

void press_left() {
    simulator().MouseDown(wxMOUSE_BTN_LEFT);
    pump_events(kDeliveryMs);
}

void release_left() {
    simulator().MouseUp(wxMOUSE_BTN_LEFT);
    pump_events(kDeliveryMs);
}

void press_key(int vk) { press_key(vk, 0); }

void press_key(int vk, unsigned char modifiers) {
    const int key = wx_key_of_vk(vk);
    if (key == 0) return;
    int mods = wxMOD_NONE;
    if (modifiers & AccelEntry::FSHIFT) mods |= wxMOD_SHIFT;
    if (modifiers & AccelEntry::FCONTROL) mods |= wxMOD_CONTROL;
    if (modifiers & AccelEntry::FALT) mods |= wxMOD_ALT;
    // Letters go as the lower-case key, as the keyboard sends them.
    simulator().Char(key >= 'A' && key <= 'Z' ? key - 'A' + 'a' : key, mods);
    pump_events(kDeliveryMs);
}

}  // namespace plat::wx
