/*
 * Runs the print preview against a fake frame host: opening a model, switching the main frame
 * over, paging, zooming, printing and closing. The fixture builds an application with one document
 * template, a main frame bound to the host and a printer set-up, then installs the preview in the
 * application's print settings. Tests send commands and keys through the host, so these take the
 * frame's own routing, and read results from the rendered pages, the fake dialog bar and a log
 * that outlives the views. The pages draw their own number as a bar, which lets a test tell from
 * pixels which page is shown.
 */
#include "framework/cad/shell/print_preview.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/cad/controls/qx_menu.h"
#include "framework/cad/document/undo_manager.h"
#include "framework/cad/print/preview_view.h"
#include "framework/cad/print/print_settings.h"
#include "framework/cad/shell/framework_resources.h"
#include "framework/cad/view/app_services.h"
#include "framework/cad/view/view.h"
#include "plat/docview.h"
#include "plat/gdi.h"
#include "plat/print.h"
#include "plat/ui_thread.h"
#include "platform/testing/fake_frame_host.h"
#include "platform/testing/image_probe.h"
#include "platform/testing/message_box_recorder.h"

namespace {

constexpr unsigned kMainFrameId = 6000;
constexpr unsigned kModelId = 6001;
constexpr plat::Colour kBlack = plat::rgb(0, 0, 0);

// Answers with empty strings where the preview tests need no real value. Its settings member is
// the one that matters: the fixture puts the printer and the preview into it, and
// get_print_settings hands out that same object.
class PreviewApp : public plat::WinApp, public GKT_AppServices {
public:
    PreviewApp() : plat::WinApp("Quarvel 6.0") {}
    std::string get_registry_key(int) const override { return {}; }
    std::string get_product_string(int) const override { return {}; }
    void save_main_window() override {}
    bool recent_file_prompt(unsigned, std::string&) const override { return false; }
    GKT_UndoSettings& undo_settings() override { return undo; }
    GKT_PrintSettings& get_print_settings() override { return settings; }

    GKT_UndoSettings undo;
    GKT_PrintSettings settings;
};

// What the views and frames of a test heard, kept apart from them (they go
// with their documents).
struct Log {
    std::vector<bool> preview_modes;
    int ended = 0;
};

// Notes each preview switch before passing it on, so the order in the log is the order in which
// the frame was told.
class MainFrame : public plat::MDIFrameWnd {
public:
    explicit MainFrame(Log& log) : log_(log) {}
    void OnSetPreviewMode(bool preview) override {
        log_.preview_modes.push_back(preview);
        plat::MDIFrameWnd::OnSetPreviewMode(preview);
    }

private:
    // The fixture declares its log ahead of the application that takes this frame, so the log is
    // destroyed later and the reference stays good.
    Log& log_;
};

// Pages that say which they are: a black bar a tenth of the page wide per
// page number across the page's top.
class PagedView : public GKT_View {
public:
    PagedView(Log& log, int pages) : log_(log), pages_(pages) {}
    bool can_print() const override { return true; }
    // The page count has to be in place before DoPreparePrinting runs, as that call works on the
    // same info.
    bool OnPreparePrinting(plat::PrintInfo& info) override {
        info.max_page = pages_;
        return info.DoPreparePrinting();
    }
    void OnPrint(plat::Dc& dc, plat::PrintInfo& info) override {
        const plat::Rect& r = info.draw_rect;
        // Multiplying before dividing keeps the integer result exact to a pixel: on a page 200
        // wide, page 3 gets 200 * 3 / 10 = 60. Page 10 would fill the width, so larger numbers
        // could not be told apart.
        dc.FillSolidRect({0, 0, r.width() * info.current_page / 10, r.height() / 10}, kBlack);
    }
    void OnEndPrintPreview() override { ++log_.ended; }

private:
    Log& log_;
    int pages_;
};

class PrintPreviewTest : public ::testing::Test {
public:
    PrintPreviewTest() {
        resources.add_strings({{kMainFrameId, "Quarvel\n\nQuarvel"}, {kModelId, "\nModel\nModel\n\n\n\n"}});
        app.resources().append(&resources);
        main = static_cast<MainFrame*>(app.set_main_window(std::make_unique<MainFrame>(log)));
        main->attach_frame_host(&host);
        main->LoadFrame(kMainFrameId);
        // The factories run when a document is opened, not here, so the view gets the value that
        // pages has at that moment. They capture the fixture, which must outlive the template.
        app.AddDocTemplate(std::make_unique<plat::DocTemplate>(
            kModelId, "\nModel\nModel\n\n\n\n", [] { return std::make_unique<plat::Document>(); },
            [] { return std::make_unique<plat::MDIChildWnd>(); },
            [this] { return std::make_unique<PagedView>(log, pages); }));
        RegisterFrameworkResources(app.resources());
        QXMenu::SetResourceChain(&app.resources());
        // The zoom checks divide by this resolution when they turn printer units into screen
        // pixels.
        printer.dpi = 30;
        // Settings get a pointer, not a copy, so a test can alter printer later and the preview
        // sees the change.
        app.settings.set_printer(&printer);
        preview.install(app.settings);
    }
    // Both settings are global and would outlast the test. The dialog handler may hold references
    // to locals of a test body that has returned, and the resource chain belongs to app, which is
    // destroyed right after this body.
    ~PrintPreviewTest() override {
        plat::set_print_dialog_handler({});
        QXMenu::SetResourceChain(nullptr);
    }

    // Gives null if the document did not open or its first view is of another class; callers that
    // use the view check for this first.
    PagedView* open_model() {
        plat::Document* doc = app.templates().front()->OpenDocumentFile({});
        return doc ? dynamic_cast<PagedView*>(doc->GetViews().front()) : nullptr;
    }
    // The shown page's bar width in tenths of the page: its number.
    int shown_page() {
        // Rendering comes first because it lays out the pages whose rectangles are read next.
        const plat::Image image = preview.preview_view()->render({600, 400});
        const plat::Rect page = preview.preview_view()->page_rects().at(0);
        // Adding 0.5 rounds to the nearest tenth, since the bar's width was cut to whole pixels.
        // On a page 205 wide, page 1 has a bar of 20: 0.5 + 200 / 205 is about 1.48, which gives
        // 1.
        return int(0.5 + 10.0 * plat::fake::extent_of(image, kBlack, page).width() / page.width());
    }

    plat::fake::MessageBoxRecorder boxes;
    FakeFrameHost host;
    plat::ResourceTable resources{"program"};
    Log log;
    int pages = 3;
    // Declared before app, whose settings point to it, so that it is destroyed after them.
    plat::PageSetup printer;
    PreviewApp app;
    MainFrame* main = nullptr;
    // Last of the members and so the first destroyed, while the application, frame and host it was
    // installed with still exist.
    GKT_PrintPreview preview;
};

// One long session in which each step starts from the state the last one left, so the order of the
// blocks matters.
TEST_F(PrintPreviewTest, ViewCommandFillsTheMainFrameWithPagesAndTheirBar) {
    PagedView* view = open_model();
    ASSERT_NE(view, nullptr);
    // Selects the bar with the page-number button; the lookup by the multi-page resource id below
    // depends on it.
    view->set_multi_page(true);
    host.command(plat::ID_FILE_PRINT_PREVIEW);

    ASSERT_TRUE(preview.is_active());
    EXPECT_EQ(preview.frame(), main);
    EXPECT_EQ(log.preview_modes, std::vector<bool>{true});
    GKT_PreviewView* shown = preview.preview_view();
    ASSERT_NE(host.view_window(*shown), nullptr) << "the preview fills the main frame";
    FakeDialogBar* bar = host.dialog_bar(GKT_IDR_PREVIEW_TOOLBAR_MULTIPAGE);
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->shown());
    // The button names the layout a press would switch to, not the present one, so it reads "&One
    // Page" once two pages show.
    EXPECT_EQ(bar->get_control_text(int(GKT_ID_PREVIEW_NUMPAGE)), "&Two Page");
    ASSERT_NE(bar->control(int(GKT_ID_PREVIEW_PRINT)), nullptr);
    EXPECT_TRUE(bar->control(int(GKT_ID_PREVIEW_PRINT))->image_button);
    EXPECT_EQ(bar->control(int(GKT_ID_PREVIEW_PRINT))->toolbar_id, GKT_IDR_PREVIEW_IMAGES);
    EXPECT_EQ(bar->control(int(GKT_ID_PREVIEW_PRINT))->command, int(GKT_ID_FILE_PRINT));
    EXPECT_FALSE(bar->control(int(GKT_ID_PREVIEW_CLOSE))->image_button);

    EXPECT_EQ(shown_page(), 1);
    EXPECT_EQ(shown->page_count(), 3);
    EXPECT_FALSE(host.update_menu_item(GKT_ID_PREVIEW_PREV).enabled());
    // Two steps go from page 1 to page 3, the last of the fixture's three, where Next must be
    // disabled just as Previous was on page 1.
    host.command(GKT_ID_PREVIEW_NEXT);
    host.command(GKT_ID_PREVIEW_NEXT);
    EXPECT_EQ(shown_page(), 3);
    EXPECT_FALSE(host.update_menu_item(GKT_ID_PREVIEW_NEXT).enabled());
    host.command(GKT_ID_PREVIEW_PREV);
    EXPECT_EQ(shown_page(), 2);

    host.command(GKT_ID_PREVIEW_NUMPAGE);
    EXPECT_TRUE(shown->two_pages());
    EXPECT_EQ(bar->get_control_text(int(GKT_ID_PREVIEW_NUMPAGE)), "&One Page");
    // The rectangles are those of the latest layout, so a render is needed after each command
    // before they are read.
    shown->render({600, 400});
    EXPECT_EQ(shown->page_rects().size(), 2u);

    // Zoom: fitted, the page's size on the screen, twice that, and back.
    const int fitted = shown->page_rects()[0].width();
    host.command(GKT_ID_PREVIEW_ZOOMIN);
    shown->render({600, 400});
    const int actual = shown->page_rects()[0].width();
    // The physical width is in printer units at 30 to the inch; 300 units would come out as 300 *
    // 96 / 30 = 960 pixels. The tolerance of 1 allows for rounding.
    EXPECT_NEAR(actual, printer.page_info().physical.cx * 96 / 30, 1);
    // Already one step in, these two ask for one step more than there is. The size stops at twice
    // the actual one, and two steps out are then enough to return to the fitted width.
    host.command(GKT_ID_PREVIEW_ZOOMIN);
    host.command(GKT_ID_PREVIEW_ZOOMIN);
    shown->render({600, 400});
    EXPECT_NEAR(shown->page_rects()[0].width(), 2 * actual, 2);
    host.command(GKT_ID_PREVIEW_ZOOMOUT);
    host.command(GKT_ID_PREVIEW_ZOOMOUT);
    shown->render({600, 400});
    EXPECT_EQ(shown->page_rects()[0].width(), fitted);

    // A page set-up changed while the preview shows: the next paint lays the pages out again.
    printer.orientation = plat::DMORIENT_LANDSCAPE;
    plat::Image window(600, 400);
    plat::CairoDc dc(window);
    FakeWindowHost* preview_window = host.view_window(*shown);
    ASSERT_NE(preview_window, nullptr);
    shown->paint(dc);
    EXPECT_EQ(shown->printer_page().orientation, plat::DMORIENT_LANDSCAPE);
    printer.orientation = plat::DMORIENT_PORTRAIT;

    // Other commands still reach the frame's routing.
    bool routed = false;
    // An id that the preview does not handle itself, so it has to be passed on to the frame, and
    // the preview must stay open.
    main->on_command(4711, [&routed] { routed = true; });
    host.command(4711);
    EXPECT_TRUE(routed);
    EXPECT_TRUE(preview.is_active());
}

// Opens and closes the preview three times on the same view, once for each way out, so it also
// shows that a closed preview can be started again.
TEST_F(PrintPreviewTest, CloseEscapeAndTheMenuGiveTheFrameBack) {
    PagedView* view = open_model();
    ASSERT_NE(view, nullptr);
    struct Case {
        const char* name;
        // A failing ASSERT inside one of these functions leaves just that function; the loop goes
        // on to its own checks, which then report the preview as still open.
        std::function<void(PrintPreviewTest&)> close;
    };
    const Case cases[] = {
        {"close button", [](PrintPreviewTest& t) { t.host.command(GKT_ID_PREVIEW_CLOSE); }},
        {"escape", [](PrintPreviewTest& t) { EXPECT_TRUE(t.host.key({plat::VK_ESCAPE})); }},
        {"context menu",
         [](PrintPreviewTest& t) {
             GKT_PreviewView* shown = t.preview.preview_view();
             FakeWindowHost* window = t.host.view_window(*shown);
             ASSERT_NE(window, nullptr);
             // The answer is set beforehand because the menu is shown and answered within
             // on_context_menu.
             window->answer_popup(int(GKT_ID_PREVIEW_CLOSE));
             shown->on_context_menu({20, 20});
             ASSERT_EQ(window->shown_menus().size(), 1u);
             const plat::Menu& menu = window->shown_menus()[0].menu;
             ASSERT_EQ(menu.item_count(), 4);
             EXPECT_EQ(menu.item_at(0)->text, "Page Set&up...");
             EXPECT_NE(menu.item_at(1)->image, nullptr) << "the print item has the print command's image";
             EXPECT_TRUE(menu.item_at(2)->is_separator());
             EXPECT_EQ(menu.item_at(3)->id, unsigned(GKT_ID_PREVIEW_CLOSE));
             EXPECT_TRUE(t.preview.is_active()) << "closed once the menu's handler returned";
             // The close command was only posted, so that the view is not taken away beneath its
             // own menu handler. Running the queue carries it out; without this the loop would
             // find the preview still active.
             plat::run_posted_ui_tasks();
         }},
    };
    plat::DialogBarView* first_bar = nullptr;
    int ended = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The log of modes is cleared for each case, while log.ended keeps adding up and is
        // compared with a running count.
        log.preview_modes.clear();
        host.command(plat::ID_FILE_PRINT_PREVIEW);
        ASSERT_TRUE(preview.is_active());
        GKT_PreviewView* shown = preview.preview_view();
        if (!first_bar) first_bar = preview.bar();
        EXPECT_EQ(preview.bar(), first_bar) << "the bar is made once and shown again";
        // During the preview another listener takes the frame's place at the host; closing has to
        // put the frame back, as the end of the loop checks.
        EXPECT_NE(host.listener(), static_cast<plat::FrameListener*>(main)) << "the preview hears the host first";

        c.close(*this);
        EXPECT_FALSE(preview.is_active());
        EXPECT_EQ(host.view_window(*shown), nullptr);
        EXPECT_FALSE(host.dialog_bar(GKT_IDR_PREVIEW_TOOLBAR)->shown());
        EXPECT_EQ(log.preview_modes, (std::vector<bool>{true, false}));
        EXPECT_EQ(log.ended, ++ended);
        EXPECT_EQ(host.listener(), static_cast<plat::FrameListener*>(main));
    }
    // Escape outside a preview is the frame's again.
    EXPECT_FALSE(host.key({plat::VK_ESCAPE}));
}

// While the preview shows, the frame's keys leave the preview's own keys to
// it: Page Down scrolls the pages and runs no command of the frame.
TEST_F(PrintPreviewTest, TheFramesKeysStayOffWhileThePreviewShows) {
    constexpr unsigned kNextStage = 44275;
    int ran = 0;
    main->on_command(kNextStage, [&ran] { ++ran; });
    // Binds Page Down to a frame command, so the same key has two possible takers.
    main->set_accelerator_table(plat::AccelTable({{plat::AccelEntry::FVIRTKEY, plat::VK_NEXT, kNextStage}}));
    ASSERT_NE(open_model(), nullptr);
    host.command(plat::ID_FILE_PRINT_PREVIEW);
    ASSERT_TRUE(preview.is_active());
    EXPECT_FALSE(host.key({plat::VK_NEXT})) << "the key goes on to the preview's pages";
    EXPECT_EQ(ran, 0);
    host.command(GKT_ID_PREVIEW_CLOSE);
    // With the preview closed the same key is consumed again and runs the command once, so the
    // table was only held off, not removed.
    EXPECT_TRUE(host.key({plat::VK_NEXT}));
    EXPECT_EQ(ran, 1);
}

TEST_F(PrintPreviewTest, PrintClosesThePreviewAndRunsThePrintDialogsJob) {
    open_model();
    int dialogs = 0;
    // Takes the place of the print dialog. Returning a target means the user agreed and printing
    // goes there; returning null means the dialog was cancelled.
    plat::set_print_dialog_handler([&dialogs](plat::PrintInfo&, plat::PageSetup& setup) {
        ++dialogs;
        return std::make_unique<plat::PreviewTarget>(setup.page_info(), 0.1);
    });
    host.command(plat::ID_FILE_PRINT_PREVIEW);
    ASSERT_TRUE(preview.is_active());
    host.command(GKT_ID_PREVIEW_PRINT);
    EXPECT_FALSE(preview.is_active());
    EXPECT_EQ(dialogs, 1);
    // The result is kept by the preview object, so it can be read after the preview itself has
    // closed.
    EXPECT_TRUE(preview.last_print().ok) << preview.last_print().error;
    EXPECT_EQ(preview.last_print().pages, 3);
    EXPECT_EQ(log.ended, 1);

    // Cancelled in the dialog: nothing printed, the preview still closed.
    plat::set_print_dialog_handler([](plat::PrintInfo&, plat::PageSetup&) { return nullptr; });
    // The second preview starts on the same view, so the earlier print job must have left it
    // usable.
    host.command(plat::ID_FILE_PRINT_PREVIEW);
    host.command(GKT_ID_PREVIEW_PRINT);
    EXPECT_FALSE(preview.is_active());
    EXPECT_TRUE(preview.last_print().cancelled);
}

TEST_F(PrintPreviewTest, ClosingTheDocumentEndsThePreviewWithoutItsView) {
    open_model();
    host.command(plat::ID_FILE_PRINT_PREVIEW);
    ASSERT_TRUE(preview.is_active());
    // Closing the document destroys the view the preview was started from. The frame must still
    // leave preview mode, but OnEndPrintPreview must not be called on that view.
    host.command(plat::ID_FILE_CLOSE);
    EXPECT_FALSE(preview.is_active());
    EXPECT_EQ(log.ended, 0) << "the view is gone and hears nothing";
    EXPECT_EQ(log.preview_modes, (std::vector<bool>{true, false}));
    EXPECT_EQ(host.listener(), static_cast<plat::FrameListener*>(main));
}

TEST_F(PrintPreviewTest, APreviewThatCannotStartSaysSo) {
    // Without an application's print settings.
    PagedView view(log, 1);
    view.OnFilePrintPreview();
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "Command failed.");

    // A view whose frame has no window.
    EXPECT_FALSE(preview.start(view, GKT_IDR_PREVIEW_TOOLBAR, printer));
    EXPECT_FALSE(preview.is_active());
    // A refused start happens before the frame is switched, so there is no half-entered mode to
    // undo.
    EXPECT_TRUE(log.preview_modes.empty());
}

TEST(PrintPreviewBars, FrameworkBarsAndTheClassLibrarysBar) {
    // Keeps the order of the controls, so the comparisons below check their sequence as well as
    // which ones are there.
    const auto ids = [](const std::vector<plat::BarControl>& bar) {
        std::vector<int> out;
        for (const plat::BarControl& c : bar) out.push_back(c.id);
        return out;
    };
    EXPECT_EQ(ids(GKT_PrintPreview::bar_controls(GKT_IDR_PREVIEW_TOOLBAR)),
              (std::vector<int>{58116, 58117, 58118, 58112}));
    // The short bar's four ids with 58114, 58115 and 58113 placed after the first; both longer
    // bars must match this.
    const std::vector<int> all{58116, 58114, 58115, 58113, 58117, 58118, 58112};
    EXPECT_EQ(ids(GKT_PrintPreview::bar_controls(GKT_IDR_PREVIEW_TOOLBAR_MULTIPAGE)), all);
    EXPECT_EQ(ids(GKT_PrintPreview::bar_controls(GKT_IDR_STANDARD_PREVIEW_TOOLBAR)), all);
    for (const plat::BarControl& c : GKT_PrintPreview::bar_controls(GKT_IDR_STANDARD_PREVIEW_TOOLBAR))
        EXPECT_EQ(c.kind, plat::BarControl::Kind::push_button);

    // Every image the bars and the menu ask for is on strip 22023.
    plat::ResourceChain chain;
    // This test has no fixture, so it registers the framework's resources in a chain of its own.
    RegisterFrameworkResources(chain);
    const plat::Loaded<plat::ToolbarSpec> strip = chain.load_toolbar(GKT_IDR_PREVIEW_IMAGES);
    ASSERT_TRUE(strip) << strip.error;
    // Checks the ids the images refer to, not the ids of the buttons, because one button may
    // borrow another command's picture.
    for (const GKT_PreviewButtonImage& image :
         GKT_PreviewView::button_images({58116, 57605, 58117, 58118, 58115, 58114}))
        EXPECT_NE(std::find(strip.value->buttons.begin(), strip.value->buttons.end(), image.image_command),
                  strip.value->buttons.end())
            << image.image_command;
}

}  // namespace
