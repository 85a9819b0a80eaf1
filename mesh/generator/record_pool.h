#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <new>
#include <vector>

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
        std::sort(free_.begin(), free_.end(), std::less<Slot*>());
        for (std::size_t b = 0; b < blocks_.size(); ++b) {
            const std::size_t used = b + 1 == blocks_.size() ? used_in_last_ : blocks_[b].size;
            Slot* slots = blocks_[b].slots;
            for (std::size_t i = 0; i < used; ++i) {
                if (!free_.empty() && std::binary_search(free_.begin(), free_.end(), &slots[i], std::less<Slot*>())) {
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

    // Blocks double from 32 records up to 8192, so that a small mesh stays small.
    std::size_t NextBlockSize() const {
        const std::size_t b = blocks_.size();
        return std::size_t(32) << (b < 8 ? b : 8);
    }
    void AddBlock(std::size_t size) {
        std::unique_ptr<Slot[]> slots = std::make_unique_for_overwrite<Slot[]>(size);
        blocks_.push_back({slots.get(), size});
        slots.release();
        used_in_last_ = 0;
    }

    std::vector<Block> blocks_;
    std::vector<Slot*> free_;
    std::size_t used_in_last_ = 0;
    std::size_t live_ = 0;
};
