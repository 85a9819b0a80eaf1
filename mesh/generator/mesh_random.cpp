#include "mesh/generator/mesh_random.h"

namespace {

constexpr std::uint32_t kMultiplier = 214013u;
constexpr std::uint32_t kIncrement = 2531011u;

}  // namespace

double CMeshRandom::Uniform() {
    state_ = state_ * kMultiplier + kIncrement;
    return double((state_ >> 16) & 0x7FFFu) / 32767.0;
}

void CMeshRandom::Skip(std::uint64_t draws) {
    // The step x -> a x + c taken draws times, by squaring: twice is
    // x -> a^2 x + (a + 1) c. All the step's powers commute.
    std::uint32_t mul = 1, add = 0, a = kMultiplier, c = kIncrement;
    for (; draws > 0; draws >>= 1) {
        if (draws & 1) {
            mul *= a;
            add = add * a + c;
        }
        c *= a + 1;
        a *= a;
    }
    state_ = state_ * mul + add;
}
