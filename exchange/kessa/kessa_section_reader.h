/*
 * Declares the tables that a keyword-section file is parsed into and the reader that fills them
 * and converts them into a model. Points are kept in file order, and a map leads from a point's
 * number to its position. Lines, piezometric lines, the tension list, anchors, loads and head
 * values store such positions, so reordering or removing points after parsing would break them
 * all.
 */
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "exchange/kessa/kessa_record_lines.h"

class CKessaLineReader;
class CKessaModel;

struct CSectionPoint {
    double X = 0.0, Y = 0.0;
    int Number = 0;
};

// X and Y run in parallel: the parser adds one value to each per line, so they have equal length.
struct CSectionFunction {
    std::string Name;
    std::vector<double> X;
    std::vector<double> Y;
};

struct CSectionSoil {
    std::string Name;
    int Type = 0;
    double UnitWeight = 0.0;
    int Red = 0, Green = 0, Blue = 0;
    double S1 = 0.0, S2 = 0.0, S3 = 0.0, S4 = 0.0;
    int FunctionNumber = 0;
    int Spare = 0;
};

// Point indices are positions in the point table.
struct CSectionAnchor {
    // -1 means not resolved yet; the parser stores an anchor only after both ends have been found.
    int First = -1, Second = -1;
    double LoadValue = 0.0, BondValue = 0.0;
    int PropertyValue = -1;
};

struct CSectionLoad {
    int Point = -1;
    double Magnitude = 0.0, Direction = 0.0;
};

struct CSectionHeadValue {
    int Point = -1;
    double Value = 0.0;
};

// The older keyword-section Kessa format: the whole file parsed into tables
// of its own, then converted into the model. One reader serves one file.
class CKessaSectionReader : public CKessaRecordLines {
public:
    CKessaSectionReader() = default;
    virtual ~CKessaSectionReader();
    CKessaSectionReader(const CKessaSectionReader&) = delete;
    CKessaSectionReader& operator=(const CKessaSectionReader&) = delete;

    // Parses from the reader's position and converts; false with the reason
    // in GetError().
    bool Read(CKessaModel* model, CKessaLineReader* file);
    // Fills the tables without needing a model, so it can be used alone to look at a file through
    // the getters. It doesn't clear what an earlier call left in them.
    bool ParseSections(CKessaLineReader& file);

    // Any n other than 1 gives the second title line.
    const std::string& GetTitleLine(int n) const { return n == 1 ? title1_ : title2_; }
    const std::vector<CSectionPoint>& GetPoints() const { return points_; }
    const std::vector<CSectionSoil>& GetSoils() const { return soils_; }
    const std::vector<std::vector<int>>& GetLines() const { return lines_; }
    const std::vector<std::vector<int>>& GetPiezometricLines() const { return piezos_; }
    int GetSoilCount() const { return soil_count_; }

private:
    bool ApplyAnalysis(CKessaModel& model);
    bool ConvertSoils(CKessaModel& model);
    bool ConvertGeometry(CKessaModel& model);
    bool ConvertAnchors(CKessaModel& model);
    bool AddVertices(CKessaModel& model);
    bool BuildGeometryInfo(CKessaModel& model);
    bool BuildSlopeLine(CKessaModel& model);
    bool ConvertPiezometricLines(CKessaModel& model);
    bool ConvertTensionCrack(CKessaModel& model);
    bool ConvertLoads(CKessaModel& model);
    bool ConvertHeadValues(CKessaModel& model);
    bool BuildMesh(CKessaModel& model);
    bool AssignMeshMaterials(CKessaModel& model);

    bool ParseSection(int keyword, CKessaLineReader& file);
    bool count_from(int tail, int& count);
    // The index of the first point with the number; fails when none.
    bool resolve(int number, int& index);
    bool read_point_list(CKessaLineReader& file, int n, std::vector<int>& out);
    bool skip_entries(CKessaLineReader& file, int count);
    bool read_functions(CKessaLineReader& file, int count, std::vector<std::unique_ptr<CSectionFunction>>& out);

    std::string title1_, title2_;
    int analysis1_ = -1, water_method_ = -1, analysis3_ = -1;
    double units_value_ = 0.0;
    int side_ = -1, analysis6_ = -1;
    bool analysis_given_ = false;
    // -1 until a SOIL section is read. PORU, PORA and MATLCOLOR take their number of lines from
    // it.
    int soil_count_ = -1;
    bool colours_given_ = false;
    double seismic_ = 0.0, seismic_v_ = 0.0;
    double tension_fill_ = 0.0;
    // Positions in points_, as in the two tables below, not the numbers written in the file.
    std::vector<int> tension_points_;
    std::vector<std::vector<int>> piezos_;
    std::vector<std::vector<int>> lines_;
    std::vector<std::unique_ptr<CSectionFunction>> shear_functions_;
    std::vector<std::unique_ptr<CSectionFunction>> aniso_functions_;
    std::vector<CSectionPoint> points_;
    // Maps a point's number to its position in points_. Numbers may have gaps, so position can't
    // be worked out from the number.
    std::unordered_map<int, int> point_by_number_;
    std::vector<CSectionSoil> soils_;
    std::vector<CSectionAnchor> anchors_;
    std::vector<CSectionLoad> loads_;
    std::vector<CSectionHeadValue> head_values_;
};
