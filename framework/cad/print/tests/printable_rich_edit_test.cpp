#include "framework/cad/print/printable_rich_edit.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/cad/print/tests/printed_view.h"
#include "plat/print.h"
#include "platform/testing/pdf_probe.h"
#include "platform/testing/recording_dc.h"

namespace {

namespace fs = std::filesystem;
using cad_test::PrintedView;

constexpr int report_band = 4;

// A report of headings and paragraphs of varied formats, long enough for
// several pages.
std::string long_report() {
    static const char* const words[] = {"stress", "boundary", "excavation", "tunnel", "lining", "support",
                                        "groundwater", "pressure", "stage", "material", "mesh", "node",
                                        "element", "displacement", "yield", "strength", "cohesion", "angle",
                                        "slope", "load", "anchor", "bolt", "shotcrete", "joint"};
    std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Liberation Sans;}{\\f1\\fmodern Liberation Mono;}}"
                      "{\\colortbl ;\\red200\\green0\\blue0;}\\fs20 ";
    unsigned seed = 7;
    int n = 0;
    for (int section = 1; section <= 12; ++section) {
        rtf += "\\pard\\sb120\\sa60\\b\\fs28 Section " + std::to_string(section) + " results\\b0\\fs20\\par\\pard ";
        for (int para = 0; para < 4; ++para) {
            if (para == 2) rtf += "\\li360\\fi-180 ";
            for (int w = 0; w < 40 + int(seed % 30); ++w) {
                seed = seed * 1103515245u + 12345u;
                std::string word = words[(seed >> 8) % (sizeof words / sizeof *words)];
                word += std::to_string(++n);
                if (w % 17 == 3) word = "\\b " + word + "\\b0 ";
                if (w % 23 == 5) word = "{\\cf1\\i " + word + "}";
                if (w % 29 == 7) word = "{\\f1 " + word + "}";
                // A space before the tab keeps the words apart for the text reader.
                rtf += word + (w % 31 == 11 ? " \\tab " : " ");
            }
            rtf += "\\par ";
        }
    }
    return rtf + "}";
}

TEST(PrintableRichEdit, FlowsALongTextOverPagesLosingAndDoublingNothing) {
    const fs::path folder =
        fs::path(::testing::TempDir()) / ("printable_rich_edit_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);

    GKT_PrintableRichEdit report;
    report.set_band_number(report_band);
    report.set_multi_page(true);
    report.SetContent(long_report());

    GKT_PrintSettings settings;
    plat::PageSetup printer;
    printer.dpi = 300;
    settings.set_printer(&printer);
    GKT_PageLayout layout(1, "Report");
    layout.set_units(false, false, false);
    layout.set_margins(20, 20, 20, 20);
    layout.add_child(GKT_LayoutCell(report_band, GKT_LayoutCell::size_share, -1));
    layout.child(0).set_inner_margin(5);
    settings.add_profile(layout);
    settings.select_profile(0, false);
    PrintedView view(settings, &report);

    const fs::path pdf = folder / "report.pdf";
    plat::CairoFileTarget target(pdf, plat::CairoFileTarget::Format::pdf, printer.page_info());
    const plat::PrintJobResult result = plat::run_print_job(view, target);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_GE(result.pages, 3);
    EXPECT_TRUE(report.page_starts().empty()) << "the page starts go when the job ends";

    const std::vector<std::vector<plat::fake::PdfWord>> pages = plat::fake::pdf_page_words(pdf);
    ASSERT_EQ(int(pages.size()), result.pages);
    std::vector<std::string> printed;
    // The text area: 25 mm from every edge of the A4 sheet, in points.
    const double edge = 25 * 72 / 25.4, width = 595.28, height = 841.89;
    for (const auto& page : pages) {
        EXPECT_FALSE(page.empty());
        for (const plat::fake::PdfWord& w : page) {
            printed.push_back(w.text);
            EXPECT_GE(w.left, edge - 1) << w.text;
            EXPECT_LE(w.right, width - edge + 1) << w.text;
            EXPECT_GE(w.top, edge - 1) << w.text;
            EXPECT_LE(w.bottom, height - edge + 1) << w.text << ": no line runs past the foot of its page";
        }
    }
    const std::vector<std::string> source = plat::fake::words_of(report.GetText());
    EXPECT_EQ(printed.size(), source.size());
    const std::size_t n = std::min(printed.size(), source.size());
    std::size_t same = 0;
    while (same < n && printed[same] == source[same]) ++same;
    EXPECT_EQ(same, source.size()) << "the first difference: printed \"" << (same < printed.size() ? printed[same] : "")
                                   << "\", written \"" << (same < source.size() ? source[same] : "") << "\"";
    fs::remove_all(folder);
}

// RecordingDc: 7 pixels a character, 14 a line.
class PrintableRichEditTest : public ::testing::Test {
protected:
    PrintableRichEditTest() {
        std::string text;
        for (int i = 1; i <= 25; ++i) text += "line" + std::to_string(100 + i) + "\n";
        report.SetContent(text + "end");
        report.set_band_number(report_band);
        report.set_multi_page(true);
        dc.set_printing(true);
    }
    GKT_PrintableRichEdit report;
    GKT_PrintSettings settings;
    RecordingDc dc{{1000, 1000}, 100};
    const plat::Rect ten_lines{0, 0, 200, 145};
};

TEST_F(PrintableRichEditTest, CountsItsPagesAndDrawsEachOnce) {
    plat::PrintInfo info;
    report.measure(dc, ten_lines, info, settings);
    EXPECT_EQ(report.page_starts(), (std::vector<int>{0, 80, 160}));
    EXPECT_EQ(info.max_page, 3);
    EXPECT_TRUE(settings.is_page_count_started());

    // A second band of the same pass can only make the job longer.
    GKT_PrintableRichEdit shorter;
    shorter.set_multi_page(true);
    shorter.SetContent("short");
    shorter.measure(dc, ten_lines, info, settings);
    EXPECT_EQ(info.max_page, 3);

    std::vector<std::string> all;
    for (int page = 1; page <= 4; ++page) {
        RecordingDc page_dc({1000, 1000}, 100);
        info.current_page = page;
        report.draw(page_dc, ten_lines, info, settings);
        const std::vector<std::string> texts = page_dc.texts();
        EXPECT_EQ(texts.size(), page <= 2 ? 10u : page == 3 ? 6u : 0u) << page;
        all.insert(all.end(), texts.begin(), texts.end());
    }
    ASSERT_EQ(all.size(), 26u);
    EXPECT_EQ(all.front(), "line101");
    EXPECT_EQ(all[24], "line125");
    EXPECT_EQ(all.back(), "end");

    // Printing measures each page again; the count stays as it was.
    info.current_page = 2;
    report.measure(dc, {0, 0, 200, 1000}, info, settings);
    EXPECT_EQ(report.page_starts().size(), 3u);
    report.end_printing();
    EXPECT_TRUE(report.page_starts().empty());
}

TEST_F(PrintableRichEditTest, APreviewCountsAgainWhenThePageChanged) {
    plat::PrintInfo info;
    info.preview = true;
    info.current_page = 3;
    report.measure(dc, ten_lines, info, settings);
    EXPECT_EQ(info.current_page, 1) << "a preview counting its pages starts at the first";
    info.current_page = 2;
    report.measure(dc, ten_lines, info, settings);
    EXPECT_EQ(info.current_page, 2) << "the same page: nothing counted again";
    settings.set_page_count_started(false);
    report.measure(dc, {0, 0, 200, 290}, info, settings);
    EXPECT_EQ(report.page_starts(), (std::vector<int>{0, 160}));
    EXPECT_EQ(info.max_page, 2);
    EXPECT_EQ(info.current_page, 1);
}

TEST_F(PrintableRichEditTest, ASinglePageBandShowsItsBeginning) {
    report.set_multi_page(false);
    plat::PrintInfo info;
    info.current_page = 2;
    report.measure(dc, ten_lines, info, settings);
    EXPECT_TRUE(report.page_starts().empty());
    RecordingDc page_dc({1000, 1000}, 100);
    report.draw(page_dc, ten_lines, info, settings);
    ASSERT_EQ(page_dc.texts().size(), 10u);
    EXPECT_EQ(page_dc.texts().front(), "line101");
    EXPECT_EQ(report.GetLimitText(), GKT_PrintableRichEdit::text_limit);
}

}  // namespace
