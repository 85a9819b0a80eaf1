/*
 * Checks that a launcher turns a word and a document path into the right program start, and that
 * command lines are split into arguments without a shell. The fixture swaps in a process starter
 * that stores each program with its arguments in starts_ and answers start_result_, so a test sees
 * what would have run and can make a start fail. The starter and the text editor are global
 * settings that TearDown resets; HOME and PATH are changed and put back inside the tests that need
 * them.
 */
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "framework/cad/controls/program_launcher.h"
#include "plat/docview.h"
#include "plat/system.h"
#include "platform/testing/temp_folder.h"

namespace {

using Args = std::vector<std::string>;

struct Start {
    std::string program;
    Args args;
};

// Records the programs started instead of starting them.
class ProgramLauncherTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The starter captures this, so it has to be replaced before the fixture is destroyed. It
        // reads start_result_ at each call, which lets a test make later starts fail.
        previous_ = plat::set_process_starter([this](const std::string& program, const Args& args) {
            starts_.push_back({program, args});
            return start_result_;
        });
        CProgramLauncher::SetTextEditor({"my-editor", "--new-window"});
    }
    void TearDown() override {
        plat::set_process_starter(previous_);
        CProgramLauncher::SetTextEditor({});
    }
    plat::Document& document(const std::string& path) {
        // The path is set on the one doc_ of the fixture, so launchers made with &doc_ later in a
        // test work on the path given last.
        doc_.SetPathName(path, false);
        return doc_;
    }

    plat::Document doc_;
    std::vector<Start> starts_;
    bool start_result_ = true;
    plat::ProcessStarter previous_;
};

TEST_F(ProgramLauncherTest, OpensTheDocumentsFolderInTheFileManager) {
    CProgramLauncher explorer(&document("/models/tunnel/a.fea"), "explorer");
    EXPECT_TRUE(explorer.OpenFolder());
    ASSERT_EQ(starts_.size(), 1u);
    EXPECT_EQ(starts_[0].program, "xdg-open");
    EXPECT_EQ(starts_[0].args, (Args{"/models/tunnel"}));

    CProgramLauncher folder(&doc_, "folder");
    EXPECT_TRUE(folder.OpenFolder());
    EXPECT_EQ(starts_.back().args, (Args{"/models/tunnel"}));
    EXPECT_FALSE(CProgramLauncher(&doc_, "notepad").OpenFolder());
    EXPECT_FALSE(CProgramLauncher(nullptr, "explorer").OpenFolder());
    start_result_ = false;
    EXPECT_FALSE(explorer.OpenFolder()) << "a file manager that does not start is no success";
}

TEST_F(ProgramLauncherTest, WithoutAPathOnlyTheExplorerWordOpensAFolder) {
    // Copied into a string because setenv may invalidate the pointer that getenv returned.
    const std::string saved_home = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", "/home/someone", 1);
    EXPECT_TRUE(CProgramLauncher(&document(""), "explorer").OpenFolder());
    EXPECT_EQ(starts_.back().args, (Args{"/home/someone"}));
    EXPECT_FALSE(CProgramLauncher(&doc_, "folder").OpenFolder());
    // Still one start: "explorer" fell back to HOME, while "folder" without a path started
    // nothing.
    EXPECT_EQ(starts_.size(), 1u);
    setenv("HOME", saved_home.c_str(), 1);
}

TEST_F(ProgramLauncherTest, EditorWordsChooseTheFileToOpen) {
    struct Case {
        const char* word;
        const char* path;
        const char* file;
    };
    // The first word must name an editor, in upper or lower case. What follows it replaces the
    // extension in lower case, so "wordpad TXT" with a.fea gives a.txt; with nothing after the
    // blank the document itself is opened. An empty result means that there is no file to open.
    const Case cases[] = {
        {"notepad", "/m/a.fea", "/m/a.fea"},
        {"Notepad log", "/m/a.fea", "/m/a.log"},
        {"wordpad TXT", "/m/a.fea", "/m/a.txt"},
        {"write", "/m/a.fea", "/m/a.fea"},
        {"notepad ", "/m/a.fea", "/m/a.fea"},
        // A dot in a folder's name is no extension of the file.
        {"notepad log", "/m.v2/model", "/m.v2/model.log"},
        {"explorer", "/m/a.fea", ""},
        {"notepad", "", ""},
        {"notepad ../x", "/m/a.fea", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(CProgramLauncher::EditorFile(c.word, c.path), c.file);
    }
}

TEST_F(ProgramLauncherTest, TheEditorGetsTheFileAsItsLastArgument) {
    TempFolder folder("launcher");
    const std::string model = folder.path().string() + "/a.fea";
    // The temporary stream closes at the end of the statement, so the file is on disk before the
    // launcher looks. The word asks for a.log, and the editor gets the name as it is spelled on
    // disk.
    std::ofstream(folder.path() / "A.LOG") << "log\n";
    CProgramLauncher launcher(&document(model), "notepad log");
    EXPECT_TRUE(launcher.OpenInTextEditor());
    ASSERT_EQ(starts_.size(), 1u);
    EXPECT_EQ(starts_[0].program, "my-editor");
    EXPECT_EQ(starts_[0].args, (Args{"--new-window", folder.path().string() + "/A.LOG"}))
        << "found without regard to case";
    EXPECT_FALSE(CProgramLauncher(&doc_, "explorer").OpenInTextEditor());
    EXPECT_FALSE(CProgramLauncher(nullptr, "notepad").OpenInTextEditor());
    start_result_ = false;
    EXPECT_FALSE(launcher.OpenInTextEditor());
}

TEST_F(ProgramLauncherTest, WithoutAConfiguredEditorADesktopEditorOnThePathOrTheOpenerIsUsed) {
    CProgramLauncher::SetTextEditor({});
    TempFolder bin("launcher-bin");
    const std::string saved_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    // An empty folder as PATH hides the editors installed on the machine, so the first call has to
    // fall back to the opener.
    setenv("PATH", bin.path().c_str(), 1);
    CProgramLauncher launcher(&document("/m/a.fea"), "notepad");
    EXPECT_TRUE(launcher.OpenInTextEditor());
    EXPECT_EQ(starts_.back().program, "xdg-open");
    const std::string mousepad = bin.path().string() + "/mousepad";
    std::ofstream(mousepad) << "#!/bin/sh\n";
    ::chmod(mousepad.c_str(), 0700);
    // The same launcher finds the new editor, so an earlier search without a result is not
    // remembered.
    EXPECT_TRUE(launcher.OpenInTextEditor());
    EXPECT_EQ(starts_.back().program, mousepad);
    EXPECT_EQ(starts_.back().args, (Args{"/m/a.fea"}));
    setenv("PATH", saved_path.c_str(), 1);
}

TEST_F(ProgramLauncherTest, AListedExtensionOpensInTheEditorAndTheWordStays) {
    CProgramLauncher launcher(&document("/m/a.fea"), "LOG");
    // The word matches the list without regard to case, and the file takes the lower-case
    // extension.
    EXPECT_TRUE(launcher.OpenListedInWordpad({"txt", "log"}));
    EXPECT_EQ(starts_.back().args.back(), "/m/a.log");
    EXPECT_EQ(launcher.word(), "LOG");
    EXPECT_FALSE(launcher.OpenListedInWordpad({"txt"}));
    start_result_ = false;
    EXPECT_FALSE(launcher.OpenListedInWordpad({"log"})) << "an editor that does not start is no success";
}

TEST_F(ProgramLauncherTest, CommandLinesSplitByTheWindowsRulesAndStartWithoutAShell) {
    struct Case {
        const char* line;
        Args args;
    };
    // Backslashes are special only before a quote: two of them and a quote give one backslash and
    // a quoting mark, one and a quote give a literal quote. A doubled quote inside quotes is a
    // literal quote, and "" on its own is an empty argument. Shell characters such as $( ; and |
    // are plain text.
    const Case cases[] = {
        {"solver.exe a b", {"solver.exe", "a", "b"}},
        {"  \"C:\\Program Files\\s.exe\"  \"two words\" x", {"C:\\Program Files\\s.exe", "two words", "x"}},
        {"p a\\\\\"b c\"", {"p", "a\\b c"}},
        {"p a\\\"b", {"p", "a\"b"}},
        {"p a\\b\\c", {"p", "a\\b\\c"}},
        {"p \"\" x", {"p", "", "x"}},
        {"p \"a\"\"b\"", {"p", "a\"b"}},
        {"p $(rm -rf ~);ls|cat", {"p", "$(rm", "-rf", "~);ls|cat"}},
        {"   ", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(SplitCommandLine(c.line), c.args);
    }
    // The ending .EXE is dropped from the program whatever its case, and the quoted path with a
    // blank stays one argument.
    EXPECT_TRUE(RunCommandLine("/opt/quarvel/solver.EXE \"/m/a b.fea\""));
    EXPECT_EQ(starts_.back().program, "/opt/quarvel/solver");
    EXPECT_EQ(starts_.back().args, (Args{"/m/a b.fea"}));
    EXPECT_FALSE(RunCommandLine(""));
    start_result_ = false;
    EXPECT_FALSE(RunCommandLine("solver"));
}

}  // namespace
