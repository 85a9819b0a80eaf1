#pragma once

#include <string>

class GKT_PrintSettings;
struct GKT_UndoSettings;

namespace plat {
class WinApp;
}

// Sub-keys of the application's registry root, by get_registry_key's index.
enum : int {
    GKT_KEY_ROOT = 0,
    GKT_KEY_DATA_TIPS = 1,
    GKT_KEY_STATUS_BAR = 2,
    GKT_KEY_SNAP = 3,
    GKT_KEY_DEFAULTS = 4,
    GKT_KEY_PREFERENCES = 5,
    GKT_KEY_MAIN_FRAME_POSITION = 6,
    GKT_KEY_FILE_OPEN_FOLDER = 7,
    GKT_KEY_DEVELOPERS = 8,
    GKT_KEY_PROMPTS = 9,
    GKT_KEY_COORDINATES = 10,
};

// What the framework's frames and bars ask of the application: the
// registry layout, the product strings, the main window's placement and the
// settings every document shares. GKT_WinApp implements it; tests give a
// fake. The frames find it through their application.
class GKT_AppServices {
public:
    virtual ~GKT_AppServices();

    // The application's root key followed by the named sub-key of that
    // index ("\\Snap", "\\Preferences", ...), under HKEY_CURRENT_USER.
    virtual std::string get_registry_key(int index) const = 0;
    // The product's strings by index (document extension, names, folders, ...).
    virtual std::string get_product_string(int index) const = 0;
    // The main window saves where it is (on close).
    virtual void save_main_window() = 0;
    // "Open <path>" for the commands of the recent-file list's entries.
    virtual bool recent_file_prompt(unsigned id, std::string& text) const = 0;
    // Shared by every document: where undo snapshots go, which extensions
    // they have and where the recovery records live.
    virtual GKT_UndoSettings& undo_settings() = 0;
    virtual GKT_PrintSettings& get_print_settings() = 0;
};

// The services of an application that offers them; null otherwise.
GKT_AppServices* AppServicesOf(plat::WinApp* app);
