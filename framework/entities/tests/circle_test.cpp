/*
 * Exercises CCircle from creation through storage, picking, moving, copying and drawing. Most
 * tests build their circle through make_circle and compare exact values, which works because the
 * chosen coordinates and radii are exact in binary. The box has y pointing up, so top is the
 * centre y plus the radius and bottom is the centre y minus it. Byte records from stored serve
 * both as the expected archive format and as a snapshot for showing that two circles, or one
 * circle before and after a call, are the same. Drawing tests count coloured pixels on a Canvas.
 */
#include "framework/entities/circle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/entities/view_mapper.h"
#include "plat/archive.h"
#include "plat/gdi.h"
#include "plat/image.h"
#include "framework/entities/tests/render_canvas.h"

namespace {

using entity_test::Canvas;

using entity_test::stored;

constexpr plat::Colour kWhite = plat::rgb(255, 255, 255);
constexpr plat::Colour kBlue = plat::rgb(0, 0, 255);


// Writes the low byte first by shifting, so the expected bytes are little-endian whatever the
// host's byte order. The vector must already hold eight bytes from offset on, as nothing here
// grows it.
void put_double(std::vector<std::uint8_t>& bytes, std::size_t offset, double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 8; ++i) bytes[offset + std::size_t(i)] = std::uint8_t(bits >> (8 * i));
}

// The result of set_circle is dropped, so a refused radius would go unnoticed here; callers must
// pass a valid one.
CCircle make_circle(double cx, double cy, double r) {
    CCircle c;
    c.set_circle({cx, cy}, r);
    return c;
}


}  // namespace

TEST(Circle, NewCircleIsBlueWithTheUndefinedBox) {
    CCircle circle;
    EXPECT_EQ(circle.get_type_code(), kEntityTypeCircle);
    EXPECT_EQ(circle.get_line_colour(), kBlue);
    EXPECT_EQ(circle.get_line_style(), plat::PS_SOLID);
    EXPECT_EQ(circle.get_line_width(), 1);
    EXPECT_EQ(circle.get_radius(), 0.0);
    EXPECT_TRUE(circle.has_undefined_extents());
    EXPECT_EQ(circle.is_polyline(), 0);
    std::unique_ptr<plat::Object> made = plat::ClassInfo::CreateObject("CCircle");
    ASSERT_NE(made, nullptr);
    EXPECT_NE(dynamic_cast<CCircle*>(made.get()), nullptr);

    // With centre (0, 0) and radius 0 the recalculated box is a single point at the origin. That
    // is a defined box, unlike the one a new circle starts with.
    circle.recalc_extents();
    EXPECT_FALSE(circle.has_undefined_extents());
    EXPECT_EQ(circle.get_left(), 0.0);
    EXPECT_EQ(circle.get_top(), 0.0);
}

TEST(Circle, SetCircleRefusesANegativeRadius) {
    CCircle circle = make_circle(1, 2, 3);
    // False also means that nothing changed: these are the values the circle already holds. The
    // next two calls are refused for their radius, and the centre they carry must not be taken
    // over either, hence the checks against (1, 2) and 3.
    EXPECT_FALSE(circle.set_circle({1, 2}, 3));
    EXPECT_FALSE(circle.set_circle({0, 0}, -1));
    EXPECT_FALSE(circle.set_circle({0, 0}, NAN));
    EXPECT_EQ(circle.get_centre().x, 1);
    EXPECT_EQ(circle.get_radius(), 3);
    EXPECT_EQ(circle.get_left(), -2);
    EXPECT_EQ(circle.get_top(), 5);
    EXPECT_EQ(circle.get_right(), 4);
    EXPECT_EQ(circle.get_bottom(), -1);
}

TEST(Circle, ArchiveRecordAppendsCentreAndRadiusAndRoundTripsToTheSameBytes) {
    CCircle circle = make_circle(1.5, -2, 0.75);
    const std::vector<std::uint8_t> bytes = stored(circle);
    // A fatal check, because the next line steps back 24 bytes from the end and needs them to
    // exist. Those 24 bytes are three doubles: centre x, centre y and radius.
    ASSERT_EQ(bytes.size(), 86u + 1u + 24u);
    std::vector<std::uint8_t> tail(bytes.end() - 24, bytes.end());
    std::vector<std::uint8_t> expected(24);
    put_double(expected, 0, 1.5);
    put_double(expected, 8, -2.0);
    put_double(expected, 16, 0.75);
    EXPECT_EQ(tail, expected);

    CCircle read;
    std::vector<std::uint8_t> copy = bytes;
    plat::Archive archive(plat::Archive::Mode::load, copy);
    read.Serialize(archive);
    EXPECT_EQ(read.get_centre().x, 1.5);
    EXPECT_EQ(read.get_centre().y, -2.0);
    EXPECT_EQ(read.get_radius(), 0.75);
    // The box is usable straight after loading, with no call to recalc_extents here: left is 1.5 -
    // 0.75 = 0.75 and bottom is -2 - 0.75 = -2.75.
    EXPECT_EQ(read.get_left(), 0.75);
    EXPECT_EQ(read.get_bottom(), -2.75);
    EXPECT_EQ(stored(read), bytes);
}

TEST(Circle, BadRecordIsRefusedAndLeavesTheCircleAsItWas) {
    // Dereferencing the temporary pointer gives stored an lvalue, and the circle lives until the
    // full statement ends, after the bytes have been returned.
    const std::vector<std::uint8_t> good = stored(*std::make_unique<CCircle>(make_circle(1, 2, 3)));
    std::vector<std::uint8_t> negative = good;
    // The radius is the last double of the record, so it starts 8 bytes before the end: 111 - 8 =
    // 103. Everything ahead of it stays valid, and only the radius can cause the refusal.
    put_double(negative, good.size() - 8, -4.0);
    std::vector<std::uint8_t> not_a_number = good;
    put_double(not_a_number, good.size() - 8, NAN);

    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* message;
    };
    // The cuts follow from the 111-byte record: dropping the 24 circle bytes leaves 87, and
    // dropping 3 leaves 108, in the middle of the radius. The reported position is the full length
    // of the shortened data.
    const Case cases[] = {
        {"empty", {}, "ends at byte 0"},
        {"entity record only", std::vector<std::uint8_t>(good.begin(), good.end() - 24), "ends at byte 87"},
        {"radius cut", std::vector<std::uint8_t>(good.begin(), good.end() - 3), "ends at byte 108"},
        {"negative radius", negative, "radius -4 is not a non-negative number"},
        {"radius not a number", not_a_number, "is not a non-negative number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCircle target = make_circle(-7, 8, 9);
        // The target differs from the record in name, centre and radius. A load that stored some
        // values before failing on a later one would therefore show up in the byte comparison
        // below.
        target.set_name("kept");
        const std::vector<std::uint8_t> before = stored(target);
        std::vector<std::uint8_t> bytes = c.bytes;
        plat::Archive archive(plat::Archive::Mode::load, bytes);
        std::string error;
        EXPECT_FALSE(SerializeEntity(archive, target, error));
        EXPECT_NE(error.find("cannot read CCircle"), std::string::npos) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_EQ(stored(target), before);
    }
}

TEST(Circle, DataTipShowsTheDistanceFromTheCentreInside) {
    struct Case {
        double x, y;
        const char* text;
    };
    // The edge counts as inside, so (1, 0) gets a text. The point (0.8, 0.8) lies within the
    // bounding box but about 1.131 from the centre, so it gets none.
    const Case cases[] = {
        {0.5, 0, "0.500 Distance from Center\nRadius:1.000"},
        {0, -0.25, "0.250 Distance from Center\nRadius:1.000"},
        {1, 0, "1.000 Distance from Center\nRadius:1.000"},
        {2, 0, ""},
        {0.8, 0.8, ""},
    };
    const CCircle circle = make_circle(0, 0, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Starting with a non-empty text shows that a point outside the circle clears the string
        // instead of leaving it alone.
        std::string text = "stale";
        circle.get_data_tip_text({c.x, c.y}, 0, nullptr, text);
        EXPECT_EQ(text, c.text);
    }
}

TEST(Circle, HitTests) {
    const CCircle circle = make_circle(2, 3, 1);
    struct Case {
        const char* name;
        double x, y;
        bool inside;
    };
    // The last point is inside the box from (1, 2) to (3, 4) but about 1.131 from the centre, so a
    // test against the box alone would wrongly accept it.
    const Case points[] = {
        {"centre", 2, 3, true},
        {"on the edge", 3, 3, true},
        {"just outside", 3.001, 3, false},
        {"beyond the diagonal", 2.8, 3.8, false},
    };
    for (const Case& c : points) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(circle.contains_point(nullptr, c.x, c.y, false), c.inside);
        EXPECT_EQ(circle.contains_point(nullptr, c.x, c.y, true), c.inside);
    }

    // Pick boxes of half size 0.1 (top, left, bottom, right around a centre).
    struct Pick {
        const char* name;
        double x, y;
        bool meets;
    };
    // A pick meets when the distance from its centre to the outline is within the half size. For
    // (2, 4.08) the distance to the circle's centre is 1.08, which is 0.08 off the outline and
    // under 0.1. For (2.5, 3) it is 0.5 off, so the interior does not count.
    const Pick picks[] = {
        {"on the outline", 3, 3, true},
        {"just inside the outline", 2.95, 3, true},
        {"just outside the outline", 2, 4.08, true},
        {"at the centre", 2, 3, false},
        {"far outside", 5, 5, false},
        {"halfway in", 2.5, 3, false},
    };
    for (const Pick& p : picks) {
        SCOPED_TRACE(p.name);
        EXPECT_EQ(circle.intersects_window(p.y + 0.1, p.x - 0.1, p.y - 0.1, p.x + 0.1, nullptr, nullptr), p.meets);
    }
    // A tall thin window counts by its smaller half side.
    EXPECT_TRUE(circle.intersects_window(6, 2.95, 0, 3.05, nullptr, nullptr));
    // The window's centre is (3.2, 3), 0.2 outside the outline. The smaller half side, 0.05,
    // misses it, while the larger one, 3, would have reached it.
    EXPECT_FALSE(circle.intersects_window(6, 3.15, 0, 3.25, nullptr, nullptr));
}

TEST(Circle, MovesButNeitherRotatesNorScales) {
    struct Case {
        const char* name;
        std::function<bool(CCircle&)> apply;
        bool changed;
        double cx, cy;
    };
    // Only a move by a non-zero amount reports a change. Rotating by 90 degrees about the origin
    // would carry the centre (1, 3) elsewhere, so the unchanged centre shows that the call did
    // nothing.
    const Case cases[] = {
        {"move", [](CCircle& c) { return c.translate(-1, 2); }, true, 0, 5},
        {"no move", [](CCircle& c) { return c.translate(0, 0); }, false, 1, 3},
        {"rotate", [](CCircle& c) { return c.rotate(0, 0, 90); }, false, 1, 3},
        {"scale", [](CCircle& c) { return c.scale(0, 0, 2, 2); }, false, 1, 3},
        {"mirror", [](CCircle& c) { return c.scale(0, 0, -1, 1); }, false, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCircle circle = make_circle(1, 3, 2);
        EXPECT_EQ(c.apply(circle), c.changed);
        EXPECT_EQ(circle.get_centre().x, c.cx);
        EXPECT_EQ(circle.get_centre().y, c.cy);
        EXPECT_EQ(circle.get_radius(), 2);
        EXPECT_EQ(circle.get_left(), c.cx - 2);
        EXPECT_EQ(circle.get_top(), c.cy + 2);
        EXPECT_EQ(circle.get_right(), c.cx + 2);
        EXPECT_EQ(circle.get_bottom(), c.cy - 2);
    }
}

// The move starts from centre (0, 0) and radius 0, so the box becomes the single point (1, 1).
TEST(Circle, MovingAnUndefinedCircleGivesItItsBox) {
    CCircle circle;
    EXPECT_TRUE(circle.translate(1, 1));
    EXPECT_FALSE(circle.has_undefined_extents());
    EXPECT_EQ(circle.get_left(), 1);
    EXPECT_EQ(circle.get_top(), 1);
}

TEST(Circle, OffersNoGripsAndKeepsNoBackup) {
    CCircle circle = make_circle(1, 1, 1);
    circle.enable_grips(true);
    EXPECT_EQ(circle.get_grip_count(), 0);
    EXPECT_FALSE(circle.hit_grip(nullptr, {0, 0}));
    EXPECT_TRUE(circle.backup_geometry());
    circle.translate(4, 4);
    // The backup calls report success yet hold nothing. The centre stays at 1 + 4 = 5 after the
    // restore, and restore_and_translate does not add its own offset either.
    EXPECT_TRUE(circle.restore_geometry());
    EXPECT_TRUE(circle.restore_and_translate(1, 1));
    EXPECT_FALSE(circle.geometry_changed());
    EXPECT_EQ(circle.get_centre().x, 5);
}

TEST(Circle, CopyTakesCentreAndRadiusWithTheAttributes) {
    CCircle source = make_circle(4, -1, 2.5);
    source.set_line_colour(plat::rgb(10, 20, 30));
    source.set_state_flag(kStateSelected);
    CCircle copy;
    copy.copy_from(&source);
    EXPECT_EQ(stored(copy), stored(source));
    EXPECT_EQ(copy.get_centre().x, 4);
    EXPECT_EQ(copy.get_radius(), 2.5);
    EXPECT_TRUE(copy.test_state_flag(kStateSelected));
}

// One unit covers 10 pixels here, so radius 3 about (5, 5) runs from pixel 20 to 80. The null
// brush leaves the interior white.
TEST(Circle, DrawsARingInItsColour) {
    Canvas canvas;
    canvas.dc.SelectStockObject(plat::NULL_BRUSH);
    CCircle circle = make_circle(5, 5, 3);
    circle.draw(canvas.dc, &canvas.mapper);

    // The ellipse spans pixels 20..79 both ways: a ring about (49.5, 49.5).
    int ring = 0;
    int stray = 0;
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) {
            if (canvas.image.pixel(x, y) != kBlue) continue;
            const double r = std::hypot(x - 49.5, y - 49.5);
            (r > 28.0 && r < 31.0 ? ring : stray) += 1;
        }
    }
    // An outline one pixel wide at radius 29.5 is about 185 pixels around, so 150 leaves room for
    // how the curve is rasterized.
    EXPECT_GT(ring, 150);
    EXPECT_EQ(stray, 0);
    // The two strips mirror each other about row 49.5: rows 15 to 24 against rows 75 to 84, as the
    // right and bottom limits are exclusive.
    EXPECT_EQ(canvas.count(kBlue, {20, 15, 80, 25}), canvas.count(kBlue, {20, 75, 80, 85}));
    EXPECT_EQ(canvas.count(kWhite, {35, 35, 65, 65}), 30 * 30);
    // Drawing must put back the pen it found, or later drawing on the same context would use the
    // circle's pen.
    EXPECT_EQ(canvas.dc.GetPen(), plat::stock_pen(plat::BLACK_PEN));
}

TEST(Circle, FillsWithTheCurrentBrushAndIgnoresTheColourMode) {
    Canvas canvas;
    const plat::Colour green = plat::rgb(0, 200, 0);
    canvas.dc.SelectObject(plat::Brush::solid(green));
    // This mode makes map_colour turn blue into black, so finding blue pixels below shows that the
    // outline does not go through that mapping.
    canvas.mapper.set_colour_mode(GKT_COLOUR_BLACK_AND_WHITE);
    CCircle circle = make_circle(5, 5, 3);
    circle.draw(canvas.dc, &canvas.mapper);
    EXPECT_EQ(canvas.count(green, {35, 35, 65, 65}), 30 * 30);
    EXPECT_GT(canvas.count(kBlue), 150);
    EXPECT_EQ(canvas.count(green, {0, 0, 15, 100}), 0);
}

TEST(Circle, UndefinedCircleDrawsNothing) {
    Canvas canvas;
    canvas.dc.SelectObject(plat::Brush::solid(plat::rgb(0, 200, 0)));
    CCircle circle;
    circle.draw(canvas.dc, &canvas.mapper);
    // Without the undefined-box check, a zero-radius circle could still leave a mark; every one of
    // the 10000 pixels must stay white.
    EXPECT_EQ(canvas.count(kWhite), 100 * 100);
}
