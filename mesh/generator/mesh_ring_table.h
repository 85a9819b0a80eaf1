#pragma once

#include <array>
#include <vector>

#include "mesh/generator/mesh.h"

// Every triangle of the element ring in order, with the ring positions of the
// triangles across its three sides (across a joint element where a side has
// no triangle of its own), -1 where none. The triangles carry their ring
// positions while the table lives; afterwards they keep them only when the
// element array is current.
class QXMesh::RingTable {
public:
    explicit RingTable(QXMesh& mesh);
    ~RingTable();
    RingTable(const RingTable&) = delete;
    RingTable& operator=(const RingTable&) = delete;

    int size() const { return int(ring_.size()); }
    CMeshElement* at(int position) const { return ring_[std::size_t(position)]; }
    const std::array<int, 3>& neighbours(int position) const { return neighbours_[std::size_t(position)]; }

private:
    QXMesh& mesh_;
    std::vector<CMeshElement*> ring_;
    std::vector<std::array<int, 3>> neighbours_;
};
