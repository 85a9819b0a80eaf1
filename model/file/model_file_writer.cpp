/*
 * Writes a model document as line-based text: the solver input, then the interface part, with a
 * snapshot's mesh going into a binary side file. Unless it is a snapshot, the constructor marks
 * the properties the model uses; Write() then runs the sections in a fixed order, with a mesh
 * through two callbacks handed to its expanded-liner pass. Sections pass text to Out() and
 * OutLine(), which share pending_ as the unfinished line. A failure travels back as false with its
 * reason in error_text_. SetBinaryMeshFile() must come before Write(), since a non-empty path
 * switches the sections to their snapshot form.
 */
#include "model/file/model_file_writer.h"

#include <exception>

#include "framework/cad/drawing/entity_manager.h"
#include "framework/core/file_section.h"
#include "framework/core/formatting.h"
#include "model/file/model_file_document.h"
#include "mesh/generator/composite_definition.h"
#include "mesh/generator/mesh_exception.h"
#include "model/meshes/material_mesh.h"
#include "model/meshes/stage_mesh.h"
#include "model/objects/boundaries/joint_stages.h"
#include "model/objects/groundwater/piezometric_line.h"
#include "model/objects/loads/bolt.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/settings/project_settings.h"
#include "plat/text.h"

namespace {

// Composite record k gets the property code 21 + k, so record 0 is 21 and record 3 is 24.
constexpr int kCompositeKeyOffset = 21;

}  // namespace

// The file, the document and its settings are held by reference and the mesh by plain pointer, so
// they must stay alive as long as the writer uses them; the units are copied.
CModelFileWriter::CModelFileWriter(GKT_TextFile& file, CModelFileDocument& document, CStageMesh* mesh, bool snapshot,
                                   const GKT_Units& units)
    : file_(file),
      document_(document),
      settings_(document.GetProjectSettings()),
      mesh_(mesh),
      snapshot_(snapshot),
      units_(units) {
    // A snapshot marks nothing and its write builds the array it numbers
    // the elements by: building one here too would only walk the mesh twice.
    if (snapshot_) return;
    BuildElementArray();
    MarkPropertiesInUse();
}

// Does nothing when Write() has already freed the array. If Write() was not called, the mesh must
// still exist here, because the array built by the constructor is given back now.
CModelFileWriter::~CModelFileWriter() { FreeElementArray(); }

// A user's save with a mesh comes through here twice, in the constructor and again inside the
// write, which refreshes element_count_. One flag covers both builds, so a single free follows.
void CModelFileWriter::BuildElementArray() {
    if (mesh_ == nullptr) return;
    // Set before the build, so that an exception thrown by it during Write() still leads to the
    // free.
    holds_element_array_ = true;
    element_count_ = mesh_->BuildElementArray();
}

// The flag is cleared before the call, which lets the guard in Write() and the destructor both
// call this while the mesh is asked only once.
void CModelFileWriter::FreeElementArray() {
    if (mesh_ == nullptr || !holds_element_array_) return;
    holds_element_array_ = false;
    mesh_->FreeElementArray();
}

// Unlike the IsMarked() queries, an index outside the marks counts as not in use: with 3 liners,
// index 3 gives false here but true from IsLinerPropertyInUse(). The two lists are bounds-checked
// separately because the structural one can be empty while the composite one is filled.
bool CModelFileWriter::IsLinerLayerInUse(int index) const {
    if (index >= 0 && index < int(composite_liner_marks_.size()) && composite_liner_marks_[std::size_t(index)])
        return true;
    return index >= 0 && index < int(structural_liner_marks_.size()) && structural_liner_marks_[std::size_t(index)];
}

// Follows the same rule as IsLinerLayerInUse(), over the joint table: either list can mark the
// index, and one outside both gives false.
bool CModelFileWriter::IsJointLayerInUse(int index) const {
    if (index >= 0 && index < int(composite_joint_marks_.size()) && composite_joint_marks_[std::size_t(index)])
        return true;
    return index >= 0 && index < int(structural_joint_marks_.size()) && structural_joint_marks_[std::size_t(index)];
}

// Rebuilds the mark lists from scratch, so it can be run again after the model changed. Materials
// and bolts are marked with or without a mesh; the other lists are filled only from a mesh.
void CModelFileWriter::MarkPropertiesInUse() {
    const CModelData& data = settings_.model_data();
    if (mesh_ != nullptr) {
        MarkMaterialsInUse(*mesh_, settings_.analysis().GetStageCount(), int(data.materials.size()), material_marks_);
    } else {
        // Without a mesh no element refers to a material, so only the first entry is marked; an
        // empty table stays empty.
        material_marks_.assign(data.materials.size(), 0);
        if (!material_marks_.empty()) material_marks_[0] = 1;
    }
    bolt_marks_.assign(data.bolts.size(), 0);
    // Bolts come from the entity manager rather than the mesh. Several bolts sharing one property
    // simply mark the same entry again.
    for (const CSupport_Bolts* bolt : ModelBolts()) MarkInside(bolt_marks_, bolt->GetPropertyIndex());
    joint_marks_.clear();
    liner_marks_.clear();
    composite_liner_marks_.clear();
    composite_joint_marks_.clear();
    structural_liner_marks_.clear();
    structural_joint_marks_.clear();
    // Leaving the lists empty here has opposite effects: every joint and liner property counts as
    // in use through IsMarked(), while the layer queries answer false.
    if (mesh_ == nullptr) return;

    joint_marks_.assign(data.joints.size(), 0);
    for (int j = 0; j < int(data.joints.size()); ++j) joint_marks_[std::size_t(j)] = mesh_->IsJointPropertyUsed(j, -1, true);
    liner_marks_.assign(data.liners.size(), 0);
    // The liner query takes a 1-based number and the joint query above a 0-based index: for j = 0
    // the joint call passes 0 and this one passes 1. Both results are stored at j.
    for (int j = 0; j < int(data.liners.size()); ++j) liner_marks_[std::size_t(j)] = mesh_->IsLinerPropertyUsed(j + 1, -1);

    composite_liner_marks_.assign(data.liners.size(), 0);
    composite_joint_marks_.assign(data.joints.size(), 0);
    // Without composite liners the record walk is skipped and both composite lists stay zero. If
    // the walk answers false, marking ends with the structural lists still empty.
    if (mesh_->HasCompositeLiners() &&
        !MarkRecordLayers(
            data.composite_properties, [&](int k) { return mesh_->IsCompositeLinerPropertyUsed(k); },
            composite_liner_marks_, composite_joint_marks_)) {
        return;
    }
    MarkCompositeLayersInUse(mesh_, data.structural_properties, int(data.liners.size()), int(data.joints.size()),
                             structural_liner_marks_, structural_joint_marks_);
}

// The type code is checked before the cast, and null entries are skipped. The pointers are
// borrowed from the manager, so the list is only good while those entities exist.
std::vector<CSupport_Bolts*> CModelFileWriter::ModelBolts() const {
    std::vector<CSupport_Bolts*> bolts;
    GKT_EntityManager& manager = document_.GetEntityManager();
    for (int i = 0; i < manager.get_entity_count(); ++i) {
        CEntity* e = manager.get_entity(i);
        if (e != nullptr && e->get_type_code() == kTypeBolt) bolts.push_back(static_cast<CSupport_Bolts*>(e));
    }
    return bolts;
}

// Copies the composite and structural records into plain definitions for the mesh's liner pass.
// Composites are keyed with the offset, interfaces by their bare 0-based index: record 2 gives
// code 23 in the first list and 2 in the second.
CLinerPassDefinitions CModelFileWriter::LinerPassDefinitions() const {
    const CModelData& data = settings_.model_data();
    CLinerPassDefinitions definitions;
    for (int k = 0; k < int(data.composite_properties.size()); ++k) {
        const CCompositeProperty& c = data.composite_properties[std::size_t(k)];
        CCompositeDefinition d;
        d.property_code = kCompositeKeyOffset + k;
        d.type = c.GetCompositeType();
        // Every layer slot is copied, filled or not, and liner and delay share the slot number, so
        // entry i of both arrays describes the same layer.
        for (int i = 0; i < CCompositeProperty::kMaxLiners; ++i) {
            d.liners[std::size_t(i)] = c.GetLinerPropertyIndex(i);
            d.delays[std::size_t(i)] = c.GetLinerStageDelay(i);
        }
        // A composite passes on only its joint 0, as the slip joint; a structural interface below
        // passes one liner and two joints.
        d.slip_joint = c.GetJointPropertyIndex(0);
        definitions.composites.push_back(d);
    }
    for (int k = 0; k < int(data.structural_properties.size()); ++k) {
        const CCompositeProperty& s = data.structural_properties[std::size_t(k)];
        definitions.interfaces.push_back({k, s.GetLinerPropertyIndex(0), {s.GetJointPropertyIndex(0), s.GetJointPropertyIndex(1)}});
    }
    return definitions;
}

// Output.

void CModelFileWriter::Out(std::string_view text) {
    // Cuts the text at each line end and holds back the rest. Out("a\nb") writes the line "a" and
    // keeps "b"; a following Out("c\n") then writes "bc". A leading line end, as in "\nnodes:\n",
    // closes a pending piece or, with none, gives an empty line.
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            pending_.append(text.substr(start));
            return;
        }
        if (pending_.empty()) {
            file_.write_line(text.substr(start, end - start));
        } else {
            pending_.append(text.substr(start, end - start));
            file_.write_line(pending_);
            pending_.clear();
        }
        // Steps over the line end itself. When it was the last character, start equals the size
        // and the loop ends with nothing pending.
        start = end + 1;
    }
}

// Ends the current line with this text, which is not searched for line ends and so must not
// contain one. OutLine("") completes a pending piece, but with nothing pending it writes an empty
// line, which is why callers test pending_ first.
void CModelFileWriter::OutLine(std::string_view line) {
    if (pending_.empty()) {
        file_.write_line(line);
        return;
    }
    pending_.append(line);
    file_.write_line(pending_);
    pending_.clear();
}

// The write.

bool CModelFileWriter::Fail(std::string_view section, std::string_view reason) {
    // Replaces any earlier text. The result is false in every case, so a caller can return the
    // call directly.
    error_text_ = "Writing " + std::string(section) + " failed";
    if (!reason.empty()) error_text_ += ": " + std::string(reason);
    return false;
}

// The section has already run when its result arrives here as an argument; this only adds a name
// to a failure. Chaining the calls with && therefore stops before the next section runs.
bool CModelFileWriter::Step(std::string_view section, bool written) {
    // A section that failed with its own reason keeps it.
    if (!written && error_text_.empty()) Fail(section);
    return written;
}

bool CModelFileWriter::Write() {
    // Step() keeps a reason it finds, so one left from an earlier write would hide the new
    // failure.
    error_text_.clear();
    pending_.clear();
    written_element_count_ = 0;
    bool written = false;
    // Whatever the outcome, the array the element numbers came from goes.
    struct FreeArray {
        CModelFileWriter& writer;
        ~FreeArray() { writer.FreeElementArray(); }
    } free_array{*this};
    // The guard is declared outside the try block, so the array is still held while a handler runs
    // and is freed on return.
    try {
        if (mesh_ != nullptr) {
            // Must be read before the pass adds the composite layers; WriteSolverInput() takes the
            // matching count after them.
            nodes_before_layers_ = mesh_->GetNodeCount();
            written = mesh_->WriteWithExpandedLiners(
                LinerPassDefinitions(), [this] { return WriteSolverInput(); },
                [this] { return Step("the interface part", WriteInterface()); });
            // Both callbacks leave a text whenever they fail, so false without one means the mesh
            // itself refused the pass.
            if (!written && error_text_.empty())
                Fail("the solver input", "the mesh still holds the liners of an unfinished write");
        } else {
            written = WriteSolverInput() && Step("the interface part", WriteInterface());
        }
    } catch (const CMeshException& e) {
        written = Fail("the project file", e.what());
    } catch (const std::exception& e) {
        written = Fail("the project file", e.what());
    }
    // Every format ends its last line; a piece left over gets its line end.
    if (written && !pending_.empty()) OutLine("");
    // After a failure the unfinished line is dropped here instead of reaching the file.
    pending_.clear();
    return written;
}

// With a mesh this runs inside the expanded-liner pass. For a user's save the pore pressures and
// joint stages are settled first, then the nodes are counted and the elements numbered, and only
// then is text written.
bool CModelFileWriter::WriteSolverInput() {
    if (mesh_ != nullptr) {
        if (!IsSnapshotWrite()) {
            const CLoadingSettings& loading = settings_.loading();
            // All three conditions are needed: gravity field stress, effective ratios, and a
            // groundwater method other than finite elements. Otherwise the flag is false.
            element_values_ = loading.field_stress_type == CLoadingSettings::kGravityFieldStress &&
                              loading.gravity.effective_ratios &&
                              settings_.groundwater().method != CGroundwaterSettings::kFiniteElement;
            std::string reason;
            if (!document_.ComputePorePressures(element_values_, reason))
                return Fail("the pore pressures", reason.empty() ? "the calculation gave no reason" : reason);
            GKT_EntityManager& manager = document_.GetEntityManager();
            ApplyJointInstallStagesToMesh(manager, &settings_, mesh_);
            RegisterJointStagesInMesh(manager, mesh_);
        }
        nodes_after_layers_ = mesh_->GetNodeCount();
        // The constructor's array dates from before the liners were expanded, so the numbering is
        // built anew. For a snapshot this is the first build.
        BuildElementArray();
    }
    if (!Step("the bolt numbers", ResetBoltNumbers())) return false;
    if (!Step("the bolt crossings", ComputeBoltCrossings(IsSnapshotWrite() || mesh_ == nullptr))) return false;
    if (!Step("the analysis settings", WriteAnalysisSettings())) return false;
    if (!WriteFormulations() || !WriteMesh()) return false;
    // Without a mesh the solver input ends after the empty node and element headers, and that
    // counts as success.
    return mesh_ == nullptr || Step("the stage blocks", WriteStageData());
}

// A snapshot or an unmeshed model still gets the two headers, with no rows under them. Otherwise
// the order of the chain is the order in the file, and the first failure ends it.
bool CModelFileWriter::WriteFormulations() {
    if (mesh_ == nullptr || IsSnapshotWrite()) {
        Out("\nmaterial types:\n");
        Out("\nelement types:\n");
        return true;
    }
    return Step("the material types", WriteMaterialTypes()) && Step("the bolt types", WriteBoltTypes()) &&
           Step("the tieback types", WriteTiebackTypes()) && Step("the liner types", WriteBeamTypes()) &&
           Step("the joint types", WriteJointTypes()) && Step("the element types", WriteElementTypes());
}

// For a snapshot the side file is saved before the empty headers go out, so a failed save adds no
// header to the text.
bool CModelFileWriter::WriteMesh() {
    if (IsSnapshotWrite()) {
        bool saved = false;
        std::string reason;
        if (mesh_ != nullptr) {
            saved = mesh_->SaveSnapshotMesh(binary_mesh_path_);
            reason = mesh_->GetFileError();
            // No element lines are written in this case, so the count comes from the array
            // WriteSolverInput() has just built.
            written_element_count_ = element_count_;
        } else {
            // An unmeshed snapshot saves a temporary empty mesh, so the side file is written in
            // this case too. The reason is copied out before that mesh is destroyed.
            CStageMesh empty(&document_.GetEntityManager());
            saved = empty.SaveSnapshotMesh(binary_mesh_path_);
            reason = empty.GetFileError();
        }
        if (!saved) return Fail("the binary mesh file", reason);
        Out("\nnodes:\n");
        Out("\nelements:\n");
        return true;
    }
    if (mesh_ == nullptr) {
        Out("\nnodes:\n");
        Out("\nelements:\n");
        return true;
    }
    if (!Step("the nodes", WriteNodes())) return false;
    // Has no result to check, so it cannot stop the write.
    WriteSharedNodes();
    return Step("the elements", WriteElements(0));
}

// Sections.

bool CModelFileWriter::WriteAnalysisSettings() {
    const CAnalysisSettings& a = settings_.analysis();
    const bool fe_groundwater = settings_.groundwater().method == CGroundwaterSettings::kFiniteElement;
    std::string title;
    for (const char c : a.GetTitle()) {
        // Quotes are dropped because the title is written between double quotes. A title of Dam
        // "A", CR, LF, East becomes Dam A  East, with one space for each of the two line-break
        // characters.
        if (c == '"' || c == '\'') continue;
        // A line break would end the title's line.
        title += c == '\r' || c == '\n' ? ' ' : c;
    }
    const auto on_off = [](bool on) { return on ? "ON" : "OFF"; };
    const auto g = [](double v) { return FormatRoundTrip(v); };
    Out("model description:\n");
    Out("title: \"" + title + "\"\n");
    // The flag for stress with groundwater matters only under the finite-element method; with
    // other methods the analysis is written as plain static.
    if (!fe_groundwater) {
        Out("analysis:  nonlinear static\n");
    } else if (settings_.groundwater().stress_with_groundwater) {
        Out("analysis:  nonlinear static with groundwater\n");
    } else {
        Out("analysis:  nonlinear groundwater only\n");
    }
    Out("method:  initial stiffness\n");
    Out("strain:  small\n");
    Out("displacement: small\n");
    Out(std::string("strength_reduction_analysis: ") + on_off(a.IsStrengthReduction()) + "\n");
    Out(std::string("auto_SRF: ") + on_off(a.IsAutoSRF()) + "\n");
    Out("change_in_SRF: " + g(a.GetSRFStep()) + "\n");
    Out("initial_SRF: " + g(a.GetInitialSRF()) + "\n");
    Out("final_SRF: " + g(a.GetFinalSRF()) + "\n");
    Out(plat::format_c("maxiter_SRF: %d\n", a.GetMaxIterationsSRF()));
    Out("tolerance_SRF: " + g(a.GetToleranceSRF()) + "\n");
    Out("delta_FS: " + g(a.GetDeltaFS()) + "\n");
    Out(plat::format_c("accelerate_SRF: %d\n", a.GetAccelerateSRF()));
    Out(plat::format_c("userdefined_SRF: %d\n", a.GetUserDefinedSRF()));
    Out(plat::format_c("convergencetype_SRF: %d\n", a.GetConvergenceTypeSRF()));
    Out("GKTunits: " + UnitSystemName(units_.get_system()) + "\n");
    Out(std::string("brittleFailure: ") + OneZeroText(a.GetBrittleFailure()) + "\n");
    Out(plat::format_c("maxiter: %d\n", a.GetMaxIterations()));
    Out("tolerance: " + g(a.GetTolerance()) + "\n");
    Out(std::string("precision: ") + OneZeroText(a.GetPrecision()) + "\n");
    switch (a.GetSolverType()) {
    case CAnalysisSettings::kSolverGauss: Out("solvertype: gauss elimination\n"); break;
    case CAnalysisSettings::kSolverConjugateGradient: Out("solvertype: conjugate gradient\n"); break;
    // Any value other than the two above is written as this solver.
    default: Out("solvertype: jacobi conjugate gradient\n"); break;
    }
    Out(a.GetAnalysisType() == CAnalysisSettings::kAxisymmetric ? "option: axisymmetric\n" : "option: plane strain\n");
    Out(plat::format_c("stages: %d\n", a.GetStageCount()));
    // Written only when there is no mesh; a meshed model has no such line.
    if (mesh_ == nullptr) Out("mesh: no\n");
    Out(std::string("auto_liner_removal: ") + OneZeroText(document_.GetAutoLinerRemoval()) + "\n");
    Out(std::string("use_effective_ratios: ") + OneZeroText(settings_.loading().gravity.effective_ratios) + "\n");
    Out(plat::format_c("convergence_criterion: %d\n", a.GetConvergenceCriterion()));
    return true;
}

// The lines are collected first because their count precedes the rows. One line numbered 2 with
// three vertices gives, after an empty line, "piezos:", 1, 2, 3 and then three coordinate rows. No
// lines is a success that writes nothing.
bool CModelFileWriter::WritePiezos() {
    std::vector<const CPiezometricLineEntity*> lines;
    GKT_EntityManager& manager = document_.GetEntityManager();
    for (int i = 0; i < manager.get_entity_count(); ++i) {
        const CEntity* e = manager.get_entity(i);
        if (e != nullptr && e->get_type_code() == kTypePiezometricLine)
            lines.push_back(static_cast<const CPiezometricLineEntity*>(e));
    }
    if (lines.empty()) return true;
    Out("\n");
    Out("piezos:\n");
    Out(plat::format_c("%d\n", int(lines.size())));
    for (const CPiezometricLineEntity* line : lines) {
        Out(plat::format_c("%d\n", line->GetNumber()));
        Out(plat::format_c("%d\n", line->get_vertex_count()));
        for (int v = 0; v < line->get_vertex_count(); ++v) {
            const DPoint p = line->get_vertex_point(v);
            // Positions at real-world coordinates need every digit.
            OutLine(FormatRoundTrip(p.x, kPositionDigits) + " " + FormatRoundTrip(p.y, kPositionDigits));
        }
    }
    return true;
}

// The mesh writes straight to the file, past pending_. A piece still waiting must be ended first,
// or it would land after the regions.
void CModelFileWriter::WriteMappedMeshingRegions() {
    if (mesh_ == nullptr || mesh_->GetMappedRegionCount() == 0) return;
    if (!pending_.empty()) OutLine("");
    mesh_->WriteMappedRegions(file_);
}
