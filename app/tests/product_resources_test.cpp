/*
 * Checks the resources that RegisterQuarvelResources puts into a resource chain: menu,
 * accelerators, strings, toolbar and splash bitmap. Each test looks items up by id in a chain
 * filled by the fixture, and the menu test cross-checks commands against prompts and key bindings.
 * ASSERT guards come before loaded values are dereferenced, since a failed ASSERT leaves the test
 * at once.
 */
#include "app/product_resources.h"

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "plat/command.h"
#include "plat/menu.h"
#include "plat/types.h"

namespace {

// Walks the menu tree depth first, so commands come out in menu order; items of other kinds are
// skipped. The pointers refer into the given vectors, which must stay alive and unmodified while
// the result is used.
void collect(const std::vector<plat::MenuTemplateItem>& items, std::vector<const plat::MenuTemplateItem*>& out) {
    for (const plat::MenuTemplateItem& item : items) {
        if (item.kind == plat::MenuTemplateItem::Kind::command) out.push_back(&item);
        if (item.kind == plat::MenuTemplateItem::Kind::popup) collect(item.items, out);
    }
}

class ProductResourcesTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so registration always starts from a fresh
    // chain.
    ProductResourcesTest() { RegisterQuarvelResources(chain); }
    plat::ResourceChain chain;
};

TEST_F(ProductResourcesTest, MenuBarHoldsTheShellsPopUps) {
    const plat::MenuTemplate* menu = chain.find_menu(QV_IDR_MAINFRAME);
    ASSERT_NE(menu, nullptr);
    std::vector<std::string> popups;
    for (const auto& item : menu->items) popups.push_back(item.text);
    // Vector equality also fixes the order and number of top-level items, so adding or moving a
    // pop-up means updating this list.
    EXPECT_EQ(popups, (std::vector<std::string>{"&File", "&Edit", "&View", "&Draw", "&Window", "&Help"}));
    EXPECT_TRUE(chain.load_menu(QV_IDR_MAINFRAME));
}

TEST_F(ProductResourcesTest, EveryMenuCommandHasAPromptAndEveryShortcutItsAccelerator) {
    std::vector<const plat::MenuTemplateItem*> commands;
    collect(chain.find_menu(QV_IDR_MAINFRAME)->items, commands);
    plat::Loaded<plat::AccelTable> accelerators = chain.load_accelerators(QV_IDR_MAINFRAME);
    ASSERT_TRUE(accelerators);
    std::set<unsigned> bound;
    for (const plat::AccelEntry& e : accelerators.value->entries()) bound.insert(e.cmd);
    for (const plat::MenuTemplateItem* item : commands) {
        SCOPED_TRACE(item->text);
        EXPECT_TRUE(chain.load_string(item->id).has_value());
        // A tab in the item text marks a shortcut label. The set holds each command once, so two
        // keys bound to one command still count as 1.
        if (item->text.find('\t') != std::string::npos) {
            EXPECT_EQ(bound.count(item->id), 1u);
        }
    }
}

TEST_F(ProductResourcesTest, AcceleratorsOfTheStandardKeys) {
    plat::Loaded<plat::AccelTable> table = chain.load_accelerators(QV_IDR_MAINFRAME);
    ASSERT_TRUE(table);
    struct Case {
        unsigned short key;
        unsigned char modifiers;
        unsigned command;
    };
    const Case cases[] = {
        {'N', plat::AccelEntry::FCONTROL, plat::ID_FILE_NEW}, {'O', plat::AccelEntry::FCONTROL, plat::ID_FILE_OPEN},
        {'S', plat::AccelEntry::FCONTROL, plat::ID_FILE_SAVE}, {'P', plat::AccelEntry::FCONTROL, plat::ID_FILE_PRINT},
        {'Z', plat::AccelEntry::FCONTROL, GKT_CMD_EDIT_UNDO}, {'Y', plat::AccelEntry::FCONTROL, GKT_CMD_EDIT_REDO},
        {plat::VK_F1, 0, QV_CMD_HELP_TOPICS},
        {static_cast<unsigned short>(plat::VK_F1 + 1), 0, QV_CMD_ZOOM_ALL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        bool found = false;
        // The mask 0x1C keeps only the modifier bits compared here; other flag bits are ignored,
        // while an extra modifier within the mask prevents a match.
        for (const plat::AccelEntry& e : table.value->entries())
            if (e.key == c.key && (e.flags & 0x1C) == c.modifiers && e.cmd == c.command) found = true;
        EXPECT_TRUE(found);
    }
}

TEST_F(ProductResourcesTest, StringsTheClassLibraryAsksFor) {
    EXPECT_EQ(chain.string_or_empty(plat::AFX_IDS_APP_TITLE), "Quarvel 6.0");
    EXPECT_EQ(chain.string_or_empty(QV_IDR_MODEL), kQuarvelDocString);
    EXPECT_EQ(plat::split_prompt(chain.string_or_empty(plat::ID_FILE_OPEN)).second, "Open");
}

TEST_F(ProductResourcesTest, MainToolbarAndSplashLoad) {
    plat::Loaded<plat::ToolbarSpec> bar = chain.load_toolbar(QV_IDR_MAINFRAME);
    ASSERT_TRUE(bar) << bar.error;
    EXPECT_EQ(bar.value->image_count(), 6);
    // Six images of 16 pixels side by side make a strip 96 pixels wide.
    EXPECT_EQ(bar.value->images.width(), 6 * 16);
    EXPECT_EQ(bar.value->image_index(plat::ID_FILE_SAVE), 2);
    plat::Loaded<plat::Image> splash = chain.load_bitmap(QV_IDB_SPLASH);
    ASSERT_TRUE(splash);
    EXPECT_EQ(splash.value->width(), 400);
}

}  // namespace
