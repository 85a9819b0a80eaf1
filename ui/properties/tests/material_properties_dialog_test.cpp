/*
 * Plays scripts against the material properties dialog and checks what it shows, refuses, asks and
 * stores. run() gives the dialog copies of the project's materials and returns the dialog's
 * records whatever the result. It does not write them back, so the project's records serve as the
 * values to compare with. Strength reduction and finite-element groundwater are fixture flags that
 * a test sets before run(). Message boxes go to a recorder whose answers are queued beforehand,
 * and sub-dialogs play scripts registered after the main one.
 */
#include "ui/properties/material_properties_dialog.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "framework/core/units.h"
#include "model/objects/settings/project_settings.h"
#include "platform/testing/image_probe.h"
#include "platform/testing/message_box_recorder.h"
#include "platform/testing/scripted_dialog_runner.h"
#include "ui/controls/colour_picker.h"
#include "ui/properties/copy_properties_dialog.h"
#include "ui/properties/datum_dependent_dialog.h"
#include "ui/properties/number_exchange.h"
#include "ui/properties/staged_material_dialog.h"

using plat::fake::DialogDriver;
using plat::fake::MessageBoxRecorder;
using plat::fake::ScriptedDialogRunner;

namespace {

using D = CMaterialPropertiesDialog;
using M = CMaterialProperties;

// The model's 40 materials, three stages, and what a run of the dialog left.
class MaterialDialogTest : public ::testing::Test {
protected:
    // The used flags get one 0 per material, so a test can mark a material by its index and the
    // filter starts with none used.
    MaterialDialogTest() : units(kUnitsMetricMPa) {
        settings.analysis().SetNumStages(3);
        used.assign(settings.model_data().materials.size(), 0);
    }

    // The records come back after Cancel too, which lets a test see that a refused value was not
    // stored even in the dialog's own copy.
    struct Outcome {
        int result = 0;
        std::vector<M> materials;
        int current = -1;
    };

    // Each call starts again from the project's materials, so the cases of a loop do not see one
    // another's results. The script also receives the dialog itself, for what the driver does not
    // offer.
    Outcome run(int start, const std::function<void(DialogDriver&, D&)>& script,
                const std::function<void(ScriptedDialogRunner&)>& more = {}) {
        ScriptedDialogRunner runner;
        D dialog(settings, units, start);
        dialog.m_materials = settings.model_data().materials;
        dialog.m_default_colours = settings.model_data().material_colours;
        dialog.m_used = used;
        dialog.m_strength_reduction = strength_reduction;
        dialog.m_fe_groundwater = fe_groundwater;
        runner.expect(D::IDD, [&](DialogDriver& d) { script(d, dialog); });
        if (more) more(runner);
        Outcome out;
        out.result = dialog.DoModal();
        out.materials = dialog.m_materials;
        out.current = dialog.GetCurrentIndex();
        return out;
    }

    // The project's own record: change it before run() to set the start, and read it afterwards as
    // the value from before.
    M& material(int i) { return settings.model_data().materials[std::size_t(i)]; }
    static std::string text(DialogDriver& d, int id) { return d.item(id)->GetWindowText(); }
    static bool enabled(DialogDriver& d, int id) { return d.item(id)->IsWindowEnabled(); }
    static bool visible(DialogDriver& d, int id) { return d.item(id)->IsWindowVisible(); }
    static int selection(DialogDriver& d, int id) { return d.item(id)->GetCurSel(); }
    // The field-exit check as the user meets it: typed, then the focus moves on.
    static void type_and_leave(DialogDriver& d, int id, const std::string& value) {
        // The focus must be in the edit first, since the check runs when it leaves; the name edit
        // is just a place to go.
        d.focus(id);
        d.type(id, value);
        d.focus(D::IDC_NAME);
    }
    std::string pressure() const { return units.pressure_label(kUnitWord); }

    CProjectSettings settings;
    GKT_Units units;
    std::vector<std::uint8_t> used;
    bool strength_reduction = false;
    bool fe_groundwater = false;
    MessageBoxRecorder boxes;
};

// Opens on material 5 and looks without changing anything, hence the Cancel. The expected labels
// are built from the same units object that the dialog gets.
TEST_F(MaterialDialogTest, OpensOnTheRecordWithItsTabsUnitsListsAndTips) {
    std::vector<std::string> tabs;
    int elastic_items = 0, criterion_items = 0, loading_items = 0;
    std::string weight_label, e1_label, air_label, tip_datum, tip_copy;
    const Outcome out = run(5, [&](DialogDriver& d, D&) {
        plat::DlgItem* strip = d.item(D::IDC_TABS);
        for (int i = 0; i < strip->GetItemCount(); ++i) tabs.push_back(strip->GetItemText(i, 0));
        // The tab's item data holds the material's index in the table, which a filter would make
        // different from the tab's position.
        EXPECT_EQ(strip->GetItemData(strip->GetCurSel()), 5);
        elastic_items = d.item(D::IDC_ELASTIC_TYPE)->GetCount();
        criterion_items = d.item(D::IDC_CRITERION)->GetCount();
        loading_items = d.item(D::IDC_LOADING)->GetCount();
        weight_label = text(d, D::IDC_UNIT_WEIGHT_LABEL);
        e1_label = text(d, D::IDC_E1_LABEL);
        air_label = text(d, D::IDC_AIR_ENTRY_LABEL);
        EXPECT_FALSE(enabled(d, D::IDC_USED_ONLY)) << "no material used";
        EXPECT_FALSE(enabled(d, D::IDC_DEFINE_FACTORS));
        EXPECT_FALSE(visible(d, D::IDC_DC_MODULUS)) << "one elastic group at a time";
        EXPECT_TRUE(visible(d, D::IDC_E));
        EXPECT_FALSE(visible(d, D::IDC_OPTIONS));
        // The tips appear for the control under the mouse, so the pointer is moved before the text
        // is read.
        d.move_to(d.centre_of(D::IDC_DATUM));
        tip_datum = d.tip();
        d.move_to(d.centre_of(D::IDC_COPY_TO));
        tip_copy = d.tip();
        d.click(plat::IDCANCEL);
    });
    EXPECT_EQ(out.result, plat::IDCANCEL);
    // With the filter off there is a tab for each of the 40 materials, used or not.
    ASSERT_EQ(tabs.size(), 40u);
    EXPECT_EQ(tabs[5], material(5).name);
    EXPECT_EQ(elastic_items, 4);
    EXPECT_EQ(criterion_items, 6);
    EXPECT_EQ(loading_items, 4);
    EXPECT_EQ(weight_label, "Unit Weight: (" + units.unit_weight_label(kUnitWord) + "):");
    EXPECT_EQ(e1_label, "E1 (" + pressure() + "):");
    EXPECT_EQ(air_label, "Air Entry (" + pressure() + "):");
    EXPECT_EQ(tip_datum,
              "Young's Modulus only available for:\nIsotropic elastic types\n\nC and Phi only available for:\n"
              "Isotropic elastic type, and\nPlastic material type, and\nMohr Coulomb failure criterion");
    EXPECT_EQ(tip_copy, "Copy these material properties to other material(s)");
    EXPECT_TRUE(boxes.boxes().empty());
}

// Switching away and back shows what the record holds, not what was typed;
// a transversely isotropic store leaves Ez and v2z alone.
TEST_F(MaterialDialogTest, ElasticTypesShowAndStoreTheirOwnValues) {
    M& r = material(0);
    // The four numbers differ from one another, so the checks can tell which stored value an edit
    // shows.
    r.elastic_type = M::kOrthotropic;
    r.shear_modulus = 7;
    r.anisotropy_angle = 30;
    r.ez = 11;
    r.nu2z = 0.15;
    std::string back_e, back_p, iso_label;
    const Outcome out = run(0, [&](DialogDriver& d, D&) {
        // One edit serves several quantities: it is the shear modulus G12 for an orthotropic
        // material and Young's modulus for an isotropic one. The second edit likewise changes
        // between Poisson's ratio and the angle.
        EXPECT_EQ(text(d, D::IDC_E_LABEL), "Shear Mod. G12 (" + pressure() + "):");
        // This 99 must vanish. The type change reloads the edit from the record, so coming back to
        // orthotropic shows 7.
        d.type(D::IDC_E, "99");
        d.select(D::IDC_ELASTIC_TYPE, 0);
        iso_label = text(d, D::IDC_E_LABEL);
        EXPECT_FALSE(enabled(d, D::IDC_E1));
        EXPECT_EQ(text(d, D::IDC_E), ShownNumber(r.youngs_modulus)) << "the stored Young's modulus";
        // List position 2 is orthotropic, 1 is transversely isotropic and 0 is isotropic.
        d.select(D::IDC_ELASTIC_TYPE, 2);
        back_e = text(d, D::IDC_E);
        back_p = text(d, D::IDC_P);
        d.select(D::IDC_ELASTIC_TYPE, 1);
        EXPECT_EQ(text(d, D::IDC_E1_LABEL), "E1=Ez(" + pressure() + "):");
        EXPECT_FALSE(enabled(d, D::IDC_EZ));
        EXPECT_FALSE(enabled(d, D::IDC_V2Z));
        EXPECT_FALSE(enabled(d, D::IDC_MATERIAL_TYPE)) << "anisotropic materials are elastic";
        // The label says E1=Ez, but the store writes e1 alone: e1 becomes 40 while ez keeps its
        // 11.
        d.type(D::IDC_E1, "40");
        d.click(plat::IDOK);
    });
    EXPECT_EQ(iso_label, "Young's Modulus (" + pressure() + "):");
    EXPECT_EQ(back_e, "7");
    EXPECT_EQ(back_p, "30");
    ASSERT_EQ(out.result, plat::IDOK);
    const M& after = out.materials[0];
    EXPECT_EQ(after.elastic_type, M::kTransverselyIsotropic);
    EXPECT_EQ(after.e1, 40.0);
    EXPECT_EQ(after.ez, 11.0) << "not stored for transversely isotropic";
    EXPECT_EQ(after.nu2z, 0.15);
    // Young's modulus was on show for a while, yet the type at OK was another one, so it must be
    // unchanged.
    EXPECT_EQ(after.youngs_modulus, r.youngs_modulus);
}

// Compares choosing Duncan-Chang with opening a material that already has it. The choice replaces
// Hoek-Brown by Mohr-Coulomb on the first material, while the second keeps its stored Hoek-Brown.
// The criterion list is locked in both cases.
TEST_F(MaterialDialogTest, DuncanChangTakesMohrCoulombAndLocksTheCriterion) {
    material(0).failure_criterion = M::kHoekBrown;
    material(1).elastic_type = M::kDuncanChang;
    material(1).failure_criterion = M::kHoekBrown;
    const M fresh(&units);
    const Outcome out = run(0, [&](DialogDriver& d, D&) {
        // List position 3 is Duncan-Chang. The criterion and its starting values change at once,
        // before anything is stored.
        d.select(D::IDC_ELASTIC_TYPE, 3);
        EXPECT_EQ(selection(d, D::IDC_CRITERION), M::kMohrCoulomb);
        EXPECT_FALSE(enabled(d, D::IDC_CRITERION));
        EXPECT_EQ(text(d, D::IDC_S2), "35") << "the Mohr-Coulomb starting friction angle";
        EXPECT_TRUE(visible(d, D::IDC_DC_MODULUS));
        EXPECT_FALSE(visible(d, D::IDC_E));
        // The Poisson's ratio choice swaps the constant ratio for the bulk rows.
        EXPECT_TRUE(visible(d, D::IDC_DC_POISSON));
        EXPECT_FALSE(visible(d, D::IDC_DC_BULK));
        // Position 1 is the variable ratio, stored as dc_variable_poisson = 1.
        d.select(D::IDC_POISSON_CHOICE, 1);
        EXPECT_FALSE(visible(d, D::IDC_DC_POISSON));
        EXPECT_TRUE(visible(d, D::IDC_DC_BULK));
        EXPECT_EQ(d.item(D::IDC_DC_BULK)->rect(), d.item(D::IDC_DC_POISSON)->rect()) << "moved to its place";
        // The tab click that follows stores this 750 into the first material, so the OK given
        // later on the second tab still returns it.
        d.type(D::IDC_DC_MODULUS, "750");
        d.click_tab(D::IDC_TABS, 1);
        EXPECT_EQ(selection(d, D::IDC_CRITERION), M::kHoekBrown) << "a stored criterion is kept";
        EXPECT_FALSE(enabled(d, D::IDC_CRITERION));
        // Stores the second material as shown. Locking the list must not rewrite its criterion.
        d.click(plat::IDOK);
    });
    ASSERT_EQ(out.result, plat::IDOK);
    EXPECT_EQ(out.materials[0].elastic_type, M::kDuncanChang);
    EXPECT_EQ(out.materials[0].failure_criterion, M::kMohrCoulomb);
    EXPECT_EQ(out.materials[0].dc_modulus_number, 750.0);
    EXPECT_EQ(out.materials[0].dc_variable_poisson, 1);
    EXPECT_EQ(out.materials[1].failure_criterion, M::kHoekBrown);
}

// Starts from settings that Cam-Clay cannot keep, an orthotropic type and a datum, and expects one
// criterion change to replace them. The second material shows that the rows and labels are set up
// again for another criterion on a tab change.
TEST_F(MaterialDialogTest, CamClayForcesIsotropicPlasticAndDropsTheDatum) {
    M& r = material(0);
    r.elastic_type = M::kOrthotropic;
    r.datum_on = 1;
    material(1).failure_criterion = M::kGeneralizedHoekBrown;
    material(1).material_type = M::kPlastic;
    std::string s7_after;
    const Outcome out = run(0, [&](DialogDriver& d, D&) {
        // This single choice sets the elastic type to isotropic and the material type to plastic,
        // and locks both lists.
        d.select(D::IDC_CRITERION, M::kCamClay);
        EXPECT_EQ(selection(d, D::IDC_ELASTIC_TYPE), 0) << "Isotropic";
        EXPECT_FALSE(enabled(d, D::IDC_ELASTIC_TYPE));
        EXPECT_FALSE(enabled(d, D::IDC_MATERIAL_TYPE));
        EXPECT_EQ(selection(d, D::IDC_MATERIAL_TYPE), M::kPlastic);
        EXPECT_TRUE(visible(d, D::IDC_OPTIONS));
        EXPECT_EQ(text(d, D::IDC_S1_LABEL), "Critical State Line Slope (M):");
        EXPECT_EQ(text(d, D::IDC_S4_LABEL), "Overconsolidation Ratio (OCR):");
        EXPECT_EQ(text(d, D::IDC_S7_LABEL), "N:");
        EXPECT_EQ(text(d, D::IDC_E_LABEL), "Shear Modulus (" + pressure() + "):");
        EXPECT_FALSE(enabled(d, D::IDC_P)) << "a constant shear modulus";
        EXPECT_FALSE(visible(d, D::IDC_S5));
        EXPECT_FALSE(enabled(d, D::IDC_DATUM));
        // In Cam-Clay this row is kappa, whereas the same edit is the peak cohesion under
        // Mohr-Coulomb.
        d.type(D::IDC_S3, "0.02");
        d.click_tab(D::IDC_TABS, 1);
        // The label of row 7 must follow the second material's criterion; a leftover "N:" would
        // mean that the rows were not set up again.
        s7_after = text(d, D::IDC_S7_LABEL);
        d.click(plat::IDOK);
    });
    EXPECT_EQ(s7_after, "a Parameter (peak):");
    ASSERT_EQ(out.result, plat::IDOK);
    const M& after = out.materials[0];
    EXPECT_EQ(after.failure_criterion, M::kCamClay);
    EXPECT_EQ(after.elastic_type, M::kIsotropic);
    EXPECT_EQ(after.material_type, M::kPlastic);
    EXPECT_EQ(after.datum_on, 0) << "checked before the change";
    EXPECT_EQ(after.GetCamClayKappa(), 0.02);
    EXPECT_EQ(after.cam_clay_n_given, 1);
    // The first elastic edit was labelled shear modulus, so its number must not be written to
    // Young's modulus when the tab is stored.
    EXPECT_EQ(after.youngs_modulus, r.youngs_modulus) << "the shear modulus row is not Young's modulus";
}

// The options dialog chooses which quantity of a pair the user gives: the preconsolidation stress
// instead of the overconsolidation ratio, and Poisson's ratio instead of a constant shear modulus.
// The main dialog must then relabel the row and show the number stored for the new choice.
TEST_F(MaterialDialogTest, CamClayOptionsRelabelAndShowTheStoredQuantity) {
    M& r = material(0);
    r.failure_criterion = M::kModifiedCamClay;
    r.material_type = M::kPlastic;
    r.SetPreconsolidationStress(0.25);
    r.poisson = 0.35;
    const Outcome out = run(
        0,
        [&](DialogDriver& d, D&) {
            // The nested script runs to its OK inside this click, so the lines that follow already
            // see the new choices.
            d.click(D::IDC_OPTIONS);
            EXPECT_EQ(text(d, D::IDC_S4_LABEL), "Preconsolidation Stress (" + pressure() + "):");
            EXPECT_EQ(text(d, D::IDC_S4), "0.25");
            EXPECT_EQ(text(d, D::IDC_P), "0.35");
            // The two elastic edits exclude each other: with Poisson's ratio given, its edit opens
            // and the shear modulus edit closes.
            EXPECT_TRUE(enabled(d, D::IDC_P));
            EXPECT_FALSE(enabled(d, D::IDC_E));
            d.click(plat::IDOK);
        },
        [](ScriptedDialogRunner& runner) {
            runner.expect(CCamClayOptionsDialog::IDD, [](DialogDriver& d) {
                EXPECT_EQ(d.dialog().GetWindowText(), "Cam-Clay Parameter Options");
                d.click(CCamClayOptionsDialog::IDC_PO);
                d.click(CCamClayOptionsDialog::IDC_POISSON);
                d.click(plat::IDOK);
            });
        });
    ASSERT_EQ(out.result, plat::IDOK);
    EXPECT_EQ(out.materials[0].cam_clay_ocr_given, 0);
    EXPECT_EQ(out.materials[0].cam_clay_poisson_given, 1);
    EXPECT_EQ(out.materials[0].GetPreconsolidationStress(), 0.25);
}

// The material is elastic, so the dilation and residual edits hold nothing to store. The three
// values set here must survive two changes of criterion and the OK.
TEST_F(MaterialDialogTest, CriterionChangesFillStartingValuesAndElasticStoresKeepTheResidual) {
    M& r = material(0);
    r.dilation = 4;
    r.residual_cohesion = 0.5;
    r.residual_friction = 28;
    std::vector<std::string> hoek;
    const Outcome out = run(0, [&](DialogDriver& d, D&) {
        d.select(D::IDC_CRITERION, M::kHoekBrown);
        // Rows 2 to 6 are read right after the change, when they hold the starting values of
        // Hoek-Brown and not the Mohr-Coulomb numbers.
        for (const int id : {D::IDC_S2, D::IDC_S3, D::IDC_S4, D::IDC_S5, D::IDC_S6}) hoek.push_back(text(d, id));
        EXPECT_EQ(text(d, D::IDC_S1_LABEL), "Intact Comp. Strength (" + pressure() + "):");
        // Back to the first criterion: the values of the detour must not find their way into the
        // record.
        d.select(D::IDC_CRITERION, M::kMohrCoulomb);
        EXPECT_FALSE(enabled(d, D::IDC_S5)) << "elastic: no residual values";
        // Under Mohr-Coulomb row 3 is the peak cohesion. It is stored even for an elastic
        // material, unlike the residual values.
        d.type(D::IDC_S3, "0.2");
        d.click(plat::IDOK);
    });
    EXPECT_EQ(hoek, (std::vector<std::string>{"1", "0.001", "0", "1", "0.001"}));
    ASSERT_EQ(out.result, plat::IDOK);
    EXPECT_EQ(out.materials[0].peak_cohesion, 0.2);
    EXPECT_EQ(out.materials[0].dilation, 4.0);
    EXPECT_EQ(out.materials[0].residual_cohesion, 0.5);
    EXPECT_EQ(out.materials[0].residual_friction, 28.0);
}

// Tests the check made when the focus leaves an edit, before any storing: a refused entry brings
// one box and leaves the edit empty, an accepted one stays as typed.
TEST_F(MaterialDialogTest, FieldExitChecksEmptyWhatTheyRefuse) {
    struct Case {
        const char* what;
        // Decides what the shared edit means: for the same control it is Poisson's ratio when
        // isotropic and an angle when orthotropic.
        int elastic_type;
        int edit;
        const char* typed;
        const char* message;  // null: accepted
    };
    // The limits differ in kind. Poisson's ratio runs from 0 up to but not including 0.5, so 0.49
    // passes and 0.5 does not. The angle includes both ends, so 90 and -90 pass while 90.5 does
    // not. An infinite or overflowing entry gets the same message as one out of range.
    const Case cases[] = {
        {"negative cohesion", M::kIsotropic, D::IDC_S3, "-3",
         "Negative values are not accepted for this property."},
        {"negative E1", M::kOrthotropic, D::IDC_E1, "-1", "Negative values are not accepted for this property."},
        {"Poisson 0.5", M::kIsotropic, D::IDC_P, "0.5",
         "The entry for this property must be equal or greater than 0\nand less than 0.5 "},
        {"Poisson inf", M::kIsotropic, D::IDC_P, "inf",
         "The entry for this property must be equal or greater than 0\nand less than 0.5 "},
        {"Poisson 0.49", M::kIsotropic, D::IDC_P, "0.49", nullptr},
        {"angle 90", M::kOrthotropic, D::IDC_P, "90", nullptr},
        {"angle -90", M::kOrthotropic, D::IDC_P, "-90", nullptr},
        {"angle 90.5", M::kOrthotropic, D::IDC_P, "90.5",
         "Angle entry for this property must be equal or greater than -90\nand less than or equal to 90 degrees."},
        {"angle 1e999", M::kOrthotropic, D::IDC_P, "1e999",
         "Angle entry for this property must be equal or greater than -90\nand less than or equal to 90 degrees."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set on the project's record, which the next run copies into its dialog.
        material(0).elastic_type = c.elastic_type;
        boxes.clear();
        std::string left;
        run(0, [&](DialogDriver& d, D&) {
            type_and_leave(d, c.edit, c.typed);
            left = text(d, c.edit);
            d.click(plat::IDCANCEL);
        });
        if (c.message) {
            // Exactly one box: emptying the edit must not set off the check a second time.
            ASSERT_EQ(boxes.boxes().size(), 1u);
            EXPECT_EQ(boxes.boxes()[0].text, c.message);
            EXPECT_EQ(left, "");
        } else {
            EXPECT_TRUE(boxes.boxes().empty());
            EXPECT_EQ(left, c.typed);
        }
    }
}

// A value that does not pass keeps the tab and stores nothing.
TEST_F(MaterialDialogTest, BadValuesKeepTheTabAndTheRecord) {
    struct Case {
        const char* what;
        int loading;  // list position
        int edit;
        const char* typed;
        bool refused;
        const char* named;  // a text the message holds
    };
    // The first three cases show that the unit weight is checked when the loading uses it: 0 is
    // refused under body force but passes when the edit is disabled under field stress only. The
    // others cover a value out of range, text that is no number, an empty edit, a number too large
    // for a double and a decimal comma.
    const Case cases[] = {
        {"unit weight 0 under body force", 2, D::IDC_UNIT_WEIGHT, "0", true, "Unit Weight"},
        {"unit weight -1 under body force", 2, D::IDC_UNIT_WEIGHT, "-1", true, "Unit Weight"},
        {"unit weight 0 under field stress only: disabled", 0, D::IDC_UNIT_WEIGHT, "0", false, ""},
        {"E 0", 0, D::IDC_E, "0", true, ""},
        {"Phi b 91", 0, D::IDC_PHI_B, "91", true, ""},
        {"cohesion abc", 0, D::IDC_S3, "abc", true, ""},
        {"cohesion empty", 0, D::IDC_S3, "", true, ""},
        {"cohesion 1e999", 0, D::IDC_S3, "1e999", true, ""},
        {"cohesion 1,5", 0, D::IDC_S3, "1,5", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        int tab_after = -1;
        const Outcome out = run(0, [&](DialogDriver& d, D& dialog) {
            // Comes before the typing, because the loading decides whether the unit weight is
            // enabled and checked.
            d.select(D::IDC_LOADING, c.loading);
            // The disabled unsaturated edits still take part in the exchange.
            if (c.edit == D::IDC_PHI_B || c.edit == D::IDC_UNIT_WEIGHT) dialog.SetDlgItemText(c.edit, c.typed);
            else d.type(c.edit, c.typed);
            // The tab change has to store the first material, so a bad value holds the dialog on
            // tab 0. OK then meets the same check, and a refused case needs Cancel to end.
            d.click_tab(D::IDC_TABS, 1);
            tab_after = d.item(D::IDC_TABS)->GetCurSel();
            d.click(plat::IDOK);
            if (c.refused) d.click(plat::IDCANCEL);
        });
        if (c.refused) {
            EXPECT_EQ(tab_after, 0);
            EXPECT_EQ(out.result, plat::IDCANCEL);
            // The tab click and OK can each bring a box, so the count may be above one and the
            // first is examined.
            ASSERT_GE(boxes.boxes().size(), 1u);
            EXPECT_NE(boxes.boxes()[0].text.find(c.named), std::string::npos) << boxes.boxes()[0].text;
            // The dialog's own copy is compared with the project's record, so a partial store
            // before the refusal would show up here.
            EXPECT_EQ(out.materials[0], material(0)) << "nothing stored";
        } else {
            EXPECT_EQ(tab_after, 1);
            EXPECT_EQ(out.result, plat::IDOK);
            EXPECT_TRUE(boxes.boxes().empty());
        }
    }
}

// The edits hold text, so OK turns numbers into text and back. The values chosen have no short
// decimal form: 0.1 + 0.2 is not the double 0.3, and fewer digits would read back as another
// number. The shown 0.3333333333333333 reads back as exactly the double 1.0 / 3.0.
TEST_F(MaterialDialogTest, OkWithNothingChangedKeepsEveryValueExactly) {
    M& r = material(0);
    r.material_type = M::kPlastic;
    r.peak_cohesion = 1.0 / 3.0;
    r.youngs_modulus = 0.1 + 0.2;
    r.unit_weight = 2.0 / 3.0;
    r.residual_friction = 123456.78901234567;
    // Compares the whole record, so a change in a field that the script does not touch is caught
    // too.
    const M before = r;
    std::string shown;
    const Outcome out = run(0, [&](DialogDriver& d, D&) {
        shown = text(d, D::IDC_S3);
        d.click(plat::IDOK);
    });
    ASSERT_EQ(out.result, plat::IDOK);
    EXPECT_EQ(shown, "0.3333333333333333");
    EXPECT_EQ(out.materials[0], before);
}

// In an axisymmetric model the list offers two elastic types, and orthotropic is not among them.
// The list therefore shows no selection, and storing must keep the record's type instead of
// writing that -1.
TEST_F(MaterialDialogTest, AStoredTypeTheListLacksIsKeptInAnAxisymmetricModel) {
    settings.analysis().SetAnalysisType(CAnalysisSettings::kAxisymmetric);
    // Turned on so that the disabled unsaturated edits can be put down to the axisymmetric model
    // and not to missing groundwater.
    fe_groundwater = true;
    M& r = material(0);
    r.elastic_type = M::kOrthotropic;
    r.shear_modulus = 6;
    const M before = r;
    int items = 0, shown = 0;
    bool unsaturated = true;
    const Outcome out = run(0, [&](DialogDriver& d, D&) {
        items = d.item(D::IDC_ELASTIC_TYPE)->GetCount();
        shown = selection(d, D::IDC_ELASTIC_TYPE);
        // This click already stores the first material with nothing selected in the list, so the
        // final comparison covers that store.
        d.click_tab(D::IDC_TABS, 1);
        unsaturated = enabled(d, D::IDC_PHI_B);
        d.click(plat::IDOK);
    });
    EXPECT_EQ(items, 2);
    EXPECT_EQ(shown, -1);
    EXPECT_FALSE(unsaturated) << "never in an axisymmetric model";
    EXPECT_EQ(out.materials[0], before);
}

// With groundwater on, changing the criterion alone closes the group again, in the live dialog and
// without storing.
TEST_F(MaterialDialogTest, TheUnsaturatedGroupNeedsFiniteElementGroundwaterAndMohrCoulomb) {
    fe_groundwater = true;
    bool mohr = false, hoek = true;
    run(0, [&](DialogDriver& d, D&) {
        mohr = enabled(d, D::IDC_PHI_B) && enabled(d, D::IDC_AIR_ENTRY);
        d.select(D::IDC_CRITERION, M::kHoekBrown);
        hoek = enabled(d, D::IDC_PHI_B);
        d.click(plat::IDCANCEL);
    });
    EXPECT_TRUE(mohr);
    EXPECT_FALSE(hoek);
}

TEST_F(MaterialDialogTest, TabsFollowTheFilterTheNameAndTheRememberedMaterial) {
    // With the filter on, tab 0 is material 3 and tab 1 is material 6.
    used[3] = used[6] = 1;
    std::vector<std::string> filtered;
    const Outcome out = run(0, [&](DialogDriver& d, D&) {
        // The dialog opened on material 0, which is unused and loses its tab, so it must move to
        // material 3.
        d.click(D::IDC_USED_ONLY);
        plat::DlgItem* strip = d.item(D::IDC_TABS);
        for (int i = 0; i < strip->GetItemCount(); ++i) filtered.push_back(strip->GetItemText(i, 0));
        EXPECT_EQ(text(d, D::IDC_NAME), material(3).name) << "the first used material";
        // The tab is renamed while typing. The next tab click stores the name into material 3, not
        // into the material at index 0.
        d.type(D::IDC_NAME, "Clay");
        EXPECT_EQ(strip->GetItemText(0, 0), "Clay");
        d.click_tab(D::IDC_TABS, 1);
        // Taking the filter off brings back the 40 tabs. The current material goes from tab 1 to
        // tab 6 and stays selected.
        d.click(D::IDC_USED_ONLY);
        EXPECT_EQ(strip->GetItemCount(), 40);
        EXPECT_EQ(strip->GetCurSel(), 6) << "the current material stays";
        d.click(plat::IDOK);
    });
    EXPECT_EQ(filtered, (std::vector<std::string>{material(3).name, material(6).name}));
    ASSERT_EQ(out.result, plat::IDOK);
    EXPECT_EQ(out.materials[3].name, "Clay");
    // The index returned belongs to the table: it would be the same had the dialog closed with the
    // filter on.
    EXPECT_EQ(out.current, 6);

    const Outcome cancelled = run(2, [&](DialogDriver& d, D&) {
        d.type(D::IDC_NAME, "Sand");
        d.click_tab(D::IDC_TABS, 4);
        d.click(plat::IDCANCEL);
    });
    EXPECT_EQ(cancelled.result, plat::IDCANCEL);
    EXPECT_EQ(settings.model_data().materials[2].name, material(2).name);
}

// The question comes at OK and depends on the criterion held then, not on those tried before.
// Answering Cancel keeps the dialog open for further changes.
TEST_F(MaterialDialogTest, StrengthReductionWithCamClayAsksBeforeClosing) {
    const std::string question =
        "\"Determine Strength Reduction Factor\" is not available when\nCam Clay or Modified Cam Clay "
        "materials exist in your model.\n\n\"Determine Strength Reduction Factor\" will be turned OFF";
    struct Case {
        const char* name;
        bool strength_reduction;
        std::vector<int> criteria;  // chosen in turn on the first tab
        int answer;  // the box's, when it asks
        bool asked;
        int result;
        // A value of -1 leaves the stored criterion unchecked, for the case that ends in Cancel.
        int stored;
    };
    const Case cases[] = {
        {"Cam-Clay, the box cancelled", true, {M::kCamClay}, plat::IDCANCEL, true, plat::IDCANCEL, -1},
        {"Cam-Clay, the box answered OK", true, {M::kCamClay}, plat::IDOK, true, plat::IDOK, M::kCamClay},
        {"modified Cam-Clay", true, {M::kModifiedCamClay}, plat::IDOK, true, plat::IDOK, M::kModifiedCamClay},
        {"Cam-Clay switched off again", true, {M::kCamClay, M::kMohrCoulomb}, plat::IDOK, false, plat::IDOK,
         M::kMohrCoulomb},
        {"Cam-Clay without strength reduction", false, {M::kCamClay}, plat::IDOK, false, plat::IDOK, M::kCamClay},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        strength_reduction = c.strength_reduction;
        boxes.clear();
        // An answer is queued just for the cases that ask, so none is left over for the next case.
        if (c.asked) boxes.answer_next(c.answer);
        bool still_open = false;
        const Outcome out = run(0, [&](DialogDriver& d, D&) {
            // With two criteria the second is the one that counts: going back to Mohr-Coulomb must
            // close the dialog without a question.
            for (const int criterion : c.criteria) d.select(D::IDC_CRITERION, criterion);
            d.click(plat::IDOK);
            still_open = !d.host().ended();
            // If the box was cancelled the dialog is still running, and DoModal would not return
            // without this.
            if (still_open) d.click(plat::IDCANCEL);
        });
        ASSERT_EQ(boxes.boxes().size(), c.asked ? 1u : 0u);
        if (c.asked) EXPECT_EQ(boxes.boxes()[0].text, question);
        EXPECT_EQ(still_open, c.result == plat::IDCANCEL);
        EXPECT_EQ(out.result, c.result);
        if (c.stored >= 0) EXPECT_EQ(out.materials.at(0).failure_criterion, c.stored);
    }
}

TEST_F(MaterialDialogTest, AChosenColourRepaintsTheTabAndIsStored) {
    // The swatch on the tab changes in both rounds, as it shows the choice before anything is
    // accepted. The stored colour is checked for OK alone.
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        plat::Image before, after;
        plat::Colour default_colour = 0;
        const Outcome out = run(
            3,
            [&](DialogDriver& d, D& dialog) {
                // The colour button is worked by the dialog's picker, whose default must be the
                // project's colour for material 3.
                EXPECT_EQ(d.item(D::IDC_COLOUR)->subclass(), &dialog.picker());
                default_colour = dialog.picker().GetDefaultColour();
                // Both pictures are taken inside the script, around the click that opens the
                // palette, so the change is seen before OK.
                before = d.paint(D::IDC_TABS);
                d.click(D::IDC_COLOUR);
                after = d.paint(D::IDC_TABS);
                d.click(ok ? plat::IDOK : plat::IDCANCEL);
            },
            [&](ScriptedDialogRunner& runner) {
                runner.expect(CColourPaletteDialog::IDD, [](DialogDriver& d) {
                    // Bright green: the fourth square of the fourth row.
                    const plat::Rect cell = dynamic_cast<CColourPaletteDialog&>(d.dialog()).cells().CellRect(3 * 8 + 3);
                    // The cell index is 3 * 8 + 3 = 27, counted from 0 with eight squares to a
                    // row. The click goes to the middle of the square, away from its borders.
                    d.click_at(CColourPaletteDialog::IDC_CELLS,
                               {(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2});
                });
            });
        const plat::Colour green = plat::rgb(0, 255, 0);
        EXPECT_EQ(default_colour, settings.model_data().material_colours[3]);
        // No tab shows pure green beforehand, so the green counted afterwards comes from the
        // choice.
        EXPECT_EQ(plat::fake::count_colour(before, green, before.bounds()), 0);
        EXPECT_GT(plat::fake::count_colour(after, green, after.bounds()), 20) << "the tab's swatch at once";
        if (ok) EXPECT_EQ(out.materials[3].colour, green);
        // The material next to the changed one keeps its colour.
        EXPECT_EQ(out.materials[2].colour, material(2).colour);
    }
}

// Copies material 2 to two others and runs twice, once for each answer about the hydraulic values.
// The strength is copied either way, the name never, and the porosity just after Yes.
TEST_F(MaterialDialogTest, CopyToSkipsTheSourceAndAsksAboutHydraulics) {
    material(2).porosity = 0.1;  // groundwater data of the source
    for (const int answer : {plat::IDNO, plat::IDYES}) {
        SCOPED_TRACE(answer);
        boxes.clear();
        // Queued before the run, since the box appears while the copy is under way.
        boxes.answer_next(answer);
        int rows = 0;
        const Outcome out = run(
            2,
            [&](DialogDriver& d, D&) {
                // Not stored yet when the copy starts; the targets must get 0.75, so the shown
                // values are stored first.
                d.type(D::IDC_S3, "0.75");
                d.click(D::IDC_COPY_TO);
                d.click(plat::IDOK);
            },
            [&](ScriptedDialogRunner& runner) {
                runner.expect(CCopyPropertiesDialog::IDD, [&](DialogDriver& d) {
                    EXPECT_EQ(d.dialog().GetWindowText(), "Copy Material Properties");
                    rows = d.item(CCopyPropertiesDialog::IDC_LIST)->GetItemCount();
                    // Materials 4 and 5: rows 2 and 3 without the source's.
                    d.click_row(CCopyPropertiesDialog::IDC_LIST, 2);
                    // The shift click extends the selection from row 2 to row 3. Leaving out the
                    // source at index 2 moves later materials up by one, so these rows are indices
                    // 3 and 4.
                    d.click_row(CCopyPropertiesDialog::IDC_LIST, 3, plat::MK_SHIFT);
                    d.click(plat::IDOK);
                });
            });
        // The 40 materials less the source.
        EXPECT_EQ(rows, 39);
        ASSERT_EQ(out.result, plat::IDOK);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, "Copy Hydraulic Properties too?");
        for (const int i : {3, 4}) {
            EXPECT_EQ(out.materials[std::size_t(i)].peak_cohesion, 0.75);
            EXPECT_EQ(out.materials[std::size_t(i)].name, material(i).name);
            EXPECT_EQ(out.materials[std::size_t(i)].porosity, answer == plat::IDYES ? 0.1 : material(i).porosity);
        }
        // Indices 1 and 5 lie just outside the source and its targets, so a selection off by one
        // row would change one of them.
        EXPECT_EQ(out.materials[1], material(1));
        EXPECT_EQ(out.materials[5], material(5));
    }
}

TEST_F(MaterialDialogTest, SubDialogsCancelledChangeNothing) {
    M& r = material(0);
    // The two flags open the buttons for the sub-dialogs. They are set on the record, so the
    // script can press the buttons straight away.
    r.stage_factors_on = 1;
    r.datum_on = 1;
    r.material_type = M::kPlastic;
    const Outcome out = run(
        0,
        [&](DialogDriver& d, D&) {
            EXPECT_TRUE(enabled(d, D::IDC_DEFINE_FACTORS));
            EXPECT_TRUE(enabled(d, D::IDC_DEFINE_DATUM));
            // Each click plays its sub-dialog to the end before the next line runs, so the scripts
            // are registered in the order of the clicks.
            d.click(D::IDC_DEFINE_FACTORS);
            d.click(D::IDC_DEFINE_DATUM);
            d.click(plat::IDOK);
        },
        [](ScriptedDialogRunner& runner) {
            runner.expect(CStagedMaterialDialog::IDD, [](DialogDriver& d) {
                d.click(CStagedMaterialDialog::IDC_ADD);
                d.click(plat::IDCANCEL);
            });
            runner.expect(CDatumDependentDialog::IDD, [](DialogDriver& d) {
                d.click(CDatumDependentDialog::IDC_COHESION_ON);
                d.type(CDatumDependentDialog::IDC_COHESION_CHANGE, "0.5");
                d.click(plat::IDCANCEL);
            });
        });
    ASSERT_EQ(out.result, plat::IDOK);
    // Both sub-dialogs were changed before their Cancel, and the main dialog was then accepted. An
    // edit that had reached the record directly would show here.
    EXPECT_EQ(out.materials[0], r);
}

// The same steps as in the cancelled case, but accepted, so the changes must reach the shown
// material and come back with the main dialog's OK.
TEST_F(MaterialDialogTest, StagedAndDatumDialogsWriteTheShownRecordOnOk) {
    M& r = material(0);
    r.stage_factors_on = 1;
    r.datum_on = 1;
    r.material_type = M::kPlastic;
    const Outcome out = run(
        0,
        [&](DialogDriver& d, D&) {
            d.click(D::IDC_DEFINE_FACTORS);
            d.click(D::IDC_DEFINE_DATUM);
            d.click(plat::IDOK);
        },
        [](ScriptedDialogRunner& runner) {
            runner.expect(CStagedMaterialDialog::IDD, [](DialogDriver& d) {
                d.click(CStagedMaterialDialog::IDC_ADD);
                d.click(plat::IDOK);
            });
            runner.expect(CDatumDependentDialog::IDD, [](DialogDriver& d) {
                d.click(CDatumDependentDialog::IDC_COHESION_ON);
                d.type(CDatumDependentDialog::IDC_COHESION_CHANGE, "0.5");
                d.click(plat::IDOK);
            });
        });
    ASSERT_EQ(out.result, plat::IDOK);
    // One click on Add, accepted, leaves the first two stage entries marked.
    EXPECT_EQ(out.materials[0].stage_factors[0].marked, 1);
    EXPECT_EQ(out.materials[0].stage_factors[1].marked, 1);
    // The datum dialog's switch and its value are stored together; the change of 0.5 was typed
    // after the cohesion had been turned on.
    EXPECT_EQ(out.materials[0].datum_cohesion.on, 1);
    EXPECT_EQ(out.materials[0].datum_cohesion.change, 0.5);
}

}  // namespace
