#include "mesh/generator/robust_predicates.h"

#include <cmath>
#include <cstddef>
#include <vector>

// Exact sums and products of doubles after the error-free transformations
// of Dekker and Knuth, and the filters and error bounds of Shewchuk's
// adaptive predicates. Every step assumes round-to-nearest-even double
// arithmetic without extended precision and without contraction into fused
// multiply-adds (x86-64 SSE2 with -ffp-contract=off).
namespace {

using robust_predicates::detail::kEpsilon;

// The constant that splits a double into two halves of 26 bits.
constexpr double kSplitter = 0x1p27 + 1.0;

constexpr double kOrientBoundB = (2.0 + 12.0 * kEpsilon) * kEpsilon;
constexpr double kOrientBoundC = (9.0 + 64.0 * kEpsilon) * kEpsilon * kEpsilon;
constexpr double kResultBound = (3.0 + 8.0 * kEpsilon) * kEpsilon;

// x + y == a + b exactly, x the rounded sum.
inline void TwoSum(double a, double b, double& x, double& y) {
    x = a + b;
    const double bv = x - a;
    const double av = x - bv;
    y = (a - av) + (b - bv);
}

// The same when |a| >= |b| (or a is 0).
inline void FastTwoSum(double a, double b, double& x, double& y) {
    x = a + b;
    y = b - (x - a);
}

// x + y == a - b exactly.
inline void TwoDiff(double a, double b, double& x, double& y) {
    x = a - b;
    const double bv = a - x;
    const double av = x + bv;
    y = (a - av) + (bv - b);
}

// The rounding error of x = a - b.
inline double DiffTail(double a, double b, double x) {
    const double bv = a - x;
    const double av = x + bv;
    return (a - av) + (bv - b);
}

inline void Split(double a, double& hi, double& lo) {
    const double c = kSplitter * a;
    const double big = c - a;
    hi = c - big;
    lo = a - hi;
}

// x + y == a * b exactly.
inline void TwoProduct(double a, double b, double& x, double& y) {
    x = a * b;
    double ahi, alo, bhi, blo;
    Split(a, ahi, alo);
    Split(b, bhi, blo);
    const double err1 = x - ahi * bhi;
    const double err2 = err1 - alo * bhi;
    const double err3 = err2 - ahi * blo;
    y = alo * blo - err3;
}

// An expansion: non-overlapping components in increasing magnitude, zeros
// left out (one 0 for the value zero). Its sign is that of its last component.
using Expansion = std::vector<double>;

Expansion OfDifference(double a, double b) {
    double x, y;
    TwoDiff(a, b, x, y);
    if (y == 0.0) return {x};
    return {y, x};
}

// e + f, merging the components by magnitude.
Expansion Sum(const Expansion& e, const Expansion& f) {
    Expansion h;
    h.reserve(e.size() + f.size());
    std::size_t i = 0, j = 0;
    auto next = [&]() {
        // The smaller in magnitude of the two next components.
        if (j >= f.size() || (i < e.size() && std::fabs(e[i]) < std::fabs(f[j]))) return e[i++];
        return f[j++];
    };
    double q = next();
    if (i < e.size() || j < f.size()) {
        double qnew, hh;
        FastTwoSum(next(), q, qnew, hh);
        q = qnew;
        if (hh != 0.0) h.push_back(hh);
        while (i < e.size() || j < f.size()) {
            TwoSum(q, next(), qnew, hh);
            q = qnew;
            if (hh != 0.0) h.push_back(hh);
        }
    }
    if (q != 0.0 || h.empty()) h.push_back(q);
    return h;
}

Expansion Negated(Expansion e) {
    for (double& c : e) c = -c;
    return e;
}

// e * b.
Expansion Scale(const Expansion& e, double b) {
    Expansion h;
    h.reserve(2 * e.size());
    double q, hh;
    TwoProduct(e[0], b, q, hh);
    if (hh != 0.0) h.push_back(hh);
    for (std::size_t i = 1; i < e.size(); ++i) {
        double p1, p0, sum;
        TwoProduct(e[i], b, p1, p0);
        TwoSum(q, p0, sum, hh);
        if (hh != 0.0) h.push_back(hh);
        FastTwoSum(p1, sum, q, hh);
        if (hh != 0.0) h.push_back(hh);
    }
    if (q != 0.0 || h.empty()) h.push_back(q);
    return h;
}

Expansion Product(const Expansion& e, const Expansion& f) {
    Expansion h = Scale(e, f[0]);
    for (std::size_t j = 1; j < f.size(); ++j) h = Sum(h, Scale(e, f[j]));
    return h;
}

// a * d - b * c.
Expansion CrossTerm(const Expansion& a, const Expansion& b, const Expansion& c, const Expansion& d) {
    return Sum(Product(a, d), Negated(Product(b, c)));
}

double Estimate(const Expansion& e) {
    double sum = 0.0;
    for (double c : e) sum += c;
    return sum;
}

double OrientExact(const DPoint& a, const DPoint& b, const DPoint& c) {
    const Expansion acx = OfDifference(a.x, c.x), acy = OfDifference(a.y, c.y);
    const Expansion bcx = OfDifference(b.x, c.x), bcy = OfDifference(b.y, c.y);
    return CrossTerm(acx, acy, bcx, bcy).back();
}

// The stages after the first filter: the products of the rounded
// differences exactly, then with the differences' rounding errors to first
// order, then everything exactly.
double OrientAdaptive(const DPoint& a, const DPoint& b, const DPoint& c, double detsum) {
    const double acx = a.x - c.x, bcx = b.x - c.x, acy = a.y - c.y, bcy = b.y - c.y;
    double left, left_tail, right, right_tail;
    TwoProduct(acx, bcy, left, left_tail);
    TwoProduct(acy, bcx, right, right_tail);
    const Expansion products = Sum({left_tail, left}, {-right_tail, -right});
    double det = Estimate(products);
    double bound = kOrientBoundB * detsum;
    if (det >= bound || -det >= bound) return det;
    const double acx_tail = DiffTail(a.x, c.x, acx), bcx_tail = DiffTail(b.x, c.x, bcx);
    const double acy_tail = DiffTail(a.y, c.y, acy), bcy_tail = DiffTail(b.y, c.y, bcy);
    if (acx_tail == 0.0 && bcx_tail == 0.0 && acy_tail == 0.0 && bcy_tail == 0.0) return det;
    bound = kOrientBoundC * detsum + kResultBound * std::fabs(det);
    det += (acx * bcy_tail + bcy * acx_tail) - (acy * bcx_tail + bcx * acy_tail);
    if (det >= bound || -det >= bound) return det;
    return OrientExact(a, b, c);
}

double InCircleExact(const DPoint& a, const DPoint& b, const DPoint& c, const DPoint& d) {
    const Expansion adx = OfDifference(a.x, d.x), ady = OfDifference(a.y, d.y);
    const Expansion bdx = OfDifference(b.x, d.x), bdy = OfDifference(b.y, d.y);
    const Expansion cdx = OfDifference(c.x, d.x), cdy = OfDifference(c.y, d.y);
    const Expansion bc = CrossTerm(bdx, bdy, cdx, cdy);
    const Expansion ca = CrossTerm(cdx, cdy, adx, ady);
    const Expansion ab = CrossTerm(adx, ady, bdx, bdy);
    const Expansion alift = Sum(Product(adx, adx), Product(ady, ady));
    const Expansion blift = Sum(Product(bdx, bdx), Product(bdy, bdy));
    const Expansion clift = Sum(Product(cdx, cdx), Product(cdy, cdy));
    return Sum(Sum(Product(alift, bc), Product(blift, ca)), Product(clift, ab)).back();
}

}  // namespace

namespace robust_predicates::detail {

double OrientSlow(const DPoint& a, const DPoint& b, const DPoint& c, double detsum) {
    return OrientAdaptive(a, b, c, detsum);
}

double InCircleSlow(const DPoint& a, const DPoint& b, const DPoint& c, const DPoint& d) {
    return InCircleExact(a, b, c, d);
}

}  // namespace robust_predicates::detail
