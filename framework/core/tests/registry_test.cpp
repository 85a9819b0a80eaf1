/*
 * Checks GKT_Registry, a registry-like settings interface, against a RegistryStore that keeps its
 * keys as folders and files under a temporary directory. A GKT_Registry carries a root, a current
 * path, a last error and a storing flag: open_key or create_key sets the path, and the reads,
 * writes and exchange calls then work on that key. Tests write through the GKT_Registry and read
 * back through it, through a second one, or straight from the store to see type and bytes. Some go
 * the other way and plant or remove values in the store that the GKT_Registry then has to cope
 * with.
 */
#include "framework/core/registry.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;
using plat::HKEY_CURRENT_USER;
using plat::HKEY_LOCAL_MACHINE;

namespace {

// Counts pieces, not bytes: a piece may be one character of several bytes, so 254 pieces of a
// two-byte character make 508 bytes.
std::string repeat(const std::string& piece, std::size_t times) {
    std::string s;
    for (std::size_t i = 0; i < times; ++i) s += piece;
    return s;
}

// Gives each test its own folder and store, so that nothing carries over between tests or touches
// real settings. The store_ member starts on an empty path and is usable only once SetUp has
// replaced it.
class RegistryTest : public ::testing::Test {
protected:
    static constexpr const char* kPath = "Software\\Orvexa\\Quarvel 6.0\\Model\\Preferences";

    void SetUp() override {
        std::string pattern = (fs::path(::testing::TempDir()) / "registry-XXXXXX").string();
        // mkdtemp writes the final name over the X characters in the string's own buffer, which is
        // why pattern is not const and is copied to base_ only afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        base_ = pattern;
        store_ = plat::RegistryStore(base_);
    }
    void TearDown() override { fs::remove_all(base_); }

    // The current key opened for writing.
    void open_for_writing(GKT_Registry& reg) { ASSERT_TRUE(reg.open_key(kPath, true, plat::KEY_ALL_ACCESS)); }

    // Reads past GKT_Registry, to show what is really kept. It uses EXPECT because the ASSERT
    // macros cannot stand in a function that returns a value; after a failure the caller gets a
    // default-constructed value.
    plat::RegistryValue stored(std::string_view name) const {
        plat::RegistryValue v;
        EXPECT_TRUE(store_.get_value(HKEY_CURRENT_USER, kPath, name, v)) << name;
        return v;
    }

    fs::path base_;
    plat::RegistryStore store_{fs::path()};
};

}  // namespace

TEST_F(RegistryTest, WritesNeedAKeyThatExists) {
    GKT_Registry reg(store_);
    EXPECT_FALSE(reg.open_key(kPath, false, plat::KEY_READ));
    // 2 is the error left behind by a key or value that is not there.
    EXPECT_EQ(reg.last_error(), 2u);
    EXPECT_EQ(reg.path(), "");

    open_for_writing(reg);
    EXPECT_EQ(reg.path(), kPath);
    EXPECT_TRUE(reg.write_int("Count", 3));

    // The current path stays when another path fails to open; once its key is
    // gone, writes fail rather than bring it back.
    EXPECT_FALSE(reg.open_key("Software\\Elsewhere", false, plat::KEY_ALL_ACCESS));
    EXPECT_EQ(reg.path(), kPath);
    // Removes the very key reg is on. The path in reg still names it, so the next writes would
    // show if a write created missing keys.
    ASSERT_TRUE(reg.delete_key("Software\\Orvexa\\Quarvel 6.0\\Model", "Preferences"));
    EXPECT_FALSE(reg.write_int("Count", 4));
    EXPECT_FALSE(reg.write_string("Name", "x"));
    EXPECT_FALSE(store_.key_exists(HKEY_CURRENT_USER, kPath));

    // Only opening with the create argument set to true brings the key back.
    open_for_writing(reg);
    EXPECT_TRUE(reg.write_int("Count", 4));
    EXPECT_EQ(reg.read_int("Count", 0), 4);

    EXPECT_TRUE(reg.open_key("", false, plat::KEY_READ));
    EXPECT_EQ(reg.path(), "");
}

TEST_F(RegistryTest, NumbersAreBinaryValuesOfTheirLittleEndianBytes) {
    GKT_Registry reg(store_);
    open_for_writing(reg);
    const GKT_Binary12 record = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    ASSERT_TRUE(reg.write_int("int", -2));
    ASSERT_TRUE(reg.write_long("long", 0x12345678L));
    ASSERT_TRUE(reg.write_dword("dword", 0xA1B2C3D4u));
    ASSERT_TRUE(reg.write_double("double", 1.5));
    ASSERT_TRUE(reg.write_binary12("record", record));
    bool flag = true;
    // With storing on, the exchange calls write the variable; with it off they fill it. The flag
    // stays set until it is changed again.
    reg.set_storing(true);
    reg.exchange_bool("bool", flag);
    plat::Colour colour = plat::rgb(0x11, 0x22, 0x33);
    reg.exchange_color("colour", colour);

    struct Case {
        const char* name;
        std::string bytes;
    };
    // Strings with zero bytes are given a length, since construction from a plain literal would
    // stop at the first zero. The int -2 is 0xfffffffe, so fe comes first; 1.5 is
    // 0x3ff8000000000000, so f8 3f comes last. A long and a bool both take four bytes, and a
    // colour keeps red in its lowest byte.
    const Case cases[] = {
        {"int", std::string("\xfe\xff\xff\xff", 4)},
        {"long", "\x78\x56\x34\x12"},
        {"dword", "\xd4\xc3\xb2\xa1"},
        {"double", std::string("\0\0\0\0\0\0\xf8\x3f", 8)},
        {"record", "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c"},
        {"bool", std::string("\x01\0\0\0", 4)},
        {"colour", std::string("\x11\x22\x33\0", 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const plat::RegistryValue v = stored(c.name);
        EXPECT_EQ(v.type, plat::REG_BINARY);
        EXPECT_EQ(v.data, c.bytes);
        EXPECT_EQ(reg.value_type(c.name), plat::REG_BINARY);
    }

    // A second object opened only for reading shows that the values come from the store and not
    // from anything the writer remembers.
    GKT_Registry reader(store_);
    ASSERT_TRUE(reader.open_key(kPath, false, plat::KEY_READ));
    EXPECT_EQ(reader.read_int("int", 0), -2);
    EXPECT_EQ(reader.read_long("long", 0), 0x12345678L);
    EXPECT_EQ(reader.read_dword("dword", 0), 0xA1B2C3D4u);
    EXPECT_EQ(reader.read_double("double", 0), 1.5);
    EXPECT_EQ(reader.read_binary12("record", {}), record);
    EXPECT_EQ(reader.read_dword("colour", 0), plat::rgb(0x11, 0x22, 0x33));
}

TEST_F(RegistryTest, ReadsGiveTheDefaultForWhatIsNotThere) {
    GKT_Registry reg(store_);
    const GKT_Binary12 fallback = {9};
    // No key at all.
    EXPECT_FALSE(reg.open_key(kPath, false, plat::KEY_READ));
    // After the failed open there is no current key, yet reads still give the default instead of
    // failing in another way.
    EXPECT_EQ(reg.read_int("x", 7), 7);
    EXPECT_EQ(reg.read_string("x", "fallback"), "fallback");
    EXPECT_EQ(reg.value_type("x"), 0u);

    open_for_writing(reg);
    ASSERT_TRUE(reg.write_double("double", 2.5));
    ASSERT_TRUE(reg.write_int("int", 5));
    ASSERT_TRUE(reg.write_string("text", "abcd"));
    struct Case {
        const char* what;
        bool matches;
    };
    // The reads run here, while the table is built. Besides missing values it covers ones that do
    // not fit: the width must match exactly, so the 8 bytes of a double are not cut down to an
    // int, nor 4 bytes widened to a double, and text and binary are not converted into each other.
    const Case cases[] = {
        {"missing int", reg.read_int("missing", -9) == -9},
        {"missing long", reg.read_long("missing", 11) == 11},
        {"missing dword", reg.read_dword("missing", 12u) == 12u},
        {"missing double", reg.read_double("missing", 0.25) == 0.25},
        {"missing record", reg.read_binary12("missing", fallback) == fallback},
        {"missing text", reg.read_string("missing", "dflt") == "dflt"},
        {"double too wide for an int", reg.read_int("double", -1) == -1},
        {"int too narrow for a double", reg.read_double("int", 0.5) == 0.5},
        {"binary read as text", reg.read_string("int", "dflt") == "dflt"},
        {"a text read as a number", reg.read_double("text", 0.5) == 0.5},
    };
    for (const Case& c : cases) EXPECT_TRUE(c.matches) << c.what;
    EXPECT_EQ(reg.value_type("missing"), 0u);
    // Belongs to the value_type call just above, since that was the last operation on reg.
    EXPECT_EQ(reg.last_error(), 2u);
}

TEST_F(RegistryTest, ExchangeFlagAndBoolReadAboveZeroAsTrue) {
    struct Case {
        int stored;
        std::int32_t flag;
        bool boolean;
    };
    const Case cases[] = {{5, 1, true}, {1, 1, true}, {0, 0, false}, {-3, 0, false}};
    GKT_Registry reg(store_);
    open_for_writing(reg);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        ASSERT_TRUE(reg.write_int("v", c.stored));
        // Both variables start at a value the load must change, 42 and the opposite boolean, so an
        // exchange that did nothing would fail the test.
        std::int32_t flag = 42;
        bool boolean = !c.boolean;
        reg.exchange_flag("v", flag);
        reg.exchange_bool("v", boolean);
        EXPECT_EQ(flag, c.flag);
        EXPECT_EQ(boolean, c.boolean);
    }
    // Storing writes a flag unchanged.
    std::int32_t flag = 5;
    reg.set_storing(true);
    reg.exchange_flag("stored flag", flag);
    // The 5 is kept as it is and becomes 1 only when exchange_flag loads it, so saving and loading
    // a flag can change its value.
    EXPECT_EQ(reg.read_int("stored flag", 0), 5);
}

TEST_F(RegistryTest, OneRoutineSavesAndLoadsSettings) {
    struct Settings {
        bool snap = false;
        std::int32_t grid = 0;
        long decimals = 0;
        int count = 0;
        double scale = 0;
        std::string face;
        plat::Colour colour = 0;
        // The same calls serve both directions, so names and types cannot drift apart between
        // saving and loading; set_storing on reg must be right before this runs.
        void exchange(GKT_Registry& reg) {
            reg.exchange_bool("snap", snap);
            reg.exchange_flag("grid", grid);
            reg.exchange_long("decimals", decimals);
            // An int goes through exchange_long as well as a long does.
            reg.exchange_long("count", count);
            reg.exchange_double("scale", scale);
            reg.exchange_string("fontface", face);
            reg.exchange_color("fgcolor", colour);
        }
    };
    GKT_Registry reg(store_);
    open_for_writing(reg);
    reg.set_storing(true);
    Settings saved{true, 1, -4, 70000, 0.125, "Liberation Sans", plat::rgb(1, 2, 3)};
    saved.exchange(reg);

    // Reading fills every member; a missing value keeps the member's value.
    ASSERT_TRUE(store_.delete_value(HKEY_CURRENT_USER, kPath, "scale"));
    reg.set_storing(false);
    Settings loaded;
    loaded.scale = 9.0;
    loaded.exchange(reg);
    EXPECT_EQ(loaded.snap, true);
    EXPECT_EQ(loaded.grid, 1);
    EXPECT_EQ(loaded.decimals, -4);
    EXPECT_EQ(loaded.count, 70000);
    EXPECT_EQ(loaded.scale, 9.0);
    EXPECT_EQ(loaded.face, "Liberation Sans");
    EXPECT_EQ(loaded.colour, plat::rgb(1, 2, 3));
}

TEST_F(RegistryTest, RootMustBeAPredefinedKey) {
    GKT_Registry reg(store_);
    const plat::RegistryRoot good[] = {plat::HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE,
                                       plat::HKEY_USERS};
    // The last root accepted is HKEY_USERS, and the loop over the bad ones relies on that: each
    // refusal must leave it in place.
    for (const plat::RegistryRoot root : good) {
        EXPECT_TRUE(reg.set_root(root));
        EXPECT_EQ(reg.root(), root);
    }
    const plat::RegistryRoot bad[] = {0, 1, 0x7fffffffu, 0x80000004u, 0x80000005u, 0xffffffffu};
    for (const plat::RegistryRoot root : bad) {
        SCOPED_TRACE(root);
        EXPECT_FALSE(reg.set_root(root));
        EXPECT_EQ(reg.root(), plat::HKEY_USERS);
    }

    // Values go under the chosen root.
    ASSERT_TRUE(reg.set_root(HKEY_LOCAL_MACHINE));
    ASSERT_TRUE(reg.open_key("Software\\Machine", true, plat::KEY_ALL_ACCESS));
    ASSERT_TRUE(reg.write_int("v", 1));
    EXPECT_TRUE(store_.key_exists(HKEY_LOCAL_MACHINE, "Software\\Machine"));
    EXPECT_FALSE(store_.key_exists(HKEY_CURRENT_USER, "Software\\Machine"));
    // Without a root argument key_exists looks under the chosen root. One given explicitly applies
    // to that call, and a root that set_root refuses finds nothing.
    EXPECT_TRUE(reg.key_exists("Software\\Machine"));
    EXPECT_FALSE(reg.key_exists("Software\\Machine", HKEY_CURRENT_USER));
    EXPECT_FALSE(reg.key_exists("Software\\Machine", 0x80000004u));

    // Back to the state of a fresh object: the root chosen above and the open path are both
    // dropped.
    reg.reset();
    EXPECT_EQ(reg.root(), HKEY_CURRENT_USER);
    EXPECT_EQ(reg.path(), "");
    EXPECT_TRUE(reg.no_flush());
}

TEST_F(RegistryTest, TextsHoldAtMost254Characters) {
    GKT_Registry reg(store_);
    open_for_writing(reg);
    struct Case {
        const char* what;
        std::string text;
        bool written;
    };
    // The limit is on characters, not on bytes or UTF-16 units: 254 four-byte characters take 1016
    // bytes, or 508 UTF-16 units, and are still accepted, while 255 ASCII letters are refused.
    const Case cases[] = {
        {"254 ASCII", repeat("a", 254), true},
        {"255 ASCII", repeat("a", 255), false},
        {"254 two-byte characters", repeat("é", 254), true},
        {"255 two-byte characters", repeat("é", 255), false},
        {"254 three-byte characters", repeat("名", 254), true},
        {"254 four-byte characters", repeat("😀", 254), true},
        {"empty", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Rewritten on every round so that a refused write can be seen to leave the old text
        // alone, neither cut short nor removed.
        ASSERT_TRUE(reg.write_string("text", "before"));
        EXPECT_EQ(reg.write_string("text", c.text), c.written);
        EXPECT_EQ(reg.read_string("text", "dflt"), c.written ? c.text : "before");
    }

    // A longer text stored by someone else reads as the default.
    ASSERT_TRUE(store_.set_value(HKEY_CURRENT_USER, kPath, "long", plat::REG_SZ, repeat("x", 255)));
    EXPECT_EQ(reg.read_string("long", "dflt"), "dflt");
    EXPECT_EQ(reg.last_error(), static_cast<std::uint32_t>(plat::RegistryStatus::more_data));
    std::string exchanged = "current";
    // Loading passes the variable's present value as the fallback, so an overlong text leaves it
    // as it was.
    reg.exchange_string("long", exchanged);
    EXPECT_EQ(exchanged, "current");
}

TEST_F(RegistryTest, ExpandableStringsReadAsTheyStand) {
    GKT_Registry reg(store_);
    open_for_writing(reg);
    ASSERT_TRUE(store_.set_value(HKEY_CURRENT_USER, kPath, "Help", plat::REG_EXPAND_SZ, "%HOME%\\help"));
    ASSERT_TRUE(reg.write_string("Name", "Grüße"));
    EXPECT_EQ(reg.value_type("Help"), plat::REG_EXPAND_SZ);
    EXPECT_EQ(reg.value_type("Name"), plat::REG_SZ);
    // The kept data is the text's own bytes, with no terminating zero added.
    EXPECT_EQ(stored("Name").data, "Grüße");
    // The name was stored as "Help", so this lookup also shows that case is ignored. The variable
    // between the percent signs is not replaced.
    EXPECT_EQ(reg.read_string("help", ""), "%HOME%\\help");
    EXPECT_EQ(reg.last_error(), 0u);
}

TEST_F(RegistryTest, ListStringValuesInWritingOrderPassingOverOtherTypes) {
    GKT_Registry reg(store_);
    std::vector<std::string> names = {"stale"};
    std::vector<std::string> data = {"stale"};
    EXPECT_FALSE(reg.open_key(kPath, false, plat::KEY_ALL_ACCESS));
    // Creating a key and deleting it again leaves reg on a path with no key behind it, which makes
    // the listing fail. The lists must still be emptied, so that a caller ignoring the result does
    // not use stale entries.
    ASSERT_TRUE(reg.open_key("Software\\Never", true, plat::KEY_ALL_ACCESS));
    ASSERT_TRUE(reg.delete_key("Software", "Never"));
    EXPECT_FALSE(reg.list_string_values(names, data));
    EXPECT_TRUE(names.empty());
    EXPECT_TRUE(data.empty());

    open_for_writing(reg);
    ASSERT_TRUE(reg.write_string("Recent 3", "c.fez"));
    ASSERT_TRUE(reg.write_int("Count", 3));
    ASSERT_TRUE(reg.write_string("Recent 1", "a.fez"));
    ASSERT_TRUE(store_.set_value(HKEY_CURRENT_USER, kPath, "Expand", plat::REG_EXPAND_SZ, "%X%"));
    ASSERT_TRUE(reg.write_string("Recent 2", "b.fez"));
    ASSERT_TRUE(reg.list_string_values(names, data));
    // Neither sorted nor complete: "Recent 3" was written first and stays first, while the int and
    // the expandable string are left out. Entries with the same index in names and data belong
    // together.
    EXPECT_EQ(names, (std::vector<std::string>{"Recent 3", "Recent 1", "Recent 2"}));
    EXPECT_EQ(data, (std::vector<std::string>{"c.fez", "a.fez", "b.fez"}));
}

TEST_F(RegistryTest, KeysAndValuesAreCreatedTestedAndDeleted) {
    GKT_Registry reg(store_);
    // Creates the missing levels in between as well and makes the new key current, so write_int
    // below needs no open_key.
    ASSERT_TRUE(reg.create_key("Software\\Orvexa\\Profiles\\Letter"));
    EXPECT_EQ(reg.path(), "Software\\Orvexa\\Profiles\\Letter");
    EXPECT_TRUE(reg.key_exists("software\\orvexa\\profiles\\letter"));
    ASSERT_TRUE(reg.write_int("Margin", 10));
    EXPECT_TRUE(reg.value_exists("margin"));
    EXPECT_FALSE(reg.value_exists("Other"));
    EXPECT_TRUE(reg.delete_value("Margin"));
    EXPECT_FALSE(reg.value_exists("Margin"));
    EXPECT_FALSE(reg.delete_value("Margin"));

    // A missing parent counts as success, as nothing is left to delete; a missing key under a
    // parent that exists, as on the next line, counts as failure.
    EXPECT_TRUE(reg.delete_key("Software\\Orvexa\\Never", "Letter"));
    EXPECT_FALSE(reg.delete_key("Software\\Orvexa\\Profiles", "Missing"));
    EXPECT_FALSE(reg.delete_key("Software\\Orvexa\\Profiles", ""));
    EXPECT_TRUE(reg.key_exists("Software\\Orvexa\\Profiles"));
    // A key with sub-keys stays, with them, until they are deleted first.
    EXPECT_FALSE(reg.delete_key("Software\\Orvexa", "Profiles"));
    EXPECT_TRUE(reg.key_exists("Software\\Orvexa\\Profiles\\Letter"));
    EXPECT_TRUE(reg.delete_key("Software\\Orvexa\\Profiles", "Letter"));
    EXPECT_FALSE(reg.key_exists("Software\\Orvexa\\Profiles\\Letter"));
    EXPECT_TRUE(reg.key_exists("Software\\Orvexa\\Profiles"));
    // Works now only because Letter, its one sub-key, went first.
    EXPECT_TRUE(reg.delete_key("Software\\Orvexa", "Profiles"));
    EXPECT_FALSE(reg.key_exists("Software\\Orvexa\\Profiles"));
}

TEST_F(RegistryTest, DamagedKeyFileReadsIntactValuesAndDefaults) {
    GKT_Registry reg(store_);
    open_for_writing(reg);
    ASSERT_TRUE(reg.write_int("kept", 3));
    ASSERT_TRUE(reg.write_int("lost", 4));
    // Each part of the key path is a folder below one named after the root, and the values of a
    // key share a single file in its folder.
    const fs::path file = base_ / "HKEY_CURRENT_USER/Software/Orvexa/Quarvel 6.0/Model/Preferences/.values";
    const std::uintmax_t size = fs::file_size(file);
    // Values lie in writing order, so cutting 10 bytes off the end damages "lost", written last,
    // and leaves "kept" whole.
    fs::resize_file(file, size - 10);

    EXPECT_EQ(reg.read_int("kept", 0), 3);
    EXPECT_EQ(reg.read_int("lost", -1), -1);
    // Writing to the damaged file must succeed and carry the intact value over, as the last read
    // of "kept" confirms.
    EXPECT_TRUE(reg.write_int("lost", 5));
    EXPECT_EQ(reg.read_int("lost", -1), 5);
    EXPECT_EQ(reg.read_int("kept", 0), 3);
}
