// The fits of the generalized Hoek-Brown inputs sigci, mi and GSI to
// strength points or a strength curve: a bounded Nelder-Mead simplex.
#include <algorithm>
#include <cmath>

#include "exchange/strength/generalized_hoek_brown.h"

namespace {

// The lower bounds keep sigci and mb away from zero, which the envelope formulas divide by.
constexpr double kMinSigci = 0.0001;
constexpr double kMinMi = 1.0, kMaxMi = 50.0;
constexpr double kMinGsi = 5.0, kMaxGsi = 100.0;
constexpr double kTolerance = 1e-10;
// Compared with the simplex counter at the start of a round only, so a round begun at 4999 can
// finish at 5004. The four starting evaluations are not in that counter.
constexpr int kBudget = 5000;
constexpr int kSecantSteps = 200;

// Vertices 1 to 3 of the starting simplex; vertex 0 comes from the fit.
constexpr double kStartVertices[3][3] = {{10, 5, 30}, {70, 15, 40}, {100, 19, 25}};

// The abscissae and weights of 10-point Gauss-Legendre quadrature, by pairs.
constexpr double kGaussX[5] = {0.1488743389, 0.4333953941, 0.6794095682, 0.8650633666, 0.9739065285};
constexpr double kGaussW[5] = {0.2955242247, 0.2692667193, 0.2190863625, 0.1494513491, 0.0666713443};

// sigci has no upper bound. A NaN passes through unchanged, because every comparison with it is
// false.
void ClampVertex(double* p) {
    if (p[0] < kMinSigci) p[0] = kMinSigci;
    p[1] = std::clamp(p[1], kMinMi, kMaxMi);
    p[2] = std::clamp(p[2], kMinGsi, kMaxGsi);
}

// The caller's sigci goes in unclamped, so it must already be positive.
void StartSimplex(double (&p)[4][3], double first_sigci) {
    p[0][0] = first_sigci;
    p[0][1] = 10.0;
    p[0][2] = 70.0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) p[i + 1][j] = kStartVertices[i][j];
}

}  // namespace

// The sums per input let a trial point be formed without visiting all vertices. They must match p
// whenever TryVertexWith is called.
void CGeneralizedHoekBrown::SumVertices(Simplex& simplex) {
    for (int j = 0; j < 3; ++j) {
        double sum = 0.0;
        for (int i = 0; i < 4; ++i) sum += simplex.p[i][j];
        simplex.sum[j] = sum;
    }
}

void CGeneralizedHoekBrown::SwapDoubles(double* a, double* b) { std::swap(*a, *b); }

// Moves vertex ihi along the line through the centroid of the other three: factor -1 reflects it,
// 2 stretches it away and 0.5 pulls it halfway in. In one coordinate, with the others at 1, 2, 3
// and ihi at 6, the sum is 12 and factor -1 gives 12 * 2/3 - 6 * (-(-5/3)) = -2, the mirror of 6
// about 2.
template <typename Objective>
double CGeneralizedHoekBrown::TryVertexWith(Simplex& simplex, int ihi, double factor, Objective objective) {
    const double f1 = (1.0 - factor) / 3.0;
    const double f2 = f1 - factor;
    double trial[3];
    for (int j = 0; j < 3; ++j) trial[j] = simplex.sum[j] * f1 - simplex.p[ihi][j] * f2;
    // Clamped before the evaluation, so a vertex that is kept and its stored value belong to the
    // same point.
    ClampVertex(trial);
    const double y = objective(trial);
    // A NaN objective fails this test, so it cannot replace a vertex.
    if (y < simplex.y[ihi]) {
        simplex.y[ihi] = y;
        for (int j = 0; j < 3; ++j) {
            // Updates the sum by the difference while the old coordinate is still in p; the
            // assignment below must come second.
            simplex.sum[j] += trial[j] - simplex.p[ihi][j];
            simplex.p[ihi][j] = trial[j];
        }
    }
    // Returned even when the trial was rejected, because the caller chooses its next move from it.
    return y;
}

// Minimizes the objective by moving the worst of four vertices in each round. The caller must have
// filled y for all of them; the sums are set up here.
template <typename Objective>
bool CGeneralizedHoekBrown::RunSimplex(Simplex& simplex, Objective objective) {
    double* y = simplex.y;
    simplex.counter = 0;
    SumVertices(simplex);
    for (;;) {
        // One pass finds the lowest, highest and second highest value. For y = 3, 1, 4, 2 it
        // starts with ihi = 0 and inhi = 1, and index 2 then takes over as highest and pushes 0
        // down to second, leaving ilo = 1.
        int ilo = 0, ihi = 0, inhi = 1;
        if (!(y[0] > y[1])) {
            ihi = 1;
            inhi = 0;
        }
        for (int i = 0; i < 4; ++i) {
            if (y[i] <= y[ilo]) ilo = i;
            if (y[i] > y[ihi]) {
                inhi = ihi;
                ihi = i;
            } else if (y[i] > y[inhi] && i != ihi) {
                inhi = i;
            }
        }
        // The spread relative to the size of the values: 2 and 1 give 2 * 1 / 3, about 0.67.
        const double rtol = 2.0 * std::fabs(y[ihi] - y[ilo]) / (std::fabs(y[ihi]) + std::fabs(y[ilo]));
        // 0/0 is convergence only when every value is 0; any other NaN is a
        // failed objective, never a fit.
        const bool all_zero = std::isnan(rtol) && y[ihi] == 0.0 && y[ilo] == 0.0;
        if (rtol < kTolerance || all_zero) {
            // The fits read their result from slot 0, so the best vertex and its value are moved
            // there together.
            SwapDoubles(&y[0], &y[ilo]);
            for (int j = 0; j < 3; ++j) SwapDoubles(&simplex.p[0][j], &simplex.p[ilo][j]);
            return true;
        }
        if (std::isnan(rtol) || simplex.counter >= kBudget) return false;
        // Books two evaluations in advance. A round that needs only the reflection gives one back,
        // and a shrink adds three.
        simplex.counter += 2;
        double ytry = TryVertexWith(simplex, ihi, -1.0, objective);
        // A reflection at least as good as the best vertex suggests a good direction, so the same
        // slot is pushed further along it.
        if (ytry <= y[ilo]) {
            TryVertexWith(simplex, ihi, 2.0, objective);
        } else if (ytry >= y[inhi]) {
            // Read after the reflection, which may already have replaced the worst vertex; the
            // contraction has to beat this current value.
            const double ysave = y[ihi];
            ytry = TryVertexWith(simplex, ihi, 0.5, objective);
            // No move of the worst vertex helped, so the other three go halfway toward the best
            // one. Midpoints of points within the bounds stay within them, and no clamp is needed
            // for those.
            if (ytry >= ysave) {
                for (int i = 0; i < 4; ++i) {
                    if (i == ilo) continue;
                    for (int j = 0; j < 3; ++j) simplex.p[i][j] = (simplex.p[i][j] + simplex.p[ilo][j]) * 0.5;
                    y[i] = objective(simplex.p[i]);
                }
                simplex.counter += 3;
                // Three vertices moved at once, so the running sums no longer fit and are rebuilt.
                SumVertices(simplex);
            }
        } else {
            simplex.counter -= 1;
        }
    }
}

bool CGeneralizedHoekBrown::NelderMead(Simplex& simplex) {
    return RunSimplex(simplex, [this](const double* v) { return PointsObjective(v); });
}

bool CGeneralizedHoekBrown::NelderMeadCurve(Simplex& simplex) {
    return RunSimplex(simplex, [this](const double* v) { return CurveObjective(v, curve_.lower, curve_.upper); });
}

double CGeneralizedHoekBrown::TryVertex(Simplex& simplex, int ihi, double factor) {
    return TryVertexWith(simplex, ihi, factor, [this](const double* v) { return PointsObjective(v); });
}

double CGeneralizedHoekBrown::TryVertexCurve(Simplex& simplex, int ihi, double factor) {
    return TryVertexWith(simplex, ihi, factor,
                         [this](const double* v) { return CurveObjective(v, curve_.lower, curve_.upper); });
}

// The extended envelope: sigma1 - sigma3 continued as an odd function about
// sigt, so that the searches have a smooth function below the tensile limit.
double CGeneralizedHoekBrown::Sigma1Extended(double sigma3) const {
    if (sigma3 >= sigt_) return sigma3 + sigci_ * std::pow(mb_ * sigma3 / sigci_ + s_, a_);
    // The bracket is sigma3 mirrored about sigt, that is 2 * sigt - sigma3. With mb 10, s 1 and
    // sigci 30, sigt is -3 and -5 maps to -1, so u is 0.667 and sigma1 is -5 - 24.5 = -29.5.
    const double u = mb_ * (-sigma3 - 2.0 * s_ * sigci_ / mb_) / sigci_ + s_;
    return sigma3 - sigci_ * std::pow(u, a_);
}

double CGeneralizedHoekBrown::NormalStressExtended(double sigma3) const {
    const double u = sigma3 >= sigt_ ? mb_ * sigma3 / sigci_ + s_ : mb_ * (-sigma3 - 2.0 * s_ * sigci_ / mb_) / sigci_ + s_;
    const double sigma1 = Sigma1Extended(sigma3);
    // The slope of an odd continuation is even, so the mirrored u gives the right k on both sides
    // of sigt.
    const double k = 1.0 + a_ * mb_ * std::pow(u, a_ - 1.0);
    return (sigma1 + sigma3) / 2.0 - (sigma1 - sigma3) / 2.0 * (k - 1.0) / (k + 1.0);
}

double CGeneralizedHoekBrown::ShearStressExtended(double sigma3) const {
    const double u = sigma3 >= sigt_ ? mb_ * sigma3 / sigci_ + s_ : mb_ * (-sigma3 - 2.0 * s_ * sigci_ / mb_) / sigci_ + s_;
    const double sigma1 = Sigma1Extended(sigma3);
    double k = 1.0 + a_ * mb_ * std::pow(u, a_ - 1.0);
    if (k < 0.0) k = 0.0;
    // Below sigt the stress difference is negative and so is this result, unlike GetShearStress,
    // which answers 0 there.
    return (sigma1 - sigma3) * std::sqrt(k) / (k + 1.0);
}

// The same secant search as SecantShearStrength, but over the extended envelope and without a
// tensile cutoff or floor. On failure tau is not written, which the callers use to carry the last
// value forward.
bool CGeneralizedHoekBrown::ShearStrengthForFit(double sigman, double* tau) {
    const double tol = sigci_ * 1e-9;
    double x1 = sigman;
    double x2 = std::fabs(sigman) > tol ? sigman / 2.0 : 0.01 * sigci_;
    double f1 = sigman - NormalStressExtended(x1);
    double f2 = sigman - NormalStressExtended(x2);
    double dx = x2 - x1;
    for (int steps = 0; std::fabs(f2) > tol || std::isnan(f2); ++steps) {
        if (steps >= kSecantSteps || std::isnan(f2)) return false;
        const double step = -dx * f2 / (f2 - f1);
        x1 = x2;
        f1 = f2;
        x2 += step;
        f2 = sigman - NormalStressExtended(x2);
        dx = step;
    }
    *tau = ShearStressExtended(x2);
    last_sigma3_ = x2;
    return true;
}

double CGeneralizedHoekBrown::PointsResidual() {
    // Starting at zero means that a failure on the first point counts as zero strength.
    double sum = 0.0, tau = 0.0;
    for (std::size_t i = 0; i < fit_sigman_.size(); ++i) {
        ShearStrengthForFit(fit_sigman_[i], &tau);  // a failure keeps the previous tau
        const double difference = fit_tau_[i] - tau;
        sum += difference * difference;
    }
    return sum;
}

// Each evaluation overwrites the criterion's own inputs with the vertex, so a fit must set the
// chosen inputs again when the search is over.
double CGeneralizedHoekBrown::PointsObjective(const double* vertex) {
    ++evaluations_;
    SetInputs(vertex[0], vertex[1], vertex[2], fit_d_);
    return PointsResidual();
}

double CGeneralizedHoekBrown::CurveObjective(const double* vertex, double lower, double upper) {
    ++evaluations_;
    SetInputs(vertex[0], vertex[1], vertex[2], fit_d_);
    return IntegrateSquaredDifference(lower, upper);
}

double CGeneralizedHoekBrown::IntegrateSquaredDifference(double lower, double upper) {
    // Maps the abscissae from -1..1 to the interval. For 0 to 10, mid and half are 5, and the
    // first pair lies at about 4.26 and 5.74.
    const double mid = (lower + upper) / 2.0, half = (upper - lower) / 2.0;
    // Reset for each integral, so the fallback value cannot come from the previous vertex.
    fit_last_tau_ = 0.0;
    double sum = 0.0;
    for (int k = 0; k < 5; ++k) {
        // Separate statements fix the order, left before right, which matters because a failed
        // point reuses the tau of the one before it.
        const double left = SquaredDifferenceAt(mid - half * kGaussX[k]);
        const double right = SquaredDifferenceAt(mid + half * kGaussX[k]);
        sum += kGaussW[k] * (left + right);
    }
    return half * sum;
}

double CGeneralizedHoekBrown::SquaredDifferenceAt(double sigman) {
    ShearStrengthForFit(sigman, &fit_last_tau_);  // a failure keeps the previous tau
    // Below -shift the power would have a negative base: the curve starts there.
    const double base = std::max(sigman + curve_.shift, 0.0);
    const double difference =
        fit_last_tau_ - (curve_.A * std::pow(base, curve_.B) + curve_.C + sigman * std::tan(curve_.phi));
    return difference * difference;
}

double CGeneralizedHoekBrown::EvaluateStrengthCurve(double sigman) const {
    return curve_.C + curve_.A * std::pow(std::max(sigman + curve_.shift, 0.0), curve_.B) +
           sigman * std::tan(curve_.phi);
}

// Widens the interval until the curve changes sign across it, moving the end whose value is nearer
// zero by 1.6 times the width: from -2 and 0 the left end goes to -5.2. The ends must differ, or
// the interval never grows. An end exactly on the zero is not yet a bracket.
bool CGeneralizedHoekBrown::BracketCurveZero(double* x1, double* x2) const {
    double f1 = EvaluateStrengthCurve(*x1), f2 = EvaluateStrengthCurve(*x2);
    for (int j = 0; j < 50; ++j) {
        if (f1 * f2 < 0.0) return true;
        if (std::fabs(f1) < std::fabs(f2)) {
            *x1 += 1.6 * (*x1 - *x2);
            f1 = EvaluateStrengthCurve(*x1);
        } else {
            *x2 += 1.6 * (*x2 - *x1);
            f2 = EvaluateStrengthCurve(*x2);
        }
    }
    return false;
}

double CGeneralizedHoekBrown::BisectCurveZero(double x1, double x2) const {
    // rtb stays on the side where the curve is not positive, and dx points from it to the other
    // end. If the curve is positive at -2 and negative at 0, rtb is 0, dx is -2 and the first
    // midpoint is -1.
    double rtb = x1, dx = x2 - x1;
    if (!(EvaluateStrengthCurve(x1) < 0.0)) {
        rtb = x2;
        dx = x1 - x2;
    }
    for (int j = 0; j < 100; ++j) {
        dx *= 0.5;
        const double xmid = rtb + dx;
        const double fmid = EvaluateStrengthCurve(xmid);
        if (fmid <= 0.0) rtb = xmid;
        if (std::fabs(dx) < 0.00001 || fmid == 0.0) return rtb;
    }
    return 0.0;
}

bool CGeneralizedHoekBrown::FindCurveZero(double* zero) const {
    // The search starts on the stretch between the point where the power term begins and zero
    // normal stress.
    double x1 = -curve_.shift, x2 = 0.0;
    if (!BracketCurveZero(&x1, &x2)) return false;
    *zero = BisectCurveZero(x1, x2);
    return true;
}

bool CGeneralizedHoekBrown::FitToPoints(double* sigci, double* mb, double* s, double* a, double* sum_of_squares,
                                        double d, const std::vector<CStrengthPoint>& points) {
    fit_d_ = d;
    evaluations_ = 0;
    // The objective reads its points from these members, so those of an earlier fit must go first.
    fit_sigman_.clear();
    fit_tau_.clear();
    for (const CStrengthPoint& point : points) {
        fit_sigman_.push_back(point.normal_stress);
        fit_tau_.push_back(point.shear_strength);
    }
    Simplex simplex;
    StartSimplex(simplex.p, *sigci);
    // With no points every vertex scores 0; RunSimplex then stops at once, reports convergence and
    // puts the last vertex (100, 19, 25) in slot 0.
    for (int i = 0; i < 4; ++i) simplex.y[i] = PointsObjective(simplex.p[i]);
    const bool converged = NelderMead(simplex);

    double best[3] = {simplex.p[0][0], simplex.p[0][1], simplex.p[0][2]};
    // Starting vertices are not clamped, so a result that never moved could still lie outside the
    // bounds.
    ClampVertex(best);
    SetInputs(best[0], best[1], best[2], d);
    *sigci = best[0];
    // Recomputed for the clamped inputs, so the residual matches what is returned. This pass is
    // not counted in evaluations_.
    point_fit_residual_ = PointsResidual();
    *sum_of_squares = point_fit_residual_;
    // sigci is already written above. mb, s and a may be null, while sigci and sum_of_squares may
    // not.
    GetParameters(nullptr, mb, s, a);
    return converged;
}

bool CGeneralizedHoekBrown::FitToCurve(double* sigci, double* mb, double* s, double* a, double d, double sigman_max,
                                       double A, double B, double C, double shift, double phi, double* objective) {
    fit_d_ = d;
    evaluations_ = 0;
    // The range starts at -shift, where the power term begins, and this start remains when no zero
    // is found.
    curve_ = Curve{A, B, C, shift, phi, -shift, sigman_max};
    // With a zero shift both starting ends of the zero search would coincide, so it is skipped.
    if (shift != 0.0) {
        double zero = 0.0;
        if (FindCurveZero(&zero)) curve_.lower = zero;
    }
    Simplex simplex;
    // The first sigci is fixed at 15 here; unlike in FitToPoints, the value behind sigci is output
    // only.
    StartSimplex(simplex.p, 15.0);
    for (int i = 0; i < 4; ++i) simplex.y[i] = CurveObjective(simplex.p[i], curve_.lower, curve_.upper);
    const bool converged = NelderMeadCurve(simplex);

    *objective = CurveObjective(simplex.p[0], curve_.lower, curve_.upper);
    double best[3] = {simplex.p[0][0], simplex.p[0][1], simplex.p[0][2]};
    ClampVertex(best);
    // The evaluations left other inputs in the criterion, so the result is set before mb, s and a
    // are read.
    SetInputs(best[0], best[1], best[2], d);
    *sigci = best[0];
    GetParameters(nullptr, mb, s, a);
    return converged;
}
