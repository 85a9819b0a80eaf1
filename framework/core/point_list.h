#pragma once

#include <cassert>
#include <cstddef>
#include <initializer_list>
#include <vector>

#include "framework/core/dpoint.h"

// The growable array of points that geometry functions read and arc functions
// fill. The points are contiguous, so data() serves the raw-array functions.
class CPointList {
public:
    CPointList() = default;
    CPointList(std::initializer_list<DPoint> points) : m_points(points) {}

    std::size_t get_count() const { return m_points.size(); }
    bool is_empty() const { return m_points.empty(); }

    // New points are (0, 0); shrinking drops points from the end.
    void set_size(std::size_t count) { m_points.resize(count); }
    // A growth hint: room for this many points without reallocating.
    void set_expected_count(std::size_t count) { m_points.reserve(count); }

    // Returns the index of the new point.
    std::size_t append(const DPoint& point) {
        m_points.push_back(point);
        return m_points.size() - 1;
    }
    void remove_all() { m_points.clear(); }

    DPoint& operator[](std::size_t i) {
        assert(i < m_points.size());
        return m_points[i];
    }
    const DPoint& operator[](std::size_t i) const {
        assert(i < m_points.size());
        return m_points[i];
    }

    DPoint* data() { return m_points.data(); }
    const DPoint* data() const { return m_points.data(); }
    DPoint* begin() { return m_points.data(); }
    DPoint* end() { return m_points.data() + m_points.size(); }
    const DPoint* begin() const { return m_points.data(); }
    const DPoint* end() const { return m_points.data() + m_points.size(); }

private:
    std::vector<DPoint> m_points;
};
