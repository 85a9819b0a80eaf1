#include "plat/busy_cursor.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

// Nested requests show the cursor once and take it down once; an end
// without a begin changes nothing, and a scope left by an exception ends
// its request.
TEST(BusyCursor, NestedRequestsShowItOnceUntilTheLastEnds) {
    std::vector<bool> shown;
    const plat::BusyCursorShower previous = plat::set_busy_cursor_shower([&](bool busy) { shown.push_back(busy); });
    plat::end_busy_cursor();
    EXPECT_EQ(plat::busy_cursor_depth(), 0);
    {
        plat::BusyCursor outer;
        plat::begin_busy_cursor();
        EXPECT_EQ(plat::busy_cursor_depth(), 2);
        plat::end_busy_cursor();
        EXPECT_EQ(shown, std::vector<bool>{true});
    }
    EXPECT_EQ(shown, (std::vector<bool>{true, false}));
    try {
        plat::BusyCursor during;
        throw std::runtime_error("the work failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(shown, (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(plat::busy_cursor_depth(), 0);
    plat::set_busy_cursor_shower(previous);
}

}  // namespace
