#include "plat/gdi.h"

#include <cairo/cairo-pdf.h>
#include <cairo/cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iterator>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace plat;

namespace {

constexpr Colour kWhite = rgb(255, 255, 255);
constexpr Colour kRed = rgb(255, 0, 0);
constexpr Colour kBlue = rgb(0, 0, 255);
constexpr Colour kBlack = 0;

int count(const Image& img, Colour c, Rect r) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) n += img.pixel(x, y) == c;
    return n;
}
int count(const Image& img, Colour c) { return count(img, c, img.bounds()); }

// Bounding box of the pixels that differ from the background.
Rect ink(const Image& img, Colour background = kWhite) {
    Rect box{img.width(), img.height(), 0, 0};
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != background) {
                box.left = std::min(box.left, x), box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1), box.bottom = std::max(box.bottom, y + 1);
            }
    return box.is_empty() ? Rect{} : box;
}

// A busy picture, so that inversion and XOR have something to undo.
Image scene(int w = 120, int h = 90) {
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.set_pixel(x, y, rgb(x * 7 + y, y * 5 + 3 * x, (x ^ y) * 11));
    return img;
}

// Reproducible pseudo-random numbers in [0, range) for generated cases.
class Random {
public:
    explicit Random(std::uint32_t seed) : seed_(seed) {}
    int operator()(int range) {
        seed_ = seed_ * 1664525u + 1013904223u;
        return int((seed_ >> 8) % std::uint32_t(range));
    }

private:
    std::uint32_t seed_;
};

// The pen and brush a generated shape is drawn with.
struct ShapeStyle {
    Pen pen;
    Brush brush;
};

Font arial(int height) {
    Font f;
    f.face = "Arial";
    f.height = height;
    return f;
}

}  // namespace

TEST(CairoDc, LineHasItsColourAndWidthAndOmitsItsLastPixel) {
    Image img(100, 100);
    CairoDc dc(img);
    dc.SelectObject(Pen{PS_SOLID, 1, kRed});
    dc.MoveTo(10, 10);
    dc.LineTo(30, 10);
    EXPECT_EQ(count(img, kRed, {10, 10, 30, 11}), 20);
    EXPECT_EQ(img.pixel(30, 10), kWhite);
    EXPECT_EQ(img.pixel(9, 10), kWhite);
    EXPECT_EQ(dc.GetCurrentPosition(), (Point{30, 10}));

    // A diagonal is one pixel per step.
    dc.MoveTo(40, 40);
    dc.LineTo(50, 50);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(img.pixel(40 + i, 40 + i), kRed) << i;
    EXPECT_EQ(img.pixel(50, 50), kWhite);
    EXPECT_EQ(count(img, kRed, {40, 40, 51, 51}), 10);

    // A shallow line steps once per column.
    img.fill(kWhite);
    dc.MoveTo(0, 0);
    dc.LineTo(40, 10);
    EXPECT_EQ(count(img, kRed), 40);
    for (int x = 0; x < 40; ++x) EXPECT_EQ(count(img, kRed, {x, 0, x + 1, 100}), 1) << x;
}

TEST(CairoDc, WidePenCoversItsWidth) {
    struct Case {
        const char* name;
        Pen pen;
        int rows;  // rows covered across a horizontal line
        int left;  // first column
    };
    const Case cases[] = {
        {"flat 5", {PS_SOLID | PS_GEOMETRIC | PS_ENDCAP_FLAT, 5, kBlue}, 5, 20},
        {"flat 4", {PS_SOLID | PS_GEOMETRIC | PS_ENDCAP_FLAT, 4, kBlue}, 4, 20},
        {"square 3", {PS_SOLID | PS_GEOMETRIC | PS_ENDCAP_SQUARE, 3, kBlue}, 3, 19},
        {"CreatePen 3 is round", {PS_SOLID, 3, kBlue}, 3, 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image img(100, 100);
        CairoDc dc(img);
        dc.SelectObject(c.pen);
        dc.MoveTo(20, 50);
        dc.LineTo(80, 50);
        const Rect box = ink(img);
        EXPECT_EQ(box.height(), c.rows);
        EXPECT_EQ(box.left, c.left);
        EXPECT_EQ(count(img, kBlue, {40, 0, 41, 100}), c.rows);
        EXPECT_EQ(count(img, kBlue) + count(img, kWhite), 100 * 100) << "no other colours: antialiasing is off";
    }
}

// A Dc keeps the round caps of the steps it has drawn: a boundary drawn in
// many short steps, some repeated, some sharing a place in that store, draws
// each step as a Dc drawing it alone does.
TEST(CairoDc, ShortWideStepsDrawAsEachAlone) {
    Random next(99);
    Image walked(80, 80);
    CairoDc dc(walked);
    dc.SetROP2(R2_XORPEN);  // overlapping steps stay apart in the picture
    Image alone(80, 80);
    Point at{40, 40};
    for (int step = 0; step < 600; ++step) {
        const int width = 2 + next(9);  // round caps up to 10 pixels
        const Point to{std::clamp(at.x + next(13) - 6, 5, 75), std::clamp(at.y + next(13) - 6, 5, 75)};
        const Pen pen{PS_SOLID, width, rgb(next(256), next(256), next(256))};
        for (CairoDc* d : {&dc, static_cast<CairoDc*>(nullptr)}) {
            std::optional<CairoDc> fresh;
            if (!d) {
                fresh.emplace(alone);
                fresh->SetROP2(R2_XORPEN);
                d = &*fresh;
            }
            d->SelectObject(pen);
            d->MoveTo(at.x, at.y);
            d->LineTo(to.x, to.y);
        }
        at = to;
    }
    EXPECT_TRUE(walked.same_pixels(alone));
    EXPECT_FALSE(walked.same_pixels(Image(80, 80)));
}

// A Dc keeps the rows of the short wide steps it has drawn and draws them
// again elsewhere between the same powers of two (across them the
// arithmetic rounds otherwise): one Dc drawing every step, among those it
// drew before, draws each as a fresh Dc drawing it alone. Few steps and
// pens, so that they repeat and share places in the store; diagonals, whose
// outlines cross pixel centres; places on both sides of 128 and 256.
TEST(CairoDc, KeptWideStepsDrawAsAFreshDcDoes) {
    Random next(2718);
    const int caps[] = {PS_SOLID, PS_SOLID | PS_GEOMETRIC | PS_ENDCAP_FLAT, PS_SOLID | PS_GEOMETRIC | PS_ENDCAP_SQUARE};
    constexpr int kSide = 300, kReach = 24;
    Image kept(kSide, kSide), fresh(kSide, kSide);
    CairoDc many(kept);
    int drawn = 0;
    for (int step = 0; step < 1000; ++step) {
        const Pen pen{caps[next(3)], 2 + next(7), rgb(next(256), next(256), next(200))};
        const int dx = next(9) - 4, dy = step % 2 == 0 ? dx * (next(2) * 2 - 1) * (1 + next(2)) : next(9) - 4;
        const Point a{100 + next(190), 100 + next(190)};
        CairoDc alone(fresh);
        for (CairoDc* dc : {&many, &alone}) {
            dc->SelectObject(pen);
            dc->MoveTo(a.x, a.y);
            dc->LineTo(a.x + dx, a.y + dy);
        }
        int differ = 0, inked = 0;
        for (int y = a.y - kReach; y < a.y + kReach; ++y)
            for (int x = a.x - kReach; x < a.x + kReach; ++x) {
                differ += kept.pixel(x, y) != fresh.pixel(x, y);
                inked += kept.pixel(x, y) != kWhite;
            }
        ASSERT_EQ(differ, 0) << "step " << step << ": (" << dx << ", " << dy << ") with " << pen.width << " at ("
                             << a.x << ", " << a.y << ")";
        drawn += inked > 0;
        many.FillSolidRect({a.x - kReach, a.y - kReach, a.x + kReach, a.y + kReach}, kWhite);
        alone.FillSolidRect({a.x - kReach, a.y - kReach, a.x + kReach, a.y + kReach}, kWhite);
    }
    EXPECT_GT(drawn, 900);  // all but flat steps of no length
}

// A wide line is the same drawn whole or band by band under clips of a few
// rows, as a view repaints what was hidden, for every cap, width and
// direction.
TEST(CairoDc, WideLinesDrawTheSameInBands) {
    Random next(4242);
    const int caps[] = {PS_SOLID, PS_SOLID | PS_GEOMETRIC | PS_ENDCAP_FLAT, PS_SOLID | PS_GEOMETRIC | PS_ENDCAP_SQUARE};
    constexpr int kSide = 160, kBand = 13;
    Image whole(kSide, kSide), banded(kSide, kSide);
    CairoDc one(whole), bands(banded);
    for (int line = 0; line < 300; ++line) {
        const Pen pen{caps[line % 3], 2 + next(11), rgb(next(256), next(256), next(256))};
        const Point a{next(kSide + 40) - 20, next(kSide + 40) - 20}, b{next(kSide + 40) - 20, next(kSide + 40) - 20};
        one.SelectObject(pen);
        one.MoveTo(a.x, a.y);
        one.LineTo(b.x, b.y);
        bands.SelectObject(pen);
        for (int top = 0; top < kSide; top += kBand) {
            const int saved = bands.SaveDC();
            bands.IntersectClipRect(0, top, kSide, top + kBand);
            bands.MoveTo(a.x, a.y);
            bands.LineTo(b.x, b.y);
            bands.RestoreDC(saved);
        }
        ASSERT_TRUE(banded.same_pixels(whole)) << "line " << line;
    }
}

namespace {

// A Dc that draws everything itself, as a Dc without bands does.
class OnePassDc : public CairoDc {
public:
    using CairoDc::CairoDc;
    bool DrawInRowBands(int, const std::vector<int>&, const std::function<void(Dc&)>&) override { return false; }
};

// Shapes of every kind and style, across the clip's sides and the bands'
// rows, drawn in turn.
void draw_generated_shapes(Dc& dc, std::uint32_t seed, Size image) {
    const ShapeStyle styles[] = {
        {Pen{PS_SOLID, 1, kBlack}, Brush::solid(kRed)},     {Pen{PS_NULL, 1, kBlack}, Brush::solid(kBlue)},
        {Pen{PS_SOLID, 1, kBlue}, Brush::null()},           {Pen{PS_DOT, 1, kBlack}, Brush::solid(kRed)},
        {Pen{PS_SOLID, 1, kBlack}, Brush::hatched(HS_CROSS, kBlue)}, {Pen{PS_SOLID, 3, kRed}, Brush::solid(kWhite)},
    };
    Random next(seed);
    for (int shape = 0; shape < 600; ++shape) {
        const ShapeStyle& style = styles[std::size_t(shape) % std::size(styles)];
        dc.SelectObject(style.pen);
        dc.SelectObject(style.brush);
        const int size = 2 + next(shape % 5 == 0 ? 300 : 30);
        const int x0 = next(image.cx + 20) - 10, y0 = next(image.cy + 20) - 10;
        std::vector<Point> points;
        for (int k = 3 + next(4); k > 0; --k) points.push_back({x0 + next(size), y0 + next(size)});
        switch (shape % 4) {
            case 0:
            case 1: dc.Polygon(points); break;
            case 2: dc.Polyline(points); break;
            default: dc.Ellipse(x0, y0, x0 + size, y0 + 1 + next(size)); break;
        }
    }
}

}  // namespace

// Drawn in bands of rows side by side, shapes land pixel for pixel as drawn
// by one Dc in one pass: whole images and clips, bands of one height and
// bands cut where the work lies, a few rows to many.
TEST(CairoDc, ShapesDrawnInRowBandsLandAsInOnePass) {
    struct Case {
        const char* name;
        Size image;
        Rect clip;
        int bands;
        std::vector<int> work_rows;
        std::vector<int> tops;  // the bands' first rows, in order
    };
    std::vector<int> bunched;  // three quarters of the work in rows 300 to 339
    for (int k = 0; k < 300; ++k) bunched.push_back(300 + k % 40);
    for (int k = 0; k < 100; ++k) bunched.push_back(k * 4);
    const Case cases[] = {
        {"the whole image in four bands", {160, 400}, {0, 0, 160, 400}, 4, {}, {0, 100, 200, 300}},
        {"a clip inside the image in three", {160, 400}, {7, 13, 150, 389}, 3, {}, {13, 138, 263}},
        {"more bands than rows allow", {90, 300}, {3, 2, 88, 299}, 12, {}, {2, 76, 150, 224}},
        {"bands cut where the work lies", {160, 400}, {0, 0, 160, 400}, 4, bunched, {0, 303, 315, 328}},
        {"work outside the clip kept to its rows", {160, 400}, {7, 13, 150, 389}, 3,
         {-50, -40, 20, 30, 500, 600}, {13, 20, 388}},
        {"all the work in one row", {160, 400}, {0, 0, 160, 400}, 4, {120, 120, 120}, {0, 120}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (std::uint32_t seed : {11u, 2024u}) {
            Image banded = scene(c.image.cx, c.image.cy), whole = banded;
            CairoDc dc(banded);
            dc.IntersectClipRect(c.clip.left, c.clip.top, c.clip.right, c.clip.bottom);
            dc.SetBkColor(kBlue);
            dc.SetPolyFillMode(WINDING);
            std::mutex mutex;
            std::vector<int> tops;
            ASSERT_TRUE(dc.DrawInRowBands(c.bands, c.work_rows, [&](Dc& band) {
                Rect box;
                band.GetClipBox(box);
                EXPECT_TRUE(box.left == c.clip.left && box.right == c.clip.right && box.top >= c.clip.top &&
                            box.bottom <= c.clip.bottom && !box.is_empty());
                EXPECT_EQ(band.GetBkColor(), kBlue);
                EXPECT_EQ(band.GetPolyFillMode(), WINDING);
                draw_generated_shapes(band, seed, c.image);
                const std::lock_guard<std::mutex> lock(mutex);
                tops.push_back(box.top);
            }));
            std::sort(tops.begin(), tops.end());
            EXPECT_EQ(tops, c.tops);
            OnePassDc one(whole);
            one.IntersectClipRect(c.clip.left, c.clip.top, c.clip.right, c.clip.bottom);
            one.SetBkColor(kBlue);
            one.SetPolyFillMode(WINDING);
            draw_generated_shapes(one, seed, c.image);
            EXPECT_TRUE(banded.same_pixels(whole)) << "seed " << seed;
            // What the Dc itself draws next comes on top, under its own clip.
            Rect box;
            dc.GetClipBox(box);
            EXPECT_EQ(box, c.clip);
        }
    }
}

// Where bands cannot be had, nothing runs: the caller draws in one pass.
TEST(CairoDc, RowBandsAreRefusedWhereTheyCannotDrawAsOnePass) {
    int runs = 0;
    const auto draw = [&](Dc&) { ++runs; };
    Image image(100, 400);
    CairoDc dc(image);
    EXPECT_FALSE(dc.DrawInRowBands(1, {}, draw));
    dc.IntersectClipRect(0, 0, 100, 100);
    EXPECT_FALSE(dc.DrawInRowBands(4, {}, draw)) << "too few rows for two bands";
    EXPECT_FALSE(dc.DrawInRowBands(4, {10, 50, 90}, draw)) << "whatever the work";
    // A scaled user space has no pixels of its own to share.
    cairo_surface_t* surface = static_cast<cairo_surface_t*>(image.native_surface());
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, 2, 2);
    {
        CairoDc scaled(cr, {50, 200});
        EXPECT_FALSE(scaled.DrawInRowBands(4, {}, draw));
    }
    cairo_destroy(cr);
    EXPECT_EQ(runs, 0);
}

// A band that throws hands its exception back once the others are done.
TEST(CairoDc, RowBandFailureComesBack) {
    Image image(100, 400);
    CairoDc dc(image);
    std::atomic<int> runs{0};
    EXPECT_THROW(dc.DrawInRowBands(4, {},
                                   [&](Dc& band) {
                                       ++runs;
                                       Rect box;
                                       band.GetClipBox(box);
                                       if (box.top == 0) throw std::runtime_error("band failed");
                                   }),
                 std::runtime_error);
    EXPECT_GE(runs.load(), 1);
    dc.FillSolidRect({0, 0, 100, 400}, kRed);
    EXPECT_EQ(count(image, kRed), 100 * 400);
}

// Fills and copies of a window's size go around cairo, side by side: the
// same pixels as cairo's, which small ones still take, under clips and
// with sources partly outside.
TEST(CairoDc, LargeFillsAndCopiesDrawAsSmallOnes) {
    struct Case {
        const char* name;
        Rect clip;
        Rect target;
        Point from;  // the source's pixel at the target's corner
    };
    const Case cases[] = {
        {"the whole image", {0, 0, 700, 500}, {0, 0, 700, 500}, {0, 0}},
        {"under a clip", {31, 17, 650, 470}, {0, 0, 700, 500}, {0, 0}},
        {"shifted, the source partly outside", {0, 0, 700, 500}, {-20, 40, 690, 480}, {25, -30}},
    };
    const Image source = scene(700, 500);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image large = scene(700, 500), small = large;
        large.fill(kWhite);
        small.fill(kWhite);
        CairoDc big(large), tiles(small);
        for (CairoDc* dc : {&big, &tiles}) dc->IntersectClipRect(c.clip.left, c.clip.top, c.clip.right, c.clip.bottom);
        const Rect& t = c.target;
        big.FillSolidRect(t, kRed);
        big.BitBlt(t.left, t.top, t.width(), t.height(), source, c.from.x, c.from.y);
        big.FillRect({t.left + 5, t.top + 5, t.left + 605, t.top + 455}, Brush::solid(rgb(1, 2, 3)));
        // Tiles of a few hundred pixels each stay below the side-by-side size.
        constexpr int kTile = 16;
        for (int y = t.top; y < t.bottom; y += kTile)
            for (int x = t.left; x < t.right; x += kTile)
                tiles.FillSolidRect({x, y, std::min(x + kTile, t.right), std::min(y + kTile, t.bottom)}, kRed);
        for (int y = t.top; y < t.bottom; y += kTile)
            for (int x = t.left; x < t.right; x += kTile)
                tiles.BitBlt(x, y, std::min(kTile, t.right - x), std::min(kTile, t.bottom - y), source,
                             c.from.x + x - t.left, c.from.y + y - t.top);
        const Rect inner{t.left + 5, t.top + 5, t.left + 605, t.top + 455};
        for (int y = inner.top; y < inner.bottom; y += kTile)
            for (int x = inner.left; x < inner.right; x += kTile)
                tiles.FillRect({x, y, std::min(x + kTile, inner.right), std::min(y + kTile, inner.bottom)},
                               Brush::solid(rgb(1, 2, 3)));
        EXPECT_TRUE(large.same_pixels(small));
    }
}

TEST(CairoDc, RectanglesAndEllipsesExcludeRightAndBottom) {
    Image img(60, 40);
    CairoDc dc(img);
    dc.SelectObject(Pen{PS_SOLID, 1, kBlack});
    dc.SelectObject(Brush::solid(kRed));
    dc.Rectangle(10, 10, 20, 15);
    EXPECT_EQ(ink(img), (Rect{10, 10, 20, 15}));
    EXPECT_EQ(img.pixel(10, 12), kBlack);
    EXPECT_EQ(img.pixel(19, 12), kBlack);
    EXPECT_EQ(img.pixel(15, 14), kBlack);
    EXPECT_EQ(count(img, kRed), 8 * 3);

    // Without a pen the fill is one pixel smaller, as in GDI.
    img.fill(kWhite);
    dc.SelectStockObject(NULL_PEN);
    dc.Rectangle(10, 10, 20, 15);
    EXPECT_EQ(ink(img), (Rect{10, 10, 19, 14}));

    img.fill(kWhite);
    dc.SelectStockObject(BLACK_PEN);
    dc.Ellipse(10, 5, 41, 26);
    EXPECT_EQ(ink(img), (Rect{10, 5, 41, 26}));
    EXPECT_EQ(img.pixel(25, 15), kRed);
    EXPECT_EQ(img.pixel(10, 15), kBlack);
    EXPECT_EQ(img.pixel(40, 15), kBlack);
    EXPECT_EQ(img.pixel(11, 6), kWhite) << "corners stay outside";

    img.fill(kWhite);
    dc.FillRect({5, 5, 8, 9}, Brush::solid(kBlue));
    EXPECT_EQ(count(img, kBlue), 12);
    EXPECT_EQ(ink(img), (Rect{5, 5, 8, 9}));
}

TEST(CairoDc, StyledPensLeaveGaps) {
    struct Case {
        const char* name;
        int style;
        int on_in_96;  // pixels drawn of the first 96
    };
    const Case cases[] = {
        {"dash", PS_DASH, 72},
        {"dot", PS_DOT, 48},
        {"dashdot", PS_DASHDOT, 48},
        {"dashdotdot", PS_DASHDOTDOT, 60},
        {"solid", PS_SOLID, 96},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image img(120, 10);
        CairoDc dc(img);
        dc.SetBkMode(TRANSPARENT);
        dc.SelectObject(Pen{c.style, 1, kBlack});
        dc.MoveTo(0, 5);
        dc.LineTo(96, 5);
        EXPECT_EQ(count(img, kBlack), c.on_in_96);
        EXPECT_EQ(img.pixel(0, 5), kBlack) << "patterns start with a mark";
    }

    // The gaps of a dash: 18 drawn, then 6 left alone; an opaque background
    // fills them with its colour.
    Image img(60, 10);
    CairoDc dc(img);
    dc.SelectObject(Pen{PS_DASH, 1, kBlack});
    dc.SetBkColor(kBlue);
    dc.MoveTo(0, 5);
    dc.LineTo(48, 5);
    for (int x = 0; x < 48; ++x) EXPECT_EQ(img.pixel(x, 5), (x % 24) < 18 ? kBlack : kBlue) << x;

    // The pattern runs on across LineTo calls.
    img.fill(kWhite);
    dc.SetBkMode(TRANSPARENT);
    dc.MoveTo(0, 5);
    dc.LineTo(10, 5);
    dc.LineTo(30, 5);
    EXPECT_EQ(img.pixel(17, 5), kBlack);
    EXPECT_EQ(img.pixel(18, 5), kWhite);
    EXPECT_EQ(img.pixel(29, 5), kBlack);
}

TEST(CairoDc, WideGeometricDashKeepsItsGaps) {
    Image img(200, 20);
    CairoDc dc(img);
    dc.SetBkMode(TRANSPARENT);
    dc.SelectObject(Pen{PS_DOT | PS_GEOMETRIC | PS_ENDCAP_SQUARE, 3, kBlack});
    dc.MoveTo(10, 10);
    dc.LineTo(190, 10);
    // Dots of 3 pixels with gaps of 3 along the middle row.
    int runs = 0;
    bool prev = false;
    for (int x = 0; x < 200; ++x) {
        const bool on = img.pixel(x, 10) == kBlack;
        if (on && !prev) ++runs;
        prev = on;
    }
    EXPECT_GE(runs, 25);
    EXPECT_EQ(ink(img).height(), 3);

    // A wide CreatePen dash is drawn solid, as GDI does.
    img.fill(kWhite);
    dc.SelectObject(Pen{PS_DASH, 3, kBlack});
    dc.MoveTo(10, 10);
    dc.LineTo(190, 10);
    EXPECT_EQ(count(img, kBlack, {10, 10, 190, 11}), 180);
}

TEST(CairoDc, HatchBrushesFillWithTheirPattern) {
    struct Case {
        int style;
        bool (*line)(int x, int y);
    };
    const Case cases[] = {
        {HS_HORIZONTAL, [](int, int y) { return y % 8 == 0; }},
        {HS_VERTICAL, [](int x, int) { return x % 8 == 0; }},
        {HS_FDIAGONAL, [](int x, int y) { return (x - y + 64) % 8 == 0; }},
        {HS_BDIAGONAL, [](int x, int y) { return (x + y) % 8 == 0; }},
        {HS_CROSS, [](int x, int y) { return x % 8 == 0 || y % 8 == 0; }},
        {HS_DIAGCROSS, [](int x, int y) { return (x - y + 64) % 8 == 0 || (x + y) % 8 == 0; }},
    };
    const std::vector<Point> square{{8, 8}, {48, 8}, {48, 48}, {8, 48}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        Image img(56, 56);
        CairoDc dc(img);
        dc.SelectStockObject(NULL_PEN);
        dc.SelectObject(Brush::hatched(c.style, kBlue));
        dc.SetBkMode(TRANSPARENT);
        dc.Polygon(square);
        int wrong = 0;
        for (int y = 0; y < 56; ++y)
            for (int x = 0; x < 56; ++x) {
                const bool inside = x >= 8 && x < 48 && y >= 8 && y < 48;
                wrong += img.pixel(x, y) != (inside && c.line(x, y) ? kBlue : kWhite);
            }
        EXPECT_EQ(wrong, 0);

        // Opaque: the spaces between the lines take the background colour.
        img.fill(kWhite);
        dc.SetBkMode(OPAQUE);
        dc.SetBkColor(kRed);
        dc.Polygon(square);
        EXPECT_EQ(count(img, kBlue) + count(img, kRed), 40 * 40);
    }
}

TEST(CairoDc, PolygonFillModes) {
    // A five-pointed star: its centre is inside by winding, outside by parity.
    const std::vector<Point> star{{50, 5}, {76, 90}, {8, 36}, {92, 36}, {24, 90}};
    for (int mode : {ALTERNATE, WINDING}) {
        Image img(100, 100);
        CairoDc dc(img);
        dc.SelectStockObject(NULL_PEN);
        dc.SelectObject(Brush::solid(kRed));
        dc.SetPolyFillMode(mode);
        dc.Polygon(star);
        EXPECT_EQ(img.pixel(50, 50), mode == WINDING ? kRed : kWhite) << mode;
        EXPECT_EQ(img.pixel(50, 20), kRed) << mode;
    }
}

// Small polygons are written straight onto the raster: pixel for pixel what
// cairo's fill of the same region and the closed outline draw, for convex,
// concave and crossed outlines, pens and brushes, inside and across the clip.
// Corners lie in a box of the case's size at a random place near the image,
// some shifted far out (edges from afar crossing the clip, and past cairo's
// fixed-point range), across the clip's sides (which are left to cairo) or
// within them; taller than the fill's bands of rows; three to eight corners,
// which often share rows and columns.
TEST(CairoDc, PolygonDrawsItsFillAndThenItsOutline) {
    const ShapeStyle styles[] = {
        {Pen{PS_SOLID, 1, kBlack}, Brush::solid(kRed)},
        {Pen{PS_NULL, 1, kBlack}, Brush::solid(kRed)},
        {Pen{PS_SOLID, 1, kBlack}, Brush::null()},
        {Pen{PS_DOT, 1, kBlack}, Brush::solid(kRed)},
        {Pen{PS_SOLID, 1, kBlack}, Brush::hatched(HS_CROSS, kBlue)},
        {Pen{PS_SOLID, 0, kBlue}, Brush::solid(kRed)},
    };
    struct Case {
        const char* name;
        std::uint32_t seed;
        int shapes;
        Size image;
        Rect clip;
        int least_corners, most_corners;
        int small_size, large_size;  // the box's side, every third shape large
        int far;                     // how far out a corner may be shifted
        bool across = true;          // false: the box within the clip's sides
        bool upright = false;        // only level and upright edges
    };
    const Case cases[] = {
        {"small, three to six corners", 12345, 2000, {48, 48}, {2, 3, 45, 44}, 3, 6, 6, 40, 0},
        {"four to eight corners", 4242, 1500, {48, 48}, {2, 3, 45, 44}, 4, 8, 8, 40, 0},
        {"clip at the image's edges", 99, 600, {48, 48}, {0, 0, 48, 48}, 3, 8, 6, 40, 0},
        {"taller than the row buffers", 7, 150, {40, 1300}, {1, 4, 38, 1290}, 3, 8, 300, 1300, 0},
        {"tall within the clip's sides", 8, 150, {40, 1300}, {1, 4, 38, 1290}, 3, 8, 30, 1300, 0, false},
        {"far above and below", 9, 400, {48, 48}, {2, 3, 45, 44}, 3, 6, 6, 40, 1 << 21, false},
        {"corners far out", 31337, 1000, {48, 48}, {2, 3, 45, 44}, 3, 6, 6, 40, 1000},
        {"corners farther out", 2718, 400, {48, 48}, {2, 3, 45, 44}, 3, 6, 6, 40, 1 << 21},
        {"corners near cairo's fixed-point range", 5150, 400, {48, 48}, {2, 3, 45, 44}, 3, 5, 6, 40, (1 << 23) - 60},
        {"corners past cairo's fixed-point range", 808, 200, {48, 48}, {2, 3, 45, 44}, 3, 5, 6, 40, 1 << 24},
        {"far above and below, within the fast range", 10, 400, {48, 48}, {2, 3, 45, 44}, 3, 6, 6, 40, (1 << 21) - 60, false},
        {"nine to sixteen corners, crossing themselves", 6061, 1500, {48, 48}, {2, 3, 45, 44}, 9, 16, 12, 40, 0},
        {"many corners within the clip's sides", 6062, 600, {48, 48}, {2, 3, 45, 44}, 5, 16, 12, 40, 0, false},
        {"level and upright edges only", 1618, 1500, {48, 48}, {2, 3, 45, 44}, 4, 14, 10, 40, 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Random next(c.seed);
        for (int shape = 0; shape < c.shapes; ++shape) {
            const int size = 2 + next(shape % 3 == 0 ? c.large_size : c.small_size);
            const int count = c.least_corners + next(c.most_corners - c.least_corners + 1);
            const int width = c.across ? size : std::min(size, c.clip.width());
            const int x0 = c.across ? next(c.image.cx) - 4 : c.clip.left + next(c.clip.width() - width + 1);
            const int y0 = next(c.image.cy) - 4;
            std::vector<Point> points;
            for (int k = 0; k < count; ++k) {
                Point p{x0 + next(width), y0 + next(size)};
                if (c.upright && k > 0) {
                    const Point& before = points.back();
                    if (k == count - 1)
                        p = {points.front().x, before.y};
                    else if (k % 2 == 1)
                        p.x = before.x;
                    else
                        p.y = before.y;
                }
                if (c.far > 0 && next(3) == 0) {
                    const int side = c.across ? next(3) : 1;  // x, y or both
                    if (side != 1) p.x += (next(2) == 0 ? -1 : 1) * (c.far - next(40));
                    if (side != 0) p.y += (next(2) == 0 ? -1 : 1) * (c.far - next(40));
                }
                points.push_back(p);
            }
            const ShapeStyle& style = styles[std::size_t(shape) % std::size(styles)];
            const int fill_mode = shape % 2 == 0 ? ALTERNATE : WINDING;
            Image have(c.image.cx, c.image.cy), want(c.image.cx, c.image.cy);
            for (Image* img : {&have, &want}) {
                CairoDc dc(img == &have ? have : want);
                dc.IntersectClipRect(c.clip.left, c.clip.top, c.clip.right, c.clip.bottom);
                dc.SelectObject(style.pen);
                dc.SelectObject(style.brush);
                dc.SetBkColor(kBlue);
                dc.SetPolyFillMode(fill_mode);
                if (img == &have) {
                    dc.Polygon(points);
                    continue;
                }
                if (style.brush.kind != Brush::Kind::null) dc.FillPolygonRgn(points.data(), count, fill_mode, style.brush);
                std::vector<Point> closed = points;
                closed.push_back(points.front());
                dc.Polyline(closed);
            }
            ASSERT_TRUE(have.same_pixels(want)) << "shape " << shape;
        }
    }
}

// Small ellipses are stamped onto the raster from pixels found once per
// size: pixel for pixel what cairo's fill and the cosmetic outline draw.
// The reference takes that general path through a hatch brush whose lines
// and gaps have the fill's colour (white on white for no brush). Sizes of a
// pixel to tens of pixels, whole and across the clip, at negative corners
// (which round their outline otherwise), one Dc drawing them all in turn.
TEST(CairoDc, SmallEllipsesDrawAsTheirFillAndOutline) {
    Random next(777);
    const ShapeStyle styles[] = {
        {Pen{PS_SOLID, 1, kBlack}, Brush::solid(kRed)},
        {Pen{PS_NULL, 1, kBlack}, Brush::solid(kRed)},
        {Pen{PS_SOLID, 0, kBlue}, Brush::null()},
        {Pen{PS_DOT, 1, kBlack}, Brush::solid(kRed)},
        {Pen{PS_DASHDOT, 1, kBlack}, Brush::null()},
        {Pen{PS_DOT | PS_GEOMETRIC, 1, kBlack}, Brush::solid(kBlue)},
    };
    constexpr int kSide = 48;
    const Rect clip{2, 3, 45, 44};
    for (const ShapeStyle& style : styles) {
        Image have(kSide, kSide), want(kSide, kSide);
        CairoDc fast(have), general(want);
        const Colour fill = style.brush.kind == Brush::Kind::solid ? style.brush.colour : kWhite;
        for (CairoDc* dc : {&fast, &general}) {
            dc->IntersectClipRect(clip.left, clip.top, clip.right, clip.bottom);
            dc->SelectObject(style.pen);
            dc->SelectObject(dc == &fast ? style.brush : Brush::hatched(HS_CROSS, fill));
            dc->SetBkColor(fill);
        }
        for (int shape = 0; shape < 700; ++shape) {
            // Every marker size in turn, then any box up to 40 pixels.
            const int w = shape < 24 ? 1 + shape / 2 : 1 + next(shape % 2 == 0 ? 12 : 40);
            const int h = shape < 24 ? w + shape % 2 : (shape % 3 == 0 ? w : 1 + next(40));
            const int x = next(kSide + w + 8) - w - 4, y = next(kSide + h + 8) - h - 4;
            for (CairoDc* dc : {&fast, &general}) {
                dc->FillSolidRect({0, 0, kSide, kSide}, kWhite);
                dc->Ellipse(x, y, x + w, y + h);
            }
            ASSERT_TRUE(have.same_pixels(want)) << "style " << (&style - styles) << ", " << w << " by " << h
                                                << " at (" << x << ", " << y << ")";
        }
    }
}

namespace {

// The pixels of the rectangle (inside both images) that differ.
int differing(const Image& a, const Image& b, const Rect& r) {
    int n = 0;
    for (int y = std::max(0, r.top); y < std::min(a.height(), r.bottom); ++y)
        for (int x = std::max(0, r.left); x < std::min(a.width(), r.right); ++x) n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

}  // namespace

// A stamp found for a size holds wherever the ellipse lies, from corners past
// the left edge to thousands of pixels along: pixel for pixel what the
// general path draws, one Dc drawing them all in turn. A batch of markers,
// which overlap so that their order shows, draws as its ellipses one by one;
// without a brush the general path's white hatch would cover the earlier
// ones, so those batches are held to the ellipses drawn singly.
TEST(CairoDc, StampedEllipsesDrawAlikeAlongTheRasterAndInBatches) {
    constexpr int kWidth = 4100, kHeight = 30;
    Random next(2024);
    const ShapeStyle styles[] = {
        {Pen{PS_SOLID, 1, kBlue}, Brush::solid(kRed)},
        {Pen{PS_NULL, 1, kBlack}, Brush::solid(kRed)},
        {Pen{PS_SOLID, 0, kBlue}, Brush::null()},
        {Pen{PS_DOT, 1, kBlack}, Brush::solid(kRed)},
    };
    for (const ShapeStyle& style : styles) {
        Image batched(kWidth, kHeight), singly(kWidth, kHeight), general(kWidth, kHeight);
        CairoDc batches(batched), singles(singly), reference(general);
        const bool filled = style.brush.kind == Brush::Kind::solid;
        const Colour fill = filled ? style.brush.colour : kWhite;
        for (CairoDc* dc : {&batches, &singles, &reference}) {
            dc->IntersectClipRect(1, 2, kWidth - 3, kHeight - 1);
            dc->SelectObject(style.pen);
            dc->SelectObject(dc == &reference ? Brush::hatched(HS_CROSS, fill) : style.brush);
            dc->SetBkColor(fill);
        }
        for (int shape = 0; shape < 600; ++shape) {
            const int w = 1 + next(16), h = shape % 3 == 0 ? 1 + next(16) : w;
            const Rect box{-(w / 2), -(h / 2), w - w / 2, h - h / 2};
            const Point at{next(kWidth + 2 * w) - w, next(kHeight + 2 * h) - h};
            std::vector<Point> points{at};
            const int count = shape % 2 == 0 ? 1 : 2 + next(5);
            for (int i = 1; i < count; ++i) points.push_back({at.x + next(w + 1) - w / 2, at.y + next(h + 1) - h / 2});
            batches.Ellipses(points.data(), count, box);
            for (const Point& p : points)
                for (CairoDc* dc : {&singles, &reference})
                    dc->Ellipse(box.left + p.x, box.top + p.y, box.right + p.x, box.bottom + p.y);
            const Rect around{at.x - 2 * w, at.y - 2 * h, at.x + 2 * w + 1, at.y + 2 * h + 1};
            const std::string what = "style " + std::to_string(&style - styles) + ", " + std::to_string(count) +
                                     " of " + std::to_string(w) + " by " + std::to_string(h) + " at (" +
                                     std::to_string(at.x) + ", " + std::to_string(at.y) + ")";
            ASSERT_EQ(differing(batched, singly, around), 0) << what;
            if (filled || count == 1) ASSERT_EQ(differing(singly, general, around), 0) << what;
            for (CairoDc* dc : {&batches, &singles, &reference}) dc->FillSolidRect(around, kWhite);
        }
    }
}

// LineToEach draws each line as its LineTo does, with the pens a boundary
// has (wide, styled, none), inside and across the clip and under every
// ROP2, and leaves the position at its last point.
TEST(CairoDc, LineToEachDrawsAsItsLineTos) {
    Random next(99);
    const Pen pens[] = {
        Pen{PS_SOLID, 2, kRed},
        Pen{PS_SOLID, 3, kBlue},
        Pen{PS_SOLID | PS_GEOMETRIC | PS_ENDCAP_FLAT, 4, kBlack},
        Pen{PS_DOT, 1, kBlack},
        Pen{PS_NULL, 3, kRed},
        Pen{PS_SOLID, 1, kBlue},
    };
    constexpr int kSide = 80;
    for (const Pen& pen : pens) {
        for (const int rop : {R2_COPYPEN, R2_XORPEN, R2_NOT}) {
            Image one = scene(kSide, kSide), each = scene(kSide, kSide);
            CairoDc singly(one), together(each);
            for (CairoDc* dc : {&singly, &together}) {
                dc->IntersectClipRect(3, 2, kSide - 4, kSide - 1);
                dc->SelectObject(pen);
                dc->SetROP2(rop);
            }
            for (int path = 0; path < 40; ++path) {
                std::vector<Point> points{{next(kSide + 20) - 10, next(kSide + 20) - 10}};
                const int count = 1 + next(12);
                for (int i = 0; i < count; ++i) {
                    const int reach = i % 4 == 3 ? 40 : 6;
                    points.push_back({points.back().x + next(2 * reach + 1) - reach,
                                      points.back().y + next(2 * reach + 1) - reach});
                }
                singly.MoveTo(points[0]);
                for (std::size_t i = 1; i < points.size(); ++i) singly.LineTo(points[i]);
                together.MoveTo(points[0]);
                together.LineToEach(points.data() + 1, count);
                ASSERT_TRUE(each.same_pixels(one)) << "pen " << (&pen - pens) << ", ROP2 " << rop << ", path " << path;
                EXPECT_EQ(together.GetCurrentPosition(), points.back());
            }
        }
    }
}

TEST(CairoDc, ChordFillsTheHalfBelowItsLine) {
    Image img(60, 60);
    CairoDc dc(img);
    dc.SelectObject(Pen{PS_SOLID, 1, kBlack});
    dc.SelectObject(Brush::solid(kRed));
    const Rect r{10, 10, 51, 51};
    const int cy = 30;
    dc.Chord(r, {r.left, cy + 1}, {r.right, cy + 1});
    EXPECT_EQ(img.pixel(30, 40), kRed);
    EXPECT_EQ(img.pixel(30, 20), kWhite);
    EXPECT_LE(ink(img).top, cy + 2);
    EXPECT_EQ(ink(img).bottom, 51);

    img.fill(kWhite);
    dc.Pie(r, {r.right, cy}, {30, r.top});  // the upper right quarter
    EXPECT_EQ(img.pixel(40, 20), kRed);
    EXPECT_EQ(img.pixel(20, 40), kWhite);
    EXPECT_EQ(img.pixel(20, 20), kWhite);

    img.fill(kWhite);
    dc.Arc(r, {r.right, cy}, {r.left, cy});  // upper half, no fill
    EXPECT_EQ(count(img, kRed), 0);
    EXPECT_EQ(ink(img).top, 10);
    EXPECT_LE(ink(img).bottom, cy + 2);
}

TEST(CairoDc, TextOutPlacesTextByItsAlignment) {
    const unsigned horizontal[] = {TA_LEFT, TA_CENTER, TA_RIGHT};
    const unsigned vertical[] = {TA_TOP, TA_BASELINE, TA_BOTTOM};
    for (unsigned h : horizontal)
        for (unsigned v : vertical) {
            SCOPED_TRACE(testing::Message() << "align " << (h | v));
            Image img(200, 120);
            CairoDc dc(img);
            dc.SelectObject(arial(-20));
            dc.SetBkMode(TRANSPARENT);
            dc.SetTextAlign(h | v);
            const Size ext = dc.GetTextExtent("HH");
            const TextMetrics tm = dc.GetTextMetrics();
            ASSERT_GT(ext.cx, 15);
            EXPECT_EQ(ext.cy, tm.height);
            const int x = 100, y = 60;
            dc.TextOut(x, y, "HH");
            const int left = h == TA_LEFT ? x : h == TA_CENTER ? x - ext.cx / 2 : x - ext.cx;
            const int top = v == TA_TOP ? y : v == TA_BASELINE ? y - tm.ascent : y - ext.cy;
            const Rect box = ink(img);
            // The ink lies inside the text's cell, and "H" stands on the baseline.
            EXPECT_GE(box.left, left);
            EXPECT_LE(box.right, left + ext.cx);
            EXPECT_GE(box.top, top);
            EXPECT_EQ(box.bottom, top + tm.ascent);
            EXPECT_GE(box.width(), ext.cx * 3 / 4);
            EXPECT_GE(box.height(), 12);
        }
}

TEST(CairoDc, OpaqueTextFillsItsCell) {
    Image img(200, 60);
    CairoDc dc(img);
    dc.SelectObject(arial(-16));
    dc.SetBkColor(kBlue);
    dc.SetTextColor(kRed);
    dc.TextOut(10, 10, "Label");
    const Size ext = dc.GetTextExtent("Label");
    EXPECT_EQ(ink(img), (Rect{10, 10, 10 + ext.cx, 10 + ext.cy}));
    EXPECT_GT(count(img, kRed), 20);
    EXPECT_EQ(count(img, kRed) + count(img, kBlue), ext.cx * ext.cy);
}

// Labels of every kind the views draw: plain, opaque, rotated, narrowed,
// underlined, bold, and a value repeated.
void DrawLabels(Dc& dc) {
    dc.SetBkColor(kBlue);
    dc.SetTextColor(kRed);
    Font f = arial(-13);
    for (int i = 0; i < 12; ++i) {
        f.escapement = i % 4 == 3 ? 450 * i : 0;
        f.width = i % 4 == 2 ? 4 : 0;
        f.underline = i % 5 == 4;
        f.weight = i % 3 == 0 ? FW_BOLD : 0;
        dc.SelectObject(f);
        dc.SetBkMode(i % 2 == 0 ? OPAQUE : TRANSPARENT);
        dc.TextOut(20 + 60 * (i % 4), 20 + 50 * (i / 4), "kx = " + std::to_string(1000 + i % 6));
    }
    Rect r{10, 170, 250, 200};
    dc.DrawText("fy = 1.5e-05", r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void DrawLabels(Image& img) {
    CairoDc dc(img);
    DrawLabels(dc);
}

TEST(CairoDc, TextsKeptBetweenDcsDrawAsLaidOutAfresh) {
    CairoDc::clear_text_layouts();
    Image fresh(260, 210);
    DrawLabels(fresh);
    ASSERT_GT(count(fresh, kRed), 200);
    // The same texts laid out for a scaled context and a vector target on
    // the way must not stand in for the image's.
    Image scaled(520, 420);
    cairo_t* cr = cairo_create(static_cast<cairo_surface_t*>(scaled.native_surface()));
    cairo_scale(cr, 2, 2);
    {
        CairoDc dc(cr, {260, 210});
        DrawLabels(dc);
    }
    cairo_destroy(cr);
    cairo_surface_t* pdf = cairo_pdf_surface_create_for_stream(nullptr, nullptr, 260, 210);
    cr = cairo_create(pdf);
    {
        CairoDc dc(cr, {260, 210});
        DrawLabels(dc);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(pdf);
    Image kept(260, 210);
    DrawLabels(kept);
    EXPECT_TRUE(kept.same_pixels(fresh));
    // More texts than are kept push the first ones out; they come back the same.
    {
        Image other(100, 30);
        CairoDc dc(other);
        dc.SelectObject(arial(-13));
        for (int i = 0; i < 5000; ++i) dc.GetTextExtent(std::to_string(i));
    }
    Image again(260, 210);
    DrawLabels(again);
    EXPECT_TRUE(again.same_pixels(fresh));
}

TEST(CairoDc, ArialResolvesToLiberationSans) {
    Image img(10, 10);
    CairoDc dc(img);
    dc.SelectObject(arial(-13));
    const Size a = dc.GetTextExtent("Quarvel 1.234");
    Font liberation = arial(-13);
    liberation.face = "Liberation Sans";
    dc.SelectObject(liberation);
    EXPECT_EQ(dc.GetTextExtent("Quarvel 1.234"), a);
    EXPECT_EQ(a.cy, 15);  // 13 px em: ascent 0.905 + descent 0.212
}

TEST(CairoDc, DrawTextCalcRectMeasures) {
    Image img(10, 10);
    CairoDc dc(img);
    dc.SelectObject(arial(-13));
    const Size one = dc.GetTextExtent("Hello");
    Rect r{5, 7, 5, 7};
    EXPECT_EQ(dc.DrawText("Hello", r, DT_CALCRECT | DT_NOCLIP), one.cy);
    EXPECT_EQ(r, (Rect{5, 7, 5 + one.cx, 7 + one.cy}));

    r = {0, 0, 0, 0};
    EXPECT_EQ(dc.DrawText("a\nwider line", r, DT_CALCRECT), 2 * one.cy);
    EXPECT_EQ(r.width(), dc.GetTextExtent("wider line").cx);

    r = {0, 0, 0, 0};
    dc.DrawText("a\nwider line", r, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(r.height(), one.cy);

    r = {0, 0, 0, 0};
    dc.DrawText("&File", r, DT_CALCRECT);
    EXPECT_EQ(r.width(), dc.GetTextExtent("File").cx);
    r = {0, 0, 0, 0};
    dc.DrawText("&File", r, DT_CALCRECT | DT_NOPREFIX);
    EXPECT_EQ(r.width(), dc.GetTextExtent("&File").cx);

    r = {3, 3, 50, 50};
    EXPECT_EQ(dc.DrawText("", r, DT_CALCRECT), 0);
    EXPECT_EQ(r, (Rect{3, 3, 3, 3}));
}

TEST(CairoDc, DrawTextCentresAndClips) {
    Image img(200, 100);
    CairoDc dc(img);
    dc.SelectObject(arial(-16));
    dc.SetBkMode(TRANSPARENT);
    Rect r{20, 20, 180, 80};
    dc.DrawText("Mid", r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    const Rect box = ink(img);
    EXPECT_NEAR((box.left + box.right) / 2.0, 100, 2);
    EXPECT_NEAR((box.top + box.bottom) / 2.0, 50, 4);

    // Clipped to its rectangle unless DT_NOCLIP.
    for (bool noclip : {false, true}) {
        img.fill(kWhite);
        Rect small{20, 20, 40, 30};
        dc.DrawText("A long label", small, noclip ? unsigned(DT_NOCLIP) : 0u);
        const Rect b = ink(img);
        if (noclip) {
            EXPECT_GT(b.right, 40);
            EXPECT_GT(b.bottom, 30);
        } else {
            EXPECT_GE(b.left, 20);
            EXPECT_LE(b.right, 40);
            EXPECT_LE(b.bottom, 30);
        }
    }
}

TEST(CairoDc, WordBreakWrapsWithinTheRectangle) {
    Image img(200, 120);
    CairoDc dc(img);
    dc.SelectObject(arial(-16));
    dc.SetBkMode(TRANSPARENT);
    const Size line = dc.GetTextExtent("Wrapped words");
    const int width = dc.GetTextExtent("Wrapped").cx + 4;

    Rect calc{10, 10, 10 + width, 10};
    EXPECT_EQ(dc.DrawText("Wrapped words here", calc, DT_CALCRECT | DT_WORDBREAK), 3 * line.cy);
    EXPECT_EQ(calc.bottom, 10 + 3 * line.cy);
    EXPECT_LE(calc.width(), width);

    Rect r{10, 10, 10 + width, 110};
    dc.DrawText("Wrapped words here", r, DT_WORDBREAK);
    const Rect box = ink(img);
    EXPECT_LE(box.right, 10 + width);
    EXPECT_GT(box.bottom, 10 + 2 * line.cy);  // the third line has ink

    // One word wider than the rectangle is split rather than clipped away.
    img.fill(kWhite);
    Rect narrow{10, 10, 10 + width / 2, 110};
    Rect narrow_calc = narrow;
    EXPECT_GE(dc.DrawText("Wrapped", narrow_calc, DT_CALCRECT | DT_WORDBREAK), 2 * line.cy);
    dc.DrawText("Wrapped", narrow, DT_WORDBREAK);
    EXPECT_GT(ink(img).bottom, 10 + line.cy);
}

TEST(CairoDc, EscapementRotatesText) {
    Image img(120, 120);
    CairoDc dc(img);
    Font f = arial(-16);
    f.escapement = 900;  // upwards
    dc.SelectObject(f);
    dc.SetBkMode(TRANSPARENT);
    dc.TextOut(60, 100, "Rotated");
    const Rect box = ink(img);
    EXPECT_GT(box.height(), 2 * box.width());
    EXPECT_LE(box.bottom, 101);
    EXPECT_GE(box.left, 59);
}

TEST(CairoDc, ClippingFollowsSaveAndRestore) {
    Image img(50, 50);
    CairoDc dc(img);
    Rect box;
    EXPECT_EQ(dc.GetClipBox(box), SIMPLEREGION);
    EXPECT_EQ(box, (Rect{0, 0, 50, 50}));

    const int level = dc.SaveDC();
    EXPECT_EQ(dc.IntersectClipRect(10, 10, 30, 30), SIMPLEREGION);
    dc.SelectObject(Pen{PS_SOLID, 1, kBlue});
    dc.SaveDC();
    EXPECT_EQ(dc.IntersectClipRect(20, 20, 40, 40), SIMPLEREGION);
    dc.GetClipBox(box);
    EXPECT_EQ(box, (Rect{20, 20, 30, 30}));
    dc.FillSolidRect({0, 0, 50, 50}, kRed);
    dc.MoveTo(0, 25);
    dc.LineTo(50, 25);
    EXPECT_EQ(ink(img), (Rect{20, 20, 30, 30}));
    EXPECT_EQ(count(img, kBlue), 10);

    EXPECT_TRUE(dc.RestoreDC(-1));
    dc.GetClipBox(box);
    EXPECT_EQ(box, (Rect{10, 10, 30, 30}));
    EXPECT_EQ(dc.GetPen().colour, kBlue);
    EXPECT_TRUE(dc.RestoreDC(level));
    EXPECT_EQ(dc.GetPen().colour, kBlack);
    EXPECT_FALSE(dc.RestoreDC(-1)) << "nothing left to restore";
    dc.FillSolidRect({0, 0, 50, 50}, kRed);
    EXPECT_EQ(count(img, kRed), 50 * 50);

    EXPECT_EQ(dc.IntersectClipRect(60, 60, 70, 70), NULLREGION);
    img.fill(kWhite);
    dc.FillSolidRect({0, 0, 50, 50}, kRed);
    EXPECT_EQ(count(img, kRed), 0);
}

TEST(CairoDc, NotPenTwiceRestoresEveryPixel) {
    using Draw = void (*)(Dc&);
    struct Case {
        const char* name;
        Draw draw;
    };
    const Case cases[] = {
        {"lines", [](Dc& dc) { dc.MoveTo(3, 4); dc.LineTo(100, 70); dc.LineTo(10, 80); dc.LineTo(3, 4); }},
        {"rectangle with brush", [](Dc& dc) { dc.Rectangle(10, 10, 90, 60); }},
        {"hollow rectangle", [](Dc& dc) { dc.SelectStockObject(NULL_BRUSH); dc.Rectangle(10, 10, 90, 60); }},
        {"ellipse", [](Dc& dc) { dc.Ellipse(5, 5, 110, 80); }},
        {"polygon", [](Dc& dc) { const Point p[] = {{50, 5}, {76, 85}, {8, 36}, {92, 36}, {24, 85}}; dc.Polygon(p, 5); }},
        {"wide pen", [](Dc& dc) { dc.SelectObject(Pen{PS_SOLID, 5, 0}); dc.MoveTo(0, 0); dc.LineTo(119, 89); dc.Ellipse(20, 20, 60, 60); }},
        {"dashed opaque", [](Dc& dc) { dc.SelectObject(Pen{PS_DASHDOT, 1, 0}); const Point p[] = {{1, 1}, {118, 30}, {40, 88}}; dc.Polyline(p, 3); }},
        {"wide geometric dash", [](Dc& dc) { dc.SelectObject(Pen{PS_DASHDOT | PS_GEOMETRIC | PS_ENDCAP_SQUARE | PS_JOIN_MITER, 4, 0}); const Point p[] = {{5, 80}, {60, 5}, {115, 80}}; dc.Polyline(p, 3); }},
        {"hatched", [](Dc& dc) { dc.SelectObject(Brush::hatched(HS_DIAGCROSS, 0)); dc.Rectangle(0, 0, 120, 90); }},
        {"drag rect", [](Dc& dc) { dc.DrawDragRect({10, 10, 70, 50}, {2, 2}, nullptr, {}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Image original = scene();
        Image img = original;
        CairoDc dc(img);
        dc.SetROP2(R2_NOT);
        dc.SaveDC();
        c.draw(dc);
        dc.RestoreDC(-1);
        EXPECT_FALSE(img.same_pixels(original));
        // Every changed pixel is the inverse of what was there.
        int not_inverse = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixel(x, y) != original.pixel(x, y)) not_inverse += img.pixel(x, y) != (original.pixel(x, y) ^ 0xffffffu);
        EXPECT_EQ(not_inverse, 0);
        c.draw(dc);
        EXPECT_TRUE(img.same_pixels(original));
    }
}

TEST(CairoDc, XorPenIsItsOwnInverse) {
    const Colour pen = rgb(0x12, 0x34, 0x56);
    const Image original = scene();
    Image img = original;
    CairoDc dc(img);
    dc.SetROP2(R2_XORPEN);
    dc.SelectObject(Pen{PS_SOLID, 1, pen});
    dc.SelectObject(Brush::solid(rgb(0xf0, 0x0f, 0x33)));
    auto draw = [&] {
        dc.MoveTo(0, 45);
        dc.LineTo(119, 45);
        dc.Rectangle(10, 10, 50, 40);
        dc.SelectObject(Pen{PS_SOLID, 4, pen});
        dc.Ellipse(60, 20, 110, 80);
        dc.SelectObject(Pen{PS_SOLID, 1, pen});
    };
    draw();
    EXPECT_EQ(img.pixel(30, 45), original.pixel(30, 45) ^ pen);
    EXPECT_EQ(img.pixel(10, 20), original.pixel(10, 20) ^ pen) << "frame";
    EXPECT_EQ(img.pixel(30, 20), original.pixel(30, 20) ^ rgb(0xf0, 0x0f, 0x33)) << "inside";
    EXPECT_EQ(img.pixel(5, 5), original.pixel(5, 5));
    draw();
    EXPECT_TRUE(img.same_pixels(original));
}

TEST(CairoDc, TextAndFillRectIgnoreTheRop) {
    Image img(80, 30);
    CairoDc dc(img);
    dc.SetROP2(R2_NOT);
    dc.FillSolidRect({0, 0, 10, 10}, kRed);
    EXPECT_EQ(img.pixel(5, 5), kRed);
    dc.FillSolidRect({0, 0, 10, 10}, kRed);
    EXPECT_EQ(img.pixel(5, 5), kRed);

    dc.SelectObject(arial(-16));
    dc.SetTextColor(kBlue);
    dc.SetBkColor(kRed);
    dc.TextOut(20, 5, "Text");
    dc.TextOut(20, 5, "Text");
    const Size ext = dc.GetTextExtent("Text");
    EXPECT_EQ(count(img, kBlue) + count(img, kRed, {20, 5, 20 + ext.cx, 5 + ext.cy}), ext.cx * ext.cy);
    EXPECT_GT(count(img, kBlue), 20);
}

TEST(CairoDc, DeviceCapsAndPointFonts) {
    Image img(320, 200);
    CairoDc screen(img);
    EXPECT_EQ(screen.GetDeviceCaps(LOGPIXELSX), 96);
    EXPECT_EQ(screen.GetDeviceCaps(LOGPIXELSY), 96);
    EXPECT_EQ(screen.GetDeviceCaps(HORZRES), 320);
    EXPECT_EQ(screen.GetDeviceCaps(VERTRES), 200);
    EXPECT_FALSE(screen.IsPrinting());
    EXPECT_FALSE(screen.IsMetafile());
    EXPECT_EQ(point_font(100, "Arial", screen).height, -13);  // 13.33
    EXPECT_EQ(point_font(80, "Arial", screen).height, -11);   // 10.67
    EXPECT_EQ(point_font(75, "Arial", screen).height, -10);   // 10.0

    CairoDc printer(img, 600);
    printer.set_printing(true);
    EXPECT_TRUE(printer.IsPrinting());
    EXPECT_EQ(point_font(100, "Arial", printer).height, -83);  // 83.33
}

TEST(CairoDc, DrawsThroughACallersContext) {
    // An image target without transformation keeps the exact pixels.
    Image img(40, 40);
    cairo_t* cr = cairo_create(static_cast<cairo_surface_t*>(img.native_surface()));
    {
        CairoDc dc(cr, {40, 40});
        dc.SetROP2(R2_NOT);
        dc.Rectangle(5, 5, 20, 20);
    }
    EXPECT_EQ(ink(img), (Rect{5, 5, 20, 20}));
    EXPECT_EQ(img.pixel(5, 5), kBlack);
    cairo_destroy(cr);

    // A transformed context takes the vector path, where R2_NOT is cairo's
    // DIFFERENCE with white: exact as well.
    const Image original = scene(60, 60);
    Image moved = original;
    cr = cairo_create(static_cast<cairo_surface_t*>(moved.native_surface()));
    cairo_translate(cr, 10, 10);
    {
        CairoDc dc(cr, {50, 50});
        dc.SetROP2(R2_NOT);
        dc.SelectObject(Brush::hatched(HS_CROSS, kBlack));
        dc.Rectangle(0, 0, 30, 30);
        EXPECT_EQ(moved.pixel(10, 10), original.pixel(10, 10) ^ 0xffffffu);
        EXPECT_EQ(moved.pixel(9, 9), original.pixel(9, 9));
        dc.Rectangle(0, 0, 30, 30);
    }
    cairo_destroy(cr);
    EXPECT_TRUE(moved.same_pixels(original));

    // A PDF page: the same calls give vector output.
    const std::filesystem::path pdf =
        std::filesystem::temp_directory_path() / ("quarvel-cairo-dc-" + std::to_string(::getpid()) + ".pdf");
    cairo_surface_t* surface = cairo_pdf_surface_create(pdf.c_str(), 595, 842);
    cr = cairo_create(surface);
    cairo_scale(cr, 72.0 / 600, 72.0 / 600);
    {
        CairoDc dc(cr, {4960, 7016}, 600);
        dc.set_printing(true);
        dc.SelectObject(point_font(100, "Arial", dc));
        dc.TextOut(600, 600, "Page");
        dc.SelectObject(Pen{PS_DOT | PS_GEOMETRIC | PS_ENDCAP_SQUARE, 8, kRed});
        dc.MoveTo(600, 1200);
        dc.LineTo(4000, 1200);
        dc.SetROP2(R2_XORPEN);
        dc.Ellipse(600, 1400, 1600, 2400);
        EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSX), 600);
    }
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    EXPECT_EQ(cairo_surface_status(surface), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(surface);
    EXPECT_GT(std::filesystem::file_size(pdf), 500u);
    std::filesystem::remove(pdf);
}

TEST(CairoDc, LinesFarOutsideAreClipped) {
    Image img(100, 100);
    CairoDc dc(img);
    dc.SelectObject(Pen{PS_SOLID, 1, kRed});
    dc.MoveTo(-300000, 50);
    dc.LineTo(300000, 50);
    EXPECT_EQ(count(img, kRed), 100);
    dc.MoveTo(50, -300000);
    dc.LineTo(50, 300000);
    EXPECT_EQ(count(img, kRed), 199);
    dc.MoveTo(-300000, -300000);
    dc.LineTo(300000, 300000);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(img.pixel(i, i), kRed);
}

TEST(CairoDc, MaskedTransferKeepsTheDestinationWhereTheMaskIsSet) {
    const Colour behind = rgb(10, 20, 30), picture = rgb(200, 100, 0);
    Image dest(6, 3, behind);
    Image src(6, 3, picture);
    // Set in columns 1 and 4..5 of every row; the mask is one column short.
    Image mask(5, 3, rgb(0, 0, 0));
    for (int y = 0; y < 3; ++y) {
        mask.set_pixel(1, y, rgb(255, 255, 255));
        mask.set_pixel(4, y, rgb(255, 255, 255));
    }
    {
        CairoDc dc(dest);
        dc.MaskBlt(0, 0, 6, 3, src, 0, 0, mask, 0, 0);
    }
    const std::vector<Colour> row = {picture, behind, picture, picture, behind, picture};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_EQ(dest.pixel(x, y), row[static_cast<std::size_t>(x)]) << x << "," << y;
}

// Near the origin a point half a pixel from the centre rounds one way or the
// other by where the box lies: a stamp checked by those points alone holds
// only where the whole outline would, through every place from past the
// corner to far along, in one Dc that keeps its stamps.
TEST(CairoDc, StampedEllipsesHoldWhereTheirRoundingTurns) {
    constexpr int kWidth = 3000, kHeight = 40;
    Image stamped(kWidth, kHeight), general(kWidth, kHeight);
    CairoDc stamps(stamped), reference(general);
    for (CairoDc* dc : {&stamps, &reference}) {
        dc->SelectObject(Pen{PS_SOLID, 1, kBlue});
        dc->SelectObject(dc == &reference ? Brush::hatched(HS_CROSS, kRed) : Brush::solid(kRed));
        dc->SetBkColor(kRed);
    }
    for (int w = 2; w <= 24; ++w) {
        for (const int h : {w, w + 1}) {
            for (const int x : {-3, -2, -1, 0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 1023, 1024, 2047, 2048, 2900}) {
                for (const int y : {-1, 0, 1, 2, 7, 8}) {
                    const Rect box{x - w / 2, y - h / 2, x - w / 2 + w, y - h / 2 + h};
                    for (CairoDc* dc : {&stamps, &reference}) dc->Ellipse(box.left, box.top, box.right, box.bottom);
                    const Rect around{box.left - 2, box.top - 2, box.right + 2, box.bottom + 2};
                    ASSERT_EQ(differing(stamped, general, around), 0)
                        << w << " by " << h << " at (" << box.left << ", " << box.top << ")";
                    for (CairoDc* dc : {&stamps, &reference}) dc->FillSolidRect(around, kWhite);
                }
            }
        }
    }
}

TEST(CairoDc, StampedEllipsesHoldOnEitherSideOfZeroAndFarFromIt) {
    // Places that move the centre from side to side of zero and from near
    // it, where an offset's tiny remainder still rounds, to far from it.
    constexpr int kSize = 2100;
    const std::vector<int> places = {2050, -3, 2047, 3, 1024, -1, 4, -13, 0, 5, 17, 16, 1, -5, 2, -2};
    Image singly(kSize, kSize), batched(kSize, kSize), general(kSize, kSize);
    CairoDc singles(singly), batches(batched), reference(general);
    for (CairoDc* dc : {&singles, &batches, &reference}) {
        dc->SelectObject(Pen{PS_SOLID, 1, kBlue});
        dc->SelectObject(dc == &reference ? Brush::hatched(HS_CROSS, kRed) : Brush::solid(kRed));
        dc->SetBkColor(kRed);
    }
    for (int w = 2; w <= 24; ++w) {
        for (const int h : {w, w + 1}) {
            const Rect box{-(w / 2), -(h / 2), w - w / 2, h - h / 2};
            std::vector<Point> points;
            for (const int y : places) {
                for (const int x : places) points.push_back({x, y});
            }
            for (const Point& p : points) {
                for (CairoDc* dc : {&singles, &reference})
                    dc->Ellipse(box.left + p.x, box.top + p.y, box.right + p.x, box.bottom + p.y);
                const Rect around{p.x + box.left - 2, p.y + box.top - 2, p.x + box.right + 2, p.y + box.bottom + 2};
                ASSERT_EQ(differing(singly, general, around), 0)
                    << w << " by " << h << " at (" << p.x << ", " << p.y << ")";
                for (CairoDc* dc : {&singles, &reference}) dc->FillSolidRect(around, kWhite);
            }
            // The same in one batch, drawn over each other in the same order.
            for (const Point& p : points)
                reference.Ellipse(box.left + p.x, box.top + p.y, box.right + p.x, box.bottom + p.y);
            batches.Ellipses(points.data(), int(points.size()), box);
            for (const Point& p : points) {
                const Rect around{p.x + box.left - 2, p.y + box.top - 2, p.x + box.right + 2, p.y + box.bottom + 2};
                ASSERT_EQ(differing(batched, general, around), 0)
                    << w << " by " << h << " at (" << p.x << ", " << p.y << ") in a batch";
                for (CairoDc* dc : {&batches, &reference}) dc->FillSolidRect(around, kWhite);
            }
        }
    }
}
