#include "framework/core/replacing_file.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "framework/core/file_section.h"
#include "platform/testing/file_call_faults.h"
#include "platform/testing/temp_folder.h"

namespace fs = std::filesystem;

namespace {

std::string read_all(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool write_text(GKT_ReplacingFile& file, const std::string& text) {
    return ::write(file.fd(), text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

// The id of a process that has ended.
long ended_process() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return static_cast<long>(child);
}

// Unnamed files where the file system allows them, or named ones throughout.
class NamedOrNot : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { GKT_ReplacingFile::set_unnamed_allowed(GetParam()); }
    void TearDown() override { GKT_ReplacingFile::set_unnamed_allowed(true); }
    bool unnamed() const { return GetParam(); }
};

INSTANTIATE_TEST_SUITE_P(ReplacingFile, NamedOrNot, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Unnamed" : "Named"; });

// The new file shows beside the target only in its named form; it takes the
// target's place and permissions on commit, and a discarded or failed one
// leaves nothing.
TEST_P(NamedOrNot, TakesTheTargetsPlaceOnlyWhenComplete) {
    TempFolder folder;
    const fs::path target = folder / "model.qvl";
    std::ofstream(target, std::ios::binary) << "old";
    ::chmod(target.c_str(), 0640);
    const std::string named = SaveTemporaryName(target, static_cast<long>(::getpid()), 0).filename().string();
    EXPECT_EQ(named, "model.qvl.~" + std::to_string(::getpid()) + "-0");

    struct Case {
        const char* name;
        bool commit;
        bool in_halves;    // prepared first, placed after a look at the folder
        std::string then;  // the target's text afterwards
    };
    const Case cases[] = {
        {"discarded", false, false, "old"}, {"committed", true, false, "new"}, {"prepared and placed", true, true, "new"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(target, std::ios::binary) << "old";
        GKT_ReplacingFile file;
        int error = 0;
        ASSERT_TRUE(file.create(target, error)) << error;
        if (!unnamed()) {
            EXPECT_FALSE(file.is_unnamed());
        }
        ASSERT_TRUE(write_text(file, "new"));
        const std::vector<std::string> beside =
            file.is_unnamed() ? std::vector<std::string>{"model.qvl"} : std::vector<std::string>{"model.qvl", named};
        EXPECT_EQ(names_in(folder.path()), beside);
        if (c.in_halves) {
            // Whole and named beside the target, which is still the old one.
            EXPECT_TRUE(file.prepare(true, error)) << error;
            EXPECT_TRUE(file.is_prepared());
            EXPECT_EQ(read_all(target), "old");
            EXPECT_EQ(read_all(folder / named), "new");
            EXPECT_EQ(names_in(folder.path()), (std::vector<std::string>{"model.qvl", named}));
            EXPECT_TRUE(file.place(true, error)) << error;
            EXPECT_FALSE(file.is_prepared());
        } else if (c.commit) {
            EXPECT_TRUE(file.commit(true, error)) << error;
        } else {
            file.discard();
        }
        EXPECT_EQ(read_all(target), c.then);
        EXPECT_EQ(names_in(folder.path()), std::vector<std::string>{"model.qvl"});
        struct stat st {};
        ::stat(target.c_str(), &st);
        EXPECT_EQ(st.st_mode & 07777, 0640u);
    }

    // A folder of the target's name cannot be replaced: the commit fails and
    // nothing is left.
    fs::create_directory(folder / "busy.qvl");
    GKT_ReplacingFile file;
    int error = 0;
    ASSERT_TRUE(file.create(folder / "busy.qvl", error));
    ASSERT_TRUE(write_text(file, "new"));
    EXPECT_FALSE(file.commit(false, error));
    EXPECT_NE(error, 0);
    EXPECT_EQ(names_in(folder.path()), (std::vector<std::string>{"busy.qvl", "model.qvl"}));
    // The same in halves: the rename fails, the prepared file goes.
    ASSERT_TRUE(file.create(folder / "busy.qvl", error));
    ASSERT_TRUE(write_text(file, "new"));
    EXPECT_TRUE(file.prepare(false, error));
    error = 0;
    EXPECT_FALSE(file.place(false, error));
    EXPECT_NE(error, 0);
    EXPECT_FALSE(file.is_prepared());
    EXPECT_EQ(names_in(folder.path()), (std::vector<std::string>{"busy.qvl", "model.qvl"}));
    EXPECT_FALSE(file.place(false, error));
    EXPECT_FALSE(file.create(folder / "no such folder" / "model.qvl", error));
}

// A file written in place is at its name from the start, with no temporary
// beside it; what it replaced is cut away whole, and a discarded one leaves
// the name as it found it: a file there before stays, emptied, so that the
// name stays claimed, and a file it made goes.
TEST(ReplacingFile, InPlaceWritesAtTheNameAndADiscardLeavesNoHalfFile) {
    TempFolder folder;
    const fs::path target = folder / "ovx1A2B.tmp";
    const std::string longer(70000, 'o');
    struct Case {
        const char* name;
        const std::string* before;  // nullptr: no file at the name
        bool commit;
        const char* then;           // nullptr: no file at the name afterwards
    };
    const std::string empty;
    const Case cases[] = {
        {"new, committed", nullptr, true, "new"},          {"new, discarded", nullptr, false, nullptr},
        {"placeholder, committed", &empty, true, "new"},   {"placeholder, discarded", &empty, false, ""},
        {"longer old, committed", &longer, true, "new"},   {"longer old, discarded", &longer, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(target);
        if (c.before) std::ofstream(target, std::ios::binary) << *c.before;
        GKT_ReplacingFile file;
        int error = 0;
        ASSERT_TRUE(file.create_in_place(target, error)) << error;
        EXPECT_FALSE(file.is_unnamed());
        ASSERT_TRUE(write_text(file, "new"));
        EXPECT_EQ(names_in(folder.path()), std::vector<std::string>{"ovx1A2B.tmp"});
        if (c.commit) {
            EXPECT_TRUE(file.prepare(false, error)) << error;
            EXPECT_TRUE(file.is_prepared());
            EXPECT_TRUE(file.place(false, error)) << error;
            EXPECT_FALSE(file.is_prepared());
            file.discard();  // after the commit: nothing more to undo
        } else {
            file.discard();
        }
        EXPECT_EQ(fs::exists(target), c.then != nullptr);
        if (c.then) EXPECT_EQ(read_all(target), c.then);
        EXPECT_EQ(names_in(folder.path()).size(), c.then ? 1u : 0u);
    }
    // Nothing in place of a folder.
    fs::create_directory(folder / "busy.tmp");
    GKT_ReplacingFile file;
    int error = 0;
    EXPECT_FALSE(file.create_in_place(folder / "busy.tmp", error));
    EXPECT_NE(error, 0);
    EXPECT_TRUE(fs::is_directory(folder / "busy.tmp"));
}

// A snapshot's text file is written in place with the same bytes as a save's;
// one whose write fails leaves its name empty, never half a file.
TEST(ReplacingFile, ASnapshotTextFileHasTheSaveBytesAndAFailedOneIsEmptied) {
    TempFolder folder;
    const fs::path saved = folder / "saved.qvl", snapshot = folder / "snapshot.qvl";
    std::ofstream(snapshot, std::ios::binary) << std::string(3 << 20, 'o');
    const auto write = [](const fs::path& target, GKT_WriteKind kind, int lines) {
        GKT_TextFile file;
        std::string error;
        if (!file.open_write(target, error, kind)) return false;
        for (int i = 0; i < lines; ++i) file.write_line("line " + std::to_string(i) + " of the model text");
        return file.commit(error, kind);
    };
    // More than the buffer holds, so that the text goes out in several writes.
    ASSERT_TRUE(write(saved, GKT_WriteKind::user_save, 80000));
    ASSERT_TRUE(write(snapshot, GKT_WriteKind::snapshot, 80000));
    EXPECT_EQ(read_all(snapshot), read_all(saved));
    EXPECT_EQ(names_in(folder.path()), (std::vector<std::string>{"saved.qvl", "snapshot.qvl"}));

    // Each write of the text fails in turn (the disk is full): its name is
    // left empty, and nothing is left beside it.
    for (int n = 0; n < 3; ++n) {
        SCOPED_TRACE(n);
        ASSERT_TRUE(write(snapshot, GKT_WriteKind::snapshot, 80000));
        plat::fake::FileCallFaults faults(folder.path());
        faults.fail(plat::fake::FileCall::write, n, ENOSPC);
        EXPECT_FALSE(write(snapshot, GKT_WriteKind::snapshot, 80000));
        EXPECT_EQ(faults.count(plat::fake::FileCall::write), n + 1);
        EXPECT_EQ(read_all(snapshot), "");
        EXPECT_EQ(names_in(folder.path()), (std::vector<std::string>{"saved.qvl", "snapshot.qvl"}));
    }
}

// Only regular files named as the temporaries of ended processes go.
TEST(ReplacingFile, RemovesTheTemporariesOfProcessesThatNoLongerRun) {
    TempFolder folder;
    const std::string ended = std::to_string(ended_process());
    const std::string self = std::to_string(::getpid()), parent = std::to_string(::getppid());
    struct Case {
        std::string name;
        bool removed;
    };
    const Case cases[] = {
        {"model.qvl.~" + ended + "-0", true},
        {"model.qvl.~" + ended + "-12", true},
        {"notes.txt.~" + ended + "-3", true},
        {"model.qvl.~" + self + "-0", false},
        {"model.qvl.~" + parent + "-0", false},
        {"model.qvl.~" + ended + "-x", false},
        {"model.qvl.~" + ended, false},
        {"model.qvl.~-1", false},
        {".~" + ended + "-1", false},
        {"model.qvl", false},
    };
    for (const Case& c : cases) std::ofstream(folder / c.name, std::ios::binary) << "x";
    fs::create_directory(folder / ("folder.~" + ended + "-0"));
    EXPECT_EQ(RemoveAbandonedSaveTemporaries(folder.path()), 3);
    for (const Case& c : cases) EXPECT_EQ(fs::exists(folder / c.name), !c.removed) << c.name;
    EXPECT_TRUE(fs::is_directory(folder / ("folder.~" + ended + "-0")));

    // Creating a file sweeps its folder.
    std::ofstream(folder / ("model.qvl.~" + ended + "-0"), std::ios::binary) << "x";
    GKT_ReplacingFile file;
    int error = 0;
    ASSERT_TRUE(file.create(folder / "other.qvl", error));
    EXPECT_FALSE(fs::exists(folder / ("model.qvl.~" + ended + "-0")));
}

// Version v of a large sectioned file.
std::string version_text(int v) {
    std::string text;
    for (int i = 0; i < 30000; ++i) text += "version " + std::to_string(v) + " line " + std::to_string(i) + "\r\n";
    return text;
}

// Saves version v as the program does and ends the process.
[[noreturn]] void save_and_end(const fs::path& target, const std::string& text) {
    GKT_TextFile file;
    std::string error;
    bool ok = file.open_write(target, error);
    for (std::size_t at = 0; ok && at < text.size();) {
        const std::size_t end = text.find("\r\n", at);
        file.write_line(std::string_view(text).substr(at, end - at));
        at = end + 2;
    }
    ok = ok && file.commit(error, GKT_WriteKind::user_save);
    ::_exit(ok ? 0 : 1);
}

// A child process saving a large file is killed at seeded random moments:
// the target always reads back whole, the old version or the new, and what a
// killed save may leave beside it the next save removes.
TEST_P(NamedOrNot, ASaveKilledAtAnyMomentLeavesTheTargetWholeAndNothingBehind) {
    constexpr int kKills = 40;
    TempFolder folder;
    const fs::path target = folder / "model.qvl";
    std::ofstream(target, std::ios::binary) << version_text(0);

    // How long a whole save takes, the shortest of three: the kills fall
    // within it and a little after.
    long took = 0;
    int status = 0;
    for (int v = 1; v <= 3; ++v) {
        const std::string text = version_text(v);
        const auto start = std::chrono::steady_clock::now();
        const pid_t child = ::fork();
        if (child == 0) save_and_end(target, text);
        ::waitpid(child, &status, 0);
        const auto end = std::chrono::steady_clock::now();
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        const long us = long(std::chrono::duration_cast<std::chrono::microseconds>(end - start).count());
        took = v == 1 ? us : std::min(took, us);
        ASSERT_EQ(read_all(target), text);
    }

    std::mt19937 random(35);
    std::uniform_real_distribution<double> moment(0.0, 1.1);
    std::string before = version_text(3);
    int whole = 0, killed = 0, left_after_a_kill = 0, most_beside = 0;
    for (int v = 4; v < 4 + kKills; ++v) {
        const std::string text = version_text(v);
        const long delay = long(moment(random) * double(took));
        const pid_t child = ::fork();
        if (child == 0) save_and_end(target, text);
        const timespec pause{delay / 1000000, (delay % 1000000) * 1000};
        ::nanosleep(&pause, nullptr);
        if (::waitpid(child, &status, WNOHANG) == child) {
            // Saves got quicker than the timed ones (a load that has passed):
            // later kills fall within the shorter time.
            took = std::max(1L, delay * 3 / 4);
        } else {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
        }
        if (WIFSIGNALED(status)) ++killed;
        const std::string now = read_all(target);
        if (now == text || now == before) ++whole;
        if (now == text) before = text;
        const int beside = int(names_in(folder.path()).size()) - 1;
        left_after_a_kill += beside > 0;
        most_beside = std::max(most_beside, beside);
    }
    // The next save sweeps what the last kill left.
    GKT_ReplacingFile file;
    int error = 0;
    ASSERT_TRUE(file.create(target, error));
    file.discard();
    const int left = int(names_in(folder.path()).size()) - 1;
    std::cout << (unnamed() ? "unnamed" : "named") << " temporaries: " << kKills << " saves, " << killed
              << " killed, " << whole << " targets whole, " << left_after_a_kill
              << " times a temporary beside the target right after the kill (at most " << most_beside << "), "
              << left << " left after the next save\n";
    EXPECT_EQ(whole, kKills);
    EXPECT_GE(killed, kKills / 4);
    EXPECT_LE(most_beside, 1);
    EXPECT_EQ(left, 0);
}

}  // namespace
