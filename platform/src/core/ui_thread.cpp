/*
 * Passes tasks to the UI through the installed poster, or into a mutex-guarded queue while there
 * is none. Installing a poster leaves queued tasks where they are; run_posted_ui_tasks drains them
 * in order.
 */
#include "plat/ui_thread.h"

#include <deque>
#include <mutex>
#include <utility>

namespace plat {
namespace {

struct UiQueue {
    std::mutex mutex;
    UiPoster poster;
    std::deque<UiTask> tasks;
};

UiQueue& queue() {
    static UiQueue q;
    return q;
}

}  // namespace

void post_to_ui(UiTask task) {
    if (!task) return;
    UiQueue& q = queue();
    UiPoster poster;
    {
        std::lock_guard lock(q.mutex);
        if (!q.poster) {
            q.tasks.push_back(std::move(task));
            return;
        }
        // Copied so that it runs unlocked; a poster that posts again would otherwise deadlock on
        // the mutex.
        poster = q.poster;
    }
    poster(std::move(task));
}

UiPoster set_ui_poster(UiPoster poster) {
    UiQueue& q = queue();
    std::lock_guard lock(q.mutex);
    std::swap(q.poster, poster);
    return poster;
}

int run_posted_ui_tasks() {
    UiQueue& q = queue();
    int ran = 0;
    for (;;) {
        UiTask task;
        {
            std::lock_guard lock(q.mutex);
            if (q.tasks.empty()) return ran;
            task = std::move(q.tasks.front());
            q.tasks.pop_front();
        }
        task();
        ++ran;
    }
}

}  // namespace plat
