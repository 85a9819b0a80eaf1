#include "plat/menu.h"

#include <algorithm>

#include <utility>

namespace plat {

MenuItem::MenuItem() = default;

MenuItem::MenuItem(const MenuItem& other)
    : flags(other.flags),
      id(other.id),
      text(other.text),
      popup(other.popup ? std::make_unique<Menu>(*other.popup) : nullptr),
      image(other.image) {}

MenuItem& MenuItem::operator=(const MenuItem& other) {
    if (this != &other) {
        MenuItem copy(other);
        *this = std::move(copy);
    }
    return *this;
}

MenuItem::MenuItem(MenuItem&&) noexcept = default;
MenuItem& MenuItem::operator=(MenuItem&&) noexcept = default;
MenuItem::~MenuItem() = default;

Menu::Menu() = default;
Menu::~Menu() = default;
Menu::Menu(const Menu&) = default;
Menu& Menu::operator=(const Menu&) = default;
Menu::Menu(Menu&&) noexcept = default;
Menu& Menu::operator=(Menu&&) noexcept = default;

void Menu::append(unsigned flags, unsigned id, std::string text) {
    MenuItem item;
    item.flags = flags & ~MF_POPUP;
    if (item.is_separator()) {
        item.flags = MF_SEPARATOR;
    } else {
        item.id = id;
        item.text = std::move(text);
    }
    items_.push_back(std::move(item));
}

void Menu::insert(int position, unsigned flags, unsigned id, std::string text) {
    append(flags, id, std::move(text));
    if (position < 0 || position >= int(items_.size()) - 1) return;
    std::rotate(items_.begin() + position, items_.end() - 1, items_.end());
}

Menu& Menu::append_popup(std::string text, const Menu& sub, unsigned flags) {
    MenuItem item;
    item.flags = (flags & ~MF_SEPARATOR) | MF_POPUP;
    item.text = std::move(text);
    item.popup = std::make_unique<Menu>(sub);
    items_.push_back(std::move(item));
    return *items_.back().popup;
}

const MenuItem* Menu::item_at(int position) const {
    if (position < 0 || position >= item_count()) return nullptr;
    return &items_[std::size_t(position)];
}

MenuItem* Menu::item_at(int position) {
    return const_cast<MenuItem*>(std::as_const(*this).item_at(position));
}

const Menu* Menu::sub_menu(int position) const {
    const MenuItem* item = item_at(position);
    return item ? item->popup.get() : nullptr;
}

Menu* Menu::sub_menu(int position) { return const_cast<Menu*>(std::as_const(*this).sub_menu(position)); }

const MenuItem* Menu::find_command(unsigned id) const {
    for (const MenuItem& item : items_) {
        if (item.popup) {
            if (const MenuItem* found = item.popup->find_command(id)) return found;
        } else if (!item.is_separator() && item.id == id) {
            return &item;
        }
    }
    return nullptr;
}

MenuItem* Menu::find_command(unsigned id) {
    return const_cast<MenuItem*>(std::as_const(*this).find_command(id));
}

const Menu* Menu::find_popup_by_text(std::string_view text) const {
    for (const MenuItem& item : items_) {
        if (!item.popup) continue;
        if (item.text == text) return item.popup.get();
        if (const Menu* found = item.popup->find_popup_by_text(text)) return found;
    }
    return nullptr;
}

Menu* Menu::find_popup_by_text(std::string_view text) {
    return const_cast<Menu*>(std::as_const(*this).find_popup_by_text(text));
}

bool Menu::enable_command(unsigned id, bool enabled) {
    MenuItem* item = find_command(id);
    if (!item) return false;
    item->flags = enabled ? item->flags & ~(MF_GRAYED | MF_DISABLED) : item->flags | MF_GRAYED;
    return true;
}

bool Menu::check_command(unsigned id, bool checked) {
    MenuItem* item = find_command(id);
    if (!item) return false;
    item->flags = checked ? item->flags | MF_CHECKED : item->flags & ~MF_CHECKED;
    return true;
}

bool Menu::get_text(unsigned id, std::string& text) const {
    const MenuItem* item = find_command(id);
    if (!item) return false;
    text = item->text;
    return true;
}

bool Menu::set_text(unsigned id, std::string text) {
    MenuItem* item = find_command(id);
    if (!item) return false;
    item->text = std::move(text);
    return true;
}

bool Menu::can_choose(unsigned id) const {
    for (const MenuItem& item : items_) {
        if (!item.is_enabled()) continue;
        if (item.popup) {
            if (item.popup->can_choose(id)) return true;
        } else if (!item.is_separator() && item.id == id) {
            return true;
        }
    }
    return false;
}

}  // namespace plat
