#pragma once

#include <vector>

#include "exchange/strength/strength_criterion.h"

// One strength point of a table a criterion is fitted to.
struct CStrengthPoint {
    double normal_stress = 0.0;
    double shear_strength = 0.0;
};

// The generalized Hoek-Brown criterion (2002 edition): from sigci, mi, GSI
// and D it derives mb, s, a and the tensile strength, evaluates its envelope,
// and fits sigci, mi and GSI to strength points or a strength curve. Inputs
// are not validated.
class CGeneralizedHoekBrown : public CStrengthCriterion {
public:
    // sigci 30, mi 10, GSI 50, D 0, the parameters computed.
    CGeneralizedHoekBrown();
    ~CGeneralizedHoekBrown() override;

    // With both tables empty a new code also sets sigci to that unit's default.
    bool SetUnitSystem(int code) override;
    void SetIntegerOption(int value) override;
    void GetIntegerOption(int* out) const override;
    double GetSigma3Max() const override;
    double GetSigma1(double sigma3) override;
    double GetSigma3AtNormalStress(double sigman) override;
    double GetNormalStress(double sigma3) override;
    double GetShearStress(double sigma3) override;
    bool GetShearStrength(double sigman, double* tau) override;
    double GetTensileStrength() const override;
    bool IsLinear() const override;
    void GetLinearShearStrength(double sigman, double* tau) const override;
    double GetStoredValue() const override;
    double SetStoredValue(double value) override;
    double MapValue1(double value) const override;
    double MapValue2(double value) const override;
    double MapValue3(double value) const override;
    double GetZeroValue() const override;
    int GetZeroCount() const override;
    double GetLinearSigma1(double sigma3) const override;
    double GetAuxValue() const override;
    void SetAuxValue(double value) override;

    void SetInputs(double sigci, double mi, double gsi, double d);
    // sigci itself first, then the derived parameters.
    void GetParameters(double* sigci, double* mb, double* s, double* a) const;
    void ComputeParameters();

    // sigci, mi and GSI fitted to the points with D = d, from a first vertex
    // whose sigci is the value behind sigci. Every output is written; true
    // when the simplex converged. The criterion keeps the fitted inputs.
    bool FitToPoints(double* sigci, double* mb, double* s, double* a, double* sum_of_squares, double d,
                     const std::vector<CStrengthPoint>& points);
    // The same for the curve A*(sigman + shift)^B + C + sigman*tan(phi), phi
    // in radians, over normal stresses from the curve's zero to sigman_max.
    bool FitToCurve(double* sigci, double* mb, double* s, double* a, double d, double sigman_max, double A, double B,
                    double C, double shift, double phi, double* objective);

    double GetMi() const { return mi_; }
    double GetGsi() const { return gsi_; }
    double GetD() const { return d_; }
    double GetSigci() const { return sigci_; }
    double GetMb() const { return mb_; }
    double GetS() const { return s_; }
    double GetA() const { return a_; }
    // The residual sum of squares of the last point fit; -2 before one.
    double GetPointFitResidual() const { return point_fit_residual_; }
    // The objective evaluations of the last fit, its starting vertices included.
    int GetLastFitEvaluations() const { return evaluations_; }

protected:
    // One fit's simplex over (sigci, mi, GSI).
    struct Simplex {
        double p[4][3] = {};
        double y[4] = {};
        double sum[3] = {};
        int counter = 0;
    };
    struct Curve {
        double A = 0.0, B = 0.0, C = 0.0, shift = 0.0, phi = 0.0;
        double lower = 0.0, upper = 0.0;
    };

    bool NelderMead(Simplex& simplex);
    bool NelderMeadCurve(Simplex& simplex);
    double TryVertex(Simplex& simplex, int ihi, double factor);
    double TryVertexCurve(Simplex& simplex, int ihi, double factor);
    double PointsObjective(const double* vertex);
    double CurveObjective(const double* vertex, double lower, double upper);
    double IntegrateSquaredDifference(double lower, double upper);
    double SquaredDifferenceAt(double sigman);
    bool ShearStrengthForFit(double sigman, double* tau);
    double Sigma1Extended(double sigma3) const;
    double NormalStressExtended(double sigma3) const;
    double ShearStressExtended(double sigma3) const;
    // False when the curve does not change sign near -shift.
    bool FindCurveZero(double* zero) const;
    bool BracketCurveZero(double* x1, double* x2) const;
    double BisectCurveZero(double x1, double x2) const;
    double EvaluateStrengthCurve(double sigman) const;
    static void SumVertices(Simplex& simplex);
    static void SwapDoubles(double* a, double* b);

    // What the objectives read during a fit.
    double fit_d_ = 0.0;
    std::vector<double> fit_sigman_;
    std::vector<double> fit_tau_;
    Curve curve_;
    int evaluations_ = 0;
    // tau of the last solved point, kept for a point whose solution fails.
    double fit_last_tau_ = 0.0;

private:
    template <typename Objective>
    bool RunSimplex(Simplex& simplex, Objective objective);
    template <typename Objective>
    double TryVertexWith(Simplex& simplex, int ihi, double factor, Objective objective);
    void ResetCachedValues();
    // The shear strength by a secant search for the minor stress.
    bool SecantShearStrength(double sigman, double* tau);
    double PointsResidual();

    double aux_value_ = -1.0;
    double point_fit_residual_ = -2.0;
    double mi_ = 10.0;
    double gsi_ = 50.0;
    double d_ = 0.0;
    double sigci_ = 30.0;
    double mb_ = 0.0, s_ = 0.0, a_ = 0.0;
    double sigt_ = 0.0;
    double sigma3max_ = 0.0;
    double stored_value_ = 0.0;
    double phi_ = 0.0, c_ = 0.0;
    double phi_i_ = 0.0, c_i_ = 0.0;
    double last_sigma3_ = 0.0;
    int integer_option_ = 0;
};
