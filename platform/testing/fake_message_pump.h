#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <utility>

#include "plat/message_pump.h"

// The user-interface thread's queue while a long operation pumps it: the
// messages a test queues (a message answers false for the request to end),
// an idle handler and the main window, on a manual clock. Installed while it
// lives.
namespace plat::fake {

class FakeMessagePump : public MessagePump {
public:
    FakeMessagePump() : previous_(set_message_pump(this)) {
        previous_ticks_ = set_tick_source([this] { return now; });
    }
    ~FakeMessagePump() override {
        set_message_pump(previous_);
        set_tick_source(std::move(previous_ticks_));
    }
    FakeMessagePump(const FakeMessagePump&) = delete;
    FakeMessagePump& operator=(const FakeMessagePump&) = delete;

    bool pending() override { return !queue.empty(); }
    bool dispatch_one() override {
        const std::function<bool()> message = std::move(queue.front());
        queue.pop_front();
        ++dispatched;
        return message();
    }
    void post_quit() override {
        ++quits_put_back;
        queue.push_back([] { return false; });
    }
    bool idle(long) override {
        ++idle_rounds;
        if (on_idle) on_idle();
        return idle_wants_more;
    }
    FrameWnd* main_window() const override { return main; }

    std::deque<std::function<bool()>> queue;
    bool idle_wants_more = false;
    // What the idle work does, e.g. a message that comes in meanwhile.
    std::function<void()> on_idle;
    int dispatched = 0;
    int idle_rounds = 0;
    int quits_put_back = 0;
    FrameWnd* main = nullptr;
    std::uint32_t now = 1000;

private:
    MessagePump* previous_;
    TickSource previous_ticks_;
};

}  // namespace plat::fake
