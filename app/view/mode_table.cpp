#include "app/view/mode_table.h"

#include <algorithm>
#include <array>
#include <string>

#include "app/view/quarvel_view.h"
#include "framework/cad/interaction/event.h"

namespace {

using M = InteractiveMode;
constexpr std::int32_t kAny = kAnySubState;
// The pick phase, where pick modes show their pop-up and cursor.
constexpr std::int32_t kPick = 2;

constexpr const char* kDoneCancel = "enter=done, esc=cancel";
constexpr const char* kEscCancel = "esc=cancel";
constexpr const char* kSelectionAll = "Selection_All";
constexpr const char* kCancelOnly = "CancelOnly";
constexpr const char* kFullSnap = "FullSnap";
constexpr const char* kDefault = "Default";

constexpr int kZoomWindowCursor = 50001;
constexpr int kZoomMouseCursor = 50002;
constexpr int kPickCursor = 50003;
constexpr int kPanCursor = 50004;
constexpr int kHiddenCursor = 50005;
constexpr int kArrowCursor = 50006;
constexpr int kRegionCursor = 16005;
constexpr int kNewRegionCursor = 23064;

constexpr std::int32_t c(M mode) { return static_cast<std::int32_t>(mode); }

// A pick mode: its prompt and options in every sub-state, its pop-up and
// cursor in the pick phase.
#define PICK(mode, prompt, options) {c(mode), kPick, nullptr, nullptr, kSelectionAll, kPickCursor}, \
                                    {c(mode), kAny, prompt, options, nullptr, 0}
// A mode that answers the same in every sub-state.
#define ALWAYS(mode, prompt, options, popup, cursor) {c(mode), kAny, prompt, options, popup, cursor}
// A node or segment pick whose pop-up and cursor hold throughout.
#define NODES(mode, prompt, popup) ALWAYS(mode, prompt, kDoneCancel, popup, kPickCursor)
// The drawing modes compose their prompt with the options inside it.
#define DRAW(mode, popup) ALWAYS(mode, "Enter vertex", "", popup, kHiddenCursor)
// A move: the pick with its options inside the prompt, then the two points.
#define MOVE(mode, pick_prompt)                                                        \
    {c(mode), kPick, pick_prompt, nullptr, kSelectionAll, kPickCursor},                \
        {c(mode), 3, "Move from point [@=relative, esc=quit]:", nullptr, kFullSnap, kHiddenCursor}, \
        {c(mode), 4, nullptr, nullptr, kFullSnap, kHiddenCursor}, {c(mode), kAny, nullptr, "", nullptr, 0}

// Sorted by code; a code may have several steps.
constexpr ModeStep kSteps[] = {
    ALWAYS(M::Idle, "", "", nullptr, kArrowCursor),
    {c(M::AddBoltPattern), 1, "Enter drill point ", kEscCancel, kFullSnap, kHiddenCursor},
    {c(M::AddBoltPattern), 2, "Pick starting vertex", kEscCancel, kCancelOnly, kPickCursor},
    {c(M::AddBoltPattern), 9, "Pick ending vertex", kEscCancel, "AddBoltPattern", kArrowCursor},
    NODES(M::AddLineLoad, "Select mesh nodes to add line loads", "Selection_ForcesSprings"),
    NODES(M::DeleteLineLoad, "Select mesh nodes to delete line loads", "Selection_ForcesSprings"),
    NODES(M::AddSpring, "Select mesh nodes to add springs", "Selection_ForcesSprings"),
    NODES(M::DeleteSpring, "Select mesh nodes to delete springs", "Selection_ForcesSprings"),
    NODES(M::AddLinerMoment, "Select liner nodes to add moments", "Selection_LinerMomentsHinges"),
    NODES(M::DeleteLinerMoment, "Select liner nodes to delete moments", "Selection_LinerMomentsHinges"),
    NODES(M::AddLinerHinge, "Select liner nodes to add hinges", "Selection_LinerMomentsHinges"),
    NODES(M::DeleteLinerHinge, "Select liner nodes to delete hinges", "Selection_LinerMomentsHinges"),
    PICK(M::SetBoltProperty, "Select bolt(s) to set '%s' property", kDoneCancel),
    PICK(M::RemoveBoltsAtStage, "Select bolt(s) to remove at current stage", kDoneCancel),
    PICK(M::InstallBoltsAtStage, "Select bolt(s) to install at current stage", kDoneCancel),
    PICK(M::StretchBolts, "Select bolt ends to stretch", kDoneCancel),
    {c(M::AddTriangularLoad), kPick, "Pick starting vertex", kEscCancel, kCancelOnly, kPickCursor},
    {c(M::AddTriangularLoad), 9, "Pick ending vertex", kEscCancel, "TractionAddTriangular", kArrowCursor},
    PICK(M::AddUniformLoad, "Select boundary segments to set distributed load", kDoneCancel),
    PICK(M::DeleteDistributedLoad, "Select distributed load to delete", kDoneCancel),
    PICK(M::EditDistributedLoad, "Select distributed load to edit", kDoneCancel),
    PICK(M::AddPondedWaterLoad, "Select boundary segments with ponded water", kDoneCancel),
    PICK(M::AddLiner, "Select boundary segments to add liners to", kDoneCancel),
    PICK(M::DeleteLiner, "Select liners to delete", kDoneCancel),
    PICK(M::SetLinerProperty, "Select liners to '%s' property", kDoneCancel),
    PICK(M::ReverseLiner, "Select liners to reverse their orientation", kDoneCancel),
    PICK(M::RemoveLinerAtStage, "Select liners to remove at this stage", kDoneCancel),
    PICK(M::InstallLinerAtStage, "Select liners to install at this stage", kDoneCancel),
    PICK(M::SetJointProperty, "Select joints to set '%s' property", kDoneCancel),
    PICK(M::SetJointSegmentProperty, "Select joint segments to set '%s' property", kDoneCancel),
    PICK(M::InstallJointAtStage, "Select joints to install at current stage", kDoneCancel),
    PICK(M::SetStructuralProperty, "Select structural interfaces to set '%s' property", kDoneCancel),
    PICK(M::SetStructuralSegmentProperty, "Select structural interface segments to set '%s' property", kDoneCancel),
    PICK(M::InstallStructuralAtStage, "Select structural interfaces to install at current stage", kDoneCancel),
    PICK(M::ReverseStructural, "Select structural interface to reverse its direction", kDoneCancel),
    {c(M::ScaleImage), 10, "Pick 1st point on the image", nullptr, nullptr, 0},
    {c(M::ScaleImage), 11, "Pick 2nd point on the image", nullptr, nullptr, 0},
    ALWAYS(M::ScaleImage, nullptr, kEscCancel, kCancelOnly, kHiddenCursor),
    {c(M::ScaleImageFromDialog), 10, "Pick 1st point on the image", nullptr, nullptr, 0},
    {c(M::ScaleImageFromDialog), 11, "Pick 2nd point on the image", nullptr, nullptr, 0},
    ALWAYS(M::ScaleImageFromDialog, nullptr, kEscCancel, kCancelOnly, kHiddenCursor),
    PICK(M::CustomDiscretize, "Select segments to discretize", kDoneCancel),
    PICK(M::MapFourSided, "Select the 4 segments bounding the region to re-mesh", kDoneCancel),
    PICK(M::MapThreeSided, "Select the 3 segments bounding the region to re-mesh", kDoneCancel),
    ALWAYS(M::ManualMappedMesh, "Click inside a triangular or quadrilateral region to map mesh it", kEscCancel,
           kCancelOnly, kRegionCursor),
    ALWAYS(M::IncreaseDiscretizationDensity, "Draw a window around the desired area", "esc=quit", kCancelOnly,
           kZoomWindowCursor),
    ALWAYS(M::IncreaseElementDensity, "Draw a window around the desired area", "esc=quit", kCancelOnly,
           kZoomWindowCursor),
    ALWAYS(M::MeshSetupOpen, nullptr, nullptr, kDefault, kArrowCursor),
    ALWAYS(M::MeshSetupPickRegions, nullptr, nullptr, kDefault, kArrowCursor),
    ALWAYS(M::MeshSetupNewRegion, nullptr, nullptr, kDefault, kNewRegionCursor),
    ALWAYS(M::AssignOpen, nullptr, nullptr, kDefault, kArrowCursor),
    ALWAYS(M::AssignMaterial, "Select region(s) to set '%s' property", "esc=cancel, right-click for more options",
           "AssignMaterial", kRegionCursor),
    ALWAYS(M::AddVertices, "Enter vertex on boundary", "enter/esc=done", "VertexAdd", kArrowCursor),
    DRAW(M::AddDischargeSection, "DrawVertex"),
    DRAW(M::AddBolt, "AddSpotBolt"),
    DRAW(M::AddExcavation, "DrawVertex"),
    DRAW(M::AddStage, "DrawVertex"),
    DRAW(M::AddJoint, "DrawVertex"),
    DRAW(M::AddStructuralInterface, "DrawVertex"),
    DRAW(M::AddPiezometricLine, "DrawVertex"),
    DRAW(M::AddMaterialBoundary, "DrawVertex"),
    DRAW(M::AddExternal, "DrawVertex"),
    PICK(M::DeleteBoundaries, "Select boundary(s) to delete", kDoneCancel),
    PICK(M::DeleteBolts, "Select bolt(s) to delete", kDoneCancel),
    {c(M::DeleteVertices), kPick, nullptr, nullptr, nullptr, kPickCursor},
    ALWAYS(M::DeleteVertices, "Select boundary vertices to delete", kDoneCancel, kSelectionAll, 0),
    PICK(M::DeleteDischargeSections, "Select discharge section(s) to delete", kDoneCancel),
    MOVE(M::MoveBoundaries, "Select boundaries to move [enter=done, esc=cancel]:"),
    MOVE(M::MoveBoltEnds, "Select bolt vertices to move [enter=done, esc=cancel]:"),
    MOVE(M::MoveVertices, "Select boundary vertices to move [enter=done, esc=cancel]:"),
    MOVE(M::MoveDischargeVertices, "Select discharge sections vertices to move [enter=done, esc=cancel]:"),
    MOVE(M::MoveSSRCorner, "Select SSR Search Area corner to move [enter=done, esc=cancel]:"),
    PICK(M::CopyBoundaries, "Select boundary(s) to copy", kDoneCancel),
    {c(M::Rotate), kPick, "Select boundary(s) to rotate", nullptr, kSelectionAll, kPickCursor},
    {c(M::Rotate), 5, "Enter rotation origin point", nullptr, kFullSnap, kHiddenCursor},
    {c(M::Rotate), 6, "Enter rotation degrees counter-clockwise from horizontal axis", nullptr, kCancelOnly,
     kArrowCursor},
    ALWAYS(M::Rotate, nullptr, kDoneCancel, nullptr, 0),
    {c(M::Scale), kPick, "Select boundary(s) to scale", nullptr, kSelectionAll, kPickCursor},
    {c(M::Scale), 7, "Enter scaling origin point", nullptr, kFullSnap, kHiddenCursor},
    {c(M::Scale), 8, "Enter scaling factors in x and y directions (x,y)", nullptr, kCancelOnly, kArrowCursor},
    ALWAYS(M::Scale, nullptr, kDoneCancel, nullptr, 0),
    PICK(M::EditCoordinates, "Select a boundary to edit its coordinates", kDoneCancel),
    PICK(M::ConvertBoundary, "Select a boundary(s) to convert", kDoneCancel),
    // The restraint modes compose their prompt from the tool's pick mode,
    // direction and action.
    NODES(M::RestrainBySegments, nullptr, "Selection_Restraints"),
    NODES(M::RestrainByVertices, nullptr, "Selection_Restraints"),
    NODES(M::RestrainByNodes, nullptr, "Selection_Restraints"),
    NODES(M::DisplaceBySegments, nullptr, "Selection_Restraints"),
    NODES(M::DisplaceByVertices, nullptr, "Selection_Restraints"),
    NODES(M::DisplaceByNodes, nullptr, "Selection_Restraints"),
    NODES(M::GroundwaterBySegments, "Select boundary segments to %s", "Selection_GWBC"),
    NODES(M::GroundwaterByVertices, "Select boundary vertices to %s", "Selection_GWBC"),
    NODES(M::GroundwaterByNodes, "Select boundary nodes to %s", "Selection_GWBC"),
    ALWAYS(M::GroundwaterConditionValue, "Enter %s value (%s)", kDoneCancel, kCancelOnly, kArrowCursor),
    ALWAYS(M::Pan, "Pan with mouse (hold left mouse button down)", "enter,esc=done", "Done", kPanCursor),
    {c(M::ZoomWindow), 10, "Enter first corner of window", nullptr, nullptr, 0},
    {c(M::ZoomWindow), 11, "Enter second corner of window", nullptr, nullptr, 0},
    ALWAYS(M::ZoomWindow, nullptr, "esc = quit", kCancelOnly, kZoomWindowCursor),
    ALWAYS(M::ZoomMouse, "Move mouse up or down (while holding down button) to zoom in and out", "enter/esc = quit",
           "Done", kZoomMouseCursor),
    // Every other event goes to the Show Coordinates roll-up.
    ALWAYS(M::ShowCoordinates, "Pick objects to display their coordinates", kEscCancel, kCancelOnly, 0),
    {c(M::DefineSSRArea), 10, "Pick first corner of the Search Area or enter as X,Y", nullptr, nullptr, 0},
    ALWAYS(M::DefineSSRArea, "Pick second corner of the Search Area or enter as X,Y", kEscCancel, kCancelOnly,
           kZoomWindowCursor),
    {c(M::LinearTotalHead), kPick, "Pick starting vertex", nullptr, nullptr, kPickCursor},
    ALWAYS(M::LinearTotalHead, "Pick ending vertex", kEscCancel, kCancelOnly, kArrowCursor),
};

#undef PICK
#undef ALWAYS
#undef NODES
#undef DRAW
#undef MOVE

constexpr ModeRow kRows[] = {
    {M::Idle, "Idle", "ModeIdle", &CQuarvelView::ModeIdle},
    {M::AddBoltPattern, "AddBoltPattern", "ModeAddBoltPattern", &CQuarvelView::ModeAddBoltPattern},
    {M::AddLineLoad, "AddLineLoad", "ModeNodeLoadsSprings", &CQuarvelView::ModeNodeLoadsSprings},
    {M::DeleteLineLoad, "DeleteLineLoad", "ModeNodeLoadsSprings", &CQuarvelView::ModeNodeLoadsSprings},
    {M::AddSpring, "AddSpring", "ModeNodeLoadsSprings", &CQuarvelView::ModeNodeLoadsSprings},
    {M::DeleteSpring, "DeleteSpring", "ModeNodeLoadsSprings", &CQuarvelView::ModeNodeLoadsSprings},
    {M::AddLinerMoment, "AddLinerMoment", "ModeLinerMomentsHinges", &CQuarvelView::ModeLinerMomentsHinges},
    {M::DeleteLinerMoment, "DeleteLinerMoment", "ModeLinerMomentsHinges", &CQuarvelView::ModeLinerMomentsHinges},
    {M::AddLinerHinge, "AddLinerHinge", "ModeLinerMomentsHinges", &CQuarvelView::ModeLinerMomentsHinges},
    {M::DeleteLinerHinge, "DeleteLinerHinge", "ModeLinerMomentsHinges", &CQuarvelView::ModeLinerMomentsHinges},
    {M::SetBoltProperty, "SetBoltProperty", "ModeBoltSetProperty", &CQuarvelView::ModeBoltSetProperty},
    {M::RemoveBoltsAtStage, "RemoveBoltsAtStage", "ModeBoltRemoveAtStage", &CQuarvelView::ModeBoltRemoveAtStage},
    {M::InstallBoltsAtStage, "InstallBoltsAtStage", "ModeBoltInstallAtStage", &CQuarvelView::ModeBoltInstallAtStage},
    {M::StretchBolts, "StretchBolts", "ModeStretchBolts", &CQuarvelView::ModeStretchBolts},
    {M::AddTriangularLoad, "AddTriangularLoad", "ModeTriangularLoad", &CQuarvelView::ModeTriangularLoad},
    {M::AddUniformLoad, "AddUniformLoad", "ModeUniformLoad", &CQuarvelView::ModeUniformLoad},
    {M::DeleteDistributedLoad, "DeleteDistributedLoad", "ModeEditDeleteLoad", &CQuarvelView::ModeEditDeleteLoad},
    {M::EditDistributedLoad, "EditDistributedLoad", "ModeEditDeleteLoad", &CQuarvelView::ModeEditDeleteLoad},
    {M::AddPondedWaterLoad, "AddPondedWaterLoad", "ModePondedWaterLoad", &CQuarvelView::ModePondedWaterLoad},
    {M::AddLiner, "AddLiner", "ModeLiners", &CQuarvelView::ModeLiners},
    {M::DeleteLiner, "DeleteLiner", "ModeLiners", &CQuarvelView::ModeLiners},
    {M::SetLinerProperty, "SetLinerProperty", "ModeLiners", &CQuarvelView::ModeLiners},
    {M::ReverseLiner, "ReverseLiner", "ModeLiners", &CQuarvelView::ModeLiners},
    {M::RemoveLinerAtStage, "RemoveLinerAtStage", "ModeLiners", &CQuarvelView::ModeLiners},
    {M::InstallLinerAtStage, "InstallLinerAtStage", "ModeLiners", &CQuarvelView::ModeLiners},
    {M::SetJointProperty, "SetJointProperty", "ModeJoints", &CQuarvelView::ModeJoints},
    {M::SetJointSegmentProperty, "SetJointSegmentProperty", "ModeJoints", &CQuarvelView::ModeJoints},
    {M::InstallJointAtStage, "InstallJointAtStage", "ModeJoints", &CQuarvelView::ModeJoints},
    {M::SetStructuralProperty, "SetStructuralProperty", "ModeStructuralInterfaces",
     &CQuarvelView::ModeStructuralInterfaces},
    {M::SetStructuralSegmentProperty, "SetStructuralSegmentProperty", "ModeStructuralInterfaces",
     &CQuarvelView::ModeStructuralInterfaces},
    {M::InstallStructuralAtStage, "InstallStructuralAtStage", "ModeStructuralInterfaces",
     &CQuarvelView::ModeStructuralInterfaces},
    {M::ReverseStructural, "ReverseStructural", "ModeReverseStructuralInterface",
     &CQuarvelView::ModeReverseStructuralInterface},
    {M::ScaleImage, "ScaleImage", "ModeScaleImage", &CQuarvelView::ModeScaleImage},
    {M::ScaleImageFromDialog, "ScaleImageFromDialog", "ModeScaleImage", &CQuarvelView::ModeScaleImage},
    {M::CustomDiscretize, "CustomDiscretize", "ModeCustomDiscretize", &CQuarvelView::ModeCustomDiscretize},
    {M::MapFourSided, "MapFourSided", "ModeManualMappedMesh", &CQuarvelView::ModeManualMappedMesh},
    {M::MapThreeSided, "MapThreeSided", "ModeManualMappedMesh", &CQuarvelView::ModeManualMappedMesh},
    {M::ManualMappedMesh, "ManualMappedMesh", "ModeMappedMeshByClick", &CQuarvelView::ModeMappedMeshByClick},
    {M::IncreaseDiscretizationDensity, "IncreaseDiscretizationDensity", "ModeIncreaseDensity",
     &CQuarvelView::ModeIncreaseDensity},
    {M::IncreaseElementDensity, "IncreaseElementDensity", "ModeIncreaseDensity", &CQuarvelView::ModeIncreaseDensity},
    {M::MeshSetupOpen, "MeshSetupOpen", "ModeModelessDialog", &CQuarvelView::ModeModelessDialog},
    {M::MeshSetupPickRegions, "MeshSetupPickRegions", "ModeMeshSetupPickRegions",
     &CQuarvelView::ModeMeshSetupPickRegions},
    {M::MeshSetupNewRegion, "MeshSetupNewRegion", "ModeMeshSetupNewRegion", &CQuarvelView::ModeMeshSetupNewRegion},
    {M::AssignOpen, "AssignOpen", "ModeModelessDialog", &CQuarvelView::ModeModelessDialog},
    {M::AssignMaterial, "AssignMaterial", "ModeAssignMaterial", &CQuarvelView::ModeAssignMaterial},
    {M::AddVertices, "AddVertices", "ModeAddVertex", &CQuarvelView::ModeAddVertex},
    {M::AddDischargeSection, "AddDischargeSection", "ModeDrawPolyline", &CQuarvelView::ModeDrawPolyline},
    {M::AddBolt, "AddBolt", "ModeAddSpotBolts", &CQuarvelView::ModeAddSpotBolts},
    {M::AddExcavation, "AddExcavation", "ModeDrawPolyline", &CQuarvelView::ModeDrawPolyline},
    {M::AddStage, "AddStage", "ModeDrawPolyline", &CQuarvelView::ModeDrawPolyline},
    {M::AddJoint, "AddJoint", "ModeDrawPolyline", &CQuarvelView::ModeDrawPolyline},
    {M::AddStructuralInterface, "AddStructuralInterface", "ModeDrawPolyline", &CQuarvelView::ModeDrawPolyline},
    {M::AddPiezometricLine, "AddPiezometricLine", "ModeDrawPiezoLine", &CQuarvelView::ModeDrawPiezoLine},
    {M::AddMaterialBoundary, "AddMaterialBoundary", "ModeDrawPolyline", &CQuarvelView::ModeDrawPolyline},
    {M::AddExternal, "AddExternal", "ModeDrawPolyline", &CQuarvelView::ModeDrawPolyline},
    {M::DeleteBoundaries, "DeleteBoundaries", "ModeDelete", &CQuarvelView::ModeDelete},
    {M::DeleteBolts, "DeleteBolts", "ModeDelete", &CQuarvelView::ModeDelete},
    {M::DeleteVertices, "DeleteVertices", "ModeDeleteVertices", &CQuarvelView::ModeDeleteVertices},
    {M::DeleteDischargeSections, "DeleteDischargeSections", "ModeDelete", &CQuarvelView::ModeDelete},
    {M::MoveBoundaries, "MoveBoundaries", "ModeMoveBoundaries", &CQuarvelView::ModeMoveBoundaries},
    {M::MoveBoltEnds, "MoveBoltEnds", "ModeMoveBoltVertices", &CQuarvelView::ModeMoveBoltVertices},
    {M::MoveVertices, "MoveVertices", "ModeMoveBoundaryVertices", &CQuarvelView::ModeMoveBoundaryVertices},
    {M::MoveDischargeVertices, "MoveDischargeVertices", "ModeMoveDischargeVertices",
     &CQuarvelView::ModeMoveDischargeVertices},
    {M::MoveSSRCorner, "MoveSSRCorner", "ModeMoveSSRCorner", &CQuarvelView::ModeMoveSSRCorner},
    {M::CopyBoundaries, "CopyBoundaries", "ModeCopyBoundaries", &CQuarvelView::ModeCopyBoundaries},
    {M::Rotate, "Rotate", "ModeRotate", &CQuarvelView::ModeRotate},
    {M::Scale, "Scale", "ModeScale", &CQuarvelView::ModeScale},
    {M::EditCoordinates, "EditCoordinates", "ModeEditCoordinates",
     &CQuarvelView::ModeEditCoordinates},
    {M::ConvertBoundary, "ConvertBoundary", "ModeConvertBoundary", &CQuarvelView::ModeConvertBoundary},
    {M::RestrainBySegments, "RestrainBySegments", "ModeRestraints", &CQuarvelView::ModeRestraints},
    {M::RestrainByVertices, "RestrainByVertices", "ModeRestraints", &CQuarvelView::ModeRestraints},
    {M::RestrainByNodes, "RestrainByNodes", "ModeRestraints", &CQuarvelView::ModeRestraints},
    {M::DisplaceBySegments, "DisplaceBySegments", "ModeRestraints", &CQuarvelView::ModeRestraints},
    {M::DisplaceByVertices, "DisplaceByVertices", "ModeRestraints", &CQuarvelView::ModeRestraints},
    {M::DisplaceByNodes, "DisplaceByNodes", "ModeRestraints", &CQuarvelView::ModeRestraints},
    {M::GroundwaterBySegments, "GroundwaterBySegments", "ModeGroundwaterConditions",
     &CQuarvelView::ModeGroundwaterConditions},
    {M::GroundwaterByVertices, "GroundwaterByVertices", "ModeGroundwaterConditions",
     &CQuarvelView::ModeGroundwaterConditions},
    {M::GroundwaterByNodes, "GroundwaterByNodes", "ModeGroundwaterConditions",
     &CQuarvelView::ModeGroundwaterConditions},
    {M::GroundwaterConditionValue, "GroundwaterConditionValue", "ModeGroundwaterConditionValue",
     &CQuarvelView::ModeGroundwaterConditionValue},
    {M::Pan, "Pan", "ModePan", &CQuarvelView::ModePan},
    {M::ZoomWindow, "ZoomWindow", "ModeZoomWindow", &CQuarvelView::ModeZoomWindow},
    {M::ZoomMouse, "ZoomMouse", "ModeZoomMouse", &CQuarvelView::ModeZoomMouse},
    {M::ShowCoordinates, "ShowCoordinates", "ModeShowCoordinates", &CQuarvelView::ModeShowCoordinates},
    {M::DefineSSRArea, "DefineSSRArea", "ModeDefineSSRArea", &CQuarvelView::ModeDefineSSRArea},
    {M::LinearTotalHead, "LinearTotalHead", "ModeLinearTotalHead", &CQuarvelView::ModeLinearTotalHead},
};
static_assert(std::size(kRows) == kInteractiveModeCount);

constexpr bool RowsInCodeOrder() {
    for (std::size_t i = 0; i < std::size(kRows); ++i)
        if (c(kRows[i].code) != static_cast<std::int32_t>(i)) return false;
    return true;
}
static_assert(RowsInCodeOrder());

constexpr bool StepsSortedAndCovering() {
    std::int32_t previous = 0;
    std::array<bool, kInteractiveModeCount> seen{};
    for (const ModeStep& step : kSteps) {
        if (step.code < previous || step.code >= kInteractiveModeCount) return false;
        previous = step.code;
        seen[static_cast<std::size_t>(step.code)] = true;
    }
    return std::all_of(seen.begin(), seen.end(), [](bool s) { return s; });
}
static_assert(StepsSortedAndCovering());

}  // namespace

std::span<const ModeRow> ModeRows() { return kRows; }

const ModeRow* FindModeRow(std::int32_t code) {
    if (code < 0 || code >= kInteractiveModeCount) return nullptr;
    return &kRows[static_cast<std::size_t>(code)];
}

std::span<const ModeStep> ModeSteps(InteractiveMode mode) {
    const auto [first, last] = std::equal_range(
        std::begin(kSteps), std::end(kSteps), ModeStep{c(mode), 0, nullptr, nullptr, nullptr, 0},
        [](const ModeStep& a, const ModeStep& b) { return a.code < b.code; });
    return {first, last};
}

ModeAnswers LookupModeAnswers(InteractiveMode mode, std::int32_t sub_state) {
    ModeAnswers answers;
    const std::span<const ModeStep> steps = ModeSteps(mode);
    // The sub-state's own step first, then the step for every sub-state.
    for (const bool own : {true, false})
        for (const ModeStep& step : steps) {
            if (own ? step.sub_state != sub_state : step.sub_state != kAny) continue;
            if (!answers.prompt) answers.prompt = step.prompt;
            if (!answers.options) answers.options = step.options;
            if (!answers.popup) answers.popup = step.popup;
            if (!answers.cursor) answers.cursor = step.cursor;
        }
    return answers;
}

bool AnswerFromModeTable(InteractiveMode mode, std::int32_t sub_state, GKT_Event& event) {
    const ModeAnswers answers = LookupModeAnswers(mode, sub_state);
    switch (event.get_code()) {
    case kModeCursor:
        if (!answers.cursor) return false;
        event.set_cursor(answers.cursor);
        return true;
    case kModePrompt:
        if (!answers.prompt) return false;
        event.set_prompt_text(answers.prompt);
        return true;
    case kModeOptions:
        if (!answers.options) return false;
        event.set_prompt_text(answers.options);
        return true;
    case kModePopup:
        if (!answers.popup) return false;
        event.set_prompt(kModeMenu, answers.popup);
        return true;
    default: return false;
    }
}

std::string ModePromptWith(InteractiveMode mode, std::int32_t sub_state, std::initializer_list<std::string> texts) {
    const char* prompt = LookupModeAnswers(mode, sub_state).prompt;
    if (!prompt) return {};
    std::string text = prompt;
    std::size_t at = 0;
    for (const std::string& part : texts) {
        at = text.find("%s", at);
        if (at == std::string::npos) break;
        text.replace(at, 2, part);
        at += part.size();
    }
    return text;
}
