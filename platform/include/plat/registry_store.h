#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// A typed, hierarchical, per-user settings store with the semantics of the
// system's registry: four predefined roots, key paths separated by "\\", key
// paths and value names matched without regard to case and kept as written,
// typed values written through at once, values listed in the order they were
// first written.
//
// On disk every root is a folder (HKEY_CURRENT_USER, ...) below the store's
// folder and every key a folder below its parent key, named as first written.
// A key's values live in the file ".values" of its folder:
//   "QuarvelRegistryKey 1\n", one "<type>\t<name>\t<data>\n" per value, "end\n";
// names and text data (types 1 and 2) are escaped (\\ \t \n \r \xHH), other data is hex.
//
// Each change re-reads the key's file under an flock on the key's ".lock" and
// replaces the file by rename, so processes writing to one key at once lose no
// write; reads need no lock, as a reader always sees a whole file.
namespace plat {

using RegistryRoot = std::uint32_t;

inline constexpr RegistryRoot HKEY_CLASSES_ROOT = 0x80000000u;
inline constexpr RegistryRoot HKEY_CURRENT_USER = 0x80000001u;
inline constexpr RegistryRoot HKEY_LOCAL_MACHINE = 0x80000002u;
inline constexpr RegistryRoot HKEY_USERS = 0x80000003u;

bool is_predefined_root(RegistryRoot root);

// Value types.
enum : std::uint32_t {
    REG_NONE = 0,
    REG_SZ = 1,
    REG_EXPAND_SZ = 2,
    REG_BINARY = 3,
    REG_DWORD = 4,
};

// Access rights the system asks for. The store is private to its user, so it
// grants every right; the codes exist for the callers' sake.
enum : std::uint32_t {
    KEY_QUERY_VALUE = 0x0001,
    KEY_SET_VALUE = 0x0002,
    KEY_WRITE = 0x20006,
    KEY_READ = 0x20019,
    KEY_ALL_ACCESS = 0xF003F,
};

// The numbers are the system's result codes, which callers keep as their last error.
enum class RegistryStatus : std::uint32_t {
    ok = 0,
    not_found = 2,
    access_denied = 5,
    invalid_argument = 87,
    bad_path = 161,
    more_data = 234,
    io_failed = 1016,
};

struct RegistryResult {
    RegistryStatus status = RegistryStatus::ok;
    // What failed and where; for a damaged key file also what was wrong with it.
    std::string message;
    // The key's file was damaged (cut short, or lines that do not parse). Its
    // intact values were used; a change rewrites the file from them and keeps
    // the damaged file beside it as ".values.damaged".
    bool damaged = false;

    bool ok() const { return status == RegistryStatus::ok; }
    explicit operator bool() const { return ok(); }
};

struct RegistryValue {
    std::string name;  // as first written
    std::uint32_t type = REG_NONE;
    // Text types hold the text's bytes without a terminating zero.
    std::string data;
};

class RegistryStore {
public:
    // folder: where the roots live; nothing is created until a key is.
    explicit RegistryStore(std::filesystem::path folder);

    // $XDG_CONFIG_HOME/Orvexa/registry.
    static std::filesystem::path default_folder();
    const std::filesystem::path& folder() const { return folder_; }

    // Empty components of a path ("A\\\\B\\") are passed over; an empty path is
    // the root itself, which always exists. flush: sync the file and its folder
    // to the disk before answering.
    RegistryResult create_key(RegistryRoot root, std::string_view path, bool flush = false) const;
    RegistryResult open_key(RegistryRoot root, std::string_view path) const;
    bool key_exists(RegistryRoot root, std::string_view path) const;
    // Deletes a key that has no sub-keys (access_denied while it has any). The
    // root itself cannot be deleted.
    RegistryResult delete_key(RegistryRoot root, std::string_view path) const;

    RegistryResult get_value(RegistryRoot root, std::string_view path, std::string_view name,
                             RegistryValue& value) const;
    // The key must exist: values never create it. An existing value keeps its
    // place and the spelling of its name.
    RegistryResult set_value(RegistryRoot root, std::string_view path, std::string_view name, std::uint32_t type,
                             std::string_view data, bool flush = false) const;
    RegistryResult delete_value(RegistryRoot root, std::string_view path, std::string_view name,
                                bool flush = false) const;
    // Deletes the value named removed, when there, and sets the value named
    // name as set_value does, in one rewrite of the key's file: a crash leaves
    // the key with its old values or its new ones. A removed that names the
    // value set removes nothing.
    RegistryResult replace_value(RegistryRoot root, std::string_view path, std::string_view removed,
                                 std::string_view name, std::uint32_t type, std::string_view data,
                                 bool flush = false) const;
    // In the order of first writing.
    RegistryResult list_values(RegistryRoot root, std::string_view path, std::vector<RegistryValue>& values) const;

private:
    std::filesystem::path folder_;
};

}  // namespace plat
