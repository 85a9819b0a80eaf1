/*
 * Exercises what a program asks of its system: user and folder names, processor and memory limits,
 * the instance lock, the command channel between instances, starting other programs and
 * registering file types. Much of this needs a second process, so tests fork a child or start a
 * shell and often poll for the result through eventually. Environment variables, the memory probe
 * and the process starter belong to the whole process, so a test that replaces them puts them
 * back. ProcessTest can swap the real starter for one that records, and FileTypesTest builds on
 * that.
 */
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "plat/system.h"
#include "platform/testing/scoped_env.h"
#include "platform/testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A file that cannot be opened gives an empty string. Callers rely on this: a process can vanish
// from /proc between the listing and the read, and an answer file may not exist yet.
std::string read_file(const fs::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Waits up to five seconds for a condition that another process brings about.
template <class F>
bool eventually(F condition) {
    // The steady clock does not follow changes of the system time. The condition is tried before
    // the deadline is looked at, so it runs at least once, and once more after the last sleep.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// The process's children that have ended but were not reaped.
int zombie_children() {
    int zombies = 0;
    DIR* proc = ::opendir("/proc");
    if (!proc) return 0;
    while (const dirent* e = ::readdir(proc)) {
        // Process folders are named by their number; entries such as self or meminfo are passed
        // over.
        if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
        const std::string stat = read_file(fs::path("/proc") / e->d_name / "stat");
        // The second field of stat is the program's name in parentheses, which may itself hold
        // blanks and parentheses, so parsing starts after the last one. In "12 (a) b) Z 7" the
        // state Z stands two places after that ')' and the parent 7 follows it.
        const std::size_t close = stat.rfind(')');
        if (close == std::string::npos || close + 4 > stat.size()) continue;
        char state = 0;
        int ppid = 0;
        if (std::sscanf(stat.c_str() + close + 2, "%c %d", &state, &ppid) == 2 && ppid == ::getpid() && state == 'Z')
            ++zombies;
    }
    ::closedir(proc);
    return zombies;
}

using plat::fake::ScopedEnv;

TEST(System, NamesTheUserAndTheDomain) {
    // The expected name comes from the effective user id, so variables such as USER play no part
    // in it.
    const passwd* pw = ::getpwuid(::geteuid());
    ASSERT_NE(pw, nullptr);
    EXPECT_EQ(plat::user_name(), pw->pw_name);
    EXPECT_FALSE(plat::host_name().empty());
    {
        // The block ends this override before the next one of the same variable begins.
        const ScopedEnv domain("USERDOMAIN", "OFFICE");
        EXPECT_EQ(plat::user_domain(), "OFFICE");
    }
    const ScopedEnv domain("USERDOMAIN", nullptr);
    // Without USERDOMAIN the host name serves as the domain.
    EXPECT_EQ(plat::user_domain(), plat::host_name());
}

TEST(System, PerUserFoldersFollowTheXdgVariables) {
    {
        const ScopedEnv data("XDG_DATA_HOME", "/data/home");
        const ScopedEnv runtime("XDG_RUNTIME_DIR", "/run/user/1000");
        EXPECT_EQ(plat::data_home(), "/data/home");
        EXPECT_EQ(plat::instance_folder(), "/run/user/1000/Orvexa");
    }
    const ScopedEnv home("HOME", "/home/someone");
    // The XDG rules ask for absolute paths, so a relative value counts as not set and the default
    // below HOME is used.
    const ScopedEnv data("XDG_DATA_HOME", "relative/is/ignored");
    const ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
    const ScopedEnv state("XDG_STATE_HOME", nullptr);
    EXPECT_EQ(plat::data_home(), "/home/someone/.local/share");
    // With neither a runtime nor a state folder given, the instance folder is built from HOME, one
    // level deeper than usual.
    EXPECT_EQ(plat::instance_folder(), "/home/someone/.local/state/Orvexa/runtime");
}

TEST(System, CountsOnlyTheProcessorsTheThreadMayUse) {
    const int all = plat::usable_processor_count();
    EXPECT_GE(all, 1);
    // hardware_concurrency may return 0 when the number is not known, hence the lower bound of 1.
    EXPECT_LE(unsigned(all), std::max(1u, std::thread::hardware_concurrency()));
    // Pinned to one processor, as a program started under taskset would be.
    int pinned = 0;
    // With 0 as its first argument sched_setaffinity changes the calling thread. The pinning is
    // done on a thread that ends right away, so the test's own thread keeps its full mask, which
    // the last check confirms.
    std::thread([&] {
        cpu_set_t set;
        CPU_ZERO(&set);
        // A failed ASSERT leaves just this lambda; pinned then stays 0 and the check after the
        // join fails as well.
        ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
        // The processor is taken from the current mask because number 0 may be closed to this
        // process.
        int first = 0;
        while (!CPU_ISSET(first, &set)) ++first;
        CPU_ZERO(&set);
        CPU_SET(first, &set);
        ASSERT_EQ(sched_setaffinity(0, sizeof set, &set), 0);
        pinned = plat::usable_processor_count();
    }).join();
    EXPECT_EQ(pinned, 1);
    EXPECT_EQ(plat::usable_processor_count(), all);
}

TEST(System, ReadsTheAvailableMemoryAndKeepsWithinTheProcessLimits) {
    struct Case {
        const char* text;
        std::optional<std::uint64_t> bytes;
    };
    // The figure is in units of 1024 bytes, so 12 kB gives 12288. The line may end without a line
    // break. A missing line, or one without digits, gives no value, which differs from 0 bytes
    // available.
    const Case cases[] = {
        {"MemTotal:       16000000 kB\nMemFree:  100 kB\nMemAvailable:    8000000 kB\n", 8000000ull * 1024},
        {"MemAvailable: 12 kB", 12ull * 1024},
        {"MemTotal: 5 kB\n", std::nullopt},
        {"MemAvailable:  kB\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(plat::meminfo_available(c.text), c.bytes);
    }
    const std::optional<std::uint64_t> now = plat::available_memory();
    ASSERT_TRUE(now.has_value());
    EXPECT_GT(*now, 0u);
    // Under an address-space limit the answer never passes it.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The limit is lowered in a child so that the test process keeps its own. The child leaves
    // through _exit, which skips the exit handlers it inherited, and hands its verdict over as the
    // exit status.
    if (child == 0) {
        // A quarter of a gigabyte beyond what the process has mapped now.
        std::ifstream status("/proc/self/status");
        std::string line;
        rlim_t mapped = 0;
        // The 7 skips the label "VmSize:"; strtoull then passes over the blanks and stops at the
        // unit. The figure is in kB, hence the factor 1024.
        while (std::getline(status, line))
            if (line.rfind("VmSize:", 0) == 0) mapped = rlim_t(std::strtoull(line.c_str() + 7, nullptr, 10)) * 1024;
        constexpr rlim_t kRoom = rlim_t(1) << 28;
        rlimit limit{};
        getrlimit(RLIMIT_AS, &limit);
        // Without a VmSize figure, or with a hard limit already in force, this set-up does not
        // apply and the child ends with 0.
        if (mapped == 0 || limit.rlim_max != RLIM_INFINITY) _exit(0);
        limit.rlim_cur = mapped + kRoom;
        const bool set = setrlimit(RLIMIT_AS, &limit) == 0;
        const std::optional<std::uint64_t> under = plat::available_memory();
        // More may have been mapped since VmSize was read, which lowers the answer, so the room is
        // an upper bound and not an exact value.
        _exit(set && under && *under <= kRoom ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // A probe of a test's own stands in, and goes again.
    const plat::MemoryProbe before = plat::set_memory_probe([] { return std::optional<std::uint64_t>(1234); });
    EXPECT_EQ(plat::available_memory(), std::optional<std::uint64_t>(1234));
    plat::set_memory_probe(before);
    EXPECT_TRUE(plat::available_memory().has_value());
}

TEST(OpenCommand, EscapesQuotesAndBackslashesBothWays) {
    struct Case {
        const char* path;
        const char* command;
    };
    // A backslash goes before a quote and before a backslash, so C:\models becomes C:\\models. The
    // last path contains the very characters that end a command; with its quote escaped they stay
    // part of the path.
    const Case cases[] = {
        {"/m/a.fea", "[open(\"/m/a.fea\")]"},
        {"/m/say \"hi\".fea", "[open(\"/m/say \\\"hi\\\".fea\")]"},
        {"C:\\models\\a.fea", "[open(\"C:\\\\models\\\\a.fea\")]"},
        {"/m/\")]; rm -rf /", "[open(\"/m/\\\")]; rm -rf /\")]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(plat::format_open_command(c.path), c.command);
        EXPECT_EQ(plat::parse_open_command(c.command), c.path);
    }
    // A line end after the closing bracket is accepted, while other trailing text is refused
    // below.
    EXPECT_EQ(plat::parse_open_command("[open(\"/m/a.fea\")]\r\n"), "/m/a.fea");
    // The last text ends in a lone backslash: the escape has no character after it, and the parser
    // must stop there without a result.
    for (const char* bad : {"", "[open(\"\")]", "[print(\"/m/a.fea\")]", "[open(\"/m/a.fea\")] extra",
                            "[open(\"/m/a.fea", "[open(\"/m/a.fea\\"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(plat::parse_open_command(bad).has_value());
    }
}

TEST(InstanceLock, LockFileNamesAreSafeForAnyInstanceName) {
    // Characters that do not suit a file name become a percent sign and two hex digits: a blank is
    // %20 and a slash %2F. An unescaped slash would make the name point into another folder.
    EXPECT_EQ(plat::InstanceLock::file_name("Quarvel 6.0 - {A1}/dom.user"),
              "Quarvel%206.0%20-%20%7BA1%7D%2Fdom.user.lock");
    // The first dot is escaped too, so ".." turns into "%2E." before ".lock" is added and cannot
    // be taken for the parent folder.
    EXPECT_EQ(plat::InstanceLock::file_name(".."), "%2E..lock");
}

TEST(InstanceLock, SeesAnotherHolderUntilItIsGone) {
    const TempFolder temp("instance-lock");
    // Through this pipe the child says that it has the lock. Without that signal the parent could
    // acquire first and see no other holder.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        plat::InstanceLock lock;
        // The child then sleeps in pause until SIGKILL ends it. No destructor runs, so the lock
        // has to lapse with the process.
        const char answer = lock.acquire("Quarvel 6.0", temp.path()) ? '1' : '0';
        (void)!::write(ready[1], &answer, 1);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char answer = 0;
    // The parent has closed its own write end, so a child that dies early makes this read return 0
    // instead of blocking.
    ASSERT_EQ(::read(ready[0], &answer, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(answer, '1');

    plat::InstanceLock second;
    // acquire succeeds although another instance holds the lock; already_held is what tells a
    // later instance from the first.
    ASSERT_TRUE(second.acquire("Quarvel 6.0", temp.path()));
    EXPECT_TRUE(second.already_held());
    // A third instance sees both.
    plat::InstanceLock third;
    ASSERT_TRUE(third.acquire("Quarvel 6.0", temp.path()));
    EXPECT_TRUE(third.already_held());
    third.release();

    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    plat::InstanceLock after;
    ASSERT_TRUE(after.acquire("Quarvel 6.0", temp.path()));
    EXPECT_TRUE(after.already_held());  // "second" still holds its share
    // The child is dead and third was released earlier, so these two are the last holders and the
    // next acquire must find none.
    second.release();
    after.release();
    ASSERT_TRUE(after.acquire("Quarvel 6.0", temp.path()));
    EXPECT_FALSE(after.already_held());
    EXPECT_EQ(fs::status(temp.path()).permissions() & fs::perms::all, fs::perms::owner_all);

    std::string error;
    plat::InstanceLock broken;
    // A plain file stands where the folder is expected, so no lock file can be created in it.
    // False from acquire means such a failure, not the presence of another instance.
    std::ofstream(temp / "file") << "x";
    EXPECT_FALSE(broken.acquire("Quarvel 6.0", temp / "file", &error));
    EXPECT_FALSE(error.empty());
}

// Runs the server on a second thread, because send_execute waits for the handler's answer and one
// thread could not do both. That thread writes served_ and received_ without a lock, so a test has
// to call join before it reads them.
class ExecuteChannelTest : public ::testing::Test {
protected:
    // Serves in the background while the test talks to the server.
    void serve_in_background(int timeout_ms = 3000) {
        serving_ = std::thread([this, timeout_ms] {
            // Serving in slices of 50 lets the loop look at the deadline between calls. It ends as
            // soon as one command has been served.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
            while (served_ == 0 && std::chrono::steady_clock::now() < deadline) served_ += server_.serve(50);
        });
    }
    void join() {
        if (serving_.joinable()) serving_.join();
    }
    // A test left early by a failed ASSERT may not have joined yet, and destroying a joinable
    // std::thread terminates the program. After an earlier join this does nothing.
    void TearDown() override { join(); }

    TempFolder temp_{"execute"};
    plat::ExecuteServer server_;
    std::vector<std::string> received_;
    std::thread serving_;
    int served_ = 0;
};

TEST_F(ExecuteChannelTest, ACommandReachesTheRunningInstance) {
    EXPECT_FALSE(plat::is_running("Quarvel_6", temp_.path()));
    EXPECT_FALSE(plat::send_execute("Quarvel_6", "[open(\"/m/a.fea\")]", temp_.path()));
    ASSERT_TRUE(server_.listen(
        "Quarvel_6",
        [this](const std::string& c) {
            received_.push_back(c);
            return true;
        },
        temp_.path()));
    EXPECT_TRUE(plat::is_running("Quarvel_6", temp_.path()));
    EXPECT_EQ(server_.serve(0), 0);  // the probe carried no command

    serve_in_background();
    // The path holds both quotes and a backslash, so it comes back unchanged only if formatting,
    // sending and parsing agree.
    EXPECT_TRUE(plat::send_execute("Quarvel_6", plat::format_open_command("/m/say \"hi\"\\a.fea"), temp_.path()));
    join();
    ASSERT_EQ(received_.size(), 1u);
    EXPECT_EQ(plat::parse_open_command(received_[0]), "/m/say \"hi\"\\a.fea");
    // On Linux, connecting needs write permission on the socket file, which mode 0600 gives to the
    // owner alone.
    EXPECT_EQ(fs::status(server_.socket_path()).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    server_.close();
    EXPECT_FALSE(fs::exists(temp_ / "Quarvel_6.sock"));
    EXPECT_FALSE(plat::is_running("Quarvel_6", temp_.path()));
}

TEST_F(ExecuteChannelTest, LongCommandsAreCutAndRefusalsReported) {
    ASSERT_TRUE(server_.listen(
        "Quarvel_6",
        [this](const std::string& c) {
            received_.push_back(c);
            return false;
        },
        temp_.path()));
    serve_in_background();
    // The command does arrive, cut to max_execute_length; false is the handler's own answer,
    // carried back to the sender.
    EXPECT_FALSE(plat::send_execute("Quarvel_6", std::string(2000, 'x'), temp_.path()));
    join();
    ASSERT_EQ(received_.size(), 1u);
    EXPECT_EQ(received_[0].size(), plat::max_execute_length);
}

TEST_F(ExecuteChannelTest, OneServerPerTagAndAStaleSocketIsReplaced) {
    // A socket left by an instance that died.
    {
        // Closing a bound Unix socket leaves its file in place, which is just what a crashed
        // instance leaves behind: a path that refuses connections.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // On Linux sun_path has 108 bytes including the closing zero, so the path of the temporary
        // folder has to be short.
        std::strcpy(address.sun_path, (temp_ / "Quarvel_6.sock").c_str());
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
    }
    // The file is there but nobody answers, so its existence alone does not count as a running
    // instance.
    EXPECT_FALSE(plat::is_running("Quarvel_6", temp_.path()));
    ASSERT_TRUE(server_.listen(
        "Quarvel_6", [](const std::string&) { return true; }, temp_.path()));
    EXPECT_TRUE(plat::is_running("Quarvel_6", temp_.path()));

    plat::ExecuteServer second;
    std::string error;
    // A stale socket may be replaced but a live one may not: this call has to fail and leave the
    // first server reachable.
    EXPECT_FALSE(second.listen(
        "Quarvel_6", [](const std::string&) { return true; }, temp_.path(), &error));
    EXPECT_EQ(error, "another instance serves Quarvel_6");
    EXPECT_TRUE(plat::is_running("Quarvel_6", temp_.path()));

    // A file that is not a socket is not removed.
    server_.close();
    std::ofstream(temp_ / "Quarvel_6.sock") << "not ours";
    EXPECT_FALSE(second.listen(
        "Quarvel_6", [](const std::string&) { return true; }, temp_.path(), &error));
    EXPECT_EQ(read_file(temp_ / "Quarvel_6.sock"), "not ours");
}

TEST_F(ExecuteChannelTest, APeerOfAnotherUserIsNotListenedTo) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a peer as another user";
    const passwd* nobody = ::getpwnam("nobody");
    // 65534 is the usual number of nobody on Linux, used when the name cannot be looked up.
    const uid_t uid = nobody ? nobody->pw_uid : 65534;
    const gid_t gid = nobody ? nobody->pw_gid : 65534;
    bool called = false;
    ASSERT_TRUE(server_.listen(
        "Quarvel_6", [&](const std::string&) { return called = true; }, temp_.path()));
    // Let the other user reach the socket, so that only the peer check stands in the way.
    ASSERT_EQ(::chmod(temp_.path().c_str(), 0711), 0);
    // Mode 0711 lets others pass through the folder, and 0777 gives them the write permission that
    // a connection needs.
    ASSERT_EQ(::chmod(server_.socket_path().c_str(), 0777), 0);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group is changed first, since after setuid the process no longer has the right to do
        // so. The exit status tells the parent what happened: 2 for no change of user, 3 for no
        // connection, 1 for a command that was accepted, 0 for one that was not.
        if (::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(2);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, server_.socket_path().c_str());
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) ::_exit(3);
        const char text[] = "[open(\"/etc/shadow\")]";
        // The server may already have hung up on us: no SIGPIPE.
        (void)!::send(fd, text, sizeof text - 1, MSG_NOSIGNAL);
        ::shutdown(fd, SHUT_WR);
        // An error or a closed connection counts as a refusal just like an answer other than '1'.
        char reply = 0;
        const ssize_t n = ::read(fd, &reply, 1);
        ::_exit(n == 1 && reply == '1' ? 1 : 0);
    }
    int served = 0;
    // The bound of 60 rounds keeps a child that does not connect from holding up the test; a
    // served command or a refused peer ends the loop sooner.
    for (int i = 0; i < 60 && served == 0 && server_.refused() == 0; ++i) served += server_.serve(50);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    // Status 3 can mean that a parent folder is closed to that user. The peer check was then not
    // reached, so there is nothing to judge.
    if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "the other user cannot reach " << temp_.path();
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(server_.refused(), 1);
    EXPECT_EQ(served, 0);
    EXPECT_FALSE(called);
}

// After record, start_process and shell_open add the program and its arguments to starts_ and run
// nothing. The installed lambda holds a pointer to this fixture, so TearDown has to remove it
// before the fixture is destroyed. Tests that do not call record start real programs.
class ProcessTest : public ::testing::Test {
protected:
    void record() {
        plat::set_process_starter([this](const std::string& program, const std::vector<std::string>& args) {
            std::vector<std::string> start{program};
            start.insert(start.end(), args.begin(), args.end());
            starts_.push_back(start);
            return true;
        });
    }
    void TearDown() override { plat::set_process_starter(nullptr); }

    std::vector<std::vector<std::string>> starts_;
};

TEST_F(ProcessTest, StartsGoThroughTheInstalledStarter) {
    record();
    EXPECT_TRUE(plat::start_process("/opt/quarvel/solver", {"/m/a b.fea", "-GWonly"}));
    EXPECT_TRUE(plat::shell_open("https://example.org/help"));
    // xdg-open would take a leading dash for an option, so the target is passed on as "./-rf".
    EXPECT_TRUE(plat::shell_open("-rf"));
    // An empty target is refused before it reaches the starter: four calls, three recorded starts.
    EXPECT_FALSE(plat::shell_open(""));
    EXPECT_EQ(starts_, (std::vector<std::vector<std::string>>{{"/opt/quarvel/solver", "/m/a b.fea", "-GWonly"},
                                                              {"xdg-open", "https://example.org/help"},
                                                              {"xdg-open", "./-rf"}}));
}

TEST_F(ProcessTest, ARealStartNeitherWaitsNorLeavesAZombie) {
    // The full path is used as it stands; the bare name in the next call has to be found on PATH.
    EXPECT_TRUE(plat::spawn_process("/bin/true", {}));
    EXPECT_TRUE(plat::start_process("true", {}));
    EXPECT_FALSE(plat::spawn_process("/nonexistent/program", {}));
    EXPECT_FALSE(plat::spawn_process("", {}));
    // The children end in their own time, so the count is polled. The test calls no wait itself:
    // reaping them is up to the code under test.
    EXPECT_TRUE(eventually([] { return zombie_children() == 0; }));
}

TEST_F(ProcessTest, AFailedStartSaysWhyInErrno) {
    const TempFolder temp("spawn-fail");
    const fs::path plain = temp / "plain.txt";
    std::FILE* f = std::fopen(plain.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    struct Case {
        const char* name;
        std::string program;
        int error;
    };
    // A folder and a file without any execute bit both give EACCES, even for root, while an absent
    // file gives ENOENT. The empty name is treated as absent.
    const Case cases[] = {
        {"empty", "", ENOENT},
        {"missing", (temp / "missing").string(), ENOENT},
        {"folder", temp.path().string(), EACCES},
        {"not executable", plain.string(), EACCES},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared so that a value left by the case before cannot pass for this one's.
        errno = 0;
        EXPECT_FALSE(plat::spawn_process(c.program, {"x"}));
        EXPECT_EQ(errno, c.error);
    }
}

TEST_F(ProcessTest, TheChildGetsNoneOfTheProgramsDescriptors) {
    const TempFolder temp("spawn");
    // Opened without O_CLOEXEC, so a plain fork and exec would hand this descriptor on to the
    // child.
    const int inheritable = ::open(temp.path().c_str(), O_RDONLY | O_DIRECTORY);
    // Numbers 0 to 2 are the standard streams, which would prove nothing here.
    ASSERT_GE(inheritable, 3);
    const fs::path out = temp / "answer";
    // The argument after the script becomes $0, so the descriptor's number is $1 and the answer
    // file is $2.
    ASSERT_TRUE(plat::spawn_process(
        "/bin/sh", {"-c", "if [ -e /proc/self/fd/$1 ]; then echo open > \"$2\"; else echo closed > \"$2\"; fi", "sh",
                    std::to_string(inheritable), out.string()}));
    // The shell creates the file before echo fills it, so the wait is for a whole line in either
    // form; which one it was is checked next.
    EXPECT_TRUE(eventually([&] { return read_file(out) == "closed\n" || read_file(out) == "open\n"; }));
    EXPECT_EQ(read_file(out), "closed\n");
    ::close(inheritable);
}

// The watcher reports how the child ended and what it wrote to its
// standard error, once it has ended, on the watcher's own thread.
TEST_F(ProcessTest, AWatchedStartReportsTheEndAndTheErrorOutput) {
    struct Case {
        const char* name;
        std::string script;
        bool exited;
        int status;
        int signal;
        std::string errors;
    };
    // This has to be longer than kProcessErrorLimit, or the subtraction in the expected text would
    // wrap around. The expectation takes the last characters: the end of the output is kept and
    // the start dropped.
    const std::string long_text(6000, 'x');
    // In the "killed" case the shell ends itself through $$, its own process number. exited is
    // then false, signal holds SIGKILL and the exit status stays 0.
    const Case cases[] = {
        {"success", "exit 0", true, 0, 0, ""},
        {"a failure with its reason", "echo 'no mailer' >&2; exit 4", true, 4, 0, "no mailer\n"},
        {"killed", "kill -9 $$", false, 0, SIGKILL, ""},
        {"more errors than are kept", "printf '%s' '" + long_text + "' >&2; exit 1", true, 1, 0,
         long_text.substr(long_text.size() - plat::kProcessErrorLimit)},
        // A child left running in the background holds the error output
        // open: the end of the program itself still counts.
        {"a program left behind", "sleep 30 & exit 2", true, 2, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The callback runs on the watcher's thread, so outcome is written and polled under this
        // mutex. Both live inside the loop: a new case starts without an outcome, and the report
        // has to arrive before they go out of scope.
        std::mutex mutex;
        std::optional<plat::ProcessOutcome> outcome;
        const auto started = std::chrono::steady_clock::now();
        ASSERT_TRUE(plat::start_process_watched("/bin/sh", {"-c", c.script}, [&](const plat::ProcessOutcome& o) {
            const std::lock_guard<std::mutex> guard(mutex);
            outcome = o;
        }));
        ASSERT_TRUE(eventually([&] {
            const std::lock_guard<std::mutex> guard(mutex);
            return outcome.has_value();
        }));
        // A watcher that waited for the end of the error output would be held up by the 30 seconds
        // of sleep in the last case.
        EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
        EXPECT_EQ(outcome->exited, c.exited);
        EXPECT_EQ(outcome->exit_status, c.status);
        EXPECT_EQ(outcome->signal, c.signal);
        EXPECT_EQ(outcome->error_output, c.errors);
    }
}

TEST_F(ProcessTest, AWatchedStartThatCannotStartSaysWhyAndReportsNothing) {
    bool reported = false;
    errno = 0;
    EXPECT_FALSE(plat::start_process_watched("/nonexistent/xdg-email", {"--attach", "a"},
                                             [&](const plat::ProcessOutcome&) { reported = true; }));
    EXPECT_EQ(errno, ENOENT);
    // The bare name sh cannot be found with this PATH, so the second start fails in the search and
    // not on a full path as above.
    const ScopedEnv path("PATH", "/nonexistent");
    EXPECT_FALSE(plat::start_process_watched("sh", {"-c", "exit 0"}, [&](const plat::ProcessOutcome&) {
        reported = true;
    }));
    // A failed start is told by the return value alone; the callback is for programs that did
    // start.
    EXPECT_FALSE(reported);
}

TEST_F(ProcessTest, FindsAProgramOnThePathOnlyAsAnExecutableFile) {
    const TempFolder first("path-first"), second("path-second");
    // replace sets exactly the given permissions, whatever the umask left on the new file.
    const auto make = [](const fs::path& file, fs::perms perms) {
        std::ofstream(file) << "#!/bin/sh\n";
        fs::permissions(file, perms, fs::perm_options::replace);
    };
    // In the first folder "plain" lacks the execute bit and "folder" is a directory, so the search
    // has to pass over both and go on to the second folder.
    make(first / "plain", fs::perms::owner_read | fs::perms::owner_write);
    make(second / "plain", fs::perms::owner_all);
    fs::create_directory(first / "folder");
    make(second / "folder", fs::perms::owner_all);
    // The leading colon and the doubled one make empty entries, which by tradition mean the
    // current folder; they must not upset the search.
    const std::string path = ":" + first.path().string() + "::" + second.path().string();
    const ScopedEnv env("PATH", path.c_str());
    EXPECT_EQ(plat::find_on_path("plain"), (second / "plain").string());
    EXPECT_EQ(plat::find_on_path("folder"), (second / "folder").string());
    EXPECT_EQ(plat::find_on_path("missing"), "");
    EXPECT_EQ(plat::find_on_path(""), "");
    EXPECT_EQ(plat::find_on_path("x/plain"), "");
}

// Builds on ProcessTest so that the updates of the desktop databases can be recorded instead of
// run. A test may change entry_ and types_ freely, as the next one gets a new fixture.
class FileTypesTest : public ProcessTest {
protected:
    plat::DesktopEntry entry_{"quarvel", "Quarvel 6.0", "Finite-element modeller", "/opt/Quarvel 6.0/quarvel",
                              "quarvel"};
    std::vector<plat::FileType> types_{{"application/x-quarvel-model", "Quarvel model", {"fea"}},
                                       {"application/x-quarvel-compressed", "Quarvel compressed model", {"fez"}}};
    TempFolder data_{"file-types"};
};

TEST_F(FileTypesTest, WritesTheEntriesOnceAndOnlyRewritesWhatChanged) {
    record();
    const fs::path mime = data_ / "mime" / "packages" / "quarvel.xml";
    const fs::path desktop = data_ / "applications" / "quarvel.desktop";
    plat::FileTypeRegistration r = plat::register_file_types(entry_, types_, data_.path());
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.mime_written);
    EXPECT_TRUE(r.desktop_written);
    EXPECT_EQ(read_file(mime),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
              "  <mime-type type=\"application/x-quarvel-model\">\n"
              "    <comment>Quarvel model</comment>\n"
              "    <glob pattern=\"*.fea\"/>\n"
              "  </mime-type>\n"
              "  <mime-type type=\"application/x-quarvel-compressed\">\n"
              "    <comment>Quarvel compressed model</comment>\n"
              "    <glob pattern=\"*.fez\"/>\n"
              "  </mime-type>\n"
              "</mime-info>\n");
    // The program is quoted because of the blank in its path. %f stays outside the quotes, since
    // it is a field code that the desktop replaces with the file to open.
    EXPECT_EQ(read_file(desktop),
              "[Desktop Entry]\nType=Application\nName=Quarvel 6.0\nComment=Finite-element modeller\n"
              "Exec=\"/opt/Quarvel 6.0/quarvel\" %f\nIcon=quarvel\n"
              "MimeType=application/x-quarvel-model;application/x-quarvel-compressed;\n"
              "Terminal=false\nCategories=Science;Engineering;\n");
    // One tool is started for each file written. update-mime-database takes the folder above
    // packages, not the one that holds the file.
    EXPECT_EQ(starts_,
              (std::vector<std::vector<std::string>>{{"update-mime-database", (data_ / "mime").string()},
                                                     {"update-desktop-database", (data_ / "applications").string()}}));

    // The inode number would change if the file were replaced by a new one with the same text, so
    // this checks the flags against the file itself.
    struct stat before {};
    ASSERT_EQ(::stat(mime.c_str(), &before), 0);
    r = plat::register_file_types(entry_, types_, data_.path());
    ASSERT_TRUE(r.ok);
    EXPECT_FALSE(r.mime_written);
    EXPECT_FALSE(r.desktop_written);
    struct stat after {};
    ASSERT_EQ(::stat(mime.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    // Nothing was written the second time, so no tool was started either.
    EXPECT_EQ(starts_.size(), 2u);

    // The comment appears in the MIME file alone, so the desktop file stays as it is and one more
    // tool runs: 2 + 1 = 3.
    types_[0].comment = "Quarvel <model> & more";
    r = plat::register_file_types(entry_, types_, data_.path());
    EXPECT_TRUE(r.mime_written);
    EXPECT_FALSE(r.desktop_written);
    EXPECT_NE(read_file(mime).find("<comment>Quarvel &lt;model&gt; &amp; more</comment>"), std::string::npos);
    EXPECT_EQ(starts_.size(), 3u);
}

TEST_F(FileTypesTest, TheProgramPathIsQuotedForTheExecKey) {
    entry_.program = "/opt/it's \"100%\" $HOME/a\\b`x`";
    // Written as it stands, the line break would begin a second Exec line.
    entry_.name = " Quarvel\nExec=/bin/evil";
    const plat::FileTypeRegistration r = plat::register_file_types(entry_, types_, data_.path(), false);
    ASSERT_TRUE(r.ok) << r.error;
    const std::string text = read_file(data_ / "applications" / "quarvel.desktop");
    // The value is read twice, first as a desktop file string and then by the quoting rules of
    // Exec, and both use backslashes. A quote or a dollar sign therefore needs two backslashes
    // before it, and one backslash becomes four. The percent sign is doubled because a single one
    // starts a field code.
    EXPECT_NE(text.find("\nExec=\"/opt/it's \\\\\"100%%\\\\\" \\\\$HOME/a\\\\\\\\b\\\\`x\\\\`\" %f\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\nName=\\sQuarvel\\nExec=/bin/evil\n"), std::string::npos) << text;
    // The words do occur within the Name line, so the search includes the line break that would
    // make them a key of their own.
    EXPECT_EQ(text.find("\nExec=/bin/evil"), std::string::npos);
}

TEST_F(FileTypesTest, BadEntriesWriteNothing) {
    struct Case {
        const char* name;
        plat::DesktopEntry entry;
        std::vector<plat::FileType> types;
    };
    // The id becomes part of a file name, and "../quarvel" would leave the applications folder. An
    // extension of "*" would claim files of every kind, and a line end in the program would split
    // the Exec line.
    const Case cases[] = {
        {"id with a separator", {"../quarvel", "Q", "", "/opt/q", ""}, types_},
        {"no types", entry_, {}},
        {"not a MIME type", entry_, {{"model", "x", {"fea"}}}},
        {"extension with a glob", entry_, {{"application/x-q", "x", {"*"}}}},
        {"program with a line end", {"quarvel", "Q", "", "/opt/q\nrm", ""}, types_},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const plat::FileTypeRegistration r = plat::register_file_types(c.entry, c.types, data_.path(), false);
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.error.empty());
    }
    // Not even the mime and applications folders may be left behind, so an entry has to be checked
    // in full before the first folder is created.
    EXPECT_TRUE(fs::is_empty(data_.path()));
}

}  // namespace
