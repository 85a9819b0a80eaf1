/*
 * Turns the command line into options and files, runs the application inside the platform's shell
 * and maps the outcome to an exit code. Help, version and bad options end the program before a
 * store or window exists. Other arguments go to the application, which the factory given to
 * plat::run_app makes, composes and only then returns. Whether a running instance took the file
 * travels back through a flag in main's frame, because it is read after run_app has returned.
 */
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/product_app.h"
#include "program/compose.h"
#include "framework/core/version.h"
#include "plat/registry_store.h"
#include "plat/shell.h"
#include "plat/text.h"

namespace {

// Remembers that the command line's file went to the running instance, so
// that this start ends with success although it opened no window.
class ProgramApp : public CQuarvelApp {
public:
    ProgramApp(const plat::RegistryStore* store, bool& handed_over) : CQuarvelApp(store), handed_over_(handed_over) {}

    bool InitInstance() override {
        const bool ok = CQuarvelApp::InitInstance();
        // InitInstance returns false both for a failed start and for a hand-over, so the second
        // condition tells them apart.
        handed_over_ = !ok && handed_to_running_instance();
        return ok;
    }

private:
    bool& handed_over_;
};

constexpr const char kUsage[] =
    "Usage: quarvel [OPTION]... [FILE]\n"
    "The modeler of Quarvel 6.0: draw, mesh and stage 2D finite-element models of\n"
    "excavations, tunnels, slopes and foundations, and save the solver's input.\n"
    "\n"
    "FILE is a project to open (.fea, or compressed .fez or .zip), or a model of a\n"
    "sibling program to import (.kes, .vnt). Without one a new model starts.\n"
    "\n"
    "Options:\n"
    "  --close-after MS  close the main window MS milliseconds after the start\n"
    "  -h, --help        show this text and exit\n"
    "  -V, --version     show the version and exit\n"
    "\n"
    "Without a display (no DISPLAY or WAYLAND_DISPLAY) run it as scripts/with-display\n"
    "quarvel, or make run: it then runs on an invisible Xvfb. Ctrl+C, a kill or a\n"
    "hang-up ends it as the end of a session does, keeping an unsaved model for the\n"
    "next start to offer to recover.\n";

}  // namespace

int main(int argc, char** argv) {
    plat::ShellOptions options;
    options.title = "Quarvel 6.0";
    std::vector<std::string> args;
    std::vector<char*> toolkit_args{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // A lone "-" or an empty argument is shorter than two characters and counts as a file.
        if (arg.size() < 2 || arg[0] != '-') {
            args.push_back(arg);
        } else if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--version" || arg == "-V") {
            std::printf("Quarvel %s\n%s\n", GetVersionLabel(false).c_str(), GetBuildDateText().c_str());
            return 0;
        } else if (arg == "--close-after") {
            const char* text = i + 1 < argc ? argv[++i] : "";
            const char* end = text;
            const long ms = plat::parse_long(text, &end);
            // With no value, text is empty and end equals it; "10s" stops at the s. The upper
            // bound is 24 hours, which also fits the cast to int.
            if (end == text || *end != '\0' || ms < 0 || ms > 86400000) {
                std::fprintf(stderr, "quarvel: --close-after needs milliseconds, not \"%s\"\n", text);
                return 2;
            }
            options.close_after_ms = static_cast<int>(ms);
        } else {
            std::fprintf(stderr, "quarvel: unknown option %s (quarvel --help lists them)\n", arg.c_str());
            return 2;
        }
    }
    toolkit_args.push_back(nullptr);

    plat::RegistryStore store(plat::RegistryStore::default_folder());
    bool handed_over = false;
    const int code = plat::run_app(
        1, toolkit_args.data(),
        [&]() -> std::unique_ptr<plat::WinApp> {
            // The application keeps the store's address and a reference to handed_over, so both
            // are declared before run_app and outlive it.
            auto app = std::make_unique<ProgramApp>(&store, handed_over);
            ComposeQuarvel(*app);
            app->set_command_line(args);
            return app;
        },
        options);
    if (handed_over) return 0;
    // A nonzero code from the run wins; 3 reports toolkit assertions in a run that otherwise
    // succeeded.
    return code != 0 ? code : (plat::toolkit_assertion_count() == 0 ? 0 : 3);
}
