#include "model/objects/settings/loading_settings.h"

#include "framework/core/units.h"
#include "model/objects/settings/stage_slots.h"

CGravityFieldStress::CGravityFieldStress() { ApplyUnitDefaults(GKT_Units(kUnitsMetricMPa)); }

void CGravityFieldStress::ApplyUnitDefaults(const GKT_Units& units) {
    ground_elevation = units.from_metric_length(0.0, 0);
    unit_weight = units.from_metric_unit_weight(0.027, 4);
    locked_in_in_plane = 0.0;
    locked_in_out_of_plane = 0.0;
    ratio_in_plane = 1.0;
    ratio_out_of_plane = 1.0;
    use_actual_ground_surface = false;
    effective_ratios = false;
}

CConstantFieldStress::CConstantFieldStress() { ApplyUnitDefaults(GKT_Units(kUnitsMetricMPa)); }

void CConstantFieldStress::ApplyUnitDefaults(const GKT_Units& units) {
    const double sigma = units.from_metric_pressure(units.has_large_stress_unit() ? 10.0 : 0.01, 1);
    sigma1 = sigma;
    sigma3 = sigma;
    sigma_z = sigma;
    angle = 0.0;
}

CLoadingSettings::CLoadingSettings() = default;

void CLoadingSettings::GetSeismicCoefficients(double& horizontal, double& vertical) const {
    horizontal = seismic_horizontal_;
    vertical = seismic_vertical_;
}

void CLoadingSettings::SetSeismicCoefficients(double horizontal, double vertical) {
    seismic_horizontal_ = horizontal;
    seismic_vertical_ = vertical;
}

double CLoadingSettings::GetLoadSplitFactor(int stage) const {
    if (stage < 0 || std::size_t(stage) >= split_factors_.size()) return 0.0;
    return split_factors_[std::size_t(stage)];
}

bool CLoadingSettings::SetLoadSplitFactor(int stage, double factor) {
    if (stage < 0 || stage >= kStageSlotCount) return false;
    if (std::size_t(stage) >= split_factors_.size()) split_factors_.resize(std::size_t(stage) + 1, 0.0);
    split_factors_[std::size_t(stage)] = factor;
    return true;
}

double CLoadingSettings::GetCumulativeLoadSplit(int stage) const {
    double sum = 0.0;
    for (int i = 0; i <= stage && std::size_t(i) < split_factors_.size(); ++i) sum += split_factors_[std::size_t(i)];
    return sum;
}

void CLoadingSettings::Reset() {
    split_factors_.clear();
    second_split_factors_.clear();
    SetLoadSplitFactor(0, 1.0);
}

void CLoadingSettings::SetLoadSplit(bool on) {
    load_split_on_ = on;
    if (!on) Reset();
}
