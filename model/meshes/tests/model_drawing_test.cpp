#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/meshes/tests/drawn_model.h"
#include "model/meshes/tests/picture_probe.h"
#include "model/objects/settings/property_tables.h"

namespace {

using model_mesh_test::AddDrawnConditions;
using model_mesh_test::ExpectLikeReviewedPicture;
using model_mesh_test::Tiles;
using model_mesh_test::DrawnConditions;
using model_mesh_test::MeshView;
using model_mesh_test::TunnelModel;

// The model's box with a margin for the symbols and their labels.
constexpr double kViewLeft = -14.5;
constexpr double kViewTop = 78.0;
constexpr double kViewWidth = 129.0;
constexpr double kViewHeight = 86.0;

struct DrawnTunnel {
    explicit DrawnTunnel(const DPoint& origin) : model(origin, 3, kSettingsElementT6) {}

    bool Build(std::string& error) {
        if (!model.Build(error)) return false;
        if (!model.AssignThreeStages()) {
            error = "materials";
            return false;
        }
        model.mesh->CopyMaterialsFrom(model.materials.get());
        drawn = AddDrawnConditions(model);
        return true;
    }

    // What the view copies into the mesh and its own record before it draws
    // stage 2 (index 1): the tunnel dug out and lined.
    void Show(MeshView& view, bool groundwater) {
        CMeshDisplaySwitches& d = model.mesh->display();
        d.restraints = true;
        d.distributed_loads = true;
        d.line_loads_and_springs = true;
        d.material_fill = true;
        d.element_outlines = true;
        d.midside_nodes = 1;
        d.boundary_condition_values = true;
        d.groundwater_conditions = groundwater;
        model.mesh->SetDisplayStage(1);
        view.options.current_stage = 1;
        view.options.largest_load_magnitude = model.mesh->ComputeEdgeLoadRange(3, nullptr);
    }

    MeshView Screen() const {
        return MeshView(model.settings, {810, 540}, 96, false, model.At(kViewLeft, kViewTop), kViewWidth,
                        kViewHeight);
    }
    MeshView Paper() const {
        return MeshView(model.settings, {1620, 1080}, 192, true, model.At(kViewLeft, kViewTop), kViewWidth,
                        kViewHeight);
    }

    TunnelModel model;
    DrawnConditions drawn;
};

// The device box of the model box (x1, y1)-(x2, y2) on the view's image.
plat::Rect Region(const MeshView& view, const TunnelModel& model, double x1, double y1, double x2, double y2) {
    const plat::Point a = view.mapper.world_to_device(model.At(x1, y2));
    const plat::Point b = view.mapper.world_to_device(model.At(x2, y1));
    return {a.x, a.y, b.x, b.y};
}

int Pixels(const MeshView& view, plat::Colour colour, const plat::Rect& region) {
    return plat::fake::count_colour(view.image, colour, region);
}

constexpr plat::Colour kRed = plat::rgb(255, 0, 0);
constexpr plat::Colour kBlue = plat::rgb(0, 0, 255);
constexpr plat::Colour kDarkBlue = plat::rgb(0, 0, 128);
constexpr plat::Colour kDarkGreen = plat::rgb(0, 128, 0);
constexpr plat::Colour kMeshLines = plat::rgb(160, 160, 164);

TEST(ModelDrawing, TheTunnelModelShowsItsConditionsOnScreenAndOnPaperAsReviewedWhereverItLies) {
    // The fixtures are the pictures at the origin, written last.
    for (const DPoint origin : {DPoint{500000.0, 4500000.0}, DPoint{0.0, 0.0}}) {
        SCOPED_TRACE(origin.x > 0 ? "at (500000, 4500000)" : "at the origin");
        DrawnTunnel tunnel(origin);
        std::string error;
        ASSERT_TRUE(tunnel.Build(error)) << error;
        const TunnelModel& model = tunnel.model;
        const plat::Colour liner = PlainColour(model.settings->model_data().GetLiner(0)->colour);
        // The meshes made at the two places differ: their lines are compared
        // only with everything else, tile by tile.
        const std::vector<plat::Colour> colours = {kRed, kBlue, kDarkBlue, kDarkGreen, liner};

        MeshView screen = tunnel.Screen();
        tunnel.Show(screen, false);
        screen.Draw(*model.mesh);
        ExpectLikeReviewedPicture(screen.image, "tunnel_model_screen.png", Tiles(screen.image, 9, 6), colours);
        // What a person reads off it: stress loads in red over the top's left,
        // groundwater loads in blue over its right, the liner round the
        // tunnel with its moment and hinge in dark green, the spring's values
        // in dark blue by the right side, supports in red along the bottom.
        EXPECT_GT(Pixels(screen, kRed, Region(screen, model, 0, 61, 30, 78)), 300);
        EXPECT_GT(Pixels(screen, kBlue, Region(screen, model, 62, 61, 80, 78)), 150);
        EXPECT_EQ(Pixels(screen, kBlue, Region(screen, model, 0, 61, 30, 78)), 0);
        EXPECT_GT(Pixels(screen, liner, Region(screen, model, 42, 22, 58, 38)), 300);
        EXPECT_GT(Pixels(screen, kDarkGreen, Region(screen, model, 42, 22, 60, 38)), 20);
        EXPECT_GT(Pixels(screen, kDarkBlue, Region(screen, model, 85, 10, 110, 30)), 50);
        EXPECT_GT(Pixels(screen, kRed, Region(screen, model, 0, -4, 100, 0)), 300);
        // The tunnel is dug out at this stage: no element drawn inside it.
        EXPECT_EQ(Pixels(screen, kMeshLines, Region(screen, model, 47, 27, 53, 33)), 0);

        MeshView groundwater = tunnel.Screen();
        tunnel.Show(groundwater, true);
        groundwater.Draw(*model.mesh);
        ExpectLikeReviewedPicture(groundwater.image, "tunnel_model_screen_groundwater.png",
                                  Tiles(groundwater.image, 9, 6), colours);
        // Heads and infiltration in dark blue instead of loads and supports;
        // the liner stays, its moment and hinge go.
        EXPECT_EQ(Pixels(groundwater, kRed, groundwater.image.bounds()), 0);
        EXPECT_EQ(Pixels(groundwater, kBlue, groundwater.image.bounds()), 0);
        EXPECT_GT(Pixels(groundwater, kDarkBlue, Region(groundwater, model, 50, 59, 100, 64)), 300);
        EXPECT_GT(Pixels(groundwater, kDarkBlue, Region(groundwater, model, 0, 61, 35, 78)), 150);
        EXPECT_GT(Pixels(groundwater, liner, Region(groundwater, model, 42, 22, 58, 38)), 300);
        EXPECT_EQ(Pixels(groundwater, kDarkGreen, Region(groundwater, model, 42, 22, 60, 38)), 0);

        MeshView paper = tunnel.Paper();
        tunnel.Show(paper, false);
        paper.Draw(*model.mesh);
        ExpectLikeReviewedPicture(paper.image, "tunnel_model_paper.png", Tiles(paper.image, 9, 6), colours);
        // On paper the same things at twice the resolution, the midside
        // markers filled: more grey than the outlines alone give.
        EXPECT_GT(Pixels(paper, kRed, Region(paper, model, 0, 61, 30, 78)), 4 * 300);
        EXPECT_GT(Pixels(paper, liner, Region(paper, model, 42, 22, 58, 38)), 4 * 300);
    }
}

TEST(ModelDrawing, AMeshMovedFarFromTheOriginDrawsPixelForPixelAsAtTheOrigin) {
    DrawnTunnel tunnel({0.0, 0.0});
    std::string error;
    ASSERT_TRUE(tunnel.Build(error)) << error;
    CStageMesh& mesh = *tunnel.model.mesh;
    std::vector<plat::Image> pictures;
    for (const bool moved : {false, true}) {
        if (moved) {
            // The same mesh at (500000, 4500000), seen through a view moved with it.
            for (int n = 0; n < mesh.GetNodeCount(); ++n) {
                const CMeshNode* node = mesh.GetNode(n);
                ASSERT_TRUE(mesh.SetNodeXY(n, node->x() + 500000.0, node->y() + 4500000.0));
            }
            tunnel.model.origin = {500000.0, 4500000.0};
        }
        for (const bool groundwater : {false, true}) {
            MeshView view = tunnel.Screen();
            tunnel.Show(view, groundwater);
            view.Draw(mesh);
            pictures.push_back(view.image);
        }
    }
    EXPECT_TRUE(pictures[0].same_pixels(pictures[2]));
    EXPECT_TRUE(pictures[1].same_pixels(pictures[3]));
}

}  // namespace
