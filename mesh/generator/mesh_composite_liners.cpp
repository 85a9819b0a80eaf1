/*
 * Expands composite liners into separate layer elements for the length of one write of the solver
 * input, then puts the mesh back. WriteWithExpandedLiners drives it: a LinerPass saves numbers and
 * definitions, AddCompositeLinerLayers turns matching liners into base liners and appends their
 * further layers, and the first callback writes that mesh. RemoveCompositeLinerLayers then takes
 * the additions out, before the second callback runs. pass_undo_, composite_node_map_ and
 * pass_node_count_ carry the undo state between these steps. The slip-joint queries read the
 * expanded liners through lists cached per query kind, so they belong inside the first callback.
 */
#include <algorithm>

#include "framework/core/geometry.h"
#include "mesh/generator/coincident_point_index.h"
#include "mesh/generator/mesh.h"

namespace {

bool ValidStage(int stage) { return stage >= 0 && stage < kStageCount; }
// The index is zero-based, while the property stored on a liner is index + 1. The strict upper
// bound therefore lets the property reach kLastPlainLinerProperty but not pass it.
bool ValidLinerIndex(int index) { return index >= 0 && index < kLastPlainLinerProperty; }
bool IsSlipType(int type) { return type >= kCompositeOneLinerWithSlip && type <= kCompositeFourLinersWithSlip; }

// How many of the definition's layers the type uses, the base liner's included.
int UsedLayers(int type) {
    // Type 0 uses two layers, the base and one more. Slip types are counted with type - 2 instead,
    // and a type outside both groups uses the base liner alone. The expansion loops in
    // AddCompositeLinerLayers apply the same arithmetic and must change together with this.
    if (type <= kCompositeFourLiners) return type + 2;
    if (IsSlipType(type)) return type - 2;
    return 1;
}

// Layer 0 is a liner that is not expanded and layer 1 is the base liner, so only 2 to 4 are
// elements that AddLayerLiner appended.
bool IsLayer(const CMeshLinerElement& liner) { return liner.composite_layer >= 2 && liner.composite_layer <= 4; }

// A definition replaces the one of the same property code, or joins the list.
template <class Definition>
void StoreDefinition(std::vector<Definition>& list, const Definition& definition) {
    // Replacing in place keeps every definition at its position, which matters because expanded
    // liners refer to their definition by index.
    auto it = std::find_if(list.begin(), list.end(),
                           [&](const Definition& d) { return d.property_code == definition.property_code; });
    if (it != list.end()) {
        *it = definition;
        return;
    }
    MeshGuardAllocation([&] {
        list.push_back(definition);
        return 0;
    });
}

}  // namespace

// The writer's pass: everything it adds is taken back out when it ends, by
// any road; a failed write also gets its numbers and definitions back.
class QXMesh::LinerPass {
public:
    explicit LinerPass(QXMesh& mesh) : mesh_(mesh), changed_(mesh.IsChanged()) {
        mesh.pass_undo_ = LinerPassUndo{};
        mesh.SaveLinerNumbers(mesh.pass_undo_);
        // The flag is raised last: if saving the numbers throws, this object's destructor never
        // runs, and a flag already set would block every later pass.
        mesh.pass_running_ = true;
    }
    // Has an effect only when the pass is left early, for example by an exception from a callback.
    // After a regular Finish both flags are set and the call does nothing.
    ~LinerPass() { Finish(false); }
    LinerPass(const LinerPass&) = delete;
    LinerPass& operator=(const LinerPass&) = delete;

    void RemoveAdded() noexcept {
        // The writer calls this between its two parts and Finish calls it again, so the second
        // call has to be harmless.
        if (removed_) return;
        removed_ = true;
        mesh_.RemoveCompositeLinerLayers();
    }

    void Finish(bool success) noexcept {
        // Removal comes first because the restoring below matches records by position, which needs
        // liners_ to be back at the length it had when the pass began.
        RemoveAdded();
        if (finished_) return;
        finished_ = true;
        // The re-attached liners get their own nodes back; their elements
        // were never changed.
        LinerPassUndo& undo = mesh_.pass_undo_;
        // Walking backwards means that if a liner was stored more than once, its earliest entry is
        // written last and wins.
        for (auto it = undo.stored.rbegin(); it != undo.stored.rend(); ++it) {
            CMeshLinerElement* liner = mesh_.GetLiner(it->liner);
            if (liner == nullptr) continue;
            liner->first_node = it->first_node;
            liner->last_node = it->last_node;
            liner->changed = it->changed;
            liner->stored_first = it->stored_first;
            liner->stored_last = it->stored_last;
        }
        // After a successful write the new numbers and definitions stay in the mesh; only a failed
        // or interrupted one rolls them back.
        if (!success) mesh_.RestoreLinerNumbers(undo);
        mesh_.ForgetLinerLookups();
        mesh_.LinersEdited();
        // Comes after the edits above, so the mesh ends with the changed state it had before the
        // pass, whether or not the write succeeded.
        mesh_.SetChanged(changed_);
        undo = LinerPassUndo{};
        mesh_.pass_running_ = false;
    }

private:
    QXMesh& mesh_;
    int changed_;
    bool removed_ = false;
    bool finished_ = false;
};

bool QXMesh::WriteWithExpandedLiners(const CLinerPassDefinitions& definitions,
                                     const std::function<bool()>& write_solver_input,
                                     const std::function<bool()>& write_interface_part) {
    // Not inside a pass, nor over layers or interface liners left in place.
    if (pass_running_ || HasCompositeNodes() ||
        std::any_of(liners_.begin(), liners_.end(),
                    [](const CMeshLinerElement& l) { return l.added || l.composite_layer > 0; }))
        return false;
    LinerPass pass(*this);
    // Layers copy their number from the base liner's layer_numbers, so numbers of an earlier pass
    // must be gone before the expansion. The pass has already saved them for a failed write.
    ResetLinerLayerNumbers();
    // A definition that fails its checks is not stored and does not stop the pass. Liners with
    // that code are then expanded only if an earlier definition for it exists.
    for (const CCompositeDefinition& d : definitions.composites)
        SetCompositeLinerDefinition(d.property_code, d.type, d.liners, d.delays, d.slip_joint);
    AddCompositeLinerLayers();
    for (const CStructuralInterfaceDefinition& d : definitions.interfaces)
        SetStructuralInterfaceDefinition(d.property_code, d.liner, d.joints);
    ExpandStructuralInterfaces();
    ReattachPlainLinerEnds();
    // This callback sees the expanded mesh. An empty callback counts as a failed write, so the
    // numbers are rolled back.
    bool written = write_solver_input && write_solver_input();
    pass.RemoveAdded();
    // The interface part runs with the layers already removed, but before Finish, so numbers given
    // during the first part can still be read. Leaving this callback empty is not a failure.
    if (written && write_interface_part) written = write_interface_part();
    pass.Finish(written);
    return written;
}

// Entries are stored in array order without an index, so entry i belongs to liner i or joint i.
// Nothing may reorder these arrays during a pass.
void QXMesh::SaveLinerNumbers(LinerPassUndo& undo) const {
    MeshGuardAllocation([&] {
        undo.liner_numbers.reserve(liners_.size());
        for (const CMeshLinerElement& liner : liners_)
            undo.liner_numbers.push_back({liner.number, liner.layer_numbers, liner.slip_joint_number});
        undo.joint_numbers.reserve(joints_.size());
        for (const CMeshJointElement& joint : joints_)
            undo.joint_numbers.push_back({joint.interface_liner, joint.liner_side1, joint.liner_side2, joint.number});
        undo.composites = composite_definitions_;
        undo.interfaces = interface_definitions_;
        return 0;
    });
}

void QXMesh::RestoreLinerNumbers(const LinerPassUndo& undo) {
    // Both bounds are checked, so entries without a matching record are skipped.
    for (std::size_t i = 0; i < undo.liner_numbers.size() && i < liners_.size(); ++i) {
        liners_[i].number = undo.liner_numbers[i].number;
        liners_[i].layer_numbers = undo.liner_numbers[i].layer_numbers;
        liners_[i].slip_joint_number = undo.liner_numbers[i].slip_joint_number;
    }
    for (std::size_t j = 0; j < undo.joint_numbers.size() && j < joints_.size(); ++j) {
        joints_[j].interface_liner = undo.joint_numbers[j].interface_liner;
        joints_[j].liner_side1 = undo.joint_numbers[j].liner_side1;
        joints_[j].liner_side2 = undo.joint_numbers[j].liner_side2;
        joints_[j].number = undo.joint_numbers[j].number;
    }
    // The saved tables are never larger than the ones they replace grew to.
    composite_definitions_.assign(undo.composites.begin(), undo.composites.end());
    // Assigning no more elements than a vector has room for does not allocate, which matters
    // because this runs inside the noexcept Finish.
    interface_definitions_.assign(undo.interfaces.begin(), undo.interfaces.end());
}

// Definitions.

bool QXMesh::SetCompositeLinerDefinition(int property_code, int type, const std::array<int, 4>& liners,
                                         const std::array<int, 4>& delays, int slip_joint) {
    // The type is checked before UsedLayers turns it into a loop bound over the four-entry arrays
    // below.
    if (property_code < kCompositeLinerOffset || property_code > kLastLinerProperty || type < 0 ||
        type > kLastCompositeType) {
        return false;
    }
    // Only the layers the type uses are checked. Entries beyond them are stored as given, so they
    // must not be read without looking at the type first.
    for (int k = 0; k < UsedLayers(type); ++k) {
        if (!ValidLinerIndex(liners[std::size_t(k)]) || delays[std::size_t(k)] < 0) return false;
    }
    if (IsSlipType(type) && slip_joint < 0) return false;
    StoreDefinition(composite_definitions_, CCompositeDefinition{property_code, type, liners, delays, slip_joint});
    LinersEdited();
    return true;
}

bool QXMesh::SetStructuralInterfaceDefinition(int property_code, int liner, const std::array<int, 2>& joints) {
    if (property_code < 0 || !ValidLinerIndex(liner) || joints[0] < 0 || joints[1] < 0) return false;
    StoreDefinition(interface_definitions_, CStructuralInterfaceDefinition{property_code, liner, joints});
    return true;
}

// The pointer leads into composite_definitions_ and is good only until a definition is added,
// since the vector may then move. Null means no definition has this code.
const CCompositeDefinition* QXMesh::FindCompositeDefinition(int property_code) const {
    for (const CCompositeDefinition& d : composite_definitions_) {
        if (d.property_code == property_code) return &d;
    }
    return nullptr;
}

bool QXMesh::IsSlipLiner(const CMeshLinerElement& liner) const {
    if (liner.added) return false;
    // A base liner has had its property replaced by that of layer 1, so its definition is found
    // through the stored index. A liner not expanded still carries the composite code and is
    // looked up by it.
    const CCompositeDefinition* d = nullptr;
    if (liner.composite_layer == 1 && liner.composite_definition >= 0 &&
        liner.composite_definition < int(composite_definitions_.size())) {
        d = &composite_definitions_[std::size_t(liner.composite_definition)];
    } else if (liner.composite_layer == 0) {
        d = FindCompositeDefinition(liner.property);
    }
    return d != nullptr && IsSlipType(d->type);
}

// Expansion and removal.

void QXMesh::AddCompositeLinerLayers() {
    if (liners_.empty() || composite_definitions_.empty()) return;
    // The count is taken before any layer is appended, so both loops visit just the liners that
    // were there at the start.
    const int liner_count = int(liners_.size());
    MeshGuardAllocation([&] {
        auto mark = [&](int node) {
            // The first mark creates the map and records the node count that removal later cuts
            // back to. Map entries mean: 0 not marked, 1 marked, -1 kept shared, and above 1 the
            // index of the duplicate.
            if (composite_node_map_.empty()) {
                composite_node_map_.assign(nodes_.size(), 0);
                pass_node_count_ = GetNodeCount();
            }
            if (node >= 0 && node < int(composite_node_map_.size())) composite_node_map_[std::size_t(node)] = 1;
        };

        // The liners of a definition become base liners; those with a slip
        // joint mark their nodes for duplication.
        for (int i = 0; i < liner_count; ++i) {
            CMeshLinerElement& liner = liners_[std::size_t(i)];
            if (liner.added || liner.composite_layer != 0) continue;
            const CCompositeDefinition* d = FindCompositeDefinition(liner.property);
            if (d == nullptr) continue;
            // Saved before the liner is touched, because the midsides are overwritten below and
            // have no base copy as the end nodes do.
            pass_undo_.midsides.push_back({i, liner.first_midside, liner.second_midside});
            liner.composite_layer = 1;
            // An index rather than the pointer, so it stays usable if the definition list grows
            // and moves.
            liner.composite_definition = int(d - composite_definitions_.data());
            // Saved at once, so that a pass cut short still gives it back.
            liner.composite_property = liner.property;
            // The original ends are kept apart because first_node and last_node may move to
            // duplicates. The slip queries need both pairs, and removal copies these back.
            liner.first_base = liner.first_node;
            liner.last_base = liner.last_node;
            if (!IsSlipType(d->type)) continue;
            mark(liner.first_node);
            mark(liner.last_node);
            if (IsQuadratic() && GetNode(liner.first_node) != nullptr && GetNode(liner.last_node) != nullptr) {
                // The midside node is looked up by position, halfway between the ends: (0, 0) and
                // (2, 4) give (1, 2). If none is found the index is negative and no midside is
                // marked or duplicated.
                const DPoint a = xy_[std::size_t(liner.first_node)], b = xy_[std::size_t(liner.last_node)];
                liner.first_midside =
                    FindNodeAt(0.5 * (a.x + b.x), 0.5 * (a.y + b.y), std::max(liner.first_node, liner.last_node),
                               RelativeTolerance4(a.x, a.y, b.x, b.y));
                if (liner.first_midside >= 0) mark(liner.first_midside);
            }
        }

        // A marked node where a liner without slip ends stays shared;
        // every other gets a duplicate on the liners' side.
        if (!composite_node_map_.empty()) {
            CCoincidentPointIndex shared;
            CollectLinerEnds(shared, true);
            int first_duplicate = -1;
            for (int n = 0; n < int(composite_node_map_.size()); ++n) {
                int& entry = composite_node_map_[std::size_t(n)];
                if (entry != 1) continue;
                const DPoint p = xy_[std::size_t(n)];
                if (shared.Find(p) >= 0) {
                    // With -1 the node fails the test in duplicate_of, so the liner keeps its
                    // original node at this end and the joint closes there.
                    entry = -1;
                    continue;
                }
                // Marked nodes lying at the same point share one copy. There is nothing to look
                // for until the first copy exists.
                int copy = first_duplicate >= 0 ? FindNodeAt(p.x, p.y, first_duplicate, -1.0) : -1;
                if (copy < 0) {
                    // This reference may dangle once AddNode grows the array. Its flags are
                    // evaluated as arguments before the call, and it must not be used afterwards.
                    const CMeshNode& node = nodes_[std::size_t(n)];
                    copy = AddNode(p.x, p.y, node.boundary != 0, node.midside != 0);
                    JoinCoincidentGroup(n, copy);
                    if (first_duplicate < 0) first_duplicate = copy;
                }
                composite_node_map_[std::size_t(n)] = copy;
            }
        }

        // The base liners take their layer-1 property, their slip-joint
        // nodes and their layers.
        auto duplicate_of = [&](int node) {
            const int entry =
                node >= 0 && node < int(composite_node_map_.size()) ? composite_node_map_[std::size_t(node)] : 0;
            // Duplicates are appended behind the existing nodes, so their index cannot be confused
            // with the mark 1.
            return entry > 1 ? entry : node;
        };
        for (int i = 0; i < liner_count; ++i) {
            CMeshLinerElement& liner = liners_[std::size_t(i)];
            if (liner.added || liner.composite_layer != 1 || liner.composite_definition < 0) continue;
            const CCompositeDefinition d = composite_definitions_[std::size_t(liner.composite_definition)];
            // With liners {4, 7, ...} and type 0, the base liner gets property 5 and one layer
            // with property 8 is added.
            liner.property = d.liners[0] + 1;
            if (d.type <= kCompositeFourLiners) {
                liner.slip_joint_number = 0;
                // AddLayerLiner appends to liners_ and may move it, so the reference to the base
                // liner is not valid after the first call. Every change to the base has to come
                // before this loop, and the loop itself passes only the index.
                for (int layer = 2; layer <= d.type + 2; ++layer)
                    AddLayerLiner(d.liners[std::size_t(layer - 1)], d.delays[std::size_t(layer - 1)], i, layer);
            } else if (IsSlipType(d.type)) {
                // Zero means no slip joint to the queries, so a liner that has no number yet gets
                // 1 as a nonzero start. A larger number is kept.
                liner.slip_joint_number = std::max(liner.slip_joint_number, 1);
                // The ends move before the layers are added, because each layer copies first_node
                // and last_node from the base and must sit on the same side of the joint.
                liner.first_node = duplicate_of(liner.first_node);
                liner.last_node = duplicate_of(liner.last_node);
                if (IsQuadratic() && liner.first_midside >= 0) liner.second_midside = duplicate_of(liner.first_midside);
                for (int layer = 2; layer <= d.type - 2; ++layer)
                    AddLayerLiner(d.liners[std::size_t(layer - 1)], d.delays[std::size_t(layer - 1)], i, layer);
            }
        }
        return 0;
    });
    ForgetLinerLookups();
    LinersEdited();
}

// Returns the index of the new liner, or -1 when an argument is out of range. The base liner must
// already have its final nodes and presence, since both are copied here.
int QXMesh::AddLayerLiner(int liner_property_index, int delay, int base_liner, int layer) {
    if (GetLinerElement(base_liner) == nullptr || layer < 2 || layer > 4 || !ValidLinerIndex(liner_property_index) ||
        delay < 0) {
        return -1;
    }
    const int index = MeshGuardAllocation([&] {
        CMeshLinerElement added;
        const CMeshLinerElement& base = liners_[std::size_t(base_liner)];
        // This is -1 after ResetLinerLayerNumbers. A number set on the layer during the pass is
        // handed back to the same slot of the base when the layers are removed.
        added.number = base.layer_numbers[std::size_t(layer - 1)];
        added.first_node = base.first_node;
        added.last_node = base.last_node;
        added.first_base = base.first_base;
        added.last_base = base.last_base;
        added.composite_definition = base.composite_definition;
        added.composite_property = base.composite_property;
        added.presence = base.presence;
        added.left_ = base.left_;
        added.right_ = base.right_;
        added.elements_at_ = base.elements_at_;
        added.composite_layer = layer;
        added.base_liner = base_liner;
        added.property = liner_property_index + 1;
        liners_.push_back(std::move(added));
        return int(liners_.size()) - 1;
    });
    CMeshLinerElement& added = liners_[std::size_t(index)];
    const auto first = std::find(added.presence.begin(), added.presence.end(), std::uint8_t(1));
    // The delay clears stages from the first present one onwards. With presence 0 0 1 1 1 1 and a
    // delay of 2, the result is 0 0 0 0 1 1. A delay of 4 or more leaves the layer absent
    // throughout, and a liner that is never present stays as it is.
    const auto stop = added.presence.end() - first > delay ? first + delay : added.presence.end();
    std::fill(first, stop, std::uint8_t(0));
    IndexLiner(index);
    LinersEdited();
    return index;
}

// Can be called again without harm: the undo lists it works from are cleared as they are used, and
// the restored liners no longer count as base liners.
void QXMesh::RemoveCompositeLinerLayers() {
    bool changed = false;
    for (int i = int(liners_.size()) - 1; i >= 0; --i) {
        CMeshLinerElement& liner = liners_[std::size_t(i)];
        if (!liner.added && liner.composite_layer == 1) {
            liner.composite_layer = 0;
            if (liner.composite_property > kLastPlainLinerProperty) liner.property = liner.composite_property;
            // The base's own number becomes entry 0, so that layer_numbers holds the numbers of
            // the whole stack once the layers are gone.
            liner.layer_numbers[0] = liner.number;
            liner.first_node = liner.first_base;
            liner.last_node = liner.last_base;
            liner.composite_definition = -1;
            liner.composite_property = -1;
            changed = true;
        } else if (!liner.added && IsLayer(liner)) {
            // Must happen before the erase below, which destroys the layer and its number with it.
            if (CMeshLinerElement* base = GetLiner(liner.base_liner))
                base->layer_numbers[std::size_t(liner.composite_layer - 1)] = liner.number;
            changed = true;
        } else if (liner.added) {
            changed = true;
        }
    }
    for (const LinerPassUndo::Midsides& m : pass_undo_.midsides) {
        if (CMeshLinerElement* liner = GetLiner(m.liner)) {
            liner->first_midside = m.first;
            liner->second_midside = m.second;
        }
    }
    pass_undo_.midsides.clear();

    // The pass appends what it adds, so this is a tail of the array, and the
    // liner chains keep their indices.
    auto goes = [](const CMeshLinerElement& liner) { return liner.added || IsLayer(liner); };
    std::size_t keep = liners_.size();
    while (keep > 0 && goes(liners_[keep - 1])) --keep;
    // Chains refer to liners by index, so entries pointing into the tail become -1 before those
    // liners disappear.
    for (CLinerChain& chain : liner_chains_) {
        for (int& liner : chain.liners) {
            if (liner >= int(keep)) liner = -1;
        }
    }
    liners_.erase(liners_.begin() + std::ptrdiff_t(keep), liners_.end());
    // Anything of the kind left before the tail did not come from a pass.
    for (int i = int(liners_.size()) - 1; i >= 0; --i) {
        if (goes(liners_[std::size_t(i)])) RemoveLinerAt(i);
    }
    ForgetLinerLookups();
    LinersEdited();

    // A recorded count of 0 means no node was marked, and the nodes are then left alone. nodes_,
    // xy_ and ring_entries_ run in parallel and must be cut to the same length.
    if (pass_node_count_ > 0 && pass_node_count_ < GetNodeCount()) {
        nodes_.erase(nodes_.begin() + pass_node_count_, nodes_.end());
        xy_.resize(std::size_t(pass_node_count_));
        ring_entries_.resize(std::size_t(pass_node_count_));
        node_index_.Invalidate();
        ForgetExternalPlaces();
        changed = true;
    }
    if (changed) {
        // Surviving nodes may still list removed duplicates in their groups. With 100 nodes left,
        // the valid indices are 0 to 99, so members from 100 up are dropped.
        const int count = GetNodeCount();
        for (CMeshNode& node : nodes_) {
            if (!node.lists()) continue;
            std::vector<int>& group = node.lists()->group;
            group.erase(std::remove_if(group.begin(), group.end(), [count](int member) { return member >= count; }),
                        group.end());
        }
    }
    // Nodes that became group masters only through the pass lose that role again, together with
    // their whole group.
    for (const int master : pass_undo_.new_masters) {
        if (CMeshNode* node = GetNode(master)) {
            node->group_master = 0;
            if (node->lists()) node->lists()->group.clear();
        }
    }
    pass_undo_.new_masters.clear();
    if (pass_undo_.joint_flag_saved) joint_flag_ = pass_undo_.joint_flag;
    pass_undo_.joint_flag_saved = false;
    for (const int j : pass_undo_.expanded_joints) {
        if (CMeshJointElement* joint = GetJointRecord(j)) joint->SetInterfaceNodes(-1, -1, -1);
    }
    pass_undo_.expanded_joints.clear();
    composite_node_map_.clear();
    composite_node_map_.shrink_to_fit();
    pass_node_count_ = 0;
}

// Records and numbers.

int QXMesh::AddLinerRecord(int number, int first, int last, const std::uint8_t* presence, int property,
                           const std::array<int, 4>& layer_numbers, int slip_joint_number) {
    if (GetNode(first) == nullptr || GetNode(last) == nullptr || first == last || presence == nullptr ||
        property < kFirstLinerProperty || property > kLastLinerProperty || slip_joint_number < 0) {
        return -1;
    }
    // The reference is taken after the push, so it already points into the array as it stands now.
    CMeshLinerElement& liner = liners_[std::size_t(PushLiner(number, first, last, property))];
    liner.layer_numbers = layer_numbers;
    liner.slip_joint_number = slip_joint_number;
    // Stored strictly as 0 or 1, because AddLayerLiner searches for the value 1 to find the first
    // present stage. The caller's array must hold kStageCount entries.
    for (int s = 0; s < kStageCount; ++s) liner.presence[std::size_t(s)] = presence[s] != 0 ? 1 : 0;
    // On success this is the number of liners after the addition, not the index of the new one.
    return int(liners_.size());
}

bool QXMesh::HasCompositeLiners() const {
    return std::any_of(liners_.begin(), liners_.end(), [](const CMeshLinerElement& l) { return l.IsComposite(); });
}

int QXMesh::CountCompositeLiners() const {
    return int(
        std::count_if(liners_.begin(), liners_.end(), [](const CMeshLinerElement& l) { return l.IsComposite(); }));
}

bool QXMesh::SetLinerNumber(int liner, int number) {
    CMeshLinerElement* l = GetLiner(liner);
    if (l == nullptr) return false;
    l->number = number;
    // The attached joint keeps its own copy of the number, which has to follow.
    if (l->joint_attached) {
        if (CMeshJointElement* joint = GetJointRecord(l->joint_index)) joint->SetInterfaceLinerNumber(number);
    }
    ForgetLinerLookups();
    return true;
}

bool QXMesh::SetLinerSlipJointNumber(int liner, int number) {
    CMeshLinerElement* l = GetLiner(liner);
    if (l == nullptr) return false;
    l->slip_joint_number = number;
    // A joint_side of 0 or less means the liner lies on no side of a joint, so there is no copy to
    // update.
    if (CMeshJointElement* joint = l->joint_side > 0 ? GetJointRecord(l->joint_index) : nullptr) {
        joint->SetLinerOnSide(l->joint_side, number);
    }
    LinersEdited();
    return true;
}

int QXMesh::GetLinerSlipJointNumber(int liner) const {
    const CMeshLinerElement* l = GetLinerElement(liner);
    return l == nullptr ? -1 : l->slip_joint_number;
}

bool QXMesh::IsAddedLiner(int liner) const {
    const CMeshLinerElement* l = GetLinerElement(liner);
    return l != nullptr && l->added != 0;
}

void QXMesh::ResetLinerLayerNumbers() {
    for (CMeshLinerElement& liner : liners_) {
        liner.layer_numbers = {-1, -1, -1, -1};
        liner.slip_joint_number = 0;
    }
    LinersEdited();
}

bool QXMesh::IsCompositeLinerPropertyUsed(int n) const {
    return std::any_of(liners_.begin(), liners_.end(), [n](const CMeshLinerElement& l) {
        // The original code is compared, since the property of a base liner has been replaced.
        // Here n counts from the first composite code: n = 3 matches kCompositeLinerOffset + 3.
        // Liners not expanded do not count.
        return l.composite_layer == 1 && !l.added && !l.joint_attached &&
               l.composite_property == n + kCompositeLinerOffset;
    });
}

// The slip-joint queries.

const std::vector<int>& QXMesh::SlipLinersAt(SlipQuery kind, int stage) const {
    // The lists are valid for one value of liner_edits_. A change to a liner's presence, layer or
    // slip number that leaves this counter as it was would let outdated lists be returned.
    if (slip_lists_.edits != liner_edits_) {
        slip_lists_.edits = liner_edits_;
        slip_lists_.stages = {-1, -1, -1};
    }
    const std::size_t k = std::size_t(kind);
    std::vector<int>& list = slip_lists_.lists[k];
    // One stage is remembered per kind. The returned reference is to the cached list itself, so
    // asking the same kind for another stage overwrites it.
    if (slip_lists_.stages[k] == stage) return list;
    list.clear();
    slip_lists_.stages[k] = stage;
    if (composite_definitions_.empty() || !ValidStage(stage)) return list;
    MeshGuardAllocation([&] {
        for (int i = 0; i < int(liners_.size()); ++i) {
            const CMeshLinerElement& liner = liners_[std::size_t(i)];
            // Layers 2 to 4 are left out because they share the nodes of their base, and the joint
            // would otherwise be reported once per layer.
            if (liner.composite_layer != 1 || liner.slip_joint_number == 0) continue;
            const bool now = liner.IsPresentAt(stage);
            // At stage 0 nothing came before, so a liner present there counts as installed and
            // none counts as removed. Presence 0 1 1 0 gives installed at 1, present at 1 and 2,
            // removed at 3.
            const bool before = stage > 0 && liner.IsPresentAt(stage - 1);
            const bool wanted = kind == SlipQuery::kPresent     ? now
                                : kind == SlipQuery::kInstalled ? now && !before
                                                                : !now && before;
            if (wanted) list.push_back(i);
        }
        return 0;
    });
    return list;
}

void QXMesh::FillSlipNodes(int liner, int stage, std::array<int, 6>& nodes, int& property) const {
    const CMeshLinerElement& l = liners_[std::size_t(liner)];
    if (l.added) {
        // Filled with -1 first, so entries the call below does not set read as no node.
        nodes.fill(-1);
        GetLinerJointNodes(liner, stage, nodes);
        property = l.property;
        return;
    }
    // The corners run around the joint: along the original nodes, then back along the liner's own.
    // Originals 10 and 11 with duplicates 50 and 51 give 10, 11, 51, 50. An end kept shared
    // appears twice, as in 10, 11, 11, 50.
    nodes = {l.first_base,
             l.last_base,
             l.last_node,
             l.first_node,
             IsQuadratic() ? l.first_midside : -1,
             IsQuadratic() ? l.second_midside : -1};
    property = l.composite_definition >= 0 && l.composite_definition < int(composite_definitions_.size())
                   ? composite_definitions_[std::size_t(l.composite_definition)].slip_joint
                   : -1;
}

int QXMesh::CountInterfaceLinersAtStage(int stage) const {
    return int(SlipLinersAt(SlipQuery::kPresent, stage).size());
}

bool QXMesh::GetInterfaceLinerAtStage(int n, int stage, int& install, int& remove, std::array<int, 6>& nodes,
                                      int& property, int& liner, bool& added) const {
    const std::vector<int>& list = SlipLinersAt(SlipQuery::kPresent, stage);
    // n is a position in the list for this stage, not a liner index; the liner's index is handed
    // out separately.
    if (n < 0 || n >= int(list.size())) return false;
    liner = list[std::size_t(n)];
    const CMeshLinerElement& l = liners_[std::size_t(liner)];
    // Finds the unbroken run of presence around the stage. For presence 0 1 1 0 and stage 2,
    // install is 1 and remove is 3, the first stage without the liner. A liner that stays to the
    // end gets remove equal to kStageCount.
    install = stage;
    while (install > 0 && l.IsPresentAt(install - 1)) --install;
    remove = stage;
    while (remove < kStageCount && l.IsPresentAt(remove)) ++remove;
    added = l.added != 0;
    FillSlipNodes(liner, stage, nodes, property);
    return true;
}

int QXMesh::CountLinersInstalledAtStage(int stage) const {
    return int(SlipLinersAt(SlipQuery::kInstalled, stage).size());
}

bool QXMesh::GetLinerInstalledAtStage(int n, int stage, std::array<int, 6>& nodes, int& property, int& liner) const {
    const std::vector<int>& list = SlipLinersAt(SlipQuery::kInstalled, stage);
    if (n < 0 || n >= int(list.size())) return false;
    liner = list[std::size_t(n)];
    FillSlipNodes(liner, stage, nodes, property);
    return true;
}

int QXMesh::CountLinersRemovedAtStage(int stage) const { return int(SlipLinersAt(SlipQuery::kRemoved, stage).size()); }

bool QXMesh::GetLinerRemovedAtStage(int n, int stage, int& slip_joint_number) const {
    const std::vector<int>& list = SlipLinersAt(SlipQuery::kRemoved, stage);
    if (n < 0 || n >= int(list.size())) return false;
    // Only the number is handed out, since a removed joint needs no nodes or property from here.
    slip_joint_number = liners_[std::size_t(list[std::size_t(n)])].slip_joint_number;
    return true;
}
