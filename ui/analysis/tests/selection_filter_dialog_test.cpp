// The Selection Filter dialog alone and as the model view's Selection
// Filter command opens it on the running pick.
#include "ui/analysis/selection_filter_dialog.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/product_resources.h"
#include "app/view/mode_pick_filter.h"
#include "framework/cad/controls/image_button.h"
#include "framework/entities/entity_filter.h"
#include "platform/testing/message_box_recorder.h"
#include "platform/testing/scripted_dialog_runner.h"
#include "ui/analysis/tests/drawn_model_fixture.h"

namespace {

using Dlg = CSelectionFilterDialog;
using plat::fake::DialogDriver;
using plat::fake::MessageBoxRecorder;
using plat::fake::ScriptedDialogRunner;

// A click on the check box of the list's row, as the user makes it.
void toggle_row(DialogDriver& d, int row) {
    auto* list = dynamic_cast<plat::CheckListBox*>(d.item(Dlg::IDC_KINDS)->subclass());
    ASSERT_NE(list, nullptr);
    const plat::Rect r = d.item(Dlg::IDC_KINDS)->rect();
    d.mouse(plat::MouseInput::Kind::left_down,
            {r.left + 4, r.top + row * list->GetItemHeight() + list->GetItemHeight() / 2});
    d.mouse(plat::MouseInput::Kind::left_up,
            {r.left + 4, r.top + row * list->GetItemHeight() + list->GetItemHeight() / 2});
}

std::vector<std::string> rows(DialogDriver& d) {
    auto* list = dynamic_cast<plat::CheckListBox*>(d.item(Dlg::IDC_KINDS)->subclass());
    std::vector<std::string> texts;
    for (int i = 0; list && i < list->GetCount(); ++i)
        texts.push_back(list->GetText(i) + (list->GetCheck(i) == plat::BST_CHECKED ? " [x]" : " [ ]"));
    return texts;
}

// Rows stay in the order the opener gave, unsorted, and each check stays
// with its own kind, ten kinds as well as two.
TEST(SelectionFilterDialog, KeepsEachCheckWithItsKindInTheOrderGiven) {
    struct Kind {
        int code;
        const char* name;
        bool selectable;
    };
    const std::vector<Kind> all = {
        {1005, "Material boundary", true},    {1003, "External boundary", false},
        {1002, "Excavation boundary", true},  {1014, "Piezometric line", false},
        {1004, "Stage boundary", true},       {1007, "Joint boundary", true},
        {1006, "Structural interface", true}, {1010, "Bolt", false},
        {1025, "Discharge section", true},    {1026, "SSR Search Area", true},
    };
    struct Case {
        const char* name;
        std::size_t count;
        int toggled;  // the row the user clicks, -1 none
    };
    const Case cases[] = {{"two kinds, the second toggled", 2, 1}, {"ten kinds, the eighth toggled", 10, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAnalysisDialogs::SelectionFilter request;
        for (std::size_t i = 0; i < c.count; ++i)
            request.kinds.push_back({all[i].code, all[i].name, all[i].selectable});
        std::vector<std::string> shown;
        ScriptedDialogRunner runner;
        runner.expect(Dlg::IDD, [&](DialogDriver& d) {
            EXPECT_EQ(d.dialog().GetWindowText(), "Selection Filter");
            shown = rows(d);
            for (const int id :
                 {int(plat::IDOK), int(plat::IDCANCEL), int(Dlg::IDC_SELECT_ALL), int(Dlg::IDC_CLEAR_ALL)})
                EXPECT_NE(dynamic_cast<CImageButton*>(d.item(id)->subclass()), nullptr) << id;
            toggle_row(d, c.toggled);
            d.click(plat::IDOK);
        });
        ASSERT_TRUE(RunSelectionFilterDialog(request, nullptr));
        ASSERT_EQ(shown.size(), c.count);
        ASSERT_EQ(request.kinds.size(), c.count);
        for (std::size_t i = 0; i < c.count; ++i) {
            SCOPED_TRACE(all[i].name);
            EXPECT_EQ(shown[i], std::string(all[i].name) + (all[i].selectable ? " [x]" : " [ ]"));
            EXPECT_EQ(request.kinds[i].code, all[i].code);
            EXPECT_EQ(request.kinds[i].name, all[i].name);
            EXPECT_EQ(request.kinds[i].selectable, all[i].selectable != (int(i) == c.toggled));
        }
    }
}

// OK needs one checked row: Clear All and OK says so and keeps the dialog
// open with every row unchecked; Select All then lets OK through. Cancel
// leaves the request as it came.
TEST(SelectionFilterDialog, RefusesOKWithNoRowChecked) {
    MessageBoxRecorder boxes;
    CAnalysisDialogs::SelectionFilter request;
    request.kinds = {{1003, "External boundary", true}, {1002, "Excavation boundary", false}};
    ScriptedDialogRunner runner;
    runner.expect(Dlg::IDD, [&](DialogDriver& d) {
        d.click(Dlg::IDC_CLEAR_ALL);
        d.click(plat::IDOK);
        EXPECT_FALSE(d.host().ended());
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, "At least one boundary should be selectable");
        EXPECT_EQ(rows(d), (std::vector<std::string>{"External boundary [ ]", "Excavation boundary [ ]"}));
        auto& dialog = dynamic_cast<Dlg&>(d.dialog());
        EXPECT_FALSE(dialog.IsKindSelectable(0)) << "the checks just read are kept";
        EXPECT_FALSE(dialog.IsKindSelectable(1));
        d.click(Dlg::IDC_SELECT_ALL);
        d.click(plat::IDOK);
    });
    ASSERT_TRUE(RunSelectionFilterDialog(request, nullptr));
    EXPECT_TRUE(request.kinds[0].selectable && request.kinds[1].selectable);

    runner.expect(Dlg::IDD, [](DialogDriver& d) {
        d.click(Dlg::IDC_CLEAR_ALL);
        d.click(plat::IDCANCEL);
    });
    EXPECT_FALSE(RunSelectionFilterDialog(request, nullptr));
    EXPECT_TRUE(request.kinds[0].selectable && request.kinds[1].selectable);
    EXPECT_EQ(boxes.boxes().size(), 1u);
}

class SelectionFilterTest : public DrawnModelFixture {
protected:
    SelectionFilterTest() : DrawnModelFixture("selection_filter") {
        // The provider main() installs.
        analysis().selection_filter = [](CAnalysisDialogs::SelectionFilter& request) {
            return RunSelectionFilterDialog(request, nullptr);
        };
    }
    ScriptedDialogRunner runner;
};

// While boundaries are moved the dialog lists the kinds the move may pick
// that the model holds (no stage boundary here), in the document's order;
// unticking the external boundary deselects it and leaves it out of every
// later pick, and Cancel keeps the filter as it was.
TEST_F(SelectionFilterTest, UntickedKindsLeaveTheRunningPick) {
    for (const Origin& o : kOrigins) {
        SCOPED_TRACE(o.name);
        draw_model(o);
        run(QV_CMD_MOVE_BOUNDARIES);
        ASSERT_EQ(mode(), InteractiveMode::MoveBoundaries);
        click(100, 10);
        ASSERT_TRUE(selected(external));
        const int before = steps();

        std::vector<std::string> shown;
        runner.expect(Dlg::IDD, [&](DialogDriver& d) {
            shown = rows(d);
            toggle_row(d, 0);
            d.click(plat::IDOK);
        });
        ASSERT_TRUE(state(QV_CMD_SELECTION_FILTER).enabled());
        run(QV_CMD_SELECTION_FILTER);
        EXPECT_EQ(shown, (std::vector<std::string>{"External boundary [x]", "Excavation boundary [x]",
                                                   "Material boundary [x]"}));
        EXPECT_FALSE(selected(external));
        const CEntityFilter* filter = GetModePickFilter(view(), InteractiveMode::MoveBoundaries);
        ASSERT_NE(filter, nullptr);
        EXPECT_FALSE(filter->has_type(kTypeExternal));
        EXPECT_TRUE(filter->has_type(kTypeExcavation));

        drag(-10, -10, 110, 70);
        EXPECT_FALSE(selected(external));
        EXPECT_TRUE(selected(left) && selected(right) && selected(material));
        EXPECT_EQ(steps(), before) << "a filter is no edit";

        // Opened again it shows the filter; Clear All and Cancel change nothing.
        runner.expect(Dlg::IDD, [&](DialogDriver& d) {
            shown = rows(d);
            d.click(Dlg::IDC_CLEAR_ALL);
            d.click(plat::IDCANCEL);
        });
        run(QV_CMD_SELECTION_FILTER_HERE);
        EXPECT_EQ(shown, (std::vector<std::string>{"External boundary [ ]", "Excavation boundary [x]",
                                                   "Material boundary [x]"}));
        EXPECT_FALSE(filter->has_type(kTypeExternal));
        EXPECT_TRUE(filter->has_type(kTypeExcavation) && filter->has_type(kTypeMaterial));
        escape();
    }
}

// A pick whose kinds the model holds none of shows no dialog.
TEST_F(SelectionFilterTest, NoDialogWhenTheModelHoldsNoneOfThePickableKinds) {
    draw_model(kOrigins[0]);
    for (CEntity* e : {left, right, material}) manager().remove_entity(e, true);
    commit("Leave the external");
    doc().mode = static_cast<int>(InteractiveMode::CopyBoundaries);
    doc().mode_state = 2;
    ASSERT_TRUE(state(QV_CMD_SELECTION_FILTER_HERE).enabled());
    run(QV_CMD_SELECTION_FILTER_HERE);
    EXPECT_TRUE(runner.shown().empty());
    EXPECT_TRUE(boxes.boxes().empty());
}

}  // namespace
