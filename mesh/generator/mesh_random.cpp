#include "mesh/generator/mesh_random.h"

double CMeshRandom::Uniform() {
    state_ = state_ * 214013u + 2531011u;
    return double((state_ >> 16) & 0x7FFFu) / 32767.0;
}
