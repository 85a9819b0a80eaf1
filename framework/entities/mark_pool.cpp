#include "framework/entities/mark_pool.h"

#include <array>
#include <cstdint>

#include "framework/entities/entity.h"

namespace {

// Shared by the whole program: every document's passes draw from it.
std::array<std::uint8_t, CEntityMark::kSlots> g_mark_slots{};

}  // namespace

CEntityMark::CEntityMark() {
    for (int s = 0; s < kSlots; ++s) {
        if (g_mark_slots[std::size_t(s)] == 0) {
            g_mark_slots[std::size_t(s)] = 1;
            slot_ = s;
            return;
        }
    }
}

CEntityMark::~CEntityMark() {
    if (slot_ >= 0 && slot_ < kSlots) g_mark_slots[std::size_t(slot_)] = 0;
}

void ClearTemporaryMarks(CEntity& entity) {
    for (int slot = 0; slot < CEntityMark::kSlots; ++slot) entity.clear_state_flag(-3 - slot);
}
