/*
 * Keeps the drawing state of a device context that records instead of painting. Setters compare
 * the new value with state_ and call a record_ function only when it differs, so repeated settings
 * add nothing to the recording. Questions about text go to measure_, which must have the same font
 * selected as state_ at all times. Clip and saved-state helpers at the end serve the code that
 * does the recording.
 */
#include "plat/recording_dc.h"

#include <algorithm>
#include <utility>

#include "draw_text_layout.h"

namespace plat {

// Text is measured at 96 dpi, the metafiles' reference.
RecordingDc::RecordingDc() : measure_(scratch_, 96) { measure_.SelectObject(state_.font); }

RecordingDc::~RecordingDc() = default;

Pen RecordingDc::SelectObject(const Pen& pen) { return std::exchange(state_.pen, pen); }
Brush RecordingDc::SelectObject(const Brush& brush) { return std::exchange(state_.brush, brush); }
// The font is passed on to measure_ too, or text extents would still be those of the old font. As
// with pen and brush, nothing is recorded at this point.
Font RecordingDc::SelectObject(const Font& font) {
    measure_.SelectObject(font);
    return std::exchange(state_.font, font);
}
Pen RecordingDc::GetPen() const { return state_.pen; }
Brush RecordingDc::GetBrush() const { return state_.brush; }
Font RecordingDc::GetFont() const { return state_.font; }

// A mode other than these three is ignored, and the current one is returned. The record goes out
// before state_ changes, so record_rop still sees the old state. The other setters follow the same
// order.
int RecordingDc::SetROP2(int mode) {
    if (mode != R2_NOT && mode != R2_XORPEN && mode != R2_COPYPEN) return state_.rop;
    const auto old = state_.rop;
    if (mode != old) record_rop(mode);
    state_.rop = mode;
    return old;
}
int RecordingDc::GetROP2() const { return state_.rop; }

Colour RecordingDc::SetTextColor(Colour colour) {
    // Keeps only the three colour bytes, so two values that differ just in the top byte count as
    // equal and cause no record.
    colour &= 0xffffff;
    const auto old = state_.text;
    if (colour != old) record_text_colour(colour);
    state_.text = colour;
    return old;
}
Colour RecordingDc::GetTextColor() const { return state_.text; }

Colour RecordingDc::SetBkColor(Colour colour) {
    colour &= 0xffffff;
    const auto old = state_.bk;
    if (colour != old) record_bk_colour(colour);
    state_.bk = colour;
    return old;
}
Colour RecordingDc::GetBkColor() const { return state_.bk; }

int RecordingDc::SetBkMode(int mode) {
    if (mode != TRANSPARENT && mode != OPAQUE) return state_.bk_mode;
    const auto old = state_.bk_mode;
    if (mode != old) record_bk_mode(mode);
    state_.bk_mode = mode;
    return old;
}
int RecordingDc::GetBkMode() const { return state_.bk_mode; }

unsigned RecordingDc::SetTextAlign(unsigned flags) {
    const auto old = state_.align;
    if (flags != old) record_text_align(flags);
    state_.align = flags;
    return old;
}
unsigned RecordingDc::GetTextAlign() const { return state_.align; }

int RecordingDc::SetPolyFillMode(int mode) {
    if (mode != ALTERNATE && mode != WINDING) return state_.fill_mode;
    const auto old = state_.fill_mode;
    if (mode != old) record_poly_fill_mode(mode);
    state_.fill_mode = mode;
    return old;
}
int RecordingDc::GetPolyFillMode() const { return state_.fill_mode; }

Point RecordingDc::GetCurrentPosition() const { return state_.cp; }

Size RecordingDc::GetTextExtent(std::string_view text) const { return measure_.GetTextExtent(text); }
TextMetrics RecordingDc::GetTextMetrics() const { return measure_.GetTextMetrics(); }

int RecordingDc::GetClipBox(Rect& box) const {
    box = state_.clip;
    return box.is_empty() ? NULLREGION : SIMPLEREGION;
}

bool RecordingDc::IsPrinting() const { return false; }
bool RecordingDc::IsMetafile() const { return true; }

// The clip can only shrink here, as each side moves inwards or stays. To widen it again, an
// earlier state has to be restored.
int RecordingDc::narrow_clip(const Rect& rect) {
    Rect& clip = state_.clip;
    clip = {std::max(clip.left, rect.left), std::max(clip.top, rect.top), std::min(clip.right, rect.right),
            std::min(clip.bottom, rect.bottom)};
    // Rectangles that do not overlap leave right before left or bottom before top. Collapsing to
    // zero size avoids negative widths, and the clip stays empty under further narrowing.
    if (clip.is_empty()) clip = {clip.left, clip.top, clip.left, clip.top};
    return clip.is_empty() ? NULLREGION : SIMPLEREGION;
}

// The layout gets its line widths from measure_, so it follows the currently selected font.
// Nothing is recorded here.
void RecordingDc::lay_out_text(std::string_view text, Rect& rect, unsigned format,
                               detail::DrawTextLayout& layout) const {
    detail::layout_draw_text(
        text, rect, format, [&](std::string_view line) { return measure_.GetTextExtent(line).cx; },
        measure_.GetTextExtent("").cy, layout);
}

// A positive level counts from the oldest saved state and a negative one from the newest. With
// three saved, 1 gives index 0 and -1 gives index 2, while 0, 4 and -4 give -1 for no such state.
long RecordingDc::saved_index(int level, std::size_t count) {
    const long n = long(count);
    const long index = level < 0 ? n + level : long(level) - 1;
    return level == 0 || index < 0 || index >= n ? -1 : index;
}

// Selects the font into measure_ again, because assigning state_ alone would leave measuring on
// the font in use before.
void RecordingDc::restore_state(const State& saved) {
    state_ = saved;
    measure_.SelectObject(state_.font);
}

}  // namespace plat
