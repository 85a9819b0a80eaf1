#pragma once

#include "plat/gdi.h"
#include "plat/types.h"

// Puts back, when it goes, the pen, brush, font, text colour, background mode
// and text alignment that a drawing operation changed on the context, so that
// painters leave the caller's context as they found it.
class GKT_DcState {
public:
    explicit GKT_DcState(plat::Dc& dc)
        : dc_(dc),
          pen_(dc.GetPen()),
          brush_(dc.GetBrush()),
          font_(dc.GetFont()),
          text_(dc.GetTextColor()),
          bk_mode_(dc.GetBkMode()),
          align_(dc.GetTextAlign()) {}
    ~GKT_DcState() {
        dc_.SetTextAlign(align_);
        dc_.SetBkMode(bk_mode_);
        dc_.SetTextColor(text_);
        dc_.SelectObject(font_);
        dc_.SelectObject(brush_);
        dc_.SelectObject(pen_);
    }
    GKT_DcState(const GKT_DcState&) = delete;
    GKT_DcState& operator=(const GKT_DcState&) = delete;

private:
    plat::Dc& dc_;
    plat::Pen pen_;
    plat::Brush brush_;
    plat::Font font_;
    plat::Colour text_;
    int bk_mode_;
    unsigned align_;
};
