#include "ui/analysis/properties_import_dialog.h"

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/product_resources.h"
#include "app/view/tests/view_fixture.h"
#include "framework/cad/controls/image_button.h"
#include "model/objects/settings/project_settings.h"
#include "platform/testing/scripted_dialog_runner.h"

namespace {

namespace fs = std::filesystem;
using Dlg = CPropertiesImportDialog;
using Groups = std::array<bool, 4>;
using plat::fake::DialogDriver;
using plat::fake::ScriptedDialogRunner;

// A click on a row's text, away from its check box.
void click_row(DialogDriver& d, int row) {
    const plat::Rect r = d.item(Dlg::IDC_GROUPS)->rect();
    auto& list = dynamic_cast<Dlg&>(d.dialog()).list();
    const plat::Point at{r.left + 60, r.top + row * list.GetItemHeight() + list.GetItemHeight() / 2};
    d.mouse(plat::MouseInput::Kind::left_down, at);
    d.mouse(plat::MouseInput::Kind::left_up, at);
}

Groups members(const Dlg& dialog) { return {dialog.m_materials, dialog.m_bolts, dialog.m_liners, dialog.m_joints}; }

// The rows show the opener's choice; "Import ..." gives back the rows as
// clicked, none at all included; Esc and the close box cancel and keep the
// opener's choice.
TEST(PropertiesImportDialog, TheRowsCarryTheChoiceAndOnlyImportTakesIt) {
    struct Case {
        const char* name;
        Groups given;
        std::vector<int> clicked_rows;
        std::function<void(DialogDriver&)> close;
        int result;
        Groups taken;
    };
    const auto import = [](DialogDriver& d) { d.click(plat::IDOK); };
    const Case cases[] = {
        {"all, as they come", {true, true, true, true}, {}, import, plat::IDOK, {true, true, true, true}},
        {"only the materials", {true, true, true, true}, {1, 2, 3}, import, plat::IDOK, {true, false, false, false}},
        {"nothing", {true, true, true, true}, {0, 1, 2, 3}, import, plat::IDOK, {false, false, false, false}},
        {"the opener's rows, one added", {false, true, false, false}, {3}, [](DialogDriver& d) { d.enter(); },
         plat::IDOK, {false, true, false, true}},
        {"escape", {true, true, true, true}, {0}, [](DialogDriver& d) { d.escape(); }, plat::IDCANCEL,
         {true, true, true, true}},
        {"close box", {true, false, true, false}, {1}, [](DialogDriver& d) { d.close(); }, plat::IDCANCEL,
         {true, false, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dlg dialog;
        dialog.m_materials = c.given[0];
        dialog.m_bolts = c.given[1];
        dialog.m_liners = c.given[2];
        dialog.m_joints = c.given[3];
        ScriptedDialogRunner runner;
        runner.expect(Dlg::IDD, [&](DialogDriver& d) {
            EXPECT_EQ(d.dialog().GetWindowText(), "Properties Import");
            CClickCheckListBox& list = dialog.list();
            ASSERT_EQ(list.GetCount(), 4);
            const char* texts[] = {" Material", " Bolt", " Liner and Composites", " Joint"};
            for (int row = 0; row < 4; ++row) {
                EXPECT_EQ(list.GetText(row), texts[row]);
                EXPECT_EQ(list.GetCheck(row) == plat::BST_CHECKED, c.given[row]) << row;
            }
            // One button, the program's image button, and no Cancel.
            EXPECT_EQ(d.dialog().GetDlgItemText(plat::IDOK), "Import ...");
            EXPECT_NE(dynamic_cast<CImageButton*>(d.item(plat::IDOK)->subclass()), nullptr);
            EXPECT_EQ(d.item(plat::IDCANCEL), nullptr);
            for (const int row : c.clicked_rows) click_row(d, row);
            c.close(d);
        });
        EXPECT_EQ(dialog.DoModal(), c.result);
        EXPECT_EQ(members(dialog), c.taken);
    }
}

// The dialog as the program opens it from Import Properties: the file is
// asked only when some group is ticked; a file of another kind is refused
// and asked again; the chosen groups come in one step.
class PropertiesImportCommandTest : public ModelViewFixture {
protected:
    PropertiesImportCommandTest() : ModelViewFixture("properties_import") {
        app->dialogs().properties.properties_import = [this](CPropertyDialogs::PropertiesImport& choice) {
            return RunPropertiesImportDialog(choice, app->main_window());
        };
    }
    CModelData& tables() const { return doc().GetSettings()->model_data(); }
};

TEST_F(PropertiesImportCommandTest, AsksForTheFileOnlyForTickedGroups) {
    const fs::path source = folder / "source.fea";
    const CModelData built_in = tables();
    tables().materials[0].SetName("Imported granite");
    tables().bolts[0].SetName("Imported bolt");
    ASSERT_TRUE(doc().WriteModelFile(source, false));
    tables() = built_in;
    const fs::path notes = folder / "notes.txt";

    struct Case {
        const char* name;
        std::vector<int> untick;
        std::vector<fs::path> answers;  // one file per file dialog
        std::vector<std::string> messages;
        bool materials, bolts;  // imported
    };
    const Case cases[] = {
        {"nothing ticked", {0, 1, 2, 3}, {}, {}, false, false},
        {"only the materials, a text file first",
         {1, 2, 3},
         {notes, source},
         {"Invalid file extension\n\n Accepted file extensions: .prp, .fea .fez"},
         true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tables() = built_in;
        boxes.clear();
        const std::size_t requests = dialogs.file_requests().size();
        const int before = steps();
        for (const fs::path& answer : c.answers) dialogs.answer_files({answer});
        ScriptedDialogRunner runner;
        runner.expect(Dlg::IDD, [&](DialogDriver& d) {
            for (const int row : c.untick) click_row(d, row);
            d.click(plat::IDOK);
        });
        ASSERT_TRUE(enabled(QV_CMD_IMPORT_PROPERTIES));
        plat::route_command(doc(), QV_CMD_IMPORT_PROPERTIES);
        EXPECT_EQ(runner.pending_scripts(), 0u);
        EXPECT_EQ(dialogs.file_requests().size() - requests, c.answers.size());
        std::vector<std::string> messages;
        for (const auto& box : boxes.boxes()) messages.push_back(box.text);
        EXPECT_EQ(messages, c.messages);
        EXPECT_EQ(tables().materials[0].name == "Imported granite", c.materials);
        EXPECT_EQ(tables().bolts[0].GetName() == "Imported bolt", c.bolts);
        EXPECT_EQ(steps() - before, c.materials ? 1 : 0);
        if (c.materials) EXPECT_EQ(last_step(), "Import properties");
    }
}

}  // namespace
