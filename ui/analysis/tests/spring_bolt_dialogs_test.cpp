/*
 * Runs the nodal spring dialog and the bolt stretching dialog with scripted input and checks what
 * comes back to the caller. A script is queued under the dialog's IDD, the Run function opens the
 * dialog, and the script types, clicks and closes it. Values travel in the request or length
 * passed by reference, so the checks after the call show what OK stored or Cancel left alone. The
 * install stage counts from 0 in the request and from 1 in its edit box.
 */
#include "ui/analysis/spring_bolt_dialogs.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/core/units.h"
#include "platform/testing/message_box_recorder.h"
#include "platform/testing/scripted_dialog_runner.h"

namespace {

using Spring = CAddSpringDialog;
using Request = CAnalysisDialogs::Spring;
using plat::fake::DialogDriver;
using plat::fake::MessageBoxRecorder;
using plat::fake::ScriptedDialogRunner;

// Requests hold a pointer to this object, so it has to outlive them; a local in six_stages() would
// be gone on return.
const GKT_Units kMetric(kUnitsMetricMPa);

std::string text(DialogDriver& d, int id) { return d.dialog().GetDlgItemText(id); }
bool enabled(DialogDriver& d, int id) { return d.item(id)->IsWindowEnabled(); }

class SpringDialogTest : public testing::Test {
protected:
    // Six stages, the view on stage 4, stiffnesses set, never removed.
    static Request six_stages() {
        Request r;
        r.units = &kMetric;
        r.fx = -5.0;
        r.fy = 0.0;
        r.kx = 1000.0;
        r.ky = 2000.0;
        r.stage_count = 6;
        // Counted from 0, so the dialog shows this as stage 4.
        r.install_stage = 3;
        r.remove_stage = CAddSpringDialog::kNeverRemoved;
        return r;
    }
    // Returns true when the dialog ended with OK and updates the request in place. The check for
    // pending scripts matters because the expectations sit inside the script: if the dialog never
    // opened, they would not run and could not fail.
    bool run(Request& request, const ScriptedDialogRunner::Script& script) {
        ScriptedDialogRunner runner;
        runner.expect(Spring::IDD, script);
        const bool ok = RunAddSpringDialog(request, nullptr);
        EXPECT_EQ(runner.pending_scripts(), 0u);
        return ok;
    }
    // Lives as long as the test, so messages from several dialogs add up unless the test clears
    // them.
    MessageBoxRecorder boxes_;
};

// The stages proposed from the view's and the staging's state, the unit
// labels, and what OK then gives back.
TEST_F(SpringDialogTest, OpensOnTheViewsStageWithItsUnits) {
    Request r = six_stages();
    EXPECT_TRUE(run(r, [](DialogDriver& d) {
        EXPECT_EQ(d.dialog().GetWindowText(), "Add Nodal Spring");
        EXPECT_EQ(text(d, Spring::IDC_FX_LABEL), "Initial spring force, Fx  (MN/m):");
        EXPECT_EQ(text(d, Spring::IDC_KY_LABEL), "Spring stiffness, Ky (MN/m/m):");
        EXPECT_EQ(text(d, Spring::IDC_INSTALL), "4");
        EXPECT_EQ(text(d, Spring::IDC_REMOVE_STAGE), "6") << "the last stage";
        EXPECT_FALSE(d.dialog().IsDlgButtonChecked(Spring::IDC_REMOVE));
        EXPECT_FALSE(enabled(d, Spring::IDC_REMOVE_STAGE));
        EXPECT_TRUE(enabled(d, Spring::IDC_INSTALL));
        d.click(plat::IDOK);
    }));
    EXPECT_EQ(r.install_stage, 3);
    EXPECT_FALSE(r.remove);
    EXPECT_EQ(r.fx, -5.0) << "a negative initial force passes";
    EXPECT_EQ(r.kx, 1000.0);
    EXPECT_EQ(r.ky, 2000.0);

    struct Case {
        const char* name;
        int stage_count, install, remove_stage;
        bool remove;
        const char *install_shown, *remove_shown;
        bool remove_ticked;
    };
    // An install stage outside the count opens as stage 1: index 5 of 3 stages shows "1". A
    // removal stage that does not fit shows the last stage, yet the box stays ticked as the
    // request asked.
    const Case cases[] = {
        {"install beyond the count", 3, 5, 305, false, "1", "3", false},
        {"removed in a later stage", 6, 1, 4, true, "2", "4", true},
        {"removed before its install", 6, 3, 2, true, "4", "6", true},
        {"removed beyond the count", 6, 1, 7, true, "2", "6", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Request q = six_stages();
        q.stage_count = c.stage_count;
        q.install_stage = c.install;
        q.remove_stage = c.remove_stage;
        q.remove = c.remove;
        // Only the opening state matters here, so the script cancels and run() must return false.
        EXPECT_FALSE(run(q, [&](DialogDriver& d) {
            EXPECT_EQ(text(d, Spring::IDC_INSTALL), c.install_shown);
            EXPECT_EQ(text(d, Spring::IDC_REMOVE_STAGE), c.remove_shown);
            EXPECT_EQ(d.dialog().IsDlgButtonChecked(Spring::IDC_REMOVE), c.remove_ticked);
            EXPECT_EQ(enabled(d, Spring::IDC_REMOVE_STAGE), c.remove_ticked);
            d.click(plat::IDCANCEL);
        }));
    }
}

TEST_F(SpringDialogTest, OneStageDisablesTheStaging) {
    Request r = six_stages();
    r.stage_count = 1;
    r.install_stage = 0;
    // With a single stage there is nothing to choose, so the whole staging group is disabled. OK
    // must still pass and give back stage 0.
    EXPECT_TRUE(run(r, [](DialogDriver& d) {
        for (const int id : {Spring::IDC_STAGING, Spring::IDC_INSTALL, Spring::IDC_INSTALL_SPIN, Spring::IDC_REMOVE,
                             Spring::IDC_REMOVE_STAGE, Spring::IDC_REMOVE_SPIN})
            EXPECT_FALSE(enabled(d, id)) << id;
        d.click(plat::IDOK);
    }));
    EXPECT_EQ(r.install_stage, 0);
    EXPECT_FALSE(r.remove);
}

// Values and stages the dialog refuses keep it open with their message;
// what the user corrects then passes.
TEST_F(SpringDialogTest, RefusedValuesKeepTheDialogOpen) {
    // The text is typed into the control with this id. remove_at is read only when tick_remove is
    // set, so it may be null otherwise.
    struct Case {
        const char* name;
        int id;
        const char* typed;
        bool tick_remove;
        const char* remove_at;
        std::string message;
    };
    // The stiffness range is open at 0, so 0 itself is refused. Infinity gets the "needs a number"
    // message, not the range one. For the install stage, 2.5 gets the range message while abc is
    // told a whole number is needed.
    const Case cases[] = {
        {"stiffness 0", Spring::IDC_KX, "0", false, nullptr,
         "Spring Stiffness is out of range. The value should be greater than 0"},
        {"stiffness -1", Spring::IDC_KY, "-1", false, nullptr,
         "Spring Stiffness is out of range. The value should be greater than 0"},
        {"stiffness inf", Spring::IDC_KY, "inf", false, nullptr,
         "\"Spring Stiffness\" needs a number. The valid value range is (0,inf)."},
        {"force abc", Spring::IDC_FY, "abc", false, nullptr,
         "\"Initial Spring Force\" needs a number. The valid value range is (-inf,inf)."},
        {"install 0", Spring::IDC_INSTALL, "0", false, nullptr, "Please enter an integer between 1 and 6."},
        {"install 7", Spring::IDC_INSTALL, "7", false, nullptr, "Please enter an integer between 1 and 6."},
        {"install 2.5", Spring::IDC_INSTALL, "2.5", false, nullptr, "Please enter an integer between 1 and 6."},
        {"install abc", Spring::IDC_INSTALL, "abc", false, nullptr, "\"Install at stage\" needs a whole number."},
        {"removed where installed", Spring::IDC_INSTALL, "3", true, "3",
         "Removal stage number must be greater than installation stage"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorder is shared by all the cases, and each must find exactly one message.
        boxes_.clear();
        Request r = six_stages();
        const Request given = r;
        EXPECT_FALSE(run(r, [&](DialogDriver& d) {
            d.type(c.id, c.typed);
            if (c.tick_remove) {
                // The box is ticked first because it enables the removal stage field. Installing
                // and removing at 3 is refused, since removal has to come strictly later.
                d.click(Spring::IDC_REMOVE);
                EXPECT_TRUE(enabled(d, Spring::IDC_REMOVE_STAGE));
                d.type(Spring::IDC_REMOVE_STAGE, c.remove_at);
            }
            d.click(plat::IDOK);
            // OK was refused if the dialog is still open; Cancel then closes it, which is why
            // run() returns false.
            EXPECT_FALSE(d.host().ended());
            d.click(plat::IDCANCEL);
        }));
        // An assertion, because the next line reads element 0.
        ASSERT_EQ(boxes_.boxes().size(), 1u);
        // Compares only the beginning, so the dialog may add more text after the expected message.
        EXPECT_EQ(boxes_.boxes()[0].text.substr(0, c.message.size()), c.message);
        EXPECT_EQ(r.kx, given.kx);
        EXPECT_EQ(r.install_stage, given.install_stage);
    }

    // Installing at 3 and removing at 4 is the closest pair accepted; both come back one lower, as
    // 2 and 3. The 1e300 shows that a very large stiffness passes unchanged.
    Request r = six_stages();
    EXPECT_TRUE(run(r, [](DialogDriver& d) {
        d.type(Spring::IDC_INSTALL, "3");
        d.click(Spring::IDC_REMOVE);
        d.type(Spring::IDC_REMOVE_STAGE, "4");
        d.type(Spring::IDC_KX, "1e300");
        d.click(plat::IDOK);
    }));
    EXPECT_EQ(r.install_stage, 2);
    EXPECT_TRUE(r.remove);
    EXPECT_EQ(r.remove_stage, 3);
    EXPECT_EQ(r.kx, 1e300);
}

TEST(StretchBoltsDialog, TakesANonZeroLengthInTheModelsUnit) {
    MessageBoxRecorder boxes;
    double length = 1.0;
    {
        // The block ends this runner before the second one is created further down.
        ScriptedDialogRunner runner;
        runner.expect(CStretchBoltsDialog::IDD, [](DialogDriver& d) {
            EXPECT_EQ(d.dialog().GetWindowText(), "Stretch Bolts");
            EXPECT_EQ(text(d, CStretchBoltsDialog::IDC_UNIT), "m");
            EXPECT_EQ(text(d, CStretchBoltsDialog::IDC_LENGTH), "1");
            // Each of these entries is refused with one message and leaves the dialog open, which
            // makes the three messages counted after the block.
            for (const char* bad : {"0", "abc", ""}) {
                d.type(CStretchBoltsDialog::IDC_LENGTH, bad);
                d.click(plat::IDOK);
                EXPECT_FALSE(d.host().ended()) << bad;
            }
            // Only zero is excluded by sign: a negative length is accepted and returned as typed.
            d.type(CStretchBoltsDialog::IDC_LENGTH, "-2.5");
            d.click(plat::IDOK);
        });
        EXPECT_TRUE(RunStretchBoltsDialog(length, GKT_Units(kUnitsMetricMPa), nullptr));
    }
    EXPECT_EQ(length, -2.5);
    ASSERT_EQ(boxes.boxes().size(), 3u);
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(boxes.boxes()[0].text.rfind("Stretch length", 0), 0u) << boxes.boxes()[0].text;

    ScriptedDialogRunner runner;
    // The length is still -2.5 from the first run. The large value typed here must be dropped by
    // Cancel.
    runner.expect(CStretchBoltsDialog::IDD, [](DialogDriver& d) {
        EXPECT_EQ(text(d, CStretchBoltsDialog::IDC_UNIT), "ft") << "the model's length unit";
        d.type(CStretchBoltsDialog::IDC_LENGTH, "1e300");
        d.click(plat::IDCANCEL);
    });
    EXPECT_FALSE(RunStretchBoltsDialog(length, GKT_Units(kUnitsImperialKsf), nullptr));
    EXPECT_EQ(length, -2.5) << "Cancel gives nothing back";
}

}  // namespace
