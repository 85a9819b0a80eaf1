#pragma once

class CEntity;

// Holds one of the seven process-wide temporary mark ids (-3..-9) for one pass
// over the entities, so that nested passes mark without disturbing each other or
// the permanent state codes. Made on the stack; holders are strictly nested.
class CEntityMark {
public:
    static constexpr int kSlots = 7;
    static constexpr int kNoSlot = -32767;

    // Takes the lowest free slot; holds none when all seven are taken.
    CEntityMark();
    ~CEntityMark();

    CEntityMark(const CEntityMark&) = delete;
    CEntityMark& operator=(const CEntityMark&) = delete;

    bool has_slot() const { return slot_ != kNoSlot; }
    int get_slot() const { return slot_; }
    // -3 minus the slot index. A holder without a slot answers a value that is no
    // state code, so the state operations ignore it.
    int get_id() const { return -3 - slot_; }

private:
    int slot_ = kNoSlot;
};

// Takes every temporary mark off the entity: a copy made during a pass
// keeps none, or the next pass that holds the id would take it in.
void ClearTemporaryMarks(CEntity& entity);
