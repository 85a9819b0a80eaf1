#include "framework/entities/hook_table.h"

void GKT_ViewOptionsBase::answer_query(GKT_HookQuery&) {}

void GKT_HookTable::set_slot(GKT_ViewOptionsBase* object, int slot) {
    if (slot < 0 || slot >= kSlots || slots_[slot]) return;
    slots_[slot] = object;
}

GKT_ViewOptionsBase* GKT_HookTable::get_slot(int slot) const {
    if (slot < 0 || slot >= kSlots) return nullptr;
    return slots_[slot];
}

bool GKT_HookTable::any_claims(GKT_HookQuery& query) const {
    for (GKT_ViewOptionsBase* hook : slots_) {
        if (!hook) continue;
        hook->answer_query(query);
        if (query.was_answered()) return true;
    }
    return false;
}
