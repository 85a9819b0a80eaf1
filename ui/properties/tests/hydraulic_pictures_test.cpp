// The hydraulic dialog's drop-down controls as a person sees them, side by
// side in one picture compared with its reviewed copy tile by tile: the
// staged lines' grid with its grey first stage cell, a drop-down cell's
// list as it opens, and the flat image combo box's dropped list of
// materials with their swatches, a disabled item and a separator.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "framework/cad/controls/dialog_utils.h"
#include "framework/cad/controls/flat_combo_box.h"
#include "model/objects/settings/groundwater_settings.h"
#include "platform/testing/image_probe.h"
#include "platform/testing/reviewed_picture.h"
#include "platform/testing/scripted_dialog_runner.h"
#include "ui/properties/hydraulic_properties_dialog.h"
#include "ui/properties/tests/reviewed_tiles.h"

using plat::fake::DialogDriver;
using plat::fake::ScriptedDialogRunner;

namespace {

using D = CHydraulicPropertiesDialog;

// Used by the template and by the runner's expectation alike, so the two can't drift apart.
enum : int { IDD_SWATCHES = 4433, IDC_SWATCHES = 41 };

// Smallest host for the flat combo box: a dialog made in memory with one owner-drawn combo, which
// OnInitDialog fills. make() is static because it runs before the base class is built.
class SwatchListDialog : public plat::Dialog {
public:
    SwatchListDialog() : plat::Dialog(make()) {}
    bool OnInitDialog() override {
        plat::Dialog::OnInitDialog();
        // Comes after the base call, and takes over the existing control before its items are
        // filled in and marked.
        box.SubclassDlgItem(IDC_SWATCHES, this);
        const plat::Colour colours[] = {plat::rgb(230, 120, 40), plat::rgb(90, 170, 60), plat::rgb(60, 90, 200),
                                        plat::rgb(200, 200, 60)};
        for (const char* name : {"Clay", "Sand", "Rock", "Fill"}) GetDlgItem(IDC_SWATCHES)->AddString(name);
        // The colours go in the order of the names; the second, rgb(90, 170, 60), is the one the
        // test counts later.
        for (const plat::Colour c : colours) AddColorSwatchImage16(images, c, images.GetImageCount() == 0, 0xFFFFFF);
        // The combo gets the address of images, which is a member and so lives on after this
        // method returns.
        box.SetImageList(&images, true);
        box.SetItemDisabled(2, true);
        box.SetItemSeparator(1, true);
        GetDlgItem(IDC_SWATCHES)->SetCurSel(0);
        return true;
    }
    CFlatComboBoxEx box;
    plat::ImageList images;

private:
    static plat::DialogTemplate make() {
        constexpr unsigned kStyle = plat::WS_TABSTOP;
        plat::DialogTemplate t;
        t.id = IDD_SWATCHES;
        t.caption = "Swatches";
        t.size = {120, 60};
        // CBS_HASSTRINGS lets an owner-drawn combo keep its item texts, which AddString would
        // otherwise treat as plain data.
        t.add(plat::ControlKind::combo_box, IDC_SWATCHES, "", 7, 7, 90, 80,
              kStyle | plat::CBS_DROPDOWNLIST | plat::CBS_OWNERDRAWFIXED | plat::CBS_HASSTRINGS);
        return t;
    }
};

// Collects three tiles in a set order: the grid, the list of a grid cell, the swatch list. The
// checks below use these positions.
TEST(HydraulicPictures, DropDownControlsDrawAsTheReviewedPicture) {
    std::vector<plat::Image> tiles;
    {
        CGroundwaterSettings groundwater;
        groundwater.Reserve(1);
        groundwater.Reserve(2);
        std::vector<CMaterialProperties> materials(1);
        materials[0].name = "Clay";
        materials[0].staged_piezo = 1;
        // Slots 0 and 1 get number 1, the later ones 2, so the grid shows two different entries.
        for (int k = 0; k < kStageSlotCount; ++k) materials[0].SetStagePiezoNumber(k, k < 2 ? 1 : 2);
        D dialog(groundwater, 4, 0);
        dialog.m_materials = materials;
        ScriptedDialogRunner runner;
        runner.expect(D::IDD, [&](DialogDriver& d) {
            // Focus moves to Cancel first, so the grid is painted without it, and before the click
            // below opens a list.
            d.focus(plat::IDCANCEL);
            tiles.push_back(d.paint(D::IDC_GRID));
            const plat::Rect cell = dialog.grid().CellRect(2, D::kPiezoCol);
            d.click_at(D::IDC_GRID, {(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2});
            // If no list opened, the tile is left out rather than read from an empty vector; the
            // count of 3 below then fails.
            if (!d.host().shown_lists().empty()) tiles.push_back(d.host().shown_lists()[0].picture);
            d.close();
        });
        dialog.DoModal();
    }
    {
        SwatchListDialog dialog;
        ScriptedDialogRunner runner;
        runner.expect(IDD_SWATCHES, [&](DialogDriver& d) {
            d.click(IDC_SWATCHES);
            if (!d.host().shown_lists().empty()) tiles.push_back(d.host().shown_lists()[0].picture);
            d.close();
        });
        dialog.DoModal();
    }
    // Has to stop the test here, because the checks below index tiles[2].
    ASSERT_EQ(tiles.size(), 3u);

    plat::Image picture;
    std::vector<plat::Rect> areas;
    ASSERT_TRUE(reviewed_tiles::lay_out(tiles, plat::rgb(200, 200, 200), picture, areas));
    // The first stage's grey text, the swatches and the separator's line are there to count.
    EXPECT_GT(plat::fake::count_colour(tiles[0], plat::rgb(128, 128, 128), tiles[0].bounds()), 5);
    EXPECT_GT(plat::fake::count_colour(tiles[2], plat::rgb(90, 170, 60), tiles[2].bounds()), 30);
    EXPECT_GT(plat::fake::count_colour(tiles[2], CFlatComboBoxEx::kSeparatorColour, tiles[2].bounds()), 30);
    reviewed_tiles::expect_as_reviewed(picture, areas, "hydraulic_controls.png", 50);
}

}  // namespace
