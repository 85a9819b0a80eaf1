// The windows an MDI frame puts on screen besides its menus and bars: an edge
// window beside the notebook, a view window that covers the notebook (the
// print preview), a tab window in a child page, a pop-up window, and a child
// page that closes and leaves the notebook to the next one.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "plat/docview.h"
#include "plat/gdi.h"
#include "plat/image.h"
#include "plat/shell.h"
#include "plat/toolkit.h"
#include "plat/ui_thread.h"
#include "platform/src/wx/wx_frame_testing.h"
#include "platform/src/wx/wx_test_window.h"
#include "platform/testing/display_checks.h"
#include "platform/testing/screen_capture.h"

namespace {

enum : unsigned { IDR_MAINFRAME = 128, IDR_TESTTYPE = 129 };

const plat::Colour kViewColour = plat::rgb(30, 150, 90);
const plat::Colour kEdgeColour = plat::rgb(220, 120, 20);
const plat::Colour kPreviewColour = plat::rgb(60, 60, 210);
const plat::Colour kTabColour = plat::rgb(170, 30, 30);
const plat::Colour kPopupColour = plat::rgb(240, 220, 0);

using plat::fake::check;

// A window that fills itself with one colour.
class SolidWnd : public plat::Wnd {
public:
    explicit SolidWnd(plat::Colour colour) : colour_(colour) {}
    void on_paint(plat::Dc& dc) override {
        dc.FillSolidRect(GetClientRect(), colour_);
        ++paints;
    }
    int paints = 0;

private:
    plat::Colour colour_;
};

class TestDoc : public plat::Document {};

class TimedChild : public plat::MDIChildWnd {
public:
    void on_timer(int id) override {
        if (id == 6) ++ticks;
    }
    int ticks = 0;
};

class TimedFrame : public plat::MDIFrameWnd {
public:
    void on_timer(int id) override {
        if (id == 5) ++ticks;
    }
    int ticks = 0;
};

class TestView : public plat::View {
public:
    void on_paint(plat::Dc& dc) override { dc.FillSolidRect(GetClientRect(), kViewColour); }

    // Tells views apart: a closed view's address may come back for the next one.
    static inline int made = 0;
    const int number = ++made;
};

using plat::fake::screen_pixel;

plat::Point centre_on_screen(const plat::Wnd& wnd) {
    const plat::Rect r = wnd.GetClientRect();
    return wnd.ClientToScreen({r.width() / 2, r.height() / 2});
}

bool shows(plat::Point at, plat::Colour colour) {
    const std::optional<plat::Colour> pixel = screen_pixel(at);
    return pixel && *pixel == colour;
}

class TestApp : public plat::WinApp {
public:
    TestApp() : plat::WinApp("Windows Test") {
        table_.add_string(IDR_MAINFRAME, "Windows Test");
        resources().append(&table_);
    }

    bool InitInstance() override {
        plat::FrameHost* host = plat::toolkit() ? plat::toolkit()->create_frame_host() : nullptr;
        if (!host) return false;
        auto made = std::make_unique<TimedFrame>();
        frame_ = made.get();
        frame_->attach_frame_host(host);
        set_main_window(std::move(made));
        if (!frame_->LoadFrame(IDR_MAINFRAME)) return false;
        AddDocTemplate(std::make_unique<plat::DocTemplate>(
            IDR_TESTTYPE, "\nTest\nTest\n\n\n\n", [] { return std::make_unique<TestDoc>(); },
            [] { return std::make_unique<TimedChild>(); }, [] { return std::make_unique<TestView>(); }));
        frame_->ActivateFrame(plat::SW_SHOWNORMAL);
        OnFileNew();
        plat::post_to_ui([this] { run_script(); });
        return true;
    }

private:
    plat::View* view() const {
        plat::MDIChildWnd* child = frame_->MDIGetActive();
        return child ? child->GetActiveView() : nullptr;
    }

    void run_script();

    plat::ResourceTable table_{"test"};
    TimedFrame* frame_ = nullptr;
};

void TestApp::run_script() {
    using namespace plat::wx;
    plat::FrameHost& host = *frame_->frame_host();
    plat::View* v = view();
    check(v != nullptr, "the new document's child frame has an active view");
    const auto* first_view = dynamic_cast<const TestView*>(v);
    const int first_number = first_view ? first_view->number : 0;
    if (!v) {
        frame_->on_frame_close();
        return;
    }
    pump_until([&] { return v->GetClientRect().height() > 100; }, 3000);
    wait_for_frames();
    const plat::Point view_centre = centre_on_screen(*v);
    check(shows(view_centre, kViewColour), "the child page shows its view");

    // An edge window along the top takes its height off the notebook once shown.
    SolidWnd strip(kEdgeColour);
    const plat::Rect before = host.notebook_rect();
    const int view_height = v->GetClientRect().height();
    check(host.create_edge_window(strip, true, 24) != nullptr, "the edge window is made");
    check(host.notebook_rect() == before, "a hidden edge window leaves the notebook alone");
    host.show_edge_window(strip, true);
    const plat::Rect after = host.notebook_rect();
    check(after.top == before.top + 24 && after.bottom == before.bottom, "the shown edge window is above the notebook");
    check(pump_until([&] { return strip.paints > 0 && v->GetClientRect().height() == view_height - 24; }, 2000),
          "the view gives the edge window its height");
    wait_for_frames();
    check(shows(centre_on_screen(strip), kEdgeColour), "the edge window is painted on screen");

    // A view window of the frame covers the notebook until it goes.
    SolidWnd preview(kPreviewColour);
    check(host.create_view_window(preview, plat::AFX_IDW_PANE_FIRST) != nullptr, "the frame's view window is made");
    check(pump_until([&] { return preview.paints > 0; }, 2000), "the frame's view window is painted");
    wait_for_frames();
    check(shows(centre_on_screen(preview), kPreviewColour), "the frame's view window fills the client area");
    host.destroy_view_window(preview);
    check(preview.host() == nullptr, "the view window lets go of its window");
    wait_for_frames();
    check(shows(centre_on_screen(*v), kViewColour), "the notebook shows again when the view window goes");

    // A tab window in the child page: the user's tab choice is heard, the program's is not.
    plat::ChildHost* page = frame_->MDIGetActive()->child_host();
    plat::TabWindowHost* tabs = page ? page->create_tab_window(1) : nullptr;
    check(tabs != nullptr, "the tab window is made");
    if (tabs) {
        SolidWnd first(kTabColour);
        SolidWnd second(kPreviewColour);
        std::vector<int> chosen;
        tabs->set_tab_activated([&chosen](int index) { chosen.push_back(index); });
        check(tabs->add_tab("One", first, 1) != nullptr && tabs->add_tab("Two", second, 2) != nullptr,
              "the tabs are made");
        check(tabs->tab_count() == 2, "the tab window counts its tabs");
        tabs->activate_tab(1);
        check(tabs->active_tab() == 1 && chosen.empty(), "the program's activation is not reported");
        check(click_tab(*tabs, 0), "the user chooses the first tab");
        check(chosen == std::vector<int>{0} && tabs->active_tab() == 0, "the user's choice is reported");
        check(pump_until([&] { return first.paints > 0; }, 2000), "the chosen tab's window is painted");
        wait_for_frames();
        check(shows(centre_on_screen(first), kTabColour), "the chosen tab's window is on screen");
        // The page's windows go with the page; the tabs' windows must not outlive theirs.
        send_menu_command(host, plat::ID_FILE_CLOSE);
        check(pump_until([&] { return frame_->children().empty(); }, 2000), "File Close closes the child frame");
        check(first.host() == nullptr && second.host() == nullptr, "the closed page's tabs let go of their windows");
    }
    wait_for_frames();

    // A strip of label tabs over one shared window: labels, removal from the
    // end, and the user's double and right clicks on a tab.
    OnFileNew();
    pump_until([&] { return frame_->MDIGetActive() != nullptr; }, 2000);
    plat::ChildHost* strip_page = frame_->MDIGetActive() ? frame_->MDIGetActive()->child_host() : nullptr;
    plat::TabWindowHost* labels = strip_page ? strip_page->create_tab_window(1) : nullptr;
    check(labels != nullptr, "the label tabs' window is made");
    if (labels) {
        SolidWnd shared(kTabColour);
        check(labels->set_shared_view(shared, 2) != nullptr, "the shared window is made");
        for (const char* label : {"Stage 1", "Stage 2", "Stage 3"}) labels->add_label_tab(label);
        labels->set_tab_label(1, "2. Excavate");
        labels->remove_last_tab();
        check(labels->tab_count() == 2 && labels->tab_label(1) == "2. Excavate" && labels->tab_label(2).empty(),
              "labels are set and the last tab goes");
        std::vector<int> chosen, doubled, right;
        labels->set_tab_activated([&chosen](int index) { chosen.push_back(index); });
        labels->set_tab_double_clicked([&doubled](int index) { doubled.push_back(index); });
        labels->set_tab_right_clicked([&right](int index, plat::Point) { right.push_back(index); });
        labels->activate_tab(1);
        check(labels->active_tab() == 1 && chosen.empty(), "the program's activation is not reported");
        check(pump_until([&] { return shared.paints > 0; }, 2000), "the shared window is painted");
        wait_for_frames();
        check(shows(centre_on_screen(shared), kTabColour), "the shared window fills the page below the strip");
        plat::Point on_first;
        check(tab_screen_point(*labels, 0, on_first), "the first tab is on screen");
        check(on_first.y < centre_on_screen(shared).y, "the strip lies above the shared window");
        move_mouse(on_first);
        click_right();
        pump_until([&] { return !right.empty(); }, 2000);
        check(right == std::vector<int>{0}, "a right click on a tab names it");
        double_click_left();
        pump_until([&] { return !doubled.empty(); }, 2000);
        check(doubled == std::vector<int>{0} && !chosen.empty() && chosen.back() == 0,
              "a double click on a tab chooses it and names it");
        // Three hundred tabs: the strip scrolls to the active one and the
        // frame keeps its width.
        const int frame_width = host.window_rect().width();
        for (int i = labels->tab_count(); i < 300; ++i) labels->add_label_tab("Stage " + std::to_string(i + 1));
        labels->activate_tab(299);
        plat::Point on_last;
        check(pump_until([&] { return tab_screen_point(*labels, 299, on_last); }, 2000), "the last of 300 tabs shows");
        check(host.window_rect().width() == frame_width, "the frame keeps its width");
        send_menu_command(host, plat::ID_FILE_CLOSE);
        check(pump_until([&] { return frame_->children().empty(); }, 2000), "the strip's page closes");
        check(shared.host() == nullptr, "the shared window lets go of its window");
    }
    wait_for_frames();

    // A pop-up window is painted where it was asked for, and goes. It lies
    // beside the frame: under Xvfb without a window manager a top-level
    // window over another one stayed black.
    SolidWnd popup(kPopupColour);
    plat::Toolkit* kit = plat::toolkit();
    const plat::Rect frame_rect = host.window_rect();
    const plat::Rect at{frame_rect.right + 40, 100, frame_rect.right + 120, 150};
    const plat::Point inside{at.left + 40, at.top + 25};
    check(kit && kit->create_popup(popup, at) != nullptr, "the pop-up is made");
    check(pump_until([&] { return popup.paints > 0; }, 2000), "the pop-up is painted");
    wait_for_frames();
    check(shows(inside, kPopupColour), "the pop-up is on screen at its rectangle");
    check(popup.GetClientRect() == plat::Rect({0, 0, 80, 50}), "the pop-up's window has the size asked for");
    if (kit) kit->destroy_popup(popup);
    check(popup.host() == nullptr, "the pop-up lets go of its window");
    wait_for_frames();
    check(!shows(inside, kPopupColour), "the pop-up has gone from the screen");

    // The next document's page takes the closed one's place.
    OnFileNew();
    plat::View* next = view();
    const auto* next_view = dynamic_cast<const TestView*>(next);
    check(next_view != nullptr && next_view->number != first_number, "a second document gets a new child frame");
    if (next) {
        pump_until([&] { return next->GetClientRect().height() > 100; }, 3000);
        wait_for_frames();
        check(shows(centre_on_screen(*next), kViewColour), "the new page shows its view");
    }

    // The child frame's timers reach the child frame.
    if (auto* child = dynamic_cast<TimedChild*>(frame_->MDIGetActive())) {
        child->SetTimer(6, 20);
        check(pump_until([&] { return child->ticks >= 2; }, 2000), "the child frame's timer ticks");
        child->KillTimer(6);
    } else {
        check(false, "the active child is the template's");
    }

    // The frame's own timers reach the frame.
    frame_->SetTimer(5, 20);
    check(pump_until([&] { return frame_->ticks >= 2; }, 2000), "the frame's timer ticks");
    frame_->KillTimer(5);
    pump_events(50);
    const int ticks = frame_->ticks;
    pump_events(150);
    check(frame_->ticks == ticks, "a killed timer stops");

    // The placement's size comes back as it was set.
    plat::WindowPlacementTarget* placement = host.placement();
    check(placement != nullptr, "the frame has a placement");
    if (placement) {
        plat::WindowPlacement wanted;
        wanted.normal = {40, 50, 840, 650};
        placement->set_placement(wanted);
        pump_until(
            [&] {
                const plat::WindowPlacement now = placement->placement();
                return now.normal.width() == 800 && now.normal.height() == 600;
            },
            300);
        const plat::WindowPlacement got = placement->placement();
        check(got.show_cmd == plat::SW_SHOWNORMAL, "the frame is shown normally");
        check(got.normal.width() == 800 && got.normal.height() == 600, "the placement keeps the size");
    }

    host.destroy_edge_window(strip);
    check(strip.host() == nullptr, "the edge window lets go of its window");
    frame_->on_frame_close();
}

}  // namespace

int main(int argc, char** argv) {
    // A hung display must not hang the suite; its waits for the window manager
    // add up to a minute on a busy machine.
    alarm(300);
    const int code = plat::run_app(argc, argv, [] { return std::make_unique<TestApp>(); }, plat::ShellOptions{});
    check(code == 0, "the application ends with code 0");
    check(plat::toolkit_assertion_count() == 0, "no toolkit assertion failed");
    if (plat::fake::failed_checks() == 0) std::printf("frame windows display: all passed\n");
    return plat::fake::failed_checks() == 0 ? 0 : 1;
}
