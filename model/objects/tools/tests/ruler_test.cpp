#include "model/objects/tools/ruler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "framework/entities/view_mapper.h"
#include "model/objects/tools/label_painter.h"
#include "plat/gdi.h"
#include "plat/image.h"
#include "platform/testing/image_probe.h"
#include "plat/text.h"
#include "plat/window.h"

namespace {

constexpr plat::Colour kWhite = plat::rgb(255, 255, 255);
constexpr plat::Colour kBlack = plat::rgb(0, 0, 0);
constexpr plat::Colour kFace = plat::rgb(240, 240, 240);
constexpr plat::Colour kText = plat::rgb(0, 0, 255);

std::filesystem::path png_path(const std::string& name) { return plat::fake::review_image_path(name); }

class TextRecordingDc : public plat::CairoDc {
public:
    using plat::CairoDc::CairoDc;
    struct Call {
        plat::Point at;
        int escapement;
        std::string text;
    };
    bool TextOut(int x, int y, std::string_view text) override {
        calls.push_back({{x, y}, GetFont().escapement, std::string(text)});
        return plat::CairoDc::TextOut(x, y, text);
    }
    std::vector<Call> calls;
};

// A view of width x height inches at dpi, ten world units an inch, the world's
// lower-left corner at (x0, y0). Text goes in blue so that ticks and labels
// can be told apart.
struct View {
    plat::Image image;
    TextRecordingDc dc;
    GKT_ViewMapper mapper;
    int cx, cy;

    View(double width, double height, int dpi, double x0 = 0.0, double y0 = 0.0)
        : image(int(width * dpi), int(height * dpi), kWhite), dc(image, dpi), cx(int(width * dpi)),
          cy(int(height * dpi)) {
        mapper.set_device_origin(0, 0);
        mapper.set_device_size(cx, cy);
        mapper.set_world_origin(x0, y0 + height * 10.0);
        mapper.set_world_size(width * 10.0, height * 10.0);
        mapper.set_dc(&dc);
        dc.SetTextColor(kText);
    }
    int count(plat::Colour c, plat::Rect area) const {
        int n = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x) n += image.pixel(x, y) == c;
        return n;
    }
    int run_down(int x, int y, plat::Colour c) const {
        int n = 0;
        while (image.pixel(x, y + n) == c) ++n;
        return n;
    }
    int run_left(int x, int y, plat::Colour c) const {
        int n = 0;
        while (image.pixel(x - n, y) == c) ++n;
        return n;
    }
};

TEST(Ruler, DefaultsAndStyleValues) {
    CEnt_Ruler ruler;
    EXPECT_EQ(ruler.get_draw_order(), 3005);
    EXPECT_EQ(ruler.get_extents_class(), 51);
    EXPECT_EQ(ruler.get_line_colour(), kBlack);
    EXPECT_FALSE(ruler.is_visible());
    EXPECT_EQ(ruler.get_type_code(), CEntity().get_type_code());
    EXPECT_EQ(ruler.GetStyle(), 98);
    EXPECT_EQ(ruler.GetShowFrame(), 1);
    EXPECT_EQ(ruler.GetDecimalTicks(), 0);

    struct Case {
        int value;
        int expected;
    };
    const Case cases[] = {{96, 96}, {95, 96}, {99, 96}, {0, 96}, {-98, 96}, {97, 97}, {98, 98}, {1098, 98}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        ruler.SetStyle(c.value);
        EXPECT_EQ(ruler.GetStyle(), c.expected);
    }
}

TEST(Ruler, TickLengthTables) {
    const int eight[] = {5, 2, 3, 2, 4, 2, 3, 2, 5};
    const int ten[] = {5, 2, 2, 2, 2, 4, 2, 2, 2, 2, 5};
    for (int j = 0; j < 9; ++j) EXPECT_EQ(CEnt_Ruler::TickLength(false, j), eight[j]) << j;
    for (int j = 0; j < 11; ++j) EXPECT_EQ(CEnt_Ruler::TickLength(true, j), ten[j]) << j;
}

class PaintingWindow : public plat::Wnd {};

TEST(Ruler, PixelSizeAtScreenAndPrinterResolution) {
    CEnt_Ruler ruler;
    plat::Size size{-1, -1};
    ruler.GetPixelSize(size, static_cast<const plat::Wnd*>(nullptr));
    EXPECT_EQ(size, (plat::Size{0, 0}));

    PaintingWindow window;
    ruler.GetPixelSize(size, &window);
    EXPECT_EQ(size, (plat::Size{18, 18}));  // 0.19 inch at 96 dpi, truncated

    plat::Image page(10, 10);
    plat::CairoDc printer(page, 600);
    ruler.GetPixelSize(size, printer);
    EXPECT_EQ(size, (plat::Size{114, 114}));

    // While the window paints, its context's resolution counts.
    struct Painter : plat::Wnd {
        CEnt_Ruler* ruler = nullptr;
        plat::Size seen;
        void on_paint(plat::Dc&) override { ruler->GetPixelSize(seen, this); }
    } painter;
    painter.ruler = &ruler;
    plat::CairoDc dc300(page, 300);
    painter.paint(dc300);
    EXPECT_EQ(painter.seen, (plat::Size{57, 57}));
}

TEST(Ruler, NiceIntervalsAskedByViewSizeInInches) {
    View view(8.0, 5.0, 96);
    CEnt_Ruler ruler;
    const CEnt_Ruler::Intervals iv = ruler.ComputeRulerIntervals(view.dc, view.mapper);
    ASSERT_TRUE(iv.valid);
    EXPECT_EQ(iv.wanted_x, 11);
    EXPECT_EQ(iv.wanted_y, 7);
    // The values cover the whole view.
    EXPECT_LE(iv.x_start, 0.0);
    EXPECT_GE(iv.x_start + (iv.x_count - 1) * iv.x_step, 80.0 - 1e-9);
    EXPECT_LE(iv.y_start, 0.0);
    EXPECT_GE(iv.y_start + (iv.y_count - 1) * iv.y_step, 50.0 - 1e-9);
}

TEST(Ruler, FixedIntervalPutsValuesOnMultiples) {
    View view(4.0, 3.0, 96, -7.3, 3.3);
    CEnt_Ruler ruler;
    ruler.SetFixedInterval(1, 5.0);
    const CEnt_Ruler::Intervals iv = ruler.ComputeRulerIntervals(view.dc, view.mapper);
    ASSERT_TRUE(iv.valid);
    EXPECT_DOUBLE_EQ(iv.x_step, 5.0);
    EXPECT_DOUBLE_EQ(iv.x_start, -10.0);  // below a negative view start too
    EXPECT_DOUBLE_EQ(iv.y_start, 0.0);
    EXPECT_EQ(iv.x_count, 9);  // -10 .. 30 for the view's -7.3 .. 32.7

    ruler.draw(view.dc, &view.mapper);
    ASSERT_FALSE(view.dc.calls.empty());
    for (const auto& call : view.dc.calls) {
        SCOPED_TRACE(call.text);
        const double v = plat::parse_double(call.text.c_str());
        EXPECT_EQ(std::fmod(v, 5.0), 0.0);
    }
}

TEST(Ruler, DrawsStripsTicksAndLabelsOnScreen) {
    View view(8.0, 5.0, 96);
    CEnt_Ruler ruler;
    ruler.draw(view.dc, &view.mapper);
    view.image.write_png(png_path("ruler_screen_96dpi.png"));
    const int w = 18, h = 18, cy = view.cy;

    // Inner border and strip fill.
    EXPECT_EQ(view.image.pixel(w, 100), kBlack);
    EXPECT_EQ(view.image.pixel(300, cy - h), kBlack);
    EXPECT_EQ(view.image.pixel(w + 1, 100), kWhite);  // the drawing is left alone
    EXPECT_GT(view.count(kFace, {1, 0, w - 2, cy - h}), 0);

    // The corner square holds neither labels nor ticks.
    EXPECT_EQ(view.count(kText, {0, cy - h, w, cy}), 0);
    EXPECT_EQ(view.count(kBlack, {1, cy - h + 2, w - 1, cy}), 0);

    // Horizontal labels: "%g" values below their ticks, unturned, centred at
    // the bottom; vertical ones turned by 90 degrees at the left edge.
    int horizontal = 0, vertical = 0;
    for (const auto& call : view.dc.calls) {
        SCOPED_TRACE(call.text);
        const double v = plat::parse_double(call.text.c_str());
        if (call.escapement == 0) {
            ++horizontal;
            EXPECT_EQ(call.at.y, cy);
            EXPECT_GT(call.at.x, w);
            EXPECT_EQ(call.at.x, view.mapper.world_to_device(DPoint{v, 0}).x);
            // A major tick of 5 pixels below the border at the label.
            EXPECT_EQ(view.run_down(call.at.x, cy - h + 2, kBlack), 5);
            EXPECT_GT(view.count(kText, {call.at.x - 12, cy - 12, call.at.x + 12, cy}), 3);
        } else {
            ++vertical;
            EXPECT_EQ(call.escapement, 900);
            EXPECT_EQ(call.at.x, 0);
            EXPECT_LT(call.at.y, cy - h);
            EXPECT_EQ(call.at.y, view.mapper.world_to_device(DPoint{0, v}).y);
            EXPECT_EQ(view.run_left(w - 2, call.at.y, kBlack), 5);
            EXPECT_GT(view.count(kText, {0, call.at.y - 12, w - 6, call.at.y + 12}), 3);
        }
    }
    EXPECT_GE(horizontal, 6);
    EXPECT_GE(vertical, 4);
}

// Whether text is one number, in plain notation, at a multiple of step from
// start: a label that reads back as its tick's value.
testing::AssertionResult IsTickLabel(const std::string& text, double start, double step) {
    const char* end = nullptr;
    const double v = plat::parse_double(text.c_str(), &end);
    const double k = (v - start) / step;
    if (end == text.c_str() || *end != '\0' || text.find_first_of("eE") != std::string::npos ||
        !(std::fabs(k - std::round(k)) < 1e-6))
        return testing::AssertionFailure() << "\"" << text << "\" is no tick of " << start << " + k " << step;
    return testing::AssertionSuccess();
}

// At real-world coordinates the labels keep every digit the ticks need.
TEST(Ruler, LabelsFarFromTheOriginReadBackAsTheirTicks) {
    View view(8.0, 5.0, 96, 512300.0, 4512330.0);
    CEnt_Ruler ruler;
    const CEnt_Ruler::Intervals iv = ruler.ComputeRulerIntervals(view.dc, view.mapper);
    ASSERT_TRUE(iv.valid);
    ruler.draw(view.dc, &view.mapper);
    int horizontal = 0, vertical = 0;
    for (const auto& call : view.dc.calls) {
        const bool along_x = call.escapement == 0;
        EXPECT_TRUE(IsTickLabel(call.text, along_x ? iv.x_start : iv.y_start, along_x ? iv.x_step : iv.y_step));
        ++(along_x ? horizontal : vertical);
    }
    EXPECT_GE(horizontal, 6);
    EXPECT_GE(vertical, 4);
}

TEST(Ruler, PrinterScalesPitchAndTickLengths) {
    View view(2.0, 1.25, 600);
    view.dc.set_printing(true);
    CEnt_Ruler ruler;
    ruler.SetStyle(96);
    ruler.draw(view.dc, &view.mapper);
    view.image.write_png(png_path("ruler_printer_600dpi_style96.png"));
    const int w = 114, h = 114, cy = view.cy;
    const int hy = cy - h + 2;
    // Horizontal ruler: a tick every 75 dots from the corner; the length-5
    // tick is 5 x 6.857 = 34 dots, a length-2 one 13.
    EXPECT_EQ(view.run_down(w + 8 * 75, hy, kBlack), 34);
    EXPECT_EQ(view.run_down(w + 75, hy, kBlack), 13);
    EXPECT_EQ(view.run_down(w + 4 * 75, hy, kBlack), 27);
    EXPECT_EQ(view.count(kBlack, {w + 76, hy, w + 150, hy + 10}), 0);
    // Vertical ruler: the length-5 tick is 5 x 9.6 = 48 dots.
    const int corner = cy - h;
    EXPECT_EQ(view.run_left(w - 2, corner - 8 * 75, kBlack), 48);
    EXPECT_EQ(view.run_left(w - 2, corner - 75, kBlack), 19);
    // Printing fills the strips white and draws the outer frame.
    EXPECT_EQ(view.count(kFace, view.image.bounds()), 0);
    EXPECT_EQ(view.image.pixel(1, 300), kBlack);
    // "%.3f" labels; the vertical one at the corner is left out.
    bool corner_label = false;
    for (const auto& call : view.dc.calls) {
        EXPECT_NE(call.text.find('.'), std::string::npos) << call.text;
        if (call.escapement == 900 && call.at.y == corner + 2) corner_label = true;
    }
    EXPECT_FALSE(corner_label);
    // The horizontal ruler labels its corner: world x of device x 114.
    const auto first = std::find_if(view.dc.calls.begin(), view.dc.calls.end(),
                                    [](const auto& c) { return c.escapement == 0; });
    ASSERT_NE(first, view.dc.calls.end());
    EXPECT_EQ(first->text, "1.900");
    EXPECT_EQ(first->at, (plat::Point{w - 2, cy}));
}

// A view printed into a cell of the page draws its rulers at the cell.
TEST(Ruler, PrintedRulersStandAtThePrintRectangle) {
    View view(3.0, 2.0, 96);
    view.dc.set_printing(true);
    const plat::Rect cell{100, 60, view.cx, view.cy};
    view.mapper.set_print_rect(cell);
    view.mapper.set_device_size(cell.width(), cell.height());
    CEnt_Ruler ruler;
    ruler.draw(view.dc, &view.mapper);
    view.image.write_png(png_path("ruler_print_rectangle.png"));
    const int w = 18, h = 18;
    // The inner border runs down from the cell's top, right of its left edge.
    EXPECT_EQ(view.image.pixel(cell.left + w, cell.top + 40), kBlack);
    EXPECT_EQ(view.image.pixel(cell.left + 150, cell.bottom - h), kBlack);
    // Nothing at the page's own corner.
    EXPECT_EQ(view.count(kBlack, {0, 0, cell.left - 1, cell.top - 1}), 0);
}

TEST(Ruler, DecimalTicksAndNoFrame) {
    View view(4.0, 2.0, 96);
    CEnt_Ruler ruler;
    ruler.SetStyle(97);
    ruler.SetDecimalTicks(1);
    ruler.SetShowFrame(0);
    ruler.draw(view.dc, &view.mapper);
    EXPECT_EQ(view.count(kFace, view.image.bounds()), 0);
    const int w = 18, hy = view.cy - 18 + 2;
    EXPECT_EQ(view.run_down(w + 50, hy, kBlack), 4);  // position 5 of 10
    EXPECT_EQ(view.run_down(w + 100, hy, kBlack), 5);
    EXPECT_EQ(view.run_down(w + 30, hy, kBlack), 2);
}

TEST(Ruler, ScaleAlongASideLabelsMajorPositionsInside) {
    View view(4.0, 3.0, 96);
    CEnt_Ruler ruler;
    CLabelPainter painter;
    // A horizontal side from x = 5 to x = 35 at y = 10, values every 10 units.
    ruler.DrawScale(view.dc, view.mapper, 0, 0.0, 10.0, 10.0, 0.0, {5.0, 10.0}, {35.0, 10.0},
                    CEnt_Ruler::kScaleHorizontalAuto, painter, false, false, false, false, kText);
    view.image.write_png(png_path("ruler_scale_side.png"));
    const int y = view.mapper.world_to_device(DPoint{0, 10}).y;
    // Labels 10, 20, 30 below the side; 0 and 40 lie outside it.
    for (double v : {10.0, 20.0, 30.0}) {
        const int x = view.mapper.world_to_device(DPoint{v, 10}).x;
        EXPECT_GT(view.count(kText, {x - 10, y, x + 10, y + 20}), 3) << v;
        EXPECT_EQ(view.run_down(x, y + 1, kBlack), 5) << v;
    }
    const int x0 = view.mapper.world_to_device(DPoint{0, 10}).x;
    EXPECT_EQ(view.count(kText, {x0 - 10, y, x0 + 5, y + 20}), 0);
}

}  // namespace
