/*
 * Covers the point entity: its archive record, window hits, transforms, backup and drawing.
 * Records are compared byte for byte through `stored`, so a field that is lost or changed on the
 * way shows up without an accessor for it. Drawing is checked by counting pixels on a Canvas,
 * where world (5, 5) falls on pixel (50, 50). Several tests pin down where a point differs from
 * other entities: it ignores scaling, offers no grips and has a box without size.
 */
#include "framework/entities/point_entity.h"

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
constexpr plat::Colour kDarkRed = plat::rgb(128, 0, 0);
constexpr plat::Colour kRed = plat::rgb(255, 0, 0);


// The bytes come by value, so a caller can pass a const record and compare against it afterwards.
void load(std::vector<std::uint8_t> bytes, CEntity& entity) {
    plat::Archive archive(plat::Archive::Mode::load, bytes);
    entity.Serialize(archive);
}

C2DPoint make_point(double x, double y) {
    C2DPoint p;
    p.set_point(x, y);
    return p;
}

// The position gets a tolerance because rotation rounds, but the box must equal the position
// exactly: all four sides are the point itself.
void expect_at(const C2DPoint& p, double x, double y) {
    EXPECT_NEAR(p.get_point().x, x, 1e-12);
    EXPECT_NEAR(p.get_point().y, y, 1e-12);
    EXPECT_EQ(p.get_left(), p.get_point().x);
    EXPECT_EQ(p.get_right(), p.get_point().x);
    EXPECT_EQ(p.get_top(), p.get_point().y);
    EXPECT_EQ(p.get_bottom(), p.get_point().y);
}


}  // namespace

TEST(Point, NewPointIsUndefinedUntilSet) {
    C2DPoint point;
    EXPECT_EQ(point.get_type_code(), kEntityTypePoint);
    EXPECT_EQ(point.get_line_colour(), kDarkRed);
    EXPECT_EQ(point.get_highlight_colour(), kRed);
    EXPECT_EQ(point.get_highlight_style(), plat::PS_DOT);
    EXPECT_TRUE(IsUndefinedPoint(point.get_point()));
    EXPECT_TRUE(point.has_undefined_extents());
    // Creation by class name has to give the derived class, not just some plat::Object, which is
    // what the cast verifies.
    std::unique_ptr<plat::Object> made = plat::ClassInfo::CreateObject("C2DPoint");
    ASSERT_NE(made, nullptr);
    EXPECT_NE(dynamic_cast<C2DPoint*>(made.get()), nullptr);

    EXPECT_TRUE(point.set_point(2, 3));
    // Setting the same position again still returns true, unlike translate(0, 0), which reports
    // that nothing changed.
    EXPECT_TRUE(point.set_point(2, 3));
    expect_at(point, 2, 3);
}

TEST(Point, ArchiveRecordAppendsPositionAndMarkerSizeAndRoundTripsToTheSameBytes) {
    C2DPoint point = make_point(-1.25, 6);
    point.set_marker_style(true);
    const std::vector<std::uint8_t> bytes = stored(point);
    // The last 20 bytes are the point's own: two 8-byte coordinates and the 4-byte marker size.
    ASSERT_EQ(bytes.size(), 86u + 1u + 20u);
    // The marker size as a 32-bit little-endian integer, last.
    const std::vector<std::uint8_t> size(bytes.end() - 4, bytes.end());
    EXPECT_EQ(size, (std::vector<std::uint8_t>{7, 0, 0, 0}));

    C2DPoint read;
    load(bytes, read);
    expect_at(read, -1.25, 6);
    EXPECT_EQ(stored(read), bytes);
}

TEST(Point, ReadingRestoresTheMarkerSizeButNotTheSquareStyle) {
    // Dereferencing a heap copy gives `stored` an lvalue; the copy lives until the end of the full
    // expression.
    std::vector<std::uint8_t> bytes = stored(*std::make_unique<C2DPoint>(make_point(5, 5)));
    // Low byte of the little-endian marker size, so the stored 7 becomes 11.
    bytes[bytes.size() - 4] = 11;
    C2DPoint read;
    load(bytes, read);
    EXPECT_EQ(stored(read), bytes);

    // A cross of half size 11, not the square that a stored square style would give.
    Canvas canvas;
    // Half size 11 about pixel 50 gives arms from 39 to 61, hence paint at 39 and none at 38.
    // Pixel (47, 47) would be a corner of the square marker, so white there rules that style out.
    read.draw(canvas.dc, &canvas.mapper);
    EXPECT_EQ(canvas.image.pixel(39, 50), kDarkRed);
    EXPECT_EQ(canvas.image.pixel(38, 50), kWhite);
    EXPECT_EQ(canvas.image.pixel(50, 61), kDarkRed);
    EXPECT_EQ(canvas.image.pixel(47, 47), kWhite);
}

TEST(Point, TruncatedRecordIsRefusedAndLeavesThePointAsItWas) {
    const std::vector<std::uint8_t> bytes = stored(*std::make_unique<C2DPoint>(make_point(1, 2)));
    // The cuts fall at nothing at all, early in the record, just before the point's own 20 bytes,
    // just before the marker size, and one byte short of the end.
    for (std::size_t keep : {std::size_t(0), std::size_t(20), bytes.size() - 20, bytes.size() - 4, bytes.size() - 1}) {
        SCOPED_TRACE(keep);
        C2DPoint target = make_point(-3, 4);
        target.set_name("kept");
        const std::vector<std::uint8_t> before = stored(target);
        std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + std::ptrdiff_t(keep));
        plat::Archive archive(plat::Archive::Mode::load, cut);
        std::string error;
        EXPECT_FALSE(SerializeEntity(archive, target, error));
        EXPECT_NE(error.find("cannot read C2DPoint"), std::string::npos) << error;
        EXPECT_NE(error.find("ends at byte " + std::to_string(keep)), std::string::npos) << error;
        // The name must survive too. In the longer cuts the bytes ahead of the point's own fields
        // are complete, so a reader that applied them at once would leave a half-read entity.
        EXPECT_EQ(stored(target), before);
    }
}

TEST(Point, HitTests) {
    const C2DPoint point = make_point(2, 3);
    struct Case {
        const char* name;
        double top, left, bottom, right;
        bool inside;
    };
    // Windows are given as top, left, bottom, right with y pointing up, and their edges count as
    // inside. A window of zero size on the point therefore still hits it.
    const Case cases[] = {
        {"around it", 4, 1, 2, 3, true},
        {"on the left edge", 4, 2, 2, 3, true},
        {"on the top edge", 3, 1, 2, 3, true},
        {"the point itself", 3, 2, 3, 2, true},
        {"right of it", 4, 2.5, 2, 3, false},
        {"below it", 2.9, 1, 2, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(point.intersects_window(c.top, c.left, c.bottom, c.right, nullptr, nullptr), c.inside);
    }
    const DPoint nearest = point.get_nearest_point(100, -100);
    EXPECT_EQ(nearest.x, 2);
    EXPECT_EQ(nearest.y, 3);
    // The old text must be overwritten with an empty one, or a caller would show the previous tip.
    std::string text = "stale";
    point.get_data_tip_text({2, 3}, 0, nullptr, text);
    EXPECT_EQ(text, "");
}

TEST(Point, MovesAndRotatesButDoesNotScale) {
    struct Case {
        const char* name;
        std::function<bool(C2DPoint&)> apply;
        bool changed;
        double x, y;
    };
    // Angles are degrees, counter-clockwise when positive. About (1, 1), the offset of (1, 0) is
    // (0, -1); turning it by -90 gives (-1, 0), so the point lands on (0, 1).
    const Case cases[] = {
        {"move", [](C2DPoint& p) { return p.translate(1, -2); }, true, 2, -2},
        {"no move", [](C2DPoint& p) { return p.translate(0, 0); }, false, 1, 0},
        {"rotate 90 about the origin", [](C2DPoint& p) { return p.rotate(0, 0, 90); }, true, 0, 1},
        {"rotate -90 about (1, 1)", [](C2DPoint& p) { return p.rotate(1, 1, -90); }, true, 0, 1},
        {"rotate by 0", [](C2DPoint& p) { return p.rotate(0, 0, 0); }, false, 1, 0},
        {"scale", [](C2DPoint& p) { return p.scale(0, 0, 2, 2); }, false, 1, 0},
        {"mirror", [](C2DPoint& p) { return p.scale(0, 0, -1, 1); }, false, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        C2DPoint point = make_point(1, 0);
        EXPECT_EQ(c.apply(point), c.changed);
        expect_at(point, c.x, c.y);
    }
}

TEST(Point, OffersNoGrips) {
    C2DPoint point = make_point(1, 1);
    point.enable_grips(true);
    EXPECT_EQ(point.get_grip_count(), 0);
    EXPECT_TRUE(IsUndefinedPoint(point.get_grip(0)));
    EXPECT_FALSE(point.hit_grip(nullptr, {10, 90}));
}

TEST(Point, CopyTakesPositionBackupMarkerSizeAndStyle) {
    std::vector<std::uint8_t> bytes = stored(*std::make_unique<C2DPoint>(make_point(5, 5)));
    bytes[bytes.size() - 4] = 3;
    C2DPoint source;
    load(bytes, source);
    // The backup is taken at (5, 5) and the point then moves to (6, 6), so the copy has two
    // different positions to carry over.
    source.backup_geometry();
    source.translate(1, 1);
    source.set_marker_style(true);

    C2DPoint copy;
    copy.copy_from(&source);
    expect_at(copy, 6, 6);
    EXPECT_EQ(stored(copy), stored(source));
    // set_marker_style returns whether the style changed; false shows that the copy was already
    // square.
    EXPECT_FALSE(copy.set_marker_style(true));
    EXPECT_TRUE(copy.restore_geometry());
    expect_at(copy, 5, 5);
}

TEST(Point, BackupAndRestore) {
    C2DPoint point = make_point(1, 2);
    // Nothing backed up yet: the point stays.
    EXPECT_TRUE(point.restore_geometry());
    expect_at(point, 1, 2);

    EXPECT_TRUE(point.backup_geometry());
    point.translate(3, 3);
    EXPECT_TRUE(point.restore_geometry());
    expect_at(point, 1, 2);

    point.translate(3, 3);
    // A point stays at (4, 5) here: starting from the backup at (1, 2) would give (2, 3). The call
    // still returns true, and geometry_changed stays false although position and backup differ.
    // CPolyLine does go back to its backup in this call.
    EXPECT_TRUE(point.restore_and_translate(1, 1));
    expect_at(point, 4, 5);
    EXPECT_FALSE(point.geometry_changed());
}

TEST(Point, DrawsACrossInItsColour) {
    Canvas canvas;
    C2DPoint point = make_point(5, 5);
    point.draw(canvas.dc, &canvas.mapper);
    // Half size 7 about pixel (50, 50), both arms 43..57.
    EXPECT_EQ(canvas.count(kDarkRed, {43, 50, 58, 51}), 15);
    EXPECT_EQ(canvas.count(kDarkRed, {50, 43, 51, 58}), 15);
    // The arms share the centre pixel: 15 + 15 - 1 = 29.
    EXPECT_EQ(canvas.count(kDarkRed), 29);
    // Drawing must put the previous pen back, since the caller goes on using the same device
    // context.
    EXPECT_EQ(canvas.dc.GetPen(), plat::stock_pen(plat::BLACK_PEN));
}

TEST(Point, SelectedPointIsDottedInTheHighlightColour) {
    Canvas canvas;
    C2DPoint point = make_point(5, 5);
    point.set_state_flag(kStateSelected);
    point.draw(canvas.dc, &canvas.mapper);
    EXPECT_EQ(canvas.count(kDarkRed), 0);
    const int red = canvas.count(kRed);
    // Fewer than the 29 pixels of a solid cross means gaps; more than 8 means that the cross is
    // really there.
    EXPECT_GT(red, 8);
    EXPECT_LT(red, 29);
    EXPECT_EQ(canvas.count(kRed, {43, 43, 58, 58}), red);
}

TEST(Point, SquareMarkerIsAHatchedSquareWithALongerCross) {
    Canvas canvas;
    C2DPoint point = make_point(5, 5);
    EXPECT_TRUE(point.set_marker_style(true));
    const plat::Brush brush = canvas.dc.GetBrush();
    point.draw(canvas.dc, &canvas.mapper);

    // The square's corners at 50 -/+ 3.
    for (plat::Point corner : {plat::Point{47, 47}, plat::Point{53, 47}, plat::Point{53, 53}, plat::Point{47, 53}}) {
        SCOPED_TRACE(corner.x * 1000 + corner.y);
        EXPECT_EQ(canvas.image.pixel(corner.x, corner.y), kDarkRed);
    }
    // Inside the square but off the cross, so white here tells a hatch from a solid fill.
    EXPECT_EQ(canvas.image.pixel(49, 49), kWhite);
    // The cross reaches 8 pixels out, beyond the square.
    EXPECT_EQ(canvas.image.pixel(42, 50), kDarkRed);
    EXPECT_EQ(canvas.image.pixel(50, 42), kDarkRed);
    EXPECT_EQ(canvas.image.pixel(41, 50), kWhite);
    EXPECT_EQ(canvas.count(kDarkRed, {0, 0, 100, 40}), 0);
    EXPECT_EQ(canvas.dc.GetBrush(), brush);
}
