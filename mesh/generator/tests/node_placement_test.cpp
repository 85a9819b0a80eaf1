#include "mesh/generator/node_placement.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/core/geometry.h"
#include "framework/core/polygon.h"
#include "mesh/generator/mesh_random.h"
#include "mesh/generator/polygon_index.h"

namespace {

// Boundaries that own their points, and the nodes the boundary input would
// make of them (shared vertices once).
struct Model {
    std::vector<DPoint> external;
    std::vector<std::vector<DPoint>> excavations;
    std::vector<std::vector<DPoint>> internals;

    CPlacementBoundaries View() const {
        CPlacementBoundaries b;
        b.external = {external.data(), external.size()};
        for (const auto& e : excavations) b.excavations.push_back({e.data(), e.size()});
        for (const auto& i : internals) b.internals.push_back({i.data(), i.size()});
        return b;
    }
    std::vector<DPoint> Nodes() const {
        std::vector<DPoint> nodes;
        auto add = [&](const std::vector<DPoint>& points) {
            for (const DPoint& p : points) {
                const bool known = std::any_of(nodes.begin(), nodes.end(),
                                               [&](const DPoint& q) { return q.x == p.x && q.y == p.y; });
                if (!known) nodes.push_back(p);
            }
        };
        for (const auto& e : excavations) add(e);
        add(external);
        for (const auto& i : internals) add(i);
        return nodes;
    }
};

// Points every `spacing` along the closed or open path through the corners.
std::vector<DPoint> Path(const std::vector<DPoint>& corners, double spacing, bool closed) {
    std::vector<DPoint> points;
    const std::size_t legs = closed ? corners.size() : corners.size() - 1;
    for (std::size_t i = 0; i < legs; ++i) {
        const DPoint a = corners[i], b = corners[(i + 1) % corners.size()];
        const int n = std::max(1, int(std::ceil(Distance2D(a.x, a.y, b.x, b.y) / spacing)));
        for (int k = 0; k < n; ++k) points.push_back({a.x + (b.x - a.x) * k / n, a.y + (b.y - a.y) * k / n});
    }
    if (!closed) points.push_back(corners.back());
    return points;
}

std::vector<DPoint> Rectangle(double x0, double y0, double x1, double y1, double spacing) {
    return Path({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, spacing, true);
}

std::vector<DPoint> Circle(double cx, double cy, double r, int n) {
    std::vector<DPoint> points;
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * M_PI * i / n;
        points.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return points;
}

Model Tunnel(double dx, double dy, double spacing) {
    Model m;
    m.excavations.push_back(Circle(dx + 10.0, dy + 6.0, 2.0, int(std::ceil(4.0 * M_PI / spacing))));
    m.external = Rectangle(dx, dy, dx + 20.0, dy + 12.0, spacing);
    return m;
}

// A rectangle with a square excavation and a material line whose spacing
// varies, so that the grid refines unevenly.
Model Layered() {
    Model m;
    m.excavations.push_back(Path({{3, 3}, {5, 3}, {5, 5}, {3, 5}}, 0.25, true));
    m.external = Rectangle(0, 0, 16, 9, 1.0);
    m.internals.push_back(Path({{0, 6}, {7, 6.5}, {16, 6}}, 0.4, false));
    m.internals.push_back({{9, 1}, {9.3, 2}, {9.31, 2.0000001}, {12, 4}});
    return m;
}

// Counts whatever placement sends.
class Recorder : public CPlacementSink {
public:
    void AddNode(double x, double y) override { nodes.push_back({x, y}); }
    void Progress() override { ++progress; }
    void SetFraction(double f) override { fractions.push_back(f); }
    std::vector<DPoint> nodes;
    int progress = 0;
    std::vector<double> fractions;
};

// Graded placement as a plain reading of its rules: lists of cells per slot,
// every count, every balance search and the duplicate removal by scanning.
std::vector<DPoint> LiteralGraded(const Model& model) {
    const CPlacementBoundaries b = model.View();
    const std::vector<DPoint> nodes = model.Nodes();
    double shortest, longest;
    BoundarySegmentLengths(b, shortest, longest);
    const double h = 0.7 * longest;
    double x0 = nodes[0].x, y0 = nodes[0].y, x1 = x0, y1 = y0;
    for (const DPoint& p : nodes) {
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    int n = int(std::floor(std::max(x1 - x0, y1 - y0) / h)) + 1;
    if (n % 2) ++n;
    const double side = n * h, t = 1e-5 * h;
    struct Cell {
        double x0, y0, x1, y1;
        int level;
        Cell* next;
    };
    std::vector<std::unique_ptr<Cell>> owned;
    std::vector<Cell*> slots(std::size_t(n * n), nullptr);
    double y = y0 - (side - (y1 - y0)) / 2.0;
    for (int r = 0; r < n; ++r) {
        double x = x0 - (side - (x1 - x0)) / 2.0;
        for (int c = 0; c < n; ++c) {
            owned.push_back(std::make_unique<Cell>(Cell{x, y, x + h, y + h, 1, nullptr}));
            slots[std::size_t(r * n + c)] = owned.back().get();
            x += h;
        }
        y += h;
    }
    auto touches = [](const Cell& e, const Cell& p) {
        return ((e.x0 == p.x1 || e.x1 == p.x0) &&
                ((p.y0 <= e.y0 && e.y1 <= p.y1) || p.y0 == e.y1 || p.y1 == e.y0)) ||
               ((e.y0 == p.y1 || e.y1 == p.y0) && ((p.x0 <= e.x0 && e.x1 <= p.x1) || p.x0 == e.x1 || p.x1 == e.x0));
    };
    auto split = [&](int slot, Cell* first) {
        std::vector<std::pair<int, Cell*>> list{{slot, first}};
        const int dirs[8][2] = {{0, 1}, {1, 1}, {1, 0}, {1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {-1, -1}};
        for (std::size_t k = 0; k < list.size(); ++k) {
            const auto [s, e] = list[k];
            const int r = s / n, c = s % n;
            std::vector<int> visit{s};
            for (const auto& d : dirs) {
                if (r + d[0] >= 0 && r + d[0] < n && c + d[1] >= 0 && c + d[1] < n) visit.push_back((r + d[0]) * n + c + d[1]);
            }
            for (int v : visit) {
                for (Cell* p = slots[std::size_t(v)]; p; p = p->next) {
                    const bool listed = std::any_of(list.begin(), list.end(), [&](const auto& q) { return q.second == p; });
                    if (!listed && touches(*e, *p) && e->level - p->level >= 1) {
                        list.insert(list.begin() + std::ptrdiff_t(k) + 1, {v, p});
                    }
                }
            }
        }
        for (const auto& [s, c] : list) {
            const double mx = (c->x0 + c->x1) / 2, my = (c->y0 + c->y1) / 2;
            owned.push_back(std::make_unique<Cell>(Cell{mx, c->y0, c->x1, my, c->level + 1, c->next}));
            Cell* lr = owned.back().get();
            owned.push_back(std::make_unique<Cell>(Cell{mx, my, c->x1, c->y1, c->level + 1, lr}));
            Cell* ur = owned.back().get();
            owned.push_back(std::make_unique<Cell>(Cell{c->x0, my, mx, c->y1, c->level + 1, ur}));
            c->next = owned.back().get();
            c->x1 = mx, c->y1 = my, ++c->level;
        }
    };
    for (int s = 0; s < n * n; ++s) {
        for (Cell* c = slots[std::size_t(s)]; c;) {
            int count = 0;
            for (const DPoint& p : nodes) {
                if (p.x >= c->x0 - t && p.x <= c->x1 + t && p.y >= c->y0 - t && p.y <= c->y1 + t) ++count;
            }
            if (c->level >= 21) count = 0;
            if (count >= 2) {
                split(s, c);
            } else {
                c = c->next;
            }
        }
    }
    std::vector<DPoint> candidates;
    for (Cell* first : slots) {
        for (Cell* c = first; c; c = c->next) {
            for (const DPoint p : {DPoint{c->x0, c->y0}, DPoint{c->x0, c->y1}, DPoint{c->x1, c->y1}, DPoint{c->x1, c->y0}}) {
                if (!model.external.empty() &&
                    PointInPolygonRaw(p.x, p.y, model.external.size(), model.external.data(), kEdgeNoTest, 0.0)) {
                    candidates.push_back(p);
                }
            }
        }
    }
    std::vector<DPoint> unique;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        bool earlier = false;
        for (std::size_t j = 0; j < i && !earlier; ++j) {
            earlier = candidates[j].x == candidates[i].x && candidates[j].y == candidates[i].y;
        }
        if (!earlier) unique.push_back(candidates[i]);
    }
    std::vector<DPoint> added;
    for (const DPoint& p : unique) {
        if (!NearBoundaryScan(b, p.x, p.y)) added.push_back(p);
    }
    return added;
}

std::vector<DPoint> LiteralUniform(const Model& model, CMeshRandom& random) {
    const CPlacementBoundaries b = model.View();
    std::vector<DPoint> nodes = model.Nodes();
    const std::size_t boundary_nodes = nodes.size();
    double shortest, longest;
    const double s = BoundarySegmentLengths(b, shortest, longest);
    double x0 = nodes[0].x, y0 = nodes[0].y, x1 = x0, y1 = y0;
    for (const DPoint& p : nodes) {
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    const int columns = int((x1 - x0) / s) + 1, rows = int((y1 - y0) / s) + 1;
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < columns; ++j) {
            for (int k = 0; k < 5; ++k) {
                const double r1 = random.Uniform();
                const double r2 = random.Uniform();
                const double x = x0 + (j + r1) * s, y = y0 + (i + r2) * s;
                const int result = AcceptUniformScan(b, nodes.data(), nodes.size(), x, y, s);
                if (result == 0) continue;
                if (result == 1) nodes.push_back({x, y});
                break;
            }
        }
    }
    return {nodes.begin() + std::ptrdiff_t(boundary_nodes), nodes.end()};
}

void ExpectSamePoints(const std::vector<DPoint>& got, const std::vector<DPoint>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        ASSERT_EQ(got[i].x, want[i].x) << i;
        ASSERT_EQ(got[i].y, want[i].y) << i;
    }
}

// The nodes at (0.7, 1.2) and (0.8, 1.3) share the lower-right quarter of
// the second row's first cell of a 4 x 4 grid of unit cells from the origin.
CGradedGrid::Layout UnitGrid() { return {4, 1.0, 0.0, 0.0}; }

std::vector<CGradingCell> SlotCells(const CGradedGrid& grid, int slot) {
    std::vector<CGradingCell> cells;
    for (int c = grid.First(slot); c >= 0; c = grid.At(c).next) cells.push_back(grid.At(c));
    return cells;
}

}  // namespace

TEST(NodePlacement, GradedGridHasAnEvenCellCountCentredOnTheExtents) {
    // 10 x 4 extents, longest segment 1: floor(10 / 0.7) + 1 = 15 becomes 16.
    CGradedGrid::Layout layout;
    ASSERT_TRUE(CGradedGrid::LayoutFor(2.0, 5.0, 12.0, 9.0, 0.7 * 1.0, layout));
    EXPECT_EQ(layout.side, 16);
    EXPECT_DOUBLE_EQ(layout.cell, 0.7);
    EXPECT_NEAR(layout.origin_x, 2.0 - 0.6, 1e-12);
    EXPECT_NEAR(layout.origin_y, 5.0 - 3.6, 1e-12);
    // Every column; of the rows, those from 1.4 + 5 x 0.7 (three below the
    // nodes' lowest) to 1.4 + 14 x 0.7 (three above their highest).
    EXPECT_EQ(layout.first_column, 0);
    EXPECT_EQ(layout.columns, 16);
    EXPECT_EQ(layout.first_row, 2);
    EXPECT_EQ(layout.rows, 12);
    const CGradedGrid grid(layout);
    EXPECT_EQ(grid.SlotCount(), 16 * 12);
    // Row by row from the bottom; neighbours share their sides bit for bit.
    const CGradingCell& first = grid.At(grid.First(0));
    EXPECT_NEAR(first.y0, 5.0 - 3.6 + 1.4, 1e-12);
    const CGradingCell& last = grid.At(grid.First(16 * 12 - 1));
    EXPECT_NEAR(last.x1, 2.0 - 0.6 + 11.2, 1e-12);
    EXPECT_NEAR(last.y1, 5.0 - 3.6 + 9.8, 1e-12);
    EXPECT_EQ(grid.At(grid.First(16)).y0, grid.At(grid.First(0)).y1);
    EXPECT_EQ(grid.At(grid.First(1)).x0, grid.At(grid.First(0)).x1);
    // A grid too large to index is refused, not allocated.
    EXPECT_FALSE(CGradedGrid::LayoutFor(0.0, 0.0, 1e12, 1.0, 0.7, layout));
    EXPECT_EQ(layout.side, 0);
}

// A grid that cannot be held is refused before anything is allocated,
// with the model's size and spacing; nothing is placed.
TEST(NodePlacement, GridsTooLargeToHoldNameTheModelsSizeAndSpacing) {
    Model model;
    model.external = Rectangle(0, 0, 40000, 40000, 1.0);
    Recorder graded;
    EXPECT_EQ(PlaceGradedNodes(model.View(), model.external.data(), model.external.size(), graded),
              "The model is 40000 by 40000 with boundary segments up to 1 long: its graded mesh would need a grid "
              "of 57143 by 57143 cells, more than can be held.");
    EXPECT_TRUE(graded.nodes.empty());
    CMeshRandom random;
    Recorder uniform;
    EXPECT_EQ(PlaceUniformNodes(model.View(), model.external.data(), model.external.size(), random, uniform),
              "The model is 40000 by 40000 with boundary segments 1 long on average: its uniform mesh would need "
              "1.60008e+09 grid points, more than can be held.");
    EXPECT_TRUE(uniform.nodes.empty());
}

TEST(NodePlacement, RefinementStopsAtLevel21ForNodesCloserThanTheTolerance) {
    // 1e-7 apart, below 1e-5 of the unit cell: no split can part them.
    const std::vector<DPoint> nodes{{1.3, 1.3}, {1.3 + 1e-7, 1.3}};
    CGradedGrid grid(UnitGrid());
    grid.Refine(nodes.data(), nodes.size(), 1e-5, nullptr);
    EXPECT_EQ(grid.DeepestLevelReached(), CGradedGrid::kDeepestLevel);
    for (std::size_t c = 0; c < grid.CellCount(); ++c) EXPECT_LE(grid.At(int(c)).level, 21);
}

TEST(NodePlacement, SplitAlsoSplitsCoarserTouchingCellsIncludingTheLowerRight) {
    const std::vector<DPoint> nodes{{0.7, 1.2}, {0.8, 1.3}};
    CGradedGrid grid(UnitGrid());
    grid.Refine(nodes.data(), nodes.size(), 1e-5, nullptr);
    // Slot 4 (row 1, column 0): the base cell, its lower-right quarter and
    // that quarter's quarters, in list order.
    const std::vector<CGradingCell> own = SlotCells(grid, 4);
    ASSERT_EQ(own.size(), 7u);
    const double want[7][4] = {{0, 1, 0.5, 1.5},   {0, 1.5, 0.5, 2},     {0.5, 1.5, 1, 2},     {0.5, 1, 0.75, 1.25},
                               {0.5, 1.25, 0.75, 1.5}, {0.75, 1.25, 1, 1.5}, {0.75, 1, 1, 1.25}};
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(own[std::size_t(i)].x0, want[i][0]);
        EXPECT_EQ(own[std::size_t(i)].y0, want[i][1]);
        EXPECT_EQ(own[std::size_t(i)].x1, want[i][2]);
        EXPECT_EQ(own[std::size_t(i)].y1, want[i][3]);
    }
    struct Case { const char* name; int slot; std::size_t cells; };
    const Case cases[] = {
        {"below", 0, 4}, {"lower right, touching at a corner", 1, 4}, {"right", 5, 4},
        {"above: touches only level-2 cells", 8, 1}, {"two columns away", 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SlotCells(grid, c.slot).size(), c.cells);
    }
}

TEST(NodePlacement, CellsWithOneNodeOrNoneStayWhole) {
    const std::vector<DPoint> nodes{{0.5, 0.5}, {2.5, 2.5}, {3.5, 0.5}};
    CGradedGrid grid(UnitGrid());
    grid.Refine(nodes.data(), nodes.size(), 1e-5, nullptr);
    EXPECT_EQ(grid.CellCount(), 16u);
}

TEST(NodePlacement, WithoutExternalBoundaryGradedAddsNoneAndUniformEveryClearPoint) {
    Model model;
    model.excavations.push_back(Rectangle(0, 0, 4, 3, 0.5));
    const std::vector<DPoint> nodes = model.Nodes();
    Recorder graded;
    PlaceGradedNodes(model.View(), nodes.data(), nodes.size(), graded);
    EXPECT_TRUE(graded.nodes.empty());

    CMeshRandom random, literal_random;
    random.Seed(CMeshRandom::kMeshSeed);
    literal_random.Seed(CMeshRandom::kMeshSeed);
    Recorder uniform;
    PlaceUniformNodes(model.View(), nodes.data(), nodes.size(), random, uniform);
    ExpectSamePoints(uniform.nodes, LiteralUniform(model, literal_random));
    // Inside and outside the excavation alike, half a spacing from every node.
    const bool outside = std::any_of(uniform.nodes.begin(), uniform.nodes.end(),
                                     [](const DPoint& p) { return p.x > 4.0 || p.y > 3.0; });
    EXPECT_TRUE(outside);
    for (std::size_t i = 0; i < uniform.nodes.size(); ++i) {
        for (const DPoint& q : nodes) EXPECT_GE(Distance2D(uniform.nodes[i].x, uniform.nodes[i].y, q.x, q.y), 0.25);
    }
}

TEST(NodePlacement, GridPointWithFiveRejectedTriesConsumesTenDraws) {
    // A unit square (spacing 1, a 2 x 2 grid) crowded by internal nodes, so
    // that every candidate is outside or within half a spacing of a node.
    Model model;
    model.external = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    model.internals.push_back(Path({{0.25, 0.25}, {0.75, 0.25}, {0.75, 0.75}, {0.25, 0.75}}, 0.25, true));
    const std::vector<DPoint> nodes = model.Nodes();
    CMeshRandom random, expected;
    random.Seed(CMeshRandom::kMeshSeed);
    expected.Seed(CMeshRandom::kMeshSeed);
    Recorder sink;
    PlaceUniformNodes(model.View(), nodes.data(), nodes.size(), random, sink);
    EXPECT_TRUE(sink.nodes.empty());
    for (int i = 0; i < 4 * 10; ++i) expected.Uniform();
    EXPECT_EQ(random.GetState(), expected.GetState());
}

TEST(NodePlacement, SegmentLengthsSkipClosingSegmentsAndInternalLines) {
    struct Case { const char* name; Model model; double shortest, longest, mean; };
    Model with_lines;
    with_lines.external = {{0, 0}, {4, 0}, {4, 2}, {0, 2}};  // closing segment 2 not counted
    with_lines.excavations.push_back({{1, 1}, {2, 1}, {2, 1.5}});
    with_lines.internals.push_back({{0, 0}, {40, 0}});
    const Case cases[] = {
        {"external and excavation", with_lines, 0.5, 4.0, (4.0 + 2.0 + 4.0 + 1.0 + 0.5) / 5.0},
        {"none", Model{}, std::sqrt(1.7976931348623157e308), 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double shortest, longest;
        EXPECT_DOUBLE_EQ(BoundarySegmentLengths(c.model.View(), shortest, longest), c.mean);
        EXPECT_DOUBLE_EQ(shortest, c.shortest);
        EXPECT_DOUBLE_EQ(longest, c.longest);
    }
}

TEST(NodePlacement, NearBoundaryUsesTheFactorOfEachKind) {
    Model model;
    model.external = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};  // segments 10: too near below 2.5
    model.excavations.push_back({{4, 4}, {6, 4}, {6, 6}, {4, 6}});  // 2: below 1.02
    model.internals.push_back({{2.6, 7.4}, {4.6, 7.4}});  // open, 2: below 1.02
    struct Case { const char* name; double x, y; bool near; };
    const Case cases[] = {
        {"external side", 5, 2.49, true},          {"beyond the external reach", 5, 2.51, false},
        {"closing segment", 2.4, 5, true},         {"excavation", 5, 3.0, true},
        {"beyond the excavation reach", 5, 2.97, false}, {"internal line", 3, 6.6, true},
        {"past the internal line's end", 5.7, 7.4, false},
    };
    const CSegmentProximityIndex index(model.View());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NearBoundaryScan(model.View(), c.x, c.y), c.near);
        EXPECT_EQ(index.IsNear(c.x, c.y), c.near);
    }
}

TEST(NodePlacement, IndexesAnswerAsTheirScans) {
    struct Case { const char* name; Model model; };
    Model star;
    for (int i = 0; i < 40; ++i) {
        const double r = i % 2 ? 3.0 : 7.0, a = 2 * M_PI * i / 40;
        star.external.push_back({r * std::cos(a), std::round(r * std::sin(a) * 4) / 4});  // shared heights
    }
    star.internals.push_back({{-1, -1}, {1, 1}, {1, 1.0000001}, {20, 20}});
    const Case cases[] = {{"tunnel", Tunnel(0, 0, 0.5)}, {"tunnel far out", Tunnel(1e6, 2e6, 0.5)},
                          {"layered", Layered()}, {"star with horizontal runs", star}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CPlacementBoundaries b = c.model.View();
        const CPolygonCrossingIndex inside(c.model.external);
        const CSegmentProximityIndex near(b);
        std::vector<DPoint> probes = c.model.Nodes();
        std::mt19937 random(5);
        const DPoint o = c.model.external[0];
        for (const DPoint& p : c.model.external) probes.push_back({p.x - 0.5, p.y});  // at vertex heights
        for (int i = 0; i < 4000; ++i) {
            probes.push_back({o.x - 8 + 36.0 * (random() / 4294967296.0), o.y - 8 + 28.0 * (random() / 4294967296.0)});
        }
        std::vector<DPoint> nodes = c.model.Nodes();
        CPointGrid grid(o.x - 8, o.y - 8, o.x + 28, o.y + 20, 0.25, nodes.size());
        for (const DPoint& p : nodes) grid.Add(p.x, p.y);
        int inside_count = 0, near_count = 0, clear_count = 0;
        for (const DPoint& p : probes) {
            const bool in = PointInPolygonRaw(p.x, p.y, b.external.count, b.external.points, kEdgeNoTest, 0.0);
            ASSERT_EQ(inside.Contains(p.x, p.y), in) << p.x << " " << p.y;
            ASSERT_EQ(near.IsNear(p.x, p.y), NearBoundaryScan(b, p.x, p.y)) << p.x << " " << p.y;
            const bool clear = AcceptUniformScan(CPlacementBoundaries{}, nodes.data(), nodes.size(), p.x, p.y, 1.0) == 1;
            ASSERT_EQ(!grid.AnyCloserThan(p.x, p.y, 0.5), clear) << p.x << " " << p.y;
            inside_count += in, near_count += NearBoundaryScan(b, p.x, p.y), clear_count += clear;
        }
        // The probes met both answers of every test.
        EXPECT_GT(inside_count, 0);
        EXPECT_LT(inside_count, int(probes.size()));
        EXPECT_GT(near_count, 0);
        EXPECT_GT(clear_count, 0);
    }
}

TEST(NodePlacement, BoxCountsAnswerAsTheScan) {
    std::mt19937 random(3);
    auto unit = [&] { return random() / 4294967296.0; };
    struct Case { const char* name; std::vector<DPoint> points; };
    std::vector<DPoint> scattered, on_a_line, repeated;
    for (int i = 0; i < 3000; ++i) scattered.push_back({1e5 + 40 * unit(), 4e6 + 25 * unit()});
    for (int i = 0; i < 500; ++i) on_a_line.push_back({std::round(unit() * 64) / 8, 2.0});
    for (int i = 0; i < 200; ++i) repeated.push_back({double(i % 3), double(i % 2)});
    const Case cases[] = {{"scattered far out", scattered}, {"on one line, many shared", on_a_line},
                          {"few places, each many times", repeated}, {"none", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CPointBoxIndex index(c.points.data(), c.points.size());
        double x0 = 0, y0 = 0, x1 = 1, y1 = 1;
        if (!c.points.empty()) {
            x0 = x1 = c.points[0].x, y0 = y1 = c.points[0].y;
            for (const DPoint& p : c.points) {
                x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
            }
        }
        int reached[3] = {0, 0, 0};
        for (int i = 0; i < 3000; ++i) {
            // Boxes of every size, some with sides exactly on points.
            const double w = (x1 - x0 + 1) * std::pow(unit(), 3), h = (y1 - y0 + 1) * std::pow(unit(), 3);
            double bx = x0 - 0.5 + (x1 - x0 + 1) * unit(), by = y0 - 0.5 + (y1 - y0 + 1) * unit();
            if (i % 4 == 0 && !c.points.empty()) {
                const DPoint& p = c.points[random() % c.points.size()];
                bx = p.x, by = p.y;
            }
            int inside = 0;
            for (const DPoint& p : c.points) inside += p.x >= bx && p.x <= bx + w && p.y >= by && p.y <= by + h;
            for (const int wanted : {1, 2, 5}) {
                ASSERT_EQ(index.CountReaches(bx, by, bx + w, by + h, wanted), inside >= wanted)
                    << bx << " " << by << " " << w << " " << h << " " << wanted;
            }
            reached[std::min(inside, 2)]++;
        }
        if (!c.points.empty()) {
            EXPECT_GT(reached[0], 0);
            EXPECT_GT(reached[2], 0);
        }
    }
}

TEST(NodePlacement, IndexedPlacementGivesTheNodesOfTheLiteralRules) {
    Model close;
    close.external = Rectangle(0, 0, 8, 6, 1.0);
    close.internals.push_back({{2, 2}, {2.000001, 2}, {5, 4}});  // refines to the deepest level
    // Many vertices on a circle in a box of long sides: the base cells are
    // far larger than the circle's segments and hold many levels each.
    Model fine;
    fine.excavations.push_back(Circle(0.3, -0.2, 10.0, 400));
    fine.external = Rectangle(-30, -30, 30, 30, 20.0);
    struct Case { const char* name; Model model; };
    const Case cases[] = {{"tunnel", Tunnel(0, 0, 0.6)}, {"tunnel far out", Tunnel(1e6, -3e6, 0.6)},
                          {"layered", Layered()}, {"close nodes", close}, {"fine circle in a coarse box", fine}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<DPoint> nodes = c.model.Nodes();
        Recorder graded;
        PlaceGradedNodes(c.model.View(), nodes.data(), nodes.size(), graded);
        EXPECT_GT(graded.nodes.size(), 10u);
        ExpectSamePoints(graded.nodes, LiteralGraded(c.model));

        CMeshRandom random, literal_random;
        random.Seed(CMeshRandom::kMeshSeed);
        literal_random.Seed(CMeshRandom::kMeshSeed);
        Recorder uniform;
        PlaceUniformNodes(c.model.View(), nodes.data(), nodes.size(), random, uniform);
        EXPECT_GT(uniform.nodes.size(), 10u);
        ExpectSamePoints(uniform.nodes, LiteralUniform(c.model, literal_random));
        EXPECT_EQ(random.GetState(), literal_random.GetState());
    }
}

TEST(NodePlacement, GradedProgressRisesToNineTenths) {
    const Model model = Tunnel(0, 0, 0.6);
    const std::vector<DPoint> nodes = model.Nodes();
    Recorder sink;
    PlaceGradedNodes(model.View(), nodes.data(), nodes.size(), sink);
    ASSERT_GE(sink.fractions.size(), 4u);
    EXPECT_TRUE(std::is_sorted(sink.fractions.begin(), sink.fractions.end()));
    EXPECT_EQ(sink.fractions.front(), 0.0);
    EXPECT_EQ(sink.fractions.back(), 0.9);
    EXPECT_GT(sink.progress, 10);
}
