#include "framework/cad/drawing/entity_kind_set.h"

#include "framework/cad/drawing/entity_manager.h"

CEntityKindSet::CEntityKindSet(GKT_EntityManager& manager) : manager_(manager) {
    // The pool hands out a mark that an earlier pass may have left set.
    manager_.clear_mark(mark_.get_id());
}

CEntityKindSet::~CEntityKindSet() { manager_.clear_mark(mark_.get_id()); }

void CEntityKindSet::AddKind(int draw_order, int type, int group) {
    manager_.mark_entities(kMarkTestAll, kOpSet, 0.0, 0.0, 0.0, 0.0, draw_order, type, group, mark_.get_id(), nullptr,
                           nullptr);
    needs_rebuild_ = true;
}

void CEntityKindSet::AddKind(int type) { AddKind(kAnyDrawOrder, type, kAnyGroup); }

const std::vector<CEntity*>& CEntityKindSet::entities() {
    if (needs_rebuild_) {
        list_.clear();
        for (CEntity* e : manager_.entities()) {
            if (e->test_state_flag(mark_.get_id())) list_.push_back(e);
        }
        needs_rebuild_ = false;
    }
    return list_;
}
