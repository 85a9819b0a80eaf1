#pragma once

#include <functional>
#include <string>
#include <vector>

#include "plat/gdi.h"
#include "plat/image.h"
#include "plat/types.h"
#include "plat/window.h"

class GKT_Doc;
class GKT_UndoListPopup;

// Each of red, green and blue: a + (b - a) * percent / 100, truncated toward zero.
plat::Colour BlendColor(plat::Colour a, plat::Colour b, int percent);

// The system colours the popup reads when it is made.
struct GKT_UndoListColours {
    plat::Colour window = plat::rgb(255, 255, 255);
    plat::Colour window_text = plat::rgb(0, 0, 0);
    plat::Colour highlight = plat::rgb(49, 106, 197);
    plat::Colour button_face = plat::rgb(236, 233, 216);
    plat::Colour button_shadow = plat::rgb(172, 168, 153);
    plat::Colour button_text = plat::rgb(0, 0, 0);
    plat::Colour button_highlight = plat::rgb(255, 255, 255);
    plat::Colour dark_shadow = plat::rgb(113, 111, 100);
    plat::Colour light = plat::rgb(241, 239, 226);
};

// What the popup needs of its surroundings.
struct GKT_UndoListEnvironment {
    // The owner window's context: the popup's font is made and measured for it.
    plat::Dc* owner_dc = nullptr;
    // The desktop's work area in screen coordinates.
    plat::Rect work_area{0, 0, 1920, 1080};
    int scroll_bar_width = 16;
    GKT_UndoListColours colours;
    bool xp_menu_style = false;
};

// The list inside the popup: the action names, a selected run from the top
// row down to the row under the mouse, and six rows at a time.
class GKT_UndoListBox : public plat::Wnd {
public:
    enum : int {
        SB_LINEUP = 0,
        SB_LINEDOWN = 1,
        SB_PAGEUP = 2,
        SB_PAGEDOWN = 3,
        SB_THUMBPOSITION = 4,
        SB_THUMBTRACK = 5,
        SB_TOP = 6,
        SB_BOTTOM = 7,
        SB_ENDSCROLL = 8,
    };
    static constexpr int visible_rows = 6;

    explicit GKT_UndoListBox(GKT_UndoListPopup& popup);
    ~GKT_UndoListBox() override;

    void set_names(const std::vector<std::string>& names) { names_ = names; }
    const std::vector<std::string>& names() const { return names_; }
    // Made at rect of the popup; takes the keyboard focus.
    void create(const plat::Rect& rect);

    bool has_scroll_bar() const { return scroll_bar_; }
    int top_index() const { return top_; }
    // The last row of the selected run; -1 before the list is made.
    int selected_index() const { return selected_; }
    int scroll_position() const { return position_; }
    // The largest position the scroll bar reaches.
    int max_position() const;
    // Where the list lies in the popup.
    const plat::Rect& rect() const { return rect_; }
    // Its own client area, less the scroll bar.
    plat::Rect client_area() const;

    // Moving selects down to the row under the mouse; releasing the left
    // button accepts.
    void on_mouse(const plat::MouseInput& input) override;
    // Enter accepts, Escape cancels; the paging keys scroll.
    void on_key(const plat::KeyInput& input) override;
    void on_vscroll(int code, int thumb_position = 0);
    // Losing the focus closes the popup.
    void on_kill_focus() override;
    void on_paint(plat::Dc& dc) override;
    // The list as it shows, drawn off-screen.
    plat::Image render() const;

private:
    GKT_UndoListPopup& popup_;
    std::vector<std::string> names_;
    plat::Rect rect_;
    int top_ = 0;
    int selected_ = -1;
    int position_ = 0;
    bool scroll_bar_ = false;
};

// The drop-down list of the Undo and Redo buttons: the names of the actions
// that can be undone (newest first) or redone (next first) and a footer
// saying how many a click takes. Made with new; it deletes itself when its
// window goes.
class GKT_UndoListPopup : public plat::Wnd {
public:
    // The choice, as the owner hears it: the popup, the button's command and
    // the selected index (that many steps and one more).
    using Notify = std::function<void(GKT_UndoListPopup& popup, unsigned command_id, int selected)>;

    GKT_UndoListPopup(const GKT_UndoListEnvironment& environment, Notify notify);
    ~GKT_UndoListPopup() override;
    GKT_UndoListPopup(const GKT_UndoListPopup&) = delete;
    GKT_UndoListPopup& operator=(const GKT_UndoListPopup&) = delete;

    void set_names(const std::vector<std::string>& names);
    // The owner's pointer to the popup, cleared when the popup goes.
    void set_owner_slot(GKT_UndoListPopup** slot) { owner_slot_ = slot; }
    // anchor and right_corner: the button's bottom-left and bottom-right
    // corners on the screen. command_id: 57643 Undo or 57644 Redo.
    bool create(plat::Point anchor, plat::Point right_corner, unsigned command_id, bool undo);

    bool is_undo() const { return undo_; }
    unsigned command_id() const { return command_id_; }
    bool is_created() const { return created_; }
    // On the screen.
    const plat::Rect& window_rect() const { return window_rect_; }
    plat::Rect list_screen_rect() const;
    int row_height() const { return row_height_; }
    int list_width() const { return list_width_; }
    int list_height() const { return list_height_; }
    int footer_width() const { return footer_width_; }
    int footer_height() const { return footer_height_; }
    const plat::Font& font() const { return font_; }
    const GKT_UndoListColours& colours() const { return colours_; }
    plat::Colour light_face() const { return light_face_; }
    plat::Colour light_highlight() const { return light_highlight_; }
    bool xp_menu_style() const { return xp_menu_style_; }
    GKT_UndoListBox& list() { return list_; }
    const GKT_UndoListBox& list() const { return list_; }

    // "Undo 3 Actions"; empty when nothing is selected.
    std::string footer_text() const;

    // A click on the footer or the border takes the focus from the list.
    void on_mouse(const plat::MouseInput& input) override;
    void on_paint(plat::Dc& dc) override;
    // The footer and frame as they show, drawn off-screen.
    plat::Image render() const;
    // The whole popup with its list, for hosts and tests.
    plat::Image render_all() const;

    void accept();
    void cancel();
    // The window goes: the owner's slot is cleared and the popup deleted.
    void destroy_window();

private:
    friend class GKT_UndoListBox;
    void repaint_footer();

    Notify notify_;
    GKT_UndoListEnvironment environment_;
    bool undo_ = true;
    unsigned command_id_ = 0;
    GKT_UndoListPopup** owner_slot_ = nullptr;
    std::vector<std::string> names_;
    plat::Font font_;
    int row_height_ = 0;
    int list_width_ = 0;
    int list_height_ = 0;
    int footer_width_ = 0;
    int footer_height_ = 0;
    plat::Rect window_rect_;
    GKT_UndoListColours colours_;
    plat::Colour light_face_ = 0;
    plat::Colour light_highlight_ = 0;
    bool xp_menu_style_ = false;
    bool created_ = false;
    GKT_UndoListBox list_;
};

// The owner's answer to a choice: the document undoes (command 57643) or
// redoes selected + 1 steps at once.
void ApplyUndoListChoice(GKT_Doc& document, unsigned command_id, int selected);
