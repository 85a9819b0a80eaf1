/*
 * Draws a three-part print line into a recording device context, and saves and reloads its font
 * and texts through a registry store in a temporary folder. The first test reads the recorded
 * calls back by name, so it checks text, flags, colour and the order of font selections without a
 * printer. The second writes with one object and reads with another, so a value can only arrive
 * through the registry. The same serialize call does both, steered by the registry's storing flag.
 */
#include "framework/cad/print/header_footer_text.h"

#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "framework/cad/print/print_variables.h"
#include "framework/core/registry.h"
#include "plat/print.h"
#include "plat/registry_store.h"
#include "platform/testing/recording_dc.h"

namespace {

namespace fs = std::filesystem;

TEST(HeaderFooterText, DrawsThreeAlignedTextsOnOneLine) {
    GKT_PrintVariables variables;
    GKT_HeaderFooterText footer;
    footer.set_variables(&variables);
    // The colour set here differs from the context's own colour below, so a draw that forgot to
    // apply or to restore it would show.
    footer.set_font("Liberation Serif", 12, true, true, 0, plat::rgb(0, 0, 255));
    footer.set_left_text("Left");
    footer.set_center_text("Page $CurrentPage");
    footer.set_right_text("$$ right");
    RecordingDc dc({2000, 2000}, 300);
    dc.SetTextColor(plat::rgb(9, 9, 9));
    plat::PrintInfo info;
    info.current_page = 4;
    GKT_PrintSettings settings;
    footer.draw(dc, {100, 50, 1900, 150}, info, settings);

    const std::vector<std::size_t> texts = dc.find("DrawText");
    ASSERT_EQ(texts.size(), 3u);
    const unsigned line = plat::DT_SINGLELINE | plat::DT_VCENTER | plat::DT_NOPREFIX;
    // All three texts get the same full rectangle; the alignment flag alone keeps them apart.
    // "$CurrentPage" becomes 4 from the print info, and "$$" gives a single dollar sign.
    const std::pair<const char*, unsigned> expected[] = {
        {"Left", plat::DT_LEFT | line}, {"Page 4", plat::DT_CENTER | line}, {"$ right", plat::DT_RIGHT | line}};
    for (std::size_t i = 0; i < 3; ++i) {
        const RecordingDc::Call& call = dc.calls()[texts[i]];
        EXPECT_EQ(call.text, expected[i].first);
        EXPECT_EQ(call.args, (std::vector<int>{100, 50, 1900, 150, int(expected[i].second)}));
        EXPECT_EQ(call.colour, plat::rgb(0, 0, 255));
    }
    // The font as the printer sees 12 points; everything put back afterwards.
    EXPECT_EQ(dc.GetFont(), plat::Font{});
    EXPECT_EQ(dc.GetTextColor(), plat::rgb(9, 9, 9));
    EXPECT_EQ(dc.GetBkMode(), plat::OPAQUE);
    const std::vector<std::size_t> fonts = dc.find("SelectFont");
    // One selection sets the font and a second puts the old one back. The height is -12 * 300 / 72
    // = -50; the minus sign asks for character height rather than cell height.
    ASSERT_EQ(fonts.size(), 2u);
    EXPECT_EQ(dc.calls()[fonts[0]].text, "Liberation Serif");
    EXPECT_EQ(dc.calls()[fonts[0]].args[0], -50);
    EXPECT_EQ(dc.calls()[fonts[0]].args[3], plat::FW_BOLD);

    GKT_HeaderFooterText plain;
    plain.set_center_text("$CurrentPage");
    RecordingDc other({2000, 2000}, 300);
    plain.draw(other, {0, 0, 100, 10}, info, settings);
    EXPECT_EQ(other.texts(), std::vector<std::string>{"$CurrentPage"}) << "without variables the text stays";
}

TEST(HeaderFooterText, KeepsItsFontAndTextsInTheRegistry) {
    // The process id in the name keeps test processes running at the same time out of each other's
    // folder.
    const fs::path root = fs::path(::testing::TempDir()) / ("header_footer_" + std::to_string(::getpid()));
    fs::remove_all(root);
    plat::RegistryStore store(root);
    const std::string key = "Software\\Orvexa\\Test\\Print Settings\\Header";
    GKT_Registry registry(store);
    ASSERT_TRUE(registry.open_key(key, true, plat::KEY_ALL_ACCESS));

    GKT_HeaderFooterText written;
    written.set_font("Courier New", 11, true, false, 0x1EE, plat::rgb(1, 2, 3));
    written.set_left_text("$FilenameOnly");
    written.set_center_text("Centre");
    written.set_right_text("Page $CurrentPage");
    registry.set_storing(true);
    written.serialize_registry(registry);

    GKT_HeaderFooterText read;
    registry.set_storing(false);
    read.serialize_registry(registry);
    std::string face;
    int size = 0, char_set = 0;
    // Each starts as the opposite of the stored value, so a read that left them alone would fail.
    bool bold = false, italic = true;
    plat::Colour colour = 0;
    read.get_font(face, size, bold, italic, char_set, colour);
    EXPECT_EQ(face, "Courier New");
    EXPECT_EQ(size, 11);
    EXPECT_TRUE(bold);
    EXPECT_FALSE(italic);
    EXPECT_EQ(char_set, 0xEE) << "the low byte of the character set";
    EXPECT_EQ(colour, plat::rgb(1, 2, 3));
    EXPECT_EQ(read.get_left_text(), "$FilenameOnly");
    EXPECT_EQ(read.get_center_text(), "Centre");
    EXPECT_EQ(read.get_right_text(), "Page $CurrentPage");
    // The default of -1 tells a missing value from a stored false.
    EXPECT_EQ(registry.read_int("Bold", -1), 1);

    // Missing values keep what is there; a face name longer than the
    // platform allows is cut.
    ASSERT_TRUE(registry.delete_value("Center Text"));
    // The 40 characters come back as 31, since the platform's face name field holds 32 with its
    // terminator.
    ASSERT_TRUE(registry.write_string("Font Name", std::string(40, 'F')));
    GKT_HeaderFooterText partial;
    partial.set_center_text("kept");
    partial.serialize_registry(registry);
    EXPECT_EQ(partial.get_center_text(), "kept");
    partial.get_font(face, size, bold, italic, char_set, colour);
    EXPECT_EQ(face, std::string(31, 'F'));

    // After a reset the loaded face and the kept centre text must both be gone.
    partial.reset();
    partial.get_font(face, size, bold, italic, char_set, colour);
    EXPECT_EQ(face, "Tahoma");
    EXPECT_EQ(size, 8);
    EXPECT_EQ(char_set, 1);
    EXPECT_EQ(partial.get_center_text(), "");
    fs::remove_all(root);
}

}  // namespace
