#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

// Runs numbered sweeps over items 0 .. span - 1, split in blocks with a lane
// (a thread) for each, so that each block's items stay in the cache of the
// processor that moves them. Lane k sweeps its block once lane k - 1 has
// finished that sweep's block before it, and reads an item of a later block
// once that block's lane has passed it in the sweep before; so each sweep
// sees what it would see after the one before. A sweep in which no block
// reports motion is the last; the sweep after it writes nothing. The first
// lane is the caller's thread.
class SweepPipeline {
public:
    enum class Outcome { kMoved, kStill, kStopped };

    // What one lane's sweep of its block uses to keep in step with the others.
    class Lane {
    public:
        // Waits until every item up to item, the largest one about to be
        // read, holds what one sweep after the other gives; false when the
        // pipeline stops before that.
        bool WaitFor(int item) const {
            if (item < end_ || solo_) return true;
            return pipeline_->WaitFor(*this, item);
        }
        // Waits until the blocks before are done with this sweep and the
        // sweep before is known not to be the last, before this one writes
        // anything; false when it was, or on a stop.
        bool WaitToStart() const;
        // The sweep has moved an item by more than its share: it is not the
        // last.
        void Moving() const;
        // Every item of the block before next is finished in this sweep.
        void Done(int next) const {
            if (!solo_ && (++done_ & 63) == 0) Publish(next);
        }
        Outcome End(bool moving) const;
        int Index() const { return lane_; }
        int Sweep() const { return sweep_; }
        int Begin() const { return begin_; }
        int End() const { return end_; }

    private:
        friend class SweepPipeline;
        Lane(SweepPipeline* pipeline, int sweep, int lane, bool solo);
        void Publish(int next) const;
        SweepPipeline* pipeline_;
        int sweep_;
        int lane_;
        int begin_;
        int end_;
        // One lane: nothing to wait for.
        bool solo_;
        mutable unsigned done_ = 0;
    };

    // starts: the first item of each block, the first 0; the last block
    // ends at span.
    SweepPipeline(std::vector<int> starts, int span);
    SweepPipeline(const SweepPipeline&) = delete;
    SweepPipeline& operator=(const SweepPipeline&) = delete;

    // Runs sweeps 1 .. most and returns how many ran. sweep(lane) sweeps the
    // lane's block and says how it ended: it waits through the lane before
    // it reads an item and before its first write, marks what it finished,
    // and must not throw. After each sweep of the caller's block and at the
    // end, done(n) hears that sweep n is done there, and at the end that
    // sweeps 1 .. n are done everywhere, on the caller's thread; an
    // exception from done stops and joins the other lanes first.
    int Run(int most, const std::function<Outcome(const Lane&)>& sweep, const std::function<void(int)>& done);

private:
    // A lane's mark, and the least mark a sleeping lane waits for: the lane
    // wakes the sleepers only once it passes that.
    struct alignas(64) Progress {
        std::atomic<std::int64_t> value{0};
        std::atomic<std::int64_t> wake_at{kNobody};
    };
    static constexpr std::int64_t kNobody = INT64_MAX;
    bool WaitFor(const Lane& lane, int item);
    bool AwaitMark(int sweep, Progress& lane, std::int64_t wanted);
    template <class Ready, class Arm>
    bool Await(int sweep, Ready ready, Arm arm);
    bool Stopped(int sweep) const;
    void Reset();
    int RunOnOneLane(int most, const std::function<Outcome(const Lane&)>& sweep, const std::function<void(int)>& done);
    void Stop(int last_sweep);
    void WakeAll();
    // The progress of a lane that has finished its items before item in sweep.
    std::int64_t Mark(int sweep, int item) const { return std::int64_t(sweep - 1) * span_ + item; }

    const std::vector<int> starts_;
    const int lanes_;
    const int span_;
    std::vector<Progress> progress_;
    // Sweep s is known to move in moving_[s].
    std::vector<std::atomic<bool>> moving_;
    // The last sweep, once one reported no motion; 0 while none has, -1
    // when the pipeline is given up.
    alignas(64) std::atomic<int> last_sweep_{0};
    // A lane sleeps until the sweep before is known to move.
    std::atomic<bool> moving_awaited_{false};
    std::mutex mutex_;
    std::condition_variable woken_;
};

// How many lanes the smoothing of so many free nodes is given: one for a
// small mesh, whose sweeps are over before threads would start.
int SweepLanesFor(std::size_t free_nodes);

// Runs part(0) .. part(parts - 1), the first here and the others here or on
// helper threads that stay for the process, no more at once than
// processors, and returns when all are done; all run here, one after the
// other, when there are not so many records (split) to make it worth it, or
// no helper is free. After a part throws, the parts not yet begun are left;
// the exception comes back once all have stopped.
void RunInParts(std::size_t records, int parts, const std::function<void(int part)>& part);

// Runs first here and second on a thread of its own, as RunInParts does.
void RunSideBySide(std::size_t records, const std::function<void()>& first, const std::function<void()>& second);

// As many parts as there are processors, within bounds.
std::size_t ProcessorParts();
// The items first .. end - 1 of part k when parts share count items.
struct PartRange {
    std::size_t first;
    std::size_t end;
};
inline PartRange PartOf(std::size_t k, std::size_t parts, std::size_t count) {
    return {k * count / parts, (k + 1) * count / parts};
}
// Records split in ProcessorParts() parts, all side by side as RunInParts
// runs them: part(k, parts) for each part k.
void RunOverParts(std::size_t records, const std::function<void(std::size_t k, std::size_t parts)>& part);
// Two kinds of records, each split in as many parts as half the processors,
// all side by side as RunInParts runs them: first(k, parts) and
// second(k, parts) for each part k.
void RunTwoInParts(std::size_t records, const std::function<void(std::size_t k, std::size_t parts)>& first,
                   const std::function<void(std::size_t k, std::size_t parts)>& second);
