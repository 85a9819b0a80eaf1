/*
 * Gives the undo and recovery tests a small document and a private user to run it for. The model
 * is a list of action names, written as text to sibling files, so the files show which state a
 * snapshot holds. Each change alters the model, writes a snapshot at the path the undo manager
 * hands out, and then moves the recovery record to it. The scratch user supplies the settings and
 * the store the documents work with.
 */
#pragma once

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/cad/document/crash_recovery.h"
#include "framework/cad/document/undo_manager.h"
#include "framework/core/file_names.h"
#include "framework/core/registry.h"
#include "plat/registry_store.h"

namespace cad_test {

namespace fs = std::filesystem;

// Ends in a backslash because sub-key names such as "RecoveryPath" are appended to it directly.
inline const char recovery_key[] = "Software\\Orvexa\\Quarvel 6.0\\Model\\";
inline const char settings_key[] = "Software\\Orvexa\\Quarvel 6.0\\Model\\Preferences";

// Appends, unlike replace_extension, so a base with a dot keeps its whole name: "a.b" with "fea"
// gives "a.b.fea".
inline fs::path with_extension(const fs::path& base, const std::string& extension) {
    fs::path file = base;
    file += "." + extension;
    return file;
}

inline std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A model of lines, one per action, kept as a text file per extension; the
// undo and recovery calls run in the order the CAD document makes them.
class TestDocument : public GKT_SnapshotTarget, public GKT_RecoveredDocument {
public:
    // The default leaves out "msh", which the scratch user's settings do list, so tests can watch
    // a snapshot file that the document does not write.
    TestDocument(const GKT_UndoSettings& settings, const plat::RegistryStore& store, std::string title,
                 std::vector<std::string> written = {"fea", "bin", "mmm"})
        : undo(settings, store), title(std::move(title)), written_(std::move(written)) {}
    ~TestDocument() override { undo.delete_snapshots(false); }

    void new_document() {
        model.clear();
        // The entry has to exist before mark_saved, which then marks it as the saved one.
        // save_undo_state sets modified, so the flag is cleared after it.
        save_undo_state("Created New Document");
        modified = false;
        undo.mark_saved();
    }

    // A crash snapshot is only read: the recovered state that follows must
    // never be one that counts as saved.
    bool open(const fs::path& file, bool recovering = false) {
        if (recovering) return read_from_path(file, true);
        if (!read_from_path(file, false)) return false;
        path = file;
        title = file.filename().string();
        save_undo_state("Open Document");
        modified = false;
        undo.mark_saved();
        return true;
    }

    void act(const std::string& action) {
        // The model changes first, so an entry holds the state after its action, and entry 0 the
        // state before any.
        model.push_back(action);
        save_undo_state(action);
    }

    bool save(const fs::path& file) {
        // A failed write returns before anything else changes, so the document stays modified. On
        // success the entry is marked saved before the others are dropped, so the one that is kept
        // is the saved one.
        if (!write_to_path(file, false)) return false;
        path = file;
        modified = false;
        undo.mark_saved();
        if (undo.read_clear_after_save()) undo.delete_snapshots(true);
        return true;
    }

    void save_undo_state(const std::string& action) {
        // Read first, since next_snapshot_path makes another entry current and the old path could
        // then no longer be asked for.
        const fs::path previous = undo.current_unsaved_path();
        const fs::path snapshot = undo.next_snapshot_path(action);
        // An empty snapshot path has no file to write to.
        if (!snapshot.empty()) write_to_path(with_extension(snapshot, "fea"), true);
        modified = true;
        // Comes after the files are written, so the record does not lead to a snapshot that has no
        // content yet.
        undo.update_recovery_record(previous, get_title());
    }

    void undo_redo(int steps, bool undo_side) {
        const fs::path previous = undo.current_unsaved_path();
        const fs::path target = undo.step(steps, undo_side);
        // With an empty target there is nothing to read and the model stays as it is. Otherwise
        // the model is cleared first, because read_from_path replaces it only on success and a
        // failed read would leave the old state showing.
        if (!target.empty()) {
            model.clear();
            read_from_path(with_extension(target, "fea"), true);
            modified = !undo.is_at_saved();
        }
        undo.update_recovery_record(previous, get_title());
    }

    void open_recovered(const std::string& name, const std::string& extension) override {
        // The title is set before the snapshot is taken, as it goes into the recovery record.
        // Nothing here marks the entry as saved.
        title = RecoveredDocumentTitle(name, extension);
        path.clear();
        save_undo_state("Recovered Document");
        modified = true;
    }

    bool write_to_path(const fs::path& file, bool snapshot) override {
        ++(snapshot ? snapshot_writes : user_writes);
        // The given extension is cut off and each written one added: with the default list,
        // Wall.fea produces Wall.fea, Wall.bin and Wall.mmm.
        const std::string base = RemoveFileExtension(file.string());
        for (const std::string& extension : written_) {
            std::ofstream out(base + "." + extension, std::ios::binary | std::ios::trunc);
            out << "test model " << extension << "\n";
            for (const std::string& line : model) out << line << "\n";
            if (!out) return false;
        }
        return true;
    }

    bool read_from_path(const fs::path& file, bool /*snapshot*/) override {
        const std::string base = RemoveFileExtension(file.string());
        std::vector<std::string> lines;
        for (const std::string& extension : written_) {
            std::ifstream in(base + "." + extension, std::ios::binary);
            std::string line;
            if (!std::getline(in, line) || line != "test model " + extension) return false;
            std::vector<std::string> these;
            while (std::getline(in, line)) these.push_back(line);
            // The first file is the reference and the others must hold the same lines. The model
            // is replaced only after all of them agree.
            if (extension == written_.front())
                lines = these;
            else if (these != lines)
                return false;
        }
        model = lines;
        return true;
    }

    std::string get_title() const override { return title; }

    GKT_UndoManager undo;
    std::vector<std::string> model;
    std::string title;
    fs::path path;
    bool modified = false;
    int snapshot_writes = 0;
    int user_writes = 0;

private:
    std::vector<std::string> written_;
};

// A scratch folder with the temporary folder and the registry store of one user.
class ScratchUser {
public:
    ScratchUser() {
        std::string pattern = testing::TempDir() + "cad_undo_XXXXXX";
        if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp failed";
        root = pattern;
        store = std::make_unique<plat::RegistryStore>(root / "registry");
        SetUndoTempFolderAndSettingsKey(settings, root / "state" / "Orvexa" / "Quarvel 6.0" / "temp", settings_key);
        SetUndoRegistryKey(settings, recovery_key);
        SetUndoExtensions(settings, {"fea", "msh", "bin", "mmm"});
    }
    ~ScratchUser() { fs::remove_all(root); }

    // name -> data of the REG_SZ values of recovery key + sub-key.
    std::vector<std::pair<std::string, std::string>> records(const std::string& sub_key) const {
        GKT_Registry registry(*store);
        std::vector<std::pair<std::string, std::string>> result;
        if (!registry.open_key(std::string(recovery_key) + sub_key, false, plat::KEY_READ)) return result;
        std::vector<std::string> names, data;
        registry.list_string_values(names, data);
        for (std::size_t i = 0; i < names.size(); ++i) result.emplace_back(names[i], data[i]);
        return result;
    }

    // The file names of the temporary folder, sorted.
    std::vector<std::string> temp_files() const {
        std::vector<std::string> names;
        // The error_code forms keep a missing folder from throwing, so it reads as empty.
        // Subfolders are listed by name but not entered.
        std::error_code error;
        for (fs::directory_iterator it(settings.temp_folder, error), end; !error && it != end; it.increment(error))
            names.push_back(it->path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path root;
    std::unique_ptr<plat::RegistryStore> store;
    GKT_UndoSettings settings;
};

}  // namespace cad_test
