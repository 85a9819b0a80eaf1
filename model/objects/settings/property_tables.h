#pragma once

#include <vector>

#include "model/objects/settings/bolt_properties.h"
#include "model/objects/settings/composite_property.h"
#include "model/objects/settings/joint_properties.h"
#include "model/objects/settings/liner_properties.h"
#include "model/objects/settings/material_properties.h"
#include "plat/types.h"

// A table colour as stored: red in the low byte; a high byte of 2 marks a
// palette-relative colour. Drawing uses the plain RGB part.
inline plat::Colour PlainColour(plat::Colour stored) { return stored & 0xFFFFFFu; }

// The six property tables of a model and their colour lists. Objects refer to
// an entry by index; every model has all the entries.
class CPropertyTables {
public:
    enum : int { kMaterialCount = 40, kTableCount = 20 };

    CPropertyTables();

    bool operator==(const CPropertyTables&) const = default;

    void ResetColourLists();
    // Each sizes its table to the count (existing entries keep their values)
    // and gives every entry its default name and colour; materials become
    // isotropic and elastic, structural interfaces of type 8.
    void ResetMaterialTable();
    void ResetJointTable();
    void ResetLinerTable();
    void ResetBoltTable();
    void ResetCompositeTable();
    void ResetStructuralTable();

    // Null outside the table.
    const CMaterialProperties* GetMaterial(int index) const;
    const CJointProperties* GetJoint(int index) const;
    const CLinerProperties* GetLiner(int index) const;
    const CBoltProperties* GetBolt(int index) const;
    const CCompositeProperty* GetComposite(int index) const;
    const CCompositeProperty* GetStructural(int index) const;

    std::vector<CCompositeProperty> structural_properties;
    std::vector<CCompositeProperty> composite_properties;
    std::vector<CMaterialProperties> materials;
    std::vector<CLinerProperties> liners;
    std::vector<CJointProperties> joints;
    std::vector<CBoltProperties> bolts;
    std::vector<plat::Colour> material_colours;
    std::vector<plat::Colour> joint_colours;
    std::vector<plat::Colour> bolt_colours;
    std::vector<plat::Colour> liner_colours;
    std::vector<plat::Colour> composite_colours;
    std::vector<plat::Colour> structural_colours;
};
