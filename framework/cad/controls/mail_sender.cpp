#include "framework/cad/controls/mail_sender.h"

#include <stdlib.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>

#include "framework/core/temp_names.h"
#include "plat/busy_cursor.h"
#include "plat/folders.h"
#include "plat/message_box.h"
#include "plat/system.h"
#include "plat/types.h"
#include "plat/ui_thread.h"

namespace fs = std::filesystem;

namespace {

// -1 not asked yet, else 0 or 1.
std::atomic<int> g_available{-1};
std::atomic<int> g_in_progress{0};

constexpr const char* kFolderPrefix = "mail-";
// xdg-email's status when it finds no mail program to hand the message to.
constexpr int kToolMissingStatus = 3;

void show(const std::string& text) { plat::message_box(text, std::string(), plat::MB_OK | plat::MB_ICONWARNING); }

std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The message for the tool's end; empty when it took the files.
std::string outcome_message(const plat::ProcessOutcome& outcome) {
    if (outcome.exited && outcome.exit_status == 0) return std::string();
    if (outcome.exited && outcome.exit_status == kToolMissingStatus) return CMailSender::kNoMailSystemText;
    std::string reason = trimmed(outcome.error_output);
    if (reason.empty())
        reason = outcome.exited ? std::string(CMailSender::kMailTool) + " ended with status " +
                                      std::to_string(outcome.exit_status)
                                : std::string(CMailSender::kMailTool) + " was ended by signal " +
                                      std::to_string(outcome.signal);
    return std::string(CMailSender::kMailSendFailedText) + "\n\n" + reason;
}

// The attachment folders of earlier sends that the mail program has long read.
void remove_old_folders(const fs::path& temp) {
    std::error_code ec;
    const auto limit = fs::file_time_type::clock::now() - std::chrono::hours(CMailSender::kKeepAttachmentsHours);
    for (const fs::directory_entry& entry : fs::directory_iterator(temp, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(kFolderPrefix, 0) != 0 || !entry.is_directory(ec) || entry.is_symlink(ec)) continue;
        const auto written = entry.last_write_time(ec);
        if (!ec && written < limit) fs::remove_all(entry.path(), ec);
    }
}

// A name that is one file name: the file's own when it is empty, a dot
// name or holds a separator.
std::string attachment_name(const fs::path& path, const std::string* name) {
    if (!name || name->empty() || *name == "." || *name == ".." || name->find('/') != std::string::npos)
        return path.filename().string();
    return *name;
}

// The copies attached, in a fresh private folder; empty with the reason
// when a file could not be copied.
std::vector<fs::path> copy_attachments(const std::vector<fs::path>& paths, const std::vector<std::string>& names,
                                       std::string& error) {
    const fs::path temp = GetUndoTempFolder(DefaultTempFolder(), &error);
    if (temp.empty()) return {};
    remove_old_folders(temp);
    std::string pattern = (temp / (std::string(kFolderPrefix) + "XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) {
        error = pattern + ": " + std::strerror(errno);
        return {};
    }
    const fs::path folder = pattern;
    std::vector<fs::path> copies;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const std::string name = attachment_name(paths[i], i < names.size() ? &names[i] : nullptr);
        fs::path target = folder / name;
        // Two attachments of one name each keep theirs.
        for (int n = 2; fs::exists(target); ++n) {
            std::error_code ec;
            fs::create_directory(folder / std::to_string(n), ec);
            target = folder / std::to_string(n) / name;
        }
        std::error_code ec;
        if (!fs::copy_file(paths[i], target, ec)) {
            error = paths[i].string() + ": " + ec.message();
            return {};
        }
        copies.push_back(target);
    }
    return copies;
}

}  // namespace

bool CMailSender::IsMapiAvailable() {
    int available = g_available.load();
    if (available < 0) {
        available = plat::find_on_path(kMailTool).empty() ? 0 : 1;
        g_available.store(available);
    }
    return available == 1;
}

void CMailSender::ForgetAvailability() { g_available.store(-1); }

int CMailSender::SendsInProgress() { return g_in_progress.load(); }

bool CMailSender::SendDocumentByMail(const std::vector<fs::path>& paths, const std::vector<std::string>& names) {
    if (g_available.load() == 0 || paths.empty()) return false;
    const plat::BusyCursor busy;
    std::string error;
    const std::vector<fs::path> copies = copy_attachments(paths, names, error);
    if (copies.empty()) {
        show(std::string(kMailSendFailedText) + "\n\n" + error);
        return false;
    }
    std::vector<std::string> args;
    for (const fs::path& copy : copies) {
        args.push_back("--attach");
        args.push_back(copy.string());
    }
    ++g_in_progress;
    const bool started = plat::start_process_watched(kMailTool, args, [](const plat::ProcessOutcome& outcome) {
        // Message boxes are shown on the user-interface thread.
        plat::post_to_ui([message = outcome_message(outcome)] {
            if (!message.empty()) show(message);
            --g_in_progress;
        });
    });
    if (started) return true;
    const int reason = errno;
    --g_in_progress;
    show(reason == ENOENT ? std::string(kNoMailSystemText)
                          : std::string(kMailNotStartedText) + "\n\n" + kMailTool + ": " + std::strerror(reason));
    return false;
}
