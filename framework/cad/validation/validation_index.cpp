#include "framework/cad/validation/validation_index.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMaxCellsPerSide = 4096;
constexpr long kMaxCellsPerBox = 64;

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

int GKT_BoxGrid::cell_x(double x) const {
    const double c = std::floor((x - x0_) / cell_w_);
    if (!(c > 0.0)) return 0;
    return c >= double(nx_ - 1) ? nx_ - 1 : int(c);
}

int GKT_BoxGrid::cell_y(double y) const {
    const double c = std::floor((y - y0_) / cell_h_);
    if (!(c > 0.0)) return 0;
    return c >= double(ny_ - 1) ? ny_ - 1 : int(c);
}

void GKT_BoxGrid::build(std::vector<Box> boxes, double margin) {
    boxes_ = std::move(boxes);
    margin_ = margin;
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
    // About one cell per box, and cells no smaller than the average box.
    const double side = std::sqrt(width * height / double(finite));
    cell_w_ = std::max({side, sum_w / double(finite), width / kMaxCellsPerSide});
    cell_h_ = std::max({side, sum_h / double(finite), height / kMaxCellsPerSide});
    nx_ = std::clamp(int(std::ceil(width / cell_w_)), 1, kMaxCellsPerSide);
    ny_ = std::clamp(int(std::ceil(height / cell_h_)), 1, kMaxCellsPerSide);
    x0_ = left;
    y0_ = bottom;

    const std::size_t cells = std::size_t(nx_) * std::size_t(ny_);
    start_.assign(cells + 1, 0);
    auto placed = [&](const Box& b) {
        if (!finite_box(b)) return false;
        const long w = long(cell_x(b.right) - cell_x(b.left) + 1);
        const long h = long(cell_y(b.top) - cell_y(b.bottom) + 1);
        return w * h <= kMaxCellsPerBox;
    };
    for (std::uint32_t i = 0; i < n; ++i) {
        const Box& b = boxes_[i];
        if (!placed(b)) {
            big_.push_back(i);
            continue;
        }
        for (int y = cell_y(b.bottom); y <= cell_y(b.top); ++y)
            for (int x = cell_x(b.left); x <= cell_x(b.right); ++x) ++start_[std::size_t(y) * nx_ + x + 1];
    }
    for (std::size_t c = 0; c < cells; ++c) start_[c + 1] += start_[c];
    items_.resize(start_[cells]);
    std::vector<std::uint32_t> fill(start_.begin(), start_.end() - 1);
    for (std::uint32_t i = 0; i < n; ++i) {
        const Box& b = boxes_[i];
        if (!placed(b)) continue;
        for (int y = cell_y(b.bottom); y <= cell_y(b.top); ++y)
            for (int x = cell_x(b.left); x <= cell_x(b.right); ++x) items_[fill[std::size_t(y) * nx_ + x]++] = i;
    }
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
    if (nx_ > 0 && finite_box(q)) {
        for (int y = cell_y(q.bottom); y <= cell_y(q.top); ++y) {
            for (int x = cell_x(q.left); x <= cell_x(q.right); ++x) {
                const std::size_t c = std::size_t(y) * nx_ + x;
                for (std::uint32_t k = start_[c]; k < start_[c + 1]; ++k) {
                    const std::uint32_t i = items_[k];
                    if (stamp_[i] == query_id_) continue;
                    stamp_[i] = query_id_;
                    if (overlap(q, boxes_[i])) out.push_back(i);
                }
            }
        }
    } else if (nx_ > 0) {
        // A query without finite bounds meets every placed box it overlaps.
        for (std::uint32_t k = 0; k < items_.size(); ++k) {
            const std::uint32_t i = items_[k];
            if (stamp_[i] == query_id_) continue;
            stamp_[i] = query_id_;
            if (overlap(q, boxes_[i])) out.push_back(i);
        }
    }
    std::sort(out.begin(), out.end());
}
