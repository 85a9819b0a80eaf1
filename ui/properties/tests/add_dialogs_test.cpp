#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/core/units.h"
#include "platform/testing/image_probe.h"
#include "platform/testing/message_box_recorder.h"
#include "platform/testing/scripted_dialog_runner.h"
#include "ui/properties/add_bolt_dialog.h"
#include "ui/properties/add_joint_dialog.h"
#include "ui/properties/add_liner_dialog.h"
#include "ui/properties/stage_factor_dialog.h"

using plat::fake::DialogDriver;
using plat::fake::MessageBoxRecorder;
using plat::fake::ScriptedDialogRunner;
using SC = CStagingControls;

namespace {

constexpr char kOrderMessage[] = "Removal stage number must be greater than installation stage";

template <class Record>
std::vector<Record> Named(std::initializer_list<const char*> names) {
    std::vector<Record> records;
    for (const char* name : names) {
        records.emplace_back();
        records.back().SetName(name);
    }
    return records;
}

class AddDialogsTest : public ::testing::Test {
protected:
    // Runs the dialog of the template id through run(), the script acting on
    // it; answers what run() answered.
    bool run(int idd, const std::function<bool()>& open, const std::function<void(DialogDriver&)>& script) {
        ScriptedDialogRunner runner;
        runner.expect(idd, script);
        const bool ok = open();
        shown = runner.shown();
        return ok;
    }
    const ScriptedDialogRunner::ItemState& at_init(int id) const {
        const auto* item = shown.at(0).init_item(id);
        EXPECT_NE(item, nullptr) << id;
        static const ScriptedDialogRunner::ItemState none;
        return item ? *item : none;
    }
    std::vector<std::string> messages() const {
        std::vector<std::string> texts;
        for (const auto& box : boxes.boxes()) texts.push_back(box.text);
        return texts;
    }

    MessageBoxRecorder boxes;
    std::vector<ScriptedDialogRunner::Shown> shown;
};

// The staging rules as Add Bolt shows them; Add Liner and the hinge share them.
TEST_F(AddDialogsTest, StagingIsReadOneBasedAndTheRemovalMustFollowTheInstallation) {
    struct Case {
        const char* name;
        int stages;
        const char* install;
        bool remove;
        const char* removal;
        bool accepted;
        std::string message;
        int install_stage, remove_stage;
    };
    const Case cases[] = {
        {"3 and 4 accepted", 5, "3", true, "4", true, "", 2, 3},
        {"3 and 3 refused", 5, "3", true, "3", false, kOrderMessage, 0, 0},
        {"removal before install refused", 5, "4", true, "2", false, kOrderMessage, 0, 0},
        {"unchecked removal is not ordered", 5, "3", false, nullptr, true, "", 2, 4},
        {"stage 0 refused", 3, "0", false, nullptr, false, "Please enter an integer between 1 and 3.", 0, 0},
        {"above the count refused", 3, "4", false, nullptr, false, "Please enter an integer between 1 and 3.", 0, 0},
        {"not a whole number refused", 3, "2.5", false, nullptr, false, "Please enter an integer between 1 and 3.", 0, 0},
        {"removal past the count refused", 3, "1", true, "4", false, "Please enter an integer between 1 and 3.", 0,
         0},
    };
    for (const Case& c : cases) {
        boxes.clear();
        CPropertyDialogs::AddBolt request{Named<CBoltProperties>({"Bolt 1", "Bolt 2"}), c.stages, 1, 0, 0, false};
        const CPropertyDialogs::AddBolt before = request;
        bool still_open = false;
        const bool ok = run(
            CAddBoltDialog::IDD, [&] { return RunAddBoltDialog(request, nullptr); },
            [&](DialogDriver& d) {
                d.type(SC::IDC_INSTALL, c.install);
                if (c.remove) d.click(SC::IDC_REMOVE);
                if (c.removal) d.type(SC::IDC_REMOVE_STAGE, c.removal);
                d.click(plat::IDOK);
                still_open = !d.host().ended();
                if (still_open) d.click(plat::IDCANCEL);
            });
        EXPECT_EQ(ok, c.accepted) << c.name;
        EXPECT_EQ(still_open, !c.accepted) << c.name;
        if (c.accepted) {
            EXPECT_TRUE(messages().empty()) << c.name;
            EXPECT_EQ(request.install_stage, c.install_stage) << c.name;
            EXPECT_EQ(request.remove, c.remove) << c.name;
            EXPECT_EQ(request.remove_stage, c.remove_stage) << c.name;
            EXPECT_EQ(request.property_index, 1) << c.name;
        } else {
            EXPECT_EQ(messages(), std::vector<std::string>{c.message}) << c.name;
            EXPECT_EQ(request.install_stage, before.install_stage) << c.name;
            EXPECT_EQ(request.remove_stage, before.remove_stage) << c.name;
        }
    }
}

TEST_F(AddDialogsTest, StagingStartsWithinTheModelsStages) {
    struct Case {
        const char* name;
        int stages, install, remove_stage;
        bool remove;
        const char* install_shown;
        const char* removal_shown;
        int remove_check;
        bool enabled, removal_enabled;
    };
    const Case cases[] = {
        {"one stage: all disabled", 1, 0, 305, true, "1", "1", 0, false, false},
        {"unchecked shows the last stage", 4, 1, 305, false, "2", "4", 0, true, false},
        {"a removal kept", 4, 1, 2, true, "2", "3", 1, true, true},
        {"a removal not after the install shows the last", 4, 2, 1, true, "3", "4", 1, true, true},
        {"an install past the model's shows 1", 3, 5, 305, false, "1", "3", 0, true, false},
    };
    for (const Case& c : cases) {
        CPropertyDialogs::AddLiner request{Named<CLinerProperties>({"Liner 1"}), {}, c.stages, {}};
        request.choice.install_stage = c.install;
        request.choice.remove_stage = c.remove_stage;
        request.choice.remove = c.remove ? 1 : 0;
        bool ok = run(
            CAddLinerDialog::IDD, [&] { return RunAddLinerDialog(request, nullptr); },
            [](DialogDriver& d) { d.click(plat::IDOK); });
        ASSERT_TRUE(ok) << c.name;
        EXPECT_EQ(at_init(SC::IDC_INSTALL).text, c.install_shown) << c.name;
        EXPECT_EQ(at_init(SC::IDC_REMOVE_STAGE).text, c.removal_shown) << c.name;
        EXPECT_EQ(at_init(SC::IDC_REMOVE).check, c.remove_check) << c.name;
        for (const int id : {SC::IDC_GROUP, SC::IDC_INSTALL_LABEL, SC::IDC_INSTALL, SC::IDC_INSTALL_SPIN, SC::IDC_REMOVE})
            EXPECT_EQ(at_init(id).enabled, c.enabled) << c.name << " " << id;
        EXPECT_EQ(at_init(SC::IDC_REMOVE_STAGE).enabled, c.removal_enabled) << c.name;
        EXPECT_TRUE(messages().empty()) << c.name;
        // Never removed comes back as the stage past the last.
        if (!c.remove_check) EXPECT_EQ(request.choice.remove_stage, c.stages) << c.name;
        EXPECT_EQ(request.choice.remove, c.remove_check) << c.name;
    }
}

TEST_F(AddDialogsTest, CancelLeavesEveryRequestAsItWas) {
    CPropertyDialogs::AddBolt bolt{Named<CBoltProperties>({"A", "B"}), 3, 1, 1, 2, true};
    CPropertyDialogs::BoltPattern pattern{nullptr, Named<CBoltProperties>({"A"}), 3, {}};
    const GKT_Units units(kUnitsMetricMPa);
    pattern.units = &units;
    CPropertyDialogs::AddInterface<CJointProperties> joint{3, 0, 2, 1, Named<CJointProperties>({"J"})};
    CPropertyDialogs::LinerHinge hinge{3, 1, 2, true};
    CPropertyDialogs::LinerMoment moment{3, {}, &units};
    moment.moment = {};
    moment.moment.moment = 7;
    const struct {
        int idd, edit;
        std::function<bool()> open;
    } dialogs[] = {
        {CAddBoltDialog::IDD, SC::IDC_INSTALL, [&] { return RunAddBoltDialog(bolt, nullptr); }},
        {CAddBoltPatternDialog::IDD, CAddBoltPatternDialog::IDC_LENGTH,
         [&] { return RunAddBoltPatternDialog(pattern, nullptr); }},
        {CAddJointDialog::IDD, SC::IDC_INSTALL, [&] { return RunAddJointDialog(joint, nullptr); }},
        {CAddLinerHingeDialog::IDD, SC::IDC_INSTALL, [&] { return RunAddLinerHingeDialog(hinge, nullptr); }},
        {CAddLinerMomentDialog::IDD, CAddLinerMomentDialog::IDC_MOMENT,
         [&] { return RunAddLinerMomentDialog(moment, nullptr); }},
    };
    for (const auto& dialog : dialogs)
        EXPECT_FALSE(run(dialog.idd, dialog.open, [&](DialogDriver& d) {
            d.type(dialog.edit, "2");
            d.click(plat::IDCANCEL);
        })) << dialog.idd;
    EXPECT_EQ(bolt.install_stage, 1);
    EXPECT_EQ(bolt.remove_stage, 2);
    EXPECT_EQ(pattern.params.length, 2.0);
    EXPECT_EQ(joint.install_stage, 1);
    EXPECT_EQ(hinge.install_stage, 1);
    EXPECT_EQ(moment.moment.moment, 7.0);
}

TEST_F(AddDialogsTest, APropertyIndexOutsideTheTableSelectsTheFirst) {
    CPropertyDialogs::AddBolt bolt{Named<CBoltProperties>({"A", "B"}), 1, 7, 0, 0, false};
    ASSERT_TRUE(run(
        CAddBoltDialog::IDD, [&] { return RunAddBoltDialog(bolt, nullptr); },
        [](DialogDriver& d) { d.click(plat::IDOK); }));
    EXPECT_EQ(at_init(CAddBoltDialog::IDC_PROPERTY).selection, 0);
    EXPECT_EQ(bolt.property_index, 0);

    // Also the liner's remembered indices, which otherwise left OK without effect.
    CPropertyDialogs::AddLiner liner{Named<CLinerProperties>({"L1", "L2"}), Named<CCompositeProperty>({"C1"}), 1, {}};
    liner.choice.liner_index = 4;
    liner.choice.composite_index = 3;
    ASSERT_TRUE(run(
        CAddLinerDialog::IDD, [&] { return RunAddLinerDialog(liner, nullptr); },
        [](DialogDriver& d) {
            d.click(CAddLinerDialog::IDC_COMPOSITE);
            d.click(plat::IDOK);
        }));
    EXPECT_EQ(liner.choice.composite, 1);
    EXPECT_EQ(liner.choice.composite_index, 0);
    EXPECT_EQ(liner.choice.liner_index, 4);
}

// Each record's swatch stands beside its name in the dropped list, also
// after Add Liner's list switched to the composite table.
TEST_F(AddDialogsTest, ThePropertyListsShowTheRecordsSwatches) {
    const plat::Colour red = plat::rgb(220, 30, 30), green = plat::rgb(30, 180, 60), blue = plat::rgb(40, 60, 210);
    const auto coloured = [&]<class Record>(std::vector<Record> records) {
        records.at(0).colour = red;
        records.at(1).colour = green;
        return records;
    };
    CPropertyDialogs::AddBolt bolt{coloured(Named<CBoltProperties>({"B1", "B2"})), 2, 0, 0, 0, false};
    CPropertyDialogs::AddInterface<CJointProperties> joint{2, 0, 1, 0, coloured(Named<CJointProperties>({"J1", "J2"}))};
    CPropertyDialogs::AddLiner liner{coloured(Named<CLinerProperties>({"L1", "L2"})),
                                     Named<CCompositeProperty>({"C1"}), 2, {}};
    liner.composites[0].colour = blue;
    struct Case {
        const char* name;
        int idd, list;
        std::function<bool()> open;
        bool composite;
        std::vector<plat::Colour> shown, absent;
    };
    const Case cases[] = {
        {"add bolt", CAddBoltDialog::IDD, CAddBoltDialog::IDC_PROPERTY,
         [&] { return RunAddBoltDialog(bolt, nullptr); }, false, {red, green}, {blue}},
        {"add joint", CAddJointDialog::IDD, CAddJointDialog::IDC_PROPERTY,
         [&] { return RunAddJointDialog(joint, nullptr); }, false, {red, green}, {blue}},
        {"add liner", CAddLinerDialog::IDD, CAddLinerDialog::IDC_PROPERTY,
         [&] { return RunAddLinerDialog(liner, nullptr); }, false, {red, green}, {blue}},
        {"composite liner", CAddLinerDialog::IDD, CAddLinerDialog::IDC_PROPERTY,
         [&] { return RunAddLinerDialog(liner, nullptr); }, true, {blue}, {red, green}},
    };
    for (const Case& c : cases) {
        plat::Image dropped;
        run(c.idd, c.open, [&](DialogDriver& d) {
            if (c.composite) d.click(CAddLinerDialog::IDC_COMPOSITE);
            d.click(c.list);
            if (!d.host().shown_lists().empty()) dropped = d.host().shown_lists().back().picture;
            d.click(plat::IDCANCEL);
        });
        ASSERT_FALSE(dropped.empty()) << c.name;
        // A swatch's inside is 8 by 8 pixels of the record's colour.
        for (const plat::Colour colour : c.shown)
            EXPECT_GE(plat::fake::count_colour(dropped, colour, dropped.bounds()), 64) << c.name;
        for (const plat::Colour colour : c.absent)
            EXPECT_EQ(plat::fake::count_colour(dropped, colour, dropped.bounds()), 0) << c.name;
    }
}

TEST_F(AddDialogsTest, TheCompositeCheckSwitchesTheListBetweenTheTables) {
    CPropertyDialogs::AddLiner request{Named<CLinerProperties>({"L1", "L2", "L3"}),
                                       Named<CCompositeProperty>({"C1", "C2"}), 2, {}};
    request.choice.liner_index = 1;
    request.choice.composite_index = 1;
    std::vector<std::string> composite_items, back_items;
    int back_selection = -1;
    ASSERT_TRUE(run(
        CAddLinerDialog::IDD, [&] { return RunAddLinerDialog(request, nullptr); },
        [&](DialogDriver& d) {
            d.select(CAddLinerDialog::IDC_PROPERTY, 2);
            d.click(CAddLinerDialog::IDC_COMPOSITE);
            plat::DlgItem* list = d.item(CAddLinerDialog::IDC_PROPERTY);
            for (int i = 0; i < list->GetCount(); ++i) composite_items.push_back(list->GetLBText(i));
            d.click(CAddLinerDialog::IDC_COMPOSITE);
            back_selection = list->GetCurSel();
            for (int i = 0; i < list->GetCount(); ++i) back_items.push_back(list->GetLBText(i));
            d.click(plat::IDOK);
        }));
    EXPECT_EQ(at_init(CAddLinerDialog::IDC_PROPERTY).items, (std::vector<std::string>{"L1", "L2", "L3"}));
    EXPECT_EQ(composite_items, (std::vector<std::string>{"C1", "C2"}));
    EXPECT_EQ(back_items, (std::vector<std::string>{"L1", "L2", "L3"}));
    // The entry chosen at the opening, not the one picked before switching.
    EXPECT_EQ(back_selection, 1);
    EXPECT_EQ(request.choice.composite, 0);
    EXPECT_EQ(request.choice.liner_index, 1);
}

TEST_F(AddDialogsTest, BoltPatternChecksOnlyTheNumbersItUses) {
    const GKT_Units units(kUnitsMetricMPa);
    struct Case {
        const char* name;
        int radio;
        const char *angle, *length, *spacing;
        std::string message;  // empty: accepted
    };
    using P = CAddBoltPatternDialog;
    const Case cases[] = {
        {"angle 30", P::IDC_ANGLE_RADIO, "30", "3", "1.5", ""},
        {"angle 181", P::IDC_ANGLE_RADIO, "181", "3", "1.5", "Angle from horizontal"},
        {"angle 181 unused when normal", P::IDC_NORMAL, "181", "3", "1.5", ""},
        {"length 0", P::IDC_RADIAL, "0", "0", "1.5", "Bolt length"},
        {"spacing abc", P::IDC_NORMAL, "0", "3", "abc", "In plane spacing"},
        {"length inf", P::IDC_NORMAL, "0", "inf", "1", "Bolt length"},
    };
    for (const Case& c : cases) {
        boxes.clear();
        CPropertyDialogs::BoltPattern request{&units, Named<CBoltProperties>({"A", "B"}), 3, {}};
        request.params.property_index = 1;
        request.params.flip = 1;
        std::string length_label;
        bool angle_enabled = false;
        const bool ok = run(
            P::IDD, [&] { return RunAddBoltPatternDialog(request, nullptr); },
            [&](DialogDriver& d) {
                length_label = d.item(P::IDC_LENGTH_LABEL)->GetWindowText();
                d.click(c.radio);
                angle_enabled = d.item(P::IDC_ANGLE)->IsWindowEnabled();
                d.type(P::IDC_ANGLE, c.angle);
                d.type(P::IDC_LENGTH, c.length);
                d.type(P::IDC_SPACING, c.spacing);
                d.click(plat::IDOK);
                if (!d.host().ended()) d.click(plat::IDCANCEL);
            });
        EXPECT_EQ(length_label, "Bolt &Length (m):") << c.name;
        EXPECT_EQ(angle_enabled, c.radio == P::IDC_ANGLE_RADIO) << c.name;
        EXPECT_EQ(ok, c.message.empty()) << c.name;
        if (c.message.empty()) {
            EXPECT_TRUE(messages().empty()) << c.name;
            EXPECT_EQ(request.params.kind, c.radio == P::IDC_ANGLE_RADIO ? 2 : c.radio == P::IDC_RADIAL ? 1 : 0);
            EXPECT_EQ(request.params.length, 3.0) << c.name;
            EXPECT_EQ(request.params.spacing, 1.5) << c.name;
            EXPECT_EQ(request.params.property_index, 1) << c.name;
            EXPECT_EQ(request.params.flip, 1) << c.name;
            if (c.radio == P::IDC_ANGLE_RADIO) EXPECT_EQ(request.params.angle, 30.0) << c.name;
        } else {
            ASSERT_EQ(boxes.boxes().size(), 1u) << c.name;
            EXPECT_NE(boxes.boxes()[0].text.find(c.message), std::string::npos) << c.name << boxes.boxes()[0].text;
            EXPECT_EQ(request.params.length, 2.0) << c.name;
        }
    }
}

TEST_F(AddDialogsTest, BothStageLabelsOfTheBoltDialogsExplainTheRemoval) {
    const GKT_Units units(kUnitsMetricMPa);
    CPropertyDialogs::BoltPattern pattern{&units, Named<CBoltProperties>({"A"}), 3, {}};
    CPropertyDialogs::AddBolt bolt{Named<CBoltProperties>({"A"}), 3, 0, 0, 0, false};
    for (const auto& [idd, open] : std::vector<std::pair<int, std::function<bool()>>>{
             {CAddBoltDialog::IDD, [&] { return RunAddBoltDialog(bolt, nullptr); }},
             {CAddBoltPatternDialog::IDD, [&] { return RunAddBoltPatternDialog(pattern, nullptr); }}}) {
        std::vector<std::string> tips;
        run(idd, open, [&](DialogDriver& d) {
            for (const int id : {SC::IDC_INSTALL_LABEL, SC::IDC_REMOVE}) {
                d.move_away();
                d.move_to(d.centre_of(id));
                d.advance(1000);
                tips.push_back(d.tip());
            }
            d.click(plat::IDCANCEL);
        });
        EXPECT_EQ(tips, std::vector<std::string>(2, "Note: Bolts will be automatically removed in excavated regions"))
            << idd;
    }
}

TEST_F(AddDialogsTest, InterfaceDialogsKeepTheEndConditionAndInstallStage) {
    struct Case {
        const char* name;
        int stages, install, end_condition;
        int click;  // 0: none
        const char* typed;  // null: as shown
        bool accepted;
        int end_condition_back, install_back;
        const char* install_shown;
    };
    using D = CAddInterfaceDialog;
    const Case cases[] = {
        {"end condition 2 round trip", 3, 1, 2, 0, nullptr, true, 2, 1, "2"},
        {"both open chosen", 3, 0, 1, D::IDC_BOTH_OPEN, "3", true, 0, 2, "1"},
        {"first open, last closed", 3, 0, 1, D::IDC_FIRST_OPEN, nullptr, true, 3, 0, "1"},
        {"stage 5 of 3 shows 1", 3, 4, 1, 0, nullptr, true, 1, 0, "1"},
        {"stage 0 refused", 3, 0, 1, 0, "0", false, 1, 0, "1"},
        {"one stage", 1, 0, 0, 0, nullptr, true, 0, 0, "1"},
    };
    for (const Case& c : cases) {
        boxes.clear();
        for (const bool joint : {true, false}) {
            CPropertyDialogs::AddInterface<CJointProperties> joints{c.stages, 0, c.end_condition, c.install,
                                                                    Named<CJointProperties>({"J1"})};
            CPropertyDialogs::AddInterface<CCompositeProperty> structurals{c.stages, 0, c.end_condition, c.install,
                                                                           Named<CCompositeProperty>({"S1"})};
            bool still_open = false;
            const bool ok = run(
                joint ? int(CAddJointDialog::IDD) : int(CAddStructuralInterfaceDialog::IDD),
                [&] {
                    return joint ? RunAddJointDialog(joints, nullptr)
                                 : RunAddStructuralInterfaceDialog(structurals, nullptr);
                },
                [&](DialogDriver& d) {
                    if (c.click) d.click(c.click);
                    if (c.typed) d.type(SC::IDC_INSTALL, c.typed);
                    d.click(plat::IDOK);
                    still_open = !d.host().ended();
                    if (still_open) d.click(plat::IDCANCEL);
                });
            const std::string name = std::string(c.name) + (joint ? " (joint)" : " (interface)");
            EXPECT_EQ(ok, c.accepted) << name;
            EXPECT_EQ(still_open, !c.accepted) << name;
            EXPECT_EQ(at_init(SC::IDC_INSTALL).text, c.install_shown) << name;
            for (const int id : {int(SC::IDC_INSTALL), int(SC::IDC_INSTALL_SPIN), int(D::IDC_NOTE)})
                EXPECT_EQ(at_init(id).enabled, c.stages > 1) << name << " " << id;
            if (!c.accepted) continue;
            const int end = joint ? joints.end_condition : structurals.end_condition;
            const int install = joint ? joints.install_stage : structurals.install_stage;
            EXPECT_EQ(end, c.end_condition_back) << name;
            EXPECT_EQ(install, c.install_back) << name;
        }
        if (!c.accepted) EXPECT_EQ(messages().size(), 2u) << c.name;
    }
}

TEST_F(AddDialogsTest, TheNotesOfTheInterfaceDialogs) {
    CPropertyDialogs::AddInterface<CJointProperties> joints{3, 0, 1, 0, Named<CJointProperties>({"J1"})};
    CPropertyDialogs::AddInterface<CCompositeProperty> structurals{3, 0, 1, 0, Named<CCompositeProperty>({"S1"})};
    run(
        CAddJointDialog::IDD, [&] { return RunAddJointDialog(joints, nullptr); },
        [](DialogDriver& d) { d.click(plat::IDCANCEL); });
    EXPECT_EQ(at_init(CAddInterfaceDialog::IDC_NOTE).text,
              "Note: a Joint removal stage cannot be defined, however a Joint is automatically removed if at least "
              "one side of the joint is excavated.");
    EXPECT_EQ(at_init(CAddInterfaceDialog::IDC_BOTH_CLOSED).check, 1);
    run(
        CAddStructuralInterfaceDialog::IDD, [&] { return RunAddStructuralInterfaceDialog(structurals, nullptr); },
        [](DialogDriver& d) { d.click(plat::IDCANCEL); });
    EXPECT_EQ(at_init(CAddInterfaceDialog::IDC_NOTE).text, "Note: Structural Interface cannot be removed");
}

TEST_F(AddDialogsTest, LinerMomentRefusesOnlyZero) {
    const GKT_Units units(kUnitsMetricMPa);
    struct Case {
        const char* typed;
        bool accepted;
        double moment;
    };
    for (const Case& c : {Case{"-5", true, -5.0}, Case{"0", false, 7.0}, Case{"abc", false, 7.0},
                          Case{"1e999", false, 7.0}, Case{"2.5", true, 2.5}}) {
        boxes.clear();
        CPropertyDialogs::LinerMoment request{1, {}, &units};
        request.moment.moment = 7;
        request.moment.staged = 1;
        std::string label;
        const bool ok = run(
            CAddLinerMomentDialog::IDD, [&] { return RunAddLinerMomentDialog(request, nullptr); },
            [&](DialogDriver& d) {
                label = d.item(CAddLinerMomentDialog::IDC_LABEL)->GetWindowText();
                d.type(CAddLinerMomentDialog::IDC_MOMENT, c.typed);
                d.click(plat::IDOK);
                if (!d.host().ended()) d.click(plat::IDCANCEL);
            });
        EXPECT_EQ(label, "&Liner Moment (" + units.moment_label(kUnitWord) + "):") << c.typed;
        EXPECT_EQ(ok, c.accepted) << c.typed;
        EXPECT_EQ(request.moment.moment, c.moment) << c.typed;
        EXPECT_EQ(boxes.boxes().size(), c.accepted ? 0u : 1u) << c.typed;
        if (!c.accepted && !boxes.boxes().empty())
            EXPECT_NE(boxes.boxes()[0].text.find("Liner moment"), std::string::npos) << boxes.boxes()[0].text;
        // With one stage the moment is never staged.
        if (c.accepted) EXPECT_EQ(request.moment.staged, 0) << c.typed;
        EXPECT_FALSE(at_init(CAddLinerMomentDialog::IDC_STAGED).enabled);
        EXPECT_FALSE(at_init(CAddLinerMomentDialog::IDC_FACTORS).enabled);
    }
}

TEST_F(AddDialogsTest, StageFactorsFillTheLaterStagesWithTheLast) {
    const GKT_Units units(kUnitsMetricMPa);
    CPropertyDialogs::LinerMoment request{4, {}, &units};
    request.moment.moment = 10;
    std::vector<std::string> cells;
    bool factors_enabled_at_start = true, factors_enabled_after_check = false;
    ScriptedDialogRunner runner;
    runner.expect(CAddLinerMomentDialog::IDD, [&](DialogDriver& d) {
        factors_enabled_at_start = d.item(CAddLinerMomentDialog::IDC_FACTORS)->IsWindowEnabled();
        d.click(CAddLinerMomentDialog::IDC_STAGED);
        factors_enabled_after_check = d.item(CAddLinerMomentDialog::IDC_FACTORS)->IsWindowEnabled();
        d.click(CAddLinerMomentDialog::IDC_FACTORS);
        d.click(plat::IDOK);
    });
    runner.expect(CStageFactorDialog::IDD, [&](DialogDriver& d) {
        auto& dialog = static_cast<CStageFactorDialog&>(d.dialog());
        for (int r = 0; r < dialog.grid().GetRowCount(); ++r) cells.push_back(dialog.grid().GetItemText(r, 0));
        // A cell that is no number is refused at that cell.
        dialog.grid().SetItemText(2, 1, "x");
        d.click(plat::IDOK);
        EXPECT_FALSE(d.host().ended());
        // The refused cell's edit opened on it; the user leaves it.
        dialog.grid().EndCellEdit();
        for (int r = 1; r <= 4; ++r) dialog.grid().SetItemText(r, 1, std::to_string(r));
        d.click(plat::IDOK);
    });
    ASSERT_TRUE(RunAddLinerMomentDialog(request, nullptr));
    EXPECT_FALSE(factors_enabled_at_start);
    EXPECT_TRUE(factors_enabled_after_check);
    EXPECT_EQ(cells, (std::vector<std::string>{"Stage", "1", "2", "3", "4"}));
    ASSERT_EQ(messages(), std::vector<std::string>{"Please, enter a numerical value"});
    EXPECT_EQ(boxes.boxes()[0].caption, "Input Error");
    EXPECT_EQ(request.moment.staged, 1);
    for (int s = 0; s < kStageCount; ++s) ASSERT_EQ(request.moment.factors[std::size_t(s)], std::min(s + 1, 4)) << s;
}

TEST_F(AddDialogsTest, HingeStagingComesBack) {
    CPropertyDialogs::LinerHinge request{4, 1, kStageCount, false};
    ASSERT_TRUE(run(
        CAddLinerHingeDialog::IDD, [&] { return RunAddLinerHingeDialog(request, nullptr); },
        [](DialogDriver& d) {
            d.click(SC::IDC_REMOVE);
            d.type(SC::IDC_REMOVE_STAGE, "4");
            d.click(plat::IDOK);
        }));
    EXPECT_EQ(at_init(SC::IDC_REMOVE_STAGE).text, "4");
    EXPECT_EQ(request.install_stage, 1);
    EXPECT_TRUE(request.remove);
    EXPECT_EQ(request.remove_stage, 3);
}

}  // namespace
