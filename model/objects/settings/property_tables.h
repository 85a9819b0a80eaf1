#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plat/types.h"

class GKT_Units;

// A table colour as stored: red in the low byte; a high byte of 2 marks a
// palette-relative colour. Drawing uses the plain RGB part.
inline plat::Colour PlainColour(plat::Colour stored) { return stored & 0xFFFFFFu; }

// What the model objects read of a material: its name, whether it has a field
// stress of its own, and that field stress's ground surface elevation.
class CMaterialProperties {
public:
    std::string name;
    plat::Colour colour = 0;
    int elastic_type = 0;
    int material_type = 0;

    bool HasCustomFieldStress() const { return own_field_stress_ != 0; }
    void SetCustomFieldStress(bool on) { own_field_stress_ = on ? 1 : 0; }
    // The ground surface of the material's own gravity field stress.
    double GetCustomGroundElevation() const { return own_ground_elevation_; }
    void SetCustomGroundElevation(double elevation) { own_ground_elevation_ = elevation; }

private:
    std::uint8_t own_field_stress_ = 0;
    double own_ground_elevation_ = 0.0;
};

class CJointProperties {
public:
    std::string GetName() const { return name; }

    plat::Colour colour = 0;
    std::string name;
};

class CLinerProperties {
public:
    plat::Colour colour = 0;
    std::string name;
};

// Bolt types, stored in files.
enum : int {
    kBoltEndAnchored = 0,
    kBoltFullyBonded = 1,
    kBoltPlainStrandCable = 2,
    kBoltSwellex = 3,
    kBoltTieback = 4,
};
// Bulge kinds of a plain strand cable.
enum : int { kBulgeGarfordBulb = 1, kBulgeNutCase = 2 };

// A bolt property. Values are in the document's unit system; the constructor
// gives the Metric MPa defaults.
class CBoltProperties {
public:
    CBoltProperties();

    std::string GetName() const { return name; }
    // The defaults converted into the unit system.
    void ApplyUnitDefaults(const GKT_Units& units);
    // An empty list leaves the bulges as they are.
    void SetBulges(const std::vector<double>& locations);
    const std::vector<double>& GetBulges() const { return bulges_; }

    plat::Colour colour = 0;
    std::string name;
    int bolt_type = kBoltEndAnchored;
    double diameter = 0.0;                   // very small length
    double modulus = 0.0;                    // pressure
    double tensile_capacity = 0.0;           // force
    double pretension = 0.0;                 // force
    double residual_fully_bonded = 0.0;      // force
    double residual_end_anchored = 0.0;      // force, also tiebacks
    double residual_swellex = 0.0;           // force
    double spacing = 0.0;                    // length, out of plane
    double borehole_diameter = 0.0;          // very small length
    double cable_diameter = 0.0;             // very small length
    double cable_modulus = 0.0;              // pressure, also Swellex
    double cable_peak = 0.0;                 // force
    double water_cement_ratio = 0.35;
    double cable_spacing = 0.0;              // length, also Swellex
    std::uint8_t face_plates = 1;
    double swellex_bond_strength = 0.0;      // bond strength
    double shear_stiffness = 0.0;            // bond strength unit in the tips
    double tributary_area = 0.0;             // very small area
    double swellex_capacity = 0.0;           // force
    double tieback_bond_strength = 0.0;      // bond strength
    std::uint8_t bond_length_by_percentage = 1;
    int bond_length_percentage = 20;
    double bond_length = 0.0;                // length
    std::uint8_t bulges_on = 0;
    int bulge_kind = kBulgeGarfordBulb;

private:
    std::vector<double> bulges_{25.0};
};

// A composite-liner or structural-interface property: liner layers with a
// joint on either side.
class CCompositeProperty {
public:
    std::string GetName() const { return name; }
    // i: 0 the negative side, 1 the positive side; -1 outside.
    int GetJointPropertyIndex(int i) const { return i >= 0 && i < 2 ? joints[i] : -1; }
    // i: 0 to 3; -1 outside.
    int GetLinerPropertyIndex(int i) const { return i >= 0 && i < 4 ? liners[i] : -1; }
    // i: 0 to 3; 0 outside.
    int GetLinerStageDelay(int i) const { return i >= 0 && i < 4 ? stage_delays[i] : 0; }
    // The liner layers and slip joints of the composite type (types 0 to 9;
    // none for any other).
    int GetLinerCount() const {
        static constexpr int kLayers[10] = {2, 3, 4, 1, 2, 3, 4, 1, 1, 2};
        return composite_type >= 0 && composite_type < 10 ? kLayers[composite_type] : 0;
    }
    int GetJointCount() const {
        static constexpr int kJoints[10] = {0, 0, 0, 1, 1, 1, 1, 0, 2, 1};
        return composite_type >= 0 && composite_type < 10 ? kJoints[composite_type] : 0;
    }

    std::string name;
    int joints[2] = {0, 0};
    int liners[4] = {0, 0, 0, 0};
    int stage_delays[4] = {0, 0, 0, 0};
    int composite_type = 0;
    plat::Colour colour = 0;
};

// The six property tables of a model and their colour lists. Objects refer to
// an entry by index; every model has all the entries.
class CPropertyTables {
public:
    enum : int { kMaterialCount = 40, kTableCount = 20 };

    CPropertyTables();

    void ResetColourLists();
    // Each sizes its table to the count (existing entries keep their values)
    // and gives every entry its default name and colour.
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
