/*
 * Supplies the names of eight unit systems and the text of each quantity's unit in them. A
 * GKT_Units holds one system code, and its unit methods build compound units from the force,
 * length and time words, so a changed base word shows in all that use it. The form argument
 * chooses between the quantity's name and the ways of writing its unit. Free functions describe a
 * system by its code and put a label into dialog texts in place of "%u".
 */
#include "framework/core/units.h"

#include "plat/dialog.h"

namespace {

struct SystemText {
    const char* name;
    const char* description;
};

// Indexed by system code minus 1, so the order must follow the codes. The names are also what
// exchange_system_name() compares stored text with: changing one would keep older text from being
// recognised.
const SystemText kSystemTexts[8] = {
    {"Metric Tonnes", "Metric, stress as tonnes/m2"},
    {"Metric MPa", "Metric, stress as MPa"},
    {"Imperial tons", "Imperial, stress as tons/ft2"},
    {"Imperial ksf", "Imperial, stress as ksf"},
    {"Imperial ksi", "Imperial, stress as ksi"},
    {"Imperial psf", "Imperial, stress as psf"},
    {"Imperial psi", "Imperial, stress as psi"},
    {"Metric kPa", "Metric, stress as kPa"},
};

// Stored models may name any of the eight systems, not only the offered six:
// the offered ones are tried first, in their order.
const int kNameSearchOrder[8] = {2, 8, 1, 3, 4, 6, 5, 7};

// Guards the index into kSystemTexts; code 0 would otherwise read before the table.
bool valid_code(int system) { return system >= 1 && system <= 8; }

}  // namespace

// Takes any code unchecked. With an unknown one the unit methods answer empty text, except for
// quantity names, and the conversions give their invalid value.
GKT_Units::GKT_Units(int system) : system_(system) {}

GKT_Units::~GKT_Units() = default;

// Also false for an unknown code, so false alone does not mean imperial; test is_valid() first
// where that matters.
bool GKT_Units::is_metric() const {
    return system_ == kUnitsMetricTonnes || system_ == kUnitsMetricMPa || system_ == kUnitsMetricKPa;
}

// Names the small units and takes the rest as large, so an unknown code answers true.
bool GKT_Units::has_large_stress_unit() const {
    return system_ != kUnitsImperialPsf && system_ != kUnitsImperialPsi && system_ != kUnitsMetricKPa;
}

// One call for both directions: to_text writes the current system's name into text, otherwise the
// system is set from text. Writing an unknown system gives an empty text, which matches no name
// when read back.
void GKT_Units::exchange_system_name(bool to_text, std::string& text) {
    if (to_text) {
        text = UnitSystemName(system_);
        return;
    }
    // The comparison is exact, including case. Text that matches nothing leaves the system as it
    // was and gives the caller no sign of it. The names are all different, so the search order
    // affects only how soon a match is found.
    for (int code : kNameSearchOrder) {
        if (text == kSystemTexts[code - 1].name) {
            system_ = code;
            return;
        }
    }
}

void GKT_Units::set_decoration(const std::string& prefix, const std::string& suffix) {
    prefix_ = prefix;
    suffix_ = suffix;
}

// Adds prefix and suffix even to an empty word. The unit methods return plain words and build on
// each other, so a compound such as kips/ft carries no decoration in its middle.
std::string GKT_Units::decorate(const std::string& word) const { return prefix_ + word + suffix_; }

// The pattern of the unit methods: the quantity's name is answered before the system is checked,
// so it is available under any code, while a unit asked of an unknown system is empty.
std::string GKT_Units::very_small_length_unit(int form) const {
    if (form == kUnitQuantity) return "Very Small Length";
    if (!is_valid()) return "";
    return is_metric() ? "mm" : "in";
}

std::string GKT_Units::small_length_unit(int form) const {
    if (form == kUnitQuantity) return "Small Length";
    if (!is_valid()) return "";
    return is_metric() ? "cm" : "in";
}

std::string GKT_Units::length_unit(int form) const {
    if (form == kUnitQuantity) return "Length";
    if (!is_valid()) return "";
    return is_metric() ? "m" : "ft";
}

std::string GKT_Units::one_over_length_unit(int form) const {
    if (form == kUnitQuantity) return "One Over Length";
    if (!is_valid()) return "";
    return "1/" + length_unit(form);
}

// Asks for the word form whatever form was given, then adds the exponent as a plain digit: mm2 or
// in2.
std::string GKT_Units::very_small_area_unit(int form) const {
    if (form == kUnitQuantity) return "Very Small Area";
    if (!is_valid()) return "";
    return very_small_length_unit(kUnitWord) + "2";
}

std::string GKT_Units::area_unit(int form) const {
    if (form == kUnitQuantity) return "Area";
    if (!is_valid()) return "";
    return length_unit(kUnitWord) + "2";
}

std::string GKT_Units::volume_unit(int form) const {
    if (form == kUnitQuantity) return "Volume";
    if (!is_valid()) return "";
    return length_unit(kUnitWord) + "3";
}

std::string GKT_Units::moment_of_inertia_unit(int form) const {
    if (form == kUnitQuantity) return "Moment of Intertia";
    if (!is_valid()) return "";
    return length_unit(kUnitWord) + "4";
}

// Only the two ton systems look at form; the others have one spelling. The symbol "t" stands for
// both tonnes and short tons, so it does not tell them apart, while the composed form spells the
// short ton out. In these two systems a form not listed gives empty text.
std::string GKT_Units::force_unit(int form) const {
    if (form == kUnitQuantity) return "Force";
    switch (system_) {
        case kUnitsMetricTonnes:
            if (form == kUnitSymbol) return "t";
            if (form == kUnitWord || form == kUnitComposed) return "tonnes";
            return "";
        case kUnitsMetricMPa:
            return "MN";
        case kUnitsImperialTons:
            if (form == kUnitSymbol) return "t";
            if (form == kUnitWord) return "tons";
            if (form == kUnitComposed) return "short tons (2000 lbs)";
            return "";
        case kUnitsImperialKsf:
        case kUnitsImperialKsi:
            return "kips";
        case kUnitsImperialPsf:
        case kUnitsImperialPsi:
            return "lbs";
        case kUnitsMetricKPa:
            return "kN";
        default:
            return "";
    }
}

std::string GKT_Units::weight_unit(int form) const {
    if (form == kUnitQuantity) return "Weight";
    return force_unit(form);
}

std::string GKT_Units::pressure_unit(int form) const {
    if (form == kUnitQuantity) return "Pressure";
    if (!is_valid()) return "";
    if (form == kUnitComposed) {
        const std::string length = length_unit(form);
        // The force is taken as a word rather than in the composed form, so that the tons system
        // reads tons/ft/ft without the bracketed "(2000 lbs)" in the middle.
        return force_unit(kUnitWord) + "/" + length + "/" + length;
    }
    switch (system_) {
        case kUnitsMetricMPa: return "MPa";
        case kUnitsImperialKsf: return "ksf";
        case kUnitsImperialKsi: return "ksi";
        case kUnitsImperialPsf: return "psf";
        case kUnitsImperialPsi: return "psi";
        case kUnitsMetricKPa: return "kPa";
        // Unknown codes have returned above, so only the two ton systems get here. They have no
        // short stress name and are put together as tonnes/m2 or tons/ft2, or t/m2 and t/ft2 as
        // symbols.
        default: return force_unit(form) + "/" + area_unit(kUnitWord);
    }
}

std::string GKT_Units::shear_strength_unit(int form) const {
    if (form == kUnitQuantity) return "Shear Strength";
    return pressure_unit(form);
}

std::string GKT_Units::unit_weight_unit(int form) const {
    if (form == kUnitQuantity) return "Unit Weight";
    if (!is_valid()) return "";
    return force_unit(form) + "/" + volume_unit(kUnitWord);
}

// Stress over length, with the length in ft also for ksi and psi: ksi/ft, or tons/ft2/ft in the
// tons system. from_metric_joint_stiffness() scales to these same units.
std::string GKT_Units::joint_stiffness_unit(int form) const {
    if (form == kUnitQuantity) return "Joint Stiffness";
    if (!is_valid()) return "";
    return pressure_unit(form) + "/" + length_unit(form);
}

// The same unit as bond strength, whose conversion from_metric_stiffness() reuses; a change to one
// has to reach the other.
std::string GKT_Units::stiffness_unit(int form) const {
    if (form == kUnitQuantity) return "Stiffness";
    if (!is_valid()) return "";
    return force_unit(form) + "/" + length_unit(form);
}

std::string GKT_Units::bond_strength_unit(int form) const {
    if (form == kUnitQuantity) return "Bond Strength";
    if (!is_valid()) return "";
    return force_unit(form) + "/" + length_unit(form);
}

std::string GKT_Units::moment_unit(int form) const {
    if (form == kUnitQuantity) return "Moment";
    if (!is_valid()) return "";
    return force_unit(form) + "*" + length_unit(form);
}

// A moment per length of the ring; the lengths are left uncancelled, as in MN*m/m, which keeps it
// distinct from a plain force.
std::string GKT_Units::hoop_moment_unit(int form) const {
    if (form == kUnitQuantity) return "Hoop Moment";
    if (!is_valid()) return "";
    const std::string length = length_unit(form);
    return force_unit(form) + "*" + length + "/" + length;
}

std::string GKT_Units::time_unit(int form) const {
    if (form == kUnitQuantity) return "Time";
    if (!is_valid()) return "";
    return "s";
}

std::string GKT_Units::flux_unit(int form) const {
    if (form == kUnitQuantity) return "Flux";
    if (!is_valid()) return "";
    return length_unit(form) + "/" + time_unit(form);
}

std::string GKT_Units::flow_rate_unit(int form) const {
    if (form == kUnitQuantity) return "Flow Rate";
    if (!is_valid()) return "";
    return volume_unit(form) + "/" + time_unit(form);
}

// One quantity per line. Each line break leads its entry, so the text has none at the end. The
// quantity names are written out here and not taken from the unit methods, so a renamed quantity
// must be changed in both places.
std::string GKT_Units::units_list_text() const {
    const int f = kUnitWord;
    std::string text;
    text += "Very Small Area: " + very_small_area_label(f);
    text += "\nVery Small Length: " + very_small_length_label(f);
    text += "\nSmall Length: " + small_length_label(f);
    text += "\nLength: " + length_label(f);
    text += "\nOne Over Length: " + one_over_length_label(f);
    text += "\nVolume: " + volume_label(f);
    text += "\nArea: " + area_label(f);
    text += "\nForce: " + force_label(f);
    text += "\nWeight: " + weight_label(f);
    text += "\nPressure: " + pressure_label(f);
    text += "\nShear Strength: " + shear_strength_label(f);
    text += "\nBond Strength: " + bond_strength_label(f);
    text += "\nJoint Stiffness: " + joint_stiffness_label(f);
    text += "\nUnit Weight: " + unit_weight_label(f);
    text += "\nFlux: " + flux_label(f);
    text += "\nFlow Rate: " + flow_rate_label(f);
    text += "\nMoment: " + moment_label(f);
    text += "\nHoop Moment: " + hoop_moment_label(f);
    text += "\nTime: " + time_label(f);
    text += "\nStiffness: " + stiffness_label(f);
    return text;
}

// A null pointer is allowed and makes the scope do nothing. Otherwise the old decoration is saved
// before the new one is set. Only the pointer is kept, so the units object must outlive the scope.
GKT_UnitDecorationScope::GKT_UnitDecorationScope(GKT_Units* units, const std::string& prefix,
                                                 const std::string& suffix)
    : units_(units) {
    if (!units_) return;
    saved_prefix_ = units_->get_prefix();
    saved_suffix_ = units_->get_suffix();
    units_->set_decoration(prefix, suffix);
}

// Puts back what the constructor found, so nested scopes on one object unwind correctly when they
// end in reverse order.
GKT_UnitDecorationScope::~GKT_UnitDecorationScope() {
    if (units_) units_->set_decoration(saved_prefix_, saved_suffix_);
}

std::string UnitSystemName(int system) {
    return valid_code(system) ? kSystemTexts[system - 1].name : "";
}

std::string UnitSystemDescription(int system) {
    return valid_code(system) ? kSystemTexts[system - 1].description : "";
}

// Force is shown in its composed form, the rest as words. For the tons system the units are ft,
// short tons (2000 lbs), tons/ft, tons/ft2 and tons/ft3.
std::string UnitSystemSummaryText(int system) {
    const GKT_Units units(system);
    return units.length_label(kUnitWord) + ", " + units.force_label(kUnitComposed) + ", " +
           units.stiffness_label(kUnitWord) + ", " + units.pressure_label(kUnitWord) + ", " +
           units.unit_weight_label(kUnitWord);
}

// Replaces the first "%u" only, and leaves text without one unchanged: "Length (%u)" with the
// label ft becomes "Length (ft)".
void ReplaceUnitPlaceholder(std::string& text, const std::string& label) {
    const std::string::size_type at = text.find("%u");
    if (at != std::string::npos) text.replace(at, 2, label);
}

// Uses the control's present text as the template, which consumes the placeholder. A second call
// finds no "%u" and cannot change the unit; for a unit that may change later use
// SetDlgItemTextWithUnit().
void SetDlgItemUnit(plat::Dialog& dialog, int control_id, const std::string& label) {
    if (!dialog.GetDlgItem(control_id)) return;
    std::string text = dialog.GetDlgItemText(control_id);
    ReplaceUnitPlaceholder(text, label);
    dialog.SetDlgItemText(control_id, text);
}

// Starts from the caller's template each time and not from the text on show, so it can be repeated
// whenever the unit system changes. As above, a control the dialog does not have is skipped.
void SetDlgItemTextWithUnit(plat::Dialog& dialog, int control_id, const std::string& label,
                            const std::string& text_template) {
    if (!dialog.GetDlgItem(control_id)) return;
    std::string text = text_template;
    ReplaceUnitPlaceholder(text, label);
    dialog.SetDlgItemText(control_id, text);
}
