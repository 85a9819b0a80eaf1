#pragma once

#include <array>
#include <cstdint>

#include "framework/entities/polyline_input.h"
#include "mesh/generator/liner_moment.h"
#include "mesh/generator/staged_values.h"
#include "model/objects/groundwater/linear_head_params.h"
#include "model/objects/settings/distributed_load.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/project_settings.h"

// The liner that the liner modes and the Assign Properties roll-up put on
// boundaries: a liner or composite liner property and its staging.
struct CLinerOperation {
    std::uint8_t composite = 0;
    int liner_index = 0;
    int composite_index = 0;
    int install_stage = 0;
    int remove_stage = kStageCount;
    std::uint8_t remove = 0;
};

// What the editing tools, the assignment roll-up and several dialogs offer
// next: the values the user chose last, kept per document for its whole life
// and never saved with the model; undo, redo and reading a model leave them.
class CToolSettings {
public:
    CToolSettings();
    virtual ~CToolSettings();
    CToolSettings(const CToolSettings&) = default;
    CToolSettings& operator=(const CToolSettings&) = default;

    // The staged prescribed displacements of the restraint tool: factor 1 in
    // every stage, nothing released, unstaged.
    static void InitArrays(CStagedRestraint& displacement);

    CLinerOperation liner;

    struct MaterialAssignment {
        // Material index + 1; 0 excavates.
        int material = 0;
        std::uint8_t later_stages = 1;
        // 0: only regions wholly inside the window; 1: those it crosses too.
        int crossing = 0;
    } material;

    // A new joint or structural interface and the property the joint and
    // interface modes assign.
    struct InterfaceChoice {
        int property_index = 0;
        int end_condition = 0;
        int install_stage = 0;
    };
    InterfaceChoice new_joint;
    InterfaceChoice new_structural;
    struct AssignedInterface {
        int property_index = 0;
        int install_stage = 0;
        // The property goes to single segments, not whole boundaries.
        std::uint8_t by_segments = 0;
    };
    AssignedInterface assigned_joint;
    AssignedInterface assigned_structural;
    int assigned_bolt = 0;

    // The boundary kind Convert Boundary makes.
    int conversion_target = kTypeMaterial;

    // The row each Define Properties dialog opens on.
    struct LastPropertyRows {
        int material = 0;
        int bolt = 0;
        int joint = 0;
        int liner = 0;
        int composite = 0;
        int structural = 0;
    } last_rows;

    // The property kind the Assign Properties roll-up shows.
    int assignment_kind = 0;

    struct RestraintTool {
        int pick_mode = 0;
        int option = 1;
        CStagedRestraint displacement;
        // The restraint code, the two prescribed displacements, the install
        // stage and whether the displacement is staged.
        int restraint = 0;
        double dx = 0.0;
        double dy = 0.0;
        int stage = 0;
        int staged = 0;
    } restraint;

    // The groundwater condition the roll-up and the right-click commands
    // put on boundaries, and the last value typed for each kind of value.
    struct GroundwaterTool {
        // The condition type (a CGroundwaterBC code), its value and the
        // stage it applies from.
        int type = 0;
        double value = 0.0;
        std::uint8_t seepage_face = 0;
        // 0 boundary segments, 1 boundary vertices, 2 mesh nodes.
        int selection_mode = 0;
        double total_head = 0.0;
        double nodal_flow = 0.0;
        // Normal and vertical infiltration share it.
        double infiltration = 0.0;
        int stage = 0;
        // From that stage on.
        std::uint8_t later_stages = 1;
    } groundwater;

    CDistributedLoad distributed_load;
    // The traction group whose load is being edited; -1 none.
    int edited_group = -1;

    struct NodalForceTool {
        CDistributedLoad load;
        // 0 boundary nodes, 1 any node.
        int pick = 0;
    } nodal_force;

    GKT_ArcOptions arc;

    CBoltPatternParams bolt_pattern;
    CBoltPatternParams single_bolt;

    struct CustomDiscretization {
        std::uint8_t by_count = 0;
        int count = 10;
        double factor = 2.0;
    } custom_discretization;

    struct SpringTool {
        double fx = 0.0;
        double fy = 0.0;
        double kx = 30000.0;
        double ky = 30000.0;
        int install_stage = 0;
        int remove_stage = kStageCount;
        std::uint8_t remove = 0;
        int pick = 0;
    } spring;

    CLinerMoment moment;
    CLinerHinge hinge;

    // Negative shrinks.
    double bolt_stretch = 1.0;

    // The vertex range the linearly varied total head picks.
    std::array<double, 4> vertex_range{};
    // The Linearly Varied Total Head dialog's last values.
    CLinearHeadParams linear_head;
};
