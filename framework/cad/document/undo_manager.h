#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace plat {
class CmdUI;
class RegistryStore;
}  // namespace plat

// The undo settings of the program: one set for all documents, configured once
// when the main frame is created, and read by every undo manager and by the
// start-up recovery.
struct GKT_UndoSettings {
    // The per-user private folder of snapshots (DefaultTempFolder() in the
    // product); empty: snapshots get no files.
    std::filesystem::path temp_folder;
    // Key of the "Clear Undos After Save" setting, under HKEY_CURRENT_USER.
    std::string settings_key;
    // Key below which "RecoveryPath" and "RecoveryName" lie; ends in "\\".
    std::string recovery_key;
    // The extensions, without point, of the files of one snapshot; the first is
    // the model file's. Empty: one system-named ".tmp" file per snapshot.
    std::vector<std::string> extensions;
};

void SetUndoTempFolderAndSettingsKey(GKT_UndoSettings& settings, const std::filesystem::path& folder,
                                     const std::string& settings_key);
void SetUndoRegistryKey(GKT_UndoSettings& settings, const std::string& recovery_key);
void SetUndoExtensions(GKT_UndoSettings& settings, const std::vector<std::string>& extensions);

// Empties an existing file; a missing file stays missing.
void TruncateFile(const std::filesystem::path& path);

// The registry value name of a snapshot's recovery record: the text after the
// last separator, or the whole path when nothing follows one.
std::string RecoveryValueName(const std::filesystem::path& snapshot_path);

// What the undo manager and the start-up recovery need of a document.
class GKT_SnapshotTarget {
public:
    virtual ~GKT_SnapshotTarget() = default;
    // path: snapshot path + "." + the default extension; the side files lie on
    // the same base with the other extensions of the settings.
    virtual bool write_to_path(const std::filesystem::path& path, bool snapshot) = 0;
    virtual bool read_from_path(const std::filesystem::path& path, bool snapshot) = 0;
    virtual std::string get_title() const = 0;
};

class GKT_UndoEntry {
public:
    GKT_UndoEntry() = default;
    GKT_UndoEntry(std::string action_name, std::filesystem::path snapshot_path)
        : action_name(std::move(action_name)), snapshot_path(std::move(snapshot_path)) {}
    virtual ~GKT_UndoEntry() = default;

    std::string action_name;
    // Without extension; empty when no file could be made.
    std::filesystem::path snapshot_path;
    // This snapshot equals the file the user last saved, opened or created.
    bool saved = false;
};

// The snapshots of one document, oldest first. Entries after the last one that
// redo reaches are spares whose (emptied) files are reused before new ones are
// made. At most one crash-recovery record exists per document: the current
// entry's, while it is not the saved one.
class GKT_UndoManager {
public:
    // Neither is owned; both must outlive the manager.
    GKT_UndoManager(const GKT_UndoSettings& settings, const plat::RegistryStore& store);
    // Touches neither files nor records: the document deletes the snapshots first.
    virtual ~GKT_UndoManager();
    GKT_UndoManager(const GKT_UndoManager&) = delete;
    GKT_UndoManager& operator=(const GKT_UndoManager&) = delete;

    virtual std::unique_ptr<GKT_UndoEntry> new_entry(const std::string& action_name);

    // Records a new current state; the caller writes it to the result + "." +
    // the default extension.
    std::filesystem::path next_snapshot_path(const std::string& action_name);
    // Takes back the newest step, just recorded, for an operation cancelled
    // after its commit: the step before is current again and the taken
    // step's files become a spare's. False, nothing changed, when the
    // current step is not the newest or is the first.
    bool take_back_newest();
    // Empty when the move is not possible; then nothing changes.
    std::filesystem::path step(int count, bool undo);
    std::filesystem::path current_unsaved_path() const;
    void update_recovery_record(const std::filesystem::path& previous_unsaved, const std::string& title);
    void write_recovery_record(const std::filesystem::path& snapshot_path, const std::string& title);
    void clear_recovery_record(const std::filesystem::path& snapshot_path);
    void mark_saved();
    bool is_at_saved() const;
    void delete_snapshots(bool keep_current);
    // For an end that asked nothing: an unsaved current state keeps its
    // snapshot files and its recovery record for the next start to offer;
    // every other snapshot goes, and the list forgets them all.
    void keep_current_for_recovery();
    bool read_clear_after_save() const;

    // Undo side newest first (current down to 1); redo side current+1 to last.
    void list_names(std::vector<std::string>& names, bool undo) const;
    std::string next_action_name(bool undo) const;
    void undo_menu_text(plat::CmdUI& ui) const;
    void redo_menu_text(plat::CmdUI& ui) const;
    std::string tooltip_text(bool undo) const;
    std::filesystem::path new_temp_file();

    int current_index() const { return current_; }
    int last_index() const { return last_; }
    int entry_count() const { return static_cast<int>(entries_.size()); }
    const GKT_UndoEntry& entry(int index) const { return *entries_.at(static_cast<std::size_t>(index)); }
    const GKT_UndoSettings& settings() const { return *settings_; }

private:
    bool has_current() const { return current_ >= 0 && current_ < entry_count(); }
    void truncate_snapshot(const GKT_UndoEntry& entry) const;
    void delete_snapshot_files(const GKT_UndoEntry& entry) const;
    // Sets one key's record named name, deleting the record named removed (none
    // when empty) in the same rewrite; makes the key when it is missing.
    void set_record(const std::string& key, std::string_view removed, const std::string& name,
                    const std::string& text) const;

    const GKT_UndoSettings* settings_;
    const plat::RegistryStore* store_;
    std::vector<std::unique_ptr<GKT_UndoEntry>> entries_;
    int current_ = -1;
    int last_ = -1;
};
