#include "framework/cad/controls/numeric_spin.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/testing/scripted_dialog_runner.h"

using plat::ControlKind;
using plat::fake::DialogDriver;
using plat::fake::ScriptedDialogRunner;

namespace {

enum : int { IDD_SPIN = 4310, IDC_VALUE = 10, IDC_SPIN = 11 };

plat::DialogTemplate spin_template(unsigned spin_style) {
    plat::DialogTemplate t;
    t.id = IDD_SPIN;
    t.caption = "Spin";
    t.size = {120, 40};
    t.add(ControlKind::edit, IDC_VALUE, "", 5, 5, 50, 12);
    t.add(ControlKind::spin, IDC_SPIN, "", 55, 5, 10, 12, spin_style);
    return t;
}

class SpinDialog : public plat::Dialog {
public:
    explicit SpinDialog(unsigned spin_style = 0) : plat::Dialog(spin_template(spin_style)) {}
    bool OnInitDialog() override {
        plat::Dialog::OnInitDialog();
        spin.SubclassDlgItem(IDC_SPIN, this);
        spin.item()->SetBuddy(GetDlgItem(IDC_VALUE));
        if (setup) setup(spin);
        return true;
    }
    std::function<void(CNumericSpin&)> setup;
    CNumericSpin spin;
};

// Runs the dialog; the script sees the spin set up.
void run(SpinDialog& dialog, const std::function<void(DialogDriver&, CNumericSpin&)>& script) {
    ScriptedDialogRunner runner;
    runner.expect(IDD_SPIN, [&](DialogDriver& d) { script(d, dialog.spin); });
    dialog.DoModal();
}

TEST(NumericSpin, FormatsByStepAndFixedDecimals) {
    struct Case {
        const char* name;
        double step;
        int fixed;  // -2: derive from the step
        double value;
        std::string shown;
    };
    const Case cases[] = {
        {"step 0.25 gives 2 decimals", 0.25, -2, 1.5, "1.5"},
        {"step 0.25 trims 1.25", 0.25, -2, 1.25, "1.25"},
        {"step 1 gives none", 1, -2, 3.25, "3"},
        {"step 1e-7 keeps %g", 1e-7, -2, 0.12345678, "0.123457"},
        {"fixed 2 trims 3.50", 1, 2, 3.5, "3.5"},
        {"fixed 2 trims an exponent's mantissa", 1, 2, 1e-9, "1e-09"},
        {"fixed 2 keeps 2.46", 1, 2, 2.4567, "2.46"},
        {"automatic with an exponent value", 0.25, -2, 2.5e-9, "2.5e-09"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CNumericSpin spin;
        if (c.fixed != -2) spin.SetNumberFormat(c.fixed);
        spin.SetRange(0, 100, c.step);
        EXPECT_EQ(spin.FormatValue(c.value), c.shown);
    }
    CNumericSpin derived;
    derived.SetRange(0, 1, 0.25);
    EXPECT_EQ(derived.derived_decimals(), 2);
    derived.SetRange(0, 1, 1e-7);
    EXPECT_EQ(derived.derived_decimals(), -2);
}

TEST(NumericSpin, CapsPositionsAndPlacesValues) {
    SpinDialog dialog;
    dialog.setup = [](CNumericSpin& spin) { spin.SetRange(0, 100, 0.001); };
    run(dialog, [](DialogDriver& d, CNumericSpin& spin) {
        EXPECT_EQ(spin.position_range(), 32767);
        int lo = 0, hi = 0;
        d.item(IDC_SPIN)->GetRange32(lo, hi);
        EXPECT_EQ(hi, 32767);
        spin.SetValue(50);
        EXPECT_EQ(d.item(IDC_SPIN)->GetPos32(), 16384);  // 16383.5 rounded half up
        EXPECT_EQ(d.item(IDC_VALUE)->GetWindowText(), "50");
        // Below the minimum: position 0, text as typed.
        d.type(IDC_VALUE, "-7");
        spin.SetRange(0, 100, 0.001);
        EXPECT_EQ(d.item(IDC_SPIN)->GetPos32(), 0);
        EXPECT_EQ(d.item(IDC_VALUE)->GetWindowText(), "-7");
    });
}

TEST(NumericSpin, StepsStopAtTheBoundsOrWrap) {
    struct Case {
        const char* name;
        unsigned style;
        std::string start;
        int delta;
        std::string after;
    };
    const Case cases[] = {
        {"up by the step", 0, "0.5", 1, "0.6"},
        {"down at the minimum stays", 0, "0.1", -1, "0.1"},
        {"down at the minimum wraps", plat::UDS_WRAP, "0.1", -1, "10"},
        {"up past the maximum stops there", 0, "9.95", 1, "10"},
        {"up past the maximum wraps", plat::UDS_WRAP, "10", 1, "0.1"},
        {"a value far below comes up to the minimum", 0, "-50", 1, "0.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpinDialog dialog(c.style);
        dialog.setup = [](CNumericSpin& spin) { spin.SetRange(0.1, 10, 0.1); };
        run(dialog, [&](DialogDriver& d, CNumericSpin&) {
            d.type(IDC_VALUE, c.start);
            d.spin(IDC_SPIN, c.delta);
            EXPECT_EQ(d.item(IDC_VALUE)->GetWindowText(), c.after);
        });
    }
}

}  // namespace
