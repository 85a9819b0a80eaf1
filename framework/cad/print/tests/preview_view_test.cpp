/*
 * Renders a print preview into images and checks page placement, paging, reprinting, zooming and
 * scrolling from pixels and rectangles. A fake document marks each page with a bar whose width
 * gives the page number, so the tests can tell which page is shown where. The view keeps its image
 * and prints again when the printer's setup has changed; a counter in the document makes that
 * visible. Page rectangles are read after a render, which brings them up to date with paging, zoom
 * and scroll position.
 */
#include "framework/cad/print/preview_view.h"

#include <vector>

#include <gtest/gtest.h>

#include "plat/gdi.h"
#include "plat/print.h"
#include "platform/testing/fake_window_host.h"
#include "platform/testing/image_probe.h"

namespace {

constexpr plat::Colour kBlack = plat::rgb(0, 0, 0);
constexpr plat::Colour kWhite = plat::rgb(255, 255, 255);

// Pages that say which they are: a black bar as wide as a tenth of the page
// times the page number, across the top of the page.
class NumberedPages : public plat::Printable {
public:
    explicit NumberedPages(int pages) : pages_(pages) {}
    bool OnPreparePrinting(plat::PrintInfo& info) override {
        // Read from the field at each preparation, so a test can change the length of the job
        // while the view exists.
        info.max_page = pages_;
        return info.DoPreparePrinting();
    }
    void OnPrint(plat::Dc& dc, plat::PrintInfo& info) override {
        ++printed;
        const plat::Rect& r = info.draw_rect;
        // With a page 200 units wide, page 3 gets a bar of 60. The bar keeps to the top tenth,
        // which leaves the rest of the page white for other checks.
        dc.FillSolidRect({0, 0, r.width() * info.current_page / 10, r.height() / 10}, kBlack);
    }
    int printed = 0;
    int pages_;
};

// The width of the black bar of a shown page, as a tenth of the page's width.
int bar_tenths(const plat::Image& image, const plat::Rect& page) {
    // The search is limited to the page's rectangle, so the frame one pixel outside it and a
    // neighbouring page do not count. Adding 0.5 rounds to the nearest tenth, which absorbs a
    // pixel lost in scaling.
    const plat::Rect bar = plat::fake::extent_of(image, kBlack, page);
    return int(0.5 + 10.0 * bar.width() / page.width());
}

// The tests use a low resolution of 30 dpi, which keeps the rendered pages small.
plat::PageSetup printer_at(int dpi) {
    plat::PageSetup setup;
    setup.dpi = dpi;
    return setup;
}

TEST(PreviewView, ShowsTheCurrentPageOrTwoFittedToTheWindow) {
    plat::PageSetup printer = printer_at(30);
    NumberedPages pages(3);
    GKT_PreviewView view(pages, printer);
    const plat::Size client{600, 400};

    plat::Image image = view.render(client);
    EXPECT_EQ(view.page_count(), 3);
    ASSERT_EQ(view.page_rects().size(), 1u);
    const plat::Rect page = view.page_rects()[0];
    // The height is what limits a portrait page in this wide window, so the page fills it but for
    // a gap above and below.
    EXPECT_NEAR(page.height(), 400 - 2 * GKT_PreviewView::gap, 1);
    EXPECT_NEAR(page.left + page.right, 600, 2) << "centred";
    EXPECT_EQ(bar_tenths(image, page), 1);
    EXPECT_EQ(image.pixel(2, 2), GKT_PreviewView::background);
    EXPECT_EQ(image.pixel(page.right - 5, page.bottom - 5), kWhite);
    EXPECT_EQ(image.pixel(page.left - 1, page.top + 20), kBlack) << "the page's frame";

    view.next_page();
    view.next_page();
    image = view.render(client);
    EXPECT_EQ(view.current_page(), 3);
    EXPECT_EQ(bar_tenths(image, view.page_rects()[0]), 3);
    view.next_page();
    EXPECT_EQ(view.current_page(), 3) << "there is no fourth page";

    // Back to page 2, so that the two-page view has a following page to show: 2 on the left and 3
    // on the right.
    view.prev_page();
    view.set_two_pages(true);
    image = view.render(client);
    ASSERT_EQ(view.page_rects().size(), 2u);
    EXPECT_LT(view.page_rects()[0].right, view.page_rects()[1].left);
    EXPECT_EQ(bar_tenths(image, view.page_rects()[0]), 2);
    EXPECT_EQ(bar_tenths(image, view.page_rects()[1]), 3);

    // Painting copies the same image in one step.
    FakeWindowHost host(client, &view);
    plat::Image window(600, 400, kWhite);
    plat::CairoDc dc(window);
    // Set to zero after the last render, so that anything counted from here on comes from paint.
    pages.printed = 0;
    view.paint(dc);
    // The window began all white, so equal pixels mean that paint covered the grey surroundings as
    // well as the pages.
    EXPECT_TRUE(window.same_pixels(image));
    EXPECT_EQ(pages.printed, 0) << "nothing changed, nothing printed again";
    EXPECT_FALSE(view.OnEraseBkgnd());
}

// The view holds on to the caller's setup and compares it with the one it last read. OnPrepareDC
// returns true when they differ and takes over the new one; the next render then prints the pages
// again.
TEST(PreviewView, ReadsThePrinterAgainWhenThePaperChanged) {
    plat::PageSetup printer = printer_at(30);
    NumberedPages pages(2);
    GKT_PreviewView view(pages, printer);
    view.render({600, 400});
    EXPECT_FALSE(view.OnPrepareDC()) << "nothing changed";

    printer.orientation = plat::DMORIENT_LANDSCAPE;
    EXPECT_TRUE(view.OnPrepareDC());
    EXPECT_EQ(view.printer_page().orientation, plat::DMORIENT_LANDSCAPE);
    pages.printed = 0;
    view.render({600, 400});
    EXPECT_GT(pages.printed, 0) << "the pages are drawn again";
    const plat::Rect page = view.page_rects()[0];
    EXPECT_GT(page.width(), page.height());

    // A job that shrank below the current page shows its last page.
    view.next_page();
    EXPECT_EQ(view.current_page(), 2);
    // The paper changes together with the page count, because it is the changed setup that
    // OnPrepareDC reports. The next render prepares the job anew, finds one page and pulls the
    // current page back from 2 to 1.
    pages.pages_ = 1;
    printer.paper = plat::PaperSize::letter();
    ASSERT_TRUE(view.OnPrepareDC());
    view.render({600, 400});
    EXPECT_EQ(view.page_count(), 1);
    EXPECT_EQ(view.current_page(), 1);
    EXPECT_EQ(view.page_rects().size(), 1u);
}

TEST(PreviewView, ButtonImagesAndContextMenuAsData) {
    const std::vector<unsigned> all = {GKT_ID_PREVIEW_PRINT,  GKT_ID_PREVIEW_NEXT,    GKT_ID_PREVIEW_PREV,
                                       GKT_ID_FILE_PAGE_SETUP, GKT_ID_PREVIEW_ZOOMIN, GKT_ID_PREVIEW_ZOOMOUT,
                                       GKT_ID_PREVIEW_CLOSE};
    // Seven commands give six images: the close button has none. The result has its own order,
    // with page setup moved from fourth to second place. The two numbers of a pair are equal
    // except for the print button.
    EXPECT_EQ(GKT_PreviewView::button_images(all),
              (std::vector<GKT_PreviewButtonImage>{{58116, 57607},
                                                   {57605, 57605},
                                                   {58117, 58117},
                                                   {58118, 58118},
                                                   {58115, 58115},
                                                   {58114, 58114}}));
    const std::vector<unsigned> single_page = {GKT_ID_PREVIEW_PRINT, GKT_ID_FILE_PAGE_SETUP, GKT_ID_PREVIEW_CLOSE};
    // Commands that are not passed in get no image, and the order stays the same.
    EXPECT_EQ(GKT_PreviewView::button_images(single_page),
              (std::vector<GKT_PreviewButtonImage>{{58116, 57607}, {57605, 57605}}));
    EXPECT_EQ(GKT_PreviewView::context_menu(),
              (std::vector<GKT_PreviewMenuItem>{
                  {57605, "Page Set&up..."}, {58116, "&Print..."}, {0, ""}, {58112, "&Close"}}));
}

}  // namespace

// A zoomed page larger than the window scrolls by the wheel (Shift: across)
// and the keys, never past its edges; a new zoom starts at the top-left.
namespace {

TEST(PreviewView, ZoomedPageScrollsWithinItsEdges) {
    plat::PageSetup printer = printer_at(30);
    NumberedPages pages(1);
    GKT_PreviewView view(pages, printer);
    const plat::Size client{300, 200};
    view.set_zoom(2);
    view.render(client);
    const plat::Rect top_left = view.page_rects().at(0);
    ASSERT_GT(top_left.height(), client.cy) << "the zoomed page is larger than the window";
    // A page taller than the window starts one gap below the top edge and is not centred, so its
    // beginning can be reached.
    EXPECT_EQ(top_left.top, GKT_PreviewView::gap);

    plat::WheelInput down;
    down.delta = -120;
    view.on_wheel(down);
    view.render(client);
    // One wheel notch of 120 moves the page by 60 pixels; a negative delta moves down the page.
    EXPECT_EQ(view.page_rects()[0].top, top_left.top - 60);
    plat::WheelInput across = down;
    across.flags = plat::MK_SHIFT;
    view.on_wheel(across);
    view.render(client);
    EXPECT_EQ(view.page_rects()[0].left, top_left.left - 60);

    // Far past the bottom right: the page's far edges, and their gap, show at the window's.
    for (int i = 0; i < 200; ++i) {
        // Far more key presses than the page needs, so the position has to be held at its limit.
        view.on_key({plat::VK_NEXT, true, 1});
        view.on_key({plat::VK_RIGHT, true, 1});
    }
    view.render(client);
    EXPECT_EQ(view.page_rects()[0].bottom + GKT_PreviewView::gap, client.cy);
    EXPECT_EQ(view.page_rects()[0].right + GKT_PreviewView::gap, client.cx);
    // A thousand notches upward would be 60000 pixels, but the top stops at its starting place.
    view.on_wheel({120 * 1000, 0, {}, {}});
    view.render(client);
    EXPECT_EQ(view.page_rects()[0].top, top_left.top) << "not above the top";

    // Moves off the start in both directions first. The zoom goes through 1 and back to 2, so the
    // return to the top-left comes from the zoom change.
    view.scroll_by(50, 50);
    view.set_zoom(1);
    view.set_zoom(2);
    view.render(client);
    EXPECT_EQ(view.page_rects()[0].top, top_left.top);
    EXPECT_EQ(view.page_rects()[0].left, top_left.left);
}

TEST(PreviewView, ScrollBarsShowWhereTheZoomedPageStandsAndMoveIt) {
    plat::PageSetup printer = printer_at(30);
    NumberedPages pages(1);
    GKT_PreviewView view(pages, printer);
    EXPECT_TRUE(view.has_scroll_bars());
    FakeWindowHost host({300, 200}, &view);
    const auto bar = [&host](plat::ScrollBar b) { return host.scroll_bar(b); };
    const auto paint = [&view] { view.render({300, 200}); };
    using plat::ScrollBar;

    // Fitted: nothing to scroll, so each bar's page covers its range.
    paint();
    // A bar whose page is at least as large as its range has nowhere to move.
    for (const ScrollBar b : {ScrollBar::horizontal, ScrollBar::vertical}) {
        SCOPED_TRACE(int(b));
        EXPECT_LE(bar(b).range, bar(b).page);
    }

    view.set_zoom(2);
    paint();
    const plat::Rect page = view.page_rects().at(0);
    const plat::ScrollState down = bar(ScrollBar::vertical);
    // At position 0 the page's bottom edge plus one gap is the full height to scroll through, so
    // the range can be read from the rectangle.
    EXPECT_EQ(down.range, page.bottom + GKT_PreviewView::gap) << "the pages with their gaps";
    EXPECT_EQ(down.page, 200);
    EXPECT_EQ(down.position, 0);
    EXPECT_EQ(bar(ScrollBar::horizontal).range, page.right + GKT_PreviewView::gap);
    EXPECT_EQ(bar(ScrollBar::horizontal).page, 300);

    // Keys and the wheel move the bars' thumbs with the pages.
    view.on_key({plat::VK_NEXT, true, 1});
    // Page Down moves by the window's height of 200. The bar is read without a render in between,
    // so the key itself has to update it.
    EXPECT_EQ(bar(ScrollBar::vertical).position, 200);
    view.on_wheel({-120, plat::MK_SHIFT, {}, {}});
    EXPECT_EQ(bar(ScrollBar::horizontal).position, 60);

    // Moving a bar scrolls the pages to its position, kept within their edges.
    struct Case {
        const char* name;
        ScrollBar bar;
        int to;
        plat::Point shown;
    };
    // The last position shows the end of the range at the window's bottom edge: range minus page.
    const int last_y = down.range - down.page;
    // The cases build on each other, since the position carries over. The first keeps the 60
    // across left by the Shift wheel, and the second keeps the 300 down set by the first.
    // Reordering them would change the expected points.
    const Case cases[] = {
        {"down the page", ScrollBar::vertical, 300, {60, 300}},
        {"across", ScrollBar::horizontal, 100, {100, 300}},
        {"past the bottom", ScrollBar::vertical, down.range + 500, {100, last_y}},
        {"above the top", ScrollBar::vertical, -40, {100, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view.on_scroll(c.bar, c.to);
        paint();
        EXPECT_EQ(view.scroll_position(), c.shown);
        // The rectangle was taken at position 0, so scrolling down by y moves the page up by
        // exactly y.
        EXPECT_EQ(view.page_rects()[0].top, page.top - c.shown.y);
        EXPECT_EQ(view.page_rects()[0].left, page.left - c.shown.x);
        EXPECT_EQ(bar(c.bar).position, c.bar == ScrollBar::vertical ? c.shown.y : c.shown.x);
    }
}

}  // namespace
