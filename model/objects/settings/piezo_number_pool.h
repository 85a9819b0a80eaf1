#pragma once

#include <cstdint>

// The piezometric line numbers 1 to 20 of a model, in use or free.
class CPiezoNumberPool {
public:
    enum : int { kFirst = 1, kLast = 20 };

    CPiezoNumberPool() { Reset(); }
    virtual ~CPiezoNumberPool() = default;

    bool operator==(const CPiezoNumberPool&) const = default;

    void Reset();
    int CountFree() const;
    // The lowest free number, now in use; -1 when all are used.
    int Allocate();
    // False for a number outside 1..20 or already in use.
    bool Reserve(int number);
    // False for a number outside 1..20.
    bool Release(int number);
    bool IsUsed(int number) const;

private:
    std::uint8_t used_[kLast] = {};
};
