/*
 * Checks how recorded pages get from the layout's pixels onto the paper chosen in the print
 * dialog. The arithmetic is tested first, by itself: replay_transform() for scale and offset,
 * put_origin_on_paper() for the printer context's matrix, and apply_printed_paper() for carrying
 * the paper over to the next job. Then a real job is recorded through run_print_job(), replayed
 * onto an image and probed pixel by pixel. The last test runs the interactive path with no
 * application, where nothing may print.
 */
#include "platform/src/wx/wx_print_dialog.h"

#include <cairo/cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>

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
        // Factor from the recorded sheet's pixels to the printer's, and where the sheet's corner
        // lands on the paper.
        double scale, x, y;
    };
    // The scale is the smaller of the two ratios, so the whole sheet fits. For letter, 2550 / 2480
    // is above 1 but 3300 / 3508 is about 0.941; the sheet becomes about 2333 wide and is moved
    // right by half the rest, about 108.5. A difference of a single pixel counts as rounding and
    // must not change the scale.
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
    // The expected numbers above are written out for this size, so the cases mean nothing if the
    // layout gives another one.
    ASSERT_EQ(page.physical, (plat::Size{2480, 3508}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const plat::wx::ReplayTransform t = replay_transform(page, c.printer_dpi, c.paper);
        EXPECT_NEAR(t.scale, c.scale, 1e-9);
        EXPECT_NEAR(t.x, c.x, 1e-6);
        EXPECT_NEAR(t.y, c.y, 1e-6);
    }
}

// The printer's context as the toolkit and wx leave it: the paper's pixels
// scaled to points, moved by the difference of two margins, and for a page
// turned on a portrait sheet, turned. The paper then lies on the device's
// sheet from its corner, scale and turn kept.
TEST(WxPrintDialog, ThePrintersOriginGoesOnThePapersCorner) {
    struct Case {
        const char* name;
        cairo_matrix_t given;
        double right, bottom;  // the paper's far corner on the device
    };
    // 72 points to the inch at 300 pixels to the inch: 0.24 points per pixel, which makes the
    // paper 841.92 by 595.2 points.
    const double s = 72.0 / 300;
    const plat::Size paper{3508, 2480};  // A4 landscape at 300 dpi
    const Case cases[] = {
        {"moved by a margin", {s, 0, 0, s, 22.32, 0}, paper.cx * s, paper.cy * s},
        {"moved both ways", {s, 0, 0, s, -9, 40.3}, paper.cx * s, paper.cy * s},
        {"turned a quarter", {0, s, -s, 0, 17, 5}, paper.cy * s, paper.cx * s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the context's matrix is looked at and nothing is drawn, so the surface's size does
        // not matter.
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 10, 10);
        cairo_t* cr = cairo_create(surface);
        cairo_set_matrix(cr, &c.given);
        plat::wx::put_origin_on_paper(cr, paper);
        double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
        // All four corners are needed because a turn changes which one ends up top left. In the
        // quarter turn, device x falls as y grows, so the paper's own origin lands at the top
        // right.
        for (const auto& [x0, y0] : {std::pair<double, double>{0, 0}, {paper.cx, 0}, {0, paper.cy}, {paper.cx, paper.cy}}) {
            double x = x0, y = y0;
            cairo_user_to_device(cr, &x, &y);
            left = std::min(left, x), top = std::min(top, y), right = std::max(right, x), bottom = std::max(bottom, y);
        }
        EXPECT_NEAR(left, 0, 1e-9);
        EXPECT_NEAR(top, 0, 1e-9);
        EXPECT_NEAR(right, c.right, 1e-9);
        EXPECT_NEAR(bottom, c.bottom, 1e-9);
        cairo_matrix_t now;
        cairo_get_matrix(cr, &now);
        // Compared exactly, not nearly: only the translation may change, and these factors must
        // come through without being recomputed.
        EXPECT_EQ(now.xx, c.given.xx);
        EXPECT_EQ(now.xy, c.given.xy);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
}

TEST(WxPrintDialog, ThePrintedPaperIsTheNextJobsPageSetUp) {
    struct Case {
        const char* name;
        double width_mm, height_mm;
        std::string paper;
        int orientation;
    };
    // Sizes come in whole millimetres as printed. Letter is really 215.9 by 279.4, so 216 by 279
    // has to match with some tolerance. The sheet of 150 by 100 matches no known paper and is
    // wider than high, so it is stored as 100 by 150, landscape.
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
    // Zero sizes mean that no sheet is known; the earlier orientation has to survive.
    plat::PageSetup untouched;
    untouched.orientation = plat::DMORIENT_LANDSCAPE;
    plat::wx::apply_printed_paper(0, 0, untouched);
    EXPECT_EQ(untouched.orientation, plat::DMORIENT_LANDSCAPE) << "nothing printed, nothing learnt";
}

// A sheet of paper in the printer's pixels, white, to replay pages onto.
struct Paper {
    // The surface is declared before the context and so exists when cairo_create() needs it. It is
    // painted white because a new image surface starts out as zeros, which black() would take for
    // ink.
    explicit Paper(plat::Size size)
        : surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, size.cx, size.cy)), cr(cairo_create(surface)) {
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
    }
    ~Paper() {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    // Cairo may hold back drawing, so the surface is flushed before its memory is read. Rows are
    // found by the stride, which can be larger than four bytes times the width, and the mask drops
    // the unused top byte of RGB24. x and y are not checked against the size.
    bool black(int x, int y) {
        cairo_surface_flush(surface);
        const unsigned char* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
        const auto pixel = *reinterpret_cast<const std::uint32_t*>(row + 4 * x);
        return (pixel & 0xFFFFFF) == 0;
    }
    cairo_surface_t* surface;
    cairo_t* cr;
};

TEST(WxPrintDialog, RecordedPagesReplayWhereTheJobDrewThem) {
    // Each page: a black block at the printable area's corner, wider on later pages.
    struct Blocks : plat::Printable {
        bool OnPreparePrinting(plat::PrintInfo& info) override {
            // Two pages are needed to show that replay() picks the right one.
            info.max_page = 2;
            return true;
        }
        void OnPrint(plat::Dc& dc, plat::PrintInfo& info) override {
            // Coordinates start at the printable area's corner, not the sheet's. The width tells
            // the pages apart: 100 on the first, 200 on the second.
            dc.FillSolidRect({0, 0, 100 * info.current_page, 50}, plat::rgb(0, 0, 0));
        }
    } blocks;
    plat::PageSetup setup;
    setup.dpi = 100;
    setup.unprintable_left_mm = 10;
    setup.unprintable_top_mm = 5;
    const plat::PageInfo page = setup.page_info();
    // At 100 dpi, 10 mm is 39.37 pixels and 5 mm is 19.69, rounded to 39 and 20. The probes below
    // are built on these two numbers.
    ASSERT_EQ(page.printable.left, 39);
    ASSERT_EQ(page.printable.top, 20);

    plat::wx::RecordedJob job(page);
    const plat::PrintJobResult result = plat::run_print_job(blocks, job, {"Model1"});
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(job.page_count(), 2);
    EXPECT_EQ(job.title(), "Model1");

    {
        // The same sheet at twice the resolution.
        Paper paper({2 * page.physical.cx, 2 * page.physical.cy});
        // Pages are counted from 0 here and from 1 in PrintInfo, so index 1 is the page with the
        // wide block.
        ASSERT_TRUE(job.replay(paper.cr, 1, replay_transform(page, 200, {2 * page.physical.cx, 2 * page.physical.cy})));
        EXPECT_TRUE(paper.black(2 * 39 + 1, 2 * 20 + 1));
        // The block's right edge is at 2 * 239 = 478 and its bottom at 2 * 70 = 140; the probe at
        // 476, 138 lies just inside.
        EXPECT_TRUE(paper.black(2 * (39 + 200) - 2, 2 * (20 + 50) - 2)) << "page 2's block is 200 wide";
        EXPECT_FALSE(paper.black(2 * 39 - 2, 2 * 20 + 1)) << "nothing left of the printable area";
        EXPECT_FALSE(paper.black(2 * (39 + 200) + 2, 2 * 20 + 1));
    }
    {
        // Landscape paper: the portrait sheet fitted to its height, centred.
        const plat::Size landscape{page.physical.cy, page.physical.cx};
        Paper paper(landscape);
        const plat::wx::ReplayTransform t = replay_transform(page, 100, landscape);
        ASSERT_TRUE(job.replay(paper.cr, 0, t));
        const int x = int(t.x + 39 * t.scale), y = int(t.y + 20 * t.scale);
        // The scaled edges fall between pixels and may be blended, so the probes keep a few pixels
        // away from them on either side.
        EXPECT_TRUE(paper.black(x + 2, y + 2));
        EXPECT_FALSE(paper.black(x - 3, y + 2));
    }
    // A missing context is refused with false, not used.
    EXPECT_FALSE(job.replay(nullptr, 0, {}));
    Paper none({10, 10});
    EXPECT_FALSE(job.replay(none.cr, 2, {})) << "there is no third page";

    // Aborting throws away the pages already recorded.
    job.abort_document();
    EXPECT_EQ(job.page_count(), 0);
}

// Without a running application there is no dialog to ask: nothing prints.
TEST(WxPrintDialog, NoApplicationNoPrinting) {
    struct Page : plat::Printable {
        // Counts the pages asked for, to show that the job never got as far as drawing.
        void OnPrint(plat::Dc&, plat::PrintInfo&) override { ++printed; }
        int printed = 0;
    } page;
    install_wx_print_dialogs();
    plat::PageSetup setup;
    const plat::PrintJobResult result = plat::run_interactive_print_job(page, setup, "Model1");
    EXPECT_TRUE(result.cancelled);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(page.printed, 0);
    // The handler is global; an empty one takes it out again so that later tests do not find it
    // installed.
    plat::set_print_dialog_handler({});
}

}  // namespace
