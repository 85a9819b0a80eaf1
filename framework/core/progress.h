#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

// The status bar's progress control as the read progress uses it; the status
// bar implements it.
class CProgressBar {
public:
    virtual ~CProgressBar() = default;
    virtual void set_range(int lower, int upper) = 0;
    virtual void set_step(int step) = 0;
    virtual void set_position(int position) = 0;
    virtual void show() = 0;
    virtual bool is_visible() const = 0;
};

// The status bar's message pane and the busy indicator as long computations
// report through them; the status bar implements it. Computations that report
// this way (the mesh generator) stay free of window code.
class CStatusSink {
public:
    virtual ~CStatusSink() = default;
    // Shows the text in the message pane.
    virtual void set_status_text(const std::string& text) = 0;
    // The busy indicator (the wait cursor) from begin to end.
    virtual void begin_busy() = 0;
    virtual void end_busy() = 0;
};

// Milliseconds of a tick count that wraps at 2^32.
using TickSource = std::function<std::uint32_t()>;
std::uint32_t SystemTickCount();

// The progress of reading a file, mapped onto offset + span x position / length
// percent so that several reads can share one bar. The bar is shown only once the
// read looks like taking long enough to be worth it, and it never moves back.
class GKT_ReadProgress {
public:
    // control: not owned, may be null.
    GKT_ReadProgress(CProgressBar* control, double percent_offset, double percent_span,
                     TickSource ticks = SystemTickCount);
    virtual ~GKT_ReadProgress() = default;

    // The percent reached after the file's current position; 0 without a file or for an
    // empty one. The length is taken on the first call.
    int update_from_file(std::FILE* file);
    int update_from_file(std::istream* file);
    // The same for a reader that holds the file's text and counts its own place.
    int update_from_position(std::int64_t position, std::int64_t length) { return update(position, length); }

    // Percent value + offset, truncated; answers the current percent.
    int set_percent(double value);

    int current_percent() const { return current_percent_; }

private:
    int update(std::int64_t position, std::int64_t length_if_first);

    std::int64_t file_length_ = 0;
    bool length_taken_ = false;
    int current_percent_ = 0;
    double percent_offset_ = 0;
    double percent_span_ = 0;
    std::uint32_t start_time_ = 0;
    CProgressBar* control_ = nullptr;
    TickSource ticks_;
};

// One weighted step of a long task. A step made with a parent registers with it;
// the parent's sums add up the contributions of its children. A child that goes
// away before its parent leaves the parent's sums.
class GKT_ProgressStep {
public:
    GKT_ProgressStep(GKT_ProgressStep* parent, double weight);
    virtual ~GKT_ProgressStep();
    GKT_ProgressStep(const GKT_ProgressStep&) = delete;
    GKT_ProgressStep& operator=(const GKT_ProgressStep&) = delete;

    // A root: no parent, weight 0, inactive.
    static GKT_ProgressStep construct_detached();

    // Ignored unless 0 <= fraction <= 1.
    void set_fraction(double fraction);
    // weight x fraction done when done, else the weight.
    double contribution(bool done) const;
    double sum_children(bool done) const;
    // sum_children(true) / sum_children(false); 0 while the children weigh nothing.
    double overall_fraction() const;

    bool is_active() const { return active_; }
    double fraction() const { return fraction_; }
    double weight() const { return weight_; }

private:
    GKT_ProgressStep();

    bool active_ = true;
    std::vector<GKT_ProgressStep*> children_;
    double fraction_ = 0;
    double weight_ = 0;
    GKT_ProgressStep* parent_ = nullptr;
};
