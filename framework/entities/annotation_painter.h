#pragma once

#include <string>
#include <string_view>

#include "framework/core/dpoint.h"
#include "plat/gdi.h"
#include "plat/types.h"

class GKT_ViewMapper;

// Draws the small symbols and labels that annotate a model view: load and
// displacement arrows, support symbols, the water-level marker and labels that
// may be rotated, aligned around a point and shifted by a pixel offset. Symbols
// sit at world points but are sized in device pixels, from inches times the
// device resolution and the view's symbol scale (capped at 1), so that they
// look the same on screen and on paper at any zoom.
class CAnnotationPainter {
public:
    // Text alignment: one horizontal and one vertical flag, or a shorthand code.
    enum : int {
        kAlignLeft = 0x10,     // left edge at the point
        kAlignCentre = 0x20,   // centred on the point
        kAlignRight = 0x40,    // right edge 2 pixels left of the point
        kAlignTop = 0x80,      // top edge at the point
        kAlignMiddle = 0x100,  // centred
        kAlignBottom = 0x200,  // bottom edge at the point
        kAlignUpright = 0x400, // rotated text only: never upside down
    };
    enum : int {
        kCodeAbove = 0,        // 0x220
        kCodeBelow = 1,        // 0xA0
        kCodeRightOf = 2,      // 0x110, 2 pixels away
        kCodeLeftOf = 3,       // 0x140, 2 pixels away
        kCodeCentred = 4,      // 0x120
        kCodeNone = 5,         // the point is the top-left corner; no offset
    };
    // Sides of the support symbols.
    enum : int { kSideBelow = 0, kSideRight = 1, kSideAbove = 2, kSideLeft = 3 };

    CAnnotationPainter();
    virtual ~CAnnotationPainter();

    // Sizes in inches; symbol_scale above 1 counts as 1.
    void set_arrow_size(const plat::Dc& dc, double symbol_scale, double along_inches,
                        double across_inches);
    void set_head_angle(double degrees);
    // The head's barb length and the notch's place on the shaft, in units of
    // the arrow's along size (0.2 and 0.15 at first).
    void set_head_lengths(double barb, double notch) {
        barb_length_ = barb;
        notch_position_ = notch;
    }
    // Text shows again after a font too small for it.
    void clear_text_suppressed() { text_suppressed_ = false; }
    // The shaft's length in units of the along size (2 at first).
    void set_shaft_length(double length) { shaft_length_ = length; }
    double get_shaft_length() const { return shaft_length_; }
    void set_label_offset(bool enabled, int dx, int dy);
    // Which barbs the head has, looking along the direction on screen.
    void set_barbs(bool left, bool right);
    // true: the head sits at the anchor, the shaft runs away along the
    // direction; false: the head sits at the far end.
    void set_head_at_origin(bool flag) { head_at_origin_ = flag; }
    // White head and dotted shaft.
    void set_hollow(bool flag) { hollow_ = flag; }

    int get_size_along() const { return size_along_; }
    int get_size_across() const { return size_across_; }
    double get_head_angle() const { return head_angle_; }
    double get_barb_length() const { return barb_length_; }
    double get_notch_position() const { return notch_position_; }
    bool is_text_suppressed() const { return text_suppressed_; }
    const plat::Font& get_label_font() const { return label_font_; }
    plat::Point get_last_tip() const { return last_tip_; }

    // (sine, cosine) is the direction in world orientation (y up). Answers the
    // device point at the shaft's far end.
    plat::Point draw_arrow(plat::Dc& dc, const DPoint& point, double sine, double cosine,
                           const GKT_ViewMapper& mapper, plat::Colour colour);
    plat::Point draw_arrow_angle(plat::Dc& dc, const DPoint& point, double radians,
                                 const GKT_ViewMapper& mapper, plat::Colour colour);
    plat::Point draw_arrow_at(plat::Dc& dc, const DPoint& point, double radians,
                              const GKT_ViewMapper& mapper, plat::Colour colour, double symbol_scale,
                              double along_inches, double across_inches);
    // At p1, along p1 -> p2; along +x when the points coincide.
    plat::Point draw_arrow_between(plat::Dc& dc, const DPoint& p1, const DPoint& p2,
                                   const GKT_ViewMapper& mapper, plat::Colour colour);

    // A filled triangle pointing down at the level with two lines below it and
    // the text centred above, the whole rotated about the point by
    // symbol_degrees. An empty text draws no label.
    void draw_water_level_marker(plat::Dc& dc, const DPoint& point, GKT_ViewMapper& mapper,
                                 plat::Colour colour, double symbol_degrees, double label_degrees,
                                 std::string_view text, double symbol_scale, double along_inches,
                                 double across_inches);
    // The device rectangle of the unrotated marker.
    plat::Rect get_water_level_marker_box(const DPoint& point, const GKT_ViewMapper& mapper) const;

    // A roller support: a circle and a ground line on the given side.
    void draw_side_circle_symbol(plat::Dc& dc, const DPoint& point, const GKT_ViewMapper& mapper,
                                 int side, plat::Colour colour);
    // A hinged support: a triangle from the node to a ground line on the given side.
    void draw_side_line_symbol(plat::Dc& dc, const DPoint& point, const GKT_ViewMapper& mapper,
                               int side, plat::Colour colour);
    // Quadrant 0..3; springs along y and/or x, then a node circle.
    void draw_spring_symbol(plat::Dc& dc, const DPoint& point, const GKT_ViewMapper& mapper,
                            int quadrant, bool horizontal, bool vertical, plat::Colour colour);
    // The fill colour is used as given; white when not filled.
    void draw_circle_symbol(plat::Dc& dc, const DPoint& point, const GKT_ViewMapper& mapper,
                            bool filled, plat::Colour pen_colour, plat::Colour fill_colour,
                            int pen_style);

    // Makes the label font; a font under 6 pixels suppresses all text instead
    // and keeps the old font. Escapement in tenths of a degree.
    void create_font(const plat::Dc& dc, int points, double symbol_scale, int escapement, int weight,
                     const std::string& face, bool italic);
    void draw_text(plat::Dc& dc, plat::Point point, std::string_view text, int alignment,
                   plat::Colour colour, int background_mode);
    void draw_text_at(plat::Dc& dc, const DPoint& point, const GKT_ViewMapper& mapper,
                      std::string_view text, int alignment, plat::Colour colour, int background_mode);
    // Lines follow the font's rotation (escapement in tenths of a degree).
    void draw_text_boxed(plat::Dc& dc, plat::Point point, int escapement, std::string_view text,
                         int alignment, plat::Colour colour, int background_mode);
    void draw_rotated_text(plat::Dc& dc, plat::Point anchor, std::string_view text, double radians,
                           int alignment, plat::Colour colour, int background_mode,
                           GKT_ViewMapper& mapper);

    // Moves the point to the text's top-left corner.
    void align_text(plat::Point& point, int width, int height, int alignment) const;
    // Flags for a label placed around a point in that direction (radians).
    static int alignment_for_angle(double radians);
    // (cx + s (x cos + y sin), cy + s (y cos - x sin)).
    static void rotate_offset(DPoint& out, double x, double y, double cx, double cy, double scale,
                              double cosine, double sine);

private:
    bool draw_left_barb_ = true;
    bool draw_right_barb_ = true;
    bool head_at_origin_ = true;
    bool text_suppressed_ = false;
    double head_angle_ = 10.0;
    double head_sin_;
    double head_cos_;
    double barb_length_ = 0.2;
    double notch_position_ = 0.15;
    double shaft_length_ = 2.0;
    plat::Point last_tip_{0, 0};
    int size_along_ = 2147483647;
    int size_across_ = 2147483647;
    plat::Font label_font_;
    bool font_made_ = false;
    bool hollow_ = false;
    bool offset_enabled_ = false;
    int offset_x_ = 0;
    int offset_y_ = 0;
};

// rotate_offset on device points, each coordinate as trunc(v + 0.5).
void RotateDevicePoint(plat::Point& out, int x, int y, int cx, int cy, double scale, double cosine,
                       double sine);
