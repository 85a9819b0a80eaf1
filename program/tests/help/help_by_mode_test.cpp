// F1 in the program as main() composes it, with help pages installed beside
// the program. This test program lies in a folder of its own, so that the
// pages it installs are seen by no other test.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/interactive_mode.h"
#include "app/product_app.h"
#include "app/quarvel_doc.h"
#include "program/tests/composed_program_fixture.h"
#include "framework/core/formatting.h"
#include "plat/system.h"
#include "plat/window.h"

namespace {

namespace fs = std::filesystem;

class HelpByModeTest : public ComposedProgramFixture {
protected:
    HelpByModeTest() : ComposedProgramFixture("help-by-mode"), help_(fs::path(GetAppFolder()) / "WebHelp") {
        fs::create_directories(help_ / "quarvel_model");
        for (const char* page : {"Quarvel.htm", "quarvel_model/pan.htm"}) std::ofstream(help_ / page) << "<html></html>\n";
        previous_ = plat::set_process_starter([this](const std::string& program, const std::vector<std::string>& args) {
            opened.push_back(program == "xdg-open" && !args.empty() ? args.front() : program);
            return true;
        });
    }
    ~HelpByModeTest() override {
        plat::set_process_starter(std::move(previous_));
        if (app) app->ExitInstance();
        fs::remove_all(help_);
    }

    void start() { app = start_composed_program(); }
    CQuarvelDoc& doc() const { return *dynamic_cast<CQuarvelDoc*>(app->model_template()->GetDocuments().at(0)); }
    std::string page(const std::string& name) const { return (help_ / name).string(); }

    fs::path help_;
    plat::ProcessStarter previous_;
    std::vector<std::string> opened;
    std::unique_ptr<CQuarvelApp> app;
};

TEST_F(HelpByModeTest, F1OpensThePageOfTheRunningMode) {
    start();
    struct Case {
        InteractiveMode mode;
        std::string opened;
    };
    // Zoom Window has no page of its own: the start page.
    const Case cases[] = {
        {InteractiveMode::Pan, page("quarvel_model/pan.htm")},
        {InteractiveMode::Idle, page("Quarvel.htm")},
        {InteractiveMode::ZoomWindow, page("Quarvel.htm")},
    };
    FakeFrameHost& host = *toolkit.frames().at(0);
    for (const Case& c : cases) {
        doc().mode = static_cast<int>(c.mode);
        opened.clear();
        boxes.clear();
        EXPECT_TRUE(host.key({plat::VK_F1, true}));
        EXPECT_EQ(opened, std::vector<std::string>{c.opened}) << "mode " << static_cast<int>(c.mode);
        EXPECT_TRUE(boxes.boxes().empty()) << "mode " << static_cast<int>(c.mode);
    }

    // A page that is not installed: one message, then the start page.
    doc().mode = static_cast<int>(InteractiveMode::DeleteBoundaries);
    opened.clear();
    boxes.clear();
    host.key({plat::VK_F1, true});
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text.rfind("Could not open help topic in default HTML browser:\n\n"
                                          "WebHelp/quarvel_model/delete_boundaries.htm",
                                          0),
              0u);
    EXPECT_EQ(opened, std::vector<std::string>{page("Quarvel.htm")});
    doc().mode = 0;
}

}  // namespace
