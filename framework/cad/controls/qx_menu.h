#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plat/command.h"
#include "plat/gdi.h"
#include "plat/image.h"
#include "plat/menu.h"
#include "plat/object.h"
#include "plat/types.h"

namespace plat {
class ResourceChain;
struct MenuTemplateItem;
}

class QXMenu;

// The record of one item of a QXMenu level: its text, its images and the
// flags it was appended with.
struct QXMenuItem {
    // With '&' mnemonics and, after a tab, the accelerator text.
    std::string text;
    int own_image_index = -1;
    int shared_image_index = -1;
    // -1: no own images; otherwise 0 or the toolbar the image came from.
    int own_image_source = -1;
    unsigned flags = 0;
    // The command; 0 for separators and pop-ups.
    unsigned id = 0;
    // The pop-up's menu (its handle); null for other items.
    QXMenu* popup = nullptr;
    // Working mark of RefreshItems.
    bool used = false;
    // Normal, and with image variants faded, shadow and disabled.
    std::vector<plat::Image> own_images;

    bool is_separator() const { return (flags & plat::MF_SEPARATOR) != 0; }
    bool is_popup() const { return popup != nullptr; }
};

// The program's menus: a menu model whose pop-up items carry the toolbar
// image of their command, accelerator texts padded to line up, and keyboard
// mnemonics. Native menus put it on screen (ToMenu); the look of the
// owner-drawn menus (band, highlight, embossed images) has no place there, so
// what is kept is what can be measured: item records, the shared image list
// with its variants, item sizes and the style answers.
//
// Each item of a level is either owner-drawn (it has a record, whose text is
// the item's) or plain text, as the top level of a loaded menu is and as
// items that other code adds with InsertMenu are until RefreshItems.
class QXMenu : public plat::Object {
    PLAT_DECLARE_DYNCREATE(QXMenu, plat::Object)

public:
    // What OnMenuChar answers with the position: execute that item.
    static constexpr long MNC_EXECUTE = 2;
    // The system's menu height, from which separators and items take their height.
    static constexpr int kMenuHeight = 19;

    QXMenu();
    ~QXMenu() override;
    QXMenu(const QXMenu&) = delete;
    QXMenu& operator=(const QXMenu&) = delete;

    // Where LoadMenu and the toolbar images are looked up (not owned; null: nowhere).
    static void SetResourceChain(const plat::ResourceChain* chain);
    static const plat::ResourceChain* GetResourceChain();

    // The system's answers are fixed here: version code 7 and no classic
    // theme, so that the style the user sets (themed) is the one that applies.
    static int GetVersionCode();
    static bool IsXPStyle();
    static int GetMenuStyle();
    // Sets the style both themed and otherwise.
    static void SetMenuStyle(int style);
    // The XP look draws: style 1 on a device without a palette.
    static bool UsesXPLook(bool palette_device = false);
    static bool SelectsDisabledItems();
    // Image variants are made while the XP look applies and this is on (default).
    static void SetImageVariants(bool on);
    static bool MakesImageVariants();
    // Accelerator texts are padded in the XP look only when both are set (default).
    static void SetPadAccelerators(bool first, bool second);
    static bool PadsAccelerators();

    static plat::Size GetImageSize();
    static void SetImageSize(plat::Size size);
    // The colour menu images are drawn on, which counts as transparent.
    static plat::Colour ImageMaskColour();
    // The menus' background: the window colour darkened by 0.02 in the XP
    // look, the 3D-face colour otherwise.
    static plat::Colour MenuBackground();
    static plat::Font MenuFont();

    // For 0 < f <= 1 every channel moves the fraction f towards 255; otherwise unchanged.
    static plat::Colour Lighten(plat::Colour colour, double f);
    // Every channel loses the fraction f of itself.
    static plat::Colour Darken(plat::Colour colour, double f);
    // faded, shadow and disabled: the variants of an image drawn on the mask colour.
    static std::vector<plat::Image> MakeImageVariants(const plat::Image& image);

    // The shared image list: images of commands, one entry per image with
    // the command it belongs to; with variants four consecutive entries.
    static int SharedImageCount();
    static const plat::Image* SharedImage(int index);
    static unsigned SharedImageCommand(int index);
    // The command's first index, or -1.
    static int FindSharedImage(unsigned command);
    // Replaces the command's images (and variants) or appends them; the first index.
    static int PutSharedImage(unsigned command, const plat::Image& image);

    // Whether the menu is a pop-up that some QXMenu built.
    static bool IsQXMenu(const QXMenu* menu);
    // Gives every item of the menu a record, reusing the ones that fit
    // (null-safe): items added as plain text become owner-drawn.
    static void RefreshItems(QXMenu* menu);
    // The menu-character answer for a character typed in an open pop-up:
    // MNC_EXECUTE in the high word and the position of the first item whose
    // text holds "&" and the character (without regard to case); 0 for none.
    static long OnMenuChar(unsigned character, unsigned flags, QXMenu* menu);

    // The whole tree from a menu resource of the chain, in place of what the
    // menu held; false, with the menu as it was, when there is none. The top
    // level stays plain text (a menu bar); every pop-up below is owner-drawn.
    virtual bool LoadMenu(unsigned resource_id);
    // The same from a given chain.
    bool LoadMenu(unsigned resource_id, const plat::ResourceChain& chain);
    // Empties the menu: pop-ups, records and their images go.
    virtual bool DestroyMenu();

    // An owner-drawn item; without a command a separator. toolbar_id >= 0:
    // the command's image of that toolbar goes into the shared list first;
    // otherwise the item takes the command's shared image, if any.
    bool AppendMenu(unsigned flags, unsigned id = 0, std::string_view text = {}, int toolbar_id = -1);
    // An owner-drawn pop-up; the menu takes it.
    bool AppendMenu(unsigned flags, std::unique_ptr<QXMenu> popup, std::string_view text);
    // An item with its own copy of the image (and its variants).
    void AppendItemWithImage(std::string_view text, unsigned flags, unsigned id, const plat::Image& image);
    // A new empty pop-up appended to this menu, which owns it.
    QXMenu* AddPopup(std::string_view text);
    // An item added as plain text, as other code adds to menus it does not
    // own; position -1 appends. False for a position beyond the end.
    bool InsertMenu(int position, unsigned flags, unsigned id, std::string_view text);

    // Every item of any level whose command is on the toolbar gets the
    // button's image; false when the toolbar cannot be loaded.
    bool AddToolbarImages(unsigned toolbar_id);
    bool AddToolbarsImages(const std::vector<unsigned>& toolbar_ids);
    // The item with that text (any level) gets its own copy of the command's toolbar image.
    bool SetPopupImage(std::string_view popup_text, unsigned toolbar_id, unsigned command);
    // Every item of the command (any level) gets the image, and the text when
    // one is given; false when no item has the command.
    bool SetItemImage(const std::optional<std::string>& text, unsigned command, const plat::Image& image);
    // A colour swatch as the command's image: a rectangle with a one-pixel
    // border, filled solid or with a hatch (hatch_style >= 0), of the given
    // size centred on the menu background, or image-sized.
    bool SetItemSwatch(const std::optional<std::string>& text, unsigned command, plat::Colour fill,
                       plat::Colour border, int hatch_style = -1, std::optional<plat::Size> size = std::nullopt);
    // The swatch image SetItemSwatch gives.
    static plat::Image MakeSwatch(plat::Colour fill, plat::Colour border, int hatch_style,
                                  std::optional<plat::Size> size);

    // By position in this menu with MF_BYPOSITION, else by command in every level.
    bool GetMenuText(unsigned item, std::string& text, unsigned flags) const;
    bool SetMenuText(unsigned item, std::string_view text, unsigned flags);
    // The item's MF_* state flags; 0xFFFFFFFF when there is no such item.
    unsigned GetMenuState(unsigned item, unsigned flags) const;
    // Set MF_GRAYED or MF_CHECKED on or off; false when there is no such item.
    bool EnableMenuItem(unsigned item, bool enabled, unsigned flags = plat::MF_BYCOMMAND);
    bool CheckMenuItem(unsigned item, bool checked, unsigned flags = plat::MF_BYCOMMAND);
    bool DeleteMenu(unsigned item, unsigned flags);
    // Drops count items from the end, appends a separator when asked (unless
    // the menu is empty or ends with one), then copies every item of the
    // source as owner-drawn items. False for a null source.
    bool AppendFromMenu(const QXMenu* source, bool separator_first, int delete_trailing);

    int GetMenuItemCount() const { return static_cast<int>(entries_.size()); }
    // The command at the position; 0 for a separator, 0xFFFFFFFF for a pop-up or no item.
    unsigned GetMenuItemID(int position) const;
    QXMenu* GetSubMenu(int position) const;
    // The pop-up of the first item of this level whose text equals text.
    QXMenu* FindPopupByText(std::string_view text) const;
    // The record the item at the position points to; null for a plain item.
    const QXMenuItem* GetItem(int position) const;
    bool IsOwnerDrawn(int position) const;
    // The records, in position order after RefreshItems.
    const std::vector<std::unique_ptr<QXMenuItem>>& items() const { return items_; }
    bool IsLoadedFromResource() const { return loaded_from_resource_; }

    // The image the item shows (its own, else its shared one); null for none.
    const plat::Image* ItemImage(int position) const;
    // The size the owner-drawn item asks for.
    static plat::Size MeasureItem(const QXMenuItem& item);

    // The menu for the platform to show: the same items, states and texts
    // (an accelerator's padding dropped: native menus align it themselves),
    // each item with its image.
    plat::Menu ToMenu() const;

private:
    struct Entry {
        unsigned flags = 0;
        unsigned id = 0;
        std::string text;  // a plain item's
        QXMenu* popup = nullptr;
        QXMenuItem* record = nullptr;
    };

    bool append_owner_drawn(unsigned flags, unsigned id, QXMenu* popup, std::string_view text, int toolbar_id);
    void turn_top_popups_plain();
    void pad_accelerators();
    void load_level(const std::vector<plat::MenuTemplateItem>& items);
    const Entry* find_entry(unsigned item, unsigned flags) const;
    Entry* find_entry(unsigned item, unsigned flags);
    const std::string& entry_text(const Entry& entry) const;
    void free_record(QXMenuItem* record);
    void forget_popups();
    template <class F>
    void for_each_level(F&& f);

    std::vector<Entry> entries_;
    std::vector<std::unique_ptr<QXMenuItem>> items_;
    std::vector<std::unique_ptr<QXMenu>> sub_menus_;
    bool loaded_from_resource_ = false;
};

// The update of a menu item that knows its menu, as the class library's
// command UI of menus does: a handler may rebuild the items around it and
// set index_max to the menu's new count (recent-file lists).
class QXMenuCmdUI : public plat::CmdUI {
public:
    QXMenuCmdUI(QXMenu& menu, int index, unsigned id);

    void Enable(bool on = true) override;
    void SetCheck(int check = checked) override;
    void SetRadio(bool on = true) override;
    void SetText(const std::string& text) override;

    QXMenu* menu;
    // Set while a pop-up item is updated by its first command; a pop-up
    // item's state is not changed that way.
    QXMenu* sub_menu = nullptr;
    int index;
    int index_max;
};

// What the class library does as a pop-up opens: asks the target's chain for
// the state of every item, in position order (a pop-up item by its first
// command); disable_if_no_handler as plat::route_update.
void UpdateMenuItems(QXMenu& popup, plat::CmdTarget& target, bool disable_if_no_handler = true);
