#include "ui/analysis/load_dialogs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/units.h"
#include "platform/testing/message_box_recorder.h"
#include "platform/testing/scripted_dialog_runner.h"

namespace {

using Load = CAddEditLoadDialog;
using Line = CAddLineLoadDialog;
using Stages = CStageTotalHeadDialog;
using plat::fake::DialogDriver;
using plat::fake::MessageBoxRecorder;
using plat::fake::ScriptedDialogRunner;
using Script = ScriptedDialogRunner::Script;

constexpr std::size_t kEntries = CDistributedLoad::kStageCount;

std::string text(DialogDriver& d, int id) { return d.dialog().GetDlgItemText(id); }
bool enabled(DialogDriver& d, int id) { return d.item(id)->IsWindowEnabled(); }
bool visible(DialogDriver& d, int id) { return d.item(id)->IsWindowVisible(); }
bool checked(DialogDriver& d, int id) { return d.dialog().IsDlgButtonChecked(id) != 0; }
CGridCtrl& grid_of(DialogDriver& d) { return dynamic_cast<Stages&>(d.dialog()).grid(); }

bool has_tip(DialogDriver& d, int id, const std::string& tip) {
    const plat::WindowHandle window = d.item(id)->GetSafeHwnd();
    for (const TipRecord& record : dynamic_cast<CTipsDialog&>(d.dialog()).m_tips.tips())
        if (record.window == window && record.text == tip) return true;
    return false;
}

// A click at the centre of a grid cell, as the user's.
void click_cell(DialogDriver& d, int row, int col) {
    CGridCtrl& grid = grid_of(d);
    grid.EnsureVisible(row, col);
    const plat::Rect cell = grid.CellRect(row, col);
    const plat::Rect at = d.item(Stages::IDC_GRID)->rect();
    const plat::Point p{at.left + (cell.left + cell.right) / 2, at.top + (cell.top + cell.bottom) / 2};
    d.mouse(plat::MouseInput::Kind::left_down, p, plat::MK_LBUTTON);
    d.mouse(plat::MouseInput::Kind::left_up, p);
}

// A cell chosen with the mouse, the text typed and Return.
void type_cell(DialogDriver& d, int row, int col, const std::string& typed) {
    click_cell(d, row, col);
    if (typed.empty()) {
        d.key(Stages::IDC_GRID, plat::VK_DELETE);
        return;
    }
    d.chars(Stages::IDC_GRID, typed);
    d.key(Stages::IDC_GRID, plat::VK_RETURN);
}

CDistributedLoad uniform(double magnitude) {
    CDistributedLoad load;
    load.type = CDistributedLoad::kVertical;
    load.magnitude1 = magnitude;
    return load;
}

class LoadDialogsTest : public testing::Test {
protected:
    // Plays the scripts in turn (a sub-dialog's after its opener's).
    template <class Run>
    bool play(const std::vector<std::pair<int, Script>>& scripts, Run run) {
        ScriptedDialogRunner runner;
        for (const auto& [id, script] : scripts) runner.expect(id, script);
        const bool ok = run();
        EXPECT_EQ(runner.pending_scripts(), 0u);
        return ok;
    }
    bool add(CAnalysisDialogs::LoadAdd& r, const std::vector<std::pair<int, Script>>& scripts) {
        return play(scripts, [&] { return RunAddLoadDialog(r, nullptr); });
    }
    bool edit(CAnalysisDialogs::LoadEdit& r, const std::vector<std::pair<int, Script>>& scripts) {
        return play(scripts, [&] { return RunEditLoadDialog(r, nullptr); });
    }
    bool line(CAnalysisDialogs::LineLoad& r, const std::vector<std::pair<int, Script>>& scripts) {
        return play(scripts, [&] { return RunAddLineLoadDialog(r, nullptr); });
    }
    // The Stage Factors dialog alone on the lists.
    bool stages(Stages& dialog, const Script& script) {
        return play({{Stages::IDD, script}}, [&] { return dialog.DoModal() == plat::IDOK; });
    }
    MessageBoxRecorder boxes_;
};

const GKT_Units kMetric(kUnitsMetricMPa);

// The title, help, labels, note and flip box of each opening.
TEST_F(LoadDialogsTest, EachOpeningHasItsTitleLabelsAndControls) {
    struct Case {
        const char* name;
        bool editing, multiple, ponded, triangular;
        const char *title, *label1, *label2;
        unsigned help;
        bool note, flip;
    };
    const Case cases[] = {
        {"add uniform", false, false, false, false, "Add Distributed Load", "&Magnitude (MN/m2) :", nullptr,
         Load::kUniformHelp, false, false},
        {"add triangular", false, false, false, true, "Add Distributed Load", "Magnitude at &start (MN/m2) :",
         "Magnitude at &end (MN/m2) :", Load::kTriangularHelp, false, false},
        {"add ponded", false, false, true, false, "Add Ponded Water Load", "&Total Head (m) :", nullptr,
         Load::kPondedHelp, false, false},
        {"edit one", true, false, false, false, "Edit Distributed Load", "&Magnitude (MN/m2) :", nullptr,
         Load::kEditHelp, false, true},
        {"edit several", true, true, false, true, "Edit Distributed Loads", "Magnitude at &start (MN/m2) :",
         "Magnitude at &end (MN/m2) :", Load::kEditHelp, true, true},
        {"edit one ponded", true, false, true, false, "Edit Ponded Water Load", "&Total Head (m) :", nullptr,
         Load::kEditHelp, false, false},
        {"edit several ponded", true, true, true, false, "Edit Ponded Water Loads", "&Total Head (m) :", nullptr,
         Load::kEditHelp, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDistributedLoad load = uniform(5.0);
        load.triangular = c.triangular;
        load.is_groundwater = c.ponded;
        const Script look = [&](DialogDriver& d) {
            EXPECT_EQ(d.dialog().GetWindowText(), c.title);
            EXPECT_EQ(d.dialog().help_id(), c.help);
            EXPECT_EQ(text(d, Load::IDC_MAGNITUDE1_LABEL), c.label1);
            EXPECT_EQ(visible(d, Load::IDC_MAGNITUDE2), c.label2 != nullptr);
            if (c.label2) EXPECT_EQ(text(d, Load::IDC_MAGNITUDE2_LABEL), c.label2);
            EXPECT_EQ(visible(d, Load::IDC_NOTE), c.note);
            EXPECT_EQ(visible(d, Load::IDC_FLIP), c.flip);
            EXPECT_EQ(text(d, Load::IDC_STAGE_FACTORS), c.ponded ? "Stage Total &Head..." : "Stage &Factors...");
            EXPECT_EQ(has_tip(d, Load::IDC_GLOBAL_ANGLE, "Counter-clockwise angle from horizontal axis"), !c.ponded);
            EXPECT_EQ(has_tip(d, Load::IDC_LOCAL_ANGLE, "Counter-clockwise angle to boundary segment"), !c.ponded);
            EXPECT_EQ(
                has_tip(d, Load::IDC_FLIP, "Flip load angle 180 degrees if it appears to be in the opposite direction"),
                c.flip);
            d.click(plat::IDCANCEL);
        };
        if (c.editing) {
            CAnalysisDialogs::LoadEdit r{kUnitsMetricMPa, 3, c.multiple, load};
            EXPECT_FALSE(edit(r, {{Load::IDD, look}}));
        } else {
            CAnalysisDialogs::LoadAdd r{kUnitsMetricMPa, 3, c.ponded, load};
            EXPECT_FALSE(add(r, {{Load::IDD, look}}));
        }
    }
}

// The magnitude rules of OK: zeros refused with their message, everything
// else (negative, huge, a triangle from 0) accepted.
TEST_F(LoadDialogsTest, ZeroMagnitudesAreRefusedWithTheirMessage) {
    struct Case {
        const char* name;
        bool triangular, ponded;
        const char *start, *end;
        const char* message;  // null: accepted
    };
    const Case cases[] = {
        {"uniform 0", false, false, "0", "", "Load magnitude cannot be zero"},
        {"uniform -5", false, false, "-5", "", nullptr},
        {"uniform 1e300", false, false, "1e300", "", nullptr},
        {"triangular 0 and 0", true, false, "0", "0", "Load magnitudes at start and end cannot be both zero"},
        {"triangular 0 and 5", true, false, "0", "5", nullptr},
        {"triangular 5 and 0", true, false, "5", "0", nullptr},
        {"ponded head 0", false, true, "0", "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes_.clear();
        CDistributedLoad load = uniform(7.0);
        load.triangular = c.triangular;
        CAnalysisDialogs::LoadAdd r{kUnitsMetricMPa, 3, c.ponded, load};
        const bool ok = add(r, {{Load::IDD, [&](DialogDriver& d) {
                                     d.type(Load::IDC_MAGNITUDE1, c.start);
                                     if (c.triangular) d.type(Load::IDC_MAGNITUDE2, c.end);
                                     d.click(plat::IDOK);
                                     if (!c.message) return;
                                     EXPECT_FALSE(d.host().ended()) << "kept open";
                                     EXPECT_EQ(text(d, Load::IDC_MAGNITUDE1), c.start) << "what was typed stays";
                                     d.click(plat::IDCANCEL);
                                 }}});
        EXPECT_EQ(ok, c.message == nullptr);
        ASSERT_EQ(boxes_.boxes().size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_EQ(boxes_.boxes()[0].text, c.message);
            EXPECT_EQ(r.load, load) << "Cancel gives nothing back";
        } else if (c.ponded) {
            EXPECT_EQ(r.load.total_head, 0.0);
            EXPECT_EQ(r.load.is_groundwater, 1);
        } else {
            EXPECT_EQ(r.load.magnitude1, std::stod(c.start));
        }
    }
}

// Text that is no finite number, and angles out of [-180, 180], keep the
// dialog open with the range message naming the field; nothing comes back.
TEST_F(LoadDialogsTest, BadNumbersKeepTheDialogOpenWithTheFieldsMessage) {
    struct Case {
        const char* name;
        int id;
        const char* typed;
        const char* message_start;  // null: accepted
    };
    const char* const magnitude = "\"Load magnitude\" needs a number.";
    const Case cases[] = {
        {"empty magnitude", Load::IDC_MAGNITUDE1, "", magnitude},
        {"text", Load::IDC_MAGNITUDE1, "abc", magnitude},
        {"comma", Load::IDC_MAGNITUDE1, "1,5", magnitude},
        {"nan", Load::IDC_MAGNITUDE1, "nan", magnitude},
        {"overflow", Load::IDC_MAGNITUDE1, "1e999", magnitude},
        {"inf", Load::IDC_MAGNITUDE1, "inf", magnitude},
        {"angle -180", Load::IDC_ANGLE, "-180", nullptr},
        {"angle 180", Load::IDC_ANGLE, "180", nullptr},
        {"angle -180.0001", Load::IDC_ANGLE, "-180.0001",
         "Load angle is out of range. The valid value range is [-180,180]."},
        {"angle 181", Load::IDC_ANGLE, "181", "Load angle is out of range. The valid value range is [-180,180]."},
        {"angle text", Load::IDC_ANGLE, "abc", "\"Load angle\" needs a number. The valid value range is [-180,180]."},
    };
    for (const bool line_load : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (line_load ? " (line load)" : ""));
            boxes_.clear();
            CDistributedLoad load = uniform(7.0);
            load.type = CDistributedLoad::kGlobalAngle;
            load.angle = 30.0;
            const Script script = [&](DialogDriver& d) {
                d.type(c.id, c.typed);
                d.click(plat::IDOK);
                if (!c.message_start) return;
                EXPECT_FALSE(d.host().ended());
                EXPECT_EQ(d.dialog().GetFocus(), d.item(c.id)) << "the bad field has the focus";
                EXPECT_EQ(text(d, c.id), c.typed);
                d.click(plat::IDCANCEL);
            };
            bool ok = false;
            CDistributedLoad back;
            if (line_load) {
                CAnalysisDialogs::LineLoad r{&kMetric, 3, load};
                ok = line(r, {{Line::IDD, script}});
                back = r.load;
            } else {
                CAnalysisDialogs::LoadAdd r{kUnitsMetricMPa, 3, false, load};
                ok = add(r, {{Load::IDD, script}});
                back = r.load;
            }
            EXPECT_EQ(ok, c.message_start == nullptr);
            if (c.message_start) {
                ASSERT_EQ(boxes_.boxes().size(), 1u);
                EXPECT_EQ(boxes_.boxes()[0].text.rfind(c.message_start, 0), 0u) << boxes_.boxes()[0].text;
                EXPECT_EQ(back, load);
            } else {
                EXPECT_EQ(back.angle, std::stod(c.typed));
            }
        }
    }
}

// The orientation's radios: the angle edit only for the two angles, flip
// never for the angle from horizontal; the angle typed survives its edit's
// disabling; ponded water only normal to the boundary.
TEST_F(LoadDialogsTest, OrientationControlsFollowTheRadios) {
    CDistributedLoad load = uniform(5.0);
    load.type = CDistributedLoad::kNone;
    CAnalysisDialogs::LoadEdit r{kUnitsMetricMPa, 3, false, load};
    EXPECT_TRUE(edit(r, {{Load::IDD, [](DialogDriver& d) {
                              EXPECT_TRUE(checked(d, Load::IDC_NORMAL)) << "none opens as normal";
                              const struct {
                                  int radio;
                                  bool angle, flip;
                              } steps[] = {
                                  {Load::IDC_GLOBAL_ANGLE, true, false}, {Load::IDC_VERTICAL, false, true},
                                  {Load::IDC_LOCAL_ANGLE, true, true},   {Load::IDC_HORIZONTAL, false, true},
                                  {Load::IDC_GLOBAL_ANGLE, true, false},
                              };
                              for (const auto& step : steps) {
                                  d.click(step.radio);
                                  EXPECT_EQ(enabled(d, Load::IDC_ANGLE), step.angle) << step.radio;
                                  EXPECT_EQ(enabled(d, Load::IDC_ANGLE_SPIN), step.angle) << step.radio;
                                  EXPECT_EQ(enabled(d, Load::IDC_FLIP), step.flip) << step.radio;
                              }
                              d.type(Load::IDC_ANGLE, "45");
                              d.spin(Load::IDC_ANGLE_SPIN, 1);
                              EXPECT_EQ(text(d, Load::IDC_ANGLE), "46") << "the up-down steps the angle";
                              d.click(Load::IDC_VERTICAL);
                              d.click(Load::IDC_FLIP);
                              d.click(plat::IDOK);
                          }}}));
    EXPECT_EQ(r.load.type, CDistributedLoad::kVertical);
    EXPECT_EQ(r.load.angle, 46.0) << "kept while its edit was disabled";
    EXPECT_TRUE(r.flip);

    CDistributedLoad ponded = uniform(0.0);
    ponded.type = CDistributedLoad::kGlobalAngle;
    ponded.total_head = 12.5;
    CAnalysisDialogs::LoadAdd p{kUnitsMetricMPa, 3, true, ponded};
    EXPECT_TRUE(add(p, {{Load::IDD, [](DialogDriver& d) {
                             EXPECT_TRUE(checked(d, Load::IDC_NORMAL));
                             for (const int id : {Load::IDC_VERTICAL, Load::IDC_HORIZONTAL, Load::IDC_GLOBAL_ANGLE,
                                                  Load::IDC_LOCAL_ANGLE})
                                 EXPECT_FALSE(enabled(d, id)) << id;
                             EXPECT_EQ(text(d, Load::IDC_MAGNITUDE1), "12.5") << "the total head";
                             d.click(plat::IDOK);
                         }}}));
    EXPECT_EQ(p.load.type, CDistributedLoad::kNormal);
    EXPECT_EQ(p.load.is_groundwater, 1);

    CDistributedLoad line_load = uniform(-3.0);
    line_load.type = CDistributedLoad::kLocalAngle;
    line_load.angle = -20.0;
    CAnalysisDialogs::LineLoad l{&kMetric, 3, line_load};
    EXPECT_TRUE(line(l, {{Line::IDD, [](DialogDriver& d) {
                              EXPECT_EQ(text(d, Line::IDC_MAGNITUDE_LABEL), "&Magnitude (MN/m):");
                              EXPECT_TRUE(enabled(d, Line::IDC_ANGLE));
                              d.spin(Line::IDC_ANGLE_SPIN, -1);
                              EXPECT_EQ(text(d, Line::IDC_ANGLE), "-21");
                              d.click(Line::IDC_VERTICAL);
                              EXPECT_FALSE(enabled(d, Line::IDC_ANGLE));
                              EXPECT_FALSE(enabled(d, Line::IDC_ANGLE_SPIN));
                              EXPECT_TRUE(has_tip(d, Line::IDC_GLOBAL_ANGLE,
                                                  "Counter-clockwise angle from horizontal axis"));
                              EXPECT_TRUE(has_tip(d, Line::IDC_LOCAL_ANGLE, "Counter-clockwise angle to boundary segment"));
                              d.click(plat::IDOK);
                          }}}));
    EXPECT_EQ(l.load.type, CDistributedLoad::kVertical);
    EXPECT_EQ(l.load.angle, -21.0);
    EXPECT_EQ(l.load.magnitude1, -3.0);
}

// One stage: staging off and, when adding, the factors back to 1; editing
// keeps them. Two or more: the Stage Factors button follows the box.
TEST_F(LoadDialogsTest, OneStageDisablesStagingAndResetsTheFactorsWhenAdding) {
    CDistributedLoad staged = uniform(5.0);
    staged.is_staged = 1;
    staged.stage_factors.assign(kEntries, 0.5);
    staged.stage_factors_end2.assign(kEntries, 0.25);
    const Script one_stage = [](DialogDriver& d) {
        EXPECT_FALSE(enabled(d, Load::IDC_STAGE_LOAD));
        EXPECT_FALSE(enabled(d, Load::IDC_STAGE_FACTORS));
        d.click(plat::IDOK);
    };
    CAnalysisDialogs::LoadAdd a{kUnitsMetricMPa, 1, false, staged};
    EXPECT_TRUE(add(a, {{Load::IDD, one_stage}}));
    EXPECT_EQ(a.load.is_staged, 0);
    EXPECT_EQ(a.load.stage_factors, std::vector<double>(kEntries, 1.0));
    EXPECT_EQ(a.load.stage_factors_end2, std::vector<double>(kEntries, 1.0));

    CAnalysisDialogs::LineLoad l{&kMetric, 1, staged};
    EXPECT_TRUE(line(l, {{Line::IDD, one_stage}}));
    EXPECT_EQ(l.load.is_staged, 0);
    EXPECT_EQ(l.load.stage_factors, std::vector<double>(kEntries, 1.0));

    CAnalysisDialogs::LoadEdit e{kUnitsMetricMPa, 1, false, staged};
    EXPECT_TRUE(edit(e, {{Load::IDD, [](DialogDriver& d) { d.click(plat::IDOK); }}}));
    EXPECT_EQ(e.load.stage_factors, staged.stage_factors) << "editing resets nothing";

    CAnalysisDialogs::LoadAdd b{kUnitsMetricMPa, 3, false, uniform(5.0)};
    EXPECT_TRUE(add(b, {{Load::IDD, [](DialogDriver& d) {
                             EXPECT_TRUE(enabled(d, Load::IDC_STAGE_LOAD));
                             EXPECT_FALSE(enabled(d, Load::IDC_STAGE_FACTORS));
                             d.click(Load::IDC_STAGE_LOAD);
                             EXPECT_TRUE(enabled(d, Load::IDC_STAGE_FACTORS));
                             d.click(plat::IDOK);
                         }}}));
    EXPECT_EQ(b.load.is_staged, 1);
}

// Stage Factors from the load dialogs: a uniform or line load shows one
// "Factor" column and no box; 1, 0.5, 2 typed run on to every later entry.
TEST_F(LoadDialogsTest, StageFactorsOfAUniformLoadExtendTheLastStage) {
    const Script factors = [](DialogDriver& d) {
        EXPECT_EQ(d.dialog().GetWindowText(), "Stage Factors");
        EXPECT_FALSE(visible(d, Stages::IDC_DIFFERENT_ENDS));
        CGridCtrl& grid = grid_of(d);
        EXPECT_EQ(grid.GetRowCount(), 4);
        EXPECT_EQ(grid.GetItemText(0, 0), "Stage");
        EXPECT_EQ(grid.GetItemText(0, 1), "Factor");
        EXPECT_EQ(grid.GetItemText(3, 0), "3");
        EXPECT_TRUE(grid.IsColumnHidden(2));
        EXPECT_EQ(grid.GetColumnWidth(2), 0);
        type_cell(d, 1, 1, "1");
        type_cell(d, 2, 1, "0.5");
        type_cell(d, 3, 1, "2");
        d.click(plat::IDOK);
    };
    const Script open_factors = [](DialogDriver& d) {
        d.type(Load::IDC_MAGNITUDE1, "25");
        d.click(Load::IDC_STAGE_LOAD);
        d.click(Load::IDC_STAGE_FACTORS);
        d.click(plat::IDOK);
    };
    std::vector<double> expected(kEntries, 2.0);
    expected[0] = 1.0;
    expected[1] = 0.5;

    CAnalysisDialogs::LoadAdd a{kUnitsMetricMPa, 3, false, uniform(5.0)};
    EXPECT_TRUE(add(a, {{Load::IDD, open_factors}, {Stages::IDD, factors}}));
    EXPECT_EQ(a.load.is_staged, 1);
    EXPECT_EQ(a.load.magnitude1, 25.0);
    EXPECT_EQ(a.load.stage_factors, expected);
    EXPECT_EQ(a.load.stage_factors_end2, std::vector<double>(kEntries, 1.0)) << "end factors neither read nor run on";
    EXPECT_EQ(a.load.stage_factors_on_second_end, 0);

    CAnalysisDialogs::LineLoad l{&kMetric, 3, uniform(5.0)};
    EXPECT_TRUE(line(l, {{Line::IDD,
                          [](DialogDriver& d) {
                              d.type(Line::IDC_MAGNITUDE, "-12");
                              d.click(Line::IDC_STAGE_LOAD);
                              d.click(Line::IDC_STAGE_FACTORS);
                              d.click(plat::IDOK);
                          }},
                         {Stages::IDD, factors}}));
    EXPECT_EQ(l.load.stage_factors, expected);
    EXPECT_EQ(l.load.magnitude1, -12.0);
}

// A triangular load's two ends: the box shows "Factor 1" and "Factor 2";
// unticked again, column 2 is neither read nor run on.
TEST_F(LoadDialogsTest, TriangularLoadsMayHaveFactorsAtEachEnd) {
    for (const bool keep_ends : {true, false}) {
        SCOPED_TRACE(keep_ends ? "both ends" : "ticked, then unticked");
        CDistributedLoad load = uniform(5.0);
        load.triangular = 1;
        load.magnitude2 = 10.0;
        CAnalysisDialogs::LoadAdd a{kUnitsMetricMPa, 2, false, load};
        EXPECT_TRUE(add(a, {{Load::IDD,
                             [](DialogDriver& d) {
                                 d.click(Load::IDC_STAGE_LOAD);
                                 d.click(Load::IDC_STAGE_FACTORS);
                                 d.click(plat::IDOK);
                             }},
                            {Stages::IDD, [&](DialogDriver& d) {
                                 CGridCtrl& grid = grid_of(d);
                                 EXPECT_TRUE(visible(d, Stages::IDC_DIFFERENT_ENDS));
                                 EXPECT_TRUE(grid.IsColumnHidden(2));
                                 d.click(Stages::IDC_DIFFERENT_ENDS);
                                 EXPECT_FALSE(grid.IsColumnHidden(2));
                                 EXPECT_GT(grid.GetColumnWidth(2), 0);
                                 EXPECT_EQ(grid.GetItemText(0, 1), "Factor 1");
                                 EXPECT_EQ(grid.GetItemText(0, 2), "Factor 2");
                                 type_cell(d, 2, 1, "0.3333333");
                                 type_cell(d, 2, 2, "3");
                                 if (!keep_ends) {
                                     d.click(Stages::IDC_DIFFERENT_ENDS);
                                     EXPECT_EQ(grid.GetItemText(0, 1), "Factor");
                                     EXPECT_TRUE(grid.IsColumnHidden(2));
                                 }
                                 d.click(plat::IDOK);
                             }}}));
        EXPECT_EQ(a.load.stage_factors[1], 0.3333333);
        EXPECT_EQ(a.load.stage_factors[304], 0.3333333);
        EXPECT_EQ(a.load.stage_factors_on_second_end, keep_ends ? 1 : 0);
        EXPECT_EQ(a.load.stage_factors_end2[1], keep_ends ? 3.0 : 1.0);
        EXPECT_EQ(a.load.stage_factors_end2[304], keep_ends ? 3.0 : 1.0);
    }
}

// Total-head mode: Apply boxes and heads; an unticked box greys its row and
// locks its head, which is still read back; the last stage's flag and head
// run on. Values show with 15 digits and come back unchanged after OK.
TEST_F(LoadDialogsTest, TotalHeadsWithApplyBoxesGreyTheRowsThatDoNotApply) {
    Stages dialog;
    dialog.m_total_head_mode = true;
    dialog.m_stage_count = 3;
    dialog.m_values.assign(kEntries, 0.0);
    dialog.m_values[0] = 1234.5678;
    dialog.m_values[1] = 20.0;
    dialog.m_values[2] = 30.0;
    dialog.m_second_values.assign(kEntries, 1.0);
    dialog.m_apply.assign(kEntries, 1);
    EXPECT_TRUE(stages(dialog, [](DialogDriver& d) {
        EXPECT_EQ(d.dialog().GetWindowText(), "Stage Total Head");
        EXPECT_FALSE(visible(d, Stages::IDC_DIFFERENT_ENDS));
        CGridCtrl& grid = grid_of(d);
        EXPECT_EQ(grid.GetItemText(0, 1), "Apply");
        EXPECT_EQ(grid.GetItemText(0, 2), "Total Head");
        EXPECT_EQ(grid.GetItemText(1, 2), "1234.5678") << "15 digits, not 6";
        EXPECT_TRUE(grid.GetCellCheck(3, 1));
        EXPECT_TRUE(grid.IsCellEditable(3, 2));
        d.click(Stages::IDC_DIFFERENT_ENDS);  // hidden: nothing
        type_cell(d, 3, 2, "33");
        click_cell(d, 3, 1);
        EXPECT_FALSE(grid.GetCellCheck(3, 1));
        EXPECT_FALSE(grid.IsCellEditable(3, 2));
        EXPECT_EQ(grid.GetItemFgColour(3, 2), Stages::kOffText);
        EXPECT_EQ(grid.GetItemBkColour(3, 1), Stages::kOffShade);
        EXPECT_EQ(grid.GetItemBkColour(3, 2), Stages::kOffShade);
        EXPECT_EQ(grid.GetItemBkColour(2, 2), plat::rgb(255, 255, 255));
        // The space bar toggles the focused box too, and the shading follows.
        d.chars(Stages::IDC_GRID, " ");
        EXPECT_TRUE(grid.GetCellCheck(3, 1));
        EXPECT_TRUE(grid.IsCellEditable(3, 2));
        EXPECT_EQ(grid.GetItemBkColour(3, 2), plat::rgb(255, 255, 255));
        d.chars(Stages::IDC_GRID, " ");
        EXPECT_FALSE(grid.GetCellCheck(3, 1));
        EXPECT_TRUE(grid.GetCellCheck(2, 1));
        d.click(plat::IDOK);
    }));
    EXPECT_EQ(dialog.m_values[0], 1234.5678);
    EXPECT_EQ(dialog.m_values[2], 33.0) << "read while its Apply is off";
    EXPECT_EQ(dialog.m_values[304], 33.0);
    EXPECT_EQ(dialog.m_apply[1], 1);
    EXPECT_EQ(dialog.m_apply[2], 0);
    EXPECT_EQ(dialog.m_apply[304], 0);
    EXPECT_EQ(dialog.m_second_values, std::vector<double>(kEntries, 1.0));
}

// "Stage Total &Head..." fills all-zero heads with the plain head first;
// heads already set stay.
TEST_F(LoadDialogsTest, PondedStageHeadsStartFromThePlainHead) {
    struct Case {
        const char* name;
        double plain, first_staged;
        const char* shown;
    };
    const Case cases[] = {
        {"all zero", 7.5, 0.0, "7.5"},
        {"one set", 7.5, 4.0, "4"},
        {"no plain head", 1e-39, 0.0, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDistributedLoad load = uniform(0.0);
        load.is_groundwater = 1;
        load.total_head = c.plain;
        load.total_head_by_stage.assign(kEntries, 0.0);
        load.total_head_by_stage[0] = c.first_staged;
        CAnalysisDialogs::LoadAdd a{kUnitsMetricMPa, 3, true, load};
        EXPECT_TRUE(add(a, {{Load::IDD,
                             [](DialogDriver& d) {
                                 d.click(Load::IDC_STAGE_LOAD);
                                 d.click(Load::IDC_STAGE_FACTORS);
                                 d.click(plat::IDOK);
                             }},
                            {Stages::IDD, [&](DialogDriver& d) {
                                 EXPECT_EQ(grid_of(d).GetItemText(1, 2), c.shown);
                                 d.click(plat::IDOK);
                             }}}));
        EXPECT_EQ(a.load.is_staged, 1);
        EXPECT_EQ(a.load.stage_factors_on_second_end, 0);
        EXPECT_EQ(a.load.total_head_by_stage[0], std::stod(c.shown));
    }
}

// A cell that is no number stops OK on that cell with the grid's message;
// after Cancel the opener's lists are as they were.
TEST_F(LoadDialogsTest, BadCellsReopenTheirEditAndCancelKeepsTheLists) {
    struct Case {
        const char* name;
        bool total_head;
        int row;
        const char* typed;
    };
    const Case cases[] = {
        {"empty factor, row 1", false, 1, ""},   {"text factor, row 300", false, 300, "abc"},
        {"overflow, row 1", false, 1, "1e999"},  {"nan head, row 300", true, 300, "nan"},
        {"text head, row 1", true, 1, "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes_.clear();
        Stages dialog;
        dialog.m_total_head_mode = c.total_head;
        dialog.m_stage_count = 300;
        dialog.m_values.assign(kEntries, 0.75);
        dialog.m_second_values.assign(kEntries, 1.0);
        dialog.m_apply.assign(kEntries, 1);
        const int col = c.total_head ? 2 : 1;
        EXPECT_FALSE(stages(dialog, [&](DialogDriver& d) {
            CGridCtrl& grid = grid_of(d);
            EXPECT_EQ(grid.GetRowCount(), 301);
            type_cell(d, c.row, col, c.typed);
            d.click(plat::IDOK);
            EXPECT_FALSE(d.host().ended());
            EXPECT_EQ(grid.GetFocusCell(), (plat::CellId{c.row, col}));
            ASSERT_NE(grid.in_place_edit(), nullptr) << "the cell opened again";
            EXPECT_FALSE(grid.in_place_edit()->ended());
            grid.EndCellEdit();
            d.click(plat::IDCANCEL);
        }));
        ASSERT_EQ(boxes_.boxes().size(), 1u);
        EXPECT_EQ(boxes_.boxes()[0].text, "Please, enter a numerical value");
        EXPECT_EQ(boxes_.boxes()[0].caption, "Input Error");
        EXPECT_EQ(dialog.m_values, std::vector<double>(kEntries, 0.75));
    }
}

// Editing: the record shown comes back whole with the box's flip, and the
// plural note for several loads.
TEST_F(LoadDialogsTest, EditingGivesBackTheRecordAndTheFlip) {
    CDistributedLoad load = uniform(5.0);
    load.flip_angle = 1;
    CAnalysisDialogs::LoadEdit r{kUnitsMetricMPa, 3, true, load};
    EXPECT_TRUE(edit(r, {{Load::IDD, [](DialogDriver& d) {
                              EXPECT_EQ(text(d, Load::IDC_MAGNITUDE1), "5");
                              EXPECT_TRUE(checked(d, Load::IDC_VERTICAL));
                              EXPECT_FALSE(checked(d, Load::IDC_FLIP));
                              d.type(Load::IDC_MAGNITUDE1, "30");
                              d.click(plat::IDOK);
                          }}}));
    EXPECT_EQ(r.load.magnitude1, 30.0);
    EXPECT_EQ(r.load.flip_angle, 1) << "the record's own flip is the opener's to keep";
    EXPECT_FALSE(r.flip);
}

// The grid fits the window to itself within the screen.
TEST_F(LoadDialogsTest, TheWindowGrowsToShowTheWholeGrid) {
    for (const int count : {3, 300}) {
        SCOPED_TRACE(count);
        Stages dialog;
        dialog.m_stage_count = count;
        dialog.m_values.assign(kEntries, 1.0);
        dialog.m_second_values.assign(kEntries, 1.0);
        stages(dialog, [&](DialogDriver& d) {
            const plat::Rect grid = d.item(Stages::IDC_GRID)->rect();
            const plat::Size whole = grid_of(d).WholeGridSize();
            EXPECT_GE(grid.width(), whole.cx);
            if (count == 3)
                EXPECT_GE(grid.height(), whole.cy);
            else
                EXPECT_LT(d.dialog().client_size().cy, 1100) << "within the screen";
            EXPECT_EQ(grid.top, d.item(Stages::IDC_DIFFERENT_ENDS)->rect().top) << "the hidden box's room taken";
            d.click(plat::IDCANCEL);
        });
    }
}

}  // namespace
