// Rename of the stage tabs: the dialog on a copy of the project's names,
// the names and every window's tabs changed together as one undo step.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/interactive_mode.h"
#include "app/product_resources.h"
#include "app/view/tests/view_fixture.h"
#include "model/objects/settings/analysis_settings.h"
#include "model/objects/settings/project_settings.h"
#include "platform/testing/fake_frame_host.h"
#include "plat/command.h"

namespace {

using Names = std::vector<std::string>;
using Labels = std::vector<std::string>;

class RenameStagesTest : public ModelViewFixture {
protected:
    RenameStagesTest() : ModelViewFixture("rename_stages") {}

    CAnalysisSettings& analysis() const { return doc().GetSettings()->analysis(); }
    CChildFrame& window(int index) const {
        return *dynamic_cast<CChildFrame*>(doc().GetViews().at(std::size_t(index))->GetParentFrame());
    }
    Labels labels(int index) const {
        return static_cast<FakeChildHost*>(window(index).child_host())->tab_window()->labels();
    }
    Names undo_names() const {
        Names names;
        doc().get_undo_names(names, true);
        return names;
    }
    bool enabled() {
        plat::CmdUI ui(QV_CMD_RENAME_STAGES);
        plat::route_update(view(), ui);
        return ui.enabled();
    }
    // Three stages, the second named, shown in two windows of the model.
    void three_stages_in_two_windows() {
        analysis().SetNumStages(3);
        analysis().SetStageNames({"Stage 1", "Excavate", "Stage 3"});
        window(0).SetNumStageTabs(3);
        ASSERT_TRUE(doc().CommitEdit("Project Settings"));
        toolkit.frames().at(0)->command(plat::ID_WINDOW_NEW);
        ASSERT_EQ(doc().GetViews().size(), 2u);
        window(0).SetStage(2);
    }
    // The dialog answers with these names, or cancels; it records what it was given.
    void script_dialog(bool ok, Names answer) {
        app->dialogs().analysis.rename_stages = [this, ok, answer](CAnalysisDialogs::RenameStages& request) {
            ++asked;
            given = request;
            mode_when_asked = doc().mode;
            request.names = answer;
            return ok;
        };
    }

    int asked = 0;
    CAnalysisDialogs::RenameStages given;
    int mode_when_asked = -1;
};

// OK hands the project the dialog's names, relabels the tabs of both
// windows and records one step; Cancel changes nothing, the undo list
// included.
TEST_F(RenameStagesTest, OkRenamesEveryWindowsTabsAsOneStep) {
    struct Case {
        const char* name;
        bool ok;
        Names answer;
        Names names;
        Labels labels;
    };
    const std::string long_name(300, 'x');
    const Case cases[] = {
        {"a name of 300 characters whole", true, {long_name, "Stage 2", "Stage 3"}, {long_name, "Stage 2", "Stage 3"},
         {"1. " + long_name, "Stage 2", "Stage 3"}},
        {"renamed", true, {"Dig", "Stage 2", "Support"}, {"Dig", "Stage 2", "Support"},
         {"1. Dig", "Stage 2", "3. Support"}},
        {"two stages alike", true, {"Dig", "Dig", "Stage 3"}, {"Dig", "Dig", "Stage 3"},
         {"1. Dig", "2. Dig", "Stage 3"}},
        {"cancelled", false, {"Dig", "Dig", "Dig"}, {"Stage 1", "Excavate", "Stage 3"},
         {"Stage 1", "2. Excavate", "Stage 3"}},
        {"too few names back: the missing ones are the defaults", true, {"Dig"}, {"Dig", "Stage 2", "Stage 3"},
         {"1. Dig", "Stage 2", "Stage 3"}},
    };
    three_stages_in_two_windows();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        analysis().SetStageNames({"Stage 1", "Excavate", "Stage 3"});
        window(0).RelabelStageTabs();
        window(1).RelabelStageTabs();
        doc().SetModifiedFlag(false);
        const Names steps_before = undo_names();
        script_dialog(c.ok, c.answer);
        asked = 0;
        EXPECT_TRUE(enabled());
        plat::execute_command(view(), QV_CMD_RENAME_STAGES);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(given.current_stage, 2) << "the window's own stage";
        EXPECT_EQ(given.names, (Names{"Stage 1", "Excavate", "Stage 3"}));
        EXPECT_EQ(analysis().GetStageNames(), c.names);
        EXPECT_EQ(labels(0), c.labels);
        EXPECT_EQ(labels(1), c.labels);
        Names steps = steps_before;
        if (c.ok) steps.insert(steps.begin(), "Rename Stage Tabs");
        EXPECT_EQ(undo_names(), steps);
        EXPECT_EQ(doc().IsModified(), c.ok);
    }
}

// The step undoes to the old names and labels and redoes to the new.
TEST_F(RenameStagesTest, UndoAndRedoBringTheNamesAndLabelsBack) {
    three_stages_in_two_windows();
    script_dialog(true, {"Dig", "Stage 2", "Support"});
    plat::execute_command(view(), QV_CMD_RENAME_STAGES);
    doc().undo_redo(1, true);
    EXPECT_EQ(analysis().GetStageNames(), (Names{"Stage 1", "Excavate", "Stage 3"}));
    EXPECT_EQ(labels(0), (Labels{"Stage 1", "2. Excavate", "Stage 3"}));
    EXPECT_EQ(labels(1), (Labels{"Stage 1", "2. Excavate", "Stage 3"}));
    doc().undo_redo(1, false);
    EXPECT_EQ(analysis().GetStageNames(), (Names{"Dig", "Stage 2", "Support"}));
    EXPECT_EQ(labels(1), (Labels{"1. Dig", "Stage 2", "3. Support"}));
}

// A running operation ends before the dialog opens; without the dialog the
// command is greyed and does nothing.
TEST_F(RenameStagesTest, EndsTheRunningOperationFirstAndIsGreyedWithoutTheDialog) {
    EXPECT_FALSE(enabled());
    plat::execute_command(view(), QV_CMD_ADD_EXCAVATION);
    ASSERT_EQ(doc().mode, static_cast<int>(InteractiveMode::AddExcavation));
    plat::execute_command(view(), QV_CMD_RENAME_STAGES);
    EXPECT_EQ(doc().mode, static_cast<int>(InteractiveMode::AddExcavation)) << "nothing without the dialog";

    script_dialog(false, {});
    plat::execute_command(view(), QV_CMD_RENAME_STAGES);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(mode_when_asked, static_cast<int>(InteractiveMode::Idle));
}

}  // namespace
