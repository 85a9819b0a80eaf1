#include "framework/cad/controls/image_button.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "framework/entities/view_mapper.h"
#include "platform/testing/image_probe.h"
#include "platform/testing/scripted_dialog_runner.h"

using plat::Colour;
using plat::ControlKind;
using plat::DialogTemplate;
using plat::GetSysColor;
using plat::Image;
using plat::MouseInput;
using plat::fake::DialogDriver;
using plat::fake::ScriptedDialogRunner;

namespace {

enum : int {
    IDD_BUTTONS = 4400,
    IDC_EDIT = 10,
    IDC_APPLY = 11,
    IDC_CHECK = 12,
    IDC_RADIO = 13,
    IDC_GROUP = 14,
    IDC_DRAWN = 15,
    IDC_ICON = 16,
    IDC_TOGGLE = 17,
};

constexpr Colour kRed = plat::rgb(255, 0, 0);
constexpr Colour kBlack = plat::rgb(0, 0, 0);

DialogTemplate buttons_template() {
    DialogTemplate t;
    t.id = IDD_BUTTONS;
    t.size = {220, 120};
    t.add(ControlKind::edit, IDC_EDIT, "", 5, 5, 60, 12);
    t.add(ControlKind::push_button, IDC_APPLY, "Apply", 5, 25, 50, 16);
    t.add(ControlKind::check_box, IDC_CHECK, "Check", 5, 45, 50, 10);
    t.add(ControlKind::radio, IDC_RADIO, "Radio", 5, 60, 50, 10, plat::WS_GROUP);
    t.add(ControlKind::group_box, IDC_GROUP, "Group", 70, 40, 60, 40);
    t.add(ControlKind::owner_draw_button, IDC_DRAWN, "Drawn", 140, 40, 50, 16);
    t.add(ControlKind::push_button, IDC_ICON, "", 140, 60, 20, 16);
    t.add(ControlKind::owner_draw_button, IDC_TOGGLE, "Materials", 70, 90, 80, 14);
    t.add(ControlKind::default_push_button, plat::IDOK, "OK", 110, 5, 50, 16);
    t.add(ControlKind::push_button, plat::IDCANCEL, "Cancel", 165, 5, 50, 16);
    return t;
}

class ButtonsDialog : public plat::Dialog {
public:
    ButtonsDialog() : plat::Dialog(buttons_template()) {}
    bool OnInitDialog() override {
        plat::Dialog::OnInitDialog();
        subclassed = SubclassDialogButtons(buttons, this, -1);
        return true;
    }
    bool OnCommand(int id, int code) override {
        commands.push_back({id, code});
        return plat::Dialog::OnCommand(id, code);
    }
    CImageButton buttons;
    bool subclassed = false;
    std::vector<std::pair<int, int>> commands;
};

void run(plat::Dialog& dialog, ScriptedDialogRunner::Script script) {
    ScriptedDialogRunner runner;
    runner.expect(IDD_BUTTONS, std::move(script));
    dialog.DoModal();
}

CButtonIconPtr solid_icon(Colour colour, int size = 16) {
    auto icon = std::make_shared<CButtonIcon>();
    icon->colour = Image(size, size, colour);
    icon->mask = Image(size, size, kBlack);
    icon->hot_spot = {size / 2, size / 2};
    return icon;
}

// Icons by resource id: 6000 is red, 6001 is green.
class IconResources {
public:
    IconResources() {
        CImageButton::Resources r;
        r.load_icon = [](int id) -> CButtonIconPtr {
            if (id == 6000) return solid_icon(kRed);
            if (id == 6001) return solid_icon(plat::rgb(0, 255, 0));
            return nullptr;
        };
        r.load_toolbar = [](int id, CToolbarStrip& strip) {
            if (id != 22004) return false;
            strip.commands = {33000, 0, 33001, 33002};
            strip.bitmap = Image(48, 15, plat::rgb(0xC0, 0xC0, 0xC0));
            strip.bitmap.fill_rect({16, 0, 32, 15}, plat::rgb(0, 0, 255));
            strip.bitmap.fill_rect({20, 4, 28, 11}, plat::rgb(0xC0, 0xC0, 0xC0));
            return true;
        };
        r.load_string = [](int id) { return id == 33001 ? std::string("Zoom in\nZoom In") : std::string(); };
        CImageButton::SetResources(std::move(r));
    }
    ~IconResources() { CImageButton::SetResources({}); }
};

TEST(ImageButton, SubclassesOnlyThePushButtons) {
    ButtonsDialog dialog;
    run(dialog, [&](DialogDriver& d) {
        EXPECT_TRUE(dialog.subclassed);
        for (const int id : {int(IDC_APPLY), int(IDC_ICON), int(plat::IDOK), int(plat::IDCANCEL)}) {
            SCOPED_TRACE(id);
            ASSERT_NE(dialog.buttons.FindSubclassedButton(id), nullptr);
            EXPECT_EQ(d.item(id)->GetButtonStyle(), unsigned(plat::BS_OWNERDRAW));
        }
        for (const int id : {int(IDC_CHECK), int(IDC_RADIO), int(IDC_GROUP), int(IDC_DRAWN), int(IDC_TOGGLE)}) {
            SCOPED_TRACE(id);
            EXPECT_EQ(dialog.buttons.FindSubclassedButton(id), nullptr);
            EXPECT_EQ(d.item(id)->subclass(), nullptr);
        }
        EXPECT_TRUE(dialog.buttons.FindSubclassedButton(plat::IDOK)->is_default());
        EXPECT_FALSE(dialog.buttons.FindSubclassedButton(IDC_APPLY)->is_default());
    });
}

TEST(ImageButton, ExcludedIdsKeepTheirButtons) {
    struct Excluding : ButtonsDialog {
        bool OnInitDialog() override {
            plat::Dialog::OnInitDialog();
            subclassed = SubclassDialogButtons(buttons, this, IDC_APPLY, plat::IDCANCEL, 0, plat::IDOK);
            return true;
        }
    };
    Excluding dialog;
    run(dialog, [&](DialogDriver& d) {
        EXPECT_EQ(dialog.buttons.FindSubclassedButton(IDC_APPLY), nullptr);
        EXPECT_EQ(dialog.buttons.FindSubclassedButton(plat::IDCANCEL), nullptr);
        EXPECT_NE(dialog.buttons.FindSubclassedButton(plat::IDOK), nullptr);
        EXPECT_EQ(d.item(IDC_APPLY)->GetButtonStyle(), unsigned(plat::BS_PUSHBUTTON));
    });
}

TEST(ImageButton, ReopenedDialogFindsItsNewButtons) {
    ButtonsDialog dialog;
    run(dialog, [](DialogDriver&) {});
    run(dialog, [&](DialogDriver& d) {
        CImageButton* ok = dialog.buttons.FindSubclassedButton(plat::IDOK);
        ASSERT_NE(ok, nullptr);
        EXPECT_EQ(ok->item(), d.item(plat::IDOK));
        EXPECT_EQ(dialog.buttons.subclassed_buttons().size(), 4u);
    });
}

TEST(ImageButton, DefaultLookStaysWhenTheDefaultMoves) {
    ButtonsDialog dialog;
    run(dialog, [&](DialogDriver& d) {
        CImageButton* ok = dialog.buttons.FindSubclassedButton(plat::IDOK);
        d.focus(IDC_APPLY);
        d.focus(plat::IDCANCEL);
        EXPECT_TRUE(ok->is_default());
        EXPECT_FALSE(dialog.buttons.FindSubclassedButton(IDC_APPLY)->is_default());
        EXPECT_EQ(d.item(plat::IDOK)->GetButtonStyle(), unsigned(plat::BS_OWNERDRAW));
        EXPECT_TRUE(d.item(plat::IDOK)->get_dlg_code() & plat::DLGC_DEFPUSHBUTTON);
        EXPECT_TRUE(d.item(IDC_APPLY)->get_dlg_code() & plat::DLGC_UNDEFPUSHBUTTON);
        // Enter on an edit still reaches the dialog's default button.
        d.focus(IDC_EDIT);
        d.enter();
        EXPECT_TRUE(d.dialog().ended());
        EXPECT_EQ(d.dialog().result(), plat::IDOK);
    });
}

TEST(ImageButton, BordersShowTheButtonsState) {
    const Colour face = GetSysColor(plat::COLOR_BTNFACE);
    const Colour light = GetSysColor(plat::COLOR_BTNHIGHLIGHT);
    const Colour shadow = GetSysColor(plat::COLOR_BTNSHADOW);
    ButtonsDialog dialog;
    run(dialog, [&](DialogDriver& d) {
        Image normal = d.paint(IDC_APPLY);
        const int w = normal.width(), h = normal.height();
        EXPECT_EQ(normal.pixel(0, 0), light);
        EXPECT_EQ(normal.pixel(w - 1, h - 1), shadow);
        EXPECT_EQ(normal.pixel(w / 2, 2), face);

        // The default button: a face and highlight frame outside the raised border.
        Image ok = d.paint(plat::IDOK);
        EXPECT_EQ(ok.pixel(0, 0), face);
        EXPECT_EQ(ok.pixel(ok.width() - 1, ok.height() - 1), light);
        EXPECT_EQ(ok.pixel(1, 1), light);

        // Held down: focused (black frame) and sunken.
        d.mouse(MouseInput::Kind::left_down, d.centre_of(IDC_APPLY), plat::MK_LBUTTON);
        Image pressed = d.paint(IDC_APPLY);
        EXPECT_EQ(pressed.pixel(0, 0), kBlack);
        EXPECT_EQ(pressed.pixel(1, 1), shadow);
        EXPECT_EQ(pressed.pixel(w - 2, h - 2), light);
        d.mouse(MouseInput::Kind::left_up, d.centre_of(IDC_APPLY));
        EXPECT_EQ(dialog.commands.back(), (std::pair<int, int>{IDC_APPLY, plat::BN_CLICKED}));

        Image review(w * 3 + 8, h, plat::rgb(255, 255, 255));
        review.blit(0, 0, normal);
        review.blit(w + 4, 0, ok);
        review.blit(2 * w + 8, 0, pressed);
        review.write_png(plat::fake::review_image_path("image_button_normal_default_pressed.png"));

        // Without the border option an idle button is flat.
        dialog.buttons.FindSubclassedButton(IDC_ICON)->SetBorderOptions(false, false);
        Image flat = d.paint(IDC_ICON);
        EXPECT_EQ(plat::fake::count_not_colour(flat, face, flat.bounds()), 0);
    });
}

TEST(ImageButton, GreyIconUntilTheMouseIsOverIt) {
    IconResources resources;
    ButtonsDialog dialog;
    run(dialog, [&](DialogDriver& d) {
        CImageButton* button = dialog.buttons.FindSubclassedButton(IDC_ICON);
        button->SetIcons(6000, -2);
        const plat::Rect r = d.item(IDC_ICON)->rect();
        const int cx = r.width() / 2, cy = r.height() / 2;
        EXPECT_EQ(d.paint(IDC_ICON).pixel(cx, cy), plat::rgb(76, 76, 76));
        d.move_to(d.centre_of(IDC_ICON));
        EXPECT_TRUE(button->is_hot());
        EXPECT_EQ(d.paint(IDC_ICON).pixel(cx, cy), kRed);
        d.move_to(d.centre_of(IDC_EDIT));
        EXPECT_FALSE(button->is_hot());

        // Pressing elsewhere and dragging over the button does not make it hot.
        d.mouse(MouseInput::Kind::move, d.centre_of(IDC_ICON), plat::MK_LBUTTON);
        EXPECT_FALSE(button->is_hot());

        // Disabled: the icon is embossed, never in its own colours.
        d.item(IDC_ICON)->EnableWindow(false);
        const Image disabled = d.paint(IDC_ICON);
        EXPECT_EQ(plat::fake::count_colour(disabled, kRed, disabled.bounds()), 0);
        EXPECT_GT(plat::fake::count_colour(disabled, GetSysColor(plat::COLOR_BTNSHADOW), {3, 3, 17, 17}), 100);

        EXPECT_EQ(button->SetIcons(solid_icon(kRed), std::make_shared<CButtonIcon>()), 1);
        EXPECT_EQ(button->icon(0), nullptr);
        EXPECT_EQ(button->SetIcons(6000, 6001), 0);
        ASSERT_NE(button->icon(1), nullptr);
        EXPECT_EQ(button->icon(1)->colour.pixel(0, 0), plat::rgb(0, 255, 0));
    });
}

TEST(ImageButton, BitmapsDrawWithoutTheirBackground) {
    ButtonsDialog dialog;
    run(dialog, [&](DialogDriver& d) {
        CImageButton* button = dialog.buttons.FindSubclassedButton(IDC_ICON);
        Image bitmap(10, 10, plat::rgb(255, 255, 255));
        bitmap.fill_rect({3, 3, 7, 7}, kRed);
        EXPECT_EQ(button->SetBitmaps(&bitmap, plat::rgb(255, 255, 255)), 0);
        const Image shown = d.paint(IDC_ICON);
        const plat::Rect r = d.item(IDC_ICON)->rect();
        const int left = (r.width() - 10) / 2, top = (r.height() - 10) / 2;
        EXPECT_EQ(shown.pixel(left + 5, top + 5), kRed);
        EXPECT_EQ(shown.pixel(left + 1, top + 1), GetSysColor(plat::COLOR_BTNFACE));
        Image empty;
        EXPECT_EQ(button->SetBitmaps(&empty, 0), 1);
        EXPECT_EQ(button->SetBitmaps(&bitmap, 0, &empty, 0), 1);
        EXPECT_EQ(button->SetBitmaps(nullptr, 0), 1);
    });
}

TEST(ImageButton, CheckModeTogglesAndStaysPushedInWhileChecked) {
    struct CheckDialog : ButtonsDialog {
        bool OnInitDialog() override {
            ButtonsDialog::OnInitDialog();
            check.SubclassDlgItem(IDC_CHECK, this);
            return true;
        }
        CImageButton check;
    };
    CheckDialog dialog;
    run(dialog, [&](DialogDriver& d) {
        EXPECT_TRUE(dialog.check.check_mode());
        d.click(IDC_CHECK);
        EXPECT_EQ(dialog.check.GetCheck(), 1);
        EXPECT_EQ(d.dialog().IsDlgButtonChecked(IDC_CHECK), 1);
        d.focus(IDC_EDIT);
        const Image checked = d.paint(IDC_CHECK);
        EXPECT_EQ(checked.pixel(0, 0), GetSysColor(plat::COLOR_BTNSHADOW));
        d.click(IDC_CHECK);
        EXPECT_EQ(dialog.check.GetCheck(), 0);
        d.dialog().CheckDlgButton(IDC_CHECK, 2);
        EXPECT_EQ(dialog.check.GetCheck(), 1);
        d.dialog().CheckDlgButton(IDC_CHECK, 7);
        EXPECT_EQ(dialog.check.GetCheck(), 0);
        EXPECT_EQ(std::count(dialog.commands.begin(), dialog.commands.end(), std::pair<int, int>{IDC_CHECK, 0}), 2);
    });
}

TEST(ImageButton, DisabledCaptionIsEtched) {
    ButtonsDialog dialog;
    run(dialog, [&](DialogDriver& d) {
        d.item(IDC_APPLY)->EnableWindow(false);
        const Image shown = d.paint(IDC_APPLY);
        const plat::Rect inner{3, 3, shown.width() - 3, shown.height() - 3};
        EXPECT_GT(plat::fake::count_colour(shown, GetSysColor(plat::COLOR_BTNSHADOW), inner), 10);
        EXPECT_EQ(plat::fake::count_colour(shown, GetSysColor(plat::COLOR_BTNTEXT), inner), 0);
        d.item(IDC_APPLY)->EnableWindow(true);
        const Image enabled = d.paint(IDC_APPLY);
        EXPECT_GT(plat::fake::count_colour(enabled, GetSysColor(plat::COLOR_BTNTEXT), inner), 10);
    });
}

TEST(ImageButton, TooltipAndToolbarButton) {
    IconResources resources;
    ButtonsDialog dialog;
    run(dialog, [&](DialogDriver& d) {
        CImageButton* button = dialog.buttons.FindSubclassedButton(IDC_ICON);
        button->SetTooltipText(nullptr);
        EXPECT_EQ(button->tooltip(), nullptr);
        CImageButton::AddToolbarButton(*button, 22004, 33001, true);
        ASSERT_NE(button->tooltip(), nullptr);
        EXPECT_EQ(button->tooltip()->GetToolCount(), 1);
        EXPECT_EQ(button->tooltip()->GetMaxTipWidth(), 400);
        d.move_to(d.centre_of(IDC_ICON));
        EXPECT_EQ(d.tip(), "Zoom in");
        // The second image of the strip, with light grey left out.
        ASSERT_NE(button->icon(0), nullptr);
        EXPECT_EQ(button->icon(0)->colour.pixel(0, 0), plat::rgb(0, 0, 255));
        EXPECT_EQ(button->icon(0)->mask.pixel(6, 6), plat::rgb(255, 255, 255));
        button->SetTooltipText("Other", false);
        d.move_to(d.centre_of(IDC_ICON));
        EXPECT_EQ(d.tip(), "");

        CImageButton::AddToolbarButton(*button, 22004, 44444, true);
        EXPECT_EQ(button->icon(0)->colour.pixel(0, 0), plat::rgb(0, 0, 255));
    });
}

TEST(ImageButton, DropDownTracksBelowTheButtonAndPostsTheChoice) {
    ButtonsDialog dialog;
    run(dialog, [&](DialogDriver& d) {
        CImageButton* button = dialog.buttons.FindSubclassedButton(IDC_APPLY);
        std::vector<plat::Point> shown_at;
        std::vector<int> posted;
        bool pushed_while_open = false;
        button->SetDropDown(
            [&](plat::Point p) {
                shown_at.push_back(p);
                pushed_while_open = d.paint(IDC_APPLY).pixel(1, 1) == GetSysColor(plat::COLOR_BTNSHADOW);
                return 33010;
            },
            [&](int command) { posted.push_back(command); });
        d.click(IDC_APPLY);
        const plat::Rect r = d.item(IDC_APPLY)->GetWindowRect();
        EXPECT_EQ(shown_at, (std::vector<plat::Point>{{r.left, r.bottom}}));
        EXPECT_EQ(posted, (std::vector<int>{33010}));
        EXPECT_TRUE(pushed_while_open);
    });
}

class HoverDialog : public plat::Dialog {
public:
    HoverDialog() : plat::Dialog(buttons_template()) {}
    bool OnInitDialog() override {
        plat::Dialog::OnInitDialog();
        toggle.SubclassDlgItem(IDC_TOGGLE, this);
        toggle.swatch_colour = plat::rgb(0, 128, 0);
        return true;
    }
    bool OnCommand(int id, int code) override {
        commands.push_back({id, code});
        return plat::Dialog::OnCommand(id, code);
    }
    CHoverButton toggle;
    std::vector<std::pair<int, int>> commands;
};

void run_hover(HoverDialog& dialog, ScriptedDialogRunner::Script script) { run(dialog, std::move(script)); }

TEST(HoverButton, HotWhileTheCursorIsOverIt) {
    HoverDialog dialog;
    run_hover(dialog, [&](DialogDriver& d) {
        plat::DlgItem* item = d.item(IDC_TOGGLE);
        d.move_to(d.centre_of(IDC_TOGGLE));
        EXPECT_TRUE(dialog.toggle.is_hot());
        EXPECT_TRUE(d.host().timer_running(*item, 1));
        d.advance(30);
        EXPECT_TRUE(dialog.toggle.is_hot());
        d.move_away();
        d.advance(10);
        EXPECT_FALSE(dialog.toggle.is_hot());
        EXPECT_FALSE(d.host().timer_running(*item, 1));
    });
}

TEST(HoverButton, CompletedClickTogglesAndTellsTheParent) {
    HoverDialog dialog;
    run_hover(dialog, [&](DialogDriver& d) {
        d.click(IDC_TOGGLE);
        EXPECT_TRUE(dialog.toggle.GetChecked());
        EXPECT_EQ(dialog.commands.back(), (std::pair<int, int>{IDC_TOGGLE, 0}));

        // Released outside: no toggle; leaving while captured drops the hot look.
        const std::size_t heard = dialog.commands.size();
        d.mouse(MouseInput::Kind::left_down, d.centre_of(IDC_TOGGLE), plat::MK_LBUTTON);
        EXPECT_TRUE(dialog.toggle.is_pressed());
        d.mouse(MouseInput::Kind::move, {1, 1}, plat::MK_LBUTTON);
        EXPECT_FALSE(dialog.toggle.is_hot());
        d.mouse(MouseInput::Kind::left_up, {1, 1});
        EXPECT_FALSE(dialog.toggle.is_pressed());
        EXPECT_TRUE(dialog.toggle.GetChecked());
        EXPECT_EQ(dialog.commands.size(), heard);

        const int before = d.host().invalidations(*d.item(IDC_TOGGLE));
        dialog.toggle.SetChecked(false);
        EXPECT_GT(d.host().invalidations(*d.item(IDC_TOGGLE)), before);
    });
}

TEST(HoverButton, DrawsSwatchCaptionAndTheCheckedDither) {
    HoverDialog dialog;
    run_hover(dialog, [&](DialogDriver& d) {
        const Colour green = plat::rgb(0, 128, 0);
        Image idle = d.paint(IDC_TOGGLE);
        const plat::Rect swatch = plat::fake::extent_of(idle, green);
        EXPECT_FALSE(swatch.is_empty());
        EXPECT_LT(swatch.left, 6);
        EXPECT_EQ(idle.pixel(swatch.left - 1, (swatch.top + swatch.bottom) / 2), kBlack);
        const Colour dim = GKT_ViewMapper::BlendColours(GetSysColor(plat::COLOR_BTNTEXT),
                                                        GetSysColor(plat::COLOR_BTNFACE), 10);
        EXPECT_GT(plat::fake::count_colour(idle, dim, {swatch.right, 0, idle.width(), idle.height()}), 10);

        dialog.toggle.SetChecked(true);
        Image checked = d.paint(IDC_TOGGLE);
        const Colour face = GetSysColor(plat::COLOR_BTNFACE), light = GetSysColor(plat::COLOR_BTNHIGHLIGHT);
        const int x = checked.width() - 4, y = 3;
        EXPECT_NE(checked.pixel(x, y), checked.pixel(x + 1, y));
        EXPECT_TRUE(checked.pixel(x, y) == face || checked.pixel(x, y) == light);
        EXPECT_EQ(checked.pixel(x, y), checked.pixel(x + 1, y + 1));

        // Style 0: white with two lines across in the swatch colour.
        dialog.toggle.hatched = true;
        dialog.toggle.hatch_style = 0;
        Image lined = d.paint(IDC_TOGGLE);
        const plat::Rect lines = plat::fake::extent_of(lined, green);
        int rows = 0;
        for (int yy = lines.top; yy < lines.bottom; ++yy) rows += lined.pixel(lines.left + 2, yy) == green;
        EXPECT_EQ(rows, 2);

        dialog.toggle.caption_only = true;
        Image caption = d.paint(IDC_TOGGLE);
        Image review(idle.width(), idle.height() * 4 + 12, plat::rgb(255, 255, 255));
        review.blit(0, 0, idle);
        review.blit(0, idle.height() + 4, checked);
        review.blit(0, 2 * (idle.height() + 4), lined);
        review.blit(0, 3 * (idle.height() + 4), caption);
        review.write_png(plat::fake::review_image_path("hover_button_idle_checked_lined_caption.png"));
        EXPECT_EQ(plat::fake::count_colour(caption, green, caption.bounds()), 0);
    });
}

}  // namespace
