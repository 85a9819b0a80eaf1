#pragma once

#include <wx/timer.h>
#include <wx/window.h>

#include <functional>

// Dialog controls that the toolkit's own widgets cannot show at a dialog
// template's sizes.
namespace plat::wx {

// An up-down control: two arrow buttons, one above the other, painted with
// the theme's button look. GTK's spin button needs more room than a
// template's 10 by 12 units, and is drawn cut off there. A press steps at
// once and again while held (after a pause, as a key repeats, and only while
// the mouse stays on the arrow); the up and down keys step when it has the
// focus. step(+1) is the upper arrow, step(-1) the lower; it may destroy
// the control.
class SpinArrows : public wxWindow {
public:
    SpinArrows(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, bool tab_stop,
               std::function<void(int)> step);
    bool AcceptsFocus() const override { return tab_stop_; }

private:
    // The pause before a held arrow repeats, and the time between repeats.
    static constexpr int kFirstRepeatMs = 400;
    static constexpr int kRepeatMs = 60;

    // The upper (+1) or lower (-1) arrow's rectangle.
    wxRect arrow_rect(int direction) const;
    void on_paint(wxPaintEvent&);
    void on_press(wxMouseEvent& e);
    void on_motion(wxMouseEvent& e);
    void on_release(wxMouseEvent& e);
    void on_key(wxKeyEvent& e);
    void on_timer(wxTimerEvent&);
    int arrow_at(const wxPoint& p) const;
    // Ends a hold: the timer stops and the mouse goes.
    void let_go();
    // Steps; false when the step took the control away.
    bool step(int direction);

    bool tab_stop_;
    std::function<void(int)> step_;
    wxTimer repeat_;
    // The arrow held down and the arrow under the mouse: +1, -1 or 0.
    int held_ = 0;
    int hovered_ = 0;
};

// Lets the text of a check box's or radio button's label give way with an
// ellipsis where the widget is narrower than the text in the toolkit's font,
// so that the widget fits the template's rectangle. Does nothing to others.
void let_label_shrink(wxWindow* button);

}  // namespace plat::wx
