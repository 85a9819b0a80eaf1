/*
 * Draws polylines on a small canvas and judges the result by counting pixels of one colour inside
 * chosen rectangles. World units are 10 pixels wide and y is flipped, so world (1, 5) is pixel
 * (10, 50). The rectangles are placed to separate line from markers, one segment from the next, or
 * a label from the line. Counts are mostly bounds, not exact numbers, which leaves room for
 * details of line rasterising. Segment i runs from vertex i - 1 to vertex i, and segment 0 is the
 * closing one.
 */
#include "framework/entities/poly_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/entities/view_mapper.h"
#include "plat/gdi.h"
#include "plat/image.h"
#include "framework/entities/tests/render_canvas.h"

namespace {

using entity_test::Canvas;

constexpr plat::Colour kWhite = plat::rgb(255, 255, 255);
constexpr plat::Colour kBlack = plat::rgb(0, 0, 0);
constexpr plat::Colour kBlue = plat::rgb(0, 0, 255);
constexpr plat::Colour kRed = plat::rgb(255, 0, 0);
constexpr plat::Colour kGreen = plat::rgb(0, 160, 0);


void build(CPolyLine& line, std::initializer_list<DPoint> points, bool closed = false) {
    for (const DPoint& p : points) line.append_point(p.x, p.y);
    line.set_closed(closed);
}

// Segment 2 carries two discretization points.
class MeshedPolyLine : public CPolyLine {
public:
    const CPointList& get_segment_points(int segment) const override {
        // Static because the function returns a reference, which must stay valid after the call.
        // On the canvas the two points fall on pixels (60, 70) and (80, 70).
        static const CPointList points{{6.0, 3.0}, {8.0, 3.0}};
        return segment == 2 ? points : CPolyLine::get_segment_points(segment);
    }
};

}  // namespace

TEST(PolyLineDraw, PlainPolylineDrawsItsLineAndBlackMarkers) {
    Canvas canvas;
    CPolyLine line;
    build(line, {{1, 5}, {9, 5}});
    line.draw(canvas.dc, &canvas.mapper);
    // The line runs along row 50 from column 10 to 90. The strip from 15 to 84 leaves out most of
    // the end markers, and a solid line would fill about 70 pixels of it.
    EXPECT_GT(canvas.count(kBlue, {15, 49, 85, 52}), 60);
    // A white circle outlined in the vertex colour around each vertex.
    EXPECT_GT(canvas.count(kBlack, {5, 45, 16, 56}), 4);
    EXPECT_EQ(canvas.count(kBlack, {30, 0, 70, 100}), 0);
}

TEST(PolyLineDraw, SelectedPolylineIsWhiteOverdrawnInTheHighlightStyle) {
    Canvas canvas;
    CPolyLine line;
    build(line, {{1, 5}, {9, 5}});
    line.set_highlight_colour(kRed);
    line.set_state_flag(kStateSelected);
    line.draw(canvas.dc, &canvas.mapper);
    // The strip is 60 columns wide, so a solid line would give at least 60 red pixels; fewer than
    // 50 means gaps. No blue may show in those gaps, which is why the line is first drawn over in
    // white.
    const plat::Rect middle{20, 49, 80, 52};
    EXPECT_EQ(canvas.count(kBlue, middle), 0);
    const int red = canvas.count(kRed, middle);
    EXPECT_GT(red, 15);
    EXPECT_LT(red, 50);  // dotted over white
    // The markers take the highlight colour.
    EXPECT_EQ(canvas.count(kBlack), 0);
    EXPECT_GT(canvas.count(kRed, {5, 45, 16, 56}), 4);
}

TEST(PolyLineDraw, SelectedVerticesGetTheHighlightColourAndDottedThirds) {
    Canvas canvas;
    CPolyLine line;
    build(line, {{1, 5}, {4, 5}, {9, 5}});
    line.set_highlight_colour(kRed);
    // The arguments are vertex index, selected and marked, so this selects vertex 1 without
    // marking its segment.
    line.set_vertex_flags(1, 1, 0);
    line.draw(canvas.dc, &canvas.mapper);
    EXPECT_GT(canvas.count(kRed, {35, 45, 46, 56}), 4);    // marker of vertex 1
    EXPECT_EQ(canvas.count(kRed, {5, 45, 16, 56}), 0);     // vertex 0 unselected
    // Segment 2 covers columns 40 to 90, so its first third ends near 57. Columns 47 to 54 lie
    // within that third but clear of the marker.
    EXPECT_GT(canvas.count(kRed, {47, 49, 55, 52}), 1);    // dotted third after vertex 1
    EXPECT_GT(canvas.count(kBlue, {70, 49, 85, 52}), 10);  // far part of the segment
}

TEST(PolyLineDraw, SingleVertexMarkerIsACrossOrNothing) {
    struct Case {
        int marker;
        bool drawn;
    };
    const Case cases[] = {{1, true}, {0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.marker);
        Canvas canvas;
        CPolyLine line;
        // One vertex has no segment to draw, so the marker setting alone decides whether anything
        // appears. The cross has arms of 7 pixels: 43 on the left and 57 at the bottom.
        line.append_point(5, 5);
        line.set_single_vertex_marker(c.marker);
        line.draw(canvas.dc, &canvas.mapper);
        if (c.drawn) {
            EXPECT_EQ(canvas.image.pixel(43, 50), kBlue);
            EXPECT_EQ(canvas.image.pixel(50, 57), kBlue);
            EXPECT_GT(canvas.count(kBlue), 25);
        } else {
            EXPECT_EQ(canvas.count(kWhite), 100 * 100);
        }
    }
}

TEST(PolyLineDraw, SegmentPointsAreRedCrossesOnVisibleSegments) {
    Canvas canvas;
    MeshedPolyLine line;
    build(line, {{1, 3}, {5, 3}, {9, 3}});
    // With vertex markers off and a green line, the red pixels can come from the segment points
    // alone.
    line.set_show_vertex_markers(false);
    line.set_line_colour(kGreen);
    line.set_show_segment_points(true);
    line.draw(canvas.dc, &canvas.mapper);
    EXPECT_GT(canvas.count(kRed, {56, 64, 65, 77}), 4);
    EXPECT_GT(canvas.count(kRed, {76, 64, 85, 77}), 4);
    EXPECT_EQ(canvas.count(kRed, {0, 0, 55, 100}), 0);

    Canvas hidden;
    // Hiding segment 2 must hide its points as well, although the override still returns them.
    line.set_segment_visible(2, 0);
    line.draw(hidden.dc, &hidden.mapper);
    EXPECT_EQ(hidden.count(kRed), 0);
}

TEST(PolyLineDraw, FadedClosingSegmentIsLightUnlessTheTwoVerticesAreNear) {
    Canvas canvas;
    CPolyLine line;
    build(line, {{1, 1}, {9, 1}, {9, 9}}, true);
    line.set_show_vertex_markers(false);
    line.set_closing_segment_faded(true);
    line.draw(canvas.dc, &canvas.mapper);
    // The diagonal closing segment: light pixels, none of the full line colour.
    const plat::Rect diagonal{30, 30, 70, 70};
    // The closing segment runs from (9, 9) back to (1, 1), through the middle of the canvas. It
    // must be present but paler, while the bottom edge on row 90 keeps the full colour.
    EXPECT_EQ(canvas.count(kBlue, diagonal), 0);
    EXPECT_GT(canvas.not_white(diagonal), 10);
    EXPECT_GT(canvas.count(kBlue, {20, 88, 80, 92}), 50);

    Canvas near;
    CPolyLine two;
    // The vertices are only 5 pixels apart on screen, at columns 50 and 55. Each coloured pixel
    // must then be full blue, so nothing is faded.
    build(two, {{5, 5}, {5.5, 5}}, true);
    two.set_show_vertex_markers(false);
    two.set_closing_segment_faded(true);
    two.draw(near.dc, &near.mapper);
    EXPECT_GT(near.count(kBlue), 3);
    EXPECT_EQ(near.not_white(near.image.bounds()), near.count(kBlue));
}

TEST(PolyLineDraw, MarksDrawnApartLeaveTheLinePass) {
    struct Case {
        bool apart;
        bool blue_on_marked_segment;
    };
    // When marks are drawn apart, the ordinary pass leaves the marked segment out altogether;
    // otherwise it draws that segment like the rest.
    const Case cases[] = {{false, true}, {true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.apart);
        Canvas canvas;
        CPolyLine line;
        build(line, {{1, 5}, {5, 5}, {9, 5}});
        line.set_segment_marked(2, 1);
        line.set_marks_drawn_apart(c.apart);
        line.draw_segments(false, canvas.dc, &canvas.mapper);
        // Columns 60 to 84 lie on the marked segment 2 and columns 15 to 39 on the unmarked
        // segment 1, so each pass can be checked on both.
        EXPECT_EQ(canvas.count(kBlue, {60, 49, 85, 52}) > 20, c.blue_on_marked_segment);
        EXPECT_GT(canvas.count(kBlue, {15, 49, 40, 52}), 20);

        line.set_highlight_colour(kRed);
        line.draw_marked_segments(false, canvas.dc, &canvas.mapper);
        EXPECT_GT(canvas.count(kRed, {60, 49, 85, 52}), 8);
        EXPECT_EQ(canvas.count(kRed, {15, 49, 40, 52}), 0);
        // A solid band across the line, wide enough to tell from it.
        EXPECT_GE(canvas.count(kRed, {70, 40, 71, 60}), 4);
    }
}

TEST(PolyLineDraw, DataTipShowsTheVertexUnderTheMouse) {
    Canvas canvas;
    CPolyLine line;
    build(line, {{1, 5}, {5.25, 5.5}});
    // Vertex 1 falls at about pixel (52.5, 45), so the mouse is practically on it.
    canvas.mapper.set_last_mouse(53, 45);
    canvas.mapper.set_label_style(2, kBlack, kWhite, 0);
    struct Case {
        int mode;
        const char* text;
    };
    // Both modes that give a text are tried, along with the neighbours just below and above them.
    // The vertex shows with two decimals, as set by the label style.
    const Case cases[] = {{117, "5.25, 5.50"}, {118, "5.25, 5.50"}, {116, ""}, {119, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        canvas.mapper.set_label_mode(c.mode);
        std::string text = "stale";
        line.get_data_tip_text({0, 0}, 0, &canvas.mapper, text);
        EXPECT_EQ(text, c.text);
    }
    canvas.mapper.set_label_mode(117);
    // Pixel (80, 80) is world (8, 2), with no vertex near it; the mode is one that gives text, so
    // the distance is what empties it.
    canvas.mapper.set_last_mouse(80, 80);
    std::string text = "stale";
    line.get_data_tip_text({0, 0}, 0, &canvas.mapper, text);
    EXPECT_EQ(text, "");
    line.get_data_tip_text({0, 0}, 0, nullptr, text);
    EXPECT_EQ(text, "");
    EXPECT_TRUE(line.query_capability(nullptr, &canvas.mapper, kCapabilityDataTips));
    // Data tips depend on the mapper, which supplies the mouse position and label mode, so without
    // one the capability is denied.
    EXPECT_FALSE(line.query_capability(nullptr, nullptr, kCapabilityDataTips));
    EXPECT_FALSE(line.query_capability(nullptr, &canvas.mapper, 111));
}

TEST(PolyLineDraw, DataTipTextRendersBesideThePolyline) {
    Canvas canvas;
    CPolyLine line;
    build(line, {{1, 2}, {5, 2}});
    line.draw(canvas.dc, &canvas.mapper);
    canvas.mapper.set_last_mouse(50, 80);
    canvas.mapper.set_label_mode(117);
    std::string text;
    line.get_data_tip_text({5, 2}, 0, &canvas.mapper, text);
    ASSERT_EQ(text, "5.000, 2.000");
    canvas.dc.SelectObject(plat::Font{"Arial", -12});
    canvas.dc.SetTextColor(kBlack);
    canvas.dc.SetBkMode(plat::TRANSPARENT);
    // The text goes near the top, while line and markers lie around row 80, so black pixels in
    // rows 18 to 35 belong to the text.
    canvas.dc.TextOut(5, 20, text);
    EXPECT_GT(canvas.count(kBlack, {5, 18, 95, 36}), 20);
}

TEST(PolyLineDraw, RedrawRectGrowsForVertexLabels) {
    Canvas canvas;
    CPolyLine line;
    build(line, {{2, 2}, {4, 4}});
    plat::Rect plain;
    line.get_redraw_rect(plain, &canvas.mapper, nullptr);
    line.set_show_vertex_coords(true);
    plat::Rect labelled;
    // Both rectangles come from the same line, so the margin they share cancels out and what
    // remains is the room for labels: 160 pixels sideways and 80 up and down.
    line.get_redraw_rect(labelled, &canvas.mapper, nullptr);
    EXPECT_EQ(labelled.left, plain.left - 160);
    EXPECT_EQ(labelled.right, plain.right + 160);
    EXPECT_EQ(labelled.top, plain.top - 80);
    EXPECT_EQ(labelled.bottom, plain.bottom + 80);
}

TEST(PolyLineDraw, CrossMarkerOptionDrawsCrossesDarkOnLightLinesAndLightRedOnDark) {
    constexpr plat::Colour kLightRed = plat::rgb(255, 128, 128);
    struct Case {
        const char* name;
        bool crosses;
        plat::Colour line;
        plat::Colour marker;  // the colour found beyond a circle's reach
    };
    const Case cases[] = {
        {"circles by default", false, kBlue, kBlack},
        {"blue is light enough for black crosses", true, kBlue, kBlack},
        {"navy gets light red crosses", true, plat::rgb(0, 0, 128), kLightRed},
        {"dark green gets light red crosses", true, plat::rgb(0, 100, 0), kLightRed},
        {"yellow gets black crosses", true, plat::rgb(255, 255, 0), kBlack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas;
        canvas.mapper.set_cross_vertex_markers(c.crosses);
        CPolyLine line;
        line.set_line_colour(c.line);
        // The vertex at pixel (10, 50); the line leaves it up and to the right.
        build(line, {{1, 5}, {5, 9}});
        line.draw(canvas.dc, &canvas.mapper);
        // A cross's arm reaches pixel 7, left of where a circle's edge lies.
        const plat::Rect left_arm{5, 49, 8, 52};
        // The strip covers columns 5 to 7. With crosses it must hold marker pixels, and with
        // circles none.
        EXPECT_EQ(canvas.count(c.marker, left_arm) > 0, c.crosses);
        if (c.crosses) {
            EXPECT_GT(canvas.count(c.marker, {9, 51, 12, 55}), 1);  // the arm below the vertex
        } else {
            EXPECT_GT(canvas.count(kBlack, {5, 45, 16, 56}), 4);  // the circle's outline
        }
    }
}
