#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "framework/cad/drawing/entity_manager.h"
#include "framework/core/point_list.h"
#include "model/objects/boundaries/tests/boundary_fixtures.h"
#include "model/objects/boundaries/boundary_sets.h"
#include "model/objects/settings/distributed_load.h"
#include "model/objects/settings/project_settings.h"
#include "model/objects/loads/traction_group.h"

// What the tests of the traction groups share.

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
