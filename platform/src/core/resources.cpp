/*
 * Keeps menus, strings, accelerators, toolbars, bitmaps, cursors and raw data in tables keyed by
 * id, and turns them into usable objects on request. A ResourceTable stores what the add calls
 * give it and reads image files only when a bitmap or cursor is loaded. A ResourceChain searches
 * its tables in order, so the first table holding an id hides the same id in later ones. Find
 * calls return a pointer to the stored entry or null, while load calls build a separate result or
 * carry an error text naming the resource.
 */
#include "plat/resources.h"

#include <algorithm>

namespace plat {
namespace {

std::string id_text(const char* what, unsigned id) { return std::string(what) + " " + std::to_string(id); }

}  // namespace

// Looks only at the direct children, not inside nested popups, and needs an exact match of the
// text, including any markers in it. With duplicate texts the first one wins. The pointer refers
// into items, so changing that vector can invalidate it.
const MenuTemplateItem* MenuTemplate::find_popup(std::string_view text) const {
    for (const MenuTemplateItem& item : items)
        if (item.kind == MenuTemplateItem::Kind::popup && item.text == text) return &item;
    return nullptr;
}

MenuTemplateItem menu_command(unsigned id, std::string text, unsigned flags) {
    return {MenuTemplateItem::Kind::command, id, std::move(text), flags, {}};
}

MenuTemplateItem menu_separator() { return {MenuTemplateItem::Kind::separator, 0, std::string(), 0, {}}; }

MenuTemplateItem menu_popup(std::string text, std::vector<MenuTemplateItem> items, unsigned flags) {
    return {MenuTemplateItem::Kind::popup, 0, std::move(text), flags, std::move(items)};
}

namespace {

// Walks the template depth first. For a popup, an empty Menu is appended first and the recursion
// then fills the one that append_popup returns, so the nesting of the template is reproduced in
// place.
void build_items(const std::vector<MenuTemplateItem>& items, Menu& menu) {
    for (const MenuTemplateItem& item : items) {
        // The item's kind alone decides what is appended, so the two flags that would also express
        // a kind are masked out; the other flag bits pass through as the item's state.
        const unsigned state = item.flags & ~(MF_POPUP | MF_SEPARATOR);
        switch (item.kind) {
            case MenuTemplateItem::Kind::separator: menu.append_separator(); break;
            case MenuTemplateItem::Kind::popup:
                build_items(item.items, menu.append_popup(item.text, Menu(), state));
                break;
            case MenuTemplateItem::Kind::command: menu.append(state, item.id, item.text); break;
        }
    }
}

}  // namespace

Menu build_menu(const MenuTemplate& menu) {
    Menu built;
    build_items(menu.items, built);
    return built;
}

// A zero entry in buttons takes up no image. For example, {10, 0, 11} needs 2 images, not 3.
int ToolbarSpec::image_count() const {
    return static_cast<int>(std::count_if(buttons.begin(), buttons.end(), [](unsigned b) { return b != 0; }));
}

// Gives the position of the command's image by counting the nonzero buttons before it: in {10, 0,
// 11}, command 11 has index 1. Must skip zeros just as image_count does, or the index would point
// at the wrong cell.
int ToolbarSpec::image_index(unsigned command) const {
    // Without this check, 0 would match a zero entry in the loop and return the index of its
    // neighbour's image.
    if (command == 0) return -1;
    int index = 0;
    for (unsigned b : buttons) {
        if (b == command) return index;
        if (b != 0) ++index;
    }
    return -1;
}

// Cuts at the first newline only: "a\nb\nc" gives "a" and "b\nc". With no newline the whole text
// is the first part and the second is empty.
std::pair<std::string, std::string> split_prompt(std::string_view prompt) {
    const std::size_t cut = prompt.find('\n');
    if (cut == std::string_view::npos) return {std::string(prompt), std::string()};
    return {std::string(prompt.substr(0, cut)), std::string(prompt.substr(cut + 1))};
}

void ResourceTable::add_string(unsigned id, std::string text) { strings_[id] = std::move(text); }

// The texts are copied into the table. They must not be null, because a std::string is assigned
// from them; a repeated id keeps the last text.
void ResourceTable::add_strings(std::initializer_list<std::pair<unsigned, const char*>> strings) {
    for (const auto& [id, text] : strings) strings_[id] = text;
}

void ResourceTable::add_menu(unsigned id, MenuTemplate menu) { menus_[id] = std::move(menu); }

void ResourceTable::add_accelerators(unsigned id, std::vector<AccelEntry> entries) {
    accelerators_[id] = std::move(entries);
}

void ResourceTable::add_toolbar(unsigned id, ToolbarResource toolbar) { toolbars_[id] = std::move(toolbar); }

// An entry holds either an image or a path, and load tells them apart by whether the image is set.
void ResourceTable::add_bitmap(unsigned id, Image image) { bitmaps_[id] = {std::move(image), {}}; }

// Only the path is recorded, so a missing or unreadable file shows up at load time, not here.
void ResourceTable::add_bitmap_file(unsigned id, std::filesystem::path png) {
    bitmaps_[id] = {std::nullopt, std::move(png)};
}

void ResourceTable::add_cursor(unsigned id, Image image, Point hot_spot) {
    cursors_[id] = {{std::move(image), {}}, hot_spot};
}

void ResourceTable::add_cursor_file(unsigned id, std::filesystem::path png, Point hot_spot) {
    cursors_[id] = {{std::nullopt, std::move(png)}, hot_spot};
}

// The pointer leads to the entry inside the map, not to a copy, so adding the same id again
// changes what an earlier caller sees through it.
template <class Map>
static auto* find_in(const Map& map, unsigned id) {
    const auto it = map.find(id);
    return it == map.end() ? nullptr : &it->second;
}

const std::string* ResourceTable::find_string(unsigned id) const { return find_in(strings_, id); }
const MenuTemplate* ResourceTable::find_menu(unsigned id) const { return find_in(menus_, id); }
const std::vector<AccelEntry>* ResourceTable::find_accelerators(unsigned id) const {
    return find_in(accelerators_, id);
}
const ToolbarResource* ResourceTable::find_toolbar(unsigned id) const { return find_in(toolbars_, id); }
const BitmapResource* ResourceTable::find_bitmap(unsigned id) const { return find_in(bitmaps_, id); }
const CursorResource* ResourceTable::find_cursor(unsigned id) const { return find_in(cursors_, id); }

void ResourceTable::add_data(std::string type, std::string name, std::string bytes) {
    data_[{std::move(type), std::move(name)}] = std::move(bytes);
}

const std::string* ResourceTable::find_data(std::string_view type, std::string_view name) const {
    // The map key owns its strings, so both views are copied into a temporary pair for the lookup.
    const auto it = data_.find(std::pair<std::string, std::string>(type, name));
    return it == data_.end() ? nullptr : &it->second;
}

// Serves bitmaps and cursors alike; what and id only word the error. A stored image is copied out,
// leaving the table's own intact for the next load.
Loaded<Image> ResourceTable::load(const BitmapResource& bitmap, const char* what, unsigned id) const {
    Loaded<Image> result;
    if (bitmap.image) {
        result.value = *bitmap.image;
        return result;
    }
    std::filesystem::path file = bitmap.png;
    // Relative paths are resolved against folder_. Absolute ones are used as they are, and with an
    // empty folder_ a relative path depends on the process's current directory.
    if (file.is_relative() && !folder_.empty()) file = folder_ / file;
    std::string error;
    std::optional<Image> image = Image::read_png(file, &error);
    // An image that decodes but is empty counts as a failure too; the reason is appended only if
    // read_png supplied one.
    if (!image || image->empty()) {
        result.error = id_text(what, id) + ": cannot read " + file.string() + (error.empty() ? "" : ": " + error);
        return result;
    }
    result.value = std::move(*image);
    return result;
}

Loaded<Image> ResourceTable::load_bitmap(unsigned id) const {
    if (const BitmapResource* bitmap = find_bitmap(id)) return load(*bitmap, "bitmap", id);
    return {std::nullopt, id_text("bitmap", id) + ": not found in " + name_};
}

Loaded<Cursor> ResourceTable::load_cursor(unsigned id) const {
    const CursorResource* cursor = find_cursor(id);
    if (!cursor) return {std::nullopt, id_text("cursor", id) + ": not found in " + name_};
    Loaded<Image> image = load(cursor->bitmap, "cursor", id);
    // The error is passed on unchanged because load has already put "cursor" and the id in front.
    if (!image) return {std::nullopt, image.error};
    const Point hot = cursor->hot_spot;
    // Can be checked only after loading, since a file's size is unknown before. For a 32 by 32
    // image, coordinates 0 to 31 are accepted and 32 is refused.
    if (hot.x < 0 || hot.y < 0 || hot.x >= image.value->width() || hot.y >= image.value->height())
        return {std::nullopt, id_text("cursor", id) + ": the hot spot lies outside the image"};
    return {Cursor{std::move(*image.value), hot}, {}};
}

// The chain stores bare pointers and doesn't own the tables, so a table must outlive its place
// here. Null and already listed tables are ignored.
void ResourceChain::append(const ResourceTable* table) {
    if (table && std::find(tables_.begin(), tables_.end(), table) == tables_.end()) tables_.push_back(table);
}

// A table already in the chain keeps its position; to move it to the front, remove it first.
void ResourceChain::prepend(const ResourceTable* table) {
    if (table && std::find(tables_.begin(), tables_.end(), table) == tables_.end())
        tables_.insert(tables_.begin(), table);
}

void ResourceChain::remove(const ResourceTable* table) {
    tables_.erase(std::remove(tables_.begin(), tables_.end(), table), tables_.end());
}

std::optional<std::string> ResourceChain::load_string(unsigned id) const {
    for (const ResourceTable* t : tables_)
        if (const std::string* s = t->find_string(id)) return *s;
    return std::nullopt;
}

// A missing string and a stored empty one look the same here; use load_string to tell them apart.
std::string ResourceChain::string_or_empty(unsigned id) const { return load_string(id).value_or(std::string()); }

const MenuTemplate* ResourceChain::find_menu(unsigned id) const {
    for (const ResourceTable* t : tables_)
        if (const MenuTemplate* m = t->find_menu(id)) return m;
    return nullptr;
}

Loaded<Menu> ResourceChain::load_menu(unsigned id) const {
    if (const MenuTemplate* menu = find_menu(id)) return {build_menu(*menu), {}};
    return {std::nullopt, id_text("menu", id) + ": not found"};
}

const std::vector<AccelEntry>* ResourceChain::find_accelerators(unsigned id) const {
    for (const ResourceTable* t : tables_)
        if (const auto* a = t->find_accelerators(id)) return a;
    return nullptr;
}

Loaded<AccelTable> ResourceChain::load_accelerators(unsigned id) const {
    if (const auto* entries = find_accelerators(id)) return {AccelTable(*entries), {}};
    return {std::nullopt, id_text("accelerator table", id) + ": not found"};
}

// The first table that has the id settles the outcome. If its file can't be read, that error is
// returned and later tables aren't tried.
Loaded<Image> ResourceChain::load_bitmap(unsigned id) const {
    for (const ResourceTable* t : tables_)
        if (t->find_bitmap(id)) return t->load_bitmap(id);
    return {std::nullopt, id_text("bitmap", id) + ": not found"};
}

Loaded<ToolbarSpec> ResourceChain::load_toolbar(unsigned id) const {
    const ToolbarResource* toolbar = nullptr;
    for (const ResourceTable* t : tables_)
        if ((toolbar = t->find_toolbar(id))) break;
    if (!toolbar) return {std::nullopt, id_text("toolbar", id) + ": not found"};
    const std::string where = id_text("toolbar", id);
    // Must come before the strip is measured, as the width is divided by cell.cx below.
    if (toolbar->cell.cx < 1 || toolbar->cell.cy < 1) return {std::nullopt, where + ": the image cell is empty"};

    ToolbarSpec spec;
    spec.id = id;
    spec.buttons = toolbar->buttons;
    spec.cell = toolbar->cell;
    const int needed = spec.image_count();
    // A toolbar whose buttons are all zero, or that has none, loads without looking for a bitmap.
    if (needed > 0) {
        // A bitmap_id of zero means the bitmap shares the toolbar's id. The search covers the
        // whole chain, so the strip may come from a different table than the toolbar.
        Loaded<Image> strip = load_bitmap(toolbar->bitmap_id ? toolbar->bitmap_id : id);
        if (!strip) return {std::nullopt, where + ": " + strip.error};
        // Whole cells only: a strip 100 wide with cells of 16 gives 6, and the last 4 pixels don't
        // count. Surplus cells are accepted, too few are an error.
        const int cells = strip.value->width() / spec.cell.cx;
        if (strip.value->height() != spec.cell.cy)
            return {std::nullopt, where + ": the image strip is " + std::to_string(strip.value->height()) +
                                      " pixels high, expected " + std::to_string(spec.cell.cy)};
        if (cells < needed)
            return {std::nullopt, where + ": the image strip has " + std::to_string(cells) + " cells for " +
                                      std::to_string(needed) + " buttons"};
        spec.images = std::move(*strip.value);
    }
    return {std::move(spec), {}};
}

// As with bitmaps, a failure in the first table holding the id is final.
Loaded<Cursor> ResourceChain::load_cursor(unsigned id) const {
    for (const ResourceTable* t : tables_)
        if (t->find_cursor(id)) return t->load_cursor(id);
    return {std::nullopt, id_text("cursor", id) + ": not found"};
}

const std::string* ResourceChain::find_data(std::string_view type, std::string_view name) const {
    for (const ResourceTable* t : tables_)
        if (const std::string* bytes = t->find_data(type, name)) return bytes;
    return nullptr;
}

}  // namespace plat
