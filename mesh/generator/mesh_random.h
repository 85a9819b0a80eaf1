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
    // As many draws of Uniform as given, without drawing them: parts of a
    // sequence can be drawn side by side, each from its own start.
    void Skip(std::uint64_t draws);
    std::uint32_t GetState() const { return state_; }

private:
    std::uint32_t state_ = 1;
};
