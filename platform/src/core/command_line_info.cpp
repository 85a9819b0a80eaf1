/*
 * Turns the program's arguments into a shell command, file and printer names and start-up flags.
 * ParseCommandLine strips the switch mark and passes the arguments on in order, and ParseParam
 * stores each one, settling the final command and splash flag on the last. Without arguments
 * ParseParam is not called, and info keeps the values it came with.
 */
#include "plat/docview.h"

#include "plat/text.h"

namespace plat {
namespace {

// Consulted only for arguments beginning with "/". A switch added to ParseParam must be added here
// too, or its "/" form is taken for a path.
bool known_switch(const std::string& name) {
    if (name == "pt" || name == "p" || name == "dde") return true;
    for (const char* word : {"Unregister", "Unregserver", "Embedding", "Automation"})
        if (equal_ignoring_ascii_case(name, word)) return true;
    return false;
}

}  // namespace

void CommandLineInfo::ParseParam(const std::string& param, bool flag, bool last) {
    if (flag) {
        // Shell switches compare with their case, the others without.
        if (param == "pt") {
            shell_command = FilePrintTo;
        } else if (param == "p") {
            shell_command = FilePrint;
        } else if (equal_ignoring_ascii_case(param, "Unregister") || equal_ignoring_ascii_case(param, "Unregserver")) {
            shell_command = AppUnregister;
        } else if (param == "dde") {
            shell_command = FileDDE;
        } else if (equal_ignoring_ascii_case(param, "Embedding")) {
            run_embedded = true;
            show_splash = false;
        } else if (equal_ignoring_ascii_case(param, "Automation")) {
            run_automated = true;
            show_splash = false;
        }
    } else if (file_name.empty()) {
        // Plain arguments fill the fields by position, so "-pt a.txt P D Q" sets file, printer,
        // driver and port. The switch must come before the printer name, and surplus arguments are
        // dropped.
        file_name = param;
    } else if (shell_command == FilePrintTo && printer_name.empty()) {
        printer_name = param;
    } else if (shell_command == FilePrintTo && driver_name.empty()) {
        driver_name = param;
    } else if (shell_command == FilePrintTo && port_name.empty()) {
        port_name = param;
    }
    if (last) {
        // Decided last because a switch may follow the file name: "a.txt -p" must remain
        // FilePrint, while "a.txt" alone becomes FileOpen.
        if (shell_command == FileNew && !file_name.empty()) shell_command = FileOpen;
        show_splash = !run_embedded && !run_automated;
    }
}

void ParseCommandLine(CommandLineInfo& info, int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        if (!argv[i]) continue;
        std::string param = argv[i];
        bool flag = false;
        // A leading dash always makes a switch, and ParseParam ignores unknown ones. So "/p" is a
        // switch, but "/home/a.txt" stays a file name.
        if (!param.empty() && param[0] == '-') {
            flag = true;
            param.erase(0, 1);
        } else if (!param.empty() && param[0] == '/' && known_switch(param.substr(1))) {
            // Anything else beginning with "/" is an absolute path.
            flag = true;
            param.erase(0, 1);
        }
        info.ParseParam(param, flag, i == argc - 1);
    }
}

}  // namespace plat
