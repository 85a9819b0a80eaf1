#pragma once

#include <string>

#include "plat/docview.h"

namespace plat {
class TabWindowHost;
}

// Hears which tab of a child's tab window the user chose.
class GKT_TabListener {
public:
    virtual ~GKT_TabListener() = default;
    virtual void on_tab_activated(int index) = 0;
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

protected:
    plat::WindowHost* create_view_host(plat::Wnd& view, unsigned id) override;
    void destroy_view_host(plat::Wnd& view) override;

private:
    GKT_ChildTabWnd tabs_;
    // The label of the tab that the view being made goes into; empty: a plain view.
    std::string pending_tab_;
};
