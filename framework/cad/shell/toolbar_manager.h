#pragma once

#include <memory>
#include <vector>

#include "plat/types.h"

namespace plat {
class FrameWnd;
}

// Bar styles a toolbar carries (the host draws every toolbar flat, with
// tooltips and fly-by prompts; the bits record what the frame asked for).
enum : unsigned {
    CBRS_ALIGN_TOP = 0x1000,
    CBRS_BORDER_BOTTOM = 0x0800,
    CBRS_TOOLTIPS = 0x0010,
    CBRS_FLYBY = 0x8000,
    CBRS_SIZE_DYNAMIC = 0x0040,
    CBRS_TOP = CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM,
    CBRS_ALIGN_ANY = 0xF000,
    TBSTYLE_FLAT = 0x0800,
};

// One toolbar of the main frame: a toolbar resource, and once made, the
// toolbar on the frame's host.
class GKT_ToolBar {
public:
    // The class library's toolbar id, shared by all toolbars.
    static constexpr unsigned kId = 59392;

    explicit GKT_ToolBar(unsigned resource_id) : resource_id_(resource_id) {}

    unsigned resource_id() const { return resource_id_; }
    // The toolbar's number on the frame's host; -1 until it is made.
    int bar() const { return bar_; }
    bool created() const { return bar_ >= 0; }
    unsigned bar_style() const { return bar_style_; }
    unsigned style() const { return style_; }
    unsigned docking() const { return docking_; }
    // left, top, right, bottom.
    const plat::Rect& borders() const { return borders_; }

private:
    friend class GKT_ToolBarManager;
    unsigned resource_id_;
    int bar_ = -1;
    unsigned bar_style_ = 0;
    unsigned style_ = 0;
    unsigned docking_ = 0;
    plat::Rect borders_;
};

// The frame's toolbars in registration order: made from their resources,
// given their styles and drop-down buttons, and docked side by side along the
// top, a new row under the first toolbar whenever the next one would reach
// past the frame's right edge.
class GKT_ToolBarManager {
public:
    GKT_ToolBarManager();
    ~GKT_ToolBarManager();
    GKT_ToolBarManager(const GKT_ToolBarManager&) = delete;
    GKT_ToolBarManager& operator=(const GKT_ToolBarManager&) = delete;

    // Registers a toolbar resource; the toolbar is made by create_all.
    void add_toolbar(unsigned resource_id);
    // Makes and loads the toolbars in order on the frame's host; the first
    // that cannot be made or loaded ends the loop with -1; 0 otherwise.
    int create_all(plat::FrameWnd& frame);
    // Tooltips, fly-by prompts, dynamic sizing and docking on any side;
    // then the toolbars want docking again.
    void set_styles();
    // Docks the visible toolbars in rows (hidden ones take no room).
    void dock_all(plat::FrameWnd& frame);
    // Null for an id that was never registered.
    GKT_ToolBar* find(unsigned resource_id) const;
    // Drop-down arrows on the toolbar and the drop-down style on the
    // command's button; nothing for an unknown or unmade toolbar.
    void set_dropdown(plat::FrameWnd& frame, unsigned resource_id, unsigned command);

    bool relayout_needed() const { return relayout_; }
    void set_relayout_needed(bool on) { relayout_ = on; }
    const std::vector<std::unique_ptr<GKT_ToolBar>>& toolbars() const { return toolbars_; }

private:
    bool relayout_ = false;
    std::vector<std::unique_ptr<GKT_ToolBar>> toolbars_;
};
