#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Hands files to the desktop's mail program, whose compose window opens with
// them attached; the user addresses and sends the message there. The mail
// program is reached through xdg-email with an argument vector, never a
// shell line.
class CMailSender {
public:
    // The messages, by the ids of their strings.
    enum : int { kNoMailSystem = 61840, kMailNotStarted = 61841, kMailSendFailed = 61842 };
    static constexpr const char* kNoMailSystemText = "No mail program is set up on this computer.";
    static constexpr const char* kMailNotStartedText = "The mail program could not be started.";
    static constexpr const char* kMailSendFailedText = "The model could not be handed to the mail program.";
    static constexpr const char* kMailTool = "xdg-email";
    // The folders of attachments older than this go at the next send.
    static constexpr int kKeepAttachmentsHours = 24;

    // Whether xdg-email is on the PATH; asked once per process.
    bool IsMapiAvailable();

    // Each file (paths and names are parallel; a missing or unusable name
    // gives the file's own) is copied under its name into a fresh folder of
    // the product's temporary folder, and the copies are attached: the mail
    // program may read them long after this returns, when the caller has
    // removed its own. Nothing when no mail program was found. A tool that
    // cannot be started says so at once; the tool's failure is told once it
    // has ended. False when nothing was handed on.
    bool SendDocumentByMail(const std::vector<std::filesystem::path>& paths, const std::vector<std::string>& names);

    // The sends whose tool has not yet ended and been answered.
    static int SendsInProgress();
    // The next IsMapiAvailable asks the PATH again (the PATH of a test changed).
    static void ForgetAvailability();
};
