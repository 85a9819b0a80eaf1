/*
 * Hands out line numbers from a fixed array of flags, where number n sits at index n - 1. Allocate
 * picks the number itself, Reserve claims a given one, and Release and Reset clear flags for
 * reuse.
 */
#include "model/objects/settings/piezo_number_pool.h"

#include <algorithm>
#include <iterator>

void CPiezoNumberPool::Reset() { std::fill(std::begin(used_), std::end(used_), std::uint8_t(0)); }

int CPiezoNumberPool::CountFree() const { return int(std::count(std::begin(used_), std::end(used_), 0)); }

int CPiezoNumberPool::Allocate() {
    for (int n = kFirst; n <= kLast; ++n) {
        if (!used_[n - 1]) {
            used_[n - 1] = 1;
            return n;
        }
    }
    return -1;
}

bool CPiezoNumberPool::Reserve(int number) {
    if (number < kFirst || number > kLast || used_[number - 1]) return false;
    used_[number - 1] = 1;
    return true;
}

// Releasing a number that is already free also returns true.
bool CPiezoNumberPool::Release(int number) {
    if (number < kFirst || number > kLast) return false;
    used_[number - 1] = 0;
    return true;
}

bool CPiezoNumberPool::IsUsed(int number) const {
    return number >= kFirst && number <= kLast && used_[number - 1] != 0;
}
