#include "model/objects/settings/property_tables.h"

#include <string>

namespace {

// Palette entries: red, green, blue and whether the colour is plain (high
// byte 0) rather than palette-relative (high byte 2).
struct PaletteEntry {
    unsigned r, g, b;
    bool plain;
};

constexpr PaletteEntry kMaterialPalette[] = {
    {230, 230, 250, false}, {192, 220, 192, false}, {204, 255, 255, false}, {255, 204, 51, false},
    {255, 204, 204, false}, {153, 255, 204, false}, {255, 51, 153, false},  {50, 204, 204, false},
    {102, 102, 255, false}, {255, 255, 153, false}, {255, 128, 128, false}, {192, 192, 255, false},
    {92, 255, 92, false},   {255, 192, 133, false}, {16, 160, 64, false},   {192, 192, 120, false},
    {255, 224, 92, false},  {255, 32, 32, false},   {220, 160, 160, false}, {128, 64, 0, false},
};
constexpr PaletteEntry kBoltPalette[] = {
    {0, 0, 255, false},     {0, 128, 0, false},   {128, 128, 128, false},
    {255, 157, 0, false},   {0, 251, 255, false}, {255, 255, 0, false},
};
constexpr PaletteEntry kLinerPalette[] = {
    {19, 172, 204, false}, {170, 21, 202, false}, {255, 157, 0, false}, {145, 79, 103, false}, {96, 140, 83, false},
};
constexpr PaletteEntry kJointPalette[] = {
    {255, 157, 0, false}, {128, 128, 0, false}, {171, 53, 192, false}, {255, 255, 0, false}, {0, 251, 255, false},
};
constexpr PaletteEntry kStructuralPalette[] = {
    {0, 128, 128, true}, {255, 157, 0, false}, {255, 255, 0, true}, {128, 128, 255, true}, {255, 104, 32, true},
};

template <std::size_t N>
std::vector<plat::Colour> ColourList(const PaletteEntry (&palette)[N], int count) {
    std::vector<plat::Colour> colours;
    colours.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        const PaletteEntry& e = palette[std::size_t(i) % N];
        colours.push_back(plat::rgb(e.r, e.g, e.b) | (e.plain ? 0u : 0x02000000u));
    }
    return colours;
}

template <class Record>
void ResetTable(std::vector<Record>& table, int count, const std::string& name_prefix,
                const std::vector<plat::Colour>& colours) {
    table.resize(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        table[std::size_t(i)].name = name_prefix + std::to_string(i + 1);
        table[std::size_t(i)].colour = std::size_t(i) < colours.size() ? colours[std::size_t(i)] : 0;
    }
}

template <class Record>
const Record* Entry(const std::vector<Record>& table, int index) {
    return index >= 0 && std::size_t(index) < table.size() ? &table[std::size_t(index)] : nullptr;
}

}  // namespace

CPropertyTables::CPropertyTables() {
    ResetColourLists();
    ResetMaterialTable();
    ResetJointTable();
    ResetLinerTable();
    ResetBoltTable();
    ResetCompositeTable();
    ResetStructuralTable();
}

void CPropertyTables::ResetColourLists() {
    material_colours = ColourList(kMaterialPalette, kMaterialCount);
    joint_colours = ColourList(kJointPalette, kTableCount);
    bolt_colours = ColourList(kBoltPalette, kTableCount);
    liner_colours = ColourList(kLinerPalette, kTableCount);
    composite_colours = ColourList(kBoltPalette, kTableCount);
    structural_colours = ColourList(kStructuralPalette, kTableCount);
}

void CPropertyTables::ResetMaterialTable() {
    ResetTable(materials, kMaterialCount, "Material ", material_colours);
    for (CMaterialProperties& m : materials) {
        m.elastic_type = 0;
        m.material_type = 0;
    }
}

void CPropertyTables::ResetJointTable() { ResetTable(joints, kTableCount, "Joint ", joint_colours); }
void CPropertyTables::ResetLinerTable() { ResetTable(liners, kTableCount, "Liner ", liner_colours); }
void CPropertyTables::ResetBoltTable() { ResetTable(bolts, kTableCount, "Bolt ", bolt_colours); }
void CPropertyTables::ResetCompositeTable() {
    ResetTable(composite_properties, kTableCount, "Composite ", composite_colours);
}
void CPropertyTables::ResetStructuralTable() {
    ResetTable(structural_properties, kTableCount, "Structural ", structural_colours);
    for (CCompositeProperty& p : structural_properties)
        p.SetCompositeType(CCompositeProperty::kTypeStructuralInterface);
}

const CMaterialProperties* CPropertyTables::GetMaterial(int index) const { return Entry(materials, index); }
const CJointProperties* CPropertyTables::GetJoint(int index) const { return Entry(joints, index); }
const CLinerProperties* CPropertyTables::GetLiner(int index) const { return Entry(liners, index); }
const CBoltProperties* CPropertyTables::GetBolt(int index) const { return Entry(bolts, index); }
const CCompositeProperty* CPropertyTables::GetComposite(int index) const { return Entry(composite_properties, index); }
const CCompositeProperty* CPropertyTables::GetStructural(int index) const {
    return Entry(structural_properties, index);
}
