/*
 * Plays scripted users against the segment discretization dialog and checks what it shows, refuses
 * and hands back. A script is queued with expect before the dialog opens, because the modal call
 * blocks while the script runs. Message boxes go to a recorder, so a refusal can be compared by
 * its text. The last test works one level higher: it calls CustomDiscretizeMarkedSegments twice
 * with one choice object and checks the new points and the remembered answer.
 */
#include "model/objects/dialogs/segment_discretization_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/cad/drawing/entity_manager.h"
#include "model/objects/boundaries/bound_joint_mat_helper.h"
#include "model/objects/boundaries/discretization.h"
#include "platform/testing/message_box_recorder.h"
#include "platform/testing/scripted_dialog_runner.h"

using plat::fake::DialogDriver;
using plat::fake::MessageBoxRecorder;
using plat::fake::ScriptedDialogRunner;
using Dlg = CSegmentDiscretizationDialog;

namespace {

// Keeps the recorded order, so one comparison covers the wording, order and number of boxes.
std::vector<std::string> texts(const MessageBoxRecorder& boxes) {
    std::vector<std::string> out;
    for (const auto& box : boxes.boxes()) out.push_back(box.text);
    return out;
}

TEST(SegmentDiscretizationDialog, OpensWithTheRememberedValues) {
    struct Case {
        int mode;
        int checked;
        int focus;
    };
    // Mode 0 is the factor and 1 the count. Mode 7 matches neither option: no radio button is
    // checked, and the 0 in focus skips the focus check.
    const Case cases[] = {{0, Dlg::IDC_BY_FACTOR, Dlg::IDC_FACTOR}, {1, Dlg::IDC_BY_COUNT, Dlg::IDC_COUNT}, {7, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Dlg dialog;
        dialog.m_mode = c.mode;
        dialog.m_count = 25;
        dialog.m_factor = 1.5;
        ScriptedDialogRunner runner;
        runner.expect(Dlg::IDD, [&](DialogDriver& d) {
            EXPECT_EQ(d.dialog().GetWindowText(), "Segment Discretization");
            EXPECT_EQ(d.item(Dlg::IDC_FACTOR)->GetWindowText(), "1.5");
            EXPECT_EQ(d.item(Dlg::IDC_COUNT)->GetWindowText(), "25");
            EXPECT_EQ(d.item(Dlg::IDC_COUNT_SPIN)->GetPos32(), 25);
            EXPECT_EQ(d.item(Dlg::IDC_FACTOR_SPIN)->GetPos32(), 14);  // (1.5 - 0.1) / 9.9 * 99
            EXPECT_EQ(d.dialog().GetCheckedRadioButton(Dlg::IDC_BY_COUNT, Dlg::IDC_BY_FACTOR), c.checked);
            if (c.focus) EXPECT_EQ(d.dialog().GetFocus(), d.item(c.focus));
            // The factor spin steps by 0.1 and stops at 10.
            d.spin(Dlg::IDC_FACTOR_SPIN, 1);
            // One step takes the spin from position 14 to 15, and 0.1 + 15 * 0.1 gives 1.6.
            EXPECT_EQ(d.item(Dlg::IDC_FACTOR)->GetWindowText(), "1.6");
        });
        EXPECT_EQ(dialog.DoModal(), plat::IDCANCEL);
    }
}

TEST(SegmentDiscretizationDialog, RefusesOutOfRangeValues) {
    const std::string factor_message = "Value is out of range. The value should be greater than 0";
    const std::string count_message = plat::format_prompt(plat::AFX_IDP_PARSE_INT_RANGE, "1", "1000");
    struct Case {
        const char* name;
        std::string factor;
        std::string count;
        std::vector<std::string> messages;
    };
    // In each row one field is bad and the other valid, so exactly one message is expected.
    const Case cases[] = {
        {"factor 0", "0", "10", {factor_message}},
        {"negative factor", "-2", "10", {factor_message}},
        // Named by the caption of its option: the range label has no words.
        {"text", "abc", "10", {"\"Increase density by factor\" needs a number. The valid value range is (0,inf)."}},
        {"count 0", "2", "0", {count_message}},
        {"count 1001", "2", "1001", {count_message}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageBoxRecorder boxes;
        Dlg dialog;
        ScriptedDialogRunner runner;
        runner.expect(Dlg::IDD, [&](DialogDriver& d) {
            d.type(Dlg::IDC_FACTOR, c.factor);
            d.type(Dlg::IDC_COUNT, c.count);
            d.click(plat::IDOK);
            // A refused OK leaves the dialog open. The script ends without closing it, and DoModal
            // then returns IDCANCEL.
            EXPECT_FALSE(d.dialog().ended());
        });
        EXPECT_EQ(dialog.DoModal(), plat::IDCANCEL);
        EXPECT_EQ(texts(boxes), c.messages);
    }
}

TEST(SegmentDiscretizationDialog, TypingSelectsTheMode) {
    struct Case {
        const char* name;
        int edit;
        std::string text;
        int mode;
        double factor;
        int count;
    };
    // The last three values are what the dialog must return. The field not typed into keeps its
    // default, 10 for the count or 2 for the factor. A typed 12 is accepted although the spin
    // stops at 10.
    const Case cases[] = {
        {"a factor above the spin's range", Dlg::IDC_FACTOR, "12", 0, 12, 10},
        {"a count", Dlg::IDC_COUNT, "40", 1, 2, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageBoxRecorder boxes;
        Dlg dialog;
        // Starts in the opposite mode, so the radio button checked below can only come from the
        // click on the edit box.
        dialog.m_mode = c.mode == 0 ? 1 : 0;
        ScriptedDialogRunner runner;
        runner.expect(Dlg::IDD, [&](DialogDriver& d) {
            d.click(c.edit);
            EXPECT_EQ(d.dialog().IsDlgButtonChecked(c.mode == 1 ? Dlg::IDC_BY_COUNT : Dlg::IDC_BY_FACTOR),
                      plat::BST_CHECKED);
            d.type(c.edit, c.text);
            d.click(plat::IDOK);
        });
        EXPECT_EQ(dialog.DoModal(), plat::IDOK);
        EXPECT_EQ(dialog.m_mode, c.mode);
        EXPECT_EQ(dialog.m_factor, c.factor);
        EXPECT_EQ(dialog.m_count, c.count);
        EXPECT_TRUE(boxes.boxes().empty());
    }
}

TEST(SegmentDiscretizationDialog, DividesTheMarkedSegmentsAndKeepsTheChoice) {
    GKT_EntityManager manager;
    auto* line = new CBound_Material;
    line->set_closed(false);
    // Two segments of length 3. Segment numbers start at 1, so segment 1 runs from 1000000 to
    // 1000003.
    line->set_vertex_list({{1000000, 0}, {1000003, 0}, {1000006, 0}});
    manager.add_entity(line, false);
    // These two inner points already cut segment 1 into three parts, which the dialog's count has
    // to replace.
    line->set_segment_points(1, {{1000001, 0}, {1000002, 0}});
    line->set_segment_marked(1, 1);
    CEnt_Discretization working(&manager), store(&manager);
    CSegmentDiscretizationChoice choice;
    ScriptedDialogRunner runner;
    runner.expect(Dlg::IDD, [](DialogDriver& d) {
        EXPECT_EQ(d.item(Dlg::IDC_FACTOR)->GetWindowText(), "2");
        d.click(Dlg::IDC_COUNT);
        d.type(Dlg::IDC_COUNT, "6");
        d.click(plat::IDOK);
    });
    std::string error;
    ASSERT_TRUE(CustomDiscretizeMarkedSegments(working, store, choice, nullptr, error)) << error;
    EXPECT_TRUE(choice.by_count);
    EXPECT_EQ(choice.count, 6);
    // Six parts need five inner points; adding to the old two would give seven. Segment 2 is not
    // marked and stays undivided.
    EXPECT_EQ(line->get_segment_points(1).get_count(), 5u);
    EXPECT_EQ(line->get_segment_points(2).get_count(), 0u);
    EXPECT_TRUE(store.HasCustomDivisions());
    // Cancel changes nothing and keeps the choice.
    runner.expect(Dlg::IDD, [](DialogDriver& d) {
        // The same choice object carries the 6 and the count mode over from the first call.
        EXPECT_EQ(d.item(Dlg::IDC_COUNT)->GetWindowText(), "6");
        EXPECT_EQ(d.dialog().IsDlgButtonChecked(Dlg::IDC_BY_COUNT), plat::BST_CHECKED);
        d.click(plat::IDCANCEL);
    });
    // A cancel returns false and leaves the error empty, so false alone does not mean a failure.
    EXPECT_FALSE(CustomDiscretizeMarkedSegments(working, store, choice, nullptr, error));
    EXPECT_EQ(error, "");
    EXPECT_EQ(line->get_segment_points(1).get_count(), 5u);
}

}  // namespace
