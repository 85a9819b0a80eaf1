/*
 * Exercises CSupport_Bolts through drawing, data tips, keyed text and copying. The canvas mapper
 * carries the display options in hook slot 0 and the project settings in slot 1, so a test changes
 * an option or a property entry and then draws or asks for a tip through that mapper. A bolt
 * stores only the index of its property entry; type, colour and bond values come from the table.
 * Results are read back as pixels, tip text, the bolt's own line colour or the number of styles in
 * the draw context.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/entities/draw_context.h"
#include "model/objects/loads/bolt.h"
#include "model/objects/settings/display_options.h"
#include "model/objects/settings/project_settings.h"
#include "model/objects/settings/tests/keyed_record.h"
#include "model/objects/settings/tests/settings_hook.h"
#include "model/objects/tools/tests/tool_canvas.h"

namespace {

constexpr const char* kSection = "bolt %d";

class BoltTest : public ::testing::Test {
protected:
    // The ten stages matter to the tip tests: their indices run from 0 to 9, so a remove stage of
    // 10 already lies past the last one.
    BoltTest() {
        hook.settings.analysis().SetNumStages(10);
        Attach(canvas);
        bolt.set_vertex_list({{2, 10}, {6, 13}});  // 5 m long
    }
    // Takes the canvas as a parameter because the stage test needs a fresh one per stage. The
    // mapper is handed the addresses of options and hook, so both must stay alive while anything
    // is drawn.
    void Attach(tool_test::Canvas& c) {
        c.mapper.set_hook(&options, 0, true);
        c.mapper.set_hook(&hook, 1, true);
        c.mapper.get_draw_context().prepare(c.dc, c.mapper);
    }
    // Returns a reference into the settings table, so an edit shows in the next draw or tip
    // without touching the bolt. A bolt with no index set uses entry 0.
    CBoltProperties& Property(int i) { return hook.settings.model_data().bolts[std::size_t(i)]; }
    // The label mode must be set before the tip is asked for, as it decides how much text comes
    // back. The probe point lies close to the bolt: at x = 4 the bolt is at y = 11.5.
    std::string Tip(int mode) {
        canvas.mapper.set_label_mode(mode);
        std::string tip;
        bolt.get_data_tip_text({4, 11}, 0, &canvas.mapper, tip);
        return tip;
    }

    tool_test::Canvas canvas;
    CModelDisplayOptions options;
    settings_test::SettingsHook hook;
    CSupport_Bolts bolt;
};

}  // namespace

TEST_F(BoltTest, StagedBoltIsDrawnInItsColourOnlyWhileInstalled) {
    bolt.SetInstallStage(2);
    bolt.SetRemoveStage(5);
    // The installed range is half open: with install 2 and remove 5 the bolt is active in stages
    // 2, 3 and 4, and already gone in 5.
    const bool expected[] = {false, false, true, true, true, false, false};
    for (int stage = 0; stage < 7; ++stage) EXPECT_EQ(bolt.IsActiveInStage(stage), expected[stage]) << stage;
    const plat::Colour colour = PlainColour(Property(0).colour);
    // These are the stages on both sides of each change: 1 and 2 around installation, 4 and 5
    // around removal.
    for (int stage : {1, 2, 4, 5}) {
        SCOPED_TRACE(stage);
        options.current_stage = stage;
        // A new canvas per stage keeps pixels of an earlier stage out of the count below.
        tool_test::Canvas c;
        Attach(c);
        bolt.draw(c.dc, &c.mapper);
        const bool active = stage >= 2 && stage < 5;
        // draw leaves the colour it used on the bolt itself, which is how the test learns it. This
        // must be read after draw, as the colour depends on the current stage.
        EXPECT_EQ(bolt.get_line_colour() == colour, active);
        if (!active) {
            double h, s, l;
            GKT_ViewMapper::ColourToHsl(bolt.get_line_colour(), h, s, l);
            // An inactive bolt is faded to a lightness of at least 0.85. The small allowance
            // covers rounding when the colour is stored in whole channel steps.
            EXPECT_GE(l, 0.85 - 1e-3);
        }
        EXPECT_GT(c.count(bolt.get_line_colour(), c.image.bounds()), 10);
    }
    // Stages are stored from 0 but shown from 1, so 2 and 5 read as 3 and 6. The text is cut
    // before the bolt length, which leaves the type and stage lines to compare.
    EXPECT_EQ(Tip(118).substr(0, Tip(118).find("\nBolt length")),
              "Bolt 1 (End Anchored)\nInstalled in stage: 3\nRemoved in stage: 6  ");
}

TEST_F(BoltTest, TipStageLinesAndTheMinMode) {
    struct Case {
        const char* name;
        int install, remove, id;
        const char* tip;
    };
    // A remove stage of 305, the default, or 10, the number of stages, gives no removal line.
    // Interpret id 4 is shown as 5, while -1 leaves its line out. An install stage of -1 means the
    // bolt is never present, and one line replaces both stage lines.
    const Case cases[] = {
        {"never removed", 0, 305, -1, "Bolt 1 (End Anchored)\nInstalled in stage: 1\nBolt length: 5 m"},
        {"removed after the last stage", 1, 10, 4,
         "Bolt 1 (End Anchored)\nBolt Number: 5\nInstalled in stage: 2\nBolt length: 5 m"},
        {"in no stage", -1, 305, -1, "Bolt 1 (End Anchored)\nRemoved in all stages\nBolt length: 5 m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bolt.SetInstallStage(c.install);
        bolt.SetRemoveStage(c.remove);
        bolt.SetInterpretId(c.id);
        EXPECT_EQ(Tip(117), c.tip);
    }
    // The last case left the install stage at -1, so even the first stage is without the bolt.
    EXPECT_FALSE(bolt.IsActiveInStage(0));
}

TEST_F(BoltTest, MaxTipListsTheValuesOfTheBoltType) {
    struct Case {
        int type;
        std::vector<const char*> present;
        std::vector<const char*> absent;
    };
    const Case cases[] = {
        {kBoltEndAnchored, {" (End Anchored)", "\nDiameter: 19 ", "\nResidual Tensile capacity: 0 ", "\nPre-tensioning"},
         {"Face plates"}},
        {kBoltFullyBonded, {" (Fully Bonded)", "\nResidual Tensile capacity: 0.01 "}, {"Cable"}},
        {kBoltPlainStrandCable,
         {" (Plain Strand Cable)", "\nBorehole diameter: 48 ", "\nWater cement ratio: 0.35",
          "\nFace plates: attached", "\nBulges: 25 mm Garford Bulb\nBulge Locations: \n   Bulge 1: 25%"},
         {"\nDiameter"}},
        {kBoltSwellex, {" (Swellex / Split-Sets)", "\nTributary area: 232.5 ", "\nFace plates: attached"}, {"Bulge"}},
        {kBoltTieback, {" (Tieback)", "\nBond Strength: 50 ", "\nBond Length: 20% (of bolt)"}, {"Face plates"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Property(0).bolt_type = c.type;
        // The bulge flag is on for all the types, so the missing bulge text of the Swellex shows
        // that the type decides and not the flag alone.
        Property(0).bulges_on = 1;
        const std::string tip = Tip(118);
        for (const char* s : c.present) EXPECT_NE(tip.find(s), std::string::npos) << s << "\n" << tip;
        for (const char* s : c.absent) EXPECT_EQ(tip.find(s), std::string::npos) << s << "\n" << tip;
        EXPECT_EQ(bolt.GetBoltType(&hook.settings), c.type);
    }
    // Entry 0 is still the tieback of the last case; clearing the flag switches the bond from a
    // share of the bolt to a length in metres.
    Property(0).bond_length_by_percentage = 0;
    EXPECT_NE(Tip(118).find("\nBond Length: 1 m"), std::string::npos);
}

TEST_F(BoltTest, MissingPropertyFailsSoftly) {
    bolt.SetPropertyIndex(25);
    // An unusual colour marks the bolt, so that a draw which touched the colour would be noticed.
    bolt.set_line_colour(plat::rgb(1, 2, 3));
    // An index without an entry and absent settings both fall back to the end anchored type. The
    // tip does not use that fallback and stays empty.
    EXPECT_EQ(bolt.GetBoltType(&hook.settings), kBoltEndAnchored);
    EXPECT_EQ(bolt.GetBoltType(nullptr), kBoltEndAnchored);
    EXPECT_EQ(Tip(118), "");
    bolt.draw(canvas.dc, &canvas.mapper);
    EXPECT_EQ(bolt.get_line_colour(), plat::rgb(1, 2, 3));  // the previous colours
    EXPECT_EQ(canvas.mapper.get_draw_context().style_count(), 0);
}

TEST_F(BoltTest, TiebackBondCoversItsShareFromTheFarEnd) {
    CBoltProperties& p = Property(0);
    p.bolt_type = kBoltTieback;
    struct Case {
        const char* name;
        bool by_percentage;
        int percentage;
        double length;
        double fraction;
    };
    // The fraction is held between 0 and 1. A length is divided by the 5 m bolt, so 2 m gives 0.4,
    // while 9 m would give 1.8 and is cut to 1; 150 per cent is cut in the same way, and -1 m is
    // raised to 0.
    const Case cases[] = {
        {"20 per cent", true, 20, 0, 0.2},
        {"2 m of 5", false, 0, 2.0, 0.4},
        {"longer than the bolt", false, 0, 9.0, 1.0},
        {"over 100 per cent", true, 150, 0, 1.0},
        {"negative", false, 0, -1.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        p.bond_length_by_percentage = c.by_percentage;
        p.bond_length_percentage = c.percentage;
        p.bond_length = c.length;
        EXPECT_DOUBLE_EQ(CSupport_Bolts::TiebackBondFraction(p, 5.0), c.fraction);
    }
    // Over the whole bolt: grey from end to end, under the bolt's own line.
    p.bond_length = 9.0;
    // The last case left the percentage flag off, so the 9 m length counts and the bond fraction
    // is 1.
    options.line_thickness = 3;
    bolt.draw(canvas.dc, &canvas.mapper);
    const plat::Colour grey = plat::rgb(128, 128, 128);
    // The canvas draws ten pixels to a unit with y downwards from 200, so (2, 10) lands on (20,
    // 100). Grey at both ends together shows that the bond runs the full length.
    EXPECT_GT(canvas.count(grey, {20, 66, 30, 102}), 5);  // near the collar (20, 100)
    EXPECT_GT(canvas.count(grey, {52, 66, 62, 80}), 5);   // near the far end (60, 70)
}

TEST_F(BoltTest, ZeroLengthBoltDrawsNoBondAndACollapsedPlate) {
    bolt.set_vertex_list({{5, 5}, {5, 5}});
    Property(0).bolt_type = kBoltTieback;
    bolt.draw(canvas.dc, &canvas.mapper);
    EXPECT_EQ(canvas.count(plat::rgb(128, 128, 128), canvas.image.bounds()), 0);

    CBoltFacePlateStyle style("plate", 0xFF0000, 0x0000FF);
    style.realize(canvas.mapper.get_draw_context());
    CBoltPlateShape shape;
    // With both points equal the plate has no direction to follow, so its whole outline must fall
    // on one pixel: x is 5 * 10 = 50 and y is 200 - 5 * 10 = 150.
    shape.first = shape.second = {5, 5};
    for (const plat::Point& p : style.Outline(canvas.mapper.get_draw_context(), shape)) {
        EXPECT_EQ(p.x, 50);
        EXPECT_EQ(p.y, 150);
    }
    Property(0).bolt_type = kBoltSwellex;
    bolt.draw(canvas.dc, &canvas.mapper);  // no division by zero on the way
    // The Swellex registers its face plate style even at zero length. The tieback drawn before it
    // added none, and the style built by hand above is not counted by the context.
    EXPECT_EQ(canvas.mapper.get_draw_context().style_count(), 1);
}

TEST_F(BoltTest, BoltsOfOneColourShareOneFacePlateStyle) {
    Property(0).bolt_type = kBoltPlainStrandCable;
    Property(1).bolt_type = kBoltSwellex;
    // Equal colours with different bolt types: a style is found by a name made from the colour, so
    // the type must not split it in two.
    Property(1).colour = Property(0).colour;
    Property(2).bolt_type = kBoltSwellex;
    GKT_DrawContext& context = canvas.mapper.get_draw_context();
    CSupport_Bolts second;
    second.set_vertex_list({{10, 2}, {12, 8}});
    second.SetPropertyIndex(1);
    bolt.draw(canvas.dc, &canvas.mapper);
    second.draw(canvas.dc, &canvas.mapper);
    EXPECT_EQ(context.style_count(), 1);
    EXPECT_TRUE(context.has_style(CBoltFacePlateStyle::StyleName(PlainColour(Property(0).colour))));
    EXPECT_EQ(CBoltFacePlateStyle::StyleName(plat::rgb(0, 128, 0)), "Bolt Face Plate - RGB (0, 128, 0)");
    // Entry 2 keeps its own colour, which needs a second style name.
    second.SetPropertyIndex(2);
    second.draw(canvas.dc, &canvas.mapper);
    EXPECT_EQ(context.style_count(), 2);
    // Thousands of bolts keep the styles at one per colour.
    for (int i = 0; i < 2000; ++i) bolt.draw(canvas.dc, &canvas.mapper);
    EXPECT_EQ(context.style_count(), 2);
}

TEST_F(BoltTest, KeyedFormReadsBackToTheSameText) {
    bolt.SetInstallStage(2);
    bolt.SetRemoveStage(7);
    bolt.SetPropertyIndex(4);
    bolt.SetInterpretId(11);
    bolt.set_vertex_list({{1e6 + 0.25, 2e6 - 3}, {1e6 + 4.5, 2e6 - 7}});
    const std::string text = keyed_test::Write(bolt, kSection);
    const std::size_t in = text.find("stage in"), out = text.find("stage out"), property = text.find("property"),
                      id = text.find("interpret id"), vertices = text.find("vertices");
    // The keys must also stand in this order in the record, with the vertices last.
    EXPECT_TRUE(in < out && out < property && property < id && id < vertices) << text;
    CSupport_Bolts read;
    keyed_test::Read(text, read, kSection);
    EXPECT_EQ(read.GetInstallStage(), 2);
    EXPECT_EQ(read.GetRemoveStage(), 7);
    EXPECT_EQ(read.GetPropertyIndex(), 4);
    EXPECT_EQ(read.GetInterpretId(), 11);
    // Comparing the second text with the first also covers the vertices, which are not checked one
    // by one.
    EXPECT_EQ(keyed_test::Write(read, kSection), text);
    // The solver's run-time data is not part of the record.
    EXPECT_EQ(text.find("crossing"), std::string::npos);
}

TEST_F(BoltTest, DamagedRecordsAreRefusedAndChangeNothing) {
    const std::string text = keyed_test::Write(bolt, kSection);
    CSupport_Bolts bent;
    // Writing accepts a bolt with three vertices; it is the reader that insists on two.
    bent.set_vertex_list({{0, 0}, {1, 1}, {2, 1}});
    const std::string three = keyed_test::Write(bent, kSection);
    struct Case {
        const char* name;
        std::string text;
        const char* message;
    };
    // Most cases damage one spot of a valid record, and the last column is a part of the message
    // that must name the trouble.
    const Case cases[] = {
        {"no stage in", keyed_test::Replaced(text, "stage in", "stage at"), "stage in"},
        {"no property", keyed_test::Replaced(text, "property", "prop"), "property"},
        {"text for a number", keyed_test::Replaced(text, "stage out: 305", "stage out: never"), "stage out"},
        {"three vertices", three, "2 points"},
        {"non-finite point", keyed_test::Replaced(text, "6, 13", "inf, 13"), "not a finite number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSupport_Bolts target;
        target.set_vertex_list({{0, 0}, {1, 1}});
        // The target starts with a stage and vertices unlike those in the record, so a
        // half-applied read would leave a difference.
        target.SetInstallStage(3);
        keyed_test::ExpectRefused(c.text, target, kSection, c.message);
    }
    // Stages outside 0..304 are kept for the document to clamp, property
    // indices outside the table for the soft lookups.
    CSupport_Bolts far;
    keyed_test::Read(keyed_test::Replaced(text, "stage in: 0", "stage in: 400"), far, kSection);
    EXPECT_EQ(far.GetInstallStage(), 400);
    EXPECT_FALSE(far.IsActiveInStage(299));
    // One index just past the table's end and one below its start; the reader stores both
    // unchanged.
    for (int property : {20, -1}) {
        keyed_test::Read(keyed_test::Replaced(text, "property: 0", "property: " + std::to_string(property)), far,
                         kSection);
        EXPECT_EQ(far.GetPropertyIndex(), property);
    }
}

TEST(SupportBolts, CopyScaleAndDefaults) {
    CSupport_Bolts bolt;
    EXPECT_EQ(bolt.get_type_code(), 1010);
    EXPECT_EQ(bolt.get_draw_order(), 2011);
    EXPECT_EQ(bolt.GetRemoveStage(), 305);
    EXPECT_EQ(bolt.get_type_name(true), "Bolts");
    bolt.set_vertex_list({{0, 0}, {10, 0}});
    bolt.SetInstallStage(4);
    // The solver's elements travel with copy_from, although the keyed record leaves them out.
    bolt.solver_elements = {7, 8};
    CSupport_Bolts copy;
    copy.copy_from(&bolt);
    EXPECT_EQ(copy.GetInstallStage(), 4);
    EXPECT_EQ(copy.solver_elements, (std::vector<std::int32_t>{7, 8}));
    DPoint a, b;
    // Each end moves towards the midpoint at 5: the half length 5 * 0.999 is 4.995, which gives
    // 0.005 and 9.995.
    CSupport_Bolts::ScaleAboutMidpoint({0, 0}, {10, 0}, 0.999, a, b);
    EXPECT_NEAR(a.x, 0.005, 1e-12);
    EXPECT_NEAR(b.x, 9.995, 1e-12);
}
