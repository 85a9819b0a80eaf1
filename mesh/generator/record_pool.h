#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include <sys/mman.h>

#include "mesh/generator/parallel_steps.h"

// gcc announces ASan by a macro, clang only through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define QX_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QX_POOL_ASAN 1
#endif
#endif

#if defined(QX_POOL_ASAN)
#include <sanitizer/asan_interface.h>
#define QX_POOL_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define QX_POOL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define QX_POOL_POISON(p, n) ((void)(p), (void)(n))
#define QX_POOL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

// Asks the cache for every line of the record, to be read (or, with
// kWrite, written) soon. Records straddle lines: the pools pack them.
template <int kWrite = 0, class T>
inline void PrefetchRecord(const T* record) {
    if (record == nullptr) return;
    const char* first = reinterpret_cast<const char*>(record);
    for (std::size_t at = 0; at < sizeof(T); at += 64) __builtin_prefetch(first + at, kWrite);
    __builtin_prefetch(first + sizeof(T) - 1, kWrite);
}

// Records of one type made and freed in large numbers (the mesh's edges and
// elements, which every edge swap replaces): blocks of records with a free
// list, so that a record costs no allocator overhead and freeing everything is
// one pass. A freed record is poisoned under AddressSanitizer, so that a use
// after its release is reported as with the plain allocator.
template <class T>
class CRecordPool {
public:
    CRecordPool() = default;
    ~CRecordPool() { Clear(); }
    CRecordPool(const CRecordPool&) = delete;
    CRecordPool& operator=(const CRecordPool&) = delete;

    // A default-initialised record (its members initialise themselves); throws
    // std::bad_alloc.
    T* Make() {
        Slot* slot;
        if (!free_.empty()) {
            slot = free_.back();
            free_.pop_back();
        } else {
            if (blocks_.empty() || used_in_last_ == blocks_.back().size) AddBlock(NextBlockSize());
            slot = &blocks_.back().slots[used_in_last_++];
        }
        QX_POOL_UNPOISON(slot, sizeof(Slot));
        T* record = new (slot->storage) T;
        ++live_;
        return record;
    }

    void Free(T* record) {
        if (record == nullptr) return;
        record->~T();
        --live_;
        Slot* slot = reinterpret_cast<Slot*>(record);
        free_.push_back(slot);
        QX_POOL_POISON(slot, sizeof(Slot));
    }

    // Room for count records in all, in one block, when the pool holds none:
    // a pool filled to a count known beforehand wastes no block's end.
    void Reserve(std::size_t count) {
        if (!blocks_.empty() || count == 0) return;
        AddBlock(count);
    }

    // Destroys every live record and returns the memory.
    void Clear() {
        StopPrefault();
        std::sort(free_.begin(), free_.end(), std::less<Slot*>());
        for (std::size_t b = 0; b < blocks_.size(); ++b) {
            const std::size_t used = b + 1 == blocks_.size() ? used_in_last_ : blocks_[b].size;
            Slot* slots = blocks_[b].slots;
            QX_POOL_UNPOISON(slots, sizeof(Slot) * blocks_[b].size);
            for (std::size_t i = 0; i < used; ++i) {
                if (!std::binary_search(free_.begin(), free_.end(), &slots[i], std::less<Slot*>())) {
                    reinterpret_cast<T*>(slots[i].storage)->~T();
                }
            }
            delete[] slots;
        }
        blocks_.clear();
        free_.clear();
        free_.shrink_to_fit();
        used_in_last_ = 0;
        live_ = 0;
    }

    std::size_t LiveCount() const { return live_; }

    // Asks the cache for the storage of the next count records Make would
    // hand out: freed records come back in any order of memory.
    void PrefetchNext(std::size_t count) const {
        const std::size_t from = free_.size() > count ? free_.size() - count : 0;
        for (std::size_t i = from; i < free_.size(); ++i) PrefetchRecord<1>(free_[i]);
    }

    // Calls fn on every live record in the order of memory, which is far
    // quicker over many records than following links between them.
    template <class Fn>
    void ForEachLive(Fn&& fn) {
        SortFreed();
        ForEachLiveOfPart(0, 1, fn);
    }

    // Puts the freed slots in the order of memory, which ForEachLiveOfPart
    // needs and does not do itself, so that parts may run side by side.
    void SortFreed() {
        if (!std::is_sorted(free_.begin(), free_.end(), std::less<Slot*>()))
            std::sort(free_.begin(), free_.end(), std::less<Slot*>());
    }

    // As ForEachLive, over part of parts of the slots ever handed out, once
    // the freed slots are sorted.
    template <class Fn>
    void ForEachLiveOfPart(std::size_t part, std::size_t parts, Fn&& fn) const {
        std::size_t total = 0;
        for (std::size_t b = 0; b < blocks_.size(); ++b) total += b + 1 == blocks_.size() ? used_in_last_ : blocks_[b].size;
        const auto [from, to] = PartOf(part, parts, total);
        // base: the number of the block's first slot.
        for (std::size_t b = 0, base = 0; b < blocks_.size() && base < to; ++b) {
            const std::size_t used = b + 1 == blocks_.size() ? used_in_last_ : blocks_[b].size;
            const std::size_t first = std::max(from, base) - base, last = std::min(to, base + used) - base;
            base += used;
            if (first >= last) continue;
            Slot* slots = blocks_[b].slots;
            // The freed slots from the first, in the order of memory as the slots are.
            auto freed = std::lower_bound(free_.begin(), free_.end(), slots + first, std::less<Slot*>());
            for (std::size_t i = first; i < last; ++i) {
                if (freed != free_.end() && *freed == &slots[i]) {
                    ++freed;
                    continue;
                }
                fn(reinterpret_cast<T*>(slots[i].storage));
            }
        }
    }

private:
    // The record's storage and nothing else, so that a record's address is its slot's.
    struct Slot {
        alignas(T) unsigned char storage[sizeof(T)];
    };
    struct Block {
        Slot* slots;
        std::size_t size;
    };

public:
    // The slots records were ever handed out from, numbered across the blocks
    // in their order; a record's number is its slot's.
    class SlotNumbers {
    public:
        explicit SlotNumbers(const CRecordPool& pool) {
            for (std::size_t b = 0; b < pool.blocks_.size(); ++b) {
                const std::size_t used = b + 1 == pool.blocks_.size() ? pool.used_in_last_ : pool.blocks_[b].size;
                if (used == 0) continue;
                if (by_number_.empty() || used > by_number_[largest_].size) largest_ = by_number_.size();
                by_number_.push_back({pool.blocks_[b].slots, used, count_});
                count_ += used;
            }
            by_address_ = by_number_;
            std::sort(by_address_.begin(), by_address_.end(),
                      [](const Span& a, const Span& b) { return std::less<const Slot*>()(a.first, b.first); });
        }
        std::size_t Count() const { return count_; }
        // The record must be one of the pool's.
        std::size_t Of(const T* record) const {
            const Slot* slot = reinterpret_cast<const Slot*>(record);
            // Most records lie in the largest block (a reserved one holds
            // nearly all), which is tried before the search.
            const Span& largest = by_number_[largest_];
            if (!std::less<const Slot*>()(slot, largest.first) &&
                std::less<const Slot*>()(slot, largest.first + largest.size)) {
                return largest.base + std::size_t(slot - largest.first);
            }
            const Span* span = &by_address_[0];
            if (by_address_.size() > 1) {
                auto after = std::upper_bound(by_address_.begin(), by_address_.end(), slot, [](const Slot* s, const Span& a) {
                    return std::less<const Slot*>()(s, a.first);
                });
                span = &*(after - 1);
            }
            return span->base + std::size_t(slot - span->first);
        }
        T* At(std::size_t number) const {
            const Span& largest = by_number_[largest_];
            if (number - largest.base < largest.size) return reinterpret_cast<T*>(largest.first[number - largest.base].storage);
            const Span* span = &by_number_[0];
            if (by_number_.size() > 1) {
                auto after = std::upper_bound(by_number_.begin(), by_number_.end(), number,
                                              [](std::size_t n, const Span& a) { return n < a.base; });
                span = &*(after - 1);
            }
            return reinterpret_cast<T*>(span->first[number - span->base].storage);
        }

    private:
        struct Span {
            Slot* first;
            std::size_t size;
            std::size_t base;
        };
        std::vector<Span> by_number_;
        std::vector<Span> by_address_;
        std::size_t largest_ = 0;  // in by_number_
        std::size_t count_ = 0;
    };

    static constexpr std::uint32_t kUnplaced = ~std::uint32_t(0);
    // The marks Rearrange leaves in an order: a slot whose record is being
    // taken, and one whose record is taken; no pool holds so many records.
    static constexpr std::uint32_t kTaking = kUnplaced - 1, kTaken = kUnplaced - 2;

    // Completes a new order of the records: to[n] is the place the record in
    // slot n goes to, given for some live records as 0, 1, 2 ... and
    // kUnplaced for the rest. The live records not given follow in the order
    // of memory, then the freed slots.
    void CompleteOrder(const SlotNumbers& numbers, std::vector<std::uint32_t>& to) const {
        std::vector<std::uint8_t> freed(numbers.Count(), 0);
        for (const Slot* slot : free_) freed[numbers.Of(reinterpret_cast<const T*>(slot->storage))] = 1;
        std::uint32_t placed = 0;
        for (std::size_t n = 0; n < numbers.Count(); ++n) {
            if (to[n] != kUnplaced) ++placed;
        }
        for (std::size_t n = 0; n < numbers.Count(); ++n) {
            if (to[n] == kUnplaced && !freed[n]) to[n] = placed++;
        }
        for (std::size_t n = 0; n < numbers.Count(); ++n) {
            if (to[n] == kUnplaced) to[n] = placed++;
        }
    }

    // Moves every record to the slot a completed order gives it (the order
    // is used up), so that the live records fill the first slots and the
    // freed ones come after them. A record moves by its bytes: none may
    // point into itself. Pointers to the records are the caller's to mend,
    // before, from the same order.
    void Rearrange(const SlotNumbers& numbers, std::vector<std::uint32_t>& to) {
        StartRearranging();
        RearrangePart(numbers, to, 0, 1);
        EndRearranging(numbers);
    }

    // Rearrange in parts: StartRearranging, then RearrangePart(k, parts) for
    // every part k, side by side or one after the other in any order, then
    // EndRearranging once all are done.
    void StartRearranging() {
        for (const Block& block : blocks_) QX_POOL_UNPOISON(block.slots, sizeof(Slot) * block.size);
    }
    void EndRearranging(const SlotNumbers& numbers) {
        free_.clear();
        for (std::size_t n = numbers.Count(); n > live_; --n) {
            Slot* slot = reinterpret_cast<Slot*>(numbers.At(n - 1));
            free_.push_back(slot);
            QX_POOL_POISON(slot, sizeof(Slot));
        }
    }
    // Each cycle of the order is followed from the first of its slots that a
    // part takes, the part's share of the slots tried in turn, and passed on
    // slot by slot, each taken by swapping its place in the order for a mark;
    // a part that meets a slot another part started from puts its record there
    // once that part has taken the slot's own, and ends: so a cycle met by
    // several parts is moved in pieces that join.
    void RearrangePart(const SlotNumbers& numbers, std::vector<std::uint32_t>& to, std::size_t part,
                       std::size_t parts) {
        const std::size_t count = numbers.Count();
        // The slots a few steps on are asked for ahead, as they lie anywhere.
        constexpr int kAhead = 8;
        auto place = [&](std::size_t n) { return std::atomic_ref<std::uint32_t>(to[n]); };
        alignas(T) unsigned char carried[sizeof(Slot)];
        alignas(T) unsigned char held[sizeof(Slot)];
        for (auto [first, end] = PartOf(part, parts, count); first < end; ++first) {
            std::uint32_t next = place(first).load(std::memory_order_relaxed);
            if (next == first || next >= count) continue;
            if (!place(first).compare_exchange_strong(next, kTaking, std::memory_order_relaxed)) continue;
            std::memcpy(carried, numbers.At(first), sizeof(Slot));
            place(first).store(kTaken, std::memory_order_release);
            std::size_t ahead = next;
            for (int k = 0; k < kAhead && ahead < count; ++k) {
                PrefetchRecord<1>(numbers.At(ahead));
                ahead = place(ahead).load(std::memory_order_relaxed);
            }
            for (;;) {
                std::uint32_t after = place(next).load(std::memory_order_acquire);
                while (after < count &&
                       !place(next).compare_exchange_weak(after, kTaken, std::memory_order_acquire)) {
                }
                void* slot = numbers.At(next);
                if (after >= count) {
                    // A slot a part started from, this one or another, whose
                    // record is carried on from there.
                    while (place(next).load(std::memory_order_acquire) == kTaking) {
                    }
                    std::memcpy(slot, carried, sizeof(Slot));
                    break;
                }
                if (ahead < count) {
                    PrefetchRecord<1>(numbers.At(ahead));
                    ahead = place(ahead).load(std::memory_order_relaxed);
                }
                std::memcpy(held, slot, sizeof(Slot));
                std::memcpy(slot, carried, sizeof(Slot));
                std::memcpy(carried, held, sizeof(Slot));
                next = after;
            }
        }
    }

private:

    // Blocks double from 32 records up to 8192, so that a small mesh stays small.
    std::size_t NextBlockSize() const {
        const std::size_t b = blocks_.size();
        return std::size_t(32) << (b < 8 ? b : 8);
    }
    void AddBlock(std::size_t size) {
        StopPrefault();
        std::unique_ptr<Slot[]> slots = std::make_unique_for_overwrite<Slot[]>(size);
        PrefaultPages(slots.get(), size * sizeof(Slot));
        blocks_.push_back({slots.get(), size});
        slots.release();
        used_in_last_ = 0;
    }

    // A large block is filled record by record straight away: its pages are
    // mapped a range at a time instead of one fault at a time (a fault costs
    // several times the page's own filling), from the block's start on a
    // thread of its own, ahead of the records being made; here when no
    // thread is to be had. Where the call is not known, the pages come as
    // they are first written.
    void PrefaultPages(void* memory, std::size_t bytes) {
#if defined(MADV_POPULATE_WRITE)
        constexpr std::uintptr_t kPage = 4096;
        static constexpr std::uintptr_t kRange = std::uintptr_t(1) << 20;
        if (bytes < kRange) return;
        const std::uintptr_t from = (reinterpret_cast<std::uintptr_t>(memory) + kPage - 1) & ~(kPage - 1);
        const std::uintptr_t to = (reinterpret_cast<std::uintptr_t>(memory) + bytes) & ~(kPage - 1);
        if (to <= from) return;
        auto map = [this, from, to] {
            for (std::uintptr_t a = from; a < to && !stop_prefault_.load(std::memory_order_relaxed); a += kRange)
                madvise(reinterpret_cast<void*>(a), std::min(kRange, to - a), MADV_POPULATE_WRITE);
        };
        try {
            prefault_ = std::thread(map);
        } catch (const std::exception&) {
            map();
        }
#else
        (void)memory;
        (void)bytes;
#endif
    }
    // Before a block goes or another comes.
    void StopPrefault() {
        if (!prefault_.joinable()) return;
        stop_prefault_.store(true, std::memory_order_relaxed);
        prefault_.join();
        stop_prefault_.store(false, std::memory_order_relaxed);
    }

    std::vector<Block> blocks_;
    std::vector<Slot*> free_;
    std::size_t used_in_last_ = 0;
    std::size_t live_ = 0;
    std::thread prefault_;
    std::atomic<bool> stop_prefault_{false};
};
