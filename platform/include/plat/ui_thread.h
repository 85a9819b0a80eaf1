#pragma once

#include <functional>

// Work that a worker thread hands to the user-interface thread: dialogs and
// message boxes are shown there, never from the worker.
namespace plat {

using UiTask = std::function<void()>;
// Runs a task on the user-interface thread later; called from any thread.
using UiPoster = std::function<void(UiTask)>;

// Thread-safe. Without an installed poster the task waits in a queue until
// run_posted_ui_tasks runs it.
void post_to_ui(UiTask task);

// The toolkit installs its poster at start-up (an empty one restores the queue);
// returns the previous one.
UiPoster set_ui_poster(UiPoster poster);

// Runs the queued tasks in the order they were posted, tasks they post included;
// answers how many ran. Call on the user-interface thread.
int run_posted_ui_tasks();

}  // namespace plat
