#pragma once

#include <functional>
#include <memory>

#include "framework/cad/drawing/entity_manager.h"
#include "framework/entities/view_mapper.h"
#include "plat/dialog.h"

class CEntity;
class GKT_Context;

// What the preview needs of its scale ruler: the ruler class lies above this
// library and registers itself (GKT_PreviewRulerRegistrar).
struct GKT_PreviewRulerMaker {
    std::function<std::unique_ptr<CEntity>()> make;
    // The vertical ruler's width and the horizontal one's height in pixels of the window.
    std::function<plat::Size(const CEntity& ruler, const plat::Wnd& window)> pixel_size;
};

// A small drawing inside a dialog: takes over a placeholder control of the
// dialog and paints the entities of its own entity manager fitted to its
// client area, with a data tip under the mouse, an optional scale ruler and
// a copy to the clipboard. The dialog fills the manager.
class GKT_PreviewCtrl : public plat::ControlWnd {
public:
    // The factor by which a view fitted to the entities is zoomed out once more.
    static constexpr double kFitZoomOut = 10.0 / 9.0;

    GKT_PreviewCtrl();
    ~GKT_PreviewCtrl() override;

    // False without a dialog or when it has no control of that id; the
    // preview then paints nothing. context: units, formats and hooks (may be null).
    bool attach(plat::Dialog* dialog, GKT_Context* context, int control_id);
    // Once only; false when no ruler class is registered.
    bool add_scale_ruler();
    // The world rectangle to show; a coordinate left at the largest double
    // lets the view fit the entities.
    void set_view_rect(double x1, double y1, double x2, double y2);
    bool copy_to_clipboard();
    void paint(plat::Dc& dc);

    GKT_EntityManager& get_entity_manager() { return manager_; }
    GKT_ViewMapper& get_mapper() { return mapper_; }
    const plat::ToolTipCtrl& get_tooltip() const { return tooltip_; }
    CEntity* get_ruler() const { return ruler_; }

    void on_paint(plat::Dc& dc) override { paint(dc); }
    void on_size(plat::Size size) override;
    void on_mouse(const plat::MouseInput& input) override;
    bool PreTranslateMessage(plat::Message& message) override;

    static void set_ruler_maker(GKT_PreviewRulerMaker maker);

private:
    bool view_rect_set() const;

    GKT_EntityManager manager_;
    double view_[4];
    GKT_ViewMapper mapper_;
    plat::ToolTipCtrl tooltip_;
    plat::Dialog* dialog_ = nullptr;
    CEntity* ruler_ = nullptr;  // owned by the manager
};

// Registers the ruler class while the program starts.
struct GKT_PreviewRulerRegistrar {
    explicit GKT_PreviewRulerRegistrar(GKT_PreviewRulerMaker maker) { GKT_PreviewCtrl::set_ruler_maker(std::move(maker)); }
};
