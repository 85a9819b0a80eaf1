#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/cad/controls/mdi_tabs_manager.h"
#include "framework/core/registry.h"
#include "plat/dialog.h"
#include "plat/docview.h"
#include "plat/gdi.h"
#include "plat/registry_store.h"
#include "platform/testing/fake_frame_host.h"
#include "platform/testing/fake_window_host.h"
#include "platform/testing/message_box_recorder.h"
#include "platform/testing/temp_folder.h"

namespace {

using plat::Rect;

constexpr const char* kKey = "Software\\Orvexa\\Quarvel 6.0\\Model\\Preferences";
constexpr unsigned kFrameworkStyle = 6;

// The frame's side of the bar: a window for it and a layout of a client
// area of the given size, as the main frame gives them.
class FakeTabSite : public CMDITabBarSite {
public:
    plat::WindowHost* create_tab_bar_window(plat::Wnd& bar) override {
        window = std::make_unique<FakeWindowHost>(plat::Size{0, 0}, &bar);
        window->set_screen_offset({100, 700});
        return window.get();
    }
    void destroy_tab_bar_window(plat::Wnd&) override { window.reset(); }
    void recalc_layout() override {
        ++layouts;
        client = {0, 0, width, 600};
        bar_rect = {};
        if (manager && manager->bar()) bar_rect = manager->bar()->OnSizeParent(client);
        if (window) window->set_client_size({bar_rect.width(), bar_rect.height()});
    }

    int width = 800;
    CMDITabsManager* manager = nullptr;
    std::unique_ptr<FakeWindowHost> window;
    Rect client{0, 0, 800, 600};
    Rect bar_rect;
    int layouts = 0;
};

class TabsDocument : public plat::Document {};

class MDITabsManagerTest : public ::testing::Test {
protected:
    MDITabsManagerTest() : store_(folder_.path()) {
        app_.resources().append(&resources_);
        resources_.add_string(6000, "Quarvel\n\nQuarvel");
        frame_ = static_cast<plat::MDIFrameWnd*>(app_.set_main_window(std::make_unique<plat::MDIFrameWnd>()));
        frame_->attach_frame_host(&host_);
        frame_->LoadFrame(6000);
        model_ = app_.AddDocTemplate(std::make_unique<plat::DocTemplate>(
            6001, "\nModel\nModel\nModel Files (*.fea)\n.fea\nQuarvel.Model\nQuarvel Model",
            [] { return std::make_unique<TabsDocument>(); }, [] { return std::make_unique<plat::MDIChildWnd>(); },
            [] { return std::make_unique<plat::View>(); }));
        site_.manager = &manager_;
    }

    void init(unsigned style = kFrameworkStyle, CMDIWindowIcon icon = {}) {
        manager_.Init(&store_, kKey, frame_, &site_, style, std::move(icon));
        site_.recalc_layout();
    }
    plat::Document* open_model() {
        plat::Document* doc = model_->OpenDocumentFile({});
        manager_.Update();
        return doc;
    }
    static plat::MDIChildWnd* child_of(const plat::Document* doc) {
        return static_cast<plat::MDIChildWnd*>(doc->GetViews().front()->GetParentFrame());
    }
    const CMDITabCtrl& ctrl() const { return manager_.bar()->tab_ctrl(); }
    std::vector<std::string> tab_texts() const {
        std::vector<std::string> texts;
        for (const CMDITabCtrl::Tab& tab : ctrl().tabs()) texts.push_back(tab.text);
        return texts;
    }
    int stored_setting() {
        GKT_Registry registry(store_);
        if (!registry.open_key(kKey, false, plat::KEY_ALL_ACCESS)) return -1;
        return registry.read_int(CMDITabsManager::kSettingName, -1);
    }
    void click(plat::MouseInput::Kind kind, plat::Point p) { site_.window->send_mouse({kind, p, 0}); }

    TempFolder folder_{"mdi-tabs"};
    plat::RegistryStore store_;
    plat::fake::MessageBoxRecorder boxes_;
    FakeFrameHost host_;
    plat::ResourceTable resources_{"program"};
    plat::WinApp app_{"Quarvel"};
    plat::MDIFrameWnd* frame_ = nullptr;
    plat::DocTemplate* model_ = nullptr;
    FakeTabSite site_;
    CMDITabsManager manager_;
};

TEST_F(MDITabsManagerTest, WithTheFrameworkStyleTheBarShowsFromTheSecondWindow) {
    init();
    ASSERT_TRUE(manager_.IsShown());
    EXPECT_FALSE(host_.tabs_shown()) << "the strip stands in for the notebook's tabs";
    open_model();
    EXPECT_FALSE(manager_.bar()->visible());
    EXPECT_EQ(site_.client, (Rect{0, 0, 800, 600}));

    plat::Document* second = open_model();
    EXPECT_TRUE(manager_.bar()->visible());
    EXPECT_EQ(site_.bar_rect, (Rect{0, 569, 800, 600}));
    EXPECT_EQ(site_.client, (Rect{0, 0, 800, 571}));
    EXPECT_EQ(tab_texts(), (std::vector<std::string>{"Model1", "Model2"}));
    EXPECT_EQ(ctrl().GetCurSel(), 1);

    child_of(second)->OnClose();
    manager_.Update();
    EXPECT_FALSE(manager_.bar()->visible());
    EXPECT_EQ(site_.client, (Rect{0, 0, 800, 600})) << "the space goes back to the windows";
}

TEST_F(MDITabsManagerTest, TheBarsPlaceFollowsTheStyle) {
    struct Case {
        unsigned style;
        Rect bar;
        Rect client;
        Rect ctrl;
        Rect more;
    };
    const Case cases[] = {
        {0, {0, 569, 800, 600}, {0, 0, 800, 571}, {0, 0, 800, 29}, {780, 9, 798, 27}},
        {1, {0, 0, 800, 31}, {0, 31, 800, 600}, {0, 2, 800, 31}, {780, 3, 798, 21}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        FakeTabSite site;
        CMDITabsManager manager;
        site.manager = &manager;
        manager.Init(nullptr, kKey, frame_, &site, c.style);
        if (frame_->children().empty()) model_->OpenDocumentFile({});
        manager.Update();
        site.recalc_layout();
        EXPECT_EQ(site.bar_rect, c.bar);
        EXPECT_EQ(site.client, c.client);
        EXPECT_EQ(manager.bar()->tab_ctrl().rect(), c.ctrl);
        EXPECT_EQ(manager.bar()->tab_ctrl().more_button_rect(), c.more);
        EXPECT_EQ(manager.bar()->tab_ctrl().minimum(), 1);
    }
}

TEST_F(MDITabsManagerTest, TheActiveWindowAlwaysHasATabAndTheRestAreBehindTheMoreButton) {
    site_.width = 0;
    init();
    std::vector<plat::Document*> docs;
    for (int i = 0; i < 5; ++i) docs.push_back(open_model());
    const int least = ctrl().ellipsis_width() + 34;
    site_.width = 24 + 2 * least;  // room for two tabs
    site_.recalc_layout();
    ASSERT_EQ(ctrl().tabs().size(), 2u);
    // Model5, the active one, took the second tab's place.
    EXPECT_EQ(ctrl().tabs()[1].child, child_of(docs[4]));
    EXPECT_EQ(ctrl().GetCurSel(), 1);
    ASSERT_TRUE(ctrl().more_button_visible());
    const plat::Rect more = ctrl().more_button_rect();
    const CMDITabCtrl::Tip* tip = ctrl().tip_at({more.left + 1, more.top + 1});
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->text, "3 more windows");
    EXPECT_EQ(tip->id, CMDITabCtrl::kMoreButtonId);

    // The more button lists exactly the windows without a tab, with their icons.
    site_.window->answer_popup(3);
    const plat::Point button{ctrl().more_button_rect().left + 2, ctrl().more_button_rect().top + 2};
    click(plat::MouseInput::Kind::left_down, button);
    click(plat::MouseInput::Kind::left_up, button);
    ASSERT_EQ(site_.window->shown_menus().size(), 1u);
    const plat::Menu& shown = site_.window->shown_menus()[0].menu;
    ASSERT_EQ(shown.item_count(), 3);
    std::vector<std::string> listed;
    for (int i = 0; i < 3; ++i) {
        listed.push_back(shown.item_at(i)->text);
        ASSERT_NE(shown.item_at(i)->image, nullptr);
        EXPECT_EQ(shown.item_at(i)->image->width(), 16);
        EXPECT_EQ(shown.item_at(i)->image->height(), 16);
    }
    EXPECT_EQ(listed, (std::vector<std::string>{"Model3", "Model4", "Model2"}));
    EXPECT_EQ(QXMenu::GetImageSize(), (plat::Size{16, 15})) << "the menu's image size is given back";
    // Commands are the windows' places in the list plus one: 3 is Model3.
    EXPECT_EQ(frame_->MDIGetActive(), child_of(docs[2]));

    manager_.Update();
    site_.recalc_layout();
    EXPECT_EQ(ctrl().tabs()[1].child, child_of(docs[2]));
    child_of(docs[3])->OnClose();
    child_of(docs[4])->OnClose();
    manager_.Update();
    EXPECT_EQ(ctrl().tips().back().text, "1 more window");
}

TEST_F(MDITabsManagerTest, LongTitlesEndInAnEllipsisAndTheTipShowsTheWholeTitle) {
    init();
    open_model();
    plat::Document* doc = open_model();
    const std::string title = "A model with a title far too long for any tab of the strip to show.fea";
    doc->SetTitle(title);
    manager_.Update();
    const CMDITabCtrl::Tab& tab = ctrl().tabs()[1];
    ASSERT_GT(tab.text.size(), 3u);
    EXPECT_EQ(tab.text.substr(tab.text.size() - 3), "...");
    EXPECT_EQ(title.rfind(tab.text.substr(0, tab.text.size() - 3), 0), 0u);

    const plat::Point inside{tab.rect.left + 5, tab.rect.top + 5};
    site_.window->send_mouse({plat::MouseInput::Kind::move, inside, 0});
    site_.window->advance(plat::kDefaultHoverTimeMs);
    ASSERT_NE(manager_.bar()->shown_tip(), nullptr);
    EXPECT_EQ(manager_.bar()->shown_tip()->text, title);
    site_.window->send_leave();
    EXPECT_EQ(manager_.bar()->shown_tip(), nullptr);
}

TEST_F(MDITabsManagerTest, ClickingATabActivatesItsWindowAndADoubleClickClosesIt) {
    init();
    plat::Document* first = open_model();
    plat::Document* second = open_model();
    first->SetModifiedFlag(true);
    const Rect tab0 = ctrl().tabs()[0].rect;
    const plat::Point p{tab0.left + 3, tab0.top + 3};
    click(plat::MouseInput::Kind::left_down, p);
    EXPECT_EQ(frame_->MDIGetActive(), child_of(first));
    EXPECT_EQ(ctrl().GetCurSel(), 0);

    // The close flow asks to save the modified model; cancelling keeps it.
    boxes_.answer_next(plat::IDCANCEL);
    click(plat::MouseInput::Kind::left_double, p);
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    EXPECT_EQ(frame_->children().size(), 2u);
    boxes_.answer_next(plat::IDNO);
    click(plat::MouseInput::Kind::left_double, p);
    EXPECT_EQ(frame_->children().size(), 1u);
    EXPECT_EQ(frame_->MDIGetActive(), child_of(second));
}

TEST_F(MDITabsManagerTest, TheRightButtonShowsTheChildsSystemMenu) {
    init();
    plat::Document* first = open_model();
    plat::Document* second = open_model();
    const Rect tab0 = ctrl().tabs()[0].rect;
    const plat::Point screen = site_.window->client_to_screen({tab0.left + 4, tab0.top + 4});

    // Only what a child in the notebook can do, each enabled.
    const plat::Menu menu = CMDITabCtrl::SystemMenu();
    for (const unsigned absent : {SC_RESTORE, SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE})
        EXPECT_EQ(menu.find_command(absent), nullptr) << absent;
    EXPECT_TRUE(menu.can_choose(SC_CLOSE));
    EXPECT_TRUE(menu.can_choose(SC_NEXTWINDOW));
    site_.window->answer_popup(0);
    manager_.bar()->on_context_menu(screen);
    EXPECT_EQ(frame_->MDIGetActive(), child_of(first)) << "the tab under the mouse comes first";
    ASSERT_EQ(site_.window->shown_menus().size(), 1u);
    EXPECT_EQ(site_.window->shown_menus()[0].screen, screen);
    EXPECT_EQ(site_.window->shown_menus()[0].answer, 0);

    site_.window->answer_popup(SC_NEXTWINDOW);
    manager_.bar()->on_context_menu(screen);
    EXPECT_EQ(frame_->MDIGetActive(), child_of(second));

    site_.window->answer_popup(SC_CLOSE);
    manager_.bar()->on_context_menu(screen);
    EXPECT_EQ(frame_->children().size(), 1u);
    // Away from every tab nothing shows.
    manager_.bar()->on_context_menu(site_.window->client_to_screen({790, 2}));
    EXPECT_EQ(site_.window->shown_menus().size(), 3u);
}

TEST_F(MDITabsManagerTest, TheSettingIsStoredAndReadAtTheNextStart) {
    init();
    EXPECT_EQ(stored_setting(), -1);
    manager_.Show(true);
    EXPECT_EQ(stored_setting(), -1) << "already shown: nothing to store";
    manager_.Toggle(true);
    EXPECT_FALSE(manager_.IsShown());
    EXPECT_EQ(stored_setting(), 0);
    EXPECT_EQ(site_.window, nullptr);

    FakeTabSite site;
    CMDITabsManager next_start;
    next_start.Init(&store_, kKey, frame_, &site, kFrameworkStyle);
    EXPECT_FALSE(next_start.IsShown());

    manager_.Show(true);
    EXPECT_TRUE(manager_.IsShown());
    EXPECT_EQ(stored_setting(), 1);
    manager_.Toggle(false);
    EXPECT_EQ(stored_setting(), 1) << "a toggle without saving stores nothing";

    CMDITabsManager without_key;
    without_key.Init(&store_, "", frame_, &site, kFrameworkStyle);
    EXPECT_FALSE(without_key.IsShown());
    without_key.Toggle(true);
    CMDITabsManager without_frame;
    without_frame.Init(&store_, kKey, nullptr, &site, kFrameworkStyle);
    without_frame.Toggle(true);
    EXPECT_FALSE(without_frame.IsShown());
}

TEST_F(MDITabsManagerTest, WindowsKeepTheirIconsAndNewOnesWithoutOneGetThePage) {
    plat::MDIChildWnd* with_icon = nullptr;
    bool answer = true;
    init(kFrameworkStyle, [&](plat::MDIChildWnd& child) {
        return &child == with_icon && answer ? plat::Image(16, 16, plat::rgb(200, 0, 0)) : plat::Image();
    });
    plat::Document* first = open_model();
    with_icon = child_of(first);
    manager_.Update();
    open_model();
    ASSERT_EQ(ctrl().windows().size(), 2u);
    EXPECT_EQ(ctrl().windows()[0].icon.pixel(0, 0), plat::rgb(200, 0, 0));
    EXPECT_EQ(ctrl().windows()[1].icon.width(), 16);
    EXPECT_NE(ctrl().windows()[1].icon.pixel(2, 0), plat::rgb(200, 0, 0)) << "the page icon";
    answer = false;
    manager_.Update();
    EXPECT_EQ(ctrl().windows()[0].icon.pixel(0, 0), plat::rgb(200, 0, 0)) << "a silent window keeps its icon";
}

TEST_F(MDITabsManagerTest, TheBarPaintsItsEdgesTabsAndMoreButton) {
    init();
    open_model();
    open_model();
    plat::Image canvas(800, 31, plat::rgb(1, 2, 3));
    plat::CairoDc dc(canvas);
    manager_.bar()->on_paint(dc);
    const plat::Colour shadow = plat::GetSysColor(plat::COLOR_BTNSHADOW);
    const plat::Colour light = plat::GetSysColor(plat::COLOR_BTNHIGHLIGHT);
    // Right of the tabs: the bar's own edges on the face colour.
    EXPECT_EQ(canvas.pixel(790, 0), shadow);
    EXPECT_EQ(canvas.pixel(790, 1), light);
    EXPECT_EQ(canvas.pixel(790, 29), shadow);
    EXPECT_EQ(canvas.pixel(790, 30), light);
    EXPECT_EQ(canvas.pixel(790, 15), plat::GetSysColor(plat::COLOR_BTNFACE));
    const Rect active = ctrl().tabs()[1].rect;
    EXPECT_EQ(canvas.pixel(active.right - 3, active.top + 3), plat::GetSysColor(plat::COLOR_WINDOW));
}

TEST(MDITabMenu, GivesItsWindowsIconsTheirSizeWhileItExists) {
    QXMenu::SetImageSize({16, 15});
    {
        CMDITabMenu menu;
        EXPECT_EQ(QXMenu::GetImageSize(), (plat::Size{16, 16}));
        menu.AppendItemWithImage("Model1", 0, 1, plat::Image(16, 16, plat::rgb(9, 9, 9)));
        EXPECT_EQ(menu.ItemImage(0)->pixel(0, 15), plat::rgb(9, 9, 9));
    }
    EXPECT_EQ(QXMenu::GetImageSize(), (plat::Size{16, 15}));
}

}  // namespace
