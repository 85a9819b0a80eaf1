// The model window's stage tabs, in the program as main() composes it.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/child_frame.h"
#include "app/product_resources.h"
#include "program/tests/model_doc_fixture.h"
#include "app/view/quarvel_view.h"
#include "framework/core/formatting.h"
#include "platform/testing/fake_frame_host.h"
#include "platform/testing/scripted_dialog_runner.h"
#include "plat/ui_thread.h"
#include "ui/analysis/rename_stages_dialog.h"

namespace {

using Names = std::vector<std::pair<int, std::string>>;

class StageTabsTest : public ModelDocFixture {
protected:
    StageTabsTest() : ModelDocFixture("stage_tabs") {}

    CChildFrame& window(int doc_index = 0, int view_index = 0) const {
        plat::Document* d = app->model_template()->GetDocuments().at(std::size_t(doc_index));
        return *dynamic_cast<CChildFrame*>(d->GetViews().at(std::size_t(view_index))->GetParentFrame());
    }
    FakeTabWindow& tabs(CChildFrame& frame) const {
        return *static_cast<FakeChildHost*>(frame.child_host())->tab_window();
    }
    FakeTabWindow& tabs() const { return tabs(window()); }
    FakeFrameHost& host() { return *toolkit.frames().at(0); }
    CQuarvelView& view() const { return *dynamic_cast<CQuarvelView*>(doc().GetViews().at(0)); }

    // The model gets the stages with these names (index, name), and the
    // window its tabs.
    void set_stages(int count, const Names& names) {
        CAnalysisSettings& analysis = doc().GetSettings()->analysis();
        analysis.SetNumStages(count);
        std::vector<std::string> all;
        ResizeStageNames(all, count);
        for (const auto& [index, name] : names) all.at(std::size_t(index)) = name;
        analysis.SetStageNames(all);
        window().SetNumStageTabs(count);
    }
};

TEST_F(StageTabsTest, TheWindowOpensWithOneTabOverTheOneView) {
    start();
    CChildFrame& frame = window();
    ASSERT_NE(frame.child_host(), nullptr);
    EXPECT_EQ(tabs().labels(), std::vector<std::string>{"Stage 1"});
    EXPECT_EQ(tabs().active_tab(), 0);
    EXPECT_EQ(tabs().shared_view(), view().host()) << "the view is the strip's shared window";
    EXPECT_EQ(frame.model_view(), &view());
    EXPECT_EQ(frame.GetStage(), 0);
    EXPECT_EQ(view().GetCurrentStage(), 0);
}

TEST_F(StageTabsTest, LabelsFollowTheStageNames) {
    start();
    struct Case {
        const char* what;
        int count;
        Names names;
        int active;
        std::vector<std::string> labels;
    };
    const Case cases[] = {
        {"twelve stages, only the third named, the fifth active: the others show their numbers",
         12,
         {{2, "Excavate"}},
         4,
         {"1", "2", "3. Excavate", "4", "Stage 5", "6", "7", "8", "9", "10", "11", "12"}},
        {"ten stages or fewer: every unnamed tab shows its default label",
         3,
         {{1, "Excavate"}},
         0,
         {"Stage 1", "2. Excavate", "Stage 3"}},
        {"a name equal to its own default label is no name; another stage's is",
         4,
         {{3, "Stage 4"}, {1, "Stage 3"}},
         0,
         {"Stage 1", "2. Stage 3", "Stage 3", "Stage 4"}},
        {"names compare with case; blanks are a name", 2, {{0, "stage 1"}, {1, "  "}}, 1, {"1. stage 1", "2.   "}},
    };
    for (const Case& c : cases) {
        set_stages(c.count, c.names);
        window().SetStage(c.active);
        EXPECT_EQ(tabs().labels(), c.labels) << c.what;
        EXPECT_EQ(tabs().active_tab(), c.active) << c.what;
        bool is_default = false;
        window().GetStageTabLabel(c.active, &is_default);
        EXPECT_EQ(is_default, c.labels[std::size_t(c.active)].rfind("Stage ", 0) == 0) << c.what;
    }
}

TEST_F(StageTabsTest, TabsFollowTheStageCountUpTo300AndBack) {
    start();
    set_stages(300, {{299, std::string(200, 'x')}});
    ASSERT_EQ(tabs().tab_count(), 300);
    window().SetStage(299);
    EXPECT_EQ(tabs().tab_label(299), "300. " + std::string(200, 'x'));
    EXPECT_EQ(tabs().tab_label(298), "299");
    // The current stage loses its tab: the last one left becomes current.
    set_stages(2, {});
    EXPECT_EQ(tabs().labels(), (std::vector<std::string>{"Stage 1", "Stage 2"}));
    EXPECT_EQ(window().GetStage(), 1);
    EXPECT_EQ(tabs().active_tab(), 1);
    EXPECT_EQ(view().options().current_stage, 1);
    set_stages(1, {});
    EXPECT_EQ(tabs().labels(), std::vector<std::string>{"Stage 1"});
    EXPECT_EQ(window().GetStage(), 0);
}

TEST_F(StageTabsTest, PageDownAndPageUpStepThroughTheStagesAndStopAtTheEnds) {
    start();
    set_stages(3, {});
    struct Step {
        unsigned command;
        int stage;
    };
    const Step steps[] = {{QV_CMD_PREVIOUS_STAGE, 0}, {QV_CMD_NEXT_STAGE, 1}, {QV_CMD_NEXT_STAGE, 2},
                          {QV_CMD_NEXT_STAGE, 2},     {QV_CMD_PREVIOUS_STAGE, 1}};
    for (const Step& step : steps) {
        FakeWindowHost& shown = *tabs().shared_view();
        shown.clear_invalidations();
        const int before = window().GetStage();
        host().command(step.command);
        EXPECT_EQ(window().GetStage(), step.stage) << step.command;
        EXPECT_EQ(tabs().active_tab(), step.stage);
        EXPECT_EQ(view().GetCurrentStage(), step.stage);
        EXPECT_EQ(shown.invalidations().empty(), before == step.stage) << "the view repaints when the stage changes";
    }
    // The user's tab click is heard too.
    tabs().click_tab(0);
    EXPECT_EQ(window().GetStage(), 0);
}

TEST_F(StageTabsTest, RightClickChoosesTheTabThenOffersRenameToTheMainWindow) {
    start();
    set_stages(3, {});
    int renames = 0;
    // The view takes the command and opens the rename dialog.
    app->dialogs().analysis.rename_stages = [&renames](CAnalysisDialogs::RenameStages&) {
        ++renames;
        return false;
    };
    FakeWindowHost& page = dynamic_cast<FakeWindowHost&>(static_cast<FakeChildHost*>(window().child_host())->window());
    page.answer_popup(QV_CMD_RENAME_STAGES);
    tabs().right_click(2, {300, 40});
    EXPECT_EQ(window().GetStage(), 2) << "the tab under the pointer is chosen first";
    ASSERT_EQ(page.shown_menus().size(), 1u);
    const plat::Menu& menu = page.shown_menus()[0].menu;
    ASSERT_EQ(menu.item_count(), 1);
    EXPECT_EQ(menu.item_at(0)->id, QV_CMD_RENAME_STAGES);
    EXPECT_EQ(menu.item_at(0)->text, "&Rename...");
    EXPECT_EQ(page.shown_menus()[0].screen, (plat::Point{300, 40}));
    EXPECT_EQ(renames, 1);

    // Beside the tabs nothing is chosen; a dismissed menu sends nothing.
    page.answer_popup(0);
    tabs().right_click(-1, {500, 40});
    EXPECT_EQ(window().GetStage(), 2);
    EXPECT_EQ(renames, 1);
    // A double click asks for Rename as well.
    tabs().double_click_tab(0);
    EXPECT_EQ(window().GetStage(), 0);
    EXPECT_EQ(renames, 2);
}

TEST_F(StageTabsTest, LeavingForAnotherModelEndsTheOperationButNotForItsOwnSecondWindow) {
    start();
    int cancels = 0;
    frame().on_command(plat::IDCANCEL, [&cancels] { ++cancels; });
    host().command(plat::ID_WINDOW_NEW);
    ASSERT_EQ(doc().GetViews().size(), 2u);
    plat::run_posted_ui_tasks();
    cancels = 0;
    window(0, 0).MDIActivate();
    plat::run_posted_ui_tasks();
    EXPECT_EQ(cancels, 0) << "the model's own second window keeps the operation";

    host().command(plat::ID_FILE_NEW);
    ASSERT_EQ(documents(), 2);
    window(0, 0).MDIActivate();
    plat::run_posted_ui_tasks();
    cancels = 0;
    window(1, 0).MDIActivate();
    EXPECT_EQ(cancels, 0) << "posted: the switch settles first";
    plat::run_posted_ui_tasks();
    EXPECT_EQ(cancels, 1) << "another model's window ends it";

    // A window that is no model window (as the Info Viewer's) ends it at once.
    plat::DocTemplate* other = app->AddDocTemplate(std::make_unique<plat::DocTemplate>(
        6010, "\nReport\nReport\n\n\n\n", [] { return std::make_unique<plat::Document>(); },
        [] { return std::make_unique<plat::MDIChildWnd>(); }, [] { return std::make_unique<plat::View>(); }));
    plat::run_posted_ui_tasks();
    window(0, 0).MDIActivate();
    plat::run_posted_ui_tasks();
    cancels = 0;
    ASSERT_NE(other->OpenDocumentFile(std::filesystem::path()), nullptr);
    EXPECT_EQ(cancels, 1) << "sent, not posted";
    plat::run_posted_ui_tasks();
    EXPECT_EQ(cancels, 1);
}

TEST_F(StageTabsTest, TheTitleNamesTheWindowAndTheUnsavedChange) {
    start();
    const std::string title = doc().GetTitle();
    EXPECT_EQ(window().GetWindowText(), title);
    doc().SetModifiedFlag(true);
    window().OnUpdateFrameTitle(true);
    EXPECT_EQ(window().GetWindowText(), title + "*");
    host().command(plat::ID_WINDOW_NEW);
    window(0, 1).OnUpdateFrameTitle(true);
    EXPECT_EQ(window(0, 1).GetWindowText(), title + ":2*");
}

TEST_F(StageTabsTest, ReadingAModelAndUndoingGiveOneTabPerStage) {
    start();
    const std::filesystem::path saved = folder / "three.fea", copy = folder / "copy.fea";
    set_stages(3, {{1, "Excavate"}});
    ASSERT_TRUE(doc().DoSave(saved));
    std::filesystem::copy_file(saved, copy);
    ASSERT_NE(app->OpenDocumentFile(copy), nullptr);
    ASSERT_EQ(documents(), 2);
    CQuarvelDoc& opened = dynamic_cast<CQuarvelDoc&>(*app->model_template()->GetDocuments().at(1));
    CChildFrame& frame = window(1);
    EXPECT_EQ(tabs(frame).labels(), (std::vector<std::string>{"Stage 1", "2. Excavate", "Stage 3"}));

    // Ten stages committed, then undone and redone.
    opened.GetSettings()->analysis().SetNumStages(10);
    frame.SetNumStageTabs(10);
    frame.SetStage(9);
    ASSERT_TRUE(opened.CommitEdit("Project Settings"));
    opened.undo_redo(1, true);
    EXPECT_EQ(opened.GetSettings()->analysis().GetStageCount(), 3);
    EXPECT_EQ(tabs(frame).labels(), (std::vector<std::string>{"Stage 1", "2. Excavate", "Stage 3"}));
    EXPECT_EQ(frame.GetStage(), 2);
    opened.undo_redo(1, false);
    EXPECT_EQ(tabs(frame).tab_count(), 10);
    opened.SetModifiedFlag(false);
}

// As the composed program answers them: a double click on a tab opens Rename
// Stages on that stage, and the name typed there labels the tab as one undo
// step; the tabs' menu offers it enabled, and its Cancel changes nothing.
TEST_F(StageTabsTest, DoubleClickOnATabRenamesItsStage) {
    start();
    set_stages(3, {});
    doc().SetModifiedFlag(false);
    plat::fake::ScriptedDialogRunner runner;
    runner.expect(CRenameStagesDialog::IDD, [](plat::fake::DialogDriver& d) {
        auto& dialog = dynamic_cast<CRenameStagesDialog&>(d.dialog());
        EXPECT_EQ(dialog.grid_control().GetFocusCell(), (plat::CellId{2, 1}));
        EXPECT_TRUE(d.chars(CRenameStagesDialog::IDC_GRID, "Excavate"));
        d.click(plat::IDOK);
    });
    tabs().double_click_tab(1);
    EXPECT_EQ(runner.pending_scripts(), 0u) << "the dialog showed";
    EXPECT_EQ(tabs().labels(), (std::vector<std::string>{"Stage 1", "2. Excavate", "Stage 3"}));
    EXPECT_EQ(doc().GetSettings()->analysis().GetStageName(1), "Excavate");
    std::vector<std::string> steps;
    doc().get_undo_names(steps, true);
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.front(), "Rename Stage Tabs");
    EXPECT_TRUE(doc().IsModified());

    FakeWindowHost& page = dynamic_cast<FakeWindowHost&>(static_cast<FakeChildHost*>(window().child_host())->window());
    page.answer_popup(QV_CMD_RENAME_STAGES);
    runner.expect(CRenameStagesDialog::IDD, [](plat::fake::DialogDriver& d) {
        auto& dialog = dynamic_cast<CRenameStagesDialog&>(d.dialog());
        EXPECT_EQ(dialog.grid_control().GetFocusCell(), (plat::CellId{3, 1}));
        dialog.grid_control().SetItemText(3, 1, "Support");
        d.click(plat::IDCANCEL);
    });
    tabs().right_click(2, {300, 40});
    EXPECT_EQ(runner.pending_scripts(), 0u) << "the dialog showed";
    ASSERT_EQ(page.shown_menus().size(), 1u);
    EXPECT_EQ(page.shown_menus()[0].menu.item_at(0)->flags & plat::MF_GRAYED, 0u);
    EXPECT_EQ(tabs().labels(), (std::vector<std::string>{"Stage 1", "2. Excavate", "Stage 3"}));
    std::vector<std::string> after;
    doc().get_undo_names(after, true);
    EXPECT_EQ(after, steps);
}

}  // namespace
