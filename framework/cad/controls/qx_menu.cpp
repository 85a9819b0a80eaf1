/*
 * Models menus in which one list, entries_, holds the positions as a system menu shows them, and a
 * second, items_, holds the owner-drawn records that carry texts and images. Loading a template or
 * appending goes through append_owner_drawn, which adds to both lists; InsertMenu adds a bare
 * entry, and RefreshItems later brings the records back into step. Each level owns its pop-ups,
 * while entries refer to pop-ups and records by plain pointers. Command images, style switches and
 * the resource chain live in one process-wide state. ToMenu turns the result into a plat::Menu,
 * and UpdateMenuItems routes each item's state to its command handlers.
 */
#include "framework/cad/controls/qx_menu.h"

#include <algorithm>
#include <deque>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "framework/core/text_utils.h"
#include "plat/dialog.h"
#include "plat/resources.h"

using plat::Colour;
using plat::Image;
using plat::Size;

namespace {

constexpr Colour kLightGrey = plat::rgb(0xC0, 0xC0, 0xC0);
// The bits that callers and templates may set on an item; those telling pop-ups, separators and
// owner-drawn items apart are worked out when the item is appended.
constexpr unsigned kStateFlags = plat::MF_GRAYED | plat::MF_DISABLED | plat::MF_CHECKED;

// The menus of every QXMenu of the process share these, as the class's
// statics do: images of a command look the same in every menu.
struct SharedState {
    // A new size applies to images made afterwards; those already in the list keep theirs.
    Size image_size{16, 15};
    // Parallel to ids: slot n of both belongs together. A command takes either one slot, or four
    // in a row with the plain image first and its three variants after it.
    std::vector<Image> images;
    std::vector<unsigned> ids;
    // Maps a command to the slot of its plain image, never to a variant.
    std::unordered_map<unsigned, int> first_index;
    // Holds pop-ups only, entered when they are attached to a level. An address must leave the set
    // before its menu is freed, or IsQXMenu would vouch for dead memory.
    std::unordered_set<const QXMenu*> menus;
    // GetMenuStyle reads this one while IsXPStyle holds and the next one otherwise; SetMenuStyle
    // writes both. The value 1 selects the XP look.
    int style_themed = 1;
    int style_otherwise = 0;
    bool variants = true;
    bool pad_first = true;
    bool pad_second = true;
    // Borrowed, not owned: whoever sets it must keep the chain alive while menus load templates or
    // toolbars through it.
    const plat::ResourceChain* chain = nullptr;
};

// A function-local static is built on first use, so menus created during the static initialisation
// of other sources already find it ready.
SharedState& shared() {
    static SharedState state;
    return state;
}

unsigned truncated(double v) { return static_cast<unsigned>(v); }

std::string utf8(unsigned code) {
    std::string out;
    append_utf8(out, code);
    return out;
}

// Whether the text has the mnemonic: "&" and the character, a doubled "&"
// being a plain ampersand.
bool has_mnemonic(const std::string& text, const std::string& character) {
    // Stops one short of the end, so a lone "&" as the last character has nothing after it to
    // read. In "a && b &c" the doubled sign is stepped over and only "c" counts as the mnemonic.
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] == '&') {
            // Skips the second "&" too; otherwise "&&x" would be taken for a mnemonic on x.
            ++i;
            continue;
        }
        if (text.compare(i + 1, character.size(), character) == 0) return true;
    }
    return false;
}

struct Label {
    std::string label;
    std::string accelerator;
    // Tells a text without a tab from one whose tab is followed by nothing; both have an empty
    // accelerator.
    bool has_accelerator = false;
};

// The label up to the first tab and the accelerator after the last.
Label split_label(const std::string& text) {
    // With several tabs the middle parts are dropped: "Open\tx\tF3" gives the label "Open" and the
    // accelerator "F3".
    const std::size_t first = text.find('\t');
    if (first == std::string::npos) return {text, std::string(), false};
    return {text.substr(0, first), text.substr(text.rfind('\t') + 1), true};
}

// Measures text in the menu font without a window, on a 1 x 1 image that serves only as the device
// context's surface. Building one selects the font, so loops should keep one instance.
class TextMeasure {
public:
    TextMeasure() : scratch_(1, 1), dc_(scratch_) { dc_.SelectObject(QXMenu::MenuFont()); }
    int width(std::string_view text) const { return dc_.GetTextExtent(text).cx; }

private:
    // Must stay declared before dc_: members are built in this order, and the context is
    // constructed on the image.
    Image scratch_;
    plat::CairoDc dc_;
};

// An image of the menus' image size: the given one at the top-left corner on
// the mask colour.
Image fit_image(const Image& image) {
    const Size size = QXMenu::GetImageSize();
    if (image.width() == size.cx && image.height() == size.cy) return image;
    Image out(size.cx, size.cy, QXMenu::ImageMaskColour());
    out.blit(0, 0, image);
    return out;
}

// The button's cell of the strip, its light grey turned into the 3D face.
Image toolbar_cell(const plat::ToolbarSpec& spec, int index) {
    const Size size = QXMenu::GetImageSize();
    const Colour face = QXMenu::ImageMaskColour();
    Image out(size.cx, size.cy, face);
    // The smaller of both sizes bounds the copy: a larger cell is cropped at the right and bottom,
    // a smaller one leaves the face colour there.
    for (int y = 0; y < std::min(size.cy, spec.cell.cy); ++y)
        for (int x = 0; x < std::min(size.cx, spec.cell.cx); ++x) {
            // Cells lie side by side in one strip, so with cells 16 wide the button at index 2
            // starts at x = 32.
            const Colour c = spec.images.pixel(index * spec.cell.cx + x, y);
            out.set_pixel(x, y, c == kLightGrey ? face : c);
        }
    return out;
}

plat::Loaded<plat::ToolbarSpec> load_toolbar(unsigned toolbar_id) {
    // Without a chain the result is an ordinary failed load, so callers need only the one check.
    const plat::ResourceChain* chain = shared().chain;
    if (!chain) return {std::nullopt, "no resources"};
    return chain->load_toolbar(toolbar_id);
}

// Nothing comes back both when the toolbar cannot be loaded and when it has no image for the
// command; callers cannot tell the two apart.
std::optional<Image> toolbar_image(unsigned toolbar_id, unsigned command) {
    const plat::Loaded<plat::ToolbarSpec> spec = load_toolbar(toolbar_id);
    if (!spec) return std::nullopt;
    const int index = spec.value->image_index(command);
    if (index < 0) return std::nullopt;
    return toolbar_cell(*spec.value, index);
}

// Gives one image, or four when variants are on. The plain one comes first, an order that
// PutSharedImage and own_image_index 0 rely on.
std::vector<Image> with_variants(const Image& image) {
    std::vector<Image> images{image};
    if (QXMenu::MakesImageVariants())
        for (Image& v : QXMenu::MakeImageVariants(image)) images.push_back(std::move(v));
    return images;
}

}  // namespace

QXMenu::QXMenu() = default;

// Freeing sub_menus_ runs this for each pop-up in turn, so the deeper levels take their own
// pop-ups out of the shared set.
QXMenu::~QXMenu() { DestroyMenu(); }

void QXMenu::SetResourceChain(const plat::ResourceChain* chain) { shared().chain = chain; }
const plat::ResourceChain* QXMenu::GetResourceChain() { return shared().chain; }

int QXMenu::GetVersionCode() { return 7; }

bool QXMenu::IsXPStyle() {
    constexpr bool classic_theme = false;
    return GetVersionCode() == 7 && !classic_theme;
}

int QXMenu::GetMenuStyle() { return IsXPStyle() ? shared().style_themed : shared().style_otherwise; }

void QXMenu::SetMenuStyle(int style) {
    shared().style_themed = style;
    shared().style_otherwise = style;
}

bool QXMenu::UsesXPLook(bool palette_device) { return GetMenuStyle() == 1 && !palette_device; }
bool QXMenu::SelectsDisabledItems() { return !UsesXPLook(); }
void QXMenu::SetImageVariants(bool on) { shared().variants = on; }
// Variants belong to the XP look; under any other style the switch has no effect.
bool QXMenu::MakesImageVariants() { return UsesXPLook() && shared().variants; }

void QXMenu::SetPadAccelerators(bool first, bool second) {
    shared().pad_first = first;
    shared().pad_second = second;
}

// Outside the XP look accelerators are padded regardless; within it both switches must be on.
bool QXMenu::PadsAccelerators() { return !UsesXPLook() || (shared().pad_first && shared().pad_second); }

Size QXMenu::GetImageSize() { return shared().image_size; }
void QXMenu::SetImageSize(Size size) { shared().image_size = size; }
// Doubles as the transparent colour of menu images: MakeImageVariants leaves pixels of exactly
// this colour untouched.
Colour QXMenu::ImageMaskColour() { return plat::GetSysColor(plat::COLOR_BTNFACE); }

Colour QXMenu::MenuBackground() {
    // A white window colour becomes 249 per channel: 255 - 0.02 x 255 = 249.9, truncated.
    return UsesXPLook() ? Darken(plat::GetSysColor(plat::COLOR_WINDOW), 0.02) : plat::GetSysColor(plat::COLOR_BTNFACE);
}

plat::Font QXMenu::MenuFont() { return plat::dialog_font(); }

Colour QXMenu::Lighten(Colour colour, double f) {
    // Written as a negation so that a NaN also leaves the colour unchanged. A factor of 0 does
    // too, which lets MakeImageVariants pass the brightness of a black pixel.
    if (!(f > 0.0 && f <= 1.0)) return colour;
    // Moves each channel the fraction f of the way to 255: 100 with f = 0.3 gives 100 + 46.5,
    // truncated to 146.
    const auto up = [f](unsigned c) { return truncated(c + f * (255 - c)); };
    return plat::rgb(up(plat::red_of(colour)), up(plat::green_of(colour)), up(plat::blue_of(colour)));
}

// The factor must lie in 0..1 and is not checked: above 1 a channel would turn negative, which has
// no defined conversion to unsigned.
Colour QXMenu::Darken(Colour colour, double f) {
    const auto down = [f](unsigned c) { return truncated(c - f * c); };
    return plat::rgb(down(plat::red_of(colour)), down(plat::green_of(colour)), down(plat::blue_of(colour)));
}

// Returns three images in a fixed order: the picture lightened by 0.3, a flat silhouette in the
// shadow colour, and a monochrome version in shades of the shadow colour. PutSharedImage stores
// them in this order behind the plain image.
std::vector<Image> QXMenu::MakeImageVariants(const Image& image) {
    const Colour background = ImageMaskColour();
    const Colour shadow_colour = plat::GetSysColor(plat::COLOR_BTNSHADOW);
    const Colour shadow = IsXPStyle() ? shadow_colour : Lighten(shadow_colour, 0.49);
    std::vector<Image> variants(3, image);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const Colour c = image.pixel(x, y);
            // The copies already hold the background here, so skipping it keeps the area around
            // the picture transparent.
            if (c == background) continue;
            // The mean channel value scaled to 0..1, used as the lightening factor of the third
            // variant: black becomes the shadow colour itself, white stays white.
            const double brightness =
                (plat::red_of(c) + plat::green_of(c) + plat::blue_of(c)) / 3.0 / 255.0;
            variants[0].set_pixel(x, y, Lighten(c, 0.3));
            variants[1].set_pixel(x, y, shadow);
            variants[2].set_pixel(x, y, Lighten(shadow_colour, brightness));
        }
    return variants;
}

// Counts variants as well, so it is not the number of commands with an image.
int QXMenu::SharedImageCount() { return static_cast<int>(shared().images.size()); }

const Image* QXMenu::SharedImage(int index) {
    if (index < 0 || index >= SharedImageCount()) return nullptr;
    // Points into the shared vector, so it holds only until PutSharedImage adds a new command and
    // the vector may reallocate.
    return &shared().images[static_cast<std::size_t>(index)];
}

unsigned QXMenu::SharedImageCommand(int index) {
    if (index < 0 || index >= SharedImageCount()) return 0;
    return shared().ids[static_cast<std::size_t>(index)];
}

int QXMenu::FindSharedImage(unsigned command) {
    const auto it = shared().first_index.find(command);
    return it == shared().first_index.end() ? -1 : it->second;
}

// Stores or replaces the image of a command and returns the slot of the plain one. Replacing keeps
// the slot, so records that hold the index show the new picture without being touched.
int QXMenu::PutSharedImage(unsigned command, const Image& image) {
    SharedState& s = shared();
    const int first = FindSharedImage(command);
    if (first >= 0) {
        const auto at = static_cast<std::size_t>(first);
        s.images[at] = image;
        // A command is entered only once, so three more slots with its id directly behind the
        // first can only be its variants. An image stored without them gets none here, since
        // inserting would shift the slots that records refer to.
        const bool has_variants =
            at + 3 < s.ids.size() && s.ids[at + 1] == command && s.ids[at + 2] == command && s.ids[at + 3] == command;
        if (has_variants) {
            std::vector<Image> variants = MakeImageVariants(image);
            for (std::size_t i = 0; i < 3; ++i) s.images[at + 1 + i] = std::move(variants[i]);
        }
        return first;
    }
    // Taken before the images go in, so it names the plain one: with 8 images present and variants
    // on, the command takes slots 8 to 11 and 8 is returned.
    const int index = SharedImageCount();
    for (Image& img : with_variants(image)) {
        s.images.push_back(std::move(img));
        s.ids.push_back(command);
    }
    s.first_index[command] = index;
    return index;
}

// Looks the address up without dereferencing it. Since only attached pop-ups are registered, a
// top-level menu answers false.
bool QXMenu::IsQXMenu(const QXMenu* menu) { return menu && shared().menus.count(menu) != 0; }

// Rebuilds the records of this one level, not of its pop-ups, so that there is again exactly one
// per entry and in entry order. Records are matched by pop-up, command or separator rather than by
// position, which lets existing ones keep their images when items were inserted or moved.
void QXMenu::RefreshItems(QXMenu* menu) {
    if (!menu) return;
    // Records not yet reused, by what they are the record of, in position order.
    std::unordered_map<unsigned, std::deque<std::size_t>> by_command;
    std::unordered_map<const QXMenu*, std::deque<std::size_t>> by_popup;
    std::deque<std::size_t> separators;
    // Queues keep duplicates apart: with the same command at two positions, the first entry gets
    // the earlier record and the second the later one.
    for (std::size_t i = 0; i < menu->items_.size(); ++i) {
        const QXMenuItem& r = *menu->items_[i];
        if (r.popup)
            by_popup[r.popup].push_back(i);
        else if (r.is_separator())
            separators.push_back(i);
        else
            by_command[r.id].push_back(i);
    }
    // Moves a record out and leaves a null pointer in items_. That is harmless because the indices
    // were collected beforehand and the whole vector is replaced at the end.
    const auto take = [menu](std::deque<std::size_t>* queue) -> std::unique_ptr<QXMenuItem> {
        if (!queue || queue->empty()) return nullptr;
        const std::size_t i = queue->front();
        queue->pop_front();
        return std::move(menu->items_[i]);
    };

    std::vector<std::unique_ptr<QXMenuItem>> records;
    for (Entry& e : menu->entries_) {
        // Copied before anything changes: it may come from the record or from the entry, and both
        // are written below.
        const std::string current = menu->entry_text(e);
        std::unique_ptr<QXMenuItem> record;
        if (e.popup) {
            const auto it = by_popup.find(e.popup);
            record = take(it == by_popup.end() ? nullptr : &it->second);
            if (record) {
                // An entry without text does not wipe the title that the record already has.
                if (!current.empty()) record->text = current;
            } else {
                record = std::make_unique<QXMenuItem>();
                record->text = current;
                record->flags = plat::MF_OWNERDRAW | plat::MF_BYPOSITION | plat::MF_POPUP;
                record->popup = e.popup;
            }
            shared().menus.insert(e.popup);
        } else if (e.flags & plat::MF_SEPARATOR) {
            record = take(&separators);
            if (!record) {
                record = std::make_unique<QXMenuItem>();
                record->flags = plat::MF_SEPARATOR | plat::MF_OWNERDRAW;
            }
        } else {
            const auto it = by_command.find(e.id);
            record = take(it == by_command.end() ? nullptr : &it->second);
            if (!record) {
                record = std::make_unique<QXMenuItem>();
                record->id = e.id;
                // -1 when the command has no shared image yet.
                record->shared_image_index = FindSharedImage(e.id);
            }
            record->flags = e.flags | plat::MF_OWNERDRAW | plat::MF_BYPOSITION;
            record->text = current;
        }
        record->used = true;
        e.flags |= plat::MF_OWNERDRAW;
        // From here on entry_text reads the record, because the entry is now marked as owner-drawn
        // and has one.
        e.text.clear();
        e.record = record.get();
        records.push_back(std::move(record));
    }
    // Frees the records that no entry claimed. The entries already point to the new set, and
    // moving a unique_ptr does not move its record.
    menu->items_ = std::move(records);
    for (auto& r : menu->items_) r->used = false;
}

// Finds the item for a typed character and packs the reply with MNC_EXECUTE in the high word and
// the position in the low word. 0 means not handled, which is also the reply for anything but a
// pop-up. With the same mnemonic twice, the first position wins.
long QXMenu::OnMenuChar(unsigned character, unsigned flags, QXMenu* menu) {
    if (!(flags & plat::MF_POPUP) || !menu) return 0;
    // A differing count shows that entries were inserted without records.
    if (menu->GetMenuItemCount() != static_cast<int>(menu->items_.size())) RefreshItems(menu);
    const std::string wanted = lower_ascii(utf8(character));
    for (int pos = 0; pos < menu->GetMenuItemCount(); ++pos)
        if (has_mnemonic(lower_ascii(menu->entry_text(menu->entries_[static_cast<std::size_t>(pos)])), wanted))
            return (MNC_EXECUTE << 16) | pos;
    return 0;
}

bool QXMenu::LoadMenu(unsigned resource_id) {
    const plat::ResourceChain* chain = shared().chain;
    return chain && LoadMenu(resource_id, *chain);
}

bool QXMenu::LoadMenu(unsigned resource_id, const plat::ResourceChain& chain) {
    const plat::MenuTemplate* menu = chain.find_menu(resource_id);
    // Looked up before the old content goes, so an unknown id leaves the menu as it was.
    if (!menu) return false;
    // Also clears loaded_from_resource_, so that append_owner_drawn does not run
    // turn_top_popups_plain for each item while the level loads.
    DestroyMenu();
    load_level(menu->items);
    // The menu bar is the system's: only the pop-ups below it are owner-drawn.
    for (Entry& e : entries_) {
        if (!e.record) continue;
        e.flags &= ~plat::MF_OWNERDRAW;
        // A plain entry is read from its own text, so that must be filled in. This comes after
        // load_level because padding may have changed the record's text.
        e.text = e.record->text;
    }
    // Set last and on the top level only: items appended to the bar from now on go through
    // turn_top_popups_plain, those of its pop-ups do not.
    loaded_from_resource_ = true;
    return true;
}

void QXMenu::load_level(const std::vector<plat::MenuTemplateItem>& items) {
    using Kind = plat::MenuTemplateItem::Kind;
    for (const plat::MenuTemplateItem& item : items) {
        const unsigned state = item.flags & kStateFlags;
        switch (item.kind) {
            case Kind::separator: append_owner_drawn(plat::MF_SEPARATOR, 0, nullptr, {}, -1); break;
            case Kind::command: append_owner_drawn(state, item.id, nullptr, item.text, -1); break;
            case Kind::popup: {
                auto popup = std::make_unique<QXMenu>();
                QXMenu* raw = popup.get();
                sub_menus_.push_back(std::move(popup));
                append_owner_drawn(state | plat::MF_POPUP, 0, raw, item.text, -1);
                // The raw pointer stays good after the move into sub_menus_, since the menu object
                // itself stays where it is.
                raw->load_level(item.items);
                break;
            }
        }
    }
    // Must follow the loop, as the padding depends on the widest label of the finished level.
    pad_accelerators();
}

// Lines up the accelerators of a level by padding their labels with spaces. If labels measure 40
// and 70 and a space 4, the target is 74 and the shorter one gets 9 spaces, reaching 76. A second
// run would count the padding as part of the label and widen everything again.
void QXMenu::pad_accelerators() {
    if (!PadsAccelerators()) return;
    TextMeasure measure;
    int widest = 0;
    for (const auto& r : items_)
        if (!r->is_separator()) widest = std::max(widest, measure.width(split_label(r->text).label + " "));
    for (const auto& r : items_) {
        Label parts = split_label(r->text);
        if (!parts.has_accelerator) continue;
        while (measure.width(parts.label) < widest) parts.label += ' ';
        r->text = parts.label + "\t" + parts.accelerator;
    }
}

bool QXMenu::DestroyMenu() {
    // Needs sub_menus_ still filled, so it comes before the clearing. The entries go next, as they
    // point to the records and pop-ups freed after them.
    forget_popups();
    entries_.clear();
    items_.clear();
    sub_menus_.clear();
    loaded_from_resource_ = false;
    return true;
}

void QXMenu::forget_popups() {
    for (const auto& sub : sub_menus_) shared().menus.erase(sub.get());
}

// Every append ends here. The kind follows from the arguments, not from the flags: a pop-up if one
// is given, a command if id is not 0, otherwise a separator. A toolbar_id of 0 or more fetches the
// image from that toolbar, a negative one takes the image already shared for the command. False
// means that the toolbar gave no image; the item is appended all the same.
bool QXMenu::append_owner_drawn(unsigned flags, unsigned id, QXMenu* popup, std::string_view text, int toolbar_id) {
    if (popup)
        flags |= plat::MF_OWNERDRAW | plat::MF_POPUP;
    else if (id != 0)
        flags = (flags & ~(plat::MF_POPUP | plat::MF_SEPARATOR)) | plat::MF_OWNERDRAW;
    else
        flags = plat::MF_SEPARATOR | plat::MF_OWNERDRAW;
    if (popup) shared().menus.insert(popup);

    auto record = std::make_unique<QXMenuItem>();
    record->flags = flags;
    record->popup = popup;
    bool ok = true;
    if (!(flags & plat::MF_SEPARATOR)) record->text = std::string(text);
    if (!popup && id != 0) {
        record->id = id;
        if (toolbar_id >= 0) {
            const std::optional<Image> image = toolbar_image(static_cast<unsigned>(toolbar_id), id);
            if (image)
                record->shared_image_index = PutSharedImage(id, *image);
            else
                ok = false;
        } else {
            record->shared_image_index = FindSharedImage(id);
        }
    }
    // The entry's own text stays empty, as the record holds it while the item is owner-drawn. The
    // pointer is taken before the record moves into items_ and remains valid.
    entries_.push_back({flags, record->id, std::string(), popup, record.get()});
    items_.push_back(std::move(record));
    if (loaded_from_resource_) turn_top_popups_plain();
    return ok;
}

void QXMenu::turn_top_popups_plain() {
    // Records and positions may be out of step by items that the system put
    // in front; the first plain text that names a record says by how much.
    int offset = 0;
    for (std::size_t pos = 0; pos < entries_.size() && offset == 0; ++pos) {
        const Entry& e = entries_[pos];
        if ((e.flags & plat::MF_OWNERDRAW) || e.text.empty()) continue;
        for (std::size_t r = 0; r < items_.size(); ++r)
            if (items_[r]->text == e.text) {
                // If the system put one item in front, the text of record 0 turns up at position 1
                // and the offset is 1. A record found further back than its entry counts as no
                // shift.
                offset = std::max(0, static_cast<int>(pos) - static_cast<int>(r));
                break;
            }
    }
    for (std::size_t r = 0; r < items_.size(); ++r) {
        const std::size_t pos = r + static_cast<std::size_t>(offset);
        // The pop-up pointers must agree as well, so a wrong offset cannot relabel an unrelated
        // entry.
        if (!items_[r]->popup || pos >= entries_.size() || entries_[pos].popup != items_[r]->popup) continue;
        entries_[pos].flags &= ~plat::MF_OWNERDRAW;
        entries_[pos].text = items_[r]->text;
    }
}

bool QXMenu::AppendMenu(unsigned flags, unsigned id, std::string_view text, int toolbar_id) {
    return append_owner_drawn(flags & ~plat::MF_POPUP, id, nullptr, text, toolbar_id);
}

// Takes ownership of the pop-up, and only the state bits of flags are passed on. A null pop-up
// adds nothing.
bool QXMenu::AppendMenu(unsigned flags, std::unique_ptr<QXMenu> popup, std::string_view text) {
    if (!popup) return false;
    QXMenu* raw = popup.get();
    sub_menus_.push_back(std::move(popup));
    return append_owner_drawn(flags & kStateFlags, 0, raw, text, -1);
}

void QXMenu::AppendItemWithImage(std::string_view text, unsigned flags, unsigned id, const Image& image) {
    append_owner_drawn(flags & ~plat::MF_POPUP, id, nullptr, text, -1);
    QXMenuItem& record = *items_.back();
    // Kept in the record instead of the shared list, so other items with the same command keep
    // their picture. The record is the one just pushed to the back of items_.
    record.own_images = with_variants(fit_image(image));
    record.own_image_index = 0;
    record.own_image_source = 0;
}

QXMenu* QXMenu::AddPopup(std::string_view text) {
    auto popup = std::make_unique<QXMenu>();
    QXMenu* raw = popup.get();
    AppendMenu(plat::MF_POPUP, std::move(popup), text);
    // This menu owns the pop-up; the pointer is good until the item is deleted or the menu
    // destroyed.
    return raw;
}

// Accepts 0 up to the item count, or -1 for the end. The entry gets no record, so entries_ and
// items_ differ in length until RefreshItems runs; until then the item is plain and has no image.
bool QXMenu::InsertMenu(int position, unsigned flags, unsigned id, std::string_view text) {
    if (position < -1 || position > GetMenuItemCount()) return false;
    Entry e;
    if (flags & plat::MF_SEPARATOR) {
        e.flags = plat::MF_SEPARATOR;
    } else {
        e.flags = flags & kStateFlags;
        e.id = id;
        e.text = std::string(text);
    }
    entries_.insert(position < 0 ? entries_.end() : entries_.begin() + position, std::move(e));
    return true;
}

// Calls f for this level first, then for each pop-up depth first. The same callable is passed down
// by reference, so state captured in it carries across levels.
template <class F>
void QXMenu::for_each_level(F&& f) {
    f(*this);
    for (Entry& e : entries_)
        if (e.popup) e.popup->for_each_level(f);
}

bool QXMenu::AddToolbarImages(unsigned toolbar_id) {
    const plat::Loaded<plat::ToolbarSpec> spec = load_toolbar(toolbar_id);
    if (!spec) return false;
    std::unordered_map<unsigned, int> put;  // command -> shared index, once per call
    for_each_level([&](QXMenu& level) {
        for (Entry& e : level.entries_) {
            // Inserted entries without a record are passed over, so RefreshItems has to run first
            // if they are to get images.
            if (!e.record || e.popup || e.id == 0) continue;
            const int cell = spec.value->image_index(e.id);
            if (cell < 0) continue;
            auto it = put.find(e.id);
            if (it == put.end()) it = put.emplace(e.id, PutSharedImage(e.id, toolbar_cell(*spec.value, cell))).first;
            e.record->shared_image_index = it->second;
        }
    });
    // Tells that the toolbar was loaded, even if none of its buttons matched an item.
    return true;
}

bool QXMenu::AddToolbarsImages(const std::vector<unsigned>& toolbar_ids) {
    bool all = true;
    // The call stands left of && so that the remaining toolbars are still applied after one has
    // failed.
    for (const unsigned id : toolbar_ids) all = AddToolbarImages(id) && all;
    return all;
}

// Gives the first item with exactly this text, mnemonic sign included, an image of its own. Levels
// are searched from the top down, and an item without a record cannot be found. If the toolbar has
// no image for the command, nothing changes.
bool QXMenu::SetPopupImage(std::string_view popup_text, unsigned toolbar_id, unsigned command) {
    QXMenuItem* found = nullptr;
    for_each_level([&](QXMenu& level) {
        for (Entry& e : level.entries_)
            if (!found && e.record && level.entry_text(e) == popup_text) found = e.record;
    });
    if (!found) return false;
    const std::optional<Image> image = toolbar_image(toolbar_id, command);
    if (!image) return false;
    found->own_images = with_variants(*image);
    found->own_image_index = 0;
    found->own_image_source = static_cast<int>(toolbar_id);
    return true;
}

bool QXMenu::SetItemImage(const std::optional<std::string>& text, unsigned command, const Image& image) {
    // Pointers into the entry vectors of several levels; they hold because nothing below adds or
    // removes entries.
    std::vector<Entry*> items;
    for_each_level([&](QXMenu& level) {
        for (Entry& e : level.entries_)
            if (!e.popup && !(e.flags & plat::MF_SEPARATOR) && e.id == command) items.push_back(&e);
    });
    // Checked before the shared list is touched, so a failed call leaves the images as they were.
    if (items.empty() || image.empty()) return false;
    const int index = PutSharedImage(command, fit_image(image));
    for (Entry* e : items) {
        if (text) {
            // A plain entry shows its own text, an owner-drawn one that of its record; the record
            // is updated in both cases so that the two agree.
            if (!(e->flags & plat::MF_OWNERDRAW)) e->text = *text;
            if (e->record) e->record->text = *text;
        }
        if (e->record) e->record->shared_image_index = index;
    }
    return true;
}

Image QXMenu::MakeSwatch(Colour fill, Colour border, int hatch_style, std::optional<Size> size) {
    const Size full = GetImageSize();
    Image image(full.cx, full.cy, ImageMaskColour());
    plat::Rect rect{0, 0, full.cx, full.cy};
    // A size smaller in either direction gives a centred box on the menu background; otherwise the
    // box fills the image. In a 16 x 15 image a 10 x 8 swatch has left 3, top 3, right 13 and
    // bottom 11.
    if (size && (size->cx < full.cx || size->cy < full.cy)) {
        image.fill(MenuBackground());
        const int w = std::clamp(size->cx, 0, full.cx), h = std::clamp(size->cy, 0, full.cy);
        rect.left = (full.cx - w) / 2;
        rect.top = (full.cy - h) / 2;
        rect.right = rect.left + w;
        rect.bottom = rect.top + h;
    }
    plat::CairoDc dc(image);
    dc.SelectObject(plat::Pen{plat::PS_SOLID, 1, border});
    // A negative hatch style means a solid fill.
    dc.SelectObject(hatch_style >= 0 ? plat::Brush::hatched(hatch_style, fill) : plat::Brush::solid(fill));
    dc.Rectangle(rect);
    return image;
}

bool QXMenu::SetItemSwatch(const std::optional<std::string>& text, unsigned command, Colour fill, Colour border,
                           int hatch_style, std::optional<Size> size) {
    return SetItemImage(text, command, MakeSwatch(fill, border, hatch_style, size));
}

// The one place that decides where a text lives: in the record while the entry is owner-drawn and
// has one, else in the entry. SetMenuText follows the same rule when writing.
const std::string& QXMenu::entry_text(const Entry& entry) const {
    return entry.record && (entry.flags & plat::MF_OWNERDRAW) ? entry.record->text : entry.text;
}

// By position it looks at this level alone. By command it tries the whole level before going down
// into the pop-ups in order, so with duplicates the shallower one wins here. Pop-ups and
// separators are never found by command.
const QXMenu::Entry* QXMenu::find_entry(unsigned item, unsigned flags) const {
    if (flags & plat::MF_BYPOSITION)
        return item < entries_.size() ? &entries_[item] : nullptr;
    for (const Entry& e : entries_)
        if (!e.popup && !(e.flags & plat::MF_SEPARATOR) && e.id == item) return &e;
    for (const Entry& e : entries_)
        if (e.popup)
            if (const Entry* found = e.popup->find_entry(item, flags)) return found;
    return nullptr;
}

QXMenu::Entry* QXMenu::find_entry(unsigned item, unsigned flags) {
    return const_cast<Entry*>(std::as_const(*this).find_entry(item, flags));
}

bool QXMenu::GetMenuText(unsigned item, std::string& text, unsigned flags) const {
    const Entry* e = find_entry(item, flags);
    if (!e) return false;
    text = entry_text(*e);
    return true;
}

bool QXMenu::SetMenuText(unsigned item, std::string_view text, unsigned flags) {
    Entry* e = find_entry(item, flags);
    if (!e) return false;
    if (e->record && (e->flags & plat::MF_OWNERDRAW))
        e->record->text = std::string(text);
    else
        e->text = std::string(text);
    return true;
}

unsigned QXMenu::GetMenuState(unsigned item, unsigned flags) const {
    const Entry* e = find_entry(item, flags);
    // All bits set means not found, so callers must compare with this value before testing single
    // flags.
    return e ? e->flags : 0xFFFFFFFFu;
}

bool QXMenu::EnableMenuItem(unsigned item, bool enabled, unsigned flags) {
    Entry* e = find_entry(item, flags);
    if (!e) return false;
    // Disabling sets MF_GRAYED alone, while enabling clears MF_DISABLED as well, which a template
    // may have brought in. The record's flags follow so that both copies agree.
    e->flags = enabled ? e->flags & ~(plat::MF_GRAYED | plat::MF_DISABLED) : e->flags | plat::MF_GRAYED;
    if (e->record)
        e->record->flags = enabled ? e->record->flags & ~(plat::MF_GRAYED | plat::MF_DISABLED)
                                   : e->record->flags | plat::MF_GRAYED;
    return true;
}

bool QXMenu::CheckMenuItem(unsigned item, bool checked, unsigned flags) {
    Entry* e = find_entry(item, flags);
    if (!e) return false;
    e->flags = checked ? e->flags | plat::MF_CHECKED : e->flags & ~plat::MF_CHECKED;
    if (e->record)
        e->record->flags = checked ? e->record->flags | plat::MF_CHECKED : e->record->flags & ~plat::MF_CHECKED;
    return true;
}

void QXMenu::free_record(QXMenuItem* record) {
    const auto it = std::find_if(items_.begin(), items_.end(), [record](const auto& r) { return r.get() == record; });
    if (it != items_.end()) items_.erase(it);
}

// Removes one item together with its record and, for a pop-up, everything below it. By command the
// first match goes, this level before its pop-ups; by position only this level counts.
bool QXMenu::DeleteMenu(unsigned item, unsigned flags) {
    std::size_t pos = entries_.size();
    if (flags & plat::MF_BYPOSITION) {
        pos = item;
    } else {
        for (std::size_t i = 0; i < entries_.size(); ++i)
            if (!entries_[i].popup && !(entries_[i].flags & plat::MF_SEPARATOR) && entries_[i].id == item) {
                pos = i;
                break;
            }
        if (pos == entries_.size()) {
            for (Entry& e : entries_)
                if (e.popup && e.popup->DeleteMenu(item, flags)) return true;
            return false;
        }
    }
    if (pos >= entries_.size()) return false;
    // A copy, because erasing destroys the entry whose pointers are still needed below.
    const Entry e = entries_[pos];
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(pos));
    // Emptied from the inside first, so nested pop-ups leave the shared set as well. The pop-up's
    // own address is then taken out before the object is freed.
    if (e.popup) {
        while (e.popup->GetMenuItemCount() > 0) e.popup->DeleteMenu(0, plat::MF_BYPOSITION);
        shared().menus.erase(e.popup);
        const auto it =
            std::find_if(sub_menus_.begin(), sub_menus_.end(), [&e](const auto& m) { return m.get() == e.popup; });
        if (it != sub_menus_.end()) sub_menus_.erase(it);
    }
    if (e.record) free_record(e.record);
    return true;
}

namespace {

// Appends copies of every item of source to target, pop-ups recursively.
struct MenuCopier {
    static void copy(const QXMenu& source, QXMenu& target) {
        for (int pos = 0; pos < source.GetMenuItemCount(); ++pos) {
            std::string text;
            source.GetMenuText(static_cast<unsigned>(pos), text, plat::MF_BYPOSITION);
            const unsigned state = source.GetMenuState(static_cast<unsigned>(pos), plat::MF_BYPOSITION) & kStateFlags;
            // A pop-up gets a fresh menu in the target, so the two trees share no objects and
            // either can be destroyed first.
            if (const QXMenu* sub = source.GetSubMenu(pos)) {
                copy(*sub, *target.AddPopup(text));
                continue;
            }
            const unsigned id = source.GetMenuItemID(pos);
            if (id == 0) {
                target.AppendMenu(plat::MF_SEPARATOR);
                continue;
            }
            const QXMenuItem* record = source.GetItem(pos);
            // Only the plain image is handed over; its variants are made anew under the current
            // settings. Shared images need no copying, as AppendMenu finds them by command.
            if (record && record->own_image_index >= 0 && !record->own_images.empty())
                target.AppendItemWithImage(text, state, id, record->own_images.front());
            else
                target.AppendMenu(state, id, text);
        }
    }
};

}  // namespace

// The source must not be this menu: the copy loop reads the source's count on each round and would
// chase its own additions.
bool QXMenu::AppendFromMenu(const QXMenu* source, bool separator_first, int delete_trailing) {
    if (!source) return false;
    // Trimming comes before the separator check, which looks at what is then last: removing 2
    // items from Open, separator, Exit leaves Open, and a separator is added again.
    for (int i = 0; i < delete_trailing && GetMenuItemCount() > 0; ++i)
        DeleteMenu(static_cast<unsigned>(GetMenuItemCount() - 1), plat::MF_BYPOSITION);
    if (separator_first && !entries_.empty() && !(entries_.back().flags & plat::MF_SEPARATOR))
        AppendMenu(plat::MF_SEPARATOR);
    MenuCopier::copy(*source, *this);
    return true;
}

// 0 stands for a separator and 0xFFFFFFFF for a pop-up or a position out of range; UpdateMenuItems
// tells the kinds apart by these values.
unsigned QXMenu::GetMenuItemID(int position) const {
    if (position < 0 || position >= GetMenuItemCount()) return 0xFFFFFFFFu;
    const Entry& e = entries_[static_cast<std::size_t>(position)];
    if (e.popup) return 0xFFFFFFFFu;
    return (e.flags & plat::MF_SEPARATOR) ? 0 : e.id;
}

QXMenu* QXMenu::GetSubMenu(int position) const {
    if (position < 0 || position >= GetMenuItemCount()) return nullptr;
    return entries_[static_cast<std::size_t>(position)].popup;
}

QXMenu* QXMenu::FindPopupByText(std::string_view text) const {
    for (const Entry& e : entries_)
        if (e.popup && entry_text(e) == text) return e.popup;
    return nullptr;
}

const QXMenuItem* QXMenu::GetItem(int position) const {
    if (position < 0 || position >= GetMenuItemCount()) return nullptr;
    return entries_[static_cast<std::size_t>(position)].record;
}

bool QXMenu::IsOwnerDrawn(int position) const {
    if (position < 0 || position >= GetMenuItemCount()) return false;
    return (entries_[static_cast<std::size_t>(position)].flags & plat::MF_OWNERDRAW) != 0;
}

const Image* QXMenu::ItemImage(int position) const {
    const QXMenuItem* r = GetItem(position);
    if (!r) return nullptr;
    // An image of the item's own goes before the one shared by its command.
    if (r->own_image_index >= 0 && static_cast<std::size_t>(r->own_image_index) < r->own_images.size())
        return &r->own_images[static_cast<std::size_t>(r->own_image_index)];
    return SharedImage(r->shared_image_index);
}

// With 16 x 15 images, the XP look and variants on, extra is 7: a text 50 wide gives 50 + 16 + 7 +
// 8 = 81, and the height is at least 22. Without the XP look the width is 50 + 33 = 83. Separators
// have no width of their own.
Size QXMenu::MeasureItem(const QXMenuItem& item) {
    const bool xp = UsesXPLook();
    const int extra = xp && MakesImageVariants() ? 7 : 4;
    const Size image = GetImageSize();
    if (item.is_separator()) return {0, xp ? 3 : std::max((image.cy + extra) / 2, kMenuHeight / 2)};
    const int text = TextMeasure().width(item.text);
    return {text + (xp ? image.cx + extra + 8 : 2 * image.cx + 1), std::max(image.cy + extra, kMenuHeight)};
}

plat::Menu QXMenu::ToMenu() const {
    plat::Menu menu;
    for (int pos = 0; pos < GetMenuItemCount(); ++pos) {
        const Entry& e = entries_[static_cast<std::size_t>(pos)];
        const unsigned state = e.flags & kStateFlags;
        if (e.popup) {
            menu.append_popup(entry_text(e), plat::Menu(), state) = e.popup->ToMenu();
        } else if (e.flags & plat::MF_SEPARATOR) {
            menu.append_separator();
            continue;
        } else {
            Label parts = split_label(entry_text(e));
            if (parts.has_accelerator) {
                // Removes the spaces added by pad_accelerators: "Open   \tF3" becomes "Open\tF3".
                // For a label of nothing but spaces the search gives npos, and npos + 1 wraps to
                // 0, which clears it.
                parts.label.erase(parts.label.find_last_not_of(' ') + 1);
                parts.label += "\t" + parts.accelerator;
            }
            menu.append(state, e.id, parts.label);
        }
        // Looks at the item just appended; separators have already moved on. The image is copied,
        // so later changes to the shared list do not reach the converted menu.
        if (const Image* image = ItemImage(pos))
            menu.item_at(menu.item_count() - 1)->image = std::make_shared<Image>(*image);
    }
    return menu;
}

QXMenuCmdUI::QXMenuCmdUI(QXMenu& m, int i, unsigned id)
    : plat::CmdUI(id), menu(&m), index(i), index_max(m.GetMenuItemCount()) {}

void QXMenuCmdUI::Enable(bool on) {
    plat::CmdUI::Enable(on);
    // With sub_menu set, the update is for a command inside the pop-up at this index, so the
    // pop-up's own item is left alone. The other setters keep to the same rule.
    if (!sub_menu) menu->EnableMenuItem(static_cast<unsigned>(index), on, plat::MF_BYPOSITION);
}

void QXMenuCmdUI::SetCheck(int check) {
    plat::CmdUI::SetCheck(check);
    // Any state other than unchecked, an indeterminate one included, shows as a check mark.
    if (!sub_menu) menu->CheckMenuItem(static_cast<unsigned>(index), check != unchecked, plat::MF_BYPOSITION);
}

void QXMenuCmdUI::SetRadio(bool on) {
    plat::CmdUI::SetRadio(on);
    if (!sub_menu) menu->CheckMenuItem(static_cast<unsigned>(index), on, plat::MF_BYPOSITION);
}

void QXMenuCmdUI::SetText(const std::string& text) {
    plat::CmdUI::SetText(text);
    if (!sub_menu) menu->SetMenuText(static_cast<unsigned>(index), text, plat::MF_BYPOSITION);
}

// Walks one level and lets the target's handlers set each item's state. Handlers may add or remove
// items meanwhile, so the position and the count are read back after each call.
void UpdateMenuItems(QXMenu& popup, plat::CmdTarget& target, bool disable_if_no_handler) {
    int index_max = popup.GetMenuItemCount();
    for (int index = 0; index < index_max; ++index) {
        unsigned id = popup.GetMenuItemID(index);
        QXMenu* sub = nullptr;
        if (id == 0) continue;
        if (id == 0xFFFFFFFFu) {
            // A pop-up is updated by its first command, without the enable rule.
            sub = popup.GetSubMenu(index);
            if (!sub) continue;
            id = sub->GetMenuItemID(0);
            // Skips a pop-up that is empty or starts with a separator or another pop-up, as it has
            // no first command to ask about.
            if (id == 0 || id == 0xFFFFFFFFu) continue;
        }
        QXMenuCmdUI ui(popup, index, id);
        // Must be set before routing, since the setters of QXMenuCmdUI check it.
        ui.sub_menu = sub;
        ui.index_max = index_max;
        plat::route_update(target, ui, disable_if_no_handler && !sub);
        // A handler that rebuilt items around this one moves the walk with them.
        index = ui.index;
        const int count = popup.GetMenuItemCount();
        if (count < ui.index_max) {
            // If a handler at index 4 shrinks the menu from 10 items to 8, the walk falls back to
            // 2 and the loop goes on at 3, so items that moved up are not missed.
            index -= ui.index_max - count;
            while (index < count && popup.GetMenuItemID(index) == id) ++index;
        }
        index_max = count;
    }
}
