/*
 * Plays the user in the nodal displacement dialog and in the stage factors dialog it opens, and
 * checks what OK, Cancel and bad input leave behind. A test fills a request or a dialog object,
 * queues scripts by dialog ID on a ScriptedDialogRunner and then opens the dialog, so the queueing
 * must come first. The script runs while the dialog is open, works its controls through a
 * DialogDriver and has to end it with OK or Cancel. The results are then read from the same
 * request or object, while a MessageBoxRecorder holds the messages shown on the way.
 */
#include "ui/analysis/nodal_displacement_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/units.h"
#include "platform/testing/message_box_recorder.h"
#include "platform/testing/scripted_dialog_runner.h"

namespace {

using Nodal = CNodalDisplacementDialog;
using XY = CStageFactorsXYDialog;
using Request = CAnalysisDialogs::NodalDisplacement;
using plat::fake::DialogDriver;
using plat::fake::MessageBoxRecorder;
using plat::fake::ScriptedDialogRunner;

bool enabled(DialogDriver& d, int id) { return d.item(id)->IsWindowEnabled(); }
bool ticked(DialogDriver& d, int id) { return d.dialog().IsDlgButtonChecked(id); }
// The cast is to a reference, so a script attached to some other dialog throws std::bad_cast here
// instead of working on the wrong object.
XY& factors_of(DialogDriver& d) { return dynamic_cast<XY&>(d.dialog()); }
CGridCtrl& grid_of(DialogDriver& d) { return factors_of(d).grid(); }

// The runs of a list as (first stage, value), in stage order.
template <class T>
std::vector<std::pair<int, double>> runs(const CStagedValues<T>& list) {
    std::vector<std::pair<int, double>> out;
    // Values become double so that the factor lists and the free lists, whose values are
    // std::uint8_t, compare in one form: a free run reads 1.0, a fixed one 0.0.
    for (int r = 0; r < list.GetRunCount(); ++r) out.emplace_back(list.GetRunFirstStage(r), double(list.GetRunValue(r)));
    std::sort(out.begin(), out.end());
    return out;
}

// A click in the middle of a grid cell, as the user's.
void click_cell(DialogDriver& d, int row, int col) {
    const plat::Rect cell = grid_of(d).CellRect(row, col);
    d.click_at(XY::IDC_GRID, {(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2});
}

class NodalDisplacementTest : public testing::Test {
protected:
    // Stages count from 0, so these three are 0, 1 and 2. What is not set here keeps the request's
    // own defaults.
    static Request three_stages(int direction) {
        Request r;
        r.unit_system = kUnitsMetricMPa;
        r.stage_count = 3;
        r.direction = direction;
        return r;
    }
    // Returns whether the dialog ended with OK. The factors script is queued when a test passes
    // one; the check for zero pending scripts then proves that the second dialog really opened,
    // and without it a script that never ran would pass unnoticed.
    bool run(Request& request, const ScriptedDialogRunner::Script& script,
             const ScriptedDialogRunner::Script& factors = nullptr) {
        ScriptedDialogRunner runner;
        runner.expect(Nodal::IDD, script);
        if (factors) runner.expect(XY::IDD, factors);
        const bool ok = RunNodalDisplacementDialog(request, nullptr);
        EXPECT_EQ(runner.pending_scripts(), 0u);
        return ok;
    }
    // Lives as long as the test, so messages add up over several runs; a loop that counts them has
    // to clear it first.
    MessageBoxRecorder boxes_;
};

// The directions as stored, the unit in both labels, and the rule that one
// direction stays ticked whatever the user unticks.
TEST_F(NodalDisplacementTest, KeepsOneDirectionTicked) {
    Request r = three_stages(0);
    // The clicks below leave X as the ticked direction, and OK refuses a ticked direction set to
    // zero, so X needs a value here.
    r.x = 0.001;
    EXPECT_TRUE(run(r, [](DialogDriver& d) {
        EXPECT_EQ(d.dialog().GetWindowText(), "Nodal Displacement");
        EXPECT_EQ(d.dialog().GetDlgItemText(Nodal::IDC_USE_X), "Displacement in the &X direction (m):");
        EXPECT_EQ(d.dialog().GetDlgItemText(Nodal::IDC_USE_Y), "Displacement in the &Y direction (m):");
        EXPECT_TRUE(ticked(d, Nodal::IDC_USE_X) && ticked(d, Nodal::IDC_USE_Y)) << "mode 0 opens as both";
        EXPECT_FALSE(enabled(d, Nodal::IDC_STAGE_FACTORS)) << "not staged";
        d.click(Nodal::IDC_USE_X);
        EXPECT_FALSE(ticked(d, Nodal::IDC_USE_X));
        EXPECT_FALSE(enabled(d, Nodal::IDC_X));
        d.click(Nodal::IDC_USE_Y);
        EXPECT_TRUE(ticked(d, Nodal::IDC_USE_X)) << "unticking the last one ticks the other";
        EXPECT_FALSE(ticked(d, Nodal::IDC_USE_Y));
        EXPECT_TRUE(enabled(d, Nodal::IDC_X));
        EXPECT_FALSE(enabled(d, Nodal::IDC_Y));
        d.click(plat::IDOK);
    }));
    // The stored 0 is not written back: OK stores what is ticked, and X alone is 1.
    EXPECT_EQ(r.direction, 1);

    struct Case {
        int direction;
        bool x, y;
    };
    // 1 is X, 2 is Y and 3 is both. An unticked direction also has its edit field greyed, which is
    // why c.x and c.y serve for both pairs of checks.
    for (const Case c : {Case{1, true, false}, Case{2, false, true}, Case{3, true, true}}) {
        Request q = three_stages(c.direction);
        EXPECT_FALSE(run(q, [&](DialogDriver& d) {
            EXPECT_EQ(ticked(d, Nodal::IDC_USE_X), c.x) << c.direction;
            EXPECT_EQ(ticked(d, Nodal::IDC_USE_Y), c.y) << c.direction;
            EXPECT_EQ(enabled(d, Nodal::IDC_X), c.x) << c.direction;
            EXPECT_EQ(enabled(d, Nodal::IDC_Y), c.y) << c.direction;
            d.click(plat::IDCANCEL);
        }));
        EXPECT_EQ(q.direction, c.direction) << "Cancel changes nothing";
    }
}

// What OK takes and what it refuses, with the message and where the focus goes.
TEST_F(NodalDisplacementTest, RefusesZeroAndNonNumbers) {
    struct Case {
        const char* name;
        int direction;
        const char *x, *y;
        std::string message;  // empty: accepted
        // The control that must have the focus after the refusal; 0 leaves the focus unchecked.
        int focus;
    };
    const std::string zero = "Enter restraint value other than zero.";
    // A zero is refused when no ticked direction moves, so 0 and 0.002 pass with both ticked,
    // while X alone at 0 fails whatever Y says. With both at 0 the focus goes to X. 1e999
    // overflows a double and counts as no number; 1e300 still fits and is accepted.
    const Case cases[] = {
        {"both, only Y moves", 3, "0", "0.002", "", 0},
        {"X only, X 0", 1, "0", "0.002", zero, Nodal::IDC_X},
        {"Y only, Y 0", 2, "0.002", "0", zero, Nodal::IDC_Y},
        {"both 0", 3, "0", "0", zero, Nodal::IDC_X},
        {"X empty", 1, "", "0", "\"Displacement in X\" needs a number.", 0},
        {"X abc", 1, "abc", "0", "\"Displacement in X\" needs a number.", 0},
        {"Y nan", 2, "0", "nan", "\"Displacement in Y\" needs a number.", 0},
        {"X 1e999", 1, "1e999", "0", "\"Displacement in X\" needs a number.", 0},
        {"X 1e300", 1, "1e300", "0", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes_.clear();
        Request r = three_stages(c.direction);
        const bool ok = run(r, [&](DialogDriver& d) {
            // A greyed field is left alone, as the user could not type there. In the case "X only,
            // X 0" the 0.002 therefore never reaches the dialog.
            if (enabled(d, Nodal::IDC_X)) d.type(Nodal::IDC_X, c.x);
            if (enabled(d, Nodal::IDC_Y)) d.type(Nodal::IDC_Y, c.y);
            d.click(plat::IDOK);
            // An accepted OK has already ended the dialog, so the script has nothing more to do in
            // it.
            if (c.message.empty()) return;
            // A refused OK must leave the dialog open for a correction; the script then has to
            // cancel, which makes run() return false.
            EXPECT_FALSE(d.host().ended());
            if (c.focus) EXPECT_EQ(d.dialog().GetFocus(), d.item(c.focus));
            d.click(plat::IDCANCEL);
        });
        EXPECT_EQ(ok, c.message.empty());
        if (c.message.empty()) {
            EXPECT_TRUE(boxes_.boxes().empty());
            continue;
        }
        // An ASSERT, since the next line indexes the first box and must not run on an empty list.
        ASSERT_EQ(boxes_.boxes().size(), 1u);
        // Compares the start of the text, so a message may go on after the expected words.
        EXPECT_EQ(boxes_.boxes()[0].text.substr(0, c.message.size()), c.message);
    }
}

// Staging on OK: one stage cannot stage; runs past the last stage go;
// different X and Y needs both directions; without it Y copies X.
TEST_F(NodalDisplacementTest, OKTrimsTheStaging) {
    // The request asks for staging that a model of one stage cannot have: the box opens unticked
    // and greyed, and OK writes staged back as false.
    Request one = three_stages(1);
    one.stage_count = 1;
    one.staged = true;
    one.x = 0.01;
    EXPECT_TRUE(run(one, [](DialogDriver& d) {
        EXPECT_FALSE(ticked(d, Nodal::IDC_STAGED));
        EXPECT_FALSE(enabled(d, Nodal::IDC_STAGED));
        EXPECT_FALSE(enabled(d, Nodal::IDC_STAGE_FACTORS));
        d.click(plat::IDOK);
    }));
    EXPECT_FALSE(one.staged);

    Request r = three_stages(1);
    r.x = 0.01;
    r.staged = true;
    // Contradicts the single direction on purpose; OK has to clear it.
    r.staging.use_both = 1;
    // With stages 0 to 2, the run at 1 stays, while the factor run at 5 and the free run at 7 lie
    // past the end and go. What remains is 1.0 from stage 0 and 0.5 from stage 1, and a free list
    // with its first run alone.
    r.staging.factor1.Set(1, true, 0.5);
    r.staging.factor1.Set(5, true, 2.0);  // left from a model of more stages
    r.staging.free1.Set(7, true, std::uint8_t(1));
    // Differs from every X factor, so the check below can tell a copied Y list from one left as it
    // was.
    r.staging.factor2.SetAll(3.0);
    EXPECT_TRUE(run(r, [](DialogDriver& d) {
        EXPECT_TRUE(ticked(d, Nodal::IDC_STAGED));
        EXPECT_TRUE(enabled(d, Nodal::IDC_STAGE_FACTORS));
        d.click(plat::IDOK);
    }));
    EXPECT_TRUE(r.staged);
    EXPECT_EQ(r.staging.use_both, 0) << "one direction has no Y of its own";
    const std::vector<std::pair<int, double>> x_runs{{0, 1.0}, {1, 0.5}};
    EXPECT_EQ(runs(r.staging.factor1), x_runs);
    EXPECT_EQ(runs(r.staging.factor2), x_runs) << "Y copies X";
    EXPECT_EQ(runs(r.staging.free1), (std::vector<std::pair<int, double>>{{0, 0.0}}));
    // Stage 4 has no run of its own and takes the value of the last run before it, the 0.5 that
    // starts at stage 1.
    EXPECT_EQ(*r.staging.factor1.GetAt(4), 0.5) << "the cached run follows the dropped ones";
}

// The factors dialog opens on the staging the displacement dialog holds:
// Y copied from X first, the Y columns hidden with one direction; its OK
// gives the runs back.
TEST_F(NodalDisplacementTest, StageFactorsEditsTheRuns) {
    Request r = three_stages(1);
    r.x = 0.002;
    // A value X never has: the "1" seen later in the Y column can come only from the copy made
    // before the factors dialog opens.
    r.staging.factor2.SetAll(9.0);
    EXPECT_TRUE(run(
        r,
        [](DialogDriver& d) {
            // Ticking Staged enables the button, so this order matters. The button opens the
            // factors dialog, whose own script plays before the OK below ends the outer dialog.
            d.click(Nodal::IDC_STAGED);
            EXPECT_TRUE(enabled(d, Nodal::IDC_STAGE_FACTORS));
            d.click(Nodal::IDC_STAGE_FACTORS);
            d.click(plat::IDOK);
        },
        [](DialogDriver& d) {
            EXPECT_EQ(d.dialog().GetWindowText(), "Stage Factors");
            EXPECT_FALSE(d.item(XY::IDC_DIFFERENT)->IsWindowVisible()) << "one direction";
            CGridCtrl& grid = grid_of(d);
            // One header row and three stages.
            EXPECT_EQ(grid.GetRowCount(), 4);
            EXPECT_EQ(grid.GetItemText(0, XY::kFreeXCol), "Free");
            EXPECT_EQ(grid.GetItemText(0, XY::kFactorXCol), "Factor");
            // A hidden column has width 0 but keeps its cells, so its text can still be read
            // below.
            EXPECT_EQ(grid.GetColumnWidth(XY::kFreeYCol), 0);
            EXPECT_EQ(grid.GetColumnWidth(XY::kFactorYCol), 0);
            EXPECT_EQ(grid.GetItemText(3, XY::kFactorYCol), "1") << "Y copied from X";
            // Row 2 is stage 1. Row 3 keeps its 1, so the single 0.5 needs a run at stage 1 and
            // another at stage 2 to go back to 1. The click then frees stage 2, which gives the
            // free run {2, 1.0}.
            grid.SetItemText(2, XY::kFactorXCol, "0.5");
            click_cell(d, 3, XY::kFreeXCol);
            d.click(plat::IDOK);
        }));
    EXPECT_TRUE(r.staged);
    EXPECT_EQ(runs(r.staging.factor1), (std::vector<std::pair<int, double>>{{0, 1.0}, {1, 0.5}, {2, 1.0}}))
        << "stage 3 shows 1 again";
    EXPECT_EQ(runs(r.staging.free1), (std::vector<std::pair<int, double>>{{0, 0.0}, {2, 1.0}}));
    EXPECT_EQ(runs(r.staging.factor2), runs(r.staging.factor1));
}

// Opens the factors dialog on its own, without a request: its public members are both the input
// set before run() and the result read after it.
class StageFactorsXYTest : public testing::Test {
protected:
    // Takes the dialog by reference, so one object can be opened twice and keep its lists in
    // between.
    bool run(XY& dialog, const ScriptedDialogRunner::Script& script) {
        ScriptedDialogRunner runner;
        runner.expect(XY::IDD, script);
        const bool ok = dialog.DoModal() == plat::IDOK;
        EXPECT_EQ(runner.pending_scripts(), 0u);
        return ok;
    }
    MessageBoxRecorder boxes_;
};

// Rows become runs only where the value changes; a free row greys its factor,
// which is still read.
TEST_F(StageFactorsXYTest, RowsBecomeRuns) {
    XY dialog;
    dialog.m_stage_count = 5;
    // The run reaches from stage 3 to the last stage, so rows 4 and 5 show 4 while rows 1 to 3
    // show 1.
    dialog.m_factor_x.Set(3, true, 4.0);
    EXPECT_TRUE(run(dialog, [](DialogDriver& d) {
        CGridCtrl& grid = grid_of(d);
        EXPECT_EQ(grid.GetItemText(4, XY::kFactorXCol), "4") << "row s shows stage s - 1";
        EXPECT_EQ(grid.GetItemText(3, XY::kFactorXCol), "1");
        const char* factors[] = {"1", "1", "0.5", "0.5", "1"};
        for (int r = 1; r <= 5; ++r) grid.SetItemText(r, XY::kFactorXCol, factors[r - 1]);
        grid.SetItemText(3, XY::kFactorXCol, "0.5");
        click_cell(d, 3, XY::kFreeXCol);
        EXPECT_TRUE(grid.GetCellCheck(3, XY::kFreeXCol));
        // Ticking Free locks the factor of that row and greys both its cells; row 2 below shows
        // that the neighbours stay white and editable.
        EXPECT_FALSE(grid.IsCellEditable(3, XY::kFactorXCol));
        EXPECT_EQ(grid.GetItemFgColour(3, XY::kFactorXCol), plat::rgb(96, 96, 96));
        EXPECT_EQ(grid.GetItemBkColour(3, XY::kFreeXCol), plat::rgb(236, 236, 236));
        EXPECT_EQ(grid.GetItemBkColour(3, XY::kFactorXCol), plat::rgb(236, 236, 236));
        EXPECT_TRUE(grid.IsCellEditable(2, XY::kFactorXCol));
        EXPECT_EQ(grid.GetItemBkColour(2, XY::kFactorXCol), plat::rgb(255, 255, 255));
        EXPECT_EQ(grid.EditCell(3, XY::kFreeXCol), nullptr) << "a check box takes no text";
        // Two clicks tick and untick the box, so stage 3 ends as not free and its factor can be
        // edited again.
        click_cell(d, 4, XY::kFreeXCol);
        click_cell(d, 4, XY::kFreeXCol);
        EXPECT_TRUE(grid.IsCellEditable(4, XY::kFactorXCol)) << "unticked again";
        d.click(plat::IDOK);
    }));
    // The rows 1, 1, 0.5, 0.5, 1 are stages 0 to 4, and the value changes at stages 2 and 4. The
    // 0.5 of stage 2 is kept although its row is free. The free list has 1.0 at stage 2 and needs
    // the run at 3 to end it.
    EXPECT_EQ(runs(dialog.m_factor_x), (std::vector<std::pair<int, double>>{{0, 1.0}, {2, 0.5}, {4, 1.0}}));
    EXPECT_EQ(runs(dialog.m_free_x), (std::vector<std::pair<int, double>>{{0, 0.0}, {2, 1.0}, {3, 0.0}}));
    EXPECT_EQ(runs(dialog.m_factor_y), runs(dialog.m_factor_x)) << "one set of columns";
}

// Both directions: the box shows the Y columns with their own headers; off
// again, OK gives Y the X lists whatever the Y columns held.
TEST_F(StageFactorsXYTest, DifferentXAndYShowsItsColumns) {
    XY dialog;
    dialog.m_stage_count = 3;
    dialog.m_one_direction = false;
    dialog.m_different = true;
    // Unlike the X factors, which stay at 1, so mixed-up columns would show.
    dialog.m_factor_y.SetAll(2.0);
    EXPECT_TRUE(run(dialog, [](DialogDriver& d) {
        CGridCtrl& grid = grid_of(d);
        EXPECT_TRUE(d.item(XY::IDC_DIFFERENT)->IsWindowVisible());
        EXPECT_TRUE(ticked(d, XY::IDC_DIFFERENT));
        const char* headers[] = {"Stage", "Free X", "Factor X", "Free Y", "Factor Y"};
        for (int c = 0; c < 5; ++c) {
            EXPECT_EQ(grid.GetItemText(0, c), headers[c]);
            EXPECT_GT(grid.GetColumnWidth(c), 0) << c;
        }
        EXPECT_EQ(grid.GetItemText(1, XY::kFactorYCol), "2");
        grid.SetItemText(2, XY::kFactorYCol, "7");
        // Freeing Y in row 2 locks the Y factor there and leaves the X factor of the same row
        // editable.
        click_cell(d, 2, XY::kFreeYCol);
        EXPECT_FALSE(grid.IsCellEditable(2, XY::kFactorYCol));
        EXPECT_TRUE(grid.IsCellEditable(2, XY::kFactorXCol));
        d.click(plat::IDOK);
    }));
    // Stage 1 holds the 7 typed in row 2, read although the row is free in Y; stage 2 goes back to
    // 2. The X list stays one run, untouched by edits in the Y columns.
    EXPECT_EQ(runs(dialog.m_factor_y), (std::vector<std::pair<int, double>>{{0, 2.0}, {1, 7.0}, {2, 2.0}}));
    EXPECT_EQ(runs(dialog.m_free_y), (std::vector<std::pair<int, double>>{{0, 0.0}, {1, 1.0}, {2, 0.0}}));
    EXPECT_EQ(runs(dialog.m_factor_x), (std::vector<std::pair<int, double>>{{0, 1.0}}));

    // The same object again, so the dialog opens with the Y factors 2, 7, 2 from the first run.
    // Unticking the box hides them, and OK must overwrite them with the X lists.
    EXPECT_TRUE(run(dialog, [](DialogDriver& d) {
        d.click(XY::IDC_DIFFERENT);
        EXPECT_EQ(grid_of(d).GetItemText(0, XY::kFactorXCol), "Factor");
        EXPECT_EQ(grid_of(d).GetColumnWidth(XY::kFactorYCol), 0);
        d.click(plat::IDOK);
    }));
    EXPECT_FALSE(dialog.m_different);
    EXPECT_TRUE(dialog.m_factor_y.IsEqual(dialog.m_factor_x));
    EXPECT_TRUE(dialog.m_free_y.IsEqual(dialog.m_free_x));
}

// A factor that is no number stops OK at its cell, at either end of the
// largest model; an unchanged OK keeps factors that 15 digits round.
TEST_F(StageFactorsXYTest, ReadsEveryFactorOrStopsAtTheBadOne) {
    // The first and the last row of 300 stages, so a reading loop that starts late or stops early
    // would let the bad text through.
    for (const int row : {1, 300}) {
        for (const char* bad : {"", "abc", "1e999"}) {
            SCOPED_TRACE(std::to_string(row) + " " + bad);
            boxes_.clear();
            XY dialog;
            dialog.m_stage_count = 300;
            EXPECT_FALSE(run(dialog, [&](DialogDriver& d) {
                EXPECT_EQ(grid_of(d).GetRowCount(), 301);
                // Empty text is refused like the others and is not read as 0.
                grid_of(d).SetItemText(row, XY::kFactorXCol, bad);
                d.click(plat::IDOK);
                EXPECT_FALSE(d.host().ended());
                d.click(plat::IDCANCEL);
            }));
            ASSERT_EQ(boxes_.boxes().size(), 1u);
            EXPECT_EQ(boxes_.boxes()[0].text, "Please, enter a numerical value");
            EXPECT_EQ(boxes_.boxes()[0].caption, "Input Error");
        }
    }

    XY dialog;
    dialog.m_stage_count = 4;
    dialog.m_factor_x.Set(2, true, 1.0 / 3.0);
    EXPECT_TRUE(run(dialog, [](DialogDriver& d) {
        EXPECT_EQ(grid_of(d).GetItemText(3, XY::kFactorXCol), "0.3333333333333333");
        d.click(plat::IDOK);
    }));
    // Compared exactly: an OK without edits must give back the very same double. Stage 3 is
    // covered by the run that starts at 2, and the count of 2 shows that equal rows were joined
    // again.
    EXPECT_EQ(*dialog.m_factor_x.GetAt(3), 1.0 / 3.0);
    EXPECT_EQ(dialog.m_factor_x.GetRunCount(), 2);
}

}  // namespace
