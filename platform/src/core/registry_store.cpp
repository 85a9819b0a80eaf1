/*
 * Stores a tree of keys and typed values as folders and files below one store folder. A key is a
 * folder, its sub-keys are sub-folders and its values share one text file. Reads go through locate
 * and load without a lock, which works because a values file is replaced whole by a rename. Value
 * changes go through update, which holds the key's own lock while it reads, edits and writes;
 * creating and deleting keys takes the store's lock instead. A damaged values file still yields
 * its intact records, and the result carries the damage as a message.
 */
#include "plat/registry_store.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <system_error>
#include <unordered_set>
#include <utility>

#include "plat/folders.h"
#include "plat/text.h"
#include "plat/utf8.h"

namespace plat {
namespace fs = std::filesystem;
namespace {

constexpr const char* kValuesFile = ".values";
constexpr const char* kDamagedFile = ".values.damaged";
constexpr const char* kLockFile = ".lock";
// The part of the header common to all format versions; load uses it to tell another version's
// file from a damaged one.
constexpr std::string_view kHeaderWord = "QuarvelRegistryKey ";
constexpr std::string_view kHeader = "QuarvelRegistryKey 1";
constexpr std::string_view kTrailer = "end";

RegistryResult failure(RegistryStatus status, std::string message) {
    RegistryResult r;
    r.status = status;
    r.message = std::move(message);
    return r;
}

RegistryResult errno_failure(const fs::path& where, const char* what, int error) {
    return failure(RegistryStatus::io_failed, where.string() + ": " + what + ": " + std::strerror(error));
}

// The names double as folder names directly below the store. Any other root gives null, which the
// callers turn into invalid_argument.
const char* root_folder_name(RegistryRoot root) {
    switch (root) {
        case HKEY_CLASSES_ROOT: return "HKEY_CLASSES_ROOT";
        case HKEY_CURRENT_USER: return "HKEY_CURRENT_USER";
        case HKEY_LOCAL_MACHINE: return "HKEY_LOCAL_MACHINE";
        case HKEY_USERS: return "HKEY_USERS";
        default: return nullptr;
    }
}

// --- UTF-8 and case -------------------------------------------------------

// Upper case per code point, as the system's registry compares names; bytes
// that are not UTF-8 compare as they are.
std::string fold(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        char32_t cp = 0;
        const std::size_t len = decode_utf8(s, i, cp);
        if (len == 0) {
            out += s[i++];
            continue;
        }
        append_utf8(out, static_cast<char32_t>(g_unichar_toupper(static_cast<gunichar>(cp))));
        i += len;
    }
    return out;
}

// Empty parts are dropped, so "a\\b\" with a doubled and a trailing backslash gives a and b, and
// an empty path gives no parts, meaning the root itself. The views point into path, which has to
// outlive them.
std::vector<std::string_view> split_path(std::string_view path) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('\\', start);
        if (end == std::string_view::npos) end = path.size();
        if (end > start) parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// --- names on disk --------------------------------------------------------

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void append_hex_byte(std::string& out, unsigned char b) {
    static const char digits[] = "0123456789abcdef";
    out += digits[b >> 4];
    out += digits[b & 0xF];
}

// A key name as a folder name: "/", "%" and NUL are escaped, and so is a
// leading "." so that no key folder is hidden and the store's own files
// (all starting with ".") never meet a key.
std::string folder_name_of(std::string_view key) {
    // The key ".x/y" becomes "%2ex%2fy", and "50%" becomes "50%25". Because "%" itself is escaped,
    // key_name_of can undo this without doubt.
    std::string out;
    for (std::size_t i = 0; i < key.size(); ++i) {
        const char c = key[i];
        if (c == '/' || c == '%' || c == '\0' || (i == 0 && c == '.')) {
            out += '%';
            append_hex_byte(out, static_cast<unsigned char>(c));
        } else {
            out += c;
        }
    }
    return out;
}

std::string key_name_of(std::string_view folder) {
    std::string out;
    for (std::size_t i = 0; i < folder.size(); ++i) {
        // A "%" without two hexadecimal digits behind it is kept as it stands, so a folder not
        // named by folder_name_of still gets a name.
        if (folder[i] == '%' && i + 2 < folder.size() && hex_digit(folder[i + 1]) >= 0 &&
            hex_digit(folder[i + 2]) >= 0) {
            out += static_cast<char>(hex_digit(folder[i + 1]) * 16 + hex_digit(folder[i + 2]));
            i += 2;
        } else {
            out += folder[i];
        }
    }
    return out;
}

bool is_real_folder(const fs::path& p) {
    struct stat st {};
    // Uses lstat, so a symbolic link to a folder does not count as a key and the tree cannot lead
    // out of the store through one.
    return ::lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The sub-folder of parent holding the key named name, matched without regard to case.
std::optional<fs::path> find_child(const fs::path& parent, std::string_view name) {
    // The exact spelling is tried first, which saves reading the folder in the usual case and
    // decides when two folders differ only in case.
    fs::path exact = parent / folder_name_of(name);
    if (is_real_folder(exact)) return exact;
    const std::string wanted = fold(name);
    std::error_code ec;
    for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        // Names starting with "." belong to the store itself: the values, the locks and the
        // folders delete_key moves aside. A key with such a name is on disk with "%2e" in front.
        if (entry.empty() || entry[0] == '.') continue;
        if (fold(key_name_of(entry)) == wanted && is_real_folder(it->path())) return it->path();
    }
    return std::nullopt;
}

bool has_sub_key(const fs::path& key) {
    std::error_code ec;
    for (fs::directory_iterator it(key, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (!entry.empty() && entry[0] != '.' && is_real_folder(it->path())) return true;
    }
    return false;
}

// --- the key file ---------------------------------------------------------

void append_escaped(std::string& out, std::string_view text) {
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default:
                if (b < 0x20 || b == 0x7F) {
                    out += "\\x";
                    append_hex_byte(out, b);
                } else {
                    out += c;
                }
        }
    }
}

// The reverse of append_escaped. An unknown escape, a lone backslash at the end or a \x with fewer
// than two digits makes it fail; out may then hold a part of the text.
bool unescape(std::string_view text, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (++i == text.size()) return false;
        switch (text[i]) {
            case '\\': out += '\\'; break;
            case 't': out += '\t'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 'x': {
                // Here i stands on the "x", so both digits at i + 1 and i + 2 must lie inside the
                // text.
                if (i + 2 >= text.size()) return false;
                const int hi = hex_digit(text[i + 1]);
                const int lo = hex_digit(text[i + 2]);
                if (hi < 0 || lo < 0) return false;
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                break;
            }
            default: return false;
        }
    }
    return true;
}

bool is_text_type(std::uint32_t type) { return type == REG_SZ || type == REG_EXPAND_SZ; }

// Takes digits in either case. Empty text gives empty data, which is a valid value, while an odd
// number of digits fails.
bool decode_hex(std::string_view text, std::string& out) {
    if (text.size() % 2 != 0) return false;
    out.clear();
    out.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int hi = hex_digit(text[i]);
        const int lo = hex_digit(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out += static_cast<char>(hi * 16 + lo);
    }
    return true;
}

struct KeyFile {
    std::vector<RegistryValue> values;
    std::string raw;         // the bytes read, kept when damaged
    std::string damage;      // what was wrong, empty when the file was sound
};

// One line per value: the type in decimal, the name and the data, separated by tabs. A value of
// type 4 named Width with the bytes 10 00 00 00 becomes 4, Width and 10000000. The end line lets
// parse notice a file that was cut off at a line boundary.
std::string serialize(const std::vector<RegistryValue>& values) {
    std::string out;
    out += kHeader;
    out += '\n';
    for (const RegistryValue& v : values) {
        out += format_c("%u\t", static_cast<unsigned>(v.type));
        append_escaped(out, v.name);
        out += '\t';
        if (is_text_type(v.type)) {
            append_escaped(out, v.data);
        } else {
            for (const char c : v.data) append_hex_byte(out, static_cast<unsigned char>(c));
        }
        out += '\n';
    }
    out += kTrailer;
    out += '\n';
    return out;
}

// Names match without regard to case. At most one can match, because parse drops repeated names
// and set_in searches before it adds.
std::ptrdiff_t find_value(const std::vector<RegistryValue>& values, std::string_view name) {
    const std::string wanted = fold(name);
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (fold(values[i].name) == wanted) return static_cast<std::ptrdiff_t>(i);
    }
    return -1;
}

// Keeps every intact record of a damaged file; the first fault is described in damage.
void parse(const fs::path& file, KeyFile& key) {
    const std::string_view text = key.raw;
    // Only the first fault is kept; later ones are often just its consequences.
    auto note = [&](std::size_t line, const std::string& what) {
        if (key.damage.empty()) key.damage = format_c("%s: line %zu: %s", file.c_str(), line, what.c_str());
    };
    // An empty file is damage, while a file that does not exist is a key without values; load
    // deals with that case before parse runs.
    if (text.empty()) {
        key.damage = file.string() + ": empty file, expected \"" + std::string(kHeader) + "\"";
        return;
    }
    std::size_t pos = 0;
    std::size_t line_no = 0;
    bool ended = false;
    std::unordered_set<std::string> seen;  // folded names
    while (pos < text.size()) {
        const std::size_t eol = text.find('\n', pos);
        ++line_no;
        if (eol == std::string_view::npos) {
            // The rest without a line end is not read as a record, since its data may have lost
            // its tail and still look valid.
            note(line_no, "cut short (no line end)");
            break;
        }
        const std::string_view line = text.substr(pos, eol - pos);
        pos = eol + 1;
        if (ended) {
            note(line_no, "text after the end line");
            break;
        }
        if (line_no == 1) {
            if (line == kHeader) continue;
            // Without its header the line may still be a record.
            note(1, "expected \"" + std::string(kHeader) + "\"");
        }
        if (line == kTrailer) {
            ended = true;
            continue;
        }
        const std::size_t tab1 = line.find('\t');
        const std::size_t tab2 = tab1 == std::string_view::npos ? tab1 : line.find('\t', tab1 + 1);
        // There must be exactly two tabs. More than two cannot come from serialize, which escapes
        // those inside names and texts.
        if (tab2 == std::string_view::npos || line.find('\t', tab2 + 1) != std::string_view::npos) {
            note(line_no, "expected a type, a name and data separated by tabs");
            continue;
        }
        const std::string_view type_text = line.substr(0, tab1);
        // The largest type, 4294967295, has ten digits, so longer numbers are refused before
        // conversion. Checking for digits alone also rules out signs and spaces.
        if (type_text.empty() || type_text.size() > 10 ||
            type_text.find_first_not_of("0123456789") != std::string_view::npos) {
            note(line_no, "expected a value type");
            continue;
        }
        const std::string type_string(type_text);
        const long type = parse_long(type_string.c_str());
        if (type < 0 || type > 0xFFFFFFFFL) {
            note(line_no, "value type out of range");
            continue;
        }
        RegistryValue v;
        v.type = static_cast<std::uint32_t>(type);
        const std::string_view data = line.substr(tab2 + 1);
        if (!unescape(line.substr(tab1 + 1, tab2 - tab1 - 1), v.name)) {
            note(line_no, "bad escape in the value name");
            continue;
        }
        if (!(is_text_type(v.type) ? unescape(data, v.data) : decode_hex(data, v.data))) {
            note(line_no, is_text_type(v.type) ? "bad escape in the text" : "expected hexadecimal data");
            continue;
        }
        // The first of two equal names wins. Names are compared folded, so "Size" and "SIZE" are
        // the same value here, as they are for find_value.
        if (!seen.insert(fold(v.name)).second) {
            note(line_no, "value \"" + v.name + "\" appears twice");
            continue;
        }
        key.values.push_back(std::move(v));
    }
    // Reached without the end line, and with no other fault to blame, the file must have lost its
    // tail at a line boundary.
    if (!ended && key.damage.empty()) note(line_no, "cut short (no end line)");
}

// Owns one file descriptor and closes it on every way out of a function. A negative number means
// none; release hands the descriptor over so that the caller can check the result of close.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// ok with an empty key when the file does not exist; io_failed when it cannot be read
// or was written by a newer version (it is then left alone).
RegistryResult load(const fs::path& folder, KeyFile& key) {
    const fs::path file = folder / kValuesFile;
    // O_NOFOLLOW makes the open fail when the values file is a symbolic link, which then ends as
    // io_failed.
    Fd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (fd.get() < 0) {
        if (errno == ENOENT) return {};
        return errno_failure(file, "cannot read", errno);
    }
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            // A signal can interrupt a read before any bytes arrive; that is no error and the read
            // is simply tried again.
            if (errno == EINTR) continue;
            return errno_failure(file, "cannot read", errno);
        }
        if (n == 0) break;
        key.raw.append(buffer, static_cast<std::size_t>(n));
    }
    const std::size_t eol = key.raw.find('\n');
    const std::string_view first = std::string_view(key.raw).substr(0, eol);
    // A first line of the header word and a different number is refused, because parsing it here
    // and saving it again would lose what the other format holds. With anything but digits after
    // the word, the file counts as damaged and parse takes what it can.
    if (eol != std::string::npos && first != kHeader && first.substr(0, kHeaderWord.size()) == kHeaderWord) {
        const std::string_view version = first.substr(kHeaderWord.size());
        if (!version.empty() && version.find_first_not_of("0123456789") == std::string_view::npos)
            return failure(RegistryStatus::io_failed,
                           file.string() + ": written by a newer version (\"" + std::string(first) + "\")");
    }
    parse(file, key);
    return {};
}

bool write_all(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A write may take only part of the data, so the loop goes on with what is left.
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Flushing a folder makes the names in it lasting; fsync on a file covers its content but not its
// entry in the folder.
bool sync_folder(const fs::path& folder) {
    Fd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return fd.get() >= 0 && ::fsync(fd.get()) == 0;
}

// Writes a temporary file beside the target and renames it over the target only
// when the whole write succeeded.
RegistryResult replace_file(const fs::path& folder, const char* name, std::string_view content, bool flush) {
    const fs::path target = folder / name;
    std::string temp = (folder / (std::string(name) + ".XXXXXX")).string();
    Fd fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (fd.get() < 0) return errno_failure(target, "cannot create a temporary file", errno);
    // With flush set, the content is on disk before the rename gives it the real name, so a crash
    // cannot leave that name on a file whose data never arrived.
    const bool written = write_all(fd.get(), content) && (!flush || ::fsync(fd.get()) == 0);
    // Saved at once, because the close that follows may overwrite errno.
    const int write_error = errno;
    // Closed by hand instead of by Fd, because some write errors are reported only by close.
    const bool closed = ::close(fd.release()) == 0;
    if (!written || !closed) {
        ::unlink(temp.c_str());
        return errno_failure(target, "cannot write", written ? errno : write_error);
    }
    // Both names are in the same folder, so the rename is atomic: a reader without a lock opens
    // either the old file or the complete new one.
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        return errno_failure(target, "cannot replace", error);
    }
    if (flush && !sync_folder(folder)) return errno_failure(folder, "cannot flush", errno);
    return {};
}

// An exclusive flock on a lock file that is never replaced; released on destruction.
class FileLock {
public:
    // Waits without a time limit until the other holder lets go. The lock file stays in place
    // afterwards; if it were removed or replaced, two processes could hold locks on two different
    // files of the same name.
    RegistryResult acquire(const fs::path& file) {
        fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd_ < 0) return errno_failure(file, "cannot open the lock", errno);
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) return errno_failure(file, "cannot lock", errno);
        }
        return {};
    }
    FileLock() = default;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock() {
        if (fd_ >= 0) ::close(fd_);  // closing releases the lock
    }

private:
    int fd_ = -1;
};

}  // namespace

bool is_predefined_root(RegistryRoot root) { return root_folder_name(root) != nullptr; }

RegistryStore::RegistryStore(fs::path folder) : folder_(std::move(folder)) {}

fs::path RegistryStore::default_folder() { return maker_folder(config_home()) / "registry"; }

namespace {

struct Located {
    RegistryResult result;
    fs::path folder;
};

// The folder of an existing key. The root always exists, even before its folder does.
Located locate(const fs::path& store, RegistryRoot root, std::string_view path) {
    Located at;
    const char* root_name = root_folder_name(root);
    if (!root_name) {
        at.result = failure(RegistryStatus::invalid_argument, format_c("not a predefined root key: 0x%x", root));
        return at;
    }
    at.folder = store / root_name;
    for (const std::string_view part : split_path(path)) {
        std::optional<fs::path> child = find_child(at.folder, part);
        if (!child) {
            at.result = failure(RegistryStatus::not_found, std::string(root_name) + "\\" + std::string(path) +
                                                               ": no such key");
            return at;
        }
        at.folder = std::move(*child);
    }
    return at;
}

RegistryResult private_folder(const fs::path& folder) {
    std::string error;
    if (!ensure_private_folder(folder, &error)) return failure(RegistryStatus::io_failed, error);
    return {};
}

// Adds the damage to a result without changing its status: a read that succeeded remains a success
// with damaged set, and a failure keeps its own message in front.
RegistryResult damaged_result(RegistryResult r, const KeyFile& key) {
    if (!key.damage.empty()) {
        r.damaged = true;
        r.message = r.message.empty() ? key.damage : r.message + "; " + key.damage;
    }
    return r;
}

// Re-reads a key's values under its lock, lets change edit them, and writes them
// back when change says it changed them.
template <typename Change>
RegistryResult update(const fs::path& store, RegistryRoot root, std::string_view path, bool flush, Change change) {
    // A missing key is not created here, so setting a value below a key that does not exist gives
    // not_found; create_key has to come first.
    Located at = locate(store, root, path);
    if (!at.result) return at.result;
    if (!is_real_folder(at.folder)) {
        // Only a root's folder can be missing here.
        if (RegistryResult r = private_folder(store); !r) return r;
        if (RegistryResult r = private_folder(at.folder); !r) return r;
    }
    FileLock lock;
    if (RegistryResult r = lock.acquire(at.folder / kLockFile); !r) return r;
    // Loaded only once the lock is held. Values read before that could be out of date, and writing
    // them back would undo another process's change.
    KeyFile key;
    if (RegistryResult r = load(at.folder, key); !r) return r;
    bool changed = false;
    RegistryResult outcome = change(key.values, changed);
    // When change reports nothing, no file is touched, not even a damaged one and not even with
    // flush set.
    if (changed) {
        if (!key.damage.empty()) {
            // The damaged bytes are set aside before the values file is replaced, because saving
            // keeps only the records parse could read. If the copy fails, the damaged file stays
            // where it is. An earlier copy is overwritten.
            if (RegistryResult r = replace_file(at.folder, kDamagedFile, key.raw, flush); !r) return r;
        }
        if (RegistryResult r = replace_file(at.folder, kValuesFile, serialize(key.values), flush); !r) return r;
    }
    return damaged_result(std::move(outcome), key);
}

}  // namespace

// Makes each missing part of the path on the way down; parts that exist are used in their present
// spelling. Calling it for a complete key succeeds and changes nothing. After a failure, the
// folders already made remain.
RegistryResult RegistryStore::create_key(RegistryRoot root, std::string_view path, bool flush) const {
    const char* root_name = root_folder_name(root);
    if (!root_name) return failure(RegistryStatus::invalid_argument, format_c("not a predefined root key: 0x%x", root));
    if (RegistryResult r = private_folder(folder_); !r) return r;
    // Creation holds the store's lock so that two processes creating "a" and "A"
    // at once make one key.
    FileLock lock;
    if (RegistryResult r = lock.acquire(folder_ / kLockFile); !r) return r;
    fs::path at = folder_ / root_name;
    if (RegistryResult r = private_folder(at); !r) return r;
    for (const std::string_view part : split_path(path)) {
        std::optional<fs::path> child = find_child(at, part);
        // Kept because at moves on to the new folder, while the flush below needs the folder that
        // received the new entry.
        const fs::path parent = at;
        if (child) {
            at = std::move(*child);
            continue;
        }
        at /= folder_name_of(part);
        // A name already taken is let through, and private_folder then decides whether what is
        // there will do. A name too long for the file system is reported as bad_path, since the
        // key's name is the cause.
        if (::mkdir(at.c_str(), 0700) != 0 && errno != EEXIST) {
            const int error = errno;
            return failure(error == ENAMETOOLONG ? RegistryStatus::bad_path : RegistryStatus::io_failed,
                           at.string() + ": cannot create the key: " + std::strerror(error));
        }
        if (RegistryResult r = private_folder(at); !r) return r;
        if (flush && !sync_folder(parent)) return errno_failure(parent, "cannot flush", errno);
    }
    return {};
}

RegistryResult RegistryStore::open_key(RegistryRoot root, std::string_view path) const {
    return locate(folder_, root, path).result;
}

bool RegistryStore::key_exists(RegistryRoot root, std::string_view path) const {
    return open_key(root, path).ok();
}

// Holds the same lock as create_key from the search to the rename, so create_key cannot add a
// sub-key after the check for sub-keys has passed.
RegistryResult RegistryStore::delete_key(RegistryRoot root, std::string_view path) const {
    if (split_path(path).empty()) return failure(RegistryStatus::invalid_argument, "a root key cannot be deleted");
    FileLock lock;
    // Without a store folder there is nowhere to put the lock file, and nothing to delete either:
    // locate then answers not_found.
    if (is_real_folder(folder_)) {
        if (RegistryResult r = lock.acquire(folder_ / kLockFile); !r) return r;
    }
    Located at = locate(folder_, root, path);
    if (!at.result) return at.result;
    // As the system's registry does: a key goes only once its sub-keys have
    // gone, so that no caller takes settings with it that it did not name.
    if (has_sub_key(at.folder))
        return failure(RegistryStatus::access_denied,
                       std::string(root_folder_name(root)) + "\\" + std::string(path) + ": the key still has sub-keys");
    // Move the key out of sight first, so that no one finds it half deleted.
    const fs::path parent = at.folder.parent_path();
    // The leading "." hides the folder from find_child and has_sub_key, so what is left in it does
    // not keep the parent from being deleted later. It lies in the same parent so that the rename
    // stays on one file system.
    std::string trash = (parent / ".deleted.XXXXXX").string();
    if (!::mkdtemp(trash.data())) return errno_failure(at.folder, "cannot delete", errno);
    // Renaming a folder over an existing empty one is allowed, so the folder mkdtemp just made is
    // replaced by the key in one step.
    if (::rename(at.folder.c_str(), trash.c_str()) != 0) {
        const int error = errno;
        ::rmdir(trash.c_str());
        return errno_failure(at.folder, "cannot delete", error);
    }
    std::error_code ec;
    // The key is already gone for every reader, so a failure to clear the remains does not turn
    // the deletion into an error.
    fs::remove_all(trash, ec);
    return {};
}

// On any failure value is left as it was. A value missing from a damaged file gives not_found
// together with the damage, so the caller can tell that it may have been lost.
RegistryResult RegistryStore::get_value(RegistryRoot root, std::string_view path, std::string_view name,
                                        RegistryValue& value) const {
    Located at = locate(folder_, root, path);
    if (!at.result) return at.result;
    KeyFile key;
    if (RegistryResult r = load(at.folder, key); !r) return r;
    const std::ptrdiff_t i = find_value(key.values, name);
    RegistryResult r;
    if (i < 0) {
        r = failure(RegistryStatus::not_found, "no value \"" + std::string(name) + "\"");
    } else {
        value = key.values[static_cast<std::size_t>(i)];
    }
    return damaged_result(std::move(r), key);
}

namespace {

// An existing value keeps its place and its name's spelling; an unchanged one is not rewritten.
void set_in(std::vector<RegistryValue>& values, std::string_view name, std::uint32_t type, std::string_view data,
            bool& changed) {
    const std::ptrdiff_t i = find_value(values, name);
    if (i < 0) {
        values.push_back(RegistryValue{std::string(name), type, std::string(data)});
        changed = true;
    } else if (RegistryValue& v = values[static_cast<std::size_t>(i)]; v.type != type || v.data != data) {
        v.type = type;
        v.data = std::string(data);
        changed = true;
    }
}

}  // namespace

RegistryResult RegistryStore::set_value(RegistryRoot root, std::string_view path, std::string_view name,
                                        std::uint32_t type, std::string_view data, bool flush) const {
    return update(folder_, root, path, flush, [&](std::vector<RegistryValue>& values, bool& changed) {
        set_in(values, name, type, data, changed);
        return RegistryResult{};
    });
}

// Removing one value and setting another happen in a single update, so a reader sees either the
// old pair or the new one. A missing removed value is no error.
RegistryResult RegistryStore::replace_value(RegistryRoot root, std::string_view path, std::string_view removed,
                                            std::string_view name, std::uint32_t type, std::string_view data,
                                            bool flush) const {
    return update(folder_, root, path, flush, [&](std::vector<RegistryValue>& values, bool& changed) {
        // Names that differ only in case are one value, and erasing it first would lose its place.
        // So replacing "Path" by "PATH" updates the data and keeps the spelling "Path".
        if (fold(removed) != fold(name)) {
            if (const std::ptrdiff_t i = find_value(values, removed); i >= 0) {
                values.erase(values.begin() + i);
                changed = true;
            }
        }
        set_in(values, name, type, data, changed);
        return RegistryResult{};
    });
}

RegistryResult RegistryStore::delete_value(RegistryRoot root, std::string_view path, std::string_view name,
                                           bool flush) const {
    return update(folder_, root, path, flush, [&](std::vector<RegistryValue>& values, bool& changed) {
        const std::ptrdiff_t i = find_value(values, name);
        // Returns with changed still false, so nothing is written.
        if (i < 0) return failure(RegistryStatus::not_found, "no value \"" + std::string(name) + "\"");
        values.erase(values.begin() + i);
        changed = true;
        return RegistryResult{};
    });
}

RegistryResult RegistryStore::list_values(RegistryRoot root, std::string_view path,
                                          std::vector<RegistryValue>& values) const {
    // Emptied before anything can fail, so the caller never sees an earlier key's values after an
    // error. A root whose folder does not exist yet succeeds with an empty list.
    values.clear();
    Located at = locate(folder_, root, path);
    if (!at.result) return at.result;
    KeyFile key;
    if (RegistryResult r = load(at.folder, key); !r) return r;
    values = std::move(key.values);
    return damaged_result({}, key);
}

}  // namespace plat
