#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "framework/cad/controls/hyperlink_static.h"
#include "framework/cad/controls/tips_dialog.h"
#include "plat/dialog.h"
#include "plat/http.h"

namespace plat {
class RegistryStore;
}

// What the user chose in the dialog of an available update.
struct GKT_UpdateChoice {
    enum : int { install_now = 0, notify_later = 1, never = 2 };
    bool ok = false;  // false: cancelled, nothing is stored
    int choice = install_now;
    int days = 1;
};

// The settings and services all update checkers of the program share. Strings
// are written on the user-interface thread before any check starts; the worker
// only reads them.
class CUpdateCheckState {
public:
    CUpdateCheckState();
    ~CUpdateCheckState();  // waits for a running worker
    CUpdateCheckState(const CUpdateCheckState&) = delete;
    CUpdateCheckState& operator=(const CUpdateCheckState&) = delete;

    // The program's one state.
    static CUpdateCheckState& shared();

    // Not owned; must outlive the checks. Null: no settings, so no checks.
    const plat::RegistryStore* store = nullptr;
    // "Software\\Orvexa\\" + product key; empty until initialised.
    std::string registry_key;
    std::string query_address;
    std::string product_key;
    // The maker's page of the update, shown instead of running an installer.
    std::string update_history_address;

    // Services, replaceable for tests. fetch runs on the worker.
    std::function<plat::HttpLine(const std::string& address)> fetch;
    // Opens a web address in the user's browser.
    std::function<bool(const std::string& address)> open_address;
    // The dialog of an available update (user-interface thread); by default
    // CUpdateAvailableDialog.
    std::function<GKT_UpdateChoice()> ask_update;
    // The current local time as a day number (days since 30 December 1899).
    std::function<double()> now;
    // The version of the running program, used when no installed version is recorded.
    std::function<std::string()> program_version;

    // Waits until every worker has ended (tests, shutdown).
    void join_workers();

private:
    friend class CUpdateChecker;
    std::atomic_flag busy_ = ATOMIC_FLAG_INIT;
    std::mutex workers_mutex_;
    std::condition_variable workers_done_;
    int workers_ = 0;
};

// The update check: asks the configured update server whether a newer release
// of the product exists, at most once a day when automatic checks are on and
// whenever the user asks. The server is a setting ("UpdateAddress" under the
// product's key); while it is empty no check runs. An available update opens
// the maker's page in the browser: nothing downloaded is ever run.
class CUpdateChecker {
public:
    explicit CUpdateChecker(CUpdateCheckState& state = CUpdateCheckState::shared());

    // The fixed path and query of the server's question.
    static constexpr const char* kQueryPath = "//IUpdate/IUpdate.dll?UpdateAvailable?";
    static constexpr const char* kAddressValue = "UpdateAddress";

    void Init(const char* productKey, bool switchedOff);
    // The user's check: without an update address it says so, and where the
    // address is set, instead of checking.
    void CheckNow();
    bool HasUpdateAddress() const { return !state_.query_address.empty(); }
    // What the user reads when no update address is configured.
    std::string NoUpdateAddressText() const;
    void CheckAutomatic() { StartThread(0); }
    // mode 1 manual, 0 automatic.
    bool StartThread(int mode);

    bool AutomaticUpdatesEnabled() const;
    void SetAutomaticUpdates(bool on);
    void ToggleAutomaticUpdates();
    void SetNextUpdateCheck(int days);
    bool UpdateCheckIsDue() const;
    // Shows the maker's update page.
    void RunUpdater();

    bool is_switched_off() const { return switched_off_; }
    CUpdateCheckState& state() { return state_; }

    // The worker's body; posts the answer to the user-interface thread. Answers 0.
    static int UpdateCheckThreadProc(CUpdateCheckState& state, int mode);
    // "<product key, blanks as '-'>_<version>_".
    static std::string BuildUpdateQueryParameters(const std::string& productKey, const std::string& version);

private:
    CUpdateCheckState& state_;
    bool switched_off_ = false;
};

// The address behind the update dialog's link; set before Init.
void SetUpdateHistoryAddress(const char* address, CUpdateCheckState& state = CUpdateCheckState::shared());

// The dialog of a found update: install (open the maker's page), be reminded
// after a number of days, or never be asked again.
class CUpdateAvailableDialog : public CTipsDialog {
public:
    enum : int {
        IDD = 10010,
        IDC_NEVER = 16371,
        IDC_NOTIFY = 16372,
        IDC_INSTALL = 16373,
        IDC_IMPORTANT = 16369,
        IDC_SPIN = 16370,
        IDC_DAYS = 16390,
        IDC_LINK = 16408,
        IDC_LINK_CURSOR = 16006,
    };

    explicit CUpdateAvailableDialog(std::string history_address);

    bool OnInitDialog() override;
    void DoDataExchange(plat::DataExchange* pDX) override;
    bool OnNotify(plat::NotifyMessage& message, long& result) override;

    int m_days = 1;
    int m_choice = GKT_UpdateChoice::install_now;

    // Runs the dialog modally; the choice, or not ok when cancelled.
    static GKT_UpdateChoice Ask(const std::string& history_address);

private:
    std::string history_address_;
    CHyperLinkStatic m_link;
};
