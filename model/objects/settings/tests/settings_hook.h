#pragma once

#include "model/objects/settings/project_settings.h"

namespace settings_test {

// The document's hook 1 in a test: it owns the settings it hands out.
class SettingsHook : public CProjectSettingsHook {
public:
    CProjectSettings* GetProjectSettings() const override { return const_cast<CProjectSettings*>(&settings); }
    CProjectSettings settings;
};

}  // namespace settings_test
