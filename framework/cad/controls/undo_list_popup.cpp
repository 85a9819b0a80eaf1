/*
 * Shows a drop-down list of undo or redo steps, in which choosing a row means taking that step and
 * every one above it. The names must be set before create, which measures them to size the window,
 * the list and the footer. Mouse, key and scroll input moves the list's selection, and each change
 * repaints the footer with the new count. Accepting hands the selected index to the owner's
 * callback, while cancelling, a click on the frame or a loss of focus destroys the popup.
 * Destroying deletes the object, so a popup must be allocated with new and not touched after any
 * call that may end it.
 */
#include "framework/cad/controls/undo_list_popup.h"

#include <algorithm>

#include "framework/cad/document/cad_doc.h"
#include "plat/text.h"

namespace {

// Moves from a towards b by the given percentage: 0 gives a, 100 gives b. From 0 to 255 at 70
// percent, 17850 / 100 gives 178, the fraction being dropped.
int blend_byte(int a, int b, int percent) { return (a + (b - a) * percent / 100) & 0xFF; }

// The right and bottom edges are exclusive, so all four one-pixel lines lie inside the rectangle.
void frame_rect(plat::Dc& dc, const plat::Rect& r, plat::Colour colour) {
    if (r.is_empty()) return;
    dc.FillSolidRect({r.left, r.top, r.right, r.top + 1}, colour);
    dc.FillSolidRect({r.left, r.bottom - 1, r.right, r.bottom}, colour);
    dc.FillSolidRect({r.left, r.top, r.left + 1, r.bottom}, colour);
    dc.FillSolidRect({r.right - 1, r.top, r.right, r.bottom}, colour);
}

// Draw3dRect: the top and left edges in one colour, the bottom and right in another.
void draw_3d_rect(plat::Dc& dc, const plat::Rect& r, plat::Colour top_left, plat::Colour bottom_right) {
    // The first two lines stop one pixel short, which leaves the top-right and bottom-left corners
    // to the second colour.
    dc.FillSolidRect({r.left, r.top, r.right - 1, r.top + 1}, top_left);
    dc.FillSolidRect({r.left, r.top, r.left + 1, r.bottom - 1}, top_left);
    dc.FillSolidRect({r.right - 1, r.top, r.right, r.bottom}, bottom_right);
    dc.FillSolidRect({r.left, r.bottom - 1, r.right, r.bottom}, bottom_right);
}

}  // namespace

plat::Colour BlendColor(plat::Colour a, plat::Colour b, int percent) {
    return plat::rgb(unsigned(blend_byte(int(plat::red_of(a)), int(plat::red_of(b)), percent)),
                     unsigned(blend_byte(int(plat::green_of(a)), int(plat::green_of(b)), percent)),
                     unsigned(blend_byte(int(plat::blue_of(a)), int(plat::blue_of(b)), percent)));
}

// The popup is still being constructed when it creates this member, so the reference may only be
// stored here, not used.
GKT_UndoListBox::GKT_UndoListBox(GKT_UndoListPopup& popup) : popup_(popup) {}

GKT_UndoListBox::~GKT_UndoListBox() = default;

void GKT_UndoListBox::create(const plat::Rect& rect) {
    rect_ = rect;
    scroll_bar_ = names_.size() > std::size_t(visible_rows);
    position_ = 0;
    top_ = 0;
    selected_ = 0;
}

// The highest first row that still fills the list. With 25 names and, say, 10 visible rows it is
// 24 - 10 + 1 = 15, showing rows 15 to 24; when all names fit it is 0.
int GKT_UndoListBox::max_position() const {
    const int maximum = int(names_.size()) - 1;
    return std::max(0, maximum - visible_rows + 1);
}

plat::Rect GKT_UndoListBox::client_area() const {
    const int bar = scroll_bar_ ? popup_.environment_.scroll_bar_width : 0;
    return {0, 0, std::max(0, rect_.width() - bar), rect_.height()};
}

// Releasing the button accepts the current selection wherever the pointer is. Moving only changes
// the selection, and a point below the last name leaves it as it was.
void GKT_UndoListBox::on_mouse(const plat::MouseInput& input) {
    if (input.kind == plat::MouseInput::Kind::left_up) {
        popup_.accept();
        // Accepting may have deleted the popup and this list with it, so nothing may follow.
        return;
    }
    // A negative y has to be refused here, because the division rounds towards zero and would take
    // -5 for the top row. The height test guards that division before create has run.
    if (input.kind != plat::MouseInput::Kind::move || input.point.y < 0 || popup_.row_height_ <= 0) return;
    // With rows 17 high and row 5 at the top, y = 40 gives 40 / 17 + 5 = 7, an index into all the
    // names.
    const int row = input.point.y / popup_.row_height_ + top_;
    if (row >= int(names_.size()) || row == selected_) return;
    selected_ = row;
    Invalidate(false);
    popup_.repaint_footer();
}

void GKT_UndoListBox::on_key(const plat::KeyInput& input) {
    if (!input.down) return;
    switch (input.vk) {
        // Return and Escape can delete this object, so both cases leave at once. The other keys
        // scroll, and the selection follows the scrolling.
        case plat::VK_RETURN: popup_.accept(); return;
        case plat::VK_ESCAPE: popup_.cancel(); return;
        case plat::VK_PRIOR: on_vscroll(SB_PAGEUP); return;
        case plat::VK_NEXT: on_vscroll(SB_PAGEDOWN); return;
        case plat::VK_END: on_vscroll(SB_BOTTOM); return;
        case plat::VK_HOME: on_vscroll(SB_TOP); return;
        case plat::VK_UP: on_vscroll(SB_LINEUP); return;
        case plat::VK_DOWN: on_vscroll(SB_LINEDOWN); return;
        default: return;
    }
}

// Each code becomes a signed number of rows, cut so that the position stays between 0 and max_pos.
// With 25 names and 10 visible rows, page down from 0 moves 10, and the next one only 5, to 15.
void GKT_UndoListBox::on_vscroll(int code, int thumb_position) {
    const int max_pos = max_position();
    int move = 0;
    switch (code) {
        case SB_LINEUP: move = -std::min(1, position_); break;
        case SB_LINEDOWN: move = position_ < max_pos ? std::min(1, max_pos - position_) : 0; break;
        case SB_PAGEUP: move = -std::min(visible_rows, position_); break;
        case SB_PAGEDOWN: move = position_ < max_pos ? std::min(visible_rows, max_pos - position_) : 0; break;
        case SB_TOP: move = -position_; break;
        case SB_BOTTOM: move = max_pos - position_; break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: move = std::clamp(thumb_position, 0, max_pos) - position_; break;
        default: break;
    }
    // At either end, or when all names fit, nothing moves and the selection stays where it was.
    if (move == 0) return;
    position_ += move;
    top_ = position_;
    // Scrolling up selects the first visible row, scrolling down the last. That last row exists,
    // because a downward move is possible only when there are more names than visible rows.
    selected_ = move < 0 ? top_ : top_ + visible_rows - 1;
    Invalidate(false);
    popup_.repaint_footer();
}

// Deletes the popup, and this list box as its member, so a caller must return without touching
// either.
void GKT_UndoListBox::on_kill_focus() { popup_.destroy_window(); }

plat::Image GKT_UndoListBox::render() const {
    const plat::Rect client = client_area();
    plat::Image image(std::max(1, client.width()), std::max(1, client.height()));
    const int dpi = popup_.environment_.owner_dc ? popup_.environment_.owner_dc->GetDeviceCaps(plat::LOGPIXELSY) : 96;
    plat::CairoDc dc(image, dpi);
    const GKT_UndoListColours& c = popup_.colours_;
    const bool xp = popup_.xp_menu_style_;
    const int rh = popup_.row_height_;
    dc.FillSolidRect(client, c.window);
    if (selected_ >= top_) {
        // One band covers the rows from the top of the view down to the selected one, since all of
        // them will be undone together. With rows 17 high, top row 5 and selection 7, it ends at
        // 17 * 3 - 1 = 50.
        const plat::Rect band{client.left, client.top, client.right, client.top + rh * (selected_ - top_ + 1) - 1};
        if (xp) {
            dc.FillSolidRect(band, popup_.light_highlight_);
            frame_rect(dc, band, c.highlight);
        } else {
            dc.FillSolidRect(band, c.highlight);
        }
    }
    dc.SetBkMode(plat::TRANSPARENT);
    dc.SelectObject(popup_.font_);
    const int last = std::min(int(names_.size()), top_ + visible_rows);
    for (int row = top_; row < last; ++row) {
        const bool in_band = row <= selected_;
        // The XP style's band is pale, so its rows keep the normal text colour; the solid
        // highlight needs the window colour to stay readable.
        dc.SetTextColor(!in_band || xp ? c.window_text : c.window);
        plat::Rect r{client.left + 2, (row - top_) * rh + 1, client.right - 2, (row - top_ + 1) * rh - 1};
        dc.DrawText(names_[std::size_t(row)], r, plat::DT_SINGLELINE | plat::DT_LEFT);
    }
    return image;
}

void GKT_UndoListBox::on_paint(plat::Dc& dc) {
    const plat::Image image = render();
    dc.BitBlt(0, 0, image.width(), image.height(), image, 0, 0);
}

GKT_UndoListPopup::GKT_UndoListPopup(const GKT_UndoListEnvironment& environment, Notify notify)
    : notify_(std::move(notify)), environment_(environment), list_(*this) {
    colours_ = environment.colours;
    light_face_ = BlendColor(colours_.button_face, colours_.window, 70);
    // The percentage counts towards the window colour, so 90 leaves only a light tint of the
    // highlight.
    light_highlight_ = BlendColor(colours_.highlight, colours_.window, 90);
    xp_menu_style_ = environment.xp_menu_style;
}

GKT_UndoListPopup::~GKT_UndoListPopup() = default;

// The popup's copy serves to measure the widths in create, the list's copy to draw and count the
// rows.
void GKT_UndoListPopup::set_names(const std::vector<std::string>& names) {
    names_ = names;
    list_.set_names(names);
}

bool GKT_UndoListPopup::create(plat::Point anchor, plat::Point right_corner, unsigned command_id, bool undo) {
    undo_ = undo;
    command_id_ = command_id;
    plat::Dc* dc = environment_.owner_dc;
    // Every size below comes from measured text, so without a device context no popup can be laid
    // out.
    if (!dc) return false;
    font_ = plat::point_font(80, "MS Sans Serif", *dc);
    // The context belongs to the owner, so its former font is put back once the measuring is done.
    const plat::Font old = dc->SelectObject(font_);
    // The sample text sets the row height and the least width, so short names do not make a narrow
    // popup. A text height of 13 gives rows of 17.
    const plat::Size sample = dc->GetTextExtent("Some Undo Action");
    row_height_ = sample.cy + 4;
    int widest = sample.cx + 4;
    for (const std::string& name : names_) widest = std::max(widest, dc->GetTextExtent(name).cx + 4);
    list_width_ = widest + environment_.scroll_bar_width + 6;
    list_height_ = GKT_UndoListBox::visible_rows * row_height_;
    footer_width_ = list_width_;
    footer_height_ = dc->GetTextExtent("Undo ## Actions").cy + 6;
    dc->SelectObject(old);

    // The extra 6 are margins of 3 on both sides of the list; the extra 9 are 3 above the list, 3
    // between it and the footer, and 3 below.
    const int width = list_width_ + 6, height = list_height_ + footer_height_ + 9;
    window_rect_ = {anchor.x, anchor.y, anchor.x + width, anchor.y + height};
    // Near the right edge of the desktop the popup ends under the button's right edge.
    if (window_rect_.right >= environment_.work_area.right) {
        // With a width of 148, an anchor at 1800 would end at 1948, past a desktop edge of 1920; a
        // right corner at 1824 puts the left side at 1676 instead. The top works out to
        // right_corner.y.
        const int left = right_corner.x - width, top = anchor.y + (right_corner.y - anchor.y);
        window_rect_ = {left, top, left + width, top + height};
    }
    created_ = true;
    list_.create({3, 3, 3 + list_width_, 3 + list_height_ - 1});
    return true;
}

plat::Rect GKT_UndoListPopup::list_screen_rect() const {
    const plat::Rect& r = list_.rect();
    return {window_rect_.left + r.left, window_rect_.top + r.top, window_rect_.left + r.right,
            window_rect_.top + r.bottom};
}

// The index counts from 0, so 0 gives "Undo 1 Action" and 4 gives "Undo 5 Actions"; -1 gives no
// text.
std::string GKT_UndoListPopup::footer_text() const {
    const int selected = list_.selected_index();
    if (selected == -1) return {};
    return std::string(undo_ ? "Undo" : "Redo") + plat::format_c(" %d Action%s", selected + 1, selected > 0 ? "s" : "");
}

void GKT_UndoListPopup::on_mouse(const plat::MouseInput& input) {
    // The click takes the focus to the popup, which the list loses.
    if (input.kind == plat::MouseInput::Kind::left_down) list_.on_kill_focus();
}

// Draws only the frame and the footer. The list paints itself, and render_all puts the two
// together in one picture.
plat::Image GKT_UndoListPopup::render() const {
    const int width = std::max(1, window_rect_.width()), height = std::max(1, window_rect_.height());
    plat::Image image(width, height);
    const int dpi = environment_.owner_dc ? environment_.owner_dc->GetDeviceCaps(plat::LOGPIXELSY) : 96;
    plat::CairoDc dc(image, dpi);
    const plat::Rect client{0, 0, width, height};
    // In the XP style both edge colours are the same, which gives a flat border instead of a
    // raised one.
    draw_3d_rect(dc, client, xp_menu_style_ ? colours_.button_shadow : colours_.button_highlight, colours_.button_shadow);
    dc.FillSolidRect({1, 1, width - 1, height - 1}, xp_menu_style_ ? light_face_ : colours_.button_face);
    const std::string text = footer_text();
    if (!text.empty()) {
        plat::Rect r{3, list_height_ + 6, footer_width_ + 2, list_height_ + 6 + footer_height_ - 1};
        dc.SetTextColor(colours_.button_text);
        dc.SetBkMode(plat::TRANSPARENT);
        dc.SelectObject(font_);
        dc.DrawText(text, r, plat::DT_CENTER | plat::DT_VCENTER | plat::DT_SINGLELINE);
    }
    return image;
}

plat::Image GKT_UndoListPopup::render_all() const {
    plat::Image image = render();
    image.blit(list_.rect().left, list_.rect().top, list_.render());
    return image;
}

void GKT_UndoListPopup::on_paint(plat::Dc& dc) {
    const plat::Image image = render();
    dc.BitBlt(0, 0, image.width(), image.height(), image, 0, 0);
}

void GKT_UndoListPopup::repaint_footer() {
    // Starts in the gap under the list, so a change of selection does not repaint the list a
    // second time.
    const plat::Rect footer{0, list_height_ + 3, window_rect_.width(), window_rect_.height()};
    InvalidateRect(footer, false);
}

void GKT_UndoListPopup::accept() {
    // The owner may take the focus while it answers, which ends the popup:
    // nothing of it is touched afterwards.
    if (notify_) notify_(*this, command_id_, list_.selected_index());
}

void GKT_UndoListPopup::cancel() { list_.on_kill_focus(); }

void GKT_UndoListPopup::destroy_window() {
    // The owner's pointer is cleared only while it still refers to this popup, so one that already
    // points to a newer popup is left alone. This has to happen before the delete.
    if (owner_slot_ && *owner_slot_ == this) *owner_slot_ = nullptr;
    delete this;
}

// Turns the zero-based row into a number of steps: row 0 is one step, row 4 is five. Any command
// other than GKT_CMD_EDIT_UNDO counts as redo.
void ApplyUndoListChoice(GKT_Doc& document, unsigned command_id, int selected) {
    document.undo_redo(selected + 1, command_id == GKT_CMD_EDIT_UNDO);
}
