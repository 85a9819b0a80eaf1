/*
 * Checks how the entity manager stores, orders, marks, picks and deletes drawing entities, and
 * what it tells the views about it. The fixture attaches a change recorder and counts deletions,
 * so a test can follow an entity from its add through its marks and filter slots to its removal.
 * The stored order carries much of this: a random run compares it with a plain insertion sort, and
 * the mark walks must hold while entities are added or removed under them. Later tests use
 * polylines for work on single vertices and segments, and device points for hit tests, data tips
 * and extents.
 */
#include "framework/cad/drawing/entity_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "framework/cad/drawing/tests/box_entity.h"
#include "framework/entities/entity_filter.h"
#include "framework/entities/poly_line.h"
#include "framework/entities/view_mapper.h"
#include "plat/window.h"

namespace {

// Compares exactly, without a tolerance, because the expected extents are whole numbers taken
// unchanged from the boxes.
testing::AssertionResult IsPoint(const DPoint& p, double x, double y) {
    if (p.x == x && p.y == y) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "(" << p.x << ", " << p.y << ") is not (" << x << ", " << y << ")";
}

class EntityManagerTest : public ::testing::Test {
protected:
    EntityManagerTest() {
        manager.set_document(&views);
        SetUpMapper(mapper);
        mapper.set_window(&window);
    }

    // Adds a box without a hint and returns it for later checks. The manager owns it, so the
    // pointer must not be used after a removal except to compare it. The box raises the deletions
    // counter when it is destroyed.
    BoxEntity* add(double l, double b, double r, double t, int draw_order = 100, int type = 7) {
        auto* e = new BoxEntity(l, b, r, t, draw_order, type, &deletions);
        manager.add_entity(e, false);
        return e;
    }
    // For tests where only draw order and type matter; the boxes all lie on the same spot.
    BoxEntity* add_kind(int draw_order, int type) { return add(0, 0, 1, 1, draw_order, type); }

    std::vector<CEntity*> order() const { return manager.entities(); }

    // The counter and the recorder are declared before the manager so that they outlive it: its
    // destructor deletes the remaining boxes, and each of them still writes to the counter.
    int deletions = 0;
    ChangeRecorder views;
    GKT_EntityManager manager;
    plat::Wnd window;
    GKT_ViewMapper mapper;
};

// The order the store promises: on every add with sorting on, the insertion
// sort of the whole array; without sorting, the order of insertion.
void reference_add(std::vector<CEntity*>& v, CEntity* e, bool sort) {
    v.push_back(e);
    // An unsorted add just goes to the end. It is put in its place by the next add with sorting
    // on, since the loop below goes through the whole array.
    if (!sort) return;
    // An element moves forward only while it belongs before its neighbour. It stops behind an
    // equal one, so entities of the same draw order and type keep the order in which they were
    // added.
    for (std::size_t i = 1; i < v.size(); ++i) {
        for (std::size_t j = i; j > 0 && GKT_EntityManager::compare_draw_order(v[j], v[j - 1]); --j)
            std::swap(v[j], v[j - 1]);
    }
}

TEST_F(EntityManagerTest, StoreOrderMatchesInsertionSortUnderMixedOperations) {
    // The fixed seed makes a failure repeatable with the same build.
    std::mt19937 random(7);
    std::vector<CEntity*> expected;
    bool sort = true;
    for (int i = 0; i < 800; ++i) {
        // Of 20 values, 0 flips the sorting, 1 to 3 remove an entity and the rest add one. The
        // drawing therefore grows over the run, and while it is empty the removal values add as
        // well.
        const unsigned op = random() % 20;
        if (op == 0) {
            sort = !sort;
            manager.set_sort_on_add(sort);
        } else if (op < 4 && !expected.empty()) {
            // The victim is picked from the reference list, not from the manager, as asking the
            // manager for its order would merge the pending adds too early.
            CEntity* gone = expected[random() % expected.size()];
            expected.erase(std::find(expected.begin(), expected.end(), gone));
            ASSERT_TRUE(manager.remove_entity(gone, false));
        } else {
            manager.set_sort_on_add(sort);
            // With 5 draw orders and 3 types there are just 15 combinations, so ties are frequent
            // and the rule for equal entities is tested along with the rest.
            CEntity* e = add_kind(int(random() % 5), int(random() % 3));
            reference_add(expected, e, sort);
        }
        // Read the order now and then, so that both merged and pending adds count.
        if (random() % 7 == 0) {
            ASSERT_EQ(order(), expected) << "after " << i;
        }
    }
    EXPECT_EQ(order(), expected);
}

// The draw order decides first, which puts b (1) in front. Among the entities of order 5 the lower
// type goes first, so d (type 1) comes before a and c, which are equal and stay as added.
TEST_F(EntityManagerTest, EqualDrawOrderAndTypeGoesAfterExisting) {
    manager.set_sort_on_add(true);
    BoxEntity* a = add_kind(5, 2);
    BoxEntity* b = add_kind(1, 2);
    BoxEntity* c = add_kind(5, 2);
    BoxEntity* d = add_kind(5, 1);
    EXPECT_EQ(order(), (std::vector<CEntity*>{b, d, a, c}));
}

TEST_F(EntityManagerTest, WithoutSortingKeepsInsertionOrder) {
    BoxEntity* a = add_kind(5, 2);
    BoxEntity* b = add_kind(1, 2);
    EXPECT_EQ(order(), (std::vector<CEntity*>{a, b}));
    // Sorting switched on sorts everything at the next add.
    manager.set_sort_on_add(true);
    BoxEntity* c = add_kind(3, 2);
    EXPECT_EQ(order(), (std::vector<CEntity*>{b, c, a}));
    // And an add after sorting is switched off again stays last.
    BoxEntity* d = add_kind(4, 2);
    // The order has not been read since d was added. d must still land in its sorted place,
    // between c (3) and a (5), because the setting at the time of the add counts and not the one
    // at the time of reading.
    manager.set_sort_on_add(false);
    BoxEntity* e = add_kind(0, 2);
    EXPECT_EQ(order(), (std::vector<CEntity*>{b, c, d, a, e}));
}

TEST_F(EntityManagerTest, AddIgnoresNullAndAnnouncesWhenAsked) {
    // A null entity is ignored without a hint, even though the call asks for an announcement.
    manager.add_entity(nullptr, true);
    EXPECT_EQ(manager.get_entity_count(), 0);
    EXPECT_TRUE(views.hints.empty());
    auto* e = new BoxEntity(0, 0, 1, 1);
    manager.add_entity(e, true);
    ASSERT_EQ(views.hints.size(), 1u);
    EXPECT_EQ(views.hints[0], e);
    EXPECT_EQ(views.codes[0], 0);
    EXPECT_EQ(views.senders[0], nullptr);
}

TEST_F(EntityManagerTest, RemoveAnnouncesThenDeletes) {
    BoxEntity* a = add(0, 0, 1, 1);
    // This box lives on the stack and was not added. The manager must refuse it and leave it
    // alone, as deleting it would be undefined behaviour.
    BoxEntity stranger(0, 0, 1, 1);
    EXPECT_FALSE(manager.remove_entity(&stranger, true));
    EXPECT_TRUE(views.hints.empty());
    EXPECT_TRUE(manager.remove_entity(a, true));
    // The entity is already deleted here; the recorded pointer is compared but not followed.
    EXPECT_EQ(views.hints, (std::vector<plat::Object*>{a}));
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(manager.get_entity_count(), 0);
}

TEST_F(EntityManagerTest, DetachHandsTheEntityBack) {
    // Kind 7 is the default type of add, so the slot picks up the box and can show below that
    // detaching takes it out of the slot list too.
    manager.set_filter_slot_kind(0, 7);
    BoxEntity* a = add(0, 0, 1, 1);
    EXPECT_TRUE(manager.detach_entity(a));
    EXPECT_FALSE(manager.detach_entity(a));
    EXPECT_EQ(deletions, 0);
    EXPECT_TRUE(views.hints.empty());
    EXPECT_EQ(manager.filter_list_count(0), 0);
    // After a detach the caller owns the entity. The manager's destructor no longer reaches it, so
    // it must be deleted here.
    delete a;
}

TEST_F(EntityManagerTest, DeleteMarkedDeletesOnlyMarkedLastFirst) {
    manager.set_filter_slot_kind(3, 7);
    BoxEntity* a = add(0, 0, 1, 1);
    BoxEntity* b = add(0, 0, 1, 1);
    BoxEntity* c = add(0, 0, 1, 1);
    a->set_state_flag(25);
    c->set_state_flag(25);
    // Starts a walk, so that the cursor is not 0 when the deletion begins. The last check shows
    // that delete_marked sets it back.
    manager.first_marked(25);
    manager.delete_marked(25, true);
    // Deletion runs from the end to the start, so the hints name c before a. The unmarked b stays
    // in the store and in the filter slot.
    EXPECT_EQ(views.hints, (std::vector<plat::Object*>{c, a}));
    EXPECT_EQ(deletions, 2);
    EXPECT_EQ(order(), (std::vector<CEntity*>{b}));
    EXPECT_EQ(manager.filter_list_first(3), b);
    EXPECT_EQ(manager.filter_list_count(3), 1);
    EXPECT_EQ(manager.get_mark_cursor(25), 0);
}

TEST_F(EntityManagerTest, DeleteAllDeletesAndRedrawsEverything) {
    // 24 is the selection mark, whose changes are otherwise announced entity by entity. Here the
    // selected box gets no hint of its own; one null hint stands for the whole drawing.
    add(0, 0, 1, 1)->set_state_flag(24);
    add(0, 0, 1, 1);
    manager.set_filter_slot_kind(0, 7);
    manager.delete_all();
    EXPECT_EQ(deletions, 2);
    EXPECT_EQ(manager.get_entity_count(), 0);
    EXPECT_EQ(manager.filter_list_count(0), 0);
    EXPECT_EQ(views.hints, (std::vector<plat::Object*>{nullptr}));
    // On an empty drawing too.
    views.clear();
    manager.delete_all();
    EXPECT_EQ(views.hints, (std::vector<plat::Object*>{nullptr}));
}

TEST_F(EntityManagerTest, NotifyChangedHints) {
    BoxEntity* e = add(0, 0, 1, 1);
    struct Case {
        const char* name;
        bool active;
        int extents_class;
        std::vector<plat::Object*> hints;
    };
    // A hint names the entity to redraw, and a null hint asks for everything. The second is needed
    // for an entity of the class without extents, where there is no area to limit the redraw to.
    const Case cases[] = {
        {"active entity is the hint", true, kExtentsXY, {e}},
        {"inactive entity tells nothing", false, kExtentsXY, {}},
        {"extents class 51 redraws everything", true, kExtentsNone, {nullptr}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        views.clear();
        c.active ? e->activate() : e->deactivate();
        e->set_extents_class(c.extents_class);
        manager.notify_changed(e);
        EXPECT_EQ(views.hints, c.hints);
    }
    views.clear();
    // With no document attached there is nobody to tell, and the call returns quietly even for a
    // null entity.
    manager.set_document(nullptr);
    manager.notify_changed(nullptr);
    EXPECT_TRUE(views.hints.empty());
}

TEST_F(EntityManagerTest, DrawOrderTableHoldsExtraPassesInOrder) {
    manager.set_sort_on_add(true);
    auto* a = new BoxEntity(0, 0, 1, 1, 10);
    // Given in falling order on purpose: the table has to sort the passes itself.
    a->pass_orders = {300, 200};
    auto* b = new BoxEntity(0, 0, 1, 1, 20);
    b->pass_orders = {200};
    EXPECT_FALSE(manager.has_draw_order_table());
    manager.add_entity(a, false);
    manager.add_entity(b, false);
    // The table holds the extra passes alone, not the entities' own draw orders 10 and 20. Passes
    // with the same order follow the order of the entities, so at 200 a comes before b.
    const std::vector<GKT_EntityManager::DrawOrderPair>& table = manager.draw_order_table();
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table[0].entity, a);
    EXPECT_EQ(table[0].draw_order, 200);
    EXPECT_EQ(table[1].entity, b);
    EXPECT_EQ(table[1].draw_order, 200);
    EXPECT_EQ(table[2].entity, a);
    EXPECT_EQ(table[2].draw_order, 300);
    // Removing an entity must take out each of its rows, here the ones at 200 and 300, or the
    // table would point to a deleted entity.
    manager.remove_entity(a, false);
    ASSERT_EQ(manager.draw_order_table().size(), 1u);
    EXPECT_EQ(manager.draw_order_table()[0].entity, b);
}

// Marks

TEST_F(EntityManagerTest, WalkNeedsFirstAndEndsOnce) {
    add(0, 0, 1, 1)->set_state_flag(25);
    BoxEntity* last = add(0, 0, 1, 1);
    // Without first_marked there is no walk to continue, so the result is null although an entity
    // carries the mark.
    EXPECT_EQ(manager.next_marked(25), nullptr);
    last->set_state_flag(26);
    EXPECT_EQ(manager.first_marked(26), last);
    // The cursor is one past the entity found: it sits at index 1, so the cursor is 2. That leaves
    // 0 free to mean that no walk is running.
    EXPECT_EQ(manager.get_mark_cursor(26), 2);
    EXPECT_EQ(manager.next_marked(26), nullptr);
    EXPECT_EQ(manager.get_mark_cursor(26), 0);
    EXPECT_EQ(manager.next_marked(26), nullptr);
    EXPECT_EQ(manager.first_marked(-3), nullptr);
}

TEST_F(EntityManagerTest, WalksThatDeleteVisitEveryEntity) {
    struct Case {
        const char* name;
        int every;  // delete every n-th entity visited
    };
    // Removing the current entity moves the following ones down by one place. A cursor that stayed
    // where it was would skip the next entity, and the visited list would come out short.
    for (const Case& c : {Case{"delete every entity", 1}, Case{"delete every other", 2}}) {
        SCOPED_TRACE(c.name);
        manager.delete_all();
        std::vector<CEntity*> all;
        for (int i = 0; i < 9; ++i) {
            BoxEntity* e = add(0, 0, 1, 1);
            e->set_state_flag(25);
            all.push_back(e);
        }
        // Gives the walk something to pass over after the last marked entity, so it does not end
        // just because the store does.
        add(0, 0, 1, 1);  // unmarked, at the end
        std::vector<CEntity*> visited, kept;
        int n = 0;
        for (CEntity* e = manager.first_marked(25); e; e = manager.next_marked(25)) {
            visited.push_back(e);
            // With every = 1 each visited entity goes; with 2 those at 0, 2, 4, 6 and 8 go and
            // four remain marked. The pointers kept in the lists are compared later but not
            // followed.
            if (n++ % c.every == 0)
                manager.remove_entity(e, false);
            else
                kept.push_back(e);
        }
        EXPECT_EQ(visited, all);
        EXPECT_EQ(manager.count_marked(25), int(kept.size()));
    }
}

TEST_F(EntityManagerTest, WalkDoesNotRevisitWhenSortedAddsLandBeforeIt) {
    manager.set_sort_on_add(true);
    std::vector<CEntity*> marked;
    for (int i = 0; i < 4; ++i) {
        BoxEntity* e = add_kind(10 * (i + 1), 7);
        e->set_state_flag(25);
        marked.push_back(e);
    }
    std::vector<CEntity*> visited;
    for (CEntity* e = manager.first_marked(25); e; e = manager.next_marked(25)) {
        visited.push_back(e);
        // The new entity shifts the others up by one place, so an unmoved cursor would return the
        // second entity again. It carries mark 26, not 25, and so does not belong to this walk.
        if (visited.size() == 2) add_kind(1, 7)->set_state_flag(26);  // lands at the front
    }
    EXPECT_EQ(visited, marked);
}

TEST_F(EntityManagerTest, ClearMarkAnnouncesOnlySelection) {
    BoxEntity* a = add(0, 0, 1, 1);
    add(0, 0, 1, 1);
    BoxEntity* c = add(0, 0, 1, 1);
    a->set_state_flag(24);
    c->set_state_flag(24);
    a->set_state_flag(25);
    // The return value counts the entities gone through, 3, not the two that had the mark. The
    // hints do name just those two.
    EXPECT_EQ(manager.clear_mark(24), 3);
    EXPECT_EQ(views.hints, (std::vector<plat::Object*>{a, c}));
    views.clear();
    manager.clear_mark(25);
    EXPECT_TRUE(views.hints.empty());
    EXPECT_EQ(manager.count_marked(24) + manager.count_marked(25), 0);
}

TEST_F(EntityManagerTest, CommonKindOfMarked) {
    BoxEntity* a = add_kind(1, 4);
    BoxEntity* b = add_kind(1, 4);
    BoxEntity* c = add_kind(1, 5);
    // There are two special answers, one for no marked entity and one for mixed types; otherwise
    // the shared type itself is returned.
    EXPECT_EQ(manager.common_kind_of_marked(25), kNothingMarked);
    a->set_state_flag(25);
    b->set_state_flag(25);
    EXPECT_EQ(manager.common_kind_of_marked(25), 4);
    c->set_state_flag(25);
    EXPECT_EQ(manager.common_kind_of_marked(25), kKindsDiffer);
}

TEST_F(EntityManagerTest, MarkEntitiesByTestAndAction) {
    // Window: top 10, left 0, bottom 0, right 10.
    BoxEntity* inside = add(1, 1, 2, 2);
    BoxEntity* across = add(8, 8, 12, 12);
    BoxEntity* outside = add(20, 20, 30, 30);
    BoxEntity* hidden = add(1, 1, 2, 2);
    hidden->hide();
    struct Case {
        const char* name;
        int test;
        int action;
        std::vector<bool> marked;  // inside, across, outside, hidden
    };
    const Case cases[] = {
        {"every entity", kMarkTestAll, kOpSet, {true, true, true, true}},
        {"meets the window", kMarkTestMeets, kOpSet, {true, true, false, false}},
        {"inside the window", kMarkTestInside, kOpSet, {true, false, false, false}},
        {"unknown test", 99, kOpSet, {false, false, false, false}},
        {"unknown action", kMarkTestAll, 99, {false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        manager.clear_mark(25);
        // The result is 4 in each row, also for an unknown test or action that marks nothing: it
        // does not tell how many entities were changed. The hidden box is reached by the test for
        // every entity but not by the tests against the window.
        EXPECT_EQ(manager.mark_entities(c.test, c.action, 10, 0, 0, 10, 20, 22, 21, 25, &mapper, &window), 4);
        EXPECT_EQ(std::vector<bool>({inside->test_state_flag(25), across->test_state_flag(25),
                                     outside->test_state_flag(25), hidden->test_state_flag(25)}),
                  c.marked);
    }
    // Toggle, and clear, on the result of "every entity".
    manager.mark_entities(kMarkTestAll, kOpSet, 0, 0, 0, 0, 20, 22, 21, 25, nullptr, nullptr);
    // All four are marked at this point. Toggling those inside the window clears the mark of the
    // inner box and leaves the one that crosses the border marked. These tests need neither a
    // mapper nor a window.
    manager.mark_entities(kMarkTestInside, kOpToggle, 10, 0, 0, 10, 20, 22, 21, 25, nullptr, nullptr);
    EXPECT_FALSE(inside->test_state_flag(25));
    EXPECT_TRUE(across->test_state_flag(25));
    manager.mark_entities(kMarkTestAll, kOpClear, 0, 0, 0, 0, 20, 22, 21, 25, nullptr, nullptr);
    EXPECT_EQ(manager.count_marked(25), 0);
}

TEST_F(EntityManagerTest, MarkingSelectionAnnouncesRealChangesOnly) {
    BoxEntity* a = add(0, 0, 1, 1);
    manager.apply_mark_to_entity(a, kOpSet, 24);
    // Setting a mark that is already there changes nothing and must stay silent. Of the four
    // calls, the first set and the toggle give a hint; the set of mark 25 does not, as it is not
    // the selection.
    manager.apply_mark_to_entity(a, kOpSet, 24);
    manager.apply_mark_to_entity(a, kOpToggle, 24);
    manager.apply_mark_to_entity(a, kOpSet, 25);
    EXPECT_EQ(views.hints, (std::vector<plat::Object*>{a, a}));
}

TEST_F(EntityManagerTest, ApplySelectionWholeEntitiesKeepsOneWhenEnabled) {
    BoxEntity* a = add_kind(1, 4);
    BoxEntity* b = add_kind(1, 4);
    BoxEntity* c = add_kind(1, 5);
    c->set_state_flag(24);
    CEntityFilter filter;
    filter.add_type(4);
    filter.set_state_code(24);
    // With the filter enabled a single match is kept. Both a and b are of type 4, but only the
    // first of them ends up selected, and c loses its mark because its type does not match.
    filter.set_enabled(true);
    EXPECT_TRUE(manager.apply_selection(filter));
    EXPECT_TRUE(a->test_state_flag(24));
    EXPECT_FALSE(b->test_state_flag(24));
    EXPECT_FALSE(c->test_state_flag(24));
    EXPECT_EQ(manager.count_marked(24), 1);
    // Nothing changes the second time.
    filter.set_enabled(false);
    filter.clear();
    filter.add_type(4);
    a->clear_state_flag(24);
    b->set_state_flag(24);
    // The return value tells whether a mark changed. a was cleared just before, so the first call
    // has work to do; the second finds the same selection already in place.
    EXPECT_TRUE(manager.apply_selection(filter));
    EXPECT_FALSE(manager.apply_selection(filter));
}

TEST_F(EntityManagerTest, CountsMatchTriples) {
    add(0, 0, 1, 1, 10, 4)->set_group_code(3);
    add(0, 0, 1, 1, 10, 4);
    add(0, 0, 1, 1, 11, 5)->deactivate();
    struct Case {
        int draw_order, type, group, count;
    };
    // 20, 22 and 21 stand for any draw order, any type and any group. {20, 4, 21} counts both
    // boxes of type 4, while {20, 4, 3} counts the one with group 3. The inactive box of type 5 is
    // counted like the others.
    const Case cases[] = {{20, 22, 21, 3}, {20, 4, 21, 2}, {10, 22, 21, 2}, {20, 4, 3, 1}, {11, 5, 21, 1}, {12, 22, 21, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.draw_order << " " << c.type << " " << c.group);
        EXPECT_EQ(manager.count_entities(c.draw_order, c.type, c.group), c.count);
        EXPECT_EQ(manager.has_entity(c.draw_order, c.type, c.group), c.count > 0);
    }
    EXPECT_TRUE(manager.has_entity_of_kind(5));
    EXPECT_FALSE(manager.has_entity_of_kind(6));
}

// Filter slots

TEST_F(EntityManagerTest, FilterSlotsFollowTheStore) {
    BoxEntity* a = add_kind(1, 4);
    BoxEntity* b = add_kind(2, 5);
    add_kind(3, 6);
    // Setting a criterion also collects the entities that are already in the drawing. A second
    // criterion widens the slot: an entity is listed if it meets either of them.
    manager.set_filter_slot(1, 20, 4, 21, false);
    manager.set_filter_slot(1, 20, 5, 21, false);  // a second criterion
    EXPECT_EQ(manager.filter_list_count(1), 2);
    BoxEntity* d = add_kind(0, 5);
    EXPECT_EQ(manager.filter_list_first(1), a);
    EXPECT_EQ(manager.filter_list_next(1), b);
    EXPECT_EQ(manager.filter_list_next(1), d);  // order of adding, not drawing
    EXPECT_EQ(manager.filter_list_next(1), nullptr);
    // A removal must reach the slot lists too, or they would keep a pointer to a deleted entity.
    // That leaves a and d.
    manager.remove_entity(b, false);
    EXPECT_EQ(manager.filter_list_count(1), 2);
    // An empty slot takes nothing.
    EXPECT_EQ(manager.filter_list_count(2), 0);
    EXPECT_EQ(manager.filter_list_first(2), nullptr);
}

TEST_F(EntityManagerTest, LockedSlotIgnoresNewCriteria) {
    add_kind(1, 4);
    add_kind(1, 5);
    // The last argument locks the slot, so the second criterion is dropped and the count stays 1
    // instead of growing to 2.
    manager.set_filter_slot(0, 20, 4, 21, true);
    manager.set_filter_slot(0, 20, 5, 21, false);
    EXPECT_EQ(manager.filter_list_count(0), 1);
    // Setting a slot by kind locks it without being asked to, so the later call with kind 4 has no
    // effect.
    manager.set_filter_slot_kind(1, 5);
    EXPECT_TRUE(manager.is_filter_slot_locked(1));
    manager.set_filter_slot_kind(1, 4);
    EXPECT_EQ(manager.filter_list_count(1), 1);
}

TEST_F(EntityManagerTest, MarkFilterSlotMarksExactlyItsList) {
    BoxEntity* a = add_kind(1, 4);
    BoxEntity* b = add_kind(1, 5);
    // b has the mark beforehand although the slot does not list it. mark_filter_slot has to clear
    // it there, not just set it on the listed entities.
    b->set_state_flag(-4);
    manager.set_filter_slot_kind(0, 4);
    manager.mark_filter_slot(0, -4);
    EXPECT_TRUE(a->test_state_flag(-4));
    EXPECT_FALSE(b->test_state_flag(-4));
}


// Vertex-level operations, on polylines

CPolyLine* make_polyline(GKT_EntityManager& manager, std::vector<DPoint> points) {
    auto* poly = new CPolyLine;
    CPointList list;
    // Vertex i of the polyline is points[i], counted from 0. Segment i, as the tests below use it,
    // runs from vertex i - 1 to vertex i, so the first segment has index 1.
    for (const DPoint& p : points) list.append(p);
    poly->set_vertex_list(list);
    poly->set_draw_order(100);
    manager.add_entity(poly, false);
    return poly;
}

// Builds a filter that accepts any draw order, type and group, so the mode and the window alone
// decide. The tests pass mode 59 to work on vertices and 60 to work on segments.
CEntityFilter window_filter(int mode, DPoint a, DPoint b) {
    CEntityFilter filter;
    filter.add_triple(20, 22, 21);
    filter.set_mode(mode);
    filter.set_window(a, b);
    return filter;
}

TEST_F(EntityManagerTest, PickNearestSelectedVertexKeepsOnlyTheNearest) {
    CPolyLine* a = make_polyline(manager, {{0, 0}, {1, 0}, {2, 0}, {3, 0}});
    CPolyLine* b = make_polyline(manager, {{2, 0}, {2, 5}});
    // The window takes in (1, 0) and (2, 0) of the first polyline and (2, 0) of the second. From
    // (1.9, 0.1) the point (2, 0) is nearest, and it is a vertex of both, which is why two
    // vertices stay selected.
    CEntityFilter filter = window_filter(59, {0.5, -0.5}, {2.5, 0.5});
    EXPECT_TRUE(manager.pick_nearest_selected_vertex({1.9, 0.1}, filter));
    // The nearest vertex and the one that coincides with it stay selected.
    EXPECT_EQ(std::vector<bool>({a->is_vertex_selected(0), a->is_vertex_selected(1), a->is_vertex_selected(2),
                                 a->is_vertex_selected(3)}),
              std::vector<bool>({false, false, true, false}));
    EXPECT_TRUE(b->is_vertex_selected(0));
    EXPECT_EQ(manager.count_selected_vertices(20, 22, 21), 2);
    // Nothing under the window: nothing collected.
    CEntityFilter empty = window_filter(59, {50, 50}, {60, 60});
    EXPECT_FALSE(manager.pick_nearest_selected_vertex({1.9, 0.1}, empty));
    EXPECT_EQ(manager.deselect_all_vertices(), 2);
    EXPECT_EQ(manager.count_selected_vertices(20, 22, 21), 0);
}

TEST_F(EntityManagerTest, PickNearestMarkedSegmentMarksOne) {
    CPolyLine* a = make_polyline(manager, {{0, 0}, {1, 0}, {2, 0}, {3, 0}});
    // The window reaches from 0.5 to 2.5 and so touches all three segments. From (2.8, 0.1) the
    // nearest is the one between x = 2 and x = 3, index 3, and the other marks are taken back.
    CEntityFilter filter = window_filter(60, {0.5, -0.5}, {2.5, 0.5});
    EXPECT_TRUE(manager.pick_nearest_marked_segment({2.8, 0.1}, filter));
    EXPECT_EQ(std::vector<bool>({a->is_segment_marked(1), a->is_segment_marked(2), a->is_segment_marked(3)}),
              std::vector<bool>({false, false, true}));
    EXPECT_EQ(manager.count_marked_vertices(20, 22, 21), 1);
    CEntityFilter empty = window_filter(60, {50, 50}, {60, 60});
    EXPECT_FALSE(manager.pick_nearest_marked_segment({2.8, 0.1}, empty));
}

TEST_F(EntityManagerTest, ApplySelectionOnVerticesAndSegmentsAnnounces) {
    CPolyLine* a = make_polyline(manager, {{0, 0}, {1, 0}, {2, 0}});
    make_polyline(manager, {{10, 10}, {11, 10}});
    CEntityFilter vertices = window_filter(59, {0.5, -0.5}, {2.5, 0.5});
    EXPECT_TRUE(manager.apply_selection(vertices));
    // Two vertices were selected, but the entity is announced once. The second polyline lies
    // outside the window and is not announced.
    EXPECT_EQ(views.hints, (std::vector<plat::Object*>{a}));
    EXPECT_EQ(manager.count_selected_vertices(20, 22, 21), 2);
    views.clear();
    manager.move_selected_vertices(0, 1);
    // A move gives one hint before and one after, so that the views can redraw both the old place
    // and the new one.
    EXPECT_EQ(views.hints, (std::vector<plat::Object*>{a, a}));
    EXPECT_EQ(a->get_vertex_point(1).y, 1);
    EXPECT_EQ(a->get_vertex_point(0).y, 0);
    views.clear();
    // The move has raised vertices 1 and 2 to y = 1. Segment 1 now runs from (0, 0) to (1, 1) and
    // is the only one to meet this window.
    CEntityFilter segments = window_filter(60, {-0.5, -0.5}, {0.5, 0.5});
    EXPECT_TRUE(manager.apply_selection(segments));
    EXPECT_EQ(manager.count_marked_vertices(20, 22, 21), 1);
    // Returns 2 although a single mark was set, so the value is not a number of marks. The drawing
    // holds two polylines.
    EXPECT_EQ(manager.clear_all_vertex_marks(), 2);
    EXPECT_EQ(manager.count_marked_vertices(20, 22, 21), 0);
    EXPECT_EQ(manager.count_vertices_with_flag(20, 22, 21, 62), 0);
}

// Point queries

TEST_F(EntityManagerTest, FindEntityAtCases) {
    // Device (x, y) is world (x / 10, 100 - y / 10).
    BoxEntity* low = add(10, 10, 20, 20, 100);
    // Device (200, 800) is world (20, 20), the corner of the lower box and a point inside this
    // one. The higher draw order decides, not the closer outline.
    BoxEntity* high = add(15, 15, 25, 25, 200);
    BoxEntity* big = add(40, 40, 80, 80, 300);
    BoxEntity* floor = add(0, 0, 5, 5, 0);
    BoxEntity* other = add(85, 85, 90, 90, 100);
    other->set_group_code(9);
    struct Case {
        const char* name;
        int x, y, group;
        CEntity* found;
    };
    const Case cases[] = {
        {"topmost by draw order", 200, 800, 21, high},
        {"only the lower one there", 110, 890, 21, low},
        {"inside without touching the outline", 600, 400, 21, big},
        {"draw order 0 is never found", 20, 980, 21, nullptr},
        {"empty space", 300, 300, 21, nullptr},
        {"group must match", 850, 125, 21, other},
        {"other group", 850, 125, 4, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text;
        // Starts from a value that is not null, so the rows without a hit show that the search
        // itself writes null.
        CEntity* found = reinterpret_cast<CEntity*>(1);
        EXPECT_EQ(manager.find_entity_at(c.x, c.y, &mapper, 111, text, found, &window, c.group), c.found != nullptr);
        EXPECT_EQ(found, c.found);
    }
    (void)floor;
    // No mouse position from the searches may stay in the mapper, where later code could take it
    // for the current one.
    EXPECT_EQ(mapper.get_last_mouse().x, GKT_ViewMapper::kNoMouse);
}

TEST_F(EntityManagerTest, PickableNeedsVisibleActiveAndOwnerWindow) {
    BoxEntity* e = add(10, 10, 20, 20);
    plat::Wnd other;
    EXPECT_TRUE(manager.is_pickable(e, 21, &window));
    // An entity with an owner window can be picked in that window alone. Without one, as in the
    // first check, it can be picked in the window asked about.
    e->set_owner_window(&other);
    EXPECT_FALSE(manager.is_pickable(e, 21, &window));
    EXPECT_TRUE(manager.is_pickable(e, 21, &other));
    e->set_owner_window(nullptr);
    e->hide();
    EXPECT_FALSE(manager.is_pickable(e, 21, &window));
}

TEST_F(EntityManagerTest, WindowHitEndsTheSearchContainedPointDoesNot) {
    manager.set_sort_on_add(true);
    // The point lies inside the higher box without touching its outline: the
    // higher box is the result and the lower one is not asked.
    add(49, 49, 51, 51, 100);
    // Device (500, 490) is world (50, 51), exactly on the top edge of the small box and well
    // inside this one.
    BoxEntity* big = add(0, 0, 100, 100, 500);
    std::string text;
    CEntity* found = nullptr;
    EXPECT_TRUE(manager.find_entity_at(500, 490, &mapper, 111, text, found, &window, 21));
    EXPECT_EQ(found, big);
    // An outline under the point ends the search at once.
    manager.delete_all();
    BoxEntity* outline = add(49, 49, 51, 51, 500);
    add(0, 0, 100, 100, 100);
    EXPECT_TRUE(manager.find_entity_at(500, 490, &mapper, 111, text, found, &window, 21));
    EXPECT_EQ(found, outline);
    // An entity that does not answer the capability is passed over.
    outline->capable = false;
    // text and found are still filled from the call before, so the check also shows that an old
    // result is replaced.
    EXPECT_TRUE(manager.find_entity_at(500, 490, &mapper, 111, text, found, &window, 21));
    EXPECT_NE(found, outline);
}

TEST_F(EntityManagerTest, VertexDataPickWhenNothingHit) {
    BoxEntity* first = add(60, 60, 61, 61, 100);
    BoxEntity* second = add(70, 70, 71, 71, 100);
    // Neither box is near the pointer, which is at world (10, 10). This answer is a second choice,
    // used when no entity was hit in the ordinary way.
    first->vertex_data_hit = true;
    second->vertex_data_hit = true;
    std::string text;
    CEntity* found = nullptr;
    EXPECT_TRUE(manager.find_entity_at(100, 900, &mapper, 111, text, found, &window, 21));
    EXPECT_EQ(found, second);  // the last in drawing order wins
}

TEST_F(EntityManagerTest, ExtraPassesArePicked) {
    // Draw order 0 alone would keep the box from being found. The extra pass at 50 makes it
    // pickable, with the pointer at world (10, 15) on its left edge.
    auto* e = new BoxEntity(10, 10, 20, 20, 0);
    e->pass_orders = {50};
    manager.add_entity(e, false);
    std::string text;
    CEntity* found = nullptr;
    EXPECT_TRUE(manager.find_entity_at(100, 850, &mapper, 111, text, found, &window, 21));
    EXPECT_EQ(found, e);
}

TEST_F(EntityManagerTest, DataTipTextFollowsTheMode) {
    BoxEntity* e = add(10, 10, 20, 20, 100);
    e->tip = "Stage 1";
    std::string text;
    CEntity* found = nullptr;
    // Data tips are off in a new manager, so there is no text even though the pointer is on the
    // box.
    EXPECT_FALSE(manager.data_tip_text(100, 850, &mapper, text, found, &window, 21));
    EXPECT_TRUE(text.empty());
    manager.set_data_tip_mode(kDataTipMax, false);
    // The mapper gets a label mode that differs from the tip mode. The last check shows that the
    // call leaves the caller's setting as it was, whatever it needs while making the text.
    mapper.set_label_mode(kDataTipMin);
    EXPECT_TRUE(manager.data_tip_text(100, 850, &mapper, text, found, &window, 21));
    EXPECT_EQ(text, "Stage 1");
    EXPECT_EQ(found, e);
    EXPECT_EQ(mapper.get_label_mode(), kDataTipMin);
}

TEST_F(EntityManagerTest, ContextEntityNeedsGrips) {
    BoxEntity* e = add(10, 10, 20, 20, 100);
    // The pointer is on the box, but without grips the box is no candidate for a context action.
    EXPECT_EQ(manager.context_entity_at(&mapper, 100, 850, 21), nullptr);
    e->enable_grips(true);
    EXPECT_EQ(manager.context_entity_at(&mapper, 100, 850, 21), e);
    EXPECT_TRUE(e->get_grip_edit());
    EXPECT_EQ(FirstEditableEntity(manager), e);
    // Returns whether there was an edit flag to clear, so the second call in a row gives false.
    EXPECT_TRUE(ClearEntityEditFlags(manager));
    EXPECT_FALSE(ClearEntityEditFlags(manager));
    GKT_ViewMapper windowless;
    EXPECT_EQ(manager.context_entity_at(&windowless, 100, 850, 21), nullptr);
}

TEST_F(EntityManagerTest, ExtentsCases) {
    DPoint tl, br;
    // An empty drawing still has an area: left 0, top 20, right 20, bottom 0. The first point
    // holds left and top, the second right and bottom.
    manager.get_extents(&mapper, tl, br);
    EXPECT_TRUE(IsPoint(tl, 0, 20));
    EXPECT_TRUE(IsPoint(br, 20, 0));
    BoxEntity* y_only = add(3, -5, 4, 7);
    // Such an entity adds to the height alone. Its 7 and -5 replace the default top and bottom,
    // while left and right stay at the default 0 and 20.
    y_only->set_extents_class(kExtentsYOnly);
    manager.get_extents(&mapper, tl, br);
    EXPECT_TRUE(IsPoint(tl, 0, 7));
    EXPECT_TRUE(IsPoint(br, 20, -5));
    // Now there is a real width, -2 to 9, which replaces the default instead of being joined with
    // it. The height stays -5 to 7, as this box lies within it.
    add(-2, 1, 9, 3);
    BoxEntity* hidden = add(-100, -100, 100, 100);
    hidden->hide();
    manager.get_extents(&mapper, tl, br);
    EXPECT_TRUE(IsPoint(tl, -2, 7));
    EXPECT_TRUE(IsPoint(br, 9, -5));
    // Without a window the outputs stay.
    GKT_ViewMapper windowless;
    // Known values going in, so that an untouched output can be told from one set to 0. Callers
    // must fill the points themselves before asking with a mapper that has no window.
    DPoint a{1, 2}, b{3, 4};
    manager.get_extents(&windowless, a, b);
    EXPECT_TRUE(IsPoint(a, 1, 2));
}

TEST_F(EntityManagerTest, SelectionTransformsAnnounceBeforeAndAfter) {
    BoxEntity* a = add(0, 0, 1, 1);
    add(0, 0, 1, 1);
    a->set_state_flag(24);
    // The unselected box stays silent. Compare the two hints of move_selected_vertices on a
    // polyline that does move.
    manager.translate_selected(1, 0);  // the box entity does not move: one announcement
    EXPECT_EQ(views.hints, (std::vector<plat::Object*>{a}));
}

TEST_F(EntityManagerTest, DestructorDeletesEverything) {
    {
        GKT_EntityManager local;
        // The manager is local to the inner scope so that its destructor runs before the count is
        // checked. The counter belongs to the fixture and outlives it.
        local.add_entity(new BoxEntity(0, 0, 1, 1, 1, 7, &deletions), false);
        local.add_entity(new BoxEntity(0, 0, 1, 1, 1, 7, &deletions), false);
    }
    EXPECT_EQ(deletions, 2);
}

}  // namespace
