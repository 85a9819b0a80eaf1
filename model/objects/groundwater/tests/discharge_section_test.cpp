/*
 * Checks how discharge sections are numbered, written and read as keyed text, described in a tip
 * and drawn. The record tests start from text written by the section itself and alter single keys
 * or values, so they follow the format without spelling it out. The drawing test counts pixels on
 * a canvas where a world unit is 10 pixels and y runs upwards from the bottom.
 */
#include <gtest/gtest.h>

#include <string>

#include "framework/cad/drawing/entity_manager.h"
#include "framework/entities/poly_line.h"
#include "model/objects/groundwater/discharge_section.h"
#include "model/objects/settings/tests/keyed_record.h"
#include "model/objects/tools/tests/tool_canvas.h"

namespace {

constexpr const char* kSection = "discharge section %d";

// Adds the section after its vertices are set. The returned pointer is for inspection; the tests
// do not delete it.
CDischargeSection* AddSection(GKT_EntityManager& manager, const CPointList& points) {
    auto* section = new CDischargeSection;
    section->set_vertex_list(points);
    manager.add_entity(section, false);
    return section;
}

}  // namespace

TEST(DischargeSection, NumbersSectionsAndTheirSegmentsInManagerOrder) {
    GKT_EntityManager manager;
    CDischargeSection* a = AddSection(manager, {{0, 0}, {1, 0}, {2, 0}});
    auto* other = new CPolyLine;  // not a section: not numbered, not counted
    other->set_vertex_list({{0, 0}, {5, 5}});
    manager.add_entity(other, false);
    CDischargeSection* b = AddSection(manager, {{0, 1}, {1, 1}});
    CDischargeSection* c = AddSection(manager, {{0, 2}, {1, 2}, {2, 2}, {3, 2}});
    EXPECT_EQ(a->GetInterpreterId(), -1);  // until the model is saved
    EXPECT_EQ(a->GetFirstDischargeId(), -1);
    NumberDischargeSections(manager);
    const CDischargeSection* sections[] = {a, b, c};
    // Each section starts where the segments before it end: three vertices make two segments (0
    // and 1), the next section has one (2), so the last starts at 3.
    const int first[] = {0, 2, 3};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(sections[k]->GetInterpreterId(), k);
        EXPECT_EQ(sections[k]->GetFirstDischargeId(), first[k]);
    }
}

TEST(DischargeSection, KeyedFormReadsBackToTheSameText) {
    CDischargeSection section;
    section.set_vertex_list({{1e6, 5e5}, {1e6 + 2.5, 5e5 - 1}, {1e6 + 4, 5e5}});
    // The two ids differ, so a reader that mixed them up would fail.
    section.SetInterpreterId(2);
    section.SetFirstDischargeId(7);
    const std::string text = keyed_test::Write(section, kSection);
    CDischargeSection read;
    keyed_test::Read(text, read, kSection);
    EXPECT_EQ(read.GetInterpreterId(), 2);
    EXPECT_EQ(read.GetFirstDischargeId(), 7);
    EXPECT_EQ(keyed_test::Write(read, kSection), text);

    // An older record without the first id takes the interpreter id.
    const std::string without = keyed_test::Replaced(text, "first discharge id: 7", "comment: 7");
    CDischargeSection old;
    keyed_test::Read(without, old, kSection);
    EXPECT_EQ(old.GetFirstDischargeId(), 2);
    EXPECT_EQ(old.get_vertex_count(), 3);
}

TEST(DischargeSection, DamagedRecordsAreRefusedAndChangeNothing) {
    CDischargeSection section;
    section.set_vertex_list({{0, 0}, {4, 0}});
    section.SetInterpreterId(1);
    section.SetFirstDischargeId(1);
    const std::string text = keyed_test::Write(section, kSection);
    CDischargeSection dot;
    dot.set_vertex_list({{3, 3}});
    // Writing accepts a single vertex, which gives a well-formed record that only the reader's
    // minimum of two points can refuse.
    const std::string one = keyed_test::Write(dot, kSection);
    struct Case {
        const char* name;
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {"no interpreter id", keyed_test::Replaced(text, "interpreter id: 1", "number: 1"), "interpreter id"},
        {"text for a number", keyed_test::Replaced(text, "interpreter id: 1", "interpreter id: one"),
         "interpreter id"},
        {"no vertices", keyed_test::Replaced(text, "vertices", "corners"), "vertices"},
        {"non-finite point", keyed_test::Replaced(text, "4, 0", "nan, 0"), "point 1 is not a finite number"},
        {"one vertex", one, "at least 2 points, found 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDischargeSection target;
        // Three vertices and an id of 5 match none of the records, so a partly applied read would
        // show in the target.
        target.set_vertex_list({{9, 9}, {10, 9}, {11, 9}});
        target.SetInterpreterId(5);
        keyed_test::ExpectRefused(c.text, target, kSection, c.message);
    }
}

TEST(DischargeSection, TipGivesTheLengthOnlyInTheMaxMode) {
    tool_test::Canvas canvas;
    struct Case {
        const char* name;
        CPointList points;
        int mode;
        const char* tip;
    };
    // The lengths follow from a 3-4-5 triangle: 5 for one segment, and 5 + 2 = 7 with the upright
    // one added. The wording changes to a total once there is more than one segment.
    const Case cases[] = {
        {"two vertices", {{0, 0}, {3, 4}}, 118, "Discharge section\nLength 5.000 m"},
        {"three vertices", {{0, 0}, {3, 4}, {3, 6}}, 118, "Discharge section\nTotal Length 7.000 m"},
        {"min mode", {{0, 0}, {3, 4}}, 117, "Discharge section"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDischargeSection section;
        section.set_vertex_list(c.points);
        canvas.mapper.set_label_mode(c.mode);
        std::string tip;
        section.get_data_tip_text({1, 1}, 0, &canvas.mapper, tip);
        EXPECT_EQ(tip, c.tip);
    }
}

TEST(DischargeSection, DrawsEndCirclesAndWidensItsRedrawRectangle) {
    tool_test::Canvas canvas;
    CDischargeSection section;
    section.set_vertex_list({{2, 10}, {10, 10}, {18, 12}});
    section.recalc_extents();
    section.draw(canvas.dc, &canvas.mapper);
    const plat::Colour green = plat::rgb(0, 128, 0);
    // Circles at both ends in the line colour, white inside.
    EXPECT_GT(canvas.count(green, {12, 92, 28, 108}), 8);
    EXPECT_EQ(canvas.image.pixel(20, 100) & 0xFFFFFF, plat::rgb(255, 255, 255));
    EXPECT_GT(canvas.count(green, {172, 72, 188, 88}), 8);
    canvas.save("discharge_section");

    plat::Rect plain, widened;
    // The base class's rectangle is the reference, so the test pins the added margin of 150 pixels
    // whatever the line's own extents are.
    section.CPolyLine::get_redraw_rect(plain, &canvas.mapper, nullptr);
    section.get_redraw_rect(widened, &canvas.mapper, nullptr);
    EXPECT_EQ(widened.left, plain.left - 150);
    EXPECT_EQ(widened.bottom, plain.bottom + 150);

    // The discharge records are made per vertex and start at 0.
    ASSERT_EQ(section.get_data_channel(CDischargeSection::kDischargeChannel).get_count(), 3u);
    const auto* data = dynamic_cast<const CSegVertData_Discharge*>(
        section.get_channel_item(CDischargeSection::kDischargeChannel, 1).holder().object());
    ASSERT_NE(data, nullptr);
    // 304 is the last stage, so the record is shown to cover the full range of stages.
    EXPECT_EQ(*data->discharge.GetAt(304), 0.0);
}
