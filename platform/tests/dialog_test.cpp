/*
 * Tests dialogs from template to result: creation, data exchange, controls, focus, mouse,
 * tooltips, help, resizing, property sheets and child dialogs. In most tests a
 * ScriptedDialogRunner takes the user's place: a script is registered under the template's id,
 * DoModal creates the dialog and runs OnInitDialog, and then the script works the controls through
 * a DialogDriver until the dialog ends. The expectation therefore has to be registered before
 * DoModal. SettingsDialog is the usual subject and records the notifications it gets, which
 * scripts clear when they want to see only what follows.
 */
#include "plat/dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/message_box_recorder.h"
#include "platform/testing/scripted_dialog_runner.h"

using namespace plat;
using plat::fake::DialogDriver;
using plat::fake::MessageBoxRecorder;
using plat::fake::ScriptedDialogRunner;

namespace {

// The radio ids run without a gap because IDC_FIRST and IDC_THIRD are passed as the two ends of a
// range to CheckRadioButton and GetCheckedRadioButton.
enum : int {
    IDD_SETTINGS = 3100,
    IDC_COUNT = 1001,
    IDC_FACTOR = 1002,
    IDC_NAME = 1003,
    IDC_SHOW = 1004,
    IDC_FIRST = 1005,
    IDC_SECOND = 1006,
    IDC_THIRD = 1007,
    IDC_KIND = 1008,
    IDC_SPIN = 1009,
    IDC_APPLY = 1010,
    IDC_GROUP = 1011,
    IDC_LABEL = 1012,
};

// The order of the controls is part of the tests. The label stands directly before the count
// field, which messages then call "Count", and the spin directly after the edit it moves. The
// factor field follows the spin, has no label and gets the general message instead.
DialogTemplate settings_template() {
    DialogTemplate t;
    t.id = IDD_SETTINGS;
    t.caption = "Settings";
    t.size = {200, 140};
    t.add(ControlKind::static_text, IDC_LABEL, "Count:", 5, 5, 40, 10);
    t.add(ControlKind::edit, IDC_COUNT, "", 50, 5, 40, 12);
    t.add(ControlKind::spin, IDC_SPIN, "", 90, 5, 10, 12);
    t.add(ControlKind::edit, IDC_FACTOR, "", 50, 20, 40, 12);
    t.add(ControlKind::edit, IDC_NAME, "", 50, 35, 80, 12);
    t.add(ControlKind::check_box, IDC_SHOW, "Show", 5, 50, 60, 10);
    t.add(ControlKind::group_box, IDC_GROUP, "Kind", 5, 62, 120, 40);
    // WS_GROUP starts the radio group here, and the same style on the combo box below ends it, so
    // checking one of the three clears only the other two.
    t.add(ControlKind::radio, IDC_FIRST, "First", 10, 72, 50, 10, WS_GROUP | WS_TABSTOP);
    t.add(ControlKind::radio, IDC_SECOND, "Second", 10, 82, 50, 10);
    t.add(ControlKind::radio, IDC_THIRD, "Third", 10, 92, 50, 10);
    t.add(ControlKind::combo_box, IDC_KIND, "", 130, 5, 60, 60, WS_GROUP);
    t.add(ControlKind::push_button, IDC_APPLY, "Apply", 10, 120, 40, 14);
    t.add(ControlKind::default_push_button, IDOK, "OK", 100, 120, 40, 14);
    t.add(ControlKind::push_button, IDCANCEL, "Cancel", 150, 120, 40, 14);
    return t;
}

// A dialog in the way the program writes them: members exchanged with the
// controls, range checks, and a log of the notifications it received.
class SettingsDialog : public Dialog {
public:
    SettingsDialog() : Dialog(settings_template()) {}

    // The strings go in before the base class runs, because Dialog::OnInitDialog loads the members
    // into the controls. With an empty list "Dots" could not be selected; as it is, the dialog
    // opens with selection 1.
    bool OnInitDialog() override {
        GetDlgItem(IDC_KIND)->AddString("Lines");
        GetDlgItem(IDC_KIND)->AddString("Dots");
        GetDlgItem(IDC_KIND)->AddString("Crosses");
        // Wider than the 1 to 10 that DoDataExchange accepts, so the spin can reach 20 while the
        // dialog is open. Only saving checks the value.
        GetDlgItem(IDC_SPIN)->SetRange32(0, 20);
        Dialog::OnInitDialog();
        initialised = true;
        return true;
    }

    // Serves both directions, members to controls on loading and back on saving. Each DDV line
    // comes straight after the DDX line of its field, because a failed check puts the focus on the
    // control exchanged last.
    void DoDataExchange(DataExchange* pDX) override {
        DDX_Text(pDX, IDC_COUNT, count);
        DDV_MinMaxInt(pDX, count, 1, 10);
        DDX_Text(pDX, IDC_FACTOR, factor);
        DDV_MinMaxDouble(pDX, factor, 0.5, 2.5);
        DDX_Text(pDX, IDC_NAME, name);
        DDV_MaxChars(pDX, name, 5);
        DDX_Check(pDX, IDC_SHOW, show);
        DDX_Radio(pDX, IDC_FIRST, kind);
        DDX_CBString(pDX, IDC_KIND, style);
    }

    // Logs before handing on, so the notification is kept whatever the base class then does with
    // it, even when it closes the dialog.
    bool OnCommand(int id, int code) override {
        log.push_back({id, code});
        return Dialog::OnCommand(id, code);
    }

    // Records the step whether or not it is allowed. Setting result to 1 refuses it, and the
    // buddy's text then stays as it was.
    bool OnNotify(NotifyMessage& message, long& result) override {
        deltas.push_back(message.delta);
        if (prevent_spin) result = 1;
        return true;
    }

    bool has(int id, int code) const {
        for (const auto& [i, c] : log)
            if (i == id && c == code) return true;
        return false;
    }

    // These values all pass the checks in DoDataExchange, so OK succeeds for controls a script
    // does not touch. The radio member kind counts from 0 within the group: 1 is "Second".
    int count = 3;
    double factor = 1.25;
    std::string name = "abc";
    int show = 1;
    int kind = 1;
    std::string style = "Dots";
    bool initialised = false;
    bool prevent_spin = false;
    std::vector<std::pair<int, int>> log;
    std::vector<int> deltas;
};

// With no runner there is nobody to answer, so DoModal returns IDCANCEL after OnInitDialog has
// run. The window is gone by then, which is why GetDlgItem gives null.
TEST(Dialog, WithoutARunnerInitialisesAndAnswersCancel) {
    SettingsDialog dialog;
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(dialog.initialised);
    EXPECT_FALSE(dialog.has_window());
    EXPECT_EQ(dialog.GetDlgItem(IDC_COUNT), nullptr);

    // No template is registered under this id, so the dialog cannot be created, and -1 tells this
    // from a cancelled one.
    Dialog unknown(987654);
    EXPECT_EQ(unknown.DoModal(), -1);
}

TEST(Dialog, TemplateFromTheRegistryGivesItsHelpId) {
    DialogTemplate t;
    t.id = 3199;
    t.caption = "Registered";
    t.add(ControlKind::default_push_button, IDOK, "OK", 5, 5, 40, 14);
    EXPECT_TRUE(register_dialog_template(t));
    EXPECT_FALSE(register_dialog_template(t));
    ScriptedDialogRunner runner;
    runner.expect(3199, [](DialogDriver& d) { d.click(IDOK); });
    // The dialog is given only the number, so the caption found in shown() below must have come
    // from the registered template.
    Dialog dialog(3199);
    EXPECT_EQ(dialog.help_id(), 3199u);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    ASSERT_EQ(runner.shown().size(), 1u);
    EXPECT_EQ(runner.shown()[0].caption, "Registered");
}

TEST(Dialog, OkSavesTheControlsIntoTheMembers) {
    ScriptedDialogRunner runner;
    // Blanks around a whole number are accepted, and 2.5 is the upper limit itself, so the range
    // includes its ends. The check box starts checked and the click clears it, which gives show
    // the value 0.
    runner.expect(IDD_SETTINGS, [](DialogDriver& d) {
        d.type(IDC_COUNT, " 7 ");
        d.type(IDC_FACTOR, "2.5");
        d.type(IDC_NAME, "grid");
        d.click(IDC_SHOW);
        d.click(IDC_THIRD);
        d.select(IDC_KIND, "Crosses");
        d.click(IDOK);
    });
    SettingsDialog dialog;
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.count, 7);
    EXPECT_DOUBLE_EQ(dialog.factor, 2.5);
    EXPECT_EQ(dialog.name, "grid");
    EXPECT_EQ(dialog.show, 0);
    EXPECT_EQ(dialog.kind, 2);
    EXPECT_EQ(dialog.style, "Crosses");

    // What the dialog showed when it opened.
    const auto& shown = runner.shown().at(0);
    EXPECT_TRUE(shown.scripted);
    EXPECT_EQ(shown.init_item(IDC_COUNT)->text, "3");
    EXPECT_EQ(shown.init_item(IDC_FACTOR)->text, "1.25");
    EXPECT_EQ(shown.init_item(IDC_SHOW)->check, BST_CHECKED);
    EXPECT_EQ(shown.init_item(IDC_SECOND)->check, BST_CHECKED);
    EXPECT_EQ(shown.init_item(IDC_KIND)->selection, 1);
}

TEST(Dialog, CancelAndAnUnscriptedDialogLeaveTheMembers) {
    ScriptedDialogRunner runner;
    runner.expect(IDD_SETTINGS, [](DialogDriver& d) {
        d.type(IDC_COUNT, "9");
        d.click(IDCANCEL);
    });
    SettingsDialog first;
    EXPECT_EQ(first.DoModal(), IDCANCEL);
    EXPECT_EQ(first.count, 3);

    // Only one script was registered and the first dialog used it. The runner closes the second
    // dialog itself, with the result of a cancel.
    SettingsDialog second;
    EXPECT_EQ(second.DoModal(), IDCANCEL);
    EXPECT_FALSE(runner.shown().at(1).scripted);
    EXPECT_TRUE(runner.shown().at(1).closed_by_runner);
}

TEST(Dialog, BadValuesAreRefusedWithTheClassLibraryMessages) {
    struct Case {
        const char* name;
        int id;
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        // A field with a caption is named; one without gets the class library's text.
        {"not an integer", IDC_COUNT, "abc", "\"Count\" needs a whole number."},
        {"integer with trailing text", IDC_COUNT, "4x", "\"Count\" needs a whole number."},
        {"integer out of range", IDC_COUNT, "11", "Please enter an integer between 1 and 10."},
        {"not a number", IDC_FACTOR, "1..2", "Please enter a number."},
        {"empty number", IDC_FACTOR, "", "Please enter a number."},
        {"not a finite number", IDC_FACTOR, "nan", "Please enter a number."},
        {"number out of range", IDC_FACTOR, "2.6", "Please enter a number between 0.5 and 2.5."},
        {"text too long", IDC_NAME, "abcdef", "Enter no more than 5 characters."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageBoxRecorder boxes;
        ScriptedDialogRunner runner;
        // These variables carry the state out of the script, as the dialog's window is gone when
        // DoModal returns. Selection ends start at -1 so that a 0 must have come from GetSel.
        bool stayed_open = false;
        int focus = 0, sel_start = -1, sel_end = -1;
        runner.expect(IDD_SETTINGS, [&](DialogDriver& d) {
            // The limit set from DDV_MaxChars would cut typing; paste past it.
            d.dialog().GetDlgItem(IDC_NAME)->SetLimitText(0);
            d.type(c.id, c.text);
            d.click(IDOK);
            // OK must leave the dialog open when a value is refused, so the script has to cancel
            // afterwards to end it. That also explains the IDCANCEL expected from DoModal.
            stayed_open = !d.dialog().ended();
            focus = d.dialog().GetFocus() ? d.dialog().GetFocus()->GetDlgCtrlID() : 0;
            d.dialog().GetFocus()->GetSel(sel_start, sel_end);
            d.click(IDCANCEL);
        });
        SettingsDialog dialog;
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_TRUE(stayed_open);
        EXPECT_EQ(focus, c.id);
        // The whole refused text is selected so that typing replaces it: 0 to 2 for "11", and 0 to
        // 0 for the empty number.
        EXPECT_EQ(sel_start, 0);
        EXPECT_EQ(sel_end, static_cast<int>(c.text.size()));
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, c.message);
        EXPECT_EQ(boxes.boxes()[0].flags, unsigned(MB_OK | MB_ICONWARNING));
    }
}

TEST(Dialog, LoadingWritesNumbersAndRaisesNoChangeForTheSameText) {
    ScriptedDialogRunner runner;
    runner.expect(IDD_SETTINGS, [](DialogDriver& d) {
        auto& dlg = static_cast<SettingsDialog&>(d.dialog());
        // The sum is slightly more than 0.3 in a double. The text must still be "0.3", so loading
        // writes fewer digits than the value would need to be exact.
        dlg.factor = 0.1 + 0.2;
        dlg.count = 42;  // out of range: loading does not check
        dlg.log.clear();
        EXPECT_TRUE(dlg.UpdateData(false));
        EXPECT_EQ(dlg.GetDlgItemText(IDC_FACTOR), "0.3");
        EXPECT_EQ(dlg.GetDlgItemText(IDC_COUNT), "42");
        // The count went from "3" to "42" and reports a change; the name is written again with the
        // same text and reports none. A dialog that reacts to EN_CHANGE is thus not disturbed by a
        // load that alters nothing.
        EXPECT_TRUE(dlg.has(IDC_COUNT, EN_CHANGE));
        EXPECT_FALSE(dlg.has(IDC_NAME, EN_CHANGE));
        // The limit comes from DDV_MaxChars, which sets it during loading. Typing eight characters
        // therefore leaves the first five.
        EXPECT_EQ(dlg.GetDlgItem(IDC_NAME)->GetLimitText(), 5);
        d.type(IDC_NAME, "abcdefgh");
        EXPECT_EQ(dlg.GetDlgItemText(IDC_NAME), "abcde");
    });
    SettingsDialog dialog;
    dialog.DoModal();
}

TEST(Dialog, ButtonsNotifyAndChangeAsTheirStylesSay) {
    ScriptedDialogRunner runner;
    runner.expect(IDD_SETTINGS, [](DialogDriver& d) {
        auto& dlg = static_cast<SettingsDialog&>(d.dialog());
        d.click(IDC_SHOW);
        EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_SHOW), BST_UNCHECKED);
        EXPECT_TRUE(dlg.has(IDC_SHOW, BN_CLICKED));
        d.click(IDC_FIRST);
        EXPECT_EQ(dlg.GetCheckedRadioButton(IDC_FIRST, IDC_THIRD), IDC_FIRST);
        EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_SECOND), BST_UNCHECKED);
        dlg.CheckRadioButton(IDC_FIRST, IDC_THIRD, IDC_THIRD);
        EXPECT_EQ(dlg.GetCheckedRadioButton(IDC_FIRST, IDC_THIRD), IDC_THIRD);

        // Disabled and hidden controls take no clicks.
        dlg.log.clear();
        dlg.GetDlgItem(IDC_APPLY)->EnableWindow(false);
        EXPECT_FALSE(d.click(IDC_APPLY));
        // The mouse is tried as well as click, since a press and release over a disabled button
        // goes another way than the driver's direct click. Neither may add to the log.
        d.mouse(MouseInput::Kind::left_down, d.centre_of(IDC_APPLY));
        d.mouse(MouseInput::Kind::left_up, d.centre_of(IDC_APPLY));
        dlg.GetDlgItem(IDC_SHOW)->ShowWindow(SW_HIDE);
        EXPECT_FALSE(d.click(IDC_SHOW));
        EXPECT_TRUE(dlg.log.empty());

        // A press released outside the button is no click.
        d.mouse(MouseInput::Kind::left_down, d.centre_of(IDC_FIRST));
        d.mouse(MouseInput::Kind::move, {1, 1});
        EXPECT_FALSE(dlg.GetDlgItem(IDC_FIRST)->pushed());
        d.mouse(MouseInput::Kind::left_up, {1, 1});
        // The earlier click on this button does not count here, because the log was cleared before
        // the disabled controls were tried.
        EXPECT_FALSE(dlg.has(IDC_FIRST, BN_CLICKED));
        d.click(IDCANCEL);
    });
    SettingsDialog dialog;
    dialog.DoModal();
}

TEST(Dialog, ThreeStateBoxesCycleAndPlainBoxesWaitForTheDialog) {
    DialogTemplate t;
    t.id = 3101;
    t.add(ControlKind::three_state, 10, "Three", 5, 5, 50, 10);
    // BS_CHECKBOX leaves the change to the program: a click sends the notification but the mark
    // stays as it was. The three-state box above changes by itself and comes back to unchecked
    // after three clicks.
    t.add(ControlKind::check_box, 11, "Plain", 5, 20, 50, 10, BS_CHECKBOX);
    ScriptedDialogRunner runner;
    runner.expect(3101, [](DialogDriver& d) {
        std::vector<int> states;
        for (int i = 0; i < 3; ++i) {
            d.click(10);
            states.push_back(d.dialog().IsDlgButtonChecked(10));
        }
        EXPECT_EQ(states, (std::vector<int>{BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED}));
        d.click(11);
        EXPECT_EQ(d.dialog().IsDlgButtonChecked(11), BST_UNCHECKED);
        // A two-state box has no third state and takes BST_INDETERMINATE as checked.
        d.dialog().CheckDlgButton(11, BST_INDETERMINATE);
        EXPECT_EQ(d.dialog().IsDlgButtonChecked(11), BST_CHECKED);
    });
    Dialog dialog(t);
    dialog.DoModal();
}

TEST(Dialog, SpinMovesItsBuddyWithinTheRangeUnlessTheDialogPrevents) {
    ScriptedDialogRunner runner;
    runner.expect(IDD_SETTINGS, [](DialogDriver& d) {
        auto& dlg = static_cast<SettingsDialog&>(d.dialog());
        DlgItem* spin = dlg.GetDlgItem(IDC_SPIN);
        EXPECT_EQ(spin->GetBuddy(), dlg.GetDlgItem(IDC_COUNT));
        d.type(IDC_COUNT, "19");
        // From 19 the steps go to 20, stay at 20 and return to 19. The dialog is told of the
        // second step too, although the range stops it, hence three deltas.
        d.spin(IDC_SPIN, 1);
        EXPECT_EQ(dlg.GetDlgItemText(IDC_COUNT), "20");
        d.spin(IDC_SPIN, 1);
        EXPECT_EQ(spin->GetPos32(), 20);
        d.spin(IDC_SPIN, -1);
        EXPECT_EQ(dlg.GetDlgItemText(IDC_COUNT), "19");
        EXPECT_EQ(dlg.deltas, (std::vector<int>{1, 1, -1}));
        dlg.prevent_spin = true;
        d.spin(IDC_SPIN, -1);
        EXPECT_EQ(dlg.GetDlgItemText(IDC_COUNT), "19");
        // A range that runs downwards turns the up arrow into a decrease.
        dlg.prevent_spin = false;
        // With the lower end given as 20 and the upper as 0, one step up leads towards 0, from 19
        // to 18.
        spin->SetRange32(20, 0);
        d.spin(IDC_SPIN, 1);
        EXPECT_EQ(dlg.GetDlgItemText(IDC_COUNT), "18");
    });
    SettingsDialog dialog;
    dialog.DoModal();
}

TEST(Dialog, TypingRespectsTheEditStyles) {
    DialogTemplate t;
    t.id = 3102;
    t.add(ControlKind::edit, 10, "", 5, 5, 50, 12, ES_NUMBER);
    t.add(ControlKind::edit, 11, "fixed", 5, 20, 50, 12, ES_READONLY);
    t.add(ControlKind::combo_box, 12, "", 5, 35, 50, 40, CBS_DROPDOWN);
    ScriptedDialogRunner runner;
    runner.expect(3102, [](DialogDriver& d) {
        // ES_NUMBER drops each character that is not a digit and keeps the rest, so "1a2-3"
        // becomes "123" instead of being refused as a whole.
        d.type(10, "1a2-3");
        EXPECT_EQ(d.dialog().GetDlgItemText(10), "123");
        d.type(11, "changed");
        EXPECT_EQ(d.dialog().GetDlgItemText(11), "fixed");
        d.type(12, "free text");
        EXPECT_EQ(d.dialog().GetDlgItemText(12), "free text");
    });
    Dialog dialog(t);
    dialog.DoModal();
}

TEST(Dialog, FocusChangesNotifyTheEditsAndMoveTheDefaultButton) {
    ScriptedDialogRunner runner;
    runner.expect(IDD_SETTINGS, [](DialogDriver& d) {
        auto& dlg = static_cast<SettingsDialog&>(d.dialog());
        DlgItem* ok = dlg.GetDlgItem(IDOK);
        DlgItem* apply = dlg.GetDlgItem(IDC_APPLY);
        EXPECT_EQ(dlg.GetFocus(), dlg.GetDlgItem(IDC_COUNT));
        dlg.log.clear();
        // A push button becomes the default while it has the focus, so Enter now clicks Apply and
        // the dialog stays open. Once the focus is on an edit, OK is the default again, and the
        // second Enter closes the dialog with IDOK.
        d.focus(IDC_APPLY);
        EXPECT_TRUE(dlg.has(IDC_COUNT, EN_KILLFOCUS));
        EXPECT_EQ(apply->GetButtonStyle(), unsigned(BS_DEFPUSHBUTTON));
        EXPECT_EQ(ok->GetButtonStyle(), unsigned(BS_PUSHBUTTON));
        d.enter();
        EXPECT_TRUE(dlg.has(IDC_APPLY, BN_CLICKED));
        d.focus(IDC_NAME);
        EXPECT_EQ(ok->GetButtonStyle(), unsigned(BS_DEFPUSHBUTTON));
        EXPECT_TRUE(dlg.has(IDC_NAME, EN_SETFOCUS));
        d.enter();
    });
    SettingsDialog dialog;
    EXPECT_EQ(dialog.DoModal(), IDOK);
}

TEST(Dialog, MouseGoesToTheEnabledControlUnderIt) {
    ScriptedDialogRunner runner;
    runner.expect(IDD_SETTINGS, [](DialogDriver& d) {
        Dialog& dlg = d.dialog();
        // Group boxes and labels let the mouse through, so a point on either belongs to the
        // dialog, as does a point on a disabled control.
        const Point inside_group_caption = {dlg.GetDlgItem(IDC_GROUP)->rect().left + 30,
                                            dlg.GetDlgItem(IDC_GROUP)->rect().top + 2};
        EXPECT_EQ(dlg.window_from_point(inside_group_caption), &dlg);
        EXPECT_EQ(dlg.window_from_point(d.centre_of(IDC_FIRST)), dlg.GetDlgItem(IDC_FIRST));
        EXPECT_EQ(dlg.window_from_point(d.centre_of(IDC_LABEL)), &dlg);
        dlg.GetDlgItem(IDC_FIRST)->EnableWindow(false);
        EXPECT_EQ(dlg.window_from_point(d.centre_of(IDC_FIRST)), &dlg);
        // A closed combo box is one field high, whatever its dropped list's height.
        const plat::Rect combo = dlg.GetDlgItem(IDC_KIND)->rect();
        // The template gives the combo box a height of 60, which is meant for the open list.
        // Closed, it takes 14 dialog units, and a point 10 pixels below it hits the dialog.
        EXPECT_EQ(combo.height(), dlg.dialog_to_pixels({0, 0, 0, 14}).bottom);
        EXPECT_EQ(dlg.window_from_point({combo.left + 2, combo.bottom + 10}), &dlg);
    });
    SettingsDialog dialog;
    dialog.DoModal();
}

TEST(Dialog, ReadsIntegersAsTheToolkitDoes) {
    struct Case {
        std::string text;
        bool is_signed;
        bool translated;
        unsigned value;
    };
    // Leading blanks are skipped but trailing ones make the text invalid. A minus sign is accepted
    // only for a signed read. 4294967295 is the largest 32-bit unsigned value, and 2147483648 is
    // one more than the largest signed one, so it fails and gives 0.
    const Case cases[] = {
        {"42", true, true, 42},      {"  -7", true, true, static_cast<unsigned>(-7)},
        {"-7", false, false, 0},     {"12 ", true, false, 0},
        {"", true, false, 0},        {"4294967295", false, true, 4294967295u},
        {"2147483648", true, false, 0},
    };
    ScriptedDialogRunner runner;
    runner.expect(IDD_SETTINGS, [&](DialogDriver& d) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.text);
            // The text is set rather than typed: loading has limited this edit to 5 characters,
            // and typing would cut "4294967295".
            d.dialog().GetDlgItem(IDC_NAME)->SetWindowText(c.text);
            // Starts as the opposite of what is expected, so a call that never writes the flag is
            // noticed.
            bool translated = !c.translated;
            EXPECT_EQ(d.dialog().GetDlgItemInt(IDC_NAME, &translated, c.is_signed), c.value);
            EXPECT_EQ(translated, c.translated);
        }
    });
    SettingsDialog dialog;
    dialog.DoModal();
}

TEST(Dialog, ComboStringsSelectByPrefixOrExactly) {
    DialogTemplate t;
    t.id = 3103;
    t.add(ControlKind::combo_box, 10, "", 5, 5, 50, 40);
    t.add(ControlKind::combo_box, 11, "", 5, 20, 50, 40, CBS_DROPDOWN);
    struct D : Dialog {
        using Dialog::Dialog;
        bool OnInitDialog() override {
            for (int id : {10, 11})
                for (const char* s : {"Metric kPa", "Metric MPa", "Imperial psf"}) GetDlgItem(id)->AddString(s);
            return Dialog::OnInitDialog();
        }
        // The first combo box takes "metric m" as the start of a string, without regard to case,
        // and selects "Metric MPa", whose full text is saved back. The second wants a whole
        // string: "Metric" selects nothing, but a dropdown box has an edit part that shows the
        // text, and it returns unchanged.
        void DoDataExchange(DataExchange* pDX) override {
            DDX_CBString(pDX, 10, list);
            DDX_CBStringExact(pDX, 11, dropdown);
        }
        std::string list = "metric m", dropdown = "Metric";
    };
    ScriptedDialogRunner runner;
    runner.expect(3103, [](DialogDriver& d) {
        EXPECT_EQ(d.dialog().GetDlgItem(10)->GetCurSel(), 1);
        EXPECT_EQ(d.dialog().GetDlgItem(11)->GetCurSel(), -1);
        EXPECT_EQ(d.dialog().GetDlgItemText(11), "Metric");
        d.enter();  // no OK button: Enter still sends IDOK
    });
    D dialog(t);
    dialog.list = "metric m";
    dialog.DoModal();
    EXPECT_EQ(dialog.list, "Metric MPa");
    EXPECT_EQ(dialog.dropdown, "Metric");
}

// A control class of the kind the framework builds: it sees the mouse first
// and hands on what it does not take.
class Watcher : public ControlWnd {
public:
    // Without Default() the control's own handling does not see the message, so a button neither
    // presses nor clicks.
    void on_mouse(const MouseInput& m) override {
        kinds.push_back(m.kind);
        if (!swallow) Default();
    }
    // Called with the control's notification before the dialog gets it; true keeps it from the
    // dialog.
    bool OnChildNotify(int code) override {
        reflected.push_back(code);
        return keep_from_parent;
    }
    // Counts each message on its way to the control. True for the right button ends the message
    // here, before on_mouse.
    bool PreTranslateMessage(Message& m) override {
        ++pretranslated;
        return m.mouse.kind == MouseInput::Kind::right_down;
    }
    std::vector<MouseInput::Kind> kinds;
    std::vector<int> reflected;
    bool swallow = false;
    bool keep_from_parent = false;
    int pretranslated = 0;
};

TEST(Dialog, SubclassSeesMessagesFirstAndHandsThemOn) {
    ScriptedDialogRunner runner;
    runner.expect(IDD_SETTINGS, [](DialogDriver& d) {
        auto& dlg = static_cast<SettingsDialog&>(d.dialog());
        Watcher w;
        ASSERT_TRUE(w.SubclassDlgItem(IDC_APPLY, &dlg));
        // The button already has a window object attached, so a second one is turned away.
        EXPECT_FALSE(Watcher().SubclassDlgItem(IDC_APPLY, &dlg));
        dlg.log.clear();
        d.click(IDC_APPLY);
        EXPECT_EQ(w.reflected, (std::vector<int>{BN_CLICKED}));
        EXPECT_TRUE(dlg.has(IDC_APPLY, BN_CLICKED));
        EXPECT_GE(w.pretranslated, 3);

        w.keep_from_parent = true;
        dlg.log.clear();
        d.click(IDC_APPLY);
        EXPECT_FALSE(dlg.has(IDC_APPLY, BN_CLICKED));

        // Without Default() the button never presses.
        w.swallow = true;
        d.click(IDC_APPLY);
        // The first two clicks were reflected, and the swallowed one adds nothing because the
        // button never saw the press.
        EXPECT_EQ(w.reflected.size(), 2u);
        const std::size_t seen = w.kinds.size();
        d.mouse(MouseInput::Kind::right_down, d.centre_of(IDC_APPLY));
        EXPECT_EQ(w.kinds.size(), seen);  // eaten by PreTranslateMessage
        // The watcher is local to the script while the button lives as long as the dialog, so the
        // two are separated before the script returns.
        EXPECT_EQ(w.UnsubclassWindow(), dlg.GetDlgItem(IDC_APPLY));
    });
    SettingsDialog dialog;
    dialog.DoModal();
}

TEST(Dialog, TooltipShowsTheToolUnderTheMouse) {
    ScriptedDialogRunner runner;
    runner.expect(IDD_SETTINGS, [](DialogDriver& d) {
        Dialog& dlg = d.dialog();
        ToolTipCtrl tip;
        ASSERT_TRUE(tip.Create(&dlg));
        ToolInfo control;
        // TTF_IDISHWND says that the tool's id is a window handle, so its area is the control.
        // TTF_SUBCLASS lets the tip follow the mouse by itself. The second tool has no such handle
        // and gives a rectangle and a number instead.
        control.flags = TTF_IDISHWND | TTF_SUBCLASS;
        control.hwnd = dlg.GetSafeHwnd();
        control.id = dlg.GetDlgItem(IDC_COUNT)->GetSafeHwnd();
        control.text = "How many";
        EXPECT_TRUE(tip.AddTool(control));
        ToolInfo rect;
        rect.flags = TTF_SUBCLASS;
        rect.hwnd = dlg.GetSafeHwnd();
        rect.id = 1;
        rect.rect = dlg.GetDlgItem(IDC_LABEL)->rect();
        rect.text_callback = true;
        EXPECT_TRUE(tip.AddTool(rect));
        // The text is asked for when the tip is shown. Of its 100 characters 79 appear, the most
        // the tip's buffer holds.
        tip.set_text_callback([](const ToolInfo&) { return std::string(100, 'x'); });

        d.move_to(d.centre_of(IDC_COUNT));
        EXPECT_EQ(d.tip(), "How many");
        d.move_to(d.centre_of(IDC_LABEL));
        EXPECT_EQ(d.tip(), std::string(79, 'x'));
        d.move_to(d.centre_of(IDC_NAME));
        EXPECT_EQ(d.tip(), "");
        tip.Activate(false);
        d.move_to(d.centre_of(IDC_COUNT));
        EXPECT_EQ(d.tip(), "");

        // Tools without TTF_SUBCLASS show only what is relayed to them.
        tip.Activate(true);
        control.flags = TTF_IDISHWND;
        tip.SetToolInfo(control);
        d.move_to(d.centre_of(IDC_COUNT));
        EXPECT_EQ(d.tip(), "");
        // The message names only the control's window, which is enough for the tip to find the
        // tool and show its text.
        Message m;
        m.hwnd = dlg.GetDlgItem(IDC_COUNT)->GetSafeHwnd();
        tip.RelayEvent(m);
        EXPECT_EQ(d.tip(), "How many");
        EXPECT_FALSE(tip.AddTool(ToolInfo{}));
    });
    SettingsDialog dialog;
    dialog.DoModal();
}

TEST(Dialog, TipTextsAreCutByCharactersNotBytes) {
    std::string text;
    // Each of these characters takes two bytes. The 80 characters are 160 bytes and the cut leaves
    // 79 characters in 158 bytes; counting bytes instead would split the fortieth.
    for (int i = 0; i < 80; ++i) text += "\xC3\xBC";  // ü
    const std::string cut = cut_to_tip_buffer(text);
    EXPECT_EQ(cut.size(), 79u * 2);
    EXPECT_EQ(cut_to_tip_buffer("short"), "short");
}

TEST(Dialog, HelpAndTheHelpButtonTakeTheClassLibrarysRoads) {
    std::vector<unsigned long> contexts;
    // The handler refers to the local vector, so the previous one is put back before the test
    // ends.
    WinHelpHandler previous = set_win_help_handler([&](unsigned long data, unsigned) { contexts.push_back(data); });
    ScriptedDialogRunner runner;
    runner.expect(IDD_SETTINGS, [](DialogDriver& d) {
        d.help(IDC_COUNT);
        EXPECT_FALSE(d.dialog().in_context_help_mode());
        d.help_button();
        EXPECT_TRUE(d.dialog().in_context_help_mode());
    });
    SettingsDialog dialog;
    dialog.DoModal();
    set_win_help_handler(std::move(previous));
    // Help on a control asks for the dialog's topic, 0x20000 plus the dialog's id, here 131072 +
    // 3100 = 134172. The help button asks for no topic and only switches the dialog to its help
    // mode, so there is a single entry.
    EXPECT_EQ(contexts, (std::vector<unsigned long>{0x20000 + IDD_SETTINGS}));
}

TEST(Dialog, ModelessDialogLivesUntilDestroyed) {
    ScriptedDialogRunner runner;
    SettingsDialog dialog;
    ASSERT_TRUE(dialog.CreateIndirect(settings_template()));
    EXPECT_TRUE(dialog.initialised);
    EXPECT_FALSE(dialog.is_modal());
    const WindowHandle handle = dialog.GetDlgItem(IDC_COUNT)->GetSafeHwnd();
    EXPECT_NE(window_from_handle(handle), nullptr);
    // CreateIndirect returns with the window open and no script involved, so the test takes a
    // driver for the dialog and works it directly.
    DialogDriver d = runner.driver_of(dialog);
    d.type(IDC_COUNT, "8");
    EXPECT_EQ(dialog.GetDlgItemText(IDC_COUNT), "8");
    EXPECT_TRUE(dialog.DestroyWindow());
    EXPECT_FALSE(dialog.has_window());
    EXPECT_EQ(window_from_handle(handle), nullptr);
    // The window is already gone, and a second call reports that with false. The old handle no
    // longer finds a window either.
    EXPECT_FALSE(dialog.DestroyWindow());
}

TEST(Dialog, ExplicitlyEndedFromInitDialog) {
    struct Quick : SettingsDialog {
        bool OnInitDialog() override {
            SettingsDialog::OnInitDialog();
            // The dialog is ended before DoModal would wait for the user, so the script must stay
            // unused: it is still pending afterwards, and 77 comes back as the result.
            EndDialog(77);
            return true;
        }
    };
    ScriptedDialogRunner runner;
    runner.expect(IDD_SETTINGS, [](DialogDriver&) { ADD_FAILURE() << "the script of an ended dialog ran"; });
    Quick dialog;
    EXPECT_EQ(dialog.DoModal(), 77);
    EXPECT_EQ(runner.pending_scripts(), 1u);
}

TEST(Dialog, ResizableDialogMovesAndStretchesItsControlsByTheirAnchors) {
    struct Case {
        unsigned anchor;
        Rect grown;  // change of left, top, right, bottom when the client grows by 40 x 30
    };
    // A control tied to both opposite sides stretches by the full growth, and one tied only to the
    // far side moves by it. With no anchor it moves by half, 20 and 15 of the 40 by 30, and so
    // keeps its place relative to the middle.
    const Case cases[] = {
        {ANCHOR_TOP_LEFT, {0, 0, 0, 0}},
        {ANCHOR_ALL, {0, 0, 40, 30}},
        {ANCHOR_RIGHT | ANCHOR_BOTTOM, {40, 30, 40, 30}},
        {ANCHOR_LEFT | ANCHOR_BOTTOM, {0, 30, 0, 30}},
        {ANCHOR_LEFT | ANCHOR_RIGHT | ANCHOR_TOP, {0, 0, 40, 0}},
        {0, {20, 15, 20, 15}},
    };
    struct Sized : ControlWnd {
        std::vector<Size> sizes;
        void on_size(Size s) override { sizes.push_back(s); }
    };
    struct Resizable : Dialog {
        explicit Resizable(DialogTemplate t) : Dialog(std::move(t)) {}
        std::vector<Size> sizes;
        void on_size(Size s) override { sizes.push_back(s); }
    };
    DialogTemplate t;
    t.id = 3101;
    t.size = {100, 80};
    // The frame style makes the dialog resizable; the one without it, at the end of this test,
    // keeps its size.
    t.style |= WS_THICKFRAME;
    for (std::size_t i = 0; i < std::size(cases); ++i)
        t.add(ControlKind::custom, 2000 + static_cast<int>(i), "", 5, 5 + 10 * static_cast<int>(i), 40, 8).anchor =
            cases[i].anchor;
    Resizable dialog(t);
    Sized sized;
    ScriptedDialogRunner runner;
    runner.expect(3101, [&](DialogDriver& d) {
        const Size start = dialog.client_size();
        EXPECT_EQ(start, dialog.min_client_size());
        // Control 2001 comes from the second case, ANCHOR_ALL, so it grows in both directions and
        // its on_size is called with the new size.
        ASSERT_TRUE(sized.SubclassDlgItem(2001, &dialog));
        std::vector<Rect> before;
        for (std::size_t i = 0; i < std::size(cases); ++i) before.push_back(d.item(2000 + int(i))->rect());
        d.resize({start.cx + 40, start.cy + 30});
        EXPECT_EQ(d.host().client_rect(), (Rect{0, 0, start.cx + 40, start.cy + 30}));
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE(cases[i].anchor);
            const Rect b = before[i], g = cases[i].grown;
            EXPECT_EQ(d.item(2000 + int(i))->rect(),
                      (Rect{b.left + g.left, b.top + g.top, b.right + g.right, b.bottom + g.bottom}));
        }
        // One resize gives one call, and creating the dialog gave none.
        ASSERT_EQ(dialog.sizes.size(), 1u);
        EXPECT_EQ(dialog.sizes[0], (Size{start.cx + 40, start.cy + 30}));
        ASSERT_EQ(sized.sizes.size(), 1u);
        EXPECT_EQ(sized.sizes[0], (Size{before[1].width() + 40, before[1].height() + 30}));
        // Smaller than the template: held at its size, where every control began.
        d.resize({10, 10});
        EXPECT_EQ(dialog.client_size(), start);
        for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(d.item(2000 + int(i))->rect(), before[i]);
        // A control the program moves keeps its new place as the start of later resizing.
        d.resize({start.cx + 10, start.cy});
        DlgItem* moved = d.item(2001);
        moved->MoveWindow({0, 0, 50, 20});
        // The control was placed when the client was 10 wider than at the start. Growing to 30
        // wider and 5 higher adds 20 and 5, which turns {0, 0, 50, 20} into {0, 0, 70, 25}.
        d.resize({start.cx + 30, start.cy + 5});
        EXPECT_EQ(moved->rect(), (Rect{0, 0, 70, 25}));
        const std::size_t calls = dialog.sizes.size();
        d.resize({start.cx + 30, start.cy + 5});
        EXPECT_EQ(dialog.sizes.size(), calls) << "the same size lays nothing out";
    });
    dialog.DoModal();

    // A dialog without the resizing style keeps its size.
    Resizable fixed(settings_template());
    runner.expect(IDD_SETTINGS, [&](DialogDriver& d) {
        const Rect ok = d.item(IDOK)->rect();
        d.resize({fixed.client_size().cx + 50, fixed.client_size().cy + 50});
        EXPECT_EQ(fixed.client_size(), fixed.min_client_size());
        EXPECT_EQ(d.item(IDOK)->rect(), ok);
        EXPECT_TRUE(fixed.sizes.empty());
    });
    fixed.DoModal();
}

class Page : public PropertyPage {
public:
    // The base class needs the finished template before the members of Page exist, so a lambda
    // builds it within the initialiser.
    explicit Page(int id) : PropertyPage([id] {
        DialogTemplate t;
        t.id = id;
        return t;
    }()) {}
    bool OnKillActive() override { return allow_leave; }
    bool OnSetActive() override {
        ++activations;
        return true;
    }
    bool allow_leave = true;
    int activations = 0;
};

TEST(PropertySheet, ActivePageChangesOnlyWhenTheOldPageAgrees) {
    // The sheet is handed pointers, so the pages are declared first and outlive it.
    Page first(1), second(2);
    PropertySheet sheet("Options");
    EXPECT_EQ(sheet.GetActivePage(), nullptr);
    sheet.AddPage(&first);
    sheet.AddPage(&second);
    EXPECT_EQ(sheet.GetActivePage(), &first);
    EXPECT_TRUE(sheet.SetActivePage(1));
    EXPECT_EQ(second.activations, 1);
    EXPECT_FALSE(sheet.SetActivePage(5));
    // Removing the first page moves the second from index 1 to 0, and it has to remain the active
    // one.
    sheet.RemovePage(&first);
    EXPECT_EQ(sheet.GetActivePage(), &second);
    EXPECT_TRUE(sheet.GetActivePage()->IsKindOf(&PropertyPage::class_info));
}

}  // namespace

namespace {

// A child dialog in a control of a modeless one: a column of buttons that
// scrolls by what its scroll bar asks.
class ColumnDialog : public Dialog {
public:
    ColumnDialog() {
        tmpl_.id = 3200;
        tmpl_.style = WS_VSCROLL;
    }
    // The child window is created before its rows, as they are made inside it. Ten rows of 20
    // pixels fill 200, which is also the end of the scroll range; the page is the visible height.
    bool make(DlgItem& frame) {
        if (!CreateChild(tmpl_, frame)) return false;
        DialogTemplate scratch;
        for (int i = 0; i < 10; ++i)
            CreateDlgItem(scratch.add(ControlKind::push_button, 100 + i, "Row", 0, 0, 0, 0), {0, i * 20, 40, i * 20 + 20});
        ShowScrollBar(true);
        SetScrollInfo({0, 200, client_size().cy, 0});
        return true;
    }
    void OnVScroll(int code, int thumb) override {
        const int before = GetScrollPos();
        SetScrollPos(code == SB_THUMBTRACK ? thumb : before + (code == SB_LINEDOWN ? 20 : code == SB_LINEUP ? -20 : 0));
        // Moves the rows by the change that SetScrollPos really made, not the one asked for. The
        // position may be held at an end of the range, and rows moved by the full request would no
        // longer agree with the bar.
        ScrollWindow(0, before - GetScrollPos());
    }
    bool OnCommand(int id, int code) override {
        clicked.push_back(id);
        return Dialog::OnCommand(id, code);
    }
    void OnDestroy() override { ++destroyed; }
    std::vector<int> clicked;
    int destroyed = 0;

private:
    DialogTemplate tmpl_;
};

}  // namespace

// A child dialog lies in its frame control, sized to it, is no tool window
// of its own, scrolls its controls within the range, takes clicks only
// where it shows them, and goes with its parent's window.
TEST(Dialog, AChildDialogScrollsInsideItsFrameAndGoesWithItsParent) {
    ScriptedDialogRunner runner;
    DialogTemplate outer = settings_template();
    outer.id = 3201;
    Dialog parent;
    ASSERT_TRUE(parent.CreateIndirect(outer));
    DlgItem& frame = *parent.GetDlgItem(IDC_GROUP);
    ColumnDialog child;
    ASSERT_TRUE(child.make(frame));
    EXPECT_TRUE(child.is_child());
    EXPECT_EQ(child.owner_dialog(), &parent);
    EXPECT_EQ(child.frame_item(), &frame);
    // The child has a window but is not listed among the modeless dialogs; only its parent is.
    EXPECT_EQ(plat::modeless_dialogs(), std::vector<Dialog*>{&parent});
    EXPECT_EQ(child.client_size().cx, frame.rect().width() - GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_EQ(child.client_size().cy, frame.rect().height());
    fake::FakeDialogHost* host = runner.host_of(child);
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->client_to_screen({0, 0}).x, runner.host_of(parent)->client_to_screen({frame.rect().left, frame.rect().top}).x);

    // A scroll bar with a page stops where the end of the page meets the end of the range, at 200
    // minus the page plus 1.
    const int last = 200 - child.client_size().cy + 1;
    struct Step {
        int code, thumb, pos;
    };
    // A line up at the top stays at 0, a line down gives 20, and a thumb position of 1000 is held
    // at the last one. From there 30 scrolls back, so both directions are covered.
    for (const Step s : {Step{SB_LINEUP, 0, 0}, Step{SB_LINEDOWN, 0, 20}, Step{SB_THUMBTRACK, 1000, last},
                         Step{SB_THUMBTRACK, 30, 30}}) {
        child.user_vscroll(s.code, s.thumb);
        EXPECT_EQ(child.GetScrollPos(), s.pos);
        EXPECT_EQ(child.GetDlgItem(100)->rect().top, -s.pos);
    }
    DialogDriver driver = runner.driver_of(child);
    // At position 30 the first row lies from -30 to -10, above the frame, so its centre finds the
    // dialog and not the button. Row 102 lies from 10 to 30 and can be clicked.
    EXPECT_EQ(child.window_from_point(driver.centre_of(100)), &child) << "scrolled out of sight";
    EXPECT_TRUE(driver.click(102));
    EXPECT_EQ(child.clicked, std::vector<int>{102});

    parent.DestroyWindow();
    EXPECT_FALSE(child.has_window());
    // Destroying the parent's window calls the child's OnDestroy exactly once. The child object
    // itself lives on in the test, which is why it can still be asked.
    EXPECT_EQ(child.destroyed, 1);
    EXPECT_EQ(runner.host_of(parent), nullptr);
}

TEST(SystemColours, TextStandsOutFromItsBackground) {
    const plat::Colour black = plat::rgb(0, 0, 0), white = plat::rgb(255, 255, 255);
    const plat::Colour dark_grey = plat::rgb(46, 52, 54), yellow = plat::rgb(255, 255, 225);
    // The ratio is that of the web accessibility guidelines, (1 + 0.05) / (0 + 0.05) = 21 for
    // white and black. It is 1 for equal colours and does not depend on the order of the two.
    EXPECT_NEAR(plat::contrast_ratio(black, white), 21.0, 1e-9);
    EXPECT_NEAR(plat::contrast_ratio(white, white), 1.0, 1e-9);
    EXPECT_NEAR(plat::contrast_ratio(dark_grey, black), plat::contrast_ratio(black, dark_grey), 1e-12);
    struct Case {
        const char* name;
        plat::Colour background, preferred, shown;
    };
    // The preferred colour is kept when it reaches the ratio of 4.5 checked below, else black or
    // white takes its place. For the mid grey, with a luminance of about 0.216, black gives about
    // 5.3 and white about 3.9, so black is shown.
    const Case cases[] = {
        {"the theme's text where it reads", yellow, black, black},
        {"dark text on a dark tip", black, dark_grey, white},
        {"light text on a light tip", yellow, plat::rgb(200, 200, 200), black},
        {"a mid grey tip", plat::rgb(128, 128, 128), plat::rgb(120, 120, 120), black},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const plat::Colour shown = plat::readable_text_colour(c.background, c.preferred);
        EXPECT_EQ(shown, c.shown);
        EXPECT_GE(plat::contrast_ratio(c.background, shown), 4.5);
    }
}
