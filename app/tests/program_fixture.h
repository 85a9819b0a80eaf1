#pragma once

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/product_app.h"
#include "platform/testing/common_dialog_recorder.h"
#include "platform/testing/fake_toolkit.h"
#include "platform/testing/message_box_recorder.h"
#include "platform/testing/temp_folder.h"
#include "plat/registry_store.h"
#include "plat/ui_thread.h"

// The program's surroundings for a test that starts it as main() does: the
// user's folders point into a temporary folder, the toolkit is a fake, and
// message boxes and file dialogs are answered by recorders.
class ProgramFixture : public ::testing::Test {
protected:
    explicit ProgramFixture(const std::string& name) : folder(name) {
        // Nothing of the user's own folders is touched.
        for (const char* variable : {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"}) {
            const char* old = ::getenv(variable);
            saved_env.emplace_back(variable, old ? std::optional<std::string>(old) : std::nullopt);
            ::setenv(variable, (folder / variable).c_str(), 1);
        }
        plat::run_posted_ui_tasks();
    }
    ~ProgramFixture() override {
        plat::run_posted_ui_tasks();
        for (const auto& [variable, value] : saved_env) {
            if (value)
                ::setenv(variable.c_str(), value->c_str(), 1);
            else
                ::unsetenv(variable.c_str());
        }
    }

    // The program's application kept to this test's folders (instance
    // locks, data), without an update check or a command line to act on.
    std::unique_ptr<CQuarvelApp> new_program_app() {
        auto made = std::make_unique<CQuarvelApp>(&store);
        made->set_instance_folder(folder / "run");
        made->set_data_folder(folder / "data", false);
        made->set_update_check_switched_off(true);
        made->set_command_line({});
        return made;
    }

    TempFolder folder;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_env;
    plat::RegistryStore store{folder / "registry"};
    plat::fake::FakeToolkit toolkit;
    plat::fake::MessageBoxRecorder boxes;
    plat::fake::CommonDialogRecorder dialogs;
};
