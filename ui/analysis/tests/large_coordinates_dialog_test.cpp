#include "ui/analysis/large_coordinates_dialog.h"

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "plat/image.h"
#include "platform/testing/scripted_dialog_runner.h"

namespace {

using Warning = CLargeCoordinatesDialog;
using plat::fake::DialogDriver;
using plat::fake::ScriptedDialogRunner;

// The warning's text and sign, and the box that silences it, read however
// the warning is dismissed.
TEST(LargeCoordinatesDialog, WarnsAndOffersToBeSilenced) {
    struct Case {
        const char* name;
        bool tick;
        std::function<void(DialogDriver&)> close;
    };
    const Case cases[] = {
        {"OK", false, [](DialogDriver& d) { d.click(plat::IDOK); }},
        {"ticked, OK", true, [](DialogDriver& d) { d.click(plat::IDOK); }},
        {"ticked, Enter", true, [](DialogDriver& d) { d.enter(); }},
        {"ticked, Escape", true, [](DialogDriver& d) { d.escape(); }},
        {"ticked, close box", true, [](DialogDriver& d) { d.close(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Warning dialog;
        ScriptedDialogRunner runner;
        runner.expect(Warning::IDD, [&](DialogDriver& d) {
            EXPECT_EQ(d.dialog().GetWindowText(), "Very Large Coordinates");
            EXPECT_EQ(d.dialog().GetDlgItemText(Warning::IDC_TEXT),
                      "Your model coordinates are too large. The ratio of the model\n"
                      "coordinates to the model dimensions is greater than 10000 : 1.\n\n"
                      "When the dimensions of the model are small in comparison with the\n"
                      "magnitude of the coordinates, this can cause modeling problems\n"
                      "and inaccurate analysis results due to numerical precision issues.\n\n"
                      "To avoid this problem, please move all boundaries closer to the origin (0,0).");
            EXPECT_EQ(d.dialog().GetDlgItemText(Warning::IDC_DONT_SHOW), "&Do not show this warning");
            EXPECT_FALSE(d.dialog().IsDlgButtonChecked(Warning::IDC_DONT_SHOW));
            // The information sign: a blue disc with a white stem.
            const plat::Image sign = d.paint(Warning::IDC_ICON);
            int blue = 0, white = 0;
            for (int y = 0; y < sign.height(); ++y)
                for (int x = 0; x < sign.width(); ++x) {
                    blue += sign.pixel(x, y) == plat::rgb(0, 90, 200);
                    white += sign.pixel(x, y) == plat::rgb(255, 255, 255);
                }
            EXPECT_GT(blue, sign.width() * sign.height() / 3);
            EXPECT_GT(white, 10);
            if (c.tick) EXPECT_TRUE(d.click(Warning::IDC_DONT_SHOW));
            c.close(d);
        });
        dialog.DoModal();
        EXPECT_EQ(runner.pending_scripts(), 0u);
        EXPECT_EQ(dialog.dont_show_again(), c.tick);
    }
}

}  // namespace
