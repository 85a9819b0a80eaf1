#include "ui/analysis/convert_to_dialog.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/product_resources.h"
#include "app/tool_settings.h"
#include "framework/cad/controls/image_button.h"
#include "model/objects/groundwater/piezometric_line.h"
#include "plat/resources.h"
#include "platform/testing/image_probe.h"
#include "platform/testing/scripted_dialog_runner.h"
#include "ui/analysis/tests/drawn_model_fixture.h"

namespace {

using Dlg = CConvertToDialog;
using plat::fake::DialogDriver;
using plat::fake::ScriptedDialogRunner;

// The dialog opens on the kind given (a new document's is Material
// Boundary), lists the five kinds with their codes, and answers the kind
// chosen; Cancel leaves the kind alone.
TEST(ConvertToDialog, OpensOnTheGivenKindAndAnswersTheChosenOne) {
    struct Case {
        const char* name;
        int given;
        const char* shown;
        const char* chosen;  // null: Cancel
        int answer;
    };
    const int new_document = CToolSettings().conversion_target;
    const Case cases[] = {
        {"a new document", new_document, "Material Boundary", "Joint Boundary", kTypeJoint},
        {"the stage boundary remembered", kTypeStage, "Stage Boundary", nullptr, kTypeStage},
        {"a kind the list lacks", kTypeExcavation, "Material Boundary", "Piezometric Line", kTypePiezometricLine},
        {"structural interfaces", kTypeStructuralInterface, "Structural Interface", "Stage Boundary", kTypeStage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedDialogRunner runner;
        runner.expect(Dlg::IDD, [&](DialogDriver& d) {
            EXPECT_EQ(d.dialog().GetWindowText(), "Convert To");
            const plat::DlgItem* list = d.item(Dlg::IDC_KIND);
            EXPECT_EQ(list->items(), (std::vector<std::string>{"Material Boundary", "Stage Boundary", "Joint Boundary",
                                                               "Structural Interface", "Piezometric Line"}));
            std::vector<long> codes;
            for (int i = 0; i < list->GetCount(); ++i) codes.push_back(list->GetItemData(i));
            EXPECT_EQ(codes, (std::vector<long>{1005, 1004, 1007, 1006, 1014}));
            ASSERT_GE(list->GetCurSel(), 0);
            EXPECT_EQ(list->GetLBText(list->GetCurSel()), c.shown);
            EXPECT_NE(dynamic_cast<CImageButton*>(d.item(plat::IDOK)->subclass()), nullptr);
            if (!c.chosen) {
                d.click(plat::IDCANCEL);
                return;
            }
            EXPECT_TRUE(d.select(Dlg::IDC_KIND, std::string(c.chosen)));
            d.click(plat::IDOK);
        });
        int kind = c.given;
        EXPECT_EQ(RunConvertToDialog(kind, nullptr, nullptr), c.chosen != nullptr);
        EXPECT_EQ(kind, c.answer);
    }
}

// Each item shows the icon of the boundary toolbar's button that adds its
// kind; a kind without its own button would take Add Material's.
TEST(ConvertToDialog, EachItemTakesTheIconOfItsAddButton) {
    plat::ResourceChain chain;
    RegisterQuarvelResources(chain);
    const plat::Loaded<plat::ToolbarSpec> bar = chain.load_toolbar(QV_IDR_BOUNDARIES_TOOLBAR);
    ASSERT_TRUE(bar);
    const unsigned commands[] = {QV_CMD_ADD_MATERIAL, QV_CMD_ADD_STAGE, QV_CMD_ADD_JOINT,
                                 QV_CMD_ADD_STRUCTURAL_INTERFACE, QV_CMD_ADD_PIEZOMETRIC_LINE};
    EXPECT_EQ(Dlg::AddCommandOfKind(kTypeExcavation), unsigned(QV_CMD_ADD_MATERIAL));

    Dlg dialog(&chain);
    ScriptedDialogRunner runner;
    runner.expect(Dlg::IDD, [&](DialogDriver& d) {
        const plat::ImageList& images = dialog.images();
        EXPECT_EQ(images.image_size(), (plat::Size{16, 15}));
        EXPECT_EQ(images.GetBkColor(), plat::GetSysColor(plat::COLOR_WINDOW));
        ASSERT_EQ(images.GetImageCount(), 5);
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(Dlg::kItems[std::size_t(i)].name);
            const int cell = bar.value->image_index(commands[i]);
            ASSERT_GE(cell, 0);
            int differing = 0, inked = 0;
            for (int y = 0; y < 15; ++y)
                for (int x = 0; x < 16; ++x) {
                    const plat::Colour want = bar.value->images.pixel(cell * 16 + x, y);
                    differing += images.image(i)->pixel(x, y) != want;
                    inked += want != plat::kResourceMaskColour;
                }
            EXPECT_EQ(differing, 0);
            EXPECT_GT(inked, 0) << "a picture, not a blank cell";
        }
        // The list is the program's image combo box: its field and each row
        // of its dropped list show the item's icon.
        EXPECT_EQ(dialog.list().GetImageList(), &images);
        const plat::Colour mask = plat::kResourceMaskColour, window = images.GetBkColor();
        const int height = dialog.list().item_height();
        const plat::Image field = d.paint(Dlg::IDC_KIND);
        EXPECT_TRUE(plat::fake::match_icon(field, *images.image(0), {2 + 2, 2 + (field.height() - 4 - 16) / 2}, mask,
                                           window)
                        .shown());
        d.click(Dlg::IDC_KIND);
        ASSERT_EQ(d.host().shown_lists().size(), 1u);
        const plat::Image& dropped = d.host().shown_lists()[0].picture;
        for (int i = 0; i < 5; ++i)
            EXPECT_TRUE(plat::fake::match_icon(dropped, *images.image(i), {1 + 2, 1 + i * height + (height - 16) / 2},
                                               mask, window)
                            .shown())
                << Dlg::kItems[std::size_t(i)].name;
        d.click(plat::IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), plat::IDCANCEL);
}

class ConvertBoundaryTest : public DrawnModelFixture {
protected:
    ConvertBoundaryTest() : DrawnModelFixture("convert_boundary") {
        // The provider main() installs.
        analysis().convert_to = [this](int& kind) { return RunConvertToDialog(kind, &app->resources(), nullptr); };
    }
    int count(int kind) const { return manager().count_entities(kAnyDrawOrder, kind, kAnyGroup); }
    // Convert Boundary on the boundary through (x, y), then Enter; the
    // dialog's script says what it showed and what the user chose.
    void convert_at(double x, double y, const char* choice, std::string& shown) {
        run(QV_CMD_CONVERT_BOUNDARY);
        ASSERT_EQ(mode(), InteractiveMode::ConvertBoundary);
        click(x, y);
        runner.expect(Dlg::IDD, [&shown, choice](DialogDriver& d) {
            const plat::DlgItem* list = d.item(Dlg::IDC_KIND);
            shown = list->GetCurSel() < 0 ? "" : list->GetLBText(list->GetCurSel());
            d.select(Dlg::IDC_KIND, std::string(choice));
            d.click(plat::IDOK);
        });
        enter();
    }
    ScriptedDialogRunner runner;
};

// Enter with nothing picked opens nothing; a new document opens the dialog
// on Material Boundary, and the next conversion on the kind chosen last.
// Joint Boundary asks the Add Joint dialog, whose Cancel converts nothing;
// piezometric lines are refused once their numbers are used up. Each ends
// the mode.
TEST_F(ConvertBoundaryTest, OpensOnTheKindConvertedToLast) {
    for (const Origin& o : kOrigins) {
        SCOPED_TRACE(o.name);
        draw_model(o);
        // As a new document has it.
        doc().GetToolSettings().conversion_target = CToolSettings().conversion_target;
        const std::size_t shown_before = runner.shown().size();
        run(QV_CMD_CONVERT_BOUNDARY);
        enter();
        EXPECT_EQ(runner.shown().size(), shown_before) << "nothing picked";
        EXPECT_EQ(mode(), InteractiveMode::ConvertBoundary);
        escape();

        const int before = steps();
        std::string shown;
        convert_at(50, 45, "Stage Boundary", shown);
        EXPECT_EQ(shown, "Material Boundary");
        EXPECT_EQ(steps(), before + 1);
        EXPECT_EQ(count(kTypeMaterial), 0);
        EXPECT_EQ(count(kTypeStage), 1);
        EXPECT_EQ(mode(), InteractiveMode::Idle);

        int asked = 0;
        app->dialogs().properties.add_joint = [&asked](CPropertyDialogs::AddInterface<CJointProperties>&) {
            ++asked;
            return false;
        };
        convert_at(50, 45, "Joint Boundary", shown);
        EXPECT_EQ(shown, "Stage Boundary");
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(steps(), before + 1);
        EXPECT_EQ(count(kTypeStage), 1);
        EXPECT_EQ(count(kTypeJoint), 0);
        EXPECT_EQ(mode(), InteractiveMode::Idle);
        app->dialogs().properties.add_joint = nullptr;

        for (int n = 1; n <= 20; ++n) {
            auto* line = Add<CPiezometricLineEntity>(manager(), points({{0, 2.0 * n}, {5, 2.0 * n}}));
            line->SetNumber(n);
        }
        doc().RebuildPiezoPool();
        commit("Add piezometric lines");
        const int with_lines = steps();
        boxes.clear();
        convert_at(50, 45, "Piezometric Line", shown);
        EXPECT_EQ(shown, "Joint Boundary") << "the kind chosen, not the one converted";
        EXPECT_EQ(boxes_shown(), (std::vector<std::string>{
                                     "Could not convert boundaries to Piezometric lines.\nOnly maximum of 20 piezo "
                                     "lines is allowed"}));
        EXPECT_EQ(steps(), with_lines);
        EXPECT_EQ(count(kTypeStage), 1);
        EXPECT_EQ(count(kTypePiezometricLine), 20);
        EXPECT_EQ(mode(), InteractiveMode::Idle);
        for (CEntity* e : std::vector<CEntity*>(manager().entities()))
            if (e->get_type_code() == kTypePiezometricLine) manager().remove_entity(e, true);
        commit("Remove piezometric lines");
    }
}

}  // namespace
