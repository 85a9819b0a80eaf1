/*
 * Decides where the view of an MDI child goes: into a titled tab, under a strip of tabs that share
 * it, or straight into the frame. OnCreateClient and CreateSharedTabView first make and attach the
 * tab window, then set a pending field and call CreateView. The override create_view_host reads
 * that field to pick the place, so the field must be set before the view is made and reset after
 * it.
 */
#include "framework/cad/shell/child_frame.h"

#include "framework/cad/document/cad_doc.h"
#include "plat/frame_host.h"

void GKT_ChildTabWnd::attach(plat::TabWindowHost* host) {
    host_ = host;
    // Hooks up a listener that was set before there was a tab window; host_ must be stored first,
    // because set_listener works on it.
    set_listener(listener_);
}

void GKT_ChildTabWnd::set_listener(GKT_TabListener* listener) {
    listener_ = listener;
    if (!host_) return;
    if (listener_) {
        // The callbacks read listener_ when they run, not when they are installed, so they reach
        // the current listener.
        host_->set_tab_activated([this](int index) {
            if (listener_) listener_->on_tab_activated(index);
        });
        host_->set_tab_double_clicked([this](int index) {
            if (listener_) listener_->on_tab_double_clicked(index);
        });
        host_->set_tab_right_clicked([this](int index, plat::Point screen) {
            if (listener_) listener_->on_tab_right_clicked(index, screen);
        });
    } else {
        host_->set_tab_activated({});
        host_->set_tab_double_clicked({});
        host_->set_tab_right_clicked({});
    }
}

GKT_ChildFrame::GKT_ChildFrame() = default;

GKT_ChildFrame::~GKT_ChildFrame() = default;

bool GKT_ChildFrame::OnCreateClient(plat::CreateContext* context) {
    if (!context || !context->new_view || !context->current_doc) return plat::MDIChildWnd::OnCreateClient(context);
    const auto* doc = dynamic_cast<const GKT_Doc*>(context->current_doc);
    const std::string title = doc ? doc->view_tab_title() : std::string();
    if (title.empty() || !child_host()) return plat::MDIChildWnd::OnCreateClient(context);

    plat::TabWindowHost* const host = child_host()->create_tab_window(plat::AFX_IDW_PANE_FIRST);
    if (!host) return plat::MDIChildWnd::OnCreateClient(context);
    tabs_.attach(host);
    pending_tab_ = title;
    // The tab window itself has taken AFX_IDW_PANE_FIRST, so the view gets the next id.
    plat::View* const view = CreateView(*context, plat::AFX_IDW_PANE_FIRST + 1);
    // Cleared before the result is tested, so that a failed view leaves no label behind for the
    // next one.
    pending_tab_.clear();
    if (!view) return false;
    host->activate_tab(0);
    return true;
}

plat::View* GKT_ChildFrame::CreateSharedTabView(plat::CreateContext& context, const std::string& first_label) {
    plat::TabWindowHost* const host = child_host() ? child_host()->create_tab_window(plat::AFX_IDW_PANE_FIRST) : nullptr;
    if (!host) return nullptr;
    tabs_.attach(host);
    pending_shared_ = true;
    plat::View* const view = CreateView(context, plat::AFX_IDW_PANE_FIRST + 1);
    pending_shared_ = false;
    if (!view) return nullptr;
    // The first label is added only once the view exists, and a tab must exist before tab 0 can be
    // activated.
    host->add_label_tab(first_label);
    host->activate_tab(0);
    return view;
}

void GKT_ChildFrame::OnMDIActivate(bool activate, plat::MDIChildWnd* activated, plat::MDIChildWnd* deactivated) {
    plat::MDIChildWnd::OnMDIActivate(activate, activated, deactivated);
    if (plat::MDIFrameWnd* frame = GetMDIFrame())
        if (plat::FrameHost* host = frame->frame_host()) host->window().invalidate(nullptr, true);
}

plat::WindowHost* GKT_ChildFrame::create_view_host(plat::Wnd& view, unsigned id) {
    if (pending_shared_ && tabs_.host()) return tabs_.host()->set_shared_view(view, id);
    if (!pending_tab_.empty() && tabs_.host()) return tabs_.host()->add_tab(pending_tab_, view, id);
    return plat::MDIChildWnd::create_view_host(view, id);
}

void GKT_ChildFrame::destroy_view_host(plat::Wnd& view) {
    // A tab's window belongs to the tab window, which goes with the page.
    if (tabs_.host()) return;
    plat::MDIChildWnd::destroy_view_host(view);
}
