#include "mesh/generator/parallel_steps.h"

#include <algorithm>
#include <exception>
#include <thread>

#include <sched.h>

namespace {

// Below this many free nodes the sweeps end before threads would be started.
constexpr std::size_t kPipelineFrom = 2048;
constexpr int kMostLanes = 3;
// Below this many records two halves of a step end before a thread would start.
constexpr std::size_t kSideBySideFrom = 16384;
// Waits this many rounds before sleeping: the sweep before is usually a
// few nodes short of what is waited for.
constexpr int kSpins = 4096;

inline void Pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// The processors this process may run on: a lane waiting for one that has
// none to itself only slows it.
int UsableProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(CPU_COUNT(&set), 1);
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

}  // namespace

int SweepLanesFor(std::size_t free_nodes) {
    if (free_nodes < kPipelineFrom) return 1;
    return std::clamp(UsableProcessors(), 1, kMostLanes);
}

SweepPipeline::SweepPipeline(int lanes, int span)
    : lanes_(std::max(lanes, 1)), span_(span), progress_(std::size_t(lanes_)), moving_(0) {}

SweepPipeline::Lane::Lane(SweepPipeline* pipeline, int sweep, bool one_lane)
    : pipeline_(pipeline),
      sweep_(sweep),
      lane_((sweep - 1) % pipeline->lanes_),
      lane_before_((sweep + pipeline->lanes_ - 2) % pipeline->lanes_),
      one_lane_(one_lane),
      solo_(one_lane || sweep == 1) {}

bool SweepPipeline::Lane::WaitToStart() const {
    if (solo_) return true;
    SweepPipeline& p = *pipeline_;
    return p.Await(sweep_, [&p, this] { return p.moving_[std::size_t(sweep_ - 1)].load(std::memory_order_seq_cst); });
}

void SweepPipeline::Lane::Moving() const {
    if (one_lane_) return;
    pipeline_->moving_[std::size_t(sweep_)].store(true, std::memory_order_seq_cst);
    pipeline_->Wake();
}

void SweepPipeline::Lane::Publish(int next) const {
    pipeline_->progress_[std::size_t(lane_)].value.store(std::int64_t(sweep_ - 1) * pipeline_->span_ + next,
                                                         std::memory_order_seq_cst);
    pipeline_->Wake();
}

SweepPipeline::Outcome SweepPipeline::Lane::End(bool moving) const {
    if (one_lane_) return moving ? Outcome::kMoved : Outcome::kStill;
    if (moving) {
        Moving();
    } else {
        pipeline_->Stop(sweep_);
    }
    Publish(pipeline_->span_);
    return moving ? Outcome::kMoved : Outcome::kStill;
}

void SweepPipeline::Wake() {
    if (sleeping_.load(std::memory_order_seq_cst) == 0) return;
    { std::lock_guard<std::mutex> lock(mutex_); }
    woken_.notify_all();
}

bool SweepPipeline::Stopped(int sweep) const {
    const int last = last_sweep_.load(std::memory_order_acquire);
    return last < 0 || (last > 0 && sweep > last);
}

void SweepPipeline::Stop(int last_sweep) {
    int last = last_sweep_.load();
    // The first sweep to stand still is the last; giving up overrides it.
    while ((last == 0 || (last_sweep < 0 && last > 0) || (last_sweep > 0 && last_sweep < last)) &&
           !last_sweep_.compare_exchange_weak(last, last_sweep)) {
    }
    { std::lock_guard<std::mutex> lock(mutex_); }
    woken_.notify_all();
}

template <class Ready>
bool SweepPipeline::Await(int sweep, Ready ready) {
    for (int spin = 0; spin < kSpins; ++spin) {
        if (ready()) return true;
        if (Stopped(sweep)) return false;
        Pause();
    }
    std::unique_lock<std::mutex> lock(mutex_);
    sleeping_.fetch_add(1, std::memory_order_seq_cst);
    woken_.wait(lock, [&] { return ready() || Stopped(sweep); });
    sleeping_.fetch_sub(1, std::memory_order_seq_cst);
    return ready();
}

bool SweepPipeline::WaitUntil(int lane, std::int64_t wanted, int sweep, std::int64_t& seen) {
    const std::atomic<std::int64_t>& value = progress_[std::size_t(lane)].value;
    return Await(sweep, [&] {
        seen = value.load(std::memory_order_seq_cst);
        return seen >= wanted;
    });
}

void SweepPipeline::Reset() {
    for (Progress& p : progress_) p.value.store(0);
    for (std::atomic<bool>& m : moving_) m.store(false);
    last_sweep_.store(0);
}

int SweepPipeline::RunOnOneLane(int most, const std::function<Outcome(const Lane&)>& sweep,
                                const std::function<void(int)>& done) {
    for (int s = 1; s <= most; ++s) {
        const Outcome outcome = sweep(Lane(this, s, true));
        done(s);
        if (outcome != Outcome::kMoved) return s;
    }
    return most;
}

int SweepPipeline::Run(int most, const std::function<Outcome(const Lane&)>& sweep,
                       const std::function<void(int)>& done) {
    if (lanes_ == 1 || most <= 1) return RunOnOneLane(most, sweep, done);
    moving_ = std::vector<std::atomic<bool>>(std::size_t(most) + 1);
    Reset();
    std::vector<std::thread> workers;
    struct Join {
        SweepPipeline& pipeline;
        std::vector<std::thread>& workers;
        bool finished = false;
        ~Join() {
            if (!finished) pipeline.Stop(-1);
            for (std::thread& t : workers) t.join();
        }
    } join{*this, workers};
    try {
        workers.reserve(std::size_t(lanes_ - 1));
        for (int lane = 1; lane < lanes_; ++lane) {
            workers.emplace_back([this, lane, most, &sweep] {
                for (int s = lane + 1; s <= most; s += lanes_) {
                    if (sweep(Lane(this, s, false)) != Outcome::kMoved) break;
                }
            });
        }
    } catch (const std::exception&) {
        // No thread to be had: the lanes started wait for the first sweep,
        // which has not begun; they are stopped and the sweeps run here.
        Stop(-1);
        for (std::thread& t : workers) t.join();
        workers.clear();
        Reset();
        join.finished = true;
        return RunOnOneLane(most, sweep, done);
    }
    for (int s = 1; s <= most; s += lanes_) {
        const Outcome outcome = sweep(Lane(this, s, false));
        if (outcome == Outcome::kStopped) break;
        done(s);
        if (outcome == Outcome::kStill) break;
    }
    join.finished = true;
    for (std::thread& t : workers) t.join();
    workers.clear();
    const int last = last_sweep_.load();
    const int ran = last > 0 ? last : most;
    done(ran);
    return ran;
}

void RunSideBySide(std::size_t records, const std::function<void()>& first, const std::function<void()>& second) {
    if (records < kSideBySideFrom || UsableProcessors() < 2) {
        first();
        second();
        return;
    }
    std::exception_ptr failed;
    std::thread other;
    try {
        other = std::thread([&] {
            try {
                second();
            } catch (...) {
                failed = std::current_exception();
            }
        });
    } catch (const std::exception&) {
        first();
        second();
        return;
    }
    try {
        first();
    } catch (...) {
        other.join();
        throw;
    }
    other.join();
    if (failed) std::rethrow_exception(failed);
}
