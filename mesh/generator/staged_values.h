#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <vector>

// Stages are 0-based; every per-stage quantity covers stages 0 to 304.
constexpr int kStageCount = 305;
constexpr int kLastStage = kStageCount - 1;

// One value per stage, kept as runs: each run is a value and the stage from
// which it applies. Runs are not kept in stage order (a split appends at the
// end); the run in force at a stage is the one with the greatest first stage
// at or below it, the first in array order on a tie, and run 0 when no run
// starts early enough. A lookup remembers the stage range of the run it found,
// so lookups within that range take no scan.
//
// Every list that an operation makes has a run at stage 0 and no operation
// removes it; a lookup on a list without runs is a programming error.
template <class T>
class CStagedValues {
public:
    CStagedValues() = default;
    explicit CStagedValues(const T& value) { SetAll(value); }
    virtual ~CStagedValues() = default;
    CStagedValues(const CStagedValues&) = default;
    CStagedValues& operator=(const CStagedValues&) = default;
    CStagedValues(CStagedValues&&) noexcept = default;
    CStagedValues& operator=(CStagedValues&&) noexcept = default;

    // The value in force at the stage.
    T* GetAt(int stage) { return &values_[Lookup(stage)]; }
    const T* GetAt(int stage) const { return &values_[Lookup(stage)]; }

    // True when the run in force starts exactly at the stage; first_stage
    // (when given) gets that run's first stage, -1 when no run starts early
    // enough. The cached run afterwards is that run.
    bool IsChangeStage(int stage, int* first_stage = nullptr) const {
        Lookup(stage);
        if (first_stage) *first_stage = cache_first_;
        return cache_first_ == stage;
    }

    // Makes a run start exactly at the stage, copying the value in force, and
    // answers its value.
    T* SplitAt(int stage) {
        const int index = Lookup(stage);
        if (cache_first_ == stage) return &values_[index];
        const int last = cache_last_;
        values_.push_back(T(values_[index]));
        first_stages_.push_back(stage);
        SetCache(stage, last, int(values_.size()) - 1);
        return &values_.back();
    }

    // from_on: the value from the stage to the last stage. Otherwise the value
    // at the stage only: the value in force after it resumes at the next stage.
    void Set(int stage, bool from_on, const T& value) {
        if (from_on) {
            for (int i = int(first_stages_.size()) - 1; i >= 0; --i) {
                if (first_stages_[i] >= stage) Erase(i);
            }
            Append(value, stage);
            SetCache(stage, kLastStage, int(values_.size()) - 1);
            return;
        }
        if (stage < kLastStage && FindStart(stage + 1) < 0) {
            const T resumed = *GetAt(stage + 1);
            Append(resumed, stage + 1);
        }
        const int at = FindStart(stage);
        if (at >= 0) {
            values_[at] = value;
        } else {
            Append(value, stage);
        }
        InvalidateCache();
        Lookup(stage);
    }

    // Drops every run that starts after the stage. A stage before the first
    // is refused: the run at stage 0 must stay.
    void RemoveAfter(int stage) {
        if (stage < 0) return;
        for (int i = int(first_stages_.size()) - 1; i >= 0; --i) {
            if (first_stages_[i] > stage) Erase(i);
        }
        int best = -1;
        for (int i = 0; i < int(first_stages_.size()); ++i) {
            if (best < 0 || first_stages_[i] > first_stages_[best]) best = i;
        }
        if (best < 0) {
            SetCache(-1, kLastStage, -1);
        } else {
            SetCache(first_stages_[best], kLastStage, best);
        }
    }

    void SetAll(const T& value) {
        values_.assign(1, value);
        first_stages_.assign(1, 0);
        SetCache(0, kLastStage, 0);
    }

    // Rebuilds the runs from count per-stage values (1 to 305 of them; any
    // other count changes nothing): a run starts at stage 0 and wherever the
    // value differs from the value of the run started last.
    void SetFromArray(const T* values, int count) {
        if (values == nullptr || count < 1 || count > kStageCount) return;
        values_.assign(1, values[0]);
        first_stages_.assign(1, 0);
        for (int s = 1; s < count; ++s) {
            if (!Same(values[s], values_.back())) Append(values[s], s);
        }
        SetCache(first_stages_.back(), kLastStage, int(values_.size()) - 1);
    }
    void SetFromArray(const std::vector<T>& values) {
        if (values.size() > std::size_t(kStageCount)) return;
        SetFromArray(values.data(), int(values.size()));
    }

    // The same value in force at every stage, whatever the runs; two lists
    // without runs are equal.
    bool IsEqual(const CStagedValues& other) const {
        if (values_.empty() || other.values_.empty()) return values_.empty() && other.values_.empty();
        for (int s = 0; s < kStageCount; ++s) {
            if (!Same(*GetAt(s), *other.GetAt(s))) return false;
        }
        return true;
    }

    // The runs in array order.
    int GetRunCount() const { return int(values_.size()); }
    const T& GetRunValue(int run) const { return values_[run]; }
    int GetRunFirstStage(int run) const { return first_stages_[run]; }

    // The cached range and run (run -1 when none).
    int GetCachedFirst() const { return cache_first_; }
    int GetCachedLast() const { return cache_last_; }
    int GetCachedRun() const { return cache_index_; }

private:
    static bool Same(const T& a, const T& b) {
        if constexpr (requires { a.IsSame(b); }) {
            return a.IsSame(b);
        } else {
            return a == b;
        }
    }

    int Lookup(int stage) const {
        assert(!values_.empty() && "a staged list without runs");
        if (cache_index_ >= 0 && stage >= cache_first_ && stage <= cache_last_) return cache_index_;
        int best = -1;
        int above = kLastStage + 1;
        for (int i = 0; i < int(first_stages_.size()); ++i) {
            const int first = first_stages_[i];
            if (first <= stage) {
                if (best < 0 || first > first_stages_[best]) best = i;
            } else if (first < above) {
                above = first;
            }
        }
        if (best < 0) {
            SetCache(-1, above - 1, 0);
        } else {
            SetCache(first_stages_[best], above - 1, best);
        }
        return cache_index_;
    }

    int FindStart(int stage) const {
        for (int i = 0; i < int(first_stages_.size()); ++i) {
            if (first_stages_[i] == stage) return i;
        }
        return -1;
    }

    void Append(const T& value, int stage) {
        values_.push_back(value);
        first_stages_.push_back(stage);
    }

    void Erase(int i) {
        values_.erase(values_.begin() + i);
        first_stages_.erase(first_stages_.begin() + i);
        InvalidateCache();
    }

    void SetCache(int first, int last, int index) const {
        cache_first_ = first;
        cache_last_ = last;
        cache_index_ = index;
    }
    void InvalidateCache() { SetCache(0, -1, -1); }

    std::vector<T> values_;
    std::vector<int> first_stages_;
    mutable int cache_first_ = 0;
    mutable int cache_last_ = -1;
    mutable int cache_index_ = -1;
};

// The staging of one nodal restraint.
struct CStagedRestraint {
    // Factor of the prescribed displacement by stage (1 when unstaged).
    CStagedValues<double> factor1{1.0};
    // The same for y when use_both is set.
    CStagedValues<double> factor2{1.0};
    // 1 in a stage where the restrained direction is released.
    CStagedValues<std::uint8_t> free1{std::uint8_t(0)};
    CStagedValues<std::uint8_t> free2{std::uint8_t(0)};
    // For a restraint in both directions: x takes factor1 and free1, y factor2
    // and free2; otherwise factor1 and free1 serve every restrained direction.
    std::uint8_t use_both = 0;
    // The staging applies.
    std::uint8_t staged = 0;

    void Copy(const CStagedRestraint& other) { *this = other; }
    // Both bytes the same and each list in force alike at every stage.
    bool IsEqual(const CStagedRestraint& other) const {
        return use_both == other.use_both && staged == other.staged && factor1.IsEqual(other.factor1) &&
               factor2.IsEqual(other.factor2) && free1.IsEqual(other.free1) && free2.IsEqual(other.free2);
    }
};
