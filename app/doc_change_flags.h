#pragma once

#include <cstdint>

// What an edit touched; the model document's commit runs the rebuilds the
// flags name, in its own fixed order, and clears them when it succeeds.
class CDocChangeFlags {
public:
    CDocChangeFlags() = default;
    virtual ~CDocChangeFlags() = default;
    CDocChangeFlags(const CDocChangeFlags&) = default;
    CDocChangeFlags& operator=(const CDocChangeFlags&) = default;

    bool operator==(const CDocChangeFlags&) const = default;

    void Clear() { *this = CDocChangeFlags(); }
    // What a change of boundary geometry needs.
    void MarkGeometryEdited() {
        validate = rebuildRegions = piezoNumbers = loads = pondedWater = bolts = structuralInterfaces = 1;
    }
    bool Any() const { return !(*this == CDocChangeFlags()); }

    // Validation reports boundaries and discharge sections outside the
    // external boundary instead of deleting them.
    std::uint8_t reportOnly = 0;
    std::uint8_t validate = 0;
    std::uint8_t rebuildRegions = 0;
    // The material mesh kept from before an Assign Material goes.
    std::uint8_t dropPreviousRegions = 0;
    std::uint8_t piezoNumbers = 0;
    std::uint8_t materialColours = 0;
    // Traction groups, groundwater loads on the mesh and the views' load scale.
    std::uint8_t loads = 0;
    std::uint8_t clearGroundwaterConditions = 0;
    std::uint8_t pondedWater = 0;
    std::uint8_t bolts = 0;
    std::uint8_t structuralInterfaces = 0;
    std::uint8_t searchArea = 0;
};
