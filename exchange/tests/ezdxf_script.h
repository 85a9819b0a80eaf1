#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/testing/temp_folder.h"

// The DXF library of the CAD world's Python programs (Debian's
// python3-ezdxf, scripts/install-deps), run on a script as a child process:
// the independent reader and writer the tests hold our files against.
struct EzdxfResult {
    int exit_code = -1;
    std::string output;  // what it printed, errors included
};

inline EzdxfResult RunEzdxf(const std::string& script, const std::vector<std::string>& args = {}) {
    TempFolder folder("ezdxf");
    const std::string script_path = (folder / "script.py").string();
    const std::string output_path = (folder / "output.txt").string();
    std::ofstream(script_path) << script;
    // Debian's interpreter, whose packages hold ezdxf, whatever else is first on PATH.
    std::vector<std::string> words = {"/usr/bin/python3", script_path};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    EzdxfResult result;
    pid_t pid = 0;
    if (::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    std::ifstream in(output_path);
    std::ostringstream text;
    text << in.rdbuf();
    result.output = text.str();
    return result;
}
