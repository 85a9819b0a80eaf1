#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/version.h"
#include "plat/docview.h"
#include "plat/shell.h"
#include "plat/toolkit.h"

namespace {

// The main frame on its own until the product's application takes over.
class ShellApp : public plat::WinApp {
public:
    explicit ShellApp(std::string title) : plat::WinApp(std::move(title)) {}

    bool InitInstance() override {
        plat::Toolkit* kit = plat::toolkit();
        plat::FrameHost* host = kit ? kit->create_frame_host() : nullptr;
        if (!host) return false;
        auto frame = std::make_unique<plat::MDIFrameWnd>();
        frame->set_app(this);
        frame->SetTitle(app_name());
        frame->attach_frame_host(host);
        plat::FrameWnd* main = set_main_window(std::move(frame));
        if (!main->LoadFrame(0)) return false;
        main->ActivateFrame(plat::SW_SHOWNORMAL);
        return true;
    }
};

}  // namespace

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
    const std::string title = options.title;
    const int code = plat::run_app(
        n, args.data(), [title] { return std::make_unique<ShellApp>(title); }, options);
    return code != 0 ? code : (plat::toolkit_assertion_count() == 0 ? 0 : 3);
}
