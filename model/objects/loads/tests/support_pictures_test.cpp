/*
 * Draws bolts, piezometric lines, discharge sections and a search area into one wide picture and
 * compares it with a stored image. Each kind has a drawing function with the same signature,
 * called with a fresh scene and canvas, and its canvas is then copied into its own tile. The scene
 * supplies the options and settings that the objects look up through the canvas mapper.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/objects/loads/bolt.h"
#include "model/objects/groundwater/discharge_section.h"
#include "model/objects/settings/display_options.h"
#include "model/objects/groundwater/piezometric_line.h"
#include "model/objects/settings/project_settings.h"
#include "model/objects/settings/ssr_search_area.h"
#include "model/objects/settings/tests/settings_hook.h"
#include "model/objects/tools/tests/tool_canvas.h"
#include "platform/testing/image_probe.h"

namespace fs = std::filesystem;

namespace {

// Tiles are copied side by side at this spacing in pixels, so it has to match the canvas width, or
// tiles would overlap or leave gaps.
constexpr int kTile = 200;

struct Scene {
    CModelDisplayOptions options;
    settings_test::SettingsHook hook;

    // Must run before any drawing. The mapper gets the addresses of the members, so the scene has
    // to outlive the use of the canvas.
    void attach(tool_test::Canvas& canvas) {
        canvas.mapper.set_hook(&options, 0, true);
        canvas.mapper.set_hook(&hook, 1, true);
        canvas.mapper.get_draw_context().prepare(canvas.dc, canvas.mapper);
    }
};

// One bolt of each type: a tieback with its bond, cables and Swellex with face
// plates, the cable with bulges; the last drawn faded (not yet installed).
void DrawBolts(Scene& scene, tool_test::Canvas& canvas) {
    CModelData& data = scene.hook.settings.model_data();
    for (int type = 0; type <= 4; ++type) data.bolts[std::size_t(type)].bolt_type = type;
    data.bolts[2].bulges_on = 1;
    data.bolts[2].SetBulges({25, 50, 75});
    data.bolts[4].bond_length_percentage = 40;
    scene.options.current_stage = 1;
    scene.options.line_thickness = 2;  // a bond wider than the bolt shows round it
    // The sixth bolt wraps round to property 0 through type % 5, and its install stage 3 lies
    // after the current stage 1, which fades it.
    for (int type = 0; type <= 5; ++type) {
        CSupport_Bolts bolt;
        // The starts run from 1.5 to 17.5, so the last bolt ends at x = 19, inside a tile 20 units
        // wide.
        const double x = 1.5 + 3.2 * type;
        bolt.set_vertex_list({{x, 3}, {x + 1.5, 17}});
        bolt.SetPropertyIndex(type % 5);
        if (type == 5) bolt.SetInstallStage(3);
        bolt.draw(canvas.dc, &canvas.mapper);
    }
}

void DrawPiezometricLines(Scene&, tool_test::Canvas& canvas) {
    const CPointList lines[] = {{{1, 12}, {8, 14}, {19, 11}}, {{1, 5}, {10, 7}, {19, 4}}};
    for (int i = 0; i < 2; ++i) {
        CPiezometricLineEntity line;
        line.SetNumber(i + 1);
        line.set_vertex_list(lines[i]);
        line.recalc_extents();
        line.draw(canvas.dc, &canvas.mapper);
    }
}

void DrawDischargeSections(Scene&, tool_test::Canvas& canvas) {
    const CPointList sections[] = {{{2, 3}, {10, 6}, {18, 9}}, {{3, 15}, {17, 17}}};
    for (const CPointList& points : sections) {
        CDischargeSection section;
        section.set_vertex_list(points);
        section.draw(canvas.dc, &canvas.mapper);
    }
}

void DrawSearchArea(Scene&, tool_test::Canvas& canvas) {
    CEnt_SSRzone area;
    area.set_vertex_list({{3, 4}, {17, 4}, {17, 14}, {3, 14}});
    area.recalc_extents();
    area.draw(canvas.dc, &canvas.mapper);
}

}  // namespace

// The fixture shows the support and groundwater objects as a person sees them.
TEST(SupportPictures, ObjectsDrawAsTheReviewedPicture) {
    const std::vector<std::pair<const char*, std::function<void(Scene&, tool_test::Canvas&)>>> tiles = {
        {"bolts", DrawBolts},
        {"piezometric lines", DrawPiezometricLines},
        {"discharge sections", DrawDischargeSections},
        {"search area", DrawSearchArea},
    };
    const int columns = int(tiles.size());
    plat::Image picture(columns * kTile, kTile, plat::rgb(255, 255, 255));
    for (int i = 0; i < columns; ++i) {
        SCOPED_TRACE(tiles[std::size_t(i)].first);
        Scene scene;
        tool_test::Canvas canvas;
        scene.attach(canvas);
        tiles[std::size_t(i)].second(scene, canvas);
        // Reports an empty tile under its own name, before the comparison of the whole picture.
        EXPECT_GT(canvas.not_white(canvas.image.bounds()), 0) << "draws nothing";
        picture.blit(i * kTile, 0, canvas.image);
    }
    // The separators at x = 200, 400 and 600 cover the first pixel column of the tile to their
    // right, so they are drawn after the tiles are copied.
    for (int x = kTile; x < columns * kTile; x += kTile) picture.fill_rect({x, 0, x + 1, kTile}, plat::rgb(200, 200, 200));

    std::vector<plat::Rect> areas;
    // An area starts one pixel inside its tile, for example 201 to 400, which keeps the separator
    // out of it.
    for (int i = 0; i < columns; ++i) areas.push_back({i * kTile + 1, 0, (i + 1) * kTile, kTile});
    tool_test::expect_like_reviewed_picture(picture, "support_objects.png", areas);
}
