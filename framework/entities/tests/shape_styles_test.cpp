/*
 * Draws line, node and arrow shapes into memory images and checks the result by single pixels,
 * colour counts, bounds and hit tests. A Scene ties an image, a device context and a view mapper
 * together; a style is added to the mapper's draw context under a name, and shapes are then drawn,
 * bounded or hit-tested through that name. Styles draw in red and highlight in blue on white
 * paper, so a count of one colour tells which part was drawn. The last test composes all the
 * styles and symbols and compares the image tile by tile with a reviewed copy.
 */
#include "framework/entities/shape_styles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "framework/entities/draw_context.h"
#include "framework/entities/view_mapper.h"
#include "plat/gdi.h"
#include "plat/image.h"
#include "platform/testing/image_probe.h"
#include "platform/testing/reviewed_picture.h"

namespace {

const plat::Colour white = plat::rgb(255, 255, 255);
const plat::Colour red = plat::rgb(200, 0, 0);
const plat::Colour blue = plat::rgb(0, 0, 200);

// A view whose world units are device pixels (y up, origin at the bottom left).
struct Scene {
    // World and device sizes are equal, so the scale is 1 and a world point (x, y) lands on device
    // (x, h - y). The context is handed to the mapper last, when its printing flag and the mapping
    // are already in place.
    explicit Scene(int w = 300, int h = 200, int dpi = 96, bool printing = false) : image(w, h), dc(image, dpi) {
        dc.set_printing(printing);
        mapper.set_world_origin(0, h);
        mapper.set_world_size(w, h);
        mapper.set_device_origin(0, 0);
        mapper.set_device_size(w, h);
        mapper.set_dc(&dc);
    }
    GKT_DrawContext& context() { return mapper.get_draw_context(); }

    // The reference is taken before the move, because the local pointer is null afterwards. The
    // draw context owns the style from then on, so the returned reference is good only while the
    // scene keeps it.
    template <class Style>
    Style& add(const std::string& name, bool labels = true) {
        auto style = std::make_unique<Style>(name);
        style->set_colours(red, blue);
        style->set_labels_on(labels);
        Style& s = *style;
        context().add_style(std::move(style));
        return s;
    }

    // The order of these members matters: the context is built on the image and the mapper holds
    // the address of the context. Members are destroyed in reverse, so each goes before the one it
    // refers to.
    plat::Image image;
    plat::CairoDc dc;
    GKT_ViewMapper mapper;
};

// The default area of 1 << 20 pixels a side is larger than the images used here, so leaving it out
// searches the whole image.
plat::Rect extent_of(const plat::Image& image, plat::Colour c, plat::Rect within = {0, 0, 1 << 20, 1 << 20}) {
    return plat::fake::extent_of(image, c, within);
}
int count_of(const plat::Image& image, plat::Colour c, plat::Rect r) { return plat::fake::count_colour(image, c, r); }

// Rectangles leave out their right and bottom edges, hence the + 1: half = 1 gives the 3 x 3
// pixels centred on (x, y).
plat::Rect around(int x, int y, int half) { return {x - half, y - half, x + half + 1, y + half + 1}; }

// The starting value for growing a rectangle by minimum and maximum: any point added would replace
// all four sides. It is what comes back when a shape has nothing to bound.
const plat::Rect inverted{0x7FFFFFFF, 0x7FFFFFFF, -0x7FFFFFFF, -0x7FFFFFFF};

// A load on a level segment 200 pixels long, with both legs pointing up. In a scene 200 high, y =
// 100 is the same row in world and device terms, so the expected values need no flipping.
GKT_LineShape load(double m1, double m2) {
    GKT_LineShape s;
    s.start = {50, 100};  // device (50, 100)
    s.end = {250, 100};
    s.start_direction = {0, 1};
    s.end_direction = {0, 1};
    s.set_start_magnitude(m1);
    s.set_end_magnitude(m2);
    return s;
}

TEST(LineShape, LegScales) {
    struct Case {
        const char* name;
        double m1, m2;
        int use_reference;
        double reference, scale;
        double a, b;
    };
    // A leg is the magnitude without its sign, divided by the larger of the two or by the
    // reference, times scale. With 10 and -5 that gives 1 and 0.5; against a reference of 20, 10
    // and 5 give 0.5 and 0.25. A reference of zero cannot divide, so both legs then take the plain
    // scale of 1.5.
    const Case cases[] = {
        {"larger end full", 10, -5, 0, DBL_MAX, 1.0, 1.0, 0.5},
        {"uniform", 7, 7, 0, DBL_MAX, 2.0, 2.0, 2.0},
        {"by reference", 10, 5, 1, 20, 1.0, 0.5, 0.25},
        {"reference unusable", 10, 5, 1, 0.0, 1.5, 1.5, 1.5},
        {"one end zero", 0, 4, 0, DBL_MAX, 1.0, 0.0, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GKT_LineShape s;
        s.set_start_magnitude(c.m1);
        s.set_end_magnitude(c.m2);
        s.use_reference = c.use_reference;
        s.reference = c.reference;
        s.scale = c.scale;
        EXPECT_DOUBLE_EQ(s.start_scale(), c.a);
        EXPECT_DOUBLE_EQ(s.end_scale(), c.b);
    }
}

TEST(LineShape, VaryingEndsByMagnitudeOrDirection) {
    GKT_LineShape s = load(3, 3);
    EXPECT_FALSE(s.has_varying_ends());
    // Directions are compared with a tolerance: a difference of 1e-12 still counts as the same
    // direction, while the tilt to (0.1, 0.995) does not.
    s.end_direction = {0, 1 - 1e-12};
    EXPECT_FALSE(s.has_varying_ends());
    s.end_direction = {0.1, 0.995};
    EXPECT_TRUE(s.has_varying_ends());
    s = load(3, 4);
    EXPECT_TRUE(s.has_varying_ends());
    s.reset();
    EXPECT_EQ(s.start_magnitude(), 0.0);
    EXPECT_EQ(s.reference, DBL_MAX);
    EXPECT_EQ(s.scale, 1.0);
}

TEST(LineStyle, DrawsALoadWithProportionalLegsAndEndLabels) {
    Scene s;
    s.add<GKT_LineStyle>("{load}");
    const GKT_LineShape shape = load(10, 5);
    s.context().draw_shape("{load}", shape);
    // Full leg at A: 0.8 inch = 76.8 pixels; half at B.
    const plat::Point a1{50, 23}, b1{250, 62};
    plat::Rect bounds{};
    s.context().get_shape_bounds("{load}", shape, bounds);
    EXPECT_EQ(bounds, (plat::Rect{50, 23, 250, 100}));
    // The top line joins the tails; the heads sit on the segment.
    EXPECT_GT(count_of(s.image, red, around(150, (a1.y + b1.y) / 2, 1)), 0);
    EXPECT_GT(count_of(s.image, red, {44, 88, 57, 100}), 20);
    EXPECT_GT(count_of(s.image, red, {244, 88, 257, 100}), 20);
    EXPECT_EQ(s.image.pixel(50, 60), red);   // the leg
    EXPECT_EQ(s.image.pixel(250, 40), white);  // no leg above B's tail
    // "10" above A's tail, "5" above B's, nothing between them.
    EXPECT_GT(count_of(s.image, red, {35, 0, 66, 16}), 10);
    EXPECT_GT(count_of(s.image, red, {235, 40, 266, 55}), 5);
    EXPECT_EQ(count_of(s.image, red, {120, 0, 180, 25}), 0);

    // The hit test follows the drawn lines and not the area they enclose. Row 42 is the middle of
    // the sloping top line, (23 + 62) / 2, and hits; (150, 80) lies inside the bounds, between the
    // top line and the segment, and misses.
    EXPECT_TRUE(s.context().shape_hits_rect("{load}", shape, around(150, 42, 3)));
    EXPECT_TRUE(s.context().shape_hits_rect("{load}", shape, around(50, 60, 2)));
    EXPECT_FALSE(s.context().shape_hits_rect("{load}", shape, around(150, 80, 3)));
}

TEST(LineStyle, UniformLoadHasOneLabelAtTheMiddle) {
    Scene s;
    s.add<GKT_LineStyle>("{load}");
    s.context().draw_shape("{load}", load(10, 10));
    // Equal ends share one value, so the areas above both tails, where a varying load has its
    // labels, must stay empty.
    EXPECT_GT(count_of(s.image, red, {135, 0, 166, 16}), 10);
    EXPECT_EQ(count_of(s.image, red, {30, 0, 70, 16}), 0);
    EXPECT_EQ(count_of(s.image, red, {230, 0, 270, 16}), 0);
}

TEST(LineStyle, ReferenceMagnitudeScalesBothLegs) {
    Scene s;
    s.add<GKT_LineStyle>("{load}");
    GKT_LineShape shape = load(10, 5);
    shape.use_reference = 1;
    shape.reference = 20;
    plat::Rect bounds{};
    s.context().get_shape_bounds("{load}", shape, bounds);
    EXPECT_EQ(bounds, (plat::Rect{50, 62, 250, 100}));  // 38.4 and 19.2 pixels
    // Without any magnitude both legs have no length, even though the reference is still set. A
    // rectangle over the whole image then hits nothing.
    shape.set_start_magnitude(0);
    shape.set_end_magnitude(0);
    bounds = {};
    s.context().get_shape_bounds("{load}", shape, bounds);
    EXPECT_EQ(bounds, inverted);  // nothing to bound
    EXPECT_FALSE(s.context().shape_hits_rect("{load}", shape, {0, 0, 300, 200}));
}

TEST(LineStyle, HighlightDrawsDottedInTheFillColour) {
    Scene s;
    s.add<GKT_LineStyle>("{load}", false);
    GKT_LineShape shape = load(10, 10);
    shape.highlight = 1;
    s.context().draw_shape("{load}", shape);
    // x from 70 to 229 keeps clear of the legs and heads at 50 and 250, so only the top line at
    // row 23 is counted.
    const plat::Rect top{70, 22, 230, 25};
    EXPECT_GT(count_of(s.image, blue, top), 30);
    // One row only, the line's own, so that white found here is a gap between dots and not the
    // paper above or below the line.
    EXPECT_GT(count_of(s.image, white, {70, 23, 230, 24}), 30);  // the dots' gaps
    EXPECT_EQ(count_of(s.image, red, top), 0);
    // The heads keep their solid outline, filled white.
    EXPECT_GT(count_of(s.image, red, {40, 85, 60, 100}), 0);
}

TEST(LineStyle, SmallSymbolScaleDropsTheLabels) {
    Scene s;
    s.mapper.set_symbol_scale(0.5);  // a 4-point font
    // The context is handed over again after the scale has changed and before the style is added,
    // so the style is set up at the new scale. Half of 96 dots per inch leaves 48, and a full leg
    // becomes 0.8 * 48 = 38.4 pixels.
    s.mapper.set_dc(&s.dc);
    GKT_LineStyle& style = s.add<GKT_LineStyle>("{load}");
    EXPECT_FALSE(style.has_font());
    const GKT_LineShape shape = load(10, 5);
    s.context().draw_shape("{load}", shape);
    plat::Rect bounds{};
    s.context().get_shape_bounds("{load}", shape, bounds);
    const plat::Rect drawn = extent_of(s.image, red);
    EXPECT_GE(drawn.top, bounds.top);  // nothing above the diagram
    EXPECT_DOUBLE_EQ(style.leg_length_x(), 0.8 * 48);
}

TEST(ShapeStyle, ColoursPassThroughTheColourMode) {
    Scene s;
    s.mapper.set_colour_mode(GKT_COLOUR_BLACK_AND_WHITE);
    auto style = std::make_unique<GKT_NodeStyle>("{node}");
    style->set_colours(plat::rgb(255, 0, 0), plat::rgb(255, 255, 255));
    GKT_NodeStyle& node = *style;
    s.context().add_style(std::move(style));
    // The style keeps the colour it was given and maps it separately for drawing. The image must
    // therefore hold black and no pure red, although pen_colour still returns red.
    EXPECT_EQ(node.pen_colour(), plat::rgb(255, 0, 0));
    EXPECT_EQ(node.mapped_pen_colour(), s.mapper.map_colour(plat::rgb(255, 0, 0), false));
    GKT_NodeShape shape;
    shape.point = {100, 100};
    shape.kind = GKT_NodeShape::ring;
    s.context().draw_shape("{node}", shape);
    EXPECT_EQ(count_of(s.image, plat::rgb(255, 0, 0), s.image.bounds()), 0);
    EXPECT_GT(count_of(s.image, plat::rgb(0, 0, 0), around(100, 100, 6)), 20);
}

TEST(NodeStyle, MarkersSizedInInchesOnScreenAndPaper) {
    struct Case {
        int dpi;
        bool printing;
        int r;      // trunc(0.059 inch)
        int inset;  // 2 pixels on screen, 0.01575 inch on paper
    };
    // The sizes follow from the resolution and are cut, not rounded: 0.059 * 96 = 5.66 gives 5,
    // 0.059 * 600 = 35.4 gives 35, and 0.01575 * 600 = 9.45 gives 9.
    for (const Case& k : {Case{96, false, 5, 2}, Case{600, true, 35, 9}}) {
        SCOPED_TRACE(k.dpi);
        Scene s(300, 300, k.dpi, k.printing);
        GKT_NodeStyle& style = s.add<GKT_NodeStyle>("{node}");
        EXPECT_EQ(int(style.inset_x()), k.inset);
        GKT_NodeShape shape;
        shape.point = {150, 150};
        shape.kind = GKT_NodeShape::ring;
        shape.value = 2.5;
        s.context().draw_shape("{node}", shape);
        const plat::Rect r{150 - k.r, 150 - k.r, 150 + k.r + 1, 150 + k.r + 1};
        // The outline's pen is centred on the marker's edge.
        const int pen = s.context().get_device_width(1);
        // The strip of ten rows around the centre leaves out the label above the marker, which
        // would otherwise widen the extent.
        const plat::Rect drawn = extent_of(s.image, red, {0, 145, 300, 155});
        EXPECT_NEAR(drawn.left, r.left, pen / 2 + 1);
        EXPECT_NEAR(drawn.right, r.right, pen / 2 + 1);
        // A white ring around the filled inner disc.
        EXPECT_EQ(s.image.pixel(150, 150), red);
        // One pen width inside the inner disc's edge, then one pen width inside the outline. On
        // screen these are x = 150 + 5 - 2 - 1 = 152, in the disc, and 150 + 5 - 1 = 154, in the
        // white ring.
        EXPECT_EQ(s.image.pixel(150 + k.r - k.inset - pen, 150), red);
        EXPECT_EQ(s.image.pixel(150 + k.r - pen, 150), white);
        // The value above the marker.
        const int label_bottom = 150 - int(0.08 * k.dpi);
        // The search ends a pen width above the marker, so the outline is not taken for part of
        // the text. The text has to end 0.08 inch above the centre: row 143 at 96 dpi, row 102 at
        // 600.
        const plat::Rect label = extent_of(s.image, red, {0, 0, 300, r.top - pen});
        ASSERT_FALSE(label.is_empty());
        EXPECT_LE(label.bottom, label_bottom);
        EXPECT_NEAR((label.left + label.right) / 2.0, 150, 3.0);

        plat::Rect bounds{};
        s.context().get_shape_bounds("{node}", shape, bounds);
        EXPECT_EQ(bounds, r);
    }
}

TEST(NodeStyle, EachKindDrawsItsMarker) {
    Scene s(300, 100);
    s.add<GKT_NodeStyle>("{node}");
    GKT_NodeShape shape;
    shape.value = 1;
    // The shape is reused between calls, so the lambda sets bar and highlight each time; otherwise
    // the bar of one marker would carry over to the next.
    auto draw = [&](int kind, int x, bool bar = false, int highlight = 0) {
        shape.kind = kind;
        shape.point = {double(x), 50};
        shape.bar = bar;
        shape.highlight = highlight;
        s.context().draw_shape("{node}", shape);
    };
    draw(GKT_NodeShape::half_filled, 30);
    EXPECT_EQ(s.image.pixel(30, 52), red);    // lower half filled
    EXPECT_EQ(s.image.pixel(30, 48), white);  // upper half empty
    draw(GKT_NodeShape::query, 80);
    EXPECT_GT(count_of(s.image, white, around(80, 50, 4)), 3);  // the white mark on the disc
    EXPECT_GT(count_of(s.image, red, around(80, 50, 4)), 30);
    draw(GKT_NodeShape::cross, 130, true);
    EXPECT_EQ(s.image.pixel(130, 50), red);
    // A diagonal neighbour of the centre is white, so the arms of the cross run along the axes.
    EXPECT_EQ(s.image.pixel(132, 52), white);
    EXPECT_GT(count_of(s.image, red, {125, 44, 136, 45}), 8);  // the bar above the circle
    draw(GKT_NodeShape::ring, 180, false, 1);
    EXPECT_EQ(s.image.pixel(180, 50), blue);  // highlighted: the fill colour
    EXPECT_EQ(count_of(s.image, red, around(180, 50, 6)), 0);
    // No labels for kinds 2 and 3; labels for 1 and 4.
    EXPECT_EQ(count_of(s.image, red, {15, 0, 95, 43}), 0);
    EXPECT_GT(count_of(s.image, red, {115, 0, 145, 42}), 0);
    EXPECT_GT(count_of(s.image, blue, {165, 0, 195, 43}), 0);
    // Other kinds draw nothing.
    const plat::Image before = s.image;
    draw(0, 250);
    draw(5, 250);
    EXPECT_TRUE(s.image.same_pixels(before));
}

TEST(NodeStyle, HitTestsByItsBox) {
    Scene s;
    s.add<GKT_NodeStyle>("{node}");
    GKT_NodeShape shape;
    shape.point = {100, 100};
    shape.kind = GKT_NodeShape::ring;
    // Marker box (95, 95)-(106, 106).
    EXPECT_TRUE(s.context().shape_hits_rect("{node}", shape, {99, 99, 101, 101}));  // wholly inside
    // The edges of the box count as part of it: this rectangle meets the marker only in the corner
    // (106, 95). Moved one pixel away, the next one misses.
    EXPECT_TRUE(s.context().shape_hits_rect("{node}", shape, {106, 90, 110, 95}));  // corner touches
    EXPECT_FALSE(s.context().shape_hits_rect("{node}", shape, {107, 90, 110, 94}));
}

TEST(ArrowStyle, PointsAtTheMiddleFromTheValuesSide) {
    struct Case {
        const char* name;
        double value;
        bool vertical;
        int tail_y;
        plat::Rect head;  // where the filled head lies
    };
    // Segment (50, 100)-(250, 100); leg 0.5 inch = 48 pixels.
    const Case cases[] = {
        {"vertical, positive: from above", 5, true, 52, {140, 85, 161, 101}},
        {"vertical, negative: from below", -5, true, 148, {140, 100, 161, 116}},
        {"normal, positive: from the right-hand side", 5, false, 148, {140, 100, 161, 116}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        s.add<GKT_ArrowStyle>("{arrow}");
        GKT_ArrowShape shape;
        shape.start = {50, 100};
        shape.end = {250, 100};
        shape.value = c.value;
        shape.vertical = c.vertical;
        s.context().draw_shape("{arrow}", shape);
        // The bounds are those of the shaft alone, so they have no width and leave out the head
        // and the value.
        const plat::Rect bounds_expected{150, std::min(100, c.tail_y), 150, std::max(100, c.tail_y)};
        plat::Rect bounds{};
        s.context().get_shape_bounds("{arrow}", shape, bounds);
        EXPECT_EQ(bounds, bounds_expected);
        // The head is the only filled area beside the shaft.
        const plat::Rect wide = extent_of(s.image, red, {0, std::min(100, c.tail_y) + 1, 300,
                                                         std::max(100, c.tail_y)});
        EXPECT_GE(wide.left, c.head.left);
        EXPECT_LE(wide.right, c.head.right);
        EXPECT_GT(count_of(s.image, red, {c.head.left, c.head.top, 149, c.head.bottom}), 5);  // beside the shaft
        // Rows at least 20 pixels from both ends, 72 to 79 for the arrow from above, must be empty
        // left of the shaft: the head sits at the segment only.
        EXPECT_EQ(count_of(s.image, red, {140, std::min(c.tail_y, 100) + 20, 148, std::max(c.tail_y, 100) - 20}), 0);
        // The value "5" beyond the tail.
        const plat::Rect label = c.tail_y < 100 ? plat::Rect{130, 0, 170, 45} : plat::Rect{130, 155, 170, 200};
        EXPECT_GT(count_of(s.image, red, label), 5);

        EXPECT_TRUE(s.context().shape_hits_rect("{arrow}", shape, around(150, (100 + c.tail_y) / 2, 2)));
        // Ten pixels beside the shaft is a miss, so the hit test is as narrow as the shaft itself.
        EXPECT_FALSE(s.context().shape_hits_rect("{arrow}", shape, around(160, (100 + c.tail_y) / 2, 2)));
    }
}

TEST(ArrowStyle, TailBarFollowsTheSegmentOnScreen) {
    // A segment rising to the right at (0.6, 0.8) on paper at 600 dpi: the
    // bar (0.04 inch either side) must rise to the right as well, across the
    // tail, not be mirrored.
    for (bool vertical : {true, false}) {
        SCOPED_TRACE(vertical);
        Scene s(800, 800, 600, true);
        s.add<GKT_ArrowStyle>("{arrow}", false);
        GKT_ArrowShape shape;
        shape.start = {250, 150};
        shape.end = {550, 550};
        shape.value = 1;
        shape.vertical = vertical;
        shape.bar = true;
        s.context().draw_shape("{arrow}", shape);
        // Only one style was added, so it has index 0 and the cast is to its real type.
        GKT_ArrowStyle& style = *static_cast<GKT_ArrowStyle*>(s.context().get_style(0));
        const GKT_ArrowStyle::Geometry g = style.geometry(s.context(), shape);
        // The middle in world terms is (400, 350), which is row 800 - 350 = 450 in an image 800
        // high.
        EXPECT_EQ(g.middle, (plat::Point{400, 450}));
        const double bx = 0.6 * style.bar_x(), by = 0.8 * style.bar_y();  // 14.4, 19.2
        for (double t : {-0.8, 0.8}) {
            // Device y grows downwards, so the y part is subtracted for a bar that rises to the
            // right. At 0.8 of its half length the sample is still within the bar; the check after
            // the loop looks at the mirrored place, which must be white.
            EXPECT_EQ(s.image.pixel(int(g.tail.x + t * bx), int(g.tail.y - t * by)), red) << t;
        }
        EXPECT_EQ(s.image.pixel(int(g.tail.x + 0.8 * bx), int(g.tail.y + 0.8 * by)), white);
    }
}

// A scene of every style and symbol, kept as reviewable images: the test
// compares the colours of each tile, which survives small font differences.
void draw_scene(Scene& s) {
    GKT_DrawContext& c = s.context();
    s.add<GKT_LineStyle>("{load}");
    s.add<GKT_NodeStyle>("{node}");
    GKT_ArrowStyle& arrows = s.add<GKT_ArrowStyle>("{arrow}");
    arrows.set_decimals(1);
    // The same 400 x 300 world window is used for both images. On paper 1250 / 400 = 3.125 pixels
    // per unit, the same as 300 / 96, so distances between shapes keep their size in inches as
    // well.
    s.mapper.set_world_origin(0, 300);
    s.mapper.set_world_size(400, 300);
    // The segments the shapes stand on, for the reviewer.
    s.dc.SelectObject(plat::Pen{plat::PS_SOLID, c.get_device_width(1), plat::rgb(160, 160, 160)});
    s.mapper.draw_segment({40, 200}, {180, 200});
    s.mapper.draw_segment({220, 200}, {360, 170});
    s.mapper.draw_segment({280, 40}, {360, 120});

    GKT_LineShape l;
    l.start = {40, 200};
    l.end = {180, 200};
    l.start_direction = l.end_direction = {0, 1};
    l.set_start_magnitude(12.5);
    l.set_end_magnitude(5);
    c.draw_shape("{load}", l);
    l.start = {220, 200};
    l.end = {360, 170};
    l.start_direction = l.end_direction = {0, -1};
    // Now equal to the start magnitude left over from the first load, so this one is uniform. It
    // stands on a sloping segment with its legs pointing down.
    l.set_end_magnitude(12.5);
    l.highlight = 1;
    c.draw_shape("{load}", l);

    GKT_NodeShape n;
    n.value = 0.25;
    for (int kind = 1; kind <= 4; ++kind) {
        n.kind = kind;
        n.point = {40.0 + 50 * kind, 90};
        n.bar = kind == 4;
        c.draw_shape("{node}", n);
    }

    GKT_ArrowShape a;
    a.start = {280, 40};
    a.end = {360, 120};
    a.value = -3.25;
    a.bar = true;
    a.vertical = false;
    c.draw_shape("{arrow}", a);

    // The symbols are given no colours of their own, so pen and brush are selected first. Green
    // and yellow occur nowhere else in the scene, which lets the comparison tell symbols from
    // shapes.
    s.dc.SelectObject(plat::Pen{plat::PS_SOLID, c.get_device_width(1), plat::rgb(0, 120, 0)});
    s.dc.SelectObject(plat::Brush::solid(plat::rgb(255, 220, 0)));
    GKT_Symbol sym;
    for (int kind = 0; kind < 4; ++kind) {
        sym.kind = kind;
        sym.position = {40.0 + 40 * kind, 30};
        c.draw_symbol(sym);
    }
}

void expect_like_fixture(const plat::Image& image, const std::string& name) {
    std::optional<plat::Image> expected;
    plat::fake::read_reviewed_copy(image, name, expected);
    // Without a reviewed copy there is nothing to compare, and the tiles are skipped.
    if (!expected) return;
    // A tile has the same size in inches in both images: 400 / 25 = 16 pixels at 96 dpi and 1250 /
    // 25 = 50 at 300 dpi are both a sixth of an inch.
    const int tile = image.width() / 25;
    for (int ty = 0; ty < image.height(); ty += tile)
        for (int tx = 0; tx < image.width(); tx += tile) {
            const plat::Rect t{tx, ty, tx + tile, ty + tile};
            for (plat::Colour c : {red, blue, white, plat::rgb(0, 120, 0), plat::rgb(255, 220, 0)}) {
                const int want = count_of(*expected, c, t), got = count_of(image, c, t);
                // The tolerance grows with the count: a tile expected to hold 100 pixels of a
                // colour may differ by 6 + 20 = 26, an empty one by 6.
                EXPECT_LE(std::abs(want - got), 6 + want / 5)
                    << name << ": colour " << std::hex << c << std::dec << " in the tile at " << tx << ", " << ty
                    << " (rendered: " << plat::fake::review_image_path(name) << ")";
            }
        }
}

TEST(ShapeStyles, ComposedSceneMatchesItsFixtures) {
    {
        Scene s(400, 300);
        draw_scene(s);
        expect_like_fixture(s.image, "shape_scene_screen.png");
    }
    {
        // The same scene on paper at 300 dpi: symbols, widths and text keep their size in inches.
        Scene s(1250, 938, 300, true);
        draw_scene(s);
        expect_like_fixture(s.image, "shape_scene_paper.png");
    }
}

}  // namespace
