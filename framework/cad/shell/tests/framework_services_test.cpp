/*
 * Checks the services that join the framework's controls to the platform: the mouse button query,
 * toolbar drop-downs, the file dialog, opening files and links, and image buttons. The real
 * desktop is replaced by fakes and recorders, so a test sets an answer first, calls the service
 * and then reads what was recorded. Several hooks are process-wide, such as the process starter,
 * the hyperlink opener and the menu's resource chain. Tests that set them put the old value back
 * or clear them, since they refer to objects local to the test.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/cad/controls/dialog_utils.h"
#include "framework/cad/controls/hyperlink_static.h"
#include "framework/cad/controls/qx_menu.h"
#include "framework/cad/shell/framework_resources.h"
#include "framework/cad/shell/framework_services.h"
#include "plat/common_dialogs.h"
#include "plat/system.h"
#include "plat/window.h"
#include "platform/testing/common_dialog_recorder.h"
#include "platform/testing/fake_frame_host.h"
#include "platform/testing/fake_window_host.h"
#include "platform/testing/scripted_dialog_runner.h"
#include "platform/testing/temp_folder.h"

namespace {

using Args = std::vector<std::string>;

// Records the programs started instead of starting them.
class Starts {
public:
    Starts() {
        // The hook captures this, so the object must stay where it is until its destructor puts
        // the previous starter back.
        previous_ = plat::set_process_starter([this](const std::string& program, const Args& args) {
            started.push_back(program + " " + (args.empty() ? std::string() : args.front()));
            // The result is read at each call, so a test can switch from success to failure
            // halfway through.
            return result;
        });
    }
    ~Starts() { plat::set_process_starter(previous_); }
    std::vector<std::string> started;
    bool result = true;

private:
    plat::ProcessStarter previous_;
};

TEST(FrameworkServices, TheMiddleButtonIsAskedOfThePlatform) {
    unsigned held = 0;
    // The query captures held by reference, so each assignment below changes the next answer
    // without installing a new hook.
    const plat::MouseButtonQuery previous = plat::set_mouse_button_query([&held] { return held; });
    EXPECT_FALSE(IsMiddleButtonDown());
    // Two buttons are held at once to show that the middle button's bit is tested on its own and
    // not the whole value.
    held = plat::MK_MBUTTON | plat::MK_LBUTTON;
    EXPECT_TRUE(IsMiddleButtonDown());
    held = plat::MK_LBUTTON;
    EXPECT_FALSE(IsMiddleButtonDown());
    plat::set_mouse_button_query(previous);
}

TEST(FrameworkServices, AToolbarButtonGetsItsDropDown) {
    FakeFrameHost host;
    plat::ResourceChain chain;
    RegisterFrameworkResources(chain);
    const int bar = host.add_toolbar(*chain.load_toolbar(GKT_IDR_DRAWING_TOOLBAR).value);
    MakeToolbarDropDown(&host, bar, GKT_CMD_TOOL_ERASER);
    // A null host and a bar of -1 must both be ignored. The check below finds only the eraser's
    // drop-down, so neither call left a trace.
    MakeToolbarDropDown(nullptr, bar, GKT_CMD_TOOL_LINE);
    MakeToolbarDropDown(&host, -1, GKT_CMD_TOOL_LINE);
    ASSERT_EQ(host.toolbars().size(), 1u);
    EXPECT_EQ(host.toolbars()[0].dropdowns, (std::vector<unsigned>{GKT_CMD_TOOL_ERASER}));
    EXPECT_TRUE(host.toolbars()[0].dropdown_arrows);
}

TEST(FrameworkServices, OpenFilePathsAreAllTheChosenFiles) {
    const TempFolder models("models");
    plat::fake::CommonDialogRecorder dialogs;
    // The marker entry shows that a dialog without an answer returns false and leaves the caller's
    // list as it was. After a successful call it is gone, so the chosen files replace the list and
    // are not appended to it.
    std::vector<std::filesystem::path> paths{"/keep"};
    EXPECT_FALSE(GetOpenFilePaths(paths, "Models (*.fea)|*.fea||", plat::OFN_FILEMUSTEXIST, models.path()));
    EXPECT_EQ(paths, (std::vector<std::filesystem::path>{"/keep"}));
    dialogs.answer_files({"/models/a.fea", "/models/b.fea"});
    ASSERT_TRUE(GetOpenFilePaths(paths, "Models (*.fea)|*.fea||", plat::OFN_FILEMUSTEXIST, models.path()));
    EXPECT_EQ(paths, (std::vector<std::filesystem::path>{"/models/a.fea", "/models/b.fea"}));
    ASSERT_EQ(dialogs.file_requests().size(), 2u);
    const plat::FileDialogRequest& asked = dialogs.file_requests()[1];
    EXPECT_FALSE(asked.save);
    EXPECT_EQ(asked.initial_folder, models.path());
    // The caller passed only OFN_FILEMUSTEXIST, so the multiple selection flag has to come from
    // GetOpenFilePaths itself, without losing the caller's flag.
    EXPECT_EQ(asked.flags & plat::OFN_ALLOWMULTISELECT, plat::OFN_ALLOWMULTISELECT);
    EXPECT_EQ(asked.flags & plat::OFN_FILEMUSTEXIST, plat::OFN_FILEMUSTEXIST);
}

TEST(FrameworkServices, ShellOpenAnswersInTheShellsCodes) {
    TempFolder folder("services");
    const std::string readable = (folder.path() / "help.htm").string();
    std::ofstream(readable) << "<html></html>\n";
    Starts starts;
    // The codes follow the ShellExecute convention: a value above 32 is success, 2 is a file not
    // found, 5 is access denied and 31 is no associated program.
    EXPECT_GT(ShellOpenCode(readable), 32);
    EXPECT_EQ(starts.started.back(), "xdg-open " + readable);
    EXPECT_GT(ShellOpenCode("https://example.org/help"), 32);
    EXPECT_EQ(ShellOpenCode((folder.path() / "missing.htm").string()), 2);
    EXPECT_EQ(ShellOpenCode(""), 2);
    // Root can read a file whatever its permission bits say, so the access check means something
    // only for an ordinary user.
    if (::geteuid() != 0) {
        const std::string locked = (folder.path() / "locked.htm").string();
        std::ofstream(locked) << "x\n";
        ::chmod(locked.c_str(), 0);
        EXPECT_EQ(ShellOpenCode(locked), 5);
    }
    starts.result = false;
    EXPECT_EQ(ShellOpenCode(readable), 31);
    // The three starts are the readable file, the web address and the readable file again with the
    // failing starter. The missing, empty and locked paths were turned down before the starter was
    // called.
    EXPECT_EQ(starts.started.size(), 3u) << "only what exists goes to the opener";
}

TEST(FrameworkServices, HyperlinksOpenThroughTheDesktopOnceInstalled) {
    plat::ResourceChain chain;
    InstallFrameworkServices(chain);
    Starts starts;
    CHyperLinkStatic link;
    EXPECT_GT(link.GotoURL("https://example.org", 1), 32);
    EXPECT_EQ(starts.started, (std::vector<std::string>{"xdg-open https://example.org"}));
    EXPECT_EQ(QXMenu::GetResourceChain(), &chain);
    // These three settings are static and were filled from the local chain, so they are cleared
    // before it goes out of scope.
    CHyperLinkStatic::SetOpener({});
    QXMenu::SetResourceChain(nullptr);
    CImageButton::SetResources({});
}

TEST(FrameworkServices, ADropDownButtonShowsItsMenuAndPostsTheChoice) {
    auto menu = std::make_shared<QXMenu>();
    menu->AppendMenu(0, GKT_CMD_DELETE_ALL_TOOLS, "&Delete All Drawing Tools");
    menu->AppendMenu(0, GKT_CMD_SHOW_TOOLS, "&Show Drawing Tools");
    CImageButton button;
    FakeWindowHost host({24, 24}, &button);
    std::vector<int> posted;
    SetDropDownMenu(button, menu, [&posted](int command) { posted.push_back(command); });
    // The answer is set before the click because the popup is shown, answered and passed to the
    // callback within OnChildNotify.
    host.answer_popup(GKT_CMD_SHOW_TOOLS);
    button.OnChildNotify(plat::BN_CLICKED);
    ASSERT_EQ(host.shown_menus().size(), 1u);
    EXPECT_EQ(host.shown_menus()[0].menu.item_count(), 2);
    EXPECT_EQ(posted, (std::vector<int>{GKT_CMD_SHOW_TOOLS}));
}

enum : int { IDD_BAR = 4500, IDC_MODE = 23055 };

class ModeDialog : public plat::Dialog {
public:
    // The base class needs the finished template at construction, so a lambda builds it and is
    // called on the spot.
    ModeDialog() : plat::Dialog([] {
        plat::DialogTemplate t;
        t.id = IDD_BAR;
        t.size = {120, 40};
        t.add(plat::ControlKind::push_button, IDC_MODE, "", 5, 5, 20, 16);
        return t;
    }()) {}
    bool OnInitDialog() override {
        plat::Dialog::OnInitDialog();
        // The button member takes over the template's control here, once the base class has
        // initialised the dialog. Before that it is not tied to IDC_MODE.
        button.SubclassDlgItem(IDC_MODE, this);
        return true;
    }
    CImageButton button;
};

TEST(FrameworkServices, ImageButtonsTakeToolbarImagesAndTextsFromTheChain) {
    plat::ResourceChain chain;
    RegisterFrameworkResources(chain);
    UseResourceChainForImageButtons(chain);
    ModeDialog dialog;
    plat::fake::ScriptedDialogRunner runner;
    // The script is registered first and runs inside DoModal, when the button is already attached
    // to its control.
    runner.expect(IDD_BAR, [&](plat::fake::DialogDriver& d) {
        CImageButton::AddToolbarButton(dialog.button, GKT_IDR_MENU_IMAGES, GKT_ID_PROMPT_MODE_POLAR, true);
        ASSERT_NE(dialog.button.icon(0), nullptr);
        const plat::Loaded<plat::ToolbarSpec> strip = chain.load_toolbar(GKT_IDR_MENU_IMAGES);
        const int cell = strip.value->image_index(GKT_ID_PROMPT_MODE_POLAR);
        // Counting the matching pixels gives a single result out of 16 * 15 = 240, where a check
        // for each pixel could print hundreds of failures.
        int same = 0;
        for (int y = 0; y < 15; ++y)
            for (int x = 0; x < 16; ++x)
                same += dialog.button.icon(0)->colour.pixel(x, y) == strip.value->images.pixel(16 * cell + x, y);
        EXPECT_EQ(same, 16 * 15);
        // The tip depends on the pointer, so it is moved over the control before the text is read.
        d.move_to(d.centre_of(IDC_MODE));
        EXPECT_EQ(d.tip(), "Typed coordinates are a distance and an angle from the last point: distance<angle");
    });
    dialog.DoModal();
    CImageButton::SetResources({});
}

}  // namespace
