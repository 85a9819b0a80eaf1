/*
 * Checks how the field stress dialog shows, validates and returns its values, first on its own and
 * then behind the application's command. The first fixture hands a request to
 * RunFieldStressDialog, which edits it while a queued script types and clicks; the return value
 * tells OK from Cancel, and the request is compared afterwards. The same six rows of edits serve
 * both stress types, and six more hold the own values of the material whose tab is open, so many
 * tests watch what is stored when the type or tab changes. The second fixture installs the same
 * function in the application and checks the model and its undo steps.
 */
#include "ui/analysis/field_stress_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/product_resources.h"
#include "app/view/tests/view_fixture.h"
#include "model/objects/settings/ground_elevation_labels.h"
#include "model/objects/settings/project_settings.h"
#include "platform/testing/message_box_recorder.h"
#include "platform/testing/scripted_dialog_runner.h"

namespace {

using Dlg = CFieldStressDialog;
using Request = CAnalysisDialogs::FieldStress;
using plat::fake::DialogDriver;
using plat::fake::MessageBoxRecorder;
using plat::fake::ScriptedDialogRunner;

// These values also serve as positions in the type list: the tests select by them and compare them
// with GetCurSel, so the order of the list must match.
constexpr int kConstant = CLoadingSettings::kConstantFieldStress;
constexpr int kGravity = CLoadingSettings::kGravityFieldStress;

// The cast to a reference throws std::bad_cast if another dialog is open, so a script cannot carry
// on with the wrong one.
Dlg& dialog_of(DialogDriver& d) { return dynamic_cast<Dlg&>(d.dialog()); }
std::string text(DialogDriver& d, int id) { return d.dialog().GetDlgItemText(id); }
bool enabled(DialogDriver& d, int id) { return d.item(id)->IsWindowEnabled(); }
// Rows count from 1 as the dialog shows them, while the arrays count from 0: edit(1) is kEdits[0].
// A row must lie from 1 to 6; 0 would turn into a huge index. What a row means depends on the
// type, row 1 being sigma 1 or the ground elevation.
int edit(int row) { return Dlg::kEdits[std::size_t(row - 1)]; }
int label(int row) { return Dlg::kLabels[std::size_t(row - 1)]; }
int custom_edit(int row) { return Dlg::kCustomEdits[std::size_t(row - 1)]; }
int custom_label(int row) { return Dlg::kCustomLabels[std::size_t(row - 1)]; }

// Everything but the name and colour keeps its default, so the own field stress is off until a
// test turns it on.
CMaterialProperties material(const char* name, plat::Colour colour) {
    CMaterialProperties m;
    m.name = name;
    m.colour = colour;
    return m;
}

// A metric (MPa) model of three materials, none with a field stress of its own.
Request three_materials() {
    // The type is left at its default, which several tests rely on being the constant one. Sigma 1
    // is above sigma 3 (10 and 4), so a plain OK passes the plane strain check.
    Request r;
    r.unit_system = kUnitsMetricMPa;
    r.constant.sigma1 = 10.0;
    r.constant.sigma3 = 4.0;
    r.constant.sigma_z = 6.0;
    r.constant.angle = 30.0;
    r.gravity.ground_elevation = 512345.678;
    r.gravity.unit_weight = 0.027;
    r.gravity.ratio_in_plane = 1.5;
    r.gravity.ratio_out_of_plane = 0.8;
    r.gravity.locked_in_in_plane = 0.1 + 0.2;  // needs 17 digits
    r.gravity.locked_in_out_of_plane = 2.0;
    r.materials = {material("Soil", plat::rgb(200, 120, 40)), material("Rock", plat::rgb(90, 90, 90)),
                   material("Fill", plat::rgb(0, 160, 0))};
    return r;
}

class FieldStressDialogTest : public testing::Test {
protected:
    // The request goes in with the starting values and comes out with the result. The runner lives
    // for this one call, and no script left pending proves that the dialog was really opened and
    // played it. The script has to close the dialog itself.
    bool run(Request& request, const ScriptedDialogRunner::Script& script) {
        ScriptedDialogRunner runner;
        runner.expect(Dlg::IDD, script);
        const bool ok = RunFieldStressDialog(request, nullptr);
        EXPECT_EQ(runner.pending_scripts(), 0u);
        return ok;
    }
    // Collects the message boxes of a whole test. GoogleTest builds a new fixture for each test,
    // so it starts empty, but a test that loops over cases and counts boxes has to clear it for
    // each one.
    MessageBoxRecorder boxes_;
};

// OK with nothing typed gives every value back exactly, of both types;
// Cancel gives nothing back.
TEST_F(FieldStressDialogTest, UnchangedOkKeepsEveryValueAndCancelGivesNothing) {
    for (const int type : {kConstant, kGravity}) {
        SCOPED_TRACE(type);
        // The lambda is called on the spot so that the starting values can be const. Only the
        // second material has its own stress, so the comparison covers materials with the switch
        // on and off.
        const Request given = [type] {
            Request r = three_materials();
            r.type = type;
            r.materials[1].SetCustomFieldStress(true);
            r.materials[1].own_constant.sigma1 = 7.25;
            r.materials[1].own_gravity.ground_elevation = 4500000.125;
            return r;
        }();
        // A copy, because the run writes into its request and the original is needed for the
        // comparison.
        Request ok = given;
        EXPECT_TRUE(run(ok, [](DialogDriver& d) {
            EXPECT_EQ(d.dialog().GetWindowText(), "Field Stress Properties");
            d.click(plat::IDOK);
        }));
        EXPECT_EQ(ok.type, given.type);
        EXPECT_EQ(ok.constant, given.constant);
        // Holds for both types, so the values of the type not shown must survive as well. The
        // locked-in stress of 0.1 + 0.2 would come back changed if it were read from a shortened
        // text.
        EXPECT_EQ(ok.gravity, given.gravity);
        for (std::size_t i = 0; i < given.materials.size(); ++i) {
            EXPECT_EQ(ok.materials[i].own_constant, given.materials[i].own_constant) << i;
            EXPECT_EQ(ok.materials[i].own_gravity, given.materials[i].own_gravity) << i;
            EXPECT_EQ(ok.materials[i].HasCustomFieldStress(), given.materials[i].HasCustomFieldStress()) << i;
        }

        Request cancelled = given;
        EXPECT_FALSE(run(cancelled, [](DialogDriver& d) {
            // Typed so that there is something to lose: the 99 must not reach the request.
            d.type(edit(1), "99");
            d.click(plat::IDCANCEL);
        }));
        EXPECT_EQ(cancelled.constant, given.constant);
        EXPECT_EQ(cancelled.gravity, given.gravity);
    }
}

// The rows' labels follow the type, the analysis and the ratio switch; the
// rows and their custom twins are enabled as the type and switches allow.
TEST_F(FieldStressDialogTest, LabelsAndEnablingFollowTypeAnalysisAndSwitches) {
    // Only the first four labels vary from case to case; rows 5 and 6 are checked against fixed
    // texts. The two arrays of flags say which of the six rows are enabled, for the model and for
    // the material.
    struct Case {
        const char* name;
        int type;
        bool axisymmetric, actual_ground, effective;
        const char* rows[4];
        bool main[6];
        bool custom[6];  // custom field stress on
    };
    // The constant type uses four rows, the gravity type six. An axisymmetric model leaves two of
    // the constant rows and three of the gravity rows, and the actual ground surface greys rows 1
    // and 2, since elevation and unit weight are then not typed. Labels of disabled rows still
    // follow the type: the axisymmetric constant case keeps "Sigma Z" on its greyed row 3.
    const Case cases[] = {
        {"constant, plane strain", kConstant, false, false, false,
         {"Sigma 1 (MPa, Comp. +):", "Sigma 3 (MPa, Comp. +):", "Sigma Z (MPa, Comp. +):",
          "Angle (degrees from horizontal, CCW):"},
         {true, true, true, true, false, false},
         {true, true, true, true, false, false}},
        {"constant, axisymmetric", kConstant, true, false, false,
         {"Horizontal Stress (MPa, Comp. +):", "Vertical Stress (MPa, Comp. +):", "Sigma Z (MPa, Comp. +):",
          "Angle (degrees from horizontal, CCW):"},
         {true, true, false, false, false, false},
         {true, true, false, false, false, false}},
        {"gravity, plane strain", kGravity, false, false, false,
         {"Ground Surface Elevation (m):", "Unit Weight of Overburden (MN/m3):",
          "Total Stress Ratio (horiz/vert in plane):", "Total Stress Ratio (horiz/vert out-of-plane):"},
         {true, true, true, true, true, true},
         {true, true, true, true, true, true}},
        {"gravity, axisymmetric, effective", kGravity, true, false, true,
         {"Ground Surface Elevation (m):", "Unit Weight of Overburden (MN/m3):",
          "Effective Stress Ratio (horiz/vert):", "Effective Stress Ratio (horiz/vert out-of-plane):"},
         {true, true, true, false, false, false},
         {true, true, true, false, false, false}},
        {"gravity, actual ground surface", kGravity, false, true, false,
         {"Ground Surface Elevation (m):", "Unit Weight of Overburden (MN/m3):",
          "Total Stress Ratio (horiz/vert in plane):", "Total Stress Ratio (horiz/vert out-of-plane):"},
         {false, false, true, true, true, true},
         {false, false, true, true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Request r = three_materials();
        r.type = c.type;
        r.axisymmetric = c.axisymmetric;
        r.gravity.use_actual_ground_surface = c.actual_ground;
        r.gravity.effective_ratios = c.effective;
        // The dialog opens on the first material's tab. Without its own stress turned on, the
        // custom rows would be disabled in all cases and the second array would test nothing.
        r.materials[0].SetCustomFieldStress(true);
        run(r, [&](DialogDriver& d) {
            const bool gravity = c.type == kGravity;
            EXPECT_EQ(d.item(Dlg::IDC_TYPE)->GetCurSel(), c.type);
            for (int row = 1; row <= 4; ++row) {
                EXPECT_EQ(text(d, label(row)), c.rows[row - 1]) << row;
                EXPECT_EQ(text(d, custom_label(row)), c.rows[row - 1]) << row;
            }
            EXPECT_EQ(text(d, label(5)), "Locked-in horizontal stress (in plane) (MPa, Comp. +) :");
            EXPECT_EQ(text(d, custom_label(6)), "Locked-in horizontal stress (out-of-plane)  (MPa, Comp. +):");
            for (int row = 1; row <= 6; ++row) {
                EXPECT_EQ(enabled(d, edit(row)), c.main[row - 1]) << row;
                EXPECT_EQ(enabled(d, label(row)), c.main[row - 1]) << row;
                EXPECT_EQ(enabled(d, custom_edit(row)), c.custom[row - 1]) << row;
            }
            // The ground surface switch is checked for being shown and the effective ratio switch
            // for being enabled; both belong to the gravity type alone.
            EXPECT_EQ(d.item(Dlg::IDC_ACTUAL_GROUND)->IsWindowVisible(), gravity);
            EXPECT_EQ(d.item(Dlg::IDC_EFFECTIVE)->IsWindowEnabled(), gravity);
            // Custom field stress off: every custom row is disabled.
            d.click(Dlg::IDC_CUSTOM);
            for (int row = 1; row <= 6; ++row) EXPECT_FALSE(enabled(d, custom_edit(row))) << row;
            d.click(plat::IDCANCEL);
        });
    }
}

// The ratio labels and the ground surface rows follow their switches at once.
TEST_F(FieldStressDialogTest, SwitchesRelabelAndGreyAtOnce) {
    Request r = three_materials();
    r.type = kGravity;
    // Set on the third material, not the one whose tab opens first, so the script has to change
    // tabs before it can see that the ground switch reaches the own rows too.
    r.materials[2].SetCustomFieldStress(true);
    run(r, [](DialogDriver& d) {
        // Turns the switch on, and the label has to change from "Total" to "Effective" before
        // anything else is clicked.
        d.click(Dlg::IDC_EFFECTIVE);
        EXPECT_EQ(text(d, label(3)), "Effective Stress Ratio (horiz/vert in plane):");
        // Values have no range but their being numbers: a negative unit weight passes.
        d.type(edit(2), "-0.027");
        // Clicked after the unit weight is typed, because it greys that row. The value typed
        // before must still be saved, which the last check confirms with -0.027.
        d.click(Dlg::IDC_ACTUAL_GROUND);
        EXPECT_FALSE(enabled(d, edit(1)));
        EXPECT_FALSE(enabled(d, edit(2)));
        // The third material's own rows grey as well.
        d.click_tab(Dlg::IDC_TABS, 2);
        // Row 3 stays enabled, so the greying of rows 1 and 2 comes from the ground switch and not
        // from the material's own switch being off.
        EXPECT_TRUE(enabled(d, custom_edit(3)));
        EXPECT_FALSE(enabled(d, custom_edit(1)));
        EXPECT_FALSE(enabled(d, custom_edit(2)));
        d.click(plat::IDOK);
    });
    EXPECT_TRUE(r.gravity.use_actual_ground_surface);
    EXPECT_TRUE(r.gravity.effective_ratios);
    EXPECT_EQ(r.gravity.unit_weight, -0.027);
}

// Constant, Gravity, Constant: the constants typed before the first switch
// come back, the gravity values typed meanwhile are kept, and OK keeps the
// values of the type not chosen.
TEST_F(FieldStressDialogTest, SwitchingTypesKeepsWhatWasTypedForEach) {
    Request r = three_materials();
    run(r, [](DialogDriver& d) {
        d.type(edit(1), "21");
        d.type(edit(2), "11");
        // The same edits now carry the gravity values. The dialog has to store 21 and 11 before it
        // fills them, or the switch back could not show them again.
        d.select(Dlg::IDC_TYPE, kGravity);
        EXPECT_EQ(text(d, edit(1)), "512345.678");
        d.type(edit(2), "0.025");
        d.select(Dlg::IDC_TYPE, kConstant);
        EXPECT_EQ(text(d, edit(1)), "21");
        EXPECT_EQ(text(d, edit(2)), "11");
        d.click(plat::IDOK);
    });
    EXPECT_EQ(r.type, kConstant);
    EXPECT_EQ(r.constant.sigma1, 21.0);
    EXPECT_EQ(r.constant.sigma3, 11.0);
    // The type saved is constant, yet the gravity value typed in between is saved with it.
    EXPECT_EQ(r.gravity.unit_weight, 0.025);
    EXPECT_EQ(r.gravity.ground_elevation, 512345.678);
}

// A value that is no number is refused naming its field: the dialog stays,
// and a type change goes back to the type shown, switching nothing.
TEST_F(FieldStressDialogTest, TextThatIsNoNumberIsRefusedNamingTheField) {
    // An empty text, a word, nan and a number too large for a double are refused alike; the last
    // two are texts that strtod would accept in some form.
    for (const char* bad : {"", "abc", "nan", "1e999"}) {
        SCOPED_TRACE(bad);
        boxes_.clear();
        Request r = three_materials();
        const Request given = r;
        EXPECT_FALSE(run(r, [bad](DialogDriver& d) {
            // Row 3 is Sigma Z while the constant type is shown, and the message has to name it
            // so.
            d.type(edit(3), bad);
            d.click(plat::IDOK);
            EXPECT_FALSE(d.host().ended());
            EXPECT_EQ(d.dialog().GetFocus(), d.item(edit(3)));
            // A type change first reads the rows on screen. The bad text stops it, so the list
            // goes back to constant, and the labels and the text stay as they were.
            d.select(Dlg::IDC_TYPE, kGravity);
            EXPECT_EQ(d.item(Dlg::IDC_TYPE)->GetCurSel(), kConstant);
            EXPECT_EQ(text(d, label(1)), "Sigma 1 (MPa, Comp. +):");
            EXPECT_EQ(text(d, edit(3)), bad);
            d.click(plat::IDCANCEL);
        }));
        // One box for the refused OK and one for the refused type change; Cancel adds none, as it
        // does not check the values.
        ASSERT_EQ(boxes_.boxes().size(), 2u);
        EXPECT_EQ(boxes_.boxes()[0].text, "\"Sigma Z\" needs a number. The valid value range is (-inf,inf).");
        EXPECT_EQ(boxes_.boxes()[1].text, boxes_.boxes()[0].text);
        EXPECT_EQ(r.constant, given.constant);
    }
}

// Sigma 3 above sigma 1 is refused in plane strain only, for the model and
// for a material's own stress, with the focus on that sigma 1; equal passes.
TEST_F(FieldStressDialogTest, SigmaThreeAboveSigmaOneIsRefusedInPlaneStrain) {
    // The texts are typed as they stand, the first two into the model's rows and the others into
    // the first material's. The focus is a control id, 0 where OK is accepted.
    struct Case {
        const char* name;
        bool axisymmetric;
        const char *s1, *s3, *own_s1, *own_s3;
        bool ok;
        int focus;
    };
    // Each refused case breaks the rule in one place only: 3 below 5 for the model with 9 and 1
    // for the material, then 5 and 3 with 2 below 2.5. The focus therefore shows which pair was
    // refused.
    const Case cases[] = {
        {"model, plane strain", false, "3", "5", "9", "1", false, edit(1)},
        {"material, plane strain", false, "5", "3", "2", "2.5", false, custom_edit(1)},
        {"equal values", false, "4", "4", "2", "2", true, 0},
        {"axisymmetric, any order", true, "3", "5", "1", "9", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes_.clear();
        Request r = three_materials();
        r.axisymmetric = c.axisymmetric;
        r.materials[0].SetCustomFieldStress(true);
        const bool ok = run(r, [&c](DialogDriver& d) {
            d.type(edit(1), c.s1);
            d.type(edit(2), c.s3);
            d.type(custom_edit(1), c.own_s1);
            d.type(custom_edit(2), c.own_s3);
            d.click(plat::IDOK);
            // An accepted OK has already closed the dialog, so there is nothing left to check or
            // cancel.
            if (c.ok) return;
            EXPECT_FALSE(d.host().ended());
            EXPECT_EQ(d.dialog().GetFocus(), d.item(c.focus));
            // The typed values stay to be corrected.
            EXPECT_EQ(text(d, edit(2)), c.s3);
            d.click(plat::IDCANCEL);
        });
        EXPECT_EQ(ok, c.ok);
        if (c.ok) {
            EXPECT_TRUE(boxes_.boxes().empty());
            // In the axisymmetric case this is 9 with a sigma 1 of 1: the value is stored as
            // typed, neither swapped nor limited.
            EXPECT_EQ(r.materials[0].own_constant.sigma3, std::stod(c.own_s3));
        } else {
            ASSERT_EQ(boxes_.boxes().size(), 1u);
            EXPECT_EQ(boxes_.boxes()[0].text, "Sigma 1 must be greater or equal to Sigma 3");
        }
    }
}

// Leaving a tab stores its material's own values; a material with its own
// stress off keeps its stored values; bad values keep the tab.
TEST_F(FieldStressDialogTest, TabsStoreTheirMaterialAndBadValuesKeepTheTab) {
    Request r = three_materials();
    r.materials[0].SetCustomFieldStress(true);
    r.materials[1].own_constant.sigma1 = 42.0;  // off: kept as it is
    // 42 below 50 would be refused in plane strain if it were checked. The script passes through
    // this tab and then presses OK, so both must skip a material whose own stress is off.
    r.materials[1].own_constant.sigma3 = 50.0;
    run(r, [](DialogDriver& d) {
        d.type(custom_edit(1), "8");
        d.type(custom_edit(2), "3");
        // Tabs count from 0, so this opens the second material. Leaving the first stores its 8 and
        // 3.
        EXPECT_TRUE(d.click_tab(Dlg::IDC_TABS, 1));
        EXPECT_EQ(text(d, custom_edit(1)), "42");
        EXPECT_FALSE(d.dialog().IsDlgButtonChecked(Dlg::IDC_CUSTOM));
        EXPECT_TRUE(d.click_tab(Dlg::IDC_TABS, 2));
        // Turns the own stress on for the third material, so its rows can be typed into and its
        // values are now checked.
        d.click(Dlg::IDC_CUSTOM);
        d.type(custom_edit(1), "1");
        d.type(custom_edit(2), "abc");
        // The refusal shows in the tab that stays selected. Sigma 3 is then tried as 6, above the
        // 1 typed for sigma 1, and refused again; 0.5 is below it and lets the tab go.
        d.click_tab(Dlg::IDC_TABS, 0);
        EXPECT_EQ(d.item(Dlg::IDC_TABS)->GetCurSel(), 2);
        EXPECT_EQ(text(d, custom_edit(2)), "abc");
        d.type(custom_edit(2), "6");
        d.click_tab(Dlg::IDC_TABS, 0);
        EXPECT_EQ(d.item(Dlg::IDC_TABS)->GetCurSel(), 2) << "sigma 3 above sigma 1 keeps the tab too";
        d.type(custom_edit(2), "0.5");
        EXPECT_TRUE(d.click_tab(Dlg::IDC_TABS, 0));
        // Read back from what was stored when this tab was left, as the same edit has shown two
        // other materials since.
        EXPECT_EQ(text(d, custom_edit(1)), "8");
        d.click(plat::IDOK);
    });
    EXPECT_EQ(r.materials[0].own_constant.sigma1, 8.0);
    EXPECT_EQ(r.materials[0].own_constant.sigma3, 3.0);
    EXPECT_FALSE(r.materials[1].HasCustomFieldStress());
    EXPECT_EQ(r.materials[1].own_constant.sigma1, 42.0);
    EXPECT_EQ(r.materials[1].own_constant.sigma3, 50.0);
    EXPECT_TRUE(r.materials[2].HasCustomFieldStress());
    EXPECT_EQ(r.materials[2].own_constant.sigma3, 0.5);
}

// The advanced part opens at the start only when a material has a field
// stress of its own; its button shows and hides it, the dialog growing and
// shrinking by the part's height.
TEST_F(FieldStressDialogTest, AdvancedPartOpensOnlyForCustomMaterials) {
    for (const bool custom : {false, true}) {
        SCOPED_TRACE(custom);
        Request r = three_materials();
        r.materials[2].SetCustomFieldStress(custom);
        run(r, [custom](DialogDriver& d) {
            Dlg& dlg = dialog_of(d);
            // The height of this control is the amount by which the dialog grows or shrinks, so it
            // is measured instead of being written as a number.
            const int part = d.item(Dlg::IDC_ADVANCED_HEIGHT)->rect().height();
            EXPECT_EQ(dlg.advanced_shown(), custom);
            EXPECT_EQ(d.item(Dlg::IDC_TABS)->IsWindowVisible(), custom);
            EXPECT_EQ(d.item(custom_edit(6))->IsWindowVisible(), custom);
            EXPECT_EQ(text(d, Dlg::IDC_ADVANCED), custom ? "&Advanced  <<" : "&Advanced  >>");
            const int height = dlg.client_size().cy;
            d.click(Dlg::IDC_ADVANCED);
            EXPECT_EQ(dlg.advanced_shown(), !custom);
            // A dialog that opened with the part shown loses its height on the click; one that
            // opened without it gains the same amount.
            EXPECT_EQ(dlg.client_size().cy, height + (custom ? -part : part));
            EXPECT_EQ(text(d, Dlg::IDC_ADVANCED), custom ? "&Advanced  >>" : "&Advanced  <<");
            EXPECT_EQ(d.item(Dlg::IDC_CUSTOM)->IsWindowVisible(), !custom);
            // The pointer has to rest on the button while time passes before the tip can be read.
            d.move_to(d.centre_of(Dlg::IDC_ADVANCED));
            d.advance(1000);
            EXPECT_EQ(d.tip(), "Define custom field stress for each material");
            d.click(plat::IDCANCEL);
        });
    }
}

// One ratio in an axisymmetric model: the out-of-plane ratio is saved equal
// to the in-plane one, the model's and a material's own.
TEST_F(FieldStressDialogTest, AxisymmetricGravityCopiesTheInPlaneRatio) {
    Request r = three_materials();
    r.type = kGravity;
    r.axisymmetric = true;
    r.materials[0].SetCustomFieldStress(true);
    run(r, [](DialogDriver& d) {
        // Row 4 is disabled in an axisymmetric model, so the out-of-plane ratio cannot be typed.
        // OK replaces the 0.8 it started with by the 1.25 typed here, and the material's own ratio
        // by its 0.75.
        d.type(edit(3), "1.25");
        d.type(custom_edit(3), "0.75");
        d.click(plat::IDOK);
    });
    EXPECT_EQ(r.gravity.ratio_in_plane, 1.25);
    EXPECT_EQ(r.gravity.ratio_out_of_plane, 1.25);
    EXPECT_EQ(r.materials[0].own_gravity.ratio_out_of_plane, 0.75);
}

// Behind the model view's command, as main() installs it: OK is one
// "Define field stress parameters" step, the typed elevation kept to every
// digit, the ground-elevation labels shown and the materials' loading
// following the type; Cancel leaves the model and its undo list alone.
class FieldStressCommandTest : public ModelViewFixture {
protected:
    // Installs the function under test as the application's field stress dialog, with the main
    // window as its parent. The command then takes its usual path from the view to the dialog and
    // back into the document.
    FieldStressCommandTest() : ModelViewFixture("field_stress_command") {
        app->dialogs().analysis.field_stress = [this](Request& request) {
            return RunFieldStressDialog(request, app->main_window());
        };
    }
    const CLoadingSettings& loading() const { return doc().GetSettings()->loading(); }
    // Gives the document's own list to be changed directly, past the undo list, which lets a test
    // prepare materials without adding a step.
    std::vector<CMaterialProperties>& materials() const { return doc().GetSettings()->model_data().materials; }
};

// Within this fixture the one-argument enabled and run are inherited from ModelViewFixture and act
// on commands; they hide the helper of the same name above that looks at a dialog's controls.
TEST_F(FieldStressCommandTest, GravityIsOneStepAndCancelNothing) {
    // A material loaded by body force alone takes no field stress, so the change of type must
    // leave it as it is. The first material keeps its default and shows the other outcome.
    materials()[1].initial_loading = CMaterialProperties::kLoadingBodyForce;
    const int before = steps();
    // Cancel goes first, while the model is still untouched, with the same typing as OK. After
    // both runs the step count may have risen by 1 only, so Cancel added nothing.
    for (const int button : {plat::IDCANCEL, plat::IDOK}) {
        SCOPED_TRACE(button);
        ScriptedDialogRunner runner;
        runner.expect(Dlg::IDD, [button](DialogDriver& d) {
            d.select(Dlg::IDC_TYPE, kGravity);
            d.type(edit(1), "512345.678");
            d.type(edit(2), "0.027");
            d.click(button);
        });
        // The command has to be available before it is run; otherwise the script would stay
        // pending and the later checks would mislead.
        ASSERT_TRUE(enabled(QV_CMD_FIELD_STRESS));
        run(QV_CMD_FIELD_STRESS);
        EXPECT_EQ(runner.pending_scripts(), 0u);
        if (button == plat::IDCANCEL) {
            EXPECT_EQ(steps(), before);
            EXPECT_EQ(loading().field_stress_type, kConstant);
            EXPECT_EQ(materials()[0].initial_loading, CMaterialProperties::kLoadingFieldStress);
        }
    }
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(last_step(), "Define field stress parameters");
    EXPECT_EQ(loading().field_stress_type, kGravity);
    EXPECT_EQ(loading().gravity.ground_elevation, 512345.678);
    EXPECT_TRUE(doc().GetGroundElevation()->is_visible());
    // Gravity needs the weight of the material, so field stress loading gains body force, while
    // the second material stays with body force alone.
    EXPECT_EQ(materials()[0].initial_loading, CMaterialProperties::kLoadingFieldStressAndBodyForce);
    EXPECT_EQ(materials()[1].initial_loading, CMaterialProperties::kLoadingBodyForce);
}

}  // namespace
