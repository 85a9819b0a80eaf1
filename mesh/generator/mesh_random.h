#pragma once

#include <cstdint>

// The mesh's pseudo-random numbers: a linear congruential generator with one
// 32-bit state, so that the same input gives the same mesh on every machine.
class CMeshRandom {
public:
    static constexpr std::uint32_t kMeshSeed = 10116;

    void Seed(std::uint32_t seed) { state_ = seed; }
    // From 0 to 1, both included.
    double Uniform();
    std::uint32_t GetState() const { return state_; }

private:
    std::uint32_t state_ = 1;
};
