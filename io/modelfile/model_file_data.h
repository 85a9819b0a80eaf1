#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "framework/core/dpoint.h"
#include "framework/core/units.h"
#include "mesh/generator/boundary_table.h"
#include "mesh/generator/element_triangle.h"
#include "mesh/generator/staged_values.h"
#include "model/objects/boundaries/discretization_region.h"
#include "model/objects/lists/boundary_list.h"
#include "model/objects/lists/model_entity_lists.h"
#include "model/objects/lists/traction_group_list.h"
#include "model/objects/settings/project_settings.h"
#include "model/objects/settings/property_tables.h"

class QXMesh;

// The four corner ids of a joint element row as a set key.
struct CJointCornersHash {
    std::size_t operator()(const std::array<int, 4>& c) const noexcept {
        std::size_t h = 0;
        for (const int n : c) h = h * 1000003u ^ std::size_t(std::uint32_t(n));
        return h;
    }
};

// The values of the analysis settings block as read (the reader's solver
// codes: 2 Gauss elimination, 1 Jacobi, 0 conjugate gradient; the options:
// 0 plane strain, 1 plane stress, 2 axisymmetric, 3 solid).
struct CFileAnalysisValues {
    enum : int { kSolverConjugateGradient = 0, kSolverJacobi = 1, kSolverGauss = 2 };
    enum : int { kPlaneStrain = 0, kPlaneStress = 1, kAxisymmetric = 2, kSolid = 3 };

    bool operator==(const CFileAnalysisValues&) const = default;

    std::string title = "Quarvel - Finite Element Analysis of Excavations in Rock";
    std::string analysis;
    bool explicit_method = false;
    bool large_strain = false;
    bool large_displacement = false;
    int max_iterations = 500;
    double tolerance = 0.001;
    bool precision = false;
    int solver = kSolverGauss;
    int option = kPlaneStrain;
    int stage_count = 1;
    bool imperial = false;
    bool mesh_present = true;
    // Empty when the file gave none.
    std::string unit_system_name;
    bool strength_reduction = false;
    bool auto_srf = true;
    double srf_step = 0.2;
    double initial_srf = 1.0;
    double final_srf = 2.0;
    bool brittle_failure = true;
    int srf_iterations = 500;
    double srf_tolerance = 0.001;
    double delta_fs = 0.01;
    int accelerate_srf = 0;
    int user_defined_srf = 1;
    int srf_convergence_type = 0;
    int convergence_criterion = 0;
    // The load curve's steps; 0 automatic.
    int load_steps = 0;
};

// The values of the interface part's settings sections.
struct CFileModelValues {
    bool operator==(const CFileModelValues&) const = default;

    bool discretized = true;
    int wanted_element_count = 1500;
    // 1: the discretization regions are in use.
    int region_mode = 0;
    int mesh_type = 0;
    int element_type = 0;
    int excavation_nodes = 75;
    int external_nodes = 20;
    double radial_expansion = 3.0;
    double gradation = 0.1;
    // Used only with the solid analysis option.
    std::array<double, 3> solid_factors{1.0, 1.0, 1.0};
    double seismic_horizontal = 0.0;
    double seismic_vertical = 0.0;
    // Greater than 0: the seismic load is applied in one stage.
    int seismic_count = 0;
    int seismic_stage = 1;
    bool search_area_defined = false;
    double search_x1 = 0.0, search_y1 = 0.0, search_x2 = 0.0, search_y2 = 0.0;
    std::vector<int> displacement_control_stages;
    std::vector<std::string> stage_names;
    // The rows the property sections hold: materials, bolts, liners, joints,
    // composite liners, structural interfaces.
    std::array<int, 6> table_sizes{10, 5, 5, 5, 5, 5};
    // The nodes [first, end) that the writer added for composite layers.
    int composite_first = -1;
    int composite_end = -1;
    std::string summary_analysis, summary_author, summary_comments, summary_company;
    bool exterior_pinned = true;
};

// A field stress as the file gives it: the model's ("field stress") or a
// material's own ("advanced material properties").
struct CFileLoadingRecord {
    CFileLoadingRecord();
    bool operator==(const CFileLoadingRecord&) const = default;

    // -1 not given, 0 off, 1 on.
    int load_split_mode = -1;
    int custom_field_stress = 0;
    int field_stress_type = 0;
    CConstantFieldStress constant;
    CGravityFieldStress gravity;
    std::array<double, kStageCount> load_split{};
};

// The groundwater values of the interface part.
struct CFileGroundwaterValues {
    bool operator==(const CFileGroundwaterValues&) const = default;

    // The word after "gw_type:"; empty for piezometric lines.
    std::string method_word;
    int interpolation = 1;
    double unit_weight_of_water = 0.00981;
    bool water_and_stress = true;
    int iterations = 500;
    double tolerance = 1e-6;
    // Per piezometric line its number and vertex count, and all vertices as
    // one list x0, y0, x1, y1, ...
    std::vector<int> piezo_numbers;
    std::vector<int> piezo_counts;
    std::vector<double> piezo_coordinates;
    // The water pressure grid as three parallel lists.
    std::vector<double> grid_x, grid_y, grid_values;
    // Per stage the nodal pore pressures of the stage blocks (an import reads
    // them); empty when none were read.
    std::vector<std::vector<double>> stage_pore_pressures;
    std::vector<CUserDefinedFunction> user_functions;
};

// One vertex or discretization point of a boundary row of an older file.
struct CBoundaryVertexRecord {
    bool operator==(const CBoundaryVertexRecord&) const = default;

    // 1-based; 0 marks a discretization point.
    int number = 0;
    // The discretization points that follow the vertex.
    int point_count = 0;
    std::uint8_t selected = 0;
    std::uint8_t visible = 1;
    // -1 when the mesh gave none.
    int node = -1;
    double x = 0.0;
    double y = 0.0;
};

// A boundary of a file before the boundary list: each vertex record is
// followed by the points of the segment that ends at it, the first vertex by
// those of the closing segment.
struct CBoundaryRow {
    bool operator==(const CBoundaryRow&) const = default;

    int kind = CBoundaryTable::kExternal;
    int install_stage = 0;
    int end_condition = 0;
    int mesh_joint_id = -1;
    // A joint's property (0-based) of the oldest files' joint line; -1 none.
    int joint_property = -1;
    // The mesh's internal boundary made from the row; -1 when none.
    int mesh_boundary = -1;
    std::vector<CBoundaryVertexRecord> records;
};

// One bolt element row of a bolt: its number (the row's place for queens and
// shear bolts and the bonded part of a tieback), the crossed element and
// the points where it enters and leaves it.
struct CBoltElementRecord {
    int number = 0;
    int element = 0;
    DPoint entry{0.0, 0.0};
    DPoint exit{0.0, 0.0};
};

struct CBoltRow {
    enum : int { kAnchored = 0, kBonded, kQueens, kShear, kTieback };

    int kind = kAnchored;
    // Set for every row a reader takes; the loader makes a bolt of these.
    bool present = true;
    // 0-based.
    int property = 0;
    int group = 0;
    int install_stage = 0;
    int remove_stage = 0;
    DPoint first{0.0, 0.0};
    DPoint second{0.0, 0.0};
    // The solver element numbers of its bolt elements.
    std::vector<int> elements;
    std::vector<CBoltElementRecord> records;
};

struct CJointElementRecord {
    bool operator==(const CJointElementRecord&) const = default;

    int id = 0;
    // Four corners and two midside nodes (-1 for a 4-noded joint).
    std::array<int, 6> nodes{-1, -1, -1, -1, -1, -1};
    // The mesh's base end nodes of the joint element; -1 until found.
    int end_a = -1;
    int end_b = -1;
    int install_stage = 0;
    int remove_stage = 0;
    // 1-based.
    int property = 1;
};

// A joint boundary's points and, per segment, the joint element record on
// it (-1 for none).
struct CJointLine {
    std::vector<DPoint> points;
    std::vector<int> segment_joints;
};

// What a project-file reader keeps of the file until the loader turns it
// into the document's entities, tables and settings: every value with its
// default when the file does not give it. Defaults are numbers of the Metric
// MPa system and are never converted to the file's units (a file written by
// the program always gives its rows). The property tables are the document's
// records; those of a property base (SetPropertyBase) replace their defaults.
class CModelFileData : public CBoundaryTable {
public:
    enum : int { kMaterialEntries = 41, kTableEntries = 20 };

    CModelFileData();
    ~CModelFileData() override;
    CModelFileData(const CModelFileData&) = delete;
    CModelFileData& operator=(const CModelFileData&) = delete;

    // Every default above; the unit system (not owned, may be null) is the
    // one the settings block selects by name.
    void SetDefaults(GKT_Units* units);
    // The records the property rows are read over, in place of the defaults
    // above: what a row does not give (a bolt row gives only its type's
    // values, an older row stops short) and the entries past a table's size
    // keep the base's values. The document's own records, or a new
    // document's in the file's unit system, so that an open or an undo
    // loses none of them. Before Read().
    void SetPropertyBase(const CPropertyTables& base);

    // The analysis settings block.
    const CFileAnalysisValues& GetAnalysisValues() const { return analysis_; }
    int GetStageCount() const { return analysis_.stage_count; }
    const std::string& GetTitle() const { return analysis_.title; }
    const std::string& GetUnitSystemName() const { return analysis_.unit_system_name; }
    int GetMaxIterations() const { return analysis_.max_iterations; }
    int GetConvergenceCriterion() const { return analysis_.convergence_criterion; }
    int GetSolverType() const { return analysis_.solver; }
    double GetTolerance() const { return analysis_.tolerance; }
    int GetAnalysisOption() const { return analysis_.option; }
    bool GetPrecisionFlag() const { return analysis_.precision; }

    // The interface part's settings.
    const CFileModelValues& GetModelValues() const { return model_; }
    int GetMeshType() const { return model_.mesh_type; }
    int GetElementType() const { return model_.element_type; }
    int GetExcavationNodes() const { return model_.excavation_nodes; }
    int GetExternalNodes() const { return model_.external_nodes; }
    double GetRadialExpansion() const { return model_.radial_expansion; }
    bool GetSearchArea(double& x1, double& y1, double& x2, double& y2) const;
    void GetSeismicLoading(double& horizontal, double& vertical, bool& applied, int& stage) const;
    const CFileGroundwaterValues& GetGroundwaterValues() const { return groundwater_; }

    // The property tables; an index outside a table gives its default entry.
    const CMaterialProperties& GetMaterialEntry(int i) const;
    const CBoltProperties& GetBoltEntry(int i) const;
    // The cross-section area of bolt entry i that an older file's bolt rows
    // give (square metres); 0 when the file gives none or i is outside.
    double GetBoltArea(int i) const;
    const CLinerProperties& GetLinerEntry(int i) const;
    const CJointProperties& GetJointEntry(int i) const;
    // False outside the table.
    bool GetCompositeEntry(int i, CCompositeProperty& out) const;
    bool GetStructuralEntry(int i, CCompositeProperty& out) const;
    // The per-stage records of entry i at stage index s.
    const CMaterialStageFactors& GetMaterialStageFactors(int i, int s) const;
    const CHydraulicStageFactors& GetHydraulicStageFactors(int i, int s) const;
    const CMaterialLoadSplit& GetMaterialLoadSplit(int i, int s) const;
    const CLinerStageFactors& GetLinerStageEntry(int i, int s) const;
    const CJointStageFactors& GetJointStageEntry(int i, int s) const;
    // The model's field stress, and a material's own.
    const CFileLoadingRecord& GetLoadingRecord() const { return loading_; }
    const CFileLoadingRecord& GetMaterialLoadingRecord(int i) const;

    // The boundary table of older files (rows in reading order).
    int GetBoundaryCount() const override { return int(boundary_rows_.size()); }
    int GetBoundaryKind(int i) const override;
    // All records of the row: vertices and discretization points.
    int GetBoundaryVertexCount(int i) const override;
    int CountBoundaryVertices(int i) const;
    const CBoundaryVertexRecord* GetBoundaryVertexRecord(int i, int j) const;
    int GetBoundaryInstallStage(int i) const;
    int GetBoundaryEndCondition(int i) const;
    int GetBoundaryMeshJointId(int i) const;
    // The joint property of a row of the oldest files (0-based); -1 none.
    int GetBoundaryJointProperty(int i) const;
    // The row's records in drawing order: vertex 1, the points of the segment
    // from vertex 1 to 2, vertex 2, ..., vertex n, the points of the closing
    // segment; as points or as mesh node ids. The number of records.
    int GetBoundaryPoints(int i, std::vector<DPoint>& points) const override;
    int GetBoundaryVertexIds(int i, std::vector<int>& ids) const override;
    void AddBoundaryRow(CBoundaryRow row) { boundary_rows_.push_back(std::move(row)); }
    CBoundaryRow* EditBoundaryRow(int i);

    // The bolt table of older files.
    int GetBoltRowCount() const { return int(bolt_rows_.size()); }
    bool GetBoltRowEnds(int i, DPoint& first, DPoint& second) const;
    int GetBoltRowProperty(int i) const;
    int GetBoltRowInstallStage(int i) const;
    int GetBoltRowRemoveStage(int i) const;
    // -1 for an index outside the table.
    int GetBoltRowKind(int i) const;
    const CBoltRow* GetBoltRow(int i) const;
    void AddBoltRow(CBoltRow row);
    // Appends to the last row: a record, and the solver element number when
    // it is one (not negative).
    void AddToLastBoltRow(const CBoltElementRecord& record, int solver_number);
    // The last row's first and second point, where given.
    void EditLastBoltRowEnds(const DPoint* first, const DPoint* second);
    // The remove stage of the first bolt row with a bolt element of the
    // number; false when none has one.
    bool SetBoltRemoveStageByElement(int element, int stage);

    // The joint element records of the stage blocks. Each adder refuses (-1,
    // nothing added) a record whose four corner ids an earlier record has;
    // otherwise the new record count. Installed at stage 0, removed at the
    // stage count.
    int AddJointElement6(int id, const std::array<int, 4>& corners, int m1, int m2, int property);
    int AddJointElement4(int id, const std::array<int, 4>& corners, int property);
    int GetJointElementCount() const { return int(joint_records_.size()); }
    const CJointElementRecord* GetJointElementRecord(int i) const;
    // The first record with the id; null when none has it.
    const CJointElementRecord* FindJointRecord(int id) const;
    // The first record with the id, and the mesh's joint element with it;
    // false when no record has the id or the stage is outside 0..304.
    bool SetJointElementInstallStage(int id, int stage, QXMesh* mesh);
    bool SetJointElementRemoveStage(int id, int stage, QXMesh* mesh);
    // The nodes met in joint element rows, each once.
    void AddJointNode(int node);
    bool HasJointNode(int node) const { return joint_node_set_.count(node) != 0; }
    int GetJointNodeCount() const { return int(joint_nodes_.size()); }

    // The joint line table.
    int GetJointLineCount() const { return int(joint_lines_.size()); }
    int GetJointLineSegmentCount(int i) const;
    // The 1-based property of the joint element on the segment, -1 for none.
    int GetJointLineProperty(int i, int j) const;
    int GetJointLinePoints(int i, std::vector<DPoint>& points) const;

    // The lists of the "v6 geometry" and further keyed blocks; the loader
    // takes their entities over.
    CBoundaryList& boundary_list() { return boundary_list_; }
    CBoltList& bolt_list() { return bolt_list_; }
    CTractionGroupList& traction_groups() { return traction_groups_; }
    CDischargeSectionList& discharge_sections() { return discharge_sections_; }
    CDistributedLoadTable& distributed_loads() { return distributed_loads_; }
    std::vector<CElementTriangle>& element_materials() { return element_materials_; }
    std::vector<CDiscretizationRegion>& discretization_regions() { return regions_; }
    const std::vector<CDiscretizationRegion>& discretization_regions() const { return regions_; }

    // Whether two points differ in x and in y by less than 1e-9 times the
    // larger magnitude of the first point's coordinates (never less than 1e-9).
    static bool PointsCoincide(const DPoint& a, const DPoint& b);

    // Finishing the data once the file is read.

    // The joint line of every joint boundary: the boundary rows of kind 2
    // for files before program version 5.9, the boundary list's joints
    // otherwise.
    void BuildJointLines(QXMesh& mesh, double program_version);
    void BuildJointLinesFromV6(QXMesh& mesh);
    // The boundary table rebuilt from the boundary list; node ids from a mesh
    // with nodes past the bounding ones, -1 otherwise.
    void BuildBoundaryTableFromV6(const QXMesh* mesh);
    // Removes the nodes that the solver input repeated for composite layers
    // (the composite node range) or joints (the joint node list), from the
    // highest down, first copying the nodal forces of each to the coincident
    // group of the first node at its place. A node that an element or joint
    // element uses stays. One compaction; the joint node list is emptied.
    void RemoveDuplicateNodes(QXMesh& mesh);
    // A row of the oldest files lists after each vertex the points of the
    // segment that starts at it; it becomes the current order.
    static void ReorderLegacyBoundaryRecords(CBoundaryRow& row);

protected:
    // A new model's colour of entry i of a table (0 materials, 1 bolts,
    // 2 liners, 3 joints, 4 composite liners, 5 structural interfaces).
    static plat::Colour DefaultColour(int table, int i);

    GKT_Units* units_ = nullptr;
    CFileAnalysisValues analysis_;
    CFileModelValues model_;
    CFileGroundwaterValues groundwater_;
    CFileLoadingRecord loading_;
    std::vector<CFileLoadingRecord> material_loading_;
    std::vector<CMaterialProperties> materials_;
    std::vector<CBoltProperties> bolts_;
    std::vector<double> bolt_areas_;
    std::vector<CLinerProperties> liners_;
    std::vector<CJointProperties> joints_;
    std::vector<CCompositeProperty> composites_;
    std::vector<CCompositeProperty> structurals_;

private:
    void AddJointRecord(const CJointElementRecord& record);
    // The first joint element record whose base end nodes are the pair in
    // either order; -1 when none.
    int FindJointOnEnds(int a, int b) const;
    void AppendJointLine(const std::vector<int>& ids, const std::vector<DPoint>& points, CBoundaryRow* row);

    std::vector<CBoundaryRow> boundary_rows_;
    std::vector<CBoltRow> bolt_rows_;
    // Each bolt element number's first row.
    std::unordered_map<int, int> bolt_row_by_element_;
    std::vector<CJointElementRecord> joint_records_;
    // The four corner ids of each record, and each id's first record.
    std::unordered_set<std::array<int, 4>, CJointCornersHash> joint_corner_keys_;
    std::unordered_map<int, int> joint_by_id_;
    // Each unordered pair of base end nodes' first record, built by BuildJointLines.
    std::unordered_map<std::uint64_t, int> joint_by_ends_;
    std::vector<int> joint_nodes_;
    std::unordered_set<int> joint_node_set_;
    std::vector<CJointLine> joint_lines_;
    std::vector<CDiscretizationRegion> regions_;
    CBoundaryList boundary_list_;
    CBoltList bolt_list_;
    CTractionGroupList traction_groups_;
    CDischargeSectionList discharge_sections_;
    CDistributedLoadTable distributed_loads_;
    std::vector<CElementTriangle> element_materials_;
};
