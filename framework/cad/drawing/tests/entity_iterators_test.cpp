/*
 * Checks two ways of walking a manager's entities: by a state flag and by a filter slot. Each test
 * fills a fresh manager with boxes, walks it with First and then Next until null, and compares the
 * pointers with those kept at insertion. CollectAll is checked against the same walk. The deletion
 * tests remove the entity just returned before asking for the next one.
 */
#include "framework/cad/drawing/entity_iterators.h"

#include <gtest/gtest.h>

#include <vector>

#include "framework/cad/drawing/entity_manager.h"
#include "framework/cad/drawing/tests/box_entity.h"
#include "framework/entities/mark_pool.h"

namespace {

TEST(MarkedEntityIterator, WalksMarkedEntitiesInDrawingOrder) {
    GKT_EntityManager manager;
    manager.set_sort_on_add(true);
    std::vector<CEntity*> all;
    // Added out of order on purpose: sorting on add gives 10, 20, 30, which is all[1], all[2],
    // all[0]. With the first two marked, the walk must return all[1] and then all[0].
    for (int order : {30, 10, 20}) {
        auto* e = new BoxEntity(0, 0, 1, 1, order);
        manager.add_entity(e, false);
        all.push_back(e);
    }
    CEntityMark mark;
    ASSERT_TRUE(mark.has_slot());
    all[0]->set_state_flag(mark.get_id());
    all[1]->set_state_flag(mark.get_id());
    CMarkedEntityIterator it(manager, mark.get_id());
    EXPECT_EQ(it.Next(), nullptr);  // no First yet
    std::vector<CEntity*> seen;
    for (CEntity* e = it.First(); e; e = it.Next()) seen.push_back(e);
    EXPECT_EQ(seen, (std::vector<CEntity*>{all[1], all[0]}));
    EXPECT_EQ(it.Next(), nullptr);

    // Starts with an unmarked entity to show that CollectAll replaces the contents of the vector
    // instead of appending to them.
    std::vector<CEntity*> collected{all[2]};
    EXPECT_EQ(it.CollectAll(collected), 2);
    EXPECT_EQ(collected, seen);
    all[1]->clear_state_flag(mark.get_id());
    all[0]->clear_state_flag(mark.get_id());
    EXPECT_EQ(it.CollectAll(collected), 0);
    EXPECT_TRUE(collected.empty());
}

TEST(MarkedEntityIterator, DeletingDuringTheWalkSkipsNothing) {
    GKT_EntityManager manager;
    for (int i = 0; i < 5; ++i) {
        auto* e = new BoxEntity(0, 0, 1, 1);
        e->set_state_flag(25);
        manager.add_entity(e, false);
    }
    CMarkedEntityIterator it(manager, 25);
    int visited = 0;
    for (CEntity* e = it.First(); e; e = it.Next()) {
        ++visited;
        // Next has to find the successor without relying on e still being in the manager. Losing
        // its place here would make the count fall short of 5.
        manager.remove_entity(e, false);
    }
    EXPECT_EQ(visited, 5);
    EXPECT_EQ(manager.get_entity_count(), 0);
}

TEST(FilterSlotIterator, WalksTheSlotList) {
    GKT_EntityManager manager;
    manager.set_filter_slot_kind(4, 9);
    // Slot 4 is set to kind 9, so the box of kind 8 between the other two must be passed over.
    auto* a = new BoxEntity(0, 0, 1, 1, 100, 9);
    auto* b = new BoxEntity(0, 0, 1, 1, 100, 8);
    auto* c = new BoxEntity(0, 0, 1, 1, 100, 9);
    manager.add_entity(a, false);
    manager.add_entity(b, false);
    manager.add_entity(c, false);
    CFilterSlotIterator it(manager, 4);
    EXPECT_EQ(it.First(), a);
    EXPECT_EQ(it.Next(), c);
    EXPECT_EQ(it.Next(), nullptr);
    EXPECT_EQ(it.Next(), nullptr);
    CFilterSlotIterator empty(manager, 5);
    EXPECT_EQ(empty.First(), nullptr);
    EXPECT_EQ(empty.Next(), nullptr);

    std::vector<CEntity*> collected{b};
    EXPECT_EQ(it.CollectAll(collected), 2);
    EXPECT_EQ(collected, (std::vector<CEntity*>{a, c}));
    EXPECT_EQ(empty.CollectAll(collected), 0);
    EXPECT_TRUE(collected.empty());
}

}  // namespace

TEST(FilterSlotIterator, DeletingDuringTheWalkVisitsEveryEntityOnce) {
    struct Case {
        const char* name;
        bool (*doomed)(int index);
    };
    const Case cases[] = {
        {"every entity", [](int) { return true; }},
        {"every other entity", [](int i) { return i % 2 == 0; }},
        {"only the last", [](int i) { return i == 5; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GKT_EntityManager manager;
        manager.set_filter_slot_kind(2, 9);
        std::vector<CEntity*> all;
        for (int i = 0; i < 6; ++i) {
            auto* e = new BoxEntity(0, 0, 1, 1, 100, 9);
            manager.add_entity(e, false);
            all.push_back(e);
        }
        CFilterSlotIterator it(manager, 2);
        std::vector<CEntity*> seen;
        int index = 0;
        for (CEntity* e = it.First(); e; e = it.Next(), ++index) {
            seen.push_back(e);
            // The index counts visits, so the alternating case removes the entities visited at 0,
            // 2 and 4.
            if (c.doomed(index)) manager.remove_entity(e, false);
        }
        // Compares addresses only, so entities already removed are not read.
        EXPECT_EQ(seen, all);
    }
}
