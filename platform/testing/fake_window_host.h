#pragma once

#include <vector>

#include "plat/types.h"
#include "plat/window.h"

// A window host without a display: a client size, the capture state, the
// cursor asked for and a log of every invalidation, for driving windows in tests.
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

    const std::vector<Invalidation>& invalidations() const { return log_; }
    void clear_invalidations() { log_.clear(); }
    // True when some logged invalidation covers every pixel of rect.
    bool covers(const plat::Rect& rect) const;
    int capture_count() const { return captures_; }
    int release_count() const { return releases_; }
    int cursor() const { return cursor_; }

private:
    plat::Size client_;
    plat::Point screen_offset_;
    plat::Wnd* window_ = nullptr;
    std::vector<Invalidation> log_;
    bool captured_ = false;
    int captures_ = 0;
    int releases_ = 0;
    int cursor_ = 0;
};
