#pragma once

#include <cstdint>
#include <vector>

#include "framework/core/dpoint.h"

// Points with a value each, answering which point added first coincides
// with a query point by the relative rule of CoordsCoincide (a negative
// tolerance): the same answer as testing every point in the order added,
// without doing so.
class CCoincidentPointIndex {
public:
    void Clear();
    // Points are added before the first Find.
    void Add(const DPoint& point, int value);
    bool IsEmpty() const { return entries_.empty(); }
    // The value of the first point added that coincides with the query; -1
    // when none does.
    int Find(const DPoint& query);

private:
    struct Entry {
        std::uint64_t cell;
        int order;
        int value;
        DPoint point;
    };
    void Build();
    std::uint64_t CellOf(double x, double y) const;

    std::vector<Entry> entries_;
    bool built_ = false;
    // No pair of points can coincide beyond this distance in either axis.
    double cell_ = 1e-9;
    double largest_ = 0.0;
};
