/*
 * Forwards both walks to the manager, which keeps one cursor per filter slot and one per mark, so
 * two iterators on the same slot or mark move each other's position.
 */
#include "framework/cad/drawing/entity_iterators.h"

#include "framework/cad/drawing/entity_manager.h"

CEntity* CFilterSlotIterator::First() { return manager_.filter_list_first(slot_); }

CEntity* CFilterSlotIterator::Next() { return manager_.filter_list_next(slot_); }

int CFilterSlotIterator::CollectAll(std::vector<CEntity*>& entities) {
    entities.clear();
    // The length is known beforehand, so the pushes below need no reallocation.
    entities.reserve(std::size_t(manager_.filter_list_count(slot_)));
    for (CEntity* e = First(); e; e = Next()) entities.push_back(e);
    return int(entities.size());
}

CEntity* CMarkedEntityIterator::First() { return manager_.first_marked(mark_); }

CEntity* CMarkedEntityIterator::Next() { return manager_.next_marked(mark_); }

int CMarkedEntityIterator::CollectAll(std::vector<CEntity*>& entities) {
    entities.clear();
    // Room for a hundred at once: most marks gather a few entities.
    entities.reserve(kCollectGrowth);
    for (CEntity* e = First(); e; e = Next()) entities.push_back(e);
    return int(entities.size());
}
