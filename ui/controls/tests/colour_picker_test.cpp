#include "ui/controls/colour_picker.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/testing/image_probe.h"
#include "platform/testing/message_box_recorder.h"
#include "platform/testing/scripted_dialog_runner.h"

using plat::fake::DialogDriver;
using plat::fake::MessageBoxRecorder;
using plat::fake::ScriptedDialogRunner;

namespace {

enum : int { IDD_OWNER = 4500, IDC_PICKER = 30 };
using Palette = CColourPaletteDialog;

// A dialog with one picker bound by the data exchange; it logs the
// notifications it gets.
class OwnerDialog : public plat::Dialog {
public:
    OwnerDialog() : plat::Dialog(make()) {}

    bool OnInitDialog() override {
        const bool result = plat::Dialog::OnInitDialog();
        picker.SetDefaultColour(plat::rgb(255, 157, 0));
        return result;
    }
    void DoDataExchange(plat::DataExchange* pDX) override { DDX_ColourPicker(pDX, IDC_PICKER, picker, colour); }
    bool OnCommand(int id, int code) override {
        if (id == IDC_PICKER) commands.push_back(code);
        return plat::Dialog::OnCommand(id, code);
    }

    CColourPicker picker;
    plat::Colour colour = plat::rgb(0, 0, 128);
    std::vector<int> commands;

private:
    static plat::DialogTemplate make() {
        plat::DialogTemplate t;
        t.id = IDD_OWNER;
        t.size = {120, 60};
        t.add(plat::ControlKind::push_button, IDC_PICKER, "", 10, 10, 52, 14, plat::WS_TABSTOP);
        t.add(plat::ControlKind::default_push_button, plat::IDOK, "OK", 60, 40, 50, 14);
        return t;
    }
};

TEST(ColourPicker, TheStandardColoursAreFortyDifferentOnes) {
    const auto& colours = CColourCells::StandardColours();
    EXPECT_EQ(std::set<plat::Colour>(colours.begin(), colours.end()).size(), 40u);
    EXPECT_EQ(colours.front(), plat::rgb(0, 0, 0));
    EXPECT_EQ(colours.back(), plat::rgb(255, 255, 255));
}

// Each case: what the user does in the palette, and the colour the picker
// then holds; a choice is told the dialog once, a closed palette never.
TEST(ColourPicker, ACompletedChoiceTakesTheColourAndTellsTheDialog) {
    struct Case {
        const char* what;
        std::function<void(DialogDriver&)> act;
        plat::Colour colour;
        bool chosen;
    };
    const auto click_cell = [](int index) {
        return [index](DialogDriver& d) {
            const plat::Rect cell = dynamic_cast<Palette&>(d.dialog()).cells().CellRect(index);
            d.click_at(Palette::IDC_CELLS, {(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2});
        };
    };
    const std::vector<Case> cases = {
        {"a square", click_cell(16), plat::rgb(255, 0, 0), true},
        {"the last square", click_cell(39), plat::rgb(255, 255, 255), true},
        {"Default", [](DialogDriver& d) { d.click(Palette::IDC_DEFAULT); }, plat::rgb(255, 157, 0), true},
        {"red, green and blue typed",
         [](DialogDriver& d) {
             d.type(Palette::IDC_RED, "10");
             d.type(Palette::IDC_GREEN, "20");
             d.type(Palette::IDC_BLUE, "30");
             d.click(Palette::IDC_SET);
         },
         plat::rgb(10, 20, 30), true},
        {"Enter takes the typed ones",
         [](DialogDriver& d) {
             d.type(Palette::IDC_GREEN, "200");
             d.enter();
         },
         plat::rgb(0, 200, 128), true},
        {"closed without a choice", [](DialogDriver& d) { d.close(); }, plat::rgb(0, 0, 128), false},
        {"Escape", [](DialogDriver& d) { d.escape(); }, plat::rgb(0, 0, 128), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedDialogRunner runner;
        OwnerDialog dialog;
        plat::Image painted;
        runner.expect(IDD_OWNER, [&](DialogDriver& d) {
            d.click(IDC_PICKER);
            painted = d.paint(IDC_PICKER);
            d.click(plat::IDOK);
        });
        runner.expect(Palette::IDD, c.act);
        dialog.DoModal();
        EXPECT_EQ(dialog.colour, c.colour) << "the exchange reads the picker's colour";
        EXPECT_EQ(dialog.commands, c.chosen ? std::vector<int>{CPN_SELENDOK} : std::vector<int>{});
        EXPECT_GT(plat::fake::count_colour(painted, c.colour, painted.bounds()), 100) << "the button shows it";
        EXPECT_EQ(runner.pending_scripts(), 0u);
    }
}

TEST(ColourPicker, ThePaletteRefusesAChannelBeyond255AndStaysOpen) {
    ScriptedDialogRunner runner;
    Palette palette(plat::rgb(1, 2, 3), plat::rgb(9, 9, 9), "Default");
    bool open = false;
    runner.expect(Palette::IDD, [&](DialogDriver& d) {
        EXPECT_EQ(d.item(Palette::IDC_RED)->GetWindowText(), "1");
        EXPECT_EQ(d.item(Palette::IDC_DEFAULT)->GetWindowText(), "Default");
        d.type(Palette::IDC_BLUE, "256");
        d.click(Palette::IDC_SET);
        open = !d.dialog().ended();
        d.close();
    });
    MessageBoxRecorder boxes;
    EXPECT_EQ(palette.DoModal(), plat::IDCANCEL);
    EXPECT_TRUE(open);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "Please enter an integer between 0 and 255.");
}

}  // namespace
