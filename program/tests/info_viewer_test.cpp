// The Info Viewer as main() composes the program: opened from the model
// window's Info Viewer command and from Unit System Summary, as one more
// window of the model.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/main_frame.h"
#include "app/product_app.h"
#include "app/product_resources.h"
#include "app/quarvel_doc.h"
#include "app/quarvel_print_settings.h"
#include "program/tests/composed_program_fixture.h"
#include "framework/cad/drawing/entity_manager.h"
#include "framework/cad/print/preview_view.h"
#include "framework/cad/shell/info_viewer_frame.h"
#include "framework/cad/view/framework_ids.h"
#include "framework/cad/view/info_report_writer.h"
#include "framework/cad/view/info_viewer.h"
#include "framework/cad/view/view_cad.h"
#include "framework/core/units.h"
#include "framework/entities/view_mapper.h"
#include "model/objects/loads/bolt.h"
#include "plat/print.h"
#include "plat/system_clipboard.h"
#include "platform/testing/pdf_probe.h"
#include "platform/testing/recording_dc.h"
#include "platform/testing/recording_clipboard.h"

namespace {

namespace fs = std::filesystem;

// Starts the whole program on fake frame hosts and opens Info Viewer windows by sending commands
// to the newest host, as a menu would. A test calls start() first, because the accessors reach the
// document and main window through app; open() then returns the viewer. From there the tests
// follow its text to the window title, clipboard, pop-up menu, preview and printed PDF. The viewer
// and the model window share one document, so several checks make sure that the model's side is
// left alone. The system clipboard is replaced by a recording one while a test runs.
class InfoViewerProgramTest : public ComposedProgramFixture {
protected:
    InfoViewerProgramTest() : ComposedProgramFixture("info_viewer") { previous_clipboard = plat::set_system_clipboard(&clipboard); }
    // This body runs before the members are destroyed, so the earlier clipboard is back in place
    // while the recording one still exists.
    ~InfoViewerProgramTest() override { plat::set_system_clipboard(previous_clipboard); }

    void start() { app = start_composed_program(); }
    CQuarvelDoc& doc() const { return *dynamic_cast<CQuarvelDoc*>(app->model_template()->GetDocuments().at(0)); }
    // The newest frame, so after a second start() commands go to the program now running.
    FakeFrameHost& host() { return *toolkit.frames().back(); }
    CMainFrame& main() const { return *dynamic_cast<CMainFrame*>(app->main_window()); }
    // The active window's Info Viewer; null when the active window is none.
    CInfoViewer* active_viewer() const {
        plat::MDIChildWnd* child = main().MDIGetActive();
        return child ? dynamic_cast<CInfoViewer*>(child->GetActiveView()) : nullptr;
    }
    // Checks that the command is offered, adds exactly one window and leaves an Info Viewer
    // active. These are EXPECT checks because gtest's ASSERT macros can only be used in functions
    // that return void, and this one returns the viewer.
    CInfoViewer& open(unsigned command) {
        const std::size_t windows = main().children().size();
        EXPECT_TRUE(host().update_menu_item(command).enabled());
        host().command(command);
        EXPECT_EQ(main().children().size(), windows + 1);
        CInfoViewer* viewer = active_viewer();
        EXPECT_NE(viewer, nullptr);
        return *viewer;
    }

    std::unique_ptr<CQuarvelApp> app;
    plat::RecordingClipboard clipboard;
    plat::Clipboard* previous_clipboard = nullptr;
};

TEST_F(InfoViewerProgramTest, UnitSystemSummaryOpensASecondWindowOfTheModel) {
    start();
    const fs::path tunnel = folder / "tunnel.fea";
    // Saving gives the document the file name that the window title shows below.
    ASSERT_TRUE(doc().DoSave(tunnel));
    const std::size_t entities = doc().get_entity_manager().entities().size();

    CInfoViewer& viewer = open(QV_CMD_UNIT_SYSTEM_SUMMARY);
    EXPECT_EQ(viewer.GetDocument(), &doc());
    const std::string text = viewer.rich_edit().GetText();
    EXPECT_NE(text.find("Summary of all Unit Systems"), std::string::npos);
    // The heading of the last conversion table shows that the summary was written through to its
    // second table.
    EXPECT_NE(text.find("Conversion Table [2 of 2]"), std::string::npos);
    EXPECT_FALSE(doc().IsUnitSummaryAsked()) << "the request is used up";
    EXPECT_FALSE(doc().IsModified());
    EXPECT_EQ(doc().get_entity_manager().entities().size(), entities);

    auto* frame = dynamic_cast<CInfoViewerFrame*>(viewer.GetParentFrame());
    ASSERT_NE(frame, nullptr);
    // The 2 marks the second window on the same document, the model window being the first.
    EXPECT_EQ(frame->GetWindowText(), "tunnel.fea:2 - InfoViewer");
    doc().SetModifiedFlag(true);
    // The star follows the document's modified flag with no further call on the frame.
    EXPECT_EQ(frame->GetWindowText(), "tunnel.fea:2 - InfoViewer*");
    EXPECT_FALSE(frame->tab_icon().empty()) << "the window's icon";

    // The Info Viewer's own menu bar, with the images of its commands.
    const plat::Menu* menu = host().menu();
    ASSERT_NE(menu, nullptr);
    const plat::MenuItem* save_rtf = menu->find_command(GKT_CMD_SAVE_AS_RTF);
    ASSERT_NE(save_rtf, nullptr);
    EXPECT_TRUE(save_rtf->image && !save_rtf->image->empty());
    // A command of the model window is missing here, so the host really shows another menu bar and
    // not the model's with items added.
    EXPECT_EQ(menu->find_command(QV_CMD_DISCRETIZE_AND_MESH), nullptr);

    // Closing the window leaves the model as it was.
    frame->OnClose();
    // The document is still marked modified from the title check above. Closing its last window
    // would be a reason to ask about saving; closing this one must not be.
    EXPECT_EQ(main().children().size(), 1u);
    EXPECT_EQ(app->model_template()->GetDocuments().size(), 1u);
    EXPECT_EQ(boxes.boxes().size(), 0u) << "no question: the model window still shows the model";
}

TEST_F(InfoViewerProgramTest, TheInfoViewerCommandAsksTheReportServiceForTheModelReport) {
    start();
    // First the program runs with its own report service; the second half replaces that service to
    // see what it is asked.
    CInfoViewer& composed = open(QV_CMD_INFO_VIEWER);
    EXPECT_NE(composed.rich_edit().GetText().find("Quarvel Analysis Information"), std::string::npos)
        << "the program's own report service writes the model's report";

    // The user lists only the coordinates shown (read at start); the model
    // window's labels show three decimals; the model has one bolt.
    int visible = kInfoCoordinatesVisible;
    // The registry key comes from the running program, so this has to be done before app is reset.
    ASSERT_TRUE(ExchangeInfoViewerCoordinatesSetting(store, app->get_registry_key(GKT_KEY_PREFERENCES), true, visible));
    // The setting is read at start, so the program is started anew. The reference composed belongs
    // to the first program and must not be used from here on.
    app.reset();
    start();
    auto* bolt = new CSupport_Bolts();
    doc().get_entity_manager().add_entity(bolt, false);
    auto* view = dynamic_cast<GKT_ViewCAD*>(doc().GetViews().front());
    ASSERT_NE(view, nullptr);
    // The first argument sets three decimals, which the request must carry as the format "%.3f".
    view->get_mapper()->set_label_style(3, 0, 0xFFFFFF, 1);

    CReportServices::ModelReport seen;
    bool bolt_marked = false;
    app->dialogs().reports.model_report = [&](CReportServices::ModelReport& request) {
        // The request is copied, and the bolt's mark read, while the service runs. The checks come
        // after the command, when the mark has already been taken off again.
        seen = request;
        bolt_marked = bolt->test_state_flag(kStateMark25);
        request.viewer->AddLine("Quarvel Analysis Information", 18, true, true, true, false);
    };
    CInfoViewer& report = open(QV_CMD_INFO_VIEWER);
    EXPECT_EQ(seen.document, &doc());
    // The service writes into the very window that the command opened.
    EXPECT_EQ(seen.viewer, &report);
    EXPECT_EQ(seen.number_format, "%.3f");
    EXPECT_EQ(seen.coordinates_mode, kInfoCoordinatesVisible);
    EXPECT_TRUE(bolt_marked);
    EXPECT_FALSE(bolt->test_state_flag(kStateMark25)) << "the mark goes with the report";
    EXPECT_NE(report.rich_edit().GetText().find("Quarvel Analysis Information"), std::string::npos);
    EXPECT_EQ(report.rich_edit().paragraphs()[1].runs.front().format.face, "Arial");
}

TEST_F(InfoViewerProgramTest, KeysAndCopyReachTheViewerThroughTheMainWindow) {
    start();
    CInfoViewer& viewer = open(QV_CMD_UNIT_SYSTEM_SUMMARY);
    CRichTextCtrl& edit = viewer.rich_edit();
    // The width of the world shown by the model view stands for its zoom. It is compared exactly
    // later, since a key that does nothing there must not even recompute it.
    const double zoom = dynamic_cast<GKT_ViewCAD*>(doc().GetViews().front())->get_mapper()->get_world_size().x;

    EXPECT_TRUE(host().key({plat::VK_NEXT, true}));
    EXPECT_EQ(edit.GetFirstVisibleLine(), 10);
    // Home alone is the model window's Zoom In elsewhere: here it does nothing.
    EXPECT_TRUE(host().key({plat::VK_HOME, true}));
    EXPECT_EQ(edit.GetFirstVisibleLine(), 10);
    EXPECT_EQ(dynamic_cast<GKT_ViewCAD*>(doc().GetViews().front())->get_mapper()->get_world_size().x, zoom);
    EXPECT_TRUE(host().key({plat::VK_HOME, true}, plat::AccelEntry::FCONTROL));
    EXPECT_EQ(edit.GetFirstVisibleLine(), 0);

    EXPECT_TRUE(host().key({'C', true}, plat::AccelEntry::FCONTROL));
    ASSERT_NE(clipboard.content(), nullptr);
    // The test selects nothing before Ctrl+C, yet the whole text is copied, and the caret stays at
    // 0.
    EXPECT_EQ(clipboard.content()->text, edit.GetText());
    EXPECT_EQ(edit.GetCaret(), 0);
}

TEST_F(InfoViewerProgramTest, ItsPopUpOffersCopyAndTheTwoSaves) {
    start();
    CInfoViewer& viewer = open(QV_CMD_UNIT_SYSTEM_SUMMARY);
    auto* window = dynamic_cast<FakeWindowHost*>(viewer.host());
    ASSERT_NE(window, nullptr);
    // The choice and the file name are both queued before the menu opens, because the chosen
    // command runs before on_context_menu returns.
    window->answer_popup(GKT_CMD_SAVE_AS_TXT);
    dialogs.answer_files({folder / "summary.txt"});
    viewer.on_context_menu(viewer.ClientToScreen({40, 40}));
    ASSERT_EQ(window->shown_menus().size(), 1u);
    const plat::Menu& popup = window->shown_menus()[0].menu;
    ASSERT_EQ(popup.item_count(), 3);
    // The order matters: each item is compared with the ID at its own position.
    const unsigned ids[] = {GKT_CMD_EDIT_COPY, GKT_CMD_SAVE_AS_RTF, GKT_CMD_SAVE_AS_TXT};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(popup.item_at(i)->id, ids[i]);
        EXPECT_TRUE(popup.item_at(i)->image && !popup.item_at(i)->image->empty()) << i;
        EXPECT_FALSE(popup.item_at(i)->flags & plat::MF_GRAYED) << i;
    }
    EXPECT_TRUE(fs::exists(folder / "summary.txt")) << "the chosen command ran";
}

TEST_F(InfoViewerProgramTest, PreviewsTheSummaryPageByPage) {
    start();
    CInfoViewer& viewer = open(QV_CMD_UNIT_SYSTEM_SUMMARY);
    EXPECT_TRUE(host().update_menu_item(plat::ID_FILE_PRINT_PREVIEW).enabled());
    host().command(plat::ID_FILE_PRINT_PREVIEW);
    ASSERT_TRUE(app->print_preview().is_active());
    // The preview must take the active Info Viewer, not the model view of the same document.
    EXPECT_EQ(app->print_preview().view(), &viewer);
    GKT_PreviewView* preview = app->print_preview().preview_view();
    ASSERT_NE(preview, nullptr);
    RecordingDc dc({800, 600});
    preview->paint(dc);
    EXPECT_GE(preview->page_count(), 2) << "the text flows over its pages";
    app->print_preview().close();
}

TEST_F(InfoViewerProgramTest, PrintsTheSummaryOverItsPages) {
    start();
    CInfoViewer& viewer = open(QV_CMD_UNIT_SYSTEM_SUMMARY);
    const fs::path pdf = folder / "summary.pdf";
    plat::PageSetup printer;
    plat::CairoFileTarget target(pdf, plat::CairoFileTarget::Format::pdf, printer.page_info());
    const plat::PrintJobResult result = plat::run_print_job(viewer, target);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_GE(result.pages, 2);
    std::string printed;
    // The line break keeps the last word of one page from joining the first word of the next.
    for (const std::string& page : plat::fake::pdf_page_texts(pdf)) printed += page + "\n";
    // Counts a phrase whatever its line breaks: both texts are cut into words and joined again
    // with single spaces, so "Summary of all" and "Unit Systems" on two lines still match. The
    // space after the last word keeps a phrase from matching the beginning of a longer word.
    const auto count = [&](const std::string& text) {
        std::string joined;
        for (const std::string& w : plat::fake::words_of(printed)) joined += w + " ";
        std::string wanted;
        for (const std::string& w : plat::fake::words_of(text)) wanted += w + " ";
        int n = 0;
        for (std::size_t at = joined.find(wanted); at != std::string::npos; at = joined.find(wanted, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("Summary of all Unit Systems"), 1);
    // Exactly one each: a system lost at a page break gives 0, one printed on both pages gives 2.
    for (const int system : kOfferedUnitSystems) EXPECT_EQ(count(UnitSystemDescription(system)), 1) << system;
    // pdftotext may read a table's columns in its own order: every word shows, once.
    std::vector<std::string> on_paper = plat::fake::words_of(printed);
    std::vector<std::string> written = plat::fake::words_of(viewer.rich_edit().GetText());
    // Sorting both lists drops the order but keeps repeats, so a word missing or printed twice
    // still makes them differ.
    std::sort(on_paper.begin(), on_paper.end());
    std::sort(written.begin(), written.end());
    EXPECT_EQ(on_paper, written);
}

// A report printed as the Info Viewer's printout: its profile (portrait)
// with the header and footer of the Info Viewer, the variables filled in on
// every page.
TEST_F(InfoViewerProgramTest, PrintsTheReportWithItsHeaderAndFooter) {
    start();
    // The title and the saved path are the values looked for in the header and footer, so both are
    // set before anything is printed.
    doc().GetSettings()->analysis().SetTitle("Tunnel");
    const fs::path tunnel = folder / "tunnel.fea";
    ASSERT_TRUE(doc().DoSave(tunnel));
    CInfoViewer& viewer = open(QV_CMD_UNIT_SYSTEM_SUMMARY);
    viewer.SelectAllText();
    viewer.BeginRtf(true);
    // Enough lines for the three pages asserted below. The page count is also part of the expected
    // "of 3" text, so a change here may need both adapted.
    constexpr int kLines = 150;
    for (int i = 1; i <= kLines; ++i) viewer.AddLine("Report line " + std::to_string(i), 10, true, false, false, false);
    viewer.EndRtf();

    auto& settings = dynamic_cast<CQuarvelPrintSettings&>(app->get_print_settings());
    host().command(plat::ID_FILE_PRINT_PREVIEW);
    ASSERT_TRUE(app->print_preview().is_active());
    // The preview command itself switches the profile; the test never selects one.
    EXPECT_EQ(settings.get_current_profile(), 1) << "the Info Viewer's profile";
    EXPECT_TRUE(app->printer().is_portrait());
    app->print_preview().close();

    // The print job is run directly and not through the print command, so this step is called by
    // hand. It comes before the printer's page is read for the PDF target.
    settings.before_print_command(&viewer.rich_edit());
    const fs::path pdf = folder / "report.pdf";
    plat::CairoFileTarget target(pdf, plat::CairoFileTarget::Format::pdf, app->printer().page_info());
    const plat::PrintJobResult result = plat::run_print_job(viewer, target);
    ASSERT_TRUE(result.ok) << result.error;
    ASSERT_EQ(plat::fake::pdf_page_count(pdf), 3);
    // The size of the first page is used for the positions on all three. PDF units are points, 72
    // to the inch.
    const plat::Size page = plat::fake::pdf_page_size(pdf, 1);
    const std::vector<std::vector<plat::fake::PdfWord>> pages = plat::fake::pdf_page_words(pdf);
    ASSERT_EQ(pages.size(), 3u);
    const double inch = 72.0;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE("page " + std::to_string(p + 1));
        bool title = false, number = false, path = false;
        std::string top_right;
        for (const plat::fake::PdfWord& w : pages[p]) {
            // Positions are measured from the top left, so a header word has a small top and a
            // footer word a bottom close to the page height. The title is a single word, so one
            // comparison finds it.
            if (w.text == "Tunnel" && w.top < inch && w.right < page.cx / 3.0) title = true;
            // Collects all words in the right half of the top inch, each followed by a space, so
            // page 2 must give exactly "Page 2 of 3 " and nothing else may stand there.
            if (w.top < inch && w.left > page.cx / 2.0) top_right += w.text + " ";
            // The path is compared as one word, so this relies on a test folder without spaces in
            // its name.
            if (w.text == tunnel.string() && w.bottom > page.cy - inch && w.left < page.cx / 3.0) path = true;
        }
        number = top_right == "Page " + std::to_string(p + 1) + " of 3 ";
        EXPECT_TRUE(title) << "the project title at the top left";
        EXPECT_TRUE(number) << top_right;
        EXPECT_TRUE(path) << "the file at the bottom left";
    }
}

}  // namespace
