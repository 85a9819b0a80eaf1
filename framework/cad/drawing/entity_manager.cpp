/*
 * Owns the entities of a drawing and runs marks, selection, filter slots, vertex edits, picking
 * and extents over one vector of them. An add only requests a sort; entities() carries it out, so
 * code that depends on the order must read the vector through that method. A removal has to keep
 * several things in step: the vector, its sorted head, the slot lists, the positions of walks
 * under way and the table of extra draw passes. Changes are announced through notify_changed(),
 * which needs a document. Walks keep their position in the manager, and removals shift that
 * position so that they can delete what they visit.
 */
#include "framework/cad/drawing/entity_manager.h"

#include "framework/cad/drawing/context.h"

#include <algorithm>
#include <cassert>
#include <cfloat>
#include <cmath>
#include <ostream>
#include <unordered_set>

#include "framework/core/geometry.h"
#include "framework/entities/entity_filter.h"
#include "framework/entities/poly_line.h"
#include "framework/entities/view_mapper.h"
#include "plat/gdi.h"
#include "plat/image.h"
#include "plat/window.h"

namespace {

bool valid_slot(int slot) { return slot >= 0 && slot < GKT_EntityManager::kFilterSlots; }

bool admits(const CEntity& entity, int draw_order, int type, int group) {
    return CEntityTypeTriple(draw_order, type, group).admits(entity);
}

// Sets a mapper's dc for the length of a scope and puts the previous one back.
class MapperDcScope {
public:
    MapperDcScope(GKT_ViewMapper* mapper, plat::Dc* dc) : mapper_(mapper) {
        // A null mapper turns the scope into a no-op, so callers need no branch of their own.
        if (mapper_) {
            previous_ = mapper_->get_dc();
            mapper_->set_dc(dc);
        }
    }
    ~MapperDcScope() {
        if (mapper_) mapper_->set_dc(previous_);
    }
    MapperDcScope(const MapperDcScope&) = delete;
    MapperDcScope& operator=(const MapperDcScope&) = delete;

private:
    GKT_ViewMapper* mapper_;
    plat::Dc* previous_ = nullptr;
};

// Gives the mapper a draw layer for the length of a scope. The pick loops leave their bodies by
// continue and break, and the destructor restores the previous layer on those ways out too.
class DrawLayerScope {
public:
    DrawLayerScope(GKT_ViewMapper* mapper, int layer) : mapper_(mapper) {
        if (mapper_) previous_ = mapper_->set_draw_layer(layer);
    }
    ~DrawLayerScope() {
        if (mapper_) mapper_->set_draw_layer(previous_);
    }
    DrawLayerScope(const DrawLayerScope&) = delete;
    DrawLayerScope& operator=(const DrawLayerScope&) = delete;

private:
    GKT_ViewMapper* mapper_;
    int previous_ = 0;
};

}  // namespace

// The three vectors run in parallel: index i in each of them forms one triple, so they must grow
// together.
void GKT_EntityManager::KindFilter::add(int draw_order, int type, int group) {
    draw_orders.push_back(draw_order);
    types.push_back(type);
    groups.push_back(group);
}

// One fitting triple is enough, but within a triple all three parts must fit. A filter without
// triples matches nothing.
bool GKT_EntityManager::KindFilter::matches(const CEntity& entity) const {
    for (std::size_t i = 0; i < types.size(); ++i) {
        const bool type_ok = types[i] == kAnyType || types[i] == entity.get_type_code();
        const bool group_ok = groups[i] == kAnyGroup || groups[i] == entity.get_group_code();
        if (!type_ok || !group_ok) continue;
        if (draw_orders[i] == kAnyDrawOrder || draw_orders[i] == entity.get_draw_order()) return true;
    }
    return false;
}

GKT_EntityManager::GKT_EntityManager() {
    grid_.set_enabled(true);
    grid_.set_spacing(1.0, 1.0);
    grid_.set_style(GKT_DrawingGrid::kDots);
    grid_.set_colour(0);
}

GKT_EntityManager::~GKT_EntityManager() {
    // The views must not hear of a manager that is going away.
    document_ = nullptr;
    delete_all();
}

void GKT_EntityManager::Dump(std::ostream& out) const {
    out << "GKT_EntityManager: " << entities_.size() << " entities\n";
}

// The entity goes to the views as the hint. A null entity, or one whose extents class is none,
// gives a null hint instead, and an inactive entity causes no update at all.
void GKT_EntityManager::notify_changed(CEntity* entity) {
    if (!document_) return;
    plat::Object* hint = nullptr;
    if (entity) {
        if (!entity->is_active()) return;
        if (entity->get_extents_class() != kExtentsNone) hint = entity;
    }
    document_->UpdateAllViews(nullptr, 0, hint);
}

// Store

void GKT_EntityManager::flush_pending_sort() const {
    // Settles the sort that earlier adds asked for. It runs from const readers, so asking for the
    // order can move entities and walk positions.
    if (!sort_pending_) return;
    sort_pending_ = false;
    const auto begin = entities_.begin();
    // The first sorted_count_ entities were in order at the last settling; those behind them have
    // been added since.
    const auto middle = begin + std::ptrdiff_t(sorted_count_);
    // The walks continue after the entity they returned last, wherever it moves.
    std::array<CEntity*, kMarkCursors> last{};
    for (int i = 0; i < kMarkCursors; ++i) {
        const MarkCursor& c = cursors_[std::size_t(i)];
        // A cursor's next is one past the entity returned last, so that entity is at next - 1.
        if (c.walking && c.next > 0 && std::size_t(c.next) <= entities_.size())
            last[std::size_t(i)] = entities_[std::size_t(c.next - 1)];
    }
    // Inserting each new entity behind the run it does not compare smaller than
    // is a stable sort; with a sorted head that is a stable merge.
    if (std::is_sorted(begin, middle, compare_draw_order)) {
        // A few newcomers are inserted one by one; a larger batch is sorted by itself and merged
        // once. upper_bound places a newcomer behind its equals: with draw orders 1, 3, 5 and one
        // type code, a new 3 ends up third, after the old 3.
        if (entities_.size() - sorted_count_ <= 16) {
            for (std::size_t k = sorted_count_; k < entities_.size(); ++k) {
                const auto at = begin + std::ptrdiff_t(k);
                std::rotate(std::upper_bound(begin, at, *at, compare_draw_order), at, at + 1);
            }
        } else {
            std::stable_sort(middle, entities_.end(), compare_draw_order);
            std::inplace_merge(begin, middle, entities_.end(), compare_draw_order);
        }
    } else {
        // The head is out of order when a draw order or type code changed after the last settling.
        // Merging needs two sorted runs, so here the whole vector is sorted.
        std::stable_sort(begin, entities_.end(), compare_draw_order);
    }
    sorted_count_ = entities_.size();
    for (int i = 0; i < kMarkCursors; ++i) {
        if (!last[std::size_t(i)]) continue;
        // The walk resumes behind the same entity at its new place. If that entity moved from
        // index 2 to index 4, next goes from 3 to 5.
        const auto it = std::find(entities_.begin(), entities_.end(), last[std::size_t(i)]);
        cursors_[std::size_t(i)].next = int(it - entities_.begin()) + 1;
    }
    // Pairs of equal draw order in the table follow the entity order, which has just changed.
    if (multi_pass_count_ > 0) table_stale_ = true;
}

// Hands out the live vector, not a copy: adding or removing entities inside a loop over it
// invalidates the loop.
const std::vector<CEntity*>& GKT_EntityManager::entities() const {
    flush_pending_sort();
    return entities_;
}

CEntity* GKT_EntityManager::get_entity(int index) const {
    const std::vector<CEntity*>& all = entities();
    if (index < 0 || std::size_t(index) >= all.size()) return nullptr;
    return all[std::size_t(index)];
}

bool GKT_EntityManager::contains(const CEntity* entity) const { return find_index(entity) >= 0; }

// Compares pointers only and does not read the entity. Answers -1 for null and for an entity that
// is not held.
int GKT_EntityManager::find_index(const CEntity* entity) const {
    if (!entity) return -1;
    const std::vector<CEntity*>& all = entities();
    // A walk that removes what it visits removes the entity it returned last.
    for (const MarkCursor& c : cursors_) {
        if (c.walking && c.next > 0 && std::size_t(c.next) <= all.size() && all[std::size_t(c.next - 1)] == entity)
            return c.next - 1;
    }
    const auto it = std::find(all.begin(), all.end(), entity);
    return it == all.end() ? -1 : int(it - all.begin());
}

// Takes ownership. The entity must not be in the vector already: nothing here tests for it, and
// delete_all() deletes once per entry.
void GKT_EntityManager::add_entity(CEntity* entity, bool notify) {
    if (!entity) return;
    // An add without sorting stays last: settle the sorted adds before it.
    if (!sort_on_add_) flush_pending_sort();
    entities_.push_back(entity);
    update_filter_lists(entity, true);
    if (sort_on_add_) sort_by_draw_order();
    // Only entities with more than one draw pass have entries in the table. Removal applies the
    // same test to count down again, so both must see the same result for an entity.
    if (entity->get_draw_pass_count() > 1) {
        ++multi_pass_count_;
        rebuild_draw_order_table();
    }
    if (notify) notify_changed(entity);
}

// Keeps walks on course after one erase. A walk that returned index 4 has next 5; erasing index 4
// makes it 4, where the following entity now lies. Erasing index 7 leaves it alone.
void GKT_EntityManager::cursors_after_removal(int index) {
    for (MarkCursor& c : cursors_) {
        if (c.walking && index < c.next) --c.next;
    }
}

// The index must refer to the settled order, as find_index() gives it. With destroy false the
// entity lives on and belongs to the caller.
void GKT_EntityManager::remove_at(int index, bool notify, bool destroy) {
    CEntity* const entity = entities_[std::size_t(index)];
    // The views are told while the entity is still alive and in the vector, since it is passed to
    // them as the hint.
    if (notify) notify_changed(entity);
    update_filter_lists(entity, false);
    // Read now because the entity may be deleted before the count is needed.
    const int passes = entity->get_draw_pass_count();
    entities_.erase(entities_.begin() + index);
    // Without this the sorted head would reach one entity too far and take in an unsorted
    // newcomer.
    if (std::size_t(index) < sorted_count_) --sorted_count_;
    cursors_after_removal(index);
    if (destroy) delete entity;
    if (passes > 1) {
        --multi_pass_count_;
        // The table may still point to the removed entity. Marking it stale makes the next reader
        // rebuild it before use.
        rebuild_draw_order_table();
    }
    // Memory is given back only when capacity is well above need: with 100 entities left, a
    // capacity over 264 is trimmed. The constant 64 keeps short lists from reallocating on each
    // removal.
    if (entities_.capacity() > 2 * entities_.size() + 64) entities_.shrink_to_fit();
}

bool GKT_EntityManager::remove_entity(CEntity* entity, bool notify) {
    const int index = find_index(entity);
    if (index < 0) return false;
    remove_at(index, notify, true);
    return true;
}

// Takes the entity out without deleting it and without telling the views. Slots and walks are
// adjusted as in a removal, and on true the caller owns the entity.
bool GKT_EntityManager::detach_entity(CEntity* entity) {
    const int index = find_index(entity);
    if (index < 0) return false;
    remove_at(index, false, false);
    return true;
}

// Removes many entities in one sweep over each list instead of one erase per entity. The vector of
// flags must have one entry per entity, in the present order of entities_.
void GKT_EntityManager::remove_flagged(const std::vector<char>& doomed) {
    // Slot lists have an order of their own, so they are checked by pointer and not by index.
    std::unordered_set<const CEntity*> gone;
    for (std::size_t i = 0; i < entities_.size(); ++i)
        if (doomed[i]) gone.insert(entities_[i]);
    if (gone.empty()) return;
    for (FilterSlot& slot : slots_) {
        if (slot.empty) continue;
        // A walk over the slot goes on with the entity after the last one it
        // returned: removals at or before the cursor move it back.
        int kept = 0;
        int cursor = slot.cursor;
        for (std::size_t i = 0; i < slot.list.size(); ++i) {
            if (gone.count(slot.list[i]) != 0) {
                // The test uses the cursor's old value while the copy is lowered. With cursor 3
                // and entries 1, 3 and 5 of six removed, the new cursor is 1: it stands on old
                // entry 2, and the next step gives old entry 4.
                if (int(i) <= slot.cursor) --cursor;
                continue;
            }
            slot.list[std::size_t(kept++)] = slot.list[i];
        }
        slot.list.resize(std::size_t(kept));
        slot.cursor = cursor;
    }
    // Removed entities before a walk's position move it back by as many.
    std::vector<int> removed_before(entities_.size() + 1, 0);
    // Entry k counts the removals among the first k entities. With entities 1 and 3 of five doomed
    // the counts are 0, 0, 1, 1, 2, 2, so a walk with next 4 goes to 2, where old entity 4 will
    // lie.
    for (std::size_t i = 0; i < entities_.size(); ++i) removed_before[i + 1] = removed_before[i] + (doomed[i] ? 1 : 0);
    for (MarkCursor& c : cursors_) {
        if (c.walking) c.next -= removed_before[std::size_t(std::clamp<int>(c.next, 0, int(entities_.size())))];
    }
    // Must happen while the counts still refer to the old positions; it leaves the number of
    // survivors in the sorted head.
    sorted_count_ -= std::size_t(removed_before[sorted_count_]);
    bool multi = false;
    std::size_t out = 0;
    // Survivors move forward in place. The write position never passes the read position, so no
    // unread entry is overwritten.
    for (std::size_t i = 0; i < entities_.size(); ++i) {
        CEntity* const e = entities_[i];
        if (doomed[i]) {
            // The pass count has to be read before the delete below.
            if (e->get_draw_pass_count() > 1) {
                multi = true;
                --multi_pass_count_;
            }
            delete e;
        } else {
            entities_[out++] = e;
        }
    }
    entities_.resize(out);
    if (entities_.capacity() > 2 * entities_.size() + 64) entities_.shrink_to_fit();
    if (multi) rebuild_draw_order_table();
}

// Tells the views of each marked entity while all of them still exist, then removes the lot in one
// sweep. A walk over this mark ends here; walks over other marks continue.
void GKT_EntityManager::delete_marked(int mark, bool notify) {
    const std::vector<CEntity*>& all = entities();
    std::vector<char> doomed(all.size(), 0);
    for (std::size_t i = all.size(); i-- > 0;) {
        if (!all[i]->test_state_flag(mark)) continue;
        if (notify) notify_changed(all[i]);
        doomed[i] = 1;
    }
    remove_flagged(doomed);
    set_mark_cursor(mark, 0);
}

void GKT_EntityManager::delete_all() {
    flush_pending_sort();
    if (!entities_.empty()) {
        // Only the lists are emptied. The slots keep their triples and locks, so entities added
        // later enter them as before.
        for (FilterSlot& slot : slots_) {
            if (!slot.list.empty()) {
                slot.list.clear();
                slot.cursor = 0;
            }
        }
        for (CEntity* e : entities_) delete e;
        entities_.clear();
        entities_.shrink_to_fit();
        sorted_count_ = 0;
        // Only the position is reset; the walking state stays, so a walk under way would go on at
        // index 0 with entities added later.
        for (MarkCursor& c : cursors_) c.next = 0;
        draw_order_table_.clear();
        table_stale_ = false;
        multi_pass_count_ = 0;
    }
    clear_mark(kStateSelected);
    // One update with a null hint stands for all the deletions, which were not announced singly.
    notify_changed(nullptr);
}

void GKT_EntityManager::sort_by_draw_order() {
    // One entity alone is in order. It stays outside the sorted head until a later add brings a
    // sort.
    if (entities_.size() < 2) return;
    insertion_sort();
}

// Orders by draw order, then by type code. Entities equal in both compare as neither smaller, and
// the stable sorts then keep the order in which they were added.
bool GKT_EntityManager::compare_draw_order(const CEntity* a, const CEntity* b) {
    if (a->get_draw_order() != b->get_draw_order()) return a->get_draw_order() < b->get_draw_order();
    return a->get_type_code() < b->get_type_code();
}

void GKT_EntityManager::insertion_sort() {
    // Deferred: the merge runs when the order is next read.
    sort_pending_ = true;
}

// Only sets a flag, so adding many multi-pass entities in a row costs one build at the next read.
void GKT_EntityManager::rebuild_draw_order_table() { table_stale_ = true; }

void GKT_EntityManager::ensure_draw_order_table() const {
    // Must come first, because settling the order can itself make the table stale.
    flush_pending_sort();
    if (!table_stale_) return;
    table_stale_ = false;
    draw_order_table_.clear();
    for (CEntity* e : entities_) {
        const int n = e->get_draw_pass_count();
        // Pass 0 is left out because the entity's place in entities_ stands for it. An entity with
        // three passes gives two pairs, for passes 1 and 2.
        for (int j = 1; j < n; ++j) draw_order_table_.push_back({e, e->get_pass_draw_order(j)});
    }
    // Equal draw orders keep the order of insertion.
    std::stable_sort(draw_order_table_.begin(), draw_order_table_.end(),
                     [](const DrawOrderPair& a, const DrawOrderPair& b) { return a.draw_order < b.draw_order; });
}

bool GKT_EntityManager::has_draw_order_table() const { return !draw_order_table().empty(); }

const std::vector<GKT_EntityManager::DrawOrderPair>& GKT_EntityManager::draw_order_table() const {
    ensure_draw_order_table();
    return draw_order_table_;
}

void GKT_EntityManager::broadcast_entity_hook(int value) {
    for (CEntity* e : entities()) e->reserved_d(value);
}

// Marks

GKT_EntityManager::MarkCursor& GKT_EntityManager::cursor_of(int mark) {
    // The assert catches a mark without a cursor in debug builds. With asserts off, the clamp
    // keeps the access inside the array by using the first or last cursor.
    const int index = CEntity::state_flag_index(mark);
    assert(index >= 0 && index < kMarkCursors);
    return cursors_[std::size_t(std::clamp(index, 0, kMarkCursors - 1))];
}

const GKT_EntityManager::MarkCursor& GKT_EntityManager::cursor_of(int mark) const {
    const int index = CEntity::state_flag_index(mark);
    assert(index >= 0 && index < kMarkCursors);
    return cursors_[std::size_t(std::clamp(index, 0, kMarkCursors - 1))];
}

// Answers how many entities were visited, not how many carried the mark. Only the selection mark
// concerns the views, so only its loss is announced.
int GKT_EntityManager::clear_mark(int mark) {
    const std::vector<CEntity*>& all = entities();
    for (CEntity* e : all) {
        const bool had = e->test_state_flag(mark);
        e->clear_state_flag(mark);
        if (!had) continue;
        set_mark_cursor(mark, 0);
        if (mark == kStateSelected) notify_changed(e);
    }
    return int(all.size());
}

// Starts the walk over the mark. The cursor holds the index after the hit, so that next_marked()
// can resume there without searching again. With no hit the walk counts as not begun.
CEntity* GKT_EntityManager::first_marked(int mark) {
    const std::vector<CEntity*>& all = entities();
    MarkCursor& c = cursor_of(mark);
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i]->test_state_flag(mark)) {
            c.next = int(i) + 1;
            c.walking = true;
            return all[i];
        }
    }
    c = MarkCursor{};
    return nullptr;
}

CEntity* GKT_EntityManager::next_marked(int mark) {
    const std::vector<CEntity*>& all = entities();
    MarkCursor& c = cursor_of(mark);
    if (!c.walking) return nullptr;
    // A negative position can come in through set_mark_cursor(); it is read as the start.
    for (std::size_t i = std::size_t(std::max(c.next, 0)); i < all.size(); ++i) {
        if (all[i]->test_state_flag(mark)) {
            c.next = int(i) + 1;
            return all[i];
        }
    }
    // At the end the walk is closed, so further calls answer null until first_marked() begins a
    // new one.
    c = MarkCursor{};
    return nullptr;
}

// Zero ends the walk. Another value resumes it as if the entity at value - 1 had just been
// returned: after 3, next_marked() looks from index 3 on.
void GKT_EntityManager::set_mark_cursor(int mark, int value) {
    MarkCursor& c = cursor_of(mark);
    c.next = value;
    c.walking = value != 0;
}

int GKT_EntityManager::get_mark_cursor(int mark) const {
    const MarkCursor& c = cursor_of(mark);
    return c.walking ? c.next : 0;
}

void GKT_EntityManager::clear_mark_cursors() { cursors_.fill(MarkCursor{}); }

int GKT_EntityManager::count_marked(int mark) const {
    int n = 0;
    for (const CEntity* e : entities()) n += e->test_state_flag(mark) ? 1 : 0;
    return n;
}

// Gives the type code shared by the marked entities. It stops at the first one that differs, and
// kNothingMarked remains when none carries the mark.
int GKT_EntityManager::common_kind_of_marked(int mark) const {
    int kind = kNothingMarked;
    bool any = false;
    for (const CEntity* e : entities()) {
        if (!e->test_state_flag(mark)) continue;
        if (!any) {
            kind = e->get_type_code();
            any = true;
        } else if (e->get_type_code() != kind) {
            return kKindsDiffer;
        }
    }
    return kind;
}

int GKT_EntityManager::mark_entities(int test, int action, double top, double left, double bottom, double right,
                                     int draw_order, int type, int group, int mark, GKT_ViewMapper* mapper,
                                     plat::Wnd* window) {
    // The answer is the number of entities held, not the number marked. Entities that fail the
    // test keep the mark they had, so a caller wanting an exact set must clear the mark first.
    const std::vector<CEntity*>& all = entities();
    if (all.empty()) return 0;
    // The set of marked entities is about to change, so a walk over this mark does not go on from
    // its old position.
    set_mark_cursor(mark, 0);
    for (CEntity* e : all) {
        if (!admits(*e, draw_order, type, group)) continue;
        bool pass = false;
        switch (test) {
        case kMarkTestAll:
            pass = true;
            break;
        case kMarkTestMeets:
            // Hidden entities are passed over here and in the inside test, but not by
            // kMarkTestAll.
            pass = e->is_visible() && e->intersects_window(top, left, bottom, right, mapper, window);
            break;
        case kMarkTestInside:
            // Edges count as inside. The rectangle has y growing upward, so top must be the larger
            // value.
            pass = e->is_visible() && e->get_left() >= left && e->get_right() <= right &&
                   e->get_bottom() >= bottom && e->get_top() <= top;
            break;
        default:
            break;
        }
        if (pass) apply_mark_to_entity(e, action, mark);
    }
    return int(all.size());
}

int GKT_EntityManager::mark_all_of_kind(int type, int mark) {
    // kMarkTestAll reads neither the rectangle, the mapper nor the window, so zeros and nulls do
    // here.
    return mark_entities(kMarkTestAll, kOpSet, 0.0, 0.0, 0.0, 0.0, kAnyDrawOrder, type, kAnyGroup, mark, nullptr,
                         nullptr);
}

void GKT_EntityManager::apply_mark_to_entity(CEntity* entity, int action, int mark) {
    if (!entity) return;
    const bool before = entity->test_state_flag(mark);
    switch (action) {
    case kOpSet:
        entity->set_state_flag(mark);
        break;
    case kOpClear:
        entity->clear_state_flag(mark);
        break;
    case kOpToggle:
        if (before)
            entity->clear_state_flag(mark);
        else
            entity->set_state_flag(mark);
        break;
    default:
        return;
    }
    // Setting a flag that is already set changes nothing to draw, so the views hear only of a real
    // change of selection.
    if (mark == kStateSelected && entity->test_state_flag(mark) != before) notify_changed(entity);
}

void GKT_EntityManager::mark_filter_slot(int slot, int mark) {
    // Clearing first leaves the mark on exactly the slot's entities, or on none when the slot
    // number is invalid.
    clear_mark(mark);
    if (!valid_slot(slot)) return;
    for (CEntity* e : slots_[std::size_t(slot)].list) e->set_state_flag(mark);
}

bool GKT_EntityManager::apply_selection(CEntityFilter& filter) {
    const std::vector<CEntity*>& all = entities();
    double left = 0.0, top = 0.0, right = 0.0, bottom = 0.0;
    // The filter hands out left, top, right, bottom, while the entity calls below take top, left,
    // bottom, right. All eight are plain doubles, so the compiler would not notice a swap.
    filter.get_window(left, top, right, bottom);
    const int operation = filter.get_vertex_operation();
    bool changed = false;
    switch (filter.get_mode()) {
    case kFilterWholeEntities: {
        const int mark = filter.get_state_code();
        set_mark_cursor(mark, 0);
        // The keeper is the first entity, in drawing order, whose mark was turned on by this call.
        CEntity* keeper = nullptr;
        for (CEntity* e : all) {
            if (!filter.match(*e)) continue;
            const bool before = e->test_state_flag(mark);
            e->change_state_flag(operation, mark);
            const bool after = e->test_state_flag(mark);
            if (before == after) continue;
            changed = true;
            if (mark == kStateSelected) notify_changed(e);
            if (after && !keeper) keeper = e;
        }
        // Cuts the result down to one entity. If A was marked before and B and C are newly marked,
        // in that order, B stays and A and C are cleared. When nothing was newly marked, the older
        // marks stay.
        if (filter.is_enabled() && keeper) {
            for (CEntity* e : all) {
                if (e == keeper || !e->test_state_flag(mark)) continue;
                e->clear_state_flag(mark);
                if (mark == kStateSelected) notify_changed(e);
            }
        }
        break;
    }
    case kFilterVertexSelection:
        for (CEntity* e : all) {
            // match() has to be asked first: the second call changes the vertices as well as
            // reporting, and must not reach entities outside the filter.
            if (filter.match(*e) && e->select_vertices_in_window(operation, top, left, bottom, right)) {
                changed = true;
                notify_changed(e);
            }
        }
        break;
    case kFilterSegmentMarks:
        for (CEntity* e : all) {
            if (filter.match(*e) && e->segment_hit_in_window(operation, top, left, bottom, right,
                                                             filter.get_window_mode(), filter.get_pick_option())) {
                changed = true;
                notify_changed(e);
            }
        }
        break;
    case kFilterDataLinks: {
        GKT_ViewMapper* const mapper = filter.get_mapper();
        // Entities may measure through the mapper's dc, so it gets the scratch one for this walk.
        // Without a mapper no scratch dc is created.
        MapperDcScope dc_scope(mapper, mapper ? &scratch_dc() : nullptr);
        // The select point is the centre of the filter's window (a click sets
        // both corners to the point).
        const DPoint point{(left + right) / 2.0, (top + bottom) / 2.0};
        for (CEntity* e : all) {
            if (filter.match(*e) && e->apply_vertex_data(filter.get_data_value(), operation, point, mapper)) {
                changed = true;
                notify_changed(e);
            }
        }
        break;
    }
    default:
        break;
    }
    return changed;
}

// Counting

int GKT_EntityManager::count_entities(int draw_order, int type, int group) const {
    int n = 0;
    for (const CEntity* e : entities()) n += admits(*e, draw_order, type, group) ? 1 : 0;
    return n;
}

bool GKT_EntityManager::has_entity(int draw_order, int type, int group) const {
    const std::vector<CEntity*>& all = entities();
    return std::any_of(all.begin(), all.end(), [&](const CEntity* e) { return admits(*e, draw_order, type, group); });
}

bool GKT_EntityManager::has_entity_of_kind(int type) const { return has_entity(kAnyDrawOrder, type, kAnyGroup); }

// Filter slots

void GKT_EntityManager::set_filter_slot(int slot, int draw_order, int type, int group, bool lock) {
    // Calls add up: each one appends a triple, and an entity enters the slot when any of its
    // triples fits. Once the slot is locked, further calls are ignored.
    if (!valid_slot(slot)) return;
    FilterSlot& s = slots_[std::size_t(slot)];
    if (s.locked) return;
    s.add(draw_order, type, group);
    s.empty = false;
    if (lock) s.locked = true;
    refill_filter_slot(slot);
    // The list was built anew, so the old cursor no longer stands for the entity returned last.
    s.cursor = 0;
}

// The lock makes this the last triple the slot takes.
void GKT_EntityManager::set_filter_slot_kind(int slot, int type) {
    set_filter_slot(slot, kAnyDrawOrder, type, kAnyGroup, true);
}

void GKT_EntityManager::refill_filter_slot(int slot) {
    if (!valid_slot(slot)) return;
    FilterSlot& s = slots_[std::size_t(slot)];
    // The new list follows the drawing order. Entities added later go to its end, so the two
    // orders can part again. The cursor is left to the caller.
    s.list.clear();
    if (s.empty) return;
    for (CEntity* e : entities())
        if (s.matches(*e)) s.list.push_back(e);
}

// Membership is decided when an entity comes in; a later change of its draw order, type or group
// does not move it between slots until a refill.
void GKT_EntityManager::update_filter_lists(CEntity* entity, bool add) {
    if (!entity) return;
    for (FilterSlot& s : slots_) {
        if (s.empty) continue;
        if (add) {
            // Appended at the end: a walk under way meets it in its turn.
            if (s.matches(*entity)) s.list.push_back(entity);
        } else {
            // Example of a deleting walk: the cursor is 2 and entry 2 is removed, so the cursor
            // becomes 1 and the next step gives index 2, the former entry 3.
            const auto it = std::find(s.list.begin(), s.list.end(), entity);
            if (it == s.list.end()) continue;
            // A walk that deletes goes on with the entity after the removed one.
            if (int(it - s.list.begin()) <= s.cursor) --s.cursor;
            s.list.erase(it);
        }
    }
}

int GKT_EntityManager::filter_list_count(int slot) const {
    return valid_slot(slot) ? int(slots_[std::size_t(slot)].list.size()) : 0;
}

CEntity* GKT_EntityManager::filter_list_first(int slot) {
    if (!valid_slot(slot)) return nullptr;
    FilterSlot& s = slots_[std::size_t(slot)];
    s.cursor = 0;
    return s.list.empty() ? nullptr : s.list.front();
}

// At the end the cursor stays on the last entity, so one appended afterwards is still found by the
// next call.
CEntity* GKT_EntityManager::filter_list_next(int slot) {
    if (!valid_slot(slot)) return nullptr;
    FilterSlot& s = slots_[std::size_t(slot)];
    // The cursor is -1 when the walk removed its first entity.
    if (s.cursor + 1 >= int(s.list.size())) return nullptr;
    ++s.cursor;
    return s.list[std::size_t(s.cursor)];
}

void GKT_EntityManager::reset_filter_cursor(int slot) {
    // Cursor 0 means that the first entity counts as returned, so filter_list_next() then answers
    // the second. Use filter_list_first() to begin at the front.
    if (valid_slot(slot)) slots_[std::size_t(slot)].cursor = 0;
}

bool GKT_EntityManager::is_filter_slot_locked(int slot) const {
    return valid_slot(slot) && slots_[std::size_t(slot)].locked;
}

// Vertex-level operations

int GKT_EntityManager::clear_vertex_flag(int code, int draw_order, int type, int group) {
    // The answer is the number of entities held, whatever the filter admits. The views hear only
    // of entities that report a change, and an unknown code changes nothing.
    const std::vector<CEntity*>& all = entities();
    for (CEntity* e : all) {
        if (!admits(*e, draw_order, type, group)) continue;
        bool changed = false;
        switch (code) {
        case kVertexSelection:
            changed = e->clear_vertex_selection();
            break;
        case kSegmentMarks:
            changed = e->clear_segment_marks();
            break;
        case kVertexDataLinks:
            changed = e->clear_vertex_data_links();
            break;
        default:
            break;
        }
        if (changed) notify_changed(e);
    }
    return int(all.size());
}

int GKT_EntityManager::deselect_all_vertices() {
    return clear_vertex_flag(kVertexSelection, kAnyDrawOrder, kAnyType, kAnyGroup);
}
int GKT_EntityManager::deselect_vertices(int draw_order, int type, int group) {
    return clear_vertex_flag(kVertexSelection, draw_order, type, group);
}
int GKT_EntityManager::clear_all_vertex_marks() {
    return clear_vertex_flag(kSegmentMarks, kAnyDrawOrder, kAnyType, kAnyGroup);
}
int GKT_EntityManager::clear_vertex_marks(int draw_order, int type, int group) {
    return clear_vertex_flag(kSegmentMarks, draw_order, type, group);
}
int GKT_EntityManager::detach_all_vertex_data() {
    return clear_vertex_flag(kVertexDataLinks, kAnyDrawOrder, kAnyType, kAnyGroup);
}

int GKT_EntityManager::count_vertices_with_flag(int draw_order, int type, int group, int code) const {
    // Only selected vertices and marked segments can be counted; other codes, data links among
    // them, answer 0.
    if (code != kVertexSelection && code != kSegmentMarks) return 0;
    int n = 0;
    for (const CEntity* e : entities()) {
        if (!admits(*e, draw_order, type, group)) continue;
        n += code == kVertexSelection ? e->count_selected_vertices() : e->count_marked_segments();
    }
    return n;
}

int GKT_EntityManager::count_selected_vertices(int draw_order, int type, int group) const {
    return count_vertices_with_flag(draw_order, type, group, kVertexSelection);
}
int GKT_EntityManager::count_marked_vertices(int draw_order, int type, int group) const {
    return count_vertices_with_flag(draw_order, type, group, kSegmentMarks);
}

bool GKT_EntityManager::any_vertex_data_attached(int draw_order, int type, int group) const {
    const std::vector<CEntity*>& all = entities();
    return std::any_of(all.begin(), all.end(), [&](const CEntity* e) {
        return admits(*e, draw_order, type, group) && e->has_vertex_data_links();
    });
}

void GKT_EntityManager::move_selected_vertices(double dx, double dy) {
    for (CEntity* e : entities()) {
        if (e->count_selected_vertices() <= 0) continue;
        // Announced twice on purpose: once with the vertices at the old place and once at the new,
        // so that the views can refresh both.
        notify_changed(e);
        e->move_selected_vertices(dx, dy);
        notify_changed(e);
    }
}

// Works in three steps: the window operation runs on the matching entities, the selected vertex
// nearest to the point is sought among the polylines that responded, and the selection is then
// reduced to that place.
bool GKT_EntityManager::pick_nearest_selected_vertex(const DPoint& point, CEntityFilter& filter) {
    double left = 0.0, top = 0.0, right = 0.0, bottom = 0.0;
    filter.get_window(left, top, right, bottom);
    std::vector<CPolyLine*> collected;
    for (CEntity* e : entities()) {
        if (!e->is_visible() || !filter.match(*e)) continue;
        if (!e->select_vertices_in_window(filter.get_vertex_operation(), top, left, bottom, right)) continue;
        // Only polylines have vertices to select; others answer false above.
        if (auto* poly = dynamic_cast<CPolyLine*>(e)) collected.push_back(poly);
    }
    if (collected.empty()) return false;
    bool found = false;
    DPoint nearest{};
    double best = DBL_MAX;
    for (const CPolyLine* poly : collected) {
        for (int i = 0; i < poly->get_vertex_count(); ++i) {
            if (!poly->is_vertex_selected(i)) continue;
            const DPoint p = poly->get_vertex_point(i);
            const double d = std::hypot(p.x - point.x, p.y - point.y);
            // The strict comparison keeps the first vertex found when several lie equally near.
            if (d < best) {
                best = d;
                nearest = p;
                found = true;
            }
        }
    }
    bool answer = false;
    for (CPolyLine* poly : collected) {
        for (int i = 0; i < poly->get_vertex_count(); ++i) {
            if (!poly->is_vertex_selected(i)) {
                answer = true;
                continue;
            }
            const DPoint p = poly->get_vertex_point(i);
            // Vertices at the same place as the nearest one stay selected too, so a corner shared
            // by several polylines is kept whole. The tolerance grows with the coordinates: 5000
            // gives 2 * 0.000005 = 0.00001, and near the origin it is 0.000000002.
            const double t = 2.0 * std::max({1e-9, 1e-9 * std::fabs(p.x), 1e-9 * std::fabs(p.y),
                                             1e-9 * std::fabs(nearest.x), 1e-9 * std::fabs(nearest.y)});
            const bool keep = found && std::fabs(p.x - nearest.x) <= t && std::fabs(p.y - nearest.y) <= t;
            // Drops the selection only; the segment mark is passed back in so that it survives.
            if (!keep) poly->set_vertex_flags(i, 0, poly->is_segment_marked(i) ? 1 : 0);
        }
        notify_changed(poly);
    }
    return answer;
}

// Marks segments through the window operation, then thins them out to the marked one nearest to
// the point. Polylines that did not respond keep their marks.
bool GKT_EntityManager::pick_nearest_marked_segment(const DPoint& point, CEntityFilter& filter) {
    double left = 0.0, top = 0.0, right = 0.0, bottom = 0.0;
    filter.get_window(left, top, right, bottom);
    std::vector<CPolyLine*> collected;
    for (CEntity* e : entities()) {
        if (!filter.match(*e)) continue;
        if (!e->segment_hit_in_window(filter.get_vertex_operation(), top, left, bottom, right,
                                      filter.get_window_mode(), filter.get_pick_option()))
            continue;
        if (auto* poly = dynamic_cast<CPolyLine*>(e)) collected.push_back(poly);
    }
    if (collected.empty()) return false;
    CPolyLine* best_poly = nullptr;
    int best_segment = -1;
    double best = DBL_MAX;
    for (CPolyLine* poly : collected) {
        const int n = poly->get_vertex_count();
        // Segment i runs from vertex i - 1 to vertex i, and segment 0 closes the outline from the
        // last vertex. With four vertices a closed polyline has segments 0 to 3 and an open one 1
        // to 3.
        for (int i = poly->is_closed() ? 0 : 1; i < n; ++i) {
            if (!poly->is_segment_marked(i)) continue;
            const DPoint a = poly->get_vertex_point(i == 0 ? n - 1 : i - 1);
            const DPoint b = poly->get_vertex_point(i);
            double d = 0.0, nx = 0.0, ny = 0.0;
            DistancePointToSegment(a.x, a.y, b.x, b.y, point.x, point.y, d, nx, ny);
            if (d < best) {
                best = d;
                best_poly = poly;
                best_segment = i;
            }
        }
    }
    // The winner is remembered by polyline and index, so all marks can be wiped first and the one
    // set again afterwards.
    for (CPolyLine* poly : collected) {
        poly->clear_segment_marks();
        notify_changed(poly);
    }
    // Null when the window operation left no segment marked, as one that clears marks can do.
    if (best_poly) best_poly->set_segment_marked(best_segment, 1);
    return true;
}

// Transforms

void GKT_EntityManager::translate_selected(double dx, double dy) {
    for (CEntity* e : entities()) {
        if (!e->test_state_flag(kStateSelected)) continue;
        // The first notice is sent with the entity at its old place, the second at its new one.
        // When the entity answers false there is no second notice. Scaling and rotating follow the
        // same pattern.
        notify_changed(e);
        if (e->translate(dx, dy)) notify_changed(e);
    }
}

void GKT_EntityManager::scale_selected(double cx, double cy, double fx, double fy) {
    for (CEntity* e : entities()) {
        if (!e->test_state_flag(kStateSelected)) continue;
        notify_changed(e);
        if (e->scale(cx, cy, fx, fy)) notify_changed(e);
    }
}

void GKT_EntityManager::rotate_selected(double cx, double cy, double degrees) {
    for (CEntity* e : entities()) {
        if (!e->test_state_flag(kStateSelected)) continue;
        notify_changed(e);
        if (e->rotate(cx, cy, degrees)) notify_changed(e);
    }
}

CEntity* FirstEditableEntity(GKT_EntityManager& manager) {
    for (CEntity* e : manager.entities())
        if (e->grips_enabled() && e->get_grip_edit()) return e;
    return nullptr;
}

// Tells whether an edit was on before the call; afterwards it is off for all entities.
bool ClearEntityEditFlags(GKT_EntityManager& manager) {
    bool any = false;
    for (CEntity* e : manager.entities()) {
        if (e->get_grip_edit()) any = true;
        e->set_grip_edit(false);
    }
    return any;
}

// Point queries

plat::Dc& GKT_EntityManager::scratch_dc() {
    // A measuring context in place of a window's client DC: the entities read
    // device capabilities and text extents from it, and draw nothing.
    if (!scratch_dc_) {
        // Built on first use and then kept. The dc works on this image, so the image has to be
        // made first and kept as long as the dc.
        scratch_image_ = std::make_unique<plat::Image>(1, 1);
        scratch_dc_ = std::make_unique<plat::CairoDc>(*scratch_image_);
    }
    return *scratch_dc_;
}

// An entity with an owner window can be picked in that window alone; one without an owner can be
// picked in any.
bool GKT_EntityManager::is_pickable(const CEntity* entity, int group, const plat::Wnd* window) const {
    if (!entity) return false;
    if (group != kAnyGroup && group != entity->get_group_code()) return false;
    const plat::Wnd* owner = entity->get_owner_window();
    if (owner && owner != window) return false;
    return entity->is_visible() && entity->is_active();
}

// Searches in three stages: the entities from the top down, then the extra draw passes, and, if
// neither gave a window hit, the vertex data. The variable best holds the draw order of the
// current result, and the first two stages look only at orders above it. As best starts at 0, they
// pass over orders of 0 and below.
bool GKT_EntityManager::find_entity_at(int x, int y, GKT_ViewMapper* mapper, int capability_id, std::string& text,
                                       CEntity*& found, plat::Wnd* window, int group) {
    found = nullptr;
    if (!mapper) return false;
    const std::vector<CEntity*>& all = entities();
    const std::vector<DrawOrderPair>& table = draw_order_table();
    // Set for the length of the search and undone by reset_last_mouse() at the end, so no return
    // may be added in between without it.
    mapper->set_last_mouse(x, y);
    const DPoint p = mapper->device_to_world(x, y);
    DPoint c1, c2;
    mapper->get_pick_window(x, y, c1, c2);
    // The pick corners may come in either order. Corners (2, 7) and (4, 3) give top 7, bottom 3,
    // left 2 and right 4.
    const double top = std::max(c1.y, c2.y), bottom = std::min(c1.y, c2.y);
    const double left = std::min(c1.x, c2.x), right = std::max(c1.x, c2.x);
    const CEntityCapabilityRequest request{mapper, capability_id};
    // A context without a parent and with nothing else set: its other getters answer null, so
    // contains_point() can count on the pick mapper only.
    GKT_Context pick;
    pick.set_pick_mapper(mapper);

    int best = 0;
    CEntity* result = nullptr;
    bool hit = false;
    for (std::size_t i = all.size(); i-- > 0;) {
        CEntity* const e = all[i];
        if (e->get_draw_order() <= best || !is_pickable(e, group, window)) continue;
        // The entity is questioned with the mapper set to the layer it is drawn in. The scope ends
        // with each turn of the loop, also on continue.
        DrawLayerScope layer(mapper, e->get_draw_order());
        if (!e->query_capability(&request, mapper, capability_id)) continue;
        // Going from the top down, the first window hit is the uppermost, so the stage can stop.
        if (e->intersects_window(top, left, bottom, right, mapper, window)) {
            result = e;
            best = e->get_draw_order();
            hit = true;
            break;
        }
        // The weaker hit, a point inside the shape, is taken only while there is no result. It
        // raises best: after such a hit at order 5, entities at 5 and below are skipped.
        if (!result && e->contains_point(&pick, p.x, p.y, true)) {
            result = e;
            best = e->get_draw_order();
        }
    }
    // Extra passes of entities that draw in several; a window hit here does
    // not end the search.
    const auto passes = [&](auto&& test) {
        for (const DrawOrderPair& pair : table) {
            CEntity* const e = pair.entity;
            // The pair only names the entity; its extra passes are all tried below, and the test
            // against best turns away those that cannot win.
            if (!e->uses_draw_passes() || !is_pickable(e, group, window)) continue;
            const int n = e->get_draw_pass_count();
            for (int j = 1; j < n; ++j) {
                const int order = e->get_pass_draw_order(j);
                if (order <= best) continue;
                DrawLayerScope layer(mapper, order);
                if (!e->query_capability(&request, mapper, capability_id)) continue;
                test(e, order);
            }
        }
    };
    if (!table.empty()) {
        passes([&](CEntity* e, int order) {
            // A window hit in a higher pass replaces an earlier result; a point inside the shape
            // does not.
            if (e->intersects_window(top, left, bottom, right, mapper, window)) {
                result = e;
                best = order;
                hit = true;
            } else if (!result && e->contains_point(&pick, p.x, p.y, true)) {
                result = e;
                best = order;
            }
        });
    }
    if (!hit) {
        // A point inside a shape did not set hit, so vertex data under the cursor can still take
        // its place. Picking it needs a dc to measure with, hence the scratch one.
        MapperDcScope dc_scope(mapper, &scratch_dc());
        const plat::Rect box = mapper->get_pick_box(x, y);
        for (CEntity* e : all) {
            if (!is_pickable(e, group, window)) continue;
            DrawLayerScope layer(mapper, e->get_draw_order());
            if (e->query_capability(&request, mapper, capability_id) && e->pick_vertex_data(box, mapper)) {
                // No comparison with best is needed: the walk goes upward in drawing order, so the
                // last match is the uppermost.
                result = e;
                best = e->get_draw_order();
            }
        }
        if (!table.empty()) {
            passes([&](CEntity* e, int order) {
                if (e->pick_vertex_data(box, mapper)) {
                    result = e;
                    best = order;
                }
            });
        }
    }
    // The text is written only for a data tip request that found something; otherwise the caller's
    // string stays as it was. The layer is set to the winning order, which may be that of an extra
    // pass.
    if (result && capability_id == kCapabilityDataTip) {
        DrawLayerScope layer(mapper, best);
        result->get_data_tip_text(p, kCapabilityDataTip, mapper, text);
    }
    mapper->reset_last_mouse();
    found = result;
    return result != nullptr;
}

bool GKT_EntityManager::data_tip_text(int x, int y, GKT_ViewMapper* mapper, std::string& text, CEntity*& found,
                                      plat::Wnd* window, int group) {
    // Returns before the search, so the caller's found pointer is left untouched in this case.
    if (data_tip_mode_ == kDataTipOff || !mapper) return false;
    const int previous = mapper->get_label_mode();
    // The search runs under the data tip's label mode, and the mapper gets its own back whether or
    // not an entity was found.
    mapper->set_label_mode(data_tip_mode_);
    const bool answer = find_entity_at(x, y, mapper, kCapabilityDataTip, text, found, window, group);
    mapper->set_label_mode(previous);
    return answer;
}

CEntity* GKT_EntityManager::context_entity_at(GKT_ViewMapper* mapper, int x, int y, int group) {
    if (!mapper || !mapper->get_window()) return nullptr;
    std::string text;
    CEntity* found = nullptr;
    find_entity_at(x, y, mapper, kCapabilityProductMenu, text, found, mapper->get_window(), group);
    // Finding an entity also turns its grip edit on. If the one found has no grips the answer is
    // null; entities beneath it are not tried.
    if (found && found->grips_enabled()) {
        found->set_grip_edit(true);
        return found;
    }
    return nullptr;
}

// Extents

void GKT_EntityManager::get_extents(GKT_ViewMapper* mapper, DPoint& top_left, DPoint& bottom_right) {
    // Without a window both points stay as the caller set them.
    if (!mapper || !mapper->get_window()) return;
    GKT_ExtentsQuery query;
    compute_extents(mapper, query, top_left, bottom_right);
}

void GKT_EntityManager::compute_extents(GKT_ViewMapper* mapper, GKT_ExtentsQuery& query, DPoint& top_left,
                                        DPoint& bottom_right) {
    // The mapper may be null here, unlike in get_extents(); then no dc is exchanged.
    MapperDcScope dc_scope(mapper, mapper ? &scratch_dc() : nullptr);
    query.set_mapper(mapper);
    for (CEntity* e : entities())
        if (e->is_active() && e->is_visible()) e->add_to_extents(query);
    double left = 0.0, top = 0.0, right = 0.0, bottom = 0.0;
    query.get_box(left, top, right, bottom);
    // A side still at its starting value was not touched by any entity. Each side has its own
    // fallback, so an empty drawing gives a box from 0 to 20 in both directions.
    if (left == DBL_MAX) left = 0.0;
    if (top == -DBL_MAX) top = 20.0;
    if (right == -DBL_MAX) right = 20.0;
    if (bottom == DBL_MAX) bottom = 0.0;
    // Kept in the manager as well as handed out, so the stored box is the one computed last.
    extents_ = {left, top, right, bottom};
    top_left = {left, top};
    bottom_right = {right, bottom};
}
