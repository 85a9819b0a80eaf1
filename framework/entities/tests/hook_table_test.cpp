/*
 * Checks a table of numbered hook slots, the query passed along them, and the bit-mask helpers.
 * The query tests put AnsweringHook objects in slots, call any_claims and then read what the query
 * holds. The table is given addresses of local hooks, so the hooks must stay alive while it is
 * used.
 */
#include "framework/entities/hook_table.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Answers one query id with a value and counts how often it was asked.
class AnsweringHook : public GKT_ViewOptionsBase {
public:
    AnsweringHook(std::int32_t id, std::int32_t value) : id_(id), value_(value) {}
    void answer_query(GKT_HookQuery& query) override {
        // Counted before the id check, so a hook that declines still shows it was asked.
        ++asked;
        if (query.query_id != id_) return;
        query.value = value_;
        query.answered = true;
    }
    int asked = 0;

private:
    std::int32_t id_;
    std::int32_t value_;
};

}  // namespace

TEST(HookTable, SlotsKeepTheirFirstObjectAndIgnoreBadNumbers) {
    GKT_HookTable table;
    AnsweringHook first(1, 1), second(1, 2);
    table.set_slot(&first, 3);
    table.set_slot(&second, 3);
    table.set_slot(&second, -1);
    table.set_slot(&second, 20);
    EXPECT_EQ(table.get_slot(3), &first);
    EXPECT_EQ(table.get_slot(-1), nullptr);
    EXPECT_EQ(table.get_slot(20), nullptr);
    for (int slot = 0; slot < GKT_HookTable::kSlots; ++slot) {
        if (slot != 3) {
            EXPECT_EQ(table.get_slot(slot), nullptr) << slot;
        }
    }
}

TEST(HookTable, FirstAnsweringSlotWinsAndLaterSlotsAreNotAsked) {
    GKT_HookTable table;
    AnsweringHook other(7, 70), answering(30001, 5), later(30001, 9);
    // Filled from high slot to low, so the win of 4 over 12 comes from slot order and not from
    // insertion order.
    table.set_slot(&later, 12);
    table.set_slot(&answering, 4);
    table.set_slot(&other, 0);
    GKT_HookQuery query(2, 30001);
    EXPECT_TRUE(table.any_claims(query));
    EXPECT_EQ(query.value, 5);
    EXPECT_EQ(other.asked, 1);
    EXPECT_EQ(later.asked, 0);
}

TEST(HookTable, UnansweredQueryKeepsItsInitialValues) {
    GKT_HookTable table;
    AnsweringHook other(7, 70);
    table.set_slot(&other, 0);
    GKT_HookQuery query(1, 30001);
    EXPECT_FALSE(table.any_claims(query));
    EXPECT_EQ(query.value, 2147483647);
    EXPECT_TRUE(query.flag);
    EXPECT_EQ(query.number, std::numeric_limits<double>::max());
    EXPECT_EQ(query.colour, plat::rgb(255, 0, 255));
    EXPECT_TRUE(query.text.empty());
    EXPECT_FALSE(query.was_answered());
}

TEST(HookTable, BitTests) {
    struct Case {
        std::uint32_t word, bits;
        bool all;
    };
    // An empty mask is contained in any word. 0b1010 holds one of the two bits in 0b1100, and
    // LacksBits is already true when a single bit is missing.
    const Case cases[] = {{0, 0, true}, {0xffffffffu, 0, true}, {0b1010, 0b1000, true}, {0b1010, 0b1100, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(HasAllBits(c.word, c.bits), c.all);
        EXPECT_EQ(LacksBits(c.word, c.bits), !c.all);
        GKT_Flags flags;
        flags.set(c.word);
        EXPECT_EQ(flags.has_all(c.bits), c.all);
    }
}
