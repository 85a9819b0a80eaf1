#include "framework/cad/shell/child_frame.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/cad/document/cad_doc.h"
#include "framework/cad/shell/tests/win_app_fixture.h"

namespace {

using namespace win_app_test;

// A document that names its view's tab.
class TabDoc : public GKT_Doc {
public:
    TabDoc(const GKT_DocServices& services, std::string tab) : GKT_Doc(services), tab_(std::move(tab)) {}
    std::string view_tab_title() const override { return tab_; }

private:
    std::string tab_;
};

class ChildFrameTest : public ::testing::Test, public WinAppFixture {
protected:
    ChildFrameTest() {
        EXPECT_TRUE(app.InitInstance());
        tabbed = app.AddDocTemplate(std::make_unique<plat::DocTemplate>(
            6002, kModelDocString, [this] { return std::make_unique<TabDoc>(app.doc_services(), tab_title); },
            [] { return std::make_unique<GKT_ChildFrame>(); }, [] { return std::make_unique<plat::View>(); }));
    }

    GKT_ChildFrame* open(const std::string& title) {
        tab_title = title;
        plat::Document* doc = tabbed->OpenDocumentFile(fs::path());
        if (!doc || doc->GetViews().empty()) return nullptr;
        return dynamic_cast<GKT_ChildFrame*>(doc->GetViews().front()->GetParentFrame());
    }
    FakeChildHost* page(GKT_ChildFrame* frame) { return static_cast<FakeChildHost*>(frame->child_host()); }

    std::string tab_title;
    plat::DocTemplate* tabbed = nullptr;
};

TEST_F(ChildFrameTest, EmptyTabTitleGivesAPlainChild) {
    GKT_ChildFrame* frame = open("");
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(frame->tab_window().exists());
    EXPECT_EQ(page(frame)->tab_window(), nullptr);
    ASSERT_EQ(frame->views().size(), 1u);
    EXPECT_NE(page(frame)->view_window(*frame->views().front()), nullptr);
}

TEST_F(ChildFrameTest, TitledDocumentGetsOneActiveTabHoldingTheView) {
    GKT_ChildFrame* frame = open("Stage 1");
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(frame->tab_window().exists());
    FakeTabWindow* tabs = page(frame)->tab_window();
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->id(), plat::AFX_IDW_PANE_FIRST);
    ASSERT_EQ(tabs->tab_count(), 1);
    EXPECT_EQ(tabs->tabs()[0].label, "Stage 1");
    EXPECT_EQ(tabs->active_tab(), 0);
    ASSERT_EQ(frame->views().size(), 1u);
    plat::View* view = frame->views().front();
    EXPECT_EQ(tabs->tabs()[0].view, view);
    EXPECT_EQ(view->host(), tabs->tabs()[0].host.get());
    EXPECT_EQ(page(frame)->view_window(*view), nullptr);

    // Closing the document lets the view go without touching the tab's window.
    view->GetDocument()->OnCloseDocument();
    app.delete_closed();
}

struct Listener : GKT_TabListener {
    void on_tab_activated(int index) override { heard.push_back(index); }
    std::vector<int> heard;
};

TEST_F(ChildFrameTest, ChosenTabsReachTheListenerOnlyWhenOneIsSet) {
    GKT_ChildFrame* frame = open("Stage 1");
    ASSERT_NE(frame, nullptr);
    FakeTabWindow* tabs = page(frame)->tab_window();
    tabs->click_tab(0);
    Listener listener;
    frame->tab_window().set_listener(&listener);
    tabs->click_tab(0);
    frame->tab_window().set_listener(nullptr);
    tabs->click_tab(0);
    EXPECT_EQ(listener.heard, std::vector<int>{0});
}

// A frame whose tabs all show its one view.
class SharedTabsFrame : public GKT_ChildFrame {
public:
    bool OnCreateClient(plat::CreateContext* context) override {
        return context && CreateSharedTabView(*context, "Stage 1") != nullptr;
    }
};

struct AllClicks : GKT_TabListener {
    void on_tab_activated(int index) override { heard.push_back("chosen " + std::to_string(index)); }
    void on_tab_double_clicked(int index) override { heard.push_back("double " + std::to_string(index)); }
    void on_tab_right_clicked(int index, plat::Point at) override {
        heard.push_back("right " + std::to_string(index) + " at " + std::to_string(at.x));
    }
    std::vector<std::string> heard;
};

TEST_F(ChildFrameTest, SharedTabsShowTheOneViewBelowTheStripAndReportEveryClick) {
    plat::DocTemplate* shared = app.AddDocTemplate(std::make_unique<plat::DocTemplate>(
        6003, kModelDocString, [this] { return std::make_unique<GKT_Doc>(app.doc_services()); },
        [] { return std::make_unique<SharedTabsFrame>(); }, [] { return std::make_unique<plat::View>(); }));
    plat::Document* doc = shared->OpenDocumentFile(fs::path());
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->GetViews().size(), 1u);
    plat::View* view = doc->GetViews().front();
    auto* frame = dynamic_cast<SharedTabsFrame*>(view->GetParentFrame());
    ASSERT_NE(frame, nullptr);
    FakeTabWindow* tabs = page(frame)->tab_window();
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->labels(), std::vector<std::string>{"Stage 1"});
    EXPECT_EQ(tabs->active_tab(), 0);
    EXPECT_EQ(view->host(), tabs->shared_view());
    EXPECT_EQ(tabs->shared_view_id(), plat::AFX_IDW_PANE_FIRST + 1);
    EXPECT_EQ(page(frame)->view_window(*view), nullptr);

    tabs->add_label_tab("Stage 2");
    AllClicks listener;
    frame->tab_window().set_listener(&listener);
    tabs->click_tab(1);
    tabs->double_click_tab(0);
    tabs->right_click(1, {40, 5});
    tabs->right_click(7, {90, 5});
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"chosen 1", "chosen 0", "double 0", "right 1 at 40",
                                                        "right -1 at 90"}));
    frame->tab_window().set_listener(nullptr);
    tabs->right_click(0, {40, 5});
    EXPECT_EQ(listener.heard.size(), 5u);
    doc->OnCloseDocument();
    app.delete_closed();
}

TEST_F(ChildFrameTest, ActivationRepaintsTheMainWindow) {
    GKT_ChildFrame* first = open("");
    GKT_ChildFrame* second = open("");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    host.fake_window().clear_invalidations();
    first->MDIActivate();
    EXPECT_FALSE(host.fake_window().invalidations().empty());
}

}  // namespace
