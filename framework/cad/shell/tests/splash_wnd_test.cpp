/*
 * Checks a splash window that shows a bitmap in a centred pop-up until a timer, a key or a mouse
 * button closes it. A fake toolkit supplies the pop-ups and a clock the tests move by hand, so no
 * real time passes. The bitmap comes through a resource chain, and showing fails when either it or
 * a pop-up cannot be had.
 */
#include "framework/cad/shell/splash_wnd.h"

#include <gtest/gtest.h>

#include "platform/testing/fake_toolkit.h"
#include "plat/gdi.h"
#include "plat/resources.h"

namespace {

constexpr unsigned kBitmap = 5001;
constexpr plat::Colour kBlue = plat::rgb(0, 0, 255);

// The members' order matters: splash comes last and is destroyed first, while the chain, table and
// toolkit it uses still exist.
class SplashWndTest : public ::testing::Test {
protected:
    SplashWndTest() {
        plat::Image picture(40, 20, kBlue);
        // One red pixel in the last corner reveals a picture that was shifted, scaled or cut short
        // when painted.
        picture.set_pixel(39, 19, plat::rgb(255, 0, 0));
        table.add_bitmap(kBitmap, picture);
        chain.append(&table);
    }

    plat::fake::FakeToolkit toolkit{{1000, 800}};
    plat::ResourceTable table{"program"};
    plat::ResourceChain chain;
    GKT_SplashWnd splash{chain, kBitmap, 2500};
};

TEST_F(SplashWndTest, ShowsCentredAndClosesWhenItsTimeIsUp) {
    ASSERT_TRUE(splash.show());
    ASSERT_EQ(toolkit.popup_count(), 1u);
    // Centred on the 1000 by 800 screen: left is (1000 - 40) / 2 = 480 and top is (800 - 20) / 2 =
    // 390.
    EXPECT_EQ(toolkit.popup_rect(0), (plat::Rect{480, 390, 520, 410}));
    FakeWindowHost& host = toolkit.popup_host(0);
    EXPECT_TRUE(host.timer_running(GKT_SplashWnd::kTimerId));
    EXPECT_GE(host.update_count(), 1);

    // One millisecond short of the 2500 given to the splash, so the next step lands exactly on the
    // limit.
    host.advance(2499);
    EXPECT_TRUE(splash.is_shown());
    host.advance(1);
    EXPECT_FALSE(splash.is_shown());
    EXPECT_TRUE(splash.is_closed());
    // The fake keeps its record of a pop-up after it is destroyed, so its host can still be asked
    // about the timer.
    EXPECT_TRUE(toolkit.popup_destroyed(0));
    EXPECT_FALSE(host.timer_running(GKT_SplashWnd::kTimerId));
    EXPECT_EQ(splash.host(), nullptr);
}

TEST_F(SplashWndTest, KeyOrButtonClosesItEarly) {
    using Kind = plat::MouseInput::Kind;
    struct Case {
        const char* name;
        bool key;
        plat::KeyInput key_input;
        Kind mouse;
        bool closes;
    };
    const Case cases[] = {
        {"key down", true, {plat::VK_ESCAPE, true}, Kind::move, true},
        {"key up", true, {plat::VK_ESCAPE, false}, Kind::move, false},
        {"left click", false, {}, Kind::left_down, true},
        {"right click", false, {}, Kind::right_down, true},
        {"middle click", false, {}, Kind::middle_down, true},
        {"mouse move", false, {}, Kind::move, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GKT_SplashWnd shown(chain, kBitmap, 2500);
        ASSERT_TRUE(shown.show());
        // Pop-ups of earlier cases still count, so the newest is the last index.
        FakeWindowHost& host = toolkit.popup_host(toolkit.popup_count() - 1);
        if (c.key)
            shown.on_key(c.key_input);
        else
            host.send_mouse({c.mouse, {5, 5}, 0});
        EXPECT_EQ(shown.is_closed(), c.closes);
        // An early close must stop the timer too, and ignored input must leave it running.
        EXPECT_EQ(host.timer_running(GKT_SplashWnd::kTimerId), !c.closes);
    }
}

TEST_F(SplashWndTest, OnlyTheTimerClosesItWhenInputIsIgnored) {
    splash.set_close_on_input(false);
    ASSERT_TRUE(splash.show());
    toolkit.popup_host(0).send_mouse({plat::MouseInput::Kind::left_down, {5, 5}, 0});
    splash.on_key({plat::VK_RETURN, true});
    EXPECT_TRUE(splash.is_shown());
    toolkit.popup_host(0).advance(2500);
    EXPECT_TRUE(splash.is_closed());
}

TEST_F(SplashWndTest, PaintsTheBitmapOneToOne) {
    ASSERT_TRUE(splash.show());
    plat::Image screen(40, 20, plat::rgb(255, 255, 255));
    plat::CairoDc dc(screen);
    splash.paint(dc);
    EXPECT_EQ(screen.pixel(0, 0), kBlue);
    EXPECT_EQ(screen.pixel(39, 19), plat::rgb(255, 0, 0));
}

TEST_F(SplashWndTest, NothingShowsWithoutItsBitmapOrAToolkit) {
    GKT_SplashWnd missing(chain, 5002, 2500);
    EXPECT_FALSE(missing.show());
    EXPECT_EQ(toolkit.popup_count(), 0u);

    toolkit.fail_popups(true);
    EXPECT_FALSE(splash.show());
    EXPECT_FALSE(splash.is_shown());

    // Returns the toolkit that was installed, which is put back below so that the fixture ends
    // with the one it began with.
    plat::Toolkit* const installed = plat::set_toolkit(nullptr);
    EXPECT_FALSE(splash.show());
    plat::set_toolkit(installed);
}

TEST_F(SplashWndTest, ClosesItsPopUpWhenDestroyedWhileShown) {
    {
        GKT_SplashWnd shown(chain, kBitmap, 2500);
        ASSERT_TRUE(shown.show());
    }
    // Leaving the block destroyed the splash without any close call, so its destructor has to take
    // the pop-up down.
    EXPECT_TRUE(toolkit.popup_destroyed(0));
    // The host's clock no longer reaches the splash that went.
    toolkit.popup_host(0).advance(5000);
}

}  // namespace
