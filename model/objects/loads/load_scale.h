#pragma once

class CProjectSettings;
class GKT_EntityManager;

// What the load symbols' scale reads of the model's analysis mesh, which
// answers both from the edge loads it holds (QXMesh::HasEdgeLoads and
// QXMesh::ComputeEdgeLoadRange for the model's stage count).
class CStageMeshEdgeLoads {
public:
    virtual ~CStageMeshEdgeLoads() = default;
    virtual bool HasEdgeLoads() const = 0;
    // The largest edge-load magnitude; smallest, when given, the smallest.
    virtual double ComputeEdgeLoadRange(double* smallest) = 0;
};

// The largest load magnitude the views scale load symbols by, and the
// settings' has-loads flag: from the traction groups, then, with an analysis
// mesh, whether it holds edge loads, whose largest magnitude serves when no
// group gave one.
void ComputeLoadScale(GKT_EntityManager& manager, CProjectSettings& settings, CStageMeshEdgeLoads* stage_mesh,
                      double& largest);
