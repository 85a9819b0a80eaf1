#pragma once

#include <cstdint>
#include <vector>

#include "framework/core/dpoint.h"
#include "mesh/generator/groundwater_bc.h"
#include "mesh/generator/liner_moment.h"
#include "mesh/generator/staged_values.h"

// The records in which the mesh data transfer keeps what lives on a mesh's
// nodes, edges and liners, by position and by boundary segment, so that it
// outlives the mesh's numbering. Segment records hold the boundary's two
// vertices in the boundary's direction as they were at capture; node records
// the position of the mesh node.

using CStagedGroundwater = CStagedValues<CGroundwaterBC>;

// The restraint of one node: the restraint type without its drawing side
// (0 free, 1 x, 2 y, 3 both, 4 infinite-element node), the prescribed
// displacements and the staging.
struct CRestraintState {
    int type = 0;
    double dx = 0.0;
    double dy = 0.0;
    CStagedRestraint staging;

    // Restrained in x (type 1 or 3) with a non-zero dx, or a non-zero dy.
    bool HasPrescribedDisplacement() const { return ((type == 1 || type == 3) && dx != 0.0) || dy != 0.0; }
    bool IsStaged() const { return staging.staged != 0; }
    bool IsFree() const { return type == 0 && !HasPrescribedDisplacement(); }
    // The same type and displacements, and staging in force alike at every stage.
    bool IsIdentical(const CRestraintState& other) const {
        return type == other.type && dx == other.dx && dy == other.dy && staging.IsEqual(other.staging);
    }
};

struct CSegmentRestraintRecord {
    DPoint start;
    DPoint end;
    CRestraintState start_state;
    // What the nodes between the two vertices carry.
    CRestraintState interior;
    CRestraintState end_state;
};

// The conditions of one segment, normal infiltration on the edges signed as
// the segment runs from start to end.
struct CSegmentGroundwaterRecord {
    DPoint start;
    DPoint end;
    CStagedGroundwater start_node{CGroundwaterBC{}};
    CStagedGroundwater first_edge{CGroundwaterBC{}};
    CStagedGroundwater interior{CGroundwaterBC{}};
    CStagedGroundwater end_node{CGroundwaterBC{}};
};

struct CNodeRestraintRecord {
    DPoint position;
    CRestraintState state;
};

struct CNodalForceRecord {
    DPoint position;
    CStagedValues<double> fx{0.0};
    CStagedValues<double> fy{0.0};
};

struct CSpringRecord {
    DPoint position;
    double fx = 0.0;
    double fy = 0.0;
    double kx = 0.0;
    double ky = 0.0;
    int install_stage = 0;
    // The first stage without the spring.
    int remove_stage = kStageCount;
};

// The liner found on the last mesh edge of a segment.
struct CLinerSegmentRecord {
    DPoint start;
    DPoint end;
    // Within its table, 0-based: the liner properties, or the composite
    // liner properties when composite is set.
    int property_index = 0;
    std::uint8_t composite = 0;
    // Stages 0 to the stage count at capture less one.
    std::vector<std::uint8_t> presence;
    // The liner ran from the segment's end toward its start.
    std::uint8_t reversed = 0;
};

struct CLinerMomentRecord {
    DPoint position;
    CLinerMoment moment;
};

struct CLinerHingeRecord {
    DPoint position;
    CLinerHinge hinge;
};

// What one apply could not put on the new mesh, by kind of record.
struct CMeshTransferReport {
    // Segment and node restraint records.
    int restraints = 0;
    int groundwater = 0;
    int forces = 0;
    int springs = 0;
    int liners = 0;
    int moments = 0;
    int hinges = 0;
    // The places of the forces and springs counted above.
    std::vector<DPoint> lost_forces;
    std::vector<DPoint> lost_springs;

    int Total() const { return restraints + groundwater + forces + springs + liners + moments + hinges; }
};
