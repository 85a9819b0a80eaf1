/*
 * Tests the update check from its stored settings to the user's answer, and then the dialog that
 * offers an update. Most checks run against a small web server in the test itself, with clock,
 * dialog and browser replaced by members of the fixture. StartThread fetches on a worker thread
 * and the answer is handled later as a task on the test's thread, so a test must call finish_check
 * before it looks at results. Settings go through a registry store in a temporary folder, where
 * the tests read back what the checker wrote.
 */
#include "framework/cad/controls/update_checker.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "framework/core/registry.h"
#include "platform/testing/message_box_recorder.h"
#include "platform/testing/scripted_dialog_runner.h"
#include "plat/registry_store.h"
#include "plat/types.h"
#include "plat/ui_thread.h"

namespace {

namespace fs = std::filesystem;

// A one-request-at-a-time web server on the loopback host that answers every
// request with one body and records the request lines it saw.
class LoopbackServer {
public:
    // The port is left at zero, so the system picks a free one, and getsockname reads back which.
    // The thread starts last, when the socket is already listening, so a request made right after
    // construction is not refused.
    explicit LoopbackServer(std::string body) : body_(std::move(body)) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        listen(fd_, 4);
        thread_ = std::thread([this] { serve(); });
    }
    // The thread usually sits in accept. Setting stop_ alone would not wake it; shutting the
    // socket down makes accept fail, serve returns and the join can end. A held answer must be
    // released before this point, or the join waits for ever.
    ~LoopbackServer() {
        stop_ = true;
        shutdown(fd_, SHUT_RDWR);
        close(fd_);
        thread_.join();
    }

    std::string address() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // Returns a copy made under the lock, because the server thread may be adding a line at the
    // same time.
    std::vector<std::string> requests() {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    // The next answer waits until release is called.
    void hold() { held_ = true; }
    // A promise can be set only once and gives out its future only once, so hold and release work
    // for one request per server.
    void release() { gate_.set_value(); }

private:
    void serve() {
        while (!stop_) {
            const int client = accept(fd_, nullptr, nullptr);
            if (client < 0) return;
            std::string request;
            char buffer[1024];
            // A request can arrive in several pieces, so reading goes on until the blank line that
            // ends its headers, or until the client closes or fails.
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = read(client, buffer, sizeof buffer);
                if (n <= 0) break;
                request.append(buffer, std::size_t(n));
            }
            {
                std::lock_guard lock(mutex_);
                // Recorded before the wait below, so a test can see that a request has arrived
                // while its answer is still held.
                requests_.push_back(request.substr(0, request.find("\r\n")));
            }
            // The exchange clears the flag as it reads it, so only one request waits and later
            // ones are answered at once.
            if (held_.exchange(false)) gate_.get_future().wait();
            const std::string reply = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n"
                                      "Content-Length: " +
                                      std::to_string(body_.size()) + "\r\n\r\n" + body_;
            (void)!write(client, reply.data(), reply.size());
            close(client);
        }
    }

    std::string body_;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<bool> held_{false};
    std::promise<void> gate_;
    std::mutex mutex_;
    std::vector<std::string> requests_;
    std::thread thread_;
};

// The key that Init works out from the program name the tests pass to it. The tests use it to
// reach the same values from outside.
constexpr const char* kKey = "Software\\Orvexa\\Quarvel 6.0";

class UpdateCheckerTest : public ::testing::Test {
protected:
    // The folder name holds the process id and the test's name, so tests neither share settings
    // nor find those of an earlier run. The callbacks read day_ and choice_ when they are called,
    // so a test can change both after Init.
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("quarvel-update-" + std::to_string(getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        store_ = std::make_unique<plat::RegistryStore>(folder_);
        state_.store = store_.get();
        state_.now = [this] { return day_; };
        state_.program_version = [] { return std::string("6.001"); };
        state_.ask_update = [this] {
            ++dialogs_;
            return choice_;
        };
        state_.open_address = [this](const std::string& address) {
            opened_.push_back(address);
            return true;
        };
        state_.update_history_address = "https://www.orvexa.example/whatsnew";
    }
    // The order matters: once the workers are joined they can post nothing more, the posted tasks
    // then run while the fixture still exists, and only after that does the folder with their
    // settings go.
    void TearDown() override {
        state_.join_workers();
        plat::run_posted_ui_tasks();
        fs::remove_all(folder_);
    }

    GKT_Registry user_key() {
        GKT_Registry registry(*store_);
        registry.open_key(kKey, true, plat::KEY_ALL_ACCESS);
        return registry;
    }
    // Storing 0 means the first-start question was answered with No. With automatic_answered false
    // the value stays absent, which is the state in which Init may ask.
    void configure(const std::string& server, bool automatic_answered = true) {
        GKT_Registry registry = user_key();
        registry.write_string(CUpdateChecker::kAddressValue, server);
        if (automatic_answered) registry.write_int("CheckWebAutomatic", 0);
    }
    // Runs a check to its end: the worker's fetch, then the answer on this thread.
    void finish_check() {
        // The worker posts its answer, so it has to be joined first; running the tasks earlier
        // could miss it.
        state_.join_workers();
        plat::run_posted_ui_tasks();
    }

    fs::path folder_;
    std::unique_ptr<plat::RegistryStore> store_;
    CUpdateCheckState state_;
    // Time is a count of days with a fraction, so a test moves the clock by adding to it.
    double day_ = 45000.25;
    int dialogs_ = 0;
    // Left at its default, this is a cancelled dialog.
    GKT_UpdateChoice choice_;
    std::vector<std::string> opened_;
};

// Blanks become hyphens inside the program name, and an underscore follows both the name and the
// version.
TEST(UpdateChecker, QueryParametersReplaceBlanks) {
    EXPECT_EQ(CUpdateChecker::BuildUpdateQueryParameters("Quarvel 6.0", "6.001"), "Quarvel-6.0_6.001_");
    EXPECT_EQ(CUpdateChecker::BuildUpdateQueryParameters("A B C", "Old"), "A-B-C_Old_");
}

TEST(UpdateChecker, OnlyHttpsOrLoopbackAddressesAreAsked) {
    struct Case {
        const char* address;
        bool allowed;
    };
    // Plain http is allowed only when the whole host is a loopback one. A name that merely begins
    // like one is refused, and so is a port with more text after its digits. Text before an @ is
    // not part of the host, and the scheme may be in capitals. An https address still needs a
    // host.
    const Case cases[] = {
        {"https://updates.orvexa.example//IUpdate/IUpdate.dll?UpdateAvailable?x", true},
        {"HTTPS://Updates.Orvexa.Example/", true},
        {"http://updates.orvexa.example/", false},
        {"http://127.0.0.1:8080/", true},
        {"http://localhost/", true},
        {"http://[::1]:99/", true},
        {"http://127.0.0.1.evil.example/", false},
        {"http://127.0.0.1:8080.evil.example/", false},
        {"http://user@127.0.0.1/", true},
        {"ftp://updates.orvexa.example/", false},
        {"https://", false},
        {"updates.orvexa.example", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(plat::http_address_allowed(c.address), c.allowed);
    }
    // The fetch applies the same rule itself, so a caller that did not ask first gets the status
    // refused.
    const plat::HttpLine refused = plat::http_first_line("http://updates.orvexa.example/x");
    EXPECT_EQ(refused.status, plat::HttpLine::Status::refused);
}

TEST_F(UpdateCheckerTest, WithoutAConfiguredServerNothingIsAskedOrChecked) {
    plat::fake::MessageBoxRecorder boxes;
    CUpdateChecker checker(state_);
    checker.Init("Quarvel 6.0", false);
    EXPECT_EQ(state_.registry_key, kKey);
    EXPECT_TRUE(state_.query_address.empty());
    EXPECT_TRUE(boxes.boxes().empty());
    // Even mode 1, the user's own check, does not start without an address.
    EXPECT_FALSE(checker.StartThread(1));

    // The user's own check says why nothing is checked and where the
    // address is set, and fetches nothing.
    int fetched = 0;
    state_.fetch = [&](const std::string&) {
        ++fetched;
        return plat::HttpLine{};
    };
    checker.CheckNow();
    // Without this a worker's fetch could still be on its way and the count of zero would prove
    // nothing.
    finish_check();
    EXPECT_EQ(fetched, 0);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    const std::string& text = boxes.boxes()[0].text;
    // Searching backwards from position 0 can match only at the start, so this tests how the text
    // begins. The parts after it are looked for anywhere.
    EXPECT_EQ(text.rfind("No update address is configured: Quarvel 6.0 cannot check for updates.", 0), 0u) << text;
    for (const std::string& part :
         {std::string("\"UpdateAddress\" (an https:// address"), std::string("HKEY_CURRENT_USER\\Software\\Orvexa\\Quarvel 6.0"),
          (folder_ / "HKEY_CURRENT_USER/Software/Orvexa/Quarvel 6.0/.values").string()})
        EXPECT_NE(text.find(part), std::string::npos) << part;
}

TEST_F(UpdateCheckerTest, FirstStartAsksOnceAndNoSwitchesAutomaticChecksOff) {
    LoopbackServer server("NO_UPDATE\r\n");
    configure(server.address(), false);
    plat::fake::MessageBoxRecorder boxes;
    boxes.answer_next(plat::IDNO);
    CUpdateChecker checker(state_);
    checker.Init("Quarvel 6.0", false);
    finish_check();
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text.rfind("Would you like to enable automatic updates feature?", 0), 0u);
    EXPECT_NE(boxes.boxes()[0].text.find("Quarvel 6.0 will connect to Orvexa"), std::string::npos);
    // The default of -1 tells a stored No, which is 0, from a value that was never written.
    EXPECT_EQ(user_key().read_int("CheckWebAutomatic", -1), 0);
    EXPECT_TRUE(server.requests().empty());

    // The choice is stored: a second start asks nothing, and a manual check still works.
    CUpdateChecker again(state_);
    again.Init("Quarvel 6.0", false);
    EXPECT_EQ(boxes.boxes().size(), 1u);
    // Automatic checks are now off, yet mode 1 still runs: the setting holds back only checks the
    // program starts by itself.
    ASSERT_TRUE(again.StartThread(1));
    finish_check();
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0],
              "GET //IUpdate/IUpdate.dll?UpdateAvailable?Quarvel-6.0_6.001_ HTTP/1.1");
    ASSERT_EQ(boxes.boxes().size(), 2u);
    EXPECT_EQ(boxes.boxes()[1].text, "This is the latest version available");
}

TEST_F(UpdateCheckerTest, RepliesOfTheServerAsEachModeAnswersThem) {
    struct Case {
        const char* body;
        int mode;
        const char* message;  // empty: no message
        bool next_check_moved;
        int dialogs;
    };
    // Mode 0 is the automatic check and mode 1 the user's own. Only an automatic NO_UPDATE moves
    // the next check. Problems are reported only in mode 1, and an empty first line is silent even
    // there. An available update opens the dialog in both modes, also when more text follows the
    // word.
    const Case cases[] = {
        {"NO_UPDATE", 0, "", true, 0},
        {"NO_UPDATE", 1, "This is the latest version available", false, 0},
        {"NOT_FOUND", 1,
         "Unable to determine update status\nPlease visit the Orvexa Website to determine\nif updates are available",
         false, 0},
        {"NOT_FOUND", 0, "", false, 0},
        {"<html>", 1, "Error\nPlease contact technical support", false, 0},
        {"<html>", 0, "", false, 0},
        {"", 1, "", false, 0},
        {"YES_UPDATE http://x/setup.exe", 0, "", false, 1},
        {"YES_UPDATE", 1, "", false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.body) + " mode " + std::to_string(c.mode));
        // The second line is there to show that only the first one of the reply is judged.
        LoopbackServer server(std::string(c.body) + "\r\nsecond line\r\n");
        // state_ and the store outlive each pass, so the stored date, the registry key and the
        // dialog count are reset. Otherwise a date written by the first case would make later ones
        // seem to have moved the next check.
        user_key().delete_value("CheckWebDateTime");
        configure(server.address());
        state_.registry_key.clear();
        dialogs_ = 0;
        plat::fake::MessageBoxRecorder boxes;
        CUpdateChecker checker(state_);
        checker.Init("Quarvel 6.0", false);
        ASSERT_TRUE(checker.StartThread(c.mode));
        finish_check();
        if (*c.message) {
            ASSERT_EQ(boxes.boxes().size(), 1u);
            EXPECT_EQ(boxes.boxes()[0].text, c.message);
        } else {
            EXPECT_TRUE(boxes.boxes().empty());
        }
        EXPECT_EQ(user_key().value_exists("CheckWebDateTime"), c.next_check_moved);
        EXPECT_EQ(dialogs_, c.dialogs);
        EXPECT_TRUE(opened_.empty());  // the dialog was cancelled
    }
}

TEST_F(UpdateCheckerTest, ChoicesOfTheUpdateDialog) {
    LoopbackServer server("YES_UPDATE\r\n");
    configure(server.address());
    CUpdateChecker checker(state_);
    checker.Init("Quarvel 6.0", false);

    // Install now opens the maker's page; nothing is downloaded or run.
    choice_ = {true, GKT_UpdateChoice::install_now, 1};
    ASSERT_TRUE(checker.StartThread(1));
    finish_check();
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(opened_[0], "https://www.orvexa.example/whatsnew");

    // Notify in 7 days: no automatic check is due before then.
    user_key().write_int("CheckWebAutomatic", 1);
    choice_ = {true, GKT_UpdateChoice::notify_later, 7};
    ASSERT_TRUE(checker.StartThread(1));
    finish_check();
    // The next check is set for 45000.25 + 7 = 45007.25. The clock first stands at 45007.15, just
    // short of it, and then at 45007.35.
    day_ += 6.9;
    EXPECT_FALSE(checker.UpdateCheckIsDue());
    day_ += 0.2;
    EXPECT_TRUE(checker.UpdateCheckIsDue());

    // Never again switches automatic checks off.
    choice_ = {true, GKT_UpdateChoice::never, 1};
    ASSERT_TRUE(checker.StartThread(1));
    finish_check();
    EXPECT_FALSE(checker.AutomaticUpdatesEnabled());
}

TEST_F(UpdateCheckerTest, SwitchingAutomaticChecksOnMakesACheckDue) {
    CUpdateChecker checker(state_);
    configure("https://updates.orvexa.example");
    checker.Init("Quarvel 6.0", true);
    checker.SetNextUpdateCheck(3);
    EXPECT_FALSE(checker.UpdateCheckIsDue());
    // The clock does not move in this test. The check becomes due because switching on removes the
    // stored date, which was three days ahead.
    checker.ToggleAutomaticUpdates();
    EXPECT_TRUE(checker.AutomaticUpdatesEnabled());
    EXPECT_FALSE(user_key().value_exists("CheckWebDateTime"));
    EXPECT_TRUE(checker.UpdateCheckIsDue());
    checker.ToggleAutomaticUpdates();
    EXPECT_FALSE(checker.AutomaticUpdatesEnabled());
}

TEST_F(UpdateCheckerTest, AChecksWhileAnotherWaitsForTheServerEndsSilently) {
    LoopbackServer server("NO_UPDATE\r\n");
    configure(server.address());
    server.hold();
    plat::fake::MessageBoxRecorder boxes;
    CUpdateChecker checker(state_);
    checker.Init("Quarvel 6.0", false);
    ASSERT_TRUE(checker.StartThread(0));
    // Wait until the first check's request is at the server.
    for (int i = 0; i < 500 && server.requests().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(server.requests().size(), 1u);
    // The second check does start, so StartThread returns true, but it ends without a request of
    // its own or a message.
    ASSERT_TRUE(checker.StartThread(1));
    // Released before finish_check, which joins the workers and would otherwise wait for ever on
    // the held reply.
    server.release();
    finish_check();
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_TRUE(boxes.boxes().empty());  // the manual check said nothing
    // An automatic NO_UPDATE stores the next date and a manual one does not, so this value comes
    // from the first check.
    EXPECT_TRUE(user_key().value_exists("CheckWebDateTime"));
}

TEST_F(UpdateCheckerTest, SwitchedOffCheckerStartsNothing) {
    LoopbackServer server("YES_UPDATE\r\n");
    configure(server.address(), false);
    plat::fake::MessageBoxRecorder boxes;
    CUpdateChecker checker(state_);
    // With true as the second argument Init does not ask the first-start question, although no
    // answer is stored, and StartThread refuses even a manual check. The server would answer
    // YES_UPDATE, so a request that slipped through would show.
    checker.Init("Quarvel 6.0", true);
    EXPECT_FALSE(checker.StartThread(1));
    checker.RunUpdater();
    finish_check();
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_TRUE(server.requests().empty());
    EXPECT_TRUE(opened_.empty());
}

TEST_F(UpdateCheckerTest, UnreachableServerIsReportedOnlyToAManualCheck) {
    // A port nothing listens on.
    int port = 0;
    {
        // The server is used only to be given a free port. It is gone at the end of this block, so
        // a connection to that port finds no listener.
        LoopbackServer probe("");
        port = std::stoi(probe.address().substr(probe.address().rfind(':') + 1));
    }
    configure("http://127.0.0.1:" + std::to_string(port));
    plat::fake::MessageBoxRecorder boxes;
    CUpdateChecker checker(state_);
    checker.Init("Quarvel 6.0", false);
    // Both modes start and both fail to connect; they differ only in whether the user is told.
    ASSERT_TRUE(checker.StartThread(0));
    finish_check();
    EXPECT_TRUE(boxes.boxes().empty());
    ASSERT_TRUE(checker.StartThread(1));
    finish_check();
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "You must activate your Internet connection, before using this feature");
}

TEST_F(UpdateCheckerTest, InstalledVersionRecordWinsOverTheProgramsOwn) {
    // The same key path under the machine's root holds the installed version. It is written before
    // Init, because Init builds the query: 6.018 appears in it and not the 6.001 from
    // program_version. The slash at the end of the configured address adds no third one to the
    // path.
    GKT_Registry machine(*store_);
    machine.set_root(plat::HKEY_LOCAL_MACHINE);
    machine.open_key(kKey, true, plat::KEY_ALL_ACCESS);
    machine.write_string("Version", "6.018");
    configure("https://updates.orvexa.example/");
    CUpdateChecker checker(state_);
    checker.Init("Quarvel 6.0", true);
    EXPECT_EQ(state_.query_address,
              "https://updates.orvexa.example//IUpdate/IUpdate.dll?UpdateAvailable?Quarvel-6.0_6.018_");
}

}  // namespace

namespace {

using Dialog = CUpdateAvailableDialog;

TEST(UpdateAvailableDialog, SpinningTheDaysChoosesNotifyAndOkReturnsTheChoice) {
    plat::fake::ScriptedDialogRunner runner;
    // The script is registered first and runs while Ask shows the dialog, since Ask returns only
    // after the dialog is closed.
    runner.expect(Dialog::IDD, [](plat::fake::DialogDriver& d) {
        EXPECT_EQ(d.dialog().IsDlgButtonChecked(Dialog::IDC_INSTALL), 1);
        EXPECT_FALSE(d.item(Dialog::IDC_IMPORTANT)->IsWindowVisible());
        // The days start at 1, so two steps give the 3 expected below. Spinning also moves the
        // choice from install to notify without a click on it.
        d.spin(Dialog::IDC_SPIN, 1);
        d.spin(Dialog::IDC_SPIN, 1);
        EXPECT_EQ(d.dialog().IsDlgButtonChecked(Dialog::IDC_NOTIFY), 1);
        EXPECT_EQ(d.dialog().IsDlgButtonChecked(Dialog::IDC_INSTALL), 0);
        d.click(plat::IDOK);
    });
    const GKT_UpdateChoice choice = Dialog::Ask("https://www.orvexa.example/whatsnew");
    EXPECT_TRUE(choice.ok);
    EXPECT_EQ(choice.choice, GKT_UpdateChoice::notify_later);
    EXPECT_EQ(choice.days, 3);
    ASSERT_EQ(runner.shown().size(), 1u);
    EXPECT_EQ(runner.shown()[0].caption, "Free Update Available !");
}

TEST(UpdateAvailableDialog, DaysOutsideOneToSixtyAreRefused) {
    // The values just outside each end of the range. The runner and the recorder are made anew in
    // each pass, so their counts start from zero.
    for (const char* days : {"0", "61"}) {
        SCOPED_TRACE(days);
        plat::fake::MessageBoxRecorder boxes;
        plat::fake::ScriptedDialogRunner runner;
        runner.expect(Dialog::IDD, [days](plat::fake::DialogDriver& d) {
            d.click(Dialog::IDC_NOTIFY);
            d.type(Dialog::IDC_DAYS, days);
            d.click(plat::IDOK);  // refused: the dialog stays open
            EXPECT_NE(d.dialog().GetSafeHwnd(), plat::WindowHandle(0));
            // The upper end itself is accepted: the box count of 1 below shows that this second OK
            // raised no message.
            d.type(Dialog::IDC_DAYS, "60");
            d.click(plat::IDOK);
        });
        const GKT_UpdateChoice choice = Dialog::Ask("");
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, "Please enter an integer between 1 and 60.");
        EXPECT_TRUE(choice.ok);
        EXPECT_EQ(choice.days, 60);
    }
}

TEST(UpdateAvailableDialog, CancelStoresNothing) {
    plat::fake::ScriptedDialogRunner runner;
    runner.expect(Dialog::IDD, [](plat::fake::DialogDriver& d) { d.click(plat::IDCANCEL); });
    // Callers must look at ok before the other fields, because cancelling is reported only there.
    EXPECT_FALSE(Dialog::Ask("x").ok);
}

}  // namespace
