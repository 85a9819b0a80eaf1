#pragma once

#include <vector>

#include "framework/entities/mark_pool.h"

class CEntity;
class GKT_EntityManager;

// Gathers the entities of chosen kinds under a temporary mark for one pass over
// them. Made on the stack like the mark it holds; the destructor clears the mark
// on every entity, so nested sets do not disturb each other.
class CEntityKindSet {
public:
    explicit CEntityKindSet(GKT_EntityManager& manager);
    ~CEntityKindSet();
    CEntityKindSet(const CEntityKindSet&) = delete;
    CEntityKindSet& operator=(const CEntityKindSet&) = delete;

    // Marks every entity of the triple (20 any draw order, 22 any type, 21 any
    // group); the list is gathered again on the next entities().
    void AddKind(int draw_order, int type, int group);
    // Shorthand for a type code with any draw order and group.
    void AddKind(int type);

    // The marked entities in the manager's order.
    const std::vector<CEntity*>& entities();
    int get_mark() const { return mark_.get_id(); }

private:
    GKT_EntityManager& manager_;
    CEntityMark mark_;
    std::vector<CEntity*> list_;
    bool needs_rebuild_ = false;
};
