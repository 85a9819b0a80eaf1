#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/core/units.h"
#include "framework/entities/view_mapper.h"
#include "mesh/generator/mesh.h"
#include "plat/gdi.h"
#include "plat/image.h"
#include "platform/testing/image_probe.h"

namespace {

constexpr plat::Colour kWhite = plat::rgb(255, 255, 255);
constexpr plat::Colour kEdgeColour = plat::rgb(0, 0, 160);
constexpr plat::Colour kOpeningColour = plat::rgb(200, 200, 200);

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

    int Count(plat::Colour colour, plat::Rect area) const { return plat::fake::count_colour(image, colour, area); }
    void Save(const std::string& name) const { image.write_png(plat::fake::review_image_path(name + ".png")); }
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
    for (int x = 40; x < 1000; x += 80) {
        for (int y = 40; y < 600; y += 80) {
            // The opening spans pixels 470 to 570 across and 270 to 370 down.
            if (x + 20 > 460 && x < 580 && y + 20 > 260 && y < 380) continue;
            EXPECT_GT(whole.Count(kEdgeColour, {x, y, x + 20, y + 20}), 20) << x << "," << y;
        }
    }
}

}  // namespace
