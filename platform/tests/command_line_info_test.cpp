/*
 * Tests how a command line becomes a shell command, a file name, printer details and the splash
 * setting. Each case builds an argv, lets ParseCommandLine fill a fresh CommandLineInfo and
 * compares the fields, so nothing carries over from one case to the next.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plat/docview.h"

namespace {

using plat::CommandLineInfo;

TEST(CommandLineInfo, ParsesTheShellsCommandLines) {
    struct Case {
        const char* name;
        std::vector<const char*> args;
        CommandLineInfo::ShellCommand command;
        const char* file;
        const char* printer;
        bool splash;
    };
    // An argument with a slash is a switch only when it matches one exactly, else it is a path. So
    // "/P" becomes the file and "a.fea" after it is ignored as a second file, while "-nologo",
    // with its dash, is dropped and "a.fea" is opened.
    const Case cases[] = {
        {"nothing", {}, CommandLineInfo::FileNew, "", "", true},
        {"a file", {"/models/a.fea"}, CommandLineInfo::FileOpen, "/models/a.fea", "", true},
        {"a relative file", {"a.fea"}, CommandLineInfo::FileOpen, "a.fea", "", true},
        {"dde", {"/dde"}, CommandLineInfo::FileDDE, "", "", true},
        {"dde with a dash", {"-dde"}, CommandLineInfo::FileDDE, "", "", true},
        {"print", {"/p", "/models/a.fea"}, CommandLineInfo::FilePrint, "/models/a.fea", "", true},
        {"print to",
         {"/pt", "a.fea", "Printer", "Driver", "Port"},
         CommandLineInfo::FilePrintTo,
         "a.fea",
         "Printer",
         true},
        {"shell switches keep their case", {"/P", "a.fea"}, CommandLineInfo::FileOpen, "/P", "", true},
        {"unknown switches are ignored", {"-nologo", "a.fea"}, CommandLineInfo::FileOpen, "a.fea", "", true},
        {"embedding has no splash", {"/embedding"}, CommandLineInfo::FileNew, "", "", false},
        {"unregister", {"/UnregServer"}, CommandLineInfo::AppUnregister, "", "", true},
        {"only the first file counts", {"a.fea", "b.fea"}, CommandLineInfo::FileOpen, "a.fea", "", true},
        {"a path like a switch", {"/pt/models/a.fea"}, CommandLineInfo::FileOpen, "/pt/models/a.fea", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases leave out argv[0], the program's name, which must not be taken for a file:
        // with no arguments the file name stays empty.
        std::vector<const char*> argv{"quarvel"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        CommandLineInfo info;
        plat::ParseCommandLine(info, static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(info.shell_command, c.command);
        EXPECT_EQ(info.file_name, c.file);
        EXPECT_EQ(info.printer_name, c.printer);
        EXPECT_EQ(info.show_splash, c.splash);
    }
}

TEST(CommandLineInfo, PrintToTakesPrinterDriverAndPort) {
    const char* argv[] = {"quarvel", "/pt", "a.fea", "Office", "PS", "LPT1", "extra"};
    CommandLineInfo info;
    // The four arguments after "/pt" are file, printer, driver and port in that order. The seventh
    // entry, "extra", must not displace the port.
    plat::ParseCommandLine(info, 7, argv);
    EXPECT_EQ(info.driver_name, "PS");
    EXPECT_EQ(info.port_name, "LPT1");
}

}  // namespace
