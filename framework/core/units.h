#pragma once

#include <string>

namespace plat {
class Dialog;
}  // namespace plat

// Label forms of every unit-word and label operation.
enum GKT_UnitForm : int {
    kUnitSymbol = 100,    // like the word, but the force of systems 1 and 3 is "t"
    kUnitWord = 101,      // the ordinary label
    kUnitComposed = 102,  // pressure as force/length/length; system 3 force spelled out
    kUnitQuantity = 103,  // the quantity's name instead of a unit
};

// Unit system codes. A document stores and shows every value in one of them.
enum GKT_UnitSystem : int {
    kUnitsMetricTonnes = 1,
    kUnitsMetricMPa = 2,
    kUnitsImperialTons = 3,
    kUnitsImperialKsf = 4,
    kUnitsImperialKsi = 5,
    kUnitsImperialPsf = 6,
    kUnitsImperialPsi = 7,
    kUnitsMetricKPa = 8,
};

// The systems offered to the user, in the order lists and reports show them.
inline constexpr int kOfferedUnitSystems[] = {2, 8, 1, 3, 4, 6};
inline constexpr int kOfferedUnitSystemCount = 6;

// The unit system of a document: unit labels of every quantity, and the
// conversion of default values (written in system 2) into the system.
// Any code may be set; a code outside 1..8 gives empty words and, from the
// conversions, the largest double.
class GKT_Units {
public:
    explicit GKT_Units(int system);
    virtual ~GKT_Units();

    int get_system() const { return system_; }
    void set_system(int system) { system_ = system; }

    bool is_metric() const;
    bool has_large_stress_unit() const;

    // to_text set: text becomes the current system's name. Clear: a system
    // whose name equals text exactly is selected; no match changes nothing.
    void exchange_system_name(bool to_text, std::string& text);

    const std::string& get_prefix() const { return prefix_; }
    const std::string& get_suffix() const { return suffix_; }
    void set_decoration(const std::string& prefix, const std::string& suffix);
    std::string decorate(const std::string& word) const;

    // Unit words, undecorated.
    std::string very_small_length_unit(int form) const;
    std::string small_length_unit(int form) const;
    std::string length_unit(int form) const;
    std::string one_over_length_unit(int form) const;
    std::string very_small_area_unit(int form) const;
    std::string area_unit(int form) const;
    std::string volume_unit(int form) const;
    std::string moment_of_inertia_unit(int form) const;
    std::string force_unit(int form) const;
    std::string weight_unit(int form) const;
    std::string pressure_unit(int form) const;
    std::string shear_strength_unit(int form) const;
    std::string unit_weight_unit(int form) const;
    std::string joint_stiffness_unit(int form) const;
    std::string stiffness_unit(int form) const;
    std::string bond_strength_unit(int form) const;
    std::string moment_unit(int form) const;
    std::string hoop_moment_unit(int form) const;
    std::string time_unit(int form) const;
    std::string flux_unit(int form) const;
    std::string flow_rate_unit(int form) const;

    // Labels: the unit word of the same quantity, decorated.
    std::string very_small_length_label(int form) const { return decorate(very_small_length_unit(form)); }
    std::string small_length_label(int form) const { return decorate(small_length_unit(form)); }
    std::string length_label(int form) const { return decorate(length_unit(form)); }
    std::string one_over_length_label(int form) const { return decorate(one_over_length_unit(form)); }
    std::string very_small_area_label(int form) const { return decorate(very_small_area_unit(form)); }
    std::string area_label(int form) const { return decorate(area_unit(form)); }
    std::string volume_label(int form) const { return decorate(volume_unit(form)); }
    std::string moment_of_inertia_label(int form) const { return decorate(moment_of_inertia_unit(form)); }
    std::string force_label(int form) const { return decorate(force_unit(form)); }
    std::string weight_label(int form) const { return decorate(weight_unit(form)); }
    std::string pressure_label(int form) const { return decorate(pressure_unit(form)); }
    std::string shear_strength_label(int form) const { return decorate(shear_strength_unit(form)); }
    std::string unit_weight_label(int form) const { return decorate(unit_weight_unit(form)); }
    std::string joint_stiffness_label(int form) const { return decorate(joint_stiffness_unit(form)); }
    std::string stiffness_label(int form) const { return decorate(stiffness_unit(form)); }
    std::string bond_strength_label(int form) const { return decorate(bond_strength_unit(form)); }
    std::string moment_label(int form) const { return decorate(moment_unit(form)); }
    std::string hoop_moment_label(int form) const { return decorate(hoop_moment_unit(form)); }
    std::string time_label(int form) const { return decorate(time_unit(form)); }
    std::string flux_label(int form) const { return decorate(flux_unit(form)); }
    std::string flow_rate_label(int form) const { return decorate(flow_rate_unit(form)); }

    // One "Caption: label" line per quantity (moment of inertia left out).
    std::string units_list_text() const;

    // From the Metric MPa system into this system. decimals < 0: no rounding.
    // Metric systems keep lengths, areas and volumes as they are, unrounded.
    double from_metric_very_small_length(double value, int decimals) const;  // mm
    double from_metric_small_length(double value, int decimals) const;       // cm
    double from_metric_length(double value, int decimals) const;             // m
    double from_metric_flux(double value, int decimals) const;               // m/s
    double from_metric_one_over_length(double value, int decimals) const;    // 1/m
    double from_metric_very_small_area(double value, int decimals) const;    // mm2
    double from_metric_area(double value, int decimals) const;               // m2
    double from_metric_volume(double value, int decimals) const;             // m3
    double from_metric_moment_of_inertia(double value, int decimals) const;  // m4
    double from_metric_force(double value, int decimals) const;              // MN
    double from_metric_weight(double value, int decimals) const;             // MN
    double from_metric_pressure(double value, int decimals) const;           // MPa
    double from_metric_shear_strength(double value, int decimals) const;     // MPa
    double from_metric_unit_weight(double value, int decimals) const;        // MN/m3
    double from_metric_joint_stiffness(double value, int decimals) const;    // MPa/m
    double from_metric_bond_strength(double value, int decimals) const;      // MN/m
    double from_metric_stiffness(double value, int decimals) const;          // MN/m

    // Systems 1, 2, 8 keep the value unrounded; 3 to 7 scale and round.
    double scale_if_imperial(double value, int decimals, double factor) const;
    // System 2 keeps the value unrounded; the others scale by their factor and round.
    double scale_by_system(double value, int decimals, double f8, double f1, double f3, double f4,
                           double f5, double f6, double f7) const;

    // Into the system's standard units, for the solver: mm2 -> m2, in2 -> ft2;
    // mm -> m, in -> ft; ksi -> ksf, psi -> psf.
    double to_standard_very_small_area(double value) const;
    double to_standard_very_small_length(double value) const;
    double to_standard_pressure(double value) const;
    double to_standard_joint_stiffness(double value) const;

    // kind 0 rock, 1 water; in this system's unit-weight unit.
    double default_unit_weight(int kind) const;

private:
    bool is_valid() const { return system_ >= 1 && system_ <= 8; }

    int system_;
    std::string prefix_;
    std::string suffix_;
};

// Sets a decoration for its lifetime and restores the one before.
class GKT_UnitDecorationScope {
public:
    GKT_UnitDecorationScope(GKT_Units* units, const std::string& prefix, const std::string& suffix);
    ~GKT_UnitDecorationScope();
    GKT_UnitDecorationScope(const GKT_UnitDecorationScope&) = delete;
    GKT_UnitDecorationScope& operator=(const GKT_UnitDecorationScope&) = delete;

private:
    GKT_Units* units_;
    std::string saved_prefix_;
    std::string saved_suffix_;
};

// Empty for codes outside 1..8.
std::string UnitSystemName(int system);
std::string UnitSystemDescription(int system);

// "length, force, stiffness, pressure, unit weight" labels of a system.
std::string UnitSystemSummaryText(int system);

// Replaces the first "%u" in text by label.
void ReplaceUnitPlaceholder(std::string& text, const std::string& label);

// The control's own text with its first "%u" replaced by label; nothing when
// the dialog has no control of that id.
void SetDlgItemUnit(plat::Dialog& dialog, int control_id, const std::string& label);
// The control's text becomes text_template with its first "%u" replaced by
// label; nothing when the control is missing.
void SetDlgItemTextWithUnit(plat::Dialog& dialog, int control_id, const std::string& label,
                            const std::string& text_template);
