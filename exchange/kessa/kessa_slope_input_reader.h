#pragma once

#include <array>
#include <cfloat>
#include <string>
#include <vector>

#include "framework/core/dpoint.h"

#include "exchange/kessa/kessa_record_lines.h"

class CKessaLineReader;
class CKessaModel;

// Soil -1 for limit and vertical lines.
struct CSlopeProfileLine {
    double X1 = 0.0, Y1 = 0.0, X2 = 0.0, Y2 = 0.0;
    int Soil = -1;
};

struct CSlopeSoil {
    double R1 = 0.0, R2 = 0.0, R3 = 0.0, R4 = 0.0, R5 = 0.0, R6 = 0.0;
    int PiezoNumber = 0;
};

struct CSlopeGridPoint {
    double X = 0.0, Y = 0.0, Value = 0.0;
};

struct CSlopeLoad {
    double X1 = 0.0, X2 = 0.0, Magnitude = 0.0, Direction = 0.0;
};

// SoilNumber -1 for an entry the file did not fill.
struct CSlopeNonlinearSoil {
    int SoilNumber = -1;
    std::vector<double> Normal;
    std::vector<double> Shear;
};

// Slope input files: profile lines with soils, water lines, limits, loads
// and a given trial surface, parsed into tables and then closed into a model
// with a bottom below the lowest point. One reader serves one file.
class CSlopeInputReader : public CKessaRecordLines {
public:
    static constexpr int kNonlinearSoils = 20;
    static constexpr int kWaterLists = 6;

    CSlopeInputReader() = default;
    virtual ~CSlopeInputReader();
    CSlopeInputReader(const CSlopeInputReader&) = delete;
    CSlopeInputReader& operator=(const CSlopeInputReader&) = delete;

    // Parses from the reader's position and converts; false with the reason
    // in GetError().
    bool Read(CKessaModel* model, CKessaLineReader* file);
    bool ParseSections(CKessaLineReader& file);

    bool IsImperial() const { return imperial_; }
    const std::string& GetTitle() const { return title_; }
    const std::vector<CSlopeProfileLine>& GetSurfaceLines() const { return surface_; }
    const std::vector<CSlopeProfileLine>& GetSubsurfaceLines() const { return subsurface_; }
    const std::vector<CSlopeProfileLine>& GetVerticalLines() const { return vertical_; }
    const std::vector<int>& GetBreaks() const { return breaks_; }
    const std::vector<DPoint>& GetWaterList(bool positive, int n) const {
        return (positive ? positive_water_ : other_water_)[std::size_t(n)];
    }
    const CSlopeNonlinearSoil& GetNonlinearSoil(int n) const { return nonlinear_[std::size_t(n)]; }

    bool GetLowerBoundaryPoints(CKessaModel& model, DPoint& a, DPoint& b);
    int FindOrAddVertex(CKessaModel& model, double x, double y);
    double SurfaceElevation(double x) const;

private:
    bool ConvertSoils(CKessaModel& model);
    bool ConvertGeometry(CKessaModel& model);
    bool ConvertGridPoints(CKessaModel& model);
    bool ConvertLoads(CKessaModel& model);
    bool BuildVerticalLines(CKessaModel& model);
    bool AddVertices(CKessaModel& model);
    bool AddTrialSurface(CKessaModel& model);
    bool BuildGeometryInfo(CKessaModel& model);
    bool BuildSlopeLine(CKessaModel& model);
    bool ConvertPiezometricLines(CKessaModel& model);
    bool BuildMesh(CKessaModel& model);

    bool ParseSection(int keyword, CKessaLineReader& file);
    bool read_count(CKessaLineReader& file, int& count);
    // Whether line i (0-based) of the subsurface lines starts a polyline.
    bool starts_polyline(std::size_t i) const;

    std::string title_;
    bool imperial_ = true;
    bool have_lower_ = false;
    DPoint lower_a_{DBL_MAX, DBL_MAX}, lower_b_{DBL_MAX, DBL_MAX};
    double highest_y_ = DBL_MAX, lowest_y_ = DBL_MAX;
    double equake1_ = 0.0, equake2_ = 0.0;
    double water_value_ = 0.0;
    std::vector<CSlopeProfileLine> surface_, subsurface_, bottom_, limits_, vertical_;
    std::vector<int> breaks_;
    std::vector<char> starts_;  // by subsurface line: whether its position is a break
    std::vector<CSlopeSoil> soils_;
    std::array<std::vector<DPoint>, kWaterLists> positive_water_, other_water_;
    int positive_lists_ = 0, other_lists_ = 0;
    std::vector<CSlopeGridPoint> grid_;
    std::vector<CSlopeLoad> loads_;
    std::vector<DPoint> trial_;
    std::array<CSlopeNonlinearSoil, kNonlinearSoils> nonlinear_;
};
