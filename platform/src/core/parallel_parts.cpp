#include "plat/parallel_parts.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include <sched.h>

namespace plat {

namespace {

// Below this many records the parts of a step end before threads would start.
constexpr std::size_t kSideBySideFrom = 4096;
// Past a dozen threads the steps gain little.
constexpr int kMostThreads = 12;

}  // namespace

int usable_processors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(CPU_COUNT(&set), 1);
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

namespace {

// Threads that stay for the whole process and help with the parts of the
// steps: a step's parts are taken one at a time by its own thread and by
// whichever helpers are free, so that a step never waits for a helper to be
// free, and a step costs no thread's start.
class PartHelpers {
public:
    struct Job {
        const std::function<void(int part)>* part = nullptr;
        int parts = 0;
        // Part 0 is the caller's own.
        std::atomic<int> next{1};
        // Helpers inside the job, under done_mutex.
        int helpers = 0;
        std::atomic<bool> failed{false};
        std::vector<std::exception_ptr> errors;
        std::mutex done_mutex;
        std::condition_variable done;

        void Run(int p) {
            if (failed.load(std::memory_order_relaxed)) return;
            try {
                (*part)(p);
            } catch (...) {
                errors[std::size_t(p)] = std::current_exception();
                failed.store(true, std::memory_order_relaxed);
            }
        }
        void RunWhatIsLeft() {
            for (int p; (p = next.fetch_add(1, std::memory_order_relaxed)) < parts;) Run(p);
        }
    };

    // Made at the first step that wants helpers, and kept: its threads wait
    // for steps until the process ends.
    static PartHelpers& Get() {
        static PartHelpers* const helpers = new PartHelpers(std::min(usable_processors(), kMostThreads) - 1);
        return *helpers;
    }

    // The job's parts, run by the caller and by up to wanted helpers; the
    // job is taken back before this returns.
    void Run(Job& job, int wanted) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            offered_.push_back(&job);
        }
        for (int k = 0; k < std::min(wanted, threads_); ++k) offered_cv_.notify_one();
        job.Run(0);
        job.RunWhatIsLeft();
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            offered_.erase(std::find(offered_.begin(), offered_.end(), &job));
        }
        std::unique_lock<std::mutex> lock(job.done_mutex);
        job.done.wait(lock, [&] { return job.helpers == 0; });
    }

private:
    explicit PartHelpers(int count) {
        for (int k = 0; k < count; ++k) {
            try {
                std::thread(&PartHelpers::Help, this).detach();
                ++threads_;
            } catch (const std::exception&) {
                break;
            }
        }
    }

    void Help() {
        for (;;) {
            Job* job = nullptr;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                offered_cv_.wait(lock, [&] {
                    for (Job* j : offered_) {
                        if (j->next.load(std::memory_order_relaxed) < j->parts) {
                            job = j;
                            return true;
                        }
                    }
                    return false;
                });
                // Joined while still offered, so that the caller waits for this one.
                const std::lock_guard<std::mutex> joined(job->done_mutex);
                ++job->helpers;
            }
            job->RunWhatIsLeft();
            // Told under the lock: once it is let go the job may be gone.
            const std::lock_guard<std::mutex> lock(job->done_mutex);
            --job->helpers;
            job->done.notify_one();
        }
    }

    std::mutex mutex_;
    std::condition_variable offered_cv_;
    std::vector<Job*> offered_;
    int threads_ = 0;
};

}  // namespace

void run_in_parts(std::size_t records, int parts, const std::function<void(int part)>& part) {
    const int threads = std::min(parts, usable_processors());
    if (records < kSideBySideFrom || threads < 2) {
        for (int p = 0; p < parts; ++p) part(p);
        return;
    }
    PartHelpers::Job job;
    job.part = &part;
    job.parts = parts;
    try {
        job.errors.resize(std::size_t(parts));
    } catch (const std::exception&) {
        // No memory for the failures: the parts run here.
        for (int p = 0; p < parts; ++p) part(p);
        return;
    }
    PartHelpers::Get().Run(job, threads - 1);
    for (const std::exception_ptr& e : job.errors) {
        if (e) std::rethrow_exception(e);
    }
}

}  // namespace plat
