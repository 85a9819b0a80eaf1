#pragma once

#include <cfloat>
#include <string>
#include <vector>

#include "framework/core/dpoint.h"
#include "plat/gdi.h"
#include "plat/types.h"

class GKT_DrawContext;

// A shape record drawn through a named style of the view's draw context.
class GKT_Shape {
public:
    GKT_Shape() = default;
    virtual ~GKT_Shape() = default;
    GKT_Shape(const GKT_Shape&) = default;
    GKT_Shape& operator=(const GKT_Shape&) = default;

    virtual void reset() { highlight = 0; }

    bool is_highlighted() const { return highlight != 0; }

    int highlight = 0;  // any non-zero value draws highlighted
};

// A load diagram on the segment A-B: legs along the two directions, scaled by
// the end magnitudes.
class GKT_LineShape : public GKT_Shape {
public:
    void reset() override;

    // Both store the absolute value.
    void set_start_magnitude(double v);
    void set_end_magnitude(double v);
    double start_magnitude() const { return start_magnitude_; }
    double end_magnitude() const { return end_magnitude_; }

    // The legs' lengths in full legs; the larger end has a full leg unless a
    // reference magnitude is used.
    double start_scale() const;
    double end_scale() const;
    // Whether the ends need a label each: magnitudes or directions differ.
    bool has_varying_ends() const;

    DPoint start;
    DPoint end;
    DPoint start_direction;  // unit, world orientation
    DPoint end_direction;
    int use_reference = 0;
    double reference = DBL_MAX;  // the magnitude of a full leg
    double scale = 1.0;

private:
    double start_magnitude_ = 0.0;
    double end_magnitude_ = 0.0;
};

// A node marker: 1 ring, 2 half-filled, 3 query mark, 4 cross.
class GKT_NodeShape : public GKT_Shape {
public:
    enum Kind : int { ring = 1, half_filled = 2, query = 3, cross = 4 };

    void reset() override;

    DPoint point{DBL_MAX, DBL_MAX};
    double value = 0.0;
    int kind = 0;
    bool bar = false;  // a bar above a cross
};

// One arrow at the middle of the segment A-B, on the side the value's sign gives.
class GKT_ArrowShape : public GKT_Shape {
public:
    void reset() override;

    DPoint start{DBL_MAX, DBL_MAX};
    DPoint end{DBL_MAX, DBL_MAX};
    double value = 0.0;
    bool vertical = true;  // vertical arrow instead of one normal to the segment
    bool bar = false;      // a short bar across the tail
};

// What a shape covers on the device, for hit tests: segments and boxes in
// device pixels.
class GKT_ShapeOutline {
public:
    struct Box {
        double x1, y1, x2, y2;  // x1 <= x2, y1 <= y2
    };
    struct Seg {
        double x1, y1, x2, y2;
    };

    void add_segment(double x1, double y1, double x2, double y2);
    // Corners in any order.
    void add_box(double x1, double y1, double x2, double y2);
    // rect: left, top, right, bottom with top < bottom; edges count as inside.
    bool hits_rect(const plat::Rect& rect) const;

    const std::vector<Seg>& segments() const { return segments_; }
    const std::vector<Box>& boxes() const { return boxes_; }

private:
    std::vector<Seg> segments_;
    std::vector<Box> boxes_;
};

// A named way of drawing shape records: sizes in inches turned into pixels of
// the context's device, colours through the view's colour mode, and the pens,
// brushes and label font it draws with. Registered with and owned by a
// GKT_DrawContext.
class GKT_ShapeStyle {
public:
    explicit GKT_ShapeStyle(std::string name);
    virtual ~GKT_ShapeStyle();
    GKT_ShapeStyle(const GKT_ShapeStyle&) = delete;
    GKT_ShapeStyle& operator=(const GKT_ShapeStyle&) = delete;

    // Makes the drawing objects for the context's current device.
    virtual void realize(GKT_DrawContext& context);
    // A shape of another kind than the style's draws nothing.
    virtual void draw(GKT_DrawContext& context, const GKT_Shape& shape);
    virtual void build_outline(GKT_DrawContext& context, const GKT_Shape& shape, GKT_ShapeOutline& outline);
    // Grows rect (left, top, right, bottom in device pixels) by the shape.
    virtual void get_bounds(GKT_DrawContext& context, const GKT_Shape& shape, plat::Rect& rect);

    const std::string& name() const { return name_; }
    // Sets the colours and, until the next realize, their mapped copies.
    void set_colours(plat::Colour pen, plat::Colour fill);
    void set_labels_on(bool on) { labels_on_ = on; }
    void set_decimals(int n) { decimals_ = n; }

    plat::Colour pen_colour() const { return pen_colour_; }
    plat::Colour fill_colour() const { return fill_colour_; }
    plat::Colour mapped_pen_colour() const { return mapped_pen_colour_; }
    plat::Colour mapped_fill_colour() const { return mapped_fill_colour_; }
    bool has_font() const { return font_made_; }
    const plat::Font& font() const { return font_; }
    double label_offset_x() const { return label_offset_x_; }
    double label_offset_y() const { return label_offset_y_; }
    int decimals() const { return decimals_; }
    bool labels_on() const { return labels_on_; }
    double font_size() const { return font_size_; }

protected:
    // The label text of a value.
    std::string value_text(double value) const;
    // Selects the font and the label's colours; end_label undoes it.
    struct LabelState {
        plat::Font font;
        plat::Colour text_colour;
        int bk_mode;
    };
    LabelState begin_label(plat::Dc& dc, bool highlighted) const;
    static void end_label(plat::Dc& dc, const LabelState& state);

    std::string name_;
    plat::Colour pen_colour_ = 0;
    plat::Colour fill_colour_ = 0;
    plat::Colour mapped_pen_colour_ = 0;
    plat::Colour mapped_fill_colour_ = 0;
    plat::Font font_;
    bool font_made_ = false;
    double label_offset_x_ = 0.0;
    double label_offset_y_ = 0.0;
    int decimals_ = 3;
    bool labels_on_ = true;
    double font_size_ = 8.0;  // points, before the symbol scale
};

// A load diagram: an arrow at each end of the segment and a line joining the tails.
class GKT_LineStyle : public GKT_ShapeStyle {
public:
    explicit GKT_LineStyle(std::string name);

    void realize(GKT_DrawContext& context) override;
    void draw(GKT_DrawContext& context, const GKT_Shape& shape) override;
    void build_outline(GKT_DrawContext& context, const GKT_Shape& shape, GKT_ShapeOutline& outline) override;
    void get_bounds(GKT_DrawContext& context, const GKT_Shape& shape, plat::Rect& rect) override;

    double leg_length_x() const { return leg_x_; }
    double leg_length_y() const { return leg_y_; }
    double leg_inches() const { return leg_inches_; }

protected:
    struct Ends {
        plat::Point a0, b0, a1, b1;
        double leg_ax, leg_ay, leg_bx, leg_by;
    };
    // False when both legs are zero.
    bool ends(GKT_DrawContext& context, const GKT_LineShape& shape, Ends& e) const;
    // The pen and brush of a normal or highlighted shape.
    const plat::Pen& pen_for(const GKT_Shape& shape) const { return shape.is_highlighted() ? p2_ : p1_; }
    const plat::Brush& brush_for(const GKT_Shape& shape) const { return shape.is_highlighted() ? b2_ : b1_; }

    plat::Pen p1_, p2_, p3_;
    plat::Brush b1_, b2_;
    double leg_x_ = 0.0;
    double leg_y_ = 0.0;
    double leg_inches_ = 0.8;
};

// Node markers with a value label.
class GKT_NodeStyle : public GKT_ShapeStyle {
public:
    explicit GKT_NodeStyle(std::string name);

    void realize(GKT_DrawContext& context) override;
    void draw(GKT_DrawContext& context, const GKT_Shape& shape) override;
    void build_outline(GKT_DrawContext& context, const GKT_Shape& shape, GKT_ShapeOutline& outline) override;
    void get_bounds(GKT_DrawContext& context, const GKT_Shape& shape, plat::Rect& rect) override;

    double radius_x() const { return radius_x_; }
    double radius_y() const { return radius_y_; }
    double inset_x() const { return inset_x_; }
    double inset_y() const { return inset_y_; }
    const plat::Font& marker_font() const { return marker_font_; }

    // The marker's rectangle (right and bottom exclusive).
    plat::Rect marker_rect(GKT_DrawContext& context, const GKT_NodeShape& shape) const;

private:
    plat::Pen p1_, p2_;
    plat::Brush w_, b1_, b2_;
    double radius_x_ = 0.0;
    double radius_y_ = 0.0;
    double arm_x_ = 0.0;
    double arm_y_ = 0.0;
    double inset_x_ = 0.0;
    double inset_y_ = 0.0;
    plat::Font marker_font_;
};

// One arrow pointing at the middle of a segment, with an optional bar across its tail.
class GKT_ArrowStyle : public GKT_LineStyle {
public:
    explicit GKT_ArrowStyle(std::string name);

    void realize(GKT_DrawContext& context) override;
    void draw(GKT_DrawContext& context, const GKT_Shape& shape) override;
    void build_outline(GKT_DrawContext& context, const GKT_Shape& shape, GKT_ShapeOutline& outline) override;
    void get_bounds(GKT_DrawContext& context, const GKT_Shape& shape, plat::Rect& rect) override;

    double bar_x() const { return bar_x_; }
    double bar_y() const { return bar_y_; }

    struct Geometry {
        plat::Point middle;  // the head, on the segment
        plat::Point tail;
        DPoint direction;    // the segment's unit direction, world orientation
        DPoint normal;       // the arrow's direction from the head to the tail, world orientation
    };
    Geometry geometry(GKT_DrawContext& context, const GKT_ArrowShape& shape) const;

private:
    double bar_x_ = 0.0;
    double bar_y_ = 0.0;
};
