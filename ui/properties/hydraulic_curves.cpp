#include "ui/properties/hydraulic_curves.h"

#include <algorithm>
#include <cmath>

#include "framework/core/dense_solvers.h"
#include "model/objects/settings/hydraulic_property.h"

namespace {

using H = CHydraulicProperty;

constexpr double kE = 2.718281828;
constexpr int kCurvePoints = 50;

// The table of the simple model: (pressure head, factor of Ks).
constexpr double kSimpleHeads[4] = {-3.0, -1.0, -0.5, 0.0};
constexpr double kSimpleFactors[4] = {0.05, 0.05, 1.0, 1.0};

double simple(double psi, double ks, double gamma_w) {
    const double hp = -(psi / gamma_w);
    if (hp >= 0.0) return ks;
    if (hp <= kSimpleHeads[0]) return kSimpleFactors[0] * ks;
    for (int i = 0; i < 3; ++i) {
        const double lo = kSimpleHeads[i], hi = kSimpleHeads[i + 1];
        if (hp < lo || hp > hi) continue;
        if (hi - lo <= 0.01) return kSimpleFactors[i] * ks;
        const double t = (hp - lo) / (hi - lo);
        return ks * (kSimpleFactors[i] + t * (kSimpleFactors[i + 1] - kSimpleFactors[i]));
    }
    return ks;
}

double van_genuchten(double h, double ks, double alpha, double n, double m) {
    const double se = std::pow(1.0 + std::pow(alpha * h, n), -m);
    const double inner = 1.0 - std::pow(1.0 - std::pow(se, 1.0 / m), m);
    return ks * std::min(1.0, std::sqrt(se) * inner * inner);
}

}  // namespace

double ComputePermeability(double psi, int model, double Ks, double p1, double p2, double p3, double gammaW) {
    const double h = std::fabs(psi / gammaW);
    // Models of the head need a unit weight of water; van Genuchten an n
    // above 1 and a positive m.
    const bool by_head = model == H::kSimple || model == H::kVanGenuchten || model == H::kGardner;
    if (by_head && !(std::fabs(gammaW) > 0.0)) return 0.0;
    if (model == H::kVanGenuchten && !(p2 > 1.0 && p3 > 0.0)) return 0.0;
    double k = 0.0;
    switch (model) {
        case H::kSimple: k = simple(psi, Ks, gammaW); break;
        case H::kFredlundXing: k = Ks / std::pow(std::log(kE + std::pow(std::fabs(psi) / p1, p2)), p3); break;
        case H::kVanGenuchten: k = van_genuchten(h, Ks, p1, p2, p3); break;
        case H::kBrooksCorey:
            k = std::fabs(psi) <= p2 ? Ks : Ks * std::pow(std::fabs(psi) / p2, -(2.0 + 3.0 * p1));
            break;
        case H::kGardner: k = Ks / (1.0 + p1 * std::pow(h, p2)); break;
        default: return 0.0;
    }
    // Parameters outside a formula's domain (n <= 1, A = 0, no unit weight).
    return std::isfinite(k) ? k : 0.0;
}

void GetHydraulicModelParameters(const CHydraulicProperty& record, double& p1, double& p2, double& p3) {
    p1 = p2 = p3 = 0.0;
    switch (record.model) {
        case H::kFredlundXing:
            p1 = record.fredlund_a;
            p2 = record.fredlund_b;
            p3 = record.fredlund_c;
            break;
        case H::kVanGenuchten:
            p1 = record.van_genuchten_alpha;
            p2 = record.van_genuchten_n;
            p3 = record.GetVanGenuchtenM();
            break;
        case H::kBrooksCorey:
            p1 = record.brooks_corey_lambda;
            p2 = record.brooks_corey_hb;
            break;
        case H::kGardner:
            p1 = record.gardner_a;
            p2 = record.gardner_n;
            break;
        default: break;
    }
}

void SamplePermeabilityCurve(std::vector<CUserDefinedFunction::Point>& out, const CHydraulicProperty& record,
                             double headRange, double gammaW) {
    double p1 = 0.0, p2 = 0.0, p3 = 0.0;
    GetHydraulicModelParameters(record, p1, p2, p3);
    double low = 0.0, high = headRange * gammaW, interval = 0.2 * high;
    NiceAxisRange(low, high, interval, 5);
    const double step = (high - low) * 0.02;
    out.reserve(out.size() + kCurvePoints);
    for (int i = 0; i < kCurvePoints; ++i) {
        CUserDefinedFunction::Point point;
        point.x = low + i * step;
        point.y = ComputePermeability(point.x, record.model, record.ks, p1, p2, p3, gammaW);
        out.push_back(point);
    }
}
