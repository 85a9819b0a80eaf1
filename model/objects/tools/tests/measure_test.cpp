/*
 * Covers the base class shared by the drawing tools: its stored record, setters, geometry,
 * anchors, copying and basic drawing. TestTool opens protected fields, so a tool can be given
 * values and codes that the public setters would refuse. Record tests turn a tool into text lines
 * with write_record, sometimes alter those lines, and feed them to a fresh tool with read_record;
 * comparing lines again shows whether anything was lost. The remaining tests call the tool
 * directly or count pixels on a canvas, and the last one checks the function that tells whether a
 * segment meets a box.
 */
#include "model/objects/tools/measure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/file_section.h"
#include "framework/entities/view_mapper.h"
#include "plat/gdi.h"
#include "plat/image.h"
#include "framework/entities/tests/render_canvas.h"

namespace {

// A tool of any code whose fields the tests can reach.
class TestTool : public CMeasure {
public:
    // Writes the field directly and so passes by SetToolCode, which ignores codes it does not
    // accept. Some tests depend on building a tool with such a code.
    explicit TestTool(int code = kToolTextBox) { m_tool_code = code; }

    // Moves many fields away from their defaults, so a value that is not stored or not read back
    // cannot pass unnoticed by happening to equal the default.
    void set_unusual_values() {
        m_pen_line_style = 2;
        m_text_outline = false;
        m_text_colour = plat::rgb(10, 20, 30);
        m_rotation_degrees_ccw = -45;
        m_dim_text_flag = kDimTextOnly;
        m_is_dimension_units = true;
        m_num_decimal_places = 4;
        m_dimension_style = kDimVertical;
        // Texts are stored between quotes, so quotes within the name check that reading finds the
        // true end of the value.
        m_file_name = "plan \"north\".bmp";
        m_path_name = "/home/user/plans";
        m_transparent_colour = plat::rgb(1, 2, 3);
        m_fill_colour = plat::rgb(200, 100, 50);
        m_x_axis_spacing = 0.1;
        // A value this small would turn into zero if it were written with six fixed decimals.
        m_y_axis_spacing = 2.5e-7;
        m_arc_begin = -30.0;
        // Fifteen significant digits, to catch a writer that rounds to fewer.
        m_arc_end = 123.456789012345;
        m_arrow_at_tail = true;
        m_axis_global_coords = false;
        m_hatch_style_index = 5;
        m_line_weight = 3;
        m_move_locked = true;
        m_alpha_percent = 75;
        set_line_colour(plat::rgb(0, 128, 0));
        // The last member marks the font as valid; tests that need a tool with no font pass false
        // there, with zeros.
        SetLabelFont(CMeasureLabelFont{14, 700, true, "Liberation Serif", true});
        m_text = "Soil: clay, \"wet\"";
        CPointList points;
        // Fractions, a large value and a negative zero go through the vertex list, which the
        // record stores apart from the single values.
        for (const DPoint& p : {DPoint{0.5, -1.25}, DPoint{1e6, 3.0}, DPoint{-0.0, 7.125}}) points.append(p);
        set_vertex_list(points);
    }
    int code() const { return m_tool_code; }
    void set_arrow_ends(bool head, bool tail) {
        m_arrow_at_head = head;
        m_arrow_at_tail = tail;
    }
    int hatch() const { return m_hatch_style_index; }
};

// False stands for writing, both for the section and for the exchange, and the two must agree. The
// tool's own answer goes to the optional pointer, since the return value is already taken by the
// lines.
std::vector<std::string> write_record(CMeasure& tool, bool* answer = nullptr) {
    GKT_FileSection section(false, "Drawing Tool %d", 1);
    const bool ok = tool.exchange_file_section(false, section, nullptr);
    if (answer) *answer = ok;
    return section.lines();
}

// Reads the lines as the section "Drawing Tool 1" of a file.
void read_record(CMeasure& tool, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    GKT_TextFile file;
    // The lines from write_record stop before the section's closing line, so it is added here to
    // mark where the section ends.
    file.open_text(text + "Drawing Tool 1 end:\n");
    GKT_FileSection section(true, "Drawing Tool %d", 1);
    // Two steps in a fixed order: the section first takes its lines from the file, then the tool
    // takes its values from the section.
    section.exchange_with_file(file);
    tool.exchange_file_section(true, section, nullptr);
}

// Collects the values under one key in the order they were written, so a key that occurs twice
// gives two entries. Quotes around a text are kept: a font name comes back as "Arial" with its
// quotes.
std::vector<std::string> values_of(const std::vector<std::string>& lines, const std::string& key) {
    std::vector<std::string> values;
    for (const std::string& line : lines) {
        const auto start = line.find_first_not_of(' ');
        // The colon is part of the comparison, so a key does not match a longer one that merely
        // begins with it. Indentation before the key is skipped.
        if (start != std::string::npos && line.compare(start, key.size() + 1, key + ":") == 0)
            values.push_back(line.substr(line.find_first_not_of(' ', start + key.size() + 1)));
    }
    return values;
}

TEST(MeasureRecord, WritesAndReadsBackTheSameBytes) {
    TestTool tool;
    tool.set_unusual_values();
    const std::vector<std::string> written = write_record(tool);
    // Two empty records would also be equal, so the comparison below needs proof that something
    // was written.
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(values_of(written, "item_type"), std::vector<std::string>{"\"Text Box\""});

    TestTool copy;
    read_record(copy, written);
    // This one comparison covers the whole record; the checks after it show that the values also
    // reach the getters and the label painter.
    EXPECT_EQ(write_record(copy), written);

    EXPECT_EQ(copy.GetText(), "Soil: clay, \"wet\"");
    EXPECT_EQ(copy.GetFileName(), "plan \"north\".bmp");
    EXPECT_EQ(copy.get_vertex_count(), 3);
    EXPECT_EQ(copy.get_vertex_point(1).x, 1e6);
    EXPECT_EQ(copy.get_line_colour(), plat::rgb(0, 128, 0));
    EXPECT_TRUE(copy.GetMoveLocked());
    const CMeasureLabelFont& font = copy.GetLabelFont();
    EXPECT_EQ(font.points, 14);
    EXPECT_EQ(font.weight, 700);
    EXPECT_TRUE(font.italic);
    EXPECT_EQ(font.face, "Liberation Serif");
    EXPECT_EQ(copy.GetLabelPainter().GetPointSize(), 14) << "the painter takes the font read";
    EXPECT_FALSE(copy.GetTextOutline());
}

TEST(MeasureRecord, KeepsTheTwoFillColoursApartByTheirOrder) {
    TestTool tool(kToolImage);
    tool.set_unusual_values();
    // Gives the two colours different values. Both are stored under the same key, so nothing but
    // their position in the record separates them.
    tool.SetTransparentColor(plat::rgb(255, 0, 255));
    const std::vector<std::string> written = write_record(tool);
    EXPECT_EQ(values_of(written, "fill_color"), (std::vector<std::string>{"255, 0, 255", "200, 100, 50"}))
        << "transparent colour first, fill colour second";

    TestTool copy(kToolImage);
    read_record(copy, written);
    EXPECT_EQ(copy.GetTransparentColor(), plat::rgb(255, 0, 255));
    EXPECT_EQ(copy.GetFillColor(), plat::rgb(200, 100, 50));
}

TEST(MeasureRecord, ToolsWithoutOwnFontStoreTheFixedFont) {
    TestTool tool(kToolRectangle);
    // A rectangle tool accepts this font, but its record must show the fixed one: 12 points,
    // weight 400, upright Arial.
    tool.SetLabelFont(CMeasureLabelFont{20, 700, true, "Courier", true});
    const std::vector<std::string> written = write_record(tool);
    EXPECT_EQ(values_of(written, "font_size"), std::vector<std::string>{"12"});
    EXPECT_EQ(values_of(written, "font_weight"), std::vector<std::string>{"400"});
    EXPECT_EQ(values_of(written, "font_italic"), std::vector<std::string>{"0"});
    EXPECT_EQ(values_of(written, "font_name"), std::vector<std::string>{"\"Arial\""});

    TestTool dimension(kToolDimLength);
    // A dimension tool does store its own font, so an unset one appears as zeros and an empty name
    // and is not replaced by the fixed font.
    dimension.SetLabelFont(CMeasureLabelFont{0, 0, false, "", false});
    const std::vector<std::string> zeros = write_record(dimension);
    EXPECT_EQ(values_of(zeros, "font_size"), std::vector<std::string>{"0"}) << "no font: a record of zeros";
    EXPECT_EQ(values_of(zeros, "font_name"), std::vector<std::string>{"\"\""});
}

TEST(MeasureRecord, CodeWithoutItemTypeWritesNothing) {
    for (int code : {12059, 12065}) {
        TestTool tool(code);
        // Starts as true, so the false expected below must have come from the exchange.
        bool answer = true;
        EXPECT_TRUE(write_record(tool, &answer).empty()) << code;
        EXPECT_FALSE(answer) << code;
    }
}

TEST(MeasureRecord, MissingOrBadValuesAreSectionErrors) {
    TestTool tool;
    const std::vector<std::string> written = write_record(tool);
    // One key each for a plain number, a colour, the line count of the text and the start of the
    // vertex list, so each kind of entry is shown to be required.
    for (const std::string key : {"alpha_percent", "entity_color", "number of lines in entity_text", "vertices start"}) {
        std::vector<std::string> damaged;
        for (const std::string& line : written)
            if (line.find(key + ":") == std::string::npos) damaged.push_back(line);
        // Makes sure that a line was really taken out; with a misspelt key the record would still
        // be whole.
        ASSERT_LT(damaged.size(), written.size()) << key;
        TestTool copy;
        EXPECT_THROW(read_record(copy, damaged), GKT_FileSectionException) << key;
    }
    // Here the key is present but its value is a word where a number belongs, which must raise the
    // same exception.
    std::vector<std::string> bad = written;
    for (std::string& line : bad)
        if (line.find("line_weight:") != std::string::npos) line = "line_weight: heavy";
    TestTool copy;
    EXPECT_THROW(read_record(copy, bad), GKT_FileSectionException);
}

TEST(MeasureRecord, StoredValuesOutsideTheirRangeKeepTheDefault) {
    TestTool tool;
    std::vector<std::string> written = write_record(tool);
    for (std::string& line : written) {
        // Both values are well-formed numbers outside their range. Unlike a word in place of a
        // number, they raise no error, and the fresh tool keeps its default.
        if (line.find("hatch_style_index:") != std::string::npos) line = "hatch_style_index: 9";
        if (line.find("dimension_style:") != std::string::npos) line = "dimension_style: 12104";
    }
    TestTool copy;
    read_record(copy, written);
    EXPECT_EQ(copy.hatch(), 2);
    EXPECT_EQ(copy.GetDimensionStyle(), kDimAligned);
}

TEST(Measure, ConstructionDefaults) {
    // Other tests lean on these defaults: navy for arrow heads, cyan for the selection line, and
    // two vertices from the start.
    TestTool tool(kToolMeasure);
    EXPECT_EQ(tool.get_type_code(), kMeasureEntityType);
    EXPECT_EQ(tool.get_extents_class(), kExtentsXY2);
    EXPECT_EQ(tool.get_line_colour(), plat::rgb(0, 0, 128));
    EXPECT_EQ(tool.get_highlight_colour(), plat::rgb(0, 255, 255));
    EXPECT_TRUE(tool.grips_enabled());
    EXPECT_FALSE(tool.get_show_vertex_markers());
    ASSERT_EQ(tool.get_vertex_count(), 2);
    EXPECT_EQ(tool.GetFirstPoint().x, 1.0);
    EXPECT_EQ(tool.GetSecondPoint().y, 0.0);
    EXPECT_EQ(tool.GetFillColor(), plat::rgb(0, 0, 255));
    EXPECT_EQ(tool.GetTransparentColor(), plat::rgb(255, 255, 255));
    EXPECT_EQ(tool.GetDimTextFlag(), kDimValueOnly);
    EXPECT_EQ(tool.GetAlphaPercent(), 20);
    EXPECT_EQ(tool.GetLabelPainter().get_head_angle(), 17.0);
}

TEST(Measure, RangedSettersIgnoreOutsideValues) {
    TestTool tool;
    // A valid value is set first, so the check shows that the refused one leaves the last good
    // value in place and does not reset it.
    tool.SetDimensionStyle(kDimHorizontal);
    tool.SetDimensionStyle(12104);
    EXPECT_EQ(tool.GetDimensionStyle(), kDimHorizontal);
    tool.SetDimTextFlag(12229);
    EXPECT_EQ(tool.GetDimTextFlag(), kDimValueOnly);
    // 6 and -1 are both refused, and the hatch stays at its default of 2. An index of 5 is still
    // valid, as the record test reads it back.
    tool.SetHatchStyleIndex(6);
    tool.SetHatchStyleIndex(-1);
    EXPECT_EQ(tool.hatch(), 2);
    tool.SetImageScaleStyle(12203);
    EXPECT_EQ(tool.GetImageScaleStyle(), kImageScaleFirst);
    // 12059 and 12065 are also the codes for which no record is written, so the setter keeps a
    // tool from taking on a code it could not store.
    for (int code : {12049, 12059, 12065, 12067}) {
        tool.SetToolCode(code);
        EXPECT_EQ(tool.code(), kToolTextBox) << code;
    }
    // An accepted code shows that the refusals above were not a setter that ignores everything.
    tool.SetToolCode(kToolWaterLevel);
    EXPECT_EQ(tool.code(), kToolWaterLevel);
}

TEST(Measure, AngleAndLength) {
    struct Case {
        DPoint to;
        double angle;
    };
    // The first case is shorter than a millionth of a unit: its plain arc tangent would give about
    // 281 degrees, but such a short line counts as angle 0. The last one lies just below the x
    // axis and must come out slightly under 360, not negative.
    for (const Case& c : {Case{{1e-7, -5e-7}, 0.0}, Case{{0, -2}, 270.0}, Case{{3, 3}, 45.0},
                          Case{{-1, 0}, 180.0}, Case{{1, -1e-3}, 359.94270422}}) {
        TestTool tool;
        tool.SetFirstPoint(0, 0);
        tool.SetSecondPoint(c.to.x, c.to.y);
        EXPECT_NEAR(tool.GetAngle(), c.angle, 1e-7) << c.to.x << "," << c.to.y;
        // A full turn is reported as 0, so 360 itself must not appear.
        EXPECT_LT(tool.GetAngle(), 360.0);
    }
    TestTool tool;
    tool.SetFirstPoint(1, 1);
    // The points are 3 apart in x and 4 in y, so the length is 5.
    tool.SetSecondPoint(4, 5);
    EXPECT_DOUBLE_EQ(tool.GetLength(), 5.0);
}

TEST(Measure, AnchorsFollowThePickedVertex) {
    struct Case {
        bool closed;
        int picked;
        std::vector<double> xs;  // x of each anchor; vertex i lies at x = i
    };
    // An open line's end vertex has one neighbour, an inner vertex two. On a closed line the ends
    // are neighbours as well, and the one across the gap comes first: picking 0 gives 3 then 1,
    // picking 3 gives 0 then 2. With no vertex picked, or the whole figure, there are no anchors.
    for (const Case& c : {Case{false, 0, {1}}, Case{false, 3, {2}}, Case{false, 2, {1, 3}}, Case{true, 0, {3, 1}},
                          Case{true, 3, {0, 2}}, Case{false, -1, {}}, Case{false, kPickedWholePolyline, {}}}) {
        TestTool tool;
        CPointList points;
        for (int i = 0; i < 4; ++i) points.append(DPoint{double(i), 0.0});
        tool.set_vertex_list(points);
        tool.set_closed(c.closed);
        tool.set_picked_grip(c.picked);
        std::vector<double> xs;
        for (int i = 0; i < tool.get_anchor_count(); ++i) xs.push_back(tool.get_anchor(i).x);
        EXPECT_EQ(xs, c.xs) << "closed " << c.closed << " picked " << c.picked;
    }
    TestTool tool;
    tool.set_picked_grip(1);
    tool.set_grip_edit(false);
    EXPECT_EQ(tool.get_picked_grip(), -1) << "leaving grip editing forgets the grip";
}

TEST(Measure, AnswersOnlyItsCapabilitiesAndNoDataTip) {
    TestTool tool;
    EXPECT_FALSE(tool.query_capability(nullptr, nullptr, 110));
    EXPECT_TRUE(tool.query_capability(nullptr, nullptr, 111));
    EXPECT_TRUE(tool.query_capability(nullptr, nullptr, 112));
    EXPECT_FALSE(tool.query_capability(nullptr, nullptr, 113));
    // Starts with text in it, so the tip has to be cleared by the call and not just left alone.
    std::string tip = "old";
    tool.get_data_tip_text({0, 0}, 0, nullptr, tip);
    EXPECT_TRUE(tip.empty());
}

TEST(Measure, CopyTakesStyleAndGeometryButKeepsTheToolCode) {
    TestTool source(kToolTextBox);
    source.set_unusual_values();
    TestTool target(kToolRectangle);
    target.copy_from(&source);
    EXPECT_EQ(target.code(), kToolRectangle);
    EXPECT_EQ(target.GetText(), source.GetText());
    EXPECT_EQ(target.get_vertex_count(), 3);
    EXPECT_EQ(target.GetLabelFont().face, "Liberation Serif");
    // The source cannot serve for this comparison, because its tool code differs and the record
    // depends on that code. A second rectangle filled from the same source gives the record to
    // expect.
    TestTool record_source(kToolRectangle);
    record_source.copy_from(&source);
    EXPECT_EQ(write_record(target), write_record(record_source));

    // The target keeps the font it took from the first source, so copying from a tool without a
    // font does not wipe it.
    TestTool no_font(kToolTextBox);
    no_font.SetLabelFont(CMeasureLabelFont{0, 0, false, "", false});
    target.copy_from(&no_font);
    EXPECT_EQ(target.GetLabelFont().face, "Liberation Serif") << "an invalid font is not copied";
}

TEST(Measure, TextStyleAndPoints) {
    TestTool tool;
    // The second argument decides the outline: 0 switches it off, and 2 in the later call switches
    // it on again.
    tool.SetTextStyle(3, 0, plat::rgb(9, 8, 7));
    EXPECT_FALSE(tool.GetTextOutline());
    EXPECT_EQ(tool.GetTextColor(), plat::rgb(9, 8, 7));
    tool.SetTextStyle(3, 2, 0);
    EXPECT_TRUE(tool.GetTextOutline());
    // A new tool has two vertices, so the dimension point is added as the third, at index 2.
    tool.SetDimensionPoint(7, 8);
    ASSERT_EQ(tool.get_vertex_count(), 3);
    EXPECT_EQ(tool.get_vertex_point(2).y, 8.0);
}

using entity_test::Canvas;

TEST(MeasureDrawing, ArrowHeadsSitAtTheChosenEnds) {
    const plat::Colour navy = plat::rgb(0, 0, 128);
    struct Case {
        bool head, tail;
    };
    for (const Case& c : {Case{true, false}, Case{false, true}, Case{true, true}}) {
        Canvas canvas;
        TestTool tool(kToolArrow);
        tool.SetFirstPoint(1, 5);
        tool.SetSecondPoint(9, 5);
        tool.set_arrow_ends(c.head, c.tail);
        // Draws the heads without the shaft, so ink near an end point can only belong to a head.
        tool.DrawArrowHeads(canvas.dc, &canvas.mapper);
        // On this canvas one world unit is 10 pixels, which puts the two points at (10, 50) and
        // (90, 50).
        const plat::Rect near_first{5, 40, 16, 60}, near_second{84, 40, 95, 60};
        // Comparing with the flag itself also checks the other direction: an end that was not
        // chosen must have no navy at all. The head flag belongs to the first point, the tail flag
        // to the second.
        EXPECT_EQ(canvas.count(navy, near_first) > 0, c.head) << c.head << c.tail;
        EXPECT_EQ(canvas.count(navy, near_second) > 0, c.tail) << c.head << c.tail;
    }
}

TEST(MeasureDrawing, SelectionLineRunsBetweenTheFirstTwoPoints) {
    Canvas canvas;
    TestTool tool;
    tool.SetFirstPoint(1, 2);
    tool.SetSecondPoint(9, 2);
    tool.DrawSelectionLine(canvas.dc, &canvas.mapper);
    const plat::Colour cyan = plat::rgb(0, 255, 255);
    // World y = 2 falls on row 80, and the line runs about 80 pixels from column 10 to 90. At
    // least 70 cyan pixels allow for uneven ends.
    EXPECT_GE(canvas.count(cyan, {10, 78, 90, 82}), 70);
    EXPECT_EQ(canvas.count(cyan, {0, 0, 100, 70}), 0);
}

TEST(MeasureDrawing, ArrowRedrawRectMakesRoomForTheHeads) {
    Canvas canvas;
    TestTool plain(kToolLine), arrow(kToolArrow);
    // Both tools get the same points, so any difference between their rectangles is due to the
    // arrow code alone.
    for (TestTool* tool : {&plain, &arrow}) {
        tool->SetFirstPoint(2, 5);
        tool->SetSecondPoint(8, 5);
    }
    plat::Rect base, grown;
    plain.get_redraw_rect(base, &canvas.mapper, nullptr);
    arrow.get_redraw_rect(grown, &canvas.mapper, nullptr);
    // The room is a fifth of an inch in device pixels, cut to a whole number: at 96 dots per inch
    // 19.2 becomes 19. It is worked out for each axis, as the two resolutions may differ.
    const int dx = int(0.2 * canvas.dc.GetDeviceCaps(plat::LOGPIXELSX));
    const int dy = int(0.2 * canvas.dc.GetDeviceCaps(plat::LOGPIXELSY));
    EXPECT_EQ(grown.left, base.left - dx);
    EXPECT_EQ(grown.right, base.right + dx);
    EXPECT_EQ(grown.top, base.top - dy);
    EXPECT_EQ(grown.bottom, base.bottom + dy);
}

}  // namespace

// Touching counts as meeting, so a segment along an edge or through just a corner gives true.
// "Past a corner" is the case a simple comparison of bounds gets wrong: from (-2, 4) to (1, 7) the
// ranges overlap the box, but at x = 0 the line is already at y = 6. Upright segments and single
// points are included because they have no extent in one or both directions.
TEST(Measure, SegmentMeetsBoxCountsTheEdges) {
    struct Case {
        const char* name;
        double ax, ay, bx, by;
        bool meets;
    };
    // The box 0..10 x 0..5.
    const Case cases[] = {
        {"inside", 2, 1, 8, 4, true},
        {"crossing", -5, 2, 15, 3, true},
        {"one end inside", 5, 2, 20, 30, true},
        {"touching an edge", 3, 5, 7, 9, true},
        {"along an edge", -2, 0, 12, 0, true},
        {"through a corner", -1, 6, 1, 4, true},
        {"past a corner", -2, 4, 1, 7, false},
        {"above", 0, 6, 10, 6, false},
        {"left, upright", -1, -3, -1, 8, false},
        {"ends short of the box", -5, 2, -0.1, 2, false},
        {"a point inside", 4, 4, 4, 4, true},
        {"a point outside", 11, 4, 11, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SegmentMeetsBox(c.ax, c.ay, c.bx, c.by, 0, 0, 10, 5), c.meets);
        // Swapping the ends must not change the answer, so clipping from either end is covered.
        EXPECT_EQ(SegmentMeetsBox(c.bx, c.by, c.ax, c.ay, 0, 0, 10, 5), c.meets) << "either direction";
    }
}
