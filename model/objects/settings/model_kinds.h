#pragma once

#include <cstdint>

// Entity type codes of the model's objects; they are stored in files.
enum : std::int32_t {
    kTypeExcavation = 1002,
    kTypeExternal = 1003,
    kTypeStage = 1004,
    kTypeMaterial = 1005,
    kTypeStructuralInterface = 1006,
    kTypeJoint = 1007,
    kTypeMaterialMesh = 1008,
    kTypeStageMesh = 1009,
    kTypeBolt = 1010,
    kTypeGroundElevationLabels = 1012,
    kTypePiezometricLine = 1014,
    kTypeProjectSettings = 1017,
    kTypeTractionGroup = 1019,
    kTypeBoltPattern = 1020,
    kTypeSegmentTracker = 1021,
    kTypePondedWater = 1024,
    kTypeDischargeSection = 1025,
    kTypeSSRSearchArea = 1026,
    kTypeLinearlyVariedHead = 1027,
};

// Draw orders of the model's objects; the meshes draw their second pass
// (labels and symbols) at the overlay order, above the boundaries.
enum : std::int32_t {
    kDrawOrderMaterialMesh = 2003,
    kDrawOrderStageMesh = 2004,
    kDrawOrderBoundary = 2006,
    kDrawOrderMeshOverlay = 2007,
    kDrawOrderProjectSettings = 2010,
};

// The group code of stage boundaries.
constexpr std::int32_t kGroupStageBoundary = 80;

// Filter slots of the model's entity manager.
enum : int {
    kSlotProjectSettings = 1,
    kSlotExternalBoundaries = 2,
    kSlotAllBoundaries = 3,
    kSlotBoundariesExceptJoints = 4,
    kSlotPondedWater = 5,
    kSlotPiezometricLines = 6,
    kSlotSSRSearchArea = 7,
    kSlotTractionGroups = 8,
};

// Joint and structural-interface end conditions.
enum : std::int32_t {
    kEndsOpen = 0,
    kEndsClosed = 1,
    kEndFirstClosedLastOpen = 2,
    kEndFirstOpenLastClosed = 3,
};
