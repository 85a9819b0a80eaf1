#pragma once

#include <cstddef>
#include <string_view>

#include "plat/gdi.h"
#include "plat/image.h"
#include "plat/types.h"

namespace plat {

namespace detail {
struct DrawTextLayout;
}  // namespace detail

// What the metafile Dcs share: the attribute state a new GDI device context
// starts with, its setters and getters, and text measured as the cairo Dc
// measures it. A setter that changes an attribute calls that attribute's
// record hook before the state takes the new value; a refused mode changes
// nothing and answers the mode in force.
class RecordingDc : public Dc {
public:
    using State = DcState;

    ~RecordingDc() override;
    RecordingDc(const RecordingDc&) = delete;
    RecordingDc& operator=(const RecordingDc&) = delete;

    Pen SelectObject(const Pen& pen) override;
    Brush SelectObject(const Brush& brush) override;
    Font SelectObject(const Font& font) override;
    Pen GetPen() const override;
    Brush GetBrush() const override;
    Font GetFont() const override;
    int SetROP2(int mode) override;
    int GetROP2() const override;
    Colour SetTextColor(Colour colour) override;
    Colour GetTextColor() const override;
    Colour SetBkColor(Colour colour) override;
    Colour GetBkColor() const override;
    int SetBkMode(int mode) override;
    int GetBkMode() const override;
    unsigned SetTextAlign(unsigned flags) override;
    unsigned GetTextAlign() const override;
    int SetPolyFillMode(int mode) override;
    int GetPolyFillMode() const override;
    Point GetCurrentPosition() const override;

    Size GetTextExtent(std::string_view text) const override;
    TextMetrics GetTextMetrics() const override;
    int GetClipBox(Rect& box) const override;
    bool IsPrinting() const override;
    bool IsMetafile() const override;

protected:
    RecordingDc();

    State& state() { return state_; }
    const State& state() const { return state_; }
    // Measures text in the selected font.
    CairoDc& measure() { return measure_; }
    const CairoDc& measure() const { return measure_; }

    // The records of the attributes, each called with the new value only
    // when a setter changes it (a hook may set the state itself); nothing is
    // recorded by default (the drawing calls then record what they need).
    virtual void record_text_colour(Colour colour) { (void)colour; }
    virtual void record_bk_colour(Colour colour) { (void)colour; }
    virtual void record_bk_mode(int mode) { (void)mode; }
    virtual void record_text_align(unsigned flags) { (void)flags; }
    virtual void record_rop(int mode) { (void)mode; }
    virtual void record_poly_fill_mode(int mode) { (void)mode; }

    // The clip box narrowed to the rectangle (an empty one keeps its corner),
    // answering the region kind as IntersectClipRect does.
    int narrow_clip(const Rect& rect);
    // Where DrawText puts the lines of text, measured in the selected font.
    void lay_out_text(std::string_view text, Rect& rect, unsigned format, detail::DrawTextLayout& layout) const;
    // The index of the saved state a RestoreDC level names among count saved
    // ones; -1 when it names none.
    static long saved_index(int level, std::size_t count);
    // The state as saved, its font measuring text again.
    void restore_state(const State& saved);

private:
    State state_;
    Image scratch_{1, 1};
    CairoDc measure_;
};

}  // namespace plat
