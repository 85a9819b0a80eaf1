#include "mesh/generator/coincident_point_index.h"

#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "framework/core/geometry.h"

namespace {

// The rule the index answers for: the first point added that coincides.
int FirstCoinciding(const std::vector<DPoint>& points, const DPoint& q) {
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (CoordsCoincide(points[i].x, points[i].y, q.x, q.y, -1.0)) return int(i);
    }
    return -1;
}

TEST(CoincidentPointIndex, AnswersAsTheScanOfThePointsInOrder) {
    for (const double origin : {0.0, -3.0e5, 1.0e6}) {
        SCOPED_TRACE(origin);
        const double tol = std::max(1e-9, 1e-9 * (std::abs(origin) + 10.0));
        std::mt19937 random(11);
        std::uniform_int_distribution<int> cell(0, 10);
        std::uniform_real_distribution<double> nudge(-2.5, 2.5);
        std::vector<DPoint> points;
        CCoincidentPointIndex index;
        for (int i = 0; i < 2000; ++i) {
            const DPoint p{origin + cell(random) + nudge(random) * tol, origin + cell(random) + nudge(random) * tol};
            points.push_back(p);
            index.Add(p, i);
        }
        int found = 0;
        for (int i = 0; i < 3000; ++i) {
            const DPoint q{origin + cell(random) + nudge(random) * tol, origin + cell(random) + nudge(random) * tol};
            const int expected = FirstCoinciding(points, q);
            ASSERT_EQ(index.Find(q), expected) << q.x << " " << q.y;
            found += expected >= 0 ? 1 : 0;
        }
        EXPECT_GT(found, 100);
        // Far beyond every point, and at points that are not numbers.
        EXPECT_EQ(index.Find({origin * 3.0 + 1e7, origin}), -1);
        EXPECT_EQ(index.Find({std::nan(""), origin}), -1);
    }
    CCoincidentPointIndex empty;
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.Find({0, 0}), -1);
}

}  // namespace
