#pragma once

#include <cstddef>
#include <vector>

class CEntity;
class GKT_EntityManager;

// Walks the list of one filter slot of a manager. The walk shares the slot's
// cursor: entities removed during the walk are not skipped over, and entities
// added are met at the end.
class CFilterSlotIterator {
public:
    CFilterSlotIterator(GKT_EntityManager& manager, int slot) : manager_(manager), slot_(slot) {}

    // The slot's first entity; null when its list is empty.
    CEntity* First();
    // The entity after the one returned last; null at the end.
    CEntity* Next();
    // Replaces the array's contents by every entity of the slot, in the slot's
    // order, and answers their count. The slot's cursor is left at the end.
    int CollectAll(std::vector<CEntity*>& entities);
    int slot() const { return slot_; }

private:
    GKT_EntityManager& manager_;
    int slot_;
};

// Walks the entities carrying one mark, in drawing order. Entities may be
// removed during the walk; none of the others is skipped.
class CMarkedEntityIterator {
public:
    static constexpr std::size_t kCollectGrowth = 100;

    CMarkedEntityIterator(GKT_EntityManager& manager, int mark) : manager_(manager), mark_(mark) {}

    CEntity* First();
    // Null at the end, and without a First before it.
    CEntity* Next();
    // Replaces the array's contents by every entity carrying the mark, in
    // drawing order, and answers their count (0, the array empty, for a mark
    // no entity carries). The walk is left at the end.
    int CollectAll(std::vector<CEntity*>& entities);
    int mark() const { return mark_; }

private:
    GKT_EntityManager& manager_;
    int mark_;
};
