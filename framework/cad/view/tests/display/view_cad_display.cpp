// The CAD view in a window on the display: a polyline drawn with the mouse
// and the keyboard as a user makes them, through the toolkit's events, the
// view, the state machine and the paint, then read back from the screen.
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/cad/document/tests/test_document.h"
#include "framework/cad/drawing/drawing_tool_list.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/cad/interaction/state_machine.h"
#include "framework/cad/view/view_cad.h"
#include "framework/entities/poly_line.h"
#include "plat/command.h"
#include "plat/image.h"
#include "platform/src/wx/dialog_runner.h"
#include "platform/src/wx/wx_test_window.h"
#include "platform/testing/image_probe.h"
#include "platform/testing/screen_capture.h"
#include "platform/testing/temp_folder.h"

namespace {

constexpr plat::Colour kRed = plat::rgb(255, 0, 0);
constexpr int kToolType = 1000;

class RedTool : public CPolyLine, public GKT_DrawingTool {
public:
    RedTool() {
        set_type_code(kToolType);
        set_line_colour(kRed);
        set_line_width(3);
    }
    void SetInProgress(bool) override {}
    void SetSquare(bool) override {}
    void SetDimensionStyle(int) override {}
};

std::unique_ptr<CEntity> make_red_tool() { return std::make_unique<RedTool>(); }
const GKT_DrawingToolRegistrar registrar{"PolyLine", &make_red_tool};

TEST(ViewCADDisplay, DrawsAPolylineFromTheMouseAndShowsItOnTheScreen) {
    cad_test::ScratchUser user;
    GKT_DocServices services;
    services.undo_settings = &user.settings;
    services.store = user.store.get();
    services.default_extension = "fea";
    GKT_Doc doc(services);
    doc.OnNewDocument();
    doc.get_entity_manager().set_option(kOptionSnap, kActionOff, false);
    doc.get_entity_manager().set_option(kOptionOrtho, kActionOff, false);

    GKT_ViewCAD view;
    doc.AddView(&view);
    plat::wx::TestWindow window(view, "Quarvel view", {640, 480});
    ASSERT_TRUE(plat::wx::pump_until([&] { return window.host().client_rect().width() == 640; }, 5000));
    view.OnInitialUpdate();
    // Ten pixels a unit: world (x, y) at client (10 x, 480 - 10 y).
    view.get_mapper()->set_world_origin(0.0, 48.0);
    view.get_mapper()->set_world_size(64.0, 48.0);
    view.Invalidate();
    plat::wx::wait_for_frames();

    ASSERT_TRUE(plat::execute_command(view, GKT_CMD_TOOL_POLYLINE));
    const plat::Point origin = window.client_origin();
    const auto click = [&](int x, int y) {
        plat::wx::move_mouse({origin.x + x, origin.y + y});
        plat::wx::press_left();
        plat::wx::release_left();
    };
    click(100, 100);
    click(400, 100);
    click(400, 300);
    plat::wx::move_mouse({origin.x + 250, origin.y + 400});
    plat::wx::press_key(plat::VK_RETURN);
    ASSERT_TRUE(plat::wx::pump_until([&] { return doc.get_state_machine()->current_state() == GKT_S_IDLE; }, 3000));

    std::vector<RedTool*> tools;
    for (CEntity* e : doc.get_entity_manager().entities())
        if (auto* tool = dynamic_cast<RedTool*>(e)) tools.push_back(tool);
    ASSERT_EQ(tools.size(), 1u);
    ASSERT_EQ(tools[0]->get_vertex_count(), 3);
    EXPECT_NEAR(tools[0]->get_vertex_point(1).x, 40.0, 1e-9);
    EXPECT_NEAR(tools[0]->get_vertex_point(1).y, 38.0, 1e-9);
    std::vector<std::string> names;
    doc.get_undo_names(names, true);
    EXPECT_EQ(names, (std::vector<std::string>{"PolyLine"}));

    // What was asked to be drawn is on the screen before xwd reads it.
    plat::wx::wait_for_frames();
    TempFolder folder("view-display");
    std::string error;
    const std::optional<plat::Image> screen = plat::fake::capture_screen(folder.path(), &error);
    ASSERT_TRUE(screen) << error;
    // The first segment along client row 100, the second down column 400.
    const int along = plat::fake::count_colour(
        *screen, kRed, {origin.x + 110, origin.y + 98, origin.x + 390, origin.y + 103});
    const int down = plat::fake::count_colour(
        *screen, kRed, {origin.x + 398, origin.y + 110, origin.x + 403, origin.y + 290});
    EXPECT_GE(along, 280 * 2);
    EXPECT_GE(down, 180 * 2);
    EXPECT_EQ(plat::fake::count_colour(*screen, kRed, {origin.x + 100, origin.y + 150, origin.x + 350, origin.y + 300}),
              0);
    screen->write_png(plat::fake::review_image_path("view_cad_display_polyline.png"));

    // The data tip shows beside the view.
    window.show_tip("x = 1", 0xE1FFFF);
    EXPECT_TRUE(window.tip_shown());
    EXPECT_EQ(window.tip_text(), "x = 1");
    window.hide_tip();
    EXPECT_FALSE(window.tip_shown());

    window.close();
    EXPECT_EQ(view.host(), nullptr);
    doc.RemoveView(&view);
}

}  // namespace

int main(int argc, char** argv) {
    // A hung display must not hang the run.
    alarm(120);
    ::testing::InitGoogleTest(&argc, argv);
    return plat::run_with_wx_dialogs(argc, argv, [] { return RUN_ALL_TESTS(); });
}
