/*
 * Keeps the state that concrete strength criteria share: a unit code, a flag and two point tables,
 * while the evaluating methods stay pure virtual. Both tables are PointTable objects, so the first
 * and second sets of methods behave alike and differ only in the member they reach. A table's
 * length is read from x alone, and every path that resizes or replaces x does the same to y, which
 * keeps the pairs matched. Copies between criteria go through the virtual accessors of the source,
 * so an override there decides what is copied.
 */
#include "exchange/strength/strength_criterion.h"

#include <algorithm>

// Old values are not kept: assign overwrites each element with zero even when n equals the present
// count. The tag is left as it was.
void CStrengthCriterion::PointTable::resize(int n) {
    x.assign(std::size_t(std::max(n, 0)), 0.0);
    y.assign(std::size_t(std::max(n, 0)), 0.0);
}

// The arrays must not point into this table, because resize zeroes it before the copy. With n <= 0
// the table becomes empty and null arrays are harmless, as count() is then 0.
void CStrengthCriterion::PointTable::set(int n, const double* xs, const double* ys) {
    if (n >= 1 && (xs == nullptr || ys == nullptr)) return;
    resize(n);
    std::copy(xs, xs + count(), x.begin());
    std::copy(ys, ys + count(), y.begin());
}

// Either array may be null to skip that column. With both null the call only returns the count,
// which a caller can use to size its buffers first.
int CStrengthCriterion::PointTable::get(double* xs, double* ys) const {
    if (xs != nullptr) std::copy(x.begin(), x.end(), xs);
    if (ys != nullptr) std::copy(y.begin(), y.end(), ys);
    return count();
}

CStrengthCriterion::CStrengthCriterion() = default;
CStrengthCriterion::~CStrengthCriterion() = default;

// Stored points are not converted when the code changes. Setting the current code again also
// returns false, so false does not mean the code was out of range.
bool CStrengthCriterion::SetUnitSystem(int code) {
    if (code < 0 || code >= kUnitCodeCount || code == unit_code_) return false;
    unit_code_ = code;
    return true;
}

int CStrengthCriterion::GetUnitSystem() const { return unit_code_; }

void CStrengthCriterion::SetPoints(int count, const double* x, const double* y) { points_.set(count, x, y); }
int CStrengthCriterion::GetPoints(double* x, double* y) const { return points_.get(x, y); }
void CStrengthCriterion::SetPointX(int i, double value) { points_.x[std::size_t(i)] = value; }
double CStrengthCriterion::GetPointX(int i) const { return points_.x[std::size_t(i)]; }
void CStrengthCriterion::SetPointY(int i, double value) { points_.y[std::size_t(i)] = value; }
double CStrengthCriterion::GetPointY(int i) const { return points_.y[std::size_t(i)]; }
void CStrengthCriterion::SetPointsTag(int tag) { points_.tag = tag; }
int CStrengthCriterion::GetPointsTag() const { return points_.tag; }
int CStrengthCriterion::GetPointCount() const { return points_.count(); }
void CStrengthCriterion::ResizePoints(int n) { points_.resize(n); }

void CStrengthCriterion::CopyPointsFrom(const CStrengthCriterion& other) {
    // Without this the resize below would zero the source before it was read.
    if (&other == this) return;
    ResizePoints(other.GetPointCount());
    points_.tag = other.GetPointsTag();
    other.GetPoints(points_.x.data(), points_.y.data());
}

void CStrengthCriterion::ClearPoints() {
    // The tag outlives the clearing.
    if (GetPointCount() > 0) points_.resize(0);
}

void CStrengthCriterion::SetPoints2(int count, const double* x, const double* y) { points2_.set(count, x, y); }
int CStrengthCriterion::GetPoints2(double* x, double* y) const { return points2_.get(x, y); }
void CStrengthCriterion::SetPoint2X(int i, double value) { points2_.x[std::size_t(i)] = value; }
double CStrengthCriterion::GetPoint2X(int i) const { return points2_.x[std::size_t(i)]; }
void CStrengthCriterion::SetPoint2Y(int i, double value) { points2_.y[std::size_t(i)] = value; }
double CStrengthCriterion::GetPoint2Y(int i) const { return points2_.y[std::size_t(i)]; }
void CStrengthCriterion::SetPoints2Tag(int tag) { points2_.tag = tag; }
int CStrengthCriterion::GetPoints2Tag() const { return points2_.tag; }
int CStrengthCriterion::GetPoint2Count() const { return points2_.count(); }
void CStrengthCriterion::ResizePoints2(int n) { points2_.resize(n); }

void CStrengthCriterion::CopyPoints2From(const CStrengthCriterion& other) {
    if (&other == this) return;
    ResizePoints2(other.GetPoint2Count());
    points2_.tag = other.GetPoints2Tag();
    other.GetPoints2(points2_.x.data(), points2_.y.data());
}

void CStrengthCriterion::CopyPointsFromPoints2(const CStrengthCriterion& other) {
    // Through a copy: the other may be this criterion.
    std::vector<double> x(std::size_t(std::max(other.GetPoint2Count(), 0))), y(x.size());
    other.GetPoints2(x.data(), y.data());
    // When other is this criterion, the first table takes the second's values and keeps its own
    // tag.
    const int tag = other.GetPointsTag();
    // The zeros made here are replaced by the moves below; the call still lets an override of
    // ResizePoints learn the new count.
    ResizePoints(int(x.size()));
    points_.x = std::move(x);
    points_.y = std::move(y);
    points_.tag = tag;
}

void CStrengthCriterion::CopyPoints2FromPoints(const CStrengthCriterion& other) {
    std::vector<double> x(std::size_t(std::max(other.GetPointCount(), 0))), y(x.size());
    other.GetPoints(x.data(), y.data());
    const int tag = other.GetPoints2Tag();
    ResizePoints2(int(x.size()));
    points2_.x = std::move(x);
    points2_.y = std::move(y);
    points2_.tag = tag;
}

void CStrengthCriterion::ClearPoints2() {
    if (GetPoint2Count() > 0) points2_.resize(0);
}

void CStrengthCriterion::SetFlag(std::uint8_t flag) { flag_ = flag; }
std::uint8_t CStrengthCriterion::GetFlag() const { return flag_; }
void CStrengthCriterion::Reserved(std::int32_t, std::int32_t, std::int32_t) {}
