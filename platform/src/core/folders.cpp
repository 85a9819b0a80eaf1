#include "plat/folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string_view>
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

bool is_folder(const fs::path& path) {
    std::error_code ec;
    return !path.empty() && path.is_absolute() && fs::is_directory(path, ec);
}

// XDG_DOCUMENTS_DIR="$HOME/Documents" of user-dirs.dirs: a quoted path,
// absolute or relative to the home folder through "$HOME/".
fs::path xdg_documents_dir() {
    std::ifstream in(config_home() / "user-dirs.dirs");
    std::string line;
    constexpr std::string_view kKey = "XDG_DOCUMENTS_DIR=\"";
    while (std::getline(in, line)) {
        if (line.rfind(kKey, 0) != 0) continue;
        const std::size_t end = line.find('"', kKey.size());
        if (end == std::string::npos) return {};
        std::string value = line.substr(kKey.size(), end - kKey.size());
        if (value.rfind("$HOME/", 0) == 0) return home_folder() / value.substr(6);
        if (value == "$HOME") return home_folder();
        return value.empty() || value[0] != '/' ? fs::path() : fs::path(value);
    }
    return {};
}

}  // namespace

fs::path documents_folder() {
    if (fs::path xdg = xdg_documents_dir(); is_folder(xdg)) return xdg;
    const fs::path home = home_folder();
    if (is_folder(home / "Documents")) return home / "Documents";
    return home;
}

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
