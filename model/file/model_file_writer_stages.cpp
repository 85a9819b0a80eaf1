// The stage blocks of the solver input: the frame and order of the blocks,
// the supports and loads of every stage, deletions, material changes and
// the end of every stage.

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>

#include "framework/cad/drawing/entity_manager.h"
#include "framework/core/formatting.h"
#include "model/file/model_file_document.h"
#include "model/file/model_file_writer.h"
#include "model/file/stage_stresses.h"
#include "model/meshes/material_mesh.h"
#include "model/meshes/stage_mesh.h"
#include "model/objects/groundwater/water_pressure_grid.h"
#include "model/objects/loads/bolt.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/project_settings.h"
#include "plat/text.h"

namespace {

// Seismic weight sums no larger than this count as zero, so no reversing row is written for them.
constexpr double kTiny = 1.1754944e-38;

// A stress row: "e: <number>" and each named value as "%.12g" writes it.
std::string StressRow(CSolverNumberFormat& f, int element, std::initializer_list<std::pair<const char*, double>> values) {
    // Sixteen characters hold any 32-bit number with its sign. to_chars writes no terminating
    // zero, so the text is appended up to the end pointer it returns.
    char number[16];
    std::string text = "e: ";
    text.append(number, std::to_chars(number, number + sizeof number, element).ptr);
    for (const auto& [name, value] : values) {
        text += ' ';
        text += name;
        text += ": ";
        f.AppendGeneral(text, value, 12);
    }
    text += '\n';
    return text;
}

// The mean of the first count nodes, summed term by term.
DPoint MeanOfNodes(const QXMesh& mesh, const int* nodes, int count) {
    DPoint centroid{0.0, 0.0};
    for (int k = 0; k < count; ++k) {
        const CMeshNode* n = mesh.GetNode(nodes[k]);
        // Each coordinate is divided before it is added. Summing first and dividing once could
        // round differently and change the last digits of the stresses derived from it.
        centroid.x += n->x() / count;
        centroid.y += n->y() / count;
    }
    return centroid;
}

// A null material counts as weightless, so callers can pass the result of a failed material lookup
// directly.
bool IsWeighted(const CMaterialProperties* m) {
    return m != nullptr && (m->initial_loading == CMaterialProperties::kLoadingFieldStressAndBodyForce ||
                            m->initial_loading == CMaterialProperties::kLoadingBodyForce);
}

}  // namespace

// Clears both the counter and the number on every bolt, so that no number from an earlier write is
// taken over into the next one.
bool CModelFileWriter::ResetBoltNumbers() {
    bolt_counter_ = 0;
    for (CSupport_Bolts* bolt : ModelBolts()) bolt->SetInterpretId(-1);
    return true;
}

// The frame.

bool CModelFileWriter::WriteStageData() {
    // At least one stage is written even if the settings report none, and no more than
    // kStageCount.
    const int stages = std::clamp(settings_.analysis().GetStageCount(), 1, kStageCount);
    element_counter_ = IsSnapshotWrite() ? element_count_ : written_element_count_;
    first_joint_number_ = 0;
    edge_loads_collected_ = false;
    edge_loads_.clear();
    // Emptying the sums makes EnsureElementSums start them again at zero. Otherwise a second write
    // with the same element count would begin with the weights of the first.
    body_force_sum_.clear();
    seismic_weight_sum_.clear();
    const CLoadingSettings& loading = settings_.loading();
    // Effective ratios need a gravity field stress, their own switch and a groundwater method
    // other than finite elements. The answer is kept for the whole write, because both the lookup
    // of pore pressures and the stress formula depend on it.
    effective_ratios_ = loading.field_stress_type == CLoadingSettings::kGravityFieldStress &&
                        loading.gravity.effective_ratios &&
                        settings_.groundwater().method != CGroundwaterSettings::kFiniteElement;
    for (int stage = 0; stage < stages; ++stage) {
        // The first stage has no heading of its own; the stage with index 1 is headed "#stage 2
        // data".
        if (stage > 0) Out(plat::format_c("\n\n#stage %d data\n", stage + 1));
        // A failed stage ends the write at once, so the closing "quit" is not written.
        if (!WriteStageBlocks(stage)) return false;
    }
    if (settings_.analysis().IsStrengthReduction()) Out("\nsolve_SRF\n");
    Out("\nquit\n");
    return true;
}

// Writes the blocks of one stage in a fixed order and stops at the first one that fails. A
// snapshot write leaves out the blocks guarded by full, such as bolts, stresses and body forces.
// The first stage has an order of its own, since it has no earlier stage to change.
bool CModelFileWriter::WriteStageBlocks(int stage) {
    const bool full = !IsSnapshotWrite();
    // The block is written while the arguments are evaluated, so Step receives the finished result
    // together with the name. The && chains and early returns keep later blocks from being written
    // after a failure.
    const auto step = [this](const char* block, bool written) { return Step(block, written); };
    if (stage == 0) {
        if (full && mesh_->GetInfiniteNodeCount() > 0 && !step("the infinite elements", WriteInfinites())) return false;
        if (!step("the joints", WriteJointElements(stage))) return false;
        if (full && !step("the joint tractions", WriteJointTractions(stage))) return false;
        if (!step("the liners", WriteBeamElements(stage))) return false;
        if (full) WriteJointNodeChanges(stage);
        if (full && !step("the bolts", WriteBolts(stage))) return false;
        if (!step("the springs", WriteSprings(stage))) return false;
        if (!step("the deletions", WriteDeletions(stage))) return false;
        // The first stage needs a single pass of body forces, because WriteBodyForces writes
        // nothing for stage 0 in its second pass.
        if (full && !(step("the stresses", WriteStresses(stage)) && step("the body forces", WriteBodyForces(stage, true)) &&
                      step("the seismic body forces", WriteSeismicBodyForces(stage)) &&
                      step("the restraints", WriteRestraints(stage))))
            return false;
        if (!step("the nodal forces", WriteNodalForces(stage))) return false;
        if (full) WritePorePressure(stage);
        return step("the tractions", WriteTractions(stage)) && step("the joint changes", WriteJointChanges(stage)) &&
               step("the liner changes", WriteBeamChanges(stage)) &&
               step("the material changes", WriteMaterialChanges(stage)) && step("the stage end", WriteStageEnd(stage));
    }
    if (!(step("the joint changes", WriteJointChanges(stage)) && step("the liner changes", WriteBeamChanges(stage))))
        return false;
    // The first pass of body forces runs before the deletions and handles elements that are
    // removed or change material, while the removed ones are still there.
    if (full && !(step("the material changes", WriteMaterialChanges(stage)) &&
                  step("the material sets", WriteMaterialSets(stage)) &&
                  step("the body forces", WriteBodyForces(stage, true))))
        return false;
    if (!step("the deletions", WriteDeletions(stage))) return false;
    // New elements are written before their stresses and weights, which refer to them by number.
    // This second pass of body forces gives the weight to elements that had no material in the
    // stage before.
    if (full && !(step("the elements", WriteElements(stage)) && step("the stresses", WriteStresses(stage)) &&
                  step("the accumulated stresses", WriteAccumulatedStresses(stage)) &&
                  step("the body forces", WriteBodyForces(stage, false)) &&
                  step("the seismic body forces", WriteSeismicBodyForces(stage))))
        return false;
    if (!step("the joints", WriteJointElements(stage))) return false;
    if (full && !step("the joint tractions", WriteJointTractions(stage))) return false;
    if (!step("the liners", WriteBeamElements(stage))) return false;
    if (full) WriteJointNodeChanges(stage);
    if (full && !step("the restraints", WriteRestraints(stage))) return false;
    if (!step("the nodal forces", WriteNodalForces(stage))) return false;
    if (full && !step("the bolts", WriteBolts(stage))) return false;
    if (!(step("the springs", WriteSprings(stage)) && step("the tractions", WriteTractions(stage)))) return false;
    if (full) WritePorePressure(stage);
    return step("the stage end", WriteStageEnd(stage));
}

// Stresses and body forces.

void CModelFileWriter::EnsureElementSums() {
    // The sums are set to zero only when their size does not fit. In later stages they keep what
    // earlier stages applied, which the reversals rely on.
    if (body_force_sum_.size() != std::size_t(element_count_)) body_force_sum_.assign(std::size_t(element_count_), 0.0);
    if (seismic_weight_sum_.size() != std::size_t(element_count_))
        seismic_weight_sum_.assign(std::size_t(element_count_), 0.0);
}

bool CModelFileWriter::WriteStresses(int stage) {
    WriteStressRows(stage, false);
    return true;
}

// Accumulating adds to stresses of an earlier stage, so the first stage is refused. Without a load
// split there is nothing to add, and the call succeeds without output.
bool CModelFileWriter::WriteAccumulatedStresses(int stage) {
    if (stage == 0) return false;
    if (settings_.loading().IsLoadSplit()) WriteStressRows(stage, true);
    return true;
}

void CModelFileWriter::WriteStressRows(int stage, bool accumulate) {
    const int type = settings_.loading().field_stress_type;
    // One flag serves the element rows and the joint rows, so the heading appears once for both. A
    // field stress of any other type writes nothing.
    bool first = true;
    if (type == CLoadingSettings::kGravityFieldStress) {
        WriteGravityStresses(first, stage, accumulate);
    } else if (type == CLoadingSettings::kConstantFieldStress) {
        WriteConstantStresses(first, stage, accumulate);
    }
}

// Decides which elements and joints get a stress row in this stage and with what factor, and
// leaves the stress itself to the two callbacks. The constant and the gravity field stress
// therefore share the same rules of selection. Elements come first, then joints.
template <class ElementRow, class JointRow>
void CModelFileWriter::WalkStressRows(bool& first, int stage, bool accumulate, ElementRow element_row,
                                      JointRow joint_row) {
    const CLoadingSettings& loading = settings_.loading();
    const CModelData& data = settings_.model_data();
    const bool split = loading.IsLoadSplit();
    const auto material_of = [&](int id) -> const CMaterialProperties* {
        // Material numbers count from 1, so number 3 is entry 2 of the list. Zero and numbers
        // beyond the list give null.
        return id >= 1 && id <= int(data.materials.size()) ? &data.materials[std::size_t(id - 1)] : nullptr;
    };
    CSolverNumberFormat& f = format_;
    for (int e = 0; e < element_count_; ++e) {
        int material = 0, before = 0;
        if (!mesh_->GetElementMaterial(stage, e, material) || material == 0) continue;
        if (stage > 0) mesh_->GetElementMaterial(stage - 1, e, before);
        const CMaterialProperties* m = material_of(material);
        if (m == nullptr) continue;
        // An element that had no material in the stage before also counts as changed, since its
        // earlier number is then 0.
        const bool changed = stage == 0 || before != material;
        if (m->initial_loading == CMaterialProperties::kLoadingBodyForce ||
            m->initial_loading == CMaterialProperties::kLoadingNone) {
            // These materials take no field stress. Their stress is set to zero explicitly when an
            // element turns into one after the first stage, for example from material 2 to 3, or
            // when the split asks to initialize; otherwise no row is written.
            const bool initialize = m->load_split_on && m->load_split_element_stresses && split &&
                                    m->load_split[std::size_t(stage)].behaviour == CMaterialLoadSplit::kInitialize;
            if (!accumulate && ((stage > 0 && changed) || initialize))
                WriteStressRow(first, accumulate,
                               StressRow(f, e + 1, {{"sxx", 0.0}, {"syy", 0.0}, {"sxy", 0.0}, {"szz", 0.0}}));
            continue;
        }
        double factor = 1.0;
        if (split) {
            // With a load split, GetStageStressFactor decides whether the element gets a row and
            // fills in the factor. Without one, a row goes only to new or changed elements, in the
            // plain pass and with factor 1.
            if (!GetStageStressFactor(changed, stage, *m, loading, accumulate, false, true, factor)) continue;
        } else if (accumulate || !changed) {
            continue;
        }
        element_row(e, *m, factor);
    }
    // Joints take the model's field stress unless they may deform at first.
    const double joint_factor = loading.GetLoadSplitFactor(stage);
    // In the plain pass joints get their stress in the first stage only. In the accumulating pass
    // they get a row when the model's own split factor for the stage is not zero.
    const bool joints = accumulate ? split && joint_factor != 0.0 : stage == 0;
    if (!joints) return;
    for (int j = 0; j < mesh_->GetJointElementCount(); ++j) {
        int install = 0, limit = 0, property = 0;
        std::array<int, 6> n{};
        const int count = mesh_->GetJointElement(j, -1, install, limit, property, n);
        if (count <= 0) continue;
        // A property number outside the joint table does not exclude the joint; it is treated like
        // one without initial deformation.
        if (property >= 0 && property < int(data.joints.size()) && data.joints[std::size_t(property)].initial_deformation)
            continue;
        // Joint numbers run on from first_joint_number_, so it must hold the number of the first
        // joint before any stresses are written.
        joint_row(j, first_joint_number_ + j, count, n, joint_factor);
    }
}

void CModelFileWriter::WriteConstantStresses(bool& first, int stage, bool accumulate) {
    const CLoadingSettings& loading = settings_.loading();
    const bool axisymmetric = settings_.analysis().GetAnalysisType() == CAnalysisSettings::kAxisymmetric;
    const bool split = loading.IsLoadSplit();
    CSolverNumberFormat& f = format_;
    WalkStressRows(
        first, stage, accumulate,
        [&](int e, const CMaterialProperties& m, double factor) {
            // A material's own field stress takes precedence over that of the model. The joints
            // below have no such choice and use the model's.
            CFieldStress s =
                ConstantFieldStress(m.HasCustomFieldStress() ? m.own_constant : loading.constant, axisymmetric);
            if (split) ScaleStress4(s, factor, axisymmetric);
            WriteStressRow(first, accumulate,
                           StressRow(f, e + 1, {{"sxx", s.sxx}, {"syy", s.syy}, {"sxy", s.sxy}, {"szz", s.szz}}));
        },
        [&](int, int number, int, const std::array<int, 6>&, double joint_factor) {
            CFieldStress s = ConstantFieldStress(loading.constant, axisymmetric);
            // Only accumulated joint rows are scaled. The rows of the first stage carry the full
            // stress even when the load is split.
            if (accumulate) ScaleStress4(s, joint_factor, axisymmetric);
            WriteStressRow(first, accumulate,
                           f("e: %d sxx: %.12g syy: %.12g sxy: %.12g szz: %.12g\n", number, s.sxx, s.syy, s.sxy, s.szz));
        });
}

void CModelFileWriter::WriteGravityStresses(bool& first, int stage, bool accumulate) {
    const CLoadingSettings& loading = settings_.loading();
    const bool split = loading.IsLoadSplit();
    CSolverNumberFormat& f = format_;
    WalkStressRows(
        first, stage, accumulate,
        [&](int e, const CMaterialProperties& m, double factor) {
            const DPoint centroid = ElementCentroid(e, stage);
            double u = 0.0;
            if (effective_ratios_) {
                // The pore pressure enters only with effective ratios. An element beyond the end
                // of the list counts as dry, with u = 0.
                const std::vector<double>& values = mesh_->GetElementPorePressures(stage);
                if (std::size_t(e) < values.size()) u = values[std::size_t(e)];
            }
            const CGravityFieldStress& g = m.HasCustomFieldStress() ? m.own_gravity : loading.gravity;
            CFieldStress s = GravityStressAt(g, centroid, u, stage);
            // The factor scales the stresses only; the ratios and locked-in stresses in the row
            // below are written as they stand.
            if (split) ScaleStress3(s, factor);
            WriteStressRow(first, accumulate,
                           StressRow(f, e + 1,
                                     {{"sxx", s.sxx}, {"syy", s.syy}, {"sxy", 0.0}, {"szz", s.szz},
                                      {"Kx", g.ratio_in_plane}, {"Kz", g.ratio_out_of_plane},
                                      {"Lx", g.locked_in_in_plane}, {"Lz", g.locked_in_out_of_plane}}));
        },
        [&](int j, int number, int count, const std::array<int, 6>& n, double joint_factor) {
            const DPoint centroid = JointCentroid(count, n);
            double u = 0.0;
            const std::vector<double>& pressures = mesh_->GetNodalPorePressures(stage);
            for (int k = 0; k < count; ++k) {
                // A node without a pressure adds nothing but still counts in the divisor:
                // pressures 10, 20 and 30 with a fourth missing give u = 15.
                if (effective_ratios_ && std::size_t(n[std::size_t(k)]) < pressures.size())
                    u += pressures[std::size_t(n[std::size_t(k)])] / count;
            }
            const CGravityFieldStress& g = loading.gravity;
            CFieldStress s = GravityStressAt(g, centroid, u, stage);
            if (accumulate) ScaleStress3(s, joint_factor);
            const auto joint_row = [&](int element) {
                WriteStressRow(first, accumulate,
                               f("e: %d sxx: %.12g syy: %.12g sxy: %.12g szz: %.12g Kx: %.12g Kz: %.12g Lx: %.12g "
                                 "Lz: %.12g\n",
                                 element, s.sxx, s.syy, 0.0, s.szz, g.ratio_in_plane, g.ratio_out_of_plane,
                                 g.locked_in_in_plane, g.locked_in_out_of_plane));
            };
            joint_row(number);
            int side1 = -1, side2 = -1;
            // Where the joint lies between two liners, each liner element found gets the same
            // stress as the joint, under its own number.
            if (mesh_->GetInterfaceLiners(j, side1, side2)) {
                const CMeshLinerElement* l1 = mesh_->GetLinerElement(side1);
                const CMeshLinerElement* l2 = mesh_->GetLinerElement(side2);
                if (l1 != nullptr) joint_row(l1->number);
                if (l2 != nullptr) joint_row(l2->number);
            }
        });
}

// The heading waits for the first row, so a stage without rows leaves no empty block. The caller
// must pass the same flag for all rows of one block.
void CModelFileWriter::WriteStressRow(bool& first, bool accumulate, const std::string& row) {
    if (first) Out(accumulate ? "\naccumulate stresses:\n" : "\nstresses:\n");
    first = false;
    Out(row);
}

DPoint CModelFileWriter::ElementCentroid(int element, int stage) const {
    std::array<int, 8> nodes{};
    int material = 0;
    const int count = mesh_->GetElementNodes(element, stage, material, nodes.data(), false);
    // Only the first three nodes of an element with 3 or 6 nodes are averaged, and the first four
    // of any other; further nodes do not enter.
    return MeanOfNodes(*mesh_, nodes.data(), count == 3 || count == 6 ? 3 : 4);
}

DPoint CModelFileWriter::JointCentroid(int count, const std::array<int, 6>& nodes) const {
    return MeanOfNodes(*mesh_, nodes.data(), count);
}

// Finds the vertical stress at a point and lets GravityStress derive the other components from it.
// With the actual ground surface it is the weight of the column above the point, taken from the
// material mesh if there is one and from the analysis mesh otherwise.
CFieldStress CModelFileWriter::GravityStressAt(const CGravityFieldStress& g, const DPoint& at, double u,
                                               int stage) const {
    double sv = 0.0;
    if (g.use_actual_ground_surface) {
        const QXMesh& column_mesh = material_mesh_ != nullptr ? static_cast<const QXMesh&>(*material_mesh_)
                                                              : static_cast<const QXMesh&>(*mesh_);
        sv = ColumnWeightAbove(column_mesh, settings_.model_data(), at, stage);
    } else {
        // With unit weight 0.027 and ground at 100, a point at 60 gets 0.027 * 40 = 1.08. A point
        // above the ground gets 0 instead of a negative stress.
        sv = g.unit_weight * std::max(g.ground_elevation - at.y, 0.0);
    }
    return GravityStress(g, sv, u, effective_ratios_);
}

void CModelFileWriter::WriteBodyForceRow(bool& first, int element, double v) {
    double kh = 0.0, kv = 0.0;
    const CLoadingSettings& loading = settings_.loading();
    // When the seismic load has a stage of its own, the coefficients stay zero here and
    // WriteSeismicBodyForces writes that part instead.
    if (!loading.IsSeismicInStage()) loading.GetSeismicCoefficients(kh, kv);
    if (first) Out("\nbody forces:\n");
    first = false;
    // v is signed, negative for added weight. With v = -0.02, kv = 0.1 and kh = 0.2, by is -0.018
    // and bx is 0.004.
    const double by = v - v * kv, bx = -v * kh;
    Out(kh != 0.0 ? format_("e: %d by: %.4g bx: %.4g\n", element + 1, by, bx) : format_("e: %d by: %.4g\n", element + 1, by));
    // The sum takes v without the seismic part and before rounding. A later row with the negated
    // sum passes through the same formula and so takes back the seismic share too.
    body_force_sum_[std::size_t(element)] += v;
}

void CModelFileWriter::WriteSeismicBodyForceRow(bool& first, int element, double w) {
    double kh = 0.0, kv = 0.0;
    settings_.loading().GetSeismicCoefficients(kh, kv);
    if (first) Out("\nbody forces:\n");
    first = false;
    // Here w is positive for added weight, so the signs agree with the seismic share in
    // WriteBodyForceRow, where v is -w.
    Out(kh != 0.0 ? format_("e: %d by: %.4g bx: %.4g\n", element + 1, kv * w, kh * w)
                  : format_("e: %d by: %.4g\n", element + 1, kv * w));
    seismic_weight_sum_[std::size_t(element)] += w;
}

void CModelFileWriter::ReverseSeismicBodyForce(bool& first, int element) {
    if (!settings_.loading().IsSeismicInStage()) return;
    const double s = seismic_weight_sum_[std::size_t(element)];
    // Writing -s also adds it to the sum, which returns to zero. Later calls for the same element
    // then write nothing.
    if (std::fabs(s) > kTiny) WriteSeismicBodyForceRow(first, element, -s);
}

// Writes the change in body force of each element between the stage before and this one. The first
// pass covers removed and changed elements and the second covers newly placed ones, so that the
// caller can write deletions and new elements in between. With a load split, unchanged elements
// may get a further share as well.
bool CModelFileWriter::WriteBodyForces(int stage, bool first_pass) {
    EnsureElementSums();
    const CLoadingSettings& loading = settings_.loading();
    const CModelData& data = settings_.model_data();
    const bool split = loading.IsLoadSplit();
    const auto material_of = [&](int id) -> const CMaterialProperties* {
        return id >= 1 && id <= int(data.materials.size()) ? &data.materials[std::size_t(id - 1)] : nullptr;
    };
    bool first = true;
    for (int e = 0; e < element_count_; ++e) {
        int c = 0, p = 0;
        mesh_->GetElementMaterial(stage, e, c);
        if (stage > 0) mesh_->GetElementMaterial(stage - 1, e, p);
        else p = c;
        const CMaterialProperties* C = material_of(c);
        const CMaterialProperties* P = material_of(p);
        const bool changed = stage == 0 || c != p;
        // A material without body force weighs 0 here, so a difference of weights also works when
        // only one of the two is weighted.
        const double wc = IsWeighted(C) ? C->unit_weight : 0.0;
        const double wp = IsWeighted(P) ? P->unit_weight : 0.0;
        double factor = 1.0;
        // Sets factor as a side effect, so factor may be read only after this has returned true. A
        // missing material gives false.
        const auto factor_says = [&](bool accumulate) {
            return C != nullptr && GetStageStressFactor(changed, stage, *C, loading, accumulate, true, false, factor);
        };
        if (stage == 0) {
            if (!first_pass || !IsWeighted(C)) continue;
            if (!split) {
                WriteBodyForceRow(first, e, -wc);
            } else if (factor_says(false)) {
                WriteBodyForceRow(first, e, factor * -wc);
            }
            continue;
        }
        // This runs for empty elements in every later stage, but the sum is zero after the first
        // reversal, so the force is taken back once.
        if (first_pass && C == nullptr) ReverseSeismicBodyForce(first, e);
        if (!split) {
            // Without a split the full weight is in place, so unit weights are enough: a removed
            // element gets wp back, a changed one the difference, a new one -wc. Going from 0.02
            // to 0.025 writes -0.005.
            if (P != nullptr && C == nullptr && first_pass && IsWeighted(P)) WriteBodyForceRow(first, e, wp);
            else if (P != nullptr && C != nullptr && changed && first_pass) WriteBodyForceRow(first, e, wp - wc);
            else if (P == nullptr && C != nullptr && IsWeighted(C) && !first_pass) WriteBodyForceRow(first, e, -wc);
            continue;
        }
        if (P != nullptr && C != nullptr) {
            const bool initialize = C->load_split_on && C->load_split_body_forces &&
                                    C->load_split[std::size_t(stage)].behaviour == CMaterialLoadSplit::kInitialize;
            if (changed || initialize) {
                if (!first_pass || !(IsWeighted(P) || IsWeighted(C))) continue;
                // With a split only part of the weight may have been applied, so the sum is
                // reversed and not the unit weight. Shares of 0.5 and 0.25 of 0.02 leave a sum of
                // -0.015, and 0.015 is written to cancel it.
                double v = IsWeighted(P) ? -body_force_sum_[std::size_t(e)] : 0.0;
                if (IsWeighted(C) && factor_says(false)) v += factor * -wc;
                if (v != 0.0) WriteBodyForceRow(first, e, v);
            } else if (IsWeighted(C) && factor_says(first_pass)) {
                WriteBodyForceRow(first, e, factor * -wc);
            }
        } else if (P != nullptr && C == nullptr) {
            if (first_pass && IsWeighted(P)) WriteBodyForceRow(first, e, -body_force_sum_[std::size_t(e)]);
        } else if (P == nullptr && IsWeighted(C) && !first_pass && factor_says(false)) {
            WriteBodyForceRow(first, e, factor * -wc);
        }
    }
    return true;
}

bool CModelFileWriter::WriteSeismicBodyForces(int stage) {
    EnsureElementSums();
    const CLoadingSettings& loading = settings_.loading();
    double kh = 0.0, kv = 0.0;
    loading.GetSeismicCoefficients(kh, kv);
    // The seismic stage counts from 1, so a setting of 3 matches index 2. Any other stage, or two
    // zero coefficients, succeeds without output.
    if (!loading.IsSeismicInStage() || loading.GetSeismicStage() != stage + 1 || (kh == 0.0 && kv == 0.0)) return true;
    const CModelData& data = settings_.model_data();
    bool first = true;
    for (int e = 0; e < element_count_; ++e) {
        int c = 0;
        mesh_->GetElementMaterial(stage, e, c);
        const CMaterialProperties* m = c >= 1 && c <= int(data.materials.size()) ? &data.materials[std::size_t(c - 1)]
                                                                                  : nullptr;
        // The seismic load takes the full unit weight whatever the load split, and only of
        // materials that carry body force.
        if (IsWeighted(m)) WriteSeismicBodyForceRow(first, e, m->unit_weight);
    }
    return true;
}
