// The property dialogs' own controls as a person sees them, side by side in
// one picture compared with its reviewed copy tile by tile: the tab strip
// with the joints' swatches, the colour picker's button, its palette, and
// the staged grid with its shaded stage cells and two-line headers.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/units.h"
#include "model/objects/settings/project_settings.h"
#include "platform/testing/image_probe.h"
#include "platform/testing/reviewed_picture.h"
#include "platform/testing/scripted_dialog_runner.h"
#include "ui/controls/colour_picker.h"
#include "ui/properties/joint_properties_dialog.h"
#include "ui/properties/staged_joint_dialog.h"
#include "ui/properties/tests/reviewed_tiles.h"

using plat::fake::DialogDriver;
using plat::fake::ScriptedDialogRunner;

namespace {

// The control painted alone, while the dialog runs its first display.
plat::Image painted(plat::Dialog& dialog, int template_id, int control_id) {
    ScriptedDialogRunner runner;
    plat::Image image;
    runner.expect(template_id, [&](DialogDriver& d) {
        d.focus(plat::IDCANCEL);
        image = d.paint(control_id);
        d.close();
    });
    dialog.DoModal();
    return image;
}

TEST(PropertyPictures, ControlsDrawAsTheReviewedPicture) {
    CProjectSettings settings;
    settings.analysis().SetNumStages(5);
    const GKT_Units units(kUnitsMetricMPa);
    std::vector<plat::Image> tiles;

    {
        CJointPropertiesDialog dialog(settings, units, 1);
        dialog.m_joints = settings.model_data().joints;
        dialog.m_default_colours = settings.model_data().joint_colours;
        dialog.m_used.assign(dialog.m_joints.size(), 0);
        dialog.m_stage_count = 5;
        const plat::Image strip = painted(dialog, CJointPropertiesDialog::IDD, CJointPropertiesDialog::IDC_TABS);
        // The first tabs and the top of the page.
        plat::Image part(std::min(strip.width(), 360), 40);
        part.blit(0, 0, strip, {0, 0, part.width(), part.height()});
        tiles.push_back(part);
    }
    {
        CJointPropertiesDialog dialog(settings, units, 3);
        dialog.m_joints = settings.model_data().joints;
        dialog.m_default_colours = settings.model_data().joint_colours;
        dialog.m_used.assign(dialog.m_joints.size(), 0);
        tiles.push_back(painted(dialog, CJointPropertiesDialog::IDD, CJointPropertiesDialog::IDC_COLOUR));
    }
    {
        CColourPaletteDialog palette(plat::rgb(255, 0, 0), plat::rgb(255, 157, 0), "Default");
        tiles.push_back(painted(palette, CColourPaletteDialog::IDD, CColourPaletteDialog::IDC_CELLS));
    }
    {
        CJointProperties record;
        record.SetName("Joint 1");
        for (const int stage : {1, 3}) {
            CJointStageFactors& entry = record.stage_factors[std::size_t(stage - 1)];
            entry.defined = 1;
            entry.factors[CJointStageFactors::kCohesion] = 0.5 * stage;
        }
        CStagedJointDialog staged(units, settings, 2);
        staged.SetStageCount(5);
        staged.SetRecord(&record);
        staged.SetCriterion(CJointProperties::kMohrCoulomb);
        staged.SetAdditionalPressure(true);
        const plat::Image grid = painted(staged, CStagedJointDialog::IDD, CStagedJointDialog::IDC_GRID);
        plat::Image part(grid.width(), std::min(grid.height(), 120));
        part.blit(0, 0, grid, {0, 0, part.width(), part.height()});
        tiles.push_back(part);
    }

    plat::Image picture;
    std::vector<plat::Rect> areas;
    ASSERT_TRUE(reviewed_tiles::lay_out(tiles, plat::rgb(200, 200, 200), picture, areas));
    // The stage cells' shade and the strip's swatches are there to count.
    EXPECT_GT(plat::fake::count_colour(tiles[3], CStagedJointDialog::kStageShade, tiles[3].bounds()), 200);
    EXPECT_GT(plat::fake::count_colour(tiles[0], settings.model_data().joint_colours[0] & 0xFFFFFF, tiles[0].bounds()),
              60);
    reviewed_tiles::expect_as_reviewed(picture, areas, "property_controls.png", 100);
}

}  // namespace
