#include "framework/cad/controls/hyperlink_static.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/testing/message_box_recorder.h"
#include "platform/testing/scripted_dialog_runner.h"

using plat::ControlKind;
using plat::DialogTemplate;
using plat::fake::DialogDriver;
using plat::fake::MessageBoxRecorder;
using plat::fake::ScriptedDialogRunner;

namespace {

enum : int { IDD_LINK = 4300, IDC_LINK = 10, IDC_OTHER = 11 };

class LinkDialog : public plat::Dialog {
public:
    LinkDialog(std::string text, std::string target, unsigned style = 0)
        : plat::Dialog([&] {
              DialogTemplate t;
              t.id = IDD_LINK;
              t.size = {200, 80};
              t.add(ControlKind::static_text, IDC_LINK, text, 10, 10, 150, 20, style);
              t.add(ControlKind::edit, IDC_OTHER, "", 10, 50, 60, 12);
              return t;
          }()),
          target_(std::move(target)) {}

    bool OnInitDialog() override {
        plat::Dialog::OnInitDialog();
        if (!target_.empty()) link.SetURL(target_);
        link.SubclassDlgItem(IDC_LINK, this);
        return true;
    }
    bool OnCommand(int id, int code) override {
        commands.push_back(id);
        return plat::Dialog::OnCommand(id, code);
    }

    CHyperLinkStatic link;
    std::vector<int> commands;

private:
    std::string target_;
};

// Records what was opened and answers with a given code.
class OpenerStub {
public:
    explicit OpenerStub(int answer) {
        previous_ = CHyperLinkStatic::SetOpener([this, answer](const std::string& target) {
            opened.push_back(target);
            return answer;
        });
    }
    ~OpenerStub() { CHyperLinkStatic::SetOpener(std::move(previous_)); }
    std::vector<std::string> opened;

private:
    CHyperLinkStatic::Opener previous_;
};

void run(plat::Dialog& dialog, ScriptedDialogRunner::Script script) {
    ScriptedDialogRunner runner;
    runner.expect(IDD_LINK, std::move(script));
    dialog.DoModal();
}

TEST(HyperLinkStatic, TextAndTargetStandInForEachOther) {
    LinkDialog empty_text("", "https://example.org/help");
    run(empty_text, [&](DialogDriver& d) {
        EXPECT_EQ(d.dialog().GetDlgItemText(IDC_LINK), "https://example.org/help");
        EXPECT_TRUE(d.item(IDC_LINK)->GetStyle() & plat::SS_NOTIFY);
    });
    LinkDialog empty_target("https://example.org/", "");
    run(empty_target, [&](DialogDriver&) { EXPECT_EQ(empty_target.link.GetURL(), "https://example.org/"); });
}

TEST(HyperLinkStatic, FitsItselfToItsText) {
    struct Case {
        const char* name;
        unsigned style;
    };
    const Case cases[] = {
        {"left", plat::SS_LEFT},
        {"centred", plat::SS_CENTER},
        {"right", plat::SS_RIGHT},
        {"centred vertically", plat::SS_CENTERIMAGE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinkDialog dialog("Visit us", "", c.style);
        run(dialog, [&](DialogDriver& d) {
            const plat::Rect template_rect = d.dialog().dialog_to_pixels({10, 10, 160, 30});
            const plat::Rect r = d.item(IDC_LINK)->rect();
            EXPECT_LT(r.width(), template_rect.width());
            EXPECT_GT(r.width(), 20);
            EXPECT_LT(r.height(), template_rect.height());
            const int centre_x = (template_rect.left + template_rect.right) / 2;
            const int centre_y = (template_rect.top + template_rect.bottom) / 2;
            switch (c.style) {
                case plat::SS_CENTER: EXPECT_NEAR((r.left + r.right) / 2, centre_x, 1); break;
                case plat::SS_RIGHT: EXPECT_EQ(r.right, template_rect.right); break;
                default: EXPECT_EQ(r.left, template_rect.left); break;
            }
            if (c.style == plat::SS_CENTERIMAGE)
                EXPECT_NEAR((r.top + r.bottom) / 2, centre_y, 1);
            else
                EXPECT_EQ(r.top, template_rect.top);
        });
    }
}

TEST(HyperLinkStatic, UnderlinesWhileTheMouseIsOverIt) {
    LinkDialog dialog("Orvexa", "https://example.org/");
    run(dialog, [&](DialogDriver& d) {
        plat::DlgItem* link = d.item(IDC_LINK);
        EXPECT_FALSE(d.dialog().item_colours(*link).underline);
        d.move_to(d.centre_of(IDC_LINK));
        EXPECT_TRUE(dialog.link.is_underlined());
        EXPECT_TRUE(d.dialog().item_colours(*link).underline);
        EXPECT_TRUE(d.host().timer_running(*link, 1));
        EXPECT_EQ(d.host().item_cursor(*link), plat::IDC_ARROW);
        d.advance(45);
        EXPECT_TRUE(dialog.link.is_underlined());

        // The window's bottom-right edge still counts as over it.
        const plat::Rect screen = link->GetWindowRect();
        d.host().set_cursor_pos({screen.right, screen.bottom});
        d.advance(15);
        EXPECT_TRUE(dialog.link.is_hovering());
        d.move_away();
        d.advance(14);
        EXPECT_TRUE(dialog.link.is_hovering());
        d.advance(1);
        EXPECT_FALSE(dialog.link.is_underlined());
        EXPECT_FALSE(d.host().timer_running(*link, 1));

        dialog.link.SetLinkCursor(16006);
        d.move_to(d.centre_of(IDC_LINK));
        EXPECT_EQ(d.host().item_cursor(*link), 16006);
    });
}

TEST(HyperLinkStatic, TooltipShowsTheTargetWhileMessagesAreRelayed) {
    LinkDialog dialog("Orvexa", "https://example.org/");
    run(dialog, [&](DialogDriver& d) {
        d.move_to(d.centre_of(IDC_LINK));
        EXPECT_EQ(d.tip(), "https://example.org/");
        dialog.link.SetURL("https://example.org/other");
        EXPECT_EQ(d.tip(), "https://example.org/other");
        d.move_to(d.centre_of(IDC_OTHER));
        EXPECT_EQ(d.tip(), "");
        dialog.link.SetRelay(false);
        d.move_to(d.centre_of(IDC_LINK));
        EXPECT_EQ(d.tip(), "");
    });
}

TEST(HyperLinkStatic, ClickOpensTheTargetAndTurnsVisited) {
    OpenerStub opener(42);
    MessageBoxRecorder boxes;
    LinkDialog dialog("Orvexa", "https://example.org/");
    run(dialog, [&](DialogDriver& d) {
        plat::DlgItem* link = d.item(IDC_LINK);
        EXPECT_EQ(d.dialog().item_colours(*link).text, plat::rgb(0, 0, 255));
        d.click(IDC_LINK);
        EXPECT_EQ(opener.opened, (std::vector<std::string>{"https://example.org/"}));
        EXPECT_TRUE(dialog.link.GetVisited());
        EXPECT_EQ(d.dialog().item_colours(*link).text, plat::rgb(128, 32, 160));
        EXPECT_EQ(d.dialog().item_colours(*link).background, plat::GetSysColor(plat::COLOR_BTNFACE));
    });
    EXPECT_TRUE(boxes.boxes().empty());
    // The click is the link's own: the dialog never hears of it.
    EXPECT_EQ(std::count(dialog.commands.begin(), dialog.commands.end(), IDC_LINK), 0);
}

TEST(HyperLinkStatic, FailedOpenStaysUnvisitedAndSaysWhy) {
    struct Case {
        int code;
        std::string reason;
    };
    const Case cases[] = {
        {2, "The specified file was not found."},
        {31, "There is no application associated\nwith the given filename extension."},
        {0, "The operating system is out\nof memory or resources."},
        {20, "Unknown Error (20) occurred."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        OpenerStub opener(c.code);
        MessageBoxRecorder boxes;
        LinkDialog dialog("Orvexa", "file:///missing.htm");
        int beeps = 0;
        run(dialog, [&](DialogDriver& d) {
            d.click(IDC_LINK);
            beeps = d.host().beeps();
        });
        EXPECT_FALSE(dialog.link.GetVisited());
        EXPECT_EQ(beeps, 1);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, "Unable to open hyperlink:\n\n" + c.reason);
        EXPECT_EQ(boxes.boxes()[0].flags & plat::MB_ICONMASK, unsigned(plat::MB_ICONWARNING));
    }
}

TEST(HyperLinkStatic, WithoutAnOpenerReportsNoAssociation) {
    MessageBoxRecorder boxes;
    LinkDialog dialog("Orvexa", "https://example.org/");
    run(dialog, [&](DialogDriver& d) { d.click(IDC_LINK); });
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, CHyperLinkStatic::ErrorText(31));
}

TEST(HyperLinkStatic, EmptyTargetDoesNothingOnAClick) {
    OpenerStub opener(42);
    LinkDialog dialog("", "");
    run(dialog, [&](DialogDriver& d) { d.dialog().user_click(*d.item(IDC_LINK)); });
    EXPECT_TRUE(opener.opened.empty());
    EXPECT_FALSE(dialog.link.GetVisited());
}

}  // namespace
