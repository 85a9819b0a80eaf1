#include "ui/analysis/convert_to_dialog.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/product_resources.h"
#include "app/tool_settings.h"
#include "framework/cad/controls/image_button.h"
#include "plat/resources.h"
#include "platform/testing/scripted_dialog_runner.h"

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
        d.click(plat::IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), plat::IDCANCEL);
}

}  // namespace
