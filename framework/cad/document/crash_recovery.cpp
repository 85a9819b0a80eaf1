/*
 * Turns what an instance left behind when it did not end normally into reopened documents.
 * OfferCrashRecovery drives the work: it reads the records from the registry, asks the user once
 * and has the host open each model file. Reading consumes the records and also clears the snapshot
 * folder of files that no surviving record claims, so it must come before new snapshots are
 * written there. Paths and names travel as two parallel lists, one index per record. The functions
 * at the end build the names and titles used to tell users and recovered documents apart.
 */
#include "framework/cad/document/crash_recovery.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>
#include <unordered_set>

#include "framework/core/registry.h"
#include "framework/core/temp_names.h"
#include "plat/message_box.h"
#include "plat/registry_store.h"
#include "plat/text.h"
#include "plat/types.h"

namespace fs = std::filesystem;

namespace {

// The system's limit on the expansion of the domain and on the user name.
constexpr std::size_t max_name_length = 256;

// The size test comes first because the subtraction is unsigned and would wrap when the text is
// shorter than the ending.
bool ends_with_no_case(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && plat::equal_ignoring_ascii_case(text.substr(text.size() - end.size()), end);
}

fs::path with_extension(const fs::path& base, const std::string& extension) {
    fs::path file = base;
    // Appended, not replaced: a base of "part.1" with "gkt" gives "part.1.gkt", where
    // replace_extension would lose the ".1".
    file += "." + extension;
    return file;
}

// Full paths compare without regard to case, in their normal form, so that a
// folder given once with a trailing separator still protects its files.
std::string path_key(const fs::path& path) { return plat::lower_ascii(path.lexically_normal().string()); }

std::string domain_name() {
    if (const char* domain = std::getenv("USERDOMAIN"); domain && *domain) return domain;
    char host[max_name_length + 1] = {};
    // One byte less than the zeroed buffer is offered, so the name stays terminated even if it is
    // cut off.
    if (::gethostname(host, sizeof host - 1) != 0) return {};
    return host;
}

bool user_name(std::string& name) {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf answers -1 when there is no fixed limit, which this floor also catches.
    if (size < 1024) size = 1024;
    std::string buffer(static_cast<std::size_t>(size), '\0');
    passwd entry {};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_name)
        return false;
    // The entry's strings lie in the local buffer, so the name has to be copied out before
    // returning.
    name = found->pw_name;
    return !name.empty() && name.size() <= max_name_length;
}

}  // namespace

bool ReadRecoveryRecords(const GKT_UndoSettings& settings, const plat::RegistryStore& store,
                         std::vector<fs::path>& paths, std::vector<std::string>& names, bool delete_all) {
    paths.clear();
    names.clear();
    // Leaves before the registry is touched, so the records are still there for a later call.
    if (settings.temp_folder.empty()) return false;

    std::vector<std::string> value_names;
    if (!settings.recovery_key.empty()) {
        GKT_Registry registry(store);
        if (registry.open_key(settings.recovery_key + "RecoveryPath", false, plat::KEY_ALL_ACCESS)) {
            std::vector<std::string> data;
            registry.list_string_values(value_names, data);
            // Each record is deleted as it is read, so it is offered once only; the caller holds
            // the sole copy from here on.
            for (const std::string& name : value_names) registry.delete_value(name);
            for (const std::string& path : data) paths.emplace_back(path);
        }
        // One empty name per path, so that the lists stay parallel when the name key does not
        // open.
        names.assign(paths.size(), std::string());
        if (registry.open_key(settings.recovery_key + "RecoveryName", false, plat::KEY_ALL_ACCESS)) {
            for (std::size_t i = 0; i < value_names.size(); ++i) {
                names[i] = registry.read_string(value_names[i], "");
                registry.delete_value(value_names[i]);
            }
        }
    }

    // A record whose model file is gone has nothing to offer, whether or not its name was found.
    for (std::size_t i = paths.size(); i-- > 0;) {
        const fs::path first =
            settings.extensions.empty() ? paths[i] : with_extension(paths[i], settings.extensions.front());
        std::error_code error;
        if (paths[i].empty() || !fs::exists(first, error)) {
            // Both lists lose the same index. Walking from the back keeps the indices still to be
            // visited valid.
            paths.erase(paths.begin() + static_cast<std::ptrdiff_t>(i));
            names.erase(names.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }

    // Runs even with no record left, which is when all old snapshots can go.
    DeleteStaleTempFiles(settings, paths, delete_all);
    return !paths.empty();
}

void DeleteStaleTempFiles(const GKT_UndoSettings& settings, const std::vector<fs::path>& kept, bool delete_all) {
    const fs::path folder = GetUndoTempFolder(settings.temp_folder);
    if (folder.empty()) return;

    std::unordered_set<std::string> keep;
    std::unordered_set<std::string> snapshot_extensions;
    // Without extensions a record's path is already the full file name and snapshots end in "tmp";
    // otherwise it is a base that stands for one file per extension.
    if (settings.extensions.empty()) {
        snapshot_extensions.insert("tmp");
        for (const fs::path& path : kept) keep.insert(path_key(path));
    } else {
        for (const std::string& extension : settings.extensions) snapshot_extensions.insert(plat::lower_ascii(extension));
        for (const fs::path& path : kept)
            for (const std::string& extension : settings.extensions) keep.insert(path_key(with_extension(path, extension)));
    }

    std::error_code error;
    // Files are collected first and removed afterwards, so the folder does not change under the
    // iterator.
    std::vector<fs::path> doomed;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code status_error;
        // A link is removed itself, never followed.
        if (it->symlink_status(status_error).type() == fs::file_type::directory || status_error) continue;
        const fs::path& file = it->path();
        // delete_all lifts only the extension filter; directories and the files of kept records
        // are still spared.
        if (!delete_all) {
            const std::string extension = file.extension().string();
            // The extension includes its dot, so a size below 2 means there is none or just a bare
            // dot.
            if (extension.size() < 2 || !snapshot_extensions.count(plat::lower_ascii(extension.substr(1)))) continue;
        }
        if (keep.count(path_key(file))) continue;
        doomed.push_back(file);
    }
    for (const fs::path& file : doomed) {
        std::error_code ignored;
        fs::remove(file, ignored);
    }
}

bool OfferCrashRecovery(const GKT_UndoSettings& settings, const plat::RegistryStore& store,
                        GKT_RecoveryHost& host, bool delete_all) {
    std::vector<fs::path> paths;
    std::vector<std::string> names;
    if (!ReadRecoveryRecords(settings, store, paths, names, delete_all)) return false;

    const std::string question =
        "Previous instance of " + host.get_product_string(2) +
        " did not terminate correctly. Do you wish to recover unsaved file(s) you have been working on?\n\n"
        "NOTE: If you select No, you will not be able to recover these files at a later time";
    // Answering No is final, since the records are already gone from the registry.
    if (plat::message_box(question, std::string(), plat::MB_YESNO) != plat::IDYES) return false;

    const std::string extension = host.get_product_string(0);
    bool opened = false;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        // The flag is raised around this one open only, so that later opens count as ordinary
        // ones.
        host.set_opening_recovered(true);
        GKT_RecoveredDocument* document = host.open_document_file(with_extension(paths[i], extension));
        host.set_opening_recovered(false);
        // A file that does not open is passed over and the remaining records are still tried.
        if (!document) continue;
        document->open_recovered(names[i], "." + extension);
        opened = true;
    }
    if (paths.size() > 1) host.post_command(ID_WINDOW_CASCADE);
    return opened;
}

std::string AppendUserSuffix(const std::string& name) {
    std::string user;
    // Without a user name the name comes back unchanged; otherwise "app" becomes, for example,
    // "app-HOST-ann".
    if (!user_name(user)) return name;
    std::string domain = domain_name();
    if (domain.size() > max_name_length) domain.resize(max_name_length);
    return name + "-" + domain + "-" + user;
}

std::string RecoveredTitle(const std::string& name) {
    static const std::string mark = " (Recovered)";
    const std::size_t at = name.find(mark);
    // A title that already ends in the mark is kept, so recovering "plan (Recovered)" again does
    // not add a second one.
    if (at != std::string::npos && at + mark.size() == name.size()) return name;
    return name + mark;
}

std::string RecoveredDocumentTitle(const std::string& name, const std::string& extension) {
    std::string base = name;
    // The extension is expected with its dot: "Plan.GKT" with ".gkt" is cut from 8 to 4 characters
    // and becomes "Plan (Recovered)". Names of up to three characters are never cut.
    if (base.size() > 3 && !extension.empty() && ends_with_no_case(base, extension))
        base.resize(base.size() - extension.size());
    return RecoveredTitle(base);
}
