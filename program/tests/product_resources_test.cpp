/*
 * Checks the product's resources as a resource chain hands them out, without a window or a running
 * application. Each test gets a new chain with the resources registered and then loads menus,
 * keys, strings, toolbars or pictures by their numbers. Many checks go across tables: a command
 * met in a menu or toolbar is looked up among the strings, and the key in a menu text among the
 * accelerators. Two helpers flatten a menu tree into its commands and turn a key text into a key
 * code with modifiers.
 */
#include "app/product_resources.h"

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "plat/command.h"
#include "plat/image.h"
#include "plat/menu.h"
#include "plat/types.h"

namespace {

// Walks the tree depth first, so the commands come out in menu order; a pop-up is entered but not
// listed itself. It adds to out without clearing it. The pointers lead into items, so the menu has
// to outlive them.
void collect(const std::vector<plat::MenuTemplateItem>& items, std::vector<const plat::MenuTemplateItem*>& out) {
    for (const plat::MenuTemplateItem& item : items) {
        if (item.kind == plat::MenuTemplateItem::Kind::command) out.push_back(&item);
        if (item.kind == plat::MenuTemplateItem::Kind::popup) collect(item.items, out);
    }
}

// The key a menu text shows after its tab, as an accelerator's key and
// modifiers; a key of 0 when the text names no key this test knows.
std::pair<unsigned short, unsigned char> shown_key(std::string text) {
    // Prefixes come off in the fixed order Ctrl, Shift, Alt. "Ctrl+Shift+S" leaves "S" with both
    // flags; "Shift+Ctrl+S" would leave "Ctrl+S", which names no key and gives 0.
    unsigned char modifiers = 0;
    for (const auto& [prefix, flag] : {std::pair<std::string, unsigned char>{"Ctrl+", plat::AccelEntry::FCONTROL},
                                       {"Shift+", plat::AccelEntry::FSHIFT}, {"Alt+", plat::AccelEntry::FALT}}) {
        if (text.rfind(prefix, 0) == 0) {
            modifiers |= flag;
            text.erase(0, prefix.size());
        }
    }
    // A capital letter or digit is its own virtual key code. This comes before the function keys,
    // so a lone F is the letter.
    if (text.size() == 1) return {static_cast<unsigned short>(text[0]), modifiers};
    // "F9" gives VK_F1 + 9 - 1, which is VK_F1 + 8. Text after the F that does not begin with a
    // number would make std::stoi throw.
    if (text.size() >= 2 && text[0] == 'F') return {static_cast<unsigned short>(plat::VK_F1 + std::stoi(text.substr(1)) - 1), modifiers};
    const std::map<std::string, unsigned short> named = {{"Home", plat::VK_HOME}, {"End", plat::VK_END},
                                                         {"PgUp", plat::VK_PRIOR}, {"PgDn", plat::VK_NEXT}};
    const auto found = named.find(text);
    return {found == named.end() ? 0 : found->second, modifiers};
}

class ProductResourcesTest : public ::testing::Test {
protected:
    // The chain is a member, so it is already built when this body registers the resources in it.
    ProductResourcesTest() { RegisterQuarvelResources(chain); }
    plat::ResourceChain chain;
    // Every menu of the product's resources.
    const std::vector<unsigned> menus = {QV_IDR_MAINFRAME,       QV_IDR_MODEL,         QV_IDR_MODE_MENU,
                                         QV_IDR_STAGE_TABS_MENU, QV_IDR_DROPDOWN_MENU, QV_IDR_CONTEXT_MENU,
                                         QV_IDR_DEVELOPER_MENU};
};

TEST_F(ProductResourcesTest, MenuBarsHoldTheirPopUpsInOrder) {
    struct Case {
        unsigned id;
        std::vector<std::string> popups;
    };
    const Case cases[] = {
        {QV_IDR_MAINFRAME, {"&File", "&View", "&Window", "&Help"}},
        {QV_IDR_MODEL,
         {"&File", "&Edit", "&View", "&Draw", "&Boundaries", "&Properties", "&Mesh", "&Loading", "&Support",
          "&Groundwater", "&Analysis", "&Window", "&Help"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const plat::MenuTemplate* menu = chain.find_menu(c.id);
        ASSERT_NE(menu, nullptr);
        std::vector<std::string> popups;
        // Takes the top level only, with the ampersand that marks the access key as part of the
        // compared text.
        for (const auto& item : menu->items) popups.push_back(item.text);
        EXPECT_EQ(popups, c.popups);
        // find_menu only hands out the template; this also checks that a menu can be loaded from
        // it.
        EXPECT_TRUE(chain.load_menu(c.id));
    }
}

// Each command of every menu has a status-bar prompt, and the key its text
// shows is the key the accelerator table gives it.
TEST_F(ProductResourcesTest, EveryMenuCommandHasAPromptAndTheKeyItShows) {
    plat::Loaded<plat::AccelTable> accelerators = chain.load_accelerators(QV_IDR_MAINFRAME);
    ASSERT_TRUE(accelerators);
    int shown = 0;
    for (const unsigned id : menus) {
        std::vector<const plat::MenuTemplateItem*> commands;
        collect(chain.find_menu(id)->items, commands);
        ASSERT_FALSE(commands.empty()) << id;
        for (const plat::MenuTemplateItem* item : commands) {
            SCOPED_TRACE(item->text);
            EXPECT_TRUE(chain.load_string(item->id).has_value());
            const std::size_t tab = item->text.find('\t');
            // A command that shows no key needs only its prompt.
            if (tab == std::string::npos) continue;
            const auto [key, modifiers] = shown_key(item->text.substr(tab + 1));
            // Stops at a key text that shown_key cannot read; otherwise the search below would
            // report it as a missing accelerator.
            ASSERT_NE(key, 0);
            bool bound = false;
            // Goes through the table in order and stops at the first entry with this key, since a
            // later one would not take effect. The mask 0x1C keeps the Shift, Control and Alt
            // bits, so other flags do not disturb the comparison.
            for (const plat::AccelEntry& e : accelerators.value->entries())
                if (e.key == key && (e.flags & 0x1C) == modifiers) {
                    EXPECT_EQ(e.cmd, item->id) << "the first entry of the key wins";
                    bound = true;
                    break;
                }
            EXPECT_TRUE(bound);
            ++shown;
        }
    }
    // Guards against a test that passes without comparing anything, as it would if no menu text
    // showed a key.
    EXPECT_GT(shown, 30);
}

TEST_F(ProductResourcesTest, KeysWithoutAMenuItem) {
    plat::Loaded<plat::AccelTable> table = chain.load_accelerators(QV_IDR_MAINFRAME);
    ASSERT_TRUE(table);
    constexpr unsigned char ctrl = plat::AccelEntry::FCONTROL;
    struct Case {
        unsigned short key;
        unsigned char modifiers;
        unsigned command;
    };
    // Function keys are counted from F1, so VK_F1 + 8 is F9 and VK_F1 + 2 is F3. The page keys
    // stand here twice, plain and with Ctrl, for the same commands.
    const Case cases[] = {
        {plat::VK_F1, 0, QV_CMD_HELP_TOPICS},       {plat::VK_HOME, 0, QV_CMD_ZOOM_IN},
        {plat::VK_END, 0, QV_CMD_ZOOM_OUT},          {plat::VK_LEFT, 0, QV_CMD_PAN_LEFT},
        {plat::VK_RIGHT, 0, QV_CMD_PAN_RIGHT},       {plat::VK_UP, 0, QV_CMD_PAN_UP},
        {plat::VK_DOWN, 0, QV_CMD_PAN_DOWN},         {plat::VK_PRIOR, 0, QV_CMD_PREVIOUS_STAGE},
        {plat::VK_PRIOR, ctrl, QV_CMD_PREVIOUS_STAGE}, {plat::VK_NEXT, 0, QV_CMD_NEXT_STAGE},
        {plat::VK_NEXT, ctrl, QV_CMD_NEXT_STAGE},    {plat::VK_F1 + 8, 0, GKT_CMD_SNAP},
        {plat::VK_F1 + 7, 0, GKT_CMD_ORTHO},         {plat::VK_F1 + 2, 0, GKT_CMD_OBJECT_SNAP},
        {plat::VK_F1 + 6, 0, GKT_CMD_GRID},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        bool found = false;
        // The command is part of the match here, so an entry anywhere in the table will do, not
        // just the first for its key.
        for (const plat::AccelEntry& e : table.value->entries())
            if (e.key == c.key && (e.flags & 0x1C) == c.modifiers && e.cmd == c.command) found = true;
        EXPECT_TRUE(found);
    }
}

TEST_F(ProductResourcesTest, StringsTheClassLibraryAsksFor) {
    EXPECT_EQ(chain.string_or_empty(plat::AFX_IDS_APP_TITLE), "Quarvel 6.0");
    EXPECT_EQ(chain.string_or_empty(QV_IDR_MODEL), kQuarvelDocString);
    // A prompt string holds the status text and the tip with a line break between them; second is
    // the tip.
    EXPECT_EQ(plat::split_prompt(chain.string_or_empty(plat::ID_FILE_OPEN)).second, "Open");
    // A command no prompt was written for says its menu text.
    EXPECT_EQ(chain.string_or_empty(QV_CMD_DEFINE_MATERIALS), "Define Materials\nDefine Materials");
}

// Every toolbar loads with a drawn image for each of its buttons, and every
// command of a toolbar has its tooltip.
TEST_F(ProductResourcesTest, EveryToolbarHasAnImageAndATipForEachButton) {
    std::vector<unsigned> bars(std::begin(kQuarvelToolbars), std::end(kQuarvelToolbars));
    // The pictures for the menus are loaded and checked in the same way as a toolbar.
    bars.push_back(QV_IDR_MENU_IMAGES);
    for (const unsigned id : bars) {
        SCOPED_TRACE(id);
        plat::Loaded<plat::ToolbarSpec> bar = chain.load_toolbar(id);
        ASSERT_TRUE(bar) << bar.error;
        int buttons = 0;
        for (const unsigned command : bar.value->buttons) {
            // A 0 is a gap between buttons: it has no picture and takes no cell.
            if (command == 0) continue;
            SCOPED_TRACE(command);
            EXPECT_FALSE(plat::split_prompt(chain.string_or_empty(command)).second.empty());
            const int cell = bar.value->image_index(command);
            // Cells follow the order of the buttons with the gaps left out: in a bar of a command,
            // a 0 and another command, the cells are 0 and 1.
            ASSERT_EQ(cell, buttons);
            // Counts the pixels of one cell, 16 wide and 15 high, that differ from the mask
            // colour. Cell 2, for example, covers columns 32 to 47.
            int drawn = 0;
            for (int y = 0; y < 15; ++y)
                for (int x = 0; x < 16; ++x)
                    drawn += bar.value->images.pixel(16 * cell + x, y) != plat::kResourceMaskColour;
            EXPECT_GT(drawn, 8) << "an image, not an empty cell";
            ++buttons;
        }
        EXPECT_EQ(bar.value->image_count(), buttons);
        // The strip has no spare cells: ten buttons need exactly 160 pixels.
        EXPECT_EQ(bar.value->images.width(), 16 * buttons);
    }
}

TEST_F(ProductResourcesTest, SplashAndPromptBarTemplate) {
    plat::Loaded<plat::Image> splash = chain.load_bitmap(QV_IDB_SPLASH);
    ASSERT_TRUE(splash);
    EXPECT_EQ(splash.value->width(), 400);
    const std::vector<plat::BarControl> bar = QuarvelPromptBarTemplate();
    // Stops here on another count, because the lines below index the three controls.
    ASSERT_EQ(bar.size(), 3u);
    EXPECT_EQ(bar[0].id, QV_IDC_LENGTH_ANGLE);
    // The length and angle control is in the template from the beginning but starts hidden.
    EXPECT_FALSE(bar[0].visible);
    EXPECT_EQ(bar[1].id, QV_IDC_PROMPT_LABEL);
    EXPECT_EQ(bar[2].id, QV_IDC_COMMAND_EDIT);
    EXPECT_EQ(bar[2].kind, plat::BarControl::Kind::edit);
}

}  // namespace
