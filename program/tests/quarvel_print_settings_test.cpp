// The program's print settings on a settings store of a test's own.
#include "app/quarvel_print_settings.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/cad/print/print_variables.h"
#include "framework/core/registry.h"
#include "plat/print.h"
#include "plat/registry_store.h"

namespace {

namespace fs = std::filesystem;
using Settings = CQuarvelPrintSettings;

// Exercises the program's print settings on a registry store kept in a temporary folder: defaults,
// unit conversion, the bands of a page, storage, and the profile a printable brings. The tests
// build settings through start(), change them by a round trip of GetPageSetupData and
// SetPageSetupData, and read the result from a profile's layout or from the getters of a printout.
// Settings started later in a test use the same store, so they see what was saved before, as a
// restarted program would. Printouts go by index (0 model view, 1 Info Viewer, 2 chart), while
// bands and printables carry a kind.
constexpr const char kParentKey[] = "Software\\Orvexa\\Quarvel 6.0\\Model\\";
constexpr const char kKey[] = "Software\\Orvexa\\Quarvel 6.0\\Model\\Print Settings";

class PrintSettingsTest : public ::testing::Test {
protected:
    PrintSettingsTest() {
        // The test's own name is part of the folder, so tests running side by side do not share a
        // store. Emptying it first drops what an interrupted run left behind.
        folder = fs::temp_directory_path() /
                 ("quarvel_print_settings_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder);
        store = std::make_unique<plat::RegistryStore>(folder);
    }
    ~PrintSettingsTest() override { fs::remove_all(folder); }

    // A start of the program: the key given, the profiles read.
    std::unique_ptr<Settings> start(bool inches = true) {
        // The settings receive plain pointers to the fixture's store, variables and printer, so
        // they must not outlive the fixture.
        auto settings = std::make_unique<Settings>(store.get(), &variables);
        settings->set_locale_in_inches(inches);
        settings->set_printer(&printer);
        settings->set_registry_key(kParentKey);
        // Comes last: the profiles take their units from the locale and their stored values from
        // the key, so both must be set by now.
        settings->CreateDefaultProfiles();
        return settings;
    }
    GKT_PageLayout profile(const Settings& settings, int index) const {
        GKT_PageLayout layout;
        settings.get_profile(index, layout);
        return layout;
    }
    // Also used on keys that do not exist yet, to plant values before a start. Whether a key
    // exists is therefore asked of the store itself and not through this helper.
    GKT_Registry at(const std::string& key) const {
        GKT_Registry registry(*store);
        registry.open_key(key, true, plat::KEY_ALL_ACCESS);
        return registry;
    }

    fs::path folder;
    std::unique_ptr<plat::RegistryStore> store;
    // The plain base variables, without the model's. Names such as $ProjectTitle are unknown to
    // them, so the tests compare header and footer texts unexpanded.
    GKT_PrintVariables variables;
    plat::PageSetup printer;  // A4 portrait
};

TEST_F(PrintSettingsTest, EachPrintoutStartsFromItsOwnDefaults) {
    struct Case {
        int index;
        const char* name;
        bool portrait, borders;
        const char *header_left, *header_center, *header_right, *footer_left, *footer_right;
    };
    const Case cases[] = {
        {0, "Model View", false, true, "$ProjectTitle", "", "$StageName ($StageNumber of $NumberOfStages)",
         "$PathAndFilename", "$DateTimePrinted"},
        {1, "Info Viewer", true, false, "$ProjectTitle", "", "Page $CurrentPage of $NumberOfPages",
         "$PathAndFilename", "$DateTimePrinted"},
        {2, "Chart View", false, true, "", "$ProjectTitle", "", "$PathAndFilename", "$DateTimePrinted"},
    };
    // Nothing is saved between the two starts, so the second also shows defaults, now for the
    // other locale.
    for (const bool inches : {true, false}) {
        auto settings = start(inches);
        ASSERT_EQ(settings->get_profile_count(), 2) << "the chart has no profile";
        EXPECT_EQ(settings->get_current_profile(), 0);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (inches ? " in inches" : " in millimetres"));
            GKT_PageLayout layout;
            // The chart has no profile to fetch, so its layout is filled on request. Its header,
            // footer and switches are still reached by index 2, like those of the other printouts.
            if (c.index == 2) settings->SetChartViewDefaults(layout, false);
            else layout = profile(*settings, c.index);
            EXPECT_EQ(layout.get_name(), c.name);
            EXPECT_EQ(layout.get_kind(), Settings::IndexToKind(c.index));
            EXPECT_EQ(layout.is_portrait(), c.portrait);
            EXPECT_EQ(layout.is_inches(), inches);
            EXPECT_EQ(settings->print_borders(c.index), c.borders);
            EXPECT_TRUE(settings->print_header(c.index) && settings->print_footer(c.index));
            // The same height in both units: 0.25 in x 25.4 = 6.35 mm.
            EXPECT_DOUBLE_EQ(settings->header_height(c.index), inches ? 0.25 : 6.35);
            EXPECT_DOUBLE_EQ(settings->footer_height(c.index), inches ? 0.25 : 6.35);
            const GKT_HeaderFooterText& header = settings->header(c.index);
            const GKT_HeaderFooterText& footer = settings->footer(c.index);
            EXPECT_EQ(header.get_left_text(), c.header_left);
            EXPECT_EQ(header.get_center_text(), c.header_center);
            EXPECT_EQ(header.get_right_text(), c.header_right);
            EXPECT_EQ(footer.get_left_text(), c.footer_left);
            EXPECT_EQ(footer.get_center_text(), "");
            EXPECT_EQ(footer.get_right_text(), c.footer_right);
            std::string face;
            int size = 0, char_set = 0;
            bool bold = true, italic = true;
            plat::Colour colour = 1;
            header.get_font(face, size, bold, italic, char_set, colour);
            EXPECT_EQ(face, "Tahoma");
            EXPECT_EQ(size, 8);
            EXPECT_EQ(header.get_variables(), &variables);
            EXPECT_EQ(header.get_band_number(), Settings::kHeaderBand);
            EXPECT_EQ(footer.get_band_number(), Settings::kFooterBand);
        }
    }
    EXPECT_EQ(Settings::KindToIndex(2), 1);
    EXPECT_EQ(Settings::KindToIndex(3), 2);
    // Values out of range fall back to the model view: the unknown kind 7 gives index 0, and the
    // unknown index 5 gives kind 1.
    EXPECT_EQ(Settings::KindToIndex(7), 0);
    EXPECT_EQ(Settings::IndexToKind(5), 1);
}

// Switching the Info Viewer's profile to millimetres converts its margins
// and its header and footer heights; back to inches restores them.
TEST_F(PrintSettingsTest, AUnitSwitchConvertsMarginsAndHeights) {
    auto settings = start(true);
    // The page setup data are those of the current profile, so the Info Viewer's must be selected
    // before they are read.
    settings->select_profile(1, false);
    CPageSetupData data;
    settings->GetPageSetupData(data);
    EXPECT_EQ(data.profile_index, 1);
    EXPECT_TRUE(data.portrait && data.inches);
    // The margins are still in inches when the unit flag changes below. SetPageSetupData converts
    // them from the profile's old unit: 1.0 becomes 25.4 and 0.5 becomes 12.7.
    data.margins = {1.0, 0.5, 1.0, 0.5};
    data.inches = false;
    settings->SetPageSetupData(data, true);
    GKT_PageLayout layout = profile(*settings, 1);
    EXPECT_FALSE(layout.is_inches());
    EXPECT_DOUBLE_EQ(layout.get_margins().left, 25.4);
    EXPECT_DOUBLE_EQ(layout.get_margins().top, 12.7);
    EXPECT_DOUBLE_EQ(settings->header_height(1), 6.35);
    EXPECT_DOUBLE_EQ(settings->footer_height(1), 6.35);
    // The bands' inner margin is not converted but has a value for each unit: 0.06 in would give
    // 1.524 mm, and the layout uses 1.5.
    EXPECT_DOUBLE_EQ(layout.children().front().get_inner_margin(), 1.5);
    EXPECT_TRUE(printer.is_portrait()) << "the profile's orientation is on the printer";
    EXPECT_DOUBLE_EQ(settings->header_height(0), 0.25) << "the model view's own stay";

    // Read again, because the margins are now in millimetres. Sending the old inch values with the
    // inch flag set would convert them wrongly.
    settings->GetPageSetupData(data);
    data.inches = true;
    settings->SetPageSetupData(data, false);
    // Compared with a tolerance, since multiplying and dividing by 25.4 may not return exactly the
    // same double.
    EXPECT_NEAR(settings->header_height(1), 0.25, 1e-12);
    EXPECT_NEAR(profile(*settings, 1).get_margins().left, 1.0, 1e-12);
}

// The page is the header band, the body and the footer band, stacked; a
// band switched off leaves its room to the body.
TEST_F(PrintSettingsTest, TheBandsStackAroundTheBody) {
    auto settings = start(true);
    // At 300 dots per inch, 2550 by 3300 pixels make 8.5 by 11 inches.
    const GKT_DeviceMetrics metrics{0, 0, 300, 300, 2550, 3300, 2550, 3300};
    struct Case {
        const char* name;
        bool header, footer;
        // The expected cells from top to bottom; 1 is the model view's own kind, which marks the
        // body.
        std::vector<int> bands;
    };
    const Case cases[] = {
        {"both bands", true, true, {Settings::kHeaderBand, 1, Settings::kFooterBand}},
        {"no header", false, true, {1, Settings::kFooterBand}},
        {"no footer", true, false, {Settings::kHeaderBand, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPageSetupData data;
        // The same settings serve all the cases. Both switches and the margins are set again in
        // each, so a band switched off in one case is back in the next.
        settings->GetPageSetupData(data);
        data.margins = {0.5, 1.0, 0.5, 1.0};
        data.print_header = c.header;
        data.print_footer = c.footer;
        settings->SetPageSetupData(data, false);
        const GKT_PageLayout layout = profile(*settings, 0);
        ASSERT_TRUE(layout.is_split());
        ASSERT_EQ(layout.children().size(), c.bands.size());
        for (std::size_t i = 0; i < c.bands.size(); ++i) {
            const GKT_LayoutCell& cell = layout.children()[i];
            EXPECT_EQ(cell.get_band(), c.bands[i]);
            if (cell.get_band() == 1) {
                EXPECT_TRUE(cell.get_border()) << "the model view's borders";
                // The body takes a share of what is left, while the bands have a fixed size. That
                // is how the body grows when a band is switched off.
                EXPECT_EQ(cell.get_size_mode(), GKT_LayoutCell::size_share);
            } else {
                EXPECT_FALSE(cell.get_border());
                EXPECT_DOUBLE_EQ(cell.get_inner_margin(), 0.06);
                EXPECT_DOUBLE_EQ(cell.get_size(), 0.25);
            }
        }
        const plat::Rect page = GKT_PrintSettings::page_rect(layout.get_margins(), true, metrics);
        const std::vector<plat::Rect> rects = layout.child_rects(page, 300, 300);
        // The rectangles come in the order of the cells, so the body is second below a header and
        // first without one.
        const std::size_t body = c.header ? 1 : 0;
        // A quarter inch at 300 dpi, less the pixel between the cells.
        if (c.header) EXPECT_NEAR(rects[0].height(), 75, 1);
        // The band is 0.25 x 300 = 75 pixels high; 70 leaves room for the pixel between the cells
        // and for rounding.
        if (c.header) EXPECT_GT(rects[body].top, page.top + 70);
        else EXPECT_EQ(rects[body].top, page.top) << "the body at the top margin";
        if (c.footer) EXPECT_LT(rects[body].bottom, page.bottom - 70);
        else EXPECT_GE(rects[body].bottom, page.bottom - 1);
    }
}

TEST_F(PrintSettingsTest, ProfilesGoToTheStoreAndComeBack) {
    {
        // These settings end with the block, so what the next ones show has come through the store
        // and not from this object.
        auto settings = start(true);
        CPageSetupData data;
        settings->GetPageSetupData(data);
        data.margins = {0.75, 0.5, 0.75, 0.5};
        data.print_footer = false;
        settings->SetPageSetupData(data, false);
        GKT_HeaderFooterText header;
        double height = 0;
        // Text and height are fetched and given back together. The true picks the header, here
        // that of the model view, since no other profile was selected.
        settings->GetHeaderFooterText(true, header, height);
        header.set_center_text("Tunnel $StageName");
        settings->SetHeaderFooterText(true, header, 0.5);
        settings->SaveAllProfiles();
    }
    // A printout's values lie under a key with its profile's name, those of its bands in the
    // subkeys Header and Footer.
    const std::string model = std::string(kKey) + "\\Model View";
    for (const std::string& key : {model, model + "\\Header", model + "\\Footer"})
        EXPECT_TRUE(store->key_exists(plat::HKEY_CURRENT_USER, key)) << key;
    struct Value {
        std::string key, name;
    };
    const Value values[] = {
        {model, "Margin Left"},        {model, "Margin Top"},          {model, "Margin Right"},
        {model, "Margin Bottom"},      {model, "Portrait Orientation"}, {model, "Measure In Inches"},
        {model, "Print Borders"},      {model + "\\Header", "Print"},   {model + "\\Header", "Height"},
        {model + "\\Header", "Font Name"}, {model + "\\Header", "Center Text"}, {model + "\\Footer", "Print"},
        {model + "\\Footer", "Left Text"},
    };
    // These names are the stored format: if one is changed, the value saved under the old name is
    // no longer found.
    for (const Value& v : values) EXPECT_TRUE(at(v.key).value_exists(v.name)) << v.key << " " << v.name;

    auto again = start(true);
    EXPECT_DOUBLE_EQ(profile(*again, 0).get_margins().left, 0.75);
    EXPECT_EQ(again->header(0).get_center_text(), "Tunnel $StageName");
    EXPECT_DOUBLE_EQ(again->header_height(0), 0.5);
    EXPECT_FALSE(again->print_footer(0));
    EXPECT_EQ(profile(*again, 0).children().size(), 2u) << "no footer band";
    // The borders switch is kept by the settings and shown on the body's cell, not on the layout
    // itself.
    EXPECT_FALSE(profile(*again, 0).get_border()) << "the layout keeps no borders value";

    // Restoring must both reset the values in memory and remove the stored keys. The checks on
    // this object show the first, the new start below the second: the left margin is 0 again, not
    // 0.75.
    again->RestoreDefaults(true);
    for (const std::string& key : {model, model + "\\Header", model + "\\Footer"})
        EXPECT_FALSE(store->key_exists(plat::HKEY_CURRENT_USER, key)) << key;
    EXPECT_EQ(again->header(0).get_center_text(), "");
    EXPECT_TRUE(again->print_footer(0));
    auto restarted = start(true);
    EXPECT_EQ(restarted->header(0).get_center_text(), "");
    EXPECT_DOUBLE_EQ(profile(*restarted, 0).get_margins().left, 0.0);
}

// The borders switch of a printout is its user's choice and survives a restart.
TEST_F(PrintSettingsTest, TheBordersSwitchIsReadBackAtStart) {
    {
        auto settings = start(true);
        // The Info Viewer has no borders by default, so finding them on after a restart proves
        // that the choice was stored. The model view's default would hide a loss.
        settings->select_profile(1, false);
        CPageSetupData data;
        settings->GetPageSetupData(data);
        EXPECT_FALSE(data.print_borders);
        data.print_borders = true;
        settings->SetPageSetupData(data, false);
        // Saves the selected profile, here the Info Viewer's.
        settings->SaveCurrentProfile();
    }
    auto again = start(true);
    EXPECT_TRUE(again->print_borders(1));
    // Cell 1 is the body, as the header band is on by default and takes cell 0.
    EXPECT_TRUE(profile(*again, 1).children()[1].get_border());
    EXPECT_TRUE(again->print_borders(0)) << "the model view's default";
}

// Stored values that cannot print give way to the defaults or are kept
// within what prints; the profiles are made all the same.
TEST_F(PrintSettingsTest, UnreadableStoredValuesKeepTheDefaults) {
    const std::string model = std::string(kKey) + "\\Model View";
    const double nan = std::numeric_limits<double>::quiet_NaN();
    {
        // The values are planted before the settings exist, because the profiles are read during
        // start().
        GKT_Registry layout = at(model);
        layout.write_double("Margin Left", nan);
        layout.write_double("Margin Top", -2.0);
        layout.write_double("Margin Right", 500.0);
        layout.write_string("Margin Bottom", "wide");
        GKT_Registry header = at(model + "\\Header");
        header.write_double("Height", -1.0);
        header.write_long("Font Size", 1000);
        // A text of 10000 characters is refused and the default "$ProjectTitle" stays. The right
        // text below is odd but printable, so it is kept as it is.
        store->set_value(plat::HKEY_CURRENT_USER, model + "\\Header", "Left Text", plat::REG_SZ, std::string(10000, 'x'));
        header.write_string("Right Text", "$Unknown and $");
        GKT_Registry footer = at(model + "\\Footer");
        footer.write_double("Height", nan);
        footer.write_long("Font Size", 0);
        // The switch is stored with a type that is not a number; it reads as its default, on.
        store->set_value(plat::HKEY_CURRENT_USER, model + "\\Footer", "Print", plat::REG_BINARY, "\x01\x02");
    }
    auto settings = start(true);
    ASSERT_EQ(settings->get_profile_count(), 2);
    const GKT_PageMargins margins = profile(*settings, 0).get_margins();
    EXPECT_EQ(margins.left, 0.0);
    EXPECT_EQ(margins.top, 0.0);
    // A margin that is too large is cut down instead of dropped. The model view prints landscape,
    // so the limit comes from the long side of A4: 297 mm / 25.4 = 11.69 in. The NaN, the negative
    // number and the word give 0.
    EXPECT_LE(margins.right, 11.7) << "within the A4 paper's landscape width";
    EXPECT_GT(margins.right, 11.0);
    EXPECT_EQ(margins.bottom, 0.0);
    EXPECT_DOUBLE_EQ(settings->header_height(0), 0.25);
    EXPECT_DOUBLE_EQ(settings->footer_height(0), 0.25);
    EXPECT_TRUE(settings->print_footer(0));
    EXPECT_EQ(settings->header(0).get_left_text(), "$ProjectTitle");
    for (const auto* text : {&settings->header(0), &settings->footer(0)}) {
        std::string face;
        // Starts at 0, outside the accepted range, so the check fails if get_font does not set it.
        // The stored sizes were 1000 for the header and 0 for the footer.
        int size = 0, char_set = 0;
        bool bold = false, italic = false;
        plat::Colour colour = 0;
        text->get_font(face, size, bold, italic, char_set, colour);
        EXPECT_GE(size, 1);
        EXPECT_LE(size, 72);
    }
    // An unknown name and a lone dollar sign expand to themselves, so the text prints as it was
    // typed.
    plat::PrintInfo info;
    EXPECT_EQ(variables.expand(settings->header(0).get_right_text(), info), "$Unknown and $");
}

TEST_F(PrintSettingsTest, APrintableBringsItsPrintoutsProfileAndBands) {
    auto settings = start(true);
    // With no printable attached, neither band is found, although the settings hold a header and a
    // footer for each printout.
    settings->AttachPrintable(nullptr);
    EXPECT_EQ(settings->find_band(Settings::kHeaderBand), nullptr);
    EXPECT_EQ(settings->find_band(Settings::kFooterBand), nullptr);

    struct Case {
        int kind;
        int profile;
        bool portrait;
    };
    // The Info Viewer goes first: profile 0 is already current after a start, so in this order
    // both cases have to change the profile and the paper's orientation.
    const Case cases[] = {{Settings::kInfoViewerKind, 1, true}, {Settings::kModelViewKind, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        GKT_PrintBand band;
        band.set_band_number(c.kind);
        // The two calls together select the profile of the band's kind, turn the printer to its
        // orientation, and make the band findable along with the header and footer of the same
        // printout.
        settings->before_print_command(&band);
        settings->set_band(&band);
        EXPECT_EQ(settings->get_current_profile(), c.profile);
        EXPECT_EQ(printer.is_portrait(), c.portrait);
        EXPECT_EQ(settings->find_band(c.kind), &band);
        EXPECT_EQ(settings->find_band(Settings::kHeaderBand), &settings->header(Settings::KindToIndex(c.kind)));
        EXPECT_EQ(settings->find_band(Settings::kFooterBand), &settings->footer(Settings::KindToIndex(c.kind)));
    }
    GKT_PrintBand chart;
    chart.set_band_number(Settings::kChartViewKind);
    // The chart's kind stands for index 2, but the profiles end at 1, so the current one is still
    // 0 afterwards.
    settings->SelectProfileForPrintable(&chart);
    EXPECT_EQ(settings->get_current_profile(), 0) << "no profile of the chart's";
}

}  // namespace
