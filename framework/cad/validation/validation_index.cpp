#include "framework/cad/validation/validation_index.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr long kMaxCellsPerBox = 64;
// Cells no finer than this part of the boxes' span: every cell number fits.
constexpr double kFinestCellPart = 1.0 / 1073741824.0;

bool finite_box(const GKT_BoxGrid::Box& b) {
    return std::isfinite(b.left) && std::isfinite(b.right) && std::isfinite(b.bottom) && std::isfinite(b.top) &&
           std::fabs(b.left) < 1e300 && std::fabs(b.right) < 1e300 && std::fabs(b.bottom) < 1e300 &&
           std::fabs(b.top) < 1e300;
}

}  // namespace

double GKT_BoxGrid::margin_for(double magnitude) {
    const double m = std::fabs(magnitude);
    return 1e-6 * (m > 1.0 ? m : 1.0);
}

double GKT_BoxGrid::coordinate_margin_for(double magnitude) {
    const double tolerance = 1e-9 * std::fabs(magnitude);
    return 2.0 * (tolerance > 1e-9 ? tolerance : 1e-9);
}

std::int64_t GKT_BoxGrid::cell_x(double x) const {
    const double c = std::floor((x - x0_) / cell_w_);
    if (!(c > 0.0)) return 0;
    return c >= double(nx_ - 1) ? nx_ - 1 : std::int64_t(c);
}

std::int64_t GKT_BoxGrid::cell_y(double y) const {
    const double c = std::floor((y - y0_) / cell_h_);
    if (!(c > 0.0)) return 0;
    return c >= double(ny_ - 1) ? ny_ - 1 : std::int64_t(c);
}

void GKT_BoxGrid::cell_items(std::uint64_t cell, std::uint32_t& first, std::uint32_t& last) const {
    const auto it = std::lower_bound(keys_.begin(), keys_.end(), cell);
    if (it == keys_.end() || *it != cell) {
        first = last = 0;
        return;
    }
    const std::size_t k = std::size_t(it - keys_.begin());
    first = start_[k];
    last = start_[k + 1];
}

void GKT_BoxGrid::build(std::vector<Box> boxes, double margin) {
    boxes_ = std::move(boxes);
    margin_ = margin;
    keys_.clear();
    start_.clear();
    items_.clear();
    big_.clear();
    stamp_.assign(boxes_.size(), 0);
    query_id_ = 0;
    nx_ = ny_ = 0;
    const std::size_t n = boxes_.size();
    if (n == 0) return;

    double left = 0.0, right = 0.0, bottom = 0.0, top = 0.0, sum_w = 0.0, sum_h = 0.0;
    std::size_t finite = 0;
    for (Box& b : boxes_) {
        b.left -= margin;
        b.bottom -= margin;
        b.right += margin;
        b.top += margin;
        if (!finite_box(b)) continue;
        if (finite == 0) {
            left = b.left;
            right = b.right;
            bottom = b.bottom;
            top = b.top;
        } else {
            left = std::min(left, b.left);
            right = std::max(right, b.right);
            bottom = std::min(bottom, b.bottom);
            top = std::max(top, b.top);
        }
        sum_w += b.right - b.left;
        sum_h += b.top - b.bottom;
        ++finite;
    }
    if (finite == 0) {
        for (std::uint32_t i = 0; i < n; ++i) big_.push_back(i);
        return;
    }
    const double width = std::max(right - left, 1e-300);
    const double height = std::max(bottom < top ? top - bottom : 0.0, 1e-300);
    // Cells as large as the boxes are on average, so that a box meets a few
    // of them and each of them holds a few boxes.
    cell_w_ = std::max({sum_w / double(finite), width * kFinestCellPart, 1e-300});
    cell_h_ = std::max({sum_h / double(finite), height * kFinestCellPart, 1e-300});
    nx_ = std::max<std::int64_t>(1, std::int64_t(std::ceil(width / cell_w_)));
    ny_ = std::max<std::int64_t>(1, std::int64_t(std::ceil(height / cell_h_)));
    x0_ = left;
    y0_ = bottom;

    // Every (cell, box) pair of the boxes placed, in cell order, then box order.
    std::vector<std::pair<std::uint64_t, std::uint32_t>> placed;
    placed.reserve(finite);
    for (std::uint32_t i = 0; i < n; ++i) {
        const Box& b = boxes_[i];
        if (!finite_box(b)) {
            big_.push_back(i);
            continue;
        }
        const std::int64_t x1 = cell_x(b.left), x2 = cell_x(b.right), y1 = cell_y(b.bottom), y2 = cell_y(b.top);
        if ((x2 - x1 + 1) * (y2 - y1 + 1) > kMaxCellsPerBox) {
            big_.push_back(i);
            continue;
        }
        for (std::int64_t y = y1; y <= y2; ++y)
            for (std::int64_t x = x1; x <= x2; ++x) placed.emplace_back(key(x, y), i);
    }
    std::sort(placed.begin(), placed.end());
    items_.reserve(placed.size());
    for (std::size_t k = 0; k < placed.size(); ++k) {
        if (k == 0 || placed[k].first != placed[k - 1].first) {
            keys_.push_back(placed[k].first);
            start_.push_back(std::uint32_t(items_.size()));
        }
        items_.push_back(placed[k].second);
    }
    start_.push_back(std::uint32_t(items_.size()));
}

void GKT_BoxGrid::query(const Box& box, std::vector<std::uint32_t>& out) const {
    out.clear();
    if (boxes_.empty()) return;
    const Box q{box.left - margin_, box.bottom - margin_, box.right + margin_, box.top + margin_};
    if (++query_id_ == 0) {
        std::fill(stamp_.begin(), stamp_.end(), 0);
        query_id_ = 1;
    }
    for (std::uint32_t i : big_) {
        if (overlap(q, boxes_[i])) out.push_back(i);
    }
    const auto take = [&](std::uint32_t first, std::uint32_t last) {
        for (std::uint32_t k = first; k < last; ++k) {
            const std::uint32_t i = items_[k];
            if (stamp_[i] == query_id_) continue;
            stamp_[i] = query_id_;
            if (overlap(q, boxes_[i])) out.push_back(i);
        }
    };
    if (nx_ > 0 && finite_box(q)) {
        const std::int64_t x1 = cell_x(q.left), x2 = cell_x(q.right), y1 = cell_y(q.bottom), y2 = cell_y(q.top);
        // A query over more cells than hold boxes walks those that do.
        if (double(x2 - x1 + 1) * double(y2 - y1 + 1) <= double(keys_.size())) {
            std::uint32_t first = 0, last = 0;
            for (std::int64_t y = y1; y <= y2; ++y)
                for (std::int64_t x = x1; x <= x2; ++x) {
                    cell_items(key(x, y), first, last);
                    take(first, last);
                }
        } else {
            for (std::size_t k = 0; k < keys_.size(); ++k) {
                const std::int64_t x = std::int64_t(keys_[k] % std::uint64_t(nx_));
                const std::int64_t y = std::int64_t(keys_[k] / std::uint64_t(nx_));
                if (x >= x1 && x <= x2 && y >= y1 && y <= y2) take(start_[k], start_[k + 1]);
            }
        }
    } else if (nx_ > 0) {
        // A query without finite bounds meets every placed box it overlaps.
        take(0, std::uint32_t(items_.size()));
    }
    std::sort(out.begin(), out.end());
}
