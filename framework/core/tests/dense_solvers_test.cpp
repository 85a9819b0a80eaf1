/*
 * Exercises the dense linear solvers and the functions that round an axis range to convenient
 * steps. The solvers work in place: the right-hand side goes in and the solution comes out of the
 * same array, and Gauss-Jordan also turns the matrix into its inverse, so the tests keep the input
 * in a case table and hand over a fresh copy. A result of 1 means solved and 0 means singular or
 * not finite. The axis functions likewise overwrite the minimum and maximum they are given and
 * report the step beside them.
 */
#include "framework/core/dense_solvers.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

namespace {

// A matrix of the solver's own layout, freed with the solver's own function.
class Matrix {
public:
    // The rows must form a square matrix, since n_ is taken from their number and used for the
    // columns too.
    explicit Matrix(const std::vector<std::vector<double>>& rows)
        : n_(static_cast<int>(rows.size())), a_(AllocMatrix(n_)), b_(AllocVector(n_)) {
        for (int i = 0; i < n_; ++i)
            for (int j = 0; j < n_; ++j) a_[i][j] = rows[i][j];
    }
    ~Matrix() {
        FreeMatrix(n_, a_);
        FreeVector(n_, b_);
    }
    // Both pointers are owned, so a member-wise copy would free them twice.
    Matrix(const Matrix&) = delete;
    Matrix& operator=(const Matrix&) = delete;

    // Must stay declared before a_ and b_: members are initialized in declaration order, and both
    // allocations read n_.
    int n_;
    double** a_;
    double* b_;
};

TEST(DenseSolvers, AllocatesZeros) {
    double** a = AllocMatrix(3);
    double* v = AllocVector(3);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(v, nullptr);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(v[i], 0.0);
        for (int j = 0; j < 3; ++j) EXPECT_EQ(a[i][j], 0.0);
    }
    FreeMatrix(3, a);
    FreeVector(3, v);
    // A size of zero or less yields null rather than an empty block.
    EXPECT_EQ(AllocMatrix(0), nullptr);
    EXPECT_EQ(AllocVector(-1), nullptr);
}

struct GaussCase {
    const char* name;
    std::vector<std::vector<double>> a;
    std::vector<double> b;
    int result;
    // Left empty in the singular cases, where it is not read.
    std::vector<double> x;
};

TEST(DenseSolvers, GaussJordanSolvesAndInverts) {
    const GaussCase cases[] = {
        {"exchanged rows", {{0, 1}, {1, 0}}, {3, 4}, 1, {4, 3}},
        {"three unknowns", {{2, 1, -1}, {-3, -1, 2}, {-2, 1, 2}}, {8, -11, -3}, 1, {2, 3, -1}},
        {"one unknown", {{4}}, {2}, 1, {0.5}},
        // Rows and columns of very different scales, as a spline's kernel beside its plane
        // terms: the small last pivot is no sign of singularity.
        {"mixed scales", {{2e8, 1}, {1, 3e-8}}, {3e4, 4e-4}, 1, {1e-4, 1e4}},
        {"hilbert", {{1, 1. / 2, 1. / 3, 1. / 4}, {1. / 2, 1. / 3, 1. / 4, 1. / 5},
                     {1. / 3, 1. / 4, 1. / 5, 1. / 6}, {1. / 4, 1. / 5, 1. / 6, 1. / 7}},
         {25. / 12, 77. / 60, 19. / 20, 319. / 420}, 1, {1, 1, 1, 1}},
    };
    for (const GaussCase& c : cases) {
        SCOPED_TRACE(c.name);
        Matrix m(c.a);
        const int n = m.n_;
        for (int i = 0; i < n; ++i) m.b_[i] = c.b[i];
        // Overwrites both arrays. In "exchanged rows" the first pivot is 0, so the solver has to
        // exchange: row 0 says x1 = 3 and row 1 says x0 = 4, giving {4, 3}.
        ASSERT_EQ(SolveGaussJordan(n, m.a_, m.b_), c.result);
        for (int i = 0; i < n; ++i) EXPECT_NEAR(m.b_[i], c.x[i], 1e-9 * (1 + std::fabs(c.x[i])));
        // The matrix now holds the inverse.
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                double sum = 0;
                double size = 0;
                for (int k = 0; k < n; ++k) {
                    sum += c.a[i][k] * m.a_[k][j];
                    // Adds up the magnitudes of the terms, because cancellation leaves an error in
                    // proportion to them. In "mixed scales" the determinant is 5 and entry (0, 1)
                    // of the product is -4e7 + 4e7: the sum is 0 but size is 8e7, which allows an
                    // error of about 8e-5.
                    size += std::fabs(c.a[i][k] * m.a_[k][j]);
                }
                EXPECT_NEAR(sum, i == j ? 1.0 : 0.0, 1e-12 * (1 + size)) << i << "," << j;
            }
    }
}

TEST(DenseSolvers, GaussJordanReportsSingularSystems) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const GaussCase cases[] = {
        {"zero row", {{1, 2}, {0, 0}}, {1, 1}, 0, {}},
        {"dependent rows", {{1, 2}, {2, 4}}, {1, 2}, 0, {}},
        {"pivot 1e-17 in a well scaled system", {{1, 0}, {0, 1e-17}}, {1, 1}, 0, {}},
        // Rounding leaves a last pivot near 1e-16 instead of 0.
        {"singular to rounding", {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, {1, 2, 3}, 0, {}},
        // Rounding leaves pivots far above 1e-16 in these: only the scale tells.
        {"singular at a large scale", {{1e3, 2e3, 3e3}, {4e3, 5e3, 6e3}, {7e3, 8e3, 9e3}}, {1, 1, 1}, 0, {}},
        {"first row the sum of the others", {{3e5, 7e5, 1.1e6}, {2e5, 5.1e5, 8.2e5}, {1e5, 1.9e5, 2.8e5}},
         {1, 1, 1}, 0, {}},
        {"differing in the last bit", {{1e8, 1e8}, {1e8, 1e8 + 1.4901161193847656e-08}}, {1, 1}, 0, {}},
        {"not a number", {{1, 0}, {0, nan}}, {1, 1}, 0, {}},
        {"infinite right-hand side", {{1, 0}, {0, 1}}, {1, std::numeric_limits<double>::infinity()}, 0, {}},
    };
    for (const GaussCase& c : cases) {
        SCOPED_TRACE(c.name);
        Matrix m(c.a);
        for (int i = 0; i < m.n_; ++i) m.b_[i] = c.b[i];
        // Only the result is checked, as the contents of the arrays after a failure are not
        // compared here. The last case has the identity as its matrix, so an infinite right-hand
        // side alone must bring 0.
        EXPECT_EQ(SolveGaussJordan(m.n_, m.a_, m.b_), 0);
    }
    EXPECT_EQ(SolveGaussJordan(0, nullptr, nullptr), 0);
}

// A large system's rows updated on several threads give the same bits as on
// one: solvable and singular, with ties between pivot candidates.
TEST(DenseSolvers, GaussJordanOnThreadsGivesTheSameBits) {
    const int n = 300;
    for (const bool singular : {false, true}) {
        SCOPED_TRACE(singular ? "singular" : "solvable");
        std::vector<std::vector<double>> rows(n, std::vector<double>(n));
        std::vector<double> rhs(n);
        for (int i = 0; i < n; ++i) {
            // Points on a small grid: many equal distances, so equal entries.
            const double xi = i % 17, yi = i / 17;
            for (int j = 0; j < n; ++j) {
                // The points lie 17 to a row: i = 20 is at (3, 1).
                const double dx = xi - j % 17, dy = yi - j / 17;
                const double r2 = dx * dx + dy * dy;
                // Without the guard the diagonal would be 0 * log(0), which is NaN.
                rows[i][j] = r2 > 0 ? r2 * std::log(r2) : 0.0;
            }
            rows[i][i] += 1.0 + (i % 5);
            rhs[i] = std::sin(i);
        }
        // Two identical rows make the matrix singular, while the right-hand side stays as it was.
        if (singular) rows[n - 1] = rows[3];
        Matrix one(rows), many(rows);
        for (int i = 0; i < n; ++i) one.b_[i] = many.b_[i] = rhs[i];
        const int result = SolveGaussJordan(n, one.a_, one.b_);
        EXPECT_EQ(result, singular ? 0 : 1);
        EXPECT_EQ(SolveGaussJordan(n, many.a_, many.b_, 4), result);
        for (int i = 0; i < n; ++i) {
            // Comparing bytes is stricter than ==, which takes 0.0 and -0.0 as equal. It also
            // applies to the singular run, so what a failed solve leaves behind must not depend on
            // the threads either.
            ASSERT_EQ(std::memcmp(&one.b_[i], &many.b_[i], sizeof(double)), 0) << i;
            ASSERT_EQ(std::memcmp(one.a_[i], many.a_[i], n * sizeof(double)), 0) << i;
        }
    }
}

TEST(DenseSolvers, Solve3x3) {
    struct Case {
        const char* name;
        // Row by row: m[3] is the first entry of the second row.
        double m[9];
        double b[3];
        int result;
        double x[3];
    };
    const double big = 5e6;
    // Cases with result 0 repeat b as x, because a failed solve must leave the right-hand side
    // untouched.
    const Case cases[] = {
        {"identity", {1, 0, 0, 0, 1, 0, 0, 0, 1}, {7, -8, 9}, 1, {7, -8, 9}},
        {"known system", {2, 1, -1, -3, -1, 2, -2, 1, 2}, {8, -11, -3}, 1, {2, 3, -1}},
        // Plane z = 2x + 3y + 1 through three samples 10 m apart at map coordinates.
        {"plane far from the origin", {big, big, 1, big + 10, big, 1, big, big + 10, 1},
         {5 * big + 1, 5 * big + 21, 5 * big + 31}, 1, {2, 3, 1}},
        {"two equal rows", {1, 2, 3, 1, 2, 3, 0, 0, 1}, {1, 2, 3}, 0, {1, 2, 3}},
        {"singular", {1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 2, 3}, 0, {1, 2, 3}},
        // Rounding leaves these determinants slightly off zero.
        {"singular to rounding", {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9}, {1, 2, 3}, 0, {1, 2, 3}},
        {"first row the sum of the others", {1.1, 2.2, 3.3, 0.7, 1.3, 2.0, 0.4, 0.9, 1.3}, {1, 2, 3}, 0, {1, 2, 3}},
        {"collinear samples", {0, 0, 1, 1, 1e-9, 1, 2, 2e-9, 1}, {1, 2, 3}, 0, {1, 2, 3}},
        {"not a number", {1, 0, 0, 0, std::nan(""), 0, 0, 0, 1}, {1, 2, 3}, 0, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double b[3] = {c.b[0], c.b[1], c.b[2]};
        ASSERT_EQ(Solve3x3(c.m, b), c.result);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(b[i], c.x[i], 1e-6) << i;
    }
}

struct RangeCase {
    const char* name;
    double min;
    double max;
    int n;
    double nice_min;
    double nice_max;
    double step;
};

void expect_range(void (*function)(double&, double&, double&, int), const RangeCase& c) {
    SCOPED_TRACE(c.name);
    double min = c.min;
    double max = c.max;
    // A negative start value shows up in the comparison if the function fails to set the step.
    double step = -1;
    function(min, max, step, c.n);
    EXPECT_DOUBLE_EQ(min, c.nice_min);
    EXPECT_DOUBLE_EQ(max, c.nice_max);
    EXPECT_DOUBLE_EQ(step, c.step);
    // EXPECT_DOUBLE_EQ takes -0.0 for 0.0, so the sign needs its own check.
    EXPECT_FALSE(std::signbit(min) && min == 0) << "negative zero";
}

TEST(DenseSolvers, NiceAxisRange) {
    // The result spans exactly n steps: from -3 to 7 with n = 5 it becomes -5 + 5 * 2.5 = 7.5.
    const RangeCase cases[] = {
        {"zero to ten", 0, 10, 5, 0, 12.5, 2.5},
        {"negative start", -3, 7, 5, -5, 7.5, 2.5},
        {"below one", 0, 1, 4, 0, 1.2, 0.3},
        {"hundreds", 0, 100, 10, 0, 150, 15},
        // Half-decade multiples, so an axis over 0.36 steps by 0.065.
        {"hundredths", 0, 0.36, 6, 0, 0.39, 0.065},
        {"positive start", 3, 17, 4, 0, 20, 5},
        {"reversed stays", 10, 0, 5, 10, 0, -2},
    };
    for (const RangeCase& c : cases) expect_range(NiceAxisRange, c);
}

TEST(DenseSolvers, NiceAxisRangeWithStep) {
    // The top must lie beyond the given maximum: from 0 with n = 5, a step of 2 ends at 10, which
    // does for 9 but not for 10, so that case moves on to 2.5. When no candidate fits, the range
    // stays and the step is its width over n, here (11 - 9) / 1 = 2.
    const RangeCase cases[] = {
        {"exact fit is not accepted", 0, 10, 5, 0, 12.5, 2.5},
        {"fits with two", 0, 9, 5, 0, 10, 2},
        {"negative start", -3, 7, 5, -5, 7.5, 2.5},
        {"positive start rounds down", 12, 87, 5, 0, 100, 20},
        {"tenths", 0, 0.9, 4, 0, 1, 0.25},
        {"no candidate fits", 9, 11, 1, 9, 11, 2},
    };
    for (const RangeCase& c : cases) expect_range(NiceAxisRangeWithStep, c);
}

TEST(DenseSolvers, ZeroWidthRangesWidenAroundTheirValue) {
    struct Case {
        const char* name;
        void (*function)(double&, double&, double&, int);
        double value;
        // The least distance each end must move away from the value.
        double tol;
    };
    const Case cases[] = {
        {"half steps at five", NiceAxisRange, 5, 1e-5},
        {"half steps at zero", NiceAxisRange, 0, 1e-6},
        {"round steps at five", NiceAxisRangeWithStep, 5, 1e-8},
        {"round steps at zero", NiceAxisRangeWithStep, 0, 1e-9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double min = c.value;
        double max = c.value;
        double step = 0;
        c.function(min, max, step, 5);
        // The factor 0.999 leaves room for rounding when the tolerance is added to the value.
        EXPECT_LE(min, c.value - c.tol * 0.999);
        EXPECT_GE(max, c.value + c.tol * 0.999);
        // Bounds the widening from above, so that a range blown up far beyond the tolerance fails
        // as well.
        EXPECT_LT(max - min, 100 * c.tol);
        EXPECT_GT(step, 0);
        EXPECT_NEAR(max - min, 5 * step, 1e-12);
    }
}

}  // namespace
