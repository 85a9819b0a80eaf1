// The view commands that move the view by steps and those of the trace
// image.
#include <memory>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "model/objects/tools/image_tool.h"
#include "model/objects/tools/measure.h"
#include "platform/testing/fake_window_host.h"

#include "app/product_resources.h"
#include "app/view/tests/view_fixture.h"
#include "plat/command.h"

namespace {

constexpr double kX0 = 500000.0, kY0 = 4500000.0;

class ViewPanImageTest : public ModelViewFixture {
protected:
    ViewPanImageTest() : ModelViewFixture("view_pan_image") {}

    // 1000 by 720 units over the view's 800 by 576 pixels.
    void show_window() {
        mapper().set_world_origin(kX0 - 450, kY0 + 330);
        mapper().set_world_size(1000.0, 720.0);
    }
    CMeasure_Image& image() const { return *doc().GetTraceImage(); }
    void load_image(int width, int height) {
        image().SetBitmap(std::make_unique<plat::Image>(width, height));
        image().show();
    }
    plat::CmdUI state(unsigned command) {
        plat::CmdUI ui(command);
        plat::route_update(view(), ui);
        return ui;
    }
};

// Each arrow key moves the drawing by a twentieth of the view, in the running
// mode too, and leaves that mode where it was.
TEST_F(ViewPanImageTest, TheArrowKeysPanByOneStepInAnyMode) {
    struct Case {
        int key;
        unsigned command;
        double dx, dy;  // pixels the drawing moves
    };
    const Case cases[] = {
        {plat::VK_LEFT, QV_CMD_PAN_LEFT, -40.0, 0.0},
        {plat::VK_RIGHT, QV_CMD_PAN_RIGHT, 40.0, 0.0},
        {plat::VK_UP, QV_CMD_PAN_UP, 0.0, -28.8},
        {plat::VK_DOWN, QV_CMD_PAN_DOWN, 0.0, 28.8},
    };
    // Idle, Pan, the second corner of Zoom Window, a mode still to come.
    const std::pair<int, int> modes[] = {{0, 0}, {79, 0}, {80, 11}, {46, 0}};
    for (const Case& c : cases)
        for (const auto& [mode, sub_state] : modes)
            for (const bool by_key : {true, false}) {
                show_window();
                doc().mode = mode;
                doc().mode_state = sub_state;
                const DPoint seen = mapper().device_to_world(400, 288);
                if (by_key)
                    EXPECT_TRUE(toolkit.frames().at(0)->key({c.key, true}));
                else
                    plat::execute_command(view(), c.command);
                const plat::Point now = mapper().world_to_device(seen);
                EXPECT_NEAR(now.x, 400 + c.dx, 1.0) << c.command << " in mode " << mode;
                EXPECT_NEAR(now.y, 288 + c.dy, 1.0) << c.command << " in mode " << mode;
                EXPECT_EQ(doc().mode, mode);
                EXPECT_EQ(doc().mode_state, sub_state);
            }
}

// The placed box in pixels for a bitmap in a client area: 90 % of the
// client across the bitmap's larger share, centred with integer margins, and
// at least a pixel each way.
TEST_F(ViewPanImageTest, AnImageFitsNinetyPercentOfTheViewCentred) {
    struct Case {
        plat::Size bitmap, client;
        plat::Rect placed;
    };
    const Case cases[] = {
        {{2000, 1000}, {1000, 800}, {50, 175, 950, 625}},
        {{1000, 2000}, {1000, 800}, {320, 40, 680, 760}},
        {{100, 50}, {1000, 800}, {50, 175, 950, 625}},  // a small image grows
        {{20000, 1}, {1000, 800}, {50, 399, 950, 401}},
        {{1, 1}, {1, 1}, {0, 0, 1, 1}},
        {{20000, 1}, {1, 1}, {0, 0, 1, 1}},
        {{1, 1}, {0, 0}, {0, 0, 1, 1}},  // a window shrunk to nothing
    };
    for (const Case& c : cases) {
        show_window();
        dynamic_cast<FakeWindowHost&>(*view().host()).set_client_size(c.client);
        load_image(c.bitmap.cx, c.bitmap.cy);
        image().SetImageScaleStyle(kImageScaleFirst);
        ASSERT_TRUE(view().FitImageToView(image()));
        const plat::Point first = mapper().world_to_device(image().GetFirstPoint());
        const plat::Point second = mapper().world_to_device(image().GetSecondPoint());
        const plat::Rect placed{first.x, first.y, second.x, second.y};
        EXPECT_EQ(placed, c.placed) << c.bitmap.cx << " x " << c.bitmap.cy << " in " << c.client.cx << " x "
                                    << c.client.cy;
        EXPECT_EQ(image().GetImageScaleStyle(), kImageScaleSecond);
    }
}

TEST_F(ViewPanImageTest, AnImageWithoutABitmapIsNotPlaced) {
    show_window();
    const DPoint first = image().GetFirstPoint(), second = image().GetSecondPoint();
    EXPECT_FALSE(view().FitImageToView(image()));
    EXPECT_EQ(image().GetFirstPoint().x, first.x);
    EXPECT_EQ(image().GetFirstPoint().y, first.y);
    EXPECT_EQ(image().GetSecondPoint().x, second.x);
    EXPECT_EQ(image().GetSecondPoint().y, second.y);
}

// Hide (F11) and Delete act on an imported image only; the wizard's
// commands wait for the wizard.
TEST_F(ViewPanImageTest, HideAndDeleteImageNeedABitmap) {
    const unsigned awaiting[] = {QV_CMD_IMPORT_IMAGE_WIZARD, QV_CMD_IMAGE_PROPERTIES, QV_CMD_SCALE_IMAGE};
    for (const unsigned command : {QV_CMD_HIDE_IMAGE, QV_CMD_DELETE_IMAGE})
        EXPECT_FALSE(state(command).enabled()) << command;
    EXPECT_FALSE(plat::execute_command(view(), QV_CMD_HIDE_IMAGE));
    EXPECT_FALSE(image().is_visible());

    load_image(40, 30);
    EXPECT_TRUE(state(QV_CMD_HIDE_IMAGE).enabled());
    EXPECT_EQ(state(QV_CMD_HIDE_IMAGE).check(), plat::CmdUI::unchecked);
    EXPECT_TRUE(toolkit.frames().at(0)->key({plat::VK_F1 + 10, true}));
    EXPECT_FALSE(image().is_visible());
    EXPECT_EQ(state(QV_CMD_HIDE_IMAGE).check(), plat::CmdUI::checked);
    EXPECT_TRUE(plat::execute_command(view(), QV_CMD_HIDE_IMAGE));
    EXPECT_TRUE(image().is_visible());
    for (const unsigned command : awaiting) EXPECT_FALSE(state(command).enabled()) << command;

    view().options().materials = false;
    EXPECT_TRUE(state(QV_CMD_DELETE_IMAGE).enabled());
    EXPECT_TRUE(plat::execute_command(view(), QV_CMD_DELETE_IMAGE));
    EXPECT_EQ(image().GetBitmap(), nullptr);
    EXPECT_FALSE(image().is_visible());
    EXPECT_TRUE(view().options().materials);
    for (const unsigned command : {QV_CMD_HIDE_IMAGE, QV_CMD_DELETE_IMAGE})
        EXPECT_FALSE(state(command).enabled()) << command;
}

// The cursors the modes name load by id: the program's own, and the
// framework's resources and cursors in the same chain.
TEST_F(ViewPanImageTest, TheModesCursorsLoadById) {
    auto& host = dynamic_cast<FakeWindowHost&>(*view().host());
    struct Case {
        int id;
        int shown;  // what the window is asked for; 0 when nothing loads
    };
    const Case cases[] = {
        {16005, 16005}, {23064, 23064}, {23065, 23065}, {23066, 23066}, {23071, 23071},
        {50001, 23064}, {50004, 23065}, {50006, int(plat::IDC_ARROW)},
        {16004, 0},     {0, 0},         {-3, 0},
    };
    for (const Case& c : cases) {
        host.set_cursor(0);
        EXPECT_EQ(view().set_cursor_by_id(c.id), c.shown != 0) << c.id;
        EXPECT_EQ(host.cursor(), c.shown) << c.id;
    }
    const plat::Loaded<plat::Cursor> region = QuarvelResources().load_cursor(QV_CURSOR_REGION);
    ASSERT_TRUE(region.ok()) << region.error;
    EXPECT_EQ(region.value->image.width(), 32);
    EXPECT_EQ(region.value->hot_spot, (plat::Point{1, 1}));
}

// What the status bar shows over the commands, and the toolbar's tip after
// the line break; the arrow keys have no text.
TEST_F(ViewPanImageTest, TheCommandsPromptsAreTheProgramsOwn) {
    const std::pair<unsigned, const char*> cases[] = {
        {QV_CMD_IMPORT_IMAGE_WIZARD,
         "Import an image file to use as a guide when adding boundaries\nImport Image Wizard"},
        {QV_CMD_DELETE_IMAGE, "Deletes the image that you have imported"},
        {QV_CMD_HIDE_IMAGE, "Toggles the image visibility (hide the image temporarily)\nHide Image"},
        {QV_CMD_IMAGE_PROPERTIES, "Change the transparency and alpha values of the image"},
        {QV_CMD_SCALE_IMAGE, "Scales the Image to a particular size (for tracing)\nScale Image"},
        {QV_CMD_PAN, "Pan with mouse (click and hold left mouse button)\nPan"},
        {QV_CMD_ZOOM_WINDOW, "Zoom-in to user-defined window\nZoom Window"},
        {QV_CMD_ZOOM_MOUSE, "Zoom with mouse\nZoom Mouse"},
    };
    for (const auto& [command, text] : cases) {
        const std::string* found = QuarvelResources().find_string(command);
        EXPECT_EQ(found ? *found : std::string("none"), text) << command;
    }
    for (const unsigned command : {QV_CMD_PAN_UP, QV_CMD_PAN_DOWN, QV_CMD_PAN_LEFT, QV_CMD_PAN_RIGHT})
        EXPECT_EQ(QuarvelResources().find_string(command), nullptr) << command;
}

}  // namespace
