// The bolt section's description of one bolt record.
#include "framework/core/formatting.h"
#include "framework/core/units.h"
#include "model/objects/settings/bolt_properties.h"
#include "report/quarvel_info_report.h"

void CQuarvelInfoReport::WriteBoltRecord(const CBoltProperties* bolt) {
    if (!bolt) return;
    using Kind = GKT_InfoLineKind;
    const CBoltProperties& b = *bolt;
    const GKT_Units& u = units();
    const std::string small = u.very_small_length_label(kUnitWord);
    const std::string pressure = u.pressure_label(kUnitWord);
    const std::string force = u.force_label(kUnitWord);
    const std::string length = u.length_label(kUnitWord);
    const std::string bond = u.bond_strength_label(kUnitWord);
    const auto line = [this](const std::string& text) { WriteLine(text, Kind::text); };
    const auto value = [&line](const char* caption, double v, const std::string& label) {
        line(FormatString("%s: %g %s", caption, v, label.c_str()));
    };
    const auto face_plates = [&] {
        AddLine(b.face_plates ? "Face plates: attached" : "Face plates: not attached", Kind::text);
    };
    const auto constant_pretension = [&] {
        if (b.constant_install) line("Pre-tensioning force constant in install stage");
    };

    AddLine(std::string(), Kind::text);
    WriteLine(FormatString("Bolt name: %s", b.name.c_str()), Kind::sub_heading);
    switch (b.bolt_type) {
    case kBoltEndAnchored:
    case kBoltFullyBonded: {
        const bool bonded = b.bolt_type == kBoltFullyBonded;
        AddLine(bonded ? "Fully bonded bolt" : "End anchored bolt", Kind::text);
        value("diameter", b.diameter, small);
        value("Young's modulus", b.modulus, pressure);
        value("Tensile capacity", b.tensile_capacity, force);
        value("Residual Tensile capacity", bonded ? b.residual_fully_bonded : b.residual_end_anchored, force);
        value("Pre-tensioning", b.pretension, force);
        constant_pretension();
        value("Out-of-plane spacing", b.spacing, length);
        break;
    }
    case kBoltPlainStrandCable:
        AddLine("Plain Strand Cable", Kind::text);
        value("Borehole diameter", b.borehole_diameter, small);
        value("Cable diameter", b.cable_diameter, small);
        value("Young's modulus of cable", b.cable_modulus, pressure);
        value("Cable peak", b.cable_peak, force);
        line(FormatString("Water:cement ratio: %g", b.water_cement_ratio));
        value("Out-of-plane spacing", b.cable_spacing, length);
        face_plates();
        if (b.bulges_on) {
            const char* kind = b.bulge_kind == kBulgeGarfordBulb ? "25 mm Garford Bulb"
                               : b.bulge_kind == kBulgeNutCase   ? "21 mm Nut Case"
                                                                 : "";
            line(std::string("Bulges: ") + kind);
            line("Bulge Locations: ");
            const std::vector<double>& bulges = b.GetBulges();
            for (std::size_t i = 0; i < bulges.size(); ++i)
                line(FormatString("   Bulge %d: %g%%", int(i + 1), bulges[i]));
        }
        break;
    case kBoltSwellex:
        AddLine("Swellex / Split-Set bolt", Kind::text);
        value("Tensile Capacity", b.swellex_capacity, force);
        value("Residual tensile capacity", b.residual_swellex, force);
        value("Tributary area", b.tributary_area, u.very_small_area_label(kUnitWord));
        value("Young's modulus of bolt", b.cable_modulus, pressure);
        value("Bond Strength", b.swellex_bond_strength, bond);
        value("Shear Stiffness", b.shear_stiffness, bond);
        value("Out-of-plane spacing", b.cable_spacing, length);
        face_plates();
        value("Pre-tensioning", b.swellex_pretension, force);
        constant_pretension();
        break;
    case kBoltTieback:
        AddLine("Tieback", Kind::text);
        // Each value line begins with a line feed, which the text keeps and
        // the rich text shows as nothing.
        value("\nBolt diameter", b.diameter, small);
        value("\nBolt modulus", b.modulus, pressure);
        value("\nTensile capacity", b.tensile_capacity, force);
        value("\nResidual Tensile capacity", b.residual_end_anchored, force);
        value("\nOut-of-plane spacing", b.spacing, length);
        value("\nBond Shear Stiffness", b.shear_stiffness, bond);
        value("\nBond Strength", b.tieback_bond_strength, bond);
        value("\nPre-tensioning", b.pretension, force);
        if (b.bond_length_by_percentage)
            line(FormatString("\nBond Length: %d%% (of bolt)", b.bond_length_percentage));
        else
            value("\nBond Length", b.bond_length, length);
        break;
    default: break;
    }
}
