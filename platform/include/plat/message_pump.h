#pragma once

#include <cstdint>
#include <functional>

// The user-interface thread's queue as a long operation sees it that keeps
// the thread and lets waiting messages through between its steps (the
// progress window). The toolkit installs its pump while the shell runs;
// tests install a fake one. Without a pump nothing is waiting.
namespace plat {

class FrameWnd;

class MessagePump {
public:
    virtual ~MessagePump() = default;
    // A message is waiting.
    virtual bool pending() = 0;
    // Dispatches one waiting message; false when it was the application's
    // request to end, which is then taken from the queue.
    virtual bool dispatch_one() = 0;
    // Puts the request to end back, so that the application still ends.
    virtual void post_quit() = 0;
    // One round of the application's idle processing; true when it wants more.
    virtual bool idle(long count) = 0;
    // The application's main window, or null.
    virtual FrameWnd* main_window() const = 0;
};

// Null when none is installed. Not owned; answers the previous one.
MessagePump* message_pump();
MessagePump* set_message_pump(MessagePump* pump);

// Milliseconds since a fixed moment, wrapping at 2^32 as the system's tick
// count does. Tests replace the source (an empty one restores the clock).
std::uint32_t tick_count();
using TickSource = std::function<std::uint32_t()>;
TickSource set_tick_source(TickSource source);

}  // namespace plat
