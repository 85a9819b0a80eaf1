#include <gtest/gtest.h>

#include <string>

#include "framework/cad/drawing/entity_manager.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/project_settings.h"
#include "model/objects/settings/ssr_search_area.h"
#include "model/objects/tools/tests/tool_canvas.h"

namespace {

void MakeRectangle(CEnt_SSRzone& area, double x1, double y1, double x2, double y2) {
    area.set_vertex_list({{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}});
    area.recalc_extents();
}

int SelectedCount(const CEnt_SSRzone& area) { return area.count_selected_vertices(); }

}  // namespace

TEST(SSRzone, DraggedCornerRebuildsACounterClockwiseRectangle) {
    struct Case {
        const char* name;
        double x0, y0;  // lower-left corner
        int corner;
        double dx, dy;
        CPointList expected;
        int selected;
    };
    const Case cases[] = {
        {"lower-left past upper-right", 0, 0, 0, 14, 12, {{10, 10}, {14, 10}, {14, 12}, {10, 12}}, 2},
        {"upper-right outwards", 0, 0, 2, 2, 3, {{0, 0}, {12, 0}, {12, 13}, {0, 13}}, 2},
        {"lower-right left past the left side", 0, 0, 1, -15, 0, {{-5, 0}, {0, 0}, {0, 10}, {-5, 10}}, 0},
        {"far from the origin", 1e6, 2e6, 3, -1, 1, {{1e6 - 1, 2e6}, {1e6 + 10, 2e6}, {1e6 + 10, 2e6 + 11},
                                                     {1e6 - 1, 2e6 + 11}}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CEnt_SSRzone area;
        MakeRectangle(area, c.x0, c.y0, c.x0 + 10, c.y0 + 10);
        area.set_vertex_flags(c.corner, 1, 0);
        EXPECT_TRUE(area.move_selected_vertices(c.dx, c.dy));
        ASSERT_EQ(area.get_vertex_count(), 4);
        for (int i = 0; i < 4; ++i) {
            EXPECT_TRUE(area.get_vertex_point(i).is_equal(c.expected[std::size_t(i)])) << i;
        }
        EXPECT_EQ(SelectedCount(area), 1);
        EXPECT_TRUE(area.is_vertex_selected(c.selected));
        EXPECT_FALSE(area.is_clockwise());
    }
}

TEST(SSRzone, AreaWithoutFourCornersIsMovedButNotRebuilt) {
    CEnt_SSRzone area;
    area.set_vertex_list({{0, 0}, {10, 0}, {10, 10}, {5, 12}, {0, 10}});
    area.set_vertex_flags(3, 1, 0);
    EXPECT_TRUE(area.move_selected_vertices(1, 1));
    ASSERT_EQ(area.get_vertex_count(), 5);
    EXPECT_TRUE(area.get_vertex_point(3).is_equal({6, 13}));
    EXPECT_TRUE(area.get_vertex_point(4).is_equal({0, 10}));

    CEnt_SSRzone three;
    three.set_vertex_list({{0, 0}, {10, 0}, {10, 10}});
    three.set_vertex_flags(0, 1, 0);
    EXPECT_TRUE(three.move_selected_vertices(-1, 0));
    EXPECT_EQ(three.get_vertex_count(), 3);
}

TEST(SSRzone, WindowSelectsOneCornerOtherThanTheOneBefore) {
    CEnt_SSRzone area;
    MakeRectangle(area, 0, 0, 10, 10);
    // A window over corners 0 and 1 (the bottom side).
    EXPECT_TRUE(area.select_vertices_in_window(kOpSet, 1, -1, -1, 11));
    EXPECT_EQ(SelectedCount(area), 1);
    EXPECT_TRUE(area.is_vertex_selected(0));
    // The same window again moves on to the next corner in it.
    EXPECT_TRUE(area.select_vertices_in_window(kOpSet, 1, -1, -1, 11));
    EXPECT_EQ(SelectedCount(area), 1);
    EXPECT_TRUE(area.is_vertex_selected(1));
    // A window over nothing changes nothing and answers false.
    EXPECT_FALSE(area.select_vertices_in_window(kOpSet, 6, 4, 4, 6));
}

TEST(SSRzone, TipGivesExtentsInTheMaxMode) {
    tool_test::Canvas canvas;
    CEnt_SSRzone area;
    MakeRectangle(area, 1, 2, 13.5, 8);
    canvas.mapper.set_label_style(2, 0, 0xFFFFFF, 1);
    std::string tip;
    area.get_data_tip_text({1, 2}, 0, &canvas.mapper, tip);
    EXPECT_EQ(tip, "SSR Search Area\nExtents: [1, 8]  -  [13.5, 2]");
    canvas.mapper.set_label_mode(117);
    area.get_data_tip_text({1, 2}, 0, &canvas.mapper, tip);
    EXPECT_EQ(tip, "SSR Search Area");
    EXPECT_EQ(area.get_type_name(true), "SSR Search Areas");

    // Near the outline only.
    canvas.mapper.set_last_mouse(10, 200 - 40);  // world (1, 4): on the left side
    EXPECT_TRUE(area.query_capability(nullptr, &canvas.mapper, 110));
    EXPECT_FALSE(area.query_capability(nullptr, &canvas.mapper, 111));  // no context menu
    canvas.mapper.set_last_mouse(70, 200 - 50);  // world (7, 5): inside, far from the sides
    EXPECT_FALSE(area.query_capability(nullptr, &canvas.mapper, 110));
    EXPECT_FALSE(area.query_capability(nullptr, nullptr, 110));
}

TEST(SSRzone, LabelOnlyFromSymbolScaleOfAboutHalf) {
    struct Case {
        double scale;
        int size;
        bool label;
    };
    const Case cases[] = {{1.0, 90, true}, {0.56, 50, true}, {0.55, 50, true}, {0.54, 49, false}, {0.3, 27, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        EXPECT_EQ(CEnt_SSRzone::LabelFontSize(c.scale), c.size);
        tool_test::Canvas canvas;
        canvas.mapper.set_symbol_scale(c.scale);
        CEnt_SSRzone area;
        MakeRectangle(area, 2, 2, 18, 10);
        area.draw(canvas.dc, &canvas.mapper);
        // The label stands above the top-left corner (device 20, 100).
        const int label = canvas.not_white({20, 80, 120, 99});
        EXPECT_EQ(label > 0, c.label) << label;
    }
}

TEST(SSRzone, RebuildMakesOneAreaForAValidRectangleOnly) {
    GKT_EntityManager manager;
    CProjectSettings settings;
    settings.analysis().SetStrengthReduction(true);
    struct Case {
        const char* name;
        bool ssr, on;
        double x1, y1, x2, y2;
        int areas;
    };
    const Case cases[] = {
        {"valid", true, true, 0, 0, 10, 5, 1},
        {"x1 = x2", true, true, 3, 0, 3, 5, 0},
        {"corners given upside down", true, true, 0, 5, 10, 0, 1},
        {"no search area", true, false, 0, 0, 10, 5, 0},
        {"no strength reduction", false, true, 0, 0, 10, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings.analysis().SetStrengthReduction(c.ssr);
        settings.analysis().SetHasSearchArea(c.on);
        settings.analysis().SetSearchArea(c.x1, c.y1, c.x2, c.y2);
        RebuildSSRSearchArea(manager, &settings);
        RebuildSSRSearchArea(manager, &settings);  // the old area is replaced
        EXPECT_EQ(manager.count_entities(kAnyDrawOrder, kTypeSSRSearchArea, kAnyGroup), c.areas);
    }
    settings.analysis().SetStrengthReduction(true);
    settings.analysis().SetHasSearchArea(true);
    settings.analysis().SetSearchArea(0, 0, 10, 5);
    RebuildSSRSearchArea(manager, &settings);
    auto* area = dynamic_cast<CEnt_SSRzone*>(manager.get_entity(0));
    ASSERT_NE(area, nullptr);
    EXPECT_TRUE(area->get_vertex_point(2).is_equal({10, 5}));
    EXPECT_TRUE(area->is_closed());
    RebuildSSRSearchArea(manager, nullptr);
    EXPECT_EQ(manager.get_entity_count(), 0);
}
