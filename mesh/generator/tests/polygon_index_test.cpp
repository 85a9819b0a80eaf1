#include <vector>

#include <gtest/gtest.h>

#include "framework/core/polygon.h"
#include "mesh/generator/mesh_random.h"
#include "mesh/generator/polygon_index.h"

namespace {

TEST(PolygonCrossingIndex, AnswersAsTheFullCrossingTestEverywhere) {
    struct Case {
        const char* name;
        std::vector<DPoint> polygon;
    };
    std::vector<DPoint> comb;
    for (int i = 0; i < 40; ++i) {
        comb.push_back({double(i), 0});
        comb.push_back({i + 0.5, i % 3 == 0 ? 10.0 : 5.0});
    }
    comb.push_back({40, 0});
    comb.push_back({40, -3});
    comb.push_back({0, -3});
    // Long and thin at real-world coordinates: each side's zigzag fills the
    // bands near it, which then get columns.
    std::vector<DPoint> strip;
    for (int i = 99; i >= 0; --i) strip.push_back({500000.0 + i, 4500020.0 + (i % 2 != 0 ? 0.25 : 0.0)});
    for (int i = 0; i < 100; ++i) strip.push_back({500000.0 + i, 4500000.0 + (i % 3 == 0 ? 0.25 : 0.0)});
    const Case cases[] = {
        {"rectangle", {{0, 0}, {4, 0}, {4, 3}, {0, 3}}},
        {"horizontal runs and repeated heights", {{0, 0}, {2, 0}, {3, 0}, {3, 2}, {2, 2}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}},
        {"clockwise with a spike", {{0, 0}, {0, 4}, {2, 4}, {2, 9}, {2.5, 4}, {4, 4}, {4, 0}}},
        {"all on one line", {{0, 1}, {2, 1}, {5, 1}}},
        {"comb", comb},
        {"far from the origin", {{1e6, 2e6}, {1e6 + 7, 2e6}, {1e6 + 7, 2e6 + 3}, {1e6 + 3, 2e6 + 3}, {1e6, 2e6 + 5}}},
        {"long thin strip", strip},
    };
    CMeshRandom random;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CPolygonCrossingIndex index(c.polygon);
        double min_x = c.polygon[0].x, max_x = min_x, min_y = c.polygon[0].y, max_y = min_y;
        for (const DPoint& p : c.polygon) {
            min_x = std::min(min_x, p.x);
            max_x = std::max(max_x, p.x);
            min_y = std::min(min_y, p.y);
            max_y = std::max(max_y, p.y);
        }
        std::vector<DPoint> probes;
        // Every vertex, the heights and abscissae of the vertices crossed, and points at random.
        for (const DPoint& p : c.polygon) {
            probes.push_back(p);
            for (const DPoint& q : c.polygon) probes.push_back({q.x, p.y});
            probes.push_back({p.x - 1, p.y});
            probes.push_back({p.x + 1, p.y});
        }
        for (int k = 0; k < 3000; ++k) {
            probes.push_back({min_x - 1 + (max_x - min_x + 2) * random.Uniform(),
                              min_y - 1 + (max_y - min_y + 2) * random.Uniform()});
        }
        int inside = 0;
        for (const DPoint& p : probes) {
            const bool expected =
                PointInPolygonRaw(p.x, p.y, c.polygon.size(), c.polygon.data(), kEdgeNoTest, 0.0);
            ASSERT_EQ(index.Contains(p.x, p.y), expected) << p.x << "," << p.y;
            inside += expected;
        }
        if (c.polygon.size() > 3) {
            EXPECT_GT(inside, 0);
        }
    }
}

}  // namespace
