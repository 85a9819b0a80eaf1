#pragma once

#include <vector>

#include "framework/cad/drawing/entity_manager.h"
#include "framework/entities/mark_pool.h"

class CEntity;

// Gathers the entities of chosen kinds under a temporary mark for one pass over
// them. Made on the stack like the mark it holds; the destructor clears the mark
// again, so nested sets do not disturb each other.
class CEntityKindSet {
public:
    explicit CEntityKindSet(GKT_EntityManager& manager);
    ~CEntityKindSet();
    CEntityKindSet(const CEntityKindSet&) = delete;
    CEntityKindSet& operator=(const CEntityKindSet&) = delete;

    // Adds the triple (20 any draw order, 22 any type, 21 any group); the
    // entities are marked and gathered on the next entities() or get_mark().
    void AddKind(int draw_order, int type, int group);
    // Shorthand for a type code with any draw order and group.
    void AddKind(int type);

    // The marked entities in the manager's order.
    const std::vector<CEntity*>& entities();
    // The mark, set on exactly the chosen entities. The caller may change or
    // delete entities through it, so the destructor then clears it everywhere.
    int get_mark();

private:
    // One walk of the manager: sets the mark on the chosen entities, clears the
    // one an earlier pass may have left on the rest, and gathers the chosen.
    void gather();

    GKT_EntityManager& manager_;
    CEntityMark mark_;
    GKT_EntityManager::KindFilter kinds_;
    std::vector<CEntity*> list_;
    bool needs_gather_ = true;
    bool mark_handed_out_ = false;
};
