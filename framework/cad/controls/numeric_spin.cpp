#include "framework/cad/controls/numeric_spin.h"

#include <algorithm>
#include <cmath>

#include "plat/text.h"

namespace {

// Trailing zeros of a mantissa, then a bare decimal point.
void trim_fraction(std::string& text, char point) {
    if (text.find(point) == std::string::npos) return;
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == point) text.pop_back();
}

}  // namespace

CNumericSpin::CNumericSpin() = default;

void CNumericSpin::PreSubclassWindow() {
    // The buddy shows a floating-point value, never the integer position.
    item()->ModifyStyle(plat::UDS_SETBUDDYINT, 0);
    SetRange(minimum_, maximum_, step_);
}

void CNumericSpin::SetRange(double minimum, double maximum, double step) {
    minimum_ = minimum;
    maximum_ = maximum;
    step_ = step;
    if (step == 0) return;
    const double positions = std::fabs((maximum - minimum) / step);
    position_range_ = positions >= kMaxPositions || !std::isfinite(positions) ? kMaxPositions
                                                                               : static_cast<int>(positions);
    if (item()) item()->SetRange32(0, position_range_);
    UpdatePosition(GetBuddyValue());
    if (derived_decimals_ == -1) return;
    if (plat::format_double("%g", step).find('e') != std::string::npos) {
        derived_decimals_ = -2;
        return;
    }
    std::string fixed = plat::format_double("%.15f", step);
    const std::size_t point = fixed.find(kDecimalPoint);
    if (point == std::string::npos) {
        derived_decimals_ = 0;
        return;
    }
    while (fixed.back() == '0') fixed.pop_back();
    derived_decimals_ = static_cast<int>(fixed.size() - point - 1);
}

void CNumericSpin::SetValue(double value) {
    SetBuddyText(value);
    UpdatePosition(value);
}

double CNumericSpin::GetBuddyValue() const {
    const plat::DlgItem* buddy = item() ? item()->GetBuddy() : nullptr;
    if (!buddy) return 0;
    const double value = plat::parse_double(buddy->GetWindowText().c_str());
    return std::isfinite(value) ? value : 0;
}

plat::DlgItem* CNumericSpin::SetBuddyText(double value) {
    plat::DlgItem* buddy = item() ? item()->GetBuddy() : nullptr;
    if (!buddy) return nullptr;
    buddy->SetWindowText(format_.empty() ? FormatValue(value) : plat::format_double(format_.c_str(), value));
    return buddy;
}

void CNumericSpin::SetNumberFormat(int decimals) {
    decimals_ = decimals;
    derived_decimals_ = -1;
}

void CNumericSpin::SetFormatString(const char* format) { format_ = format ? format : ""; }

std::string CNumericSpin::FormatValue(double value) const {
    const int decimals = decimals_ != -1 ? decimals_ : derived_decimals_;
    if (decimals < 0) return plat::format_double("%g", value);
    const bool exponent = plat::format_double("%g", value).find('e') != std::string::npos;
    if (exponent && decimals_ == -1) return plat::format_double("%g", value);
    const std::string spec = "%." + std::to_string(decimals) + (exponent ? "e" : "f");
    std::string text = plat::format_double(spec.c_str(), value);
    if (!trim_zeros_) return text;
    if (!exponent) {
        trim_fraction(text, kDecimalPoint);
        return text;
    }
    const std::size_t e = text.find('e');
    std::string mantissa = text.substr(0, e);
    trim_fraction(mantissa, kDecimalPoint);
    return mantissa + text.substr(e);
}

void CNumericSpin::UpdatePosition(double value) {
    if (maximum_ == minimum_ || !item()) return;
    int position = 0;
    if (value < minimum_)
        position = 0;
    else if (value > maximum_)
        position = position_range_;
    else
        position = static_cast<int>(std::floor((value - minimum_) / (maximum_ - minimum_) * position_range_ + 0.5));
    item()->SetPos32(position);
}

bool CNumericSpin::OnNotifyReflect(plat::NotifyMessage& message, long& result) {
    if (message.code != plat::UDN_DELTAPOS) return false;
    OnDeltaPos(message.delta);
    result = 0;
    return true;
}

void CNumericSpin::OnDeltaPos(int delta) {
    double value = GetBuddyValue() + delta * step_;
    const bool wrap = item() && (item()->GetStyle() & plat::UDS_WRAP) != 0;
    const auto tolerance = [&](double bound) {
        return std::max(1e-9, 1e-9 * std::fabs(std::max(value, bound)));
    };
    if (delta < 0) {
        if (value < minimum_ - tolerance(minimum_)) value = wrap ? maximum_ : minimum_;
        if (value > maximum_ + tolerance(maximum_)) value = maximum_;
    } else {
        if (value > maximum_ + tolerance(maximum_)) value = wrap ? minimum_ : maximum_;
        if (value < minimum_ - tolerance(minimum_)) value = minimum_;
    }
    SetBuddyText(value);
}
