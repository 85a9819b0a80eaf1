#include "plat/ui_thread.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(UiThread, QueuedTasksRunInOrderIncludingTasksTheyPost) {
    std::vector<int> ran;
    std::thread worker([&] {
        plat::post_to_ui([&] {
            ran.push_back(1);
            plat::post_to_ui([&] { ran.push_back(3); });
        });
        plat::post_to_ui([&] { ran.push_back(2); });
    });
    worker.join();
    EXPECT_TRUE(ran.empty());  // nothing runs on the worker
    EXPECT_EQ(plat::run_posted_ui_tasks(), 3);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(plat::run_posted_ui_tasks(), 0);
}

TEST(UiThread, AnInstalledPosterReceivesTheTasks) {
    std::vector<plat::UiTask> handed;
    const plat::UiPoster previous = plat::set_ui_poster([&](plat::UiTask task) { handed.push_back(std::move(task)); });
    int calls = 0;
    plat::post_to_ui([&] { ++calls; });
    plat::post_to_ui(nullptr);  // an empty task is dropped
    plat::set_ui_poster(previous);
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(plat::run_posted_ui_tasks(), 0);
    handed[0]();
    EXPECT_EQ(calls, 1);
}

}  // namespace
