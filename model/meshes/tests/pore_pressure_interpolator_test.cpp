#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "model/meshes/pore_pressure_interpolator.h"
#include "model/meshes/scattered_point_index.h"
#include "model/meshes/tin_mesh.h"

namespace {

using Interpolator = CPorePressureInterpolator;

struct Datum {
    double x, y, v;
};

// Nine points around a 20 x 20 square, values on no plane.
const std::vector<Datum> kScattered = {
    {0, 0, 10},   {20, 0, 14},  {20, 20, 30}, {0, 20, 22}, {10, 10, 17},
    {5, 15, 21},  {15, 4, 12},  {3, 6, 11},   {16, 14, 25},
};

const DPoint kOrigins[] = {{0.0, 0.0}, {500000.0, 4500000.0}};

void Fill(Interpolator& interpolator, const std::vector<Datum>& data, DPoint at = {0, 0}) {
    for (const Datum& d : data) interpolator.AddPoint(at.x + d.x, at.y + d.y, d.v);
}

double Query(int method, const std::vector<Datum>& data, DPoint at, double x, double y,
             CPointSearch search = CPointSearch::kIndexed) {
    Interpolator interpolator(search);
    interpolator.SetPrimaryMethod(method);
    Fill(interpolator, data, at);
    double v = 0.0;
    interpolator.Interpolate(at.x + x, at.y + y, v);
    return v;
}

// Data point values come back: exactly from the methods that look for a
// point there, to the solve's accuracy from the splines and the triangles.
TEST(PorePressureInterpolator, DataPointsGiveTheirOwnValues) {
    struct Case {
        int method;
        bool exact;
    };
    const Case cases[] = {
        {Interpolator::kThinPlateSpline, false}, {Interpolator::kModifiedChugh, true},
        {Interpolator::kLocalThinPlateSpline, false}, {Interpolator::kTin, false},
        {Interpolator::kInverseDistance, true}, {Interpolator::kChugh, true},
    };
    for (const DPoint at : kOrigins) {
        for (const Case& c : cases) {
            SCOPED_TRACE("method " + std::to_string(c.method) + " at x " + std::to_string(at.x));
            for (const Datum& d : kScattered) {
                const double v = Query(c.method, kScattered, at, d.x, d.y);
                if (c.exact) {
                    EXPECT_EQ(v, d.v) << d.x << "," << d.y;
                } else {
                    EXPECT_NEAR(v, d.v, 1e-8 * std::fabs(d.v)) << d.x << "," << d.y;
                }
            }
        }
    }
}

// A plane through the data is reproduced inside it by the splines (whose
// linear part is the plane), the triangles and the quadrant planes.
TEST(PorePressureInterpolator, APlaneIsReproducedInsideTheData) {
    const auto plane = [](double x, double y) { return 3.0 + 0.25 * x - 0.5 * y; };
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<Datum> data;
    for (int i = 0; i < 40; ++i) {
        const double x = 100.0 * unit(random), y = 60.0 * unit(random);
        data.push_back({x, y, plane(x, y)});
    }
    for (const Datum corner : std::vector<Datum>{{-1, -1, 0}, {101, -1, 0}, {101, 61, 0}, {-1, 61, 0}}) {
        data.push_back({corner.x, corner.y, plane(corner.x, corner.y)});
    }
    for (const DPoint at : kOrigins) {
        for (const int method : {Interpolator::kThinPlateSpline, Interpolator::kLocalThinPlateSpline,
                                 Interpolator::kTin, Interpolator::kChugh}) {
            SCOPED_TRACE("method " + std::to_string(method) + " at x " + std::to_string(at.x));
            Interpolator interpolator;
            interpolator.SetPrimaryMethod(method);
            // The plane in absolute coordinates: far from the origin its
            // values are large, and so is its reproduction's rounding.
            for (const Datum& d : data) interpolator.AddPoint(at.x + d.x, at.y + d.y, plane(d.x, d.y));
            for (int k = 0; k < 50; ++k) {
                const double x = 5.0 + 90.0 * unit(random), y = 5.0 + 50.0 * unit(random);
                double v = 0.0;
                interpolator.Interpolate(at.x + x, at.y + y, v);
                EXPECT_NEAR(v, plane(x, y), 1e-9 * 50.0) << x << "," << y;
            }
        }
    }
}

TEST(PorePressureInterpolator, InverseDistanceOfThreePointsByHand) {
    const std::vector<Datum> three = {{0, 0, 1}, {3, 0, 2}, {0, 4, 3}};
    // Weights 1/sqrt(2), 1/sqrt(5), 1/sqrt(10) at (1, 1): the power is 1.
    for (const DPoint at : kOrigins) {
        EXPECT_NEAR(Query(Interpolator::kInverseDistance, three, at, 1, 1), 1.734195023053684, 1e-12);
    }
    EXPECT_EQ(Query(Interpolator::kInverseDistance, three, {0, 0}, 3, 0), 2.0);
    Interpolator empty;
    double v = 5.0;
    EXPECT_TRUE(empty.InterpolateInverseDistance(1, 1, v));
    EXPECT_EQ(v, 0.0);
}

// The neighbour count, set before the first local spline or inverse
// distance, stays and limits the other methods.
TEST(PorePressureInterpolator, TheNeighbourCountCarriesOver) {
    std::vector<Datum> data;
    for (int i = 0; i < 30; ++i) data.push_back({double(i % 6) * 7.0, double(i / 6) * 5.0, double(i * i % 17)});

    // Inverse distance of the given points by hand.
    const auto by_hand = [&](double x, double y, int count) {
        std::vector<std::pair<double, int>> order;
        for (int i = 0; i < int(data.size()); ++i) {
            order.push_back({std::hypot(data[std::size_t(i)].x - x, data[std::size_t(i)].y - y), i});
        }
        std::sort(order.begin(), order.end());
        double sw = 0.0, swv = 0.0;
        for (int k = 0; k < count; ++k) {
            sw += 1.0 / order[std::size_t(k)].first;
            swv += data[std::size_t(order[std::size_t(k)].second)].v / order[std::size_t(k)].first;
        }
        return swv / sw;
    };
    struct Case {
        const char* name;
        int first_method;
        int count_after;
    };
    const Case cases[] = {
        {"a local spline first: 10", Interpolator::kLocalThinPlateSpline, 10},
        {"inverse distance first: 4", Interpolator::kInverseDistance, 4},
        {"the global spline sets none", Interpolator::kThinPlateSpline, Interpolator::kNeighbourCountUnset},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Interpolator interpolator;
        interpolator.SetPrimaryMethod(c.first_method);
        Fill(interpolator, data);
        double v = 0.0;
        interpolator.Interpolate(12.3, 8.9, v);
        EXPECT_EQ(interpolator.GetNeighbourCount(), c.count_after);
        ASSERT_TRUE(interpolator.InterpolateInverseDistance(12.3, 8.9, v));
        const int used = c.count_after == Interpolator::kNeighbourCountUnset ? int(data.size()) : c.count_after;
        EXPECT_NEAR(v, by_hand(12.3, 8.9, used), 1e-12);
    }

    // After inverse distance, the spline passes through the 4 nearest only:
    // the same as a spline over those four points alone.
    Interpolator limited;
    limited.SetPrimaryMethod(Interpolator::kInverseDistance);
    Fill(limited, data);
    double v = 0.0;
    limited.Interpolate(12.3, 8.9, v);
    ASSERT_TRUE(limited.InterpolateThinPlateSpline(12.3, 8.9, v));
    std::vector<std::pair<double, int>> order;
    for (int i = 0; i < int(data.size()); ++i) {
        order.push_back({std::hypot(data[std::size_t(i)].x - 12.3, data[std::size_t(i)].y - 8.9), i});
    }
    std::sort(order.begin(), order.end());
    std::vector<int> nearest;
    for (int k = 0; k < 4; ++k) nearest.push_back(order[std::size_t(k)].second);
    std::sort(nearest.begin(), nearest.end());
    Interpolator four;
    for (const int i : nearest) four.AddPoint(data[std::size_t(i)].x, data[std::size_t(i)].y, data[std::size_t(i)].v);
    double w = 0.0;
    ASSERT_TRUE(four.InterpolateThinPlateSpline(12.3, 8.9, w));
    EXPECT_EQ(v, w);
}

// Points on one line make both splines singular, and the triangulation has
// no area: every query ends at inverse distance. A global spline that
// failed fails every later query.
TEST(PorePressureInterpolator, CollinearPointsAreAnsweredByInverseDistance) {
    const std::vector<Datum> line = {{0, 0, 1}, {1, 1, 2}, {2, 2, 5}, {3, 3, 4}, {5, 5, 9}, {8, 8, 3}};
    for (const DPoint at : kOrigins) {
        for (const int method : {Interpolator::kThinPlateSpline, Interpolator::kLocalThinPlateSpline,
                                 Interpolator::kTin}) {
            SCOPED_TRACE("method " + std::to_string(method));
            Interpolator interpolator;
            interpolator.SetPrimaryMethod(method);
            Fill(interpolator, line, at);
            for (const DPoint q : {DPoint{1.5, 0.5}, DPoint{4, 6}}) {
                double v = 0.0;
                interpolator.Interpolate(at.x + q.x, at.y + q.y, v);
                Interpolator idw;
                Fill(idw, line, at);
                idw.SetQueryState({interpolator.GetNeighbourCount(), false});
                double expected = 0.0;
                idw.InterpolateInverseDistance(at.x + q.x, at.y + q.y, expected);
                EXPECT_EQ(v, expected);
                double again = 0.0;
                EXPECT_FALSE(method == Interpolator::kTin ? interpolator.InterpolateTin(at.x + q.x, at.y + q.y, again)
                                                          : interpolator.InterpolateThinPlateSpline(at.x + q.x,
                                                                                                    at.y + q.y, again));
            }
        }
    }
}

// The triangulation: built once from the merged points, the hull as its
// boundary, every point a node with its value in place; a query outside
// the hull fails.
TEST(PorePressureInterpolator, TheTriangulationHoldsEveryPointAndFailsOutsideTheHull) {
    for (const DPoint at : kOrigins) {
        Interpolator interpolator;
        interpolator.SetPrimaryMethod(Interpolator::kTin);
        Fill(interpolator, kScattered, at);
        interpolator.AddPoint(at.x + 10, at.y + 10, 99.0);  // a later copy: merged away
        double v = 0.0;
        ASSERT_TRUE(interpolator.InterpolateTin(at.x + 10, at.y + 10, v));
        EXPECT_NEAR(v, 17.0, 1e-9);
        const CTinMesh* tin = interpolator.GetTin();
        ASSERT_NE(tin, nullptr);
        EXPECT_EQ(tin->GetOwner(), &interpolator);
        EXPECT_EQ(tin->GetNodeCount(), kFirstMeshNode + int(kScattered.size()));
        // Euler: 2n - h - 2 triangles for n points with h on the hull.
        EXPECT_EQ(interpolator.GetTinTriangleCount(), 2 * 9 - 4 - 2);
        for (int n = kFirstMeshNode; n < tin->GetNodeCount(); ++n) {
            double x = 0.0, y = 0.0, value = 0.0;
            ASSERT_TRUE(tin->GetNodeXYValue(n, x, y, value));
            bool found = false;
            for (const Datum& d : kScattered) found = found || (x == at.x + d.x && y == at.y + d.y && value == d.v);
            EXPECT_TRUE(found) << x << "," << y;
        }
        EXPECT_FALSE(interpolator.InterpolateTin(at.x + 25, at.y + 10, v));
        EXPECT_FALSE(interpolator.InterpolateTin(at.x - 1, at.y + 10, v));
        // On the hull counts as inside.
        EXPECT_TRUE(interpolator.InterpolateTin(at.x + 20, at.y + 10, v));
        EXPECT_NEAR(v, 22.0, 1e-9);
        EXPECT_EQ(interpolator.GetTin(), tin);
    }
    // Fewer than three distinct points: no triangulation, every time.
    Interpolator two;
    two.AddPoint(0, 0, 1);
    two.AddPoint(0, 0, 2);
    two.AddPoint(1, 0, 3);
    double v = 0.0;
    EXPECT_FALSE(two.InterpolateTin(0.5, 0, v));
    EXPECT_FALSE(two.InterpolateTin(0.5, 0, v));
    EXPECT_EQ(two.GetTin(), nullptr);
}

// Linear by elevation: y only, the ends held below the lowest and above the
// highest point.
TEST(PorePressureInterpolator, LinearByElevationClampsAtBothEnds) {
    const std::vector<Datum> data = {{0, 10, 50}, {7, 0, 100}, {3, 20, 10}, {-4, 30, 0}};
    struct Case {
        double y;
        double expected;
    };
    const Case cases[] = {{-5, 100}, {0, 100}, {5, 75}, {10, 50}, {15, 30}, {25, 5}, {30, 0}, {31, 0}};
    for (const DPoint at : kOrigins) {
        for (const Case& c : cases) {
            EXPECT_NEAR(Query(Interpolator::kLinearByDepth, data, at, 1234.5, c.y), c.expected, 1e-9) << c.y;
        }
    }
    Interpolator empty;
    double v = 0.0;
    EXPECT_FALSE(empty.InterpolateLinearByDepth(0, 0, v));
}

// The quadrants round a query and what the two Chugh methods make of the
// nearest point in each.
TEST(PorePressureInterpolator, ChughTakesTheNearestPointOfEachQuadrant) {
    struct Side {
        DPoint p;
        int quadrant;
    };
    const Side sides[] = {{{1, 0}, 0}, {{1, 1}, 0}, {{0, 1}, 1}, {{-1, 1}, 1}, {{-1, 0}, 2},
                          {{-1, -1}, 2}, {{0, -1}, 3}, {{1, -1}, 3}, {{0, 0}, 3}};
    for (const Side& s : sides) EXPECT_EQ(CScatteredPointIndex::QuadrantOf(s.p, {0, 0}), s.quadrant) << s.p.x << "," << s.p.y;

    struct Case {
        const char* name;
        std::vector<Datum> data;
        double x, y;
        bool answers;
        double chugh, modified;
    };
    const Case cases[] = {
        {"an empty quadrant fails", {{1, 1, 1}, {-1, 1, 2}, {-1, -1, 3}}, 0, 0, false, 0, 0},
        {"equal neighbours give their value", {{1, 1, 7}, {-1, 1, 7}, {-1, -1, 7}, {1, -1, 7}, {9, 9, 100}}, 0.2,
         0.1, true, 7, 7},
        {"a nearer point replaces, an equal one does not",
         {{2, 2, 50}, {1, 1, 4}, {-1, 1, 4}, {-1, -1, 4}, {1, -1, 4}, {-1, -1, 80}}, 0, 0, true, 4, 4},
        {"a plane through the four", {{2, 1, 5}, {-1, 2, 3}, {-2, -1, -1}, {1, -2, 1}}, 0, 0, true, 2, 2},
        // The planes of (0, 1, 2), (1, 2, 3), (2, 3, 0), (3, 0, 1) give 0,
        // 3, 1.6 and 2.6 at the point, which only the last two hold.
        {"Chugh extrapolates, the modified method takes the triangles holding the point",
         {{1, 1, 0}, {-1, 1, 0}, {-1, -1, 0}, {1, -1, 4}}, 0.5, -0.3, true, 1.8, 2.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const DPoint at : kOrigins) {
            for (const bool modified : {false, true}) {
                Interpolator interpolator;
                Fill(interpolator, c.data, at);
                double v = 0.0;
                const bool answered = modified ? interpolator.InterpolateModifiedChugh(at.x + c.x, at.y + c.y, v)
                                               : interpolator.InterpolateChugh(at.x + c.x, at.y + c.y, v);
                EXPECT_EQ(answered, c.answers) << modified;
                if (answered) {
                    EXPECT_NEAR(v, modified ? c.modified : c.chugh, 1e-9) << modified;
                }
            }
        }
    }
}

// Coincident points: the splines and the triangulation keep the first of
// each pair, inverse distance and the Chugh methods see both until then.
TEST(PorePressureInterpolator, TheLaterPointOfACoincidentPairIsRemovedOnce) {
    for (const DPoint at : kOrigins) {
        Interpolator interpolator;
        interpolator.SetPrimaryMethod(Interpolator::kThinPlateSpline);
        Fill(interpolator, kScattered, at);
        interpolator.AddPoint(at.x + 5, at.y + 15, 90.0);
        interpolator.AddPoint(at.x + 5, at.y + 15, 91.0);
        EXPECT_EQ(interpolator.GetUsedPointCount(), 11);
        double v = 0.0;
        interpolator.Interpolate(at.x + 5, at.y + 15, v);
        EXPECT_NEAR(v, 21.0, 1e-8);
        EXPECT_EQ(interpolator.GetUsedPointCount(), 9);
        EXPECT_TRUE(interpolator.GetQueryState().merged);
    }
}

// Every method through the tree and the triangle grid answers as through
// scans of every point and triangle, with ties and coincident points,
// through its fallbacks, near and far from the origin.
TEST(PorePressureInterpolator, TheIndexesAnswerAsTheScans) {
    for (const DPoint at : kOrigins) {
        std::mt19937 random(11);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        std::vector<Datum> data;
        for (int i = 0; i < 120; ++i) {
            // Half on a grid, so that distances tie; some repeated.
            const double x = i % 2 ? 80.0 * unit(random) : 10.0 * double(random() % 9);
            const double y = i % 2 ? 50.0 * unit(random) : 10.0 * double(random() % 6);
            data.push_back({x, y, 100.0 * unit(random)});
        }
        std::vector<DPoint> queries;
        for (int i = 0; i < 150; ++i) queries.push_back({-20.0 + 120.0 * unit(random), -15.0 + 80.0 * unit(random)});
        for (int i = 0; i < 30; ++i) queries.push_back({10.0 * double(i % 9) + 5.0, 10.0 * double(i % 6)});
        for (int i = 0; i < 10; ++i) queries.push_back({data[std::size_t(i)].x, data[std::size_t(i)].y});
        for (int method = 0; method <= 6; ++method) {
            SCOPED_TRACE("method " + std::to_string(method) + " at x " + std::to_string(at.x));
            Interpolator indexed(CPointSearch::kIndexed), scanned(CPointSearch::kEveryPoint);
            for (Interpolator* i : {&indexed, &scanned}) {
                i->SetPrimaryMethod(method);
                Fill(*i, data, at);
            }
            for (const DPoint q : queries) {
                double a = 0.0, b = 0.0;
                indexed.Interpolate(at.x + q.x, at.y + q.y, a);
                scanned.Interpolate(at.x + q.x, at.y + q.y, b);
                ASSERT_EQ(a, b) << q.x << "," << q.y;
                ASSERT_EQ(indexed.GetQueryState(), scanned.GetQueryState());
            }
        }
        // The tree's own answers.
        std::vector<DPoint> points;
        for (const Datum& d : data) points.push_back({at.x + d.x, at.y + d.y});
        CScatteredPointIndex tree(CPointSearch::kIndexed), scan(CPointSearch::kEveryPoint);
        tree.Build(points);
        scan.Build(points);
        std::vector<int> a, b;
        for (const DPoint q0 : queries) {
            const DPoint q{at.x + q0.x, at.y + q0.y};
            for (const int k : {1, 4, 10, 200}) {
                tree.Nearest(q, k, a);
                scan.Nearest(q, k, b);
                ASSERT_EQ(a, b) << k;
            }
            ASSERT_EQ(tree.FirstCoincident(q), scan.FirstCoincident(q));
            std::array<int, 4> qa{}, qb{};
            tree.QuadrantNearest(q, qa);
            scan.QuadrantNearest(q, qb);
            ASSERT_EQ(qa, qb);
        }
    }
}

// Points asked all at once get the values and leave the state they would
// one by one, from a fresh interpolator on; where the global spline answers,
// on several threads.
TEST(PorePressureInterpolator, PointsAskedAtOnceAnswerAsOneByOne) {
    std::mt19937 random(5);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    // Enough spline terms for four threads over the many points; the other
    // methods on fewer.
    std::vector<Datum> many, some, few, collinear;
    for (int i = 0; i < 300; ++i) many.push_back({100.0 * unit(random), 60.0 * unit(random), 50.0 * unit(random)});
    some.assign(many.begin(), many.begin() + 60);
    few.assign(many.begin(), many.begin() + 8);
    for (int i = 0; i < 12; ++i) collinear.push_back({double(i), 2.0 * double(i), double(i % 3)});
    struct Case {
        const char* name;
        int method;
        const std::vector<Datum>* data;
        std::size_t queries;
        bool settled;
    };
    const Case cases[] = {
        {"the global spline", Interpolator::kThinPlateSpline, &many, 4000, true},
        {"a local spline over fewer points than it takes", Interpolator::kLocalThinPlateSpline, &few, 300, true},
        {"no spline through collinear points", Interpolator::kThinPlateSpline, &collinear, 300, false},
        {"modified Chugh", Interpolator::kModifiedChugh, &some, 300, false},
        {"local splines", Interpolator::kLocalThinPlateSpline, &some, 300, false},
        {"triangles", Interpolator::kTin, &some, 300, false},
        {"inverse distance", Interpolator::kInverseDistance, &some, 300, false},
        {"by elevation", Interpolator::kLinearByDepth, &some, 300, false},
        {"Chugh", Interpolator::kChugh, &some, 300, false},
    };
    for (const DPoint at : kOrigins) {
        std::vector<DPoint> queries;
        for (int i = 0; i < 4000; ++i) {
            queries.push_back({at.x - 10.0 + 120.0 * unit(random), at.y - 10.0 + 80.0 * unit(random)});
        }
        // Data points among the first.
        for (std::size_t i = 0; i < 5; ++i) queries[7 * i] = {at.x + many[i].x, at.y + many[i].y};
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at x " + std::to_string(at.x));
            Interpolator each, alone;
            each.SetThreadCount(4);
            for (Interpolator* i : {&each, &alone}) {
                i->SetPrimaryMethod(c.method);
                Fill(*i, *c.data, at);
            }
            EXPECT_FALSE(each.IsSettled());
            std::vector<double> values(c.queries, -1.0);
            each.InterpolateEach(queries.data(), c.queries, values.data());
            for (std::size_t k = 0; k < c.queries; ++k) {
                double v = 0.0;
                alone.Interpolate(queries[k].x, queries[k].y, v);
                ASSERT_EQ(values[k], v) << k;
            }
            EXPECT_EQ(each.GetQueryState(), alone.GetQueryState());
            EXPECT_EQ(each.IsSettled(), c.settled);
        }
    }
}

// A global spline over too many points for the memory it may take is
// refused with a text naming the method and the count, not answered.
TEST(PorePressureInterpolator, ASplineTooLargeForMemoryRaisesItsError) {
    Interpolator interpolator;
    interpolator.SetPrimaryMethod(Interpolator::kThinPlateSpline);
    const int n = 16500;
    for (int i = 0; i < n; ++i) interpolator.AddPoint(double(i % 128), double(i / 128), 1.0);
    double v = 0.0;
    try {
        interpolator.Interpolate(3.5, 4.5, v);
        FAIL() << "answered " << v;
    } catch (const CInterpolationError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "there is not enough memory for the thin plate spline over 16500 points (a system of 16503 "
                  "equations)");
    }
}

}  // namespace
