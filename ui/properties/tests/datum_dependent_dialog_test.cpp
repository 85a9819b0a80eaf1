#include "ui/properties/datum_dependent_dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "framework/core/units.h"
#include "platform/testing/message_box_recorder.h"
#include "platform/testing/scripted_dialog_runner.h"

using plat::fake::DialogDriver;
using plat::fake::MessageBoxRecorder;
using plat::fake::ScriptedDialogRunner;

namespace {

using DD = CDatumDependentDialog;
using M = CMaterialProperties;

class DatumDialogTest : public ::testing::Test {
protected:
    DatumDialogTest() : units(kUnitsMetricMPa), record(&units) {
        record.material_type = M::kPlastic;
        record.peak_cohesion = 0.5;
        record.residual_cohesion = 0.2;
        record.peak_friction = 35;
        record.residual_friction = 30;
    }

    int run(const std::function<void(DialogDriver&, DD&)>& script) {
        ScriptedDialogRunner runner;
        DD dialog(units);
        dialog.m_material = record;
        runner.expect(DD::IDD, [&](DialogDriver& d) { script(d, dialog); });
        const int result = dialog.DoModal();
        after = dialog.m_material;
        return result;
    }

    GKT_Units units;
    M record;
    M after;
    MessageBoxRecorder boxes;
};

TEST_F(DatumDialogTest, AnElasticMaterialOffersOnlyTheModulusWithItsNote) {
    record.material_type = M::kElastic;
    std::string note, datum_label, change_label, tip;
    bool cohesion = true, friction = true, modulus = false;
    run([&](DialogDriver& d, DD&) {
        note = d.item(DD::IDC_NOTE)->GetWindowText();
        cohesion = d.item(DD::IDC_COHESION_ON)->IsWindowEnabled();
        friction = d.item(DD::IDC_FRICTION_ON)->IsWindowEnabled();
        modulus = d.item(DD::IDC_MODULUS_ON)->IsWindowEnabled();
        datum_label = d.item(DD::IDC_MODULUS_DATUM_LABEL)->GetWindowText();
        change_label = d.item(DD::IDC_MODULUS_CHANGE_LABEL)->GetWindowText();
        d.move_to(d.centre_of(DD::IDC_MODULUS_AT_DATUM));
        tip = d.tip();
        d.click(plat::IDCANCEL);
    });
    EXPECT_EQ(note,
              "Cohesion and Friction Angle only available for:\nPlastic material type, and\nMohr Coulomb failure "
              "criterion");
    EXPECT_FALSE(cohesion);
    EXPECT_FALSE(friction);
    EXPECT_TRUE(modulus);
    EXPECT_EQ(datum_label, "Datum (" + units.length_label(kUnitWord) + "):");
    EXPECT_EQ(change_label, "Change (" + units.joint_stiffness_label(kUnitWord) + "):");
    EXPECT_EQ(tip, "Value is taken from the previous\nMaterial Properties Dialog");
}

TEST_F(DatumDialogTest, CutoffsMustLieOnTheSideTheChangeGoes) {
    struct Case {
        const char* what;
        int on, cutoff_on, change, cutoff;
        const char* change_text;
        const char* cutoff_text;
        const char* message;  // null: accepted
    };
    const char* increasing =
        " is increasing with depth (because change value is positive)\ncutoff must be greater than the value at the "
        "datum";
    const char* decreasing =
        " is decreasing with depth (because change value is negative)\ncutoff must be less than the value at the "
        "datum";
    const Case cases[] = {
        {"modulus below", DD::IDC_MODULUS_ON, DD::IDC_MODULUS_CUTOFF_ON, DD::IDC_MODULUS_CHANGE, DD::IDC_MODULUS_CUTOFF,
         "1", "1", "Young's Modulus"},
        {"peak cohesion below", DD::IDC_COHESION_ON, DD::IDC_COHESION_CUTOFF_ON, DD::IDC_COHESION_CHANGE,
         DD::IDC_COHESION_CUTOFF, "0.1", "0.4", "Cohesion (peak)"},
        {"peak cohesion equal", DD::IDC_COHESION_ON, DD::IDC_COHESION_CUTOFF_ON, DD::IDC_COHESION_CHANGE,
         DD::IDC_COHESION_CUTOFF, "0.1", "0.5", nullptr},
        {"residual cohesion above a fall", DD::IDC_COHESION_ON, DD::IDC_RES_COHESION_CUTOFF_ON,
         DD::IDC_RES_COHESION_CHANGE, DD::IDC_RES_COHESION_CUTOFF, "-0.1", "0.3", "Cohesion (residual)"},
        {"peak friction above a fall", DD::IDC_FRICTION_ON, DD::IDC_FRICTION_CUTOFF_ON, DD::IDC_FRICTION_CHANGE,
         DD::IDC_FRICTION_CUTOFF, "-1", "36", "Friction Angle (peak)"},
        {"residual friction above a fall", DD::IDC_FRICTION_ON, DD::IDC_RES_FRICTION_CUTOFF_ON,
         DD::IDC_RES_FRICTION_CHANGE, DD::IDC_RES_FRICTION_CUTOFF, "-1", "31", "Friction Angle (residual)"},
        {"residual friction below a fall", DD::IDC_FRICTION_ON, DD::IDC_RES_FRICTION_CUTOFF_ON,
         DD::IDC_RES_FRICTION_CHANGE, DD::IDC_RES_FRICTION_CUTOFF, "-1", "20", nullptr},
        {"wrong side but cutoff off", DD::IDC_COHESION_ON, 0, DD::IDC_COHESION_CHANGE, DD::IDC_COHESION_CUTOFF, "1",
         "0", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        int focus = 0;
        std::string selected_text;
        const int result = run([&](DialogDriver& d, DD& dialog) {
            d.click(c.on);
            if (c.cutoff_on) d.click(c.cutoff_on);
            d.type(c.change, c.change_text);
            dialog.SetDlgItemText(c.cutoff, c.cutoff_text);
            d.click(plat::IDOK);
            if (plat::DlgItem* f = dialog.GetFocus()) focus = f->GetDlgCtrlID();
            if (!d.host().ended()) d.click(plat::IDCANCEL);
        });
        if (!c.message) {
            EXPECT_EQ(result, plat::IDOK);
            EXPECT_TRUE(boxes.boxes().empty());
            continue;
        }
        EXPECT_EQ(result, plat::IDCANCEL);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        const std::string name = c.message;
        const bool falls = std::string(c.change_text)[0] == '-';
        EXPECT_EQ(boxes.boxes()[0].text, name + (falls ? decreasing : increasing));
        EXPECT_EQ(focus, c.cutoff) << "the failing edit is selected";
        EXPECT_EQ(after, record) << "nothing written";
    }
}

TEST_F(DatumDialogTest, AnUncheckedPropertyDisablesItsGroupButKeepsItsValues) {
    record.datum_modulus.on = 1;
    record.datum_modulus.cutoff_on = 1;
    record.datum_modulus.cutoff = 1e9;
    record.datum_modulus.change = 2.5;
    bool change = true, cutoff = true, cutoff_box = true;
    const int result = run([&](DialogDriver& d, DD&) {
        EXPECT_TRUE(d.item(DD::IDC_MODULUS_CUTOFF)->IsWindowEnabled());
        d.click(DD::IDC_MODULUS_ON);
        change = d.item(DD::IDC_MODULUS_CHANGE)->IsWindowEnabled();
        cutoff = d.item(DD::IDC_MODULUS_CUTOFF)->IsWindowEnabled();
        cutoff_box = d.item(DD::IDC_MODULUS_CUTOFF_ON)->IsWindowEnabled();
        d.click(plat::IDOK);
    });
    ASSERT_EQ(result, plat::IDOK);
    EXPECT_FALSE(change);
    EXPECT_FALSE(cutoff);
    EXPECT_FALSE(cutoff_box);
    EXPECT_EQ(after.datum_modulus.on, 0);
    EXPECT_EQ(after.datum_modulus.cutoff, 1e9);
    EXPECT_EQ(after.datum_modulus.change, 2.5);
    EXPECT_EQ(after.datum_modulus.cutoff_on, 1);
}

TEST_F(DatumDialogTest, TextThatIsNoNumberKeepsTheDialogOpen) {
    bool open = false;
    const int result = run([&](DialogDriver& d, DD&) {
        d.click(DD::IDC_COHESION_ON);
        d.type(DD::IDC_COHESION_DATUM, "abc");
        d.click(plat::IDOK);
        open = !d.host().ended();
        d.click(plat::IDCANCEL);
    });
    EXPECT_TRUE(open);
    EXPECT_EQ(result, plat::IDCANCEL);
    EXPECT_EQ(boxes.boxes().size(), 1u);
}

}  // namespace
