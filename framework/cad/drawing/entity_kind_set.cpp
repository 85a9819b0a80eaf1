/*
 * Gathers lazily: a new kind only raises a flag, and the next read of the list or the mark runs
 * one walk that brings both into line.
 */
#include "framework/cad/drawing/entity_kind_set.h"

CEntityKindSet::CEntityKindSet(GKT_EntityManager& manager) : manager_(manager) {}

CEntityKindSet::~CEntityKindSet() {
    // Entities deleted through the mark would dangle in list_.
    if (mark_handed_out_) {
        manager_.clear_mark(mark_.get_id());
        return;
    }
    // gather() left the mark on the listed entities only, so clearing these is enough.
    for (CEntity* e : list_) e->clear_state_flag(mark_.get_id());
}

void CEntityKindSet::AddKind(int draw_order, int type, int group) {
    kinds_.add(draw_order, type, group);
    needs_gather_ = true;
}

void CEntityKindSet::AddKind(int type) { AddKind(kAnyDrawOrder, type, kAnyGroup); }

const std::vector<CEntity*>& CEntityKindSet::entities() {
    // The caller holds a reference to list_, so a later gather changes what it sees.
    if (needs_gather_) gather();
    return list_;
}

int CEntityKindSet::get_mark() {
    if (needs_gather_) gather();
    mark_handed_out_ = true;
    return mark_.get_id();
}

void CEntityKindSet::gather() {
    const int mark = mark_.get_id();
    list_.clear();
    // As mark_entities does: a walk over the mark starts again.
    manager_.set_mark_cursor(mark, 0);
    for (CEntity* e : manager_.entities()) {
        if (kinds_.matches(*e)) {
            e->set_state_flag(mark);
            list_.push_back(e);
        } else {
            e->clear_state_flag(mark);
        }
    }
    needs_gather_ = false;
}
