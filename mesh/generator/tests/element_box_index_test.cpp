#include "mesh/generator/element_box_index.h"

#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Box = CElementBoxIndex::Box;

bool Overlap(const Box& a, const Box& b) {
    return !(a.max_x < b.min_x || a.min_x > b.max_x || a.max_y < b.min_y || a.min_y > b.max_y);
}

// Boxes of every size from points to a tenth of the extent, around the origin.
std::vector<Box> RandomBoxes(std::mt19937& random, int count, double origin_x, double origin_y) {
    std::uniform_real_distribution<double> place(0.0, 100.0), size(0.0, 10.0);
    std::vector<Box> boxes;
    for (int i = 0; i < count; ++i) {
        const double x = origin_x + place(random), y = origin_y + place(random);
        const double w = i % 7 == 0 ? 0.0 : size(random), h = i % 11 == 0 ? 0.0 : size(random) * 0.3;
        boxes.push_back({x, y, x + w, y + h});
    }
    return boxes;
}

TEST(ElementBoxIndex, AnswersEveryOverlappingBoxOnceInItemOrder) {
    struct Case {
        const char* name;
        double origin_x, origin_y;
        int count;
    };
    const Case cases[] = {
        {"at the origin", -50.0, -50.0, 2000},
        {"far from the origin", 4.2e5, 6.1e6, 2000},
        {"a single box", 3.0, 4.0, 1},
    };
    std::mt19937 random(5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Box> boxes = RandomBoxes(random, c.count, c.origin_x, c.origin_y);
        CElementBoxIndex index;
        index.Build(boxes);
        ASSERT_EQ(index.Size(), boxes.size());
        std::uniform_real_distribution<double> place(-10.0, 110.0), size(0.0, 30.0);
        std::vector<int> found;
        for (int q = 0; q < 300; ++q) {
            const double x = c.origin_x + place(random), y = c.origin_y + place(random);
            const Box query{x, y, x + size(random), y + (q % 5 == 0 ? 0.0 : size(random))};
            index.Query(query.min_x, query.min_y, query.max_x, query.max_y, found);
            ASSERT_TRUE(std::is_sorted(found.begin(), found.end()));
            ASSERT_EQ(std::adjacent_find(found.begin(), found.end()), found.end());
            std::size_t at = 0;
            for (int i = 0; i < int(boxes.size()); ++i) {
                if (!Overlap(boxes[std::size_t(i)], query)) continue;
                while (at < found.size() && found[at] < i) ++at;
                ASSERT_TRUE(at < found.size() && found[at] == i) << "box " << i << " of query " << q;
            }
        }
    }
}

TEST(ElementBoxIndex, FlatExtentsAndOneHugeBoxStayUsable) {
    // Boxes on one horizontal line and a box over all of them.
    std::vector<Box> boxes;
    for (int i = 0; i < 500; ++i) boxes.push_back({double(i), 7.0, double(i) + 1.0, 7.0});
    boxes.push_back({-1.0, 7.0, 600.0, 7.0});
    CElementBoxIndex index;
    index.Build(boxes);
    std::vector<int> found;
    index.Query(10.5, 6.0, 10.6, 8.0, found);
    EXPECT_EQ(found, (std::vector<int>{10, 500}));
    EXPECT_DOUBLE_EQ(index.LargestMagnitude(), 600.0);

    index.Clear();
    EXPECT_TRUE(index.IsEmpty());
    index.Query(0, 0, 1, 1, found);
    EXPECT_TRUE(found.empty());
}

}  // namespace
