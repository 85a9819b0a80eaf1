/*
 * Plays scripted user actions on CFEHydraulicPropertiesDialog and checks what they leave in its
 * materials and user functions. A test fills the fixture's materials, used and functions; run()
 * hands them to a new dialog, plays the script and returns an Outcome. Dialogs opened from inside
 * it, such as the sample picker or the function editor, get their own scripts through run()'s last
 * argument. Message boxes land in boxes, and their answers have to be queued before the script
 * runs. Two tests go around run(): one needs project settings in the dialog, the other checks what
 * Cancel does to a caller's request.
 */
#include "ui/properties/fe_hydraulic_dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/core/units.h"
#include "plat/text.h"
#include "platform/testing/message_box_recorder.h"
#include "platform/testing/scripted_dialog_runner.h"
#include "framework/cad/controls/chart_2d.h"
#include "model/objects/settings/project_settings.h"
#include "ui/properties/copy_properties_dialog.h"
#include "ui/properties/hydraulic_sample_dialog.h"
#include "ui/properties/user_function_dialog.h"

using plat::fake::DialogDriver;
using plat::fake::MessageBoxRecorder;
using plat::fake::ScriptedDialogRunner;

namespace {

using D = CFEHydraulicPropertiesDialog;
using H = CHydraulicProperty;

// Keeps the combo's own order, so comparing the result with a list checks the order as well as the
// names.
std::vector<std::string> combo_items(const plat::DlgItem* combo) {
    std::vector<std::string> items;
    for (int i = 0; i < combo->GetCount(); ++i) items.push_back(combo->GetLBText(i));
    return items;
}

// Two points tell a function's own data from a sampled curve, which has 50. The first y, 3e-6,
// also differs from the default Ks of 1e-7.
CUserDefinedFunction function_named(const std::string& name) {
    CUserDefinedFunction function;
    function.name = name;
    function.points = {{0.0, 3e-6}, {100.0, 1e-8}};
    return function;
}

// Three materials (Clay, Sand, Silt) and what a run left.
class FEHydraulicDialogTest : public ::testing::Test {
protected:
    // The tests index these records by position: 0 is Clay, 1 Sand, 2 Silt. What isn't set here
    // stays at its default, and the tests lean on that: model Simple, Ks 1e-7, Fredlund B 4.
    FEHydraulicDialogTest() {
        materials.resize(3);
        const char* names[3] = {"Clay", "Sand", "Silt"};
        for (int i = 0; i < 3; ++i) {
            materials[std::size_t(i)].SetName(names[i]);
            // Gives Clay (0, 40, 200), Sand (60, 40, 140) and Silt (120, 40, 80), so no two share
            // a colour.
            materials[std::size_t(i)].colour = plat::rgb(60 * i, 40, 200 - 60 * i);
        }
    }

    // Held by value, because the dialog is a local of run() and is gone when the test looks at the
    // result. It is filled after Cancel too, so a test can see the dialog's working state in both
    // cases.
    struct Outcome {
        int result = 0;
        std::vector<CMaterialProperties> materials;
        std::vector<CUserDefinedFunction> functions;
        int current = -1;
    };

    // start is an index into materials, not a tab position. The main dialog's script is queued
    // first and more adds those of the dialogs opened from inside it, in the order they will
    // appear.
    Outcome run(const std::function<void(DialogDriver&, D&)>& script, int start = 0,
                const std::function<void(ScriptedDialogRunner&)>& more = {}) {
        ScriptedDialogRunner runner;
        D dialog(units);
        dialog.m_materials = materials;
        dialog.m_used = used;
        dialog.m_functions = functions;
        dialog.SetCurrentMaterial(start);
        // The lambda captures script and dialog by reference; both live until DoModal() has
        // returned.
        runner.expect(D::IDD, [&](DialogDriver& d) { script(d, dialog); });
        if (more) more(runner);
        Outcome out;
        out.result = dialog.DoModal();
        out.materials = dialog.m_materials;
        out.functions = dialog.m_functions;
        out.current = dialog.GetCurrentMaterial();
        return out;
    }

    // Has to be called before run(), which takes the materials as they are at that moment. The
    // record is read, changed and written back, so its other parameters keep their values. index
    // isn't checked against functions: one test passes 7 with a single function in the table.
    void use_function(int material, int index) {
        H record = materials[std::size_t(material)].GetHydraulic();
        record.model = H::kCustom;
        record.function_index = index;
        materials[std::size_t(material)].SetHydraulic(record);
    }

    static bool shown(DialogDriver& d, int id) { return d.item(id)->IsWindowVisible(); }

    // The plot test depends on this choice: the chart's x axis has to read "Matric Suction MPa".
    GKT_Units units{kUnitsMetricMPa};
    std::vector<CMaterialProperties> materials;
    // One flag per material, by index. With all of them 0 the used-only box is disabled and the
    // tabs show all three materials.
    std::vector<std::uint8_t> used{0, 0, 0};
    std::vector<CUserDefinedFunction> functions;
    // Keeps collecting across the run() calls of a test until clear(). Answers queued with
    // answer_next() are used up in order.
    MessageBoxRecorder boxes;
};

// Packs the state of the controls for each model into one string, so a failed comparison shows the
// whole table at once. The built-in names come sorted and the user functions follow them: "Clay
// curve" stands last although C would sort before F.
TEST_F(FEHydraulicDialogTest, ListsTheModelsThenTheFunctionsAndShowsTheirGroups) {
    functions = {function_named("Clay curve")};
    std::vector<std::string> items;
    std::string caption, pick_tip, copy_tip;
    // Per model chosen: groups shown (FX, vG, BC, user, Gardner), Ks enabled, pick shown.
    std::vector<std::string> states;
    run([&](DialogDriver& d, D&) {
        caption = d.dialog().GetWindowText();
        items = combo_items(d.item(D::IDC_MODEL));
        for (const char* model :
             {"Simple", "Fredlund and Xing", "van Genuchten", "Brooks and Corey", "Gardner", "Clay curve"}) {
            EXPECT_TRUE(d.select(D::IDC_MODEL, model));
            std::string state;
            // The order of these ids fixes the digit positions: Brooks and Corey is third and
            // gives "00100", Gardner is fifth and gives "00001". Simple has no group of its own
            // and gives "00000".
            for (int group : {D::IDC_FREDLUND_GROUP, D::IDC_VAN_GENUCHTEN_GROUP, D::IDC_BROOKS_COREY_GROUP,
                              D::IDC_USER_GROUP, D::IDC_GARDNER_GROUP})
                state += shown(d, group) ? "1" : "0";
            // These three don't simply follow the groups: Simple keeps Ks and staging but has
            // nothing to pick, while a user function loses all three and ends as "00010 - - -".
            state += d.item(D::IDC_KS)->IsWindowEnabled() ? " ks" : " -";
            state += shown(d, D::IDC_PICK) ? " pick" : " -";
            state += d.item(D::IDC_STAGED)->IsWindowEnabled() ? " staged" : " -";
            states.push_back(state);
        }
        // The tip belongs to the control under the pointer, so the pointer has to be moved there
        // before the text is read.
        d.move_to(d.centre_of(D::IDC_COPY_TO));
        copy_tip = d.tip();
        d.click(plat::IDCANCEL);
    });
    EXPECT_EQ(caption, "Define Hydraulic Properties");
    EXPECT_EQ(items, (std::vector<std::string>{"Brooks and Corey", "Fredlund and Xing", "Gardner", "Simple",
                                               "van Genuchten", "Clay curve"}));
    EXPECT_EQ(states, (std::vector<std::string>{
                          "00000 ks - staged",
                          "10000 ks pick staged",
                          "01000 ks pick staged",
                          "00100 ks pick staged",
                          "00001 ks pick staged",
                          "00010 - - -",
                      }));
    EXPECT_EQ(copy_tip, "Copy these hydraulic properties to another material");
}

// Typed parameters on two tabs land in their records; Ks shows tidied and an
// untouched Ks keeps every bit.
TEST_F(FEHydraulicDialogTest, OkStoresTheModelAndItsParametersPerMaterial) {
    // The sum is one step above the double nearest to 0.3, so storing a rounded text would change
    // it. The edit therefore shows 17 significant digits, 3.0000000000000004e-1.
    H sand = materials[1].GetHydraulic();
    sand.ks = 0.1 + 0.2;  // no 15-digit text reads back as it
    materials[1].SetHydraulic(sand);
    std::string ks_text, sand_ks_text;
    const Outcome out = run([&](DialogDriver& d, D&) {
        // Read before anything is typed, so this is Clay's default Ks. The exponent carries no
        // padding: 1e-7, where printf would give 1e-07.
        ks_text = d.item(D::IDC_KS)->GetWindowText();
        EXPECT_TRUE(d.select(D::IDC_MODEL, "van Genuchten"));
        d.type(D::IDC_KS, "8.25e-5");
        d.type(D::IDC_ALPHA, "3.6");
        d.type(D::IDC_N, "1.56");
        // Ticked before M is typed: while custom m is cleared, the M edit is disabled.
        d.click(D::IDC_CUSTOM_M);
        d.type(D::IDC_M, "0.4");
        // Leaving the tab has to store Clay's edits before the same controls show Sand's record;
        // OK below then has to store Sand. If ASSERT_TRUE fails here it leaves just this lambda,
        // not the test body.
        ASSERT_TRUE(d.click_tab(D::IDC_TABS, "Sand"));
        sand_ks_text = d.item(D::IDC_KS)->GetWindowText();
        EXPECT_TRUE(d.select(D::IDC_MODEL, "Gardner"));
        d.type(D::IDC_GARDNER_A, "-2");
        d.click(plat::IDOK);
    });
    ASSERT_EQ(out.result, plat::IDOK);
    EXPECT_EQ(ks_text, "1e-7");
    EXPECT_EQ(sand_ks_text, "3.0000000000000004e-1");
    const H& clay = out.materials[0].GetHydraulic();
    EXPECT_EQ(clay.model, H::kVanGenuchten);
    // Compared exactly on purpose: the typed text 8.25e-5 has to read back as the same double that
    // the literal gives.
    EXPECT_EQ(clay.ks, 8.25e-5);
    EXPECT_EQ(clay.van_genuchten_alpha, 3.6);
    EXPECT_EQ(clay.van_genuchten_n, 1.56);
    EXPECT_TRUE(clay.user_m);
    EXPECT_EQ(clay.van_genuchten_m, 0.4);
    const H& stored = out.materials[1].GetHydraulic();
    EXPECT_EQ(stored.model, H::kGardner);
    EXPECT_EQ(stored.gardner_a, -2.0) << "no range check on the parameters";
    // Sand's Ks was shown but not typed in, so it must come back bit for bit, even though the
    // model on the same tab was changed.
    EXPECT_EQ(stored.ks, 0.1 + 0.2);
    EXPECT_EQ(out.current, 1);
    EXPECT_TRUE(boxes.boxes().empty());
}

// Text that is no finite number is refused naming the field; the tab stays
// and the record keeps its value.
TEST_F(FEHydraulicDialogTest, RefusesTextThatIsNoFiniteNumber) {
    // The texts fail in different ways: "abc" is no number, 1e999 overflows a double, the empty
    // text has nothing to read, and inf and nan are words strtod accepts although they aren't
    // finite.
    for (const char* text : {"abc", "1e999", "", "inf", "nan"}) {
        // boxes lives through the whole loop, so without this the count of 2 below would hold for
        // the first text only.
        boxes.clear();
        int tab_after = -1;
        const Outcome out = run([&](DialogDriver& d, D&) {
            EXPECT_TRUE(d.select(D::IDC_MODEL, "Fredlund and Xing"));
            d.type(D::IDC_B, text);
            // Both ways of leaving the edits are tried. The tab click raises the first box and the
            // tab stays at 0; OK raises the second and the dialog stays open, so it is Cancel that
            // ends it and sets the result.
            d.click_tab(D::IDC_TABS, "Sand");
            tab_after = d.item(D::IDC_TABS)->GetCurSel();
            d.click(plat::IDOK);
            d.click(plat::IDCANCEL);
        });
        EXPECT_EQ(out.result, plat::IDCANCEL) << text;
        EXPECT_EQ(tab_after, 0) << text;
        ASSERT_EQ(boxes.boxes().size(), 2u) << text;
        // rfind with position 0 matches at the start only, so the message may go on after this
        // sentence.
        EXPECT_EQ(boxes.boxes()[0].text.rfind("\"B\" needs a number.", 0), 0u) << boxes.boxes()[0].text;
        // 4.0 is the default B, so the refused text hasn't reached the record.
        EXPECT_EQ(out.materials[0].GetHydraulic().fredlund_b, 4.0) << text;
    }
    boxes.clear();
    // Ks is refused in the same way while the model is still Simple. Only OK is tried here, hence
    // one box instead of two.
    run([&](DialogDriver& d, D&) {
        d.type(D::IDC_KS, "x");
        d.click(plat::IDOK);
        d.click(plat::IDCANCEL);
    });
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_NE(boxes.boxes()[0].text.find("Ks "), std::string::npos);
}

// Clay is on show and Silt uses the same function. The message names the other user, Silt, not the
// shown material. It comes instead of the question whether to delete, so there is one box and no
// answer is queued.
TEST_F(FEHydraulicDialogTest, DeletingAFunctionUsedElsewhereIsRefused) {
    functions = {function_named("F")};
    use_function(0, 0);
    use_function(2, 0);
    const Outcome out = run([&](DialogDriver& d, D&) {
        d.click(D::IDC_DELETE_FUNCTION);
        d.click(plat::IDOK);
    });
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "This model cannot be deleted because it is used by material \"Silt\"");
    EXPECT_EQ(out.functions.size(), 1u);
    EXPECT_EQ(out.materials[2].GetHydraulic().function_index, 0);
}

// The only function, used by the shown material: gone, the material Simple,
// only the built-in models left. No as the answer changes nothing.
TEST_F(FEHydraulicDialogTest, DeletingTheShownMaterialsFunctionLeavesSimple) {
    functions = {function_named("F")};
    use_function(0, 0);
    std::vector<std::string> items;
    std::string selected;
    // Answers are taken in the order queued: the first click on Delete gets No, the second gets
    // Yes.
    boxes.answer_next(plat::IDNO);
    boxes.answer_next(plat::IDYES);
    const Outcome out = run([&](DialogDriver& d, D&) {
        d.click(D::IDC_DELETE_FUNCTION);
        // Five built-in models and F make 6; after Yes the count drops to 5.
        EXPECT_EQ(combo_items(d.item(D::IDC_MODEL)).size(), 6u) << "No keeps the function";
        d.click(D::IDC_DELETE_FUNCTION);
        items = combo_items(d.item(D::IDC_MODEL));
        selected = d.item(D::IDC_MODEL)->GetLBText(d.item(D::IDC_MODEL)->GetCurSel());
        d.click(plat::IDOK);
    });
    ASSERT_EQ(boxes.boxes().size(), 2u);
    EXPECT_EQ(boxes.boxes()[0].text, "This will permanently remove this user defined model\nAre you Sure?");
    // MB_DEFBUTTON2 makes the second button, No, the default, so pressing Enter without reading
    // deletes nothing.
    EXPECT_TRUE(boxes.boxes()[0].flags & plat::MB_DEFBUTTON2);
    EXPECT_EQ(items.size(), 5u);
    EXPECT_EQ(selected, "Simple");
    EXPECT_TRUE(out.functions.empty());
    EXPECT_EQ(out.materials[0].GetHydraulic().model, H::kSimple);
    // -1 stands for no function. An index left at 0 would point past the table, which is empty
    // now.
    EXPECT_EQ(out.materials[0].GetHydraulic().function_index, -1);
}

// Records refer to functions by index, so removing F1 has to shift the rest: Sand goes from 1 to 0
// and Silt from 2 to 1, and both still mean F2 and F3. Without the shift Sand would silently
// switch to F3 and Silt's 2 would lie past the end. Clay, which held F1, falls back to Simple.
TEST_F(FEHydraulicDialogTest, DeletingTheFirstOfThreeRenumbersTheOthers) {
    functions = {function_named("F1"), function_named("F2"), function_named("F3")};
    use_function(1, 1);
    use_function(2, 2);
    boxes.answer_next(plat::IDYES);
    const Outcome out = run([&](DialogDriver& d, D&) {
        // Delete acts on the function selected for the shown material, so Clay takes F1 first.
        // Sand and Silt use other functions, so the deletion isn't refused.
        EXPECT_TRUE(d.select(D::IDC_MODEL, "F1"));
        d.click(D::IDC_DELETE_FUNCTION);
        EXPECT_EQ(combo_items(d.item(D::IDC_MODEL)),
                  (std::vector<std::string>{"Brooks and Corey", "Fredlund and Xing", "Gardner", "Simple",
                                            "van Genuchten", "F2", "F3"}));
        d.click(plat::IDOK);
    });
    ASSERT_EQ(out.result, plat::IDOK);
    ASSERT_EQ(out.functions.size(), 2u);
    EXPECT_EQ(out.functions[0].name, "F2");
    EXPECT_EQ(out.materials[1].GetHydraulic().function_index, 0);
    EXPECT_EQ(out.materials[2].GetHydraulic().function_index, 1);
    EXPECT_EQ(out.materials[0].GetHydraulic().model, H::kSimple);
}

// The copy goes to the end of the table, so existing indices stay valid: F keeps 0, G gets 1, and
// the shown material moves over to G.
TEST_F(FEHydraulicDialogTest, CopyAppendsTheFunctionUnderANewName) {
    functions = {function_named("F")};
    use_function(0, 0);
    std::string proposed;
    std::vector<std::string> taken;
    const Outcome out = run(
        [&](DialogDriver& d, D&) {
            d.click(D::IDC_COPY_FUNCTION);
            d.click(plat::IDOK);
        },
        0,
        [&](ScriptedDialogRunner& runner) {
            // This dialog opens within the click on Copy, so the outer script goes on to its OK
            // after this one has closed. The proposed name has to be read before "G" overwrites
            // it.
            runner.expect(CCopyAsDialog::IDD, [&](DialogDriver& d) {
                proposed = d.item(CCopyAsDialog::IDC_NAME)->GetWindowText();
                d.type(CCopyAsDialog::IDC_NAME, "G");
                d.click(plat::IDOK);
            });
        });
    EXPECT_EQ(proposed, "F (Copy)");
    ASSERT_EQ(out.functions.size(), 2u);
    EXPECT_EQ(out.functions[1].name, "G");
    EXPECT_EQ(out.functions[1].points, out.functions[0].points);
    EXPECT_EQ(out.materials[0].GetHydraulic().function_index, 1) << "the copy is selected";
}

// An index past the table (an older or damaged file): no selection, nothing
// to act on, and the record keeps code and index until the user picks.
TEST_F(FEHydraulicDialogTest, AFunctionIndexPastTheTableIsKept) {
    functions = {function_named("F")};
    use_function(0, 7);
    // All three start at values the test doesn't expect, so the checks below fail if the script
    // didn't run.
    int selection = 0;
    bool delete_enabled = true, copy_enabled = true;
    const Outcome out = run([&](DialogDriver& d, D&) {
        selection = d.item(D::IDC_MODEL)->GetCurSel();
        delete_enabled = d.item(D::IDC_DELETE_FUNCTION)->IsWindowEnabled();
        copy_enabled = d.item(D::IDC_COPY_FUNCTION)->IsWindowEnabled();
        // A click on the disabled button must have no effect: no box appears and the table keeps
        // its one function.
        d.click(D::IDC_DELETE_FUNCTION);
        d.click(plat::IDOK);
    });
    EXPECT_EQ(selection, -1);
    EXPECT_FALSE(delete_enabled);
    EXPECT_FALSE(copy_enabled);
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(out.materials[0].GetHydraulic().model, H::kCustom);
    EXPECT_EQ(out.materials[0].GetHydraulic().function_index, 7);
    EXPECT_EQ(out.functions.size(), 1u);
}

// With only Sand used, the filter leaves one tab and the current material moves from Clay to Sand.
// out.current is 1, the index among all materials, although the tab now stands at position 0. With
// nothing used the box is disabled and the three tabs stay, so the filter can't empty the dialog.
TEST_F(FEHydraulicDialogTest, TheFilterShowsTheUsedMaterialsOnly) {
    used = {0, 1, 0};
    int tabs = 0;
    const Outcome out = run([&](DialogDriver& d, D&) {
        d.click(D::IDC_USED_ONLY);
        tabs = d.item(D::IDC_TABS)->GetItemCount();
        d.click(plat::IDOK);
    });
    EXPECT_EQ(tabs, 1);
    EXPECT_EQ(out.current, 1);
    used = {0, 0, 0};
    bool enabled = true;
    run([&](DialogDriver& d, D&) {
        enabled = d.item(D::IDC_USED_ONLY)->IsWindowEnabled();
        tabs = d.item(D::IDC_TABS)->GetItemCount();
        d.click(plat::IDCANCEL);
    });
    EXPECT_FALSE(enabled);
    EXPECT_EQ(tabs, 3);
}

// Calls RunFEHydraulicPropertiesDialog rather than the dialog class, because the point is that
// edits stay apart from the caller's request until OK. The script deletes F, picks Gardner and
// cancels; the call returns false, and the request still has F and its old records.
TEST_F(FEHydraulicDialogTest, CancelLeavesTheRequestAsItWas) {
    CPropertyDialogs::DefineHydraulic request;
    // The request keeps a pointer to the units; the fixture's member outlives the call.
    request.units = &units;
    request.materials.records = materials;
    request.materials.used = used;
    request.functions = {function_named("F")};
    ScriptedDialogRunner runner;
    boxes.answer_next(plat::IDYES);
    runner.expect(D::IDD, [](DialogDriver& d) {
        d.select(D::IDC_MODEL, "F");
        d.click(D::IDC_DELETE_FUNCTION);
        d.select(D::IDC_MODEL, "Gardner");
        d.click(plat::IDCANCEL);
    });
    EXPECT_FALSE(RunFEHydraulicPropertiesDialog(request, nullptr));
    EXPECT_EQ(boxes.boxes().size(), 1u) << "the function was deleted inside";
    for (std::size_t i = 0; i < materials.size(); ++i)
        EXPECT_EQ(request.materials.records[i].GetHydraulic(), materials[i].GetHydraulic());
    EXPECT_EQ(request.functions.size(), 1u);
}

}  // namespace

namespace {

// "Loam" from the van Genuchten samples: alpha, n and Ks in the edits,
// custom m cleared and m = 1 - 1/n; the record takes them at OK.
TEST_F(FEHydraulicDialogTest, PickingASampleFillsTheEdits) {
    // Custom m starts ticked so that its clearing can be seen, and the model is van Genuchten
    // because the pick button is hidden for Simple.
    H clay = materials[0].GetHydraulic();
    clay.model = H::kVanGenuchten;
    clay.user_m = true;
    materials[0].SetHydraulic(clay);
    std::vector<std::string> texts;
    bool m_enabled = true;
    const Outcome out = run(
        [&](DialogDriver& d, D&) {
            d.click(D::IDC_PICK);
            // Read while the dialog is open, which shows the sample reached the edits; the checks
            // after OK show it was stored as well.
            for (int id : {D::IDC_ALPHA, D::IDC_N, D::IDC_KS}) texts.push_back(d.item(id)->GetWindowText());
            m_enabled = d.item(D::IDC_M)->IsWindowEnabled();
            d.click(plat::IDOK);
        },
        0,
        [&](ScriptedDialogRunner& runner) {
            runner.expect(CPickHydraulicSampleDialog::IDD, [](DialogDriver& d) {
                EXPECT_TRUE(d.select(CPickHydraulicSampleDialog::IDC_LIST, 3));
                d.click(plat::IDOK);
            });
        });
    EXPECT_EQ(texts, (std::vector<std::string>{"3.6", "1.56", "2.9e-6"}));
    EXPECT_FALSE(m_enabled);
    const H& stored = out.materials[0].GetHydraulic();
    EXPECT_EQ(stored.van_genuchten_alpha, 3.6);
    EXPECT_EQ(stored.ks, 2.9e-6);
    EXPECT_FALSE(stored.user_m);
    // About 0.359. This m is computed, so a few units in the last place are allowed, while the
    // sample's own numbers are matched exactly.
    EXPECT_DOUBLE_EQ(stored.van_genuchten_m, 1.0 - 1.0 / 1.56);
}

// A sample without Ks leaves the shown Ks alone.
TEST_F(FEHydraulicDialogTest, ASampleWithoutKsKeepsKs) {
    H clay = materials[0].GetHydraulic();
    clay.model = H::kBrooksCorey;
    // Differs from the default 1e-7, so a Ks reset to its default is noticed as well as one
    // overwritten by the sample.
    clay.ks = 4e-4;
    materials[0].SetHydraulic(clay);
    const Outcome out = run(
        [&](DialogDriver& d, D&) {
            d.click(D::IDC_PICK);
            d.click(plat::IDOK);
        },
        0,
        [&](ScriptedDialogRunner& runner) {
            runner.expect(CPickHydraulicSampleDialog::IDD, [](DialogDriver& d) {
                EXPECT_TRUE(d.select(CPickHydraulicSampleDialog::IDC_LIST, 1));  // Fine sand, no Ks
                d.click(plat::IDOK);
            });
        });
    const H& stored = out.materials[0].GetHydraulic();
    EXPECT_EQ(stored.brooks_corey_lambda, 3.7);
    EXPECT_EQ(stored.brooks_corey_hb, 0.41);
    EXPECT_EQ(stored.ks, 4e-4);
}

}  // namespace

namespace {

// New: the editor's function joins the table and the combo, selected, and
// Ks takes its first point; Edit replaces it in place under the new name.
TEST_F(FEHydraulicDialogTest, NewAndEditFunctions) {
    // F1 holds index 0, so the new function gets 1. New leaves it selected, and that is why Edit,
    // clicked right after, opens it and not F1.
    functions = {function_named("F1")};
    std::vector<std::string> taken_new, taken_edit, items;
    std::string ks_text, caption;
    const Outcome out = run(
        [&](DialogDriver& d, D&) {
            d.click(D::IDC_NEW);
            ks_text = d.item(D::IDC_KS)->GetWindowText();
            d.click(D::IDC_EDIT_FUNCTION);
            items = combo_items(d.item(D::IDC_MODEL));
            d.click(plat::IDOK);
        },
        0,
        [&](ScriptedDialogRunner& runner) {
            // Two scripts wait under the same dialog id: the first is used by New, the second by
            // Edit.
            runner.expect(CUserFunctionDialog::IDD, [&](DialogDriver& d) {
                caption = d.dialog().GetWindowText();
                // The driver gives the dialog as its base class; the cast holds because this
                // script is queued under CUserFunctionDialog's own id.
                auto& editor = static_cast<CUserFunctionDialog&>(d.dialog());
                taken_new = editor.m_taken;
                d.type(CUserFunctionDialog::IDC_NAME, "G");
                // 4e-6 differs from F1's 3e-6 and from the default Ks, so the Ks text tells which
                // value it came from.
                editor.table().SetPoints({{0.0, 4e-6}, {50.0, 1e-8}}, true);
                d.click(plat::IDOK);
            });
            runner.expect(CUserFunctionDialog::IDD, [&](DialogDriver& d) {
                auto& editor = static_cast<CUserFunctionDialog&>(d.dialog());
                taken_edit = editor.m_taken;
                EXPECT_EQ(d.item(CUserFunctionDialog::IDC_NAME)->GetWindowText(), "G");
                d.type(CUserFunctionDialog::IDC_NAME, "H");
                d.click(plat::IDOK);
            });
        });
    EXPECT_EQ(caption, "User Defined Permeability Function");
    EXPECT_EQ(taken_new, (std::vector<std::string>{"F1"}));
    EXPECT_EQ(taken_edit, (std::vector<std::string>{"F1"})) << "its own name is free";
    EXPECT_EQ(ks_text, "4e-6");
    EXPECT_EQ(items.back(), "H");
    // Five built-in models, F1 and H: the edit replaced G and added no entry.
    EXPECT_EQ(items.size(), 7u);
    ASSERT_EQ(out.functions.size(), 2u);
    EXPECT_EQ(out.functions[1].name, "H");
    EXPECT_EQ(out.functions[1].points.size(), 2u);
    EXPECT_EQ(out.materials[0].GetHydraulic().model, H::kCustom);
    EXPECT_EQ(out.materials[0].GetHydraulic().function_index, 1);
}

}  // namespace

namespace {

// A staged material plots a curve per active stage; unstaged one curve
// without a label; a function its own points under its name.
TEST_F(FEHydraulicDialogTest, PlotCurvesAndTitles) {
    // The dialog is built by hand here, because run() has no step for SetSettings() before
    // DoModal(). It is given a pointer, so settings is declared first and outlives it.
    CProjectSettings settings;
    settings.groundwater().unit_weight_of_water = 9.81;
    functions = {function_named("Clay curve")};
    H record = materials[0].GetHydraulic();
    record.model = H::kGardner;
    materials[0].SetHydraulic(record);
    // Slots count from 0 and labels from 1, so slots 0 and 4 appear as "Stage 1" and "Stage 5".
    materials[0].hydraulic_stage_factors[0].active = 1;
    materials[0].hydraulic_stage_factors[4].active = 1;
    materials[0].hydraulic_stage_factors[4].factors[CHydraulicStageFactors::kKs] = 0.5;
    std::vector<std::string> staged, unstaged, function;
    std::vector<std::size_t> sizes;
    ScriptedDialogRunner runner;
    D dialog(units);
    dialog.m_materials = materials;
    dialog.m_used = used;
    dialog.m_functions = functions;
    dialog.SetSettings(&settings);
    // Asks for the curves anew at each call, so the labels follow the dialog's state at that
    // moment.
    const auto labels = [&dialog] {
        std::vector<std::string> out;
        for (const auto& series : dialog.PlotCurves()) out.push_back(series.label);
        return out;
    };
    runner.expect(D::IDD, [&](DialogDriver& d) {
        d.click(D::IDC_STAGED);
        EXPECT_TRUE(d.item(D::IDC_DEFINE_FACTORS)->IsWindowEnabled());
        // Brings the box just clicked into Clay's record before the curves are asked for; the same
        // is done again after the box is cleared.
        ASSERT_TRUE(dialog.StoreMaterial(0));
        staged = labels();
        for (const auto& series : dialog.PlotCurves()) sizes.push_back(series.points.size());
        // Index 1 is the second active stage, slot 4. At zero suction Gardner gives Ks itself, so
        // the factor 0.5 turns the default 1e-7 into 0.5e-7.
        EXPECT_EQ(dialog.PlotCurves()[1].points[0].second, 0.5e-7) << "Ks halved in stage 5";
        d.click(D::IDC_STAGED);
        ASSERT_TRUE(dialog.StoreMaterial(0));
        unstaged = labels();
        d.select(D::IDC_MODEL, "Clay curve");
        function = labels();
        // A user function is plotted from its own two points and isn't sampled at 50.
        EXPECT_EQ(dialog.PlotCurves()[0].points.size(), 2u);
        d.click(plat::IDCANCEL);
    });
    dialog.DoModal();
    EXPECT_EQ(staged, (std::vector<std::string>{"Stage 1", "Stage 5"}));
    EXPECT_EQ(sizes, (std::vector<std::size_t>{50, 50}));
    EXPECT_EQ(unstaged, (std::vector<std::string>{""}));
    // The series label stays empty for a user function too; the name appears in the plot title, as
    // checked next.
    EXPECT_EQ(function, (std::vector<std::string>{""}));
    EXPECT_EQ(D::PlotTitle(H::kCustom, "Clay curve"), "User Defined Function - Clay curve");
    EXPECT_EQ(D::PlotTitle(H::kBrooksCorey, ""), "Brooks and Corey Function");
}

// Plot opens a second modal dialog, so the chart is inspected in that dialog's own script and the
// results are copied out for the checks after it. An unstaged material gives one series, drawn on
// a logarithmic y axis.
TEST_F(FEHydraulicDialogTest, PlotShowsTheChart) {
    std::string title;
    std::size_t series = 0;
    run(
        [&](DialogDriver& d, D&) {
            d.select(D::IDC_MODEL, "van Genuchten");
            d.click(D::IDC_PLOT);
            d.click(plat::IDCANCEL);
        },
        0,
        [&](ScriptedDialogRunner& runner) {
            runner.expect(CFunctionPlotDialog::IDD, [&](DialogDriver& d) {
                auto& plot = static_cast<CFunctionPlotDialog&>(d.dialog());
                title = d.item(CFunctionPlotDialog::IDC_TITLE)->GetWindowText();
                series = plot.chart().series.size();
                EXPECT_TRUE(plot.chart().log_y);
                EXPECT_EQ(plot.chart().x_title, "Matric Suction MPa");
                d.click(plat::IDOK);
            });
        });
    EXPECT_EQ(title, "van Genuchten Function");
    EXPECT_EQ(series, 1u);
}

}  // namespace
