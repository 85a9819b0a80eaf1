#include "plat/folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace plat {
namespace fs = std::filesystem;
namespace {

fs::path home_folder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return fs::path("/");
}

fs::path xdg(const char* variable, const char* fallback) {
    // Relative values are invalid by the XDG rules and are ignored.
    if (const char* v = std::getenv(variable); v && *v == '/') return v;
    return home_folder() / fallback;
}

}  // namespace

fs::path config_home() { return xdg("XDG_CONFIG_HOME", ".config"); }
fs::path state_home() { return xdg("XDG_STATE_HOME", ".local/state"); }
fs::path data_home() { return xdg("XDG_DATA_HOME", ".local/share"); }

fs::path runtime_home() {
    if (const char* v = std::getenv("XDG_RUNTIME_DIR"); v && *v == '/') return v;
    return maker_folder(state_home()) / "runtime";
}

fs::path maker_folder(const fs::path& base, const std::string& product) {
    fs::path folder = base / "Orvexa";
    if (!product.empty()) folder /= product;
    return folder;
}

bool ensure_private_folder(const fs::path& folder, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = folder.string() + ": " + why;
        return false;
    };
    std::error_code ec;
    if (folder.has_parent_path()) fs::create_directories(folder.parent_path(), ec);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return fail(std::strerror(errno));
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0) return fail(std::strerror(errno));
    if (!S_ISDIR(st.st_mode)) return fail("not a folder");
    if (st.st_uid != ::geteuid()) return fail("owned by another user");
    if ((st.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) return fail(std::strerror(errno));
    return true;
}

}  // namespace plat
