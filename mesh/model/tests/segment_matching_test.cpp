/*
 * Checks how kept mesh records, as pairs of end points, are matched with the segments of a changed
 * model, and how those segments are walked from the boundaries. A recording rule set stands
 * between test and matching: the matching calls it once per match, it writes a line of text and
 * answers whether the segment took the record, and the tests compare the lines, the keep flags and
 * the count of records not placed. Fixed cases state the expected order and outcome; seeded random
 * cases compare the indexed search with the one that tests every record. The point index and the
 * boundary walk are tested on their own.
 */
#include "mesh/model/segment_matching.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "framework/cad/drawing/entity_manager.h"
#include "model/objects/boundaries/bound_excavation.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/bound_joint_mat_helper.h"
#include "model/objects/boundaries/tests/boundary_fixtures.h"
#include "model/objects/settings/model_kinds.h"

namespace {

// Logs every call the matching makes; places nothing on the segments it is
// told to refuse.
class RecordingRules final : public CSegmentMatchRules {
public:
    // The segments are held by reference, so the vector must outlive the rules and must not grow
    // meanwhile. The refused numbers are positions in that vector, not segment index values.
    RecordingRules(const std::vector<CBoundarySegment>& segments, std::set<int> refused = {})
        : segments_(segments), refused_(std::move(refused)) {}

    bool ApplyExact(int record, const CBoundarySegment& s, bool opposite) override {
        log.push_back("exact r" + std::to_string(record) + " s" + Name(s) + (opposite ? " opposite" : " same"));
        return Placed(s);
    }
    // The two words after the direction belong to the segment's own start and end, in that order.
    // For record (0,0)-(10,0), the reversed piece (4,0)-(0,0) gives "opposite inner end": its
    // start lies inside the record, its end on the record's end.
    bool ApplyInside(int record, const CBoundarySegment& s, const CInsideMatch& m) override {
        log.push_back("inside r" + std::to_string(record) + " s" + Name(s) + (m.opposite ? " opposite" : " same") +
                      (m.first_at_end ? " end" : " inner") + (m.second_at_end ? " end" : " inner"));
        return Placed(s);
    }
    bool ApplyCovering(const CBoundarySegment& s, const std::vector<CCoveredRecord>& covered) override {
        std::string line = "covering s" + Name(s);
        for (const CCoveredRecord& c : covered) {
            // Capitals stand for the record's start, small letters for its end; S and s mean the
            // new segment's start, E and e its end. Record (4,0)-(10,0) under segment (0,0)-(10,0)
            // gives "e/36", 36 being the squared length 6 * 6. A record touching neither end has
            // no letter, as in "r2:/4".
            line += " r" + std::to_string(c.record) + ":" + (c.start_at_new_start ? "S" : "") +
                    (c.end_at_new_start ? "s" : "") + (c.start_at_new_end ? "E" : "") + (c.end_at_new_end ? "e" : "") +
                    "/" + std::to_string(int(std::lround(c.length2)));
        }
        log.push_back(line);
        return Placed(s);
    }

    std::vector<std::string> log;

private:
    // Works by address, so the matching has to hand back references to elements of the very vector
    // given to the constructor; a copy of a segment would give a meaningless number.
    int Index(const CBoundarySegment& s) const { return int(&s - segments_.data()); }
    std::string Name(const CBoundarySegment& s) const { return std::to_string(Index(s)); }
    // A false answer still leaves the call in the log, so a test can tell a refused match from one
    // that was never tried.
    bool Placed(const CBoundarySegment& s) const { return refused_.count(Index(s)) == 0; }

    const std::vector<CBoundarySegment>& segments_;
    std::set<int> refused_;
};

std::vector<CSegmentEnds> Kept(const std::vector<std::pair<DPoint, DPoint>>& ends) {
    std::vector<CSegmentEnds> records;
    for (const auto& e : ends) records.push_back({e.first, e.second});
    return records;
}

// Gives each segment its position as index and no boundary, so the matching has to get by on the
// end points here.
std::vector<CBoundarySegment> Walked(const std::vector<std::pair<DPoint, DPoint>>& ends) {
    std::vector<CBoundarySegment> segments;
    for (const auto& e : ends) segments.push_back({nullptr, int(segments.size()), kTypeExternal, e.first, e.second});
    return segments;
}

// The order of the log is part of what is tested: exact matches take the segments from first to
// last, while the inside and covering steps begin with the last segment.
TEST(SegmentMatching, EachStepMatchesByItsRuleAndUsesItsRecordsUpOrKeepsThem) {
    using Ends = std::vector<std::pair<DPoint, DPoint>>;
    struct Case {
        const char* name;
        Ends records;
        Ends segments;
        std::set<int> refused;
        std::vector<std::string> log;
        // One flag per record: 0 when an exact or inside match used it up, even a refused one, and
        // 1 when it stays, as records under a covering segment do.
        std::vector<std::uint8_t> keep;
        // Counts records, not segments: two records and no segments give 2. A split record counts
        // as placed as soon as one of its pieces is accepted.
        int not_placed;
    };
    // In the refusal case r0 and r1 are used up by exact and inside matches, r2 is covered but
    // stays, and r3 meets no segment. That gives keep 0, 0, 1, 1, yet all four count as not
    // placed, since no rule accepted them.
    const Case cases[] = {
        {"exact in either direction, the first record winning",
         {{{0, 0}, {10, 0}}, {{10, 0}, {0, 0}}, {{10, 0}, {10, 10}}},
         {{{0, 0}, {10, 0}}, {{10, 10}, {10, 0}}, {{10, 0}, {0, 0}}},
         {},
         {"exact r0 s0 same", "exact r2 s1 opposite", "exact r1 s2 same"},
         {0, 0, 0},
         0},
        {"a split piece takes the interior at its inner end",
         {{{0, 0}, {10, 0}}},
         {{{0, 0}, {4, 0}}, {{4, 0}, {10, 0}}},
         {},
         {"inside r0 s1 same inner end", "inside r0 s0 same end inner"},
         {0},
         0},
        {"a split met the other way round",
         {{{0, 0}, {10, 0}}},
         {{{10, 0}, {4, 0}}, {{4, 0}, {0, 0}}},
         {},
         {"inside r0 s1 opposite inner end", "inside r0 s0 opposite end inner"},
         {0},
         0},
        {"joined pieces visited from the last record, an inner one included",
         {{{0, 0}, {4, 0}}, {{4, 0}, {10, 0}}, {{6, 0}, {8, 0}}},
         {{{0, 0}, {10, 0}}},
         {},
         {"covering s0 r2:/4 r1:e/36 r0:S/16"},
         {1, 1, 1},
         0},
        {"joined pieces running against the new segment",
         {{{4, 0}, {0, 0}}, {{10, 0}, {4, 0}}},
         {{{0, 0}, {10, 0}}},
         {},
         {"covering s0 r1:E/36 r0:s/16"},
         {1, 1},
         0},
        {"a record serves one segment of the third step",
         {{{0, 0}, {5, 0}}, {{5, 0}, {10, 0}}},
         {{{0, 0}, {10, 0}}, {{0, 0}, {10, 0}}},
         {},
         {"covering s1 r1:e/25 r0:S/25"},
         {1, 1},
         0},
        {"a record used up in the second step is gone for the third",
         {{{0, 0}, {10, 0}}},
         {{{0, 0}, {5, 0}}, {{0, 0}, {20, 0}}},
         {},
         {"inside r0 s0 same end inner"},
         {0},
         0},
        {"exact matches come before the other steps",
         {{{0, 0}, {10, 0}}, {{0, 0}, {10, 0}}},
         {{{0, 0}, {4, 0}}, {{0, 0}, {10, 0}}},
         {},
         {"exact r0 s1 same", "inside r1 s0 same end inner"},
         {0, 0},
         0},
        {"what no rule placed is counted: refused, or matched by nothing",
         {{{0, 0}, {10, 0}}, {{20, 0}, {30, 0}}, {{0, 5}, {10, 5}}, {{50, 0}, {60, 0}}},
         {{{0, 0}, {10, 0}}, {{20, 0}, {25, 0}}, {{25, 0}, {30, 0}}, {{0, 5}, {20, 5}}},
         {0, 1, 2, 3},
         {"exact r0 s0 same", "inside r1 s2 same inner end", "inside r1 s1 same end inner", "covering s3 r2:S/100"},
         {0, 0, 1, 1},
         4},
        {"one piece placed carries the split record over",
         {{{0, 0}, {10, 0}}},
         {{{0, 0}, {4, 0}}, {{4, 0}, {10, 0}}},
         {1},
         {"inside r0 s1 same inner end", "inside r0 s0 same end inner"},
         {0},
         0},
        {"without segments every record stays, unplaced",
         {{{0, 0}, {10, 0}}, {{0, 0}, {5, 0}}},
         {},
         {},
         {},
         {1, 1},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both searches must give the same expected log, so a wrong expectation fails twice and a
        // fault in the index alone fails once.
        for (const CSegmentSearch search : {CSegmentSearch::kIndexed, CSegmentSearch::kEveryRecord}) {
            const std::vector<CBoundarySegment> segments = Walked(c.segments);
            // Made anew for each search, since the log only grows and a second run would add to
            // the first.
            RecordingRules rules(segments, c.refused);
            const CMatchResult result = MatchSegments(Kept(c.records), segments, rules, search);
            EXPECT_EQ(rules.log, c.log);
            EXPECT_EQ(result.keep, c.keep);
            EXPECT_EQ(result.not_placed, c.not_placed);
        }
    }
}

// The tolerances are lengths of the model's size: a fine model matches at
// (500000, 4500000) as at the origin. A vertex 2 cm from the end of a 10 m
// segment is inside it, not at its end; one 4 mm beside it is not on it.
TEST(SegmentMatching, AFineModelMatchesFarOutAsAtTheOrigin) {
    struct Case {
        const char* name;
        DPoint end;  // of the new segment that starts at the record's start
        // Empty when the segment must match nothing at all.
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {"at the end", {10.0, 0.0}, {"exact r0 s0 same"}},
        {"2 cm short", {9.98, 0.0}, {"inside r0 s0 same end inner"}},
        {"10 cm short", {9.9, 0.0}, {"inside r0 s0 same end inner"}},
        {"0.1 mm short", {9.9999, 0.0}, {"inside r0 s0 same end inner"}},
        {"4 mm beside", {9.98, 0.004}, {}},
    };
    // A tolerance of 1e-9 times the coordinate would be 4.5 mm at the far origin. It would take
    // the end 0.1 mm short for the record's end and the one 4 mm beside for a point on it, so
    // these two cases guard against such a scale.
    for (const DPoint origin : {DPoint{0.0, 0.0}, DPoint{500000.0, 4500000.0}}) {
        // Doubles near 4500000 are about 1e-9 apart, so the shift keeps the 0.1 mm and 4 mm
        // offsets intact.
        const auto at = [&](const DPoint& p) { return DPoint{origin.x + p.x, origin.y + p.y}; };
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << origin.x << ": " << c.name);
            const std::vector<CSegmentEnds> records{{at({0.0, 0.0}), at({10.0, 0.0})}};
            const std::vector<CBoundarySegment> segments = Walked({{at({0.0, 0.0}), at(c.end)}});
            RecordingRules rules(segments);
            MatchSegments(records, segments, rules);
            EXPECT_EQ(rules.log, c.log);
        }
    }
}

// Random records and segments with the changes a user makes between two
// meshes: kept ones, split, joined, reversed, moved a little or a lot.
struct RandomCase {
    std::vector<CSegmentEnds> records;
    std::vector<CBoundarySegment> segments;
};

// Each of the 40 rounds adds a record and one or two segments derived from it, so matches are
// frequent. The joined case adds a second record, so there can be more than 40.
RandomCase MakeRandomCase(std::mt19937& random, const DPoint& origin, double size) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::uniform_int_distribution<int> change(0, 6);
    RandomCase c;
    // Grows with the coordinates: 1e-9 at the origin, 0.0045 at (500000, 4500000). It only sets
    // how far the nudged ends below are moved.
    const double tol = std::max(1e-9, 1e-9 * std::max(std::fabs(origin.x), std::fabs(origin.y)));
    // Snaps to eighths of the size, so 0.4 becomes 0.375 * size. With nine values per axis,
    // unrelated records often share points or overlap, which puts several candidates before the
    // matching.
    const auto grid = [&](double v) { return std::round(v * 8.0) / 8.0 * size; };
    for (int i = 0; i < 40; ++i) {
        const DPoint a{origin.x + grid(unit(random)), origin.y + grid(unit(random))};
        DPoint b{origin.x + grid(unit(random)), origin.y + grid(unit(random))};
        if (i % 3 == 0) b.y = a.y;  // horizontal
        // Together with the line above, i = 0, 15 and 30 make b equal to a, so records of no
        // length are tried as well.
        if (i % 5 == 0) b.x = a.x;  // vertical
        c.records.push_back({a, b});
        const DPoint m{a.x + (b.x - a.x) * 0.5, a.y + (b.y - a.y) * 0.5};
        const auto add = [&](const DPoint& p, const DPoint& q) {
            c.segments.push_back({nullptr, int(c.segments.size()), kTypeExternal, p, q});
        };
        switch (change(random)) {
            case 0: add(a, b); break;
            case 1: add(b, a); break;
            case 2:
                add(a, m);
                add(m, b);
                break;
            case 3:
                add(b, m);
                add(m, a);
                break;
            case 4: {
                // Joined with the record before, when they line up.
                const DPoint c2{b.x + (b.x - a.x), b.y + (b.y - a.y)};
                // c2 lies as far beyond b as a lies before it: a (0,0) and b (1,0) give c2 (2,0).
                // The one segment from a to c2 then covers both records.
                c.records.push_back({b, c2});
                add(a, c2);
                break;
            }
            case 5: {
                // Ends moved by about the tolerances involved.
                const double d = (unit(random) < 0.5 ? 1.5 : 2.5) * tol;
                // The start moves along x and the end along y, so the segment is slightly turned
                // as well as shifted, by 1.5 or 2.5 times tol.
                add({a.x + d, a.y}, {b.x, b.y - d});
                break;
            }
            default: add({a.x + 0.1 * size, a.y}, b); break;
        }
    }
    std::shuffle(c.segments.begin(), c.segments.end(), random);
    // Shuffling separates the segments from the order of their records; the indexes are then
    // renumbered so that each again equals its position.
    for (int k = 0; k < int(c.segments.size()); ++k) c.segments[std::size_t(k)].index = k;
    return c;
}

TEST(SegmentMatching, TheIndexesAnswerAsTestingEveryRecord) {
    // One generator runs through all rounds, so a failing round can be repeated only by running
    // those before it. The seed fixes the raw numbers, but the distributions and the shuffle may
    // differ between standard libraries.
    std::mt19937 random(20240611);
    for (const DPoint origin : {DPoint{0.0, 0.0}, DPoint{500000.0, 4500000.0}}) {
        for (const double size : {1.0, 100.0}) {
            for (int round = 0; round < 60; ++round) {
                SCOPED_TRACE(::testing::Message() << origin.x << " size " << size << " round " << round);
                const RandomCase c = MakeRandomCase(random, origin, size);
                // There are at least 40 segments, so these four positions exist in each round.
                // Both rule sets must refuse the same ones, or the counts of records not placed
                // could differ for no fault of the search.
                RecordingRules indexed(c.segments, {1, 4, 9, 16});
                RecordingRules plain(c.segments, {1, 4, 9, 16});
                const CMatchResult a = MatchSegments(c.records, c.segments, indexed, CSegmentSearch::kIndexed);
                const CMatchResult b = MatchSegments(c.records, c.segments, plain, CSegmentSearch::kEveryRecord);
                ASSERT_EQ(indexed.log, plain.log);
                ASSERT_EQ(a.keep, b.keep);
                ASSERT_EQ(a.not_placed, b.not_placed);
            }
        }
    }
}

// Near may return extra candidates; what it must not do is miss a point equal to the query, or
// return the numbers out of order.
TEST(PointCellIndex, NearAnswersEveryCoincidentPointInOrder) {
    std::mt19937 random(7);
    for (const DPoint origin : {DPoint{0.0, 0.0}, DPoint{0.25, -0.5}, DPoint{500000.0, 4500000.0}}) {
        SCOPED_TRACE(origin.x);
        const double t = std::max(1e-9, 1e-9 * std::max(std::fabs(origin.x), std::fabs(origin.y)));
        std::uniform_int_distribution<int> step(-6, 6);
        std::vector<DPoint> points;
        for (int i = 0; i < 300; ++i) {
            // Steps of half a tolerance up to three tolerances either way leave 169 places for 300
            // points, so some share a place exactly and many others lie right at the limit of
            // being equal.
            points.push_back({origin.x + step(random) * 0.5 * t, origin.y + step(random) * 0.5 * t});
        }
        // A point that is not a number must neither break the build nor shift the numbers of the
        // others.
        points.push_back({NAN, origin.y});
        CPointCellIndex index;
        index.Build(points);
        std::vector<int> near;
        for (int q = 0; q < 200; ++q) {
            // Steps of 0.7 against the points' 0.5 put the queries at varied distances from them,
            // on both sides of the tolerance.
            const DPoint query{origin.x + step(random) * 0.7 * t, origin.y + step(random) * 0.7 * t};
            index.Near(query, near);
            // Comes first because the binary search below needs sorted numbers.
            ASSERT_TRUE(std::is_sorted(near.begin(), near.end()));
            for (int i = 0; i < int(points.size()); ++i) {
                if (points[std::size_t(i)].is_equal(query)) {
                    ASSERT_TRUE(std::binary_search(near.begin(), near.end(), i)) << q << " misses " << i;
                }
            }
        }
        // The vector still holds the last query's answer, so this also checks that Near empties
        // it.
        index.Near({NAN, 0.0}, near);
        EXPECT_TRUE(near.empty());
        // Far beyond every point by more than its own tolerance.
        index.Near({origin.x * 3.0 + 10.0, origin.y * 3.0 + 10.0}, near);
        EXPECT_TRUE(near.empty());
    }
}

// Cuts coordinates to whole numbers, which loses nothing as the boundaries below use whole
// coordinates.
std::vector<std::string> SegmentsText(const std::vector<CBoundarySegment>& segments) {
    std::vector<std::string> text;
    for (const CBoundarySegment& s : segments) {
        text.push_back(std::to_string(s.type) + ":" + std::to_string(s.index) + " (" + std::to_string(int(s.start.x)) +
                       "," + std::to_string(int(s.start.y)) + ")-(" + std::to_string(int(s.end.x)) + "," +
                       std::to_string(int(s.end.y)) + ")");
    }
    return text;
}

// Segment k ends at vertex k, so segment 0 of a closed boundary runs from the last vertex to the
// first and an open one starts at 1. Left-out segments leave gaps: the excavation keeps 0 and 2,
// the material 1 and 3. The boundaries come in the order they were passed.
TEST(BoundarySegmentWalk, SegmentsByBoundaryWithExcavationSidesOnTheExternalLeftOut) {
    GKT_EntityManager manager;
    auto* external = Add<CBound_External>(manager, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    // Shares the bottom side in the same direction, the right side the
    // other way round; its own segments run inside.
    auto* excavation = Add<CBound_Excavation>(manager, {{0, 0}, {10, 0}, {5, 5}});
    auto* notch = Add<CBound_Excavation>(manager, {{10, 10}, {10, 0}, {8, 5}});
    // Open, with a repeated vertex that makes a segment of no length.
    auto* material = Add<CBound_Material>(manager, {{0, 6}, {4, 6}, {4, 6}, {10, 6}});
    std::vector<CBoundarySegment> segments;
    ASSERT_TRUE(WalkBoundarySegments({material, excavation, external, notch}, segments));
    EXPECT_EQ(SegmentsText(segments), (std::vector<std::string>{
                                          "1005:1 (0,6)-(4,6)",
                                          "1005:3 (4,6)-(10,6)",
                                          "1002:0 (5,5)-(0,0)",
                                          "1002:2 (10,0)-(5,5)",
                                          "1003:0 (0,10)-(0,0)",
                                          "1003:1 (0,0)-(10,0)",
                                          "1003:2 (10,0)-(10,10)",
                                          "1003:3 (10,10)-(0,10)",
                                          "1002:0 (8,5)-(10,10)",
                                          "1002:2 (10,0)-(8,5)",
                                      }));
    EXPECT_EQ(segments[0].boundary, material);

    // Without an external boundary the walk fails, and it must also clear the segments left from
    // the walk before.
    ASSERT_FALSE(WalkBoundarySegments({material, excavation}, segments));
    EXPECT_TRUE(segments.empty());
}

}  // namespace
