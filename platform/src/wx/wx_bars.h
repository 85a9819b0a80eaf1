#pragma once

#include <wx/panel.h>
#include <wx/window.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "plat/frame_host.h"

class wxBitmap;

// The bars of a frame: toolbars, the status bar and dialog bars. Toolbars and
// the status bar are painted by our own code, so that their geometry (button
// and pane rectangles) is exact and owner-drawn panes paint through a CairoDc;
// a dialog bar holds native controls. What the user does goes to the frame's
// listener, read through the pointer the frame host keeps.
namespace plat::wx {

// How a bar shows a command's prompt while the mouse is over it (empty: done).
using PromptShower = std::function<void(unsigned command, bool shown)>;

class ToolbarWindow : public wxWindow {
public:
    ToolbarWindow(wxWindow* parent, const ToolbarSpec& spec, int index, FrameListener* const* listener,
                  PromptShower prompt);

    const ToolbarSpec& spec() const { return spec_; }
    // In the toolbar's client coordinates; empty when the command is not on it.
    Rect button_rect(unsigned command) const;
    void set_dropdown(unsigned command);
    void set_state(unsigned command, bool enabled, int check);
    bool button_enabled(unsigned command) const;
    int button_check(unsigned command) const;
    // The image cell of a command; an invalid bitmap when it has none.
    wxBitmap image_of(unsigned command) const;
    wxSize bar_size() const;

private:
    struct Button {
        unsigned command = 0;  // 0: separator
        int image = -1;
        bool enabled = true;
        int check = 0;
        bool dropdown = false;
        Rect rect;
    };

    void layout();
    int button_at(wxPoint p) const;
    bool on_arrow(int button, wxPoint p) const;
    void on_paint(wxPaintEvent& event);
    void on_mouse(wxMouseEvent& event);
    void set_hot(int button);

    ToolbarSpec spec_;
    int index_;
    FrameListener* const* listener_;
    PromptShower prompt_;
    std::vector<Button> buttons_;
    std::vector<wxBitmap> images_;
    std::vector<wxBitmap> disabled_images_;
    int hot_ = -1;
    int pressed_ = -1;
};

class StatusBarWindow : public wxWindow {
public:
    StatusBarWindow(wxWindow* parent, FrameListener* const* listener);

    void set_panes(const std::vector<StatusPane>& panes);
    int pane_count() const { return static_cast<int>(panes_.size()); }
    void set_pane(int pane, const StatusPane& info);
    void set_pane_text(int pane, const std::string& text);
    const std::string& pane_text(int pane) const;
    // In the bar's client coordinates; empty for a pane that does not exist.
    Rect pane_rect(int pane) const;
    void redraw_pane(int pane);
    int bar_height() const;

private:
    void layout();
    void on_paint(wxPaintEvent& event);
    void on_mouse(wxMouseEvent& event);

    FrameListener* const* listener_;
    std::vector<StatusPane> panes_;
    std::vector<Rect> rects_;
};

// Gives the image of a command on a toolbar strip (by toolbar resource id).
using ButtonImageSource = std::function<wxBitmap(int toolbar_id, int command)>;
// Where a window's client area lies on the screen, as its frame keeps it
// (see WxFrameHost::screen_origin_of).
using ScreenOrigin = std::function<wxPoint(const wxWindow* window)>;

class DialogBarPanel : public wxPanel, public DialogBarView {
public:
    DialogBarPanel(wxWindow* parent, unsigned bar_id, const std::vector<BarControl>& controls,
                   FrameListener* const* listener, ButtonImageSource images, ScreenOrigin origin);

    unsigned bar_id() const { return bar_id_; }

    bool control_exists(int id) const override;
    std::string get_control_text(int id) const override;
    void set_control_text(int id, const std::string& text) override;
    bool control_has_focus(int id) const override;
    void focus_control(int id) override;
    void make_image_button(int id) override;
    void set_button_image(int id, int toolbar_id, int command) override;
    void set_button_picture(int id, const Image& image) override;
    void set_text_style(int id, const BarTextStyle& style) override;
    Rect get_bar_rect() const override;
    Rect get_control_rect(int id) const override;
    void move_control(int id, const Rect& rect) override;
    void repaint_bar() override;

private:
    struct Control {
        BarControl spec;
        wxWindow* window = nullptr;
        bool moved = false;
        bool image = false;
    };

    const Control* find(int id) const;
    Control* find(int id);
    void show_bitmap(Control* c, const wxBitmap& bitmap);
    // The narrowest the control may be made: a button's own size.
    int min_width(const Control& c) const;
    void layout();
    void command(unsigned id);

    unsigned bar_id_;
    FrameListener* const* listener_;
    ButtonImageSource images_;
    ScreenOrigin origin_;
    std::vector<Control> controls_;
    int height_ = 0;
};

}  // namespace plat::wx
