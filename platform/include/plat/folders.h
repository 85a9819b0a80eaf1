#pragma once

#include <filesystem>
#include <string>

// Per-user folders (XDG base directories). Nothing per user goes into a shared,
// predictable folder such as /tmp.
namespace plat {

// $XDG_CONFIG_HOME, else ~/.config.
std::filesystem::path config_home();
// $XDG_STATE_HOME, else ~/.local/state.
std::filesystem::path state_home();
// $XDG_DATA_HOME, else ~/.local/share.
std::filesystem::path data_home();
// $XDG_RUNTIME_DIR when set, else a private folder under the state home.
std::filesystem::path runtime_home();

// The user's documents folder: XDG_DOCUMENTS_DIR of the user's
// user-dirs.dirs, else ~/Documents, else the home folder; each only when it
// is a folder.
std::filesystem::path documents_folder();

// The maker's folder under a base: <base>/Orvexa/<product>, or <base>/Orvexa with no product.
std::filesystem::path maker_folder(const std::filesystem::path& base, const std::string& product = std::string());

// Makes the folder and its missing parents; the folder itself gets mode 0700. An
// existing folder must be a real folder owned by this user; when others can reach
// it, its mode is set to 0700. False with a reason in error otherwise.
bool ensure_private_folder(const std::filesystem::path& folder, std::string* error = nullptr);

}  // namespace plat
