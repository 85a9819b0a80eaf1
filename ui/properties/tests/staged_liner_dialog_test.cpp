/*
 * Checks the staged liner dialog by playing scripts on it: which columns it offers, how OK
 * rewrites the marked stages of the liner record and which cells make OK refuse. The fixture's run
 * opens a dialog on the fixture's record, so an accepted OK carries over to the next run within
 * the same test, while Cancel leaves the record as it was. Scripts copy grid, summary and focus
 * into locals before the dialog ends, and the checks that follow compare these and the record.
 */
#include "ui/properties/staged_liner_dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ui/properties/tests/staged_dialog_fixture.h"

using plat::fake::DialogDriver;

namespace {

using S = CStagedLinerDialog;
using F = CLinerStageFactors;
using L = CLinerProperties;

class StagedLinerTest : public StagedDialogTest<S> {
protected:
    StagedLinerTest() { record.SetName("Liner 1"); }

    // Sets the flag that the describer lists a stage by and that OK rewrites, together with one
    // factor. stage counts from 1, so mark(3, ...) fills index 2.
    void mark(int stage, double thickness) {
        F& entry = record.stage_factors[std::size_t(stage - 1)];
        entry.marked = 1;
        entry.factors[F::kThickness] = thickness;
    }
    // elastic defaults to true, which leaves out the strength columns. The grid then has four
    // columns, stage, thickness, Young's modulus and Poisson's ratio, and the column numbers in
    // the scripts below rely on that.
    int run(const Script& script, bool elastic = true, int stages = 3) {
        return play(
            [&] {
                auto dialog = std::make_unique<S>(units, settings);
                dialog->SetLiner(&record);
                dialog->SetStageCount(stages);
                dialog->SetElastic(elastic);
                dialog->SetDescriber(&describer);
                return dialog;
            },
            script);
    }

    L record;
    // One line per marked stage: its number and thickness factor.
    StageListingDescriber<L, F> describer{&L::stage_factors, [](const F& e) { return e.marked != 0; },
                                          [](const F& e) { return e.factors[F::kThickness]; }};
};

TEST_F(StagedLinerTest, ColumnsFollowTypeSectionAndMaterial) {
    const std::vector<std::string> strengths = {"Compressive\nStrength\n(peak)", "Compressive\nStrength\n(residual)",
                                                "Tensile\nStrength\n(peak)", "Tensile\nStrength\n(residual)"};
    struct Case {
        int type;
        bool by_thickness, elastic;
        std::vector<std::string> titles;
        std::vector<int> factors;
    };
    // Takes the first list by value, so the shared title lists stay whole for the next use. A beam
    // by area that is not elastic gets 5 + 4 = 9 titles.
    const auto with = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const std::vector<std::string> thickness = {"Stage", "Thickness", "Young's\nModulus", "Poisson's\nRatio"};
    const std::vector<std::string> area = {"Stage", "Area", "Moment of\nInertia", "Young's\nModulus",
                                           "Poisson's\nRatio"};
    const std::vector<int> strength_factors = {F::kPeakCompressive, F::kResidualCompressive, F::kPeakTensile,
                                               F::kResidualTensile};
    const auto join = [](std::vector<int> a, const std::vector<int>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const Case cases[] = {
        {L::kGeosynthetic, true, true, {"Stage", "Tensile\nModulus"}, {F::kGeoModulus}},
        {L::kGeosynthetic, false, false,
         {"Stage", "Tensile\nModulus", "Tensile\nStrength\n(peak)", "Tensile\nStrength\n(residual)"},
         {F::kGeoModulus, F::kGeoPeakTensile, F::kGeoResidualTensile}},
        {L::kBeam, true, true, thickness, {F::kThickness, F::kYoungsModulus, F::kPoisson}},
        {L::kBeam, true, false, with(thickness, strengths),
         join({F::kThickness, F::kYoungsModulus, F::kPoisson}, strength_factors)},
        {L::kBeam, false, true, area, {F::kArea, F::kMomentOfInertia, F::kYoungsModulus, F::kPoisson}},
        {L::kBeam, false, false, with(area, strengths),
         join({F::kArea, F::kMomentOfInertia, F::kYoungsModulus, F::kPoisson}, strength_factors)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << c.by_thickness << c.elastic);
        // Type and section reach the dialog through the record, while elastic is passed to run, so
        // the record has to be changed before the dialog is opened.
        record.liner_type = c.type;
        record.by_thickness = c.by_thickness ? 1 : 0;
        std::vector<std::string> titles;
        run([&](DialogDriver& d, S& dialog) {
            titles = row_texts(dialog, 0);
            d.click(plat::IDCANCEL);
        }, c.elastic);
        EXPECT_EQ(titles, c.titles);
        EXPECT_EQ(S::ColumnFactors(c.type, c.by_thickness, c.elastic), c.factors);
    }
}

TEST_F(StagedLinerTest, OpensOnStageOneAndOkRewritesTheMarks) {
    std::vector<std::string> first;
    plat::Colour shade = 0;
    std::string summary;
    // Asserted because the second half builds on this OK: it leaves stages 1 and 2 marked, with
    // thickness 1 and 0.5.
    ASSERT_EQ(run([&](DialogDriver& d, S& dialog) {
                  first = row_texts(dialog, 1);
                  shade = dialog.grid().GetItemBkColour(1, 0);
                  d.click(S::IDC_ADD);
                  dialog.grid().SetItemText(2, 1, "0.5");
                  dialog.RefreshSummary();
                  summary = dialog.summary().GetText();
                  d.click(plat::IDOK);
              }),
              plat::IDOK);
    EXPECT_EQ(first, (std::vector<std::string>{"1", "1", "1", "1"}));
    EXPECT_EQ(shade, S::kStageShade);
    EXPECT_EQ(shown.at(0).caption, "Staged Liner Properties");
    EXPECT_EQ(summary, "Liner 1\nStage 1: 1\nStage 2: 0.5");
    EXPECT_EQ(record.stage_factors[1].marked, 1);
    EXPECT_EQ(record.stage_factors[1].factors[F::kThickness], 0.5);

    // A stage that loses its row keeps its factors but is no longer marked;
    // untouched cells keep their factors to the bit.
    mark(3, 1.0 / 3.0);
    record.stage_factors[1].factors[F::kPoisson] = 0.1 + 0.2;
    const L before = record;
    ASSERT_EQ(run([&](DialogDriver&, S& dialog) {
                  // Swaps two stages by editing both numbers. Between these two lines both rows
                  // say 2, which is allowed, as stage numbers are checked at OK and not at each
                  // edit.
                  dialog.grid().SetItemText(1, 0, "2");
                  dialog.grid().SetItemText(2, 0, "1");
                  dialog.grid().SetSelectedRange(3, 0, 3, 3);
                  dialog.OnDeleteStage();
                  dialog.OnOK();
              }),
              plat::IDOK);
    EXPECT_EQ(record.stage_factors[2].marked, 0);
    EXPECT_EQ(record.stage_factors[2].factors[F::kThickness], 1.0 / 3.0);
    // Rows need their own copies of the factors for a swap. If stage 1 were overwritten with stage
    // 2 and stage 2 then filled from stage 1, the second step would read factors already replaced.
    // The sum 0.1 + 0.2 also has to arrive unrounded.
    EXPECT_EQ(record.stage_factors[0].factors, before.stage_factors[1].factors) << "stage 2's row moved to stage 1";
    EXPECT_EQ(record.stage_factors[1].factors, before.stage_factors[0].factors);
}

TEST_F(StagedLinerTest, CellsThatDoNotReadStopOk) {
    struct Case {
        int row, col;
        std::string text, message;
    };
    // The two marked stages fill rows 1 and 2, and run's default count is 3. So 4 is out of range,
    // and 1 typed into row 2 repeats row 1. A minus sign gets a message of its own, while text and
    // an empty cell share one.
    const Case cases[] = {
        {1, 0, "0", "Please enter a valid stage number\nin the range [1,3] in row 1"},
        {2, 0, "4", "Please enter a valid stage number\nin the range [1,3] in row 2"},
        {2, 0, "2.5", "Please enter a valid stage number\nin the range [1,3] in row 2"},
        {2, 0, "1", "Identical stage numbers in two rows.\nFactors for this stage were already defined above."},
        {1, 1, "-1", "Factor values cannot be negative."},
        {1, 2, "x", "Please, enter a numerical value"},
        {2, 3, "", "Please, enter a numerical value"},
    };
    mark(1, 1.0);
    mark(2, 0.5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        boxes.clear();
        const L before = record;
        std::string summary;
        plat::CellId focus;
        EXPECT_EQ(run([&](DialogDriver& d, S& dialog) {
                      dialog.grid().SetItemText(c.row, c.col, c.text);
                      d.click(plat::IDOK);
                      focus = dialog.grid().GetFocusCell();
                      dialog.RefreshSummary();
                      summary = dialog.summary().GetText();
                      d.click(plat::IDCANCEL);
                  }),
                  plat::IDCANCEL);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, c.message);
        EXPECT_EQ(focus, (plat::CellId{c.row, c.col}));
        EXPECT_EQ(summary, "Liner 1\n" + c.message);
        // Compares the whole record, so the marks as well as the factors have to survive a refused
        // OK followed by Cancel.
        EXPECT_EQ(record, before);
    }
    // No row at all.
    boxes.clear();
    run([&](DialogDriver& d, S& dialog) {
        // The cases above all ended in Cancel, so the record still opens with two rows; the range
        // covers both across the four columns.
        dialog.grid().SetSelectedRange(1, 0, 2, 3);
        d.click(S::IDC_DELETE);
        d.click(plat::IDOK);
        EXPECT_FALSE(d.dialog().ended());
        d.click(plat::IDCANCEL);
    });
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "Must define factors at least for one stage.");
}

}  // namespace
