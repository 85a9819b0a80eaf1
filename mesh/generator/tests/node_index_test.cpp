#include "mesh/generator/node_index.h"

#include <vector>

#include <gtest/gtest.h>

#include "framework/core/geometry.h"
#include "mesh/generator/mesh_records.h"

namespace {

// The rule the index answers for: the first node from first on that coincides.
int FirstCoinciding(const std::vector<CMeshNode>& nodes, double x, double y, int first, double tol) {
    for (int i = std::max(first, 0); i < int(nodes.size()); ++i) {
        if (CoordsCoincide(nodes[std::size_t(i)].x(), nodes[std::size_t(i)].y(), x, y, tol)) return i;
    }
    return -1;
}

// Nodes appended in sweeps that leave the box of the nodes indexed so far,
// as a boundary read point by point does, with repeats and far corner nodes:
// every query answers as the scan does, whatever the order of growth.
TEST(MeshNodeIndex, AnswersAsTheScanWhileNodesSweepAwayFromTheBox) {
    for (const DPoint origin : {DPoint{0.0, 0.0}, DPoint{500000.0, 4500000.0}}) {
        SCOPED_TRACE(origin.x);
        std::vector<CMeshNode> nodes;
        CMeshNodeIndex index;
        for (const double c : {-1.0e7, 1.0e7}) {
            nodes.emplace_back(origin.x + c, origin.y + c, false, false);
            index.OnAppend(nodes);
        }
        auto append = [&](double x, double y) {
            nodes.emplace_back(x, y, true, false);
            index.OnAppend(nodes);
        };
        const int n = 600;
        append(origin.x, origin.y);
        index.Find(nodes, origin.x, origin.y, 0, -1.0);  // builds the grid on few nodes
        for (int i = 1; i < n; ++i) append(origin.x - i, origin.y + 20.0 + 0.25 * (i % 2));
        for (int i = 0; i < n; ++i) append(origin.x + i, origin.y + 0.25 * (i % 2));
        for (int i = 0; i < n; i += 7) append(origin.x + i, origin.y + 0.25 * (i % 2));
        for (int i = 0; i < int(nodes.size()); i += 5) {
            const double x = nodes[std::size_t(i)].x(), y = nodes[std::size_t(i)].y();
            for (const int first : {0, 2, i, i + 1}) {
                for (const double tol : {-1.0, 1e-6, 0.3, 3.0}) {
                    ASSERT_EQ(index.Find(nodes, x, y, first, tol), FirstCoinciding(nodes, x, y, first, tol))
                        << "node " << i << " first " << first << " tol " << tol;
                }
            }
            ASSERT_EQ(index.Find(nodes, x + 0.5, y - 40.0, 0, 0.1), -1);
        }
    }
}

}  // namespace
