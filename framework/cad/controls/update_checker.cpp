/*
 * Asks a configured server whether a newer release exists and acts on its one-line answer, keeping
 * the on/off choice and the date of the next check in the user's settings. Init derives the query
 * address, asks once for permission and starts an automatic check when one is due, while CheckNow
 * starts a manual one. StartThread counts and detaches a worker, which fetches the line and posts
 * it to the user-interface thread, where handle_reply shows dialogs or stores the next date.
 * Checkers given the same CUpdateCheckState share its addresses, its busy flag and its worker
 * count.
 */
#include "framework/cad/controls/update_checker.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <system_error>
#include <thread>
#include <utility>

#include "framework/core/registry.h"
#include "framework/core/version.h"
#include "plat/message_box.h"
#include "plat/registry_store.h"
#include "plat/types.h"
#include "plat/ui_thread.h"

namespace {

// Presence matters as well as value: Init puts its question only while this value is missing, so a
// stored 0 is a remembered refusal, not an unset choice.
constexpr const char* kAutomaticValue = "CheckWebAutomatic";
constexpr const char* kDateTimeValue = "CheckWebDateTime";
constexpr const char* kMakerRoot = "Software\\Orvexa\\";

// Days from 1970-01-01 to the civil date (proleptic Gregorian).
long days_from_civil(long y, unsigned m, unsigned d) {
    // January and February count as months 10 and 11 of the year before, so a leap day falls at
    // the end of the year and the month formula needs no leap test. 1 January 1970 becomes year
    // 1969: era 4, yoe 369, doy 306, doe 135080, and 4 * 146097 + 135080 - 719468 = 0.
    y -= m <= 2;
    // Division truncates toward zero, so negative years are first moved down by 399 to get the
    // floor; yoe then stays within 0 to 399.
    const long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + long(doe) - 719468;
}

// Whole days plus the part of the day gone by, in local time: 1 January 1970 at 18:00 gives
// 25569.75. Being local, the number jumps when daylight saving changes.
double local_day_number() {
    const std::time_t t = std::time(nullptr);
    std::tm lt{};
    localtime_r(&t, &lt);
    const long days = days_from_civil(lt.tm_year + 1900L, unsigned(lt.tm_mon + 1), unsigned(lt.tm_mday)) -
                      days_from_civil(1899, 12, 30);
    return double(days) + (lt.tm_hour * 3600.0 + lt.tm_min * 60.0 + lt.tm_sec) / 86400.0;
}

// The stored date-time record: the day number, then a status of 0 (valid).
GKT_Binary12 pack_date(double day) {
    GKT_Binary12 bytes{};
    std::memcpy(bytes.data(), &day, sizeof day);
    return bytes;
}

double unpack_date(const GKT_Binary12& bytes) {
    double day = 0.0;
    std::memcpy(&day, bytes.data(), sizeof day);
    return day;
}

// A registry object on the state's key, or false when there is no key to use.
bool open_settings(const CUpdateCheckState& state, GKT_Registry& registry, bool create) {
    if (!state.store || state.registry_key.empty()) return false;
    return registry.open_key(state.registry_key, create, plat::KEY_ALL_ACCESS);
}

// Without a store or key the answer is off, but a key that cannot be opened, or one without the
// value, counts as on. The store is tested before GKT_Registry is built, since that dereferences
// it.
bool automatic_enabled(const CUpdateCheckState& state) {
    if (!state.store || state.registry_key.empty()) return false;
    GKT_Registry registry(*state.store);
    if (!open_settings(state, registry, false)) return true;
    return registry.read_int(kAutomaticValue, 1) > 0;
}

// Switching either way also deletes the date of the next check, so after switching on a check is
// due at once.
void set_automatic(const CUpdateCheckState& state, bool on) {
    if (!state.store || state.registry_key.empty()) return;
    GKT_Registry registry(*state.store);
    if (!open_settings(state, registry, true)) return;
    registry.write_int(kAutomaticValue, on ? 1 : 0);
    registry.delete_value(kDateTimeValue);
}

// Counts from the present moment, time of day included: at 45000.75 one day stores 45001.75, and
// the check becomes due only after that.
void set_next_check(const CUpdateCheckState& state, int days) {
    if (!state.store || state.registry_key.empty()) return;
    GKT_Registry registry(*state.store);
    if (!open_settings(state, registry, true)) return;
    registry.write_binary12(kDateTimeValue, pack_date(state.now() + days));
}

void show(const std::string& text, unsigned flags = plat::MB_OK) { plat::message_box(text, std::string(), flags); }

// The answer of the server, on the user-interface thread.
void handle_reply(CUpdateCheckState& state, int mode, const plat::HttpLine& reply) {
    const bool manual = mode == 1;
    using Status = plat::HttpLine::Status;
    // A failed automatic check stays silent and leaves the stored date alone, so it is still due
    // at the next Init.
    if (reply.status == Status::unreachable) {
        if (manual) show("You must activate your Internet connection, before using this feature");
        return;
    }
    if (reply.status != Status::ok) {
        if (manual) show(reply.error, plat::MB_OK | plat::MB_ICONERROR);
        return;
    }
    if (reply.line.empty()) return;
    if (reply.line.find("YES_UPDATE") != std::string::npos) {
        // Without a dialog service the default choice has ok false and ends like a cancelled
        // dialog: nothing is stored, and a later check can offer the update again.
        const GKT_UpdateChoice choice = state.ask_update ? state.ask_update() : GKT_UpdateChoice{};
        if (!choice.ok) return;
        switch (choice.choice) {
            case GKT_UpdateChoice::install_now:
                if (state.open_address && !state.update_history_address.empty())
                    state.open_address(state.update_history_address);
                break;
            case GKT_UpdateChoice::notify_later: set_next_check(state, choice.days); break;
            case GKT_UpdateChoice::never: set_automatic(state, false); break;
            default: break;
        }
        return;
    }
    // Only the automatic check moves the date on by a day; a manual one informs the user and
    // leaves the automatic schedule as it was.
    if (reply.line.find("NO_UPDATE") != std::string::npos) {
        if (manual)
            show("This is the latest version available");
        else
            set_next_check(state, 1);
        return;
    }
    if (!manual) return;
    if (reply.line.find("NOT_FOUND") != std::string::npos)
        show("Unable to determine update status\nPlease visit the Orvexa Website to determine\nif updates are available");
    else
        show("Error\nPlease contact technical support");
}

}  // namespace

// The ask_update lambda keeps this and reads update_history_address when the dialog opens, so an
// address set after construction still counts, but a copied state would call back into the old
// one.
CUpdateCheckState::CUpdateCheckState()
    : fetch([](const std::string& address) { return plat::http_first_line(address); }),
      ask_update([this] { return CUpdateAvailableDialog::Ask(update_history_address); }),
      now(local_day_number),
      program_version([] { return GetProgramVersionText(false); }) {}

CUpdateCheckState::~CUpdateCheckState() { join_workers(); }

CUpdateCheckState& CUpdateCheckState::shared() {
    static CUpdateCheckState state;
    return state;
}

void CUpdateCheckState::join_workers() {
    std::unique_lock lock(workers_mutex_);
    workers_done_.wait(lock, [this] { return workers_ == 0; });
}

CUpdateChecker::CUpdateChecker(CUpdateCheckState& state) : state_(state) {}

// Product key "Quarvel Pro" and version "3.2" give "Quarvel-Pro_3.2_".
std::string CUpdateChecker::BuildUpdateQueryParameters(const std::string& productKey, const std::string& version) {
    std::string key = productKey;
    for (char& c : key)
        if (c == ' ') c = '-';
    return key + "_" + version + "_";
}

void CUpdateChecker::Init(const char* productKey, bool switchedOff) {
    switched_off_ = switchedOff;
    const std::string key = productKey ? productKey : "";
    // The first product key wins for the shared state: later calls, from other checkers too, keep
    // the key and the query address derived from it.
    if (state_.product_key.empty()) state_.product_key = key;
    if (state_.registry_key.empty() && state_.store && !key.empty()) {
        state_.registry_key = kMakerRoot + key;
        // The installer's record of the installed version, when there is one;
        // otherwise the running program knows its own.
        std::string version;
        // An opened machine key decides even when it lacks the value: the version in the query is
        // then "Old", not the running program's.
        GKT_Registry machine(*state_.store);
        machine.set_root(plat::HKEY_LOCAL_MACHINE);
        if (machine.open_key(state_.registry_key, false, plat::KEY_READ))
            version = machine.read_string("Version", "Old");
        else
            version = state_.program_version ? state_.program_version() : std::string();
        GKT_Registry user(*state_.store);
        std::string server;
        if (user.open_key(state_.registry_key, false, plat::KEY_READ)) server = user.read_string(kAddressValue, "");
        while (!server.empty() && server.back() == '/') server.pop_back();
        state_.query_address.clear();
        if (!server.empty() && !version.empty())
            state_.query_address = server + kQueryPath + BuildUpdateQueryParameters(key, version);
    }
    // Nothing could be checked without a server: then there is nothing to ask either.
    if (!switched_off_ && !state_.registry_key.empty() && !state_.query_address.empty()) {
        GKT_Registry registry(*state_.store);
        const bool asked =
            registry.open_key(state_.registry_key, false, plat::KEY_READ) && registry.value_exists(kAutomaticValue);
        // Either answer writes the value, 1 or 0, so the question is not put again at the next
        // start.
        if (!asked) {
            const int answer = plat::message_box(
                "Would you like to enable automatic updates feature?\n\nIf you choose YES, " + state_.product_key +
                    " will connect to Orvexa\nwebsite once a day to check if there is a free update or patch "
                    "available.\n\nNo personal information will be transmitted - only program name and version "
                    "number.\n\nYou can also enable or disable this feature at any time by going to\nHelp -> Product "
                    "Updates menu option",
                std::string(), plat::MB_YESNO | plat::MB_ICONQUESTION);
            SetAutomaticUpdates(answer == plat::IDYES);
        }
    }
    // The switch-off and a missing query address need no test here, because StartThread turns both
    // away.
    if (AutomaticUpdatesEnabled() && UpdateCheckIsDue()) CheckAutomatic();
}

std::string CUpdateChecker::NoUpdateAddressText() const {
    const std::string product = state_.product_key.empty() ? std::string("The program") : state_.product_key;
    std::string where = "HKEY_CURRENT_USER\\" + (state_.registry_key.empty() ? kMakerRoot + product : state_.registry_key);
    if (state_.store) {
        std::string folder = state_.registry_key.empty() ? kMakerRoot + product : state_.registry_key;
        std::replace(folder.begin(), folder.end(), '\\', '/');
        where += ", kept in " + (state_.store->folder() / "HKEY_CURRENT_USER" / folder / ".values").string();
    }
    return "No update address is configured: " + product +
           " cannot check for updates.\n\nSet the text value \"" + kAddressValue +
           "\" (an https:// address of the update server) under " + where + ".";
}

void CUpdateChecker::CheckNow() {
    if (switched_off_) return;
    if (!HasUpdateAddress()) {
        show(NoUpdateAddressText(), plat::MB_OK | plat::MB_ICONINFORMATION);
        return;
    }
    StartThread(1);
}

// True says that a worker was started, not that it asks the server: one that finds busy_ set ends
// without a fetch or a message.
bool CUpdateChecker::StartThread(int mode) {
    if (switched_off_) return false;
    if (state_.registry_key.empty() || state_.query_address.empty()) return false;
    CUpdateCheckState& state = state_;
    {
        std::lock_guard lock(state.workers_mutex_);
        // Counted before the thread exists; otherwise join_workers could see 0 and let the state
        // be destroyed while a worker is just starting.
        ++state.workers_;
    }
    // Detached: the user-interface thread never waits for the server. The state
    // outlives its workers (its destructor waits for them).
    try {
        std::thread([&state, mode] {
            UpdateCheckThreadProc(state, mode);
            // Notifying with the mutex held keeps a waiting destructor from going on and
            // destroying the condition variable before notify_all has returned.
            std::lock_guard lock(state.workers_mutex_);
            --state.workers_;
            state.workers_done_.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        // No thread was started to lower the count, and a count left standing would keep
        // join_workers waiting forever.
        std::lock_guard lock(state.workers_mutex_);
        --state.workers_;
        return false;
    }
    return true;
}

int CUpdateChecker::UpdateCheckThreadProc(CUpdateCheckState& state, int mode) {
    // Testing and claiming the flag is one atomic step, so of two workers starting together only
    // one goes on. The other leaves without clearing the flag, which belongs to the first.
    if (state.busy_.test_and_set()) return 0;
    plat::HttpLine reply = state.fetch ? state.fetch(state.query_address) : plat::HttpLine{};
    // The flag stays set until the answer has been shown, so that no second
    // check starts while its dialog is open.
    plat::post_to_ui([&state, mode, reply = std::move(reply)] {
        handle_reply(state, mode, reply);
        state.busy_.clear();
    });
    return 0;
}

bool CUpdateChecker::AutomaticUpdatesEnabled() const { return automatic_enabled(state_); }

void CUpdateChecker::SetAutomaticUpdates(bool on) { set_automatic(state_, on); }

void CUpdateChecker::ToggleAutomaticUpdates() {
    if (state_.registry_key.empty()) return;
    SetAutomaticUpdates(!AutomaticUpdatesEnabled());
}

void CUpdateChecker::SetNextUpdateCheck(int days) { set_next_check(state_, days); }

bool CUpdateChecker::UpdateCheckIsDue() const {
    // Answering true without settings starts nothing: Init tests AutomaticUpdatesEnabled first,
    // which is false in the same case.
    if (!state_.store || state_.registry_key.empty()) return true;
    GKT_Registry registry(*state_.store);
    if (!open_settings(state_, registry, false) || !registry.value_exists(kDateTimeValue)) return true;
    const double now = state_.now();
    // The fallback for a record that cannot be read is now itself, and now > now is false, so no
    // check follows from it. With 45001.75 stored, 45001.5 is not yet due and 45002.0 is.
    return now > unpack_date(registry.read_binary12(kDateTimeValue, pack_date(now)));
}

void CUpdateChecker::RunUpdater() {
    if (switched_off_) return;
    if (state_.open_address && !state_.update_history_address.empty())
        state_.open_address(state_.update_history_address);
}

void SetUpdateHistoryAddress(const char* address, CUpdateCheckState& state) {
    state.update_history_address = address ? address : "";
}

CUpdateAvailableDialog::CUpdateAvailableDialog(std::string history_address)
    : CTipsDialog([] {
          using plat::ControlKind;
          // Built in a lambda without captures, because the base class needs the template before
          // this object's own members exist.
          plat::DialogTemplate t;
          t.id = IDD;
          t.caption = "Free Update Available !";
          t.size = {210, 150};
          t.add(ControlKind::static_text, -1,
                "An updated version of Quarvel\nis available for download from the\nOrvexa website", 10, 8, 190, 26);
          // The three buttons are added in the order of GKT_UpdateChoice, as DDX_Radio exchanges
          // the position in the group: 0 install, 1 notify, 2 never. Their identifiers run the
          // other way, so reordering these lines would change the meaning of m_choice.
          t.add(ControlKind::radio, IDC_INSTALL, "Install update now ( recommended )", 10, 40, 190, 10,
                plat::WS_GROUP | plat::WS_TABSTOP);
          t.add(ControlKind::radio, IDC_NOTIFY, "Notify me again in:", 10, 54, 80, 10);
          t.add(ControlKind::radio, IDC_NEVER, "Don't show me this again", 10, 68, 190, 10);
          // WS_GROUP here ends the radio group begun at IDC_INSTALL, so DDX_Radio counts the three
          // buttons only.
          t.add(ControlKind::edit, IDC_DAYS, "", 92, 53, 30, 12, plat::WS_GROUP | plat::WS_TABSTOP);
          t.add(ControlKind::spin, IDC_SPIN, "", 122, 53, 10, 12);
          t.add(ControlKind::static_text, -1, "days", 136, 55, 30, 8);
          t.add(ControlKind::static_text, IDC_IMPORTANT,
                "IMPORTANT: In the next dialog select: \"Run this program from its current location\"", 10, 84,
                190, 16)
              .style &= ~unsigned(plat::WS_VISIBLE);
          t.add(ControlKind::static_text, IDC_LINK, "What's new in this update", 10, 104, 120, 8,
                plat::SS_NOTIFY);
          t.add(ControlKind::default_push_button, plat::IDOK, "OK", 98, 128, 50, 14);
          t.add(ControlKind::push_button, plat::IDCANCEL, "Cancel", 153, 128, 50, 14);
          return t;
      }()),
      history_address_(std::move(history_address)) {}

bool CUpdateAvailableDialog::OnInitDialog() {
    CTipsDialog::OnInitDialog();
    m_link.SubclassDlgItem(IDC_LINK, this);
    m_link.SetURL(history_address_);
    m_link.SetLinkCursor(IDC_LINK_CURSOR);
    if (plat::DlgItem* spin = GetDlgItem(IDC_SPIN)) spin->SetRange32(1, 60);
    return true;
}

void CUpdateAvailableDialog::DoDataExchange(plat::DataExchange* pDX) {
    plat::DDX_Text(pDX, IDC_DAYS, m_days);
    plat::DDV_MinMaxInt(pDX, m_days, 1, 60);
    plat::DDX_Radio(pDX, IDC_INSTALL, m_choice);
}

// CheckRadioButton takes the lowest and highest identifier of the group, hence IDC_NEVER first and
// IDC_INSTALL last. Only the spin arrows select the reminder here; typing a number of days does
// not.
bool CUpdateAvailableDialog::OnNotify(plat::NotifyMessage& message, long& result) {
    // Changing the days means the user wants to be reminded.
    if (message.id_from == IDC_SPIN && message.code == plat::UDN_DELTAPOS)
        CheckRadioButton(IDC_NEVER, IDC_INSTALL, IDC_NOTIFY);
    return CTipsDialog::OnNotify(message, result);
}

GKT_UpdateChoice CUpdateAvailableDialog::Ask(const std::string& history_address) {
    CUpdateAvailableDialog dialog(history_address);
    GKT_UpdateChoice choice;
    if (dialog.DoModal() != plat::IDOK) return choice;
    choice.ok = true;
    choice.choice = dialog.m_choice;
    choice.days = dialog.m_days;
    return choice;
}
