#include "plat/window.h"

#include <gtest/gtest.h>

#include "plat/image.h"
#include "platform/testing/fake_window_host.h"

namespace {

class PaintRecorder : public plat::Wnd {
public:
    void on_paint(plat::Dc& dc) override { seen = get_paint_dc() == &dc; }
    bool seen = false;
};

TEST(Window, WithoutAHostAnswersEmptyAndDoesNothing) {
    plat::Wnd w;
    EXPECT_TRUE(w.GetClientRect().is_empty());
    EXPECT_FALSE(w.HasCapture());
    w.SetCapture();
    w.Invalidate();
    EXPECT_FALSE(w.HasCapture());
    EXPECT_EQ(w.ClientToScreen({3, 4}), (plat::Point{3, 4}));
}

TEST(Window, HostAnswersForTheWindow) {
    plat::Wnd w;
    FakeWindowHost host({640, 480}, &w);
    host.set_screen_offset({100, 50});
    EXPECT_EQ(w.GetClientRect(), (plat::Rect{0, 0, 640, 480}));
    EXPECT_EQ(w.ClientToScreen({3, 4}), (plat::Point{103, 54}));
    EXPECT_EQ(w.ScreenToClient({103, 54}), (plat::Point{3, 4}));
    w.SetCapture();
    EXPECT_TRUE(w.HasCapture());
    w.ReleaseCapture();
    w.ReleaseCapture();
    EXPECT_FALSE(w.HasCapture());
    EXPECT_EQ(host.capture_count(), 1);
    EXPECT_EQ(host.release_count(), 1);
    w.SetCursor(23064);
    EXPECT_EQ(host.cursor(), 23064);

    w.Invalidate(false);
    w.InvalidateRect({1, 2, 3, 4}, true);
    const std::vector<FakeWindowHost::Invalidation> expected = {{{0, 0, 640, 480}, true, false},
                                                               {{1, 2, 3, 4}, false, true}};
    EXPECT_EQ(host.invalidations(), expected);
}

TEST(Window, MovingTheDragFrameInvalidatesOldAndNewWithoutErasing) {
    plat::Wnd w;
    FakeWindowHost host({200, 200}, &w);
    w.move_drag_frame({10, 10, 50, 40}, {1, 1});
    w.move_drag_frame({20, 20, 60, 60}, {1, 1});
    w.move_drag_frame({}, {});
    EXPECT_FALSE(w.drag_frame().has_frame());
    EXPECT_TRUE(host.covers({10, 10, 50, 40}));
    EXPECT_TRUE(host.covers({20, 20, 60, 60}));
    EXPECT_FALSE(host.covers({0, 0, 5, 5}));
    for (const auto& i : host.invalidations()) EXPECT_FALSE(i.erase);
}

TEST(Window, PaintDcIsKnownOnlyDuringThePaint) {
    PaintRecorder w;
    plat::Image image(10, 10);
    plat::CairoDc dc(image);
    w.paint(dc);
    EXPECT_TRUE(w.seen);
    EXPECT_EQ(w.get_paint_dc(), nullptr);
}

TEST(Window, HostDetachesOnDestruction) {
    plat::Wnd w;
    {
        FakeWindowHost host({10, 10}, &w);
        EXPECT_EQ(w.host(), &host);
    }
    EXPECT_EQ(w.host(), nullptr);
}

}  // namespace
