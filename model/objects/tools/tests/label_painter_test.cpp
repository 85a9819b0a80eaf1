/*
 * Drives the label painter against a small white image and judges it by the rectangles and pixels
 * that come back. The fixture ties together an image, a Cairo context that draws on it and a view
 * mapper. Drawing tests ask GetLabelBox where a label should lie, call DrawLabel with the same
 * arguments, then look for colours inside and outside that box. Font choice, font reuse, turning,
 * filling, hatching and restoring the context are checked separately. Two tests write their
 * picture to a PNG before checking its pixels.
 */
#include "model/objects/tools/label_painter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "framework/entities/view_mapper.h"
#include "plat/gdi.h"
#include "plat/image.h"
#include "platform/testing/image_probe.h"

namespace {

// These four colours all differ, so a pixel's exact value tells background, border, fill and text
// apart. Black is not passed to DrawLabel: it is the border colour the painter uses by itself.
constexpr plat::Colour kWhite = plat::rgb(255, 255, 255);
constexpr plat::Colour kBlack = plat::rgb(0, 0, 0);
constexpr plat::Colour kFill = plat::rgb(255, 255, 0);
constexpr plat::Colour kText = plat::rgb(0, 0, 255);

std::filesystem::path png_path(const std::string& name) { return plat::fake::review_image_path(name); }

// A 300 x 200 pixel view, one pixel a world unit: world (x, y) is device (x, 200 - y).
class LabelPainterTest : public ::testing::Test {
protected:
    LabelPainterTest() : image_(300, 200, kWhite), dc_(image_) {
        mapper_.set_device_origin(0, 0);
        mapper_.set_device_size(300, 200);
        mapper_.set_world_origin(0.0, 200.0);
        mapper_.set_world_size(300.0, 200.0);
        mapper_.set_dc(&dc_);
    }

    // The text's size in the painter's font, unturned.
    plat::Size text_size(CLabelPainter& painter, const std::string& text) {
        plat::Rect box;
        // The box is thrown away. The call is there so that the painter has made its font for this
        // context before get_label_font reads it.
        painter.GetLabelBox(dc_, mapper_, text, {0, 0}, 0, CLabelPainter::kCodeNone, box);
        plat::Font f = painter.get_label_font();
        // Clears any turn in the local font, so the size measured is that of level text.
        f.escapement = f.orientation = 0;
        const plat::Font old = dc_.SelectObject(f);
        plat::Rect r{0, 0, 0, 0};
        // DT_CALCRECT measures without drawing. The rectangle starts at (0, 0), so its right and
        // bottom come back as the width and height.
        dc_.DrawText(text, r, plat::DT_CALCRECT | plat::DT_NOCLIP);
        dc_.SelectObject(old);
        return {r.right, r.bottom};
    }

    // Right and bottom are exclusive, so {10, 10, 12, 11} covers two pixels. The colour must match
    // exactly; a blended shade is not counted.
    int count(plat::Colour c, plat::Rect area) const {
        int n = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x) n += image_.pixel(x, y) == c;
        return n;
    }

    // The context is built on the image, so the image must be declared first: members are
    // constructed in the order of declaration and destroyed in reverse.
    plat::Image image_;
    plat::CairoDc dc_;
    GKT_ViewMapper mapper_;
};

TEST_F(LabelPainterTest, BoxFollowsAlignmentCodeAndIsInflatedByThreePixels) {
    CLabelPainter painter;
    const plat::Size s = text_size(painter, "Label");
    // With an empty text size several alignments would give the same box, and the cases below
    // would prove little.
    ASSERT_GT(s.cx, 10);
    ASSERT_GT(s.cy, 5);
    const int ax = 150, ay = 100;  // the anchor's device point
    struct Case {
        const char* name;
        int code;
        int left, top;
    };
    // Top left corners before the margin is added. For a text of 40 x 16, "above" gives (130, 84);
    // with three pixels on each side the box is {127, 81, 173, 103}. The two sideways codes also
    // keep a gap of 2 pixels from the anchor.
    const Case cases[] = {
        {"above", CLabelPainter::kCodeAbove, ax - s.cx / 2, ay - s.cy},
        {"below", CLabelPainter::kCodeBelow, ax - s.cx / 2, ay},
        {"right of", CLabelPainter::kCodeRightOf, ax + 2, ay - s.cy / 2},
        {"left of", CLabelPainter::kCodeLeftOf, ax - s.cx - 2, ay - s.cy / 2},
        {"centred", CLabelPainter::kCodeCentred, ax - s.cx / 2, ay - s.cy / 2},
        {"origin", CLabelPainter::kCodeNone, ax, ay},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plat::Rect box;
        ASSERT_TRUE(painter.GetLabelBox(dc_, mapper_, "Label", {150.0, 100.0}, 0, c.code, box));
        EXPECT_EQ(box, (plat::Rect{c.left - 3, c.top - 3, c.left + s.cx + 3, c.top + s.cy + 3}));
    }
}

TEST_F(LabelPainterTest, ItalicBoxWidensWithPointSize) {
    struct Case {
        int points;
        int extra;
    };
    // Sizes 27 and 28 sit on either side of the step where an italic box starts to widen; the
    // larger sizes show that the extra grows with the font.
    const Case cases[] = {{27, 0}, {28, 2}, {36, 5}, {48, 9}, {72, 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points);
        CLabelPainter upright, italic;
        CLabelLogFont font;
        upright.SetFont(c.points, font);
        // The flag is raised only after the upright painter has been given the font, so the two
        // painters differ in nothing but the slant.
        font.italic = 1;
        italic.SetFont(c.points, font);
        plat::Rect a, b;
        ASSERT_TRUE(upright.GetLabelBox(dc_, mapper_, "W", {50, 100}, 0, CLabelPainter::kCodeNone, a));
        ASSERT_TRUE(italic.GetLabelBox(dc_, mapper_, "W", {50, 100}, 0, CLabelPainter::kCodeNone, b));
        const plat::Size si = text_size(italic, "W");
        const plat::Size su = text_size(upright, "W");
        // Subtracting each text's own width leaves just the padding, since italic glyphs may
        // measure differently from upright ones. With 3 pixels on each side of the upright text,
        // the italic padding at 36 points is 6 + 5 = 11.
        EXPECT_EQ(b.width() - si.cx, a.width() - su.cx + c.extra);
    }
}

TEST_F(LabelPainterTest, TooSmallFontGivesNoBoxAndDrawsNothing) {
    CLabelPainter painter;
    painter.SetFont(3, CLabelLogFont{});
    plat::Rect box;
    EXPECT_FALSE(painter.GetLabelBox(dc_, mapper_, "tiny", {100, 100}, 0, 4, box));
    EXPECT_FALSE(painter.DrawLabel(dc_, mapper_, "tiny", {100, 100}, 0, kText, kFill, 4));
    // All 60000 pixels must still be white, so a refused label leaves no border or fill behind
    // either.
    EXPECT_EQ(count(kWhite, image_.bounds()), 300 * 200);
}

TEST_F(LabelPainterTest, FontReuseCounterAndChangedFlag) {
    CLabelPainter painter;
    int points = 0;
    CLabelLogFont font;
    // A new painter reports its font as changed and overwrites both arguments with its defaults.
    EXPECT_TRUE(painter.GetFont(points, font));
    EXPECT_EQ(points, 10);
    EXPECT_EQ(font.face, "Arial");
    EXPECT_EQ(font.weight, 400);

    plat::Rect box;
    painter.GetLabelBox(dc_, mapper_, "a", {10, 10}, 0, 4, box);
    // Without reuse the counter stays at -1. Measuring a label has made the font, which also
    // lowers the changed flag checked next.
    EXPECT_EQ(painter.GetFontReuse(), -1);
    EXPECT_FALSE(painter.GetFont(points, font));

    // Setting the counter to 0 turns reuse on; the next measured label raises it to 1.
    painter.SetFontReuse(0);
    painter.GetLabelBox(dc_, mapper_, "a", {10, 10}, 0, 4, box);
    EXPECT_EQ(painter.GetFontReuse(), 1);
    // Kept: a new size is not made while the font is reused.
    const plat::Font kept = painter.get_label_font();
    painter.SetFont(30, CLabelLogFont{});
    painter.GetLabelBox(dc_, mapper_, "a", {10, 10}, 0, 4, box);
    EXPECT_EQ(painter.get_label_font(), kept);
    // The 30 point font was asked for but never made, so the changed flag is still up after
    // measuring.
    EXPECT_TRUE(painter.GetFont(points, font));
}

TEST(LabelPainter, BoxTurnsByWholeDegreesAboutTheAnchor) {
    // The anchor lies halfway down the box's left edge, so the right top corner is 200 right of it
    // and 10 above.
    const plat::Rect box{300, 290, 500, 310};
    const plat::Point anchor{300, 300};
    struct Case {
        const char* name;
        int rotation;
        plat::Point top_right;  // the turned (right, top) corner
    };
    // Rotation is in tenths of a degree, cut to whole degrees. A quarter turn takes the offset
    // (200, -10) to (-10, -200), which puts the corner at (290, 100).
    const Case cases[] = {
        {"none", 0, {500, 290}},
        // 4 degrees counter-clockwise on screen; 4.5 would give y 74.
        {"45 tenths turn by 4 degrees", 45, {499, 276}},
        {"quarter turn", 900, {290, 100}},
        {"minus quarter turn", -900, {310, 500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plat::Point corners[4];
        CLabelPainter::TurnedCorners(box, anchor, c.rotation, corners);
        EXPECT_EQ(corners[1], c.top_right);
    }
}

TEST_F(LabelPainterTest, DrawsFilledBorderedBoxWithTextInside) {
    CLabelPainter painter;
    plat::Rect box;
    ASSERT_TRUE(painter.GetLabelBox(dc_, mapper_, "Ruler 12", {150, 100}, 0, 4, box));
    ASSERT_TRUE(painter.DrawLabel(dc_, mapper_, "Ruler 12", {150, 100}, 0, kText, kFill, 4));
    // Saved ahead of the pixel checks, so a failing run still leaves a picture to look at.
    image_.write_png(png_path("label_boxed.png"));
    // Border on all four sides, fill inside, text pixels inside, nothing outside.
    EXPECT_EQ(image_.pixel(box.left, (box.top + box.bottom) / 2), kBlack);
    // The box's right and bottom are exclusive, so the last border column is right - 1 and the
    // last row bottom - 1.
    EXPECT_EQ(image_.pixel(box.right - 1, (box.top + box.bottom) / 2), kBlack);
    EXPECT_EQ(image_.pixel((box.left + box.right) / 2, box.top), kBlack);
    EXPECT_EQ(image_.pixel((box.left + box.right) / 2, box.bottom - 1), kBlack);
    // One pixel in from the corner is already fill, which holds the border to a thickness of one
    // pixel.
    EXPECT_EQ(image_.pixel(box.left + 1, box.top + 1), kFill);
    EXPECT_GT(count(kText, box), 20);
    // A box of 60 x 22 leaves 60000 - 1320 = 58680 white pixels. The equality covers both
    // directions: white gaps in the box raise the count, and paint outside lowers it.
    const int outside = 300 * 200 - box.width() * box.height();
    EXPECT_EQ(count(kWhite, image_.bounds()), outside);
}

TEST_F(LabelPainterTest, NoFillNoBorderDrawsOnlyTheText) {
    CLabelPainter painter;
    painter.SetNoFill(true);
    painter.SetNoBorder(true);
    plat::Rect box;
    ASSERT_TRUE(painter.GetLabelBox(dc_, mapper_, "Text", {150, 100}, 0, 4, box));
    // A fill colour is still passed, so its absence below must come from the no-fill setting and
    // not from the argument.
    ASSERT_TRUE(painter.DrawLabel(dc_, mapper_, "Text", {150, 100}, 0, kText, kFill, 4));
    EXPECT_EQ(count(kFill, image_.bounds()), 0);
    EXPECT_EQ(count(kBlack, image_.bounds()), 0);
    EXPECT_GT(count(kText, box), 20);
    EXPECT_EQ(image_.pixel(box.left, box.top), kWhite);
}

TEST_F(LabelPainterTest, HatchLaysDiagonalsInTextColourOverTheBox) {
    CLabelPainter painter;
    painter.SetHatch(true);
    painter.SetNoFill(true);
    plat::Rect box;
    ASSERT_TRUE(painter.GetLabelBox(dc_, mapper_, "Selected", {150, 100}, 0, 4, box));
    painter.DrawLabel(dc_, mapper_, "Selected", {150, 100}, 0, kText, kFill, 4);
    // The hatch reaches into the margin between the border and the text.
    const plat::Rect margin{box.left + 1, box.top + 1, box.right - 1, box.top + 3};
    // These two rows lie inside the border but above the text, which starts 3 pixels down, so text
    // colour found here comes from the hatch.
    EXPECT_GT(count(kText, margin), 0);
}

// A hatched, turned label changes pens, brushes, font, colours and modes on
// the way; the caller's context comes back as it was.
TEST_F(LabelPainterTest, DrawingLeavesTheContextAsItWas) {
    // The pen, text colour and background mode are set to unusual values, so a painter that merely
    // put back common defaults would be caught.
    dc_.SelectObject(plat::Pen{plat::PS_DASH, 2, 0x123456});
    dc_.SetTextColor(0x00AA00);
    dc_.SetBkMode(plat::OPAQUE);
    const plat::Pen pen = dc_.GetPen();
    const plat::Brush brush = dc_.GetBrush();
    const plat::Font font = dc_.GetFont();
    const unsigned align = dc_.GetTextAlign();
    CLabelPainter painter;
    painter.SetHatch(true);
    // 300 tenths is a turn of 30 degrees, which takes the painter through its turned drawing as
    // well as the hatch.
    ASSERT_TRUE(painter.DrawLabel(dc_, mapper_, "Turned", {150, 100}, 300, kText, kFill, 4));
    EXPECT_EQ(dc_.GetPen(), pen);
    EXPECT_EQ(dc_.GetBrush(), brush);
    EXPECT_EQ(dc_.GetFont(), font);
    EXPECT_EQ(dc_.GetTextColor(), 0x00AA00u);
    EXPECT_EQ(dc_.GetBkMode(), plat::OPAQUE);
    EXPECT_EQ(dc_.GetTextAlign(), align);
}

TEST_F(LabelPainterTest, TurnedLabelDrawsTurnedBoxAndText) {
    CLabelPainter painter;
    plat::Rect box;
    ASSERT_TRUE(painter.GetLabelBox(dc_, mapper_, "Turned label", {150, 100}, 900, 5, box));
    ASSERT_TRUE(painter.DrawLabel(dc_, mapper_, "Turned label", {150, 100}, 900, kText, kFill, 5));
    image_.write_png(png_path("label_turned_90.png"));
    // A quarter turn counter-clockwise about the anchor: the box now lies above
    // the anchor and to the right of x = anchor, as tall as the text was wide.
    int top = 200, bottom = 0, left = 300, right = 0;
    // The limits start reversed, top at 200 and bottom at 0, so the first painted pixel sets all
    // four.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            if (image_.pixel(x, y) != kWhite) {
                top = std::min(top, y), bottom = std::max(bottom, y);
                left = std::min(left, x), right = std::max(right, x);
            }
    // The box returned for a turned label is the unturned one, so its width is compared with the
    // painted height. Both limits are inclusive, hence the + 1; 2 pixels allow for rounding.
    EXPECT_NEAR(bottom - top + 1, box.width(), 2);
    EXPECT_NEAR(right - left + 1, box.height(), 2);
    // The margin of 3 pixels carries the box slightly past the anchor, and one more is allowed for
    // rounding.
    EXPECT_LE(bottom, 100 + 4);
    EXPECT_GE(left, 150 - 4);
    EXPECT_GT(count(kText, {left, top, right + 1, bottom + 1}), 20);
}

}  // namespace
