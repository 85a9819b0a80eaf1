#include "plat/message_pump.h"

#include <chrono>
#include <utility>

namespace plat {
namespace {

MessagePump*& installed_pump() {
    static MessagePump* pump = nullptr;
    return pump;
}

TickSource& installed_ticks() {
    static TickSource source;
    return source;
}

}  // namespace

MessagePump* message_pump() { return installed_pump(); }

MessagePump* set_message_pump(MessagePump* pump) { return std::exchange(installed_pump(), pump); }

std::uint32_t tick_count() {
    if (installed_ticks()) return installed_ticks()();
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

TickSource set_tick_source(TickSource source) { return std::exchange(installed_ticks(), std::move(source)); }

}  // namespace plat
