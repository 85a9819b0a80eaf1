#include "mesh/generator/parallel_steps.h"

#include "plat/parallel_parts.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Below this many free nodes the sweeps end before threads would be started.
constexpr std::size_t kPipelineFrom = 2048;
// About so many free nodes to a lane keep a block's nodes, rings and places
// in its processor's own cache; past a dozen lanes the sweeps gain little.
constexpr std::size_t kNodesPerLane = 512;
constexpr int kMostLanes = 12;
// Waits this many rounds before sleeping: the block waited for is usually
// close to done.
constexpr int kSpins = 4096;

inline void Pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

}  // namespace

int SweepLanesFor(std::size_t free_nodes) {
    if (free_nodes < kPipelineFrom) return 1;
    const int wanted = int(std::clamp<std::size_t>(free_nodes / kNodesPerLane, 2, kMostLanes));
    return std::min(plat::usable_processors(), wanted);
}

SweepPipeline::SweepPipeline(std::vector<int> starts, int span)
    : starts_(starts.empty() ? std::vector<int>{0} : std::move(starts)),
      lanes_(int(starts_.size())),
      span_(span),
      progress_(std::size_t(lanes_)),
      moving_(0) {}

SweepPipeline::Lane::Lane(SweepPipeline* pipeline, int sweep, int lane, bool solo)
    : pipeline_(pipeline),
      sweep_(sweep),
      lane_(lane),
      begin_(solo ? 0 : pipeline->starts_[std::size_t(lane)]),
      end_(solo || lane + 1 == pipeline->lanes_ ? pipeline->span_ : pipeline->starts_[std::size_t(lane) + 1]),
      solo_(solo) {}

bool SweepPipeline::Lane::WaitToStart() const {
    if (solo_) return true;
    SweepPipeline& p = *pipeline_;
    if (lane_ > 0 && !p.AwaitMark(sweep_, p.progress_[std::size_t(lane_) - 1], p.Mark(sweep_, begin_))) return false;
    if (sweep_ == 1) return true;
    const std::atomic<bool>& moving = p.moving_[std::size_t(sweep_ - 1)];
    return p.Await(
        sweep_, [&] { return moving.load(std::memory_order_seq_cst); },
        [&p] { p.moving_awaited_.store(true, std::memory_order_seq_cst); });
}

void SweepPipeline::Lane::Moving() const {
    if (solo_) return;
    SweepPipeline& p = *pipeline_;
    p.moving_[std::size_t(sweep_)].store(true, std::memory_order_seq_cst);
    if (p.moving_awaited_.exchange(false, std::memory_order_seq_cst)) p.WakeAll();
}

void SweepPipeline::Lane::Publish(int next) const {
    Progress& progress = pipeline_->progress_[std::size_t(lane_)];
    const std::int64_t mark = pipeline_->Mark(sweep_, next);
    progress.value.store(mark, std::memory_order_seq_cst);
    if (mark >= progress.wake_at.load(std::memory_order_seq_cst)) {
        // Each sleeper wakes and asks again for what it still waits for.
        progress.wake_at.exchange(kNobody, std::memory_order_seq_cst);
        pipeline_->WakeAll();
    }
}

SweepPipeline::Outcome SweepPipeline::Lane::End(bool moving) const {
    if (solo_) return moving ? Outcome::kMoved : Outcome::kStill;
    SweepPipeline& p = *pipeline_;
    if (moving) Moving();
    // The blocks before were done with this sweep before this one began: the
    // last block knows whether any moved.
    const bool last_block = lane_ + 1 == p.lanes_;
    const bool still = last_block && !p.moving_[std::size_t(sweep_)].load(std::memory_order_seq_cst);
    if (still) p.Stop(sweep_);
    Publish(end_);
    return still ? Outcome::kStill : Outcome::kMoved;
}

bool SweepPipeline::WaitFor(const Lane& lane, int item) {
    // The block that holds item, after the lane's own, is waited for in the
    // sweep before.
    const auto after = std::upper_bound(starts_.begin(), starts_.end(), item);
    const std::size_t owner = std::size_t(after - starts_.begin()) - 1;
    return AwaitMark(lane.Sweep(), progress_[owner], Mark(lane.Sweep() - 1, item + 1));
}

bool SweepPipeline::AwaitMark(int sweep, Progress& lane, std::int64_t wanted) {
    return Await(
        sweep, [&] { return lane.value.load(std::memory_order_seq_cst) >= wanted; },
        [&] {
            std::int64_t least = lane.wake_at.load(std::memory_order_seq_cst);
            while (wanted < least && !lane.wake_at.compare_exchange_weak(least, wanted)) {
            }
        });
}

void SweepPipeline::WakeAll() {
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
    WakeAll();
}

// Spins a little, then sleeps; arm, before each look while asleep, tells
// the lane that will make ready true to wake this one.
template <class Ready, class Arm>
bool SweepPipeline::Await(int sweep, Ready ready, Arm arm) {
    for (int spin = 0; spin < kSpins; ++spin) {
        if (ready()) return true;
        if (Stopped(sweep)) return false;
        Pause();
    }
    std::unique_lock<std::mutex> lock(mutex_);
    woken_.wait(lock, [&] {
        arm();
        return ready() || Stopped(sweep);
    });
    return ready();
}

void SweepPipeline::Reset() {
    for (Progress& p : progress_) {
        p.value.store(0);
        p.wake_at.store(kNobody);
    }
    moving_awaited_.store(false);
    for (std::atomic<bool>& m : moving_) m.store(false);
    last_sweep_.store(0);
}

int SweepPipeline::RunOnOneLane(int most, const std::function<Outcome(const Lane&)>& sweep,
                                const std::function<void(int)>& done) {
    for (int s = 1; s <= most; ++s) {
        const Outcome outcome = sweep(Lane(this, s, 0, true));
        done(s);
        if (outcome != Outcome::kMoved) return s;
    }
    return most;
}

namespace {

// Threads that stay for the whole process and run the lanes of one pipeline
// at a time, all of them at once, as the lanes wait for each other: starting
// a dozen threads for every pipeline costs more than a small mesh's sweeps.
class LaneThreads {
public:
    static LaneThreads& Get() {
        static LaneThreads* const threads = new LaneThreads();
        return *threads;
    }

    // Takes the threads for lanes 1 .. lanes - 1 of one pipeline, making
    // those still missing; false, and nothing taken, when another pipeline
    // has them or they cannot be made.
    bool Take(int lanes) {
        if (!busy_.try_lock()) return false;
        const std::lock_guard<std::mutex> lock(mutex_);
        while (threads_ < lanes - 1) {
            try {
                // It waits for the rounds after this one.
                std::thread(&LaneThreads::Serve, this, threads_, round_).detach();
            } catch (const std::exception&) {
                busy_.unlock();
                return false;
            }
            ++threads_;
        }
        return true;
    }

    // Runs lane(1) .. lane(lanes - 1), each on a thread of its own.
    void Start(int lanes, const std::function<void(int lane)>& lane) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            lane_ = &lane;
            lanes_ = lanes;
            running_ = lanes - 1;
            ++round_;
        }
        started_.notify_all();
    }

    // Waits for the lanes started to return and gives the threads back.
    void Finish() {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            finished_.wait(lock, [&] { return running_ == 0; });
            lane_ = nullptr;
        }
        busy_.unlock();
    }

private:
    void Serve(int index, std::uint64_t seen) {
        for (;;) {
            const std::function<void(int)>* lane = nullptr;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                started_.wait(lock, [&] { return round_ != seen; });
                seen = round_;
                if (index + 1 < lanes_) lane = lane_;
            }
            if (lane == nullptr) continue;
            (*lane)(index + 1);
            const std::lock_guard<std::mutex> lock(mutex_);
            if (--running_ == 0) finished_.notify_one();
        }
    }

    // Held by the pipeline that has the threads.
    std::mutex busy_;
    std::mutex mutex_;
    std::condition_variable started_, finished_;
    int threads_ = 0;
    std::uint64_t round_ = 0;
    const std::function<void(int)>* lane_ = nullptr;
    int lanes_ = 0;
    int running_ = 0;
};

}  // namespace

int SweepPipeline::Run(int most, const std::function<Outcome(const Lane&)>& sweep,
                       const std::function<void(int)>& done) {
    if (lanes_ == 1) return RunOnOneLane(most, sweep, done);
    moving_ = std::vector<std::atomic<bool>>(std::size_t(std::max(most, 0)) + 1);
    Reset();
    const auto lane_sweeps = [this, most, &sweep](int lane) {
        for (int s = 1; s <= most; ++s) {
            if (sweep(Lane(this, s, lane, false)) != Outcome::kMoved) break;
        }
    };
    const auto caller_sweeps = [&] {
        for (int s = 1; s <= most; ++s) {
            if (sweep(Lane(this, s, 0, false)) == Outcome::kStopped) break;
            done(s);
        }
    };
    const auto sweeps_run = [&] {
        const int last = last_sweep_.load();
        const int ran = last > 0 ? last : most;
        done(ran);
        return ran;
    };
    // Made before the threads are taken; a reference alone, it is kept in
    // the function itself.
    const std::function<void(int)> lane = [&lane_sweeps](int k) { lane_sweeps(k); };
    LaneThreads& threads = LaneThreads::Get();
    if (threads.Take(lanes_)) {
        {
            struct Finish {
                SweepPipeline& pipeline;
                LaneThreads& threads;
                bool finished = false;
                ~Finish() {
                    if (!finished) pipeline.Stop(-1);
                    threads.Finish();
                }
            } finish{*this, threads};
            threads.Start(lanes_, lane);
            caller_sweeps();
            finish.finished = true;
        }
        return sweeps_run();
    }
    // Another pipeline has the threads: this one starts its own.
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
            workers.emplace_back(lane_sweeps, lane);
        }
    } catch (const std::exception&) {
        // No thread to be had: the lanes started wait for the first block,
        // which has not begun; they are stopped and the sweeps run here.
        Stop(-1);
        for (std::thread& t : workers) t.join();
        workers.clear();
        Reset();
        join.finished = true;
        return RunOnOneLane(most, sweep, done);
    }
    caller_sweeps();
    join.finished = true;
    for (std::thread& t : workers) t.join();
    workers.clear();
    return sweeps_run();
}

void RunInParts(std::size_t records, int parts, const std::function<void(int part)>& part) {
    plat::run_in_parts(records, parts, part);
}

void RunSideBySide(std::size_t records, const std::function<void()>& first, const std::function<void()>& second) {
    RunInParts(records, 2, [&](int p) { p == 0 ? first() : second(); });
}

std::size_t ProcessorParts() { return std::size_t(std::max(1, std::min(plat::usable_processors(), kMostLanes))); }

void RunOverParts(std::size_t records, const std::function<void(std::size_t k, std::size_t parts)>& part) {
    const std::size_t parts = ProcessorParts();
    RunInParts(records, int(parts), [&](int k) { part(std::size_t(k), parts); });
}

void RunTwoInParts(std::size_t records, const std::function<void(std::size_t k, std::size_t parts)>& first,
                   const std::function<void(std::size_t k, std::size_t parts)>& second) {
    const int parts = std::max(1, int(ProcessorParts()) / 2);
    RunInParts(records, 2 * parts, [&](int part) {
        (part % 2 == 0 ? first : second)(std::size_t(part / 2), std::size_t(parts));
    });
}
