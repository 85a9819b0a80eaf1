#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "mesh/generator/staged_values.h"

class CMeshElement;

// A remove stage that never comes.
constexpr int kJointNeverRemoved = 2147483647;
// Stage arguments of the joint tables: the value for all stages, and the
// nodes each end had before the mesh was split.
constexpr int kJointAllStages = -1;
constexpr int kJointBaseNodes = -2;

// One four-noded joint element along a joint or structural-interface segment.
// The corner tables run counter-clockwise around the element: first end side
// 1, last end side 1, last end side 2, first end side 2, where side 1 is the
// right-hand face walking from the first point to the last. Each table has a
// value for all stages and one per stage; the per-stage values cost nothing
// until a stage first differs.
class CMeshJointElement {
public:
    CMeshJointElement() = default;
    CMeshJointElement(const CMeshJointElement& other);
    CMeshJointElement& operator=(const CMeshJointElement& other);
    CMeshJointElement(CMeshJointElement&&) noexcept = default;
    CMeshJointElement& operator=(CMeshJointElement&&) noexcept = default;

    // Stage -1 sets the all-stage values and every stage, -2 the two base
    // nodes from the first two values; other stages outside 0..304 write
    // nothing. The getters give -1 for such a stage (the multi-value getters
    // leave their outputs alone).
    void SetCornerNodes(int stage, int c1, int c2, int c3, int c4);
    void GetCornerNodes(int stage, int& c1, int& c2, int& c3, int& c4) const;
    // Stages first to last, clipped to 0..304; nothing for an empty range.
    void SetCornerNodesInRange(int first, int last, int c1, int c2, int c3, int c4);
    // Table 1 to 4; tables 1 and 2 take and give the first and last base node at -2.
    void SetCornerNode(int table, int stage, int node);
    int GetCornerNode(int table, int stage) const;
    void SetCornerNode1(int stage, int node) { SetCornerNode(1, stage, node); }
    void SetCornerNode2(int stage, int node) { SetCornerNode(2, stage, node); }
    void SetCornerNode3(int stage, int node) { SetCornerNode(3, stage, node); }
    void SetCornerNode4(int stage, int node) { SetCornerNode(4, stage, node); }
    int GetCornerNode1(int stage) const { return GetCornerNode(1, stage); }
    int GetCornerNode2(int stage) const { return GetCornerNode(2, stage); }
    int GetCornerNode3(int stage) const { return GetCornerNode(3, stage); }
    int GetCornerNode4(int stage) const { return GetCornerNode(4, stage); }

    // The midside nodes of side 1 and side 2, staged the same way (no base nodes).
    void SetMidsideNodes(int stage, int side1, int side2);
    void GetMidsideNodes(int stage, int& side1, int& side2) const;
    void SetMidsideNodesInRange(int first, int last, int side1, int side2);
    int GetMidsideNode1(int stage) const { return GetMidside(0, stage); }
    int GetMidsideNode2(int stage) const { return GetMidside(1, stage); }
    void SetMidsideNode1(int stage, int node) { SetMidside(0, stage, node); }
    void SetMidsideNode2(int stage, int node) { SetMidside(1, stage, node); }

    // The liner linked to each side: side 1 is the first link, any other side the second.
    int GetLinerOnSide(int side) const { return side == 1 ? liner_side1 : liner_side2; }
    void SetLinerOnSide(int side, int number) { (side == 1 ? liner_side1 : liner_side2) = number; }
    int GetInterfaceLinerNumber() const { return interface_liner; }
    void SetInterfaceLinerNumber(int number) { interface_liner = number; }

    // Calls fn(node) for every corner value of stages 0..304: the first of
    // each table and each change along the stages (a value may come twice).
    template <class Fn>
    void ForEachStageCornerRun(Fn&& fn) const {
        if (!corners_) {
            for (const int node : all_corners_) fn(node);
            return;
        }
        for (const Table& table : *corners_) {
            fn(table[0]);
            for (std::size_t s = 1; s < table.size(); ++s) {
                if (table[s] != table[s - 1]) fn(table[s]);
            }
        }
    }

    // Every stage of every table takes the table's all-stage value; tables
    // already made are kept for the next staging.
    void ResetToAllStageValues();
    // Corner entries equal to old_node become new_node over the stages.
    void ReplaceNodeInRange(int first, int last, int old_node, int new_node);
    bool IsPresentAtStage(int stage) const { return install_stage <= stage && stage < remove_stage; }
    bool HasBaseNodes(int a, int b) const {
        return (first_base == a && last_base == b) || (first_base == b && last_base == a);
    }

    void AddFirstEndNeighbour(int index) { first_neighbours.push_back(index); }
    void AddLastEndNeighbour(int index) { last_neighbours.push_back(index); }
    int GetLastEndNeighbourCount() const { return int(last_neighbours.size()); }

    void SetStructuralInterface(bool flag) { structural_interface = flag ? 1 : 0; }
    bool IsStructuralInterface() const { return structural_interface != 0; }

    // The first-end, last-end and midside nodes the writing pass makes for a
    // structural interface; -1 outside the pass.
    void SetInterfaceNodes(int first, int last, int midside) { interface_nodes = {first, last, midside}; }
    void GetInterfaceNodes(int& first, int& last, int& midside) const {
        first = interface_nodes[0];
        last = interface_nodes[1];
        midside = interface_nodes[2];
    }

    int id = -1;
    int property = 0;
    int remove_stage = kJointNeverRemoved;
    int install_stage = 0;
    int first_base = -1;
    int last_base = -1;
    std::vector<int> first_neighbours;
    std::vector<int> last_neighbours;
    std::uint8_t structural_interface = 0;
    int liner_side1 = -1;
    int liner_side2 = -1;
    int interface_liner = -1;
    int number = -1;
    double first_x = 0.0, first_y = 0.0, last_x = 0.0, last_y = 0.0;
    double angle = 0.0;
    // The element on each face: [0] on the side-2 face (corner 4 to corner 3),
    // [1] on the side-1 face (corner 2 to corner 1), with the number (1 to 3)
    // of the element's side on the joint.
    std::array<CMeshElement*, 2> faces{};
    std::array<int, 2> face_sides{-1, -1};
    std::array<int, 3> interface_nodes{-1, -1, -1};

private:
    using Table = std::array<int, kStageCount>;
    static bool InStages(int stage) { return stage >= 0 && stage < kStageCount; }
    // The per-stage tables, made on the first write that differs by stage
    // and dropped only by an all-stage write of the whole element.
    std::array<Table, 4>& Corners();
    std::array<Table, 2>& Midsides();
    void SetMidside(int side, int stage, int node);
    int GetMidside(int side, int stage) const;

    std::array<int, 4> all_corners_{-1, -1, -1, -1};
    std::array<int, 2> all_midsides_{-1, -1};
    std::unique_ptr<std::array<Table, 4>> corners_;
    std::unique_ptr<std::array<Table, 2>> midsides_;
};
