/*
 * Runs the prompt line through a view that stands for the window: a control is read, written or
 * moved only after has_control has found it, so a bar without a view does nothing and reads as
 * empty. The view has to be set before bind_controls, because the mode button is set up there and
 * then. Typed text is taken by take_keyword for words and by parse_point for coordinates, and both
 * empty the edit only on success. The number reading itself is static and touches no control, and
 * layout_controls places the controls from right to left.
 */
#include "framework/cad/interaction/prompt_bar.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "framework/cad/interaction/event.h"
#include "plat/text.h"

GKT_PromptBarView::~GKT_PromptBarView() = default;

bool IsNumberChar(char c) { return c == '-' || c == '.' || (c >= '0' && c <= '9'); }

// A digit must follow the optional sign, so "1e" and "2e-" give 0. In "1E-3" at index 1, j stops
// at 3 and the result is 2: the letter and the sign, but not the digit.
std::size_t ExponentMarkAt(const std::string& text, std::size_t i) {
    if (i >= text.size() || (text[i] != 'e' && text[i] != 'E')) return 0;
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '-' || text[j] == '+')) ++j;
    return j < text.size() && text[j] >= '0' && text[j] <= '9' ? j - i : 0;
}

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// All-blank text moves begin up to end, so the second loop does not run and the result is empty.
std::string trimmed(const std::string& text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && is_blank(text[begin])) ++begin;
    while (end > begin && is_blank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

// A number whose characters hold no number at all ("-", ".") or that
// overflows to infinity is refused rather than read as zero or infinity.
bool to_number(const std::string& text, double& value) {
    const char* end = nullptr;
    value = plat::parse_double(text.c_str(), &end);
    // The pointer only has to have moved, so characters left over after a number do not refuse it.
    // The value is written even when the answer is false; callers therefore pass locals.
    return end != text.c_str() && std::isfinite(value);
}

}  // namespace

GKT_PromptBar::~GKT_PromptBar() = default;

// The null test has to come first, since the last operand calls through the view. An id of -1
// means not bound and is not passed on.
bool GKT_PromptBar::has_control(int id) const { return view_ != nullptr && id != -1 && view_->control_exists(id); }

void GKT_PromptBar::bind_controls(int edit_id, int prompt_id, int menu_id, int mode_button_id) {
    edit_id_ = edit_id;
    prompt_id_ = prompt_id;
    menu_id_ = menu_id;
    mode_button_id_ = mode_button_id;
    if (menu_id_ != -1 && has_control(mode_button_id_)) {
        view_->make_image_button(mode_button_id_);
        // The flag must be set before set_input_mode runs, which tests it. The stored mode is
        // applied again because a mode chosen before binding had no button to show its image on.
        mode_button_bound_ = true;
        set_input_mode(input_mode_);
    }
}

int GKT_PromptBar::mode_command(int mode) {
    switch (mode) {
    case GKT_INPUT_ABSOLUTE: return GKT_ID_PROMPT_MODE_ABSOLUTE;
    case GKT_INPUT_RELATIVE: return GKT_ID_PROMPT_MODE_RELATIVE;
    case GKT_INPUT_POLAR: return GKT_ID_PROMPT_MODE_POLAR;
    default: return 0;
    }
}

void GKT_PromptBar::set_input_mode(int mode) {
    // Stored before any check of the button, so parsing follows the new mode even where no button
    // exists.
    input_mode_ = mode;
    const int command = mode_command(mode);
    if (mode_button_bound_ && command != 0 && has_control(mode_button_id_)) {
        view_->set_button_image(mode_button_id_, GKT_IDB_PROMPT_MODE_IMAGES, command);
    }
}

void GKT_PromptBar::set_prompt(const std::string& text) {
    if (has_control(prompt_id_)) view_->set_control_text(prompt_id_, text);
}

std::string GKT_PromptBar::get_input_text() const {
    return has_control(edit_id_) ? view_->get_control_text(edit_id_) : std::string();
}

bool GKT_PromptBar::is_input_empty() const { return get_input_text().empty(); }

void GKT_PromptBar::clear_input() {
    if (has_control(edit_id_)) view_->set_control_text(edit_id_, std::string());
}

bool GKT_PromptBar::input_has_focus() const { return has_control(edit_id_) && view_->control_has_focus(edit_id_); }

void GKT_PromptBar::focus_input() {
    if (has_control(edit_id_)) view_->focus_control(edit_id_);
}

bool GKT_PromptBar::take_keyword(const std::string& keyword) {
    // Without this test a missing edit would read as empty text and match an empty keyword.
    if (!has_control(edit_id_)) return false;
    const std::string text = trimmed(get_input_text());
    // Only the typed side is lowered: a typed "U" matches the keyword "u", but a typed "u" does
    // not match the keyword "U".
    if (text != keyword && plat::lower_ascii(text) != keyword) return false;
    clear_input();
    return true;
}

bool GKT_PromptBar::parse_point(DPoint& point, const DPoint& reference) {
    if (!has_control(edit_id_)) return false;
    if (!parse_coordinates(get_input_text(), point, input_mode_, reference)) return false;
    clear_input();
    return true;
}

bool GKT_PromptBar::parse_coordinates(const std::string& text, DPoint& point, int mode, const DPoint& reference) {
    if (text.empty()) return false;
    std::string work = text;
    // The marks are blanked rather than removed so that they still separate the numbers: "5<30"
    // becomes "5 30". The angle mark is looked for second, so "@5<30" ends up polar.
    if (const std::size_t at = work.find('@'); at != std::string::npos) {
        work[at] = ' ';
        mode = GKT_INPUT_RELATIVE;
    }
    if (const std::size_t angle = work.find('<'); angle != std::string::npos) {
        work[angle] = ' ';
        mode = GKT_INPUT_POLAR;
    }
    work = trimmed(work);

    enum class Scan { before_first, in_first, between, in_second };
    Scan scan = Scan::before_first;
    std::string first;
    std::string second;
    for (std::size_t i = 0; i < work.size(); ++i) {
        const char c = work[i];
        switch (scan) {
        // Anything ahead of the first number is skipped, so "x=3,4" reads as (3, 4).
        case Scan::before_first:
            if (IsNumberChar(c)) {
                first += c;
                scan = Scan::in_first;
            }
            break;
        case Scan::in_first:
            // A minus sign after the first number's start begins the second
            // number, so "1-2" is (1, -2); an exponent's sign does not.
            if (const std::size_t mark = ExponentMarkAt(work, i)) {
                first += work.substr(i, mark);
                // One less than the mark's length, as the loop adds the last step. In "1e-3,2" i
                // goes from 1 to 2 and then to 3, so the minus branch does not see the exponent's
                // sign.
                i += mark - 1;
            } else if (c == '-') {
                second += c;
                scan = Scan::in_second;
            } else if (IsNumberChar(c)) {
                first += c;
            } else {
                scan = Scan::between;
            }
            break;
        case Scan::between:
            if (IsNumberChar(c)) {
                second += c;
                scan = Scan::in_second;
            }
            break;
        case Scan::in_second: second += c; break;
        }
    }
    // A single number such as "5" leaves the second string empty and is refused.
    if (first.empty() || second.empty()) return false;
    double a = 0.0;
    double b = 0.0;
    if (!to_number(first, a) || !to_number(second, b)) return false;

    // DBL_MAX in either coordinate marks an undefined reference, to which no offset can be added.
    // "5<30" is then the plain point (5, 30).
    if (reference.x == DBL_MAX || reference.y == DBL_MAX) mode = GKT_INPUT_ABSOLUTE;
    constexpr double kDegree = 0.017453292519943295;
    switch (mode) {
    case GKT_INPUT_RELATIVE: point = DPoint{reference.x + a, reference.y + b}; break;
    case GKT_INPUT_POLAR:
        // The angle is measured from the positive x axis towards positive y: from (10, 20), "5<90"
        // gives (10, 25) up to rounding.
        point = DPoint{reference.x + a * std::cos(b * kDegree), reference.y + a * std::sin(b * kDegree)};
        break;
    default: point = DPoint{a, b}; break;
    }
    return true;
}

void GKT_PromptBar::layout_controls(const plat::Rect& coordinates_pane) {
    if (!has_control(edit_id_) || !has_control(prompt_id_)) return;
    const plat::Rect bar = view_->get_bar_rect();
    plat::Rect edit = view_->get_control_rect(edit_id_);
    plat::Rect prompt = view_->get_control_rect(prompt_id_);
    // Taken at the first layout only. Later the edit may have been widened to the pane, and this
    // is the width it must be able to shrink back to.
    if (edit_width_ < 0) edit_width_ = edit.width();

    const int width = edit.width();
    edit.right = bar.right - 18;
    edit.left = edit.right - width;
    if (coordinates_pane.width() >= 1) {
        edit.right = coordinates_pane.right;
        // The pane's left edge is used unless that makes the edit too narrow. With a first width
        // of 150, a pane from 900 to 1000 gives a left edge of 850, and one from 800 to 1000 gives
        // 800.
        edit.left = std::min(coordinates_pane.left, edit.right - edit_width_);
    }

    const bool has_button = has_control(mode_button_id_);
    plat::Rect button;
    if (has_button) {
        button = view_->get_control_rect(mode_button_id_);
        const int button_width = button.width();
        button.right = edit.left - 4;
        button.left = button.right - button_width;
    }

    // The 30 pixels are the gap of 4, a button of 24 and a gap of 2. With the edit at 500 the
    // prompt ends at 470; a button 40 wide moves that to 454.
    prompt.right = edit.left - 30;
    // A mode button wider than the 24 pixels left for it (the toolkit's
    // minimum) pushes the prompt left rather than covering its end.
    if (has_button) prompt.right = std::min(prompt.right, button.left - 2);
    // The prompt takes all the room left of its button, so that long prompts
    // (the pan's, the mouse zoom's) show whole in any bar they fit in.
    prompt.left = std::min(bar.left + 4, prompt.right);

    view_->move_control(edit_id_, edit);
    view_->move_control(prompt_id_, prompt);
    if (has_button) view_->move_control(mode_button_id_, button);
    view_->repaint_bar();
}

void GKT_PromptBar::key_pressed(int code) {
    // The handler is tested because calling an empty std::function throws.
    if ((code == ENTER_KEY || code == ESCAPE_KEY) && key_handler_) key_handler_(code);
}
