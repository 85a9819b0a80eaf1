/*
 * Exercises CLine through its public calls: geometry, archive records, copying, backups and
 * drawing. Geometry tests set the two ends with set_points, run an operation and compare the ends
 * and often the bounding box. Archive tests compare whole byte records made by stored, which also
 * covers fields not checked by name. Drawing tests render onto a Canvas at ten pixels per unit and
 * count pixels by colour. A box's top is its larger y.
 */
#include "framework/entities/line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <functional>
#include <cstring>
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
constexpr plat::Colour kRed = plat::rgb(255, 0, 0);


// Takes the bytes by value, so reading cannot alter the caller's record, which the round-trip test
// compares again afterwards. It reports no error, so it suits complete records only.
void load(std::vector<std::uint8_t> bytes, CEntity& entity) {
    plat::Archive archive(plat::Archive::Mode::load, bytes);
    entity.Serialize(archive);
}

// Builds the bits from the highest byte down, so the little-endian record reads the same whatever
// the host's byte order. For 1.0 the loop meets 3f, then f0, then zeros. Eight bytes must be
// present from offset on.
double double_at(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | bytes[offset + std::size_t(i)];
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The tolerance absorbs rounding from rotation, where the cosine of 90 degrees comes out near
// 6e-17 instead of 0.
void expect_line(const CLine& line, double x1, double y1, double x2, double y2) {
    EXPECT_NEAR(line.get_x1(), x1, 1e-12);
    EXPECT_NEAR(line.get_y1(), y1, 1e-12);
    EXPECT_NEAR(line.get_x2(), x2, 1e-12);
    EXPECT_NEAR(line.get_y2(), y2, 1e-12);
}

// Arguments go left, top, right, bottom, unlike intersects_window, which takes top first.
void expect_box(const CEntity& e, double left, double top, double right, double bottom) {
    EXPECT_NEAR(e.get_left(), left, 1e-12);
    EXPECT_NEAR(e.get_top(), top, 1e-12);
    EXPECT_NEAR(e.get_right(), right, 1e-12);
    EXPECT_NEAR(e.get_bottom(), bottom, 1e-12);
}


}  // namespace

TEST(Line, NewLineRunsFromOneOneToOrigin) {
    CLine line;
    expect_line(line, 1, 1, 0, 0);
    expect_box(line, 0, 1, 1, 0);
    EXPECT_EQ(line.get_type_code(), kEntityTypeLine);
    EXPECT_EQ(line.get_line_style(), plat::PS_SOLID);
    EXPECT_EQ(line.get_highlight_style(), plat::PS_DASH);
    EXPECT_EQ(line.get_line_colour(), plat::rgb(0, 0, 0));
    EXPECT_EQ(line.is_polyline(), 1);
    EXPECT_STREQ(line.GetRuntimeClass()->name, "CLine");
    std::unique_ptr<plat::Object> made = plat::ClassInfo::CreateObject("CLine");
    ASSERT_NE(made, nullptr);
    EXPECT_NE(dynamic_cast<CLine*>(made.get()), nullptr);
}

TEST(Line, ArchiveRecordAppendsFourDoublesAndRoundTripsToTheSameBytes) {
    CLine line;
    line.set_name("guide");
    line.set_points(1.0, -2.5, 3.0, 4.25);
    line.set_line_colour(plat::rgb(0x99, 0x66, 0x33));
    line.set_state_flag(kStateSelected);
    const std::vector<std::uint8_t> bytes = stored(line);

    // The last term is the length of "guide", so a longer or shorter name needs another base. The
    // 32 bytes after it hold x1, y1, x2, y2.
    const std::size_t base = 86 + 1 + 5;
    ASSERT_EQ(bytes.size(), base + 32);
    EXPECT_EQ(double_at(bytes, base), 1.0);
    EXPECT_EQ(double_at(bytes, base + 8), -2.5);
    EXPECT_EQ(double_at(bytes, base + 16), 3.0);
    EXPECT_EQ(double_at(bytes, base + 24), 4.25);
    // Little-endian: 1.0 is 00 .. 00 f0 3f.
    EXPECT_EQ(bytes[base + 6], 0xF0);
    EXPECT_EQ(bytes[base + 7], 0x3F);

    CLine read;
    load(bytes, read);
    expect_line(read, 1.0, -2.5, 3.0, 4.25);
    expect_box(read, 1.0, 4.25, 3.0, -2.5);
    EXPECT_EQ(read.get_name(), "guide");
    EXPECT_TRUE(read.test_state_flag(kStateSelected));
    EXPECT_EQ(stored(read), bytes);
}

TEST(Line, TruncatedRecordIsRefusedAndLeavesTheLineAsItWas) {
    CLine source;
    source.set_points(1, 2, 3, 4);
    const std::vector<std::uint8_t> bytes = stored(source);

    // The cuts leave nothing, an early part, everything but the four doubles, 23 of their 32 bytes
    // (ending inside the third), and all but the last byte.
    for (std::size_t keep : {std::size_t(0), std::size_t(40), bytes.size() - 32, bytes.size() - 9, bytes.size() - 1}) {
        SCOPED_TRACE(keep);
        CLine target;
        target.set_name("kept");
        target.set_points(-5, -6, 7, 8);
        // The target's ends and name differ from the source's, so a partly applied read would show
        // up against this snapshot.
        const std::vector<std::uint8_t> before = stored(target);

        std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + std::ptrdiff_t(keep));
        plat::Archive archive(plat::Archive::Mode::load, cut);
        std::string error;
        EXPECT_FALSE(SerializeEntity(archive, target, error));
        EXPECT_NE(error.find("cannot read CLine"), std::string::npos) << error;
        EXPECT_NE(error.find("ends at byte " + std::to_string(keep)), std::string::npos) << error;
        EXPECT_EQ(stored(target), before);
    }
}

TEST(Line, NearestPointIsTheNearerEndAndTheEndOnATie) {
    struct Case {
        const char* name;
        double x, y;
        double nx, ny;
    };
    // The answer is one of the two ends, not a point between them. From (1, 5) both lie at squared
    // distance 1 + 25 = 26, and the tie goes to the end (2, 0).
    const Case cases[] = {
        {"tie above the middle", 1, 5, 2, 0},
        {"near the start", -1, 0.5, 0, 0},
        {"near the end", 1.9, 3, 2, 0},
        {"on the start", 0, 0, 0, 0},
    };
    CLine line;
    line.set_points(0, 0, 2, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DPoint p = line.get_nearest_point(c.x, c.y);
        EXPECT_EQ(p.x, c.nx);
        EXPECT_EQ(p.y, c.ny);
    }
}

TEST(Line, MeetsAWindowWhenAnyPartOfItLiesInside) {
    struct Case {
        const char* name;
        double x1, y1, x2, y2;
        bool meets;
    };
    // Touching an edge or corner counts as meeting. The two corner cases lie on x + y = 2.5 and x
    // + y = 2, while the corner (1, 1) sums to 2, so the first misses although its bounding box
    // overlaps the window. Comparing boxes alone would get it wrong.
    const Case cases[] = {
        {"crosses the window", -1, 0.5, 2, 0.5, true},
        {"wholly inside", 0.2, 0.2, 0.8, 0.8, true},
        {"diagonal through", -1, -1, 2, 2, true},
        {"beside and above", 2, 2, 3, 3, false},
        {"passes a corner outside", 2, 0.5, 0.5, 2, false},
        {"through the corner", 2, 0, 0, 2, true},
        {"touches the right edge", 1, 0.5, 3, 0.5, true},
        {"outside in x, inside in y", 1.5, 0.1, 1.5, 0.9, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLine line;
        line.set_points(c.x1, c.y1, c.x2, c.y2);
        // top, left, bottom, right of the unit square.
        EXPECT_EQ(line.intersects_window(1, 0, 0, 1, nullptr, nullptr), c.meets);
    }
}

TEST(Line, TransformsMoveBothEndsAndTheBox) {
    struct Case {
        const char* name;
        std::function<bool(CLine&)> apply;
        bool changed;
        double x1, y1, x2, y2;
    };
    // The result tells whether the geometry changed, so neutral arguments give false. Scaling maps
    // v to c + (v - c) * factor: about (1, 1) by 2 and 3, (0, 0) becomes (-1, -2). A factor of -1
    // mirrors, so about x = 0.25 the end at 1 lands on -0.5. Positive angles, in degrees, turn
    // from +x towards +y.
    const Case cases[] = {
        {"move", [](CLine& l) { return l.translate(2, -1); }, true, 2, -1, 3, -1},
        {"no move", [](CLine& l) { return l.translate(0, 0); }, false, 0, 0, 1, 0},
        {"rotate 90 about the origin", [](CLine& l) { return l.rotate(0, 0, 90); }, true, 0, 0, 0, 1},
        {"rotate 180 about (1, 1)", [](CLine& l) { return l.rotate(1, 1, 180); }, true, 2, 2, 1, 2},
        {"rotate by 0", [](CLine& l) { return l.rotate(5, 5, 0); }, false, 0, 0, 1, 0},
        {"scale 2, 3 about (1, 1)", [](CLine& l) { return l.scale(1, 1, 2, 3); }, true, -1, -2, 1, -2},
        {"scale by 1", [](CLine& l) { return l.scale(4, 4, 1, 1); }, false, 0, 0, 1, 0},
        {"mirror about x = 0.25", [](CLine& l) { return l.scale(0.25, 0, -1, 1); }, true, 0.5, 0, -0.5, 0},
        {"mirror about y = 2", [](CLine& l) { return l.scale(0, 2, 1, -1); }, true, 0, 4, 1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLine line;
        line.set_points(0, 0, 1, 0);
        EXPECT_EQ(c.apply(line), c.changed);
        expect_line(line, c.x1, c.y1, c.x2, c.y2);
        expect_box(line, std::min(c.x1, c.x2), std::max(c.y1, c.y2), std::max(c.x1, c.x2), std::min(c.y1, c.y2));
    }
}

TEST(Line, GetPointsReplacesTheListByTheTwoEnds) {
    CLine line;
    line.set_points(1, 2, 3, 4);
    // Starts with three points, so a call that appended would leave five.
    CPointList points{{9, 9}, {8, 8}, {7, 7}};
    EXPECT_TRUE(line.get_points(nullptr, points));
    ASSERT_EQ(points.get_count(), 2u);
    EXPECT_EQ(points[0].x, 1);
    EXPECT_EQ(points[0].y, 2);
    EXPECT_EQ(points[1].x, 3);
    EXPECT_EQ(points[1].y, 4);
}

TEST(Line, OffersNoGrips) {
    CLine line;
    // Grips are switched on first, so the zero counts cannot come from their being disabled.
    line.enable_grips(true);
    EXPECT_EQ(line.get_grip_count(), 0);
    EXPECT_EQ(line.get_anchor_count(), 0);
    EXPECT_TRUE(IsUndefinedPoint(line.get_grip(0)));
    EXPECT_FALSE(line.hit_grip(nullptr, {0, 0}));
}

TEST(Line, CopyTakesTheEndPointsWithTheAttributes) {
    CLine source;
    source.set_points(-1, 2, 5, 7);
    source.set_line_colour(kRed);
    source.set_line_width(3);
    source.set_name("rubber band");
    // Taken before the move, so the source holds two states: (-1, 2)-(5, 7) saved and (0, 3)-(6,
    // 8) current. The copy must receive both.
    source.backup_geometry();
    source.translate(1, 1);

    CLine copy;
    copy.copy_from(&source);
    expect_line(copy, 0, 3, 6, 8);
    expect_box(copy, 0, 8, 6, 3);
    EXPECT_EQ(copy.get_line_colour(), kRed);
    EXPECT_EQ(copy.get_line_width(), 3);
    EXPECT_EQ(copy.get_name(), "rubber band");
    // The backup comes along, so the copy can still be put back.
    EXPECT_TRUE(copy.restore_geometry());
    expect_line(copy, -1, 2, 5, 7);
    EXPECT_EQ(stored(copy), [&] {
        // The source still stands at its moved position and has to be put back before the records
        // can match.
        source.restore_geometry();
        return stored(source);
    }());
}

TEST(Line, BackupAndRestore) {
    CLine line;
    line.set_points(0, 0, 1, 1);
    EXPECT_FALSE(line.set_points(0, 0, 1, 1));
    // Nothing backed up yet: the line stays.
    EXPECT_FALSE(line.restore_geometry());
    expect_line(line, 0, 0, 1, 1);

    EXPECT_TRUE(line.backup_geometry());
    EXPECT_FALSE(line.restore_geometry());  // nothing changed since

    line.rotate(0, 0, 45);
    EXPECT_TRUE(line.restore_geometry());
    expect_line(line, 0, 0, 1, 1);
    expect_box(line, 0, 1, 1, 0);

    line.set_points(10, 10, 20, 20);
    // The backup outlives the earlier restore. The shift applies to the saved (0, 0)-(1, 1), not
    // to the current ends, giving (2, 3)-(3, 4) instead of (12, 13)-(22, 23).
    EXPECT_TRUE(line.restore_and_translate(2, 3));
    expect_line(line, 2, 3, 3, 4);
    expect_box(line, 2, 4, 3, 3);
}

TEST(Line, DrawsItsPixelsInItsColour) {
    Canvas canvas;
    CLine line;
    line.set_points(1, 5, 9, 5);
    line.set_line_colour(kRed);
    line.draw(canvas.dc, &canvas.mapper);

    // Row 50 from x 10 up to, not including, 90.
    EXPECT_EQ(canvas.count(kRed, {10, 50, 90, 51}), 80);
    EXPECT_EQ(canvas.count(kRed), 80);
    // The line's own pen must not stay selected, or later drawing on this DC would use it.
    EXPECT_EQ(canvas.dc.GetPen(), plat::stock_pen(plat::BLACK_PEN));
}

TEST(Line, WideLineIsWiderAndColourModeApplies) {
    Canvas canvas;
    CLine line;
    line.set_points(1, 5, 9, 5);
    line.set_line_colour(kRed);
    line.set_line_width(3);
    canvas.mapper.set_colour_mode(GKT_COLOUR_BLACK_AND_WHITE);
    line.draw(canvas.dc, &canvas.mapper);

    EXPECT_EQ(canvas.count(kRed), 0);
    // The region skips ten pixels at each end of the line, where the caps of a wide pen can add
    // pixels. That leaves 60 columns of 3 rows, and the taller band accepts them without fixing
    // the exact rows.
    const int black = canvas.count(plat::rgb(0, 0, 0), {20, 45, 80, 56});
    EXPECT_EQ(black, 3 * 60);
}

TEST(Line, SelectedLineIsInvertedWithTheHighlightPen) {
    // Inverting red (255, 0, 0) gives (0, 255, 255), so cyan counts inverted pixels and leftover
    // red counts the dash gaps.
    const plat::Colour cyan = plat::rgb(0, 255, 255);
    struct Case {
        const char* name;
        int bk_mode;
        bool gaps_inverted;
    };
    // An opaque background inverts the dash gaps too, as GDI does.
    const Case cases[] = {{"opaque", plat::OPAQUE, true}, {"transparent", plat::TRANSPARENT, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas;
        canvas.dc.SetBkMode(c.bk_mode);
        CLine line;
        line.set_points(1, 5, 9, 5);
        line.set_line_colour(kRed);
        line.set_state_flag(kStateSelected);
        line.draw(canvas.dc, &canvas.mapper);

        const int inverted = canvas.count(cyan, {10, 50, 90, 51});
        const int kept = canvas.count(kRed, {10, 50, 90, 51});
        EXPECT_EQ(inverted + kept, 80);
        if (c.gaps_inverted) {
            EXPECT_EQ(inverted, 80);
        } else {
            // Loose lower bounds keep the test independent of the exact dash and gap lengths.
            EXPECT_GT(inverted, 20);
            EXPECT_GT(kept, 10);
        }
        EXPECT_EQ(canvas.count(kWhite), 100 * 100 - 80);
        // An inverting mode left on the DC would spoil whatever is drawn next.
        EXPECT_EQ(canvas.dc.GetROP2(), plat::R2_COPYPEN);
    }
}
