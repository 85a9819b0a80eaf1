#include "framework/cad/controls/icon_button.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/testing/image_probe.h"
#include "platform/testing/reviewed_picture.h"
#include "platform/testing/scripted_dialog_runner.h"

using plat::Colour;
using plat::ControlKind;
using plat::GetSysColor;
using plat::Image;
using plat::MouseInput;
using plat::fake::DialogDriver;
using plat::fake::ScriptedDialogRunner;

namespace {

enum : int { IDD_ICONS = 4410, IDC_PLAIN = 10, IDC_TEXT = 11, IDC_ODD = 12 };

constexpr Colour kBlack = plat::rgb(0, 0, 0);
constexpr Colour kBlue = plat::rgb(0, 0, 160);
constexpr Colour kYellow = plat::rgb(255, 255, 0);

// A blue square with a yellow cross, transparent at its corners.
CButtonIconPtr cross_icon() {
    auto icon = std::make_shared<CButtonIcon>();
    icon->colour = Image(16, 16, kBlue);
    icon->mask = Image(16, 16, kBlack);
    for (int i = 0; i < 16; ++i) {
        icon->colour.set_pixel(i, 7, kYellow);
        icon->colour.set_pixel(7, i, kYellow);
    }
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {15, 0}, {0, 15}, {15, 15}})
        icon->mask.set_pixel(x, y, plat::rgb(255, 255, 255));
    icon->hot_spot = {8, 8};
    return icon;
}

class IconDialog : public plat::Dialog {
public:
    IconDialog() : plat::Dialog(make_template()) {}
    static plat::DialogTemplate make_template() {
        plat::DialogTemplate t;
        t.id = IDD_ICONS;
        t.size = {160, 60};
        t.add(ControlKind::push_button, IDC_PLAIN, "", 5, 5, 16, 14);
        t.add(ControlKind::push_button, IDC_TEXT, "Vertices", 30, 5, 70, 14);
        t.add(ControlKind::push_button, IDC_ODD, "", 5, 30, 22, 14);
        return t;
    }
    bool OnInitDialog() override {
        plat::Dialog::OnInitDialog();
        for (const auto& [id, button] : {std::pair{IDC_PLAIN, &plain_}, {IDC_TEXT, &text_}, {IDC_ODD, &odd_}}) {
            button->SubclassDlgItem(id, this);
            button->SetIcon(cross_icon());
        }
        text_.SetStyleFlags(true, true);
        return true;
    }
    bool OnCommand(int id, int code) override {
        commands.push_back({id, code});
        return plat::Dialog::OnCommand(id, code);
    }
    CIconButton& plain() { return plain_; }
    CIconButton& text() { return text_; }
    CIconButton& odd() { return odd_; }

    std::vector<std::pair<int, int>> commands;

private:
    CIconButton plain_, text_, odd_;
};

void run(IconDialog& dialog, ScriptedDialogRunner::Script script) {
    ScriptedDialogRunner runner;
    runner.expect(IDD_ICONS, std::move(script));
    dialog.DoModal();
}

TEST(IconButton, BecomesOwnerDrawnKeepingItsOtherStyles) {
    IconDialog dialog;
    run(dialog, [](DialogDriver& d) {
        EXPECT_EQ(d.item(IDC_PLAIN)->GetButtonStyle(), unsigned(plat::BS_OWNERDRAW));
        EXPECT_TRUE(d.item(IDC_PLAIN)->GetStyle() & plat::WS_VISIBLE);
    });
}

// A press released outside sends nothing; each completed click toggles and
// sends one command.
TEST(IconButton, OnlyACompletedClickTogglesAndTellsTheParent) {
    IconDialog dialog;
    run(dialog, [&](DialogDriver& d) {
        d.mouse(MouseInput::Kind::left_down, d.centre_of(IDC_PLAIN), plat::MK_LBUTTON);
        EXPECT_TRUE(dialog.plain().is_pressed());
        d.mouse(MouseInput::Kind::move, d.centre_of(IDC_ODD), plat::MK_LBUTTON);
        EXPECT_FALSE(dialog.plain().is_hot()) << "dragged out, it is no longer pushed in";
        d.mouse(MouseInput::Kind::left_up, d.centre_of(IDC_ODD));
        EXPECT_FALSE(dialog.plain().is_pressed());
        EXPECT_FALSE(dialog.plain().GetChecked());
        EXPECT_TRUE(dialog.commands.empty());

        d.click(IDC_PLAIN);
        EXPECT_TRUE(dialog.plain().GetChecked());
        d.click(IDC_PLAIN);
        EXPECT_FALSE(dialog.plain().GetChecked());
        using Command = std::pair<int, int>;
        EXPECT_EQ(dialog.commands, (std::vector<Command>{{IDC_PLAIN, plat::BN_CLICKED}, {IDC_PLAIN, plat::BN_CLICKED}}));
    });
}

TEST(IconButton, StaysHotUntilTheTimerFindsTheCursorElsewhere) {
    IconDialog dialog;
    run(dialog, [&](DialogDriver& d) {
        plat::DlgItem& item = *d.item(IDC_TEXT);
        const plat::Point centre = d.centre_of(IDC_TEXT);
        d.host().set_cursor_pos(d.dialog().ClientToScreen(centre));
        d.move_to(centre);
        EXPECT_TRUE(dialog.text().is_hot());
        EXPECT_TRUE(d.host().timer_running(item, CIconButton::kHotTimer));
        d.advance(50);
        EXPECT_TRUE(dialog.text().is_hot());
        d.move_away();
        d.advance(CIconButton::kHotTimerMs);
        EXPECT_FALSE(dialog.text().is_hot());
        EXPECT_FALSE(d.host().timer_running(item, CIconButton::kHotTimer));
    });
}

// Without text the icon is centred, an odd pixel left over on the right;
// with text it starts 4 pixels in and moves down and right while checked.
TEST(IconButton, PlacesTheIcon) {
    IconDialog dialog;
    run(dialog, [&](DialogDriver& d) {
        struct Case {
            const char* name;
            int id;
            bool checked;
        };
        const Case cases[] = {{"centred", IDC_PLAIN, false}, {"odd width", IDC_ODD, false},
                              {"with text", IDC_TEXT, false}, {"checked", IDC_TEXT, true}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            CIconButton& button = c.id == IDC_PLAIN ? dialog.plain() : c.id == IDC_ODD ? dialog.odd() : dialog.text();
            button.SetChecked(c.checked);
            const Image shown = d.paint(c.id);
            const plat::Rect icon = plat::fake::extent_of(shown, kBlue);
            const int width = shown.width(), height = shown.height();
            const int shift = c.checked ? 1 : 0;
            const int left = (c.id == IDC_TEXT ? 4 : (width - 16) / 2) + shift;
            EXPECT_EQ(icon.left, left);
            EXPECT_EQ(icon.right, left + 16);
            EXPECT_EQ(icon.top, (height - 16) / 2 + shift);
            if (c.id == IDC_ODD) EXPECT_EQ(width % 2, 1);
            if (c.id == IDC_ODD) EXPECT_EQ(width - icon.right, icon.left + 1);
        }
    });
}

// A disabled button draws its icon and text grey and still takes its state
// from the program.
TEST(IconButton, ADisabledButtonIsGreyAndStillTakesItsState) {
    IconDialog dialog;
    run(dialog, [&](DialogDriver& d) {
        d.item(IDC_TEXT)->EnableWindow(false);
        dialog.text().SetChecked(true);
        EXPECT_TRUE(dialog.text().GetChecked());
        const Image shown = d.paint(IDC_TEXT);
        EXPECT_EQ(plat::fake::count_colour(shown, kBlue, shown.bounds()), 0);
        EXPECT_EQ(plat::fake::count_colour(shown, kYellow, shown.bounds()), 0);
        EXPECT_GT(plat::fake::count_colour(shown, GetSysColor(plat::COLOR_BTNSHADOW), shown.bounds()), 16);
        EXPECT_GT(plat::fake::count_colour(shown, GetSysColor(plat::COLOR_GRAYTEXT), {24, 0, shown.width(), 99}),
                  5);
        EXPECT_EQ(plat::fake::count_colour(shown, GetSysColor(plat::COLOR_BTNTEXT), {24, 0, shown.width(), 99}),
                  0);
    });
}

// Unchecked, hot and checked as a person sees them, against the reviewed
// pictures: no frame and quiet text, the raised frame and highlighted text,
// the sunken frame on the dithered face.
TEST(IconButton, LooksAsReviewedUncheckedHotAndChecked) {
    IconDialog dialog;
    run(dialog, [&](DialogDriver& d) {
        const Image unchecked = d.paint(IDC_TEXT);
        d.host().set_cursor_pos(d.dialog().ClientToScreen(d.centre_of(IDC_TEXT)));
        d.move_to(d.centre_of(IDC_TEXT));
        const Image hot = d.paint(IDC_TEXT);
        d.move_away();
        d.advance(CIconButton::kHotTimerMs);
        dialog.text().SetChecked(true);
        const Image checked = d.paint(IDC_TEXT);

        const int w = unchecked.width(), h = unchecked.height();
        Image picture(w, 3 * h + 8, plat::rgb(255, 255, 255));
        picture.blit(0, 0, unchecked);
        picture.blit(0, h + 4, hot);
        picture.blit(0, 2 * (h + 4), checked);
        std::optional<Image> expected;
        plat::fake::read_reviewed_copy(picture, "icon_button_unchecked_hot_checked.png", expected);
        if (expected) EXPECT_TRUE(picture.same_pixels(*expected)) << "see the review image";

        // What the pictures show, in words.
        const Colour face = GetSysColor(plat::COLOR_BTNFACE), light = GetSysColor(plat::COLOR_BTNHIGHLIGHT);
        EXPECT_EQ(unchecked.pixel(0, 0), face) << "no frame";
        EXPECT_EQ(hot.pixel(0, 0), light) << "raised";
        EXPECT_EQ(checked.pixel(0, 0), GetSysColor(plat::COLOR_BTNSHADOW)) << "sunken";
        EXPECT_NE(checked.pixel(w - 4, 3), checked.pixel(w - 3, 3)) << "dithered";
        const plat::Rect text{24, 0, w, h};
        EXPECT_GT(plat::fake::count_colour(unchecked, GetSysColor(plat::COLOR_BTNSHADOW), text), 5) << "quiet";
        EXPECT_GT(plat::fake::count_colour(hot, GetSysColor(plat::COLOR_HIGHLIGHT), text), 5);
        EXPECT_GT(plat::fake::count_colour(checked, GetSysColor(plat::COLOR_BTNTEXT), text), 5);
    });
}

}  // namespace
