#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <vector>

#include "plat/menu.h"
#include "plat/types.h"
#include "plat/window.h"

// A window host without a display, for driving windows in tests: a client
// size, the capture state, the cursor asked for, a log of every invalidation,
// a manual clock for timers and hover, focus and active-window state, and
// scripted answers for pop-up menus.
class FakeWindowHost : public plat::WindowHost {
public:
    struct Invalidation {
        plat::Rect rect;  // the whole client area when whole is true
        bool whole = false;
        bool erase = true;
        friend bool operator==(const Invalidation&, const Invalidation&) = default;
    };

    // Attaches itself to window (when given) and detaches on destruction.
    explicit FakeWindowHost(plat::Size client = {800, 600}, plat::Wnd* window = nullptr);
    ~FakeWindowHost() override;
    FakeWindowHost(const FakeWindowHost&) = delete;
    FakeWindowHost& operator=(const FakeWindowHost&) = delete;

    void set_client_size(plat::Size size) { client_ = size; }
    // Where the client area's top-left corner lies on the screen.
    void set_screen_offset(plat::Point offset) { screen_offset_ = offset; }

    plat::Rect client_rect() const override { return {0, 0, client_.cx, client_.cy}; }
    void invalidate(const plat::Rect* rect, bool erase) override;
    void set_capture() override;
    void release_capture() override;
    bool has_capture() const override { return captured_; }
    void set_cursor(int cursor_id) override { cursor_ = cursor_id; }
    plat::Point client_to_screen(plat::Point p) const override;
    plat::Point screen_to_client(plat::Point p) const override;
    // Periods under 10 ms run at 10 ms, as the system's timers do.
    void set_timer(int id, int ms) override;
    void kill_timer(int id) override;
    void request_hover() override;
    void set_focus() override { focused_ = true; }
    bool has_focus() const override { return focused_; }
    bool is_top_level_active() const override { return active_; }
    void update_now() override { ++updates_; }
    // Records the menu and answers the next scripted command when the user
    // could choose it in that menu; 0 (cancelled) otherwise or when no answer
    // is left. Each shown menu takes one answer from the script.
    int track_popup_menu(const plat::Menu& popup, plat::Point screen) override;
    // Kept as set; what the window last asked each bar to show.
    void set_scroll_bar(plat::ScrollBar bar, const plat::ScrollState& state) override { scroll_bars_[bar] = state; }
    plat::ScrollState scroll_bar(plat::ScrollBar bar) const {
        const auto it = scroll_bars_.find(bar);
        return it == scroll_bars_.end() ? plat::ScrollState{} : it->second;
    }

    const std::vector<Invalidation>& invalidations() const { return log_; }
    void clear_invalidations() { log_.clear(); }
    // True when some logged invalidation covers every pixel of rect.
    bool covers(const plat::Rect& rect) const;
    int capture_count() const { return captures_; }
    int release_count() const { return releases_; }
    int cursor() const { return cursor_; }

    // The manual clock, in milliseconds from construction. advance fires the
    // timers and the hover that fall due, in time order (what was scheduled
    // first goes first at equal times), each at its own time; handlers may
    // set and kill timers.
    std::int64_t now() const { return now_; }
    void advance(int ms);
    bool timer_running(int id) const { return timers_.count(id) != 0; }
    bool hover_pending() const { return hover_pending_; }

    // Sends the mouse message to the window. A move to another point means
    // the mouse did not rest: a pending hover waits its full time again.
    void send_mouse(const plat::MouseInput& input);
    // The mouse leaves the window: on_leave when a hover request was made
    // since the last leave (whether or not the hover came).
    void send_leave();
    // Another window takes the capture this one holds.
    void send_capture_lost();

    // Another window took the focus, or the focus comes back.
    void set_focused(bool focused) { focused_ = focused; }
    // The window gains the focus, from a click in it or otherwise.
    void send_set_focus(bool by_click);
    void set_top_level_active(bool active) { active_ = active; }
    int update_count() const { return updates_; }

    // The commands the user chooses in the next pop-up menus, in order.
    void answer_popup(int command) { popup_answers_.push_back(command); }
    // Runs while each following pop-up menu is up, before it answers.
    void while_menu_up(std::function<void()> hook) { menu_up_hook_ = std::move(hook); }
    struct ShownMenu {
        plat::Menu menu;
        plat::Point screen;
        int answer = 0;
    };
    const std::vector<ShownMenu>& shown_menus() const { return shown_menus_; }

private:
    struct Timer {
        int period = 0;
        std::int64_t due = 0;
        std::uint64_t order = 0;
    };
    plat::Size client_;
    plat::Point screen_offset_;
    plat::Wnd* window_ = nullptr;
    std::vector<Invalidation> log_;
    bool captured_ = false;
    int captures_ = 0;
    int releases_ = 0;
    int cursor_ = 0;

    std::int64_t now_ = 0;
    std::uint64_t next_order_ = 0;
    std::map<int, Timer> timers_;
    bool hover_pending_ = false;
    bool leave_tracked_ = false;
    std::int64_t hover_due_ = 0;
    std::uint64_t hover_order_ = 0;
    plat::Point mouse_point_;
    unsigned mouse_flags_ = 0;
    bool focused_ = false;
    bool active_ = true;
    int updates_ = 0;
    std::deque<int> popup_answers_;
    std::function<void()> menu_up_hook_;
    std::vector<ShownMenu> shown_menus_;
    std::map<plat::ScrollBar, plat::ScrollState> scroll_bars_;
};
