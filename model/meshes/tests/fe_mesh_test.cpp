/*
 * Checks CFEMesh on small meshes whose answers can be worked out by hand: picking nodes, the lists
 * of found elements and nodes, material fills, label margins and the copying of materials from
 * another mesh. Most tests mesh a 10 x 10 square, act on it and compare node coordinates rather
 * than node numbers, because the numbering is left to the generator. The selection is state kept
 * in the mesh, so the steps of a selection table run in order on one mesh and each expected result
 * builds on the one before. The copy tests set up a source and a target, call CopyMaterialsFrom on
 * the target and read the stages back element by element.
 */
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <utility>
#include <vector>

#include "mesh/generator/mesh_options.h"
#include "mesh/generator/tests/joint_fixtures.h"
#include "model/meshes/fe_mesh.h"
#include "model/meshes/stage_mesh.h"
#include "model/meshes/tests/jointed_square.h"
#include "model/objects/tools/tests/tool_canvas.h"

namespace {

using Point = std::pair<double, double>;

// Coincident nodes collapse into one point of the set, so a test that cares about the copies must
// also look at the size of GetSelectedNodes.
std::set<Point> SelectedPoints(const CFEMesh& mesh) {
    std::set<Point> points;
    for (const int n : mesh.GetSelectedNodes()) points.insert({mesh.GetNode(n)->x(), mesh.GetNode(n)->y()});
    return points;
}

// The 10 x 10 square divided at 1, meshed with the element type of the settings.
bool MakeSquare(CFEMesh& mesh, int element_type) {
    // The element type of the settings becomes three separate generator values: mesh type,
    // quadrilateral flag and midside flag. If the type does not convert, the mesh is left
    // untouched and false comes back, so callers assert on the result.
    CMeshGenerationOptions options;
    if (!MeshOptionsFromSettings(kSettingsMeshGraded, element_type, options)) return false;
    mesh.SetExternalBoundaryPoints(mesh_checks::SquareOutline(), false);
    return mesh.GenerateMesh(options.mesh_type, options.quadrilateral, 1.0, options.midside);
}

TEST(MeshLayerSelection, BoxesToggleTheirNodesAndTheListStaysSortedAndUnique) {
    CFEMesh mesh;
    ASSERT_TRUE(MakeSquare(mesh, kSettingsElementT3));
    // Boxes are given with y upwards, so top is the larger value. in_box is the number of nodes
    // the box holds, not how many became selected: the last step holds x = 0 to 5 on the bottom
    // side, six nodes, of which 0, 1, 4 and 5 leave and only 2 and 3 join.
    struct Step {
        double left, top, right, bottom;
        bool boundary_only;
        int in_box;
        std::set<Point> selected;
    } steps[] = {
        {-0.5, 0.5, 3.0, -0.5, true, 4, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
        // The nodes selected leave, the others join.
        {2.0, 0.5, 5.0, -0.5, true, 4, {{0, 0}, {1, 0}, {4, 0}, {5, 0}}},
        // An empty box changes nothing.
        {20.0, 30.0, 21.0, 29.0, false, 0, {{0, 0}, {1, 0}, {4, 0}, {5, 0}}},
        // The box's bounds count; interior nodes only without the switch.
        {0.0, 10.0, 0.0, 9.0, true, 2, {{0, 0}, {1, 0}, {4, 0}, {5, 0}, {0, 9}, {0, 10}}},
        {-0.5, 0.5, 5.0, -0.5, true, 6, {{2, 0}, {3, 0}, {0, 9}, {0, 10}}},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(mesh.SelectNodesInRect(s.left, s.top, s.right, s.bottom, s.boundary_only), s.in_box);
        EXPECT_EQ(SelectedPoints(mesh), s.selected);
        // Sorted order and the absence of duplicates are checked on the raw list, since the set of
        // points above would hide both faults.
        const std::vector<int>& list = mesh.GetSelectedNodes();
        EXPECT_TRUE(std::is_sorted(list.begin(), list.end()));
        EXPECT_EQ(std::set<int>(list.begin(), list.end()).size(), list.size());
    }
    // Inside the square only interior nodes: the boundary-only box finds none.
    EXPECT_EQ(mesh.SelectNodesInRect(1.5, 8.5, 8.5, 1.5, true), 0);
    // None of these interior nodes was selected before, so the toggle adds all of them to the four
    // left by the last step, which lie on the sides and outside this box.
    const int interior = mesh.SelectNodesInRect(1.5, 8.5, 8.5, 1.5, false);
    EXPECT_GT(interior, 10);
    EXPECT_EQ(int(mesh.GetSelectedNodes().size()), 4 + interior);
    EXPECT_TRUE(mesh.IsNodeSelected(mesh.GetSelectedNodes().front()));
    mesh.ClearNodeSelection();
    EXPECT_FALSE(mesh.HasSelectedNodes());
    // The developer's lists keep what they are given until -1 empties them.
    for (const int n : {7, 3, 7}) mesh.AddFoundElement(n);
    mesh.AddFoundNode(12);
    EXPECT_EQ(mesh.GetFoundElements(), (std::vector<int>{7, 3, 7}));
    EXPECT_EQ(mesh.GetFoundNodes(), std::vector<int>{12});
    mesh.AddFoundElement(-1);
    mesh.AddFoundNode(-1);
    EXPECT_TRUE(mesh.GetFoundElements().empty());
    EXPECT_TRUE(mesh.GetFoundNodes().empty());
}

// A point pick adds and does not toggle, so picking (3, 5) twice leaves its two copies selected.
// The joint splits the nodes at y = 5, hence the running count 2, 2, then 3 with the single corner
// node, then 5 with the two copies at (4, 5); the far point adds nothing.
TEST(MeshLayerSelection, APointSelectsItsWholeCoincidentGroupOnce) {
    CFEMesh mesh;
    ASSERT_TRUE(model_mesh_test::MeshJointedSquare(mesh));
    ASSERT_GT(mesh.GetJointElementCount(), 0);
    struct Case {
        DPoint at;
        bool found;
        std::size_t nodes;
    } cases[] = {{{3, 5}, true, 2}, {{3, 5}, true, 2}, {{0, 0}, true, 3}, {{4, 5}, true, 5}, {{30, 30}, false, 5}};
    for (const Case& c : cases) {
        EXPECT_EQ(mesh.SelectNodeAt(c.at), c.found);
        EXPECT_EQ(mesh.GetSelectedNodes().size(), c.nodes) << c.at.x << "," << c.at.y;
    }
    // Five selected nodes give only three points, because the copies at (3, 5) and at (4, 5) share
    // their coordinates.
    std::set<Point> points = SelectedPoints(mesh);
    EXPECT_EQ(points, (std::set<Point>{{3, 5}, {0, 0}, {4, 5}}));
}

// Many picks at once select what the picks one by one select.
TEST(MeshLayerSelection, PicksTogetherSelectWhatTheySelectOneByOne) {
    // Both meshes are generated from the same input, so equal node numbers mean equal places and
    // the two selections can be compared as lists.
    CFEMesh together, apart;
    ASSERT_TRUE(model_mesh_test::MeshJointedSquare(together));
    ASSERT_TRUE(model_mesh_test::MeshJointedSquare(apart));
    const std::vector<DPoint> points = {{3, 5}, {0, 0}, {30, 30}, {4, 5}};
    const std::vector<std::pair<DPoint, DPoint>> runs = {{{0, 0}, {10, 0}}, {{10, 10}, {10, 0}}, {{0, 0}, {30, 30}}};
    // Both start from the same selection, which the picks join.
    ASSERT_GT(apart.SelectNodesInRect(7, 10, 10, 7, false), 0);
    ASSERT_GT(together.SelectNodesInRect(7, 10, 10, 7, false), 0);
    for (const DPoint& p : points) apart.SelectNodeAt(p);
    for (const auto& [a, b] : runs) apart.SelectNodesAlongBoundary(a, b);
    // The result counts the picks that found something: three of the four points and two of the
    // three runs, so 5.
    EXPECT_EQ(together.SelectNodes(points, runs), 5) << "the far point and the run to it find nothing";
    EXPECT_EQ(together.GetSelectedNodes(), apart.GetSelectedNodes());
    EXPECT_GT(together.GetSelectedNodes().size(), 20u);
    EXPECT_TRUE(std::is_sorted(together.GetSelectedNodes().begin(), together.GetSelectedNodes().end()));
}

// The steps change one table in turn, so the highest index expected at the end depends on the
// calls that went before.
TEST(MeshLayerFills, TheTableGrowsByRepeatingItsEntriesAndBrushesWrapAroundIt) {
    CFEMesh fresh;
    EXPECT_EQ(fresh.GetHighestFillIndex(), 20);
    EXPECT_EQ(fresh.GetFillColour(0), 0x02000000u);
    EXPECT_EQ(fresh.GetFillHatch(0), CFEMesh::kSolidFill);
    // Material 23 of 21 fills takes fill 2.
    EXPECT_EQ(fresh.GetMaterialBrush(23), fresh.GetMaterialBrush(2));
    // Guards against the comparison before it holding merely because neighbouring fills look
    // alike.
    EXPECT_NE(fresh.GetMaterialBrush(23), fresh.GetMaterialBrush(3));
    const plat::Colour red = plat::rgb(255, 0, 0);
    // Filling index 25 in a table that ends at 20 also creates the entries between. They take
    // their colours from entry 1 on, so 21 gets the colour of 1 and 24 that of 4, and they take
    // the hatch of this call; entry 20 and its solid fill stay as they were.
    fresh.SetMaterialFill(25, red, plat::HS_CROSS);
    EXPECT_EQ(fresh.GetHighestFillIndex(), 25);
    struct Entry {
        int index;
        plat::Colour colour;
        int hatch;
    } entries[] = {
        {21, fresh.GetFillColour(1), plat::HS_CROSS}, {22, fresh.GetFillColour(2), plat::HS_CROSS},
        {24, fresh.GetFillColour(4), plat::HS_CROSS}, {25, red, plat::HS_CROSS},
        {20, fresh.GetFillColour(20), CFEMesh::kSolidFill},
    };
    for (const Entry& e : entries) {
        EXPECT_EQ(fresh.GetFillColour(e.index), e.colour) << e.index;
        EXPECT_EQ(fresh.GetFillHatch(e.index), e.hatch) << e.index;
    }
    // The brush drops the palette-relative byte; a hatch code makes a hatched brush.
    EXPECT_EQ(fresh.GetMaterialBrush(25), plat::Brush::hatched(plat::HS_CROSS, red));
    EXPECT_EQ(fresh.GetMaterialBrush(1).colour, fresh.GetFillColour(1) & 0xFFFFFFu);
    // The table now has 26 entries, so the wrap has moved: 26 goes back to 0, where a table of 21
    // would have given 5.
    EXPECT_EQ(fresh.GetMaterialBrush(26), fresh.GetMaterialBrush(0));
    // Ignored: a negative index and one above the material ids.
    fresh.SetMaterialFill(-1, red, CFEMesh::kSolidFill);
    fresh.SetMaterialFill(41, red, CFEMesh::kSolidFill);
    EXPECT_EQ(fresh.GetHighestFillIndex(), 25);
    fresh.SetMaterialFill(3, red, CFEMesh::kSolidFill);
    EXPECT_EQ(fresh.GetMaterialBrush(3), plat::Brush::solid(red));
}

TEST(MeshLayer, ArrowsAndTheOverlayOrderOfTheLayer) {
    CFEMesh mesh;
    EXPECT_EQ(mesh.painter().get_head_angle(), 17.0);
    EXPECT_EQ(mesh.painter().get_barb_length(), 0.3);
    EXPECT_EQ(mesh.painter().get_notch_position(), 0.22);
    EXPECT_EQ(mesh.get_pass_draw_order(1), 2007);
    EXPECT_EQ(mesh.get_draw_pass_count(), 2);
    // The room of the labels at 96 dpi: 9.5 mm (35 pixels) and 50 pixels,
    // with eight average characters across or two lines of the 8-point font.
    int horizontal = 0, vertical = 0;
    CFEMesh::ComputeLabelMargins(horizontal, vertical);
    EXPECT_EQ((horizontal - 85) % 8, 0) << horizontal;
    EXPECT_EQ((vertical - 85) % 2, 0) << vertical;
    // The font's own measurements are left open: only a range is asked for, 3 to 8 pixels for the
    // average character and 9 to 16 for a line.
    EXPECT_TRUE(horizontal >= 85 + 8 * 3 && horizontal <= 85 + 8 * 8) << horizontal;
    EXPECT_TRUE(vertical >= 85 + 2 * 9 && vertical <= 85 + 2 * 16) << vertical;
    // Round the 10 x 10 square, 100 pixels in the canvas's view.
    tool_test::Canvas canvas;
    plat::Rect rect{};
    ASSERT_TRUE(MakeSquare(mesh, kSettingsElementT3));
    // In the canvas's view the square covers pixels 0 to 100 across and 100 to 200 down, and the
    // margins widen that box on each side.
    mesh.get_redraw_rect(rect, &canvas.mapper, nullptr);
    EXPECT_EQ(rect.left, 0 - horizontal);
    EXPECT_EQ(rect.top, 100 - vertical);
    EXPECT_EQ(rect.right, 100 + horizontal);
    EXPECT_EQ(rect.bottom, 200 + vertical);
}

// Two triangles of a 2 x 2 square meeting on its diagonal, material 1 the
// lower right one, 2 the upper left one, 1 and 3 from stage 2.
struct DiagonalSource {
    QXMesh mesh;
    DiagonalSource() {
        // The two triangles share the nodes a and c, so the diagonal is a true common edge and a
        // point on it belongs to both.
        const int a = mesh.AddNode(0, 0, true, false), b = mesh.AddNode(2, 0, true, false);
        const int c = mesh.AddNode(2, 2, true, false), d = mesh.AddNode(0, 2, true, false);
        mesh.AddTriangle3(a, b, c, 1, false);
        // Stage indices start at 0, so material 3 sets in at the third stage and this triangle
        // reads 2, 2, 3 over the first three.
        mesh.SetTriangleMaterial(2, mesh.AddTriangle3(a, c, d, 2, false), 3, true);
    }
};

TEST(MeshLayerCopy, ElementsTakeTheMaterialsOfTheSourceElementAtTheirCentroid) {
    DiagonalSource source;
    // The source's first element in search order.
    std::array<int, 3> first{};
    // Which triangle is searched first is up to the mesh, so its materials are read here instead
    // of assumed. The array is freed again so that the copies start from a source without one.
    source.mesh.BuildElementArray();
    for (int s = 0; s < 3; ++s) ASSERT_TRUE(source.mesh.GetElementMaterial(s, 0, first[std::size_t(s)]));
    source.mesh.FreeElementArray();
    // The triangle (0, 0), (1.5, 0), (0, 1.5) has its centroid at (0.5, 0.5), exactly on the
    // diagonal, so the order of the search alone decides which materials it gets.
    struct Case {
        const char* name;
        std::vector<std::array<DPoint, 3>> triangles;
        std::vector<std::array<int, 3>> expected;  // stages 1 to 3 of each
    } cases[] = {
        {"strictly inside each", {{{{1.5, 0.2}, {1.8, 0.2}, {1.8, 0.5}}}, {{{0.2, 1.5}, {0.5, 1.5}, {0.2, 1.8}}}},
         {{1, 1, 1}, {2, 2, 3}}},
        // The first in search order: from the first entry.
        {"on the shared edge first",
         {{{{0.0, 0.0}, {1.5, 0.0}, {0.0, 1.5}}}},
         {first}},
        // From the last hit on.
        {"on the shared edge after a hit",
         {{{{0.2, 1.5}, {0.5, 1.5}, {0.2, 1.8}}}, {{{0.0, 0.0}, {1.5, 0.0}, {0.0, 1.5}}}, {{{1.5, 0.2}, {1.8, 0.2}, {1.8, 0.5}}}},
         {{2, 2, 3}, {2, 2, 3}, {1, 1, 1}}},
        // Outside every source element: its materials stay.
        {"outside", {{{{5.0, 5.0}, {6.0, 5.0}, {5.0, 6.0}}}}, {{7, 7, 7}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFEMesh target;
        // Each target triangle has nodes of its own and starts with material 7, which the source
        // does not use, so an element the copy passes over still shows it.
        for (const auto& t : c.triangles) {
            const int a = target.AddNode(t[0].x, t[0].y, false, false);
            const int b = target.AddNode(t[1].x, t[1].y, false, false);
            const int d = target.AddNode(t[2].x, t[2].y, false, false);
            target.AddTriangle3(a, b, d, 7, false);
        }
        target.CopyMaterialsFrom(&source.mesh);
        target.BuildElementArray();
        ASSERT_EQ(target.GetElementArrayCount(), int(c.expected.size()));
        for (int e = 0; e < int(c.expected.size()); ++e) {
            for (int s = 0; s < 3; ++s) {
                int m = -1;
                ASSERT_TRUE(target.GetElementMaterial(s, e, m));
                EXPECT_EQ(m, c.expected[std::size_t(e)][std::size_t(s)]) << "element " << e << " stage " << s + 1;
            }
        }
    }
}

TEST(MeshLayerCopy, BothHalvesOfAQuadrilateralEndWithTheSameMaterials) {
    CFEMesh source;
    ASSERT_TRUE(MakeSquare(source, kSettingsElementT3));
    // Materials by stripes of x that change over the stages.
    for (int e = 0; e < source.GetElementCount(); ++e) {
        // Goes by element index: material 1 to 3 from the first stage, then 0 to 3 from stage
        // index 5 to 11. Element 8 has 3 and turns to 0 at index 6; element 9 gets 1 both times
        // and stays uniform.
        source.SetTriangleMaterialFromStage(e, 1 + e % 3, 0);
        source.SetTriangleMaterialFromStage(e, e % 4, 5 + e % 7);
    }
    CFEMesh target;
    ASSERT_TRUE(MakeSquare(target, kSettingsElementQ4));
    target.CopyMaterialsFrom(&source);
    int quads = 0, changed = 0;
    const CMeshElement* const head = target.GetFirstElement();
    const CMeshElement* e = head;
    do {
        // A quadrilateral is two neighbouring triangles in the ring, and the half with pairing -1
        // finds its partner just before it. Their centroids differ and can fall in different
        // source elements, so equal materials do not come by themselves.
        if (e->pairing == -1) {
            ++quads;
            std::array<int, kStageCount> a{}, b{};
            e->materials.CopyTo(a.data());
            e->prev->materials.CopyTo(b.data());
            EXPECT_EQ(a, b);
            changed += !e->materials.IsUniform();
        }
        e = e->next;
    } while (e != head);
    // Without these two counts the loop would also pass on a mesh with no quadrilaterals, or with
    // materials that do not change over the stages.
    EXPECT_GT(quads, 20);
    EXPECT_GT(changed, 0);
    // The source's element array is not left behind.
    EXPECT_EQ(source.GetElementArrayCount(), 0);
}

TEST(MeshLayerCopy, AnExcavatedLinerSupportGoesWithTheAutomaticRemoval) {
    CFEMesh source, target;
    ASSERT_TRUE(MakeSquare(source, kSettingsElementT3));
    ASSERT_TRUE(MakeSquare(target, kSettingsElementT3));
    // Material 0 means excavated, so the whole source is dug out from stage index 2 on.
    for (int e = 0; e < source.GetElementCount(); ++e) source.SetTriangleMaterialFromStage(e, 0, 2);
    std::array<std::uint8_t, kStageCount> presence{};
    presence.fill(1);
    // On an edge between two elements of the model.
    const CMeshEdge* inside = nullptr;
    // Both neighbours of the edge must belong to the model, so that the copy excavates the ground
    // on both sides of the liner.
    for (const CMeshElement* e = target.GetFirstElement(); inside == nullptr; e = e->next) {
        for (const CMeshEdge* edge : e->edges) {
            if (edge->left != nullptr && edge->right != nullptr && !edge->left->outside && !edge->right->outside) inside = edge;
        }
    }
    // The liner is present in every stage to begin with, so a later absence can only come from the
    // removal. The returned value is one more than the index of the new liner.
    const int liner = target.AppendLinerElement(inside->tail, inside->head, 1, true, presence.data(), 0, 1) - 1;
    ASSERT_GE(liner, 0);
    // Has to be switched on before the copy, because the copy is what takes the liner out.
    target.SetAutoLinerRemoval(true);
    target.CopyMaterialsFrom(&source);
    EXPECT_TRUE(target.GetLinerElement(liner)->IsPresentAt(1));
    EXPECT_FALSE(target.GetLinerElement(liner)->IsPresentAt(2));
    EXPECT_FALSE(target.GetLinerElement(liner)->IsPresentAt(kStageCount - 1));
}

}  // namespace
