#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plat/command.h"
#include "plat/image.h"
#include "plat/menu.h"
#include "plat/types.h"

// The program's resources as own tables keyed by the system's resource ids:
// strings, menus, accelerator tables, toolbars, bitmaps and cursors. A
// ResourceChain looks an id up in its tables in order (the program's first,
// then the framework's), as the class library searches its resource modules.
// Nothing here throws or aborts: a missing or unloadable resource is a result.
namespace plat {

// Toolbar strips and cursors mark their transparent pixels with this
// colour, the light grey of the system's toolbar bitmaps.
inline constexpr Colour kResourceMaskColour = rgb(0xC0, 0xC0, 0xC0);

// One item of a menu resource. flags carries the item's state bits as the
// system writes them (0x1 grayed, 0x2 disabled, 0x8 checked, ...), kept as given.
struct MenuTemplateItem {
    enum class Kind : int { command = 0, separator = 1, popup = 2 };
    Kind kind = Kind::command;
    unsigned id = 0;  // command items; 0 for separators and pop-ups
    std::string text;
    unsigned flags = 0;
    std::vector<MenuTemplateItem> items;  // pop-ups
};

// A menu resource: the items of the menu bar (or of a menu of pop-ups).
struct MenuTemplate {
    std::vector<MenuTemplateItem> items;

    // The pop-up item at the top level whose text equals text; null when none.
    const MenuTemplateItem* find_popup(std::string_view text) const;
};

MenuTemplateItem menu_command(unsigned id, std::string text, unsigned flags = 0);
MenuTemplateItem menu_separator();
MenuTemplateItem menu_popup(std::string text, std::vector<MenuTemplateItem> items, unsigned flags = 0);

// The menu a template describes: the same items, texts and state flags (a
// kind's own MF_POPUP or MF_SEPARATOR set by the kind, not by the flags).
Menu build_menu(const MenuTemplate& menu);

// A toolbar resource: the command of each button (0 for a separator) and the
// bitmap holding one image cell per button that is not a separator, left to
// right in button order.
struct ToolbarResource {
    std::vector<unsigned> buttons;
    Size cell{16, 15};
    // The bitmap resource of the images; 0: the bitmap with the toolbar's id.
    unsigned bitmap_id = 0;
};

// A toolbar ready to put on screen.
struct ToolbarSpec {
    unsigned id = 0;
    std::vector<unsigned> buttons;  // 0 for separators
    Size cell{16, 15};
    Image images;  // cells in a row, one per non-separator button

    int image_count() const;
    // The image index of a button's command (cells counted over the
    // non-separator buttons); -1 when the command is not on the toolbar.
    int image_index(unsigned command) const;
};

// A bitmap given as an image or as a PNG file read when it is first asked for.
struct BitmapResource {
    std::optional<Image> image;
    std::filesystem::path png;
};

struct CursorResource {
    BitmapResource bitmap;
    Point hot_spot;
};

struct Cursor {
    Image image;
    Point hot_spot;
};

// The outcome of loading a resource that may fail.
template <class T>
struct Loaded {
    std::optional<T> value;
    std::string error;  // empty when value is set

    bool ok() const { return value.has_value(); }
    explicit operator bool() const { return ok(); }
};

// "status text\ntooltip" of a command prompt, split at the first line break;
// a text without one is all status text and no tooltip.
std::pair<std::string, std::string> split_prompt(std::string_view prompt);

// The resources of one module (the program's, or the framework's). Adding an
// id that exists replaces the resource.
class ResourceTable {
public:
    explicit ResourceTable(std::string name = std::string()) : name_(std::move(name)) {}

    const std::string& name() const { return name_; }

    void add_string(unsigned id, std::string text);
    void add_strings(std::initializer_list<std::pair<unsigned, const char*>> strings);
    void add_menu(unsigned id, MenuTemplate menu);
    void add_accelerators(unsigned id, std::vector<AccelEntry> entries);
    void add_toolbar(unsigned id, ToolbarResource toolbar);
    void add_bitmap(unsigned id, Image image);
    // Read when first loaded; a relative path is taken from the table's
    // folder (set_folder), else from the current folder.
    void add_bitmap_file(unsigned id, std::filesystem::path png);
    void add_cursor(unsigned id, Image image, Point hot_spot);
    void add_cursor_file(unsigned id, std::filesystem::path png, Point hot_spot);
    // Bytes of a resource of the program's own type, by type and name (a
    // picture file, a formatted text), kept as they are.
    void add_data(std::string type, std::string name, std::string bytes);
    void set_folder(std::filesystem::path folder) { folder_ = std::move(folder); }

    const std::string* find_string(unsigned id) const;
    const MenuTemplate* find_menu(unsigned id) const;
    const std::vector<AccelEntry>* find_accelerators(unsigned id) const;
    const ToolbarResource* find_toolbar(unsigned id) const;
    const BitmapResource* find_bitmap(unsigned id) const;
    const CursorResource* find_cursor(unsigned id) const;
    // Null when there is no resource of that type and name.
    const std::string* find_data(std::string_view type, std::string_view name) const;

    // The image of a bitmap or cursor; an error naming it and the file otherwise.
    Loaded<Image> load_bitmap(unsigned id) const;
    Loaded<Cursor> load_cursor(unsigned id) const;

private:
    Loaded<Image> load(const BitmapResource& bitmap, const char* what, unsigned id) const;

    std::string name_;
    std::filesystem::path folder_;
    std::map<unsigned, std::string> strings_;
    std::map<unsigned, MenuTemplate> menus_;
    std::map<unsigned, std::vector<AccelEntry>> accelerators_;
    std::map<unsigned, ToolbarResource> toolbars_;
    std::map<unsigned, BitmapResource> bitmaps_;
    std::map<unsigned, CursorResource> cursors_;
    std::map<std::pair<std::string, std::string>, std::string, std::less<>> data_;
};

// Looks resources up through tables in order. The tables are not owned and
// must outlive the chain.
class ResourceChain {
public:
    void append(const ResourceTable* table);
    void prepend(const ResourceTable* table);
    void remove(const ResourceTable* table);
    const std::vector<const ResourceTable*>& tables() const { return tables_; }

    std::optional<std::string> load_string(unsigned id) const;
    // The text, or empty when there is none.
    std::string string_or_empty(unsigned id) const;
    const MenuTemplate* find_menu(unsigned id) const;
    // The menu built from the template (build_menu).
    Loaded<Menu> load_menu(unsigned id) const;
    const std::vector<AccelEntry>* find_accelerators(unsigned id) const;
    Loaded<AccelTable> load_accelerators(unsigned id) const;
    // The toolbar with its images (its bitmap looked up through the chain
    // too); the strip must hold a cell for every button that is not a
    // separator, and be one cell high.
    Loaded<ToolbarSpec> load_toolbar(unsigned id) const;
    Loaded<Image> load_bitmap(unsigned id) const;
    Loaded<Cursor> load_cursor(unsigned id) const;
    // The first table's bytes of that type and name; null when none has them.
    const std::string* find_data(std::string_view type, std::string_view name) const;

private:
    std::vector<const ResourceTable*> tables_;
};

}  // namespace plat
