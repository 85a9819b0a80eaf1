/*
 * Checks how the offscreen buffer moves between its stale, valid and direct states, first by
 * itself and then through the entity manager. A recording device stands in for the screen, so its
 * size and resolution are known numbers. Creation leads to valid or, when it fails, to direct;
 * recreate() drops the image and leads back to stale.
 */
#include <gtest/gtest.h>

#include "framework/cad/drawing/entity_manager.h"
#include "framework/cad/drawing/offscreen_buffer.h"
#include "plat/gdi.h"
#include "platform/testing/recording_dc.h"

namespace {

TEST(OffscreenBuffer, MovesBetweenStaleValidAndDirect) {
    GKT_OffscreenBuffer buffer;
    EXPECT_EQ(buffer.get_state(), kBufferStale);
    EXPECT_FALSE(buffer.has_dc());
    EXPECT_EQ(buffer.get_dc(), nullptr);

    RecordingDc screen({1920, 1080}, 120);
    EXPECT_TRUE(buffer.create(screen, 640, 480));
    EXPECT_EQ(buffer.get_state(), kBufferValid);
    // Stops the test here on failure, because get_dc() is dereferenced below.
    ASSERT_TRUE(buffer.has_dc());
    EXPECT_EQ(buffer.get_size(), (plat::Size{640, 480}));
    // The memory dc answers the resolution of the device it was made for.
    EXPECT_EQ(buffer.get_dc()->GetDeviceCaps(plat::LOGPIXELSX), 120);

    // What is drawn into the memory dc lands in the image.
    buffer.get_dc()->FillSolidRect({10, 10, 20, 20}, plat::rgb(0, 128, 0));
    EXPECT_EQ(buffer.get_image().pixel(15, 15), plat::rgb(0, 128, 0));

    buffer.recreate();
    EXPECT_EQ(buffer.get_state(), kBufferStale);
    EXPECT_FALSE(buffer.has_dc());
    EXPECT_TRUE(buffer.get_image().empty());

    // The state can be set without a device, so the release() that follows runs with nothing to
    // free.
    buffer.set_state(kBufferDirect);
    EXPECT_EQ(buffer.get_state(), kBufferDirect);
    buffer.release();
    EXPECT_EQ(buffer.get_state(), kBufferDirect) << "release keeps the state";
}

TEST(OffscreenBuffer, FailedCreationMeansDrawDirectly) {
    struct Case {
        const char* name;
        int width, height;
    };
    const Case cases[] = {
        {"empty", 0, 0},
        {"negative", -5, 100},
        {"beyond the image limits", 100000, 100000},
    };
    RecordingDc screen({800, 600});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh buffer for each case starts stale, so the direct state below can only come from
        // the failed create().
        GKT_OffscreenBuffer buffer;
        EXPECT_FALSE(buffer.create(screen, c.width, c.height));
        EXPECT_EQ(buffer.get_state(), kBufferDirect);
        EXPECT_FALSE(buffer.has_dc());
    }
}

TEST(OffscreenBuffer, ManagerMakesItOncePerScreenSize) {
    GKT_OffscreenBuffer buffer;
    GKT_EntityManager manager;
    manager.use_offscreen_buffer(&buffer);
    RecordingDc screen({800, 600});
    // The oversized request is cut to the screen: 2147483647 in both directions gives 800 by 600.
    EXPECT_TRUE(manager.create_draw_cache(screen, 2147483647, 2147483647));
    EXPECT_EQ(buffer.get_size(), (plat::Size{800, 600}));
    const plat::Dc* made = buffer.get_dc();

    // An existing buffer is kept whatever size is asked for.
    EXPECT_TRUE(manager.create_draw_cache(screen, 100, 100));
    // The same pointer shows that the device was not made again.
    EXPECT_EQ(buffer.get_dc(), made);
    EXPECT_EQ(buffer.get_size(), (plat::Size{800, 600}));

    manager.set_draw_cache_mode(12345);  // ignored
    EXPECT_EQ(buffer.get_state(), kBufferValid);
    manager.release_draw_cache();
    // Only after the release does a new size count: 100 by 50 fits the screen and is taken as
    // asked.
    EXPECT_TRUE(manager.create_draw_cache(screen, 100, 50));
    EXPECT_EQ(buffer.get_size(), (plat::Size{100, 50}));
}

}  // namespace
