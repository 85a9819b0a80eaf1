#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/file_section.h"

class CDischargeSection;
class CEntity;
class CSupport_Bolts;
class GKT_EntityManager;

// The one message of a keyed block that failed: when reading, the section
// first, then what failed with the lines around it.
std::string BlockErrorText(const GKT_FileSectionException& error, bool reading);

// The common part of the lists that carry the model's objects between the
// entity manager and their keyed blocks in the project file. Writing: the
// list is filled from the manager (it owns nothing), writes, and goes.
// Reading: it reads its block and owns what it made until the loader moves
// the entities into the manager.
//
// A block is a count and one numbered sub-section per object ("bolt 1", ...).
// Only the sub-sections present among 1 to the count are read, in their
// order; the count sizes nothing. A block that fails shows its one message
// through plat::message_box, deletes what it read and answers false: the
// caller stops reading and tells the user nothing more about it.
class CModelEntityList : public GKT_FileSectionHandler {
public:
    ~CModelEntityList() override;
    CModelEntityList(const CModelEntityList&) = delete;
    CModelEntityList& operator=(const CModelEntityList&) = delete;

    // The list's keyed block; error_text, when given, gets the message
    // shown. The base has no block and answers true.
    virtual bool TransferKeyed(GKT_FileSection& section, std::string* error_text = nullptr);
    // The same transfer, for a list registered as a section's handler.
    bool exchange(bool reading, GKT_FileSection& section, std::string* error_text) override;

    // A list that owns its entities deletes them and is emptied; one that
    // holds the manager's entities keeps them.
    virtual void Clear();
    // Every entity into the manager, views not told; the list is emptied.
    virtual void MoveToEntityManager(GKT_EntityManager& manager);

    int GetCount() const { return int(entities_.size()); }
    // Null outside 0 .. count - 1.
    CEntity* GetEntity(int index) const;
    bool OwnsEntities() const { return owns_; }

protected:
    CModelEntityList() = default;

    // The names of a block: its count key and its numbered sub-section.
    struct BlockNames {
        const char* count;
        const char* sub_section;
    };
    // Makes the default object of a sub-section being read, or raises the
    // section's error.
    using MakeEntity = std::function<std::unique_ptr<CEntity>(GKT_FileSection& sub)>;
    // The object's own keyed record inside its sub-section.
    using TransferEntity = std::function<void(CEntity& entity, GKT_FileSection& sub)>;

    // Writes the list as a block or reads one into it; false after the
    // failure's message was shown (when reading, the list is then empty).
    bool TransferBlock(GKT_FileSection& section, const BlockNames& names, const MakeEntity& make,
                       const TransferEntity& transfer, std::string* error_text = nullptr);
    // The block of objects of class T, each through T::TransferKeyed.
    template <class T>
    bool TransferObjects(GKT_FileSection& section, const BlockNames& names, std::string* error_text) {
        return TransferBlock(
            section, names, [](GKT_FileSection&) { return std::make_unique<T>(); },
            [](CEntity& e, GKT_FileSection& sub) { static_cast<T&>(e).TransferKeyed(sub); }, error_text);
    }
    // Appends the manager's entities of the type, in its order.
    void CollectOfType(GKT_EntityManager& manager, int type);
    // Appends the entities of the filter slot, in the slot's order.
    void CollectFromSlot(GKT_EntityManager& manager, int slot);

    std::vector<CEntity*> entities_;
    bool owns_ = false;
};

// The model's bolts: "num bolts" and "bolt %d".
class CBoltList : public CModelEntityList {
public:
    CBoltList();
    ~CBoltList() override;

    bool TransferKeyed(GKT_FileSection& section, std::string* error_text = nullptr) override;
    // Every bolt (type 1010) of the manager, in its order.
    void CollectFromEntityManager(GKT_EntityManager& manager);
    CSupport_Bolts* GetBolt(int index) const;
};

// The model's discharge sections: "num discharge sections" and
// "discharge section %d".
class CDischargeSectionList : public CModelEntityList {
public:
    CDischargeSectionList();
    ~CDischargeSectionList() override;

    bool TransferKeyed(GKT_FileSection& section, std::string* error_text = nullptr) override;
    // Every discharge section (type 1025) of the manager, in its order.
    void CollectFromEntityManager(GKT_EntityManager& manager);
    CDischargeSection* GetSection(int index) const;
};
