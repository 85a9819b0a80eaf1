/*
 * Grows, copies and archives a list of points. Storing writes the count and then x and y of each
 * point; loading reads the same layout back, so the two branches must change together.
 */
#include "framework/cad/drawing/point_list.h"

#include <string>

#include "plat/archive.h"

// A step of 0 would make append() divide by zero, so it becomes 1.
GKT_PointList::GKT_PointList(std::size_t grow_step) : grow_step_(grow_step > 0 ? grow_step : 1) {}

GKT_PointList::GKT_PointList(const GKT_PointList& other)
    : plat::Object(other), grow_step_(other.grow_step_), points_(other.points_) {}

GKT_PointList& GKT_PointList::operator=(const GKT_PointList& other) {
    if (this != &other) {
        grow_step_ = other.grow_step_;
        points_ = other.points_;
    }
    return *this;
}

// With a step of 16, room is asked for at counts 0, 16, 32 and so on.
std::size_t GKT_PointList::append(const DPoint& point) {
    const std::size_t n = points_.get_count();
    // Room in whole grow steps, as the list was made to grow.
    if (n % grow_step_ == 0) points_.set_expected_count(n + grow_step_);
    return points_.append(point);
}

void GKT_PointList::Serialize(plat::Archive& archive) {
    if (archive.IsStoring()) {
        archive << static_cast<std::uint32_t>(points_.get_count());
        for (const DPoint& p : points_) archive << p.x << p.y;
        return;
    }
    std::uint32_t count = 0;
    archive >> count;
    // A point takes 16 bytes, so 40 bytes left admit a count of 2 and refuse 3. Dividing the bytes
    // cannot overflow, as multiplying a damaged count might.
    if (archive.remaining() / 16 < count)
        throw plat::ArchiveEndOfFile("point list of " + std::to_string(count) + " points at byte " +
                                     std::to_string(archive.position()) + ": the archive holds " +
                                     std::to_string(archive.remaining()) + " bytes");
    CPointList loaded;
    loaded.set_size(count);
    for (DPoint& p : loaded) archive >> p.x >> p.y;
    points_ = std::move(loaded);
}
