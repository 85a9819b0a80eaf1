/*
 * Tests the file and folder choosers without showing any: filter texts, file name rules, and the
 * requests and answers that pass between the program and whatever handles its dialogs. Where a
 * dialog is to be answered, a CommonDialogRecorder is the handler; it hands out queued answers and
 * keeps each request as it arrived. A request is checked and completed before it reaches the
 * recorder, so the recorded one shows the start folder that was chosen, and a refused name leaves
 * no request.
 */
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plat/common_dialogs.h"
#include "plat/folders.h"
#include "platform/testing/common_dialog_recorder.h"
#include "platform/testing/scoped_env.h"
#include "platform/testing/temp_folder.h"

namespace {

using plat::FileFilter;

TEST(FileFilter, ParsesDescriptionsAndPatternLists) {
    std::vector<FileFilter> filters;
    // The text is read as pairs of description and patterns between bars. Blanks around a pattern
    // are dropped, so "*.fea; *.fez" gives two patterns, and the empty part made by "||" ends the
    // list, so "ignored" does not become a filter.
    ASSERT_TRUE(plat::parse_file_filter(
        "Quarvel Files (*.fea;*.fez)|*.fea; *.fez|GKT Files (*.gkt)|*.gkt|All Files (*.*)|*.*||ignored|x|", filters));
    ASSERT_EQ(filters.size(), 3u);
    EXPECT_EQ(filters[0], (FileFilter{"Quarvel Files (*.fea;*.fez)", {"*.fea", "*.fez"}}));
    EXPECT_EQ(filters[1], (FileFilter{"GKT Files (*.gkt)", {"*.gkt"}}));
    EXPECT_EQ(filters[2], (FileFilter{"All Files (*.*)", {"*.*"}}));

    // The last "|" may be missing; an empty text is no filter at all.
    ASSERT_TRUE(plat::parse_file_filter("Text (*.txt)|*.txt", filters));
    EXPECT_EQ(filters.size(), 1u);
    ASSERT_TRUE(plat::parse_file_filter("", filters));
    EXPECT_TRUE(filters.empty());

    std::string error;
    // One bad filter fails the whole text: "Models" is well formed, yet the list comes back empty.
    EXPECT_FALSE(plat::parse_file_filter("Models (*.fea)|*.fea|Broken", filters, &error));
    EXPECT_EQ(error, "filter \"Broken\" has no patterns");
    EXPECT_TRUE(filters.empty());
    EXPECT_FALSE(plat::parse_file_filter("Blank|  |", filters, &error));
}

TEST(FileFilter, PatternsMatchWithoutRegardToCase) {
    struct Case {
        const char* name;
        const char* pattern;
        bool matches;
    };
    // A "*" may stand for no characters, as in ".fea", while "?" needs exactly one, so
    // "model12.fea" fails. "*.*" matches even a name without a dot. For "abcabd" against "*abd"
    // the matcher must try again after the first "ab" is followed by "c".
    const Case cases[] = {
        {"Bridge.FEA", "*.fea", true},
        {"bridge.fea.bak", "*.fea", false},
        {"a.fez", "*.fe?", true},
        {"noext", "*.*", true},
        {"noext", "*.fea", false},
        {".fea", "*.fea", true},
        {"model1.fea", "model?.fea", true},
        {"model12.fea", "model?.fea", false},
        {"x", "*", true},
        {"abcabd", "*abd", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " ~ " + c.pattern);
        EXPECT_EQ(plat::matches_file_pattern(c.name, c.pattern), c.matches);
    }
}

TEST(CommonDialogs, RefusesOnlyNamesNoFileMayHave) {
    struct Case {
        const char* name;
        bool invalid;
    };
    // Characters of patterns and lists, "*", "?" and ";", pass, because a dialog may propose a
    // pattern as its file name. The bar, "<", the quotation mark and the tab are refused.
    const Case cases[] = {
        {"grid.pwp", false},       {"/models/a b;c.fea", false}, {"*.bmp;*.jpg;*.gif", false}, {"plan?.bmp", false},
        {"bad|name", true},        {"a<b", true},                {"say \"hi\"", true},         {"tab\there", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(plat::is_invalid_file_name(c.name), c.invalid);
    }
    plat::fake::CommonDialogRecorder dialogs;
    dialogs.answer_files({"/plans/plan.bmp"});
    plat::FileDialogRequest request;
    request.file_name = "*.bmp;*.jpg;*.gif";
    EXPECT_TRUE(plat::show_file_dialog(request).ok) << "an open dialog proposing a pattern is shown";
    EXPECT_EQ(dialogs.file_requests().size(), 1u);
}

TEST(CommonDialogs, WithoutAHandlerEveryDialogIsCancelled) {
    plat::FileDialogRequest request;
    EXPECT_FALSE(plat::show_file_dialog(request).ok);
    EXPECT_FALSE(plat::show_folder_dialog({}).ok);
}

TEST(CommonDialogs, ASaveRefusesAnInvalidNameWithoutShowingTheDialog) {
    plat::fake::CommonDialogRecorder recorder;
    // An answer is queued on purpose: had the request reached the recorder, the result would be
    // ok. The empty request list then shows that the name was refused before that.
    recorder.answer_files({"/models/a.fea"});
    plat::FileDialogRequest save;
    save.save = true;
    save.file_name = "bad|name.fea";
    const plat::FileDialogResult refused = plat::show_file_dialog(save);
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.invalid_file_name);
    EXPECT_TRUE(recorder.file_requests().empty());
}

TEST(CommonDialogs, TheHandlerAnswersAndTheRequestIsKept) {
    const TempFolder models("models");
    plat::fake::CommonDialogRecorder recorder;
    // Answers are used up in the order they were queued, one for each file dialog shown. The first
    // two go to the multiple and the single selection, the next two to the saves; the folder
    // answer goes to the folder dialog.
    recorder.answer_files({"/models/a.fea", "/models/b.fea"});
    recorder.answer_files({"/models/a.fea", "/models/b.fea"});
    recorder.answer_files({"/models/report"});
    recorder.answer_files({"/models/report.txt"});
    recorder.answer_folder("/models");

    plat::FileDialogRequest open;
    open.filter = "Quarvel Files (*.fea)|*.fea|";
    // The folder has to exist, since a missing one would be replaced by another start folder and
    // the recorded request would differ.
    open.initial_folder = models.path();
    open.flags = plat::OFN_ALLOWMULTISELECT | plat::OFN_FILEMUSTEXIST;
    EXPECT_EQ(plat::show_file_dialog(open).paths.size(), 2u);

    // A single-selection dialog gives one path.
    open.flags = plat::OFN_FILEMUSTEXIST;
    EXPECT_EQ(plat::show_file_dialog(open).paths.size(), 1u);

    // A save gets the default extension on a name without one, and only then.
    plat::FileDialogRequest save;
    save.save = true;
    save.default_extension = "txt";
    // The first save is answered "/models/report" and gains ".txt"; the second is answered
    // "/models/report.txt" and stays as it is.
    EXPECT_EQ(plat::show_file_dialog(save).paths.front(), "/models/report.txt");
    EXPECT_EQ(plat::show_file_dialog(save).paths.front(), "/models/report.txt");

    const plat::FolderDialogResult folder = plat::show_folder_dialog({"Copy to", "/home", 1});
    ASSERT_TRUE(folder.ok);
    EXPECT_EQ(folder.folder, "/models");

    // Nothing queued: cancelled.
    EXPECT_FALSE(plat::show_file_dialog(open).ok);
    // Two opens, two saves and the cancelled open make five: a dialog without an answer is
    // recorded too.
    ASSERT_EQ(recorder.file_requests().size(), 5u);
    EXPECT_EQ(recorder.file_requests()[0].initial_folder, models.path());
    EXPECT_EQ(recorder.folder_requests().at(0).title, "Copy to");
}

// A chooser starts in the folder asked for when it is one; else in the
// program's own (its model's folder, its last folder); else in the user's
// documents folder, as user-dirs.dirs names it, else ~/Documents, else the
// home folder. Never in the process's working folder.
TEST(CommonDialogs, ChoosersStartInTheAskedTheProgramsOrTheDocumentsFolder) {
    const TempFolder home("home");
    // HOME and XDG_CONFIG_HOME both lead into the temporary folder, so that the real user's
    // folders have no say in the result.
    const plat::fake::ScopedEnv home_variable("HOME", home.path().string());
    const plat::fake::ScopedEnv config("XDG_CONFIG_HOME", (home / ".config").string());
    std::filesystem::create_directories(home / ".config");
    std::filesystem::create_directories(home / "models");
    std::filesystem::create_directories(home / "Papers");
    const std::filesystem::path asked = home / "models", programs = home / "Papers";
    plat::fake::CommonDialogRecorder recorder;
    std::filesystem::path own;
    // The provider refers to the local variable own, so assigning to it later changes the
    // program's folder at once. For the same reason the previous provider is put back before the
    // test ends.
    const plat::StartFolderProvider previous = plat::set_start_folder_provider([&] { return own; });

    // Shows both kinds of chooser with the same folder, checks that they start in the same place,
    // and returns the folder that reached the recorder.
    const auto start = [&](const std::filesystem::path& folder) {
        plat::FileDialogRequest request;
        request.initial_folder = folder;
        plat::show_file_dialog(request);
        plat::show_folder_dialog({"Browse", folder, 0});
        EXPECT_EQ(recorder.file_requests().back().initial_folder, recorder.folder_requests().back().initial_folder);
        return recorder.file_requests().back().initial_folder;
    };
    EXPECT_EQ(start(asked), asked);
    // Only home exists so far: no Documents.
    EXPECT_EQ(start({}), home.path());
    std::filesystem::create_directories(home / "Documents");
    EXPECT_EQ(start({}), home / "Documents");
    EXPECT_EQ(start("models"), home / "Documents") << "a relative folder is the working folder's";
    EXPECT_EQ(start(home / "gone"), home / "Documents");
    // The stream is a temporary that closes at the end of this statement, so the whole text is in
    // the file when documents_folder reads it. "$HOME" there stands for the HOME set above, and
    // Papers now goes before the existing Documents.
    std::ofstream(home / ".config" / "user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                        << "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                                        << "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n";
    EXPECT_EQ(plat::documents_folder(), home / "Papers");
    EXPECT_EQ(start({}), home / "Papers");
    // The documents folder is Papers by now, so getting models back shows that the program's own
    // folder goes before it.
    own = asked;
    EXPECT_EQ(start({}), asked) << "the program's own folder";
    EXPECT_EQ(start(programs), programs) << "the asked folder first";
    own = home / "gone";
    EXPECT_EQ(start({}), home / "Papers") << "a program's folder that is not there";
    plat::set_start_folder_provider(previous);
}

}  // namespace
