#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "mesh/generator/mesh.h"

bool QXMesh::HasEdgeLoads() const {
    // Any edge will do: the elements' sides are looked at in place and the
    // first loaded one ends the walk (the loads lie on boundaries, whose
    // elements the ring holds first), nothing is collected.
    const auto loaded = [](const CMeshEdge* edge) {
        if (edge == nullptr || !edge->HasLoads()) return false;
        double x = 0.0, y = 0.0;
        for (const CEdgeLoad& load : edge->GetLoads()) {
            if (load.stage < 0 || load.stage >= kStageCount) continue;
            x += load.qx_head;
            y += load.qy_head;
            if (x != 0.0 || y != 0.0) return true;
        }
        return false;
    };
    const CMeshElement* e = element_head_;
    if (e == nullptr) return false;
    do {
        for (const CMeshEdge* edge : e->edges)
            if (loaded(edge)) return true;
        e = e->next;
    } while (e != element_head_);
    return false;
}

double QXMesh::ComputeEdgeLoadRange(int stage_count, double* smallest) const {
    double largest_squared = 0.0;
    double smallest_squared = DBL_MAX;
    std::vector<CMeshEdge*> edges;
    CollectRingEdges(edges);
    std::vector<int> thresholds;
    for (const CMeshEdge* edge : edges) {
        if (!edge->HasLoads()) continue;
        const std::vector<CEdgeLoad>& loads = edge->GetLoads();
        // The sums of a stage depend only on which records start at or
        // before it: one pass per distinct record stage (and stage 0) stands
        // for every stage up to the next one.
        thresholds.assign(1, 0);
        for (const CEdgeLoad& load : loads) {
            if (load.stage > 0 && load.stage < stage_count) thresholds.push_back(load.stage);
        }
        std::sort(thresholds.begin(), thresholds.end());
        thresholds.erase(std::unique(thresholds.begin(), thresholds.end()), thresholds.end());
        for (const int stage : thresholds) {
            if (stage >= stage_count) break;
            double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
            for (const CEdgeLoad& load : loads) {
                if (load.stage <= stage) {
                    x1 += load.qx_head;
                    x2 += load.qx_tail;
                    y1 += load.qy_head;
                    y2 += load.qy_tail;
                }
                for (const double squared : {x1 * x1 + y1 * y1, x2 * x2 + y2 * y2}) {
                    largest_squared = std::max(largest_squared, squared);
                    smallest_squared = std::min(smallest_squared, squared);
                }
            }
        }
    }
    if (smallest) *smallest = std::sqrt(smallest_squared);
    return std::sqrt(largest_squared);
}
