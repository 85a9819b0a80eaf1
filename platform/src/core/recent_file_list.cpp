/*
 * Keeps a fixed number of recently used file paths, newest first, and turns them into menu texts.
 * Add and Remove keep the used entries together at the front, with empty strings filling the rest,
 * and menu_texts relies on this by stopping at the first empty entry. ReadList and WriteList move
 * the list from and to one section of a Profile. For display, GetDisplayName drops a matching
 * current folder and AbbreviateName shortens what is left, counting characters instead of bytes.
 */
#include "plat/docview.h"

#include <system_error>
#include <vector>

namespace plat {
namespace {

// Characters, not bytes: names are UTF-8.
std::size_t length(std::string_view s) {
    // In UTF-8 the bytes after the first of a character have the form 10xxxxxx, so counting the
    // others counts characters: "é" is two bytes and counts once.
    std::size_t n = 0;
    for (const char c : s)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

constexpr const char kEllipsis[] = "\u2026";

// Works on the text of the path alone apart from the current folder, so links are not followed and
// a link and its target remain two entries. If the path cannot be made absolute, it is kept as
// given.
std::string full_path(const std::string& path) {
    if (path.empty()) return path;
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    return ec ? path : absolute.lexically_normal().string();
}

// The first and last characters of s around an ellipsis, max characters in
// all: the end keeps the extension and the name's last letters.
std::string cut_middle(const std::string& s, std::size_t max) {
    // Byte offsets at which characters begin, so that a cut cannot fall inside a multi-byte
    // character.
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < s.size(); ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) starts.push_back(i);
    if (starts.size() <= max) return s;
    if (max == 0) return std::string();
    const std::size_t kept = max - 1, tail = kept / 2 + kept % 2, head = kept - tail;
    return s.substr(0, starts[head]) + kEllipsis + s.substr(starts[starts.size() - tail]);
}

}  // namespace

// Returns the path unchanged when it fits or when max is negative. Otherwise folders give way
// first. With max 16, "/home/work/docs/a.txt" (21 characters) keeps the volume "/home", the cut
// moves past "/work" and "/docs", and the result is "/home/…/a.txt" with 13 characters.
std::string AbbreviateName(const std::string& path, int max, bool at_least_name) {
    const std::size_t last_slash = path.find_last_of('/');
    const std::string file = last_slash == std::string::npos ? path : path.substr(last_slash + 1);
    if (max < 0) return path;
    const auto limit = static_cast<std::size_t>(max);
    if (limit >= length(path)) return path;
    // A name longer than the menu may show loses the middle of its own.
    if (limit < length(file)) return at_least_name ? cut_middle(file, limit) : std::string();
    if (last_slash == std::string::npos) return file;
    // The part kept in front: the root and the first folder ("/home"), or
    // nothing for a file directly in the root.
    std::size_t volume_end = 0;
    if (last_slash > 0) {
        // The search starts after a leading slash, so "/home/work/a.txt" gives "/home" and the
        // relative "docs/old/a.txt" gives "docs".
        volume_end = path.find('/', path[0] == '/' ? 1 : 0);
        if (volume_end == std::string::npos || volume_end > last_slash) volume_end = last_slash;
    }
    const std::string volume = path.substr(0, volume_end);
    // "/…" stands for the folders left out.
    constexpr std::size_t kMark = 2;
    // The shortest form with a volume is volume, "/…", a slash and the name. If even that is too
    // long, the volume goes, and then the ellipsis too, leaving the bare name.
    if (limit < length(volume) + kMark + 1 + length(file))
        return limit >= kMark + length(file) ? std::string(kEllipsis) + "/" + file : file;
    // Drop folders after the volume until "<volume>/…<rest>" fits.
    std::size_t cut = volume_end;
    while (length(volume) + kMark + length(std::string_view(path).substr(cut)) > limit) {
        const std::size_t next = path.find('/', cut + 1);
        if (next == std::string::npos || next > last_slash) break;
        cut = next;
    }
    return volume + "/" + kEllipsis + path.substr(cut);
}

// The number of slots is fixed here and does not change later; a size of zero or less gives a list
// that stores nothing.
RecentFileList::RecentFileList(unsigned start, std::string section, std::string entry_format, int size,
                               int max_display_length)
    : start_(start),
      section_(std::move(section)),
      entry_format_(std::move(entry_format)),
      max_display_length_(max_display_length),
      entries_(static_cast<std::size_t>(size > 0 ? size : 0)) {}

RecentFileList::~RecentFileList() = default;

const std::string& RecentFileList::operator[](int index) const {
    static const std::string none;
    if (index < 0 || index >= GetSize()) return none;
    return entries_[static_cast<std::size_t>(index)];
}

bool RecentFileList::empty() const { return entries_.empty() || entries_.front().empty(); }

std::string RecentFileList::entry_name(int index) const {
    // Only "%d" is replaced: the format never goes through printf.
    const std::string number = std::to_string(index + 1);
    // With the format "File%d", index 0 gives "File1". Only the first "%d" counts, and a format
    // without one gets the number at its end.
    std::string name = entry_format_;
    const std::size_t at = name.find("%d");
    if (at == std::string::npos) return name + number;
    return name.replace(at, 2, number);
}

void RecentFileList::Add(const std::string& path) {
    if (entries_.empty() || path.empty()) return;
    const std::string full = full_path(path);
    // Finds the entry equal to the path, or else the last slot, and shifts everything before it
    // down by one. Adding c to a, b, c, d gives c, a, b, d; adding e to the original drops d.
    std::size_t i = 0;
    while (i + 1 < entries_.size() && entries_[i] != full) ++i;
    for (; i > 0; --i) entries_[i] = entries_[i - 1];
    entries_[0] = full;
}

void RecentFileList::Remove(int index) {
    if (index < 0 || index >= GetSize()) return;
    entries_.erase(entries_.begin() + index);
    // Refills the end so that the number of slots stays the same.
    entries_.emplace_back();
}

void RecentFileList::ReadList(const Profile& profile) {
    for (int i = 0; i < GetSize(); ++i)
        entries_[static_cast<std::size_t>(i)] = profile.GetProfileString(section_, entry_name(i), "");
}

bool RecentFileList::WriteList(const Profile& profile) const {
    if (!profile.valid()) return false;
    // Clears the section first, or entries of an earlier, longer list would remain behind the new
    // ones.
    profile.DeleteProfileSection(section_);
    bool ok = true;
    for (int i = 0; i < GetSize(); ++i) {
        const std::string& entry = entries_[static_cast<std::size_t>(i)];
        // The write stands before "&& ok", so the remaining entries are still written after one
        // has failed.
        if (!entry.empty()) ok = profile.WriteProfileString(section_, entry_name(i), entry) && ok;
    }
    return ok;
}

bool RecentFileList::GetDisplayName(std::string& name, int index, const std::string& cur_dir,
                                    bool at_least_name) const {
    const std::string& entry = (*this)[index];
    if (entry.empty()) return false;
    const std::size_t slash = entry.find_last_of('/');
    // The slash belongs to the folder's length, so cur_dir must end in one to match: "/home/work/"
    // shortens "/home/work/a.txt" to "a.txt", while "/home/work" does not.
    const std::size_t dir_length = slash == std::string::npos ? 0 : slash + 1;
    const bool here = dir_length == cur_dir.size() && entry.compare(0, dir_length, cur_dir) == 0;
    name = here ? entry.substr(dir_length) : entry;
    if (max_display_length_ != -1) name = AbbreviateName(name, max_display_length_, at_least_name);
    return true;
}

std::vector<std::string> RecentFileList::menu_texts(const std::string& cur_dir) const {
    std::vector<std::string> texts;
    std::string name;
    for (int i = 0; i < GetSize() && GetDisplayName(name, i, cur_dir); ++i) {
        std::string shown;
        for (const char c : name) {
            // A menu takes a single "&" as the mark of a shortcut key, so one in a name is doubled
            // to show as itself.
            if (c == '&') shown += '&';
            shown += c;
        }
        // Only the last digit is used, to give one shortcut key per line: with start_ 0 the tenth
        // entry gets "0".
        const unsigned number = (start_ + static_cast<unsigned>(i) + 1) % 10;
        texts.push_back(std::string("&").append(std::to_string(number)).append(" ").append(shown));
    }
    return texts;
}

}  // namespace plat
