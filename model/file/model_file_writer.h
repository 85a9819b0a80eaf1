#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/core/dpoint.h"
#include "framework/core/units.h"
#include "model/file/property_marks.h"
#include "model/file/solver_number_format.h"
#include "mesh/generator/edge_load.h"

class CBoltProperties;
struct CFieldStress;
struct CGravityFieldStress;
class CHydraulicProperty;
class CJointProperties;
class CLinerProperties;
class CMaterialMesh;
class CMaterialProperties;
struct CJointStageFactors;
struct CMaterialStageFactors;
class CModelFileDocument;
class CProjectSettings;
class CStageMesh;
class CSupport_Bolts;
class GKT_FileSection;
class GKT_TextFile;
struct CLinerPassDefinitions;

// Writes the project file of one document: the solver input (analysis
// settings, formulations, nodes, elements, the stage blocks, "quit"), the
// modeler's interface part and its keyed blocks. Every "\n" of the formats
// is a line end, which the text file writes as CRLF.
//
// The caller opens the text file, writes through one writer and commits the
// file only when Write() answered true; otherwise it discards it, so that a
// failed save leaves the old file as it was. The mesh is left as the writer
// found it whatever happens: the composite layers and interface liners of
// the solver input exist only while it is written.
//
// The section writers are virtual so that the writers of the formulations,
// the stage blocks and the interface sections complete them in place.
class CModelFileWriter {
public:
    // mesh: the analysis mesh, null when the model is not meshed. A snapshot
    // (undo, crash recovery) marks no properties in use.
    CModelFileWriter(GKT_TextFile& file, CModelFileDocument& document, CStageMesh* mesh, bool snapshot,
                     const GKT_Units& units);
    virtual ~CModelFileWriter();
    CModelFileWriter(const CModelFileWriter&) = delete;
    CModelFileWriter& operator=(const CModelFileWriter&) = delete;

    // A user's save: the material mesh of the "materials mesh" block.
    void SetMaterialMesh(CMaterialMesh* mesh) { material_mesh_ = mesh; }
    // A snapshot: the mesh goes into this binary side file instead of the
    // text; empty for a user's save.
    void SetBinaryMeshFile(const std::filesystem::path& path) { binary_mesh_path_ = path; }
    const std::filesystem::path& GetBinaryMeshFile() const { return binary_mesh_path_; }

    // The whole file; false at the first section that failed, with the
    // section and the reason in GetErrorText().
    bool Write();
    const std::string& GetErrorText() const { return error_text_; }

    // In-use queries by 0-based table index; an index outside the marks (no
    // marks at all for a snapshot) counts as in use.
    bool IsMaterialInUse(int index) const { return IsMarked(material_marks_, index); }
    bool IsBoltPropertyInUse(int index) const { return IsMarked(bolt_marks_, index); }
    bool IsLinerPropertyInUse(int index) const { return IsMarked(liner_marks_, index); }
    bool IsJointPropertyInUse(int index) const { return IsMarked(joint_marks_, index); }
    // A liner (joint) property used as a composite layer (slip joint) or by
    // a structural interface; false past both lists.
    bool IsLinerLayerInUse(int index) const;
    bool IsJointLayerInUse(int index) const;

    // The entries of the mesh's compact element array (0 without a mesh) and
    // the element lines of the first "elements:" block (the element count
    // for a snapshot).
    int GetElementCount() const { return element_count_; }
    int GetWrittenElementCount() const { return written_element_count_; }
    // The mesh's node count before and after the composite layers were
    // added for the solver input; -1 until Write() sets them.
    int GetNodeCountBefore() const { return nodes_before_layers_; }
    int GetNodeCountAfter() const { return nodes_after_layers_; }
    // Whether the pore pressures were asked for one value per element too.
    bool WantsElementPorePressures() const { return element_values_; }

    // The marks of the properties the model uses; the constructor runs it
    // unless the write is a snapshot.
    void MarkPropertiesInUse();

    // Section writers, each true when its section was written.

    // Step 2 of the write: the bolt numbering and every bolt's crossings of
    // the mesh (cleared for a snapshot and without a mesh).
    virtual bool ResetBoltNumbers();
    virtual bool ComputeBoltCrossings(bool clear);
    // "model description:" and its 29 lines.
    virtual bool WriteAnalysisSettings();
    // The formulations, with a mesh and no binary side file: material types
    // ("\nmaterial types:\n" and the material formulations), bolt, tieback,
    // liner and joint formulations, element types ("\nelement types:\n" and
    // the element type lines).
    virtual bool WriteMaterialTypes();
    virtual bool WriteBoltTypes();
    virtual bool WriteTiebackTypes();
    virtual bool WriteBeamTypes();
    virtual bool WriteJointTypes();
    virtual bool WriteElementTypes();
    // "nodes:" and one line per node from node 4 on; false without a mesh.
    virtual bool WriteNodes();
    // "shared nodes:", only for a finite-element groundwater model with a
    // joint or a structural interface.
    virtual void WriteSharedNodes();
    // Stage 0: the first "elements:" block; a later stage: the elements
    // filled in at that stage.
    virtual bool WriteElements(int stage);
    // The stage blocks of every stage, "solve_SRF" for a strength-reduction
    // analysis and "quit".
    virtual bool WriteStageData();
    // The interface part with its head, its sections and the keyed blocks.
    virtual bool WriteInterface();
    // The interface sections of the piezometric lines and of the mesh's
    // mapped meshing regions; each nothing when there is none.
    virtual bool WritePiezos();
    virtual void WriteMappedMeshingRegions();

    // The interface part's sections in the order it writes them; each true
    // when written (a keyed block: false, nothing of it written, when its
    // content could not be exchanged).
    bool WriteMaterialIndexing();
    // "material properties", "material piezos" and the optional material
    // sections that some material needs.
    bool WriteMaterialProperties();
    void WriteAdvancedMaterialProperties();
    void WriteMaterialStageFactors();
    void WriteGroundwaterStageFactors();
    void WriteLoadSplitFactors();
    void WriteDatumMaterialProperties();
    // Only for a finite-element groundwater model.
    void WriteGroundwaterMaterialProperties();
    // Every parameter of the record, each read back exactly.
    static std::string WholeHydraulicRow(const CHydraulicProperty& h);
    // "bolt properties" and, for cables with bulges, "bolt bulges".
    bool WriteBoltProperties();
    bool WriteJointProperties();
    bool WriteLinerProperties();
    void WriteColors();
    // "seismic", "field stress", "load split" and "displacement control".
    bool WriteLoadingSections();
    bool WriteSSRZone();
    bool WriteChangedBeamNodes();
    bool WriteStageNames();
    bool WriteMeshSetup();
    void WriteDiscRegions();
    bool WriteGroundwaterSetup();
    // The keyed blocks.
    bool WriteDefaultExteriorBC();
    bool WriteMaterialsMesh();
    bool WriteV6Geometry();
    bool WriteBolts();
    bool WriteUserDefinedGroundwaterFunctions();
    bool WriteProjectSummary();
    bool WriteTractionGroups();
    bool WriteGroundwaterBoundaryConditions();
    bool WriteDischargeSections();
    bool WriteStagedDisplacements();
    bool WriteLinerMomentBcs();
    bool WriteLinerHingeBcs();

    // The formulations and their stage changes (model_file_writer_formulations*.cpp).
    // Each false, naming the property, when a value it would write is not a
    // finite number.

    // mode 0: the "material types:" block with every factor 1; mode 1: the
    // materials whose properties change at the stage, by that stage's factors.
    bool WriteMaterialTypes(int mode, int stage);
    // "change material prop:" and the changed materials; nothing when no
    // material's record of the stage is active.
    bool WriteMaterialChanges(int stage);
    // The datum-dependent lines of one material: the modulus, and with
    // strength the cohesion and the friction angle.
    std::string FormatCutOffs(const CMaterialProperties& material, const CMaterialStageFactors& factors,
                              bool with_strength);
    std::string FormatAnchoredBoltType(const CBoltProperties& bolt, int number);
    std::string FormatQueensBoltType(const CBoltProperties& bolt, int number);
    std::string FormatTiebackType(const CBoltProperties& bolt, int number);
    // One joint line; change: the "change joint:" row form. kind: "joint" or
    // "cjoint".
    std::string FormatJoint(int number, const CJointProperties& joint, const CJointStageFactors& record, bool change,
                            const char* kind);
    // "change material:" (liners) and "change joint:" of a stage.
    bool WriteBeamChanges(int stage);
    bool WriteJointChanges(int stage);
    // The interface part's "liner_stage_factors:" and "joint_stage_factors:"
    // rows; nothing when no liner (joint) has its stage factors on.
    bool WriteLinerStageFactors();
    bool WriteJointStageFactors();

    // The stage blocks (model_file_writer_stages*.cpp); stage is 0-based.
    // Each true unless the Part's failure applies.
    bool WriteStresses(int stage);
    bool WriteAccumulatedStresses(int stage);
    bool WriteBodyForces(int stage, bool first_pass);
    bool WriteSeismicBodyForces(int stage);
    bool WriteRestraints(int stage);
    bool WriteTractions(int stage);
    bool WriteJointTractions(int stage);
    bool WriteNodalForces(int stage);
    bool WriteSprings(int stage);
    bool WriteJointElements(int stage);
    bool WriteBeamElements(int stage);
    bool WriteJointNodeChanges(int stage);
    bool WriteBolts(int stage);
    bool WritePorePressure(int stage);
    bool WriteInfinites();
    bool WriteStageEnd(int stage);
    bool WriteDeletions(int stage);
    bool WriteMaterialSets(int stage);
    // The interface part's water pressure grid ("gwgrids:").
    bool WriteGroundwaterGrids();

protected:
    // Text with "\n" as its line ends; a piece without one waits for the rest
    // of its line.
    void Out(std::string_view text);
    void OutLine(std::string_view line);

    CModelFileDocument& document() { return document_; }
    CProjectSettings& settings() { return settings_; }
    CStageMesh* mesh() const { return mesh_; }
    CMaterialMesh* material_mesh() const { return material_mesh_; }
    const GKT_Units& units() const { return units_; }
    bool IsSnapshotWrite() const { return !binary_mesh_path_.empty(); }

private:
    static bool IsMarked(const CPropertyMarks& marks, int index) {
        return index < 0 || index >= int(marks.size()) || marks[std::size_t(index)] != 0;
    }
    // Steps 1f to 6, inside the mesh's pass with expanded liners when there
    // is a mesh.
    bool WriteSolverInput();
    bool WriteFormulations();
    bool WriteMesh();
    // A failed section: false with its name and the reason kept.
    bool Fail(std::string_view section, std::string_view reason = {});
    bool Step(std::string_view section, bool written);
    CLinerPassDefinitions LinerPassDefinitions() const;
    // The manager's bolts, in its order.
    std::vector<CSupport_Bolts*> ModelBolts() const;
    // The structural interfaces' and composite liners' records and their
    // mesh rows.
    bool WriteStructuralProperties();
    bool WriteStructuralJoints();
    bool WriteCompositeLinerProperties();
    bool WriteCompositeBeams();
    // A keyed block to the file once its content was filled; false, and
    // nothing written, when filling it failed.
    bool WriteBlock(GKT_FileSection& section, bool filled);

    std::string FormatMaterial(int number, const CMaterialProperties& material, const CMaterialStageFactors& factors,
                               int mode);
    std::string FormatLinerChange(const CLinerProperties& liner, int stage);
    // False, naming the property, when a number of its text was not finite.
    bool CheckFinite(std::string_view section, std::string_view kind, const std::string& name, int number);

    // The mesh's element array, built for the element numbers of this write
    // and freed once, by the write or by the destructor.
    void BuildElementArray();
    void FreeElementArray();

    GKT_TextFile& file_;
    CModelFileDocument& document_;
    CProjectSettings& settings_;
    CStageMesh* mesh_;
    bool snapshot_;
    GKT_Units units_;
    CMaterialMesh* material_mesh_ = nullptr;
    std::filesystem::path binary_mesh_path_;
    std::string pending_;
    std::string error_text_;
    int element_count_ = 0;
    int written_element_count_ = 0;
    // The mesh holds an element array this writer built and has not freed.
    bool holds_element_array_ = false;
    int nodes_before_layers_ = -1;
    int nodes_after_layers_ = -1;
    bool element_values_ = false;
    CPropertyMarks material_marks_, bolt_marks_, liner_marks_, joint_marks_;
    CPropertyMarks composite_liner_marks_, composite_joint_marks_;
    CPropertyMarks structural_liner_marks_, structural_joint_marks_;
    CSolverNumberFormat format_;

    // The state of the stage blocks across the stages of one write.
    int element_counter_ = 0;
    int first_joint_number_ = 0;
    int bolt_counter_ = 0;
    bool edge_loads_collected_ = false;
    std::vector<CElementSideLoad> edge_loads_;
    std::vector<double> body_force_sum_, seismic_weight_sum_;
    bool effective_ratios_ = false;
    bool WriteStageBlocks(int stage);
    void WriteStressRows(int stage, bool accumulate);
    void WriteConstantStresses(bool& first, int stage, bool accumulate);
    void WriteGravityStresses(bool& first, int stage, bool accumulate);
    // The steps both field stress types share: the zero rows of elements
    // loaded otherwise, then element_row(element, material, factor) for each
    // element that takes the field stress, then joint_row(joint, number,
    // node count, nodes, split factor) for each joint that does.
    template <class ElementRow, class JointRow>
    void WalkStressRows(bool& first, int stage, bool accumulate, ElementRow element_row, JointRow joint_row);
    static void SortEdgeLoads(std::vector<CElementSideLoad>& loads);
    static double GetJointPressureAtStage(const std::vector<CJointProperties>& joints, int property, int stage,
                                          int install, bool& liner_side_only);
    // The side-1 and side-3 rows of a joint's traction (qx, qy), each ended by a line end.
    void FormatJointTractionRows(int count, int number, double qx, double qy, std::string& side1,
                                 std::string& side3) const;
    void NormalLoad(const std::array<int, 6>& nodes, double p, double& qx, double& qy) const;
    // The section's header goes before the first row of a call.
    void WriteStressRow(bool& first, bool accumulate, const std::string& row);
    // Means of the corners at the stage, and of a joint's 4 or 6 nodes.
    DPoint ElementCentroid(int element, int stage) const;
    DPoint JointCentroid(int count, const std::array<int, 6>& nodes) const;
    // The vertical stress by the column above the point or by its depth.
    CFieldStress GravityStressAt(const CGravityFieldStress& g, const DPoint& at, double u, int stage) const;
    void WriteBodyForceRow(bool& first, int element, double value);
    void WriteSeismicBodyForceRow(bool& first, int element, double weight);
    void ReverseSeismicBodyForce(bool& first, int element);
    void WriteLinerBodyForces(const std::vector<std::pair<int, double>>& weights);
    void EnsureElementSums();
    // A bolt line is shortened about its midpoint before it is crossed with
    // the mesh, so that a bolt ending on an element side is not taken into the
    // element beyond it.
    static constexpr double kBoltCrossingScale = 0.999;
    // The tieback's free and bonded parts crossed with the mesh.
    void CutTieback(const CSupport_Bolts& bolt, CSupport_Bolts& free_part, CSupport_Bolts& bonded_part);
    // Each bolt writer gives the bolt its element number first; the queens
    // and shear headers put the group text after the material.
    // The section's keyword goes before the first row.
    void WriteDeleteRow(bool& first, int number);
    void WriteAnchoredBolt(CSupport_Bolts& b, const std::string& material);
    void WriteQueensBolt(CSupport_Bolts& b, const std::string& group_text, const std::string& material);
    void WriteShearBolt(const CSupport_Bolts& b, const std::string& group_text, const std::string& material,
                        int number);
    void WriteBoltCrossingRows(const CSupport_Bolts& b);
};
