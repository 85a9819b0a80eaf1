/*
 * Drives the liner properties dialog through scripts and checks its controls, its stored records
 * and its message boxes. run() copies the fixture's liners, colours and used flags into a dialog,
 * plays the script inside DoModal and copies the records back after OK, so a second run in the
 * same test starts from the first one's result. Expectations inside a script look at live
 * controls, while those after it read the liners and last_index. Nested scripts play the copy and
 * staged-factor dialogs that a click in the outer script opens.
 */
#include "ui/properties/liner_properties_dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/units.h"
#include "model/objects/settings/project_settings.h"
#include "platform/testing/message_box_recorder.h"
#include "platform/testing/scripted_dialog_runner.h"
#include "ui/properties/copy_properties_dialog.h"
#include "ui/properties/staged_liner_dialog.h"

using plat::fake::DialogDriver;
using plat::fake::MessageBoxRecorder;
using plat::fake::ScriptedDialogRunner;
using D = CLinerPropertiesDialog;
using L = CLinerProperties;

namespace {

class LinerPropertiesTest : public ::testing::Test {
protected:
    // The three liners are named "Liner 1" to "Liner 3" and coloured 0x101010, 0x202020 and
    // 0x303030. The tests rely on these names, and the copy test on the third colour. The colours
    // are also kept apart as the dialog's defaults.
    LinerPropertiesTest() : units(kUnitsMetricMPa) {
        for (int i = 0; i < 3; ++i) {
            L liner;
            liner.ApplyUnitDefaults(units);
            liner.SetName("Liner " + std::to_string(i + 1));
            liner.colour = plat::Colour(0x101010 * (i + 1));
            liners.push_back(liner);
            colours.push_back(liner.colour);
        }
        settings.analysis().SetNumStages(3);
    }
    // Fetch the liner anew after a run: OK assigns the whole vector, and a reference taken before
    // that need not stay valid.
    L& liner(int i) { return liners[std::size_t(i)]; }

    // Runs the dialog on the liners; after OK they are the dialog's.
    bool run(const std::function<void(DialogDriver&)>& script, int index = 0,
             const std::function<void(ScriptedDialogRunner&)>& nested = {}, bool with_settings = true) {
        // The runner is created before the dialog opens and lives until run() returns, so its
        // scripts are in place for the whole of DoModal.
        ScriptedDialogRunner runner;
        D dialog(units, index);
        // Without this call the dialog has no project settings, the state in which the factors
        // button must stay disabled.
        if (with_settings) dialog.SetSettings(&settings);
        dialog.m_liners = liners;
        dialog.m_default_colours = colours;
        dialog.m_used = used;
        // The outer script is registered first and the nested ones after it, in the order in which
        // the dialogs open.
        runner.expect(D::IDD, script);
        if (nested) nested(runner);
        const bool ok = dialog.DoModal() == plat::IDOK;
        if (ok) liners = dialog.m_liners;
        // Read after OK and Cancel alike. It is an index into the liner table, not a tab position:
        // with the first liner filtered out, tab 0 gives 1.
        last_index = dialog.GetCurrentIndex();
        return ok;
    }
    static std::string text(DialogDriver& d, int id) { return d.item(id)->GetWindowText(); }
    static bool enabled(DialogDriver& d, int id) { return d.item(id)->IsWindowEnabled(); }
    static bool visible(DialogDriver& d, int id) { return d.item(id)->IsWindowVisible(); }
    static std::vector<std::string> tab_names(DialogDriver& d) {
        std::vector<std::string> names;
        plat::DlgItem* tabs = d.item(D::IDC_TABS);
        for (int i = 0; i < tabs->GetItemCount(); ++i) names.push_back(tabs->GetItemText(i, 0));
        return names;
    }

    GKT_Units units;
    CProjectSettings settings;
    std::vector<L> liners;
    std::vector<plat::Colour> colours;
    // One flag per liner, in table order. Left empty it means that no liner is used, and the "used
    // only" box is then disabled.
    std::vector<std::uint8_t> used;
    int last_index = -1;
    MessageBoxRecorder boxes;
};

// The second liner is a geosynthetic that holds beam-only settings: Bernoulli, unit weight and
// sliding gap. Showing it and pressing OK must bring the formulation and the weight flag to what a
// geosynthetic shows.
TEST_F(LinerPropertiesTest, UnitsTypesAndTheGroupsShown) {
    liner(1).liner_type = L::kGeosynthetic;
    liner(1).formulation = L::kBernoulli;
    liner(1).include_unit_weight = 1;
    liner(1).sliding_gap = 1;
    struct Seen {
        bool beam_rows, geo_rows, geometry, weight, gap, formulation_enabled, used_only;
        std::string formulation;
    };
    // Most flags join two controls, so true means that both are visible, while false needs just
    // one of them hidden.
    const auto look = [](DialogDriver& d) {
        return Seen{visible(d, D::IDC_YOUNGS) && visible(d, D::IDC_COMP_PEAK),
                    visible(d, D::IDC_GEO_MODULUS) && visible(d, D::IDC_GEO_PEAK),
                    visible(d, D::IDC_THICKNESS) && visible(d, D::IDC_GEOMETRY),
                    visible(d, D::IDC_INCLUDE_WEIGHT),
                    visible(d, D::IDC_SLIDING_GAP),
                    enabled(d, D::IDC_FORMULATION),
                    enabled(d, D::IDC_USED_ONLY),
                    text(d, D::IDC_FORMULATION)};
    };
    Seen beam{}, geo{};
    std::vector<std::string> labels;
    // These start as the opposite of what is expected, so a script that did not run would fail the
    // checks below.
    bool designer = true, weight_checked = true, group_frames = true;
    ASSERT_TRUE(run(
        [&](DialogDriver& d) {
            beam = look(d);
            // Read while the first liner, a beam, is on show. The labels carry the units of the
            // metric MPa system.
            for (const int id : {D::IDC_YOUNGS_LABEL, D::IDC_GEO_MODULUS_LABEL, D::IDC_BY_THICKNESS, D::IDC_BY_AREA,
                                 D::IDC_INERTIA_LABEL, D::IDC_WEIGHT_LABEL, D::IDC_COMP_PEAK_LABEL})
                labels.push_back(text(d, id));
            designer = visible(d, D::IDC_DESIGNER);
            group_frames = visible(d, D::IDC_BEAM_ELASTIC) || visible(d, D::IDC_BEAM_STRENGTH);
            // From here the controls show the second liner, so the geosynthetic's state must be
            // read after this click.
            d.click_tab(D::IDC_TABS, 1);
            geo = look(d);
            weight_checked = d.dialog().IsDlgButtonChecked(D::IDC_INCLUDE_WEIGHT) == plat::BST_CHECKED;
            d.click(plat::IDOK);
        },
        0));
    // The tensile modulus is a stress times a thickness, so its unit is MPa times m, which is
    // MN/m.
    EXPECT_EQ(labels, (std::vector<std::string>{"Young's Modulus (MPa):", "Tensile Modulus (MN/m):", "Thickness (m):",
                                                 "Area (m2):", "Moment of Inertia (m4):", "Unit Weight: (MN/m3):",
                                                 "Compressive Strength (peak) (MPa):"}));
    EXPECT_TRUE(beam.beam_rows);
    EXPECT_FALSE(beam.geo_rows);
    EXPECT_TRUE(beam.geometry && beam.weight && beam.gap && beam.formulation_enabled);
    EXPECT_EQ(beam.formulation, "Timoshenko");
    EXPECT_FALSE(beam.used_only) << "no liner is used";
    EXPECT_FALSE(geo.beam_rows);
    EXPECT_TRUE(geo.geo_rows);
    EXPECT_FALSE(geo.geometry || geo.weight || geo.gap || geo.formulation_enabled);
    EXPECT_EQ(geo.formulation, "Timoshenko") << "a geosynthetic shows Timoshenko";
    EXPECT_FALSE(weight_checked);
    EXPECT_FALSE(designer);
    EXPECT_FALSE(group_frames) << "the anchors show, not the groups' own frames";
    // The record went in with Bernoulli. OK was pressed on the second tab, so its shown values
    // were written back.
    EXPECT_EQ(liner(1).formulation, L::kTimoshenko) << "stored as shown";
    EXPECT_EQ(liner(1).include_unit_weight, 0);
    EXPECT_EQ(last_index, 1);
}

// Both ways of leaving a tab, OK and a click on another tab, must refuse a bad value and stay on
// the first liner.
TEST_F(LinerPropertiesTest, BadValuesKeepTheTabAndTheRecords) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, const char*>> typed;  // null: a click
        std::string message;                             // contained in the first box
    };
    // Several values sit right at a limit: 0.5 is the first Poisson ratio refused, 101 is one
    // above the largest strain, and a residual of 11 is one above its peak of 10. The value 1e999
    // is well-formed but too large for a double, and 5.5 lies in the range but is not whole.
    // Clicks come first where a field belongs to a mode, such as the area after "by area".
    const Case cases[] = {
        {"thickness 0", {{D::IDC_THICKNESS, "0"}}, "Thickness"},
        {"area -1", {{D::IDC_BY_AREA, nullptr}, {D::IDC_AREA, "-1"}}, "Area"},
        {"Poisson 0.5", {{D::IDC_POISSON, "0.5"}}, "Poisson Ratio"},
        {"modulus empty", {{D::IDC_YOUNGS, ""}}, "Young's Modulus"},
        {"modulus inf", {{D::IDC_YOUNGS, "inf"}}, "Young's Modulus"},
        {"modulus 1e999", {{D::IDC_YOUNGS, "1e999"}}, "Young's Modulus"},
        {"modulus nan", {{D::IDC_YOUNGS, "nan"}}, "Young's Modulus"},
        {"strain 101", {{D::IDC_SLIDING_GAP, nullptr}, {D::IDC_STRAIN, "101"}}, "between 0 and 100"},
        {"strain 5.5", {{D::IDC_SLIDING_GAP, nullptr}, {D::IDC_STRAIN, "5.5"}}, "\"Strain at Locking\" needs a whole number."},
        {"inertia x", {{D::IDC_BY_AREA, nullptr}, {D::IDC_INERTIA, "x"}}, "number"},
        {"compressive residual over peak",
         {{D::IDC_PLASTIC, nullptr}, {D::IDC_COMP_PEAK, "10"}, {D::IDC_COMP_RES, "11"}},
         "Residual compressive strength cannot be greater than Peak strength"},
        {"tensile residual over peak",
         {{D::IDC_PLASTIC, nullptr}, {D::IDC_TENS_PEAK, "1"}, {D::IDC_TENS_RES, "2"}},
         "Residual tensile strength cannot be greater than Peak strength"},
        {"strength -1", {{D::IDC_PLASTIC, nullptr}, {D::IDC_COMP_PEAK, "-1"}}, "Compressive strength"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorder outlives the runs, so without this the first box of an earlier case would
        // be taken for this one's.
        boxes.clear();
        const std::vector<L> before = liners;
        int tab = -1;
        bool open = false;
        const bool ok = run([&](DialogDriver& d) {
            // The steps run in the order listed, so a click that switches the mode takes effect
            // before the value is typed.
            for (const auto& [id, value] : c.typed) {
                if (value) d.type(id, value);
                else d.click(id);
            }
            d.click(plat::IDOK);
            // OK must have been refused at this point. The tab click then tries the second way
            // out, and Cancel finally ends the dialog whatever the fields hold.
            open = !d.host().ended();
            d.click_tab(D::IDC_TABS, 2);
            tab = d.item(D::IDC_TABS)->GetCurSel();
            d.click(plat::IDCANCEL);
        });
        EXPECT_FALSE(ok);
        EXPECT_TRUE(open);
        EXPECT_EQ(tab, 0);
        // Stops the test here if no box came, since the next line reads the first one. More than
        // one may be there, because both OK and the tab click can complain.
        ASSERT_FALSE(boxes.boxes().empty());
        EXPECT_NE(boxes.boxes()[0].text.find(c.message), std::string::npos) << boxes.boxes()[0].text;
        EXPECT_EQ(liners, before);
    }
}

// Two runs on the same liner. The second begins with the unit weight off and the modulus at 25000,
// as the first one's OK left them.
TEST_F(LinerPropertiesTest, StoringFollowsMaterialSectionAndWeight) {
    liner(0).unit_weight = 0.024;
    liner(0).include_unit_weight = 1;
    liner(0).peak_compressive = 35;
    // Elastic: the strengths stay, a residual above its peak is not checked;
    // without unit weight its value stays.
    ASSERT_TRUE(run([&](DialogDriver& d) {
        // Going to plastic and back leaves the liner elastic, so a residual of 99 against a peak
        // of 35 raises no box and is not stored.
        d.click(D::IDC_PLASTIC);
        d.click(D::IDC_ELASTIC);
        d.type(D::IDC_COMP_RES, "99");
        // The flag was set on the record, so this click turns it off and disables the value's
        // edit.
        d.click(D::IDC_INCLUDE_WEIGHT);
        EXPECT_FALSE(enabled(d, D::IDC_WEIGHT));
        d.type(D::IDC_YOUNGS, "25000");
        d.click(plat::IDOK);
    }));
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(liner(0).youngs_modulus, 25000.0);
    // Still the value held before the run, not the 99 that was typed.
    EXPECT_EQ(liner(0).residual_compressive, 5.0);
    EXPECT_EQ(liner(0).include_unit_weight, 0);
    EXPECT_EQ(liner(0).unit_weight, 0.024);
    // Plastic: residual equal to peak and a strength of 0 pass; by area.
    std::string weight_shown;
    ASSERT_TRUE(run([&](DialogDriver& d) {
        // Turns the weight on again. The edit must show 0.024, which proves that switching it off
        // had not cleared the stored number.
        d.click(D::IDC_INCLUDE_WEIGHT);
        weight_shown = text(d, D::IDC_WEIGHT);
        d.click(D::IDC_PLASTIC);
        // Peak and residual are both 20 here: the check refuses a residual above the peak, not one
        // equal to it.
        d.type(D::IDC_COMP_PEAK, "20");
        d.type(D::IDC_COMP_RES, "20");
        d.type(D::IDC_TENS_PEAK, "0");
        d.type(D::IDC_TENS_RES, "0");
        // Switching to "by area" disables the thickness, and the area and inertia typed next are
        // what gets stored.
        d.click(D::IDC_BY_AREA);
        EXPECT_FALSE(enabled(d, D::IDC_THICKNESS));
        d.type(D::IDC_AREA, "0.25");
        d.type(D::IDC_INERTIA, "1.5e-4");
        d.click(D::IDC_SLIDING_GAP);
        // The upper end of the range is accepted; 101 is refused in the test of bad values.
        d.type(D::IDC_STRAIN, "100");
        d.click(plat::IDOK);
    }));
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(weight_shown, "0.024");
    EXPECT_EQ(liner(0).material_type, L::kPlastic);
    EXPECT_EQ(liner(0).peak_compressive, 20.0);
    EXPECT_EQ(liner(0).residual_compressive, 20.0);
    EXPECT_EQ(liner(0).peak_tensile, 0.0);
    EXPECT_EQ(liner(0).by_thickness, 0);
    EXPECT_EQ(liner(0).area, 0.25);
    EXPECT_EQ(liner(0).moment_of_inertia, 1.5e-4);
    EXPECT_EQ(liner(0).sliding_gap, 1);
    EXPECT_EQ(liner(0).sliding_gap_strain, 100);
    EXPECT_EQ(liner(0).include_unit_weight, 1);
}

// A plain OK is enough to turn a stored plastic liner elastic, because the dialog stores the type
// it shows. The strengths are left alone, so the peak of 40 is still there.
TEST_F(LinerPropertiesTest, AnAxisymmetricModelKeepsLinersElastic) {
    settings.analysis().SetAnalysisType(CAnalysisSettings::kAxisymmetric);
    liner(0).material_type = L::kPlastic;
    liner(0).peak_compressive = 40;
    bool plastic_enabled = true, strength_enabled = true;
    ASSERT_TRUE(run([&](DialogDriver& d) {
        plastic_enabled = enabled(d, D::IDC_PLASTIC);
        strength_enabled = enabled(d, D::IDC_COMP_PEAK);
        d.click(plat::IDOK);
    }));
    EXPECT_FALSE(plastic_enabled);
    EXPECT_FALSE(strength_enabled);
    EXPECT_EQ(liner(0).material_type, L::kElastic);
    EXPECT_EQ(liner(0).peak_compressive, 40.0) << "the strengths stay";
}

TEST_F(LinerPropertiesTest, TheFilterAndRenamesFollowTheTabsLiner) {
    // The first liner is unused, so with the filter on tab 0 is liner(1) and tab 1 is liner(2).
    // The checks at the end use table indices.
    used = {0, 1, 1};
    std::vector<std::string> filtered;
    ASSERT_TRUE(run([&](DialogDriver& d) {
        EXPECT_TRUE(enabled(d, D::IDC_USED_ONLY));
        d.click(D::IDC_USED_ONLY);
        filtered = tab_names(d);
        // The tab's text follows the typing at once, before a tab change or OK stores the record.
        d.type(D::IDC_NAME, "Shotcrete");
        EXPECT_EQ(tab_names(d), (std::vector<std::string>{"Shotcrete", "Liner 3"}));
        // Tab 1 is the third liner, so 123 must land in liner(2). Coming back to tab 0 shows the
        // new name again, read from the record.
        d.click_tab(D::IDC_TABS, 1);
        d.type(D::IDC_YOUNGS, "123");
        d.click_tab(D::IDC_TABS, 0);
        EXPECT_EQ(text(d, D::IDC_NAME), "Shotcrete");
        d.click(plat::IDOK);
    }));
    EXPECT_EQ(filtered, (std::vector<std::string>{"Liner 2", "Liner 3"}));
    EXPECT_EQ(liner(0).GetName(), "Liner 1");
    EXPECT_EQ(liner(1).GetName(), "Shotcrete");
    EXPECT_EQ(liner(2).youngs_modulus, 123.0);
    // The dialog closed on tab 0, which is table index 1 under the filter.
    EXPECT_EQ(last_index, 1);
}

// Index 25 is past the end of the three liners, and the dialog falls back to index 0.
TEST_F(LinerPropertiesTest, AnIndexOutsideTheTableOpensTheFirst) {
    std::string name;
    ASSERT_TRUE(run(
        [&](DialogDriver& d) {
            name = text(d, D::IDC_NAME);
            d.click(plat::IDOK);
        },
        25));
    EXPECT_EQ(name, "Liner 1");
    EXPECT_EQ(last_index, 0);
}

TEST_F(LinerPropertiesTest, CopyToCopiesEverythingButNameAndColour) {
    // A late stage entry and the reserved field have no part in the script, so finding them in the
    // copy shows that whole records are copied, not just the values on the controls.
    liner(0).stage_factors[304].marked = 1;
    liner(0).stage_factors[7].factors[CLinerStageFactors::kThickness] = 0.5;
    liner(0).reserved = 7;
    liner(0).staged = 1;
    ASSERT_TRUE(run(
        [&](DialogDriver& d) {
            // Typed but not yet stored when the copy starts. The target must still get 0.3, so the
            // shown values have to be stored before the copying.
            d.type(D::IDC_THICKNESS, "0.3");
            d.click(D::IDC_COPY_TO);
            d.click(plat::IDOK);
        },
        0, [](ScriptedDialogRunner& runner) {
            runner.expect(CCopyPropertiesDialog::IDD, [](DialogDriver& d) {
                EXPECT_EQ(d.dialog().GetWindowText(), "Copy Liner Properties");
                // The list lacks the source: row 1 is the third liner.
                d.click_row(CCopyPropertiesDialog::IDC_LIST, 1);
                d.click(plat::IDOK);
            });
        }));
    // The expected record is the source as it is after the run, with the target's own name and
    // colour put back; 0x303030 is three times 0x101010.
    L expected = liner(0);
    expected.SetName("Liner 3");
    expected.colour = plat::Colour(0x303030);
    EXPECT_EQ(liner(2), expected);
    EXPECT_EQ(liner(2).thickness, 0.3);
    // The second liner was not picked, so its reserved field still has the default and not 7.
    EXPECT_EQ(liner(1).reserved, L().reserved);
}

// The main dialog ends with OK in both rounds; just the nested dialog's answer differs. The staged
// flag is therefore set either way, while the factors change with the nested OK alone.
TEST_F(LinerPropertiesTest, DefineFactorsWritesOnlyOnOkAndNeedsTheSettings) {
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        // The first round's OK has written into liner(0), so the flag and the factors are put back
        // before the second.
        liner(0).staged = 0;
        for (auto& entry : liner(0).stage_factors) entry = CLinerStageFactors();
        std::vector<std::string> titles;
        ASSERT_TRUE(run(
            [&](DialogDriver& d) {
                EXPECT_FALSE(enabled(d, D::IDC_DEFINE_FACTORS));
                // The button is disabled until this box is ticked. Plastic is chosen before the
                // factors dialog opens, because the column count checked below is that of a
                // plastic beam.
                d.click(D::IDC_STAGED);
                d.click(D::IDC_PLASTIC);
                d.click(D::IDC_DEFINE_FACTORS);
                d.click(plat::IDOK);
            },
            0, [&](ScriptedDialogRunner& runner) {
                runner.expect(CStagedLinerDialog::IDD, [&](DialogDriver& d) {
                    // The cast to a reference throws if another dialog is open, so the script
                    // cannot go on with the wrong one.
                    auto& staged = dynamic_cast<CStagedLinerDialog&>(d.dialog());
                    for (int c = 0; c < staged.grid().GetColumnCount(); ++c)
                        titles.push_back(staged.grid().GetItemText(0, c));
                    d.click(CStagedLinerDialog::IDC_ADD);
                    // Row 0 holds the headers, so row 2 is the second stage, kept in
                    // stage_factors[1]. Column 1 is the thickness factor.
                    staged.grid().SetItemText(2, 1, "0.5");
                    d.click(ok ? plat::IDOK : plat::IDCANCEL);
                });
            }));
        EXPECT_EQ(titles.size(), 8u) << "a plastic beam by thickness";
        EXPECT_EQ(liner(0).staged, 1);
        EXPECT_EQ(liner(0).stage_factors[1].marked, ok ? 1 : 0);
        // After Cancel the factor is still 1.0, its value in a fresh entry.
        EXPECT_EQ(liner(0).stage_factors[1].factors[CLinerStageFactors::kThickness], ok ? 0.5 : 1.0);
    }
    // Without settings the button stays disabled.
    liner(0).staged = 1;
    bool enabled_without = true;
    ASSERT_TRUE(run(
        [&](DialogDriver& d) {
            enabled_without = enabled(d, D::IDC_DEFINE_FACTORS);
            // No nested script is given to this run, so the click on the disabled button must not
            // open the factors dialog.
            d.click(D::IDC_DEFINE_FACTORS);
            d.click(plat::IDOK);
        },
        0, {}, false));
    EXPECT_FALSE(enabled_without);
}

}  // namespace
