/*
 * Turns a read position into a whole percent for a progress bar, and sums weighted steps into an
 * overall fraction. Both update_from_file overloads find position and length, then pass through
 * update to set_percent, which alone moves the bar and keeps the percent from falling. Steps are
 * independent of this: parent and child hold plain pointers to each other, which constructor and
 * destructor keep matched.
 */
#include "framework/core/progress.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <istream>
#include <utility>

std::uint32_t SystemTickCount() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

GKT_ReadProgress::GKT_ReadProgress(CProgressBar* control, double percent_offset, double percent_span,
                                   TickSource ticks)
    : percent_offset_(percent_offset),
      percent_span_(percent_span),
      control_(control),
      ticks_(ticks ? std::move(ticks) : TickSource(SystemTickCount)) {
    start_time_ = ticks_();
}

int GKT_ReadProgress::update_from_file(std::FILE* file) {
    if (!file) return 0;
    // -1 stands for a length not looked up; update reads it only while file_length_ is 0.
    std::int64_t length = -1;
    if (file_length_ == 0) {
        struct stat st {};
        length = ::fstat(::fileno(file), &st) == 0 ? static_cast<std::int64_t>(st.st_size) : 0;
    }
    return update(static_cast<std::int64_t>(::ftello(file)), length);
}

int GKT_ReadProgress::update_from_file(std::istream* file) {
    if (!file) return 0;
    // tellg on a stream that hit its end would set its fail bit under the reader's feet.
    if (!file->good()) return current_percent_;
    const std::streampos position = file->tellg();
    std::int64_t length = -1;
    if (file_length_ == 0) {
        // Seeking to the end finds the length; the reader's place must be restored before it reads
        // on.
        file->seekg(0, std::ios::end);
        const std::streampos end = file->tellg();
        file->seekg(position);
        length = end < 0 ? 0 : static_cast<std::int64_t>(end);
    }
    return update(static_cast<std::int64_t>(position), length);
}

int GKT_ReadProgress::update(std::int64_t position, std::int64_t length_if_first) {
    if (file_length_ == 0) {
        file_length_ = std::max<std::int64_t>(length_if_first, 0);
        if (control_) {
            control_->set_range(0, 100);
            control_->set_step(1);
        }
        // An unknown or zero length stops here, before it becomes a divisor.
        if (file_length_ == 0) return 0;
    }
    if (position < 0) return current_percent_;
    return set_percent(static_cast<double>(position) / static_cast<double>(file_length_) * percent_span_);
}

int GKT_ReadProgress::set_percent(double value) {
    // Offset 50, span 50 and position 30 of 120 give 12.5 + 50 = 62.5, so 62.
    const double x = std::trunc(value + percent_offset_);
    if (std::isnan(x)) return current_percent_;
    const int p = static_cast<int>(std::clamp(x, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
    if (p <= current_percent_) return current_percent_;
    current_percent_ = p;
    if (!control_) return current_percent_;
    if (!control_->is_visible()) {
        const std::uint32_t now = ticks_();
        bool show = true;
        if (now >= start_time_) {
            // Projects the whole time from the part done: 200 ms at 10 percent gives 2000 ms, over
            // 1500, so the bar appears. p exceeds a percent that starts at 0, so the divisor is at
            // least 1.
            const std::uint64_t total = static_cast<std::uint64_t>(now - start_time_) * 100u / static_cast<unsigned>(p);
            show = total > 5000 || (total > 1500 && p >= 10) || (total > 800 && p >= 30);
        }
        if (show) control_->show();
    }
    if (control_->is_visible()) control_->set_position(p);
    return current_percent_;
}

GKT_ProgressStep::GKT_ProgressStep() : active_(false), weight_(0) {}

GKT_ProgressStep::GKT_ProgressStep(GKT_ProgressStep* parent, double weight) : weight_(weight), parent_(parent) {
    if (parent_) parent_->children_.push_back(this);
}

// Unlinks both ways: children would otherwise reach through a dead parent in their own
// destructors, and the parent would sum a dead child.
GKT_ProgressStep::~GKT_ProgressStep() {
    for (GKT_ProgressStep* child : children_) child->parent_ = nullptr;
    if (parent_) std::erase(parent_->children_, this);
}

GKT_ProgressStep GKT_ProgressStep::construct_detached() { return GKT_ProgressStep(); }

void GKT_ProgressStep::set_fraction(double fraction) {
    // NaN fails both comparisons and is ignored too.
    if (fraction >= 0 && fraction <= 1) fraction_ = fraction;
}

double GKT_ProgressStep::contribution(bool done) const { return done ? weight_ * fraction_ : weight_; }

double GKT_ProgressStep::sum_children(bool done) const {
    double sum = 0;
    for (const GKT_ProgressStep* child : children_) sum += child->contribution(done);
    return sum;
}

double GKT_ProgressStep::overall_fraction() const {
    const double total = sum_children(false);
    // Weights 3 and 1 with fractions 0.5 and 1 give 2.5 / 4 = 0.625.
    return total > 0 ? sum_children(true) / total : 0.0;
}
