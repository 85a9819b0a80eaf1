#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/core/dpoint.h"
#include "framework/entities/annotation_painter.h"
#include "plat/gdi.h"
#include "plat/types.h"

class GKT_ViewMapper;

// The logical-font record a label painter keeps and the annotation tools save:
// heights in device units as CreateFont takes them, escapement in tenths of a
// degree. A record of zeros with an empty face means "no font".
struct CLabelLogFont {
    std::int32_t height = 0;
    std::int32_t width = 0;
    std::int32_t escapement = 0;
    std::int32_t orientation = 0;
    std::int32_t weight = plat::FW_NORMAL;
    std::uint8_t italic = 0;
    std::uint8_t underline = 0;
    std::uint8_t strike_out = 0;
    std::uint8_t char_set = 0;
    std::uint8_t out_precision = 0;
    std::uint8_t clip_precision = 0;
    std::uint8_t quality = 0;
    std::uint8_t pitch_and_family = 0;
    std::string face = "Arial";
    friend bool operator==(const CLabelLogFont&, const CLabelLogFont&) = default;
};

// Text labels in an optional box, turned about their anchor: the annotation
// tools, the axes scale of the ruler and the seismic symbol draw with it.
class CLabelPainter : public CAnnotationPainter {
public:
    CLabelPainter();
    ~CLabelPainter() override;

    // Marks the font changed; the next label makes its font from it.
    void SetFont(int points, const CLabelLogFont& font);
    // Answers whether the font changed since it was last made.
    bool GetFont(int& points, CLabelLogFont& font) const;
    int GetPointSize() const { return points_; }
    const CLabelLogFont& GetLogFont() const { return font_; }

    void SetBox(bool on) { box_ = on; }
    void SetNoBorder(bool on) { no_border_ = on; }
    void SetNoFill(bool on) { no_fill_ = on; }
    void SetHatch(bool on) { hatch_ = on; }
    bool GetBox() const { return box_; }
    bool GetNoBorder() const { return no_border_; }
    bool GetNoFill() const { return no_fill_; }
    bool GetHatch() const { return hatch_; }

    // -1 (default): a new font for every label; 0: made on the next label and
    // kept from then on.
    void SetFontReuse(std::int32_t counter) { reuse_ = counter; }
    std::int32_t GetFontReuse() const { return reuse_; }

    // The label's unturned device rectangle, inflated by the device width of
    // width index 3; false when the font is too small to draw. rotation in
    // tenths of a degree counter-clockwise; alignment one of the kCode* codes.
    bool GetLabelBox(plat::Dc& dc, const GKT_ViewMapper& mapper, std::string_view text,
                     const DPoint& point, int rotation, int alignment, plat::Rect& box);
    // False when nothing could be drawn.
    bool DrawLabel(plat::Dc& dc, GKT_ViewMapper& mapper, std::string_view text, const DPoint& point,
                   int rotation, plat::Colour text_colour, plat::Colour fill_colour, int alignment);

    // The box's outline as drawn: the four corners of box turned about the
    // device anchor by the rotation's whole degrees (y grows downwards).
    static void TurnedCorners(const plat::Rect& box, plat::Point anchor, int rotation,
                              plat::Point corners[4]);

private:
    std::int32_t reuse_ = -1;
    bool hatch_ = false;
    CLabelLogFont font_;
    int points_ = 10;
    bool font_changed_ = true;
    bool box_ = true;
    bool no_border_ = false;
    bool no_fill_ = false;
};
