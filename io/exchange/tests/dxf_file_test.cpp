/*
 * Tests how DXF text becomes chains of points: which segments join, how curves are split into
 * steps, which input is passed over and which is refused. Most tests build a small drawing with
 * the dxf_text helpers, put it through read and compare the chains and the error text. Two go
 * beneath that: one runs both searches of BuildDxfChains on the same random segments, the other
 * calls CDxfFile::ReadNextChain directly to check its build flag. Several repeat their cases at a
 * place with coordinates in the millions, where rounding and the relative tolerance are much
 * larger than at the origin.
 */
#include "io/exchange/dxf/dxf_file.h"

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "io/exchange/dxf/dxf_chains.h"
#include "io/exchange/tests/dxf_text.h"

namespace {

using namespace dxf_text;

// Used for the expected areas and angles below, so these do not come from the code under test.
constexpr double kPi = 3.141592653589793;

// Where coordinates matter: at the origin and at a real-world place.
const DPoint kOrigins[] = {{0.0, 0.0}, {500000.0, 4500000.0}};

// Lets a case be written in small numbers and moved to either origin: at the second one, (10, 0)
// becomes (500010, 4500000).
DPoint at(DPoint origin, double x, double y) { return {origin.x + x, origin.y + y}; }

// Exact on purpose: it is used where a coordinate should come through unchanged, while computed
// points are compared with EXPECT_NEAR.
bool same(DPoint a, DPoint b) { return a.x == b.x && a.y == b.y; }

// The signed area of the chain's points: positive counter-clockwise.
double signed_area(const std::vector<DPoint>& p) {
    // Each term is taken relative to p[0]. With raw coordinates the products would be about
    // 2.25e12, and an area of 100 would lose most of its digits in the subtraction.
    double sum = 0.0;
    for (std::size_t i = 1; i < p.size(); ++i)
        sum += (p[i - 1].x - p[0].x) * (p[i].y - p[0].y) - (p[i].x - p[0].x) * (p[i - 1].y - p[0].y);
    // The loop adds up twice the area. The side from the last point back to p[0] would add zero,
    // so an open chain gives the area of its closed outline: (0,0), (10,0), (10,10) sums to 100
    // and returns 50.
    return sum / 2.0;
}

// A chain grows at its tail by a segment that starts there and at its head by one that ends there.
// Point counts are one more than the segments, so a closed square has 5, with its first corner
// repeated at the end.
TEST(DxfFile, JoinsSegmentsHeadToTailOnOneLayer) {
    for (const DPoint o : kOrigins) {
        SCOPED_TRACE(o.y);
        const DPoint a = at(o, 0, 0), b = at(o, 10, 0), c = at(o, 10, 10), d = at(o, 0, 10);
        struct Case {
            const char* name;
            std::string entities;
            std::vector<std::size_t> points;  // per chain
            std::vector<bool> closed;
        };
        // In the backwards case the first chain starts as a-b, then takes d-a and c-d in front and
        // becomes c, d, a, b. The line c-b meets it at b, but with its end rather than its start,
        // so it stays a chain of two points.
        const Case cases[] = {
            {"a square of four lines", line("E", a, b) + line("E", b, c) + line("E", c, d) + line("E", d, a), {5},
             {true}},
            // Never joined reversed: the backwards line starts a chain of its own.
            {"one line drawn backwards",
             line("E", a, b) + line("E", c, b) + line("E", c, d) + line("E", d, a), {4, 2}, {false, false}},
            // A later segment leading into the head goes in front.
            {"lines out of order", line("E", b, c) + line("E", d, a) + line("E", a, b) + line("E", c, d), {5}, {true}},
            {"two lines apart", line("E", a, b) + line("E", c, d), {2, 2}, {false, false}},
            {"a point", point("E", a), {2}, {false}},
            {"a line back onto itself", line("E", a, b) + line("E", b, a), {3}, {true}},
        };
        // Inside this loop c is the case and hides the corner of the same name; the code after the
        // loop uses the corner again.
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const Read r = read(file(c.entities));
            EXPECT_EQ(r.error, "");
            // Has to be an ASSERT, because the loop below indexes both lists by chain.
            ASSERT_EQ(r.chains.size(), c.points.size());
            for (std::size_t i = 0; i < r.chains.size(); ++i) {
                EXPECT_EQ(r.chains[i].points.size(), c.points[i]) << i;
                EXPECT_EQ(r.chains[i].closed, c.closed[i]) << i;
            }
        }
        // The square's chain runs round from the first line's start, back to it.
        const Read square = read(file(line("E", a, b) + line("E", b, c) + line("E", c, d) + line("E", d, a)));
        ASSERT_EQ(square.chains.size(), 1u);
        // Five entries for four lines, since the closing point is stored and not implied.
        const std::vector<DPoint> expected = {a, b, c, d, a};
        for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_TRUE(same(square.chains[0].points[i], expected[i]));
        // A point is kept as a segment of no length, with both ends on the same place. It does not
        // count as closed.
        EXPECT_TRUE(same(read(file(point("E", a))).chains[0].points[1], a));
    }
}

// The two lines meet exactly at b in each case, so the number of chains depends on the layer names
// alone.
TEST(DxfFile, LayersJoinOnTheirFirstEightCharactersWithCase) {
    const DPoint a{0, 0}, b{10, 0}, c{10, 10};
    struct Case {
        const char* first;
        const char* second;
        std::size_t chains;
    };
    // The first pair differs in case within the first eight characters. The STRUCTURAL names share
    // "STRUCTUR", and MATERIAL and MATERIALS first differ at the ninth character, so both pairs
    // join. JOINT and JOINTS differ at the sixth and stay apart.
    const Case cases[] = {
        {"EXCAVATIONS", "excavations", 2},
        {"STRUCTURAL_FREE", "STRUCTURAL_BOTH_CLOSED", 1},
        {"MATERIAL", "MATERIALS", 1},
        {"JOINT", "JOINTS", 2},
        {"0", "1", 2},
    };
    for (const Case& layers : cases) {
        SCOPED_TRACE(std::string(layers.first) + " / " + layers.second);
        const Read r = read(file(line(layers.first, a, b) + line(layers.second, b, c)));
        ASSERT_EQ(r.chains.size(), layers.chains);
        // The chain takes the layer of the segment that started it.
        EXPECT_EQ(r.chains[0].layer, layers.first);
    }
}

// The gap allowed grows with the size of the coordinates, so the same drawing joins alike wherever
// it lies.
TEST(DxfFile, EndsMeetWithinTheFilesRelativeTolerance) {
    struct Case {
        const char* name;
        double at;     // where the drawing lies
        double gap;    // between the two lines' meeting ends
        double eps;
        bool joined;
    };
    // With an epsilon of 1e-8 the limit is about 1e-5 near 1000 and about 1e-2 near 10^6, and the
    // gaps lie on either side of it. Raising epsilon to 1e-7 lifts the limit near 1000 to about
    // 1e-4, so 2e-5 then joins. With an epsilon of 0 even identical ends stay apart, which means
    // the distance has to be strictly below the limit.
    const Case cases[] = {
        {"5e-6 near 1000", 1000.0, 5e-6, 1e-8, true},
        {"2e-5 near 1000", 1000.0, 2e-5, 1e-8, false},
        {"5e-3 near 10^6", 1e6, 5e-3, 1e-8, true},
        {"2e-2 near 10^6", 1e6, 2e-2, 1e-8, false},
        {"never below eps near the origin", 0.1, 5e-9, 1e-8, true},
        {"a larger epsilon", 1000.0, 2e-5, 1e-7, true},
        {"an epsilon of 0 joins nothing", 1000.0, 0.0, 0.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The gap is along x alone, between the end of the first line and the start of the second.
        // The outer ends lie far from each other, so no other pair can join.
        const DPoint a{c.at, c.at}, b{c.at + 1, c.at}, b2{c.at + 1 + c.gap, c.at}, d{c.at + 2, c.at + 1};
        // The 16 is the setting for steps in curves and plays no part here, as the drawing has
        // only lines.
        const Read r = read(file(line("L", a, b) + line("L", b2, d)), 16, c.eps);
        EXPECT_EQ(r.chains.size(), c.joined ? 1u : 2u);
    }
}

// Checks the number of steps, the end points, the radius and the direction of arcs and circles.
// The number of steps does not depend on the angle covered: a quarter and a half turn both give
// 16.
TEST(DxfFile, ArcsAndCirclesBecomeEqualSteps) {
    for (const DPoint o : kOrigins) {
        SCOPED_TRACE(o.y);
        const DPoint centre = at(o, 5, 5);
        struct Case {
            const char* name;
            std::string entity;
            int segments;
            bool closed;
            // False where the case gives no end points; its first and last are then empty and are
            // not compared.
            bool ends_known;
            DPoint first, last;
        };
        // From 270 to 90 degrees the arc passes through 0, a half turn from (5,3) by way of (7,5)
        // to (5,7). Equal angles mean a full turn and not an empty arc, hence the closed chain.
        const Case cases[] = {
            {"a circle", circle("C", centre, 2), 33, true, true, at(o, 7, 5), at(o, 7, 5)},
            {"an arc of 90 degrees", arc("C", centre, 2, 0, 90), 16, false, true, at(o, 7, 5), at(o, 5, 7)},
            {"an arc through 0 degrees", arc("C", centre, 2, 270, 90), 16, false, true, at(o, 5, 3), at(o, 5, 7)},
            {"an arc of equal angles", arc("C", centre, 2, 30, 30), 16, true, false, {}, {}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const Read r = read(file(c.entity));
            ASSERT_EQ(r.chains.size(), 1u);
            const Chain& chain = r.chains[0];
            // A chain of n segments holds n + 1 points, closed or not.
            EXPECT_EQ(int(chain.points.size()) - 1, c.segments);
            EXPECT_EQ(chain.closed, c.closed);
            if (c.ends_known) {
                // Near 4.5e6 neighbouring doubles are 2^-30, about 9.3e-10, apart. The limit of
                // 1e-9 therefore leaves room for a single step of rounding in y at the far origin.
                EXPECT_NEAR(chain.points.front().x, c.first.x, 1e-9);
                EXPECT_NEAR(chain.points.front().y, c.first.y, 1e-9);
                EXPECT_NEAR(chain.points.back().x, c.last.x, 1e-9);
                EXPECT_NEAR(chain.points.back().y, c.last.y, 1e-9);
            }
            // Every point on the circle, counter-clockwise.
            for (const DPoint& p : chain.points) EXPECT_NEAR(std::hypot(p.x - centre.x, p.y - centre.y), 2.0, 1e-8);
            // For an open arc this is the area between the arc and its chord, which is positive
            // too when the points run counter-clockwise.
            EXPECT_GT(signed_area(chain.points), 0.0);
        }
    }
    // The step count follows the setting; the 90-degree arc's steps are equal.
    const Read fine = read(file(arc("C", {0, 0}, 1, 0, 90)), 4);
    ASSERT_EQ(fine.chains.size(), 1u);
    // Four steps need five points, and the loop below reads indices 0 to 4.
    ASSERT_EQ(fine.chains[0].points.size(), 5u);
    // 90 degrees in four steps is pi/8 each. Comparing every point, not just the ends, shows that
    // the steps are equal.
    for (int i = 0; i <= 4; ++i) {
        EXPECT_NEAR(fine.chains[0].points[i].x, std::cos(i * kPi / 8), 1e-12);
        EXPECT_NEAR(fine.chains[0].points[i].y, std::sin(i * kPi / 8), 1e-12);
    }
}

// A bulge belongs to the side that starts at its vertex. A bulge of 1 is a half circle, and its
// sign gives the direction of turn.
TEST(DxfFile, PolylineBulgesBecomeArcs) {
    for (const DPoint o : kOrigins) {
        SCOPED_TRACE(o.y);
        const DPoint a = at(o, 0, 0), b = at(o, 10, 0), c = at(o, 10, 10), d = at(o, 0, 10);
        struct Case {
            const char* name;
            std::string entity;
            std::size_t points;
            bool closed;
            double area;  // signed, of the chain's outline
        };
        // The bulged side is 10 long, so the half circle has radius 5 and an area of about 39.27,
        // added to the square or taken from it.
        const double half_circle = kPi * 25.0 / 2.0;
        // A square has 4 segments and 5 points. Replacing one side by 16 steps gives 3 + 16 = 19
        // segments and so 20 points. The open polylines have no side leaving their last vertex,
        // and their area of 50 is that of the triangle a, b, c.
        const Case cases[] = {
            {"a closed square", lwpolyline("P", {a, b, c, d}, true), 5, true, 100.0},
            // The closing side from d back to a bulges out to the left.
            {"a bulge of 1 on the last vertex", lwpolyline("P", {a, b, c, d}, true, {0, 0, 0, 1}), 20, true,
             100.0 + half_circle},
            {"a bulge of 0 adds nothing", lwpolyline("P", {a, b, c, d}, true, {0, 0, 0, 0}), 5, true, 100.0},
            {"an open polyline ignores a last bulge", lwpolyline("P", {a, b, c}, false, {0, 0, 1}), 3, false, 50.0},
            // A negative bulge from b to c turns clockwise, into the square.
            {"a POLYLINE bulge of -1", polyline("P", {a, b, c, d}, true, {0, -1}), 20, true, 100.0 - half_circle},
            {"a POLYLINE bulge of 1", polyline("P", {a, b, c, d}, true, {0, 1}), 20, true, 100.0 + half_circle},
            {"an open POLYLINE", polyline("P", {a, b, c}, false), 3, false, 50.0},
        };
        for (const Case& cs : cases) {
            SCOPED_TRACE(cs.name);
            const Read r = read(file(cs.entity));
            ASSERT_EQ(r.chains.size(), 1u);
            EXPECT_EQ(r.chains[0].points.size(), cs.points);
            EXPECT_EQ(r.chains[0].closed, cs.closed);
            // The limit of 1.0 covers the steps being chords: 16 of them enclose about 39.02
            // instead of 39.27. It is still far below the 39 by which a missing or wrongly turned
            // bulge would be off.
            EXPECT_NEAR(signed_area(r.chains[0].points), cs.area, 1.0);
            EXPECT_TRUE(same(r.chains[0].points.front(), a));
        }
        // The half circle's 16 steps run from d to a through its far side.
        const Read bulged = read(file(lwpolyline("P", {a, b, c, d}, true, {0, 0, 0, 1})));
        // Indices 0 to 3 are a, b, c and d, and 4 to 19 are the ends of the 16 steps back to a.
        const std::vector<DPoint>& p = bulged.chains[0].points;
        ASSERT_EQ(p.size(), 20u);
        EXPECT_TRUE(same(p[3], d));
        // Index 11 is eight steps after d, the middle of the arc. Its centre is (0, 5), so the far
        // side is at (-5, 5); an arc turned the wrong way would pass through (5, 5).
        EXPECT_NEAR(p[11].x, o.x - 5.0, 1e-8);
        EXPECT_NEAR(p[11].y, o.y + 5.0, 1e-8);
        // The last step has to land exactly on the vertex and not on a computed point close to it.
        EXPECT_TRUE(same(p[19], a));
        // The clockwise half circle: each step turns the other way about its centre.
        const Read clockwise = read(file(polyline("P", {a, b, c, d}, true, {0, -1})));
        const std::vector<DPoint>& q = clockwise.chains[0].points;
        const DPoint centre = at(o, 10, 5);
        // Here b is index 1 and c is index 17, so these 16 pairs are the steps of the arc. The
        // cross product of two successive radii is negative for a clockwise turn.
        for (std::size_t i = 1; i < 17; ++i)
            EXPECT_LT((q[i].x - centre.x) * (q[i + 1].y - centre.y) - (q[i].y - centre.y) * (q[i + 1].x - centre.x),
                      0.0)
                << i;
        // Eight steps after b, the middle of the arc lies inside the square.
        EXPECT_NEAR(q[9].x, o.x + 5.0, 1e-8);
    }
}

// An entity that names no layer must fall back to "0" and not take over the layer of the entity
// before it.
TEST(DxfFile, EntitiesWithoutALayerLieOnLayerZero) {
    const std::string entities[] = {
        lwpolyline("", {{0, 0}, {1, 0}}, false),
        entity("ARC", {{10, "0"}, {20, "0"}, {40, "1"}, {50, "0"}, {51, "90"}}),
        entity("CIRCLE", {{10, "0"}, {20, "0"}, {40, "1"}}),
        entity("LINE", {{10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}}),
        entity("POINT", {{10, "0"}, {20, "0"}}),
    };
    for (const std::string& e : entities) {
        // After an entity on a layer of its own.
        const Read r = read(file(line("WALLS", {5, 5}, {6, 6}) + e));
        // Asserted first because the next check reads the second chain. The WALLS line lies apart
        // from the entities under test, so it cannot join them.
        ASSERT_EQ(r.chains.size(), 2u) << e;
        EXPECT_EQ(r.chains[1].layer, "0") << e;
    }
}

// These inputs are read without an error, even where they hold nothing to import. An entity that
// is incomplete but followed by more of the file is dropped, and the rest is kept.
TEST(DxfFile, ReadsLineEndsAndSectionsAsFilesComeAndLeavesOutCutEntities) {
    const std::string square =
        line("E", {0, 0}, {1, 0}) + line("E", {1, 0}, {1, 1}) + line("E", {1, 1}, {0, 1}) + line("E", {0, 1}, {0, 0});
    // Writes each line feed as a carriage return and a line feed, so both forms of the same
    // drawing can be compared.
    const auto crlf = [](std::string text) {
        std::string out;
        for (char ch : text) out += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
        return out;
    };
    const std::string whole = file(square);
    const std::string entities = "  0\nSECTION\n  2\nENTITIES\n";
    const std::string open_polyline = polyline("P", {{0, 0}, {1, 0}, {1, 1}}, false);
    // Drops the SEQEND that ends the polyline, so the next entity follows directly on its last
    // vertex.
    const std::string without_seqend = open_polyline.substr(0, open_polyline.find("  0\nSEQEND"));
    struct Case {
        const char* name;
        std::string text;
        std::size_t chains;
        std::size_t first_points;
    };
    // In the case without SEQEND the polyline is left out, and the one chain of 2 points is the
    // line after it. The lower-case section shows that section names are compared with case. An
    // arc that lacks an angle and a polyline of a single vertex give no chain.
    const Case cases[] = {
        {"LF", whole, 1, 5},
        {"CRLF", crlf(whole), 1, 5},
        {"no last line end", whole.substr(0, whole.size() - 1), 1, 5},
        {"a byte-order mark", "\xEF\xBB\xBF" + whole, 1, 5},
        {"no ENTITIES section", "  0\nSECTION\n  2\nHEADER\n  0\nENDSEC\n  0\nEOF\n", 0, 0},
        {"an empty file", "", 0, 0},
        {"lower-case section names", "  0\nsection\n  2\nentities\n" + square, 0, 0},
        // What follows ENDSEC is still read; BLOCKS before ENTITIES are not.
        {"after ENDSEC", file(square) + line("E", {5, 5}, {6, 5}) + "  0\nEOF\n", 2, 5},
        {"the blocks", "  0\nSECTION\n  2\nBLOCKS\n" + line("B", {7, 7}, {8, 8}) + "  0\nENDSEC\n" + file(square), 1, 5},
        {"a polyline without SEQEND before a line", file(without_seqend + line("L", {3, 3}, {4, 4})), 1, 2},
        {"an ARC without its end angle", file(entity("ARC", {{8, "A"}, {10, "0"}, {20, "0"}, {40, "1"}, {50, "0"}})), 0, 0},
        {"a polyline of one vertex", file(polyline("P", {{0, 0}}, true)), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Read r = read(c.text);
        // Checked for all cases, including the empty file: finding no chains is not an error in
        // itself.
        EXPECT_EQ(r.error, "");
        ASSERT_EQ(r.chains.size(), c.chains);
        // There is no first chain to look at in the cases that expect none.
        if (c.chains) EXPECT_EQ(r.chains[0].points.size(), c.first_points);
    }
}

// The counterpart of the test above: here the whole import is refused, and chains read before the
// bad line are not handed out either.
TEST(DxfFile, RefusesWhatIsNotDxfAndReadsNothing) {
    const std::string good = line("E", {0, 0}, {1, 0});
    const std::string entities = "  0\nSECTION\n  2\nENTITIES\n";
    // Shared by the three cut cases, which must give the same message wherever in the section the
    // text stops.
    const std::string kCutShort = "The file ends inside its ENTITIES section: it may have been cut short.";
    // The file's lines: ENTITIES is line 14, the first entity starts on 15.
    struct Case {
        const char* name;
        std::string text;
        // Compared in full, so the line numbers in the messages are tested as well. A bad group
        // code is reported at its own line, a bad value at the line of the value.
        std::string error;
    };
    const Case cases[] = {
        {"a group code that is no integer", file(good + "  X\nfoo\n"), "Line 31 of the file is not valid DXF."},
        {"a code beside its value", file("  0 LINE\n"), "Line 15 of the file is not valid DXF."},
        {"a coordinate that is no number", file(entity("LINE", {{8, "E"}, {10, "1,5"}, {20, "0"}, {11, "1"}, {21, "0"}})),
         "Line 20 of the file is not valid DXF."},
        {"a coordinate that is not finite",
         file(entity("LINE", {{8, "E"}, {10, "0"}, {20, "nan"}, {11, "1"}, {21, "0"}})),
         "Line 22 of the file is not valid DXF."},
        {"a radius out of range", file(entity("CIRCLE", {{8, "E"}, {10, "0"}, {20, "0"}, {40, "1e999"}})),
         "Line 24 of the file is not valid DXF."},
        {"a bulge that is no number", file(lwpolyline("P", {{0, 0}, {1, 0}}, false) + " 42\nbig\n"),
         "Line 32 of the file is not valid DXF."},
        {"a missing value line", file(good) + "  0", "Line 36 of the file is not valid DXF."},
        {"a binary file", std::string("AutoCAD Binary DXF\r\n\x1a\0", 22) + "rest", "Only ASCII DXF files can be imported."},
        {"a line too long", file(std::string(70000, 'x')),
         "Line 15 of the file is longer than 65536 characters: it is not valid DXF."},
        // Cut short, the file would give what came before the cut as a whole file.
        {"cut inside an entity", entities + good + good.substr(0, 20), kCutShort},
        {"cut between entities", entities + good, kCutShort},
        {"cut inside a polyline", entities + polyline("P", {{0, 0}, {1, 0}, {1, 1}}, false).substr(0, 120), kCutShort},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Read r = read(c.text);
        EXPECT_EQ(r.error, c.error);
        // No partial drawing may come along with an error.
        EXPECT_TRUE(r.chains.empty());
    }
}

// The index gives the chains the scan over every segment gives, segment for
// segment, on drawings of many layers, runs out of order, reversed pieces,
// points and ends that nearly meet.
TEST(DxfFile, IndexedChainsAreThoseOfTheScan) {
    // The fixed seed makes a failure repeatable. The generator lives outside the loops, so each of
    // the 40 rounds goes on from the last and gets a different drawing.
    std::mt19937 random(7);
    for (const DPoint o : kOrigins) {
        for (int round = 0; round < 20; ++round) {
            SCOPED_TRACE(round);
            CDxfSegmentStore store;
            // Two names that differ in case within their first eight characters and two that share
            // them. The search has to keep the first pair apart and join across the second.
            const std::int32_t layers[] = {store.AddLayer("EXCAVATIONS"), store.AddLayer("excavations"),
                                           store.AddLayer("STRUCTURAL_FREE"), store.AddLayer("STRUCTURAL_BOTH")};
            // The 240 segment ends of a round fall on just 49 grid places, so many of them
            // coincide and there are often several candidates to join. That is where two searches
            // could choose differently.
            std::uniform_int_distribution<int> grid(0, 6), pick(0, 3), coin(0, 9);
            std::vector<CDxfSegment> segments;
            for (int i = 0; i < 120; ++i) {
                DPoint a = at(o, grid(random), grid(random));
                // One segment in ten is a point. Which argument of at is drawn first is up to the
                // compiler, which does no harm here, as both searches get the same segments.
                DPoint b = coin(random) == 0 ? a : at(o, grid(random), grid(random));
                // Now and then an end a little off the grid, within the tolerance or not.
                if (coin(random) == 1) b.x += (coin(random) < 5 ? 1e-9 : 1e-3) * std::max(1.0, std::fabs(o.y));
                // Or either way just inside or just outside it, about 1e-8 of the largest coordinate.
                if (coin(random) == 2) {
                    // About 6e-8 at the origin and 0.045 at the far place. An offset of 0.9 or 1.1
                    // times that lands just inside or just outside the limit, where a search by
                    // cells is most likely to miss a neighbour.
                    const double tol = 1e-8 * (std::fabs(o.y) + 6.0);
                    const double off = (coin(random) < 5 ? 0.9 : 1.1) * tol * (coin(random) < 5 ? 1.0 : -1.0);
                    (coin(random) < 5 ? b.x : b.y) += off;
                }
                segments.push_back({a, b, layers[pick(random)]});
            }
            for (const CDxfSegment& s : segments) store.Add(s.a, s.b, s.layer);
            // Asked for once all segments are in the store, and the same figure is given to both
            // builds.
            const double tol = store.Tolerance(1e-8);
            const CDxfChainSet indexed = BuildDxfChains(store, tol, CDxfChainSearch::kIndexed);
            // The plain scan is the reference; the indexed search has to match it.
            const CDxfChainSet scanned = BuildDxfChains(store, tol, CDxfChainSearch::kEverySegment);
            // Both sizes have to agree before the loops below index the two results side by side.
            ASSERT_EQ(indexed.chains.size(), scanned.chains.size());
            ASSERT_EQ(indexed.points.size(), scanned.points.size());
            for (std::size_t i = 0; i < indexed.chains.size(); ++i) {
                EXPECT_EQ(indexed.chains[i].first, scanned.chains[i].first);
                EXPECT_EQ(indexed.chains[i].segment_count, scanned.chains[i].segment_count);
                EXPECT_EQ(indexed.chains[i].layer, scanned.chains[i].layer);
                EXPECT_EQ(indexed.chains[i].closed, scanned.chains[i].closed);
            }
            // Exact comparison, in order. Ends that nearly meet have slightly different
            // coordinates, so joining another segment within the tolerance would usually show up
            // here even if the counts agreed.
            for (std::size_t i = 0; i < indexed.points.size(); ++i)
                EXPECT_TRUE(same(indexed.points[i], scanned.points[i])) << i;
        }
    }
}

// Each build reads the file again from its start; the release at the end of
// a pass with the build flag leaves nothing to walk.
TEST(DxfFile, WalksItsChainsPassAfterPass) {
    // Declared before dxf, so it is destroyed after it and the underlying file stays there for as
    // long as dxf uses it.
    TextFile stored(file(line("A", {0, 0}, {1, 0}) + line("B", {0, 0}, {1, 0})));
    CDxfFile dxf(stored.get());
    const DPoint* points = nullptr;
    int segments = 0;
    std::string* layer = nullptr;
    bool closed = false;
    // The last argument is the build flag: true makes this call read the file before it returns
    // the first chain. The two lines have the same coordinates but different layers, so there are
    // two chains.
    ASSERT_TRUE(dxf.ReadNextChain(points, segments, layer, closed, true));
    EXPECT_EQ(*layer, "A");
    // Layer names may be changed in place.
    *layer = "a";
    ASSERT_TRUE(dxf.ReadNextChain(points, segments, layer, closed, false));
    // The end of a pass without the flag keeps the chains, and the next call starts again at the
    // first one.
    EXPECT_FALSE(dxf.ReadNextChain(points, segments, layer, closed, false));
    ASSERT_TRUE(dxf.ReadNextChain(points, segments, layer, closed, false));
    // The changed name is still there in the second pass, which shows that this pass walked the
    // kept chains and did not read the file again.
    EXPECT_EQ(*layer, "a");
    ASSERT_TRUE(dxf.ReadNextChain(points, segments, layer, closed, false));
    // With the flag set, the call that finds the end also releases the chains, so the next call
    // without it has nothing to return.
    EXPECT_FALSE(dxf.ReadNextChain(points, segments, layer, closed, true));
    EXPECT_FALSE(dxf.ReadNextChain(points, segments, layer, closed, false));
    // Built again from the file.
    ASSERT_TRUE(dxf.ReadNextChain(points, segments, layer, closed, true));
    // The original name is back, since the chains were built afresh and the change made in place
    // is gone.
    EXPECT_EQ(*layer, "A");
}

}  // namespace
