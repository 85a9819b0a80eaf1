/*
 * Runs whole print jobs through the settings, from preparing to the finished PDF, and checks page
 * counts, orientation, margins and preview start. Bands are registered when a job is prepared,
 * measured when printing begins, drawn page by page and dropped at the end. The page count is open
 * at first; measuring the multi-page bands settles it, so measuring has to come before drawing.
 * The fixture provides a fixed date, a known file name and one stacked layout, which makes the
 * printed text predictable.
 */
#include "framework/cad/print/print_settings.h"

#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/cad/print/header_footer_text.h"
#include "framework/cad/print/print_variables.h"
#include "framework/cad/print/tests/printed_view.h"
#include "plat/docview.h"
#include "plat/print.h"
#include "platform/testing/message_box_recorder.h"
#include "platform/testing/pdf_probe.h"
#include "platform/testing/recording_dc.h"

namespace {

namespace fs = std::filesystem;
using cad_test::PrintedView;
using plat::Rect;

// These numbers link a layout cell to the band that fills it; a cell finds its band by equal
// number.
enum : int { header_band = 1, footer_band = 2, drawing_band = 3 };

// A drawing that runs over a fixed number of sheets: a frame round its
// rectangle, a diagonal and the sheet's label.
class SheetBand : public GKT_PrintBand {
public:
    SheetBand(int number, int sheets) : sheets_(sheets) {
        set_band_number(number);
        set_multi_page(true);
    }
    // The first multi-page band replaces the open page count, which says nothing about the real
    // length. Later bands may only raise it: with 3 and 5 sheets, 3 is stored first and then
    // max(3, 5) = 5. The started flag in the settings is what tells the two situations apart.
    void measure(plat::Dc&, const Rect&, plat::PrintInfo& info, GKT_PrintSettings& settings) override {
        ++measures;
        if (settings.is_page_count_started()) {
            info.max_page = std::max(info.max_page, sheets_);
        } else {
            info.max_page = sheets_;
            settings.set_page_count_started(true);
        }
    }
    void draw(plat::Dc& dc, const Rect& r, plat::PrintInfo& info, GKT_PrintSettings&) override {
        // Beyond its own last sheet the band leaves its cell empty, since a longer band can keep
        // the job going.
        if (info.current_page > sheets_) return;
        dc.SelectStockObject(plat::BLACK_PEN);
        // Without a brush the rectangle is an outline and leaves its inside unpainted.
        dc.SelectStockObject(plat::NULL_BRUSH);
        dc.Rectangle(r);
        dc.MoveTo(r.left, r.top);
        dc.LineTo(r.right, r.bottom);
        dc.SelectObject(plat::point_font(200, "Liberation Sans", dc));
        // The label crosses the diagonal; an opaque background would blot out part of the line.
        dc.SetBkMode(plat::TRANSPARENT);
        dc.TextOut(r.left + r.width() / 3, r.top + r.height() / 2, "Sheet " + std::to_string(info.current_page));
    }
    void end_printing() override { ++ends; }
    int measures = 0;
    int ends = 0;

private:
    int sheets_;
};

// The product's settings: the view's band and the header and footer.
class ReportSettings : public GKT_PrintSettings {
public:
    // The extras are added after the view's band, so the view's band is found first when two share
    // a number. Preparing a job comes through this override, which is how the header and footer
    // get into it.
    void set_band(GKT_PrintBand* band) override {
        GKT_PrintSettings::set_band(band);
        for (GKT_PrintBand* extra : extras) add_band(extra);
    }
    // Not owned; the bands must stay alive as long as a job may use them.
    std::vector<GKT_PrintBand*> extras;
};

// Months count from 0, so 2 is March, and years count from 1900. Noon local time keeps clear of a
// change of date, and -1 lets mktime work out daylight saving itself.
std::time_t march_5_2007() {
    std::tm t{};
    t.tm_year = 2007 - 1900, t.tm_mon = 2, t.tm_mday = 5, t.tm_hour = 12, t.tm_isdst = -1;
    return std::mktime(&t);
}

// Header, drawing and footer stacked inside margins of 15 mm.
GKT_PageLayout report_layout() {
    // Direction 1 stacks the cells from top to bottom. The unit is set before the cells are added,
    // so their size of 10 is taken as millimetres.
    GKT_PageLayout layout(1, "Report");
    layout.set_units(false, false, false);
    layout.set_margins(15, 15, 15, 15);
    layout.add_child(GKT_LayoutCell(header_band, GKT_LayoutCell::size_absolute, 10));
    layout.add_child(GKT_LayoutCell(drawing_band, GKT_LayoutCell::size_share, -1));
    layout.add_child(GKT_LayoutCell(footer_band, GKT_LayoutCell::size_absolute, 10));
    return layout;
}

// Sets up a document, header, footer and settings that refer to each other by address. Members are
// destroyed in reverse order of declaration, so the settings go before the header and footer they
// point to.
class PrintSettingsTest : public ::testing::Test {
protected:
    PrintSettingsTest()
        : folder(fs::path(::testing::TempDir()) / ("print_settings_" + std::to_string(::getpid()) + "_" + name())) {
        fs::remove_all(folder);
        fs::create_directories(folder);
        document.SetPathName("/models/dam.fea");
        // A callback rather than a pointer: the variables ask for the document when they need its
        // name.
        variables.set_active_document([this] { return &document; });
        variables.set_date_format("%d.%m.%Y");
        variables.set_clock(march_5_2007);
        header.set_band_number(header_band);
        header.set_variables(&variables);
        header.set_font("Liberation Sans", 10, false, false, 1, 0);
        header.set_left_text("$FilenameOnly");
        header.set_right_text("Page $CurrentPage of $NumberOfPages");
        footer.set_band_number(footer_band);
        footer.set_variables(&variables);
        footer.set_font("Liberation Sans", 10, false, false, 1, 0);
        footer.set_center_text("Printed $DatePrinted");
        settings.extras = {&header, &footer};
        settings.set_printer(&printer);
        // Clears the list first, so that the report layout is certain to be profile 0. It is
        // selected without turning the printer, which the print command does later.
        settings.remove_all_profiles();
        settings.add_profile(report_layout());
        settings.select_profile(0, false);
    }
    ~PrintSettingsTest() override { fs::remove_all(folder); }
    // Goes into the folder's name, so that each test in the fixture has its own folder besides the
    // process id.
    static std::string name() { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }

    fs::path folder;
    plat::Document document;
    GKT_PrintVariables variables;
    GKT_HeaderFooterText header, footer;
    ReportSettings settings;
    plat::PageSetup printer;
};

TEST_F(PrintSettingsTest, PrintsTheDrawingWithHeaderAndFooterOnEveryPage) {
    struct Case {
        const char* name;
        bool portrait;
        plat::Size points;
    };
    const Case cases[] = {{"portrait", true, {595, 842}}, {"landscape", false, {842, 595}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GKT_PageLayout layout = report_layout();
        layout.set_portrait(c.portrait);
        settings.set_profile(0, layout);
        SheetBand drawing(drawing_band, 3);
        PrintedView view(settings, &drawing);
        // The print command turns the printer to the profile's orientation.
        settings.before_print_command(&drawing);
        EXPECT_EQ(printer.is_portrait(), c.portrait);
        // The resolution and the orientation must both be settled before page_info is called for
        // the target. Opened earlier, the PDF would get the old page size.
        printer.dpi = 150;

        const fs::path pdf = folder / (std::string(c.name) + ".pdf");
        plat::CairoFileTarget target(pdf, plat::CairoFileTarget::Format::pdf, printer.page_info());
        const plat::PrintJobResult result = plat::run_print_job(view, target);
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_EQ(result.pages, 3);
        EXPECT_EQ(drawing.ends, 1);
        EXPECT_FALSE(settings.is_printing());

        // PDF sizes are in points: 210 mm / 25.4 * 72 is about 595, and 297 mm gives about 842.
        EXPECT_EQ(plat::fake::pdf_page_size(pdf, 1), c.points);
        const std::vector<std::string> pages = plat::fake::pdf_page_texts(pdf);
        ASSERT_EQ(pages.size(), 3u);
        for (int page = 1; page <= 3; ++page) {
            SCOPED_TRACE(page);
            const std::string& text = pages[std::size_t(page - 1)];
            const std::string n = std::to_string(page);
            EXPECT_NE(text.find("dam.fea"), std::string::npos) << text;
            EXPECT_NE(text.find("Page " + n + " of 3"), std::string::npos) << text;
            EXPECT_NE(text.find("Printed 05.03.2007"), std::string::npos) << text;
            EXPECT_NE(text.find("Sheet " + n), std::string::npos) << text;
            // A dollar sign left in the text would mean a variable that was not replaced.
            EXPECT_EQ(std::count(text.begin(), text.end(), '$'), 0) << text;
        }

        // Everything lies inside the margins; the drawing's frame on them.
        const plat::PageInfo page = printer.page_info();
        // The page is drawn at the printer's 150 dpi, so image pixels can be compared directly
        // with device units.
        const std::optional<plat::Image> image = plat::fake::pdf_page_image(pdf, 2, 150, folder);
        ASSERT_TRUE(image);
        // Starts inside out, so the first dark pixel sets all four sides. Right and bottom are one
        // past the last dark pixel.
        Rect dark{image->width(), image->height(), 0, 0};
        for (int y = 0; y < image->height(); ++y)
            for (int x = 0; x < image->width(); ++x)
                if (plat::red_of(image->pixel(x, y)) < 128) {
                    dark.left = std::min(dark.left, x), dark.top = std::min(dark.top, y);
                    dark.right = std::max(dark.right, x + 1), dark.bottom = std::max(dark.bottom, y + 1);
                }
        // 15 / 25.4 * 150 is 88.6, rounded up to 89.
        const int margin = 89;  // 15 mm at 150 dpi
        EXPECT_NEAR(dark.left, margin, 1);
        EXPECT_NEAR(dark.right, page.physical.cx - margin - 1, 1);
        // Only a lower limit: the topmost ink is the header's text, which is centred in its cell
        // and begins somewhat below the margin.
        EXPECT_GE(dark.top, margin - 1);
        EXPECT_LE(dark.bottom, page.physical.cy - margin + 1);
        // The footer cell is 10 mm high, about 59 pixels, so ink within the last 60 has to come
        // from the footer.
        EXPECT_GT(dark.bottom, page.physical.cy - margin - 60) << "the footer is near the bottom margin";
    }
}

TEST_F(PrintSettingsTest, TheLargestMultiPageBandSetsThePageCount) {
    struct Case {
        const char* name;
        bool preview;
    };
    for (const Case& c : {Case{"printed", false}, Case{"previewed", true}}) {
        SCOPED_TRACE(c.name);
        GKT_PageLayout layout(0, "Two reports");
        layout.add_child(GKT_LayoutCell(5, GKT_LayoutCell::size_share, -1));
        layout.add_child(GKT_LayoutCell(6, GKT_LayoutCell::size_share, -1));
        settings.set_profile(0, layout);
        SheetBand three(5, 3), five(6, 5);
        // Replaces the header and footer of the fixture. It is set anew on each turn because the
        // band lives for one turn of the loop.
        settings.extras = {&five};
        PrintedView view(settings, &three);
        printer.dpi = 30;
        plat::PreviewTarget preview(printer.page_info(), 0.5);
        plat::CairoFileTarget pdf(folder / "two.pdf", plat::CairoFileTarget::Format::pdf, printer.page_info());
        const plat::PrintJobResult result =
            plat::run_print_job(view, c.preview ? static_cast<plat::PrintTarget&>(preview) : pdf);
        ASSERT_TRUE(result.ok) << result.error;
        // Pages 4 and 5 are printed for the longer band while the shorter one draws nothing. Both
        // are still told once that printing ended.
        EXPECT_EQ(result.pages, 5);
        EXPECT_EQ(three.ends + five.ends, 2);
    }
}

TEST_F(PrintSettingsTest, PreparingAndPrintingFollowTheBands) {
    plat::PrintInfo info;
    GKT_PrintBand single;
    // The same number as the fixture's header, to show which of the two is found.
    single.set_band_number(header_band);
    EXPECT_TRUE(settings.prepare_printing(nullptr, &single, info));
    EXPECT_EQ(info.max_page, 1) << "without a multi-page band the job has one page";
    EXPECT_EQ(settings.find_band(header_band), &single) << "the view's band comes first";
    EXPECT_EQ(settings.find_band(footer_band), &footer);
    EXPECT_EQ(settings.find_band(drawing_band), nullptr);

    SheetBand sheets(drawing_band, 2);
    plat::PrintInfo open;
    EXPECT_TRUE(settings.prepare_printing(nullptr, &sheets, open));
    // The number of sheets is not known before measuring, so preparing leaves the count open.
    EXPECT_EQ(open.max_page, plat::PrintInfo::open_page_count);
    EXPECT_TRUE(settings.has_multipage_band());

    // A job whose length is still open stops before drawing anything.
    RecordingDc dc({1000, 1000}, 100);
    // Marks the context as a printing one; the screen context below lacks this, and so measuring
    // on it does nothing.
    dc.set_printing(true);
    settings.print_page(dc, open);
    EXPECT_FALSE(open.continue_printing);
    EXPECT_TRUE(dc.calls().empty());

    // Measuring only happens on a printing context.
    RecordingDc screen({1000, 1000}, 96);
    settings.measure_page(screen, open);
    EXPECT_EQ(sheets.measures, 0);
    // Beginning the job measures each band once on the printing context, which turns the open
    // count into 2. The measuring pass is over by the time the call returns.
    settings.begin_printing(dc, open, &sheets);
    EXPECT_TRUE(settings.is_printing());
    EXPECT_EQ(sheets.measures, 1);
    EXPECT_EQ(open.max_page, 2);
    EXPECT_FALSE(settings.is_in_pass());

    settings.end_printing(&sheets);
    EXPECT_EQ(sheets.ends, 1);
    EXPECT_EQ(settings.find_band(header_band), nullptr) << "the bands are dropped after the job";
}

TEST(PrintSettings, PageRectKeepsTheMarginsOnThePaper) {
    // 100 dpi; a sheet of 850 x 1100 with a printable area of 800 x 1000 at (20, 30).
    const GKT_DeviceMetrics printer{20, 30, 100, 100, 850, 1100, 800, 1000};
    struct Case {
        const char* name;
        GKT_PageMargins margins;
        bool inches;
        Rect expected;
    };
    // Results count from the printable area's corner and their last pixel is included, so no
    // margins give 799 and 999. For the second case, 0.505 inch is 50.5, rounded to 51, less the
    // offset of 20: 31. On the right, 850 - 50 - 20 - 1 = 779. In the fourth, 600 from the top and
    // 600 from the bottom overlap on 1100, so the bottom goes back to 999 and the top stays at 600
    // - 30 = 570.
    const Case cases[] = {
        {"no margins give the printable area", {0, 0, 0, 0}, true, {0, 0, 799, 999}},
        {"inches, rounded half up", {0.505, 1.0, 0.5, 0.75}, true, {31, 70, 779, 994}},
        {"millimetres, at least the unprintable edges", {25.4, 25.4, 12.7, 12.7}, false, {80, 70, 779, 999}},
        {"top and bottom beyond the paper: the bottom falls back", {0, 6, 0, 6}, true, {0, 570, 799, 999}},
        {"both beyond the paper: the top falls back too", {0, 12, 0, 6}, true, {0, 0, 799, 999}},
        {"left and right beyond the paper", {5, 0, 5, 0}, true, {480, 0, 799, 999}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GKT_PrintSettings::page_rect(c.margins, c.inches, printer), c.expected);
    }
}

TEST(PrintSettings, ProfilesAndThePrintersOrientation) {
    GKT_PrintSettings settings;
    // The trailing backslash is not doubled when the subkey is appended.
    settings.set_registry_key("Software\\Orvexa\\Quarvel 6.0\\Model\\");
    EXPECT_EQ(settings.get_registry_key(), "Software\\Orvexa\\Quarvel 6.0\\Model\\Print Settings");
    EXPECT_FALSE(settings.has_current_profile());
    // Resolutions and sizes are 1 instead of 0, so dividing by them is still defined.
    EXPECT_EQ(settings.device_metrics(), (GKT_DeviceMetrics{0, 0, 1, 1, 1, 1, 1, 1})) << "no printer";
    EXPECT_FALSE(settings.set_printer_orientation(true));

    // With no stored profiles there is still one to select, called "Default".
    settings.load_profiles();
    ASSERT_EQ(settings.get_profile_count(), 1);
    EXPECT_EQ(settings.get_current_profile(), 0);
    GKT_PageLayout profile;
    settings.get_profile(0, profile);
    EXPECT_EQ(profile.get_name(), "Default");
    EXPECT_TRUE(profile.is_split());

    plat::PageSetup printer;
    printer.dpi = 200;
    settings.set_printer(&printer);
    // A4 at 200 dpi: 210 mm is 1653.5 and 297 mm is 2338.6, both rounded to the nearest pixel.
    EXPECT_EQ(settings.device_metrics(), (GKT_DeviceMetrics{0, 0, 200, 200, 1654, 2339, 1654, 2339}));

    GKT_PageLayout portrait(0, "Portrait");
    portrait.set_portrait(true);
    settings.add_profile(portrait);
    // The second argument decides whether the printer is turned as well.
    settings.select_profile(0, true);
    EXPECT_FALSE(printer.is_portrait()) << "the default profile is landscape";
    settings.select_profile(1, false);
    EXPECT_FALSE(printer.is_portrait()) << "selecting without applying";
    settings.apply_profile_orientation(nullptr);
    EXPECT_TRUE(printer.is_portrait());
    // An index outside the list clears the selection instead of keeping the old one, and the
    // printer stays as it was.
    settings.select_profile(7, true);
    EXPECT_FALSE(settings.has_current_profile());
    settings.apply_profile_orientation(nullptr);
    EXPECT_TRUE(printer.is_portrait()) << "no profile, no change";
    bool is_portrait = false;
    GKT_DeviceMetrics metrics;
    EXPECT_TRUE(settings.query_printer_page(metrics, is_portrait));
    EXPECT_TRUE(is_portrait);
}

// The recorder has to exist before the first preview, so that the message is caught and not shown.
TEST(PrintSettings, PreviewStartsWithTheToolbarOfItsBands) {
    plat::fake::MessageBoxRecorder boxes;
    GKT_PrintSettings settings;
    GKT_PrintBand single;
    settings.print_preview(nullptr, &single);
    ASSERT_EQ(boxes.boxes().size(), 1u) << "no preview can start";
    EXPECT_EQ(boxes.boxes()[0].text, "Command failed.");

    std::vector<int> toolbars;
    bool starts = true;
    // The starter refers to the flag, so the test can make a later start fail without installing
    // another one.
    settings.set_preview_starter([&](plat::View*, int toolbar) {
        toolbars.push_back(toolbar);
        return starts;
    });
    SheetBand multi(1, 2);
    settings.print_preview(nullptr, &multi);
    settings.print_preview(nullptr, &single);
    // The toolbar depends on whether the bands include a multi-page one.
    EXPECT_EQ(toolbars, (std::vector<int>{GKT_IDR_PREVIEW_TOOLBAR_MULTIPAGE, GKT_IDR_PREVIEW_TOOLBAR}));
    starts = false;
    settings.print_preview(nullptr, &single);
    // Still the one box from before plus this failure; the two successful starts showed none.
    EXPECT_EQ(boxes.boxes().size(), 2u);
}

}  // namespace
