#include "framework/cad/view/info_viewer.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/cad/document/cad_doc.h"
#include "framework/cad/document/tests/test_document.h"
#include "framework/cad/view/framework_ids.h"
#include "framework/cad/view/info_report_writer.h"
#include "framework/core/units.h"
#include "plat/command.h"
#include "plat/system_clipboard.h"
#include "platform/testing/common_dialog_recorder.h"
#include "platform/testing/fake_window_host.h"
#include "platform/testing/message_box_recorder.h"
#include "platform/testing/pdf_probe.h"
#include "platform/testing/recording_clipboard.h"
#include "platform/testing/recording_dc.h"

namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A framework document whose Info Viewer is shown in an 800 x 600 window;
// the viewer's report is the framework's, counted.
class InfoViewerTest : public ::testing::Test {
protected:
    InfoViewerTest() : host({800, 600}, &viewer) {
        services.undo_settings = &user.settings;
        services.store = user.store.get();
        services.default_extension = "fea";
        services.write_info_report = [this](GKT_Doc& document, CInfoViewer& shown) {
            ++reports;
            WriteUnitSystemsSummary(document, shown);
        };
        doc = std::make_unique<GKT_Doc>(services);
        doc->OnNewDocument();
        doc->SetTitle("tunnel.fea");
        doc->AddView(&viewer);
        viewer.OnInitialUpdate();
        previous_clipboard = plat::set_system_clipboard(&clipboard);
    }
    ~InfoViewerTest() override {
        plat::set_system_clipboard(previous_clipboard);
        doc->RemoveView(&viewer);
    }
    std::string text() const { return const_cast<CInfoViewer&>(viewer).rich_edit().GetText(); }
    CRichTextCtrl& edit() { return viewer.rich_edit(); }
    bool run(unsigned id) { return plat::execute_command(viewer, id); }

    cad_test::ScratchUser user;
    GKT_DocServices services;
    int reports = 0;
    std::unique_ptr<GKT_Doc> doc;
    CInfoViewer viewer;
    FakeWindowHost host;
    plat::RecordingClipboard clipboard;
    plat::Clipboard* previous_clipboard = nullptr;
    plat::fake::MessageBoxRecorder boxes;
    plat::fake::CommonDialogRecorder dialogs;
};

TEST_F(InfoViewerTest, WritesTheReportAtTheFirstUpdateOnly) {
    EXPECT_EQ(reports, 1);
    const std::string shown = text();
    EXPECT_NE(shown.find("Summary of all Unit Systems"), std::string::npos);
    for (const int system : kOfferedUnitSystems) EXPECT_NE(shown.find(UnitSystemDescription(system)), std::string::npos);
    EXPECT_EQ(edit().paragraphs()[2].runs.front().format.face, "Courier New") << "the summary is in fixed pitch";
    EXPECT_TRUE(edit().IsWindowVisible());
    EXPECT_TRUE(edit().IsReadOnly());

    doc->SetModifiedFlag(true);
    doc->UpdateAllViews(nullptr, 0, nullptr);
    EXPECT_EQ(reports, 1) << "a change of the document does not rewrite the text";
    EXPECT_EQ(text(), shown);

    // Without a document the view stays empty.
    CInfoViewer alone;
    alone.OnInitialUpdate();
    EXPECT_EQ(alone.rich_edit().GetText(), "");
}

TEST_F(InfoViewerTest, CopiesTheSelectionOrTheWholeText) {
    edit().SetSel(0, 0);
    EXPECT_TRUE(run(GKT_CMD_EDIT_COPY));
    ASSERT_NE(clipboard.content(), nullptr);
    EXPECT_EQ(clipboard.content()->text, text()) << "nothing selected: the whole text";
    int start = -1, end = -1;
    edit().GetSel(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 0) << "the caret goes back to the start";
    EXPECT_FALSE(edit().IsSelectionHidden());

    edit().SetSel(2, 9);
    run(GKT_CMD_EDIT_COPY);
    EXPECT_EQ(clipboard.content()->text, text().substr(2, 7));

    clipboard.set_failing(true, "the clipboard is held by another program");
    run(GKT_CMD_EDIT_COPY);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text,
              "Could not copy the text to the clipboard:\n\nthe clipboard is held by another program");
}

TEST_F(InfoViewerTest, ScrollsByItsKeysAndUsesThemUp) {
    const int last = edit().GetLineCount();
    ASSERT_GT(last, 80) << "more lines than the window shows";
    edit().SetSel(5, 5);
    struct Case {
        const char* name;
        int vk;
        bool ctrl;
        bool used;
        int first;
    };
    const Case cases[] = {
        {"page down", plat::VK_NEXT, false, true, 10},
        {"down", plat::VK_DOWN, false, true, 11},
        {"up", plat::VK_UP, false, true, 10},
        {"home alone does nothing", plat::VK_HOME, false, true, 10},
        {"end alone does nothing", plat::VK_END, false, true, 10},
        {"page up", plat::VK_PRIOR, false, true, 0},
        {"ctrl+end to the end", plat::VK_END, true, true, -1},
        {"ctrl+home to the first line", plat::VK_HOME, true, true, 0},
        {"left is the control's", plat::VK_LEFT, false, false, 0},
    };
    int end_first = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const plat::KeyModifiers modifiers = c.ctrl ? plat::AccelEntry::FCONTROL : 0;
        EXPECT_EQ(viewer.PreTranslateKey({c.vk, true}, modifiers), c.used);
        if (c.first >= 0) {
            EXPECT_EQ(edit().GetFirstVisibleLine(), c.first);
        } else {
            end_first = edit().GetFirstVisibleLine();
            EXPECT_GT(end_first, 40);
        }
        EXPECT_EQ(edit().GetCaret(), 5) << "the keys scroll; the caret stays";
    }
    viewer.PreTranslateKey({plat::VK_END, true}, plat::AccelEntry::FCONTROL);
    viewer.PreTranslateKey({plat::VK_DOWN, true}, 0);
    EXPECT_EQ(edit().GetFirstVisibleLine(), end_first) << "the end stays the end";
    EXPECT_FALSE(viewer.PreTranslateKey({plat::VK_NEXT, false}, 0)) << "a key going up is not the table's";
}

TEST_F(InfoViewerTest, SavesTheTextOrItsSelectionUnderTheProposedName) {
    const fs::path txt = user.root / "report.txt";
    dialogs.answer_files({txt});
    edit().SetSel(3, 12);
    EXPECT_TRUE(run(GKT_CMD_SAVE_AS_TXT));
    EXPECT_EQ(read_file(txt), text().substr(3, 9)) << "only the selection";
    ASSERT_EQ(dialogs.file_requests().size(), 1u);
    const plat::FileDialogRequest& asked = dialogs.file_requests()[0];
    EXPECT_TRUE(asked.save);
    EXPECT_EQ(asked.file_name, "tunnel.fea (Quarvel Project Information)");
    EXPECT_EQ(asked.filter, "Text File (*.txt)|*.txt|All Files (*.*)|*.*||");
    EXPECT_EQ(asked.default_extension, "txt");

    edit().SetSel(0, 0);
    dialogs.answer_files({txt});
    run(GKT_CMD_SAVE_AS_TXT);
    EXPECT_EQ(read_file(txt), text()) << "nothing selected: the whole text, with line feeds";
    EXPECT_EQ(text().find('\r'), std::string::npos);

    const fs::path rtf = user.root / "report.rtf";
    dialogs.answer_files({rtf});
    run(GKT_CMD_SAVE_AS_RTF);
    EXPECT_EQ(read_file(rtf), viewer.GetRtf());
    EXPECT_EQ(dialogs.file_requests().back().filter, "Rich Text File (*.rtf)|*.rtf|All Files (*.*)|*.*||");
    EXPECT_EQ(dialogs.file_requests().back().default_extension, "rtf");

    dialogs.cancel_next_file();
    run(GKT_CMD_SAVE_AS_RTF);
    EXPECT_TRUE(boxes.boxes().empty()) << "Cancel says nothing";
}

TEST_F(InfoViewerTest, SaysWhyASaveFailedAndLeavesWhatWasThere) {
    // A folder where the file should go: it cannot be replaced.
    const fs::path taken = user.root / "taken.txt";
    fs::create_directories(taken);
    std::ofstream(taken / "inside") << "kept";
    const fs::path missing = user.root / "no such folder" / "report.txt";
    struct Case {
        fs::path path;
        std::string reason;
    };
    const Case cases[] = {{taken, std::strerror(EISDIR)}, {missing, std::strerror(ENOENT)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        boxes.clear();
        dialogs.answer_files({c.path});
        run(GKT_CMD_SAVE_AS_TXT);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, "Could not save the file:\n\n" + c.path.string() + "\n\n" + c.reason);
    }
    EXPECT_EQ(read_file(taken / "inside"), "kept");
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(user.root)) left.push_back(entry.path().filename().string());
    for (const std::string& name : left) EXPECT_EQ(name.find(".~"), std::string::npos) << "no half-written file: " << name;
}

TEST(InfoViewer, TakesVeryLongLinesAndLongReports) {
    CInfoViewer viewer;
    FakeWindowHost host({800, 600}, &viewer);
    CInfoReportWriter writer;
    writer.SetViewer(&viewer);
    viewer.BeginRtf(false);
    const std::string word(10000, 'x');
    std::string words;
    for (int i = 0; i < 2000; ++i) words += "word ";
    writer.WriteLine(word, GKT_InfoLineKind::text);
    writer.WriteLine(words, GKT_InfoLineKind::text);
    for (int i = 0; i < 100000; ++i) writer.WriteLine("row " + std::to_string(i), GKT_InfoLineKind::text);
    viewer.EndRtf();
    CRichTextCtrl& edit = viewer.rich_edit();
    EXPECT_EQ(edit.GetLineCount(), 100003);
    RecordingDc dc({800, 600});
    viewer.paint(dc);
    host.send_mouse({plat::MouseInput::Kind::left_down, {400, 20}, plat::MK_LBUTTON});
    host.send_mouse({plat::MouseInput::Kind::left_up, {400, 20}, 0});
    EXPECT_EQ(edit.LineFromChar(edit.GetCaret()), 1) << "a click on the long word's line";
    edit.on_key({plat::VK_END, true});
    EXPECT_EQ(edit.GetCaret(), edit.LineIndex(2) - 1);
    EXPECT_GT(edit.GetScrollX(), 0) << "the end of the line scrolled into view";
    viewer.PreTranslateKey({plat::VK_END, true}, plat::AccelEntry::FCONTROL);
    EXPECT_GT(edit.GetFirstVisibleLine(), 99950);
    viewer.paint(dc);
    EXPECT_NE(edit.GetText().find(word), std::string::npos);
}

// The saved RTF as an independent reader sees it: Debian's unrtf, whose
// text starts after a rule below its banner.
std::string unrtf(const fs::path& file, const char* mode) {
    const plat::fake::ToolResult result = plat::fake::run_tool({"unrtf", "--nopict", mode, file.string()});
    const std::size_t rule = result.out.find("-----------------\n");
    return rule == std::string::npos ? result.out : result.out.substr(rule + 18);
}

TEST_F(InfoViewerTest, ItsSavedRtfIsReadBackByAnotherReader) {
    ASSERT_EQ(plat::fake::run_tool({"unrtf", "--version"}).status, 0) << "unrtf is missing (scripts/install-deps)";
    const fs::path summary = user.root / "summary.rtf";
    dialogs.answer_files({summary});
    run(GKT_CMD_SAVE_AS_RTF);
    for (const char c : read_file(summary)) ASSERT_LT(static_cast<unsigned char>(c), 0x80) << "7-bit RTF";
    EXPECT_EQ(plat::fake::words_of(unrtf(summary, "--text")), plat::fake::words_of(text()));

    // A report of a name with braces, a backslash and an accent.
    CInfoViewer report;
    CInfoReportWriter writer;
    writer.SetViewer(&report);
    report.BeginRtf(false);
    writer.WriteLine("Materials", GKT_InfoLineKind::heading);
    writer.WriteIndentedLine("Name: a{b}\\c \xC3\xA9", GKT_InfoLineKind::text, 1);
    report.EndRtf();
    const fs::path named = user.root / "named.rtf";
    std::ofstream(named, std::ios::binary) << report.GetRtf();
    // Its text reader shows a character beyond ASCII as the stand-in "?".
    std::string expected = report.rich_edit().GetText();
    expected.replace(expected.find("\xC3\xA9"), 2, "?");
    EXPECT_EQ(plat::fake::words_of(unrtf(named, "--text")), plat::fake::words_of(expected));
    EXPECT_NE(unrtf(named, "--html").find("a{b}\\c &eacute;"), std::string::npos);
}

}  // namespace
