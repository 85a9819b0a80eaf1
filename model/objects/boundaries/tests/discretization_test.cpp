/*
 * Checks how boundary segments are divided into element edges. A test usually builds a Model, adds
 * boundaries and regions with an element length and a gradation, runs an operation of
 * CEnt_Discretization and reads the interior points back from the segments. A segment inside one
 * region is divided evenly; otherwise the length grows with the distance d to the nearest region
 * as L x (1 + d / D x (G - 1)), where D is the largest such distance of a boundary vertex. Further
 * tests cover custom divisions, refusals, box operations and drawing.
 */
#include "model/objects/boundaries/discretization.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "framework/cad/drawing/entity_manager.h"
#include "framework/entities/poly_line.h"
#include "framework/entities/view_mapper.h"
#include "mesh/generator/mesh.h"
#include "model/objects/boundaries/bound_excavation.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/bound_joint_mat_helper.h"
#include "model/objects/boundaries/meshable_poly.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/boundaries/tests/boundary_fixtures.h"
#include "platform/testing/recording_dc.h"

namespace {

// The boundary class of a type code, with the given vertices.
CQuarvelMeshablePoly* make_boundary(int type, bool closed, const CPointList& points) {
    CQuarvelMeshablePoly* line = nullptr;
    // Type codes other than excavation and external give a material line, the one other kind these
    // tests ask for.
    switch (type) {
        case kTypeExcavation: line = new CBound_Excavation; break;
        case kTypeExternal: line = new CBound_External; break;
        default: line = new CBound_Material; break;
    }
    // Set from the argument, so the caller and not the class decides whether the line is closed.
    line->set_closed(closed);
    line->set_vertex_list(points);
    return line;
}

// The manager has to be declared before disc, which gets its address on construction; destruction
// then runs the other way and disc goes first. The reference that add returns holds as long as the
// manager keeps the line.
struct Model {
    GKT_EntityManager manager;
    CEnt_Discretization disc{&manager};

    CQuarvelMeshablePoly& add(int type, bool closed, const CPointList& points) {
        CQuarvelMeshablePoly* line = make_boundary(type, closed, points);
        manager.add_entity(line, false);
        return *line;
    }
};

// Distances of the points from a, which a list from start to end keeps increasing.
std::vector<double> offsets(const CPointList& list, const DPoint& a) {
    std::vector<double> out;
    for (const DPoint& p : list) out.push_back(std::hypot(p.x - a.x, p.y - a.y));
    return out;
}

// The ASSERT leaves this helper but not the calling test; its use is to keep the loop from
// indexing past a shorter list. A tolerance of 0 demands exact equality.
void expect_points_near(const CPointList& actual, const std::vector<DPoint>& expected, double tol) {
    ASSERT_EQ(actual.get_count(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, tol) << "point " << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, tol) << "point " << i;
    }
}

TEST(Discretization, UniformSegmentGetsLengthOverHPlusPointEightParts) {
    struct Case {
        const char* name;
        double multiple;
        std::size_t interior;
    };
    // The number of parts is length / h + 0.8, truncated, and at least 1: 2.2 + 0.8 gives 3, 2.19
    // + 0.8 = 2.99 gives 2, and 0.19 + 0.8 = 0.99 gives 0, raised to 1.
    const Case cases[] = {
        {"2.2 h: three parts", 2.2, 2},
        {"2.19 h: two parts", 2.19, 1},
        {"0.19 h: one part", 0.19, 0},
        {"zero length", 0.0, 0},
    };
    const double h = 1.5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Model m;
        CQuarvelMeshablePoly& line = m.add(kTypeMaterial, false, {{1, 1}, {1 + c.multiple * h, 1}});
        // The region reaches from -10 to 20 and holds both ends, so d is 0 and the gradation of 10
        // has no effect.
        ASSERT_TRUE(m.disc.AddRegion(square(-10, -10, 30), h, 10.0));
        ASSERT_TRUE(m.disc.Discretize()) << m.disc.GetErrorText();
        const CPointList& list = line.get_segment_points(1);
        ASSERT_EQ(list.get_count(), c.interior);
        // For 2.2 h the length is 3.3 and the step 3.3 / 3 = 1.1, which puts the points at x = 2.1
        // and 3.2.
        const double step = c.multiple * h / double(c.interior + 1);
        for (std::size_t k = 0; k < list.get_count(); ++k) EXPECT_NEAR(list[k].x, 1 + step * double(k + 1), 1e-12);
    }
}

TEST(Discretization, GradedWithConstantLengthClosesOnTheFarEnd) {
    // The ends lie in two regions of the same length and no growth, so the
    // segment is graded with h everywhere.
    struct Case {
        const char* name;
        double multiple;
        std::vector<double> at;  // interior points in multiples of h
    };
    // Whole steps of h would reach 1, 2 and 3 h. For 3.6 h the rest of 0.6 h is long enough to be
    // a part, and four parts of 0.9 h result. For 3.4 h the rest of 0.4 h is too short, so the
    // third point goes and the other two spread out to parts of 1.133 h.
    const Case cases[] = {
        {"3.6 h: four equal parts", 3.6, {0.9, 1.8, 2.7}},
        {"3.4 h: the third point goes, three parts", 3.4, {3.4 / 3, 2 * 3.4 / 3}},
        {"0.9 h: shorter than h", 0.9, {}},
    };
    const double h = 2.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Model m;
        const double length = c.multiple * h;
        CQuarvelMeshablePoly& line = m.add(kTypeMaterial, false, {{0, 0}, {length, 0}});
        // Squares 0.2 wide around each end: small enough that the ends lie in different regions
        // even on the shortest segment, 1.8 long.
        ASSERT_TRUE(m.disc.AddRegion(square(-0.1, -0.1, 0.2), h, 1.0));
        ASSERT_TRUE(m.disc.AddRegion(square(length - 0.1, -0.1, 0.2), h, 1.0));
        ASSERT_TRUE(m.disc.Discretize()) << m.disc.GetErrorText();
        std::vector<DPoint> expected;
        for (double a : c.at) expected.push_back({a * h, 0});
        expect_points_near(line.get_segment_points(1), expected, 1e-9);
    }
}

TEST(Discretization, SegmentTraversedFromItsEndStoresPointsFromItsStart) {
    // Fine at (20, 0), coarse at (0, 0): from (0, 0) the division runs from the
    // end; the reversed line runs from its start. Both must store the same
    // points, each from its own start vertex.
    auto divide = [](const DPoint& a, const DPoint& b) {
        Model m;
        CQuarvelMeshablePoly& line = m.add(kTypeMaterial, false, {a, b});
        EXPECT_TRUE(m.disc.AddRegion(square(-1, -1, 2), 4.0, 1.0));
        EXPECT_TRUE(m.disc.AddRegion(square(19, -1, 2), 0.5, 1.0));
        EXPECT_TRUE(m.disc.Discretize());
        return line.get_segment_points(1);
    };
    const CPointList forward = divide({0, 0}, {20, 0});
    const CPointList backward = divide({20, 0}, {0, 0});
    ASSERT_GT(forward.get_count(), 3u);
    ASSERT_EQ(forward.get_count(), backward.get_count());
    const std::vector<double> d = offsets(forward, {0, 0});
    for (std::size_t k = 1; k < d.size(); ++k) EXPECT_LT(d[k - 1], d[k]);
    // Coarse near the start, fine near the end.
    EXPECT_GT(d[0], 20 - d.back());
    const std::size_t n = forward.get_count();
    for (std::size_t k = 0; k < n; ++k) {
        // Compared exactly: both directions must come from the same walk, starting at the fine
        // end, and not from two walks with their own rounding.
        EXPECT_EQ(forward[k].x, backward[n - 1 - k].x);
        EXPECT_EQ(forward[k].y, backward[n - 1 - k].y);
    }
}

TEST(Discretization, SharedSegmentCarriesTheSamePointsInEachBoundarysDirection) {
    Model m;
    // Two counter-clockwise squares share x = 10 in opposite directions; an
    // open line runs along the left square's bottom in the same direction.
    CQuarvelMeshablePoly& left = m.add(kTypeExcavation, true, square(0, 0, 10));
    CQuarvelMeshablePoly& right = m.add(kTypeExcavation, true, square(10, 0, 10));
    CQuarvelMeshablePoly& along = m.add(kTypeMaterial, false, {{0, 0}, {10, 0}});
    // A graded spacing, so that a list in the wrong direction would show.
    ASSERT_TRUE(m.disc.AddRegion(square(-1, -1, 2), 0.3, 8.0));
    ASSERT_TRUE(m.disc.Discretize()) << m.disc.GetErrorText();

    // left: segment 2 runs (10,0)->(10,10); right: segment 0 runs (10,10)->(10,0).
    const CPointList& up = left.get_segment_points(2);
    const CPointList& down = right.get_segment_points(0);
    ASSERT_GT(up.get_count(), 2u);
    ASSERT_EQ(up.get_count(), down.get_count());
    for (std::size_t k = 0; k < up.get_count(); ++k) {
        EXPECT_EQ(up[k].x, down[up.get_count() - 1 - k].x);
        EXPECT_EQ(up[k].y, down[up.get_count() - 1 - k].y);
    }
    const std::vector<double> rising = offsets(up, {10, 0});
    for (std::size_t k = 1; k < rising.size(); ++k) EXPECT_LT(rising[k - 1], rising[k]);

    // Both segments run from (0, 0) to (10, 0), so here the lists agree without reversal.
    const CPointList& bottom = left.get_segment_points(1);
    const CPointList& copy = along.get_segment_points(1);
    ASSERT_EQ(bottom.get_count(), copy.get_count());
    for (std::size_t k = 0; k < bottom.get_count(); ++k) EXPECT_EQ(bottom[k].x, copy[k].x);
}

TEST(Discretization, RegionTiesGoToTheSmallerLengthThenTheLowerIndex) {
    // (0, 0) lies at distance 1 from both squares; the far vertex (0, 4) sets D.
    struct Case {
        const char* name;
        double length1, gradation1, length2, gradation2;
        int chosen;  // 1 or 2
    };
    // The gradations differ between the regions, so that picking the wrong one changes the result
    // even where the lengths are equal.
    const Case cases[] = {
        {"equal lengths: the lower index", 1.0, 5.0, 1.0, 2.0, 1},
        {"the smaller length wins over the index", 2.0, 5.0, 1.0, 2.0, 2},
        {"the smaller length in the first region", 1.0, 5.0, 2.0, 2.0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Model m;
        m.add(kTypeMaterial, false, {{0, 0}, {0, 4}});
        ASSERT_TRUE(m.disc.AddRegion(square(-3, -1, 2), c.length1, c.gradation1));
        ASSERT_TRUE(m.disc.AddRegion(square(1, -1, 2), c.length2, c.gradation2));
        ASSERT_TRUE(m.disc.Discretize());
        const double D = m.disc.GetLargestRegionDistance();
        // The first square ends at x = -1 and y = 1, so (0, 4) is 1 away across and 3 upwards: D =
        // 3.162.
        EXPECT_NEAR(D, std::hypot(1.0, 3.0), 1e-12);
        const double L = c.chosen == 1 ? c.length1 : c.length2;
        const double G = c.chosen == 1 ? c.gradation1 : c.gradation2;
        // In the first case the first region gives 1 x (1 + 4 / 3.162) = 2.265; the second would
        // give 1 x (1 + 1 / 3.162) = 1.316.
        EXPECT_DOUBLE_EQ(m.disc.ElementLengthAt({0, 0}), L * (1 + 1 / D * (G - 1)));
    }
}

TEST(Discretization, VerticesOnRegionSidesAreInsideAndDIsZero) {
    Model m;
    // Every vertex lies inside or on the side of one of the two regions.
    CQuarvelMeshablePoly& line = m.add(kTypeMaterial, false, {{0, 0}, {10, 0}, {10, 10}});
    // (0, 0) lies on the left side of this square and (10, 10) on the top side of the next. A
    // point on a side counts as inside, or D would not come out as 0.
    ASSERT_TRUE(m.disc.AddRegion(square(0, -1, 2), 1.0, 10.0));
    ASSERT_TRUE(m.disc.AddRegion(square(9, -1, 11), 2.5, 10.0));
    ASSERT_TRUE(m.disc.Discretize());
    EXPECT_EQ(m.disc.GetLargestRegionDistance(), 0.0);
    // With D = 0 a point away from the regions gets its nearest region's length.
    EXPECT_EQ(m.disc.ElementLengthAt({5, 5}), 2.5);
    EXPECT_EQ(m.disc.ElementLengthAt({-3, 0}), 1.0);
    // Segment 2 lies inside the second region: 10 / 2.5 + 0.8 gives 4 parts.
    EXPECT_EQ(line.get_segment_points(2).get_count(), 3u);
}

TEST(Discretization, ScaleDensityAndCountDivideOnlyMarkedSegments) {
    Model m;
    CQuarvelMeshablePoly& line = m.add(kTypeMaterial, false, {{0, 0}, {3, 0}, {6, 0}});
    line.set_segment_points(1, {{1, 0}, {2, 0}});
    line.set_segment_points(2, {{4, 0}, {5, 0}});
    // Only segment 1 is marked; segment 2 has to keep its two points through each call below.
    line.set_segment_marked(1, 1);
    // 0.1 x 3 parts + 0.5 truncates to 0: one part, no interior point.
    ASSERT_TRUE(m.disc.ScaleDensity(0.1));
    EXPECT_EQ(line.get_segment_points(1).get_count(), 0u);
    EXPECT_EQ(line.get_segment_points(2).get_count(), 2u);
    // Scaling starts from the present division: the call before left one part, not the three it
    // began with.
    ASSERT_TRUE(m.disc.ScaleDensity(2.6));  // 1 x 2.6 + 0.5 -> 3 parts
    EXPECT_EQ(line.get_segment_points(1).get_count(), 2u);
    ASSERT_TRUE(m.disc.DiscretizeByCount(6));
    expect_points_near(line.get_segment_points(1), {{0.5, 0}, {1, 0}, {1.5, 0}, {2, 0}, {2.5, 0}}, 1e-12);
    EXPECT_EQ(line.get_segment_points(2).get_count(), 2u);
    // The product is far beyond the range of an integer, where a conversion would be undefined, so
    // the factor has to be refused and the six parts stay.
    EXPECT_FALSE(m.disc.ScaleDensity(1e300));
    EXPECT_EQ(line.get_segment_points(1).get_count(), 5u);
}

TEST(Discretization, CustomDivisionsSurviveANewDiscretizationLastRecordWinning) {
    Model m;
    CQuarvelMeshablePoly& line = m.add(kTypeMaterial, false, {{0, 0}, {6, 0}, {6, 6}});
    ASSERT_TRUE(m.disc.AddRegion(square(-1, -1, 8), 1.0, 1.0));
    // A second object on the same manager. It works on the same lines as m.disc but keeps the
    // custom records.
    CEnt_Discretization store(&m.manager);

    line.set_segment_marked(1, 1);
    ASSERT_TRUE(m.disc.DiscretizeByCount(2));
    store.StoreCustomDivisions();
    // The same segment is recorded a second time. Both records are kept, in order, and the later
    // one with 3 parts has to win when they are applied.
    ASSERT_TRUE(m.disc.DiscretizeByCount(3));
    store.StoreCustomDivisions();
    EXPECT_EQ(store.GetCustomDivisions().size(), 2u);

    // The new division overwrites the custom one: 6 / 1 + 0.8 gives 6 parts, so 5 points. Applying
    // the records brings back 3 parts on segment 1, while segment 2 has no record and keeps its 5
    // points.
    ASSERT_TRUE(m.disc.Discretize());
    EXPECT_EQ(line.get_segment_points(1).get_count(), 5u);
    store.ApplyCustomDiscretizations();
    expect_points_near(line.get_segment_points(1), {{2, 0}, {4, 0}}, 1e-12);
    EXPECT_EQ(line.get_segment_points(2).get_count(), 5u);

    // A segment drawn the other way over the same two points takes the last
    // record reversed.
    ASSERT_TRUE(m.manager.remove_entity(&line, false));
    CQuarvelMeshablePoly& reversed = m.add(kTypeMaterial, false, {{6, 0}, {0, 0}});
    store.ApplyCustomDiscretizations();
    expect_points_near(reversed.get_segment_points(1), {{4, 0}, {2, 0}}, 1e-12);
}

TEST(Discretization, UniformDiscretizationTakesItsLengthFromTheExternalArea) {
    struct Case {
        const char* name;
        int element_type;
        std::size_t interior;  // per side of the 10 x 10 square, 100 elements
    };
    // The area of 100 is shared by 100 elements, so each gets 1. A square of area 1 has h = 1,
    // which makes 10 parts a side. An equilateral triangle of area 1 has h = sqrt(4 / sqrt(3)) =
    // 1.5197, and 10 / 1.5197 + 0.8 = 7.38 makes 7. Elements with midside nodes are divided like
    // the plain ones.
    const Case cases[] = {
        {"quadrilaterals: h = 1", kMeshElementQ4, 9},
        {"eight-noded quadrilaterals", kMeshElementQ8, 9},
        {"triangles: h = 1.5197", kMeshElementT3, 6},
        {"six-noded triangles", kMeshElementT6, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Model m;
        CQuarvelMeshablePoly& external = m.add(kTypeExternal, true, square(1e6, 2e6, 10));
        ASSERT_TRUE(m.disc.DiscretizeUniform(kTypeExternal, c.element_type, 100)) << m.disc.GetErrorText();
        for (int i = 0; i < 4; ++i) EXPECT_EQ(external.get_segment_points(i).get_count(), c.interior) << i;
        // The uniform division must leave no region of its own behind.
        EXPECT_EQ(m.disc.GetRegionCount(), 0);
    }
}

TEST(Discretization, RefusedOperationsChangeNothingAndSaySo) {
    const CPointList before{{3, 0}, {7, 0}};
    struct Case {
        const char* name;
        std::function<bool(Model&)> run;
        const char* message;
    };
    const Case cases[] = {
        {"no region", [](Model& m) { return m.disc.Discretize(); }, "no discretization regions"},
        {"uniform without an external boundary",
         [](Model& m) { return m.disc.DiscretizeUniform(kTypeExternal, kMeshElementT3, 100); },
         "no boundary"},
        {"uniform with count 0",
         [](Model& m) {
             // With an external boundary present, the refusal can come from the count alone and
             // not from a missing boundary.
             m.add(kTypeExternal, true, square(-5, -5, 20));
             return m.disc.DiscretizeUniform(kTypeExternal, kMeshElementT3, 0);
         },
         "between 1 and"},
        {"uniform with a billion elements",
         [](Model& m) {
             m.add(kTypeExternal, true, square(-5, -5, 20));
             return m.disc.DiscretizeUniform(kTypeExternal, kMeshElementT3, 1000000000);
         },
         "between 1 and"},
        {"region length edited to zero",
         [](Model& m) {
             m.disc.AddRegion(square(-5, -5, 20), 1.0, 2.0);
             // The region was valid when it was added; the edit goes past that check, so
             // Discretize has to check the length again.
             m.disc.GetRegion(0)->element_length = 0.0;
             return m.disc.Discretize();
         },
         "Element Length value must be greater than zero."},
        {"length giving millions of points",
         [](Model& m) {
             // The region holds the whole line, so this is the even division: 10 / 1e-7 would be
             // 100 million parts.
             m.disc.AddRegion(square(-5, -5, 20), 1e-7, 1.0);
             return m.disc.Discretize();
         },
         "1000000 points"},
        {"graded length giving millions of points",
         [](Model& m) {
             // The region holds just the start of the line, which leads to the graded division.
             // With gradation 1 the length stays 1e-6, and 10 million steps would be needed.
             m.disc.AddRegion(square(-0.5, -0.5, 1), 1e-6, 1.0);
             return m.disc.Discretize();
         },
         "1000000 points"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Model m;
        // The divided line is in the model before the operation runs, so one that wrote points
        // before failing would show up here.
        CQuarvelMeshablePoly& line = m.add(kTypeMaterial, false, {{0, 0}, {10, 0}});
        line.set_segment_points(1, before);
        EXPECT_FALSE(c.run(m));
        EXPECT_NE(m.disc.GetErrorText().find(c.message), std::string::npos) << m.disc.GetErrorText();
        expect_points_near(line.get_segment_points(1), {{3, 0}, {7, 0}}, 0.0);
    }
}

TEST(Discretization, RegionsThatCannotDivideAreRefused) {
    struct Case {
        const char* name;
        CPointList points;
        double length, gradation;
        const char* message;
    };
    // A comparison with NaN is false, so a test for values <= 0 would let it through; infinity in
    // turn passes a test for > 0. The cases cover both.
    const double nan = std::nan("");
    const Case cases[] = {
        {"zero length", square(0, 0, 1), 0.0, 2.0, "Element Length value must be greater than zero."},
        {"infinite length", square(0, 0, 1), HUGE_VAL, 2.0, "Element Length value must be greater than zero."},
        {"negative gradation", square(0, 0, 1), 1.0, -2.0, "Gradation Factor value must be greater than zero."},
        {"gradation not a number", square(0, 0, 1), 1.0, nan, "Gradation Factor value must be greater than zero."},
        {"two points", {{0, 0}, {1, 0}}, 1.0, 2.0, "at least three points"},
        {"a point not a number", {{0, 0}, {1, nan}, {0, 1}}, 1.0, 2.0, "not a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Model m;
        EXPECT_FALSE(m.disc.AddRegion(c.points, c.length, c.gradation));
        EXPECT_NE(m.disc.GetErrorText().find(c.message), std::string::npos) << m.disc.GetErrorText();
        // A record read with a model passes the same checks.
        CDiscretizationRegion read;
        read.polygon = c.points;
        read.element_length = c.length;
        read.gradation = c.gradation;
        EXPECT_FALSE(m.disc.AppendRegion(read));
        EXPECT_NE(m.disc.GetErrorText().find(c.message), std::string::npos) << m.disc.GetErrorText();
        EXPECT_EQ(m.disc.GetRegionCount(), 0);
    }
}

// The model reader's regions come in whole, their centroid computed here.
TEST(Discretization, AppendedRegionsAreCopiesWithTheirCentroidComputed) {
    Model m;
    CDiscretizationRegion read;
    read.polygon = square(512340, 4500010, 4);
    read.element_length = 0.05;
    read.gradation = 3;
    read.kind = kTypeExcavation;
    read.selected = 1;
    read.centroid = {0, 0};  // whatever the file held
    ASSERT_TRUE(m.disc.AppendRegion(read));
    // Changing the source after the call must not reach the stored region, which still has to read
    // 0.05.
    read.element_length = 9;  // a copy went in
    ASSERT_EQ(m.disc.GetRegionCount(), 1);
    const CDiscretizationRegion& r = *m.disc.GetRegion(0);
    EXPECT_EQ(r.element_length, 0.05);
    EXPECT_EQ(r.gradation, 3);
    EXPECT_EQ(r.kind, kTypeExcavation);
    EXPECT_EQ(r.selected, 1);
    // EXPECT_DOUBLE_EQ allows four units in the last place, less than 4e-9 here. Products of the
    // raw coordinates are near 2.3e12, where doubles are about 5e-4 apart, so a centroid summed
    // directly from them would be too coarse.
    EXPECT_DOUBLE_EQ(r.centroid.x, 512342);
    EXPECT_DOUBLE_EQ(r.centroid.y, 4500012);
    EXPECT_EQ(r.GetTypeName(), "Excavation");
}

TEST(Discretization, EveryGradedStepAdvancesWhereTheFormulaTurnsNegative) {
    // Gradation 0.1 and a model whose farthest vertex is 1 away from a region:
    // the middle of the long segment lies 30 away, where the formula's length
    // is negative. The division must still end, with points moving on.
    Model m;
    CQuarvelMeshablePoly& line = m.add(kTypeMaterial, false, {{0, 0}, {60, 0}});
    // Its vertex (0, 2.5) is 1.5 away from the first region, which sets D = 1.5. With G = 0.1 the
    // length is 1 - 0.9 x d / 1.5 and reaches 0 at d = 1.67, soon after leaving a region.
    m.add(kTypeMaterial, false, {{0, 2}, {0, 2.5}});
    ASSERT_TRUE(m.disc.AddRegion(square(-1, -1, 2), 1.0, 0.1));
    ASSERT_TRUE(m.disc.AddRegion(square(59, -1, 2), 1.0, 0.1));
    ASSERT_TRUE(m.disc.Discretize()) << m.disc.GetErrorText();
    // (30, 0) is 29 away from both regions: 1 - 0.9 x 29 / 1.5 = -16.4. A step of that size would
    // run backwards, so the walk needs a lower bound of its own.
    EXPECT_LT(m.disc.ElementLengthAt({30, 0}), 0.0);
    const CPointList& list = line.get_segment_points(1);
    ASSERT_GT(list.get_count(), 10u);
    // Each point must lie strictly beyond the one before and short of the far end, which rules out
    // repeated points as well.
    double previous = 0.0;
    for (const DPoint& p : list) {
        EXPECT_GT(p.x, previous);
        EXPECT_LT(p.x, 60.0);
        previous = p.x;
    }
}

TEST(Discretization, FarFromTheOriginDividesAsAtTheOrigin) {
    auto divide = [](double ox, double oy) {
        Model m;
        CQuarvelMeshablePoly& ex = m.add(kTypeExcavation, true, square(ox + 40, oy + 40, 20));
        CQuarvelMeshablePoly& external = m.add(kTypeExternal, true, square(ox, oy, 100));
        // The call returns the number of regions added, one for the single excavation.
        EXPECT_TRUE(m.disc.AddRegionsFromBoundaries(kTypeExcavation, 2.0, 10.0) == 1);
        EXPECT_TRUE(m.disc.Discretize());
        std::vector<DPoint> out;
        // The shift is taken off again, so both runs can be compared directly. Doubles near 3.2e6
        // are about 5e-10 apart, far below the tolerance. The sizes are compared first, since
        // rounding could also tip the number of parts.
        for (int i = 0; i < 4; ++i)
            for (const CQuarvelMeshablePoly* line : {&ex, &external})
                for (const DPoint& p : line->get_segment_points(i)) out.push_back({p.x - ox, p.y - oy});
        return out;
    };
    const std::vector<DPoint> here = divide(0, 0);
    const std::vector<DPoint> far = divide(3.2e6, 1.7e6);
    ASSERT_EQ(here.size(), far.size());
    for (std::size_t k = 0; k < here.size(); ++k) {
        EXPECT_NEAR(here[k].x, far[k].x, 1e-6);
        EXPECT_NEAR(here[k].y, far[k].y, 1e-6);
    }
}

TEST(Discretization, IndexedRegionChoiceMatchesTheScanOverAllRegions) {
    // A fixed seed repeats the same run, though the distributions may give other values with
    // another standard library. The check does not depend on particular values.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> coord(0.0, 1000.0);
    std::uniform_int_distribution<int> pick(0, 2);
    Model m;
    // The only boundary in the model, so its two end points alone set D.
    m.add(kTypeMaterial, false, {{0, 0}, {1000, 1000}});
    const double lengths[] = {1.0, 2.0, 4.0};
    for (int r = 0; r < 60; ++r) {
        const double x = coord(random), y = coord(random);
        // Integer-sided squares on a coarse lattice give exact distance ties.
        const double side = 10.0 * (1 + pick(random));
        // Corners on multiples of 10 and whole-numbered query points make the distances of two
        // regions come out exactly equal at times, which tests the tie rule.
        ASSERT_TRUE(m.disc.AddRegion(square(std::floor(x / 10) * 10, std::floor(y / 10) * 10, side),
                                     lengths[pick(random)], 1.0 + pick(random)));
    }
    ASSERT_TRUE(m.disc.Discretize());
    const double D = m.disc.GetLargestRegionDistance();
    for (int k = 0; k < 2000; ++k) {
        const DPoint p{std::round(coord(random)), std::round(coord(random))};
        // A plain scan gives the answer to compare with. Both comparisons are strict, so of two
        // regions equal in distance and length the lower index stays.
        int best = -1;
        double best_d = 0.0;
        for (int r = 0; r < m.disc.GetRegionCount(); ++r) {
            const CDiscretizationRegion& region = *m.disc.GetRegion(r);
            const double d = region.DistanceTo(p);
            if (best < 0 || d < best_d ||
                (d == best_d && region.element_length < m.disc.GetRegion(best)->element_length)) {
                best = r;
                best_d = d;
            }
        }
        // The expected value reads the chosen region back from disc, so it holds whatever was
        // drawn for it. Lengths and gradations are at least 1, which keeps it positive and usable
        // as a relative tolerance.
        const CDiscretizationRegion& chosen = *m.disc.GetRegion(best);
        const double expected =
            best_d != 0.0 && D != 0.0 ? chosen.element_length * (1 + best_d / D * (chosen.gradation - 1))
                                      : chosen.element_length;
        ASSERT_NEAR(m.disc.ElementLengthAt(p), expected, 1e-9 * expected) << p.x << "," << p.y;
    }
}

TEST(Discretization, CountsAndResetCoverEligibleSegmentsOnly) {
    Model m;
    CQuarvelMeshablePoly& ex = m.add(kTypeExcavation, true, square(0, 0, 4));
    CQuarvelMeshablePoly& mat = m.add(kTypeMaterial, false, {{0, 0}, {0, 8}, {8, 8}});
    ASSERT_TRUE(m.disc.AddRegion(square(-1, -1, 10), 1.0, 1.0));
    ASSERT_TRUE(m.disc.Discretize());
    // With h = 1 the four sides of the excavation give 4 parts each and the two material segments
    // 8 each, so both come to 16. A type without boundaries counts 0.
    EXPECT_EQ(m.disc.CountBoundaryElements(kTypeExcavation), 16);
    EXPECT_EQ(m.disc.CountBoundaryElements(kTypeMaterial), 16);
    EXPECT_EQ(m.disc.CountBoundaryElements(kTypeExternal), 0);
    // An open line has no segment 0.
    EXPECT_EQ(mat.get_segment_points(0).get_count(), 0u);
    m.disc.ResetBoundaryDiscretizations();
    // Resetting removes the interior points, not the sides: each undivided side still counts as
    // one element.
    EXPECT_EQ(m.disc.CountBoundaryElements(kTypeExcavation), 4);
    EXPECT_EQ(ex.get_segment_points(0).get_count(), 0u);
}

TEST(Discretization, DensityIncreaseHalvesTheIntervalsInsideTheBox) {
    Model m;
    CQuarvelMeshablePoly& line = m.add(kTypeMaterial, false, {{0, 0}, {8, 0}});
    line.set_segment_points(1, {{2, 0}, {4, 0}, {6, 0}});
    // The box covers x 3..5: the intervals 2-4 and 4-6 touch the part inside.
    ASSERT_TRUE(m.disc.IncreaseDensityInBox({3, -1}, {5, 1}));
    // The intervals 0 to 2 and 6 to 8 stay whole, and the halved ones get their midpoints 3 and 5.
    // The old points keep their places.
    expect_points_near(line.get_segment_points(1), {{2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}}, 1e-12);
    // A box beside the segment changes nothing.
    ASSERT_TRUE(m.disc.IncreaseDensityInBox({3, 2}, {5, 4}));
    EXPECT_EQ(line.get_segment_points(1).get_count(), 5u);
}

TEST(Discretization, ClipKeepsThePartOfTheSegmentInsideTheBox) {
    struct Case {
        const char* name;
        DPoint s, e;
        bool inside;
        DPoint from, to;
    };
    // When both ends are cut, the point towards e comes first: (10, 1), then (0, 1). A caller must
    // not take a for the end nearer to s. With one end inside, the two points follow the direction
    // of the segment.
    const Case cases[] = {
        {"through both sides", {-5, 1}, {15, 1}, true, {10, 1}, {0, 1}},
        {"starting inside", {5, 1}, {15, 1}, true, {5, 1}, {10, 1}},
        {"ending inside", {-5, 1}, {5, 1}, true, {0, 1}, {5, 1}},
        {"wholly inside", {2, 1}, {5, 1}, true, {2, 1}, {5, 1}},
        {"outside", {-5, 20}, {15, 20}, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DPoint a, b;
        ASSERT_EQ(CEnt_Discretization::ClipSegmentToBox(c.s, c.e, {0, 0}, {10, 10}, a, b), c.inside);
        // For a segment that misses the box, a and b are not looked at.
        if (!c.inside) continue;
        EXPECT_NEAR(a.x, c.from.x, 1e-12);
        EXPECT_NEAR(b.x, c.to.x, 1e-12);
    }
}

TEST(Discretization, RegionsToggleByBoxAndDefaultsComeFromPerimeter) {
    Model m;
    // Negative values ask for the defaults: the perimeter of 30 divided by 50, which is 0.6, and a
    // gradation of 10.
    ASSERT_TRUE(m.disc.AddRectangleRegion({0, 0}, {10, 5}, -1, -1));
    ASSERT_TRUE(m.disc.AddRegion(square(20, 20, 2), 0.5, 3.0));
    // Taken after both regions are in, so no later insertion can move the region it refers to.
    const CDiscretizationRegion& first = *m.disc.GetRegion(0);
    EXPECT_DOUBLE_EQ(first.element_length, 30.0 / 50);
    EXPECT_EQ(first.gradation, 10.0);
    EXPECT_EQ(first.kind, kRegionKindUser);
    EXPECT_EQ(first.GetTypeName(), "User defined");
    EXPECT_NEAR(first.centroid.x, 5.0, 1e-12);
    EXPECT_NEAR(first.centroid.y, 2.5, 1e-12);
    // 30 / 0.7 = 42.86, which has to give 43.
    EXPECT_EQ(first.ElementCountForLength(0.7), 43);
    EXPECT_TRUE(m.disc.HasRegionWithoutType());
    // The box overlaps a corner of the first region and ends before the second, which starts at
    // 20. Partial overlap is enough.
    m.disc.ToggleRegionsInBox({9, 4}, {12, 12});
    EXPECT_TRUE(m.disc.GetRegionFlag(0));
    EXPECT_FALSE(m.disc.GetRegionFlag(1));
    // This box reaches both regions. The flags are flipped and not set, so the first goes off
    // again while the second comes on.
    m.disc.ToggleRegionsInBox({9, 4}, {21, 21});
    EXPECT_FALSE(m.disc.GetRegionFlag(0));
    EXPECT_TRUE(m.disc.GetRegionFlag(1));
}

TEST(Discretization, RegionsAreDrawnHatchedWithTheirNumbersAndTheDcIsRestored) {
    Model m;
    ASSERT_TRUE(m.disc.AddRegion(square(0, 0, 10), 1.0, 2.0));
    ASSERT_TRUE(m.disc.AddRegion(square(20, 0, 10), 1.0, 2.0));
    m.disc.SetRegionFlag(1, true);
    GKT_ViewMapper mapper;
    // A world of 40 by 20 on 400 by 200 device units, so the scale is 10 in both directions.
    mapper.set_world_origin(-5, 15);
    mapper.set_world_size(40, 20);
    mapper.set_device_origin(0, 0);
    mapper.set_device_size(400, 200);
    RecordingDc dc;
    // The pen is remembered, and the background gets a colour that the region drawing is not
    // expected to use, so a state left behind would show at the end.
    const plat::Pen pen = dc.GetPen();
    const plat::Colour back = dc.SetBkColor(plat::rgb(1, 2, 3));
    (void)back;
    const int mode = dc.SetBkMode(plat::TRANSPARENT);
    (void)mode;
    // Drops the calls made by the setup, so that the recorded list holds just what draw does.
    dc.clear();

    m.disc.draw(dc, &mapper);
    EXPECT_TRUE(dc.calls().empty()) << "hidden: nothing drawn";
    m.disc.show();
    m.disc.draw(dc, &mapper);
    EXPECT_EQ(dc.find("Polygon").size(), 2u);
    // The numbers drawn start at 1, while the region indices start at 0.
    EXPECT_EQ(dc.texts(), (std::vector<std::string>{"1", "2"}));
    // The flags go by the colour of the selected pen alone; the line style is not looked at. The
    // brush has to match in colour and hatch direction.
    bool solid_green = false, dashed_red = false, hatched = false;
    for (const RecordingDc::Call& call : dc.calls()) {
        if (call.name == "SelectPen" && call.colour == plat::rgb(0, 128, 32)) solid_green = true;
        if (call.name == "SelectPen" && call.colour == plat::rgb(255, 0, 0)) dashed_red = true;
        if (call.name == "SelectBrush" && call.colour == plat::rgb(64, 192, 96) && call.args[1] == plat::HS_FDIAGONAL)
            hatched = true;
    }
    EXPECT_TRUE(solid_green);
    EXPECT_TRUE(dashed_red);
    EXPECT_TRUE(hatched);
    // Drawing must hand the device context back with the pen, background colour and background
    // mode it was given.
    EXPECT_EQ(dc.GetPen(), pen);
    EXPECT_EQ(dc.GetBkColor(), plat::rgb(1, 2, 3));
    EXPECT_EQ(dc.GetBkMode(), plat::TRANSPARENT);
}

}  // namespace
