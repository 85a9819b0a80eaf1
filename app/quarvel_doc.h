#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/doc_change_flags.h"
#include "app/interactive_mode.h"
#include "app/interface_doc.h"
#include "app/model_interfaces.h"
#include "app/tool_settings.h"
#include "model/file/model_file_context.h"
#include "model/meshes/mesh_data_transfer.h"
#include "model/objects/boundaries/boundary_sets.h"
#include "model/objects/boundaries/quarvel_validation_rules.h"
#include "model/objects/settings/project_settings.h"

class C2DPoint;
class CBound_External;
struct DPoint;
class CPointList;
class CPolyLine;
class CProgressDialog;
class CMeshCommandProgress;
enum class MeshCommandPhase : int;
struct CMappedRegion;
struct CStagedRestraint;
class CEnt_Discretization;
class CEnt_GroundElevation;
class CEnt_QuarvelBoltPattern;
class CEnt_Ruler;
class CEnt_StressBlock;
class CKessaImportLink;
class CMainFrame;
class GKT_StatusBar;
class GKT_ViewMapper;
class CMaterialMesh;
class CMeasure_Image;
class CModelFileService;
class CPiezometricLineEntity;
class CQuarvelApp;
class CQuarvelViewLink;
class CStageMesh;
class GKT_PolylineInput;
class GKT_ReadProgress;

// The model document: one finite-element model. It holds the objects that
// make the drawing a model (project settings, meshes, discretization, the
// default entities), the running interactive mode, what an edit touched and
// the current settings of the editing tools; every edit ends in its commit,
// which validates, runs the dependent rebuilds in a fixed order and records
// exactly one undo step.
class CQuarvelDoc : public CInterfaceDoc, public CQuarvelDocLink, public CModelFileContext {
public:
    static constexpr plat::ClassInfo class_info{"CQuarvelDoc", &CInterfaceDoc::class_info, nullptr};
    const plat::ClassInfo* GetRuntimeClass() const override { return &class_info; }

    // Type and draw orders of the default entities.
    enum : int {
        kTypeReferenceMarker = 1011,
        kTypeTraceImage = 1023,
        kTypeAuxiliary = 9002,
        kDrawOrderTraceImage = 2001,
        kDrawOrderTraceImageSecond = 2018,
        kDrawOrderGridBelow = 2013,
        kDrawOrderMarker = 2014,
        kDrawOrderRuler = 3005,
        kDrawOrderInput = 3000,
    };
    // The data-tip modes of a model.
    enum : int { kDataTipMode = 117, kExcludedDataTipMode = 119 };
    static constexpr double kNoProgramVersion = 0.0;

    // app: the application whose settings a new model takes (author,
    // company, custom discretization, automatic liner removal); null: the
    // defaults.
    explicit CQuarvelDoc(const GKT_DocServices& services, CQuarvelApp* app = nullptr);
    ~CQuarvelDoc() override;

    // Lifecycle, behind the framework's slots.
    void initialize() override { Initialize(); }
    void Initialize();
    void create_polyline_input() override { CreateDefaultEntities(); }
    void CreateDefaultEntities();
    // The model file with the drawing tools beside it (ToolsFileBeside), for
    // a user's file and for an undo snapshot alike. A save that fails has
    // said why and left the files there as they were; a read replaces the
    // model and the tools only once both were read whole, and a read that
    // fails leaves the document as it was.
    bool write_to_path(const std::filesystem::path& path, bool snapshot) override;
    bool read_from_path(const std::filesystem::path& path, bool snapshot) override;
    bool WriteModelFile(const std::filesystem::path& path, bool snapshot);
    bool ReadModelFile(const std::filesystem::path& path, bool snapshot);
    // The compressed project (".fez", also ".zip"): the model file packed
    // with its groundwater input and its drawing tools; an archive made
    // before the tools went into it opens with the tools file beside it.
    bool SaveCompressed(const std::filesystem::path& path);
    bool OpenCompressed(const std::filesystem::path& path);
    // A compressed path goes to the compressed project, any other to the
    // model file.
    bool OnSaveDocument(const std::filesystem::path& path) override;
    // The framework's drawing file that holds a model's drawing tools: the
    // model file's base with ".gkt".
    static std::filesystem::path ToolsFileBeside(const std::filesystem::path& model_file);
    void reset_entities() override;
    void ResetEntities();
    void apply_drawing_aid_defaults() override;
    void set_default_filter_slot() override;
    void cancel_operation() override { CancelOperation(); }
    void CancelOperation();
    bool OnNewDocument() override;
    // The property tables of the default properties file into the new model.
    void LoadDefaultProperties();
    void OnCloseDocument() override;
    void SetModifiedFlag(bool modified = true) override;
    // ".fez" and ".zip": the compressed project.
    bool is_zip_path(const std::filesystem::path& path) const override;
    void write_info_report(CInfoViewer* viewer) override { WriteInfoReport(viewer); }
    // The text of a new Info Viewer: the unit-systems summary when the
    // Unit System Summary command asked for it, else the model report of
    // the report service (an empty text without one).
    void WriteInfoReport(CInfoViewer* viewer);
    void build_validation_rules() override { BuildValidationRules(false); }
    std::string validate_model() override;

    // Every material, liner, joint and bolt record, the gravity and constant
    // field stress to the defaults of the document's unit system.
    void ApplyUnitSystemDefaults();
    // An imported entity's staging: installed at the stage, removed at the
    // stage count, not removed.
    void InitEntityStages(CEntity& entity, int install_stage);
    CEntity* GetExternalBoundary();
    // Groundwater by finite elements, not axisymmetric, and a mesh.
    bool UsesFEGroundwater() const;

    // Piezometric line numbers and pore pressures.
    void RebuildPiezoPool();
    void ClearStalePiezoNumbers();
    bool IsPiezoNumberUsed(const CPiezometricLineEntity& line, int stage) const;
    // Every stage's pore pressures into the analysis mesh, all of them or
    // none; false with the stage and the cause. Nothing by finite elements.
    bool ComputePorePressures(bool element_values, std::string& error) override;

    // The commit.
    CDocChangeFlags& GetChangeFlags() { return change_flags_; }
    void TakeBoundarySnapshot();
    // Puts back what the snapshot holds; nothing without one.
    void RestoreBoundarySnapshot();
    void DiscardBoundarySnapshot();
    // Taken and not yet put back or discarded; the snapshot of a model
    // without boundaries is empty and puts back a model without them.
    bool HasBoundarySnapshot() const { return boundary_snapshot_taken_; }
    // A vertex of one boundary at the place of another's vertex is joined to
    // it: after an edit that moved vertices of boundaries (coordinates
    // typed, moved, scaled, rotated), each unmoved vertex of another
    // boundary at a moved vertex's old place goes to its new place, as a
    // joined end follows in a CAD model. The snapshot tells the old places;
    // nothing moves when the edit added, removed or reshaped boundaries
    // (their vertex counts differ). The number of vertices moved.
    int FollowJoinedVertices();
    // Warns, in one message naming each, of material and stage boundaries
    // with an end that touches no other boundary (so parting no regions);
    // once for the same model until the next commit. True when it warned.
    bool WarnDanglingEnds();
    void BuildValidationRules(bool report_only);
    // The rules in report mode; false with the first failure's message.
    bool ValidateModel(std::string& message);
    // The rebuilds the change flags name. With return_message a failed
    // validation's message goes to the caller (message may be null);
    // otherwise it is shown, the offender selected.
    bool CommitChanges(bool return_message, std::string* message);
    // The commit with one undo step under the action name; a failed
    // validation puts the boundaries back and records nothing.
    bool CommitEdit(const std::string& action_name);
    void RebuildMaterialRegions();
    void ApplyMaterialColours();
    // Rebuilds each load group on its boundaries' segments (unless
    // groups_rebuilt: a refit just did) and puts its loads on the mesh;
    // groundwater_only: the groundwater loads alone, which follow the pore
    // pressures.
    void ApplyTractionsToMesh(bool groundwater_only, bool groups_rebuilt = false);
    void UpdateLoadScale();
    void UpdateBoltsFromMesh();
    void UpdateStructuralFromMesh();
    void RebuildPondedWater();
    void ShowOffender(CEntity* entity);
    // Joints and structural interfaces installed outside the model's stages
    // are installed at stage 0.
    void ClampInstallStages();

    // What a change of the project settings does to the model beside the
    // settings themselves; the caller commits.
    //
    // The stage count changed from old_count: the seismic stage kept within
    // the stages, bolts removed at the old count (never removed) now removed
    // at the new one, displacement resets beyond the count dropped.
    void ApplyStageCountChange(int old_count);
    // The supports that a stage count lowered from old_count to count leaves
    // installed, or removed, after its last stage: bolts, liner elements of
    // the analysis mesh, springs, joints and structural interfaces.
    struct SupportsBeyondStages {
        int bolts_installed = 0, bolts_removed = 0;
        int liners_installed = 0, liners_removed = 0;
        int springs_installed = 0, springs_removed = 0;
        int joints_installed = 0;
        bool Any() const {
            return bolts_installed + bolts_removed + liners_installed + liners_removed + springs_installed +
                       springs_removed + joints_installed >
                   0;
        }
    };
    SupportsBeyondStages FindSupportsBeyondStages(int count, int old_count);
    // Those supports installed, or removed, at the last stage of count
    // instead; one installed there stays to the end.
    void MoveSupportsToLastStage(int count, int old_count);
    // The per-stage marks of every material, joint and liner record from the
    // stage index on cleared, so that no stage beyond the last carries one.
    void ClearStageMarksFrom(int first_stage);
    // Every object of the kinds given that the settings no longer allow
    // (structural interfaces, joints, bolts, water pressure grids,
    // piezometric lines; other codes are ignored) removed; joints and
    // interfaces take the mesh and the discretization with its regions.
    void RemoveExcludedKinds(const std::vector<int>& kinds);
    // The document's unit system becomes the one new models take; nothing
    // when the key cannot be opened.
    void StoreUnitSystemForNewModels();

    // The edits the interactive modes ask for once the user has picked what
    // they apply to. A refusal answers false and changes nothing; everything
    // else ends in CommitEdit under a readable name.
    //
    // The entity kinds a mode may pick; none for a mode that picks nothing.
    static std::vector<int> GetPickableKinds(InteractiveMode mode);
    // The singular or plural type name of an entity kind; empty for a kind
    // that names no model entity.
    static std::string TypeNameOfKind(int kind, bool plural);
    // A boundary is selected or has a selected vertex.
    bool HasSelectedBoundaryGeometry();
    bool DeleteSelectedBoundaries();
    // False, after saying so, when deleting the selected vertices would leave
    // a polyline of the pickable kinds too few (3 closed, 2 open).
    bool CheckVertexDeletion();
    bool DeleteSelectedVertices();
    bool MoveSelectedVertices();
    bool CopyMoveBoundaries();
    // The drawing input's polyline as a new entity of its target's kind.
    bool AddDrawnBoundary();
    // The external boundary built around the excavations (kind 0 box, 1
    // circle, 2 hull) or as it is (3), added and committed; any other kind,
    // or a shape that cannot be built (said why), deletes it and answers
    // false.
    bool AddExternalBoundary(std::unique_ptr<CBound_External> boundary, int kind);
    // The restraint tool on the picked segments, vertices or mesh nodes.
    bool ApplyRestraints();
    // The mesh nodes along a segment (ending at the vertex) or at a vertex,
    // with the nodes coincident with them; staged may be null. Whether any
    // node took the restraint.
    bool ApplyRestraintToSegment(const CPolyLine& line, int segment, bool restrain, int code, double x, double y,
                                 bool include_ends, const CStagedRestraint* staged);
    bool ApplyRestraintAtVertex(const CPolyLine& line, int vertex, bool restrain, int code, double x, double y,
                                const CStagedRestraint* staged);
    // The restraints an imported model brings along its polylines; no commit.
    void FreeAlongPolyline(const CPointList& points);
    void PinFourPointPolyline(const CPointList& points);
    void PinAlongPolyline(const CPointList& points);
    bool InstallInterfacesAtStage(int stage);
    bool DeleteDistributedLoads();
    bool EditDistributedLoads();
    // The groundwater tool on the picked segments (mode 75), vertices (76)
    // or mesh nodes (77).
    bool SetGroundwaterCondition();
    void ClearInfiltrationAtSelection(int selection_mode);
    bool StretchBolts();
    bool ConvertBoundaries();
    bool ChangeJointEndCondition(bool close);
    // Whether the picked joint ends agree; open tells how.
    bool GetSelectedJointEndsOpen(bool& open);
    void SaveModeForInterrupt();
    void RestoreInterruptedMode();
    bool HasInterruptedMode() const { return mode_saved_ != 0; }
    // Before a boundary edit on a discretized or meshed model: the question
    // whether to reset them, unless switched off; on yes both are reset and
    // committed. False when the edit must not start. The reset commits a
    // step of its own: the edit takes its boundary snapshot afterwards.
    bool ConfirmResetMesh();
    // The registry's "Prompts", "Ask Reset Mesh": on unless the value is
    // there and false.
    bool IsResetMeshPromptOn() const;
    void SetResetMeshPromptOn(bool on);
    // The analysis mesh (its data kept for the next one) and, unless kept,
    // the discretization and its control regions; whether anything went.
    bool ResetMeshAndDiscretization(bool keep_discretizations, bool keep_regions);
    void ApplyJointPropertiesToMesh();
    // The analysis mesh's infinite elements on its external boundary, made
    // or removed; nothing without a mesh.
    void AddInfiniteElements();
    void RemoveInfiniteElements();
    // The analysis mesh refined inside the window of the two corners (in
    // any order), its supports, loads and joints carried over; false, and
    // nothing done, without a mesh or an element centre in the window.
    bool IncreaseElementDensity(const DPoint& corner1, const DPoint& corner2);
    // The boundaries' divisions halved inside the window of the two corners,
    // and a meshed model meshed again, as one step; false, and nothing done,
    // when the window meets no boundary segment or the divisions are
    // refused (said why). A mesh that cannot be made again has said why and
    // the model goes back to what the last step recorded.
    bool IncreaseDiscretizationDensity(const DPoint& corner1, const DPoint& corner2);
    // An imported or newly drawn external boundary: the model validated
    // (false with the rule's message), a radial mesh made graded when
    // asked, and the large-coordinates warning.
    bool AcceptImportedModel(CEntity* external, std::string& message, bool radial_to_graded);
    // Read: whether to warn. Write: never warn again (answers false).
    bool WarnLargeCoordinatesSetting(bool write);
    void CheckLargeCoordinates();

    // The assignments the modes make on picked bolts, boundary segments and
    // mesh nodes, from the tool settings unless an argument gives the value.
    // Each answers whether it changed the model, which it then committed
    // under a readable name; stages are 0-based.
    //
    // The selected bolts installed (or removed) at the stage; an install at
    // or after the remove stage makes them never removed, a remove at or
    // before the install stage installs them at 0.
    bool InstallRemoveBolts(bool install, int stage);
    bool AssignBoltProperty(int property_index);
    // What ApplyLinerOperation does on the marked segments' mesh edges.
    enum LinerOperationCode : int {
        kLinerAdd = 0,
        kLinerDelete = 1,
        kLinerReverse = 2,
        kLinerInstall = 3,
        kLinerRemove = 4,
        kLinerSetProperty = 5,
    };
    // stage: the stage of kLinerInstall and kLinerRemove (kLinerAdd takes
    // the record's install stage). False without an analysis mesh.
    bool ApplyLinerOperation(int stage, int code, const CLinerOperation& record);
    // Liner moments (or hinges) added at, or deleted from, the selected mesh
    // nodes; added only at liner ends. The running operation ends.
    bool ApplyLinerHingesMoments(bool moments, bool remove);
    // The tool settings' nodal force (or spring) on the selected mesh nodes,
    // or theirs deleted. The running operation ends.
    bool ApplyNodalForces(bool remove);
    bool ApplyNodalSprings(bool remove);
    // The joint (modes 25, 26) or structural-interface (28, 29) property of
    // the tool settings on the picked segments; false in any other mode.
    bool AssignInterfaceProperty();
    // The mesh's node selection made anew from the selected vertices and the
    // marked segments of every boundary; nothing without an analysis mesh.
    void SelectMeshNodesFromBoundaries();
    // The Seismic Loading dialog on the loading settings; OK commits.
    void OnSeismicLoading();
    bool CanSetSeismicLoading() const;

    // Discretizing and meshing.
    //
    // The entity's control regions replaced by the mesh set-up's defaults;
    // false, after showing why, when the set-up refuses them.
    bool SetAutomaticDiscretization(CEnt_Discretization& entity);
    // Every boundary discretized by the set-up after the mesh and the old
    // divisions went (regions kept), the counts in the status bar; false,
    // after showing why, when refused. The caller commits.
    bool Discretize();
    // The Segment Discretization dialog on the marked segments, recorded
    // as custom divisions and committed; false on Cancel or refusal.
    bool CustomDiscretizeSegments();
    // The generator on the analysis mesh with the set-up's codes; false on
    // failure, a cancel, or a refused radial external boundary.
    bool CreateMeshFromSetup();
    // The analysis mesh built from the discretized boundaries with the data
    // of the previous mesh put back; the progress goes to the window given.
    // False, the model unmeshed and its external boundary as it was, when
    // no mesh results (the generator's reason shown, a cancel silent). The
    // caller commits.
    bool CreateMesh();
    bool CreateMesh(CProgressDialog& progress);
    // The Discretize and Mesh and the Mesh commands, each one undo step
    // under the progress window given, its phases reported to it. A
    // Cancel leaves the model as it was before the command and records
    // nothing. A mesh that cannot be made has said why; Discretize and
    // Mesh then records the discretization alone, Mesh nothing.
    bool DiscretizeAndMeshModel(CMeshCommandProgress& progress);
    bool MeshModel(CMeshCommandProgress& progress);
    // Whether a mesh of about that many elements fits in the memory the
    // program may still take; false after saying so.
    bool CheckMeshMemory(long long elements);
    // The generator's reason for a mesh it could not make, led by the element
    // type and the material region where it failed when the reason names a
    // point; otherwise the reason as it stands.
    std::string DescribeMeshFailure(const std::string& reason);
    // The radial rule: one excavation and no material, joint, structural
    // interface or stage boundary.
    bool QualifiesForRadialMesh();
    bool RebuildExternalFromRadialMesh();
    // The main frame's message pane.
    void ShowMessageText(const std::string& text);
    // "Elements: %d      Nodes: %d" of the analysis mesh's first stage;
    // empty without a mesh.
    std::string MeshCountsText() const;

    // Mapped meshing and mesh checks.
    //
    // Each mapping rebuilds the analysis mesh with the structured mesh of a
    // three- or four-sided region, puts the mesh's data back on it and
    // commits; a rebuild that fails leaves the document as it was before the
    // step, the generator's reason shown. Every candidate region of the
    // material mesh in turn, then the notice of what could not be mapped.
    void AutomaticMappedMesh();
    // The region the marked segments close (mode 35 four, 36 three sides);
    // false, after saying why, when they do not close one.
    bool OnManualMappedMesh();
    // The candidate region around the clicked point; false after the notice.
    bool MappedMeshAtPoint(const DPoint& point);
    // Checks every stage for pieces that hang apart; after a check that
    // found some it clears them instead.
    void OnContiguousMeshCheck();
    void OnShowMeshQuality();
    void OnDefineMeshQuality();
    // Forgets the custom divisions and discretizes again when discretized.
    void ResetCustomDiscretization();
    bool CanResetCustomDiscretization() const;

    // Opening and saving: the road by extension, the save dialog's filters,
    // the sibling programs' imports and the property import.
    bool OnOpenDocument(const std::filesystem::path& path) override;
    bool DoSave(const std::filesystem::path& path, bool replace = true) override;
    struct SaveFilter {
        std::string filter;
        std::string extension;
    };
    // The save dialog's filter and default extension: by the document's path
    // when it has one of the model's extensions, else by the setting.
    static SaveFilter ChooseSaveFilter(const std::filesystem::path& path, bool prefer_uncompressed);
    // A model of the sibling programs (".kes", ".vnt") through the importer
    // the program installed; without one the user is told that the import
    // is not available. The Kessa import asks for its options first, then
    // meshes (or takes the file's groundwater mesh), restrains the ground
    // surface and the lower boundary and applies the loads as chosen. False,
    // after saying why, when the model could not be taken.
    bool ImportKessaModel(const std::filesystem::path& path);
    bool ImportVantleModel(const std::filesystem::path& path);
    // After an import: the title takes ".fez", the path is cleared and the
    // model is modified, so that the next Save asks for a name.
    void RenameImportedModel();
    void OnImportProperties();
    // A composite liner of a kind with joint layers (3 to 6).
    bool HasJointedCompositeLiners() const;

    // The document's own commands and the properties in use.
    //
    // The model to the desktop's mail program: its file, or a compressed
    // copy while it is unsaved or modified, with the groundwater input of a
    // finite-element groundwater model's project file beside it.
    void OnSendMail();
    // What Send by E-Mail attaches for the file sent: the paths and the
    // names (the document's title with the file's extension).
    void MailAttachments(const std::filesystem::path& file, std::vector<std::filesystem::path>& paths,
                         std::vector<std::string>& names) const;
    // The title without a trailing ".fez" or ".fea".
    std::string MailTitle() const;
    void OnAllMaterialsElastic();
    void OnGrayscale();
    void OnAutomaticLinerRemoval();
    // A new Info Viewer of the model showing the summary of the unit systems.
    void OnUnitSystemSummary();
    // One byte per table record, the lists sized by the caller (materials:
    // entry j for material number j + 1).
    struct UsedProperties {
        std::vector<std::uint8_t> materials, joints, bolts, liners, composites, structurals;
    };
    void CollectUsedProperties(UsedProperties& used);

    // Editing a boundary's vertices in the coordinate table: the one
    // selected entity, its vertex numbers shown (through the view's mapper,
    // when given) while the table is open. True when the vertices changed
    // and the commit succeeded; nothing is committed without a change. The
    // caller's mode ends afterwards.
    bool EditBoundaryCoordinates(GKT_ViewMapper* mapper);

    // The link of the main frame.
    void ReturnToIdle() override;
    void ClearChangeFlags() override { change_flags_.Clear(); }

    // The model-file service's view of the document.
    GKT_EntityManager& GetEntityManager() override { return get_entity_manager(); }
    CStageMesh* GetAnalysisMesh() override { return stage_mesh_; }
    CMaterialMesh* GetMaterialMesh() override { return material_mesh_; }
    CMaterialMesh* GetBeforeEditMaterialMesh() override { return previous_material_mesh_.get(); }
    GKT_Units& GetUnits() override { return get_units(); }
    bool UsesFEGroundwater() override { return std::as_const(*this).UsesFEGroundwater(); }
    std::filesystem::path GetGroundwaterPath() const override { return groundwater_path_; }
    void SetGroundwaterPath(const std::filesystem::path& path) override { groundwater_path_ = path; }
    void BeginTakingModel() override;
    void SelectUnitSystem(int code) override;
    void SetAutoLinerRemoval(bool on) override { auto_liner_removal_ = on ? 1 : 0; }
    // An older file kept boundary divisions for a model never discretized,
    // and its boundaries predate the geometry rules: both are put right.
    std::string RepairOlderBoundaries() override;
    void TakeMeshes(CStageMesh* analysis, std::unique_ptr<CMaterialMesh> current,
                    std::unique_ptr<CMaterialMesh> before_edit) override;
    CProjectSettings& GetProjectSettings() override { return *settings_; }
    bool GetAutoLinerRemoval() const override { return auto_liner_removal_ != 0; }
    std::string GetVersionText() const override { return version_text_; }
    // The program version the model writer writes; empty: the running program's.
    void SetVersionText(std::string text) { version_text_ = std::move(text); }

    // The model's objects; null while absent.
    CProjectSettings* GetSettings() const { return settings_; }
    CStageMesh* GetStageMesh() const { return stage_mesh_; }
    CMaterialMesh* GetMaterialMesh() const { return material_mesh_; }
    CMaterialMesh* GetPreviousMaterialMesh() const { return previous_material_mesh_.get(); }
    CEnt_Discretization* GetDiscretization() const override { return discretization_; }
    CEnt_Discretization* GetCustomDivisions() const { return custom_divisions_.get(); }
    CEnt_Ruler* GetRuler() const { return ruler_; }
    C2DPoint* GetReferenceMarker() const { return reference_marker_; }
    CEnt_StressBlock* GetStressBlock() const { return stress_block_; }
    CEnt_GroundElevation* GetGroundElevation() const { return ground_elevation_; }
    CEnt_QuarvelBoltPattern* GetBoltPattern() const { return bolt_pattern_; }
    GKT_PolylineInput* GetBoundaryInput() const { return boundary_input_; }
    CMeasure_Image* GetTraceImage() const { return trace_image_; }
    CMeshDataTransfer& GetMeshDataTransfer() { return mesh_data_; }
    CToolSettings& GetToolSettings() { return tool_settings_; }
    const CToolSettings& GetToolSettings() const { return tool_settings_; }
    CQuarvelValidationRules& GetValidationRules() { return validation_rules_; }
    // The two hooks a view puts on its mapper: the project settings and the
    // entity list, each followed through the resets that make them anew.
    CProjectSettingsHook& GetSettingsHook();
    GKT_ViewOptionsBase& GetEntityListHook();
    double GetProgramVersion() const { return program_version_; }
    bool IsGreyscale() const { return greyscale_ != 0; }
    void SetGreyscale(bool on) { greyscale_ = on ? 1 : 0; }
    // From the start of closing on: the modes end without opening anything anew.
    bool IsClosing() const { return closing_; }
    bool IsUnitSummaryAsked() const { return unit_summary_ != 0; }
    void SetUnitSummaryAsked(bool on) { unit_summary_ = on ? 1 : 0; }

    // The running interactive mode (0 none), its sub-state, and the two
    // saved while a middle-button pan interrupts it.
    int mode = 0;
    int mode_state = 0;
    int saved_mode = 0;
    int saved_mode_state = 0;
    // The entities interactive modes are building; not owned.
    CEntity* mode_entity = nullptr;
    CEntity* second_mode_entity = nullptr;
    // Set while Add Vertices has inserted vertices its end has not yet
    // committed.
    bool added_vertex = false;

private:
    // The mapping's rebuild for the region just added to the mesh's list
    // (mapped meshing regions before: what a refusal puts back), with its
    // undo name.
    bool BuildMappedRegion(const std::vector<CMappedRegion>& regions_before, const std::string& undo_name);
    class SettingsHook;
    class EntityListHook;

    // The Kessa groundwater mesh file as the analysis mesh, its element type
    // the model's; false, nothing kept, when it cannot be read.
    bool ImportKessaGroundwaterMesh(CKessaImportLink& kessa, const std::filesystem::path& path,
                                    bool add_midside_nodes);

    void clear_member_pointers();
    void RegisterDocumentCommands();
    void RegisterAssignmentCommands();
    void apply_manager_options();
    void read_unit_system();
    // The drawing tools written beside the model, then the model; the old
    // tools come back when the model could not be written.
    bool write_with_tools(const std::filesystem::path& path, bool snapshot, const std::function<bool()>& write_model);
    // The tools read aside, then the model; the tools are placed only when
    // the model was read. With from_archive the read hands over the tools it
    // found (the file, its name for messages, or why it could not be taken);
    // the file beside the path is read only when it found none.
    using TakeTools =
        std::function<void(const std::filesystem::path& file, const std::string& name, const std::string& error)>;
    bool read_with_tools(const std::filesystem::path& path, bool snapshot, bool from_archive,
                         const std::function<bool(GKT_ReadProgress*, const TakeTools&)>& read_model);
    // The drawing tools to the file, the user told why when they cannot be;
    // the message names the file the user chose, which holds or pairs them.
    bool write_tools_file(const std::filesystem::path& tools, const std::filesystem::path& chosen, bool snapshot);
    // The running mesh command's phase starts here, when one runs.
    void EnterMeshPhase(MeshCommandPhase phase, long long count);
    bool RunMeshCommand(bool discretize, CMeshCommandProgress& progress);
    // The element count the set-up asks for, for the progress and the
    // memory estimate: the uniform mesh's count, else one from the
    // discretized boundaries.
    long long ExpectedElementCount();
    // The steps of an open after the model and the tools were taken.
    void finish_reading(GKT_StatusBar* bar);
    std::string snapshot_read_error() override { return read_error_; }
    // The model's views and the active one, through the view link.
    CQuarvelViewLink* active_model_view() const;
    CMainFrame* main_frame() const;

    CQuarvelApp* app_ = nullptr;
    bool closing_ = false;
    std::unique_ptr<SettingsHook> settings_hook_;
    std::unique_ptr<EntityListHook> entity_list_hook_;
    std::filesystem::path groundwater_path_;
    CMeshDataTransfer mesh_data_;
    CQuarvelValidationRules validation_rules_;
    CDocChangeFlags change_flags_;
    CBoundarySnapshot boundary_snapshot_;
    // Counts the commits; the dangling-end warning was last given at this one.
    long long commit_serial_ = 0;
    long long dangling_warned_at_ = -1;
    bool boundary_snapshot_taken_ = false;
    CToolSettings tool_settings_;
    double program_version_ = kNoProgramVersion;
    std::string version_text_;
    std::unique_ptr<CModelFileService> file_service_;
    // Why the last read failed.
    std::string read_error_;

    // The mesh command running, whose phases the steps report; not owned.
    CMeshCommandProgress* mesh_command_ = nullptr;
    // The element count whose memory the running mesh command has checked.
    long long mesh_command_checked_ = -1;
    CProjectSettings* settings_ = nullptr;
    CStageMesh* stage_mesh_ = nullptr;
    CMaterialMesh* material_mesh_ = nullptr;
    std::unique_ptr<CMaterialMesh> previous_material_mesh_;
    CEnt_Discretization* discretization_ = nullptr;
    std::unique_ptr<CEnt_Discretization> custom_divisions_;
    CEnt_Ruler* ruler_ = nullptr;
    C2DPoint* reference_marker_ = nullptr;
    CEnt_StressBlock* stress_block_ = nullptr;
    CEnt_GroundElevation* ground_elevation_ = nullptr;
    CEnt_QuarvelBoltPattern* bolt_pattern_ = nullptr;
    GKT_PolylineInput* boundary_input_ = nullptr;
    CMeasure_Image* trace_image_ = nullptr;

    std::uint8_t greyscale_ = 0;
    std::uint8_t auto_liner_removal_ = 1;
    std::uint8_t unit_summary_ = 0;
    std::uint8_t mode_saved_ = 0;

    inline static const plat::ClassRegistrar plat_class_registrar_{class_info};
};
