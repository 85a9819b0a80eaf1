#pragma once

#include <cstddef>

#include "framework/core/point_list.h"
#include "plat/object.h"

// A storable list of points: the element count (32 bits) followed by the raw
// points, x then y as doubles. The mesh code keeps point sets in it.
class GKT_PointList : public plat::Object {
    PLAT_DECLARE_DYNCREATE(GKT_PointList, plat::Object)

public:
    // grow_step: how many points room is made for at a time.
    explicit GKT_PointList(std::size_t grow_step = 16);
    GKT_PointList(const GKT_PointList& other);
    GKT_PointList& operator=(const GKT_PointList& other);

    CPointList& points() { return points_; }
    const CPointList& points() const { return points_; }
    std::size_t get_count() const { return points_.get_count(); }
    std::size_t append(const DPoint& point);
    std::size_t grow_step() const { return grow_step_; }

    // Loading checks the count against the bytes left before making room, and
    // leaves the list as it was when the data are short.
    void Serialize(plat::Archive& archive) override;

private:
    std::size_t grow_step_;
    CPointList points_;
};
