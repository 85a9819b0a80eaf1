/*
 * Fills the list of traction groups from a keyed file section or from the entity manager, and
 * hands groups out by index. A transfer gives the inherited block code a factory and a callback,
 * and through the callback passes the load table and stage count on to the group. The stage count
 * therefore has to be set before the transfer starts.
 */
#include "model/objects/lists/traction_group_list.h"

#include <vector>

#include "framework/cad/drawing/entity_iterators.h"
#include "model/objects/settings/model_kinds.h"
#include "model/objects/loads/traction_group.h"

CTractionGroupList::CTractionGroupList() = default;

CTractionGroupList::~CTractionGroupList() = default;

void CTractionGroupList::Clear() {
    stage_count_ = 1;
    CModelEntityList::Clear();
}

bool CTractionGroupList::TransferKeyed(GKT_FileSection& section, CDistributedLoadTable& table,
                                       std::string* error_text) {
    const bool reading = section.is_reading();
    CDistributedLoadTable read;
    if (reading) read = table;
    CDistributedLoadTable& used = reading ? read : table;
    const int stages = stage_count_;
    const bool done = TransferBlock(
        section, {"num groups", "group %d"}, [](GKT_FileSection&) { return std::make_unique<CQuarvel_TractionGroup>(); },
        [&used, stages](CEntity& e, GKT_FileSection& sub) {
            static_cast<CQuarvel_TractionGroup&>(e).TransferKeyed(sub, used, stages);
        },
        error_text);
    if (done && reading) table = std::move(read);
    return done;
}

void CTractionGroupList::CollectFromEntityManager(GKT_EntityManager& manager) {
    std::vector<CEntity*> found;
    CFilterSlotIterator(manager, kSlotTractionGroups).CollectAll(found);
    for (CEntity* e : found) {
        const auto* group = dynamic_cast<const CQuarvel_TractionGroup*>(e);
        // The cast gives null for an entity of another type, which is skipped. Groups are added
        // behind what the list already holds, since nothing is emptied here.
        if (group && group->GetSegmentCount() > 0) entities_.push_back(e);
    }
}

CQuarvel_TractionGroup* CTractionGroupList::GetGroup(int index) const {
    // The result is null when the entity at the index is not a traction group.
    return dynamic_cast<CQuarvel_TractionGroup*>(GetEntity(index));
}
