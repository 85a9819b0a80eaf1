/*
 * Sets, reports, saves and loads the restraints of mesh nodes, each a type and a drawing side
 * packed into one code, with displacements and optional values by stage. The setters check their
 * input, take the node out of infinite elements where needed, settle the side and let
 * ApplyRestraint write the record; some then pass the same values on to the node's group. A side
 * that is not given is derived from the direction of the external boundary at the node, which
 * FindExternalNeighbours supplies through a cached table of ring positions. Loading checks the
 * whole section before it changes a node, then goes through the same steps as the staged setter.
 */
#include "mesh/generator/mesh.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <type_traits>

#include "framework/core/file_section.h"
#include "mesh/generator/section_blocks.h"
#include "plat/text.h"
#include "plat/types.h"

namespace {

constexpr int kLastSide = 3;

// The symbol side of a restraint code.
int SideOf(int code) { return (code >> 8) & 0xFF; }

// dx belongs to a restraint in x, dy to one in y.
double MaskedDx(int type, double dx) { return type == kRestraintX || type == kRestraintXY ? dx : 0.0; }
double MaskedDy(int type, double dy) { return type == kRestraintY || type == kRestraintXY ? dy : 0.0; }

// Relies on the type constants being consecutive, with free the lowest and infinite the highest.
bool IsValidType(int type) { return type >= kRestraintFree && type <= kRestraintInfinite; }

// One node's staged restraint as read, applied only once the whole section is valid.
struct ReadRestraint {
    int id = -1;
    int type = 0;
    int side = 0;
    double dx = 0.0;
    double dy = 0.0;
    bool use_both = false;
    // Arrays that are absent stay unset; the lists they would replace stay as they are.
    std::optional<std::vector<double>> factor1, factor2;
    std::optional<std::vector<std::uint8_t>> free1, free2;
};

// An array block of the node, or nothing when the node has none.
template <class T>
std::optional<std::vector<T>> ReadArray(GKT_FileSection& node, std::string_view name) {
    std::vector<T> values;
    bool present;
    // Flags are held as bytes, so the element type decides which of the two exchange calls fits.
    if constexpr (std::is_same_v<T, double>) {
        present = node.exchange_double_array(name, values, true);
    } else {
        present = node.exchange_bool_array(name, values, true);
    }
    if (present) return values;
    // The block starts but never ends: the file was cut off inside it.
    if (section_blocks::HasBlock(node, name)) {
        node.throw_error(plat::format_c("\"%.*s\" has no end", int(name.size()), name.data()));
    }
    return std::nullopt;
}

// Per stage from 0 to count - 1: the value in force.
template <class T>
std::vector<T> ValuesByStage(const CStagedValues<T>& list, int count) {
    std::vector<T> values;
    values.reserve(std::size_t(count));
    for (int s = 0; s < count; ++s) values.push_back(*list.GetAt(s));
    return values;
}

// An array that is unset, empty or longer than kStageCount leaves the list as it was.
template <class T>
void ReplaceFromArray(CStagedValues<T>& list, const std::optional<std::vector<T>>& values) {
    if (values && !values->empty() && values->size() <= std::size_t(kStageCount)) list.SetFromArray(*values);
}

// One "node" block; throws on anything that is missing or out of range.
ReadRestraint ReadStagedNode(GKT_FileSection& node, int node_count) {
    ReadRestraint r;
    node.exchange_int("id", r.id, true);
    // This check comes first because the caller uses the id as an index into nodes_ and its own
    // marks without testing it again.
    if (r.id < kFirstMeshNode || r.id >= node_count) {
        node.throw_error(
            plat::format_c("\"id\" %d is not a node of the mesh (%d to %d)", r.id, kFirstMeshNode, node_count - 1));
    }
    node.exchange_int("restraint", r.type, true);
    if (!IsValidType(r.type))
        node.throw_error(plat::format_c("\"restraint\" %d is not a restraint type (0 to 4)", r.type));
    node.exchange_int("drawing side", r.side, true);
    if (r.side < 0 || r.side > kLastSide) {
        node.throw_error(plat::format_c("\"drawing side\" %d is not a side (0 to 3)", r.side));
    }
    node.exchange_double("ux", r.dx, true);
    node.exchange_double("uy", r.dy, true);
    if (!std::isfinite(r.dx) || !std::isfinite(r.dy)) node.throw_error("a displacement is not a finite number");
    node.exchange_bool("use both", r.use_both, true);
    // What the staged setter would refuse or mask, and what the writer
    // would leave out, is refused: a save would not give it back.
    if (r.type != kRestraintX && r.type != kRestraintY && r.type != kRestraintXY) {
        node.throw_error(plat::format_c("\"restraint\" %d is not a staged restraint (1 to 3)", r.type));
    }
    if (r.use_both && r.type != kRestraintXY) {
        node.throw_error("\"use both\" is set for a restraint in one direction");
    }
    if (r.type == kRestraintX && r.dy != 0.0) {
        node.throw_error(plat::format_c("\"uy\" %.17g is given for a restraint in x", r.dy));
    }
    if (r.type == kRestraintY && r.dx != 0.0) {
        node.throw_error(plat::format_c("\"ux\" %.17g is given for a restraint in y", r.dx));
    }
    if (r.dx == 0.0 && r.dy == 0.0) node.throw_error("the node has no prescribed displacement");
    r.factor1 = ReadArray<double>(node, "Stage Factor 1");
    r.factor2 = ReadArray<double>(node, "Stage Factor 2");
    r.free1 = ReadArray<std::uint8_t>(node, "Free 1");
    r.free2 = ReadArray<std::uint8_t>(node, "Free 2");
    return r;
}

}  // namespace

// Gives 0 for a segment running towards +x, 1 for +y, 2 for -x and 3 for -y, by the larger
// component. Ties go to y: from (0, 0) to (4, 1) the result is 0, to (3, -3) it is 3. A segment of
// no length also gives 3.
int QXMesh::SegmentDirection(double x1, double y1, double x2, double y2) {
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    if (std::fabs(dy) >= std::fabs(dx)) return dy > 0.0 ? 1 : 3;
    return dx < 0.0 ? 2 : 0;
}

// Keeps the direction as the side unless the single restrained axis lies across it: direction 2
// stays 2 for a restraint in both axes but becomes 1 for one in x, and direction 3 becomes 0 for
// one in y.
int QXMesh::StraightRestraintSide(int direction, int type) {
    if (direction == 0 || direction == 2) return type == kRestraintX ? 1 : direction;
    return type == kRestraintY ? 0 : direction;
}

int QXMesh::ComputeRestraintSide(int node, int type) const {
    if (type == kRestraintFree) return 0;
    int prev = -1;
    int next = -1;
    // Without boundary neighbours there is no direction to go by, so a fixed side is used: 1 for a
    // restraint in x, 0 for the others.
    if (!FindExternalNeighbours(node, prev, next)) return type == kRestraintX ? 1 : 0;
    const CMeshNode& p = nodes_[std::size_t(prev)];
    const CMeshNode& n = nodes_[std::size_t(node)];
    const CMeshNode& q = nodes_[std::size_t(next)];
    const int a = SegmentDirection(p.x(), p.y(), n.x(), n.y());
    const int b = SegmentDirection(n.x(), n.y(), q.x(), q.y());
    if (a == b) return StraightRestraintSide(b, type);
    // At a corner the two segments compete. Restraints in x and infinite ones prefer a vertical
    // direction, 3 before 1; the others prefer a horizontal one, 0 before 2. Where the boundary
    // comes in along 0 and leaves along 1, a restraint in x gets side 1 and one in y gets side 0.
    if (type == kRestraintX || type == kRestraintInfinite) {
        if (a == 3 || b == 3) return 3;
        if (a == 1 || b == 1) return 1;
        // Reached only when the boundary doubles back along x, with 0 and 2 as its directions.
        return type == kRestraintX ? 1 : b;
    }
    if (a == 0 || b == 0) return 0;
    if (a == 2 || b == 2) return 2;
    return type == kRestraintY ? 0 : b;
}

// Must run before ApplyRestraint: it compares the new type with the one still stored on the node,
// and that is gone once the code is overwritten.
void QXMesh::LeaveInfiniteElements(int node, int type) {
    if (type != kRestraintInfinite && nodes_[std::size_t(node)].GetRestraintType() == kRestraintInfinite) {
        RemoveInfiniteElementsAtNode(node, type);
    }
}

// Writes one node and checks nothing; the callers make sure the number is valid. A null staging
// resets the node's staging, so an unstaged restraint leaves no old stage values behind.
void QXMesh::ApplyRestraint(int node, int code, double dx, double dy, const CStagedRestraint* staging) {
    CMeshNode& n = nodes_[std::size_t(node)];
    // The low byte is the type and the next one the side: code 0x203 is type 3 on side 2.
    const int type = code & 0xFF;
    n.restraint = std::uint16_t(code);
    // A displacement along an axis that the type does not restrain is stored as 0, whatever the
    // caller passed.
    n.dx = MaskedDx(type, dx);
    n.dy = MaskedDy(type, dy);
    if (staging == nullptr) {
        n.ResetStaging();
    } else {
        n.EditStaging().Copy(*staging);
    }
}

void QXMesh::ApplyRestraintToGroup(int master, int code, double dx, double dy, const CStagedRestraint* staging) {
    // The group is read through a copy: it lives on the master, whose record the loop writes.
    const std::vector<int> group = nodes_[std::size_t(master)].GetGroup();
    // The master was already written by the caller, and group entries without a node are skipped.
    for (const int member : group) {
        if (member != master && GetNode(member) != nullptr) ApplyRestraint(member, code, dx, dy, staging);
    }
}

bool QXMesh::SetNodeRestraint(int node, int type, double dx, double dy, int side, bool propagate) {
    if (GetNode(node) == nullptr || !IsValidType(type)) return false;
    LeaveInfiniteElements(node, type);
    // A side outside 0 to 3, such as -1, asks for one computed from the boundary.
    if (side < 0 || side > kLastSide) side = ComputeRestraintSide(node, type);
    const int code = RestraintCode(type, side);
    ApplyRestraint(node, code, dx, dy, nullptr);
    if (propagate && nodes_[std::size_t(node)].group_master) ApplyRestraintToGroup(node, code, dx, dy, nullptr);
    return true;
}

bool QXMesh::SetNodeRestraintStaged(int node, int type, double dx, double dy, const CStagedRestraint& staging) {
    if (node == 0 || GetNode(node) == nullptr) return false;
    if (type != kRestraintX && type != kRestraintY && type != kRestraintXY) return false;
    // Use both only has a meaning when both axes are restrained, so it is refused for x or y
    // alone.
    if (type != kRestraintXY && staging.use_both) return false;
    LeaveInfiniteElements(node, type);
    const CMeshNode& n = nodes_[std::size_t(node)];
    // A duplicate takes its side from its master, provided that node exists, so both are drawn
    // alike.
    const int side_node = n.duplicate && GetNode(n.master) != nullptr ? n.master : node;
    const int code = RestraintCode(type, ComputeRestraintSide(side_node, type));
    // A copy: the staging passed in may be the node's own.
    const CStagedRestraint copy = staging;
    ApplyRestraint(node, code, dx, dy, &copy);
    if (nodes_[std::size_t(node)].group_master) ApplyRestraintToGroup(node, code, dx, dy, &copy);
    return true;
}

// Restrains both axes and drops any staging. Unlike the other two setters it never passes the
// restraint on to the group.
bool QXMesh::SetNodeFixed(int node, double dx, double dy, int side) {
    if (GetNode(node) == nullptr) return false;
    LeaveInfiniteElements(node, kRestraintXY);
    if (side < 0 || side > kLastSide) side = ComputeRestraintSide(node, kRestraintXY);
    ApplyRestraint(node, RestraintCode(kRestraintXY, side), dx, dy, nullptr);
    return true;
}

// For a missing node the result is -1 and dx and dy keep what the caller had in them.
int QXMesh::GetNodeRestraint(int node, double& dx, double& dy) const {
    const CMeshNode* n = GetNode(node);
    if (n == nullptr) return -1;
    dx = n->dx;
    dy = n->dy;
    return n->GetRestraintType();
}

int QXMesh::GetRestraintType(int node) const {
    const CMeshNode* n = GetNode(node);
    return n == nullptr ? -1 : n->GetRestraintType();
}

int QXMesh::GetRestraintSide(int node) const {
    const CMeshNode* n = GetNode(node);
    return n == nullptr ? -1 : SideOf(n->restraint);
}

bool QXMesh::GetNodeRestraintStaging(int node, CStagedRestraint& staging) const {
    const CMeshNode* n = GetNode(node);
    if (n == nullptr || !n->HasPrescribedDisplacement()) return false;
    staging.Copy(n->GetStaging());
    return true;
}

bool QXMesh::SetMidsideRestraint(int first, int last, int midside) {
    if (GetNode(midside) == nullptr || !FindEdgeBetweenNodes(first, last)) return false;
    int type = kRestraintFree;
    double dx = 0.0, dy = 0.0;
    if (GetRestraintType(last) != kRestraintFree) {
        type = GetNodeRestraint(first, dx, dy);
        if (type == kRestraintInfinite || !IsValidType(type)) return false;
    }
    return SetNodeRestraint(midside, type, dx, dy, ComputeRestraintSide(midside, type), false);
}

bool QXMesh::SerializeStagedRestraints(GKT_FileSection& section, int stage_count) {
    const bool reading = section.is_reading();
    try {
        if (!reading) {
            WriteStagedRestraints(section, stage_count);
        } else {
            ReadStagedRestraints(section);
        }
        return true;
    } catch (const GKT_FileSectionException& error) {
        section_blocks::ShowError(error, reading);
        return false;
    }
}

void QXMesh::WriteStagedRestraints(GKT_FileSection& section, int stage_count) {
    std::vector<int> listed;
    for (int i = kFirstMeshNode; i < GetNodeCount(); ++i) {
        const CMeshNode& n = nodes_[std::size_t(i)];
        // Duplicates are left out because the reader refuses them and gives them their values
        // through the group of their master.
        if (!n.duplicate && n.HasPrescribedDisplacement()) listed.push_back(i);
    }
    int count = int(listed.size());
    section.exchange_int("num staged nodes", count, true);
    // A stage count outside 1 to kStageCount becomes 0, which writes four empty arrays; on
    // loading, empty arrays leave the lists of the node alone.
    const int stages = stage_count >= 1 && stage_count <= kStageCount ? stage_count : 0;
    for (int v = 0; v < count; ++v) {
        CMeshNode& n = nodes_[std::size_t(listed[std::size_t(v)])];
        const CStagedRestraint& staging = n.GetStaging();
        // The block number is the position in the list, not the node: if nodes 12 and 40 are
        // listed, their blocks are node 0 and node 1, and the id inside tells which node is meant.
        GKT_FileSubSection sub(section, "node %d", v);
        sub.begin();
        int id = listed[std::size_t(v)];
        int type = n.GetRestraintType();
        int side = SideOf(n.restraint);
        bool use_both = staging.use_both != 0;
        sub.exchange_int("id", id, true);
        sub.exchange_int("restraint", type, true);
        sub.exchange_int("drawing side", side, true);
        sub.exchange_double("ux", n.dx, true);
        sub.exchange_double("uy", n.dy, true);
        sub.exchange_bool("use both", use_both, true);
        std::vector<double> factor1 = ValuesByStage(staging.factor1, stages);
        std::vector<double> factor2 = ValuesByStage(staging.factor2, stages);
        std::vector<std::uint8_t> free1 = ValuesByStage(staging.free1, stages);
        std::vector<std::uint8_t> free2 = ValuesByStage(staging.free2, stages);
        sub.exchange_double_array("Stage Factor 1", factor1, true);
        sub.exchange_double_array("Stage Factor 2", factor2, true);
        sub.exchange_bool_array("Free 1", free1, true);
        sub.exchange_bool_array("Free 2", free2, true);
        sub.end();
    }
}

void QXMesh::ReadStagedRestraints(GKT_FileSection& section) {
    int count = 0;
    section.exchange_int("num staged nodes", count, true);
    if (count < 0) section.throw_error(plat::format_c("\"num staged nodes\" is %d; it cannot be negative", count));

    std::vector<ReadRestraint> read;
    // One mark per mesh node, so that a second block with the same id is found without searching
    // the list.
    std::vector<std::uint8_t> listed(nodes_.size(), 0);
    for (const int v : section_blocks::NumberedBlocks(section, "node ", count)) {
        GKT_FileSubSection sub(section, "node %d", v);
        if (!sub.begin()) section.throw_error(plat::format_c("\"node %d\" has no end", v));
        try {
            read.push_back(ReadStagedNode(sub, GetNodeCount()));
            const int id = read.back().id;
            // The writer lists each node once, and the copies of joint nodes through their masters.
            if (nodes_[std::size_t(id)].duplicate) {
                sub.throw_error(plat::format_c("\"id\" %d is a copy of a joint node", id));
            }
            if (listed[std::size_t(id)]) sub.throw_error(plat::format_c("\"id\" %d is listed twice", id));
            listed[std::size_t(id)] = 1;
        } catch (const GKT_FileSectionException& error) {
            throw section_blocks::Nested(section_blocks::Nested(error, sub), section);
        }
    }

    // Everything was read: only now does the mesh change, and a group
    // master passes its restraint on as the staged setter does.
    for (const ReadRestraint& r : read) {
        const CMeshNode& n = nodes_[std::size_t(r.id)];
        // Starting from the node's present staging is what lets an array missing from the section
        // keep its old values.
        CStagedRestraint staging = n.GetStaging();
        staging.use_both = r.use_both ? 1 : 0;
        staging.staged = 1;
        ReplaceFromArray(staging.factor1, r.factor1);
        ReplaceFromArray(staging.factor2, r.factor2);
        ReplaceFromArray(staging.free1, r.free1);
        ReplaceFromArray(staging.free2, r.free2);
        const int code = RestraintCode(r.type, r.side);
        // Same order as in the setters: the old type must still be on the node here.
        LeaveInfiniteElements(r.id, r.type);
        ApplyRestraint(r.id, code, r.dx, r.dy, &staging);
        if (n.group_master) ApplyRestraintToGroup(r.id, code, r.dx, r.dy, &staging);
    }
}

// Finds the nodes before and after a node on the external boundary. Ring nodes are answered from
// external_places_, which holds the ring position of each node or -1 and is built on first use; a
// boundary midside that is not in the ring is answered from its edge.
bool QXMesh::FindExternalNeighbours(int node, int& prev, int& next) const {
    const CMeshNode* n = GetNode(node);
    if (n == nullptr) return false;
    const std::vector<int>& ring = external_.nodes;
    const int count = int(ring.size());
    // Nodes added since the places were built are not on the boundary: a
    // change of the boundary forgets the places.
    auto build = [&] {
        external_places_.assign(nodes_.size(), -1);
        // Running backwards lets the first position win for a node that occurs twice: in the ring
        // 7, 9, 7 node 7 ends up with place 0.
        for (int i = count - 1; i >= 0; --i) {
            const int at = ring[std::size_t(i)];
            if (at >= 0 && at < int(nodes_.size())) external_places_[std::size_t(at)] = i;
        }
    };
    // A table longer than the node list must be stale and is rebuilt; a shorter one only lacks the
    // nodes added since, which get -1.
    if (external_places_.empty() || external_places_.size() > nodes_.size()) {
        build();
    } else if (external_places_.size() < nodes_.size()) {
        external_places_.resize(nodes_.size(), -1);
    }
    int place = external_places_[std::size_t(node)];
    // A place is used only if the ring still has this node there; otherwise the table is rebuilt
    // and asked again.
    if (place >= count || (place >= 0 && ring[std::size_t(place)] != node)) {
        assert(!"the external boundary changed without forgetting its places");
        build();
        place = external_places_[std::size_t(node)];
    }
    if (place >= 0) {
        // The ring is closed, so positions wrap round: with 4 nodes, place 0 has place 3 before it
        // and place 1 after it. Adding count keeps the remainder from going negative.
        prev = ring[std::size_t((place + count - 1) % count)];
        next = ring[std::size_t((place + 1) % count)];
        return GetNode(prev) != nullptr && GetNode(next) != nullptr;
    }
    if (!IsQuadratic() || !n->midside || !n->boundary) return false;
    const CMeshEdge* edge = GetRingEntry(node);
    if (edge == nullptr) return false;
    // The edge is followed from tail to head when its right side is open or outside the mesh, and
    // from head to tail otherwise, so the outside lies on the right of the path from prev to next.
    const bool outward = edge->right == nullptr || edge->right->outside;
    prev = outward ? edge->tail : edge->head;
    next = outward ? edge->head : edge->tail;
    return true;
}
