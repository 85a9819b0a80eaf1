/*
 * Draws and measures the rows of a combo box, with optional images, greyed items and separator
 * lines, and can ignore the wheel when the cursor is away from the box. The row height and colours
 * are cached: PreSubclassWindow refreshes both, SetFont only the height, and DrawItem merely reads
 * them. Disabled and separator marks live in two vectors indexed by item, apart from the texts, so
 * OnDeleteItem has to keep them in step.
 */
#include "framework/cad/controls/flat_combo_box.h"

#include <algorithm>

#include "framework/entities/view_mapper.h"
#include "plat/gdi.h"
#include "plat/image.h"

CFlatComboBoxEx::CFlatComboBoxEx() { ReadColours(); }

CFlatComboBoxEx::~CFlatComboBoxEx() = default;

void CFlatComboBoxEx::ReadColours() {
    window_ = plat::GetSysColor(plat::COLOR_WINDOW);
    window_text_ = plat::GetSysColor(plat::COLOR_WINDOWTEXT);
    highlight_ = plat::GetSysColor(plat::COLOR_HIGHLIGHT);
    grey_text_ = plat::GetSysColor(plat::COLOR_GRAYTEXT);
    button_face_ = plat::GetSysColor(plat::COLOR_BTNFACE);
    // Blends two colours read above, so it has to come after them.
    pale_highlight_ = GKT_ViewMapper::BlendColours(highlight_, window_, 90);
}

void CFlatComboBoxEx::PreSubclassWindow() {
    MeasureFont();
    ReadColours();
}

void CFlatComboBoxEx::MeasureFont() {
    // The font's text height, at least 16, and room around it.
    plat::Image scratch(1, 1);
    plat::CairoDc dc(scratch);
    dc.SelectObject(GetFont());
    // A text height of 13 is raised to 16 and gives rows of 19; a height of 20 gives 23.
    item_height_ = std::max(16, dc.GetTextExtent("Ay").cy) + 3;
}

void CFlatComboBoxEx::SetFont(const plat::Font& font) {
    font_ = font;
    MeasureFont();
    if (item()) item()->Invalidate();
}

void CFlatComboBoxEx::SetImageList(plat::ImageList* list, bool transparent) {
    // The list passed here stays the caller's and must outlive its use by the box. Any list owned
    // from before is destroyed.
    owned_images_.reset();
    images_ = list;
    transparent_ = transparent;
    if (item()) item()->Invalidate();
}

void CFlatComboBoxEx::SetOwnedImageList(std::unique_ptr<plat::ImageList> list, bool transparent) {
    // SetImageList must run first because it resets owned_images_. Taking ownership before it
    // would destroy the new list and leave images_ dangling.
    SetImageList(list.get(), transparent);
    owned_images_ = std::move(list);
}

void CFlatComboBoxEx::SetMark(std::vector<std::uint8_t>& marks, int index, bool on) {
    if (index < 0) return;
    // The vector grows only when a mark is set: marking item 5 in a vector of 2 extends it to 6,
    // with zeros between. Clearing past the end needs nothing, since Mark answers false there.
    if (std::size_t(index) >= marks.size()) {
        if (!on) return;
        marks.resize(std::size_t(index) + 1, 0);
    }
    marks[std::size_t(index)] = on ? 1 : 0;
}

bool CFlatComboBoxEx::Mark(const std::vector<std::uint8_t>& marks, int index) {
    return index >= 0 && std::size_t(index) < marks.size() && marks[std::size_t(index)] != 0;
}

void CFlatComboBoxEx::SetItemDisabled(int index, bool disabled) { SetMark(disabled_, index, disabled); }
bool CFlatComboBoxEx::IsItemDisabled(int index) const { return Mark(disabled_, index); }
void CFlatComboBoxEx::SetItemSeparator(int index, bool separator) { SetMark(separators_, index, separator); }
bool CFlatComboBoxEx::IsItemSeparator(int index) const { return Mark(separators_, index); }

void CFlatComboBoxEx::MeasureItem(plat::MeasureItemStruct& measure) { measure.item_height = item_height_; }

void CFlatComboBoxEx::OnDeleteItem(int index) {
    // The marks of later items move up with them.
    for (std::vector<std::uint8_t>* marks : {&disabled_, &separators_})
        if (index >= 0 && std::size_t(index) < marks->size()) marks->erase(marks->begin() + index);
}

void CFlatComboBoxEx::DrawItem(plat::DrawItemStruct& draw) {
    if (!draw.dc) return;
    plat::Dc& dc = *draw.dc;
    const plat::Rect r = draw.item_rect;
    const bool in_field = (draw.item_state & plat::ODS_COMBOBOXEDIT) != 0;
    const bool box_disabled = !IsWindowEnabled() || (draw.item_state & plat::ODS_DISABLED) != 0;
    const bool selected = (draw.item_state & plat::ODS_SELECTED) != 0;
    const bool focused = (draw.item_state & plat::ODS_FOCUS) != 0;
    // A disabled box wins over selection, and the closed field keeps the window colour even when
    // selected.
    const plat::Colour background = box_disabled ? button_face_ : selected && !in_field ? pale_highlight_ : window_;
    dc.FillSolidRect(r, background);
    // An id outside the list, such as -1 for an empty field, gets only its background and any
    // frame.
    if (draw.item_id >= 0 && item() && draw.item_id < item()->GetCount()) {
        int text_left = kTextLeft;
        if (images_) {
            // Centres a 16-pixel image in the row.
            const int top = r.top + (r.height() - 16) / 2;
            if (transparent_) {
                images_->Draw(dc, draw.item_id, {r.left + kImageLeft, top});
            } else if (const plat::Image* image = images_->image(draw.item_id)) {
                dc.BitBlt(r.left + kImageLeft, top, image->width(), image->height(), *image, 0, 0);
            }
            // Applies even when this item has no image, so that all texts line up.
            text_left = kTextLeftWithImage;
        }
        dc.SetBkMode(plat::TRANSPARENT);
        dc.SetTextColor(box_disabled || IsItemDisabled(draw.item_id) ? grey_text_ : window_text_);
        dc.SelectObject(GetFont());
        plat::Rect text{r.left + text_left, r.top, r.right, r.bottom};
        dc.DrawText(item()->GetLBText(draw.item_id), text, plat::DT_LEFT | plat::DT_VCENTER | plat::DT_SINGLELINE);
        if (!in_field && IsItemSeparator(draw.item_id))
            dc.FillSolidRect({r.left, r.bottom - 1, r.right, r.bottom}, kSeparatorColour);
    }
    if (!(selected || focused)) return;
    if (in_field) {
        dc.SelectObject(plat::Pen{plat::PS_DOT, 1, window_text_});
        // The null brush limits Rectangle to its outline, so the text already drawn stays visible.
        dc.SelectObject(plat::stock_brush(plat::NULL_BRUSH));
        dc.Rectangle(r);
    } else {
        // A 1-pixel frame in the highlight colour.
        dc.FillSolidRect({r.left, r.top, r.right, r.top + 1}, highlight_);
        dc.FillSolidRect({r.left, r.bottom - 1, r.right, r.bottom}, highlight_);
        dc.FillSolidRect({r.left, r.top, r.left + 1, r.bottom}, highlight_);
        dc.FillSolidRect({r.right - 1, r.top, r.right, r.bottom}, highlight_);
    }
}

void CFlatComboBoxEx::on_wheel(const plat::WheelInput& wheel) {
    if (wheel_guard_) {
        // Near the box: its window enlarged by half an item on every side.
        plat::Rect near = GetWindowRect();
        // With rows of 19 the margin is 9 pixels. A wheel turn beyond it is dropped, so the
        // selection does not change.
        const int margin = item_height_ / 2;
        near = {near.left - margin, near.top - margin, near.right + margin, near.bottom + margin};
        if (!near.contains(GetCursorPos())) return;
    }
    DefaultWheel(wheel);
}
