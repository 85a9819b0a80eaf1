#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plat/types.h"

class GKT_Units;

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

// A bolt property: one of the model's 20 bolts. Values are in the document's
// unit system; the constructor gives the Metric MPa defaults.
class CBoltProperties {
public:
    CBoltProperties();

    bool operator==(const CBoltProperties&) const = default;
    // Every field, the bulges resized to the other's count.
    void CopyFrom(const CBoltProperties& other) { *this = other; }

    std::string GetName() const { return name; }
    void SetName(const std::string& text) { name = text; }
    // Every field but the colour and the name; the bulges become [25].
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
    double swellex_bond_strength = 0.0;      // the Swellex shear capacity, bond strength
    double shear_stiffness = 0.0;            // pressure
    double tributary_area = 0.0;             // very small area
    double pull_force = 0.0;                 // force, used when pull_force_on
    std::uint8_t pull_force_on = 0;
    double cable_shear_stiffness = 0.0;      // pressure, used when cable_shear_stiffness_on
    std::uint8_t cable_shear_stiffness_on = 0;
    std::uint8_t swellex_bilinear_off = 0;
    double swellex_pretension = 0.0;         // force
    double swellex_capacity = 0.0;           // force
    double tieback_bond_strength = 0.0;      // the tieback's shear capacity, bond strength
    std::uint8_t constant_install = 1;       // the pre-tension stays constant in the install stage
    std::uint8_t bond_length_by_percentage = 1;
    int bond_length_percentage = 20;
    double bond_length = 0.0;                // length
    std::uint8_t bulges_on = 0;
    int bulge_kind = kBulgeGarfordBulb;

private:
    // Locations in percent of the cable's length.
    std::vector<double> bulges_{25.0};
};
