#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/core/units.h"
#include "model/objects/settings/project_settings.h"
#include "model/objects/settings/property_describer.h"
#include "platform/testing/message_box_recorder.h"
#include "platform/testing/scripted_dialog_runner.h"
#include "ui/properties/composite_properties_dialog.h"
#include "ui/properties/joint_properties_dialog.h"
#include "ui/properties/liner_properties_dialog.h"
#include "ui/properties/structural_interface_dialog.h"

using plat::fake::DialogDriver;
using plat::fake::MessageBoxRecorder;
using plat::fake::ScriptedDialogRunner;
using C = CCompositePropertiesDialog;
using S = CStructuralInterfacePropertiesDialog;

namespace {

// Names what it describes, with the liner's thickness, so that a summary
// shows which records it took and in which order.
class NamingDescriber : public CPropertyDescriber {
public:
    void DescribeJointProperties(std::string& text, const CProjectSettings&, const CJointProperties& joint,
                                 const GKT_Units&, int, std::string*, bool, int) const override {
        text = "about " + joint.GetName();
    }
    void DescribeLinerProperties(std::string& text, const CLinerProperties& liner, const GKT_Units&, int,
                                 std::string*, bool) const override {
        text = "about " + liner.GetName() + " " + std::to_string(liner.thickness).substr(0, 4);
    }
};

class LayeredPropertiesTest : public ::testing::Test {
protected:
    LayeredPropertiesTest() : units(kUnitsMetricMPa) {
        CModelData& tables = settings.model_data();
        for (auto* table : {&tables.composite_properties, &tables.structural_properties}) table->resize(3);
        tables.liners.resize(3);
        tables.joints.resize(3);
        for (CLinerProperties& liner : tables.liners) liner.thickness = 0.1;
        request.document = nullptr;
        request.units = &units;
        request.describer = &describer;
        request.composites.records = tables.composite_properties;
        request.liners.records = tables.liners;
        request.joints.records = tables.joints;
    }
    CCompositeProperty& composite(int i) { return request.composites.records[std::size_t(i)]; }

    // The composite dialog on the request's copies, with the settings.
    bool run_composite(const std::function<void(DialogDriver&)>& script,
                       const std::function<void(ScriptedDialogRunner&)>& nested = {}) {
        ScriptedDialogRunner runner;
        C dialog(&units, &settings, &describer, request.last_index);
        dialog.SetAllowSlipTypes(request.allow_slip_types);
        dialog.m_records = request.composites.records;
        dialog.m_used = request.composites.used;
        dialog.m_liners = request.liners.records;
        dialog.m_joints = request.joints.records;
        runner.expect(C::IDD, script);
        if (nested) nested(runner);
        if (dialog.DoModal() != plat::IDOK) return false;
        request.composites.records = dialog.m_records;
        request.liners.records = dialog.m_liners;
        request.last_index = dialog.GetCurrentIndex();
        return true;
    }
    bool run_interface(std::vector<CCompositeProperty>& records, const std::function<void(DialogDriver&)>& script,
                       const std::function<void(ScriptedDialogRunner&)>& nested = {}) {
        ScriptedDialogRunner runner;
        S dialog(&units, &settings, &describer, "Caption From Opener", 0);
        dialog.m_records = records;
        dialog.m_liners = request.liners.records;
        dialog.m_joints = request.joints.records;
        runner.expect(S::IDD, script);
        if (nested) nested(runner);
        if (dialog.DoModal() != plat::IDOK) return false;
        records = dialog.m_records;
        return true;
    }
    static std::string summary(DialogDriver& d) {
        return dynamic_cast<CLayeredPropertiesDialog&>(d.dialog()).summary().GetText();
    }
    static bool shown(DialogDriver& d, int id) { return d.item(id)->IsWindowVisible(); }
    static std::string text(DialogDriver& d, int id) { return d.item(id)->GetWindowText(); }

    GKT_Units units;
    CProjectSettings settings;
    NamingDescriber describer;
    CPropertyDialogs::DefineComposites request;
    MessageBoxRecorder boxes;
};

TEST_F(LayeredPropertiesTest, TheCompositeTypeShowsItsRows) {
    struct Case {
        int type;
        bool joint, second, third, fourth;
    };
    const Case cases[] = {{0, false, true, false, false}, {1, false, true, true, false}, {2, false, true, true, true},
                          {3, true, false, false, false}, {4, true, true, false, false}, {5, true, true, true, false},
                          {6, true, true, true, true}};
    std::vector<std::string> delay_texts;
    int types = 0, delays = 0;
    bool hidden_enabled = true, hidden_shown = true;
    run_composite([&](DialogDriver& d) {
        types = d.item(C::IDC_TYPE)->GetCount();
        delays = d.item(C::IDC_DELAY3)->GetCount();
        for (const int i : {0, 1, 2, 299}) delay_texts.push_back(d.item(C::IDC_DELAY4)->GetLBText(i));
        hidden_enabled = d.item(C::IDC_JOINT_DELAY)->IsWindowEnabled() || d.item(C::IDC_LINER1_DELAY)->IsWindowEnabled();
        hidden_shown = shown(d, C::IDC_JOINT_DELAY) || shown(d, C::IDC_LINER1_DELAY);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.type);
            d.select(C::IDC_TYPE, c.type);
            EXPECT_EQ(shown(d, C::IDC_JOINT) && shown(d, C::IDC_EDIT_JOINT), c.joint);
            EXPECT_TRUE(shown(d, C::IDC_LINER1));
            EXPECT_EQ(shown(d, C::IDC_LINER2) && shown(d, C::IDC_DELAY2), c.second);
            EXPECT_EQ(d.item(C::IDC_LINER2)->IsWindowEnabled(), c.second);
            EXPECT_EQ(shown(d, C::IDC_LINER3) && shown(d, C::IDC_AFTER3), c.third);
            EXPECT_EQ(shown(d, C::IDC_LINER4) && shown(d, C::IDC_EDIT_LINER4), c.fourth);
        }
        d.click(plat::IDOK);
    });
    EXPECT_EQ(types, 7);
    EXPECT_EQ(delays, 300);
    EXPECT_EQ(delay_texts,
              (std::vector<std::string>{"same stage as", "1 stage after", "2 stages after", "299 stages after"}));
    EXPECT_FALSE(hidden_enabled);
    EXPECT_FALSE(hidden_shown);
    EXPECT_EQ(composite(0).GetCompositeType(), 6);
}

TEST_F(LayeredPropertiesTest, DelaysStayInOrderDownThePage) {
    ASSERT_TRUE(run_composite([&](DialogDriver& d) {
        d.select(C::IDC_TYPE, 2);
        d.select(C::IDC_DELAY4, 2);
        d.select(C::IDC_DELAY2, 5);
        EXPECT_EQ(d.item(C::IDC_DELAY3)->GetCurSel(), 5);
        EXPECT_EQ(d.item(C::IDC_DELAY4)->GetCurSel(), 5);
        d.select(C::IDC_DELAY3, 1);
        EXPECT_EQ(d.item(C::IDC_DELAY2)->GetCurSel(), 1);
        EXPECT_EQ(d.item(C::IDC_DELAY4)->GetCurSel(), 5);
        d.click(plat::IDOK);
    }));
    EXPECT_EQ(composite(0).GetLinerStageDelay(0), 0);
    EXPECT_EQ(composite(0).GetLinerStageDelay(1), 1);
    EXPECT_EQ(composite(0).GetLinerStageDelay(2), 1);
    EXPECT_EQ(composite(0).GetLinerStageDelay(3), 5);
}

TEST_F(LayeredPropertiesTest, TheSummaryNamesTheJointThenEachLinerOnce) {
    composite(0).SetCompositeType(5);
    composite(0).SetJointPropertyIndex(0, 2);
    composite(0).SetLinerPropertyIndex(0, 1);
    composite(0).SetLinerPropertyIndex(1, 0);
    composite(0).SetLinerPropertyIndex(2, 1);
    composite(0).SetLinerPropertyIndex(3, 2);  // the type has three liners
    std::string text_shown, after_type;
    run_composite([&](DialogDriver& d) {
        text_shown = summary(d);
        d.select(C::IDC_TYPE, 1);
        after_type = summary(d);
        d.click(plat::IDCANCEL);
    });
    EXPECT_EQ(text_shown, "Joint 3\nabout Joint 3\nLiner 2\nabout Liner 2 0.10\nLiner 1\nabout Liner 1 0.10");
    EXPECT_EQ(after_type, "Liner 2\nabout Liner 2 0.10\nLiner 1\nabout Liner 1 0.10");
}

TEST_F(LayeredPropertiesTest, ARecordTheListsCannotShowKeepsItsValues) {
    // An axisymmetric model offers no slip types: a slip record shows none
    // and is stored as "2 liners"; an index outside the tables shows no
    // liner and stays.
    request.allow_slip_types = false;
    composite(0).SetCompositeType(4);
    composite(0).SetLinerPropertyIndex(1, 30);
    composite(0).SetLinerStageDelay(1, 2);
    int types = 0, type_sel = 0, liner_sel = 0;
    ASSERT_TRUE(run_composite([&](DialogDriver& d) {
        types = d.item(C::IDC_TYPE)->GetCount();
        type_sel = d.item(C::IDC_TYPE)->GetCurSel();
        liner_sel = d.item(C::IDC_LINER2)->GetCurSel();
        d.click(plat::IDOK);
    }));
    EXPECT_EQ(types, 3);
    EXPECT_EQ(type_sel, -1);
    EXPECT_EQ(liner_sel, -1);
    EXPECT_EQ(composite(0).GetCompositeType(), 0);
    EXPECT_EQ(composite(0).GetLinerPropertyIndex(1), 30);
    EXPECT_EQ(composite(0).GetLinerStageDelay(1), 2);
}

TEST_F(LayeredPropertiesTest, ALinerEditedThroughItsButtonShowsAtOnceAndCancelDropsIt) {
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        const std::vector<CLinerProperties> before = request.liners.records;
        std::string after_edit, list_text;
        const bool result = run_composite(
            [&](DialogDriver& d) {
                d.click(C::IDC_EDIT_LINER1);
                after_edit = summary(d);
                list_text = text(d, C::IDC_LINER1);
                d.click(ok ? plat::IDOK : plat::IDCANCEL);
            },
            [](ScriptedDialogRunner& runner) {
                runner.expect(CLinerPropertiesDialog::IDD, [](DialogDriver& d) {
                    d.type(CLinerPropertiesDialog::IDC_THICKNESS, "0.35");
                    d.type(CLinerPropertiesDialog::IDC_NAME, "Shotcrete");
                    d.click(plat::IDOK);
                });
            });
        EXPECT_EQ(result, ok);
        // Both liners of the new record are the first one.
        EXPECT_EQ(after_edit, "Shotcrete\nabout Shotcrete 0.35");
        EXPECT_EQ(list_text, "Shotcrete");
        if (ok) EXPECT_EQ(request.liners.records[0].thickness, 0.35);
        else EXPECT_EQ(request.liners.records, before);
        request.liners.records = before;
    }
}

TEST_F(LayeredPropertiesTest, RenamingWithTheFilterKeepsEachTabsRecord) {
    request.composites.used = {0, 1, 1};
    ASSERT_TRUE(run_composite([&](DialogDriver& d) {
        d.click(C::IDC_USED_ONLY);
        d.type(C::IDC_NAME, "Lining");
        d.click_tab(C::IDC_TABS, 1);
        d.select(C::IDC_TYPE, 2);
        d.click_tab(C::IDC_TABS, 0);
        EXPECT_EQ(text(d, C::IDC_NAME), "Lining");
        d.click(plat::IDOK);
    }));
    EXPECT_EQ(composite(0).GetName(), "Composite 1");
    EXPECT_EQ(composite(1).GetName(), "Lining");
    EXPECT_EQ(composite(2).GetCompositeType(), 2);
    EXPECT_EQ(request.last_index, 1);
}

TEST_F(LayeredPropertiesTest, AnInterfaceShowsItsJointsOnlyWithSlip) {
    std::vector<CCompositeProperty> records = settings.model_data().structural_properties;
    records[0].SetCompositeType(S::kNoSlip);
    records[0].SetJointPropertyIndex(0, 2);
    records[0].SetJointPropertyIndex(1, 1);
    records[1].SetLinerPropertyIndex(0, 2);
    records[1].SetJointPropertyIndex(0, 1);
    records[1].SetJointPropertyIndex(1, 0);
    records[2].SetCompositeType(5);  // no item has it
    records[2].SetJointPropertyIndex(1, 30);
    std::string no_slip, slip, caption;
    bool joints_no_slip = true, joints_slip = false;
    int odd_type = 0, odd_joint = 0;
    ASSERT_TRUE(run_interface(records, [&](DialogDriver& d) {
        caption = d.dialog().GetWindowText();
        no_slip = summary(d);
        joints_no_slip = shown(d, S::IDC_POSITIVE) || shown(d, S::IDC_EDIT_NEGATIVE);
        d.click_tab(S::IDC_TABS, 1);
        slip = summary(d);
        joints_slip = shown(d, S::IDC_POSITIVE) && shown(d, S::IDC_NEGATIVE_LABEL);
        d.click_tab(S::IDC_TABS, 2);
        odd_type = d.item(S::IDC_TYPE)->GetCurSel();
        odd_joint = d.item(S::IDC_NEGATIVE)->GetCurSel();
        d.click(plat::IDOK);
    }));
    EXPECT_EQ(caption, "Caption From Opener");
    EXPECT_EQ(no_slip, "Liner 1\nabout Liner 1 0.10");
    EXPECT_FALSE(joints_no_slip);
    EXPECT_EQ(slip, "Joint 2\nabout Joint 2\nLiner 3\nabout Liner 3 0.10\nJoint 1\nabout Joint 1");
    EXPECT_TRUE(joints_slip);
    EXPECT_EQ(records[0].GetCompositeType(), S::kNoSlip);
    EXPECT_EQ(records[0].GetJointPropertyIndex(0), 2);
    EXPECT_EQ(records[0].GetJointPropertyIndex(1), 1);
    EXPECT_EQ(odd_type, -1);
    EXPECT_EQ(odd_joint, -1);
    EXPECT_EQ(records[2].GetCompositeType(), 5) << "not the previous interface's type";
    EXPECT_EQ(records[2].GetJointPropertyIndex(1), 30);
}

TEST_F(LayeredPropertiesTest, AJointEditedFromAnInterfaceRefillsItsLists) {
    std::vector<CCompositeProperty> records = settings.model_data().structural_properties;
    records[0].SetJointPropertyIndex(0, 1);
    std::string positive, negative;
    ASSERT_TRUE(run_interface(
        records,
        [&](DialogDriver& d) {
            d.click(S::IDC_EDIT_POSITIVE);
            positive = text(d, S::IDC_POSITIVE);
            d.select(S::IDC_NEGATIVE, 1);
            negative = text(d, S::IDC_NEGATIVE);
            d.click(plat::IDOK);
        },
        [](ScriptedDialogRunner& runner) {
            runner.expect(CJointPropertiesDialog::IDD, [](DialogDriver& d) {
                d.type(CJointPropertiesDialog::IDC_NAME, "Pile skin");
                d.click(plat::IDOK);
            });
        }));
    EXPECT_EQ(positive, "Pile skin");
    EXPECT_EQ(negative, "Pile skin");
    EXPECT_EQ(records[0].GetJointPropertyIndex(1), 1);
}

}  // namespace
