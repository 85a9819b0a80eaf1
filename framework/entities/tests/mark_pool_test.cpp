/*
 * Checks how live CEntityMark objects share a fixed set of slots. Ids count down from -3, a
 * destroyed holder's id is handed out again, and a holder beyond kSlots gets no slot. The ids also
 * serve as state flags on a CEntity, where marks held at the same time must stay apart. The
 * literal ids hold only if no other mark is alive when a test starts.
 */
#include "framework/entities/mark_pool.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "framework/entities/entity.h"

namespace {

TEST(EntityMark, HandsOutTheLowestFreeIdAndTakesItBack) {
    auto first = std::make_unique<CEntityMark>();
    auto second = std::make_unique<CEntityMark>();
    auto third = std::make_unique<CEntityMark>();
    EXPECT_EQ(first->get_id(), -3);
    EXPECT_EQ(second->get_id(), -4);
    EXPECT_EQ(third->get_id(), -5);

    second.reset();
    // -3 and -5 are still held, so the gap at -4 is filled before -6 is used.
    CEntityMark again;
    EXPECT_EQ(again.get_id(), -4);
}

TEST(EntityMark, NestedPassesMarkWithoutDisturbingEachOther) {
    CEntity entity;
    CEntityMark outer;
    entity.set_state_flag(outer.get_id());
    {
        CEntityMark inner;
        EXPECT_NE(inner.get_id(), outer.get_id());
        EXPECT_FALSE(entity.test_state_flag(inner.get_id()));
        entity.set_state_flag(inner.get_id());
        entity.clear_state_flag(inner.get_id());
    }
    EXPECT_TRUE(entity.test_state_flag(outer.get_id()));
    EXPECT_FALSE(entity.test_state_flag(24));
}

TEST(EntityMark, AnEighthHolderGetsNoSlotAndFreesNothing) {
    std::vector<std::unique_ptr<CEntityMark>> held;
    for (int i = 0; i < CEntityMark::kSlots; ++i) {
        held.push_back(std::make_unique<CEntityMark>());
        EXPECT_EQ(held.back()->get_id(), -3 - i);
    }
    {
        CEntityMark eighth;
        EXPECT_FALSE(eighth.has_slot());
        EXPECT_EQ(eighth.get_slot(), CEntityMark::kNoSlot);

        // Its id is no state code: marking with it changes nothing.
        CEntity entity;
        EXPECT_FALSE(entity.set_state_flag(eighth.get_id()));
        EXPECT_FALSE(entity.test_state_flag(eighth.get_id()));
    }
    // The eighth holder is gone by now; its destructor must not release a slot it did not have.
    CEntityMark ninth;
    EXPECT_FALSE(ninth.has_slot()) << "the seven others are still taken";

    // Index 4 was given -3 - 4 = -7.
    held.erase(held.begin() + 4);
    CEntityMark after_release;
    EXPECT_EQ(after_release.get_id(), -7);
}

}  // namespace
