#pragma once

#include <array>
#include <string>
#include <vector>

#include "framework/core/progress.h"
#include "plat/types.h"
#include "plat/window.h"

namespace plat {
class Dc;
class FrameWnd;
class FrameHost;
}  // namespace plat
class GKT_Doc;

// The main frame's status bar: the message pane, panes that show and switch
// the active drawing's aids (grid, snap, ortho, object snap) and data-tip
// mode, and the cursor's coordinates. A left click on a toggle pane switches
// the aid, a right click opens its settings; the toggle panes draw their own
// text, dark while the aid is on and grey while it is off. The panes live on
// the frame's host; this object keeps the bindings and draws.
//
// While the progress shows, the message pane draws a bar instead of its text.
// Long computations report their steps to it as their status sink.
class GKT_StatusBar : public CProgressBar, public CStatusSink {
public:
    // The class library's status-bar id.
    static constexpr unsigned kId = 59393;
    // The owner-drawn panes' caches cover panes 0 to 7.
    static constexpr int kCachedPanes = 8;

    GKT_StatusBar();
    ~GKT_StatusBar() override;
    GKT_StatusBar(const GKT_StatusBar&) = delete;
    GKT_StatusBar& operator=(const GKT_StatusBar&) = delete;

    // Makes the bar on the frame's host with these indicators (0: the message
    // pane); false when the frame has no host or an indicator has no text.
    bool create(plat::FrameWnd& frame, const std::vector<unsigned>& indicators);
    bool exists() const { return frame_ != nullptr; }
    // Forgets the frame (it goes away).
    void destroy() { frame_ = nullptr; }

    // Bind a pane by its indicator id; the pane's index, -1 when the id is not one.
    int set_grid_pane(unsigned id) { return grid_pane_ = index_of(id); }
    int set_snap_pane(unsigned id) { return snap_pane_ = index_of(id); }
    int set_ortho_pane(unsigned id) { return ortho_pane_ = index_of(id); }
    int set_osnap_pane(unsigned id) { return osnap_pane_ = index_of(id); }
    int set_data_tip_pane(unsigned id) { return data_tip_pane_ = index_of(id); }
    int set_coordinates_pane(unsigned id) { return coordinates_pane_ = index_of(id); }
    int grid_pane() const { return grid_pane_; }
    int snap_pane() const { return snap_pane_; }
    int ortho_pane() const { return ortho_pane_; }
    int osnap_pane() const { return osnap_pane_; }
    int data_tip_pane() const { return data_tip_pane_; }
    int coordinates_pane() const { return coordinates_pane_; }

    // The toggle panes become owner-drawn (id and width kept); the
    // coordinates pane is emptied.
    void make_toggle_panes_owner_drawn();
    // Binds the framework's indicators 33041 to 33046 to their panes and makes
    // the toggle panes owner-drawn, as a product's frame does after creating
    // its status bar.
    void bind_framework_panes();

    // Redrawn at once; nothing when the coordinates pane is not bound.
    void set_coordinates_text(const std::string& text);
    void set_message_text(const std::string& text);
    // In screen coordinates; empty when the pane is not bound.
    plat::Rect coordinates_pane_rect() const;
    // The toggle panes draw themselves again (another drawing became active,
    // or the frame repaints).
    void redraw_toggle_panes() const;

    // Paints owner-drawn pane `pane` into rect of the dc.
    void DrawItem(int pane, plat::Dc& dc, const plat::Rect& rect);
    // What the host reports of the mouse on a pane (point in bar coordinates).
    void on_pane_mouse(int pane, const plat::MouseInput& mouse);
    void OnLButtonDown(plat::Point point);
    void OnLButtonDblClk(plat::Point point);
    void OnRButtonDown(plat::Point point);

    // The text an owner-drawn pane shows before it is put in capitals, and
    // whether its aid is on; the document is the active one.
    std::string pane_text(int pane, GKT_Doc& document) const;
    bool pane_state(int pane, GKT_Doc& document) const;

    // The progress control of long reads, drawn over the message pane.
    void set_range(int lower, int upper) override;
    void set_step(int step) override;
    void set_position(int position) override;
    void show() override;
    bool is_visible() const override { return progress_visible_; }
    // The message pane shows its text again.
    void hide_progress();

    // A computation's steps in the message pane, and the busy cursor.
    void set_status_text(const std::string& text) override { set_message_text(text); }
    void begin_busy() override;
    void end_busy() override;
    int progress_position() const { return position_; }
    // The fraction of the range that is done, 0 to 1.
    double progress_fraction() const;

private:
    int index_of(unsigned id) const;
    plat::FrameHost* host() const;
    void pane_click(plat::Point point);
    bool hits(int pane, plat::Point point) const;
    void redraw(int pane) const;
    void draw_progress(plat::Dc& dc, const plat::Rect& rect) const;
    // The active view's CAD document; null without one.
    GKT_Doc* active_document() const;

    plat::FrameWnd* frame_ = nullptr;
    int ortho_pane_ = -1;
    int osnap_pane_ = -1;
    int grid_pane_ = -1;
    int snap_pane_ = -1;
    int data_tip_pane_ = -1;
    int coordinates_pane_ = -1;
    std::array<std::string, kCachedPanes> last_texts_{};
    std::array<bool, kCachedPanes> last_states_{};

    bool progress_visible_ = false;
    int lower_ = 0;
    int upper_ = 100;
    int step_ = 1;
    int position_ = 0;
    unsigned message_style_ = 0;
};

// Whether the application's first document template has an open document.
bool HasOpenModelDocument(const plat::FrameWnd& frame);
