/*
 * Draws text boxes onto an in-memory canvas and checks pixels, picking results, field name
 * scanning and saved records. Most drawing and picking tests set up a box through place, which
 * sets its anchor, its control point and its text. Tests that need the leader line then pass the
 * box through show_leader, which edits the box's own written record and reads it back. The pixel
 * numbers rest on a canvas of ten pixels to a world unit with y pointing up, so that world (10,
 * 10) lands on pixel (100, 100).
 */
#include "model/objects/tools/text_tool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "model/objects/tools/tests/tool_canvas.h"
#include "framework/cad/drawing/drawing_tool_list.h"
#include "plat/gdi.h"

namespace {

using tool_test::Canvas;

// Doubles as the background that ink_box skips. A new text box is filled in this colour too, so
// its fill does not count as ink.
constexpr plat::Colour kWhite = plat::rgb(255, 255, 255);
constexpr plat::Colour kNavy = plat::rgb(0, 0, 128);
constexpr plat::Colour kYellow = plat::rgb(255, 255, 0);

// The error code overload keeps a folder that cannot be created from throwing here. The images are
// for looking at; the checks read the canvas itself.
void save_png(const Canvas& canvas, const std::string& name) {
    const std::filesystem::path folder = std::filesystem::path(QUARVEL_BINARY_DIR) / "test-images";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    canvas.image.write_png(folder / (name + ".png"));
}

// The bounding box of the pixels that are not white.
plat::Rect ink_box(const Canvas& canvas) {
    // Starts inverted so that the first inked pixel sets all four sides. On a blank canvas it
    // stays inverted, which the caller's check that right exceeds left turns into a failure.
    plat::Rect box{10000, 10000, -1, -1};
    for (int y = 0; y < canvas.image.height(); ++y)
        for (int x = 0; x < canvas.image.width(); ++x)
            if (canvas.image.pixel(x, y) != kWhite) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                // Right and bottom are exclusive, one past the last inked pixel, so the box can be
                // handed to Canvas::count as it is.
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
    return box;
}

// The text box's own operations never switch the leader on; a stored record does.
void show_leader(CMeasure_TextBox& box) {
    std::vector<std::string> lines = tool_test::write_record(box);
    for (std::string& line : lines)
        if (line.find("is_exterior_line") != std::string::npos) {
            // Searches from the end of the line, where the value stands. A record that already
            // says yes has nothing to replace and fails the assertion, which leaves this helper
            // but not the calling test.
            const std::size_t no = line.rfind("no");
            ASSERT_NE(no, std::string::npos) << line;
            line.replace(no, 2, "yes");
        }
    ASSERT_TRUE(tool_test::read_record(box, lines));
}

void place(CMeasure_TextBox& box, DPoint anchor, DPoint control, const std::string& text) {
    box.SetFirstPoint(anchor.x, anchor.y);
    box.SetSecondPoint(control.x, control.y);
    box.SetText(text);
    // Comes last because the points and the text have to be in place before the extents are worked
    // out from them.
    box.recalc_extents();
}

TEST(TextTool, FieldNamesAreScannedBetweenDoubleBrackets) {
    // A name counts only once its closing brackets are found: "<<a>> then <<open" yields just "a".
    // Closing brackets with no opening before them are passed over, and "<<>>" yields one empty
    // name rather than none.
    struct Case {
        std::string text;
        std::vector<std::string> names;
    } cases[] = {
        {"plain", {}},
        {"a <<x>> b <<y>>", {"x", "y"}},
        {"<<depth>> m", {"depth"}},
        {"<<open", {}},
        {"<<a>> then <<open", {"a"}},
        {">> <<b>>", {"b"}},
        {"<<>>", {""}},
    };
    for (const Case& c : cases) EXPECT_EQ(ScanFieldNames(c.text), c.names) << c.text;

    CMeasure_TextBox box;
    box.SetText("level <<h>>");
    EXPECT_TRUE(box.HasFieldNames());
    // A new text replaces the earlier field names instead of adding to them.
    box.SetText("level");
    EXPECT_FALSE(box.HasFieldNames());
}

TEST(TextTool, NewTextBoxIsFilledWhiteWithoutLeaderAndEmptyText) {
    CMeasure_TextBox box;
    EXPECT_EQ(box.GetToolCode(), kToolTextBox);
    EXPECT_EQ(box.GetShortTypeName(), "TextBox");
    EXPECT_TRUE(box.GetFilled());
    EXPECT_EQ(box.GetFillColor(), kWhite);
    EXPECT_EQ(box.GetText(), "");
    EXPECT_FALSE(box.GetFlagA() || box.GetFlagB() || box.GetFlagC() || box.GetFlagD() || box.GetFlagE());
    CMeasure_ContourLabels label;
    EXPECT_EQ(label.GetToolCode(), kToolContourLabel);
    EXPECT_TRUE(label.GetFilled());
    // These strings are the keys the tool list is searched by. Both factories must produce
    // something that is a CMeasure_TextBox, so contour labels can be handled as text boxes.
    for (const char* type : {"Text Box", "Contour Label"}) {
        const GKT_DrawingToolFactory factory = GKT_DrawingToolList::find_factory(type);
        ASSERT_NE(factory, nullptr) << type;
        const std::unique_ptr<CEntity> made = factory();
        const auto* text_box = dynamic_cast<const CMeasure_TextBox*>(made.get());
        ASSERT_NE(text_box, nullptr) << type;
        EXPECT_EQ(text_box->GetText(), "") << type;
    }
}

TEST(TextTool, TextLiesRightAndBelowItsAnchorAndTurnsAboutIt) {
    // Rotation runs counter-clockwise in degrees. At 90 the text climbs from the anchor and its
    // lower side turns to the right, hence right of the anchor but above it; at 180 it lies to the
    // left and above.
    struct Case {
        int rotation;
        bool right_of_anchor, below_anchor;
    } cases[] = {{0, true, true}, {90, true, false}, {180, false, false}};
    for (const Case& c : cases) {
        Canvas canvas;
        CMeasure_TextBox box;
        place(box, {10, 10}, {10, 10}, "Quarvel");  // anchor at pixel (100, 100)
        box.SetLabelOptions(c.rotation, false, false);
        box.draw(canvas.dc, &canvas.mapper);
        if (c.rotation == 0) save_png(canvas, "text_box");
        const plat::Rect ink = ink_box(canvas);
        ASSERT_GT(ink.right, ink.left) << c.rotation;
        const int cx = (ink.left + ink.right) / 2, cy = (ink.top + ink.bottom) / 2;
        EXPECT_EQ(cx > 100, c.right_of_anchor) << c.rotation;
        EXPECT_EQ(cy > 100, c.below_anchor) << c.rotation;
        EXPECT_GT(canvas.count(0, ink), 10) << "black text at " << c.rotation;
        // The outline of the label box sits within a few pixels of the anchor.
        EXPECT_LE(std::min({std::abs(ink.left - 100), std::abs(ink.right - 100)}), 4) << c.rotation;
        // Which edge touches the anchor depends on the rotation, so the nearer of the two is
        // measured.
        EXPECT_LE(std::min({std::abs(ink.top - 100), std::abs(ink.bottom - 100)}), 4) << c.rotation;

        plat::Point corners[4];
        ASSERT_TRUE(box.GetTextCorners(canvas.dc, canvas.mapper, corners));
        // Corners 0 and 2 are diagonal opposites. Absolute differences are needed because at 180
        // degrees their order is reversed.
        const int wide = std::abs(corners[0].x - corners[2].x), tall = std::abs(corners[0].y - corners[2].y);
        EXPECT_EQ(wide > tall, c.rotation != 90) << c.rotation;
    }
}

TEST(TextTool, FieldNameShowsTheLeaderAndPlainTextDoesNot) {
    for (const bool with_field : {true, false}) {
        Canvas canvas;
        CMeasure_TextBox box;
        place(box, {10, 15}, {3, 3}, with_field ? "H=<<head>>" : "H=head");  // control point at (30, 170)
        box.SetTextStyle(0, 1, 0);
        // Switched on in both rounds, so the field name is the only thing that decides whether the
        // leader appears.
        show_leader(box);
        box.draw(canvas.dc, &canvas.mapper);
        if (with_field) save_png(canvas, "text_box_leader");
        // The leader runs from (30, 170) to (100, 50); sample its middle part.
        const int leader = canvas.count(kNavy, {40, 70, 90, 150});
        if (with_field) {
            EXPECT_GT(leader, 30);
        } else {
            EXPECT_EQ(leader, 0);
        }
        EXPECT_EQ(box.ShowsLeader(), with_field);
    }
}

TEST(TextTool, PickingTheAnchorTheTextAndTheControlPoint) {
    Canvas canvas;
    CMeasure_TextBox box;
    place(box, {10, 10}, {3, 3}, "Label <<n>>");
    show_leader(box);
    plat::Point corners[4];
    ASSERT_TRUE(box.GetTextCorners(canvas.dc, canvas.mapper, corners));
    const plat::Point in_text{(corners[0].x + corners[2].x) / 2 + 15, (corners[0].y + corners[2].y) / 2};
    const plat::Point control = canvas.mapper.world_to_device(DPoint{3, 3});

    EXPECT_EQ(box.get_grip_cursor(&canvas.mapper, {100, 100}), plat::IDC_SIZEALL);
    EXPECT_EQ(box.get_grip_cursor(&canvas.mapper, in_text), plat::IDC_SIZEALL);
    EXPECT_EQ(box.get_grip_cursor(&canvas.mapper, control), plat::IDC_SIZENESW);
    EXPECT_EQ(box.get_grip_cursor(&canvas.mapper, {190, 10}), CEntity::kArrowCursor);
    EXPECT_TRUE(box.hit_grip(&canvas.mapper, control));
    // Reports the grip found by the latest hit_grip call, so each check must directly follow its
    // own hit.
    EXPECT_EQ(box.get_picked_grip(), 1);
    EXPECT_TRUE(box.hit_grip(&canvas.mapper, in_text));
    EXPECT_EQ(box.get_picked_grip(), 0);  // with a field name the move takes the anchor only
    EXPECT_FALSE(box.hit_grip(&canvas.mapper, {190, 10}));

    // World windows (top, left, bottom, right): over the text, over the leader, empty.
    const DPoint t = canvas.mapper.device_to_world(in_text);
    EXPECT_TRUE(box.intersects_window(t.y + 0.2, t.x - 0.2, t.y - 0.2, t.x + 0.2, &canvas.mapper, nullptr));
    // The leader runs from (3, 3) to (10, 10), so it passes through (6.5, 6.5), the middle of this
    // window.
    EXPECT_TRUE(box.intersects_window(6.6, 6.4, 6.4, 6.6, &canvas.mapper, nullptr));
    EXPECT_FALSE(box.intersects_window(19, 1, 18, 2, &canvas.mapper, nullptr));

    plat::Rect redraw;
    box.get_redraw_rect(redraw, &canvas.mapper, nullptr);
    EXPECT_LE(redraw.left, control.x);
    EXPECT_GE(redraw.bottom, control.y);
    EXPECT_GE(redraw.right, corners[2].x);
}

TEST(TextTool, RecordKeepsTextFontFillAndBorder) {
    CMeasure_TextBox box;
    const std::string face = "Liberation Serif";
    // Holds both double quotes and a field name, so the record has to bring back quoted characters
    // unchanged.
    const std::string text = "Clay \"soft\" <<su>> kPa";
    CMeasureProperties p;
    p.first_point = {2.5, -1};
    p.second_point = {4, 4};
    p.fill_colour = kYellow;
    p.is_filled = 1;
    p.font_points = 14;
    p.font_weight = 700;
    p.italic = 1;
    // The face name and the text are passed by pointer, so both strings must still be alive when
    // ApplyProperties reads them.
    p.face_name = &face;
    p.text = &text;
    box.ApplyProperties(p);
    box.SetTextStyle(2, 0, plat::rgb(1, 2, 3));
    box.SetLabelOptions(30, false, true);

    const std::vector<std::string> lines = tool_test::write_record(box);
    CMeasure_TextBox back;
    ASSERT_TRUE(tool_test::read_record(back, lines));
    // Writing the copy again compares the whole record, including values that have no check of
    // their own below.
    EXPECT_EQ(tool_test::write_record(back), lines);
    EXPECT_EQ(back.GetText(), text);
    EXPECT_EQ(back.GetFieldNames(), std::vector<std::string>{"su"});
    EXPECT_EQ(back.GetLabelFont().face, face);
    EXPECT_EQ(back.GetLabelFont().points, 14);
    EXPECT_EQ(back.GetLabelFont().weight, 700);
    EXPECT_TRUE(back.GetLabelFont().italic);
    EXPECT_EQ(back.GetFillColor(), kYellow);
    EXPECT_FALSE(back.GetTextOutline());
    EXPECT_EQ(back.GetRotation(), 30);

    CMeasure_ContourLabels label;
    label.SetText("12.5");
    CMeasure_ContourLabels label_back;
    ASSERT_TRUE(tool_test::read_record(label_back, tool_test::write_record(label)));
    EXPECT_EQ(label_back.GetText(), "12.5");
    // The first line of the record carries the type name, the same string that finds the factory.
    EXPECT_NE(tool_test::write_record(label).front().find("Contour Label"), std::string::npos);
}

}  // namespace
