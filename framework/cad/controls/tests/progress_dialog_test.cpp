#include "framework/cad/controls/progress_dialog.h"

#include <gtest/gtest.h>

namespace {

TEST(ProgressDialog, PercentIsTruncatedAndClamped) {
    struct Case {
        int done, total, percent;
    };
    const Case cases[] = {
        {0, 10, 0}, {1, 3, 33}, {2, 3, 66}, {10, 10, 100}, {15, 10, 100}, {-5, 10, 0}, {5, 0, 0}, {-1, -3, 33},
    };
    CProgressDialog dialog;
    EXPECT_EQ(dialog.GetPercent(), -1);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.done << " of " << c.total);
        EXPECT_EQ(dialog.SetProgress(c.done, c.total, "Creating Mesh ..."), 0);
        EXPECT_EQ(dialog.GetPercent(), c.percent);
        EXPECT_EQ(dialog.GetStatusText(), "Creating Mesh ...");
    }
    EXPECT_EQ(dialog.PumpMessages(), 1);
}

}  // namespace
