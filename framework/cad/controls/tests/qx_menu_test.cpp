/*
 * Checks a menu class that keeps a record for each item, draws pop-up items itself and gives
 * commands their toolbar images. The fixture puts a toolbar, its bitmap and a menu into a resource
 * table, and the menus load from there through a resource chain. Items are addressed by command,
 * which searches the pop-ups too, or by position within one level. Resource chain, style, image
 * variants and the shared image list are static and so common to all menus; the fixture sets the
 * style and chain before each test and resets them afterwards. ToMenu hands the result over as a
 * native menu, and UpdateMenuItems lets command handlers set the states.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/cad/controls/qx_menu.h"
#include "plat/dialog.h"
#include "plat/resources.h"

namespace {

using plat::Colour;
using plat::Image;
using plat::MF_BYPOSITION;
using plat::MF_POPUP;
using plat::rgb;

constexpr Colour kLightGrey = rgb(0xC0, 0xC0, 0xC0);
constexpr Colour kRed = rgb(200, 0, 0);
constexpr Colour kBlue = rgb(0, 0, 200);

// A toolbar of two buttons (a separator between): a red square and a blue
// square, each on light grey.
Image two_cell_strip() {
    // Two cells of 16 by 15 pixels. The separator takes no cell, so the blue square starts at 16 +
    // 4 = 20. Each square covers pixel (8, 8) of its cell and leaves (0, 0) to the background; the
    // tests read these two.
    Image strip(32, 15, kLightGrey);
    strip.fill_rect({4, 4, 12, 12}, kRed);
    strip.fill_rect({20, 4, 28, 12}, kBlue);
    return strip;
}

class QXMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The 0 between the commands is the separator, and the bitmap is found under the same id
        // 100 as the toolbar. Of the menu's commands only 1001 and 1002 have a button, so the
        // others show what happens without an image.
        table_.add_toolbar(100, {{1001, 0, 1002}, {16, 15}, 0});
        table_.add_bitmap(100, two_cell_strip());
        // Command 1005 lies two levels down, for the searches through all levels, and 1004 has the
        // longest label, which sets the width that the accelerator texts are padded to.
        table_.add_menu(
            500, {{plat::menu_popup("&File", {plat::menu_command(1001, "&Open\tCtrl+O"), plat::menu_separator(),
                                             plat::menu_command(1003, "E&xit\tAlt+F4"),
                                             plat::menu_command(1004, "A much longer label")}),
                   plat::menu_popup("&View", {plat::menu_command(1002, "&Zoom", plat::MF_CHECKED),
                                             plat::menu_popup("&Tools", {plat::menu_command(1005, "&Pencil")})})}});
        chain_.append(&table_);
        QXMenu::SetResourceChain(&chain_);
        QXMenu::SetMenuStyle(1);
    }
    void TearDown() override {
        // The chain is a member of the fixture, so the static pointer must be cleared before the
        // fixture is destroyed.
        QXMenu::SetResourceChain(nullptr);
        QXMenu::SetMenuStyle(1);
        // Choosing style 0 turns the variants off, so they are switched on again for the tests
        // that follow.
        QXMenu::SetImageVariants(true);
    }

    plat::ResourceTable table_{"framework"};
    plat::ResourceChain chain_;
};

std::string text_of(const QXMenu& menu, unsigned item, unsigned flags = plat::MF_BYCOMMAND) {
    std::string text;
    // The marker keeps a missing item apart from an item whose text is empty.
    return menu.GetMenuText(item, text, flags) ? text : "<none>";
}

TEST_F(QXMenuTest, LoadsAMenuBarOfPlainTextOverOwnerDrawnPopups) {
    QXMenu menu;
    ASSERT_TRUE(menu.LoadMenu(500));
    EXPECT_TRUE(menu.IsLoadedFromResource());
    ASSERT_EQ(menu.GetMenuItemCount(), 2);
    // Items of the bar itself stay plain text; only those inside the pop-ups are owner-drawn.
    EXPECT_FALSE(menu.IsOwnerDrawn(0));
    EXPECT_FALSE(menu.IsOwnerDrawn(1));

    QXMenu* file = menu.FindPopupByText("&File");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file, menu.GetSubMenu(0));
    EXPECT_TRUE(QXMenu::IsQXMenu(file));
    // The loaded bar is not counted as one of the class's pop-ups, although it is a QXMenu object.
    EXPECT_FALSE(QXMenu::IsQXMenu(&menu));
    ASSERT_EQ(file->GetMenuItemCount(), 4);
    for (int pos = 0; pos < 4; ++pos) EXPECT_TRUE(file->IsOwnerDrawn(pos)) << pos;
    // A separator answers with the id 0 and an item that opens a pop-up with 0xFFFFFFFF, so
    // neither can be taken for a command.
    EXPECT_EQ(file->GetMenuItemID(1), 0u);
    EXPECT_EQ(menu.GetMenuItemID(1), 0xFFFFFFFFu);
    EXPECT_EQ(menu.GetSubMenu(1)->GetMenuState(0, MF_BYPOSITION) & plat::MF_CHECKED, plat::MF_CHECKED);

    // Only this level, and only the exact text.
    EXPECT_EQ(menu.FindPopupByText("File"), nullptr);
    EXPECT_EQ(menu.FindPopupByText("&Tools"), nullptr);
    EXPECT_NE(menu.GetSubMenu(1)->FindPopupByText("&Tools"), nullptr);
    EXPECT_EQ(menu.GetSubMenu(5), nullptr);
}

TEST_F(QXMenuTest, AMissingResourceLeavesTheMenuAsItWas) {
    QXMenu menu;
    menu.AppendMenu(0, 7, "Keep");
    EXPECT_FALSE(menu.LoadMenu(999));
    EXPECT_EQ(menu.GetMenuItemCount(), 1);
    // Without a chain the load fails as it does for an unknown id, and in both cases the item that
    // was there before stays.
    QXMenu::SetResourceChain(nullptr);
    EXPECT_FALSE(menu.LoadMenu(500));
    EXPECT_EQ(text_of(menu, 7), "Keep");
}

TEST_F(QXMenuTest, PadsAcceleratorTextsSoThatAPopupsItemsLineUp) {
    QXMenu menu;
    ASSERT_TRUE(menu.LoadMenu(500));
    const QXMenu* file = menu.GetSubMenu(0);
    const std::string open = text_of(*file, 1001);
    const std::string exit = text_of(*file, 1003);
    // Both labels were padded with blanks to the widest label and a blank.
    ASSERT_EQ(open.rfind("&Open ", 0), 0u);
    ASSERT_EQ(exit.rfind("E&xit ", 0), 0u);
    EXPECT_EQ(open.substr(open.find('\t')), "\tCtrl+O");
    EXPECT_EQ(exit.substr(exit.find('\t')), "\tAlt+F4");
    // The padding is judged by measured width, not by counting blanks, because the letters of a
    // label may differ in width. The padded label has to be at least as wide as the longest label
    // with one blank.
    QXMenuItem label_only;
    label_only.text = "A much longer label ";
    QXMenuItem padded_open;
    padded_open.text = open.substr(0, open.find('\t'));
    EXPECT_GE(QXMenu::MeasureItem(padded_open).cx, QXMenu::MeasureItem(label_only).cx);
    // An item without an accelerator text is left unpadded.
    EXPECT_EQ(text_of(*file, 1004), "A much longer label");

    // Native menus align accelerators themselves: the padding goes.
    const plat::Menu shown = menu.ToMenu();
    ASSERT_NE(shown.sub_menu(0), nullptr);
    EXPECT_EQ(shown.sub_menu(0)->item_at(0)->text, "&Open\tCtrl+O");
    EXPECT_EQ(shown.sub_menu(0)->item_at(2)->text, "E&xit\tAlt+F4");
}

TEST_F(QXMenuTest, ToolbarImagesGoToTheItemsOfTheirCommandsInEveryLevel) {
    QXMenu menu;
    ASSERT_TRUE(menu.LoadMenu(500));
    ASSERT_TRUE(menu.AddToolbarImages(100));
    const QXMenu* file = menu.GetSubMenu(0);
    const QXMenu* view = menu.GetSubMenu(1);
    const Image* open = file->ItemImage(0);
    const Image* zoom = view->ItemImage(0);
    ASSERT_NE(open, nullptr);
    ASSERT_NE(zoom, nullptr);
    EXPECT_EQ(file->ItemImage(2), nullptr);  // not on the toolbar
    EXPECT_EQ(open->width(), 16);
    EXPECT_EQ(open->height(), 15);
    // Command 1001 takes the first cell and 1002 the second, one level list apart, which confirms
    // that the separator is skipped when cells are counted.
    EXPECT_EQ(open->pixel(8, 8), kRed);
    EXPECT_EQ(zoom->pixel(8, 8), kBlue);
    // The toolbar's light grey becomes the face colour, which is transparent.
    EXPECT_EQ(open->pixel(0, 0), QXMenu::ImageMaskColour());

    // The shared list holds four images for each command in the XP look.
    const int first = QXMenu::FindSharedImage(1001);
    ASSERT_GE(first, 0);
    // The four are consecutive and belong to one command: the image itself and the three variants
    // that MakeImageVariants returns.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(QXMenu::SharedImageCommand(first + i), 1001u);
    // The list is static and may hold images from other tests, so the count is compared with its
    // own earlier value and not with a fixed number.
    const int count = QXMenu::SharedImageCount();
    EXPECT_FALSE(menu.AddToolbarImages(4711));
    ASSERT_TRUE(menu.AddToolbarImages(100));
    EXPECT_EQ(QXMenu::SharedImageCount(), count) << "images of a command are replaced in place";

    // An item appended later takes the command's stored image.
    QXMenu other;
    other.AppendMenu(0, 1002, "Zoom again");
    ASSERT_NE(other.ItemImage(0), nullptr);
    EXPECT_EQ(other.ItemImage(0)->pixel(8, 8), kBlue);
    // The last argument names the toolbar to take the image from. The call answers false here
    // because toolbar 100 has no button for 1003.
    EXPECT_FALSE(other.AppendMenu(0, 1003, "Not on it", 100));
    EXPECT_EQ(other.ItemImage(1), nullptr);
    EXPECT_TRUE(other.AppendMenu(0, 1002, "From the toolbar", 100));
}

TEST_F(QXMenuTest, ImageVariantsFollowTheColourArithmetic) {
    struct Case {
        Colour colour;
        double f;
        Colour lighter;
        Colour darker;
    };
    // Lighten moves each channel towards 255 by the factor and cuts off the fraction: 100 + 155 *
    // 0.5 = 177.5 gives 177. Darken moves it towards 0: 255 * 0.5 = 127.5 gives 127. A factor
    // above 1 leaves the colour as it is in Lighten.
    const Case cases[] = {
        {rgb(100, 0, 255), 0.5, rgb(177, 127, 255), rgb(50, 0, 127)},
        {rgb(10, 20, 30), 1.0, rgb(255, 255, 255), rgb(0, 0, 0)},
        {rgb(10, 20, 30), 0.0, rgb(10, 20, 30), rgb(10, 20, 30)},
        {rgb(10, 20, 30), 1.5, rgb(10, 20, 30), rgb(0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.f);
        EXPECT_EQ(QXMenu::Lighten(c.colour, c.f), c.lighter);
        // The row with 1.5 checks Lighten alone; its darker column is not used.
        if (c.f <= 1.0) {
            EXPECT_EQ(QXMenu::Darken(c.colour, c.f), c.darker);
        }
    }

    const Colour face = QXMenu::ImageMaskColour();
    // A black and a white pixel on the mask colour are enough to tell the three variants apart.
    Image image(16, 15, face);
    image.set_pixel(3, 3, rgb(0, 0, 0));
    image.set_pixel(4, 4, rgb(255, 255, 255));
    const std::vector<Image> variants = QXMenu::MakeImageVariants(image);
    ASSERT_EQ(variants.size(), 3u);
    const Colour shadow = plat::GetSysColor(plat::COLOR_BTNSHADOW);
    // The first variant is the lighter image, the second turns the black pixel into the shadow
    // colour, and the third goes by brightness, from shadow for black up to white for white.
    EXPECT_EQ(variants[0].pixel(3, 3), QXMenu::Lighten(rgb(0, 0, 0), 0.3));
    EXPECT_EQ(variants[1].pixel(3, 3), shadow);
    EXPECT_EQ(variants[2].pixel(3, 3), shadow);  // black: brightness 0
    EXPECT_EQ(variants[2].pixel(4, 4), rgb(255, 255, 255));
    for (const Image& v : variants) EXPECT_EQ(v.pixel(0, 0), face) << "the background stays";
}

TEST_F(QXMenuTest, TheStyleAnswersAreFixedAndTheUsersStyleDecidesTheLook) {
    EXPECT_EQ(QXMenu::GetVersionCode(), 7);
    EXPECT_TRUE(QXMenu::IsXPStyle());
    EXPECT_EQ(QXMenu::GetMenuStyle(), 1);
    EXPECT_TRUE(QXMenu::UsesXPLook());
    EXPECT_FALSE(QXMenu::UsesXPLook(true)) << "a palette display gets the classic look";
    EXPECT_FALSE(QXMenu::SelectsDisabledItems());

    QXMenuItem item;
    item.text = "Item";
    QXMenuItem separator;
    separator.flags = plat::MF_SEPARATOR;
    // In the XP look an item is its text plus 16 + 7 + 8 = 31 pixels wide. The text width is taken
    // out here, so that the classic width, text + 33, can be checked below whatever the font.
    const int text = QXMenu::MeasureItem(item).cx - (16 + 7 + 8);
    EXPECT_GT(text, 0);
    EXPECT_EQ(QXMenu::MeasureItem(item).cy, 22);
    EXPECT_EQ(QXMenu::MeasureItem(separator), (plat::Size{0, 3}));

    QXMenu::SetMenuStyle(0);
    EXPECT_EQ(QXMenu::GetMenuStyle(), 0);
    EXPECT_FALSE(QXMenu::UsesXPLook());
    // The style also decides whether disabled items can be selected and whether variants are made,
    // so one call changes all of these answers.
    EXPECT_TRUE(QXMenu::SelectsDisabledItems());
    EXPECT_FALSE(QXMenu::MakesImageVariants());
    EXPECT_EQ(QXMenu::MeasureItem(item), (plat::Size{text + 33, 19}));
    EXPECT_EQ(QXMenu::MeasureItem(separator), (plat::Size{0, 9}));
    // Without variants a command keeps one image in the shared list.
    QXMenu classic;
    classic.AppendMenu(0, 1101, "One image");
    ASSERT_TRUE(classic.SetItemImage(std::nullopt, 1101, Image(16, 15, kRed)));
    // Command 1101 is used in no other test, so its image is new and goes to the end of the list.
    // With a single image the count is its index plus 1; with variants it would be its index plus
    // 4.
    EXPECT_EQ(QXMenu::SharedImageCount(), QXMenu::FindSharedImage(1101) + 1);
}

TEST_F(QXMenuTest, TypedMnemonicsExecuteTheFirstItemThatHasThem) {
    QXMenu popup;
    popup.AppendMenu(0, 1, "&Open");
    popup.AppendMenu(0, 2, "Save &As");
    popup.AppendMenu(0, 3, "Fish && &Chips");
    popup.AppendMenu(0, 4, "R&&D");
    struct Case {
        unsigned character;
        unsigned flags;
        long answer;
    };
    // The answer has 2, the code for executing an item, in the high word and the item's position
    // in the low word, so 'A' gives (2 << 16) | 1 for "Save &As". A doubled ampersand is a literal
    // one: "Fish && &Chips" answers to 'c', and "R&&D" has no mnemonic. Without MF_POPUP in the
    // flags the answer is 0.
    const Case cases[] = {
        {'o', MF_POPUP, (2L << 16) | 0}, {'A', MF_POPUP, (2L << 16) | 1}, {'c', MF_POPUP, (2L << 16) | 2},
        {'d', MF_POPUP, 0},              {'z', MF_POPUP, 0},              {'o', 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<char>(c.character));
        EXPECT_EQ(QXMenu::OnMenuChar(c.character, c.flags, &popup), c.answer);
    }
    EXPECT_EQ(QXMenu::OnMenuChar('o', MF_POPUP, nullptr), 0);

    // An item added as plain text is refreshed into a record first.
    popup.InsertMenu(-1, 0, 5, "&Window 2");
    EXPECT_FALSE(popup.IsOwnerDrawn(4));
    EXPECT_EQ(QXMenu::OnMenuChar('w', MF_POPUP, &popup), (2L << 16) | 4);
    EXPECT_TRUE(popup.IsOwnerDrawn(4));
    EXPECT_EQ(popup.items().size(), 5u);
}

TEST_F(QXMenuTest, RefreshItemsReusesRecordsAndTurnsPlainItemsOwnerDrawn) {
    QXMenu popup;
    popup.AppendMenu(0, 1002, "&Zoom", 100);
    popup.AppendMenu(plat::MF_SEPARATOR);
    popup.AppendMenu(0, 20, "&Gone");
    // The address of this record is compared after the refresh, to tell a reused record from a new
    // one with the same content.
    const QXMenuItem* zoom = popup.GetItem(0);
    ASSERT_NE(zoom, nullptr);
    // Other code rearranges the menu: a window list in front, an item removed.
    popup.InsertMenu(0, plat::MF_CHECKED, 30, "&1 a.fea");
    popup.InsertMenu(1, plat::MF_SEPARATOR, 0, "");
    // The menu was Zoom, separator, Gone. The two insertions put the window entry and a separator
    // in front and Gone is removed, which leaves 30, separator, 1002, separator.
    popup.DeleteMenu(20, plat::MF_BYCOMMAND);
    ASSERT_EQ(popup.GetMenuItemCount(), 4);

    QXMenu::RefreshItems(&popup);
    // A null menu is accepted and ignored.
    QXMenu::RefreshItems(nullptr);
    ASSERT_EQ(popup.items().size(), 4u);
    for (int pos = 0; pos < 4; ++pos) {
        EXPECT_TRUE(popup.IsOwnerDrawn(pos)) << pos;
        // The records must stand in the order of the items even though the menu was rearranged
        // behind their back.
        EXPECT_EQ(popup.items()[static_cast<std::size_t>(pos)].get(), popup.GetItem(pos)) << "position order";
    }
    EXPECT_EQ(popup.GetItem(2), zoom) << "the record of the command is reused";
    // The toolbar image is still there at the command's new position.
    EXPECT_NE(popup.ItemImage(2), nullptr);
    EXPECT_EQ(popup.GetItem(0)->text, "&1 a.fea");
    EXPECT_EQ(popup.GetItem(0)->flags & plat::MF_CHECKED, plat::MF_CHECKED);
    EXPECT_TRUE(popup.GetItem(1)->is_separator());
}

TEST_F(QXMenuTest, TextsAreFoundByCommandInEveryLevelOrByPosition) {
    QXMenu menu;
    ASSERT_TRUE(menu.LoadMenu(500));
    // By command the search reaches 1005 two levels down, while a position counts on this menu's
    // own level only, so position 7 finds nothing.
    EXPECT_EQ(text_of(menu, 1005), "&Pencil");
    EXPECT_EQ(text_of(menu, 1, MF_BYPOSITION), "&View");
    EXPECT_EQ(text_of(menu, 7, MF_BYPOSITION), "<none>");
    EXPECT_EQ(text_of(menu, 4242), "<none>");
    EXPECT_TRUE(menu.SetMenuText(1005, "&Pen", plat::MF_BYCOMMAND));
    EXPECT_TRUE(menu.SetMenuText(0, "&Model", MF_BYPOSITION));
    EXPECT_FALSE(menu.SetMenuText(4242, "x", plat::MF_BYCOMMAND));
    EXPECT_EQ(text_of(menu, 1005), "&Pen");
    // The new text is the one the pop-up is found by from now on.
    EXPECT_EQ(menu.FindPopupByText("&Model"), menu.GetSubMenu(0));
    EXPECT_TRUE(menu.EnableMenuItem(1005, false));
    EXPECT_TRUE(menu.CheckMenuItem(1005, true));
    // Disabling and checking set separate flags, so the second call must not clear what the first
    // one set.
    EXPECT_EQ(menu.GetMenuState(1005, plat::MF_BYCOMMAND) & (plat::MF_GRAYED | plat::MF_CHECKED),
              plat::MF_GRAYED | plat::MF_CHECKED);
    // An unknown command answers with all bits set, which has to be tested for before single flags
    // are read from the state.
    EXPECT_EQ(menu.GetMenuState(4242, plat::MF_BYCOMMAND), 0xFFFFFFFFu);
}

TEST_F(QXMenuTest, DeletingAPopupTakesItsMenuAndRecordsAlong) {
    QXMenu menu;
    ASSERT_TRUE(menu.LoadMenu(500));
    QXMenu* view = menu.GetSubMenu(1);
    QXMenu* tools = view->GetSubMenu(1);
    ASSERT_TRUE(QXMenu::IsQXMenu(tools));
    // Deleting the item destroys its pop-up and the one nested in it. From here on view and tools
    // may only be compared, not dereferenced.
    EXPECT_TRUE(menu.DeleteMenu(1, MF_BYPOSITION));
    EXPECT_FALSE(QXMenu::IsQXMenu(view));
    EXPECT_FALSE(QXMenu::IsQXMenu(tools));
    EXPECT_EQ(menu.GetMenuItemCount(), 1);
    EXPECT_EQ(menu.items().size(), 1u);
    // By command the pop-ups are searched.
    EXPECT_TRUE(menu.DeleteMenu(1003, plat::MF_BYCOMMAND));
    EXPECT_EQ(menu.GetSubMenu(0)->GetMenuItemCount(), 3);
    // The first deletion removed the item from the File pop-up, so a second one finds nothing and
    // reports it.
    EXPECT_FALSE(menu.DeleteMenu(1003, plat::MF_BYCOMMAND));
    EXPECT_FALSE(menu.DeleteMenu(9, MF_BYPOSITION));
    QXMenu* file = menu.GetSubMenu(0);
    menu.DestroyMenu();
    // DestroyMenu takes the pop-ups along, so pointers obtained from GetSubMenu end with it.
    EXPECT_FALSE(QXMenu::IsQXMenu(file));
    EXPECT_EQ(menu.GetMenuItemCount(), 0);
}

TEST_F(QXMenuTest, AppendFromMenuCopiesEveryLevelAfterOneSeparator) {
    QXMenu source;
    source.AppendMenu(0, 1, "&One");
    QXMenu* sub = source.AddPopup("&More");
    sub->AppendMenu(plat::MF_GRAYED, 2, "&Two");
    Image icon(16, 15, kRed);
    source.AppendItemWithImage("&Three", 0, 3, icon);

    QXMenu target;
    target.AppendMenu(0, 10, "Keep");
    target.AppendMenu(0, 11, "Drop");
    target.AppendMenu(0, 12, "Drop too");
    EXPECT_FALSE(target.AppendFromMenu(nullptr, true, 0));
    // The last argument is the number of items to remove from the end first. Two go and "Keep"
    // stays, then come a separator and the three items of the source: 1 + 1 + 3 = 5.
    ASSERT_TRUE(target.AppendFromMenu(&source, true, 2));
    ASSERT_EQ(target.GetMenuItemCount(), 5);
    EXPECT_EQ(target.GetMenuItemID(0), 10u);
    EXPECT_EQ(target.GetMenuItemID(1), 0u);
    EXPECT_EQ(target.GetMenuItemID(2), 1u);
    QXMenu* copied = target.GetSubMenu(3);
    ASSERT_NE(copied, nullptr);
    // The pop-up is copied and not shared, so source and target each have their own and can be
    // changed or destroyed separately.
    EXPECT_NE(copied, sub);
    EXPECT_TRUE(QXMenu::IsQXMenu(copied));
    EXPECT_EQ(copied->GetMenuState(0, MF_BYPOSITION) & plat::MF_GRAYED, plat::MF_GRAYED);
    ASSERT_NE(target.ItemImage(4), nullptr);
    EXPECT_EQ(target.ItemImage(4)->pixel(5, 5), kRed);
    // 0 says that the image was given directly; for an image taken from a toolbar the field holds
    // the toolbar's id.
    EXPECT_EQ(target.GetItem(4)->own_image_source, 0);

    // No second separator after one that is already last, none on an empty menu.
    QXMenu ends_with_separator;
    ends_with_separator.AppendMenu(plat::MF_SEPARATOR);
    ends_with_separator.AppendFromMenu(&source, true, 0);
    // The item after the existing separator is a real command and not a second separator.
    EXPECT_NE(ends_with_separator.GetMenuItemID(1), 0u);
    QXMenu empty;
    empty.AppendFromMenu(&source, true, 0);
    EXPECT_EQ(empty.GetMenuItemID(0), 1u);
}

TEST_F(QXMenuTest, SwatchesAreDrawnAndGivenToTheCommandsItems) {
    const Colour fill = rgb(0, 200, 0), border = rgb(0, 0, 0);
    const Image whole = QXMenu::MakeSwatch(fill, border, -1, std::nullopt);
    // Without a size the swatch fills the whole 16 by 15 image, so the border runs through (0, 0)
    // and (15, 14).
    EXPECT_EQ(whole.pixel(0, 0), border);
    EXPECT_EQ(whole.pixel(15, 14), border);
    EXPECT_EQ(whole.pixel(8, 7), fill);

    const Image small = QXMenu::MakeSwatch(fill, border, -1, plat::Size{8, 7});
    EXPECT_EQ(small.pixel(0, 0), QXMenu::MenuBackground());
    EXPECT_EQ(small.pixel(4, 4), border);  // (16 - 8) / 2, (15 - 7) / 2
    // The swatch of 8 by 7 starts at (4, 4), so its last pixel is (4 + 7, 4 + 6) = (11, 10), and
    // (12, 11) is background again.
    EXPECT_EQ(small.pixel(11, 10), border);
    EXPECT_EQ(small.pixel(12, 11), QXMenu::MenuBackground());
    EXPECT_EQ(small.pixel(7, 7), fill);

    const Image hatched = QXMenu::MakeSwatch(fill, border, plat::HS_CROSS, std::nullopt);
    int filled = 0;
    // The loops leave out the border of one pixel, which gives 14 columns and 13 rows inside.
    for (int y = 1; y < 14; ++y)
        for (int x = 1; x < 15; ++x) filled += hatched.pixel(x, y) == fill;
    EXPECT_GT(filled, 0);
    EXPECT_LT(filled, 13 * 14) << "a hatch fills only its lines";

    QXMenu menu;
    QXMenu* colours = menu.AddPopup("Colours");
    colours->AppendMenu(0, 1201, "Material 1");
    // The call goes to the outer menu and finds the command in its pop-up; the text given replaces
    // "Material 1".
    EXPECT_TRUE(menu.SetItemSwatch(std::string("Clay"), 1201, fill, border));
    EXPECT_EQ(text_of(menu, 1201), "Clay");
    ASSERT_NE(colours->ItemImage(0), nullptr);
    EXPECT_EQ(colours->ItemImage(0)->pixel(8, 7), fill);
    EXPECT_FALSE(menu.SetItemSwatch(std::nullopt, 4242, fill, border));
}

TEST_F(QXMenuTest, APopupGetsItsOwnCopyOfAToolbarImage) {
    QXMenu menu;
    ASSERT_TRUE(menu.LoadMenu(500));
    // An item that opens a pop-up has no command id to look up in the shared list, so its images
    // are kept in its own record. Command 1002 only tells which button of toolbar 100 to copy.
    EXPECT_TRUE(menu.SetPopupImage("&Tools", 100, 1002));
    const QXMenu* view = menu.GetSubMenu(1);
    const QXMenuItem* tools = view->GetItem(1);
    ASSERT_NE(tools, nullptr);
    EXPECT_EQ(tools->own_image_source, 100);
    // Four again: the image and its three variants.
    EXPECT_EQ(tools->own_images.size(), 4u);
    EXPECT_EQ(view->ItemImage(1)->pixel(8, 8), kBlue);
    EXPECT_FALSE(menu.SetPopupImage("&Nothing", 100, 1002));
    // The pop-up exists, but the toolbar has no button for 4242, so there is nothing to copy.
    EXPECT_FALSE(menu.SetPopupImage("&Tools", 100, 4242));
}

TEST_F(QXMenuTest, TheShownMenuCarriesStatesAndImages) {
    QXMenu menu;
    ASSERT_TRUE(menu.LoadMenu(500));
    menu.AddToolbarImages(100);
    menu.EnableMenuItem(1003, false);
    // The native menu is built from the state at this moment, so images and disabled items have to
    // be set before the call.
    const plat::Menu shown = menu.ToMenu();
    ASSERT_EQ(shown.item_count(), 2);
    EXPECT_EQ(shown.item_at(0)->text, "&File");
    const plat::Menu* file = shown.sub_menu(0);
    ASSERT_EQ(file->item_count(), 4);
    ASSERT_NE(file->item_at(0)->image, nullptr);
    EXPECT_EQ(file->item_at(0)->image->pixel(8, 8), kRed);
    EXPECT_TRUE(file->item_at(1)->is_separator());
    EXPECT_FALSE(file->item_at(2)->is_enabled());
    // Exit has no toolbar button, so it arrives without an image and not with an empty one.
    EXPECT_EQ(file->item_at(2)->image, nullptr);
    EXPECT_TRUE(shown.sub_menu(1)->item_at(0)->is_checked());
    EXPECT_EQ(shown.sub_menu(1)->sub_menu(1)->item_at(0)->id, 1005u);
}

TEST_F(QXMenuTest, UpdatingAPopupAsksTheChainForEveryItem) {
    plat::CmdTarget target;
    // A command with a handler but no update handler counts as available, so 1001 ends up enabled.
    // Command 1004 is given neither and shows the opposite case.
    target.on_command(1001, [] {});
    target.on_update(1002, [](plat::CmdUI& ui) { ui.SetCheck(0); });
    target.on_update(1005, [](plat::CmdUI& ui) { ui.Enable(false); });
    target.on_update(1003, [](plat::CmdUI& ui) {
        ui.Enable(true);
        ui.SetText("E&xit now");
    });
    QXMenu menu;
    ASSERT_TRUE(menu.LoadMenu(500));
    QXMenu* file = menu.GetSubMenu(0);
    QXMenu* view = menu.GetSubMenu(1);
    // Each pop-up is updated by its own call, and the nested one is left out until its turn comes
    // below.
    UpdateMenuItems(*file, target);
    UpdateMenuItems(*view, target);
    EXPECT_EQ(file->GetMenuState(1001, 0) & plat::MF_GRAYED, 0u);
    EXPECT_EQ(file->GetMenuState(1003, 0) & plat::MF_GRAYED, 0u);
    EXPECT_EQ(text_of(*file, 1003), "E&xit now");
    EXPECT_EQ(file->GetMenuState(1004, 0) & plat::MF_GRAYED, plat::MF_GRAYED) << "no handler anywhere";
    // The item was loaded as checked, so the cleared flag shows that the update handler ran.
    EXPECT_EQ(view->GetMenuState(1002, 0) & plat::MF_CHECKED, 0u);
    // The pop-up "&Tools" is asked by its first command and is not greyed by it.
    EXPECT_EQ(view->GetMenuState(1, MF_BYPOSITION) & plat::MF_GRAYED, 0u);
    UpdateMenuItems(*view->GetSubMenu(1), target);
    // The disabling handler of 1005 takes effect on the item only now, when the pop-up that holds
    // it is updated.
    EXPECT_EQ(menu.GetMenuState(1005, 0) & plat::MF_GRAYED, plat::MF_GRAYED);
}

}  // namespace
