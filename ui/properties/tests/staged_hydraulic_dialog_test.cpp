/*
 * Plays the staged hydraulic factor dialog by script and checks what it shows, refuses and stores
 * in a material record. The fixture keeps one record and hands its address to a new dialog on each
 * run, so what a run stores is still there for the checks and for the next run. Scripts copy what
 * they need from the grid into locals while the dialog is up, because the dialog is gone once the
 * run returns. In the grid, row 1 is the first stage row and column 0 holds the stage number, with
 * the factors from column 1 on.
 */
#include "ui/properties/staged_hydraulic_dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ui/properties/tests/staged_dialog_fixture.h"

using plat::fake::DialogDriver;

namespace {

using S = CStagedHydraulicDialog;
using F = CHydraulicStageFactors;
using H = CHydraulicProperty;
using M = CMaterialProperties;

class StagedHydraulicTest : public StagedDialogTest<S> {
protected:
    // The base class is constructed first, so units is ready when record takes its address.
    StagedHydraulicTest() : record(&units) { record.name = "Clay"; }

    // Stages count from 1 and slots from 0: define(4, 2.0) fills slot 3. The other factors of the
    // entry keep their values.
    void define(int stage, double ks) {
        F& entry = record.hydraulic_stage_factors[std::size_t(stage - 1)];
        entry.active = 1;
        entry.factors[F::kKs] = ks;
    }

    // Returns the button code that ended the dialog. The script has to end it itself, with OK
    // accepted or with Cancel.
    int run(const Script& script, int stages = 5) {
        return play(
            [&] {
                auto dialog = std::make_unique<S>(units, settings, stages);
                dialog->SetMaterial(&record);
                dialog->SetDescriber(&describer);
                return dialog;
            },
            script);
    }

    M record;
    // One line per active stage: its number and Ks factor.
    StageListingDescriber<M, F> describer{&M::hydraulic_stage_factors, [](const F& e) { return e.active != 0; },
                                          [](const F& e) { return e.factors[F::kKs]; }};
};

TEST(StagedHydraulicColumns, ByModel) {
    // Columns is asked without opening a dialog, and a bar after each title lets one string check
    // both titles and order. The stage number column is not among them: van Genuchten without
    // custom m gives five titles here but six grid columns.
    const auto titles = [](int model, bool user_m) {
        H record;
        record.model = model;
        record.user_m = user_m;
        std::string joined;
        for (const S::Column& c : S::Columns(record)) joined += c.title + "|";
        return joined;
    };
    EXPECT_EQ(titles(H::kSimple, false), "Ks|K2 / K1|K1 Angle|");
    EXPECT_EQ(titles(H::kFredlundXing, false), "Ks|K2 / K1|K1 Angle|A|B|C|");
    EXPECT_EQ(titles(H::kVanGenuchten, false), "Ks|K2 / K1|K1 Angle|Alpha|n|");
    EXPECT_EQ(titles(H::kVanGenuchten, true), "Ks|K2 / K1|K1 Angle|Alpha|n|m|");
    EXPECT_EQ(titles(H::kBrooksCorey, false), "Ks|K2 / K1|K1 Angle|Pore Size Index|Bubbling Pressure|");
    EXPECT_EQ(titles(H::kGardner, false), "Ks|K2 / K1|K1 Angle|a|n|");
}

// Each column opens at least as wide as its sample text.
TEST_F(StagedHydraulicTest, ColumnsStartAsWideAsTheirSamples) {
    record.GetHydraulic().model = H::kBrooksCorey;
    // The first sample belongs to the stage number column, the rest to the factor columns in grid
    // order.
    const std::vector<std::string> samples{"K1 Angle ", "K1 Angle   ", "K1 Angle ", "K1 Angle ",
                                           "Pore Size Index ", "Bubbling Pressure "};
    std::vector<int> widths, needed;
    run([&](DialogDriver& d, S& dialog) {
        for (int c = 0; c < dialog.grid().GetColumnCount(); ++c) {
            widths.push_back(dialog.grid().GetColumnWidth(c));
            needed.push_back(dialog.grid().TextExtent(samples.at(std::size_t(c))).cx);
        }
        d.click(plat::IDCANCEL);
    });
    // Must stop the test on a mismatch, since the loop below indexes all three vectors by the same
    // column.
    ASSERT_EQ(widths.size(), samples.size());
    for (std::size_t c = 0; c < widths.size(); ++c) EXPECT_GT(widths[c], needed[c]) << samples[c];
    EXPECT_EQ(S::SampleText({"Alpha", F::kVanGenuchtenAlpha}), "Alpha ");
    EXPECT_EQ(S::SampleText({"n", F::kGardnerN}), "K1 Angle ");
}

TEST_F(StagedHydraulicTest, OpensWithStageOneAndStoresStagesInAnyOrder) {
    std::vector<std::string> first_row;
    plat::Colour shade = 0;
    const int result = run([&](DialogDriver& d, S& dialog) {
        first_row = row_texts(dialog, 1);
        shade = dialog.grid().GetItemBkColour(1, 0);
        d.click(S::IDC_ADD);
        EXPECT_EQ(row_texts(dialog, 2)[0], "2");
        // Row 1 becomes stage 5 above row 2 with stage 2, so the rows are out of order when OK
        // stores them.
        type_cell(d, dialog, 1, 0, "5");
        type_cell(d, dialog, 2, 1, "0");
        d.click(plat::IDOK);
    });
    // Reports the text of any message box before the assertion below ends the test, so a refused
    // OK shows its reason.
    for (const auto& box : boxes.boxes()) ADD_FAILURE() << box.text;
    ASSERT_EQ(result, plat::IDOK);
    EXPECT_EQ(first_row, (std::vector<std::string>{"1", "1", "1", "1"}));
    EXPECT_EQ(shade, plat::rgb(224, 240, 255));
    std::vector<int> active;
    for (int k = 0; k < kStageSlotCount; ++k)
        if (record.hydraulic_stage_factors[std::size_t(k)].active) active.push_back(k + 1);
    // Slot 0 stays inactive although the dialog opened with a row for stage 1: that row was
    // renumbered to 5 before OK.
    EXPECT_EQ(active, (std::vector<int>{2, 5}));
    EXPECT_EQ(record.hydraulic_stage_factors[1].factors[F::kKs], 0.0) << "0 is accepted";
    EXPECT_TRUE(boxes.boxes().empty());
}

// What is refused, on its cell, with the summary showing the same text.
TEST_F(StagedHydraulicTest, RefusesBadCells) {
    struct Case {
        int row, col;
        const char* text;
        const char* message;
    } cases[] = {
        {2, 0, "1", "Identical stage numbers in two rows.\nFactors for this stage were already defined above."},
        {2, 0, "9", "Please enter a valid stage number\nin the range [1,5] in row 2"},
        {2, 0, "2.5", "Please enter a valid stage number\nin the range [1,5] in row 2"},
        {2, 1, "-0.5", "Factor values cannot be negative."},
    };
    // Add gives row 2 stage 2, which each case then spoils: 1 repeats row 1, 9 is past the five
    // stages, 2.5 is not whole and -0.5 is a negative Ks. Cancel must leave the record equal to
    // its copy, so the next case starts from the same state.
    for (const Case& c : cases) {
        const M before = record;
        std::string summary;
        // Starts as true so that a script that never ran fails the check below.
        bool ended = true;
        run([&](DialogDriver& d, S& dialog) {
            d.click(S::IDC_ADD);
            type_cell(d, dialog, c.row, c.col, c.text);
            // Read before OK is pressed: the refusal already shows once Return ends the typing.
            summary = dialog.summary().GetText();
            d.click(plat::IDOK);
            ended = d.dialog().ended();
            d.click(plat::IDCANCEL);
        });
        EXPECT_FALSE(ended) << c.text;
        EXPECT_EQ(summary, std::string("Clay\n") + c.message) << c.text;
        EXPECT_EQ(record, before);
    }
    // A letter in a factor is no number, not a zero.
    bool ended = true;
    run([&](DialogDriver& d, S& dialog) {
        type_cell(d, dialog, 1, 1, "x");
        d.click(plat::IDOK);
        ended = d.dialog().ended();
        d.click(plat::IDCANCEL);
    });
    EXPECT_FALSE(ended);
    EXPECT_EQ(record.hydraulic_stage_factors[0].active, 0);
}

TEST_F(StagedHydraulicTest, AddStopsAtTheLastStageAndAnEmptyGridIsRefused) {
    // Stage 4 of 4 is the only row, so there is no later stage to add and deleting that row
    // empties the grid.
    define(4, 2.0);
    bool add_enabled = true;
    int result = run(
        [&](DialogDriver& d, S& dialog) {
            add_enabled = d.item(S::IDC_ADD)->IsWindowEnabled();
            dialog.grid().SetSelectedRange(1, 0, 1, dialog.grid().GetColumnCount() - 1);
            d.click(S::IDC_DELETE);
            d.click(plat::IDOK);
            d.click(plat::IDCANCEL);
        },
        4);
    EXPECT_FALSE(add_enabled);
    // OK came first in the script, so a result of Cancel shows that OK left the dialog open.
    EXPECT_EQ(result, plat::IDCANCEL);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "Factors must be defined for at least for one stage.");
}

// The m factor of a van Genuchten record without custom m has no column and
// stays as stored.
TEST_F(StagedHydraulicTest, AHiddenFactorStaysAsStored) {
    H hydraulic;
    hydraulic.model = H::kVanGenuchten;
    record.SetHydraulic(hydraulic);
    define(1, 1.0);
    // 0.25 is a value the grid never shows, so finding it after OK proves that storing the row did
    // not reset the entry's other factors.
    record.hydraulic_stage_factors[0].factors[F::kVanGenuchtenM] = 0.25;
    int columns = 0;
    run([&](DialogDriver& d, S& dialog) {
        columns = dialog.grid().GetColumnCount();
        d.click(plat::IDOK);
    });
    // The stage number, the three common factors, Alpha and n; a seventh column would mean m is
    // shown.
    EXPECT_EQ(columns, 6);
    EXPECT_EQ(record.hydraulic_stage_factors[0].factors[F::kVanGenuchtenM], 0.25);
}

}  // namespace
