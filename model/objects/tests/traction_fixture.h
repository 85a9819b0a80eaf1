#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "framework/cad/drawing/entity_manager.h"
#include "framework/core/point_list.h"
#include "model/objects/boundary_sets.h"
#include "model/objects/distributed_load.h"
#include "model/objects/project_settings.h"
#include "model/objects/traction_group.h"

// What the tests of the segment tracker and the traction groups share.

inline std::vector<DPoint> VerticesOf(const CPolyLine& line) {
    std::vector<DPoint> points;
    for (int i = 0; i < line.get_vertex_count(); ++i) points.push_back(line.get_vertex_point(i));
    return points;
}

// The points equal one by one; a failure lists the points got.
inline testing::AssertionResult Same(const std::vector<DPoint>& got, const std::vector<DPoint>& want) {
    bool same = got.size() == want.size();
    for (std::size_t i = 0; same && i < got.size(); ++i) same = got[i].is_equal(want[i]);
    if (same) return testing::AssertionSuccess();
    testing::AssertionResult r = testing::AssertionFailure();
    for (const DPoint& p : got) r << "(" << p.x << ", " << p.y << ") ";
    return r;
}

inline CDistributedLoad Uniform(int type, double magnitude) {
    CDistributedLoad load;
    load.type = type;
    load.magnitude1 = magnitude;
    load.magnitude2 = magnitude;
    return load;
}

// A model's manager with its filter slots and project settings.
class TractionModelTest : public testing::Test {
protected:
    TractionModelTest() {
        SetUpModelFilterSlots(manager);
        settings = new CProjectSettings;
        manager.add_entity(settings, false);
    }
    // A group with the load on the path, in the manager, applied without a mesh.
    CQuarvel_TractionGroup* Place(const CDistributedLoad& load, const CPointList& path) {
        auto* group = new CQuarvel_TractionGroup;
        manager.add_entity(group, false);
        group->SetLoad(*settings, load);
        group->SetPath(path);
        group->ApplyToSegments(*settings, manager, nullptr);
        group->AssignToBoundarySegments(*settings, manager, nullptr);
        return group;
    }
    GKT_EntityManager manager;
    CProjectSettings* settings = nullptr;
};
