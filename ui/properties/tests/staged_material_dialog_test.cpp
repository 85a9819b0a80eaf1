/*
 * Checks the staged material dialog in two ways. The tests on columns call the static Columns with
 * a material set up by hand and compare titles and factor numbers, without opening a dialog. The
 * tests on the fixture fill its record, let run open a dialog on it and play a script that edits
 * cells and ends with OK or Cancel. What the script saw is kept in locals and compared afterwards
 * together with the record, which only an accepted OK may change.
 */
#include "ui/properties/staged_material_dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "plat/text.h"
#include "ui/properties/tests/staged_dialog_fixture.h"

using plat::fake::DialogDriver;

namespace {

using S = CStagedMaterialDialog;
using F = CMaterialStageFactors;
using M = CMaterialProperties;

class StagedMaterialTest : public StagedDialogTest<S> {
protected:
    // record is given the address of units, which comes from the base class and is therefore
    // already constructed when this initializer runs.
    StagedMaterialTest() : record(&units) { record.name = "Clay"; }

    void define(int stage, double cohesion) {
        F& entry = record.stage_factors[std::size_t(stage - 1)];
        entry.marked = 1;
        entry.Factor(F::kPeakCohesion) = cohesion;
    }

    int run(const Script& script, int stages = 5, bool fe = false) {
        return play(
            [&] {
                auto dialog = std::make_unique<S>(units, settings);
                dialog->SetStageCount(stages);
                dialog->SetFEGroundwater(fe);
                dialog->SetMaterial(&record);
                dialog->SetDescriber(&describer);
                return dialog;
            },
            script);
    }

    M record;
    // One line per stage with defined factors: its number and cohesion factor.
    StageListingDescriber<M, F> describer{&M::stage_factors, [](const F& e) { return e.marked != 0; },
                                          [](const F& e) { return e.Factor(13); }};
};

// Holds factor columns only. The grid puts Stage in front, so title i of this list belongs to grid
// column i + 1: for an isotropic material, Young's modulus is title 0 and grid column 1.
std::vector<std::string> titles(const M& m, bool fe = false) {
    std::vector<std::string> out;
    for (const S::Column& c : S::Columns(m, fe)) out.push_back(c.title);
    return out;
}

// Every elastic type with every criterion and material type: the elastic
// block, then the strength block with its residual group.
TEST(StagedMaterialColumns, FollowElasticTypeCriterionAndMaterialType) {
    const std::vector<std::string> iso{"Young's\nModulus", "Poisson's\nRatio"};
    const std::vector<std::string> trans{"Shear\nModulus", "Angle\nto E1", "E1=Ez", "E2", "v12", "v=v1z"};
    const std::vector<std::string> ortho{"Shear\nModulus", "Angle\nto E1", "E1", "E2", "Ez", "v12", "v1z", "v2z"};
    const std::vector<std::string> duncan{"Modulus\nNumber",       "Bulk Modulus\nNumber", "Poisson's\nRatio",
                                          "Modulus\nexp(n)",       "Modulus\nexp(m)",      "Atmospheric\nPressure",
                                          "Failure Ratio\n(Rf)", "Unloading Modulus\nNumber"};
    const std::vector<std::vector<std::string>> peak{
        {"Tensile\nStrength", "Friction Angle\n(peak)", "Cohesion\n(peak)"},
        {"Compressive\nStrength", "m\n(peak)", "s\n(peak)"},
        {"Tensile\nStrength", "q\n(peak)", "k\n(peak)"},
        {"Compressive\nStrength", "m\n(peak)", "s\n(peak)", "a\n(peak)"},
    };
    const std::vector<std::vector<std::string>> residual{
        {"Dilation\nAngle", "Friction Angle\n(residual)", "Cohesion\n(residual)"},
        {"Dilation\nParameter", "m\n(residual)", "s\n(residual)"},
        {"Dilation\nParameter", "q\n(residual)", "k\n(residual)"},
        {"Dilation\nParameter", "m\n(residual)", "s\n(residual)", "a\n(residual)"},
    };
    // The tables are indexed by the raw elastic type and criterion numbers, so their order has to
    // match the constants of CMaterialProperties. Renumbering a constant there means reordering
    // the lists here.
    const std::vector<std::string>* elastic[4] = {&iso, &trans, &ortho, &duncan};
    for (int type = 0; type < 4; ++type)
        for (int criterion = 0; criterion < 4; ++criterion)
            for (const int material_type : {M::kElastic, M::kPlastic}) {
                SCOPED_TRACE(plat::format_c("type %d criterion %d material %d", type, criterion, material_type));
                M m;
                m.elastic_type = type;
                m.failure_criterion = criterion;
                m.material_type = material_type;
                std::vector<std::string> expected = *elastic[type];
                expected.insert(expected.end(), peak[std::size_t(criterion)].begin(),
                                peak[std::size_t(criterion)].end());
                // Residual columns need a plastic material, and even then Mohr-Coulomb combined
                // with Duncan-Chang has none. A plastic Mohr-Coulomb material expects 2 + 3 + 3 =
                // 8 titles when isotropic but 8 + 3 = 11 with Duncan-Chang; an elastic isotropic
                // one expects 5.
                const bool with_residual =
                    material_type == M::kPlastic && !(criterion == M::kMohrCoulomb && type == M::kDuncanChang);
                if (with_residual)
                    expected.insert(expected.end(), residual[std::size_t(criterion)].begin(),
                                    residual[std::size_t(criterion)].end());
                EXPECT_EQ(titles(m), expected);
            }
}

TEST(StagedMaterialColumns, CamClayDatumAndUnsaturatedBlocks) {
    M cam;
    cam.failure_criterion = M::kCamClay;
    cam.material_type = M::kPlastic;
    EXPECT_EQ(titles(cam), (std::vector<std::string>{"Shear\nModulus", "Critical State\nSlope", "N", "Kappa", "Lambda",
                                                     "Overconsolidation\nRatio"}));
    // Each of the three flags picks between two inputs for the same column: shear modulus or
    // Poisson's ratio, N or Gamma, overconsolidation ratio or preconsolidation stress. The count
    // stays at six.
    cam.cam_clay_poisson_given = 1;
    cam.cam_clay_n_given = 0;
    cam.cam_clay_ocr_given = 0;
    EXPECT_EQ(titles(cam), (std::vector<std::string>{"Poisson's\nRatio", "Critical State\nSlope", "Gamma", "Kappa",
                                                     "Lambda", "Preconsolidation\nStress"}));

    // A plastic Mohr-Coulomb material with every datum block and cutoff.
    M datum;
    datum.material_type = M::kPlastic;
    datum.datum_on = 1;
    for (CDatumValues* block : {&datum.datum_modulus, &datum.datum_cohesion, &datum.datum_friction})
        block->on = block->cutoff_on = block->residual_cutoff_on = 1;
    const std::vector<S::Column> columns = S::Columns(datum, true);
    std::vector<int> factors;
    // Starts after the first 8 columns, the 2 elastic, 3 peak and 3 residual ones of this
    // material. What is left is 13 datum factors followed by the 2 of the unsaturated block.
    for (std::size_t i = 8; i < columns.size(); ++i) factors.push_back(columns[i].factor);
    EXPECT_EQ(factors, (std::vector<int>{56, 57, 58, 61, 62, 64, 63, 65, 66, 67, 69, 68, 70, 54, 55}));
    EXPECT_EQ(columns.back().title, "Air Entry\nValue");
    EXPECT_EQ(columns[columns.size() - 2].title, "Phi b ");
    EXPECT_EQ(columns[8].title, "Datum Dependent\nModulus\nDatum");
    // Without cutoffs and without finite-element groundwater.
    datum.datum_cohesion.cutoff_on = datum.datum_cohesion.residual_cutoff_on = 0;
    // Four columns go: two for the cleared cohesion cutoffs and two for the unsaturated block at
    // the end. The total falls from 8 + 15 = 23 to 19, while the friction cutoffs stay.
    EXPECT_EQ(S::Columns(datum, false).size(), columns.size() - 4);
}

TEST_F(StagedMaterialTest, AMaterialWithoutStagesOpensOnStageOneAllOnes) {
    std::vector<std::string> row, headers;
    plat::Colour shade = 0;
    std::string caption;
    run([&](DialogDriver& d, S& dialog) {
        caption = d.dialog().GetWindowText();
        row = row_texts(dialog, 1);
        headers = row_texts(dialog, 0);
        shade = dialog.grid().GetItemBkColour(1, 0);
        d.click(plat::IDCANCEL);
    });
    EXPECT_EQ(caption, "Staged Material Properties");
    // Six cells: the stage, two elastic factors and three peak strengths. The record was not made
    // plastic, so no residual columns follow.
    EXPECT_EQ(row, (std::vector<std::string>(6, "1")));
    EXPECT_EQ(headers[0], "Stage");
    EXPECT_EQ(shade, S::kStageShade);
    // The shifts bind tighter than |, so this packs 224 into the lowest byte, 240 into the next
    // and 255 into the third: 0xFFF0E0.
    EXPECT_EQ(S::kStageShade, plat::Colour(224 | 240 << 8 | 255 << 16));
}

TEST_F(StagedMaterialTest, OkRewritesTheStagesAndEzFollowsE1) {
    record.elastic_type = M::kTransverselyIsotropic;
    // The only marked stage, so it opens as row 1 although it is stage 4; the factor set in stage
    // 1 below makes no row.
    record.stage_factors[3].marked = 1;
    record.stage_factors[3].Factor(F::kE1) = 0.3;
    record.stage_factors[0].Factor(F::kEz) = 0.7;  // not in force
    const int result = run([&](DialogDriver& d, S& dialog) {
        // Columns: stage, G12, angle, E1=Ez, ...
        dialog.grid().SetItemText(1, 0, "2");
        dialog.grid().SetItemText(1, 3, "0.5");
        d.click(plat::IDOK);
    });
    ASSERT_EQ(result, plat::IDOK);
    EXPECT_EQ(record.stage_factors[3].marked, 0) << "stage 4 moved to 2";
    EXPECT_EQ(record.stage_factors[3].Factor(F::kE1), 0.3) << "kept, not in force";
    EXPECT_EQ(record.stage_factors[1].marked, 1);
    EXPECT_EQ(record.stage_factors[1].Factor(F::kE1), 0.5);
    // One column serves both moduli for this elastic type, so OK has to copy the typed E1 into Ez.
    // Without that, Ez at stage 2 would keep a value that the grid doesn't show.
    EXPECT_EQ(record.stage_factors[1].Factor(F::kEz), 0.5);
}

TEST_F(StagedMaterialTest, CellsThatDoNotReadStopOkWithTheirMessage) {
    struct Case {
        const char* what;
        int row, col;
        std::string text;
        std::string message;
    };
    // Stages 2 and 9 fill rows 1 and 2, and run is given 300 stages, so 301 is the first number
    // too large and 2 in row 2 repeats row 1. Columns 1, 4 and 5 are Young's modulus, peak
    // friction and peak cohesion.
    const Case cases[] = {
        {"stage 0", 1, 0, "0", "Please enter a valid stage number\nin the range [1,300] in row 1"},
        {"stage 301 of 300", 2, 0, "301", "Please enter a valid stage number\nin the range [1,300] in row 2"},
        {"stage 2.5", 2, 0, "2.5", "Please enter a valid stage number\nin the range [1,300] in row 2"},
        {"a repeated stage", 2, 0, "2",
         "Identical stage numbers in two rows.\nFactors for this stage were already defined above."},
        {"a negative factor", 1, 4, "-1", "Factor values cannot be negative."},
        {"a letter", 2, 5, "x", "Please, enter a numerical value"},
        {"an emptied cell", 1, 1, "", "Please, enter a numerical value"},
    };
    define(2, 0.5);
    define(9, 2.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        const M before = record;
        bool open = false;
        plat::CellId focus;
        std::string summary;
        const int result = run(
            [&](DialogDriver& d, S& dialog) {
                dialog.grid().SetItemText(c.row, c.col, c.text);
                d.click(plat::IDOK);
                open = !d.dialog().ended();
                focus = dialog.grid().GetFocusCell();
                dialog.RefreshSummary();
                summary = dialog.summary().GetText();
                d.click(plat::IDCANCEL);
            },
            300);
        EXPECT_EQ(result, plat::IDCANCEL);
        EXPECT_TRUE(open);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, c.message);
        EXPECT_EQ(boxes.boxes()[0].caption, "Input Error");
        EXPECT_EQ(focus, (plat::CellId{c.row, c.col}));
        EXPECT_EQ(summary, "Clay\n" + c.message);
        EXPECT_EQ(record, before) << "nothing written";
    }
}

TEST_F(StagedMaterialTest, NoRowsIsRefusedAndCancelKeepsTheFactors) {
    define(3, 0.5);
    const M before = record;
    std::string summary;
    const int result = run([&](DialogDriver& d, S& dialog) {
        d.click(S::IDC_ADD);
        // Stage 3 is followed by 4 even though stages 1 and 2 are free: Add counts on from the row
        // above and doesn't fill gaps.
        EXPECT_EQ(row_texts(dialog, 2)[0], "4") << "the stage after the row above";
        dialog.grid().SetSelectedRange(1, 0, 2, dialog.grid().GetColumnCount() - 1);
        d.click(S::IDC_DELETE);
        summary = dialog.summary().GetText();
        d.click(plat::IDOK);
        EXPECT_FALSE(d.dialog().ended());
        d.click(plat::IDCANCEL);
    });
    EXPECT_EQ(result, plat::IDCANCEL);
    EXPECT_EQ(summary, "Clay\nMust define factors at least for one stage.");
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "Must define factors at least for one stage.");
    EXPECT_EQ(record, before);
}

TEST_F(StagedMaterialTest, TheSummaryFollowsATypedCellAndFactorsKeepTheirDigits) {
    define(1, 1.0);
    record.stage_factors[0].Factor(F::kPeakFriction) = 1.0 / 3.0;
    std::vector<std::string> summaries;
    // This local hides the fixture's member of the same name, which holds the windows that were
    // opened.
    std::string shown;
    const int result = run([&](DialogDriver& d, S& dialog) {
        summaries.push_back(dialog.summary().GetText());
        // Stage, E, nu, tensile, friction (peak), cohesion (peak).
        shown = dialog.grid().GetItemText(1, 4);
        // Goes through the grid as a user's typing does, so the summary read next has to be
        // current without a RefreshSummary.
        type_cell(d, dialog, 1, 5, "0.5");
        summaries.push_back(dialog.summary().GetText());
        d.click(plat::IDOK);
    });
    ASSERT_EQ(result, plat::IDOK);
    EXPECT_EQ(shown, "0.3333333333333333");
    // The describer reads Factor(13), the slot of peak cohesion: typing into column 5 changes the
    // listed number from 1 to 0.5.
    EXPECT_EQ(summaries, (std::vector<std::string>{"Clay\nStage 1: 1", "Clay\nStage 1: 0.5"}));
    EXPECT_EQ(record.stage_factors[0].Factor(F::kPeakCohesion), 0.5);
    EXPECT_EQ(record.stage_factors[0].Factor(F::kPeakFriction), 1.0 / 3.0) << "left as shown: exact";
}

}  // namespace
