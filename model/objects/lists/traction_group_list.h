#pragma once

#include <string>

#include "model/objects/lists/model_entity_lists.h"
#include "model/objects/settings/project_settings.h"

class CQuarvel_TractionGroup;

// The model's traction groups: "num groups" and "group %d", each the group's
// keyed record with its load. The loads live in the project settings' table:
// the block reads them into a copy of the table, which becomes the table
// only when the whole block was read, so that a failed block changes nothing.
//
// The exchange of a registered handler does not carry the table and answers
// true; the file's reader and writer call the transfer with the table.
class CTractionGroupList : public CModelEntityList {
public:
    CTractionGroupList();
    ~CTractionGroupList() override;

    // The stage count the writer and reader set; 1 after Clear.
    void SetStageCount(int count) { stage_count_ = count; }
    int GetStageCount() const { return stage_count_; }

    void Clear() override;
    using CModelEntityList::TransferKeyed;
    virtual bool TransferKeyed(GKT_FileSection& section, CDistributedLoadTable& table,
                               std::string* error_text = nullptr);
    // The groups of filter slot 8 in the slot's order; a group that has no
    // path yet (one still being tracked) is no load and is left out.
    void CollectFromEntityManager(GKT_EntityManager& manager);
    CQuarvel_TractionGroup* GetGroup(int index) const;

private:
    int stage_count_ = 1;
};
