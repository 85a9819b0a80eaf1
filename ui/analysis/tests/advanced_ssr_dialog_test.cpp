#include "ui/analysis/advanced_ssr_dialog.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/testing/message_box_recorder.h"
#include "platform/testing/scripted_dialog_runner.h"

namespace {

using Dlg = CAdvancedSSRDialog;
using plat::fake::DialogDriver;
using plat::fake::MessageBoxRecorder;
using plat::fake::ScriptedDialogRunner;

// Values away from every default, so that a reset shows.
void set_user_values(Dlg& dialog) {
    dialog.m_accelerate = 0;
    dialog.m_max_iterations = 800;
    dialog.m_tolerance = 0.005;
    dialog.m_user_defined = Dlg::kUserDefined;
    dialog.m_convergence_type = 0;
}

// "Defaults" shows the defaults at once; OK keeps them, Cancel puts back
// what the dialog opened with.
TEST(AdvancedSSRDialog, DefaultsThenOkKeepsThemAndCancelPutsTheOpeningValuesBack) {
    for (const int button : {plat::IDOK, plat::IDCANCEL}) {
        SCOPED_TRACE(button == plat::IDOK ? "OK" : "Cancel");
        Dlg dialog;
        set_user_values(dialog);
        ScriptedDialogRunner runner;
        runner.expect(Dlg::IDD, [&](DialogDriver& d) {
            EXPECT_EQ(d.dialog().GetWindowText(), "Advanced SSR Settings");
            EXPECT_EQ(d.item(Dlg::IDC_CONVERGENCE)->items(),
                      (std::vector<std::string>{"Absolute Energy", "Square Root Energy"}));
            EXPECT_EQ(d.item(Dlg::IDC_CONVERGENCE)->GetCurSel(), 0);
            ASSERT_TRUE(d.click(Dlg::IDC_DEFAULTS));
            EXPECT_EQ(d.dialog().IsDlgButtonChecked(Dlg::IDC_ACCELERATE), plat::BST_CHECKED);
            EXPECT_EQ(d.item(Dlg::IDC_ITERATIONS)->GetWindowText(), "500");
            EXPECT_EQ(d.item(Dlg::IDC_TOLERANCE)->GetWindowText(), "0.001");
            EXPECT_EQ(d.dialog().IsDlgButtonChecked(Dlg::IDC_AUTOMATIC), plat::BST_CHECKED);
            EXPECT_EQ(d.item(Dlg::IDC_CONVERGENCE)->GetCurSel(), 1);
            EXPECT_FALSE(d.item(Dlg::IDC_TOLERANCE)->IsWindowEnabled()) << "automatic greys the parameters";
            d.click(button);
        });
        EXPECT_EQ(dialog.DoModal(), button);
        if (button == plat::IDOK) {
            EXPECT_EQ(dialog.m_accelerate, 1);
            EXPECT_EQ(dialog.m_max_iterations, 500);
            EXPECT_EQ(dialog.m_tolerance, 0.001);
            EXPECT_EQ(dialog.m_user_defined, Dlg::kAutomatic);
            EXPECT_EQ(dialog.m_convergence_type, 1);
        } else {
            EXPECT_EQ(dialog.m_accelerate, 0);
            EXPECT_EQ(dialog.m_max_iterations, 800);
            EXPECT_EQ(dialog.m_tolerance, 0.005);
            EXPECT_EQ(dialog.m_user_defined, Dlg::kUserDefined);
            EXPECT_EQ(dialog.m_convergence_type, 0);
        }
    }
}

// Automatic parameters grey the three fields, which keep their values and
// still come back; choosing user-defined parameters makes them editable.
TEST(AdvancedSSRDialog, AutomaticGreysTheParametersButReturnsThem) {
    const int fields[] = {Dlg::IDC_TOLERANCE_LABEL, Dlg::IDC_TOLERANCE,         Dlg::IDC_ITERATIONS_LABEL,
                          Dlg::IDC_ITERATIONS,      Dlg::IDC_CONVERGENCE_LABEL, Dlg::IDC_CONVERGENCE};
    Dlg dialog;
    set_user_values(dialog);
    dialog.m_user_defined = Dlg::kAutomatic;
    ScriptedDialogRunner runner;
    runner.expect(Dlg::IDD, [&](DialogDriver& d) {
        for (int id : fields) EXPECT_FALSE(d.item(id)->IsWindowEnabled()) << id;
        EXPECT_EQ(d.item(Dlg::IDC_ITERATIONS)->GetWindowText(), "800");
        ASSERT_TRUE(d.click(Dlg::IDC_USER_DEFINED));
        for (int id : fields) EXPECT_TRUE(d.item(id)->IsWindowEnabled()) << id;
        ASSERT_TRUE(d.click(Dlg::IDC_AUTOMATIC));
        for (int id : fields) EXPECT_FALSE(d.item(id)->IsWindowEnabled()) << id;
        d.click(plat::IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), plat::IDOK);
    EXPECT_EQ(dialog.m_user_defined, Dlg::kAutomatic);
    EXPECT_EQ(dialog.m_max_iterations, 800);
    EXPECT_EQ(dialog.m_tolerance, 0.005);
    EXPECT_EQ(dialog.m_convergence_type, 0);
}

// Bad numbers keep the dialog open on the field, with its text selected,
// and store nothing.
TEST(AdvancedSSRDialog, RefusesBadIterationsAndTolerances) {
    struct Case {
        const char* name;
        int field;
        const char* text;
        std::string message;  // empty: accepted
    };
    const Case cases[] = {
        {"no iterations", Dlg::IDC_ITERATIONS, "0", "Please enter an integer between 1 and 2147483647."},
        {"the most iterations", Dlg::IDC_ITERATIONS, "2147483647", ""},
        {"beyond an int", Dlg::IDC_ITERATIONS, "2147483648", "\"Maximum Number of Iterations\" needs a whole number."},
        {"overflowing tolerance", Dlg::IDC_TOLERANCE, "1e999", "\"Tolerance (Stress Analysis)\" needs a number."},
        {"nan tolerance", Dlg::IDC_TOLERANCE, "nan", "\"Tolerance (Stress Analysis)\" needs a number."},
        {"negative tolerance", Dlg::IDC_TOLERANCE, "-1", "Tolerance is out of range. The value should be greater than 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageBoxRecorder boxes;
        Dlg dialog;
        dialog.m_user_defined = Dlg::kUserDefined;
        ScriptedDialogRunner runner;
        runner.expect(Dlg::IDD, [&](DialogDriver& d) {
            ASSERT_TRUE(d.type(c.field, c.text));
            d.click(plat::IDOK);
            if (c.message.empty()) return;
            EXPECT_FALSE(d.dialog().ended());
            EXPECT_EQ(d.dialog().GetFocus(), d.item(c.field));
            int start = 0, end = 0;
            d.item(c.field)->GetSel(start, end);
            EXPECT_EQ(start, 0);
            EXPECT_EQ(end, static_cast<int>(std::string(c.text).size()));
        });
        const int result = dialog.DoModal();
        if (c.message.empty()) {
            EXPECT_EQ(result, plat::IDOK);
            EXPECT_TRUE(boxes.boxes().empty());
            EXPECT_EQ(dialog.m_max_iterations, 2147483647);
        } else {
            EXPECT_EQ(result, plat::IDCANCEL);
            ASSERT_EQ(boxes.boxes().size(), 1u);
            EXPECT_EQ(boxes.boxes()[0].text, c.message);
            EXPECT_EQ(dialog.m_max_iterations, 500);
            EXPECT_EQ(dialog.m_tolerance, 0.001);
        }
    }
}

}  // namespace
