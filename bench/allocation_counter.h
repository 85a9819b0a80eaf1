#pragma once

// Counts every allocation of the benchmark program that includes it (once,
// in its one source file), so that memory is measured as held and at its peak.

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

namespace allocation_counter {
inline std::atomic<long long> g_current{0};
inline std::atomic<long long> g_peak{0};

inline void* Allocate(std::size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (p == nullptr) throw std::bad_alloc();
    const long long now = g_current += (long long)malloc_usable_size(p);
    long long peak = g_peak.load();
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
    }
    return p;
}

inline void Free(void* p) {
    if (p == nullptr) return;
    g_current -= (long long)malloc_usable_size(p);
    std::free(p);
}

// The aligned forms, which large arrays use.
inline void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
    void* p = nullptr;
    if (::posix_memalign(&p, std::max(std::size_t(alignment), sizeof(void*)), size ? size : 1) != 0) {
        throw std::bad_alloc();
    }
    const long long now = g_current += (long long)malloc_usable_size(p);
    long long peak = g_peak.load();
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
    }
    return p;
}
}  // namespace allocation_counter

void* operator new(std::size_t size) { return allocation_counter::Allocate(size); }
void* operator new[](std::size_t size) { return allocation_counter::Allocate(size); }
void operator delete(void* p) noexcept { allocation_counter::Free(p); }
void operator delete[](void* p) noexcept { allocation_counter::Free(p); }
void operator delete(void* p, std::size_t) noexcept { allocation_counter::Free(p); }
void operator delete[](void* p, std::size_t) noexcept { allocation_counter::Free(p); }
void* operator new(std::size_t size, std::align_val_t a) { return allocation_counter::AllocateAligned(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return allocation_counter::AllocateAligned(size, a); }
void operator delete(void* p, std::align_val_t) noexcept { allocation_counter::Free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { allocation_counter::Free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { allocation_counter::Free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { allocation_counter::Free(p); }
