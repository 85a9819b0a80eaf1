#include "framework/cad/controls/chart_2d.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plat/clipboard.h"
#include "plat/gdi.h"
#include "plat/image.h"
#include "plat/system_clipboard.h"
#include "platform/testing/held_keys.h"
#include "platform/testing/image_probe.h"
#include "platform/testing/scripted_dialog_runner.h"

using plat::fake::DialogDriver;
using plat::fake::ScriptedDialogRunner;

namespace {

TEST(Chart2D, LogLabelsAndTheLegendRule) {
    const std::pair<double, const char*> labels[] = {
        {1e-7, "1.0e-7"}, {2.5e-3, "2.5e-3"}, {1.0, "1.0e0"}, {100.0, "1.0e2"}, {1e12, "1.0e12"},
    };
    for (const auto& [value, text] : labels) EXPECT_EQ(CChart2D::LogLabel(value), text) << value;
    EXPECT_FALSE(CChart2D::HasLegend(0));
    EXPECT_FALSE(CChart2D::HasLegend(1));
    EXPECT_TRUE(CChart2D::HasLegend(2));
}

int ink_of(const CChart2D& chart, plat::Colour colour) {
    plat::Image image(300, 240);
    plat::CairoDc dc(image);
    chart.Draw(dc, {300, 240});
    return plat::fake::count_colour(image, colour, image.bounds());
}

TEST(Chart2D, CurvesInTheirColoursAndALogAxisSkipsWhatItCannotShow) {
    CChart2D chart;
    chart.log_y = true;
    chart.series.push_back({{{0, 1e-5}, {50, 1e-7}, {100, 1e-9}}, ""});
    const plat::Colour first = CChart2D::Palette()[0], second = CChart2D::Palette()[1];
    EXPECT_GT(ink_of(chart, first), 30);
    EXPECT_EQ(ink_of(chart, second), 0);
    chart.series.push_back({{{0, 0.0}, {50, -1.0}, {100, 1e-6}, {150, 1e-8}}, "Stage 2"});
    EXPECT_GT(ink_of(chart, second), 30) << "the second curve, from its drawable points";
}

class RecordingClipboard : public plat::Clipboard {
public:
    bool put_image(const plat::Image& image, std::string*) override {
        ++images;
        width = image.width();
        return true;
    }
    bool put_emf(const std::vector<std::uint8_t>&, std::string*) override { return false; }
    bool put_text(std::string_view, std::string*) override { return false; }
    int images = 0, width = 0;
};

TEST(FunctionPlotDialog, CtrlCCopiesThePictureAndCAloneDoesNot) {
    RecordingClipboard clipboard;
    plat::Clipboard* before = plat::set_system_clipboard(&clipboard);
    CFunctionPlotDialog dialog;
    dialog.SetTitle("van Genuchten Function");
    dialog.AddSeries({{0, 1e-5}, {10, 1e-6}}, "", 3);
    dialog.SetLogScale();
    ScriptedDialogRunner runner;
    int after_c = -1, after_ctrl_c = -1, after_button = -1;
    std::string title, tip;
    runner.expect(CFunctionPlotDialog::IDD, [&](DialogDriver& d) {
        title = d.item(CFunctionPlotDialog::IDC_TITLE)->GetWindowText();
        // The key on its way to the dialog, as the toolkit hands it over,
        // with the focus on Done.
        const plat::KeyInput c{'C', true, 1};
        EXPECT_FALSE(dialog.pre_translate_key(c, d.item(plat::IDOK)));
        after_c = clipboard.images;
        {
            plat::fake::HeldKeys held;
            held.press(plat::VK_CONTROL);
            EXPECT_TRUE(dialog.pre_translate_key(c, d.item(plat::IDOK)));
        }
        after_ctrl_c = clipboard.images;
        d.click(CFunctionPlotDialog::IDC_COPY_CHART);
        after_button = clipboard.images;
        d.move_to(d.centre_of(CFunctionPlotDialog::IDC_COPY_CHART));
        tip = d.tip();
        d.click(plat::IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), plat::IDOK);
    plat::set_system_clipboard(before);
    EXPECT_EQ(title, "van Genuchten Function");
    EXPECT_EQ(after_c, 0);
    EXPECT_EQ(after_ctrl_c, 1);
    EXPECT_EQ(after_button, 2);
    EXPECT_GT(clipboard.width, 0);
    EXPECT_EQ(tip, "Copy chart to clipboard (Ctrl+C)");
    EXPECT_TRUE(dialog.chart().log_y);
}

// Dragging the border: the chart takes the room, the title widens, the
// buttons keep to their corners.
TEST(FunctionPlotDialog, ControlsFollowAResize) {
    using F = CFunctionPlotDialog;
    struct Moved {
        int id;
        int left, top, right, bottom;  // by how much each edge moves, in widths and heights added
    } const expected[] = {
        {F::IDC_TITLE, 0, 0, 1, 0},
        {F::IDC_FRAME, 0, 0, 1, 1},
        {F::IDC_COPY_CHART, 0, 1, 0, 1},
        {plat::IDOK, 1, 1, 1, 1},
    };
    F dialog;
    dialog.AddSeries({{0, 1}, {1, 2}}, "");
    ScriptedDialogRunner runner;
    runner.expect(F::IDD, [&](DialogDriver& d) {
        const plat::Rect client = d.host().client_rect();
        std::vector<plat::Rect> before;
        for (const Moved& m : expected) before.push_back(d.item(m.id)->rect());
        const int dx = 120, dy = 70;
        d.resize({client.width() + dx, client.height() + dy});
        for (std::size_t i = 0; i < std::size(expected); ++i) {
            const Moved& m = expected[i];
            const plat::Rect now = d.item(m.id)->rect();
            EXPECT_EQ(now.left - before[i].left, m.left * dx) << m.id;
            EXPECT_EQ(now.top - before[i].top, m.top * dy) << m.id;
            EXPECT_EQ(now.right - before[i].right, m.right * dx) << m.id;
            EXPECT_EQ(now.bottom - before[i].bottom, m.bottom * dy) << m.id;
        }
        d.click(plat::IDOK);
    });
    dialog.DoModal();
}

}  // namespace
