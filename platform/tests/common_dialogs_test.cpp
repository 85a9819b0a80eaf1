#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plat/common_dialogs.h"
#include "platform/testing/common_dialog_recorder.h"

namespace {

using plat::FileFilter;

TEST(FileFilter, ParsesDescriptionsAndPatternLists) {
    std::vector<FileFilter> filters;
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
    plat::fake::CommonDialogRecorder recorder;
    recorder.answer_files({"/models/a.fea", "/models/b.fea"});
    recorder.answer_files({"/models/a.fea", "/models/b.fea"});
    recorder.answer_files({"/models/report"});
    recorder.answer_files({"/models/report.txt"});
    recorder.answer_folder("/models");

    plat::FileDialogRequest open;
    open.filter = "Quarvel Files (*.fea)|*.fea|";
    open.initial_folder = "/models";
    open.flags = plat::OFN_ALLOWMULTISELECT | plat::OFN_FILEMUSTEXIST;
    EXPECT_EQ(plat::show_file_dialog(open).paths.size(), 2u);

    // A single-selection dialog gives one path.
    open.flags = plat::OFN_FILEMUSTEXIST;
    EXPECT_EQ(plat::show_file_dialog(open).paths.size(), 1u);

    // A save gets the default extension on a name without one, and only then.
    plat::FileDialogRequest save;
    save.save = true;
    save.default_extension = "txt";
    EXPECT_EQ(plat::show_file_dialog(save).paths.front(), "/models/report.txt");
    EXPECT_EQ(plat::show_file_dialog(save).paths.front(), "/models/report.txt");

    const plat::FolderDialogResult folder = plat::show_folder_dialog({"Copy to", "/home", 1});
    ASSERT_TRUE(folder.ok);
    EXPECT_EQ(folder.folder, "/models");

    // Nothing queued: cancelled.
    EXPECT_FALSE(plat::show_file_dialog(open).ok);
    ASSERT_EQ(recorder.file_requests().size(), 5u);
    EXPECT_EQ(recorder.file_requests()[0].initial_folder, "/models");
    EXPECT_EQ(recorder.folder_requests().at(0).title, "Copy to");
}

}  // namespace
