#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "framework/core/file_section.h"
#include "mesh/generator/mapped_region.h"
#include "mesh/generator/mesh.h"
#include "mesh/generator/mesh_options.h"
#include "mesh/generator/tests/mesh_checks.h"
#include "mesh/generator/tests/shape_checks.h"
#include "platform/testing/message_box_recorder.h"

namespace {

using shape_checks::Divided;
using shape_checks::Face;
using shape_checks::Faces;
using shape_checks::NodeAt;

constexpr const char* kAlreadyMapped = "Error:\n\nThis region already contains a mapped mesh.";
constexpr const char* kConcave = "Error:\n\nRegion selected for mapped meshing cannot be concave.";
constexpr const char* kUnequal =
    "Error:\n\nThe number of discretizations on all selected segments \nmust be the same to perform mapped meshing.";

// The 4 x 6 rectangle with 4 segments across and 6 up, meshed with the type.
struct Rectangle {
    QXMesh mesh;
    int c1, c2, c3, c4;
    explicit Rectangle(int quadrilateral, std::vector<int> divisions = {4, 6, 4, 6}) {
        mesh.SetExternalBoundaryPoints(Divided({{0, 0}, {4, 0}, {4, 6}, {0, 6}}, divisions), false);
        EXPECT_TRUE(mesh.GenerateMesh(kMeshTypeGraded, quadrilateral, 1.0, false)) << mesh.GetErrorText();
        c1 = NodeAt(mesh, 0, 0);
        c2 = NodeAt(mesh, 4, 0);
        c3 = NodeAt(mesh, 4, 6);
        c4 = NodeAt(mesh, 0, 6);
    }
};

// The sorted face centroids, to compare the elements of two meshes.
std::vector<std::pair<double, double>> Centroids(const QXMesh& mesh) {
    std::vector<std::pair<double, double>> out;
    for (const Face& f : Faces(mesh)) {
        double x = 0.0, y = 0.0;
        for (const int n : f.nodes) {
            x += shape_checks::At(mesh, n).x / double(f.nodes.size());
            y += shape_checks::At(mesh, n).y / double(f.nodes.size());
        }
        out.emplace_back(std::round(x * 1e9) / 1e9, std::round(y * 1e9) / 1e9);
    }
    std::sort(out.begin(), out.end());
    return out;
}

int InteriorNodes(const QXMesh& mesh) {
    int n = 0;
    for (int i = 4; i < mesh.GetNodeCount(); ++i) n += mesh.IsBoundaryNode(i) ? 0 : 1;
    return n;
}

TEST(MappedMeshing, AQuadrilateralRegionBecomesItsGrid) {
    for (const int quadrilateral : {1, 0}) {
        SCOPED_TRACE(quadrilateral);
        Rectangle r(quadrilateral);
        plat::fake::MessageBoxRecorder boxes;
        int s1 = 0, s2 = 0;
        ASSERT_EQ(r.mesh.AddMappedRegion(s1, s2, r.c1, r.c2, r.c3, r.c4, true), kMappedRegionDefined);
        EXPECT_EQ(s1, 4);
        EXPECT_EQ(s2, 6);
        ASSERT_TRUE(r.mesh.GenerateMappedMesh(1, s1, s2, true)) << r.mesh.GetErrorText();
        EXPECT_TRUE(boxes.boxes().empty());
        const CMappedRegion* region = r.mesh.GetMappedRegion(0);
        ASSERT_NE(region, nullptr);
        EXPECT_EQ(region->status, kMappedRegionGenerated);
        EXPECT_EQ(region->corner_points.size(), 4u);
        EXPECT_EQ(r.mesh.GetMeshType(), 1);
        const std::vector<Face> faces = Faces(r.mesh);
        if (quadrilateral == 1) {
            EXPECT_EQ(r.mesh.GetElementType(), kMeshElementQ4);
            EXPECT_EQ(faces.size(), 24u);
            EXPECT_EQ(shape_checks::CountQuads(faces), 24);
        } else {
            EXPECT_EQ(faces.size(), 48u);
            EXPECT_EQ(shape_checks::CountQuads(faces), 0);
        }
        // The 3 x 5 interior grid points, each at a whole coordinate.
        EXPECT_EQ(InteriorNodes(r.mesh), 15);
        EXPECT_EQ(r.mesh.GetNodeCount(), 4 + 20 + 15);
        for (int i = 4; i < r.mesh.GetNodeCount(); ++i) {
            EXPECT_NEAR(r.mesh.GetNode(i)->x(), std::round(r.mesh.GetNode(i)->x()), 1e-12);
            EXPECT_NEAR(r.mesh.GetNode(i)->y(), std::round(r.mesh.GetNode(i)->y()), 1e-12);
        }
        for (const Face& f : Faces(r.mesh))
            EXPECT_NEAR(shape_checks::SignedArea(r.mesh, f.nodes), quadrilateral ? 1.0 : 0.5, 1e-12);
        mesh_checks::ExpectConsistent(r.mesh);
    }
}

TEST(MappedMeshing, TriangleDiagonalsAlternateFromCellToCell) {
    Rectangle r(0);
    int s1 = 0, s2 = 0;
    ASSERT_EQ(r.mesh.AddMappedRegion(s1, s2, r.c1, r.c2, r.c3, r.c4, false), kMappedRegionDefined);
    ASSERT_TRUE(r.mesh.GenerateMappedMesh(1, s1, s2, true));
    // Cell (row 0, column 0) is split from (0,0) to (1,1), its neighbours from (1,0) to (0,1) and (2,0) to (1,1).
    EXPECT_NE(r.mesh.FindEdge(NodeAt(r.mesh, 0, 0), NodeAt(r.mesh, 1, 1)), nullptr);
    EXPECT_NE(r.mesh.FindEdge(NodeAt(r.mesh, 2, 0), NodeAt(r.mesh, 1, 1)), nullptr);
    EXPECT_NE(r.mesh.FindEdge(NodeAt(r.mesh, 0, 2), NodeAt(r.mesh, 1, 1)), nullptr);
    EXPECT_EQ(r.mesh.FindEdge(NodeAt(r.mesh, 1, 0), NodeAt(r.mesh, 0, 1)), nullptr);
    EXPECT_NE(r.mesh.FindEdge(NodeAt(r.mesh, 1, 1), NodeAt(r.mesh, 2, 2)), nullptr);
}

TEST(MappedMeshing, AClockwiseQuadrilateralIsStoredCounterClockwise) {
    Rectangle ccw(1), cw(1);
    int s1 = 0, s2 = 0;
    ASSERT_EQ(cw.mesh.AddMappedRegion(s1, s2, cw.c1, cw.c4, cw.c3, cw.c2, false), kMappedRegionDefined);
    const CMappedRegion* region = cw.mesh.GetMappedRegion(0);
    EXPECT_EQ(region->corner_nodes, (std::array<int, 4>{cw.c1, cw.c2, cw.c3, cw.c4}));
    EXPECT_EQ(s1, 4);
    EXPECT_EQ(s2, 6);
    ASSERT_TRUE(cw.mesh.GenerateMappedMesh(1, s1, s2, true));
    ASSERT_EQ(ccw.mesh.AddMappedRegion(s1, s2, ccw.c1, ccw.c2, ccw.c3, ccw.c4, false), kMappedRegionDefined);
    ASSERT_TRUE(ccw.mesh.GenerateMappedMesh(1, s1, s2, true));
    EXPECT_EQ(Centroids(cw.mesh), Centroids(ccw.mesh));
}

struct Triangle {
    QXMesh mesh;
    int a, b, c;  // (0,3), (0,0), (4,0)
    explicit Triangle(int quadrilateral, int m) {
        mesh.SetExternalBoundaryPoints(Divided({{0, 0}, {4, 0}, {0, 3}}, {m, m, m}), false);
        EXPECT_TRUE(mesh.GenerateMesh(kMeshTypeGraded, quadrilateral, 1.0, false)) << mesh.GetErrorText();
        a = NodeAt(mesh, 0, 3);
        b = NodeAt(mesh, 0, 0);
        c = NodeAt(mesh, 4, 0);
    }
};

TEST(MappedMeshing, ATriangleStartsOppositeItsLongestSide) {
    // Given (0,3), (0,0), (4,0): the longest side runs from the third to the
    // first, so the second comes first and that side becomes side 2.
    Triangle t(1, 4);
    int s1 = 0, s2 = 0;
    ASSERT_EQ(t.mesh.AddMappedRegion(s1, s2, t.a, t.b, t.c, -1, false), kMappedRegionDefined);
    EXPECT_EQ(t.mesh.GetMappedRegion(0)->corner_nodes, (std::array<int, 4>{t.b, t.c, t.a, -1}));
    EXPECT_TRUE(t.mesh.GetMappedRegion(0)->side_nodes[3].empty());
    // Clockwise, the same triangle.
    t.mesh.RemoveLastMappedRegion();
    ASSERT_EQ(t.mesh.AddMappedRegion(s1, s2, t.a, t.c, t.b, -1, false), kMappedRegionDefined);
    EXPECT_EQ(t.mesh.GetMappedRegion(0)->corner_nodes, (std::array<int, 4>{t.b, t.c, t.a, -1}));
    EXPECT_EQ(s1, 4);
    EXPECT_EQ(s2, 4);
}

TEST(MappedMeshing, ATriangleWithFourSegmentsPerSide) {
    for (const int quadrilateral : {1, 0}) {
        SCOPED_TRACE(quadrilateral);
        Triangle t(quadrilateral, 4);
        int s1 = 0, s2 = 0;
        ASSERT_EQ(t.mesh.AddMappedRegion(s1, s2, t.a, t.b, t.c, -1, false), kMappedRegionDefined);
        ASSERT_TRUE(t.mesh.GenerateMappedMesh(1, s1, s2, true));
        EXPECT_EQ(InteriorNodes(t.mesh), 3);
        const std::vector<Face> faces = Faces(t.mesh);
        if (quadrilateral == 1) {
            EXPECT_EQ(shape_checks::CountQuads(faces), 6);
            EXPECT_EQ(faces.size(), 10u);
            EXPECT_EQ(t.mesh.GetElementType(), kMeshElementQ4);
        } else {
            EXPECT_EQ(faces.size(), 16u);
        }
        double area = 0.0;
        for (const Face& f : faces) area += shape_checks::SignedArea(t.mesh, f.nodes);
        EXPECT_NEAR(area, 6.0, 1e-9);
        mesh_checks::ExpectConsistent(t.mesh);
    }
}

TEST(MappedMeshing, TrianglesWithOneToThreeSegmentsPerSide) {
    // m segments: (m - 1)(m - 2) / 2 interior nodes, m (m - 1) / 2 cells and m end triangles.
    for (const int m : {1, 2, 3}) {
        SCOPED_TRACE(m);
        Triangle t(1, m);
        int s1 = 0, s2 = 0;
        ASSERT_EQ(t.mesh.AddMappedRegion(s1, s2, t.a, t.b, t.c, -1, false), kMappedRegionDefined);
        ASSERT_TRUE(t.mesh.GenerateMappedMesh(1, s1, s2, true));
        EXPECT_EQ(InteriorNodes(t.mesh), (m - 1) * (m - 2) / 2);
        const std::vector<Face> faces = Faces(t.mesh);
        EXPECT_EQ(shape_checks::CountQuads(faces), m * (m - 1) / 2);
        EXPECT_EQ(int(faces.size()) - shape_checks::CountQuads(faces), m);
        mesh_checks::ExpectConsistent(t.mesh);
    }
}

TEST(MappedMeshing, RefusalsTellWhy) {
    plat::fake::MessageBoxRecorder boxes;
    {
        Rectangle r(1);
        int s1 = 0, s2 = 0;
        ASSERT_EQ(r.mesh.AddMappedRegion(s1, s2, r.c1, r.c2, r.c3, r.c4, true), kMappedRegionDefined);
        ASSERT_TRUE(r.mesh.GenerateMappedMesh(1, s1, s2, true));
        EXPECT_TRUE(r.mesh.FindMappedRegion(r.c1, r.c2, r.c3, r.c4));
        EXPECT_EQ(r.mesh.AddMappedRegion(s1, s2, r.c1, r.c2, r.c3, r.c4, true), kMappedRegionRefused);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, kAlreadyMapped);
        EXPECT_EQ(boxes.boxes()[0].flags, plat::MB_OK);
        // All corners on the sides of the first region.
        EXPECT_EQ(
            r.mesh.AddMappedRegion(s1, s2, NodeAt(r.mesh, 1, 0), NodeAt(r.mesh, 4, 2), NodeAt(r.mesh, 2, 6), -1, true),
            kMappedRegionRefused);
        EXPECT_EQ(boxes.boxes().back().text, kAlreadyMapped);
        // Silently, no box.
        EXPECT_EQ(r.mesh.AddMappedRegion(s1, s2, r.c1, r.c2, r.c3, r.c4, false), kMappedRegionRefused);
        EXPECT_EQ(boxes.boxes().size(), 2u);
        EXPECT_EQ(r.mesh.GetMappedRegionCount(), 1);
    }
    boxes.clear();
    {
        // Corners that make a reflex or a straight angle.
        QXMesh mesh;
        mesh.SetExternalBoundaryPoints(Divided({{0, 0}, {4, 0}, {4, 4}, {2, 1}, {0, 4}}, {4, 4, 2, 2, 4}), false);
        ASSERT_TRUE(mesh.GenerateMesh(kMeshTypeGraded, 1, 1.0, false));
        int s1 = 0, s2 = 0;
        EXPECT_EQ(mesh.AddMappedRegion(s1, s2, NodeAt(mesh, 0, 0), NodeAt(mesh, 4, 0), NodeAt(mesh, 2, 1),
                                       NodeAt(mesh, 0, 4), true),
                  kMappedRegionRefused);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, kConcave);
        EXPECT_EQ(mesh.AddMappedRegion(s1, s2, NodeAt(mesh, 0, 0), NodeAt(mesh, 2, 0), NodeAt(mesh, 4, 0), -1, true),
                  kMappedRegionRefused);
        EXPECT_EQ(boxes.boxes().back().text, kConcave);
        EXPECT_EQ(mesh.GetMappedRegionCount(), 0);
    }
    boxes.clear();
    {
        // 4 segments at the bottom, 5 at the top.
        Rectangle r(1, {4, 6, 5, 6});
        int s1 = 0, s2 = 0;
        EXPECT_EQ(r.mesh.AddMappedRegion(s1, s2, r.c1, r.c2, r.c3, r.c4, true), kMappedRegionRefused);
        EXPECT_EQ(s1, 4);
        EXPECT_EQ(s2, 6);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, kUnequal);
        EXPECT_EQ(r.mesh.GetMappedRegionCount(), 0);
        // A corner off the boundaries: no side, refused without a message.
        int inner = -1;
        for (int i = 4; i < r.mesh.GetNodeCount() && inner < 0; ++i) inner = r.mesh.IsBoundaryNode(i) ? -1 : i;
        ASSERT_GE(inner, 0);
        EXPECT_EQ(r.mesh.AddMappedRegion(s1, s2, inner, r.c1, r.c2, -1, true), kMappedRegionRefused);
        EXPECT_EQ(r.mesh.GetMappedRegionCount(), 0);
        EXPECT_EQ(boxes.boxes().size(), 1u);
        EXPECT_FALSE(r.mesh.GenerateMappedMesh(1, 0, 0, true)) << "no region";
    }
}

TEST(MappedMeshing, AnElementTypeChangeRebuildsTheSameGrid) {
    Rectangle r(1);
    int s1 = 0, s2 = 0;
    ASSERT_EQ(r.mesh.AddMappedRegion(s1, s2, r.c1, r.c2, r.c3, r.c4, false), kMappedRegionDefined);
    ASSERT_TRUE(r.mesh.GenerateMappedMesh(1, s1, s2, true));
    const auto quads = Centroids(r.mesh);
    const auto nodes = shape_checks::SortedPositions(r.mesh, false);
    ASSERT_TRUE(r.mesh.RegenerateForElementType(kMeshElementT3)) << r.mesh.GetErrorText();
    EXPECT_EQ(Faces(r.mesh).size(), 48u);
    EXPECT_EQ(shape_checks::SortedPositions(r.mesh, false), nodes);
    ASSERT_TRUE(r.mesh.RegenerateForElementType(kMeshElementQ8)) << r.mesh.GetErrorText();
    EXPECT_EQ(Centroids(r.mesh), quads);
    EXPECT_EQ(r.mesh.GetNodeCount(), 4 + 20 + 15 + 4 * 7 + 6 * 5);
    ASSERT_TRUE(r.mesh.RegenerateForElementType(kMeshElementQ4)) << r.mesh.GetErrorText();
    EXPECT_EQ(Centroids(r.mesh), quads);
    EXPECT_EQ(shape_checks::SortedPositions(r.mesh, false), nodes);
    // The nodes made for the region are ordinary nodes again, and the
    // boundary nodes come first.
    EXPECT_EQ(r.mesh.GetInternalBoundaryCount(), 0);
    bool others = false;
    for (int i = 4; i < r.mesh.GetNodeCount(); ++i) {
        if (!r.mesh.IsBoundaryNode(i)) others = true;
        EXPECT_FALSE(others && r.mesh.IsBoundaryNode(i)) << i;
    }
}

TEST(MappedMeshing, RegionsOfTheAutomaticCommandAreBuiltByOneRegeneration) {
    // Two squares side by side, divided by an internal line.
    QXMesh mesh;
    mesh.SetExternalBoundaryPoints(Divided({{0, 0}, {8, 0}, {8, 4}, {0, 4}}, {8, 4, 8, 4}), false);
    mesh.AddInternalBoundaryPoints({{4, 0}, {4, 1}, {4, 2}, {4, 3}, {4, 4}}, kLineKindMaterial);
    ASSERT_TRUE(mesh.GenerateMesh(kMeshTypeGraded, 1, 1.0, false));
    const int a = NodeAt(mesh, 0, 0), b = NodeAt(mesh, 4, 0), c = NodeAt(mesh, 8, 0);
    const int d = NodeAt(mesh, 8, 4), e = NodeAt(mesh, 4, 4), f = NodeAt(mesh, 0, 4);
    int s1 = 0, s2 = 0;
    ASSERT_FALSE(mesh.FindMappedRegion(a, b, e, f));
    ASSERT_EQ(mesh.AddMappedRegion(s1, s2, a, b, e, f, false), kMappedRegionDefined);
    ASSERT_TRUE(mesh.GenerateMappedMesh(1, s1, s2, false));
    ASSERT_FALSE(mesh.FindMappedRegion(b, c, d, e));
    ASSERT_EQ(mesh.AddMappedRegion(s1, s2, b, c, d, e, false), kMappedRegionDefined);
    ASSERT_TRUE(mesh.GenerateMappedMesh(1, s1, s2, false));
    mesh.RemoveLastMappedRegion();
    ASSERT_EQ(mesh.AddMappedRegion(s1, s2, b, c, d, e, true), kMappedRegionDefined);
    ASSERT_TRUE(mesh.GenerateMappedMesh(1, s1, s2, true));
    const std::vector<Face> faces = Faces(mesh);
    EXPECT_EQ(faces.size(), 32u);
    EXPECT_EQ(shape_checks::CountQuads(faces), 32);
    EXPECT_EQ(InteriorNodes(mesh), 2 * 9);
    for (const Face& f2 : faces) EXPECT_NEAR(shape_checks::SignedArea(mesh, f2.nodes), 1.0, 1e-12);
    EXPECT_EQ(mesh.GetInternalBoundaryCount(), 1);
    mesh_checks::ExpectConsistent(mesh);
}

// The written block with its line ends as "\n" (the file writes "\r\n").
std::string Written(const QXMesh& mesh) {
    GKT_TextFile file;
    file.open_memory_write();
    mesh.WriteMappedRegions(file);
    std::string text = file.written_text();
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

// Reads the block as a project file holds it: the blank line and the header first.
bool ReadBack(QXMesh& mesh, const std::string& text, std::string& error) {
    GKT_TextFile file;
    file.open_text(text);
    std::string line;
    EXPECT_TRUE(file.read_line(line));
    EXPECT_EQ(line, "");
    EXPECT_TRUE(file.read_line(line));
    EXPECT_EQ(line, "mapped meshing regions:");
    return mesh.ReadMappedRegions(file, error);
}

TEST(MappedMeshing, TheTextFormReadsBackToTheSameText) {
    Rectangle r(1);
    EXPECT_EQ(Written(r.mesh), "") << "nothing without regions";
    int s1 = 0, s2 = 0;
    ASSERT_EQ(r.mesh.AddMappedRegion(s1, s2, r.c1, r.c2, r.c3, r.c4, false), kMappedRegionDefined);
    ASSERT_TRUE(r.mesh.GenerateMappedMesh(1, s1, s2, true));
    const std::string text = Written(r.mesh);
    // The layout: header, count, then the corner points.
    EXPECT_EQ(text.substr(0, text.find("0 0\n") + 4), "\nmapped meshing regions:\n1\n4\n0 0\n");
    EXPECT_NE(text.find("\n5\n"), std::string::npos);
    EXPECT_NE(text.find("\n0 0 0 0\n"), std::string::npos) << "the side flags";
    std::vector<CMappedRegion> copies;
    r.mesh.CopyMappedRegions(copies);
    ASSERT_EQ(copies.size(), 1u);

    std::string error;
    ASSERT_TRUE(ReadBack(r.mesh, text, error)) << error;
    EXPECT_EQ(error, "");
    EXPECT_EQ(Written(r.mesh), text);
    const CMappedRegion* read = r.mesh.GetMappedRegion(0);
    EXPECT_EQ(read->side_nodes, copies[0].side_nodes);
    EXPECT_EQ(read->corner_nodes, copies[0].corner_nodes);
    EXPECT_EQ(read->first_generated_node, copies[0].first_generated_node);
    for (int side = 0; side < 4; ++side) {
        ASSERT_EQ(read->side_points[std::size_t(side)].size(), copies[0].side_points[std::size_t(side)].size());
        for (std::size_t k = 0; k < read->side_points[std::size_t(side)].size(); ++k) {
            EXPECT_EQ(read->side_points[std::size_t(side)][k].x, copies[0].side_points[std::size_t(side)][k].x);
            EXPECT_EQ(read->side_points[std::size_t(side)][k].y, copies[0].side_points[std::size_t(side)][k].y);
        }
    }
}

// One region of corners 4 to 7 with the lines given for its count and for side 1's middle node.
std::string RegionText(const std::string& count, const std::string& side_node, const std::string& corner_x = "0") {
    std::string t = "\nmapped meshing regions:\n" + count + "\n";
    t += "4\n" + corner_x + " 0\n1 0\n1 1\n0 1\n";
    t += "3\n0 0\n0.5 0\n1 0\n0\n0\n0\n";
    t += "3\n4\n" + side_node + "\n5\n0\n0\n0\n";
    t += "4 5 6 7 5 0 -1\n1 0 0 0\n";
    return t;
}

TEST(MappedMeshing, ForgedTextIsRefusedWithTheLine) {
    QXMesh mesh;
    mesh.SetExternalBoundaryPoints(Divided({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {2, 1, 1, 1}), false);
    ASSERT_EQ(mesh.GetNodeCount(), 9);
    std::string error;
    ASSERT_TRUE(ReadBack(mesh, RegionText("1", "8"), error)) << error;
    ASSERT_EQ(mesh.GetMappedRegionCount(), 1);
    EXPECT_TRUE(mesh.GetMappedRegion(0)->side_generated[0]);
    // 15 significant digits are written, and read back as written.
    ASSERT_TRUE(ReadBack(mesh, RegionText("1", "8", "0.123456789012345"), error)) << error;
    EXPECT_EQ(mesh.GetMappedRegion(0)->corner_points[0].x, 0.123456789012345);
    EXPECT_NE(Written(mesh).find("\n0.123456789012345 0\n"), std::string::npos);
    // A generated side is found for a later region.
    std::vector<int> run;
    EXPECT_EQ(mesh.FindSideInMappedRegions(1, 5, 4, run), 3);
    EXPECT_EQ(run, (std::vector<int>{5, 8, 4}));
    EXPECT_EQ(mesh.FindSideInMappedRegions(0, 5, 4, run), 0);

    struct Case {
        std::string text, says;
    };
    const Case cases[] = {
        {RegionText("-1", "8"), "line 1 after the header: the region count is -1"},
        {RegionText("1000000", "8"), "ends"},
        {RegionText("x", "8"), "line 1 after the header: expected 1 whole numbers"},
        {RegionText("1", "9"), "line 16 after the header: side node 9 is not a node of the mesh"},
        {RegionText("1", "-2"), "side node -2"},
        {RegionText("1", "8").substr(0, 60), "ends"},
        {RegionText("1", "8", "nan"), "line 3 after the header: expected two numbers"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(ReadBack(mesh, RegionText("1", "8"), error));
        EXPECT_FALSE(ReadBack(mesh, c.text, error));
        EXPECT_NE(error.find("mapped meshing regions, "), std::string::npos) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_EQ(mesh.GetMappedRegionCount(), 0) << "the block is dropped";
    }
    // No region at all.
    EXPECT_TRUE(ReadBack(mesh, "\nmapped meshing regions:\n0\n", error));
    EXPECT_EQ(mesh.GetMappedRegionCount(), 0);
}

}  // namespace
