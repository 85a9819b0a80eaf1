#include "platform/src/wx/wx_print_dialog.h"

#include <gtest/gtest.h>

#include "plat/gdi.h"
#include "plat/print.h"

namespace {

using plat::wx::replay_transform;

plat::PageInfo a4_at(int dpi, int orientation = plat::DMORIENT_PORTRAIT) {
    plat::PageSetup setup;
    setup.dpi = dpi;
    setup.orientation = orientation;
    setup.unprintable_left_mm = setup.unprintable_top_mm = 5;
    return setup.page_info();
}

TEST(WxPrintDialog, RecordedSheetsLandOnTheChosenPaper) {
    const plat::PageInfo page = a4_at(300);
    struct Case {
        const char* name;
        int printer_dpi;
        plat::Size paper;
        double scale, x, y;
    };
    const Case cases[] = {
        {"the laid-out sheet", 300, page.physical, 1.0, 0, 0},
        {"a finer printer", 600, {2 * page.physical.cx, 2 * page.physical.cy}, 2.0, 0, 0},
        {"rounding of the resolutions", 300, {page.physical.cx + 1, page.physical.cy - 1}, 1.0, 0, 0},
        // Landscape chosen in the dialog: the portrait sheet fits the height, centred across.
        {"another orientation", 300, {page.physical.cy, page.physical.cx}, 2480.0 / 3508.0,
         (3508 - 2480 * 2480.0 / 3508.0) / 2, 0},
        // Letter is wider and shorter than A4: the height decides.
        {"letter paper", 300, {2550, 3300}, 3300.0 / 3508.0, (2550 - 2480 * 3300.0 / 3508.0) / 2, 0},
    };
    ASSERT_EQ(page.physical, (plat::Size{2480, 3508}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const plat::wx::ReplayTransform t = replay_transform(page, c.printer_dpi, c.paper);
        EXPECT_NEAR(t.scale, c.scale, 1e-9);
        EXPECT_NEAR(t.x, c.x, 1e-6);
        EXPECT_NEAR(t.y, c.y, 1e-6);
    }
}

TEST(WxPrintDialog, ThePrintedPaperIsTheNextJobsPageSetUp) {
    struct Case {
        const char* name;
        double width_mm, height_mm;
        std::string paper;
        int orientation;
    };
    const Case cases[] = {
        {"A4 portrait", 210, 297, "A4", plat::DMORIENT_PORTRAIT},
        {"A4 landscape", 297, 210, "A4", plat::DMORIENT_LANDSCAPE},
        {"letter in whole millimetres", 216, 279, "Letter", plat::DMORIENT_PORTRAIT},
        {"another size", 150, 100, "Custom", plat::DMORIENT_LANDSCAPE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plat::PageSetup setup;
        setup.printer_name = "office";
        plat::wx::apply_printed_paper(c.width_mm, c.height_mm, setup);
        EXPECT_EQ(setup.paper.name, c.paper);
        EXPECT_EQ(setup.orientation, c.orientation);
        EXPECT_LE(setup.paper.width_mm, setup.paper.height_mm) << "kept as the sheet held in portrait";
        EXPECT_EQ(setup.printer_name, "office");
    }
    plat::PageSetup untouched;
    untouched.orientation = plat::DMORIENT_LANDSCAPE;
    plat::wx::apply_printed_paper(0, 0, untouched);
    EXPECT_EQ(untouched.orientation, plat::DMORIENT_LANDSCAPE) << "nothing printed, nothing learnt";
}

// Without a running application there is no dialog to ask: nothing prints.
TEST(WxPrintDialog, NoApplicationNoPrinting) {
    struct Page : plat::Printable {
        void OnPrint(plat::Dc&, plat::PrintInfo&) override { ++printed; }
        int printed = 0;
    } page;
    install_wx_print_dialogs();
    plat::PageSetup setup;
    const plat::PrintJobResult result = plat::run_interactive_print_job(page, setup, "Model1");
    EXPECT_TRUE(result.cancelled);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(page.printed, 0);
    plat::set_print_dialog_handler({});
}

}  // namespace
