#include "plat/print.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/testing/image_probe.h"
#include "platform/testing/pdf_probe.h"

namespace {

namespace fs = std::filesystem;
using namespace plat;

constexpr Colour kBlack = rgb(0, 0, 0);
constexpr Colour kWhite = rgb(255, 255, 255);

class PrintTest : public ::testing::Test {
protected:
    PrintTest() : folder(fs::path(::testing::TempDir()) / ("print_" + std::to_string(::getpid()) + "_" + name())) {
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    ~PrintTest() override { fs::remove_all(folder); }
    static std::string name() { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }

    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
        return names;
    }

    fs::path folder;
};

// Logs the calls of the print loop and draws a frame inside the printable
// area and the page number on every page.
class LoggingPrintable : public Printable {
public:
    bool OnPreparePrinting(PrintInfo& info) override {
        log.push_back("prepare");
        if (pages > 0) info.max_page = pages;
        return accept && info.DoPreparePrinting();
    }
    void OnBeginPrinting(Dc& dc, PrintInfo&) override {
        log.push_back(std::string("begin") + (dc.IsPrinting() ? " printing" : ""));
    }
    void OnPrepareDC(Dc& dc, PrintInfo* info) override {
        Printable::OnPrepareDC(dc, info);
        if (info->current_page == stop_at) info->continue_printing = false;
        log.push_back("dc " + std::to_string(info->current_page));
    }
    void OnPrint(Dc& dc, PrintInfo& info) override {
        log.push_back("print " + std::to_string(info.current_page));
        if (info.current_page == 1 && grow_to > 0) info.max_page = grow_to;
        const Rect& r = info.draw_rect;
        dc.SelectStockObject(BLACK_PEN);
        dc.SelectStockObject(NULL_BRUSH);
        dc.Rectangle(r.left + 100, r.top + 100, r.right - 100, r.bottom - 100);
        dc.SelectObject(point_font(240, "Liberation Sans", dc));
        dc.TextOut(r.left + 300, r.top + 300, "Page " + std::to_string(info.current_page));
    }
    void OnEndPrinting(Dc&, PrintInfo&) override { log.push_back("end"); }

    std::vector<std::string> log;
    int pages = 0;     // the max page set in OnPreparePrinting; 0 keeps it open
    int grow_to = 0;   // the max page set while page 1 prints
    int stop_at = 0;   // OnPrepareDC clears the continue flag on this page
    bool accept = true;
};

// The smallest rectangle of the pixels darker than mid-grey.
Rect dark_extent(const Image& image) {
    Rect r{image.width(), image.height(), 0, 0};
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (red_of(image.pixel(x, y)) < 160) {
                r.left = std::min(r.left, x), r.top = std::min(r.top, y);
                r.right = std::max(r.right, x + 1), r.bottom = std::max(r.bottom, y + 1);
            }
    return r;
}

PageInfo a4(int orientation = DMORIENT_PORTRAIT, int dpi = 150) {
    PageSetup setup;
    setup.dpi = dpi;
    setup.orientation = orientation;
    return setup.page_info();
}

TEST(PageSetup, GivesThePageInDevicePixels) {
    struct Case {
        const char* name;
        PageSetup setup;
        PageInfo expected;
    };
    PageSetup letter_landscape;
    letter_landscape.paper = PaperSize::letter();
    letter_landscape.orientation = DMORIENT_LANDSCAPE;
    letter_landscape.dpi = 100;
    PageSetup edges;
    edges.dpi = 254;  // 10 pixels a millimetre
    edges.unprintable_left_mm = 1, edges.unprintable_top_mm = 2, edges.unprintable_right_mm = 3;
    edges.unprintable_bottom_mm = 4;
    PageSetup edges_turned = edges;
    edges_turned.orientation = DMORIENT_LANDSCAPE;
    const Case cases[] = {
        {"A4 portrait at 300 dpi", PageSetup{}, {300, 300, {2480, 3508}, {0, 0, 2480, 3508}, DMORIENT_PORTRAIT}},
        {"Letter landscape at 100 dpi", letter_landscape,
         {100, 100, {1100, 850}, {0, 0, 1100, 850}, DMORIENT_LANDSCAPE}},
        {"unprintable edges", edges, {254, 254, {2100, 2970}, {10, 20, 2070, 2930}, DMORIENT_PORTRAIT}},
        // The portrait top edge lies on the left of the landscape page.
        {"edges turned with the page", edges_turned,
         {254, 254, {2970, 2100}, {20, 30, 2970 - 40, 2100 - 10}, DMORIENT_LANDSCAPE}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.setup.page_info(), c.expected);
    }
}

TEST(PrintJob, LoopsOverPagesAsTheClassLibraryDoes) {
    struct Case {
        const char* name;
        int pages, grow_to, stop_at, from, to;
        std::vector<int> printed;
        int stopped_on;  // the page whose OnPrepareDC ended the job, 0 for none
    };
    const Case cases[] = {
        {"three known pages", 3, 0, 0, 1, PrintInfo::open_page_count, {1, 2, 3}, 0},
        {"an open page count stops after page 1", 0, 0, 0, 1, PrintInfo::open_page_count, {1}, 2},
        {"the last page set while printing", 0, 4, 0, 1, PrintInfo::open_page_count, {1, 2, 3, 4}, 0},
        {"the continue flag cleared on page 3", 5, 0, 3, 1, PrintInfo::open_page_count, {1, 2}, 3},
        {"a range of pages", 5, 0, 0, 2, 3, {2, 3}, 0},
        {"a range beyond the last page", 2, 0, 0, 1, 9, {1, 2}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoggingPrintable printable;
        printable.pages = c.pages, printable.grow_to = c.grow_to, printable.stop_at = c.stop_at;
        PreviewTarget target(a4(DMORIENT_PORTRAIT, 40), 0.1);
        PrintJobOptions options;
        options.from_page = c.from, options.to_page = c.to;
        const PrintJobResult result = run_print_job(printable, target, options);
        EXPECT_TRUE(result.ok) << result.error;
        EXPECT_EQ(result.pages, int(c.printed.size()));
        EXPECT_EQ(target.pages().size(), c.printed.size());
        std::vector<std::string> expected = {"prepare", "begin printing"};
        for (int page : c.printed) {
            expected.push_back("dc " + std::to_string(page));
            expected.push_back("dc " + std::to_string(page));
            expected.push_back("print " + std::to_string(page));
        }
        // The page on which OnPrepareDC stops is asked once.
        if (c.stopped_on) expected.push_back("dc " + std::to_string(c.stopped_on));
        expected.push_back("end");
        EXPECT_EQ(printable.log, expected);
    }
}

TEST(PrintJob, CancelledPreparationStartsNothing) {
    LoggingPrintable printable;
    printable.accept = false;
    PreviewTarget target(a4(), 0.1);
    const PrintJobResult result = run_print_job(printable, target);
    EXPECT_TRUE(result.cancelled);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(printable.log, std::vector<std::string>{"prepare"});
    EXPECT_TRUE(target.pages().empty());
}

TEST_F(PrintTest, PdfPagesHaveThePaperTheOrientationAndTheDrawing) {
    struct Case {
        const char* name;
        int orientation;
        Size points;
    };
    const Case cases[] = {{"portrait", DMORIENT_PORTRAIT, {595, 842}}, {"landscape", DMORIENT_LANDSCAPE, {842, 595}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path pdf = folder / (std::string(c.name) + ".pdf");
        LoggingPrintable printable;
        printable.pages = 2;
        CairoFileTarget target(pdf, CairoFileTarget::Format::pdf, a4(c.orientation));
        const PrintJobResult result = run_print_job(printable, target, {"Drawing", 1, PrintInfo::open_page_count});
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_EQ(fake::pdf_page_count(pdf), 2);
        EXPECT_EQ(fake::pdf_page_size(pdf, 1), c.points);
        const std::vector<std::string> texts = fake::pdf_page_texts(pdf);
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(fake::words_of(texts[0]), (std::vector<std::string>{"Page", "1"}));
        EXPECT_EQ(fake::words_of(texts[1]), (std::vector<std::string>{"Page", "2"}));

        // At the printer's resolution the frame lies 100 pixels inside the page.
        const PageInfo page = a4(c.orientation);
        const std::optional<Image> image = fake::pdf_page_image(pdf, 2, 150, folder);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width(), page.physical.cx);
        const Rect frame = fake::extent_of(*image, kBlack, {0, 0, image->width(), image->height()});
        EXPECT_NEAR(frame.left, 100, 1);
        EXPECT_NEAR(frame.top, 100, 1);
        EXPECT_NEAR(frame.right, page.physical.cx - 100, 1);
        EXPECT_NEAR(frame.bottom, page.physical.cy - 100, 1);
    }
    EXPECT_EQ(files().size(), 2u) << "no temporary file is left behind";
}

TEST_F(PrintTest, PrinterContextAnswersThePage) {
    PageSetup setup;
    setup.dpi = 254;
    setup.unprintable_left_mm = 5, setup.unprintable_top_mm = 4, setup.unprintable_right_mm = 3;
    setup.unprintable_bottom_mm = 2;
    struct Probe : Printable {
        std::vector<int> caps;
        bool printing = false;
        void OnPrint(Dc& dc, PrintInfo& info) override {
            for (int index : std::initializer_list<int>{PHYSICALWIDTH, PHYSICALHEIGHT, PHYSICALOFFSETX,
                                                        PHYSICALOFFSETY, LOGPIXELSX, LOGPIXELSY, HORZRES, VERTRES})
                caps.push_back(dc.GetDeviceCaps(index));
            caps.push_back(info.draw_rect.right);
            caps.push_back(info.draw_rect.bottom);
            printing = dc.IsPrinting();
        }
    } probe;
    CairoFileTarget target(folder / "caps.pdf", CairoFileTarget::Format::pdf, setup.page_info());
    ASSERT_TRUE(run_print_job(probe, target).ok);
    EXPECT_EQ(probe.caps, (std::vector<int>{2100, 2970, 50, 40, 254, 254, 2020, 2910, 2020, 2910}));
    EXPECT_TRUE(probe.printing);
}

TEST_F(PrintTest, PrinterContextMeasuresLinesAsItsText) {
    // On a page scaled to points, a line's height is that of its text.
    struct Probe : Printable {
        std::vector<int> heights;
        void OnPrint(Dc& dc, PrintInfo&) override {
            dc.SelectObject(point_font(100, "Liberation Sans", dc));
            heights = {dc.GetTextMetrics().height, dc.GetTextExtent("Hg").cy, dc.GetTextExtent("").cx};
            Rect r{0, 0, 1000, 0};
            heights.push_back(dc.DrawText("one\ntwo", r, DT_CALCRECT));
        }
    } probe;
    CairoFileTarget target(folder / "metrics.pdf", CairoFileTarget::Format::pdf, a4(DMORIENT_PORTRAIT, 300));
    ASSERT_TRUE(run_print_job(probe, target).ok);
    ASSERT_EQ(probe.heights.size(), 4u);
    EXPECT_NEAR(probe.heights[0], 48, 2) << "10 points at 300 dpi";
    EXPECT_EQ(probe.heights[0], probe.heights[1]);
    EXPECT_EQ(probe.heights[2], 0);
    EXPECT_EQ(probe.heights[3], 2 * probe.heights[0]);
}

TEST_F(PrintTest, FailedDocumentLeavesTheOldFileAsItWas) {
    const fs::path pdf = folder / "kept.pdf";
    {
        std::ofstream out(pdf);
        out << "the good file";
    }
    // No page: nothing replaces the file.
    LoggingPrintable nothing;
    nothing.pages = 3;
    nothing.stop_at = 1;
    CairoFileTarget empty(pdf, CairoFileTarget::Format::pdf, a4());
    const PrintJobResult none = run_print_job(nothing, empty);
    EXPECT_FALSE(none.ok);
    EXPECT_EQ(none.error, "The document has no pages to print.");

    // A folder that does not exist: the document cannot begin.
    LoggingPrintable printable;
    printable.pages = 1;
    CairoFileTarget nowhere(folder / "missing" / "out.pdf", CairoFileTarget::Format::pdf, a4());
    const PrintJobResult missing = run_print_job(printable, nowhere);
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.error.find("cannot create a file in"), std::string::npos) << missing.error;
    EXPECT_EQ(printable.log, (std::vector<std::string>{"prepare"}));

    // A job dropped half-way leaves nothing either.
    {
        CairoFileTarget dropped(pdf, CairoFileTarget::Format::pdf, a4());
        ASSERT_TRUE(dropped.begin_document("x"));
        ASSERT_NE(dropped.begin_page(), nullptr);
        ASSERT_TRUE(dropped.end_page());
        EXPECT_EQ(files().size(), 2u);
    }

    std::ifstream in(pdf);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the good file");
    EXPECT_EQ(files(), std::vector<std::string>{"kept.pdf"});
}

TEST_F(PrintTest, PostScriptFileHasItsPagesAndOrientation) {
    const fs::path ps = folder / "job.ps";
    LoggingPrintable printable;
    printable.pages = 2;
    CairoFileTarget target(ps, CairoFileTarget::Format::postscript, a4(DMORIENT_LANDSCAPE));
    ASSERT_TRUE(run_print_job(printable, target, {"Job", 1, PrintInfo::open_page_count}).ok);
    std::ifstream in(ps, std::ios::binary);
    const std::string text(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(text.rfind("%!PS", 0), 0u);
    EXPECT_NE(text.find("%%Pages: 2"), std::string::npos);
    EXPECT_NE(text.find("%%PageOrientation: Landscape"), std::string::npos);
    EXPECT_NE(text.find("%%Title: Job"), std::string::npos);
}

TEST(PreviewTarget, RendersScaledPages) {
    LoggingPrintable printable;
    printable.pages = 2;
    PreviewTarget target(a4(DMORIENT_PORTRAIT, 200), 0.25);
    ASSERT_TRUE(run_print_job(printable, target).ok);
    ASSERT_EQ(target.pages().size(), 2u);
    const Image& page = target.pages()[1];
    EXPECT_EQ(page.width(), target.page_size().cx);
    EXPECT_EQ(page.width(), 414);  // 1654 pixels at a quarter
    // The hairline frame stays visible at a quarter of the printer's pixels.
    const Rect frame = dark_extent(page);
    EXPECT_NEAR(frame.left, 25, 1);
    EXPECT_NEAR(frame.top, 25, 1);
    EXPECT_NEAR(frame.right, page.width() - 25, 1);
    EXPECT_EQ(page.pixel(5, 5), kWhite);
    EXPECT_GT(fake::count_not_colour(page, kWhite, {75, 75, 200, 100}), 20) << "the page number";

    // Only the pages asked for become images.
    PreviewTarget some(a4(DMORIENT_PORTRAIT, 40), 0.5);
    some.render_only(2, 2);
    LoggingPrintable three;
    three.pages = 3;
    const PrintJobResult result = run_print_job(three, some);
    EXPECT_EQ(result.pages, 3);
    EXPECT_EQ(result.max_page, 3);
    EXPECT_EQ(some.pages().size(), 1u);
    EXPECT_EQ(some.page_numbers(), std::vector<int>{2});

    // One image pixel per printer pixel is the page as printed.
    PreviewTarget exact(a4(DMORIENT_PORTRAIT, 100), 1.0);
    ASSERT_TRUE(run_print_job(printable, exact).ok);
    EXPECT_EQ(fake::extent_of(exact.pages()[0], kBlack, {0, 0, 827, 101}), (Rect{100, 100, 727, 101}));
}

TEST(PrintDialog, InteractiveJobsGoWhereTheDialogSays) {
    PageSetup setup;
    setup.dpi = 100;
    {
        // Without a dialog nothing prints.
        LoggingPrintable printable;
        printable.pages = 2;
        const PrintJobResult result = run_interactive_print_job(printable, setup);
        EXPECT_TRUE(result.cancelled);
        EXPECT_EQ(result.error, "No print dialog is available.");
        EXPECT_EQ(printable.log, std::vector<std::string>{"prepare"});
    }
    PreviewTarget* chosen = nullptr;
    int max_seen = 0;
    bool cancel = false;
    const PrintDialogHandler previous =
        set_print_dialog_handler([&](PrintInfo& info, PageSetup& s) -> std::unique_ptr<PrintTarget> {
            max_seen = info.max_page;
            if (cancel) return nullptr;
            info.from_page = 2;
            info.to_page = 3;
            auto target = std::make_unique<PreviewTarget>(s.page_info(), 0.1);
            chosen = target.get();
            return target;
        });
    {
        struct Observed : LoggingPrintable {
            PreviewTarget** chosen;
            std::size_t pages_at_end = 0;
            void OnEndPrinting(Dc& dc, PrintInfo& info) override {
                LoggingPrintable::OnEndPrinting(dc, info);
                pages_at_end = (*chosen)->pages().size();
            }
        } printable;
        printable.chosen = &chosen;
        printable.pages = 4;
        const PrintJobResult result = run_interactive_print_job(printable, setup, "Job");
        EXPECT_TRUE(result.ok) << result.error;
        EXPECT_EQ(max_seen, 4) << "the dialog knows the job's pages";
        EXPECT_EQ(result.pages, 2);
        EXPECT_EQ(printable.pages_at_end, 2u);
    }
    {
        cancel = true;
        LoggingPrintable printable;
        const PrintJobResult result = run_interactive_print_job(printable, setup);
        EXPECT_TRUE(result.cancelled);
        EXPECT_TRUE(result.error.empty());
    }
    set_print_dialog_handler(previous);
}

TEST(UserLocale, FormatsTimesWithTheCLibrarysConversions) {
    std::tm t{};
    t.tm_year = 2007 - 1900, t.tm_mon = 2, t.tm_mday = 5, t.tm_hour = 0, t.tm_min = 5, t.tm_wday = 1;
    EXPECT_EQ(format_user_time("%-d/%-m/%y", t), "5/3/07");
    EXPECT_EQ(format_user_time("%d.%m.%Y", t), "05.03.2007");
    EXPECT_EQ(format_user_time("", t), "");
    EXPECT_EQ(format_user_time("%%", t), "%");
    EXPECT_FALSE(user_date_format().empty());
    EXPECT_FALSE(user_time_format().empty());
}

}  // namespace
