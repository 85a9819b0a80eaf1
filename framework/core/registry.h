#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "plat/registry_store.h"
#include "plat/types.h"

// A record kept as its 12 bytes, as they lie in memory.
using GKT_Binary12 = std::array<std::uint8_t, 12>;

// Access to one key path under one root of the settings store. Every operation
// opens the current path anew, so objects may be used side by side. Numbers are
// binary values of their little-endian bytes (int, long, DWORD 4 bytes, double 8);
// texts are string values of at most 254 characters (code points).
class GKT_Registry {
public:
    static constexpr std::size_t max_text_length = 254;

    explicit GKT_Registry(const plat::RegistryStore& store);
    ~GKT_Registry();

    // Empty path, root HKEY_CURRENT_USER, no-flush on.
    void reset();
    // Only the four predefined roots; anything else leaves the root as it was.
    bool set_root(plat::RegistryRoot root);
    plat::RegistryRoot root() const { return root_; }
    const std::string& path() const { return path_; }
    // The system result code of the last open_key, value_type or read_string.
    std::uint32_t last_error() const { return last_error_; }
    bool no_flush() const { return no_flush_; }

    // An empty path empties the current path. Otherwise creates or opens the path
    // and makes it current; on failure the current path stays.
    bool open_key(std::string_view path, bool create, std::uint32_t access);
    bool create_key(std::string_view path);
    // base: a predefined root, or 0 for this object's root.
    bool key_exists(std::string_view path, plat::RegistryRoot base = 0) const;
    // True when the path does not exist; the sub-key goes with all its sub-keys.
    bool delete_key(std::string_view path, std::string_view sub_key);
    bool delete_value(std::string_view name);
    bool value_exists(std::string_view name) const;
    // REG_SZ, REG_EXPAND_SZ, REG_BINARY ..., or 0 when the key or the value cannot be read.
    std::uint32_t value_type(std::string_view name);
    // The REG_SZ values of the current path in the store's order; other types are passed over.
    bool list_string_values(std::vector<std::string>& names, std::vector<std::string>& data) const;

    // The default when the key or value is missing or its data are not of the read's width.
    int read_int(std::string_view name, int fallback) const;
    long read_long(std::string_view name, long fallback) const;
    std::uint32_t read_dword(std::string_view name, std::uint32_t fallback) const;
    double read_double(std::string_view name, double fallback) const;
    GKT_Binary12 read_binary12(std::string_view name, const GKT_Binary12& fallback) const;
    // A string or expandable string (not expanded) of at most 254 characters, else the default.
    std::string read_string(std::string_view name, std::string_view fallback);

    // The key must exist: writes never create it. A long is kept as 32 bits.
    bool write_int(std::string_view name, int value);
    bool write_long(std::string_view name, long value);
    bool write_dword(std::string_view name, std::uint32_t value);
    bool write_double(std::string_view name, double value);
    bool write_binary12(std::string_view name, const GKT_Binary12& value);
    // A text of more than 254 characters is not written.
    bool write_string(std::string_view name, std::string_view text);

    // true: the exchange operations write; false: they read, with the variable's value as default.
    void set_storing(bool storing) { storing_ = storing; }
    bool is_storing() const { return storing_; }

    void exchange_bool(std::string_view name, bool& value);
    // Reads as 1 when the stored number is above 0, else 0.
    void exchange_flag(std::string_view name, std::int32_t& value);
    void exchange_long(std::string_view name, long& value);
    void exchange_long(std::string_view name, int& value);
    void exchange_double(std::string_view name, double& value);
    void exchange_string(std::string_view name, std::string& value);
    void exchange_color(std::string_view name, plat::Colour& value);

private:
    bool read_bytes(std::string_view name, void* out, std::size_t size) const;
    bool write_bytes(std::string_view name, std::uint32_t type, std::string_view data);

    const plat::RegistryStore* store_;
    std::uint32_t last_error_ = 0;
    bool storing_ = false;
    plat::RegistryRoot root_ = plat::HKEY_CURRENT_USER;
    bool no_flush_ = true;
    std::string path_;
};
