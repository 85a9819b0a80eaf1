/*
 * Tests the welcome dialog's layout, its results on closing and its painting. The layout checks
 * read the dialog template right after construction, with no window open, because the constructor
 * has already fitted the picture by then. The other tests run DoModal with a script that acts
 * while the controls exist, and then read the dialog object's members. Resources come either from
 * the program's own registration or from a small table that the fixture fills for each case.
 */
#include "ui/analysis/welcome_dialog.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "framework/cad/controls/image_button.h"
#include "framework/cad/shell/framework_services.h"
#include "plat/image.h"
#include "plat/resources.h"
#include "platform/testing/scripted_dialog_runner.h"
#include "ui/analysis/analysis_resources.h"

namespace {

using plat::fake::DialogDriver;
using plat::fake::ScriptedDialogRunner;

// A 24-bit BMP of one colour, as the picture loader reads it.
std::string bmp_bytes(int width, int height) {
    // BMP rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes and are stored in 16.
    const int row = (width * 3 + 3) / 4 * 4;
    // The 54 bytes are the 14-byte file header and the 40-byte info header, so the pixels start at
    // offset 54.
    const std::uint32_t size = 54 + row * height;
    std::string b(size, '\0');
    // Writes the low byte first, as BMP requires. The pixel value 0x806040 is therefore stored as
    // 40 60 80, which BMP reads as blue, green, red; the painted colour is rgb(0x80, 0x60, 0x40),
    // the one the last test looks for.
    const auto put = [&b](std::size_t at, std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) b[at + i] = char((value >> (8 * i)) & 0xFF);
    };
    b[0] = 'B';
    b[1] = 'M';
    put(2, size, 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, width, 4);
    put(22, height, 4);
    put(26, 1, 2);
    put(28, 24, 2);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) put(54 + y * row + x * 3, 0x806040, 3);
    return b;
}

// The resources a test gives the dialog: the picture and the text as given
// (nullopt: not there).
struct Given {
    // An empty string differs from nullopt: the resource is then present but has no bytes.
    std::optional<std::string> picture;
    std::optional<std::string> text;
};

class WelcomeDialogTest : public ::testing::Test {
protected:
    // Rebuilds the fixture's table and chain and returns a reference to that chain. Each call
    // replaces what the previous one set up, so a dialog using the earlier resources should be
    // finished first.
    const plat::ResourceChain& chain_of(const Given& given) {
        table = plat::ResourceTable("welcome test");
        if (given.picture) table.add_data(kWelcomeResourceType, kWelcomePictureName, *given.picture);
        if (given.text) table.add_data(kWelcomeResourceType, kWelcomeTextName, *given.text);
        // Starts from an empty chain, as otherwise the table would be appended again for every
        // case.
        chain = plat::ResourceChain();
        chain.append(&table);
        return chain;
    }
    // Members, not locals, because the chain is given the table's address and the dialog keeps a
    // pointer to the chain.
    plat::ResourceTable table{"welcome test"};
    plat::ResourceChain chain;
};

int control_width(const plat::Dialog& dialog, int id) {
    for (const plat::ControlTemplate& c : dialog.dialog_template().controls)
        if (c.id == id) return c.rect.right - c.rect.left;
    // No control has this width, so a missing id fails the comparison in the test.
    return -1;
}
int control_left(const plat::Dialog& dialog, int id) {
    for (const plat::ControlTemplate& c : dialog.dialog_template().controls)
        if (c.id == id) return c.rect.left;
    return -1;
}

// The picture's pane keeps its height and takes the picture's shape; a
// picture no wider than the pane, or none, leaves the dialog as it is. With
// the default base units (6 by 13) the pane's 160 units are 260 pixels.
TEST_F(WelcomeDialogTest, APictureWiderThanItsPaneWidensTheDialog) {
    struct Case {
        const char* name;
        std::optional<std::string> picture;
        bool shown;
        int picture_width;  // dialog units
    };
    // In this table nullopt selects the program's own resources. The 400 by 200 picture needs 520
    // pixels of width at a height of 260, which is 346.67 dialog units, rounded to 347. The 100 by
    // 400 one needs only 65 pixels, about 43 units, so the pane stays at 120.
    const Case cases[] = {
        {"the program's own picture", std::nullopt, true, 130},
        {"a wide picture", bmp_bytes(400, 200), true, 347},
        {"a narrow picture", bmp_bytes(100, 400), true, 120},
        {"no picture", std::string(), false, 120},
        {"a damaged picture", std::string("BM\x10\x00garbage", 12), false, 120},
    };
    plat::ResourceChain program;
    RegisterAnalysisResources(program);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CWelcomeDialog dialog("Quarvel 6.0", c.picture ? &chain_of({c.picture, "{\\rtf1 Hello}"}) : &program);
        EXPECT_EQ(dialog.has_picture(), c.shown);
        EXPECT_EQ(control_width(dialog, CWelcomeDialog::IDC_PICTURE), c.picture_width);
        // For the wide picture this is 227: the dialog becomes 567 units wide and Close moves from
        // 283 to 510, while the check box stays at 7.
        const int grow = c.picture_width - 120;
        EXPECT_EQ(dialog.dialog_template().size.cx, 340 + grow);
        EXPECT_EQ(control_left(dialog, plat::IDCANCEL), 283 + grow) << "the buttons keep their place right of it";
        EXPECT_EQ(control_left(dialog, CWelcomeDialog::IDC_GETTING_STARTED), 196 + grow);
        EXPECT_EQ(control_left(dialog, CWelcomeDialog::IDC_DONT_SHOW), 7);
    }
}

// The box is read however the dialog closes; Getting Started closes it too.
TEST_F(WelcomeDialogTest, TheBoxIsReadHoweverTheDialogCloses) {
    struct Case {
        const char* name;
        bool tick;
        std::function<void(DialogDriver&)> close;
        int result;
        bool getting_started;
    };
    // Close, Escape and the close box all end with IDCANCEL; Getting Started ends with IDOK. The
    // rows that leave the box alone show that 0 is read back too.
    const Case cases[] = {
        {"Close", true, [](DialogDriver& d) { d.click(plat::IDCANCEL); }, plat::IDCANCEL, false},
        {"Escape", true, [](DialogDriver& d) { d.escape(); }, plat::IDCANCEL, false},
        {"close box", true, [](DialogDriver& d) { d.close(); }, plat::IDCANCEL, false},
        {"Close, box left", false, [](DialogDriver& d) { d.click(plat::IDCANCEL); }, plat::IDCANCEL, false},
        {"Getting Started", true, [](DialogDriver& d) { d.click(CWelcomeDialog::IDC_GETTING_STARTED); }, plat::IDOK,
         true},
        {"Getting Started, box left", false,
         [](DialogDriver& d) { d.click(CWelcomeDialog::IDC_GETTING_STARTED); }, plat::IDOK, true},
    };
    plat::ResourceChain program;
    RegisterAnalysisResources(program);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CWelcomeDialog dialog("Quarvel 6.0", &program);
        ScriptedDialogRunner runner;
        std::string caption;
        runner.expect(CWelcomeDialog::IDD, [&](DialogDriver& d) {
            // Copied out while the dialog is open, to be compared after DoModal has returned.
            caption = d.dialog().GetWindowText();
            EXPECT_FALSE(d.dialog().IsDlgButtonChecked(CWelcomeDialog::IDC_DONT_SHOW));
            if (c.tick) EXPECT_TRUE(d.click(CWelcomeDialog::IDC_DONT_SHOW));
            c.close(d);
        });
        EXPECT_EQ(dialog.DoModal(), c.result);
        EXPECT_EQ(runner.pending_scripts(), 0u);
        EXPECT_EQ(caption, "Welcome to Quarvel 6.0");
        EXPECT_EQ(dialog.m_dont_show, c.tick ? 1 : 0);
        EXPECT_EQ(dialog.m_getting_started, c.getting_started);
    }
}

// The text pane, right of the picture to the dialog's edge, shows the
// text on white inside its margin; the button shows its book icon.
TEST_F(WelcomeDialogTest, TheTextShowsOnWhiteRightOfThePicture) {
    plat::ResourceChain program;
    RegisterAnalysisResources(program);
    {
        // The program's buttons take their icons from its resources.
        UseResourceChainForImageButtons(program);
        CWelcomeDialog dialog("Quarvel 6.0", &program);
        ScriptedDialogRunner runner;
        // Counts pixels of exactly one icon colour; more than 20 of them show that the icon was
        // drawn.
        int ink = 0;
        runner.expect(CWelcomeDialog::IDD, [&](DialogDriver& d) {
            const plat::Image button = d.paint(CWelcomeDialog::IDC_GETTING_STARTED);
            for (int y = 0; y < button.height(); ++y)
                for (int x = 0; x < button.width(); ++x) ink += button.pixel(x, y) == plat::rgb(31, 58, 104);
            d.click(plat::IDCANCEL);
        });
        dialog.DoModal();
        EXPECT_GT(ink, 20) << "the book icon on the Getting Started button";
        // The button resources are set on the class, not on one button, while program is local to
        // this test. Clearing them keeps later buttons from using a chain that no longer exists.
        CImageButton::SetResources({});
    }
    struct Case {
        const char* name;
        std::optional<std::string> text;
        bool dark_text;
    };
    const Case cases[] = {
        {"a text", std::string("{\\rtf1\\ansi\\fs24 Welcome to the modeler. Draw the excavation first.\\par}"), true},
        {"no text", std::nullopt, false},
        {"an empty text", std::string(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This picture also widens the dialog, by 10 units, so the text pane is checked against a
        // picture pane that has grown.
        CWelcomeDialog dialog("Quarvel 6.0", &chain_of({bmp_bytes(120, 160), c.text}));
        ScriptedDialogRunner runner;
        runner.expect(CWelcomeDialog::IDD, [&](DialogDriver& d) {
            plat::DlgItem* pane = d.item(CWelcomeDialog::IDC_TEXT_PANE);
            plat::DlgItem* picture = d.item(CWelcomeDialog::IDC_PICTURE);
            // A failed assertion leaves the script here, before either pointer is used.
            ASSERT_NE(pane, nullptr);
            ASSERT_NE(picture, nullptr);
            // The text pane is placed in pixels: one pixel right of the picture and one short of
            // the client edge, with the same top and bottom.
            EXPECT_EQ(pane->rect().left, picture->rect().right + 1);
            EXPECT_EQ(pane->rect().top, picture->rect().top);
            EXPECT_EQ(pane->rect().bottom, picture->rect().bottom);
            EXPECT_EQ(pane->rect().right, d.dialog().client_size().cx - 1);
            EXPECT_EQ(dialog.has_text(), c.dark_text);
            const plat::Image shot = d.paint(CWelcomeDialog::IDC_TEXT_PANE);
            int dark = 0, dark_in_margin = 0, white = 0;
            const int m = CWelcomeTextPane::kMargin;
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x) {
                    const plat::Colour p = shot.pixel(x, y);
                    if (p == plat::rgb(255, 255, 255)) ++white;
                    // Adds the three colour channels: black gives 0, white 765. A grey of 100 per
                    // channel reaches 300 and no longer counts, so faint edges of letters are left
                    // out.
                    const bool is_dark = (p & 0xFF) + ((p >> 8) & 0xFF) + ((p >> 16) & 0xFF) < 300;
                    dark += is_dark;
                    // Looks at the left, top and right strips of the margin.
                    if (is_dark && (x < m || y < m || x >= shot.width() - m)) ++dark_in_margin;
                }
            // Must hold both ways: more than 50 dark pixels with a text, and no more than that
            // without one.
            EXPECT_EQ(dark > 50, c.dark_text);
            EXPECT_EQ(dark_in_margin, 0);
            EXPECT_GT(white, shot.width() * shot.height() / 2);
            // The picture pane paints the picture over all of itself.
            const plat::Image drawn = d.paint(CWelcomeDialog::IDC_PICTURE);
            // The middle and a point next to the corner both have the picture's colour, so it was
            // stretched over the pane.
            EXPECT_EQ(drawn.pixel(drawn.width() / 2, drawn.height() / 2), plat::rgb(0x80, 0x60, 0x40));
            EXPECT_EQ(drawn.pixel(1, 1), plat::rgb(0x80, 0x60, 0x40));
            d.click(plat::IDCANCEL);
        });
        dialog.DoModal();
        EXPECT_EQ(runner.pending_scripts(), 0u);
    }
}

}  // namespace
