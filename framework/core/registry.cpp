/*
 * Reads and writes typed values in a registry store, under a current key made of root_ and path_.
 * open_key or create_key picks the key; value calls then work in it. Numbers pass through
 * write_bytes and read_bytes as little-endian binary data, and a failed read yields the caller's
 * fallback. The exchange functions use storing_ to choose the direction, so one list of calls can
 * serve both saving and loading.
 */
#include "framework/core/registry.h"

#include <cstring>

namespace {

using plat::RegistryStatus;

std::uint32_t code_of(RegistryStatus status) { return static_cast<std::uint32_t>(status); }

// Characters as a user counts them: code points; a byte that is not UTF-8 counts as one.
std::size_t text_length(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++count) {
        const auto b = static_cast<unsigned char>(text[i]);
        // The lead byte proposes a length, which holds only if enough continuation bytes follow.
        // C3 A9 counts as one character; C3 41 counts as two, because 41 is no continuation byte.
        std::size_t len = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 1;
        // A sequence cut off by the end must not be read past it.
        if (i + len > text.size()) len = 1;
        for (std::size_t k = 1; k < len; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                len = 1;
                break;
            }
        }
        i += len;
    }
    return count;
}

std::string little_endian(std::uint64_t value, std::size_t size) {
    std::string bytes(size, '\0');
    // Shifting gives the same bytes on any host: 258 in four bytes becomes 02 01 00 00.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return bytes;
}

std::uint64_t from_little_endian(const unsigned char* bytes, std::size_t size) {
    std::uint64_t value = 0;
    // Each byte is widened before the shift, since an int could not be shifted by 32 or more.
    for (std::size_t i = 0; i < size; ++i) value |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
    return value;
}

std::string join(std::string_view path, std::string_view sub_key) {
    std::string joined(path);
    joined += '\\';
    joined += sub_key;
    return joined;
}

}  // namespace

// Only the store's address is kept, so the store must outlive this object.
GKT_Registry::GKT_Registry(const plat::RegistryStore& store) : store_(&store) {}

GKT_Registry::~GKT_Registry() { reset(); }

// Leaves last_error_ and storing_ as they are; only the key selection and the flush choice return
// to their defaults.
void GKT_Registry::reset() {
    path_.clear();
    root_ = plat::HKEY_CURRENT_USER;
    no_flush_ = true;
}

bool GKT_Registry::set_root(plat::RegistryRoot root) {
    if (!plat::is_predefined_root(root)) return false;
    // path_ stays, so later value calls look for the same path under the new root.
    root_ = root;
    return true;
}

bool GKT_Registry::open_key(std::string_view path, bool create, std::uint32_t /*access: the store grants all*/) {
    // An empty path selects the root itself without asking the store, and last_error_ keeps its
    // earlier code.
    if (path.empty()) {
        path_.clear();
        return true;
    }
    const plat::RegistryResult r = create ? store_->create_key(root_, path, !no_flush_) : store_->open_key(root_, path);
    last_error_ = code_of(r.status);
    // On failure the previously selected key stays current.
    if (!r) return false;
    path_ = std::string(path);
    return true;
}

// Selects the key as open_key does, but does not record the status in last_error_.
bool GKT_Registry::create_key(std::string_view path) {
    if (!store_->create_key(root_, path, !no_flush_)) return false;
    path_ = std::string(path);
    return true;
}

bool GKT_Registry::key_exists(std::string_view path, plat::RegistryRoot base) const {
    // A zero base means the current root.
    if (base == 0) base = root_;
    return store_->key_exists(base, path);
}

bool GKT_Registry::delete_key(std::string_view path, std::string_view sub_key) {
    // A missing parent counts as success, as there is nothing left to delete. The path starts at
    // root_, not at the current key.
    if (!store_->key_exists(root_, path)) return true;
    // An empty name would take the whole path with it.
    if (sub_key.empty()) return false;
    return store_->delete_key(root_, join(path, sub_key)).ok();
}

bool GKT_Registry::delete_value(std::string_view name) {
    return store_->delete_value(root_, path_, name, !no_flush_).ok();
}

bool GKT_Registry::value_exists(std::string_view name) const {
    plat::RegistryValue value;
    return store_->get_value(root_, path_, name, value).ok();
}

std::uint32_t GKT_Registry::value_type(std::string_view name) {
    plat::RegistryValue value;
    const plat::RegistryResult r = store_->get_value(root_, path_, name, value);
    // Recording the status lets a caller tell a failed lookup from a value whose type is REG_NONE.
    last_error_ = code_of(r.status);
    return r ? value.type : plat::REG_NONE;
}

bool GKT_Registry::list_string_values(std::vector<std::string>& names, std::vector<std::string>& data) const {
    // Cleared first, so both lists are empty on failure. Afterwards names[i] belongs to data[i],
    // because other types are skipped for both.
    names.clear();
    data.clear();
    std::vector<plat::RegistryValue> values;
    if (!store_->list_values(root_, path_, values)) return false;
    for (plat::RegistryValue& v : values) {
        if (v.type != plat::REG_SZ) continue;
        names.push_back(std::move(v.name));
        data.push_back(std::move(v.data));
    }
    return true;
}

bool GKT_Registry::read_bytes(std::string_view name, void* out, std::size_t size) const {
    plat::RegistryValue value;
    // The size must match exactly, but the type is not checked. On a mismatch out stays untouched,
    // so callers can fall back.
    if (!store_->get_value(root_, path_, name, value) || value.data.size() != size) return false;
    std::memcpy(out, value.data.data(), size);
    return true;
}

int GKT_Registry::read_int(std::string_view name, int fallback) const {
    unsigned char bytes[4];
    if (!read_bytes(name, bytes, sizeof bytes)) return fallback;
    // The signed cast restores negatives: FF FF FF FF becomes 4294967295, then -1.
    return static_cast<std::int32_t>(from_little_endian(bytes, sizeof bytes));
}

long GKT_Registry::read_long(std::string_view name, long fallback) const {
    unsigned char bytes[4];
    if (!read_bytes(name, bytes, sizeof bytes)) return fallback;
    // Four bytes are stored whatever the width of long; going through int32_t extends the sign
    // where long is wider.
    return static_cast<std::int32_t>(from_little_endian(bytes, sizeof bytes));
}

std::uint32_t GKT_Registry::read_dword(std::string_view name, std::uint32_t fallback) const {
    unsigned char bytes[4];
    if (!read_bytes(name, bytes, sizeof bytes)) return fallback;
    return static_cast<std::uint32_t>(from_little_endian(bytes, sizeof bytes));
}

double GKT_Registry::read_double(std::string_view name, double fallback) const {
    unsigned char bytes[8];
    if (!read_bytes(name, bytes, sizeof bytes)) return fallback;
    const std::uint64_t bits = from_little_endian(bytes, sizeof bytes);
    double value;
    // Copies the bit pattern; a cast would convert the integer's numeric value instead.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

GKT_Binary12 GKT_Registry::read_binary12(std::string_view name, const GKT_Binary12& fallback) const {
    GKT_Binary12 value;
    if (!read_bytes(name, value.data(), value.size())) return fallback;
    return value;
}

std::string GKT_Registry::read_string(std::string_view name, std::string_view fallback) {
    plat::RegistryValue value;
    const plat::RegistryResult r = store_->get_value(root_, path_, name, value);
    last_error_ = code_of(r.status);
    // A value of another type gives the fallback too, while last_error_ keeps the lookup's status.
    if (!r || (value.type != plat::REG_SZ && value.type != plat::REG_EXPAND_SZ)) return std::string(fallback);
    // A text ends at its first zero, as the system's texts do.
    if (const std::size_t zero = value.data.find('\0'); zero != std::string::npos) value.data.resize(zero);
    // Checked after the cut, so bytes behind the zero do not count towards the limit.
    if (text_length(value.data) > max_text_length) {
        last_error_ = code_of(RegistryStatus::more_data);
        return std::string(fallback);
    }
    // value.data is a member, so a plain return would copy it.
    return std::move(value.data);
}

bool GKT_Registry::write_bytes(std::string_view name, std::uint32_t type, std::string_view data) {
    return store_->set_value(root_, path_, name, type, data, !no_flush_).ok();
}

bool GKT_Registry::write_int(std::string_view name, int value) {
    return write_bytes(name, plat::REG_BINARY, little_endian(static_cast<std::uint32_t>(value), 4));
}

bool GKT_Registry::write_long(std::string_view name, long value) {
    // Keeps the low 32 bits, so a long must fit in 32 signed bits to read back unchanged.
    return write_bytes(name, plat::REG_BINARY, little_endian(static_cast<std::uint32_t>(value), 4));
}

bool GKT_Registry::write_dword(std::string_view name, std::uint32_t value) {
    return write_bytes(name, plat::REG_BINARY, little_endian(value, 4));
}

bool GKT_Registry::write_double(std::string_view name, double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return write_bytes(name, plat::REG_BINARY, little_endian(bits, 8));
}

bool GKT_Registry::write_binary12(std::string_view name, const GKT_Binary12& value) {
    return write_bytes(name, plat::REG_BINARY,
                       std::string_view(reinterpret_cast<const char*>(value.data()), value.size()));
}

bool GKT_Registry::write_string(std::string_view name, std::string_view text) {
    // The same limit as in read_string: a longer text would be refused on reading. Exactly
    // max_text_length characters still pass.
    if (text_length(text) > max_text_length) return false;
    return write_bytes(name, plat::REG_SZ, text);
}

void GKT_Registry::exchange_bool(std::string_view name, bool& value) {
    if (storing_) {
        write_int(name, value ? 1 : 0);
    } else {
        // The present value is the fallback, so a missing entry changes nothing. Stored numbers
        // above 0 load as true, 0 and negatives as false.
        value = read_int(name, value ? 1 : 0) > 0;
    }
}

void GKT_Registry::exchange_flag(std::string_view name, std::int32_t& value) {
    if (storing_) {
        write_int(name, value);
    } else {
        // Loading reduces to 0 or 1, though storing writes the number as it is: 5 is stored as 5
        // and loads as 1. The fallback is reduced as well.
        value = read_int(name, value) > 0 ? 1 : 0;
    }
}

void GKT_Registry::exchange_long(std::string_view name, long& value) {
    if (storing_) {
        write_long(name, value);
    } else {
        value = read_long(name, value);
    }
}

void GKT_Registry::exchange_long(std::string_view name, int& value) {
    if (storing_) {
        write_long(name, value);
    } else {
        // Shares the four-byte form of the long overload, so an entry written by one can be read
        // by the other.
        value = static_cast<int>(read_long(name, value));
    }
}

void GKT_Registry::exchange_double(std::string_view name, double& value) {
    if (storing_) {
        write_double(name, value);
    } else {
        value = read_double(name, value);
    }
}

void GKT_Registry::exchange_string(std::string_view name, std::string& value) {
    if (storing_) {
        write_string(name, value);
    } else {
        // The fallback is copied into a new string before the assignment, so passing a view of
        // value itself works.
        value = read_string(name, value);
    }
}

void GKT_Registry::exchange_color(std::string_view name, plat::Colour& value) {
    if (storing_) {
        write_dword(name, value);
    } else {
        // A colour travels as one unsigned 32-bit number, and a failed read keeps the present
        // colour.
        value = read_dword(name, value);
    }
}
