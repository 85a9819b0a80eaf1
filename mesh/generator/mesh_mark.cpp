#include <vector>

#include "mesh/generator/mesh.h"
#include "mesh/generator/polygon_index.h"

namespace {

// Progress after the 499th element and after every further 500.
bool IsProgressPoint(long counted) { return counted >= 499 && (counted - 499) % 500 == 0; }

}  // namespace

void QXMesh::MarkOutsideElements() {
    if (element_head_ == nullptr) return;
    ElementsChanged();
    const bool test = external_.count() > 0;
    const CPolygonCrossingIndex index = test ? MeshGuardAllocation([&] { return CPolygonCrossingIndex(external_.points); })
                                             : CPolygonCrossingIndex();
    long counted = 0;
    // Each element on its own: in the order of memory, far quicker than the ring's.
    elements_.ForEachLive([&](CMeshElement* e) {
        e->outside = 0;
        if (test) {
            const DPoint& p = xy_[std::size_t(e->corners[0])];
            const DPoint& q = xy_[std::size_t(e->corners[1])];
            const DPoint& r = xy_[std::size_t(e->corners[2])];
            if (!index.Contains((p.x + q.x + r.x) / 3.0, (p.y + q.y + r.y) / 3.0)) e->outside = 1;
        }
        if (IsProgressPoint(counted++)) AdvanceProgress();
    });
}

void QXMesh::MarkExcavatedElements() {
    if (element_head_ == nullptr) return;
    std::vector<CPolygonCrossingIndex> indexes = MeshGuardAllocation([&] {
        std::vector<CPolygonCrossingIndex> out;
        out.reserve(excavations_.size());
        for (const CMeshBoundary& b : excavations_) out.emplace_back(b.points);
        return out;
    });
    long counted = 0;
    elements_.ForEachLive([&](CMeshElement* e) {
        e->inside_excavation = 0;
        if (!indexes.empty()) {
            const DPoint& p = xy_[std::size_t(e->corners[0])];
            const DPoint& q = xy_[std::size_t(e->corners[1])];
            const DPoint& r = xy_[std::size_t(e->corners[2])];
            const double cx = (p.x + q.x + r.x) / 3.0, cy = (p.y + q.y + r.y) / 3.0;
            for (const CPolygonCrossingIndex& index : indexes) {
                if (index.Contains(cx, cy)) {
                    e->inside_excavation = 1;
                    break;
                }
            }
        }
        if (IsProgressPoint(counted++)) AdvanceProgress();
    });
}
