/*
 * Keeps one document's undo history as a list of snapshot files, with one index for the current
 * state and one for the newest state that redo reaches. Recording a step hands out a path for the
 * caller to write; undo and redo move the index and hand back the path to read. A registry record
 * names the current snapshot while it is unsaved. Around a move the caller reads
 * current_unsaved_path first, moves, then passes that path to update_recovery_record, which swaps
 * the records. The settings are held by pointer, so a later change reaches existing managers.
 */
#include "framework/cad/document/undo_manager.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <system_error>

#include "framework/core/file_names.h"
#include "framework/core/registry.h"
#include "framework/core/temp_names.h"
#include "plat/command.h"
#include "plat/message_box.h"
#include "plat/registry_store.h"
#include "plat/text.h"
#include "plat/types.h"
#include "plat/utf8.h"

namespace fs = std::filesystem;

namespace {

const char clear_after_save_value[] = "Clear Undos After Save";

fs::path with_extension(const fs::path& base, const std::string& extension) {
    // Appends instead of replacing, so a dot already in the base survives: "a.b" with "x" gives
    // "a.b.x", where replace_extension would give "a.x".
    fs::path file = base;
    file += "." + extension;
    return file;
}

// The system's unique temporary file: prefix, up to four hexadecimal digits,
// ".tmp", created exclusively. Empty when no name of the 65535 is free.
fs::path make_system_temp_file(const fs::path& folder) {
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // The low 16 bits of the time in milliseconds give the starting number, so successive calls
    // seldom begin at names already taken.
    unsigned number = static_cast<unsigned>(now.tv_sec * 1000 + now.tv_nsec / 1000000) & 0xFFFFu;
    for (unsigned tries = 0; tries < 0xFFFFu; ++tries, number = (number + 1) & 0xFFFFu) {
        // Zero is skipped, which leaves 1 to 65535. The loop makes 65535 tries and wraps from FFFF
        // to 1, so it tests each number once, wherever it starts.
        if (number == 0) number = 1;
        const fs::path file = folder / plat::format_c("ovx%X.tmp", number);
        // O_EXCL makes the test and the creation one step, so two processes cannot get the same
        // name. The empty file stays behind to hold the name.
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return file;
        }
        // Only a taken name is worth another try; a missing folder or a denied access would fail
        // for every number.
        if (errno != EEXIST) break;
    }
    return {};
}

// As the settings count a text's length: in code points, a byte that is not
// UTF-8 counting as one.
bool fits_registry_text(std::string_view text) {
    // A text never has more code points than bytes, so a short one fits without being decoded.
    if (text.size() <= GKT_Registry::max_text_length) return true;
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++count) {
        char32_t cp = 0;
        const std::size_t len = plat::decode_utf8(text, i, cp);
        i += len == 0 ? 1 : len;
    }
    return count <= GKT_Registry::max_text_length;
}

}  // namespace

void SetUndoTempFolderAndSettingsKey(GKT_UndoSettings& settings, const fs::path& folder,
                                     const std::string& settings_key) {
    settings.temp_folder = folder;
    settings.settings_key = settings_key;
}

void SetUndoRegistryKey(GKT_UndoSettings& settings, const std::string& recovery_key) {
    settings.recovery_key = recovery_key;
}

// The extensions are read again at each truncation and deletion. Changing them while snapshots
// exist would leave the files with the old extensions behind.
void SetUndoExtensions(GKT_UndoSettings& settings, const std::vector<std::string>& extensions) {
    settings.extensions = extensions;
}

void TruncateFile(const fs::path& path) {
    // Without O_CREAT the call fails on a missing file instead of making one.
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd >= 0) ::close(fd);
}

std::string RecoveryValueName(const fs::path& snapshot_path) {
    const std::string text = snapshot_path.string();
    const std::string name = GetFileNameFromPath(text);
    return name.empty() ? text : name;
}

GKT_UndoManager::GKT_UndoManager(const GKT_UndoSettings& settings, const plat::RegistryStore& store)
    : settings_(&settings), store_(&store) {}

GKT_UndoManager::~GKT_UndoManager() = default;

std::unique_ptr<GKT_UndoEntry> GKT_UndoManager::new_entry(const std::string& action_name) {
    return std::make_unique<GKT_UndoEntry>(action_name, fs::path());
}

// A new step ends the redo side. With five entries, current 2 and last 4, entry 3 is reused for
// the new state, current and last both become 3, and entry 4 stays as a spare. Only when current
// is the final entry does the list grow.
fs::path GKT_UndoManager::next_snapshot_path(const std::string& action_name) {
    if (current_ < entry_count() - 1) {
        ++current_;
        std::unique_ptr<GKT_UndoEntry>& slot = entries_[static_cast<std::size_t>(current_)];
        // The path is copied out before the slot is replaced, because the old entry that owns it
        // is destroyed there.
        const fs::path reused = slot->snapshot_path;
        slot = new_entry(action_name);
        slot->snapshot_path = reused;
        last_ = current_;
        for (std::size_t i = static_cast<std::size_t>(current_); i < entries_.size(); ++i)
            truncate_snapshot(*entries_[i]);
    } else {
        // Here current is the final entry, so there is neither redo nor a spare, and both indices
        // move on together to the element pushed below.
        ++current_;
        ++last_;
        const fs::path path = new_temp_file();
        entries_.push_back(new_entry(action_name));
        entries_.back()->snapshot_path = path;
    }
    return entries_[static_cast<std::size_t>(current_)]->snapshot_path;
}

bool GKT_UndoManager::take_back_newest() {
    if (current_ < 1 || current_ != last_ || !has_current()) return false;
    truncate_snapshot(*entries_[static_cast<std::size_t>(current_)]);
    // The entry stays in the list beyond last_, where next_snapshot_path finds it as a spare.
    --current_;
    --last_;
    return true;
}

fs::path GKT_UndoManager::step(int count, bool undo) {
    if (count < 1) return {};
    // With a 64-bit long, a very large count cannot wrap around and pass the range check. From
    // current 3 and last 5, undoing 2 gives 1, while redoing 3 gives 6 and is refused.
    const long target = undo ? static_cast<long>(current_) - count : static_cast<long>(current_) + count;
    if (target < 0 || target > last_) return {};
    current_ = static_cast<int>(target);
    return entries_[static_cast<std::size_t>(current_)]->snapshot_path;
}

fs::path GKT_UndoManager::current_unsaved_path() const {
    if (!has_current()) return {};
    const GKT_UndoEntry& current = *entries_[static_cast<std::size_t>(current_)];
    return current.saved ? fs::path() : current.snapshot_path;
}

void GKT_UndoManager::update_recovery_record(const fs::path& previous_unsaved, const std::string& title) {
    fs::path current;
    if (has_current() && !entries_[static_cast<std::size_t>(current_)]->saved)
        current = entries_[static_cast<std::size_t>(current_)]->snapshot_path;
    // With only one side present there is nothing to swap. The two calls ignore an empty path, so
    // this covers a move to the saved state, a move away from it, and neither.
    if (previous_unsaved.empty() || current.empty()) {
        clear_recovery_record(previous_unsaved);
        write_recovery_record(current, title);
        return;
    }
    // The old record goes and the new one comes in one rewrite per key.
    if (settings_->recovery_key.empty()) return;
    const std::string removed = RecoveryValueName(previous_unsaved);
    const std::string name = RecoveryValueName(current);
    const std::string path_key = settings_->recovery_key + "RecoveryPath";
    const std::string name_key = settings_->recovery_key + "RecoveryName";
    set_record(path_key, removed, name, current.string());
    set_record(name_key, removed, name, title);
}

void GKT_UndoManager::write_recovery_record(const fs::path& snapshot_path, const std::string& title) {
    // A record without a file would name a file beside the working folder.
    if (settings_->recovery_key.empty() || snapshot_path.empty()) return;
    const std::string name = RecoveryValueName(snapshot_path);
    set_record(settings_->recovery_key + "RecoveryPath", std::string_view(), name, snapshot_path.string());
    set_record(settings_->recovery_key + "RecoveryName", std::string_view(), name, title);
}

void GKT_UndoManager::clear_recovery_record(const fs::path& snapshot_path) {
    if (settings_->recovery_key.empty() || snapshot_path.empty()) return;
    const std::string name = RecoveryValueName(snapshot_path);
    for (const char* key : {"RecoveryPath", "RecoveryName"})
        store_->delete_value(plat::HKEY_CURRENT_USER, settings_->recovery_key + key, name);
}

// A not_found status can also mean that just the value to remove is missing, so the key is tested
// before it is created. After creating it the write is repeated once, and the result of that
// second try is not reported.
void GKT_UndoManager::set_record(const std::string& key, std::string_view removed, const std::string& name,
                                 const std::string& text) const {
    const auto write = [&] {
        // A text the settings cannot hold is not written; the old record still goes.
        if (!fits_registry_text(text))
            return removed.empty() ? plat::RegistryResult{}
                                   : store_->delete_value(plat::HKEY_CURRENT_USER, key, removed);
        if (removed.empty()) return store_->set_value(plat::HKEY_CURRENT_USER, key, name, plat::REG_SZ, text);
        return store_->replace_value(plat::HKEY_CURRENT_USER, key, removed, name, plat::REG_SZ, text);
    };
    // The key is made only when it is missing, not on every record.
    if (write().status == plat::RegistryStatus::not_found && !store_->key_exists(plat::HKEY_CURRENT_USER, key) &&
        store_->create_key(plat::HKEY_CURRENT_USER, key))
        write();
}

// Clearing every flag first keeps at most one entry marked as saved. The record goes too, since
// the current state no longer needs recovery.
void GKT_UndoManager::mark_saved() {
    for (const std::unique_ptr<GKT_UndoEntry>& entry : entries_) entry->saved = false;
    if (!has_current()) return;
    GKT_UndoEntry& current = *entries_[static_cast<std::size_t>(current_)];
    current.saved = true;
    clear_recovery_record(current.snapshot_path);
}

bool GKT_UndoManager::is_at_saved() const {
    return has_current() && entries_[static_cast<std::size_t>(current_)]->saved;
}

void GKT_UndoManager::delete_snapshots(bool keep_current) {
    const bool had_current = has_current();
    // Done while the path is still known, and before the files go, so that no record outlives its
    // files. It happens even when the current entry is kept.
    if (had_current) clear_recovery_record(entries_[static_cast<std::size_t>(current_)]->snapshot_path);
    std::vector<std::unique_ptr<GKT_UndoEntry>> kept;
    for (int i = entry_count() - 1; i >= 0; --i) {
        std::unique_ptr<GKT_UndoEntry>& entry = entries_[static_cast<std::size_t>(i)];
        if (keep_current && i == current_) {
            kept.push_back(std::move(entry));
            continue;
        }
        delete_snapshot_files(*entry);
    }
    entries_ = std::move(kept);
    // A kept entry moves to index 0 and becomes the start state: with four entries and current 2,
    // one entry remains and nothing can be undone or redone.
    current_ = last_ = entries_.empty() ? -1 : 0;
}

// The files of the current entry are skipped and the list is cleared directly, because
// delete_snapshots would remove the recovery record even when keeping the entry. No record is
// written here, so it must already exist.
void GKT_UndoManager::keep_current_for_recovery() {
    if (current_unsaved_path().empty()) {
        delete_snapshots(false);
        return;
    }
    for (int i = entry_count() - 1; i >= 0; --i)
        if (i != current_) delete_snapshot_files(*entries_[static_cast<std::size_t>(i)]);
    entries_.clear();
    current_ = last_ = -1;
}

bool GKT_UndoManager::read_clear_after_save() const {
    if (settings_->settings_key.empty()) return false;
    GKT_Registry registry(*store_);
    if (!registry.open_key(settings_->settings_key, false, plat::KEY_READ)) return false;
    // A missing value reads as 0, so the option is off unless it was set.
    return registry.read_int(clear_after_save_value, 0) != 0;
}

// Each entry carries the name of the action that led to it, so entry 0, the start state, is never
// listed. With current 2 and last 4, undo lists entries 2 and 1, redo lists 3 and 4.
void GKT_UndoManager::list_names(std::vector<std::string>& names, bool undo) const {
    names.clear();
    if (undo) {
        for (int i = current_; i >= 1; --i) names.push_back(entries_[static_cast<std::size_t>(i)]->action_name);
    } else {
        for (int i = current_ + 1; i <= last_; ++i) names.push_back(entries_[static_cast<std::size_t>(i)]->action_name);
    }
}

// Must agree with the first name from list_names and with what step reaches for a count of 1.
std::string GKT_UndoManager::next_action_name(bool undo) const {
    if (undo) return current_ >= 1 ? entries_[static_cast<std::size_t>(current_)]->action_name : std::string();
    return current_ < last_ ? entries_[static_cast<std::size_t>(current_ + 1)]->action_name : std::string();
}

void GKT_UndoManager::undo_menu_text(plat::CmdUI& ui) const {
    const bool enable = current_ >= 1;
    ui.SetText(enable ? "&Undo " + next_action_name(true) + " \tCtrl+Z" : std::string("&Undo \tCtrl+Z"));
    ui.Enable(enable);
}

void GKT_UndoManager::redo_menu_text(plat::CmdUI& ui) const {
    const bool enable = current_ < last_;
    ui.SetText(enable ? "&Redo " + next_action_name(false) + " \tCtrl+Y" : std::string("&Redo \tCtrl+Y"));
    ui.Enable(enable);
}

std::string GKT_UndoManager::tooltip_text(bool undo) const {
    const std::string name = next_action_name(undo);
    if (undo) return name.empty() ? std::string("Undo the last action") : "Undo " + name;
    return name.empty() ? std::string("Redo the previously undone action") : "Redo " + name;
}

// An empty result is allowed: the entry is still recorded, and truncation and deletion pass over
// it. With extensions set, the result is a base path to which they are appended; otherwise it is
// the complete name of one file.
fs::path GKT_UndoManager::new_temp_file() {
    const fs::path folder = GetUndoTempFolder(settings_->temp_folder);
    if (folder.empty()) return {};
    if (!settings_->extensions.empty()) return MakeUniqueTempFileName(folder, settings_->extensions);
    fs::path file = make_system_temp_file(folder);
    if (file.empty()) plat::message_box("Could not create temporary file for Undo", std::string(), plat::MB_OK);
    return file;
}

void GKT_UndoManager::truncate_snapshot(const GKT_UndoEntry& entry) const {
    if (entry.snapshot_path.empty()) return;
    for (const std::string& extension : settings_->extensions)
        TruncateFile(with_extension(entry.snapshot_path, extension));
}

void GKT_UndoManager::delete_snapshot_files(const GKT_UndoEntry& entry) const {
    if (entry.snapshot_path.empty()) return;
    // The error_code overloads keep remove from throwing, so a missing or locked file does not
    // stop the remaining deletions.
    std::error_code ignored;
    if (settings_->extensions.empty()) {
        fs::remove(entry.snapshot_path, ignored);
        return;
    }
    for (const std::string& extension : settings_->extensions)
        fs::remove(with_extension(entry.snapshot_path, extension), ignored);
}
