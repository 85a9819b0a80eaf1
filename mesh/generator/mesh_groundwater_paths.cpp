/*
 * Works on groundwater boundary conditions along the boundary stretch between two nodes. Each
 * method turns its node pair into a path with StretchBetween and hands that path to a matching
 * method ending in OnPath, which does the actual work.
 */
#include <vector>

#include "mesh/generator/mesh.h"

namespace {

// The stretch between two nodes along whichever stored boundary holds them
// on one straight run; empty when none does.
std::vector<int> StretchBetween(const QXMesh& mesh, int first, int second, bool with_midsides) {
    std::vector<int> path;
    mesh.FindBoundaryNodePath(first, second, path, true, true, true, with_midsides, false);
    return path;
}

}  // namespace

bool QXMesh::ApplyGroundwaterBCAlongPath(CGroundwaterBCCommand& command) {
    // Validated first, so the path search only gets node numbers that passed the check.
    if (!ValidateGroundwaterBCCommand(command, true)) return false;
    const std::vector<int> path = StretchBetween(*this, command.first_node, command.second_node, false);
    if (path.empty()) return false;
    return ApplyGroundwaterBCOnPath(path, command);
}

bool QXMesh::RemoveEdgeInfiltration(CGroundwaterBCCommand& command) {
    if (!ValidateGroundwaterBCCommand(command, true)) return false;
    const std::vector<int> path = StretchBetween(*this, command.first_node, command.second_node, false);
    if (path.empty()) return false;
    // The true returned below says only that a stretch was found, not that there was infiltration
    // to remove. Any nonzero from_stage_on counts as set.
    RemoveEdgeInfiltrationOnPath(path, command.stage, command.from_stage_on != 0);
    return true;
}

void QXMesh::GetGroundwaterBCAlongBoundary(int first, int second, CGroundwaterBCList& first_list,
                                           CGroundwaterBCList& second_list, CGroundwaterBCList& interior,
                                           CGroundwaterBCList& edges) const {
    // An empty stretch is not filtered out here; it is passed on together with the two end nodes.
    GetGroundwaterBCOnPath(first, second, StretchBetween(*this, first, second, false), first_list, second_list,
                           interior, edges);
}

bool QXMesh::SetGroundwaterBCAlongBoundary(int first, int second, int stage_count,
                                           const CGroundwaterBCList& first_list, const CGroundwaterBCList& second_list,
                                           const CGroundwaterBCList& interior, const CGroundwaterBCList& edges) {
    if (first < kFirstMeshNode || second < kFirstMeshNode) return false;
    return SetGroundwaterBCOnPath(first, second, StretchBetween(*this, first, second, false), stage_count, first_list,
                                  second_list, interior, edges);
}

void QXMesh::InterpolateTotalHeadAlongBoundary(int first, int second, int stage_count) {
    // Midside nodes are asked for only here, so that they are on the path and take part in the
    // interpolation.
    InterpolateTotalHeadOnPath(StretchBetween(*this, first, second, true), stage_count);
}
