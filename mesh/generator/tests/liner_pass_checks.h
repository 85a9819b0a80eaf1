/*
 * Writes a mesh's node, liner and joint records out as text, and builds a square mesh with a
 * structural interface that has such records. The lines of two states are meant to be compared as
 * vectors: each record has a line of its own that opens with its index, so a difference points at
 * the record. Dumping goes through a const mesh and changes nothing. The square does all its
 * meshing in its constructor and reports through one flag, to be checked before its nodes are
 * looked up.
 */
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "mesh/generator/mesh.h"
#include "mesh/generator/tests/joint_fixtures.h"

namespace mesh_checks {

// Everything of the nodes, liners and joints that the writer's pass may
// touch, one line per record, so that two states compare with a readable
// difference. The numbers the writer gives (liner and joint numbers, layer
// slots, slip joint numbers) only when asked.
inline std::vector<std::string> PassState(const QXMesh& mesh, bool with_numbers) {
    std::vector<std::string> lines;
    std::ostringstream head;
    head << "nodes " << mesh.GetNodeCount() << " liners " << mesh.GetLinerElementCount() << " joint flag "
         << mesh.GetJointFlag() << " changed " << mesh.IsChanged() << " composite nodes " << mesh.HasCompositeNodes();
    lines.push_back(head.str());
    for (int n = 0; n < mesh.GetNodeCount(); ++n) {
        const CMeshNode& node = *mesh.GetNode(n);
        std::ostringstream out;
        // 17 significant digits tell any two different doubles apart; the default of 6 would hide
        // a small shift of a node.
        out.precision(17);
        out << "node " << n << ": " << node.x() << " " << node.y() << " b" << int(node.boundary) << " m"
            << int(node.midside) << " gm" << int(node.group_master) << " d" << int(node.duplicate) << " master "
            << node.master << " group";
        for (const int member : node.GetGroup()) out << " " << member;
        lines.push_back(out.str());
    }
    for (int i = 0; i < mesh.GetLinerElementCount(); ++i) {
        const CMeshLinerElement& l = *mesh.GetLinerElement(i);
        CMeshElement *left = nullptr, *right = nullptr;
        mesh.GetLinerEdgeElements(i, left, right);
        std::ostringstream out;
        // The two elements are printed as addresses, so lines agree only between states of one
        // mesh whose elements stayed in place, not between two meshes built alike.
        out << "liner " << i << ": " << l.first_node << "-" << l.last_node << " base " << l.first_base << "-"
            << l.last_base << " layer " << l.composite_layer << " definition " << l.composite_definition
            << " composite " << l.composite_property << " base liner " << l.base_liner << " midsides "
            << l.first_midside << " " << l.second_midside << " added " << int(l.added) << " joint " << l.joint_side
            << "/" << int(l.joint_attached) << "/" << l.joint_index << " property " << l.property << " changed "
            << int(l.changed) << " stored " << l.stored_first << "-" << l.stored_last << " elements " << left << " "
            << right << " presence ";
        // Without the cast a uint8_t is streamed as a character, not as a digit.
        for (const std::uint8_t p : l.presence) out << int(p);
        if (with_numbers) {
            out << " number " << l.number << " slots";
            for (const int slot : l.layer_numbers) out << " " << slot;
            out << " slip " << l.slip_joint_number;
        }
        lines.push_back(out.str());
    }
    for (int j = 0; j < mesh.GetJointElementCount(); ++j) {
        const CMeshJointElement& joint = *mesh.GetJointRecord(j);
        int a = 0, b = 0, m = 0;
        joint.GetInterfaceNodes(a, b, m);
        std::ostringstream out;
        out << "joint " << j << ": interface nodes " << a << " " << b << " " << m;
        if (with_numbers) {
            out << " number " << joint.number << " interface liner " << joint.interface_liner << " links "
                << joint.liner_side1 << " " << joint.liner_side2;
        }
        lines.push_back(out.str());
    }
    return lines;
}

// The square of JointCrossedSquare crossed by a structural interface of the kind.
struct InterfaceSquare {
    QXMesh mesh;
    bool made = false;
    explicit InterfaceSquare(int kind = kLineKindJointOpen) {
        std::vector<DPoint> line;
        for (int k = 0; k <= 10; ++k) line.push_back({double(k), 5});
        mesh.SetExternalBoundaryPoints(SquareOutline(), false);
        const int boundary = mesh.AddInternalBoundaryPoints(line, kind);
        // The && chain stops at the first failure, so nothing is meshed if the joint flag is
        // refused. Eleven points from x 0 to 10 make ten segments, and ten joint elements mean one
        // on each.
        made = mesh.SetJointBoundaryFlag(boundary, 1) && mesh.GenerateMesh(kMeshTypeGraded, 0, 1.0, false) &&
               mesh.GetJointElementCount() == 10 && mesh.HasStructuralInterfaces();
    }
    int At(double x, double y) { return mesh.FindNodeAt(x, y, kFirstMeshNode, -1.0); }
};

}  // namespace mesh_checks
