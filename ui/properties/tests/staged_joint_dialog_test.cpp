/*
 * Drives the staged joint dialog through a fake driver and checks what its grid shows, what OK
 * writes to the joint record and when OK is refused. A test may fill the record with define; run
 * then opens a dialog on that record and plays a script against it. Scripts edit cells, click
 * buttons and copy what they see into locals, and the checks after run compare those copies and
 * the record. Grid row 0 holds the titles and column 0 the stage number, so data starts at row 1
 * and factors at column 1.
 */
#include "ui/properties/staged_joint_dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "plat/text.h"
#include "ui/properties/tests/staged_dialog_fixture.h"

using plat::fake::DialogDriver;

namespace {

using S = CStagedJointDialog;
using F = CJointStageFactors;

class StagedJointTest : public StagedDialogTest<S> {
protected:
    StagedJointTest() { record.SetName("Joint 1"); }

    // The record's defined stages (1-based) with their normal stiffness factors.
    void define(int stage, double normal) {
        // Stage n lives at index n - 1, so define(4, 2.0) fills stage_factors[3]. stage must be at
        // least 1, as 0 would turn into a huge unsigned index. The other factors keep their
        // defaults, which the grid shows as 1.
        F& entry = record.stage_factors[std::size_t(stage - 1)];
        entry.defined = 1;
        entry.factors[F::kNormalStiffness] = normal;
    }

    // Returns the id that ended the dialog, IDOK or IDCANCEL. The builder captures by reference,
    // so it must not be kept beyond the call. With the default criterion 1 the grid has six
    // columns, which the column numbers in the scripts rely on.
    int run(const Script& script, int stages = 5, int criterion = 1, bool pressure = false) {
        return play(
            [&] {
                auto dialog = std::make_unique<S>(units, settings, 2);
                dialog->SetStageCount(stages);
                dialog->SetRecord(&record);
                dialog->SetCriterion(criterion);
                dialog->SetAdditionalPressure(pressure);
                dialog->SetDescriber(&describer);
                return dialog;
            },
            script);
    }

    CJointProperties record;
    // One line per stage with defined factors: its number and normal stiffness factor.
    StageListingDescriber<CJointProperties, F> describer{
        &CJointProperties::stage_factors, [](const F& e) { return e.defined != 0; },
        [](const F& e) { return e.factors[0]; }};
};

TEST_F(StagedJointTest, ColumnsFollowTheCriterionAndThePressure) {
    struct Case {
        int criterion;
        bool pressure;
        std::vector<std::string> titles;
    };
    const Case cases[] = {
        {0, false, {"Stage", "Normal\nStiffness", "Shear\nStiffness"}},
        {0, true, {"Stage", "Normal\nStiffness", "Shear\nStiffness", "Additional\nPressure"}},
        {1, false, {"Stage", "Normal\nStiffness", "Shear\nStiffness", "Tensile\nStrength", "Cohesion", "Friction\nAngle"}},
        {2, false, {"Stage", "Normal\nStiffness", "Shear\nStiffness", "JCS", "JRC", "Friction\nAngle"}},
        {3, false,
         {"Stage", "Normal\nStiffness", "Shear\nStiffness", "Tensile\nStrength", "Peak\nAdhesion", "Peak Friction\nAngle",
          "Residual\nAdhesion", "Res. Friction\nAngle"}},
        {4, true,
         {"Stage", "Normal\nStiffness", "Shear\nStiffness", "Tensile\nStrength", "Cohesion", "Friction\nAngle",
          "Atmospheric\nPressure", "Failure\nRatio", "Exponent\nNumber", "Additional\nPressure"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.criterion);
        std::vector<std::string> titles;
        run([&](DialogDriver& d, S& dialog) {
            titles = row_texts(dialog, 0);
            d.click(plat::IDCANCEL);
        }, 5, c.criterion, c.pressure);
        EXPECT_EQ(titles, c.titles);
        // ColumnFactors lists factors alone, without the stage column, hence the 1 added:
        // criterion 1 without pressure gives 5 factors for 6 titles.
        EXPECT_EQ(S::ColumnFactors(c.criterion, c.pressure).size() + 1, c.titles.size());
    }
    // Titles don't tell which factor a column edits. For criterion 2 the column titled Friction
    // Angle has to lead to the residual friction factor, so the indices are checked too.
    EXPECT_EQ(S::ColumnFactors(2, true),
              (std::vector<int>{F::kNormalStiffness, F::kShearStiffness, F::kJCS, F::kJRC, F::kResidualFriction,
                                F::kAdditionalPressure}));
}

TEST_F(StagedJointTest, ARecordWithoutStagesOpensOnStageOneAllOnes) {
    std::vector<std::string> first;
    int rows = 0;
    plat::Colour shade = 0;
    unsigned format = 0;
    run([&](DialogDriver& d, S& dialog) {
        rows = dialog.grid().GetRowCount() - 1;
        first = row_texts(dialog, 1);
        shade = dialog.grid().GetItemBkColour(1, 0);
        format = dialog.grid().GetItemFormat(1, 2);
        d.click(plat::IDCANCEL);
    });
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(first, (std::vector<std::string>{"1", "1", "1", "1", "1", "1"}));
    EXPECT_EQ(shade, S::kStageShade);
    EXPECT_TRUE(format & plat::GF_CENTER);
    EXPECT_EQ(shown.at(0).caption, "Staged Joint Properties");
}

TEST_F(StagedJointTest, OkWritesTheRowsAndMovesAStagesFactors) {
    // Only defined stages get a row, in rising order and without gaps: stage 2 sits in row 1 and
    // stage 4 in row 2.
    define(2, 0.5);
    define(4, 2.0);
    record.stage_factors[3].factors[F::kJRC] = 0.75;  // no column under Mohr-Coulomb
    const CJointProperties before = record;
    const int result = run([&](DialogDriver&, S& dialog) {
        // The row of stage 4 becomes stage 5.
        dialog.grid().SetItemText(2, 0, "5");
        dialog.OnOK();
    });
    ASSERT_EQ(result, plat::IDOK);
    EXPECT_EQ(record.stage_factors[3].defined, 0) << "the old stage loses its flag";
    EXPECT_EQ(record.stage_factors[4].defined, 1);
    EXPECT_EQ(record.stage_factors[4].factors[F::kNormalStiffness], 2.0);
    // The row takes the whole entry of stage 4 along, not just the cells on screen. If only the
    // columns were written, stage 5 would keep its own JRC factor instead of getting 0.75.
    EXPECT_EQ(record.stage_factors[4].factors[F::kJRC], 0.75) << "a factor without a column keeps its value";
    EXPECT_EQ(record.stage_factors[1].factors, before.stage_factors[1].factors);
    int defined = 0;
    for (const F& entry : record.stage_factors) defined += entry.defined;
    EXPECT_EQ(defined, 2);
}

TEST_F(StagedJointTest, UnchangedCellsKeepTheirFactorsExactly) {
    // Neither stiffness survives a trip through six-digit text: 0.3333333 would come back as
    // 0.333333.
    define(1, 1.0 / 3.0);
    define(2, 0.3333333);
    // In doubles this sum is not the value nearest to 0.3, so it takes 17 significant digits to
    // show it exactly, as column 4 does below.
    record.stage_factors[1].factors[F::kCohesion] = 0.1 + 0.2;
    const CJointProperties before = record;
    std::vector<std::string> shown_row;
    const int result = run([&](DialogDriver& d, S& dialog) {
        shown_row = row_texts(dialog, 2);
        d.click(plat::IDOK);
    });
    ASSERT_EQ(result, plat::IDOK);
    EXPECT_EQ(shown_row[1], "0.3333333") << "not six digits";
    EXPECT_EQ(shown_row[4], "0.30000000000000004");
    EXPECT_EQ(record.stage_factors, before.stage_factors) << "every bit as it was";
}

TEST_F(StagedJointTest, CellsThatDoNotReadStopOkWithTheirMessage) {
    struct Case {
        const char* what;
        int row, col;
        std::string text;
        std::string message;
        bool reopened;
    };
    // The record defines stages 2 and 4, so rows 1 and 2 show these numbers before each edit, and
    // the limit 5 is run's default stage count. Typing 2 into row 2 therefore repeats row 1, and
    // the focus goes to the lower of the two rows. 1e999 exceeds the range of a double and is
    // refused like text.
    const Case cases[] = {
        {"stage 0", 1, 0, "0", "Please enter a valid stage number\nin the range [1,5] in row 1", true},
        {"a stage past the last", 2, 0, "6", "Please enter a valid stage number\nin the range [1,5] in row 2", true},
        {"a stage that is no whole number", 2, 0, "2.5", "Please enter a valid stage number\nin the range [1,5] in row 2",
         true},
        {"text for a stage", 1, 0, "x", "Please enter a valid stage number\nin the range [1,5] in row 1", true},
        {"two rows of stage 2", 2, 0, "2",
         "Identical stage numbers in two rows.\nFactors for this stage were already defined above.", true},
        {"a negative factor", 1, 2, "-1", "Factor values cannot be negative.", true},
        {"text for a factor", 2, 3, "abc", "Please, enter a numerical value", true},
        {"an empty factor", 1, 1, "", "Please, enter a numerical value", true},
        {"an overflowing factor", 2, 5, "1e999", "Please, enter a numerical value", true},
    };
    define(2, 0.5);
    define(4, 2.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The log of boxes outlives a run; without this the second case would count two boxes.
        boxes.clear();
        const CJointProperties before = record;
        bool open = false, edit_open = false;
        plat::CellId focus;
        std::string summary;
        const int result = run([&](DialogDriver& d, S& dialog) {
            dialog.grid().SetItemText(c.row, c.col, c.text);
            d.click(plat::IDOK);
            open = !d.dialog().ended();
            focus = dialog.grid().GetFocusCell();
            edit_open = dialog.grid().in_place_edit() && !dialog.grid().in_place_edit()->ended();
            dialog.RefreshSummary();
            summary = dialog.summary().GetText();
            d.click(plat::IDCANCEL);
        });
        EXPECT_EQ(result, plat::IDCANCEL);
        EXPECT_TRUE(open);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, c.message);
        EXPECT_EQ(boxes.boxes()[0].caption, "Input Error");
        EXPECT_EQ(focus, (plat::CellId{c.row, c.col}));
        EXPECT_EQ(edit_open, c.reopened);
        EXPECT_EQ(summary, "Joint 1\n" + c.message) << "the summary shows the stop";
        EXPECT_EQ(record.stage_factors, before.stage_factors) << "nothing written";
    }
}

TEST_F(StagedJointTest, AnEmptyGridIsRefusedAndSaidInTheSummary) {
    define(3, 0.5);
    std::string summary;
    bool open = false, add_enabled = false, delete_enabled = true;
    const int result = run([&](DialogDriver& d, S& dialog) {
        // Selects the one data row across all its columns. After the delete only the titles are
        // left, and the summary is read without a RefreshSummary, so the delete itself has to
        // update it.
        dialog.grid().SetSelectedRange(1, 0, 1, dialog.grid().GetColumnCount() - 1);
        d.click(S::IDC_DELETE);
        summary = dialog.summary().GetText();
        add_enabled = d.item(S::IDC_ADD)->IsWindowEnabled();
        delete_enabled = d.item(S::IDC_DELETE)->IsWindowEnabled();
        d.click(plat::IDOK);
        open = !d.dialog().ended();
        // The first row of an empty grid shows 1 everywhere.
        d.click(S::IDC_ADD);
        EXPECT_EQ(row_texts(dialog, 1), (std::vector<std::string>{"1", "1", "1", "1", "1", "1"}));
        d.click(plat::IDCANCEL);
    });
    EXPECT_EQ(result, plat::IDCANCEL);
    EXPECT_TRUE(open);
    EXPECT_TRUE(add_enabled);
    EXPECT_FALSE(delete_enabled);
    EXPECT_EQ(summary, "Joint 1\nFactors must be defined for at least for one stage.");
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "Factors must be defined for at least for one stage.");
    EXPECT_EQ(record.stage_factors[2].defined, 1) << "Cancel leaves the record untouched";
}

TEST_F(StagedJointTest, AddStageCopiesThePreviousRowUntilTheLastStage) {
    define(1, 0.5);
    std::vector<std::vector<std::string>> added;
    std::vector<bool> enabled;
    plat::CellRange selected;
    run([&](DialogDriver& d, S& dialog) {
        // This edit is not in the record when Add is clicked, so 0.25 in the new rows shows that
        // they copy the grid's present state and not the stored factors.
        dialog.grid().SetItemText(1, 3, "0.25");
        for (int i = 0; i < 2; ++i) {
            // The state is taken before each click and once more after the loop. With three stages
            // the added rows get 2 and then 3, so only the third reading finds the button
            // disabled.
            enabled.push_back(d.item(S::IDC_ADD)->IsWindowEnabled());
            d.click(S::IDC_ADD);
            added.push_back(row_texts(dialog, dialog.grid().GetRowCount() - 1));
        }
        enabled.push_back(d.item(S::IDC_ADD)->IsWindowEnabled());
        selected = dialog.grid().GetSelectedRange();
        d.click(plat::IDOK);
    }, 3);
    EXPECT_EQ(added[0], (std::vector<std::string>{"2", "0.5", "1", "0.25", "1", "1"}));
    EXPECT_EQ(added[1], (std::vector<std::string>{"3", "0.5", "1", "0.25", "1", "1"}));
    EXPECT_EQ(enabled, (std::vector<bool>{true, true, false})) << "the last row holds the last stage";
    EXPECT_EQ(selected, (plat::CellRange{3, 0, 3, 5})) << "the new row, across all columns";
    EXPECT_EQ(record.stage_factors[2].factors[F::kTensileStrength], 0.25);
}

TEST_F(StagedJointTest, DeleteStageTakesTheChosenRowsAndChoosesTheNext) {
    for (int s = 1; s <= 4; ++s) define(s, 0.1 * s);
    std::vector<std::string> stages;
    plat::CellRange selected;
    run([&](DialogDriver& d, S& dialog) {
        // The selection touches just columns 1 and 2 of rows 2 and 3, yet both rows go as a whole.
        // Stage 4 slides up into row 2, the place of the first deleted row, and is selected there.
        dialog.grid().SetSelectedRange(2, 1, 3, 2);
        d.click(S::IDC_DELETE);
        for (int r = 1; r < dialog.grid().GetRowCount(); ++r) stages.push_back(dialog.grid().GetItemText(r, 0));
        selected = dialog.grid().GetSelectedRange();
        EXPECT_EQ(dialog.rows().size(), 2u) << "the entries went with their rows";
        d.click(plat::IDOK);
    });
    EXPECT_EQ(stages, (std::vector<std::string>{"1", "4"}));
    EXPECT_EQ(selected, (plat::CellRange{2, 0, 2, 5}));
    EXPECT_EQ(record.stage_factors[1].defined, 0);
    // An exact comparison works because multiplying by 4 only changes the exponent of a double, so
    // 0.1 * 4 equals 0.4. It would fail for stage 3, as 0.1 * 3 differs from 0.3.
    EXPECT_EQ(record.stage_factors[3].factors[F::kNormalStiffness], 0.4);
}

TEST_F(StagedJointTest, TheSummaryFollowsEveryEditOfTheGrid) {
    define(1, 1.0);
    std::vector<std::string> summaries;
    int first_column_width = 0, wider = 0;
    plat::CellId focus;
    CRichTextCtrl::CharFormat title;
    run([&](DialogDriver& d, S& dialog) {
        summaries.push_back(dialog.summary().GetText());
        title = dialog.summary().text().paragraphs().at(0).runs.at(0).format;
        first_column_width = dialog.grid().GetColumnWidth(1);
        // A click on the cell, then typing into it as the user does.
        type_cell(d, dialog, 1, 1, "0.123456789012");
        // No RefreshSummary comes before this: typing into the grid has to update the summary by
        // itself.
        summaries.push_back(dialog.summary().GetText());
        wider = dialog.grid().GetColumnWidth(1);
        focus = dialog.grid().GetFocusCell();
        d.click(plat::IDCANCEL);
    });
    EXPECT_EQ(summaries[0], "Joint 1\nStage 1: 1");
    EXPECT_EQ(summaries[1], "Joint 1\nStage 1: 0.123457");
    EXPECT_TRUE(title.bold);
    EXPECT_EQ(title.half_points, 20);
    EXPECT_GT(wider, first_column_width) << "the columns fit the new text";
    EXPECT_EQ(focus, (plat::CellId{1, 1})) << "the focus cell stays";
    EXPECT_EQ(record.stage_factors[0].factors[F::kNormalStiffness], 1.0) << "Cancel";
}

TEST_F(StagedJointTest, APastedBlockOfRowsIsCheckedLikeTypedOnes) {
    std::string pasted;
    for (int s = 1; s <= 500; ++s) pasted += plat::format_c("%d\t0.5\t1\r\n", s);
    int rows = 0, entries = 0;
    const int result = run([&](DialogDriver& d, S& dialog) {
        dialog.grid().SetFocusCell(1, 0);
        // The paste starts in row 1, the single row that a joint without stages opens with, and
        // has to add the other 499 rows together with their entries.
        dialog.grid().PasteText(pasted);
        rows = dialog.grid().GetRowCount() - 1;
        entries = int(dialog.rows().size());
        d.click(plat::IDOK);
        d.click(plat::IDCANCEL);
    }, 300, 0);
    EXPECT_EQ(result, plat::IDCANCEL);
    EXPECT_EQ(rows, 500);
    EXPECT_EQ(entries, 500);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    // With 300 stages, row 301 holds the first number out of range. The check stops there, so the
    // 199 rows after it raise no further boxes.
    EXPECT_EQ(boxes.boxes()[0].text, "Please enter a valid stage number\nin the range [1,300] in row 301");
    // Rows 1 to 300 were valid, but stage 1 stays undefined: the whole grid has to pass before the
    // first factor is stored.
    EXPECT_EQ(record.stage_factors[0].defined, 0) << "nothing written";
}

TEST_F(StagedJointTest, TheWindowGrowsUntilTheWholeGridShows) {
    plat::Size before, after;
    int grid_width = 0, needed = 0;
    run([&](DialogDriver& d, S& dialog) {
        // The minimum client size is the size from before the window grew to fit its columns, so
        // it serves as the first size.
        before = d.dialog().min_client_size();
        after = d.dialog().client_size();
        grid_width = d.item(S::IDC_GRID)->rect().width();
        for (int c = 0; c < dialog.grid().GetColumnCount(); ++c) needed += dialog.grid().GetColumnWidth(c);
        // Asking for 50 less in both directions has to end at the minimum, not at the requested
        // size nor at the grown one.
        d.resize({before.cx - 50, before.cy - 50});
        EXPECT_EQ(d.dialog().client_size(), before) << "never smaller than its first size";
        d.click(plat::IDCANCEL);
    }, 5, 4, true);
    EXPECT_GT(after.cx, before.cx);
    EXPECT_GE(grid_width, needed + 2);
}

}  // namespace
