/*
 * Plays the user in the page setup dialog and checks what reaches the print settings, the
 * printer's page, an open preview and the stored defaults. The fixture builds one settings object
 * over a registry store in a temporary folder, and run() opens the dialog on it with a script.
 * Changes go into the settings while the dialog is still open, so a script can compare the
 * controls with the profile at any step. Scripts for dialogs opened from within must be queued
 * before run().
 */
#include "ui/analysis/page_setup_dialog.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <algorithm>

#include <gtest/gtest.h>

#include "framework/cad/controls/do_modal.h"
#include "framework/cad/print/print_variables.h"
#include "plat/print.h"
#include "plat/registry_store.h"
#include "plat/text.h"
#include "platform/testing/message_box_recorder.h"
#include "platform/testing/scripted_dialog_runner.h"

namespace {

namespace fs = std::filesystem;
using Dlg = CPageSetupDialog;
using plat::fake::DialogDriver;
using plat::fake::MessageBoxRecorder;
using plat::fake::ScriptedDialogRunner;

// The print setup dialog's radio of letter paper (A4, A3, Letter, Legal).
constexpr int kLetterRadio = 1081 + 2;

// Each test gets its own folder, named after the test, so defaults saved by one cannot turn up in
// another.
class PageSetupDialogTest : public ::testing::Test {
protected:
    PageSetupDialogTest()
        : folder(fs::temp_directory_path() /
                 ("quarvel_page_setup_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()))),
          store(folder) {
        // Clears what an interrupted earlier run may have left, since stored defaults would change
        // the profiles created below.
        fs::remove_all(folder);
        printer.paper = plat::PaperSize::letter();
        // Fixed here so that the expected numbers are in inches.
        settings.set_locale_in_inches(true);
        settings.set_printer(&printer);
        settings.set_registry_key("Software\\Orvexa\\Quarvel 6.0\\Model\\");
        settings.CreateDefaultProfiles();
        // The hooks capture this and read in_preview when called, so a test can switch the preview
        // on after construction; repaints counts the redraws asked for.
        settings.SetPreviewHooks([this] { return in_preview; }, [this] { ++repaints; });
    }
    ~PageSetupDialogTest() override { fs::remove_all(folder); }

    // The dialog with a script, as File > Page Setup opens it.
    void run(ScriptedDialogRunner::Script script) {
        runner.expect(Dlg::IDD, std::move(script));
        // The profile is selected before the dialog opens, except with an open preview, whose
        // layout stays as it is.
        if (!in_preview) settings.select_profile(settings.get_current_profile(), true);
        Dlg dialog(settings, {});
        // The dialog has no Cancel, so Esc and the close box must end it with IDOK too.
        EXPECT_EQ(dialog.DoModal(), plat::IDOK);
    }
    // Reads a fresh copy from the settings, so it shows what has been applied so far and not what
    // is merely typed.
    GKT_PageLayout profile(int index) const {
        GKT_PageLayout layout;
        settings.get_profile(index, layout);
        return layout;
    }

    // The order of these members matters: store is built from folder, and settings takes the
    // addresses of store and variables, so they must come first and are destroyed after it.
    fs::path folder;
    plat::RegistryStore store;
    plat::PageSetup printer;
    GKT_PrintVariables variables;
    CQuarvelPrintSettings settings{&store, &variables};
    bool in_preview = false;
    int repaints = 0;
    ScriptedDialogRunner runner;
    MessageBoxRecorder boxes;
};

TEST_F(PageSetupDialogTest, ListsTheLayoutsAndShowsTheChosenOne) {
    run([&](DialogDriver& d) {
        EXPECT_EQ(d.dialog().GetWindowText(), "Page Setup");
        EXPECT_EQ(d.dialog().GetDlgItemText(Dlg::IDC_LAYOUT_LABEL), "Layout for &View:");
        EXPECT_EQ(d.item(Dlg::IDC_LAYOUT)->items(), (std::vector<std::string>{"Model View", "Info Viewer"}));
        EXPECT_EQ(d.item(Dlg::IDC_LAYOUT)->GetCurSel(), 0);
        EXPECT_TRUE(d.dialog().IsDlgButtonChecked(Dlg::IDC_LANDSCAPE));
        EXPECT_EQ(d.dialog().GetDlgItemText(Dlg::IDC_PAPER_WIDTH), "11") << "letter, landscape, in inches";
        EXPECT_EQ(d.dialog().GetDlgItemText(Dlg::IDC_PAPER_HEIGHT), "8.5");
        EXPECT_TRUE(d.dialog().IsDlgButtonChecked(Dlg::IDC_PRINT_BORDERS));
        EXPECT_EQ(d.item(plat::IDCANCEL), nullptr) << "no Cancel";
        // Choosing another layout reloads the controls from its profile: upright and without
        // borders here, so the width goes from 11 to 8.5.
        ASSERT_TRUE(d.select(Dlg::IDC_LAYOUT, "Info Viewer"));
        EXPECT_TRUE(d.dialog().IsDlgButtonChecked(Dlg::IDC_PORTRAIT));
        EXPECT_FALSE(d.dialog().IsDlgButtonChecked(Dlg::IDC_PRINT_BORDERS));
        EXPECT_EQ(static_cast<Dlg&>(d.dialog()).orientation_icon(), Dlg::IDI_PORTRAIT);
        // The picture shows the upright page: more ink down it than across.
        const plat::Image shown = d.paint(Dlg::IDC_ORIENTATION_ICON);
        // The furthest black pixel down and across. Both start at 0, so a picture with no black in
        // it fails the comparison as well.
        int rows = 0, cols = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (shown.pixel(x, y) == plat::rgb(0, 0, 0)) {
                    rows = std::max(rows, y);
                    cols = std::max(cols, x);
                }
        EXPECT_GT(rows, cols) << "a portrait page";
        EXPECT_EQ(d.dialog().GetDlgItemText(Dlg::IDC_PAPER_WIDTH), "8.5");
        d.click(plat::IDOK);
    });
    // The layout chosen in the dialog stays the current one, and its orientation is passed on to
    // the printer's page.
    EXPECT_EQ(settings.get_current_profile(), 1);
    EXPECT_TRUE(printer.is_portrait());
}

// A margin is taken only within the paper; typed margins apply after a
// delay chosen by the caret, Esc keeps what was typed.
TEST_F(PageSetupDialogTest, TypedMarginsApplyAfterTheirDelay) {
    run([&](DialogDriver& d) {
        d.type(Dlg::IDC_LEFT, "20");
        d.type(Dlg::IDC_TOP, "1.5");
        d.click(Dlg::IDC_PRINT_BORDERS);  // reads the controls at once
        // The refused 20 leaves the old 0 in place and does not stop the 1.5 beside it from being
        // taken.
        EXPECT_EQ(profile(0).get_margins().left, 0.0) << "20 inches do not fit on letter paper";
        EXPECT_EQ(profile(0).get_margins().top, 1.5);

        d.type(Dlg::IDC_RIGHT, "0.75");
        // The timer is looked up on the Top field although the typing was in Right.
        EXPECT_TRUE(d.host().timer_running(*d.item(Dlg::IDC_TOP), Dlg::kApplyTimer));
        d.advance(Dlg::kShortDelayMs + 10);
        EXPECT_EQ(profile(0).get_margins().right, 0.0) << "the caret at the end: the longer delay";
        // Together with the first step this passes the longer delay, and the timer must then have
        // stopped.
        d.advance(Dlg::kLongDelayMs);
        EXPECT_EQ(profile(0).get_margins().right, 0.75);
        EXPECT_FALSE(d.host().timer_running(*d.item(Dlg::IDC_TOP), Dlg::kApplyTimer));

        // The caret at the start with nothing selected: the number was typed over.
        d.item(Dlg::IDC_LEFT)->SetSel(0, 0);
        // Set directly, because d.type leaves the caret at the end and would bring the longer
        // delay.
        d.item(Dlg::IDC_LEFT)->SetWindowText("0.5");
        d.advance(Dlg::kShortDelayMs + 10);
        EXPECT_EQ(profile(0).get_margins().left, 0.5) << "the shorter delay";

        // Esc comes before the delay has run out, so closing has to apply the waiting margin
        // itself.
        d.type(Dlg::IDC_BOTTOM, "2");
        d.escape();
    });
    EXPECT_EQ(profile(0).get_margins().bottom, 2.0) << "Esc keeps the changes";
    EXPECT_FALSE(settings.print_borders(0));
}

TEST_F(PageSetupDialogTest, MillimetresConvertTheMarginsAndThePaper) {
    CPageSetupData data;
    // Read first, so that writing the data back changes nothing but the margins.
    settings.GetPageSetupData(data);
    data.margins = {1.0, 1.0, 1.0, 1.0};
    settings.SetPageSetupData(data, false);
    run([&](DialogDriver& d) {
        d.click(Dlg::IDC_MILLIMETRES);
        EXPECT_EQ(d.dialog().GetDlgItemText(Dlg::IDC_LEFT), "25.4");
        // 11 inches are 279.4 mm and 8.5 inches are 215.9 mm, shown rounded as 279 and 216; the
        // margins keep their decimals.
        EXPECT_EQ(d.dialog().GetDlgItemText(Dlg::IDC_PAPER_WIDTH), "279") << "no decimals";
        EXPECT_EQ(d.dialog().GetDlgItemText(Dlg::IDC_PAPER_HEIGHT), "216");
        d.click(plat::IDOK);
    });
    EXPECT_FALSE(profile(0).is_inches());
    // 0.25 inch times 25.4: the header height is converted along with the margins.
    EXPECT_DOUBLE_EQ(settings.header_height(0), 6.35);
}

// With a preview open the layout stays and every change repaints it; Reset
// with nothing to reset writes nothing.
TEST_F(PageSetupDialogTest, AnOpenPreviewFollowsEveryChange) {
    // Set before run(), which then skips selecting the profile.
    in_preview = true;
    run([&](DialogDriver& d) {
        EXPECT_FALSE(d.item(Dlg::IDC_LAYOUT)->IsWindowEnabled());
        d.click(Dlg::IDC_RESET);
        EXPECT_EQ(repaints, 0) << "all margins were 0 already";
        d.click(Dlg::IDC_PORTRAIT);
        EXPECT_EQ(repaints, 1);
        d.type(Dlg::IDC_LEFT, "1");
        // A typed margin repaints once its delay has passed; the clicks around it repaint at once.
        d.advance(Dlg::kLongDelayMs + 10);
        EXPECT_EQ(repaints, 2);
        d.click(Dlg::IDC_RESET);
        // This time the left margin is 1, so Reset has something to write and repaints, unlike the
        // first click.
        EXPECT_EQ(repaints, 3);
        EXPECT_EQ(d.dialog().GetDlgItemText(Dlg::IDC_LEFT), "0");
        d.click(Dlg::IDC_PRINT_HEADER);
        EXPECT_EQ(repaints, 4);
        d.close();
    });
    EXPECT_TRUE(profile(0).is_portrait());
    EXPECT_FALSE(settings.print_header(0));
    EXPECT_EQ(profile(0).children().front().get_band(), CQuarvelPrintSettings::kModelViewKind);
}

TEST_F(PageSetupDialogTest, AZeroPaperAsksForAnotherOne) {
    printer.paper = {"Custom", 0.0, 0.0};
    int setups = 0;
    // Two scripts for one dialog ID are used up in the order queued. The page setup script is
    // queued last yet plays first, as scripts are matched by ID.
    runner.expect(CDoModal::IDD_PRINT_SETUP, [&](DialogDriver& d) {
        ++setups;
        d.click(plat::IDOK);  // the zero sheet stays
    });
    runner.expect(CDoModal::IDD_PRINT_SETUP, [&](DialogDriver& d) {
        ++setups;
        d.click(kLetterRadio);
        d.click(plat::IDOK);
    });
    run([&](DialogDriver& d) {
        d.click(Dlg::IDC_PRINTER_SETUP);
        EXPECT_EQ(d.dialog().GetDlgItemText(Dlg::IDC_PAPER_WIDTH), "11") << "letter, landscape";
        d.click(plat::IDOK);
    });
    EXPECT_EQ(setups, 2);
    // One message for two setups: the zero sheet brings it and opens the setup again, and letter
    // paper ends the loop.
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "Please select different paper size settings");
}

// Defaults: save the current settings for the next start, or restore the
// program's.
TEST_F(PageSetupDialogTest, TheDefaultsButtonSavesOrRestores) {
    struct Case {
        const char* name;
        bool restore;
        double left_after;  // in the dialog
        bool stored;
    };
    // The order matters: "save" leaves 1.25 in the store, and "restore" must remove it again.
    // Turned round, the restore would find nothing to remove.
    const Case cases[] = {{"save", false, 1.25, true}, {"restore", true, 0.0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string title;
        runner.expect(CDoModal::IDD_DEFAULTS, [&](DialogDriver& d) {
            title = d.dialog().GetWindowText();
            d.click(c.restore ? 1061 : 1060);
            d.click(plat::IDOK);
        });
        run([&](DialogDriver& d) {
            d.type(Dlg::IDC_LEFT, "1.25");
            // Clicked before the typing delay has passed, so the waiting 1.25 must be read first
            // or the save would store the old margin.
            d.click(Dlg::IDC_DEFAULTS);
            EXPECT_EQ(d.dialog().GetDlgItemText(Dlg::IDC_LEFT), plat::format_c("%g", c.left_after));
            d.click(plat::IDOK);
        });
        EXPECT_EQ(title, "Set defaults for Model View layout");
        // A second settings object on the same store plays the next start of the program. It needs
        // the same registry key, set before CreateDefaultProfiles, to find the saved margin.
        CQuarvelPrintSettings again(&store, &variables);
        again.set_locale_in_inches(true);
        again.set_registry_key("Software\\Orvexa\\Quarvel 6.0\\Model\\");
        again.CreateDefaultProfiles();
        GKT_PageLayout layout;
        again.get_profile(0, layout);
        EXPECT_EQ(layout.get_margins().left, c.stored ? 1.25 : 0.0);
    }
}

}  // namespace
