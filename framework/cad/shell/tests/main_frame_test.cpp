/*
 * Drives the main frame against fake hosts and checks what the user would see: toolbars, prompt
 * line, tooltips, tab strip, undo list, drop-down menus, print preview and help. The shared
 * fixture holds a rig with the frame, application, host and event log, and a test sets up
 * resources or settings, creates the frame, opens drawings if needed and then sends commands or
 * input through the host. Work the frame posts for later runs only when a test calls
 * run_posted_ui_tasks, so checks before and after that call separate immediate effects from
 * delayed ones. Help tests add a real folder of pages and record what is opened.
 */
#include "framework/cad/shell/main_frame.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/cad/controls/qx_menu.h"
#include "framework/cad/controls/undo_list_popup.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/cad/interaction/event.h"
#include "framework/cad/shell/tests/frame_rig.h"
#include "framework/cad/view/framework_ids.h"
#include "framework/core/formatting.h"
#include "framework/core/registry.h"
#include "plat/system.h"
#include "plat/toolkit.h"
#include "plat/ui_thread.h"

namespace {

namespace fs = std::filesystem;
using frame_test::FrameRig;
using plat::AccelEntry;

constexpr unsigned char kCtrl = AccelEntry::FVIRTKEY | AccelEntry::FCONTROL;
constexpr unsigned char kKey = AccelEntry::FVIRTKEY;
constexpr unsigned kSave = 57603;
constexpr unsigned kOpen = 57601;

// Records what the desktop's opener was asked to open.
class Opener {
public:
    // Installs a process starter for the lifetime of the object and puts the earlier one back on
    // destruction. For xdg-open only the file or address is recorded, so tests compare plain
    // paths. Another program would be recorded by its name and show up as a mismatch.
    Opener() {
        previous_ = plat::set_process_starter([this](const std::string& program, const std::vector<std::string>& args) {
            opened.push_back(program == "xdg-open" && !args.empty() ? args.front() : program);
            return result;
        });
    }
    ~Opener() { plat::set_process_starter(previous_); }
    std::vector<std::string> opened;
    bool result = true;

private:
    plat::ProcessStarter previous_;
};

// Pop-up windows without a display.
class PopupToolkit : public plat::Toolkit {
public:
    // The toolkit installs itself on construction, so a test only has to declare one before it
    // opens a popup. The previous toolkit returns when it goes out of scope.
    PopupToolkit() { previous_ = plat::set_toolkit(this); }
    ~PopupToolkit() override { plat::set_toolkit(previous_); }
    plat::FrameHost* create_frame_host() override { return nullptr; }
    plat::WindowHost* create_popup(plat::Wnd& wnd, const plat::Rect& rect) override {
        // Hosts are keyed by their window, and this map owns them. The pointer returned below is
        // valid only until destroy_popup erases the entry.
        auto& host = popups[&wnd];
        host = std::make_unique<FakeWindowHost>(plat::Size{rect.width(), rect.height()}, &wnd);
        // The popup's client origin is put at the corner of its screen rectangle, so coordinate
        // conversions give true screen positions.
        host->set_screen_offset({rect.left, rect.top});
        return host.get();
    }
    void destroy_popup(plat::Wnd& wnd) override {
        popups.erase(&wnd);
        ++destroyed;
    }
    plat::Size screen_size() const override { return {1920, 1080}; }

    std::map<plat::Wnd*, std::unique_ptr<FakeWindowHost>> popups;
    int destroyed = 0;

private:
    plat::Toolkit* previous_ = nullptr;
};

class MainFrameTest : public ::testing::Test {
protected:
    void create() { rig.create_with_status_bar(); }
    GKT_MainFrame& frame() { return *rig.frame; }
    // Ctrl+Z and Alt+Backspace send Undo; F2 and Ctrl+S Save; F5 and F6 Open.
    void add_accelerators() {
        // Function key codes are consecutive, so VK_F1 + 1 is F2 and VK_F1 + 4 is F5. The order of
        // the entries matters for Open, whose two keys have equally long names. Tests that use
        // this table add it before they create the frame.
        rig.program.add_accelerators(frame_test::kMainFrameId,
                                     {{kCtrl, 'Z', GKT_CMD_EDIT_UNDO},
                                      {AccelEntry::FVIRTKEY | AccelEntry::FALT, plat::VK_BACK, GKT_CMD_EDIT_UNDO},
                                      {kCtrl, 'S', kSave},
                                      {kKey, plat::VK_F1 + 1, kSave},
                                      {kKey, plat::VK_F1 + 4, kOpen},
                                      {kKey, plat::VK_F1 + 5, kOpen}});
    }
    GKT_Doc* drawing_with_actions(int count) {
        GKT_Doc* doc = rig.new_drawing();
        // The actions are named from "Step 1" upward, so with a count of 6 the next undo is "Step
        // 6".
        for (int i = 1; i <= count; ++i) doc->save_undo_state("Step " + std::to_string(i), false);
        return doc;
    }
    FakeDialogBar* prompt() { return rig.host.dialog_bar(GKT_IDD_PROMPT_BAR); }

    FrameRig rig;
};

TEST_F(MainFrameTest, CreationRegistersToolbarsAndGivesUndoAndTheEraserDropDowns) {
    create();
    ASSERT_EQ(rig.host.toolbars().size(), 2u);
    EXPECT_EQ(rig.host.toolbars()[0].dropdowns, (std::vector<unsigned>{GKT_CMD_EDIT_UNDO, GKT_CMD_EDIT_REDO}));
    EXPECT_EQ(rig.host.toolbars()[1].dropdowns, std::vector<unsigned>{GKT_CMD_TOOL_ERASER});
    EXPECT_TRUE(rig.host.toolbars()[1].docked);
    EXPECT_STREQ(frame().GetRuntimeClass()->name, "GKT_MainFrame");
}

// This test builds its own rig, because the answer must be changed before creation and creation is
// expected to fail.
TEST(MainFrameCreation, FailsWhenTheToolbarsCannotBeRegistered) {
    FrameRig rig;
    rig.frame->register_answer = false;
    EXPECT_FALSE(rig.create());
    EXPECT_TRUE(rig.host.destroyed());
}

TEST_F(MainFrameTest, TheKeywordInAnyCaseClearsThePromptLineAndSendsNoEnter) {
    create();
    ASSERT_TRUE(frame().create_prompt_bar());
    ASSERT_NE(prompt(), nullptr);
    rig.new_drawing();
    // "developers" shows that the whole text must match the keyword, not just its start, and "1,2"
    // stands for ordinary input, which stays in the edit and is sent on.
    const struct {
        const char* typed;
        bool keyword;
    } cases[] = {{"DEVELOPER", true}, {"deVeloper", true}, {"developer", true}, {"developers", false}, {"1,2", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // The log is emptied for each case, so the count below belongs to this entry alone.
        rig.log.events.clear();
        prompt()->type_text(GKT_IDC_PROMPT_EDIT, c.typed);
        // The OK command is how Enter arrives from the prompt line. Either the keyword uses it up,
        // or exactly one ENTER_KEY event reaches the drawing.
        rig.host.command(plat::IDOK);
        EXPECT_EQ(prompt()->get_control_text(GKT_IDC_PROMPT_EDIT).empty(), c.keyword);
        EXPECT_EQ(rig.log.of(ENTER_KEY).size(), c.keyword ? 0u : 1u);
    }
    rig.log.events.clear();
    // Cancel is the matching path for the Escape key.
    rig.host.command(plat::IDCANCEL);
    EXPECT_EQ(rig.log.of(ESCAPE_KEY).size(), 1u);
}

TEST_F(MainFrameTest, ThePromptLineIsADialogBarOfTheTemplatesControls) {
    create();
    ASSERT_TRUE(frame().create_prompt_bar());
    FakeDialogBar* bar = prompt();
    ASSERT_NE(bar, nullptr);
    for (int id : {GKT_IDC_PROMPT_EDIT, GKT_IDC_PROMPT_TEXT, GKT_IDC_PROMPT_MENU}) EXPECT_TRUE(bar->control_exists(id));
    EXPECT_TRUE(bar->control(GKT_IDC_PROMPT_MENU)->image_button);
    // The input mode's image comes from the menu images, a strip no toolbar shows.
    const plat::ResourceChain* previous = QXMenu::GetResourceChain();
    // The menu class finds images through a static chain. It is pointed at the application's
    // resources just for this call and then set back, so other tests see no change.
    QXMenu::SetResourceChain(&rig.app.resources());
    frame().get_prompt_bar().set_input_mode(GKT_INPUT_RELATIVE);
    QXMenu::SetResourceChain(previous);
    EXPECT_GT(bar->control(GKT_IDC_PROMPT_MENU)->picture.cx, 0);
    // The edit lines up with the coordinates pane.
    EXPECT_EQ(bar->get_control_rect(GKT_IDC_PROMPT_EDIT).right, frame().coordinates_pane_rect().right);
    frame().get_prompt_bar().set_prompt("Enter first point");
    EXPECT_EQ(bar->get_control_text(GKT_IDC_PROMPT_TEXT), "Enter first point");
}

TEST_F(MainFrameTest, TheActiveDrawingsStatesUseThePromptLine) {
    create();
    // One drawing is opened before the prompt line exists and one after it, because the state
    // machine must get the bar in both orders.
    GKT_Doc* first = rig.new_drawing();
    ASSERT_TRUE(frame().create_prompt_bar());
    EXPECT_EQ(first->get_state_machine()->get_prompt_bar(), &frame().get_prompt_bar());
    GKT_Doc* second = rig.new_drawing();
    EXPECT_EQ(second->get_state_machine()->get_prompt_bar(), &frame().get_prompt_bar());
    // Closing with two drawings still attached to the prompt line checks that the frame can be
    // torn down in that state.
    rig.host.request_close();
    EXPECT_TRUE(rig.host.destroyed());
}

TEST_F(MainFrameTest, ThePromptMenuSetsTheInputModeAndGivesTheFocusBack) {
    create();
    ASSERT_TRUE(frame().create_prompt_bar());
    rig.host.fake_window().set_focused(true);
    // The answer has to be waiting before the command is sent, since the menu is shown and
    // answered while the command runs.
    rig.host.fake_window().answer_popup(GKT_ID_PROMPT_MODE_POLAR);
    rig.host.command(GKT_IDC_PROMPT_MENU);
    ASSERT_EQ(rig.host.fake_window().shown_menus().size(), 1u);
    const plat::Rect button = prompt()->get_control_rect(GKT_IDC_PROMPT_MENU);
    // This menu is placed at the button's top left corner, unlike the eraser's, which opens at the
    // bottom edge.
    EXPECT_EQ(rig.host.fake_window().shown_menus()[0].screen, (plat::Point{button.left, button.top}));
    EXPECT_EQ(frame().get_prompt_bar().get_input_mode(), GKT_INPUT_POLAR);
    EXPECT_EQ(prompt()->focus(), int(GKT_IDC_PROMPT_EDIT));
    // The chosen mode is the one checked and the others are not, so the menu shows the state of
    // the prompt line.
    EXPECT_EQ(rig.host.update_menu_item(GKT_ID_PROMPT_MODE_POLAR).check(), plat::CmdUI::checked);
    EXPECT_EQ(rig.host.update_menu_item(GKT_ID_PROMPT_MODE_ABSOLUTE).check(), plat::CmdUI::unchecked);
    // The mode command also works when it is sent directly, without opening the menu.
    rig.host.command(GKT_ID_PROMPT_MODE_RELATIVE);
    EXPECT_EQ(frame().get_prompt_bar().get_input_mode(), GKT_INPUT_RELATIVE);
}

TEST_F(MainFrameTest, ShiftGoesToTheActiveCadView) {
    create();
    EXPECT_FALSE(rig.host.key({plat::VK_SHIFT, true})) << "no view: the accelerators' turn";
    rig.new_drawing();
    // A true answer means the key was used up, so the accelerators do not get it as well.
    EXPECT_TRUE(rig.host.key({plat::VK_SHIFT, true}));
    EXPECT_TRUE(rig.host.key({plat::VK_SHIFT, false}));
    EXPECT_EQ(rig.log.of(KEY_DOWN), (std::vector<std::pair<int, int>>{{KEY_DOWN, plat::VK_SHIFT}}));
    EXPECT_EQ(rig.log.of(KEY_UP), (std::vector<std::pair<int, int>>{{KEY_UP, plat::VK_SHIFT}}));
    rig.log.events.clear();
    // An ordinary letter must not be passed to the view by this route, so the log stays empty.
    rig.host.key({'A', true});
    EXPECT_TRUE(rig.log.events.empty());
}

TEST_F(MainFrameTest, TheWheelGoesToTheViewOnlyWhileThePromptLineHasTheFocus) {
    create();
    ASSERT_TRUE(frame().create_prompt_bar());
    rig.new_drawing();
    plat::WheelInput wheel;
    wheel.delta = 120;
    // The prompt line exists but does not have the focus yet, so the frame leaves the wheel alone.
    // Once the edit has the focus, the same input is passed on as one event.
    frame().on_wheel(wheel);
    EXPECT_TRUE(rig.log.of(MOUSE_WHEEL).empty());
    prompt()->set_focus(GKT_IDC_PROMPT_EDIT);
    frame().on_wheel(wheel);
    EXPECT_EQ(rig.log.of(MOUSE_WHEEL).size(), 1u);
}

TEST_F(MainFrameTest, UndoTooltipNamesTheNextActionAndItsAccelerator) {
    add_accelerators();
    create();
    EXPECT_EQ(rig.host.tooltip(GKT_CMD_EDIT_UNDO), "Undo (Ctrl+Z)") << "no document: the library's text";
    EXPECT_EQ(rig.host.message_string(GKT_CMD_EDIT_UNDO), "");
    EXPECT_EQ(rig.host.tooltip(GKT_CMD_EDIT_REDO), "Redo");

    drawing_with_actions(2);
    EXPECT_EQ(rig.host.tooltip(GKT_CMD_EDIT_UNDO), "Undo Step 2 (Ctrl+Z)");
    EXPECT_EQ(rig.host.message_string(GKT_CMD_EDIT_UNDO), "Undo Step 2");
    // Nothing has been undone yet, so the action name is empty and only the word and its space
    // remain.
    EXPECT_EQ(rig.host.tooltip(GKT_CMD_EDIT_REDO), "Redo ");
    EXPECT_EQ(rig.host.message_string(57617), "Open /models/1.fea");
}

TEST_F(MainFrameTest, TooltipsAreCutTo79Characters) {
    // The text after the line break is the tooltip. Each accented letter takes two bytes in UTF-8,
    // so 76 + 2 + 1 gives 79 characters in 81 bytes. A cut at 79 bytes would split the second
    // accented letter, since its first byte is the 79th.
    rig.program.add_string(kOpen, "Open\n" + std::string(76, 'x') + "\xC3\xA9\xC3\xA9tail");
    create();
    const std::string tip = rig.host.tooltip(kOpen);
    EXPECT_EQ(tip, std::string(76, 'x') + "\xC3\xA9\xC3\xA9t") << "79 characters, none cut in half";
}

TEST_F(MainFrameTest, AcceleratorTextIsTheShortestKeyTheFirstOnTies) {
    add_accelerators();
    create();
    // The old value shows that a failed lookup empties the string and does not leave earlier text
    // behind.
    std::string text = "stale";
    EXPECT_TRUE(GKT_MainFrame::accelerator_text(kSave, text, &frame()));
    // Both F2 and Ctrl+S send this command. Two characters beat six, although Ctrl+S comes first
    // in the table.
    EXPECT_EQ(text, "F2");
    EXPECT_TRUE(GKT_MainFrame::accelerator_text(kOpen, text, &frame()));
    // F5 and F6 are equally long, so the earlier entry wins.
    EXPECT_EQ(text, "F5");
    EXPECT_TRUE(GKT_MainFrame::accelerator_text(GKT_CMD_EDIT_UNDO, text, &frame()));
    EXPECT_EQ(text, "Ctrl+Z");
    EXPECT_FALSE(GKT_MainFrame::accelerator_text(GKT_CMD_ZOOM_ALL, text, &frame()));
    EXPECT_EQ(text, "");
    // Without a frame there is no accelerator table to search, and the call must return false and
    // not fail.
    EXPECT_FALSE(GKT_MainFrame::accelerator_text(kSave, text, nullptr));
}

TEST_F(MainFrameTest, MenuItemsGetTheirShortestKeyTextAfterATab) {
    add_accelerators();
    create();
    QXMenu menu;
    QXMenu* file = menu.AddPopup("&File");
    // The three items cover the three cases: a key text that is replaced, a missing one that is
    // appended after a tab, and a command without an accelerator whose text after the tab is kept.
    file->AppendMenu(plat::MF_STRING, kSave, "&Save\tCtrl+S");
    file->AppendMenu(plat::MF_STRING, kOpen, "&Open...");
    file->AppendMenu(plat::MF_STRING, GKT_CMD_ZOOM_ALL, "Zoom &All\tsomething");
    frame().add_accelerator_texts(menu);
    std::string text;
    ASSERT_TRUE(menu.GetMenuText(kSave, text, plat::MF_BYCOMMAND));
    EXPECT_EQ(text, "&Save\tF2");
    ASSERT_TRUE(menu.GetMenuText(kOpen, text, plat::MF_BYCOMMAND));
    EXPECT_EQ(text, "&Open...\tF5");
    ASSERT_TRUE(menu.GetMenuText(GKT_CMD_ZOOM_ALL, text, plat::MF_BYCOMMAND));
    EXPECT_EQ(text, "Zoom &All\tsomething") << "no accelerator: left as it was";
}

TEST_F(MainFrameTest, ResizingReflowsTheToolbarsExceptDuringPrintPreview) {
    rig.frame->toolbar_ids.clear();
    for (unsigned id = 7001; id <= 7004; ++id) {
        rig.frame->toolbar_ids.push_back(id);
        // The parentheses matter: they make ten buttons with the same id, whereas braces would
        // make a list of two numbers. The bitmap below has the matching ten cells of 16 pixels.
        rig.program.add_toolbar(id, frame_test::toolbar_of(std::vector<unsigned>(10, id * 10)));
        rig.program.add_bitmap(id, plat::Image(160, 15));
    }
    create();
    // The first layout has to be settled before positions are read.
    plat::run_posted_ui_tasks();
    const auto left_of = [this](int bar) { return rig.host.toolbar_rect(bar).left; };
    const auto top_of = [this](int bar) { return rig.host.toolbar_rect(bar).top; };
    ASSERT_EQ(top_of(3), 0) << "four 234-pixel toolbars fit 1024 pixels";

    rig.host.set_window_rect({0, 0, 600, 768});
    frame().on_size({600, 768});
    EXPECT_EQ(top_of(3), 0) << "the re-flow waits for the next message";
    plat::run_posted_ui_tasks();
    // Two toolbars take 468 of the 600 pixels and a third would need 702, so the bar with index 2
    // starts a new row, 22 pixels down at the left edge.
    EXPECT_EQ(top_of(2), 22);
    EXPECT_EQ(left_of(2), 0);

    frame().OnSetPreviewMode(true);
    EXPECT_FALSE(rig.host.toolbar_visible(0));
    rig.host.set_window_rect({0, 0, 1024, 768});
    frame().on_size({1024, 768});
    plat::run_posted_ui_tasks();
    // A command during the preview must not set off the re-flow either, so the rows still match
    // the narrow window.
    rig.host.command(GKT_ID_PROMPT_MODE_ABSOLUTE);
    EXPECT_EQ(top_of(2), 22) << "no re-flow while the preview shows";

    frame().OnSetPreviewMode(false);
    plat::run_posted_ui_tasks();
    EXPECT_TRUE(rig.host.toolbar_visible(0));
    // Leaving the preview catches up with the size set meanwhile. All four bars need 936 pixels,
    // which fits in 1024, so they share the first row again and the last one starts at 702.
    EXPECT_EQ(top_of(2), 0);
    EXPECT_EQ(left_of(3), 3 * 234);
}

TEST_F(MainFrameTest, PrintPreviewHidesTheBarsAndTheTabsWithoutStoringIt) {
    create();
    ASSERT_TRUE(frame().create_prompt_bar());
    frame().create_tab_bar();
    ASSERT_TRUE(frame().get_tabs_manager().IsShown());
    CMDITabBar* strip = frame().get_tabs_manager().bar();
    // The strip must really be placed on a window edge first, or the hidden state checked below
    // would prove nothing.
    ASSERT_NE(rig.host.edge_window(*strip), nullptr);

    frame().OnSetPreviewMode(true);
    EXPECT_TRUE(frame().is_in_print_preview());
    EXPECT_TRUE(frame().in_preview_mode());
    EXPECT_FALSE(frame().get_tabs_manager().IsShown());
    EXPECT_FALSE(prompt()->shown());
    EXPECT_FALSE(rig.host.toolbar_visible(0));

    frame().OnSetPreviewMode(false);
    EXPECT_FALSE(frame().is_in_print_preview());
    EXPECT_TRUE(frame().get_tabs_manager().IsShown());
    EXPECT_TRUE(prompt()->shown());
    EXPECT_TRUE(rig.host.toolbar_visible(0));
    EXPECT_TRUE(rig.host.toolbar_visible(1));

    GKT_Registry registry(*rig.user.store);
    // The condition is false if the key does not exist at all or if it exists without the value,
    // and both mean that nothing was stored.
    EXPECT_FALSE(registry.open_key(std::string(frame_test::kRoot) + "\\Preferences", false, plat::KEY_READ) &&
                 registry.value_exists(CMDITabsManager::kSettingName))
        << "the user's choice is not touched by the preview";
}

TEST_F(MainFrameTest, TheTabStripKeepsTheStoredSetting) {
    {
        // The block ends the writer's lifetime before the frame is created and reads the setting.
        GKT_Registry registry(*rig.user.store);
        ASSERT_TRUE(registry.open_key(std::string(frame_test::kRoot) + "\\Preferences", true, plat::KEY_ALL_ACCESS));
        registry.write_int(CMDITabsManager::kSettingName, 0);
    }
    create();
    frame().create_tab_bar();
    EXPECT_FALSE(frame().get_tabs_manager().IsShown());
    // Hiding the strip must not bring back the host's own tabs in its place.
    EXPECT_FALSE(rig.host.tabs_shown()) << "the strip stands in for the notebook's tabs";
}

TEST_F(MainFrameTest, UndoSettingsComeFromTheApplication) {
    create();
    frame().init_undo_settings();
    const GKT_UndoSettings& settings = rig.user.settings;
    EXPECT_EQ(settings.temp_folder.filename(), "OrvexaTempQuarvel_6");
    // A search that may start only at position 0 is a test for a prefix, so the folder must lie
    // below the user's state folder.
    EXPECT_EQ(settings.temp_folder.string().rfind((rig.user.root / "state").string(), 0), 0u)
        << "the user's own state folder";
    struct stat info {};
    ASSERT_EQ(::stat(settings.temp_folder.c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions, which must give access to the
    // owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(settings.extensions, std::vector<std::string>{"fea"});
    EXPECT_EQ(settings.settings_key, std::string(frame_test::kRoot) + "\\Preferences");
    EXPECT_EQ(settings.recovery_key, std::string(frame_test::kRoot) + "\\");
}

TEST_F(MainFrameTest, TheUndoListOpensUnderTheButtonAndUndoesTheChosenSteps) {
    create();
    // The button is pressed before a drawing exists, and no list may open without an undo history
    // to show.
    rig.host.press_dropdown(0, GKT_CMD_EDIT_UNDO);
    EXPECT_EQ(frame().undo_list_popup(), nullptr) << "no drawing: no list";

    GKT_Doc* doc = drawing_with_actions(6);
    rig.host.press_dropdown(0, GKT_CMD_EDIT_UNDO);
    GKT_UndoListPopup* popup = frame().undo_list_popup();
    ASSERT_NE(popup, nullptr);
    const plat::Rect button = rig.host.toolbar_button_rect(0, GKT_CMD_EDIT_UNDO);
    EXPECT_EQ(popup->window_rect().left, button.left);
    EXPECT_EQ(popup->window_rect().top, button.bottom);
    EXPECT_EQ(popup->list().names().front(), "Step 6");

    const int before = doc->get_undo_manager().current_index();
    const int row = popup->row_height();
    // Row 4 counts from zero, and the extra 2 puts the point inside it, so the pointer is on the
    // fifth name. Moving there marks five steps and releasing the button undoes them.
    popup->list().on_mouse({plat::MouseInput::Kind::move, {5, 4 * row + 2}, 0});
    popup->list().on_mouse({plat::MouseInput::Kind::left_up, {5, 4 * row + 2}, 0});
    // The choice closes the list, so popup is not used after this point.
    EXPECT_EQ(frame().undo_list_popup(), nullptr);
    EXPECT_EQ(doc->get_undo_manager().current_index(), before - 5);
    // The false asks for the redo side. Steps 6 down to 2 were undone, so "Step 2" is the first
    // that can be redone.
    EXPECT_EQ(doc->get_undo_manager().next_action_name(false), "Step 2");

    // Five steps from the list are five single undos.
    GKT_Doc* single = drawing_with_actions(6);
    // The second drawing gets the same six actions and takes the steps one at a time. Its undo
    // names, redo names and modified flag must then equal those of the first.
    for (int i = 0; i < 5; ++i) single->undo_redo(1, true);
    for (bool side : {true, false}) {
        std::vector<std::string> a, b;
        doc->get_undo_names(a, side);
        single->get_undo_names(b, side);
        EXPECT_EQ(a, b);
    }
    EXPECT_EQ(single->IsModified(), doc->IsModified());
}

TEST_F(MainFrameTest, TheUndoListsWindowPassesTheMouseToTheList) {
    // The toolkit is in place before the list is opened, so the popup gets a window of its own
    // that the test can send input to.
    PopupToolkit toolkit;
    create();
    GKT_Doc* doc = drawing_with_actions(3);
    rig.host.press_dropdown(0, GKT_CMD_EDIT_REDO);
    ASSERT_NE(frame().undo_list_popup(), nullptr);
    // Nothing has been undone, so the redo list opens without names.
    EXPECT_TRUE(frame().undo_list_popup()->list().names().empty());
    rig.host.press_dropdown(0, GKT_CMD_EDIT_UNDO);
    // Opening the undo list has to destroy the window of the redo list.
    EXPECT_EQ(toolkit.destroyed, 1) << "one list at a time";
    GKT_UndoListPopup* popup = frame().undo_list_popup();
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(toolkit.popups.count(popup), 1u);
    FakeWindowHost& window = *toolkit.popups[popup];
    EXPECT_EQ(window.client_to_screen({0, 0}), (plat::Point{popup->window_rect().left, popup->window_rect().top}));

    const plat::Rect list = popup->list().rect();
    // The point is given in window coordinates, so the list's own offset is added. One row height
    // further down is the second name, which is why the index drops by two.
    const int y = list.top + popup->row_height() + 2;
    const int before = doc->get_undo_manager().current_index();
    window.send_mouse({plat::MouseInput::Kind::move, {list.left + 5, y}, 0});
    window.send_mouse({plat::MouseInput::Kind::left_up, {list.left + 5, y}, 0});
    EXPECT_EQ(doc->get_undo_manager().current_index(), before - 2);
    EXPECT_EQ(frame().undo_list_popup(), nullptr);
    EXPECT_TRUE(toolkit.popups.empty()) << "the window went with the list";
}

TEST_F(MainFrameTest, TheEraserDropDownShowsItsMenuUnderTheButton) {
    create();
    // The answer is prepared first, because pressing the arrow shows the menu and sends the chosen
    // command before it returns.
    rig.host.fake_window().answer_popup(GKT_CMD_DELETE_ALL_TOOLS);
    int deletes = 0;
    frame().on_command(GKT_CMD_DELETE_ALL_TOOLS, [&deletes] { ++deletes; });
    rig.host.press_dropdown(1, GKT_CMD_TOOL_ERASER);
    ASSERT_EQ(rig.host.fake_window().shown_menus().size(), 1u);
    const plat::Rect button = rig.host.toolbar_button_rect(1, GKT_CMD_TOOL_ERASER);
    EXPECT_EQ(rig.host.fake_window().shown_menus()[0].screen, (plat::Point{button.left, button.bottom}));
    EXPECT_EQ(deletes, 1);
    // The arrow tool has no menu, and the count staying at one shows that the frame looks at the
    // command and not just at the toolbar.
    rig.host.press_dropdown(1, GKT_CMD_TOOL_ARROW);
    EXPECT_EQ(rig.host.fake_window().shown_menus().size(), 1u) << "no menu for other buttons";
}

TEST_F(MainFrameTest, TheEraserDropDownsItemsShowAndDoWhatTheirCommandsAllow) {
    create();
    GKT_Doc* doc = rig.new_drawing();
    ASSERT_NE(doc, nullptr);
    FakeWindowHost& window = rig.host.fake_window();
    // Copies the item out of the menu shown last, so it tells how the item looked when the menu
    // opened, not how it would look after the choice.
    const auto shown_item = [&window] { return *window.shown_menus().back().menu.find_command(GKT_CMD_SHOW_TOOLS); };

    // No drawing tools: the item is greyed and cannot be chosen.
    window.answer_popup(GKT_CMD_SHOW_TOOLS);
    // An answer is waiting here too, but a greyed item cannot be chosen, so the tools stay shown.
    rig.host.press_dropdown(1, GKT_CMD_TOOL_ERASER);
    ASSERT_EQ(window.shown_menus().size(), 1u);
    EXPECT_FALSE(shown_item().is_enabled());
    EXPECT_TRUE(doc->tools_shown());

    // An entity with this type code is enough to make the command available; before it was added
    // the item was greyed.
    auto* tool = new CEntity;
    tool->set_type_code(1000);
    doc->get_entity_manager().add_entity(tool);
    // Shown tools: the item is checked, and choosing it hides them; then unchecked.
    for (const bool shown : {true, false}) {
        SCOPED_TRACE(shown);
        window.answer_popup(GKT_CMD_SHOW_TOOLS);
        rig.host.press_dropdown(1, GKT_CMD_TOOL_ERASER);
        EXPECT_TRUE(shown_item().is_enabled());
        EXPECT_EQ(shown_item().is_checked(), shown);
        EXPECT_EQ(doc->tools_shown(), !shown);
        EXPECT_EQ(tool->is_visible(), !shown);
    }
}

// Help pages in a folder beside the test program, as the help folder lies
// beside the program.
class HelpTest : public MainFrameTest {
protected:
    // The process id in the folder name keeps test programs that run at the same time from sharing
    // a folder. The base fixture is already built here, so the rig can be used, and the help
    // folder is set before the frame is created.
    HelpTest() {
        const std::string name = "help_" + std::to_string(::getpid());
        folder_ = fs::path(GetAppFolder()) / name;
        fs::create_directories(folder_);
        std::ofstream(folder_ / "default.htm") << "<html></html>\n";
        std::ofstream(folder_ / "topic.htm") << "<html></html>\n";
        rig.app.help_folder = name + "\\";
        create();
    }
    // The folder lies beside the test program and not in a temporary place, so it has to be
    // removed here.
    ~HelpTest() override { fs::remove_all(folder_); }
    std::string page(const std::string& name) const { return (folder_ / name).string(); }
    // The page as the help folder is configured, relative to the program.
    std::string shown(const std::string& name) const { return folder_.filename().string() + "/" + name; }
    // Gathers the texts of the recorded message boxes in order, so a single comparison checks both
    // their wording and their number.
    std::vector<std::string> box_texts() const {
        std::vector<std::string> texts;
        for (const auto& b : rig.boxes.boxes()) texts.push_back(b.text);
        return texts;
    }

    fs::path folder_;
    Opener opener;
};

TEST_F(HelpTest, TheDefaultTopicIsMissingSoTheStartPageOpens) {
    rig.host.command(ID_HELP);
    // The plain help command asks for topic 0. With no page known for it, the user gets one
    // message and the start page still opens.
    EXPECT_EQ(rig.frame->asked_topics, std::vector<int>{0});
    EXPECT_EQ(box_texts(), std::vector<std::string>{"Help Topic Missing for ID: 0\nPlease contact Orvexa Technical "
                                                    "Support with this information"});
    EXPECT_EQ(opener.opened, std::vector<std::string>{page("default.htm")});

    // The base is taken off before the topic is looked up, so the frame is asked for 42 and not
    // for the full context number.
    frame().WinHelp(plat::HID_BASE_RESOURCE + 42, plat::HELP_CONTEXT);
    EXPECT_EQ(rig.frame->asked_topics.back(), 42);
    rig.host.command(ID_HELP_FINDER);
    EXPECT_EQ(rig.frame->asked_topics.size(), 2u) << "the finder opens the start page without a topic";
    EXPECT_EQ(opener.opened.back(), page("default.htm"));
}

TEST_F(HelpTest, AnExistingTopicOpens) {
    // The test frame answers with this page for the topic that is asked for, and the folder holds
    // it, so neither a message nor the start page appears.
    rig.frame->topic = "topic.htm";
    frame().OnCommandHelp(plat::HID_BASE_RESOURCE + 7);
    EXPECT_TRUE(rig.boxes.boxes().empty());
    EXPECT_EQ(opener.opened, std::vector<std::string>{page("topic.htm")});
}

TEST_F(HelpTest, AMissingPageIsReportedAndTheStartPageOpens) {
    rig.frame->topic = "gone.htm";
    frame().OnCommandHelp(0);
    // The message names the page relative to the program, as the folder is configured, while the
    // opener below gets the full path.
    EXPECT_EQ(box_texts(), std::vector<std::string>{"Could not open help topic in default HTML browser:\n\n" +
                                                    shown("gone.htm") +
                                                    "\n\nPlease contact Orvexa Technical Support with this "
                                                    "information"});
    EXPECT_EQ(opener.opened, std::vector<std::string>{page("default.htm")});
}

TEST_F(HelpTest, WithoutItsStartPageHelpSaysOnceThatItIsNotInstalled) {
    // The start page is removed but the topic page stays, which shows that a missing start page
    // alone counts as help not being installed.
    fs::remove(page("default.htm"));
    rig.frame->topic = "topic.htm";
    for (const unsigned id : {unsigned(ID_HELP), unsigned(ID_HELP_FINDER)}) {
        SCOPED_TRACE(id);
        // The boxes are cleared for each command, so the comparison proves one message per request
        // and not one in total.
        rig.boxes.clear();
        rig.host.command(id);
        EXPECT_EQ(box_texts(), std::vector<std::string>{"Help is not installed.\n\n\"" + shown("default.htm") +
                                                        "\" is not in the program's folder."});
    }
    EXPECT_TRUE(rig.frame->asked_topics.empty()) << "no topic is looked for";
    EXPECT_TRUE(opener.opened.empty());
}

TEST_F(HelpTest, WithoutAnOpenerTheBrowserIsAskedFor) {
    rig.frame->topic = "topic.htm";
    // The page exists and is readable, but the starter reports failure. That gives the message
    // about a missing browser and not the one with an error number.
    opener.result = false;
    frame().OnCommandHelp(0);
    EXPECT_EQ(box_texts(), std::vector<std::string>{"No program is associated with .htm files.\n\nA web browser "
                                                    "capable of opening .htm files is required to view Online "
                                                    "Help."});
}

TEST_F(HelpTest, OtherFailuresGiveTheSystemsNumber) {
    // With root's rights the locked page would simply open, so the case cannot be set up.
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    rig.frame->topic = "locked.htm";
    // The constructor made only the two ordinary pages, so this one is written first and then
    // loses its permissions.
    std::ofstream(page("locked.htm")) << "x\n";
    ::chmod(page("locked.htm").c_str(), 0);
    frame().OnCommandHelp(0);
    EXPECT_EQ(box_texts(), std::vector<std::string>{"Could not open help topic in default HTML browser:\n\n" +
                                                    shown("locked.htm") +
                                                    "\n\nThe following error number was returned by the system: "
                                                    "5.\n\nPlease contact Orvexa Technical Support with this "
                                                    "information"});
    // An unreadable page is reported with its number, 5, but unlike a missing page it does not
    // lead to the start page.
    EXPECT_TRUE(opener.opened.empty());
}

TEST_F(MainFrameTest, ClosingSavesThePlacement) {
    create();
    rig.host.request_close();
    // Exactly one save is expected, and the frame must still go on to close.
    EXPECT_EQ(rig.app.placements_saved, 1);
    EXPECT_TRUE(rig.host.destroyed());
}

TEST_F(MainFrameTest, TheActiveViewIsFoundThroughTheApplication) {
    create();
    // With a frame but no drawing, the lookups have to give null.
    EXPECT_EQ(ActiveView(), nullptr);
    EXPECT_EQ(ActiveGktDoc(), nullptr);
    GKT_Doc* doc = rig.new_drawing();
    EXPECT_EQ(ActiveCadView(), FrameRig::view_of(doc));
    EXPECT_EQ(ActiveGktDoc(), doc);
    frame().set_coordinates_text("1, 2");
    EXPECT_EQ(rig.host.panes()[6].text, "1, 2");
    // The view holds the frame as its services base class. The cast names that base, so the two
    // pointers compare as the same type.
    EXPECT_EQ(FrameRig::view_of(doc)->frame_services(), static_cast<GKT_FrameServices*>(&frame()));
    // The lookups go through the registered application, so without one the view is no longer
    // found, although the drawing is still open.
    GKT_SetMainApp(nullptr);
    EXPECT_EQ(ActiveView(), nullptr);
}

}  // namespace

TEST_F(MainFrameTest, AClickElsewhereClosesTheUndoListOnceTheToolkitIsDone) {
    PopupToolkit toolkit;
    create();
    GKT_Doc* doc = drawing_with_actions(3);
    rig.host.press_dropdown(0, GKT_CMD_EDIT_UNDO);
    GKT_UndoListPopup* popup = frame().undo_list_popup();
    ASSERT_NE(popup, nullptr);
    const int before = doc->get_undo_manager().current_index();
    // Losing the focus only posts the closing. The list stays until the posted tasks run, so it is
    // not destroyed while its own event is still being handled.
    popup->on_kill_focus();
    EXPECT_EQ(frame().undo_list_popup(), popup) << "not inside the toolkit's own event";
    plat::run_posted_ui_tasks();
    EXPECT_EQ(frame().undo_list_popup(), nullptr);
    EXPECT_TRUE(toolkit.popups.empty());
    EXPECT_EQ(doc->get_undo_manager().current_index(), before) << "nothing was undone";

    // A focus loss reported after the list already went does nothing.
    rig.host.press_dropdown(0, GKT_CMD_EDIT_UNDO);
    GKT_UndoListPopup* second = frame().undo_list_popup();
    ASSERT_NE(second, nullptr);
    // This posts a closing for the second list, but the redo button replaces that list before the
    // task runs. The late task must see that its list is gone and leave the third one open.
    second->on_kill_focus();
    rig.host.press_dropdown(0, GKT_CMD_EDIT_REDO);
    GKT_UndoListPopup* third = frame().undo_list_popup();
    plat::run_posted_ui_tasks();
    EXPECT_EQ(frame().undo_list_popup(), third);
}
