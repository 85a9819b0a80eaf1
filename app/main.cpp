#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "framework/core/version.h"
#include "plat/shell.h"

// Usage: quarvel [--close-after MS] [file]
int main(int argc, char** argv) {
    plat::ShellOptions options;
    options.title = "Quarvel 6.0";
    std::vector<char*> args{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--close-after") == 0 && i + 1 < argc) {
            options.close_after_ms = std::atoi(argv[++i]);
        } else {
            args.push_back(argv[i]);
        }
    }
    int n = static_cast<int>(args.size());
    args.push_back(nullptr);
    const int code = plat::run_shell(n, args.data(), options);
    return code != 0 ? code : (plat::toolkit_assertion_count() == 0 ? 0 : 3);
}
