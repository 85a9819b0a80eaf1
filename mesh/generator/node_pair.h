#pragma once

#include <cstdint>
#include <utility>

// Hash keys of a pair of mesh nodes: the same for (a, b) and (b, a), or
// keeping the order.
inline std::uint64_t NodePairKey(int a, int b) {
    if (a > b) std::swap(a, b);
    return (std::uint64_t(std::uint32_t(a)) << 32) | std::uint32_t(b);
}

inline std::uint64_t OrderedNodePairKey(int a, int b) {
    return (std::uint64_t(std::uint32_t(a)) << 32) | std::uint32_t(b);
}
