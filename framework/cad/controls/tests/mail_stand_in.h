#pragma once

// A stand-in for xdg-email that the mail tests put first on the PATH: a
// script that writes its arguments, each ended by a NUL, to $MAIL_RECORD,
// says $MAIL_SAYS on its error output and ends with $MAIL_END (a status,
// "kill" for a kill, 0 when unset). It needs nothing from the PATH.
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "framework/cad/controls/mail_sender.h"
#include "plat/ui_thread.h"

namespace mail_test {

inline void WriteStandIn(const std::filesystem::path& file) {
    std::ofstream(file) << "#!/bin/sh\n"
                           "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$MAIL_RECORD.part\"\n"
                           "/bin/mv \"$MAIL_RECORD.part\" \"$MAIL_RECORD\"\n"
                           "[ -n \"$MAIL_SAYS\" ] && echo \"$MAIL_SAYS\" >&2\n"
                           "case \"$MAIL_END\" in kill) kill -9 $$ ;; '') exit 0 ;; *) exit \"$MAIL_END\" ;; esac\n";
    ::chmod(file.c_str(), 0700);
}

// Every send answered: its tool has ended and what it said is told.
inline bool WaitForSends() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (CMailSender::SendsInProgress() > 0) {
        plat::run_posted_ui_tasks();
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    plat::run_posted_ui_tasks();
    return true;
}

inline std::vector<std::string> RecordedArgs(const std::filesystem::path& record) {
    std::ifstream in(record, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> words;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\0', start);
        words.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

}  // namespace mail_test
