#pragma once

#include <array>
#include <cstdint>
#include <vector>

// Composite liner types as the writer passes them from the composite
// properties: 0 to 2 are two to four layers, 3 to 6 one to four layers with
// a slip joint between the ground and the liners. Types 7 to 9 belong to
// structural interfaces and get no layers.
enum : int {
    kCompositeTwoLiners = 0,
    kCompositeFourLiners = 2,
    kCompositeOneLinerWithSlip = 3,
    kCompositeFourLinersWithSlip = 6,
    kLastCompositeType = 9,
};

// The layers of one composite liner property for the writing pass.
struct CCompositeDefinition {
    // The composite property number + 21, as the liners store it.
    std::int32_t property_code = 0;
    std::int32_t type = 0;
    // Liner property table indices (property number - 1) of layers 1 to 4.
    std::array<std::int32_t, 4> liners{};
    // How many stages after its base liner each layer is installed.
    std::array<std::int32_t, 4> delays{};
    // Joint property index of the slip joint (types 3 to 6).
    std::int32_t slip_joint = 0;
};
static_assert(sizeof(CCompositeDefinition) == 44);

// The liner and the two flanking joints of one structural-interface property.
struct CStructuralInterfaceDefinition {
    // The joint elements' property number.
    std::int32_t property_code = 0;
    // Liner property table index of the interface liner.
    std::int32_t liner = 0;
    // Joint property indices of the side-1 and side-2 flanks.
    std::array<std::int32_t, 2> joints{};
};
static_assert(sizeof(CStructuralInterfaceDefinition) == 16);

// What the project-file writer hands the mesh for one write.
struct CLinerPassDefinitions {
    std::vector<CCompositeDefinition> composites;
    std::vector<CStructuralInterfaceDefinition> interfaces;
};
