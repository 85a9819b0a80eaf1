#pragma once

#include <functional>
#include <string>
#include <utility>

#include "framework/cad/interaction/state_machine.h"
#include "framework/core/dpoint.h"
#include "plat/types.h"

// Input modes of typed coordinates.
enum : int {
    GKT_INPUT_ABSOLUTE = 0,
    GKT_INPUT_RELATIVE = 1,
    GKT_INPUT_POLAR = 2,
};

// The mode commands, whose images come from the framework's toolbar bitmap.
enum : int {
    GKT_ID_PROMPT_MODE_ABSOLUTE = 33026,
    GKT_ID_PROMPT_MODE_RELATIVE = 33027,
    GKT_ID_PROMPT_MODE_POLAR = 33028,
    GKT_IDB_PROMPT_MODE_IMAGES = 22007,
};

// The prompt line's controls, implemented by the window that hosts them. Ids
// are the bar's control ids; a control that does not exist answers empty.
// Rectangles are in screen coordinates.
class GKT_PromptBarView {
public:
    virtual ~GKT_PromptBarView();
    virtual bool control_exists(int id) const = 0;
    virtual std::string get_control_text(int id) const = 0;
    virtual void set_control_text(int id, const std::string& text) = 0;
    virtual bool control_has_focus(int id) const = 0;
    virtual void focus_control(int id) = 0;
    // Makes the control an image button.
    virtual void make_image_button(int id) = 0;
    // Shows on the image button the image of a command from a toolbar bitmap.
    virtual void set_button_image(int id, int toolbar_id, int command) = 0;
    virtual plat::Rect get_bar_rect() const = 0;
    virtual plat::Rect get_control_rect(int id) const = 0;
    virtual void move_control(int id, const plat::Rect& rect) = 0;
    virtual void repaint_bar() = 0;
};

// True for "-", "." and the digits.
bool IsNumberChar(char c);

// The exponent mark of a number at text[i] ("e" of "e3", "E-" of "E-1"): its
// length, 0 when no exponent starts there. The digits after it are number
// characters, so "1e3,2" reads as (1000, 2).
std::size_t ExponentMarkAt(const std::string& text, std::size_t i);

// The prompt line: the current state's prompt, the typed-text edit and the
// input mode of typed coordinates. The host window reports Enter and Escape
// in the edit through key_pressed, which hands the event code on.
class GKT_PromptBar : public GKT_PromptSink {
public:
    // Receives ENTER_KEY or ESCAPE_KEY; the frame sends it to the active view.
    using KeyHandler = std::function<void(int code)>;

    GKT_PromptBar() = default;
    ~GKT_PromptBar() override;
    GKT_PromptBar(const GKT_PromptBar&) = delete;
    GKT_PromptBar& operator=(const GKT_PromptBar&) = delete;

    // Not owned; null: the bar has no window, so it has no controls.
    void set_view(GKT_PromptBarView* view) { view_ = view; }
    GKT_PromptBarView* get_view() const { return view_; }
    void set_key_handler(KeyHandler handler) { key_handler_ = std::move(handler); }

    // The mode button is set up only when a menu id is given (not -1).
    void bind_controls(int edit_id, int prompt_id, int menu_id, int mode_button_id);
    int get_edit_id() const { return edit_id_; }
    int get_prompt_id() const { return prompt_id_; }
    int get_menu_id() const { return menu_id_; }
    int get_mode_button_id() const { return mode_button_id_; }

    // Modes outside 0 to 2 are stored but show no image and parse as absolute.
    void set_input_mode(int mode);
    int get_input_mode() const { return input_mode_; }
    // The command whose image shows the mode; 0 for a mode outside 0 to 2.
    static int mode_command(int mode);

    void set_prompt(const std::string& text) override;

    std::string get_input_text() const;
    bool is_input_empty() const;
    void clear_input();
    bool input_has_focus() const;
    void focus_input();

    // The trimmed text equals the keyword as typed or in lower case; the
    // edit is then emptied.
    bool take_keyword(const std::string& keyword);

    // Parses the edit's text in the bar's mode; on success the edit is emptied,
    // otherwise the text stays for the user to correct.
    bool parse_point(DPoint& point, const DPoint& reference);
    // "x,y"; "@dx,dy" relative and "dist<angle" polar (degrees) to the
    // reference; relative and polar fall back to absolute when the reference
    // is undefined. The point is left alone when the text does not parse.
    static bool parse_coordinates(const std::string& text, DPoint& point, int mode, const DPoint& reference);

    // Aligns the edit with the frame's coordinates pane (screen coordinates;
    // empty when the frame has none) and the prompt and button left of it.
    void layout_controls(const plat::Rect& coordinates_pane);

    // Enter (ENTER_KEY) or Escape (ESCAPE_KEY) in the edit.
    void key_pressed(int code);

private:
    bool has_control(int id) const;

    int input_mode_ = GKT_INPUT_ABSOLUTE;
    int edit_id_ = -1;
    int prompt_id_ = -1;
    int menu_id_ = -1;
    int mode_button_id_ = -1;
    int edit_width_ = -1;
    bool mode_button_bound_ = false;
    GKT_PromptBarView* view_ = nullptr;
    KeyHandler key_handler_;
};
