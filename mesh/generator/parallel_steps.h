#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

// Runs numbered sweeps over items 0 .. span - 1 in a pipeline of threads:
// sweep s runs on lane (s - 1) % lanes and may read an item once sweep s - 1
// has finished every item it names, so that each sweep sees what it would
// see after the one before. A sweep that reports no motion is the last; the
// sweep after it writes nothing. The first lane is the caller's thread.
class SweepPipeline {
public:
    enum class Outcome { kMoved, kStill, kStopped };

    // What one sweep uses to keep in step with the sweep before it.
    class Lane {
    public:
        // Waits until the sweep before has passed item; false when the
        // pipeline stops before that.
        bool WaitFor(int item) const {
            if (solo_) return true;
            const std::int64_t wanted = std::int64_t(sweep_ - 2) * pipeline_->span_ + item + 1;
            if (seen_ >= wanted) return true;
            return pipeline_->WaitUntil(lane_before_, wanted, sweep_, seen_);
        }
        // Waits until the sweep before is known not to be the last, before
        // this one writes anything; false when it was, or on a stop.
        bool WaitToStart() const;
        // The sweep has moved an item by more than its share: it is not the
        // last.
        void Moving() const;
        // Every item before next is finished in this sweep.
        void Done(int next) const {
            if (!one_lane_ && (++done_ & 63) == 0) Publish(next);
        }
        Outcome End(bool moving) const;
        int Index() const { return lane_; }
        int Sweep() const { return sweep_; }

    private:
        friend class SweepPipeline;
        Lane(SweepPipeline* pipeline, int sweep, bool one_lane);
        void Publish(int next) const;
        SweepPipeline* pipeline_;
        int sweep_;
        int lane_;
        int lane_before_;
        bool one_lane_;
        // One lane, or the first sweep: nothing to wait for.
        bool solo_;
        mutable std::int64_t seen_ = 0;
        mutable unsigned done_ = 0;
    };

    SweepPipeline(int lanes, int span);
    SweepPipeline(const SweepPipeline&) = delete;
    SweepPipeline& operator=(const SweepPipeline&) = delete;

    // Runs sweeps 1 .. most and returns how many ran. sweep(lane) runs one
    // sweep and says how it ended: it waits through the lane before it
    // reads an item and before its first write, marks what it finished,
    // and must not throw. After each sweep of the caller's lane and at the
    // end, done(n) hears that sweeps 1 .. n are finished, on the caller's
    // thread; an exception from done stops and joins the other lanes first.
    int Run(int most, const std::function<Outcome(const Lane&)>& sweep, const std::function<void(int)>& done);

private:
    struct alignas(64) Progress {
        std::atomic<std::int64_t> value{0};
    };
    bool WaitUntil(int lane, std::int64_t wanted, int sweep, std::int64_t& seen);
    template <class Ready>
    bool Await(int sweep, Ready ready);
    bool Stopped(int sweep) const;
    void Reset();
    int RunOnOneLane(int most, const std::function<Outcome(const Lane&)>& sweep, const std::function<void(int)>& done);
    void Stop(int last_sweep);
    void Wake();

    const int lanes_;
    const int span_;
    std::vector<Progress> progress_;
    // Sweep s is known to move in moving_[s].
    std::vector<std::atomic<bool>> moving_;
    // The last sweep, once one reported no motion; 0 while none has, -1
    // when the pipeline is given up.
    alignas(64) std::atomic<int> last_sweep_{0};
    std::atomic<int> sleeping_{0};
    std::mutex mutex_;
    std::condition_variable woken_;
};

// How many lanes the smoothing of so many free nodes is given: one for a
// small mesh, whose sweeps are over before threads would start.
int SweepLanesFor(std::size_t free_nodes);

// Runs first here and second on a thread of its own, and returns when both
// are done; both run here, one after the other, when there are not so many
// records (split) to make a thread worth its start, or no thread is to be
// had. An exception from either comes back once both have stopped.
void RunSideBySide(std::size_t records, const std::function<void()>& first, const std::function<void()>& second);
