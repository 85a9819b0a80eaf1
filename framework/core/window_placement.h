#pragma once

#include <string>

#include "plat/registry_store.h"
#include "plat/window_placement_target.h"

// Saves and restores the placement of a top-level window under a key path of
// HKEY_CURRENT_USER as the values "flags", "showCmd", "x1", "y1", "x2", "y2".
class GKT_WindowPlacement {
public:
    explicit GKT_WindowPlacement(const plat::RegistryStore& store);
    virtual ~GKT_WindowPlacement();

    void set_owner(void* owner) { owner_ = owner; }
    void* owner() const { return owner_; }
    // Not owned.
    void set_window(plat::WindowPlacementTarget* window) { window_ = window; }
    plat::WindowPlacementTarget* window() const { return window_; }
    void set_key_path(std::string path) { key_path_ = std::move(path); }
    const std::string& key_path() const { return key_path_; }

    // Nothing without a window or while it is minimized.
    void save();
    // False, changing nothing, without a window or when any of the six values is missing.
    bool restore();

private:
    const plat::RegistryStore* store_;
    void* owner_ = nullptr;
    plat::WindowPlacementTarget* window_ = nullptr;
    std::string key_path_;
};
