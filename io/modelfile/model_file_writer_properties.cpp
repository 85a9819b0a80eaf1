/*
 * Writes the bolt, joint and liner property tables and the colours of all property tables. A
 * property is a name line followed by one row of values separated by blanks, and a value is known
 * only by its position, so the order of the chained calls is the file format. A property's number
 * is its place in its table, counted from one; bulge blocks and colour rows refer to properties by
 * that number.
 */
#include "io/modelfile/model_file_writer.h"

#include <string>
#include <vector>

#include "framework/core/formatting.h"
#include "io/modelfile/model_file_rows.h"
#include "model/objects/settings/project_settings.h"
#include "plat/text.h"

using model_file_rows::OneLineName;

namespace {

// Values joined by single blanks, each through its own format.
class RowText {
public:
    // Returns the row itself so that the calls can be chained in column order.
    RowText& G(double v) { return Item(FormatRoundTrip(v)); }
    RowText& D(int v) { return Item(std::to_string(v)); }
    RowText& Twelve(double v) { return Item(FormatRoundTrip(v, 12)); }
    const std::string& text() const { return text_; }

private:
    RowText& Item(const std::string& item) {
        // The blank goes in front of each item but the first, so a row neither starts nor ends
        // with one.
        if (!text_.empty()) text_ += ' ';
        text_ += item;
        return *this;
    }
    std::string text_;
};

// A tieback shares the swellex columns of the bolt row, but not the swellex residual capacity:
// ResidualCapacity gives it the end-anchored one.
bool UsesSwellexFields(int type) { return type == kBoltSwellex || type == kBoltTieback; }

// The residual capacity the row carries for the bolt's type.
double ResidualCapacity(const CBoltProperties& b) {
    switch (b.bolt_type) {
    case kBoltEndAnchored:
    case kBoltTieback: return b.residual_end_anchored;
    case kBoltSwellex: return b.residual_swellex;
    default: return b.residual_fully_bonded;
    }
}

// Both the count and the blocks of the bulge section use this test, which keeps num_bolts equal to
// the number of blocks that follow.
bool HasBulges(const CBoltProperties& b) {
    return b.bolt_type == kBoltPlainStrandCable && b.bulges_on != 0 && !b.GetBulges().empty();
}

std::string ColourRow(int number, plat::Colour colour) {
    // The lowest byte is written first: number 3 with colour 0x00FF80 gives 03, then 128 255 000.
    return plat::format_c("   %02d   %03u %03u %03u", number, colour & 0xFFu, (colour >> 8) & 0xFFu,
                          (colour >> 16) & 0xFFu);
}

}  // namespace

// Writes one fixed-width set of columns for every bolt type. Several columns carry a different
// field for swellex and tieback bolts, so the type in the first column decides how the rest is to
// be read.
bool CModelFileWriter::WriteBoltProperties() {
    const std::vector<CBoltProperties>& bolts = settings_.model_data().bolts;
    Out("\nbolt properties:\n");
    for (const CBoltProperties& b : bolts) {
        OutLine(OneLineName(b.GetName()));
        const int type = b.bolt_type;
        const bool swellex = UsesSwellexFields(type);
        // Relies on the numeric order of the bolt types: those from kBoltPlainStrandCable upwards
        // keep their pull force and bilinear values, lower ones get zeros. A new type must be
        // numbered with this in mind.
        const bool pulled = type >= kBoltPlainStrandCable;
        // One column with three uses: shear stiffness for a plain strand cable, pretension for
        // swellex and tieback bolts, zero for the others.
        double shear_or_pretension = 0.0;
        if (type == kBoltPlainStrandCable) shear_or_pretension = b.cable_shear_stiffness;
        if (swellex) shear_or_pretension = b.swellex_pretension;
        RowText row;
        row.D(type)
            .G(b.diameter)
            .G(b.modulus)
            .G(b.tensile_capacity)
            .G(ResidualCapacity(b))
            .G(b.pretension)
            .G(b.spacing)
            .G(swellex ? b.swellex_bond_strength : b.borehole_diameter)
            .G(swellex ? b.shear_stiffness : b.cable_diameter)
            .G(b.cable_modulus)
            .G(swellex ? b.swellex_capacity : b.cable_peak)
            .G(swellex ? b.tributary_area : b.water_cement_ratio)
            .G(b.cable_spacing)
            .D(b.face_plates)
            .D(pulled ? b.pull_force_on : 0)
            .G(pulled ? b.pull_force : 0.0)
            .D(b.cable_shear_stiffness_on)
            .G(shear_or_pretension)
            .D(pulled ? b.swellex_bilinear_off : 0)
            .D(b.constant_install)
            .G(b.tieback_bond_strength)
            .D(b.bond_length_by_percentage)
            .D(b.bond_length_percentage)
            .G(b.bond_length);
        OutLine(row.text());
    }
    // The count stands ahead of the blocks, so the bolts are gone through twice. Without a bulge
    // the whole section is left out.
    int with_bulges = 0;
    for (const CBoltProperties& b : bolts) with_bulges += HasBulges(b) ? 1 : 0;
    if (with_bulges == 0) return true;
    Out("\nbolt bulges:\n");
    Out(plat::format_c(" num_bolts: %d\n", with_bulges));
    for (int i = 0; i < int(bolts.size()); ++i) {
        const CBoltProperties& b = bolts[std::size_t(i)];
        if (!HasBulges(b)) continue;
        // The property number counts bolts without bulges too: if only the first and third bolts
        // have them, num_bolts is 2 and the blocks name properties 1 and 3.
        Out(plat::format_c("  num_bulges: %d bolt_property: %d bulge_type: %d\n", int(b.GetBulges().size()), i + 1,
                           b.bulge_kind));
        for (const double at : b.GetBulges()) OutLine("  bulge: " + FormatRoundTrip(at, 12));
    }
    return true;
}

bool CModelFileWriter::WriteJointProperties() {
    Out("\njoint properties:\n");
    for (const CJointProperties& j : settings_.model_data().joints) {
        OutLine(OneLineName(j.GetName()));
        RowText row;
        // The values of every slip criterion are written whichever one the joint uses, which keeps
        // the columns fixed. The third column is the constant 0.1 and comes from no property
        // field.
        row.G(j.normal_stiffness)
            .G(j.shear_stiffness)
            .G(0.1)
            .D(j.slip_criterion)
            .G(j.tensile_strength)
            .G(j.cohesion)
            .G(j.friction)
            .G(j.jcs)
            .G(j.jrc)
            .G(j.residual_friction)
            .D(j.initial_deformation)
            .G(j.geo_peak_adhesion)
            .G(j.geo_peak_friction)
            .G(j.geo_tensile_strength)
            .G(j.geo_residual_adhesion)
            .G(j.geo_residual_friction)
            .G(j.duncan_cohesion)
            .G(j.duncan_friction)
            .G(j.duncan_tensile_strength)
            .G(j.duncan_failure_ratio)
            .G(j.duncan_exponent)
            .G(j.duncan_atmospheric_pressure)
            .G(j.additional_pressure)
            .D(j.additional_pressure_on)
            .D(j.groundwater_pressure)
            .D(j.strength_reduction)
            .D(j.liner_side_only);
        OutLine(row.text());
    }
    return true;
}

bool CModelFileWriter::WriteLinerProperties() {
    Out("\nliner properties:\n");
    for (const CLinerProperties& l : settings_.model_data().liners) {
        OutLine(OneLineName(l.GetName()));
        // A geotextile is a Timoshenko element without unit weight or sliding gap.
        const bool geotextile = l.liner_type == CLinerProperties::kGeosynthetic;
        RowText row;
        // Beam and geosynthetic values both go out for each liner, with liner_type near the end
        // telling them apart. The unit weight has its own number format.
        row.G(l.thickness)
            .G(l.youngs_modulus)
            .G(l.poisson)
            .D(l.material_type)
            .G(l.peak_compressive)
            .G(l.residual_compressive)
            .G(l.peak_tensile)
            .G(l.residual_tensile)
            .D(geotextile ? CLinerProperties::kTimoshenko : l.formulation)
            .D(geotextile ? 0 : l.include_unit_weight)
            .Twelve(l.unit_weight)
            .D(l.by_thickness)
            .G(l.area)
            .G(l.moment_of_inertia)
            .D(geotextile ? 0 : l.sliding_gap)
            .D(l.sliding_gap_strain)
            .D(l.liner_type)
            .G(l.geo_modulus)
            .G(l.geo_peak_tensile)
            .G(l.geo_residual_tensile);
        OutLine(row.text());
    }
    return true;
}

void CModelFileWriter::WriteColors() {
    const CModelData& data = settings_.model_data();
    Out("\ncolors:\n");
    // Works for any table whose records have a colour. Numbering restarts at 1 for each table, and
    // an empty table still gets its heading.
    const auto rows = [&](const char* heading, const auto& table) {
        OutLine(heading);
        int number = 0;
        for (const auto& record : table) OutLine(ColourRow(++number, record.colour));
    };
    rows("  materials", data.materials);
    rows("  joints", data.joints);
    rows("  bolts", data.bolts);
    rows("  structurals", data.structural_properties);
    rows("  liners", data.liners);
    rows("  composites", data.composite_properties);
}
