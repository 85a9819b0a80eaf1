#pragma once

#include <cstddef>
#include <new>
#include <utility>
#include <vector>

// Large arrays of the generator are read and written all over (point
// location, edge swaps, the rings): on 4 KiB pages every first touch is a
// fault and most accesses miss the address cache. The helpers ask the
// kernel for 2 MiB pages where it grants them on request (transparent huge
// pages in "madvise" mode); elsewhere they change nothing.
namespace huge_pages {

// The size from which an array is worth 2 MiB pages.
constexpr std::size_t kPage = std::size_t(2) << 20;

// Asks for 2 MiB pages on the whole 2 MiB pages inside the range; the range
// should not have been touched yet.
void Advise(void* data, std::size_t bytes);

// Memory aligned to 2 MiB pages and advised when at least one page large,
// else from the plain allocator; throws std::bad_alloc.
void* Allocate(std::size_t bytes);
void Free(void* data, std::size_t bytes) noexcept;

// Room in the vector for count elements, advised before the elements move
// in; nothing when it has the room already.
template <class T>
void Reserve(std::vector<T>& v, std::size_t count) {
    if (count <= v.capacity()) return;
    std::vector<T> fresh;
    fresh.reserve(count);
    Advise(fresh.data(), count * sizeof(T));
    for (T& item : v) fresh.push_back(std::move(item));
    v.swap(fresh);
}

// The vector's room cut to its size when more than a 64th of it is spare.
template <class T>
void ShrinkToFit(std::vector<T>& v) {
    if (v.capacity() - v.size() <= v.capacity() / 64) return;
    std::vector<T> fresh;
    fresh.reserve(v.size());
    Advise(fresh.data(), v.size() * sizeof(T));
    for (T& item : v) fresh.push_back(std::move(item));
    v.swap(fresh);
}

// A vector of count value-initialised elements on advised pages.
template <class T>
std::vector<T> Vector(std::size_t count, const T& value = T()) {
    std::vector<T> v;
    v.reserve(count);
    Advise(v.data(), count * sizeof(T));
    v.resize(count, value);
    return v;
}

}  // namespace huge_pages
