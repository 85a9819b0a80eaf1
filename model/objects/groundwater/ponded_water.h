#pragma once

#include <array>
#include <utility>
#include <vector>

#include "framework/core/dpoint.h"
#include "framework/entities/entity.h"
#include "mesh/generator/staged_values.h"

class GKT_EntityManager;
class GKT_ViewMapper;
class QXMesh;

// Shows, stage by stage, where water stands above the ground of a
// finite-element groundwater model: a hatched quadrilateral between every
// outline edge of the active elements whose two nodes carry a total head
// not below their elevation and the water level above it. The document owns
// one (filter slot 5) and rebuilds it after every change of the mesh's
// groundwater conditions; the polygons are derived data, never stored.
class CEnt_PondedWater : public CEntity {
    PLAT_DECLARE_DYNAMIC(CEnt_PondedWater, CEntity)

public:
    enum : int { kDrawOrder = 2002 };

    // A polygon in world units.
    using Polygon = std::vector<DPoint>;
    using PolygonList = std::vector<Polygon>;

    CEnt_PondedWater();
    ~CEnt_PondedWater() override;

    // The blue hatch of the view's current stage (the model's last stage
    // for one beyond it), when the view's display options show it.
    void draw(plat::Dc& dc, GKT_ViewMapper* mapper) override;

    // The overlay of the manager's filter slot 5; null when there is none.
    static CEnt_PondedWater* Find(GKT_EntityManager& manager);

    // The polygons of a stage (0..304); empty for any other stage.
    const PolygonList& GetStage(int stage) const;
    // The polygons of the stage anew from the mesh (null: none); none unless
    // the model's groundwater is by finite elements. True when the stage
    // has any. A stage outside 0..304 changes nothing: false.
    bool RebuildStage(QXMesh* mesh, int stage, bool finite_element);
    // Stages 0 to stage_count - 1 rebuilt, each as RebuildStage rebuilds it,
    // from one walk of the mesh; the stages past them stay as they are.
    void RebuildStages(QXMesh* mesh, int stage_count, bool finite_element);
    // Every stage of the model (stage_count of them) rebuilt, the stages
    // past it emptied.
    void RebuildAllStages(QXMesh* mesh, int stage_count, bool finite_element);

private:
    // The stage's polygons from its outline.
    bool FillStage(const QXMesh& mesh, int stage, const std::vector<std::pair<int, int>>& outline);
    // The outline pairs of each stage that can make a polygon, for a mesh
    // without joints, from one walk of the ring.
    static void OutlinesThroughPondedNodes(const QXMesh& mesh, int stage_count,
                                           std::vector<std::vector<std::pair<int, int>>>& outlines);
    // Whether any node carries a total head at or above itself in one of the stages.
    static bool AnyTotalHeadAboveGround(const QXMesh& mesh, int stage_count);

    std::array<PolygonList, kStageCount> stages_;
};
