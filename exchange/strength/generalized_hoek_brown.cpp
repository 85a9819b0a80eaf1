/*
 * Evaluates a rock strength envelope whose parameters are derived from four inputs. Changing the
 * inputs goes through ComputeParameters, which refreshes the derived values and drops cached
 * results, so the stress methods can read the members directly. Major, normal and shear stress
 * follow explicitly from the minor stress; strength at a given normal stress needs the inverse,
 * taken in closed form when a is exactly 0.5 and by a secant search otherwise. Such queries also
 * write members, so they are not const. Compression is positive, which makes the tensile strength
 * negative.
 */
#include "exchange/strength/generalized_hoek_brown.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

namespace {

// Also serves as the mark for "no value" in cached results and for a search that failed.
constexpr double kLargest = std::numeric_limits<double>::max();
// sigci by unit code when a new unit comes with no point data.
constexpr double kDefaultSigci[CStrengthCriterion::kUnitCodeCount] = {30, 30000, 3000, 4, 600, 4350, 600000, 300};
constexpr int kSecantSteps = 200;

}  // namespace

CGeneralizedHoekBrown::CGeneralizedHoekBrown() { ComputeParameters(); }

CGeneralizedHoekBrown::~CGeneralizedHoekBrown() = default;

void CGeneralizedHoekBrown::ComputeParameters() {
    mb_ = mi_ * std::exp((gsi_ - 100.0) / (28.0 - 14.0 * d_));
    s_ = std::exp((gsi_ - 100.0) / (9.0 - 3.0 * d_));
    // At GSI 100 the two exponentials are the same number: a is 0.5 exactly.
    a_ = 0.5 + (std::exp(-gsi_ / 15.0) - std::exp(-20.0 / 3.0)) / 6.0;
    sigt_ = -(s_ * sigci_ / mb_);
    sigma3max_ = sigci_ * 0.25;
    ResetCachedValues();
}

void CGeneralizedHoekBrown::ResetCachedValues() {
    stored_value_ = phi_ = c_ = phi_i_ = c_i_ = kLargest;
    last_sigma3_ = 0.0;
}

void CGeneralizedHoekBrown::SetInputs(double sigci, double mi, double gsi, double d) {
    sigci_ = sigci;
    mi_ = mi;
    gsi_ = gsi;
    d_ = d;
    ComputeParameters();
}

void CGeneralizedHoekBrown::GetParameters(double* sigci, double* mb, double* s, double* a) const {
    if (sigci != nullptr) *sigci = sigci_;
    if (mb != nullptr) *mb = mb_;
    if (s != nullptr) *s = s_;
    if (a != nullptr) *a = a_;
}

bool CGeneralizedHoekBrown::SetUnitSystem(int code) {
    // The counts are taken before the base call, so the decision below rests on the tables as they
    // stood on entry.
    const int points = GetPointCount(), points2 = GetPoint2Count();
    if (!CStrengthCriterion::SetUnitSystem(code)) return false;
    // Point data is in the unit already: only the code changes.
    if (points > 0 || points2 > 0) return true;
    // Indexed by code, so this line relies on the base call having accepted it. mi, GSI and D keep
    // their values.
    sigci_ = kDefaultSigci[code];
    ComputeParameters();
    sigma3max_ = sigci_ / 4.0;
    return true;
}

void CGeneralizedHoekBrown::SetIntegerOption(int value) { integer_option_ = value; }
void CGeneralizedHoekBrown::GetIntegerOption(int* out) const {
    if (out != nullptr) *out = integer_option_;
}
double CGeneralizedHoekBrown::GetSigma3Max() const { return sigma3max_; }
double CGeneralizedHoekBrown::GetTensileStrength() const { return sigt_; }
bool CGeneralizedHoekBrown::IsLinear() const { return false; }
double CGeneralizedHoekBrown::GetStoredValue() const { return stored_value_; }
double CGeneralizedHoekBrown::SetStoredValue(double value) { return stored_value_ = value; }
double CGeneralizedHoekBrown::MapValue1(double value) const { return value; }
double CGeneralizedHoekBrown::MapValue2(double value) const { return value; }
double CGeneralizedHoekBrown::MapValue3(double value) const { return value; }
double CGeneralizedHoekBrown::GetZeroValue() const { return 0.0; }
int CGeneralizedHoekBrown::GetZeroCount() const { return 0; }
double CGeneralizedHoekBrown::GetAuxValue() const { return aux_value_; }
void CGeneralizedHoekBrown::SetAuxValue(double value) { aux_value_ = value; }

void CGeneralizedHoekBrown::GetLinearShearStrength(double sigman, double* tau) const {
    if (tau != nullptr) *tau = sigman * std::tan(phi_) + c_;
}

double CGeneralizedHoekBrown::GetLinearSigma1(double sigma3) const {
    const double sin_phi = std::sin(phi_);
    return 2.0 * c_ * std::cos(phi_) / (1.0 - sin_phi) + sigma3 * (1.0 + sin_phi) / (1.0 - sin_phi);
}

double CGeneralizedHoekBrown::GetSigma1(double sigma3) {
    // At sigt the base of the power is zero, and rounding could push it below zero and make the
    // result NaN. Since sigt is negative, the factor puts the cutoff a hair above it.
    if (sigma3 < 0.999999999 * sigt_) return 0.0;
    return sigma3 + sigci_ * std::pow(mb_ * sigma3 / sigci_ + s_, a_);
}

double CGeneralizedHoekBrown::GetNormalStress(double sigma3) {
    if (sigma3 < 0.999999999 * sigt_) return sigt_;
    const double sigma1 = GetSigma1(sigma3);
    // k is the slope of sigma1 over sigma3. It locates the point where the envelope touches the
    // stress circle: with sigma1 = 10, sigma3 = 2 and k = 3 the normal stress is 6 - 4 * 0.5 = 4
    // and the shear stress is 8 * sqrt(3) / 4, about 3.46.
    const double k = 1.0 + a_ * mb_ * std::pow(mb_ * sigma3 / sigci_ + s_, a_ - 1.0);
    return (sigma1 + sigma3) / 2.0 - (sigma1 - sigma3) / 2.0 * (k - 1.0) / (k + 1.0);
}

double CGeneralizedHoekBrown::GetShearStress(double sigma3) {
    if (sigma3 < 0.999999999 * sigt_) return 0.0;
    const double sigma1 = GetSigma1(sigma3);
    double k = 1.0 + a_ * mb_ * std::pow(mb_ * sigma3 / sigci_ + s_, a_ - 1.0);
    // Keeps the square root real when unusual inputs make the slope negative.
    if (k < 0.0) k = 0.0;
    return (sigma1 - sigma3) * std::sqrt(k) / (k + 1.0);
}

bool CGeneralizedHoekBrown::GetShearStrength(double sigman, double* tau) {
    // Only the exact value 0.5 qualifies, as at GSI 100; a value merely close to it takes the
    // search.
    if (std::bit_cast<std::uint64_t>(a_) == std::bit_cast<std::uint64_t>(0.5)) {
        // The closed form of the criterion with a = 0.5.
        double t = kLargest;
        // With sigci 30, mb 10 and s 1 the limit is 15 * (10 - sqrt(104)), about -2.97, and no
        // strength is left at or below it.
        if (sigman <= 0.0 &&
            (s_ == 0.0 || sigman <= 0.999999999 * (sigci_ / 2.0) * (mb_ - std::sqrt(mb_ * mb_ + 4.0 * s_)))) {
            t = 0.0;
        }
        if (t == 0.0) {
            c_i_ = kLargest;
            phi_i_ = std::numbers::pi / 2.0;
        } else {
            // For the same inputs and sigman = 0, h is about 1.053, phi_i_ about 53.3 degrees and
            // t about 5.56. phi_i_ and c_i_ describe the tangent at sigman, so c_i_ is what
            // remains of t after the friction part.
            const double h = 1.0 + 16.0 * (mb_ * sigman + s_ * sigci_) / (3.0 * mb_ * mb_ * sigci_);
            const double theta = (std::numbers::pi / 2.0 + std::atan(1.0 / std::sqrt(h * h * h - 1.0))) *
                                 0.333333333333333;
            const double cos_theta = std::cos(theta);
            phi_i_ = std::atan(1.0 / std::sqrt(4.0 * h * cos_theta * cos_theta - 1.0));
            t = (1.0 / std::tan(phi_i_) - std::cos(phi_i_)) * mb_ * sigci_ / 8.0;
            c_i_ = t - sigman * std::tan(phi_i_);
        }
        if (tau != nullptr) *tau = t;
        return true;
    }
    return SecantShearStrength(sigman, tau);
}

// Finds the minor stress whose normal stress is sigman, then takes the shear stress there. When
// the search fails, tau and last_sigma3_ are left as they were.
bool CGeneralizedHoekBrown::SecantShearStrength(double sigman, double* tau) {
    if (sigman <= 0.9999 * sigt_) {
        if (tau != nullptr) *tau = 0.0;
        last_sigma3_ = sigt_;
        return true;
    }
    const double tol = sigci_ * 1e-9;
    // Iterates are held here because below the tensile limit GetNormalStress returns a constant,
    // which gives the secant no slope to follow.
    const double floor = 0.9999 * sigt_;
    double x1 = sigman;
    // Near zero, half of sigman would almost coincide with the first guess, so one percent of
    // sigci is used: 0.3 for sigci 30.
    double x2 = sigman > tol || sigman < -tol ? sigman / 2.0 : 0.01 * sigci_;
    double f1 = sigman - GetNormalStress(x1);
    double f2 = sigman - GetNormalStress(x2);
    double dx = x2 - x1;
    for (int steps = 0; std::fabs(f2) > tol || std::isnan(f2); ++steps) {
        // A NaN never converges; the 201st step's answer is not taken.
        if (steps >= kSecantSteps || std::isnan(f2)) return false;
        const double step = -dx * f2 / (f2 - f1);
        double x3 = x2 + step;
        if (x3 < floor) x3 = floor;
        x1 = x2;
        f1 = f2;
        x2 = x3;
        f2 = sigman - GetNormalStress(x2);
        dx = step;
    }
    if (tau != nullptr) *tau = GetShearStress(x2);
    last_sigma3_ = x2;
    return true;
}

double CGeneralizedHoekBrown::GetSigma3AtNormalStress(double sigman) {
    double tau = 0.0;
    // Uses the search even when a is 0.5, since the closed form does not set last_sigma3_.
    return SecantShearStrength(sigman, &tau) ? last_sigma3_ : kLargest;
}
