/*
 * Checks the menus, toolbars, strings and cursors that RegisterFrameworkResources puts into a
 * resource chain. The fixture fills a fresh chain before each test, and the tests read it back by
 * id and compare the result with literal command numbers, image counts, hot spots and pixels. One
 * test gathers command ids from toolbars and menus and then looks up a string for each, which ties
 * the resource kinds together. The last test goes a step further and lets QXMenu draw on the chain
 * through its static pointer, which it clears again at the end.
 */
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/cad/controls/qx_menu.h"
#include "framework/cad/shell/framework_resources.h"

namespace {

// Flattens one popup into a list of ids in menu order. An item that is not a command becomes 0, so
// a comparison also checks where the separators stand. Items nested inside such an entry are not
// visited.
std::vector<unsigned> commands_of(const plat::MenuTemplateItem& popup) {
    std::vector<unsigned> ids;
    for (const plat::MenuTemplateItem& item : popup.items)
        ids.push_back(item.kind == plat::MenuTemplateItem::Kind::command ? item.id : 0);
    return ids;
}

class FrameworkResourcesTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so the registration starts from an
    // empty chain every time.
    void SetUp() override { RegisterFrameworkResources(chain_); }
    plat::ResourceChain chain_;
};

TEST_F(FrameworkResourcesTest, TheFrameMenuHasThePromptLineEraserAndDeveloperPopups) {
    const plat::MenuTemplate* menu = chain_.find_menu(GKT_IDR_FRAME_MENU);
    ASSERT_NE(menu, nullptr);
    const plat::MenuTemplateItem* prompt = menu->find_popup("PromptLine");
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(commands_of(*prompt), (std::vector<unsigned>{33026, 33027, 33028}));
    const plat::MenuTemplateItem* eraser = menu->find_popup("DrawingToolsEraser");
    ASSERT_NE(eraser, nullptr);
    EXPECT_EQ(commands_of(*eraser), (std::vector<unsigned>{GKT_CMD_DELETE_ALL_TOOLS, GKT_CMD_SHOW_TOOLS}));
    EXPECT_NE(menu->find_popup("Developer"), nullptr);
}

TEST_F(FrameworkResourcesTest, TheContextMenuHasEveryPopupTheStatesName) {
    const plat::MenuTemplate* menu = chain_.find_menu(22026);
    ASSERT_NE(menu, nullptr);
    struct Case {
        const char* popup;
        std::vector<unsigned> commands;
    };
    // The zeros mark the gaps between groups. DoneSnapCancel therefore has seven entries: one
    // command, a gap, three commands, a gap and one last command. A moved or dropped separator
    // fails the comparison just as a wrong command does.
    const Case cases[] = {
        {"Cancel", {33052}},
        {"Done", {33051}},
        {"DoneSnapCancel", {33051, 0, 33060, 33061, 33062, 0, 33052}},
        {"DoneSnapFilterCancel", {33051, 0, 33060, 33061, 33062, 0, 33058, 0, 33052}},
        {"DoneCancel", {33051, 0, 33052}},
        {"DoneFilterCancel", {33051, 0, 33058, 0, 33052}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.popup);
        const plat::MenuTemplateItem* popup = menu->find_popup(c.popup);
        // A missing popup has to end the test here, because the next line dereferences the
        // pointer.
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(commands_of(*popup), c.commands);
    }
}

TEST_F(FrameworkResourcesTest, ToolbarsLoadWithAnImageForEveryButton) {
    struct Case {
        unsigned toolbar;
        int images;
        // These are commands that must have an image, not necessarily the whole strip: the menu
        // images hold 36 pictures but only 15 commands are listed, while the drawing toolbar lists
        // all 17.
        std::vector<unsigned> must_hold;
    };
    const Case cases[] = {
        {GKT_IDR_UNDO_TOOLBAR, 2, {57643, 57644}},
        {GKT_IDR_DRAWING_TOOLBAR, 17, {33010, 33011, 33012, 33013, 33014, 33015, 33016, 33017, 33018, 33019, 33020,
                                       33021, 33022, 33023, 33024, 33031, 33025}},
        {GKT_IDR_MENU_IMAGES, 36, {33026, 33027, 33028, 33000, 33001, 33002, 33003, 33004, 33005, 33060, 33061, 33062,
                                   33069, 33010, 33025}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toolbar);
        const plat::Loaded<plat::ToolbarSpec> spec = chain_.load_toolbar(c.toolbar);
        ASSERT_TRUE(spec.ok()) << spec.error;
        EXPECT_EQ(spec.value->image_count(), c.images);
        for (const unsigned command : c.must_hold) EXPECT_GE(spec.value->image_index(command), 0) << command;
    }
    // A command looks the same on every toolbar it is on.
    const plat::Loaded<plat::ToolbarSpec> tools = chain_.load_toolbar(GKT_IDR_DRAWING_TOOLBAR);
    const plat::Loaded<plat::ToolbarSpec> menu = chain_.load_toolbar(GKT_IDR_MENU_IMAGES);
    // The same command may sit at a different index in each strip, so both indexes are looked up
    // before the pixels are compared.
    const int a = tools.value->image_index(GKT_CMD_TOOL_PENCIL), b = menu.value->image_index(GKT_CMD_TOOL_PENCIL);
    // Cells are 16 pixels wide and 15 high and lie side by side, so index 3 covers columns 48 to
    // 63. The assertion stops at the first differing pixel instead of reporting up to 240 of them.
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(tools.value->images.pixel(16 * a + x, y), menu.value->images.pixel(16 * b + x, y));
}

TEST_F(FrameworkResourcesTest, EveryCommandOnAMenuOrToolbarHasAPromptAndATooltip) {
    std::set<unsigned> commands;
    for (const unsigned toolbar : {22004u, 22005u, 22007u}) {
        const plat::Loaded<plat::ToolbarSpec> spec = chain_.load_toolbar(toolbar);
        // A button id of 0 carries no command and needs no text, so it is left out, as are the
        // zeros from commands_of below.
        for (const unsigned b : spec.value->buttons)
            if (b != 0) commands.insert(b);
    }
    for (const unsigned id : {unsigned(GKT_IDR_FRAME_MENU), 22026u})
        for (const plat::MenuTemplateItem& popup : chain_.find_menu(id)->items)
            for (const unsigned c : commands_of(popup))
                if (c != 0) commands.insert(c);
    // This range is added whether or not a menu or toolbar showed the ids. The set drops the
    // duplicates.
    for (unsigned id = 33000; id <= 33031; ++id) commands.insert(id);
    // Undo and redo are the class library's; their texts come from the program.
    commands.erase(57643);
    commands.erase(57644);
    for (const unsigned id : commands) {
        SCOPED_TRACE(id);
        const std::optional<std::string> text = chain_.load_string(id);
        ASSERT_TRUE(text.has_value());
        const auto [prompt, tip] = plat::split_prompt(*text);
        EXPECT_FALSE(prompt.empty());
        EXPECT_FALSE(tip.empty());
    }
    // The loop walks the numeric range, so each number from the first indicator id to the last
    // must have a string.
    for (unsigned id = GKT_IND_GRID; id <= GKT_IND_COORDINATES; ++id) EXPECT_TRUE(chain_.load_string(id)) << id;
    EXPECT_EQ(*chain_.load_string(GKT_IND_DATA_TIPS), "DATA TIPS QUERY");
}

TEST_F(FrameworkResourcesTest, CursorsHaveTheirHotSpots) {
    struct Case {
        unsigned id;
        plat::Point hot;
    };
    const Case cases[] = {{23064, {8, 8}}, {23065, {15, 15}}, {23066, {9, 9}}, {23071, {15, 15}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const plat::Loaded<plat::Cursor> cursor = chain_.load_cursor(c.id);
        ASSERT_TRUE(cursor.ok()) << cursor.error;
        EXPECT_EQ(cursor.value->hot_spot, c.hot);
        // The pixel in column 0, row 31 must still hold the mask colour, which shows that loading
        // does not paint over the masked background.
        EXPECT_EQ(cursor.value->image.pixel(0, 31), plat::kResourceMaskColour);
    }
}

TEST_F(FrameworkResourcesTest, ThePromptLinePopupShowsTheModeImages) {
    QXMenu::SetResourceChain(&chain_);
    QXMenu menu;
    ASSERT_TRUE(menu.LoadMenu(GKT_IDR_FRAME_MENU));
    QXMenu* prompt = menu.FindPopupByText("PromptLine");
    ASSERT_NE(prompt, nullptr);
    // The images are added through the top menu, yet the check reads them from the popup found
    // earlier, so the call has to reach nested menus.
    ASSERT_TRUE(menu.AddToolbarImages(GKT_IDR_MENU_IMAGES));
    for (int pos = 0; pos < 3; ++pos) EXPECT_NE(prompt->ItemImage(pos), nullptr) << pos;
    // The static pointer would otherwise outlive chain_, which goes away with the fixture.
    QXMenu::SetResourceChain(nullptr);
}

}  // namespace
