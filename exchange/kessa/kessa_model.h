#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/kessa/kessa_records.h"

class CKessaLineReader;
class CKessaSectionReader;
class CSlopeInputReader;
class QXMesh;

// The in-memory image of one Kessa slope model file: header values, tables
// of records and settings blocks, each with the default a file leaves in
// place. Made, opened on one path, read once, then queried. Tables are
// indexed from 0; vertex, material and anchor type numbers in the file are
// 1-based.
class CKessaModel {
public:
    // Caps on what one count from a file may size: larger counts make their
    // line one of the wrong form.
    static constexpr int kMaxListEntries = 1000000;  // vertices, points of one list
    static constexpr int kMaxRecords = 100000;       // records of one table

    CKessaModel();
    virtual ~CKessaModel();
    CKessaModel(const CKessaModel&) = delete;
    CKessaModel& operator=(const CKessaModel&) = delete;

    // Opening and reading.

    bool Open(const std::filesystem::path& path);
    const std::filesystem::path& GetPath() const { return path_; }
    // 3 ".kes", 2 ".ked", 5 ".kep", 4 "ipt", 0 any other extension.
    int GetFileFormat() const;
    // Reads the opened file by its format; the mesh, when given, receives the
    // file's cells (borrowed). False with the reason in GetReadError().
    bool Read(QXMesh* mesh);
    // -1 without an open file or header; the model is not read afterwards.
    int ReadWaterMethod();
    // "line 57: ..." or a reason without a line; empty after a good read.
    const std::string& GetReadError() const { return read_error_; }
    // References from the file outside their table, skipped while reading.
    int GetSkippedEntryCount() const { return skipped_entries_; }
    // The mesh given to Read, null outside it or without one.
    QXMesh* GetMeshObject() const { return mesh_; }

    // Tables and vertices.

    void SetMaterialCount(int n);
    void SetAnchorTypeCount(int n);
    int GetMaterialCount() const { return int(Materials.size()); }
    int GetAnchorTypeCount() const { return int(AnchorTypes.size()); }
    int AddVertex(double x, double y);
    // Sets vertex n (1-based), growing the table to n.
    void SetVertex(int n, double x, double y);
    // The lowest number of a vertex coinciding with the point, -1 when none.
    int FindVertex(double x, double y) const;
    void AddTriangleCell(int first, int second, int third, int material);
    bool MapVerticesToNodes(std::vector<int>& list);
    void TransferCellsToMesh();
    // One outer item from the cells' unshared sides, which must make one
    // closed chain, and an item of kind 3 per chain of shared sides.
    bool BuildGeometryInfoFromCells();

    // Geometry operations.

    bool GetGroundSurface(CPointList& out) const;
    bool GetLowerBoundary(CPointList& out) const;
    bool ExtractGroundSurface(std::unique_ptr<DPoint[]>& points, int& last) const;
    bool ExtractLowerBoundary(std::unique_ptr<DPoint[]>& points, int& last) const;
    bool GetExteriorPoints(CPointList& out) const;
    int GetGeometryItemPoints(int item, CPointList& out) const;
    static bool FindSurfaceEnds(const DPoint* p, int n, double& lx, double& ly, double& rx, double& ry);
    static void ChainSegments(const double* x1, const double* y1, const double* x2, const double* y2, int n,
                              CPointList* chains, int& count);
    static bool PointsEqual(double x1, double y1, double x2, double y2);
    static bool PointsNear(double x1, double y1, double x2, double y2);

    // Queries.

    int GetWaterMethod() const;
    int GetUnitsCode() const { return Units == "imperial" ? 1 : 0; }
    int GetDirectionCode() const { return Direction == "left to right" ? 1 : 0; }
    std::string GetTitle() const { return Title; }
    double GetVersion() const { return Version; }
    double GetSeismic() const { return Seismic; }
    double GetSeismicV() const { return SeismicV; }
    double GetGammaW() const { return GammaW; }
    bool GetWithRu() const { return WithRu; }
    int GetInterp() const { return Interp; }
    int GetDiscretized() const { return Discretized; }
    int GetGwMeshElementType() const { return GwMeshElementType; }
    int GetGwMeshElementCount() const { return GwMeshElementCount; }
    int GetFeaMaxIterations() const { return FeaMaxIterations; }
    double GetFeaTolerance() const { return FeaTolerance; }

    CKessaMaterial GetMaterial(int index) const;
    CKessaAnchorType GetAnchorType(int index) const;
    int GetVertexCount() const { return int(Vertices.size()); }
    bool GetVertexPoint(int number, double& x, double& y) const;
    double GetVertexX(int number) const;
    double GetVertexY(int number) const;
    int GetCellCount() const { return int(Cells.size()); }
    int GetCell(int index, const DPoint*& points, const int*& numbers, int& tag) const;
    int GetCellMaterialClass(int index) const;
    int GetPiezoCount() const { return int(Piezos.size()); }
    int GetPiezo(int index, const DPoint*& points, const int*& numbers, int& tag) const;
    bool HasWaterTable() const { return WaterTable.Count >= 1 && WaterTable.Tag >= 1; }
    int GetWaterTable(const DPoint*& points, const int*& numbers) const;
    int GetAnchorCount() const { return int(Anchors.size()); }
    bool GetAnchor(int index, double& x1, double& y1, double& x2, double& y2, int& type) const;
    int GetLoadCount() const { return int(Loads.size()); }
    bool GetLoad(int index, int& type, double& x1, double& y1, double& x2, double& y2, double& angle,
                 double& load, double& load2) const;
    int GetPorePressureCount() const { return int(PorePressures.size()); }
    bool GetPorePressure(int index, double& x, double& y, double& pressure, double& value) const;
    int GetUserWaterFunctionCount() const { return int(UserWaterFunctions.size()); }
    bool GetUserWaterFunction(int index, CKessaUserFunction& out) const;
    int FindStrengthFunction(const std::string& name, std::vector<double>& values) const;
    int GetDischargeSectionCount() const { return int(DischargeSections.size()); }
    // Null outside the table.
    const CKessaDischargeSection* GetDischargeSection(int index) const;
    int GetGeometryItemCount() const { return int(GeometryInfo.size()); }
    int GetGeometryItemKind(int index) const;
    int GetGeometryVertexCount(int index) const;
    int GetGeometryItemRowCount(int index) const;
    bool GetGeometryVertex(CKessaGeometryVertex& out, int item, int vertex) const;
    int GetGeometryVertexNumbers(int index, std::vector<int>& out) const;
    bool GetExteriorExtents(double& xmin, double& xmax, double& ymin, double& ymax) const;
    void SetAxisPoint(double x, double y);

    // The line and token rules shared by the readers.

    static bool GetField(std::string_view text, char separator, int n, std::string& out);
    static bool GetTokenAfter(std::string_view token, std::string_view line, std::string& out);
    static void ParseIndexList(std::string_view text, std::vector<int>& out);
    // Values of "key:" at the line's start or after a blank or tab.
    static bool GetKeyValue(std::string_view line, std::string_view key, std::string& out);
    static bool GetKeyDouble(std::string_view line, std::string_view key, double& out);
    static bool GetKeyInt(std::string_view line, std::string_view key, int& out);
    static bool GetKeyUnsigned(std::string_view line, std::string_view key, unsigned& out);
    static bool GetKeyFlag(std::string_view line, std::string_view key, bool& out);

    // Header members.
    std::string Title;
    std::string Units = "metric";
    std::string WaterMethodName;
    std::string Direction;
    double Seismic = 0.0;
    double SeismicV = 0.0;
    double Version = 0.0;
    double Tolerance = 0.005;
    double GammaW = 9.81;
    int Methods = 0;
    int MaxIterations = 50;
    int Interp = 1;
    int Mode = 0;
    int Search = 0;
    int DataMode = 0;
    int CircularSearchMode = 0;
    bool MAlpha = true;
    bool TensileCheck = false;
    unsigned TensilePercentage = 95;
    int Discretized = 0;
    bool ProbabilityAnalysis = false;
    bool SensitivityAnalysis = false;
    int RandomType = 0;
    int RandomMethod = 1;
    unsigned RandomSeed = 10116;
    bool WithBbar = false;
    bool WithRapid = false;
    bool WithRu = false;
    bool SeismicStage2 = false;
    int NumSlices = 25;

    // Tables.
    std::vector<CKessaMaterial> Materials;
    std::vector<CKessaAnchorType> AnchorTypes;
    std::vector<CKessaAnchor> Anchors;
    std::vector<CKessaAnchorSoilStrength> BondStrengths;
    std::vector<CKessaAnchorSoilStrength> PulloutStrengths;
    std::vector<DPoint> Vertices;  // change through AddVertex and SetVertex
    std::vector<CKessaPolyline> Cells;
    std::vector<CKessaPolyline> Piezos;
    std::vector<CKessaPolyline> SlopeSegments;
    std::vector<CKessaPolyline> ExteriorBoundary;
    std::vector<CKessaPolyline> TensionCrackLines;
    std::vector<CKessaLoad> Loads;
    std::vector<CKessaPorePressure> PorePressures;
    std::vector<CKessaStrengthFunction> StrengthFunctions;
    std::vector<CKessaUserFunction> UserSupportFunctions;
    std::vector<CKessaUserFunction> UserWaterFunctions;
    std::vector<CKessaSearchGrid> SearchGrids;
    std::vector<CKessaSearchCenter> SearchCenters;

    // Single records and settings blocks.
    CKessaPolyline WaterTable;
    CKessaSearchShape SearchFocus;
    CKessaSideForceFunction SideForceFunction;
    CKessaSlopeLimits SlopeLimits;
    CKessaTensionCrackWater TensionCrackWater;
    CKessaCircularSearch CircularSearch;
    CKessaBlockSearch BlockSearch;
    CKessaPathSearch PathSearch;
    CKessaThreePointSearch ThreePointSearch;
    CKessaMaxCoverageSearch MaxCoverageSearch;
    CKessaSurfaceOptimization SurfaceOptimization;
    CKessaNoncircularSearch NoncircularSearch;
    CKessaSurfaceSearch SurfaceSearch;
    bool AxisGiven = false;
    DPoint AxisPoint{DBL_MAX, DBL_MAX};

    // Statistics, functions and extra sections.
    int GwMeshElementCount = 0;
    int GwMeshElementType = 0;
    // Stored as read: nothing interprets them.
    struct {
        int Value1 = 0, Value2 = 0;
        double Value3 = 0.1;
    } GwMeshExtra;
    int FeaMaxIterations = 500;
    double FeaTolerance = 1e-6;
    bool FeaHistory = false;
    bool FeaSuction = false;
    int SamplingMethod = 0;
    int NumberOfSamples = 1000;
    int AnalysisType = 0;
    std::vector<CKessaRandomVar> MaterialRandomVars;
    std::vector<CKessaRandomVar> SupportRandomVars;
    std::vector<CKessaRandomVar> PiezoRandomVars;
    CKessaRandomVar SeismicRandomVar;
    CKessaRandomVar SeismicVRandomVar;
    int SeismicRandomCode = 0;
    double SeismicRandomValue = 0.5;
    CKessaRandomVar WaterTableRandomVar;
    CKessaRandomVar TensionCrackRandomVar1;
    CKessaRandomVar TensionCrackRandomVar2;
    int WaterTableDeterministicUse = 1;
    int TensionCrackDeterministicUse = 1;
    CKessaGeometryItem MinWaterTable, MaxWaterTable, MeanWaterTable;
    CKessaGeometryItem MinTensionCrack, MaxTensionCrack, MeanTensionCrack;
    std::vector<CKessaDistLoadGroup> LoadStatistics;
    std::vector<CKessaDistLoadGroup> DistLoadGroups;
    std::vector<CKessaAnchorPattern> AnchorPatterns;
    std::vector<CKessaDischargeSection> DischargeSections;
    std::vector<CKessaDiscRegion> DiscRegions;
    std::vector<CKessaDensityRegion> DensityRegions;
    std::vector<CKessaDiscreteFunction> DiscreteFunctions;
    std::vector<CKessaGeometryItem> GeometryInfo;
    bool BackAnalysisCompute = false;
    double BackAnalysisFs = 2.0;
    double BackAnalysisLoadElevation = 0.0;
    double BackAnalysisLocationX = DBL_MAX;

    // The readers of the current format, each at the line after its keyword.
    bool ReadSections();
    bool ReadHeader();
    bool ConvertOldAnchors();
    void RemoveDuplicateSlopeSegments();
    bool ReadWithSlopeInputReader();
    bool ReadWithSectionReader();

private:
    class VertexIndex;

    // The cap of a count read from the file: no more entries than the rest
    // of the file can hold, each taking at least entry_bytes, so that a
    // count sizes nothing the file does not hold.
    int Fits(int cap, std::size_t entry_bytes = 2) const;

    // Line and token operations over the open file.
    int ReadKeyword(const char* const* keywords, int count, std::string& line, std::string_view stop);
    bool FindLine(std::string_view name, std::string& line);
    void SkipCommentLines(std::string& line, bool& have_line);
    int ReadHeaderKey(const char* const* keys, int count, std::string& line);
    // A vertex list as polyline numbers and points; false, counted as
    // skipped, when a number lies outside the vertex table.
    bool ReadVertexList(std::string_view line, std::vector<int>& numbers, std::vector<DPoint>& points);

    bool ReadMaterialTypes();
    bool ReadMaterialProperties();
    bool ReadMaterialGenHoekBrown();
    bool ReadStrengthFunctions();
    bool ReadUserFunctions(std::vector<CKessaUserFunction>& table, const char* first, const char* second,
                           bool support);
    bool ReadUserWaterFunctions();
    bool ReadUserSupportFunctions();
    bool ReadAnchorTypes();
    bool ReadAnchors();
    bool ReadSoilStrengths(int kind);
    bool ReadBondStrengths();
    bool ReadPulloutStrengths();

    bool ReadVertices();
    bool ReadCells();
    bool ReadPiezos();
    bool ReadSlope();
    bool ReadExterior();
    bool ReadTensionCrack();
    bool ReadWaterTable();
    bool ReadForces();
    bool ReadPorePressures();
    bool ReadTensionCrackProperties();
    bool ReadSideForceFunction();

    bool ReadCircularAnalysis();
    bool ReadNoncircularAnalysis();
    bool ReadBlockSearch();
    bool ReadBlockShape(const std::string& line);
    bool ReadOptimizeSurfaces();
    bool ReadMaxCoverageSearch();
    bool ReadThreePointSearch();
    bool ReadPathSearch();
    bool ReadGridSearch();
    bool ReadSearchFocus();
    bool ReadAutoSearch();
    bool ReadSlopeLimits();
    bool ReadSurfaces();
    bool ReadNodalOptimization();
    bool ReadGrids();
    bool ReadCenters();

    bool ReadGwMeshSetup();
    bool ReadFeaAnalysis();
    bool ReadAnchorPatterns();
    bool ReadDischargeSections();
    bool ReadDistLoadGroups();
    bool ReadDiscRegions();
    bool ReadDensityRegions();
    bool ReadProbabilitySettings();
    bool ReadRandomVars(std::vector<CKessaRandomVar>& table);
    bool ReadSeismicRandomVars();
    bool ReadWaterTableStats();
    bool ReadMinMaxMean(CKessaGeometryItem& min, CKessaGeometryItem& max, CKessaGeometryItem& mean);
    bool ReadMinMaxMeanWaterTables();
    bool ReadLoadStatistics();
    bool ReadTensionCrackStats();
    bool ReadMinMaxMeanTensionCracks();
    bool ReadMcCorrelation();
    bool ReadSupportBackAnalysis();
    bool ReadDiscreteFunctions();
    bool ReadDiscreteFunction(CKessaDiscreteFunction& function);
    bool ReadPiezoRandomVars();
    bool ReadGeometryInfo();
    bool ReadPlainFormat();

    CKessaPolyline TriangleCell(int first, int second, int third, int material) const;
    int MaterialClass(int tag) const;
    bool fail(std::string text, bool with_line = true);
    // True, with the reason kept, after a line too long to read.
    bool stream_failed();

    std::filesystem::path path_;
    std::unique_ptr<CKessaLineReader> reader_;
    QXMesh* mesh_ = nullptr;
    std::string read_error_;
    int skipped_entries_ = 0;
    mutable std::unique_ptr<VertexIndex> vertex_index_;
    std::unique_ptr<CKessaSectionReader> section_reader_;
    std::unique_ptr<CSlopeInputReader> slope_input_reader_;
};

// Appends to the item a row vertex at the point, numbered by the model's
// vertex there. The item must exist.
void AddGeometryVertex(CKessaModel& model, int item, double x, double y, int row);

// The items that have vertices into the model's mesh, nodes found or added
// at their vertices: item 0 the external boundary, the others internal ones
// of kind 3. An item with a number outside the vertices is left out.
void SetMeshBoundariesFromGeometry(CKessaModel& model, QXMesh& mesh);
