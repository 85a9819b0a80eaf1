#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "framework/cad/document/undo_manager.h"

namespace plat {
class RegistryStore;
}

// What the start-up recovery needs of a document it opened.
class GKT_RecoveredDocument {
public:
    virtual ~GKT_RecoveredDocument() = default;
    // name: the document's title at the time of the record; extension: "." +
    // the default extension.
    virtual void open_recovered(const std::string& name, const std::string& extension) = 0;
};

// What the start-up recovery needs of the application.
class GKT_RecoveryHost {
public:
    virtual ~GKT_RecoveryHost() = default;
    // 0 the default extension, 2 the product name.
    virtual std::string get_product_string(int index) const = 0;
    // Set while recovered snapshots are opened: they stay out of the recent-file list.
    virtual void set_opening_recovered(bool opening) = 0;
    // The application's normal opening; null when the file could not be opened.
    virtual GKT_RecoveredDocument* open_document_file(const std::filesystem::path& path) = 0;
    virtual void post_command(unsigned command_id) = 0;
};

inline constexpr unsigned ID_WINDOW_CASCADE = 57650;

// Takes the recovery records out of the registry, keeps those whose model file
// exists, and deletes the other files of the temporary folder (every file with
// delete_all, else only snapshot files). True when a record remains.
bool ReadRecoveryRecords(const GKT_UndoSettings& settings, const plat::RegistryStore& store,
                         std::vector<std::filesystem::path>& paths, std::vector<std::string>& names,
                         bool delete_all);
void DeleteStaleTempFiles(const GKT_UndoSettings& settings, const std::vector<std::filesystem::path>& kept,
                          bool delete_all);

// Asks whether to reopen the unsaved work of an instance that did not end, and
// reopens it. True when a document was opened. Call it only in the first
// instance of a user: with delete_all it deletes every file of the folder that
// no record holds.
bool OfferCrashRecovery(const GKT_UndoSettings& settings, const plat::RegistryStore& store,
                        GKT_RecoveryHost& host, bool delete_all);

// name + "-" + domain + "-" + user; the domain is $USERDOMAIN, else the host
// name. The name unchanged when the user name cannot be read.
std::string AppendUserSuffix(const std::string& name);

// name + " (Recovered)", unless that already ends the name.
std::string RecoveredTitle(const std::string& name);
// The title a recovered document takes: the name without a trailing extension
// (".fea", any case), then RecoveredTitle.
std::string RecoveredDocumentTitle(const std::string& name, const std::string& extension);
