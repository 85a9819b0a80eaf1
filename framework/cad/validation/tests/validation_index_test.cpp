#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "framework/cad/validation/validation_index.h"

namespace {

using Box = GKT_BoxGrid::Box;

double Unit(std::mt19937& random) { return double(random()) / 4294967296.0; }

// The boxes a query meets by the literal scan: every box, both grown by the margin.
std::vector<std::uint32_t> Scan(const std::vector<Box>& boxes, const Box& q, double margin) {
    const Box grown{q.left - 2 * margin, q.bottom - 2 * margin, q.right + 2 * margin, q.top + 2 * margin};
    std::vector<std::uint32_t> out;
    for (std::uint32_t i = 0; i < boxes.size(); ++i)
        if (GKT_BoxGrid::overlap(grown, boxes[i])) out.push_back(i);
    return out;
}

Box Around(double x, double y, double w, double h) { return {x, y, x + w, y + h}; }

// The grid answers every query as the scan over all boxes does, in the same
// order: for a long chain of short segments (a finely divided boundary), for
// boxes spread over an area, for a few huge boxes among many small ones and
// for boxes without finite bounds; at the origin and far out; for small
// queries, queries over everything and a query without finite bounds.
TEST(BoxGrid, AnswersEveryQueryAsTheScanOverAllBoxes) {
    const double inf = std::numeric_limits<double>::infinity();
    for (const double x0 : {0.0, 500000.0}) {
        const double y0 = x0 == 0.0 ? 0.0 : 4500000.0;
        std::mt19937 random(7);
        struct Set {
            const char* name;
            std::vector<Box> boxes;
        };
        std::vector<Set> sets(4);
        sets[0].name = "a chain of 20,000 short segments round a circle";
        for (int i = 0; i < 20000; ++i) {
            const double a = 6.283185307179586 * i / 20000, b = 6.283185307179586 * (i + 1) / 20000;
            const double xa = x0 + 500 * std::cos(a), ya = y0 + 500 * std::sin(a);
            const double xb = x0 + 500 * std::cos(b), yb = y0 + 500 * std::sin(b);
            sets[0].boxes.push_back({std::min(xa, xb), std::min(ya, yb), std::max(xa, xb), std::max(ya, yb)});
        }
        sets[1].name = "boxes spread over an area";
        for (int i = 0; i < 5000; ++i)
            sets[1].boxes.push_back(Around(x0 + 1000 * Unit(random), y0 + 1000 * Unit(random), 5 * Unit(random),
                                           5 * Unit(random)));
        sets[2].name = "a few huge boxes among many small ones";
        for (int i = 0; i < 3000; ++i) sets[2].boxes.push_back(Around(x0 + Unit(random), y0 + Unit(random), 1e-3, 0));
        for (int i = 0; i < 20; ++i) sets[2].boxes.push_back(Around(x0 - 1e4 * Unit(random), y0 - 1e4, 2e4, 2e4 * Unit(random)));
        sets[3].name = "boxes without finite bounds among others";
        for (int i = 0; i < 500; ++i) sets[3].boxes.push_back(Around(x0 + 100 * Unit(random), y0 + 100 * Unit(random), 1, 1));
        sets[3].boxes.push_back({-inf, y0, inf, y0 + 1});
        sets[3].boxes.push_back({x0, std::nan(""), x0 + 1, y0});
        for (const Set& set : sets) {
            SCOPED_TRACE(std::string(set.name) + (x0 == 0.0 ? " at the origin" : " far out"));
            const double margin = GKT_BoxGrid::coordinate_margin_for(x0 + 1e4);
            GKT_BoxGrid grid;
            grid.build(set.boxes, margin);
            std::vector<std::uint32_t> hits;
            std::vector<Box> queries;
            for (std::size_t i = 0; i < set.boxes.size(); i += std::max<std::size_t>(1, set.boxes.size() / 100))
                queries.push_back(set.boxes[i]);
            for (int i = 0; i < 50; ++i)
                queries.push_back(Around(x0 - 600 + 1600 * Unit(random), y0 - 600 + 1600 * Unit(random),
                                         20 * Unit(random), 20 * Unit(random)));
            queries.push_back(Around(x0 - 2e4, y0 - 2e4, 4e4, 4e4));
            queries.push_back({-inf, -inf, inf, inf});
            int met = 0;
            for (const Box& q : queries) {
                grid.query(q, hits);
                // The scan grows both by the margin; the boxes are the unchanged ones.
                EXPECT_EQ(hits, Scan(set.boxes, q, margin)) << q.left << " " << q.bottom;
                met += hits.empty() ? 0 : 1;
            }
            EXPECT_GT(met, 10);
        }
    }
}

}  // namespace
