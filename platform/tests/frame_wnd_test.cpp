#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plat/docview.h"
#include "plat/types.h"
#include "platform/testing/recording_dc.h"
#include "platform/tests/docview_fixture.h"

namespace {

using plat::CmdUI;

class FrameWndTest : public ::testing::Test, public AppFixture {};

TEST_F(FrameWndTest, CommandsRouteFromTheActiveViewToTheApplication) {
    plat::Document* doc = new_model();
    ASSERT_NE(doc, nullptr);
    plat::MDIChildWnd* child = frame_of(doc);
    ASSERT_NE(child, nullptr);
    std::vector<plat::CmdTarget*> targets = {view_of(doc), doc, model, child, main, &app};
    const char* const names[] = {"view", "document", "template", "child frame", "main frame", "application"};
    std::vector<std::string> calls;
    // Command k is handled by target k and by every target after it.
    for (std::size_t t = 0; t < targets.size(); ++t)
        for (unsigned k = 0; k <= t; ++k)
            targets[t]->on_command(1000 + k, [&calls, &names, t] { calls.push_back(names[t]); });
    for (unsigned k = 0; k < targets.size(); ++k) EXPECT_TRUE(plat::route_command(*main, 1000 + k));
    EXPECT_EQ(calls,
              (std::vector<std::string>{"view", "document", "template", "child frame", "main frame", "application"}));

    // Without a child the main frame goes straight on to the application.
    calls.clear();
    child->DestroyWindow();
    EXPECT_TRUE(plat::route_command(*main, 1000));
    EXPECT_EQ(calls, (std::vector<std::string>{"main frame"}));
}

TEST_F(FrameWndTest, MenuItemsFollowTheEnableRuleOverTheWholeChain) {
    new_model();
    app.on_command(2000, [] {});
    main->on_update(2001, [](CmdUI& ui) { ui.SetCheck(); });
    EXPECT_TRUE(host.update_menu_item(2000).enabled());
    EXPECT_FALSE(host.update_menu_item(2001).enabled());
    EXPECT_EQ(host.update_menu_item(2001).check(), CmdUI::checked);
    EXPECT_FALSE(host.update_menu_item(2002).enabled());
    // System commands are never disabled for want of a handler.
    EXPECT_TRUE(host.update_menu_item(0xF060).enabled());
    main->set_auto_menu_enable(false);
    EXPECT_TRUE(host.update_menu_item(2002).enabled());
}

TEST_F(FrameWndTest, ActivationMovesBetweenChildrenAndRetitlesTheFrame) {
    plat::Document* first = new_model();
    plat::Document* second = new_model();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(main->MDIGetActive(), frame_of(second));
    EXPECT_EQ(host.title(), "Model2 - Quarvel");
    EXPECT_EQ(host.active_child(), host.children()[1]);

    // The user picks the first tab.
    host.click_tab(0);
    EXPECT_EQ(main->MDIGetActive(), frame_of(first));
    EXPECT_EQ(host.active_child(), host.children()[0]);
    EXPECT_EQ(host.title(), "Model1 - Quarvel");
    EXPECT_EQ(view_of(second)->activations.back(), false);
    EXPECT_EQ(view_of(first)->activations.back(), true);
    EXPECT_EQ(main->GetActiveFrame(), frame_of(first));

    main->MDINext();
    EXPECT_EQ(main->MDIGetActive(), frame_of(second));
    main->MDINext();
    EXPECT_EQ(main->MDIGetActive(), frame_of(first));
    main->MDINext(true);
    EXPECT_EQ(main->MDIGetActive(), frame_of(second));

    // Closing the active child activates the one active before it.
    plat::Document* third = new_model();
    host.click_tab(0);
    frame_of(third)->MDIActivate();
    host.close_tab(2);
    EXPECT_EQ(main->MDIGetActive(), frame_of(first));
    host.close_tab(0);
    EXPECT_EQ(main->MDIGetActive(), frame_of(second));
    host.close_tab(0);
    EXPECT_EQ(main->MDIGetActive(), nullptr);
    EXPECT_EQ(host.title(), "Quarvel");
    EXPECT_EQ(host.children_removed(), 3);
}

TEST_F(FrameWndTest, ClosingAChildOfAModifiedDocumentAsksFirst) {
    plat::Document* doc = new_model();
    ASSERT_NE(doc, nullptr);
    doc->SetModifiedFlag();

    boxes.answer_next(plat::IDCANCEL);
    host.close_tab(0);
    EXPECT_EQ(host.children().size(), 1u);
    EXPECT_EQ(log.closes, 0);

    // Yes, but the save is cancelled: the document stays as it is.
    boxes.answer_next(plat::IDYES);
    dialogs.cancel_next_file();
    host.close_tab(0);
    EXPECT_EQ(host.children().size(), 1u);
    EXPECT_TRUE(doc->IsModified());

    boxes.answer_next(plat::IDNO);
    host.close_tab(0);
    EXPECT_TRUE(host.children().empty());
    EXPECT_EQ(log.closes, 1);
    EXPECT_EQ(boxes.boxes().size(), 3u);
    EXPECT_EQ(boxes.boxes().back().text, "Save changes to Model1?");
}

TEST_F(FrameWndTest, ADocumentInTwoFramesIsOnlyAskedAboutWithTheLast) {
    plat::Document* doc = new_model();
    main->OnWindowNew();
    doc->SetModifiedFlag();
    host.close_tab(1);
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(host.children().size(), 1u);
    EXPECT_EQ(host.children()[0]->title(), "Model1");
    boxes.answer_next(plat::IDNO);
    host.close_tab(0);
    EXPECT_EQ(boxes.boxes().size(), 1u);
    EXPECT_TRUE(model->GetDocuments().empty());
}

TEST_F(FrameWndTest, ClosingTheMainFrameSavesOrKeepsEverything) {
    plat::Document* a = new_model();
    plat::Document* b = new_model();
    a->SetModifiedFlag();
    b->SetModifiedFlag();

    // Cancel at the second document: nothing closes.
    boxes.answer_next(plat::IDNO);
    boxes.answer_next(plat::IDCANCEL);
    host.request_close();
    EXPECT_EQ(boxes.boxes().size(), 2u);
    EXPECT_EQ(model->GetDocuments().size(), 2u);
    EXPECT_FALSE(host.destroyed());
    EXPECT_FALSE(app.quit_requested());

    boxes.answer_next(plat::IDNO);
    boxes.answer_next(plat::IDNO);
    host.request_close();
    EXPECT_TRUE(model->GetDocuments().empty());
    EXPECT_TRUE(host.destroyed());
    EXPECT_EQ(host.listener(), nullptr);
    EXPECT_EQ(app.main_window(), nullptr);
    EXPECT_TRUE(app.quit_requested());
    app.OnIdle(0);
    EXPECT_EQ(log.destroyed, 2);
}

TEST_F(FrameWndTest, AppExitClosesTheMainWindow) {
    new_model();
    route_command(*main, plat::ID_APP_EXIT);
    EXPECT_TRUE(app.quit_requested());
    EXPECT_EQ(app.exit_code(), 0);
}

TEST_F(FrameWndTest, ADocumentClosedByItsOwnCommandIsDeletedAtIdle) {
    plat::Document* doc = new_model();
    ASSERT_NE(doc, nullptr);
    host.command(plat::ID_FILE_CLOSE);
    EXPECT_TRUE(host.children().empty());
    EXPECT_EQ(log.closes, 1);
    EXPECT_EQ(log.destroyed, 0);
    app.OnIdle(0);
    EXPECT_EQ(log.destroyed, 1);
}

TEST_F(FrameWndTest, IdleUpdatesPutOnlyChangesOnTheToolbar) {
    bool can_undo = false;
    main->on_command(57643, [] {});
    main->on_update(57643, [&](CmdUI& ui) { ui.Enable(can_undo); });
    main->on_command(57644, [] {});
    main->on_update(57644, [](CmdUI& ui) { ui.SetCheck(); });
    plat::ToolbarSpec spec;
    spec.id = 22004;
    spec.buttons = {57643, 0, 57644, 33025};
    ASSERT_EQ(main->add_toolbar(spec), 0);

    app.OnIdle(0);
    const FakeFrameHost::Toolbar& bar = host.toolbars()[0];
    EXPECT_EQ(bar.state_calls, 3);
    EXPECT_EQ(bar.states.at(57643), (FakeFrameHost::ButtonState{false, 0}));
    EXPECT_EQ(bar.states.at(57644), (FakeFrameHost::ButtonState{true, CmdUI::checked}));
    EXPECT_EQ(bar.states.at(33025), (FakeFrameHost::ButtonState{false, 0}));

    app.OnIdle(0);
    EXPECT_EQ(bar.state_calls, 3);
    can_undo = true;
    app.OnIdle(0);
    EXPECT_EQ(bar.state_calls, 4);
    EXPECT_TRUE(bar.states.at(57643).enabled);
}

TEST_F(FrameWndTest, StatusPanesComeFromTheStringTableAndFollowTheirHandlers) {
    EXPECT_FALSE(main->set_indicators({0, 33041, 33099}));
    EXPECT_FALSE(host.has_status_bar());
    ASSERT_TRUE(main->set_indicators({0, 33041, 33042}));
    ASSERT_EQ(host.panes().size(), 3u);
    EXPECT_EQ(host.panes()[0].style, plat::SBPS_STRETCH | plat::SBPS_NOBORDERS);
    EXPECT_EQ(host.panes()[1].text, "GRID");
    EXPECT_EQ(main->CommandToIndex(33042), 2);
    EXPECT_EQ(main->CommandToIndex(1), -1);

    bool snap = false;
    main->on_update(33042, [&](CmdUI& ui) {
        ui.Enable(snap);
        ui.SetText(snap ? "SNAP ON" : "SNAP");
    });
    app.OnIdle(0);
    // A pane without a handler stays as it is.
    EXPECT_EQ(host.panes()[1].style, plat::SBPS_NORMAL);
    EXPECT_EQ(host.panes()[2].style, plat::SBPS_DISABLED);
    snap = true;
    app.OnIdle(0);
    EXPECT_EQ(host.panes()[2].style, plat::SBPS_NORMAL);
    EXPECT_EQ(host.panes()[2].text, "SNAP ON");

    main->SetMessageText("Elements: 12");
    EXPECT_EQ(host.panes()[0].text, "Elements: 12");
}

// View > Toolbar and View > Status Bar show and hide the frame's bars and
// carry a check mark while they show; without a bar they are greyed.
TEST_F(FrameWndTest, BarCommandsToggleTheToolbarsAndTheStatusBar) {
    // With a child frame active, which has no bars of its own.
    ASSERT_NE(new_model(), nullptr);
    EXPECT_FALSE(host.update_menu_item(plat::AFX_IDW_TOOLBAR).enabled());
    EXPECT_FALSE(host.update_menu_item(plat::AFX_IDW_STATUS_BAR).enabled());
    plat::ToolbarSpec spec;
    spec.id = 22004;
    spec.buttons = {57643};
    ASSERT_EQ(main->add_toolbar(spec), 0);
    spec.id = 22005;
    ASSERT_EQ(main->add_toolbar(spec), 1);
    ASSERT_TRUE(main->set_indicators({0, 33041}));
    struct Case {
        unsigned id;
        std::function<bool()> shown;
    };
    const Case cases[] = {
        {plat::AFX_IDW_TOOLBAR, [&] { return host.toolbar_visible(0) && host.toolbar_visible(1); }},
        {plat::AFX_IDW_STATUS_BAR, [&] { return host.status_bar_visible(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_TRUE(c.shown());
        EXPECT_TRUE(host.update_menu_item(c.id).enabled());
        EXPECT_EQ(host.update_menu_item(c.id).check(), CmdUI::checked);
        EXPECT_TRUE(plat::route_command(*main, c.id));
        EXPECT_FALSE(c.shown());
        EXPECT_EQ(host.update_menu_item(c.id).check(), CmdUI::unchecked);
        EXPECT_TRUE(plat::route_command(*main, c.id));
        EXPECT_TRUE(c.shown());
    }
    // One toolbar hidden by hand: the command hides the other, then shows both.
    host.show_toolbar(0, false);
    EXPECT_TRUE(plat::route_command(*main, plat::AFX_IDW_TOOLBAR));
    EXPECT_FALSE(host.toolbar_visible(0) || host.toolbar_visible(1));
    EXPECT_TRUE(plat::route_command(*main, plat::AFX_IDW_TOOLBAR));
    EXPECT_TRUE(host.toolbar_visible(0) && host.toolbar_visible(1));
}

TEST_F(FrameWndTest, TheFrameIsTitledFromItsResource) {
    EXPECT_EQ(main->GetTitle(), "Quarvel");
    EXPECT_EQ(host.title(), "Quarvel");
    plat::FrameWnd plain;
    EXPECT_TRUE(plain.LoadFrame(4711));
    EXPECT_EQ(plain.GetTitle(), "");
}

TEST_F(FrameWndTest, PromptsAndTooltipsComeFromTheCommandStrings) {
    EXPECT_EQ(host.message_string(plat::ID_FILE_SAVE), "Save the active model");
    EXPECT_EQ(host.tooltip(plat::ID_FILE_SAVE), "Save");
    EXPECT_EQ(host.tooltip(33041), "");
    EXPECT_EQ(host.message_string(4242), "");
}

TEST_F(FrameWndTest, AcceleratorsRunTheirCommandsUnlessDisabled) {
    using plat::AccelEntry;
    main->set_accelerator_table(plat::AccelTable({{AccelEntry::FVIRTKEY | AccelEntry::FCONTROL, 'Z', 57643},
                                                  {AccelEntry::FVIRTKEY | AccelEntry::FCONTROL, 'N', 57600}}));
    EXPECT_EQ(host.accelerators(), main->GetDefaultAccelerator());
    int undo = 0;
    bool can_undo = false;
    main->on_command(57643, [&] { ++undo; });
    main->on_update(57643, [&](CmdUI& ui) { ui.Enable(can_undo); });

    // A disabled command still takes its key.
    EXPECT_TRUE(host.key({'Z', true}, AccelEntry::FCONTROL));
    EXPECT_EQ(undo, 0);
    can_undo = true;
    EXPECT_TRUE(host.key({'Z', true}, AccelEntry::FCONTROL));
    EXPECT_FALSE(host.key({'Z', false}, AccelEntry::FCONTROL));
    EXPECT_FALSE(host.key({'Z', true}, 0));
    EXPECT_EQ(undo, 1);
    EXPECT_TRUE(host.key({'N', true}, AccelEntry::FCONTROL));
    EXPECT_EQ(model->GetDocuments().size(), 1u);

    // The active child's template table comes first.
    const plat::AccelTable model_keys({{AccelEntry::FVIRTKEY | AccelEntry::FCONTROL, 'Z', 3000}});
    model->set_shared_accelerators(&model_keys);
    int model_undo = 0;
    model->on_command(3000, [&] { ++model_undo; });
    host.key({'Z', true}, AccelEntry::FCONTROL);
    EXPECT_EQ(model_undo, 1);
    EXPECT_EQ(undo, 1);
}

TEST_F(FrameWndTest, TheMenuBarIsTheActiveTemplatesOrTheFramesOwn) {
    // Menus are only handed on, never looked into: any address will do.
    alignas(8) static const char frame_menu[8] = {}, model_menu[8] = {};
    const auto* own = reinterpret_cast<const plat::Menu*>(frame_menu);
    const auto* shared = reinterpret_cast<const plat::Menu*>(model_menu);
    main->set_menu(own);
    EXPECT_EQ(host.menu(), own);
    model->set_shared_menu(shared);
    plat::Document* doc = new_model();
    EXPECT_EQ(host.menu(), shared);
    frame_of(doc)->DestroyWindow();
    EXPECT_EQ(host.menu(), own);
}

TEST_F(FrameWndTest, AFrameOfAnotherTemplateShowsThatTemplatesMenuAndKeys) {
    alignas(8) static const char model_menu[8] = {}, viewer_menu[8] = {};
    model->set_shared_menu(reinterpret_cast<const plat::Menu*>(model_menu));
    plat::DocTemplate* viewer = add_template(6010, "\n\n\n\n\n\n", new_log());
    viewer->set_shared_menu(reinterpret_cast<const plat::Menu*>(viewer_menu));
    const plat::AccelTable viewer_keys({{plat::AccelEntry::FVIRTKEY, plat::VK_F1, 3001}});
    viewer->set_shared_accelerators(&viewer_keys);
    int viewer_command = 0;
    main->on_command(3001, [&] { ++viewer_command; });

    plat::Document* doc = new_model();
    plat::FrameWnd* second = viewer->CreateNewFrame(doc, nullptr);
    ASSERT_NE(second, nullptr);
    viewer->InitialUpdateFrame(second, doc);
    EXPECT_EQ(doc->GetViews().size(), 2u) << "one more window of the same document";
    EXPECT_TRUE(viewer->GetDocuments().empty());
    EXPECT_EQ(host.menu(), reinterpret_cast<const plat::Menu*>(viewer_menu));
    host.key({plat::VK_F1, true});
    EXPECT_EQ(viewer_command, 1);
    frame_of(doc)->MDIActivate();
    EXPECT_EQ(host.menu(), reinterpret_cast<const plat::Menu*>(model_menu));
}

TEST_F(FrameWndTest, TheActiveViewSeesKeysBeforeTheAccelerators) {
    class KeyView : public TestView {
    public:
        bool PreTranslateKey(const plat::KeyInput& key, plat::KeyModifiers) override {
            seen.push_back(key.vk);
            return key.vk == plat::VK_HOME;
        }
        std::vector<int> seen;
    };
    plat::DocTemplate* keyed = app.AddDocTemplate(std::make_unique<plat::DocTemplate>(
        6020, "\nKeyed\nKeyed\n\n\n\n", [this] { return std::make_unique<TestDocument>(new_log()); },
        [] { return std::make_unique<plat::MDIChildWnd>(); }, [] { return std::make_unique<KeyView>(); }));
    main->set_accelerator_table(plat::AccelTable({{plat::AccelEntry::FVIRTKEY, plat::VK_HOME, 3002},
                                                  {plat::AccelEntry::FVIRTKEY, plat::VK_END, 3003}}));
    std::vector<unsigned> run;
    for (unsigned id : {3002u, 3003u}) main->on_command(id, [&run, id] { run.push_back(id); });
    plat::Document* doc = keyed->OpenDocumentFile(std::filesystem::path());
    auto* view = dynamic_cast<KeyView*>(doc->GetViews().front());
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(host.key({plat::VK_HOME, true}));
    EXPECT_TRUE(host.key({plat::VK_END, true}));
    EXPECT_EQ(view->seen, (std::vector<int>{plat::VK_HOME, plat::VK_END}));
    EXPECT_EQ(run, (std::vector<unsigned>{3003})) << "the key the view used runs no accelerator";
}

TEST_F(FrameWndTest, HostEventsReachTheFramesHandlers) {
    class PaneFrame : public plat::MDIFrameWnd {
    public:
        void OnDrawStatusPane(int pane, plat::Dc& dc, const plat::Rect& rect) override {
            drawn.push_back(pane);
            dc.TextOut(rect.left, rect.top, "GRID");
        }
        void OnStatusPaneMouse(int pane, const plat::MouseInput& mouse) override {
            clicks.push_back({pane, mouse.point.x});
        }
        void OnToolbarDropDown(int bar, unsigned command) override {
            dropdowns.push_back({bar, static_cast<int>(command)});
        }
        std::vector<int> drawn;
        std::vector<std::pair<int, int>> clicks;
        std::vector<std::pair<int, int>> dropdowns;
    };
    FakeFrameHost other;
    PaneFrame frame;
    frame.attach_frame_host(&other);
    RecordingDc dc;
    other.create_status_bar({{0, plat::SBPS_STRETCH, -1, ""}, {33041, plat::SBPS_OWNERDRAW, 40, "GRID"}});
    other.draw_pane(1, dc);
    other.mouse_on_pane(1, plat::MouseInput::Kind::left_down, {990, 5});
    other.press_dropdown(0, 57643);
    EXPECT_EQ(frame.drawn, (std::vector<int>{1}));
    EXPECT_EQ(dc.texts(), (std::vector<std::string>{"GRID"}));
    EXPECT_EQ(frame.clicks, (std::vector<std::pair<int, int>>{{1, 990}}));
    EXPECT_EQ(frame.dropdowns, (std::vector<std::pair<int, int>>{{0, 57643}}));
    frame.attach_frame_host(nullptr);
    EXPECT_EQ(other.listener(), nullptr);
}

TEST_F(FrameWndTest, ViewsGetWindowsInTheirPage) {
    plat::Document* doc = new_model();
    TestView* view = view_of(doc);
    FakeChildHost* page = host.children().at(0);
    FakeWindowHost* window = page->view_window(*view);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(view->host(), window);
    EXPECT_EQ(page->view_id(*view), plat::AFX_IDW_PANE_FIRST);
    EXPECT_EQ(view->GetParentFrame(), frame_of(doc));
    EXPECT_EQ(frame_of(doc)->host(), &page->window());
    EXPECT_EQ(frame_of(doc)->GetActiveView(), view);
    EXPECT_EQ(frame_of(doc)->GetActiveDocument(), doc);
}

}  // namespace
