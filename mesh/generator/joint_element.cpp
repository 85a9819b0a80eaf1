/*
 * Keeps the node numbers of one joint element stage by stage while storing as little as possible.
 * Each corner and midside has an all-stage value, and getters answer from it until a write that
 * differs by stage calls Corners() or Midsides(), which makes the tables and fills them from those
 * values. From then on single stages are read from the tables, while the all-stage value stays
 * beside them as what ResetToAllStageValues goes back to. Corner and midside tables are made
 * independently of each other, and the two base nodes lie outside the staging altogether.
 */
#include "mesh/generator/joint_element.h"

#include <algorithm>

#include "mesh/generator/mesh_exception.h"

// The members take their in-class defaults first, so the assignment starts from an element without
// tables.
CMeshJointElement::CMeshJointElement(const CMeshJointElement& other) { *this = other; }

// Copies member by member because the unique_ptr tables rule out a default copy. A member added to
// the class must be added here too, or copies silently miss it. The face pointers are copied as
// they are, so both joints refer to the same elements.
CMeshJointElement& CMeshJointElement::operator=(const CMeshJointElement& other) {
    if (this == &other) return *this;
    id = other.id;
    property = other.property;
    remove_stage = other.remove_stage;
    install_stage = other.install_stage;
    first_base = other.first_base;
    last_base = other.last_base;
    first_neighbours = other.first_neighbours;
    last_neighbours = other.last_neighbours;
    structural_interface = other.structural_interface;
    liner_side1 = other.liner_side1;
    liner_side2 = other.liner_side2;
    interface_liner = other.interface_liner;
    number = other.number;
    first_x = other.first_x;
    first_y = other.first_y;
    last_x = other.last_x;
    last_y = other.last_y;
    angle = other.angle;
    faces = other.faces;
    face_sides = other.face_sides;
    interface_nodes = other.interface_nodes;
    all_corners_ = other.all_corners_;
    all_midsides_ = other.all_midsides_;
    // Each element owns its tables, so the copy gets its own; a null pointer stays null and the
    // copy goes on reading its all-stage values.
    corners_ = other.corners_ ? std::make_unique<std::array<Table, 4>>(*other.corners_) : nullptr;
    midsides_ = other.midsides_ ? std::make_unique<std::array<Table, 2>>(*other.midsides_) : nullptr;
    return *this;
}

// Making the tables changes no answer: every stage starts with the value the getters gave for it
// before.
std::array<CMeshJointElement::Table, 4>& CMeshJointElement::Corners() {
    if (!corners_) {
        MeshGuardAllocation([&] {
            corners_ = std::make_unique<std::array<Table, 4>>();
            return 0;
        });
        // The new tables hold zeros, which would read as node 0, so each is filled with its own
        // all-stage value.
        for (int t = 0; t < 4; ++t) (*corners_)[std::size_t(t)].fill(all_corners_[std::size_t(t)]);
    }
    return *corners_;
}

std::array<CMeshJointElement::Table, 2>& CMeshJointElement::Midsides() {
    if (!midsides_) {
        MeshGuardAllocation([&] {
            midsides_ = std::make_unique<std::array<Table, 2>>();
            return 0;
        });
        for (int t = 0; t < 2; ++t) (*midsides_)[std::size_t(t)].fill(all_midsides_[std::size_t(t)]);
    }
    return *midsides_;
}

// On a fresh element, stage 5 with 7, 8, 9, 10 makes the tables full of -1 and writes only column
// 5; stages 4 and 6 and the all-stage values still read -1.
void CMeshJointElement::SetCornerNodes(int stage, int c1, int c2, int c3, int c4) {
    if (stage == kJointBaseNodes) {
        // Only the two ends have base nodes, so c3 and c4 are dropped.
        first_base = c1;
        last_base = c2;
        return;
    }
    const std::array<int, 4> values{c1, c2, c3, c4};
    if (stage == kJointAllStages) {
        all_corners_ = values;
        // With all four values replaced no stage can differ any more, so the tables go and the
        // getters fall back to all_corners_.
        corners_.reset();
        return;
    }
    if (!InStages(stage)) return;
    std::array<Table, 4>& tables = Corners();
    for (int t = 0; t < 4; ++t) tables[std::size_t(t)][std::size_t(stage)] = values[std::size_t(t)];
}

void CMeshJointElement::GetCornerNodes(int stage, int& c1, int& c2, int& c3, int& c4) const {
    if (stage == kJointBaseNodes) {
        c1 = first_base;
        c2 = last_base;
        c3 = c4 = -1;
        return;
    }
    if (stage != kJointAllStages && !InStages(stage)) return;
    c1 = GetCornerNode(1, stage);
    c2 = GetCornerNode(2, stage);
    c3 = GetCornerNode(3, stage);
    c4 = GetCornerNode(4, stage);
}

// Stages -3 to 2 are clipped to 0 to 2. Even a range over all stages leaves the all-stage values
// as they were, so a later ResetToAllStageValues undoes it.
void CMeshJointElement::SetCornerNodesInRange(int first, int last, int c1, int c2, int c3, int c4) {
    first = std::max(first, 0);
    last = std::min(last, kStageCount - 1);
    if (first > last) return;
    std::array<Table, 4>& tables = Corners();
    const std::array<int, 4> values{c1, c2, c3, c4};
    for (int t = 0; t < 4; ++t) {
        // std::fill stops before its end iterator, hence the + 1 to include the last stage.
        std::fill(tables[std::size_t(t)].begin() + first, tables[std::size_t(t)].begin() + last + 1,
                  values[std::size_t(t)]);
    }
}

void CMeshJointElement::SetCornerNode(int table, int stage, int node) {
    if (table < 1 || table > 4) return;
    if (stage == kJointBaseNodes) {
        if (table == 1) first_base = node;
        if (table == 2) last_base = node;
        return;
    }
    const std::size_t t = std::size_t(table - 1);
    if (stage == kJointAllStages) {
        all_corners_[t] = node;
        // The other three tables may still differ by stage, so the tables are kept and only this
        // one is refilled.
        if (corners_) (*corners_)[t].fill(node);
        return;
    }
    if (InStages(stage)) Corners()[t][std::size_t(stage)] = node;
}

int CMeshJointElement::GetCornerNode(int table, int stage) const {
    if (table < 1 || table > 4) return -1;
    if (stage == kJointBaseNodes) return table == 1 ? first_base : table == 2 ? last_base : -1;
    const std::size_t t = std::size_t(table - 1);
    if (stage == kJointAllStages) return all_corners_[t];
    if (!InStages(stage)) return -1;
    // Without tables every stage has the all-stage value.
    return corners_ ? (*corners_)[t][std::size_t(stage)] : all_corners_[t];
}

void CMeshJointElement::SetMidside(int side, int stage, int node) {
    // The side is 0 or 1 here and is used as an index unchecked; the public wrappers pass
    // constants.
    const std::size_t s = std::size_t(side);
    if (stage == kJointAllStages) {
        all_midsides_[s] = node;
        if (midsides_) (*midsides_)[s].fill(node);
        return;
    }
    if (InStages(stage)) Midsides()[s][std::size_t(stage)] = node;
}

int CMeshJointElement::GetMidside(int side, int stage) const {
    const std::size_t s = std::size_t(side);
    if (stage == kJointAllStages) return all_midsides_[s];
    if (!InStages(stage)) return -1;
    return midsides_ ? (*midsides_)[s][std::size_t(stage)] : all_midsides_[s];
}

void CMeshJointElement::SetMidsideNodes(int stage, int side1, int side2) {
    if (stage == kJointAllStages) {
        all_midsides_ = {side1, side2};
        midsides_.reset();
        return;
    }
    if (!InStages(stage)) return;
    // The first call makes both midside tables if needed; the second finds them there.
    SetMidside(0, stage, side1);
    SetMidside(1, stage, side2);
}

void CMeshJointElement::GetMidsideNodes(int stage, int& side1, int& side2) const {
    if (stage != kJointAllStages && !InStages(stage)) return;
    side1 = GetMidside(0, stage);
    side2 = GetMidside(1, stage);
}

void CMeshJointElement::SetMidsideNodesInRange(int first, int last, int side1, int side2) {
    first = std::max(first, 0);
    last = std::min(last, kStageCount - 1);
    if (first > last) return;
    std::array<Table, 2>& tables = Midsides();
    std::fill(tables[0].begin() + first, tables[0].begin() + last + 1, side1);
    std::fill(tables[1].begin() + first, tables[1].begin() + last + 1, side2);
}

void CMeshJointElement::ResetToAllStageValues() {
    // Tables made once are refilled, not remade: restaging every joint would
    // otherwise free and allocate them all again on each call.
    if (corners_) {
        // Tables not made need nothing, as their stages already read the all-stage values. Base
        // nodes are left alone.
        for (std::size_t t = 0; t < 4; ++t) (*corners_)[t].fill(all_corners_[t]);
    }
    if (midsides_) {
        for (std::size_t t = 0; t < 2; ++t) (*midsides_)[t].fill(all_midsides_[t]);
    }
}

// Works on the corner tables only: all-stage values, base nodes and midsides keep old_node, so
// ResetToAllStageValues brings it back in the corners.
void CMeshJointElement::ReplaceNodeInRange(int first, int last, int old_node, int new_node) {
    first = std::max(first, 0);
    last = std::min(last, kStageCount - 1);
    if (first > last || old_node == new_node) return;
    // Nothing to change leaves the tables unmade.
    bool found = false;
    if (!corners_) {
        // Without tables each stage holds these four values, so searching them answers for the
        // whole range.
        found = std::find(all_corners_.begin(), all_corners_.end(), old_node) != all_corners_.end();
    } else {
        for (const Table& table : *corners_) {
            found = found || std::find(table.begin() + first, table.begin() + last + 1, old_node) !=
                                 table.begin() + last + 1;
        }
    }
    if (!found) return;
    // Corners() makes the tables here if there are none, so stages outside the range keep
    // old_node.
    for (Table& table : Corners()) {
        for (int s = first; s <= last; ++s) {
            if (table[std::size_t(s)] == old_node) table[std::size_t(s)] = new_node;
        }
    }
}
