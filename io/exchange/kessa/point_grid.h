#pragma once

#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "framework/core/dpoint.h"

// Ids of points hashed so that every point within the system's relative
// point tolerance of a query point is among a few cells' ids. The
// tolerance grows with the coordinates' size, so each power of two of size
// has its own cell width; a coinciding pair lies in the same or a
// neighbouring size band and cell.
class CPointGrid {
public:
    void Clear() { cells_.clear(); }

    // Ids of one cell stay in the order inserted.
    void Insert(const DPoint& p, int id) { cells_[Key(Band(p), p, 0, 0)].push_back(id); }

    // Calls f(id) for every id that may lie within the tolerance of p.
    template <typename F>
    void ForEachNear(const DPoint& p, F&& f) const {
        const int band = Band(p);
        for (int b = band - 1; b <= band + 1; ++b) {
            if (b < 0) continue;
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy) {
                    const auto it = cells_.find(Key(b, p, dx, dy));
                    if (it == cells_.end()) continue;
                    for (int id : it->second) f(id);
                }
        }
    }

private:
    static int Band(const DPoint& p) {
        const double m = std::fmax(std::fabs(p.x), std::fabs(p.y));
        if (!(m > 1.0)) return 0;
        int e = 0;
        std::frexp(m, &e);
        return e;  // m < 2^e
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
        std::uint64_t h = std::uint64_t(cx) * 0x9E3779B97F4A7C15ull;
        h ^= std::uint64_t(cy) + 0x632BE59BD9B4E019ull + (h << 6) + (h >> 2);
        h ^= std::uint64_t(band) * 0xD6E8FEB86659FD93ull;
        return h;
    }

    std::unordered_map<std::uint64_t, std::vector<int>> cells_;
};
