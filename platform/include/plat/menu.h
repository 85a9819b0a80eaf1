#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A menu as the system's resources describe it: a tree of command items,
// separators and pop-ups, each with its flags. Windows show it as a pop-up
// (Wnd::TrackPopupMenu); richer menu classes are built on it.
namespace plat {

// Item flags, with the values of the system's menu resources.
enum : unsigned {
    MF_STRING = 0x0,
    MF_ENABLED = 0x0,
    MF_UNCHECKED = 0x0,
    MF_GRAYED = 0x1,
    MF_DISABLED = 0x2,
    MF_CHECKED = 0x8,
    MF_POPUP = 0x10,
    MF_OWNERDRAW = 0x100,
    MF_SEPARATOR = 0x800,
    // How an item is addressed: by its command (searching the pop-ups) or
    // by its position in one menu.
    MF_BYCOMMAND = 0x0,
    MF_BYPOSITION = 0x400,
};

class Image;

class Menu;

struct MenuItem {
    unsigned flags = MF_STRING;
    unsigned id = 0;  // the command; 0 for separators and pop-ups
    std::string text;
    std::unique_ptr<Menu> popup;  // held exactly by MF_POPUP items
    // Shown beside the text by hosts whose menus have bitmaps; null: none.
    std::shared_ptr<const Image> image;

    MenuItem();
    MenuItem(const MenuItem& other);
    MenuItem& operator=(const MenuItem& other);
    MenuItem(MenuItem&&) noexcept;
    MenuItem& operator=(MenuItem&&) noexcept;
    ~MenuItem();

    bool is_separator() const { return (flags & MF_SEPARATOR) != 0; }
    bool is_popup() const { return (flags & MF_POPUP) != 0; }
    // Neither greyed nor disabled.
    bool is_enabled() const { return (flags & (MF_GRAYED | MF_DISABLED)) == 0; }
    bool is_checked() const { return (flags & MF_CHECKED) != 0; }
};

class Menu {
public:
    Menu();
    ~Menu();
    Menu(const Menu&);
    Menu& operator=(const Menu&);
    Menu(Menu&&) noexcept;
    Menu& operator=(Menu&&) noexcept;

    // A command item, or with MF_SEPARATOR a separator (id and text unused).
    // MF_POPUP is taken off: pop-ups are appended with append_popup.
    void append(unsigned flags, unsigned id, std::string text);
    void append_separator() { append(MF_SEPARATOR, 0, std::string()); }
    // A command item before the item at position (appended past the end).
    void insert(int position, unsigned flags, unsigned id, std::string text);
    // Appends a pop-up holding a copy of sub and answers that copy.
    Menu& append_popup(std::string text, const Menu& sub = Menu(), unsigned flags = MF_STRING);

    int item_count() const { return int(items_.size()); }
    bool empty() const { return items_.empty(); }
    // Null outside 0 .. count - 1.
    const MenuItem* item_at(int position) const;
    MenuItem* item_at(int position);
    // The pop-up's sub-menu at the position; null when that item is no pop-up.
    const Menu* sub_menu(int position) const;
    Menu* sub_menu(int position);

    // Searches depth first, in item order, through the pop-ups.
    const MenuItem* find_command(unsigned id) const;
    MenuItem* find_command(unsigned id);
    // The sub-menu of the first pop-up whose text equals text, depth first.
    const Menu* find_popup_by_text(std::string_view text) const;
    Menu* find_popup_by_text(std::string_view text);

    // By command; false when the command is not in the menu.
    bool enable_command(unsigned id, bool enabled);
    bool check_command(unsigned id, bool checked);
    bool get_text(unsigned id, std::string& text) const;
    bool set_text(unsigned id, std::string text);

    // What a user can choose: the command is in the menu, enabled, and every
    // pop-up on the way to it is enabled.
    bool can_choose(unsigned id) const;

private:
    std::vector<MenuItem> items_;
};

}  // namespace plat
