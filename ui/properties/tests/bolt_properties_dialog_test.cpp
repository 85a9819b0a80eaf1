/*
 * Runs the bolt properties dialog from scripts and checks what it shows, which message boxes it
 * raises and what it leaves in the bolt records. A test prepares the fixture's request of three
 * bolts, then hands run() a script that types, selects and clicks in the open dialog and closes it
 * with OK or Cancel. Control texts and states are read inside the script, while the dialog is
 * open, and carried out through captured variables; the records are checked after run() returns.
 * The request outlives a run, so a second run in the same test starts from what the first one
 * stored, and loops have to reset the fields and message boxes they depend on.
 */
#include "ui/properties/bolt_properties_dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/core/units.h"
#include "platform/testing/message_box_recorder.h"
#include "platform/testing/scripted_dialog_runner.h"
#include "ui/properties/copy_properties_dialog.h"
#include "ui/properties/define_bulges_dialog.h"

using plat::fake::DialogDriver;
using plat::fake::MessageBoxRecorder;
using plat::fake::ScriptedDialogRunner;
using D = CBoltPropertiesDialog;

namespace {

// Compared with the whole box text, so the wording, the line breaks and the limits have to match
// the dialog's question exactly.
constexpr char kRatioQuestion[] = "Suggested value range for water to cement ratio is [0.1, 0.75]\n\nDo you wish to change it?";

// GoogleTest builds a new fixture for each test, so changes to the records never carry over from
// one test to the next.
class BoltPropertiesTest : public ::testing::Test {
protected:
    // Gives the bolts the names "Bolt 1" to "Bolt 3" and the colours 0x101010, 0x202020 and
    // 0x303030, which later tests rely on. The metric units are the source of the mm, MN and MPa
    // in the expected labels.
    BoltPropertiesTest() : units(kUnitsMetricMPa) {
        for (int i = 0; i < 3; ++i) {
            request.bolts.records.emplace_back();
            request.bolts.records.back().SetName("Bolt " + std::to_string(i + 1));
            request.bolts.records.back().colour = plat::Colour(0x101010 * (i + 1));
            // The colour list runs parallel to the records: the same index holds the same colour.
            request.colours.push_back(plat::Colour(0x101010 * (i + 1)));
        }
        // The request keeps a pointer to the fixture's own units, which therefore have to live as
        // long as the request is used.
        request.units = &units;
    }
    // The index counts from 0, so bolt(0) is "Bolt 1". It is not range checked, and the reference
    // is invalidated if the records vector grows.
    CBoltProperties& bolt(int i) { return request.bolts.records[std::size_t(i)]; }

    // nested: the scripts of the dialogs the script opens.
    bool run(const std::function<void(DialogDriver&)>& script,
             const std::function<void(ScriptedDialogRunner&)>& nested = {}) {
        // Scripts are registered before the dialog opens, the outer one first and then those of
        // the dialogs it opens. The result is true when the dialog was accepted and false when it
        // was cancelled.
        ScriptedDialogRunner r;
        r.expect(D::IDD, script);
        // Calling an empty std::function would throw, so tests without nested dialogs skip this
        // step.
        if (nested) nested(r);
        const bool ok = RunBoltPropertiesDialog(request, nullptr);
        shown = r.shown();
        return ok;
    }
    static std::string text(DialogDriver& d, int id) { return d.item(id)->GetWindowText(); }
    static bool enabled(DialogDriver& d, int id) { return d.item(id)->IsWindowEnabled(); }
    std::vector<std::string> messages() const {
        std::vector<std::string> texts;
        for (const auto& box : boxes.boxes()) texts.push_back(box.text);
        return texts;
    }

    // Declared before the request that points to it, so it is built first and destroyed last.
    GKT_Units units;
    CPropertyDialogs::DefineBolts request;
    MessageBoxRecorder boxes;
    std::vector<ScriptedDialogRunner::Shown> shown;
};

// Opens the second bolt once per type, which also shows that last_index picks the tab. The scripts
// end with Cancel, so the type set before the run is the only thing that changes in the record.
TEST_F(BoltPropertiesTest, TheTypeDrivesTheLabelsAndTheEnabling) {
    struct Case {
        int type;
        std::vector<std::string> labels;  // 16153, 16105, 16106, 16107, 16108 ("" hidden), 16110 ("" hidden)
        bool face, pull, shear, model, pretension, bond, bulges;
    };
    // The same row means different things by type: row 1 is the bolt diameter for an end anchored
    // bolt, the borehole diameter for a cable and the tensile capacity for a Swellex. Scripts that
    // type into IDC_VALUE1 depend on this table.
    const Case cases[] = {
        {kBoltEndAnchored,
         {"Bolt Diameter (mm):", "Bolt Modulus,E (MPa):", "Tensile Capacity (MN):",
          "Residual Tensile Capacity (MN):", "", ""},
         false, false, false, false, true, false, false},
        {kBoltFullyBonded,
         {"Bolt Diameter (mm):", "Bolt Modulus,E (MPa):", "Tensile Capacity (MN):",
          "Residual Tensile Capacity (MN):", "", ""},
         false, false, false, false, true, false, false},
        {kBoltPlainStrandCable,
         {"Borehole Diameter (mm):", "Cable Diameter (mm):", "Cable Modulus,E (MPa):", "Cable Peak (MN):",
          "Water Cement Ratio:", ""},
         true, true, true, false, false, false, true},
        {kBoltSwellex,
         {"Tensile Capacity (MN):", "Tributary Area (mm2):", "Bolt Modulus,E (MPa):", "Bond Strength (MN/m):",
          "Bond Shear Stiffness (MPa/m):", "Residual Tensile Capacity (MN):"},
         true, true, false, true, true, false, false},
        {kBoltTieback,
         {"Bolt Diameter (mm):", "Bolt Modulus,E (MPa):", "Tensile Capacity (MN):",
          "Residual Tensile Capacity (MN):", "Bond Shear Stiffness (MPa/m):", "Bond Strength (MN/m):"},
         false, false, false, false, true, true, false},
    };
    for (const Case& c : cases) {
        bolt(1).bolt_type = c.type;
        request.last_index = 1;
        run([&](DialogDriver& d) {
            // The type's number is the index into this list, so the names have to stand in the
            // order of the type constants, starting at 0.
            EXPECT_EQ(text(d, D::IDC_TYPE), std::vector<std::string>({"End Anchored", "Fully Bonded",
                                                                       "Plain Strand Cable", "Swellex / Split-Sets",
                                                                       "Tieback"})[std::size_t(c.type)]);
            std::vector<std::string> labels;
            // A hidden label is recorded as an empty string whatever text it still holds, so
            // leftovers from another type do not matter.
            for (const int id : {D::IDC_LABEL1, D::IDC_LABEL2, D::IDC_LABEL3, D::IDC_LABEL4, D::IDC_LABEL5,
                                 D::IDC_LABEL6})
                labels.push_back(d.item(id)->IsWindowVisible() ? text(d, id) : "");
            EXPECT_EQ(labels, c.labels) << c.type;
            // The fifth edit box has to appear and vanish together with its label; a cable and a
            // Swellex show it, an end anchored bolt does not.
            EXPECT_EQ(d.item(D::IDC_VALUE5)->IsWindowVisible(), !c.labels[4].empty()) << c.type;
            EXPECT_EQ(enabled(d, D::IDC_FACE_PLATES), c.face) << c.type;
            EXPECT_EQ(enabled(d, D::IDC_PULL), c.pull) << c.type;
            EXPECT_EQ(enabled(d, D::IDC_SHEAR), c.shear) << c.type;
            EXPECT_EQ(enabled(d, D::IDC_ELASTIC), c.model) << c.type;
            EXPECT_EQ(enabled(d, D::IDC_CONSTANT), c.pretension) << c.type;
            EXPECT_EQ(enabled(d, D::IDC_PRETENSION), c.pretension) << c.type;
            EXPECT_EQ(enabled(d, D::IDC_PERCENT_MODE), c.bond) << c.type;
            EXPECT_EQ(enabled(d, D::IDC_BULGES), c.bulges) << c.type;
            EXPECT_EQ(text(d, D::IDC_SPACING_LABEL), "Out-of-plane Spacing (m):");
            EXPECT_EQ(text(d, D::IDC_LENGTH_MODE), "Length (m):");
            d.click(plat::IDCANCEL);
        });
    }
}

// Tries to leave the bad value in two ways, by OK and by changing tabs, and expects a refusal both
// times before Cancel closes the dialog.
TEST_F(BoltPropertiesTest, BadValuesKeepTheDialogAndTheRecords) {
    struct Case {
        const char* name;
        int type;
        // A null text means that the control is clicked instead of typed into, as for the switch
        // to length mode in the last case.
        std::vector<std::pair<int, const char*>> typed;
        std::string message;  // contained in the one box shown
        int focus;            // 0: not checked
    };
    // Besides plain range errors, the cases cover text that is no finite number: 1e999 is beyond
    // the range of a double and must not slip through as infinity. The borehole case uses 19 for
    // both diameters, so equality has to be refused too.
    const Case cases[] = {
        {"diameter -1", kBoltEndAnchored, {{D::IDC_VALUE1, "-1"}}, "Bolt Diameter is out of range", 0},
        {"modulus abc", kBoltEndAnchored, {{D::IDC_VALUE2, "abc"}}, "Bolt Modulus,E", 0},
        {"diameter inf", kBoltEndAnchored, {{D::IDC_VALUE1, "inf"}}, "Bolt Diameter", 0},
        {"diameter 1e999", kBoltEndAnchored, {{D::IDC_VALUE1, "1e999"}}, "Bolt Diameter", 0},
        {"spacing empty", kBoltFullyBonded, {{D::IDC_SPACING, ""}}, "Out-of-plane Spacing", 0},
        {"fully bonded residual over capacity", kBoltFullyBonded,
         {{D::IDC_VALUE3, "0.1"}, {D::IDC_VALUE4, "0.2"}}, "Peak value must be greater than residual value.",
         D::IDC_VALUE3},
        {"cable ratio 0", kBoltPlainStrandCable, {{D::IDC_VALUE5, "0"}}, "Water to cement ratio value cannot be 0",
         D::IDC_VALUE5},
        {"borehole equal to cable", kBoltPlainStrandCable, {{D::IDC_VALUE1, "19"}, {D::IDC_VALUE2, "19"}},
         "Borehole diameter must always be greater than cable diameter", D::IDC_VALUE1},
        {"percent 101", kBoltTieback, {{D::IDC_PERCENT, "101"}}, "Please enter an integer between 0 and 100.", 0},
        {"percent empty", kBoltTieback, {{D::IDC_PERCENT, ""}}, "\"Percent of Length\" needs a whole number.", 0},
        {"bond length -1", kBoltTieback, {{D::IDC_LENGTH_MODE, nullptr}, {D::IDC_BOND_LENGTH, "-1"}}, "Bond length",
         0},
    };
    for (const Case& c : cases) {
        boxes.clear();
        bolt(0).bolt_type = c.type;
        request.last_index = 0;
        // A copy, not a reference, and taken after the type is set, so the later comparison shows
        // only what the dialog did.
        const CBoltProperties before = bolt(0);
        // The tab starts at -1, so the check for tab 0 cannot pass unless the script has run.
        int focus = 0, tab = -1;
        const bool ok = run([&](DialogDriver& d) {
            for (const auto& [id, value] : c.typed) {
                if (value) d.type(id, value);
                else d.click(id);
            }
            d.click(plat::IDOK);
            // OK was clicked, yet the dialog has to be still open.
            EXPECT_FALSE(d.host().ended()) << c.name;
            // Another tab is refused as well.
            d.click_tab(D::IDC_TABS, 2);
            tab = d.item(D::IDC_TABS)->GetCurSel();
            // Read after both refusals. No focused control gives 0, which matches none of the
            // controls a case names.
            focus = d.dialog().GetFocus() ? d.dialog().GetFocus()->GetDlgCtrlID() : 0;
            d.click(plat::IDCANCEL);
        });
        EXPECT_FALSE(ok) << c.name;
        // One box comes from OK and one from the tab click. ASSERT stops the test here if the
        // count is wrong, before the first box is indexed below.
        ASSERT_EQ(boxes.boxes().size(), 2u) << c.name;
        // A substring is enough, so a case may name just the field and leave the rest of the
        // message open.
        EXPECT_NE(boxes.boxes()[0].text.find(c.message), std::string::npos) << c.name << ": " << boxes.boxes()[0].text;
        EXPECT_EQ(tab, 0) << c.name;
        if (c.focus) EXPECT_EQ(focus, c.focus) << c.name;
        EXPECT_EQ(bolt(0), before) << c.name;
    }
}

TEST_F(BoltPropertiesTest, AcceptedValuesAreStoredForTheirTypeOnly) {
    // The values refused for a fully bonded bolt pass for an end anchored one.
    bolt(0).bolt_type = kBoltEndAnchored;
    // Keeps the original values for the fields that neither run may touch.
    const CBoltProperties before = bolt(0);
    ASSERT_TRUE(run([&](DialogDriver& d) {
        // The residual 0.2 lies above the capacity 0.1, which is accepted here because the peak
        // check does not apply to an end anchored bolt.
        d.type(D::IDC_VALUE3, "0.1");
        d.type(D::IDC_VALUE4, "0.2");
        d.type(D::IDC_NAME, "Anchor");
        d.click(plat::IDOK);
    }));
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(bolt(0).GetName(), "Anchor");
    // EXPECT_EQ compares doubles exactly, so typing and storing must not add any rounding.
    EXPECT_EQ(bolt(0).tensile_capacity, 0.1);
    EXPECT_EQ(bolt(0).residual_end_anchored, 0.2);
    // Both types edit their residual in the fourth row but store it in separate fields; the other
    // type's field has to stay as it was.
    EXPECT_EQ(bolt(0).residual_fully_bonded, before.residual_fully_bonded);

    // A cable writes the cable's fields and leaves the bolt's.
    ASSERT_TRUE(run([&](DialogDriver& d) {
        // This run starts from the bolt the first one stored. Rows 1 and 2 now mean borehole and
        // cable diameter, so the 50 must not end up in the bolt's diameter.
        d.select(D::IDC_TYPE, kBoltPlainStrandCable);
        d.type(D::IDC_VALUE1, "50");
        d.type(D::IDC_VALUE2, "15.2");
        d.click(D::IDC_SHEAR);
        d.type(D::IDC_SHEAR_STIFFNESS, "250");
        d.click(plat::IDOK);
    }));
    EXPECT_EQ(bolt(0).bolt_type, kBoltPlainStrandCable);
    EXPECT_EQ(bolt(0).borehole_diameter, 50.0);
    EXPECT_EQ(bolt(0).cable_diameter, 15.2);
    EXPECT_EQ(bolt(0).cable_shear_stiffness_on, 1);
    EXPECT_EQ(bolt(0).cable_shear_stiffness, 250.0);
    EXPECT_EQ(bolt(0).diameter, before.diameter);
    // Still the value from the first run, although the third row stood for the cable modulus in
    // this one.
    EXPECT_EQ(bolt(0).tensile_capacity, 0.1);
}

// The question is whether to change the value, so No accepts 0.8 and closes the dialog, while Yes
// returns to the edit box.
TEST_F(BoltPropertiesTest, TheRatioOutsideItsSuggestedRangeIsAsked) {
    for (const int answer : {plat::IDNO, plat::IDYES}) {
        boxes.clear();
        // The answer has to be queued before the run, because the box comes up inside the click on
        // OK.
        boxes.answer_next(answer);
        bolt(0).bolt_type = kBoltPlainStrandCable;
        // Reset in each pass, as the No pass stores 0.8 and the Yes pass expects to find 0.35
        // unchanged.
        bolt(0).water_cement_ratio = 0.35;
        int focus = 0;
        const bool ok = run([&](DialogDriver& d) {
            d.type(D::IDC_VALUE5, "0.8");
            d.click(plat::IDOK);
            // After No the dialog has already ended, so there is nothing left to cancel; after Yes
            // the script has to close it itself.
            if (d.host().ended()) return;
            focus = d.dialog().GetFocus() ? d.dialog().GetFocus()->GetDlgCtrlID() : 0;
            d.click(plat::IDCANCEL);
        });
        EXPECT_EQ(messages(), std::vector<std::string>{kRatioQuestion});
        // The low four bits of the flags hold the button set; the mask drops icon and other bits.
        EXPECT_EQ(boxes.boxes()[0].flags & 0xF, unsigned(plat::MB_YESNO));
        EXPECT_EQ(ok, answer == plat::IDNO);
        EXPECT_EQ(bolt(0).water_cement_ratio, answer == plat::IDNO ? 0.8 : 0.35);
        if (answer == plat::IDYES) EXPECT_EQ(focus, D::IDC_VALUE5);
    }
}

// Edits made under one type are dropped when the type changes, while the name, which belongs to no
// type, survives.
TEST_F(BoltPropertiesTest, ATypeChangeShowsTheStoredValuesOfTheType) {
    bolt(0).diameter = 19;
    std::string shown_back, tieback_percent;
    bool percent_enabled = true;
    ASSERT_TRUE(run([&](DialogDriver& d) {
        d.type(D::IDC_NAME, "Kept");
        d.select(D::IDC_TYPE, kBoltTieback);
        // This 33 is never confirmed under the tieback type: going back to end anchored shows the
        // stored 19, and the final OK stores 19 as well.
        d.type(D::IDC_VALUE1, "33");
        tieback_percent = text(d, D::IDC_PERCENT);
        d.click(D::IDC_LENGTH_MODE);
        // Joined with "or", so the result is false only if both the edit box and its spin button
        // are disabled.
        percent_enabled = enabled(d, D::IDC_PERCENT) || enabled(d, D::IDC_PERCENT_SPIN);
        d.select(D::IDC_TYPE, kBoltEndAnchored);
        shown_back = text(d, D::IDC_VALUE1);
        EXPECT_EQ(text(d, D::IDC_NAME), "Kept");
        d.select(D::IDC_TYPE, kBoltTieback);
        d.click(D::IDC_LENGTH_MODE);
        d.type(D::IDC_BOND_LENGTH, "2.5");
        d.click(plat::IDOK);
    }));
    EXPECT_EQ(shown_back, "19");
    EXPECT_EQ(tieback_percent, "20");
    EXPECT_FALSE(percent_enabled);
    EXPECT_EQ(bolt(0).GetName(), "Kept");
    EXPECT_EQ(bolt(0).bolt_type, kBoltTieback);
    EXPECT_EQ(bolt(0).bond_length_by_percentage, 0);
    EXPECT_EQ(bolt(0).bond_length, 2.5);
    EXPECT_EQ(bolt(0).diameter, 19.0);
}

TEST_F(BoltPropertiesTest, AnElasticSwellexBoltHasNoCapacities) {
    bolt(0).bolt_type = kBoltSwellex;
    std::vector<bool> elastic, plastic;
    run([&](DialogDriver& d) {
        const auto look = [&] {
            std::vector<bool> states;
            // The first three ids are the Swellex tensile capacity, bond strength and residual
            // capacity; the last two are the tributary area and the bond stiffness, which stay
            // editable in the elastic model.
            for (const int id : {D::IDC_VALUE1, D::IDC_VALUE4, D::IDC_VALUE6, D::IDC_VALUE2, D::IDC_VALUE5})
                states.push_back(enabled(d, id));
            return states;
        };
        d.click(D::IDC_ELASTIC);
        elastic = look();
        d.click(D::IDC_PLASTIC);
        plastic = look();
        // Goes back to elastic before OK, so that the stored flag belongs to the elastic choice.
        // The flag is inverted: 1 means the bilinear model is off.
        d.click(D::IDC_ELASTIC);
        d.click(plat::IDOK);
    });
    EXPECT_EQ(elastic, (std::vector<bool>{false, false, false, true, true}));
    EXPECT_EQ(plastic, (std::vector<bool>(5, true)));
    EXPECT_EQ(bolt(0).swellex_bilinear_off, 1);
}

TEST_F(BoltPropertiesTest, CopyToCopiesTheBulgesAndKeepsNamesAndColours) {
    bolt(0).bolt_type = kBoltPlainStrandCable;
    bolt(0).bulges_on = 1;
    bolt(0).SetBulges({10, 50, 90});
    ASSERT_TRUE(run(
        [&](DialogDriver& d) {
            // The copy dialog opens and runs its own script within this click; the OK that follows
            // confirms the outer dialog and with it the copy.
            d.click(D::IDC_COPY_TO);
            d.click(plat::IDOK);
        },
        [](ScriptedDialogRunner& runner) {
            runner.expect(CCopyPropertiesDialog::IDD, [](DialogDriver& d) {
                // The list lacks the source: row 1 is the third bolt.
                d.click_row(CCopyPropertiesDialog::IDC_LIST, 1);
                d.click(plat::IDOK);
            });
        }));
    EXPECT_EQ(bolt(2).GetBulges(), (std::vector<double>{10, 50, 90}));
    EXPECT_EQ(bolt(2).bolt_type, kBoltPlainStrandCable);
    EXPECT_EQ(bolt(2).GetName(), "Bolt 3");
    // The third bolt's own colour, 3 times 0x101010; the copy takes over type and bulges but not
    // identity.
    EXPECT_EQ(bolt(2).colour, plat::Colour(0x303030));
    // The second bolt was in the list but not picked, so it keeps its type.
    EXPECT_EQ(bolt(1).bolt_type, kBoltEndAnchored);
}

TEST_F(BoltPropertiesTest, DefineBulgesEditsTheShownCable) {
    bolt(1).bolt_type = kBoltPlainStrandCable;
    request.last_index = 1;
    std::string proposed;
    bool define_enabled_before = true;
    const auto bulges_script = [&](DialogDriver& d) {
        // The cast is unchecked and holds because this script is registered under the IDD of
        // CDefineBulgesDialog.
        auto& bulges = static_cast<CDefineBulgesDialog&>(d.dialog());
        d.click(CDefineBulgesDialog::IDC_ADD);
        // Bulges sit in the grid from row 1. The 25 in the expected result is never typed here: it
        // is the first row, the 62 goes into the second, and the next Add fills the third.
        bulges.grid().SetItemText(2, 1, "62");
        d.click(CDefineBulgesDialog::IDC_ADD);
        proposed = bulges.grid().GetItemText(3, 1);
        d.select(CDefineBulgesDialog::IDC_TYPE, 1);
        d.click(plat::IDOK);
    };
    ASSERT_TRUE(run(
        [&](DialogDriver& d) {
            // Has to be read before the bulges box is clicked, since that click is what enables
            // the button.
            define_enabled_before = enabled(d, D::IDC_DEFINE_BULGES);
            d.click(D::IDC_BULGES);
            d.click(D::IDC_DEFINE_BULGES);
            d.click(plat::IDOK);
        },
        [&](ScriptedDialogRunner& runner) { runner.expect(CDefineBulgesDialog::IDD, bulges_script); }));
    EXPECT_FALSE(define_enabled_before);
    // 81 is halfway between the edited 62 and 100.
    EXPECT_EQ(proposed, "81");
    EXPECT_EQ(bolt(1).GetBulges(), (std::vector<double>{25, 62, 81}));
    EXPECT_EQ(bolt(1).bulge_kind, kBulgeNutCase);
    EXPECT_EQ(bolt(1).bulges_on, 1);
    EXPECT_EQ(request.last_index, 1);
}

TEST_F(BoltPropertiesTest, TheFilterShowsTheUsedBoltsOnly) {
    struct Case {
        bool exist;
        std::vector<std::uint8_t> used;
        bool enabled;
        int tabs_filtered;
    };
    // Without existing bolts the filter is disabled and the three tabs stay. With the used flags
    // 0, 1, 1 it leaves two tabs, the first of them "Bolt 2".
    for (const Case& c : {Case{false, {0, 0, 0}, false, 3}, Case{true, {0, 1, 1}, true, 2}}) {
        request.bolts_exist = c.exist;
        request.bolts.used = c.used;
        request.last_index = 0;
        // Starts as the opposite of what is expected, so the check fails if the script never runs.
        bool filter_enabled = !c.enabled;
        int tabs = 0;
        std::string name;
        run([&](DialogDriver& d) {
            filter_enabled = enabled(d, D::IDC_USED_ONLY);
            if (filter_enabled) d.click(D::IDC_USED_ONLY);
            tabs = d.item(D::IDC_TABS)->GetItemCount();
            name = text(d, D::IDC_NAME);
            d.click(plat::IDOK);
        });
        EXPECT_EQ(filter_enabled, c.enabled);
        EXPECT_EQ(tabs, c.tabs_filtered);
        EXPECT_EQ(name, c.exist ? "Bolt 2" : "Bolt 1");
        // The index refers to the full table, not to the filtered tabs: "Bolt 2" is the first tab
        // shown but is returned as 1.
        EXPECT_EQ(request.last_index, c.exist ? 1 : 0);
    }
}

TEST_F(BoltPropertiesTest, AnUnknownTypeKeepsItsFieldsAndOnlyTheNameChanges) {
    // The type list has entries 0 to 4, so 9 matches none and the selection is -1. OK must not
    // write that -1 back as the type.
    bolt(0).bolt_type = 9;
    bolt(0).diameter = 7;
    int selection = 0;
    bool value_enabled = true;
    ASSERT_TRUE(run([&](DialogDriver& d) {
        selection = d.item(D::IDC_TYPE)->GetCurSel();
        value_enabled = enabled(d, D::IDC_VALUE1);
        d.type(D::IDC_NAME, "Odd");
        d.click(plat::IDOK);
    }));
    EXPECT_EQ(selection, -1);
    EXPECT_FALSE(value_enabled);
    EXPECT_EQ(bolt(0).bolt_type, 9);
    EXPECT_EQ(bolt(0).diameter, 7.0);
    EXPECT_EQ(bolt(0).GetName(), "Odd");
}

TEST_F(BoltPropertiesTest, CancelKeepsTheTable) {
    // Copies the whole table, so a change to any of the three records would show.
    const std::vector<CBoltProperties> before = request.bolts.records;
    EXPECT_FALSE(run([&](DialogDriver& d) {
        d.select(D::IDC_TYPE, kBoltSwellex);
        d.type(D::IDC_VALUE1, "5");
        // The values are valid, so nothing holds back the tab change, and Cancel has to discard
        // the first bolt's edits even after its tab was left.
        d.click_tab(D::IDC_TABS, 1);
        d.click(plat::IDCANCEL);
    }));
    EXPECT_EQ(request.bolts.records, before);
}

}  // namespace
