/*
 * Keeps a frame's toolbars as registered resource ids until create_all turns each into a bar on
 * the frame's host, and from then on works through the number stored in bar_. The normal order is
 * registration, creation, styles and drop-downs, then docking. set_dropdown and dock_all pass over
 * a toolbar whose bar_ is still -1, so calling them early has no effect on it.
 */
#include "framework/cad/shell/toolbar_manager.h"

#include "framework/cad/shell/framework_services.h"
#include "plat/docview.h"
#include "plat/frame_host.h"
#include "plat/resources.h"

GKT_ToolBarManager::GKT_ToolBarManager() = default;

GKT_ToolBarManager::~GKT_ToolBarManager() = default;

void GKT_ToolBarManager::add_toolbar(unsigned resource_id) {
    toolbars_.push_back(std::make_unique<GKT_ToolBar>(resource_id));
}

// The app and host are checked inside the loop, so a manager with no toolbars gives 0 even without
// them. After a failure the toolbars made so far keep their bar numbers.
int GKT_ToolBarManager::create_all(plat::FrameWnd& frame) {
    const plat::ResourceChain* chain = frame.app() ? &frame.app()->resources() : nullptr;
    for (const auto& toolbar : toolbars_) {
        if (!chain || !frame.frame_host()) return -1;
        const plat::Loaded<plat::ToolbarSpec> spec = chain->load_toolbar(toolbar->resource_id_);
        if (!spec) return -1;
        const int bar = frame.add_toolbar(*spec.value);
        if (bar < 0) return -1;
        toolbar->bar_ = bar;
        toolbar->bar_style_ = CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC;
        toolbar->style_ = TBSTYLE_FLAT;
        toolbar->borders_ = {2, 3, 2, 3};
    }
    return 0;
}

void GKT_ToolBarManager::set_styles() {
    for (const auto& toolbar : toolbars_) {
        toolbar->bar_style_ |= CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC;
        toolbar->docking_ = CBRS_ALIGN_ANY;
    }
    // dock_all does not clear this; set_relayout_needed does.
    relayout_ = true;
}

void GKT_ToolBarManager::dock_all(plat::FrameWnd& frame) {
    plat::FrameHost* host = frame.frame_host();
    if (!host || toolbars_.empty()) return;
    const plat::Rect window = host->window_rect();
    const int first = toolbars_.front()->bar_;
    // place: the last toolbar's rectangle moved a pixel right; at: where the
    // next toolbar's top-left corner goes. The host docks a toolbar with its
    // corner exactly there, so a toolbar lands right after the last one and
    // a new row starts right under the first toolbar.
    plat::Rect place;
    plat::Rect at;
    bool placed = false;
    int row = 0;
    for (const auto& toolbar : toolbars_) {
        const int bar = toolbar->bar_;
        if (bar < 0 || !host->toolbar_visible(bar)) continue;
        const int width = host->toolbar_rect(bar).width();
        // Say the last toolbar ended at 200, so place.right is 201, and the window ends at 300: a
        // width of 99 stays in the row, 100 starts a new one.
        if (place.right + width > window.right) {
            ++row;
            const plat::Rect origin = host->toolbar_rect(first);
            const int dy = origin.height() * row;
            place = {origin.left, origin.top + dy, origin.right, origin.bottom + dy};
            at = place;
        }
        host->dock_toolbar(bar, placed ? &at : nullptr);
        // The layout must be current before the rectangle is read below, as the next toolbar's
        // place is worked out from it.
        host->recalc_layout();
        placed = true;
        const plat::Rect now = host->toolbar_rect(bar);
        place = {now.left + 1, now.top, now.right + 1, now.bottom};
        at = {now.right, now.top, now.right + 1, now.bottom};
    }
}

GKT_ToolBar* GKT_ToolBarManager::find(unsigned resource_id) const {
    for (const auto& toolbar : toolbars_)
        if (toolbar->resource_id_ == resource_id) return toolbar.get();
    return nullptr;
}

void GKT_ToolBarManager::set_dropdown(plat::FrameWnd& frame, unsigned resource_id, unsigned command) {
    const GKT_ToolBar* toolbar = find(resource_id);
    if (!toolbar || !toolbar->created()) return;
    MakeToolbarDropDown(frame.frame_host(), toolbar->bar_, command);
}
