/*
 * Carries model objects between an entity manager and the numbered blocks of the project file,
 * both ways through TransferBlock. To save, a list is filled by one of the collect methods, which
 * append borrowed pointers, and is then written. To load, the list starts empty, becomes the owner
 * of what it reads, and gives that up in MoveToEntityManager. The owns_ flag decides whether Clear
 * and the destructor delete. The bolt and discharge section lists add just their block names,
 * classes and type codes.
 */
#include "model/objects/lists/model_entity_lists.h"

#include <cassert>

#include "framework/cad/drawing/entity_iterators.h"
#include "framework/cad/drawing/entity_manager.h"
#include "model/objects/loads/bolt.h"
#include "model/objects/groundwater/discharge_section.h"
#include "model/objects/settings/model_kinds.h"
#include "plat/message_box.h"
#include "plat/text.h"

std::string BlockErrorText(const GKT_FileSectionException& error, bool reading) {
    const std::string detail = error.get_message(reading, true);
    return reading ? error.get_message(reading, false) + "\n\n" + detail : detail;
}

// The qualified call names the base's own Clear: the derived part of the list is already destroyed
// here, so an override could not run.
CModelEntityList::~CModelEntityList() { CModelEntityList::Clear(); }

bool CModelEntityList::TransferKeyed(GKT_FileSection&, std::string*) { return true; }

// The reading flag is left aside: TransferBlock asks the section itself for the direction.
bool CModelEntityList::exchange(bool, GKT_FileSection& section, std::string* error_text) {
    return TransferKeyed(section, error_text);
}

void CModelEntityList::Clear() {
    // Pointers to the manager's entities stay: they are the manager's.
    if (!owns_) return;
    for (CEntity* e : entities_) delete e;
    entities_.clear();
    owns_ = false;
}

// Ownership passes with each add_entity, so the pointers are dropped without a delete. Use it on a
// list that read its entities; a collected list holds pointers that a manager already has.
void CModelEntityList::MoveToEntityManager(GKT_EntityManager& manager) {
    for (CEntity* e : entities_) manager.add_entity(e, false);
    entities_.clear();
    owns_ = false;
}

CEntity* CModelEntityList::GetEntity(int index) const {
    return index >= 0 && index < GetCount() ? entities_[std::size_t(index)] : nullptr;
}

void CModelEntityList::CollectOfType(GKT_EntityManager& manager, int type) {
    for (CEntity* e : manager.entities())
        if (e->get_type_code() == type) entities_.push_back(e);
}

void CModelEntityList::CollectFromSlot(GKT_EntityManager& manager, int slot) {
    std::vector<CEntity*> found;
    CFilterSlotIterator(manager, slot).CollectAll(found);
    entities_.insert(entities_.end(), found.begin(), found.end());
}

bool CModelEntityList::TransferBlock(GKT_FileSection& section, const BlockNames& names, const MakeEntity& make,
                                     const TransferEntity& transfer, std::string* error_text) {
    const bool reading = section.is_reading();
    // A list holding the manager's entities never reads: it would come to
    // own them.
    assert(!reading || owns_ || entities_.empty());
    const std::size_t before = entities_.size();
    try {
        if (!reading) {
            int count = GetCount();
            section.exchange_int(names.count, count, true);
            for (int i = 0; i < count; ++i) {
                // Sub-sections count from 1 and the vector from 0: entities_[0] goes into "bolt
                // 1".
                GKT_FileSubSection sub(section, names.sub_section, i + 1);
                sub.begin();
                transfer(*entities_[std::size_t(i)], sub);
                sub.end();
            }
            return true;
        }
        int count = 0;
        section.exchange_int(names.count, count, true);
        if (count < 0) section.throw_error(plat::format_c("\"%s\" is negative: %d", names.count, count));
        for (const int number : section.present_numbered_sub_sections(names.sub_section, count)) {
            GKT_FileSubSection sub(section, names.sub_section, number);
            if (!sub.begin()) continue;
            std::unique_ptr<CEntity> made = make(sub);
            CEntity& entity = *made;
            // Goes into the list before its record is transferred: if the transfer raises an
            // error, the half-read object is deleted with the others below.
            entities_.push_back(made.release());
            transfer(entity, sub);
            sub.end();
        }
        if (!entities_.empty()) owns_ = true;
        return true;
    } catch (const GKT_FileSectionException& error) {
        const std::string text = BlockErrorText(error, reading);
        plat::message_box(text, std::string(), plat::MB_OK | plat::MB_ICONERROR);
        if (error_text) *error_text = text;
        if (reading) {
            // An owning list deletes everything, earlier reads included; otherwise deletion starts
            // at the first entity this call made. With 2 bolts from an earlier read and a failure
            // inside a third, all 3 go.
            for (std::size_t i = owns_ ? 0 : before; i < entities_.size(); ++i) delete entities_[i];
            entities_.clear();
            owns_ = false;
        }
        return false;
    }
}

CBoltList::CBoltList() = default;

CBoltList::~CBoltList() = default;

bool CBoltList::TransferKeyed(GKT_FileSection& section, std::string* error_text) {
    return TransferObjects<CSupport_Bolts>(section, {"num bolts", "bolt %d"}, error_text);
}

void CBoltList::CollectFromEntityManager(GKT_EntityManager& manager) { CollectOfType(manager, kTypeBolt); }

// An index outside the list gives a null entity, and dynamic_cast turns null into null.
CSupport_Bolts* CBoltList::GetBolt(int index) const { return dynamic_cast<CSupport_Bolts*>(GetEntity(index)); }

CDischargeSectionList::CDischargeSectionList() = default;

CDischargeSectionList::~CDischargeSectionList() = default;

bool CDischargeSectionList::TransferKeyed(GKT_FileSection& section, std::string* error_text) {
    return TransferObjects<CDischargeSection>(section, {"num discharge sections", "discharge section %d"},
                                              error_text);
}

void CDischargeSectionList::CollectFromEntityManager(GKT_EntityManager& manager) {
    CollectOfType(manager, kTypeDischargeSection);
}

CDischargeSection* CDischargeSectionList::GetSection(int index) const {
    return dynamic_cast<CDischargeSection*>(GetEntity(index));
}
