/*
 * Checks the unit texts that GKT_Units gives for the system codes 1 to 8, and the functions that
 * put such texts into system names, summaries and dialog labels. The table kWords pairs the unit
 * and label methods of a quantity with the texts expected from them, and several tests walk it
 * through member pointers, so those loops cover a new quantity once it has a row. A system comes
 * from the constructor or is read from a name. Decoration is state on the object, set and put back
 * by GKT_UnitDecorationScope. The last test opens a dialog under a scripted runner and reads its
 * labels.
 */
#include "framework/core/units.h"

#include <gtest/gtest.h>

#include "plat/dialog.h"
#include "platform/testing/scripted_dialog_runner.h"

#include <array>
#include <string>

namespace {

using WordOf = std::string (GKT_Units::*)(int) const;

// One row of expected texts. The two member pointers have the same signature, so a single loop can
// call the methods of each quantity as (units.*q.unit)(form). The word depends on the system and
// the name does not, hence eight words but one name.
struct QuantityWords {
    WordOf unit;
    WordOf label;
    const char* name;                 // form 103
    // Systems count from 1 and the array from 0, so a system's word is word[system - 1]: for
    // pressure, system 5 reads word[4], which is ksi.
    std::array<const char*, 8> word;  // form 101, systems 1 to 8
};

// The columns must keep the order of the system codes. Columns 1, 2 and 8 hold the metric words, 3
// to 7 the imperial ones. Systems 4 and 5 share kips, and 6 and 7 share lbs; within each pair only
// the rows built on a stress differ (pressure, shear strength and joint stiffness), as ksf against
// ksi and psf against psi.
const QuantityWords kWords[] = {
    {&GKT_Units::very_small_length_unit, &GKT_Units::very_small_length_label, "Very Small Length",
     {"mm", "mm", "in", "in", "in", "in", "in", "mm"}},
    {&GKT_Units::small_length_unit, &GKT_Units::small_length_label, "Small Length",
     {"cm", "cm", "in", "in", "in", "in", "in", "cm"}},
    {&GKT_Units::length_unit, &GKT_Units::length_label, "Length", {"m", "m", "ft", "ft", "ft", "ft", "ft", "m"}},
    {&GKT_Units::one_over_length_unit, &GKT_Units::one_over_length_label, "One Over Length",
     {"1/m", "1/m", "1/ft", "1/ft", "1/ft", "1/ft", "1/ft", "1/m"}},
    {&GKT_Units::very_small_area_unit, &GKT_Units::very_small_area_label, "Very Small Area",
     {"mm2", "mm2", "in2", "in2", "in2", "in2", "in2", "mm2"}},
    {&GKT_Units::area_unit, &GKT_Units::area_label, "Area", {"m2", "m2", "ft2", "ft2", "ft2", "ft2", "ft2", "m2"}},
    {&GKT_Units::volume_unit, &GKT_Units::volume_label, "Volume",
     {"m3", "m3", "ft3", "ft3", "ft3", "ft3", "ft3", "m3"}},
    {&GKT_Units::moment_of_inertia_unit, &GKT_Units::moment_of_inertia_label, "Moment of Intertia",
     {"m4", "m4", "ft4", "ft4", "ft4", "ft4", "ft4", "m4"}},
    {&GKT_Units::force_unit, &GKT_Units::force_label, "Force",
     {"tonnes", "MN", "tons", "kips", "kips", "lbs", "lbs", "kN"}},
    {&GKT_Units::weight_unit, &GKT_Units::weight_label, "Weight",
     {"tonnes", "MN", "tons", "kips", "kips", "lbs", "lbs", "kN"}},
    {&GKT_Units::pressure_unit, &GKT_Units::pressure_label, "Pressure",
     {"tonnes/m2", "MPa", "tons/ft2", "ksf", "ksi", "psf", "psi", "kPa"}},
    {&GKT_Units::shear_strength_unit, &GKT_Units::shear_strength_label, "Shear Strength",
     {"tonnes/m2", "MPa", "tons/ft2", "ksf", "ksi", "psf", "psi", "kPa"}},
    {&GKT_Units::unit_weight_unit, &GKT_Units::unit_weight_label, "Unit Weight",
     {"tonnes/m3", "MN/m3", "tons/ft3", "kips/ft3", "kips/ft3", "lbs/ft3", "lbs/ft3", "kN/m3"}},
    {&GKT_Units::joint_stiffness_unit, &GKT_Units::joint_stiffness_label, "Joint Stiffness",
     {"tonnes/m2/m", "MPa/m", "tons/ft2/ft", "ksf/ft", "ksi/ft", "psf/ft", "psi/ft", "kPa/m"}},
    {&GKT_Units::stiffness_unit, &GKT_Units::stiffness_label, "Stiffness",
     {"tonnes/m", "MN/m", "tons/ft", "kips/ft", "kips/ft", "lbs/ft", "lbs/ft", "kN/m"}},
    {&GKT_Units::bond_strength_unit, &GKT_Units::bond_strength_label, "Bond Strength",
     {"tonnes/m", "MN/m", "tons/ft", "kips/ft", "kips/ft", "lbs/ft", "lbs/ft", "kN/m"}},
    {&GKT_Units::moment_unit, &GKT_Units::moment_label, "Moment",
     {"tonnes*m", "MN*m", "tons*ft", "kips*ft", "kips*ft", "lbs*ft", "lbs*ft", "kN*m"}},
    {&GKT_Units::hoop_moment_unit, &GKT_Units::hoop_moment_label, "Hoop Moment",
     {"tonnes*m/m", "MN*m/m", "tons*ft/ft", "kips*ft/ft", "kips*ft/ft", "lbs*ft/ft", "lbs*ft/ft", "kN*m/m"}},
    {&GKT_Units::time_unit, &GKT_Units::time_label, "Time", {"s", "s", "s", "s", "s", "s", "s", "s"}},
    {&GKT_Units::flux_unit, &GKT_Units::flux_label, "Flux",
     {"m/s", "m/s", "ft/s", "ft/s", "ft/s", "ft/s", "ft/s", "m/s"}},
    {&GKT_Units::flow_rate_unit, &GKT_Units::flow_rate_label, "Flow Rate",
     {"m3/s", "m3/s", "ft3/s", "ft3/s", "ft3/s", "ft3/s", "ft3/s", "m3/s"}},
};

TEST(Units, WordsOfEveryQuantityInEverySystem) {
    for (const QuantityWords& q : kWords) {
        SCOPED_TRACE(q.name);
        for (int system = 1; system <= 8; ++system) {
            // The two traces put the quantity and the system into a failure message; the source
            // line alone would be the same for all 168 combinations of 21 rows and 8 systems.
            SCOPED_TRACE(system);
            const GKT_Units units(system);
            EXPECT_EQ((units.*q.unit)(kUnitWord), q.word[system - 1]);
            // No decoration has been set on this object, so the label has to equal the plain unit.
            EXPECT_EQ((units.*q.label)(kUnitWord), q.word[system - 1]);
            EXPECT_EQ((units.*q.unit)(kUnitQuantity), q.name);
        }
    }
}

TEST(Units, SymbolAndComposedForms) {
    struct Case {
        WordOf unit;
        int system;
        int form;
        const char* word;
    };
    // The symbol form shortens both tonnes and tons to t, so systems 1 and 3 share a force symbol.
    // The composed form of a stress is built from force and length, not from the stress word:
    // system 5 has the word ksi but composes to kips/ft/ft. In system 3 the long text "short tons
    // (2000 lbs)" appears for force and stiffness, while pressure composes with plain tons. An
    // unknown form gives an empty text for force, yet length still answers ft to form 7.
    const Case cases[] = {
        {&GKT_Units::force_unit, 1, kUnitSymbol, "t"},
        {&GKT_Units::force_unit, 1, kUnitComposed, "tonnes"},
        {&GKT_Units::force_unit, 3, kUnitSymbol, "t"},
        {&GKT_Units::force_unit, 3, kUnitComposed, "short tons (2000 lbs)"},
        {&GKT_Units::force_unit, 4, kUnitSymbol, "kips"},
        {&GKT_Units::force_unit, 1, 99, ""},
        {&GKT_Units::force_unit, 3, 104, ""},
        {&GKT_Units::pressure_unit, 1, kUnitSymbol, "t/m2"},
        {&GKT_Units::pressure_unit, 3, kUnitSymbol, "t/ft2"},
        {&GKT_Units::pressure_unit, 2, kUnitSymbol, "MPa"},
        {&GKT_Units::pressure_unit, 2, kUnitComposed, "MN/m/m"},
        {&GKT_Units::pressure_unit, 1, kUnitComposed, "tonnes/m/m"},
        {&GKT_Units::pressure_unit, 3, kUnitComposed, "tons/ft/ft"},
        {&GKT_Units::pressure_unit, 5, kUnitComposed, "kips/ft/ft"},
        {&GKT_Units::pressure_unit, 8, kUnitComposed, "kN/m/m"},
        {&GKT_Units::joint_stiffness_unit, 2, kUnitComposed, "MN/m/m/m"},
        {&GKT_Units::joint_stiffness_unit, 3, kUnitSymbol, "t/ft2/ft"},
        {&GKT_Units::stiffness_unit, 3, kUnitComposed, "short tons (2000 lbs)/ft"},
        {&GKT_Units::unit_weight_unit, 1, kUnitSymbol, "t/m3"},
        {&GKT_Units::moment_unit, 3, kUnitSymbol, "t*ft"},
        {&GKT_Units::hoop_moment_unit, 1, kUnitSymbol, "t*m/m"},
        {&GKT_Units::area_unit, 3, kUnitSymbol, "ft2"},
        {&GKT_Units::length_unit, 4, 7, "ft"},
    };
    for (const Case& c : cases) {
        // The system is part of the trace because a word alone can be ambiguous: t stands in two
        // rows.
        SCOPED_TRACE(std::string(c.word) + " in system " + std::to_string(c.system));
        const GKT_Units units(c.system);
        EXPECT_EQ((units.*c.unit)(c.form), c.word);
    }
}

TEST(Units, CodesOutsideTheRangeGiveEmptyWordsButKeepQuantityNames) {
    // 0 and 9 are the neighbours of the valid range; -1 and 100 lie further out. The constructor
    // accepts them, and the invalid code shows only in what the methods return.
    for (int system : {0, 9, -1, 100}) {
        SCOPED_TRACE(system);
        const GKT_Units units(system);
        for (const QuantityWords& q : kWords) {
            EXPECT_EQ((units.*q.unit)(kUnitWord), "") << q.name;
            EXPECT_EQ((units.*q.unit)(kUnitComposed), "") << q.name;
            // The name of a quantity does not depend on the system, so it survives an invalid
            // code.
            EXPECT_EQ((units.*q.unit)(kUnitQuantity), q.name);
        }
        EXPECT_EQ(UnitSystemName(system), "");
        EXPECT_EQ(UnitSystemDescription(system), "");
        // An invalid code still gets definite answers here, the same pair as systems 3 to 5: not
        // metric, with a large stress unit. Callers cannot recognise a bad code by these two
        // methods.
        EXPECT_TRUE(units.has_large_stress_unit());
        EXPECT_FALSE(units.is_metric());
    }
}

TEST(Units, SystemNamesDescriptionsAndKinds) {
    struct Case {
        const char* name;
        const char* description;
        bool metric;
        // True for systems 1 to 5 and false for psf, psi and kPa. It is independent of the metric
        // flag: MPa and kPa are both metric but differ here.
        bool large_stress;
    };
    const Case cases[8] = {
        {"Metric Tonnes", "Metric, stress as tonnes/m2", true, true},
        {"Metric MPa", "Metric, stress as MPa", true, true},
        {"Imperial tons", "Imperial, stress as tons/ft2", false, true},
        {"Imperial ksf", "Imperial, stress as ksf", false, true},
        {"Imperial ksi", "Imperial, stress as ksi", false, true},
        {"Imperial psf", "Imperial, stress as psf", false, false},
        {"Imperial psi", "Imperial, stress as psi", false, false},
        {"Metric kPa", "Metric, stress as kPa", true, false},
    };
    for (int system = 1; system <= 8; ++system) {
        const Case& c = cases[system - 1];
        SCOPED_TRACE(c.name);
        const GKT_Units units(system);
        EXPECT_EQ(UnitSystemName(system), c.name);
        EXPECT_EQ(UnitSystemDescription(system), c.description);
        EXPECT_EQ(units.is_metric(), c.metric);
        EXPECT_EQ(units.has_large_stress_unit(), c.large_stress);
    }
}

TEST(Units, EverySystemNameReadsBackAsItsSystem) {
    for (int system = 1; system <= 8; ++system) {
        SCOPED_TRACE(system);
        GKT_Units writer(system);
        std::string text;
        // The flag sets the direction: true writes the name of the object's system into the text,
        // false reads the text and sets the system from it.
        writer.exchange_system_name(true, text);
        EXPECT_EQ(text, UnitSystemName(system));

        // The reader starts in a system other than the expected one, 2 as a rule and 1 when the
        // name is that of system 2. Otherwise a read that did nothing would pass for that system.
        GKT_Units reader(system == 2 ? 1 : 2);
        reader.exchange_system_name(false, text);
        EXPECT_EQ(reader.get_system(), system);
    }
}

TEST(Units, UnknownSystemNameLeavesTheSystemAsItWas) {
    // Near misses: wrong case, a trailing blank, no text, the mere start of a name and a trailing
    // carriage return. The match is exact, so a name taken from a line that ends in \r\n must lose
    // its \r before it comes here.
    for (const char* text : {"metric kpa", "Metric kPa ", "", "Imperial", "Metric kPa\r"}) {
        SCOPED_TRACE(text);
        GKT_Units units(4);
        std::string name = text;
        units.exchange_system_name(false, name);
        EXPECT_EQ(units.get_system(), 4);
        // The text is passed by reference for both directions, so a failed read must also hand it
        // back unchanged.
        EXPECT_EQ(name, text);
    }
}

TEST(Units, WritingTheNameOfAnInvalidCodeGivesEmptyText) {
    GKT_Units units(0);
    // Starts as a valid name, to show that the write empties the text and does not just leave it
    // alone.
    std::string text = "Metric MPa";
    units.exchange_system_name(true, text);
    EXPECT_EQ(text, "");
}

TEST(Units, DecorationScopeWrapsLabelsAndRestoresTheOuterOne) {
    GKT_Units units(2);
    {
        // The scope changes the object through the pointer, so the object cannot be const and has
        // to outlive the scope.
        GKT_UnitDecorationScope brackets(&units, " [", "]");
        EXPECT_EQ(units.length_label(kUnitWord), " [m]");
        // Decoration goes around whatever form is asked for, quantity names included. The leading
        // blank is part of the prefix.
        EXPECT_EQ(units.pressure_label(kUnitQuantity), " [Pressure]");
        // Only the label methods carry the decoration; the unit methods stay plain.
        EXPECT_EQ(units.length_unit(kUnitWord), "m");
        {
            // An inner scope replaces the outer decoration and does not add to it, giving (MN)
            // without the square brackets. When it ends it puts back the pair it found, so scopes
            // on one object have to end in the reverse order of their start, as nested blocks do.
            GKT_UnitDecorationScope inner(&units, "(", ")");
            EXPECT_EQ(units.force_label(kUnitWord), "(MN)");
        }
        EXPECT_EQ(units.force_label(kUnitWord), " [MN]");
    }
    EXPECT_EQ(units.length_label(kUnitWord), "m");
    EXPECT_EQ(units.get_prefix(), "");
    EXPECT_EQ(units.get_suffix(), "");

    // A null object is accepted. This scope lives until the test ends, so its destructor meets the
    // null pointer as well.
    GKT_UnitDecorationScope nothing(nullptr, "<", ">");
}

TEST(Units, UnitsListTextListsEveryQuantityButMomentOfInertia) {
    const GKT_Units units(3);
    // The list has its own order, which differs from that of kWords. Line breaks separate the
    // entries and do not end them, so nothing follows the last one.
    EXPECT_EQ(units.units_list_text(),
              "Very Small Area: in2\n"
              "Very Small Length: in\n"
              "Small Length: in\n"
              "Length: ft\n"
              "One Over Length: 1/ft\n"
              "Volume: ft3\n"
              "Area: ft2\n"
              "Force: tons\n"
              "Weight: tons\n"
              "Pressure: tons/ft2\n"
              "Shear Strength: tons/ft2\n"
              "Bond Strength: tons/ft\n"
              "Joint Stiffness: tons/ft2/ft\n"
              "Unit Weight: tons/ft3\n"
              "Flux: ft/s\n"
              "Flow Rate: ft3/s\n"
              "Moment: tons*ft\n"
              "Hoop Moment: tons*ft/ft\n"
              "Time: s\n"
              "Stiffness: tons/ft");
}

TEST(Units, UnitsListTextCarriesTheDecoration) {
    GKT_Units units(8);
    GKT_UnitDecorationScope brackets(&units, "[", "]");
    const std::string text = units.units_list_text();
    // The first line is 23 characters long with its line break, and the last is 18 with the break
    // before it. The lengths must change along with the texts.
    EXPECT_EQ(text.substr(0, 23), "Very Small Area: [mm2]\n");
    EXPECT_EQ(text.substr(text.size() - 18), "\nStiffness: [kN/m]");
}

TEST(Units, SummaryTextOfASystem) {
    // The parts are length, force, force per length, stress and unit weight. Only the force takes
    // the composed form: system 3 gives "short tons (2000 lbs)" and then plain tons/ft, where
    // composed stiffness would repeat the long text.
    EXPECT_EQ(UnitSystemSummaryText(2), "m, MN, MN/m, MPa, MN/m3");
    EXPECT_EQ(UnitSystemSummaryText(3), "ft, short tons (2000 lbs), tons/ft, tons/ft2, tons/ft3");
    EXPECT_EQ(UnitSystemSummaryText(7), "ft, lbs, lbs/ft, psi, lbs/ft3");
    // An empty part keeps its place, so five empty texts leave the four separators between them.
    EXPECT_EQ(UnitSystemSummaryText(0), ", , , , ");
}

TEST(Units, ReplaceUnitPlaceholderReplacesTheFirstOnly) {
    struct Case {
        const char* text;
        const char* label;
        const char* result;
    };
    // An empty label removes the placeholder but not the blank before it. In "100% used" a blank
    // stands between the % and the u, so there is no placeholder to replace.
    const Case cases[] = {
        {"Spacing (%u):", "m", "Spacing (m):"},
        {"%u x %u", "m", "m x %u"},
        {"No unit here", "m", "No unit here"},
        {"Load %u", "", "Load "},
        {"100% used", "kN", "100% used"},
        {"%u", "kN/m3", "kN/m3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        ReplaceUnitPlaceholder(text, c.label);
        EXPECT_EQ(text, c.result);
    }
}

// A dialog that puts its units into its labels as the program's dialogs do.
class UnitLabelDialog : public plat::Dialog {
public:
    static constexpr int kId = 4711;
    static constexpr int kSpacing = 1001, kLoad = 1002, kMissing = 1099;
    // make_template has to be static: it runs to build the argument for the base class, before
    // this object's own part exists.
    UnitLabelDialog() : plat::Dialog(make_template()) {}
    bool OnInitDialog() override {
        plat::Dialog::OnInitDialog();
        // Works on the text the control already has, so the unit lands in the template's "Spacing
        // (%u):".
        SetDlgItemUnit(*this, kSpacing, "m");
        // Sets a whole new text, dropping the template's "Load:", and fills in only its first
        // placeholder.
        SetDlgItemTextWithUnit(*this, kLoad, "kN/m", "Load (%u) %u:");
        // A control the dialog does not have is passed over.
        SetDlgItemUnit(*this, kMissing, "m");
        SetDlgItemTextWithUnit(*this, kMissing, "m", "Gone %u");
        return true;
    }

private:
    static plat::DialogTemplate make_template() {
        plat::DialogTemplate t;
        t.id = kId;
        t.caption = "Units";
        t.size = {120, 60};
        // kMissing gets no control in this template; the calls that use that id depend on its
        // absence.
        t.add(plat::ControlKind::static_text, kSpacing, "Spacing (%u):", 5, 5, 80, 10);
        t.add(plat::ControlKind::static_text, kLoad, "Load:", 5, 20, 80, 10);
        // The scripted click needs this button, and its id is the value expected from DoModal.
        t.add(plat::ControlKind::default_push_button, plat::IDOK, "OK", 5, 40, 40, 14);
        return t;
    }
};

TEST(Units, DialogLabelsTakeTheirUnit) {
    plat::fake::ScriptedDialogRunner runner;
    std::string spacing, load;
    // The script has to be registered before DoModal, which returns only after the click has
    // closed the dialog. The label texts are copied out while the dialog is open and compared
    // afterwards.
    runner.expect(UnitLabelDialog::kId, [&](plat::fake::DialogDriver& d) {
        spacing = d.dialog().GetDlgItemText(UnitLabelDialog::kSpacing);
        load = d.dialog().GetDlgItemText(UnitLabelDialog::kLoad);
        d.click(plat::IDOK);
    });
    UnitLabelDialog dialog;
    EXPECT_EQ(dialog.DoModal(), plat::IDOK);
    EXPECT_EQ(spacing, "Spacing (m):");
    EXPECT_EQ(load, "Load (kN/m) %u:");
    // Confirms that the calls with kMissing really met a control that is not there.
    EXPECT_EQ(dialog.GetDlgItem(UnitLabelDialog::kMissing), nullptr);
}

}  // namespace
