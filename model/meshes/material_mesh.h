#pragma once

#include <array>
#include <cfloat>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/core/dpoint.h"
#include "mesh/generator/element_triangle.h"
#include "model/meshes/centroid_index.h"
#include "model/meshes/fe_mesh.h"
#include "model/objects/boundaries/boundary_sets.h"

class GKT_EntityManager;
class GKT_FileSection;
class CProjectSettings;

// A region of the material mesh as the region search gives it: its outline
// (the convex hull of its boundary nodes, collinear vertices removed) and
// whether mapped meshing may take it (convex, every boundary node on the
// outline).
struct CMeshRegion {
    std::vector<DPoint> outline;
    std::uint8_t valid = 0;
};

// A coarse triangulation of the model's boundaries that carries the
// material of every region in every stage. The user assigns materials to its
// regions, the analysis mesh copies them by element centroid, the project
// file keeps its triangles with their materials, and after a boundary edit a
// new one takes the materials of the old one region by region.
class CMaterialMesh : public CFEMesh, public CMaterialTriangleTarget {
public:
    CMaterialMesh();
    ~CMaterialMesh() override;

    void draw(plat::Dc& dc, GKT_ViewMapper* mapper) override;
    void get_data_tip_text(const DPoint& point, int option, GKT_ViewMapper* mapper, std::string& text) const override;
    bool query_capability(const CEntityCapabilityRequest* request, GKT_ViewMapper* mapper,
                          int capability_id) const override;
    bool contains_point(GKT_Context* context, double x, double y, bool edge_counts) const override;
    bool intersects_window(double, double, double, double, GKT_ViewMapper*, plat::Wnd*) const override {
        return false;
    }

    // Within the extents (widened by the coordinate tolerance) and in an
    // element, edges included.
    virtual bool IsPointInMesh(double x, double y) const;

    // Not owned; the project settings are its settings entity.
    void SetEntityManager(GKT_EntityManager* manager) { manager_ = manager; }
    GKT_EntityManager* GetEntityManager() const { return manager_; }
    CProjectSettings* GetProjectSettings() const;

    // The view's last picked point for the region commands.
    void SetCursorPoint(const DPoint& point) { cursor_ = point; }
    const DPoint& GetCursorPoint() const { return cursor_; }
    // The material id at the cursor point and stage; -1 when no element holds it.
    int GetMaterialAtCursor(int stage) const;

    // The source's triangles for that many stages, taken region by region.
    void TransferMaterialsFrom(const QXMesh& source, int stage_count);
    // Each region takes the per-stage materials of the first triangle (in
    // array order) that strictly holds a test point of its first element in
    // ring order that any triangle holds: the centroid, then three points
    // toward the corners. Stages past the stored ones repeat the last;
    // triangles without materials hold no point; a region none of whose
    // elements is held keeps its materials.
    void CopyMaterialsFromTriangles(const std::vector<CElementTriangle>& triangles) override;
    void CopyMaterialsFromTriangles(const std::vector<CElementTriangle>& triangles, CTriangleSearch search);

    // The "materials mesh" block's lines: the triangles with their materials
    // for *stage_count stages. A block that cannot be read shows its one
    // message, leaves the array empty and answers false.
    static bool SerializeMaterials(GKT_FileSection& section, std::vector<CElementTriangle>& triangles,
                                   int* stage_count);

    // The material at the stage (and with from_stage_on at every later one)
    // for the regions the box selects: those with every element corner in
    // it, or with crossing those it touches. True when any element was set.
    bool AssignMaterialToRegions(double left, double top, double right, double bottom, bool crossing, int material,
                                 int stage, bool from_stage_on);
    // One record per region, in ring order of each region's first element.
    void FindRegions(std::vector<CMeshRegion>& regions) const;
    // The outline of the smallest region around the point; false when none.
    bool FindRegionAt(const DPoint& point, std::vector<DPoint>& outline) const;

    // The developer's marker: two eyes over the largest valid region that is
    // excavated in some stage, looking at the mouse.
    bool ToggleMarker();
    bool PlaceMarker();
    void DrawMarker(plat::Dc& dc, GKT_ViewMapper* mapper);
    // The device rectangle the marker last covered; false while it is off.
    bool GetMarkerRect(plat::Rect& rect) const;
    bool IsMarkerOn() const { return marker_.on; }
    // The view draws only the marker while the mesh itself is hidden.
    void SetMarkerDrawnAlone(bool alone) { marker_.alone = alone; }
    bool IsMarkerDrawnAlone() const { return marker_.alone; }
    const DPoint& GetMarkerCentre() const { return marker_.centre; }
    double GetMarkerRadius() const { return marker_.radius; }
    bool IsMarkerShownAt(int stage) const;

private:
    // The first triangle in array order strictly holding the point; -1 for none.
    static int FindTriangleAt(const CTriangleArrayIndex& index, const DPoint& point) { return index.Find(point); }
    // The finished elements in ring order (a quadrilateral by its half
    // written second), numbered so in the elements while it lives, the
    // elements a flood goes on to from each (across its sides, within the
    // stored boundaries) and, once labelled, the region of each.
    struct Regions {
        Regions() = default;
        Regions(const Regions&) = delete;
        Regions& operator=(const Regions&) = delete;
        ~Regions();
        const CMaterialMesh* mesh = nullptr;
        std::vector<CMeshElement*> elements;
        std::vector<std::array<int, 6>> across;
        std::vector<int> region;
        int count = 0;
    };
    void BuildElementGraph(Regions& regions) const;
    // Regions numbered in ring order of their first elements.
    void LabelRegions(Regions& regions) const;

    GKT_EntityManager* manager_ = nullptr;
    DPoint cursor_{DBL_MAX, DBL_MAX};
    struct Marker {
        bool on = false;
        bool alone = false;
        DPoint centre{0.0, 0.0};
        double radius = 0.0;
        std::array<std::uint8_t, kStageCount> stages{};
        plat::Rect rect{0, 0, 0, 0};
    } marker_;
};
