// The stage blocks of restraints, loads, springs, joints, liners, bolts,
// pore pressures, infinite elements, deletions and material changes, and
// the end of every stage.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <unordered_set>

#include "framework/cad/controls/dialog_utils.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/core/formatting.h"
#include "model/file/model_file_document.h"
#include "model/file/model_file_writer.h"
#include "mesh/generator/mesh_options.h"
#include "model/meshes/stage_mesh.h"
#include "model/objects/groundwater/water_pressure_grid.h"
#include "model/objects/loads/bolt.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/project_settings.h"
#include "plat/text.h"

namespace {

// The smallest normal single-precision value. Lengths at or below it count as zero, so NormalLoad
// and CutTieback skip their divisions for coinciding points.
constexpr double kTiny = 1.1754944e-38;

// A position: plain digits at real-world coordinates.
std::string Position(double v) { return FormatRoundTrip(v, kPositionDigits); }

// Joins the numbers with commas and no spaces: 4, 7, 9 becomes "[4,7,9]", and a count of zero
// gives "[]". The caller guarantees that the array holds at least count entries.
std::string NodeList(const int* nodes, int count) {
    std::string text = "[";
    for (int i = 0; i < count; ++i) {
        if (i > 0) text += ',';
        text += std::to_string(nodes[i]);
    }
    return text + "]";
}

// The entry and exit points of a bolt's crossing i; false past its points.
bool BoltCrossing(const CSupport_Bolts& b, int i, double& x1, double& y1, double& x2, double& y2) {
    // Points are stored in pairs, so crossing 1 uses points 2 and 3. Testing the second index
    // covers both. On false the four outputs stay unset, which is why callers loop below
    // BoltCrossingCount and ignore the result.
    const std::size_t at = std::size_t(2 * i);
    if (at + 1 >= b.crossing_points.size()) return false;
    x1 = b.crossing_points[at].x;
    y1 = b.crossing_points[at].y;
    x2 = b.crossing_points[at + 1].x;
    y2 = b.crossing_points[at + 1].y;
    return true;
}

int BoltCrossingCount(const CSupport_Bolts& b) {
    // Takes the smallest of the stored count, the element list and the complete point pairs, so
    // later indexing stays in range. A stored count of 5 with 4 elements and 7 points gives 3; a
    // negative count gives 0.
    return std::clamp(b.crossing_count, 0, int(std::min(b.crossed_elements.size(), b.crossing_points.size() / 2)));
}

}  // namespace

// Restraints, tractions, forces and springs.

bool CModelFileWriter::WriteRestraints(int stage) {
    Out("\nrestraints:\n");
    CSolverNumberFormat& f = format_;
    CStagedRestraint staging;
    for (int n = kFirstMeshNode; n < mesh_->GetNodeCount(); ++n) {
        const CMeshNode* node = mesh_->GetNode(n);
        // Stage 0 states every restraint. Later stages repeat only the nodes with a prescribed
        // displacement, and this test comes before the staging lookup, so staged factors and free
        // flags have no effect on the other nodes there.
        if (stage > 0 && !node->HasPrescribedDisplacement()) continue;
        double dx = 0.0, dy = 0.0;
        const int t = mesh_->GetNodeRestraint(n, dx, dy);
        bool fx = false, fy = false;
        if (mesh_->GetNodeRestraintStaging(n, staging)) {
            // Restraint code 1 holds x, 2 holds y and 3 holds both, as the rows below show. The
            // second factor and free flag count only for code 3 with use_both set; otherwise the
            // first pair governs both directions.
            const bool both = staging.use_both && t == 3;
            dx *= *staging.factor1.GetAt(stage);
            dy *= both ? *staging.factor2.GetAt(stage) : *staging.factor1.GetAt(stage);
            fx = *staging.free1.GetAt(stage) != 0;
            fy = both ? *staging.free2.GetAt(stage) != 0 : fx;
        }
        // e is the code that remains once the staged free flags are taken off. With t = 3 and only
        // x freed, e becomes 2 and the row reads "tx: free" followed by the y displacement; with
        // only y freed it becomes 1, and with both freed 0.
        int e = t;
        if (t == 1 && fx) e = 0;
        if (t == 2 && fy) e = 0;
        if (t == 3) e = fx && fy ? 0 : fx ? 2 : fy ? 1 : 3;
        std::string text;
        // Codes 0 and 4 pass this check but match none of the cases below, so their text stays
        // empty and no row is written. Anything higher stops the block with an error naming the
        // node.
        if (t > 4) return Fail("the restraints", plat::format_c("node %d carries the restraint code %d", n, t));
        if (e == t) {
            if (t == 1) text = f("tx: %g", dx);
            if (t == 2) text = f("ty: %g", dy);
            if (t == 3) text = f("tx: %g ty: %g", dx, dy);
        } else {
            const std::string x = (t == 1 || t == 3) && (e == 0 || e == 2) ? "tx: free" : f("tx: %g", dx);
            const std::string y = (t == 2 || t == 3) && (e == 0 || e == 1) ? "ty: free" : f("ty: %g", dy);
            text = x + " " + y;
        }
        if (!text.empty()) Out(plat::format_c("n: %d ", n) + text + "\n");
    }
    std::vector<CLinerHinge> hinges;
    mesh_->CopyLinerHinges(hinges);
    for (const CLinerHinge& h : hinges) {
        int end = -1;
        // A hinge is written from its install stage onwards, and only if a liner end node is found
        // for it. That end node, not the hinge's own node, goes into the row.
        if (h.install_stage > stage || !mesh_->FindLinerEndNode(h.node, end)) continue;
        // A removed hinge switches to "tm: free" at its remove stage and keeps that row in the
        // later stages. With removal at stage 4, stage 3 still writes "tm: 0".
        Out(plat::format_c(h.is_removed && stage >= h.remove_stage ? "n: %d  tm: free\n" : "n: %d  tm: 0\n", end));
    }
    return true;
}

// Element sides by element and side, then liners by liner; ties keep the
// mesh's order.
void CModelFileWriter::SortEdgeLoads(std::vector<CElementSideLoad>& loads) {
    std::stable_sort(loads.begin(), loads.end(), [](const CElementSideLoad& a, const CElementSideLoad& b) {
        // The kind is compared first so that the rules below only ever compare two loads of the
        // same kind. Without that, element sides and liners would be ordered by unrelated numbers
        // and the sort would lose its strict ordering.
        if ((a.liner != 0) != (b.liner != 0)) return a.liner == 0;
        if (a.liner != 0) return a.liner_index < b.liner_index;
        if (a.element_number != b.element_number) return a.element_number < b.element_number;
        return a.side < b.side;
    });
}

bool CModelFileWriter::WriteTractions(int stage) {
    // The loads are collected and sorted on the first call and kept for all later stages, since
    // each load carries its own stage list. Loads changed in the mesh after that call are not
    // picked up.
    if (!edge_loads_collected_) {
        mesh_->CollectElementSideLoads(edge_loads_);
        SortEdgeLoads(edge_loads_);
        edge_loads_collected_ = true;
    }
    const bool quadratic = mesh_->IsQuadratic();
    bool first = true;
    CSolverNumberFormat& f = format_;
    for (const CElementSideLoad& load : edge_loads_) {
        const auto at = std::find(load.stages.begin(), load.stages.end(), stage);
        if (at == load.stages.end()) continue;
        // The position of the stage in the load's list is also the slot in the four value arrays.
        // A load with stages 2 and 5 takes its values for stage 5 from slot 1. A load whose arrays
        // are too short for the slot is passed over.
        const std::size_t i = std::size_t(at - load.stages.begin());
        if (i >= load.qx1.size() || i >= load.qx2.size() || i >= load.qy1.size() || i >= load.qy2.size()) continue;
        std::string suffix;
        if (load.liner) {
            const CMeshLinerElement* liner = mesh_->GetLinerElement(load.liner_index);
            suffix = plat::format_c(" Liner: %d r_flag: %d", liner != nullptr ? liner->number : -1, load.reversed ? 1 : 0);
        }
        // The header waits for the first real row, so a stage without matching loads writes no
        // block at all.
        if (first) Out("\ntractions:\n");
        first = false;
        const double qx1 = load.qx1[i], qx2 = load.qx2[i], qy1 = load.qy1[i], qy2 = load.qy2[i];
        // A quadratic side has three load points. The middle one gets the mean of the ends and the
        // second end value moves to position 3: ends of 10 and 20 go out as 10, 15, 20.
        if (quadratic) {
            Out(f("e: %d side: %d qx1: %.12g qy1: %.12g qx2: %.10g qy2: %.10g qx3: %.12g qy3: %.12g flag_water: %d %s\n",
                  load.element_number + 1, load.side, qx1, qy1, (qx1 + qx2) / 2.0, (qy1 + qy2) / 2.0, qx2, qy2,
                  load.water ? 1 : 0, suffix.c_str()));
        } else {
            Out(f("e: %d side: %d qx1: %.12g qy1: %.12g qx2: %.12g qy2: %.12g flag_water: %d %s\n",
                  load.element_number + 1, load.side, qx1, qy1, qx2, qy2, load.water ? 1 : 0, suffix.c_str()));
        }
    }
    // The formatter remembers whether it has met a non-finite value, so one check after the loop
    // covers all the rows. The rows are already out by then; the reset keeps the finding from
    // being reported again by a later block.
    if (!format_.AllFinite()) {
        format_.Reset();
        return Fail("the tractions", "a distributed load is not a finite number");
    }
    return true;
}

// The pressure of a joint property at a stage; the largest double for none.
double CModelFileWriter::GetJointPressureAtStage(const std::vector<CJointProperties>& joints, int property, int stage,
                                                 int install, bool& liner_side_only) {
    // DBL_MAX stands for "no pressure" because zero is a valid pressure. This exit leaves
    // liner_side_only untouched, so callers set it to false beforehand.
    if (property < 0 || property >= int(joints.size()) || stage < 0 || stage >= kStageSlotCount) return DBL_MAX;
    const CJointProperties& j = joints[std::size_t(property)];
    liner_side_only = j.liner_side_only != 0;
    if (!j.additional_pressure_on) return DBL_MAX;
    const double p = j.additional_pressure;
    constexpr int kPressure = CJointStageFactors::kAdditionalPressure;
    // At stage 0 and at the install stage the joint needs a starting pressure, so the search runs
    // back to the latest stage with a defined factor. Installed at stage 3 with p = 100 and a
    // factor of 0.5 last defined at stage 1, it gets 50. With no factor defined, p applies
    // unscaled.
    if (stage == 0 || stage == install) {
        if (!j.staged_slip) return p;
        for (int s = stage; s >= 0; --s) {
            if (j.stage_factors[std::size_t(s)].defined) return p * j.stage_factors[std::size_t(s)].factors[kPressure];
        }
        return p;
    }
    // In the other stages a pressure is returned only where that very stage defines a factor. With
    // p = 100 and a factor of 0.5 at stage 4 alone, stage 4 gives 50 and stage 5 gives none, so no
    // row is written for it.
    if (j.staged_slip && j.stage_factors[std::size_t(stage)].defined)
        return p * j.stage_factors[std::size_t(stage)].factors[kPressure];
    return DBL_MAX;
}

void CModelFileWriter::FormatJointTractionRows(int count, int number, double qx, double qy, std::string& side1,
                                               std::string& side3) const {
    // The load is uniform along the side, so the same pair is repeated at each point: three times
    // for a six-node joint, twice for any other count.
    const auto row = [&](int side, double x, double y) {
        std::string text = plat::format_c("e: %d side: %d", number, side);
        for (int k = 0; k < (count == 6 ? 3 : 2); ++k)
            text += plat::format_c(" qx%d: ", k + 1) + FormatRoundTrip(x) + plat::format_c(" qy%d: ", k + 1) +
                    FormatRoundTrip(y);
        return text + "\n";
    };
    // The two sides carry equal and opposite loads, so the pressure acts between the joint's faces
    // and adds no net force to the model.
    side1 = row(1, qx, qy);
    side3 = row(3, -qx, -qy);
}

// The load p along the normal (dy, -dx) of the joint's first two nodes,
// per unit length unless they coincide.
void CModelFileWriter::NormalLoad(const std::array<int, 6>& nodes, double p, double& qx, double& qy) const {
    // For nodes at (0,0) and (3,4) with p = 10 the length is 5, giving qx = 10 * 4 / 5 = 8 and qy
    // = -10 * 3 / 5 = -6. Swapping the two nodes flips the sign, so the node order decides which
    // way the load points.
    const CMeshNode* a = mesh_->GetNode(nodes[0]);
    const CMeshNode* b = mesh_->GetNode(nodes[1]);
    const double dx = b->x() - a->x(), dy = b->y() - a->y();
    const double length = std::hypot(dx, dy);
    qx = p * dy;
    qy = -p * dx;
    if (length > kTiny) {
        qx /= length;
        qy /= length;
    }
}

bool CModelFileWriter::WriteJointTractions(int stage) {
    // The element numbers used below are set by WriteJointElements: first_joint_number_ at stage 0
    // and the slip joint numbers when a liner is installed. It has to run before this method.
    if (mesh_->GetJointElementCount() == 0 && mesh_->CountInterfaceLinersAtStage(stage) == 0) return true;
    Out("\njoint_tractions:\n");
    const std::vector<CJointProperties>& joints = settings_.model_data().joints;
    const int quadratic_type = settings_.model_data().element_type;
    const auto rows = [&](int count, int number, double qx, double qy, bool side1, bool side3) {
        std::string row1, row3;
        FormatJointTractionRows(count, number, qx, qy, row1, row3);
        if (side1) Out(row1);
        if (side3) Out(row3);
    };
    for (int j = 0; j < mesh_->GetJointElementCount(); ++j) {
        int install = 0, limit = 0, property = 0, number = 0, interface_flag = 0;
        std::array<int, 6> n{};
        const int count = mesh_->GetJointElement(j, stage, install, limit, property, n, &number, &interface_flag);
        // A joint acts from its install stage up to, but not including, its limit: install 1 and
        // limit 3 means stages 1 and 2. Joints with the interface flag are left out of this loop.
        if (count <= 0 || interface_flag || stage < install || stage >= limit) continue;
        bool side_only = false;
        const double p = GetJointPressureAtStage(joints, property, stage, install, side_only);
        if (p == DBL_MAX || side_only) continue;
        double qx = 0.0, qy = 0.0;
        NormalLoad(n, p, qx, qy);
        rows(count, first_joint_number_ + j, qx, qy, true, true);
    }
    for (int i = 0; i < mesh_->CountInterfaceLinersAtStage(stage); ++i) {
        int install = 0, remove = 0, property = 0, liner = -1;
        bool structural = false;
        std::array<int, 6> n{};
        if (!mesh_->GetInterfaceLinerAtStage(i, stage, install, remove, n, property, liner, structural)) continue;
        const int number = mesh_->GetLinerSlipJointNumber(liner);
        bool side_only = false;
        const double p = GetJointPressureAtStage(joints, property, stage, install, side_only);
        // A negative number means that the liner has no slip joint element that a row could refer
        // to.
        if (number < 0 || p == DBL_MAX) continue;
        double qx = 0.0, qy = 0.0;
        NormalLoad(n, p, qx, qy);
        // The interface liner query returns no node count, so it follows from the element type of
        // the settings: six for T6 and Q8, four otherwise. With side_only set, the side 1 row is
        // dropped and only side 3 is loaded.
        rows(quadratic_type == kSettingsElementT6 || quadratic_type == kSettingsElementQ8 ? 6 : 4, number, qx, qy,
             !side_only, true);
    }
    return true;
}

bool CModelFileWriter::WriteNodalForces(int stage) {
    if (mesh_ == nullptr) return false;
    std::vector<CStageNodalLoad> loads;
    mesh_->CollectStageNodalLoads(stage, loads);
    std::vector<CLinerMoment> moments;
    mesh_->CopyLinerMoments(moments);
    // The header depends on the two lists being non-empty, not on rows being written, so a stage
    // whose moments are all skipped below still gets an empty "forces" block.
    if (loads.empty() && moments.empty()) return true;
    Out("\nforces:\n");
    for (const CStageNodalLoad& load : loads) Out(format_("n: %d fx: %g fy: %g\n", load.node, load.fx, load.fy));
    for (const CLinerMoment& m : moments) {
        // A moment without staging is applied once, at stage 0. Repeating it would add it again,
        // because later stages carry increments.
        if (stage > 0 && !m.staged) continue;
        int end = -1;
        if (!mesh_->FindLinerEndNode(m.node, end)) continue;
        double value = m.moment;
        if (m.staged) {
            // Factors are totals per stage while the rows past stage 0 are increments. A moment of
            // 10 with factors 1.0 and 1.5 writes 10 at stage 0 and 5 at stage 1.
            value = stage == 0 ? m.moment * m.factors[0]
                               : m.moment * (m.factors[std::size_t(stage)] - m.factors[std::size_t(stage - 1)]);
        }
        // An unchanged factor gives a zero increment and needs no row. At stage 0 a zero moment is
        // still written.
        if (stage > 0 && value == 0.0) continue;
        Out(plat::format_c("n: %d  mz: ", end) + FormatNumber(value, -1, false) + "\n");
    }
    if (!format_.AllFinite()) {
        format_.Reset();
        return Fail("the nodal forces", "a nodal force is not a finite number");
    }
    return true;
}

bool CModelFileWriter::WriteSprings(int stage) {
    Out("\nsprings:\n");
    for (int i = 0; i < mesh_->GetSpringCount(); ++i) {
        // Stage 0 writes all springs, including those installed later; in a model with several
        // stages WriteDeletions takes those out again at stage 0. Each then returns here at its
        // install stage.
        if (stage > 0 && mesh_->GetSpringInstallStage(i) != stage) continue;
        // Numbers are handed out at stage 0 only, so a spring that returns later keeps the number
        // under which it was deleted. Stage 0 must therefore be written first.
        if (stage == 0) mesh_->SetSpringNumber(i, ++element_counter_);
        int node = 0;
        double kx = 0.0, ky = 0.0, fx = 0.0, fy = 0.0;
        mesh_->GetSpring(i, node, kx, ky, fx, fy);
        Out(format_("%d nodes: [%d] Kx: %g Ky: %g  Fx: %g Fy: %g\n", mesh_->GetSpringNumber(i), node, kx, ky, fx, fy));
    }
    return true;
}

// Joints and liners.

bool CModelFileWriter::WriteJointElements(int stage) {
    const int joints = mesh_->GetJointElementCount();
    const int installed_liners = mesh_->CountLinersInstalledAtStage(stage);
    if (joints == 0 && installed_liners == 0) return true;
    Out("\njoints:\n");
    const int type = settings_.model_data().element_type;
    const bool quadratic = type == kSettingsElementT6 || type == kSettingsElementQ8;
    const char* kind = quadratic ? "ljoint_element" : "cjoint_element";
    // Joint j is always number first_joint_number_ + j. Tractions, node changes and deletions
    // rebuild the number from this formula, so it must be fixed here before any of them run.
    if (stage == 0) first_joint_number_ = element_counter_ + 1;
    for (int j = 0; j < joints; ++j) {
        int install = 0, limit = 0, property = 0;
        std::array<int, 6> n{};
        if (stage > 0) {
            // Asked with stage -1, the mesh supplies the install and limit stages that decide
            // whether the joint appears now. The second call below then fetches the nodes valid at
            // this stage. At stage 0 all joints are written, and WriteDeletions removes those
            // installed later.
            if (mesh_->GetJointElement(j, -1, install, limit, property, n) <= 0 || install != stage || stage >= limit)
                continue;
        }
        const int count = mesh_->GetJointElement(j, stage == 0 ? -1 : stage, install, limit, property, n);
        if (count <= 0) continue;
        const int number = first_joint_number_ + j;
        if (stage == 0) ++element_counter_;
        Out(plat::format_c("%d type: %s nodes: ", number, kind) + NodeList(n.data(), count) +
            plat::format_c(" material: joint%d\n", property + 1));
        mesh_->SetJointElementNumber(j, number);
    }
    for (int i = 0; i < installed_liners; ++i) {
        std::array<int, 6> n{};
        int property = 0, liner = -1;
        if (!mesh_->GetLinerInstalledAtStage(i, stage, n, property, liner)) continue;
        // Unlike plain joints, a liner's slip joint takes its number from the shared counter at
        // the stage of its installation. It is stored with the liner because WriteJointTractions
        // cannot work it out from an index.
        const int number = ++element_counter_;
        Out(plat::format_c("%d type: %s nodes: ", number, kind) + NodeList(n.data(), quadratic ? 6 : 4) +
            plat::format_c(" material: cjoint%d\n", property + 1));
        mesh_->SetLinerSlipJointNumber(liner, number);
    }
    return true;
}

void CModelFileWriter::WriteLinerBodyForces(const std::vector<std::pair<int, double>>& weights) {
    if (weights.empty()) return;
    // The header has no line end of its own because each row begins with one; the final line break
    // closes the last row.
    Out("\nbody forces:");
    for (const auto& [number, weight] : weights) Out(format_("\ne: %d by: %.12g", number, weight));
    Out("\n");
}

bool CModelFileWriter::WriteBeamElements(int stage) {
    const std::vector<CLinerProperties>& liners = settings_.model_data().liners;
    const bool quadratic = mesh_->IsQuadratic();
    bool first = true;
    std::vector<std::pair<int, double>> weights;
    for (int i = 0; i < mesh_->GetLinerElementCount(); ++i) {
        const CMeshLinerElement* l = mesh_->GetLinerElement(i);
        if (l == nullptr || !l->IsPresentAt(stage) || l->joint_side != 0) continue;
        // A liner is written at the stage where it appears, not while it stays in place. One that
        // is present at stage 2, gone at 3 and back at 4 is written again at 4 under a new number,
        // which replaces the stored one.
        if (stage > 0 && l->IsPresentAt(stage - 1)) continue;
        if (IsSnapshotWrite() && l->added && l->joint_index >= 0) continue;
        // Liner properties count from 1 and zero means none, hence the index minus one below.
        if (l->property < 1 || l->property > int(liners.size())) continue;
        const CLinerProperties& p = liners[std::size_t(l->property - 1)];
        if (first) Out("\nbeams:\n");
        first = false;
        const int number = ++element_counter_;
        mesh_->SetLinerElementNumber(i, number);
        const std::string material = plat::format_c(l->composite_layer > 0 ? "cbeam%d" : "beam%d", l->property);
        // Geosynthetic and Timoshenko liners use l_beam2c2 in a linear mesh. In a quadratic mesh
        // they need a middle node and become l_beam2c3. Liners of other kinds get a middle node
        // only when attached to a joint, and are l_beam2c1 otherwise.
        const bool two_noded = p.liner_type == CLinerProperties::kGeosynthetic || p.formulation == CLinerProperties::kTimoshenko;
        if (two_noded && !quadratic) {
            Out(plat::format_c("%d type: l_beam2c2 nodes: [%d,%d] orientation:[0,0] material: %s\n", number,
                               l->first_node, l->last_node, material.c_str()));
        } else {
            int middle = -1;
            if (quadratic && (two_noded || l->joint_attached)) {
                // A composite layer takes the midside node of its base liner where there is one.
                // In the other cases the node is looked up by position, halfway between the two
                // ends. If none lies there, middle stays negative and the two-node l_beam2c1 is
                // written.
                const CMeshLinerElement* base = l->composite_layer > 0 ? mesh_->GetLinerElement(l->base_liner) : nullptr;
                if (base != nullptr && base->first_midside >= 0) {
                    middle = base->first_midside;
                } else {
                    const CMeshNode* a = mesh_->GetNode(l->first_node);
                    const CMeshNode* b = mesh_->GetNode(l->last_node);
                    middle = mesh_->FindNodeAt((a->x() + b->x()) / 2.0, (a->y() + b->y()) / 2.0, kFirstMeshNode, -1.0);
                }
            }
            if (middle >= 0) {
                Out(plat::format_c("%d type: l_beam2c3 nodes: [%d,%d,%d] orientation:[0,0] material: %s\n", number,
                                   l->first_node, middle, l->last_node, material.c_str()));
            } else {
                Out(plat::format_c("%d type: l_beam2c1 nodes: [%d,%d] orientation:[0,0] material: %s\n", number,
                                   l->first_node, l->last_node, material.c_str()));
            }
        }
        // Weight acts downwards, so it goes out with a negative sign. When the liner is removed,
        // WriteDeletions writes the same value with a positive sign to cancel it; the two
        // conditions must stay alike.
        if (p.liner_type != CLinerProperties::kGeosynthetic && p.include_unit_weight)
            weights.emplace_back(number, -p.unit_weight);
    }
    WriteLinerBodyForces(weights);
    return true;
}

bool CModelFileWriter::WriteJointNodeChanges(int stage) {
    if (mesh_->GetJointElementCount() == 0) return true;
    Out("\nchange:\n");
    std::vector<std::pair<int, int>> pairs;
    // Each node in force once, in the order found.
    std::unordered_set<int> noted;
    // Records which node took the place of which. The set admits a new node once, so a node shared
    // by several elements gives one "slave" row, with the predecessor found first.
    const auto note_pairs = [&](const int* now, const int* before, int count) {
        for (int k = 0; k < count; ++k) {
            if (now[k] != before[k] && noted.insert(now[k]).second) pairs.emplace_back(now[k], before[k]);
        }
    };
    const auto element_row = [&](int number, const int* nodes, int count) {
        std::string list;
        // The mesh lists corners first and midside nodes after them, while the row needs them
        // alternating around the element. A triangle stored as 1,2,3,4,5,6 is written as
        // 1,4,2,5,3,6.
        if (count == 6 || count == 8) {
            const int corners = count / 2;
            int ordered[8];
            for (int k = 0; k < corners; ++k) {
                ordered[2 * k] = nodes[k];
                ordered[2 * k + 1] = nodes[corners + k];
            }
            list = NodeList(ordered, count);
        } else {
            list = NodeList(nodes, count);
        }
        Out(plat::format_c("element: %d nodes: ", number) + list + "\n");
    };
    std::array<int, 8> now{}, before{};
    for (int e = 0; e < element_count_; ++e) {
        int material = 0, old_material = 0;
        const int count = mesh_->GetElementNodes(e, stage, material, now.data(), false);
        // Material 0 marks an element that is absent at this stage, so its nodes don't matter.
        if (count <= 0 || material == 0) continue;
        // Stage 0 is compared with the mesh at stage -1, later stages with the stage before. An
        // element gets a row only if its node list differs between the two.
        const int old_count = stage == 0 ? mesh_->GetElementNodes(e, -1, old_material, before.data(), true)
                                         : mesh_->GetElementNodes(e, stage - 1, old_material, before.data(), false);
        if (stage > 0 && old_material == 0) continue;
        if (old_count != count || std::equal(now.begin(), now.begin() + count, before.begin())) continue;
        element_row(e + 1, now.data(), count);
        if (stage > 0) note_pairs(now.data(), before.data(), count);
    }
    for (int j = 0; j < mesh_->GetJointElementCount(); ++j) {
        int install = 0, limit = 0, property = 0;
        std::array<int, 6> n{}, m{};
        const int count = mesh_->GetJointElement(j, stage, install, limit, property, n);
        if (count <= 0) continue;
        // Past stage 0, only joints installed earlier and still in place are compared. One
        // installed at this very stage was already written with its current nodes by
        // WriteJointElements.
        if (stage == 0 ? install != 0 || limit <= 0 : install >= stage || limit <= stage) continue;
        mesh_->GetJointElement(j, stage == 0 ? -1 : stage - 1, install, limit, property, m);
        if (std::equal(n.begin(), n.begin() + count, m.begin())) continue;
        element_row(first_joint_number_ + j, n.data(), count);
        if (stage > 0) note_pairs(n.data(), m.data(), count);
    }
    // Stage 0 has no earlier state to tie new nodes to, so its block ends with the element rows.
    if (stage == 0 || pairs.empty()) return true;
    Out("\nslave:\n");
    // Each new node is tied to the one it replaced: an element that had node 12 and now has 57
    // gives "node: 57 to 12".
    for (const auto& [node, replaced] : pairs) Out(plat::format_c("node: %d to %d\n", node, replaced));
    Out("\nrestraints:\n");
    // The new nodes need their restraints stated here, because WriteRestraints passes over nodes
    // without a prescribed displacement after stage 0.
    for (const auto& pair : pairs) {
        double dx = 0.0, dy = 0.0;
        const int t = mesh_->GetNodeRestraint(pair.first, dx, dy);
        if (t == 1) Out(format_("n: %d tx: %g\n", pair.first, dx));
        if (t == 2) Out(format_("n: %d ty: %g\n", pair.first, dy));
        if (t == 3) Out(format_("n: %d tx: %g ty: %g\n", pair.first, dx, dy));
    }
    return true;
}

// Bolts.

void CModelFileWriter::CutTieback(const CSupport_Bolts& bolt, CSupport_Bolts& free_part,
                                  CSupport_Bolts& bonded_part) {
    // Both parts then stay without crossings, and WriteAnchoredBolt writes no row for such a part.
    if (bolt.get_vertex_count() < 2) return;
    DPoint start, end;
    // Shortened a little so that its ends never lie on an element's side.
    CSupport_Bolts::ScaleAboutMidpoint(bolt.get_vertex_point(0), bolt.get_vertex_point(1), kBoltCrossingScale, start,
                                       end);
    const CBoltProperties* p = bolt.GetProperties(&settings_);
    const double length = std::hypot(end.x - start.x, end.y - start.y);
    double bonded = 0.0;
    // The bond is turned into a share of the bolt's length: 40 percent gives 0.4, and a bond
    // length of 2 on a length of 10 gives 0.2. Without properties, or for a length of practically
    // zero, the share stays 0.
    if (p != nullptr && p->bond_length_by_percentage) {
        bonded = p->bond_length_percentage * 0.01;
    } else if (p != nullptr && length > kTiny) {
        bonded = p->bond_length / length;
    }
    // f is the free share, measured from the first vertex, so the bond lies at the second one.
    // From (0,0) to (10,0) with 40 percent bonded, the split is at (6,0). The limits keep both
    // parts longer than zero: a bond of 12 on a length of 10 gives -0.2, raised to 0.0001.
    const double f = ClampBetween(1.0 - bonded, 0.0001, 0.9999);
    const DPoint split{start.x + f * (end.x - start.x), start.y + f * (end.y - start.y)};
    const auto cross = [this](const DPoint& a, const DPoint& b, CSupport_Bolts& part) {
        std::vector<int> elements;
        std::vector<DPoint> points;
        part.crossing_count = mesh_->FindElementsAlongSegment(a.x, a.y, b.x, b.y, elements, points);
        part.crossed_elements.assign(elements.begin(), elements.end());
        part.crossing_points = std::move(points);
    };
    cross(start, split, free_part);
    cross(split, end, bonded_part);
}

void CModelFileWriter::WriteAnchoredBolt(CSupport_Bolts& b, const std::string& material) {
    // The number is taken even if the bolt crosses no element and no row follows. The caller must
    // have given solver_elements at least one entry.
    const int number = ++element_counter_;
    b.solver_elements[0] = number;
    const int count = BoltCrossingCount(b);
    if (count == 0) return;
    double x1, y1, x2, y2, x3, y3, x4, y4;
    // An anchored bolt acts only at its two ends, so the entry point of the first crossing and the
    // exit point of the last are used and those between are ignored. With a single crossing both
    // come from the same element.
    BoltCrossing(b, 0, x1, y1, x2, y2);
    BoltCrossing(b, count - 1, x3, y3, x4, y4);
    Out(plat::format_c("%d type: bolt_element element: %d at: x: ", number, b.crossed_elements[0] + 1) + Position(x1) +
        " y: " + Position(y1) + " and:\n" +
        plat::format_c("element: %d at: x: ", b.crossed_elements[std::size_t(count - 1)] + 1) + Position(x4) + " y: " +
        Position(y4) + " material: " + material + "\n");
}

void CModelFileWriter::WriteQueensBolt(CSupport_Bolts& b, const std::string& group_text,
                                       const std::string& material) {
    const int number = ++element_counter_;
    b.solver_elements[0] = number;
    // The header announces how many crossing rows follow. Both use BoltCrossingCount, so they
    // agree, and a bolt without crossings writes neither.
    if (BoltCrossingCount(b) > 0)
        Out(plat::format_c("%d type: queens_bolt material: %s %s numofqbolts: %d\n", number, material.c_str(),
                           group_text.c_str(), BoltCrossingCount(b)));
    WriteBoltCrossingRows(b);
}

// The number comes from the caller, which also stores it with the bolt, because the part passed in
// is a temporary piece of a tieback.
void CModelFileWriter::WriteShearBolt(const CSupport_Bolts& b, const std::string& group_text,
                                      const std::string& material, int number) {
    Out(plat::format_c("%d type: shear_bolt material: %s %s numofsbolts: %d\n", number, material.c_str(),
                       group_text.c_str(), BoltCrossingCount(b)));
    WriteBoltCrossingRows(b);
}

void CModelFileWriter::WriteBoltCrossingRows(const CSupport_Bolts& b) {
    for (int i = 0; i < BoltCrossingCount(b); ++i) {
        double x1, y1, x2, y2;
        BoltCrossing(b, i, x1, y1, x2, y2);
        // Rows count from 0 within the bolt, while element numbers in the file start at 1.
        Out(plat::format_c("%d element: %d at: x: ", i, b.crossed_elements[std::size_t(i)] + 1) + Position(x1) +
            " y: " + Position(y1) + " and: x: " + Position(x2) + " y: " + Position(y2) + "\n");
    }
}

bool CModelFileWriter::WriteBolts(int stage) {
    const std::vector<CSupport_Bolts*> bolts = ModelBolts();
    bool kinds[5] = {};
    for (CSupport_Bolts* bolt : bolts) {
        // Every bolt, including those installed later, starts with the single entry -1. That makes
        // entry 0 valid for the writers below, and WriteDeletions skips -1 as a number never
        // assigned. Stage 0 must come before any other stage for this to hold.
        if (stage == 0) bolt->solver_elements.assign(1, -1);
        const int kind = bolt->GetBoltType(&settings_);
        // The kinds used at this stage are noted first, so that a keyword is written only if at
        // least one bolt follows it. A kind outside 0 to 4 is never written.
        if (bolt->GetInstallStage() == stage && kind >= 0 && kind < 5) kinds[kind] = true;
    }
    const auto take_number = [&](CSupport_Bolts& b) { b.SetInterpretId(bolt_counter_++); };
    // Indexed by the bolt kind's value, so the texts must stay in step with those constants. The
    // order in the file is set separately by the next array.
    static const char* const kKeywords[] = {"\nanchored bolts:\n", "\nbonded bolts:\n", "\nqueens bolts:\n",
                                            "\nshear bolts:\n", "\ntieback bolts:\n"};
    const int order[] = {kBoltEndAnchored, kBoltFullyBonded, kBoltPlainStrandCable, kBoltSwellex, kBoltTieback};
    for (const int kind : order) {
        if (!kinds[kind]) continue;
        Out(kKeywords[kind]);
        // Groups count from 1 again under each keyword and in each stage, whereas the interpret id
        // runs on across all kinds and stages.
        int group = 0;
        for (CSupport_Bolts* bolt : bolts) {
            if (bolt->GetInstallStage() != stage || bolt->GetBoltType(&settings_) != kind) continue;
            CSupport_Bolts& b = *bolt;
            ++group;
            take_number(b);
            const std::string material = plat::format_c("bolt%d", b.GetPropertyIndex() + 1);
            if (kind == kBoltEndAnchored) {
                WriteAnchoredBolt(b, material);
            } else if (kind == kBoltFullyBonded) {
                const int count = BoltCrossingCount(b);
                // A fully bonded bolt becomes one solver element per crossing, and WriteDeletions
                // needs all their numbers to remove the bolt. Without crossings one -1 remains.
                b.solver_elements.assign(std::size_t(std::max(count, 1)), -1);
                for (int i = 0; i < count; ++i) {
                    const int number = ++element_counter_;
                    b.solver_elements[std::size_t(i)] = number;
                    double x1, y1, x2, y2;
                    BoltCrossing(b, i, x1, y1, x2, y2);
                    const int element = b.crossed_elements[std::size_t(i)] + 1;
                    // The first crossing's row opens the bolt with its type, material and group.
                    // The following rows carry only their own number, element and points.
                    if (i == 0) {
                        Out(plat::format_c("%d type: bolt_element element: %d at: x: ", number, element) + Position(x1) +
                            " y: " + Position(y1) + " and:\n   x: " + Position(x2) + " y: " + Position(y2) +
                            " material: " + material + plat::format_c(" group: %d\n", group));
                    } else {
                        Out(plat::format_c("%d element: %d at: x: ", number, element) + Position(x1) + " y: " +
                            Position(y1) + " and: x: " + Position(x2) + " y: " + Position(y2) + "\n");
                    }
                }
            } else if (kind == kBoltPlainStrandCable) {
                WriteQueensBolt(b, plat::format_c("group: %d", group), material);
            } else if (kind == kBoltSwellex) {
                const int number = ++element_counter_;
                b.solver_elements[0] = number;
                Out(plat::format_c("%d type: shear_bolt material: %s group: %d numofsbolts:%d\n", number,
                                   material.c_str(), group, BoltCrossingCount(b)));
                WriteBoltCrossingRows(b);
            } else {
                // The tieback: its free length anchored, its bond sheared;
                // both parts carry the bolt's one number.
                Out(plat::format_c("group: %d\n", group));
                const std::string tieback = plat::format_c("tieback%d", b.GetPropertyIndex() + 1);
                CSupport_Bolts free_part, bonded_part;
                CutTieback(b, free_part, bonded_part);
                // WriteAnchoredBolt stores its number in entry 0, so the temporary part needs that
                // entry before the call.
                free_part.solver_elements.assign(1, -1);
                WriteAnchoredBolt(free_part, tieback);
                // Stores both parts' numbers, the free one first. If the counter stood at 40, the
                // free part is 41 and the bond 42, and removing the bolt later deletes both.
                b.solver_elements.assign({free_part.solver_elements[0], ++element_counter_});
                WriteShearBolt(bonded_part, std::string(), tieback, b.solver_elements[1]);
            }
        }
    }
    return true;
}

// Pore pressures, infinite elements and the end of a stage.

bool CModelFileWriter::WritePorePressure(int stage) {
    const std::vector<double>& u = mesh_->GetNodalPorePressures(stage);
    // False here means that no block was written: the pressures don't match the node count, there
    // are no real nodes, or all values are zero.
    if (int(u.size()) != mesh_->GetNodeCount() || u.size() <= std::size_t(kFirstMeshNode)) return false;
    if (std::all_of(u.begin() + kFirstMeshNode, u.end(), [](double v) { return v == 0.0; })) return false;
    Out("\npore pressure:\n");
    std::string row;
    for (int n = kFirstMeshNode; n < int(u.size()); ++n) {
        // Sixteen characters hold any 32-bit integer with its sign, so to_chars cannot run out of
        // room. One row buffer is reused for all nodes, which spares an allocation per line.
        char number[16];
        row.assign("n: ");
        row.append(number, std::to_chars(number, number + sizeof number, n).ptr);
        row += " u: ";
        format_.AppendGeneral(row, u[std::size_t(n)]);
        OutLine(row);
    }
    return true;
}

bool CModelFileWriter::WriteInfinites() {
    if (mesh_ == nullptr) return false;
    if (IsSnapshotWrite()) return true;
    Out("\nnodes:\n");
    for (int i = 0; i < mesh_->GetInfiniteNodeCount(); ++i) {
        double x = 0.0, y = 0.0;
        const int key = mesh_->GetInfiniteNode(i, x, y);
        // Six significant digits where they read back, more where not.
        Out(plat::format_c("%d x: ", key) + Position(x) + " y: " + Position(y) + "\n");
    }
    Out("\ninfinites:\n");
    for (int i = 0; i < mesh_->GetInfiniteElementCount(); ++i) {
        int n[6];
        const int count = mesh_->GetInfiniteElementNodes(i, n);
        // Infinite elements draw on the same counter as the other elements, so the point at which
        // this method is called decides their numbers.
        const int number = ++element_counter_;
        // Six nodes make the quadratic kind; any other count is written as a linear element with
        // four nodes.
        Out(plat::format_c(count == 6 ? "%d type: inq_element nodes: " : "%d type: inl_element nodes: ", number) +
            NodeList(n, count == 6 ? 6 : 4) + " material: rockinf\n");
    }
    return true;
}

bool CModelFileWriter::WriteStageEnd(int stage) {
    const CAnalysisSettings& a = settings_.analysis();
    // Stages count from 0 in the code and from 1 in the file and in the list of displacement
    // resets.
    const int n = stage + 1;
    if (stage == 0) Out(plat::format_c("\nload curve:\nscale: 1.0 steps: %d\n\n", a.GetLoadSteps()));
    Out("\n\nsolve\n\n");
    const std::vector<int>& resets = a.GetDisplacementResetStages();
    if (std::find(resets.begin(), resets.end(), n) != resets.end()) Out("\n\nreset displacements: yes\n\n");
    // Single digits are padded to two: the third stage writes "*.r03" and the twelfth "*.r12".
    const char* format = n < 10 ? "output to: \"*.%s0%d\"\n" : "output to: \"*.%s%d\"\n";
    Out(plat::format_c(format, "r", n));
    Out("dump: results\n\n");
    Out(plat::format_c(format, "u", n));
    Out("dump: strains\n\n");
    // The first stage creates the log and the later ones extend it; "output to" in every stage
    // would keep only the last one's log.
    Out(stage == 0 ? "output to: \"*.log\"\n" : "append to: \"*.log\"\n");
    Out("dump: log\n");
    // Depends on the document holding any bolt at all, not on one being installed at this stage.
    if (document_.GetEntityManager().has_entity_of_kind(kTypeBolt)) {
        Out("\n");
        Out(plat::format_c(format, "x", n));
        Out("dump: bolts\n");
    }
    return true;
}

// Deletions and material changes.

void CModelFileWriter::WriteDeleteRow(bool& first, int number) {
    // The flag belongs to the caller and is shared by all its groups of rows, so elements, bolts,
    // liners, joints and springs end up under a single header.
    if (first) Out("\ndelete:\n");
    first = false;
    Out(plat::format_c("element: %d\n", number));
}

bool CModelFileWriter::WriteDeletions(int stage) {
    bool first = true;
    const auto row = [&](int number) { WriteDeleteRow(first, number); };
    if (!IsSnapshotWrite()) {
        for (int e = 0; e < element_count_; ++e) {
            // Before stage 0 every element counts as present, so an element that is empty from the
            // start is deleted there. Later an element is deleted only at the stage where its
            // material turns to 0, not again while it stays 0.
            int now = 0, before = 1;
            mesh_->GetElementMaterial(stage, e, now);
            if (stage > 0) mesh_->GetElementMaterial(stage - 1, e, before);
            if (now == 0 && before != 0) row(e + 1);
        }
        for (const CSupport_Bolts* bolt : ModelBolts()) {
            if (bolt->GetRemoveStage() != stage) continue;
            for (const int number : bolt->solver_elements) {
                if (number != -1) row(number);
            }
        }
    }
    std::vector<std::pair<int, double>> weights;
    const std::vector<CLinerProperties>& liners = settings_.model_data().liners;
    if (stage > 0) {
        for (int i = 0; i < mesh_->GetLinerElementCount(); ++i) {
            const CMeshLinerElement* l = mesh_->GetLinerElement(i);
            // The counterpart of the test in WriteBeamElements: present one stage earlier and gone
            // now. A liner without a positive number has no element to delete.
            if (l == nullptr || l->joint_side != 0 || l->IsPresentAt(stage) || !l->IsPresentAt(stage - 1) || l->number <= 0)
                continue;
            row(l->number);
            if (l->property >= 1 && l->property <= int(liners.size())) {
                const CLinerProperties& p = liners[std::size_t(l->property - 1)];
                if (p.liner_type != CLinerProperties::kGeosynthetic && p.include_unit_weight)
                    weights.emplace_back(l->number, p.unit_weight);
            }
        }
    }
    for (int i = 0; i < mesh_->CountLinersRemovedAtStage(stage); ++i) {
        int number = -1;
        if (mesh_->GetLinerRemovedAtStage(i, stage, number) && number >= 0) row(number);
    }
    for (int j = 0; j < mesh_->GetJointElementCount(); ++j) {
        int install = 0, limit = 0, property = 0;
        std::array<int, 6> n{};
        if (mesh_->GetJointElement(j, -1, install, limit, property, n) <= 0) continue;
        // Stage 0 drops joints that are never active or come later. Afterwards a joint goes at its
        // limit, provided it was installed before. One with install 3 and limit 3 is deleted at
        // stage 0, never written again, and so must not be deleted a second time at stage 3.
        const bool removed = stage == 0 ? limit == 0 || install > 0 : limit == stage && install < stage;
        if (removed) row(first_joint_number_ + j);
    }
    if (settings_.analysis().GetStageCount() > 1) {
        for (int i = 0; i < mesh_->GetSpringCount(); ++i) {
            const int install = mesh_->GetSpringInstallStage(i);
            // Springs installed later are removed at stage 0, as WriteSprings wrote them all there
            // under numbers they keep.
            if ((stage == 0 && install > 0) || mesh_->GetSpringRemoveStage(i) == stage) row(mesh_->GetSpringNumber(i));
        }
    }
    // Collected above and written last, because a "body forces" block in between would cut the
    // rows after it off from the "delete" header.
    WriteLinerBodyForces(weights);
    return true;
}

bool CModelFileWriter::WriteMaterialSets(int stage) {
    if (stage == 0) return true;
    const bool search_area = settings_.analysis().HasValidSearchArea();
    bool first = true;
    for (int e = 0; e < element_count_; ++e) {
        int now = 0, before = 0;
        mesh_->GetElementMaterial(stage, e, now);
        mesh_->GetElementMaterial(stage - 1, e, before);
        // Only a change from one material to another is a "set" row. An element that disappears is
        // handled by WriteDeletions, and one without material in the previous stage is passed over
        // here.
        if (now == 0 || before == 0 || now == before) continue;
        if (first) Out("\nset:\n");
        first = false;
        // With a valid search area, marked elements refer to the elasticSSR_ variant of their
        // material. The material number is written as it is, while the element index is raised by
        // one.
        Out(plat::format_c(search_area && mesh_->IsElementMarked(e) ? "element: %d material: elasticSSR_rock%d\n"
                                                                     : "element: %d material: rock%d\n",
                           e + 1, now));
    }
    return true;
}

bool CModelFileWriter::WriteGroundwaterGrids() {
    std::vector<const CEnt_WaterPressureGrid*> grids;
    GKT_EntityManager& manager = document_.GetEntityManager();
    for (int i = 0; i < manager.get_entity_count(); ++i) {
        const CEntity* e = manager.get_entity(i);
        // The type code is checked before the cast because static_cast does no check of its own.
        if (e != nullptr && e->get_type_code() == CEnt_WaterPressureGrid::kTypeCode)
            grids.push_back(static_cast<const CEnt_WaterPressureGrid*>(e));
    }
    if (grids.empty()) return true;
    Out("\ngwgrids:\n");
    Out(plat::format_c("%d\n", int(grids.size())));
    // A model has one grid; only the first one's points are written.
    const CEnt_WaterPressureGrid& grid = *grids.front();
    Out(plat::format_c("%d\n", grid.GetPointCount()));
    for (int i = 0; i < grid.GetPointCount(); ++i) {
        double x = 0.0, y = 0.0, value = 0.0;
        grid.GetPoint(i, x, y, value);
        Out(plat::format_c("%d ", i) + Position(x) + " " + Position(y) + " " + Position(value) + "\n");
    }
    return true;
}
