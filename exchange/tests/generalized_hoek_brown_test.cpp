#include "exchange/strength/generalized_hoek_brown.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// The digits given, to the last one.
void ExpectDigits(double value, double expected) {
    EXPECT_NEAR(value, expected, std::fabs(expected) * 2e-15) << value;
}

TEST(GeneralizedHoekBrown, ParametersFromTheInputs) {
    CGeneralizedHoekBrown hb;
    EXPECT_EQ(hb.GetSigci(), 30.0);
    EXPECT_EQ(hb.GetMi(), 10.0);
    EXPECT_EQ(hb.GetGsi(), 50.0);
    EXPECT_EQ(hb.GetD(), 0.0);
    ExpectDigits(hb.GetMb(), 1.67677248751797);
    ExpectDigits(hb.GetS(), 0.00386592013947281);
    ExpectDigits(hb.GetA(), 0.505733559924319);
    ExpectDigits(hb.GetTensileStrength(), -0.0691671679059210);
    EXPECT_EQ(hb.GetSigma3Max(), 7.5);
    EXPECT_EQ(hb.GetUnitSystem(), 0);
    EXPECT_EQ(hb.GetPointCount(), 0);
    EXPECT_EQ(hb.GetPoint2Count(), 0);
    EXPECT_EQ(hb.GetAuxValue(), -1.0);
    EXPECT_EQ(hb.GetPointFitResidual(), -2.0);
    EXPECT_EQ(hb.GetFlag(), 1);

    hb.SetInputs(100, 25, 75, 0.5);
    ExpectDigits(hb.GetMb(), 7.60191078212083);
    ExpectDigits(hb.GetS(), 0.0356739933472524);
    ExpectDigits(hb.GetA(), 0.500910885532958);
    double sigci = 0, mb = 0, s = 0, a = 0;
    hb.GetParameters(&sigci, &mb, &s, &a);
    EXPECT_EQ(sigci, 100.0);  // sigci itself, not mi
    EXPECT_EQ(mb, hb.GetMb());
    EXPECT_EQ(s, hb.GetS());
    EXPECT_EQ(a, hb.GetA());

    // The exponentials cancel at GSI 100.
    hb.SetInputs(30, 10, 100, 0);
    EXPECT_EQ(hb.GetMb(), 10.0);
    EXPECT_EQ(hb.GetS(), 1.0);
    EXPECT_EQ(hb.GetA(), 0.5);
    EXPECT_EQ(hb.GetTensileStrength(), -3.0);
}

TEST(GeneralizedHoekBrown, UnitChangeSetsTheUnitsDefaultOnlyWithoutPoints) {
    CGeneralizedHoekBrown hb;
    const double mb = hb.GetMb(), s = hb.GetS(), a = hb.GetA();
    EXPECT_TRUE(hb.SetUnitSystem(3));
    EXPECT_EQ(hb.GetUnitSystem(), 3);
    EXPECT_EQ(hb.GetSigci(), 4.0);
    EXPECT_EQ(hb.GetSigma3Max(), 1.0);
    EXPECT_EQ(hb.GetMb(), mb);
    EXPECT_EQ(hb.GetS(), s);
    EXPECT_EQ(hb.GetA(), a);
    EXPECT_FALSE(hb.SetUnitSystem(3));
    EXPECT_FALSE(hb.SetUnitSystem(8));
    EXPECT_FALSE(hb.SetUnitSystem(-1));
    EXPECT_EQ(hb.GetUnitSystem(), 3);
    const double defaults[] = {30, 30000, 3000, 4, 600, 4350, 600000, 300};
    for (int code = 0; code < 8; ++code) {
        CGeneralizedHoekBrown other;
        EXPECT_EQ(other.SetUnitSystem(code), code != 0);
        EXPECT_EQ(other.GetSigci(), defaults[code]) << code;
    }

    // Points in either table: only the code changes.
    const double x[] = {1.0}, y[] = {2.0};
    CGeneralizedHoekBrown first, second;
    first.SetPoints(1, x, y);
    second.SetPoints2(1, x, y);
    for (CGeneralizedHoekBrown* c : {&first, &second}) {
        EXPECT_TRUE(c->SetUnitSystem(1));
        EXPECT_EQ(c->GetUnitSystem(), 1);
        EXPECT_EQ(c->GetSigci(), 30.0);
    }
}

TEST(GeneralizedHoekBrown, PointTables) {
    CGeneralizedHoekBrown hb;
    const double x[] = {1, 2, 3}, y[] = {4, 5, 6};
    hb.SetPoints(3, x, y);
    hb.SetPointsTag(7);
    ASSERT_EQ(hb.GetPointCount(), 3);
    hb.SetPoints(2, nullptr, y);  // refused: the table stays
    EXPECT_EQ(hb.GetPointCount(), 3);
    hb.SetPointY(1, 9);
    EXPECT_EQ(hb.GetPointY(1), 9.0);
    EXPECT_EQ(hb.GetPointX(2), 3.0);

    CGeneralizedHoekBrown other;
    other.SetPoints2Tag(11);
    other.CopyPoints2FromPoints(hb);
    EXPECT_EQ(other.GetPoint2Count(), 3);
    EXPECT_EQ(other.GetPoint2Y(1), 9.0);
    EXPECT_EQ(other.GetPoints2Tag(), 0);  // the source's second-table tag
    other.CopyPointsFromPoints2(other);
    EXPECT_EQ(other.GetPointCount(), 3);
    EXPECT_EQ(other.GetPointX(0), 1.0);
    CGeneralizedHoekBrown copy;
    copy.CopyPointsFrom(hb);
    double xs[3], ys[3];
    EXPECT_EQ(copy.GetPoints(xs, ys), 3);
    EXPECT_EQ(xs[2], 3.0);
    EXPECT_EQ(ys[1], 9.0);
    EXPECT_EQ(copy.GetPointsTag(), 7);

    hb.ResizePoints(2);
    EXPECT_EQ(hb.GetPointCount(), 2);
    EXPECT_EQ(hb.GetPointX(0), 0.0);
    hb.ResizePoints(0);
    EXPECT_EQ(hb.GetPointCount(), 0);
    copy.ClearPoints();
    EXPECT_EQ(copy.GetPointCount(), 0);
}

TEST(GeneralizedHoekBrown, EnvelopeInPrincipalStresses) {
    CGeneralizedHoekBrown hb;
    const double sigt = hb.GetTensileStrength();
    // Below the limit just above sigt the envelope is cut off.
    const double below = 0.9999999995 * sigt;
    EXPECT_EQ(hb.GetSigma1(below), 0.0);
    EXPECT_EQ(hb.GetNormalStress(below), sigt);
    EXPECT_EQ(hb.GetShearStress(below), 0.0);
    // sigma1 = sigma3 + sigci (mb sigma3 / sigci + s)^a
    EXPECT_DOUBLE_EQ(hb.GetSigma1(2.0), 2.0 + 30.0 * std::pow(hb.GetMb() * 2.0 / 30.0 + hb.GetS(), hb.GetA()));
    // The normal and shear stress lie on the Mohr circle of (sigma1, sigma3).
    const double s1 = hb.GetSigma1(2.0), sn = hb.GetNormalStress(2.0), tau = hb.GetShearStress(2.0);
    const double centre = (s1 + 2.0) / 2.0, radius = (s1 - 2.0) / 2.0;
    EXPECT_NEAR((sn - centre) * (sn - centre) + tau * tau, radius * radius, 1e-9);
}

TEST(GeneralizedHoekBrown, ShearStrength) {
    CGeneralizedHoekBrown hb;
    double tau = -1.0;
    // At sigt the numerical form answers 0.
    ASSERT_TRUE(hb.GetShearStrength(hb.GetTensileStrength(), &tau));
    EXPECT_EQ(tau, 0.0);
    // Elsewhere it solves for sigma3 on the envelope.
    ASSERT_TRUE(hb.GetShearStrength(5.0, &tau));
    const double sigma3 = hb.GetSigma3AtNormalStress(5.0);
    EXPECT_NEAR(hb.GetNormalStress(sigma3), 5.0, 30e-9);
    EXPECT_EQ(tau, hb.GetShearStress(sigma3));

    // With a = 0.5 the closed form gives what the search gives.
    hb.SetInputs(30, 10, 100, 0);
    for (const double sn : {-1.0, 0.5, 5.0, 40.0}) {
        SCOPED_TRACE(sn);
        ASSERT_TRUE(hb.GetShearStrength(sn, &tau));
        const double s3 = hb.GetSigma3AtNormalStress(sn);
        ASSERT_NE(s3, std::numeric_limits<double>::max());
        EXPECT_NEAR(tau, hb.GetShearStress(s3), 1e-6 * (1.0 + tau));
    }
    // Below the tensile strength, none.
    ASSERT_TRUE(hb.GetShearStrength(-3.0, &tau));
    EXPECT_EQ(tau, 0.0);
}

// A criterion whose normal stress drives the secant search for a set number of steps.
class SteppedCriterion : public CGeneralizedHoekBrown {
public:
    explicit SteppedCriterion(int solved_at) : solved_at_(solved_at) {}
    double GetNormalStress(double) override {
        // The first two calls are the start points; each step makes one more.
        const int step = calls_++ - 1;
        if (step >= solved_at_) return target_;
        return target_ - (step % 2 == 0 ? 1.0 : -1.0);
    }
    double target_ = 5.0;

private:
    int solved_at_;
    int calls_ = 0;
};

TEST(GeneralizedHoekBrown, SecantSearchTakesAtMost200Steps) {
    for (const auto& [solved_at, solves] : {std::pair{1, true}, {200, true}, {201, false}, {1000, false}}) {
        SCOPED_TRACE(solved_at);
        SteppedCriterion hb(solved_at);
        double tau = -7.0;
        EXPECT_EQ(hb.GetShearStrength(5.0, &tau), solves);
        if (!solves) EXPECT_EQ(tau, -7.0);
        SteppedCriterion again(solved_at);
        EXPECT_EQ(again.GetSigma3AtNormalStress(5.0) != std::numeric_limits<double>::max(), solves);
    }
}

// The fit's internals, reached from a test.
class FitProbe : public CGeneralizedHoekBrown {
public:
    using CGeneralizedHoekBrown::BisectCurveZero;
    using CGeneralizedHoekBrown::Curve;
    using CGeneralizedHoekBrown::curve_;
    using CGeneralizedHoekBrown::FindCurveZero;
    using CGeneralizedHoekBrown::fit_last_tau_;
    using CGeneralizedHoekBrown::IntegrateSquaredDifference;
    using CGeneralizedHoekBrown::Simplex;
    using CGeneralizedHoekBrown::SquaredDifferenceAt;
    using CGeneralizedHoekBrown::TryVertex;
};

TEST(GeneralizedHoekBrownFit, NoPointsStopAtOnceOnTheLastVertex) {
    CGeneralizedHoekBrown hb;
    double sigci = 10, mb = 0, s = 0, a = 0, sum = -1;
    EXPECT_TRUE(hb.FitToPoints(&sigci, &mb, &s, &a, &sum, 0.0, {}));
    EXPECT_EQ(sigci, 100.0);
    EXPECT_EQ(hb.GetMi(), 19.0);
    EXPECT_EQ(hb.GetGsi(), 25.0);
    EXPECT_EQ(sum, 0.0);
    EXPECT_EQ(hb.GetPointFitResidual(), 0.0);
    EXPECT_EQ(mb, hb.GetMb());
    EXPECT_EQ(hb.GetLastFitEvaluations(), 4);
}

std::vector<CStrengthPoint> PointsOf(double sigci, double mi, double gsi, int count, double step) {
    CGeneralizedHoekBrown source;
    source.SetInputs(sigci, mi, gsi, 0.0);
    std::vector<CStrengthPoint> points;
    for (int i = 1; i <= count; ++i) {
        CStrengthPoint p{step * i, 0.0};
        EXPECT_TRUE(source.GetShearStrength(p.normal_stress, &p.shear_strength));
        points.push_back(p);
    }
    return points;
}

TEST(GeneralizedHoekBrownFit, PointsFromKnownInputsAreRecovered) {
    const std::vector<CStrengthPoint> points = PointsOf(50, 12, 60, 10, 2.0);
    CGeneralizedHoekBrown hb;
    double sigci = 10, mb = 0, s = 0, a = 0, sum = -1;
    ASSERT_TRUE(hb.FitToPoints(&sigci, &mb, &s, &a, &sum, 0.0, points));
    EXPECT_GE(hb.GetLastFitEvaluations(), 4);
    EXPECT_EQ(sum, hb.GetPointFitResidual());
    for (const CStrengthPoint& p : points) {
        double tau = 0.0;
        ASSERT_TRUE(hb.GetShearStrength(p.normal_stress, &tau));
        EXPECT_NEAR(tau, p.shear_strength, 1e-3 * p.shear_strength) << p.normal_stress;
    }
    // The outputs are the criterion's.
    double own_sigci = 0, own_mb = 0, own_s = 0, own_a = 0;
    hb.GetParameters(&own_sigci, &own_mb, &own_s, &own_a);
    EXPECT_EQ(sigci, own_sigci);
    EXPECT_EQ(mb, own_mb);
    EXPECT_EQ(s, own_s);
    EXPECT_EQ(a, own_a);
}

TEST(GeneralizedHoekBrownFit, FailedObjectivesAnswerFalse) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<CStrengthPoint> points = PointsOf(50, 12, 60, 5, 2.0);
    points[2].shear_strength = nan;
    CGeneralizedHoekBrown hb;
    double sigci = 10, mb = 0, s = 0, a = 0, sum = 0;
    EXPECT_FALSE(hb.FitToPoints(&sigci, &mb, &s, &a, &sum, 0.0, points));
    double objective = 0;
    EXPECT_FALSE(hb.FitToCurve(&sigci, &mb, &s, &a, 0.0, 10.0, nan, 0.5, 0.0, 0.0, 0.0, &objective));

    // No sigci below 0.0001, whatever the start: here the failed simplex
    // leaves the first vertex as it began.
    for (const double start : {0.0, -5.0}) {
        SCOPED_TRACE(start);
        sigci = start;
        EXPECT_FALSE(hb.FitToPoints(&sigci, &mb, &s, &a, &sum, 0.0, points));
        EXPECT_EQ(sigci, 0.0001);
        EXPECT_EQ(hb.GetSigci(), 0.0001);
        EXPECT_EQ(hb.GetMi(), 10.0);
        EXPECT_EQ(hb.GetGsi(), 70.0);
    }
    // A start of 0 with good points is simply left behind. Exact points
    // drive the objective to 0, where its relative spread need not shrink:
    // this fit ends on the budget, its 5000 counted evaluations being as
    // many real ones after the four of the start.
    sigci = 0.0;
    EXPECT_FALSE(hb.FitToPoints(&sigci, &mb, &s, &a, &sum, 0.0, PointsOf(50, 12, 60, 5, 2.0)));
    EXPECT_NEAR(sigci, 50.0, 0.05);
    EXPECT_GE(hb.GetLastFitEvaluations(), 4 + 5000);
    EXPECT_LE(hb.GetLastFitEvaluations(), 4 + 5004);
}

TEST(GeneralizedHoekBrownFit, TrialsAreBroughtIntoTheBounds) {
    FitProbe probe;
    FitProbe::Simplex simplex;
    // A reflection of vertex 0 through these sums: (20, 0.5, 120).
    simplex.p[0][0] = 10;
    simplex.p[0][1] = 10;
    simplex.p[0][2] = 0;
    simplex.sum[0] = 55;
    simplex.sum[1] = 25.75;
    simplex.sum[2] = 180;
    simplex.y[0] = std::numeric_limits<double>::infinity();
    EXPECT_EQ(probe.TryVertex(simplex, 0, -1.0), 0.0);  // no points: an objective of 0
    EXPECT_NEAR(simplex.p[0][0], 20.0, 1e-12);
    EXPECT_EQ(simplex.p[0][1], 1.0);
    EXPECT_EQ(simplex.p[0][2], 100.0);
    EXPECT_EQ(probe.GetMi(), 1.0);
    EXPECT_EQ(probe.GetGsi(), 100.0);
    EXPECT_EQ(simplex.y[0], 0.0);
    EXPECT_NEAR(simplex.sum[1], 25.75 - 10 + 1, 1e-12);

    // A worse trial leaves the vertex alone.
    simplex.y[0] = -1.0;
    simplex.sum[0] = -10;
    EXPECT_EQ(probe.TryVertex(simplex, 0, -1.0), 0.0);
    EXPECT_NEAR(simplex.p[0][0], 20.0, 1e-12);
    EXPECT_EQ(probe.GetSigci(), 0.0001);
}

TEST(GeneralizedHoekBrownFit, CurveRange) {
    struct Case {
        const char* name;
        FitProbe::Curve curve;
        bool found;
        double zero;
    };
    const Case cases[] = {
        // x + 1 = 0 between -2 and 0.
        {"sign change", {1, 1, -1, 2, 0}, true, -1.0},
        // 1 + sqrt(x + 2) never changes sign.
        {"none", {1, 0.5, 1, 2, 0}, false, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FitProbe probe;
        probe.curve_ = c.curve;
        double zero = 99.0;
        EXPECT_EQ(probe.FindCurveZero(&zero), c.found);
        if (c.found) EXPECT_NEAR(zero, c.zero, 1e-5);
    }

    // The fit integrates from the zero, from -shift without one, from 0 with no shift.
    const struct {
        double shift, C, lower;
    } fits[] = {{0.0, 0.0, 0.0}, {2.0, 1.0, -2.0}, {2.0, -1.0, -1.0}};
    for (const auto& f : fits) {
        FitProbe probe;
        double sigci = 0, mb = 0, s = 0, a = 0, objective = 0;
        probe.FitToCurve(&sigci, &mb, &s, &a, 0.0, 10.0, 1.0, f.shift == 0.0 ? 0.5 : 1.0, f.C, f.shift, 0.0, &objective);
        EXPECT_NEAR(probe.curve_.lower, f.lower, 1e-5) << f.shift << " " << f.C;
        EXPECT_EQ(probe.curve_.upper, 10.0);
        EXPECT_GE(sigci, 0.0001);
    }
}

TEST(GeneralizedHoekBrownFit, SquaredDifference) {
    FitProbe probe;
    probe.SetInputs(30, 10, 50, 0);
    probe.curve_ = {2.0, 0.5, 0.25, 1.0, 0.1};
    // Below -shift the power's base is 0.
    const double at = probe.SquaredDifferenceAt(-3.0);
    ASSERT_TRUE(std::isfinite(at));
    EXPECT_DOUBLE_EQ(at, std::pow(probe.fit_last_tau_ - (0.25 - 3.0 * std::tan(0.1)), 2));
    // A failed solution keeps the tau before it.
    probe.SetInputs(0, 10, 50, 0);
    probe.curve_ = {0.0, 1.0, 0.0, 0.0, 0.0};
    probe.fit_last_tau_ = 3.0;
    EXPECT_EQ(probe.SquaredDifferenceAt(1.0), 9.0);

    // Ten-point Gauss-Legendre over a smooth stretch, against Simpson's rule.
    probe.SetInputs(30, 10, 50, 0);
    probe.curve_ = {1.5, 0.7, 0.2, 0.0, 0.3};
    const double gauss = probe.IntegrateSquaredDifference(0.5, 10.0);
    const int n = 2000;
    const double h = 9.5 / n;
    double simpson = probe.SquaredDifferenceAt(0.5) + probe.SquaredDifferenceAt(10.0);
    for (int i = 1; i < n; ++i) simpson += (i % 2 ? 4.0 : 2.0) * probe.SquaredDifferenceAt(0.5 + i * h);
    simpson *= h / 3.0;
    EXPECT_NEAR(gauss, simpson, 1e-7 * simpson);
}

TEST(GeneralizedHoekBrownFit, CurveFitComesClose) {
    CGeneralizedHoekBrown hb;
    // A power curve of a rock mass: tau = 1.2 sigman^0.75 + 0.3.
    double sigci = 0, mb = 0, s = 0, a = 0, objective = -1;
    ASSERT_TRUE(hb.FitToCurve(&sigci, &mb, &s, &a, 0.0, 10.0, 1.2, 0.75, 0.3, 0.0, 0.0, &objective));
    EXPECT_GE(objective, 0.0);
    EXPECT_EQ(sigci, hb.GetSigci());
    // The integral of the squared difference over the range of 10: a mean
    // difference of about 0.01 against strengths of 1.5 to 7.
    EXPECT_LT(objective, 0.01);
    for (const double sn : {1.0, 5.0, 9.0}) {
        double tau = 0.0;
        ASSERT_TRUE(hb.GetShearStrength(sn, &tau));
        EXPECT_NEAR(tau, 1.2 * std::pow(sn, 0.75) + 0.3, 0.02 * tau) << sn;
    }
}

}  // namespace
