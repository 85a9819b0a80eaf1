#pragma once

#include <vector>

class GKT_Units;

// A gravity field stress: the model's, or a material's own. Stresses grow
// with depth below the ground surface.
struct CGravityFieldStress {
    // The defaults in the Metric MPa system.
    CGravityFieldStress();
    // Every field to its default in the unit system.
    void ApplyUnitDefaults(const GKT_Units& units);

    bool operator==(const CGravityFieldStress&) const = default;

    double ground_elevation = 0.0;  // length
    double unit_weight = 0.0;       // unit weight of the overburden
    double locked_in_in_plane = 0.0;
    double locked_in_out_of_plane = 0.0;
    // Horizontal over vertical; the in-plane one is the only ratio of an
    // axisymmetric model.
    double ratio_in_plane = 1.0;
    double ratio_out_of_plane = 1.0;
    // The ground surface comes from the model instead of the elevation.
    bool use_actual_ground_surface = false;
    // The ratios are effective, not total.
    bool effective_ratios = false;
};

// A constant field stress: the model's, or a material's own. Compression is
// positive; in an axisymmetric model sigma 1 is the horizontal and sigma 3
// the vertical stress.
struct CConstantFieldStress {
    CConstantFieldStress();
    void ApplyUnitDefaults(const GKT_Units& units);

    bool operator==(const CConstantFieldStress&) const = default;

    double sigma1 = 0.0;  // pressure
    double sigma3 = 0.0;
    double sigma_z = 0.0;
    double angle = 0.0;  // degrees counter-clockwise from the horizontal to sigma 1
};

// The model's loading: its field stress, the seismic load and the global
// load split over the stages.
class CLoadingSettings {
public:
    enum : int { kConstantFieldStress = 0, kGravityFieldStress = 1 };
    CLoadingSettings();

    bool operator==(const CLoadingSettings&) const = default;

    // Only the 1-based stage of GetSeismicStage gets the seismic load when
    // set; otherwise every stage does.
    bool IsSeismicInStage() const { return seismic_in_one_stage_; }
    void SetSeismicInStage(bool on) { seismic_in_one_stage_ = on; }
    int GetSeismicStage() const { return seismic_stage_; }
    void SetSeismicStage(int stage) { seismic_stage_ = stage; }
    void GetSeismicCoefficients(double& horizontal, double& vertical) const;
    void SetSeismicCoefficients(double horizontal, double vertical);

    // The factor of a stage index: 0 beyond the stored factors.
    double GetLoadSplitFactor(int stage) const;
    // Grows the list with zero factors up to the stage; false (nothing
    // stored) for a stage index outside 0..304.
    bool SetLoadSplitFactor(int stage, double factor);
    // The sum of the factors of stage indices 0 to stage.
    double GetCumulativeLoadSplit(int stage) const;
    const std::vector<double>& LoadSplitFactors() const { return split_factors_; }
    // Empties both lists, then gives stage index 0 the factor 1.
    void Reset();

    bool IsLoadSplit() const { return load_split_on_; }
    // Turning the load split off resets it.
    void SetLoadSplit(bool on);

    CGravityFieldStress gravity;
    CConstantFieldStress constant;
    int field_stress_type = kConstantFieldStress;

private:
    int seismic_stage_ = 1;
    bool seismic_in_one_stage_ = true;
    double seismic_horizontal_ = 0.0;
    double seismic_vertical_ = 0.0;
    std::vector<double> split_factors_{1.0};
    // Kept with the loading and emptied by Reset; nothing reads it yet.
    std::vector<double> second_split_factors_;
    bool load_split_on_ = false;
};
