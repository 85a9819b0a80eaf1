#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/dpoint.h"
#include "model/meshes/pore_pressure_interpolator.h"

class CMaterialProperties;
class CPiezometricLineEntity;
class CProjectSettings;
class CStageMesh;
class GKT_EntityManager;

// How the calculation finds what it needs. Indexed, it keeps one
// interpolator and what it learned of the nodes for all its stage runs and
// looks things up in indexes; plain, every stage builds a new interpolator
// and every lookup scans, as a reading of the rules would. The answers are
// the same, bit for bit.
struct CPorePressureOptions {
    CPointSearch search = CPointSearch::kIndexed;
    bool share_across_stages = true;
    // The most threads a grid interpolation uses; 0 takes one per processor the
    // program may run on.
    int threads = 0;
};

// The pore pressure of every node of the analysis mesh in one stage (and
// on request one value per element, at its centroid) from the piezometric
// lines assigned to the materials, from the materials' Ru times the
// overburden, or from the water pressure grid by interpolation.
class CPorePressureCalculator {
public:
    static constexpr double kDefaultUnitWeightOfWater = 0.00981;
    static constexpr int kDefaultGridValueType = 4;  // pore pressures

    explicit CPorePressureCalculator(bool with_element_values, const CPorePressureOptions& options = {});
    ~CPorePressureCalculator();
    CPorePressureCalculator(const CPorePressureCalculator&) = delete;
    CPorePressureCalculator& operator=(const CPorePressureCalculator&) = delete;

    // Neither is owned.
    void SetMesh(CStageMesh* mesh) { mesh_ = mesh; }
    void SetProjectSettings(const CProjectSettings* settings) { settings_ = settings; }
    void SetUnitWeightOfWater(double gamma) { gamma_w_ = gamma; }
    // The codes of CPorePressureInterpolator.
    void SetInterpolationMethod(int code) { interpolation_ = code; }
    // The groundwater method codes of the grids: 2 total head, 3 pressure
    // head, 4 pore pressure.
    void SetGridValueType(int type) { grid_type_ = type; }
    // The water pressure grid; arrays of unequal length are no grid data.
    void SetGrid(std::vector<double> x, std::vector<double> y, std::vector<double> values);
    // Not owned; the first line of a number is the one used.
    void AddPiezometricLine(const CPiezometricLineEntity* line);

    // Stage 0-based. False with GetErrorText() naming the stage and the cause.
    bool CalculatePorePressures(int stage);

    // One per mesh node, the bounding nodes included.
    int GetLastNodeIndex() const { return int(node_results_.size()) - 1; }
    double GetNodeResult(int i) const { return node_results_[std::size_t(i)]; }
    const std::vector<double>& NodeResults() const { return node_results_; }
    // One per entry of the mesh's element array; -1 without element values.
    int GetLastElementIndex() const { return int(element_results_.size()) - 1; }
    double GetElementResult(int i) const { return element_results_[std::size_t(i)]; }
    const std::vector<double>& ElementResults() const { return element_results_; }
    const std::string& GetErrorText() const { return error_; }

private:
    struct Line;
    struct GridRun;

    void ComputeFromPiezometricLines(int stage);
    void ComputeFromGrid(int stage);
    // The pressure of a line (number 0: none) of material m at the point,
    // else of its Ru; nothing when undefined. node >= 0 lets the overburden
    // of a node be asked once per stage.
    std::optional<double> PressureAtPoint(int line, int material, const DPoint& point, int stage, bool with_factor,
                                          int node);
    // The water level of line L at x and the automatic Hu (cos² of the slope).
    bool GetLineHeight(int line, double x, double& height, double& hu) const;
    std::optional<double> OverburdenPressure(double ru, const DPoint& point, int stage, int node);
    double BodyForceColumn(const DPoint& point, int stage, bool& defined) const;
    double GetStageFactor(int material, int stage) const;
    // The material record of a 1-based id; null for 0 and for ids past the table.
    const CMaterialProperties* Material(int material) const;
    double GridValueToPressure(double value, double y) const;
    void Interpolate(const DPoint& point, double& value);
    // The elements of each node at the first stage, one entry per use.
    void CollectNodeElements();
    // The node's materials at the first stage, one per element using it: a
    // slice of the index, or else a scan of the elements into scanned.
    const int* CollectNodeMaterials(int node, bool indexed, int elements, std::vector<int>& scanned,
                                    std::size_t& count) const;

    bool with_element_values_;
    CPorePressureOptions options_;
    CStageMesh* mesh_ = nullptr;
    const CProjectSettings* settings_ = nullptr;
    double gamma_w_ = kDefaultUnitWeightOfWater;
    int interpolation_ = CPorePressureInterpolator::kModifiedChugh;
    int grid_type_ = kDefaultGridValueType;
    std::vector<double> grid_x_, grid_y_, grid_values_;
    std::vector<const CPiezometricLineEntity*> lines_;
    std::vector<std::unique_ptr<Line>> profiles_;

    std::vector<double> node_results_;
    std::vector<double> element_results_;
    std::vector<int> contributions_;
    // Per node, the body-force column above it in the running stage.
    std::vector<double> column_;
    std::vector<std::uint8_t> column_known_;
    // Node n's elements at the first stage: node_elements_[node_first_[n] .. node_first_[n + 1]).
    std::vector<int> node_first_;
    std::vector<int> node_elements_;
    std::vector<int> node_materials_;
    std::unique_ptr<GridRun> grid_;
    std::string error_;
};

// The document's pore-pressure step before the solver input is written:
// unless the groundwater method is the finite-element analysis, every
// stage's nodal (and, when asked, element) pore pressures of the analysis
// mesh from the model's piezometric lines, Ru values or water pressure grid.
// All stages or none: a failing stage leaves every array as it was and
// answers false with the text the document shows.
bool ComputePorePressures(const CProjectSettings& settings, GKT_EntityManager& manager, CStageMesh& mesh,
                          bool with_element_values, std::string& error, const CPorePressureOptions& options = {});
