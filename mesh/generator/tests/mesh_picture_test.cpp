#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/core/units.h"
#include "framework/entities/view_mapper.h"
#include "mesh/generator/mesh.h"
#include "mesh/generator/mesh_options.h"
#include "mesh/generator/tests/mesh_checks.h"
#include "mesh/generator/tests/shape_checks.h"
#include "plat/gdi.h"
#include "plat/image.h"
#include "platform/testing/image_probe.h"
#include "platform/testing/reviewed_picture.h"

namespace {

constexpr plat::Colour kWhite = plat::rgb(255, 255, 255);
constexpr plat::Colour kEdgeColour = plat::rgb(0, 0, 160);
constexpr plat::Colour kOpeningColour = plat::rgb(200, 200, 200);
constexpr plat::Colour kTriangleColour = plat::rgb(200, 0, 0);

// The tunnel model: a 100 x 60 rectangle with a circular opening of radius 5
// at its centre, its boundaries as points `spacing` apart.
void AddTunnel(QXMesh& mesh, double spacing) {
    std::vector<DPoint> outer;
    const DPoint corners[4] = {{0, 0}, {100, 0}, {100, 60}, {0, 60}};
    for (int s = 0; s < 4; ++s) {
        const DPoint& a = corners[s];
        const DPoint& b = corners[(s + 1) % 4];
        const int n = int(std::lround(std::hypot(b.x - a.x, b.y - a.y) / spacing));
        for (int k = 0; k < n; ++k) outer.push_back({a.x + (b.x - a.x) * k / n, a.y + (b.y - a.y) * k / n});
    }
    std::vector<DPoint> opening;
    const int n = int(std::lround(2.0 * M_PI * 5.0 / spacing));
    for (int k = 0; k < n; ++k) {
        const double t = 2.0 * M_PI * k / n;
        opening.push_back({50.0 + 5.0 * std::cos(t), 30.0 + 5.0 * std::sin(t)});
    }
    mesh.SetExternalBoundaryPoints(outer, false);
    mesh.AddExcavationBoundaryPoints(opening);
}

// A picture of the mesh through a view of the world window: the elements
// inside the model as lines, those in an excavation filled.
struct MeshPicture {
    plat::Image image;
    plat::CairoDc dc{image};
    GKT_Units units{kUnitsMetricMPa};
    GKT_ViewMapper mapper;

    MeshPicture(int width, int height, double left, double top, double world_width, double world_height)
        : image(width, height, kWhite) {
        mapper.attach(nullptr, &units, nullptr, nullptr, "Mesh");
        mapper.set_world_origin(left, top);
        mapper.set_world_size(world_width, world_height);
        mapper.set_device_origin(0, 0);
        mapper.set_device_size(width, height);
        mapper.set_dc(&dc);
    }

    void Draw(const QXMesh& mesh) {
        const CMeshElement* first = mesh.GetFirstElement();
        if (first == nullptr) return;
        const plat::Brush fill{plat::Brush::Kind::solid, kOpeningColour};
        const CMeshElement* e = first;
        do {
            if (!e->outside && e->inside_excavation) {
                plat::Point corners[3];
                for (int i = 0; i < 3; ++i) corners[i] = mapper.world_to_device(Corner(mesh, e, i));
                dc.FillPolygonRgn(corners, 3, plat::ALTERNATE, fill);
            }
            e = e->next;
        } while (e != first);
        dc.SelectObject(plat::Pen{plat::PS_SOLID, 1, kEdgeColour});
        do {
            if (!e->outside && !e->inside_excavation) {
                for (int i = 0; i < 3; ++i) mapper.draw_segment(Corner(mesh, e, i), Corner(mesh, e, (i + 1) % 3));
            }
            e = e->next;
        } while (e != first);
    }

    static DPoint Corner(const QXMesh& mesh, const CMeshElement* e, int i) {
        const CMeshNode* n = mesh.GetNode(e->corners[std::size_t(i)]);
        return {n->x(), n->y()};
    }

    // The faces: quadrilaterals as their four sides (never their diagonal),
    // triangles in red, those in an excavation filled.
    void DrawFaces(const QXMesh& mesh) {
        const std::vector<shape_checks::Face> faces = shape_checks::Faces(mesh);
        const plat::Brush fill{plat::Brush::Kind::solid, kOpeningColour};
        for (const shape_checks::Face& f : faces) {
            if (!f.first->inside_excavation) continue;
            plat::Point corners[4];
            for (std::size_t i = 0; i < f.nodes.size(); ++i) {
                corners[i] = mapper.world_to_device(shape_checks::At(mesh, f.nodes[i]));
            }
            dc.FillPolygonRgn(corners, int(f.nodes.size()), plat::ALTERNATE, fill);
        }
        for (const bool quads : {false, true}) {
            dc.SelectObject(plat::Pen{plat::PS_SOLID, 1, quads ? kEdgeColour : kTriangleColour});
            for (const shape_checks::Face& f : faces) {
                if (f.first->inside_excavation || f.quad() != quads) continue;
                for (std::size_t i = 0; i < f.nodes.size(); ++i) {
                    mapper.draw_segment(shape_checks::At(mesh, f.nodes[i]),
                                        shape_checks::At(mesh, f.nodes[(i + 1) % f.nodes.size()]));
                }
            }
        }
    }

    int Count(plat::Colour colour, plat::Rect area) const { return plat::fake::count_colour(image, colour, area); }
    void Save(const std::string& name) const { image.write_png(plat::fake::review_image_path(name + ".png")); }

    // In the picture of the whole tunnel model, more than least pixels of
    // mesh lines in each 20-pixel square of a grid over the ground.
    void ExpectGroundLined(int least) const {
        for (int x = 40; x < 1000; x += 80) {
            for (int y = 40; y < 600; y += 80) {
                // The opening spans pixels 470 to 570 across and 270 to 370 down.
                if (x + 20 > 460 && x < 580 && y + 20 > 260 && y < 380) continue;
                EXPECT_GT(Count(kEdgeColour, {x, y, x + 20, y + 20}), least) << x << "," << y;
            }
        }
    }

    // Saved for review; compared tile by tile with the reviewed copy in
    // tests/data (QUARVEL_UPDATE_FIXTURES=1 writes that copy instead).
    void ExpectLikeReviewed(const std::string& file, int tile) const {
        std::optional<plat::Image> expected;
        plat::fake::read_reviewed_copy(image, file, expected);
        if (!expected) return;
        for (int y = 0; y < image.height(); y += tile) {
            for (int x = 0; x < image.width(); x += tile) {
                const plat::Rect r{x, y, x + tile, y + tile};
                for (const plat::Colour c : {kEdgeColour, kTriangleColour, kOpeningColour}) {
                    const int want = plat::fake::count_colour(*expected, c, r);
                    EXPECT_NEAR(plat::fake::count_colour(image, c, r), want, 20 + want / 10)
                        << file << " tile " << x << "," << y;
                }
            }
        }
    }
};

TEST(MeshPicture, TunnelMeshIsGradedRoundItsOpening) {
    QXMesh mesh;
    AddTunnel(mesh, 0.37);
    ASSERT_EQ(mesh.GetNodeCount(), 4 + 949);
    ASSERT_TRUE(mesh.GenerateMesh(kMeshTypeGraded, 0, 1.0, false)) << mesh.GetErrorText();

    // The whole model at 10 pixels a metre with a 20-pixel margin, and the
    // opening at 40 pixels a metre.
    MeshPicture whole(1040, 640, -2.0, 62.0, 104.0, 64.0);
    whole.Draw(mesh);
    whole.Save("tunnel_mesh");
    // The reviewed copy of this one is mesh/generator/tests/data/tunnel_mesh_opening.png.
    MeshPicture opening(800, 800, 40.0, 40.0, 20.0, 20.0);
    opening.Draw(mesh);
    opening.Save("tunnel_mesh_opening");

    // The opening is filled and holds no mesh line; the margin outside the
    // model is empty; the ground between is covered with lines everywhere.
    EXPECT_EQ(opening.Count(kOpeningColour, {340, 340, 460, 460}), 120 * 120);
    EXPECT_EQ(whole.Count(kWhite, {0, 0, 1040, 15}), 1040 * 15);
    EXPECT_EQ(whole.Count(kWhite, {0, 0, 15, 640}), 15 * 640);
    whole.ExpectGroundLined(20);
}

TEST(MeshPicture, TunnelInQuadrilaterals) {
    QXMesh mesh;
    AddTunnel(mesh, 1.0);
    ASSERT_TRUE(mesh.GenerateMesh(kMeshTypeGraded, 1, 1.0, false)) << mesh.GetErrorText();
    ASSERT_EQ(mesh.GetElementType(), kMeshElementQ4);
    const std::vector<shape_checks::Face> faces = shape_checks::Faces(mesh);
    // The opening's 31 segments: one triangle on each side of it; a wide
    // boundary corner may split a quadrilateral into two more.
    EXPECT_LE(int(faces.size()) - shape_checks::CountQuads(faces), 8);
    for (const shape_checks::Face& f : faces) EXPECT_GT(shape_checks::SignedArea(mesh, f.nodes), 0.0);
    mesh_checks::ExpectConsistent(mesh);

    // The model at 10 pixels a metre with a 20-pixel margin, and the opening at 40.
    MeshPicture whole(1040, 640, -2.0, 62.0, 104.0, 64.0);
    whole.DrawFaces(mesh);
    whole.ExpectLikeReviewed("tunnel_quadrilaterals.png", 80);
    MeshPicture opening(800, 800, 40.0, 40.0, 20.0, 20.0);
    opening.DrawFaces(mesh);
    opening.ExpectLikeReviewed("tunnel_quadrilaterals_opening.png", 100);
    // The opening filled with its converted faces, the ground round it lined.
    EXPECT_GT(opening.Count(kOpeningColour, {340, 340, 460, 460}), 120 * 120 * 8 / 10);
    EXPECT_EQ(whole.Count(kWhite, {0, 0, 1040, 15}), 1040 * 15);
    whole.ExpectGroundLined(10);
}

TEST(MeshPicture, MappedRegionInTriangles) {
    // A 20 x 10 model split at x = 10: the left half a mapped region.
    QXMesh mesh;
    std::vector<DPoint> outline;
    for (int k = 0; k < 20; ++k) outline.push_back({double(k), 0});
    for (int k = 0; k < 10; ++k) outline.push_back({20, double(k)});
    for (int k = 20; k > 0; --k) outline.push_back({double(k), 10});
    for (int k = 10; k > 0; --k) outline.push_back({0, double(k)});
    std::vector<DPoint> line;
    for (int k = 0; k <= 10; ++k) line.push_back({10, double(k)});
    mesh.SetExternalBoundaryPoints(outline, false);
    mesh.AddInternalBoundaryPoints(line, kLineKindMaterial);
    ASSERT_TRUE(mesh.GenerateMesh(kMeshTypeGraded, 0, 1.0, false)) << mesh.GetErrorText();
    auto node = [&](double x, double y) {
        for (int i = 4; i < mesh.GetNodeCount(); ++i) {
            if (mesh.GetNode(i)->x() == x && mesh.GetNode(i)->y() == y) return i;
        }
        return -1;
    };
    int s1 = 0, s2 = 0;
    ASSERT_EQ(mesh.AddMappedRegion(s1, s2, node(0, 0), node(10, 0), node(10, 10), node(0, 10), false),
              kMappedRegionDefined);
    ASSERT_TRUE(mesh.GenerateMappedMesh(1, s1, s2, true));
    mesh_checks::ExpectConsistent(mesh);

    // 40 pixels a metre with a 20-pixel margin.
    MeshPicture picture(840, 440, -0.5, 10.5, 21.0, 11.0);
    picture.DrawFaces(mesh);
    picture.ExpectLikeReviewed("mapped_region_triangles.png", 60);
    // The left half's diagonals: cell (0, 0) from (0,0) to (1,1), cell (0, 1) from (2,0) to (1,1).
    const plat::Point a = picture.mapper.world_to_device({0.5, 0.5});
    const plat::Point b = picture.mapper.world_to_device({1.5, 0.5});
    EXPECT_GT(picture.Count(kTriangleColour, {a.x - 2, a.y - 2, a.x + 3, a.y + 3}), 0);
    EXPECT_GT(picture.Count(kTriangleColour, {b.x - 2, b.y - 2, b.x + 3, b.y + 3}), 0);
    EXPECT_EQ(picture.Count(kEdgeColour, {0, 0, 840, 440}), 0);
}

}  // namespace
