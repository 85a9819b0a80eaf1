#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "plat/frame_host.h"
#include "plat/print.h"

namespace plat {
class FrameWnd;
class View;
}  // namespace plat

class GKT_PreviewView;
class GKT_PrintSettings;

// The class library's own preview bar: every button.
enum : int { GKT_IDR_STANDARD_PREVIEW_TOOLBAR = 30723 };

// The print preview on screen: the main frame of a printable view gives its
// client area to a GKT_PreviewView and shows the preview bar above its
// status bar; the bar's buttons, the preview's context menu and Escape work
// the preview until it is closed, which gives the frame back as it was.
//
// One controller serves every preview of the application. While a preview
// runs it stands between the frame's host and the frame, taking the
// preview's commands and Escape and passing everything else on.
class GKT_PrintPreview : private plat::FrameListener {
public:
    GKT_PrintPreview();
    ~GKT_PrintPreview() override;
    GKT_PrintPreview(const GKT_PrintPreview&) = delete;
    GKT_PrintPreview& operator=(const GKT_PrintPreview&) = delete;

    // Starts previews for the settings' print_preview, on the settings'
    // printer (an A4 page of the controller's own when they have none). The
    // settings must outlive the controller, or be given another starter.
    void install(GKT_PrintSettings& settings);

    // Previews the view (a plat::Printable) in its MDI main frame, or in its
    // own frame outside one, with the bar of toolbar_id. False, with nothing
    // changed, when the view cannot print or its frame has no window.
    bool start(plat::View& view, int toolbar_id, plat::PageSetup& printer);
    bool is_active() const { return preview_ != nullptr; }
    // Gives the frame its client area and bars back and tells the view.
    void close();

    // A command of the bar or the context menu; true when it was the
    // preview's. Print closes the preview first and then runs the print
    // dialog's job.
    bool on_preview_command(unsigned id);

    // Null while no preview runs.
    GKT_PreviewView* preview_view() const { return preview_.get(); }
    plat::FrameWnd* frame() const { return frame_; }
    plat::View* view() const { return view_; }
    plat::DialogBarView* bar() const { return bar_; }
    // What the last interactive print from the preview answered.
    const plat::PrintJobResult& last_print() const { return last_print_; }

    // The buttons of a preview bar: a framework template by id, else the
    // class library's bar with every button.
    static std::vector<plat::BarControl> bar_controls(int toolbar_id);

private:
    // What the frame's host reports while a preview runs.
    void on_frame_command(unsigned id) override;
    void on_frame_update(plat::CmdUI& ui) override;
    bool on_frame_key(const plat::KeyInput& key, plat::KeyModifiers modifiers) override;
    void on_frame_close() override;
    void on_child_activated(plat::ChildHost& child) override;
    void on_child_close(plat::ChildHost& child) override;
    void on_status_pane_mouse(int pane, const plat::MouseInput& mouse) override;
    void on_draw_status_pane(int pane, plat::Dc& dc, const plat::Rect& rect) override;
    void on_toolbar_dropdown(int bar, unsigned command) override;
    std::string on_tooltip_text(unsigned command) override;
    std::string on_message_string(unsigned id) override;

    void update_two_page_text();
    // tell_view: the view is still there to hear OnEndPrintPreview.
    void end(bool tell_view);
    // Whether the previewed view is still one of the frame's.
    bool view_alive() const;
    // A preview whose view went with its document ends without it.
    void drop_if_view_gone();

    plat::FrameWnd* frame_ = nullptr;
    plat::FrameHost* host_ = nullptr;
    plat::View* view_ = nullptr;
    plat::Printable* printable_ = nullptr;
    plat::PageSetup* printer_ = nullptr;
    plat::DialogBarView* bar_ = nullptr;
    std::unique_ptr<GKT_PreviewView> preview_;
    // A host keeps its bars until it goes: each preview bar is made once per
    // host and shown again by later previews.
    std::map<std::pair<plat::FrameHost*, int>, plat::DialogBarView*> bars_;
    plat::PageSetup own_printer_;
    plat::PrintJobResult last_print_;
    // Gone with the controller, so that a menu choice still queued finds nobody.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
