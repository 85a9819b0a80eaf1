#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/product_app.h"
#include "app/tests/program_fixture.h"
#include "platform/testing/scripted_dialog_runner.h"
#include "program/compose.h"
#include "ui/analysis/welcome_dialog.h"

// The program's surroundings with the program itself as main() composes it.
class ComposedProgramFixture : public ProgramFixture {
protected:
    explicit ComposedProgramFixture(const std::string& name) : ProgramFixture(name) {}

    // The program as main() composes it, started, with the Getting Started
    // screen of a first start closed.
    std::unique_ptr<CQuarvelApp> start_composed_program() {
        std::unique_ptr<CQuarvelApp> made = new_program_app();
        ComposeQuarvel(*made);
        plat::fake::ScriptedDialogRunner runner;
        runner.expect(CWelcomeDialog::IDD, [](plat::fake::DialogDriver& d) { d.click(plat::IDCANCEL); });
        EXPECT_TRUE(made->InitInstance());
        return made;
    }
};
