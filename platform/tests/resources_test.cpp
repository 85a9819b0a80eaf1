/*
 * Tests how a ResourceChain finds an entry in one of two ResourceTables and turns it into a usable
 * object or an error text. The fixture chains the program's table ahead of the framework's; a test
 * then adds entries to the tables and reads them back through the chain. Raw lookups such as
 * find_menu return a pointer, null when nothing matches, while loading a menu, toolbar, bitmap or
 * cursor returns a Loaded value that carries either the object or the reason for the failure.
 * gtest builds a new fixture for each test, so entries do not leak from one to the next.
 */
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "plat/resources.h"
#include "platform/testing/temp_folder.h"

namespace {

using plat::Image;
using plat::ResourceChain;
using plat::ResourceTable;
using plat::ToolbarResource;

class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        framework_.add_strings({{33041, "GRID\nGrid on or off"}, {57600, "Create a new document\nNew"}});
        // Id 57600 is in both tables with different texts, so the order of the chain decides which
        // one is returned. Id 33041 is in the framework's table alone and shows the fall through
        // to the second table.
        program_.add_string(57600, "Create a new model\nNew Model");
        chain_.append(&program_);
        chain_.append(&framework_);
    }

    // The chain is given the addresses of these two tables. They are declared before it, so they
    // are destroyed after it.
    ResourceTable program_{"program"};
    ResourceTable framework_{"framework"};
    ResourceChain chain_;
};

TEST_F(ResourcesTest, TheProgramsTablesComeBeforeTheFrameworks) {
    EXPECT_EQ(chain_.load_string(57600), "Create a new model\nNew Model");
    EXPECT_EQ(chain_.load_string(33041), "GRID\nGrid on or off");
    // An absent id gives no value here, whereas string_or_empty turns the same miss into an empty
    // string.
    EXPECT_FALSE(chain_.load_string(1).has_value());
    EXPECT_EQ(chain_.string_or_empty(1), "");

    // Taking the program's table out uncovers the framework's text under the same id.
    chain_.remove(&program_);
    EXPECT_EQ(chain_.load_string(57600), "Create a new document\nNew");
    chain_.prepend(&program_);
    chain_.prepend(&program_);  // once only
    // The framework's table and one entry for the program's make 2; a repeated entry would make 3.
    EXPECT_EQ(chain_.tables().size(), 2u);
}

TEST_F(ResourcesTest, DataOfTheProgramsOwnTypesKeepTheirBytes) {
    // The length 7 is given because the third byte is zero: built from the literal alone, the
    // string would end after two bytes.
    const std::string bytes("\xff\xd8\0text", 7);
    framework_.add_data("WELCOMESCREEN", "WELCOME_TEXT", "{\\rtf1 framework}");
    program_.add_data("WELCOMESCREEN", "WELCOME_PICTURE", bytes);
    program_.add_data("WELCOMESCREEN", "WELCOME_TEXT", "{\\rtf1 program}");
    // This has to be an ASSERT, because the next line dereferences the pointer.
    ASSERT_NE(chain_.find_data("WELCOMESCREEN", "WELCOME_PICTURE"), nullptr);
    EXPECT_EQ(*chain_.find_data("WELCOMESCREEN", "WELCOME_PICTURE"), bytes);
    EXPECT_EQ(*chain_.find_data("WELCOMESCREEN", "WELCOME_TEXT"), "{\\rtf1 program}");
    EXPECT_EQ(chain_.find_data("WELCOMESCREEN", "NONE"), nullptr);
    // WELCOME_TEXT exists, but under another type: type and name must both match.
    EXPECT_EQ(chain_.find_data("OTHER", "WELCOME_TEXT"), nullptr);
}

TEST(SplitPrompt, CutsAtTheFirstLineBreak) {
    struct Case {
        const char* text;
        const char* status;
        const char* tip;
    };
    // Without a line break the whole text is the status and the tip is empty; with a leading break
    // it is the other way round. Later breaks stay in the tip, so "a\nb\nc" gives "a" and "b\nc".
    const Case cases[] = {
        {"Open a model\nOpen", "Open a model", "Open"},
        {"Only status", "Only status", ""},
        {"\nOnly tip", "", "Only tip"},
        {"a\nb\nc", "a", "b\nc"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto [status, tip] = plat::split_prompt(c.text);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(tip, c.tip);
    }
}

TEST_F(ResourcesTest, MenusAreTablesOfItemsAndPopups) {
    framework_.add_menu(
        22006, {{plat::menu_popup("PromptLine", {plat::menu_command(33026, "&Absolute"), plat::menu_separator(),
                                                 plat::menu_command(33028, "&Polar", 0x8)}),
                 plat::menu_popup("DrawingToolsEraser", {plat::menu_command(33029, "Delete all")})}});
    const plat::MenuTemplate* menu = chain_.find_menu(22006);
    ASSERT_NE(menu, nullptr);
    const plat::MenuTemplateItem* prompt = menu->find_popup("PromptLine");
    ASSERT_NE(prompt, nullptr);
    // The separator counts as an item, which puts the Polar command at index 2.
    ASSERT_EQ(prompt->items.size(), 3u);
    EXPECT_EQ(prompt->items[1].kind, plat::MenuTemplateItem::Kind::separator);
    EXPECT_EQ(prompt->items[2].id, 33028u);
    EXPECT_EQ(prompt->items[2].flags, 0x8u);
    EXPECT_EQ(menu->find_popup("Developer"), nullptr);
    EXPECT_EQ(chain_.find_menu(1), nullptr);
}

TEST_F(ResourcesTest, AMenuTemplateBuildsTheMenuItDescribes) {
    framework_.add_menu(
        22006, {{plat::menu_popup("PromptLine", {plat::menu_command(33026, "&Absolute", plat::MF_CHECKED),
                                                 plat::menu_separator(),
                                                 plat::menu_popup("More", {plat::menu_command(33028, "&Polar")},
                                                                  plat::MF_GRAYED)}),
                 plat::menu_command(33029, "Delete all", plat::MF_POPUP)}});
    const plat::Loaded<plat::Menu> menu = chain_.load_menu(22006);
    ASSERT_TRUE(menu.ok());
    ASSERT_EQ(menu.value->item_count(), 2);
    const plat::Menu* prompt = menu.value->sub_menu(0);
    ASSERT_NE(prompt, nullptr);
    ASSERT_EQ(prompt->item_count(), 3);
    EXPECT_TRUE(prompt->item_at(0)->is_checked());
    EXPECT_TRUE(prompt->item_at(1)->is_separator());
    // MF_GRAYED on the pop-up disables its item in the parent menu, yet the sub-menu below it is
    // still built and can be read.
    EXPECT_FALSE(prompt->item_at(2)->is_enabled());
    ASSERT_NE(prompt->sub_menu(2), nullptr);
    EXPECT_EQ(prompt->sub_menu(2)->item_at(0)->id, 33028u);
    // A stray MF_POPUP on a command item does not make it a pop-up.
    EXPECT_FALSE(menu.value->item_at(1)->is_popup());
    EXPECT_EQ(menu.value->item_at(1)->id, 33029u);
    EXPECT_FALSE(chain_.load_menu(1).ok());
    EXPECT_EQ(chain_.load_menu(1).error, "menu 1: not found");
}

TEST_F(ResourcesTest, AcceleratorTablesLoadByIdOrSayWhatIsMissing) {
    framework_.add_accelerators(6000, {{plat::AccelEntry::FVIRTKEY | plat::AccelEntry::FCONTROL, 'S', 57603}});
    const plat::Loaded<plat::AccelTable> table = chain_.load_accelerators(6000);
    ASSERT_TRUE(table.ok());
    EXPECT_EQ(table.value->find_key('S', true, plat::AccelEntry::FCONTROL), 57603u);
    const plat::Loaded<plat::AccelTable> missing = chain_.load_accelerators(6001);
    EXPECT_FALSE(missing.ok());
    EXPECT_EQ(missing.error, "accelerator table 6001: not found");
}

TEST_F(ResourcesTest, AToolbarNeedsACellForEveryButton) {
    // Three buttons and two separators: three cells.
    framework_.add_toolbar(22004, ToolbarResource{{57643, 0, 57644, 0, 33025}, {16, 15}, 0});
    // 48 pixels at 16 a cell make 3 cells, just enough for the three buttons.
    framework_.add_bitmap(22004, Image(48, 15));
    // This toolbar names its bitmap, 22007. A 0 in that place, as in 22004, means the bitmap with
    // the toolbar's own id. 32 / 16 = 2 cells are too few for 3 buttons.
    framework_.add_toolbar(22005, ToolbarResource{{1, 2, 3}, {16, 15}, 22007});
    framework_.add_bitmap(22007, Image(32, 15));
    framework_.add_toolbar(22008, ToolbarResource{{1}, {16, 15}, 0});
    framework_.add_bitmap(22008, Image(16, 16));
    // No bitmap 22009 is added, so the bitmap's own error text ends up inside the toolbar's.
    framework_.add_toolbar(22009, ToolbarResource{{1}, {16, 15}, 0});
    framework_.add_toolbar(22010, ToolbarResource{{0, 0}, {16, 15}, 0});  // separators need no images

    const plat::Loaded<plat::ToolbarSpec> undo = chain_.load_toolbar(22004);
    ASSERT_TRUE(undo.ok()) << undo.error;
    EXPECT_EQ(undo.value->image_count(), 3);
    // Separators use up no cell: 57644 is third in the list but has image 1, and 33025 is fifth
    // but has image 2.
    EXPECT_EQ(undo.value->image_index(57644), 1);
    EXPECT_EQ(undo.value->image_index(33025), 2);
    // Both the separator's 0 and an id that the toolbar lacks give -1.
    EXPECT_EQ(undo.value->image_index(0), -1);
    EXPECT_EQ(undo.value->image_index(1), -1);
    EXPECT_EQ(undo.value->images.width(), 48);

    struct Case {
        unsigned id;
        const char* error;
    };
    const Case failures[] = {
        {22005, "toolbar 22005: the image strip has 2 cells for 3 buttons"},
        {22008, "toolbar 22008: the image strip is 16 pixels high, expected 15"},
        {22009, "toolbar 22009: bitmap 22009: not found"},
        {22011, "toolbar 22011: not found"},
    };
    for (const Case& c : failures) {
        SCOPED_TRACE(c.id);
        const plat::Loaded<plat::ToolbarSpec> loaded = chain_.load_toolbar(c.id);
        EXPECT_FALSE(loaded.ok());
        EXPECT_EQ(loaded.error, c.error);
    }
    EXPECT_TRUE(chain_.load_toolbar(22010).ok());
}

TEST_F(ResourcesTest, BitmapsAndCursorsMayComeFromPngFiles) {
    const TempFolder temp("resources");
    ASSERT_FALSE(temp.path().empty());
    const std::filesystem::path& folder = temp.path();
    Image strip(32, 15, plat::rgb(255, 255, 255));
    // One pixel in another color shows that the contents survive the round trip through the file,
    // not just the size.
    strip.set_pixel(17, 3, plat::rgb(200, 0, 0));
    ASSERT_TRUE(strip.write_png(folder / "toolbar.png"));

    // The file names below are resolved against this folder, as the path in the error for 22023
    // shows.
    framework_.set_folder(folder);
    framework_.add_bitmap_file(22007, "toolbar.png");
    framework_.add_bitmap_file(22023, "missing.png");
    framework_.add_cursor_file(23064, "toolbar.png", {4, 4});
    // Columns of an image 8 pixels wide run from 0 to 7, so x = 8 is the first one outside.
    framework_.add_cursor(23065, Image(8, 8), {8, 0});

    const plat::Loaded<Image> loaded = chain_.load_bitmap(22007);
    ASSERT_TRUE(loaded.ok()) << loaded.error;
    EXPECT_EQ(loaded.value->pixel(17, 3), plat::rgb(200, 0, 0));

    const plat::Loaded<Image> missing = chain_.load_bitmap(22023);
    EXPECT_FALSE(missing.ok());
    // The test looks for a part of the text, so more words may follow the path.
    EXPECT_NE(missing.error.find("bitmap 22023: cannot read " + (folder / "missing.png").string()), std::string::npos)
        << missing.error;

    const plat::Loaded<plat::Cursor> cursor = chain_.load_cursor(23064);
    ASSERT_TRUE(cursor.ok()) << cursor.error;
    EXPECT_EQ(cursor.value->hot_spot, (plat::Point{4, 4}));
    EXPECT_EQ(cursor.value->image.width(), 32);
    EXPECT_EQ(chain_.load_cursor(23065).error, "cursor 23065: the hot spot lies outside the image");
    EXPECT_EQ(chain_.load_cursor(23066).error, "cursor 23066: not found");
}

}  // namespace
