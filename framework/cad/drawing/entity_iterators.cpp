#include "framework/cad/drawing/entity_iterators.h"

#include "framework/cad/drawing/entity_manager.h"

CEntity* CFilterSlotIterator::First() { return manager_.filter_list_first(slot_); }

CEntity* CFilterSlotIterator::Next() { return manager_.filter_list_next(slot_); }

CEntity* CMarkedEntityIterator::First() { return manager_.first_marked(mark_); }

CEntity* CMarkedEntityIterator::Next() { return manager_.next_marked(mark_); }
