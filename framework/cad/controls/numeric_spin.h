#pragma once

#include <string>

#include "plat/dialog.h"

// A spin control that steps the floating-point number in its buddy edit
// between a minimum and a maximum, writing it back with as many decimals as
// the step needs. The control's integer positions 0..position range stand for
// minimum..maximum.
class CNumericSpin : public plat::ControlWnd {
public:
    static constexpr int kMaxPositions = 0x7FFF;

    CNumericSpin();

    void SetRange(double minimum, double maximum, double step);
    void SetValue(double value);
    // 0 without a buddy.
    double GetBuddyValue() const;
    plat::DlgItem* SetBuddyText(double value);
    // Fixed decimals (-1: automatic); stops deriving them from the step.
    void SetNumberFormat(int decimals);
    // A printf format for the buddy's text; null or empty: FormatValue.
    void SetFormatString(const char* format);
    std::string FormatValue(double value) const;

    double minimum() const { return minimum_; }
    double maximum() const { return maximum_; }
    double step() const { return step_; }
    int position_range() const { return position_range_; }
    int derived_decimals() const { return derived_decimals_; }
    void set_trim_zeros(bool trim) { trim_zeros_ = trim; }

    void PreSubclassWindow() override;
    bool OnNotifyReflect(plat::NotifyMessage& message, long& result) override;

private:
    void UpdatePosition(double value);
    void OnDeltaPos(int delta);

    double minimum_ = 0.0;
    double maximum_ = 100.0;
    double step_ = 1.0;
    int position_range_ = 100;
    int decimals_ = -1;
    std::string format_;
    bool trim_zeros_ = true;
    static constexpr char kDecimalPoint = '.';
    // -2 not derivable (yet), -1 derivation off, else the count.
    int derived_decimals_ = -2;
};
