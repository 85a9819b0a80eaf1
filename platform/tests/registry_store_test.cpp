/*
 * Tests plat::RegistryStore, which keeps registry keys as nested folders and the values of a key
 * in a .values file inside its folder. The fixture gives each test a temporary folder of its own.
 * The tests compare two views of it: what the store's calls return, and the folders and files
 * themselves, which some tests read, overwrite or make unreadable behind the store's back. Two
 * tests fork child processes that change a key while the parent waits, one pair racing and one
 * child being killed. The parent then judges the result from what reached the disk.
 */
#include "plat/registry_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

namespace fs = std::filesystem;
using plat::HKEY_CURRENT_USER;
using plat::HKEY_LOCAL_MACHINE;
using plat::RegistryStatus;
using plat::RegistryValue;

namespace {

// Reads in binary mode so that comparisons cover the exact bytes. A file that cannot be opened
// gives an empty string.
std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Overwrites the file in place, without the store's knowledge. The stream closes on return, so the
// bytes are there for the store's next call.
void write_file(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::vector<std::string> names_of(const std::vector<RegistryValue>& values) {
    std::vector<std::string> names;
    for (const RegistryValue& v : values) names.push_back(v.name);
    return names;
}

// Includes the zero byte, tab, newline and backslash, which a line-based text file cannot hold as
// they are.
std::string all_bytes() {
    std::string s;
    for (int i = 0; i < 256; ++i) s += static_cast<char>(i);
    return s;
}

// Runs each body in a child process, all starting together; true when all exit with 0.
bool run_in_children(const std::vector<std::function<int()>>& bodies) {
    // The pipe carries no data. A read from it blocks while any process holds the write end open,
    // so the children wait until the parent has forked them all and closed its own copy.
    int gate[2];
    if (::pipe(gate) != 0) return false;
    std::vector<pid_t> children;
    for (const auto& body : bodies) {
        const pid_t pid = ::fork();
        // The child closes its inherited write end first, or its own read would never see the end
        // of the pipe. It leaves through _exit, so it does not run on into the rest of the test
        // program or flush output buffers copied from the parent.
        if (pid == 0) {
            ::close(gate[1]);
            char c;
            while (::read(gate[0], &c, 1) > 0) {
            }
            ::_exit(body());
        }
        children.push_back(pid);
    }
    ::close(gate[0]);
    ::close(gate[1]);  // opens the gate
    bool ok = true;
    for (const pid_t pid : children) {
        int status = 0;
        // The wait comes first in the chain and the old result last, so each child is still waited
        // for after an earlier one has failed.
        ok = ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0 && ok;
    }
    return ok;
}

// Gives each test an empty store. Tests reach the files behind it through base_ and user_folder().
class RegistryStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so the pattern has to be a modifiable string
        // and holds the real folder name afterwards.
        std::string pattern = (fs::path(::testing::TempDir()) / "registry-store-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        base_ = pattern;
        // The "registry" folder is not created here. One test relies on that to show that a
        // refused write leaves nothing on disk.
        store_ = plat::RegistryStore(base_ / "registry");
    }
    void TearDown() override { fs::remove_all(base_); }

    // Each root is a folder named after its constant, directly below the store's folder.
    fs::path user_folder() const { return base_ / "registry" / "HKEY_CURRENT_USER"; }

    fs::path base_;
    // Built on an empty path only until SetUp puts a store on the real folder in its place.
    plat::RegistryStore store_{fs::path()};
};

}  // namespace

TEST_F(RegistryStoreTest, KeysMatchWithoutCaseAndKeepTheirSpelling) {
    ASSERT_TRUE(store_.create_key(HKEY_CURRENT_USER, "Software\\Orvexa\\Quarvel 6.0\\Model\\Preferences"));
    // "SOFTWARE" must find the existing "Software" folder instead of adding a second one. The
    // checks on the folders below expect the first spelling.
    ASSERT_TRUE(store_.create_key(HKEY_CURRENT_USER, "SOFTWARE\\orvexa\\Ärger"));

    EXPECT_TRUE(store_.key_exists(HKEY_CURRENT_USER, "software\\ORVEXA\\quarvel 6.0\\MODEL\\preferences"));
    // Matching without case goes beyond ASCII: "ärger" finds "Ärger".
    EXPECT_TRUE(store_.key_exists(HKEY_CURRENT_USER, "Software\\Orvexa\\ärger"));
    // Leading, trailing and doubled backslashes do not count as empty key names.
    EXPECT_TRUE(store_.key_exists(HKEY_CURRENT_USER, "\\Software\\\\Orvexa\\ÄRGER\\"));
    // A key must match by its whole name; the beginning of "Quarvel 6.0" is not enough.
    EXPECT_FALSE(store_.key_exists(HKEY_CURRENT_USER, "Software\\Orvexa\\Quarvel"));
    EXPECT_TRUE(fs::is_directory(user_folder() / "Software/Orvexa/Quarvel 6.0/Model/Preferences"));
    EXPECT_TRUE(fs::is_directory(user_folder() / "Software/Orvexa/Ärger"));
    EXPECT_EQ(std::distance(fs::directory_iterator(user_folder()), fs::directory_iterator()), 1);
}

TEST_F(RegistryStoreTest, KeyNamesThatLookLikeTheStoresOwnFilesStayKeys) {
    // Used directly as folder names, "a/b" and ".." would lead to other folders, and ".values"
    // would collide with the file that holds a key's values. The names with a percent sign check
    // that text resembling an escape is kept as it is.
    const char* names[] = {"a/b", ".values", ".lock", "..", "%41", "100%"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const std::string path = std::string("Odd\\") + name;
        ASSERT_TRUE(store_.create_key(HKEY_CURRENT_USER, path));
        ASSERT_TRUE(store_.set_value(HKEY_CURRENT_USER, path, "name", plat::REG_SZ, name));
    }
    // Reading starts only after all keys are written. Each holds its own name as data, so two
    // names sharing one folder would show up as wrong data here.
    for (const char* name : names) {
        SCOPED_TRACE(name);
        RegistryValue v;
        ASSERT_TRUE(store_.get_value(HKEY_CURRENT_USER, std::string("Odd\\") + name, "name", v));
        EXPECT_EQ(v.data, name);
    }
    // "a/b" is one key, not a key "a" with a sub-key "b".
    EXPECT_FALSE(store_.key_exists(HKEY_CURRENT_USER, "Odd\\a"));
    // "%41" must not be decoded to "A".
    EXPECT_FALSE(store_.key_exists(HKEY_CURRENT_USER, "Odd\\A"));
    std::vector<RegistryValue> values;
    // The sub-key named ".values" must not be taken for the values of "Odd" itself.
    EXPECT_TRUE(store_.list_values(HKEY_CURRENT_USER, "Odd", values));
    EXPECT_TRUE(values.empty());
}

TEST_F(RegistryStoreTest, ValuesKeepTheirTypeAndBytes) {
    // The names and texts contain tabs, line ends and backslashes, which have a meaning of their
    // own in the file. The text with "\\x41" holds a literal backslash followed by "x41" and must
    // not come back as "A". An empty name and empty data are valid too.
    const RegistryValue cases[] = {
        {"Last File", plat::REG_SZ, "/home/user/Tunnel model.fez"},
        {"Grüße 名前", plat::REG_SZ, "Größe ≤ 5 ✓"},
        {"tab\there\nnew\\line\x01", plat::REG_SZ, "line 1\r\nline 2\t\\x41\x7f"},
        {"", plat::REG_SZ, ""},
        {"Help Path", plat::REG_EXPAND_SZ, "%HOME%\\help"},
        {"all bytes", plat::REG_BINARY, all_bytes()},
        {"empty binary", plat::REG_BINARY, ""},
        {"dword", plat::REG_DWORD, std::string("\x04\x03\x02\x01", 4)},
    };
    ASSERT_TRUE(store_.create_key(HKEY_CURRENT_USER, "Software\\Test", true));
    for (const RegistryValue& c : cases) {
        ASSERT_TRUE(store_.set_value(HKEY_CURRENT_USER, "Software\\Test", c.name, c.type, c.data, c.type == 3));
    }
    // A fresh store reads only what reached the disk.
    const plat::RegistryStore again(base_ / "registry");
    for (const RegistryValue& c : cases) {
        SCOPED_TRACE(c.name);
        RegistryValue v;
        ASSERT_TRUE(again.get_value(HKEY_CURRENT_USER, "software\\test", c.name, v));
        EXPECT_EQ(v.name, c.name);
        EXPECT_EQ(v.type, c.type);
        EXPECT_EQ(v.data, c.data);
    }
    std::vector<RegistryValue> listed;
    const plat::RegistryResult r = again.list_values(HKEY_CURRENT_USER, "Software\\Test", listed);
    EXPECT_TRUE(r.ok());
    // If an escaped character were written wrongly, the file would fail to parse cleanly and be
    // reported as damaged.
    EXPECT_FALSE(r.damaged);
    // A line end written without an escape would split a record, so the count is checked as well
    // as the single values.
    EXPECT_EQ(listed.size(), std::size(cases));
}

TEST_F(RegistryStoreTest, ValuesListInTheOrderOfFirstWriting) {
    ASSERT_TRUE(store_.create_key(HKEY_CURRENT_USER, "K"));
    for (const char* name : {"zeta", "Alpha", "mid", "beta"})
        ASSERT_TRUE(store_.set_value(HKEY_CURRENT_USER, "K", name, plat::REG_SZ, "1"));
    // Rewriting keeps the place and the first spelling; a deleted value leaves the list.
    ASSERT_TRUE(store_.set_value(HKEY_CURRENT_USER, "K", "ALPHA", plat::REG_BINARY, "\x02"));
    // Deleting matches without case too. Setting "mid" again then adds it at the end, which turns
    // zeta, Alpha, mid, beta into zeta, Alpha, beta, mid.
    ASSERT_TRUE(store_.delete_value(HKEY_CURRENT_USER, "K", "MID"));
    ASSERT_TRUE(store_.set_value(HKEY_CURRENT_USER, "K", "mid", plat::REG_SZ, "again"));
    EXPECT_EQ(store_.delete_value(HKEY_CURRENT_USER, "K", "never").status, RegistryStatus::not_found);

    std::vector<RegistryValue> values;
    ASSERT_TRUE(store_.list_values(HKEY_CURRENT_USER, "K", values));
    EXPECT_EQ(names_of(values), (std::vector<std::string>{"zeta", "Alpha", "beta", "mid"}));
    EXPECT_EQ(values[1].type, plat::REG_BINARY);
    EXPECT_EQ(values[1].data, "\x02");
}

TEST_F(RegistryStoreTest, ValuesNeedAnExistingKeyOfAPredefinedRoot) {
    // Setting a value does not create the key it belongs to, and the refused call must not even
    // create the store's folder.
    EXPECT_EQ(store_.set_value(HKEY_CURRENT_USER, "Never\\Created", "v", plat::REG_SZ, "x").status,
              RegistryStatus::not_found);
    EXPECT_FALSE(fs::exists(base_ / "registry"));
    RegistryValue v;
    EXPECT_EQ(store_.get_value(HKEY_CURRENT_USER, "Never", "v", v).status, RegistryStatus::not_found);
    // A root the store does not serve is an invalid argument, which callers can tell apart from a
    // key that is merely absent.
    EXPECT_EQ(store_.create_key(0x80000004u, "Perf").status, RegistryStatus::invalid_argument);
    EXPECT_EQ(store_.open_key(0, "").status, RegistryStatus::invalid_argument);
    // The root itself always exists and holds values.
    EXPECT_TRUE(store_.key_exists(HKEY_CURRENT_USER, ""));
    EXPECT_TRUE(store_.set_value(HKEY_CURRENT_USER, "", "at root", plat::REG_SZ, "yes"));
    EXPECT_TRUE(store_.get_value(HKEY_CURRENT_USER, "", "AT ROOT", v));
}

TEST_F(RegistryStoreTest, RootsAreSeparate) {
    ASSERT_TRUE(store_.create_key(HKEY_LOCAL_MACHINE, "Software\\Shared"));
    EXPECT_FALSE(store_.key_exists(HKEY_CURRENT_USER, "Software\\Shared"));
    // With the key present under both roots, the not_found below can only mean that the value is
    // missing.
    ASSERT_TRUE(store_.create_key(HKEY_CURRENT_USER, "Software\\Shared"));
    ASSERT_TRUE(store_.set_value(HKEY_LOCAL_MACHINE, "Software\\Shared", "v", plat::REG_SZ, "machine"));
    RegistryValue v;
    EXPECT_EQ(store_.get_value(HKEY_CURRENT_USER, "Software\\Shared", "v", v).status, RegistryStatus::not_found);
}

TEST_F(RegistryStoreTest, DeletingAKeyTakesItsValuesAndNothingElse) {
    ASSERT_TRUE(store_.create_key(HKEY_CURRENT_USER, "App\\Profiles\\A4\\Header"));
    ASSERT_TRUE(store_.create_key(HKEY_CURRENT_USER, "App\\Profiles\\A3"));
    ASSERT_TRUE(store_.set_value(HKEY_CURRENT_USER, "App\\Profiles\\A4", "v", plat::REG_SZ, "x"));
    // The parent's value must survive the deletion of its sub-key. The three entries counted at
    // the end are the folder A3 and two files kept for Profiles itself.
    ASSERT_TRUE(store_.set_value(HKEY_CURRENT_USER, "App\\Profiles", "v", plat::REG_SZ, "kept"));

    // A key with a sub-key stays whole until the sub-key has gone.
    EXPECT_EQ(store_.delete_key(HKEY_CURRENT_USER, "app\\profiles\\a4").status, RegistryStatus::access_denied);
    // The refused deletion must not have removed part of the key, so both the sub-key and the
    // value are checked.
    EXPECT_TRUE(store_.key_exists(HKEY_CURRENT_USER, "App\\Profiles\\A4\\Header"));
    RegistryValue kept;
    EXPECT_TRUE(store_.get_value(HKEY_CURRENT_USER, "App\\Profiles\\A4", "v", kept));

    // Sub-keys have to go first, since a key can only be deleted once it has none.
    ASSERT_TRUE(store_.delete_key(HKEY_CURRENT_USER, "app\\profiles\\a4\\header"));
    ASSERT_TRUE(store_.delete_key(HKEY_CURRENT_USER, "app\\profiles\\a4"));
    EXPECT_FALSE(store_.key_exists(HKEY_CURRENT_USER, "App\\Profiles\\A4"));
    EXPECT_FALSE(store_.key_exists(HKEY_CURRENT_USER, "App\\Profiles\\A4\\Header"));
    EXPECT_TRUE(store_.key_exists(HKEY_CURRENT_USER, "App\\Profiles\\A3"));
    RegistryValue v;
    EXPECT_TRUE(store_.get_value(HKEY_CURRENT_USER, "App\\Profiles", "v", v));
    EXPECT_EQ(store_.delete_key(HKEY_CURRENT_USER, "App\\Profiles\\A4").status, RegistryStatus::not_found);
    // A path of backslashes alone names the root, which cannot be deleted.
    EXPECT_EQ(store_.delete_key(HKEY_CURRENT_USER, "\\").status, RegistryStatus::invalid_argument);
    // Nothing of the deleted key is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(user_folder() / "App/Profiles"), fs::directory_iterator()), 3);
}

TEST_F(RegistryStoreTest, FoldersArePrivate) {
    ASSERT_TRUE(store_.create_key(HKEY_CURRENT_USER, "Software\\Orvexa"));
    ASSERT_TRUE(store_.set_value(HKEY_CURRENT_USER, "Software\\Orvexa", "v", plat::REG_SZ, "x"));
    // "Software" was created only on the way to "Orvexa", so intermediate folders must get the
    // same mode as the key asked for.
    for (const fs::path& p : {base_ / "registry", user_folder(), user_folder() / "Software",
                              user_folder() / "Software/Orvexa"}) {
        SCOPED_TRACE(p.string());
        struct stat st {};
        ASSERT_EQ(::stat(p.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
    }
    struct stat st {};
    ASSERT_EQ(::stat((user_folder() / "Software/Orvexa/.values").c_str(), &st), 0);
    // Only the bits for group and others are checked; the owner's rights on the file are left
    // open.
    EXPECT_EQ(st.st_mode & 077, 0u);
}

TEST_F(RegistryStoreTest, DamagedKeyFileKeepsItsIntactValuesAndIsRepairedByTheNextChange) {
    // A key file has this header, one line for each value and a closing "end" line. A value's line
    // holds its type, name and data separated by tabs.
    const std::string header = "QuarvelRegistryKey 1\n";
    const std::string one = "1\tone\tfirst\n";
    // Binary data is written as pairs of hex digits, so "0a0b" stands for two bytes.
    const std::string two = "3\ttwo\t0a0b\n";
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> kept;
    };
    // The closing line shows whether a file is complete, so a file cut after a whole record is
    // damaged although both values survive. A last line without its line end is dropped, even
    // where its hex digits are valid. Of two names that differ only in case the first is kept, and
    // nothing after "end" is read. The junk is given with an explicit length because it contains
    // zero bytes.
    const Case cases[] = {
        {"empty file", "", {}},
        {"binary junk", std::string("\x7f" "ELF\x02\x01\x00\xff\xfe\n\x00\x01", 13), {}},
        {"cut inside a record", header + one + "3\ttwo\t0a", {"one"}},
        {"cut after a record", header + one + two, {"one", "two"}},
        {"no header", one + two + "end\n", {"one", "two"}},
        {"unparsable line", header + one + "garbage line\n" + two + "end\n", {"one", "two"}},
        {"odd hex", header + "3\tbad\t0a0\n" + two + "end\n", {"two"}},
        {"bad escape", header + "1\tbad\\q\tx\n" + one + "end\n", {"one"}},
        {"twice", header + one + "1\tONE\tagain\n" + "end\n", {"one"}},
        {"text after the end", header + one + "end\n" + two, {"one"}},
    };
    // A second key shows that damage and repair stay within one key.
    ASSERT_TRUE(store_.create_key(HKEY_CURRENT_USER, "Other"));
    ASSERT_TRUE(store_.set_value(HKEY_CURRENT_USER, "Other", "safe", plat::REG_SZ, "untouched"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(store_.create_key(HKEY_CURRENT_USER, "Bad"));
        const fs::path file = user_folder() / "Bad/.values";
        write_file(file, c.bytes);

        std::vector<RegistryValue> values;
        plat::RegistryResult r = store_.list_values(HKEY_CURRENT_USER, "Bad", values);
        // Damage is reported beside the status, not through it: the call succeeds with the values
        // that could be read.
        EXPECT_TRUE(r.ok());
        EXPECT_TRUE(r.damaged);
        EXPECT_NE(r.message.find(file.string()), std::string::npos) << r.message;
        EXPECT_EQ(names_of(values), c.kept);
        RegistryValue v;
        // A missing value in a damaged file is still not_found, not a read failure.
        EXPECT_EQ(store_.get_value(HKEY_CURRENT_USER, "Bad", "missing", v).status, RegistryStatus::not_found);

        r = store_.set_value(HKEY_CURRENT_USER, "Bad", "new", plat::REG_SZ, "value");
        EXPECT_TRUE(r.ok()) << r.message;
        // The change succeeds and also reports the damage it met. The original bytes are kept in
        // .values.damaged, so what could not be parsed is not lost.
        EXPECT_TRUE(r.damaged);
        EXPECT_EQ(read_file(user_folder() / "Bad/.values.damaged"), c.bytes);
        r = store_.list_values(HKEY_CURRENT_USER, "Bad", values);
        EXPECT_FALSE(r.damaged) << r.message;
        // The repaired file holds the intact values in their old order, followed by the new one.
        std::vector<std::string> expected = c.kept;
        expected.push_back("new");
        EXPECT_EQ(names_of(values), expected);
        // Deletion must also work with the .values.damaged file present. The next case then starts
        // with a newly created key.
        ASSERT_TRUE(store_.delete_key(HKEY_CURRENT_USER, "Bad"));
    }
    RegistryValue v;
    ASSERT_TRUE(store_.get_value(HKEY_CURRENT_USER, "Other", "safe", v));
    EXPECT_EQ(v.data, "untouched");
}

TEST_F(RegistryStoreTest, KeyFileOfANewerVersionIsLeftAlone) {
    ASSERT_TRUE(store_.create_key(HKEY_CURRENT_USER, "Newer"));
    const fs::path file = user_folder() / "Newer/.values";
    // The 2 in the header marks a later format. Treating such a file as damaged would rewrite it
    // and lose its contents, so the store has to refuse the change.
    const std::string bytes = "QuarvelRegistryKey 2\nsomething new\n";
    write_file(file, bytes);
    const plat::RegistryResult r = store_.set_value(HKEY_CURRENT_USER, "Newer", "v", plat::REG_SZ, "x");
    EXPECT_EQ(r.status, RegistryStatus::io_failed);
    EXPECT_NE(r.message.find("newer version"), std::string::npos) << r.message;
    EXPECT_EQ(read_file(file), bytes);
}

TEST_F(RegistryStoreTest, UnreadableKeyFileIsNotReplaced) {
    // Root can read a file whatever its mode, so the failure this test needs would not occur.
    if (::geteuid() == 0) GTEST_SKIP() << "file modes do not bind root";
    ASSERT_TRUE(store_.create_key(HKEY_CURRENT_USER, "Locked"));
    ASSERT_TRUE(store_.set_value(HKEY_CURRENT_USER, "Locked", "v", plat::REG_SZ, "x"));
    const fs::path file = user_folder() / "Locked/.values";
    // Read before the mode is taken away. The mode is restored before the second read, since
    // read_file would otherwise return an empty string.
    const std::string bytes = read_file(file);
    ::chmod(file.c_str(), 0);
    // Replacing a file by rename needs no rights on the file itself. The store must therefore stop
    // at the failed read, or "w" would replace a file whose "v" it never saw.
    EXPECT_EQ(store_.set_value(HKEY_CURRENT_USER, "Locked", "w", plat::REG_SZ, "y").status,
              RegistryStatus::io_failed);
    ::chmod(file.c_str(), 0600);
    EXPECT_EQ(read_file(file), bytes);
}

TEST_F(RegistryStoreTest, TwoProcessesWritingOneKeyAtOnceLoseNothing) {
    constexpr int kEach = 150;
    // Builds a value from the two numbers alone, so the parent can work out what each child wrote.
    // The types take turns, and the binary values include awkward bytes: i = 10 gives four
    // newlines.
    auto value_of = [](int child, int i) {
        RegistryValue v;
        v.name = "child " + std::to_string(child) + " value " + std::to_string(i);
        switch (i % 3) {
            case 0: v.type = plat::REG_SZ; v.data = "text " + std::to_string(i) + " ü"; break;
            case 1: v.type = plat::REG_BINARY; v.data = std::string(4, static_cast<char>(i)); break;
            default: v.type = plat::REG_EXPAND_SZ; v.data = "%HOME%\\" + std::to_string(child); break;
        }
        return v;
    };
    // Each creates the key under its own spelling: there must still be one key.
    const char* spellings[] = {"Software\\Race\\Shared Key", "SOFTWARE\\RACE\\shared key"};
    std::vector<std::function<int()>> bodies;
    for (int child = 0; child < 2; ++child) {
        // The child number is captured by value because the loop variable is gone when the body
        // runs. The rest may be captured by reference, as run_in_children returns before it leaves
        // scope.
        bodies.push_back([&, child] {
            if (!store_.create_key(HKEY_CURRENT_USER, spellings[child])) return 1;
            for (int i = 0; i < kEach; ++i) {
                const RegistryValue v = value_of(child, i);
                if (!store_.set_value(HKEY_CURRENT_USER, spellings[child], v.name, v.type, v.data)) return 2;
            }
            return 0;
        });
    }
    ASSERT_TRUE(run_in_children(bodies));

    // Whichever spelling came first, each level holds one folder.
    fs::path level = user_folder();
    // The three levels are Software, Race and Shared Key. Only folders are counted, because a
    // key's folder also holds the store's files.
    for (int depth = 0; depth < 3; ++depth) {
        std::vector<fs::path> folders;
        for (const fs::directory_entry& e : fs::directory_iterator(level))
            if (e.is_directory()) folders.push_back(e.path());
        ASSERT_EQ(folders.size(), 1u) << level;
        level = folders[0];
    }
    std::vector<RegistryValue> values;
    const plat::RegistryResult r = store_.list_values(HKEY_CURRENT_USER, "software\\race\\shared key", values);
    ASSERT_TRUE(r.ok()) << r.message;
    EXPECT_FALSE(r.damaged) << r.message;
    // Each change rewrites the whole file. If two of them overlapped, one would drop the other's
    // value and the count would fall below 300.
    EXPECT_EQ(values.size(), 2u * kEach);
    for (int child = 0; child < 2; ++child) {
        for (int i = 0; i < kEach; ++i) {
            const RegistryValue want = value_of(child, i);
            RegistryValue got;
            // Reading everything through the first spelling also shows that both children wrote to
            // the same key.
            ASSERT_TRUE(store_.get_value(HKEY_CURRENT_USER, spellings[0], want.name, got)) << want.name;
            EXPECT_EQ(got.type, want.type) << want.name;
            EXPECT_EQ(got.data, want.data) << want.name;
        }
    }
}

TEST_F(RegistryStoreTest, ReplacingAValueDeletesOneAndSetsAnotherInOneRewrite) {
    struct Case {
        const char* what;
        const char* removed;
        const char* name;
        std::vector<std::string> names;  // after, in the store's order
        const char* data;                // of name
    };
    // The key starts as a = "1", b = "2", c = "3".
    const Case cases[] = {
        {"one goes, a new one comes last", "b", "d", {"a", "c", "d"}, "new"},
        {"nothing to remove", "never", "d", {"a", "b", "c", "d"}, "new"},
        {"an existing one keeps its place and spelling", "a", "C", {"b", "c"}, "new"},
        {"the removed one is the one set", "B", "b", {"a", "b", "c"}, "new"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(store_.create_key(HKEY_CURRENT_USER, "Records"));
        for (const auto& [name, data] : {std::pair{"a", "1"}, std::pair{"b", "2"}, std::pair{"c", "3"}})
            ASSERT_TRUE(store_.set_value(HKEY_CURRENT_USER, "Records", name, plat::REG_SZ, data));
        const fs::path file = user_folder() / "Records/.values";
        struct stat before {};
        // The inode number tells a replaced file from one rewritten in place. The new file exists
        // beside the old one until the rename, so the two numbers must differ.
        ASSERT_EQ(::stat(file.c_str(), &before), 0);
        ASSERT_TRUE(store_.replace_value(HKEY_CURRENT_USER, "Records", c.removed, c.name, plat::REG_SZ, "new"));
        std::vector<RegistryValue> values;
        ASSERT_TRUE(store_.list_values(HKEY_CURRENT_USER, "Records", values));
        EXPECT_EQ(names_of(values), c.names);
        RegistryValue v;
        ASSERT_TRUE(store_.get_value(HKEY_CURRENT_USER, "Records", c.name, v));
        EXPECT_EQ(v.data, c.data);
        // Replaced by rename, once: no temporary file stays.
        struct stat after {};
        ASSERT_EQ(::stat(file.c_str(), &after), 0);
        EXPECT_NE(after.st_ino, before.st_ino);
        EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 2);
        // Each case needs the key to start again with just a, b and c in that order.
        ASSERT_TRUE(store_.delete_key(HKEY_CURRENT_USER, "Records"));
    }
    // Values never create the key.
    EXPECT_EQ(store_.replace_value(HKEY_CURRENT_USER, "Records", "a", "b", plat::REG_SZ, "x").status,
              RegistryStatus::not_found);
    EXPECT_FALSE(store_.key_exists(HKEY_CURRENT_USER, "Records"));

    // A damaged file is kept beside the repaired one, as any change keeps it.
    ASSERT_TRUE(store_.create_key(HKEY_CURRENT_USER, "Bad"));
    // The last record ends after its name, without data or a line end, so it is lost in the
    // repair. "old" is removed by the replacement itself, which leaves "other" followed by "new".
    const std::string damaged = "QuarvelRegistryKey 1\n1\told\tpath\n1\tother\tkept\n1\tcut";
    write_file(user_folder() / "Bad/.values", damaged);
    const plat::RegistryResult r =
        store_.replace_value(HKEY_CURRENT_USER, "Bad", "old", "new", plat::REG_SZ, "x");
    EXPECT_TRUE(r.ok()) << r.message;
    EXPECT_TRUE(r.damaged);
    EXPECT_EQ(read_file(user_folder() / "Bad/.values.damaged"), damaged);
    std::vector<RegistryValue> values;
    const plat::RegistryResult listed = store_.list_values(HKEY_CURRENT_USER, "Bad", values);
    EXPECT_FALSE(listed.damaged) << listed.message;
    EXPECT_EQ(names_of(values), (std::vector<std::string>{"other", "new"}));
}

// A process killed at any moment of its replacements leaves the key whole,
// with the record it had last replaced or the one it was replacing, never both
// and never neither.
TEST_F(RegistryStoreTest, AReplacementCutShortByAKillLeavesTheOldRecordOrTheNew) {
    ASSERT_TRUE(store_.create_key(HKEY_CURRENT_USER, "Recovery"));
    // Written first, so it stays at index 0 and the record being replaced is found at index 1.
    ASSERT_TRUE(store_.set_value(HKEY_CURRENT_USER, "Recovery", "other", plat::REG_SZ, "another document's"));
    auto name_of = [](long n) { return "snapshot " + std::to_string(n); };
    long done = 0;  // the records replaced so far, the last one in the key
    // Each round works on the key as the last killed child left it, so remnants of a change cut
    // short would also disturb the next round.
    for (int kill = 1; kill <= 12; ++kill) {
        SCOPED_TRACE(kill);
        int report[2];
        ASSERT_EQ(::pipe(report), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(report[0]);
            ::alarm(60);  // never outlives a test that failed before its kill
            // Record n takes the place of record n - 1. In the first round there is no "snapshot
            // 0", which replace_value accepts.
            for (long n = done + 1;; ++n) {
                const std::string data = "/tmp/" + name_of(n);
                if (!store_.replace_value(HKEY_CURRENT_USER, "Recovery", name_of(n - 1), name_of(n), plat::REG_SZ,
                                          data))
                    ::_exit(1);
                // The byte is sent only after the replacement has returned, so the bytes the
                // parent reads never exceed the replacements completed.
                const char c = 'r';
                if (::write(report[1], &c, 1) != 1) ::_exit(2);
            }
        }
        ::close(report[1]);
        // Killed after a varying number of replacements, at whatever point the next one has reached.
        for (int seen = 0; seen < kill * 3;) {
            char buffer[64];
            // Asks for no more than is still missing, so the loop stops at exactly kill * 3
            // reports: 3 in the first round, 36 in the last.
            const std::size_t wanted = std::min<std::size_t>(sizeof buffer, std::size_t(kill * 3 - seen));
            const ssize_t n = ::read(report[0], buffer, wanted);
            // The parent has closed its own write end, so a child that gives up early ends the
            // read with 0 instead of leaving the parent waiting.
            ASSERT_GT(n, 0);
            seen += int(n);
        }
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // A child that ended by itself, with exit code 1 or 2, was not ended by a signal and fails
        // the test here.
        ASSERT_TRUE(WIFSIGNALED(status));
        ::close(report[0]);

        std::vector<RegistryValue> values;
        const plat::RegistryResult r = store_.list_values(HKEY_CURRENT_USER, "Recovery", values);
        ASSERT_TRUE(r.ok()) << r.message;
        ASSERT_FALSE(r.damaged) << r.message;
        // Having both the old and the new record would make three values, and having neither would
        // leave one.
        ASSERT_EQ(values.size(), 2u);
        EXPECT_EQ(values[0].name, "other");
        const std::string& last = values[1].name;
        ASSERT_EQ(last.rfind("snapshot ", 0), 0u) << last;
        // Skips the nine characters of "snapshot ".
        const long n = std::stol(last.substr(9));
        // Only a lower bound is known, because the child may have replaced more records between
        // its last counted report and the kill.
        EXPECT_GE(n, done + kill * 3);
        EXPECT_EQ(values[1].data, "/tmp/" + name_of(n));
        // The next child has to remove the record that is really in the key, which may be later
        // than the last one reported.
        done = n;
    }
}
