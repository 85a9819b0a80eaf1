#pragma once

#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "framework/cad/controls/grid_cells.h"
#include "framework/entities/entity.h"
#include "model/objects/settings/project_settings.h"

// One point of a water pressure grid: x, y and the groundwater value.
using CWaterPressurePoint = GridValueRecord;

// The model's cloud of points with groundwater values (total head, pressure
// head or pore pressure) from which pore pressures are interpolated; a model
// has at most one. Drawn as small triangles with their values above them.
class CEnt_WaterPressureGrid : public CEntity {
public:
    static constexpr int kTypeCode = 1013;
    static constexpr int kDrawOrder = 2005;

    CEnt_WaterPressureGrid();
    ~CEnt_WaterPressureGrid() override;

    // The most points a grid holds: what a file or the dialog may give it.
    static constexpr int kMaxPoints = 1000000;

    // Grows the array to i + 1 when needed and widens the extents; false, and
    // nothing changed, for an index outside 0..kMaxPoints - 1.
    bool SetPoint(int i, double x, double y, double value, double last = std::numeric_limits<double>::max());
    bool GetPoint(int i, double& x, double& y, double& value) const;
    // Replaces all points and recomputes the extents from them; false, and
    // nothing changed, for more than kMaxPoints.
    bool SetPoints(const std::vector<CWaterPressurePoint>& points);
    void GetPoints(std::vector<CWaterPressurePoint>& points) const { points = points_; }
    const std::vector<CWaterPressurePoint>& points() const { return points_; }
    int GetPointCount() const { return static_cast<int>(points_.size()); }

    void SetDrawSymbols(bool on) { draw_symbols_ = on; }
    void SetShowValues(bool on) { show_values_ = on; }
    bool GetShowValues() const { return show_values_; }

    void draw(plat::Dc& dc, GKT_ViewMapper* mapper) override;

private:
    void widen_extents(double x, double y);

    bool draw_symbols_ = true;
    bool show_values_ = true;
    std::vector<CWaterPressurePoint> points_;
};

// What a grid file gave: the points, or the message the user reads.
struct WaterPressureImport {
    bool opened = false;
    std::vector<CWaterPressurePoint> points;
    std::string message;  // empty when the import succeeded
};

// Groundwater value kinds: the grid methods of the model's groundwater settings.
enum : int {
    kWaterTotalHead = CGroundwaterSettings::kTotalHeadGrid,
    kWaterPressureHead = CGroundwaterSettings::kPressureHeadGrid,
    kWaterPorePressure = CGroundwaterSettings::kPorePressureGrid,
};

// Each reader refuses a file of more than CEnt_WaterPressureGrid::kMaxPoints
// points with a message and no points.

// "x y value" lines (*.pwp); other lines are skipped.
WaterPressureImport ReadWaterPressureFile(const std::filesystem::path& path);
// Comma, tab or space delimited "x, y, value" lines; the first line that reads
// fixes the separator for the rest.
WaterPressureImport ReadDelimitedPointFile(const std::filesystem::path& path);
// A groundwater model of the sibling slope program (*.kgw) with its results
// beside it (*.w01): the nodes with the value of the kind. unit_weight is used
// for pore pressures when the model file gives none.
WaterPressureImport ReadSiblingGroundwaterModel(const std::filesystem::path& path, int kind, double unit_weight);
// Chooses the reader by the file's extension.
WaterPressureImport ImportWaterPressurePoints(const std::filesystem::path& path, int kind, double unit_weight);

// "x y value" lines with CRLF, each number the shortest text that reads back
// to it, written beside the target and renamed over it.
// False with the system's message when the file cannot be written.
bool WriteWaterPressureFile(const std::filesystem::path& path, const std::vector<CWaterPressurePoint>& points,
                            std::string& error);
