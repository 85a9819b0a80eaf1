// The model's variables of printed headers and footers.
#include "app/project_text_fields.h"

#include <string>

#include <gtest/gtest.h>

#include "app/child_frame.h"
#include "program/tests/model_doc_fixture.h"
#include "plat/print.h"

namespace {

// Checks the variables that the model adds to printed headers and footers after the built-in ones.
// The tests put values in the open document's analysis settings and in its window's stage, then
// read them back by expanding a text or by asking the fields object for a name. This list is in
// the order the variables are registered: one test compares it position by position, another
// expects its names to read empty once no document is open.
constexpr const char* kVariables[] = {"StageNumber",           "StageName",
                                      "NumberOfStages",        "ProjectTitle",
                                      "ProjectSummaryAnalysis", "ProjectSummaryComments",
                                      "ProjectSummaryAuthor",  "ProjectSummaryCompany"};

class ProjectTextFieldsTest : public ModelDocFixture {
protected:
    ProjectTextFieldsTest() : ModelDocFixture("text_fields") {}
    // A default PrintInfo is enough here, since the texts passed in name none of the variables
    // that depend on the page being printed.
    std::string expand(const std::string& text) {
        plat::PrintInfo info;
        return app->get_print_variables().expand(text, info);
    }
};

TEST_F(ProjectTextFieldsTest, TheApplicationsVariablesAreTheModelsEightInOrder) {
    start();
    GKT_PrintVariables& variables = app->get_print_variables();
    ASSERT_NE(dynamic_cast<CProjectTextFields*>(&variables), nullptr);
    ASSERT_EQ(variables.get_count(), variables.get_builtin_count() + 8);
    const char* helps[] = {"Current viewing stage number",         "Current viewing stage name",
                           "Total number of stages in the model",  "'Project Title' from Project Summary",
                           "'Analysis' from Project Summary",      "'Comments' from Project Summary",
                           "'Author' from Project Summary",        "'Company' from Project Summary"};
    for (int i = 0; i < 8; ++i) {
        std::string name, help;
        ASSERT_TRUE(variables.get(variables.get_builtin_count() + i, name, help, false));
        EXPECT_EQ(name, kVariables[i]);
        EXPECT_EQ(help, helps[i]);
    }
}

TEST_F(ProjectTextFieldsTest, ValuesComeFromTheActiveModelAndItsWindowsStage) {
    start();
    CAnalysisSettings& analysis = doc().GetSettings()->analysis();
    analysis.SetNumStages(3);
    // Only the first stage has a stored name: the others read as their defaults.
    analysis.SetStageNames({"Excavate"});
    analysis.SetTitle("Tunnel");
    analysis.SetAnalysisText("Plane strain");
    analysis.SetComments("Draft");
    analysis.SetAuthor("A. Author");
    analysis.SetCompany("Orvexa");
    auto& window = dynamic_cast<CChildFrame&>(*doc().GetViews().at(0)->GetParentFrame());
    window.SetNumStageTabs(3);
    // Stages are set from zero but printed from one, so 2 prints as 3. One name was stored for
    // three stages, so this one reads "Stage 3".
    window.SetStage(2);
    EXPECT_EQ(expand("$StageNumber|$StageName|$NumberOfStages"), "3|Stage 3|3");
    window.SetStage(0);
    EXPECT_EQ(expand("$StageName|$ProjectTitle|$ProjectSummaryAnalysis|$ProjectSummaryComments|"
                     "$ProjectSummaryAuthor|$ProjectSummaryCompany"),
              "Excavate|Tunnel|Plane strain|Draft|A. Author|Orvexa");
    // Names compare with their case.
    const auto& fields = dynamic_cast<const CProjectTextFields&>(app->get_print_variables());
    // The old text shows that an unknown name empties the string instead of leaving it alone.
    std::string text = "kept?";
    fields.GetFieldText("stagename", text);
    EXPECT_EQ(text, "");
    fields.GetFieldText("StageName", text);
    EXPECT_EQ(text, "Excavate");
}

TEST_F(ProjectTextFieldsTest, WithoutAnOpenModelEveryVariableIsEmpty) {
    start();
    doc().SetModifiedFlag(false);
    doc().OnCloseDocument();
    app->delete_closed();
    ASSERT_EQ(documents(), 0);
    const auto& fields = dynamic_cast<const CProjectTextFields&>(app->get_print_variables());
    for (const char* name : kVariables) {
        // Refilled for each name, so that an empty result cannot be left over from the name
        // before.
        std::string text = "kept?";
        fields.GetFieldText(name, text);
        EXPECT_EQ(text, "") << name;
    }
}

}  // namespace
