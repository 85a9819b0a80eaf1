/*
 * Checks which entities a filter admits and how a segment is clipped against a window. An entity
 * first has to fit one of the filter's triples of draw order, type and group; then the mode and
 * window mode decide, and a triple that fails hands over to the next. Point-sized entities stand
 * in for real geometry, so the window result depends on one coordinate pair. Other tests cover the
 * coded setters, corner normalisation and the triple list.
 */
#include "framework/entities/entity_filter.h"

#include <string>

#include <gtest/gtest.h>

#include "framework/entities/entity.h"

namespace {

// An entity whose box is a point; it meets a window that holds the point.
class SpotEntity : public CEntity {
public:
    // Arguments come as type, group, draw order, whereas a triple is built from draw order, type,
    // group. The box collapses to (x, y), with left equal to right and top equal to bottom.
    SpotEntity(int type, int group, int order, double x, double y, bool visible = true) {
        set_type_code(type);
        set_group_code(group);
        set_draw_order(order);
        set_extents(x, y, x, y);
        set_visible(visible);
    }
    // The window arrives as top, left, bottom, right with top the larger y. The comparisons are
    // closed, so a spot on an edge or corner meets the window.
    bool intersects_window(double top, double left, double bottom, double right, GKT_ViewMapper*,
                           plat::Wnd*) const override {
        return get_left() >= left && get_left() <= right && get_top() <= top && get_top() >= bottom;
    }
};

TEST(EntityTypeTriple, DefaultsAreTheWildcardsAndTheValueOrderStartsWithTheDrawOrder) {
    // 22, 21 and 20 serve as "any type", "any group" and "any draw order" in a triple; they are
    // also the codes a plain entity carries.
    const CEntityTypeTriple any;
    EXPECT_EQ(any.type_code, 22);
    EXPECT_EQ(any.group_code, 21);
    EXPECT_EQ(any.draw_order, 20);
    const CEntityTypeTriple t(30, 4, 80);
    EXPECT_EQ(t.draw_order, 30);
    EXPECT_EQ(t.type_code, 4);
    EXPECT_EQ(t.group_code, 80);
}

TEST(EntityFilter, MatchesBySelectionTriple) {
    // The entities differ from the polyline in one code apiece, so a wrong answer points at the
    // code that was compared wrongly.
    const SpotEntity polyline(4, 80, 30, 0, 0);
    const SpotEntity line(2, 80, 30, 0, 0);
    const SpotEntity other_group(4, 81, 30, 0, 0);
    const SpotEntity other_order(4, 80, 31, 0, 0);
    const SpotEntity plain(22, 21, 20, 0, 0);

    struct Case {
        const char* name;
        // Lambdas without captures convert to this plain function pointer, which lets the table
        // hold the setup of each case.
        void (*fill)(CEntityFilter&);
        bool polyline, line, other_group, other_order, plain;
    };
    // An empty filter admits nothing. The wildcards work on the filter's side alone: a triple for
    // type 4 does not admit the plain entity, though its own type is 22.
    const Case cases[] = {
        {"no triples", [](CEntityFilter&) {}, false, false, false, false, false},
        {"wildcards", [](CEntityFilter& f) { f.add_triple(20, 22, 21); }, true, true, true, true, true},
        {"type only", [](CEntityFilter& f) { f.add_type(4); }, true, false, true, true, false},
        {"whole triple", [](CEntityFilter& f) { f.add_triple(30, 4, 80); }, true, false, false, false, false},
        {"any type of a group", [](CEntityFilter& f) { f.add_triple(20, 22, 80); }, true, true, false, true, false},
        {"any type in a draw order", [](CEntityFilter& f) { f.add_triple(31, 22, 21); }, false, false, false, true,
         false},
        {"second triple admits",
         [](CEntityFilter& f) {
             // The line enters through the type triple and the type 4 entity with draw order 31
             // through the second; the polyline has draw order 30 and fails both.
             f.add_type(2);
             f.add_triple(31, 4, 80);
         },
         false, true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CEntityFilter filter;
        c.fill(filter);
        EXPECT_EQ(filter.match(polyline), c.polyline);
        EXPECT_EQ(filter.match(line), c.line);
        EXPECT_EQ(filter.match(other_group), c.other_group);
        EXPECT_EQ(filter.match(other_order), c.other_order);
        EXPECT_EQ(filter.match(plain), c.plain);
    }
}

TEST(EntityFilter, ModesAndWindowModesDecideForTheAdmittingTriple) {
    // Window from (0, 0) to (10, 10).
    const SpotEntity inside(4, 21, 20, 5, 5);
    // x = 10 and y = 0 put this spot exactly on a corner, which counts both as meeting and as
    // inside.
    const SpotEntity on_edge(4, 21, 20, 10, 0);
    const SpotEntity outside(4, 21, 20, 15, 5);
    const SpotEntity hidden(4, 21, 20, 5, 5, false);
    CEntity undefined_box;  // the whole plane: never inside a window

    struct Case {
        const char* name;
        int mode;
        int window_mode;
        bool inside, on_edge, outside, hidden, undefined_box;
    };
    // In mode 61 the window mode decides: 14 ignores the window, 12 asks for contact and 13 for a
    // box inside. Modes 59, 60 and 62 pass spots outside the window but refuse the hidden one,
    // which mode 61 accepts with window mode 14.
    const Case cases[] = {
        {"whole entities anywhere", 61, 14, true, true, true, true, true},
        {"whole entities meeting", 61, 12, true, true, false, false, false},
        {"whole entities inside", 61, 13, true, true, false, false, false},
        {"vertex selection", 59, 13, true, true, true, false, true},
        {"segment marks", 60, 12, true, true, true, false, true},
        {"data links", 62, 14, true, true, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CEntityFilter filter;
        // The wildcard triple lets the five entities through the selection step, so the
        // differences come from the modes.
        filter.add_triple(20, 22, 21);
        filter.set_mode(c.mode);
        filter.set_window_mode(c.window_mode);
        // Two opposite corners are enough; here they are the top left and the bottom right.
        filter.set_window({10, 0}, {0, 10});
        EXPECT_EQ(filter.match(inside), c.inside);
        EXPECT_EQ(filter.match(on_edge), c.on_edge);
        EXPECT_EQ(filter.match(outside), c.outside);
        EXPECT_EQ(filter.match(hidden), c.hidden);
        EXPECT_EQ(filter.match(undefined_box), c.undefined_box);
    }
}

TEST(EntityFilter, AFailingTripleHandsOverToTheNext) {
    const SpotEntity outside(4, 80, 20, 15, 5);
    CEntityFilter filter;
    filter.add_type(4);
    // Type 4 fits the first triple and group 80 the second, so a failure in the window needs both
    // to have been tried.
    filter.add_triple(20, 22, 80);
    filter.set_window_mode(12);
    filter.set_window({0, 0}, {10, 10});
    EXPECT_FALSE(filter.match(outside)) << "both triples admit it; both fail the window";
    // The larger window reaches x = 20 and takes in the spot at x = 15; nothing else changes.
    filter.set_window({0, 0}, {20, 20});
    EXPECT_TRUE(filter.match(outside));
}

TEST(EntityFilter, CodedSettersIgnoreValuesOutsideTheirSets) {
    struct Case {
        const char* name;
        void (*set)(CEntityFilter&, int);
        int (*get)(const CEntityFilter&);
        // The lowest and highest accepted codes; the test tries both and the values one step
        // beyond them.
        int initial, low, high;
    };
    const Case cases[] = {
        {"mode", [](CEntityFilter& f, int v) { f.set_mode(v); }, [](const CEntityFilter& f) { return f.get_mode(); },
         61, 59, 62},
        {"vertex operation", [](CEntityFilter& f, int v) { f.set_vertex_operation(v); },
         [](const CEntityFilter& f) { return f.get_vertex_operation(); }, 16, 16, 18},
        {"window mode", [](CEntityFilter& f, int v) { f.set_window_mode(v); },
         [](const CEntityFilter& f) { return f.get_window_mode(); }, 14, 12, 14},
        {"pick option", [](CEntityFilter& f, int v) { f.set_pick_option(v); },
         [](const CEntityFilter& f) { return f.get_pick_option(); }, 126, 125, 127},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CEntityFilter filter;
        EXPECT_EQ(c.get(filter), c.initial);
        // The refused values are tried while the filter still has its initial value, so a setter
        // that clamped to the nearest code would show up in the mode, where 58 would become 59.
        c.set(filter, c.low - 1);
        EXPECT_EQ(c.get(filter), c.initial);
        c.set(filter, c.high + 1);
        EXPECT_EQ(c.get(filter), c.initial);
        c.set(filter, c.low);
        EXPECT_EQ(c.get(filter), c.low);
        c.set(filter, c.high);
        EXPECT_EQ(c.get(filter), c.high);
    }
}

TEST(EntityFilter, DefaultsAndStoredValues) {
    CEntityFilter filter;
    EXPECT_FALSE(filter.is_enabled());
    EXPECT_EQ(filter.get_state_code(), 25);
    EXPECT_EQ(filter.get_data_value(), -1);
    EXPECT_EQ(filter.get_triple_count(), 0);

    // The corners come in mixed up. Left is the smaller x, 2, and top the larger y, 7, because
    // world y points up.
    filter.set_window({5, 1}, {2, 7});
    double left, top, right, bottom;
    filter.get_window(left, top, right, bottom);
    EXPECT_EQ(left, 2.0);
    EXPECT_EQ(top, 7.0);
    EXPECT_EQ(right, 5.0);
    EXPECT_EQ(bottom, 1.0);

    // Device y points down, so after swapping, top is the smaller value 20 and bottom 40.
    filter.set_device_rect({30, 40, 10, 20});
    EXPECT_EQ(filter.get_device_rect(), (plat::Rect{10, 20, 30, 40}));
}

TEST(EntityFilter, TripleListOperations) {
    CEntityFilter filter;
    // Gives the triple (20, 22, 21): the type is set and the other two codes stay wildcards.
    filter.add_type(22);
    filter.add_triple(30, 4, 80);
    EXPECT_EQ(filter.get_triple_count(), 2);
    EXPECT_TRUE(filter.has_type(22));
    EXPECT_TRUE(filter.has_type(4));
    EXPECT_FALSE(filter.has_type(2)) << "22 is no wildcard for has_type";

    // Starts with three unrelated triples to show that copy_triples replaces the list instead of
    // appending to it.
    CEntityTypeTripleList copy = {CEntityTypeTriple(1, 2, 3), CEntityTypeTriple(), CEntityTypeTriple()};
    filter.copy_triples(copy);
    ASSERT_EQ(copy.size(), 2u);
    EXPECT_EQ(copy[0], CEntityTypeTriple(20, 22, 21));
    EXPECT_EQ(copy[1], CEntityTypeTriple(30, 4, 80));

    filter.clear();
    EXPECT_EQ(filter.get_triple_count(), 0);
    EXPECT_FALSE(filter.has_type(4));
}

TEST(SegmentWindowTest, ClipsSegmentsAgainstTheWindow) {
    // The window from (0, 0) to (1, 1).
    struct Case {
        const char* name;
        double x1, y1, x2, y2;
        bool meets, inside;
    };
    // Edges belong to the window, so touching a corner meets it. "Passes a corner outside" runs
    // along y = x + 1.5 and is at 1.5 when x = 0: its bounding box overlaps the window but the
    // segment does not, so comparing boxes would not do. "Cuts a corner" runs along y = x + 1 and
    // goes exactly through (0, 1).
    const Case cases[] = {
        {"crosses horizontally", -1, 0.5, 2, 0.5, true, false},
        {"beyond a corner", 2, 2, 3, 3, false, false},
        {"inside", 0.2, 0.2, 0.8, 0.8, true, true},
        {"diagonal through", -1, -1, 2, 2, true, false},
        {"one end inside", 0.5, 0.5, 5, 0.5, true, false},
        {"passes a corner outside", -1, 0.5, 0.5, 2, false, false},
        {"cuts a corner", -0.5, 0.5, 0.5, 1.5, true, false},
        {"on the right edge", 1, -1, 1, 2, true, false},
        {"ends on the edges", 0, 0, 1, 1, true, true},
        {"touches the corner", 1, 1, 2, 2, true, false},
        {"all left", -3, -5, -0.1, 5, false, false},
        {"all above", -5, 1.1, 5, 3, false, false},
        {"point inside", 0.5, 0.5, 0.5, 0.5, true, true},
        {"point outside", 1.5, 0.5, 1.5, 0.5, false, false},
        {"vertical through", 0.5, -4, 0.5, 4, true, false},
        {"reversed direction", 2, 0.5, -1, 0.5, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSegmentWindowTest test;
        // The window is set before the segment, and both stay in force while the mode changes
        // below.
        test.set_window(1, 0, 0, 1);
        test.set_segment(c.x1, c.y1, c.x2, c.y2);
        // No mode has been chosen yet, so this also fixes contact as the default mode.
        EXPECT_EQ(test.test(), c.meets) << "meets";
        // Inside needs both ends in the window; a segment with one end out meets it but is not
        // inside.
        test.set_inside_mode();
        EXPECT_EQ(test.test(), c.inside) << "inside";
        // The mode sticks to the object, so it has to go back to contact before the swapped ends
        // are tried.
        test.set_meets_mode();
        test.set_segment_points({c.x2, c.y2}, {c.x1, c.y1});
        EXPECT_EQ(test.test(), c.meets) << "meets, ends swapped";
    }
}

}  // namespace
