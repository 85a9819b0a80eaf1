#include "mesh/generator/huge_pages.h"

#include <sys/mman.h>

#include <cstdint>

namespace huge_pages {

void Advise(void* data, std::size_t bytes) {
    const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(data) + kPage - 1) & ~(kPage - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(kPage - 1);
    // A refusal (no such pages on this kernel) leaves the small pages.
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

void* Allocate(std::size_t bytes) {
    if (bytes < kPage) return ::operator new(bytes);
    // Aligned at the start; the end's part of a page keeps small pages.
    void* data = ::operator new(bytes, std::align_val_t(kPage));
    Advise(data, bytes);
    return data;
}

void Free(void* data, std::size_t bytes) noexcept {
    if (data == nullptr) return;
    if (bytes < kPage) {
        ::operator delete(data);
    } else {
        ::operator delete(data, std::align_val_t(kPage));
    }
}

}  // namespace huge_pages
