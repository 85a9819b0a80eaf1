#pragma once

#include <string>

#include "plat/docview.h"
#include "plat/image.h"
#include "plat/types.h"

namespace plat {
class TabWindowHost;
}

// Hears what the user does to the tabs of a child's tab window.
class GKT_TabListener {
public:
    virtual ~GKT_TabListener() = default;
    // The user chose the tab.
    virtual void on_tab_activated(int index) = 0;
    virtual void on_tab_double_clicked(int) {}
    // The right button went down on the strip; index -1 beside the tabs.
    virtual void on_tab_right_clicked(int, plat::Point) {}
};

// The tab window of a child frame: tabs along one edge, each holding the
// window of a view. With a listener the listener hears the chosen tab;
// without one the tab window handles the choice itself.
class GKT_ChildTabWnd {
public:
    GKT_ChildTabWnd() = default;
    GKT_ChildTabWnd(const GKT_ChildTabWnd&) = delete;
    GKT_ChildTabWnd& operator=(const GKT_ChildTabWnd&) = delete;

    // Not owned (the child's page owns it); null detaches.
    void attach(plat::TabWindowHost* host);
    plat::TabWindowHost* host() const { return host_; }
    bool exists() const { return host_ != nullptr; }

    void set_listener(GKT_TabListener* listener);
    GKT_TabListener* listener() const { return listener_; }

private:
    plat::TabWindowHost* host_ = nullptr;
    GKT_TabListener* listener_ = nullptr;
};

// The framework's MDI child frame. When its document names a view tab, the
// child's client is a tab window whose first tab holds the view; otherwise
// it is a plain child frame with one view.
class GKT_ChildFrame : public plat::MDIChildWnd {
public:
    GKT_ChildFrame();
    ~GKT_ChildFrame() override;

    bool OnCreateClient(plat::CreateContext* context) override;
    // Repaints the main window after the class library's handling.
    void OnMDIActivate(bool activate, plat::MDIChildWnd* activated, plat::MDIChildWnd* deactivated) override;

    GKT_ChildTabWnd& tab_window() { return tabs_; }
    const GKT_ChildTabWnd& tab_window() const { return tabs_; }

    // The icon of the frame's tab in the main frame's window tabs; empty:
    // the strip's own.
    virtual plat::Image tab_icon() const { return {}; }

protected:
    plat::WindowHost* create_view_host(plat::Wnd& view, unsigned id) override;
    void destroy_view_host(plat::Wnd& view) override;
    // The client as a strip of tabs over the context's one view, which every
    // tab shows; the first tab gets the label. Null (and no view) when the
    // frame has no page or the tab window cannot be made.
    plat::View* CreateSharedTabView(plat::CreateContext& context, const std::string& first_label);

private:
    GKT_ChildTabWnd tabs_;
    // The label of the tab that the view being made goes into; empty: a plain view.
    std::string pending_tab_;
    // The view being made goes below the strip of a shared-view tab window.
    bool pending_shared_ = false;
};
