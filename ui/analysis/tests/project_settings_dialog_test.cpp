/*
 * Drives the project settings dialog through scripted user actions and checks what it shows,
 * refuses, asks and hands back. A test fills a Settings value, a script acts on the open dialog,
 * and once RunProjectSettingsDialog has returned the test compares the same Settings value.
 * Scripts must be queued before the dialog runs, because the run calls them from inside. Message
 * boxes are recorded and answered from a queue, so answers also have to be set beforehand. The
 * last group goes through the model view's command instead and checks the document and its undo
 * list.
 */
#include "ui/analysis/project_settings_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/product_resources.h"
#include "app/view/tests/view_fixture.h"
#include "framework/cad/controls/ssr_search_area_dialog.h"
#include "framework/core/units.h"
#include "ui/analysis/rename_stages_dialog.h"
#include "platform/testing/message_box_recorder.h"
#include "platform/testing/scripted_dialog_runner.h"
#include "plat/command.h"

namespace {

using Dlg = CProjectSettingsDialog;
using plat::fake::DialogDriver;
using plat::fake::MessageBoxRecorder;
using plat::fake::ScriptedDialogRunner;
using Settings = CAnalysisDialogs::ProjectSettings;

// The cast to a reference throws std::bad_cast when the running dialog is of another type, so a
// script attached to the wrong dialog fails at once instead of reading foreign members.
Dlg& dialog_of(DialogDriver& d) { return dynamic_cast<Dlg&>(d.dialog()); }

// Shows a page as the user does, by its tab.
void show_page(DialogDriver& d, int page) {
    // A tab that is already selected is not clicked again. The assertion covers the click, not the
    // switch: click_tab also returns true when the dialog keeps the old page because of a bad
    // value. A failure here leaves only this helper, and the calling script carries on.
    if (d.item(Dlg::IDC_TABS)->GetCurSel() != page) ASSERT_TRUE(d.click_tab(Dlg::IDC_TABS, page));
}

// GoogleTest builds a new fixture for each test, so the units and the box recorder start fresh
// there. Within one test they are shared by all runs, which is why loops over cases clear the
// recorder themselves.
class ProjectSettingsDialogTest : public testing::Test {
protected:
    // A new metric (MPa) model.
    Settings new_model() {
        // The settings hold a pointer to the fixture's units_, and copies of them share that
        // pointer. They must therefore not outlive the test, and a write through the pointer would
        // show in every copy.
        Settings s;
        s.units = &units_;
        s.unit_system = kUnitsMetricMPa;
        s.pore_fluid_unit_weight = 0.00981;
        return s;
    }
    // Runs the dialog through the provider with one script.
    bool run(Settings& settings, const ScriptedDialogRunner::Script& script) {
        // The runner lives for this one call and holds one script, so a test that opens a nested
        // dialog builds its own runner instead. The result is true after an accepted OK. Cancel
        // gives false, and so does a script that returns while the dialog is still open, as the
        // refused values below expect.
        ScriptedDialogRunner runner;
        runner.expect(Dlg::IDD, script);
        return RunProjectSettingsDialog(settings, nullptr);
    }

    // Handed to the dialog by pointer as the caller's current units. The unit change test checks
    // that it still holds MPa after the dialog has closed with OK, because the new choice travels
    // in Settings::unit_system.
    GKT_Units units_{kUnitsMetricMPa};
    MessageBoxRecorder boxes_;
};

// Every value the opener hands in is shown and comes back unchanged on OK;
// Cancel gives nothing back.
TEST_F(ProjectSettingsDialogTest, EveryValueComesBackOnOkAndNothingOnCancel) {
    // Both runs below work on copies, so this object stays untouched as the reference for the
    // comparisons.
    Settings given = new_model();
    CAnalysisSettings& a = given.analysis;
    a.SetNumStages(4);
    a.SetStageNames({"Dig", "Bolt", "Line", "Flood"});
    a.SetAnalysisType(CAnalysisSettings::kPlaneStrain);
    a.SetSolverType(2);
    a.SetMaxIterations(612);
    a.SetTolerance(0.0025);
    a.SetLoadSteps(7);
    a.SetConvergenceCriterion(1);
    a.SetBrittleFailure(false);
    a.SetStrengthReduction(true);
    a.SetInitialSRF(0.75);
    // Automatic stepping off is what selects the custom step button checked in the script, and it
    // makes the step size and the final factor below the fields in force.
    a.SetAutoSRF(false);
    a.SetDeltaFS(0.02);
    a.SetSRFStep(0.15);
    a.SetFinalSRF(3.5);
    a.SetHasSearchArea(true);
    a.SetSearchArea(500001.0, 4500002.0, 500010.5, 4500020.25);
    a.SetTitle("Tunnel");
    a.SetAnalysisText("Staged");
    a.SetComments("Two\r\nlines");
    a.SetAuthor("R. Kim");
    a.SetCompany("Bore Ltd");
    a.SetAccelerateSRF(0);
    a.SetMaxIterationsSRF(900);
    a.SetToleranceSRF(0.004);
    a.SetUserDefinedSRF(1);
    a.SetConvergenceTypeSRF(0);
    // These are stored codes and not list positions. Method 5 is the fifth entry, "Finite Element
    // Analysis", at index 4, and interpolation 4 is "Inverse Distance" at index 5. The script
    // therefore compares the selected text, which would expose a mix-up of code and index.
    given.groundwater_method = 5;
    given.interpolation_method = 4;
    given.pore_fluid_unit_weight = 0.0099;
    // Zero stands for computing groundwater without stress, so the script expects the "groundwater
    // only" button to be the checked one.
    given.stress_with_groundwater = 0;
    given.groundwater_iterations = 321;
    given.groundwater_tolerance = 2e-5;

    Settings ok = given;
    EXPECT_TRUE(run(ok, [](DialogDriver& d) {
        EXPECT_EQ(d.dialog().GetWindowText(), "Project Settings");
        EXPECT_EQ(d.dialog().GetDlgItemText(Dlg::IDC_STAGES), "4");
        EXPECT_EQ(d.dialog().GetDlgItemText(Dlg::IDC_LOAD_STEPS), "7");
        EXPECT_EQ(d.dialog().GetDlgItemText(Dlg::IDC_PORE_FLUID), "0.0099");
        EXPECT_EQ(d.item(Dlg::IDC_UNITS)->GetLBText(d.item(Dlg::IDC_UNITS)->GetCurSel()), "Metric, stress as MPa");
        EXPECT_EQ(d.item(Dlg::IDC_METHOD)->GetLBText(d.item(Dlg::IDC_METHOD)->GetCurSel()),
                  "Finite Element Analysis");
        EXPECT_EQ(d.item(Dlg::IDC_INTERPOLATION)->GetLBText(d.item(Dlg::IDC_INTERPOLATION)->GetCurSel()),
                  "Inverse Distance");
        // This list has no separate codes, so the selected index is itself the stored solver type.
        EXPECT_EQ(d.item(Dlg::IDC_SOLVER_TYPE)->GetCurSel(), 2);
        EXPECT_EQ(d.dialog().IsDlgButtonChecked(Dlg::IDC_STEP_CUSTOM), plat::BST_CHECKED);
        EXPECT_EQ(d.dialog().IsDlgButtonChecked(Dlg::IDC_GROUNDWATER_ONLY), plat::BST_CHECKED);
        d.click(plat::IDOK);
    }));
    EXPECT_EQ(ok.analysis, given.analysis);
    EXPECT_EQ(ok.groundwater_method, 5);
    EXPECT_EQ(ok.interpolation_method, 4);
    EXPECT_EQ(ok.pore_fluid_unit_weight, 0.0099);
    EXPECT_EQ(ok.stress_with_groundwater, 0);
    EXPECT_EQ(ok.groundwater_iterations, 321);
    EXPECT_EQ(ok.groundwater_tolerance, 2e-5);
    EXPECT_EQ(ok.unit_system, kUnitsMetricMPa);
    EXPECT_TRUE(ok.delete_types.empty());

    Settings cancelled = given;
    EXPECT_FALSE(run(cancelled, [](DialogDriver& d) {
        // The edits are made before Cancel so that there is something to lose: the stage count and
        // the title differ in the controls, and neither may reach the caller's settings.
        d.type(Dlg::IDC_STAGES, "9");
        d.type(Dlg::IDC_TITLE, "Other");
        d.click(plat::IDCANCEL);
    }));
    EXPECT_EQ(cancelled.analysis, given.analysis);
}

// The lists hold their items in order with the codes as item data.
TEST_F(ProjectSettingsDialogTest, TheListsCarryTheirCodes) {
    struct List {
        int id;
        std::vector<std::string> texts;
        std::vector<long> codes;  // empty: the index is the code
    };
    // The codes are what the settings store, and they do not follow the display order: in the
    // interpolation list index 0 carries code 1 and index 2 carries code 0. Moving an entry is
    // harmless if its code moves with it, whereas in the last three lists a move changes the
    // meaning of stored values.
    const List lists[] = {
        {Dlg::IDC_METHOD,
         {"Piezometric Lines", "Grid (Total Head)", "Grid (Pressure Head)", "Grid (Pore Pressure)",
          "Finite Element Analysis"},
         {0, 2, 3, 4, 5}},
        {Dlg::IDC_INTERPOLATION,
         {"Modified Chugh", "Chugh", "Thin-Plate Spline", "Local Thin-Plate Spline", "TIN Triangulation",
          "Inverse Distance", "Linear By Elevation"},
         {1, 6, 0, 2, 3, 4, 5}},
        {Dlg::IDC_UNITS,
         {"Metric, stress as MPa", "Metric, stress as kPa", "Metric, stress as tonnes/m2",
          "Imperial, stress as tons/ft2", "Imperial, stress as ksf", "Imperial, stress as psf"},
         {2, 8, 1, 3, 4, 6}},
        {Dlg::IDC_ANALYSIS_TYPE, {"Plane Strain", "Axisymmetric"}, {}},
        {Dlg::IDC_SOLVER_TYPE, {"Gaussian Elimination", "Conjugate Gradient", "Pre-Conjugate Gradient"}, {}},
        {Dlg::IDC_CONVERGENCE, {"Absolute Energy", "Square Root Energy"}, {}},
    };
    Settings s = new_model();
    // The script only looks and returns without pressing a button, so the result of the run is of
    // no interest. For a list without codes the inner loop runs zero times and just the texts are
    // compared.
    run(s, [&](DialogDriver& d) {
        for (const List& list : lists) {
            SCOPED_TRACE(list.id);
            const plat::DlgItem* combo = d.item(list.id);
            EXPECT_EQ(combo->items(), list.texts);
            for (std::size_t i = 0; i < list.codes.size(); ++i)
                EXPECT_EQ(combo->GetItemData(static_cast<int>(i)), list.codes[i]);
        }
    });
}

// A refused value shows its message and keeps the dialog open on the field
// with its text selected; the settings stay as they were.
TEST_F(ProjectSettingsDialogTest, BadValuesKeepTheDialogOpenOnTheField) {
    // A number out of range is reported with the bare field name followed by this text, while text
    // that is no number puts the name in quotes. The two forms tell which check refused the value.
    const std::string greater_than_0 = " is out of range. The value should be greater than 0";
    struct Case {
        const char* name;
        int page;
        int field;
        const char* text;
        bool pasted;  // set as a paste would, past the digits-only filter
        std::string message;
        // The last two members have defaults because few cases need them. The groundwater
        // tolerance is enabled only under method 5 and the strength-reduction tolerance only with
        // the determine box checked, so the cases on those fields set them.
        int method = 0;
        bool determine = false;
    };
    // The integer cases sit one past the limits: 0 and 301 around 1 to 300, and 31 above 30.
    // Typing "abc" into the stage count leaves the edit empty, since the filter drops letters, so
    // the complaint is about a missing number and not about the range. Typing "3.5" would give an
    // acceptable 35, so that case has to be pasted. "1e999" exceeds the range of a double and
    // counts as no number.
    const Case cases[] = {
        {"no stages", Dlg::kGeneralPage, Dlg::IDC_STAGES, "0", false, "Please enter an integer between 1 and 300."},
        {"301 stages", Dlg::kGeneralPage, Dlg::IDC_STAGES, "301", false,
         "Please enter an integer between 1 and 300."},
        {"letters typed", Dlg::kGeneralPage, Dlg::IDC_STAGES, "abc", false, "\"Number of Stages\" needs a whole number."},
        {"a fraction pasted", Dlg::kGeneralPage, Dlg::IDC_STAGES, "3.5", true,
         "\"Number of Stages\" needs a whole number."},
        {"31 load steps", Dlg::kStressPage, Dlg::IDC_LOAD_STEPS, "31", false,
         "Please enter an integer between 0 and 30."},
        {"overflowing stress tolerance", Dlg::kStressPage, Dlg::IDC_STRESS_TOLERANCE, "1e999", false,
         "\"Tolerance\" needs a number."},
        {"nan stress tolerance", Dlg::kStressPage, Dlg::IDC_STRESS_TOLERANCE, "nan", false,
         "\"Tolerance\" needs a number."},
        {"negative stress tolerance", Dlg::kStressPage, Dlg::IDC_STRESS_TOLERANCE, "-1", false,
         "Tolerance" + greater_than_0},
        {"negative groundwater tolerance", Dlg::kGroundwaterPage, Dlg::IDC_GROUNDWATER_TOLERANCE, "-1", false,
         "Tolerance" + greater_than_0, 5},
        {"nan groundwater tolerance", Dlg::kGroundwaterPage, Dlg::IDC_GROUNDWATER_TOLERANCE, "nan", false,
         "\"Tolerance\" needs a number.", 5},
        {"negative SRF tolerance", Dlg::kStrengthReductionPage, Dlg::IDC_SRF_TOLERANCE, "-1", false,
         "Tolerance" + greater_than_0, 0, true},
        {"no pore fluid weight", Dlg::kGroundwaterPage, Dlg::IDC_PORE_FLUID, "0", false,
         "Pore Fluid Unit Weight" + greater_than_0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorder belongs to the fixture and keeps the boxes of the previous case, which
        // would spoil the count of exactly one below.
        boxes_.clear();
        Settings s = new_model();
        s.groundwater_method = c.method;
        s.analysis.SetStrengthReduction(c.determine);
        const Settings before = s;
        EXPECT_FALSE(run(s, [&](DialogDriver& d) {
            show_page(d, c.page);
            if (c.pasted)
                d.dialog().SetDlgItemText(c.field, c.text);
            else
                ASSERT_TRUE(d.type(c.field, c.text));
            d.click(plat::IDOK);
            EXPECT_FALSE(d.dialog().ended());
            EXPECT_EQ(d.dialog().GetFocus(), d.item(c.field));
            // Selected from 0 to the text length means the whole entry, so that the user's next
            // keystroke replaces the refused value.
            int start = 0, end = 0;
            d.item(c.field)->GetSel(start, end);
            EXPECT_EQ(start, 0);
            EXPECT_EQ(end, d.item(c.field)->GetWindowTextLength());
        }));
        // One box means that a single OK reports a single problem. It has to be an ASSERT, since
        // the next line indexes the first box.
        ASSERT_EQ(boxes_.boxes().size(), 1u);
        EXPECT_EQ(boxes_.boxes()[0].text, c.message);
        EXPECT_EQ(s.analysis, before.analysis);
    }
}

// The digits-only stage count drops what is not a digit as it is typed.
TEST_F(ProjectSettingsDialogTest, TypedStageCountKeepsOnlyItsDigits) {
    Settings s = new_model();
    EXPECT_TRUE(run(s, [](DialogDriver& d) {
        show_page(d, Dlg::kGeneralPage);
        d.type(Dlg::IDC_STAGES, "3.5");
        EXPECT_EQ(d.dialog().GetDlgItemText(Dlg::IDC_STAGES), "35");
        d.click(plat::IDOK);
    }));
    // The point is dropped and both digits stay, so 3.5 becomes 35 and not 3. The names grow with
    // the count, and the missing ones are filled in counting from 1, which puts "Stage 35" at
    // index 34.
    EXPECT_EQ(s.analysis.GetStageCount(), 35);
    EXPECT_EQ(s.analysis.GetStageNames().size(), 35u);
    EXPECT_EQ(s.analysis.GetStageNames()[34], "Stage 35");
}

// The stage-count spin cannot leave 1 to 300.
TEST_F(ProjectSettingsDialogTest, TheStageSpinStaysWithinItsRange) {
    Settings s = new_model();
    run(s, [](DialogDriver& d) {
        show_page(d, Dlg::kGeneralPage);
        // The step down ends at the lower limit of 1 and the step up goes on to 2. After 300 is
        // typed the spin starts from that text: a position still at 2 would give 3, but the field
        // stays at the upper limit.
        d.spin(Dlg::IDC_STAGES_SPIN, -1);
        EXPECT_EQ(d.dialog().GetDlgItemText(Dlg::IDC_STAGES), "1");
        d.spin(Dlg::IDC_STAGES_SPIN, 1);
        EXPECT_EQ(d.dialog().GetDlgItemText(Dlg::IDC_STAGES), "2");
        d.type(Dlg::IDC_STAGES, "300");
        d.spin(Dlg::IDC_STAGES_SPIN, 1);
        EXPECT_EQ(d.dialog().GetDlgItemText(Dlg::IDC_STAGES), "300");
    });
}

// Load steps of 0 show as "Auto"; text without leading digits turns into
// "Auto" as it is typed; an empty edit reads as 0.
TEST_F(ProjectSettingsDialogTest, LoadStepsOfNoneShowAsAuto) {
    struct Case {
        const char* typed;
        const char* shown;
        int steps;
    };
    // Three kinds of entry end as 0 steps: the word itself, a typed 0, and text that does not
    // begin with a digit. "Auto5" has no leading digit, so its 5 is lost. The empty edit is left
    // empty, not rewritten to "Auto", so that a user can clear the field before typing a number.
    const Case cases[] = {
        {"Auto", "Auto", 0}, {"0", "Auto", 0}, {"Auto5", "Auto", 0}, {"x", "Auto", 0},
        {"12", "12", 12},    {"30", "30", 30}, {"", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Settings s = new_model();
        // Starting from 4, which no case expects, makes a result of 0 proof that OK wrote the
        // value.
        s.analysis.SetLoadSteps(4);
        EXPECT_TRUE(run(s, [&](DialogDriver& d) {
            show_page(d, Dlg::kStressPage);
            d.type(Dlg::IDC_LOAD_STEPS, c.typed);
            EXPECT_EQ(d.dialog().GetDlgItemText(Dlg::IDC_LOAD_STEPS), c.shown);
            d.click(plat::IDOK);
        }));
        EXPECT_EQ(s.analysis.GetLoadSteps(), c.steps);
    }
    Settings automatic = new_model();
    // The spin treats "Auto" as 0: one step up shows 1, and one step down from there brings the
    // word back instead of a "0".
    run(automatic, [](DialogDriver& d) {
        EXPECT_EQ(d.dialog().GetDlgItemText(Dlg::IDC_LOAD_STEPS), "Auto");
        show_page(d, Dlg::kStressPage);
        d.spin(Dlg::IDC_LOAD_STEPS_SPIN, 1);
        EXPECT_EQ(d.dialog().GetDlgItemText(Dlg::IDC_LOAD_STEPS), "1");
        d.spin(Dlg::IDC_LOAD_STEPS_SPIN, -1);
        EXPECT_EQ(d.dialog().GetDlgItemText(Dlg::IDC_LOAD_STEPS), "Auto");
    });
}

// A change of units puts the new system's unit weight of water into the
// pore-fluid field and changes nothing else; the code reaches the caller
// only on OK.
TEST_F(ProjectSettingsDialogTest, ChangingUnitsResetsOnlyThePoreFluidWeight) {
    for (const int button : {plat::IDOK, plat::IDCANCEL}) {
        SCOPED_TRACE(button == plat::IDOK ? "OK" : "Cancel");
        Settings s = new_model();
        // This is deliberately not the weight of water in any unit used here. Going to kPa shows
        // 9.81 and coming back to MPa shows 0.00981, the same weight in MN/m3. Had the dialog
        // remembered or converted the old entry, 0.0125 would appear again.
        s.pore_fluid_unit_weight = 0.0125;
        s.analysis.SetTolerance(0.0025);
        const bool ok = run(s, [&](DialogDriver& d) {
            EXPECT_EQ(d.dialog().GetDlgItemText(Dlg::IDC_UNITS_SUMMARY), UnitSystemSummaryText(kUnitsMetricMPa));
            show_page(d, Dlg::kGeneralPage);
            ASSERT_TRUE(d.select(Dlg::IDC_UNITS, "Metric, stress as kPa"));
            EXPECT_EQ(d.dialog().GetDlgItemText(Dlg::IDC_PORE_FLUID), "9.81");
            EXPECT_EQ(d.dialog().GetDlgItemText(Dlg::IDC_PORE_FLUID_UNIT), "kN/m3");
            EXPECT_EQ(d.dialog().GetDlgItemText(Dlg::IDC_UNITS_SUMMARY), UnitSystemSummaryText(kUnitsMetricKPa));
            // The tolerance stands for the fields that a unit change must leave alone; its number
            // stays as entered and is not rescaled.
            EXPECT_EQ(d.dialog().GetDlgItemText(Dlg::IDC_STRESS_TOLERANCE), "0.0025");
            ASSERT_TRUE(d.select(Dlg::IDC_UNITS, "Metric, stress as MPa"));
            EXPECT_EQ(d.dialog().GetDlgItemText(Dlg::IDC_PORE_FLUID), "0.00981") << "not the value before";
            EXPECT_EQ(d.dialog().GetDlgItemText(Dlg::IDC_PORE_FLUID_UNIT), "MN/m3");
            ASSERT_TRUE(d.select(Dlg::IDC_UNITS, "Metric, stress as kPa"));
            d.click(button);
        });
        EXPECT_EQ(ok, button == plat::IDOK);
        EXPECT_EQ(units_.get_system(), kUnitsMetricMPa) << "the caller's units are never written";
        // After OK the last selection counts, kPa with 9.81. After Cancel both values are those
        // set before the run, although the controls had been changed three times.
        if (ok) {
            EXPECT_EQ(s.unit_system, kUnitsMetricKPa);
            EXPECT_EQ(s.pore_fluid_unit_weight, 9.81);
            EXPECT_EQ(s.analysis.GetTolerance(), 0.0025);
        } else {
            EXPECT_EQ(s.unit_system, kUnitsMetricMPa);
            EXPECT_EQ(s.pore_fluid_unit_weight, 0.0125);
        }
    }
}

// The method decides which groundwater fields count; axisymmetric analysis
// greys the whole page, and plane strain brings the method's rules back.
TEST_F(ProjectSettingsDialogTest, GroundwaterFieldsFollowTheMethodAndTheAnalysisType) {
    // These follow the finite element method as one group, labels and radio buttons included, so a
    // new field that matters to that method alone belongs in this list.
    const int iteration_fields[] = {Dlg::IDC_GROUNDWATER_ITERATIONS,       Dlg::IDC_GROUNDWATER_TOLERANCE,
                                    Dlg::IDC_GROUNDWATER_ITERATIONS_LABEL, Dlg::IDC_GROUNDWATER_TOLERANCE_LABEL,
                                    Dlg::IDC_COMPUTE_LABEL,                Dlg::IDC_GROUNDWATER_ONLY,
                                    Dlg::IDC_GROUNDWATER_AND_STRESS};
    const int page_fields[] = {Dlg::IDC_METHOD, Dlg::IDC_METHOD_LABEL, Dlg::IDC_PORE_FLUID, Dlg::IDC_PORE_FLUID_UNIT,
                               Dlg::IDC_INTERPOLATION, Dlg::IDC_GROUNDWATER_ITERATIONS};
    struct Case {
        const char* method;
        bool interpolation;
        bool iterations;
    };
    // The interpolation choice counts for the three grid methods, the iteration fields for finite
    // elements alone, and piezometric lines need neither. The finite element row has to stay last,
    // because the steps after the loop rely on it being the method still selected.
    const Case cases[] = {
        {"Piezometric Lines", false, false},        {"Grid (Total Head)", true, false},
        {"Grid (Pressure Head)", true, false},      {"Grid (Pore Pressure)", true, false},
        {"Finite Element Analysis", false, true},
    };
    Settings s = new_model();
    run(s, [&](DialogDriver& d) {
        // Expects plane strain, where the pore fluid weight is open under each method. Under
        // axisymmetric analysis that field is greyed too, so this check would not hold.
        const auto check_method = [&](const Case& c) {
            SCOPED_TRACE(c.method);
            EXPECT_TRUE(d.item(Dlg::IDC_PORE_FLUID)->IsWindowEnabled());
            EXPECT_EQ(d.item(Dlg::IDC_INTERPOLATION)->IsWindowEnabled(), c.interpolation);
            EXPECT_EQ(d.item(Dlg::IDC_INTERPOLATION_LABEL)->IsWindowEnabled(), c.interpolation);
            for (int id : iteration_fields) EXPECT_EQ(d.item(id)->IsWindowEnabled(), c.iterations) << id;
        };
        for (const Case& c : cases) {
            show_page(d, Dlg::kGroundwaterPage);
            ASSERT_TRUE(d.select(Dlg::IDC_METHOD, c.method));
            check_method(c);
        }
        // The analysis type sits on the general page, so the groundwater fields are checked here
        // while hidden. Their enabled state follows the choice at once and does not wait until
        // their page is shown.
        show_page(d, Dlg::kGeneralPage);
        ASSERT_TRUE(d.select(Dlg::IDC_ANALYSIS_TYPE, "Axisymmetric"));
        for (int id : page_fields) EXPECT_FALSE(d.item(id)->IsWindowEnabled()) << id;
        ASSERT_TRUE(d.select(Dlg::IDC_ANALYSIS_TYPE, "Plane Strain"));
        // Returning to plane strain must restore the rules of the method chosen before, which
        // shows that greying the page did not reset the method list. OK then stores its code, 5.
        check_method(cases[4]);
        d.click(plat::IDOK);
    });
    EXPECT_EQ(s.groundwater_method, 5);
}

// The strength-reduction fields follow the determine box, the step choice
// and the search-area box; with Cam Clay materials the box is greyed but
// keeps its state and still drives the rest.
TEST_F(ProjectSettingsDialogTest, StrengthReductionFieldsFollowTheDetermineBox) {
    struct Case {
        const char* name;
        bool cam_clay;
        bool determine;
        bool custom;
        bool limit;
    };
    // In "off" the search area is limited, yet its button stays greyed, because the determine box
    // rules over the other two choices. The two Cam Clay rows differ in that box's stored state,
    // to show that greying it neither checks nor clears it.
    const Case cases[] = {
        {"off", false, false, false, true},
        {"automatic steps", false, true, false, false},
        {"custom steps, limited area", false, true, true, true},
        {"cam clay, determined", true, true, false, true},
        {"cam clay, not determined", true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settings s = new_model();
        s.cam_clay_materials = c.cam_clay;
        s.analysis.SetStrengthReduction(c.determine);
        // The setting says automatic while the case says custom, hence the negation.
        s.analysis.SetAutoSRF(!c.custom);
        s.analysis.SetHasSearchArea(c.limit);
        EXPECT_TRUE(run(s, [&](DialogDriver& d) {
            const auto enabled = [&](int id) { return d.item(id)->IsWindowEnabled(); };
            EXPECT_EQ(enabled(Dlg::IDC_DETERMINE_SRF), !c.cam_clay);
            EXPECT_EQ(d.dialog().IsDlgButtonChecked(Dlg::IDC_DETERMINE_SRF) == plat::BST_CHECKED, c.determine);
            // The first group needs the determine box alone. Step size and final factor also need
            // custom stepping, and the tolerance needs automatic stepping, so at most one of the
            // two later groups is enabled at a time.
            for (int id : {Dlg::IDC_STEP_AUTOMATIC, Dlg::IDC_STEP_CUSTOM, Dlg::IDC_INITIAL_SRF,
                           Dlg::IDC_INITIAL_SRF_LABEL, Dlg::IDC_STEP_GROUP, Dlg::IDC_LIMIT_SEARCH_AREA,
                           Dlg::IDC_ADVANCED})
                EXPECT_EQ(enabled(id), c.determine) << id;
            for (int id : {Dlg::IDC_STEP_SIZE, Dlg::IDC_STEP_SIZE_LABEL, Dlg::IDC_FINAL_SRF, Dlg::IDC_FINAL_SRF_LABEL})
                EXPECT_EQ(enabled(id), c.determine && c.custom) << id;
            for (int id : {Dlg::IDC_SRF_TOLERANCE, Dlg::IDC_SRF_TOLERANCE_LABEL})
                EXPECT_EQ(enabled(id), c.determine && !c.custom) << id;
            EXPECT_EQ(enabled(Dlg::IDC_DEFINE_SEARCH_AREA), c.determine && c.limit);
            d.click(plat::IDOK);
        }));
        EXPECT_EQ(s.analysis.IsStrengthReduction(), c.determine);
    }

    // Switching by hand.
    Settings s = new_model();
    // The loop above sets the state before the dialog opens; here the same rules must follow from
    // clicks while it is open. The order matters: the determine box comes first because the step
    // buttons and the area box are greyed until it is checked.
    run(s, [](DialogDriver& d) {
        show_page(d, Dlg::kStrengthReductionPage);
        ASSERT_TRUE(d.click(Dlg::IDC_DETERMINE_SRF));
        EXPECT_TRUE(d.item(Dlg::IDC_SRF_TOLERANCE)->IsWindowEnabled());
        ASSERT_TRUE(d.click(Dlg::IDC_STEP_CUSTOM));
        EXPECT_FALSE(d.item(Dlg::IDC_SRF_TOLERANCE)->IsWindowEnabled());
        EXPECT_TRUE(d.item(Dlg::IDC_STEP_SIZE)->IsWindowEnabled());
        EXPECT_FALSE(d.item(Dlg::IDC_DEFINE_SEARCH_AREA)->IsWindowEnabled());
        ASSERT_TRUE(d.click(Dlg::IDC_LIMIT_SEARCH_AREA));
        EXPECT_TRUE(d.item(Dlg::IDC_DEFINE_SEARCH_AREA)->IsWindowEnabled());
    });
}

// "Define..." edits the search rectangle and "Advanced..." the member
// dialog; both reach the settings with the dialog's OK only.
TEST_F(ProjectSettingsDialogTest, SearchAreaAndAdvancedValuesComeBackWithOk) {
    Settings s = new_model();
    s.analysis.SetStrengthReduction(true);
    s.analysis.SetHasSearchArea(true);
    // The corners are given with the larger values first. The area dialog is expected to show them
    // sorted, 500000 as the smallest x and 4500030 as the largest y, and the result comes back in
    // that order.
    s.analysis.SetSearchArea(500020.0, 4500030.0, 500000.0, 4500000.0);
    // One runner has to serve the main dialog and the three dialogs opened from it, so the run
    // helper with its single script does not fit. The two scripts for the advanced dialog are told
    // apart by their order: the first one changes values, the second one looks at them.
    ScriptedDialogRunner runner;
    runner.expect(Dlg::IDD, [](DialogDriver& d) {
        show_page(d, Dlg::kStrengthReductionPage);
        ASSERT_TRUE(d.click(Dlg::IDC_DEFINE_SEARCH_AREA));
        ASSERT_TRUE(d.click(Dlg::IDC_ADVANCED));
        ASSERT_TRUE(d.click(Dlg::IDC_ADVANCED));
        d.click(plat::IDOK);
    });
    runner.expect(CSSRSearchAreaDialog::IDD, [](DialogDriver& d) {
        EXPECT_EQ(d.dialog().GetDlgItemText(CSSRSearchAreaDialog::IDC_MIN_X), "500000");
        EXPECT_EQ(d.dialog().GetDlgItemText(CSSRSearchAreaDialog::IDC_MAX_Y), "4500030");
        d.type(CSSRSearchAreaDialog::IDC_MAX_X, "500050.5");
        d.click(plat::IDOK);
    });
    runner.expect(CAdvancedSSRDialog::IDD, [](DialogDriver& d) {
        d.click(CAdvancedSSRDialog::IDC_USER_DEFINED);
        d.type(CAdvancedSSRDialog::IDC_ITERATIONS, "1200");
        d.click(plat::IDOK);
    });
    runner.expect(CAdvancedSSRDialog::IDD, [](DialogDriver& d) {
        // The second opening finds 1200 before the main dialog has been accepted, so the values
        // are held between the runs. The 7 typed here is dropped by Cancel, which leaves 1200 as
        // the final result.
        EXPECT_EQ(d.dialog().GetDlgItemText(CAdvancedSSRDialog::IDC_ITERATIONS), "1200") << "kept between runs";
        d.type(CAdvancedSSRDialog::IDC_ITERATIONS, "7");
        d.click(plat::IDCANCEL);
    });
    ASSERT_TRUE(RunProjectSettingsDialog(s, nullptr));
    // None left means that each of the nested dialogs really opened. Without this check a button
    // that did nothing would leave its script, and the expectations in it, unrun.
    EXPECT_EQ(runner.pending_scripts(), 0u);
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    ASSERT_TRUE(s.analysis.GetSearchArea(x1, y1, x2, y2));
    EXPECT_EQ(x1, 500000.0);
    EXPECT_EQ(x2, 500050.5);
    EXPECT_EQ(y2, 4500030.0);
    EXPECT_EQ(s.analysis.GetUserDefinedSRF(), 1);
    EXPECT_EQ(s.analysis.GetMaxIterationsSRF(), 1200);
}

// The OK check asks about each kind of object the new settings exclude, one
// answer per question, and names the kinds it would delete.
TEST_F(ProjectSettingsDialogTest, ExcludedObjectsAreAskedAboutInOrder) {
    const std::string axisymmetric_question =
        "Joints, Bolts, Piezometric lines or Water pressure grid\ncannot be used in Axisymmetric analysis\n\nDelete ";
    const std::string materials_question =
        "Materials with non-isotropic elastic properties are not allowed in Axisymmetric analysis\n\n\n"
        "Reset affected material properties to Isotropic and continue?";
    const std::string slip_message =
        "Cannot change analysis type to Axisymmetric because one or more composite liner properties with slip are "
        "defined\n\nPlease correct this problem by selecting Properties -> Define Composite... from the main menu";
    // The answers are used up one per question in the order asked. The deleted list is what the
    // dialog itself holds at the end, also when the user refused; it reaches the caller's settings
    // only on acceptance.
    struct Case {
        const char* name;
        bool axisymmetric;
        int method;
        bool joints, bolts, piezo, grid, slip, non_isotropic;
        std::vector<int> answers;
        std::vector<std::string> questions;
        int page;  // shown while asked
        bool accepted;
        std::vector<int> deleted;
    };
    const Case cases[] = {
        {"joints, bolts and a grid", true, 0, true, true, false, true, false, false, {plat::IDYES},
         {axisymmetric_question + "Joints, Piles or Geotextiles, Bolts, and Water pressure grid and continue?"},
         Dlg::kGeneralPage, true, {1007, 1006, 1010, 1013}},
        {"bolts and piezometric lines", true, 2, false, true, true, false, false, false, {plat::IDYES},
         {axisymmetric_question + "Bolts and Piezometric lines and continue?"}, Dlg::kGeneralPage, true,
         {1010, 1014}},
        {"a grid alone, refused", true, 0, false, false, false, true, false, false, {plat::IDNO},
         {axisymmetric_question + "Water pressure grid and continue?"}, Dlg::kGeneralPage, false, {1013}},
        {"materials reset, then bolts", true, 0, false, true, false, false, false, true,
         {plat::IDYES, plat::IDYES},
         {materials_question, axisymmetric_question + "Bolts and continue?"}, Dlg::kGeneralPage, true, {1010}},
        {"materials kept", true, 0, false, true, false, false, false, true, {plat::IDNO}, {materials_question},
         Dlg::kGeneralPage, false, {}},
        {"materials reset, nothing else", true, 0, false, false, false, false, false, true, {plat::IDYES},
         {materials_question}, Dlg::kGeneralPage, true, {}},
        {"slip composites", true, 0, true, true, false, false, true, true, {}, {slip_message}, Dlg::kGeneralPage,
         false, {}},
        {"plane strain without objects", false, 0, true, true, true, false, false, true, {}, {}, -1, true, {}},
        {"a grid under piezometric lines", false, 0, false, false, true, true, false, false, {plat::IDYES},
         {"Water pressure grid cannot exist in currently selected groundwater method\n\nDelete Water pressure grid "
          "and continue?"},
         Dlg::kGroundwaterPage, true, {1013}},
        {"piezometric lines under a grid, refused", false, 3, false, false, true, true, false, false, {plat::IDNO},
         {"Piezometric lines cannot exist in currently selected groundwater method\n\nDelete Piezometric lines and "
          "continue?"},
         Dlg::kGroundwaterPage, false, {1014}},
        {"both under finite elements", false, 5, false, false, true, true, false, false, {plat::IDYES},
         {"Piezometric lines or Water pressure grid cannot exist in currently selected groundwater method\n\n"
          "Delete Piezometric lines or Water pressure grid and continue?"},
         Dlg::kGroundwaterPage, true, {1014, 1013}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes_.clear();
        // Queued before the dialog opens, because the boxes come up inside the OK click and the
        // script gets no chance to answer in between.
        for (int answer : c.answers) boxes_.answer_next(answer);
        Settings s = new_model();
        s.analysis.SetAnalysisType(c.axisymmetric ? CAnalysisSettings::kAxisymmetric : CAnalysisSettings::kPlaneStrain);
        s.groundwater_method = c.method;
        s.joints_exist = c.joints;
        s.bolts_exist = c.bolts;
        s.piezo_lines_exist = c.piezo;
        s.pressure_grid_exists = c.grid;
        s.slip_composites_exist = c.slip;
        s.non_isotropic_materials = c.non_isotropic;
        std::vector<int> pages;
        std::vector<int> left;
        const bool ok = run(s, [&](DialogDriver& d) {
            // Notes which page is showing at the moment each box is up. The callback refers to the
            // dialog driver and to the local list of pages, so it is valid for this run only.
            boxes_.while_shown([&](const MessageBoxRecorder::Box&) { pages.push_back(dialog_of(d).GetCurrentPage()); });
            // Starting from the summary page, which no row expects, proves that the dialog itself
            // turns to the page of the setting in question before it asks.
            show_page(d, Dlg::kSummaryPage);
            d.click(plat::IDOK);
            EXPECT_EQ(d.dialog().ended(), c.accepted);
            // Copied out inside the script, because the dialog object is out of reach once the run
            // has returned.
            left = dialog_of(d).m_delete_types;
        });
        // Removes the callback before the objects it refers to go away. The recorder is shared by
        // all rows, so a box in a later one could otherwise call into dead locals.
        boxes_.while_shown(nullptr);
        EXPECT_EQ(ok, c.accepted);
        std::vector<std::string> asked;
        for (const auto& box : boxes_.boxes()) asked.push_back(box.text);
        EXPECT_EQ(asked, c.questions);
        for (int page : pages) EXPECT_EQ(page, c.page);
        EXPECT_EQ(left, c.deleted);
        if (ok) EXPECT_EQ(s.delete_types, c.deleted);
    }
}

// The pages are tabs in their order, one shown at a time inside the strip;
// the dialog ends a margin beyond Cancel.
TEST_F(ProjectSettingsDialogTest, PagesAreTabsShownOneAtATime) {
    // One field from each page, in page order, so the index in this array is also the page number
    // in the visibility check below.
    const int page_fields[] = {Dlg::IDC_STAGES, Dlg::IDC_STRESS_TOLERANCE, Dlg::IDC_PORE_FLUID, Dlg::IDC_INITIAL_SRF,
                               Dlg::IDC_TITLE};
    Settings s = new_model();
    run(s, [&](DialogDriver& d) {
        const plat::DlgItem* tabs = d.item(Dlg::IDC_TABS);
        ASSERT_EQ(tabs->GetItemCount(), 5);
        const char* captions[] = {"General", "Stress Analysis", "Groundwater ", "Strength Reduction",
                                  "Project Summary"};
        for (int i = 0; i < 5; ++i) EXPECT_EQ(tabs->GetItemText(i, 0), captions[i]);
        // The page frames and the anchor are there for the layout and must not be seen by the
        // user.
        for (int frame : {Dlg::IDC_GENERAL_PAGE, Dlg::IDC_STRESS_PAGE, Dlg::IDC_GROUNDWATER_PAGE,
                          Dlg::IDC_STRENGTH_REDUCTION_PAGE, Dlg::IDC_SUMMARY_PAGE, Dlg::IDC_ANCHOR})
            EXPECT_FALSE(d.item(frame)->IsWindowVisible()) << frame;
        const plat::Rect strip = tabs->rect();
        plat::Rect last;
        ASSERT_TRUE(tabs->GetItemRect(4, last));
        // The tab's rectangle is measured from the strip's own left edge, so it is compared with
        // the strip's width and not with its right edge.
        EXPECT_LE(last.right, strip.width()) << "every tab fits the strip";
        for (int page = 4; page >= 0; --page) {
            SCOPED_TRACE(page);
            show_page(d, page);
            for (int i = 0; i < 5; ++i) EXPECT_EQ(d.item(page_fields[i])->IsWindowVisible(), i == page);
            const plat::Rect field = d.item(page_fields[page])->rect();
            // The right and bottom edges lie just outside a rectangle, so the last point inside is
            // one less in each direction. Without the subtraction a field that ends flush with the
            // strip would fail.
            EXPECT_TRUE(strip.contains({field.left, field.top}) && strip.contains({field.right - 1, field.bottom - 1}));
        }
        const plat::Rect cancel = d.item(plat::IDCANCEL)->rect();
        // The strip's distance from the left edge serves as the margin, and the same distance must
        // remain to the right of Cancel and below it.
        EXPECT_EQ(d.dialog().client_size().cx, cancel.right + strip.left);
        EXPECT_EQ(d.dialog().client_size().cy, cancel.bottom + strip.left);
    });
}

// A page with a value that cannot be read keeps its tab.
TEST_F(ProjectSettingsDialogTest, ABadValueKeepsItsPage) {
    Settings s = new_model();
    run(s, [&](DialogDriver& d) {
        show_page(d, Dlg::kStressPage);
        d.type(Dlg::IDC_STRESS_ITERATIONS, "many");
        // The click itself succeeds; it is the dialog that puts the selection back. The tab, the
        // visible fields and the focus are all checked, since a half-finished switch could leave
        // them at odds.
        ASSERT_TRUE(d.click_tab(Dlg::IDC_TABS, Dlg::kGeneralPage));
        EXPECT_EQ(d.item(Dlg::IDC_TABS)->GetCurSel(), Dlg::kStressPage);
        EXPECT_TRUE(d.item(Dlg::IDC_STRESS_ITERATIONS)->IsWindowVisible());
        EXPECT_FALSE(d.item(Dlg::IDC_STAGES)->IsWindowVisible());
        EXPECT_EQ(d.dialog().GetFocus(), d.item(Dlg::IDC_STRESS_ITERATIONS));
    });
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    EXPECT_EQ(boxes_.boxes()[0].text, "\"Maximum Number of Iterations\" needs a whole number.");
}

// The tab showing when the dialog closed, by OK or Cancel, opens next time.
TEST_F(ProjectSettingsDialogTest, TheLastTabShownReopens) {
    struct Step {
        int page;
        int button;
    };
    const Step steps[] = {{Dlg::kStrengthReductionPage, plat::IDCANCEL},
                          {Dlg::kGroundwaterPage, plat::IDOK},
                          {Dlg::kGeneralPage, plat::IDCANCEL}};
    // The first run has no expectation, because the remembered tab outlives the dialog and may
    // come from an earlier test. Each later run expects the page on which the previous one closed,
    // and the new settings made for each run show that the page is not carried in them.
    int expected = -1;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.page);
        Settings s = new_model();
        run(s, [&](DialogDriver& d) {
            if (expected >= 0) {
                EXPECT_EQ(d.item(Dlg::IDC_TABS)->GetCurSel(), expected);
                EXPECT_EQ(dialog_of(d).GetCurrentPage(), expected);
            }
            show_page(d, step.page);
            d.click(step.button);
        });
        expected = step.page;
    }
}

// "Rename Stages..." works on the number of stages entered so far, from the
// calling view's stage; its names come back with OK only.
TEST_F(ProjectSettingsDialogTest, RenameStagesSeesTheEnteredStageCount) {
    for (const int button : {plat::IDOK, plat::IDCANCEL}) {
        SCOPED_TRACE(button == plat::IDOK ? "OK" : "Cancel");
        Settings s = new_model();
        s.analysis.SetNumStages(2);
        s.analysis.SetStageNames({"Dig", "Bolt"});
        // The stage index counts from 0, so the grid starts on "Bolt", and the typed "Anchor"
        // replaces that name and not "Dig".
        s.current_stage = 1;
        ScriptedDialogRunner runner;
        runner.expect(Dlg::IDD, [](DialogDriver& d) {
            show_page(d, Dlg::kGeneralPage);
            d.type(Dlg::IDC_STAGES, "3");
            ASSERT_TRUE(d.click(Dlg::IDC_RENAME_STAGES));
            // The main dialog is accepted in both passes; the varying button belongs to the rename
            // dialog. This separates a cancelled renaming from a cancelled dialog.
            d.click(plat::IDOK);
        });
        runner.expect(CRenameStagesDialog::IDD, [button](DialogDriver& d) {
            EXPECT_EQ(dynamic_cast<CRenameStagesDialog&>(d.dialog()).m_names,
                      (std::vector<std::string>{"Dig", "Bolt", "Stage 3"}));
            EXPECT_TRUE(d.chars(CRenameStagesDialog::IDC_GRID, "Anchor"));
            d.click(button);
        });
        ASSERT_TRUE(RunProjectSettingsDialog(s, nullptr));
        EXPECT_EQ(runner.pending_scripts(), 0u);
        // Even when the renaming is cancelled the third name appears, because it comes from the
        // entered count of 3 and not from the rename dialog.
        const std::vector<std::string> expected =
            button == plat::IDOK ? std::vector<std::string>{"Dig", "Anchor", "Stage 3"}
                                 : std::vector<std::string>{"Dig", "Bolt", "Stage 3"};
        EXPECT_EQ(s.analysis.GetStageNames(), expected);
        EXPECT_EQ(s.analysis.GetStageCount(), 3);
    }
}

// A stored value the dialog refuses is shown on its own page, whichever
// page the user is on, and must be mended before any other page shows.
TEST_F(ProjectSettingsDialogTest, AStoredValueOutOfRangeShowsItsPage) {
    Settings s = new_model();
    s.analysis.SetLoadSteps(31);
    EXPECT_TRUE(run(s, [](DialogDriver& d) {
        // The dialog reopens on the last tab used, so the starting page depends on what ran
        // before. Picking a target that differs from it guarantees a real switch, and neither
        // target is the stress page that must come up.
        const int other = dialog_of(d).GetCurrentPage() == Dlg::kSummaryPage ? Dlg::kGeneralPage : Dlg::kSummaryPage;
        d.click_tab(Dlg::IDC_TABS, other);
        EXPECT_EQ(dialog_of(d).GetCurrentPage(), Dlg::kStressPage);
        EXPECT_TRUE(d.item(Dlg::IDC_LOAD_STEPS)->IsWindowVisible());
        EXPECT_EQ(d.dialog().GetFocus(), d.item(Dlg::IDC_LOAD_STEPS));
        d.type(Dlg::IDC_LOAD_STEPS, "12");
        d.click(plat::IDOK);
    }));
    // The refused switch gives the only message. The later OK, with 12 in the field, passes
    // without another.
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    EXPECT_EQ(boxes_.boxes()[0].text, "Please enter an integer between 0 and 30.");
    EXPECT_EQ(s.analysis.GetLoadSteps(), 12);
}

// The tips of the fields; the determine box explains itself only when Cam
// Clay materials grey it, and the units summary lists the selected system's
// units.
TEST_F(ProjectSettingsDialogTest, TipsExplainTheFields) {
    const std::string step = "Step size for reducing the multiplication factor\n"
                             "i.e. \"Initial Estimate of SRF\" is changed by \"Step Size\" until \"Final\" is reached";
    const std::string initial = "Initial multiplication factor for shear strength calculation\n"
                                "(typically 1.0, i.e. start with existing strength";
    const std::string final_srf = "Final multiplication factor for shear strength calculation";
    const std::string cam_clay = "\"Determine Strength Reduction Factor\" is not available when\n"
                                 "Cam Clay or Modified Cam Clay materials exist in your model";
    for (const bool with_cam_clay : {false, true}) {
        SCOPED_TRACE(with_cam_clay);
        Settings s = new_model();
        s.cam_clay_materials = with_cam_clay;
        run(s, [&](DialogDriver& d) {
            // Finds a tip by the window it is attached to. The placeholder for a control without a
            // tip lets the table below state the absence as an expected value too.
            const auto tip_of = [&](int id) {
                for (const TipRecord& tip : dialog_of(d).m_tips.tips())
                    if (tip.window == d.item(id)->GetSafeHwnd()) return tip.text;
                return std::string("(none)");
            };
            const std::pair<int, std::string> tips[] = {
                {Dlg::IDC_STEP_SIZE_LABEL, step},      {Dlg::IDC_STEP_SIZE, step},
                {Dlg::IDC_INITIAL_SRF_LABEL, initial}, {Dlg::IDC_INITIAL_SRF, initial},
                {Dlg::IDC_FINAL_SRF_LABEL, final_srf}, {Dlg::IDC_FINAL_SRF, final_srf},
                {Dlg::IDC_DETERMINE_SRF, with_cam_clay ? cam_clay : "(none)"},
            };
            for (const auto& [id, text] : tips) EXPECT_EQ(tip_of(id), text) << id;
            // A search limited to position 0 that returns 0 means "starts with", so only the
            // opening words of these longer tips are fixed here.
            EXPECT_EQ(tip_of(Dlg::IDC_GROUNDWATER_ONLY).rfind("Select \"Groundwater Only\" if you are\n", 0), 0u);
            EXPECT_EQ(tip_of(Dlg::IDC_GROUNDWATER_AND_STRESS).rfind("Select \"Groundwater AND Stress\"", 0), 0u);
            EXPECT_EQ(tip_of(Dlg::IDC_UNITS_SUMMARY), GKT_Units(kUnitsMetricMPa).units_list_text());
            show_page(d, Dlg::kGeneralPage);
            d.select(Dlg::IDC_UNITS, "Imperial, stress as ksf");
            // The tip has to follow the selection while the dialog is open; text set once at
            // opening would still list the MPa units.
            EXPECT_EQ(tip_of(Dlg::IDC_UNITS_SUMMARY), GKT_Units(kUnitsImperialKsf).units_list_text());
        });
    }
}

// The dialog behind the model view's command, as main() installs it: OK
// makes one "Project Settings" step of what was entered, the unit system
// included; Cancel leaves the model and its undo list alone.
class ProjectSettingsCommandTest : public ModelViewFixture {
protected:
    // Puts the real dialog behind the application's hook, so the command under test opens it and
    // the scripts reach it. The handler passes the command's own settings on by reference, which
    // is how the entered values get back to the command.
    ProjectSettingsCommandTest() : ModelViewFixture("project_settings_command") {
        app->dialogs().analysis.project_settings = [this](Settings& settings) {
            return RunProjectSettingsDialog(settings, app->main_window());
        };
    }
    int steps() const { return doc().get_undo_manager().entry_count(); }
    const CAnalysisSettings& analysis() const { return doc().GetSettings()->analysis(); }
};

TEST_F(ProjectSettingsCommandTest, OkCommitsWhatWasEnteredAndCancelNothing) {
    // Both passes use the same document, and Cancel has to come first: its checks for one stage
    // and MPa units hold only while nothing has been committed, and OK then starts from that
    // unchanged model.
    for (const int button : {plat::IDCANCEL, plat::IDOK}) {
        SCOPED_TRACE(button == plat::IDOK ? "OK" : "Cancel");
        const int before = steps();
        const std::string title = analysis().GetTitle();
        MessageBoxRecorder boxes;
        // Queued in both passes but used only after OK, when the changed unit system brings up the
        // warning. On Cancel no box may appear at all.
        boxes.answer_next(plat::IDNO);  // keep the values under the new units
        ScriptedDialogRunner runner;
        runner.expect(Dlg::IDD, [button](DialogDriver& d) {
            show_page(d, Dlg::kGeneralPage);
            d.type(Dlg::IDC_STAGES, "3");
            d.select(Dlg::IDC_UNITS, "Metric, stress as kPa");
            show_page(d, Dlg::kSummaryPage);
            d.type(Dlg::IDC_TITLE, "Shaft");
            d.click(button);
        });
        ASSERT_TRUE(plat::execute_command(view(), QV_CMD_PROJECT_SETTINGS));
        EXPECT_EQ(runner.pending_scripts(), 0u);
        if (button == plat::IDCANCEL) {
            EXPECT_EQ(steps(), before);
            EXPECT_EQ(analysis().GetStageCount(), 1);
            EXPECT_EQ(doc().get_units().get_system(), kUnitsMetricMPa);
            EXPECT_EQ(analysis().GetTitle(), title);
            EXPECT_TRUE(boxes.boxes().empty());
        } else {
            // Stage count, units and title all change, yet the undo list grows by one entry, so a
            // single undo covers the whole dialog. The newest entry is at the count less one.
            EXPECT_EQ(steps(), before + 1);
            EXPECT_EQ(doc().get_undo_manager().entry(steps() - 1).action_name, "Project Settings");
            EXPECT_EQ(analysis().GetStageCount(), 3);
            EXPECT_EQ(analysis().GetStageName(2), "Stage 3");
            EXPECT_EQ(doc().get_units().get_system(), kUnitsMetricKPa);
            EXPECT_EQ(analysis().GetTitle(), "Shaft");
            ASSERT_EQ(boxes.boxes().size(), 1u);
            EXPECT_EQ(boxes.boxes()[0].text.rfind("Warning: The unit system has changed.", 0), 0u);
        }
    }
}

}  // namespace
