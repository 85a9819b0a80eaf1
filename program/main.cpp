#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/product_app.h"
#include "program/compose.h"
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
        handed_over_ = !ok && handed_to_running_instance();
        return ok;
    }

private:
    bool& handed_over_;
};

}  // namespace

// Usage: quarvel [--close-after MS] [file]
int main(int argc, char** argv) {
    plat::ShellOptions options;
    options.title = "Quarvel 6.0";
    std::vector<std::string> args;
    std::vector<char*> toolkit_args{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--close-after") == 0 && i + 1 < argc) {
            const char* text = argv[++i];
            const char* end = text;
            const long ms = plat::parse_long(text, &end);
            if (end == text || *end != '\0' || ms < 0 || ms > 86400000) {
                std::fprintf(stderr, "quarvel: --close-after needs milliseconds, not \"%s\"\n", text);
                return 2;
            }
            options.close_after_ms = static_cast<int>(ms);
        } else {
            args.emplace_back(argv[i]);
        }
    }
    toolkit_args.push_back(nullptr);

    plat::RegistryStore store(plat::RegistryStore::default_folder());
    bool handed_over = false;
    const int code = plat::run_app(
        1, toolkit_args.data(),
        [&]() -> std::unique_ptr<plat::WinApp> {
            auto app = std::make_unique<ProgramApp>(&store, handed_over);
            ComposeQuarvel(*app);
            app->set_command_line(args);
            return app;
        },
        options);
    if (handed_over) return 0;
    return code != 0 ? code : (plat::toolkit_assertion_count() == 0 ? 0 : 3);
}
