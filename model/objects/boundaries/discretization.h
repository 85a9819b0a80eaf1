#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/dpoint.h"
#include "framework/core/point_list.h"
#include "framework/entities/entity.h"
#include "model/objects/boundaries/discretization_region.h"

class CPolyLine;
class CQuarvelMeshablePoly;
class GKT_EntityManager;
class GKT_ViewMapper;
namespace plat {
class Dc;
}

// Entity type code and draw order of the discretization entity.
constexpr int kTypeDiscretization = 1015;
constexpr int kDrawOrderDiscretization = 2009;

// A division that would put more interior points than this on one segment, or
// more than kMaxDiscretizationPoints on all of them, is refused: such a count
// comes from an element length far too small for the model.
constexpr int kMaxSegmentPoints = 1000000;
// The most elements a uniform mesh may be asked for: a few times the largest
// models, short of what the generator cannot hold.
constexpr int kMaxUniformElements = 2000000;
constexpr long long kMaxDiscretizationPoints = 20000000;

// Region choice and element length of one boundary vertex during an operation.
// Record i describes vertex i and the segment that ends there.
struct CDiscretizationVertex {
    // Takes region r at distance d, of element length r_length, when the
    // record has no region yet, when r is strictly nearer, or when r is as near
    // and has a strictly smaller element length or, at the same length, a
    // lower index; current_length is the element length of the region held.
    // True when r was taken.
    bool ChooseRegion(int r, double d, double r_length, double current_length);
    // The element length from the chosen region: its own inside it or when
    // no vertex lies outside every region, else grown linearly with the
    // distance to gradation times it at the largest region distance.
    void ComputeElementLength(const CDiscretizationRegion& r, double largest_distance);

    int region = -1;
    double distance = -1.0;
    std::uint8_t inside = 0;
    // The segment ending here has both ends inside the same region.
    std::uint8_t uniform = 0;
    double element_length = -1.0;
};

struct CDiscretizationBoundaryRow {
    CQuarvelMeshablePoly* boundary = nullptr;  // not owned
    std::vector<CDiscretizationVertex> vertices;
};

// A division the user made by hand, kept so that it survives a new
// discretization: the interior points from start to end as they were stored.
struct CCustomSegmentDivision {
    CPointList points;
    DPoint end;
    DPoint start;
};

// Divides the segments of the model's boundaries into elements. Each segment
// gets its interior points, ordered from its start vertex to its end vertex,
// from the control regions: vertices inside a region take its element length,
// vertices away from all regions a length that grows with their distance from
// the nearest, and the spacing along a segment passes smoothly from the length
// at one end to the length at the other. A segment that coincides with one of
// an earlier boundary takes that segment's points, so that both meet node for
// node. Also the store of the user's custom divisions.
//
// Operations that can refuse answer false and leave their reason in
// GetErrorText; a refused operation changes no discretization.
class CEnt_Discretization : public CEntity {
public:
    // Not owned; the boundaries are the manager's entities of the listed kinds.
    explicit CEnt_Discretization(GKT_EntityManager* manager);
    ~CEnt_Discretization() override;
    CEnt_Discretization(const CEnt_Discretization&) = delete;
    CEnt_Discretization& operator=(const CEnt_Discretization&) = delete;

    // The regions as hatched polygons with their numbers, while visible.
    void draw(plat::Dc& dc, GKT_ViewMapper* mapper) override;

    GKT_EntityManager* GetEntityManager() const { return m_manager; }

    // Regions. A length or gradation of -1 means the default: the outline's
    // perimeter over the default element count, and the default gradation.
    bool AddRegion(const CPointList& points, double element_length, double gradation);
    bool AddRectangleRegion(const DPoint& a, const DPoint& b, double element_length, double gradation);
    // The boundary's vertices, with its type code as kind; no defaults.
    bool AddRegionFromBoundary(const CPolyLine& boundary, double element_length, double gradation);
    // One region per boundary of the kind, in entity-manager order; answers
    // how many were added (none when any would be refused).
    int AddRegionsFromBoundaries(int kind, double element_length, double gradation);
    // A copy of a region as read with a model, its centroid computed anew;
    // refused as AddRegion refuses.
    bool AppendRegion(const CDiscretizationRegion& region);
    void RemoveRegion(int index);
    void RemoveAllRegions();
    int GetRegionCount() const { return int(m_regions.size()); }
    // Null outside 0 .. count - 1.
    CDiscretizationRegion* GetRegion(int index);
    const CDiscretizationRegion* GetRegion(int index) const;
    bool HasRegionWithoutType() const;
    void SetRegionFlag(int index, bool flag);
    bool GetRegionFlag(int index) const;
    void ClearRegionFlags();
    // Inverts the selection of every region that meets the rectangle.
    void ToggleRegionsInBox(const DPoint& a, const DPoint& b);

    void SetDefaultGradation(double value) { m_default_gradation = value; }
    double GetDefaultGradation() const { return m_default_gradation; }
    int GetDefaultElementCount() const { return m_default_element_count; }

    void SetBoundaryKinds(const std::vector<int>& kinds) { m_kinds = kinds; }
    const std::vector<int>& GetBoundaryKinds() const { return m_kinds; }

    // Discretization.

    // Graded division of every segment by the regions. Refused without a
    // region, with a region that cannot divide, and when the lengths would
    // place millions of points.
    bool Discretize();
    // The first boundary of the kind gives h from its area and the count (the
    // side of a square, or of an equilateral triangle, of area A / count) and
    // every segment inside it gets length / h + 0.8 equal parts. Element types
    // in the mesh's codes (kMeshElementT3 ...). Nothing changes without a boundary of the kind or
    // with a count below 1.
    bool DiscretizeUniform(int kind, int element_type, int count);
    // The marked segments: n equal parts, or their part count times the factor.
    bool DiscretizeByCount(int n);
    bool ScaleDensity(double factor);
    void StoreCustomDivisions();
    void ApplyCustomDiscretizations();
    void ClearCustomDivisions() { m_custom.clear(); }
    bool HasCustomDivisions() const { return !m_custom.empty(); }
    const std::vector<CCustomSegmentDivision>& GetCustomDivisions() const { return m_custom; }
    // Halves the intervals of every segment part inside the rectangle.
    bool IncreaseDensityInBox(const DPoint& a, const DPoint& b);
    void ResetBoundaryDiscretizations();
    // Interior points + 1 over the segments of the kind: a closed boundary's node count.
    int CountBoundaryElements(int kind);

    // The element length wanted at a point, by the regions and the largest
    // region distance of the last table built.
    double ElementLengthAt(const DPoint& p) const;
    double GetLargestRegionDistance() const { return m_largest_distance; }

    const std::string& GetErrorText() const { return m_error; }

    // The part of the segment inside the rectangle (a, b); false when none.
    static bool ClipSegmentToBox(const DPoint& s, const DPoint& e, const DPoint& a, const DPoint& b, DPoint& part_start,
                                 DPoint& part_end);

private:
    class RegionIndex;
    class Run;
    enum class Step { keep, set, refuse };
    using SegmentDivider = std::function<Step(const Run& run, int row, int segment, CPointList& out)>;

    // Over the table's eligible segments (only the marked ones when asked), in
    // row order: a coincident segment of an earlier row supplies its points,
    // else the divider keeps the segment's list, sets out as its new one, or
    // refuses with m_error set. The new lists are set together at the end, or
    // none when refused or when they would be too many points. Empties the table.
    bool divide_segments(bool marked_only, const SegmentDivider& divide);

    // A region that passes Validate gets its centroid and joins the array.
    bool add_checked(CDiscretizationRegion region);
    // Every region can divide; the error text otherwise.
    bool regions_valid();
    void rebuild_region_index();
    // One row per boundary of the listed kinds, in the manager's order, with a
    // fresh record per vertex.
    void RebuildBoundaryTable();
    // Every vertex's region, distance, inside and uniform flags, the largest
    // region distance, then every vertex's element length.
    void AssignVertexRegions();

    // The n - 1 points of n equal parts from s to e, each the previous plus
    // the step; none for n below 2.
    static void DivideSegmentEqually(const DPoint& s, const DPoint& e, int n, CPointList& out);
    // Equal parts of about the element length h: truncation of (length / h +
    // 0.8) of them. False when they would be too many.
    static bool DivideSegmentByLength(const DPoint& s, const DPoint& e, double h, CPointList& out);
    // From the end of the smaller element length (ls at s, le at e) towards
    // the other, each point advancing by the mean of the lengths at the
    // current and the trial point, then closed on the far end. False when the
    // segment would get too many points.
    bool DivideSegmentGraded(const DPoint& s, const DPoint& e, double ls, double le, CPointList& out) const;
    // The points at the distances from s towards e, scaled by m from s.
    static void ScaleSegmentPoints(const DPoint& s, const DPoint& e, const std::vector<double>& distances, double m,
                                   CPointList& out);
    // The division from s through the points to e with the midpoint inserted
    // in every interval that has an end on the part p1 to p2.
    static void HalveIntervalsInRange(const DPoint& s, const DPoint& e, const CPointList& points, const DPoint& p1,
                                      const DPoint& p2, CPointList& out);

    GKT_EntityManager* m_manager = nullptr;
    std::vector<CDiscretizationRegion> m_regions;
    std::vector<int> m_kinds;
    std::vector<CDiscretizationBoundaryRow> m_table;
    double m_largest_distance = 0.0;
    int m_default_element_count = 50;
    double m_default_gradation = 10.0;
    std::vector<CCustomSegmentDivision> m_custom;
    std::unique_ptr<RegionIndex> m_index;
    std::string m_error;
};
