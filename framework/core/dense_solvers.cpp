#include "framework/core/dense_solvers.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace {

// The rows a thread takes at a time in a Gauss-Jordan step, and the
// smallest system whose steps are worth sharing between threads.
constexpr int kRowsPerBlock = 32;
constexpr int kSmallestThreadedSystem = 256;

bool all_finite(int n, const double* v) {
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i])) return false;
    return true;
}

// v times 10^p, dividing for negative p so that round values such as 0.25 come out exact.
double scaled(double v, double p) {
    return p >= 0 ? v * std::pow(10.0, p) : v / std::pow(10.0, -p);
}

// The decade of an axis step: log10 truncated towards zero, pulled one decade down below 1.
double decade_of(double d) {
    double l = std::log10(d);
    if (d < 1) l -= 0.99999;
    return std::trunc(l);
}

double without_negative_zero(double v) { return v == 0 ? 0.0 : v; }

bool usable_range(double lo, double hi, int n) {
    return std::isfinite(lo) && std::isfinite(hi) && hi >= lo && std::isfinite((hi - lo) / n);
}

}  // namespace

double** AllocMatrix(int n) {
    if (n < 1) return nullptr;
    auto** rows = static_cast<double**>(std::calloc(static_cast<std::size_t>(n), sizeof(double*)));
    if (!rows) return nullptr;
    for (int i = 0; i < n; ++i) {
        rows[i] = static_cast<double*>(std::calloc(static_cast<std::size_t>(n), sizeof(double)));
        if (!rows[i]) {
            FreeMatrix(i, rows);
            return nullptr;
        }
    }
    return rows;
}

void FreeMatrix(int n, double** matrix) {
    if (!matrix) return;
    for (int i = 0; i < n; ++i) std::free(matrix[i]);
    std::free(matrix);
}

double* AllocVector(int n) {
    if (n < 1) return nullptr;
    return static_cast<double*>(std::calloc(static_cast<std::size_t>(n), sizeof(double)));
}

void FreeVector(int, double* vector) { std::free(vector); }

int SolveGaussJordan(int n, double** a, double* b, int threads) {
    if (n < 1 || !a || !b) return 0;
    const auto count = static_cast<std::size_t>(n);
    int* pivots = static_cast<int*>(std::calloc(count, sizeof(int)));
    int* pivot_row = static_cast<int*>(std::calloc(count, sizeof(int)));
    int* pivot_col = static_cast<int*>(std::calloc(count, sizeof(int)));
    // Largest magnitude of each row (following the row through exchanges) and of each column.
    double* row_scale = static_cast<double*>(std::calloc(count, sizeof(double)));
    double* col_scale = static_cast<double*>(std::calloc(count, sizeof(double)));
    // Each row's pivot candidate: its magnitude and column.
    double* row_big = static_cast<double*>(std::calloc(count, sizeof(double)));
    int* row_at = static_cast<int*>(std::calloc(count, sizeof(int)));
    auto finish = [&](int result) {
        std::free(pivots);
        std::free(pivot_row);
        std::free(pivot_col);
        std::free(row_scale);
        std::free(col_scale);
        std::free(row_big);
        std::free(row_at);
        return result;
    };
    if (!pivots || !pivot_row || !pivot_col || !row_scale || !col_scale || !row_big || !row_at) return finish(0);
    if (!all_finite(n, b)) return finish(0);
    for (int i = 0; i < n; ++i) {
        if (!all_finite(n, a[i])) return finish(0);
        for (int j = 0; j < n; ++j) {
            const double v = std::fabs(a[i][j]);
            row_scale[i] = std::fmax(row_scale[i], v);
            col_scale[j] = std::fmax(col_scale[j], v);
        }
    }

    // The pivot is the last entry of largest magnitude, in row order, among
    // the rows and columns not pivoted yet. Each row keeps its own candidate,
    // found again as the row is updated, so that a step reads every row once
    // and the rows can be updated side by side.
    const auto row_candidate = [&](int j) {
        double big = 0;
        int at = -1;
        const double* row = a[j];
        for (int k = 0; k < n; ++k) {
            if (pivots[k] == 0 && std::fabs(row[k]) >= big) {
                big = std::fabs(row[k]);
                at = k;
            }
        }
        row_big[j] = big;
        row_at[j] = at;
    };
    int c = -1;  // the step's pivot row and column
    const auto eliminate = [&](int first, int end) {
        for (int l = first; l < end; ++l) {
            if (l == c) continue;
            const double t = a[l][c];
            a[l][c] = 0.0;
            for (int k = 0; k < n; ++k) a[l][k] -= a[c][k] * t;
            b[l] -= b[c] * t;
            if (pivots[l] != 1) row_candidate(l);
        }
    };
    for (int j = 0; j < n; ++j) row_candidate(j);

    // The rows of a step go in blocks to whichever thread takes them first,
    // so that a thread the system holds back holds back no step. The claim
    // is the step (counted from 1) in the high half, the next block in the
    // low half; the calling thread posts each step and waits for its blocks.
    const int blocks = (n + kRowsPerBlock - 1) / kRowsPerBlock;
    const int wanted = n < kSmallestThreadedSystem ? 1 : std::clamp(threads, 1, blocks);
    constexpr std::uint64_t kStop = ~std::uint64_t(0);
    std::atomic<std::uint64_t> claim{0};
    std::atomic<int> blocks_done{0};
    // Blocks of whatever step the claim shows: it was read after the step was posted.
    const auto take_blocks = [&](std::uint64_t seen) {
        while ((seen & 0xffffffffu) < std::uint64_t(blocks)) {
            if (!claim.compare_exchange_weak(seen, seen + 1, std::memory_order_acquire)) continue;
            const int first = int(seen & 0xffffffffu) * kRowsPerBlock;
            eliminate(first, std::min(n, first + kRowsPerBlock));
            blocks_done.fetch_add(1, std::memory_order_release);
            seen = claim.load(std::memory_order_acquire);
        }
        return seen;
    };
    std::vector<std::thread> workers;
    if (wanted > 1) {
        workers.reserve(static_cast<std::size_t>(wanted - 1));
        for (int t = 1; t < wanted; ++t) {
            try {
                workers.emplace_back([&] {
                    for (std::uint64_t seen = 0; seen != kStop;) {
                        claim.wait(seen, std::memory_order_acquire);
                        seen = take_blocks(claim.load(std::memory_order_acquire));
                    }
                });
            } catch (const std::system_error&) {
                break;  // the threads there are take every block
            }
        }
    }
    const auto end = [&](int result) {
        if (!workers.empty()) {
            claim.store(kStop, std::memory_order_release);
            claim.notify_all();
            for (std::thread& worker : workers) worker.join();
        }
        return finish(result);
    };

    for (int i = 0; i < n; ++i) {
        double big = 0;
        int r = -1;
        c = -1;
        for (int j = 0; j < n; ++j) {
            if (pivots[j] == 1 || row_at[j] < 0) continue;
            if (row_big[j] >= big) {
                big = row_big[j];
                r = j;
                c = row_at[j];
            }
        }
        if (r < 0) return end(0);
        ++pivots[c];
        if (r != c) {
            std::swap(a[r], a[c]);
            std::swap(b[r], b[c]);
            std::swap(row_scale[r], row_scale[c]);
        }
        pivot_row[i] = r;
        pivot_col[i] = c;

        // Full pivoting bounds every update of an entry by the entry's row and column
        // scale, so a pivot below n steps of that rounding is zero in all but name.
        const double pivot = a[c][c];
        const double rounding = 2.0 * n * DBL_EPSILON * std::fmin(row_scale[c], col_scale[c]);
        if (std::fabs(pivot) < std::fmax(1e-16, rounding)) return end(0);

        const double inverse = 1.0 / pivot;
        a[c][c] = 1.0;
        for (int k = 0; k < n; ++k) a[c][k] *= inverse;
        b[c] *= inverse;
        if (workers.empty()) {
            eliminate(0, n);
            continue;
        }
        blocks_done.store(0, std::memory_order_relaxed);
        claim.store(std::uint64_t(i + 1) << 32, std::memory_order_release);
        claim.notify_all();
        take_blocks(claim.load(std::memory_order_acquire));
        while (blocks_done.load(std::memory_order_acquire) < blocks) std::this_thread::yield();
    }
    for (int i = n - 1; i >= 0; --i) {
        if (pivot_row[i] == pivot_col[i]) continue;
        for (int k = 0; k < n; ++k) std::swap(a[k][pivot_row[i]], a[k][pivot_col[i]]);
    }
    return end(all_finite(n, b) ? 1 : 0);
}

int Solve3x3(const double m[9], double b[3]) {
    const double m00 = m[0], m01 = m[1], m02 = m[2];
    const double m10 = m[3], m11 = m[4], m12 = m[5];
    const double m20 = m[6], m21 = m[7], m22 = m[8];
    const double c00 = m11 * m22 - m21 * m12;
    const double c10 = m21 * m02 - m22 * m01;
    const double c20 = m12 * m01 - m11 * m02;
    const double det = c00 * m00 + c10 * m10 + c20 * m20;
    if (det == 0 || !std::isfinite(det)) return 0;
    // The rounding error of the expansion above stays below a few units of the
    // sum of the magnitudes of its products; a determinant inside that is noise.
    const double magnitude = std::fabs(m00) * (std::fabs(m11 * m22) + std::fabs(m21 * m12)) +
                             std::fabs(m10) * (std::fabs(m21 * m02) + std::fabs(m22 * m01)) +
                             std::fabs(m20) * (std::fabs(m12 * m01) + std::fabs(m11 * m02));
    if (std::fabs(det) <= 8.0 * DBL_EPSILON * magnitude) return 0;
    const double b0 = b[0], b1 = b[1], b2 = b[2];
    const double x = (c00 * b0 + c10 * b1 + c20 * b2) / det;
    const double y = (m20 * (m12 * b0 - m02 * b1) + m00 * (m22 * b1 - m12 * b2) + m10 * (m02 * b2 - m22 * b0)) / det;
    const double z = (m00 * (m11 * b2 - m21 * b1) + m20 * (m01 * b1 - m11 * b0) + m10 * (m21 * b0 - m01 * b2)) / det;
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return 0;
    b[0] = x;
    b[1] = y;
    b[2] = z;
    return 1;
}

void NiceAxisRange(double& min, double& max, double& step, int n) {
    assert(n >= 1);
    if (n < 1) n = 1;
    if (!usable_range(min, max, n)) {
        step = (max - min) / n;
        return;
    }
    double lo = min;
    double hi = max;
    const double tol = std::fmax(1e-6, (std::fabs(lo) + std::fabs(hi)) * 1e-6);
    double d = (hi - lo) / n;
    if (std::fabs(d) < tol) {
        hi += tol;
        lo -= tol;
        d = (hi - lo) / n;
    }
    const double p = decade_of(d);
    const double h = std::trunc(2.0 * d / scaled(1.0, p) + 1.0) * 0.5;
    double s = scaled(h, p);
    const double increment = scaled(std::trunc(2.0 * h + 2.0) * 0.5, p) - s;
    lo = lo < 0 ? s * std::trunc(lo / s - 0.9999) : s * std::trunc(lo / s);
    if (!(increment > 0)) {
        step = d;
        return;
    }
    while (lo + n * s < hi) s += increment;
    hi = lo + n * s;
    if (!std::isfinite(lo) || !std::isfinite(hi)) {
        step = d;
        return;
    }
    min = without_negative_zero(lo);
    max = without_negative_zero(hi);
    step = s;
}

void NiceAxisRangeWithStep(double& min, double& max, double& step, int n) {
    assert(n >= 1);
    if (n < 1) n = 1;
    const double d = (max - min) / n;
    if (!usable_range(min, max, n)) {
        step = d;
        return;
    }
    const double tol = std::fmax(1e-9, (std::fabs(min) + std::fabs(max)) * 1e-9);
    if (std::fabs(d) < tol) {
        max += tol;
        min -= tol;
        step = (max - min) / n;
        return;
    }
    step = d;
    const double p = decade_of(d);
    static const double factors[4] = {1.0, 2.0, 2.5, 5.0};
    auto candidate = [&](int k) { return scaled(factors[k % 4], p + k / 4); };
    // d lies below ten times the decade, so the first fitting value comes within five.
    int first = 0;
    while (first < 8 && candidate(first) < d) ++first;
    for (int k = first; k < first + 4; ++k) {
        const double s = candidate(k);
        const double m = min > 0 ? s * std::trunc(min / s) : s * std::trunc(min / s - 0.9999999);
        const double top = m + n * s;
        if (top > max && std::isfinite(top)) {
            min = without_negative_zero(m);
            max = without_negative_zero(top);
            step = s;
            return;
        }
    }
}
