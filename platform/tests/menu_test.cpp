#include "plat/menu.h"

#include <gtest/gtest.h>

namespace {

// A context menu shaped like the framework's state menu: pop-ups by name,
// one of them nested, a separator and a greyed item.
plat::Menu state_menu() {
    plat::Menu menu;
    plat::Menu& done = menu.append_popup("Done");
    done.append(plat::MF_STRING, 33051, "&Done");
    plat::Menu& cancel = menu.append_popup("DoneCancel");
    cancel.append(plat::MF_STRING, 33051, "&Done");
    cancel.append_separator();
    cancel.append(plat::MF_GRAYED, 33052, "&Cancel");
    plat::Menu& more = cancel.append_popup("More");
    more.append(plat::MF_CHECKED, 33060, "&Snap");
    more.append_popup("Deep").append(plat::MF_STRING, 33061, "&Ortho");
    return menu;
}

TEST(Menu, BuildsATreeOfItemsAndPopups) {
    const plat::Menu menu = state_menu();
    ASSERT_EQ(menu.item_count(), 2);
    const plat::MenuItem* first = menu.item_at(0);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->is_popup());
    EXPECT_EQ(first->text, "Done");
    EXPECT_EQ(menu.item_at(2), nullptr);
    EXPECT_EQ(menu.item_at(-1), nullptr);

    const plat::Menu* cancel = menu.sub_menu(1);
    ASSERT_NE(cancel, nullptr);
    ASSERT_EQ(cancel->item_count(), 4);
    EXPECT_TRUE(cancel->item_at(1)->is_separator());
    EXPECT_EQ(cancel->item_at(1)->id, 0u);
    EXPECT_TRUE(cancel->item_at(1)->text.empty());
    EXPECT_FALSE(cancel->item_at(2)->is_enabled());
    EXPECT_EQ(cancel->sub_menu(0), nullptr) << "a command item has no sub-menu";
}

TEST(Menu, FindsCommandsAndPopupsDepthFirst) {
    plat::Menu menu = state_menu();
    const plat::MenuItem* ortho = menu.find_command(33061);
    ASSERT_NE(ortho, nullptr);
    EXPECT_EQ(ortho->text, "&Ortho");
    // The first of two items with one command, in item order.
    EXPECT_EQ(menu.find_command(33051), menu.sub_menu(0)->item_at(0));
    EXPECT_EQ(menu.find_command(1), nullptr);
    EXPECT_EQ(menu.find_command(0), nullptr) << "separators and pop-ups carry no command";

    EXPECT_EQ(menu.find_popup_by_text("DoneCancel"), menu.sub_menu(1));
    const plat::Menu* deep = menu.find_popup_by_text("Deep");
    ASSERT_NE(deep, nullptr);
    EXPECT_EQ(deep->item_at(0)->id, 33061u);
    EXPECT_EQ(menu.find_popup_by_text("&Done"), nullptr) << "a command's text is no pop-up";
    EXPECT_EQ(menu.find_popup_by_text("done"), nullptr) << "texts compare exactly";
}

TEST(Menu, ChangesItemsByCommand) {
    plat::Menu menu = state_menu();
    EXPECT_TRUE(menu.enable_command(33052, true));
    EXPECT_TRUE(menu.find_command(33052)->is_enabled());
    EXPECT_TRUE(menu.check_command(33060, false));
    EXPECT_FALSE(menu.find_command(33060)->is_checked());
    EXPECT_TRUE(menu.set_text(33061, "Ortho &mode"));
    std::string text;
    EXPECT_TRUE(menu.get_text(33061, text));
    EXPECT_EQ(text, "Ortho &mode");
    EXPECT_TRUE(menu.enable_command(33061, false));
    EXPECT_EQ(menu.find_command(33061)->flags & plat::MF_GRAYED, plat::MF_GRAYED);

    for (unsigned missing : {0u, 12345u}) {
        EXPECT_FALSE(menu.enable_command(missing, true));
        EXPECT_FALSE(menu.check_command(missing, true));
        EXPECT_FALSE(menu.set_text(missing, "x"));
        EXPECT_FALSE(menu.get_text(missing, text));
    }
    EXPECT_EQ(text, "Ortho &mode") << "a failed lookup leaves the out text alone";
}

TEST(Menu, CopiesAreDeepAndIndependent) {
    plat::Menu menu = state_menu();
    plat::Menu copy = menu;
    copy.set_text(33061, "changed");
    copy.find_popup_by_text("Deep")->append(plat::MF_STRING, 1, "extra");
    std::string text;
    menu.get_text(33061, text);
    EXPECT_EQ(text, "&Ortho");
    EXPECT_EQ(menu.find_popup_by_text("Deep")->item_count(), 1);

    plat::Menu assigned;
    assigned = copy;
    EXPECT_EQ(assigned.find_popup_by_text("Deep")->item_count(), 2);
    // append_popup copies the sub-menu it is given.
    plat::Menu outer;
    outer.append_popup("Inner", menu).set_text(33051, "inner");
    menu.get_text(33051, text);
    EXPECT_EQ(text, "&Done");
}

TEST(Menu, AppendKeepsPopupsAndSeparatorsApart) {
    plat::Menu menu;
    menu.append(plat::MF_POPUP | plat::MF_CHECKED, 5, "not a pop-up");
    menu.append(plat::MF_SEPARATOR | plat::MF_GRAYED, 6, "ignored");
    EXPECT_FALSE(menu.item_at(0)->is_popup());
    EXPECT_TRUE(menu.item_at(0)->is_checked());
    EXPECT_EQ(menu.item_at(0)->popup, nullptr);
    EXPECT_EQ(menu.item_at(1)->flags, unsigned(plat::MF_SEPARATOR));
    EXPECT_EQ(menu.item_at(1)->id, 0u);
    EXPECT_EQ(menu.find_command(6), nullptr);
}

TEST(Menu, OnlyEnabledCommandsOnAnEnabledPathCanBeChosen) {
    plat::Menu menu = state_menu();
    menu.append_popup("Off", plat::Menu(), plat::MF_GRAYED).append(plat::MF_STRING, 33069, "&Grid");
    struct Case {
        unsigned id;
        bool choosable;
    };
    const Case cases[] = {
        {33051, true},   // enabled, twice
        {33052, false},  // greyed
        {33060, true},   // checked counts as enabled
        {33061, true},   // two pop-ups deep
        {33069, false},  // under a greyed pop-up
        {0, false},      // separators
        {777, false},    // not there
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(menu.can_choose(c.id), c.choosable);
    }
}

}  // namespace
