/*
 * Checks the drawing context by painting into an in-memory image and reading pixels and colour
 * extents back, alongside direct checks of its static geometry helpers. A scene ties an image, a
 * device context and a view mapper together, and the tests reach the drawing context through the
 * mapper. Giving the mapper a device context again recomputes the symbol sizes and empties the
 * style registry, so settings such as the symbol scale are followed by another set_dc call. World
 * y points up and device y points down, so expected pixels have their y flipped.
 */
#include "framework/entities/draw_context.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "framework/entities/shape_styles.h"
#include "framework/entities/view_mapper.h"
#include "plat/gdi.h"
#include "plat/image.h"
#include "platform/testing/image_probe.h"

namespace {

// The white constant matches the background of a fresh image; the other three are drawing colours,
// told apart by exact comparison when pixels are read back.
const plat::Colour white = plat::rgb(255, 255, 255);
const plat::Colour red = plat::rgb(200, 0, 0);
const plat::Colour blue = plat::rgb(0, 0, 200);
const plat::Colour black = plat::rgb(0, 0, 0);

// A view whose world units are device pixels (y up, origin at the bottom left),
// drawn into an image.
struct Scene {
    // The world origin (0, h) is the top left corner, so world (x, y) lands on device (x, h - y):
    // with h = 200, world (50, 150) is device (50, 50). The device context is handed over last,
    // once the printing flag and both rectangles have their final values.
    explicit Scene(int w = 300, int h = 200, int dpi = 96, bool printing = false) : image(w, h), dc(image, dpi) {
        dc.set_printing(printing);
        mapper.set_world_origin(0, h);
        mapper.set_world_size(w, h);
        mapper.set_device_origin(0, 0);
        mapper.set_device_size(w, h);
        mapper.set_dc(&dc);
    }
    GKT_DrawContext& context() { return mapper.get_draw_context(); }

    // Declaration order matters: dc is built on image and the mapper keeps working with dc, so the
    // mapper is destroyed first and the image last.
    plat::Image image;
    plat::CairoDc dc;
    GKT_ViewMapper mapper;
};

// The default search area reaches 1048576 pixels in both directions, far past the images used
// here, so leaving it out searches the whole image. In the result, right and bottom lie one past
// the last matching pixel.
plat::Rect extent_of(const plat::Image& image, plat::Colour c, plat::Rect within = {0, 0, 1 << 20, 1 << 20}) {
    return plat::fake::extent_of(image, c, within);
}
int count_of(const plat::Image& image, plat::Colour c, plat::Rect r) { return plat::fake::count_colour(image, c, r); }
int count_not(const plat::Image& image, plat::Colour c, plat::Rect r) {
    return plat::fake::count_not_colour(image, c, r);
}

// Reports its life cycle through two counters owned by the test. The destructor writes to one of
// them, so both must outlive the registry that holds the style.
class CountingStyle : public GKT_ShapeStyle {
public:
    CountingStyle(std::string name, int* realized, int* destroyed)
        : GKT_ShapeStyle(std::move(name)), realized_(realized), destroyed_(destroyed) {}
    ~CountingStyle() override { ++*destroyed_; }
    // The base does its own realization first; the count then tells the test that the context has
    // called in.
    void realize(GKT_DrawContext& context) override {
        GKT_ShapeStyle::realize(context);
        ++*realized_;
    }

private:
    int* realized_;
    int* destroyed_;
};

TEST(DrawContext, SizesAtScreenAndPrinterResolutions) {
    {
        Scene s;
        const GKT_DrawContext& c = s.context();
        // 96 / 25.4 * 1.5 = 5.67 is cut to 5, and the small radius 96 / 25.4 = 3.78 is cut to 3.
        EXPECT_EQ(c.get_large_radius(), 5);
        EXPECT_EQ(c.get_small_radius(), 3);
        // The arrow length is 0.152 times the resolution: 0.152 * 96 = 14.592. The template points
        // scale with it, a quarter of the length to the side and 0.83 of it along the shaft.
        EXPECT_DOUBLE_EQ(c.get_arrow_length_x(), 14.592);
        EXPECT_DOUBLE_EQ(c.get_arrow_template()[1].x, 14.592);
        EXPECT_DOUBLE_EQ(c.get_arrow_template()[1].y, -0.25 * 14.592);
        EXPECT_DOUBLE_EQ(c.get_arrow_template()[2].x, 0.83 * 14.592);
        // At 96 dpi a width maps to itself, on both sides of the ten cached entries.
        for (int i : {0, 1, 2, 9, 12}) EXPECT_EQ(c.get_device_width(i), i) << i;
    }
    {
        Scene s(300, 200, 600, true);
        const GKT_DrawContext& c = s.context();
        EXPECT_EQ(c.get_logpixels_x(), 600);
        EXPECT_EQ(c.get_large_radius(), 35);  // 600 / 25.4 * 1.5 = 35.4
        // 600 / 25.4 = 23.6, truncated like the large radius.
        EXPECT_EQ(c.get_small_radius(), 23);
        // The factor is 600 / 96 = 6.25 device pixels for a width of 1; a half is added before
        // truncating.
        EXPECT_EQ(c.get_device_width(1), 6);    // 6.25 + 0.5
        EXPECT_EQ(c.get_device_width(2), 13);   // 12.5 + 0.5
        EXPECT_EQ(c.get_device_width(12), 75);  // beyond the cached ten
    }
    {
        // Symbols shrink with the symbol scale.
        Scene s;
        s.mapper.set_symbol_scale(0.5);
        // The sizes are worked out when the device context is set, so the new scale needs this
        // second call. The effective resolution becomes 96 * 0.5 = 48, and 48 / 25.4 * 1.5 = 2.83
        // gives a radius of 2.
        s.mapper.set_dc(&s.dc);
        EXPECT_DOUBLE_EQ(s.context().get_px(), 48.0);
        EXPECT_EQ(s.context().get_large_radius(), 2);
        EXPECT_DOUBLE_EQ(s.context().get_arrow_length_y(), 0.152 * 48.0);
    }
}

TEST(DrawContext, NewDeviceContextEmptiesTheStyleRegistry) {
    // Declared outside the inner block so that the style destroyed together with the scene still
    // has a counter to write to.
    int realized = 0, destroyed = 0;
    {
        Scene s;
        s.context().add_style(std::make_unique<CountingStyle>("a", &realized, &destroyed));
        s.context().add_style(std::make_unique<CountingStyle>("b", &realized, &destroyed));
        // Adding a style realizes it at once, before it is drawn or looked up.
        EXPECT_EQ(realized, 2);
        EXPECT_TRUE(s.context().has_style("b"));
        // Handing over the same device context again still counts as a new one and destroys the
        // registered styles.
        s.mapper.set_dc(&s.dc);
        EXPECT_EQ(destroyed, 2);
        EXPECT_FALSE(s.context().has_style("a"));
        EXPECT_EQ(s.context().style_count(), 0);
        // This style is left registered on purpose: the scene's end has to destroy it and raise
        // the count from 2 to 3.
        s.context().add_style(std::make_unique<CountingStyle>("c", &realized, &destroyed));
    }
    EXPECT_EQ(destroyed, 3);  // the context owns what it holds
}

TEST(DrawContext, SymbolsAreSizedInMillimetres) {
    struct Case {
        int dpi;
        bool printing;
        int r1;
    };
    for (const Case& k : {Case{96, false, 5}, Case{600, true, 35}}) {
        SCOPED_TRACE(k.dpi);
        Scene s(200, 200, k.dpi, k.printing);
        // A red outline and a blue fill let the pixel checks tell strokes from interior.
        s.dc.SelectObject(plat::Pen{plat::PS_SOLID, 1, red});
        s.dc.SelectObject(plat::Brush::solid(blue));
        GKT_Symbol sym;
        sym.position = {100, 100};  // device (100, 100)
        s.context().draw_symbol(sym);
        const plat::Rect r = extent_of(s.image, red);
        // The outline reaches r1 pixels to both sides of the centre pixel, and the extra 1 makes
        // the far edges exclusive: at 96 dpi the box is {95, 95, 106, 106}.
        EXPECT_EQ(r, (plat::Rect{100 - k.r1, 100 - k.r1, 100 + k.r1 + 1, 100 + k.r1 + 1}));
        // The plus over the filled circle.
        const int r2 = s.context().get_small_radius();
        EXPECT_EQ(s.image.pixel(100, 100), red);
        EXPECT_EQ(s.image.pixel(100 + r2 - 1, 100), red);
        EXPECT_EQ(s.image.pixel(100, 100 - r2 + 1), red);
        // Two pixels off in both directions is clear of the one-pixel bars but still inside the
        // circle, so the fill shows.
        EXPECT_EQ(s.image.pixel(102, 102), blue);
    }
}

TEST(DrawContext, SymbolKindsAndOffsets) {
    Scene s(200, 200);
    s.dc.SelectObject(plat::Pen{plat::PS_SOLID, 1, red});
    s.dc.SelectObject(plat::Brush::solid(blue));
    GKT_Symbol sym;
    sym.position = {50, 150};  // device (50, 50)

    sym.kind = GKT_Symbol::circle_minus;
    s.context().draw_symbol(sym);
    // The bar of the minus runs through the centre row, while two pixels above the centre there is
    // fill.
    EXPECT_EQ(s.image.pixel(51, 50), red);
    EXPECT_EQ(s.image.pixel(50, 48), blue);  // no vertical bar

    // Double circle: a white ring with a filled small circle inside.
    sym.kind = GKT_Symbol::double_circle;
    sym.position = {150, 150};
    s.context().draw_symbol(sym);
    EXPECT_EQ(s.image.pixel(150, 50), blue);
    // With radii 5 and 3, a distance of 4 falls in the ring between the two circles, and 5 is on
    // the outer outline.
    EXPECT_EQ(s.image.pixel(154, 50), white);
    EXPECT_EQ(s.image.pixel(155, 50), red);

    // Diamond on white.
    sym.kind = GKT_Symbol::circle_diamond;
    sym.position = {50, 50};  // device (50, 150)
    s.context().draw_symbol(sym);
    EXPECT_EQ(s.image.pixel(50, 150), blue);
    // Three pixels off both ways is 4.24 from the centre, inside the large circle of radius 5 but
    // outside the diamond.
    EXPECT_EQ(s.image.pixel(53, 153), white);

    // An unknown kind draws nothing.
    plat::Image before = s.image;
    sym.kind = 7;
    sym.position = {150, 50};
    s.context().draw_symbol(sym);
    EXPECT_TRUE(s.image.same_pixels(before));

    // Offsets count in large radii: by direction (world y up), else by angle.
    GKT_Symbol o;
    o.position = {100, 100};
    EXPECT_EQ(s.context().symbol_point(o), (plat::Point{100, 100}));
    // Two large radii of 5 make an offset of 10 pixels; the angle of 180 degrees turns it left,
    // from 100 to 90.
    o.offset_factor = 2.0;
    o.offset_angle = GKT_Angle(180.0, 0);
    EXPECT_EQ(s.context().symbol_point(o), (plat::Point{90, 100}));
    // Once a direction is set it wins over the angle, which is still 180 degrees here.
    o.direction = {0.0, 1.0};
    EXPECT_EQ(s.context().symbol_point(o), (plat::Point{100, 90}));
    o.direction = {0.7071, 0.7071};
    // The offset 10 * 0.7071 = 7.071 becomes 7 before it meets the anchor, giving 100 + 7 and 100
    // - 7; cutting the sum 92.929 instead would give 92.
    EXPECT_EQ(s.context().symbol_point(o), (plat::Point{107, 93}));  // truncated, not rounded
    o.reset();
    EXPECT_FALSE(o.has_offset());
    EXPECT_FALSE(o.has_direction());
}

TEST(DrawContext, LabelAlignmentBySector) {
    // Sine and cosine of 45 degrees, which makes the diagonal directions unit vectors.
    const double h = std::sqrt(0.5);
    struct Case {
        const char* name;
        double dx, dy;
        GKT_LabelAlignment expected;
    };
    // The expected pair is horizontal then vertical, with the meaning align_rect gives it: 0 puts
    // the text right of or above the anchor, 1 centres it, 2 puts it left of or below. Directions
    // that match no sector, such as zero or the short (0.3, 0.3), fall back to {1, 0}, centred
    // above.
    const Case cases[] = {
        {"east", 1, 0, {0, 1}},         {"north-east", h, h, {0, 0}}, {"north", 0, 1, {1, 0}},
        {"north-west", -h, h, {2, 0}},  {"west", -1, 0, {2, 1}},      {"south-west", -h, -h, {2, 2}},
        {"south", 0, -1, {1, 2}},       {"south-east", h, -h, {0, 2}}, {"zero", 0, 0, {1, 0}},
        {"between sectors", 0.3, 0.3, {1, 0}},
        // sin 22.5 degrees falls in the east sector by the stored bound.
        {"east edge", 0.923879, 0.382683, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GKT_DrawContext::label_alignment(c.dx, c.dy), c.expected);
    }
}

TEST(DrawContext, AlignRectMovesTheTextOffItsAnchor) {
    struct Case {
        int h, v;
        plat::Rect expected;
    };
    // A 21 x 9 text at (100, 50).
    const Case cases[] = {
        {0, 0, {100, 41, 121, 50}}, {1, 1, {90, 46, 111, 55}}, {2, 2, {79, 50, 100, 59}},
    };
    for (const Case& c : cases) {
        // The rectangle comes in with its top left at the anchor. Centring halves the size as
        // integers: 21 / 2 = 10 moves left to 90, and 9 / 2 = 4 moves top to 46.
        plat::Rect r{100, 50, 121, 59};
        GKT_DrawContext::align_rect(r, c.h, c.v);
        EXPECT_EQ(r, c.expected) << c.h << c.v;
    }
}

TEST(DrawContext, OffsetPointRoundsHalfUpAndFlipsY) {
    // 0.5 * 3 = 1.5 rounds to 2, and the y offset is subtracted, hence -2. In the next line -1.5
    // rounds up to -1, which gives 10 - 1 = 9 and 10 + 1 = 11.
    EXPECT_EQ(GKT_DrawContext::offset_point(0, 0, 0.5, 0.5, 3, 3), (plat::Point{2, -2}));
    EXPECT_EQ(GKT_DrawContext::offset_point(10, 10, -0.5, -0.5, 3, 3), (plat::Point{9, 11}));
    EXPECT_EQ(GKT_DrawContext::offset_point(10, 10, 0.0, 1.0, 20, 20), (plat::Point{10, -10}));
}

TEST(DrawContext, LabelsLieBesideThePointInTheirDirection) {
    const double h = std::sqrt(0.5);
    struct Case {
        const char* name;
        double dx, dy;
        int side_x;  // -1 text left of the point, 0 across it, 1 right of it
        int side_y;  // -1 above, 0 across, 1 below
    };
    const Case cases[] = {
        {"east", 1, 0, 1, 0},   {"north-east", h, h, 1, -1}, {"north", 0, 1, 0, -1},  {"north-west", -h, h, -1, -1},
        {"west", -1, 0, -1, 0}, {"south-west", -h, -h, -1, 1}, {"south", 0, -1, 0, 1}, {"south-east", h, -h, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh scene for every case keeps the ink of earlier labels out of the measured extent.
        Scene s(200, 200);
        s.dc.SelectObject(plat::point_font(100, "Arial", s.dc));
        s.dc.SetTextColor(red);
        s.dc.SetBkMode(plat::TRANSPARENT);
        const int x = 100, y = 100, gap = 4;
        s.context().draw_label("Wg", x, y, c.dx, c.dy, gap, gap);
        const plat::Rect t = extent_of(s.image, red);
        // The position checks mean nothing on an empty extent, so a label that left no ink ends
        // the test here.
        ASSERT_FALSE(t.is_empty());
        if (c.side_x > 0) {
            EXPECT_GE(t.left, x);
        } else if (c.side_x < 0) {
            EXPECT_LE(t.right, x);
        } else {
            // The ink of the glyphs need not fill the text box evenly, so the centre is allowed
            // two pixels of slack.
            EXPECT_NEAR((t.left + t.right) / 2.0, x, 2.0);
        }
        if (c.side_y < 0) {
            EXPECT_LE(t.bottom, y);
        } else if (c.side_y > 0) {
            EXPECT_GE(t.top, y);
        } else {
            EXPECT_TRUE(t.top < y && t.bottom > y);
        }
    }
}

TEST(DrawContext, LabelAnchorTruncatesAfterAddingAHalf) {
    Scene s;
    s.dc.SelectObject(plat::point_font(100, "Arial", s.dc));
    // dx = -0.5, sx = 3: trunc(-1.5 + 0.5) = -1. (-0.5, 0) lies in no
    // sector, so the text is centred above, as for a zero direction.
    const plat::Rect r = s.context().label_rect("A", 50, 60, -0.5, 0.0, 3, 3);
    // The reference label sits at the already shifted anchor 50 - 1 = 49 with no direction and no
    // gap. The y stays 60, since trunc(0 + 0.5) = 0.
    const plat::Rect at = s.context().label_rect("A", 49, 60, 0.0, 0.0, 0, 0);
    EXPECT_EQ(r, at);
}

TEST(DrawContext, ArrowheadPointsAlongItsDirection) {
    // A 3-4-5 direction keeps the slanted case whole: 80 * 0.6 = 48 and 80 * 0.8 = 64, so the tip
    // is (100 + 48, 100 - 64).
    const double s5 = 0.6, c5 = 0.8;
    struct Case {
        const char* name;
        double dx, dy;
        bool head_at_start;
        plat::Point tip;  // where the head's point is
    };
    // From (100, 100) by 80 pixels.
    const Case cases[] = {
        {"east", 1, 0, false, {180, 100}},       {"north", 0, 1, false, {100, 20}},
        {"west, head at start", -1, 0, true, {100, 100}}, {"slanted", s5, c5, false, {148, 36}},
        {"slanted, head at start", s5, c5, true, {100, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s(200, 200);
        // A pen unlike the two passed to draw_arrow, so a missing restore would show.
        s.dc.SelectObject(plat::Pen{plat::PS_SOLID, 1, black});
        // The head is drawn in red and the shaft in blue, which lets the checks below measure them
        // separately.
        s.context().draw_arrow(100, 100, c.dx, c.dy, 80, 80, c.head_at_start, plat::Pen{plat::PS_SOLID, 1, red},
                               plat::Pen{plat::PS_SOLID, 1, blue}, plat::Brush::solid(red));
        EXPECT_EQ(s.dc.GetPen(), (plat::Pen{plat::PS_SOLID, 1, black}));  // restored
        const plat::Rect head = extent_of(s.image, red);
        ASSERT_FALSE(head.is_empty());
        // The head is about 15 pixels long and lies at the tip, its body
        // towards the other end of the line.
        EXPECT_LE(std::max(head.width(), head.height()), 17);
        // One pixel of slack is granted on all four sides; on the right and bottom it comes from
        // comparing with the exclusive edge.
        EXPECT_TRUE(head.left - 1 <= c.tip.x && c.tip.x <= head.right && head.top - 1 <= c.tip.y &&
                    c.tip.y <= head.bottom);
        // The end of the shaft without the head: the far end when the head is at the start, else
        // the start point.
        const plat::Point other = c.head_at_start ? GKT_DrawContext::offset_point(100, 100, c.dx, c.dy, 80, 80)
                                                  : plat::Point{100, 100};
        const double hx = (head.left + head.right) / 2.0, hy = (head.top + head.bottom) / 2.0;
        // The head's centre lies between the tip and the other end.
        const double along = (hx - c.tip.x) * (other.x - c.tip.x) + (hy - c.tip.y) * (other.y - c.tip.y);
        // This is the dot product of tip-to-centre and tip-to-other-end. A head drawn backwards,
        // beyond the tip, would make it negative.
        EXPECT_GT(along, 0.0);
        // The line joins both ends.
        EXPECT_GT(count_of(s.image, blue, {other.x - 2, other.y - 2, other.x + 3, other.y + 3}), 0);
        EXPECT_EQ(count_not(s.image, white, {0, 0, 200, 200}) > 0, true);
    }
}

TEST(DrawContext, StyleRegistryFindsNamesExactly) {
    // The counters outlive the scene, whose styles count on them when destroyed.
    int realized = 0, destroyed = 0;
    Scene s;
    s.context().add_style(std::make_unique<CountingStyle>("{A}", &realized, &destroyed));
    s.context().add_style(std::make_unique<CountingStyle>("{B}installed", &realized, &destroyed));
    // A null style is ignored: the count further down is 3 after three real styles.
    s.context().add_style(nullptr);
    int i = -1;
    EXPECT_TRUE(s.context().find_style("{B}installed", i));
    EXPECT_EQ(i, 1);
    // Lookup is case-sensitive and takes no prefix for a match, so neither "{a}" nor "{B}" is
    // found.
    EXPECT_FALSE(s.context().has_style("{a}"));
    EXPECT_FALSE(s.context().has_style("{B}"));
    // A duplicate name is kept but the first registration answers.
    s.context().add_style(std::make_unique<CountingStyle>("{A}", &realized, &destroyed));
    EXPECT_TRUE(s.context().find_style("{A}", i));
    EXPECT_EQ(i, 0);
    EXPECT_EQ(s.context().style_count(), 3);

    // Unknown names draw nothing, hit nothing and leave the bounds alone.
    GKT_NodeShape node;
    node.point = {100, 100};
    node.kind = GKT_NodeShape::ring;
    // Arbitrary values, so that a write by the unknown-style path would be noticed.
    plat::Rect r{1, 2, 3, 4};
    s.context().get_shape_bounds("{C}", node, r);
    EXPECT_EQ(r, (plat::Rect{1, 2, 3, 4}));
    EXPECT_FALSE(s.context().shape_hits_rect("{C}", node, {0, 0, 300, 200}));
    s.context().draw_shape("{C}", node);
    EXPECT_EQ(count_not(s.image, white, s.image.bounds()), 0);
    // The base style bounds nothing: the reset rectangle stays inverted.
    s.context().get_shape_bounds("{A}", node, r);
    EXPECT_EQ(r, (plat::Rect{0x7FFFFFFF, 0x7FFFFFFF, -0x7FFFFFFF, -0x7FFFFFFF}));
}

TEST(DrawContext, AngleUnits) {
    // Unit code 0 takes degrees and a lone argument is radians. With code 2, 60 has the cosine
    // 0.5, as 60 degrees would.
    EXPECT_DOUBLE_EQ(GKT_Angle(90.0, 0).get_radians(), M_PI / 2);
    EXPECT_DOUBLE_EQ(GKT_Angle(1.0).get_radians(), 1.0);
    EXPECT_NEAR(GKT_Angle(60.0, 2).cos(), 0.5, 1e-12);
    // A segment point is interpolated from the first end: a quarter of the way to (10, -4) is
    // (2.5, -1).
    GKT_Segment seg{0, 0, 10, -4};
    EXPECT_DOUBLE_EQ(seg.point_at(0.25).x, 2.5);
    EXPECT_DOUBLE_EQ(seg.point_at(0.25).y, -1.0);
}

}  // namespace
