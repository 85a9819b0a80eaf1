#include "model/objects/groundwater/ponded_water.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "framework/cad/drawing/entity_manager.h"
#include "framework/core/units.h"
#include "framework/entities/view_mapper.h"
#include "mesh/generator/mesh.h"
#include "model/objects/boundaries/boundary_sets.h"
#include "model/objects/settings/display_options.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/project_settings.h"
#include "model/objects/settings/tests/settings_hook.h"
#include "model/objects/tools/tests/tool_canvas.h"
#include "plat/gdi.h"
#include "plat/image.h"
#include "platform/testing/image_probe.h"

namespace {

using Polygon = CEnt_PondedWater::Polygon;

CGroundwaterBC Head(double h) { return {kGroundwaterTotalHead, h, 0, 0}; }

// Two 5 x 5 squares side by side under the ground at y = 10, each cut from
// its lower left to its upper right corner: top nodes t[0..2] at x 5, 10, 15.
struct Row {
    QXMesh mesh;
    int t[3], b[3];
    Row() {
        for (int i = 0; i < 3; ++i) b[i] = mesh.AddNode(5 + 5 * i, 5, true, false);
        for (int i = 0; i < 3; ++i) t[i] = mesh.AddNode(5 + 5 * i, 10, true, false);
        for (int i = 0; i < 2; ++i) {
            mesh.AddTriangle3(b[i], b[i + 1], t[i + 1], 1, false);
            mesh.AddTriangle3(b[i], t[i + 1], t[i], 1, false);
        }
    }
    void SetHead(int node, double h, int from_stage = 0) {
        mesh.GetNode(node)->EditGroundwater().Set(from_stage, true, Head(h));
    }
};

// A square of 5 split into two triangles whose top right corner is a copy
// in the second (as a joint makes), with a head of 6 at the top corners:
// the copy stands for its master.
struct SplitSquare {
    QXMesh mesh;
    SplitSquare() {
        const int a = mesh.AddNode(0, 0, true, false), b = mesh.AddNode(5, 0, true, false);
        const int c = mesh.AddNode(5, 5, true, false), d = mesh.AddNode(0, 5, true, false);
        const int copy = mesh.AddNode(5, 5, true, false);
        mesh.AddTriangle3(a, b, c, 1, false);
        mesh.AddTriangle3(a, copy, d, 1, false);
        mesh.GetNode(copy)->duplicate = 1;
        mesh.GetNode(copy)->master = c;
        mesh.GetNode(c)->EditGroundwater().SetAll(Head(6));
        mesh.GetNode(d)->EditGroundwater().SetAll(Head(6));
    }
};

// A polygon of the water level (its first two points) over the ground edge
// beneath it (the last two, in reverse), as "x,y x,y ..." for messages.
std::string Text(const Polygon& p) {
    std::string s;
    for (const DPoint& q : p) s += std::to_string(q.x) + "," + std::to_string(q.y) + " ";
    return s;
}

testing::AssertionResult IsQuadrilateralOver(const Polygon& p, double ground) {
    const bool ok = p.size() == 4 && p[0].x == p[3].x && p[1].x == p[2].x && p[2].y == ground && p[3].y == ground &&
                    p[0].y >= ground && p[1].y >= ground && p[0].x != p[1].x;
    return ok ? testing::AssertionSuccess() : testing::AssertionFailure() << Text(p);
}

TEST(PondedWater, EachOutlineEdgeWithBothNodesPondedGivesOneQuadrilateral) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, double>> heads;  // top node, head
        bool finite_element;
        std::size_t polygons;
    };
    const Case cases[] = {
        {"no heads", {}, true, 0},
        {"another groundwater method", {{0, 12}, {1, 12}, {2, 12}}, false, 0},
        {"one ponded node", {{1, 12}}, true, 0},
        {"two adjacent ponded edges", {{0, 12}, {1, 11}, {2, 12}}, true, 2},
        {"one end below the ground", {{0, 12}, {1, 12}, {2, 9.5}}, true, 1},
        {"heads exactly at the ground", {{0, 10}, {1, 10}}, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Row row;
        for (const auto& [node, h] : c.heads) row.SetHead(row.t[node], h);
        CEnt_PondedWater water;
        EXPECT_EQ(water.RebuildStage(&row.mesh, 0, c.finite_element), c.polygons > 0);
        const CEnt_PondedWater::PolygonList& polygons = water.GetStage(0);
        ASSERT_EQ(polygons.size(), c.polygons);
        for (const Polygon& p : polygons) EXPECT_TRUE(IsQuadrilateralOver(p, 10));
        if (c.polygons == 2) {
            // The two share the upright side at x 10, from the ground to 11.
            std::vector<double> xs;
            for (const Polygon& p : polygons) {
                for (const DPoint& q : p) {
                    if (q.x == 10) xs.push_back(q.y);
                }
            }
            std::sort(xs.begin(), xs.end());
            EXPECT_EQ(xs, (std::vector<double>{10, 10, 11, 11}));
        }
    }
}

TEST(PondedWater, StagesAreRebuiltFromTheConditionsInForceAndCopiesReadTheirMaster) {
    Row row;
    // Ponded from stage 2; stage 1 has heads below the ground.
    for (const int node : row.t) {
        row.SetHead(node, 9, 1);
        row.SetHead(node, 13, 2);
    }
    CEnt_PondedWater water;
    water.RebuildAllStages(&row.mesh, 4, true);
    EXPECT_TRUE(water.GetStage(0).empty());
    EXPECT_TRUE(water.GetStage(1).empty());
    EXPECT_EQ(water.GetStage(2).size(), 2u);
    EXPECT_EQ(water.GetStage(3).size(), 2u);
    // Past the model's stages and outside 0..304: nothing.
    EXPECT_TRUE(water.GetStage(4).empty());
    EXPECT_TRUE(water.GetStage(-1).empty());
    EXPECT_TRUE(water.GetStage(kStageCount).empty());
    EXPECT_FALSE(water.RebuildStage(&row.mesh, kStageCount, true));
    EXPECT_FALSE(water.RebuildStage(&row.mesh, -1, true));
    // Without a mesh a stage is emptied.
    EXPECT_FALSE(water.RebuildStage(nullptr, 3, true));
    EXPECT_TRUE(water.GetStage(3).empty());
    // Excavated at stage 2, the left square's outline moves: its own top edge
    // is gone, the right square's left side is new but not ponded below.
    for (CMeshElement* e = row.mesh.GetFirstElement();;) {
        if (std::find(std::begin(e->corners), std::end(e->corners), row.b[0]) != std::end(e->corners))
            e->materials.SetFrom(2, 0);
        e = e->next;
        if (e == row.mesh.GetFirstElement()) break;
    }
    EXPECT_TRUE(water.RebuildStage(&row.mesh, 2, true));
    ASSERT_EQ(water.GetStage(2).size(), 1u);
    EXPECT_EQ(std::min(water.GetStage(2)[0][0].x, water.GetStage(2)[0][1].x), 10.0);

    // A copy of a node, as a joint makes, stands for its master.
    SplitSquare square;
    QXMesh& split = square.mesh;
    CEnt_PondedWater over;
    ASSERT_TRUE(over.RebuildStage(&split, 0, true));
    ASSERT_EQ(over.GetStage(0).size(), 1u);
    EXPECT_TRUE(IsQuadrilateralOver(over.GetStage(0)[0], 5));
}

// The document's rebuild of the model's stages from one walk gives each
// stage what its own rebuild gives it, and leaves the stages past them.
TEST(PondedWater, TheStagesFromOneWalkAreEachStagesOwn) {
    Row row;
    for (const int node : row.t) {
        row.SetHead(node, 9, 1);
        row.SetHead(node, 13, 2);
        row.SetHead(node, 15, 4);
    }
    for (CMeshElement* e = row.mesh.GetFirstElement();;) {
        if (std::find(std::begin(e->corners), std::end(e->corners), row.b[0]) != std::end(e->corners))
            e->materials.SetFrom(3, 0);
        e = e->next;
        if (e == row.mesh.GetFirstElement()) break;
    }
    CEnt_PondedWater together, alone;
    alone.RebuildStage(&row.mesh, 6, true);
    together.RebuildAllStages(&row.mesh, 7, true);
    together.RebuildStages(&row.mesh, 5, true);
    int ponded = 0;
    for (int s = 0; s < 7; ++s) {
        alone.RebuildStage(&row.mesh, s, true);
        const CEnt_PondedWater::PolygonList& a = together.GetStage(s);
        const CEnt_PondedWater::PolygonList& b = alone.GetStage(s);
        ASSERT_EQ(a.size(), b.size()) << s;
        for (std::size_t k = 0; k < a.size(); ++k) EXPECT_EQ(Text(a[k]), Text(b[k])) << s;
        ponded += together.GetStage(s).empty() ? 0 : 1;
    }
    EXPECT_GE(ponded, 4);
    // With midside nodes, and with a copy standing for its master.
    Row quadratic;
    ASSERT_TRUE(quadratic.mesh.GenerateMidsideNodes(nullptr));
    for (int i = kFirstMeshNode; i < quadratic.mesh.GetNodeCount(); ++i)
        if (quadratic.mesh.GetNode(i)->y() == 10.0 && i % 3 != 0) quadratic.SetHead(i, 12, 1);
    SplitSquare square;
    QXMesh& split = square.mesh;
    for (QXMesh* mesh : {&quadratic.mesh, &split}) {
        CEnt_PondedWater one, each;
        one.RebuildStages(mesh, 3, true);
        int found = 0;
        for (int s = 0; s < 3; ++s) {
            each.RebuildStage(mesh, s, true);
            ASSERT_EQ(one.GetStage(s).size(), each.GetStage(s).size()) << s;
            for (std::size_t k = 0; k < one.GetStage(s).size(); ++k)
                EXPECT_EQ(Text(one.GetStage(s)[k]), Text(each.GetStage(s)[k])) << s;
            found += int(one.GetStage(s).size());
        }
        EXPECT_GT(found, 0);
    }
    // Without a total head over the ground anywhere, nothing at all.
    Row dry;
    CEnt_PondedWater none;
    none.RebuildStages(&dry.mesh, 3, true);
    for (int s = 0; s < 3; ++s) EXPECT_TRUE(none.GetStage(s).empty());
}

// The overlay drawn through a mapper whose hooks hold the view's options and
// the project settings (3 stages), on the tool canvas (world 0..20).
class PondedWaterTest : public ::testing::Test {
protected:
    PondedWaterTest() {
        hook.settings.analysis().SetNumStages(3);
        for (const int node : row.t) row.SetHead(node, 13, 2);
        water.RebuildAllStages(&row.mesh, 3, true);
    }
    int Drawn(int stage, plat::Colour colour) {
        tool_test::Canvas canvas;
        canvas.mapper.set_hook(&options, 0, true);
        canvas.mapper.set_hook(&hook, 1, true);
        options.current_stage = stage;
        water.draw(canvas.dc, &canvas.mapper);
        return canvas.count(colour, canvas.image.bounds());
    }

    Row row;
    CEnt_PondedWater water;
    CModelDisplayOptions options;
    settings_test::SettingsHook hook;
};

TEST_F(PondedWaterTest, DrawsTheViewsStageUpToTheLastInADiagonalCrossHatch) {
    const plat::Colour blue = plat::rgb(0, 0, 255), red = plat::rgb(255, 0, 0);
    EXPECT_EQ(Drawn(1, blue), 0);
    const int hatched = Drawn(2, blue);
    // A hatch, not a fill, of the 10 x 3 water: 100 x 30 pixels.
    EXPECT_GT(hatched, 300);
    EXPECT_LT(hatched, 2000);
    EXPECT_EQ(Drawn(50, blue), hatched);
    // "Ponded Water" chooses which switch decides.
    options.ponded_water_shown_when_on = false;
    EXPECT_EQ(Drawn(2, blue), 0);
    options.ponded_water = false;
    options.ponded_water_shown_when_off = true;
    EXPECT_EQ(Drawn(2, blue), hatched);
    water.set_state_flag(kStateSelected);
    EXPECT_EQ(Drawn(2, red), hatched);
    EXPECT_EQ(Drawn(2, blue), 0);
    EXPECT_EQ(water.get_type_code(), kTypePondedWater);
    EXPECT_EQ(water.get_draw_order(), 2002);

    // The document's overlay is the one of filter slot 5.
    GKT_EntityManager manager;
    SetUpModelFilterSlots(manager);
    EXPECT_EQ(CEnt_PondedWater::Find(manager), nullptr);
    auto* owned = new CEnt_PondedWater;
    manager.add_entity(owned, false);
    EXPECT_EQ(CEnt_PondedWater::Find(manager), owned);
}

TEST(PondedWater, OverlayOfAFloodedPitIsDrawnUnderTheMesh) {
    // A pit 4 deep in a 20 x 10 ground block, its floor and banks flooded to
    // a level of 9: heads on every outline node of the pit's surface.
    const std::vector<DPoint> corners = {{0, 0}, {20, 0}, {20, 10}, {14, 10}, {12, 6}, {8, 6}, {6, 10}, {0, 10}};
    std::vector<DPoint> outline;
    for (std::size_t k = 0; k < corners.size(); ++k) {
        const DPoint a = corners[k], b = corners[(k + 1) % corners.size()];
        const int n = std::max(1, int(std::lround(std::hypot(b.x - a.x, b.y - a.y))));
        for (int i = 0; i < n; ++i) outline.push_back({a.x + (b.x - a.x) * i / n, a.y + (b.y - a.y) * i / n});
    }
    QXMesh mesh;
    mesh.SetExternalBoundaryPoints(outline, false);
    ASSERT_TRUE(mesh.GenerateMesh(kMeshTypeGraded, 0, 1.0, false)) << mesh.GetErrorText();
    const CGroundwaterBC level{kGroundwaterTotalHead, 9, 0, 0};
    for (std::size_t k = 3; k < 6; ++k) {
        CGroundwaterBCCommand command;
        command.x1 = corners[k].x, command.y1 = corners[k].y;
        command.x2 = corners[k + 1].x, command.y2 = corners[k + 1].y;
        command.condition = &level;
        ASSERT_TRUE(mesh.ApplyGroundwaterBCAlongPath(command));
    }
    CEnt_PondedWater water;
    water.RebuildAllStages(&mesh, 1, true);
    // The floor's four edges and three on each bank, the highest from the
    // node right at the level.
    EXPECT_EQ(water.GetStage(0).size(), 10u);

    tool_test::Canvas canvas;
    CModelDisplayOptions options;
    settings_test::SettingsHook hook;
    canvas.mapper.set_hook(&options, 0, true);
    canvas.mapper.set_hook(&hook, 1, true);
    water.draw(canvas.dc, &canvas.mapper);
    canvas.dc.SelectObject(plat::Pen{plat::PS_SOLID, 1, plat::rgb(150, 150, 150)});
    const CMeshElement* first = mesh.GetFirstElement();
    for (const CMeshElement* e = first;;) {
        if (!e->outside) {
            for (int i = 0; i < 3; ++i) {
                const CMeshNode* p = mesh.GetNode(e->corners[std::size_t(i)]);
                const CMeshNode* q = mesh.GetNode(e->corners[std::size_t((i + 1) % 3)]);
                canvas.mapper.draw_segment({p->x(), p->y()}, {q->x(), q->y()});
            }
        }
        e = e->next;
        if (e == first) break;
    }
    // The water lies in the pit, between x 6 and 14 and y 6 and 9.
    const int in_pit = canvas.count(plat::rgb(0, 0, 255), {57, 107, 143, 143});
    EXPECT_GT(in_pit, 150);
    EXPECT_EQ(canvas.count(plat::rgb(0, 0, 255), canvas.image.bounds()), in_pit);
    std::vector<plat::Rect> tiles;
    for (int x = 0; x < 200; x += 50)
        for (int y = 100; y < 200; y += 50) tiles.push_back({x, y, x + 50, y + 50});
    tool_test::expect_like_reviewed_picture(canvas.image, "ponded_water_pit.png", tiles);
}

}  // namespace
