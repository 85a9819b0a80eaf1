#include "framework/cad/controls/tab_color_image_list.h"

#include <gtest/gtest.h>

#include <string>

#include "plat/dialog.h"
#include "platform/testing/image_probe.h"
#include "platform/testing/scripted_dialog_runner.h"

using plat::fake::DialogDriver;
using plat::fake::ScriptedDialogRunner;

namespace {

enum : int { IDD_TABS = 4410, IDC_TABS = 10 };

plat::DialogTemplate tabs_template() {
    plat::DialogTemplate t;
    t.id = IDD_TABS;
    t.size = {200, 80};
    t.add(plat::ControlKind::tab, IDC_TABS, "", 5, 5, 190, 70);
    return t;
}

// Each case: a pixel of the image and what it shows. The swatch's frame
// and the mark are black, the colour the images leave out.
TEST(TabColorImageList, DrawsTheSwatchAndTheMarkWhereTheyBelong) {
    const plat::Colour red = plat::rgb(255, 0, 0), black = 0;
    struct Pixel {
        const char* what;
        bool mark_space;
        bool check;
        int x, y;
        bool is_black;  // else the background (or red inside the swatch)
        bool is_red;
    };
    const Pixel pixels[] = {
        {"frame's top-left corner", false, false, 3, 3, true, false},
        {"frame's bottom-right corner", false, false, 12, 12, true, false},
        {"inside the frame", false, false, 4, 4, false, true},
        {"inside, last pixel", false, false, 11, 11, false, true},
        {"beside the frame", false, false, 13, 8, false, false},
        {"the swatch moves past the mark space", true, false, 11, 3, true, false},
        {"the mark space stays empty without a mark", true, false, 2, 8, false, false},
        {"the mark's first column starts at row 6", true, true, 0, 6, true, false},
        {"and runs three pixels", true, true, 0, 8, true, false},
        {"but no further", true, true, 0, 9, false, false},
        {"its third column is lowest", true, true, 2, 10, true, false},
        {"its last column starts at row 4", true, true, 6, 4, true, false},
        {"nothing right of it", true, true, 7, 6, false, false},
    };
    for (const Pixel& p : pixels) {
        SCOPED_TRACE(p.what);
        CTabColorImageList list;
        list.AttachToTab(nullptr, p.mark_space);
        const plat::Image image = list.MakeImage(red, p.check);
        ASSERT_EQ(image.width(), p.mark_space ? 24 : 16);
        ASSERT_EQ(image.height(), 16);
        const plat::Colour want = p.is_black ? black : p.is_red ? red : list.background();
        EXPECT_EQ(image.pixel(p.x, p.y), want);
    }
}

TEST(TabColorImageList, ATabKeepsOneImageWhateverItsColourBecomes) {
    ScriptedDialogRunner runner;
    plat::Dialog dialog(tabs_template());
    CTabColorImageList list;
    int images_after_first = -1, images_after_second = -1;
    plat::Image painted;
    runner.expect(IDD_TABS, [&](DialogDriver& d) {
        plat::DlgItem* tabs = d.item(IDC_TABS);
        tabs->InsertItem(0, "Joint 1");
        tabs->InsertItem(1, "Joint 2");
        list.AttachToTab(tabs, false);
        EXPECT_EQ(tabs->GetImageList(), &list);
        list.SetTabColor(0, plat::rgb(255, 0, 0), true);
        list.SetTabColor(1, plat::rgb(0, 128, 0), true);
        images_after_first = list.GetImageCount();
        list.SetTabColor(0, plat::rgb(0, 0, 255), true);
        list.SetTabColor(5, plat::rgb(0, 0, 255), true);
        images_after_second = list.GetImageCount();
        painted = d.paint(IDC_TABS);
        // A second attach starts afresh: no tab has an image.
        list.AttachToTab(tabs, true);
        EXPECT_EQ(tabs->GetItemImage(0), -1);
        EXPECT_EQ(list.GetImageCount(), 0);
        d.close();
    });
    dialog.DoModal();
    EXPECT_EQ(images_after_first, 2);
    EXPECT_EQ(images_after_second, 2);
    EXPECT_EQ(plat::fake::count_colour(painted, plat::rgb(255, 0, 0), painted.bounds()), 0) << "the old colour went";
    EXPECT_EQ(plat::fake::count_colour(painted, plat::rgb(0, 0, 255), painted.bounds()), 64);
    EXPECT_EQ(plat::fake::count_colour(painted, plat::rgb(0, 128, 0), painted.bounds()), 64);
}

}  // namespace
