#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/units.h"
#include "model/file/model_file_data.h"
#include "model/file/model_file_lines.h"

class CStageMesh;
class GKT_ReadProgress;
class QXMesh;

// Reads a project file back: the solver input (settings, nodes, elements,
// the stage blocks), the interface part and its keyed blocks. What it reads
// goes into its model data and into the mesh the caller gives; a failed read
// changes nothing else (the caller discards that mesh) and leaves one message
// in GetErrorText(): "<file>, line N: expected <what>, found <text>".
class CModelFileReader : public CModelFileData {
public:
    // units: the document's unit system (not owned, may be null); a read that
    // succeeds leaves it on the system the file names.
    CModelFileReader(const std::filesystem::path& path, GKT_Units* units);
    // The text as the file of the name.
    CModelFileReader(std::string text, std::string name, GKT_Units* units);
    ~CModelFileReader() override;

    bool IsOpen() const { return lines_.IsOpen(); }
    // The file's path (the name for a text); its side files lie beside it.
    const std::filesystem::path& GetPath() const { return path_; }
    // A snapshot's mesh comes from this binary side file.
    void SetBinaryMeshFile(const std::filesystem::path& path) { binary_mesh_path_ = path; }

    // The whole file into the model data and the mesh. import: a partial
    // load of the property tables, which also reads the stages' pore
    // pressures.
    bool Read(CStageMesh* mesh, GKT_ReadProgress* progress, bool import);
    const std::string& GetErrorText() const { return error_text_; }
    // A keyed block that failed has shown its own message; the caller shows
    // nothing more.

    // 4.0 when the file names none.
    double GetProgramVersion() const { return program_version_; }
    double GetInterfaceVersion() const { return interface_version_; }
    // The node count less 1 once the mesh was read, and the last element
    // number of a layered mesh.
    int GetLastNodeIndex() const { return last_node_; }
    int GetLastElementNumber() const { return last_element_; }
    bool IsImport() const { return import_; }

    // The parts of the file, in the order Read() takes them; each true when
    // read, false with the message in GetErrorText().
    bool ReadAnalysisSettings(QXMesh* mesh);
    bool ReadMesh(QXMesh& mesh, GKT_ReadProgress* progress);
    bool ReadStages(QXMesh& mesh, GKT_ReadProgress* progress);
    bool ReadInterface(QXMesh& mesh);
    // The piezometric lines after their "piezos:" line.
    bool ReadPiezos();
    // The rows after a "liner_stage_factors:" ("joint_stage_factors:") line
    // into the liner (joint) table: per record its switch line and one row
    // per stage of the file.
    bool ReadLinerStageFactors();
    bool ReadJointStageFactors();
    // The rows after a "gwgrids:" line into the groundwater values; a failure
    // leaves the grid lists empty.
    bool ReadGroundwaterGrids();
    // The rows after a "bolt bulges" line into the bolt property table.
    bool ReadBoltBulges();

    // The model's boundaries to the mesh: the "v6 geometry" list from
    // program version 5.9 on, the boundary table of older files below it.
    void PlaceBoundariesInMesh(QXMesh& mesh);
    // The boundary table's rows to the mesh; the number of rows.
    int ConvertOldBoundaries(QXMesh& mesh);
    // The discretization regions of "disc regions"; kind 1002 excavation,
    // 1003 external, -1 user defined. False outside 0 .. count - 1.
    bool HasDiscRegions() const { return !discretization_regions().empty(); }
    bool GetDiscRegion(int index, int& kind, double& element_length, double& gradation,
                       std::vector<DPoint>& points) const;

protected:
    CModelFileLines& lines() { return lines_; }
    // The failure of the line last read.
    [[noreturn]] void Fail(std::string_view expected, std::string_view found) const;
    [[noreturn]] void FailAtEnd(std::string_view expected) const;
    // The failure of the line last read, in words of its own.
    [[noreturn]] void FailAtLine(std::string_view text) const;
    // A failure whose message the user was shown already.
    [[noreturn]] void FailWith(std::string message);
    // Runs a part; a failure inside it becomes its false.
    bool Guard(const std::function<void()>& part);
    // The stage factor rows, for a reader that runs inside a part.
    void ReadLinerStageFactorLines();
    void ReadJointStageFactorLines();

private:
    void ReadSettingsLines(QXMesh* mesh);
    void ReadMeshLines(QXMesh& mesh, GKT_ReadProgress* progress);
    void ReadNodeLines(QXMesh& mesh, GKT_ReadProgress* progress, bool layered);
    void ReadElementLines(QXMesh& mesh, GKT_ReadProgress* progress, bool layered);
    void ReadInterfaceSections(QXMesh& mesh);
    // The version 1.0 interface part: fixed numeric rows without keywords.
    void ReadLegacyInterface(QXMesh& mesh);
    // Its parts, in file order.
    void ReadLegacyMaterials();
    void ReadLegacyBolts();
    void ReadLegacyFieldStress();
    // One group of boundaries of the kind, appended to the boundary table;
    // joints have marks and properties instead of segment lists.
    void ReadLegacyBoundaryGroup(int kind, int count, const QXMesh& mesh);
    void ReadLegacyBoltRows();
    void ReadLegacyLiners();
    void ReadLegacyJoints(const QXMesh& mesh);
    void ReadLegacyMeshSetup();
    // The next line, after any comment lines when it starts a block; and a
    // count line of one whole number, not negative.
    void NextLegacyLine(std::string_view what, bool block_start = true);
    int ReadLegacyCount(std::string_view what);
    // A count, then count * per_item + extra whole numbers, the list running
    // on over as many lines as it needs; the count.
    int ReadLegacyList(std::string_view what, int per_item, int extra, std::vector<int>& values);
    // The boundary rows of files before program version 5.9, after their
    // "geometry info" line; nothing for later files.
    void ReadGeometryInfo(QXMesh& mesh);
    void ReadPiezoLines();
    // A section of the interface part after its keyword line.
    void ReadInterfaceSection(int key, QXMesh& mesh);
    // The next line of a section; the end of the file fails.
    void NextSectionLine(std::string_view what);
    // The values of line_ as a scanf format of 'd' integers and 'g' reals
    // reads them, into values; the number read. A value that is not one
    // finite number of its kind fails.
    int ReadRowValues(std::string_view types, double* values, std::string_view row);
    int TableSize(int table) const;
    void ReadMaterialIndexing();
    void ReadMaterialRows();
    void ReadMaterialPiezoRows();
    void ReadAdvancedMaterialRows();
    void ReadMaterialStageFactorRows();
    void ReadGroundwaterStageFactorRows();
    void ReadLoadSplitFactorRows();
    void ReadDatumMaterialRows();
    void ReadGroundwaterMaterialProperties();
    void ReadBoltRows();
    void ReadJointRows();
    void ReadLinerRows();
    void ReadColors();
    void ReadCompositeRecords(bool structural);
    void ReadCompositeBeamRows(QXMesh& mesh);
    void ReadStructuralJointRows(QXMesh& mesh);
    void ReadSeismicRow();
    void ReadFieldStressRow();
    void ReadLoadSplitRow();
    void ReadDisplacementControl();
    void ReadSSRZoneRow();
    void ReadChangedBeamNodeRows(QXMesh& mesh);
    void ReadStageNameLines();
    void ReadMeshSetupRow();
    void ReadDiscRegionLines();
    void ReadGroundwaterValue(int key);
    // The keyed blocks; each false after its one message was shown.
    void ReadBlockLines(GKT_FileSection& section);
    bool ReadDefaultExteriorBC(QXMesh& mesh);
    bool ReadMaterialsMesh();
    bool ReadV6Geometry();
    bool ReadBolts();
    bool ReadUserDefinedGroundwaterFunctions();
    bool ReadProjectSummary();
    bool ReadTractionGroups();
    bool ReadGroundwaterBoundaryConditions(QXMesh& mesh);
    bool ReadDischargeSections();
    bool ReadStagedDisplacements(QXMesh& mesh);
    bool ReadLinerMomentBcs(QXMesh& mesh);
    bool ReadLinerHingeBcs(QXMesh& mesh);
    // A mesh block: its section read and handed to the exchange with the
    // mesh; refused in a model without a mesh.
    bool ReadMeshBlock(QXMesh& mesh, const char* name, bool (QXMesh::*exchange)(GKT_FileSection&, int));
    // A keyed block that showed its message fails with it, at its first line.
    bool BlockFailed(int first_line, const std::string& shown);
    // A mesh block read now and handed to the mesh once its boundaries,
    // joints and liners are final (ApplyDeferredMeshBlocks, in file order):
    // the groundwater conditions, liner moments and hinges hang on boundary
    // nodes and liner ends.
    bool DeferMeshBlock(QXMesh& mesh, const char* name, bool (QXMesh::*exchange)(GKT_FileSection&, int));
    bool ApplyDeferredMeshBlocks(QXMesh& mesh);
    void ReadMappedRegionLines(QXMesh& mesh);
    // One element line of the kind with its node numbers; the checks that
    // keep the mesh's rings whole come first.
    void AddElement(QXMesh& mesh, int kind, const int* nodes, int material);
    void UpdateProgress(GKT_ReadProgress* progress, bool done = false) const;
    // The stage blocks; the readers take the 1-based stage.
    void ReadStageLines(QXMesh& mesh, GKT_ReadProgress* progress);
    void ReadFirstStageBlock(int key, bool other_found, QXMesh& mesh);
    void ReadLaterStageBlock(int key, int stage, QXMesh& mesh);
    void ReadRestraints(QXMesh& mesh);
    void ReadTractions(int stage, QXMesh& mesh);
    void ReadNodalForces(int stage, QXMesh& mesh);
    void ReadSprings(QXMesh& mesh, int stage);
    void ReadJointElements(int stage, QXMesh& mesh);
    void ReadBeamElements(int stage, QXMesh& mesh);
    void ReadDeletions(int stage, QXMesh& mesh);
    // The springs numbered so leave the mesh at the stage (1-based).
    static bool RemoveSpringAt(int number, int stage, QXMesh& mesh);
    void ReadMaterialSets(int stage, QXMesh& mesh);
    void ReadStageElements(int stage, QXMesh& mesh);
    void ReadPorePressure(int stage, QXMesh& mesh);
    void ReadInfiniteNodes(QXMesh& mesh);
    void ReadInfiniteElements(QXMesh& mesh);
    // False when no line follows.
    bool ReadLoadCurve();
    void ReadGroundwaterGridLines();
    // kind: the bolt table's kind of the block (anchored to shear).
    void ReadBolts(int kind, int stage);
    void ReadTiebackBolts(int stage);
    void ReadAnchoredBolts(int stage);
    void ReadBondedBolts(int stage);
    void ReadQueensBolts(int stage);
    void ReadShearBolts(int stage);
    // The free length's two rows, appended as a tieback with its group line's group.
    void ReadTiebackFreeLength(CBoltRow row);
    // The bonded part's crossings onto the last bolt; false once the block ends.
    bool ReadTiebackBondedRows(int count);
    void ReadBoltBulgeLines();
    // The first two-line row of an anchored or bonded bolt (the tieback's
    // free part) into the row; false when a line does not fit.
    bool ReadTwoLineBolt(const char* prefix, CBoltRow& row);
    // "N element: E at: x: X y: Y and: x: X y: Y".
    bool BoltCrossingRow(CBoltElementRecord& record) const;
    void AddBoltCrossing(const CBoltElementRecord& record, bool numbered);
    bool BoltPoint(std::string_view text, DPoint& point) const;
    bool BoltMaterial(const char* prefix, int& property) const;
    bool NumberIn(std::string_view text, const char* key, double& value) const;
    // The next row of a block; false at the end of the file, which ends the
    // reading of every stage.
    bool NextStageRow();
    // The line after a block's rows: blank, or the block is refused.
    void EndOfRows(const char* block) const;
    // The value after the key in the row: false when there is none or it is
    // a word; a number that is not finite is refused with the line.
    bool StageNumber(const char* key, double& value) const;
    bool StageInteger(const char* key, int& value) const;
    // The number of the row's "rock%d" or "elasticSSR_rock%d".
    bool StageMaterial(int& material) const;
    void Finish(QXMesh& mesh);

    CModelFileLines lines_;
    std::filesystem::path path_;
    std::filesystem::path binary_mesh_path_;
    GKT_Units* document_units_ = nullptr;
    // The system the settings block selects; the document's on success.
    GKT_Units file_units_{kUnitsMetricMPa};
    std::string error_text_;
    bool import_ = false;
    double program_version_ = 4.0;
    double interface_version_ = 0.0;
    int last_node_ = -1;
    int last_element_ = 0;
    // A snapshot's stage blocks leave out what its side file restores.
    bool snapshot_ = false;
    bool stages_ended_ = false;
    std::string line_;
    struct CDeferredBlock {
        std::unique_ptr<GKT_FileSection> section;
        int first_line = 0;
        std::string name;
        bool (QXMesh::*exchange)(GKT_FileSection&, int) = nullptr;
    };
    std::vector<CDeferredBlock> deferred_blocks_;
    // Per node: 0 unused, 1 an element corner, 2 a midside node.
    std::vector<std::uint8_t> node_roles_;
};
