#pragma once

#include <cmath>
#include <cstdint>
#include <algorithm>
#include <vector>

#include "framework/core/dpoint.h"

// Ids of points hashed so that every point within the system's relative
// point tolerance of a query point is among a few cells' ids. The
// tolerance grows with the coordinates' size, so each power of two of size
// has its own cell width; a coinciding pair lies in the same or a
// neighbouring size band and cell.
class CKessaPointGrid {
public:
    void Clear() {
        slots_.clear();
        entries_.clear();
        used_ = 0;
    }
    void Reserve(std::size_t n) {
        entries_.reserve(n);
        if (slots_.size() < 2 * n) Rehash(2 * n);
    }

    void Insert(const DPoint& p, int id) {
        if (2 * (used_ + 1) > slots_.size()) Rehash(std::max<std::size_t>(64, 2 * slots_.size()));
        Slot& slot = slots_[Find(Key(Band(p), p, 0, 0))];
        if (slot.head < 0) {
            slot.key = Key(Band(p), p, 0, 0);
            ++used_;
        }
        entries_.push_back({id, slot.head});
        slot.head = int(entries_.size()) - 1;
    }

    // Calls f(id) for every id that may lie within the tolerance of p. A
    // neighbouring band, or a neighbouring cell, is looked at only when p
    // lies within reach of its edge: twice the tolerance is at most a
    // quarter of a cell of p's own band.
    template <typename F>
    void ForEachNear(const DPoint& p, F&& f) const {
        const int band = Band(p);
        const double m = std::fmax(std::fabs(p.x), std::fabs(p.y));
        const double upper = band == 0 ? 1.0 : std::ldexp(1.0, band);
        const double lower = std::ldexp(1.0, band - 1);  // band 1 begins past 1, where band 0 ends
        if (band > 0 && m * (1.0 - 4e-9) <= lower) Visit(band - 1, p, 0.0, f);
        Visit(band, p, 0.3, f);
        if (m * (1.0 + 4e-9) >= upper) Visit(band + 1, p, 0.0, f);
    }

private:
    // The cells of the band around p; edge is the part of a cell at either
    // side beyond which the neighbour need not be looked at (0: always).
    template <typename F>
    void Visit(int band, const DPoint& p, double edge, F& f) const {
        const double width = std::ldexp(8e-9, band);
        const double fx = p.x / width - std::floor(p.x / width);
        const double fy = p.y / width - std::floor(p.y / width);
        const int x0 = edge == 0.0 || fx < edge ? -1 : 0, x1 = edge == 0.0 || fx > 1.0 - edge ? 1 : 0;
        const int y0 = edge == 0.0 || fy < edge ? -1 : 0, y1 = edge == 0.0 || fy > 1.0 - edge ? 1 : 0;
        for (int dx = x0; dx <= x1; ++dx)
            for (int dy = y0; dy <= y1; ++dy) {
                if (slots_.empty()) return;
                const Slot& slot = slots_[Find(Key(band, p, dx, dy))];
                for (int e = slot.head; e >= 0; e = entries_[std::size_t(e)].next) f(entries_[std::size_t(e)].id);
            }
    }

    static int Band(const DPoint& p) {
        const double m = std::fmax(std::fabs(p.x), std::fabs(p.y));
        if (!(m > 1.0)) return 0;
        int e = 0;
        std::frexp(m, &e);
        return e;  // m < 2^e
    }
    static std::uint64_t Mix(std::uint64_t z) {
        z += 0x9E3779B97F4A7C15ull;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    static std::int64_t Cell(double v) {
        constexpr double kLimit = 4e18;
        v = std::floor(v);
        if (!(v > -kLimit)) return -std::int64_t(kLimit);
        if (!(v < kLimit)) return std::int64_t(kLimit);
        return std::int64_t(v);
    }
    // Cells of band b are 8e-9 x 2^b wide: more than twice the largest
    // tolerance of a point of that band or the next.
    static std::uint64_t Key(int band, const DPoint& p, int dx, int dy) {
        const double width = std::ldexp(8e-9, band);
        const auto cx = Cell(p.x / width) + dx;
        const auto cy = Cell(p.y / width) + dy;
        return Mix(Mix(std::uint64_t(cx)) ^ (std::uint64_t(cy) * 0x632BE59BD9B4E019ull) ^ std::uint64_t(band));
    }

    struct Entry {
        int id;
        int next;  // the cell's entry inserted before, -1 none
    };
    struct Slot {
        std::uint64_t key = 0;
        int head = -1;  // the cell's last entry; -1 an empty slot
    };

    // The slot of the key, or the empty one where it would go (linear
    // probing in a table at most half full).
    std::size_t Find(std::uint64_t key) const {
        const std::size_t mask = slots_.size() - 1;
        std::size_t i = std::size_t(key) & mask;
        while (slots_[i].head >= 0 && slots_[i].key != key) i = (i + 1) & mask;
        return i;
    }
    void Rehash(std::size_t at_least) {
        std::size_t size = 64;
        while (size < at_least) size *= 2;
        std::vector<Slot> old(size);
        old.swap(slots_);
        for (const Slot& s : old)
            if (s.head >= 0) slots_[Find(s.key)] = s;
    }

    // Distinct cells may share a key: they only add candidates.
    std::vector<Slot> slots_;  // a power of two of them
    std::size_t used_ = 0;
    std::vector<Entry> entries_;
};
