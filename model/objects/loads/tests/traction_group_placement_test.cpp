/*
 * Places traction groups on small boundary models and checks what remains once boundaries, loads
 * or the mesh change. A group finds its load in the settings table by its group id;
 * ApplyToSegments lays the group's polyline with its values along the path, and
 * AssignToBoundarySegments links it to boundary segments and mesh edges. UpdateTractionGroups
 * refits the groups to those links and returns how many it removed. Later tests repeat this on a
 * generated mesh, where the polyline follows element edges. Segments count from 1, while
 * index_in_group counts from 0.
 */
#include "model/objects/loads/traction_group_placement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "framework/cad/drawing/entity_iterators.h"
#include "framework/cad/drawing/entity_manager.h"
#include "mesh/generator/edge_load.h"
#include "mesh/generator/mesh.h"
#include "mesh/generator/mesh_options.h"
#include "model/objects/boundaries/bound_excavation.h"
#include "model/objects/boundaries/bound_external.h"
#include "model/objects/boundaries/bound_joint_mat_helper.h"
#include "model/objects/boundaries/boundary_sets.h"
#include "model/objects/loads/load_scale.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/boundaries/tests/boundary_fixtures.h"
#include "model/objects/loads/tests/traction_fixture.h"
#include "model/objects/loads/traction_group.h"

namespace {

// Discretization points every step along each segment.
void PointsEvery(CQuarvelMeshablePoly& b, double step) {
    for (int i = b.FirstSegment(); i <= b.get_last_index(); ++i) {
        const DPoint a = b.SegmentStart(i), c = b.SegmentEnd(i);
        const double length = std::hypot(c.x - a.x, c.y - a.y);
        CPointList points;
        // Stopping half a step before the end keeps rounding in the sum from putting a point on
        // the end vertex. A side of 10 at step 1 gets the points 1 to 9, which makes ten edges.
        for (double d = step; d < length - step / 2; d += step)
            points.append({a.x + (c.x - a.x) * d / length, a.y + (c.y - a.y) * d / length});
        b.set_segment_points(i, points);
    }
}

// Returns a separate list of pointers, so callers may remove groups from the manager while they
// walk it. The groups still belong to the manager. The cast relies on the slot holding traction
// groups and nothing else.
std::vector<CQuarvel_TractionGroup*> Groups(GKT_EntityManager& manager) {
    std::vector<CEntity*> found;
    CFilterSlotIterator(manager, kSlotTractionGroups).CollectAll(found);
    std::vector<CQuarvel_TractionGroup*> groups;
    for (CEntity* e : found) groups.push_back(static_cast<CQuarvel_TractionGroup*>(e));
    return groups;
}

class TractionPlacementTest : public TractionModelTest {
protected:
    // The group id is the key into the settings table. The result is dereferenced at once, so the
    // group must already have its load.
    const CDistributedLoad& LoadOf(const CQuarvel_TractionGroup* group) {
        return *settings->FindDistributedLoad(group->GetGroupId());
    }
};

}  // namespace

TEST_F(TractionPlacementTest, CoincidentMarkedSegmentsGetOneGroupAndExcavationsTurnTheLoad) {
    auto* external = Add<CBound_External>(manager, square(0, 0, 10));
    auto* stage = Add<CBound_Stage>(manager, {{10, 0}, {10, 10}});  // on the external's right side
    auto* excavation = Add<CBound_Excavation>(manager, square(3, 3, 2));
    // Segment 2 of the external is its right side, the same stretch as the stage boundary's one
    // segment. Three segments are marked, but they lie in just two places.
    external->set_segment_marked(2, 1);
    stage->set_segment_marked(1, 1);
    excavation->set_segment_marked(1, 1);
    const CDistributedLoad normal = Uniform(CDistributedLoad::kNormal, 2);
    ASSERT_EQ(AddUniformLoadToMarkedSegments(normal, manager, kSlotBoundariesExceptJoints, *settings, nullptr), 2);
    // The caller's load stays as it was; the turn for the excavation is made in the group's own
    // table entry.
    EXPECT_EQ(normal.flip_angle, 0);
    const std::vector<CQuarvel_TractionGroup*> groups = Groups(manager);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0]->GetGroupId(), 1);
    EXPECT_EQ(groups[1]->GetGroupId(), 2);
    EXPECT_TRUE(Same(VerticesOf(groups[0]->GetPath()), {{10, 0}, {10, 10}}));
    EXPECT_EQ(groups[0]->GetSegmentCount(), 1);
    EXPECT_EQ(LoadOf(groups[0]).flip_angle, 0);
    EXPECT_EQ(LoadOf(groups[1]).flip_angle, 1) << "an excavation's load is turned";
    // The coincident stage boundary gets no group of its own, yet its segment is linked to group 1
    // like the external's.
    EXPECT_EQ(stage->GetSegmentTraction(1)->group_id, 1);
    EXPECT_EQ(excavation->GetSegmentTraction(1)->group_id, 2);

    // Ponded water is never turned; an angle from horizontal is not either.
    excavation->set_segment_marked(2, 1);
    CDistributedLoad water = Uniform(CDistributedLoad::kNormal, 0);
    water.is_groundwater = 1;
    // The earlier marks are still set, so the count is 3: the coincident pair once, and the
    // excavation's segments 1 and 2.
    ASSERT_EQ(AddPondedWaterLoadToMarkedSegments(water, manager, kSlotBoundariesExceptJoints, *settings, nullptr), 3);
    for (CQuarvel_TractionGroup* g : Groups(manager)) {
        // Ids 1 and 2 belong to the groups placed before, one of which is turned, so the check
        // starts at 3.
        if (g->GetGroupId() > 2) EXPECT_EQ(LoadOf(g).flip_angle, 0) << g->GetGroupId();
    }
}

TEST_F(TractionPlacementTest, AnImportedLineIsCutAtTheBoundariesAndOneThatLeavesThemMakesNothing) {
    // The top side has a vertex at (5, 10), where a material line ends.
    Add<CBound_External>(manager, {{0, 0}, {10, 0}, {10, 10}, {5, 10}, {0, 10}});
    Add<CBound_Material>(manager, {{5, 10}, {5, 4}, {8, 4}});
    ASSERT_TRUE(AddLoadBetweenPoints({0, 10}, {10, 10}, 270, 4, 2, *settings, manager, nullptr));
    std::vector<CQuarvel_TractionGroup*> groups = Groups(manager);
    ASSERT_EQ(groups.size(), 1u);
    // The load was given by its two ends alone; the vertex at (5, 10) was added to the path, which
    // makes two segments.
    EXPECT_TRUE(Same(VerticesOf(groups[0]->GetPath()), {{0, 10}, {5, 10}, {10, 10}}));
    EXPECT_EQ(groups[0]->GetSegmentCount(), 2);
    const CDistributedLoad& line_load = LoadOf(groups[0]);
    EXPECT_EQ(line_load.type, CDistributedLoad::kGlobalAngle);
    EXPECT_EQ(line_load.angle, 270);
    EXPECT_EQ(line_load.triangular, 1);
    // The magnitude passed last, 2, becomes magnitude1, and the 4 passed before it becomes
    // magnitude2.
    EXPECT_EQ(line_load.magnitude1, 2);
    EXPECT_EQ(line_load.magnitude2, 4);

    ASSERT_TRUE(AddImportedUniformLoad({10, 0}, {10, 10}, 3, *settings, manager, nullptr));
    groups = Groups(manager);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(LoadOf(groups[1]).type, CDistributedLoad::kNormal);
    EXPECT_EQ(LoadOf(groups[1]).triangular, 0);
    // Equal magnitudes make a uniform load.
    ASSERT_TRUE(AddLoadBetweenPoints({0, 0}, {10, 0}, 90, 1, 1, *settings, manager, nullptr));
    // Equal magnitudes leave the triangular flag off, although the same function made a triangular
    // load above.
    EXPECT_EQ(LoadOf(Groups(manager)[2]).triangular, 0);

    // The table size is taken before the refused loads, so that an entry added ahead of the
    // refusal would show up below.
    const std::size_t entries = settings->distributed_loads().size();
    struct Case {
        const char* name;
        DPoint first, second;
    };
    // Having both ends on a boundary is not enough: the diagonal from (0, 0) to (10, 10) starts
    // and ends on corners but runs through the inside.
    const Case leaving[] = {
        {"off the boundary at one end", {0, 10}, {10, 12}},
        {"beyond the corner", {0, 10}, {15, 10}},
        {"across the model", {0, 0}, {10, 10}},
        {"no length", {0, 10}, {0, 10}},
    };
    for (const Case& c : leaving) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(AddLoadBetweenPoints(c.first, c.second, 0, 1, 2, *settings, manager, nullptr));
        EXPECT_FALSE(AddImportedUniformLoad(c.first, c.second, 1, *settings, manager, nullptr));
    }
    EXPECT_EQ(Groups(manager).size(), 3u);
    EXPECT_EQ(settings->distributed_loads().size(), entries);

    // Imported ponded water: the path gets the external boundary's vertex.
    auto* water = new CQuarvel_TractionGroup;
    manager.add_entity(water, false);
    // The 12 arrives as the total head of the water and not as a magnitude. The path keeps the
    // direction in which the ends were given.
    water->SetImportedLoad({10, 10}, {0, 10}, 12, *settings, manager, nullptr);
    EXPECT_TRUE(Same(VerticesOf(water->GetPath()), {{10, 10}, {5, 10}, {0, 10}}));
    EXPECT_EQ(LoadOf(water).is_groundwater, 1);
    EXPECT_EQ(LoadOf(water).total_head, 12);
    EXPECT_EQ(LoadOf(water).type, CDistributedLoad::kNormal);
}

TEST_F(TractionPlacementTest, ASplitSegmentIsChainedIntoThePathWhicheverWayTheLoadRuns) {
    struct Case {
        const char* name;
        CPointList path;
        std::vector<DPoint> refitted;
    };
    const Case cases[] = {
        {"along the boundary", {{0, 0}, {10, 0}}, {{0, 0}, {4, 0}, {10, 0}}},
        {"against it", {{10, 0}, {0, 0}}, {{10, 0}, {4, 0}, {0, 0}}},
    };
    // A model and settings of their own keep the second case clear of the links left by the first.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GKT_EntityManager model;
        SetUpModelFilterSlots(model);
        auto* own = new CProjectSettings;
        model.add_entity(own, false);
        auto* line = Add<CBound_Material>(model, {{0, 0}, {10, 0}, {10, 5}});
        CDistributedLoad load = Uniform(CDistributedLoad::kNormal, 1);
        // Different values at the two ends, 1 and 3, make it visible if the refit turned the path
        // round.
        load.triangular = 1;
        load.magnitude2 = 3;
        auto* group = new CQuarvel_TractionGroup;
        model.add_entity(group, false);
        group->SetLoad(*own, load);
        group->SetPath(c.path);
        group->ApplyToSegments(*own, model, nullptr);
        group->AssignToBoundarySegments(*own, model, nullptr);
        // Taken before the split as the reference: both halves must keep it, also when the path
        // runs against the boundary.
        const DPoint direction = group->GetSegmentTraction(1)->direction;

        CPolyVertex v;
        v.x = 4;
        v.y = 0;
        // Cuts the loaded segment 1 into (0, 0) to (4, 0) and (4, 0) to (10, 0), and moves the
        // unloaded segment from number 2 to number 3.
        line->insert_vertex(1, v);
        ASSERT_EQ(UpdateTractionGroups(*own, model, nullptr), 0);
        EXPECT_TRUE(Same(VerticesOf(group->GetPath()), c.refitted));
        EXPECT_EQ(group->GetSegmentCount(), 2);
        ASSERT_EQ(group->get_vertex_count(), 3);
        for (int i = 1; i <= 2; ++i) EXPECT_TRUE(group->GetSegmentTraction(i)->direction.is_equal(direction)) << i;
        // The outer ends keep their values over the longer path: 1 where it starts and 3 where it
        // ends.
        EXPECT_DOUBLE_EQ(*group->GetSegmentTraction(1)->start_values.GetAt(0), 1);
        EXPECT_DOUBLE_EQ(*group->GetSegmentTraction(2)->end_values.GetAt(0), 3);
        // Both halves are linked by their place on the new path.
        const bool along = c.path[0].x == 0;
        // Against the boundary the path starts at (10, 0), so the boundary's second segment is the
        // first on the path and gets index 0.
        EXPECT_EQ(line->GetSegmentTraction(1)->index_in_group, along ? 0 : 1);
        EXPECT_EQ(line->GetSegmentTraction(2)->index_in_group, along ? 1 : 0);
        EXPECT_EQ(line->GetSegmentTraction(1)->same_direction, along ? 1 : 0);
        // The old second segment was not loaded and must not pick up a link when its number
        // changes.
        EXPECT_FALSE(line->HasTraction(3));
    }
}

TEST_F(TractionPlacementTest, AGroupWhoseSegmentsAreGoneOrWhoseLoadIsZeroIsRemoved) {
    auto* gone = Add<CBound_Material>(manager, {{0, 0}, {10, 0}});
    Add<CBound_Material>(manager, {{0, 5}, {10, 5}});
    Add<CBound_Material>(manager, {{0, 8}, {10, 8}});
    Add<CBound_Material>(manager, {{0, 9}, {10, 9}});
    settings->analysis().SetNumStages(2);
    CQuarvel_TractionGroup* kept = Place(Uniform(CDistributedLoad::kVertical, 1), {{0, 5}, {10, 5}});
    Place(Uniform(CDistributedLoad::kVertical, 1), {{0, 0}, {10, 0}});
    Place(Uniform(CDistributedLoad::kVertical, 0), {{0, 8}, {10, 8}});
    // Zero in both of the model's stages, loaded only from stage 3 on.
    CDistributedLoad later = Uniform(CDistributedLoad::kVertical, 1);
    later.is_staged = 1;
    // Factors 0 to 2 are zero, so a model of two stages never sees this load even though its
    // magnitude is 1.
    for (int s = 0; s < 3; ++s) later.stage_factors[std::size_t(s)] = 0.0;
    Place(later, {{0, 9}, {10, 9}});
    // The boundary goes after its group was linked to it, so the refit finds no segment that still
    // refers to the group.
    manager.remove_entity(gone, false);
    // Three for three reasons: the boundary is gone, the magnitude is zero, and the stage factors
    // are zero.
    EXPECT_EQ(UpdateTractionGroups(*settings, manager, nullptr), 3);
    const std::vector<CQuarvel_TractionGroup*> groups = Groups(manager);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0], kept);
    EXPECT_EQ(settings->distributed_loads().size(), 4u) << "the table keeps every entry";
    // A second run with nothing changed removes nothing, so the refit leaves the kept group in a
    // state that it accepts again.
    EXPECT_EQ(UpdateTractionGroups(*settings, manager, nullptr), 0);
    // A group without any path, as one read from a file with no links.
    auto* orphan = new CQuarvel_TractionGroup;
    manager.add_entity(orphan, false);
    EXPECT_EQ(UpdateTractionGroups(*settings, manager, nullptr), 1);
}

// The refit refuses a path whose segments cross; one that doubles back over
// the segment before it crosses nothing and stays, as does an L.
TEST_F(TractionPlacementTest, TheRefitRemovesAGroupWhosePathCrossesItself) {
    // The segments of the figure eight cross at (5, 5). The cases share one model, so their paths
    // lie at different heights to keep them from touching.
    const struct {
        const char* name;
        CPointList path;
        bool kept;
    } cases[] = {
        {"figure eight", {{0, 0}, {10, 10}, {10, 0}, {0, 10}}, false},
        {"doubling back", {{0, 20}, {10, 20}, {5, 20}}, true},
        {"L", {{0, 30}, {10, 30}, {10, 40}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Add<CBound_Material>(manager, c.path);
        CQuarvel_TractionGroup* group = Place(Uniform(CDistributedLoad::kVertical, 1), c.path);
        // Groups kept from earlier cases are refitted again here, so the count also shows that
        // they survive.
        EXPECT_EQ(UpdateTractionGroups(*settings, manager, nullptr), c.kept ? 0 : 1);
        const std::vector<CQuarvel_TractionGroup*> groups = Groups(manager);
        // The pointer is only compared at this point, because a removed group may no longer exist;
        // it is used again below once the case says it was kept.
        EXPECT_EQ(std::find(groups.begin(), groups.end(), group) != groups.end(), c.kept);
        if (c.kept) EXPECT_TRUE(Same(VerticesOf(group->GetPath()), {c.path.begin(), c.path.end()}));
    }
}

TEST(TractionGroup, ChainPiecesPutsOnePositionsPiecesEndToEnd) {
    using Pieces = std::vector<std::pair<double, double>>;  // x of start and end, on y 0
    struct Case {
        const char* name;
        Pieces pieces;
        bool chained;
        Pieces chain;
    };
    // In the chained cases the chain starts at the free end of the first piece listed: in {1, 2},
    // {0, 1} point 1 is shared, so it runs 2, 1, 0 and both pieces are turned. The fork fails
    // because three pieces meet at 1. The loop case has just two free ends, 0 and 2, and still
    // fails, since the loop is left over.
    const Case cases[] = {
        {"two pieces, the first at the far end", {{1, 2}, {0, 1}}, true, {{2, 1}, {1, 0}}},
        {"a repeated piece counts once", {{0, 1}, {1, 2}, {1, 0}}, true, {{0, 1}, {1, 2}}},
        {"pieces turned every way", {{1, 0}, {1, 2}, {3, 2}}, true, {{0, 1}, {1, 2}, {2, 3}}},
        {"one piece alone", {{0, 1}, {0, 1}}, true, {{0, 1}}},
        {"a fork", {{0, 1}, {1, 2}, {1, 3}}, false, {}},
        {"two chains", {{0, 1}, {5, 6}}, false, {}},
        {"a loop beside the chain", {{0, 1}, {1, 2}, {5, 6}, {6, 7}, {7, 5}}, false, {}},
        {"nothing", {}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<DPoint> starts, ends;
        for (const auto& [s, e] : c.pieces) {
            starts.push_back({s, 0});
            ends.push_back({e, 0});
        }
        // Both lists are input and output: on success they hold the pieces in chain order, turned
        // to run end to end.
        ASSERT_EQ(CQuarvel_TractionGroup::ChainPieces(starts, ends), c.chained);
        if (!c.chained) continue;
        Pieces got;
        // The size is read again after the call, because repeated pieces are dropped: the three
        // pieces with one repeat come back as two.
        for (std::size_t k = 0; k < starts.size(); ++k) got.push_back({starts[k].x, ends[k].x});
        EXPECT_EQ(got, c.chain);
    }
    // Lists of different length do not describe pieces and are refused.
    std::vector<DPoint> starts{{0, 0}}, ends;
    EXPECT_FALSE(CQuarvel_TractionGroup::ChainPieces(starts, ends));
}

namespace {

// A model whose groups overlap: later groups take segments of earlier ones,
// one path runs round a corner against its boundaries, a coincident
// boundary carries copies, and a vertex has been inserted into a loaded
// segment.
void BuildOverlappingLoads(GKT_EntityManager& m, CProjectSettings*& settings) {
    // The slots come before any entity, and the settings before the groups, whose loads are stored
    // there. The settings pointer is handed back to the caller, while the entity is in the
    // manager.
    SetUpModelFilterSlots(m);
    settings = new CProjectSettings;
    m.add_entity(settings, false);
    auto* external = Add<CBound_External>(m, square(0, 0, 20));
    Add<CBound_Stage>(m, {{20, 0}, {20, 20}});
    auto* line = Add<CBound_Material>(m, {{0, 10}, {5, 10}, {10, 10}, {15, 10}, {20, 10}});
    // Groups are placed one at a time, each fully linked before the next, so that a later group
    // can take segments from an earlier one.
    const auto place = [&](const CDistributedLoad& load, const CPointList& path) {
        auto* g = new CQuarvel_TractionGroup;
        m.add_entity(g, false);
        g->SetLoad(*settings, load);
        g->SetPath(path);
        g->ApplyToSegments(*settings, m, nullptr);
        g->AssignToBoundarySegments(*settings, m, nullptr);
    };
    CDistributedLoad triangle = Uniform(CDistributedLoad::kNormal, 1);
    triangle.triangular = 1;
    triangle.magnitude2 = 5;
    // Covers the first three segments of the line; the next group then takes the third, from (10,
    // 10) to (15, 10).
    place(triangle, {{0, 10}, {5, 10}, {10, 10}, {15, 10}});
    place(Uniform(CDistributedLoad::kVertical, 2), {{15, 10}, {10, 10}});  // takes one of the first's
    place(triangle, {{20, 20}, {20, 0}, {0, 0}});                          // against the external's order
    place(Uniform(CDistributedLoad::kHorizontal, 3), {{0, 20}, {0, 0}});
    CPolyVertex v;
    v.x = 2;
    v.y = 10;
    // Splits a segment that already carries the first group's link, at (2, 10).
    line->insert_vertex(1, v);
    v.x = 20;
    v.y = 7;
    external->insert_vertex(2, v);  // the stage boundary along it keeps its one segment
    // Comes after the insertions, so that the two new parts of the right side get their own
    // points. With step 2.5 the part of length 7 gets points at 2.5 and 5.
    PointsEvery(*external, 2.5);
}

// Everything the refit leaves: each group's path and polyline with its
// values, and each boundary's links.
std::vector<double> Snapshot(GKT_EntityManager& m) {
    // Paths, values and links all go into one list of numbers, so two models can be compared
    // exactly, without a tolerance.
    std::vector<double> out;
    for (CQuarvel_TractionGroup* g : Groups(m)) {
        out.push_back(g->GetGroupId());
        for (const DPoint& p : VerticesOf(g->GetPath())) out.insert(out.end(), {p.x, p.y});
        // A polyline has one segment fewer than vertices, so the loop stops before the last
        // vertex.
        for (int i = 1; i < g->get_vertex_count(); ++i) {
            const CSegVertData_Traction* t = g->GetSegmentTraction(i);
            out.insert(out.end(), {g->get_vertex_point(i).x, g->get_vertex_point(i).y, t->direction.x,
                                   t->direction.y, *t->start_values.GetAt(0), *t->end_values.GetAt(0)});
        }
    }
    std::vector<CEntity*> boundaries;
    CFilterSlotIterator(m, kSlotAllBoundaries).CollectAll(boundaries);
    for (CEntity* e : boundaries) {
        auto* b = static_cast<CQuarvelMeshablePoly*>(e);
        // Segments without a link are recorded too, so a link left behind or lost shows as a
        // difference.
        for (int j = b->FirstSegment(); j <= b->get_last_index(); ++j) {
            const CSegVertData_Traction* t = b->GetSegmentTraction(j);
            out.insert(out.end(), {double(t->exists), double(t->group_id), double(t->index_in_group),
                                   double(t->same_direction)});
        }
    }
    return out;
}

}  // namespace

TEST(TractionGroup, TheRefitOfAllGroupsTogetherEqualsEachGroupRefittedOnItsOwn) {
    GKT_EntityManager together, alone;
    CProjectSettings* settings_together = nullptr;
    CProjectSettings* settings_alone = nullptr;
    BuildOverlappingLoads(together, settings_together);
    BuildOverlappingLoads(alone, settings_alone);
    // The two models must agree before the refit, or the comparison at the end would prove
    // nothing.
    ASSERT_EQ(Snapshot(together), Snapshot(alone));

    const int deleted = UpdateTractionGroups(*settings_together, together, nullptr);
    // Each group walks the whole model for itself, from the last to the first.
    std::vector<CQuarvel_TractionGroup*> groups = Groups(alone);
    int failed = 0;
    // The order matters because the groups overlap; this walk from last to first is the one that
    // the joint refit must match.
    for (auto it = groups.rbegin(); it != groups.rend(); ++it) {
        // Refit reports whether the group still has a usable path. Only then are its values laid
        // out again; otherwise the group is removed, as the joint update does.
        if ((*it)->Refit(*settings_alone, alone, nullptr)) {
            (*it)->ApplyToSegments(*settings_alone, alone, nullptr);
        } else {
            alone.remove_entity(*it, false);
            ++failed;
        }
    }
    EXPECT_EQ(deleted, failed);
    EXPECT_EQ(deleted, 1) << "the first group lost its last segment to the second";
    // Four groups were placed and one was removed.
    EXPECT_EQ(Groups(together).size(), 3u);
    EXPECT_EQ(Snapshot(together), Snapshot(alone));
}

namespace {

// Reports the edge loads and range that a test puts into its fields, and counts how often the
// range is asked for. The count shows whether ComputeLoadScale needed the mesh at all.
class FakeStageMesh : public CStageMeshEdgeLoads {
public:
    bool HasEdgeLoads() const override { return has; }
    double ComputeEdgeLoadRange(double* smallest) override {
        // The caller may pass null when it does not want the smallest value.
        if (smallest) *smallest = 0.0;
        ++asked;
        return range;
    }
    bool has = false;
    double range = 0.0;
    int asked = 0;
};

}  // namespace

TEST_F(TractionPlacementTest, TheLoadScaleTakesTheGroupsFirstAndTheMeshsEdgeLoadsOtherwise) {
    double max = 0.0;
    EXPECT_FALSE(HasTractionGroups(manager));
    EXPECT_FALSE(GetMaxTractionGroupMagnitude(manager, max));
    // Without groups the result is still written: it stays at the lowest double, the starting
    // point of a search for a maximum, so callers must look at the return value first.
    EXPECT_EQ(max, -DBL_MAX);
    FakeStageMesh mesh;
    mesh.has = true;
    mesh.range = 7.5;
    // Starts at -1 so that the 0 expected below must have been written by the call.
    double largest = -1.0;
    ComputeLoadScale(manager, *settings, nullptr, largest);
    EXPECT_EQ(largest, 0.0);
    EXPECT_FALSE(settings->HasLoads());
    ComputeLoadScale(manager, *settings, &mesh, largest);
    EXPECT_EQ(largest, 7.5);
    EXPECT_TRUE(settings->HasLoads());

    Add<CBound_Material>(manager, {{0, 0}, {10, 0}});
    // Negative magnitudes at both ends: the scale goes by size, so -4 gives a maximum of 4.
    CDistributedLoad triangle = Uniform(CDistributedLoad::kNormal, -2);
    triangle.triangular = 1;
    triangle.magnitude2 = -4;
    Place(triangle, {{0, 0}, {10, 0}});
    EXPECT_TRUE(HasTractionGroups(manager));
    ASSERT_TRUE(GetMaxTractionGroupMagnitude(manager, max));
    EXPECT_EQ(max, 4);
    // The call before the group was placed already asked the mesh, so the count is cleared first.
    mesh.asked = 0;
    ComputeLoadScale(manager, *settings, &mesh, largest);
    EXPECT_EQ(largest, 4);
    // With groups present the scale comes from them, and the mesh is not asked for its range.
    EXPECT_EQ(mesh.asked, 0);
    mesh.has = false;
    ComputeLoadScale(manager, *settings, &mesh, largest);
    EXPECT_EQ(largest, 4);
    EXPECT_FALSE(settings->HasLoads()) << "the mesh has the last word on the flag";
    // With no mesh given, the groups alone decide the flag.
    ComputeLoadScale(manager, *settings, nullptr, largest);
    EXPECT_TRUE(settings->HasLoads());
}

namespace {

// The 10 x 10 square divided at unit steps and meshed, with its project
// settings of four stages.
class MeshedTractionTest : public testing::Test {
protected:
    // Done here and not in a constructor because ASSERT_TRUE needs a function that returns
    // nothing. A mesh that fails to generate also keeps the test body from running.
    void SetUp() override {
        SetUpModelFilterSlots(manager);
        settings = new CProjectSettings;
        settings->analysis().SetNumStages(4);
        manager.add_entity(settings, false);
        external = Add<CBound_External>(manager, square(0, 0, 10));
        // The points must be set before the boundaries go to the mesh, as they fix the unit
        // element edges that the tests look up by their end nodes.
        PointsEvery(*external, 1.0);
        AddBoundariesToMesh(manager, mesh, true);
        ASSERT_TRUE(mesh.GenerateMesh(kMeshTypeGraded, 0, 1.0, false)) << mesh.GetErrorText();
    }
    int Node(double x, double y) { return mesh.FindNodeAt(x, y, kFirstMeshNode, -1.0); }
    // Both points must be mesh nodes, that is, ends of unit steps when they lie on the sides. An
    // empty list means that the edge carries no load.
    std::vector<CEdgeLoad> LoadsOn(double x1, double y1, double x2, double y2) {
        std::vector<CEdgeLoad> loads;
        mesh.GetEdgeLoadsBetween(Node(x1, y1), Node(x2, y2), loads);
        return loads;
    }
    GKT_EntityManager manager;
    CProjectSettings* settings = nullptr;
    CBound_External* external = nullptr;
    QXMesh mesh;
};

}  // namespace

TEST_F(MeshedTractionTest, LoadsOfAnOldFileOnTheMeshBecomeGroups) {
    using Factors = CStagedValues<double>;
    struct Case {
        const char* name;
        int first_stage;
        std::vector<double> factors;  // stages 0 to 4
    };
    const Case cases[] = {
        {"from stage 0", 0, {}},
        {"from stage 2", 2, {0, 0, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous case: links and mesh loads go first, while the group is still there
        // to find them, and then the group itself.
        for (CQuarvel_TractionGroup* g : Groups(manager)) {
            g->ClearFromBoundaries(manager, &mesh);
            manager.remove_entity(g, false);
        }
        // Starts at zero in all stages and becomes 1 from the first stage on, so the same object
        // serves both cases.
        Factors from(0.0);
        from.Set(c.first_stage, true, 1.0);
        // On the first element edge of the bottom side only.
        mesh.SetEdgeLoads(Node(0, 0), Node(1, 0), from, from, 3, 4, 4, false);
        // Without a mesh there is nothing to recreate from, and no group is made.
        EXPECT_EQ(RecreateTractionGroupsFromMesh(manager, *settings, nullptr), 0);
        ASSERT_EQ(RecreateTractionGroupsFromMesh(manager, *settings, &mesh), 1);
        const std::vector<CQuarvel_TractionGroup*> groups = Groups(manager);
        ASSERT_EQ(groups.size(), 1u);
        // The load sat on one element edge, from (0, 0) to (1, 0), but the group spans the whole
        // boundary segment that contains it.
        EXPECT_TRUE(Same(VerticesOf(groups[0]->GetPath()), {{0, 0}, {10, 0}}));
        const CDistributedLoad& load = *settings->FindDistributedLoad(groups[0]->GetGroupId());
        EXPECT_EQ(load.type, CDistributedLoad::kGlobalAngle);
        // Components 3 and 4 combine to a magnitude of 5, at an angle whose tangent is 4 / 3,
        // about 53.13 degrees.
        EXPECT_DOUBLE_EQ(load.magnitude1, 5);
        EXPECT_DOUBLE_EQ(load.magnitude2, 5);
        EXPECT_NEAR(load.angle, 53.13010235415598, 1e-12);
        // A load present from stage 0 needs no factors; one that starts at stage 2 is staged, with
        // zeros before it and ones from there on.
        EXPECT_EQ(load.is_staged, c.factors.empty() ? 0 : 1);
        for (std::size_t s = 0; s < c.factors.size(); ++s) EXPECT_EQ(load.stage_factors[s], c.factors[s]) << s;
        EXPECT_EQ(load.stage_factors[304], 1.0);
        // The group puts the load on every element edge of the side.
        const std::vector<CEdgeLoad> loads = LoadsOn(5, 0, 6, 0);
        ASSERT_EQ(loads.size(), 1u);
        EXPECT_EQ(loads[0].stage, c.first_stage);
        // Magnitude and angle are turned back into components, 5 * cos and 5 * sin, hence the
        // small tolerance.
        EXPECT_NEAR(loads[0].qx_head, 3, 1e-8);
        EXPECT_NEAR(loads[0].qy_head, 4, 1e-8);
    }
}

TEST_F(MeshedTractionTest, PondedWaterPushesFromTheOpenSideWhicheverWayItsPathRuns) {
    CDistributedLoad water = Uniform(CDistributedLoad::kNormal, 0);
    water.is_groundwater = 1;
    water.total_head = 12;
    // The same side in both directions: the side on which the water stands follows from the model
    // and not from the order of the path.
    for (const CPointList& path : {CPointList{{10, 10}, {0, 10}}, CPointList{{0, 10}, {10, 10}}}) {
        auto* group = new CQuarvel_TractionGroup;
        manager.add_entity(group, false);
        group->SetLoad(*settings, water);
        group->SetPath(path);
        group->ApplyToSegments(*settings, manager, &mesh);
        EXPECT_TRUE(group->GetShowTractions());
        // With a mesh the polyline follows the element edges: ten unit edges make eleven vertices,
        // although the path has two.
        ASSERT_EQ(group->get_vertex_count(), 11);
        for (int i = 1; i <= 10; ++i) EXPECT_TRUE(group->GetSegmentTraction(i)->direction.is_equal({0, 1})) << i;
        // The values laid out above reach the mesh edges and the boundary links through this call.
        group->AssignToBoundarySegments(*settings, manager, &mesh);
        const std::vector<CEdgeLoad> loads = LoadsOn(3, 10, 4, 10);
        ASSERT_EQ(loads.size(), 1u);
        // The head of 12 stands 2 above the surface at y = 10, and 2 * 0.00981 gives the pressure.
        // The sign is negative although the direction stored on the group points up.
        EXPECT_NEAR(loads[0].qy_head, -0.00981 * 2, 1e-12) << "pressing down on the surface";
        EXPECT_EQ(loads[0].qx_head, 0.0);
        const CMeshEdge* edge = mesh.FindEdge(Node(3, 10), Node(4, 10));
        ASSERT_NE(edge, nullptr);
        EXPECT_EQ(edge->water_loads, 1);
        // Also prepares the next pass: loads left on the mesh would be counted together with those
        // of the reversed path.
        group->ClearFromBoundaries(manager, &mesh);
        EXPECT_TRUE(LoadsOn(3, 10, 4, 10).empty());
        EXPECT_FALSE(external->HasTraction(3));
    }
}

TEST_F(MeshedTractionTest, AGroupWhoseLoadBecameZeroLeavesTheMesh) {
    auto* group = new CQuarvel_TractionGroup;
    manager.add_entity(group, false);
    group->SetLoad(*settings, Uniform(CDistributedLoad::kVertical, 2));
    group->SetPath({{0, 0}, {10, 0}});
    group->ApplyToSegments(*settings, manager, &mesh);
    group->AssignToBoundarySegments(*settings, manager, &mesh);
    ASSERT_EQ(LoadsOn(7, 0, 8, 0).size(), 1u);
    // A first update with the load unchanged shows that the refit itself does not remove the group
    // or double its mesh loads.
    EXPECT_EQ(UpdateTractionGroups(*settings, manager, &mesh), 0);
    EXPECT_EQ(LoadsOn(7, 0, 8, 0).size(), 1u);
    // Changes only the table entry; the group, its links and the mesh keep their old state until
    // the next update.
    settings->SetDistributedLoad(group->GetGroupId(), Uniform(CDistributedLoad::kVertical, 0));
    EXPECT_EQ(UpdateTractionGroups(*settings, manager, &mesh), 1);
    EXPECT_TRUE(Groups(manager).empty());
    // Removing the group has to clear the mesh edges and the boundary link as well, or the old
    // load would go on acting without a group.
    EXPECT_TRUE(LoadsOn(7, 0, 8, 0).empty());
    EXPECT_FALSE(external->HasTraction(1));
}
