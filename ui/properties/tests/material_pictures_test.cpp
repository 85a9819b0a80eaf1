// The staged grid as a person sees it, compared with its reviewed copy: an
// orthotropic plastic Mohr-Coulomb material under finite-element groundwater
// with the shaded stage cells and the two-line headers, then an isotropic one
// with the datum-dependent columns and their three-line headers (only an
// isotropic material has them).
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/units.h"
#include "model/objects/settings/project_settings.h"
#include "platform/testing/image_probe.h"
#include "platform/testing/reviewed_picture.h"
#include "platform/testing/scripted_dialog_runner.h"
#include "ui/properties/staged_material_dialog.h"
#include "ui/properties/tests/reviewed_tiles.h"

using plat::fake::DialogDriver;
using plat::fake::ScriptedDialogRunner;

namespace {

using M = CMaterialProperties;
using S = CStagedMaterialDialog;

TEST(MaterialPictures, StagedGridDrawsAsTheReviewedPicture) {
    CProjectSettings settings;
    const GKT_Units units(kUnitsMetricMPa);
    M orthotropic(&units);
    orthotropic.name = "Rock";
    orthotropic.elastic_type = M::kOrthotropic;
    orthotropic.material_type = M::kPlastic;
    // Stages count from 1 and entries from 0, so stage 1 gets a factor of 0.5 in entry 0 and stage
    // 2 gets 1.0 in entry 1.
    for (const int stage : {1, 2}) {
        CMaterialStageFactors& entry = orthotropic.stage_factors[std::size_t(stage - 1)];
        entry.marked = 1;
        entry.Factor(CMaterialStageFactors::kE1) = 0.5 * stage;
    }
    M datum(&units);
    datum.name = "Clay";
    datum.material_type = M::kPlastic;
    datum.datum_on = 1;
    datum.datum_modulus.on = datum.datum_modulus.cutoff_on = 1;
    datum.datum_cohesion.on = 1;
    datum.datum_friction.on = 1;
    // Without a marked stage there would be no shaded cells, which the colour count below needs.
    datum.stage_factors[0].marked = 1;
    // Stops early if the flags above do not add up to all three datum columns, since the picture
    // would then show another grid.
    ASSERT_TRUE(datum.HasDatumModulus() && datum.HasDatumCohesion() && datum.HasDatumFrictionAngle());
    std::vector<plat::Image> tiles;
    for (M* record : {&orthotropic, &datum}) {
        S staged(units, settings);
        staged.SetStageCount(3);
        // True for the orthotropic material and false for the other, so the two pictures differ in
        // groundwater as well as in material.
        staged.SetFEGroundwater(record == &orthotropic);
        staged.SetMaterial(record);
        ScriptedDialogRunner runner;
        runner.expect(S::IDD, [&](DialogDriver& d) {
            // Moves the focus off the grid, so the painted cells do not depend on where the dialog
            // first puts it.
            d.focus(plat::IDCANCEL);
            const plat::Image grid = d.paint(S::IDC_GRID);
            // Keeps the top 140 pixel rows at most; a shorter grid keeps its own height.
            plat::Image part(grid.width(), std::min(grid.height(), 140));
            part.blit(0, 0, grid, {0, 0, part.width(), part.height()});
            tiles.push_back(part);
            d.close();
        });
        staged.DoModal();
    }
    ASSERT_EQ(tiles.size(), 2u);
    // Checks the shading by itself, so a grid drawn without it fails with a clear cause before the
    // pictures are compared.
    for (const plat::Image& tile : tiles)
        EXPECT_GT(plat::fake::count_colour(tile, S::kStageShade, tile.bounds()), 200);
    plat::Image picture;
    std::vector<plat::Rect> areas;
    ASSERT_TRUE(reviewed_tiles::lay_out(tiles, std::nullopt, picture, areas));
    reviewed_tiles::expect_as_reviewed(picture, areas, "staged_material_grid.png", 100);
}

}  // namespace
