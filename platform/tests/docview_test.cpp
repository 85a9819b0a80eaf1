/*
 * Exercises documents, views, child frames and document templates, first on bare documents and
 * then through the small application that AppFixture builds. The bare tests attach views by hand
 * and watch which of them an update reaches. The fixture tests go through the model template,
 * which makes a document, a child frame and a view, and then read the outcome from the DocLog, the
 * fake host's children and the recorded boxes and dialogs. The fail flags in DocLog make
 * TestDocument refuse a new, open or save call. A closed document is destroyed in app.OnIdle, so a
 * test that counts destructions calls it first.
 */
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plat/docview.h"
#include "plat/types.h"
#include "platform/tests/docview_fixture.h"

namespace {

// Keeps the arguments of each update in three parallel vectors: entry i of each belongs to the
// same call, and the size is the number of updates this view got. The pointers are kept for
// comparing addresses, not for use.
class CountingView : public plat::View {
public:
    void OnUpdate(plat::Wnd* sender, long hint, plat::Object* object) override {
        senders.push_back(sender);
        hints.push_back(hint);
        objects.push_back(object);
    }
    std::vector<plat::Wnd*> senders;
    std::vector<long> hints;
    std::vector<plat::Object*> objects;
};

TEST(Document, UpdatesEveryViewButTheSender) {
    plat::Document doc;
    CountingView a, b;
    doc.AddView(&a);
    doc.AddView(&b);
    doc.AddView(&a);  // once only
    EXPECT_EQ(doc.GetViews().size(), 2u);
    EXPECT_EQ(a.GetDocument(), &doc);

    // The hint can be whatever object the caller likes; a second document serves here because just
    // its address is compared.
    plat::Document hint;
    doc.UpdateAllViews(&a, 7, &hint);
    EXPECT_TRUE(a.hints.empty());
    ASSERT_EQ(b.hints.size(), 1u);
    EXPECT_EQ(b.hints[0], 7);
    EXPECT_EQ(b.objects[0], &hint);
    EXPECT_EQ(b.senders[0], &a);

    // A removed view loses its document pointer and gets no more updates. The null sender excludes
    // nobody, so a receives its first hint while b stays at the one it had.
    doc.RemoveView(&b);
    EXPECT_EQ(b.GetDocument(), nullptr);
    doc.UpdateAllViews(nullptr, 0, nullptr);
    EXPECT_EQ(a.hints.size(), 1u);
    EXPECT_EQ(b.hints.size(), 1u);
}

TEST(Document, ViewsAndDocumentsLetGoOfEachOther) {
    auto view = std::make_unique<CountingView>();
    {
        // The document lives in an inner block and the view outside it, so the check after the
        // block shows what the document's destructor does to a view that outlives it.
        plat::Document doc;
        {
            // Goes out of scope while still attached. It has to take itself off the document's
            // list, or the document would keep a pointer to a dead view.
            CountingView short_lived;
            doc.AddView(&short_lived);
            doc.AddView(view.get());
        }
        EXPECT_EQ(doc.GetViews().size(), 1u);
        // Moving a view to another document takes it out of the first.
        plat::Document other;
        other.AddView(view.get());
        EXPECT_TRUE(doc.GetViews().empty());
        EXPECT_EQ(view->GetDocument(), &other);
    }
    // Both documents are gone by now, and the view must not point to the one it was last attached
    // to.
    EXPECT_EQ(view->GetDocument(), nullptr);
}

TEST(Document, PathTitleAndModifiedFlag) {
    plat::Document doc;
    EXPECT_FALSE(doc.IsModified());
    doc.SetPathName("/models/Bridge.fea");
    EXPECT_EQ(doc.GetTitle(), "Bridge.fea");
    // With false as the second argument the title made from the first path stays.
    doc.SetPathName("/models/Other.fea", false);
    EXPECT_EQ(doc.GetTitle(), "Bridge.fea");
    doc.SetModifiedFlag();
    EXPECT_TRUE(doc.IsModified());
    // Starting afresh clears the modified flag and the path together, so the document counts as
    // one that was never saved.
    EXPECT_TRUE(doc.OnNewDocument());
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(doc.GetPathName().empty());
    EXPECT_STREQ(doc.GetRuntimeClass()->name, "CDocument");
}

namespace fs = std::filesystem;

// Reads up to the end-of-stream iterator, spaces and line ends included. A file that cannot be
// opened gives an empty string, so compare with text that is not empty.
std::string read_file(const fs::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(Document, OpeningAFileThatCannotBeReadSaysWhyAndFails) {
    plat::fake::MessageBoxRecorder boxes;
    const TempFolder temp("document-open");
    plat::Document doc;
    EXPECT_FALSE(doc.OnOpenDocument(temp / "missing.fea"));
    // A folder exists but cannot be read as a file, so this call gives the general message instead
    // of the one for a missing file.
    EXPECT_FALSE(doc.OnOpenDocument(temp.path()));
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // document opens the file.
    std::ofstream(temp / "there.fea") << "x";
    EXPECT_TRUE(doc.OnOpenDocument(temp / "there.fea"));
    ASSERT_EQ(boxes.boxes().size(), 2u);
    EXPECT_EQ(boxes.boxes()[0].text, (temp / "missing.fea").string() + " was not found.");
    EXPECT_EQ(boxes.boxes()[1].text, "Failed to open document.");
}

TEST(DocTemplate, DocumentStringParts) {
    // The null factories do no harm because the test reads strings and makes no document, frame or
    // view.
    const plat::DocTemplate t(kModelId, kModelDocString, nullptr, nullptr, nullptr);
    const char* const parts[] = {"", "Model", "Model", "Model Files (*.fea)", ".fea", "Quarvel.Model", "Quarvel Model"};
    // The index is the position of the part between newlines. The string begins with a newline, so
    // part 0 is empty and "Model" is part 1.
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        // The old text shows that an empty part is written too: part 0 must replace "stale" by
        // nothing and still report success.
        std::string text = "stale";
        EXPECT_TRUE(t.GetDocString(text, static_cast<plat::DocTemplate::DocStringIndex>(i)));
        EXPECT_EQ(text, parts[i]);
    }
    // Part 3, then a bar, then a star with the extension of part 4, then a closing bar.
    EXPECT_EQ(t.filter(), "Model Files (*.fea)|*.fea|");

    // Just two parts: asking for the extension fails, and without one the template has no filter
    // to offer.
    const plat::DocTemplate short_one(1, "Viewer\nInfo", nullptr, nullptr, nullptr);
    std::string text;
    EXPECT_FALSE(short_one.GetDocString(text, plat::DocTemplate::filterExt));
    EXPECT_EQ(short_one.filter(), "");
}

// Builds a new application, log and set of recorders for each test, so flags and queued answers do
// not carry over from one test to the next.
class DocTemplateTest : public ::testing::Test, public AppFixture {};

TEST_F(DocTemplateTest, MatchDocTypeKnowsOpenFilesAndItsExtension) {
    const TempFolder temp("match");
    // On POSIX a path through sub/.. leads somewhere only while sub exists, so the second case
    // below needs this folder.
    fs::create_directory(temp / "sub");
    std::ofstream(temp / "a.fea") << "x";
    fs::create_symlink(temp / "a.fea", temp / "link.fea");
    plat::Document* open = model->OpenDocumentFile(temp / "a.fea");
    ASSERT_NE(open, nullptr);

    struct Case {
        const char* name;
        fs::path path;
        plat::DocTemplate::Confidence confidence;
    };
    // Two comparisons are told apart here. The extension ignores case, so B.FEA is of the type,
    // while the file name does not, so A.fea is not the open a.fea.
    const Case cases[] = {
        {"the open file", temp / "a.fea", plat::DocTemplate::yesAlreadyOpen},
        {"the open file by another way", temp / "sub" / ".." / "a.fea", plat::DocTemplate::yesAlreadyOpen},
        {"the open file through a link", temp / "link.fea", plat::DocTemplate::yesAlreadyOpen},
        {"another file of the type, any case", temp / "B.FEA", plat::DocTemplate::yesAttemptNative},
        {"a name differing in case is another file", temp / "A.fea", plat::DocTemplate::yesAttemptNative},
        {"a foreign file", temp / "a.kes", plat::DocTemplate::yesAttemptForeign},
        {"a dot in a folder is no extension", temp / "x.fea" / "model", plat::DocTemplate::yesAttemptForeign},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plat::Document* match = nullptr;
        EXPECT_EQ(model->MatchDocType(c.path, match), c.confidence);
        // Only a file that is already open gives back its document; the other answers leave the
        // pointer null.
        EXPECT_EQ(match, c.confidence == plat::DocTemplate::yesAlreadyOpen ? open : nullptr);
    }
}

TEST_F(DocTemplateTest, NewDocumentsAreNumberedAndAFailedOneLeavesNothing) {
    plat::Document* first = new_model();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetTitle(), "Model1");
    EXPECT_EQ(first->GetDocTemplate(), model);
    TestView* view = view_of(first);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->initial_updates, 1);
    EXPECT_EQ(host.children().size(), 1u);
    EXPECT_EQ(host.children()[0]->title(), "Model1");

    // TestDocument now refuses OnNewDocument, after the template has begun making the document.
    // The checks below want no trace of it in the template, the host or the main frame.
    log.fail_new = true;
    EXPECT_EQ(new_model(), nullptr);
    log.fail_new = false;
    EXPECT_EQ(model->GetDocuments().size(), 1u);
    EXPECT_EQ(host.children().size(), 1u);
    EXPECT_EQ(main->children().size(), 1u);

    plat::Document* second = new_model();
    ASSERT_NE(second, nullptr);
    // The failed attempt used up no number, so the title goes from Model1 straight to Model2.
    EXPECT_EQ(second->GetTitle(), "Model2");
    app.OnIdle(0);
    // The one destroyed document is the failed one; first and second are still open.
    EXPECT_EQ(log.destroyed, 1);
}

TEST_F(DocTemplateTest, AFileThatDoesNotOpenLeavesNoDocumentFrameOrRecentEntry) {
    // Sets up the recent-file list that the checks below read.
    app.LoadStdProfileSettings(4);
    log.fail_open = true;
    // TestDocument reads nothing from disk, so the paths in this test need not exist and fail_open
    // alone decides the outcome.
    EXPECT_EQ(model->OpenDocumentFile("/models/broken.fea"), nullptr);
    EXPECT_TRUE(model->GetDocuments().empty());
    EXPECT_TRUE(host.children().empty());
    EXPECT_TRUE(app.recent_file_list()->empty());

    log.fail_open = false;
    plat::Document* doc = model->OpenDocumentFile("/models/good.fea");
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetPathName(), "/models/good.fea");
    EXPECT_EQ(doc->GetTitle(), "good.fea");
    EXPECT_EQ((*app.recent_file_list())[0], "/models/good.fea");
    EXPECT_EQ(host.children().at(0)->title(), "good.fea");
}

TEST_F(DocTemplateTest, SaveModifiedAsksAndAFailedSaveKeepsTheDocument) {
    plat::Document* doc = model->OpenDocumentFile("/models/bridge.fea");
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(doc->SaveModified());  // unmodified: nothing asked
    EXPECT_TRUE(boxes.boxes().empty());

    struct Case {
        const char* name;
        int answer;
        bool fail_save;
        bool result;
        bool saved;
        bool still_modified;
    };
    // The result says whether the caller may go on. "No" allows it and leaves the document
    // modified, while cancelling or a failed save forbids it. The log takes the path before the
    // save fails, so saved is true in the last row as well.
    const Case cases[] = {
        {"no", plat::IDNO, false, true, false, true},
        {"cancel", plat::IDCANCEL, false, false, false, true},
        {"yes, saved", plat::IDYES, false, true, true, false},
        {"yes, save fails", plat::IDYES, true, false, true, true},
    };
    // The file must be writable for a plain Save.
    const TempFolder temp("save-modified");
    std::ofstream(temp / "bridge.fea") << "old";
    doc->SetPathName(temp / "bridge.fea");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc->SetModifiedFlag(true);
        log.saved.clear();
        log.fail_save = c.fail_save;
        // Forgets the box of the case before, so that the count of one below is for this case
        // alone.
        boxes.clear();
        boxes.answer_next(c.answer);
        EXPECT_EQ(doc->SaveModified(), c.result);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, "Save changes to bridge.fea?");
        EXPECT_EQ(boxes.boxes()[0].caption, "Quarvel 6.0");
        EXPECT_EQ(boxes.boxes()[0].flags, plat::MB_YESNOCANCEL | plat::MB_ICONWARNING);
        EXPECT_EQ(!log.saved.empty(), c.saved);
        EXPECT_EQ(doc->IsModified(), c.still_modified);
    }
    // The document has a path to an existing file, so saving never had to ask for a name.
    EXPECT_TRUE(dialogs.file_requests().empty());
}

TEST_F(DocTemplateTest, SavingANewDocumentAsksForAFileNamedAfterItsTitle) {
    app.LoadStdProfileSettings(4);
    plat::Document* doc = new_model();
    ASSERT_NE(doc, nullptr);
    // A cancelled dialog makes the save fail before OnSaveDocument is reached, which is why the
    // log stays empty.
    dialogs.cancel_next_file();
    EXPECT_FALSE(doc->DoFileSave());
    EXPECT_TRUE(log.saved.empty());

    dialogs.answer_files({"/models/renamed"});
    EXPECT_TRUE(doc->DoFileSave());
    ASSERT_EQ(dialogs.file_requests().size(), 2u);
    // Request 0 was the cancelled one; this is the request that got an answer.
    const plat::FileDialogRequest& request = dialogs.file_requests()[1];
    EXPECT_TRUE(request.save);
    EXPECT_EQ(request.title, "Save As");
    EXPECT_EQ(request.file_name, "Model1.fea");
    // The template's own filter comes first and the entry for all files is added behind it.
    EXPECT_EQ(request.filter, "Model Files (*.fea)|*.fea|All Files (*.*)|*.*|");
    EXPECT_EQ(request.default_extension, "fea");
    EXPECT_TRUE(request.flags & plat::OFN_OVERWRITEPROMPT);
    // The default extension goes on a name chosen without one.
    ASSERT_EQ(log.saved.size(), 1u);
    EXPECT_EQ(log.saved[0], "/models/renamed.fea");
    EXPECT_EQ(doc->GetPathName(), "/models/renamed.fea");
    EXPECT_EQ(doc->GetTitle(), "renamed.fea");
    EXPECT_EQ(host.children().at(0)->title(), "renamed.fea");
    EXPECT_EQ((*app.recent_file_list())[0], "/models/renamed.fea");

    // A file that has gone since is saved through Save As again.
    dialogs.answer_files({"/models/again.fea"});
    // TestDocument writes no file, so /models/renamed.fea does not exist although the document has
    // that path. The dialog therefore comes up a third time and offers the current name.
    EXPECT_TRUE(doc->DoFileSave());
    EXPECT_EQ(dialogs.file_requests().size(), 3u);
    EXPECT_EQ(dialogs.file_requests()[2].file_name, "renamed.fea");
}

TEST_F(DocTemplateTest, AFailedSaveAsLeavesTheFileThatWasThere) {
    const TempFolder temp("save-as");
    const fs::path target = temp / "good.fea";
    std::ofstream(target) << "the good model";
    plat::Document* doc = new_model();
    ASSERT_NE(doc, nullptr);
    log.fail_save = true;
    dialogs.answer_files({target});
    // An empty path makes DoSave ask for a file, and the answer is one that already exists.
    EXPECT_FALSE(doc->DoSave(fs::path()));
    // TestDocument never writes, so this shows that DoSave itself neither empties nor deletes the
    // chosen file when the save fails.
    EXPECT_EQ(read_file(target), "the good model");
    EXPECT_EQ(doc->GetPathName(), "");
    EXPECT_EQ(doc->GetTitle(), "Model1");
}

TEST_F(DocTemplateTest, CommandsGoFromTheViewToItsDocumentAndTemplate) {
    plat::Document* doc = new_model();
    ASSERT_NE(doc, nullptr);
    TestView* view = view_of(doc);
    std::vector<std::string> calls;
    model->on_command(100, [&] { calls.push_back("template"); });
    doc->on_command(101, [&] { calls.push_back("document"); });
    view->on_command(102, [&] { calls.push_back("view"); });
    // Each command starts at the view, yet the handlers sit on three different objects, so the
    // first two must be passed on. An id without a handler, 103, gives false.
    for (unsigned id : {100u, 101u, 102u}) EXPECT_TRUE(plat::route_command(*view, id));
    EXPECT_FALSE(plat::route_command(*view, 103));
    EXPECT_EQ(calls, (std::vector<std::string>{"template", "document", "view"}));

    // The document's own commands: Save is there for every document.
    plat::CmdUI save(plat::ID_FILE_SAVE);
    // The test registers no handler for Save, so the enabled state comes from what the document
    // brings along.
    plat::route_update(*view, save);
    EXPECT_TRUE(save.enabled());
}

TEST_F(DocTemplateTest, TheLastViewGoingClosesTheDocument) {
    plat::Document* doc = new_model();
    ASSERT_NE(doc, nullptr);
    // Opens a second frame and view on the same document; with two frames the titles get numbers.
    main->OnWindowNew();
    EXPECT_EQ(doc->GetViews().size(), 2u);
    std::vector<plat::MDIChildWnd*> frames = main->children();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(host.children()[0]->title(), "Model1:1");
    EXPECT_EQ(host.children()[1]->title(), "Model1:2");

    // One view is left, so the document stays open and the remaining frame loses its number.
    frames[0]->DestroyWindow();
    EXPECT_EQ(log.closes, 0);
    EXPECT_EQ(host.children().at(0)->title(), "Model1");
    // With the last view gone the document closes itself: OnCloseDocument runs once, and the
    // template lets go of the document at once, before it is destroyed.
    frames[1]->DestroyWindow();
    EXPECT_EQ(log.closes, 1);
    EXPECT_TRUE(model->GetDocuments().empty());
    EXPECT_TRUE(host.children().empty());
    EXPECT_EQ(log.destroyed, 0);  // not while its frames' code may still run
    app.OnIdle(0);
    EXPECT_EQ(log.destroyed, 1);
}

}  // namespace
