#pragma once

#include <array>
#include <cstdint>

#include "mesh/generator/mesh_records.h"

// One finished element of the mesh's element array: a triangle, or a
// quadrilateral made of two paired triangles.
struct CMeshElementRecord {
    CMeshElementRecord() = default;
    CMeshElementRecord(CMeshElementRecord&&) noexcept = default;
    CMeshElementRecord& operator=(CMeshElementRecord&&) noexcept = default;

    int reserved = 0;
    // The element's materials by stage as they were when the array was built.
    CElementMaterials materials;
    // Corners first, then midside nodes; -1 for an empty slot.
    std::array<int, 8> nodes{-1, -1, -1, -1, -1, -1, -1, -1};
    // Per corner slot, the joint element whose corner node it is, or -1.
    std::array<int, 4> side_links{-1, -1, -1, -1};
    // The triangle with pairing 0, or the -1 half of a quadrilateral.
    CMeshElement* first = nullptr;
    // The +1 half of a quadrilateral; null for a triangle.
    CMeshElement* second = nullptr;
    std::uint8_t joint_flag = 0;
    std::uint8_t mark = 0;
};
