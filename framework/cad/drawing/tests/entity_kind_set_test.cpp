/*
 * Checks that a kind set gathers the entities matching the kinds added to it, and that it does so
 * through a mark held as a state flag on the entities. AddKind calls accumulate, while the result
 * stays in the manager's order. The mark belongs to one set and is cleared from the entities when
 * that set is destroyed.
 */
#include "framework/cad/drawing/entity_kind_set.h"

#include <gtest/gtest.h>

#include <vector>

#include "framework/cad/drawing/entity_manager.h"
#include "framework/cad/drawing/tests/box_entity.h"

namespace {

TEST(EntityKindSet, GathersChosenKindsInManagerOrderAndClearsItsMark) {
    GKT_EntityManager manager;
    std::vector<CEntity*> all;
    for (int type : {1002, 1003, 1005, 1002, 1010}) {
        auto* e = new BoxEntity(0, 0, 1, 1, 100, type);
        manager.add_entity(e, false);
        all.push_back(e);
    }
    int mark = 0;
    {
        CEntityKindSet set(manager);
        mark = set.get_mark();
        EXPECT_TRUE(set.entities().empty());
        set.AddKind(1002);
        EXPECT_EQ(set.entities(), (std::vector<CEntity*>{all[0], all[3]}));
        // The new match lies between the two found before and must appear there, not at the end:
        // indices 0, 2, 3.
        set.AddKind(kAnyDrawOrder, 1005, kAnyGroup);
        EXPECT_EQ(set.entities(), (std::vector<CEntity*>{all[0], all[2], all[3]}));
        {
            // A nested set takes another mark and leaves the outer one alone.
            CEntityKindSet inner(manager);
            EXPECT_NE(inner.get_mark(), mark);
            inner.AddKind(1010);
            EXPECT_EQ(inner.entities(), (std::vector<CEntity*>{all[4]}));
        }
        EXPECT_TRUE(all[0]->test_state_flag(mark));
        EXPECT_FALSE(all[4]->test_state_flag(mark));
    }
    // The number was copied out of the set, so the flags can still be tested after its
    // destruction.
    for (CEntity* e : all) EXPECT_FALSE(e->test_state_flag(mark));
}

TEST(EntityKindSet, GroupAndDrawOrderNarrowTheKind) {
    GKT_EntityManager manager;
    auto* near = new BoxEntity(0, 0, 1, 1, 2006, 1004);
    auto* far = new BoxEntity(0, 0, 1, 1, 3000, 1004);
    near->set_group_code(80);
    manager.add_entity(near, false);
    manager.add_entity(far, false);
    CEntityKindSet set(manager);
    // Both boxes are of kind 1004, but just one has group 80. The later call, by draw order 3000,
    // adds the other without dropping the first.
    set.AddKind(kAnyDrawOrder, 1004, 80);
    EXPECT_EQ(set.entities(), (std::vector<CEntity*>{near}));
    set.AddKind(3000, 1004, kAnyGroup);
    EXPECT_EQ(set.entities(), (std::vector<CEntity*>{near, far}));
}

}  // namespace
