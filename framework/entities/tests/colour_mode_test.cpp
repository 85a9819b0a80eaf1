/*
 * Checks the parts of GKT_ViewMapper that do not depend on an entity: colour mapping and
 * conversion, width scaling for printers, the print guard, and label styles kept in a registry
 * store. The expected colours pin down the rounding, which truncates each channel, while device
 * widths round to the nearest pixel. The label style tests share a fixture that gives each test
 * its own temporary store, so what one saves cannot reach another.
 */
#include "framework/entities/view_mapper.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>

#include "framework/core/registry.h"
#include "plat/image.h"
#include "plat/registry_store.h"

namespace fs = std::filesystem;

namespace {

constexpr plat::Colour kBlack = 0, kWhite = 0xFFFFFF;
constexpr plat::Colour kRed = plat::rgb(255, 0, 0), kGreen = plat::rgb(0, 255, 0), kBlue = plat::rgb(0, 0, 255);
constexpr plat::Colour kOrange = plat::rgb(255, 128, 0);

plat::Colour grey(unsigned v) { return plat::rgb(v, v, v); }

TEST(ColourMode, EachModeOnATableOfColours) {
    struct Case {
        const char* name;
        plat::Colour colour;
        bool force_white;
        plat::Colour normal, black_and_white, grey, faded;
    };
    // Forcing white changes only the black-and-white result: red turns white instead of black.
    // Grey weighs the channels differently, with full green giving 150, red 76 and blue 28. Fading
    // raises the lightness to 0.85: black becomes 216 because 0.85 * 255 = 216.75 is truncated,
    // while a grey of 230 is already lighter and stays.
    const Case cases[] = {
        {"black", kBlack, false, kBlack, kBlack, grey(0), grey(216)},
        {"white", kWhite, false, kWhite, kWhite, kWhite, kWhite},
        {"white forced", kWhite, true, kWhite, kWhite, kWhite, kWhite},
        {"red", kRed, false, kRed, kBlack, grey(76), plat::rgb(255, 178, 178)},
        {"red forced white", kRed, true, kRed, kWhite, grey(76), plat::rgb(255, 178, 178)},
        {"green", kGreen, false, kGreen, kBlack, grey(150), plat::rgb(178, 255, 178)},
        {"blue", kBlue, false, kBlue, kBlack, grey(28), plat::rgb(178, 178, 255)},
        {"a light grey stays", grey(230), false, grey(230), kBlack, grey(230), grey(230)},
    };
    GKT_ViewMapper m;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m.set_colour_mode(GKT_COLOUR_NORMAL);
        EXPECT_EQ(m.map_colour(c.colour, c.force_white), c.normal);
        m.set_colour_mode(GKT_COLOUR_BLACK_AND_WHITE);
        EXPECT_EQ(m.map_colour(c.colour, c.force_white), c.black_and_white);
        m.set_colour_mode(GKT_COLOUR_GREY);
        EXPECT_EQ(m.map_colour(c.colour, c.force_white), c.grey);
        m.set_colour_mode(GKT_COLOUR_FADED);
        EXPECT_EQ(m.map_colour(c.colour, c.force_white), c.faded);
    }
}

TEST(ColourMode, OtherModesAreRefused) {
    GKT_ViewMapper m;
    EXPECT_EQ(m.get_colour_mode(), GKT_COLOUR_NORMAL);
    // Grey is set first because it is not the default. A refused mode that fell back to normal
    // would otherwise look the same as one that was ignored.
    m.set_colour_mode(GKT_COLOUR_GREY);
    for (int mode : {100, 105, 0, -1}) m.set_colour_mode(mode);
    EXPECT_EQ(m.get_colour_mode(), GKT_COLOUR_GREY);
}

TEST(ColourMode, BlendsPerChannelTruncatingTowardZero) {
    EXPECT_EQ(GKT_ViewMapper::BlendColours(kBlack, kWhite, 50), grey(127));
    // The change is truncated, not the result. From 255 the step is -127.5, cut to -127, which
    // gives 128, while the opposite direction gives 127.
    EXPECT_EQ(GKT_ViewMapper::BlendColours(kWhite, kBlack, 50), grey(128));
    EXPECT_EQ(GKT_ViewMapper::BlendColours(kRed, kBlue, 0), kRed);
    EXPECT_EQ(GKT_ViewMapper::BlendColours(kRed, kBlue, 100), kBlue);
    // Red moves by -63.75, cut to -63, and ends at 192. Blue moves by 63.75 and ends at 63.
    EXPECT_EQ(GKT_ViewMapper::BlendColours(kRed, kBlue, 25), plat::rgb(192, 0, 63));
}

TEST(ColourMode, HslConversions) {
    EXPECT_EQ(GKT_ViewMapper::HslToColour(0.0, 0.0, 0.5), grey(127));
    // Hue is a fraction of a full turn, so 1.0 comes round to red just as 0.0 would.
    EXPECT_EQ(GKT_ViewMapper::HslToColour(1.0, 1.0, 0.5), kRed);
    EXPECT_EQ(GKT_ViewMapper::HslToColour(0.5, 1.0, 0.0), kBlack);

    double h = 0.0, s = 0.0, l = 0.0;
    GKT_ViewMapper::ColourToHsl(kBlue, h, s, l);
    // Blue lies at 240 of 360 degrees, which is 4/6 of the turn.
    EXPECT_DOUBLE_EQ(h, 4.0 / 6.0);
    EXPECT_DOUBLE_EQ(s, 1.0);
    EXPECT_DOUBLE_EQ(l, 0.5);

    // Black reaches no step past the lightness: the caller's values stay.
    h = 0.25, s = 0.75;
    GKT_ViewMapper::ColourToHsl(kBlack, h, s, l);
    EXPECT_EQ(l, 0.0);
    EXPECT_EQ(h, 0.25);
    EXPECT_EQ(s, 0.75);

    // There and back loses at most the truncation of each channel.
    for (plat::Colour c : {kRed, kGreen, kBlue, kOrange, plat::rgb(12, 200, 99), grey(77)}) {
        // Resetting keeps the previous colour's hue and saturation out of this round, since the
        // conversion may leave those outputs unwritten, as black has just shown.
        h = s = l = 0.0;
        GKT_ViewMapper::ColourToHsl(c, h, s, l);
        const plat::Colour back = GKT_ViewMapper::HslToColour(h, s, l);
        EXPECT_NEAR(int(plat::red_of(back)), int(plat::red_of(c)), 1) << std::hex << c;
        EXPECT_NEAR(int(plat::green_of(back)), int(plat::green_of(c)), 1) << std::hex << c;
        EXPECT_NEAR(int(plat::blue_of(back)), int(plat::blue_of(c)), 1) << std::hex << c;
    }
    EXPECT_EQ(GKT_ViewMapper::LightenColourTo(kBlack, 0.85), grey(216));
    // Red already has lightness 0.5, above the requested 0.4, so it comes back unchanged:
    // lightening never darkens it.
    EXPECT_EQ(GKT_ViewMapper::LightenColour(kRed, 0.4), kRed);
}

TEST(ColourMode, PrinterScalingOfWidths) {
    GKT_ViewMapper m;
    plat::Image image(10, 10);
    plat::CairoDc screen(image, 96);
    plat::CairoDc printer600(image, 600), printer300(image, 300);
    printer600.set_printing(true);
    printer300.set_printing(true);
    struct Case {
        const char* name;
        // A reference, so the printer and screen contexts are used through their base type without
        // copying; they must outlive the table.
        const plat::Dc& dc;
        int width, device;
    };
    // The factor is the printer's resolution over 96. At 600 dpi it is 6.25, so 2 pixels give
    // 12.5, rounded up to 13, and 1 pixel gives 6. At 300 dpi it is 3.125, so 3 pixels give 9.375,
    // rounded to 9. Zero stays zero rather than being raised to a minimum width.
    const Case cases[] = {
        {"screen keeps widths", screen, 5, 5},
        {"600 dpi, 2 pixels", printer600, 2, 13},
        {"600 dpi, 1 pixel", printer600, 1, 6},
        {"600 dpi, 0 pixels", printer600, 0, 0},
        {"300 dpi, 3 pixels", printer300, 3, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(m.scale_to_device(c.dc, c.width), c.device);
    }
    EXPECT_DOUBLE_EQ(m.printer_scale(printer600), 6.25);
    EXPECT_DOUBLE_EQ(m.printer_scale(screen), 1.0);

    // With no context attached there is no resolution to scale by, so the width passes through.
    // Once the 600 dpi printer is set, 4 becomes 4 * 6.25 = 25.
    EXPECT_EQ(m.scale_width(4), 4);  // no dc
    m.set_dc(&printer600);
    EXPECT_EQ(m.scale_width(4), 25);
    EXPECT_EQ(m.get_draw_context().get_device_width(2), 13);
    // The mapper is declared before the contexts and so is destroyed after them. Detaching keeps
    // it from holding a pointer to a context that is already gone.
    m.set_dc(nullptr);
}

TEST(ColourMode, PrintGuardActsOnlyForMetafileOutput) {
    GKT_ViewMapper m;
    plat::Image image(10, 10);
    plat::CairoDc dc(image);
    m.set_dc(&dc);
    {
        // The inner scope ends this guard before metafile output is switched on, so the second
        // guard starts from a clear state.
        GKT_PrintDCGuard guard(m);
        EXPECT_FALSE(guard.is_active());
    }
    m.set_metafile_output(true);
    GKT_PrintDCGuard guard(m);
    EXPECT_TRUE(guard.is_active());
    // Restoring by hand makes the guard inactive while the context is still attached. Its
    // destructor runs only after the mapper has been detached below.
    guard.restore();
    EXPECT_FALSE(guard.is_active());
    m.set_dc(nullptr);
}

// Gives each test an empty registry store in a fresh temporary directory and removes the directory
// afterwards.
class LabelStyleTest : public ::testing::Test {
protected:
    static constexpr const char* kKey = "Software\\Orvexa\\Quarvel 6.0\\Model\\Coordinates";

    void SetUp() override {
        std::string pattern = (fs::path(::testing::TempDir()) / "label-style-XXXXXX").string();
        // mkdtemp replaces the trailing X characters in place, so it needs the string's own
        // writable buffer. Afterwards pattern holds the real path.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        base_ = pattern;
        store_ = plat::RegistryStore(base_);
    }
    void TearDown() override { fs::remove_all(base_); }

    fs::path base_;
    // Built on an empty path only because the member needs a value at construction; SetUp replaces
    // it before a test body runs.
    plat::RegistryStore store_{fs::path()};
};

TEST_F(LabelStyleTest, Defaults) {
    GKT_ViewMapper m;
    // The starting values differ from the expected defaults, so an output that get_label_style
    // failed to write would be caught.
    int decimals = 0, transparent = 1;
    plat::Colour text = 1, background = 1;
    m.get_label_style(decimals, text, background, transparent);
    EXPECT_EQ(decimals, 3);
    EXPECT_EQ(text, kBlack);
    EXPECT_EQ(background, kWhite);
    EXPECT_EQ(transparent, 0);
    std::string face;
    int size = 0;
    m.get_label_font(face, size);
    EXPECT_EQ(face, "Arial");
    EXPECT_EQ(size, 9);
    EXPECT_TRUE(m.get_vertex_label_flag());
    EXPECT_FALSE(m.get_show_vertex_labels());
    EXPECT_TRUE(m.get_label_option());
}

TEST_F(LabelStyleTest, SavedStyleIsReadBackByTheNextView) {
    {
        GKT_ViewMapper m;
        m.set_label_style(5, kRed, kBlue, 1);
        m.set_vertex_label_flag(false);
        m.set_show_vertex_labels(true);
        ASSERT_TRUE(m.save_label_style(store_, kKey));
    }
    // The values as stored: 4-byte binary numbers and the face as a string.
    GKT_Registry reg(store_);
    ASSERT_TRUE(reg.open_key(kKey, false, plat::KEY_READ));
    // Each fallback passed to these reads differs from the value expected, so a missing entry
    // cannot pass as a saved one. The font was not set above, so the default face and size are
    // what gets saved.
    EXPECT_EQ(reg.read_string("fontface", ""), "Arial");
    EXPECT_EQ(reg.read_long("fontsize", 0), 9);
    EXPECT_EQ(reg.read_long("num decimals", 0), 5);
    EXPECT_EQ(reg.read_dword("fgcolor", 0), kRed);
    EXPECT_EQ(reg.read_dword("bkcolor", 0), kBlue);
    EXPECT_EQ(reg.read_int("transparent", 0), 1);
    // "show" holds the vertex label flag, and "show vertex" holds the separate show-vertex-labels
    // setting. They were saved with opposite values so that a swap would be noticed.
    EXPECT_EQ(reg.read_int("show", 1), 0);
    EXPECT_EQ(reg.read_int("show vertex", 0), 1);

    GKT_ViewMapper next;
    ASSERT_TRUE(next.load_label_style(store_, kKey));
    int decimals = 0, transparent = 0;
    plat::Colour text = 0, background = 0;
    next.get_label_style(decimals, text, background, transparent);
    EXPECT_EQ(decimals, 5);
    EXPECT_EQ(text, kRed);
    EXPECT_EQ(background, kBlue);
    EXPECT_EQ(transparent, 1);
    EXPECT_FALSE(next.get_vertex_label_flag());
    EXPECT_TRUE(next.get_show_vertex_labels());
}

TEST_F(LabelStyleTest, MissingKeyOrUnusableValuesKeepTheStyle) {
    GKT_ViewMapper m;
    EXPECT_FALSE(m.load_label_style(store_, kKey));
    EXPECT_EQ(m.label_style().decimals, 3);

    GKT_Registry reg(store_);
    // The key does not exist yet, as the failed load above shows, so this call has to create it.
    ASSERT_TRUE(reg.open_key(kKey, true, plat::KEY_ALL_ACCESS));
    reg.write_string("fontface", "");
    reg.write_long("fontsize", -4);
    reg.write_long("num decimals", 400);
    // This value has bits above the 24 that make up a colour, so it is rejected and the text stays
    // black.
    reg.write_dword("fgcolor", 0xFF000000u);
    reg.write_string("bkcolor", "blue");  // not a number
    reg.write_int("show vertex", 1);
    // Loading succeeds as soon as the key opens, and entries are judged one by one. Five unusable
    // ones keep the current style, the absent "show" leaves its flag true, and the valid "show
    // vertex" still takes effect.
    ASSERT_TRUE(m.load_label_style(store_, kKey));
    const GKT_ViewMapper::LabelStyle& s = m.label_style();
    EXPECT_EQ(s.face, "Arial");
    EXPECT_EQ(s.size, 9);
    EXPECT_EQ(s.decimals, 3);
    EXPECT_EQ(s.text_colour, kBlack);
    EXPECT_EQ(s.background, kWhite);
    EXPECT_TRUE(m.get_vertex_label_flag());
    EXPECT_TRUE(m.get_show_vertex_labels());
}

}  // namespace
